/*
 * Corrects paired device and measured samples for the profile calculations. PrepareMeasurementData
 * runs the steps in a fixed order: ramp order and repeats, brightener, illumination, smoothing and
 * related corrections, conversion of emission spectra, white, and compression. The steps pass
 * their results on through the same two matrices, and the colour types are tested again before
 * each optional step, because an earlier one can change them. An optional step whose option is
 * absent leaves the data alone.
 */
#include "AmbrixProfiler.h"

#include "VhBuildColorModel.h"
#include "VhCIETrafo.h"
#include "VhColorCompressionTrafo.h"
#include "VhColorSetAnalysis.h"
#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhExtrapolationTrafo.h"
#include "VhMeasurementCorrections.h"
#include "VhObjectPtr.h"
#include "VhProgress.h"
#include "VhSmoothing.h"
#include "VhSpectral.h"
#include "VhStatistics.h"
#include "VhWhiteXYZTrafo.h"

namespace
{
// Patches whose device values agree within this distance are repeats of one patch.
constexpr double kRepeatedPatchDistance = 0.1;

bool DeviceAndCIE(const VhMatrix& device, const VhMatrix& measured)
{
    return VhIsDeviceColorType(device.GetType()) && VhIsCIEColorType(measured.GetType());
}

// A light source of the options as XYZ at Y = 100.
VhVector LightXYZ(const VhVector& spectrum)
{
    VhVector xyz;
    VhConvertColor(xyz, VhColorTypeXYZ, spectrum);
    // Y is the divisor of the scaling below, so a light without it is refused.
    if (xyz.GetValue(1) <= 0.0) VH_THROW_MSG(VhColorErr, "a light source without luminance");
    return VhScaleVector(100.0 / xyz.GetValue(1), xyz);
}

VhVector AsXYZ(const VhVector& color)
{
    VhVector xyz;
    return VhConvertColor(xyz, VhColorTypeXYZ, color);
}

VhMatrix AdaptXYZ(const VhMatrix& colors, const VhVector& from, const VhVector& to, int32_t method)
{
    VhWhiteXYZTrafo adaptation(from, to, method);
    VhMatrix out = adaptation.ApplyMatrix(colors);
    // The type is set by hand, so that later conversions read the numbers as XYZ.
    out.SetType(VhColorTypeXYZ);
    return out;
}
} // namespace

// Looks for words inside the lower-cased text, so "Von Kries" gives 1. The test for "wrong" with
// "kries" must come first, because the plain "kries" test would match that text too and 0 could
// not be reached. Text without a known word, such as "auto" or "ciecam02", gives the default.
int32_t AmbrixProfiler::GetAdaptationMethod(const VhString& key, int32_t defaultMethod)
{
    const VhString text = GetOption(key, "").ToLower();
    if (text.Find("wrong") >= 0 && text.Find("kries") >= 0) return 0;
    if (text.Find("kries") >= 0) return 1;
    if (text.Find("cat02") >= 0) return 4;
    if (text.Find("bradford") >= 0) return 2;
    if (text.Find("lms") >= 0) return 3;
    return defaultMethod;
}

void AmbrixProfiler::ApplyBrightenerCorrection(VhMatrix& device, VhMatrix& measured)
{
    const double amount = GetOption("BrightenerCorrection", "0").ToDouble();
    if (amount == 0.0) return;
    VhVector black, paper;
    VhGetPaperAndBlack(device, measured, black, paper);
    VhBrightenerCorrectionTrafo correction;
    // The reference is the paper found in the samples, not a fixed white.
    correction.SetPaper(paper, amount);
    measured = correction.ApplyMatrix(measured);
}

