/*
 * Runs a window whose settings live in a list of presets, with m_Traits supplying the command
 * numbers, type filters and switches that differ between windows. HandleMessage sends list
 * commands to HandlePresetCommand, which stores the outgoing preset before another becomes current
 * and then refreshes the controls. Virtual hooks, several of them empty here, let a derived window
 * add its own steps. A non-zero m_ChangeTime holds back commits and list refreshes, and
 * m_Computing drops a save that arrives during another. OpenWindow has to succeed in opening the
 * presets before Release will write anything back.
 */
#include "VhAppPresetWindow.h"

#include "VhAppColorFrame.h"
#include "AmbrixProfiler.h"
#include "VhAppQuestion.h"
#include "VhApplication.h"
#include "VhColors.h"
#include "VhCommandNames.h"
#include "VhDebug.h"
#include "VhError.h"
#include "VhGlobalData.h"
#include "VhICCProfile.h"
#include "VhLanguage.h"
#include "VhAppWindowTools.h"
#include "VhFileKind.h"
#include "VhProfileList.h"
#include "VhProfilerHandles.h"
#include "VhProfilingSaveTools.h"
#include "VhSystem.h"

namespace
{
// Control values read as numbers: text that is no number counts as 0.
bool NumberIsSet(const VhString& text)
{
    // A missing "ReadOnly" value is read as empty text and therefore counts as editable.
    return text.ToDouble() != 0.0;
}
} // namespace

namespace
{
constexpr int32_t PresetWindowIdleTick = 0;
constexpr int32_t PresetWindowDeleteEdited = 2010;
} // namespace

VhAppPresetWindow::VhAppPresetWindow(const VhPresetWindowTraits& traits)
    : VhCommObject(0, true), m_Traits(traits)
{
    // SendToWindow addresses the partner, so messages go out under this object's own handle.
    SetPartner(GetHandle());
    m_SaveSpec.SetFileKind(VhFileKindProfile);
    if (VhGlobalDataGetLong("Pelto-Tolmar", 0, true) == 1)
        m_SaveSpec.SetDefaultPattern("Tolmar-$[PRESET_NAME]-$[DATE_DAYSTRING]");
    else
        m_SaveSpec.SetDefaultPattern(m_Traits.saveNamePattern);
}

VhAppPresetWindow::~VhAppPresetWindow() = default;

void VhAppPresetWindow::Release()
{
    // A count of 1 means this call gives up the last reference, so saving has to happen now,
    // before the base class releases the object. A model whose presets were never opened has
    // nothing to write.
    if (GetRefCount() == 1 && m_Opened)
    {
        // The model goes whatever happens here: a failed save is reported, never thrown out of a
        // release that may run inside a destructor.
        try
        {
            // The index is tested first, because GetValue reads from the current preset. Read-only
            // presets are passed over, so changed controls are not written into them.
            if (m_Presets.GetCurrentIndex() >= 0 &&
                !NumberIsSet(m_Presets.GetValue("ReadOnly", "")))
                StorePreset(m_Presets.GetValue("Name", ""));
            m_Presets.SavePresets();
            SaveWindowState();
        }
        catch (const VhError& error)
        {
            VhDebugPrintf(3, "VhAppPresetWindow::Release: %s\n", error.GetText());
            // Showing the error can itself throw, and that must not escape either.
            try
            {
                if (VhApplication* application = VhGetApplication())
                    application->ShowError(error, 0);
            }
            catch (...)
            {
            }
        }
    }
    // Kept last: the object may no longer exist when this returns, so no member may be used after
    // it.
    VhCommObject::Release();
}

