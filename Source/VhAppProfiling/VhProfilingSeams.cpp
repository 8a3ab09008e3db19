/*
 * Keeps one program-wide set of services for the guided profiling. VhSetProfilingSeams copies a
 * whole new set over it, and the accessors check their pointer at each use, so a missing service
 * shows only when it is needed.
 */
#include "VhProfilingSeams.h"

#include "VhError.h"

namespace
{
VhProfilingSeams& Installed()
{
    static VhProfilingSeams seams;
    return seams;
}
} // namespace

void VhSetProfilingSeams(const VhProfilingSeams& seams)
{
    Installed() = seams;
}

// Refers to the live set: a later VhSetProfilingSeams changes what the caller sees.
const VhProfilingSeams& VhGetProfilingSeams()
{
    return Installed();
}

VhInstalledProfileList& VhProfilingSeams::Profiles() const
{
    if (!profiles) VH_THROW_MSG(VhUndefProc, "No list of installed profiles is available");
    return *profiles;
}

VhMeasuringDevices& VhProfilingSeams::Devices() const
{
    if (!devices) VH_THROW_MSG(VhUndefProc, "No measuring-device manager is available");
    return *devices;
}

VhProfilerEngine& VhProfilingSeams::Profiler() const
{
    if (!profiler) VH_THROW_MSG(VhUndefProc, "No profiler of the colour engine is available");
    return *profiler;
}

VhDateTime VhProfilingSeams::Now() const
{
    return clock ? clock() : VhDateTime::Now();
}
