#pragma once

#include "VhAppProgress.h"
#include "VhAppWindowTools.h"
#include "VhColorType.h"
#include "VhCommandNames.h"
#include "VhCommObject.h"
#include "VhDataBase.h"
#include "VhFileSpecBuilder.h"
#include "VhObjectPtr.h"
#include "VhProfilerPresetHandler.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

class VhAppColorFrame;

// The stop, save and profile-name commands of a window's save road.
struct VhPresetSaveCommands
{
    int32_t stop = 0;
    int32_t save = 0;
    int32_t name = 0;
};

// Those of the device-link page, which the ink-saving window shares.
constexpr VhPresetSaveCommands VhLinkPageSaveCommands{VhDeviceLinkStop, VhDeviceLinkSave,
                                                      VhDeviceLinkProfileName};

// What sets the save roads of the preset-driven windows apart.
struct VhPresetSaveRoad
{
    // What is made: "profile", "device link" or "link"; a failure without a message of its own is
    // "The <what> was not saved".
    const char* what = "profile";
    // The batch queue's job kinds of the result and of its preview.
    int32_t jobKind = 0;
    int32_t previewJobKind = 0;
    // The preview's file is marked as a profile.
    bool previewIsProfileFile = false;
    // A save may make a preview profile (VhSaveFlagPreview).
    bool makesPreview = true;
    // A computed result is reported on the status line.
    bool reportsSaved = true;
};

// What sets the three preset-driven windows (printer profile, device link, ink saving) apart in
// opening, releasing and the preset commands.
struct VhPresetWindowTraits
{
    // "ProfilingPresets" or "InkSavePresets".
    const char* category = "ProfilingPresets";
    // VhColorTypeNone takes any preset.
    VhColorType srcFilter = VhColorTypeNone;
    VhColorType dstFilter = VhColorTypeNone;
    // 4135 or 4237.
    int32_t progressCommand = 0;
    // Ids of the colour-data panes bound to the window; 0 = no pane.
    int32_t paneIds[2] = {0, 0};
    // 4120, 4230 or 4280.
    int32_t openCommand = 0;
    // 4142 or 4249: the preset list and its commands.
    int32_t listCommand = 0;
    // ".prcfg", ".dlcfg" or ".sicfg": the extension of exported preset files.
    const char* presetFileExtension = ".prcfg";
    // Export: true shows the stored preset again first (every change is already in it); false
    // writes the window's settings into the preset first.
    bool exportReloadsPreset = false;
    // Export closes with UpdateControls.
    bool updateAfterExport = true;
    // Import: the settings of the current preset are read before the notice.
    bool loadBeforeImportNotice = true;
    // The device class of the profiles whose settings the window takes ('prtr' or 'link').
    uint32_t settingsProfileClass = 0;
    // 1017 to the window once the settings of a file were read.
    bool notifySettingsRead = true;
    // The window class's clock of pending commits (VhPresetWindowClock); null takes the system's.
    std::function<uint32_t()>& (*clock)() = nullptr;
    // The name pattern of a saved profile outside the partner edition.
    const char* saveNamePattern = "$[SRC_NAME]_$[PRESET_NAME]";
    // The close saves the window state first.
    bool saveStateOnClose = false;
    VhPresetSaveCommands saveCommands;
    VhPresetSaveRoad save;
};

// A setting a window keeps in its presets under the key: a text, a whole number ("%ld", or "%f"
// where asReal), a number ("%f"; a text that is no number reads as 0) or flags ("%ld" of their
// signed value). initial is the value of reset settings, as a preset writes it. importKey names it
// in imported options: null for the key itself, "" for none.
struct VhPresetSetting
{
    const char* key;
    std::variant<VhString*, int32_t*, double*, uint32_t*> value;
    const char* initial;
    bool asReal = false;
    const char* importKey = nullptr;
};
using VhPresetSettings = std::vector<VhPresetSetting>;

// The clock of the pending commits of the windows of type W: each window class has its own, so
// that a test can set one without the others.
template <class W> std::function<uint32_t()>& VhPresetWindowClock()
{
    static std::function<uint32_t()> clock;
    return clock;
}

// Preset commands: value2 of the list command.
enum VhPresetCommand : int32_t
{
    VhPresetSelect = 0,
    VhPresetStore = 1,
    VhPresetDelete = 2,
    VhPresetSaveAs = 3,
    VhPresetExport = 4,
    VhPresetImport = 5,
};

// The base of the window models whose every setting lives in a named preset. It opens the window
// with its preset category, handles the preset list's commands and saves the current preset on
// the last release. The windows keep the class name "VhCommObject". The partner handle (its own
// unless its creator sets another) is the window handle of every message it sends.
class VhAppPresetWindow : public VhCommObject
{
public:
    explicit VhAppPresetWindow(const VhPresetWindowTraits& traits);
    ~VhAppPresetWindow() override;

    // On the last reference: the window's settings into the current preset unless it is
    // read-only, the user's presets file and the window state saved. A failure there is logged
    // and shown, and the model still goes.
    void Release() override;

