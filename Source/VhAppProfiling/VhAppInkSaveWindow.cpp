/*
 * Runs a window that makes ink-saving links from a CMYK printer profile. Messages change the
 * settings in HandleMessage; slider-like changes also stamp m_ChangeTime, and HandleIdle commits
 * them to the preset once they have rested. StorePreset and LoadSettingsFromPreset carry the
 * settings between members and the current preset, and UpdateControls sends the whole state to the
 * user interface. Saving and general preset work are left to the base class, which the traits
 * configure.
 */
#include "VhAppInkSaveWindow.h"

#include "VhAppProfilingTaskMgr.h"
#include "VhAppWindowTools.h"
#include "VhApplication.h"
#include "VhAutoSeparation.h"
#include "VhColors.h"
#include "VhCommandFactory.h"
#include "VhCommandNames.h"
#include "VhDebug.h"
#include "VhError.h"
#include "VhFileKind.h"
#include "VhGlobalData.h"
#include "VhICCProfile.h"
#include "VhICCTools.h"
#include "VhObjectPtr.h"
#include "VhProfileList.h"
#include "VhProfilingSaveTools.h"
#include "VhSystem.h"

#include <cmath>
#include <utility>

namespace
{
constexpr int32_t InkSaveOpenCommand = 4280;
constexpr int32_t InkSavePageShown = 12196;
// The job kind of an ink-saving link in the batch queue.
constexpr int32_t InkSaveJobKind = 4;
// Slider-like settings wait this long after their last change before the idle tick commits them.
constexpr uint32_t InkSaveCommitDelay = 2000;
constexpr const char* InkSaveStateKey = "ICCInkSave";
constexpr const char* InkSaveUpdateMarker = "%UPDATE%";

// Both filters are CMYK because the link leads back into its own colour space. The profile class
// given here is also what ImportSettingsFromProfile compares a file with.
VhPresetWindowTraits InkSaveTraits()
{
    VhPresetWindowTraits traits;
    traits.category = "InkSavePresets";
    traits.srcFilter = VhColorTypeCMYK;
    traits.dstFilter = VhColorTypeCMYK;
    traits.progressCommand = VhDeviceLinkProgress;
    traits.openCommand = InkSaveOpenCommand;
    traits.listCommand = VhDeviceLinkPreset;
    traits.presetFileExtension = ".sicfg";
    traits.exportReloadsPreset = false;
    traits.updateAfterExport = true;
    traits.loadBeforeImportNotice = true;
    traits.settingsProfileClass = VhFourCC("link");
    traits.notifySettingsRead = false;
    traits.clock = &VhPresetWindowClock<VhAppInkSaveWindow>;
    traits.saveStateOnClose = true;
    traits.saveCommands = VhLinkPageSaveCommands;
    // Designated initializers have to stay in the order in which the structure declares its
    // fields.
    traits.save = {
        .what = "link", .jobKind = InkSaveJobKind, .makesPreview = false, .reportsSaved = false};
    return traits;
}

VhCommandRegistration g_InkSaveCommand(InkSaveOpenCommand,
                                       &VhOpenPresetWindowFromDispatcher<VhAppInkSaveWindow>);
VhTaskWindowRegistration g_InkSaveTaskWindow(InkSaveOpenCommand, &VhOpenInkSaveWindow);
} // namespace

VhCommObject* VhOpenInkSaveWindow(int32_t owner)
{
    return VhOpenPresetTaskWindow<VhAppInkSaveWindow>(owner);
}

// Returns the clock used before, so that a caller can put it back. The clock belongs to the window
// class and not to a single window.
std::function<uint32_t()> VhAppInkSaveWindow::SetClock(std::function<uint32_t()> clock)
{
    return std::exchange(VhPresetWindowClock<VhAppInkSaveWindow>(), std::move(clock));
}

VhAppInkSaveWindow::VhAppInkSaveWindow() : VhAppPresetWindow(InkSaveTraits()) {}

