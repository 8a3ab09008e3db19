/*
 * Turns the window's ink-saving settings into profiler options for a CMYK link, and works out the
 * total-ink text and black point summary to show. SetSourceProfile reads the profile's black point
 * and total ink and puts that total into m_InkTotal, a text holding a number and a separation mode
 * name. SetupProfiler translates the members into options, both for saving and for the trial
 * separation in QueryBlackPoint. ShowBlackPoint runs that trial, keeps its total in m_LinkInkTotal
 * and sends the summary; GetShownInkTotal then prefers this figure to the profile's total where
 * the text leaves room for it.
 */
#include "VhAppInkSaveWindow.h"

#include "AmbriskEngineApi.h"
#include "AmbrixProfiler.h"
#include "VhAutoSeparation.h"
#include "VhBatchJobQueue.h"
#include "VhColorValues.h"
#include "VhCommandNames.h"
#include "VhDebug.h"
#include "VhError.h"
#include "VhGlobalData.h"
#include "VhICCProfile.h"
#include "VhICCTools.h"
#include "VhInkLimitTrafo.h"
#include "VhLanguage.h"
#include "VhProfileList.h"
#include "VhProfilerHandles.h"
#include "VhProfilingSaveTools.h"
#include "VhSeparationByName.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
// The custom exception dialog's list is read up to this many lines.
constexpr int32_t InkSaveMaxExceptionLines = 1000;
constexpr int32_t InkSaveExceptionsPlain = 0x30F9;
// The plain value plus the bits 0x8300, the same bits as InkSaveOptimizeDuplexTriplex. Mode 3
// sends them in DLOptimizeExceptions, the other modes in DLExceptions.
constexpr int32_t InkSaveExceptionsDuplexTriplex = 0xB3F9;
constexpr int32_t InkSavePreserveZeroBlack = 0x4000;
constexpr int32_t InkSavePreserve100Black = 0x20000;
constexpr int32_t InkSaveOptimizeDuplexTriplex = 0x8300;
constexpr int32_t InkSaveFilterExceptions = 0x80000;
// Black that the link passes through untouched.
constexpr double InkSaveBypassBlack = 93.0;

void InkSaveOption(void* profiler, const char* key, const VhString& value)
{
    VhSetProfilerOption(profiler, key, value.CStr());
}

// The profiler's own option; empty when it is missing. The engine's option query copies into a
// buffer of unknown size, so the window reads the option data base itself.
VhString InkSaveProfilerOption(void* profiler, const char* key)
{
    // The cast is unchecked, so the handle must really point to an AmbrixProfiler.
    return static_cast<AmbrixProfiler*>(profiler)->GetOptions().GetString(key, "");
}

// The parts of a text between any of the separators, empty parts left out.
std::vector<std::string> InkSaveSplit(const std::string& text, const char* separators)
{
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    while (start < text.size())
    {
        const std::string::size_type end = text.find_first_of(separators, start);
        const std::string::size_type stop = end == std::string::npos ? text.size() : end;
        // Adjacent separators give no part: "a\t\tb" yields "a" and "b". Callers that pick fields
        // by index therefore count only the filled ones.
        if (stop > start) parts.push_back(text.substr(start, stop - start));
        start = stop + 1;
    }
    return parts;
}

// A black point within its total ink, in whole numbers keeping the rounded sum.
void InkSaveLimitBlackPoint(VhVector& point, double& total)
{
    VhNormalizeInkMax(point, total, true);
}
} // namespace

