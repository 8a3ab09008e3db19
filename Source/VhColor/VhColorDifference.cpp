/*
 * Measures how far two colours lie apart under the metric held in m_Type. DeltaComponents
 * dispatches on that metric to a function that brings the colours into the space it works in and
 * writes signed components, colour 1 against colour 2. Difference reduces those components to one
 * number through DeltaFromComponents, with shortcuts for Lab pairs that form the same sums without
 * a vector. A colour compared with many others can be prepared once by SetFirst and passed to the
 * First overload, which reuses the work while the metric is unchanged. The matrix functions repeat
 * this column by column, and VhSegmentLinearity stands apart as a probe of a transform.
 */
#include "VhColorDifference.h"

#include "VhCIEValueSteps.h"
#include "VhColorTrafo.h"
#include "VhDIN99.h"
#include "VhError.h"
#include "VhMathTools.h"
#include "VhSpectral.h"
#include "VhTrafo.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
// Fixed angles of the CIEDE2000 hue term. With them cos(h - 30), cos(3h + 6) and cos(4h - 63)
// follow from the cosines and sines of h, 3h and 4h by the addition theorems, without further
// trigonometric calls.
constexpr double Cos30 = 0.8660254037844387;
constexpr double Sin30 = 0.5;
constexpr double Cos6 = 0.9945218953682733;
constexpr double Sin6 = 0.10452846326765347;
constexpr double Cos63 = 0.45399049973954675;
constexpr double Sin63 = 0.8910065241883679;

// Indexed by metric number, and TypeFromName returns the index it finds as the metric. The order
// must therefore match the enumeration, and a new metric needs its name at the same position.
const char* const TypeNames[VhColorDifference::MetricCount] = {
    "Delta-Auto",
    "Delta-Raw",
    "DeltaE-76",
    "Delta-LCh",
    "Delta-Luv",
    "Delta-JCh",
    "Delta-Jab",
    "DeltaE-94",
    "DeltaE-2000",
    "DeltaE-DIN99",
    "DeltaE-DIN99d",
    "DeltaE-94-Kuehni",
    "Delta-XYZ",
    "Delta-ab",
    "Delta-LC",
    "Delta-Lh",
    "Delta-L",
    "Delta-C",
    "Delta-H",
    "Delta-Lcsh",
    "Delta-OOGv1",
    "Delta-Perceptual",
    "Delta-Colorimetric",
    "Delta-Saturation",
    "Delta-RGB",
    "Delta-Density",
    "Delta-CMC 1:1",
    "Delta-CMC 2:1",
    "Delta-Sort",
    "Delta-Test",
    "Metamerism (D65/A)",
    "DeltaE-InkSave",
    "Delta-GrayPriority",
    "Delta-DCSRedundance",
    "Delta-LPlusAB",
};

// Returns a fresh vector, so both colours of a pair can be converted within one argument list and
// neither input is touched.
VhVector Converted(VhColorType type, const VhVector& color)
{
    VhVector out;
    VhConvertColor(out, type, color);
    return out;
}

// The square of a difference, exactly 0 for a difference of exactly 0.
double SquaredDifference(double x, double y)
{
    const double d = x - y;
    return d == 0.0 ? 0.0 : d * d;
}

// dL and dC are colour 1 minus colour 2. The squares of dC and dH add up to the squared (a, b)
// distance, so the length of all three is the plain Euclidean distance.
struct PolarDelta
{
    double dL;
    double dC;
    double dH;
};

// Lightness, chroma and signed hue difference of two colours of an opponent space; the hue part is
// negative when colour 1's hue lies below colour 2's within half a turn.
PolarDelta Polar(double l1, double a1, double b1, double l2, double a2, double b2)
{
    const double c1 = std::sqrt(a1 * a1 + b1 * b1);
    const double c2 = std::sqrt(a2 * a2 + b2 * b2);
    const double dC = c1 - c2;
    // The hue part is what the chroma difference leaves of the (a, b) distance. For (3, 4) and (5,
    // 0) both chromas are 5, dC is 0 and dH is sqrt(4 + 16) = 4.47. Rounding can push the
    // remainder just below 0 for equal hues, and fabs keeps the root real.
    const double dH =
        std::sqrt(std::fabs(SquaredDifference(a1, a2) + SquaredDifference(b1, b2) - dC * dC));
    // The side by index: hue pairs fall on either side alike, and a branch would be missed half
    // the time.
    static constexpr double side[2] = {1.0, -1.0};
    // The comparison is the sign of a cross product, so no angles are needed and nothing wraps at
    // 360 degrees. Equal hues, or a gray on either side, compare false and keep the plus sign.
    return {l1 - l2, dC, dH * side[int32_t(a2 * b1 < a1 * b2)]};
}

PolarDelta PolarOf(const VhVector& v1, const VhVector& v2)
{
    return Polar(v1.GetValue(0), v1.GetValue(1), v1.GetValue(2), v2.GetValue(0), v2.GetValue(1),
                 v2.GetValue(2));
}

// In place where out holds three values already, as it does from one pair to the next.
VhVector& Components(VhVector& out, VhColorType type, double x, double y, double z)
{
    // The three numbers are already computed when out is written, so out may be one of the colours
    // they came from.
    VhCIESteps::StoreValues(out, type, {x, y, z});
    return out;
}

// The first three values of the colour as Lab: a Lab colour is read where it is.
VhCIESteps::Values3 LabOf(const VhVector& color)
{
    if (color.GetType() == VhColorTypeLab) return VhCIESteps::ReadValues(color);
    VhVector lab;
    VhConvertColor(lab, VhColorTypeLab, color);
    return VhCIESteps::ReadValues(lab);
}

// Condition for the shortcuts that read elements 0 to 2 directly. The size must be exactly three
// because those shortcuts form three components whatever else a vector might hold.
bool IsLabOfThree(const VhVector& color)
{
    return color.GetType() == VhColorTypeLab && color.GetSize() == 3;
}

