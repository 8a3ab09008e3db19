#pragma once

#include "VhAppColorDeltaWindow.h"
#include "VhAppMeasDevice.h"

#include <cstdint>

class VhMeasDevice;

// The colour difference window that takes its reference, sample and white base from a measuring
// instrument as well as from typed text; the instrument's button measures into the field edited
// last.
class VhAppColorDeltaMeasWindow : public VhAppColorDeltaWindow
{
public:
    VhAppColorDeltaMeasWindow();
    ~VhAppColorDeltaMeasWindow() override;

    int32_t HandleMessage(const VhCommMessage& message) override;
    virtual void OpenWindow();
    // Modes 1 and 2 are taken as they are; any other asks the device which it supports. False
    // when that failed.
    virtual bool SetDeviceMode(int32_t mode);
    virtual void UpdateDeviceList(int32_t kind);
    virtual void CloseDevice();
    virtual void DoMeasure();

    VhMeasDevice* GetDevice() const { return m_Device; }
    int32_t GetMeasureTarget() const { return m_MeasureTarget; }
    int32_t GetMeasureMode() const { return m_MeasureMode; }

private:
    void PollButton();
    void HandleCustom(const VhString& command, int32_t argument);

    VhMeasDevice* m_Device = nullptr;
    VhAppMeasDeviceEx* m_DeviceSelection;
    int32_t m_MeasureTarget = 0;
    int32_t m_MeasureMode = 2;
};