// Each list row holds tab-separated fields, of which the second is the CMYK colour and the third a
// number that is non-zero when the row is on. A row with colour 0 50 50 0 that is on gives two
// lines, "Spot CMYK 0 50 50 0 Border 10" and the same with "Border Auto". Rows that are short, off
// or without exactly four values are skipped, though they still count towards the line limit.
VhString VhAppInkSaveWindow::GetCustomExceptionText() const
{
    VhString lines;
    if (m_CustomExceptionState != 1) return lines;
    const std::vector<std::string> rows = InkSaveSplit(m_CustomExceptionList.CStr(), "\n\r");
    const int32_t count = std::min(static_cast<int32_t>(rows.size()), InkSaveMaxExceptionLines);
    for (int32_t i = 0; i < count; ++i)
    {
        const std::vector<std::string> fields = InkSaveSplit(rows[i], "\t");
        if (fields.size() < 3) continue;
        if (VhString(fields[2].c_str()).ToLong() == 0) continue;
        VhVector values;
        values.Parse(VhString(fields[1].c_str()));
        if (values.GetSize() != 4) continue;
        int32_t cmyk[4];
        for (int32_t c = 0; c < 4; ++c)
        {
            // Clamping does not remove a NaN, and converting one to an integer is undefined, so
            // non-finite values become 0 first. The conversion below cuts decimals off: 12.9
            // becomes 12.
            const double value = std::isfinite(values[c]) ? values[c] : 0.0;
            cmyk[c] = static_cast<int32_t>(std::clamp(value, 0.0, 100.0));
        }
        for (const char* border : {"10", "Auto"})
            lines += VhString::Format("Spot CMYK %d %d %d %d Border %s\n", cmyk[0], cmyk[1],
                                      cmyk[2], cmyk[3], border);
    }
    return lines;
}

