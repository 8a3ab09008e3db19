/*
 * Runs small bodies on a VhThread and checks what the owner sees afterwards: the running and stop
 * flags, the recorded error and whether the body has ended. TestThread sets its own flag after the
 * base wrapper returns, so a test can tell a thread that reports itself stopped from one whose
 * body is really through. Atomic flags between test and body fix the order of events where it
 * matters. The last test compares the processor count with the affinity mask of the calling
 * thread.
 */
#include "VhThread.h"

#include "VhError.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>

#include <sched.h>

namespace
{
// A thread whose body is a function of the test; the end of every run is announced, also for a
// body that Stop or Kill gave up on.
class TestThread : public VhThread
{
public:
    explicit TestThread(std::function<void(TestThread&)> body) : m_Body(std::move(body)) {}

    void Run() override { m_Body(*this); }
    int32_t RunWrapper() override
    {
        // The flag is set only after the base wrapper has returned. Whoever sees it set can
        // therefore rely on the outcome having been recorded or dropped already.
        const int32_t result = VhThread::RunWrapper();
        ended = true;
        return result;
    }
    // Needed after Kill, or after a Stop that gave up: the body may still be using this object and
    // the locals its lambda captured, so the test must not leave their scope before the end.
    void WaitForEnd()
    {
        while (!ended)
            std::this_thread::yield();
    }

    std::atomic<bool> ended{false};

private:
    std::function<void(TestThread&)> m_Body;
};

void WaitFor(const std::atomic<bool>& flag)
{
    while (!flag)
        std::this_thread::yield();
}

// Called from inside a body, this makes it cooperative: it lasts exactly until the owner asks it
// to stop.
void WaitForStopRequest(TestThread& thread)
{
    while (!thread.IsStopRequested())
        std::this_thread::yield();
}
} // namespace

