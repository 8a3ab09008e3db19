/*
 * Runs the built-in profiler engine, mostly through the whole profiling guide, and judges the
 * written profile with LittleCMS and profcheck. The fixture puts the engine and empty profile and
 * device lists into the global profiling seams, then opens the guide by command 11000. PrepareJob
 * carries a characterization file, a separation preset and a target path into the guide's job;
 * VhProfilingStart then computes, with progress and the saved notice read from the UI recorder.
 * The last tests call the engine or its installation directly, without a guide.
 */
#include "VhBuiltInProfilerEngine.h"

#include "../Ambrisk/AmbrixPrinterTestTools.h"
#include "VhAppProfilingGuide.h"
#include "VhAppProfilingSavePanel.h"
#include "VhAppProgress.h"
#include "VhApplication.h"
#include "VhColorChart.h"
#include "VhCommandFactory.h"
#include "VhCommandNames.h"
#include "VhResourceMgr.h"
#include "VhTestSupport.h"
#include "VhUIRecorder.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
const char* const EngineFograTarget = "/usr/share/color/icc/FOGRA29L.ti3";

// Keeps the guide independent of the profiles installed on the machine that runs the tests.
class NoProfiles : public VhInstalledProfileList
{
public:
    VhRefArray<VhFileSpec> GetProfiles(uint32_t, uint32_t) override { return {}; }
};

// No window opens and no value is measured, so the job's colours can come only from an imported
// file.
class NoDevices : public VhMeasuringDevices
{
public:
    VhString GetDeviceName() override { return VhString(); }
    void SetDeviceKinds(const std::vector<int32_t>&) override {}
    void InitDevice(int32_t) override {}
    bool OpenMeasWindow(int32_t) override { return false; }
    void StartChart(const VhColorChart&, int32_t) override {}
    VhMatrix GetMeasurement() override { return VhMatrix(); }
    void CloseMeasWindow() override {}
};

// The most ink LittleCMS finds in the profile's PCS-to-device tables over a Lab grid.
double MostInk(const fs::path& path)
{
    cmsHPROFILE profile = cmsOpenProfileFromFile(path.c_str(), "r");
    // A failure gives -1, which the caller's lower bound on the ink turns into a failed test; 0 to
    // 300 alone would let it pass.
    if (!profile) return -1.0;
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    double most = 0.0;
    // Perceptual, relative colorimetric and saturation: a profile may hold a table of its own for
    // each, and the ink limit has to hold in all of them.
    for (int intent : {0, 1, 2})
    {
        cmsHTRANSFORM toDevice =
            cmsCreateTransform(lab, TYPE_Lab_DBL, profile, TYPE_CMYK_DBL, intent, 0);
        if (!toDevice) return -1.0;
        // 21 steps of L by 9 of a by 9 of b, so 1701 colours for each intent. Many lie outside the
        // printable range, where the tables must still keep to the limit.
        for (double L = 0; L <= 100; L += 5)
            for (double a = -80; a <= 80; a += 20)
                for (double b = -80; b <= 80; b += 20)
                {
                    const cmsCIELab in = {L, a, b};
                    double cmyk[4];
                    cmsDoTransform(toDevice, &in, cmyk, 1);
                    // LittleCMS gives CMYK doubles in percent, so the sum runs from 0 to 400 and
                    // compares directly with a preset's total ink.
                    most = std::max(most, cmyk[0] + cmyk[1] + cmyk[2] + cmyk[3]);
                }
        cmsDeleteTransform(toDevice);
    }
    cmsCloseProfile(lab);
    cmsCloseProfile(profile);
    return most;
}

class VhBuiltInProfilerEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VhResourceMgr::DeleteInstance();
        fs::remove_all(fs::path(VhProfilingDataFolder().CStr()));
        application.SetPrefsName("EngineGuideTest");
        VhProfilingSeams seams;
        seams.profiles = &profiles;
        seams.devices = &devices;
        seams.profiler = &engine;
        // The seams hold bare pointers to the fixture's members, so TearDown sets empty ones
        // before those members are destroyed.
        VhSetProfilingSeams(seams);
        VhFindCommandFactory(11000)(VhCommMessage(11000, 0, 0));
        handle = ui.WithCommand(11000).at(0).value1;
        guide = static_cast<VhAppProfilingGuide*>(VhCommObject::FromHandle(handle));
        ASSERT_NE(guide, nullptr);
    }
    void TearDown() override
    {
        // A test's answer may refer to its local variables, which are gone by now, so it is
        // dropped before releasing the guide can send another message.
        ui.answer = nullptr;
        // TearDown also runs when SetUp stopped at an ASSERT, and then guide may still be null.
        if (guide && VhCommObject::FromHandle(handle)) guide->Release();
        VhSetProfilingSeams(VhProfilingSeams());
        VhResourceMgr::DeleteInstance();
    }
    void Send(int32_t command, int32_t value1 = 0, const std::string& text = "")
    {
        VhCommObject::Broadcast(VhCommMessage(command, handle, value1, VhString(text.c_str()), 0));
    }
    // A characterization data file as the job's measurement, a separation preset and the
    // profile's path.
    void PrepareJob(const char* preset, const fs::path& target, const char* data = EngineFograTarget,
                    int32_t patches = 1485)
    {
        Send(4700);
        Send(VhProfilingImportReference, 0, data);
        const auto stored = ui.WithCommand(VhProfilingImportReference);
        ASSERT_FALSE(stored.empty());
        // The import reports the name it stored the data under; the last such message belongs to
        // this import, and its text is what the selection expects.
        Send(VhProfilingSetSampleSelection, 0, stored.back().text);
        // Leaving the page hands the chosen data to the job.
        Send(4700);
        // One column per patch, so the count shows that the whole file reached the job, 1485 for
        // the default target.
        ASSERT_EQ(guide->GetJob().measuredValues.GetCols(), patches);
        Send(VhProfilingSetSeparation, 0, preset);
        // The smallest tables keep the computation short.
        Send(VhICCProfilerSize, 0);
        guide->GoTo(4);
        ASSERT_EQ(guide->GetCurrentIndex(), 4);
        Send(VhProfilingSetOutputProfile, 0, target.string());
    }

    VhUIRecorder ui;
    VhApplication application;
    NoProfiles profiles;
    NoDevices devices;
    VhBuiltInProfilerEngine engine;
    int32_t handle = 0;
    VhAppProfilingGuide* guide = nullptr;
};
} // namespace

// Two presses' characterization data, each with the colprof -qm -l300 profile made of it when
// the tests were built.
struct PressData
{
    // Becomes part of the test's name as well as of the output file's, so it must be unique and
    // made of letters and digits.
    const char* name;
    const char* ti3;
    // Columns expected in the job after the import.
    int32_t patches;
    const char* peer;
};

// Adds the parameter in a class of its own, so the base fixture stays usable with plain TEST_F.
class VhBuiltInProfilerEngineDataTest : public VhBuiltInProfilerEngineTest,
                                        public testing::WithParamInterface<PressData>
{
};

TEST_P(VhBuiltInProfilerEngineDataTest, GuideComputesAPrinterProfileWithinThePresetsInk)
{
    const PressData& press = GetParam();
    const fs::path target = VhTestFolder() / (std::string(press.name) + " inkjet.icc");
    PrepareJob("InkJet 300", target, press.ti3, press.patches);
    // Drops what the preparation recorded, so the messages counted below come from the computation
    // alone.
    ui.messages.clear();
    Send(VhProfilingStart);

    std::vector<int32_t> progress;
    for (const auto& message : ui.WithCommand(VhProfilerProgress))
        progress.push_back(message.value1);
    ASSERT_GE(progress.size(), 3u);
    // The last report is left out because it may fall back: 0, 500, 900, 0 would pass. The size
    // check above also keeps end() - 1 valid.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end() - 1));
    EXPECT_GE(*std::max_element(progress.begin(), progress.end()), 900);
    const auto saved = ui.WithCommand(VhProfilingSaved);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].text, target.string());
    EXPECT_TRUE(guide->GetJob().profileSaved);

    const double most = MostInk(target);
    // The lower bound shows that the preset's 300 percent is really made use of; the upper one
    // leaves half a percent for interpolation and rounding.
    EXPECT_GT(most, 250.0);
    EXPECT_LE(most, 300.5);
    // Nothing but the profile may remain in the folder, so a temporary file left behind fails
    // here.
    EXPECT_EQ(VhFolderEntries(target.parent_path()), std::vector<std::string>{target.filename()});

    const ProfCheckResult ours = ProfCheck(press.ti3, target);
    const ProfCheckResult argyll =
        ProfCheck(press.ti3, fs::path(VH_PRINTER_PEERS_DIR) / press.peer);
    std::printf("profcheck -k dE2000 on %s: guide mean %.3f max %.3f, colprof -qm mean %.3f "
                "max %.3f\n",
                press.name, ours.mean, ours.max, argyll.mean, argyll.max);
    // Twice the peer's error is allowed, but never less than a fixed floor: a peer mean of 0.4
    // gives a limit of 1.0, one of 0.7 gives 1.4. The maximum works alike with a floor of 5.
    EXPECT_LE(ours.mean, std::max(1.0, 2.0 * argyll.mean));
    EXPECT_LE(ours.max, std::max(5.0, 2.0 * argyll.max));
}

