/*
 * Merges one category's presets from a shipped file and a user file into one list, gives filtered
 * access to it, and writes changes back without losing what other writers put into the user file.
 * Open names the files and calls Load, which also takes the copies that Save later compares
 * against. Access by position goes through VisibleToIndex and so through the virtual Accepts,
 * while m_CurrentPreset is an index into the full list. Positions are counted afresh on each call,
 * so an edit, a deletion or a sort can make a kept position name another preset. Edits stay in
 * memory until Save, which the destructor calls when autoSave is set.
 */
#include "VhPresetCategory.h"

#include "VhDebug.h"
#include "VhError.h"
#include "VhGlobalData.h"
#include "VhSystem.h"

namespace
{
// The category's block of a presets file, null when the file has none.
const VhDataBase* CategoryBlock(const VhDataBase& file, const VhString& name)
{
    const int32_t index = file.FindKey(name);
    return index < 0 ? nullptr : file.GetSubDataBaseAt(index);
}

// A name without folder lies in the folder of that kind.
VhFileSpec InFolder(const VhString& name, int32_t folderKind)
{
    // Either slash counts as a folder: "sub/My.txt" is taken as given, "My.txt" goes to the folder
    // kind.
    if (name.FindChar('/') >= 0 || name.FindChar('\\') >= 0) return VhFileSpec(name);
    return VhFileSpec(name, folderKind);
}

// Whether the two levels hold the preset under the key alike, a missing one only like another.
bool SamePreset(const VhDataBase& a, const VhDataBase& b, const VhString& key)
{
    const int32_t i = a.FindKey(key);
    const int32_t j = b.FindKey(key);
    // Two missing presets compare as alike. Save relies on this to tell a preset another writer
    // added from one deleted here.
    if (i < 0 || j < 0) return i == j;
    if (!(a.GetValueAt(i) == b.GetValueAt(j))) return false;
    const VhDataBase* x = a.GetSubDataBaseAt(i);
    const VhDataBase* y = b.GetSubDataBaseAt(j);
    // A preset without settings is like another without settings, but differs from one whose
    // settings level exists and is empty.
    if (!x || !y) return x == y;
    return x->ToText() == y->ToText();
}

// Appends the preset under the key from the level, when the level has it.
void AppendPreset(VhDataBase& into, const VhDataBase& from, const VhString& key)
{
    const int32_t i = from.FindKey(key);
    // Adding nothing here lets Save carry over a deletion: when the file's version wins and the
    // file no longer has the preset, the result goes without it.
    if (i < 0) return;
    VhDataBase one;
    one.SetKeyString(key, from.GetValueAt(i));
    if (const VhDataBase* settings = from.GetSubDataBaseAt(i))
        one.SetSubDataBaseAt(0, new VhDataBase(*settings), true);
    into.Merge(&one, true, false);
}

// A file that cannot be read whole counts as empty.
void ReadOrEmpty(VhDataBase& dataBase, const VhFileSpec& spec)
{
    try
    {
        dataBase.ReadFile(spec);
    }
    catch (const VhError&)
    {
        // Entries read before the failure are dropped, so Load does not merge part of a file.
        dataBase.RemoveAll();
    }
}
} // namespace

VhPresetCategory::VhPresetCategory(bool autoSave) : m_AutoSave(autoSave) {}

VhPresetCategory::~VhPresetCategory()
{
    if (!m_AutoSave) return;
    // An exception that leaves a destructor ends the program, so a failed save is swallowed here.
    // Callers who must know about a failure call Save themselves before the object goes.
    try
    {
        Save(VhRemoveReadOnlyPresets);
    }
    catch (...)
    {
        // A VhError has already been written to channel 3 when it was raised.
    }
}

