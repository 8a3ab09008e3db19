#pragma once

#include "VhCommMessage.h"
#include "VhDateTime.h"
#include "VhProfilerPreset.h"
#include "VhString.h"

#include <cstdint>
#include <functional>

// The presets of one profiling window: the category filtered by the window's colour types, with
// the editing rules the windows share. Predefined presets are never changed: editing one makes an
// editable copy named with " (edited)", and committing writes the user's presets file at once.
// Main thread only.
class VhProfilerPresetHandler : public VhProfilerPreset
{
public:
    // The windows pass false: they save on their last release, not in the destructor.
    explicit VhProfilerPresetHandler(bool autoSave);

    // The current preset's "IsDirty" read as a number is not 0; false without a current preset.
    bool IsDirty();
    // Sorts by "Name" and keeps the current preset current.
    void SortByName();
    // Selects an empty preset under a new key and marks the list changed.
    void NewPreset();
    // The first listed preset of that exact name becomes current, or a new one of that name. An
    // empty name does nothing.
    void SelectOrCreatePreset(const VhString& name);
    // Turns the current preset into an edited copy marked dirty; an edited copy that is not an
    // imported one is only marked dirty.
    void BeginEdit();
    // Commits the current preset, renamed to a non-empty name, replacing another preset of that
    // name after the user agreed, and saves the user's presets file. False when the user said no,
    // or when nothing was dirty and force is off. Error 72 for a read-only preset.
    bool StoreCurrentPreset(const VhString& name, bool force);
    // Asks (1003) whether the preset of that name may be overwritten; true on Yes.
    bool AskOverwrite(const VhString& name);
    // After the user agreed, deletes every edited preset that is not read-only and saves.
    void DeleteEditedPresets();
    // The name, or the name with " (n)" appended, that no listed preset has.
    VhString MakeUniqueName(const VhString& name);
    // When the list changed: the grouped list (predefined, saved, edited) to the window with the
    // window's list command, between "Freeze" and "Thaw". Nothing when unchanged.
    void SendPresetList(int32_t window, int32_t listCommand);
    // Writes the current preset's entries into the file the message text names, or, for an empty
    // text, one the user chooses with 1007 and the dialog text. False when no file was chosen.
    // Error 72 for a read-only preset.
    bool ExportPreset(const VhCommMessage& message, const VhString& dialogText);
    // Reads a preset file named by the message text, or chosen with 1008, as a new preset or over
    // the same-named one the user agrees to replace, and saves the user's presets file. A preset
    // of other, incompatible colour types is stored among those types while the current preset
    // stays current (typesMatch false). False when the user cancelled. Error 11 without a file,
    // 72 over a read-only preset; reading errors pass through.
    bool ImportPreset(const VhCommMessage& message, const VhString& dialogText, bool& typesMatch);
    // Writes the presets that are not read-only into the user's presets file.
    void SavePresets() { Save(VhRemoveReadOnlyPresets); }

    VhString editedSuffix = " (edited)";
    VhString importedSuffix = " (imported)";
};

// A new preset key: the local time as "%d-%d-%d %02d:%02d:%02d"; within one second the second key
// gets "_1", the third "_2" and so on. One sequence for the whole process, main thread only.
VhString VhMakePresetKey();
// The time the keys are made of; an empty function takes the local time. Returns the previous one.
std::function<VhDateTime()> VhSetPresetKeyClock(std::function<VhDateTime()> clock);
