/*
 * Serves a panel that manages print jobs, driven by messages. HandleMessage passes a command to
 * Dispatch, which works on the job list, the sheet specs and at most one active job, and the
 * results go back as messages to the panel or to the owner window. Both lists have a current entry
 * that is kept as index and name together. The constructor settles the data set folder, and Init
 * must then load the data base and the wedges before commands make sense. Sends can re-enter this
 * object, so the active job may be gone once one returns.
 */
#include "VhAppPSOJobMgr.h"

#include "VhApplication.h"
#include "VhCommandNames.h"
#include "VhDebug.h"
#include "VhDebugOutputStream.h"
#include "VhError.h"
#include "VhGlobalData.h"
#include "VhLanguage.h"
#include "VhMessageCollector.h"
#include "VhObjectPtr.h"
#include "VhPSOJob.h"
#include "VhPsoAnalysisBase.h"
#include "VhSystem.h"

#include <algorithm>

namespace
{
VhDataBase* PSOMgrPreferences()
{
    // Null when there is no application object, so callers test the result before use.
    VhApplication* application = VhGetApplication();
    return application ? application->GetPreferences() : nullptr;
}

// Whether a failure of the command is shown: it failed to write, store or import something.
bool PSOMgrShowsFailure(const VhCommMessage& message)
{
    switch (message.GetCommand())
    {
    case VhPSOJobSaveDataBase:
    case VhPSOJobSaveDataBase2:
    case VhPSOJobOpen:
    case VhPSOJobStore:
    case VhPSOJobImport:
        return true;
    case VhPSOJobList:
        // -2 saves a job; the other values select, list or answer, and their failures stay silent.
        return message.GetValue1() == -2;
    case VhPSOJobScan:
        // -1 is the full rescan, which ends by writing the data base; an index merely sends one
        // entry.
        return message.GetValue1() == -1;
    default:
        return false;
    }
}

// The entry at index, clamped to the list; none (-1, no name) in an empty list.
void PSOMgrSelectEntry(const VhDataBase& list, int32_t index, int32_t& selected, VhString& name)
{
    // Needed before the clamp, whose upper bound would be -1 here, below its lower bound.
    if (list.GetCount() == 0)
    {
        selected = -1;
        name = VhString();
        return;
    }
    // A failed key search arrives as a negative index and selects the first entry; index 5 in a
    // list of three selects entry 2.
    selected = std::clamp(index, 0, list.GetCount() - 1);
    name = list.GetKeyAt(selected);
}
} // namespace

VhAppPSOJobMgr::VhAppPSOJobMgr(int32_t owner) : VhCommObject(0, true)
{
    SetPartner(GetHandle());
    mPrintDirName = VhTranslateText("MeasDataPrintSubDir", "CDV");
    mTVIDirName = VhTranslateText("MeasDataTVISubDir", "TVI");
    mProofDirName = VhTranslateText("MeasDataProofSubDir", "Proof");
    mOwner = owner;
    // The owner's handle goes out with the messages of SendToOwner and with the handle
    // announcement in Init.
    if (owner <= 0) VH_THROW_MSG(VhArgErr, "The job manager needs an owner window");
    VhGlobalDataSetString("PSODirNameCDV", mPrintDirName);
    VhGlobalDataSetString("PSODirNameTVI", mTVIDirName);
    VhGlobalDataSetString("PSODirNameProof", mProofDirName);
    const VhApplication* application = VhGetApplication();
    const VhString name =
        application ? application->GetApplicationName() : VhFileSpec::GetAppFolderName();
    // Has to precede GetDatasetPath below, which falls back to this folder when the preferences
    // name none.
    VhPSOJob::SetDefaultDatasetFolder(
        VhFileSpec(VhFileSpec(name + "/PSO", VhFolderKindDocuments).GetPath()));
    // Jobs lie below the data set folder from the start, not below "/" until the first scan.
    const VhString path = GetDatasetPath();
    VhGlobalDataSetString("DatasetCustomPath", path);
    VhPSOJob::SetDatasetRoot(VhFileSpec(path));
}

VhAppPSOJobMgr::~VhAppPSOJobMgr() = default;