    // Handles what the preset windows share: the idle tick, a dropped settings file (1101), the
    // deletion of edited presets (2010), the options (4146), and the window's stop, preset list
    // and profile-name commands.
    int32_t HandleMessage(const VhCommMessage& message) override;

    // Loads the category, selects a preset, binds progress and panes, asks the user interface to
    // open the window inside the requester's window, then reads the window state and sets the
    // controls.
    virtual void OpenWindow(int32_t requester);
    // The command of value2 of a list command message: select, store, delete, save as, export to
    // and import from a preset file. Closes with UpdateControls (export as the traits say).
    virtual void HandlePresetCommand(const VhCommMessage& message);

    // Takes the settings a profile (or a settings text) was made with as the new current preset
    // "<base name> (imported)", after the user agreed to replace one of that name. A profile of
    // another class or settings that do not fit the window are refused with one message (1002);
    // the partner edition takes nothing.
    virtual void ImportSettingsFromProfile(const VhString& path);
    // The refusal text (untranslated) for settings of these colour types, or null when they fit;
    // for a profile the types are those of its header, else the options "SrcType" and "DstType".
    virtual const char* RefuseImportedSettings(const VhDataBase& options, VhColorType srcType,
                                               VhColorType dstType);
    // Reads the imported options over the reset settings and tidies them.
    virtual void ReadImportedSettings(const VhDataBase& options) = 0;

    // "VhCloseWindow" to the window, then the window's reference goes; a second close does
    // nothing.
    virtual void CloseWindow();
    // Computes and writes the profile, or hands it to the batch profiler: a profiler set up by
    // SetupSaveProfiler, the target prepared (the name shown again when it changed), with a
    // preview profiler in Pelto when SavesPreview, then handed to the batch queue or computed
    // with Stop; a failure is thrown with its message. Ends with UpdateControls.
    virtual void SaveProfile(const VhString& fileName, int32_t folderChoice, int32_t jobFlags);
    // The profiler of a save with the window's settings; nothing by default.
    virtual void SetupSaveProfiler(void* profiler, int32_t jobFlags);
    // The save makes a preview profile too: the preview flag, where the window makes previews.
    virtual bool SavesPreview(int32_t jobFlags) const;
    // The first change of a setting makes the current preset an edited copy.
    virtual void MarkEdited();

    // The window's own operations.
    virtual void InitControls() = 0;
    virtual void UpdateControls() = 0;
    // Resets the settings and reads those of the current preset.
    virtual void LoadSettingsFromPreset() = 0;
    // Selects or creates the named preset (an empty name keeps the current one) and writes the
    // settings into it.
    virtual void StorePreset(const VhString& name) = 0;
    virtual void ResetSettings() = 0;
    virtual void LoadWindowState() = 0;
    virtual void SaveWindowState() = 0;
    // The preset list to the window with the list command when it changed.
    virtual void ShowPresetList();
    // Without a listed preset a "Default" one from reset settings; then the first is selected.
    virtual void EnsureDefaultPreset();
    // The pane bound to paneIds[index]; none by default.
    virtual VhAppColorFrame* GetColorPane(int32_t index);

    // Follow-ups of the commands. Selected: LoadSettingsFromPreset. Deleted:
    // LoadSettingsFromPreset, list marked changed, ShowPresetList. Saved as: nothing more.
    virtual void AfterPresetSelected();
    virtual void AfterPresetDeleted();
    virtual void AfterPresetSavedAs();
    // After an import and its list: nothing more.
    virtual void AfterPresetImported();
    // After the settings of a dropped file were taken, before the controls are updated: nothing.
    virtual void AfterSettingsFileOpened();
    // The file dialog text of the translation key, with the suggested name and the extension.
    VhString PresetDialogText(const char* key, const VhString& suggestedName) const;

    // The leading number of a text; 0 for text that is no finite number.
    static double ReadNumber(const VhString& text);

