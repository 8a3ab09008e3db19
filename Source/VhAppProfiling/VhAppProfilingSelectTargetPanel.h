#pragma once

#include "VhAppColorFrame.h"
#include "VhAppProfilingPanel.h"
#include "VhMatrix.h"

class VhColorChart;

// The second page: the chart to measure, or measurement data measured before.
class VhAppProfilingSelectTargetPanel : public VhAppProfilingPanel
{
public:
    VhAppProfilingSelectTargetPanel(VhAppProfilingGuide* guide, VhProfilingJob* job);

    VH_CAST_CLASS(VhAppProfilingSelectTargetPanel, VhAppProfilingPanel)
    int32_t HandleMessage(const VhCommMessage& message) override;
    void Activate() override;
    // The chart list, the measurement list and the measuring switch.
    void Refresh() override;
    bool CanDeActivate(bool forward) override;
    void Commit() override;

    // A name whose first word is "Temp" is a saved partial measurement; empty clears the chart.
    void LoadReference(const VhString& name);
    // Empty clears the measurement.
    void LoadSample(const VhString& name);
    // A chart or measurement file of the user's, copied into the resource folders under a name
    // with its time; returns that name.
    VhString Import(const VhString& path);

    const VhMatrix& GetChartDevice() const { return m_ChartDevice; }

private:
    void OpenFile(const VhString& path);
    // Loads on the user's choice: the list is resent when it fails.
    template <class F> void LoadChosen(const char* logFormat, const VhString& name, F load);

    VhAppColorFrame m_ReferenceFrame;
    VhAppColorFrame m_SampleFrame;
    VhString m_InstrumentName;
    VhMatrix m_ChartDevice;
    VhMatrix m_SampleDevice;
    VhMatrix m_SampleMeasured;
    int32_t m_ReferenceRowLength = 0;
    int32_t m_SampleRowLength = 0;
    VhString m_ReferenceSelection;
    VhString m_SampleSelection;
    bool m_Filled = false;
};

// The family of charts an instrument measures: "eye-one", "Pulse", "datacolor" or none.
VhString VhInstrumentFamily(const VhString& deviceName);
