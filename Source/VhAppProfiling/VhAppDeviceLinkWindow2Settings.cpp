/*
 * Moves the device-link settings between the window's member fields, the presets, the saved window
 * state, imported option sets and the profiler. One table, PresetSettings, ties preset keys to
 * members and serves reset, load, store and import alike. Loading and importing both end in
 * NormalizeSettings, which folds older or equivalent link types into the ones SetupProfiler
 * expects. The ink limit lives twice, as the text m_InkMax and as the parsed m_BlackPoint, and
 * code that changes one has to bring the other into line. SetupProfiler writes general options
 * first and then writes some keys again for particular link types, so the order of its blocks
 * matters.
 */
#include "VhAppDeviceLinkWindow2.h"

#include "AmbriskEngineApi.h"
#include "VhAppICCProfilerWindow2.h"
#include "VhApplication.h"
#include "VhAutoSeparation.h"
#include "VhColorException.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhCommandNames.h"
#include "VhError.h"
#include "VhGlobalData.h"
#include "VhICCProfile.h"
#include "VhProfilerHandles.h"
#include "VhProfilingSaveTools.h"
#include "VhRenderingIntent.h"
#include "VhSeparationByName.h"
#include "VhSystem.h"

#include <algorithm>
#include <cmath>

namespace
{
// LoadWindowState and SaveWindowState must use the same key, or the stored state is not found
// again.
constexpr const char* DeviceLinkStateKey = "ICCDeviceLink";

// Tells for which link types SetupProfiler keeps PreserveZeroBlack. Type 13 keeps the bit, for
// example, while type 0 has it removed before the flags are shared out.
bool DeviceLinkZeroBlackType(int32_t linkType)
{
    return linkType == 1 || linkType == 8 || linkType == 9 || linkType == 13 || linkType == 14;
}
} // namespace

void VhAppDeviceLinkWindow2::ResetSettings()
{
    m_Shared = false;
    ResetPresetSettings(PresetSettings());
    m_CorrectionProfile = VhFileSpec();
    // Parsed from m_InkMax, so this has to follow the table reset that gives m_InkMax its default.
    m_BlackPoint = VhAppICCProfilerWindow2::ReadNumbers(m_InkMax);
}

// Each row holds a preset key, the address of the member it fills and the default text. A fifth
// entry gives the name used on import where it differs from the preset key: m_Rendering2 is stored
// as Rendering2, but SetupProfiler writes it as PerceptualCompression2. The rows point into this
// window, so the table must not outlive it.
VhPresetSettings VhAppDeviceLinkWindow2::PresetSettings()
{
    return {
        {"MultvEradeMode", &m_McMode, "0"},
        {"FirstPrintingDot", &m_FirstPrintingDot, "0"},
        {"Rendering", &m_Rendering, "3"},
        {"Rendering2", &m_Rendering2, "3", false, "PerceptualCompression2"},
        {"RenderingMergeFactor", &m_RenderingMergeFactor, "0", false,
         "PerceptualCompressionMergeFactor"},
        {"ChromaCompression", &m_ChromaCompression, "0"},
        {"DLType", &m_DlType, "0"},
        {"InkMax", &m_InkMax, "100 100 100 100 Auto"},
        {"InkTotal", &m_InkTotal, ""},
        {"BlackTAC", &m_BlackTAC, ""},
        {"DLReplaceCMY", &m_ReplaceCMY, "1"},
        {"DLAddBlack", &m_AddBlack, "0"},
        {"DLAddCMY", &m_AddCMY, "0"},
        // Imported apart: "Auto" there is -1.
        {"DLBypassBlack", &m_BypassBlack, "100", false, ""},
        // Imported apart: the link's and the optimiser's bits together.
        {"DLExceptions", &m_Exceptions, "0", false, ""},
        {"DLExceptionRange", &m_ExceptionRange, "0"},
        {"DLOptimizeInkRange", &m_OptimizeInkRange, "0.2"},
        {"BlackGeneration", &m_BlackGeneration, "GCRSmooth"},
        {"BlackStart", &m_BlackStart, "0"},
        {"BlackWidth", &m_BlackWidth, "100"},
        {"CompensateTAC", &m_CompensateTAC, "0"},
    };
}

