#include "VhSplitRun.h"

#include "VhError.h"
#include "VhTestSupport.h"
#include "VhThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include <unistd.h>

namespace
{
// Far more pieces than the workers can take while the caller notices an error.
constexpr int32_t kManyPieces = 100000;

// What one divided job did: the pieces each run took, the workers they ran on and the reports of
// finished pieces with the threads they came from.
struct JobLog
{
    std::mutex mutex;
    std::vector<int32_t> pieces;
    std::set<int32_t> workers;
    std::set<std::thread::id> threads;
    std::set<std::pair<int32_t, std::thread::id>> placed;
    std::vector<int32_t> finished;
    bool reportedElsewhere = false;
    std::atomic<int32_t> running{0};
    std::atomic<int32_t> runsAfterReturn{0};
    std::atomic<bool> returned{false};

    VhPieceRun Run(int32_t failAt = -1)
    {
        return [this, failAt](int32_t piece, int32_t worker)
        {
            if (returned) ++runsAfterReturn;
            ++running;
            {
                std::lock_guard<std::mutex> lock(mutex);
                pieces.push_back(piece);
                workers.insert(worker);
                threads.insert(std::this_thread::get_id());
                placed.insert({worker, std::this_thread::get_id()});
            }
            // A little work, so that several workers are busy at once.
            volatile double sink = 0;
            for (int32_t i = 0; i < 20000; ++i)
                sink = sink + i;
            --running;
            if (piece == failAt) VH_THROW_MSG(VhDivZero, "piece failed");
        };
    }
    VhPiecesFinished Finished(std::thread::id caller, int32_t cancelAt = -1)
    {
        return [this, caller, cancelAt](int32_t count)
        {
            if (std::this_thread::get_id() != caller) reportedElsewhere = true;
            finished.push_back(count);
            if (count == cancelAt) VH_THROW(VhCancel);
        };
    }
};

TEST(VhSplitRun, EveryPieceRunsOnceAndFinishedPiecesAreCountedOnTheCaller)
{
    struct Row
    {
        const char* name;
        int32_t pieces;
        int32_t threads;
    };
    const Row rows[] = {
        {"no piece", 0, 4},
        {"one piece", 1, 4},
        {"one thread", 37, 1},
        {"two threads", 37, 2},
        {"more threads than pieces", 3, 8},
        {"many pieces", 500, 8},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        JobLog log;
        VhRunPieces(row.pieces, row.threads, log.Run(), log.Finished(std::this_thread::get_id()));
        log.returned = true;
        std::multiset<int32_t> seen(log.pieces.begin(), log.pieces.end());
        ASSERT_EQ(int32_t(seen.size()), row.pieces);
        for (int32_t p = 0; p < row.pieces; ++p)
            EXPECT_EQ(seen.count(p), 1u) << "piece " << p;
        for (int32_t worker : log.workers)
        {
            EXPECT_GE(worker, 0);
            EXPECT_LT(worker, std::max(row.threads, 1));
        }
        std::vector<int32_t> counts;
        for (int32_t i = 1; i <= row.pieces; ++i)
            counts.push_back(i);
        EXPECT_EQ(log.finished, counts);
        EXPECT_FALSE(log.reportedElsewhere);
        EXPECT_EQ(log.running.load(), 0);
        EXPECT_EQ(log.runsAfterReturn.load(), 0);
    }
}

TEST(VhSplitRun, OneThreadRunsThePiecesInOrderOnTheCaller)
{
    JobLog log;
    VhRunPieces(12, 1, log.Run(), log.Finished(std::this_thread::get_id()));
    std::vector<int32_t> order;
    for (int32_t p = 0; p < 12; ++p)
        order.push_back(p);
    EXPECT_EQ(log.pieces, order);
    EXPECT_EQ(log.threads, std::set<std::thread::id>{std::this_thread::get_id()});
    EXPECT_EQ(log.workers, std::set<int32_t>{0});
}

// The calling thread takes pieces as worker 0; every other worker index is a thread of its own.
TEST(VhSplitRun, TheCallerIsWorkerZeroBesideTheWorkers)
{
    JobLog log;
    VhRunPieces(64, 4, log.Run(), log.Finished(std::this_thread::get_id()));
    std::set<std::thread::id> others;
    for (const auto& [worker, thread] : log.placed)
    {
        EXPECT_EQ(worker == 0, thread == std::this_thread::get_id()) << "worker " << worker;
        if (worker != 0) others.insert(thread);
    }
    EXPECT_EQ(others.size(), log.workers.size() - log.workers.count(0));
}

// Each worker starts on its own run of consecutive pieces, taken from the front, before it takes
// another's: neighbouring pieces stay on one thread.
TEST(VhSplitRun, EachWorkerTakesItsOwnRunOfPiecesFirst)
{
    constexpr int32_t pieces = 203, threads = 4;
    std::mutex mutex;
    std::vector<std::vector<int32_t>> taken(threads);
    VhRunPieces(
        pieces, threads,
        [&](int32_t piece, int32_t worker)
        {
            {
                std::lock_guard<std::mutex> lock(mutex);
                taken[size_t(worker)].push_back(piece);
            }
            volatile double sink = 0;
            for (int32_t i = 0; i < 20000; ++i)
                sink = sink + i;
        },
        VhPiecesFinished());
    int32_t count = 0;
    for (int32_t worker = 0; worker < threads; ++worker)
    {
        SCOPED_TRACE(worker);
        const int32_t first = pieces * worker / threads, end = pieces * (worker + 1) / threads;
        const std::vector<int32_t>& own = taken[size_t(worker)];
        count += int32_t(own.size());
        size_t k = 0;
        while (k < own.size() && own[k] >= first && own[k] < end)
        {
            EXPECT_EQ(own[k], first + int32_t(k));
            ++k;
        }
        for (; k < own.size(); ++k)
            EXPECT_FALSE(own[k] >= first && own[k] < end) << "piece " << own[k];
    }
    EXPECT_EQ(count, pieces);
}

// The first error of a piece comes out once the workers have stopped; pieces not yet taken are
// left out.
TEST(VhSplitRun, AnErrorOfAPieceStopsTheJobAndIsThrownOnTheCaller)
{
    for (int32_t threads : {1, 4})
    {
        SCOPED_TRACE(threads);
        JobLog log;
        const VhError error = VhErrorOf(
            [&] {
                VhRunPieces(kManyPieces, threads, log.Run(3),
                            log.Finished(std::this_thread::get_id()));
            });
        log.returned = true;
        EXPECT_EQ(error.GetCode(), VhDivZero);
        EXPECT_EQ(log.running.load(), 0);
        EXPECT_LT(log.pieces.size(), size_t(kManyPieces));
        EXPECT_EQ(log.runsAfterReturn.load(), 0);
    }
}

// A cancel from the report of finished pieces ends the job with that error, and no piece runs
// after the call has returned.
TEST(VhSplitRun, ACancelFromTheReportStopsTheWorkers)
{
    for (int32_t threads : {1, 4})
    {
        SCOPED_TRACE(threads);
        JobLog log;
        EXPECT_EQ(VhErrorCodeOf(
                      [&] {
                          VhRunPieces(kManyPieces, threads, log.Run(),
                                      log.Finished(std::this_thread::get_id(), 2));
                      }),
                  VhCancel);
        log.returned = true;
        EXPECT_EQ(log.running.load(), 0);
        EXPECT_LT(log.pieces.size(), size_t(kManyPieces));
        EXPECT_EQ(log.finished, (std::vector<int32_t>{1, 2}));
        EXPECT_EQ(log.runsAfterReturn.load(), 0);
    }
}
// Without a report function every piece still runs once, none after the call, and the first
// error of a piece still comes out.
TEST(VhSplitRun, NoReportsAreAsked)
{
    for (int32_t threads : {1, 4})
    {
        SCOPED_TRACE(threads);
        JobLog log;
        VhRunPieces(300, threads, log.Run(), VhPiecesFinished());
        log.returned = true;
        std::multiset<int32_t> seen(log.pieces.begin(), log.pieces.end());
        ASSERT_EQ(seen.size(), 300u);
        for (int32_t p = 0; p < 300; ++p)
            EXPECT_EQ(seen.count(p), 1u) << "piece " << p;
        EXPECT_EQ(log.running.load(), 0);
        EXPECT_EQ(log.runsAfterReturn.load(), 0);

        JobLog failing;
        EXPECT_EQ(VhErrorCodeOf([&] { VhRunPieces(kManyPieces, threads, failing.Run(3), {}); }),
                  VhDivZero);
        failing.returned = true;
        EXPECT_EQ(failing.running.load(), 0);
        EXPECT_EQ(failing.runsAfterReturn.load(), 0);
    }
}

size_t ThreadsOfThisProcess()
{
    size_t count = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

// Jobs one after another run on the threads the pool keeps: once the first has run, the process
// starts no thread for the others.
TEST(VhSplitRun, JobsOneAfterAnotherStartNoThreads)
{
    const auto job = []
    {
        VhRunPieces(
            64, 4, [](int32_t, int32_t) {}, [](int32_t) {});
    };
    job();
    const size_t threads = ThreadsOfThisProcess();
    for (int32_t i = 0; i < 20; ++i)
        job();
    EXPECT_EQ(ThreadsOfThisProcess(), threads);
}

// Workers left idle far longer than they poll have gone to sleep; the next job wakes every one of
// them: each of its pieces waits until all four are running at once, so a worker left asleep
// would hold the job for ever.
TEST(VhSplitRun, WorkersThatSleptAreWokenForTheNextJob)
{
    for (int32_t job = 0; job < 3; ++job)
    {
        SCOPED_TRACE(job);
        std::atomic<int32_t> arrived{0};
        std::mutex mutex;
        std::set<pid_t> threads;
        VhRunPieces(
            4, 4,
            [&](int32_t, int32_t)
            {
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    threads.insert(gettid());
                }
                ++arrived;
                while (arrived.load() < 4)
                    std::this_thread::yield();
            },
            VhPiecesFinished());
        EXPECT_EQ(threads.size(), 4u);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// A piece may divide a job of its own while its caller's workers are all busy.
TEST(VhSplitRun, APieceMayDivideAJobOfItsOwn)
{
    std::atomic<int32_t> innerRuns{0};
    std::atomic<int32_t> innerReports{0};
    std::atomic<bool> innerLate{false};
    VhRunPieces(
        8, 4,
        [&](int32_t, int32_t)
        {
            std::atomic<bool> returned{false};
            VhRunPieces(
                16, 3,
                [&](int32_t, int32_t)
                {
                    if (returned) innerLate = true;
                    ++innerRuns;
                },
                [&](int32_t) { ++innerReports; });
            returned = true;
        },
        [](int32_t) {});
    EXPECT_EQ(innerRuns.load(), 8 * 16);
    EXPECT_EQ(innerReports.load(), 8 * 16);
    EXPECT_FALSE(innerLate.load());
}

// Two pieces divide jobs of their own over every processor, both open at once (each inner piece
// waits until both jobs have run one). The workers are shared: the process gains at most a thread
// per processor beside the caller, where one per seat of every open job made nearly twice as many.
// A suite of its own, so that the pool starts empty. ThreadSanitizer starts a thread of its own
// beside the process's first: one is started and joined before the count.
TEST(VhSplitRunThreads, JobsSideBySideShareTheWorkers)
{
    const int32_t processors = VhProcessorCount();
    std::thread([] {}).join();
    const size_t before = ThreadsOfThisProcess();
    std::atomic<int32_t> started{0};
    std::atomic<int32_t> ran[2] = {0, 0};
    VhRunPieces(
        2, 2,
        [&](int32_t outer, int32_t)
        {
            ++started;
            while (started.load() < 2)
                std::this_thread::yield();
            VhRunPieces(
                4 * processors, processors,
                [&](int32_t, int32_t)
                {
                    ++ran[outer];
                    while (ran[0].load() == 0 || ran[1].load() == 0)
                        std::this_thread::yield();
                },
                VhPiecesFinished());
        },
        VhPiecesFinished());
    EXPECT_EQ(ran[0].load() + ran[1].load(), 8 * processors);
    EXPECT_LE(ThreadsOfThisProcess(), before + size_t(std::max(processors - 1, 1)));
}
} // namespace

// Spans of a megabyte: a run of one piece stays on the caller, a longer one is cut at the piece
// bound and reaches every element once, whatever the element size.
TEST(VhSplitRun, SpansCoverEveryElementOnce)
{
    constexpr size_t piece = size_t(1) << 18;
    struct Row
    {
        const char* name;
        size_t count;
        size_t size;
        size_t spans;
    };
    const Row rows[] = {
        {"empty", 0, 8, 0},
        {"one element", 1, 8, 1},
        {"exactly one piece", piece / 8, 8, 1},
        {"one element more", piece / 8 + 1, 8, 2},
        {"elements larger than a piece", 3, piece + 1, 3},
        {"bytes", 5 * piece + 3, 1, 6},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        std::vector<std::atomic<int32_t>> seen(row.count);
        std::mutex mutex;
        std::vector<std::pair<size_t, size_t>> spans;
        std::set<std::thread::id> threads;
        VhRunSpanPieces(row.count, row.size,
                        [&](size_t first, size_t count)
                        {
                            for (size_t i = first; i < first + count; ++i)
                                ++seen[i];
                            std::lock_guard<std::mutex> lock(mutex);
                            spans.emplace_back(first, count);
                            threads.insert(std::this_thread::get_id());
                        });
        EXPECT_EQ(spans.size(), row.spans);
        int32_t wrong = 0;
        for (const std::atomic<int32_t>& n : seen)
            if (n != 1) ++wrong;
        EXPECT_EQ(wrong, 0);
        if (row.spans == 1)
        {
            EXPECT_EQ(*threads.begin(), std::this_thread::get_id());
        }
    }
}

TEST(VhSplitRun, FillAndCopyInPieces)
{
    const size_t count = 3 * (size_t(1) << 17) + 5;
    std::vector<double> filled(count, 1.0);
    VhFillInPieces(filled.data(), count, -2.5);
    EXPECT_EQ(std::count(filled.begin(), filled.end(), -2.5), std::ptrdiff_t(count));
    std::vector<int32_t> from(count);
    for (size_t i = 0; i < count; ++i)
        from[i] = int32_t(i * 7);
    std::vector<int32_t> to(count, 0);
    VhCopyInPieces(to.data(), from.data(), count);
    EXPECT_EQ(to, from);
}

// Every piece runs to its end, and the lowest failing piece's error is thrown, on one thread as
// on many, whichever piece fails first in time.
TEST(VhSplitRun, FirstErrorInOrderIsTheLowestFailingPieces)
{
    struct Row
    {
        const char* name;
        std::vector<int32_t> failing;
        int32_t expected;
    };
    const Row rows[] = {
        {"none", {}, 0},
        {"the first piece", {0}, 100},
        {"the last piece", {63}, 163},
        {"two pieces", {5, 40}, 105},
    };
    for (const Row& row : rows)
        for (int32_t threads : {1, 8})
        {
            SCOPED_TRACE(row.name);
            SCOPED_TRACE(threads);
            std::vector<std::atomic<int32_t>> runs(64);
            const int32_t code = VhErrorCodeOf(
                [&]
                {
                    VhRunPiecesFirstErrorInOrder(
                        64, threads,
                        [&](int32_t piece, int32_t)
                        {
                            ++runs[size_t(piece)];
                            if (std::find(row.failing.begin(), row.failing.end(), piece) !=
                                row.failing.end())
                                throw VhError(100 + piece, "piece failed", "test", 1);
                        });
                });
            EXPECT_EQ(code, row.expected);
            for (const std::atomic<int32_t>& count : runs)
                EXPECT_EQ(count.load(), 1);
        }
}

// Two steps side by side: each is told truly whether it runs on the calling thread, both run to
// their end, and the second step's error comes first, as if it had run first. On one processor
// the lead runs first, on the caller.
TEST(VhSplitRun, SideBySideStepsRunToTheirEndAndTheOtherErrorComesFirst)
{
    struct Row
    {
        const char* name;
        bool leadFails;
        bool otherFails;
        int32_t expected;
    };
    const Row rows[] = {
        {"neither fails", false, false, 0},
        {"the lead fails", true, false, 101},
        {"the other fails", false, true, 102},
        {"both fail", true, true, 102},
    };
    const std::thread::id caller = std::this_thread::get_id();
    for (const bool alone : {true, false})
        for (const Row& row : rows)
        {
            SCOPED_TRACE(row.name);
            SCOPED_TRACE(alone ? "one processor" : "every processor");
            std::mutex guard;
            std::vector<const char*> order;
            std::atomic<int32_t> untrue{0};
            const auto step = [&](const char* name, bool fails, int32_t code)
            {
                return [&, name, fails, code](bool onCaller)
                {
                    if (onCaller != (std::this_thread::get_id() == caller)) ++untrue;
                    {
                        const std::lock_guard<std::mutex> lock(guard);
                        order.push_back(name);
                    }
                    if (fails) throw VhError(code, "step failed", "test", 1);
                };
            };
            int32_t code = 0;
            {
                std::unique_ptr<VhTestOneProcessor> pinned;
                if (alone) pinned = std::make_unique<VhTestOneProcessor>();
                code = VhErrorCodeOf(
                    [&] {
                        VhRunSideBySide(step("lead", row.leadFails, 101),
                                        step("other", row.otherFails, 102));
                    });
            }
            EXPECT_EQ(code, row.expected);
            EXPECT_EQ(untrue.load(), 0);
            ASSERT_EQ(order.size(), 2u);
            if (alone)
            {
                EXPECT_STREQ(order.front(), "lead");
            }
        }
}
