/*
 * Turns a measured chart into one tone curve per device channel. For each channel, the patches on
 * the line from white to full tone are picked, sorted by device sum, reduced to percent positions
 * and responses, scaled by their largest values and fitted. The virtual CurveFromSamples decides
 * what the curve means: the base fits response to position, one subclass position to response, and
 * another resamples the base result to end at an ink limit. The reference variant replaces Compute
 * and matches the accumulated colour differences of two charts. Curves are built in a copy and
 * assigned to the output at the end, so the metric has to be set before Compute.
 */
#include "VhCalcColorLinearization.h"

#include "VhColorLinearization.h"
#include "VhColorTools.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhRampSamples.h"
#include "VhSplitRun.h"
#include "VhThread.h"
#include "VhToneCurves.h"
#include "VhTrafo.h"

#include <algorithm>

namespace
{
// Device positions must rise by more than this (percent of the ramp) to count as a new step.
constexpr double PositionTolerance = 0.01;
// Patches this far from the line paper-to-solid (device units) are overprints, not ramp steps.
constexpr double LineTolerance = 0.01;
// Metric id for which MeasureSteps derives the response from the tone value increase instead of
// from two colour differences.
constexpr int32_t DeltaDensity = 25;

// Puts the matrix's colour type on the extracted column, since the difference and tone value
// functions receive single colours and no matrix to take the type from.
VhVector TypedColumn(const VhMatrix& m, int32_t column)
{
    VhVector v = m.GetColumn(column);
    v.SetType(m.GetType());
    return v;
}

// The type goes in first and the count is compared afterwards, so the row count of the chart has
// the last word on how many curves there are.
void GiveChannels(VhColorLinearization& out, VhColorType type, int32_t channels)
{
    out.SetColorType(type);
    // A device type without a known channel count still gets one curve per row.
    if (out.GetCount() != channels) out.SetCount(channels);
}

// The share of the way from a to b: 0 where both are 0 (no change to measure).
double RelativePosition(double toFirst, double toLast)
{
    // Using both distances keeps the result within 0..100 for non-negative input, even if the
    // colour lies off the straight path: 30 from the first and 90 from the last gives 100 * 30 /
    // 120 = 25. The first end gives 0 and the last 100.
    const double sum = toFirst + toLast;
    return sum > 0.0 ? 100.0 * toFirst / sum : 0.0;
}
} // namespace

VhCalcColorLinearization::VhCalcColorLinearization(const VhMatrix& deviceSamples,
                                                   const VhMatrix& measuredSamples)
    : m_DeviceSamples(deviceSamples), m_MeasuredSamples(measuredSamples)
{
    // Column j of both matrices describes the same patch, and later steps index them in parallel,
    // so unequal counts are refused here.
    if (deviceSamples.GetCols() != measuredSamples.GetCols())
        VH_THROW_MSG(VhDimMismatch,
                     VhString::Format("%d device samples but %d measured samples",
                                      deviceSamples.GetCols(), measuredSamples.GetCols())
                         .CStr());
}

void VhCalcColorLinearization::SetMetric(int32_t metric)
{
    if (metric < 0) return;
    if (metric >= VhColorDifference::MetricCount)
        VH_THROW_MSG(VhArgErr, VhString::Format("colour-difference metric %d (0..%d)", metric,
                                                VhColorDifference::MetricCount - 1)
                                   .CStr());
    // The metric affects the responses only; device positions are measured with a separate Auto
    // difference in MeasureSteps.
    m_Difference.SetType(metric);
}

void VhCalcColorLinearization::Compute(VhColorLinearization& out)
{
    // The channels are worked out side by side into a copy, which replaces the output once every
    // channel has its curve; a failing channel leaves the output as it was.
    const int32_t n = m_DeviceSamples.GetRows();
    // Starts from the caller's curves rather than empty ones, so whatever the steps below do not
    // replace is carried over to the result.
    VhColorLinearization curves(out);
    GiveChannels(curves, m_DeviceSamples.GetType(), n);
    if (n > 0)
    {
        // The curves' array is unshared here, so that each piece only reads its count.
        curves.GetCurve(0);
        // The first channel's error, as one thread going through the channels would meet it.
        VhRunPiecesFirstErrorInOrder(n, std::min(n, VhProcessorCount()),
                                     [&](int32_t channel, int32_t)
                                     { ComputeChannel(channel, curves); });
    }
    out = curves;
}

