#pragma once

#include "VhAddRGBTrafo.h"
#include "VhColorLinearization.h"
#include "VhColorTrafo.h"
#include "VhObjectPtr.h"

// A display's colour model from device RGB to XYZ: the calibration curves the video card applies
// (output curves), a correction of the channels' interaction, one tone curve per channel and a
// matrix model of primaries, white and black. Every component may be absent; RGB to XYZ runs
// output curves, correction, tone curves and matrix, XYZ to RGB the inverses backwards. Fitting
// the model to measurements is the monitor calibration's.
class VhMonitorTrafo : public VhColorTrafo
{
public:
    // The reset model: the matrix model's primaries to the D50 white with black zero, gamma 2.0
    // tone curves, identity output curves, no correction.
    VhMonitorTrafo();

    void* CastTo(const char* name) override;
    const char* ClassName() const override;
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
    // The channel correction and its inverse, both retained; nulls drop them.
    void SetCorrection(VhTrafo* correction, VhTrafo* inverse);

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
