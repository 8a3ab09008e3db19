/*
 * Drives MonitorMgr through a fake display, so that monitors and association errors are set by the
 * test and the calls can be counted. An installation is followed from the source file over the
 * copy in the colour folder to the fake's record and the transforms built from it. Further tests
 * cover a refused association, an empty monitor list and simulated monitors, whose data comes from
 * files instead of the display. The manager is a shared instance, so a test sets up its fake and
 * files before asking for it.
 */
#include "../VhSystem/VhMonitorTestTools.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhDataBase.h"
#include "VhGlobalData.h"
#include "VhICCProfile.h"
#include "VhMonitorList.h"
#include "VhMonitorMgr.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace fs = std::filesystem;

namespace
{
const char* const kMonitorMgrAdobe = "/usr/share/color/icc/colord/AdobeRGB1998.icc";

// A copy of a real display profile in the test's folder, under the given name.
VhFileSpec MonitorMgrProfileCopy(const char* name)
{
    const fs::path copy = VhTestFolder() / name;
    fs::copy_file(kMonitorMgrAdobe, copy, fs::copy_options::overwrite_existing);
    return VhFileSpec(VhString(copy.c_str()));
}

fs::path MonitorMgrColorFolder()
{
    return VhTestHome() / ".local/share/icc";
}

// The simulation flag of the global settings for a scope.
class MonitorMgrSimulationScope
{
public:
    MonitorMgrSimulationScope() { VhGlobalDataSetBool("MonitorSimulation", true); }
    // Writes false, not the value found before, so scopes of this class must not be nested.
    ~MonitorMgrSimulationScope() { VhGlobalDataSetBool("MonitorSimulation", false); }
    // A copy would switch the simulation off when it is destroyed, while the first object is still
    // in its scope.
    MonitorMgrSimulationScope(const MonitorMgrSimulationScope&) = delete;
    MonitorMgrSimulationScope& operator=(const MonitorMgrSimulationScope&) = delete;
};

VhVector MonitorMgrToDevice(VhTrafo* trafo)
{
    return trafo->Apply(VhVector(3, VhColorTypeLab, 60.0, 20.0, -30.0));
}
} // namespace

