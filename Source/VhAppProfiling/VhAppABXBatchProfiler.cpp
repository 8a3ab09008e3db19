/*
 * Runs a queue of profile computations in worker threads and keeps a window informed about them.
 * Jobs enter through AddJob; after that the queue moves only when messages reach HandleMessage,
 * which runs one pass unless a pass is already under way. A pass applies the command to the
 * selected jobs, collects and reports thread states, starts waiting jobs up to the thread limit
 * and drops removed ones. Later passes give a finished job its preview, then its report, then any
 * opening of results. Status bits in each job carry this progress from pass to pass.
 */
#include "VhAppABXBatchProfiler.h"

#include "AmbrixProfiler.h"
#include "VhApplication.h"
#include "VhBatchProfilerThreads.h"
#include "VhColors.h"
#include "VhCommandNames.h"
#include "VhDataBase.h"
#include "VhDebug.h"
#include "VhError.h"
#include "VhErrorText.h"
#include "VhGlobalData.h"
#include "VhICCProfile.h"
#include "VhLanguage.h"
#include "VhProfileList.h"
#include "VhProfilingSaveTools.h"
#include "VhSystem.h"

#include <cstdlib>
#include <memory>
#include <set>
#include <utility>

namespace
{
// Set by GetInstance and cleared by the closing window or the destructor, whichever comes first.
VhAppABXBatchProfiler* g_BatchProfiler = nullptr;
// The last id handed out. It is not reset when jobs or the window go, so an old id does not come
// to mean a newer job.
int32_t g_BatchJobCounter = 0;
// The last progress text of the status line.
VhString g_BatchLastProgress;
// What the last job to end left: the file it wrote, or why it failed.
VhString g_BatchLastOutcome;

// Opens the batch window; the message names the model's handle.
constexpr int32_t BatchWindowOpen = 6100;
// Both markers are negative, so the test for progress >= 0 in RunJobs picks out real per-mille
// figures.
constexpr int32_t BatchProgressText = -2;
constexpr int32_t BatchNoProgress = -1;
// Shows the profile manager; the selection of its profile follows.
constexpr int32_t BatchProfileManagerShow = 5312;
// File kinds of the report.
constexpr int32_t BatchReportKindPdf = 12;
constexpr int32_t BatchReportKindXml = 25;

bool BatchPreference(const char* path, bool defaultValue)
{
    VhApplication* application = VhGetApplication();
    VhDataBase* preferences = application ? application->GetPreferences() : nullptr;
    return preferences ? preferences->GetOrAddBool(path, defaultValue, true) : defaultValue;
}

// The name of the colour space of the profile the option names; empty when it names no file or
// the file is no profile.
VhString BatchProfileSpaceName(VhProfilerRef profiler, const char* key)
{
    VhString path;
    if (!VhReadProfilerOptionText(profiler, key, path)) return VhString();
    const VhFileSpec spec(path);
    if (!VhSystem::FileExists(spec)) return VhString();
    try
    {
        VhICCProfile profile;
        profile.ReadFile(spec, VhICCReadHeader);
        return VhColorTypeName(static_cast<VhColorType>(
            static_cast<const VhICCProfile&>(profile).GetHeader().colorSpace));
    }
    catch (const VhError& error)
    {
        // Logged and not passed on: AddJob asks for the label after the job is queued, and an
        // unreadable profile should cost the label only.
        VhDebugPrintf(3, "Batch job label: %s not read: %s\n", path.CStr(), error.GetText());
        return VhString();
    }
}

} // namespace

VhAppABXBatchProfiler* VhAppABXBatchProfiler::GetInstance()
{
    if (!g_BatchProfiler) g_BatchProfiler = new VhAppABXBatchProfiler();
    return g_BatchProfiler;
}

VhAppABXBatchProfiler* VhAppABXBatchProfiler::PeekInstance()
{
    return g_BatchProfiler;
}

