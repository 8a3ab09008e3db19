/*
 * Keeps a curve in one vector whose size says how to read it: 0 is the identity, 1 a gamma
 * exponent, a negative size a built-in curve, and 2 or more are samples evenly spaced over 0 to 1.
 * Evaluation and inversion switch on that size, so replacing the vector can also change the kind
 * of curve. The fits turn pairs of x and y into such samples: for an even position t they find
 * where x reaches t and read a second quantity at the same place. Resampling and appending use
 * evaluation to turn the closed forms into samples.
 */
#include "VhLinearization.h"

#include "VhBezier.h"
#include "VhCalcICCParametricCurve.h"
#include "VhError.h"
#include "VhSpline.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr double IdentityTolerance = 1e-8;
// Used by a ramp fit asked for one sample or fewer, and by an append to a curve with fewer than
// three samples.
constexpr int32_t DefaultSamples = 256;
constexpr double BezierFitTolerance = 1e-5;

// Lightness and luminance on the 0..1 scale (L* / 100, Y / 100).
double LStarToY(double x)
{
    // The linear piece below takes over at c = 6/29, which is x = 0.08. For example, x = 0.5 gives
    // c = 66/116 = 0.569 and a result of about 0.184.
    const double c = (100.0 * x + 16.0) / 116.0;
    if (c > 0.20689655172413793) return c * c * c;
    return (c - 0.13793103448275862) * 0.12841854934601665;
}

double YToLStar(double x)
{
    // The threshold is the cube of 6/29, so both directions change branch at the same point of the
    // curve.
    const double f =
        x > 0.008856451679 ? std::cbrt(x) : 7.787037037037037 * x + 0.13793103448275862;
    return (116.0 * f - 16.0) / 100.0;
}

double SRGBDecode(double x)
{
    // Negative input takes the linear piece, so pow never gets a negative base.
    if (x < 0.03928) return x / 12.92;
    return std::pow((x + 0.055) / 1.055, 2.4);
}

double SRGBEncode(double x)
{
    // The decoder's limit seen from the other side: 0.03928 / 12.92 is about 0.00304. The two must
    // change together, or values near the joint no longer survive a round trip.
    if (x < 0.00304) return 12.92 * x;
    return 1.055 * std::pow(x, 0.4166666666666667) - 0.055;
}

[[noreturn]] void BadKind(int32_t size)
{
    VH_THROW_MSG(VhArgErr, VhString::Format("curve of kind %d", size).CStr());
}

// The built-in curves by kind; each is the inverse of its partner.
struct BuiltInCurve
{
    // Must be negative: it is stored as the size of the values vector, and only sizes below 0 are
    // looked up here.
    int32_t kind;
    int32_t inverse;
    double (*curve)(double);
};
using Curve = VhCurveLinearization;
// Each inverse needs a row of its own, because InverseEvaluate looks up the kind, then its
// inverse, and throws if either is absent.
constexpr BuiltInCurve BuiltInCurves[] = {
    {Curve::LightnessToLuminance, Curve::LuminanceToLightness, LStarToY},
    {Curve::LuminanceToLightness, Curve::LightnessToLuminance, YToLStar},
    {Curve::SRGBDecoding, Curve::SRGBEncoding, SRGBDecode},
    {Curve::SRGBEncoding, Curve::SRGBDecoding, SRGBEncode},
};

const BuiltInCurve& FindBuiltIn(int32_t kind)
{
    for (const BuiltInCurve& builtIn : BuiltInCurves)
        if (builtIn.kind == kind) return builtIn;
    BadKind(kind);
}

void CheckCount(int32_t count)
{
    if (count < 2)
        VH_THROW_MSG(VhArgErr, VhString::Format("curve of %d samples (2 or more)", count).CStr());
}

double SamplePosition(int32_t i, int32_t count)
{
    // Needs a count of 2 or more, since a count of 1 divides 0 by 0. The last index gives exactly
    // 1; with 5 samples, index 1 gives 0.25.
    return static_cast<double>(i) / (count - 1);
}

