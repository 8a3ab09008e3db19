#pragma once

#include "VhRefArray.h"
#include "VhString.h"

#include <cstdint>

class VhMeasDevice;

// The device's answer to a query, cut to the answer size the key uses (size > 0).
VhString VhAskMeasDevice(VhMeasDevice* device, const char* key, const char* value, int32_t size);

// One open device of the manager.
struct VhMeasDeviceInfo
{
    // The class name the device was opened under.
    VhString name;
    // The top of the device stack, owned by the manager.
    VhMeasDevice* device = nullptr;
    bool calibrated = false;
    // Set when the device is made; cleared by its first position prompt.
    bool promptPending = false;
    int32_t refCount = 0;
};

// The process-wide owner of the measuring devices: lists the device classes the plug-ins
// registered (base name "VhMeasDevice"), opens the selected one through the module manager under
// the engine's layers, shares an open device by name with a reference count, calibrates it and
// keeps the user's choices in the preferences. Used from the message thread only, without locks.
//
// A window handle names the window model that receives the manager's messages; with 0 device
// reports go to every window and calibration results to none.
class VhMeasDeviceMgr
{
public:
    static VhMeasDeviceMgr* GetInstance();
    // Ends the process-wide manager (its open devices are closed) and forgets the search result.
    static void DeleteInstance();

    // The first manager made becomes the process-wide one; reads the preferences.
    VhMeasDeviceMgr();
    VhMeasDeviceMgr(const VhMeasDeviceMgr&) = delete;
    VhMeasDeviceMgr& operator=(const VhMeasDeviceMgr&) = delete;

    // Opens the selected device (the first listed when none is selected) or shares it when it is
    // open. VhMeasDeviceNotFound when it cannot be made or opened; VhUnexpectedErr and
    // VhCalibrationFailed pass with their texts. A failure leaves nothing open behind.
    virtual VhMeasDevice* OpenDevice(bool calibrate, int32_t window);
    // The open device of that name with one more reference; null when it is not open.
    virtual VhMeasDevice* GetOpenDevice(const VhString& name);
    virtual VhMeasDeviceInfo* GetDeviceInfoStruct(const VhString& name);
    // Gives one reference back; the last closes and destroys the device. A device the manager did
    // not open is closed and destroyed at once; null does nothing.
    virtual void CloseDevice(VhMeasDevice* device);
    // Asks the user to prepare the device and runs the calibrations it needs. On failure the
    // device is closed unless another holder has it open, the window is told, and
    // VhCalibrationFailed is thrown.
    virtual void CalibrateDevice(VhMeasDevice* device, int32_t window);
    virtual void GetCorrectionStatus(VhString& status) const;
    virtual void SetCorrectionStatus(const VhString& status);
    // The position of the selected device among the open ones; -1 when it is not open.
    virtual int32_t GetCurrentDeviceIndex() const;
    virtual void GetDeviceName(VhString& name) const;
    // The device's answer to "Name"; "" without a device.
    virtual void QueryDeviceName(VhString& name, VhMeasDevice* device);
    // Selects the device and opens and closes it once; errors are swallowed.
    virtual void SelectDevice(const VhString& name);
    virtual int32_t GetDeviceCount();
    // Sends the device's serial number and filter to the window.
    virtual void ReportDeviceInfo(VhMeasDevice* device, int32_t window);
    // An empty list leaves the name as it is; VhIndexError for an index outside the list.
    virtual void GetDeviceListEntry(int32_t index, VhString& name);
    // The registered device classes that support one of the wanted modes, sorted ignoring case.
    virtual void GetDeviceList(VhRefArray<VhString>& names);
    virtual void GetOpenDeviceName(VhString& name, VhMeasDevice* device) const;
    virtual void SetDevicePort(int32_t port);
    virtual void SetDeviceMode(int32_t mode);
    virtual void SetDeviceModes(const VhRefArray<int32_t>& modes);
    virtual void GetDeviceModes(VhRefArray<int32_t>& modes) const;
    // Finds a device that can be used: the selected one, another instrument, or "Virtual Device".
    virtual bool SearchDevice(bool force);
    virtual int32_t GetCorrectionCount() const;
    // "" for an index outside the list.
    virtual void GetCorrectionName(VhString& name, int32_t index) const;
    virtual int32_t FindCorrection(const VhString& name) const;
    virtual void GetCorrection(VhString& name) const;
    virtual void SetCorrection(const VhString& name);
    virtual void UpdateCorrectionList();
    // Sets the condition on the open device of that name when it supports conditions.
    virtual void SetMeasurementCondition(int32_t condition, const VhString& name);
    // -1 until a device reported one.
    virtual int32_t GetMeasurementCondition() const;
    // Closes every open device and saves the preferences.
    virtual ~VhMeasDeviceMgr();
    virtual void LoadSettings();
    virtual void SaveSettings();
    // True without wanted modes, or when the device answers "SupportsMode" for one of them.
    virtual bool SupportsDeviceModes(const VhString& name);
    // True when the device can be opened in the device mode.
    virtual bool IsDeviceAvailable(const VhString& name);
    // Applies the selected correction to an open device: an internal one inside the instrument,
    // a software one as the device's correction transform. A software correction that cannot be
    // built is logged and leaves the device uncorrected; "No Correction" removes it. VhArgErr for
    // null.
    virtual void ChangeCorrection(VhMeasDevice* device);
    // "Display", and "/" with "DeviceSerial" when that is set, of the correction data base's
    // entry index.
    virtual void GetCorrectionLabel(VhString& label, int32_t index);
    // Appends the labels of the data base's corrections for that device.
    virtual void ReadSoftwareCorrections(const VhString& name);
    // The instrument's own calibrations; a correction name it does not list becomes its current
    // one where it can. Errors are logged and leave the list as far as it came.
    virtual void ReadDeviceCorrections(const VhString& name);