// Does nothing unless both lights are given. "auto" with spectral light and samples recomputes the
// colours under the new light, "ciecam02" or "auto" without spectra goes through the appearance
// model, and the rest use a white adaptation with the chosen method. The first two leave Lab and
// the last XYZ, and only the last two fill adaptation.
void AmbrixProfiler::ApplyIlluminationChange(VhMatrix& device, VhMatrix& measured,
                                             VhMatrix& adaptation)
{
    const VhString sourceText = GetOption("SrcIllumination", "");
    const VhString destinationText = GetOption("DstIllumination", "");
    if (sourceText.IsEmpty() || destinationText.IsEmpty()) return;
    const VhVector source = VhParseColor(VhColorTypeEmis, sourceText, true);
    const VhVector destination = VhParseColor(VhColorTypeEmis, destinationText, true);
    const int32_t method = GetAdaptationMethod("AdaptationType", 2);
    const VhString type = GetOption("AdaptationType", "").ToLower();
    const bool spectral =
        VhIsSpectralColorType(destination.GetType()) && VhIsSpectralColorType(measured.GetType());
    if (type == "auto" && spectral)
    {
        // The spectra seen under the new light: no adaptation is left to record.
        VhCIETrafo cie;
        if (destinationText.Find("10 Degrees") >= 0) cie.SetObserver(VhXYZWeightMatrix10());
        cie.SetIlluminant(destination, 0.0);
        VhMatrix lab;
        cie.ConvertColorMatrix(lab, VhColorTypeLab, measured);
        measured = lab;
        return;
    }
    const VhVector sourceWhite = LightXYZ(source);
    const VhVector destinationWhite = LightXYZ(destination);
    if (type == "ciecam02" || type == "auto")
    {
        VhVector black, paperBefore;
        VhGetPaperAndBlack(device, measured, black, paperBefore);
        VhCIETrafo underSource;
        underSource.SetWhite(sourceWhite, false);
        VhCIETrafo underDestination;
        underDestination.SetWhite(destinationWhite, false);
        VhMatrix jch, lab;
        // Lightness, chroma and hue as seen under the source white are kept and turned back into a
        // colour under the destination white.
        underSource.ConvertColorMatrix(jch, VhColorTypeJCh, measured);
        underDestination.ConvertColorMatrix(lab, VhColorTypeLab, jch);
        // The paper keeps its measured colour; only the colours on it move.
        VhVector paperAfter;
        VhGetPaperAndBlack(device, lab, black, paperAfter);
        const VhMatrix xyz = AdaptXYZ(lab, AsXYZ(paperAfter), AsXYZ(paperBefore), 0);
        VhConvertColorMatrix(measured, VhColorTypeLab, xyz);
        // The appearance model is not linear, so no matrix repeats it exactly. The matrix recorded
        // here goes to the destination white with method 4, the number for "cat02", and returns
        // with method 0.
        adaptation =
            VhMultiplyMatrices(VhWhiteXYZTrafo(destinationWhite, sourceWhite, 0).GetMatrix(),
                               VhWhiteXYZTrafo(sourceWhite, destinationWhite, 4).GetMatrix());
        return;
    }
    // Goes to the destination white with the chosen method and returns with method 0. The source
    // white thus comes back to itself, and what remains is the shift of the other colours against
    // it.
    VhWhiteXYZTrafo forward(sourceWhite, destinationWhite, method);
    VhWhiteXYZTrafo back(destinationWhite, sourceWhite, 0);
    measured = back.ApplyMatrix(forward.ApplyMatrix(measured));
    measured.SetType(VhColorTypeXYZ);
    adaptation = VhMultiplyMatrices(back.GetMatrix(), forward.GetMatrix());
}

void AmbrixProfiler::ApplyMeasurementCorrection(VhMatrix& device, VhMatrix& measured,
                                                VhProgress* progress)
{
    const VhString text = GetOption("MeasurementCorrection", "0");
    VhRefArray<int32_t> words;
    int32_t position = 0;
    for (VhString token = text.NextToken(position); !token.IsEmpty();
         token = text.NextToken(position))
        words.Append(token.ToLong());
    const int32_t count = words.GetCount();
    // Each number in the option is one pass over the data and its bits select the steps, which run
    // in the order 1, 8, 4, 2, 16. "9 2" smooths and enforces monotonicity in the first pass and
    // does the half-strength smoothing in the second. With two passes, each covers half of the
    // progress.
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t word = words.GetAt(i);
        VhSubProgress part(progress, double(i) / count, double(i + 1) / count);
        if (word & 1) measured = VhSmoothing(2).Smooth(measured, device, &part);
        if (word & 8)
        {
            VhMatrix corrected;
            measured = VhEnforceMonotonicity(corrected, device, measured, 0, &part);
        }
        if (word & 4)
        {
            VhMatrix limited;
            measured = VhLimitLightnessRange(limited, device, measured, &part);
        }
        if (word & 2)
        {
            VhMatrix kept, smoothedLab;
            VhConvertColorMatrix(kept, VhColorTypeLab, measured);
            VhConvertColorMatrix(smoothedLab, VhColorTypeLab,
                                 VhSmoothing(3).Smooth(kept, device, &part));
            // The mean of smoothed and unsmoothed Lab halves the effect: a lightness of 50
            // smoothed to 52 ends at 51.
            measured = VhScaleMatrix(0.5, VhAddMatrices(smoothedLab, kept));
            measured.SetType(VhColorTypeLab);
        }
        if (word & 16) measured = VhSmoothing(3).Smooth(measured, device, &part);
        part.SetProgress(1.0);
    }
}

