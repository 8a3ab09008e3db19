/*
 * Collects profile files from folders, keeps one cached entry per file and answers searches and
 * filtered queries on them. A scan walks the folders into file lists and reads just the header of
 * each file; the costly details are loaded into an entry when a method first needs them. A rescan
 * carries unchanged entries over, so their details survive. The manager's public methods take its
 * mutex, while Update, LoadDetails, FindPath, IsSelfLink and IsLinkFrom expect the caller to hold
 * it. Indexes refer to the current list and lose their meaning when it is rebuilt, sorted or
 * shortened.
 */
#include "VhProfileList.h"

#include "VhColors.h"
#include "VhDebug.h"
#include "VhError.h"
#include "VhFileKind.h"
#include "VhICCProfileInfo.h"
#include "VhICCTag.h"
#include "VhICCTagText.h"
#include "VhIterateDir.h"
#include "VhSystem.h"

#include <cstring>
#include <mutex>

// Serves as the directory of a separator entry, which is how separators are told from files, and
// as the name of one without a caption.
const char* const VhProfileListSeparatorLine = "-----------------------";

namespace
{
constexpr int32_t kSeparatorLength = 23;
// Of captions up to this length the separator keeps its 23 characters.
constexpr int32_t kShortCaption = 16;
// Levels below the starting folder: 2 reads the folder, its sub-folders and their sub-folders. The
// folders given to SetFolders are walked to the same depth.
constexpr int32_t kSystemFolderDepth = 2;

// Guards only the instance pointer; the list itself has its own mutex.
std::mutex g_InstanceLock;
VhProfileListMgr* g_ProfileListMgr = nullptr;

const char* TrueFalse(bool value)
{
    return value ? "TRUE" : "FALSE";
}

bool EqualNoCase(const VhString& a, const VhString& b)
{
    return a.CompareNoCase(b) == 0;
}

// A null pointer and sixteen zero bytes both mean that no ID is known, so callers then compare
// names or descriptions instead.
bool ZeroId(const uint8_t* id)
{
    if (!id) return true;
    for (int32_t i = 0; i < 16; ++i)
        if (id[i] != 0) return false;
    return true;
}

bool EndsWithNoCase(const VhString& text, const char* suffix)
{
    const int32_t n = int32_t(std::strlen(suffix));
    // The length test comes first, so a text shorter than the suffix never reaches Mid with a
    // negative start.
    return text.Length() >= n && text.Mid(text.Length() - n).CompareNoCase(suffix) == 0;
}

// The name without a final ".icc", then without a final ".icm".
VhString WithoutProfileExtension(const VhString& name)
{
    VhString base = name;
    // The order matters for double extensions: "a.icm.icc" loses both and gives "a", while
    // "a.icc.icm" loses only the last and gives "a.icc".
    if (EndsWithNoCase(base, ".icc")) base = base.Left(base.Length() - 4);
    if (EndsWithNoCase(base, ".icm")) base = base.Left(base.Length() - 4);
    return base;
}

// Names are compared without blanks and punctuation that users and vendors spell either way.
VhString Simplified(const VhString& name)
{
    // The last two bytes are the section sign in UTF-8. "ISO Coated_v2" becomes "ISOCoatedv2";
    // upper and lower case are kept, so callers compare the result without case.
    static const char kDropped[] = " .-+/*_!$%&()\xC2\xA7";
    std::string kept;
    for (const char* p = name.CStr(); *p; ++p)
        if (!std::strchr(kDropped, *p)) kept += *p;
    return VhString(kept.c_str());
}

// Makes list data from a bare specification, for files that did not come from a folder walk; the
// size is set to zero instead of being looked up.
VhFileInfo InfoOfSpec(const VhFileSpec& spec)
{
    VhFileInfo info(spec);
    info.SetSize(0);
    return info;
}

// The ID starts as the one in the header; LoadDetails replaces it with the digest computed from
// the file.
VhProfileListEntry EntryOf(const VhFileInfo& file, const VhICCHeader& header)
{
    VhProfileListEntry entry;
    entry.file = file;
    entry.header = header;
    std::memcpy(entry.profileId, header.profileID, sizeof entry.profileId);
    return entry;
}

// Reads no more than the header, which keeps a scan of many profiles cheap. Errors pass to the
// caller, which decides whether the file is listed.
VhICCHeader ReadHeader(const VhFileSpec& spec)
{
    VhICCProfileBasic profile;
    profile.ReadFile(spec, VhICCReadHeader);
    return profile.GetHeader();
}

// A sequence entry without a description tag gives an empty text, so two such entries compare
// equal.
VhString SequenceDescription(const VhICCSequenceIdentifierTag& tag, int32_t index)
{
    VhICCMLUCTag* description = tag.GetDescriptionTag(index);
    return description ? description->GetText() : VhString();
}
} // namespace