VhAppABXBatchProfiler::VhAppABXBatchProfiler() : VhCommObject(0, true) {}

VhAppABXBatchProfiler::~VhAppABXBatchProfiler()
{
    // Cleared first, so PeekInstance no longer returns this object while its jobs are being ended.
    if (g_BatchProfiler == this) g_BatchProfiler = nullptr;
    RemoveAllJobs();
}

void VhAppABXBatchProfiler::SendToWindow(int32_t command, int32_t value1, const VhString& text,
                                         int32_t value2)
{
    SendToUI(VhCommMessage(command, GetPartner(), value1, text, value2));
}

void VhAppABXBatchProfiler::Supports(int32_t command, bool enabled)
{
    SendToWindow(VhSupportsCommand, command, VhString(""), enabled ? 1 : 0);
}

void VhAppABXBatchProfiler::OpenWindow()
{
    // A partner other than 0 means that the window is already open.
    if (GetPartner() != 0) return;
    // Set before the Supports calls below, because SendToWindow addresses its messages to the
    // partner.
    SetPartner(GetHandle());
    SendToUI(VhCommMessage(BatchWindowOpen, 0, GetHandle(), VhString(""), 0));
    Supports(VhABXBatchProfilerStart, false);
    Supports(VhABXBatchProfilerStop, false);
    Supports(VhABXBatchProfilerRemove, false);
    Supports(VhABXBatchProfilerOptions, false);
}

// Takes over the profiler once it has passed the null test: it is freed here if queueing fails and
// by EndJob otherwise, so the caller must not free it in either case.
void VhAppABXBatchProfiler::AddJob(VhProfilerRef profiler, const VhFileSpec& target,
                                   int32_t profileFormat, int32_t options, int32_t kind)
{
    if (!profiler) VH_THROW_MSG(VhArgErr, "No profiler was handed to the batch profiler");
    Job job;
    job.profiler = profiler;
    try
    {
        // These preferences go into the job's option bits when it is queued; SideWork reads the
        // preferences again when its own turn comes.
        if (BatchPreference("PrefsReportOptions/DoOpenReports", true)) options |= 1 << 7;
        if (BatchPreference("PrefsProfileOptions/DoOverwritePreviews", false)) options |= 1 << 8;
        job.profileSpec = target;
        job.profileFormat = profileFormat;
        job.kind = kind;
        job.status = Waiting;
        job.options = options;
        // The counter itself moves only after push_back has succeeded, so a failed attempt uses up
        // no id.
        job.id = g_BatchJobCounter + 1;
        m_Jobs.push_back(job);
    }
    catch (...)
    {
        VhFreeVhProfilerRef(profiler);
        throw;
    }
    g_BatchJobCounter = job.id;
    SendToWindow(VhABXBatchProfilerJob, job.id, target.GetFileName(), kind);
    SendToWindow(VhABXBatchProfilerJobInfo, job.id, target.GetPath(), 0);
    SendToWindow(VhABXBatchProfilerJobInfo, job.id, ColourSpaceLabel(profiler, kind), 1);
}

VhString VhAppABXBatchProfiler::ColourSpaceLabel(VhProfilerRef profiler, int32_t kind) const
{
    VhString src;
    VhString dst;
    VhString dstProfile;
    VhString profileType;
    // The types the window set, else those of the profiles the job starts from.
    if (!VhReadProfilerOptionText(profiler, "SrcType", src))
        src = BatchProfileSpaceName(profiler, "SrcProfile");
    VhReadProfilerOptionText(profiler, "DstType", dst);
    if (!VhReadProfilerOptionText(profiler, "DstProfile", dstProfile)) dst = src;
    if (dst.IsEmpty()) dst = BatchProfileSpaceName(profiler, "DstProfile");
    VhReadProfilerOptionText(profiler, "ProfileType", profileType);
    // A pair label needs both names: "RGB" and "CMYK" give "RGB-to-CMYK", while one missing name
    // gives "Unknown".
    const bool both = !src.IsEmpty() && !dst.IsEmpty();
    switch (kind)
    {
    case 1:
    case 3:
        if (profileType == "PreviewProfile") return "RGB";
        return both ? src + "-to-" + dst : VhString("Unknown");
    case 4:
        return both ? src + "-to-" + dst : VhString("Unknown");
    case 5:
        return src.IsEmpty() ? VhString("Unknown") : src;
    default:
        return "Unknown";
    }
}