void VhAppPresetWindow::OpenWindow(int32_t requester)
{
    const VhString category(m_Traits.category);
    if (VhGlobalDataGetLong("Pelto-Tolmar", 0, true) == 1)
        m_Presets.Open(category, VhString("TLPresets.txt"), false, VhString(), VhFolderKindNone);
    else
        m_Presets.Open(category, VhString(), true, VhString(), VhFolderKindAppData);
    // Set as soon as the presets are open. If Open throws, the flag stays false and Release does
    // not save over a list that was not read.
    m_Opened = true;
    // The type filters come before the default preset, which is judged by the number of visible
    // presets.
    m_Presets.SetSrcType(m_Traits.srcFilter);
    m_Presets.SetDstType(m_Traits.dstFilter);
    EnsureDefaultPreset();
    const int32_t window = GetPartner();
    // Command 0 means a window without progress display. m_Progress then stays null, which is why
    // its users test it.
    if (m_Traits.progressCommand != 0)
        m_Progress = std::make_unique<VhAppProgress>(window, m_Traits.progressCommand);
    // A pane needs both a non-zero id and an object from GetColorPane, which returns null unless a
    // derived class overrides it.
    for (int32_t i = 0; i < 2; ++i)
        if (m_Traits.paneIds[i] != 0)
            if (VhAppColorFrame* pane = GetColorPane(i)) pane->Bind(window, m_Traits.paneIds[i], 0);
    SendToUI(VhCommMessage(m_Traits.openCommand, requester, window, VhString(""), 0));
    // Unreadable window state is logged and does not stop the opening; InitControls still runs.
    try
    {
        LoadWindowState();
    }
    catch (const VhError& error)
    {
        VhDebugPrintf(3, "VhAppPresetWindow::OpenWindow: window state not read: %s\n",
                      error.GetText());
    }
    InitControls();
}

int32_t VhAppPresetWindow::HandleMessage(const VhCommMessage& message)
{
    const int32_t command = message.GetCommand();
    const VhString text = message.GetText();
    // An if chain, since the traits' commands are run-time values that cannot be case labels. The
    // fixed commands are compared first: a trait command left at 0 is not reached by a message 0,
    // because the idle tick takes it.
    if (command == PresetWindowIdleTick)
        HandleIdle();
    else if (command == VhOpen)
    {
        const int32_t kind = VhDetectFileKind(VhFileSpec(text));
        // Files of other kinds are ignored, yet the message still counts as handled.
        if (kind == VhFileKindText || kind == VhFileKindProfile)
        {
            // A refusal is reported inside the import, which then returns normally, so the hook
            // and the refresh below run either way.
            ImportSettingsFromProfile(text);
            AfterSettingsFileOpened();
            UpdateControls();
        }
    }
    else if (command == PresetWindowDeleteEdited)
    {
        // Deleting shifts positions and may change the current preset, so the list is sent again
        // and the settings are reloaded.
        m_Presets.DeleteEditedPresets();
        ShowPresetList();
        LoadSettingsFromPreset();
        UpdateControls();
    }
    else if (command == VhICCProfilerOption)
        HandleOption(message);
    else if (command == m_Traits.saveCommands.stop)
    {
        // Only raises a flag. The computation started by ComputeWithStop holds the same progress
        // object.
        if (m_Progress) m_Progress->SetCancel(true);
    }
    else if (command == m_Traits.listCommand)
        HandlePresetCommand(message);
    else if (command == m_Traits.saveCommands.name)
        m_SaveSpec.SetPattern(text);
    else
        return VhCommObject::HandleMessage(message);
    return 0;
}

void VhAppPresetWindow::CloseWindow()
{
    if (m_Closed) return;
    // Set before the work below, so a second close arriving meanwhile returns at once.
    m_Closed = true;
    if (m_Traits.saveStateOnClose) SaveWindowState();
    VhCloseWindowModel(this);
}

void VhAppPresetWindow::MarkEdited()
{
    m_Presets.BeginEdit();
}

void VhAppPresetWindow::HandleIdle() {}

uint32_t VhAppPresetWindow::Now() const
{
    // Two things can be missing: the accessor in the traits and the function it refers to. Calling
    // an empty std::function would throw, so both are tested before falling back to the system
    // clock.
    if (m_Traits.clock)
        if (const std::function<uint32_t()>& clock = m_Traits.clock()) return clock();
    return VhSystem::GetClock();
}

void VhAppPresetWindow::HandleOption(const VhCommMessage& message)
{
    if (message.GetValue1() == 1)
        m_CreatorText = message.GetText();
    else if (message.GetValue1() == 2)
        m_CopyrightText = message.GetText();
}

bool VhAppPresetWindow::IsCurrentReadOnly()
{
    // Having no current preset counts as not read-only.
    return m_Presets.GetCurrentIndex() >= 0 && m_Presets.GetValue("ReadOnly", "").ToBool();
}