// ---- the list of profile files

void VhProfileList::AppendProfiles(const VhRefArray<VhFileSpec>& folders)
{
    VhDebugPrintf(2,
                  "VhProfileList::AppendProfiles, profileClass = %d, dcs = %d, pcs = %d, "
                  "creator = %d, manufacturer = %d, model = %d",
                  0, 0, 0, 0, 0, 0);
    for (int32_t i = 0; i < folders.GetCount(); ++i)
    {
        const VhFileSpec folder = folders.GetAt(i);
        VhDebugPrintf(2, "- color directory: %s", folder.GetPath().CStr());
        // Each folder has its own try, so one that fails costs its remaining files and the
        // following folders are still read.
        try
        {
            AppendFolder(folder, kSystemFolderDepth);
        }
        catch (const VhError& error)
        {
            VhDebugPrintf(2, "- skipped %s: %s", folder.GetPath().CStr(), error.GetText());
        }
    }
}

void VhProfileList::AppendFolder(const VhFileSpec& folder, int32_t depth)
{
    // A colour folder that was never made (the user's own before the first installed profile) is
    // no error: the walk would log one.
    if (!DirExists(folder)) return;
    VhIterateDirGetFiles walk;
    walk.Iterate(folder, 1, true);
    for (int32_t i = 0; i < walk.GetFileCount(); ++i)
    {
        try
        {
            const VhFileInfo info = walk.GetFileInfo(i);
            if (info.GetFileKind() == VhFileKindProfile) AddFileInfo(info, false);
        }
        catch (const VhError&)
        {
            // One unreadable name costs only that file.
        }
    }
    // Tested after the files were added, so a folder at depth 0 still contributes its own files
    // but is not descended into.
    if (depth <= 0) return;
    for (int32_t i = 0; i < walk.GetFolderCount(); ++i)
    {
        try
        {
            AppendFolder(walk.GetFolder(i), depth - 1);
        }
        catch (const VhError&)
        {
            // A sub-folder that cannot be read adds nothing.
        }
    }
}

// Without duplicates a file name, compared with case, is listed once, and the path that sorts
// first wins whatever the order of adding: "/b/x.icc" followed by "/a/x.icc" leaves "/a/x.icc" at
// the position of the first. With duplicates allowed the file is appended untested.
void VhProfileList::AddFileInfo(const VhFileInfo& info, bool allowDuplicates)
{
    if (!allowDuplicates)
    {
        const VhString name = info.GetFileName();
        for (int32_t i = 0; i < GetCount(); ++i)
        {
            if (PeekAt(i).GetFileName().Compare(name) != 0) continue;
            if (info.GetPath().Compare(PeekAt(i).GetPath()) < 0) At(i) = info;
            return;
        }
    }
    Append(info);
}

bool VhProfileList::IsSeparator(int32_t index) const
{
    // Out-of-range indexes count as no separator, so a caller may ask about the last entry of an
    // empty list, index -1.
    if (index < 0 || index >= GetCount()) return false;
    return VhIsProfileListSeparator(PeekAt(index));
}

void VhProfileList::SetFromDataBase(const VhDataBase* dataBase)
{
    // The old content goes even when the data base is null. The values are taken in stored order
    // and the keys are not looked at.
    RemoveAll();
    if (!dataBase) return;
    for (int32_t i = 0; i < dataBase->GetCount(); ++i)
        Append(VhFileInfo(dataBase->GetValueAt(i)));
}

bool VhIsProfileListSeparator(const VhFileSpec& entry)
{
    return entry.GetDirectory().Find(VhProfileListSeparatorLine) >= 0;
}

void VhAddProfileListFile(VhProfileList& list, const VhFileSpec& spec, bool allowDuplicates)
{
    list.AddFileInfo(InfoOfSpec(spec), allowDuplicates);
}

// Builds separators as paths whose directory is the dashed line. Without a caption one is added
// only below other entries and never twice in a row. With a caption it takes the place of a
// separator at the end of the list, so a group that stayed empty leaves no caption behind.
void VhAddProfileListSeparator(VhProfileList& list, const VhString& caption)
{
    const VhString line(VhProfileListSeparatorLine);
    const VhString plain = line + "/" + line;
    if (caption.IsEmpty())
    {
        if (list.GetCount() > 0 && list.PeekAt(list.GetCount() - 1).GetPath() != plain)
            list.Append(VhFileInfo(plain));
        return;
    }
    VhString name;
    if (caption.Length() <= kShortCaption)
    {
        name = "--[" + caption + "]";
        // Fills up with dashes: "--[RGB]" has 7 characters and gets 16 more. A caption of 16
        // characters gives 20 and gets 3; one of 17 takes the other branch and comes to 23 with
        // its two closing dashes.
        name = name + line.Left(kSeparatorLength - name.Length());
    }
    else
        name = "--[" + caption + "]--";
    const VhFileInfo separator(line + "/" + name);
    if (list.IsSeparator(list.GetCount() - 1))
        list.At(list.GetCount() - 1) = separator;
    else
        list.Append(separator);
}

