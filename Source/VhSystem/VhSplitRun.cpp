#include "VhSplitRun.h"

#include "VhThread.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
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
// Set as the pool closes at exit; a job after that runs on its caller.
std::atomic<bool> s_PoolClosed{false};

// How long an idle worker looks for the next job before it sleeps, and a caller for its job's
// last pieces. The steps of a fit hand out short jobs with about half a millisecond of the
// caller's work between them, and waking a sleeping thread costs about as much as such a job's
// piece; in a virtual machine a thread that sleeps lets its processor go back to the host, which on
// a crowded host kept it from the next job for milliseconds (an eight-core build lost a sixth of
// its processor time that way). So a poller pauses for the first half millisecond and then yields
// its processor between looks until five milliseconds have passed: it keeps the processor from
// the host but gives way at once to a thread that needs it, where pausing for five milliseconds
// held up such threads and made a build on a quiet host slower. Timed rather than counted, since
// a pause lasts ten to a hundred and forty cycles by processor.
constexpr std::chrono::microseconds kPauseTime{500};
constexpr std::chrono::microseconds kPollTime{5000};

inline void PollPause()
{
#if defined(__SSE2__)
    _mm_pause();
#endif
}

// Polls until ready() or kPollTime has passed; reads the clock every few dozen rounds only.
template <class Ready> void PollUntil(Ready ready)
{
    const auto start = std::chrono::steady_clock::now();
    for (;;)
    {
        for (int32_t i = 0; i < 64; ++i)
        {
            if (ready()) return;
            PollPause();
        }
        const auto polled = std::chrono::steady_clock::now() - start;
        if (polled >= kPollTime) return;
        if (polled >= kPauseTime) std::this_thread::yield();
    }
}

// Tries for the lock a while before waiting in the kernel: the pool's lock is held for a few
// instructions, but the workers that see a post all come for it at once, and each one put to
// sleep behind another cost a wake-up (tens of microseconds in a virtual machine) before it
// joined the job.
constexpr int32_t kLockSpins = 2000;

void LockSpinning(std::unique_lock<std::mutex>& lock)
{
    for (int32_t i = 0; i < kLockSpins; ++i)
    {
        if (lock.try_lock()) return;
        PollPause();
    }
    lock.lock();
}

// One divided job, shared by its caller and the workers that took a seat in it. The caller waits
// only for the pieces that run, not for every worker it asked for: a worker that comes late (its
// processor given to another program, or in a virtual machine back to the host) finds every piece
// taken and the job still there, and goes on to the next one.
//
// Each seat owns a run of consecutive pieces and takes them from its front; a thread whose run is
// done takes from the back of the longest run left. Neighbouring pieces read and write
// neighbouring data, which handing out the pieces one after another spread over every core: the
// pieces of an eight-core build took 4 % more processor time.
class SplitJob
{
public:
    SplitJob(int32_t pieces, int32_t threads, const VhPieceRun& run, bool reports)
        : m_Pieces(pieces), m_Threads(threads), m_Run(run), m_Reports(reports),
          m_Runs(new Run[size_t(threads)])
    {
        for (int32_t seat = 0; seat < threads; ++seat)
            m_Runs[size_t(seat)].Set(PieceOf(seat), PieceOf(seat + 1));
    }
    SplitJob(const SplitJob&) = delete;
    SplitJob& operator=(const SplitJob&) = delete;

    // A worker index for one more thread, or 0 when the job has no seat or piece left. Called
    // under the pool's lock.
    int32_t TakeSeat()
    {
        if (m_Seated + 1 >= m_Threads || AllTaken()) return 0;
        return ++m_Seated;
    }

    void Work(int32_t worker)
    {
        while (RunPiece(worker))
        {
        }
    }