// CMC l:c: the lightness, chroma and hue differences, each over its weight.
VhCIESteps::Values3 CMCComponents(const VhCIESteps::Values3& lab1, const VhCIESteps::Values3& lab2,
                                  double l, double c)
{
    // All weights below come from colour 1 alone, which makes it the reference: swapping the two
    // colours changes the result.
    const PolarDelta d = Polar(lab1.a, lab1.b, lab1.c, lab2.a, lab2.b, lab2.c);
    const double l1 = lab1.a;
    const double c1 = std::sqrt(lab1.b * lab1.b + lab1.c * lab1.c);
    const double h1 = VhAngleDegrees(lab1.c, lab1.b);
    // The hue and lightness cases pick their constants by index: over a chart's colours either
    // case comes as often as the other, and a branch on them would be missed half the time.
    static constexpr double hueTurn[2] = {35.0, 168.0};
    static constexpr double hueBase[2] = {0.36, 0.56};
    static constexpr double hueScale[2] = {0.4, 0.2};
    // 1 for hues from 164 to 345 inclusive, else 0. The bitwise and evaluates both tests without a
    // branch, and the bounds presume a hue counted from 0 to 360. At h1 = 180 the index is 1 and t
    // becomes 0.56 + |0.2 cos 348| = 0.756.
    const int32_t blue = int32_t(h1 >= 164.0) & int32_t(h1 <= 345.0);
    double sine;
    double cosine;
    VhSinCosDegrees(h1 + hueTurn[blue], sine, cosine);
    const double t = hueBase[blue] + std::fabs(hueScale[blue] * cosine);
    const double c4 = VhSquare(c1 * c1);
    // Near 0 for grays and towards 1 for strong colours, so the hue weight slides from sc to sc *
    // t. At c1 = 10 it is sqrt(10000 / 11900) = 0.917.
    const double f = std::sqrt(c4 / (c4 + 1900.0));
    // Both cases are computed and one is picked. At L = 16 the formula gives 0.5112, so it meets
    // the constant for darker colours almost without a jump.
    const double lightness[2] = {0.040975 * l1 / (1.0 + 0.01765 * l1), 0.511};
    const double sl = lightness[int32_t(l1 < 16.0)];
    const double sc = 0.0638 * c1 / (1.0 + 0.0131 * c1) + 0.638;
    const double sh = sc * (f * t + 1.0 - f);
    // sc is at least 0.638 and t at least 0.36, so no weight reaches 0 even for a neutral
    // reference. A larger l or c makes that part count less: l = 2 halves the lightness component.
    return {d.dL / (l * sl), d.dC / (c * sc), d.dH / sh};
}

// One signed value under the given type. The sign survives in the components, while Difference
// reports the magnitude.
VhVector& Component(VhVector& out, VhColorType type, double x)
{
    out = VhVector(1, type, x, 0.0);
    return out;
}

// CIE94 with the geometric mean of both chromas in the weights.
VhVector& E94OfLab(VhVector& out, const VhVector& lab1, const VhVector& lab2)
{
    const PolarDelta d = PolarOf(lab1, lab2);
    const double c1 = std::hypot(lab1.GetValue(1), lab1.GetValue(2));
    const double c2 = std::hypot(lab2.GetValue(1), lab2.GetValue(2));
    // The geometric mean treats both colours alike and is 0 as soon as one of them is gray, which
    // leaves the weights at 1. For chromas 20 and 45 it is 30, so a chroma difference of -25
    // becomes -25 / 2.35 = -10.64 and the hue part is divided by 1.45.
    const double cm = std::sqrt(c1 * c2);
    return Components(out, VhColorTypeLab, d.dL, d.dC / (1.0 + 0.045 * cm),
                      d.dH / (1.0 + 0.015 * cm));
}

// (x^7 / (x^7 + 25^7))^(1/2), without pow.
double ChromaWeight(double c)
{
    // The seventh power from four multiplications. The weight is 0 at chroma 0, 0.707 at chroma 25
    // and approaches 1 beyond.
    const double c2 = c * c;
    const double c7 = c2 * c2 * c2 * c;
    return std::sqrt(c7 / (c7 + 6103515625.0));
}

// The hue angle in degrees 0..360 of the standard: 0 where a and b are both 0.
double HueDegrees(double b, double a)
{
    // Tested first because atan2 gives 180 degrees, not 0, for b = 0 and an a of negative zero.
    if (a == 0.0 && b == 0.0) return 0.0;
    const double h = std::atan2(b, a) * VhRadiansToDegrees;
    return h < 0.0 ? h + 360.0 : h;
}

// Signed like PolarDelta: dC is positive where colour 1 has more chroma, dH negative where its hue
// lies below that of colour 2.
struct LcsChromaHue
{
    double dC;
    double dH;
};

// Splits the (c, s) distance into chroma and hue parts whose squares add up to it.
LcsChromaHue SplitLcs(double c1, double s1, double c2, double s2)
{
    const double chroma1 = std::sqrt(c1 * c1 + s1 * s1);
    const double chroma2 = std::sqrt(c2 * c2 + s2 * s2);
    const double dChroma = chroma1 - chroma2;
    const double distance = SquaredDifference(c1, c2) + SquaredDifference(s1, s2);
    double dC = 0.0;
    double dH = 0.0;
    // Without chroma on one side there is no hue to compare, and with equal chromas nothing needs
    // shrinking. Both cases go to the plain split below, which also keeps the divisions by chroma
    // away from 0.
    if (chroma1 > 0.0 && chroma2 > 0.0 && chroma1 != chroma2)
    {
        // The chord between the hues is taken at the smaller chroma.
        const double q1 = chroma2 < chroma1 ? chroma2 / chroma1 : 1.0;
        const double q2 = chroma1 < chroma2 ? chroma1 / chroma2 : 1.0;
        const double chord = VhSquare(q1 * c1 - q2 * c2) + VhSquare(q1 * s1 - q2 * s2);
        const double sum = chord + dChroma * dChroma;
        // Scales both parts by one ratio so that their squares add up to the distance again. For
        // (10, 0) and (0, 5) the distance is 125, the chord 50 and the squared chroma difference
        // 25, so r = 125 / 75, dC = 6.45 and dH = 9.13, whose squares sum to 125.
        const double r = sum > 0.0 ? distance / sum : 0.0;
        dC = std::sqrt(r * dChroma * dChroma);
        dH = std::sqrt(r * chord);
    }
    else
    {
        dC = std::fabs(dChroma);
        // fabs guards the root against a remainder that rounding has pushed below 0.
        dH = std::sqrt(std::fabs(distance - dChroma * dChroma));
    }
    // The roots above yield magnitudes only, so the signs are set last.
    if (chroma1 < chroma2) dC = -dC;
    if (c1 * s2 > c2 * s1) dH = -dH;
    return {dC, dH};
}

double LcsChroma(const VhVector& lcs)
{
    return std::hypot(lcs.GetValue(1), lcs.GetValue(2));
}

// The rendering metrics weigh chroma and hue of Lcs differently from lightness.
VhVector ScaledLcs(const VhVector& color)
{
    // The scaling comes before any chroma is taken, so chromas and hue parts derived from the
    // result are in scaled units. It works on the converted copy and leaves the caller's colour
    // alone.
    VhVector lcs = Converted(VhColorTypeLcs, color);
    lcs.GetValueRef(1) *= 1.3;
    lcs.GetValueRef(2) *= 0.95;
    return lcs;
}

