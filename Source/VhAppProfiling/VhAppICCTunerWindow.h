#pragma once

#include "VhAppAmbrixProfilerBaseWindow.h"

// The profile tuner: a printer profile and a chart printed through it give a new printer profile
// computed with the old one as reference. Saving queues the computation in the batch profiler.
class VhAppICCTunerWindow : public VhAppAmbrixProfilerBaseWindow
{
public:
    VhAppICCTunerWindow();

    int32_t HandleMessage(const VhCommMessage& message) override;

    // Binds the panes and asks the user interface to open the window.
    virtual void OpenWindow();
    virtual void SetupProfiler(VhProfilerRef profiler);
    virtual void SaveProfile(const VhFileSpec& target);
    virtual void SetProfile(const VhFileSpec& profile);
    // Then the measured values of the same file, whose error is ignored: a chart file usually
    // holds both.
    virtual void LoadRefData(const VhFileSpec& spec);
    virtual void LoadMeasData(const VhFileSpec& spec);

    const VhFileSpec& GetProfile() const { return m_Profile; }

private:
    VhFileSpec m_Profile;
};
