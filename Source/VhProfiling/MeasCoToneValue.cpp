/*
 * Predicts how a set would measure after its tone values were corrected to an aim. Process puts
 * the ramps in order, converts to Lab and builds a colour model, then either applies computed grey
 * balance curves or corrects towards aim curves from a profile or typed increases. The aim route
 * runs twice, the second time on its own first prediction, to reduce what error is left. Device
 * values in the result stay nominal; only the measurements paired with them change.
 */
#include "MeasCoTools.h"

#include "VhBuildColorModel.h"
#include "VhCalcGrayBalanceCurves.h"
#include "VhColorLinearization.h"
#include "VhColorTools.h"
#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhICCProfile.h"
#include "VhLinearizationCurveTools.h"
#include "VhMeasurementCorrections.h"
#include "VhObjectPtr.h"
#include "VhProgress.h"
#include "VhRampSamples.h"
#include "VhStatistics.h"
#include "VhToneValueCurves.h"
#include "VhTrafo.h"

namespace
{
constexpr int32_t kToneValueProfile = 0;
constexpr int32_t kToneValueG7 = 1;
constexpr int32_t kToneValueManual = 2;
constexpr int32_t kToneCurveFitMethod = 0;
constexpr int32_t kToneCurveFitSamples = 256;
constexpr double kToneMinSlope = 0.01;
constexpr double kToneMaxSlope = 100.0;
constexpr double kToneAddLimit = 0.1;
constexpr int32_t kToneSpectralModel = 1 | 0x400;
constexpr int32_t kToneAbsoluteIntent = 3;
constexpr int32_t kToneGrayBalanceFlags = 7;

void FitToneCurve(VhColorLinearization& curves, int32_t channel, const VhVector& nominal,
                  const VhVector& increase)
{
    const int32_t n = nominal.GetSize();
    VhVector x(n), y(n);
    for (int32_t j = 0; j < n; ++j)
    {
        // Tone values arrive in percent and the curves work in fractions: a nominal 50 with an
        // increase of 14 becomes the point 0.5 to 0.64.
        x[j] = nominal[j] * 0.01;
        y[j] = (nominal[j] + increase[j]) * 0.01;
    }
    curves.GetCurve(channel).Fit(x, y, kToneCurveFitMethod, kToneCurveFitSamples);
}

// One curve per channel of the device values from nominal to printed tone value.
VhColorLinearization MeasuredToneCurves(const VhMatrix& device, const VhMatrix& measured,
                                        bool inverted)
{
    VhColorLinearization curves(device.GetType());
    VhToneValueCurves record;
    record.Build(device, measured);
    // The record may hold another number of channels than the curves, so only the common ones are
    // fitted. A channel without ramp patches keeps its initial curve.
    const int32_t channels = std::min(curves.GetCount(), record.GetChannelCount());
    for (int32_t c = 0; c < channels; ++c)
        if (record.GetVector(c).GetSize() > 0)
            FitToneCurve(curves, c, record.GetVector(c), record.GetTVIVector(c));
    // Steps are limited before inverting because a flat or falling stretch has no unique inverse.
    VhRegularizeCurveSteps(curves, kToneMinSlope, kToneMaxSlope);
    if (inverted) curves.Invert();
    return curves;
}

// Device values moved so that the measured curves print the aim: inverse measured of aim.
VhMatrix CorrectToneValues(const VhMatrix& device, VhColorLinearization& aim,
                           VhColorLinearization& measuredInverse)
{
    VhMatrix out = device;
    // If the aim prints 50 as 64 and the measured curve reaches 64 at 45, the patch 50 becomes 45,
    // the value that has to be sent to get the aimed tone.
    for (int32_t i = 0; i < device.GetCols(); ++i)
        out.SetColumn(i, measuredInverse.ApplyForward(aim.ApplyForward(device.GetColumn(i))));
    return out;
}

VhMatrix AppendToneColumn(const VhMatrix& m, const VhVector& v)
{
    // The new column takes the type of the matrix it joins, and the vector needs one value per row
    // of that matrix.
    VhMatrix column(v.GetSize(), 1, m.GetType());
    column.SetColumn(0, v);
    return VhJoinMatrixColumns(m, column);
}

VhObjectPtr<VhTrafo> ToneModel(const VhMatrix& device, const VhMatrix& measured, int32_t method)
{
    VhObjectPtr<VhTrafo> model(VhBuildColorModel(device, measured, method, nullptr), true);
    // A missing model is reported here, so callers can use the result without testing it.
    if (!model.Get()) VH_THROW_MSG(VhPtrInvalid, "VhTemplates: no colour model");
    return model;
}
} // namespace

