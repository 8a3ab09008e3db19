#pragma once

#include "VhObjectPtr.h"
#include "VhProfilingSeams.h"

class VhAppMeasDevice;
class VhAppMeasReflectiveBase;

// The guides' measuring devices served by the process-wide device manager: the window of the
// selected instrument comes from the measuring-window factory. One window at a time.
class VhManagerMeasuringDevices : public VhMeasuringDevices
{
public:
    VhManagerMeasuringDevices();
    VhManagerMeasuringDevices(const VhManagerMeasuringDevices&) = delete;
    VhManagerMeasuringDevices& operator=(const VhManagerMeasuringDevices&) = delete;
    ~VhManagerMeasuringDevices() override;

    VhString GetDeviceName() override;
    void SetDeviceKinds(const std::vector<int32_t>& kinds) override;
    // The device menus of the window follow the manager's selection.
    void InitDevice(int32_t window) override;
    // A failed opening has told the user already; the window is dropped and false returned.
    bool OpenMeasWindow(int32_t window) override;
    // Without a window nothing happens.
    void StartChart(const VhColorChart& chart, int32_t rowLength) override;
    // Empty without a window.
    VhMatrix GetMeasurement() override;
    void CloseMeasWindow() override;

    VhAppMeasReflectiveBase* GetMeasWindow() const { return m_Window.Get(); }

private:
    // Our own reference: the user may close the window, which gives back the creator's one.
    VhObjectPtr<VhAppMeasReflectiveBase> m_Window;
    VhObjectPtr<VhAppMeasDevice> m_DeviceModel;
};

// Gives the guides of this process the device manager's instruments, unless others are installed.
void VhInstallManagerMeasuringDevices();
