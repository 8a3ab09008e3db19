/*
 * Keeps one print job on disk: a job text and a list of strips to measure, held in mJobSpec and
 * mSheets and written to two files in the job's folder. Both constructors run InitFiles, which
 * checks and creates the folder and loads the list; the second then rebuilds the list from a sheet
 * specification. UpdateSheets renumbers the entries and derives whether the job is complete. File
 * paths are computed from an entry's fields, and the file's existence marks the strip as measured.
 * The data set root is shared by all jobs and must be set before one is constructed.
 */
#include "VhPSOJob.h"

#include "VhDebug.h"
#include "VhError.h"
#include "VhGlobalData.h"
#include "VhIterateDir.h"
#include "VhPsoAnalysisBase.h"
#include "VhSystem.h"

#include <filesystem>
#include <string>
#include <system_error>

namespace
{
// More entries than any press check measures: a larger sheet list is a broken job text, which
// would otherwise fill memory and the disk.
constexpr int64_t kPSOJobMaxEntries = 10000;

VhFileSpec& PSOJobDatasetRoot()
{
    // Created on first use, so it does not depend on the order in which other globals are
    // initialised.
    static VhFileSpec root;
    return root;
}

VhFileSpec& PSOJobDefaultFolder()
{
    static VhFileSpec folder;
    return folder;
}

VhString PSOJobIndexKey(int32_t index)
{
    return VhString::Format("%d", index);
}

// A legal file name; "." and ".." would leave the folder level, so they read as the default.
VhString PSOJobPathPart(const VhString& text, const char* fallback)
{
    // The dots are tested after the text is made legal, on the name that will really be used. An
    // empty result passes through: MakeJobFolderSpec drops that level, GetMeasurementDirName puts
    // its fallback there.
    const VhString part = VhMakeLegalFileName(text);
    return part == "." || part == ".." ? VhString(fallback) : part;
}

VhString PSOJobFolderPart(const VhDataBase& jobSpec, const char* key, const char* fallback)
{
    // Only a missing key gives the fallback here; a key that is present but empty goes on as an
    // empty part.
    if (!jobSpec.HasKey(key)) return VhString(fallback);
    return PSOJobPathPart(jobSpec.GetString(key, VhString()), fallback);
}

// Without the trailing separators, so that "a/b/" and "a/b" compare equal.
std::filesystem::path PSOJobPlainPath(const std::filesystem::path& path)
{
    std::string text = path.lexically_normal().string();
    // The size test keeps a lone "/" from being cut down to an empty path.
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return std::filesystem::path(text);
}

bool PSOJobStrictlyInside(const std::filesystem::path& folder, const std::filesystem::path& root)
{
    // The first component of the relative path decides. With root /data, /data/a gives "a" and
    // passes, /data gives "." and /other gives "../other", which both fail. Comparing whole
    // components lets a folder named "..a" through and keeps /database from counting as inside
    // /data.
    const std::filesystem::path relative = folder.lexically_relative(root);
    if (relative.empty() || relative == ".") return false;
    return *relative.begin() != "..";
}

} // namespace

VhPSOJob::VhPSOJob(const VhDataBase& jobSpec) : mJobSpec(jobSpec)
{
    // InitFiles must come first: it sets the paths and loads the list that UpdateSheets sorts and
    // writes back. Passing false keeps the statuses as stored, without testing a file for every
    // entry.
    InitFiles();
    UpdateSheets(false);
    // RefreshCurrentStatus names the file of entry 0 and throws VhIndexError on an empty list,
    // hence the test.
    if (mSheets.GetCount() > 0 && mEntriesPerSheet > 0)
    {
        ClearFlags(kFlagMeasurementComplete | kFlagFileExists);
        mCurrentEntry = 0;
        RefreshCurrentStatus();
    }
}