// Chain for one channel: select and sort the ramp, measure it, then hand over to the virtual
// CurveFromSamples. A ramp of no patch or a single patch has no two ends to measure between and
// gets the identity.
void VhCalcColorLinearization::ComputeChannel(int32_t channel, VhColorLinearization& out)
{
    VhMatrix deviceRamp;
    VhMatrix measuredRamp;
    SelectRampSamples(channel, m_DeviceSamples, m_MeasuredSamples, deviceRamp, measuredRamp);
    if (deviceRamp.GetCols() > 1)
    {
        VhVector positions;
        VhVector responses;
        MeasureSteps(channel, deviceRamp, measuredRamp, positions, responses, PositionTolerance);
        CurveFromSamples(channel, positions, responses, out);
    }
    else
        out.GetCurve(channel).SetIdentity();
}

// Scaling comes before regularising because m_StepTolerance is meant for values relative to 1, not
// for percent.
void VhCalcColorLinearization::CurveFromSamples(int32_t channel, const VhVector& positions,
                                                const VhVector& responses,
                                                VhColorLinearization& out)
{
    VhVector x;
    VhVector y;
    if (!ScaledToLargest(positions, responses, x, y))
    {
        out.GetCurve(channel).SetIdentity();
        return;
    }
    // Both axes are regularised separately, yet their entries stay paired by index. A device
    // position 0.5 that measured a response of 0.7 is then fitted as input 0.7, output 0.5, so
    // asking for 0.7 yields the device value that prints it.
    RegularizeSteps(x, m_StepTolerance);
    RegularizeSteps(y, m_StepTolerance);
    // The inverse of the response: a wanted response to the device position giving it.
    FitCurve(channel, y, x, out);
}

// On false, x and y are left untouched and the callers fall back to the identity. On true,
// positions 0, 40, 80 become 0, 0.5, 1. The negated comparisons also turn away a largest value
// that is NaN.
bool VhCalcColorLinearization::ScaledToLargest(const VhVector& positions, const VhVector& responses,
                                               VhVector& x, VhVector& y)
{
    if (positions.GetSize() <= 2 || responses.GetSize() <= 2 || !(positions.Max() > 0.0) ||
        !(responses.Max() > 0.0))
        return false;
    x = positions;
    y = responses;
    x.Divide(x.Max());
    y.Divide(y.Max());
    return true;
}

void VhCalcColorLinearization::FitCurve(int32_t channel, const VhVector& x, const VhVector& y,
                                        VhColorLinearization& out)
{
    out.GetCurve(channel).Fit(x, y, VhCurveLinearization::FitSmoothSpline,
                              VhCurveLinearization::FittedSamples);
}

// The first and last values set the allowed range, whichever is larger, so a descending series
// works too. With 0, 0.5, 1, 0.95 the overshoot of 1 is cut to 0.95 before spacing. An empty
// vector returns early because there are no end values to read.
void VhCalcColorLinearization::RegularizeSteps(VhVector& values, double minStep)
{
    const int32_t n = values.GetSize();
    if (n == 0) return;
    const double first = values.GetValue(0);
    const double last = values.GetValue(n - 1);
    values.Clip(std::min(first, last), std::max(first, last));
    // A negative minimum step stops after the clipping, leaving order and spacing as they were.
    if (minStep >= 0.0) values = VhRegularizeSpacing(values, minStep, 1000000.0);
}

