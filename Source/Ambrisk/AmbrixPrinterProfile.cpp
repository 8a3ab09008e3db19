/*
 * Makes printer profiles in three ways, each ending in m_Profile. The full calculation adapts a
 * reference profile to the measurements, if there is one, makes it the device model and has
 * BuildPrinterTables compute all tables. The merge route only sets a different device model and
 * then runs the full calculation. The linearizing route computes no new tables: it copies the
 * reference profile and bends the device side of its tables with per-channel curves. These curves
 * compare what the profile predicts for the patches with what was measured.
 */
#include "AmbrixProfiler.h"

#include "VhBuildColorModel.h"
#include "VhCalcColorLinearization.h"
#include "VhColorLinearization.h"
#include "VhColorSetAnalysis.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhDebug.h"
#include "VhError.h"
#include "VhFilterICCProfile.h"
#include "VhICCProfileInfo.h"
#include "VhICCProfilePrtr.h"
#include "VhICCTag.h"
#include "VhMergeInk2ColorTrafo.h"
#include "VhObjectPtr.h"
#include "VhPredefinedColorCharts.h"

namespace
{
constexpr uint32_t kDeviceToPCSTags[] = {VhFourCC("A2B0"), VhFourCC("A2B1"), VhFourCC("A2B2")};
constexpr uint32_t kPCSToDeviceTags[] = {VhFourCC("B2A0"), VhFourCC("B2A1"), VhFourCC("B2A2")};

// Assignment alone may leave both matrices on the same storage; Unshare separates them, so a
// correction written to the copy does not reach the original.
VhMatrix OwnCopy(const VhMatrix& values)
{
    VhMatrix copy = values;
    copy.Unshare();
    return copy;
}

// A profile that shares the reference's header and tags but owns its table tags, so that
// filtering them leaves the reference, and tables that a file shares between intents, alone.
VhObjectPtr<VhICCProfile> WorkingCopy(VhICCProfile& reference)
{
    VhObjectPtr<VhICCProfile> work(new VhICCProfile(reference), true);
    // Each signature gets a clone of its own. If A2B0 and A2B1 shared one table, filtering both
    // would otherwise put the curves into it twice.
    for (const auto* group : {&kDeviceToPCSTags, &kPCSToDeviceTags})
        for (uint32_t signature : *group)
            if (VhICCTag* tag = work->FindTag(signature, true)) work->AddTag(tag->Clone(), true);
    return work;
}

// The per-channel curves of a chart: wanted response to device value.
VhObjectPtr<VhColorLinearization> ChannelCurves(VhColorType space, const VhMatrix& device,
                                                const VhMatrix& colors)
{
    VhObjectPtr<VhColorLinearization> curves(new VhColorLinearization(space), true);
    VhCalcColorLinearization(device, colors).Compute(*curves);
    return curves;
}

// inputSide picks the tables and the end of them together: device values enter the A2B tables and
// leave the B2A tables, so the curves act on device values in both cases.
void FilterTables(VhICCProfile& profile, VhTrafo* curves, bool inputSide)
{
    VhFilterICCProfile filter;
    filter.SetProfile(&profile, false);
    filter.SetTrafo(curves, false);
    for (uint32_t signature : inputSide ? kDeviceToPCSTags : kPCSToDeviceTags)
        filter.FilterCurves(signature, inputSide);
}
} // namespace

void AmbrixProfiler::ImportReferenceSettings()
{
    try
    {
        VhObjectPtr<VhICCProfile> reference(GetOptionProfile("RefProfile"), true);
        if (!reference.Get()) return;
        VhDataBase stored;
        VhGetProfileInfo(stored, *reference, nullptr);
        for (int32_t i = 0; i < stored.GetCount(); ++i)
        {
            const VhString key = stored.GetKeyAt(i);
            // Only missing keys are filled in, so a setting of the current job wins over the one
            // stored in the reference.
            if (!m_Options.HasKey(key)) m_Options.SetString(key, stored.GetValueAt(i));
        }
    }
    catch (const VhError& error)
    {
        // A reference without readable settings does not stop the calculation; keys taken over
        // before the error stay.
        VhDebugPrintf(0, "Settings of \"RefProfile\" not taken over: %s", error.GetText());
    }
}

void AmbrixProfiler::CalcPrinter(VhProgress* progress)
{
    // Read before the settings import, so that a reference profile's value never replaces it.
    const int32_t options = GetOption("ProfilerOptions", "1").ToLong();
    // A model set beforehand, as CalcMergePrinter does, skips this whole block, including the
    // import of settings.
    if (!m_DeviceModel)
    {
        VhObjectPtr<VhTrafo> reference(GetOptionTrafo("RefProfile", 3, VhICCOwnTables), true);
        if (reference.Get())
        {
            ImportReferenceSettings();
            VhMatrix device = OwnCopy(m_DeviceValues);
            VhMatrix measured = OwnCopy(m_MeasuredValues);
            // Read after the import, so unlike "ProfilerOptions" this setting can come from the
            // reference profile.
            const bool resample = GetOption("MeasurementCorrection", "0").ToLong() != 0;
            ApplyBrightenerCorrection(device, measured);
            VhObjectPtr<VhTrafo> adapted(
                VhAdaptTrafoToMeasurements(reference.Get(), device, measured), true);
            const int32_t channels = device.GetRows();
            // Charts are at hand for three and four channels only; with other counts the adapted
            // model is used as it is.
            if (resample && (channels == 3 || channels == 4))
            {
                // The model refitted on a regular chart, so that the tables follow an even
                // sampling rather than the raw measurement set.
                VhMatrix chart;
                VhMakePredefinedChart(chart, channels == 4 ? VhChartIT874 : VhChartRGB756);
                chart = VhConvertColorMatrix(device.GetType(), chart);
                // The adapted model has to predict the chart before the next statement replaces it
                // with the model built from that prediction.
                const VhMatrix predicted = adapted->ApplyMatrix(chart);
                adapted =
                    VhObjectPtr<VhTrafo>(VhBuildColorModel(chart, predicted, 0xa03, nullptr), true);
            }
            // With the device model set, BuildPrinterTables works from it and no longer makes a
            // model from the measurements.
            SetDeviceModel(adapted.Get());
        }
    }
    VhObjectPtr<VhICCProfilePrtr> builder(new VhICCProfilePrtr, true);
    ApplyHeaderOptions(*builder);
    builder->SetProfilerOptions(options);
    BuildPrinterTables(*builder, progress);
    WriteChannelTables(*builder, nullptr, nullptr, false);
    const int32_t saveProfiles = GetOption("SaveProfiles", "").ToLong();
    const VhString gamutFile = GetOption("RefGamutProfile", "");
    if ((saveProfiles & 1) && !gamutFile.IsEmpty())
        builder->SetDataTagFromFile(VhFourCC("PSRC"), VhFileSpec(gamutFile));
    m_Profile = *builder;
}