int32_t VhAppABXBatchProfiler::HandleMessage(const VhCommMessage& message)
{
    if (GetPartner() == 0) return 0;
    // A message that arrives during a pass must not start another one: the running pass holds
    // references into m_Jobs, which an erase in a nested pass would invalidate.
    if (!m_Busy)
    {
        // A pass that fails leaves the next message its own pass.
        try
        {
            RunJobs(message);
        }
        catch (const VhError&)
        {
        }
    }
    // Start, stop and options need no case here, because the pass has already applied them to the
    // selected jobs.
    switch (message.GetCommand())
    {
    case VhCloseWindow:
        // Sent while the partner is still set, since that is the address of the message.
        SendToWindow(VhCloseWindow, 0, VhString(""), 0);
        RemoveAllJobs();
        SetPartner(0);
        if (g_BatchProfiler == this)
        {
            // The global pointer goes first, so the next GetInstance makes a new model. Release
            // comes last because it may destroy this object; no member is used after it.
            g_BatchProfiler = nullptr;
            Release();
        }
        break;
    case VhABXBatchProfilerJob:
        if (message.GetValue1() == -1) Select(message.GetText());
        break;
    case VhABXBatchProfilerRemove:
        SendToWindow(VhSupportsCommand, VhABXBatchProfilerOptions, VhString(""), 0);
        break;
    default:
        break;
    }
    return 0;
}

// Replaces the whole selection: every job is deselected first, and an empty text leaves it at
// that.
void VhAppABXBatchProfiler::Select(const VhString& ids)
{
    for (Job& job : m_Jobs)
        job.status &= ~Selected;
    if (ids.IsEmpty()) return;
    std::set<int32_t> chosen;
    const char* cursor = ids.CStr();
    while (*cursor)
    {
        char* end = nullptr;
        // Any text that is not a number is skipped one character at a time, so "3, 7" selects jobs
        // 3 and 7. Repeated ids collapse in the set, and unknown ones match no job.
        const long id = std::strtol(cursor, &end, 10);
        if (end == cursor)
        {
            ++cursor;
            continue;
        }
        chosen.insert(int32_t(id));
        cursor = end;
    }
    // The options sent below describe the first selected job in queue order, whatever the order of
    // the ids in the text.
    const Job* first = nullptr;
    for (Job& job : m_Jobs)
        if (chosen.count(job.id))
        {
            job.status |= Selected;
            if (!first) first = &job;
        }
    if (!first)
    {
        SendToWindow(VhSupportsCommand, VhABXBatchProfilerOptions, VhString(""), 0);
        return;
    }
    VhString actions;
    const auto add = [&actions](const char* action)
    {
        if (!actions.IsEmpty()) actions += "\n";
        actions += action;
    };
    // A waiting job is offered "eStopStr" and "eDeleteStr", a stopped one "eStartStr" and
    // "eDeleteStr", and a job that finished without being stopped only "eDeleteStr".
    const int32_t status = first->status;
    if (!(status & ToRemove) && (status & Stopped)) add("eStartStr");
    if (!(status & (Done | ToRemove | Stopped))) add("eStopStr");
    if (!(status & ToRemove)) add("eDeleteStr");
    // A finished job offers its profile to be shown, its folder opened and its report opened
    // once one is written, and the reports and previews its window allowed.
    int32_t word = 0;
    // ApplyCommand reads the same bit numbers when the window sends a request back. A successful
    // job gives 512 + 1024 = 1536, and an existing report file adds 64.
    if ((status & Done) && !(status & Failed)) word |= (1 << 9) | (1 << 10);
    if (first->reportSpec.HasFileName() && VhSystem::FileExists(first->reportSpec)) word |= 1 << 6;
    word |= first->options & ((1 << 12) | (1 << 13) | (1 << 14));
    SendToWindow(VhSupportsCommand, VhABXBatchProfilerOptions, actions, word);
}