VhAppInkSaveWindow::~VhAppInkSaveWindow() = default;

// A clock value of 0 is given as 1; being one tick off does no harm, whereas a change stamped with
// 0 would not be committed by the idle step.
uint32_t VhAppInkSaveWindow::PendingNow() const
{
    const uint32_t now = Now();
    // 0 means that nothing waits.
    return now == 0 ? 1 : now;
}

int32_t VhAppInkSaveWindow::InkTotalMode() const
{
    return VhAutoSeparationModeFromText(m_InkTotal, -1);
}

// Modes 0 and 7 lock the field. A text that names no mode gives -1 and stays editable.
bool VhAppInkSaveWindow::InkTotalEditable() const
{
    const int32_t mode = InkTotalMode();
    return mode != 0 && mode != 7;
}

// Covers what belongs to a preset. Source profile, grid size and profile format are part of the
// window state and stay as they are.
void VhAppInkSaveWindow::ResetSettings()
{
    m_Shared = false;
    m_InkSaveMode = 0;
    m_InkSaveOptions = 0;
    m_ReplaceCMY = 1.0;
    m_BypassBlack = 100.0;
    m_BlackStart = 0;
    m_BlackWidth = 100;
    m_InkTotal = "";
    m_CustomExceptionState = 0;
    m_CustomExceptionList = "";
}

// Called before a setting changes, so that editing begins while the preset still matches the
// members. Edited settings are no longer the shared ones, so that mark goes, even if no preset is
// selected.
void VhAppInkSaveWindow::MarkEdited()
{
    if (m_Presets.GetCurrentIndex() >= 0)
    {
        m_Presets.BeginEdit();
        m_Presets.SetValue("Shared", "0");
    }
    m_Shared = false;
}

// Selecting comes first because the writes go to the current preset; the dirty mark goes last,
// when the values are in.
void VhAppInkSaveWindow::StorePreset(const VhString& name)
{
    m_Presets.SelectOrCreatePreset(name);
    m_Presets.SetValue("Shared", m_Shared ? "1" : "0");
    m_Presets.SetValue("SrcType", "CMYK");
    m_Presets.SetValue("DstType", "CMYK");
    m_Presets.SetValue("InkSaveMode", VhIntText(m_InkSaveMode));
    m_Presets.SetValue("InkSaveOptions", VhIntText(m_InkSaveOptions));
    m_Presets.SetValue("CustomExceptionState", VhIntText(m_CustomExceptionState));
    m_Presets.SetValue("CustomExceptionList", m_CustomExceptionList);
    // Kept for other readers of the preset; the window itself takes the total-ink text.
    m_Presets.SetValue("InkMax",
                       InkTotalMode() == 5 ? "100 100 100 100 Profile" : "100 100 100 100");
    m_Presets.SetValue("InkTotal", m_InkTotal);
    // The fraction is kept, with 1.5 stored as "1.500000", although the control shows whole
    // numbers only.
    m_Presets.SetValue("DLReplaceCMY", VhString::Format("%f", m_ReplaceCMY));
    m_Presets.SetValue("BlackStart", VhIntText(m_BlackStart));
    m_Presets.SetValue("BlackWidth", VhIntText(m_BlackWidth));
    m_Presets.RemoveValue("IsDirty");
}

