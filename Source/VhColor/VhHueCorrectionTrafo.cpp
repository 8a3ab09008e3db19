/*
 * Shifts chroma pairs sideways inside a cone around one direction, or shifts them back, as the
 * flag chooses. Apply hands channels 1 and 2 to one of the two bends; both go to cone coordinates,
 * change only the coordinate across the direction and return.
 */
#include "VhHueCorrectionTrafo.h"

#include "VhMathTools.h"

#include <cmath>

VhHueCorrectionTrafo::VhHueCorrectionTrafo(double a, double b, double bendDegrees, int32_t flags)
    : m_Direction(2, 2), m_Bend(bendDegrees * VhDegreesToRadians), m_Flags(flags)
{
    // The columns are the direction and its perpendicular, so the inverse maps (a, b) to g = 1, h
    // = 0. The determinant is a^2 + b^2, so the direction must not be (0, 0).
    m_Direction.SetValues(2, 2, a, -b, b, a);
    m_DirectionInverse = VhInvertMatrix(m_Direction);
}

VhColorType VhHueCorrectionTrafo::GetDstType(VhColorType) const
{
    return m_Direction.GetType();
}

VhVector VhHueCorrectionTrafo::Apply(const VhVector& in)
{
    VhVector out = in;
    double a = out.GetValue(1);
    double b = out.GetValue(2);
    if (m_Flags & InverseFlag)
        BendInverse(a, b);
    else
        BendForward(a, b);
    out.GetValueRef(1) = a;
    out.GetValueRef(2) = b;
    return out;
}

void VhHueCorrectionTrafo::ToCone(double a, double b, double& g, double& h) const
{
    const VhMatrix& m = m_DirectionInverse;
    g = m(0, 0) * a + m(0, 1) * b;
    h = m(1, 0) * a + m(1, 1) * b;
}

void VhHueCorrectionTrafo::FromCone(double g, double h, double& a, double& b) const
{
    const VhMatrix& m = m_Direction;
    a = m(0, 0) * g + m(0, 1) * h;
    b = m(1, 0) * g + m(1, 1) * h;
}

void VhHueCorrectionTrafo::BendForward(double& a, double& b) const
{
    double g = 0.0;
    double h = 0.0;
    ToCone(a, b, g, h);
    // Outside the cone, or with NaN, the pair is left exactly as it came.
    if (!(g > std::fabs(h))) return;
    // With m_Bend = 0.1, g = 0.5 and h = 0 this adds 0.5 * 0.1 * 0.5 = 0.025.
    h += (1.0 - g) * m_Bend * (g - std::fabs(h));
    FromCone(g, h, a, b);
}

void VhHueCorrectionTrafo::BendInverse(double& a, double& b) const
{
    double g = 0.0;
    double h = 0.0;
    ToCone(a, b, g, h);
    if (!(g > std::fabs(h))) return;
    const double k = (1.0 - g) * m_Bend;
    // Since g is unchanged, k is the forward one and t equals h - k|h| of the original h. While
    // |k| < 1, t has the sign of that h, which picks the divisor.
    const double t = h - k * g;
    h = t >= 0.0 ? t / (1.0 - k) : t / (1.0 + k);
    FromCone(g, h, a, b);
}
