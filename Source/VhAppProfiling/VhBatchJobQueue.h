#pragma once

#include "AmbriskEngineApi.h"
#include "VhFileSpec.h"

#include <cstdint>

// Where the profiling windows hand a save when batch profiling is on.
class VhBatchJobQueue
{
public:
    virtual ~VhBatchJobQueue() = default;
    // Opens the batch window when it is not open.
    virtual void OpenWindow() = 0;
    // The queue owns the profiler from the call on, also when the call throws.
    virtual void AddJob(VhProfilerRef profiler, const VhFileSpec& target, int32_t profileFormat,
                        int32_t options, int32_t kind) = 0;
};

// The registered queue, else the process-wide batch profiler (made on first use). Registration
// does not take ownership; whoever registers a queue unregisters it (null) before it goes.
VhBatchJobQueue* VhGetBatchJobQueue();
void VhSetBatchJobQueue(VhBatchJobQueue* queue);
