/*
 * Computes the aim colours from a tone in three steps: a correction is added to the tone, the
 * corrected tone gives a luminance between paper and the dark end, and the luminance is turned
 * into a colour. The base class runs these steps and leaves the formulas to the virtual methods of
 * the G7 and TR 015 curves. AimFromLuminance may answer in Lab or XYZ, since AimColor converts its
 * result. The only shared state is the fitted G7 balance curve, built once on first use.
 */
#include "VhGrayBalanceCurve.h"

#include "VhCIETrafo.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhLinearization.h"
#include "VhStandardColors.h"

#include <cmath>
#include <iterator>
#include <mutex>

namespace
{
constexpr int32_t CurveSamples = 256;
constexpr int32_t SmoothSpline = 0;
constexpr double DefaultBlendStart = 75.0;
constexpr double LatestBlendStart = 95.0;
constexpr double NoDensity = 4.0;

// Cyan tone and the magenta and yellow tone that balance it, G7 (percent).
constexpr double G7Balance[][2] = {
    {0, 0},        {1.96, 1.38},  {3.92, 2.77},  {5.88, 4.15},   {7.84, 5.61},
    {10.2, 7.41},  {14.9, 11},    {20, 14.9},    {25.1, 18.8},   {30.2, 22.91},
    {34.9, 26.78}, {40, 30.98},   {45.1, 35.48}, {49.8, 39.89},  {54.9, 44.71},
    {60, 49.8},    {65.1, 54.9},  {69.8, 60.16}, {74.9, 66.07},  {80, 71.77},
    {85.1, 78.06}, {89.8, 84.61}, {94.9, 92.2},  {98.04, 96.86}, {100, 100},
};

const VhCurveLinearization& G7BalanceCurve()
{
    static VhCurveLinearization curve;
    static std::once_flag fitted;
    // call_once lets concurrent first callers wait for a single fit; if the fit throws, the next
    // caller tries again.
    std::call_once(fitted,
                   []
                   {
                       const int32_t n = int32_t(std::size(G7Balance));
                       VhVector x(n);
                       VhVector y(n);
                       for (int32_t i = 0; i < n; ++i)
                       {
                           // The curve is fitted in fractions, so BalanceTone divides its argument
                           // by 100 and multiplies the result by 100.
                           x[i] = G7Balance[i][0] / 100.0;
                           y[i] = G7Balance[i][1] / 100.0;
                       }
                       curve.Fit(x, y, SmoothSpline, CurveSamples);
                   });
    return curve;
}

// A G7 correction: how far the two shaping functions (both 0 at x = 0 and 1 at x = 1) stand from
// x, weighted and scaled.
double G7ShapedCorrection(double tone, double weight1, double weight2, double scale)
{
    const double x = tone / 100.0;
    // The sine and cosine take x as radians. At tone 50, f1 is about 0.781 and f2 about 0.173, so
    // the weights 2.744 and 0.594 with scale 25.2 give a correction of about 24.3.
    const double f1 = (1.0 - std::pow(0.1, std::sin(x))) / 0.8559448;
    const double f2 = (0.1 - std::pow(0.1, std::cos(x))) / -0.1882025;
    return ((f1 - x) * weight1 - (f2 - x) * weight2) * scale;
}

double G7Luminance(double tone, double correction, double darkY, double paperY)
{
    // Linear in the corrected tone: paper Y 80, dark Y 5 and 50 + 24.3 percent give 80 - 74.3 *
    // 0.75, about 24.3.
    return paperY - (tone + correction) * (paperY - darkY) / 100.0;
}

double TR015Luminance(double tone, double corrected, double darkY, double paperY, double k)
{
    // The shape divides by the paper's luminance; the negated test also turns away NaN.
    if (!(paperY > 0.0))
        VH_THROW_MSG(VhArgErr,
                     VhString::Format("aim luminance of a paper with Y %g", paperY).CStr());
    return paperY * VhTR015Shape(tone + corrected, darkY / 100.0, paperY / 100.0, k);
}

VhVector ToXYZ(const VhVector& color)
{
    return VhConvertColor(VhColorTypeXYZ, color);
}

// Paper's Lab at the aim luminance, its tint fading linearly to neutral at 100 percent.
VhVector& FadedPaperTint(VhVector& out, double aimY, double tone, const VhVector& paperXYZ)
{
    VhVector lab = VhConvertColor(VhColorTypeLab, paperXYZ);
    lab.Unshare();
    // At tone 40 the paper keeps 60 percent of its a* and b*.
    const double fade = (100.0 - tone) / 100.0;
    lab[0] = VhCIELabF(aimY);
    lab[1] *= fade;
    lab[2] *= fade;
    out = lab;
    return out;
}
} // namespace

