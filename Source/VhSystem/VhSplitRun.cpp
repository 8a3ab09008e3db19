#include "VhSplitRun.h"

#include "VhThread.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
using VhWorkerTask = std::function<void()>;

// Set as the pool closes at exit; a job after that runs on its caller.
std::atomic<bool> s_PoolClosed{false};

// Rounds a parked worker polls for its next job before it sleeps, a few hundred microseconds: the
// steps of a fit hand out short jobs with about that much work of the caller's between them, and
// waking a sleeping thread (in a virtual machine, tens of microseconds before it runs) costs about
// as much as such a job's piece.
constexpr int32_t kPollRounds = 20000;

inline void PollPause()
{
#if defined(__SSE2__)
    _mm_pause();
#endif
}

// Threads kept between divided jobs. Starting and ending a thread per worker and job cost the
// kernel more than a short job's work (a stack mapped and unmapped, every core's address cache
// flushed), and a profile runs hundreds of jobs. A worker parks here after its job and the next
// job takes the one parked last. A job that finds fewer parked workers than it asks for starts new
// ones, so a piece that divides a job of its own never waits for a worker its caller holds.
class VhWorkerPool
{
public:
    static VhWorkerPool& Get()
    {
        static VhWorkerPool pool;
        return pool;
    }

    VhWorkerPool(const VhWorkerPool&) = delete;
    VhWorkerPool& operator=(const VhWorkerPool&) = delete;
    ~VhWorkerPool()
    {
        s_PoolClosed = true;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Closing = true;
            for (const std::unique_ptr<Worker>& worker : m_Workers)
                worker->wake.notify_one();
        }
        for (const std::unique_ptr<Worker>& worker : m_Workers)
            worker->thread.join();
    }

    // Runs work and then ended on a worker; the worker is parked again before ended runs, so a
    // caller told by ended finds it for its next job. False when no worker could be had.
    bool Run(VhWorkerTask work, VhWorkerTask ended)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        if (m_Closing) return false;
        Worker* worker = nullptr;
        if (!m_Parked.empty())
        {
            worker = m_Parked.back();
            m_Parked.pop_back();
        }
        else
        {
            m_Workers.reserve(m_Workers.size() + 1);
            auto fresh = std::make_unique<Worker>();
            try
            {
                fresh->thread = std::thread([this, w = fresh.get()] { Serve(*w); });
            }
            catch (const std::system_error&)
            {
                return false;
            }
            worker = fresh.get();
            m_Workers.push_back(std::move(fresh));
        }
        worker->work = std::move(work);
        worker->ended = std::move(ended);
        worker->given.store(true, std::memory_order_release);
        // Woken once the lock is free, so that it does not wake only to wait for the lock.
        const bool sleeping = worker->sleeping;
        lock.unlock();
        if (sleeping) worker->wake.notify_one();
        return true;
    }

private:
    struct Worker
    {
        std::thread thread;
        std::condition_variable wake;
        VhWorkerTask work;
        VhWorkerTask ended;
        // Set with work, so that a polling worker sees it without the lock.
        std::atomic<bool> given{false};
        bool sleeping = false;
    };

    VhWorkerPool() = default;

    void Serve(Worker& worker)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        for (;;)
        {
            if (!worker.work && !m_Closing)
            {
                lock.unlock();
                for (int32_t i = 0;
                     i < kPollRounds && !worker.given.load(std::memory_order_acquire); ++i)
                    PollPause();
                lock.lock();
                worker.sleeping = true;
                worker.wake.wait(lock, [&] { return worker.work || m_Closing; });
                worker.sleeping = false;
            }
            if (!worker.work) return;
            worker.given.store(false, std::memory_order_relaxed);
            VhWorkerTask work = std::exchange(worker.work, nullptr);
            VhWorkerTask ended = std::exchange(worker.ended, nullptr);
            lock.unlock();
            work();
            lock.lock();
            m_Parked.push_back(&worker);
            lock.unlock();
            ended();
            lock.lock();
        }
    }

    std::mutex m_Mutex;
    bool m_Closing = false;
    std::vector<std::unique_ptr<Worker>> m_Workers;
    std::vector<Worker*> m_Parked;
};

// The shared state of one divided job; its destructor stops the workers and waits until each has
// ended, so no piece runs after the call, whichever way the call ends.
class SplitRun
{
public:
    SplitRun(int32_t pieces, const VhPieceRun& run, bool reports)
        : m_Pieces(pieces), m_Run(run), m_Reports(reports)
    {
    }
    SplitRun(const SplitRun&) = delete;
    SplitRun& operator=(const SplitRun&) = delete;
    ~SplitRun()
    {
        m_Stop = true;
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Changed.wait(lock, [&] { return m_Ended == m_Started; });
    }