// Finds or creates the block under key. An adopted block replaces the one already there and
// belongs to the list from then on; the returned pointer also stays the list's, so callers must
// not delete it.
VhDataBase* VhAppPSOJobMgr::ListBlock(VhDataBase& list, const VhString& key, VhDataBase* adopted)
{
    int32_t index = list.FindKey(key);
    if (index < 0)
    {
        list.SetKeyString(key, VhString());
        // Relies on a new key being appended at the end of the list.
        index = list.GetCount() - 1;
    }
    if (adopted)
    {
        list.SetSubDataBaseAt(index, adopted, true);
        return adopted;
    }
    VhDataBase* block = list.GetSubDataBaseAt(index);
    if (!block)
    {
        block = new VhDataBase();
        list.SetSubDataBaseAt(index, block, true);
    }
    return block;
}

VhString VhAppPSOJobMgr::GetDatasetPath()
{
    const VhString fallback = VhPSOJob::GetDefaultDatasetFolder().GetPath();
    const VhDataBase* preferences = PSOMgrPreferences();
    const VhString path =
        preferences ? preferences->GetString("PSO/DatasetCustomPath", fallback) : fallback;
    // The preference can be present but empty, which counts as not set.
    return path.IsEmpty() ? fallback : path;
}

VhString VhAppPSOJobMgr::GetJobDisplayName(const VhDataBase& jobSpec)
{
    // Machine and name bring their separators along: "North", "Press 2" and "Flyer" give "North,
    // Press 2: Flyer", and without a machine "North: Flyer".
    VhString name = jobSpec.GetString("Customer", VhString());
    const VhString machine = jobSpec.GetString("Machine", VhString());
    const VhString job = jobSpec.GetString("Name", VhString());
    if (!machine.IsEmpty()) name += ", " + machine;
    if (!job.IsEmpty()) name += ": " + job;
    return name;
}

void VhAppPSOJobMgr::SendToPanel(int32_t command, int32_t value1, const VhString& text,
                                 int32_t value2)
{
    SendToUI(VhCommMessage(command, GetHandle(), value1, text, value2));
}

void VhAppPSOJobMgr::SendToOwner(int32_t command, int32_t value1, const VhString& text,
                                 int32_t value2)
{
    SendToApp(VhCommMessage(command, mOwner, value1, text, value2));
}

bool VhAppPSOJobMgr::AskYesNo(const VhString& question)
{
    VhObjectPtr<VhMessageCollector> collector(new VhMessageCollector(), true);
    // The collector's handle travels as value 1, so the panel's answer lands in the collector. A
    // nonzero value 1 in its first message means yes.
    SendToPanel(VhAskYesNo, collector->GetHandle(), question, 0);
    return collector->GetMessage(0).GetValue1() != 0;
}

void VhAppPSOJobMgr::ShowError(const VhString& text)
{
    SendToPanel(VhShowNotification, 0, text, VhShowError);
}

void VhAppPSOJobMgr::Init(const VhRefArray<VhTestWedge>& wedges)
{
    LoadDataBase(VhFileSpec("PSOJobMgrDB.txt", VhFolderKindAppData));
    // Announces this object's handle to the panel ahead of the other messages sent here.
    SendToUI(VhCommMessage(VhPSOJobMgrHandle, mOwner, GetHandle(), VhString(), 0));
    mWedges = wedges;
    // Holds indices into mWedges, so a position in the visible list differs from the wedge's own
    // index after a separator: of A, MediaSeparator, B the visible entries are 0 and 2.
    mVisibleWedges.clear();
    for (int32_t i = 0; i < mWedges.GetCount(); ++i)
        if (mWedges.GetAt(i).name.CompareNoCase("MediaSeparator") != 0) mVisibleWedges.push_back(i);
    const VhDataBase* preferences = PSOMgrPreferences();
    const VhDataBase* pso = preferences ? preferences->GetSubDataBase("PSO") : nullptr;
    if (!pso) return;
    VhDebugPrintDataBase(0, pso, "\n=== PREFERENCES");
    SendToPanel(VhPSOJobPreferences, 0, pso->ToText(), 0);
    SendToPanel(VhPSOJobAutosave, pso->GetLong("Autosave", 1), VhString(), 0);
    // A remembered name that is no longer in the list selects the first job.
    SelectJobByName(pso->GetString("LastJobSelection", mCurrentJobName));
}