VhPSOJob::VhPSOJob(const VhDataBase& jobSpec, const VhDataBase& sheetSpec) : mJobSpec(jobSpec)
{
    int32_t blocks = 0;
    for (int32_t i = 0; i < sheetSpec.GetCount(); ++i)
        if (sheetSpec.GetSubDataBaseAt(i)) ++blocks;
    // The product is taken in 64 bits so that a huge sheet count cannot wrap round below the
    // limit. With 20 blocks, 500 sheets make exactly 10000 and pass, 501 are refused. The test
    // precedes InitFiles, so a refused job leaves no folder behind.
    if (int64_t(blocks) * mJobSpec.GetLong("NumberOfSheets", 1) > kPSOJobMaxEntries)
        VH_THROW_MSG(
            VhArgErr,
            VhString::Format("A job holds at most %d strips", int32_t(kPSOJobMaxEntries)).CStr());
    InitFiles();
    // Replaces the value InitFiles derived from a list already in the folder. It has to be set
    // before UpdateSheets, which computes the sheet numbers from it.
    mEntriesPerSheet = sheetSpec.GetCount();
    BuildSheets(sheetSpec);
    UpdateSheets(false);
    if (mSheets.GetCount() > 0 && mEntriesPerSheet > 0)
    {
        ClearFlags(kFlagMeasurementComplete | kFlagFileExists);
        mCurrentEntry = 0;
        RefreshCurrentStatus();
    }
}

void VhPSOJob::SetDatasetRoot(const VhFileSpec& root)
{
    PSOJobDatasetRoot() = root;
}

VhFileSpec VhPSOJob::GetDatasetRoot()
{
    return PSOJobDatasetRoot();
}

void VhPSOJob::SetDefaultDatasetFolder(const VhFileSpec& folder)
{
    PSOJobDefaultFolder() = folder;
}

VhFileSpec VhPSOJob::GetDefaultDatasetFolder()
{
    return PSOJobDefaultFolder();
}

VhFileSpec VhPSOJob::MakeJobFolderSpec(const VhDataBase& jobSpec)
{
    VhString path = GetDatasetRoot().GetPath() + "/";
    const VhString parts[] = {PSOJobFolderPart(jobSpec, "Customer", "UnknownCustomer"),
                              PSOJobFolderPart(jobSpec, "Machine", "UnknownMachine"),
                              PSOJobFolderPart(jobSpec, "Name", "UnknownJob")};
    // If all three parts are empty the path is the root itself, which CheckInsideDatasetRoot
    // refuses. The closing "/" matters, because file names are appended directly to this path.
    for (const VhString& part : parts)
        if (!part.IsEmpty()) path += part + "/";
    VhFileSpec folder;
    folder.SetPath(path);
    return folder;
}

void VhPSOJob::CheckInsideDatasetRoot(const VhFileSpec& folder)
{
    const VhString rootText = GetDatasetRoot().GetPath();
    const VhString shown =
        VhString::Format("The job folder %s does not lie inside the data set folder \"%s\"",
                         folder.GetPath().Quoted().CStr(), rootText.CStr());
    // With an empty root, MakeJobFolderSpec would build a path starting at "/", so the job is
    // refused before paths are compared.
    if (rootText.IsEmpty()) VH_THROW_MSG(VhArgErr, shown.CStr());
    const std::filesystem::path root = PSOJobPlainPath(rootText.CStr());
    const std::filesystem::path job = PSOJobPlainPath(folder.GetPath().CStr());
    if (!PSOJobStrictlyInside(job, root)) VH_THROW_MSG(VhArgErr, shown.CStr());
    // A link below the root may lead out of it.
    std::error_code rootError;
    std::error_code jobError;
    // weakly_canonical accepts a path whose last parts do not exist yet, which is needed because
    // InitFiles checks the folder before creating it. The error codes replace exceptions, and a
    // path that cannot be resolved is refused.
    const std::filesystem::path realRoot = std::filesystem::weakly_canonical(root, rootError);
    const std::filesystem::path realJob = std::filesystem::weakly_canonical(job, jobError);
    if (rootError || jobError ||
        !PSOJobStrictlyInside(PSOJobPlainPath(realJob), PSOJobPlainPath(realRoot)))
        VH_THROW_MSG(VhArgErr, shown.CStr());
}