void VhAppInkSaveWindow::LoadSettingsFromPreset()
{
    // Noted before the reset clears it, as the comparison at the end needs the total ink of the
    // previous settings.
    const VhString before = m_InkTotal;
    ResetSettings();
    // Without a preset the defaults stand, and the total ink is not marked for an update.
    if (m_Presets.GetCurrentIndex() < 0) return;
    // Keys not named here are skipped, and a key the preset does not have leaves its member at the
    // default set above.
    ForEachPresetSetting(
        [this](const VhString& key, const VhString& value)
        {
            if (key == "InkSaveMode")
                m_InkSaveMode = value.ToLong();
            else if (key == "InkSaveOptions")
                m_InkSaveOptions = value.ToLong();
            else if (key == "CustomExceptionState")
                m_CustomExceptionState = value.ToLong();
            else if (key == "CustomExceptionList")
                m_CustomExceptionList = value;
            else if (key == "InkTotal")
                m_InkTotal = value;
            else if (key == "DLReplaceCMY")
            {
                const double replace = value.ToDouble();
                // A text that gives nan or infinity falls back to the default of 1.
                m_ReplaceCMY = std::isfinite(replace) ? replace : 1.0;
            }
            else if (key == "BlackStart")
                m_BlackStart = value.ToLong();
            else if (key == "BlackWidth")
                m_BlackWidth = value.ToLong();
        });
    // Marked only when the total ink differs from before, so that loading the same preset again
    // asks for no update.
    if (m_InkTotal != before) MarkInkTotalForUpdate();
    m_Shared = m_Presets.GetValue("Shared", "") == "1";
}

// Position and name are noted before the list is sent, and the selection is made afterwards. A
// current preset that is not among the visible ones gives way to the first visible one. With an
// empty list, selection and settings stay untouched.
void VhAppInkSaveWindow::ShowPresetList()
{
    const int32_t count = m_Presets.GetVisibleCount();
    const int32_t current = m_Presets.GetCurrentVisible();
    const VhString name = m_Presets.GetCurrentIndex() >= 0 ? m_Presets.GetName(-1) : VhString();
    m_Presets.SendPresetList(GetPartner(), VhDeviceLinkPreset);
    if (count <= 0) return;
    if (current < 0 || current >= count)
        m_Presets.SelectVisible(0);
    else if (!name.IsEmpty() && m_Presets.FindByName(name) >= 0)
        m_Presets.SelectByName(name);
    LoadSettingsFromPreset();
}

// The positions sent to the window equal those in m_ProfileList. HandleSourceChoice relies on that
// when a position comes back, so both have to be filled in the same order.
void VhAppInkSaveWindow::FillProfileLists()
{
    m_ProfileList.RemoveAll();
    VhProfileList found;
    VhProfileListMgr::Instance()->GetProfiles(&found, VhFourCC("prtr"), VhFourCC("CMYK"), 0, 0, 0,
                                              0, 0, -1);
    for (int32_t i = 0; i < found.GetCount(); ++i)
        m_ProfileList.Append(found.PeekAt(i));
    SendToWindow(VhDeviceLinkICCDst, -1, "");
    for (int32_t i = 0; i < m_ProfileList.GetCount(); ++i)
        SendToWindow(VhDeviceLinkICCDst, i, VhProfileListLabel(m_ProfileList, i));
}

// The profile list has to be filled before UpdateControls, which looks the source profile up in it
// and takes its first entry if there is no match.
void VhAppInkSaveWindow::InitControls()
{
    Supports(VhICCProfilerOption, 3, VhGlobalDataGetBool("KelvanorOEM", false, false));
    FillProfileLists();
    ReloadPresetList();
    UpdateControls();
}