void VhAppPSOJobMgr::SendWedgeList()
{
    // Value -2 opens the list, then each visible wedge follows as a -1 message with its name.
    SendToPanel(VhPSOJobSelectWedge, -2, VhString(), 0);
    for (const int32_t index : mVisibleWedges)
        SendToPanel(VhPSOJobSelectWedge, -1, mWedges.GetAt(index).name, 0);
}

void VhAppPSOJobMgr::SendEntryStatus(int32_t index)
{
    // Without a job or outside its entries nothing is sent, so callers may pass an index
    // unchecked.
    if (!mActiveJob || index < 0 || index >= mActiveJob->GetEntryCount()) return;
    SendToPanel(VhPSOJobEntryStatus, index, VhString(), mActiveJob->GetEntryStatus(index));
}

void VhAppPSOJobMgr::SendJobFlags()
{
    if (mActiveJob) SendToPanel(VhPSOJobFlags, int32_t(mActiveJob->GetFlags()), VhString(), 0);
}

// Merges the panel's text over the listed job of that name, saves the result as the active job and
// returns its folder's path. Empty text or no list returns an empty string and leaves the active
// job alone.
VhString VhAppPSOJobMgr::SaveJob(const VhString& text, VhDataBase* list)
{
    if (text.IsEmpty() || !list) return VhString();
    VhDataBase typed;
    typed.ReadFromText(text);
    const VhString name = typed.GetString("Name", VhString());
    VhDataBase merged;
    const int32_t index = list->FindKey(name);
    // The listed values go in first, so keys missing from the typed text survive the save.
    if (index >= 0) merged.Merge(list->GetSubDataBaseAt(index), false, false);
    merged.Merge(&typed, false, false);
    // The list's own key, not a key of the job's file.
    merged.Remove("DataSrc");
    // Tells the panel that the earlier job is closed before another takes its place.
    CloseJob();
    mActiveJob = std::make_unique<VhPSOJob>(merged);
    mActiveJob->SaveJobSpec();
    // The list receives the spec as the job holds it after saving, not the typed text; ListBlock
    // adds an entry when the name is new.
    const VhDataBase saved = mActiveJob->GetJobSpec();
    ListBlock(*list, name)->Merge(&saved, false, false);
    SelectJobByName(name);
    return mActiveJob->GetJobFolder().GetPath();
}

// Creates a job from the panel's text and one of the known sheet specs, and leaves it active with
// its files saved. Errors are shown here and turned into false, so OpenJob carries on after a
// failure.
bool VhAppPSOJobMgr::NewJob(const VhString& text)
{
    if (text.IsEmpty()) return false;
    try
    {
        VhDataBase job;
        job.ReadFromText(text);
        const VhString name = job.GetString("Name", VhString());
        const int32_t specIndex = mSheetSpecs.FindKey(job.GetString("SheetSpecName", VhString()));
        const VhDataBase* sheetSpec =
            specIndex >= 0 ? mSheetSpecs.GetSubDataBaseAt(specIndex) : nullptr;
        if (!sheetSpec)
            VH_THROW_MSG(VhUnexpectedErr,
                         VhTranslateText("Job contains no valid sheet spec!").CStr());
        // Stored before the stamp is added, so the remembered name is the one the user typed.
        if (VhDataBase* preferences = PSOMgrPreferences())
        {
            preferences->SetString("PSO/LastJobName", name);
            preferences->SetString("PSO/LastJobCustomer", job.GetString("Customer", VhString()));
            preferences->SetString("PSO/LastJobMachine", job.GetString("Machine", VhString()));
            preferences->SetString("PSO/LastSheetName", job.GetString("SheetSpecName", VhString()));
            preferences->SetLong("PSO/LastJobNumberOfSheets", job.GetLong("NumberOfSheets", 10));
        }
        const VhString stamp = VhPsoNow().ToFileString(false);
        // The time stamp tells apart jobs created under the same name; a job without a name is
        // called by the stamp alone.
        job.SetString("Name", name.IsEmpty() ? stamp : name + "-" + stamp);
        CloseJob();
        mActiveJob = std::make_unique<VhPSOJob>(job, *sheetSpec);
        const VhFileSpec folder = mActiveJob->GetJobFolder();
        // Checked before the two saves, which write into this folder.
        if (!DirExists(folder) || !DirIsWritable(folder))
            VH_THROW_MSG(VhDirCreationError,
                         VhTranslateText("PSOErrDirNotExist", "PSOErrDirNotExist").CStr());
        mActiveJob->SaveJobSpec();
        mActiveJob->SaveSheets();
        return true;
    }
    catch (const VhError& error)
    {
        ShowError(VhString(error.GetText()));
        return false;
    }
}

