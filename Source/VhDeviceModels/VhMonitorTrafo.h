#pragma once

#include "VhAddRGBTrafo.h"
#include "VhColorLinearization.h"
#include "VhColorTrafo.h"
#include "VhMinSqrTrafo.h"
#include "VhObjectPtr.h"
#include "VhSrc2ParamTrafo.h"

// The terms of the display's channel interaction: for each channel j, w = x_j (1 - x_j) times the
// four corner products of the other two channels (12 terms), and with 50 samples or more the same
// terms times (2 x_j - 1) (24 terms); x is the input scaled by the fit's data range, and every
// term is scaled by the input's spread. Gray inputs and each channel's ends give no terms. A data
// range of 1e-8 or less gives zero terms.
class VhRGBCorrectionParamTrafo : public VhPolynomSrc2ParamTrafo
{
public:
    static constexpr int32_t kMinSamplesForCubicTerms = 50;

    VhRGBCorrectionParamTrafo();

    VH_CAST_CLASS(VhRGBCorrectionParamTrafo, VhPolynomSrc2ParamTrafo)
    VhVector Apply(const VhVector& in) override;
};

// A least-squares model of the difference target - source: Apply adds the fitted difference to
// its input.
class VhRGBMinSqrCorrectionTrafo : public VhMinSqrTrafo
{
public:
    VH_CAST_CLASS(VhRGBMinSqrCorrectionTrafo, VhMinSqrTrafo)
    VhVector Apply(const VhVector& in) override;
    void Fit(const VhMatrix& sources, const VhMatrix& targets, const VhMatrix& weights,
             VhProgress* progress) override;
};

// A display's colour model from device RGB to XYZ: the calibration curves the video card applies
// (output curves), a correction of the channels' interaction, one tone curve per channel and a
// matrix model of primaries, white and black. Every component may be absent; RGB to XYZ runs
// output curves, correction, tone curves and matrix, XYZ to RGB the inverses backwards.
//
// Device matrices hold R, G, B on 0..255 in 3 rows, one column per measured patch; measured
// matrices the patches' colours of any CIE type in the same column order. The profiler fits a
// display as: Reset, SetPrimariesFromMeasurements, FitToneCurves, FitCorrection; once the
// calibration curves are known it sets them as output curves and fits again (primaries, a tone-
// curve gamma, correction, optionally FitPrimaries).
class VhMonitorTrafo : public VhColorTrafo
{
public:
    // The reset model: the matrix model's primaries to the D50 white with black zero, gamma 2.0
    // tone curves, identity output curves, no correction.
    VhMonitorTrafo();

    VH_CAST_CLASS(VhMonitorTrafo, VhColorTrafo)
    VhVector& RGBToXYZ(VhVector& out, const VhVector& rgb) override;
    VhVector& XYZToRGB(VhVector& out, const VhVector& xyz) override;

    void Reset();
    // The matrix model keeps its primaries and gets the D50 white and black XYZ zero.
    void ResetMatrix();
    void ResetToneCurves();
    void ResetOutputCurves();
    void SetToneCurveGamma(double gamma);
    // A copy of the curves.
    void SetOutputCurves(const VhColorLinearization& curves);

    // Primaries, white and black from the measured colours at the device columns nearest to red,
    // green, blue, white and black. Not 3 device rows, or unequal column counts, is VhDimMismatch.
    void SetPrimariesFromMeasurements(const VhMatrix& device, const VhMatrix& measured);
    // Tone curves from the gray patches (channels within 0.5): their linear RGB through the
    // matrix model, each series normalised to 0..1 and sorted on its own, then a smoothing fit
    // (more than 9 grays) or a gamma fit, steps regularised. Too few grays fail in the fit.
    void FitToneCurves(const VhMatrix& device, const VhMatrix& measured);
    // The channel correction from the patches inside the calibrated white: 30 or more give a
    // fitted correction and its numerical inverse, fewer none. Not 3 device rows: no change.
    void FitCorrection(const VhMatrix& device, const VhMatrix& measured);
    // The matrix model's primaries fitted to the measured colours of the device values sent
    // through the output and tone curves; black held at zero with zeroBlack, else at the
    // model's. Not 3 device rows, or no matrix model: no change.
    void FitPrimaries(const VhMatrix& device, const VhMatrix& measured, bool zeroBlack);

    // The components, or null; not retained for the caller.
    VhRGBXYZMatrixTrafo* GetMatrixModel() const { return m_Matrix.Get(); }
    VhColorLinearization* GetLinearization() const { return m_ToneCurves.Get(); }
    VhTrafo* GetCorrection() const { return m_Correction.Get(); }
    VhTrafo* GetInverseCorrection() const { return m_InverseCorrection.Get(); }
    VhColorLinearization* GetOutputCurves() const { return m_OutputCurves.Get(); }

private:
    VhObjectPtr<VhRGBXYZMatrixTrafo> m_Matrix;
    VhObjectPtr<VhColorLinearization> m_ToneCurves;
    VhObjectPtr<VhTrafo> m_Correction;
    VhObjectPtr<VhTrafo> m_InverseCorrection;
    VhObjectPtr<VhColorLinearization> m_OutputCurves;
};
