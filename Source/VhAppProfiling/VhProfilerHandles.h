#pragma once

#include "AmbriskEngineApi.h"
#include "VhError.h"

// The engine handles of one profiler query, freed also when the query fails halfway.
struct VhProfilerHandles
{
    VhProfilerHandles() : profiler(VhNewVhProfilerRef())
    {
        if (!profiler) VH_THROW_MSG(VhMemFullErr, "No profiler could be made");
    }
    ~VhProfilerHandles()
    {
        if (separation) VhFreeVhTrafoRef(separation);
        VhFreeVhProfilerRef(profiler);
    }
    VhProfilerHandles(const VhProfilerHandles&) = delete;
    VhProfilerHandles& operator=(const VhProfilerHandles&) = delete;

    void* profiler;
    void* separation = nullptr;
};