// Makes the listed job at index the active one and sends the panel its spec, sheets and entry
// states. A bad index or an entry without a block returns false with the active job untouched.
bool VhAppPSOJobMgr::ActivateJob(int32_t index)
{
    if (index < 0 || index >= mJobList.GetCount()) return false;
    const VhDataBase* block = mJobList.GetSubDataBaseAt(index);
    if (!block) return false;
    // Works on a copy, because the list entry has to keep the DataSrc key removed below.
    VhDataBase jobSpec(*block);
    jobSpec.Remove("DataSrc");
    // Assignment alone would build the new job while the old one still exists; the reset ends the
    // old one first. Should the constructor throw, no job is active.
    mActiveJob.reset();
    mActiveJob = std::make_unique<VhPSOJob>(jobSpec);
    mActiveJob->UpdateSheets(true);
    SendJob(index, VhPSOJobActiveJob);
    SendSheets(VhPSOJobSheets);
    // Entry 0 on sheet 1: entries count from 0, sheets from 1.
    SendToPanel(VhPSOJobGoToEntry, 0, VhString(), 1);
    for (int32_t entry = 0; entry < mActiveJob->GetEntryCount(); ++entry)
        SendEntryStatus(entry);
    // Set ahead of SendJobFlags, so the flags the panel receives include this one.
    mActiveJob->SetFlags(VhPSOJob::kFlagActivated, true);
    SendToOwner(VhPSOJobActivated, 1, VhString(), 0);
    SendJobFlags();
    return true;
}

void VhAppPSOJobMgr::CloseJob()
{
    // Without an active job the panel gets no message, so closing twice does no harm.
    if (!mActiveJob) return;
    SendToPanel(VhPSOJobActivated, 0, VhString(), 0);
    mActiveJob.reset();
}

// Has the owner write the current measurement to the job's file, then refreshes the entry's state.
// Returns false when the user declines to overwrite or the job goes away during the save; a file
// that is missing afterwards is an error.
bool VhAppPSOJobMgr::StoreMeasurement()
{
    if (!mActiveJob) VH_THROW_MSG(VhUnexpectedErr, VhTranslateText("No active Job found!").CStr());
    const bool tvi = mActiveJob->IsTVI();
    const VhFileSpec file = mActiveJob->GetCurrentMeasurementFile();
    const VhString path = file.GetPath();
    // The owner gets the path without its extension. File and kind are fetched before the first
    // send, so they stay valid whatever the messages do to the job.
    const VhString withoutExtension = path.Left(path.ReverseFindChar('.'));
    // Any existing file, complete or not, is replaced only when the user says so.
    if (VhSystem::FileExists(file) &&
        !AskYesNo(VhTranslateText("Existing measure data found! Overwrite?")))
        return false;
    const VhFileSpec folder(file.GetDirectory());
    // The first measurement in a folder finds no directory yet.
    if (!DirExists(folder)) VhSystem::CreateDirectoryTree(folder);
    SendToOwner(VhSaveAs, tvi ? 3 : 1, withoutExtension, tvi ? 1 : 0);
    // The owner's handling of the message may have closed the job.
    if (!mActiveJob) return false;
    // The status says whether this store left a file, not whether an earlier one did.
    mActiveJob->ClearFlags(VhPSOJob::kFlagFileExists);
    mActiveJob->RefreshCurrentStatus();
    SendEntryStatus(mActiveJob->GetCurrentEntry());
    mActiveJob->UpdateSheets(false);
    // Tested after the state went out, so the panel shows the entry as it is even when this
    // throws.
    if (!VhSystem::FileExists(file))
        VH_THROW_MSG(VhFileWriteFailed,
                     VhString::Format("%s %s",
                                      VhTranslateText("The measurement was not stored:").CStr(),
                                      path.CStr())
                         .CStr());
    return true;
}

