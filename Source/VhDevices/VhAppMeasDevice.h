#pragma once

#include "VhCommObject.h"
#include "VhRefArray.h"
#include "VhString.h"

#include <cstdint>

class VhMeasDevice;

// The device, correction and measurement-condition menus of a window that lets the user pick a
// measuring instrument: fills them from the device manager and hands the user's choices back to
// it. The manager keeps the selection across models; a model mirrors it into its menus.
class VhAppMeasDevice : public VhCommObject
{
public:
    VhAppMeasDevice();

    // 7002 selects (index), detaches (-1), attaches (-2), attaches silently (-3) or selects by
    // name (-4); 7003 releases the model; 7005 selects a correction; 7008 a condition. Any other
    // message is ignored.
    int32_t HandleMessage(const VhCommMessage& message) override;

    // Asks the window to open the device menu for this model, then fills it.
    virtual void ShowDeviceMenu(int32_t window);
    virtual void FillDeviceMenu();
    // -1 when the name is not listed.
    virtual int32_t FindDevice(const VhString& name) const;
    virtual VhString GetDeviceName() const;
    // VhIndexError outside the device list; the selected device again does nothing.
    virtual void SelectDevice(int32_t index);
    virtual bool Connect();
    virtual void Disconnect(bool notify);
    virtual bool ConnectSilently();
    virtual void FillCorrectionMenu();
    virtual void FillConditionMenu();
    // Hands the model's device and correction to the manager.
    virtual void ApplySelection();
    virtual VhString GetCorrectionName() const;
    virtual void SelectMeasurementCondition(int32_t index);
    virtual int32_t GetMeasurementCondition() const;

protected:
    void SendToOwnWindow(int32_t command, int32_t value1, const VhString& text);
    int32_t HandleSelection(const VhCommMessage& message);

    VhString m_DeviceName;
    VhString m_CorrectionName;
    VhRefArray<VhString> m_Devices;
    VhRefArray<VhString> m_Corrections;
};

// A selection model that keeps the selected device attached (opened) while its window lives and
// tells the window when a device is attached or detached. Destroying it detaches with a notice.
class VhAppMeasDeviceEx : public VhAppMeasDevice
{
public:
    VhAppMeasDeviceEx() = default;
    ~VhAppMeasDeviceEx() override;

    // As the base; 7002 with -1 also tells the window that no device is attached (8027, 0).
    int32_t HandleMessage(const VhCommMessage& message) override;

    // Attaches and calibrates the device; the result and a notice go to the window. Opening
    // failures end in the "no device" notice and false.
    bool Connect() override;
    // Gives the attached device back to the manager; the notice only with notify.
    void Disconnect(bool notify) override;
    // As Connect without calibration and without the attach state message.
    bool ConnectSilently() override;
    // The condition names of the attached device, when it supports conditions.
    void FillConditionMenu() override;
    // The manager reports the attached device's serial number and filter to this model's window.
    virtual void AttachDevice();

    VhMeasDevice* GetAttachedDevice() const { return m_Device; }

private:
    // Opens the device when none is attached and runs the menus; an error detaches.
    void Attach(bool calibrate);

    VhMeasDevice* m_Device = nullptr;
};