// Sends the full state to the window, but also settles some of it: a source profile that is not
// listed is replaced by the first one, and the exceptions are switched off if the mode does not
// allow them.
void VhAppInkSaveWindow::UpdateControls()
{
    const int32_t count = m_ProfileList.GetCount();
    // The full path is tried first, then the file name alone, which still finds a profile that
    // lies in another folder.
    int32_t index = VhFindPathInList(m_ProfileList, m_SrcProfile.GetPath(), true);
    if (index < 0) index = VhFindFileNameInList(m_ProfileList, m_SrcProfile.GetFileName());
    if (index < 0)
    {
        if (count > 0) SetSourceProfile(m_ProfileList.PeekAt(0));
        // With an empty list the index of 0 is not below the count of 0, so saving is disabled
        // below.
        index = 0;
    }
    SendToWindow(VhDeviceLinkICCDst, index, "");
    Supports(VhDeviceLinkSave, 0, index < count);

    const int32_t current = m_Presets.GetCurrentVisible();
    SendToWindow(VhDeviceLinkGridSize, m_GridSize, "");
    SendToWindow(VhDeviceLinkProfileFormat, m_ProfileFormat, "");
    SendToWindow(VhDeviceLinkPreset, current, "");

    // Exceptions need a mode above 0. Clearing the state before it is sent keeps the control from
    // showing them as active while it is disabled.
    if (m_InkSaveMode <= 0) m_CustomExceptionState = 0;
    SendToWindow(VhDeviceLinkCustomException, 1, m_CustomExceptionList, m_CustomExceptionState);
    Supports(VhDeviceLinkCustomException, 0, m_InkSaveMode > 0);

    // A read-only preset blocks items 1 to 4; item 5 stays available.
    const bool readOnly = IsCurrentReadOnly();
    for (int32_t item = 1; item <= 4; ++item)
        Supports(VhDeviceLinkPreset, item, !readOnly);
    Supports(VhDeviceLinkPreset, 5, true);
    SendToWindow(VhDeviceLinkPreset, current, "");

    const bool edited =
        m_Presets.GetCurrentIndex() >= 0 && m_Presets.GetValue("IsEdited", "0").ToBool();
    SendToWindow(VhDeviceLinkShared, m_Shared ? 1 : 0, "");
    // The shared mark cannot be changed while the preset holds edits.
    Supports(VhDeviceLinkShared, 0, !edited);

    // The black point is only for display, so a failure to get it is logged and the remaining
    // controls are still updated.
    try
    {
        ShowBlackPoint();
    }
    catch (const VhError& error)
    {
        VhDebugPrintf(3, "Ink saving: no black point shown: %s\n", error.GetText());
    }

    Supports(VhDeviceLinkTAC, 0, InkTotalEditable());
    SendToWindow(VhInkSaveMethod, m_InkSaveMode, "");
    SendToWindow(VhInkSaveOptions, m_InkSaveOptions, "");
    const VhString shownTotal = GetShownInkTotal();
    SendToWindow(VhDeviceLinkTAC, 0, shownTotal);
    SendToWindow(VhDeviceLinkReplaceCMY, static_cast<int32_t>(m_ReplaceCMY), "");
    // Black start and width count in mode 1 only. Other modes show 0 and 100, while the members
    // keep the user's values for a return to mode 1.
    const bool custom = m_InkSaveMode == 1;
    SendToWindow(VhICCProfilerKStart, custom ? m_BlackStart : 0, "");
    SendToWindow(VhICCProfilerKWidth, custom ? m_BlackWidth : 100, "");

    Supports(VhICCProfilerKPoint, 0, true);
    for (const int32_t command : {VhICCProfilerGCR, VhICCProfilerKStart, VhICCProfilerKWidth})
        Supports(command, 0, custom);
    Supports(VhDeviceLinkReplaceCMY, 0, m_InkSaveMode == 0 || m_InkSaveMode == 1);

    // Collects the options the mode allows. Mode 1 with a shown total of 180 allows all three;
    // mode 0 with a total of 300 leaves only KeepZeroBlack.
    int32_t optionMask = 0;
    if (m_InkSaveMode >= 0 && m_InkSaveMode <= 2) optionMask |= KeepZeroBlack;
    if (m_InkSaveMode == 1 || m_InkSaveMode == 2) optionMask |= KeepSkinTones;
    if (shownTotal.ToDouble() < 200.0 && m_InkSaveMode < 3) optionMask |= KeepSecondaries;
    SendToWindow(VhSupportsCommand, VhInkSaveOptions, "", optionMask);

    const VhString preset =
        m_Presets.GetCurrentIndex() >= 0 ? m_Presets.GetValue("Name", "") : VhString();
    // The preset's suffix is taken off the source name, so that the preset name, which is a value
    // of its own, does not appear twice in the file name.
    m_SaveSpec.SetValue("$[SRC_NAME]",
                        VhNameWithoutPresetSuffix(m_SrcProfile.GetBaseName(), preset));
    m_SaveSpec.SetValue("$[PRESET_NAME]", preset);
    SendToWindow(VhDeviceLinkProfileName, 0, m_SaveSpec.GetFileName());
}

