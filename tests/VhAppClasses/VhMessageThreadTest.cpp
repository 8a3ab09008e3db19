/*
 * Plays both sides of the conversation between a controlling thread and a worker, which runs over
 * one request slot and one reply slot. PostMessage fills the first; the worker's next CheckStop,
 * SetProgress or SetText empties it and may leave an answer, which GetReply reads without removing
 * it. Most tests make the worker's calls on the test thread, so timing plays no part, and the last
 * one uses a real thread.
 */
#include "VhMessageThread.h"

#include "VhError.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

namespace
{
// The test thread plays the worker: it calls the worker's operations itself, so every step of
// the conversation happens in a known order.
class StepWorker : public VhProgressThread
{
public:
    void Run() override {}
};

// A worker that reports progress until it is stopped.
class LoopWorker : public VhProgressThread
{
public:
    // The thread has to end here, while "steps" still exists, since Run writes to it. This matters
    // when a test leaves early and has not stopped the worker itself.
    ~LoopWorker() override
    {
        if (IsRunning())
        {
            RequestStop();
            Stop();
        }
    }
    void Run() override
    {
        SetText("working");
        // The loop has no exit of its own: SetProgress throws once a stop is requested, and that
        // ends Run. The remainder keeps progress between 0 and 0.999.
        for (int64_t i = 0;; ++i)
        {
            SetProgress(double(i % 1000) / 1000.0);
            steps = i;
            std::this_thread::yield();
        }
    }
    std::atomic<int64_t> steps{0};
};
} // namespace

TEST(VhMessageThread, ProgressRequestIsAnsweredAtTheNextStopCheck)
{
    struct Row
    {
        const char* name;
        double progress;
        int32_t perMille;
    };
    // The reply carries progress times 1000 without rounding, so 0.4567 gives 456. Not-a-number
    // and 1e12 have rows because a plain cast to a 32-bit integer is undefined for both.
    const Row rows[] = {
        {"truncated toward zero", 0.4567, 456},
        {"just below one", 0.9999, 999},
        {"one", 1.0, 1000},
        {"zero", 0.0, 0},
        {"negative truncates toward zero", -0.0015, -1},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), 0},
        {"too large for 32 bits", 1e12, INT32_MAX},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        StepWorker worker;
        worker.SetText("step text");
        worker.PostMessage(VhCommMessage(VhThreadProgressMssg, 0, 0));
        EXPECT_TRUE(worker.IsMessagePending());
        worker.SetProgress(row.progress);
        EXPECT_FALSE(worker.IsMessagePending());
        const VhCommMessage reply = worker.GetReply();
        EXPECT_EQ(reply.GetCommand(), VhThreadProgressMssg);
        EXPECT_EQ(reply.GetTarget(), 0);
        EXPECT_EQ(reply.GetValue1(), row.perMille);
        EXPECT_EQ(reply.GetValue2(), 0);
        EXPECT_STREQ(reply.GetText().CStr(), "step text");
    }
}

TEST(VhMessageThread, PostWhilePendingIsDroppedAndReplyKeepsTheLastAnswer)
{
    StepWorker worker;
    worker.PostMessage(VhCommMessage(VhThreadProgressMssg, 0, 0));
    worker.SetProgress(0.25);
    EXPECT_EQ(worker.GetReply().GetValue1(), 250);

    worker.PostMessage(VhCommMessage(VhThreadProgressMssg, 0, 0));
    // Dropped: the stop request never reaches the worker.
    worker.PostMessage(VhCommMessage(VhThreadStopMssg, 0, 0));
    // The earlier answer, 250, is still there, because reading a reply does not empty its slot and
    // the new request has not been answered yet.
    EXPECT_EQ(worker.GetReply().GetValue1(), 250);
    worker.SetProgress(0.5);
    EXPECT_EQ(worker.GetReply().GetCommand(), VhThreadProgressMssg);
    EXPECT_EQ(worker.GetReply().GetValue1(), 500);
    EXPECT_FALSE(worker.IsStopRequested());
}

TEST(VhMessageThread, AWorkerThatNeverChecksNeverAnswers)
{
    StepWorker worker;
    worker.PostMessage(VhCommMessage(VhThreadProgressMssg, 0, 0));
    EXPECT_TRUE(worker.IsMessagePending());
    EXPECT_EQ(worker.GetReply().GetCommand(), 0);
    EXPECT_TRUE(worker.IsMessagePending());
}