bool VhAppABXBatchProfiler::HasRunningJob() const
{
    // Looks at the profile computations only; a running preview or report does not count.
    for (const Job& job : m_Jobs)
        if (job.profilerThread && job.profilerThread->IsRunning()) return true;
    return false;
}

void VhAppABXBatchProfiler::ApplyCommand(Job& job, const VhCommMessage& message)
{
    switch (message.GetCommand())
    {
    case VhABXBatchProfilerStart:
        // Only puts the job back in the queue; StartWaitingJobs starts the thread when there is
        // room.
        if (!(job.status & Done) && (job.status & Stopped))
            job.status = (job.status & ~Stopped) | Waiting;
        break;
    case VhABXBatchProfilerRemove:
        // Falls through to the stop, so that an unfinished job also gets Stopped and a running
        // body is asked to end. RemoveMarkedJobs relies on this: it drops only jobs that are
        // Stopped or Done.
        if (!(job.status & ToRemove)) job.status = (job.status & ~Waiting) | ToRemove;
        [[fallthrough]];
    case VhABXBatchProfilerStop:
        if (!(job.status & (Done | Stopped)))
        {
            job.status = (job.status & ~Waiting) | Stopped;
            if (job.profilerThread && job.profilerThread->IsRunning())
                job.profilerThread->RequestStop();
        }
        break;
    case VhABXBatchProfilerOptions:
        for (const int32_t request : {2, 3, 4, 6, 9, 10})
        {
            // Value 1 is a set of bits: 20 is 4 + 16, bits 2 and 4, and asks for a report and a
            // preview at once.
            if (!(message.GetValue1() & (1 << request))) continue;
            job.options |= 1 << request;
            job.status |= request <= 3 ? ReportToMake : request == 4 ? PreviewToMake : ResultToOpen;
        }
        break;
    default:
        break;
    }
}