TEST(VhMonitorMgrTest, InstallGivesTheCopyInTheColourFolderAndNewTransforms)
{
    VhScopedFakeDisplay fake;
    fake->AddMonitor("DP-1", VhRect(0, 0, 1920, 1080), true);
    MonitorMgr& manager = MonitorMgr::GetInstance();
    ASSERT_EQ(manager.GetCount(), 1);

    // Without a profile: empty when not required, VhNoSystemProfile when required, and the
    // default transforms, the same objects on every request.
    VhFileSpec none;
    manager.GetProfile(0, none, false);
    EXPECT_TRUE(none.GetPath().IsEmpty());
    EXPECT_EQ(VhErrorCodeOf([&] { manager.GetProfile(0, none, true); }), VhNoSystemProfile);
    VhTrafo* defaultTrafo = manager.GetMonitorTrafo(0, true);
    EXPECT_EQ(manager.GetMonitorTrafo(0, true), defaultTrafo);
    // Keeps the default transform alive across the installation, after which the manager gives out
    // others; it is applied once more further down.
    VhObjectPtr<VhTrafo> kept(defaultTrafo);
    VhDefaultColorTrafo converter(VhColorTypeLab, VhColorTypeRGB);
    EXPECT_NEAR(MonitorMgrToDevice(defaultTrafo)[0], MonitorMgrToDevice(&converter)[0], 1e-9);

    const VhFileSpec source = MonitorMgrProfileCopy("Studio Display.icc");
    manager.InstallProfile(0, source);
    const fs::path installed = MonitorMgrColorFolder() / "Studio Display.icc";
    EXPECT_TRUE(fs::exists(installed));
    EXPECT_EQ(VhReadTestFile(installed), VhReadTestFile(kMonitorMgrAdobe));
    EXPECT_EQ(fake->installCalls, 1);
    EXPECT_EQ(fake->associateCalls, 1);
    // The display is told the path of the installed copy, not that of the source.
    EXPECT_EQ(VhTestStr(fake->monitors[0].profile.GetPath()), installed.string());
    VhFileSpec profile;
    VhGetMonitorProfile(profile, 0, true);
    EXPECT_EQ(VhTestStr(profile.GetPath()), installed.string());

    // The transforms are built again from the installed profile.
    VhTrafo* toDevice = manager.GetMonitorTrafo(0, true);
    VhTrafo* toPCS = manager.GetMonitorTrafo(0, false);
    VhObjectPtr<VhICCProfile> adobe(new VhICCProfile, true);
    // The expected values come from the original profile, whose bytes equal the installed copy,
    // and are calculated without the manager.
    adobe->ReadFile(VhFileSpec(kMonitorMgrAdobe), VhICCReadAll);
    VhObjectPtr<VhTrafo> expected(adobe->CreatePCSToDeviceTrafo(1), true);
    const VhVector got = MonitorMgrToDevice(toDevice);
    const VhVector want = MonitorMgrToDevice(expected.Get());
    for (int32_t c = 0; c < 3; ++c)
        EXPECT_NEAR(got[c], want[c], 1e-9);
    // Without this difference the comparison above would also pass with the old default transform.
    EXPECT_NE(got[0], MonitorMgrToDevice(defaultTrafo)[0]);
    VhObjectPtr<VhTrafo> expectedToPCS(adobe->CreateDeviceToPCSTrafo(1, VhICCOwnTables, nullptr),
                                       true);
    const VhVector rgb(3, VhColorTypeRGB, 200.0, 120.0, 40.0);
    const VhVector pcs = toPCS->Apply(rgb);
    const VhVector wantPCS = expectedToPCS->Apply(rgb);
    for (int32_t c = 0; c < 3; ++c)
        EXPECT_NEAR(pcs[c], wantPCS[c], 1e-9);
    EXPECT_EQ(manager.GetMonitorTrafo(0, false), toPCS);
}

TEST(VhMonitorMgrTest, RefusedAssociationIsASystemErrorAfterTheRecordWasMarked)
{
    VhScopedFakeDisplay fake;
    fake->AddMonitor("DP-1", VhRect(0, 0, 1920, 1080), true);
    fake->associateError = 13;
    const VhFileSpec source = MonitorMgrProfileCopy("Refused.icc");
    // The free function takes the file first and the index second, the reverse of
    // MonitorMgr::InstallProfile.
    const VhError error = VhErrorOf([&] { VhInstallMonitorProfile(source, 0); });
    EXPECT_EQ(error.GetCode(), VhSystemError);
    VhFileSpec profile;
    // The copy is recorded before the display is asked to associate it, so after the error the
    // manager names Refused.icc even for a required profile, while the fake's monitor still has
    // none.
    MonitorMgr::GetInstance().GetProfile(0, profile, true);
    EXPECT_EQ(VhTestStr(profile.GetPath()), (MonitorMgrColorFolder() / "Refused.icc").string());
    EXPECT_TRUE(fake->monitors[0].profile.GetPath().IsEmpty());
}

TEST(VhMonitorMgrTest, NoMonitorsMeansCountZeroAndIndexErrors)
{
    const VhScopedFakeDisplay fake;
    MonitorMgr& manager = MonitorMgr::GetInstance();
    EXPECT_EQ(manager.GetCount(), 0);
    // The source file exists, so the error of the install row can come from the index alone.
    const VhFileSpec source = MonitorMgrProfileCopy("Nowhere.icc");
    const uint8_t edid[VhEDIDSize] = {};
    struct MonitorMgrIndexedRow
    {
        const char* name;
        std::function<void()> call;
    };
    // With no monitors, index 0 is already out of range, and asking for a profile that is not
    // required does not suppress the error. The lambdas capture by reference and run in the loop
    // below, while the locals they use still exist.
    const MonitorMgrIndexedRow rows[] = {
        {"name",
         [&]
         {
             VhString name;
             manager.GetName(0, name);
         }},
        {"rectangle",
         [&]
         {
             VhRect rect;
             manager.GetRect(0, rect);
         }},
        {"EDID", [&] { manager.SetEDID(0, edid); }},
        {"profile",
         [&]
         {
             VhFileSpec spec;
             manager.GetProfile(0, spec, false);
         }},
        {"install", [&] { manager.InstallProfile(0, source); }},
        {"transform", [&] { manager.GetMonitorTrafo(0, true); }},
    };
    for (const MonitorMgrIndexedRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(VhErrorCodeOf(row.call), VhIndexError);
    }
}