void CheckSameSize(const VhVector& x, const VhVector& y)
{
    if (x.GetSize() != y.GetSize())
        VH_THROW_MSG(
            VhDimMismatch,
            VhString::Format("fit of %d x values to %d y values", x.GetSize(), y.GetSize()).CStr());
}

// The first point strictly above 0 and the last strictly below 1; a fit needs one inside.
void InnerRange(const VhVector& x, int32_t& first, int32_t& last)
{
    // Scans inward from both ends and takes x as ascending, since points between the two stops are
    // not tested. For 0, 0, 0.3, 1 both first and last are 2; for 0, 1 they cross (1 and 0) and
    // the fit is refused. The negated comparisons also skip NaN at the ends.
    const int32_t n = x.GetSize();
    first = 0;
    while (first < n && !(x[first] > 0.0))
        ++first;
    last = n - 1;
    while (last >= 0 && !(x[last] < 1.0))
        --last;
    if (last < first) VH_THROW_MSG(VhArgErr, "fit without a point strictly inside 0..1");
}

// The values at first..last are computed; the ends take the nearest computed value.
template <typename F> VhVector PerPoint(int32_t n, int32_t first, int32_t last, F value)
{
    // Relies on first <= last, as InnerRange guarantees. With n = 4, first = 1 and last = 2, entry
    // 0 copies entry 1 and entry 3 copies entry 2, so the formula never runs where x is 0 or 1 and
    // would divide by zero.
    VhVector result(n);
    for (int32_t k = first; k <= last; ++k)
        result[k] = value(k);
    for (int32_t k = 0; k < first; ++k)
        result[k] = result[first];
    for (int32_t k = last + 1; k < n; ++k)
        result[k] = result[last];
    return result;
}

// value(t) at count evenly spaced t from 0 to 1.
template <typename F> VhVector Sampled(int32_t count, F value)
{
    VhVector samples(count);
    for (int32_t i = 0; i < count; ++i)
        samples[i] = value(SamplePosition(i, count));
    return samples;
}
} // namespace

double VhCurveLinearization::GammaExponent() const
{
    const double e = m_Values[0];
    // Written as a negation so that NaN is refused along with 0 and negative exponents.
    if (!(e > 0.0)) VH_THROW_MSG(VhArgErr, VhString::Format("gamma %g (above 0)", e).CStr());
    return e;
}

double VhCurveLinearization::Evaluate(double x) const
{
    const int32_t size = m_Values.GetSize();
    switch (size)
    {
    case 0:
        return x;
    case 1:
    {
        const double e = GammaExponent();
        if (e == 1.0) return x;
        // Keeps the sign as the general case below does: -0.5 gives -0.25, not 0.25.
        if (e == 2.0) return x * std::fabs(x);
        if (x < 0.0) return -std::pow(-x, e);
        return std::pow(x, e);
    }
    default:
        if (size < 0) return FindBuiltIn(size).curve(x);
        return m_Values.Interpolate(x);
    }
}

double VhCurveLinearization::InverseEvaluate(double y) const
{
    const int32_t size = m_Values.GetSize();
    switch (size)
    {
    case 0:
        return y;
    case 1:
    {
        const double e = GammaExponent();
        if (e == 1.0) return y;
        if (e == 2.0) return VhSign(y) * std::sqrt(std::fabs(y));
        if (y < 0.0) return -std::pow(-y, 1.0 / e);
        return std::pow(y, 1.0 / e);
    }
    default:
        // The first lookup finds the partner's kind, the second the function to run.
        if (size < 0) return FindBuiltIn(FindBuiltIn(size).inverse).curve(y);
        return m_Values.InverseInterpolate(y);
    }
}