void VhAppPSOJobMgr::SaveDataBase()
{
    WriteDataBase(mDataBaseFile);
}

void VhAppPSOJobMgr::DeleteSheetSpec(int32_t index)
{
    mSheetSpecs.RemoveAt(index);
    // Runs after the removal, so the clamp sees the shortened list. Deleting entry 3 selects 2;
    // deleting entry 0 selects the new first one, or none if the list is empty.
    SelectSheetSpec(index - 1);
    SendSheetSpecList();
}

void VhAppPSOJobMgr::RemoveJob(int32_t index, VhDataBase* list)
{
    if (!list) return;
    // Takes the job off the list and nothing more: no file or folder is deleted here.
    list->RemoveAt(index);
    SendJobList(*list);
}

void VhAppPSOJobMgr::SelectSheetSpecByName(const VhString& name)
{
    // An unknown name selects the first spec, by the clamp in PSOMgrSelectEntry.
    SelectSheetSpec(mSheetSpecs.FindKey(name));
}

void VhAppPSOJobMgr::SelectSheetSpec(int32_t index)
{
    PSOMgrSelectEntry(mSheetSpecs, index, mCurrentSheetSpecIndex, mCurrentSheetSpecName);
}

void VhAppPSOJobMgr::SelectJobByName(const VhString& name)
{
    SelectJob(mJobList.FindKey(name));
}

void VhAppPSOJobMgr::SelectJob(int32_t index)
{
    PSOMgrSelectEntry(mJobList, index, mCurrentJobIndex, mCurrentJobName);
}

// Takes a spec in the form SendSheetSpec sends: the first key is the name, the block under it the
// entries. A spec of the same name is replaced.
void VhAppPSOJobMgr::ImportSheetSpec(const VhString& text)
{
    if (text.IsEmpty()) return;
    VhDataBase typed;
    typed.ReadFromText(text);
    if (typed.GetCount() == 0) return;
    const VhString name = typed.GetKeyAt(0);
    VhDataBase* spec = ListBlock(mSheetSpecs, name);
    // Emptied first, or entries missing from the new text would remain.
    spec->RemoveAll();
    spec->Merge(typed.GetSubDataBaseAt(0), false, true);
    // The TVI mark is worked out again for the entries of all specs, from the wedge list given to
    // Init, so a mark in the imported text does not count.
    for (int32_t i = 0; i < mSheetSpecs.GetCount(); ++i)
    {
        VhDataBase* entries = mSheetSpecs.GetSubDataBaseAt(i);
        for (int32_t e = 0; entries && e < entries->GetCount(); ++e)
            if (VhDataBase* entry = entries->GetSubDataBaseAt(e))
                entry->SetBool("IsTVI", IsTVIWedge(entry->GetString("TypeName", VhString())));
    }
    // Sorting moves the entries, so the selection comes after it and goes by name.
    mSheetSpecs.SortByKey();
    SelectSheetSpecByName(name);
}

void VhAppPSOJobMgr::SendListEntry(int32_t index, int32_t command, const VhDataBase& list)
{
    if (index < 0 || index >= list.GetCount()) return;
    const VhDataBase* block = list.GetSubDataBaseAt(index);
    // An entry without a block is still answered, with empty text.
    SendToPanel(command, index, block ? block->ToText() : VhString(), 0);
}

void VhAppPSOJobMgr::SendText(int32_t value1, const VhString& text, int32_t command)
{
    if (!text.IsEmpty()) SendToPanel(command, value1, text, 0);
}

void VhAppPSOJobMgr::SendJobList(const VhDataBase& list)
{
    // Index -1 opens the list. Entries with an empty key are left out but the others keep their
    // list index, so keys A, empty, C arrive as 0 and 2.
    SendToPanel(VhSupportsCommand, VhPSOJobList, VhString(), -1);
    for (int32_t i = 0; i < list.GetCount(); ++i)
        if (!list.GetKeyAt(i).IsEmpty())
            SendToPanel(VhSupportsCommand, VhPSOJobList, list.GetKeyAt(i), i);
}