TEST(VhMessageThread, StopRequestAnswersThenCancelsEveryLaterProgress)
{
    StepWorker worker;
    worker.SetProgress(0.3);
    worker.PostMessage(VhCommMessage(VhThreadStopMssg, 0, 0));
    EXPECT_EQ(VhErrorCodeOf([&] { worker.SetProgress(0.4); }), VhCancel);
    const VhCommMessage reply = worker.GetReply();
    EXPECT_EQ(reply.GetCommand(), VhThreadStopMssg);
    // The progress of 0.3 set earlier does not appear in the answer to a stop.
    EXPECT_EQ(reply.GetValue1(), 0);
    EXPECT_TRUE(reply.GetText().IsEmpty());
    EXPECT_FALSE(worker.IsMessagePending());
    // No request pending any more, yet the stop holds.
    EXPECT_EQ(VhErrorCodeOf([&] { worker.SetProgress(0.5); }), VhCancel);
    EXPECT_EQ(VhErrorCodeOf([&] { worker.CheckStop(); }), VhCancel);
}

TEST(VhMessageThread, OtherRequestsGetNoReplyButAreConsumed)
{
    StepWorker worker;
    worker.PostMessage(VhCommMessage(4711, 0, 0));
    worker.CheckStop();
    EXPECT_FALSE(worker.IsMessagePending());
    EXPECT_EQ(worker.GetReply().GetCommand(), 0);
}

TEST(VhMessageThread, TextChangesAreAnsweredAndRepliesShareNoBuffer)
{
    StepWorker worker;
    worker.PostMessage(VhCommMessage(VhThreadProgressMssg, 0, 0));
    worker.SetText("first");
    EXPECT_STREQ(worker.GetReply().GetText().CStr(), "first");
    const VhCommMessage a = worker.GetReply();
    const VhCommMessage b = worker.GetReply();
    // Compares addresses, not contents: both replies are alive here, so equal addresses would mean
    // a shared buffer.
    EXPECT_NE(a.GetText().CStr(), b.GetText().CStr());
}

TEST(VhMessageThread, ClearMessagesEmptiesBothSlots)
{
    StepWorker worker;
    worker.PostMessage(VhCommMessage(VhThreadProgressMssg, 0, 0));
    worker.SetProgress(0.1);
    // Now a reply and an unanswered request exist at the same time, and clearing must remove both.
    worker.PostMessage(VhCommMessage(VhThreadProgressMssg, 0, 0));
    worker.ClearMessages();
    EXPECT_FALSE(worker.IsMessagePending());
    EXPECT_EQ(worker.GetReply().GetCommand(), 0);
    worker.CheckStop();
    EXPECT_EQ(worker.GetReply().GetCommand(), 0);
}

TEST(VhMessageThread, BaseStopCheckOnlyClearsAndCancels)
{
    class Plain : public VhMessageThread
    {
    public:
        void Run() override {}
    } worker;
    worker.PostMessage(VhCommMessage(VhThreadProgressMssg, 0, 0));
    // The base class consumes the request but writes no answer, unlike VhProgressThread.
    worker.CheckStop();
    EXPECT_FALSE(worker.IsMessagePending());
    EXPECT_EQ(worker.GetReply().GetCommand(), 0);
    worker.RequestStop();
    EXPECT_EQ(VhErrorCodeOf([&] { worker.CheckStop(); }), VhCancel);
}

// The whole conversation with a real worker thread: progress replies arrive while it runs, and a
// stop request ends it with "VhCancel" recorded as its error.
TEST(VhMessageThread, ConversationWithARunningWorker)
{
    LoopWorker worker;
    worker.Start();
    int answers = 0;
    while (answers < 3)
    {
        // A request posted now would be dropped, so the loop waits until the last one is consumed.
        // On the first pass nothing is pending and the reply is still empty, so the loop goes
        // straight on to post.
        if (worker.IsMessagePending())
        {
            std::this_thread::yield();
            continue;
        }
        const VhCommMessage reply = worker.GetReply();
        if (reply.GetCommand() == VhThreadProgressMssg)
        {
            ++answers;
            EXPECT_GE(reply.GetValue1(), 0);
            EXPECT_LT(reply.GetValue1(), 1000);
            EXPECT_STREQ(reply.GetText().CStr(), "working");
        }
        worker.PostMessage(VhCommMessage(VhThreadProgressMssg, 0, 0));
    }
    // The stop request must find the slot empty. If it were dropped, the worker would never end
    // and the next loop would wait forever.
    while (worker.IsMessagePending())
        std::this_thread::yield();
    worker.PostMessage(VhCommMessage(VhThreadStopMssg, 0, 0));
    while (worker.IsRunning())
        std::this_thread::yield();
    worker.Stop();
    EXPECT_EQ(worker.GetError().GetCode(), VhCancel);
    // The answer to the stop can still be read after the thread has ended.
    EXPECT_EQ(worker.GetReply().GetCommand(), VhThreadStopMssg);
}
