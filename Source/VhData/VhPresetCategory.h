#pragma once

#include "VhDateTime.h"
#include "VhFileSpec.h"
#include "VhPreset.h"

#include <cstdint>

// The presets of one category (one kind of task), read from the presets file shipped beside the
// program and from the user's presets file, which receives what the user creates or changes. Both
// files hold one top-level entry per category whose block holds the category's presets.
//
// Positions count the visible presets only (those VhPreset::Accepts), in file order; indices count
// every preset. Used by one window model on the main thread.
class VhPresetCategory : public VhPreset
{
public:
    // With autoSave the destructor saves the presets that are not read-only.
    explicit VhPresetCategory(bool autoSave);
    ~VhPresetCategory() override;

    // An empty presets path takes the global setting "VhPresetFileName"; a name without folder lies
    // in the program's folder. Without withUserFile the category has no user file; an empty user
    // file name takes the presets file's name.
    void Open(const VhString& categoryName, const VhString& presetsPath, bool withUserFile,
              const VhString& userFileName, int32_t userFolderKind);
    // Shipped presets first in their order, then the user's own; for a preset both files hold the
    // shipped values win for the keys the shipped preset has. A file that cannot be read counts as
    // empty.
    void Load();
    // Writes the category, less the presets the removal type removes, into the user file; the
    // other categories of that file stay as they were. A preset left unchanged here since the
    // last read or write keeps what another writer put into the file meanwhile, and presets
    // others added stay. The file is replaced whole or not at all.
    // Throws when the user file exists but cannot be read completely (writing it back would lose
    // what could not be read) or when the write fails; the old file then stays as it was.
    void Save(int32_t removalType);
    // The user file exists and was changed since it was last read or written here.
    bool IsFileChanged();
    void SetChanged(bool changed) { m_Changed = changed; }
    bool IsChanged() const { return m_Changed; }

    int32_t GetVisibleCount();
    // -1 for a position or index out of range.
    int32_t VisibleToIndex(int32_t position);
    // Visible presets up to and including this one, less one.
    int32_t IndexToVisible(int32_t index);
    int32_t SelectVisible(int32_t position);
    int32_t GetCurrentVisible();
    int32_t GetCurrentIndex() const { return m_CurrentPreset; }
    // An empty name clears the selection; a missing name is created as an empty preset.
    void SelectByName(const VhString& name);
    // Position -1 names the current preset; VhIndexError when there is none.
    VhString GetName(int32_t position);
    int32_t FindByName(const VhString& name);
    // With ignoreCase a second pass compares ignoring ASCII case; -1 when none or on any error.
    int32_t FindByValue(const VhString& path, const VhString& value, bool ignoreCase);
    VhRefArray<int32_t> FindAll(const VhPresetConditionList& conditions, bool firstOnly);

    // The current preset's value; for a key it lacks the default, or the fallback value when the
    // default is empty.
    VhString GetValue(const VhString& path, const VhString& defaultValue);
    VhString GetValueOf(int32_t position, const VhString& path, const VhString& defaultValue);
    // VhErrReadOnly when the current preset's "ReadOnly" reads as true (unless the key is
    // "ReadOnly"); VhIndexError without a current preset.
    void SetValue(const VhString& path, const VhString& value);
    // The first top-level setting with that key; no read-only test.
    void RemoveValue(const VhString& key);
    int32_t GetSettingCount();
    void GetSettingAt(int32_t i, VhString& key, VhString& value);
    void GetSettings(VhDataBase& settings);
    void SetSettings(const VhDataBase& settings);
    // Returns the index of the first visible preset, now current; -1 when none.
    int32_t DeleteCurrent();
    // The current index is not adjusted.
    void SortBy(const VhString& path);

    // Exports this category alone: its name as key, its presets as block.
    void WriteFile(const VhFileSpec& spec) override;

    VhString GetCategoryName() const { return m_CategoryName; }
    VhFileSpec GetPresetsFile() const { return m_PresetsFile; }
    VhFileSpec GetUserFile() const { return m_UserFile; }

protected:
    // The settings of the current preset, null when it has none; VhIndexError without one.
    VhDataBase* CurrentSettings();
    // The settings of a visible preset, null when it has none; VhIndexError for a bad position.
    VhDataBase* SettingsAt(int32_t position);
    VhString LookUp(const VhDataBase* settings, const VhString& path, const VhString& defaultValue);
    bool IsVisible(int32_t index);

    int32_t m_CurrentPreset = -1;
    VhString m_CategoryName;
    bool m_AutoSave;
    VhFileSpec m_PresetsFile;
    VhFileSpec m_UserFile;
    VhDateTime m_UserFileTime;
    bool m_Changed = false;
    // The presets as last read or written, and what the user file's block then held of them.
    VhDataBase m_LastPresets;
    VhDataBase m_LastUserBlock;
};