// Constants of the chroma weight in RenderingComponents, which multiplies a chroma factor f1 by a
// lightness factor f2.
struct RenderingConstants
{
    // The value f1 approaches as the smaller chroma grows.
    double a;
    // The value of f1 when at least one colour is neutral.
    double b;
    // Negative: the rate at which f1 moves from b to a with the square of the smaller chroma.
    double k;
    // The lower limit of f2, approached by colours far from lightness 100.
    double z;
    // Negative: the rate at which f2 falls with the squared distance from lightness 100.
    double k2;
    // The chroma difference at which half of the weighting has set in. It must stay above 0, since
    // it keeps the denominator from vanishing for equal chromas.
    double K;
};
} // namespace

// Writes the signed components of the current metric. Their count and type depend on the metric:
// most give three, some one or two, density four, and Raw as many as the subtraction of the
// colours yields.
VhVector& VhColorDifference::DeltaComponents(VhVector& out, const VhVector& color1,
                                             const VhVector& color2)
{
    switch (m_Type)
    {
    case Auto:
        return DeltaAuto(out, color1, color2);
    case Raw:
        return DeltaRaw(out, color1, color2);
    case E76:
        return DeltaE76(out, color1, color2);
    case LCh:
        return DeltaLCh(out, color1, color2);
    case Luv:
        return DeltaLuv(out, color1, color2);
    case JCh:
        return DeltaJCh(out, color1, color2);
    case Jab:
        return DeltaJab(out, color1, color2);
    case E94:
        return DeltaE94(out, color1, color2);
    case E2000:
        return DeltaE2000(out, color1, color2);
    case DIN99:
        return DeltaDIN99(out, color1, color2);
    case DIN99d:
        return DeltaDIN99d(out, color1, color2);
    case E94Kuehni:
        return DeltaE94Kuehni(out, color1, color2);
    case XYZ:
        return DeltaXYZ(out, color1, color2);
    case AB:
        return DeltaAB(out, color1, color2);
    case LC:
        return DeltaLC(out, color1, color2);
    case Lh:
        return DeltaLh(out, color1, color2);
    case L:
        return DeltaL(out, color1, color2);
    case C:
        return DeltaC(out, color1, color2);
    case H:
        return DeltaH(out, color1, color2);
    case Lcsh:
        return DeltaLcsh(out, color1, color2);
    case OOGv1:
        return DeltaOOGv1(out, color1, color2);
    // The three share one function, which looks at m_Type again and has separate constants for
    // Saturation alone.
    case Perceptual:
    case Colorimetric:
    case Saturation:
        return DeltaRendering(out, color1, color2);
    case RGB:
        return DeltaRGB(out, color1, color2);
    case Density:
        return DeltaDensity(out, color1, color2);
    case CMC11:
        return DeltaCMC(out, color1, color2, 1.0, 1.0);
    case CMC21:
        return DeltaCMC(out, color1, color2, 2.0, 1.0);
    case Sort:
        return DeltaSort(out, color1, color2);
    case Test:
        return DeltaTest(out, color1, color2);
    case Metamerism:
        return DeltaMetamerism(out, color1, color2);
    case InkSave:
        return DeltaInkSave(out, color1, color2);
    case GrayPriority:
        return DeltaGrayPriority(out, color1, color2);
    case DCSRedundance:
        return DeltaDCSRedundance(out, color1, color2);
    case LPlusAB:
        return DeltaLPlusAB(out, color1, color2);
    // Reached by numbers outside the enumeration, including the -1 that TypeFromName returns for
    // an unknown name.
    default:
        VH_THROW_MSG(VhArgErr,
                     VhString::Format("colour-difference metric %d; the metrics are 0 to %d",
                                      m_Type, MetricCount - 1)
                         .CStr());
    }
}

// Gives the length of the components, or for density the largest deviation. Two Lab colours (50,
// 3, 0) and (50, 0, 4) under E76 give sqrt(9 + 16) = 5.
double VhColorDifference::Difference(const VhVector& color1, const VhVector& color2)
{
    // The plain Lab distance without a components vector: the same sums as the path below.
    if (m_Type == E76 && IsLabOfThree(color1) && IsLabOfThree(color2))
    {
        const double d0 = color1[0] - color2[0];
        const double d1 = color1[1] - color2[1];
        const double d2 = color1[2] - color2[2];
        return std::sqrt(d0 * d0 + d1 * d1 + d2 * d2);
    }
    // CMC's three components in registers, summed as DeltaFromComponents sums them: the vector
    // below costs a fifth of the pair.
    if ((m_Type == CMC11 || m_Type == CMC21) && IsLabOfThree(color1) && IsLabOfThree(color2))
    {
        // The weights 2:1 and 1:1 repeat those in the switch of DeltaComponents. The two places
        // must agree, or the shortcut and the general path would give different numbers.
        const VhCIESteps::Values3 v =
            CMCComponents(VhCIESteps::ReadValues(color1), VhCIESteps::ReadValues(color2),
                          m_Type == CMC21 ? 2.0 : 1.0, 1.0);
        return std::sqrt(v.a * v.a + v.b * v.b + v.c * v.c);
    }
    // Most metrics give three components, which then fill this vector in place.
    VhVector components(3);
    return DeltaFromComponents(DeltaComponents(components, color1, color2));
}

// Expects components made under the metric that is still set, because m_Type decides how they are
// reduced. Density takes the channel that is furthest off instead of a sum over its four channels.
double VhColorDifference::DeltaFromComponents(const VhVector& components)
{
    if (m_Type == Density) return std::fabs(components.MaxAbsValue());
    if (components.GetSize() == 3)
    {
        // Norm's sum, in its order.
        const double* v = components.GetData();
        return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    }
    return components.Norm();
}

// Column j of colors1 is compared with column j of colors2, so colors2 needs at least as many
// columns. The first pair fixes the row count and type of the result, and with no columns out
// becomes an empty matrix.
VhMatrix& VhColorDifference::DeltaComponentsMatrix(VhMatrix& out, const VhMatrix& colors1,
                                                   const VhMatrix& colors2)
{
    VhMatrix result;
    VhVector components;
    for (int32_t j = 0; j < colors1.GetCols(); ++j)
    {
        DeltaComponents(components, colors1.GetColumn(j), colors2.GetColumn(j));
        if (j == 0)
            result = VhMatrix(components.GetSize(), colors1.GetCols(), components.GetType());
        result.SetColumn(j, components);
    }
    // Assigned only after the loop, so out may be one of the two inputs.
    out = result;
    return out;
}

// One number per column of colors1, each from Difference and its shortcuts. The result is built
// aside, as in DeltaComponentsMatrix.
VhVector& VhColorDifference::DifferenceVector(VhVector& out, const VhMatrix& colors1,
                                              const VhMatrix& colors2)
{
    VhVector result(colors1.GetCols());
    for (int32_t j = 0; j < colors1.GetCols(); ++j)
        result[j] = Difference(colors1.GetColumn(j), colors2.GetColumn(j));
    out = result;
    return out;
}