// Resetting first means that a key absent from the preset falls back to its default instead of
// keeping the value of the preset selected before.
void VhAppDeviceLinkWindow2::LoadSettingsFromPreset()
{
    ResetSettings();
    ReadPresetSettings(PresetSettings(),
                       [this](const VhString& key, const VhString& value)
                       {
                           // A preset that names a correction profile whose file no longer exists
                           // leaves the field empty, as the reset left it.
                           if (key == "CorrectionProfile" &&
                               VhSystem::FileExists(VhFileSpec(value)))
                               m_CorrectionProfile = VhFileSpec(value);
                       });
    // With no preset selected, m_Shared stays false from the reset.
    if (m_Presets.GetCurrentIndex() >= 0) m_Shared = m_Presets.GetValue("Shared", "") == "1";
    NormalizeSettings();
}

// The colour types are stored with the preset as a record of what it was made for;
// LoadSettingsFromPreset does not copy them back into the window.
void VhAppDeviceLinkWindow2::StorePreset(const VhString& name)
{
    m_Presets.SelectOrCreatePreset(name);
    m_Presets.SetValue("SrcType", VhColorTypeName(m_SrcType));
    m_Presets.SetValue("DstType", VhColorTypeName(m_DstType));
    m_Presets.SetValue("Shared", m_Shared ? "1" : "0");
    WritePresetSettings(PresetSettings());
    m_Presets.SetValue("CorrectionProfile", m_CorrectionProfile.GetPath());
    // Removed after the values are written, so the stored preset ends up without the mark.
    m_Presets.RemoveValue("IsDirty");
}

// Rewrites the settings into the combinations the rest of the class handles. The steps depend on
// their order, because a type changed by one step may be changed again by the next.
void VhAppDeviceLinkWindow2::NormalizeSettings()
{
    // Type 0 takes its ink limits from the profile. The word Profile in the text is what later
    // lets SetProfileBlackPoint fill in the real numbers.
    if (m_DlType == 0)
    {
        m_InkMax = "100 100 100 100 Profile";
        m_InkTotal = "0";
    }
    // Type 7 is split by whether CMY is replaced. With m_ReplaceCMY at 50 it becomes 8 and, in the
    // next step, 13. With m_ReplaceCMY at 0 and m_AddBlack at 20 it becomes 1 with the lowest bit
    // of m_CompensateTAC set.
    if (m_DlType == 7)
    {
        if (m_ReplaceCMY > 0.0)
            m_DlType = 8;
        else
        {
            m_DlType = 1;
            if (m_AddBlack > 0.0) m_CompensateTAC |= 1;
        }
    }
    if (m_DlType == 8 || m_DlType == 9)
    {
        m_DlType = 13;
        m_CompensateTAC = 0;
    }
    // Undoes the translation in SetupProfiler, which sends type 1 with compensation as type 14
    // with black start 20 and black width 0. Those values meet both limits here, so settings read
    // back from such a link show as type 1 again, while a type 14 with a width of 10 or more is
    // kept.
    if (m_DlType == 14 && m_CompensateTAC != 0 && m_BlackWidth < 10 && m_BlackStart > 10)
        m_DlType = 1;

    // Parsed only now because the type 0 step may have replaced the text.
    m_BlackPoint = VhAppICCProfilerWindow2::ReadNumbers(m_InkMax);

    // Under an application name that begins with Pelto, Purify is replaced by FilterExceptions. If
    // Triplex or PureSecondaries was set too, both pure groups are switched on, so Triplex with
    // Purify ends with PurePrimaries, PureSecondaries and FilterExceptions added.
    if (m_Exceptions != 0 &&
        VhGlobalDataGetString("VhApplicationName", "", true).Find("Pelto") == 0 &&
        (m_Exceptions & VhColorException::Purify))
    {
        if (m_Exceptions & (VhColorException::Triplex | VhColorException::PureSecondaries))
            m_Exceptions |= VhColorException::PurePrimaries | VhColorException::PureSecondaries;
        m_Exceptions &= ~VhColorException::Purify;
        m_Exceptions |= VhColorException::FilterExceptions;
    }
    // The adjustment depends on both colour types and the rendering intent, so these must be up to
    // date before this method runs.
    m_Exceptions =
        VhAdjustColorExceptionFlags(m_Exceptions, m_SrcType, m_DstType, m_Rendering, m_Exceptions);
    // The two gray flags exclude each other; LinearizeGray wins when both are set.
    if (m_Exceptions & VhColorException::LinearizeGray)
        m_Exceptions &= ~VhColorException::IgnoreGray;
    else if (m_Exceptions & VhColorException::IgnoreGray)
        m_Exceptions &= ~VhColorException::LinearizeGray;

    if (!m_CorrectionProfile.GetPath().IsEmpty())
        m_CorrectionProfile = VhProfileListMgr::Instance()->ResolveProfile(m_CorrectionProfile);
}

