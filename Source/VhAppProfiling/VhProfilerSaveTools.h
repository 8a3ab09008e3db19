#pragma once

#include "AmbriskEngineApi.h"
#include "VhError.h"
#include "VhFileSpec.h"
#include "VhString.h"

#include <cstdint>
#include <utility>

// Written when the user gave no copyright text: the option always carries one.
extern const char* const VhDefaultProfileCopyright;

// One profiler of the engine interface, freed unless it was handed over (to the batch queue).
class VhOwnedProfiler
{
public:
    VhOwnedProfiler() : m_Profiler(VhNewVhProfilerRef())
    {
        if (!m_Profiler) VH_THROW_MSG(VhMemFullErr, "No profiler could be made");
    }
    ~VhOwnedProfiler()
    {
        if (m_Profiler) VhFreeVhProfilerRef(m_Profiler);
    }
    VhOwnedProfiler(const VhOwnedProfiler&) = delete;
    VhOwnedProfiler& operator=(const VhOwnedProfiler&) = delete;

    void* Get() const { return m_Profiler; }
    void* HandOver() { return std::exchange(m_Profiler, nullptr); }

private:
    void* m_Profiler;
};

// The engine functions answer codes only; the text of the error behind a code is the last one
// the engine made with that code, else the step's own description.
VhString VhProfilerStepMessage(int32_t code, const VhString& step);
// Writes a computed profile of the engine interface to the file; the engine's code.
int32_t VhWriteProfileFile(void* profile, const VhFileSpec& target, int32_t format);
// Job option bits of the batch queue from the save command's flags 1, 2 and 8 (the report).
int32_t VhBatchJobOptionBits(int32_t flags, int32_t jobBits);
