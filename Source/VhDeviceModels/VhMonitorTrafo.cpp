/*
 * Models a display as a chain of stages between device RGB and XYZ and fits those stages to
 * measured patches. Both directions skip a stage whose pointer is null, so a partly fitted model
 * still converts. The fits build on each other: the tone curves are fitted to colours taken back
 * through the matrix, and the correction to colours taken back through matrix and tone curves, so
 * primaries come first and the correction after both. The correction is a least-squares model of
 * what the curves and matrix leave over, and its inverse refers to the same fitted object.
 */
#include "VhMonitorTrafo.h"

#include "VhColors.h"
#include "VhError.h"
#include "VhInvColorTrafo.h"
#include "VhLinearizationCurveTools.h"
#include "VhMathSort.h"
#include "VhOptimizeColorants.h"
#include "VhStandardColors.h"
#include "VhStatistics.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kMonitorDefaultGamma = 2.0;
// Patches whose channels differ by at most this count as gray for the tone curves.
constexpr double kMonitorGraySpread = 0.5;
// More gray patches than this get the smoothing fit, fewer the gamma fit.
constexpr int32_t kMonitorSmoothFitGrays = 9;
constexpr int32_t kMonitorCurveSamples = 256;
// From 30 to 49 samples the correction works with 12 terms and from 50 on with 24, so the samples
// are at least twice the terms in both ranges.
constexpr int32_t kMonitorMinCorrectionSamples = 30;
constexpr double kMonitorMinRange = 1e-8;

VhVector MonitorRGB(double r, double g, double b)
{
    return VhVector(3, VhColorTypeRGB, r, g, b);
}

// Refuses an empty set as well as a wrong shape, so code after this check can rely on at least one
// patch and on matching columns.
void MonitorRequireDevice(const VhMatrix& device, const VhMatrix& measured, const char* what)
{
    if (device.GetRows() != 3 || device.GetCols() != measured.GetCols() || device.GetCols() < 1)
        VH_THROW_MSG(VhDimMismatch,
                     VhString::Format("%s from %d x %d device and %d measured colours", what,
                                      device.GetRows(), device.GetCols(), measured.GetCols())
                         .CStr());
}

// A measured colour in the matrix model's linear RGB; as XYZ without a matrix.
VhVector MonitorLinearRGB(VhRGBXYZMatrixTrafo* matrix, const VhVector& measured)
{
    VhVector rgb = VhConvertColor(VhColorTypeXYZ, measured);
    if (matrix)
    {
        VhVector out;
        matrix->XYZToRGB(out, rgb);
        rgb = out;
    }
    return rgb;
}

// Minimum, then divided by the new maximum; a flat series stays at 0.
void MonitorNormalise(VhVector& v)
{
    // The series 2, 5, 12 becomes 0, 3, 10 and then 0, 0.3, 1. The maximum must be read after the
    // subtraction, or the top would not reach 1.
    v.SubtractScalar(v.Min());
    const double top = v.Max();
    if (top > 0.0) v.Divide(top);
}

void MonitorSort(VhVector& v)
{
    VhSortVector(&v).Sort();
}

// Curves of 'RGB ' with every curve the gamma.
VhColorLinearization* MonitorGammaCurves(double gamma)
{
    // The caller owns the returned object; the callers here hand it to an adopting VhObjectPtr.
    auto* curves = new VhColorLinearization(VhColorTypeRGB);
    for (int32_t c = 0; c < 3; ++c)
        curves->GetCurve(c).SetCurveCode(gamma);
    return curves;
}
} // namespace

VhMonitorTrafo::VhMonitorTrafo() : VhColorTrafo(VhColorTypeRGB, VhColorTypeXYZ)
{
    Reset();
}

VhVector& VhMonitorTrafo::RGBToXYZ(VhVector& out, const VhVector& rgb)
{
    // Works on a local vector, so out is written only at the end and may be the same object as
    // rgb.
    VhVector v(rgb);
    v.SetType(VhColorTypeRGB);
    if (m_OutputCurves.Get()) v = m_OutputCurves->ApplyForward(v);
    if (m_Correction.Get()) v = m_Correction->Apply(v);
    if (m_ToneCurves.Get()) v = m_ToneCurves->ApplyForward(v);
    // The matrix gets a vector marked as RGB whatever type the optional stages left on it.
    v.SetType(VhColorTypeRGB);
    if (m_Matrix.Get()) return m_Matrix->RGBToXYZ(out, v);
    return VhColorTrafo::RGBToXYZ(out, v);
}

