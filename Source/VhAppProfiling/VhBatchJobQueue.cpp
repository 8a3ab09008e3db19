#include "VhBatchJobQueue.h"

#include <atomic>

namespace
{
std::atomic<VhBatchJobQueue*> g_Queue{nullptr};
} // namespace

VhBatchJobQueue* VhGetBatchJobQueue()
{
    return g_Queue.load();
}

void VhSetBatchJobQueue(VhBatchJobQueue* queue)
{
    g_Queue.store(queue);
}