void MeasCoToneValue::SetOption(const VhString& name, const VhString& value)
{
    if (name == "ToneValueMode")
    {
        if (value == "Profile")
            m_Mode = kToneValueProfile;
        else if (value == "G7")
            m_Mode = kToneValueG7;
        else if (value == "Manual")
            m_Mode = kToneValueManual;
        else
            VH_THROW_MSG(VhArgErr, ("MeasCoToneValue: unknown mode " + value).CStr());
    }
    else if (name == "ToneValueProfile" || name == "ToneValueParams")
        m_ProfileOrParams = value;
    else
        VH_THROW_MSG(VhArgErr, ("MeasCoToneValue: unknown option " + name).CStr());
}

void MeasCoToneValue::SetParameters(const VhCommMessage&)
{
    VH_THROW_MSG(VhArgErr, "MeasCoToneValue takes no message parameters");
}

bool MeasCoToneValue::CheckData(const VhColorChart& chart)
{
    const VhMatrix device = chart.GetData(VhColorClassDevice);
    // RGB sets are refused; an RGB profile, by contrast, can still provide an aim, because Process
    // converts its ramps to CMY.
    return device.GetCols() > 0 && chart.GetData(VhColorClassCIE).GetCols() > 0 &&
           device.GetType() != VhColorTypeRGB;
}