VhVector& VhMonitorTrafo::XYZToRGB(VhVector& out, const VhVector& xyz)
{
    // Collects the result in a local vector, so xyz is no longer needed when out is assigned.
    VhVector v;
    if (m_Matrix.Get())
        m_Matrix->XYZToRGB(v, xyz);
    else
        VhColorTrafo::XYZToRGB(v, xyz);
    v.SetType(VhColorTypeRGB);
    // The order mirrors RGBToXYZ: the stage applied last there is undone first here.
    if (m_ToneCurves.Get()) v = m_ToneCurves->ApplyInverse(v);
    if (m_InverseCorrection.Get()) v = m_InverseCorrection->Apply(v);
    if (m_OutputCurves.Get()) v = m_OutputCurves->ApplyInverse(v);
    v.SetType(VhColorTypeRGB);
    out = v;
    return out;
}

void VhMonitorTrafo::Reset()
{
    // The matrix is made here if it is missing, so after Reset only the two correction pointers
    // are null.
    ResetMatrix();
    ResetToneCurves();
    m_Correction = VhObjectPtr<VhTrafo>();
    m_InverseCorrection = VhObjectPtr<VhTrafo>();
    ResetOutputCurves();
}

void VhMonitorTrafo::ResetMatrix()
{
    if (!m_Matrix.Get())
        m_Matrix = VhObjectPtr<VhRGBXYZMatrixTrafo>(new VhRGBXYZMatrixTrafo(0, 0), true);
    // All three primaries are read through the model as it stands before anything is set, because
    // each setter below may change what RGBToXYZ returns.
    VhVector red, green, blue;
    m_Matrix->RGBToXYZ(red, MonitorRGB(255, 0, 0));
    m_Matrix->RGBToXYZ(green, MonitorRGB(0, 255, 0));
    m_Matrix->RGBToXYZ(blue, MonitorRGB(0, 0, 255));
    m_Matrix->SetPrimaries(red, green, blue);
    m_Matrix->SetBlack(VhVector(3, VhColorTypeXYZ, 0.0, 0.0, 0.0));
    m_Matrix->SetWhite(VhD50XYZ());
}

void VhMonitorTrafo::ResetToneCurves()
{
    SetToneCurveGamma(kMonitorDefaultGamma);
}

void VhMonitorTrafo::ResetOutputCurves()
{
    m_OutputCurves = VhObjectPtr<VhColorLinearization>(MonitorGammaCurves(1.0), true);
}

void VhMonitorTrafo::SetToneCurveGamma(double gamma)
{
    // Puts a new object in place instead of changing the old one, so a pointer got earlier from
    // GetLinearization no longer belongs to this model.
    m_ToneCurves = VhObjectPtr<VhColorLinearization>(MonitorGammaCurves(gamma), true);
}

void VhMonitorTrafo::SetOutputCurves(const VhColorLinearization& curves)
{
    m_OutputCurves = VhObjectPtr<VhColorLinearization>(new VhColorLinearization(curves), true);
}

void VhMonitorTrafo::SetPrimariesFromMeasurements(const VhMatrix& device, const VhMatrix& measured)
{
    MonitorRequireDevice(device, measured, "display primaries");
    const VhVector corners[5] = {MonitorRGB(255, 0, 0), MonitorRGB(0, 255, 0),
                                 MonitorRGB(0, 0, 255), MonitorRGB(255, 255, 255),
                                 MonitorRGB(0, 0, 0)};
    // The nearest patch is taken however far away it is, and one patch can serve several corners.
    // A set without pure black, for example, uses its closest patch as black.
    VhVector found[5];
    for (int32_t i = 0; i < 5; ++i)
        found[i] = VhConvertColor(VhColorTypeXYZ,
                                  measured.GetColumn(VhFindNearestColumn(device, corners[i])));
    // Only a missing matrix is reset; an existing one has its primaries, white and black replaced
    // below.
    if (!m_Matrix.Get()) ResetMatrix();
    m_Matrix->SetPrimaries(found[0], found[1], found[2]);
    m_Matrix->SetWhite(found[3]);
    m_Matrix->SetBlack(found[4]);
}

