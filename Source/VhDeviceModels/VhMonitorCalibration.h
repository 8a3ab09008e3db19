#pragma once

#include "VhMinimize.h"
#include "VhObjectPtr.h"
#include "VhVector.h"

#include <cstdint>

class VhColorLinearization;
class VhCurveLinearization;
class VhGamma;
class VhMatrix;
class VhMonitorTrafo;
class VhRGBXYZCurveTrafo;
class VhTrafo;

// What a calibrated display should show: a white point, a white luminance, a black and a tone
// curve. The explicit target white is XYZ, D50 by default.
//
// White kind: above 0 the CIE daylight of that correlated colour temperature, 0 the display's
// native white, below 0 the explicit white. Tone curve: a gamma above 0, or a curve code:
// -1 the display's own gamma, -6 / -8 / -10 CIECAM02 lightness for an average, dim and dark
// surround, -12 the DICOM grayscale display function between black and white, -14 / -20 the
// Rec. 709 transfer curve, -16 / -18 gamma 2.22, -22 the L* curve; 0 and the other negative
// values are the curve library's built-in curves. A black Y below 0 keeps the display's black.
class MonitorCalibrationSettings
{
public:
    MonitorCalibrationSettings();

    void SetWhiteKind(int32_t kind) { m_WhiteKind = kind; }
    int32_t GetWhiteKind() const { return m_WhiteKind; }
    // The colour converted to XYZ.
    void SetWhiteXYZ(const VhVector& color);
    const VhVector& GetWhiteXYZ() const { return m_White; }
    void SetBlackXYZ(const VhVector& color);
    const VhVector& GetBlackXYZ() const { return m_Black; }
    void SetToneCurve(double value) { m_ToneCurve = value; }
    double GetToneCurve() const { return m_ToneCurve; }
    // Ignored unless above 0: the white's luminance in cd/m2, at least 10; turns the relative
    // luminance off.
    void SetLuminance(double luminance);
    double GetLuminance() const { return m_AbsoluteLuminance; }
    // Ignored unless above 0: a factor on the white's luminance, clamped to 0.1 .. 1; turns the
    // absolute luminance off.
    void SetRelativeLuminance(double factor);
    double GetRelativeLuminance() const { return m_RelativeLuminance; }
    // The explicit white, D50 for the native white, or the daylight white scaled to the absolute
    // luminance when that is set.
    VhVector GetTargetWhiteXYZ() const;

private:
    VhVector m_White;
    VhVector m_Black;
    double m_ToneCurve = 2.0;
    double m_RelativeLuminance = 1.0;
    double m_AbsoluteLuminance = 0.0;
    int32_t m_WhiteKind = 5000;
};

// The error of a display RGB as a white of the target's chromaticity: the candidate is moved in
// place so that its largest channel is 255 and clipped to 0..255; its colour, scaled to the
// target's Y, is compared with the target.
class VhWhiteRGBErrorFunc : public VhErrorFunc
{
public:
    // The display model is retained; the target is converted to XYZ.
    VhWhiteRGBErrorFunc(VhTrafo* display, const VhVector& target);

    // VhPtrInvalid without a display model.
    double Error(VhVector& residual, VhVector& point) override;

private:
    VhObjectPtr<VhTrafo> m_Display;
    VhVector m_Target;
};

// Computes the calibration curves that make a fitted display model show the targets of the
// settings, and loads curves into the display's video card through its gamma object. The caller
// owns the calibrator; the gamma object is made on first use and deleted with the calibrator.
//
// The profiler calibrates as: ComputeCurves (display model, curves, settings, 11), then
// SetOutputCurves of the model with the curves and a refit of the model; a gamma object filled
// from the curves gives the profile's 'vcgt' tag.
class MonitorCalibrator
{
public:
    MonitorCalibrator() = default;
    MonitorCalibrator(const MonitorCalibrator&) = delete;
    MonitorCalibrator& operator=(const MonitorCalibrator&) = delete;
    ~MonitorCalibrator();

    // The target white from a measured white without a search: the settings' white at the
    // measured luminance (the measured white itself for the native white), then the luminance
    // settings.
    VhVector AdaptWhite(const VhVector& measuredWhite, const MonitorCalibrationSettings& settings);
    // The black the calibration aims at, from the display's own black.
    VhVector GetTargetBlack(const VhVector& displayBlack,
                            const MonitorCalibrationSettings& settings);
    // The brightest display white of the target's chromaticity (the full white for the native
    // white), then the luminance settings: never brighter than the display can be. A null
    // display is VhPtrInvalid.
    VhVector GetTargetWhite(VhMonitorTrafo* display, const MonitorCalibrationSettings& settings);
    // The calibration curves for the settings from count points on the gray axis: each channel
    // curve maps the input gray to the device value that makes the display show the target.
    void ComputeCurves(VhMonitorTrafo* display, VhColorLinearization& out,
                       const MonitorCalibrationSettings& settings, int32_t count);
    // One curve per channel from the sorted rows of x (scaled to its largest value) and y
    // (divided by 255); with apply every column of x, sent through the curves, replaces y's.
    void FitChannelCurves(const VhMatrix& x, VhMatrix& y, VhColorLinearization& out, bool apply);
    // The target display: the settings' tone curve on all channels, the target white and black.
    void BuildTargetTrafo(VhRGBXYZCurveTrafo& out, VhMonitorTrafo* display,
                          const MonitorCalibrationSettings& settings);

    // Loads the identity ramp into the monitor's card; a card without a ramp is no error.
    void ResetGamma();
    VhGamma* GetGamma();
    void SetMonitor(int32_t monitor);
    int32_t GetMonitor();
    // The ramp of the transform's gray responses (the identity for null), loaded into the card.
    void LoadGamma(VhTrafo* trafo);
    // The monitor's current ramp as three curves of 'RGB '.
    void ReadGammaCurves(VhColorLinearization& out);
    // A smoothing fit for 10 points or more, a gamma fit for fewer, then the sample steps kept
    // between 0.1 / m and 10 / m for m samples.
    static void FitCurve(VhCurveLinearization& curve, const VhVector& x, const VhVector& y);

private:
    VhGamma* m_Gamma = nullptr;
};

// The tone curve of the settings' curve value for a target between the black's and the white's
// luminance (the DICOM curve needs them) on the display (its own gamma needs it).
void VhMonitorTargetToneCurve(VhCurveLinearization& out, double value, const VhVector& black,
                              const VhVector& white, VhMonitorTrafo* display);