INSTANTIATE_TEST_SUITE_P(Presses, VhBuiltInProfilerEngineDataTest,
                         testing::Values(PressData{"fogra29", EngineFograTarget, 1485,
                                                   "fogra29_qm_l300.icc"},
                                         PressData{"tr003", "/usr/share/color/icc/TR003.ti3", 1617,
                                                   "tr003_qm_l300.icc"}),
                         [](const testing::TestParamInfo<PressData>& info)
                         { return std::string(info.param.name); });

TEST_F(VhBuiltInProfilerEngineTest, StopHalfWayWritesNothing)
{
    const fs::path target = VhTestFolder() / "stopped.icc";
    // An existing file at the target makes an early overwrite or deletion visible.
    VhWriteTestFile(target, "an older profile");
    PrepareJob("Gravure TAC360", target);
    bool stopped = false;
    ui.answer = [&](const VhUIRecorder::Message& message)
    {
        if (message.command == VhProfilerProgress && message.value1 >= 500 && !stopped)
        {
            // The stop is sent from inside a progress message, while the start command is still
            // running. The flag is set first so that progress arriving during that Send can't stop
            // a second time.
            stopped = true;
            Send(VhProfilingStop);
        }
        return 0;
    };
    // Stopping is no error: the start command returns normally, with code 0.
    EXPECT_EQ(VhErrorCodeOf([&] { Send(VhProfilingStart); }), 0);
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(ui.WithCommand(VhProfilingSaved).empty());
    EXPECT_FALSE(guide->GetJob().profileSaved);
    EXPECT_EQ(VhReadTestFile(target), "an older profile");
    EXPECT_EQ(VhFolderEntries(target.parent_path()), std::vector<std::string>{"stopped.icc"});
}

TEST(VhBuiltInProfilerEngineCalls, EngineFailureCarriesItsText)
{
    VhBuiltInProfilerEngine engine;
    engine.NewProfiler();
    engine.SetOption("ProfileType", "Monitor");
    VhAppProgress progress(0, VhProfilerProgress);
    const fs::path target = VhTestFolder() / "monitor.icc";
    const VhError error =
        VhErrorOf([&] { engine.SaveProfile(VhFileSpec(target.c_str()), progress); });
    // A display profile without measurements: the computation's own code and text.
    EXPECT_EQ(error.GetCode(), VhDimMismatch);
    EXPECT_NE(std::string(error.GetText()).find("measured colours"), std::string::npos)
        << error.GetText();
    EXPECT_FALSE(fs::exists(target));
}

TEST(VhBuiltInProfilerEngineInstall, GivesTheBuiltInProfilerUnlessOneIsThere)
{
    VhSetProfilingSeams(VhProfilingSeams());
    VhInstallBuiltInProfilerEngine();
    VhProfilerEngine* installed = VhGetProfilingSeams().profiler;
    EXPECT_NE(dynamic_cast<VhBuiltInProfilerEngine*>(installed), nullptr);

    // A profiler already in the seams has to survive the installation.
    VhBuiltInProfilerEngine other;
    VhProfilingSeams seams;
    seams.profiler = &other;
    VhSetProfilingSeams(seams);
    VhInstallBuiltInProfilerEngine();
    EXPECT_EQ(VhGetProfilingSeams().profiler, &other);
    // The seams point at a local object, so they are emptied before it goes out of scope.
    VhSetProfilingSeams(VhProfilingSeams());
}

TEST(VhBuiltInProfilerEngineCalls, WithoutAProfilerNothingIsSet)
{
    VhBuiltInProfilerEngine engine;
    EXPECT_EQ(VhErrorCodeOf([&] { engine.SetOption("ProfileType", "Printer"); }), VhArgErr);
    EXPECT_EQ(VhErrorCodeOf([&] { engine.SetData(VhMatrix(), VhMatrix(), 0); }), VhArgErr);
    engine.NewProfiler();
    engine.SetOption("ProfileType", "Printer");
    engine.ReleaseProfiler();
    // A second release does nothing and throws nothing; afterwards the engine refuses options just
    // as it did before NewProfiler.
    engine.ReleaseProfiler();
    EXPECT_EQ(VhErrorCodeOf([&] { engine.SetOption("ProfileType", "Printer"); }), VhArgErr);
}
