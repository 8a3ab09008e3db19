/*
 * Builds and reshapes sampled per-channel curves over inputs 0 to 1. One group fills them from a
 * source: a transform probed channel by channel or along a colour path, gamma ramps, clip limits
 * or tone offsets. The other group reads the curves already held and writes them back regularised,
 * averaged or smoothed, so its result depends on what was filled in before. The clip helpers work
 * on single numbers, the low limit first and the high limit on its result.
 */
#include "VhLinearizationCurveTools.h"

#include "VhColorLinearization.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhToneCurves.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int32_t ClipSamples = 1024;
constexpr int32_t PathSteps = 21;

double HardLow(double x, double a)
{
    if (x < a) return a;
    if (x < -a) return 0.0;
    return x;
}

// b = 0.9 caps 0.95 at 0.9, while b = 1.1 lifts everything above 2 - b = 0.9 to 1.
double HardHigh(double v, double b)
{
    if (v > b) return b;
    if (v > 2.0 - b) return 1.0;
    return v;
}

double SoftLow(double x, double a)
{
    if (x < 2.0 * a) return a + x / 2.0;
    if (x < -a) return 0.0;
    if (x < -2.0 * a) return 2.0 * x + 2.0 * a;
    return x;
}

// For b = 0.9 the half slope starts at c = 0.8 and reaches 0.9 at v = 1. For b = 1.1 slope 2 runs
// from 0.8 to 0.9, where the output is 1; the test for 1 has to come first because the slope 2
// test would also accept those values.
double SoftHigh(double v, double b)
{
    const double c = 2.0 * b - 1.0;
    if (v > c) return (v + c) / 2.0;
    if (v > 2.0 - b) return 1.0;
    if (v > 3.0 - 2.0 * b) return 2.0 * v - (3.0 - 2.0 * b);
    return v;
}

VhUnitBezierCurve Shape(double startSlope, double endSlope, double handle)
{
    VhUnitBezierCurve shape;
    shape.SetFromSlopes(startSlope, endSlope, handle);
    return shape;
}

double CurvedLow(double x, double a)
{
    static const VhUnitBezierCurve raise = Shape(10.0, 1.0, 0.9);
    static const VhUnitBezierCurve dead = Shape(0.1, 1.0, 0.9);
    if (a > 0.0 && x < a) return a * raise.Evaluate(x / a);
    if (a < 0.0 && x < -a) return -a * dead.Evaluate(x / -a);
    return x;
}

double CurvedHigh(double v, double b)
{
    static const VhUnitBezierCurve bend = Shape(1.0, 10.0, 0.1);
    static const VhUnitBezierCurve snap = Shape(1.0, 0.1, 0.1);
    // b = 1 matches neither branch, which keeps 1 - b and 1 - g from being zero divisors.
    if (b < 1.0 && v > b) return b + (1.0 - b) * bend.Evaluate((v - b) / (1.0 - b));
    const double g = 2.0 - b;
    if (b > 1.0 && v > g) return g + (b - 1.0) * snap.Evaluate((v - g) / (1.0 - g));
    return v;
}

// Percent of a typed vector become fractions; an untyped vector is taken as fractions.
VhVector AsFractions(const VhVector& limits)
{
    if (!VhIsKnownColorType(limits.GetType())) return limits;
    return VhConvertColor(VhNormColorTypeOf(limits.GetType()), limits);
}
} // namespace

void VhSampleChannelCurves(VhColorLinearization& out, VhTrafo* trafo)
{
    out.Reset();
    if (!trafo) return;
    const int32_t n = trafo->GetSrcDim();
    if (n <= 0) return;
    VhColorType type = trafo->GetSrcType();
    // Compared before an unknown type is replaced below, so the transform is asked about the type
    // it reported itself.
    if (trafo->GetDstType(type) != type)
        VH_THROW_MSG(VhArgErr, "channel curves of a transform that changes the colour type");
    if (!VhIsKnownColorType(type)) type = VhNormColorType(n);
    const VhVector min = VhColorRangeMin(type, VhColorEncodingNominal);
    const VhVector max = VhColorRangeMax(type, VhColorEncodingNominal);
    out.SetColorType(type);
    for (int32_t i = 0; i < n && i < out.GetCount(); ++i)
    {
        VhVector curve(VhCurveLinearization::FittedSamples);
        const double width = max.GetValue(i) - min.GetValue(i);
        for (int32_t j = 0; j < VhCurveLinearization::FittedSamples; ++j)
        {
            VhVector in(min);
            in.GetValueRef(i) =
                min.GetValue(i) + width * j / (VhCurveLinearization::FittedSamples - 1);
            const VhVector result = trafo->Apply(in);
            // Input and output share the same minimum and width, so a transform that changes
            // nothing gives a straight line from 0 to 1.
            curve[j] = (result.GetValue(i) - min.GetValue(i)) / width;
        }
        out.GetCurve(i).SetValues(curve);
    }
}

