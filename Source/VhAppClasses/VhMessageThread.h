#pragma once

#include "VhCommMessage.h"
#include "VhCommandNames.h"
#include "VhMutex.h"
#include "VhProgress.h"
#include "VhString.h"
#include "VhThread.h"

#include <atomic>
#include <cstdint>

// A worker thread with a one-slot mailbox: the main thread posts one request at a time, the worker
// answers it into the reply slot at its next CheckStop. Request and reply live under the thread's
// mutex; the pending flag is read by both threads without it.
class VhMessageThread : public VhThread
{
public:
    VhMessageThread();
    // The body must have ended: a running worker is asked to stop and waited for.
    ~VhMessageThread() override;

    virtual bool IsMessagePending();
    // Main thread: dropped while a request is pending.
    virtual void PostMessage(const VhCommMessage& message);
    // Main thread: a copy whose text shares no buffer with the thread's record.
    virtual VhCommMessage GetReply();
    virtual void ClearMessages();
    // Worker: clears the pending flag; throws "VhCancel" when a stop was requested.
    virtual void CheckStop();

protected:
    std::atomic<bool> m_Pending{false};
    VhCommMessage m_Request;
    VhCommMessage m_Reply;
    VhMutex* m_Mutex;
};

// A worker that reports progress through the mailbox: 13000 is answered with the progress in per
// mille and the progress text, 13001 with an empty reply and a stop.
class VhProgressThread : public VhMessageThread, public VhProgress
{
public:
    void CheckStop() override;
    // Throws "VhCancel" at once when a stop was requested.
    void SetProgress(double fraction) override;
    void SetText(const VhString& text) override;

    double GetCurrentProgress() const { return m_Progress; }

protected:
    // Written and read by the worker only.
    double m_Progress = 0.0;
    VhString m_ProgressText;
};

// fraction x 1000 truncated toward zero, clamped to 32 bits; NaN gives 0.
int32_t VhProgressPerMille(double fraction);

// A copy of the text with a buffer of its own.
VhString VhDetachedText(const VhString& text);
