/*
 * Turns CMY into CMYK and back, with interchangeable rules for the amount of black. The forward
 * path asks the virtual GetBlack, compresses the colour onto the printer's darkest one, composes
 * the inks and then applies the total limit; the way back decomposes and expands but does not undo
 * that limit. SetInkLimits has to run before a conversion, since both directions read the CMY
 * equivalent it derives.
 */
#include "VhInkLimitSeparation.h"

#include "VhMathTools.h"
#include "VhMedian3.h"

#include <algorithm>
#include <cmath>

namespace
{
// The first three channels as fractions, smallest first.
struct Sorted3
{
    explicit Sorted3(const VhVector& v)
    {
        double c[3] = {v.GetValue(0) / 100.0, v.GetValue(1) / 100.0, v.GetValue(2) / 100.0};
        std::sort(c, c + 3);
        mn = c[0];
        md = c[1];
        mx = c[2];
        mcm = std::min(v.GetValue(0), v.GetValue(1)) / 100.0;
    }
    double mn;
    double md;
    double mx;
    // The smaller of cyan and magenta.
    double mcm;
};

// Takes black out of colourful colours, whose largest channel lies far above the smaller of
// cyan and magenta; a width of 100 or more leaves the black alone.
double WidthFactor(const Sorted3& t, double width)
{
    if (width >= 100.0) return 1.0;
    const double y = t.mx - t.mcm;
    // With width 50 the factor is 1 - y * y, so y = 0.5 keeps 75 % of the black; with width 0 it
    // reaches 0 at about y = 0.71.
    return std::max(0.0, 1.0 - (2.0 - 0.02 * width) * y * y);
}
} // namespace

VhColorSeparation::VhColorSeparation(VhColorType srcType, VhColorType dstType)
    : VhColorSeparationBase(srcType, dstType)
{
}

VhInkLimitSeparation::VhInkLimitSeparation(const VhVector& inkMax, double total)
    : VhColorSeparation(0, VhColorTypeCMYK)
{
    SetInkLimits(inkMax, total);
}

void VhInkLimitSeparation::SetInkLimits(const VhVector& inkMax, double total)
{
    m_InkMax =
        inkMax.GetSize() < 4 ? VhVector(4, VhColorTypeCMYK, 100.0, 100.0, 100.0, 100.0) : inkMax;
    // Only this copy is cut to four channels; m_InkMax keeps further values, and GetMaxInk returns
    // them.
    VhVector cmyk(m_InkMax);
    cmyk.Resize(4);
    cmyk.SetType(VhColorTypeCMYK);
    DecomposeCMYK(m_InkMaxCMY, cmyk);
    m_TotalLimit = total;
    if (total > 0.0 && total < 400.0)
    {
        if (!m_InkLimit.Get())
            m_InkLimit = VhObjectPtr<VhInkLimitTrafo>(new VhInkLimitTrafo(400.0, VhVector()), true);
        // This setter and the next clear the prepared type, so SetColorType has to follow them. A
        // total up to 100 acts as 100.
        m_InkLimit->SetChannelLimits(VhVector(4, VhColorTypeCMYK, 100.0, 100.0, 100.0, GetKMax()));
        m_InkLimit->SetTotalLimit(total);
        m_InkLimit->SetMode(VhInkLimitTrafo::ModeBalance | VhInkLimitTrafo::ModeSoftWeight);
        // Prepared now rather than on first use, so threads that separate at once only read it.
        m_InkLimit->SetColorType(VhColorTypeCMYK);
    }
    else
        m_InkLimit = VhObjectPtr<VhInkLimitTrafo>();
}

// In fractions each channel becomes c (1 - e k) + e k - (1 - k)(1 - e) times the product of the
// three inks. Full CMY without black and full black alone both give 100 e. The result is built
// apart, so out may be the input.
VhVector& VhInkLimitSeparation::DecomposeCMYK(VhVector& out, const VhVector& cmyk)
{
    const double e = m_RemovalFactor;
    const double k = cmyk.GetValue(3);
    const double product = cmyk.GetValue(0) * cmyk.GetValue(1) * cmyk.GetValue(2) * 0.0001;
    const double f = 1.0 - e * k / 100.0;
    const double g = e * k - product * (1.0 - k / 100.0) * (1.0 - e);
    VhVector result(3, VhColorTypeCMY);
    for (int32_t i = 0; i < 3; ++i)
        result[i] = cmyk.GetValue(i) * f + g;
    out = result;
    return out;
}