bool VhCurveLinearization::IsIdentity(double) const
{
    const int32_t n = m_Values.GetSize();
    if (n == 0) return true;
    if (n == 1) return std::fabs(m_Values[0] - 1.0) < IdentityTolerance;
    // Has to come before the loop, which would run zero times for a negative size and report a
    // built-in curve as the identity.
    if (n < 0) return false;
    for (int32_t i = 0; i < n; ++i)
    {
        // The negated test makes a NaN sample count as a difference.
        if (!(std::fabs(m_Values[i] - SamplePosition(i, n)) <= IdentityTolerance)) return false;
    }
    return true;
}

void VhCurveLinearization::SetIdentity()
{
    m_Values = VhVector();
}

void VhCurveLinearization::SetValues(const VhVector& values)
{
    m_Values = values;
}

VhVector VhCurveLinearization::GetValues() const
{
    return m_Values;
}

void VhCurveLinearization::SetCurveCode(double code)
{
    // NaN fails both comparisons below and would otherwise be stored as a gamma.
    if (std::isnan(code)) VH_THROW_MSG(VhArgErr, "curve code NaN");
    if (code == 0.0)
    {
        m_Values = VhVector(LightnessToLuminance);
    }
    else if (code < 0.0)
    {
        // Far-out codes stay an invalid kind without overflowing the size.
        const double kind = std::max(std::trunc(code - 0.5), -1000.0);
        // Subtracting 0.5 and truncating rounds to the nearest kind: -1.6 becomes -2.1 and then
        // -2. The kind is not checked here; an unknown one throws when the curve is evaluated or
        // inverted.
        m_Values = VhVector(static_cast<int32_t>(kind));
    }
    else
    {
        m_Values = VhVector(1, 0, &code);
    }
}

void VhCurveLinearization::SetGammaThrough(double y)
{
    // Outside (0, 1) the exponent would come out as 0, negative or NaN: a built-in or no curve.
    if (!(y > 0.0 && y < 1.0))
        VH_THROW_MSG(VhArgErr, VhString::Format("gamma through (0.5, %g)", y).CStr());
    // Solves 0.5^e = y for e. For y = 0.25 this gives 2, and any y inside (0, 1) gives a positive
    // code, which SetCurveCode stores as a gamma.
    SetCurveCode(std::log(y) / std::log(0.5));
}

void VhCurveLinearization::FitUniform(const VhVector& values, int32_t count)
{
    const int32_t n = values.GetSize();
    // No value or a single one, or a built-in kind, is already a complete curve. It is taken as it
    // is, which also keeps SamplePosition away from n = 1.
    if (n <= 1)
    {
        SetValues(values);
        return;
    }
    VhVector x(n);
    for (int32_t i = 0; i < n; ++i)
        x[i] = SamplePosition(i, n);
    FitPower(x, values, count);
}

bool VhCurveLinearization::StartInnerFit(const VhVector& x, const VhVector& y, int32_t count,
                                         int32_t& first, int32_t& last)
{
    CheckSameSize(x, y);
    // With so few points y itself becomes the curve and x is ignored. False tells the caller that
    // the curve is set and there is nothing left to fit.
    if (x.GetSize() <= 2)
    {
        SetValues(y);
        return false;
    }
    CheckCount(count);
    InnerRange(x, first, last);
    return true;
}

void VhCurveLinearization::FitPower(const VhVector& x, const VhVector& y, int32_t count)
{
    int32_t first = 0;
    int32_t last = 0;
    if (!StartInnerFit(x, y, count, first, last)) return;
    const double ymax = y.Max();
    if (!(ymax > 0.0)) VH_THROW_MSG(VhArgErr, "power fit to values that are all 0 or below");

    // Each inner point gets the exponent e for which ymax * x^e hits y, and the exponents are
    // interpolated instead of y. With ymax = 0.8, the point (0.5, 0.2) gives log(0.25) / log(0.5)
    // = 2, and t = 0.5 returns 0.25 * 0.8 = 0.2.
    const VhVector e = PerPoint(x.GetSize(), first, last,
                                [&](int32_t k) { return std::log(y[k] / ymax) / std::log(x[k]); });
    m_Values = Sampled(count, [&](double t)
                       { return std::pow(t, e.Interpolate(x.InverseInterpolate(t))) * ymax; });
}