void VhPresetCategory::Open(const VhString& categoryName, const VhString& presetsPath,
                            bool withUserFile, const VhString& userFileName, int32_t userFolderKind)
{
    m_CategoryName = categoryName;
    const VhString presets =
        presetsPath.IsEmpty()
            ? VhGlobalDataGetString("VhPresetFileName", VhString("VhPresets.txt"), true)
            : presetsPath;
    // The user file's default name is taken from this file specification, so it has to be set
    // first.
    m_PresetsFile = InFolder(presets, VhFolderKindProgram);
    if (withUserFile)
        m_UserFile = InFolder(userFileName.IsEmpty() ? m_PresetsFile.GetFileName() : userFileName,
                              userFolderKind);
    else
        m_UserFile = VhFileSpec();
    // Load picks its blocks by m_CategoryName and replaces m_Presets, so edits not saved before a
    // second Open are lost.
    Load();
}

void VhPresetCategory::Load()
{
    VhDataBase shipped;
    VhDataBase user;
    if (m_PresetsFile.HasFileName() && VhSystem::FileExists(m_PresetsFile))
        ReadOrEmpty(shipped, m_PresetsFile);
    if (m_UserFile.HasFileName() && VhSystem::FileExists(m_UserFile))
    {
        ReadOrEmpty(user, m_UserFile);
        // When the time cannot be read, the former m_UserFileTime stays and the presets are still
        // loaded.
        try
        {
            m_UserFileTime = VhSystem::GetFileTime(m_UserFile);
        }
        catch (const VhError&)
        {
        }
    }
    // The first merge fixes the order, the second adds the user's values, the third restores the
    // shipped ones. With A{x=1} shipped and A{x=2, y=3}, B in the user file, the list goes from
    // A{x=1} to A{x=2, y=3}, B and ends as A{x=1, y=3}, B.
    m_Presets.RemoveAll();
    MergePresets(m_Presets, CategoryBlock(shipped, m_CategoryName));
    MergePresets(m_Presets, CategoryBlock(user, m_CategoryName));
    // Again, so that the shipped values win over the user's copy of a shipped preset.
    MergePresets(m_Presets, CategoryBlock(shipped, m_CategoryName));
    // Save finds local edits by comparing m_Presets with this copy, so it must be taken after the
    // last merge.
    m_LastPresets = m_Presets;
    const VhDataBase* userBlock = CategoryBlock(user, m_CategoryName);
    // This is the user file's own block, not the merged list: Save compares it with the block then
    // on disk, and shipped values in it would look like another writer's changes.
    m_LastUserBlock = userBlock ? *userBlock : VhDataBase();
    // A selection the files no longer hold would point past the presets.
    if (m_CurrentPreset >= m_Presets.GetCount()) m_CurrentPreset = -1;
    // IsChanged answers true after each load until SetChanged(false) is called; the editing
    // methods of this class do not touch the flag.
    m_Changed = true;
    VhDebugPrintf(13, "LOADPRESET: %s, %s, %d, %d, %d", m_PresetsFile.GetFileName().CStr(),
                  m_CategoryName.CStr(), m_Presets.GetCount(), shipped.GetCount(), user.GetCount());
}

