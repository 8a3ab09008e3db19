/*
 * Turns a wish for white, black, luminance and tone into one curve per display channel, and moves
 * ramps to and from the video card. ComputeCurves drives the calculation: BuildTargetTrafo settles
 * the white, then the black, then the tone curve between them, and gray steps through that target
 * are sent backwards through the real display model. FitCurve smooths the resulting samples. The
 * white search scores candidates with VhWhiteRGBErrorFunc, which edits the searched RGB in place.
 * The card side shares one gamma object made on demand, so the monitor has to be chosen before a
 * ramp is loaded or read.
 */
#include "VhMonitorCalibration.h"

#include "VhAddRGBTrafo.h"
#include "VhCIETrafo.h"
#include "VhColorLinearization.h"
#include "VhColorTools.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhGSDF.h"
#include "VhGamma.h"
#include "VhMathSort.h"
#include "VhMonitorTrafo.h"
#include "VhRelativePositionCurve.h"
#include "VhSpectral.h"
#include "VhStandardColors.h"
#include "VhToneCurves.h"

#include <algorithm>
#include <cmath>

namespace
{
// The sampling loops below divide by 255.0, so this count and that divisor must change together.
constexpr int32_t kCalibrationCurveSamples = 256;
constexpr int32_t kCalibrationSmoothFitPoints = 10;
constexpr double kCalibrationMinLuminance = 10.0;
constexpr double kCalibrationRec709Exponent = 2.2222222222222223;

VhVector CalibrationRGB(double r, double g, double b)
{
    return VhVector(3, VhColorTypeRGB, r, g, b);
}

VhVector CalibrationXYZ(const VhVector& color)
{
    VhVector xyz = VhConvertColor(VhColorTypeXYZ, color);
    // Detached from any shared data because callers scale the result in place.
    xyz.Unshare();
    return xyz;
}

// The display's colour of a device RGB, as XYZ.
VhVector CalibrationDisplayXYZ(VhTrafo* display, const VhVector& rgb)
{
    return CalibrationXYZ(display->Apply(rgb));
}

// Scales all three components alike, so the chromaticity stays: (48, 50, 40) brought to Y 100
// becomes (96, 100, 80). A colour with Y of 0 or less is left as it is, which avoids the division
// by zero.
void CalibrationScaleToY(VhVector& xyz, double y)
{
    if (xyz[1] > 0.0) xyz.Scale(y / xyz[1]);
}

double CalibrationDot(const VhVector& a, const VhVector& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// A CIECAM02 lightness ramp from J = 0 to J = 100 under the equal-energy white, as the relative
// position of each point's XYZ between the ends.
void CalibrationLightnessCurve(VhCurveLinearization& out, double f, double c, double nc)
{
    VhObjectPtr<VhCIETrafo> cam(new VhCIETrafo(VhColorTypeJab, VhColorTypeXYZ), true);
    cam->SetWhite(VhEqualEnergyXYZ(), true);
    VhVector conditions(5);
    conditions[0] = 4.0;
    conditions[1] = 20.0;
    conditions[2] = f;
    conditions[3] = c;
    conditions[4] = nc;
    cam->SetViewingConditions(conditions);
    out.SetValues(VhRelativePositionCurve(cam.Get(), VhVector(3, VhColorTypeJab, 0.0, 0.0, 0.0),
                                          VhVector(3, VhColorTypeJab, 100.0, 0.0, 0.0),
                                          kCalibrationCurveSamples));
}

// Spaces the samples evenly in the index of the DICOM grayscale function, not in luminance, then
// rescales the luminances to 0..1 between black and white.
void CalibrationDicomCurve(VhCurveLinearization& out, const VhVector& black, const VhVector& white)
{
    const double jb = VhGSDFIndex(black[1]);
    const double jw = VhGSDFIndex(white[1]);
    // Taken back from the index instead of from black[1], so that the first sample is exactly 0.
    // The negated test below also rejects a NaN span.
    const double lb = VhGSDFLuminance(jb);
    const double span = VhGSDFLuminance(jw) - lb;
    if (!(span > 0.0))
        VH_THROW_MSG(VhArgErr, VhString::Format("DICOM curve from black Y %g to white Y %g",
                                                black[1], white[1])
                                   .CStr());
    VhVector samples(kCalibrationCurveSamples);
    for (int32_t i = 0; i < kCalibrationCurveSamples; ++i)
        samples[i] = (VhGSDFLuminance(jb + i / 255.0 * (jw - jb)) - lb) / span;
    out.SetValues(samples);
}

void CalibrationRec709Curve(VhCurveLinearization& out)
{
    VhVector samples(kCalibrationCurveSamples);
    for (int32_t i = 0; i < kCalibrationCurveSamples; ++i)
    {
        // Places the 256 samples on 0 to 1 inclusive; the last one is (1.099 / 1.099) raised to
        // the exponent, which is 1.
        const double x = i / 255.0;
        samples[i] =
            x < 0.018 ? x / 4.5 : std::pow((x + 0.099) / 1.099, kCalibrationRec709Exponent);
    }
    out.SetValues(samples);
}

// One gamma for all channels: the mean of the estimates, rounded to a tenth and held in 1..3. A
// mean of 2.234 becomes 22.34, then 22, then 2.2. The result is above 0, so the curve library
// takes it as a gamma and not as a curve code.
double CalibrationOwnGamma(VhMonitorTrafo* display)
{
    if (!display) VH_THROW_MSG(VhPtrInvalid, "the display's own gamma without a display model");
    VhVector gammas;
    VhEstimateRGBGamma(gammas, display);
    const double mean = gammas.Mean();
    return std::clamp(std::round(mean * 10.0) / 10.0, 1.0, 3.0);
}
} // namespace

MonitorCalibrationSettings::MonitorCalibrationSettings()
    : m_White(VhD50XYZ().Unshared()), m_Black(3, VhColorTypeXYZ, 0.0, 0.0, 0.0)
{
}

void MonitorCalibrationSettings::SetWhiteXYZ(const VhVector& color)
{
    m_White = CalibrationXYZ(color);
}

void MonitorCalibrationSettings::SetBlackXYZ(const VhVector& color)
{
    m_Black = CalibrationXYZ(color);
}

// At most one of the two luminance members is above 0, because each setter clears the other. The
// negated comparison turns away NaN as well as 0 and negative values; a luminance of 5 is stored
// as 10.
void MonitorCalibrationSettings::SetLuminance(double luminance)
{
    if (!(luminance > 0.0)) return;
    m_AbsoluteLuminance = std::max(luminance, kCalibrationMinLuminance);
    m_RelativeLuminance = 0.0;
}

void MonitorCalibrationSettings::SetRelativeLuminance(double factor)
{
    if (!(factor > 0.0)) return;
    m_RelativeLuminance = std::clamp(factor, 0.1, 1.0);
    m_AbsoluteLuminance = 0.0;
}

VhVector MonitorCalibrationSettings::GetTargetWhiteXYZ() const
{
    // The explicit white and D50 are returned at their own luminance. Only the daylight white
    // takes the absolute luminance here; AdaptWhite and GetTargetWhite apply the luminance
    // settings for every kind.
    if (m_WhiteKind < 0) return m_White.Unshared();
    if (m_WhiteKind == 0) return VhD50XYZ().Unshared();
    VhVector white = VhDaylightXYZ(m_WhiteKind).Unshared();
    white.SetType(VhColorTypeXYZ);
    if (m_AbsoluteLuminance > 0.0) CalibrationScaleToY(white, m_AbsoluteLuminance);
    return white;
}

VhWhiteRGBErrorFunc::VhWhiteRGBErrorFunc(VhTrafo* display, const VhVector& target)
    : m_Display(display), m_Target(CalibrationXYZ(target))
{
}

double VhWhiteRGBErrorFunc::Error(VhVector& residual, VhVector& point)
{
    if (!m_Display.Get()) VH_THROW_MSG(VhPtrInvalid, "white search without a display model");
    // The steps below write into the caller's point, so it is detached first to keep other holders
    // of the same data unchanged.
    point.Unshare();
    // Shifting all channels by the same amount removes brightness from the search: (200, 180, 150)
    // becomes (255, 235, 205). After the shift no channel exceeds 255, so the clip only has to
    // raise negative ones to 0.
    point.AddScalar(255.0 - point.Max(0, 2));
    point.Clip(0.0, 255.0, 0, 2);
    point.SetType(VhColorTypeRGB);
    VhVector c = CalibrationDisplayXYZ(m_Display.Get(), point);
    // With equal Y the residual measures chromaticity alone. A candidate whose Y is not above 0
    // stays unscaled and keeps its Y error.
    CalibrationScaleToY(c, m_Target[1]);
    residual =
        VhVector(3, VhColorTypeXYZ, m_Target[0] - c[0], m_Target[1] - c[1], m_Target[2] - c[2]);
    return residual.Norm();
}

MonitorCalibrator::~MonitorCalibrator()
{
    VhGamma::Delete(m_Gamma);
}

VhVector MonitorCalibrator::AdaptWhite(const VhVector& measuredWhite,
                                       const MonitorCalibrationSettings& settings)
{
    VhVector white = settings.GetTargetWhiteXYZ();
    // A measurement of a type that is not CIE is ignored, and the settings' white goes on
    // unchanged to the luminance step.
    if (VhIsCIEColorType(measuredWhite.GetType()))
    {
        const VhVector measured = CalibrationXYZ(measuredWhite);
        if (settings.GetWhiteKind() != 0)
            CalibrationScaleToY(white, measured[1]);
        else
            white = measured;
    }
    // The relative factor is tested first. With a measured Y of 120 a factor of 0.5 gives 60,
    // while an absolute 80 gives 80; here the absolute value is set even when it is above the
    // measured one.
    if (settings.GetRelativeLuminance() > 0.0)
        white.Scale(settings.GetRelativeLuminance());
    else if (settings.GetLuminance() > 0.0)
        CalibrationScaleToY(white, settings.GetLuminance());
    return white;
}

VhVector MonitorCalibrator::GetTargetBlack(const VhVector& displayBlack,
                                           const MonitorCalibrationSettings& settings)
{
    const VhVector& target = settings.GetBlackXYZ();
    // The display's black is returned in the colour type it came in, without conversion to XYZ.
    if (target[1] < 0.0) return displayBlack;
    const VhVector own = CalibrationXYZ(displayBlack);
    // The display reaches the wanted black or goes darker, so the target can be used exactly.
    if (own[1] <= target[1]) return target.Unshared();
    // The display is too bright for the target. The multiple of the target nearest to the
    // display's black in XYZ is used, which keeps the target's chromaticity: own (0.4, 0.5, 0.6)
    // and target (0.1, 0.1, 0.1) give 0.15 / 0.03 = 5, hence (0.5, 0.5, 0.5).
    if (target[1] > 0.0)
    {
        VhVector black = target.Unshared();
        black.Scale(CalibrationDot(own, target) / CalibrationDot(target, target));
        return black;
    }
    // A target with Y 0 gives no direction to follow, so the black is projected on the target
    // white instead. The white's own luminance cancels out in the projection.
    VhVector white = settings.GetTargetWhiteXYZ();
    if (white[1] > 0.0)
    {
        white.Scale(CalibrationDot(own, white) / CalibrationDot(white, white));
        return white;
    }
    return displayBlack;
}

VhVector MonitorCalibrator::GetTargetWhite(VhMonitorTrafo* display,
                                           const MonitorCalibrationSettings& settings)
{
    if (!display) VH_THROW_MSG(VhPtrInvalid, "target white without a display model");
    VhVector white;
    if (settings.GetWhiteKind() != 0)
    {
        // Only the chromaticity of the settings' white matters to the search, since the error
        // function scales each candidate to the target's Y. The search starts at full white.
        VhWhiteRGBErrorFunc error(display, settings.GetTargetWhiteXYZ());
        VhMinimizeHookePlus search;
        search.SetStartStep(25.0);
        search.SetMinStep(0.25);
        VhVector rgb = CalibrationRGB(255.0, 255.0, 255.0);
        search.Minimize(&error, rgb);
        rgb.SetType(VhColorTypeRGB);
        white = CalibrationDisplayXYZ(display, rgb);
    }
    else
        white = CalibrationDisplayXYZ(display, CalibrationRGB(255.0, 255.0, 255.0));
    if (settings.GetRelativeLuminance() > 0.0)
        white.Scale(settings.GetRelativeLuminance());
    else if (settings.GetLuminance() > 0.0 && settings.GetLuminance() < white[1])
        CalibrationScaleToY(white, settings.GetLuminance());
    return white;
}

void MonitorCalibrator::BuildTargetTrafo(VhRGBXYZCurveTrafo& out, VhMonitorTrafo* display,
                                         const MonitorCalibrationSettings& settings)
{
    if (!display) VH_THROW_MSG(VhPtrInvalid, "target display without a display model");
    const VhVector white = GetTargetWhite(display, settings);
    // The black is read from the model at device 0, 0, 0. White and black must both be known
    // before the tone curve, because the DICOM curve depends on them.
    const VhVector black =
        GetTargetBlack(CalibrationDisplayXYZ(display, CalibrationRGB(0.0, 0.0, 0.0)), settings);
    VhCurveLinearization tone;
    VhMonitorTargetToneCurve(tone, settings.GetToneCurve(), black, white, display);
    VhColorLinearization& curves = out.GetCurves();
    curves.SetColorType(VhColorTypeRGB);
    for (int32_t c = 0; c < 3; ++c)
        curves.GetCurve(c) = tone;
    out.SetWhite(white);
    out.SetBlack(black);
}

void MonitorCalibrator::ComputeCurves(VhMonitorTrafo* display, VhColorLinearization& out,
                                      const MonitorCalibrationSettings& settings, int32_t count)
{
    // One point would make the divisor count - 1 zero below.
    if (count < 2)
        VH_THROW_MSG(VhArgErr, VhString::Format("calibration curves from %d points", count).CStr());
    VhObjectPtr<VhRGBXYZCurveTrafo> target(new VhRGBXYZCurveTrafo(0, 0), true);
    BuildTargetTrafo(*target, display, settings);
    VhVector x(count);
    VhVector channels[3] = {VhVector(count), VhVector(count), VhVector(count)};
    for (int32_t i = 0; i < count; ++i)
    {
        // Gray position 0..1 with both ends included: with 11 points, i = 3 gives 0.3 and a gray
        // of 76.5 in each channel.
        const double q = static_cast<double>(i) / (count - 1);
        VhVector xyz;
        target->RGBToXYZ(xyz, CalibrationRGB(255.0 * q, 255.0 * q, 255.0 * q));
        xyz.SetType(VhColorTypeXYZ);
        VhVector device;
        // The model is run backwards: from the XYZ the target shows for this gray to the device
        // RGB that produces it. A null display never gets here, as BuildTargetTrafo has already
        // thrown.
        display->ConvertColor(device, VhColorTypeRGB, xyz);
        x[i] = q;
        for (int32_t c = 0; c < 3; ++c)
            channels[c][i] = device[c] / 255.0;
    }
    out.SetColorType(VhColorTypeRGB);
    for (int32_t c = 0; c < 3; ++c)
        FitCurve(out.GetCurve(c), x, channels[c]);
}

void MonitorCalibrator::FitChannelCurves(const VhMatrix& x, VhMatrix& y, VhColorLinearization& out,
                                         bool apply)
{
    if (x.GetRows() < 3 || y.GetRows() < 3 || x.GetCols() != y.GetCols() || x.GetCols() < 1)
        VH_THROW_MSG(VhDimMismatch,
                     VhString::Format("channel curves from %d x %d and %d x %d values", x.GetRows(),
                                      x.GetCols(), y.GetRows(), y.GetCols())
                         .CStr());
    out.SetColorType(VhColorTypeRGB);
    for (int32_t i = 0; i < 3; ++i)
    {
        VhVector xs = x.GetRow(i);
        VhVector ys = y.GetRow(i);
        // Sorting and scaling happen in place, so both rows are detached from the matrices first.
        xs.Unshare();
        ys.Unshare();
        // Each row is sorted on its own, so values are paired by rank and no longer by column.
        // This gives rising data for the fit even when the columns come in any order.
        VhSortVector(&xs).Sort();
        VhSortVector(&ys).Sort();
        const double top = xs.Max();
        if (!(top > 0.0))
            VH_THROW_MSG(VhDivZero,
                         VhString::Format("channel %d without a value above 0", i).CStr());
        // x is relative to its own largest value, y to the fixed device range: in a row with top
        // 200, an x of 100 becomes 0.5, as does a y of 127.5.
        xs.Divide(top);
        ys.Divide(255.0);
        xs.Clip(0.0, 1.0);
        ys.Clip(0.0, 1.0);
        FitCurve(out.GetCurve(i), xs, ys);
    }
    if (!apply) return;
    // Runs after the loop because the columns need all three curves, and because y's rows are
    // inputs of the fits until then.
    for (int32_t j = 0; j < x.GetCols(); ++j)
    {
        VhVector column = x.GetColumn(j);
        column.SetType(VhColorTypeRGB);
        y.SetColumn(j, out.ApplyForward(column));
    }
}

void MonitorCalibrator::FitCurve(VhCurveLinearization& curve, const VhVector& x, const VhVector& y)
{
    if (x.GetSize() >= kCalibrationSmoothFitPoints)
        curve.Fit(x, y, VhCurveLinearization::FitSmoothSpline, kCalibrationCurveSamples);
    else
        curve.FitPower(x, y, kCalibrationCurveSamples);
    const VhVector samples = curve.GetValues();
    const int32_t m = samples.GetSize();
    // Without two samples there is no step to limit, and an empty curve would divide by zero
    // below.
    if (m < 2) return;
    // For 256 samples the steps are held between about 0.0004 and 0.039, around an even step of
    // about 0.0039. The lower limit above 0 keeps the curve rising, without flat parts.
    curve.SetValues(VhRegularizeSpacing(samples, 0.1 / m, 10.0 / m));
}

void MonitorCalibrator::ResetGamma()
{
    // A separate object is written, so a ramp held in m_Gamma is not replaced. It is deleted on
    // every way out, including the rethrows; GetMonitor sits inside the try because it may have to
    // create m_Gamma.
    VhGamma* identity = VhGamma::Create();
    try
    {
        identity->SetMonitor(GetMonitor());
        identity->Write();
    }
    catch (const VhError& error)
    {
        VhGamma::Delete(identity);
        if (error.GetCode() != VhVideocardHasNoGammaTable) throw;
        return;
    }
    catch (...)
    {
        VhGamma::Delete(identity);
        throw;
    }
    VhGamma::Delete(identity);
}

VhGamma* MonitorCalibrator::GetGamma()
{
    // The calibrator keeps ownership: callers use the pointer but must not delete it.
    if (!m_Gamma) m_Gamma = VhGamma::Create();
    return m_Gamma;
}

void MonitorCalibrator::SetMonitor(int32_t monitor)
{
    VhGamma* gamma = GetGamma();
    if (gamma->GetMonitor() != monitor) gamma->SetMonitor(monitor);
}

int32_t MonitorCalibrator::GetMonitor()
{
    return GetGamma()->GetMonitor();
}

void MonitorCalibrator::LoadGamma(VhTrafo* trafo)
{
    // Only the Windows gamma class can be filled from a transform; another kind of gamma object
    // gives VhUndefProc before anything is changed.
    auto* ramp = dynamic_cast<VhWinGamma*>(GetGamma());
    if (!ramp) VH_THROW_MSG(VhUndefProc, "the platform's gamma ramp cannot be filled");
    ramp->SetFromTrafo(trafo);
    ramp->Write();
}

void MonitorCalibrator::ReadGammaCurves(VhColorLinearization& out)
{
    auto* ramp = dynamic_cast<VhWinGamma*>(GetGamma());
    if (!ramp) VH_THROW_MSG(VhUndefProc, "the platform's gamma ramp cannot be read as curves");
    // Read comes before GetCurve so that the curves show the card's present ramp and not what the
    // object last held.
    ramp->Read();
    out.SetColorType(VhColorTypeRGB);
    for (int32_t c = 0; c < 3; ++c)
    {
        VhVector samples;
        ramp->GetCurve(c, samples);
        out.GetCurve(c).SetValues(samples);
    }
}

void VhMonitorTargetToneCurve(VhCurveLinearization& out, double value, const VhVector& black,
                              const VhVector& white, VhMonitorTrafo* display)
{
    // The curve codes are chosen by their truncated value - 0.5, as the stored targets write them.
    const auto k = static_cast<int32_t>(std::trunc(value - 0.5));
    // For negative values this rounds to the nearest code: -12 becomes -12.5 and truncates to -12,
    // and -11.6 becomes -12.1 and also gives -12. A positive value gives 0 or more and so never
    // matches a case: 2.2 becomes 1.7, then 1.
    switch (k)
    {
    case -22:
        out.SetCurveCode(VhCurveLinearization::LightnessToLuminance);
        return;
    case -20:
    case -14:
        CalibrationRec709Curve(out);
        return;
    case -18:
    case -16:
        out.SetCurveCode(kCalibrationRec709Exponent);
        return;
    case -12:
        CalibrationDicomCurve(out, black, white);
        return;
    case -6:
        CalibrationLightnessCurve(out, 1.0, 0.69, 1.0);
        return;
    case -8:
        CalibrationLightnessCurve(out, 0.9, 0.59, 0.95);
        return;
    case -10:
        CalibrationLightnessCurve(out, 0.8, 0.525, 0.8);
        return;
    // The only case that uses the display; without a model it throws VhPtrInvalid.
    case -1:
        out.SetCurveCode(CalibrationOwnGamma(display));
        return;
    default:
        // Passes the original value, not the truncated k, so a gamma of 2.2 keeps its fraction.
        out.SetCurveCode(value);
        return;
    }
}
