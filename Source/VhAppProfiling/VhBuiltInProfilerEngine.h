#pragma once

#include "AmbriskEngineApi.h"
#include "VhProfilingSeams.h"

// The guided profiling's profiler, served by the engine's own built-in functions. One profiler at
// a time; a new one releases the one before.
class VhBuiltInProfilerEngine : public VhProfilerEngine
{
public:
    VhBuiltInProfilerEngine() = default;
    VhBuiltInProfilerEngine(const VhBuiltInProfilerEngine&) = delete;
    VhBuiltInProfilerEngine& operator=(const VhBuiltInProfilerEngine&) = delete;
    ~VhBuiltInProfilerEngine() override;

    // VhMemFullErr when no profiler can be made.
    void NewProfiler() override;
    // Unknown keys are stored as well, as the engine does; VhArgErr without a profiler.
    void SetOption(const VhString& name, const VhString& value) override;
    void SetData(const VhMatrix& device, const VhMatrix& measured, int32_t count) override;
    // The progress's cancel reaches the engine and comes back as 56; nothing is written then.
    // Other failures are thrown with the engine's code and its text of the failure.
    int32_t SaveProfile(const VhFileSpec& spec, VhProgress& progress) override;
    void ReleaseProfiler() override;

private:
    VhProfilerRef Current() const;

    VhProfilerRef m_Profiler = nullptr;
};

// Gives the guides of this process the built-in profiler, unless another one is installed.
void VhInstallBuiltInProfilerEngine();