void VhPresetCategory::Save(int32_t removalType)
{
    if (!m_UserFile.HasFileName())
    {
        if (!m_PresetsFile.HasFileName()) return;
        // The fallback is kept in the member, so later saves and IsFileChanged work on the same
        // file. With neither file named, Save returns without writing.
        m_UserFile = VhFileSpec(m_PresetsFile.GetFileName(), VhFolderKindAppData);
    }
    // The whole file is read, not just this category, because it is written back as a whole and
    // the other categories must survive.
    VhDataBase file;
    if (VhSystem::FileExists(m_UserFile))
    {
        try
        {
            file.ReadFile(m_UserFile);
        }
        catch (const VhError& error)
        {
            const VhString text = VhString::Format(
                "Presets not saved: the presets file \"%s\" could not be read completely (%s)",
                m_UserFile.GetPath().CStr(), error.GetText());
            VH_THROW_MSG(error.GetCode(), text.CStr());
        }
    }
    // Another window of the category writes the same file: a preset this one has not changed
    // since it last read or wrote the file takes what the other wrote meanwhile.
    const VhDataBase* found = CategoryBlock(file, m_CategoryName);
    const VhDataBase onDisk = found ? *found : VhDataBase();
    VhDataBase copy;
    for (int32_t i = 0; i < m_Presets.GetCount(); ++i)
    {
        const VhString key = m_Presets.GetKeyAt(i);
        // The file's version wins only if the preset is unedited here and the file's copy has
        // changed since the last read or write. If both sides changed it, the version held here
        // wins.
        const bool theirs =
            SamePreset(m_Presets, m_LastPresets, key) && !SamePreset(onDisk, m_LastUserBlock, key);
        AppendPreset(copy, theirs ? onDisk : m_Presets, key);
    }
    for (int32_t i = 0; i < onDisk.GetCount(); ++i)
    {
        const VhString key = onDisk.GetKeyAt(i);
        // A preset found only in the file is kept if m_LastPresets lacks it too, since another
        // writer then added it. If m_LastPresets has it, it was deleted here and is left out.
        if (m_Presets.FindKey(key) < 0 && SamePreset(m_Presets, m_LastPresets, key))
            AppendPreset(copy, onDisk, key);
    }
    // The removal works on the copy, so read-only presets left out of the file stay in m_Presets.
    VhRemovePresets(copy, removalType);
    VhDebugPrintf(13, "SAVEPRESET: %s, %s, %d, %d", m_UserFile.GetFileName().CStr(),
                  m_CategoryName.CStr(), m_Presets.GetCount(), copy.GetCount());
    const int32_t index = FindOrAppend(file, m_CategoryName, VhString());
    if (index < 0)
    {
        const VhString text = VhString::Format(
            "Presets not saved: the category name \"%s\" cannot be stored", m_CategoryName.CStr());
        // Thrown before WriteFile, so the file on disk is untouched.
        VH_THROW_MSG(VhArgErr, text.CStr());
    }
    file.SetSubDataBaseAt(index, new VhDataBase(copy), true);
    file.WriteFile(m_UserFile);
    m_UserFileTime = VhSystem::GetFileTime(m_UserFile);
    // Presets taken from the file stay stale here, and so count as the other's the next time too.
    m_LastPresets = m_Presets;
    // Say x was 1 on both sides, another writer stored 2 and x is still 1 here. The file keeps 2
    // while this copy says 1, so the next save again sees a foreign change and keeps the 2.
    m_LastUserBlock = m_Presets;
}

bool VhPresetCategory::IsFileChanged()
{
    if (!m_UserFile.HasFileName() || !VhSystem::FileExists(m_UserFile)) return false;
    try
    {
        // Any difference counts, not just a later time, so a file replaced by an older copy is
        // noticed as well.
        return VhSystem::GetFileTime(m_UserFile) != m_UserFileTime;
    }
    catch (const VhError&)
    {
        return false;
    }
}

bool VhPresetCategory::IsVisible(int32_t index)
{
    // Every count and conversion of positions asks this one test, so a class that overrides
    // Accepts changes them all together.
    return Accepts(m_Presets.GetSubDataBaseAt(index));
}

int32_t VhPresetCategory::GetVisibleCount()
{
    int32_t count = 0;
    for (int32_t i = 0; i < m_Presets.GetCount(); ++i)
        if (IsVisible(i)) ++count;
    return count;
}

int32_t VhPresetCategory::VisibleToIndex(int32_t position)
{
    if (position < 0) return -1;
    // The position is counted down on visible presets only, as && skips the decrement for hidden
    // ones. With visible, hidden, visible and position 1, index 0 lowers it to 0, index 1 is
    // passed over and index 2 is returned.
    for (int32_t i = 0; i < m_Presets.GetCount(); ++i)
        if (IsVisible(i) && position-- == 0) return i;
    return -1;
}

