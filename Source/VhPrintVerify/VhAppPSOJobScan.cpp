/*
 * Rebuilds the job list from the "jobspec.txt" files found below the data set folder, and makes
 * list entries, job files and imported job folders. A scan walks the folder first, then reads the
 * job texts one by one, writes missing sheet lists and reports progress to the panel. Entries end
 * up in a list of blocks through ListBlock, which takes over the block it is given. Code that
 * writes into a job folder relies on the data set root held by VhPSOJob, which the scan sets
 * before it builds jobs.
 */
#include "VhAppPSOJobMgr.h"

#include "VhCommandNames.h"
#include "VhDebug.h"
#include "VhError.h"
#include "VhGlobalData.h"
#include "VhIterateDir.h"
#include "VhLanguage.h"
#include "VhPSOJob.h"
#include "VhPsoAnalysis.h"
#include "VhSystem.h"

#include <vector>

namespace
{
// The data set folder is walked to <Customer>/<Machine>/<Name>.
constexpr int32_t kPSOScanDepth = 4;
} // namespace

void VhAppPSOJobMgr::IterateJobSpecs()
{
    // The list is emptied before the walk, so a scan that finds nothing leaves no old entries. The
    // walk object lives outside the try block because the loop below goes over whatever it holds,
    // even after the walk threw.
    VhDebugPrintf(0, "VhAppPSOJobMgr::IterateJobSpecs");
    mJobList.RemoveAll();
    VhIterateDirGetFiles walk;
    try
    {
        // The walk covers the data set root itself, the only folder jobs are made in.
        const VhString path = GetDatasetPath();
        VhPSOJob::SetDatasetRoot(VhFileSpec(path));
        // Index -1 with an empty text marks the start of the scan; the messages in the loop carry
        // a job's display name instead.
        SendToPanel(VhSupportsCommand, VhPSOJobScan, VhString(), -1);
        walk.Iterate(VhFileSpec(path), kPSOScanDepth, true);
    }
    catch (const VhError&)
    {
    }
    for (int32_t i = 0; i < walk.GetFileCount(); ++i)
    {
        const VhFileSpec file = walk.GetFile(i);
        if (!(file.GetFileName() == VhString("jobspec.txt"))) continue;
        VhDataBase jobSpec;
        jobSpec.ReadFile(file);
        const VhString specName = jobSpec.GetString("SheetSpecName", VhString());
        const int32_t specIndex = specName.IsEmpty() ? -1 : mSheetSpecs.FindKey(specName);
        const VhDataBase* sheetSpec =
            specIndex >= 0 ? mSheetSpecs.GetSubDataBaseAt(specIndex) : nullptr;
        // A sheet list is written only when the job names a known sheet specification and its
        // folder has no "sheetspec.txt" yet, so an existing one is never overwritten by a scan.
        if (sheetSpec && !VhSystem::FileExists(VhFileSpec(file.GetDirectory() + "sheetspec.txt")))
        {
            // A job text that names a folder it may not have is listed without a sheet list.
            try
            {
                VhPSOJob job(jobSpec, *sheetSpec);
                job.SaveSheets();
            }
            catch (const VhError& error)
            {
                VhDebugPrintf(3, "No sheet list for %s: %s", file.GetPath().CStr(),
                              error.GetText());
            }
        }
        AddJobFromFile(file.GetPath(), &mJobList);
        SendToPanel(VhSupportsCommand, VhPSOJobScan, GetJobDisplayName(jobSpec),
                    mJobList.GetCount() - 1);
    }
    // The list was rebuilt, so the current index has to be applied again to the new entries.
    SelectJob(mCurrentJobIndex);
    VhDebugPrintf(0, "- found %d job specs, mCurrentJobIndex=%d, mCurrentJobName=%s",
                  mJobList.GetCount(), mCurrentJobIndex, mCurrentJobName.CStr());
}

// Reads one job text and adds it to the list under its name. Returns the display name, or an empty
// string when the text has no "Name" or no list was passed. The new block belongs to this method
// until ListBlock adopts it, which is why the earlier exits release it.
VhString VhAppPSOJobMgr::AddJobFromFile(const VhString& path, VhDataBase* list)
{
    const VhFileSpec file(path);
    VhDataBase* jobSpec = new VhDataBase();
    try
    {
        jobSpec->ReadFile(file);
    }
    catch (...)
    {
        jobSpec->Release();
        throw;
    }
    const VhString name = jobSpec->GetString("Name", VhString());
    if (name.IsEmpty() || !list)
    {
        jobSpec->Release();
        return VhString();
    }
    // Set on the block in memory only; the job's file is not rewritten.
    jobSpec->SetString("DataSrc", file.GetDirectory());
    const VhString display = GetJobDisplayName(*jobSpec);
    // Keyed by the job's name: a later job of the same name replaces an earlier one.
    ListBlock(*list, name, jobSpec);
    return display;
}

