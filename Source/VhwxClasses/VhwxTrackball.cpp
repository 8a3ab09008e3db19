/*
 * Turns a drag between two points into a rotation quaternion, joins such rotations and writes the
 * result as a matrix. TrackballRotation lifts both points onto the ball with ProjectToSphere and
 * hands the axis and angle between them to AxisToQuaternion. A view joins that step to its
 * rotation so far with AddQuaternions and draws with QuaternionToMatrix. The only state kept
 * between calls is the composition counter.
 */
#include "VhwxTrackball.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kTrackballRadius = 0.8f;
constexpr int kRenormaliseAfter = 97;
// Compositions since the last renormalisation, for all views of the user-interface thread.
int gCompositions = 0;

void Cross(const float a[3], const float b[3], float out[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}
} // namespace

float ProjectToSphere(float r, float x, float y)
{
    const float d = std::sqrt(x * x + y * y);
    // Sphere and hyperbola meet at d = r / sqrt(2), where both give the height r / sqrt(2), so the
    // surface has no jump. For r = 0.8 the sheet's height is 0.32 / d, which is 0.32 at d = 1.
    if (d < r * 0.70710678118654752440f) return std::sqrt(r * r - d * d);
    const float t = r / 1.41421356237309504880f;
    return t * t / d;
}

VhQuaternion AxisToQuaternion(const float axis[3], float angle)
{
    const float length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    // A zero axis is divided by 1 instead of its length, which gives a zero vector part rather
    // than NaN.
    const float s = std::sin(angle / 2.0f) / (length > 0.0f ? length : 1.0f);
    return {axis[0] * s, axis[1] * s, axis[2] * s, std::cos(angle / 2.0f)};
}

VhQuaternion TrackballRotation(float p1x, float p1y, float p2x, float p2y)
{
    if (p1x == p2x && p1y == p2y) return {};
    const float p1[3] = {p1x, p1y, ProjectToSphere(kTrackballRadius, p1x, p1y)};
    const float p2[3] = {p2x, p2y, ProjectToSphere(kTrackballRadius, p2x, p2y)};
    float axis[3];
    // The operand order sets the sense of the turn; swapping p2 and p1 would reverse it.
    Cross(p2, p1, axis);
    const float d[3] = {p1[0] - p2[0], p1[1] - p2[1], p1[2] - p2[2]};
    float t = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) / (2.0f * kTrackballRadius);
    // Points far apart can lie more than a diameter from each other, and asin would give NaN. From
    // (-1, -1) to (1, 1) the chord is 2.83 and t is 1.77, clamped to 1, a half turn.
    t = std::clamp(t, -1.0f, 1.0f);
    return AxisToQuaternion(axis, 2.0f * std::asin(t));
}

VhQuaternion AddQuaternions(const VhQuaternion& q1, const VhQuaternion& q2)
{
    const float v1[3] = {q1.x, q1.y, q1.z};
    const float v2[3] = {q2.x, q2.y, q2.z};
    float cross[3];
    // The cross term changes sign when q1 and q2 are swapped, so the order of the arguments
    // matters.
    Cross(v2, v1, cross);
    VhQuaternion result{q2.w * q1.x + q1.w * q2.x + cross[0], q2.w * q1.y + q1.w * q2.y + cross[1],
                        q2.w * q1.z + q1.w * q2.z + cross[2],
                        q1.w * q2.w - (q1.x * q2.x + q1.y * q2.y + q1.z * q2.z)};
    if (++gCompositions > kRenormaliseAfter)
    {
        gCompositions = 0;
        const float length = std::sqrt(result.x * result.x + result.y * result.y +
                                       result.z * result.z + result.w * result.w);
        if (length > 0.0f)
        {
            result.x /= length;
            result.y /= length;
            result.z /= length;
            result.w /= length;
        }
    }
    return result;
}

void QuaternionToMatrix(const VhQuaternion& q, float m[16])
{
    // The formula takes q to be of unit length; any other length would scale or distort the view
    // as well as turn it.
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    const float rows[16] = {1 - 2 * (y * y + z * z),
                            2 * (x * y - z * w),
                            2 * (z * x + y * w),
                            0,
                            2 * (x * y + z * w),
                            1 - 2 * (z * z + x * x),
                            2 * (y * z - x * w),
                            0,
                            2 * (z * x - y * w),
                            2 * (y * z + x * w),
                            1 - 2 * (y * y + x * x),
                            0,
                            0,
                            0,
                            0,
                            1};
    std::copy(rows, rows + 16, m);
}