// Without saved state the method returns at once and changes nothing. Empty profile paths are
// skipped, and a missing format or size keeps the present value.
void VhAppDeviceLinkWindow2::LoadWindowState()
{
    const VhDataBase* state = GetWindowState(DeviceLinkStateKey);
    if (!state) return;
    const VhString source = state->GetString("SrcProfile", "");
    if (!source.IsEmpty()) SetSourceProfile(VhFileSpec(source));
    const VhString destination = state->GetString("DstProfile", "");
    if (!destination.IsEmpty()) SetDestinationProfile(VhFileSpec(destination));
    m_ProfileFormat = state->GetLong("ProfileFormat", m_ProfileFormat);
    m_GridSize = state->GetLong("ProfileSize", m_GridSize);
    const VhString preset = state->GetString("Preset", "");
    // The preset must exist and also be visible in the current list. One that is present but
    // filtered out gives way to the default preset.
    if (!preset.IsEmpty() && m_Presets.FindByName(preset) >= 0 &&
        m_Presets.IndexToVisible(m_Presets.FindByName(preset)) >= 0)
        m_Presets.SelectByName(preset);
    else
        EnsureDefaultPreset();
}

// With no preset selected an empty name is stored, which makes the next LoadWindowState choose the
// default preset.
void VhAppDeviceLinkWindow2::SaveWindowState()
{
    StoreWindowState(DeviceLinkStateKey,
                     [this](VhDataBase& state)
                     {
                         state.SetString("ProfileFormat", VhIntText(m_ProfileFormat));
                         state.SetString("ProfileSize", VhIntText(m_GridSize));
                         // The preset's key: names need not be unique.
                         state.SetString("Preset", m_Presets.GetCurrentIndex() >= 0
                                                       ? m_Presets.GetName(-1)
                                                       : VhString());
                         state.SetString("SrcProfile", m_SrcProfile.GetPath());
                         state.SetString("DstProfile", m_DstProfile.GetPath());
                     });
}

// Builds the text from m_BlackPoint, so the member has to be current before this is called.
void VhAppDeviceLinkWindow2::WriteInkMax(const VhString& modeName)
{
    m_InkMax = VhInkMaxText(m_BlackPoint, modeName);
}

