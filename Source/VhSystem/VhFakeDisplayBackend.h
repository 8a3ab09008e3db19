#pragma once

#include "VhDisplayBackend.h"

#include <map>

// A display backend for tests: monitors, EDID, profiles and ramps held in memory, with failures
// to inject. Installing copies into the real colour folder, as the X server's backend does.
class VhFakeDisplayBackend : public VhDisplayBackend
{
public:
    struct Monitor
    {
        VhDisplayMonitor info;
        std::vector<uint8_t> edid;
        bool hasEDID = false;
        VhFileSpec profile;
        // 0: no CRTC.
        int32_t rampSize = 256;
        std::vector<uint16_t> ramp;
    };

    std::vector<Monitor> monitors;
    // Errors to raise: an association refused with this errno, a ramp refused by the card.
    int32_t associateError = 0;
    bool refuseRamps = false;
    // Counts of the calls, so tests see what reached the system.
    int32_t installCalls = 0;
    int32_t associateCalls = 0;
    int32_t rampWrites = 0;

    // Adds a monitor with an identity ramp of the given size.
    Monitor& AddMonitor(const VhString& name, const VhRect& rect, bool primary,
                        int32_t rampSize = 256);

    std::vector<VhDisplayMonitor> GetMonitors() override;
    bool ReadEDID(int32_t monitor, std::vector<uint8_t>& bytes) override;
    bool GetProfile(int32_t monitor, VhFileSpec& profile) override;
    VhString GetColorFolder() override;
    void InstallProfile(const VhFileSpec& profile) override;
    void AssociateProfile(int32_t monitor, const VhFileSpec& installed) override;
    int32_t GetRampSize(int32_t monitor) override;
    void ReadRamp(int32_t monitor, std::vector<uint16_t>& ramp) override;
    void WriteRamp(int32_t monitor, const std::vector<uint16_t>& ramp) override;

private:
    Monitor& At(int32_t monitor);
};