    // Takes pieces on the calling thread as worker 0 beside the others, reporting finished pieces
    // between its own; once every piece is taken it withdraws the job, so that no more workers
    // come, and reports the rest until no piece runs. The caller working saves a worker's wake-up
    // at the start of a short job and its own at the end.
    template <class Withdraw> void Supervise(const VhPiecesFinished& finished, Withdraw withdraw)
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
        withdraw();
        // The last pieces end within microseconds of the caller's: it looks a while before it
        // sleeps, since being woken costs more.
        PollUntil([&] { return Done() || (m_Reports && m_Finished.load() > reported); });
        std::unique_lock<std::mutex> lock(m_Mutex);
        for (;;)
        {
            m_Changed.wait(lock, [&] { return (m_Reports && m_Finished > reported) || Done(); });
            const int32_t done = m_Finished.load();
            const bool ended = Done();
            if (m_Failure) break;
            lock.unlock();
            while (m_Reports && reported < done)
                finished(++reported);
            lock.lock();
            if (ended) break;
        }
        // Taken out of the job, so that the error is released on this thread: a worker may drop
        // the job's last share after the caller has caught it.
        if (m_Failure) std::rethrow_exception(std::exchange(m_Failure, nullptr));
    }

    // Lets no more pieces start and waits for those that run: the caller's way out on an error of
    // its own, after which no piece may run.
    void Stop()
    {
        m_Stop = true;
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Changed.wait(lock, [&] { return Done(); });
    }

private:
    // The pieces first .. end - 1 not yet taken, in one word so that the owner at the front and
    // another thread at the back never take the same piece.
    struct alignas(64) Run
    {
        std::atomic<uint64_t> span{0};

        void Set(uint32_t first, uint32_t end) { span = uint64_t(end) << 32 | first; }
        // Neither end passes the other: each moves only while first < end.
        uint32_t Left() const
        {
            const uint64_t now = span.load();
            return uint32_t(now >> 32) - uint32_t(now);
        }
        // The front (or the back) piece, or -1 once the run is empty.
        int32_t Take(bool back)
        {
            uint64_t now = span.load();
            for (;;)
            {
                const uint32_t first = uint32_t(now), end = uint32_t(now >> 32);
                if (first >= end) return -1;
                const uint64_t next =
                    back ? uint64_t(end - 1) << 32 | first : uint64_t(end) << 32 | (first + 1);
                if (span.compare_exchange_weak(now, next)) return int32_t(back ? end - 1 : first);
            }
        }
    };

    uint32_t PieceOf(int32_t seat) const { return uint32_t(int64_t(m_Pieces) * seat / m_Threads); }

    // The next piece for worker, or m_Pieces once every piece is taken.
    int32_t TakePiece(int32_t worker)
    {
        int32_t piece = m_Runs[size_t(worker)].Take(false);
        while (piece < 0)
        {
            Run* longest = nullptr;
            uint32_t most = 0;
            for (int32_t seat = 0; seat < m_Threads; ++seat)
            {
                const uint32_t left = m_Runs[size_t(seat)].Left();
                if (left > most)
                {
                    most = left;
                    longest = &m_Runs[size_t(seat)];
                }
            }
            if (!longest) return m_Pieces;
            piece = longest->Take(true);
        }
        m_Taken.fetch_add(1);
        return piece;
    }

    bool AllTaken() const { return m_Stop.load() || m_Taken.load() >= m_Pieces; }
    bool Done() const { return AllTaken() && m_Running.load() == 0; }

    // Runs the next piece; false when none is left or the job stopped. A thread counts itself
    // running before it takes a piece, so that a caller that sees every piece taken and nothing
    // running knows that no piece can still start.
    bool RunPiece(int32_t worker)
    {
        m_Running.fetch_add(1);
        const int32_t piece = m_Stop ? m_Pieces : TakePiece(worker);
        if (piece >= m_Pieces)
        {
            Leave();
            return false;
        }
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
        if (m_Reports)
        {
            m_Finished.fetch_add(1);
            if (worker != 0)
            {
                {
                    std::lock_guard<std::mutex> lock(m_Mutex);
                }
                m_Changed.notify_one();
            }
        }
        Leave();
        return true;
    }

    // The last thread to stop running once every piece is taken wakes the caller, under the lock
    // so that a caller between its check and its wait cannot miss it.
    void Leave()
    {
        if (m_Running.fetch_sub(1) != 1 || !AllTaken()) return;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
        }
        m_Changed.notify_one();
    }

    const int32_t m_Pieces;
    const int32_t m_Threads;
    // The caller's; called only for a piece taken before the caller returns.
    const VhPieceRun& m_Run;
    const bool m_Reports;
    int32_t m_Seated = 0;
    const std::unique_ptr<Run[]> m_Runs;
    std::atomic<int32_t> m_Taken{0};
    std::atomic<int32_t> m_Running{0};
    std::atomic<bool> m_Stop{false};
    std::atomic<int32_t> m_Finished{0};
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::exception_ptr m_Failure;
};