    int32_t GetDevicePort() const { return m_DevicePort; }
    int32_t GetDeviceMode() const { return m_DeviceMode; }
    int32_t GetOpenDeviceCount() const { return m_OpenDevices.GetCount(); }

    // The names of the pseudo devices that plug-ins register beside the instruments.
    static bool IsPseudoDevice(const VhString& name);
    // The instruments that keep their own list of corrections.
    static bool HasInternalCorrections(const VhString& name);

private:
    int32_t FindOpenDevice(const VhMeasDevice* device) const;
    int32_t FindOpenDevice(const VhString& name) const;
    // The open device of that name with one more reference, or a new one that is not opened.
    VhMeasDevice* TakeOrCreateDevice(const VhString& name);
    VhMeasDevice* CreateDeviceStack(const VhString& name, bool calibrate, int32_t window);
    void ApplyDeviceMode(VhMeasDevice* device, bool fallBackToDeviceMode);
    // True when a correction of the data base for that device name is set on the device.
    bool ApplySoftwareCorrection(VhMeasDevice* device, const VhString& deviceName);

    VhString m_DeviceName;
    int32_t m_DevicePort = 0;
    int32_t m_DeviceMode = 0;
    VhRefArray<int32_t> m_WantedModes;
    VhString m_CorrectionName;
    VhRefArray<VhString> m_Corrections;
    VhString m_CorrectionStatus;
    int32_t m_MeasurementCondition = -1;
    VhRefArray<VhMeasDeviceInfo> m_OpenDevices;
};

// The text that asks the user to put the device into its measuring position: kind 1 emissive on
// a monitor, 2 ambient light, -1 none in particular. Given once per opened device; "" for the
// pseudo devices, for a device the manager did not open and after the first time.
VhString& VhGetMeasurePositionPrompt(VhString& prompt, VhMeasDevice* device, int32_t kind);
