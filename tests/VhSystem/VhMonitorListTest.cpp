#include "VhDataBase.h"
#include "VhMonitorList.h"
#include "VhMonitorTestTools.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace
{
std::vector<uint8_t> MonitorListEDID(size_t size, bool validHeader)
{
    std::vector<uint8_t> bytes(size, 0x5A);
    const uint8_t header[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    if (size >= 8) std::memcpy(bytes.data(), header, 8);
    if (!validHeader && size >= 2) bytes[1] = 0xFE;
    return bytes;
}

bool MonitorListEDIDIsZero(const VhMonitorRecord& record)
{
    for (const uint8_t byte : record.edid)
        if (byte) return false;
    return true;
}
} // namespace

TEST(VhMonitorListTest, EDIDIsStoredOnlyWhenWholeAndValid)
{
    struct EDIDRow
    {
        const char* name;
        bool has;
        size_t size;
        bool validHeader;
        bool stored;
    };
    const EDIDRow rows[] = {
        {"128 bytes", true, 128, true, true},  {"256 bytes, the limit", true, 256, true, true},
        {"257 bytes", true, 257, true, false}, {"invalid header", true, 256, false, false},
        {"no EDID", false, 0, true, false},
    };
    for (const EDIDRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhScopedFakeDisplay fake;
        VhFakeDisplayBackend::Monitor& monitor =
            fake->AddMonitor("DP-1", VhRect(0, 0, 1920, 1080), true);
        monitor.hasEDID = row.has;
        monitor.edid = MonitorListEDID(row.size, row.validHeader);
        const VhMonitorChannelLog log({VhDebugMonitor, VhDebugMonitorDump});
        const VhMonitorRecord& record = VhMonitorList::GetInstance(false).GetRecord(0);
        EXPECT_EQ(record.edidValid, row.stored);
        if (row.stored)
        {
            EXPECT_EQ(std::memcmp(record.edid, monitor.edid.data(), row.size), 0);
            EXPECT_TRUE(log.Lines().empty());
            continue;
        }
        EXPECT_TRUE(MonitorListEDIDIsZero(record));
        ASSERT_EQ(log.Lines().size(), 2u);
        EXPECT_TRUE(VhTestContains(
            log.Lines()[0],
            "14:MonitorMgr::SetEDID for monitor index '0' failed due to invalid EDID"));
        EXPECT_TRUE(VhTestContains(log.Lines()[1], "15:-> "));
    }
}

TEST(VhMonitorListTest, NoMonitorsMeansCountZeroAndIndexErrors)
{
    const VhScopedFakeDisplay fake;
    VhMonitorList& list = VhMonitorList::GetInstance(false);
    EXPECT_EQ(list.GetCount(), 0);
    const uint8_t edid[VhEDIDSize] = {};
    struct IndexedRow
    {
        const char* name;
        std::function<void()> call;
    };
    const IndexedRow rows[] = {
        {"name", [&] { list.GetName(0); }},
        {"rectangle", [&] { list.GetRect(0); }},
        {"record", [&] { list.GetRecord(-1); }},
        {"EDID", [&] { list.SetEDID(0, edid); }},
    };
    for (const IndexedRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(VhErrorCodeOf(row.call), VhIndexError);
    }
}

TEST(VhMonitorListTest, OrderRectanglesAndPrimary)
{
    VhScopedFakeDisplay fake;
    fake->AddMonitor("HDMI-1", VhRect(1920, 0, 3200, 1024), false);
    fake->AddMonitor("DP-1", VhRect(0, 0, 1920, 1080), true);
    {
        const VhMonitorList& list = VhMonitorList::GetInstance(false);
        ASSERT_EQ(list.GetCount(), 2);
        EXPECT_EQ(VhTestStr(list.GetName(0)), "HDMI-1");
        EXPECT_EQ(list.GetRect(0).left, 1920);
        EXPECT_EQ(list.GetRect(0).right, 3200);
        EXPECT_EQ(list.GetRecord(1).number, 1);
        EXPECT_FALSE(list.GetRecord(0).primary);
        EXPECT_TRUE(list.GetRecord(1).primary);
    }
    // When the server marks none, monitor 0 is the primary.
    fake->monitors[1].info.primary = false;
    fake.Rebuild();
    const VhMonitorList& list = VhMonitorList::GetInstance(false);
    EXPECT_TRUE(list.GetRecord(0).primary);
    EXPECT_FALSE(list.GetRecord(1).primary);
}

TEST(VhMonitorListTest, SimulationFlagSwitchesTheList)
{
    const VhScopedSimulationFiles files;
    VhScopedFakeDisplay fake;
    fake->AddMonitor("DP-1", VhRect(0, 0, 1920, 1080), true);
    VhDataBase simulation;
    for (const char* block : {"A", "B", "C"})
        simulation.GetOrCreateSubDataBase(block, true)->SetString("X", "1");
    simulation.SetString("Display0", "A");
    simulation.SetString("Display1", "B");
    simulation.SetString("Display2", "C");
    simulation.WriteFile(VhMonitorSimulation::GetSimulationFile());

    const VhMonitorList& simulated = VhMonitorList::GetInstance(true);
    ASSERT_EQ(simulated.GetCount(), 3);
    EXPECT_NE(simulated.GetSimulation(), nullptr);
    EXPECT_EQ(simulated.GetBackend(), nullptr);
    for (int32_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(VhTestStr(simulated.GetName(i)), "Simulated Monitor " + std::to_string(i));
        EXPECT_EQ(simulated.GetRecord(i).primary, i == 0);
        EXPECT_EQ(simulated.GetRect(i).left, i * 1280);
    }
    const VhMonitorList& real = VhMonitorList::GetInstance(false);
    ASSERT_EQ(real.GetCount(), 1);
    EXPECT_EQ(VhTestStr(real.GetName(0)), "DP-1");
    EXPECT_EQ(real.GetSimulation(), nullptr);

    // Without an argument the flag comes from the engine's settings file.
    VhDataBase settings;
    settings.SetBool("MonitorSimulation", true);
    settings.WriteFile(VhEngineSettingsFile());
    EXPECT_EQ(VhMonitorList::GetInstance().GetCount(), 3);
    VhSystem::DeleteFile(VhEngineSettingsFile());
    EXPECT_EQ(VhMonitorList::GetInstance().GetCount(), 1);
}

TEST(VhMonitorListTest, GenerationChangesWithEveryBuild)
{
    VhScopedFakeDisplay fake;
    fake->AddMonitor("DP-1", VhRect(0, 0, 1920, 1080), true);
    VhMonitorList& list = VhMonitorList::GetInstance(false);
    const uint32_t first = list.GetGeneration();
    EXPECT_EQ(VhMonitorList::GetInstance(false).GetGeneration(), first);
    list.Init();
    EXPECT_NE(list.GetGeneration(), first);
    list.AddMonitor("Extra", VhRect(1, 2, 3, 4), 1, false);
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetRect(1).bottom, 4);
}
