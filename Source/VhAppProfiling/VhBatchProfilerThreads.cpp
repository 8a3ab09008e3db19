#include "VhBatchProfilerThreads.h"

#include "AmbrixProfiler.h"
#include "VhApplication.h"
#include "VhError.h"
#include "VhLanguage.h"
#include "VhMathTools.h"
#include "VhProfilingSaveTools.h"
#include "VhProfilingSeams.h"
#include "VhStartProgram.h"
#include "VhSystem.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace
{
std::mutex g_BatchComputeMutex;
VhBatchComputeFunction g_BatchCompute;

VhBatchComputeFunction BatchComputeFunction()
{
    std::lock_guard<std::mutex> lock(g_BatchComputeMutex);
    return g_BatchCompute;
}

// The built-in computation itself rather than its C entry, which answers a code alone: the job's
// row shows the computation's own message.
int32_t EngineBatchCompute(VhProfilerRef profiler, VhICCProfileRef profile, VhProgress* progress)
{
    if (!profiler || !profile) VH_THROW_MSG(VhArgErr, "The job has no profiler to compute");
    VhCallBackProgress callBack(&VhProgressCallback, progress);
    AmbrixProfiler* computer = static_cast<AmbrixProfiler*>(profiler);
    computer->CalcProfileByType(&callBack);
    *static_cast<VhICCProfile*>(profile) = computer->GetProfile();
    return 0;
}

// The program of "ProfileManagerExe", read on the dispatching thread: the application data is
// not guarded against a worker reading it.
VhString BatchProfileManagerProgram()
{
    VhApplication* application = VhGetApplication();
    return application ? application->GetApplicationData().GetString("ProfileManagerExe", "")
                       : VhString();
}
} // namespace

VhAmbrixProfilerThread::VhAmbrixProfilerThread(VhProfilerRef profiler,
                                               const VhFileSpec& profileSpec,
                                               int32_t profileFormat, int32_t options)
    : m_Profiler(profiler),
      m_ProfileSpec(profileSpec),
      m_ProfileFormat(profileFormat),
      m_Options(options)
{
    if (m_Options & 2) m_ProfileManager = BatchProfileManagerProgram();
}

VhAmbrixProfilerThread::~VhAmbrixProfilerThread()
{
    // The body uses the profiler and this object: it must have ended before either goes, however
    // long it takes to notice the stop.
    if (IsRunning())
    {
        RequestStop();
        SetStopWait(INT32_MAX);
        Stop();
    }
    VhFreeVhProfilerRef(m_Profiler);
}

VhBatchComputeFunction VhAmbrixProfilerThread::SetComputeFunction(VhBatchComputeFunction function)
{
    std::lock_guard<std::mutex> lock(g_BatchComputeMutex);
    return std::exchange(g_BatchCompute, std::move(function));
}

void VhAmbrixProfilerThread::Run()
{
    VhICCProfileRef profile = VhNewICCProfileRef();
    if (!profile) VH_THROW_MSG(VhMemFullErr, "No profile could be made");
    int32_t result = 0;
    try
    {
        m_Progress = 0.0;
        const VhBatchComputeFunction compute = BatchComputeFunction();
        result = compute ? compute(m_Profiler, profile, this)
                         : EngineBatchCompute(m_Profiler, profile, this);
        // A profile that cannot be written is a failed job, not a finished one.
        if (result == 0)
        {
            result = VhWriteEngineProfile(profile, m_ProfileSpec, m_ProfileFormat);
            if (result != 0)
                throw VhError(
                    result,
                    ("The profile could not be written to " + m_ProfileSpec.GetPath()).CStr(),
                    __FILE__, __LINE__);
        }
    }
    catch (...)
    {
        VhFreeICCProfileRef(profile);
        throw;
    }
    VhFreeICCProfileRef(profile);
    // A computation that answered a code alone leaves the user the code's sentence.
    if (result != 0) throw VhError(result, nullptr, __FILE__, __LINE__);
    StartProfileManager();
}

void VhAmbrixProfilerThread::StartProfileManager() const
{
    if (!(m_Options & 2) || m_ProfileManager.IsEmpty()) return;
    // One program with its own arguments, never a shell line: the file name stays one argument
    // whatever blanks or quotes it holds.
    VhStartProgram({m_ProfileManager.CStr(), "--report",
                            m_ProfileSpec.GetFileName().CStr()});
}

VhFileSpec VhPreviewProfileSpec(const VhFileSpec& profileSpec)
{
    const VhString extension = profileSpec.GetExtension();
    VhFileSpec previewSpec(profileSpec);
    previewSpec.SetFileName(profileSpec.GetBaseName() + "_preview" +
                            (extension.IsEmpty() ? VhString() : "." + extension));
    return previewSpec;
}

void VhJobProcessingThread::Setup(const VhFileSpec& profileSpec, int32_t flags)
{
    m_ProfileSpec = profileSpec;
    m_Flags = flags;
    const VhProfilingSeams& seams = VhGetProfilingSeams();
    m_WriteReport = seams.writeReport;
    m_MakePreview = seams.makePreview;
    m_UnwritableFolderText = VhTranslateText("Report directory is not writable or does not exist!");
}

void VhJobProcessingThread::SetReportSpec(const VhFileSpec& reportSpec)
{
    m_ReportSpec = reportSpec;
}

VhFileSpec VhJobProcessingThread::GetReportSpec() const
{
    return m_ReportSpec;
}

void VhJobProcessingThread::Run()
{
    // Without its service the run ends naming the step that could not be made; the job itself
    // stays finished.
    if (m_Flags & Preview)
    {
        if (!m_MakePreview)
            VH_THROW_MSG(VhUndefProc, "The preview profile cannot be made in this program");
        m_MakePreview(m_ProfileSpec, (m_Flags & OverwritePreview) != 0);
    }
    if (m_Flags & (ReportPdf | ReportXml))
    {
        if (!m_WriteReport)
            VH_THROW_MSG(VhUndefProc, "The profile report cannot be made in this program");
        // Before any work on the report, so that the job fails at once with the folder named.
        VhFileSpec folder;
        folder.SetPath(m_ReportSpec.GetDirectory());
        if (!DirIsWritable(folder))
            VH_THROW_MSG(VhFileWriteFailed,
                         (m_UnwritableFolderText + " " + folder.GetNativePath()).CStr());
        m_WriteReport(m_ProfileSpec, m_ReportSpec);
    }
}
