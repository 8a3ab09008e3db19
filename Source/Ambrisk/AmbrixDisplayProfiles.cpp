/*
 * Builds display profiles from RGB patches and their measured colours, and apart from that an
 * abstract profile that carries one white to another. CalcMonitor calls BuildMonitorProfile, where
 * "MntrMode" decides between adding a test record to an existing profile, writing an unfitted
 * model, describing the display as it is, and calibrating it. One VhMonitorTrafo is refitted in
 * place along the way, so the order counts: it first describes the measured display, then yields
 * the calibration curves, and finally describes the calibrated display whose tags are written.
 * CalcAdaptation uses neither the model nor the mode.
 */
#include "AmbrixProfiler.h"

#include "VhColorLinearization.h"
#include "VhColorTools.h"
#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhDataBase.h"
#include "VhError.h"
#include "VhGamma.h"
#include "VhICCProfileAbst.h"
#include "VhICCProfileMntr.h"
#include "VhICCTagNumeric.h"
#include "VhLinearization.h"
#include "VhLinearizationCurveTools.h"
#include "VhMonitorCalibration.h"
#include "VhMonitorTargets.h"
#include "VhMonitorTestReport.h"
#include "VhMonitorTrafo.h"
#include "VhObjectPtr.h"
#include "VhStandardColors.h"
#include "VhWhiteXYZTrafo.h"

#include <algorithm>
#include <vector>