VhString VhPSOJob::GetNowText()
{
    VhDateTime now = VhPsoNow();
    now.zoneDesignator = 0;
    return now.ToISO8601("-", ":");
}

VhString VhPSOJob::GetMeasurementDirName(bool tvi)
{
    const char* fallback = tvi ? "TVI" : "CDV";
    const VhString name =
        VhGlobalDataGetString(tvi ? "PSODirNameTVI" : "PSODirNameCDV", VhString(), true);
    const VhString part = PSOJobPathPart(name, fallback);
    return part.IsEmpty() ? VhString(fallback) : part;
}

void VhPSOJob::InitFiles()
{
    mJobFolder = GetJobFolder();
    // Must stay ahead of the directory creation, otherwise a refused job would already have made
    // folders outside the root.
    CheckInsideDatasetRoot(mJobFolder);
    if (!DirExists(mJobFolder)) VhSystem::CreateDirectoryTree(mJobFolder);
    mFlags = 0;
    mCurrentEntry = 0;
    mCurrentStatus = -1;
    mEntriesPerSheet = 0;
    mNumberOfSheets = mJobSpec.GetLong("NumberOfSheets", 1);
    mSheetSpecName = mJobSpec.GetString("SheetSpecName", VhString("Unknown spec"));
    const VhString folder = mJobFolder.GetPath();
    mJobSpecPath = folder + "jobspec.txt";
    mSheetFilePath = folder + "sheetspec.txt";
    // The result is ignored because a new job has no list yet. The division below needs both this
    // list and mNumberOfSheets: 8 entries on 2 sheets give 4 per sheet. A sheet count of 0 or less
    // leaves 0 instead of dividing.
    ReadSheets();
    if (mNumberOfSheets > 0) mEntriesPerSheet = mSheets.GetCount() / mNumberOfSheets;
}

VhString VhPSOJob::GetJobValue(const VhString& key, const VhString& defaultValue) const
{
    return mJobSpec.GetString(key, defaultValue);
}

bool VhPSOJob::JobSpecFileExists() const
{
    return VhSystem::FileExists(VhFileSpec(mJobSpecPath));
}

bool VhPSOJob::IsSameAsFile(const VhFileSpec& file) const
{
    VhDataBase read;
    read.ReadFile(file);
    return read.ToText() == mJobSpec.ToText();
}

void VhPSOJob::SaveJobSpec()
{
    const VhString now = GetNowText();
    // The creation date is written once and then kept, while the modification date changes with
    // each save.
    if (!mJobSpec.HasKey("CreationDate")) mJobSpec.SetString("CreationDate", now);
    mJobSpec.SetString("LastModifiedDate", now);
    mJobSpec.SortByKey();
    mJobSpec.WriteFile(VhFileSpec(mJobSpecPath));
}

void VhPSOJob::DeleteJobSpecFile()
{
    // A failed deletion is swallowed, so callers cannot tell from this call whether the file is
    // gone.
    try
    {
        VhSystem::DeleteFile(VhFileSpec(mJobSpecPath));
    }
    catch (const VhError&)
    {
    }
}

void VhPSOJob::DeleteSheetFile()
{
    try
    {
        VhSystem::DeleteFile(VhFileSpec(mSheetFilePath));
    }
    catch (const VhError&)
    {
    }
}

bool VhPSOJob::ReadSheets()
{
    const VhFileSpec file(mSheetFilePath);
    if (!VhSystem::FileExists(file)) return false;
    try
    {
        mSheets.ReadFile(file);
        return true;
    }
    catch (const VhError&)
    {
        return false;
    }
}

void VhPSOJob::SaveSheets()
{
    mSheets.SortByKey();
    mSheets.WriteFile(VhFileSpec(mSheetFilePath));
}