VhVector& VhInkLimitSeparation::ComposeCMYK(VhVector& out, const VhVector& cmy, double black)
{
    const double e = m_RemovalFactor;
    const double c[3] = {cmy.GetValue(0) / 100.0, cmy.GetValue(1) / 100.0, cmy.GetValue(2) / 100.0};
    const double k = std::clamp(black / 100.0, 0.0, 1.0);
    const double l = 1.0 - e * k;
    const double s1 = c[0] + c[1] + c[2];
    const double s2 = c[0] * c[1] + c[0] * c[2] + c[1] * c[2];
    const double s3 = c[0] * c[1] * c[2];
    const double l3 = l * l * l / (1.0 - e);
    // x is the gray taken out of every channel: x = e k - (1 - k)(1 - e) prod((c_i - x) / l).
    double roots[3] = {0.0, 0.0, 0.0};
    // Multiplying by l^3 / (1 - e) clears the fractions and gives this cubic. At k = 1 its two
    // highest terms vanish and x = e is left.
    const int32_t count =
        VhSolveCubic(1.0 - k, -(1.0 - k) * s1, (1.0 - k) * s2 - l3, e * k * l3 - (1.0 - k) * s3,
                     &roots[0], &roots[1], &roots[2]);
    const double gray = std::min({c[0], c[1], c[2]});
    // The root nearest to the smallest channel, in the solver's order: first, then third, then
    // second, each replacing only when strictly nearer.
    double x = gray;
    if (count >= 1)
    {
        x = roots[0];
        const auto nearer = [gray, &x](double r)
        {
            if (std::fabs(r - gray) < std::fabs(x - gray)) x = r;
        };
        if (count >= 3)
        {
            nearer(roots[2]);
            nearer(roots[1]);
        }
        else if (count == 2)
            nearer(roots[1]);
        // Taking out more than the smallest channel would make an ink negative. The negated test
        // also replaces a NaN.
        if (!(x < gray)) x = gray;
    }
    VhVector result(4, VhColorTypeCMYK);
    for (int32_t i = 0; i < 3; ++i)
        result[i] = std::clamp((c[i] - x) / l * 100.0, 0.0, 100.0);
    result[3] = k * 100.0;
    out = result;
    return out;
}

double VhInkLimitSeparation::GetMinBlack(const VhVector& cmy)
{
    const double e = m_RemovalFactor;
    const Sorted3 t(cmy);
    const double a = t.mn;
    const double b = t.md;
    const double c = t.mx;
    // Without black an ink of 100 decomposes to at least 100 e, so a largest channel up to e needs
    // none.
    if (a <= 0.0 || c <= e) return 0.0;
    // L = 1 - e k at which the largest composed channel reaches 100.
    const double bigE = a + b - 2.0 * c;
    const double bigF = 2.0 - 1.0 / e - e;
    const double bigG = (c - b) * (c - a);
    double roots[3] = {0.0, 0.0, 0.0};
    // With the largest ink at 1, x = c - L; putting in k = (1 - L) / e turns the composition
    // equation into this cubic in L.
    const int32_t count =
        VhSolveCubic(1.0 - 1.0 / e, bigE + 1.0 - c - bigF - bigE / e, bigG - bigF * bigE - bigG / e,
                     -bigF * bigG, &roots[0], &roots[1], &roots[2]);
    double r = 0.0;
    if (count >= 1)
    {
        double level = roots[0];
        if (count == 2)
            level = std::max(roots[0], roots[1]);
        else if (count >= 3)
            level = VhMedian3(roots[0], roots[1], roots[2]);
        r = (1.0 - level) * 100.0 / e;
    }
    // The second bound is the black whose share e k equals the smallest channel: a = 0.3 with e =
    // 0.75 allows at most 40.
    return std::clamp(std::min(r, 100.0 * a / e), 0.0, 100.0);
}

double VhInkLimitSeparation::GetBlack(const VhVector& cmy)
{
    return GetKMax() * GetMaxBlack(cmy) / 100.0;
}