TEST(VhMonitorMgrTest, SimulatedMonitorsTakeTheirProfilesFromTheFiles)
{
    const VhScopedSimulationFiles files;
    VhScopedFakeDisplay fake;
    // The fake has one monitor and the simulation two, so the count tells which source the manager
    // uses.
    fake->AddMonitor("DP-1", VhRect(0, 0, 1920, 1080), true);
    VhDataBase simulation;
    // Display0 and Display1 give the order and name the sub-database of each monitor. Main has a
    // profile and Side just a gamma, so index 1 starts without one. The file is written before the
    // simulation is switched on.
    simulation.SetString("Display0", "Main");
    simulation.SetString("Display1", "Side");
    simulation.GetOrCreateSubDataBase("Main", true)->SetString("ICCProfile", kMonitorMgrAdobe);
    simulation.GetOrCreateSubDataBase("Side", true)->SetString("Gamma", "2.2");
    simulation.WriteFile(VhMonitorSimulation::GetSimulationFile());
    const VhFileSpec source = MonitorMgrProfileCopy("Side.icc");
    {
        const MonitorMgrSimulationScope on;
        MonitorMgr& manager = MonitorMgr::GetInstance();
        ASSERT_EQ(manager.GetCount(), 2);
        VhString name;
        manager.GetName(1, name);
        // The name is made from the index; the sub-database name Side does not appear in it.
        EXPECT_EQ(VhTestStr(name), "Simulated Monitor 1");
        VhFileSpec profile;
        manager.GetProfile(0, profile, true);
        EXPECT_EQ(VhTestStr(profile.GetPath()), kMonitorMgrAdobe);
        // Required is ignored, and an index past the list is the simulation's own error.
        VhFileSpec side;
        manager.GetProfile(1, side, true);
        EXPECT_TRUE(side.GetPath().IsEmpty());
        EXPECT_EQ(VhErrorCodeOf([&] { manager.GetProfile(2, side, false); }), VhIOErr);

        // Installing stores the path in the controls file and nothing else.
        manager.InstallProfile(1, source);
        manager.GetProfile(1, side, false);
        // The stored path is that of the source itself, since no copy is made, so a simulated
        // monitor depends on the file staying where it is.
        EXPECT_EQ(VhTestStr(side.GetPath()), VhTestStr(source.GetPath()));
        EXPECT_FALSE(fs::exists(MonitorMgrColorFolder() / "Side.icc"));
        EXPECT_EQ(fake->installCalls + fake->associateCalls, 0);
        VhTrafo* trafo = manager.GetMonitorTrafo(0, true);
        VhObjectPtr<VhICCProfile> adobe(new VhICCProfile, true);
        adobe->ReadFile(VhFileSpec(kMonitorMgrAdobe), VhICCReadAll);
        VhObjectPtr<VhTrafo> expected(adobe->CreatePCSToDeviceTrafo(1), true);
        EXPECT_NEAR(MonitorMgrToDevice(trafo)[1], MonitorMgrToDevice(expected.Get())[1], 1e-9);
    }
    // Switched off, the real monitors are back.
    MonitorMgr& manager = MonitorMgr::GetInstance();
    ASSERT_EQ(manager.GetCount(), 1);
    VhString name;
    manager.GetName(0, name);
    EXPECT_EQ(VhTestStr(name), "DP-1");
}
