/*
 * Checks the quaternion helpers behind a trackball drag: composed rotations keep unit length, and
 * known turns give the expected matrices. A default-constructed VhQuaternion serves as the
 * identity from which the tests compose.
 */
#include "VhwxTrackball.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
float Length(const VhQuaternion& q)
{
    return std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
}
} // namespace

TEST(VhwxTrackballTest, CompositionsStayUnitRotations)
{
    const VhQuaternion step = TrackballRotation(0.1f, 0.2f, 0.13f, 0.21f);
    EXPECT_NEAR(Length(step), 1.0f, 1e-6f);
    VhQuaternion rotation;
    // Rounding errors of 10000 products would add up to a visible drift in length if the
    // composition did not correct them.
    for (int i = 0; i < 10000; ++i)
        rotation = AddQuaternions(step, rotation);
    EXPECT_NEAR(Length(rotation), 1.0f, 1e-6f);
}

TEST(VhwxTrackballTest, RotationsComposeAndBecomeMatrices)
{
    struct Row
    {
        const char* name;
        float axis[3];
        float angle;
        int times;
        // Where the x axis goes.
        float x[3];
    };
    const float half = float(M_PI / 2);
    // The axis {0, 0, 2} is not of unit length, yet must turn by the same angle as {0, 0, 1}.
    const Row rows[] = {
        {"a quarter turn about z", {0, 0, 1}, half, 1, {0, 1, 0}},
        {"two quarter turns about z", {0, 0, 2}, half, 2, {-1, 0, 0}},
        {"a quarter turn about y", {0, 1, 0}, half, 1, {0, 0, -1}},
        {"no turn", {1, 0, 0}, 0.0f, 3, {1, 0, 0}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const VhQuaternion step = AxisToQuaternion(row.axis, row.angle);
        VhQuaternion rotation;
        for (int i = 0; i < row.times; ++i)
            rotation = AddQuaternions(step, rotation);
        float m[16];
        QuaternionToMatrix(rotation, m);
        // Column 0 of the rotation is where x goes.
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(m[i * 4 + 0], row.x[i], 1e-5f);
    }
    EXPECT_EQ(TrackballRotation(0.3f, 0.3f, 0.3f, 0.3f).w, 1.0f) << "no drag, no turn";
    EXPECT_NEAR(ProjectToSphere(0.8f, 0.0f, 0.0f), 0.8f, 1e-6f);
    // With radius 0.8 the sphere applies up to a distance of 0.8 / sqrt(2), about 0.57. At
    // distance 2 the height is (0.8 * 0.8 / 2) / 2 = 0.16.
    EXPECT_NEAR(ProjectToSphere(0.8f, 2.0f, 0.0f), 0.16f, 1e-6f) << "hyperbolic sheet";
}
