/*
 * Evaluates a smooth curve by picking the segment that t falls in, interpolating linearly there
 * and adding one correction for each end that has a further neighbour.
 */
#include "VhSpline.h"

#include "VhMathTools.h"

#include <algorithm>

VhSmoothSpline::VhSmoothSpline(const VhMatrix& points) : m_Points(points) {}

void VhSmoothSpline::SetPoints(const VhMatrix& points)
{
    m_Points = points;
}

VhVector& VhSmoothSpline::Evaluate(VhVector& out, double t) const
{
    const int32_t n = m_Points.GetCols();
    if (n <= 0)
    {
        out = VhVector();
        return out;
    }
    // NaN takes the first point.
    if (n == 1 || !(t > 0.0))
    {
        out = m_Points.GetColumn(0);
        return out;
    }
    if (t >= 1.0)
    {
        out = m_Points.GetColumn(n - 1);
        return out;
    }

    const double h = t * (n - 1);
    // With 5 points, t = 0.6 gives h = 2.4, so k = 2 and u = 0.4. The limit n - 2 keeps column k +
    // 1 valid should h round up to n - 1.
    const int32_t k = std::min(static_cast<int32_t>(h), n - 2);
    const double u = h - k;
    const VhVector p0 = m_Points.GetColumn(k);
    const VhVector p1 = m_Points.GetColumn(k + 1);
    VhVector a = VhAddVectors(p0, VhScaleVector(u, VhSubtractVectors(p1, p0)));

    // Each correction vanishes at both ends of the segment, so the curve keeps its points.
    if (k >= 1)
    {
        // This is u (1 - u)^2: 0.125 at the middle, with slope 1 at p0 and 0 at p1, so it turns
        // the curve at p0 without changing its direction at p1.
        const double w = u - 2.0 * u * u + u * u * u;
        const VhVector foot = VhNearestPointOnLine(m_Points.GetColumn(k - 1), p1, p0);
        a.Add(VhScaleVector(w, VhSubtractVectors(p0, foot)));
    }
    if (k + 2 <= n - 1)
    {
        const double v = 1.0 - u;
        const double w = v - 2.0 * v * v + v * v * v;
        const VhVector foot = VhNearestPointOnLine(m_Points.GetColumn(k + 2), p0, p1);
        a.Add(VhScaleVector(w, VhSubtractVectors(p1, foot)));
    }
    a.SetType(m_Points.GetType());
    out = a;
    return out;
}
