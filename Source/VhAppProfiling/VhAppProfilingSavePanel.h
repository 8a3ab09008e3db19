#pragma once

#include "VhAppProfilingPanel.h"
#include "VhAppProgress.h"
#include "VhFileSpec.h"

class VhProfilerEngine;

// The fifth page: computes the profile with the colour engine's profiler and saves it.
class VhAppProfilingSavePanel : public VhAppProfilingPanel
{
public:
    VhAppProfilingSavePanel(VhAppProfilingGuide* guide, VhProfilingJob* job);

    VH_CAST_CLASS(VhAppProfilingSavePanel, VhAppProfilingPanel)
    int32_t HandleMessage(const VhCommMessage& message) override;
    // Names the output profile by the data file, the colour type and the time.
    void Activate() override;
    // The output name and the Start and Stop controls.
    void Refresh() override;
    // Never while computing.
    bool CanDeActivate(bool forward) override;

    // Computes and saves the profile; ignored while a computation runs.
    void Compute();
    bool IsBusy() const { return m_Busy; }

private:
    void SaveMeasurement();
    void SendControls();
    void SetOptions(VhProfilerEngine& profiler);

    VhAppProgress m_Progress;
    bool m_Busy = false;
};

// A profile name without a folder lands in the system colour-profile folder.
VhFileSpec VhProfileSpecInColorFolder(const VhString& name);