// Gives "name.icc (description, /folder)", or "name.icc (/folder)" for a file that is not listed
// or has no description. It tells files of the same name apart.
VhString VhProfileLabelWithOrigin(const VhFileSpec& entry)
{
    VhString folder = entry.GetDirectory();
    // Trailing slashes are cut, but the root folder "/" keeps its only one.
    while (folder.Length() > 1 && folder.Mid(folder.Length() - 1) == "/")
        folder = folder.Left(folder.Length() - 1);
    VhString description;
    VhProfileListMgr* list = VhProfileListMgr::Instance();
    try
    {
        if (const int32_t index = list->FindProfile(entry); index >= 0)
            description = list->GetDescription(index);
    }
    catch (const VhError&)
    {
        // Without a readable description the folder alone tells the two apart.
    }
    return entry.GetFileName() + " (" + (description.IsEmpty() ? VhString() : description + ", ") +
           folder + ")";
}

int32_t VhFindFileNameInList(const VhRefArray<VhFileSpec>& list, const VhString& name)
{
    for (int32_t i = 0; i < list.GetCount(); ++i)
        if (list.PeekAt(i).GetFileName() == name) return i;
    return -1;
}

// Returns the first match or -1. The whole path is compared as text, so two spellings of one
// location count as different.
int32_t VhFindPathInList(const VhRefArray<VhFileSpec>& list, const VhString& path,
                         bool caseSensitive)
{
    for (int32_t i = 0; i < list.GetCount(); ++i)
    {
        const VhString other = list.PeekAt(i).GetPath();
        if (caseSensitive ? other == path : EqualNoCase(other, path)) return i;
    }
    return -1;
}

void VhFileListToDataBase(const VhRefArray<VhFileSpec>& list, VhDataBase* dataBase, bool fullPath)
{
    if (!dataBase) return;
    // The keys become "0", "1", "2" and so on in list order, and earlier content is removed so
    // that no higher number of a longer list stays behind.
    dataBase->RemoveAll();
    for (int32_t i = 0; i < list.GetCount(); ++i)
    {
        const VhFileSpec& spec = list.PeekAt(i);
        dataBase->SetKeyString(VhString::Format("%d", i),
                               fullPath ? spec.GetPath() : spec.GetFileName());
    }
}

int32_t VhSortStringsClass::Compare(int32_t i, int32_t j)
{
    const VhString& a = m_Strings.PeekAt(i);
    const VhString& b = m_Strings.PeekAt(j);
    // When case is ignored, strings that differ only in case compare as equal.
    return m_IgnoreCase ? a.CompareNoCase(b) : a.Compare(b);
}

void VhSortStringsClass::Swap(int32_t i, int32_t j)
{
    std::swap(m_Strings.At(i), m_Strings.At(j));
}

// Orders by name or path without case, then with case, then by full path. The later keys give
// files of the same name in different folders a fixed order, which Update needs because it
// compares the old and new lists position by position.
int32_t VhProfileListMgr::VhSortProfileClass::Compare(int32_t i, int32_t j)
{
    const VhFileInfo& a = m_Entries.PeekAt(i).file;
    const VhFileInfo& b = m_Entries.PeekAt(j).file;
    const VhString first = m_ByName ? a.GetFileName() : a.GetPath();
    const VhString second = m_ByName ? b.GetFileName() : b.GetPath();
    if (const int32_t order = first.CompareNoCase(second); order != 0) return order;
    if (const int32_t order = first.Compare(second); order != 0) return order;
    return a.GetPath().Compare(b.GetPath());
}

void VhProfileListMgr::VhSortProfileClass::Swap(int32_t i, int32_t j)
{
    std::swap(m_Entries.At(i), m_Entries.At(j));
}

// ---- the manager

VhProfileListMgr* VhProfileListMgr::Instance()
{
    // The lock covers both the test and the creation, so two threads asking first at the same time
    // get the same manager.
    std::lock_guard<std::mutex> lock(g_InstanceLock);
    if (!g_ProfileListMgr) g_ProfileListMgr = new VhProfileListMgr;
    return g_ProfileListMgr;
}

