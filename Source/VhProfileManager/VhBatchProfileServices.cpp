#include "VhBatchProfileServices.h"

#include "VhAppProfileMgr.h"
#include "VhBatchProfilerThreads.h"
#include "VhError.h"
#include "VhICCProfilePrtr.h"
#include "VhObjectPtr.h"
#include "VhProfilingSeams.h"
#include "VhSystem.h"

void VhWriteBatchProfileReport(const VhFileSpec& profileSpec, const VhFileSpec& reportSpec)
{
    // Opening the report is the dispatching thread's step, after the worker has ended.
    VhAppProfileMgrWindow::WriteProfileReport(profileSpec, VhFileSpec(), reportSpec, false);
}

void VhMakeBatchPreviewProfile(const VhFileSpec& profileSpec, bool overwrite)
{
    const VhFileSpec target = VhPreviewProfileSpec(profileSpec);
    // The overwrite question was asked before the job's worker started; a file that appeared
    // since is the user's and is kept.
    if (!overwrite && VhSystem::FileExists(target))
    {
        const VhString message = "The preview profile exists already: " + target.GetNativePath();
        VH_THROW_MSG(VhFileAccessErr, message.CStr());
    }
    VhObjectPtr<VhICCProfile> source(new VhICCProfile(), true);
    source->ReadFile(profileSpec, VhICCReadAll);
    VhObjectPtr<VhICCProfilePrtr> preview(VhAppProfileMgrWindow::NewPreviewProfile(*source), true);
    preview->SetDescriptionTag(target.GetBaseName());
    preview->WriteFile(target, 0, false);
}

void VhInstallBatchProfileServices()
{
    VhProfilingSeams seams = VhGetProfilingSeams();
    if (!seams.writeReport) seams.writeReport = &VhWriteBatchProfileReport;
    if (!seams.makePreview) seams.makePreview = &VhMakeBatchPreviewProfile;
    VhSetProfilingSeams(seams);
}