void VhLinearizationFromGamma(VhColorLinearization& out,
                              const std::vector<std::vector<uint16_t>>* ramps)
{
    out.SetColorType(VhColorTypeRGB);
    if (!ramps) return;
    for (int32_t c = 0; c < 3 && c < int32_t(ramps->size()); ++c)
    {
        const std::vector<uint16_t>& ramp = (*ramps)[size_t(c)];
        VhVector samples(int32_t(ramp.size()));
        for (size_t j = 0; j < ramp.size(); ++j)
            samples[int32_t(j)] = ramp[j] / 65535.0;
        out.GetCurve(c).SetValues(samples);
    }
}

void VhFitPathResponseCurve(VhCurveLinearization& out, VhTrafo* trafo, const VhVector& start,
                            const VhVector& end, VhColorType type)
{
    if (!trafo)
    {
        out.SetIdentity();
        return;
    }
    VhVector a = trafo->Apply(start);
    // The measuring type is settled from the image of start before either end is converted, so all
    // distances are taken in one type.
    if (type == 0) type = a.GetType();
    a = VhConvertColor(type, a);
    const VhVector b = VhConvertColor(type, trafo->Apply(end));
    if (!VhVectorsDiffer(a, b))
        VH_THROW_MSG(VhArgErr, "the transform maps both ends of the path to the same colour");

    const VhVector step = VhSubtractVectors(end, start);
    VhVector t(PathSteps);
    VhVector response(PathSteps);
    for (int32_t i = 0; i < PathSteps; ++i)
    {
        t[i] = double(i) / (PathSteps - 1);
        VhVector in = VhAddVectors(start, VhScaleVector(t[i], step));
        in.SetType(start.GetType());
        const VhVector g = VhConvertColor(type, trafo->Apply(in));
        const double d1 = a.Distance(g);
        const double d2 = b.Distance(g);
        // Distances of 10 from a and 30 from b give 0.25. As a and b differ, no image lies at zero
        // distance from both, so the sum stays above zero.
        response[i] = d1 / (d1 + d2);
    }
    out.Fit(t, response, VhCurveLinearization::FitSmoothSpline,
            VhCurveLinearization::FittedSamples);
}

void VhCalcClipCurves(VhColorLinearization& linearization, const VhVector& minima,
                      const VhVector& maxima, int32_t flags)
{
    const VhVector lo = AsFractions(minima);
    const VhVector hi = AsFractions(maxima);
    // Declared outside the loop so that a channel past the end of a limit vector reuses the last
    // entry; with no entries at all, 0 and 1 leave the curve on the diagonal.
    double a = 0.0;
    double b = 1.0;
    for (int32_t i = 0; i < linearization.GetCount(); ++i)
    {
        if (i < lo.GetSize()) a = lo.GetValue(i);
        if (i < hi.GetSize()) b = hi.GetValue(i);
        VhVector samples(ClipSamples);
        for (int32_t j = 0; j < ClipSamples; ++j)
        {
            const double x = double(j) / (ClipSamples - 1);
            // Soft wins when both shape flags are set. The high limit prevails where the two
            // cross: hard limits of 0.6 and 0.4 give 0.4 throughout.
            if (flags & VhClipShapeSoft)
                samples[j] = SoftHigh(SoftLow(x, a), b);
            else if (flags & VhClipShapeCurved)
                samples[j] = CurvedHigh(CurvedLow(x, a), b);
            else
                samples[j] = HardHigh(HardLow(x, a), b);
        }
        if (flags & VhClipKeepZero) samples[0] = 0.0;
        if (flags & VhClipKeepOne) samples[ClipSamples - 1] = 1.0;
        linearization.GetCurve(i).SetValues(samples);
    }
}