// A preset that is no longer found gives way to the default one. A source profile that cannot be
// set is only logged, so the window still opens, and UpdateControls then picks a profile from the
// list.
void VhAppInkSaveWindow::LoadWindowState()
{
    const VhDataBase* state = GetWindowState(InkSaveStateKey);
    if (!state) return;
    m_ProfileFormat = state->GetLong("ProfileFormat", m_ProfileFormat);
    m_GridSize = state->GetLong("ProfileSize", m_GridSize);
    const VhString preset = state->GetString("Preset", "");
    if (!preset.IsEmpty() && m_Presets.FindByValue("Name", preset, false) >= 0)
        m_Presets.SelectVisible(m_Presets.FindByValue("Name", preset, false));
    else
        EnsureDefaultPreset();
    const VhString profile = state->GetString("Profile", "");
    if (!profile.IsEmpty())
    {
        try
        {
            SetSourceProfile(VhFileSpec(profile));
        }
        catch (const VhError& error)
        {
            VhDebugPrintf(3, "Ink saving: profile of the window state: %s\n", error.GetText());
        }
    }
}

void VhAppInkSaveWindow::SaveWindowState()
{
    StoreWindowState(InkSaveStateKey,
                     [this](VhDataBase& state)
                     {
                         state.SetString("ProfileFormat", VhIntText(m_ProfileFormat));
                         // The grid size is stored under "ProfileSize", the key LoadWindowState
                         // reads it from.
                         state.SetString("ProfileSize", VhIntText(m_GridSize));
                         state.SetString("Preset", m_Presets.GetCurrentIndex() >= 0
                                                       ? m_Presets.GetValue("Name", "")
                                                       : VhString());
                         state.SetString("Profile", m_SrcProfile.GetPath());
                     });
}

void VhAppInkSaveWindow::ImportSettingsFromProfile(const VhString& path)
{
    const VhFileSpec spec(path);
    // Set before the import starts, because RefuseImportedSettings judges a profile and a settings
    // text differently by it.
    m_ImportingProfile = spec.GetFileKind() == VhFileKindProfile;
    if (m_ImportingProfile && VhGlobalDataGetLong("Pelto-Tolmar", 0, true) != 1)
    {
        // A link of this window maps a colour space onto itself: tested before anything is asked.
        VhICCProfile profile;
        profile.ReadFile(spec, VhICCReadHeader);
        const VhICCHeader& header = static_cast<const VhICCProfile&>(profile).GetHeader();
        // In a device link the pcs field of the header holds the output colour space, so a link
        // from RGB to CMYK is refused here, while one from CMYK to CMYK goes on.
        if (header.deviceClass == m_Traits.settingsProfileClass && header.colorSpace != header.pcs)
        {
            RefuseSettingsImport(
                "The settings could not be imported due to different color spaces!", spec);
            return;
        }
    }
    VhAppPresetWindow::ImportSettingsFromProfile(path);
}

// A null result accepts the settings, a text refuses them. For a profile, a missing or negative
// InkSaveMode is refused, while "0" passes as a valid mode.
const char* VhAppInkSaveWindow::RefuseImportedSettings(const VhDataBase& options, VhColorType,
                                                       VhColorType)
{
    // A settings text is taken as it is; a link must be one of this window's.
    if (!m_ImportingProfile) return nullptr;
    const VhString mode = options.GetString("InkSaveMode", "");
    if (mode.IsEmpty() || mode.ToLong() < 0)
        return "The settings can not be imported due to unsupported profile class!";
    return nullptr;
}

