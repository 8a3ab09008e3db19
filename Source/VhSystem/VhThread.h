#pragma once

#include "VhError.h"
#include "VhObject.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

class VhThread;

// Told when a thread's body has ended; its answer becomes the result of the body wrapper.
class VhThreadFinish
{
public:
    virtual int32_t ThreadFinished(VhThread* thread) = 0;
    virtual ~VhThreadFinish() = default;
};

// The system thread behind a VhThread. A thread cannot be ended from outside safely here, so
// stopping is cooperative: the owner can only wait, with or without a bound.
class VhThreadObj
{
public:
    virtual ~VhThreadObj() = default;
    // Starts a system thread running VhThreadEntry(thread); an earlier one is waited for first.
    virtual void Create(VhThread* thread) = 0;
    // Waits without limit for the end of the system thread (nothing when none runs).
    virtual void Wait() = 0;
    // Waits at most ms milliseconds; true when no system thread is running any more.
    virtual bool WaitFor(int32_t ms) = 0;
};

class VhWinThreadObj : public VhThreadObj
{
public:
    VhWinThreadObj() = default;
    VhWinThreadObj(const VhWinThreadObj&) = delete;
    VhWinThreadObj& operator=(const VhWinThreadObj&) = delete;
    // Waits for a running system thread: it may still use its VhThread.
    ~VhWinThreadObj() override;

    void Create(VhThread* thread) override;
    void Wait() override;
    bool WaitFor(int32_t ms) override;

private:
    std::thread m_Thread;
    std::mutex m_Mutex;
    std::condition_variable m_Ended;
    bool m_Done = true;
};

// Base of every worker thread: Run is the body. The body polls IsStopRequested and leaves (worker
// classes throw "VhCancel"); the error that ends the body is kept for the owner. The object must
// stay alive while its body runs.
class VhThread : public VhObject
{
public:
    VhThread();
    VhThread(const VhThread&) = delete;
    VhThread& operator=(const VhThread&) = delete;
    ~VhThread() override;

    VH_CAST_CLASS(VhThread, VhObject)

    // Never throws: every failure lands in the error record.
    virtual void Start();
    // Without a stop request waits for the body's end; after RequestStop waits at most the stop
    // wait for the body to notice and otherwise leaves it to end by itself, ignored.
    virtual void Stop();
    // Returns at once; the body is told to stop and its outcome is ignored. Error "VhCancel".
    virtual void Kill();
    virtual void RequestStop();
    virtual void SetParam(VhThreadFinish* finish);
    // The body of the system thread: runs Run and records how it ended.
    virtual int32_t RunWrapper();
    virtual void Run() = 0;

    bool IsRunning() const { return m_Running; }
    // True after RequestStop, and after Stop or Kill gave up on a body still running.
    bool IsStopRequested() const { return m_StopRequested || m_Abandoned; }
    VhError GetError() const;
    // The bound of Stop after RequestStop, in milliseconds (default 5000).
    void SetStopWait(int32_t ms) { m_StopWaitMs = ms; }

private:
    void SetError(const VhError& error);
    // Gives up on the present body: it keeps seeing a stop request and leaves no trace.
    void Abandon();

    std::atomic<bool> m_Running{false};
    std::atomic<bool> m_StopRequested{false};
    // Set when the owner no longer waits for the present body: it keeps seeing a stop request and
    // its outcome is not recorded.
    std::atomic<bool> m_Abandoned{false};
    mutable std::mutex m_ErrorMutex;
    VhError m_Error;
    std::atomic<VhThreadFinish*> m_Finish{nullptr};
    VhThreadObj* m_ThreadObj;
    std::atomic<int32_t> m_StopWaitMs{5000};
};

// Start routine of every system thread: runs the body of the VhThread given (when not null).
uint32_t VhThreadEntry(void* parameter);

// Processors this process may run on: those of its affinity mask (so a pinned process counts
// one), at least 1.
int32_t VhProcessorCount();