// Returns false when the window's row should stay as it is. A running body is counted in every
// case, including one being stopped or deleted, because it still occupies a thread.
bool VhAppABXBatchProfiler::JobState(Job& job, int32_t& running, VhString& text, int32_t& progress)
{
    VhAmbrixProfilerThread* thread = job.profilerThread;
    if (thread && thread->IsRunning())
    {
        ++running;
        if (job.status & ToRemove)
        {
            progress = BatchProgressText;
            text = "Deleting...";
            return true;
        }
        if (job.status & Stopped)
        {
            progress = BatchProgressText;
            text = "Stopping...";
            return true;
        }
        // The last request is still unanswered, so there is nothing new to show.
        if (thread->IsMessagePending()) return false;
        // This reply answers the request of an earlier pass, and the next request is posted right
        // after it, so the figure shown lags behind. Before the first answer the command does not
        // match and progress stays at BatchNoProgress.
        const VhCommMessage reply = thread->GetReply();
        if (reply.GetCommand() == VhThreadProgressMssg) progress = reply.GetValue1();
        thread->PostMessage(VhCommMessage(VhThreadProgressMssg, 0, 0, VhString(""), 0));
        return true;
    }
    // The order of the branches is their priority: removal and stop win over waiting, the preview
    // comes before the report, and opening results comes after both. The masked comparisons
    // require the request and Done to be set and Failed to be clear in a single test.
    progress = BatchProgressText;
    if (job.status & ToRemove)
        text = "Deleting...";
    else if (job.status & Stopped)
        text = "Stopped.";
    else if (job.status & Waiting)
        text = "Waiting...";
    else if ((job.status & (PreviewToMake | Done | Failed)) == (PreviewToMake | Done))
        SideWork(job, true, text);
    else if ((job.status & (ReportToMake | Done | Failed)) == (ReportToMake | Done))
        SideWork(job, false, text);
    else if ((job.status & (ResultToOpen | Done | Failed)) == (ResultToOpen | Done))
    {
        // A failed job wrote no profile and no report: nothing to open. A request without an
        // outcome to show leaves the row as it is.
        progress = BatchNoProgress;
        try
        {
            text = OpenResult(job);
            if (!text.IsEmpty()) progress = BatchProgressText;
        }
        catch (const VhError& error)
        {
            progress = BatchProgressText;
            text = VhTranslateText("[!]") + " " + VhString(error.GetText()).Replace("\n", " -> ");
            EndSideThread(job);
        }
        // Cleared after a failure as well, otherwise the same error would come back on each pass.
        job.status &= ~ResultToOpen;
        return progress != BatchNoProgress;
    }
    else if (!thread)
        return false;
    else
    {
        // The body has ended: its outcome is the job's.
        job.status |= Done;
        // The thread is brought to its end before its error is read.
        thread->Stop();
        const VhError error = thread->GetError();
        if (error.GetCode() != 0)
        {
            // The user reads why, not the code; the code, file and line are in the log.
            text = VhTranslateText("[!]") + " " + VhErrorUserText(error);
            job.status |= Failed;
            g_BatchLastOutcome = text;
        }
        else
        {
            progress = 1000;
            // A new profile file has been written, so the profile list is out of date.
            VhProfileListMgr::Instance()->SetDirty(true);
            NoteWritten(job, job.profileSpec);
        }
        // A null pointer keeps later passes out of this branch, so the outcome is collected once.
        job.profilerThread = nullptr;
        thread->Release();
    }
    return true;
}

void VhAppABXBatchProfiler::RunJobs(const VhCommMessage& message)
{
    // Cleared on every way out, so that a failed pass does not end the later ones.
    struct BusyPass
    {
        explicit BusyPass(bool& flag) : busy(flag) { busy = true; }
        ~BusyPass() { busy = false; }
        bool& busy;
    } pass(m_Busy);

    // Taken before marked jobs are removed, so this pass's status line still counts them.
    const int32_t count = int32_t(m_Jobs.size());
    int32_t running = 0;
    for (Job& job : m_Jobs)
    {
        VhString text("");
        int32_t progress = BatchNoProgress;
        if (job.status & Selected) ApplyCommand(job, message);
        if (!JobState(job, running, text, progress)) continue;
        SendToWindow(VhABXBatchProfilerProgress, job.id, text, progress);
        // Whole percent, rounded down: 457 per mille is shown as "45%".
        if (progress >= 0) g_BatchLastProgress = VhString::Format("%d%%", int(progress / 10));
    }

    // Counted after the loop above, so jobs that ended in this very pass are included. A job adds
    // one to failed at most, however many of its failure bits are set.
    int32_t done = 0;
    int32_t failed = 0;
    for (const Job& job : m_Jobs)
    {
        if (job.status & Done) ++done;
        if (job.status & (Failed | SideFailed)) ++failed;
    }
    if (m_Jobs.empty())
    {
        g_BatchLastProgress = "";
        g_BatchLastOutcome = "";
    }
    else if (done == int32_t(m_Jobs.size()))
        g_BatchLastProgress =
            failed == 0 ? VhString("{{SUCCESS}}") : VhString::Format("%d {{FAILED}}", int(failed));

    // JobState counted only bodies that still run, so a slot freed in this pass is filled in the
    // same pass.
    StartWaitingJobs(running);

    VhString status = VhString::Format("< {{PROFILE}} %d/%d", int(done), int(count));
    if (!g_BatchLastProgress.IsEmpty()) status += " - " + g_BatchLastProgress;
    status += " >";
    if (!g_BatchLastOutcome.IsEmpty()) status += " " + g_BatchLastOutcome;
    SendToWindow(VhABXBatchProfilerStatus, 0, status, 0);
    SendButtons();
    // Last, because erasing moves the elements the loops above refer to.
    RemoveMarkedJobs();
}