void VhPSOJob::BuildSheets(const VhDataBase& sheetSpec)
{
    // Emptying the list first matters: the keys restart at "0", and each new key is expected to be
    // the last item when its block is attached.
    mSheets.RemoveAll();
    int32_t k = 0;
    for (int32_t sheet = 0; sheet < mNumberOfSheets; ++sheet)
        for (int32_t i = 0; i < sheetSpec.GetCount(); ++i)
        {
            const VhDataBase* source = sheetSpec.GetSubDataBaseAt(i);
            if (!source) continue;
            VhDataBase* entry = new VhDataBase();
            // Each sheet gets its own copy of the block, so statuses stay separate. Three blocks
            // on 2 sheets give keys "0" to "5" with Sheet 1, 1, 1, 2, 2, 2. Status -1 means not
            // looked up yet, as opposed to 0 for no file and 1 for a file.
            entry->Merge(source, false, false);
            entry->SetLong("Status", -1);
            entry->SetLong("Sheet", sheet + 1);
            mSheets.SetKeyString(PSOJobIndexKey(k), VhString());
            mSheets.SetSubDataBaseAt(mSheets.GetCount() - 1, entry, true);
            ++k;
        }
    SaveSheets();
}

void VhPSOJob::UpdateSheets(bool checkFiles)
{
    VhDebugPrintf(0, "VhPSOJob::UpdateSheets");
    mSheets.SortByKey();
    // An empty list is not complete, and one item without a block, or with a status other than 1,
    // is enough to make the job incomplete.
    bool complete = mSheets.GetCount() > 0;
    for (int32_t i = 0; i < mSheets.GetCount(); ++i)
    {
        VhDataBase* entry = mSheets.GetSubDataBaseAt(i);
        if (!entry)
        {
            complete = false;
            continue;
        }
        entry->SetLong("Sheet", GetSheetOfEntry(i));
        if (checkFiles)
            entry->SetLong("Status", VhSystem::FileExists(NameMeasurementFile(i)) ? 1 : 0);
        if (entry->GetLong("Status", -1) != 1) complete = false;
    }
    SaveSheets();
    mJobSpec.SetBool("Complete", complete);
    SaveJobSpec();
}

void VhPSOJob::SetFlags(uint32_t bits, bool keep)
{
    // With flags 1, adding 4 gives 5 when keep is true and 4 when it is false.
    mFlags = keep ? mFlags | bits : bits;
}

void VhPSOJob::ClearFlags(uint32_t bits)
{
    mFlags = bits == 0 ? 0 : mFlags & ~bits;
}

VhString VhPSOJob::GetEntryValue(const VhString& key, int32_t index,
                                 const VhString& defaultValue) const
{
    if (index == -1) index = mCurrentEntry;
    // Reading outside the list yields the default, whereas SetEntryStatus and NameMeasurementFile
    // throw VhIndexError for the same index.
    if (index < 0 || index >= mSheets.GetCount()) return defaultValue;
    const VhDataBase* entry = mSheets.GetSubDataBaseAt(index);
    return entry ? entry->GetString(key, defaultValue) : defaultValue;
}

int32_t VhPSOJob::GetEntryStatus(int32_t index) const
{
    return GetEntryValue("Status", index, VhString("-1")).ToLong();
}

void VhPSOJob::SetEntryStatus(int32_t index, int32_t status)
{
    if (index == -1) index = mCurrentEntry;
    if (index < 0 || index >= mSheets.GetCount()) VH_THROW(VhIndexError);
    if (VhDataBase* entry = mSheets.GetSubDataBaseAt(index)) entry->SetLong("Status", status);
}

int32_t VhPSOJob::GetEntryPage(int32_t index) const
{
    return GetEntryValue("Page", index, VhString("-1")).ToLong();
}

VhString VhPSOJob::GetEntryTypeName(int32_t index) const
{
    return GetEntryValue("TypeName", index, VhString());
}

VhString VhPSOJob::GetEntryDescription(int32_t index) const
{
    if (index < 0) return VhString();
    return GetEntryValue("Description", index, VhString());
}

bool VhPSOJob::IsEntryTVI(int32_t index) const
{
    const VhString value = GetEntryValue("IsTVI", index, VhString());
    return value.CompareNoCase("true") == 0 || value == "1";
}