void VhCalcColorLinearization::SelectRampSamples(int32_t channel, const VhMatrix& deviceSamples,
                                                 const VhMatrix& measuredSamples,
                                                 VhMatrix& deviceRamp, VhMatrix& measuredRamp) const
{
    const VhColorType type = deviceSamples.GetType();
    // White is brought to the chart's row count so that it can be subtracted from a sample column
    // entry by entry.
    VhVector white = VhWhiteColor(type);
    white.Resize(deviceSamples.GetRows());
    VhVector full(white);
    // Full tone equals white except in this one channel. The copy is unshared before a reference
    // into it is written, so that white, the other end of the line, keeps its value.
    full.Unshare();
    const VhVector darkest = VhDefaultColor(type, VhBlackAllInks);
    full.GetValueRef(channel) =
        channel < darkest.GetSize() ? darkest.GetValue(channel) : VhColorChannelMax(type, channel);
    SelectSamplesOnLine(white, full, deviceSamples, measuredSamples, deviceRamp, measuredRamp);
    // The chart may list patches in any order, but MeasureSteps takes the first and last columns
    // as the ramp's ends and AccumulateRamp sums along neighbours, so both depend on this sort.
    // Shell sort is not stable: patches with equal sums may come out in either order.
    VhSortSamples order(&deviceRamp, &measuredRamp);
    VhShellSort(order);
}

void VhCalcColorLinearization::SelectSamplesOnLine(const VhVector& white, const VhVector& full,
                                                   const VhMatrix& deviceSamples,
                                                   const VhMatrix& measuredSamples,
                                                   VhMatrix& deviceRamp, VhMatrix& measuredRamp)
{
    const int32_t cols = deviceSamples.GetCols();
    // Both ramps are allocated at the chart's full width, filled from the left and cut to the kept
    // count at the end; without a match they end with no columns.
    deviceRamp = VhMatrix(deviceSamples.GetRows(), cols, deviceSamples.GetType());
    measuredRamp = VhMatrix(measuredSamples.GetRows(), cols, measuredSamples.GetType());
    int32_t kept = 0;
    for (int32_t j = 0; j < cols; ++j)
    {
        const VhVector sample = deviceSamples.GetColumn(j);
        if (!IsOnLine(white, full, sample, LineTolerance)) continue;
        deviceRamp.SetColumn(kept, sample);
        measuredRamp.SetColumn(kept, measuredSamples.GetColumn(j));
        ++kept;
    }
    deviceRamp.Resize(deviceRamp.GetRows(), kept);
    measuredRamp.Resize(measuredRamp.GetRows(), kept);
}

bool VhCalcColorLinearization::IsOnLine(const VhVector& white, const VhVector& full,
                                        const VhVector& sample, double tolerance)
{
    // Projects the sample onto the line and measures what is left over. For white (0, 0) and full
    // (100, 0), sample (40, 5) projects with factor 4000 / 10000 = 0.4 to (40, 0) and misses by 5,
    // so it is rejected. The factor is not limited to 0..1, so points beyond either end still
    // count as on the line.
    const VhVector d = VhSubtractVectors(full, white);
    const VhVector e = VhSubtractVectors(sample, white);
    const double dd = VhDotProduct(d, d);
    // A line of one point: only that point lies on it.
    if (dd <= 0.0) return e.Norm() < tolerance;
    const VhVector p = VhScaleVector(VhDotProduct(d, e) / dd, d);
    return VhSubtractVectors(p, e).Norm() < tolerance;
}