void VhAppPresetWindow::ReloadPresetList()
{
    m_Presets.SetChanged(true);
    ShowPresetList();
    LoadSettingsFromPreset();
}

void VhAppPresetWindow::CommitPreset()
{
    StorePreset("");
    // A read-only preset is not stored, but the list and the controls are refreshed all the same.
    if (!IsCurrentReadOnly()) m_Presets.StoreCurrentPreset("", true);
    ShowPresetList();
    UpdateControls();
}

void VhAppPresetWindow::CommitStep()
{
    // Unstored edits alone are not enough: while m_ChangeTime is non-zero the commit is put off,
    // and a later call has to make it.
    if (m_Presets.IsDirty() && m_ChangeTime == 0) CommitPreset();
}

void VhAppPresetWindow::UpdateProfileLists(const char* logText)
{
    // Skipped during a pending change, because reloading the presets below could replace values
    // that are not stored yet.
    if (m_ChangeTime != 0) return;
    try
    {
        // Marked before the lists are filled, so that the fill does not work from outdated
        // entries.
        VhProfileListMgr::Instance()->SetDirty(true);
        FillProfileLists();
        if (m_Presets.IsFileChanged()) m_Presets.Load();
        ShowPresetList();
        UpdateControls();
    }
    catch (const VhError& error)
    {
        VhDebugPrintf(3, "%s: %s\n", logText, error.GetText());
    }
}

void VhAppPresetWindow::FillProfileLists() {}

void VhAppPresetWindow::HandleSharedChoice(bool shared)
{
    // During a pending change the choice is not taken: m_Shared keeps its value, and
    // UpdateControls shows the window the old state again.
    if (m_ChangeTime == 0)
    {
        // Read once, as the steps below change the current preset, and both branches must follow
        // the same answer.
        const bool readOnly = IsCurrentReadOnly();
        // Stores the open edits while m_Shared still has its old value.
        if (!readOnly) m_Presets.StoreCurrentPreset("", true);
        VhString name;
        if (readOnly)
        {
            // A read-only preset is not altered; the choice goes into an edited preset under a
            // unique name made from the original one. For an editable preset the name stays empty.
            name = m_Presets.MakeUniqueName(m_Presets.GetValue("Name", ""));
            MarkEdited();
            m_Presets.SetValue("Name", name);
            m_Presets.SetValue("IsEdited", "0");
        }
        m_Shared = shared;
        StorePreset(name);
        m_Presets.StoreCurrentPreset("", true);
        ShowPresetList();
    }
    UpdateControls();
}

void VhAppPresetWindow::ShowNotice(const VhString& text)
{
    // Only a change of text is shown: the sequence A, A, B, A gives three notices. The text is
    // remembered before sending.
    if (text == m_Notice) return;
    m_Notice = text;
    const VhApplication* application = VhGetApplication();
    const bool notification = (application && application->GetApplicationName() == "Pelto3") ||
                              VhGlobalDataGetBool("KelvanorOEM", false, false);
    if (notification)
        SendToWindow(VhShowNotification, 0, text, VhShowAlert);
    else
        SendToWindow(VhShowAlert, 0, text);
}

void VhAppPresetWindow::HandleSave(const VhCommMessage& message, const VhString& fileName,
                                   VhObjectPtr<VhObject>& hold)
{
    // A save requested while one is running is dropped without a message.
    if (m_Computing) return;
    // The caller owns this reference, so the object outlives the save even if the window is
    // released during it. The flag is written after SaveProfile returns, which needs a living
    // object.
    hold = VhObjectPtr<VhObject>(this);
    m_Computing = true;
    try
    {
        SaveProfile(fileName, message.GetValue1(), message.GetValue2());
    }
    catch (...)
    {
        // Without this reset a failed save would block every later one.
        m_Computing = false;
        throw;
    }
    m_Computing = false;
}

