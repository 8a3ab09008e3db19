#pragma once

#include <cstdint>

class VhTrafo;

// Where colour panes get the display transform of a monitor: the monitor manager once it exists,
// a fake in tests. Without one installed, panes show their colours uncalibrated.
class VhDisplayTrafoSource
{
public:
    virtual ~VhDisplayTrafoSource() = default;
    // A new reference for the caller, or null when the monitor has no display transform.
    virtual VhTrafo* CreateDisplayTrafo(int32_t monitor) = 0;
};

// Installs the process-wide source (null removes it); the caller keeps ownership. Main thread.
void VhSetDisplayTrafoSource(VhDisplayTrafoSource* source);
VhDisplayTrafoSource* VhGetDisplayTrafoSource();

// The engine's source: the monitor manager's PCS-to-monitor transform; none for a monitor that
// is not in the list.
class VhMonitorDisplayTrafoSource : public VhDisplayTrafoSource
{
public:
    VhTrafo* CreateDisplayTrafo(int32_t monitor) override;
};