// Brings m_BlackPoint, m_InkMax, m_InkTotal and m_BlackTAC into agreement. The mode word is read
// first, since the text holding it is rewritten on the way.
void VhAppDeviceLinkWindow2::NormalizeBlackPoint()
{
    const int32_t mode = VhAutoSeparationModeFromText(m_InkMax, 0);
    const VhString modeName = VhAutoSeparation::AutoSeparationModeName(mode);
    VhVector point = VhAppICCProfilerWindow2::ReadNumbers(m_InkMax);
    // Four or more numbers take the device type with that many channels; fewer are resized to four
    // and treated as CMYK. Either way, the index 3 used for black below is valid.
    if (point.GetSize() > 3)
        point.SetType(VhDeviceColorType(point.GetSize()));
    else
    {
        point.Resize(4);
        point.SetType(VhColorTypeCMYK);
    }
    VhLimitColor(point, 0.0);
    m_BlackPoint = point;
    if (point.GetSize() == 4 && VhAppICCProfilerWindow2::ReadNumbers(m_InkMax).GetSize() < 4)
        WriteInkMax(modeName);

    // The black total comes from the first source that gives a positive number: the black limit,
    // then the sum of the black point, then the total ink limit.
    double total = VhAppICCProfilerWindow2::ReadNumber(m_BlackTAC);
    if (total <= 0.0) total = m_BlackPoint.Sum();
    if (total <= 0.0) total = VhAppICCProfilerWindow2::ReadNumber(m_InkTotal);
    // Beside black there is room for at most three inks at 100. With black at 95, a total of 400
    // is cut to 395.
    if (total > m_BlackPoint[3] + 300.0) total = m_BlackPoint[3] + 300.0;
    // The two limits are raised here but not lowered. For a total of 320, an ink limit of 280
    // becomes 320, while one of 350 stays.
    if (VhAppICCProfilerWindow2::ReadNumber(m_InkTotal) < total) m_InkTotal = VhRealText(total);
    if (VhAppICCProfilerWindow2::ReadNumber(m_BlackTAC) < total) m_BlackTAC = VhRealText(total);

    m_BlackPoint = VhAdjustInkSum(m_BlackPoint, total);
    VhNormalizeInkMax(m_BlackPoint, total, true);
    // Written last, so the text shows the numbers after both adjustments.
    WriteInkMax(modeName);
}

// Remembers the profile's black point and total ink even when the current mode does not use them.
// An empty vector or a total of zero or less keeps the value remembered before.
void VhAppDeviceLinkWindow2::SetProfileBlackPoint(const VhVector& blackPoint, double totalInk)
{
    if (blackPoint.GetSize() > 0) m_ProfileBlackPoint = blackPoint;
    if (totalInk > 0.0) m_ProfileInkTotal = totalInk;
    // The remembered values are applied only if the text asks for Profile and their colour type
    // matches a known destination; otherwise a CMYK black point could end up in a link with other
    // inks.
    if (m_InkMax.Find("Profile") < 0 || m_ProfileBlackPoint.GetType() != m_DstType ||
        m_DstType == 0)
        return;
    m_InkMax = VhInkMaxText(m_ProfileBlackPoint, "Profile");
    m_InkTotal = VhRealText(m_ProfileInkTotal);
    // The old black limit is dropped because NormalizeBlackPoint would look at it before the sum
    // of the new black point.
    m_BlackTAC = "";
    NormalizeBlackPoint();
}

// Has the profiler compute the separation and reads back the black point it arrived at. Besides
// filling both arguments, it rewrites m_InkMax, m_BlackPoint and possibly the ink limits.
void VhAppDeviceLinkWindow2::QueryBlackPoint(VhVector& lab, double& totalInk)
{
    VhProfilerHandles handles;
    totalInk = 0.0;
    VhString suffix;
    // Keeps the mode word and whatever follows it: from "90 80 80 95 Auto" the suffix is "Auto".
    // It is taken before NormalizeBlackPoint rewrites the text, and stays empty when none of the
    // words occurs.
    for (const char* name : {"Auto", "BalanceCMY", "Lock", "Profile"})
    {
        const int32_t at = m_InkMax.Find(name);
        if (at >= 0)
        {
            suffix = m_InkMax.Mid(at);
            break;
        }
    }
    NormalizeBlackPoint();
    // The options must be in place before the separation is requested, and the last black point is
    // read only after that.
    SetupProfiler(handles.profiler);
    handles.separation = VhGetProfilerSeparation(handles.profiler, 0);

    VhString text;
    // If the profiler reports no black point, m_InkMax keeps its normalized text and totalInk
    // stays 0.
    if (VhReadProfilerOptionText(handles.profiler, ".LastBlackPoint", text))
    {
        VhVector color = VhParseColor(VhColorTypeCMYK, text, false);
        VhString total;
        if (VhReadProfilerOptionText(handles.profiler, ".LastBlackTAC", total))
            totalInk = VhAppICCProfilerWindow2::ReadNumber(total);
        VhNormalizeInkMax(color, totalInk, true);
        m_InkMax = VhInkMaxText(color, suffix);
    }
    // Parsed again so that the vector matches the text whether or not the profiler supplied a new
    // one.
    m_BlackPoint = VhAppICCProfilerWindow2::ReadNumbers(m_InkMax);
    lab = VhReadProfilerBlackPointLab(handles.profiler);
}