VhColorChart MeasCoToneValue::Process(const VhColorChart& chart, VhDataBase*, VhProgress* progress)
{
    VhMatrix device = chart.GetData(VhColorClassDevice);
    VhMatrix measured0 = chart.GetData(VhColorClassCIE);
    VhSubProgress sub(progress, 0.0, 1.0);
    VhString name = chart.GetFileSpec().GetBaseName();
    VhMatrix measured;
    // The corrected order goes to a separate matrix; measured0 keeps the original data, which the
    // spectral steps need later.
    VhCorrectRampOrder(measured, device, measured0);
    measured = VhConvertColorMatrix(VhColorTypeLab, measured);
    if (m_Mode == kToneValueG7)
    {
        VhObjectPtr<VhTrafo> model = ToneModel(device, measured, 0);
        VhCalcGrayBalanceCurves calculator(model.Get(), false);
        calculator.SetCurveType(VhCalcGrayBalanceCurves::CurveTR015Legacy);
        VhColorLinearization curves(device.GetType());
        calculator.Compute(curves, kToneGrayBalanceFlags);
        // The curves change only what goes into the model. The result pairs the unchanged device
        // values with the colours predicted for the corrected ones.
        measured = model->ApplyMatrix(curves.ApplyMatrix(device), &sub);
        name += "-G7";
    }
    else
    {
        // Model and inverse curves are made from the set before the manual aim can add patches, so
        // they rest on measured patches alone.
        VhObjectPtr<VhTrafo> model = ToneModel(device, measured, 1);
        VhColorLinearization measuredInverse = MeasuredToneCurves(device, measured, true);
        VhColorLinearization aim(device.GetType());
        if (m_Mode == kToneValueProfile)
        {
            VhICCProfile profile;
            profile.ReadFile(VhFileSpec(m_ProfileOrParams), VhICCReadAll);
            VhObjectPtr<VhTrafo> trafo(
                profile.CreateDeviceToPCSTrafo(kToneAbsoluteIntent, VhICCOwnTables, nullptr), true);
            if (!trafo.Get()) VH_THROW_MSG(VhPtrInvalid, "VhTemplates: the profile has no table");
            VhMatrix ramps;
            VhMakeRampSamples(ramps, trafo->GetSrcType(), 0);
            // The profile must be applied before the ramps are converted, since it expects its own
            // source type.
            const VhMatrix printed = trafo->ApplyMatrix(ramps, nullptr);
            if (ramps.GetType() == VhColorTypeRGB)
                ramps = VhConvertColorMatrix(VhColorTypeCMY, ramps);
            aim = MeasuredToneCurves(ramps, printed, false);
        }
        else
        {
            VhRefArray<VhString> tokens;
            m_ProfileOrParams.Tokenize(tokens, "|");
            bool spectralModelBuilt = false;
            VhObjectPtr<VhTrafo> spectralModel;
            // Tokens come in pairs per channel: "0 50 100|0 14 0" gives the first channel its
            // nominal values and their increases.
            for (int32_t c = 0; 2 * c < tokens.GetCount(); ++c)
            {
                VhVector nominal, increase;
                nominal.Parse(tokens.GetAt(2 * c));
                increase.Parse(tokens.GetAt(2 * c + 1));
                FitToneCurve(aim, c, nominal, increase);
                for (int32_t i = 0; i < nominal.GetSize(); ++i)
                {
                    // The patch is paper white except for one channel, so a nominal 50 stands for
                    // a single-ink step of 50.
                    VhVector patch = VhWhiteColor(device.GetType());
                    patch[c] = nominal[i];
                    double distance = 0.0;
                    // A step already in the set is not added again. Patches appended earlier in
                    // this loop count as well, so a white step shared by several channels is added
                    // at most once.
                    if (VhFindNearestColumn(device, patch, &distance) >= 0 &&
                        distance <= kToneAddLimit)
                        continue;
                    // Spectra of added patches come from a model of the set as measured.
                    if (!spectralModelBuilt && VhIsSpectralColorType(measured0.GetType()) &&
                        device.GetCols() == measured0.GetCols())
                        spectralModel = VhObjectPtr<VhTrafo>(
                            VhBuildColorModel(device, measured0, kToneSpectralModel, nullptr),
                            true);
                    // Set even when no model was built, so the attempt happens only once and a
                    // later model cannot be trained on added patches.
                    spectralModelBuilt = true;
                    device = AppendToneColumn(device, patch);
                    // Grows the spectra together with the device values; the final conversion
                    // requires equal column counts.
                    if (spectralModel.Get())
                        measured0 = AppendToneColumn(measured0, spectralModel->Apply(patch));
                }
            }
        }
        VhRegularizeCurveSteps(aim, kToneMinSlope, kToneMaxSlope);
        sub.ContinueTo(0.5);
        // The corrected values are only an input to the model, and the prediction has one column
        // per patch of device, added ones included.
        measured = model->ApplyMatrix(CorrectToneValues(device, aim, measuredInverse), &sub);
        // The second pass treats the first prediction as a new measurement: its remaining
        // deviation from the aim shows in fresh curves and is corrected through a fresh model.
        VhObjectPtr<VhTrafo> second = ToneModel(device, measured, 1);
        measuredInverse = MeasuredToneCurves(device, measured, true);
        sub.ContinueTo(0.95);
        measured = second->ApplyMatrix(CorrectToneValues(device, aim, measuredInverse), &sub);
        name += "-TVI";
    }
    name += ".txt";
    sub.ContinueTo(1.0);
    // Without spectra for added patches the counts differ, and the result then stays in the
    // predicted colour type.
    if (VhIsSpectralColorType(measured0.GetType()) && !VhIsSpectralColorType(measured.GetType()) &&
        measured0.GetCols() == measured.GetCols())
    {
        VhMatrix spectra;
        measured = VhColorsToSpectra(spectra, measured0, measured, &sub);
    }
    FinishProgress(sub, progress);
    VhColorChart result(chart);
    result.AddData(device, true);
    result.AddData(measured, true);
    result.SetFileSpec(VhFileSpec(name));
    return result;
}
