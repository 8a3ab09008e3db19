#pragma once

#include "VhRect.h"
#include "VhString.h"

#include <cstdint>
#include <memory>
#include <vector>

class VhDisplayBackend;
class VhMonitorSimulation;

constexpr int32_t VhEDIDSize = 256;
// Debug channels of the monitor list.
constexpr int32_t VhDebugMonitor = 14;
constexpr int32_t VhDebugMonitorDump = 15;

// One monitor of the list.
struct VhMonitorRecord
{
    // Its index when the list was built.
    int32_t number = 0;
    // The whole monitor on the desktop.
    VhRect rect;
    // The output's name, or for a simulated monitor "Simulated Monitor n".
    VhString name;
    bool primary = false;
    // Zero unless a valid EDID was stored.
    uint8_t edid[VhEDIDSize] = {};
    bool edidValid = false;
};

// The process's list of monitors, built from the display backend or, while the flag
// "MonitorSimulation" is set, from the simulation files. Both programs have their own. Not for
// use from two threads at once.
class VhMonitorList
{
public:
    // Builds the list on first use and again when the simulation flag or the backend changed;
    // without an argument the flag is read from the engine's settings file.
    static VhMonitorList& GetInstance();
    static VhMonitorList& GetInstance(bool simulated);

    int32_t GetCount() const { return int32_t(m_Records.size()); }
    // VhIndexError outside the list.
    const VhMonitorRecord& GetRecord(int32_t index) const;
    VhString GetName(int32_t index) const { return GetRecord(index).name; }
    VhRect GetRect(int32_t index) const { return GetRecord(index).rect; }
    // A block without the EDID header is logged on the monitor channels and not stored.
    void SetEDID(int32_t index, const uint8_t edid[VhEDIDSize]);
    void AddMonitor(const VhString& name, const VhRect& rect, int32_t number, bool primary);
    void Init();
    // The simulation while the flag is set, else null.
    VhMonitorSimulation* GetSimulation() const { return m_Simulation.get(); }
    // The backend the list was built from; null while simulated.
    VhDisplayBackend* GetBackend() const;
    // Changes with every build, so holders of per-monitor state know when to drop it.
    uint32_t GetGeneration() const { return m_Generation; }

private:
    VhMonitorList() = default;

    std::vector<VhMonitorRecord> m_Records;
    std::unique_ptr<VhMonitorSimulation> m_Simulation;
    bool m_Initialised = false;
    uint32_t m_BackendSerial = 0;
    uint32_t m_Generation = 0;
};

// Bytes 0 and 7 zero, 1 to 6 0xFF.
bool VhIsValidEDIDHeader(const uint8_t* edid);