void VhAppABXBatchProfiler::StartWaitingJobs(int32_t running)
{
    // With a limit of 2 and one body running, the first eligible job in queue order starts and the
    // rest keep waiting. Preview and report threads do not count towards the limit.
    const int32_t maxThreads = VhGlobalDataGetLong("MaxProfilerThreads", 1, true);
    for (Job& job : m_Jobs)
    {
        if (running >= maxThreads) break;
        if ((job.status & (Done | Stopped)) || !(job.status & Waiting)) continue;
        // Started again while its stopped body still runs: it waits for that body's end, which
        // would otherwise count as a failed computation.
        if (job.profilerThread && job.profilerThread->IsRunning()) continue;
        // The thread of a stopped run has ended; its profiler may be half-way changed.
        if (VhAmbrixProfilerThread* ended = std::exchange(job.profilerThread, nullptr))
        {
            ended->Stop();
            ended->Release();
        }
        // The options become work to do here, but JobState acts on it only once the computation is
        // Done without a failure.
        if (job.options & ((1 << 2) | (1 << 3))) job.status |= ReportToMake;
        if (job.options & (1 << 4)) job.status |= PreviewToMake;
        // The thread computes on a clone, so the job's own profiler stays as it was and a stopped
        // job can start afresh. The unique_ptr frees the clone if making the thread throws; after
        // that the thread has it.
        std::unique_ptr<AmbrixProfiler> copy(
            static_cast<const AmbrixProfiler*>(job.profiler)->Clone());
        job.profilerThread =
            new VhAmbrixProfilerThread(copy.get(), job.profileSpec, job.profileFormat, job.options);
        copy.release();
        job.profilerThread->Start();
        ++running;
        SendToWindow(VhABXBatchProfilerProgress, job.id, VhString("Starting..."),
                     BatchProgressText);
        // Cleared only after the start, so an exception on the way leaves the job waiting for a
        // later pass.
        job.status &= ~Waiting;
    }
}

void VhAppABXBatchProfiler::SendButtons()
{
    bool start = false;
    bool stop = false;
    bool remove = false;
    // The buttons reflect the whole selection: one stopped and one running job together enable
    // both start and stop.
    for (const Job& job : m_Jobs)
    {
        if (!(job.status & Selected) || (job.status & ToRemove)) continue;
        remove = true;
        if (job.status & Done) continue;
        if (job.status & Stopped)
            start = true;
        else
            stop = true;
    }
    Supports(VhABXBatchProfilerStart, start);
    Supports(VhABXBatchProfilerStop, stop);
    Supports(VhABXBatchProfilerRemove, remove);
}

void VhAppABXBatchProfiler::RemoveMarkedJobs()
{
    // The index stays put after an erase, because the next job has moved into that place.
    for (size_t index = 0; index < m_Jobs.size();)
    {
        Job& job = m_Jobs[index];
        // A body or side work that still runs keeps its job until it has ended: a thread is never
        // destroyed while it runs, and the pass does not wait for it.
        const bool bodyRuns = (job.profilerThread && job.profilerThread->IsRunning()) ||
                              (job.sideThread && job.sideThread->IsRunning());
        if (!(job.status & ToRemove) || bodyRuns || !(job.status & (Stopped | Done)))
        {
            ++index;
            continue;
        }
        // Copied first, because the reference no longer means this job after the erase.
        const int32_t id = job.id;
        EndJob(job);
        m_Jobs.erase(m_Jobs.begin() + std::ptrdiff_t(index));
        SendToWindow(VhABXBatchProfilerRemove, id, VhString(""), 0);
    }
}