void VhCurveLinearization::FitParabola(const VhVector& x, const VhVector& y, int32_t count)
{
    int32_t first = 0;
    int32_t last = 0;
    if (!StartInnerFit(x, y, count, first, last)) return;
    const double ymax = y.Max();

    // Models y as the line x * ymax plus w * (x - x^2) and solves for w at each inner point. With
    // ymax = 0.8, the point (0.5, 0.6) gives w = (0.6 - 0.4) / 0.25 = 0.8. The bulge term vanishes
    // at 0 and 1, so before clipping the curve runs from 0 to ymax whatever w is.
    const VhVector w =
        PerPoint(x.GetSize(), first, last,
                 [&](int32_t k) { return (y[k] - x[k] * ymax) / (x[k] - x[k] * x[k]); });
    m_Values = Sampled(count, [&](double t)
                       { return (t - t * t) * w.Interpolate(x.InverseInterpolate(t)) + t * ymax; });
    m_Values.Clip(0.0, 1.0);
}

void VhCurveLinearization::FitLinear(const VhVector& x, const VhVector& y, int32_t count)
{
    // Unlike the power and parabola fits, this needs no point strictly inside 0 to 1, so Fit can
    // hand it one or two points.
    CheckSameSize(x, y);
    CheckCount(count);
    m_Values = Sampled(count, [&](double t) { return y.Interpolate(x.InverseInterpolate(t)); });
    m_Values.Clip(0.0, 1.0);
}

void VhCurveLinearization::SetICCParametric(int32_t type, const VhVector& params, int32_t count)
{
    CheckCount(count);
    m_Values = Sampled(count, [&](double t) { return VhCalcICCParametricCurve(type, params, t); });
    m_Values.Clip(0.0, 1.0);
}

void VhCurveLinearization::FitAlongRamp(VhTrafo* trafo, const VhVector& a, const VhVector& b,
                                        int32_t method, int32_t count)
{
    if (!trafo) VH_THROW_MSG(VhArgErr, "ramp fit without a transform");
    if (count <= 1) count = DefaultSamples;
    const VhVector imageA = trafo->Apply(a);
    const VhVector imageB = trafo->Apply(b);
    // Equal images would make every ramp colour equally far from both ends (0 / 0 at the ends).
    if (!VhVectorsDiffer(imageA, imageB))
        VH_THROW_MSG(VhArgErr, "the transform maps both ends of the ramp to the same colour");

    VhVector t(count);
    VhVector c(count);
    for (int32_t i = 0; i < count; ++i)
    {
        t[i] = SamplePosition(i, count);
        const VhVector mixed = VhAddVectors(VhScaleVector(1.0 - t[i], a), VhScaleVector(t[i], b));
        const VhVector image = trafo->Apply(mixed);
        const double dA = image.Distance(imageA);
        const double dB = image.Distance(imageB);
        // The share of the way from the first image to the second: distances 3 and 1 give 0.75.
        // The ends of the ramp give 0 and 1.
        c[i] = dA / (dA + dB);
    }
    Fit(t, c, method, count);
}