void VhAppInkSaveWindow::SetupProfiler(void* profiler)
{
    InkSaveOption(profiler, "ProfileType", "DeviceLink");
    SetProfileFileOptions(profiler, m_GridSize, true);
    InkSaveOption(profiler, "SrcProfile", m_SrcProfile.GetPath());
    InkSaveOption(profiler, "DstProfile", m_SrcProfile.GetPath());
    InkSaveOption(profiler, "SaveProfiles", VhIntText(m_SaveProfiles));

    const double replace = m_ReplaceCMY;
    const int32_t start = m_BlackStart;
    // The black grows with the cube of the replacement: 100 gives 100, 60 gives 21.6 and 50 only
    // 12.5.
    const double black = replace * replace * replace / 10000.0;
    // Rescales the part of the black above the start to the range left over it. With replacement
    // 60 and start 10 it is (21.6 - 10) * 100 / 90, about 12.9. For replacements up to 100 the
    // comparison also keeps a start of 100 away from the division by zero.
    const double addBlack = start < black ? (black - start) * 100.0 / (100.0 - start) : 0.0;
    double range = 20.0;
    int32_t exceptions = InkSaveExceptionsPlain;
    // Mode 3 ignores KeepZeroBlack. In mode 1 with that bit the final value is 0x4000 | 0x20000 |
    // 0x80000 = 0xA4000.
    int32_t optimisation =
        (m_InkSaveMode < 3 && (m_InkSaveOptions & KeepZeroBlack)) ? InkSavePreserveZeroBlack : 0;

    // Skin tones add eleven spots in modes 1 and 2, from CMYK 0 10 15 0 to 20 80 85 0. Custom
    // exceptions follow in every mode, and any line at all widens the exception range from 20 to
    // 40.
    VhString lines;
    if ((m_InkSaveMode == 1 || m_InkSaveMode == 2) && (m_InkSaveOptions & KeepSkinTones))
        for (int32_t c = 0, m = 10; m <= 80; c += 2, m += 7)
            lines += VhString::Format("Spot CMYK %d %d %d 0 Border Auto Radius 15\n", c, m, m + 5);
    lines += GetCustomExceptionText();
    if (!lines.IsEmpty())
    {
        InkSaveOption(profiler, "DLExceptionList", lines);
        range = 40.0;
    }

    // Modes 2 and 3 use link type 16 with a fixed black start and width; any other value, 0
    // included, falls to type 13. Only mode 1 passes on the user's start and width.
    switch (m_InkSaveMode)
    {
    case 2:
    case 3:
    {
        const bool extreme = m_InkSaveMode == 3;
        InkSaveOption(profiler, "DLType", "16");
        InkSaveOption(profiler, "BlackGeneration", extreme ? "MaxK" : "MuchK");
        InkSaveOption(profiler, "BlackStart", "0");
        InkSaveOption(profiler, "BlackWidth", "100");
        InkSaveOption(profiler, "DLOptimizeInkRange", extreme ? "1" : "0.2");
        if (extreme)
        {
            InkSaveOption(profiler, "DLOptimizeInkRangeClipping", "0");
            optimisation |= InkSaveOptimizeDuplexTriplex;
        }
        else
        {
            optimisation |= InkSavePreserve100Black;
            exceptions = InkSaveExceptionsDuplexTriplex;
        }
        break;
    }
    default:
    {
        const bool custom = m_InkSaveMode == 1;
        InkSaveOption(profiler, "DLType", "13");
        InkSaveOption(profiler, "DLReplaceCMY", VhRealText(replace));
        InkSaveOption(profiler, "DLAddBlack", VhRealText(addBlack));
        InkSaveOption(profiler, "BlackGeneration", "-1");
        InkSaveOption(profiler, "BlackStart", custom ? VhIntText(start) : VhString("0"));
        InkSaveOption(profiler, "BlackWidth", custom ? VhIntText(m_BlackWidth) : VhString("100"));
        InkSaveOption(profiler, "DLOptimizeInkRange", "0.2");
        optimisation |= InkSavePreserve100Black;
        exceptions = InkSaveExceptionsDuplexTriplex;
        break;
    }
    }
    // Overwrites the member's initial 100 at every setup, so the option written below is 93 in all
    // modes.
    m_BypassBlack = InkSaveBypassBlack;
    if (optimisation != 0) optimisation |= InkSaveFilterExceptions;

    InkSaveOption(profiler, "Preset",
                  m_Presets.GetCurrentIndex() >= 0 ? m_Presets.GetValue("Name", "") : VhString());
    // The raw mode and options go along with the values derived from them, as the custom exception
    // state and list do at the end.
    InkSaveOption(profiler, "InkSaveMode", VhIntText(m_InkSaveMode));
    InkSaveOption(profiler, "InkSaveOptions", VhIntText(m_InkSaveOptions));

    // A text that follows the profile gives the link the profile's total, the figure the window
    // shows: without it the separation started from 400 %.
    const VhString inkTotal = FollowedInkTotal(m_ProfileInkTotal);
    // Read from the followed text, not from m_InkTotal, so a bare "Profile" with a profile total
    // of 180 counts as 180 in the test below.
    double total = ReadNumber(inkTotal);
    const int32_t mode = InkTotalMode();
    if (total < 200.0 && (m_InkSaveOptions & KeepSecondaries))
    {
        // Below 200 % the limit moves from the total to the black point. A total of 180 locks
        // InkMax to a black point of at most 180 while InkTotal is 200; a total of 80 is first
        // raised to 100. InkSaveTAC carries the window's own text, which InkTotal no longer shows.
        total = std::max(total, 100.0);
        VhVector point = (mode == 5 && m_ProfileBlackPoint.GetSize() > 3 && m_InkSaveMode != 3)
                             ? m_ProfileBlackPoint
                             : VhDefaultColor(VhColorTypeCMYK, VhBlackAllInks);
        point = VhLimitInkSum(point, total, true);
        InkSaveLimitBlackPoint(point, total);
        InkSaveOption(profiler, "InkMax", VhInkMaxText(point, "Lock"));
        InkSaveOption(profiler, "InkTotal", "200");
        InkSaveOption(profiler, "PreferBlackTAC", "1");
        InkSaveOption(profiler, "InkSaveTAC", m_InkTotal);
    }
    else
    {
        // A text without a mode (-1) keeps "AutoCMY", as does any mode other than 0, 5 and 7. Mode
        // 5 gets "Profile" except in ink-saving mode 3, which takes "AutoProfile".
        const char* inkMax = "100 100 100 100 AutoCMY";
        if (mode == 0 || mode == 7 || (mode == 5 && m_InkSaveMode == 3))
            inkMax = "100 100 100 100 AutoProfile";
        else if (mode == 5)
            inkMax = "100 100 100 100 Profile";
        InkSaveOption(profiler, "InkMax", inkMax);
        InkSaveOption(profiler, "InkTotal", inkTotal);
    }

    InkSaveOption(profiler, "Rendering", "1");
    InkSaveOption(profiler, "DLBypassBlack", VhRealText(m_BypassBlack));
    InkSaveOption(profiler, "DLExceptions", VhIntText(exceptions));
    InkSaveOption(profiler, "DLOptimizeExceptions", VhIntText(optimisation));
    InkSaveOption(profiler, "DLExceptionRange", VhRealText(range));
    InkSaveOption(profiler, "CustomExceptionState", VhIntText(m_CustomExceptionState));
    InkSaveOption(profiler, "CustomExceptionList", m_CustomExceptionList);
}

