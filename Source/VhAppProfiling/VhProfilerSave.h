#pragma once

#include "VhFileSpec.h"
#include "VhString.h"

#include <cstdint>
#include <utility>

// One profiler of the engine interface, freed unless it was handed over (to the batch queue).
class VhProfilerHolder
{
public:
    // VhMemFullErr when the engine makes none.
    VhProfilerHolder();
    ~VhProfilerHolder();
    VhProfilerHolder(const VhProfilerHolder&) = delete;
    VhProfilerHolder& operator=(const VhProfilerHolder&) = delete;

    void* Get() const { return m_Profiler; }
    void* HandOver() { return std::exchange(m_Profiler, nullptr); }

private:
    void* m_Profiler;
};

// The engine functions answer codes only; the text of the error behind a code is the last one
// the engine made with that code, else the step's own description.
VhString VhProfilerStepMessage(int32_t code, const VhString& step);
// VhWriteProfile and VhSaveProfile to a file path; the engine's code.
int32_t VhWriteProfileToFile(void* profile, const VhFileSpec& target, int32_t format);
int32_t VhSaveProfileToFile(void* profiler, const VhFileSpec& target);
// Asks 1004 whether the existing file may be overwritten; no answer at all counts as Cancel.
bool VhAskOverwriteFile(const VhFileSpec& target);
