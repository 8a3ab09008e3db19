/*
 * Implements a one-request mailbox between a main thread and a worker, and a worker that answers
 * progress and stop requests from it. Posting fills the slot and sets the atomic flag; the
 * progress worker sees the flag in CheckStop, stores its reply under the mutex and only then
 * clears the flag. A stop ends the worker's body as an exception.
 */
#include "VhMessageThread.h"

#include "VhError.h"

#include <cstdint>

namespace
{
VhCommMessage DetachedCopy(const VhCommMessage& message)
{
    return VhCommMessage(message.GetCommand(), message.GetTarget(), message.GetValue1(),
                         VhDetachedText(message.GetText()), message.GetValue2());
}

[[noreturn]] void ThrowCancel()
{
    throw VhError(VhCancel, "VhCancel", __FILE__, __LINE__);
}
} // namespace

int32_t VhProgressPerMille(double fraction)
{
    const double value = fraction * 1000.0;
    // NaN is the one value unequal to itself. It and the out-of-range values are dealt with before
    // the cast, which is undefined for them; 0.4567 gives 456.
    if (!(value == value)) return 0;
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    return int32_t(value);
}

VhString VhDetachedText(const VhString& text)
{
    return VhString(text.CStr(), text.Length(), text.IsByteMode());
}

VhMessageThread::VhMessageThread() : m_Mutex(VhCreateMutex()) {}

VhMessageThread::~VhMessageThread()
{
    // The body uses the mailbox; it must not outlive it.
    if (IsRunning())
    {
        RequestStop();
        Stop();
    }
    VhCloseHandle(m_Mutex);
}

bool VhMessageThread::IsMessagePending()
{
    return m_Pending;
}

void VhMessageThread::PostMessage(const VhCommMessage& message)
{
    if (m_Pending) return;
    VhMutexLock lock(m_Mutex);
    // Tested again under the lock, as another post may have filled the slot since the first test.
    if (m_Pending) return;
    m_Request = DetachedCopy(message);
    m_Pending = true;
}

VhCommMessage VhMessageThread::GetReply()
{
    VhMutexLock lock(m_Mutex);
    return DetachedCopy(m_Reply);
}

void VhMessageThread::ClearMessages()
{
    VhMutexLock lock(m_Mutex);
    m_Pending = false;
    m_Request = VhCommMessage();
    m_Reply = VhCommMessage();
}

void VhMessageThread::CheckStop()
{
    m_Pending = false;
    if (IsStopRequested()) ThrowCancel();
}

void VhProgressThread::CheckStop()
{
    if (m_Pending)
    {
        VhMutexLock lock(m_Mutex);
        if (m_Pending)
        {
            switch (m_Request.GetCommand())
            {
            case VhThreadProgressMssg:
                m_Reply = VhCommMessage(VhThreadProgressMssg, 0, VhProgressPerMille(m_Progress),
                                        VhDetachedText(m_ProgressText), 0);
                break;
            case VhThreadStopMssg:
                m_Reply = VhCommMessage(VhThreadStopMssg, 0, 0, VhString(""), 0);
                // Only records the stop; the base CheckStop below throws once the reply is stored
                // and the lock released.
                RequestStop();
                break;
            default:
                break;
            }
            m_Pending = false;
        }
    }
    VhMessageThread::CheckStop();
}

void VhProgressThread::SetProgress(double fraction)
{
    if (IsStopRequested()) ThrowCancel();
    m_Progress = fraction;
    if (m_Pending) CheckStop();
}

void VhProgressThread::SetText(const VhString& text)
{
    if (!(text == m_ProgressText))
    {
        VhMutexLock lock(m_Mutex);
        m_ProgressText = VhDetachedText(text);
    }
    if (m_Pending) CheckStop();
}