void VhAppPresetWindow::HandlePresetCommand(const VhCommMessage& message)
{
    VhProfilerPresetHandler& presets = m_Presets;
    // Value 2 names the action. Leaving a case by break leads to UpdateControls at the end,
    // leaving by return skips it.
    switch (message.GetValue2())
    {
    case VhPresetSelect:
    {
        const int32_t position = message.GetValue1();
        // Header lines of the list carry -1: no preset.
        if (position == -1) break;
        if (position < 0 || position >= presets.GetVisibleCount())
            VH_THROW_MSG(
                VhIndexError,
                VhString::Format("There is no preset at list position %d", position).CStr());
        // Stored before the selection moves, since GetValue and StorePreset work on the current
        // preset.
        if (presets.GetCurrentIndex() >= 0 && !NumberIsSet(presets.GetValue("ReadOnly", "")))
            StorePreset(presets.GetValue("Name", ""));
        presets.SelectVisible(position);
        AfterPresetSelected();
        break;
    }
    case VhPresetStore:
    {
        const VhString text = message.GetText();
        // An empty text stores under the present name.
        StorePreset(text.IsEmpty() ? presets.GetValue("Name", "") : text);
        break;
    }
    case VhPresetDelete:
    {
        // Noted before the deletion. Deleting position 3 selects 2; deleting position 0 goes
        // through EnsureDefaultPreset, which selects the new first entry or creates one if none is
        // visible.
        const int32_t position = presets.GetCurrentVisible();
        presets.DeleteCurrent();
        if (position > 0)
            presets.SelectVisible(position - 1);
        else
            EnsureDefaultPreset();
        // Written only after a replacement is selected, so that the file is saved with any newly
        // created default.
        presets.SavePresets();
        AfterPresetDeleted();
        break;
    }
    case VhPresetSaveAs:
        // A predefined preset would be refused by the commit after its settings were touched.
        if (presets.GetCurrentIndex() >= 0 && NumberIsSet(presets.GetValue("ReadOnly", "0")))
            VH_THROW_MSG(VhSettingLocked, "This Setting can't be changed!");
        StorePreset(VhString());
        presets.SetValue("IsEdited", "0");
        presets.StoreCurrentPreset(message.GetText(), true);
        presets.SetChanged(true);
        ShowPresetList();
        AfterPresetSavedAs();
        break;
    case VhPresetExport:
    {
        // A predefined preset takes no settings; the export refuses it.
        if (m_Traits.exportReloadsPreset)
            LoadSettingsFromPreset();
        else if (!NumberIsSet(presets.GetValue("ReadOnly", "")))
            StorePreset(presets.GetValue("Name", ""));
        const VhString dialog =
            PresetDialogText("PresetExportDlgStr",
                             presets.GetValue("Name", "") + VhString(m_Traits.presetFileExtension));
        if (presets.ExportPreset(message, dialog))
            SendNoticeToWindow("PresetExportSuccessStr", "The preset was successfully exported.");
        if (!m_Traits.updateAfterExport) return;
        break;
    }
    case VhPresetImport:
    {
        bool typesMatch = true;
        const VhString dialog = PresetDialogText("PresetImportDlgStr", VhString());
        // False means nothing was imported, so no notice follows. typesMatch is used only after a
        // successful import; false there means the preset was taken in but not activated.
        if (!presets.ImportPreset(message, dialog, typesMatch)) break;
        if (m_Traits.loadBeforeImportNotice) LoadSettingsFromPreset();
        if (typesMatch)
            SendNoticeToWindow("PresetImportSuccessStr", "The preset was successfully imported.");
        else
            SendNoticeToWindow(
                "PresetImportDiffColorSpaceStr",
                "The imported preset was not activated, due to different colorspace settings!");
        ShowPresetList();
        AfterPresetImported();
        break;
    }
    default:
        break;
    }
    UpdateControls();
}

void VhAppPresetWindow::ShowPresetList()
{
    m_Presets.SendPresetList(GetPartner(), m_Traits.listCommand);
}

void VhAppPresetWindow::EnsureDefaultPreset()
{
    // Counts visible presets only: a list whose entries are all filtered out gets a default as
    // well.
    if (m_Presets.GetVisibleCount() == 0)
    {
        // Reset first, so that "Default" holds the initial settings and not whatever the controls
        // show.
        ResetSettings();
        StorePreset(VhString("Default"));
    }
    // Runs in both cases, so a caller loses its earlier selection.
    m_Presets.SelectVisible(0);
}

VhAppColorFrame* VhAppPresetWindow::GetColorPane(int32_t)
{
    return nullptr;
}

void VhAppPresetWindow::AfterPresetSelected()
{
    LoadSettingsFromPreset();
}