// Expects the ramp already sorted. The outputs can be shorter than the ramp because close steps
// are dropped, and with fewer than three left ScaledToLargest later refuses them.
void VhCalcColorLinearization::MeasureSteps(int32_t channel, const VhMatrix& deviceRamp,
                                            const VhMatrix& measuredRamp, VhVector& positions,
                                            VhVector& responses, double tolerance)
{
    const int32_t k = deviceRamp.GetCols();
    if (k < 1 || measuredRamp.GetCols() != k)
        VH_THROW_MSG(VhDimMismatch, VhString::Format("ramp of %d device and %d measured samples", k,
                                                     measuredRamp.GetCols())
                                        .CStr());
    const VhVector d0 = TypedColumn(deviceRamp, 0);
    const VhVector d1 = TypedColumn(deviceRamp, k - 1);
    const VhVector m0 = TypedColumn(measuredRamp, 0);
    const VhVector m1 = TypedColumn(measuredRamp, k - 1);
    const VhColorType type = deviceRamp.GetType();
    // Only CMY and CMYK ramps name their channel to the tone value calculation; other types pass
    // -1.
    const int32_t toneChannel = type == VhColorTypeCMY || type == VhColorTypeCMYK ? channel : -1;
    VhColorDifference deviceDistance(VhColorDifference::Auto);

    VhVector x(k);
    VhVector y(k);
    // Entry 0 stands for the first patch, the zero point of the ramp, so measuring begins with the
    // second.
    int32_t count = 1;
    for (int32_t s = 1; s < k; ++s)
    {
        const VhVector device = TypedColumn(deviceRamp, s);
        const double pos = RelativePosition(deviceDistance.Difference(d0, device),
                                            deviceDistance.Difference(d1, device));
        // Compares with the last kept step, not the previous patch: of 0, 50, 50.005, 100 the
        // third is dropped at a tolerance of 0.01. Repeated patches thus keep just the first
        // measurement, and a NaN position is skipped as well.
        if (!(pos - x[count - 1] > tolerance)) continue;
        const VhVector measured = TypedColumn(measuredRamp, s);
        double response = 0.0;
        // The increase is a fraction added on top of the nominal tone: position 50 with an
        // increase of 0.18 gives a response of 68.
        if (m_Difference.GetType() == DeltaDensity)
            response =
                100.0 * VhToneValueIncrease(m0, m1, measured, pos / 100.0, toneChannel) + pos;
        else
            response = RelativePosition(m_Difference.Difference(m0, measured),
                                        m_Difference.Difference(m1, measured));
        x[count] = pos;
        y[count] = response;
        ++count;
    }
    x.Resize(count);
    y.Resize(count);
    positions = x;
    responses = y;
}

// Same scaling as the base, but the axes are not swapped: position 0.5 with response 0.7 is fitted
// as input 0.5, output 0.7.
void VhCalcLinearizationCurves::CurveFromSamples(int32_t channel, const VhVector& positions,
                                                 const VhVector& responses,
                                                 VhColorLinearization& out)
{
    VhVector x;
    VhVector y;
    if (ScaledToLargest(positions, responses, x, y))
        FitCurve(channel, x, y, out);
    else
        out.GetCurve(channel).SetIdentity();
}

VhCalcInkLimitColorLinearization::VhCalcInkLimitColorLinearization(const VhMatrix& deviceSamples,
                                                                   const VhMatrix& measuredSamples,
                                                                   const VhVector& inkLimits)
    : VhCalcColorLinearization(deviceSamples, measuredSamples), m_InkLimits(inkLimits)
{
}

