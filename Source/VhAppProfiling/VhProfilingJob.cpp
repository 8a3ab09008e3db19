#include "VhProfilingJob.h"

#include "VhError.h"
#include "VhResourceMgr.h"
#include "VhSafeSave.h"
#include "VhSystem.h"

namespace
{
// Does not clear the target first: entries already there under other keys stay. A null source
// changes nothing.
void CopyEntries(const VhDataBase* from, VhDataBase& to)
{
    if (!from) return;
    for (int32_t i = 0; i < from->GetCount(); ++i)
        to.SetString(from->GetKeyAt(i), from->GetValueAt(i));
}

// The copy is made with new and not deleted here; SaveSettings passes it on to SetSubDataBase.
VhDataBase* CopyOf(const VhDataBase& from)
{
    VhDataBase* copy = new VhDataBase();
    CopyEntries(&from, *copy);
    return copy;
}
} // namespace

VhProfilingJob::VhProfilingJob()
{
    moreProfiles.SetGrowthStep(10000);
}

VhString VhProfilingJob::SelectionKey() const
{
    return VhString::Format("%d-%d", task, colorSpace);
}

void VhProfilingJob::LoadSettings(const VhDataBase& settings)
{
    // The present values serve as defaults here, so a missing key leaves the job's task and type
    // as they were. The size, mode and black settings further down fall back to fixed values
    // instead.
    task = settings.GetLong("Task", task);
    profileType = settings.GetLong("ProfileType", profileType);
    if (settings.HasKey("ProfileSelection"))
        profileSelection.SetPath(settings.GetString("ProfileSelection", VhString("")));
    // The profile type must be read before this line, because TypeKey depends on it: type 1 reads
    // "RGB/ProfileSize", any other type "CMYK/ProfileSize".
    const VhString sub = VhString(TypeKey()) + "/";
    profileSize = settings.GetLong(sub + "ProfileSize", 1);
    perceptualMode = settings.GetLong(sub + "ProfilePerceptualMode", 0);
    chromaCompression = settings.GetLong("ProfileChromaCompression", 0);
    brightenerCorrection = settings.GetDouble("ProfileBrightenerCorrection", 0.0);
    separationSelection = settings.GetString("CMYK/SeparationSelection", VhString("Auto"));
    blackStart = settings.GetLong("CMYK/BlackStart", 10);
    blackWidth = settings.GetLong("CMYK/BlackWidth", 100);
    blackGenerationId = settings.GetLong("CMYK/BlackGenerationId", 0);
    blackGeneration = settings.GetString("CMYK/BlackGeneration", VhString("Auto"));
    blackPoint = settings.GetString("CMYK/BlackPoint", VhString("Auto"));
    doMeasurement = settings.GetBool("DoMeasurement", doMeasurement);
    outputProfileName = settings.GetString("OutputProfile", outputProfileName);
    // Stored selections are merged into those the job already has, unlike the further profiles
    // below, which replace the old list.
    CopyEntries(settings.GetSubDataBase("RefSelections"), referenceSelections);
    CopyEntries(settings.GetSubDataBase("SampleSelections"), sampleSelections);
    if (const VhDataBase* more = settings.GetSubDataBase("MoreProfiles"))
    {
        // Cleared only when the settings hold such a list; without one the job keeps its present
        // profiles.
        moreProfiles.RemoveAll();
        for (int32_t i = 0; i < more->GetCount(); ++i)
        {
            VhFileSpec spec;
            spec.SetPath(more->GetValueAt(i));
            moreProfiles.Append(spec);
        }
    }
}

void VhProfilingJob::SaveSettings(VhDataBase& settings) const
{
    settings.SetLong("Task", task);
    settings.SetLong("ProfileType", profileType);
    settings.SetString("ProfileSelection", profileSelection.GetPath());
    // Only the current type's size and mode are written, so the values stored for the other type
    // survive a save.
    const VhString sub = VhString(TypeKey()) + "/";
    settings.SetLong(sub + "ProfileSize", profileSize);
    settings.SetLong(sub + "ProfilePerceptualMode", perceptualMode);
    settings.SetLong("ProfileChromaCompression", chromaCompression);
    settings.SetDouble("ProfileBrightenerCorrection", brightenerCorrection);
    settings.SetString("SeparationSelection", separationSelection);
    settings.SetString("CMYK/SeparationSelection", separationSelection);
    settings.SetLong("CMYK/BlackStart", blackStart);
    settings.SetLong("CMYK/BlackWidth", blackWidth);
    settings.SetLong("CMYK/BlackGenerationId", blackGenerationId);
    settings.SetString("CMYK/BlackGeneration", blackGeneration);
    settings.SetString("CMYK/BlackPoint", blackPoint);
    settings.SetBool("DoMeasurement", doMeasurement);
    settings.SetString("OutputProfile", outputProfileName);
    settings.SetSubDataBase("RefSelections", CopyOf(referenceSelections), true);
    settings.SetSubDataBase("SampleSelections", CopyOf(sampleSelections), true);
    // The keys are just the positions, "0", "1" and so on; LoadSettings reads the values alone.
    VhDataBase* more = new VhDataBase();
    for (int32_t i = 0; i < moreProfiles.GetCount(); ++i)
        more->SetString(VhString::Format("%d", i), moreProfiles.GetAt(i).GetPath());
    settings.SetSubDataBase("MoreProfiles", more, true);
}

void VhProfilingJob::LoadCharts()
{
    referenceCharts.Load(VhReferenceFilesFolder);
    sampleFiles.Load(VhMeasurementDataFolder);
}

VhString VhProfilingDataFolder()
{
    // The name "x" is only a filler to get a file spec whose directory can be taken.
    const VhString folder = VhFileSpec(VhString("x"), VhFolderKindSharedDocuments).GetDirectory();
    VhResourceMgr* resources = VhResourceMgr::GetInstance();
    // Looking for the folder first keeps repeated calls from adding it again.
    for (int32_t i = 0; i < resources->GetFolderCount(); ++i)
        if (resources->GetFolder(i) == folder) return folder;
    resources->AddFolder(folder);
    return folder;
}

VhString VhStoreProfilingFile(const VhString& category, const VhString& fileName,
                              const VhString& data)
{
    // Only a bare file name is accepted, since it is joined to the category folder: "chart.txt"
    // passes, "a/chart.txt" and ".." throw. This comes before any folder is made.
    if (fileName.IsEmpty() || fileName.FindChar('/') >= 0 || fileName == ".." || fileName == ".")
        VH_THROW_MSG(VhFileInvalidDesc,
                     (VhString("Not a file name for the profiling data: ") + fileName).CStr());
    VhFileSpec folder;
    folder.SetPath(VhProfilingDataFolder() + category + "/");
    VhSystem::CreateDirectoryTree(folder);
    VhFileSpec spec;
    spec.SetDirAndName(folder.GetDirectory(), fileName);
    const VhString path = spec.GetPath();
    // Commit must stay last: if Open or Write throws, it is not reached and the new data is not
    // put in place.
    VhSafeSave save;
    save.Open(path, path);
    save.Write(data.CStr(), size_t(data.Length()), path);
    save.Commit(path);
    return spec.GetBaseName();
}