void VhAppPSOJobMgr::SendSheets(int32_t command)
{
    if (mActiveJob) SendToPanel(command, 0, mActiveJob->GetSheets().ToText(), 0);
}

void VhAppPSOJobMgr::SendSheetSpec(int32_t index, int32_t listId)
{
    if (index < 0 || index >= mSheetSpecs.GetCount()) return;
    SendToPanel(VhSupportsCommand, listId, VhString(), index);
    VhDataBase one;
    one.SetKeyString(mSheetSpecs.GetKeyAt(index), VhString());
    // The temporary gets a copy of the block, since it owns what it is given and ends with this
    // function.
    if (const VhDataBase* spec = mSheetSpecs.GetSubDataBaseAt(index))
        one.SetSubDataBaseAt(0, new VhDataBase(*spec), true);
    SendToPanel(listId, index, one.ToText(), 0);
}

void VhAppPSOJobMgr::SendSheetSpecList()
{
    SendToPanel(VhSupportsCommand, VhPSOJobSheetSpecs, VhString(), -1);
    for (int32_t i = 0; i < mSheetSpecs.GetCount(); ++i)
        SendToPanel(VhSupportsCommand, VhPSOJobSheetSpecs, mSheetSpecs.GetKeyAt(i), i);
    // After the names comes the content of the current spec; with an empty list the index is -1
    // and nothing is sent.
    SendSheetSpec(mCurrentSheetSpecIndex, VhPSOJobSheetSpecs);
}

// Remembers the file for later saves. If it does not exist yet, the two sections are created on
// demand; edits then go to mSheetSpecs and mJobSpecs and reach mDataBase in WriteDataBase.
void VhAppPSOJobMgr::LoadDataBase(const VhFileSpec& file)
{
    mDataBaseFile = file;
    if (VhSystem::FileExists(file)) mDataBase.ReadFile(file);
    mSheetSpecs = *mDataBase.GetOrCreateSubDataBase("SheetSpecs", true);
    mJobSpecs = *mDataBase.GetOrCreateSubDataBase("JobSpecs", true);
}

void VhAppPSOJobMgr::WriteDataBase(const VhFileSpec& file)
{
    VhDataBase* specs = mDataBase.GetOrCreateSubDataBase("SheetSpecs", true);
    // The sections are rebuilt from empty, so entries deleted since loading vanish from the file
    // too.
    specs->RemoveAll();
    specs->Merge(&mSheetSpecs, true, true);
    specs->SortByKey();
    VhDataBase* jobs = mDataBase.GetOrCreateSubDataBase("JobSpecs", true);
    jobs->RemoveAll();
    jobs->Merge(&mJobSpecs, true, false);
    mDataBase.SetString("Timestamp", VhPSOJob::GetNowText());
    mDataBase.WriteFile(file);
}

void VhAppPSOJobMgr::LoadSheetSpecFile(const VhFileSpec& file)
{
    // A missing file is ignored, and the remembered spec file then stays the earlier one.
    if (!VhSystem::FileExists(file)) return;
    VhDataBase specs;
    specs.ReadFile(file);
    SendToPanel(VhPSOJobSheetSpecs, 0, specs.ToText(), 0);
    mSheetSpecFile = file;
}

void VhAppPSOJobMgr::SendJob(int32_t index, int32_t command)
{
    SendListEntry(index, command, mJobList);
}

int32_t VhAppPSOJobMgr::GetEntryIndex(int32_t position, int32_t sheet) const
{
    if (!mActiveJob) return -1;
    // Positions count from 0 and sheets from 1: with 24 entries per sheet, position 3 on sheet 2
    // is entry 27.
    return position + mActiveJob->GetEntriesPerSheet() * (sheet - 1);
}

bool VhAppPSOJobMgr::IsTVIWedge(const VhString& typeName) const
{
    // An empty type name stands for the active job's type. A name that matches no wedge exactly
    // counts as not TVI.
    const VhString name = typeName.IsEmpty() && mActiveJob ? mActiveJob->GetTypeName() : typeName;
    for (int32_t i = 0; i < mWedges.GetCount(); ++i)
        if (mWedges.GetAt(i).name == name) return mWedges.GetAt(i).tviWedge;
    return false;
}