void VhAppPresetWindow::AfterPresetDeleted()
{
    LoadSettingsFromPreset();
    m_Presets.SetChanged(true);
    ShowPresetList();
}

void VhAppPresetWindow::AfterPresetSavedAs() {}

void VhAppPresetWindow::AfterPresetImported() {}

void VhAppPresetWindow::AfterSettingsFileOpened() {}

// Null accepts the settings. Otherwise the returned text serves as translation key and as fallback
// wording, and it must stay valid until RefuseSettingsImport has used it.
const char* VhAppPresetWindow::RefuseImportedSettings(const VhDataBase&, VhColorType, VhColorType)
{
    return nullptr;
}

void VhAppPresetWindow::RefuseSettingsImport(const char* reason, const VhFileSpec& spec)
{
    const VhString text = VhTranslateText(VhString(reason), VhString(reason), false) +
                          VhString(" ") + VhTranslateText("File:", "File:", false) + VhString(" ") +
                          spec.GetFileName();
    SendToUI(VhCommMessage(VhShowError, 0, 0, text, 0));
}

void VhAppPresetWindow::ImportSettingsFromProfile(const VhString& path)
{
    // With this flag set, OpenWindow uses a preset file of its own, and settings files are not
    // imported at all.
    if (VhGlobalDataGetLong("Pelto-Tolmar", 0, true) == 1) return;
    const VhFileSpec spec(path);
    const bool fromProfile = spec.GetFileKind() == VhFileKindProfile;
    VhColorType profileSrc = VhColorTypeNone;
    VhColorType profileDst = VhColorTypeNone;
    if (fromProfile)
    {
        VhICCProfile profile;
        // The header is enough here: it gives the class to check and both colour types.
        profile.ReadFile(spec, VhICCReadHeader);
        const VhICCHeader& header = static_cast<const VhICCProfile&>(profile).GetHeader();
        if (header.deviceClass != m_Traits.settingsProfileClass)
        {
            RefuseSettingsImport(
                "The settings can not be imported due to unsupported profile class!", spec);
            return;
        }
        profileSrc = static_cast<VhColorType>(header.colorSpace);
        profileDst = static_cast<VhColorType>(header.pcs);
    }

    VhProfilerPresetHandler& presets = m_Presets;
    const VhString importName = spec.GetBaseName() + presets.importedSuffix;
    // Noted by key: the commit below sorts the list, and a position would name another preset.
    VhString replacedKey;
    const int32_t replaced = presets.FindByValue("Name", importName, false);
    if (replaced >= 0)
    {
        // Asked before anything changes, so declining leaves the controls and the presets as they
        // were.
        if (!presets.AskOverwrite(importName)) return;
        replacedKey = presets.GetName(replaced);
    }

    {
        VhProfilerHandles handles;
        AmbrixProfiler* profiler = static_cast<AmbrixProfiler*>(handles.profiler);
        profiler->ImportOptions(spec);
        // Refers to data inside the profiler, which the handles hold only until this block ends;
        // the settings must be read before then.
        const VhDataBase& options = profiler->GetOptions();
        if (m_Traits.notifySettingsRead)
            SendToUI(VhCommMessage(VhShowNotification, GetPartner(), 0, VhString(""), 0));
        // A profile's header decides its colour types. A text file has no header, so the names
        // "SrcType" and "DstType" in its options are used.
        const VhColorType srcType =
            fromProfile ? profileSrc : VhColorTypeFromName(options.GetString("SrcType", ""));
        const VhColorType dstType =
            fromProfile ? profileDst : VhColorTypeFromName(options.GetString("DstType", ""));
        // Checked before the reset, so refused settings leave the window unchanged.
        if (const char* refusal = RefuseImportedSettings(options, srcType, dstType))
        {
            RefuseSettingsImport(refusal, spec);
            return;
        }
        // Settings the file does not mention then get their initial values instead of keeping the
        // previous ones.
        ResetSettings();
        ReadImportedSettings(options);
    }

    // Names the preset to select at the end. It becomes the imported one only if the store reports
    // success; otherwise the earlier preset is selected again.
    VhString returnTo = presets.GetValue("Name", "");
    // The window keeps the settings it read even when the preset cannot take them.
    try
    {
        presets.NewPreset();
        presets.SetValue("Name", importName);
        StorePreset(VhString());
        presets.SetValue("IsEdited", "1");
        if (presets.StoreCurrentPreset(VhString(), true)) returnTo = importName;
        presets.SetChanged(true);
        // The old preset of that name goes only after the store call, so an exception before this
        // point leaves it in place. The key is looked up again because the list has changed since.
        if (!replacedKey.IsEmpty() && presets.FindByName(replacedKey) >= 0)
        {
            presets.SelectByName(replacedKey);
            presets.DeleteCurrent();
            presets.SavePresets();
        }
    }
    catch (const VhError& error)
    {
        VhDebugPrintf(3, "The imported settings were not stored as a preset: %s\n",
                      error.GetText());
    }
    // Adding and deleting have moved the selection and the positions, so the preset is found again
    // by name.
    const int32_t position = presets.FindByValue("Name", returnTo, false);
    if (position >= 0) presets.SelectVisible(position);
    ReloadPresetList();
}