VhVector& VhInkLimitSeparation::CMYToCMYK(VhVector& out, const VhVector& cmy)
{
    // The black is chosen from the colour as given, before the compression below changes its copy.
    const double black = GetBlack(cmy);
    VhVector t(3, VhColorTypeCMY, cmy.GetValue(0), cmy.GetValue(1), cmy.GetValue(2));
    // Full CMY is compressed onto the darkest colour the printer shall print.
    const double a = t.Min() / 100.0;
    // With an equivalent of 90 in each channel, (50, 60, 70) has a = 0.5 and becomes (45, 55, 65).
    if (a > 0.0)
        for (int32_t i = 0; i < 3; ++i)
            t[i] -= (100.0 - m_InkMaxCMY.GetValue(i)) * a;
    ComposeCMYK(out, t, black);
    if (m_InkLimit.Get()) out = m_InkLimit->Apply(out);
    return out;
}

VhVector& VhInkLimitSeparation::CMYKToCMY(VhVector& out, const VhVector& cmyk)
{
    VhVector t;
    DecomposeCMYK(t, cmyk);
    // The channel that set the forward a has the smallest ratio, and that ratio is a again: (45,
    // 55, 65) over 90 gives 0.5, so 5 is added back.
    const double d = VhDivideElements(t, m_InkMaxCMY).Min();
    if (d > 0.0)
        for (int32_t i = 0; i < 3; ++i)
            t[i] += (100.0 - m_InkMaxCMY.GetValue(i)) * d;
    out = t;
    return out;
}

VhVector VhInkLimitSeparation::GetMaxInk(double& total)
{
    total = m_TotalLimit;
    return m_InkMax;
}

VhGCRSeparation::VhGCRSeparation(const VhVector& inkMax, double strength, double blackStart,
                                 double blackWidth, double total)
    : VhInkLimitSeparation(inkMax, total), m_Strength(strength), m_BlackStart(blackStart),
      m_BlackWidth(blackWidth)
{
}

double VhGCRSeparation::GetBlack(const VhVector& cmy)
{
    return GCRBlack(cmy, false);
}

double VhGCRSeparation::GCRBlack(const VhVector& cmy, bool smooth)
{
    if (m_BlackStart >= 100.0) return 0.0;
    const double e = m_RemovalFactor;
    const Sorted3 t(cmy);
    const double maxBlack = GetMaxBlack(cmy);
    const double h = m_BlackStart / 100.0;
    const double q = m_Strength + h * (4.0 - m_Strength);
    // The threshold falls from h to 0 as the middle channel goes from h to 1: h = 0.2 with a
    // middle of 0.6 gives 0.1.
    double r = t.md > h ? h * (1.0 - t.md) / (1.0 - h) : h;
    double z = t.mn;
    if (q > 1.0)
    {
        r *= std::pow(std::fabs(h * t.mx), (q - 1.0) / 2.0);
        z = smooth ? t.mn * std::pow(std::fabs(t.mx * t.md), (q - 1.0) / 2.0)
                   : t.mn * std::pow(std::fabs(t.md), q - 1.0);
    }
    if (z <= r || r >= 1.0) return 0.0;
    double u = (z - r) / (1.0 - r);
    // Black fades in above the start instead of jumping: the factor is 0 at mx = h, about 0.53 a
    // tenth of the way up and 1 at full.
    if (h > 0.0 && t.mx > h)
    {
        const double v = (t.mx - h) / (1.0 - h);
        u *= 10.0 * v / (9.0 * v + 1.0);
    }
    // Keeps 0 and 1 in place and, for e below 1, lifts what lies between: u = 0.5 with e = 0.5
    // gives 0.67.
    double w = (u / e) / (1.0 - u + u / e);
    w *= WidthFactor(t, m_BlackWidth);
    return std::min(maxBlack, GetKMax() * w);
}

VhSmoothSeparation::VhSmoothSeparation(const VhVector& inkMax, double strength, double blackStart,
                                       double blackWidth, double total)
    : VhGCRSeparation(inkMax, strength, blackStart, blackWidth, total)
{
}

double VhSmoothSeparation::GetBlack(const VhVector& cmy)
{
    return GCRBlack(cmy, true);
}