// A CIE colour 1 is compared in lightness, chroma and hue. Otherwise the colour with fewer values
// is converted to the type of the other, so a three-channel colour 1 against a four-channel colour
// 2 is compared in four channels. With equal counts the type of colour 1 wins.
VhVector& VhColorDifference::DeltaAuto(VhVector& out, const VhVector& color1,
                                       const VhVector& color2)
{
    if (VhColorTypeClass(color1.GetType()) == VhColorClassCIE) return DeltaLCh(out, color1, color2);
    if (color1.GetSize() < color2.GetSize())
        return DeltaRaw(out, Converted(color2.GetType(), color1), color2);
    return DeltaRaw(out, color1, Converted(color1.GetType(), color2));
}

// Subtracts without any conversion, so the result has a meaning only where both colours already
// share a type. The callers that convert first rely on this.
VhVector& VhColorDifference::DeltaRaw(VhVector& out, const VhVector& color1, const VhVector& color2)
{
    out = VhSubtractVectors(color1, color2);
    return out;
}

VhVector& VhColorDifference::DeltaXYZ(VhVector& out, const VhVector& color1, const VhVector& color2)
{
    return DeltaRaw(out, Converted(VhColorTypeXYZ, color1), Converted(VhColorTypeXYZ, color2));
}

VhVector& VhColorDifference::DeltaLuv(VhVector& out, const VhVector& color1, const VhVector& color2)
{
    return DeltaRaw(out, Converted(VhColorTypeLuv, color1), Converted(VhColorTypeLuv, color2));
}

VhVector& VhColorDifference::DeltaE76(VhVector& out, const VhVector& color1, const VhVector& color2)
{
    if (IsLabOfThree(color1) && IsLabOfThree(color2))
        return Components(out, VhColorTypeLab, color1[0] - color2[0], color1[1] - color2[1],
                          color1[2] - color2[2]);
    return DeltaRaw(out, Converted(VhColorTypeLab, color1), Converted(VhColorTypeLab, color2));
}

// Works from Lab, not from LCh, because subtracted hue angles would wrap at 360 degrees and would
// not be lengths. The components therefore have the same length as those of DeltaE76, apart from
// rounding.
VhVector& VhColorDifference::DeltaLCh(VhVector& out, const VhVector& color1, const VhVector& color2)
{
    const PolarDelta d =
        PolarOf(Converted(VhColorTypeLab, color1), Converted(VhColorTypeLab, color2));
    return Components(out, VhColorTypeLCh, d.dL, d.dC, d.dH);
}

// Two components, lightness and chroma. A pair that differs only in hue gives 0.
VhVector& VhColorDifference::DeltaLC(VhVector& out, const VhVector& color1, const VhVector& color2)
{
    const PolarDelta d =
        PolarOf(Converted(VhColorTypeLab, color1), Converted(VhColorTypeLab, color2));
    out = VhVector(2, VhColorTypeLCh, d.dL, d.dC);
    return out;
}

// The second of the two components is the hue part, although the vector carries the LCh type.
VhVector& VhColorDifference::DeltaLh(VhVector& out, const VhVector& color1, const VhVector& color2)
{
    const PolarDelta d =
        PolarOf(Converted(VhColorTypeLab, color1), Converted(VhColorTypeLab, color2));
    out = VhVector(2, VhColorTypeLCh, d.dL, d.dH);
    return out;
}

VhVector& VhColorDifference::DeltaL(VhVector& out, const VhVector& color1, const VhVector& color2)
{
    const VhVector lab1 = Converted(VhColorTypeLab, color1);
    const VhVector lab2 = Converted(VhColorTypeLab, color2);
    return Component(out, VhColorTypeLCh, lab1.GetValue(0) - lab2.GetValue(0));
}

VhVector& VhColorDifference::DeltaC(VhVector& out, const VhVector& color1, const VhVector& color2)
{
    const PolarDelta d =
        PolarOf(Converted(VhColorTypeLab, color1), Converted(VhColorTypeLab, color2));
    return Component(out, VhColorTypeLCh, d.dC);
}

// The hue part is a length in Lab units, not an angle: 10 degrees apart at chroma 50 gives 2 * 50
// * sin 5 = 8.72.
VhVector& VhColorDifference::DeltaH(VhVector& out, const VhVector& color1, const VhVector& color2)
{
    const PolarDelta d =
        PolarOf(Converted(VhColorTypeLab, color1), Converted(VhColorTypeLab, color2));
    return Component(out, VhColorTypeLCh, d.dH);
}

VhVector& VhColorDifference::DeltaAB(VhVector& out, const VhVector& color1, const VhVector& color2)
{
    const VhVector lab1 = Converted(VhColorTypeLab, color1);
    const VhVector lab2 = Converted(VhColorTypeLab, color2);
    out = VhVector(2, VhColorTypeLab, lab1.GetValue(1) - lab2.GetValue(1),
                   lab1.GetValue(2) - lab2.GetValue(2));
    return out;
}

VhVector& VhColorDifference::DeltaE94(VhVector& out, const VhVector& color1, const VhVector& color2)
{
    return E94OfLab(out, Converted(VhColorTypeLab, color1), Converted(VhColorTypeLab, color2));
}

// Applies the CIE94 weights to a modified Lab that is built directly from XYZ, so even Lab colours
// are first taken back to XYZ.
VhVector& VhColorDifference::DeltaE94Kuehni(VhVector& out, const VhVector& color1,
                                            const VhVector& color2)
{
    VhVector lab1;
    VhVector lab2;
    VhXYZToModifiedLab(lab1, Converted(VhColorTypeXYZ, color1), 1.06, -0.1);
    VhXYZToModifiedLab(lab2, Converted(VhColorTypeXYZ, color2), 1.06, -0.1);
    return E94OfLab(out, lab1, lab2);
}

VhVector& VhColorDifference::DeltaJCh(VhVector& out, const VhVector& color1, const VhVector& color2)
{
    const VhVector jch1 = Converted(VhColorTypeJCh, color1);
    const VhVector jch2 = Converted(VhColorTypeJCh, color2);
    // Derived from the JCh values just computed, so the rectangular coordinates and the J and C
    // subtracted below describe the same colour.
    const VhVector jab1 = Converted(VhColorTypeJab, jch1);
    const VhVector jab2 = Converted(VhColorTypeJab, jch2);
    const double dJ = jch1.GetValue(0) - jch2.GetValue(0);
    const double dC = jch1.GetValue(1) - jch2.GetValue(1);
    // As in Polar, hue is what lightness and chroma leave of the full distance, with fabs against
    // a remainder below 0. The next line gives it the same sign rule.
    double dH = std::sqrt(std::fabs(jab1.SquaredDistance(jab2) - dJ * dJ - dC * dC));
    if (jab2.GetValue(1) * jab1.GetValue(2) < jab1.GetValue(1) * jab2.GetValue(2)) dH = -dH;
    return Components(out, VhColorTypeJCh, dJ, dC, dH);
}

