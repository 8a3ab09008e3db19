/*
 * Splits a colour given as cyan, magenta and yellow percentages into four inks and puts it back
 * together, and lifts dark RGB colours towards a device's own black. CMYToCMYK asks the virtual
 * GetBlack for an amount and hands it to the virtual ComposeCMYK, so a derived model changes the
 * result by overriding those steps. In the base model DecomposeCMYK undoes ComposeCMYK if both use
 * the same removal factor and nothing was clipped. The static functions take that factor as an
 * argument and bypass the overrides.
 */
#include "VhColorSeparation.h"

#include "VhGlobalData.h"
#include "VhMathTools.h"

#include <algorithm>

namespace
{
double Smallest3(const VhVector& v)
{
    return std::min({v.GetValue(0), v.GetValue(1), v.GetValue(2)});
}

double SmallestOf(const double* v)
{
    return std::min({v[0], v[1], v[2]});
}

double Largest3(const VhVector& v)
{
    return std::max({v.GetValue(0), v.GetValue(1), v.GetValue(2)});
}

double Clip100(double v)
{
    return std::clamp(v, 0.0, 100.0);
}

// The density-like scale of full under-colour removal and its inverse; 0 and 100 stay.
double ToDensityScale(double x)
{
    return 0.5 * x / (1.0 - 0.005 * x);
}

double FromDensityScale(double y)
{
    return 2.0 * y / (1.0 + 0.01 * y);
}

double MaxBlackOf(const double* cmy, double e)
{
    // With e 0.5 a smallest channel of 20 needs black 40; above 50 the black stays at 100 and some
    // gray remains in the other inks.
    return Clip100(SmallestOf(cmy) / e);
}

// cmyk may be cmy.
void ComposeValues(const double* cmy, double black, double e, double* cmyk)
{
    const double k = Clip100(black);
    const double c = SmallestOf(cmy);
    // m is the smallest chromatic ink left beside the black, found by solving the DecomposeCMYK
    // equation for it. At the largest black, k = c / e, it is 0. With e 0.5, cmy 60, 40, 20 and
    // black 40 give m 0, g 20 and l 0.8, hence inks 50, 25, 0 and 40.
    const double m = (c - e * k) / (e + k / 100.0 - e * k / 50.0);
    const double g = e * k - (1.0 - e) * m * (1.0 - k / 100.0);
    const double l = 1.0 - e * k / 100.0;
    // c, g and l are fixed before the first write, which is what lets cmyk overwrite cmy.
    for (int32_t i = 0; i < 3; ++i)
        cmyk[i] = Clip100((cmy[i] - g) / l);
    cmyk[3] = k;
}

const double* FirstThree(const VhVector& v, double* values)
{
    for (int32_t i = 0; i < 3; ++i)
        values[i] = v.GetValue(i);
    return values;
}
} // namespace

// The factor is copied here, so a later change of the global setting does not reach separations
// that already exist.
VhColorSeparationBase::VhColorSeparationBase(VhColorType srcType, VhColorType dstType)
    : VhColorTrafo(srcType, dstType), m_RemovalFactor(DefaultRemovalFactor())
{
}

double VhColorSeparationBase::DefaultRemovalFactor()
{
    return gSeparationDefaultFactor;
}

double VhColorSeparationBase::MaxBlack(const VhVector& cmy, double e)
{
    double values[3];
    return MaxBlackOf(FirstThree(cmy, values), e);
}

double VhColorSeparationBase::MinBlack(const VhVector& cmy, double e)
{
    const double a = Smallest3(cmy) / 100.0;
    const double b = Largest3(cmy) / 100.0;
    // Without black the fullest ink is at most b / e, so none is needed up to b = e; and with a
    // channel at 0 there is no gray to replace.
    if (a <= 0.0 || b <= e) return 0.0;
    // The quadratic in k / 100 states that the fullest ink composed with that black is exactly
    // 100. A gray of 80 with e 0.5 gives the coefficients 0.25, -0.65 and 0.3 and the roots 0.6
    // and 2; the smaller one, black 60, leaves all three inks at 100.
    const double q2 = e - e * e;
    const double q1 = e * e + e * a + b + e - a - 1.0 - 2.0 * e * b;
    const double q0 = e * b + a - e - e * a;
    double x1 = 0.0;
    double x2 = 0.0;
    const int32_t roots = VhSolveQuadratic(q2, q1, q0, &x1, &x2);
    double r = 0.0;
    if (roots == 1)
        r = 100.0 * x1;
    else if (roots >= 2)
        r = 100.0 * std::min(x1, x2);
    // A negative root means that no black is needed and becomes 0. The cap is the black that
    // already takes out the whole gray.
    return Clip100(std::min(r, 100.0 * a / e));
}