int32_t VhPresetCategory::IndexToVisible(int32_t index)
{
    if (index < 0 || index >= m_Presets.GetCount()) return -1;
    int32_t count = 0;
    // A hidden preset gets the position of the last visible one before it, or -1 if there is none.
    // With visible, hidden, visible, index 1 gives 0 and index 2 gives 1.
    for (int32_t i = 0; i <= index; ++i)
        if (IsVisible(i)) ++count;
    return count - 1;
}

int32_t VhPresetCategory::SelectVisible(int32_t position)
{
    // A position out of range clears the selection, because VisibleToIndex then returns -1.
    m_CurrentPreset = VisibleToIndex(position);
    return m_CurrentPreset;
}

int32_t VhPresetCategory::GetCurrentVisible()
{
    return IndexToVisible(m_CurrentPreset);
}

void VhPresetCategory::SelectByName(const VhString& name)
{
    // The search covers hidden presets too, so the selected preset need not be visible. A name
    // that cannot be stored gives -1 and clears the selection.
    m_CurrentPreset = name.IsEmpty() ? -1 : FindOrAppend(m_Presets, name, VhString());
}

VhString VhPresetCategory::GetName(int32_t position)
{
    const int32_t index = position == -1 ? m_CurrentPreset : VisibleToIndex(position);
    if (index < 0) VH_THROW(VhIndexError);
    return m_Presets.GetKeyAt(index);
}

int32_t VhPresetCategory::FindByName(const VhString& name)
{
    int32_t position = 0;
    for (int32_t i = 0; i < m_Presets.GetCount(); ++i)
    {
        if (!IsVisible(i)) continue;
        if (m_Presets.GetKeyAt(i) == name) return position;
        ++position;
    }
    return -1;
}

int32_t VhPresetCategory::FindByValue(const VhString& path, const VhString& value, bool ignoreCase)
{
    try
    {
        // The exact pass runs over all visible presets first, so an exact match further down wins
        // over an earlier one that differs only in case.
        const int32_t count = GetVisibleCount();
        for (int32_t position = 0; position < count; ++position)
            if (GetValueOf(position, path, VhString()) == value) return position;
        if (!ignoreCase) return -1;
        for (int32_t position = 0; position < count; ++position)
            if (GetValueOf(position, path, VhString()).CompareNoCase(value) == 0) return position;
    }
    catch (const VhError&)
    {
    }
    return -1;
}

VhRefArray<int32_t> VhPresetCategory::FindAll(const VhPresetConditionList& conditions,
                                              bool firstOnly)
{
    VhRefArray<int32_t> positions;
    int32_t position = 0;
    for (int32_t i = 0; i < m_Presets.GetCount(); ++i)
    {
        if (!IsVisible(i)) continue;
        const VhDataBase* settings = m_Presets.GetSubDataBaseAt(i);
        // Matches throws on null, so a preset without settings is tested first. It never matches,
        // even with an empty condition list, but still takes up a position.
        if (settings && conditions.Matches(settings))
        {
            positions.Append(position);
            if (firstOnly) break;
        }
        ++position;
    }
    return positions;
}

VhDataBase* VhPresetCategory::CurrentSettings()
{
    if (m_CurrentPreset < 0 || m_CurrentPreset >= m_Presets.GetCount()) VH_THROW(VhIndexError);
    return m_Presets.GetSubDataBaseAt(m_CurrentPreset);
}

VhDataBase* VhPresetCategory::SettingsAt(int32_t position)
{
    const int32_t index = VisibleToIndex(position);
    if (index < 0) VH_THROW(VhIndexError);
    return m_Presets.GetSubDataBaseAt(index);
}

VhString VhPresetCategory::LookUp(const VhDataBase* settings, const VhString& path,
                                  const VhString& defaultValue)
{
    if (settings && settings->HasKey(path)) return settings->GetString(path, VhString());
    if (defaultValue.IsEmpty()) return m_FallbackValues.GetString(path, VhString());
    return defaultValue;
}