double VhG7Correction(double tone)
{
    return G7ShapedCorrection(tone, 2.744, 0.594, 25.2);
}

double VhG7CorrectionBlack(double tone)
{
    return G7ShapedCorrection(tone, 2.2295, 1.0395, 20.1);
}

double VhTR015Shape(double tone, double b, double c, double k)
{
    const double q = b / c;
    const double r = 1.0 - k * tone / 100.0;
    // Down to the knee the luminance falls linearly. For dark Y 5 and paper Y 80, q is 0.0625 and
    // the knee about 0.549, which k = 0.956649 reaches near a corrected tone of 47.
    const double knee = std::pow(0.3 * std::cbrt(q) + 0.7, 3.0);
    if (r > knee) return r;
    // The bend starts at zero on the knee, so the two parts join without a step. At tone 100, r is
    // 1 - k, the power's base is 1 and the result is exactly q.
    return r - std::pow((knee - r) / (knee - 1.0 + k), 1.0 + (1.0 - q) / 2.0) * ((1.0 - q) - k);
}

VhVector& VhGrayBalanceCurveBase::BalanceColor(VhVector& out, double tone) const
{
    const double balance = BalanceTone(tone);
    out = VhVector(3, VhColorTypeCMY, tone, balance, balance);
    return out;
}

double VhGrayBalanceCurveBase::Density(double y, double refY) const
{
    // Densities stop at 4, where the logarithm would arrive anyway, so a zero or negative y never
    // reaches it.
    return y > 0.0001 * refY ? std::log10(refY / y) : NoDensity;
}

VhVector& VhGrayBalanceCurveBase::AimColor(VhVector& out, double tone, const VhVector& black,
                                           const VhVector& paper, double blendStart) const
{
    const VhVector blackXYZ = ToXYZ(black);
    const VhVector paperXYZ = ToXYZ(paper);
    const double aimY = AimLuminance(tone, blackXYZ.GetValue(1), paperXYZ.GetValue(1));
    VhVector aim;
    AimFromLuminance(aim, aimY, tone, blackXYZ, paperXYZ);
    // Brings both kinds of AimFromLuminance result to Lab, which the a*, b* blend below relies on.
    aim = VhConvertColor(VhColorTypeLab, aim);
    aim.Unshare();
    if (blendStart <= 0.0) blendStart = DefaultBlendStart;
    // The cap keeps the divisor 100 - blendStart at 5 or more.
    if (blendStart > LatestBlendStart) blendStart = LatestBlendStart;
    if (tone > blendStart)
    {
        // With the start at 75, tone 90 moves a* and b* by 15 / 25 = 0.6 of the way to the
        // black's; at 100 they equal them. L* stays at the aim.
        const double h = (tone - blendStart) / (100.0 - blendStart);
        const VhVector blackLab = VhConvertColor(VhColorTypeLab, black);
        for (int32_t i = 1; i <= 2; ++i)
            aim[i] += h * (blackLab.GetValue(i) - aim[i]);
    }
    out = aim;
    return out;
}

