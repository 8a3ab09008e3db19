#include "VhMonitorList.h"

#include "VhDebug.h"
#include "VhDisplayBackend.h"
#include "VhError.h"
#include "VhMonitorSimulation.h"
#include "VhStringTools.h"

#include <cstring>

bool VhIsValidEDIDHeader(const uint8_t* edid)
{
    static const uint8_t header[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    return std::memcmp(edid, header, sizeof header) == 0;
}

VhMonitorList& VhMonitorList::GetInstance()
{
    return GetInstance(VhReadMonitorSimulationFlag());
}

VhMonitorList& VhMonitorList::GetInstance(bool simulated)
{
    static VhMonitorList list;
    if (!simulated && list.m_Simulation)
    {
        list.m_Simulation.reset();
        list.m_Initialised = false;
    }
    if (simulated && !list.m_Simulation)
    {
        list.m_Simulation = std::make_unique<VhMonitorSimulation>();
        list.m_Initialised = false;
    }
    if (list.m_BackendSerial != VhDisplayBackendSerial())
    {
        list.m_BackendSerial = VhDisplayBackendSerial();
        list.m_Initialised = false;
    }
    if (!list.m_Initialised)
    {
        list.Init();
        list.m_Initialised = true;
    }
    return list;
}

const VhMonitorRecord& VhMonitorList::GetRecord(int32_t index) const
{
    if (index < 0 || index >= GetCount())
        VH_THROW_MSG(VhIndexError,
                     VhString::Format("no monitor %d of %d", index, GetCount()).CStr());
    return m_Records[size_t(index)];
}

void VhMonitorList::SetEDID(int32_t index, const uint8_t edid[VhEDIDSize])
{
    GetRecord(index);
    if (!VhIsValidEDIDHeader(edid))
    {
        VhDebugPrintf(VhDebugMonitor,
                      "MonitorMgr::SetEDID for monitor index '%d' failed due to invalid EDID",
                      index);
        VhDebugPrintf(VhDebugMonitorDump, "-> %s", VhHexDump(edid, 128).CStr());
        return;
    }
    VhMonitorRecord& record = m_Records[size_t(index)];
    std::memcpy(record.edid, edid, VhEDIDSize);
    record.edidValid = true;
}

void VhMonitorList::AddMonitor(const VhString& name, const VhRect& rect, int32_t number,
                               bool primary)
{
    VhMonitorRecord record;
    record.number = number;
    record.name = name;
    record.rect = rect;
    record.primary = primary;
    m_Records.push_back(record);
}

VhDisplayBackend* VhMonitorList::GetBackend() const
{
    return m_Simulation ? nullptr : &VhGetDisplayBackend();
}

void VhMonitorList::Init()
{
    m_Records.clear();
    ++m_Generation;
    if (m_Simulation)
    {
        const int32_t count = VhMonitorSimulation::GetDisplayCount();
        for (int32_t i = 0; i < count; ++i)
            AddMonitor(VhString::Format("Simulated Monitor %d", i), m_Simulation->GetRect(i), i,
                       i == 0);
        return;
    }
    VhDisplayBackend& backend = VhGetDisplayBackend();
    const std::vector<VhDisplayMonitor> monitors = backend.GetMonitors();
    bool anyPrimary = false;
    for (const VhDisplayMonitor& monitor : monitors)
        anyPrimary = anyPrimary || monitor.primary;
    for (const VhDisplayMonitor& monitor : monitors)
    {
        const int32_t index = GetCount();
        AddMonitor(monitor.name, monitor.rect, index,
                   monitor.primary || (!anyPrimary && index == 0));
        // An EDID that is missing, unreadable or longer than a block leaves zeros, and the
        // invalid header is logged like a broken one.
        uint8_t edid[VhEDIDSize] = {};
        std::vector<uint8_t> bytes;
        try
        {
            if (backend.ReadEDID(index, bytes) && bytes.size() <= VhEDIDSize)
                std::memcpy(edid, bytes.data(), bytes.size());
        }
        catch (const VhError&)
        {
            // Logged by the error; the monitor stays without EDID.
        }
        SetEDID(index, edid);
    }
}