// Called once per pass while the work is pending: the first call starts the thread, later ones
// report that it runs, and the call after its end collects the outcome. Preview and report share
// the one thread slot, so the report cannot start before the preview has been collected.
void VhAppABXBatchProfiler::SideWork(Job& job, bool preview, VhString& text)
{
    VhJobProcessingThread* thread = job.sideThread;
    if (!thread)
    {
        int32_t flags = 0;
        auto made = std::make_unique<VhJobProcessingThread>();
        if (preview)
        {
            flags = VhJobProcessingThread::Preview;
            // The side thread asks nothing: an existing preview is the user's to keep, asked
            // here before it starts.
            bool overwrite = BatchPreference("PrefsProfileOptions/DoOverwritePreviews", false);
            const VhFileSpec previewSpec = VhPreviewProfileSpec(job.profileSpec);
            if (!overwrite && VhSystem::FileExists(previewSpec))
            {
                if (!VhAskOverwriteFile(previewSpec))
                {
                    // Without this the next pass would ask the user the same question again.
                    job.status &= ~PreviewToMake;
                    job.options &= ~(1 << 4);
                    text = VhTranslateText("[!]") + " " +
                           VhTranslateText("Preview profile creation aborted.");
                    return;
                }
                overwrite = true;
            }
            if (overwrite) flags |= VhJobProcessingThread::OverwritePreview;
        }
        else
        {
            // Taken straight from the job's options, so the thread's two report flags have to stay
            // the same bits as options 2 and 3.
            flags =
                job.options & (VhJobProcessingThread::ReportPdf | VhJobProcessingThread::ReportXml);
            if (BatchPreference("PrefsReportOptions/DoOpenReports", true))
                flags |= VhJobProcessingThread::OpenReport;
            made->SetReportSpec(ReportSpecOf(job));
        }
        made->Setup(job.profileSpec, flags);
        // Handed to the job only when fully set up, so an exception before this line leaves the
        // job without a side thread.
        job.sideThread = made.release();
        job.sideThread->Start();
        return;
    }
    if (thread->IsRunning())
    {
        text = preview ? "Creating preview profile..." : "Creating report...";
        return;
    }
    thread->Stop();
    const VhError error = thread->GetError();
    // The request is cleared on success and on failure, so failed work is not repeated on every
    // pass; the user can ask for it again through the options.
    if (preview)
    {
        job.status &= ~PreviewToMake;
        job.options &= ~(1 << 4);
    }
    else
    {
        job.status &= ~ReportToMake;
        job.options &= ~((1 << 2) | (1 << 3));
    }
    if (error.GetCode() != 0)
    {
        text = VhTranslateText("[!]") + " " + VhErrorUserText(error);
        job.status |= SideFailed;
        g_BatchLastOutcome = text;
    }
    else
    {
        // A repeat that succeeds takes the job out of the failed count of the status line.
        job.status &= ~SideFailed;
        // The report's name is stored in the job as well, because Select and OpenResult look for
        // the file there.
        const VhFileSpec written = preview ? VhPreviewProfileSpec(job.profileSpec)
                                           : (job.reportSpec = thread->GetReportSpec());
        text = preview ? "Preview profile saved." : "Saved report.";
        NoteWritten(job, written);
        if (!preview && thread->OpensReport())
        {
            // A report that cannot be shown is told with its file, for the user to open by hand.
            try
            {
                VhSystem::ShellOpen(job.reportSpec);
            }
            catch (const VhError& error)
            {
                text = VhTranslateText("[!]") + " " + VhErrorUserText(error);
                g_BatchLastOutcome = text + " {{SAVED}} " + job.written;
            }
        }
    }
    EndSideThread(job);
}

void VhAppABXBatchProfiler::NoteWritten(Job& job, const VhFileSpec& file)
{
    // Files add up over the life of the job: a profile followed by its preview reads "{{SAVED}}
    // first, second".
    if (!job.written.IsEmpty()) job.written += ", ";
    job.written += file.GetNativePath();
    g_BatchLastOutcome = "{{SAVED}} " + job.written;
}

