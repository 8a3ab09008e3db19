/*
 * Computes one tone curve per device channel and wraps the curves in a profile. The data are the
 * prepared measurements or, when "DstProfile" yields a transform, single-channel ramps run through
 * it. "LinearizationType" then picks gray balance, a direct fit or a metric with tone value aims,
 * and each path leaves its result in the same curves object. Composition with the source, the
 * slope limits and the smoothing then change that object in this order before the profile is built
 * from it.
 */
#include "AmbrixProfiler.h"

#include "VhBuildColorModel.h"
#include "VhCalcColorLinearization.h"
#include "VhCalcGrayBalanceCurves.h"
#include "VhColorDifference.h"
#include "VhColorLinearization.h"
#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhICCProfileAuto.h"
#include "VhLinearization.h"
#include "VhLinearizationCurveTools.h"
#include "VhMathSort.h"
#include "VhObjectPtr.h"
#include "VhProgress.h"
#include "VhTrafoList.h"

#include <utility>

namespace
{
// Steps of the single-channel ramps that stand for a device model's data.
constexpr int32_t kLinearizationRampSteps = 21;
constexpr int32_t kLinearizationCurvePoints = VhCurveLinearization::FittedSamples;

VhVector LinearizationNumbers(const VhString& text)
{
    return VhParseColor(VhColorClassNorm, text, false);
}

// Every channel alone from the type's white to its full tone, the others at white.
VhMatrix LinearizationChannelRamps(VhColorType type)
{
    const VhVector white = VhWhiteColor(type);
    const int32_t channels = white.GetSize();
    // The columns are grouped by channel, 21 to each, so four channels give 84. Column 1 * 21 + 10
    // holds channel 1 halfway between white and full tone.
    VhMatrix ramps(channels, channels * kLinearizationRampSteps, type);
    for (int32_t channel = 0; channel < channels; ++channel)
    {
        const VhVector full = VhChannelColor(type, channel);
        for (int32_t step = 0; step < kLinearizationRampSteps; ++step)
        {
            // Dividing by 20 and not 21 lets the last step reach t = 1, the full tone.
            const double t = double(step) / (kLinearizationRampSteps - 1);
            for (int32_t i = 0; i < channels; ++i)
                ramps(i, channel * kLinearizationRampSteps + step) =
                    white.GetValue(i) + t * (full.GetValue(i) - white.GetValue(i));
        }
    }
    return ramps;
}

// Fits channel's curve through the sorted pairs, both divided by the largest input.
void LinearizationFitChannel(VhColorLinearization& curves, int32_t channel, VhVector x, VhVector y)
{
    // Each vector is sorted on its own, so the smallest x meets the smallest y whatever the order
    // of the patches. The pairs then rise together, and a reversal in the data does not reach the
    // fit. Both are by-value copies, so the caller's rows stay in order.
    VhSortVector(&x).Sort();
    VhSortVector(&y).Sort();
    // Both vectors are divided by the top of x, which keeps y on the scale of x: with a top of
    // 100, a y of 80 becomes 0.8. The check keeps the division away from zero. y needs at least as
    // many values as x.
    const double top = x.Max();
    if (top <= 0.0)
        VH_THROW_MSG(VhArgErr, VhString::Format("no tone above 0 in channel %d", channel).CStr());
    for (int32_t i = 0; i < x.GetSize(); ++i)
    {
        x[i] /= top;
        y[i] /= top;
    }
    curves.GetCurve(channel).Fit(x, y, VhCurveLinearization::FitSmoothSpline,
                                 kLinearizationCurvePoints);
}
} // namespace

// The gray balance names are searched for anywhere in the text and tested first; the exact text
// then sets the flags or aimOnly. "G7-GrayBalance+NPDC" gives the G7 aim with flags 14, while
// another text containing "G7" keeps the default flags. Without such a name, "Curves" selects the
// direct fit, "Density" the density metric, and other text is read as the metric's number.
AmbrixLinearizationMethod AmbrixParseLinearizationType(const VhString& text)
{
    AmbrixLinearizationMethod method;
    for (const auto& [aim, name] : {std::pair{VhCalcGrayBalanceCurves::CurveG7, "G7"},
                                    std::pair{VhCalcGrayBalanceCurves::CurveTR015, "TR015"}})
    {
        if (text.Find(name) < 0) continue;
        const VhString prefix = name;
        method.kind = AmbrixLinearizationMethod::GrayBalance;
        method.aimCurve = aim;
        if (text == prefix + "-GrayBalance")
            method.flags = 1;
        else if (text == prefix + "-GrayBalance+NPDC")
            method.flags = 14;
        else if (text == prefix + "-NPDC-Target")
            method.aimOnly = true;
        return method;
    }
    if (text == "Curves")
        method.kind = AmbrixLinearizationMethod::Curves;
    else
        method.metric = text == "Density" ? VhColorDifference::Density : text.ToLong();
    return method;
}