// The base class first makes the correction curve, whose output is a device value, so the limit
// can be compared with it directly. RGB, or limits typed differently from the device samples, keep
// that curve unchanged.
void VhCalcInkLimitColorLinearization::CurveFromSamples(int32_t channel, const VhVector& positions,
                                                        const VhVector& responses,
                                                        VhColorLinearization& out)
{
    VhCalcColorLinearization::CurveFromSamples(channel, positions, responses, out);
    const VhColorType type = m_DeviceSamples.GetType();
    if (type == VhColorTypeRGB || m_InkLimits.GetType() != type) return;

    VhCurveLinearization& curve = out.GetCurve(channel);
    double limit = 0.0;
    if (channel < m_InkLimits.GetSize())
    {
        // Turns nominal units into the curve's 0..1 scale: a limit of 80 in a channel with maximum
        // 100 becomes 0.8. A missing entry leaves 0, which selects the extrapolated end below.
        const double max = VhColorChannelMax(type, channel);
        if (max > 0.0) limit = m_InkLimits.GetValue(channel) / max;
    }
    if (!(limit > 0.0))
    {
        // The curve's own end, extrapolated from 0.9 and 0.95.
        const double a = curve.Evaluate(0.9);
        const double b = curve.Evaluate(0.95);
        // Continues the last step of 0.05 to input 1: 0.80 and 0.88 give 0.96, while 0.90 and 0.97
        // would give 1.04 and are capped at 1. A curve that is flat or falling there uses its
        // value at 0.9.
        limit = a >= b ? a : std::min(2.0 * b - a, 1.0);
    }
    // f is the input at which the curve reaches the limit. The new curve at t is the old one at f
    // * t: with f = 0.9, input 1 reads the old curve at 0.9, which is the limit, and input 0.5
    // reads it at 0.45.
    const double f = curve.InverseEvaluate(limit);
    if (f == 1.0) return;
    // The old curve is kept as a separate copy because every new sample is evaluated from it, and
    // the sample array is unshared so that writing does not alter it.
    const VhCurveLinearization old(curve);
    VhVector samples = old.GetValues();
    const int32_t n = samples.GetSize();
    // Fewer than two samples would make the divisor n - 1 zero or negative.
    if (n < 2) return;
    samples.Unshare();
    for (int32_t j = 0; j < n; ++j)
        samples[j] = old.Evaluate(f * j / (n - 1));
    curve.SetValues(samples);
}

VhCalcRefColorLinearization::VhCalcRefColorLinearization(const VhMatrix& deviceSamples,
                                                         const VhMatrix& measuredSamples,
                                                         const VhMatrix& refDeviceSamples,
                                                         const VhMatrix& refMeasuredSamples)
    : VhCalcColorLinearization(deviceSamples, measuredSamples),
      m_RefDeviceSamples(refDeviceSamples), m_RefMeasuredSamples(refMeasuredSamples)
{
    if (refDeviceSamples.GetCols() != refMeasuredSamples.GetCols())
        VH_THROW_MSG(VhDimMismatch,
                     VhString::Format("%d reference device samples but %d measured samples",
                                      refDeviceSamples.GetCols(), refMeasuredSamples.GetCols())
                         .CStr());
}

// Runs the channels one after another and bypasses ComputeChannel, so there is no fallback to the
// identity: an exception from any channel leaves before the final assignment.
void VhCalcRefColorLinearization::Compute(VhColorLinearization& out)
{
    // A channel that cannot be matched must not leave the output half computed.
    VhColorLinearization curves(out);
    const int32_t n = m_DeviceSamples.GetRows();
    GiveChannels(curves, m_DeviceSamples.GetType(), n);
    for (int32_t c = 0; c < n; ++c)
    {
        VhVector tones;
        VhVector mapped;
        MeasureRamp(c, tones, mapped);
        CurveFromSamples(c, tones, mapped, curves);
    }
    out = curves;
}

// Both axes are divided by the largest own tone, not each by its own maximum. With tones up to
// 100, a mapped tone of 90 at full tone stays 0.9, whereas ScaledToLargest would stretch it to 1
// and lose the match with the reference.
void VhCalcRefColorLinearization::CurveFromSamples(int32_t channel, const VhVector& positions,
                                                   const VhVector& responses,
                                                   VhColorLinearization& out)
{
    VhVector x(positions);
    VhVector y(responses);
    const double largest = x.GetSize() > 0 ? x.Max() : 0.0;
    if (largest == 0.0)
        VH_THROW_MSG(VhDivZero,
                     VhString::Format("the ramp of channel %d never leaves paper", channel).CStr());
    x.Divide(largest);
    y.Divide(largest);
    RegularizeSteps(x, m_StepTolerance);
    RegularizeSteps(y, m_StepTolerance);
    FitCurve(channel, x, y, out);
}