void VhProfileListMgr::DestroyInstance()
{
    // The pointer is taken out under the lock, but the object is deleted after the lock is
    // released: the destructor takes the same non-recursive mutex and would otherwise block
    // forever.
    VhProfileListMgr* instance = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_InstanceLock);
        std::swap(instance, g_ProfileListMgr);
    }
    delete instance;
}

VhRefArray<VhFileSpec> VhProfileListMgr::DefaultSystemFolders()
{
    VhRefArray<VhFileSpec> folders;
    // An empty file name with this folder kind yields just the folder; its trailing slashes are
    // removed before it becomes a specification of its own.
    VhString colour = VhFileSpec(VhString(""), VhFolderKindSystemProfiles).GetDirectory();
    while (colour.Length() > 1 && colour.Mid(colour.Length() - 1) == "/")
        colour = colour.Left(colour.Length() - 1);
    folders.Append(VhFileSpec(colour));
    for (const VhString& shared : VhSystem::GetSharedDataFolders())
        folders.Append(VhFileSpec(shared + "/color/icc"));
    return folders;
}

VhProfileListMgr::VhProfileListMgr()
    : m_SystemFolders(DefaultSystemFolders()), m_Mutex(VhCreateMutex())
{
}

VhProfileListMgr::~VhProfileListMgr()
{
    {
        std::lock_guard<std::mutex> lock(g_InstanceLock);
        // Clears the pointer only if it still refers to this object. After DestroyInstance it is
        // already null or may belong to a newer manager.
        if (g_ProfileListMgr == this) g_ProfileListMgr = nullptr;
    }
    VhCloseHandle(m_Mutex);
}

// Only stores the folders. They are read by the next scan, which runs when the list is dirty or
// the update is forced.
void VhProfileListMgr::SetFolders(const VhRefArray<VhFileSpec>& folders)
{
    VhMutexLock lock(m_Mutex);
    m_Folders = folders;
}

void VhProfileListMgr::SetSystemFolders(const VhRefArray<VhFileSpec>& folders)
{
    VhMutexLock lock(m_Mutex);
    m_SystemFolders = folders;
    // The remembered files belong to the previous folders; kept, they would be listed again if the
    // new folders gave no profile.
    m_SystemFiles.RemoveAll();
}

// 0 keeps the order of the scan, 1 sorts by file name and other values sort by path. The present
// list is not reordered; the next scan applies the mode.
void VhProfileListMgr::SetSortMode(int32_t mode)
{
    VhMutexLock lock(m_Mutex);
    m_SortMode = mode;
}

// Stores the defaults that GetProfiles uses for arguments left at 0, or at -1 for linkRef. A
// stored 0 for class, creator, manufacturer or model leaves that property untested.
void VhProfileListMgr::SetFilter(uint32_t deviceClass, uint32_t colorSpace, uint32_t pcs,
                                 uint32_t creator, uint32_t manufacturer, uint32_t model,
                                 uint32_t flags, int32_t linkRef)
{
    VhMutexLock lock(m_Mutex);
    m_FilterClass = deviceClass;
    m_FilterColorSpace = colorSpace;
    m_FilterPCS = pcs;
    m_FilterCreator = creator;
    m_FilterManufacturer = manufacturer;
    m_FilterModel = model;
    m_FilterFlags = flags;
    m_FilterLinkRef = linkRef;
}

VhProfileListEntry& VhProfileListMgr::Entry(int32_t index)
{
    return m_Entries.At(index);
}

void VhProfileListMgr::AppendEntries(const VhProfileList& list)
{
    const int32_t step = m_Entries.GetGrowthStep();
    // The array is set to grow by the number of files about to come, so it need not grow in small
    // steps; the previous step is restored at the end.
    m_Entries.SetGrowthStep(list.GetCount());
    for (int32_t i = 0; i < list.GetCount(); ++i)
    {
        const VhFileInfo& file = list.PeekAt(i);
        try
        {
            m_Entries.Append(EntryOf(file, ReadHeader(file)));
        }
        catch (const VhError&)
        {
            // Not a profile after all: it is not listed.
        }
    }
    m_Entries.SetGrowthStep(step);
}