VhString VhAppABXBatchProfiler::OpenResult(Job& job)
{
    // Serves one request per call, in the order report, folder, profile manager. Each bit is
    // cleared before the call that may throw, and an empty return text tells JobState to leave the
    // row alone.
    if (job.options & (1 << 6))
    {
        job.options &= ~(1 << 6);
        VhSystem::ShellOpen(job.reportSpec);
        return "Report has been opened.";
    }
    else if (job.options & (1 << 10))
    {
        job.options &= ~(1 << 10);
        VhSystem::ShowInExplorer(job.profileSpec);
    }
    else if (job.options & (1 << 9))
    {
        job.options &= ~(1 << 9);
        SendToUI(VhCommMessage(BatchProfileManagerShow, 0, 0, VhString(""), 0));
        SendToUI(VhCommMessage(VhProfileMgrSelectProfile, 0, -1, job.profileSpec.GetFileName(), 0));
    }
    return VhString();
}

VhFileSpec VhAppABXBatchProfiler::ReportSpecOf(const Job& job)
{
    VhApplication* application = VhGetApplication();
    VhDataBase* preferences = application ? application->GetPreferences() : nullptr;
    VhString folder =
        preferences
            ? preferences->GetOrAddString("PrefsReportOptions/DefaultReportSavePath", "", true)
            : VhString();
    if (folder.IsEmpty())
    {
        const VhString name = VhGlobalDataGetBool("KelvanorOEM", false, false)
                                  ? VhTranslateText("AppNameFull", "Kelvanor Gorvi")
                                  : (application ? application->GetApplicationName() : VhString());
        folder = VhSystem::GetSpecialFolder(5) + "/" + name + "/Reports/";
    }
    // The folder cannot be empty here, as an empty preference was replaced above, so the index of
    // the last character is valid.
    if (folder.CStr()[folder.Length() - 1] != '/') folder += "/";
    const VhFileSpec directory(folder);
    // A folder that cannot be made is the report's failure, named when its work starts.
    try
    {
        if (!DirExists(directory)) VhSystem::CreateDirectoryTree(directory);
    }
    catch (const VhError& error)
    {
        VhDebugPrintf(3, "Report folder %s: %s\n", folder.CStr(), error.GetText());
    }
    VhFileSpec report(folder + job.profileSpec.GetBaseName());
    // Bit 3 alone decides the kind: with both report bits set the name gets the XML kind.
    report.SetFileKind((job.options & (1 << 3)) ? BatchReportKindXml : BatchReportKindPdf);
    // The report is written and opened under this name: it carries its kind's extension.
    report.ApplyTypeExtension();
    return report;
}

void VhAppABXBatchProfiler::EndSideThread(Job& job)
{
    if (VhJobProcessingThread* thread = job.sideThread)
    {
        // The job forgets the thread before releasing it, so it never keeps a pointer to a
        // released object.
        job.sideThread = nullptr;
        if (thread->IsRunning()) thread->RequestStop();
        thread->Release();
    }
}

// Gives up the threads and the profiler the job holds. RemoveMarkedJobs comes here only when
// neither thread runs; from RemoveAllJobs the call can block until a running body has reacted to
// its stop request.
void VhAppABXBatchProfiler::EndJob(Job& job)
{
    EndSideThread(job);
    if (VhAmbrixProfilerThread* thread = job.profilerThread)
    {
        job.profilerThread = nullptr;
        if (thread->IsRunning()) thread->RequestStop();
        // Releasing the thread waits for its body, which uses the thread object.
        thread->Release();
    }
    VhFreeVhProfilerRef(job.profiler);
    job.profiler = nullptr;
}

void VhAppABXBatchProfiler::RemoveAllJobs()
{
    // Each job is ended before the list is cleared, because the jobs hold their threads and
    // profilers as plain pointers.
    for (Job& job : m_Jobs)
        EndJob(job);
    m_Jobs.clear();
}