// A black maximum of 100 makes the start 60, and 50 makes it 70. Strength 0 leaves the exponent to
// the start: 60 gives 2.4.
VhMinKSeparation::VhMinKSeparation(const VhVector& inkMax, double total)
    : VhSmoothSeparation(inkMax, 0.0, inkMax.GetSize() > 3 ? 80.0 - 0.2 * inkMax.GetValue(3) : 80.0,
                         0.0, total)
{
}

VhMaxKSeparation::VhMaxKSeparation(const VhVector& inkMax, double total, double blackStart)
    : VhSmoothSeparation(inkMax, 0.0, blackStart, 100.0, total)
{
}

double VhMaxKSeparation::GetBlack(const VhVector& cmy)
{
    return MaxKBlack(cmy);
}

double VhMaxKSeparation::MaxKBlack(const VhVector& cmy)
{
    if (m_BlackStart > 0.0) return GCRBlack(cmy, true);
    const double n = cmy.Min(0, 2);
    // A colour without gray component gets no black, never a negative one.
    if (n <= 0.0) return 0.0;
    // n / e is the black whose share equals the gray component; the rest follows the compression:
    // n = 45, e = 0.75 and a smallest equivalent of 90 give 54.
    return std::min(GetKMax(), n / m_RemovalFactor * m_InkMaxCMY.Min(0, 2) / 100.0);
}

VhMuchKSeparation::VhMuchKSeparation(const VhVector& inkMax, double total, double blackStart)
    : VhMaxKSeparation(inkMax, total, blackStart)
{
}

double VhMuchKSeparation::GetBlack(const VhVector& cmy)
{
    const double a = cmy.Min(0, 2) / 100.0;
    if (a <= 0.9) return MaxKBlack(cmy);
    // Above a smallest channel of 90 the black rises linearly to 100.
    VhVector scaled(3, VhColorTypeCMY, cmy.GetValue(0), cmy.GetValue(1), cmy.GetValue(2));
    scaled.Scale(0.9 / a);
    const double k0 = MaxKBlack(scaled) / 100.0;
    // A smallest channel of 95 with k0 = 0.8 gives 0.8 + 0.05 * 0.2 / 0.1 = 0.9, so 90 unless the
    // black maximum is lower.
    return std::min(GetKMax(), 100.0 * (k0 + (a - 0.9) * (1.0 - k0) / (1.0 - 0.9)));
}

VhLinearKSeparation::VhLinearKSeparation(const VhVector& inkMax, double blackStart,
                                         double blackWidth, double total)
    : VhInkLimitSeparation(inkMax, total), m_BlackStart(blackStart), m_BlackWidth(blackWidth)
{
}

double VhLinearKSeparation::GetBlack(const VhVector& cmy)
{
    const Sorted3 t(cmy);
    const double maxBlack = GetMaxBlack(cmy);
    const double s = m_BlackStart / 100.0;
    // This equals c below for a neutral gray at the black start, so that gray gets no black yet: a
    // start of 50 gives about 0.30.
    double f = s * (0.45 * s * s * s + 0.55);
    if (t.md > s) f *= (1.0 - t.md) / (1.0 - s);
    const double c = 0.45 * (t.mx * t.md) * (t.mx * t.md) + 0.55 * t.mn;
    double w = 0.0;
    if (f < c && f < 1.0)
    {
        w = (c - f) / (1.0 - f);
        if (w > 0.0) w *= WidthFactor(t, m_BlackWidth);
    }
    return VhMedian3(GetKMax() * w, 0.0, maxBlack);
}

VhPreferKSeparation::VhPreferKSeparation(const VhVector& inkMax, double preferredBlack,
                                         double total)
    : VhInkLimitSeparation(inkMax, total), m_PreferredBlack(preferredBlack)
{
}

double VhPreferKSeparation::GetBlack(const VhVector& cmy)
{
    // The preference is first moved between the bounds: 60 with 20 and 45 gives 45. The black
    // maximum comes last and may go below the lower bound; ComposeCMYK then cuts the inks at 100.
    return std::min(GetKMax(), VhMedian3(m_PreferredBlack, GetMinBlack(cmy), GetMaxBlack(cmy)));
}