void VhAppDeviceLinkWindow2::ShowBlackPoint()
{
    VhVector lab;
    double total = 0.0;
    QueryBlackPoint(lab, total);
    // QueryBlackPoint has already updated m_BlackPoint, so the summary shows the computed point
    // and not the one entered.
    SendToWindow(VhICCProfilerKPoint, 1, VhBlackPointSummary(lab, m_BlackPoint, total));
}

// Translates the members into profiler options without changing the members themselves. Special
// cases further down write the same keys again, so a new general option belongs above them.
void VhAppDeviceLinkWindow2::SetupProfiler(void* profiler)
{
    const auto set = [profiler](const char* key, const VhString& value)
    { VhAppICCProfilerWindow2::SetProfilerOption(profiler, key, value); };
    set("ProfileType", "DeviceLink");
    SetProfileFileOptions(profiler, m_GridSize, false);
    const bool partner = VhGlobalDataGetLong("Pelto-Tolmar", 0, true) == 1;
    set("SrcProfile", m_SrcProfile.GetPath());
    set("DstProfile", m_DstProfile.GetPath());
    set("SaveProfiles", VhIntText(m_SaveProfiles));
    set("Dst2DstProfile", "");
    set("AbstProfile", "");
    // Both correction options were blanked just before, so at most one of them carries a path. The
    // profile's device class decides which; a profile that is not in the list, or is of another
    // class, leaves both blank.
    if (!partner && !m_CorrectionProfile.GetPath().IsEmpty())
    {
        VhProfileListMgr* list = VhProfileListMgr::Instance();
        const int32_t index = list->FindProfile(m_CorrectionProfile);
        if (index >= 0)
        {
            const uint32_t deviceClass = list->GetHeader(index).deviceClass;
            if (deviceClass == VhFourCC("link"))
                set("Dst2DstProfile", m_CorrectionProfile.GetPath());
            else if (deviceClass == VhFourCC("abst"))
                set("AbstProfile", m_CorrectionProfile.GetPath());
        }
    }

    // The exception flags are shared between the link and its optimiser. This working copy loses
    // bits that do not apply, while m_Exceptions keeps the user's choice.
    uint32_t exceptions = m_Exceptions;
    uint32_t optimized = 0;
    if (!DeviceLinkZeroBlackType(m_DlType)) exceptions &= ~VhColorException::PreserveZeroBlack;
    if (exceptions & VhColorException::PreserveZeroBlack)
        optimized = VhColorException::PreserveZeroBlack;
    // The bits the device-link transform optimises itself.
    constexpr uint32_t DeviceLinkOptimizable = 0x0FF8FBF1;
    // Purify or FilterExceptions hands the maskable bits to the optimiser; without either, at most
    // PreserveZeroBlack goes there.
    if (exceptions & (VhColorException::Purify | VhColorException::FilterExceptions))
        optimized |= exceptions & DeviceLinkOptimizable;
    // With PreserveTVI the pure-colour bits are taken back from the optimiser and so remain in the
    // link's own set.
    if (exceptions & VhColorException::PreserveTVI)
        optimized &= ~(VhColorException::PurePrimaries | VhColorException::PureC |
                       VhColorException::PureM | VhColorException::PureY);
    // A bit given to the optimiser is removed from the link's set, except AutoOff, which goes to
    // both.
    const uint32_t autoBits = VhColorException::AutoOn | VhColorException::AutoOff;
    const VhString linkExceptions =
        VhString::Format("%ld", static_cast<long>((exceptions & ~optimized) |
                                                  (m_Exceptions & VhColorException::AutoOff)));
    const VhString optimizeExceptions =
        VhString::Format("%ld", static_cast<long>(optimized | (m_Exceptions & autoBits)));

    set("Preset", m_Presets.GetCurrentIndex() >= 0 ? m_Presets.GetValue("Name", "") : VhString());
    set("Rendering", VhIntText(m_Rendering));
    // The second intent is passed only if it can have an effect: the first is not a base intent,
    // the two differ and the merge factor is above 0.
    if (!VhIsBaseRenderingIntent(static_cast<uint32_t>(m_Rendering)) &&
        m_Rendering != m_Rendering2 && m_RenderingMergeFactor > 0)
    {
        set("PerceptualCompression2", VhIntText(m_Rendering2));
        set("PerceptualCompressionMergeFactor", VhIntText(m_RenderingMergeFactor));
    }
    set("ChromaCompression", VhIntText(m_ChromaCompression));
    set("DLType", VhIntText(m_DlType));
    if (m_DstType != VhColorTypeRGB)
    {
        set("InkMax", m_InkMax);
        set("InkTotal", m_InkTotal);
        set("InkTotalMinimum", "275");
    }
    set("DLReplaceCMY", VhRealText(m_ReplaceCMY));
    set("DLAddBlack", VhRealText(m_AddBlack));
    set("DLAddCMY", VhRealText(m_AddCMY));
    set("DLBypassBlack", m_BypassBlack < 0.0 ? VhString("Auto") : VhRealText(m_BypassBlack));
    set("DLExceptions", linkExceptions);
    set("DLOptimizeExceptions", optimizeExceptions);
    set("DLExceptionRange", VhRealText(m_ExceptionRange));
    set("DLOptimizeInkRange", VhRealText(m_OptimizeInkRange));
    set("SrcType", VhColorTypeName(m_SrcType));
    set("DstType", VhColorTypeName(m_DstType));
    set("BlackGeneration", m_BlackGeneration);
    set("BlackStart", VhIntText(m_BlackStart));
    set("BlackWidth", VhIntText(m_BlackWidth));
    set("CompensateTAC", VhIntText(m_CompensateTAC));

    // The sign picks the side: positive clips the destination's output, negative the source's
    // input. A dot of 3 sets a minimum of 0.03 for an ink destination, but a maximum of 0.97 for
    // RGB, where less ink means a higher value.
    const int32_t dot = m_FirstPrintingDot;
    if (dot != 0)
    {
        set("FirstPrintingDot", VhIntText(dot));
        // The source side passes the signed value, as the printer window's input clip does.
        const bool destinationSide = dot > 0;
        const VhColorType type = destinationSide ? m_DstType : m_SrcType;
        const char* modeKey = destinationSide ? "ClipOutValuesMode" : "ClipInValuesMode";
        if (type == VhColorTypeRGB)
        {
            set(modeKey, "32");
            set(destinationSide ? "ClipMaxOutValues" : "ClipMaxInValues",
                VhRealText(1.0 - dot * 0.01));
        }
        else
        {
            set(modeKey, "16");
            set(destinationSide ? "ClipMinOutValues" : "ClipMinInValues", VhRealText(dot * 0.01));
        }
    }

    // Replaces the ink limits written above, since NormalizeSettings leaves an ink total of 0 for
    // this type.
    if (m_DlType == 0)
    {
        set("InkMax", "100 100 100 100 Profile");
        set("InkTotal", "400");
        // Weighted mean of the two intents in whole numbers. Intents 11 and 13 with a factor of 50
        // give 12, so the link is sent as type 6; a factor of 0 gives m_Rendering itself.
        const int32_t merged =
            (m_RenderingMergeFactor * m_Rendering2 + (100 - m_RenderingMergeFactor) * m_Rendering) /
            100;
        if (!VhIsBaseRenderingIntent(static_cast<uint32_t>(m_Rendering)) && merged != 10)
        {
            set("BlackGeneration", "Profile");
            set("DLType", "6");
        }
    }
    // The added black grows with the cube of the CMY replacement and begins above the black start.
    // Replacement 80 gives v = 51.2, and with start 20 the result is 31.2 * 100 / 80 = 39.
    // Replacement 50 gives 12.5, which is below that start, so nothing is added.
    if (m_DlType == 13)
    {
        const double replace = m_ReplaceCMY;
        const double v = replace * replace * replace * 0.0001;
        const double addBlack =
            m_BlackStart < v ? (v - m_BlackStart) * 100.0 / (100.0 - m_BlackStart) : 0.0;
        set("DLAddBlack", VhRealText(addBlack));
    }
    if (m_DlType == 1)
    {
        set("DLReplaceCMY", "0");
        // Only the options change to type 14; m_DlType stays 1, so the window goes on showing the
        // user's choice.
        if (m_CompensateTAC > 0 && VhColorTypeChannels(m_DstType) > 3)
        {
            set("DLType", "14");
            set("BlackGeneration", "-3");
            set("BlackStart", "20");
            set("BlackWidth", "0");
        }
    }
    VhSetMultvEradeOptions(profiler, m_McMode);
    // Comes last so that its fixed maximum-black values replace those any link type has set above.
    if (m_McMode == 2 && IsMcMaxK())
    {
        set("DLType", "6");
        set("DLBypassBlack", "100");
        set("BlackGeneration", "MaxK");
        set("BlackStart", "0");
        set("BlackWidth", "100");
    }
}