void VhMonitorTrafo::FitToneCurves(const VhMatrix& device, const VhMatrix& measured)
{
    MonitorRequireDevice(device, measured, "display tone curves");
    std::vector<double> xs;
    std::vector<VhVector> linear;
    for (int32_t j = 0; j < device.GetCols(); ++j)
    {
        const VhVector d = device.GetColumn(j);
        // A patch of 128, 128, 128.4 counts as gray, one of 128, 128, 129 does not.
        if (d.Max() - d.Min() > kMonitorGraySpread) continue;
        xs.push_back(d.Mean());
        linear.push_back(MonitorLinearRGB(m_Matrix.Get(), measured.GetColumn(j)));
    }
    const int32_t n = static_cast<int32_t>(xs.size());
    VhVector x(n, 0, xs.data());
    VhVector channels[3] = {VhVector(n), VhVector(n), VhVector(n)};
    for (int32_t k = 0; k < n; ++k)
        for (int32_t c = 0; c < 3; ++c)
            channels[c][k] = linear[static_cast<size_t>(k)][c];
    if (n > 0)
    {
        // Gray levels 0, 51 and 255 become 0, 0.2 and 1; an all-black series keeps its zeros
        // instead of being divided by zero.
        const double top = x.Max();
        if (top > 0.0) x.Divide(top);
    }
    // Levels and channels are sorted separately, so they are paired by rank and not by patch. A
    // measured value that drops although the device level rises is thereby put back in ascending
    // order.
    MonitorSort(x);
    if (!m_ToneCurves.Get()) ResetToneCurves();
    // Fits into a copy and assigns it at the end, so a fit that throws leaves the present tone
    // curves as they were.
    VhColorLinearization curves(*m_ToneCurves);
    for (int32_t c = 0; c < 3; ++c)
    {
        if (n > 0) MonitorNormalise(channels[c]);
        MonitorSort(channels[c]);
        if (n > kMonitorSmoothFitGrays)
            curves.GetCurve(c).Fit(x, channels[c], VhCurveLinearization::FitSmoothSpline,
                                   kMonitorCurveSamples);
        else
            curves.GetCurve(c).FitPower(x, channels[c], kMonitorCurveSamples);
    }
    VhRegularizeCurveSteps(curves, 0.01, 10.0);
    *m_ToneCurves = curves;
}

void VhMonitorTrafo::FitCorrection(const VhMatrix& device, const VhMatrix& measured)
{
    if (device.GetRows() != 3) return;
    MonitorRequireDevice(device, measured, "display correction");
    VhVector white = MonitorRGB(255, 255, 255);
    // Output curves that lower white also lower the limit for the patches below.
    if (m_OutputCurves.Get()) white = m_OutputCurves->ApplyForward(white);
    VhMatrix sources(3, device.GetCols(), VhColorTypeRGB);
    VhMatrix targets(3, device.GetCols(), VhColorTypeRGB);
    int32_t count = 0;
    for (int32_t j = 0; j < device.GetCols(); ++j)
    {
        VhVector d = device.GetColumn(j);
        d.SetType(VhColorTypeRGB);
        // One channel more than 1 above the calibrated white is enough to leave the patch out.
        // With identity output curves the limit is 256, so patches on 0..255 all stay.
        if (d[0] > white[0] + 1.0 || d[1] > white[1] + 1.0 || d[2] > white[2] + 1.0) continue;
        if (m_OutputCurves.Get()) d = m_OutputCurves->ApplyInverse(d);
        // The measured colour is taken back through matrix and tone curves, to the point where
        // RGBToXYZ has the correction's output. Refitting either of them later therefore makes the
        // correction out of date.
        VhVector t = MonitorLinearRGB(m_Matrix.Get(), measured.GetColumn(j));
        t.SetType(VhColorTypeRGB);
        if (m_ToneCurves.Get()) t = m_ToneCurves->ApplyInverse(t);
        d.SetType(VhColorTypeRGB);
        t.SetType(VhColorTypeRGB);
        // Kept patches are packed to the front, so count and not j is the column.
        sources.SetColumn(count, d);
        targets.SetColumn(count, t);
        ++count;
    }
    if (count < kMonitorMinCorrectionSamples)
    {
        // An earlier correction is dropped too, since it belongs to the earlier curves and matrix.
        m_Correction = VhObjectPtr<VhTrafo>();
        m_InverseCorrection = VhObjectPtr<VhTrafo>();
        return;
    }
    // The matrices were made for all patches; without the cut the unused columns would enter the
    // fit as samples.
    sources.Resize(3, count);
    targets.Resize(3, count);
    VhObjectPtr<VhRGBMinSqrCorrectionTrafo> correction(new VhRGBMinSqrCorrectionTrafo, true);
    correction->SetParamTrafo(new VhRGBCorrectionParamTrafo, true);
    correction->Fit(sources, targets, VhMatrix(), nullptr);
    VhObjectPtr<VhInvColorTrafo> inverse(new VhInvColorTrafo, true);
    // The inverse works on the fitted object itself, so the two members belong together and are
    // replaced together.
    inverse->SetRefTrafo(correction.Get(), false);
    m_Correction = VhObjectPtr<VhTrafo>(correction.Get());
    m_InverseCorrection = VhObjectPtr<VhTrafo>(inverse.Get());
}