void AmbrixProfiler::ApplyWhiteXYZCorrection(VhMatrix& device, VhMatrix& measured)
{
    const VhString text = GetOption("WhiteXYZCorrection", "");
    if (text.IsEmpty()) return;
    VhVector black, paper;
    VhGetPaperAndBlack(device, measured, black, paper);
    // The one text gives both the type and the numbers: with "Lab" in it the target is read as
    // Lab, otherwise as XYZ. The paper is then carried onto that target, and measured leaves as
    // XYZ either way.
    const VhColorType type = text.Find("Lab") >= 0 ? VhColorTypeLab : VhColorTypeXYZ;
    const VhVector target = VhParseColor(type, text, true);
    measured = AdaptXYZ(measured, AsXYZ(paper), AsXYZ(target), 0);
}

void AmbrixProfiler::ApplyMeasurementCompression(VhMatrix& device, VhMatrix& measured)
{
    const VhString text = GetOption("MeasurementCompression", "");
    // Devices with one or two channels are left as they are.
    if (text.IsEmpty() || device.GetRows() <= 2) return;
    const double amount = text.ToDouble() * 0.01;
    VhMatrix lcs;
    VhConvertColorMatrix(lcs, VhColorTypeLcs, measured);
    // The measured colours are not moved directly. A model is fitted to them, the device values
    // are compressed, and the model's colours at the compressed values become the new
    // measurements. They therefore also carry the model's own fitting error. The option is a
    // percentage, so 20 gives an amount of 0.2.
    VhObjectPtr<VhTrafo> model(VhBuildColorModel(device, lcs, 0xa03, nullptr), true);
    VhObjectPtr<VhColorCompressionTrafo> compression(
        new VhColorCompressionTrafo(device.GetType(), device.GetType()), true);
    compression->SetCompression(amount, 2);
    VhObjectPtr<VhExtrapolationTrafo> extrapolation(new VhExtrapolationTrafo, true);
    extrapolation->SetTrafo(model.Get(), false);
    extrapolation->SetMode(4);
    measured = extrapolation->ApplyMatrix(compression->ApplyMatrix(device));
}

void AmbrixProfiler::PrepareMeasurementData(VhMatrix& device, VhMatrix& measured,
                                            VhMatrix& adaptation, VhProgress* progress)
{
    // Cleared first, so the caller gets an empty matrix unless the illumination change fills it.
    adaptation = VhMatrix();
    // Both steps match samples by column, so they are left out when the two counts differ.
    // Averaging can reduce the number of columns in both matrices.
    if (device.GetCols() == measured.GetCols())
    {
        if (DeviceAndCIE(device, measured))
        {
            VhMatrix corrected;
            measured = VhCorrectRampOrder(corrected, device, measured);
        }
        VhAverageDuplicateSamples(device, measured, kRepeatedPatchDistance, VhAveraging(0));
    }
    if (DeviceAndCIE(device, measured)) ApplyBrightenerCorrection(device, measured);
    if (DeviceAndCIE(device, measured)) ApplyIlluminationChange(device, measured, adaptation);
    if (DeviceAndCIE(device, measured)) ApplyMeasurementCorrection(device, measured, progress);
    if (device.GetType() == VhColorTypeEmis)
    {
        VhMatrix xyz;
        device = VhConvertCIEColorMatrix(xyz, VhColorTypeXYZ, device);
    }
    // Converted only now, because the illumination change above can still make use of spectra.
    if (measured.GetType() == VhColorTypeEmis)
    {
        VhMatrix xyz;
        measured = VhConvertCIEColorMatrix(xyz, VhColorTypeXYZ, measured);
    }
    if (DeviceAndCIE(device, measured)) ApplyWhiteXYZCorrection(device, measured);
    if (DeviceAndCIE(device, measured)) ApplyMeasurementCompression(device, measured);
}

// Overwrites its three arguments. The copies are detached before the preparation changes them, so
// the members keep the samples as loaded.
void AmbrixProfiler::PrepareDataCopies(VhMatrix& device, VhMatrix& measured, VhMatrix& adaptation)
{
    device = m_DeviceValues;
    measured = m_MeasuredValues;
    device.Unshare();
    measured.Unshare();
    PrepareMeasurementData(device, measured, adaptation, nullptr);
}