// Threads kept between divided jobs. Starting and ending a thread per worker and job cost the
// kernel more than a short job's work (a stack mapped and unmapped, every core's address cache
// flushed), and a profile runs hundreds of jobs. An idle worker takes a seat in the newest job
// that has one; the pool starts threads while it has fewer than the seats of its open jobs, up to
// one per processor beside the caller. Jobs open side by side (pieces that divide jobs of their
// own) share those: each caller runs its own pieces, so none waits for a seat, and threads beyond
// the processors would only take turns with the working ones, each turn holding up a job.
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
            // Pollers look at the post count alone: a post wakes them at once, where they would
            // otherwise poll out their five milliseconds before the program can end.
            m_Posted.fetch_add(1);
        }
        m_Wake.notify_all();
        for (std::thread& thread : m_Threads)
            thread.join();
    }

    // Opens seats for up to seats workers in job; false when the pool has closed.
    bool Post(const std::shared_ptr<SplitJob>& job, int32_t seats)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        if (m_Closing) return false;
        m_Open.push_back(job);
        m_Seats += seats;
        m_Posted.fetch_add(1);
        // A job that asks for more threads than there are processors still gets them.
        const int32_t most = std::max(BusyLimit(), seats);
        while (int32_t(m_Threads.size()) < std::min(m_Seats, most))
        {
            try
            {
                m_Threads.emplace_back([this] { Serve(); });
            }
            catch (const std::system_error&)
            {
                break;
            }
        }
        // Only as many sleepers as the polling workers and those on their way back from a finished
        // job leave seats for, each woken once the lock is free, so that it does not wake only to
        // wait for the lock. A job posted right after the last one ended found its workers not
        // yet back and woke a sleeper for each, tens of microseconds of the caller's time apiece.
        const int32_t wake =
            std::min(m_Sleeping, std::max(0, seats - m_Polling - m_Returning.load()));
        // The caller wakes one; each woken worker that finds a seat wakes up to two more, so that
        // the caller is not kept from its own pieces by a wake-up call per sleeper.
        m_WakesLeft = std::max(0, wake - 1);
        lock.unlock();
        if (wake > 0) m_Wake.notify_one();
        return true;
    }

    // Closes the seats of job that Post opened.
    void Withdraw(const SplitJob* job, int32_t seats)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        for (auto it = m_Open.begin(); it != m_Open.end(); ++it)
        {
            if (it->get() != job) continue;
            m_Open.erase(it);
            break;
        }
        m_Seats -= seats;
    }

