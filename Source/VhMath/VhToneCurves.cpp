/*
 * Evaluates tone curves: cubic Bezier curves from (0, 0) to (1, 1), the same stretched between two
 * given points, and a gain curve with one parameter. A Bezier lookup first solves for the
 * parameter at x and then takes y there; outside the ends the curve continues straight along its
 * end tangents, which are therefore set together with the controls. Two further functions even out
 * the gaps in a list of values.
 */
#include "VhToneCurves.h"

#include "VhMathSort.h"
#include "VhMathTools.h"

#include <algorithm>
#include <cmath>

namespace
{
VhVector Point(double x, double y)
{
    return VhVector(2, 0, x, y);
}

// The direction divided by its larger-magnitude coordinate; (1, 1) for a zero direction.
VhVector Tangent(const VhVector& d)
{
    const double x = d.GetValue(0);
    const double y = d.GetValue(1);
    // Dividing cancels the sign, so an end tangent taken backwards from (1, 1) comes out pointing
    // forwards: (-0.4, -0.2) becomes (1, 0.5).
    if (std::fabs(y) < std::fabs(x)) return VhDivideVector(d, x);
    if (y == 0.0) return Point(1.0, 1.0);
    return VhDivideVector(d, y);
}

double Bezier(double t, double c1, double c2)
{
    const double s = 1.0 - t;
    return 3.0 * t * s * s * c1 + 3.0 * t * t * s * c2 + t * t * t;
}
} // namespace

void VhUnitBezierCurve::SetControls(const VhVector& control1, const VhVector& control2)
{
    VhVector start = Tangent(control1);
    VhVector end = Tangent(VhSubtractVectors(control2, Point(1.0, 1.0)));
    m_Control1 = control1;
    m_Control2 = control2;
    m_StartDirection = start;
    m_EndDirection = end;
}

void VhUnitBezierCurve::SetFromSlopes(double a, double b, double h)
{
    // The slope picks which coordinate gets h, so only slopes above 1 are divided by: with h =
    // 0.3, a = 0.5 gives (0.3, 0.15) and a = 2 gives (0.15, 0.3).
    const VhVector p1 = a <= 1.0 ? Point(h, a * h) : Point(h / a, h);
    const VhVector p2 = b <= 1.0 ? Point(h, 1.0 - b * (1.0 - h)) : Point(1.0 - (1.0 - h) / b, h);
    SetControls(p1, p2);
}

double VhUnitBezierCurve::ValueAt(double t) const
{
    if (t <= 0.0) return t * m_StartDirection.GetValue(1);
    if (t >= 1.0) return (t - 1.0) * m_EndDirection.GetValue(1) + 1.0;
    return Bezier(t, m_Control1.GetValue(1), m_Control2.GetValue(1));
}

double VhUnitBezierCurve::ParameterAt(double x) const
{
    if (x <= 0.0)
    {
        const double dx = m_StartDirection.GetValue(0);
        // A vertical tangent never reaches this x, so the curve holds its end value.
        return dx == 0.0 ? 0.0 : x / dx;
    }
    if (x >= 1.0)
    {
        const double dx = m_EndDirection.GetValue(0);
        return dx == 0.0 ? 1.0 : (x - 1.0) / dx + 1.0;
    }
    return VhSolveBezierParameter(x, m_Control1.GetValue(0), m_Control2.GetValue(0));
}

double VhUnitBezierCurve::Evaluate(double x) const
{
    return ValueAt(ParameterAt(x));
}

void VhSpanBezierCurve::SetPoints(const VhVector& p0, const VhVector& p1, const VhVector& control1,
                                  const VhVector& control2)
{
    const VhVector span = VhSubtractVectors(p1, p0);
    VhVector c1 = VhSubtractVectors(control1, p0);
    VhVector c2 = VhSubtractVectors(control2, p0);
    c1.Unshare();
    c2.Unshare();
    for (int32_t i = 0; i < span.GetSize(); ++i)
    {
        const double d = span[i];
        // A zero span leaves the offset undivided, matching NormalizedParameterAt for equal x.
        if (d == 0.0) continue;
        c1.GetValueRef(i) /= d;
        c2.GetValueRef(i) /= d;
    }
    SetControls(c1, c2);
    m_Start = p0;
    m_End = p1;
}