namespace
{
const uint32_t kDisplayTestTag = VhFourCC("test");

VhMatrix DisplayWhiteMatrix(const VhVector& from, const VhVector& to, int32_t method)
{
    VhWhiteXYZTrafo adaptation(from, to, method);
    return adaptation.GetMatrix();
}

// The colours go to XYZ before the search, so the whites of two differently typed data sets can be
// used in one adaptation. The black found with the white is dropped.
VhVector DisplayDataWhite(const VhMatrix& colors)
{
    VhVector black, white;
    VhFindWhiteAndBlack(VhConvertColorMatrix(VhColorTypeXYZ, colors), black, white);
    return white;
}

// Evaluates a neutral: level goes to all three channels on a scale of 0 to 255, so 255 asks for
// the model's white and 0 for its black.
VhVector DisplayModelXYZ(VhMonitorTrafo& model, double level)
{
    VhVector xyz;
    return model.RGBToXYZ(xyz, VhVector(3, VhColorTypeRGB, level, level, level));
}

// The model's black relative to the D50 white, as the 'bkpt' tag holds it.
VhVector DisplayBlackPoint(VhMonitorTrafo& model)
{
    VhWhiteXYZTrafo adaptation(DisplayModelXYZ(model, 255.0), VhD50XYZ(), 0);
    return adaptation.Apply(DisplayModelXYZ(model, 0.0));
}

// The targets of the options: gamma, white, luminance, brightness in percent, black.
double DisplayTargetsFromOptions(AmbrixProfiler& profiler, MonitorCalibrationSettings& targets)
{
    const double gamma = profiler.GetOption("MntrCurve", "1.8").ToDouble();
    const VhString white = profiler.GetOption("MntrWhite", "");
    // "MntrWhite" has several readings. Empty or "native" selects kind 0, a single number is
    // itself the kind, and three or more are XYZ coordinates, marked by kind -1: "95 100 109" has
    // a Y of 100 and is taken as a colour. Two numbers, or a Y that is not above 0, match no
    // branch and leave the white of the targets as it was.
    if (white.IsEmpty() || white.CompareNoCase("native") == 0)
        targets.SetWhiteKind(0);
    else
    {
        const VhVector numbers = VhParseColor(VhColorClassDevice, white, false);
        if (numbers.GetSize() == 1)
            targets.SetWhiteKind(int32_t(numbers.GetValue(0)));
        else if (numbers.GetSize() >= 3 && numbers.GetValue(1) > 0.0)
        {
            targets.SetWhiteKind(-1);
            targets.SetWhiteXYZ(VhParseColor(VhColorTypeXYZ, white, false));
        }
    }
    targets.SetLuminance(profiler.GetOption("MntrLuminance", "0").ToDouble());
    const double brightness = profiler.GetOption("MntrBrightness", "100").ToLong() / 100.0;
    // The percentage is held between 0.1 and 1.0: "5" gives 0.05 and is raised to 0.1, "150" gives
    // 1.5 and is cut to 1.0. Zero or a negative number sets nothing.
    if (brightness > 0.0) targets.SetRelativeLuminance(std::clamp(brightness, 0.1, 1.0));
    const VhString black = profiler.GetOption("MntrBlackXYZ", "");
    if (!black.IsEmpty()) targets.SetBlackXYZ(VhParseColor(VhColorTypeXYZ, black, false));
    targets.SetToneCurve(gamma);
    // Returned as well as stored, because the caller needs the same number for the target tone
    // curve.
    return gamma;
}

// The tone curves of the calibrated display: the target's gamma or its curve code.
void DisplaySetTargetToneCurves(VhMonitorTrafo& model, const VhCurveLinearization& target)
{
    VhColorLinearization* toneCurves = model.GetLinearization();
    if (!toneCurves) VH_THROW_MSG(VhUndefProc, "the monitor model has no tone curves");
    for (int32_t channel = 0; channel < 3; ++channel)
        toneCurves->GetCurve(channel) = target;
}

// The ramps loaded while measuring come after the calibration curves in the card.
void DisplayFoldPresentRamps(VhColorLinearization& curves, VhICCProfile* source,
                             const VhString& monitor)
{
    VhWinGamma gamma;
    // A source profile takes precedence over the monitor number. If it has no usable 'vcgt' tag,
    // the curves stay as they are and the monitor's ramps are not read in its place.
    if (source)
    {
        VhICCTag* found = source->FindTag(VhFourCC("vcgt"));
        auto* tag = found ? static_cast<VhICCGammaTag*>(found->CastTo("VhICCGammaTag")) : nullptr;
        if (!tag) return;
        tag->CopyToGamma(gamma);
    }
    else if (!monitor.IsEmpty())
    {
        gamma.SetMonitor(monitor.ToLong());
        gamma.Read();
    }
    else
        return;
    std::vector<std::vector<uint16_t>> ramps(3);
    for (int32_t channel = 0; channel < 3; ++channel)
        for (int32_t i = 0; i < gamma.GetSize(); ++i)
            ramps[size_t(channel)].push_back(gamma.GetValue(channel, i));
    VhColorLinearization rampCurves(VhColorTypeRGB);
    VhLinearizationFromGamma(rampCurves, &ramps);
    for (int32_t channel = 0; channel < 3; ++channel)
        curves.GetCurve(channel).AppendCurve(rampCurves.GetCurve(channel), gamma.GetSize());
}
} // namespace

// The product works from right to left: a D50-relative colour is scaled to the source white,
// adapted to the destination white with the chosen method, and scaled back to D50. Only the middle
// step depends on method. Each step carries its first white onto its second, so D50 itself comes
// out as D50 and other colours shift around it.
VhMatrix AmbrixWhiteAdaptationMatrix(const VhVector& source, const VhVector& destination,
                                     int32_t method)
{
    const VhVector& d50 = VhD50XYZ();
    const VhMatrix toSource = DisplayWhiteMatrix(d50, source, 0);
    const VhMatrix adapt = DisplayWhiteMatrix(source, destination, method);
    const VhMatrix toD50 = DisplayWhiteMatrix(destination, d50, 0);
    return VhMultiplyMatrices(VhMultiplyMatrices(toD50, adapt), toSource);
}

void AmbrixProfiler::CalcMonitor(VhProgress* progress)
{
    // Built in a local, so that an exception during the build leaves m_Profile as it was.
    VhICCProfile profile;
    BuildMonitorProfile(profile, progress);
    // After the build, whose header and tags replace the given profile's.
    ApplyHeaderOptions(profile);
    m_Profile = profile;
}

