/*
 * Finishes a calculated profile and writes it out. Header fields, texts and measurement data are
 * filled from the options, the tables can be smoothed, clipped, limited in ink and corrected for
 * black, and the settings used can be stored in the profile. Most steps work on m_Profile and take
 * their orders from the options, where an unset option usually means that the step is skipped.
 * Storing measurement data and statistics is optional, so their errors are only logged, while a
 * failed write of a measurement text is thrown to the caller.
 */
#include "AmbrixProfiler.h"

#include "AmbriskEngineApi.h"
#include "VhABXFilterICCProfile.h"
#include "VhColorChart.h"
#include "VhColorLinearization.h"
#include "VhColors.h"
#include "VhDebug.h"
#include "VhError.h"
#include "VhFileKind.h"
#include "VhFileSpec.h"
#include "VhICCProfileInfo.h"
#include "VhICCProfileTest.h"
#include "VhICCTag.h"
#include "VhLinearizationCurveTools.h"
#include "VhMonitorMgr.h"
#include "VhObjectPtr.h"
#include "VhProfileList.h"
#include "VhProfileTargetData.h"
#include "VhTestResult.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace
{
constexpr uint32_t ProfileInfoText = VhFourCC("info");

// Debug channel of the steps whose failures are swallowed so that the computation goes on.
constexpr int32_t SwallowedChannel = 0;

constexpr const char* ProfilerVersion = "1.9.114, build 19086";

// Settings that point at data or profiles of this one computation, never worth storing.
constexpr const char* EmptiedSettings[] = {
    "ProfileInfo",        "DCSData",         "PCSData",
    "SrcProfileData",     "DstProfileData",  "RefProfileData",
    "Dst2DstProfileData", "AbstProfileData", "DLMergeProfile",
};

bool IsDeviceLink(const VhICCProfile& profile)
{
    return profile.GetHeader().deviceClass == VhICCClassLink;
}

// An empty list means "not set" to the callers, which test its size before they clip.
VhVector ParseList(const VhString& text)
{
    VhVector list;
    list.Parse(text);
    return list;
}
} // namespace

void AmbrixProfiler::ApplyHeaderOptions(VhICCProfile& profile)
{
    VhICCHeader& header = profile.GetHeader();
    // The version comes from m_Profile, so callers that fill a separate profile have to do so
    // before they assign it to m_Profile.
    header.version = m_Profile.GetHeader().version;
    profile.SetCopyrightTag(GetOption("Copyright", AmbrixDefaultCopyright));
    VhString description = GetOption("Description", "");
    // Catches an option that is present but empty, which the default of GetOption need not cover.
    if (description.IsEmpty()) description = "Untitled.icc";
    profile.SetDescriptionTag(description);
    header.creator = GetOption("Creator", "VnHt").ToFourCC();
    header.manufacturer = GetOption("Manufacturer", "").ToFourCC();
    header.flags = uint32_t(GetOption("Flags", "0").ToLong());
    const VhString model = GetOption("Model", "");
    // Unlike the manufacturer, which is always written, an unset model leaves the field as the
    // profile had it.
    if (!model.IsEmpty()) header.model = model.ToFourCC();
    header.attributes[0] = uint32_t(GetOption("Attributes0", "0").ToLong());
    header.attributes[1] = uint32_t(GetOption("Attributes1", "0").ToLong());
    // The test keeps the intent already in the profile when the option is unset.
    if (!GetOption("Rendering", "").IsEmpty()) profile.SetRenderingIntent(GetRenderingIntent());
    const VhString info = GetOption("ProfileInfo", "");
    if (!info.IsEmpty()) profile.SetTextTag(ProfileInfoText, info);
    // Bits 1 and 2 store the members' data as they stand. Higher bits are dropped here, as callers
    // with prepared data store those themselves.
    const int32_t mask = GetOption("SaveProfilerData", "0").ToLong() & 3;
    StoreMeasurementData(profile, m_DeviceValues, m_MeasuredValues, mask);
}

// Writes the patches as chart text into one or both target tags. Nothing is stored if no bit is
// set, if both matrices are empty, or if both are filled with different numbers of patches, since
// columns could not be paired then. One matrix alone is accepted.
void AmbrixProfiler::StoreMeasurementData(VhICCProfile& profile, const VhMatrix& deviceValues,
                                          const VhMatrix& measuredValues, int32_t mask)
{
    const int32_t deviceCount = deviceValues.GetCols();
    const int32_t measuredCount = measuredValues.GetCols();
    if ((mask & 15) == 0 || (deviceCount == 0 && measuredCount == 0)) return;
    if (deviceCount > 0 && measuredCount > 0 && deviceCount != measuredCount) return;
    try
    {
        VhColorChart chart;
        if (deviceCount > 0) chart.AddData(deviceValues, false);
        if (measuredCount > 0) chart.AddData(measuredValues, false);
        const VhString text = chart.WriteToString();
        // Bits 1 and 4 lead to the first tag, 2 and 8 to the second: a mask of 4 fills only the
        // first, 9 fills both with the same text.
        if (mask & 5) profile.SetTextTag(VhICCSigCharTarget, text);
        if (mask & 10) profile.SetTextTag(VhICCSigCharTarget2, text);
    }
    catch (const VhError& error)
    {
        VhDebugPrintf(SwallowedChannel, "Measurement data not stored in the profile: %s",
                      error.GetText());
    }
}