VhVector& VhColorDifference::DeltaJab(VhVector& out, const VhVector& color1, const VhVector& color2)
{
    return DeltaRaw(out, Converted(VhColorTypeJab, color1), Converted(VhColorTypeJab, color2));
}

// Differs from DeltaLCh in the space and in the split: SplitLcs takes the hue chord at the smaller
// chroma, then rescales both parts to the full distance.
VhVector& VhColorDifference::DeltaLcsh(VhVector& out, const VhVector& color1,
                                       const VhVector& color2)
{
    const VhVector lcs1 = Converted(VhColorTypeLcs, color1);
    const VhVector lcs2 = Converted(VhColorTypeLcs, color2);
    const LcsChromaHue d =
        SplitLcs(lcs1.GetValue(1), lcs1.GetValue(2), lcs2.GetValue(1), lcs2.GetValue(2));
    return Components(out, VhColorTypeLcsh, lcs1.GetValue(0) - lcs2.GetValue(0), d.dC, d.dH);
}

VhVector& VhColorDifference::DeltaOOGv1(VhVector& out, const VhVector& color1,
                                        const VhVector& color2)
{
    const VhVector lcs1 = ScaledLcs(color1);
    const VhVector lcs2 = ScaledLcs(color2);
    const double l1 = lcs1.GetValue(0);
    const double l2 = lcs2.GetValue(0);
    const double chroma1 = LcsChroma(lcs1);
    const double chroma2 = LcsChroma(lcs2);
    // The three differences are magnitudes from here until their signs are set at the end, because
    // the weighting below works on sizes.
    double dL = std::fabs(l1 - l2);
    double dC = std::fabs(chroma1 - chroma2);
    const double distance = SquaredDifference(lcs1.GetValue(1), lcs2.GetValue(1)) +
                            SquaredDifference(lcs1.GetValue(2), lcs2.GetValue(2));
    // Uses the chroma difference before it is damped, so this line must stay ahead of the change
    // to dC.
    double dH = std::sqrt(std::fabs(distance - dC * dC));

    // Lightness is judged from a point between the colours, nearer the more chromatic one.
    double p = 0.5 * (l1 + l2);
    if (chroma1 > chroma2)
    {
        // The reference lightness p moves from the more chromatic colour towards 50, by at most
        // half the way, and less the closer the two chromas are.
        const double a = std::min(0.01 * chroma1, 0.5);
        p = l1 - a * (1.0 - chroma2 / chroma1) * (l1 - 50.0);
        // With l1 = 80, l2 = 60, chroma1 = 60 and chroma2 = 0, p is 65 and dL = 0.4 * (5 - 15) +
        // 0.6 * 20 = 8. The bracket never exceeds |l1 - l2| in size, so dL stays between 0.2 and 1
        // times the plain difference and cannot turn negative before its sign is set.
        dL = 0.4 * (std::fabs(p - l2) - std::fabs(p - l1)) + 0.6 * dL;
    }
    else if (chroma2 > chroma1)
    {
        const double a = std::min(0.01 * chroma2, 0.5);
        p = l2 - a * (1.0 - chroma1 / chroma2) * (l2 - 50.0);
        dL = 0.4 * (std::fabs(p - l1) - std::fabs(p - l2)) + 0.6 * dL;
    }

    // The geometric mean of the chromas: it is 0 if either colour is neutral, and then the chroma
    // difference is not damped at all.
    const double w = std::sqrt(std::fabs(chroma1 * chroma2));
    double damping = 1.0 / (1.0 + 0.01 * w);
    const double dark = std::max(0.01 * p, 0.2);
    if (w > 30.0)
    {
        damping *= dark;
    }
    else if (w > 10.0)
    {
        // Smooth blend between no darkness factor at 10 and the full one at 30. For w = 20 and
        // dark = 0.5, s is 0.5 and the factor 0.75, which turns a damping of 0.833 into 0.625.
        const double t = (w - 10.0) / 20.0;
        const double s = 3.0 * t * t - 2.0 * t * t * t;
        damping *= (1.0 - s) + s * dark;
    }
    // Small differences pass almost unchanged and large ones approach damping times their size.
    // With damping 0.625 a difference of 2 becomes 2 * 3.25 / 4 = 1.625.
    dC = dC * (damping * dC + 2.0) / (dC + 2.0);

    if (l2 > l1) dL = -dL;
    if (chroma2 > chroma1) dC = -dC;
    if (lcs1.GetValue(1) * lcs2.GetValue(2) > lcs2.GetValue(1) * lcs1.GetValue(2)) dH = -dH;
    return Components(out, VhColorTypeLcs, dL, dC, dH);
}

// Prepares colour 1 just as SetFirst does, so a prepared and an unprepared first colour lead to
// the same components.
VhVector& VhColorDifference::DeltaRendering(VhVector& out, const VhVector& color1,
                                            const VhVector& color2)
{
    const VhVector lcs1 = ScaledLcs(color1);
    return RenderingComponents(out, lcs1, LcsChroma(lcs1), color2);
}

// Stores the first colour together with the metric it was prepared for, so that a later change of
// m_Type is noticed by the comparison.
void VhColorDifference::SetFirst(First& first, const VhVector& colour) const
{
    first.m_Colour = colour.Unshared();
    first.m_Type = m_Type;
    // An empty m_Lcs means that nothing was prepared, and the comparison then starts from
    // m_Colour. It is reset here so that a reused First keeps nothing of its previous colour.
    first.m_Lcs = VhVector();
    first.m_Chroma = 0.0;
    // Colours the conversion would refuse are left to the comparison, which reports them.
    const VhColorType type = colour.GetType();
    // Only these three metrics go through RenderingComponents and can use the prepared values. The
    // colour must also be a CIE type with the full channel count of that type.
    if ((m_Type == Perceptual || m_Type == Colorimetric || m_Type == Saturation) &&
        VhIsCIEColorType(type) && colour.GetSize() == VhColorTypeChannels(type))
    {
        first.m_Lcs = ScaledLcs(colour);
        first.m_Chroma = LcsChroma(first.m_Lcs);
    }
}

VhVector& VhColorDifference::DeltaComponents(VhVector& out, const First& first,
                                             const VhVector& color2)
{
    // Falls back to the ordinary path if the metric has changed since SetFirst or no Lcs values
    // were prepared. The result is the same, only the saving is lost.
    if (first.m_Type != m_Type || first.m_Lcs.GetSize() == 0)
        return DeltaComponents(out, first.m_Colour, color2);
    return RenderingComponents(out, first.m_Lcs, first.m_Chroma, color2);
}