VhString VhPresetCategory::GetValue(const VhString& path, const VhString& defaultValue)
{
    // Without a selection the default comes back as it is; the fallback values are not asked.
    if (m_CurrentPreset < 0) return defaultValue;
    return LookUp(CurrentSettings(), path, defaultValue);
}

VhString VhPresetCategory::GetValueOf(int32_t position, const VhString& path,
                                      const VhString& defaultValue)
{
    return LookUp(SettingsAt(position), path, defaultValue);
}

void VhPresetCategory::SetValue(const VhString& path, const VhString& value)
{
    VhDataBase* settings = CurrentSettings();
    if (settings)
    {
        // Writing the value already there succeeds even on a read-only preset. HasKey is needed
        // because a missing key reads as empty: storing an empty text under a new key must still
        // create it.
        if (settings->HasKey(path) && settings->GetString(path, VhString()) == value) return;
        // "ReadOnly" itself is exempt, otherwise the mark could not be taken off again.
        if (!(path == "ReadOnly") && settings->GetBool("ReadOnly", false)) VH_THROW(VhErrReadOnly);
    }
    else
    {
        settings = new VhDataBase();
        // The new level is attached before the value is written, so the first setting of an empty
        // preset lands in the list.
        m_Presets.SetSubDataBaseAt(m_CurrentPreset, settings, true);
    }
    settings->SetString(path, value);
}

void VhPresetCategory::RemoveValue(const VhString& key)
{
    if (VhDataBase* settings = CurrentSettings()) settings->Remove(key);
}

int32_t VhPresetCategory::GetSettingCount()
{
    if (m_CurrentPreset < 0) return 0;
    const VhDataBase* settings = CurrentSettings();
    return settings ? settings->GetCount() : 0;
}

void VhPresetCategory::GetSettingAt(int32_t i, VhString& key, VhString& value)
{
    const VhDataBase* settings = CurrentSettings();
    if (!settings || i < 0 || i >= settings->GetCount()) VH_THROW(VhIndexError);
    key = settings->GetKeyAt(i);
    value = settings->GetValueAt(i);
}

void VhPresetCategory::GetSettings(VhDataBase& settings)
{
    settings.RemoveAll();
    if (m_CurrentPreset < 0) return;
    settings.Merge(CurrentSettings(), true, false);
}

void VhPresetCategory::SetSettings(const VhDataBase& settings)
{
    if (VhPresetIsReadOnly(CurrentSettings())) VH_THROW(VhErrReadOnly);
    auto* copy = new VhDataBase();
    // The copy is complete before the old level is replaced, so the argument may be the current
    // preset's own settings. Keys missing from the argument are gone afterwards.
    copy->Merge(&settings, true, false);
    m_Presets.SetSubDataBaseAt(m_CurrentPreset, copy, true);
}

int32_t VhPresetCategory::DeleteCurrent()
{
    if (VhPresetIsReadOnly(CurrentSettings())) VH_THROW(VhErrReadOnly);
    m_Presets.RemoveAt(m_CurrentPreset);
    // After the removal the old index would name the following preset, or none, so the selection
    // moves to the first visible one.
    m_CurrentPreset = VisibleToIndex(0);
    return m_CurrentPreset;
}

void VhPresetCategory::SortBy(const VhString& path)
{
    m_Presets.SortBySubDBKey(path);
}

void VhPresetCategory::WriteFile(const VhFileSpec& spec)
{
    // The export starts from an empty data base and takes every preset, hidden and read-only ones
    // included. The copies used by Save do not change, so an export does not count as a save.
    VhDataBase file;
    const int32_t index = FindOrAppend(file, m_CategoryName, VhString());
    if (index < 0) VH_THROW(VhArgErr);
    file.SetSubDataBaseAt(index, new VhDataBase(m_Presets), true);
    file.WriteFile(spec);
}