// Returns null if the settings may be imported, otherwise the message to show. An ink-saving mode
// of 0 or more is refused before the colour types are compared.
const char* VhAppDeviceLinkWindow2::RefuseImportedSettings(const VhDataBase& options,
                                                           VhColorType srcType, VhColorType dstType)
{
    const VhString inkSaving = options.GetString("InkSaveMode", "");
    if (!inkSaving.IsEmpty() && inkSaving.ToLong() >= 0)
        return "The settings can not be imported due to unsupported profile class!";
    // The notice that the settings were read comes behind the ink-saving test.
    SendToWindow(VhShowNotification, 0, "");
    if (srcType == m_SrcType && dstType == m_DstType) return nullptr;
    return "The settings could not be imported due to different color spaces!";
}

// Reads the table's settings first, then the values whose option form differs from the preset
// form.
void VhAppDeviceLinkWindow2::ReadImportedSettings(const VhDataBase& options)
{
    ReadImportedPresetSettings(options, PresetSettings());
    if (options.HasKey("DLBypassBlack"))
    {
        // The value -1 stands for Auto; SetupProfiler turns any negative value back into that
        // word.
        const VhString bypass = options.GetString("DLBypassBlack", "");
        m_BypassBlack = bypass == "Auto" ? -1.0 : VhAppICCProfilerWindow2::ReadNumber(bypass);
    }
    // Joins the two sets that SetupProfiler split, adding their bits to those already in
    // m_Exceptions.
    for (const char* key : {"DLExceptions", "DLOptimizeExceptions"})
        if (options.HasKey(key))
            m_Exceptions |= static_cast<uint32_t>(options.GetString(key, "").ToLong());
    const VhString link = options.GetString("Dst2DstProfile", "");
    const VhString abstract = options.GetString("AbstProfile", "");
    // A device link takes precedence when both paths are present, as there is only one correction
    // profile.
    if (!link.IsEmpty())
        m_CorrectionProfile = VhFileSpec(link);
    else if (!abstract.IsEmpty())
        m_CorrectionProfile = VhFileSpec(abstract);
    // Must come last, since it judges link type, black values and exceptions together.
    NormalizeSettings();
}
