#pragma once

#include "VhFileSpec.h"
#include "VhRect.h"
#include "VhString.h"

#include <cstdint>
#include <memory>
#include <vector>

// One monitor as the display system reports it.
struct VhDisplayMonitor
{
    VhString name;
    VhRect rect;
    bool primary = false;
};

// The display services behind the monitor list and the gamma ramps: the X server through RandR,
// or a fake in tests. Monitor indices are positions in GetMonitors' result.
class VhDisplayBackend
{
public:
    virtual ~VhDisplayBackend() = default;

    // In the system's order; empty without a display.
    virtual std::vector<VhDisplayMonitor> GetMonitors() = 0;
    // The monitor's EDID bytes as stored, of any length; false when it has none.
    virtual bool ReadEDID(int32_t monitor, std::vector<uint8_t>& bytes) = 0;
    // The monitor's current profile as a file; false when it has none.
    virtual bool GetProfile(int32_t monitor, VhFileSpec& profile) = 0;
    // The folder installed profiles are copied to.
    virtual VhString GetColorFolder() = 0;
    // Copies the profile into the colour folder; a failure is logged, not thrown.
    virtual void InstallProfile(const VhFileSpec& profile) = 0;
    // Makes the installed profile the monitor's current one, replacing the old association;
    // VhSystemError when the system refuses.
    virtual void AssociateProfile(int32_t monitor, const VhFileSpec& installed) = 0;
    // Entries per channel of the monitor's video-card ramp; 0 when it has none.
    virtual int32_t GetRampSize(int32_t monitor) = 0;
    // GetRampSize entries of red, then green, then blue: VhVideocardHasNoGammaTable when the ramp
    // cannot be read, VhInvalidGammaTable when the card refuses the new one.
    virtual void ReadRamp(int32_t monitor, std::vector<uint16_t>& ramp) = 0;
    virtual void WriteRamp(int32_t monitor, const std::vector<uint16_t>& ramp) = 0;
};

// The process's backend: the X server's unless a test installed another.
VhDisplayBackend& VhGetDisplayBackend();
// Installs a backend (null restores the X server's) and returns the previous one; the monitor
// list is built again at its next use.
std::shared_ptr<VhDisplayBackend> VhSetDisplayBackend(std::shared_ptr<VhDisplayBackend> backend);
// Counts every VhSetDisplayBackend, so the list sees a change of backend.
uint32_t VhDisplayBackendSerial();

// The backend over the X server named by $DISPLAY; without one there are no monitors and no ramps.
std::shared_ptr<VhDisplayBackend> VhCreateX11DisplayBackend();