// The mode is matched by its exact text. "Test", "Init", "Profile" and "Auto" have their own
// paths; any other text, the default "0" included, calibrates to the targets given in the options.
// In each case profile is assigned only at the end of the path.
void AmbrixProfiler::BuildMonitorProfile(VhICCProfile& profile, VhProgress*)
{
    const VhString mode = GetOption("MntrMode", "0");
    VhMatrix device, measured, adaptation;
    PrepareDataCopies(device, measured, adaptation);
    if (mode == "Test")
    {
        VhObjectPtr<VhICCProfile> source(GetOptionProfile("SrcProfile"), true);
        if (!source.Get())
            VH_THROW_MSG(VhArgErr, "\"MntrMode\" \"Test\" needs the display profile in "
                                   "\"SrcProfile\"");
        VhObjectPtr<VhDataBase> results(new VhDataBase, true);
        VhWriteMonitorTestReport(source.Get(), device, measured, *results);
        // A copy sharing the tags: a profile handed in by reference keeps its own records.
        VhICCProfile tested(*source);
        VhString text;
        VhDataBase tests;
        tested.GetTagText(text, kDisplayTestTag);
        if (!text.IsEmpty()) tests.ReadFromText(text);
        // "Count" is both the number of records so far and the key of the next one. With a count
        // of 2 the new record is stored under "2" and the count becomes 3; without an earlier text
        // the first record gets key "0".
        const int32_t count = tests.GetLong("Count", 0);
        tests.SetLong("Count", count + 1);
        tests.SetSubDataBase(VhString::Format("%d", count), results.Get());
        tested.SetTextTag(kDisplayTestTag, tests.ToText());
        StoreMeasurementData(tested, device, measured,
                             GetOption("SaveProfilerData", "0").ToLong() & AmbrixStoredDataBits);
        profile = tested;
        return;
    }

    VhObjectPtr<VhICCProfileMntr> builder(new VhICCProfileMntr, true);
    VhObjectPtr<VhMonitorTrafo> model(new VhMonitorTrafo, true);
    VhObjectPtr<VhColorLinearization> calibration(new VhColorLinearization(VhColorTypeRGB), true);
    int32_t method = GetAdaptationMethod("AdaptationType", 2);
    const int32_t format = GetOption("MntrFormat", "0").ToLong();
    VhVector black(3, VhColorTypeXYZ, 0.0, 0.0, 0.0);
    // "Init" fits nothing: the tags come from the model and the calibration curves as constructed,
    // and the black stays 0 0 0.
    if (mode != "Init")
    {
        model->Reset();
        model->SetPrimariesFromMeasurements(device, measured);
        model->FitToneCurves(device, measured);
        model->FitCorrection(device, measured);
        // Taken before any calibration changes the model, so the 'bkpt' tag holds the black of the
        // display as measured, in the calibrating modes too.
        black = DisplayBlackPoint(*model);
        // The colours the model's last fit followed.
        VhMatrix fitted = measured;
        if (mode != "Profile")
        {
            MonitorCalibrationSettings targets;
            VhObjectPtr<VhICCProfile> source(GetOptionProfile("SrcProfile"), true);
            double toneCurve = 2.0;
            if (mode == "Auto")
            {
                if (!source.Get())
                    VH_THROW_MSG(VhArgErr, "\"MntrMode\" \"Auto\" needs the display profile "
                                           "with the targets in \"SrcProfile\"");
                VhVector white, targetBlack;
                VhReadMonitorTargets(*source, white, targetBlack, toneCurve, method);
                // Kind -1 marks a white given by coordinates, as with three numbers in
                // "MntrWhite". Its Y also serves as the luminance target.
                targets.SetWhiteKind(-1);
                targets.SetWhiteXYZ(white);
                targets.SetLuminance(white.GetValue(1));
                targets.SetBlackXYZ(targetBlack);
                targets.SetToneCurve(toneCurve);
            }
            else
                toneCurve = DisplayTargetsFromOptions(*this, targets);

            MonitorCalibrator calibrator;
            calibrator.ComputeCurves(model.Get(), *calibration, targets, 11);
            VhCurveLinearization targetTone;
            // This has to come before SetOutputCurves and Reset, because the target's black and
            // white are derived from the model of the uncalibrated display.
            VhMonitorTargetToneCurve(
                targetTone, toneCurve,
                calibrator.GetTargetBlack(DisplayModelXYZ(*model, 0.0), targets),
                calibrator.GetTargetWhite(model.Get(), targets), model.Get());
            // With the calibration curves on its output, the model predicts what the same patches
            // would give on the calibrated display. These predictions take the place of a second
            // measurement in the refit.
            model->SetOutputCurves(*calibration);
            const VhMatrix predicted =
                VhConvertColorMatrix(VhColorTypeXYZ, model->ApplyMatrix(device));
            // The refit describes the calibrated display as the profile's device values meet
            // it: the curves go to the card ('vcgt'), so the model takes none of them again.
            model->Reset();
            model->SetPrimariesFromMeasurements(device, predicted);
            DisplaySetTargetToneCurves(*model, targetTone);
            model->FitCorrection(device, predicted);
            fitted = predicted;
            // Folded in only after the prediction. The measured colours already contain the effect
            // of the ramps that were loaded, so the model must not see them twice, while the card
            // needs both in one curve.
            DisplayFoldPresentRamps(*calibration, source.Get(), GetOption("MntrID", ""));
        }
        if (format == 1)
        {
            // Uses fitted rather than measured: after a calibration the model describes the
            // predicted colours, and a fit to the raw measurements would pull it back to the
            // uncalibrated display.
            model->FitPrimaries(device, fitted, false);
            model->FitCorrection(device, fitted);
        }
    }

    VhColorLinearization* toneCurves = model->GetLinearization();
    if (!toneCurves) VH_THROW_MSG(VhUndefProc, "the monitor model has no tone curves");
    const uint32_t curveTags[] = {VhFourCC("rTRC"), VhFourCC("gTRC"), VhFourCC("bTRC")};
    for (int32_t channel = 0; channel < 3; ++channel)
    {
        VhCurveLinearization curve = toneCurves->GetCurve(channel);
        // Works on a copy of the curve. One held in fewer than two values is expanded to 256, so
        // that the tag carries a table, while the model keeps its own form.
        if (curve.GetValues().GetSize() < 2) curve.Resample(256);
        builder->SetCurveTag(curveTags[channel], curve.GetValues());
    }
    VhWinGamma gamma;
    // Without a calibration, as in "Init" and "Profile", these are the curves as constructed.
    gamma.SetFromTrafo(calibration.Get());
    builder->SetVideoCardGamma(gamma);
    builder->SetMatrixTags(*model, method, true);
    builder->SetXYZTag(VhFourCC("bkpt"), black);
    // The tables are added beside the matrix and curve tags already set, not in place of them.
    if (format == 2) builder->SetLutTags(*model, 9, method);
    // The prepared measurements are stored, also where the tags describe the predicted, calibrated
    // display.
    StoreMeasurementData(*builder, device, measured,
                         GetOption("SaveProfilerData", "0").ToLong() & AmbrixStoredDataBits);
    profile = *builder;
}

// Reads the two data members directly, without the measurement preparation. The white of the
// device values is the source and the white of the measured values the destination.
void AmbrixProfiler::CalcAdaptation(VhProgress*)
{
    VhObjectPtr<VhICCProfileAbst> profile(new VhICCProfileAbst, true);
    const int32_t method = GetAdaptationMethod("AdaptationType", 2);
    const VhVector source = DisplayDataWhite(m_DeviceValues);
    const VhVector destination = DisplayDataWhite(m_MeasuredValues);
    const VhMatrix matrix = AmbrixWhiteAdaptationMatrix(source, destination, method);
    ApplyHeaderOptions(*profile);
    // The matrix begins and ends at D50, so the media white is written as D50 and not as either of
    // the two data whites.
    profile->SetXYZTag(VhFourCC("wtpt"), VhD50XYZ());
    profile->SetMatrix(matrix);
    m_Profile = *profile;
}
