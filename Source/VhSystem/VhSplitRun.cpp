#include "VhSplitRun.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace
{
// The shared state of one divided job; its destructor stops and joins the workers, so no worker
// outlives the call, whichever way the call ends.
class SplitRun
{
public:
    SplitRun(int32_t pieces, const VhPieceRun& run) : m_Pieces(pieces), m_Run(run) {}
    SplitRun(const SplitRun&) = delete;
    SplitRun& operator=(const SplitRun&) = delete;
    ~SplitRun()
    {
        m_Stop = true;
        for (std::thread& worker : m_Workers)
            worker.join();
    }

    // Answers false when no thread could be started.
    bool Start(int32_t threads)
    {
        for (int32_t i = 0; i < threads; ++i)
        {
            try
            {
                m_Workers.emplace_back([this, i] { Work(i); });
            }
            catch (const std::system_error&)
            {
                break;
            }
        }
        return !m_Workers.empty();
    }

    // Reports every finished piece from this thread until the workers are done.
    void Supervise(const VhPiecesFinished& finished)
    {
        int32_t reported = 0;
        std::unique_lock<std::mutex> lock(m_Mutex);
        for (;;)
        {
            m_Changed.wait(
                lock,
                [&] { return m_Finished > reported || m_Ended == int32_t(m_Workers.size()); });
            const int32_t done = m_Finished;
            const bool ended = m_Ended == int32_t(m_Workers.size());
            if (m_Failure) break;
            lock.unlock();
            while (reported < done)
                finished(++reported);
            lock.lock();
            if (ended) break;
        }
        if (m_Failure) std::rethrow_exception(m_Failure);
    }

private:
    void Work(int32_t worker)
    {
        for (;;)
        {
            const int32_t piece = m_Next.fetch_add(1);
            if (piece >= m_Pieces || m_Stop) break;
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
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                ++m_Finished;
            }
            m_Changed.notify_one();
        }
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            ++m_Ended;
        }
        m_Changed.notify_one();
    }

    const int32_t m_Pieces;
    const VhPieceRun& m_Run;
    std::atomic<int32_t> m_Next{0};
    std::atomic<bool> m_Stop{false};
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    int32_t m_Finished = 0;
    int32_t m_Ended = 0;
    std::exception_ptr m_Failure;
    std::vector<std::thread> m_Workers;
};
} // namespace

void VhRunPieces(int32_t pieces, int32_t threads, const VhPieceRun& run,
                 const VhPiecesFinished& finished)
{
    if (threads > 1 && pieces > 1)
    {
        SplitRun split(pieces, run);
        if (split.Start(threads))
        {
            split.Supervise(finished);
            return;
        }
    }
    for (int32_t piece = 0; piece < pieces; ++piece)
    {
        run(piece, 0);
        finished(piece + 1);
    }
}
