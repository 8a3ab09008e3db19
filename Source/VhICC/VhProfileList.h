#pragma once

#include "VhDataBase.h"
#include "VhFileSpec.h"
#include "VhICCProfile.h"
#include "VhMutex.h"
#include "VhObjectPtr.h"
#include "VhRefArray.h"
#include "VhSort.h"
#include "VhString.h"

#include <atomic>
#include <cstdint>

class VhICCSequenceIdentifierTag;

// Profile files as a chooser shows them; separator lines may stand between them. A separator's
// folder is the separator line and its name the line or a caption written into it.
class VhProfileList : public VhRefArray<VhFileInfo>
{
public:
    // The profile files of each folder walked to depth 2; a folder that is not there is skipped,
    // one that cannot be walked with a debug line.
    void AppendProfiles(const VhRefArray<VhFileSpec>& folders);
    // The profile files of the folder and, for a depth above 0, of its sub-folders with one less.
    // A folder that is not there adds nothing; another error of the top folder is thrown after
    // what was found is kept.
    void AppendFolder(const VhFileSpec& folder, int32_t depth);
    // Without duplicates an entry of the same file name stays unless the new path sorts before
    // its path byte-wise, and then the new one takes its place.
    void AddFileInfo(const VhFileInfo& info, bool allowDuplicates);
    bool IsSeparator(int32_t index) const;
    // Every value of the data base as a path, in order; null leaves the list empty.
    void SetFromDataBase(const VhDataBase* dataBase);
};

// The 23 dashes of a separator line.
extern const char* const VhProfileListSeparatorLine;
// A separator entry names no profile: its folder is the dashed line.
bool VhIsProfileListSeparator(const VhFileSpec& entry);

// The entry a choice of index lands on: a separator hands it on to the nearest profile in the
// direction the choice moved from the entry chosen before (downwards from none or from the same
// entry), else the other way; -1 when the list holds no profile. So a wheel over a closed list
// steps across a separator either way.
template <class Entry>
int32_t VhProfileListLanding(const VhRefArray<Entry>& list, int32_t index, int32_t previous)
{
    const int32_t count = list.GetCount();
    const auto profileAt = [&](int32_t i)
    { return i >= 0 && i < count && !VhIsProfileListSeparator(list.PeekAt(i)); };
    if (profileAt(index)) return index;
    const int32_t step = previous > index ? -1 : 1;
    for (int32_t i = index + step; i >= 0 && i < count; i += step)
        if (profileAt(i)) return i;
    for (int32_t i = index - step; i >= 0 && i < count; i -= step)
        if (profileAt(i)) return i;
    return -1;
}

// A profile's file name with its description and folder after it.
VhString VhProfileLabelWithOrigin(const VhFileSpec& entry);

// The text a chooser shows for entry index: its file name, and where another profile of the list
// bears that name but for letter case, its description and folder too, so that the two can be
// told apart.
template <class Entry> VhString VhProfileListLabel(const VhRefArray<Entry>& list, int32_t index)
{
    const VhFileSpec& entry = list.PeekAt(index);
    const VhString name = entry.GetFileName();
    if (VhIsProfileListSeparator(entry)) return name;
    for (int32_t i = 0; i < list.GetCount(); ++i)
        if (i != index && !VhIsProfileListSeparator(list.PeekAt(i)) &&
            list.PeekAt(i).GetFileName().CompareNoCase(name) == 0)
            return VhProfileLabelWithOrigin(entry);
    return name;
}

void VhAddProfileListFile(VhProfileList& list, const VhFileSpec& spec, bool allowDuplicates);
// An empty caption adds a plain separator unless the list is empty or ends with one; a caption
// replaces a separator at the end of the list.
void VhAddProfileListSeparator(VhProfileList& list, const VhString& caption);

// -1 when none.
int32_t VhFindFileNameInList(const VhRefArray<VhFileSpec>& list, const VhString& name);
int32_t VhFindPathInList(const VhRefArray<VhFileSpec>& list, const VhString& path,
                         bool caseSensitive);
// Key "%d" per profile file: its full path or its file name; nothing for null.
void VhFileListToDataBase(const VhRefArray<VhFileSpec>& list, VhDataBase* dataBase, bool fullPath);

// Strings in order, with or without regard to case.
class VhSortStringsClass : public VhSortClass
{
public:
    VhSortStringsClass(VhRefArray<VhString>& strings, bool ignoreCase)
        : m_Strings(strings), m_IgnoreCase(ignoreCase)
    {
    }
    int32_t Count() override { return m_Strings.GetCount(); }
    int32_t Compare(int32_t i, int32_t j) override;
    void Swap(int32_t i, int32_t j) override;

private:
    VhRefArray<VhString>& m_Strings;
    bool m_IgnoreCase;
};

// One listed profile: what the folder walk and the header tell, and the details read on demand.
struct VhProfileListEntry
{
    bool detailsLoaded = false;
    VhFileInfo file;
    VhICCHeader header{};
    // The header's bytes until the details are loaded, then computed from the file.
    uint8_t profileId[16] = {};
    VhString description;
    VhString targetName;
    bool invalid = false;
    VhObjectPtr<VhICCSequenceIdentifierTag> sequenceTag;
    VhString infoText;
    VhObjectPtr<VhDataBase> infoDataBase;
};

