/*
 * Evaluates and builds a curve of cubic Bezier segments joined end to end. The columns of
 * m_Control are control points and its rows coordinates; n segments take 3n + 1 columns, and
 * column 3j is a joint. SetThroughPoints makes a smooth start curve that is sure to meet just the
 * two outer points, and Fit then shifts its control points until the inner joints are close enough
 * to theirs.
 */
#include "VhBezier.h"

#include "VhError.h"

#include <cmath>

VhVector& VhBezierSpline::Evaluate(VhVector& out, double t) const
{
    const int32_t m = (m_Control.GetCols() - 1) / 3;
    if (m < 2)
        VH_THROW_MSG(VhArgErr,
                     VhString::Format("Bezier spline of %d segments (2 or more)", m).CStr());
    // Written as a negated range so that NaN is refused too.
    if (!(t >= 0.0 && t <= 1.0))
        VH_THROW_MSG(VhArgErr, VhString::Format("Bezier parameter %g outside 0..1", t).CStr());

    const double e = 3.0 * m * t;
    // Picks the segment's first column: with m = 2 and t = 0.75, e is 4.5, f is 3 and s is 0.5.
    int32_t f = 3 * static_cast<int32_t>(e / 3.0);
    // At t = 1 there is no further segment, so the last one is used with s = 1, which gives the
    // final control point.
    if (f >= 3 * m) f = 3 * m - 3;
    const double s = (e - f) / 3.0;
    const double g = 1.0 - s;
    const double b0 = g * g * g;
    const double b1 = 3.0 * s * g * g;
    const double b2 = 3.0 * s * s * g;
    const double b3 = s * s * s;

    const int32_t rows = m_Control.GetRows();
    VhVector result(rows, m_Control.GetType());
    for (int32_t r = 0; r < rows; ++r)
        result[r] = b0 * m_Control(r, f) + b1 * m_Control(r, f + 1) + b2 * m_Control(r, f + 2) +
                    b3 * m_Control(r, f + 3);
    out = result;
    return out;
}

void VhBezierSpline::SetThroughPoints(const VhMatrix& points)
{
    const int32_t n = points.GetCols() - 1;
    if (n < 2)
        VH_THROW_MSG(VhArgErr, VhString::Format("Bezier spline through %d points (3 or more)",
                                                points.GetCols())
                                   .CStr());
    const int32_t rows = points.GetRows();
    VhMatrix control(rows, 3 * n + 1, points.GetType());
    for (int32_t r = 0; r < rows; ++r)
    {
        control(r, 0) = points(r, 0);
        control(r, 3 * n) = points(r, n);
        for (int32_t d = 1; d < n; ++d)
        {
            const double before = points(r, d - 1);
            const double at = points(r, d);
            const double after = points(r, d + 1);
            control(r, 3 * d - 2) = (2.0 * before + at) / 3.0;
            // The joint is the midpoint of the control points beside it, which keeps the slope
            // continuous. For the values 0, 6, 6 those are 4 and 6, and the joint is (0 + 24 + 6)
            // / 6 = 5.
            control(r, 3 * d) = (before + 4.0 * at + after) / 6.0;
            control(r, 3 * d + 2) = (at + 2.0 * after) / 3.0;
        }
        // The loop over inner points does not reach columns 2 and 3n - 2.
        control(r, 2) = (points(r, 0) + 2.0 * points(r, 1)) / 3.0;
        control(r, 3 * n - 2) = (2.0 * points(r, n - 1) + points(r, n)) / 3.0;
    }
    m_Control = control;
}

bool VhBezierSpline::Fit(const VhMatrix& points, double tolerance)
{
    if (!(tolerance >= MinFitTolerance))
        VH_THROW_MSG(VhArgErr, VhString::Format("Bezier fit tolerance %g below %g", tolerance,
                                                MinFitTolerance)
                                   .CStr());
    SetThroughPoints(points);
    const int32_t n = points.GetCols() - 1;
    const int32_t rows = points.GetRows();
    // q is changed in place below, so the data must first stop being shared with other matrices.
    m_Control.Unshare();
    VhMatrix& q = m_Control;

    for (int32_t pass = 0;; ++pass)
    {
        bool met = true;
        for (int32_t j = 1; j < n && met; ++j)
        {
            double sum = 0.0;
            for (int32_t r = 0; r < rows; ++r)
            {
                const double d = points(r, j) - q(r, 3 * j);
                sum += d * d;
            }
            // NaN (from infinite or NaN data) never meets the tolerance.
            if (!(std::sqrt(sum) <= tolerance)) met = false;
        }
        if (met) return true;
        // Reached after MaxFitPasses corrections; the last curve stays in m_Control although false
        // is returned.
        if (pass == MaxFitPasses) return false;

        for (int32_t r = 0; r < rows; ++r)
        {
            for (int32_t j = 1; j < n; ++j)
            {
                // The joint and both its neighbours move by the full error, the next columns by
                // half and the adjacent joints by a quarter, so every joint stays a midpoint. An
                // error of 4 gives shifts of 4, 2 and 1. As these shifts disturb the adjacent
                // joints, several passes may be needed.
                const double d = points(r, j) - q(r, 3 * j);
                // The tests here and below keep the first and last control points fixed on the
                // outer points.
                if (j > 1) q(r, 3 * j - 3) += d / 4.0;
                q(r, 3 * j - 2) += d / 2.0;
                q(r, 3 * j - 1) += d;
                q(r, 3 * j) += d;
                q(r, 3 * j + 1) += d;
                q(r, 3 * j + 2) += d / 2.0;
                if (j < n - 1) q(r, 3 * j + 3) += d / 4.0;
            }
        }
    }
}