void VhMonitorTrafo::FitPrimaries(const VhMatrix& device, const VhMatrix& measured, bool zeroBlack)
{
    // A wrong row count returns quietly before the check, so here VhDimMismatch comes only from
    // the column counts.
    if (device.GetRows() != 3 || !m_Matrix.Get()) return;
    MonitorRequireDevice(device, measured, "display primaries");
    VhMatrix linear(3, device.GetCols(), VhColorTypeRGB);
    for (int32_t j = 0; j < device.GetCols(); ++j)
    {
        VhVector d = device.GetColumn(j);
        d.SetType(VhColorTypeRGB);
        if (m_OutputCurves.Get()) d = m_OutputCurves->ApplyForward(d);
        if (m_ToneCurves.Get()) d = m_ToneCurves->ApplyForward(d);
        d.SetType(VhColorTypeRGB);
        linear.SetColumn(j, d);
    }
    VhOptimizeColorants fit;
    // The fit gets the member's own matrix model, with the channel correction taking no part in
    // the device values.
    fit.Fit(m_Matrix.Get(), linear, measured, zeroBlack);
}

VhRGBCorrectionParamTrafo::VhRGBCorrectionParamTrafo() : VhPolynomSrc2ParamTrafo(3, 1) {}

VhVector VhRGBCorrectionParamTrafo::Apply(const VhVector& in)
{
    if (in.GetSize() < 3)
        VH_THROW_MSG(VhDimMismatch,
                     VhString::Format("channel correction of %d values", in.GetSize()).CStr());
    // The number of terms follows the fit's sample count, so fitted coefficients only match while
    // m_Range stays that of the fit.
    const bool cubic = m_Range.sampleCount >= kMinSamplesForCubicTerms;
    VhVector terms(cubic ? 24 : 12);
    const double range = m_Range.dataMax - m_Range.dataMin;
    // The vector already has its full length here, so a flat data range still gives the expected
    // number of terms.
    if (range <= kMonitorMinRange) return terms;
    double x[3];
    for (int32_t c = 0; c < 3; ++c)
        x[c] = (in[c] - m_Range.dataMin) / range;
    const double spread =
        (std::max({in[0], in[1], in[2]}) - std::min({in[0], in[1], in[2]})) / range;
    int32_t k = 0;
    for (int32_t j = 0; j < 3; ++j)
    {
        const int32_t p = (j + 2) % 3;
        const int32_t n = (j + 1) % 3;
        // The weight is 0 at both ends of the channel and largest, 0.25, in its middle. The four
        // corner products of the other two channels add up to 1, so they only distribute this
        // weight.
        const double w = x[j] * (1.0 - x[j]);
        const double corners[4] = {w * x[n] * x[p], w * x[n] * (1.0 - x[p]),
                                   w * x[p] * (1.0 - x[n]), w * (1.0 - x[n]) * (1.0 - x[p])};
        // With x = (1, 0.5, 0) and a spread of 1, only channel 1 has a weight; its p is channel 0
        // and its n channel 2, so its third term is 0.25 and all the others are 0.
        for (const double t : corners)
            terms[k++] = t * spread;
        if (!cubic) continue;
        // The factor changes sign at the channel's middle, which lets the fit treat the lower and
        // upper half differently. Each channel's four extra terms follow its first four, so a
        // channel takes 8 places in a row.
        for (const double t : corners)
            terms[k++] = t * (2.0 * x[j] - 1.0) * spread;
    }
    return terms;
}

VhVector VhRGBMinSqrCorrectionTrafo::Apply(const VhVector& in)
{
    VhVector out(in);
    // The values are changed below, so the copy must not share its storage with the input.
    out.Unshare();
    const VhVector delta = VhMinSqrTrafo::Apply(in);
    // Stops at the shorter of the two vectors; further input values pass through unchanged.
    for (int32_t c = 0; c < out.GetSize() && c < delta.GetSize(); ++c)
        out[c] += delta[c];
    return out;
}

void VhRGBMinSqrCorrectionTrafo::Fit(const VhMatrix& sources, const VhMatrix& targets,
                                     const VhMatrix& weights, VhProgress* progress)
{
    // Fitting the difference means that terms of zero, as for grays, leave the input as it is
    // instead of pulling it to zero.
    VhMatrix difference = VhSubtractMatrices(targets, sources);
    difference.SetType(targets.GetType());
    VhMinSqrTrafo::Fit(sources, difference, weights, progress);
}