VhVector& VhColorSeparationBase::ComposeCMYK(VhVector& out, const VhVector& cmy, double black,
                                             double e)
{
    double values[3];
    VhVector result(4, VhColorTypeCMYK);
    ComposeValues(FirstThree(cmy, values), black, e, &result[0]);
    out = result;
    return out;
}

void VhColorSeparationBase::SeparateValues(const double* cmy, double e, double* cmyk)
{
    ComposeValues(cmy, MaxBlackOf(cmy, e), e, cmyk);
}

VhVector& VhColorSeparationBase::DecomposeCMYK(VhVector& out, const VhVector& cmyk, double e)
{
    const double k = cmyk.GetValue(3);
    const double m = Smallest3(cmyk);
    const double f = 1.0 - e * k / 100.0;
    const double g = e * k - m * (1.0 - k / 100.0) * (1.0 - e);
    VhVector result(3, VhColorTypeCMY);
    for (int32_t i = 0; i < 3; ++i)
        result[i] = cmyk.GetValue(i) * f + g;
    out = result;
    return out;
}

VhVector& VhColorSeparationBase::CMYToCMYK(VhVector& out, const VhVector& cmy)
{
    const VhVector in(cmy);
    return ComposeCMYK(out, in, GetBlack(in));
}

VhVector& VhColorSeparationBase::CMYKToCMY(VhVector& out, const VhVector& cmyk)
{
    return DecomposeCMYK(out, cmyk);
}

VhVector& VhColorSeparationBase::NColorToNColor(VhVector& out, const VhVector& color,
                                                VhColorType type)
{
    if (color.GetType() == VhColorTypeCMY)
    {
        VhVector cmyk;
        CMYToCMYK(cmyk, color);
        return VhColorTrafo::NColorToNColor(out, cmyk, type);
    }
    if (color.GetSize() < 4) return VhColorTrafo::NColorToNColor(out, color, type);
    // From four channels on, type plays no part: out comes back as CMY whatever was asked for, so
    // the caller has to look at its type and go on from there.
    VhVector cmyk;
    VhColorTrafo::NColorToNColor(cmyk, color, VhColorTypeCMYK);
    return DecomposeCMYK(out, cmyk);
}

double VhColorSeparationBase::GetBlack(const VhVector& cmy)
{
    return GetMaxBlack(cmy);
}

double VhColorSeparationBase::GetMinBlack(const VhVector& cmy)
{
    return MinBlack(cmy, m_RemovalFactor);
}

double VhColorSeparationBase::GetMaxBlack(const VhVector& cmy)
{
    return MaxBlack(cmy, m_RemovalFactor);
}

VhVector& VhColorSeparationBase::ComposeCMYK(VhVector& out, const VhVector& cmy, double black)
{
    return ComposeCMYK(out, cmy, black, m_RemovalFactor);
}

VhVector& VhColorSeparationBase::DecomposeCMYK(VhVector& out, const VhVector& cmyk)
{
    return DecomposeCMYK(out, cmyk, m_RemovalFactor);
}

VhVector VhColorSeparationBase::GetMaxInk(double& total)
{
    VhVector v;
    CMYToCMYK(v, VhVector(3, VhColorTypeCMY, 100.0, 100.0, 100.0));
    total = v.Sum();
    return v;
}

VhFullUCRSeparation::VhFullUCRSeparation(VhColorType srcType, VhColorType dstType)
    : VhColorSeparationBase(srcType, dstType)
{
}

double VhFullUCRSeparation::GetMinBlack(const VhVector& cmy)
{
    return Smallest3(cmy);
}