VhVector& VhGrayBalanceCurveBase::AimColorBlack(VhVector& out, double tone, const VhVector& black,
                                                const VhVector& paper) const
{
    const VhVector blackXYZ = ToXYZ(black);
    const VhVector paperXYZ = ToXYZ(paper);
    const double blackY = blackXYZ.GetValue(1);
    const double paperY = paperXYZ.GetValue(1);
    // The share below divides by this difference.
    if (paperY == blackY) VH_THROW_MSG(VhDivZero, "black aim of a black ink as light as paper");
    const double aimY = AimLuminanceBlack(tone, blackY, paperY);
    // Black Y 2, paper Y 82 and aim Y 42 give a share of 0.5, the midpoint of the two colours in
    // X, Y and Z alike.
    const double share = (aimY - blackY) / (paperY - blackY);
    out = VhAddVectors(blackXYZ, VhScaleVector(share, VhSubtractVectors(paperXYZ, blackXYZ)));
    out.SetType(VhColorTypeXYZ);
    return out;
}

double VhG7Curve::AimLuminance(double tone, double darkY, double paperY) const
{
    return G7Luminance(tone, VhG7Correction(tone), darkY, paperY);
}

double VhG7Curve::AimLuminanceBlack(double tone, double blackY, double paperY) const
{
    return G7Luminance(tone, VhG7CorrectionBlack(tone), blackY, paperY);
}

double VhG7Curve::BalanceTone(double cyan) const
{
    return G7BalanceCurve().Evaluate(cyan / 100.0) * 100.0;
}

VhVector& VhG7Curve::AimFromLuminance(VhVector& out, double aimY, double tone, const VhVector&,
                                      const VhVector& paperXYZ) const
{
    return FadedPaperTint(out, aimY, tone, paperXYZ);
}

double VhTR015Curve::AimLuminance(double tone, double darkY, double paperY) const
{
    const double t = tone;
    // The polynomial yields the amount added to the tone, not the final tone: about 24.3 at 50,
    // and 131.587 - 221.633 + 132.926 - 42.88 = 0 at 100.
    const double corrected =
        1.31587 * t - 0.0221633 * t * t + 0.000132926 * t * t * t - 0.0000004288 * t * t * t * t;
    return TR015Luminance(tone, corrected, darkY, paperY, 0.956649);
}

double VhTR015Curve::AimLuminanceBlack(double tone, double blackY, double paperY) const
{
    const double t = tone;
    const double corrected =
        0.967175 * t - 0.0152545 * t * t + 0.000091347 * t * t * t - 0.0000003552 * t * t * t * t;
    return TR015Luminance(tone, corrected, blackY, paperY, 0.978223);
}

double VhTR015Curve::BalanceTone(double cyan) const
{
    // Cyan 50 gives 37.35 - 1.025 + 3.675 = 40, and cyan 100 gives 100.
    return 0.747 * cyan - 0.00041 * cyan * cyan + 0.0000294 * cyan * cyan * cyan;
}

VhVector& VhTR015Curve::AimFromLuminance(VhVector& out, double aimY, double,
                                         const VhVector& blackXYZ, const VhVector& paperXYZ) const
{
    const VhVector& d50 = VhD50XYZ();
    // The neutral is D50 scaled to the paper's luminance, so only X and Z can differ from the
    // paper's.
    const VhVector white = VhScaleVector(paperXYZ.GetValue(1) / d50.GetValue(1), d50);
    VhVector aim = VhScaleVector(aimY / white.GetValue(1), white);
    aim.Unshare();
    // X and Z lean from the neutral towards the paper's as the luminance nears the paper's.
    for (int32_t i : {0, 2})
    {
        const double p =
            (paperXYZ.GetValue(i) - white.GetValue(i)) / (white.GetValue(i) - blackXYZ.GetValue(i));
        // This equals aim + p * (aim - black). With white 85, paper 80 and black 5, p is -0.0625:
        // a neutral 85 becomes the paper's 80, 45 becomes 42.5 and 5 stays 5.
        aim[i] = (p + 1.0) * aim[i] - blackXYZ.GetValue(i) * p;
    }
    aim.SetType(VhColorTypeXYZ);
    out = aim;
    return out;
}

VhVector& VhTR015LegacyCurve::AimFromLuminance(VhVector& out, double aimY, double tone,
                                               const VhVector&, const VhVector& paperXYZ) const
{
    return FadedPaperTint(out, aimY, tone, paperXYZ);
}