    // Starts workers 1 .. threads - 1 on the pool; the caller is worker 0.
    void Start(int32_t threads)
    {
        VhWorkerPool& pool = VhWorkerPool::Get();
        for (int32_t i = 1; i < threads; ++i)
        {
            if (!pool.Run([this, i] { Work(i); }, [this] { WorkEnded(); })) break;
            std::lock_guard<std::mutex> lock(m_Mutex);
            ++m_Started;
        }
    }

    // Takes pieces on this thread as worker 0 beside the others, reporting finished pieces
    // between its own, then reports the rest until the workers are done. The caller working
    // saves a worker's wake-up at the start of a short job and its own at the end.
    void Supervise(const VhPiecesFinished& finished)
    {
        int32_t reported = 0;
        const auto report = [&]
        {
            if (!m_Reports) return;
            int32_t done = 0;
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                done = m_Failure ? reported : m_Finished.load();
            }
            while (reported < done)
                finished(++reported);
        };
        while (RunPiece(0))
            report();
        // The workers of a short job end within microseconds of the caller's last piece: it
        // looks a while before it sleeps, since being woken costs more.
        for (int32_t i = 0; i < kPollRounds && m_Ended.load() != m_Started &&
                            !(m_Reports && m_Finished.load() > reported);
             ++i)
            PollPause();
        std::unique_lock<std::mutex> lock(m_Mutex);
        for (;;)
        {
            m_Changed.wait(
                lock, [&] { return (m_Reports && m_Finished > reported) || m_Ended == m_Started; });
            const int32_t done = m_Finished.load();
            const bool ended = m_Ended == m_Started;
            if (m_Failure) break;
            lock.unlock();
            while (m_Reports && reported < done)
                finished(++reported);
            lock.lock();
            if (ended) break;
        }
        if (m_Failure) std::rethrow_exception(m_Failure);
    }

private:
    void Work(int32_t worker)
    {
        while (RunPiece(worker))
        {
        }
    }

    // Runs the next piece; false when none is left or the job stopped.
    bool RunPiece(int32_t worker)
    {
        const int32_t piece = m_Next.fetch_add(1);
        if (piece >= m_Pieces || m_Stop) return false;
        try
        {
            m_Run(piece, worker);
        }
        catch (...)
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            if (!m_Failure) m_Failure = std::current_exception();
            m_Stop = true;
        }
        // Counted only for reports, and without the lock: pieces of a few microseconds made every
        // worker queue on it. A report takes the lock once after the count, so that a caller
        // between its check and its wait cannot miss the wake-up.
        if (!m_Reports) return true;
        m_Finished.fetch_add(1);
        if (worker != 0)
        {
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
            }
            m_Changed.notify_one();
        }
        return true;
    }

    // Told under the lock: once the caller sees the last worker end it may destroy this job. Only
    // the last end wakes it; a worker ending before the caller has counted it among the started
    // ones is seen when the caller looks before it waits.
    void WorkEnded()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (++m_Ended == m_Started) m_Changed.notify_one();
    }

    const int32_t m_Pieces;
    const VhPieceRun& m_Run;
    const bool m_Reports;
    std::atomic<int32_t> m_Next{0};
    std::atomic<bool> m_Stop{false};
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    int32_t m_Started = 0;
    std::atomic<int32_t> m_Finished{0};
    // Changed under the lock; read without it while the caller polls for the end.
    std::atomic<int32_t> m_Ended{0};
    std::exception_ptr m_Failure;
};
} // namespace

void VhRunPieces(int32_t pieces, int32_t threads, const VhPieceRun& run,
                 const VhPiecesFinished& finished)
{
    if (threads > 1 && pieces > 1 && !s_PoolClosed)
    {
        SplitRun split(pieces, run, bool(finished));
        split.Start(threads);
        split.Supervise(finished);
        return;
    }
    for (int32_t piece = 0; piece < pieces; ++piece)
    {
        run(piece, 0);
        if (finished) finished(piece + 1);
    }
}

void VhRunSpanPieces(size_t count, size_t size,
                     const std::function<void(size_t first, size_t count)>& span)
{
    constexpr size_t pieceBytes = size_t(1) << 20;
    const size_t step = std::max(
        {size_t(1), pieceBytes / std::max<size_t>(size, 1), count / size_t(INT32_MAX) + 1});
    const size_t pieces = (count + step - 1) / step;
    if (pieces <= 1)
    {
        if (count > 0) span(0, count);
        return;
    }
    const int32_t runs = int32_t(pieces);
    VhRunPieces(
        runs, std::min(VhProcessorCount(), runs),
        [&](int32_t piece, int32_t)
        {
            const size_t first = size_t(piece) * step;
            span(first, std::min(step, count - first));
        },
        VhPiecesFinished());
}