// Returns one column per aim point, with the nominal tone in row 0 and the tone value increase to
// add in row 1, both as fractions of 1. A per-channel option replaces the general points
// altogether.
VhMatrix AmbrixProfiler::GetTVIAimPoints(int32_t channel)
{
    const VhVector t50 = LinearizationNumbers(GetOption("LinearizationTVI", "0 0 0 0"));
    const VhVector t25 = LinearizationNumbers(GetOption("LinearizationTVI25", ""));
    const VhVector t75 = LinearizationNumbers(GetOption("LinearizationTVI75", ""));
    const auto value = [channel](const VhVector& values, double fallback)
    { return channel < values.GetSize() ? values.GetValue(channel) : fallback; };
    const double mid = value(t50, 0.0);
    VhMatrix points(2, 5);
    const double tones[5] = {0.0, 0.25, 0.5, 0.75, 1.0};
    // Where the quarter tones have no value for this channel they get 0.75 of the middle one, as
    // on a parabola that is 0 at both ends (4 * 0.25 * 0.75 = 0.75). A middle value of 20 gives 15
    // on either side, stored as 0.15, 0.20 and 0.15. The ends stay at 0, so paper and full tone
    // are not moved.
    const double tvi[5] = {0.0, value(t25, 0.75 * mid), mid, value(t75, 0.75 * mid), 0.0};
    for (int32_t i = 0; i < 5; ++i)
    {
        points(0, i) = tones[i];
        points(1, i) = tvi[i] * 0.01;
    }
    const VhString key = VhString::Format("LinearizationTVIChannel%d", channel);
    const VhVector pairs = LinearizationNumbers(GetOption(key, ""));
    if (pairs.GetSize() == 0) return points;
    const int32_t count = pairs.GetSize();
    // Tones sit at even positions and increases at odd ones, so the count must be even and the
    // second and the last number 0. "0 0 40 18 100 0" passes and gives the tones 0, 0.4 and 1 with
    // increases of 0, 0.18 and 0.
    if (count % 2 != 0 || count < 4 || pairs.GetValue(1) != 0.0 || pairs.GetValue(count - 1) != 0.0)
        VH_THROW_MSG(VhArgErr, VhString::Format("\"%s\" needs pairs of tone and TVI, at least two, "
                                                "starting and ending with a TVI of 0",
                                                key.CStr())
                                   .CStr());
    points = VhMatrix(2, count / 2);
    for (int32_t i = 0; i < count / 2; ++i)
    {
        points(0, i) = pairs.GetValue(2 * i) * 0.01;
        points(1, i) = pairs.GetValue(2 * i + 1) * 0.01;
    }
    return points;
}