double VhSpanBezierCurve::NormalizedParameterAt(double x) const
{
    const double x0 = m_Start.GetValue(0);
    const double x1 = m_End.GetValue(0);
    const double u = x1 == x0 ? x - x0 : (x - x0) / (x1 - x0);
    return ParameterAt(u);
}

double VhSpanBezierCurve::Evaluate(double x) const
{
    const double y0 = m_Start.GetValue(1);
    const double y1 = m_End.GetValue(1);
    return y0 + (y1 - y0) * ValueAt(NormalizedParameterAt(x));
}

double VhGainCurve::GainAt(double x) const
{
    // The result is a factor on x: a gain of 2 gives 1.333 at x = 0.5, so y = 0.667. The branches
    // meet at both ends, with g at 0 and 1 at 1. A positive gain keeps the denominators above
    // zero.
    const double g = m_Gain;
    if (x <= 0.0) return g;
    if (x >= 1.0) return (x + g - 1.0) / (x * g);
    return g / (x * (g - 1.0) + 1.0);
}

void VhGainCurve::SetThroughPoint(double x, double y)
{
    m_Gain = VhGainThroughPoint(x, y);
}

double VhGainThroughPoint(double x, double y)
{
    // Solves y = x * GainAt(x) for the gain, one case per branch there: (0.5, 2/3) gives back 2. A
    // point that fits no branch gets 1, the identity.
    if (x > 0.0 && x < 1.0 && y > 0.0 && y < 1.0) return y * (x - 1.0) / (x * (y - 1.0));
    if (x < 0.0 && y < 0.0) return y / x;
    if (x > 1.0 && y > 1.0) return (x - 1.0) / (y - 1.0);
    return 1.0;
}

double VhSolveBezierParameter(double x, double c1, double c2)
{
    double roots[3] = {};
    const int32_t count = VhSolveCubic(3.0 * c1 - 3.0 * c2 + 1.0, 3.0 * c2 - 6.0 * c1, 3.0 * c1, -x,
                                       &roots[0], &roots[1], &roots[2]);
    if (count <= 0) return 0.0;
    double best = roots[0];
    for (int32_t i = 1; i < std::min(count, 3); ++i)
    {
        // A root within 0 to 1 is nearer to 0.5 than one outside, so it wins; the clamp then takes
        // up rounding past the ends.
        if (std::fabs(roots[i] - 0.5) < std::fabs(best - 0.5)) best = roots[i];
    }
    return std::clamp(best, 0.0, 1.0);
}

VhVector VhRegularizeSpacing(const VhVector& values, double lower, double upper)
{
    VhVector w(values);
    const int32_t n = w.GetSize();
    if (n <= 1) return w;
    w.Unshare();
    VhSortVector(&w).Sort();

    double dmin = w[1] - w[0];
    double dmax = dmin;
    for (int32_t j = 2; j < n; ++j)
    {
        dmin = std::min(dmin, w[j] - w[j - 1]);
        dmax = std::max(dmax, w[j] - w[j - 1]);
    }
    // Neither branch moves the first or the last value. The limits are narrowed to the gaps found,
    // so clamping never asks for a smaller minimum or a larger maximum than the data had.
    if (dmax > dmin)
    {
        VhClampSpacing(w, 0, n - 1, std::max(dmin, lower), std::min(dmax, upper));
    }
    else
    {
        const double step = (w[n - 1] - w[0]) / (n - 1);
        for (int32_t j = 1; j <= n - 2; ++j)
            w[j] = w[j - 1] + step;
    }
    return w;
}

void VhClampSpacing(VhVector& values, int32_t first, int32_t last, double lower, double upper)
{
    // The middle value is settled before the two halves it bounds; the left half recurses and the
    // right one loops. Limits measured from last are applied later and win a conflict. For 0, 0.1,
    // 1 with gaps of 0.25 to 0.75, the middle moves to 0.25.
    while (first + 1 < last)
    {
        const int32_t mid = first + (last - first) / 2;
        double& v = values.GetValueRef(mid);
        const double atFirst = values.GetValue(first);
        const double atLast = values.GetValue(last);
        v = std::max(v, atFirst + (mid - first) * lower);
        v = std::min(v, atFirst + (mid - first) * upper);
        v = std::min(v, atLast - (last - mid) * lower);
        v = std::max(v, atLast - (last - mid) * upper);
        VhClampSpacing(values, first, mid, lower, upper);
        first = mid;
    }
}
