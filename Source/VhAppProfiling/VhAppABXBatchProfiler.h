#pragma once

#include "VhBatchJobQueue.h"
#include "VhCommObject.h"
#include "VhFileSpec.h"
#include "VhString.h"

#include <cstdint>
#include <vector>

class VhAmbrixProfilerThread;
class VhJobProcessingThread;

// The engine's model of the batch job list: windows hand it prepared profilers, it computes them
// in worker threads, at most "MaxProfilerThreads" at a time, and shows each job as a row of the
// batch window. It never waits for a worker: every message makes one pass over the jobs, which
// polls the threads and moves the jobs on. Main thread only.
class VhAppABXBatchProfiler : public VhCommObject, public VhBatchJobQueue
{
public:
    // Status bits of a job.
    static constexpr int32_t Done = 1 << 0;
    static constexpr int32_t Stopped = 1 << 1;
    static constexpr int32_t Selected = 1 << 2;
    static constexpr int32_t Waiting = 1 << 3;
    static constexpr int32_t ToRemove = 1 << 4;
    static constexpr int32_t ReportToMake = 1 << 5;
    static constexpr int32_t PreviewToMake = 1 << 6;
    static constexpr int32_t ResultToOpen = 1 << 7;
    static constexpr int32_t Failed = 1 << 8;
    // Its report or preview profile failed: the job counts as failed on the status line until a
    // later one is made.
    static constexpr int32_t SideFailed = 1 << 9;

    struct Job
    {
        // The profiler as it was queued: every start computes a copy of it, because a stopped
        // computation may have changed the profiler it used.
        VhProfilerRef profiler = nullptr;
        VhFileSpec profileSpec;
        VhAmbrixProfilerThread* profilerThread = nullptr;
        // The thread making the job's report or preview profile.
        VhJobProcessingThread* sideThread = nullptr;
        VhFileSpec reportSpec;
        // Every file the job wrote, with its folder, in the order written.
        VhString written;
        int32_t profileFormat = 0;
        int32_t kind = 0;
        int32_t status = 0;
        int32_t options = 0;
        int32_t id = 0;
    };

    // The process-wide batch profiler, made on first use.
    static VhAppABXBatchProfiler* GetInstance();
    // The process-wide one when it exists, else null.
    static VhAppABXBatchProfiler* PeekInstance();

    // Ends every job, joining the threads that still run.
    ~VhAppABXBatchProfiler() override;

    void OpenWindow() override;
    void AddJob(VhProfilerRef profiler, const VhFileSpec& target, int32_t profileFormat,
                int32_t options, int32_t kind) override;
    int32_t HandleMessage(const VhCommMessage& message) override;
    // Asks every thread to stop, waits for it and frees every job.
    virtual void RemoveAllJobs();
    // One pass of the job state machine for the message.
    virtual void RunJobs(const VhCommMessage& message);

    const std::vector<Job>& GetJobs() const { return m_Jobs; }
    // True while a profiler thread computes.
    bool HasRunningJob() const;

private:
    VhAppABXBatchProfiler();

    void SendToWindow(int32_t command, int32_t value1, const VhString& text, int32_t value2);
    void Supports(int32_t command, bool enabled);
    void ApplyCommand(Job& job, const VhCommMessage& message);
    // The row's text and progress for this pass; false when the row is left as it is.
    bool JobState(Job& job, int32_t& running, VhString& text, int32_t& progress);
    // The report or preview of a finished job, one pass at a time: starts its side thread, shows
    // it working, then takes its outcome.
    static void SideWork(Job& job, bool preview, VhString& text);
    // The file joins the job's written ones, all of which the status line names.
    static void NoteWritten(Job& job, const VhFileSpec& file);
    // Carries out the first open request of a finished job; the row's text, or empty.
    VhString OpenResult(Job& job);
    static VhFileSpec ReportSpecOf(const Job& job);
    // Stops and releases the job's side thread, waiting for its body.
    static void EndSideThread(Job& job);
    void StartWaitingJobs(int32_t running);
    void SendButtons();
    void RemoveMarkedJobs();
    void Select(const VhString& ids);
    // Stops the job's thread, waiting for its body, and frees the job.
    static void EndJob(Job& job);
    VhString ColourSpaceLabel(VhProfilerRef profiler, int32_t kind) const;

    std::vector<Job> m_Jobs;
    bool m_Busy = false;
};