VhString VhPSOJob::GetTypeName() const
{
    return GetEntryTypeName(mCurrentEntry);
}

int32_t VhPSOJob::GetType() const
{
    return GetEntryValue("Type", mCurrentEntry, VhString()).ToLong();
}

bool VhPSOJob::IsTVI() const
{
    return GetEntryValue("IsTVI", mCurrentEntry, VhString()).ToBool();
}

int32_t VhPSOJob::GetSheetOfEntry(int32_t index) const
{
    if (index == -1) index = mCurrentEntry;
    // Entries are numbered from 0 and sheets from 1: with 4 per sheet, entry 3 is on sheet 1 and
    // entry 4 on sheet 2.
    return mEntriesPerSheet > 0 ? index / mEntriesPerSheet + 1 : 0;
}

VhFileSpec VhPSOJob::NameMeasurementFile(int32_t index)
{
    // The index is resolved before the getters below are called, so they all describe the same
    // entry.
    if (index == -1) index = mCurrentEntry;
    if (index < 0 || index >= mSheets.GetCount()) VH_THROW(VhIndexError);
    const bool tvi = IsEntryTVI(index);
    const VhString folder = mJobFolder.GetPath() + GetMeasurementDirName(tvi) + "/";
    VhString s = VhString::Format("S%d", GetSheetOfEntry(index));
    VhString p = VhString::Format("P%d", GetEntryPage(index));
    // Without a sheet size the position is the entry's number in the whole list.
    VhString w =
        VhString::Format("W%d", mEntriesPerSheet > 0 ? index % mEntriesPerSheet + 1 : index + 1);
    const VhString spec = VhMakeLegalFileName(mSheetSpecName);
    const VhString description = VhMakeLegalFileName(GetEntryDescription(index));
    const VhString type = VhMakeLegalFileName(GetEntryTypeName(index));
    if (!spec.IsEmpty()) s += "[" + spec + "]";
    if (!description.IsEmpty()) p += "[" + description + "]";
    if (!type.IsEmpty()) w += "[" + type + "]";
    // With 4 entries per sheet, entry 5 on page 1 becomes S2_P1_W2.txt, each part followed by its
    // bracketed text when there is one. Tone-value strips end in .csv. Changing this pattern makes
    // existing measurements count as missing, since they are found by name alone.
    const VhString name = s + "_" + p + "_" + w + (tvi ? ".csv" : ".txt");
    if (VhDataBase* entry = mSheets.GetSubDataBaseAt(index)) entry->SetString("File", name);
    return VhFileSpec(folder + name);
}

VhFileSpec VhPSOJob::GetMeasurementFile(int32_t index)
{
    // Naming comes first because it stores "File" in the entry, which the save then writes out.
    const VhFileSpec file = NameMeasurementFile(index);
    SaveSheets();
    return file;
}

void VhPSOJob::RefreshCurrentStatus()
{
    // The flag is only ever set here, so a caller moving to another entry must clear
    // kFlagFileExists first, as the constructors do; a leftover flag would give status 1 without a
    // file.
    if (VhSystem::FileExists(GetCurrentMeasurementFile())) mFlags |= kFlagFileExists;
    mCurrentStatus = (mFlags & kFlagFileExists) ? 1 : 0;
    SetEntryStatus(-1, mCurrentStatus);
}

void VhPSOJob::ClearJobFolder()
{
    // Checked again right before deleting, because the root can be changed after the job was
    // constructed.
    CheckInsideDatasetRoot(mJobFolder);
    VhIterateDirGetFiles walk;
    walk.Iterate(mJobFolder, 2, false);
    for (int32_t i = 0; i < walk.GetFileCount(); ++i)
        VhSystem::DeleteFile(walk.GetFile(i));
    // Inner folders first: a folder is listed before its contents.
    for (int32_t i = walk.GetFolderCount() - 1; i >= 0; --i)
        VhSystem::RemoveDirectory(walk.GetFolder(i));
}