// Sums the differences between neighbouring patches, so steps of 3, 5 and 4 accumulate to 0, 3, 8,
// 12. Tones stay in device units and no close steps are dropped. A single patch yields one entry
// without any difference measured.
void VhCalcRefColorLinearization::AccumulateRamp(int32_t channel, const VhMatrix& deviceSamples,
                                                 const VhMatrix& measuredSamples, VhVector& tones,
                                                 VhVector& accumulated)
{
    VhMatrix deviceRamp;
    VhMatrix measuredRamp;
    SelectRampSamples(channel, deviceSamples, measuredSamples, deviceRamp, measuredRamp);
    const int32_t k = deviceRamp.GetCols();
    if (k == 0)
        VH_THROW_MSG(VhIndexError,
                     VhString::Format("no ramp samples of channel %d", channel).CStr());
    tones = VhVector(k);
    accumulated = VhVector(k);
    for (int32_t s = 1; s < k; ++s)
    {
        tones[s] = deviceRamp(channel, s);
        accumulated[s] =
            accumulated[s - 1] +
            m_Difference.Difference(TypedColumn(measuredRamp, s - 1), TypedColumn(measuredRamp, s));
    }
}

void VhCalcRefColorLinearization::MeasureRamp(int32_t channel, VhVector& tones,
                                              VhVector& mappedTones)
{
    VhVector refTones;
    VhVector refAccumulated;
    AccumulateRamp(channel, m_RefDeviceSamples, m_RefMeasuredSamples, refTones, refAccumulated);
    VhVector ownTones;
    VhVector ownAccumulated;
    AccumulateRamp(channel, m_DeviceSamples, m_MeasuredSamples, ownTones, ownAccumulated);
    const int32_t n = ownTones.GetSize();
    VhVector mapped(n);
    // Read from the inside out: own tone to its index on the reference ramp, to the reference's
    // accumulated difference, to the index where the own ramp has the same difference, to the own
    // tone there. With tones 0, 50, 100 on both, reference sums 0, 20, 60 and own sums 0, 40, 80,
    // tone 50 finds 20, index 0.5, and maps to 25.
    for (int32_t i = 0; i < n; ++i)
        mapped[i] = ownTones.Interpolate(ownAccumulated.InverseInterpolate(
            refAccumulated.Interpolate(refTones.InverseInterpolate(ownTones[i]))));
    tones = ownTones;
    mappedTones = mapped;
}

// Keeps plain pointers without owning them; both matrices must outlive the sorter and have the
// same number of columns.
VhSortSamples::VhSortSamples(VhMatrix* deviceRamp, VhMatrix* measuredRamp)
    : m_DeviceRamp(deviceRamp), m_MeasuredRamp(measuredRamp)
{
}

int32_t VhSortSamples::Count()
{
    return m_DeviceRamp->GetCols();
}

int32_t VhSortSamples::Compare(int32_t i, int32_t j)
{
    const double a = m_DeviceRamp->GetColumn(i).Sum();
    const double b = m_DeviceRamp->GetColumn(j).Sum();
    return a < b ? -1 : (a > b ? 1 : 0);
}

// Exchanges the columns in both matrices at once; moving just one would pair device values with
// another patch's measurement.
void VhSortSamples::Swap(int32_t i, int32_t j)
{
    for (VhMatrix* m : {m_DeviceRamp, m_MeasuredRamp})
    {
        const VhVector a = m->GetColumn(i);
        m->SetColumn(i, m->GetColumn(j));
        m->SetColumn(j, a);
    }
}

// The model stands in for a printed and measured chart: its output for each ramp patch serves as
// the measured sample, giving both matrices matching columns.
void VhCalcTrafoInkLimitLinearization(VhColorLinearization& out, VhTrafo* model,
                                      const VhVector& inkLimits)
{
    if (!model)
    {
        out.Reset();
        return;
    }
    VhMatrix chart;
    VhMakeRampSamples(chart, model->GetSrcType(), 0);
    const VhMatrix measured = model->ApplyMatrix(chart);
    VhCalcInkLimitColorLinearization(chart, measured, inkLimits).Compute(out);
}
