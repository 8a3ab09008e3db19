#pragma once

#include "VhAppProgress.h"
#include "VhColorType.h"
#include "VhCommObject.h"
#include "VhDataBase.h"
#include "VhProfilerPresetHandler.h"

#include <cstdint>
#include <memory>

class VhAppColorFrame;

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
};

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
    // The file dialog text of the translation key, with the suggested name and the extension.
    VhString PresetDialogText(const char* key, const VhString& suggestedName) const;

    VhProfilerPresetHandler& GetPresets() { return m_Presets; }
    const VhPresetWindowTraits& GetTraits() const { return m_Traits; }
    // Null before OpenWindow.
    VhAppProgress* GetProgress() const { return m_Progress.get(); }
    bool IsOpened() const { return m_Opened; }

protected:
    void SendToWindow(int32_t command, int32_t value1, const VhString& text, int32_t value2 = 0);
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
};

// The dispatcher's opening of a preset window of type W; a window that fails to open goes again.
template <class W> void VhOpenPresetWindowFromDispatcher(const VhCommMessage&)
{
    W* window = new W();
    try
    {
        window->OpenWindow(0);
    }
    catch (...)
    {
        window->Release();
        throw;
    }
}

// The task manager's opening of a preset window of type W for its owner: one reference is the
// window's, released when it closes, the other the caller's.
template <class W> VhCommObject* VhOpenPresetTaskWindow(int32_t owner)
{
    W* window = new W();
    window->SetPartner(owner);
    try
    {
        window->OpenWindow(owner);
    }
    catch (...)
    {
        window->Release();
        throw;
    }
    window->Retain();
    return window;
}