// Requires lcs1 to have passed through ScaledLcs and chroma1 to be the chroma of that scaled
// colour. Only colour 2 is converted here.
VhVector& VhColorDifference::RenderingComponents(VhVector& out, const VhVector& lcs1,
                                                 double chroma1, const VhVector& color2)
{
    const RenderingConstants k = m_Type == Saturation
                                     ? RenderingConstants{0.5, 1.0, -0.0005, 0.25, -0.0004, 6.0}
                                     : RenderingConstants{0.25, 0.65, -0.0005, 0.0, -0.0003, 2.0};
    const VhVector lcs2 = ScaledLcs(color2);
    const double l1 = lcs1.GetValue(0);
    const double l2 = lcs2.GetValue(0);
    const double chroma2 = LcsChroma(lcs2);
    const LcsChromaHue d =
        SplitLcs(lcs1.GetValue(1), lcs1.GetValue(2), lcs2.GetValue(1), lcs2.GetValue(2));

    const double square1 = chroma1 * chroma1;
    const double square2 = chroma2 * chroma2;
    // Mean lightness weighted by 1 + chroma squared, so the more chromatic colour dominates and
    // two grays get the plain mean. Lightness 40 at chroma 3 and 62 at chroma 0 give (400 + 62) /
    // 11 = 42. The denominator is at least 2.
    const double lm = ((1.0 + square1) * l1 + (1.0 + square2) * l2) / (square1 + square2 + 2.0);
    const double cmin = std::min(chroma1, chroma2);
    const double f1 = k.a + (k.b - k.a) * std::exp(k.k * cmin * cmin);
    const double m = std::min(1.0, 0.01 * (lm + cmin));
    // f2 is 1 at lightness 100 and falls towards z for darker pairs, faster with more chroma until
    // m reaches its cap of 1. Outside Saturation, lm = 50 and cmin = 40 give f1 = 0.430, m = 0.9
    // and f2 = exp(-0.675) = 0.509.
    const double f2 = k.z + (1.0 - k.z) * std::exp(k.k2 * m * VhSquare(100.0 - lm));
    const double size = std::fabs(d.dC);
    // Weighs the size and puts the sign back afterwards. With f1 * f2 = 0.219 and K = 2, a chroma
    // difference of 10 shrinks to 10 * 4.19 / 12 = 3.49, while a very small one keeps nearly its
    // full size. Lightness and hue pass unweighted.
    const double dC = std::copysign(size * (f1 * f2 * size + k.K) / (size + k.K), d.dC);
    return Components(out, VhColorTypeLcs, l1 - l2, dC, d.dH);
}

VhVector& VhColorDifference::DeltaE2000(VhVector& out, const VhVector& color1,
                                        const VhVector& color2)
{
    // Lab colours are read where they are, without a copy.
    VhVector converted1;
    VhVector converted2;
    const VhVector& lab1 = color1.GetType() == VhColorTypeLab
                               ? color1
                               : VhConvertColor(converted1, VhColorTypeLab, color1);
    const VhVector& lab2 = color2.GetType() == VhColorTypeLab
                               ? color2
                               : VhConvertColor(converted2, VhColorTypeLab, color2);
    const double l1 = lab1.GetValue(0);
    const double a1 = lab1.GetValue(1);
    const double b1 = lab1.GetValue(2);
    const double l2 = lab2.GetValue(0);
    const double a2 = lab2.GetValue(1);
    const double b2 = lab2.GetValue(2);

    // Stretches the a axis for colours of low chroma: g is 0.5 at a mean chroma of 0, 0.146 at 25
    // and close to 0 for strong colours. It is one value for both colours.
    const double g =
        0.5 *
        (1.0 - ChromaWeight(0.5 * (std::sqrt(a1 * a1 + b1 * b1) + std::sqrt(a2 * a2 + b2 * b2))));
    const double a1p = (1.0 + g) * a1;
    const double a2p = (1.0 + g) * a2;
    const double c1p = std::sqrt(a1p * a1p + b1 * b1);
    const double c2p = std::sqrt(a2p * a2p + b2 * b2);
    const double product = c1p * c2p;

    // The hue difference and the mean hue, the shorter way round, from the hue directions: the
    // chord between them is 2 sin of half the difference and their sum points at the mean hue.
    // Its cosine and sine come with it, and the angle is needed only for the rotation's weight.
    // Hues about opposite, where the sum loses its direction and the standard's rule turns on
    // the exact angles, and a chroma of 0, where there is no hue, take the angles themselves.
    const double sumA = a1p * c2p + a2p * c1p;
    const double sumB = b1 * c2p + b2 * c1p;
    const double sum = sumA * sumA + sumB * sumB;
    double dHp = 0.0;
    double meanHue = 0.0;
    double c1 = 0.0;
    double s1 = 0.0;
    // The ratio of sum to the squared product is 4 cos² of half the hue difference. The limit
    // therefore sends pairs within about 0.06 degrees of opposite to the exact branch.
    if (product != 0.0 && sum > 1e-6 * product * product)
    {
        const double chordA = a1p * c2p - a2p * c1p;
        const double chordB = b1 * c2p - b2 * c1p;
        // Equals 2 * sqrt(product) * sin of half the difference, as in the other branch. For (10,
        // 0) and (0, 10) the product is 100, the squared chord 20000, and the root of 200 is
        // 14.14.
        dHp = std::sqrt((chordA * chordA + chordB * chordB) / product);
        // The sign is that of hue 2 minus hue 1, the same direction as dh in the other branch.
        if (a1p * b2 < b1 * a2p) dHp = -dHp;
        const double length = std::sqrt(sum);
        c1 = sumA / length;
        s1 = sumB / length;
        meanHue = VhAngleDegrees(sumB, sumA);
    }
    else
    {
        const double h1p = HueDegrees(b1, a1p);
        const double h2p = HueDegrees(b2, a2p);
        double dh = 0.0;
        // Kept as it is when a chroma is 0: a neutral colour has hue 0 by HueDegrees, so the sum
        // is the hue of the other colour.
        meanHue = h1p + h2p;
        if (product != 0.0)
        {
            dh = h2p - h1p;
            if (dh > 180.0)
                dh -= 360.0;
            else if (dh < -180.0)
                dh += 360.0;
            // Picks the middle of the shorter arc. Hues 10 and 190.05 lie 180.05 apart and sum to
            // 200.05, so the mean is 560.05 / 2 = 280.025 and not 100.025 on the far side.
            if (std::fabs(h1p - h2p) <= 180.0)
                meanHue = 0.5 * (h1p + h2p);
            else if (h1p + h2p < 360.0)
                meanHue = 0.5 * (h1p + h2p + 360.0);
            else
                meanHue = 0.5 * (h1p + h2p - 360.0);
        }
        dHp = 2.0 * std::sqrt(product) * std::sin(0.5 * dh * VhDegreesToRadians);
        c1 = std::cos(meanHue * VhDegreesToRadians);
        s1 = std::sin(meanHue * VhDegreesToRadians);
    }

    const double meanL = 0.5 * (l1 + l2) - 50.0;
    const double meanC = 0.5 * (c1p + c2p);
    // The multiples of the mean hue come from its one cosine and sine.
    const double c2 = 2.0 * c1 * c1 - 1.0;
    const double s2 = 2.0 * s1 * c1;
    const double c3 = c1 * c2 - s1 * s2;
    const double s3 = s1 * c2 + c1 * s2;
    const double c4 = c2 * c2 - s2 * s2;
    const double s4 = 2.0 * s2 * c2;
    const double t = 1.0 - 0.17 * (c1 * Cos30 + s1 * Sin30) + 0.24 * c2 +
                     0.32 * (c3 * Cos6 - s3 * Sin6) - 0.20 * (c4 * Cos63 + s4 * Sin63);
    const double sl = 1.0 + 0.015 * meanL * meanL / std::sqrt(20.0 + meanL * meanL);
    const double sc = 1.0 + 0.045 * meanC;
    const double sh = 1.0 + 0.015 * meanC * t;
    // A bell around hue 275 that peaks at 30 degrees. It needs the mean hue counted from 0 to 360,
    // since -85 would fall far outside it instead of at its top.
    const double rotation = 30.0 * std::exp(-VhSquare((meanHue - 275.0) / 25.0));
    double rotationSine;
    double rotationCosine;
    VhSinCosDegrees(2.0 * rotation, rotationSine, rotationCosine);
    const double rt = -rotationSine * 2.0 * ChromaWeight(meanC);

    double x = (l1 - l2) / sl;
    double y = (c1p - c2p) / sc;
    // dHp runs from colour 1 to colour 2, so the minus brings it to colour 1 minus colour 2 like x
    // and y. With y and z both turned round, the product in the rotation term keeps its sign.
    double z = -dHp / sh;
    const double n = x * x + y * y + z * z;
    if (n > 0.0)
    {
        // The rotation term is spread over the components so that their length is the number.
        const double f = std::sqrt(std::fabs((n + rt * y * z) / n));
        x *= f;
        y *= f;
        z *= f;
    }
    return Components(out, VhColorTypeLab, x, y, z);
}