TEST(VhThread, RecordsHowTheBodyEnded)
{
    struct Row
    {
        const char* name;
        std::function<void(TestThread&)> body;
        int32_t code;
        const char* text;
    };
    // The text is not always the one thrown: a cancel thrown with "VhCancel" reads "Cancel", and a
    // thrown int, which carries no message, yields the name of the unexpected error.
    const Row rows[] = {
        {"returns normally", [](TestThread&) {}, 0, ""},
        {"throws a VhError",
         [](TestThread&) { throw VhError(VhFormatErr, "bad chart", __FILE__, __LINE__); },
         VhFormatErr, "bad chart"},
        {"throws a standard exception",
         [](TestThread&) { throw std::runtime_error("disk on fire"); }, VhUnexpectedErr,
         "disk on fire"},
        {"throws something else", [](TestThread&) { throw 42; }, VhUnexpectedErr,
         "VhUnexpectedErr"},
        {"cancels itself",
         [](TestThread&) { throw VhError(VhCancel, "VhCancel", __FILE__, __LINE__); }, VhCancel,
         "Cancel"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        TestThread thread(row.body);
        thread.Start();
        // No stop was requested, so this waits for the body, and the checks below cannot run ahead
        // of it.
        thread.Stop();
        EXPECT_TRUE(thread.ended);
        EXPECT_FALSE(thread.IsRunning());
        EXPECT_FALSE(thread.IsStopRequested());
        const VhError error = thread.GetError();
        EXPECT_EQ(error.GetCode(), row.code);
        EXPECT_STREQ(error.GetText(), row.text);
    }
}

TEST(VhThread, PollingIsRunningSeesTheEnd)
{
    TestThread thread([](TestThread&) { throw VhError(VhFormatErr, "x", __FILE__, __LINE__); });
    thread.Start();
    // Nothing but the flag is awaited here. The error must already be stored when IsRunning turns
    // false, or the next line could read the old code.
    while (thread.IsRunning())
        std::this_thread::yield();
    EXPECT_EQ(thread.GetError().GetCode(), VhFormatErr);
}

TEST(VhThread, StartAgainClearsTheError)
{
    std::atomic<int> runs{0};
    TestThread thread(
        [&runs](TestThread&)
        {
            // Only the first run throws, so a code of 0 after the second shows that Start dropped
            // the earlier error.
            if (++runs == 1) throw VhError(VhFormatErr, "first", __FILE__, __LINE__);
        });
    thread.Start();
    thread.Stop();
    EXPECT_EQ(thread.GetError().GetCode(), VhFormatErr);
    thread.Start();
    thread.Stop();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(thread.GetError().GetCode(), 0);
}

TEST(VhThread, StopOfAnIdleThreadReturnsAtOnce)
{
    TestThread thread([](TestThread&) {});
    // A request made while nothing runs must not linger, or it would reach the next body.
    thread.RequestStop();
    thread.Stop();
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_FALSE(thread.IsStopRequested());
    EXPECT_FALSE(thread.ended);
}

TEST(VhThread, StopWithoutRequestWaitsForTheBody)
{
    std::atomic<bool> finished{false};
    TestThread thread(
        [&finished](TestThread&)
        {
            // The delay makes it very likely that Stop is called while the body is still busy;
            // finished is set as its last act.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            finished = true;
        });
    thread.Start();
    thread.Stop();
    EXPECT_TRUE(finished);
    EXPECT_FALSE(thread.IsRunning());
}

TEST(VhThread, StopAfterRequestEndsACooperativeBody)
{
    std::atomic<bool> started{false};
    TestThread thread(
        [&started](TestThread& self)
        {
            started = true;
            WaitForStopRequest(self);
            throw VhError(VhCancel, "VhCancel", __FILE__, __LINE__);
        });
    thread.Start();
    // Without this wait the request could arrive before the body was entered, and IsRunning would
    // be checked too early to mean anything.
    WaitFor(started);
    EXPECT_TRUE(thread.IsRunning());
    thread.RequestStop();
    thread.Stop();
    EXPECT_TRUE(thread.ended);
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_FALSE(thread.IsStopRequested());
    EXPECT_EQ(thread.GetError().GetCode(), VhCancel);
}

TEST(VhThread, StopAfterRequestGivesUpOnABodyThatDoesNotListen)
{
    std::atomic<bool> release{false};
    std::atomic<bool> started{false};
    TestThread thread(
        [&](TestThread& self)
        {
            started = true;
            // release is set only after Stop has returned, so Stop can come back only by giving up
            // on the body.
            while (!release)
                std::this_thread::yield();
            // It still sees the stop request after Stop gave up on it.
            if (self.IsStopRequested())
                throw VhError(VhFormatErr, "late outcome", __FILE__, __LINE__);
        });
    thread.SetStopWait(20);
    thread.Start();
    WaitFor(started);
    thread.RequestStop();
    thread.Stop();
    EXPECT_FALSE(thread.ended);
    EXPECT_FALSE(thread.IsRunning());
    release = true;
    // The late error has been thrown by the time this returns, so the check below really tests
    // that it was ignored.
    thread.WaitForEnd();
    // The outcome of a body given up on is not recorded, and the flags stay cleared.
    EXPECT_EQ(thread.GetError().GetCode(), 0);
    EXPECT_FALSE(thread.IsRunning());

    // The next start runs normally.
    thread.ended = false;
    // With release set the body leaves its loop at once, and with no stop requested it does not
    // throw, so the expected code is 0.
    release = true;
    thread.Start();
    thread.Stop();
    EXPECT_TRUE(thread.ended);
    EXPECT_EQ(thread.GetError().GetCode(), 0);
}

TEST(VhThread, KillReturnsAtOnceWithCancel)
{
    std::atomic<bool> started{false};
    TestThread thread(
        [&started](TestThread& self)
        {
            started = true;
            WaitForStopRequest(self);
            throw VhError(VhFormatErr, "outcome after the kill", __FILE__, __LINE__);
        });
    thread.Start();
    WaitFor(started);
    thread.Kill();
    EXPECT_FALSE(thread.IsRunning());
    // The body throws VhFormatErr only after the kill. Waiting for it shows that the late error
    // does not replace the cancel that Kill recorded.
    thread.WaitForEnd();
    const VhError error = thread.GetError();
    EXPECT_EQ(error.GetCode(), VhCancel);
    EXPECT_STREQ(error.GetText(), "Unknown");
    EXPECT_FALSE(thread.IsRunning());
}

TEST(VhThread, KillRightAfterStartLeavesItStopped)
{
    // Repeated because the timing varies: the kill may come before or after the body is entered.
    // In both cases the body has to see the stop request, or WaitForEnd would spin forever.
    for (int i = 0; i < 20; ++i)
    {
        SCOPED_TRACE(i);
        TestThread thread([](TestThread& self) { WaitForStopRequest(self); });
        thread.Start();
        thread.Kill();
        thread.WaitForEnd();
        EXPECT_FALSE(thread.IsRunning());
        EXPECT_EQ(thread.GetError().GetCode(), VhCancel);
    }
}

TEST(VhThread, KillOfAnIdleThreadSetsCancel)
{
    TestThread thread([](TestThread&) {});
    thread.Kill();
    EXPECT_EQ(thread.GetError().GetCode(), VhCancel);
    EXPECT_FALSE(thread.IsRunning());
    // The cancel belongs to the past kill; a new start runs the body and clears it.
    thread.Start();
    thread.Stop();
    EXPECT_TRUE(thread.ended);
    EXPECT_EQ(thread.GetError().GetCode(), 0);
}

TEST(VhThread, FinishObjectIsToldAndAnswers)
{
    class Finish : public VhThreadFinish
    {
    public:
        int32_t ThreadFinished(VhThread* thread) override
        {
            finished = thread;
            // Read inside the callback, this shows that the running flag is already cleared when
            // the finish object is told.
            running = thread->IsRunning();
            return 17;
        }
        VhThread* finished = nullptr;
        bool running = true;
    };
    Finish finish;
    TestThread thread([](TestThread&) {});
    thread.SetParam(&finish);
    thread.Start();
    thread.Stop();
    EXPECT_EQ(finish.finished, &thread);
    EXPECT_FALSE(finish.running);
    // Called directly, the wrapper answers what the finish object says.
    EXPECT_EQ(thread.VhThread::RunWrapper(), 17);
    thread.SetParam(nullptr);
    EXPECT_EQ(thread.VhThread::RunWrapper(), 0);
}

TEST(VhThread, AnswersItsClassName)
{
    TestThread thread([](TestThread&) {});
    // TestThread does not override the class name, so it answers as its base does; CastTo accepts
    // the base classes too and gives null for an unrelated one.
    EXPECT_STREQ(thread.ClassName(), "VhThread");
    EXPECT_EQ(thread.CastTo("VhThread"), static_cast<void*>(&thread));
    EXPECT_NE(thread.CastTo("VhObject"), nullptr);
    EXPECT_EQ(thread.CastTo("VhTrafo"), nullptr);
}

TEST(VhThreadEntry, NullParameterDoesNothing)
{
    EXPECT_EQ(VhThreadEntry(nullptr), 0u);
}

// A thread pinned to one processor counts one, whatever the machine has; unpinned, it counts its
// whole mask again.
TEST(VhProcessorCount, FollowsTheAffinityMask)
{
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof(all), &all), 0);
    EXPECT_EQ(VhProcessorCount(), CPU_COUNT(&all));
    int32_t first = 0;
    // Processor 0 need not be in the mask: with a mask of 2 and 3 this stops at 2.
    while (!CPU_ISSET(first, &all))
        ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
    const int32_t pinned = VhProcessorCount();
    // The mask is restored before the pinned count is judged, so later tests in this process do
    // not stay on one processor.
    ASSERT_EQ(sched_setaffinity(0, sizeof(all), &all), 0);
    EXPECT_EQ(pinned, 1);
    EXPECT_EQ(VhProcessorCount(), CPU_COUNT(&all));
}