void VhRegularizeCurveSteps(VhColorLinearization& linearization, double minSlope, double maxSlope)
{
    for (int32_t i = 0; i < linearization.GetCount(); ++i)
    {
        VhCurveLinearization& curve = linearization.GetCurve(i);
        const VhVector samples = curve.GetValues();
        const int32_t n = samples.GetSize();
        if (n <= 1) continue;
        // For a rising curve this is the average step: 256 samples from 0 to 1 give 1/255, and
        // slopes of 0.5 and 2 then allow steps from 0.5/255 to 2/255.
        const double meanStep = (samples.Max() - samples.Min()) / (n - 1);
        curve.SetValues(VhRegularizeSpacing(samples, minSlope * meanStep, maxSlope * meanStep));
    }
}

void VhAverageChannelCurves(VhColorLinearization& linearization, int32_t first, int32_t last)
{
    // Returns ahead of the range check, so a single channel or a reversed range does nothing even
    // when its numbers are out of range.
    if (first >= last) return;
    if (first < 0 || last >= linearization.GetCount())
        VH_THROW_MSG(VhIndexError, VhString::Format("channels %d to %d of %d curves", first, last,
                                                    linearization.GetCount())
                                       .CStr());
    VhVector sum(VhCurveLinearization::FittedSamples);
    for (int32_t i = first; i <= last; ++i)
    {
        VhCurveLinearization& curve = linearization.GetCurve(i);
        // Brings the curves to one length so that the sum pairs samples at the same input.
        curve.Resample(VhCurveLinearization::FittedSamples);
        sum.Add(curve.GetValues());
    }
    sum.Scale(1.0 / (last - first + 1));
    for (int32_t i = first; i <= last; ++i)
        linearization.GetCurve(i).SetValues(sum);
}

void VhSetToneOffsetCurves(VhColorLinearization& linearization, int32_t channel,
                           const VhVector& tones, const VhVector& offsets)
{
    const int32_t k = offsets.GetSize();
    VhVector x;
    VhVector y;
    if (tones.GetSize() == 1 && k >= 1)
    {
        const double tone = tones.GetValue(0);
        // Tone 0.5 with offset 0.1 gives the points (0, 0), (0.5, 0.6) and (1, 1); further offsets
        // are ignored.
        x = VhVector(3, 0, 0.0, tone, 1.0);
        y = VhVector(3, 0, 0.0, tone + offsets.GetValue(0), 1.0);
    }
    else
    {
        if (tones.GetSize() < k)
            VH_THROW_MSG(VhIndexError,
                         VhString::Format("%d tones for %d offsets", tones.GetSize(), k).CStr());
        x = VhVector(k);
        y = VhVector(k);
        for (int32_t i = 0; i < k; ++i)
        {
            x[i] = tones.GetValue(i);
            // The ends stay on the diagonal.
            y[i] = i > 0 && i < k - 1 ? x[i] + offsets.GetValue(i) : x[i];
        }
    }
    for (int32_t i = 0; i < linearization.GetCount(); ++i)
        if (channel < 0 || i == channel)
            linearization.GetCurve(i).FitParabola(x, y, VhCurveLinearization::FittedSamples);
}

void VhSmoothLinearizationCurves(VhColorLinearization& linearization, double strength)
{
    if (!(strength > 0.0)) return;
    // Strength 1 gives 2 points, 0.5 gives 11 and values near 0 give 100; above 1 the lower bound
    // holds at 2, so n - 1 below is not zero.
    const int32_t n =
        std::clamp(int32_t(std::min(std::pow(10.0, 2.0 - 2.0 * strength) + 1.5, 1000.0)), 2, 100);
    VhVector grid(n);
    for (int32_t i = 0; i < n; ++i)
        grid[i] = double(i) / (n - 1);
    for (int32_t i = 0; i < linearization.GetCount(); ++i)
    {
        VhCurveLinearization& curve = linearization.GetCurve(i);
        const VhVector samples = curve.GetValues();
        if (samples.GetSize() <= 1) continue;
        curve.Fit(grid, samples.Resample(n), VhCurveLinearization::FitBezier,
                  VhCurveLinearization::FittedSamples);
    }
}