private:
    VhWorkerPool() = default;

    // Workers that poll or work beside a job's caller, and the threads the pool starts for jobs
    // side by side: more than the processors leave a working thread waiting for a processor behind
    // a poller or another worker. Threads beyond them, started for a job that asks for more, sleep
    // until a post wakes them.
    static int32_t BusyLimit()
    {
        static const int32_t limit = std::max(1, VhProcessorCount() - 1);
        return limit;
    }

    void Serve()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        bool woken = false;
        while (!m_Closing)
        {
            std::shared_ptr<SplitJob> job;
            int32_t seat = 0;
            for (auto it = m_Open.rbegin(); it != m_Open.rend() && seat == 0; ++it)
            {
                seat = (*it)->TakeSeat();
                if (seat != 0) job = *it;
            }
            const int32_t relay = woken && job ? std::min({2, m_WakesLeft, m_Sleeping}) : 0;
            if (woken) m_WakesLeft = job ? m_WakesLeft - relay : 0;
            woken = false;
            if (job)
            {
                ++m_Working;
                lock.unlock();
                for (int32_t i = 0; i < relay; ++i)
                    m_Wake.notify_one();
                job->Work(seat);
                m_Returning.fetch_add(1);
                job.reset();
                LockSpinning(lock);
                m_Returning.fetch_sub(1);
                --m_Working;
                continue;
            }
            // A poller sees every post, since it looks again under the lock before it sleeps.
            const uint64_t seen = m_Posted.load();
            if (m_Polling + m_Working < BusyLimit())
            {
                ++m_Polling;
                lock.unlock();
                PollUntil([&] { return m_Posted.load() != seen; });
                LockSpinning(lock);
                --m_Polling;
            }
            ++m_Sleeping;
            m_Wake.wait(lock, [&] { return m_Posted.load() != seen || m_Closing; });
            --m_Sleeping;
            woken = true;
        }
    }

    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    bool m_Closing = false;
    std::vector<std::thread> m_Threads;
    // Jobs with seats open, newest last, and the number of seats they opened.
    std::vector<std::shared_ptr<SplitJob>> m_Open;
    int32_t m_Seats = 0;
    // Counts posts, changed under the lock; idle workers poll it without.
    std::atomic<uint64_t> m_Posted{0};
    int32_t m_Polling = 0;
    int32_t m_Working = 0;
    // Out of a job's pieces and on the way back for the lock, changed without it.
    std::atomic<int32_t> m_Returning{0};
    int32_t m_Sleeping = 0;
    // Wake-ups a post asked for that woken workers have yet to pass on.
    int32_t m_WakesLeft = 0;
};
} // namespace

void VhRunPieces(int32_t pieces, int32_t threads, const VhPieceRun& run,
                 const VhPiecesFinished& finished)
{
    if (threads > 1 && pieces > 1 && !s_PoolClosed)
    {
        VhWorkerPool& pool = VhWorkerPool::Get();
        const auto job = std::make_shared<SplitJob>(pieces, threads, run, bool(finished));
        const int32_t seats = threads - 1;
        bool open = pool.Post(job, seats);
        const auto withdraw = [&]
        {
            if (open) pool.Withdraw(job.get(), seats);
            open = false;
        };
        try
        {
            job->Supervise(finished, withdraw);
        }
        catch (...)
        {
            withdraw();
            job->Stop();
            throw;
        }
        return;
    }
    for (int32_t piece = 0; piece < pieces; ++piece)
    {
        run(piece, 0);
        if (finished) finished(piece + 1);
    }
}

void VhRunPiecesFirstErrorInOrder(int32_t pieces, int32_t threads, const VhPieceRun& run)
{
    std::vector<std::exception_ptr> failures(static_cast<size_t>(std::max(pieces, 0)));
    VhRunPieces(
        pieces, threads,
        [&](int32_t piece, int32_t worker)
        {
            try
            {
                run(piece, worker);
            }
            catch (...)
            {
                failures[static_cast<size_t>(piece)] = std::current_exception();
            }
        },
        VhPiecesFinished());
    for (const std::exception_ptr& failure : failures)
        if (failure) std::rethrow_exception(failure);
}

void VhRunSideBySide(const std::function<void(bool onCaller)>& lead,
                     const std::function<void(bool onCaller)>& other)
{
    std::exception_ptr failures[2];
    VhRunPieces(
        2, std::min(2, VhProcessorCount()),
        [&](int32_t piece, int32_t worker)
        {
            try
            {
                (piece == 0 ? lead : other)(worker == 0);
            }
            catch (...)
            {
                failures[piece] = std::current_exception();
            }
        },
        VhPiecesFinished());
    for (const int32_t piece : {1, 0})
        if (failures[piece]) std::rethrow_exception(failures[piece]);
}

void VhRunSpanPieces(size_t count, size_t size,
                     const std::function<void(size_t first, size_t count)>& span)
{
    constexpr size_t pieceBytes = size_t(1) << 18;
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
