#pragma once

#include "VhColorLinearization.h"
#include "VhMatrix.h"
#include "VhMinimize.h"
#include "VhObjectPtr.h"
#include "VhTrafo.h"
#include "VhVector.h"

#include <cstdint>

// Per-channel curves placed in front of a forward device model so that the model, fed with the
// chart's device values, lands nearer the measured colours. The error of a parameter set is the
// 1.5-norm of the chart's Delta E 1976; the parameters are searched by a Hooke-Jeeves pattern
// search. Plain values on the caller's stack; samples and model may be replaced between runs.
class VhOptimizeLinearizationBase : public VhErrorFunc
{
public:
    VhOptimizeLinearizationBase() = default;
    VhOptimizeLinearizationBase(const VhOptimizeLinearizationBase&) = delete;
    VhOptimizeLinearizationBase& operator=(const VhOptimizeLinearizationBase&) = delete;

    // Device values (one channel a row) and their measured colours (one sample a column).
    void SetSamples(const VhMatrix& device, const VhMatrix& measured);
    // Holds a reference of its own unless adopt hands over the caller's.
    void SetModel(VhTrafo* model, bool adopt);

    // The error of the parameters placed in front of the base curves; a model is needed
    // (VhPtrInvalid). The parameters come back clipped into their admissible range.
    double Error(VhVector& residual, VhVector& params) override;
    // The error of the model with these curves alone in front of it.
    double ErrorOf(const VhColorLinearization& curves);
    // Changes the curves in place; they stay as they were when the search found nothing better.
    virtual void Optimize(VhColorLinearization& curves);
    virtual void ClipParams(VhVector& params) = 0;
    virtual VhVector StartParams() = 0;
    virtual void ApplyParams(VhColorLinearization& curves, const VhVector& params) = 0;

protected:
    // A missing model is VhPtrInvalid, missing samples VhArgErr.
    void RequireModelAndSamples() const;
    void RequireSamples() const;
    // The searcher every run uses.
    static void SetUpSearch(VhMinimizeHookeEx& search);
    // The device samples' type given to curves of another type.
    void MatchDeviceType(VhColorLinearization& curves) const;
    // Keeps the result only when it does not lose against the curves the run started from.
    void KeepBetter(VhColorLinearization& curves, const VhColorLinearization& start,
                    double startError);

    VhObjectPtr<VhTrafo> m_Model;
    VhMatrix m_DeviceSamples;
    VhMatrix m_MeasuredSamples;
    VhMatrix m_MeasuredLab;
    VhColorLinearization m_BaseCurves;
};

// One curve shared by every channel, refined in passes of 1, 3, 5 ... inner control points.
class VhOptimizeLinearity : public VhOptimizeLinearizationBase
{
public:
    void Optimize(VhColorLinearization& curves) override;
    // Inner points as values in [0, 1], sorted so that the curve keeps rising.
    void ClipParams(VhVector& params) override;
    VhVector StartParams() override;
    void ApplyParams(VhColorLinearization& curves, const VhVector& params) override;
    // The channels' curves averaged at the inner points of the current pass.
    virtual VhVector ParamsFromCurves(const VhColorLinearization& curves) const;

    // The last pass runs 2 * level + 1 inner points (3 after construction).
    void SetLastLevel(int32_t level);
    // A start curve through the mid-tone: where the mean device value lies between white and
    // black, against where a model of the data puts its colour between white and black.
    void InitFromData(VhColorLinearization& curves);

private:
    int32_t m_Level = 0;
    int32_t m_LastLevel = 3;
};

// One gamma in [0.5, 2] per channel, placed in front of the curves present before.
class VhOptimizeBalance : public VhOptimizeLinearizationBase
{
public:
    void ClipParams(VhVector& params) override;
    VhVector StartParams() override;
    void ApplyParams(VhColorLinearization& curves, const VhVector& params) override;
};