void VhAppInkSaveWindow::SetupSaveProfiler(void* profiler, int32_t)
{
    // The job flags are not used, so a saved link gets the same options as the separation behind
    // the black point summary.
    SetupProfiler(profiler);
}

void VhAppInkSaveWindow::MarkInkTotalForUpdate()
{
    // The marker is appended, not put in place of the text, because SetProfileBlackPoint still
    // reads the mode from it. It stays until a profile total above 0 is known.
    const int32_t mode = InkTotalMode();
    if (mode == 0 || mode == 5 || mode == 7) m_InkTotal += " %UPDATE%";
}

void VhAppInkSaveWindow::SetProfileBlackPoint(const VhVector& blackPoint, double inkTotal)
{
    if (blackPoint.GetSize() > 0) m_ProfileBlackPoint = blackPoint;
    if (inkTotal > 0.0) m_ProfileInkTotal = inkTotal;
    if (m_ProfileInkTotal <= 0.0) return;
    const int32_t mode = InkTotalMode();
    // Built from the mode before the text is replaced. With a profile total of 300, "320 Profile"
    // becomes "300 Profile", while "280 Profile" stays unless it carries the marker.
    const VhString resolved = VhString::Format("%3.0f ", m_ProfileInkTotal) +
                              VhAutoSeparation::AutoSeparationModeName(mode);
    if (m_InkTotal.Find("%UPDATE%") >= 0) m_InkTotal = resolved;
    // In the mode "Profile" the total never exceeds that of the profile.
    else if (mode == 5 && ReadNumber(m_InkTotal) > m_ProfileInkTotal)
        m_InkTotal = resolved;
}

VhString VhAppInkSaveWindow::FollowedInkTotal(double total) const
{
    const int32_t mode = InkTotalMode();
    const bool follows = mode == -1 || mode == 0 || mode == 5 || mode == 7;
    // A number in the text wins over the total given. "Profile" with a total of 300 gives "300
    // Profile", but "280 Profile" comes back unchanged.
    if (!follows || total <= 0.0 || ReadNumber(m_InkTotal) > 0.0) return m_InkTotal;
    return VhString::Format("%3.0f ", total) + VhAutoSeparation::AutoSeparationModeName(mode);
}

VhString VhAppInkSaveWindow::GetShownInkTotal() const
{
    // Under "Auto" and "AutoProfile" the number is only where the separation's search starts (the
    // profile's total once resolved); the link takes what the search finds, often less.
    if (!InkTotalEditable() && m_LinkInkTotal > 0.0)
        return VhString::Format("%3.0f ", m_LinkInkTotal) +
               VhAutoSeparation::AutoSeparationModeName(InkTotalMode());
    // Here a number the user set stays, even when the link takes less.
    return FollowedInkTotal(m_LinkInkTotal > 0.0 ? m_LinkInkTotal : m_ProfileInkTotal);
}

