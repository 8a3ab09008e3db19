#pragma once

#include "VhColorDifference.h"
#include "VhMatrix.h"
#include "VhSort.h"
#include "VhVector.h"

#include <cstdint>

class VhColorLinearization;
class VhTrafo;

// Per-channel linearization curves from a measured chart: every channel's single-ink ramp (paper
// to the channel's full tone) gives pairs of device position and measured response, both in
// percent of the ramp, and one curve per channel is fitted through them. The plain calculator
// makes correction curves (wanted response to device value). Device samples have one row per
// channel and one column per patch; measured samples the same columns. A plain value, used once.
class VhCalcColorLinearization
{
public:
    VhCalcColorLinearization(const VhMatrix& deviceSamples, const VhMatrix& measuredSamples);
    virtual ~VhCalcColorLinearization() = default;

    // A negative id keeps the metric; 25 ("Delta-Density") measures effective tone values.
    void SetMetric(int32_t metric);

    // One curve per device channel; a channel without a usable ramp gets the identity. The
    // channels run side by side over the workers: under this Compute, CurveFromSamples and
    // FitCurve are called for several channels at once and may change only their channel's curve.
    virtual void Compute(VhColorLinearization& out);
    virtual void CurveFromSamples(int32_t channel, const VhVector& positions,
                                  const VhVector& responses, VhColorLinearization& out);
    virtual void FitCurve(int32_t channel, const VhVector& x, const VhVector& y,
                          VhColorLinearization& out);
    // Clips into [first, last], then (minimum step >= 0) sorts and spaces the values.
    virtual void RegularizeSteps(VhVector& values, double minStep);

    // The chart's patches on the line from white to the channel's full tone, ordered by their
    // device sum.
    void SelectRampSamples(int32_t channel, const VhMatrix& deviceSamples,
                           const VhMatrix& measuredSamples, VhMatrix& deviceRamp,
                           VhMatrix& measuredRamp) const;
    static void SelectSamplesOnLine(const VhVector& white, const VhVector& full,
                                    const VhMatrix& deviceSamples, const VhMatrix& measuredSamples,
                                    VhMatrix& deviceRamp, VhMatrix& measuredRamp);
    // Whether the sample lies within tolerance (device units) of the line through white and full.
    static bool IsOnLine(const VhVector& white, const VhVector& full, const VhVector& sample,
                         double tolerance);
    // Positions and responses in percent of the ramp; a step whose position rises by tolerance
    // or less is dropped.
    void MeasureSteps(int32_t channel, const VhMatrix& deviceRamp, const VhMatrix& measuredRamp,
                      VhVector& positions, VhVector& responses, double tolerance);

protected:
    // One channel of Compute, into its curve of out.
    void ComputeChannel(int32_t channel, VhColorLinearization& out);
    // x and y: positions and responses, each divided by its largest value; false when either has
    // two values or fewer or none above 0.
    static bool ScaledToLargest(const VhVector& positions, const VhVector& responses, VhVector& x,
                                VhVector& y);

    VhMatrix m_DeviceSamples;
    VhMatrix m_MeasuredSamples;
    VhColorDifference m_Difference;
    double m_StepTolerance = 0.0001;
};

// Forward response curves: device position to measured response, without regularisation.
class VhCalcLinearizationCurves : public VhCalcColorLinearization
{
public:
    using VhCalcColorLinearization::VhCalcColorLinearization;
    void CurveFromSamples(int32_t channel, const VhVector& positions, const VhVector& responses,
                          VhColorLinearization& out) override;
};

// Correction curves that reach each channel's ink limit at input 1 and spread the response range
// over the whole input. Limits are in the channel's nominal units, typed like the device samples;
// a limit of 0 or less (or none) takes the curve's own extrapolated end.
class VhCalcInkLimitColorLinearization : public VhCalcColorLinearization
{
public:
    VhCalcInkLimitColorLinearization(const VhMatrix& deviceSamples, const VhMatrix& measuredSamples,
                                     const VhVector& inkLimits);
    void CurveFromSamples(int32_t channel, const VhVector& positions, const VhVector& responses,
                          VhColorLinearization& out) override;

private:
    VhVector m_InkLimits;
};

// Curves that make the device follow the visual progression of a reference device: each tone
// maps to the own tone whose accumulated colour difference from paper equals the reference's.
// A channel without ramp samples is VhIndexError, a ramp whose largest tone is 0 VhDivZero; the
// output is written only when every channel succeeded.
class VhCalcRefColorLinearization : public VhCalcColorLinearization
{
public:
    VhCalcRefColorLinearization(const VhMatrix& deviceSamples, const VhMatrix& measuredSamples,
                                const VhMatrix& refDeviceSamples,
                                const VhMatrix& refMeasuredSamples);
    void Compute(VhColorLinearization& out) override;
    void CurveFromSamples(int32_t channel, const VhVector& positions, const VhVector& responses,
                          VhColorLinearization& out) override;
    virtual void MeasureRamp(int32_t channel, VhVector& tones, VhVector& mappedTones);

private:
    // Tones of the channel along its ramp and the colour difference accumulated from paper.
    void AccumulateRamp(int32_t channel, const VhMatrix& deviceSamples,
                        const VhMatrix& measuredSamples, VhVector& tones, VhVector& accumulated);

    VhMatrix m_RefDeviceSamples;
    VhMatrix m_RefMeasuredSamples;
};

// Orders the columns of a device ramp and its measured ramp together by the device sum.
class VhSortSamples : public VhSortClass
{
public:
    VhSortSamples(VhMatrix* deviceRamp, VhMatrix* measuredRamp);
    int32_t Count() override;
    int32_t Compare(int32_t i, int32_t j) override;
    void Swap(int32_t i, int32_t j) override;

private:
    VhMatrix* m_DeviceRamp;
    VhMatrix* m_MeasuredRamp;
};

// Ink-limited linearization of a device model measured on the ramp chart of its input type;
// a null model gives identity curves.
void VhCalcTrafoInkLimitLinearization(VhColorLinearization& out, VhTrafo* model,
                                      const VhVector& inkLimits);