// Adds no weights of its own: the components are the plain distance in DIN99 coordinates, split
// into lightness, chroma and hue. They carry the Lab type although they are not a, b differences.
VhVector& VhColorDifference::DeltaDIN99(VhVector& out, const VhVector& color1,
                                        const VhVector& color2)
{
    VhVector din1;
    VhVector din2;
    VhLabToDIN99(din1, Converted(VhColorTypeLab, color1));
    VhLabToDIN99(din2, Converted(VhColorTypeLab, color2));
    const PolarDelta d = PolarOf(din1, din2);
    return Components(out, VhColorTypeLab, d.dL, d.dC, d.dH);
}

// The same split as DeltaDIN99, but the d variant is computed from XYZ, not from Lab.
VhVector& VhColorDifference::DeltaDIN99d(VhVector& out, const VhVector& color1,
                                         const VhVector& color2)
{
    VhVector din1;
    VhVector din2;
    VhXYZToDIN99d(din1, Converted(VhColorTypeXYZ, color1));
    VhXYZToDIN99d(din2, Converted(VhColorTypeXYZ, color2));
    const PolarDelta d = PolarOf(din1, din2);
    return Components(out, VhColorTypeLab, d.dL, d.dC, d.dH);
}

// Uses the same CMCComponents as the shortcut in Difference, and also accepts colours that still
// have to be converted to Lab.
VhVector& VhColorDifference::DeltaCMC(VhVector& out, const VhVector& color1, const VhVector& color2,
                                      double l, double c)
{
    const VhCIESteps::Values3 v = CMCComponents(LabOf(color1), LabOf(color2), l, c);
    return Components(out, VhColorTypeLab, v.a, v.b, v.c);
}

VhVector& VhColorDifference::DeltaDensity(VhVector& out, const VhVector& color1,
                                          const VhVector& color2)
{
    const VhVector d1 = Converted(VhColorTypeDENS, color1);
    const VhVector d2 = Converted(VhColorTypeDENS, color2);
    VhVector result(4, VhColorTypeDENS);
    // Compares reflected fractions, not densities, so equal density steps count less in the dark:
    // 1 against 2 gives 0.1 - 0.01 = 0.09, while 2 against 3 gives 0.009. A positive value means
    // colour 1 has the lower density.
    for (int32_t k = 0; k < 4; ++k)
        result[k] = std::pow(10.0, -d1.GetValue(k)) - std::pow(10.0, -d2.GetValue(k));
    out = result;
    return out;
}

VhVector& VhColorDifference::DeltaSort(VhVector& out, const VhVector& color1,
                                       const VhVector& color2)
{
    VhVector d;
    DeltaXYZ(d, color1, color2);
    // The length of the XYZ difference plus the spread of its components, never negative. A
    // difference of (3, 4, 0) gives 5 + 4 - 0 = 9.
    return Component(out, color1.GetType(), d.Norm() + d.Max() - d.Min());
}

VhVector& VhColorDifference::DeltaRGB(VhVector& out, const VhVector& color1, const VhVector& color2)
{
    return DeltaRaw(out, Converted(VhColorTypeRGB, color1), Converted(VhColorTypeRGB, color2));
}

VhVector& VhColorDifference::DeltaTest(VhVector& out, const VhVector& color1,
                                       const VhVector& color2)
{
    return DeltaLcsh(out, color1, color2);
}

// Subtracts the Lab difference under illuminant A from that under daylight, so a pair that differs
// equally under both lights gives 0. GetColorType names VhColorTypeRefl for this metric, since a
// change of light needs a spectrum to act on. Both transforms are set up anew for each pair.
VhVector& VhColorDifference::DeltaMetamerism(VhVector& out, const VhVector& color1,
                                             const VhVector& color2)
{
    VhDefaultColorTrafo daylight;
    // A luminance of 0 leaves the spectrum unscaled, and the white follows from the observer and
    // this illuminant.
    daylight.SetIlluminant(VhDaylight6500Spectrum(), 0.0);
    VhDefaultColorTrafo tungsten;
    tungsten.SetIlluminant(VhIlluminantASpectrum(), 0.0);
    VhVector lab1;
    VhVector lab2;
    daylight.ConvertColor(lab1, VhColorTypeLab, color1);
    daylight.ConvertColor(lab2, VhColorTypeLab, color2);
    // Must be taken before the tungsten conversions, which reuse lab1 and lab2.
    VhVector underDaylight = VhSubtractVectors(lab1, lab2);
    tungsten.ConvertColor(lab1, VhColorTypeLab, color1);
    tungsten.ConvertColor(lab2, VhColorTypeLab, color2);
    out = underDaylight.Subtract(VhSubtractVectors(lab1, lab2));
    return out;
}