double VhFullUCRSeparation::GetMaxBlack(const VhVector& cmy)
{
    return Smallest3(cmy);
}

VhVector& VhFullUCRSeparation::ComposeCMYK(VhVector& out, const VhVector& cmy, double black)
{
    const double k = Clip100(black);
    const double dk = ToDensityScale(k);
    VhVector result(4, VhColorTypeCMYK);
    // A channel equal to the black lands on 0; a smaller one goes negative and is clipped. Cmy
    // 100, 50, 50 with black 50 leaves 100 - 33.33 = 66.67 on the density scale, which is 80
    // percent, so the inks are 80, 0, 0, 50.
    for (int32_t i = 0; i < 3; ++i)
        result[i] = Clip100(FromDensityScale(ToDensityScale(cmy.GetValue(i)) - dk));
    result[3] = k;
    out = result;
    return out;
}

VhVector& VhFullUCRSeparation::DecomposeCMYK(VhVector& out, const VhVector& cmyk)
{
    const double dk = ToDensityScale(cmyk.GetValue(3));
    VhVector result(3, VhColorTypeCMY);
    for (int32_t i = 0; i < 3; ++i)
        result[i] = Clip100(FromDensityScale(ToDensityScale(cmyk.GetValue(i)) + dk));
    out = result;
    return out;
}

VhNoKSeparation::VhNoKSeparation(VhColorType srcType, VhColorType dstType)
    : VhColorSeparationBase(srcType, dstType)
{
}

double VhNoKSeparation::GetBlack(const VhVector&)
{
    return 0.0;
}

double VhNoKSeparation::GetMinBlack(const VhVector&)
{
    return 0.0;
}

double VhNoKSeparation::GetMaxBlack(const VhVector&)
{
    return 0.0;
}

VhVector& VhNoKSeparation::ComposeCMYK(VhVector& out, const VhVector& cmy, double)
{
    out = VhVector(4, VhColorTypeCMYK, cmy.GetValue(0), cmy.GetValue(1), cmy.GetValue(2), 0.0);
    return out;
}

VhVector& VhNoKSeparation::DecomposeCMYK(VhVector& out, const VhVector& cmyk)
{
    const double k = cmyk.GetValue(3);
    out = VhVector(3, VhColorTypeCMY, Clip100(cmyk.GetValue(0) + k), Clip100(cmyk.GetValue(1) + k),
                   Clip100(cmyk.GetValue(2) + k));
    return out;
}

VhRGBSeparation::VhRGBSeparation(const VhVector& black) : VhColorSeparationBase(0, VhColorTypeRGB)
{
    SetBlack(black);
}

void VhRGBSeparation::SetBlack(const VhVector& black)
{
    // The type is tested first because a typed colour of three channels, such as Lab, must be
    // converted and not just relabelled.
    if (VhIsKnownColorType(black.GetType()))
        VhConvertColor(m_BlackRGB, VhColorTypeRGB, black);
    else if (black.GetSize() == 3)
    {
        m_BlackRGB = black;
        m_BlackRGB.SetType(VhColorTypeRGB);
    }
    else
        m_BlackRGB = VhVector(3, VhColorTypeRGB, 0.0, 0.0, 0.0);
}

VhVector VhRGBSeparation::Apply(const VhVector& in)
{
    VhVector out;
    ConvertColor(out, VhColorTypeRGB, in);
    if (out.GetType() == VhColorTypeRGB && m_BlackRGB.GetType() == VhColorTypeRGB)
    {
        // The share of the device black to add is 1 at RGB 0, 0, 0 and 0 as soon as one channel is
        // 255. A gray of 127.5 gets 0.5 cubed = 0.125, so a black of 20 lifts it by 2.5.
        const double d = (1.0 - out.GetValue(0) / 255.0) * (1.0 - out.GetValue(1) / 255.0) *
                         (1.0 - out.GetValue(2) / 255.0);
        VhVector shift(m_BlackRGB);
        shift.Scale(d);
        out.Add(shift);
    }
    return out;
}

VhVector VhRGBSeparation::GetMaxInk(double& total)
{
    total = 300.0 - m_BlackRGB.Sum() / 255.0 * 100.0;
    return m_BlackRGB;
}