    VhProfilerPresetHandler& GetPresets() { return m_Presets; }
    const VhPresetWindowTraits& GetTraits() const { return m_Traits; }
    // Null before OpenWindow.
    VhAppProgress* GetProgress() const { return m_Progress.get(); }
    bool IsOpened() const { return m_Opened; }

protected:
    void SendToWindow(int32_t command, int32_t value1, const VhString& text, int32_t value2 = 0);
    // The window class's clock, or the system's.
    uint32_t Now() const;
    // A setting takes the value the user chose, the first change making the current preset an
    // edited copy; false when the setting had the value already.
    template <class T> bool ChangeSetting(T& setting, const T& value)
    {
        if (setting == value) return false;
        MarkEdited();
        setting = value;
        return true;
    }
    // The preset list sent again as one that may have changed, and the current preset's settings
    // read.
    void ReloadPresetList();
    // Each setting of the current preset in its order; none without a current preset.
    void ForEachPresetSetting(
        const std::function<void(const VhString& key, const VhString& value)>& take);
    // The current preset's values of the settings; other keys go to other, when given.
    void ReadPresetSettings(
        const VhPresetSettings& settings,
        const std::function<void(const VhString& key, const VhString& value)>& other = {});
    // The settings into the current preset, in their order.
    void WritePresetSettings(const VhPresetSettings& settings);
    // Each setting takes its initial value.
    static void ResetPresetSettings(const VhPresetSettings& settings);
    // The imported options of the settings that have them read over the settings.
    static void ReadImportedPresetSettings(const VhDataBase& options,
                                           const VhPresetSettings& settings);
    // An imported option read over the setting when the options have the key.
    static void ReadImportedText(const VhDataBase& options, const char* key, VhString& setting);
    static void ReadImportedInteger(const VhDataBase& options, const char* key, int32_t& setting);
    // The window state the preferences keep under the key; null without one.
    const VhDataBase* GetWindowState(const char* key) const;
    // A new window state, filled in, kept under the key when there are preferences.
    void StoreWindowState(const char* key, const std::function<void(VhDataBase& state)>& fill);
    // The options every profile of the window takes alike: the creator when given, the copyright
    // (the default one when none was given and defaultCopyright), then the format and grid size
    // (the partner edition's own).
    void SetProfileFileOptions(void* profiler, int32_t gridSize, bool defaultCopyright) const;
    // The idle tick: a pending change is committed once its time has passed; nothing by default.
    virtual void HandleIdle();
    // The creator (1) and copyright (2) texts of 4146; other options are the window's.
    virtual void HandleOption(const VhCommMessage& message);
    // Whether the current preset is predefined: its "ReadOnly" read as true.
    virtual bool IsCurrentReadOnly();
    // The settings into the current preset, to the presets file unless it is read-only, then the
    // list and the controls.
    void CommitPreset();
    // The commit step that ends a message: a dirty preset is committed unless a change waits for
    // the idle tick.
    void CommitStep();
    // The installed profiles listed again and a presets file changed elsewhere read again, after
    // the profile folders changed; an error is logged after the text.
    void UpdateProfileLists(const char* logText);
    // The window's lists of installed profiles; none by default.
    virtual void FillProfileLists();
    // A changed "shared" choice: the current preset takes it (a predefined one as a renamed
    // copy) and goes to the presets file; the controls are updated, unless a change still waits.
    void HandleSharedChoice(bool shared);
    // The notice to the user when it changed: a notification in Pelto3 and the partner edition,
    // an alert elsewhere.
    void ShowNotice(const VhString& text);
    // A save command with the file name: a save requested from inside a running one (through its
    // progress) is ignored; hold keeps the window until the caller's commit step is done.
    void HandleSave(const VhCommMessage& message, const VhString& fileName,
                    VhObjectPtr<VhObject>& hold);
    // Whether the window's control for the command (an item of it) takes input.
    void Supports(int32_t command, int32_t item, bool enabled);
    // The window's own computation (VhComputeAndWriteProfile) with Stop on and Save off while it
    // runs; afterwards a stop that came too late is forgotten and the progress cleared.
    int32_t ComputeWithStop(void* profiler, void* previewProfiler, const VhFileSpec& target,
                            const VhFileSpec& previewSpec, int32_t format, int32_t stopCommand,
                            int32_t saveCommand, const VhString& what, VhString& message);
    // Until the batch profiler lists what was made, the user learns from the status line, and the
    // log, where the window's own computation put the profile.
    void ReportSaved(const VhFileSpec& target);
    // 1000 to the window with the translation of the key.
    void SendNoticeToWindow(const char* key, const char* defaultText);
    // 1002 with the translated reason and the file's name.
    void RefuseSettingsImport(const char* reason, const VhFileSpec& spec);

    VhPresetWindowTraits m_Traits;
    VhProfilerPresetHandler m_Presets{false};
    std::unique_ptr<VhAppProgress> m_Progress;
    bool m_Opened = false;
    VhFileSpecBuilder m_SaveSpec;
    // 0 = nothing pending.
    uint32_t m_ChangeTime = 0;
    VhString m_Notice;
    VhString m_CreatorText;
    VhString m_CopyrightText;
    int32_t m_ProfileFormat = 0;
    // The current preset is shared (the link windows).
    bool m_Shared = false;
    // A save runs with its progress; a nested save request is ignored.
    bool m_Computing = false;
    bool m_Closed = false;
};

// The dispatcher's opening of a preset window of type W; a window that fails to open goes again.
template <class W> void VhOpenPresetWindowFromDispatcher(const VhCommMessage&)
{
    VhOpenWindowModel(new W(), [](W& window) { window.OpenWindow(0); });
}

// The task manager's opening of a preset window of type W for its owner: one reference is the
// window's, released when it closes, the other the caller's.
template <class W> VhCommObject* VhOpenPresetTaskWindow(int32_t owner)
{
    W* window = new W();
    window->SetPartner(owner);
    VhOpenWindowModel(window, [owner](W& opened) { opened.OpenWindow(owner); });
    window->Retain();
    return window;
}