void VhCurveLinearization::Fit(const VhVector& x, const VhVector& y, int32_t method, int32_t count)
{
    CheckSameSize(x, y);
    const int32_t n = x.GetSize();
    if (n <= 2)
    {
        FitLinear(x, y, count);
        return;
    }
    if (method < 0 || method > 3)
        VH_THROW_MSG(VhArgErr, VhString::Format("curve fit method %d (0..3)", method).CStr());
    CheckCount(count);

    VhMatrix points(2, n);
    points.SetRow(0, x);
    points.SetRow(1, y);
    VhBezierSpline bezier;
    VhSmoothSpline smooth(points);
    // Methods 0 and 3 keep the smooth spline; 1 and 2 switch to the Bezier below.
    const VhSpline* spline = &smooth;
    if (method == 1)
    {
        bezier.SetThroughPoints(points);
        spline = &bezier;
    }
    else if (method == 2)
    {
        // Where the data's precision keeps the fit from the tolerance the last pass is used.
        bezier.Fit(points, BezierFitTolerance);
        spline = &bezier;
    }

    VhVector cx(count);
    VhVector cy(count);
    VhVector point;
    for (int32_t i = 0; i < count; ++i)
    {
        // Even steps of the spline's parameter are not even steps in x, so the points are
        // collected first and then resampled over x below.
        spline->Evaluate(point, SamplePosition(i, count));
        cx[i] = point.GetValue(0);
        cy[i] = point.GetValue(1);
    }
    m_Values = Sampled(count, [&](double t) { return cy.Interpolate(cx.InverseInterpolate(t)); });
    m_Values.Clip(0.0, 1.0);
}

bool VhCurveLinearization::IsGamma() const
{
    return m_Values.GetSize() == 1 && m_Values[0] > 0.0;
}

void VhCurveLinearization::Resample(int32_t n)
{
    // Comes before the count check, so asking for the present size is a no-op even for the
    // identity, a gamma or a built-in curve.
    if (n == m_Values.GetSize()) return;
    CheckCount(n);
    // Evaluate reads the old values throughout, so they are replaced only once all the new samples
    // exist. Invert relies on the same order.
    m_Values = Sampled(n, [&](double t) { return Evaluate(t); });
}

void VhCurveLinearization::Invert()
{
    const int32_t n = m_Values.GetSize();
    switch (n)
    {
    case 0:
        return;
    case 1:
    {
        // A gamma of 0 has no inverse either (its reciprocal is infinite).
        const double e = GammaExponent();
        const double inverse = 1.0 / e;
        m_Values = VhVector(1, 0, &inverse);
        return;
    }
    default:
    {
        if (n < 0)
        {
            m_Values = VhVector(FindBuiltIn(n).inverse);
            return;
        }
        // The new samples are evenly spaced over the old curve's output from 0 to 1, so a short
        // table is given more of them than it had.
        const int32_t m = std::max(n, MinInverseSamples);
        m_Values = Sampled(m, [&](double t) { return InverseEvaluate(t); });
    }
    }
}

void VhCurveLinearization::AppendCurve(const VhCurveLinearization& source, int32_t n)
{
    // The source may be this curve itself.
    const VhCurveLinearization outer(source);
    const int32_t own = m_Values.GetSize();
    const int32_t sourceSize = outer.m_Values.GetSize();
    VhCurveLinearization result(*this);
    // The result must hold real samples before the loop below, which would otherwise alter a
    // gamma's exponent as if it were an output. With n = 0, a gamma followed by a 33-sample source
    // gets 33 samples, while a 17-sample curve followed by a gamma keeps its 17.
    if (n > 1 && own < n)
        result.Resample(n);
    else if (sourceSize > own && sourceSize >= 3)
        result.Resample(sourceSize);
    else if (own < 3)
        result.Resample(DefaultSamples);

    VhVector& values = result.m_Values;
    values.Unshare();
    // Applies the source to this curve's output, so this curve acts first. The work is done on a
    // copy, so an exception from Evaluate leaves this curve unchanged.
    for (int32_t i = 0; i < values.GetSize(); ++i)
        values[i] = outer.Evaluate(values[i]);
    m_Values = values;
}

VhString VhCurveLinearization::ToText(const char* format) const
{
    VhString text;
    m_Values.Format(text, format ? format : "%f ", nullptr);
    return text;
}

void VhCurveLinearization::FromText(const VhString& text)
{
    VhVector values;
    values.Parse(text);
    // The number of values parsed decides the kind of curve, so a single value becomes a gamma
    // exponent.
    m_Values = values;
}
