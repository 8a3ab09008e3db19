#pragma once

#include "AmbriskEngineApi.h"
#include "VhFileSpec.h"
#include "VhMessageThread.h"
#include "VhString.h"

#include <cstdint>
#include <functional>

// Computes a profile: the engine's answer code. The progress is this thread's progress part;
// the computation ends with "VhCancel" at the first report after a stop request.
using VhBatchComputeFunction =
    std::function<int32_t(VhProfilerRef profiler, VhICCProfileRef profile, VhProgress* progress)>;

// Computes one job's profile on its own thread and writes it. Owns the profiler from
// construction on; the error record holds the computation's or the write's error with its
// message.
class VhAmbrixProfilerThread : public VhProgressThread
{
public:
    VhAmbrixProfilerThread(VhProfilerRef profiler, const VhFileSpec& profileSpec,
                           int32_t profileFormat, int32_t options);
    ~VhAmbrixProfilerThread() override;

    void Run() override;

    // The computation of every profiler thread; an empty function restores the engine's.
    // Returns the previous one. Set only while no profiler thread runs.
    static VhBatchComputeFunction SetComputeFunction(VhBatchComputeFunction function);

private:
    // After a written profile: starts the program named by "ProfileManagerExe" on it.
    void StartProfileManager() const;

    VhProfilerRef m_Profiler;
    VhFileSpec m_ProfileSpec;
    // "ProfileManagerExe" as it was when the job was started; empty starts nothing.
    VhString m_ProfileManager;
    int32_t m_ProfileFormat;
    int32_t m_Options;
};

// "<name>_preview" beside a profile, with the profile's extension.
VhFileSpec VhPreviewProfileSpec(const VhFileSpec& profileSpec);

// Makes the report or the preview profile of a written profile on its own thread, through the
// services installed when it is set up.
class VhJobProcessingThread : public VhProgressThread
{
public:
    // Work bits.
    static constexpr int32_t ReportPdf = 1 << 2;
    static constexpr int32_t ReportXml = 1 << 3;
    static constexpr int32_t Preview = 1 << 4;
    static constexpr int32_t OpenReport = 1 << 7;
    static constexpr int32_t OverwritePreview = 1 << 8;

    VhJobProcessingThread() = default;

    void Setup(const VhFileSpec& profileSpec, int32_t flags);
    void SetReportSpec(const VhFileSpec& reportSpec);
    VhFileSpec GetReportSpec() const;
    // The written report is to be opened: the dispatching thread's step once this one ended.
    bool OpensReport() const { return (m_Flags & OpenReport) != 0; }

    void Run() override;

private:
    VhFileSpec m_ProfileSpec;
    VhFileSpec m_ReportSpec;
    int32_t m_Flags = 0;
    // Copied on the dispatching thread: the installed services are not guarded against a worker.
    std::function<void(const VhFileSpec&, const VhFileSpec&)> m_WriteReport;
    std::function<void(const VhFileSpec&, bool)> m_MakePreview;
    // Translated on the dispatching thread, whose language tables grow as they are asked.
    VhString m_UnwritableFolderText;
};