// Flags of GetProfiles.
constexpr uint32_t VhProfileListAllowDuplicates = 0x08;
constexpr uint32_t VhProfileListSelfLinksOnly = 0x02;
constexpr uint32_t VhProfileListNoSelfLinks = 0x04;
constexpr uint32_t VhProfileListLinksFromRef = 0x20;
constexpr uint32_t VhProfileListLinksNotFromRef = 0x40;

// The one list of the profiles on the machine: user folders first, then the colour directories.
// Headers are read on a rescan, details on demand, and details survive rescans of files whose
// path and modification time stay. Every operation is safe from any thread.
class VhProfileListMgr
{
public:
    // Created on first use.
    static VhProfileListMgr* Instance();
    static void DestroyInstance();
    // The colour directory and the profile folder of every shared data folder.
    static VhRefArray<VhFileSpec> DefaultSystemFolders();

    VhProfileListMgr();
    ~VhProfileListMgr();
    VhProfileListMgr(const VhProfileListMgr&) = delete;
    VhProfileListMgr& operator=(const VhProfileListMgr&) = delete;

    void SetDirty(bool dirty) { m_Dirty = dirty; }
    // True while a rescan is asked for.
    bool IsDirty() const { return m_Dirty; }
    void SetFolders(const VhRefArray<VhFileSpec>& folders);
    void SetSystemFolders(const VhRefArray<VhFileSpec>& folders);
    // 0 unsorted, 1 by file name, else by path.
    void SetSortMode(int32_t mode);
    void SetFilter(uint32_t deviceClass, uint32_t colorSpace, uint32_t pcs, uint32_t creator,
                   uint32_t manufacturer, uint32_t model, uint32_t flags, int32_t linkRef);

    // Rescans when dirty or forced; true when the list of file names changed.
    bool UpdateLocked(bool force);
    int32_t GetCount();
    // VhIndexError outside the list, here and below.
    VhFileSpec GetFileSpec(int32_t index);
    VhICCHeader GetHeader(int32_t index);
    VhString GetDescription(int32_t index);
    void GetProfileId(int32_t index, uint8_t id[16]);
    VhString GetTargetName(int32_t index);
    bool IsInvalid(int32_t index);
    VhObjectPtr<VhICCSequenceIdentifierTag> GetSequenceTag(int32_t index);
    // The private settings text parsed once; null without one.
    VhObjectPtr<VhDataBase> GetInfoDataBase(int32_t index);

    // -1 when not listed.
    int32_t FindProfile(const VhFileSpec& spec);
    int32_t FindFileName(const VhString& name);
    // By description, by file name or by profile ID (null or zero: none); colour space and
    // version 0 take any.
    int32_t FindProfileByName(const VhString& name, const uint8_t* id, uint32_t colorSpace,
                              uint32_t version);
    // A file listed under the same name elsewhere stands in for an unlisted path.
    VhFileSpec ResolveProfile(const VhFileSpec& spec);
    // Rereads the header of a listed file.
    void RefreshProfile(const VhFileSpec& spec);
    // Appends a profile file that is not listed yet.
    void AddProfile(const VhFileSpec& spec);
    void RemoveEntry(int32_t index);
    // Arguments 0 (link ref -1) take the default filter.
    void GetProfiles(VhProfileList* out, uint32_t deviceClass, uint32_t colorSpace, uint32_t pcs,
                     uint32_t creator, uint32_t manufacturer, uint32_t model, uint32_t flags,
                     int32_t linkRef);

    // Entries in order by file name or by path, ignoring case; names or paths equal but for
    // case go byte-wise, and equal names by path, so that the order never changes between scans.
    class VhSortProfileClass : public VhSortClass
    {
    public:
        VhSortProfileClass(VhRefArray<VhProfileListEntry>& entries, bool byName)
            : m_Entries(entries), m_ByName(byName)
        {
        }
        int32_t Count() override { return m_Entries.GetCount(); }
        int32_t Compare(int32_t i, int32_t j) override;
        void Swap(int32_t i, int32_t j) override;

    private:
        VhRefArray<VhProfileListEntry>& m_Entries;
        bool m_ByName;
    };

private:
    // These expect the mutex held.
    bool Update(bool force);
    int32_t FindPath(const VhFileSpec& spec);
    void LoadDetails(int32_t index);
    VhProfileListEntry& Entry(int32_t index);
    void AppendEntries(const VhProfileList& list);
    bool IsSelfLink(int32_t index);
    bool IsLinkFrom(int32_t index, int32_t source);

    std::atomic<bool> m_Dirty{true};
    VhRefArray<VhProfileListEntry> m_Entries;
    VhRefArray<VhFileSpec> m_Folders;
    VhRefArray<VhFileSpec> m_SystemFolders;
    uint32_t m_FilterClass = 0;
    uint32_t m_FilterColorSpace = 0;
    uint32_t m_FilterPCS = 0;
    uint32_t m_FilterCreator = 0;
    uint32_t m_FilterManufacturer = 0;
    uint32_t m_FilterModel = 0;
    uint32_t m_FilterFlags = 0;
    int32_t m_SortMode = 1;
    int32_t m_FilterLinkRef = -1;
    VhMutex* m_Mutex = nullptr;
    VhProfileList m_SystemFiles;
};
