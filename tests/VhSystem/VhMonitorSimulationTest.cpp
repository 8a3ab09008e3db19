#include "VhDataBase.h"
#include "VhMonitorSimulation.h"
#include "VhMonitorTestTools.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// A simulation file with two displays: "Left" with its own rectangle text and profile, "Right"
// without a Rect entry.
void WriteTwoDisplaySimulation()
{
    VhDataBase simulation;
    simulation.SetString("Display0", "Left");
    simulation.SetString("Display1", "Right");
    simulation.SetString("Rect0", "Geometry/Left");
    simulation.SetString("Geometry/Left", "0 0 1920 1200");
    simulation.GetOrCreateSubDataBase("Left", true)->SetString("ICCProfile", "/hand/left.icc");
    simulation.GetOrCreateSubDataBase("Right", true)->SetString("Gamma", "2.2");
    simulation.WriteFile(VhMonitorSimulation::GetSimulationFile());
}

struct SimulationRectRow
{
    const char* name;
    // Key path -> text pairs of the simulation file besides Display0..2.
    std::vector<std::pair<const char*, const char*>> entries;
    int32_t display;
    VhRect expected;
};
} // namespace

TEST(VhMonitorSimulationTest, CountFollowsTheDisplayEntriesUpToTheFirstGap)
{
    const VhScopedSimulationFiles files;
    EXPECT_EQ(VhMonitorSimulation::GetDisplayCount(), 0);
    struct CountRow
    {
        const char* name;
        std::vector<const char*> displays; // Display0.. values; "" leaves the key out
        int32_t expected;
    };
    const CountRow rows[] = {
        {"one", {"A"}, 1},
        {"three", {"A", "B", "C"}, 3},
        {"Display1 missing", {"A", "", "C"}, 1},
        {"a fourth is never counted", {"A", "B", "C", "D"}, 3},
        {"Display0 names no block", {"Nothing"}, 0},
    };
    for (const CountRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhDataBase simulation;
        for (size_t i = 0; i < row.displays.size(); ++i)
        {
            if (!*row.displays[i]) continue;
            simulation.SetString(VhString::Format("Display%d", int32_t(i)), row.displays[i]);
            if (std::string(row.displays[i]) != "Nothing")
                simulation.GetOrCreateSubDataBase(row.displays[i], true)->SetString("X", "1");
        }
        simulation.WriteFile(VhMonitorSimulation::GetSimulationFile());
        EXPECT_EQ(VhMonitorSimulation::GetDisplayCount(), row.expected);
    }
}

TEST(VhMonitorSimulationTest, RectanglesFromTextOrSideBySide)
{
    const VhScopedSimulationFiles files;
    const SimulationRectRow rows[] = {
        {"no Rect1: 1280 apart", {}, 1, VhRect(1280, 0, 2240, 1024)},
        {"no Rect0", {}, 0, VhRect(0, 0, 960, 1024)},
        {"Rect0 names the text",
         {{"Rect0", "G/A"}, {"G/A", "0 0 1920 1200"}},
         0,
         VhRect(0, 0, 1920, 1200)},
        {"offset and extra blanks",
         {{"Rect2", "G/C"}, {"G/C", "  -1920   100 1920 1080 99"}},
         2,
         VhRect(-1920, 100, 0, 1180)},
        {"missing numbers count 0",
         {{"Rect0", "G/A"}, {"G/A", "10 20"}},
         0,
         VhRect(10, 20, 10, 20)},
        {"a single number", {{"Rect0", "G/A"}, {"G/A", "10"}}, 0, VhRect(10, 0, 10, 0)},
        {"blanks alone", {{"Rect0", "G/A"}, {"G/A", "   "}}, 0, VhRect(0, 0, 0, 0)},
        {"Rect0 names no key", {{"Rect0", "G/None"}}, 0, VhRect(0, 0, 960, 1024)},
    };
    for (const SimulationRectRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhDataBase simulation;
        simulation.SetString("Display0", "A");
        for (const auto& [path, text] : row.entries)
            simulation.SetString(path, text);
        simulation.WriteFile(VhMonitorSimulation::GetSimulationFile());
        const VhRect r = VhMonitorSimulation().GetRect(row.display);
        EXPECT_EQ(r.left, row.expected.left);
        EXPECT_EQ(r.top, row.expected.top);
        EXPECT_EQ(r.right, row.expected.right);
        EXPECT_EQ(r.bottom, row.expected.bottom);
    }
}