VhString VhAppPresetWindow::PresetDialogText(const char* key, const VhString& suggestedName) const
{
    const VhString text =
        VhTranslateText(VhString(key),
                        VhString("Select a file\t%DEFAULTNAME%\tConfiguration-Files "
                                 "(*%FILEEXT%)|*%FILEEXT%"),
                        false);
    // With the extension ".abc" and the name "Photo.abc", the fallback becomes a title,
    // "Photo.abc" and the filter "(*.abc)|*.abc", separated by tabs. The extension has to bring
    // its own dot.
    return text.Replace(VhString("%DEFAULTNAME%"), suggestedName)
        .Replace(VhString("%FILEEXT%"), VhString(m_Traits.presetFileExtension));
}

void VhAppPresetWindow::SendToWindow(int32_t command, int32_t value1, const VhString& text,
                                     int32_t value2)
{
    SendToUI(VhCommMessage(command, GetPartner(), value1, text, value2));
}

void VhAppPresetWindow::Supports(int32_t command, int32_t item, bool enabled)
{
    // The command in question travels as value 1 and the item as value 2; the text "1" or "0"
    // carries the state.
    SendToWindow(VhSupportsCommand, command, enabled ? "1" : "0", item);
}

int32_t VhAppPresetWindow::ComputeWithStop(void* profiler, void* previewProfiler,
                                           const VhFileSpec& target, const VhFileSpec& previewSpec,
                                           int32_t format, int32_t stopCommand, int32_t saveCommand,
                                           const VhString& what, VhString& message)
{
    VhAppProgress* progress = m_Progress.get();
    // A stop pressed while nothing was computing must not cancel this computation.
    if (progress) progress->SetCancel(false);
    Supports(stopCommand, 0, true);
    Supports(saveCommand, 0, false);
    // Called on both ways out, so that stop is switched off and save on again after success,
    // failure or an exception.
    const auto restore = [&]
    {
        if (progress)
        {
            // A stop that came after the last report would cancel the next computation.
            progress->SetCancel(false);
            progress->SetProgress(0.0);
        }
        Supports(stopCommand, 0, false);
        Supports(saveCommand, 0, true);
    };
    int32_t code = 0;
    try
    {
        code = VhComputeAndWriteProfile(profiler, previewProfiler, target, previewSpec, format,
                                        progress, what, message);
    }
    catch (...)
    {
        // Restored before passing the exception on, otherwise the window would be left with saving
        // disabled.
        restore();
        throw;
    }
    restore();
    return code;
}

void VhAppPresetWindow::ReportSaved(const VhFileSpec& target)
{
    // The key is looked up with the English wording as fallback, and the same line goes to the log
    // and to the window.
    const VhString text =
        VhTranslateText("ProfileSavedTo", "Profile saved to", false) + " " + target.GetNativePath();
    VhDebugPrintf(0, "%s\n", text.CStr());
    SendToWindow(VhABXBatchProfilerStatus, 0, text);
}

void VhAppPresetWindow::SendNoticeToWindow(const char* key, const char* defaultText)
{
    const int32_t window = GetPartner();
    SendToUI(VhCommMessage(VhInformationMessage, window, 0,
                           VhTranslateText(VhString(key), VhString(defaultText), false), 0));
}
