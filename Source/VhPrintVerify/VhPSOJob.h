#pragma once

#include "VhDataBase.h"
#include "VhFileSpec.h"
#include "VhString.h"

#include <cstdint>

// One print-standard job: a print run measured sheet by sheet into its own folder,
// <data set root>/<Customer>/<Machine>/<Name>/, which holds the job specification
// ("jobspec.txt"), the sheet list ("sheetspec.txt") and the measurement folders. Every change
// that matters is written when it is made; deleting the object saves nothing.
class VhPSOJob
{
public:
    enum : uint32_t
    {
        // Activated from the job list.
        kFlagActivated = 1,
        // The printer test window holds a complete measurement.
        kFlagMeasurementComplete = 2,
        // The current entry's measurement file exists.
        kFlagFileExists = 4,
    };

    // Opens an existing job: the sheet list is read from "sheetspec.txt".
    explicit VhPSOJob(const VhDataBase& jobSpec);
    // Creates a job: the sheet list is built anew from the sheet specification and written.
    VhPSOJob(const VhDataBase& jobSpec, const VhDataBase& sheetSpec);
    virtual ~VhPSOJob() = default;
    VhPSOJob(const VhPSOJob&) = delete;
    VhPSOJob& operator=(const VhPSOJob&) = delete;

    // The data set folder below which every job folder lies; jobs are refused while it is empty.
    static void SetDatasetRoot(const VhFileSpec& root);
    static VhFileSpec GetDatasetRoot();
    static void SetDefaultDatasetFolder(const VhFileSpec& folder);
    static VhFileSpec GetDefaultDatasetFolder();

    // The job folder of any job specification. Customer, Machine and Name are made legal file
    // names; missing ones, "." and ".." read as "UnknownCustomer", "UnknownMachine",
    // "UnknownJob"; empty ones are left out.
    static VhFileSpec MakeJobFolderSpec(const VhDataBase& jobSpec);
    // VhArgErr unless the folder lies strictly inside the data set root, also after links are
    // followed, so that no job text writes or deletes outside the data folder.
    static void CheckInsideDatasetRoot(const VhFileSpec& folder);
    // The clock's local date and time as the job files write it: 2026-12-12T22:05:03.
    static VhString GetNowText();
    // The folder name of the colour-value or the tone-value measurements.
    static VhString GetMeasurementDirName(bool tvi);

    VhFileSpec GetJobFolder() const { return MakeJobFolderSpec(mJobSpec); }
    void InitFiles();
    VhString GetJobValue(const VhString& key, const VhString& defaultValue) const;
    VhDataBase GetJobSpec() const { return mJobSpec; }
    VhDataBase GetSheets() const { return mSheets; }
    bool JobSpecFileExists() const;
    bool IsSameAsFile(const VhFileSpec& file) const;
    void SaveJobSpec();
    void DeleteJobSpecFile();
    void DeleteSheetFile();
    bool ReadSheets();
    void SaveSheets();
    void BuildSheets(const VhDataBase& sheetSpec);
    // Recomputes every entry's sheet and, with checkFiles, its status from its measurement file;
    // then "Complete". Both files are written once.
    void UpdateSheets(bool checkFiles);
    void SetFlags(uint32_t bits, bool keep);
    // Bits 0 clears all.
    void ClearFlags(uint32_t bits);
    uint32_t GetFlags() const { return mFlags; }

    int32_t GetCurrentEntry() const { return mCurrentEntry; }
    void SetCurrentEntry(int32_t entry) { mCurrentEntry = entry; }
    int32_t GetCurrentStatus() const { return mCurrentStatus; }
    int32_t GetEntryCount() const { return mSheets.GetCount(); }
    int32_t GetEntriesPerSheet() const { return mEntriesPerSheet; }
    int32_t GetNumberOfSheets() const { return mNumberOfSheets; }

    // Index -1 means the current entry.
    VhString GetEntryValue(const VhString& key, int32_t index, const VhString& defaultValue) const;
    int32_t GetEntryStatus(int32_t index) const;
    void SetEntryStatus(int32_t index, int32_t status);
    int32_t GetEntryPage(int32_t index) const;
    VhString GetEntryTypeName(int32_t index) const;
    VhString GetEntryDescription(int32_t index) const;
    bool IsEntryTVI(int32_t index) const;
    VhString GetTypeName() const;
    int32_t GetType() const;
    bool IsTVI() const;
    // 0 while entries per sheet is not positive.
    int32_t GetSheetOfEntry(int32_t index) const;
    // S<sheet>[spec]_P<page>[description]_W<position>[type] in the print or tone-value folder;
    // records the entry's "File" and writes the sheet list.
    VhFileSpec GetMeasurementFile(int32_t index);
    VhFileSpec GetCurrentMeasurementFile() { return GetMeasurementFile(mCurrentEntry); }
    void RefreshCurrentStatus();
    // Deletes the files and folders two levels deep; the job folder itself stays.
    void ClearJobFolder();

private:
    // The file name without writing the sheet list.
    VhFileSpec NameMeasurementFile(int32_t index);
    VhString EntryKey(int32_t index) const;

    VhDataBase mJobSpec;
    VhDataBase mSheets;
    uint32_t mFlags = 0;
    VhFileSpec mJobFolder;
    VhString mJobSpecPath;
    VhString mSheetFilePath;
    VhString mSheetSpecName;
    int32_t mCurrentEntry = 0;
    int32_t mCurrentStatus = -1;
    int32_t mEntriesPerSheet = 0;
    int32_t mNumberOfSheets = 1;
};