TEST(VhMonitorSimulationTest, ValuesFromTheFileWinOverStoredOnes)
{
    const VhScopedSimulationFiles files;
    WriteTwoDisplaySimulation();
    const VhMonitorSimulation simulation;
    // Without a controls file, SetValue creates it with the display's block.
    simulation.SetValue("ICCProfile", "/stored/right.icc", 1);
    VhDataBase controls;
    controls.ReadFile(VhMonitorSimulation::GetControlsFile());
    ASSERT_EQ(controls.GetCount(), 1);
    EXPECT_EQ(VhTestStr(controls.GetString("Right/ICCProfile", "")), "/stored/right.icc");
    EXPECT_EQ(VhTestStr(simulation.GetValue("ICCProfile", "", 1)), "/stored/right.icc");

    // The hand-written value keeps being reported after the program stored another one.
    simulation.SetValue("ICCProfile", "/stored/left.icc", 0);
    EXPECT_EQ(VhTestStr(simulation.GetValue("ICCProfile", "", 0)), "/hand/left.icc");
    EXPECT_EQ(VhTestStr(simulation.GetValue("Missing", "fallback", 1)), "fallback");
    EXPECT_EQ(VhTestStr(simulation.GetValue("Gamma", "", 1)), "2.2");
}

TEST(VhMonitorSimulationTest, DisplaysWithoutBlockAreIOErrors)
{
    const VhScopedSimulationFiles files;
    const VhMonitorSimulation simulation;
    struct SimulationErrorRow
    {
        const char* name;
        std::function<void()> call;
    };
    const SimulationErrorRow withoutFile[] = {
        {"get without file", [&] { simulation.GetValue("ICCProfile", "", 0); }},
        {"set without file", [&] { simulation.SetValue("ICCProfile", "x", 0); }},
    };
    for (const SimulationErrorRow& row : withoutFile)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(VhErrorCodeOf(row.call), VhIOErr);
    }
    EXPECT_FALSE(VhSystem::FileExists(VhMonitorSimulation::GetControlsFile()));
    WriteTwoDisplaySimulation();
    const SimulationErrorRow withFile[] = {
        {"display 2 has no entry", [&] { simulation.GetValue("ICCProfile", "", 2); }},
        {"display 3 is above the last", [&] { simulation.SetValue("ICCProfile", "x", 3); }},
        {"negative display", [&] { simulation.GetValue("ICCProfile", "", -2); }},
    };
    for (const SimulationErrorRow& row : withFile)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(VhErrorCodeOf(row.call), VhIOErr);
    }
    EXPECT_EQ(VhErrorCodeOf([&] { simulation.GetValue("ICCProfile", "", 1); }), 0);
}

TEST(VhMonitorSimulationTest, FlagIsReadFromTheEngineSettingsFile)
{
    const VhFileSpec settingsFile = VhEngineSettingsFile();
    EXPECT_EQ(VhTestStr(settingsFile.GetFileName()), "VhProfilerGlobalData.txt");
    if (VhSystem::FileExists(settingsFile)) VhSystem::DeleteFile(settingsFile);
    EXPECT_FALSE(VhReadMonitorSimulationFlag());
    VhDataBase settings;
    settings.SetBool("MonitorSimulation", true);
    settings.WriteFile(settingsFile);
    EXPECT_TRUE(VhReadMonitorSimulationFlag());
    settings.SetBool("MonitorSimulation", false);
    settings.WriteFile(settingsFile);
    EXPECT_FALSE(VhReadMonitorSimulationFlag());
    VhSystem::DeleteFile(settingsFile);
}
