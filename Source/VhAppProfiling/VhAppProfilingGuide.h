#pragma once

#include "VhAppGuide.h"
#include "VhProfilingJob.h"
#include "VhProfilingSeams.h"

#include <cstdint>

// The guided printer profiling: task, chart, measuring, separation settings, computing and
// checking, one page each. All state of a run lives in its job.
class VhAppProfilingGuide : public VhAppGuide
{
public:
    // Page indices.
    enum : int32_t
    {
        TaskPage = 0,
        TargetPage = 1,
        MeasPage = 2,
        SettingsPage = 3,
        SavePage = 4,
        CheckPage = 5,
    };

    // Takes the services installed for new guides.
    VhAppProfilingGuide();

    VH_CAST_CLASS(VhAppProfilingGuide, VhAppGuide)

    void CreatePanels() override;
    // The base buttons, then the tabs of the first, current, previous and next page.
    void UpdateButtons() override;
    void LoadSettings(VhDataBase& settings) override;
    void SaveSettings(VhDataBase& settings) override;
    // Measuring only with the do-measurement flag, no settings page when optimising, and after
    // checking the task page again.
    int32_t NextIndex() override;
    // Never back onto the measuring page.
    int32_t PrevIndex() override;

    VhProfilingJob& GetJob() { return m_Job; }
    const VhProfilingSeams& GetSeams() const { return m_Seams; }
    void SetSeams(const VhProfilingSeams& seams) { m_Seams = seams; }

private:
    VhProfilingJob m_Job;
    VhProfilingSeams m_Seams;
};
