#pragma once

#include "VhFileSpec.h"
#include "VhObjectPtr.h"
#include "VhRect.h"
#include "VhString.h"
#include "VhTrafo.h"

#include <cstdint>
#include <vector>

class VhMonitorList;

// The engine's view of the monitors: the process's monitor list with each monitor's display
// profile, the profile the program installed for it, and the two transforms of that profile,
// built on first request. The list follows the global setting "MonitorSimulation".
class MonitorMgr
{
public:
    static MonitorMgr& GetInstance();

    int32_t GetCount() const;
    // VhIndexError outside the list.
    void GetName(int32_t index, VhString& name) const;
    void GetRect(int32_t index, VhRect& rect) const;
    void SetEDID(int32_t index, const uint8_t* edid);
    // The profile installed since the list was built, else the one the system names; with
    // required and none, VhNoSystemProfile. A simulated monitor's comes from the simulation.
    void GetProfile(int32_t index, VhFileSpec& profile, bool required);
    // Copies the profile into the colour folder and makes it the monitor's; the monitor is marked
    // and its transforms dropped before the association, whose failure is a system error.
    void InstallProfile(int32_t index, const VhFileSpec& profile);
    // Lab to the monitor's RGB (toDevice) or back, relative colorimetric, from its profile or the
    // default converter; kept by the manager, a caller that keeps it retains it.
    VhTrafo* GetMonitorTrafo(int32_t index, bool toDevice);
    void Init();
    void AddMonitor(const VhString& name, const VhRect& rect, int32_t number, bool primary);

private:
    struct MonitorState
    {
        bool profileInstalled = false;
        VhFileSpec installedProfile;
        VhObjectPtr<VhTrafo> deviceToPCS;
        VhObjectPtr<VhTrafo> pcsToDevice;
    };

    MonitorMgr() = default;
    // The per-monitor state, emptied whenever the list was built again.
    MonitorState& State(int32_t index);

    VhMonitorList* m_List = nullptr;
    std::vector<MonitorState> m_States;
    uint32_t m_Generation = 0;
};

// The display profile of a monitor, from an empty specification.
void VhGetMonitorProfile(VhFileSpec& profile, int32_t monitor, bool required);
void VhInstallMonitorProfile(const VhFileSpec& profile, int32_t monitor);