// Rebuilds the list when it is dirty or forced and tells whether it looks different. Callers that
// hold an index from before must look it up again after a rebuild.
bool VhProfileListMgr::Update(bool force)
{
    // Cleared before the scan, so a SetDirty from another thread during it asks for the next one.
    const bool dirty = m_Dirty.exchange(false);
    VhDebugPrintf(2, "VhProfileListMgr::Update: dirty = %s, force = %s", TrueFalse(dirty),
                  TrueFalse(force));
    if (!dirty && !force) return false;
    // The previous entries are kept for two purposes: to take over details already loaded and to
    // find out whether the list changed.
    const VhRefArray<VhProfileListEntry> old = m_Entries;
    VhDebugPrintf(2, "%s", "Clear profile list");
    m_Entries = VhRefArray<VhProfileListEntry>();
    for (int32_t i = 0; i < m_Folders.GetCount(); ++i)
    {
        const VhFileSpec folder = m_Folders.GetAt(i);
        // Each of these folders gets a list of its own, so a file name is unique within one folder
        // tree but may appear again from another. The system folders below share one list, and a
        // name occurs once among all of them.
        VhProfileList files;
        try
        {
            files.AppendFolder(folder, kSystemFolderDepth);
            VhDebugPrintf(2, "- append profiles in folders: %s", folder.GetPath().CStr());
        }
        catch (const VhError& error)
        {
            VhDebugPrintf(2, "- folder %s: %s", folder.GetPath().CStr(), error.GetText());
        }
        AppendEntries(files);
    }
    VhProfileList system;
    system.AppendProfiles(m_SystemFolders);
    // A colour directory that is briefly unreadable does not empty the choosers.
    if (system.GetCount() > 0)
        m_SystemFiles = system;
    else
        system = m_SystemFiles;
    AppendEntries(system);
    // Sorting comes before the comparison with the old list, which was sorted when it was built.
    if (m_SortMode != 0)
    {
        VhSortProfileClass order(m_Entries, m_SortMode == 1);
        VhQuickSort(order);
    }
    for (int32_t i = 0; i < m_Entries.GetCount(); ++i)
    {
        VhProfileListEntry& entry = m_Entries.At(i);
        // Without a valid modification time there is no way to tell that the file is unchanged, so
        // its details are read afresh.
        if (!entry.file.modified.IsValid()) continue;
        for (int32_t j = 0; j < old.GetCount(); ++j)
        {
            const VhProfileListEntry& before = old.PeekAt(j);
            if (before.file.GetPath() == entry.file.GetPath() &&
                before.file.modified == entry.file.modified)
            {
                // Same path and same time: the whole old entry is taken, including its loaded
                // details or its invalid mark, which saves reading the file again.
                entry = before;
                break;
            }
        }
    }
    // Changed means another number of entries or another file name at some position. New content
    // under the same name, or the same name from another folder, does not count.
    bool changed = m_Entries.GetCount() != old.GetCount();
    for (int32_t i = 0; !changed && i < m_Entries.GetCount(); ++i)
        changed = m_Entries.PeekAt(i).file.GetFileName() != old.PeekAt(i).file.GetFileName();
    VhDebugPrintf(2, "- profile count: %d (%d)", m_Entries.GetCount(), old.GetCount());
    VhDebugPrintf(2, "- update result: %s", TrueFalse(changed));
    return changed;
}

// Reads the whole profile once and fills the entry's description, ID, target name, sequence tag
// and settings. An unreadable file marks the entry invalid; parts that fail within a readable file
// only leave their own field at a substitute or empty.
void VhProfileListMgr::LoadDetails(int32_t index)
{
    VhProfileListEntry& entry = Entry(index);
    if (entry.invalid || entry.detailsLoaded) return;
    VhObjectPtr<VhICCProfile> profile(new VhICCProfile, true);
    try
    {
        profile->ReadFile(entry.file, VhICCReadAll);
        // Replaces the header's ID with the computed one, so a profile whose header carries none
        // can still be found by ID.
        VhComputeProfileFileDigests(entry.file, entry.profileId, nullptr);
    }
    catch (const VhError&)
    {
        // The mark also prevents another attempt at each access; it goes away when the entry is
        // made anew by a scan or by RefreshProfile.
        entry.invalid = true;
        return;
    }
    try
    {
        profile->GetTagText(entry.description, VhICCSigDesc);
    }
    catch (const VhError&)
    {
        // This text is not empty, so FindProfileByName compares names with it and does not turn to
        // the file name.
        entry.description = "INVALID DESCRIPTION";
    }
    try
    {
        VhICCTag* target = profile->FindTag(VhICCSigCharTarget, true);
        if (target && target->GetType() == VhICCTypeText)
        {
            VhString text;
            profile->GetTagText(text, VhICCSigCharTarget);
            // Only a text whose first token is "ICCHDAT" names a target, with its second token;
            // measurement data or other text in the tag leaves the name empty.
            if (text.GetToken(0) == "ICCHDAT") entry.targetName = text.GetToken(1);
        }
    }
    catch (const VhError&)
    {
        // A target that cannot be read only leaves the name empty.
    }
    VhICCTag* sequence = profile->FindTag(VhICCSigProfileSequenceId, true);
    // The type is tested before the cast because static_cast itself verifies nothing.
    if (sequence && sequence->GetType() == VhICCTypeProfileSequenceId)
        entry.sequenceTag =
            VhObjectPtr<VhICCSequenceIdentifierTag>(static_cast<VhICCSequenceIdentifierTag*>(
                sequence->CastTo("VhICCSequenceIdentifierTag")));
    try
    {
        // The settings may be stored scrambled; the data base reads them either way.
        VhObjectPtr<VhDataBase> info(new VhDataBase, true);
        VhGetProfileInfo(*info, *profile, nullptr);
        // A profile without settings leaves both fields unset, so callers of GetInfoDataBase must
        // expect a null pointer.
        if (info->GetCount() > 0)
        {
            entry.infoText = info->ToText();
            entry.infoDataBase = info;
        }
    }
    catch (const VhError&)
    {
        // Unreadable settings count as none.
    }
    // Set last, so an error that leaves this method earlier makes the next access load the details
    // again.
    entry.detailsLoaded = true;
}