// Derives an entry from the folder path alone, without reading a job text. With the root "/data/",
// the folder "/data/Acme/P1/Night" gives Customer "Acme", Machine "P1" and Name "Night", listed as
// "Acme, P1: Night". Deeper path parts are ignored and absent ones stay empty. The display text
// serves as both key and "Name" here, unlike in AddJobFromFile.
VhString VhAppPSOJobMgr::AddJobFromFolder(const VhString& folder, VhDataBase* list)
{
    if (!list) return VhString();
    const VhString root = VhGlobalDataGetString("DatasetCustomPath", VhString(), false);
    VhString relative = folder;
    // An empty root skips the loop, as there would be nothing to cut out.
    for (int32_t at = root.IsEmpty() ? -1 : relative.Find(root, 0, true); at >= 0;
         at = relative.Find(root, at, true))
        relative = relative.Left(at) + relative.Mid(at + root.Length());
    VhDataBase parts;
    const char* keys[] = {"Customer", "Machine", "Name"};
    int32_t start = 0;
    for (const char* key : keys)
    {
        // Skipping runs of slashes keeps "Acme//P1" from producing an empty Machine.
        while (start < relative.Length() && relative.GetAt(start) == '/')
            ++start;
        int32_t end = relative.FindChar('/', start);
        if (end < 0) end = relative.Length();
        parts.SetString(key, relative.Mid(start, end - start));
        start = end;
    }
    const VhString display = GetJobDisplayName(parts);
    VhDataBase* block = new VhDataBase();
    block->SetString("Name", display);
    block->SetString("DataSrc", folder);
    ListBlock(*list, display, block);
    return display;
}

// Writes the job text into the folder unless a "jobspec.txt" is already there, which is kept. The
// folder's own name replaces any "Name" in the text, and the returned display name comes from the
// passed text even when no file was written.
VhString VhAppPSOJobMgr::CreateJobSpecFile(const VhString& text, const VhString& folder)
{
    if (text.IsEmpty() || folder.IsEmpty()) return VhString();
    VhDataBase jobSpec;
    jobSpec.ReadFromText(text);
    VhString plain = folder;
    // Trailing slashes go first so that the last path part is the folder name; the length test
    // keeps a lone "/" intact.
    while (plain.Length() > 1 && plain.GetAt(plain.Length() - 1) == '/')
        plain = plain.Left(plain.Length() - 1);
    jobSpec.SetString("Name", VhFileSpec(plain).GetFileName());
    const VhFileSpec file(plain + "/jobspec.txt");
    if (!VhSystem::FileExists(file))
    {
        VhPSOJob::CheckInsideDatasetRoot(VhFileSpec(plain + "/"));
        jobSpec.WriteFile(file);
    }
    return GetJobDisplayName(jobSpec);
}

// For "Web_S12_P3.txt", "_S" is found at 3, the prefix is "Web" and the rest "S12_P3.txt"; its
// first underscore is at 3, giving "S12[Web]_P3.txt".
VhString VhAppPSOJobMgr::RenameImportedFile(const VhString& name)
{
    const int32_t at = name.Find("_S");
    if (at < 0) return name;
    const VhString prefix = name.Left(at);
    const VhString rest = name.Mid(at + 1);
    int32_t end = rest.FindChar('_');
    if (end < 0) end = rest.Length();
    return rest.Left(end) + "[" + prefix + "]" + rest.Mid(end);
}

void VhAppPSOJobMgr::ImportJob(const VhString& text)
{
    VhFileSpec source(text);
    if (!(source.GetFileName() == VhString("jobspec.txt")))
        source = VhFileSpec(text + "/jobspec.txt");
    if (!VhSystem::FileExists(source))
        VH_THROW_MSG(VhFormatErr, VhTranslateText("Invalid job directory!").CStr());
    const VhString sourceFolder = source.GetDirectory();
    VhIterateDirGetFiles top;
    top.Iterate(VhFileSpec(sourceFolder), 1, true);
    std::vector<VhFileSpec> measurementFolders;
    for (int32_t i = 0; i < top.GetFolderCount(); ++i)
    {
        // Only folders that one of the two name tests accepts are imported; others in the source
        // are left out.
        const VhString name = top.GetFolder(i).GetFileName();
        if (VhIsPsoCdvDirName(name) || VhIsPsoTviDirName(name))
            measurementFolders.push_back(top.GetFolder(i));
    }
    VhDataBase jobSpec;
    jobSpec.ReadFile(source);
    if (jobSpec.GetCount() == 0)
        VH_THROW_MSG(VhFormatErr, VhTranslateText("Invalid job file format!").CStr());
    const VhFileSpec target = VhPSOJob::MakeJobFolderSpec(jobSpec);
    // Refused before the question and before anything is written.
    VhPSOJob::CheckInsideDatasetRoot(target);
    // Answering no ends the import with nothing written. Answering yes does not clear the target,
    // so files there that the import doesn't bring stay.
    if (DirExists(target) && !AskYesNo(VhTranslateText("Existing job data found! Overwrite?")))
        return;
    if (!DirExists(target)) VhSystem::CreateDirectoryTree(target);
    const VhString targetFolder = target.GetPath();
    for (const char* name : {"jobspec.txt", "sheetspec.txt"})
    {
        const VhFileSpec file(sourceFolder + name);
        if (VhSystem::FileExists(file)) VhSystem::CopyFile(file, VhFileSpec(targetFolder + name));
    }
    for (auto folder = measurementFolders.rbegin(); folder != measurementFolders.rend(); ++folder)
    {
        VhIterateDirGetFiles files;
        files.Iterate(*folder, 1, false);
        files.SortFiles(true, true, true);
        // A measurement folder without files is not created in the target.
        if (files.GetFileCount() == 0) continue;
        const VhString into = targetFolder + folder->GetFileName() + "/";
        if (!DirExists(VhFileSpec(into))) VhSystem::CreateDirectoryTree(VhFileSpec(into));
        for (int32_t i = 0; i < files.GetFileCount(); ++i)
        {
            const VhFileSpec file = files.GetFile(i);
            VhSystem::CopyFile(file, VhFileSpec(into + RenameImportedFile(file.GetFileName())));
        }
    }
    const VhString name = jobSpec.GetString("Name", VhString());
    if (!name.IsEmpty()) SelectJobByName(name);
}
