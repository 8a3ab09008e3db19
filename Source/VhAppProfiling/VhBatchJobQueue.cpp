/*
 * Keeps the registered queue in an atomic pointer, so that threads can look it up and replace it
 * without a lock.
 */
#include "VhBatchJobQueue.h"

#include "VhAppABXBatchProfiler.h"

#include <atomic>

namespace
{
std::atomic<VhBatchJobQueue*> g_Queue{nullptr};
} // namespace

VhBatchJobQueue* VhGetBatchJobQueue()
{
    if (VhBatchJobQueue* queue = g_Queue.load()) return queue;
    return VhAppABXBatchProfiler::GetInstance();
}

void VhSetBatchJobQueue(VhBatchJobQueue* queue)
{
    g_Queue.store(queue);
}