int32_t VhAppPSOJobMgr::GetVisibleWedgeIndex(int32_t index) const
{
    // Translates a position in the visible list into an index into mWedges, or -1 when out of
    // range.
    return index >= 0 && index < int32_t(mVisibleWedges.size()) ? mVisibleWedges[size_t(index)]
                                                                : -1;
}

VhString VhAppPSOJobMgr::GetWedgeName(int32_t index) const
{
    return index >= 0 && index < mWedges.GetCount() ? mWedges.GetAt(index).name : VhString();
}

void VhAppPSOJobMgr::SelectCurrentWedge()
{
    if (!mActiveJob) return;
    mActiveJob->GetCurrentMeasurementFile();
    const int32_t type = mActiveJob->GetType();
    const VhString name = mActiveJob->GetTypeName();
    int32_t wedge = GetVisibleWedgeIndex(type);
    // The type is first read as a position in the visible list. Failing that it is tried as a
    // plain wedge index, accepted if the names agree: with A, MediaSeparator, B type 2 is no
    // visible position but is B itself.
    if (wedge < 0 && name.CompareNoCase(GetWedgeName(type)) == 0) wedge = type;
    if (wedge < 0)
    {
        const VhString format = VhTranslateText("Undefined wedge index for wedge %s.");
        // The name is spliced in by hand, so a translation without the placeholder appears as it
        // stands.
        const int32_t at = format.Find("%s");
        const VhString text = at < 0 ? format : format.Left(at) + name + format.Mid(at + 2);
        VH_THROW_MSG(VhIndexError, text.CStr());
    }
    SendToOwner(VhPSOJobSelectWedge, wedge, name, 0);
}

void VhAppPSOJobMgr::OpenJob(int32_t index, const VhString& text)
{
    if (!text.IsEmpty() && NewJob(text))
    {
        // Read back from the job, because NewJob has added the time stamp to the typed name.
        const VhString name = mActiveJob->GetJobValue("Name", VhString());
        const VhString spec = mActiveJob->GetJobValue("SheetSpecName", VhString());
        // Brings the list up to date first, since the selection by name searches mJobList.
        IterateJobSpecs();
        SelectJobByName(name);
        SelectSheetSpecByName(spec);
        SendJob(mCurrentJobIndex, VhPSOJobList);
        index = mCurrentJobIndex;
    }
    // Without text, or after NewJob failed, index is still the one from the message.
    if (ActivateJob(index)) SendToApp(VhCommMessage(VhPSOJobMgrHandle, 0, -3, VhString(), 1));
}

// Saves the sheets, moves to the given entry and reports where the job now stands. A target
// outside the job leaves the current entry in place, and the panel is told that one again.
void VhAppPSOJobMgr::GoToEntry(int32_t position, int32_t sheet)
{
    if (!mActiveJob) VH_THROW_MSG(VhUnexpectedErr, VhTranslateText("No active Job found!").CStr());
    SendEntryStatus(mActiveJob->GetCurrentEntry());
    mActiveJob->SaveSheets();
    const int32_t entry = GetEntryIndex(position, sheet);
    if (entry >= 0 && entry < mActiveJob->GetEntryCount() && mActiveJob->GetEntriesPerSheet() > 0)
    {
        // These flags describe the entry being left; they are cleared before the refresh looks at
        // the new one.
        mActiveJob->ClearFlags(VhPSOJob::kFlagMeasurementComplete | VhPSOJob::kFlagFileExists);
        mActiveJob->SetCurrentEntry(entry);
        mActiveJob->RefreshCurrentStatus();
    }
    const int32_t current = mActiveJob->GetCurrentEntry();
    SendEntryStatus(current);
    SendJobFlags();
    SendToPanel(VhPSOJobGoToEntry, current, VhString(), mActiveJob->GetSheetOfEntry(current));
}

void VhAppPSOJobMgr::Rescan()
{
    // Published before the scan, so a folder changed in the preferences is in force for it.
    VhGlobalDataSetString("DatasetCustomPath", GetDatasetPath());
    IterateJobSpecs();
    SendJob(mCurrentJobIndex, VhPSOJobList);
    WriteDataBase(mDataBaseFile);
}