bool VhProfileListMgr::UpdateLocked(bool force)
{
    VhMutexLock lock(m_Mutex);
    return Update(force);
}

// Brings the list up to date first. The getters that take an index do not, so a loop that asks for
// the count once and then reads by index sees one list as long as nothing else triggers a scan.
int32_t VhProfileListMgr::GetCount()
{
    VhMutexLock lock(m_Mutex);
    Update(false);
    return m_Entries.GetCount();
}

VhFileSpec VhProfileListMgr::GetFileSpec(int32_t index)
{
    VhMutexLock lock(m_Mutex);
    return m_Entries.PeekAt(index).file;
}

VhICCHeader VhProfileListMgr::GetHeader(int32_t index)
{
    VhMutexLock lock(m_Mutex);
    return m_Entries.PeekAt(index).header;
}

VhString VhProfileListMgr::GetDescription(int32_t index)
{
    VhMutexLock lock(m_Mutex);
    LoadDetails(index);
    return m_Entries.PeekAt(index).description;
}

// Copies 16 bytes into the caller's array. Loading the details first makes this the computed ID
// for a readable profile.
void VhProfileListMgr::GetProfileId(int32_t index, uint8_t id[16])
{
    VhMutexLock lock(m_Mutex);
    LoadDetails(index);
    std::memcpy(id, m_Entries.PeekAt(index).profileId, 16);
}

VhString VhProfileListMgr::GetTargetName(int32_t index)
{
    VhMutexLock lock(m_Mutex);
    LoadDetails(index);
    return m_Entries.PeekAt(index).targetName;
}

bool VhProfileListMgr::IsInvalid(int32_t index)
{
    VhMutexLock lock(m_Mutex);
    LoadDetails(index);
    return m_Entries.PeekAt(index).invalid;
}

// The pointer is null for profiles without a sequence tag of the expected type.
VhObjectPtr<VhICCSequenceIdentifierTag> VhProfileListMgr::GetSequenceTag(int32_t index)
{
    VhMutexLock lock(m_Mutex);
    LoadDetails(index);
    return m_Entries.PeekAt(index).sequenceTag;
}

VhObjectPtr<VhDataBase> VhProfileListMgr::GetInfoDataBase(int32_t index)
{
    VhMutexLock lock(m_Mutex);
    LoadDetails(index);
    return m_Entries.PeekAt(index).infoDataBase;
}

// Updates the list and compares full paths without case; returns -1 when nothing matches or the
// specification has no file name. The update may rebuild the list, so indexes found earlier must
// not be used after this call.
int32_t VhProfileListMgr::FindPath(const VhFileSpec& spec)
{
    if (!spec.HasFileName()) return -1;
    Update(false);
    for (int32_t i = 0; i < m_Entries.GetCount(); ++i)
        if (EqualNoCase(m_Entries.PeekAt(i).file.GetPath(), spec.GetPath())) return i;
    return -1;
}

int32_t VhProfileListMgr::FindProfile(const VhFileSpec& spec)
{
    VhMutexLock lock(m_Mutex);
    return FindPath(spec);
}

// Returns the first entry of that file name, without case and in list order; with several folders
// there may be more of them.
int32_t VhProfileListMgr::FindFileName(const VhString& name)
{
    if (name.IsEmpty()) return -1;
    VhMutexLock lock(m_Mutex);
    Update(false);
    for (int32_t i = 0; i < m_Entries.GetCount(); ++i)
        if (EqualNoCase(m_Entries.PeekAt(i).file.GetFileName(), name)) return i;
    return -1;
}