// Puts the test results among the options, from where StoreProfilerInfo copies them into the
// profile.
void AmbrixProfiler::StoreProfileStatistics(VhICCProfile& profile)
{
    try
    {
        VhObjectPtr<VhICCProfileTest> tests(new VhICCProfileTest(&profile, false), true);
        tests->Run(VhProfileTestStandard);
        VhTestResult results;
        tests->GetResults(results);
        for (int32_t i = 0; i < results.GetTestCount(); ++i)
        {
            const VhString name = results.GetTestName(i);
            if (results.HasTest(name)) SetOption(name, results.GetResultText(name));
        }
    }
    catch (const VhError& error)
    {
        // The statistics are an extra: the profile is saved with what was stored until here.
        VhDebugPrintf(SwallowedChannel, "Profile statistics incomplete: %s", error.GetMessage());
    }
}

void AmbrixProfiler::StoreProfilerInfo(VhICCProfile& profile)
{
    if (GetOption("SaveProfilerInfo", "1").ToLong() == 0) return;
    // Has to run before the options are copied, or the results would be missing from the stored
    // settings.
    if (GetOption("CalcProfileStatistic", "").ToLong() != 0) StoreProfileStatistics(profile);
    // Works on a copy, so blanking and removing keys does not disturb the options of the running
    // job.
    VhDataBase settings(m_Options);
    settings.SetString("ProfilerVersion", ProfilerVersion);
    for (const char* key : EmptiedSettings)
        settings.SetString(key, "");
    // Runs backwards because a removal moves the later entries down: with entry 2 gone, entry 3
    // becomes 2 and a forward loop would skip it.
    for (int32_t i = settings.GetCount() - 1; i >= 0; --i)
    {
        const VhString key = settings.GetKeyAt(i);
        const bool working = key.Length() > 0 && key.CStr()[0] == '.';
        // An entry that holds a nested database counts as filled even if its own text is empty.
        // The settings blanked above are removed here.
        const bool empty = !settings.GetSubDataBaseAt(i) && settings.GetValueAt(i).IsEmpty();
        if (working || empty) settings.RemoveAt(i);
    }
    VhSetProfileInfo(profile, settings, false);
}