VhVector& VhColorDifference::DeltaInkSave(VhVector& out, const VhVector& color1,
                                          const VhVector& color2)
{
    return DeltaE76(out, color1, color2);
}

VhVector& VhColorDifference::DeltaGrayPriority(VhVector& out, const VhVector& color1,
                                               const VhVector& color2)
{
    // Chroma of the first colour makes chroma and hue errors count less, so grays weigh most.
    const double chroma = LcsChroma(Converted(VhColorTypeLcs, color1));
    // Overwrites out, so the chroma of colour 1 is read beforehand and out may be color1. At a
    // chroma of 5 the chroma part is then halved and the hue part divided by 1.5, while lightness
    // keeps its full weight.
    DeltaLcsh(out, color1, color2);
    out.GetValueRef(1) /= 1.0 + 0.2 * chroma;
    out.GetValueRef(2) /= 1.0 + 0.1 * chroma;
    return out;
}

VhVector& VhColorDifference::DeltaDCSRedundance(VhVector& out, const VhVector& color1,
                                                const VhVector& color2)
{
    VhVector d = VhSubtractVectors(color1, Converted(color1.GetType(), color2));
    // Ascending by signed value, so the components no longer correspond to channels. For a scale
    // of 1, differences of 5, 0.5, -2 and 3 become -2, 0.5, 3, 5, and the loop over the lowest
    // three leaves 0, 0, 3, 5.
    std::sort(&d[0], &d[0] + d.GetSize());
    const double scale = VhColorTypeScale(color1.GetType());
    for (int32_t i = 0; i < std::min<int32_t>(3, d.GetSize()); ++i)
        if (d[i] < scale) d[i] = 0.0;
    out = d;
    return out;
}

// Adds the lightness difference to the (a, b) distance instead of taking a common root: parts of 3
// and 4 give 7, not 5.
VhVector& VhColorDifference::DeltaLPlusAB(VhVector& out, const VhVector& color1,
                                          const VhVector& color2)
{
    const VhVector lab1 = Converted(VhColorTypeLab, color1);
    const VhVector lab2 = Converted(VhColorTypeLab, color2);
    const double ab =
        std::hypot(lab1.GetValue(1) - lab2.GetValue(1), lab1.GetValue(2) - lab2.GetValue(2));
    return Component(out, color1.GetType(), std::fabs(lab1.GetValue(0) - lab2.GetValue(0)) + ab);
}

// Names a colour type for the current metric; those without a fixed one, such as Raw and Auto,
// hand the given type back, as does an unknown number. It need not be the type stamped on the
// components: GrayPriority answers Lab here while its components are Lcsh.
VhColorType VhColorDifference::GetColorType(VhColorType type) const
{
    switch (m_Type)
    {
    case E76:
    case E94:
    case E2000:
    case DIN99:
    case DIN99d:
    case E94Kuehni:
    case AB:
    case CMC11:
    case CMC21:
    case InkSave:
    case GrayPriority:
        return VhColorTypeLab;
    case LCh:
    case LC:
    case Lh:
    case C:
    case H:
        return VhColorTypeLCh;
    case L:
        // Lightness is the same value in Lab and LCh, so LCh colours may stay as they are and
        // other types go to Lab.
        return type == VhColorTypeLCh ? VhColorTypeLCh : VhColorTypeLab;
    case Luv:
        return VhColorTypeLuv;
    case JCh:
        return VhColorTypeJCh;
    case Jab:
        return VhColorTypeJab;
    case XYZ:
        return VhColorTypeXYZ;
    case Lcsh:
        return VhColorTypeLcsh;
    case OOGv1:
    case Perceptual:
    case Colorimetric:
    case Saturation:
    case Test:
        return VhColorTypeLcs;
    case RGB:
        return VhColorTypeRGB;
    case Density:
        return VhColorTypeDens;
    case Metamerism:
        return VhColorTypeRefl;
    default:
        return type;
    }
}

// Returns string literals in every case, so the caller never gets null for a number outside the
// range and has nothing to release.
const char* VhColorDifference::TypeName(int32_t type)
{
    if (type == -1) return "Undefined";
    if (type < 0 || type >= MetricCount) return "Unknown";
    return TypeNames[type];
}

// Tries the full names first, then a metric number, then the short aliases. Names must match
// exactly, including case, and a null or unknown text gives -1.
int32_t VhColorDifference::TypeFromName(const char* text)
{
    if (!text) return -1;
    for (int32_t i = 0; i < MetricCount; ++i)
        if (std::strcmp(text, TypeNames[i]) == 0) return i;
    const long number = std::atol(text);
    // atol yields 0 for text without a leading number, so numbers count from 1 and metric 0 is
    // reached by name. The text "8" selects E2000.
    if (number >= 1 && number < MetricCount) return static_cast<int32_t>(number);
    static const struct
    {
        const char* name;
        int32_t type;
    } Aliases[] = {{"Auto", Auto}, {"dE76", E76},     {"dE00", E2000},           {"dE2000", E2000},
                   {"dE94", E94},  {"CIECAM02", JCh}, {"Perceptual", Perceptual}};
    for (const auto& alias : Aliases)
        if (std::strcmp(text, alias.name) == 0) return alias.type;
    return -1;
}

// For n evenly spaced points from a to b, gives how far along the image of each lies between the
// images of the ends. A linear transform returns the even fractions themselves, so the deviation
// from them shows its curvature.
VhVector VhSegmentLinearity(VhTrafo* trafo, const VhVector& a, const VhVector& b, int32_t n)
{
    VhVector result(std::max<int32_t>(n, 0));
    // Also keeps n - 1 below from being 0. A negative n has already become an empty vector.
    if (n <= 1 || !trafo) return result;
    const VhVector imageA = trafo->Apply(a);
    const VhVector imageB = trafo->Apply(b);
    for (int32_t i = 0; i < n; ++i)
    {
        const double t = static_cast<double>(i) / (n - 1);
        const VhVector point = VhAddVectors(VhScaleVector(1.0 - t, a), VhScaleVector(t, b));
        const VhVector image = trafo->Apply(point);
        const double d1 = imageA.Distance(image);
        const double d2 = imageB.Distance(image);
        // A midpoint whose image lies 2 from the image of a and 6 from that of b gives 0.25
        // instead of 0.5. Where both distances are 0 the nominal fraction stands in for 0 / 0.
        result[i] = d1 + d2 == 0.0 ? t : d1 / (d1 + d2);
    }
    return result;
}