void AmbrixProfiler::CalcLinearizationDeviceLink(VhProgress* progress)
{
    VhMatrix device = m_DeviceValues;
    VhMatrix measured = m_MeasuredValues;
    device.Unshare();
    measured.Unshare();
    VhObjectPtr<VhColorLinearization> curves(new VhColorLinearization, true);
    VhObjectPtr<VhICCProfileAuto> profile(new VhICCProfileAuto, true);
    VhSubProgress sub(progress, 0.0, 1.0);
    VhMatrix adaptation;
    PrepareMeasurementData(device, measured, adaptation, nullptr);
    // Spectra keep their type here, because a spectrum cannot be recovered from Lab.
    if (VhIsCIEColorType(measured.GetType()) && !VhIsSpectralColorType(measured.GetType()))
        measured = VhConvertColorMatrix(VhColorTypeLab, measured);

    const AmbrixLinearizationMethod method =
        AmbrixParseLinearizationType(GetOption("LinearizationType", "0"));
    VhVector limits =
        VhParseColor(VhColorClassDevice, GetOption("InkLimitChannel", "100 100 100 100"), false);
    limits.SetType(VhDeviceColorType(limits.GetSize()));

    VhObjectPtr<VhTrafo> source(GetOptionTrafo("SrcProfile", 3, VhICCOwnTables), true);
    // The source is put in front of the model and behind the curves, so it has to map a colour
    // type onto itself. One that does not is dropped without an error.
    if (source.Get() && source->GetDstType(source->GetSrcType()) != source->GetSrcType())
        source = VhObjectPtr<VhTrafo>();
    VhObjectPtr<VhTrafo> model(GetOptionTrafo("DstProfile", 3, VhICCOwnTables), true);
    if (model.Get())
    {
        if (source.Get())
            model = VhObjectPtr<VhTrafo>(new VhTrafoList(source.Get(), model.Get()), true);
        // The adaptation needs the real samples, so it has to come before the ramps replace them
        // just below. Without measurements the model is used as it is.
        if (measured.GetCols() > 0)
            model = VhObjectPtr<VhTrafo>(VhAdaptTrafoToMeasurements(model.Get(), device, measured),
                                         true);
        // From here on device and measured hold the ramps and the colours the model predicts for
        // them. The curve calculation sees only these, and they are also what StoreMeasurementData
        // receives at the end.
        device = LinearizationChannelRamps(model->GetSrcType());
        measured = model->ApplyMatrix(device);
        if (VhIsCIEColorType(measured.GetType()))
            measured = VhConvertColorMatrix(VhColorTypeLab, measured);
    }
    curves->SetColorType(device.GetType());
    const int32_t channels = device.GetRows();

    switch (method.kind)
    {
    case AmbrixLinearizationMethod::GrayBalance:
    {
        // A model from "DstProfile" is reused; without one it is built from the samples, since the
        // calculation below works on a model.
        if (!model.Get())
            model = VhObjectPtr<VhTrafo>(VhBuildColorModel(device, measured, 0, nullptr), true);
        VhCalcGrayBalanceCurves balance(model.Get(), false);
        balance.SetParameters(GetOption("LinearizationReduceGrayLimit", "0").ToDouble(), limits);
        balance.SetCurveType(method.aimCurve);
        if (method.aimOnly)
            balance.ComputeAimDensityCurves(*curves);
        else
            balance.Compute(*curves, method.flags);
        break;
    }
    case AmbrixLinearizationMethod::Curves:
        // Row n of the measured values is taken as the output tone of device channel n, so there
        // must be at least one measured row per channel.
        for (int32_t channel = 0; channel < channels; ++channel)
            LinearizationFitChannel(*curves, channel, device.GetRow(channel),
                                    measured.GetRow(channel));
        break;
    default:
    {
        VhObjectPtr<VhTrafo> reference(GetOptionTrafo("RefProfile", 3, VhICCOwnTables), true);
        // With a reference the aim is the colour it gives for the same device values. The break
        // leaves the switch, so the tone value options and the refit below play no part.
        if (reference.Get())
        {
            VhMatrix wanted = reference->ApplyMatrix(device);
            if (VhIsCIEColorType(wanted.GetType()))
                wanted = VhConvertColorMatrix(VhColorTypeLab, wanted);
            VhCalcRefColorLinearization(device, measured, device, wanted).Compute(*curves);
            break;
        }
        // Limits for another number of channels, such as the default four with a three-channel
        // device, are replaced by a default colour of the device type.
        if (limits.GetSize() != channels) limits = VhDefaultColor(device.GetType(), 0);
        VhColorLinearization linearization(device.GetType());
        VhCalcInkLimitColorLinearization calculator(device, measured, limits);
        calculator.SetMetric(method.metric);
        calculator.Compute(linearization);
        for (int32_t channel = 0; channel < channels; ++channel)
        {
            // The aim: the tone each nominal tone should print; then the device value that
            // prints it.
            const VhMatrix points = GetTVIAimPoints(channel);
            const VhVector tones = points.GetRow(0);
            // The printed tone is the nominal tone plus its increase: 0.5 with an increase of 0.2
            // asks for 0.7.
            VhVector printed = tones;
            for (int32_t i = 0; i < printed.GetSize(); ++i)
                printed[i] += points(1, i);
            VhCurveLinearization aim;
            aim.Fit(tones, printed, VhCurveLinearization::FitSmoothSpline,
                    kLinearizationCurvePoints);
            VhVector composed = aim.GetValues();
            const VhCurveLinearization& toDevice = linearization.GetCurve(channel);
            // Chains the two curves: the aim gives the tone wanted, and toDevice the device value
            // that prints it. A nominal 0.5 that should print as 0.7 thus ends as the device value
            // found for 0.7.
            for (int32_t i = 0; i < composed.GetSize(); ++i)
                composed[i] = toDevice.Evaluate(composed[i]);
            curves->GetCurve(channel).SetValues(composed);
        }
        // Evaluated for all channels before the loop, which overwrites the curves one by one. The
        // refit replaces each composed curve by a smooth one through the tones that occur in the
        // data.
        const VhMatrix output = curves->ApplyMatrix(device);
        for (int32_t channel = 0; channel < channels; ++channel)
            LinearizationFitChannel(*curves, channel, device.GetRow(channel),
                                    output.GetRow(channel));
        break;
    }
    }

    if (source.Get())
    {
        // The chain holds a copy because VhSampleChannelCurves writes its result into curves while
        // the chain is being read. The copy comes first and the source second, so the new curves
        // contain the effect of both.
        VhObjectPtr<VhColorLinearization> copy(new VhColorLinearization(*curves), true);
        VhObjectPtr<VhTrafoList> chain(new VhTrafoList(copy.Get(), source.Get()), true);
        VhSampleChannelCurves(*curves, chain.Get());
    }
    // Applied after the source is folded in, so the slope limits act on the combined curves. The
    // smoothing that follows is given in percent: 5 is passed as 0.05, and 0 or less skips it.
    VhRegularizeCurveSteps(*curves, GetOption("LinearizationMinSlope", "0").ToDouble(),
                           GetOption("LinearizationMaxSlope", "100").ToDouble());
    const double smoothing = GetOption("LinearizationSmoothing", "0").ToDouble();
    if (smoothing > 0.0) VhSmoothLinearizationCurves(*curves, smoothing * 0.01);

    StoreMeasurementData(*profile, device, measured,
                         GetOption("SaveProfilerData", "0").ToLong() & AmbrixStoredDataBits);
    ApplyHeaderOptions(*profile);
    // Only the curves are handed over; the other two parts are null.
    profile->BuildFromParts(nullptr, nullptr, curves.Get(), 2, 256, 256, &sub);
    m_Profile = *profile;
}