void VhAppInkSaveWindow::ReadImportedSettings(const VhDataBase& options)
{
    ReadImportedInteger(options, "InkSaveMode", m_InkSaveMode);
    ReadImportedInteger(options, "InkSaveOptions", m_InkSaveOptions);
    ReadImportedInteger(options, "CustomExceptionState", m_CustomExceptionState);
    ReadImportedText(options, "CustomExceptionList", m_CustomExceptionList);
    if (options.HasKey("DLReplaceCMY"))
    {
        const double replace = options.GetString("DLReplaceCMY", "").ToDouble();
        // Unlike loading a preset, a value that is not finite leaves the current one in place.
        if (std::isfinite(replace)) m_ReplaceCMY = replace;
    }
    ReadImportedInteger(options, "BlackStart", m_BlackStart);
    ReadImportedInteger(options, "BlackWidth", m_BlackWidth);
    ReadImportedText(options, "InkTotal", m_InkTotal);
    // Read after InkTotal, so that a total saved under this key wins when both are present.
    const VhString saved = options.GetString("InkSaveTAC", "");
    if (!saved.IsEmpty()) m_InkTotal = saved;
    MarkInkTotalForUpdate();
}

// Commits once the last change is more than the delay ago: a change at 10000 is still waiting at
// 12000 and is committed at 12001. Each further change sets a new stamp and so restarts the wait.
void VhAppInkSaveWindow::HandleIdle()
{
    if (m_ChangeTime == 0 || PendingNow() - m_ChangeTime <= InkSaveCommitDelay) return;
    // Cleared before the commit, so that an error in it is not repeated at every idle tick.
    m_ChangeTime = 0;
    CommitPreset();
}

// A value of 0 or more is a list position; a negative one means that the text holds a path. A path
// without a match in the list is ignored, whereas a position past the end is an error.
void VhAppInkSaveWindow::HandleSourceChoice(const VhCommMessage& message)
{
    int32_t index = message.GetValue1();
    if (index < 0)
    {
        VhString path = message.GetText();
        if (path.IsEmpty()) return;
        VhICCProfile profile;
        profile.ReadFile(VhFileSpec(path), VhICCReadAll);
        // A link is no source itself, so the profile found through it takes its place.
        if (static_cast<const VhICCProfile&>(profile).GetHeader().deviceClass == VhFourCC("link"))
        {
            VhString destination;
            VhFindLinkProfile(destination, profile, true, nullptr);
            path = destination;
        }
        index = VhFindFileNameInList(m_ProfileList, VhFileSpec(path).GetFileName());
        if (index < 0) return;
    }
    if (index >= m_ProfileList.GetCount())
        VH_THROW_MSG(VhIndexError,
                     VhString::Format("There is no profile at list position %d", index).CStr());
    SendToWindow(VhDeviceLinkICCDst, index, "");
    const VhFileSpec chosen = m_ProfileList.PeekAt(index);
    SetSourceProfile(chosen);
    ReloadPresetList();
    UpdateControls();
}

// Stores the new text and attaches the update marker when the total changes to an automatic kind.
// Entering mode 5 keeps the text and appends the marker; otherwise, a first "Auto" turns the whole
// text into "AutoProfile %UPDATE%". Any other text is stored as it is.
void VhAppInkSaveWindow::HandleInkTotalText(const VhString& text)
{
    if (text == m_InkTotal) return;
    MarkEdited();
    // Taken from the old text, which the branches below overwrite.
    const int32_t before = InkTotalMode();
    const int32_t after = VhAutoSeparationModeFromText(text, -1);
    if (before != 5 && after == 5)
        m_InkTotal = text + " " + InkSaveUpdateMarker;
    else if (m_InkTotal.Find("Auto") < 0 && text.Find("Auto") >= 0)
        m_InkTotal = VhString("AutoProfile ") + InkSaveUpdateMarker;
    else
        m_InkTotal = text;
    // At once, not at the commit: a total chosen for the user to set must not look locked.
    Supports(VhDeviceLinkTAC, 0, InkTotalEditable());
    m_ChangeTime = PendingNow();
}

