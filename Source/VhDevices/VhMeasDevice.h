#pragma once

#include "VhExport.h"

#include <cstdint>

class VhVector;
class VhVectorData;

// The one interface through which the engine drives a measuring instrument. Instrument plug-ins
// implement it in libraries of their own and register their classes under the base name
// "VhMeasDevice"; the registered class name is the device name. A device has no reference count
// and ends only through Destroy, so the library that made it also frees it.
//
// Most instrument features travel as text commands through Query: keys are compared exactly,
// numbers are decimal text, yes and no are "1" and "0", and an answer is written zero-terminated
// into at most answerSize bytes.
//
// Threads: every call comes from the message thread, except that Query may arrive from a second
// thread while SetPatchColor or Measure runs there (a measuring table measures on a thread of its
// own while the window keeps polling). A plug-in that offers such a blocking call answers Query
// concurrently with it.
class VH_EXPORT VhMeasDevice
{
public:
    VhMeasDevice() = default;
    VhMeasDevice(const VhMeasDevice&) = delete;
    VhMeasDevice& operator=(const VhMeasDevice&) = delete;

    // Closes the device, then deletes it.
    virtual void Destroy();
    // Never called by the engine; VhUndefProc.
    virtual int32_t Control(int32_t command);
    // Never called by the engine; null.
    virtual void* GetExtension();
    // Failures are thrown.
    virtual void Open() = 0;
    // Harmless on a device that is closed or was never opened.
    virtual void Close() = 0;
    // Throws when the device cannot take the mode (VhUndefProc here).
    virtual int32_t SetMode(int32_t mode);
    virtual int32_t GetMode() = 0;
    virtual void CalibrateBlack();
    virtual void CalibrateWhite();
    // The nominal colour of the next patch; an empty vector clears it.
    virtual void SetPatchColor(const VhVector& color) = 0;
    // Assigns the values and their colour type to the result.
    virtual void Measure(VhVectorData& result) = 0;
    // Answers "LastError", "Version" and the yes-no questions every device may be asked; any
    // other key gets "" when an answer buffer is given. VhArgErr for a null key or a buffer too
    // small for the answer.
    virtual int32_t Query(const char* key, const char* value, char* answer, int32_t answerSize);
    virtual ~VhMeasDevice() = default;
};

// A device that holds another and forwards every operation to it; the engine stacks layers over
// plug-in devices to add behaviour without touching the driver. The layer owns its inner device:
// Destroy disposes of the whole stack, the destructor of the layer alone does not.
class VH_EXPORT VhMeasDeviceLayer : public VhMeasDevice
{
public:
    explicit VhMeasDeviceLayer(VhMeasDevice* device = nullptr) : m_Device(device) {}

    // Destroys the inner device (which closes it), then the layer. VhUndefProc without one.
    void Destroy() override;
    // Each forwards to the inner device; VhUndefProc without one.
    int32_t Control(int32_t command) override;
    void* GetExtension() override;
    void Open() override;
    void Close() override;
    int32_t SetMode(int32_t mode) override;
    int32_t GetMode() override;
    void CalibrateBlack() override;
    void CalibrateWhite() override;
    void SetPatchColor(const VhVector& color) override;
    void Measure(VhVectorData& result) override;
    int32_t Query(const char* key, const char* value, char* answer, int32_t answerSize) override;

    // The layer always owns its device: a device given with own false is refused (VhUndefProc).
    // Another device replaces the current one, which is destroyed.
    virtual void SetDevice(VhMeasDevice* device, bool own);
    virtual VhMeasDevice* GetDevice();

protected:
    VhMeasDevice& Inner();

private:
    VhMeasDevice* m_Device = nullptr;
};
