#pragma once

#include "VhDateTime.h"
#include "VhFileSpec.h"
#include "VhMatrix.h"
#include "VhRefArray.h"
#include "VhString.h"

#include <cstdint>
#include <functional>
#include <vector>

class VhColorChart;
class VhProgress;

// The installed colour profiles, as the profile-list manager will offer them.
class VhInstalledProfileList
{
public:
    virtual ~VhInstalledProfileList() = default;
    // The installed profiles of a data colour space made by a creator.
    virtual VhRefArray<VhFileSpec> GetProfiles(uint32_t colorSpace, uint32_t creator) = 0;
};

// The measuring devices the guide uses: the current device and one measurement window at a time.
class VhMeasuringDevices
{
public:
    virtual ~VhMeasuringDevices() = default;
    // The current device's name; empty when none is chosen.
    virtual VhString GetDeviceName() = 0;
    // Tells the device manager the kinds of device the guide can use, once.
    virtual void SetDeviceKinds(const std::vector<int32_t>& kinds) = 0;
    // Binds the device object to the window and initialises it.
    virtual void InitDevice(int32_t window) = 0;
    // Makes the measurement window of the current device in the window (kept open after the last
    // patch, no endpoint told when it closes) and opens the device; false when no device opens.
    virtual bool OpenMeasWindow(int32_t window) = 0;
    // The chart to measure, with its patches per row.
    virtual void StartChart(const VhColorChart& chart, int32_t rowLength) = 0;
    // What the window has measured so far, one patch per column.
    virtual VhMatrix GetMeasurement() = 0;
    // Closes the device and drops the window.
    virtual void CloseMeasWindow() = 0;
};

// The colour engine's profiler as its flat interface offers it: one profiler at a time.
class VhProfilerEngine
{
public:
    virtual ~VhProfilerEngine() = default;
    virtual void NewProfiler() = 0;
    virtual void SetOption(const VhString& name, const VhString& value) = 0;
    // Device values and measured values, one patch per column; count is the larger patch count.
    virtual void SetData(const VhMatrix& device, const VhMatrix& measured, int32_t count) = 0;
    // Computes and writes the profile; 0 on success, the engine's error code otherwise (56 when
    // the progress was cancelled).
    virtual int32_t SaveProfile(const VhFileSpec& spec, VhProgress& progress) = 0;
    virtual void ReleaseProfiler() = 0;
};

// What the guided profiling sees of services that live elsewhere. The pointers are not owned.
struct VhProfilingSeams
{
    VhInstalledProfileList* profiles = nullptr;
    VhMeasuringDevices* devices = nullptr;
    VhProfilerEngine* profiler = nullptr;
    // The time that names imported and saved files; the local time when not set.
    std::function<VhDateTime()> clock;
    // Side work of finished batch jobs, called on a worker thread: neither may send a window
    // message. The quality report of a profile into the report file, as its file kind says.
    std::function<void(const VhFileSpec& profile, const VhFileSpec& report)> writeReport;
    // The preview profile beside a profile (VhPreviewProfileSpec); an existing one is replaced
    // only with overwrite.
    std::function<void(const VhFileSpec& profile, bool overwrite)> makePreview;

    // Each throws VhUndefProc naming the service when it is missing.
    VhInstalledProfileList& Profiles() const;
    VhMeasuringDevices& Devices() const;
    VhProfilerEngine& Profiler() const;
    VhDateTime Now() const;
};

// The services new guides start with. Main thread.
void VhSetProfilingSeams(const VhProfilingSeams& seams);
const VhProfilingSeams& VhGetProfilingSeams();