// Searches in two passes. The first looks only at files whose simplified name equals that of the
// request: "ISO Coated v2.icc" reaches "ISOcoated_v2.icc". The second looks at all files, so a
// renamed profile is still found by its ID or description. A colorSpace or version of 0 is not
// tested.
int32_t VhProfileListMgr::FindProfileByName(const VhString& name, const uint8_t* id,
                                            uint32_t colorSpace, uint32_t version)
{
    VhMutexLock lock(m_Mutex);
    Update(false);
    const VhString base = WithoutProfileExtension(name);
    const VhString key = Simplified(base);
    const bool byId = !ZeroId(id);
    for (int32_t pass = 0; pass < 2; ++pass)
    {
        // A name made up only of dropped characters has an empty key, so both passes then look at
        // all files.
        const bool byFileName = pass == 0 && !key.IsEmpty();
        int32_t candidates = 0;
        int32_t candidate = -1;
        for (int32_t i = 0; i < m_Entries.GetCount(); ++i)
        {
            const VhICCHeader& header = m_Entries.PeekAt(i).header;
            if (colorSpace != 0 && header.colorSpace != colorSpace) continue;
            if (version != 0 && header.version != version) continue;
            const VhString fileBase = m_Entries.PeekAt(i).file.GetBaseName();
            if (byFileName && !EqualNoCase(Simplified(fileBase), key)) continue;
            try
            {
                // Comes after the header and name tests because it reads the whole file; in the
                // second pass every profile that passes the header tests is loaded until one
                // matches.
                LoadDetails(i);
            }
            catch (const VhError&)
            {
                continue;
            }
            ++candidates;
            candidate = i;
            const VhProfileListEntry& entry = m_Entries.PeekAt(i);
            bool match;
            // A known ID decides alone, even against an equal name. Otherwise the description is
            // compared, with and without a profile extension, and the file name serves only where
            // the description is empty. These comparisons are exact, unlike the one of simplified
            // names.
            if (byId)
                match = std::memcmp(entry.profileId, id, 16) == 0;
            else if (entry.description.IsEmpty())
                match = base == fileBase;
            else
                match =
                    name == entry.description || base == WithoutProfileExtension(entry.description);
            if (match) return i;
        }
        // A lone file of that simplified name is meant even under another description; in the
        // open pass a lone profile of the colour space would stand in for any name.
        if (byFileName && candidates == 1) return candidate;
    }
    return -1;
}

// Leads a specification to a listed file: an entry with the same path leaves it as it is,
// otherwise the first entry with the same file name replaces it. A request for "/old/x.icc" can
// thus give "/new/x.icc". Without either it comes back unchanged.
VhFileSpec VhProfileListMgr::ResolveProfile(const VhFileSpec& spec)
{
    VhMutexLock lock(m_Mutex);
    if (!spec.HasFileName() || FindPath(spec) >= 0) return spec;
    const VhString name = spec.GetFileName();
    for (int32_t i = 0; i < m_Entries.GetCount(); ++i)
        if (EqualNoCase(m_Entries.PeekAt(i).file.GetFileName(), name))
            return m_Entries.PeekAt(i).file;
    return spec;
}

// Replaces the entry of a rewritten file with a new one, so its details are loaded again at the
// next access. If the header cannot be read the error passes on and the old entry stays.
void VhProfileListMgr::RefreshProfile(const VhFileSpec& spec)
{
    VhMutexLock lock(m_Mutex);
    const int32_t index = FindPath(spec);
    if (index < 0) return;
    const VhFileInfo file = InfoOfSpec(spec);
    Entry(index) = EntryOf(file, ReadHeader(spec));
}

// Appends at the end without sorting. The entry lasts until the next scan, which lists the file
// only if it lies in one of the scanned folders.
void VhProfileListMgr::AddProfile(const VhFileSpec& spec)
{
    VhMutexLock lock(m_Mutex);
    if (spec.GetFileKind() != VhFileKindProfile || FindPath(spec) >= 0) return;
    const VhFileInfo file = InfoOfSpec(spec);
    m_Entries.Append(EntryOf(file, ReadHeader(spec)));
}

// Takes only the entry out, not the file; later entries move down by one, and the next scan lists
// the file again if it is still there.
void VhProfileListMgr::RemoveEntry(int32_t index)
{
    VhMutexLock lock(m_Mutex);
    m_Entries.RemoveAt(index);
}

