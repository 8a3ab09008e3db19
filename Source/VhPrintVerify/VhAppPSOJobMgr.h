#pragma once

#include "VhCommObject.h"
#include "VhDataBase.h"
#include "VhFileSpec.h"
#include "VhRefArray.h"
#include "VhString.h"
#include "VhTestWedge.h"

#include <cstdint>
#include <memory>
#include <vector>

class VhPSOJob;

// Commands of the job panel and of the printer test window that the job manager speaks.
enum : int32_t
{
    VhPSOJobActivated = 8105,
    VhPSOJobSelectWedge = 8107,
    VhPSOJobMgrHandle = 8120,
    VhPSOJobSheetSpecs = 8121,
    VhPSOJobSaveDataBase = 8122,
    VhPSOJobDeleteSheetSpec = 8123,
    VhPSOJobList = 8124,
    VhPSOJobSaveDataBase2 = 8125,
    VhPSOJobRemove = 8126,
    VhPSOJobOpen = 8127,
    VhPSOJobStore = 8128,
    VhPSOJobActiveJob = 8129,
    VhPSOJobSheets = 8130,
    VhPSOJobGoToEntry = 8131,
    VhPSOJobFlags = 8132,
    VhPSOJobEntryStatus = 8133,
    VhPSOJobAutosave = 8134,
    VhPSOJobScan = 8135,
    VhPSOJobPreferences = 8136,
    VhPSOJobImport = 8137,
};

// The model of the job panel of the printer and proof test window: keeps the sheet
// specifications, lists the jobs found below the data set folder, creates, opens and imports
// jobs, steps through the active job's strips and has the owner store its measurement as the
// current strip's file. Its own handle addresses the panel; the owner (the test window) gets
// 8107, 8 and 8105 through the engine's message entry.
class VhAppPSOJobMgr : public VhCommObject
{
public:
    // VhArgErr for an owner handle that is not positive.
    explicit VhAppPSOJobMgr(int32_t owner);
    ~VhAppPSOJobMgr() override;

    int32_t HandleMessage(const VhCommMessage& message) override;

    virtual void Init(const VhRefArray<VhTestWedge>& wedges);
    virtual void SendWedgeList();
    virtual VhPSOJob* GetActiveJob() const { return mActiveJob.get(); }
    virtual void SendEntryStatus(int32_t index);
    virtual void SendJobFlags();
    virtual void IterateJobSpecs();
    virtual VhString SaveJob(const VhString& text, VhDataBase* list);
    virtual VhString CreateJobSpecFile(const VhString& text, const VhString& folder);
    virtual bool NewJob(const VhString& text);
    virtual bool ActivateJob(int32_t index);
    virtual void CloseJob();
    virtual bool StoreMeasurement();
    virtual void SaveDataBase();
    virtual void DeleteSheetSpec(int32_t index);
    virtual void RemoveJob(int32_t index, VhDataBase* list);
    virtual void SelectSheetSpecByName(const VhString& name);
    virtual void SelectSheetSpec(int32_t index);
    virtual void ImportSheetSpec(const VhString& text);
    virtual void SendListEntry(int32_t index, int32_t command, const VhDataBase& list);
    virtual void SendText(int32_t value1, const VhString& text, int32_t command);
    virtual void SendJobList(const VhDataBase& list);
    virtual void SendSheets(int32_t command);
    virtual void SendSheetSpec(int32_t index, int32_t listId);
    virtual void SendSheetSpecList();
    virtual void LoadDataBase(const VhFileSpec& file);
    virtual void WriteDataBase(const VhFileSpec& file);
    virtual void LoadSheetSpecFile(const VhFileSpec& file);
    virtual void SelectJobByName(const VhString& name);
    virtual void SelectJob(int32_t index);
    virtual VhString AddJobFromFile(const VhString& path, VhDataBase* list);
    virtual VhString AddJobFromFolder(const VhString& folder, VhDataBase* list);
    virtual void SendJob(int32_t index, int32_t command);
    virtual int32_t GetEntryIndex(int32_t position, int32_t sheet) const;
    virtual bool IsTVIWedge(const VhString& typeName) const;

    // "Customer, Machine: Name", each separator left out with an empty Machine or Name.
    static VhString GetJobDisplayName(const VhDataBase& jobSpec);
    // The preference "PSO/DatasetCustomPath", else the default data set folder.
    static VhString GetDatasetPath();
    int32_t GetVisibleWedgeIndex(int32_t index) const;
    VhString GetWedgeName(int32_t index) const;
    void SelectCurrentWedge();
    // Command 8137: a job folder, or its "jobspec.txt", copied into the data set folder.
    void ImportJob(const VhString& text);
    // "Offset_S1_P1_W1.txt" becomes "S1[Offset]_P1_W1.txt"; names without "_S" stay.
    static VhString RenameImportedFile(const VhString& name);

    const VhDataBase& GetJobList() const { return mJobList; }
    const VhDataBase& GetSheetSpecs() const { return mSheetSpecs; }
    int32_t GetCurrentJobIndex() const { return mCurrentJobIndex; }
    const VhString& GetCurrentJobName() const { return mCurrentJobName; }
    int32_t GetCurrentSheetSpecIndex() const { return mCurrentSheetSpecIndex; }
    const VhString& GetCurrentSheetSpecName() const { return mCurrentSheetSpecName; }

private:
    // The block under a key of the list's top level (no path), made when missing; with adopted
    // that block takes its place.
    static VhDataBase* ListBlock(VhDataBase& list, const VhString& key,
                                 VhDataBase* adopted = nullptr);
    void Dispatch(const VhCommMessage& message);
    void OpenJob(int32_t index, const VhString& text);
    void GoToEntry(int32_t position, int32_t sheet);
    void Rescan();
    void AnswerJobFolder(const VhString& text);
    // The yes/no answer of the panel; VhIndexError when no answer came.
    bool AskYesNo(const VhString& question);
    void ShowError(const VhString& text);
    void SendToPanel(int32_t command, int32_t value1, const VhString& text, int32_t value2);
    void SendToOwner(int32_t command, int32_t value1, const VhString& text, int32_t value2);

    VhString mPrintDirName;
    VhString mTVIDirName;
    VhString mProofDirName;
    VhDataBase mDataBase;
    VhDataBase mSheetSpecs;
    VhDataBase mJobSpecs;
    VhDataBase mJobList;
    std::unique_ptr<VhPSOJob> mActiveJob;
    VhFileSpec mDataBaseFile;
    VhFileSpec mSheetSpecFile;
    VhString mCurrentJobName;
    VhString mCurrentSheetSpecName;
    int32_t mCurrentJobIndex = -1;
    int32_t mCurrentSheetSpecIndex = 0;
    int32_t mOwner = 0;
    VhRefArray<VhTestWedge> mWedges;
    std::vector<int32_t> mVisibleWedges;
};
