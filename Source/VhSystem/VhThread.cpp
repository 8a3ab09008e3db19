#include "VhThread.h"

#include "VhDebug.h"

#include <chrono>
#include <exception>

#include <sched.h>

VhWinThreadObj::~VhWinThreadObj()
{
    // A thread that releases its own last reference cannot wait for itself.
    if (m_Thread.joinable() && m_Thread.get_id() == std::this_thread::get_id())
        m_Thread.detach();
    else
        Wait();
}

void VhWinThreadObj::Create(VhThread* thread)
{
    if (m_Thread.joinable() && m_Thread.get_id() == std::this_thread::get_id())
        VH_THROW_MSG(VhUnexpectedErr, "A thread cannot start itself again");
    Wait();
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Done = false;
    }
    try
    {
        m_Thread = std::thread(
            [this, thread]
            {
                VhThreadEntry(thread);
                std::lock_guard<std::mutex> lock(m_Mutex);
                m_Done = true;
                m_Ended.notify_all();
            });
    }
    catch (...)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Done = true;
        throw;
    }
}

void VhWinThreadObj::Wait()
{
    if (m_Thread.joinable() && m_Thread.get_id() != std::this_thread::get_id()) m_Thread.join();
}

bool VhWinThreadObj::WaitFor(int32_t ms)
{
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        if (!m_Ended.wait_for(lock, std::chrono::milliseconds(ms > 0 ? ms : 0),
                              [this] { return m_Done; }))
            return false;
    }
    // The body has ended; only the return of the system thread is left.
    Wait();
    return true;
}

uint32_t VhThreadEntry(void* parameter)
{
    // Only a failure to record the outcome (no memory) can get here; a system thread must not end
    // the process for it.
    try
    {
        if (parameter) static_cast<VhThread*>(parameter)->RunWrapper();
    }
    catch (...)
    {
    }
    return 0;
}

VhThread::VhThread() : m_ThreadObj(new VhWinThreadObj) {}

VhThread::~VhThread()
{
    // The owner should have waited; a body still running is asked to stop and waited for, since
    // it uses this object.
    m_Abandoned = true;
    delete m_ThreadObj;
}

void VhThread::SetError(const VhError& error)
{
    std::lock_guard<std::mutex> lock(m_ErrorMutex);
    m_Error = error;
}

VhError VhThread::GetError() const
{
    std::lock_guard<std::mutex> lock(m_ErrorMutex);
    return m_Error;
}

void VhThread::Start()
{
    try
    {
        SetError(VhError());
        if (!m_ThreadObj)
        {
            m_Running = false;
            SetError(VhError(VhUnexpectedErr, "VhUnexpectedErr", __FILE__, __LINE__));
            return;
        }
        // A body that an earlier Stop or Kill gave up on must end before the next one starts.
        m_ThreadObj->Wait();
        m_Abandoned = false;
        m_Running = true;
        m_ThreadObj->Create(this);
    }
    catch (const VhError& error)
    {
        m_Running = false;
        SetError(error);
    }
    catch (const std::exception& error)
    {
        m_Running = false;
        SetError(VhError(VhUnexpectedErr, error.what(), __FILE__, __LINE__));
    }
    catch (...)
    {
        m_Running = false;
        SetError(VhError(VhUnexpectedErr, "VhUnexpectedErr", __FILE__, __LINE__));
    }
}

void VhThread::Stop()
{
    // A body that has just ended may still be telling its finish object: its system thread is
    // waited for too, unless Stop or Kill gave up on it.
    if (m_ThreadObj && !m_Running && !m_Abandoned)
        m_ThreadObj->Wait();
    else if (m_ThreadObj && m_Running)
    {
        if (!m_StopRequested)
            m_ThreadObj->Wait();
        else if (!m_ThreadObj->WaitFor(m_StopWaitMs))
        {
            Abandon();
            VhDebugPrintf(0, "Thread %s did not stop within %d ms\n", ClassName(),
                          static_cast<int>(m_StopWaitMs));
        }
    }
    m_Running = false;
    m_StopRequested = false;
}

void VhThread::Kill()
{
    Abandon();
    SetError(VhError(VhCancel, nullptr, nullptr, 0));
}

void VhThread::Abandon()
{
    // Under the error lock, so that a body just starting cannot set the running flag again.
    std::lock_guard<std::mutex> lock(m_ErrorMutex);
    m_Abandoned = true;
    m_Running = false;
    m_StopRequested = false;
}

void VhThread::RequestStop()
{
    m_StopRequested = true;
}

void VhThread::SetParam(VhThreadFinish* finish)
{
    m_Finish = finish;
}

int32_t VhThread::RunWrapper()
{
    {
        std::lock_guard<std::mutex> lock(m_ErrorMutex);
        if (!m_Abandoned) m_Running = true;
    }
    bool failed = true;
    VhError outcome;
    try
    {
        Run();
        failed = false;
    }
    catch (const VhError& error)
    {
        outcome = error;
    }
    catch (const std::exception& error)
    {
        outcome = VhError(VhUnexpectedErr, error.what(), __FILE__, __LINE__);
    }
    catch (...)
    {
        outcome = VhError(VhUnexpectedErr, "VhUnexpectedErr", __FILE__, __LINE__);
    }
    {
        // A body given up on by Stop or Kill leaves no trace, as if it had been ended outright.
        std::lock_guard<std::mutex> lock(m_ErrorMutex);
        if (m_Abandoned) return 0;
        if (failed) m_Error = outcome;
    }
    m_Running = false;
    m_StopRequested = false;
    VhThreadFinish* finish = m_Finish;
    return finish ? finish->ThreadFinished(this) : 0;
}

int32_t VhProcessorCount()
{
    cpu_set_t mask;
    CPU_ZERO(&mask);
    if (sched_getaffinity(0, sizeof(mask), &mask) == 0 && CPU_COUNT(&mask) > 0)
        return CPU_COUNT(&mask);
    const unsigned count = std::thread::hardware_concurrency();
    return count > 0 ? int32_t(count) : 1;
}