// Corrects an existing profile for a printer whose single channels have drifted. Suppose the
// reference gets a certain tone at 50 and the printer now reaches it at 45. The correction then
// maps 50 to 45 behind the B2A tables, and its inverse maps 45 to 50 ahead of the A2B tables, so
// both directions describe the present printer.
void AmbrixProfiler::CalcLinearizePrinter(VhProgress*)
{
    VhObjectPtr<VhICCProfile> reference(GetOptionProfile("RefProfile"), true);
    if (!reference.Get())
        VH_THROW_MSG(VhArgErr, "\"LinearizePrinter\" needs a printer profile in \"RefProfile\"");
    const VhColorType space = VhColorType(reference->GetHeader().colorSpace);
    // Curves are made per channel of the profile's space, so data of another space are refused
    // before anything is calculated.
    if (m_DeviceValues.GetType() != space)
        VH_THROW_MSG(VhArgErr,
                     VhString::Format("the device values (%s) are not of the colour space of "
                                      "\"RefProfile\" (%s)",
                                      VhColorTypeName(m_DeviceValues.GetType()).CStr(),
                                      VhColorTypeName(space).CStr())
                         .CStr());
    // The curve filters rewrite version 2 tables only; anything else would come back unchanged
    // and pass for a corrected profile.
    for (const auto* group : {&kDeviceToPCSTags, &kPCSToDeviceTags})
        for (uint32_t signature : *group)
        {
            // A missing table is accepted; only one that is present in another form stops the
            // calculation.
            VhICCTag* tag = reference->FindTag(signature, true);
            if (tag && !tag->CastTo("VhICCLutTag"))
                VH_THROW_MSG(VhWrongDataType,
                             VhString::Format("the '%s' table of \"RefProfile\" is not a version 2 "
                                              "LUT and cannot take correction curves",
                                              VhString().SetFourCC(signature).CStr())
                                 .CStr());
        }
    VhObjectPtr<VhICCProfile> work = WorkingCopy(*reference);
    VhMatrix device, measured, adaptation;
    PrepareDataCopies(device, measured, adaptation);
    const int32_t stored = GetOption("SaveProfilerData", "0").ToLong() & AmbrixStoredDataBits;
    StoreMeasurementData(*work, device, measured, stored);

    VhVector black, paper;
    VhGetPaperAndBlack(device, measured, black, paper);
    // The measured paper is written before the transform is made from this profile, so a transform
    // that uses the white point works with the present paper.
    work->SetXYZTag(VhFourCC("wtpt"), paper);
    VhObjectPtr<VhTrafo> toPCS(work->CreateDeviceToPCSTrafo(3, VhICCOwnTables, nullptr), true);
    if (!toPCS.Get())
        VH_THROW_MSG(VhMissingICCTag, "\"RefProfile\" has no device-to-PCS transform");
    // Predicted while the tables are still unfiltered; afterwards the prediction would already
    // contain the correction it is needed for.
    const VhMatrix predicted = toPCS->ApplyMatrix(device);

    // The reference's response turns its device value into a tone; the measured curves give the
    // device value that prints that tone now.
    VhObjectPtr<VhColorLinearization> toTone = ChannelCurves(space, device, predicted);
    // ChannelCurves leads from response to device value, so the inverse leads from device value to
    // response, and the curves appended next lead back to a device value.
    toTone->Invert();
    VhObjectPtr<VhColorLinearization> now = ChannelCurves(space, device, measured);
    toTone->AppendLinearization(*now);
    VhObjectPtr<VhColorLinearization> correction = toTone;
    FilterTables(*work, correction.Get(), false);
    // Invert changes the curves in place, so the B2A tables must have been filtered before this.
    correction->Invert();
    FilterTables(*work, correction.Get(), true);

    ApplyHeaderOptions(*work);
    WriteChannelTables(*work, nullptr, nullptr, false);
    m_Profile = *work;
}

void AmbrixProfiler::CalcMergePrinter(VhProgress* progress)
{
    VhObjectPtr<VhTrafo> reference(GetOptionTrafo("RefProfile", 3, VhICCOwnTables), true);
    if (!reference.Get())
        VH_THROW_MSG(VhArgErr, "\"MergePrinter\" needs a profile in \"RefProfile\"");
    VhObjectPtr<VhMergeInk2ColorTrafo> model(new VhMergeInk2ColorTrafo, true);
    SetupMergeModel(*model, reference.Get());
    // From here CalcPrinter finds a device model and uses "RefProfile" neither for adaptation nor
    // for settings.
    SetDeviceModel(model.Get());
    CalcPrinter(progress);
}