void VhAppInkSaveWindow::SetSourceProfile(const VhFileSpec& spec)
{
    // Set before the read, so that a VhError below cannot undo the choice.
    m_SrcProfile = spec;
    // An unreadable profile stays chosen: the user sees it and the save reports the problem.
    try
    {
        VhICCProfile profile;
        profile.ReadFile(spec, VhICCReadAll);
        // Comes after the read, so an unreadable file leaves the total-ink text alone, and before
        // SetProfileBlackPoint, which resolves the marker.
        MarkInkTotalForUpdate();
        VhVector point;
        double total = 0.0;
        profile.GetBlackDeviceValue(point, 1, &total);
        InkSaveLimitBlackPoint(point, total);
        SetProfileBlackPoint(point, total);
        m_SaveSpec.SetValue("$[SRC_NAME]", spec.GetBaseName());
        m_SaveSpec.SetPattern("");
    }
    catch (const VhError& error)
    {
        VhDebugPrintf(3, "Ink saving: source profile \"%s\" not read: %s\n", spec.GetPath().CStr(),
                      error.GetText());
    }
}

void VhAppInkSaveWindow::QueryBlackPoint(VhVector& blackPoint, VhVector& lab, double& inkTotal)
{
    VhProfilerHandles handles;
    SetupProfiler(handles.profiler);
    // The separation has to be made after the setup and before the ".Last" options are read, since
    // they report its result.
    handles.separation = VhGetProfilerSeparation(handles.profiler, 0);
    const VhString point = InkSaveProfilerOption(handles.profiler, ".LastBlackPoint");
    inkTotal = 0.0;
    if (point.IsEmpty())
        blackPoint = VhVector();
    else
    {
        blackPoint = VhParseColor(VhColorTypeCMYK, point, false);
        inkTotal = ReadNumber(InkSaveProfilerOption(handles.profiler, ".LastInkTotal"));
        // A copy, because the limiting may change the total it is given; the caller gets the
        // profiler's own figure.
        double total = inkTotal;
        InkSaveLimitBlackPoint(blackPoint, total);
    }
    lab = VhReadProfilerBlackPointLab(handles.profiler);
}

void VhAppInkSaveWindow::ShowBlackPoint()
{
    // Passes nothing new: it only applies the known profile total to a marker or an excessive
    // total still in the text, before the setup reads it.
    SetProfileBlackPoint(VhVector(), 0.0);
    // Cleared first, so that if the query throws, the shown total falls back to the profile's
    // instead of keeping the figure of earlier settings.
    m_LinkInkTotal = 0.0;
    VhVector point;
    VhVector lab;
    double inkTotal = 0.0;
    QueryBlackPoint(point, lab, inkTotal);
    m_LinkInkTotal = inkTotal;
    VhString text;
    if (point.GetSize() > 3)
    {
        // The total the link takes: the page's total field shows the same figure.
        double total = std::max(inkTotal > 0.0 ? inkTotal : point.Sum(), 100.0);
        // Matches the InkTotal of 200 that SetupProfiler sets for this option: a separation total
        // of 180 is shown as 200. Without the option, black 95.6 and total 264.7 read "96% K /
        // ~265% TAC / ".
        if (m_InkSaveOptions & KeepSecondaries) total = std::max(total, 200.0);
        text += VhString::Format("%d%% K / ~%d%% TAC / ", static_cast<int32_t>(point[3] + 0.5),
                                 static_cast<int32_t>(total + 0.5));
    }
    // Without a Lab black point there is no summary to show.
    if (lab.GetSize() < 1) VH_THROW_MSG(VhIndexError, "The separation gave no black point");
    // With a Lab value but no four-channel black point, the L* part is sent alone.
    text += VhString::Format("~%.1f L*", lab[0]);
    SendToWindow(VhICCProfilerKPoint, 1, text);
}
