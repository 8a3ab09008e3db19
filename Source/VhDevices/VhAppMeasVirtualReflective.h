#pragma once

#include "VhAppMeasInstrumentBase.h"

// The measuring window of the pseudo devices, which compute a reading from the patch colour they
// are given. Since they need no user action the window can also measure continuously: while that
// is on, every idle tick measures the current patch or strip and the window walks the chart by
// itself until it ends.
class VhAppMeasVirtualReflective : public VhAppMeasInstrumentBase
{
public:
    VhAppMeasVirtualReflective();

    // 3013 with value2 1 (a selected patch) ends continuous measuring, value2 2 toggles it.
    int32_t HandleMessage(const VhCommMessage& message) override;
    // Never throws: a failure tells the user, stops measuring and leaves no device.
    VhMeasDevice* OpenDevice() override;
    void PollDevice() override;
    // A VhError gives the error beep and leaves the patch unmeasured.
    void DoMeasurement() override;

    // The device is not opened here.
    void MeasurePatch() override;
    // Patch by patch, each stored at once; no trigger is sent.
    void DoScanMeasurement() override;
    virtual void SetContinuous(bool on) { m_Continuous = on; }
    bool GetContinuous() const { return m_Continuous; }

private:
    bool m_Continuous = false;
};