// True for a link whose two profiles are the same. With both IDs known they decide; if one is
// missing the descriptions are compared. A sequence of more or fewer than two profiles is no self
// link.
bool VhProfileListMgr::IsSelfLink(int32_t index)
{
    LoadDetails(index);
    const VhICCSequenceIdentifierTag* tag = m_Entries.PeekAt(index).sequenceTag.Get();
    if (!tag || tag->GetCount() != 2) return false;
    uint8_t first[16];
    uint8_t second[16];
    tag->GetProfileID(0, first);
    tag->GetProfileID(1, second);
    if (!ZeroId(first) && !ZeroId(second)) return std::memcmp(first, second, 16) == 0;
    return SequenceDescription(*tag, 0) == SequenceDescription(*tag, 1);
}

bool VhProfileListMgr::IsLinkFrom(int32_t index, int32_t source)
{
    LoadDetails(index);
    // The source needs its details too: the comparison uses its computed ID or its description.
    LoadDetails(source);
    const VhICCSequenceIdentifierTag* tag = m_Entries.PeekAt(index).sequenceTag.Get();
    if (!tag || tag->GetCount() != 2) return false;
    const VhProfileListEntry& from = m_Entries.PeekAt(source);
    uint8_t first[16];
    tag->GetProfileID(0, first);
    // Only the first profile of the sequence is compared, the one the link starts from.
    if (!ZeroId(first)) return std::memcmp(first, from.profileId, 16) == 0;
    return SequenceDescription(*tag, 0) == from.description;
}

// Adds the entries that pass all tests to the list, which is not emptied first, so results of
// several calls can be joined.
void VhProfileListMgr::GetProfiles(VhProfileList* out, uint32_t deviceClass, uint32_t colorSpace,
                                   uint32_t pcs, uint32_t creator, uint32_t manufacturer,
                                   uint32_t model, uint32_t flags, int32_t linkRef)
{
    if (!out) return;
    VhMutexLock lock(m_Mutex);
    Update(false);
    // Zero stands for the stored default, so a call cannot lift a stored restriction by passing 0;
    // SetFilter has to do that.
    const auto orDefault = [](uint32_t value, uint32_t fallback)
    { return value != 0 ? value : fallback; };
    deviceClass = orDefault(deviceClass, m_FilterClass);
    colorSpace = orDefault(colorSpace, m_FilterColorSpace);
    pcs = orDefault(pcs, m_FilterPCS);
    creator = orDefault(creator, m_FilterCreator);
    manufacturer = orDefault(manufacturer, m_FilterManufacturer);
    model = orDefault(model, m_FilterModel);
    flags = orDefault(flags, m_FilterFlags);
    if (linkRef == -1) linkRef = m_FilterLinkRef;
    for (int32_t i = 0; i < m_Entries.GetCount(); ++i)
    {
        try
        {
            const VhICCHeader header = m_Entries.PeekAt(i).header;
            if (deviceClass != 0 && header.deviceClass != deviceClass) continue;
            // The colour spaces are matched by class and not by equality, unlike the other header
            // fields.
            if (!VhColorTypeMatchesClass(VhColorType(header.colorSpace), VhColorType(colorSpace)) ||
                !VhColorTypeMatchesClass(VhColorType(header.pcs), VhColorType(pcs)))
                continue;
            if (creator != 0 && header.creator != creator) continue;
            if (manufacturer != 0 && header.manufacturer != manufacturer) continue;
            if (model != 0 && header.model != model) continue;
            // The self-link flags concern device links only; profiles of other classes pass this
            // step untouched.
            if (header.deviceClass == VhICCClassLink &&
                (flags & (VhProfileListSelfLinksOnly | VhProfileListNoSelfLinks)))
            {
                const bool self = IsSelfLink(i);
                if ((flags & VhProfileListSelfLinksOnly) && !self) continue;
                if ((flags & VhProfileListNoSelfLinks) && self) continue;
            }
            // These flags apply to every class. An entry without a sequence of two profiles does
            // not come from the reference, so the first flag drops it and the second keeps it.
            if (flags & (VhProfileListLinksFromRef | VhProfileListLinksNotFromRef))
            {
                // Thrown inside the try, so an invalid reference leaves the entry out and does not
                // reach the caller.
                if (linkRef < 0 || linkRef >= m_Entries.GetCount()) VH_THROW(VhIndexError);
                const bool from = IsLinkFrom(i, linkRef);
                if ((flags & VhProfileListLinksFromRef) && !from) continue;
                if ((flags & VhProfileListLinksNotFromRef) && from) continue;
            }
            // Unless duplicates are allowed, of several files with the same name only the one
            // whose path sorts first remains, counting those already in the list.
            out->AddFileInfo(m_Entries.PeekAt(i).file, (flags & VhProfileListAllowDuplicates) != 0);
        }
        catch (const VhError&)
        {
            // An entry that cannot be tested is left out.
        }
    }
}
