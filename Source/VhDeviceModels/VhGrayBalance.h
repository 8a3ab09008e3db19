#pragma once

#include "VhCalcColorLinearization.h"
#include "VhMatrix.h"
#include "VhVector.h"

class VhColorLinearization;
class VhTrafo;

// Grey-balance curves of the first three channels (CMY or RGB): equal values of the three print
// a neutral grey from the paper to the three-colour black. A model of the three-channel samples,
// completed by six standard primaries where the chart lacks them, is searched for the device
// value of each grey that matches its target in a* and b*. Channels from the fourth on are not
// touched. A plain value, used once.
class VhGrayBalance : public VhCalcColorLinearization
{
public:
    VhGrayBalance(const VhMatrix& deviceSamples, const VhMatrix& measuredSamples);

    void Compute(VhColorLinearization& out) override;
    // Fits the curve directly through the balanced points.
    void CurveFromSamples(int32_t channel, const VhVector& positions, const VhVector& responses,
                          VhColorLinearization& out) override;

    // The samples without any ink beyond the third channel, cut to three channels (CMY, or RGB
    // for RGB devices).
    void CollectCMYSamples(VhMatrix& device, VhMatrix& measured) const;
    // Cyan, magenta, yellow, red, green and blue of a standard press where no sample lies within
    // 0.1 of them.
    static void AddPrimaryAnchors(VhMatrix& device, VhMatrix& measured);
    // The CMY samples with the primary anchors, their measurements in Lab.
    void CMYSamplesInLab(VhMatrix& device, VhMatrix& lab) const;
    // Null models are VhArgErr.
    static VhVector PaperColor(VhTrafo* model);
    static VhVector CMYBlackColor(VhTrafo* model);
    // The device value near m whose colour matches the target in a* and b*, moving ink between
    // the channels and keeping their sum.
    static void BalanceToNeutral(const VhVector& target, VhVector& device, VhTrafo* model);

protected:
    // The output gets the type's channels when its type differs, and at least that many.
    static void SetUpOutput(VhColorLinearization& out, VhColorType type, int32_t channels);
    // 21 points per curve, from (0, 0) to (1, 1); the ones between are the caller's.
    static void StartCurvePoints(VhVector& x, VhVector (&curves)[3]);
    void FitBalancedCurves(const VhVector& x, VhVector (&curves)[3], VhColorLinearization& out);
};

// The grey balance composed onto the curves the output already holds: an existing linearization
// is corrected for grey. Curves without samples (identities, gammas) are sampled first, so the
// correction is never lost.
class VhOptimizeGrayBalance : public VhGrayBalance
{
public:
    using VhGrayBalance::VhGrayBalance;

    void CurveFromSamples(int32_t channel, const VhVector& positions, const VhVector& responses,
                          VhColorLinearization& out) override;
};

// Grey targets of the paper's own chromaticity, evenly spaced in L* from the paper to the
// three-colour black and compressed perceptually into the printer's range, found by interpolating
// the measured samples and (unless interpolation only) refined by an inverse search that keeps
// the separation.
class VhCIEGrayBalance : public VhGrayBalance
{
public:
    VhCIEGrayBalance(const VhMatrix& deviceSamples, const VhMatrix& measuredSamples,
                     int32_t interpolationOnly);

    void Compute(VhColorLinearization& out) override;

    // The value at x of a scattered interpolation from one sample set to the other; no model is
    // VhPtrInvalid.
    static VhVector ApplyDataModel(const VhMatrix& from, const VhMatrix& to, const VhVector& x);
    VhVector PaperColor() const;
    VhVector CMYBlackColor() const;

private:
    int32_t m_InterpolationOnly;
};
