#pragma once

// Rotation quaternions of a virtual trackball, for views turned by dragging.
struct VhQuaternion
{
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;
};

// The rotation that drags p1 to p2 (points in -1..1, y up) on a ball of radius 0.8.
VhQuaternion TrackballRotation(float p1x, float p1y, float p2x, float p2y);
// Height over (x, y) of a sphere of radius r that turns into a hyperbolic sheet away from the
// centre.
float ProjectToSphere(float r, float x, float y);
VhQuaternion AxisToQuaternion(const float axis[3], float angle);
// q1 followed by q2. Every 98th call renormalises the result to unit length, so that rounding
// never builds up.
VhQuaternion AddQuaternions(const VhQuaternion& q1, const VhQuaternion& q2);
// The 4 x 4 rotation matrix, element (row r, column c) at 4r + c.
void QuaternionToMatrix(const VhQuaternion& q, float matrix[16]);