void VhAppInkSaveWindow::HandleOption(const VhCommMessage& message)
{
    // Option 3 is kept in this window; the others belong to the base class.
    if (message.GetValue1() == 3)
        m_SaveProfiles = message.GetValue2();
    else
        VhAppPresetWindow::HandleOption(message);
}

int32_t VhAppInkSaveWindow::HandleMessage(const VhCommMessage& message)
{
    // Released last, after the commit step, so a window closed during a save goes only then.
    VhObjectPtr<VhObject> hold;
    int32_t result = 0;
    const int32_t value1 = message.GetValue1();
    const int32_t value2 = message.GetValue2();
    const VhString text = message.GetText();
    switch (message.GetCommand())
    {
    case VhCloseWindow:
        // Returns at once, so that the commit step at the end does not run on a closed window.
        CloseWindow();
        return 0;
    case VhICCProfilerKStart:
    case VhICCProfilerKWidth:
    {
        // Outside mode 1 the window shows fixed values for both controls, and these must not
        // overwrite the stored ones.
        if (m_InkSaveMode != 1) break;
        int32_t& setting =
            message.GetCommand() == VhICCProfilerKStart ? m_BlackStart : m_BlackWidth;
        if (!ChangeSetting(setting, value1)) break;
        m_ChangeTime = PendingNow();
        break;
    }
    case VhDeviceLinkICCDst:
        HandleSourceChoice(message);
        break;
    case VhDeviceLinkGridSize:
        m_GridSize = value1;
        break;
    case VhDeviceLinkSave:
        // The window offers no save then; one asked all the same would fail only in the
        // computation.
        if (!m_Computing && (!m_SrcProfile.HasFileName() || !VhSystem::FileExists(m_SrcProfile)))
            VH_THROW_MSG(VhNotFound, "The ink-saving link needs a CMYK printer profile: choose one "
                                     "before saving");
        HandleSave(message, m_SaveSpec.GetPath(), hold);
        break;
    case VhDeviceLinkReplaceCMY:
        // Compared as the whole number the control shows: with 1.5 stored, a message of 1 is no
        // change and does not cut off the fraction.
        if (value1 == static_cast<int32_t>(m_ReplaceCMY)) break;
        MarkEdited();
        m_ReplaceCMY = value1;
        m_ChangeTime = PendingNow();
        break;
    case VhDeviceLinkTAC:
        HandleInkTotalText(text);
        break;
    case VhDeviceLinkProfileFormat:
        m_ProfileFormat = value1;
        break;
    case VhDeviceLinkCustomException:
        if (value1 != 1) break;
        // The same state and list again must not mark the preset as edited.
        if (value2 == m_CustomExceptionState && text == m_CustomExceptionList) break;
        MarkEdited();
        m_CustomExceptionState = value2;
        m_CustomExceptionList = text;
        break;
    case VhDeviceLinkShared:
        HandleSharedChoice(value1 != 0);
        break;
    case VhInkSaveMethod:
        ChangeSetting(m_InkSaveMode, value1);
        break;
    case VhInkSaveOptions:
        ChangeSetting(m_InkSaveOptions, value1);
        break;
    case InkSavePageShown:
        UpdateControls();
        break;
    case VhUpdateICCProfiles:
        UpdateProfileLists("Ink saving profile list update");
        break;
    default:
        result = VhAppPresetWindow::HandleMessage(message);
        break;
    }
    // Each case that ends in a break comes through here, so a new case should break and not
    // return. An error thrown in a case skips this step.
    CommitStep();
    return result;
}