void VhAppPSOJobMgr::AnswerJobFolder(const VhString& text)
{
    VhDataBase jobSpec;
    jobSpec.ReadFromText(text);
    const VhFileSpec folder = VhPSOJob::MakeJobFolderSpec(jobSpec);
    // Asked of the folder's path as of a file, so always 0: the panel has no use for it.
    SendToPanel(VhPSOJobList, -3, folder.GetPath(), VhSystem::FileExists(folder) ? 1 : 0);
}

// Value 1 selects the action within a command: negative values are requests such as list, save or
// import, values from 0 up are list indices. Commands and values not named here are ignored.
void VhAppPSOJobMgr::Dispatch(const VhCommMessage& message)
{
    const int32_t value1 = message.GetValue1();
    VhDataBase* preferences = nullptr;
    switch (message.GetCommand())
    {
    case VhPSOJobSelectWedge:
        SelectCurrentWedge();
        break;
    case VhPSOJobSheetSpecs:
        if (value1 == -1)
        {
            SendSheetSpecList();
            SendSheetSpec(mCurrentSheetSpecIndex, VhPSOJobSheetSpecs);
        }
        else if (value1 == -2)
            ImportSheetSpec(message.GetText());
        else if (value1 >= 0)
        {
            SelectSheetSpec(value1);
            // Sends the selected index rather than value1, because the selection may have been
            // clamped.
            SendSheetSpec(mCurrentSheetSpecIndex, VhPSOJobSheetSpecs);
        }
        break;
    case VhPSOJobSaveDataBase:
    case VhPSOJobSaveDataBase2:
        SaveDataBase();
        break;
    case VhPSOJobDeleteSheetSpec:
        DeleteSheetSpec(value1);
        // The entry before the deleted one is sent, when there is one.
        if (value1 - 1 >= 0) SendSheetSpec(value1 - 1, VhPSOJobSheetSpecs);
        break;
    case VhPSOJobList:
        if (value1 == -1)
        {
            SendJobList(mJobList);
            SendListEntry(mCurrentJobIndex, VhPSOJobList, mJobList);
        }
        else if (value1 == -2)
            SaveJob(message.GetText(), &mJobList);
        else if (value1 == -3)
            AnswerJobFolder(message.GetText());
        else if (value1 >= 0)
        {
            SelectJob(value1);
            SendListEntry(mCurrentJobIndex, VhPSOJobList, mJobList);
            // Init reads this name back to select the same job at the next start.
            if ((preferences = PSOMgrPreferences()))
                preferences->SetString("PSO/LastJobSelection", mCurrentJobName);
        }
        break;
    case VhPSOJobRemove:
        RemoveJob(value1, &mJobList);
        if (value1 - 1 >= 0) SendListEntry(value1 - 1, VhPSOJobList, mJobList);
        break;
    case VhPSOJobOpen:
        // Value 1 opens the job at list index value 2, or a new one from the text; any other value
        // closes the active job.
        if (value1 == 1)
            OpenJob(message.GetValue2(), message.GetText());
        else
            CloseJob();
        break;
    case VhPSOJobStore:
        StoreMeasurement();
        break;
    case VhPSOJobGoToEntry:
        GoToEntry(value1, message.GetValue2());
        break;
    case VhPSOJobAutosave:
        if ((preferences = PSOMgrPreferences())) preferences->SetLong("PSO/Autosave", value1);
        break;
    case VhPSOJobScan:
        if (value1 == -1)
            Rescan();
        else if (value1 >= 0)
            SendJob(value1, VhPSOJobList);
        break;
    case VhPSOJobImport:
        ImportJob(message.GetText());
        break;
    default:
        break;
    }
}

int32_t VhAppPSOJobMgr::HandleMessage(const VhCommMessage& message)
{
    // The panel's sends are re-entrant: an error ends the command here and never reaches the
    // message boundary; a failed write, store or import is still shown.
    try
    {
        Dispatch(message);
    }
    catch (const VhError& error)
    {
        // For the remaining commands the error ends here without notice, and the return value is 0
        // either way.
        if (PSOMgrShowsFailure(message)) ShowError(VhString(error.GetText()));
    }
    return 0;
}