// Applies the optional table corrections in a fixed order: smoothing, input clipping, output
// clipping with the ink limit, then black point. Each works on the tables the previous one left
// behind, so changing the order changes the result.
void AmbrixProfiler::PostProcessProfile()
{
    const bool link = IsDeviceLink(m_Profile);
    const VhColorType dataSpace = VhColorType(m_Profile.GetHeader().colorSpace);
    const VhColorType connectionSpace = VhColorType(m_Profile.GetHeader().pcs);

    for (const char* tag : {"A2B0", "A2B1", "A2B2", "B2A0", "B2A1", "B2A2"})
        if (GetOption(VhString("Smooth") + tag, "0").ToLong() > 0)
            VhSmoothProfileTable(&m_Profile, VhString(tag).ToFourCC());

    // The filter holds the result profile without owning it.
    VhABXFilterICCProfile filter;
    filter.SetProfile(&m_Profile, false);

    const VhVector minIn = ParseList(GetOption("ClipMinInValues", ""));
    const VhVector maxIn = ParseList(GetOption("ClipMaxInValues", ""));
    // One list is enough; the other is then passed on empty.
    if (minIn.GetSize() > 0 || maxIn.GetSize() > 0)
    {
        const int32_t mode = GetOption("ClipInValuesMode", "0").ToLong() & 15;
        VhObjectPtr<VhColorLinearization> curves(new VhColorLinearization(dataSpace), true);
        VhCalcClipCurves(*curves, minIn, maxIn, mode);
        filter.SetTrafo(curves.Get(), false);
        for (uint32_t tag : {VhFourCC("A2B0"), VhFourCC("A2B1"), VhFourCC("A2B2")})
        {
            filter.FilterCurves(tag, true);
            if (link) break;
        }
        // The filter outlives the curves and does not own them, so it must let go before the block
        // ends.
        filter.SetTrafo(nullptr, false);
    }

    const VhVector minOut = ParseList(GetOption("ClipMinOutValues", ""));
    const VhVector maxOut = ParseList(GetOption("ClipMaxOutValues", ""));
    if (minOut.GetSize() > 0 || maxOut.GetSize() > 0)
    {
        int32_t mode = GetOption("ClipOutValuesMode", "0").ToLong();
        const double inkLimit = GetOption("InkTotal", "0").ToDouble();
        // In a device link the pcs field names the space of the output values, so clipping follows
        // that field; other profiles put out device values through their B2A tables.
        const VhColorType outSpace = link ? connectionSpace : dataSpace;
        const std::vector<uint32_t> tags =
            link ? std::vector<uint32_t>{VhFourCC("A2B0")}
                 : std::vector<uint32_t>{VhFourCC("B2A0"), VhFourCC("B2A1"), VhFourCC("B2A2")};
        const bool inkSpaces = VhIsInkColorType(outSpace) && (!link || VhIsInkColorType(dataSpace));
        // The grid is touched only for ink output with at least one minimum above zero, and for a
        // link the input has to be ink as well.
        if ((mode & 0x110) && minOut.GetSize() > 0 && minOut.Max() > 0.0 && inkSpaces)
        {
            VhVector minimum(minOut.GetSize());
            for (int32_t i = 0; i < minOut.GetSize(); ++i)
            {
                // Fractions become percent, and with mode bits 1 or 2 they are held to 0.5 at
                // most: 0.003 gives 0.3, while 0.02 gives 2.0 and is cut to 0.5.
                minimum[i] = 100.0 * minOut.GetValue(i);
                if (mode & 3) minimum[i] = std::clamp(minimum[i], 0.0, 0.5);
            }
            filter.SetMinimum(minimum);
            filter.SetMode(link ? VhABXFilterICCProfile::ModeKeepEmpty
                                : VhABXFilterICCProfile::ModeKeepWhite);
            for (uint32_t tag : tags)
                filter.FilterGrid(tag, true, nullptr);
            // Minimum and mode go back to neutral so that they do not affect the curve filtering
            // that follows with the same filter.
            filter.SetMinimum(VhVector());
            filter.SetMode(VhABXFilterICCProfile::ModeAll);
        }
        if (mode & 0x100) mode += outSpace == VhColorTypeRGB ? 0x20 : 0x10;
        VhObjectPtr<VhColorLinearization> curves(new VhColorLinearization(outSpace), true);
        VhCalcClipCurves(*curves, minOut, maxOut, mode);
        filter.SetTrafo(curves.Get(), false);
        for (uint32_t tag : tags)
            filter.FilterCurves(tag, false);
        filter.SetTrafo(nullptr, false);
        // Limited after the clip curves, since these change the ink amounts that the tables put
        // out.
        if (inkLimit > 0.0)
            for (uint32_t tag : tags)
                VhApplyInkLimitToTable(&m_Profile, tag, inkLimit);
    }

    // Bit 1 corrects table 0 and bit 4 table 2, so 5 does both and 2 alone does nothing.
    const int32_t bpc = GetOption("BPCCorrection", "0").ToLong();
    if (bpc & 1) VhApplyBPCLCorrection(&m_Profile, 0);
    if (bpc & 4) VhApplyBPCLCorrection(&m_Profile, 2);
}

void AmbrixProfiler::SaveProfileToFile(const VhFileSpec& spec)
{
    // A text target receives the measurements instead of a profile and returns early, without a
    // new description or a refresh of the profile list.
    if (spec.GetFileKind() == VhFileKindText)
    {
        VhFileSpec target(spec);
        const int32_t code = VhWriteProfile(&m_Profile, &target, 0);
        if (code != 0)
            VH_THROW_MSG(
                code, VhString::Format("measurement text \"%s\" not written", spec.GetPath().CStr())
                          .CStr());
        return;
    }
    // A profile names itself as its file does, without the extension.
    m_Profile.SetDescriptionTag(GetOption("Description", spec.GetBaseName()));
    // Version 2 wins if both bits are set; with neither, 0 is passed and no version is asked for.
    const int32_t format = GetOption("ProfileFormat", "0").ToLong();
    const int32_t version = (format & VhICCWriteVersion2)   ? VhICCWriteVersion2
                            : (format & VhICCWriteVersion4) ? VhICCWriteVersion4
                                                            : 0;
    m_Profile.WriteFile(spec, version, true);
    // Follows the write, because the installation is given the file and not the profile in memory.
    if (m_Profile.GetHeader().deviceClass == VhICCClassMonitor &&
        !GetOption("MntrID", "").IsEmpty())
        VhInstallMonitorProfile(spec, GetOption("MntrID", "").ToLong());
    // The choosers offer the new profile at their next look.
    VhProfileListMgr::Instance()->SetDirty(true);
}
