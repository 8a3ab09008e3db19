#pragma once

#include "AmbriskEngineApi.h"
#include "VhFileSpec.h"
#include "VhString.h"

#include <cstdint>
#include <utility>

// Written when the user gave no copyright text: the option always carries one.
extern const char* const VhDefaultProfileCopyright;

// Bits of value2 of the profiling windows' save commands.
constexpr int32_t VhSaveFlagJobBit14 = 1;
constexpr int32_t VhSaveFlagJobBits12And13 = 2;
constexpr int32_t VhSaveFlagPreview = 4;
constexpr int32_t VhSaveFlagReport = 8;

// One profiler of the engine interface, freed unless the batch queue took it.
class VhOwnedProfiler
{
public:
    VhOwnedProfiler();
    ~VhOwnedProfiler();
    VhOwnedProfiler(const VhOwnedProfiler&) = delete;
    VhOwnedProfiler& operator=(const VhOwnedProfiler&) = delete;

    void* Get() const { return m_Profiler; }
    void* HandOver() { return std::exchange(m_Profiler, nullptr); }

private:
    void* m_Profiler;
};

// The engine functions answer codes only; the text of the error behind a code is the last one
// the engine made with that code, else the step's own description.
VhString VhEngineStepMessage(int32_t code, const VhString& step);
// VhWriteProfile of a computed profile to the target; the engine's code.
int32_t VhWriteEngineProfile(void* profile, const VhFileSpec& target, int32_t format);
// VhSaveProfile of a profiler (computes and writes); the engine's code.
int32_t VhSaveEngineProfile(void* profiler, const VhFileSpec& target);
// Asks 1004 whether the existing file may be overwritten; no answer at all counts as Cancel, so
// nothing is overwritten without consent.
bool VhAskOverwriteFile(const VhFileSpec& target);
// Until the batch profiler lists what was made, the user learns from the status line, and the
// log, where a window's own computation put the profile: writes the log line and returns the
// status line's text.
VhString VhReportProfileSaved(const VhFileSpec& target);
// Job option bits of the batch queue from the save flags, added to jobBits.
int32_t VhBatchJobOptionBits(int32_t flags, int32_t jobBits);
// The profiler's own option, without storing a default for a missing key; false when it is
// missing or empty. The engine's option query copies into a buffer of unknown size, so the
// windows read the option data base itself.
bool VhReadProfilerOptionText(void* profiler, const char* key, VhString& value);
