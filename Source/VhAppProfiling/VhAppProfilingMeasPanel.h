#pragma once

#include "VhAppProfilingPanel.h"
#include "VhMatrix.h"

// The third page: measuring the chart with an instrument. The measurement window lives while the
// page is active.
class VhAppProfilingMeasPanel : public VhAppProfilingPanel
{
public:
    VhAppProfilingMeasPanel(VhAppProfilingGuide* guide, VhProfilingJob* job);

    VH_CAST_CLASS(VhAppProfilingMeasPanel, VhAppProfilingPanel)
    int32_t HandleMessage(const VhCommMessage& message) override;
    // Opens the measurement window of the current device; VhMeasDeviceNotFound without one.
    void Activate() override;
    void Deactivate() override;
    // Forward only with every patch measured; a partial measurement is kept as a "Temp " file.
    bool CanDeActivate(bool forward) override;
    void Refresh() override;

private:
    void SaveToChosenFile();

    bool m_HasWindow = false;
};

// The job's measurement as chart text: row length, task and instrument as keywords, then the
// measured and the device values.
VhString VhProfilingChartText(const VhProfilingJob& job, const VhString& instrument);
// Patches whose first value is not negative (not yet measured patches are).
int32_t VhMeasuredPatchCount(const VhMatrix& measured);
