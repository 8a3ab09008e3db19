/*
 * Drives the profiling guide with command messages, as a user interface would, and checks what it
 * broadcasts, keeps in its job, writes to disk and hands to the profiler engine. A fixture plugs
 * fakes for the installed profiles, the measuring devices and the profiler into
 * VhSetProfilingSeams, together with a fixed clock, so that names built from the time can be
 * compared literally. Open() creates the guide through the factory of command 11000 and learns its
 * handle from the recorded opening message; Send() addresses that handle, and Texts() and
 * LastSupports() read back what was recorded. Recorded messages pile up until a test clears them,
 * so an expected list may cover several steps. Two tests build a TestGuide instead, to set the
 * page index directly.
 */
#include "VhAppProfilingGuide.h"

#include "VhAppProfilingSavePanel.h"
#include "VhAppProfilingSettingsPanel.h"
#include "VhAppProfilingSelectTargetPanel.h"
#include "VhAppMeasReflectiveBase.h"
#include "VhApplication.h"
#include "VhColorChart.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhCommandFactory.h"
#include "VhCommandNames.h"
#include "VhGlobalData.h"
#include "VhManagerMeasuringDevices.h"
#include "VhMeasDeviceMgr.h"
#include "VhModuleMgr.h"
#include "VhProgress.h"
#include "VhPseudoMeasDevices.h"
#include "VhResourceMgr.h"
#include "VhTestSupport.h"
#include "VhUIRecorder.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace
{
constexpr int32_t Next = 4700;
constexpr int32_t Jump = 4702;
// The position in this array is the page index used by GoTo, GetPanel and GetCurrentIndex: 0 task,
// 1 target selection, 2 measuring, 3 settings, 4 saving, 5 checking. The ids don't ascend, so the
// order must stay as it is.
const int32_t PanelIds[] = {11110, 11010, 11070, 11050, 11030, 11090};

class FakeProfiles : public VhInstalledProfileList
{
public:
    // With nothing installed, the profile list holds just what a test opens itself.
    VhRefArray<VhFileSpec> GetProfiles(uint32_t, uint32_t) override { return {}; }
};

// Stands in for the instrument. A test sets name, canOpen and measurement beforehand, and reads
// kinds and open afterwards to see what the guide asked for.
class FakeDevices : public VhMeasuringDevices
{
public:
    VhString GetDeviceName() override { return name; }
    void SetDeviceKinds(const std::vector<int32_t>& k) override { kinds = k; }
    void InitDevice(int32_t) override {}
    // Assigns and returns in one step, so a refused open also leaves the open flag false.
    bool OpenMeasWindow(int32_t) override { return open = canOpen; }
    void StartChart(const VhColorChart&, int32_t) override {}
    VhMatrix GetMeasurement() override { return measurement; }
    void CloseMeasWindow() override { open = false; }

    VhString name = "eye-one";
    std::vector<int32_t> kinds;
    bool canOpen = true;
    bool open = false;
    // Returned as it is by GetMeasurement. A column with L of -1 plays a patch that has not been
    // measured yet.
    VhMatrix measurement;
};

// Records what the save page passes to the engine instead of computing a profile. Options are kept
// in call order, so comparing the whole vector checks the order as well as the values.
class RecordingProfiler : public VhProfilerEngine
{
public:
    void NewProfiler() override { ++made; }
    void SetOption(const VhString& name, const VhString& value) override
    {
        options.emplace_back(name.CStr(), value.CStr());
    }
    void SetData(const VhMatrix&, const VhMatrix&, int32_t n) override { count = n; }
    int32_t SaveProfile(const VhFileSpec& spec, VhProgress& progress) override
    {
        path = spec.GetPath().CStr();
        // Runs in the middle of the computation, before progress is reported, so that a test can
        // send commands while the save page is busy.
        if (during) during();
        try
        {
            // A stop request surfaces here as a VhError. The fake turns it into a return code, so
            // the save page sees a cancelled run as a result of SaveProfile and not as an
            // exception.
            progress.SetProgress(0.5);
        }
        catch (const VhError& error)
        {
            return error.GetCode();
        }
        return result;
    }
    void ReleaseProfiler() override { ++released; }

    // result is the code of a run that was not interrupted; 0 means success. made and released
    // count whole runs, which shows whether a second start got through and whether the profiler
    // was given back.
    int32_t made = 0, released = 0, count = 0, result = 0;
    std::vector<std::pair<std::string, std::string>> options;
    std::string path;
    std::function<void()> during;
};

// Exposes the current page so the index rules can be tried from every page.
class TestGuide : public VhAppProfilingGuide
{
public:
    // Changes the index alone: no page is activated or left, so the rules can be tried without an
    // instrument or a chart.
    void SetCurrent(int32_t index) { m_Current = index; }
};

// Builds a CGATS chart of two CMYK patches, paper white and full cyan, optionally with Lab
// readings. firstL goes into the first patch: 90 gives a complete measurement, while -1 marks that
// patch as unmeasured and makes the file a partial one.
std::string ChartText(bool withMeasurement, double firstL)
{
    std::string text = "CGATS.17\nLGOROWLENGTH \"2\"\n";
    if (!withMeasurement)
        return text + "NUMBER_OF_FIELDS 5\nBEGIN_DATA_FORMAT\nSAMPLE_ID CMYK_C CMYK_M CMYK_Y "
                      "CMYK_K\nEND_DATA_FORMAT\nNUMBER_OF_SETS 2\nBEGIN_DATA\n1 0 0 0 0\n"
                      "2 100 0 0 0\nEND_DATA\n";
    return text +
           "NUMBER_OF_FIELDS 8\nBEGIN_DATA_FORMAT\n"
           "SAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K LAB_L LAB_A LAB_B\nEND_DATA_FORMAT\n"
           "NUMBER_OF_SETS 2\nBEGIN_DATA\n1 0 0 0 0 " +
           std::to_string(firstL) + " 0 -2\n2 100 0 0 0 55 -37 -50\nEND_DATA\n";
}

// Gives each test a guide with default settings, an empty data folder and fakes it can adjust
// before calling Open().
class VhAppProfilingGuideTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VhResourceMgr::DeleteInstance();
        dataFolder = fs::path(VhProfilingDataFolder().CStr());
        // Charts and measurements left by an earlier test would otherwise turn up in the lists
        // that the pages broadcast.
        fs::remove_all(dataFolder);
        // The guide keeps its job in the preferences, so a leftover file could change the starting
        // task, page order and settings.
        fs::remove(VhFileSpec("GuideTest.prefs", VhFolderKindAppData).GetPath().CStr());
        application.SetPrefsName("GuideTest");
        VhProfilingSeams seams;
        seams.profiles = &profiles;
        seams.devices = &devices;
        seams.profiler = &profiler;
        // Each name derived from the time comes from this one value, for instance
        // "20260304T050607" for imports, "Temp 20260304 05-06" for partial measurements and
        // "04.03.26-0506" for profiles.
        seams.clock = [] { return VhDateTime(2026, 3, 4, 5, 6, 7); };
        VhSetProfilingSeams(seams);
    }
    void TearDown() override
    {
        // A guide closed by its own command is already gone although the pointer is still set.
        // Looking the handle up first avoids releasing it a second time.
        if (guide && VhCommObject::FromHandle(handle)) guide->Release();
        // The seams hold plain pointers to members of this fixture, so they are reset before those
        // members are destroyed, and after the guide that may use them is released.
        VhSetProfilingSeams(VhProfilingSeams());
        VhResourceMgr::DeleteInstance();
    }
    void Open()
    {
        const VhCommandFactory factory = VhFindCommandFactory(11000);
        ASSERT_NE(factory, nullptr);
        factory(VhCommMessage(11000, 0, 0));
        // Exactly one opening message may be recorded at this point. A test that opens a second
        // guide has to clear ui.messages first, or this check fails.
        const auto opens = ui.WithCommand(11000);
        ASSERT_EQ(opens.size(), 1u);
        // The opening message carries the new guide's handle in value1. The factory's caller gets
        // the object itself only by looking that handle up.
        handle = opens[0].value1;
        guide = static_cast<VhAppProfilingGuide*>(VhCommObject::FromHandle(handle));
        ASSERT_NE(guide, nullptr);
    }
    // Errors thrown while the guide handles the command come out of this call, which is why tests
    // can wrap Send in VhErrorCodeOf.
    void Send(int32_t command, int32_t value1 = 0, const std::string& text = "", int32_t value2 = 0)
    {
        VhCommObject::Broadcast(
            VhCommMessage(command, handle, value1, VhString(text.c_str()), value2));
    }
    // Returns the texts in the order they were sent, and an empty vector if the command never
    // came. Calling back() on the result therefore needs at least one such message.
    std::vector<std::string> Texts(int32_t command) const
    {
        std::vector<std::string> out;
        for (const auto& message : ui.WithCommand(command))
            out.push_back(message.text);
        return out;
    }
    std::string LastSupports(int32_t command) const
    {
        // The question mark means that no state was ever broadcast for the command, which differs
        // from both "0" (disabled) and "1" (enabled).
        std::string last = "?";
        for (const auto& message : ui.WithCommand(VhSupportsCommand))
            if (message.value1 == command) last = message.text;
        return last;
    }
    VhProfilingJob& Job() { return guide->GetJob(); }
    VhAppProfilingSelectTargetPanel* Target()
    {
        // The cast is unchecked: it holds only while page 1 is the target selection page. The same
        // goes for page 4 in Save().
        return static_cast<VhAppProfilingSelectTargetPanel*>(guide->GetPanel(1));
    }
    VhAppProfilingSavePanel* Save()
    {
        return static_cast<VhAppProfilingSavePanel*>(guide->GetPanel(4));
    }
    void WriteData(const char* category, const char* name, const std::string& text)
    {
        VhWriteTestFile(dataFolder / category / name, text);
    }

    // Members are destroyed in reverse order, so the recorder outlives the application, the fakes
    // and the data declared after it.
    VhUIRecorder ui;
    VhApplication application;
    FakeProfiles profiles;
    FakeDevices devices;
    RecordingProfiler profiler;
    fs::path dataFolder;
    int32_t handle = 0;
    VhAppProfilingGuide* guide = nullptr;
};
} // namespace

TEST_F(VhAppProfilingGuideTest, OpensWithSixPanelsAndShowsTheTaskPage)
{
    Open();
    // The opening message must come before everything else and goes to target 0, since no window
    // exists yet that could be addressed.
    EXPECT_EQ(ui.messages[0].command, 11000);
    EXPECT_EQ(ui.messages[0].target, 0);
    const auto enables = ui.WithCommand(VhGuideEnablePanel);
    ASSERT_EQ(enables.size(), 6u);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(enables[i].value1, PanelIds[i]);
    ASSERT_EQ(ui.WithCommand(11110).size(), 1u);
    // The lists the guide broadcasts begin with an empty text, followed by the real entries. Other
    // tests here expect the same leading entry.
    EXPECT_EQ(Texts(VhProfilingAddProfileType),
              (std::vector<std::string>{"", "CMYK Printer", "RGB Printer"}));
    // The other five pages are enabled as tabs but must not be shown yet.
    for (const int32_t id : {11010, 11070, 11050, 11030, 11090})
        EXPECT_TRUE(ui.WithCommand(id).empty()) << id;
}

TEST_F(VhAppProfilingGuideTest, IndexRulesSkipPagesByTaskAndMeasuring)
{
    struct Row
    {
        const char* name;
        int32_t task;
        bool measure;
        int32_t current, next, previous;
    };
    // Example: with task 0 and no measuring, page 1 leads to 3, because 2 is the measuring page.
    // With task 1 and measuring, page 2 leads to 4, because optimising has no settings page. Going
    // back from 3 or 4 lands on 1 and never on the measuring page, and the check page 5 wraps
    // round to 0.
    const Row rows[] = {
        {"task page", 0, false, 0, 1, 0},
        {"no measuring: skip it", 0, false, 1, 3, 0},
        {"measuring", 0, true, 1, 2, 0},
        {"back from measuring", 0, true, 2, 3, 1},
        {"back from settings never measures", 0, true, 3, 4, 1},
        {"optimising skips settings", 1, false, 1, 4, 0},
        {"optimising after measuring", 1, true, 2, 4, 1},
        {"optimising back from saving", 1, true, 4, 5, 1},
        {"after checking the task page", 0, false, 5, 0, 4},
        {"after checking, optimising", 1, true, 5, 0, 4},
    };
    TestGuide* test = new TestGuide();
    // Start is called directly, without the factory, so the fixture's guide pointer stays null and
    // the test has to release the object itself.
    test->Start(11000);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        test->GetJob().task = row.task;
        test->GetJob().doMeasurement = row.measure;
        test->SetCurrent(row.current);
        EXPECT_EQ(test->NextIndex(), row.next);
        EXPECT_EQ(test->PrevIndex(), row.previous);
    }
    test->SetCurrent(0);
    test->Release();
}

TEST_F(VhAppProfilingGuideTest, ButtonsEnableTheFirstCurrentPreviousAndNextTabs)
{
    TestGuide* test = new TestGuide();
    test->Start(11000);
    test->GetJob().doMeasurement = false;
    test->SetCurrent(1);
    ui.messages.clear();
    test->UpdateButtons();
    handle = test->GetHandle();
    EXPECT_EQ(LastSupports(VhGuidePrevPanel), "1");
    EXPECT_EQ(LastSupports(Next), "1");
    // From page 1 without measuring, the previous page is 0 and the next is 3. Together with the
    // first and the current page this enables 0, 1 and 3, and leaves 2, 4 and 5 disabled.
    const char* expected[] = {"1", "1", "0", "1", "0", "0"};
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(LastSupports(PanelIds[i]), expected[i]) << PanelIds[i];
    test->SetCurrent(0);
    test->Release();
}

TEST_F(VhAppProfilingGuideTest, AlertsKeepThePage)
{
    Open();
    // Optimising needs a profile.
    Send(VhProfilingSetTask, 1);
    Send(Next);
    EXPECT_EQ(guide->GetCurrentIndex(), 0);
    EXPECT_EQ(Texts(VhShowAlert),
              std::vector<std::string>{"Please choose an ICC profile before you proceed."});

    Send(VhProfilingSetTask, 0);
    Send(Next);
    ASSERT_EQ(guide->GetCurrentIndex(), 1);
    // Reaching the selection page tells the devices which kinds of instrument the guide can use;
    // the order counts in this comparison.
    EXPECT_EQ(devices.kinds, (std::vector<int32_t>{1, 5, 3}));
    Send(VhProfilingSetDoMeasurement, 1, "", 0);
    Send(Next);
    // Switching measuring off changes what the page demands: with measuring on it needs a test
    // chart, with it off it needs existing measurement data. Neither was chosen, so both attempts
    // stay on page 1.
    Send(VhProfilingSetDoMeasurement, 0, "", 0);
    Send(Next);
    EXPECT_EQ(guide->GetCurrentIndex(), 1);
    // Messages were not cleared, so the alert from the task page is still the first entry.
    EXPECT_EQ(Texts(VhShowAlert),
              (std::vector<std::string>{"Please choose an ICC profile before you proceed.",
                                        "Please choose a testchart before you proceed.",
                                        "Please choose measurement data before you proceed."}));
}

TEST_F(VhAppProfilingGuideTest, MeasuringNeedsEveryPatchAndKeepsAPartialMeasurement)
{
    // This chart has patches but no readings, so it is offered as a reference to measure and not
    // as measurement data.
    WriteData("Reference Files", "strip.txt", ChartText(false, 0));
    Open();
    Send(Next);
    Send(VhProfilingSetDoMeasurement, 1, "", 0);
    Send(VhProfilingSetRefSelection, 0, "strip");
    ASSERT_EQ(Target()->GetChartDevice().GetCols(), 2);
    Send(Next);
    ASSERT_EQ(guide->GetCurrentIndex(), 2);
    EXPECT_TRUE(devices.open);

    VhMatrix partial(3, 2, VhColorTypeLab);
    partial.SetColumn(0, VhVector(3, VhColorTypeLab, 90.0, 0.0, 0.0));
    // L of -1 marks the second patch as missing. One such column is enough to keep Next on the
    // page.
    partial.SetColumn(1, VhVector(3, VhColorTypeLab, -1.0, 0.0, 0.0));
    devices.measurement = partial;
    Send(Next);
    EXPECT_EQ(guide->GetCurrentIndex(), 2);
    EXPECT_EQ(Texts(VhShowAlert).back(), "Measurement not complete.");
    // Backwards the partial measurement is kept under the time of the clock.
    Send(VhGuidePrevPanel);
    EXPECT_EQ(guide->GetCurrentIndex(), 1);
    EXPECT_FALSE(devices.open);
    // The clock gives 5:06:07 on 4 March 2026; this name drops the seconds, unlike the names of
    // imported files.
    EXPECT_EQ(Job().temporaryMeasurementName, VhString("Temp 20260304 05-06"));
    EXPECT_TRUE(fs::exists(dataFolder / "Measurement Data" / "Temp 20260304 05-06.txt"));

    // Without an instrument the page does not open and the user learns why.
    devices.canOpen = false;
    // The failed open is reported as an exception and not as an alert, and the guide stays on the
    // selection page.
    EXPECT_EQ(VhErrorCodeOf([&] { Send(Next); }), VhMeasDeviceNotFound);
    EXPECT_EQ(guide->GetCurrentIndex(), 1);
}

// The engine's own devices: the guide measures its chart with the "Profile Device", whose
// readings are the profile's absolute Lab, here checked against LittleCMS on the same profile.
TEST_F(VhAppProfilingGuideTest, MeasuringRunsThroughTheDeviceManagerAndTheWindowFactory)
{
    const std::string profilePath = std::string(VH_LUT_PROFILES_DIR) + "/fogra29_v2.icc";
    VhGlobalDataSetString(VhPseudoDeviceProfileSetting, profilePath.c_str());
    // Both managers start afresh, so that the devices registered next are the ones the device
    // manager finds. The profile setting is made beforehand.
    VhModuleMgr::DeleteInstance();
    VhMeasDeviceMgr::DeleteInstance();
    VhRegisterPseudoMeasDevices(&VhModuleMgrRegisterCallback);
    VhMeasDeviceMgr::GetInstance()->SelectDevice("Profile Device");
    VhManagerMeasuringDevices managed;
    // Copying the current seams keeps the fake profile list, the recording profiler and the fixed
    // clock; only the devices are replaced by the real manager.
    VhProfilingSeams seams = VhGetProfilingSeams();
    seams.devices = &managed;
    VhSetProfilingSeams(seams);

    WriteData("Reference Files", "strip.txt", ChartText(false, 0));
    Open();
    Send(Next);
    Send(VhProfilingSetDoMeasurement, 1, "", 0);
    Send(VhProfilingSetRefSelection, 0, "strip");
    Send(Next);
    ASSERT_EQ(guide->GetCurrentIndex(), 2);
    VhAppMeasReflectiveBase* window = managed.GetMeasWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->GetDevice(), nullptr);
    EXPECT_EQ(window->GetDeviceName(), VhString("Profile Device"));
    // Continuous measuring walks the two patches, one per tick.
    window->HandleMessage(VhCommMessage(VhColorSelection, window->GetHandle(), 0, "", 2));
    // One idle message measures one patch, so two ticks cover the chart. The check on the current
    // patch ends the loop early if measuring has already stopped.
    for (int32_t tick = 0; tick < 2 && window->GetCurrentPatch() >= 0; ++tick)
        VhCommObject::Broadcast(VhCommMessage(VhIdleMessage, 0, 0));
    Send(Next);
    EXPECT_EQ(guide->GetCurrentIndex(), 3);
    // Leaving the page must close the window and give the instrument back, or the next measurement
    // could find it still in use.
    EXPECT_EQ(managed.GetMeasWindow(), nullptr);
    EXPECT_EQ(VhMeasDeviceMgr::GetInstance()->GetOpenDeviceCount(), 0);

    const VhMatrix measured = Job().measuredValues;
    ASSERT_EQ(measured.GetCols(), 2);
    cmsHPROFILE profile = cmsOpenProfileFromFile(profilePath.c_str(), "r");
    ASSERT_NE(profile, nullptr);
    cmsHPROFILE labProfile = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM toLab = cmsCreateTransform(profile, TYPE_CMYK_DBL, labProfile, TYPE_Lab_DBL,
                                             INTENT_ABSOLUTE_COLORIMETRIC, 0);
    // The same two patches as in the chart, in ink percent, which is the range LittleCMS uses for
    // CMYK given as doubles.
    const double cmyk[2][4] = {{0, 0, 0, 0}, {100, 0, 0, 0}};
    for (int32_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        cmsCIELab oracle{};
        cmsDoTransform(toLab, cmyk[i], &oracle, 1);
        // Converts to Lab first, so the comparison doesn't depend on the colour space in which the
        // job holds its readings.
        const VhVector lab = VhConvertColor(VhColorTypeLab, measured.GetColumn(i));
        const cmsCIELab ours{lab.GetValue(0), lab.GetValue(1), lab.GetValue(2)};
        EXPECT_LT(cmsCIE2000DeltaE(&ours, &oracle, 1, 1, 1), 0.05);
    }
    cmsDeleteTransform(toLab);
    cmsCloseProfile(labProfile);
    cmsCloseProfile(profile);

    // The guide is released here and not in TearDown, because its devices object is local to this
    // test and ends with it. Clearing the pointer keeps TearDown from touching the guide again.
    guide->Release();
    guide = nullptr;
    VhMeasDeviceMgr::DeleteInstance();
    VhModuleMgr::DeleteInstance();
    VhGlobalDataSetString(VhPseudoDeviceProfileSetting, "");
}

TEST_F(VhAppProfilingGuideTest, ImportsAreNamedByKindAndTime)
{
    Open();
    Send(Next);
    const fs::path source = VhTestFolder();
    VhWriteTestFile(source / "complete.txt", ChartText(true, 90));
    VhWriteTestFile(source / "partial.txt", ChartText(true, -1));
    VhWriteTestFile(source / "chart.txt", ChartText(false, 0));
    // The explicit length is needed because the text contains a zero byte: built from the pointer
    // alone, the string would stop after three bytes. The 14 bytes include the literal's closing
    // zero.
    VhWriteTestFile(source / "noise.bin", std::string("\x01\x02\xff\x00 no chart", 14));
    struct Row
    {
        const char* name;
        const char* file;
        const char* folder;
        const char* stored;
        bool measure;
    };
    // The contents decide the folder and the prefix: complete readings become "Measurement ", a
    // missing patch gives "Temp " and switches measuring on so that it can be finished, and a
    // chart without readings keeps its plain name. The rows share one guide, so the chart row also
    // shows that measuring is switched off again.
    const Row rows[] = {
        {"complete measurement", "complete.txt", "Measurement Data",
         "Measurement complete_20260304T050607", false},
        {"partial measurement", "partial.txt", "Measurement Data", "Temp partial_20260304T050607",
         true},
        {"chart", "chart.txt", "Reference Files", "chart_20260304T050607", false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        ui.messages.clear();
        Send(VhProfilingImportReference, 0, (source / row.file).string());
        const fs::path stored = dataFolder / row.folder / (std::string(row.stored) + ".txt");
        // The file is stored byte for byte under its new name and is not rewritten from the parsed
        // chart.
        EXPECT_EQ(VhReadTestFile(stored), VhReadTestFile(source / row.file));
        EXPECT_EQ(Texts(VhProfilingImportReference), std::vector<std::string>{row.stored});
        EXPECT_EQ(Job().doMeasurement, row.measure);
        // Measurements and charts are announced in separate lists; the first letter of the folder
        // tells which one to look in.
        const auto lists =
            Texts(row.folder[0] == 'M' ? VhProfilingAddSampleFile : VhProfilingAddRefFile);
        EXPECT_NE(std::find(lists.begin(), lists.end(), row.stored), lists.end());
    }
    EXPECT_EQ(
        VhErrorCodeOf([&] { Send(VhProfilingImportReference, 0, (source / "none.txt").string()); }),
        VhFileInvalidDesc);
    EXPECT_EQ(VhErrorCodeOf(
                  [&] { Send(VhProfilingImportReference, 0, (source / "noise.bin").string()); }),
              VhWrongDataType);
}

TEST_F(VhAppProfilingGuideTest, ChartListFollowsTheInstrumentFamily)
{
    // The substr(9) drops the first line of the generated chart, eight characters and a line
    // break, so that the instrument line can be placed after a single "CGATS.17" header.
    WriteData("Reference Files", "i1.txt",
              "CGATS.17\nINSTRUMENT \"eye-one Pro\"\n" + ChartText(false, 0).substr(9));
    WriteData("Reference Files", "dc.txt",
              "CGATS.17\nINSTRUMENT \"DataColor 1005\"\n" + ChartText(false, 0).substr(9));
    WriteData("Reference Files", "any.txt", ChartText(false, 0));
    // Differs in case from the name in dc.txt, so the match has to ignore case. The family that
    // ends up in the job is the name without the model number.
    devices.name = "datacolor 1005";
    Open();
    Send(Next);
    // The chart of another instrument is left out; the order is the folder's.
    auto list = Texts(VhProfilingAddRefFile);
    std::sort(list.begin(), list.end());
    // The chart without an instrument line stays in the list, as it fits any device.
    EXPECT_EQ(list, (std::vector<std::string>{"", "any", "dc"}));
    EXPECT_EQ(Job().instrumentFamily, VhString("datacolor"));
}

TEST_F(VhAppProfilingGuideTest, SeparationPresetsPassTheirFiveOptions)
{
    using Options = std::vector<std::pair<std::string, std::string>>;
    struct Row
    {
        const char* name;
        const char* preset;
        int32_t channels;
        Options separation;
    };
    const Row rows[] = {
        {"auto",
         "Auto",
         4,
         {{"BlackGeneration", "Auto"},
          {"BlackStart", "0"},
          {"BlackWidth", "100"},
          {"InkMax", "Auto"},
          {"InkTotal", "Auto"}}},
        {"inkjet 300",
         "InkJet 300",
         4,
         {{"BlackGeneration", "GCR2Smooth"},
          {"BlackStart", "25"},
          {"BlackWidth", "100"},
          {"InkMax", "67 67 66 100 Auto"},
          {"InkTotal", "300"}}},
        {"gravure",
         "Gravure TAC360",
         4,
         {{"BlackGeneration", "GCRSmooth"},
          {"BlackStart", "20"},
          {"BlackWidth", "60"},
          {"InkMax", "90 90 90 90 BalanceCMY"},
          {"InkTotal", "360"}}},
        {"custom",
         "Custom",
         4,
         {{"BlackGeneration", "-1.2"},
          {"BlackStart", "15"},
          {"BlackWidth", "80"},
          {"InkMax", "95 95 95 90"},
          {"InkTotal", "400"}}},
        {"empty is custom",
         "",
         4,
         {{"BlackGeneration", "-1.2"},
          {"BlackStart", "15"},
          {"BlackWidth", "80"},
          {"InkMax", "95 95 95 90"},
          {"InkTotal", "400"}}},
        {"RGB data sets none", "InkJet 300", 3, {}},
    };
    Open();
    // These values feed the "Custom" rows: "-1.2" becomes BlackGeneration, 15 BlackStart, 80
    // BlackWidth and "95 95 95 90" InkMax. The named presets must ignore them, while the
    // brightener correction is passed on in every row.
    Send(VhICCProfilerGCR, 3, "-1.2");
    Send(VhICCProfilerKStart, 15);
    Send(VhICCProfilerKWidth, 80);
    Send(VhICCProfilerKPoint, 0, "95 95 95 90");
    Send(VhICCProfilerBrightenerCorrection, 0, "0.25");
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        profiler.options.clear();
        // The colour space of the device values decides whether separation options are passed at
        // all: three-channel RGB data gets none, even with a preset selected.
        Job().deviceValues =
            VhMatrix(row.channels, 2, row.channels == 4 ? VhColorTypeCMYK : VhColorTypeRGB);
        Job().separationSelection = row.preset;
        Job().outputProfile = VhProfileSpecInColorFolder("out.icc");
        Save()->Compute();
        Options expected = {{"ProfileType", "Printer"},
                            {"SaveProfilerData", "1"},
                            {"ProfileSize", "1"},
                            {"PerceptualCompression", "0"}};
        // The separation options sit between the size and compression options and the last two, so
        // they are inserted here and not appended at the end.
        expected.insert(expected.end(), row.separation.begin(), row.separation.end());
        expected.push_back({"PerceptualChromaCompression", "0"});
        expected.push_back({"BrightenerCorrection", "0.25"});
        EXPECT_EQ(profiler.options, expected);
    }
    // The last row left RGB data behind, for which no separation is passed, so CMYK data is put
    // back before the unknown preset is tried.
    Job().deviceValues = VhMatrix(4, 2, VhColorTypeCMYK);
    Job().separationSelection = "Offset glossy";
    EXPECT_EQ(VhErrorCodeOf([&] { Save()->Compute(); }), VhUndefProc);
    // An exception on the way must not leave the page busy, or Start would stay disabled.
    EXPECT_FALSE(Save()->IsBusy());
    EXPECT_EQ(LastSupports(VhProfilingStart), "1");
}

TEST_F(VhAppProfilingGuideTest, SavePageNamesTheProfileByTheClock)
{
    Open();
    Job().lastDataFileName = "offset";
    Job().deviceValues = VhMatrix(4, 2, VhColorTypeCMYK);
    // Jumps straight to the save page, so the job fields that earlier pages would have filled are
    // set by hand above.
    guide->GoTo(4);
    ASSERT_EQ(guide->GetCurrentIndex(), 4);
    // Made of the data file name, the colour space, the date as day, month and two-digit year, and
    // hour with minute. The control is sent the same name without its extension.
    EXPECT_EQ(Job().outputProfileName, VhString("offset-CMYK-04.03.26-0506.icc"));
    EXPECT_EQ(Texts(VhProfilingSetOutputProfile),
              std::vector<std::string>{"offset-CMYK-04.03.26-0506"});
    const fs::path folder = VhTestHome() / ".local/share/icc";
    EXPECT_EQ(std::string(Job().outputProfile.GetPath().CStr()),
              (folder / "offset-CMYK-04.03.26-0506.icc").string());
    EXPECT_EQ(LastSupports(VhProfilingStart), "1");
    EXPECT_EQ(LastSupports(VhProfilingStop), "0");

    // Start computes and tells where the profile went.
    Send(VhProfilingStart);
    EXPECT_EQ(profiler.path, (folder / "offset-CMYK-04.03.26-0506.icc").string());
    EXPECT_EQ(Texts(VhProfilingSaved),
              std::vector<std::string>{(folder / "offset-CMYK-04.03.26-0506.icc").string()});
    EXPECT_TRUE(Job().profileSaved);
    EXPECT_EQ(profiler.released, 1);

    // A failure of the engine reaches the user with its code, the page idle again.
    profiler.result = VhFileWriteFailed;
    EXPECT_EQ(VhErrorCodeOf([&] { Send(VhProfilingStart); }), VhFileWriteFailed);
    // The first run had set this flag; a failed run has to clear it again.
    EXPECT_FALSE(Job().profileSaved);
    EXPECT_EQ(LastSupports(VhProfilingStart), "1");
}

TEST_F(VhAppProfilingGuideTest, StopDuringTheComputationEndsQuietlyAndASecondStartIsIgnored)
{
    Open();
    Job().deviceValues = VhMatrix(4, 2, VhColorTypeCMYK);
    Job().outputProfile = VhProfileSpecInColorFolder("out.icc");
    bool busyInside = false;
    profiler.during = [&]
    {
        busyInside = Save()->IsBusy() && LastSupports(VhProfilingStop) == "1";
        // Sent from inside the running computation. A second start must be dropped here, which the
        // single NewProfiler call counted below confirms.
        Send(VhProfilingStart);
        Send(VhProfilingStop);
    };
    // Code 0 means that no exception came out: cancelling is the user's own wish and is not
    // reported as an error.
    EXPECT_EQ(VhErrorCodeOf([&] { Send(VhProfilingStart); }), 0);
    EXPECT_TRUE(busyInside);
    EXPECT_EQ(profiler.made, 1);
    EXPECT_FALSE(Job().profileSaved);
    EXPECT_TRUE(Texts(VhProfilingSaved).empty());
    EXPECT_FALSE(Save()->IsBusy());
    EXPECT_EQ(LastSupports(VhProfilingStart), "1");
    EXPECT_EQ(LastSupports(VhProfilingStop), "0");

    // The next run is not cancelled by the old request.
    profiler.during = nullptr;
    Send(VhProfilingStart);
    EXPECT_TRUE(Job().profileSaved);
}

TEST_F(VhAppProfilingGuideTest, CloseStoresTheJobAndTheNextGuideReadsItBack)
{
    Open();
    Job().task = 1;
    // Profile type 1 is the RGB printer, so the size is stored in the RGB branch below, while the
    // black start goes to the CMYK branch whatever the type is.
    Job().profileType = 1;
    Job().profileSize = 2;
    Job().blackStart = 33;
    Job().doMeasurement = true;
    Job().referenceSelections.SetString("0-1129142603", "offset");
    VhFileSpec more;
    more.SetPath("/profiles/mine.icc");
    Job().moreProfiles.Append(more);
    Send(VhCloseWindow);
    application.SavePreferences();
    VhDataBase back;
    back.ReadFromText(
        VhReadTestFile(VhFileSpec("GuideTest.prefs", VhFolderKindAppData).GetPath().CStr())
            .c_str());
    EXPECT_EQ(back.GetLong("GuideSettings/Task", 0), 1);
    EXPECT_EQ(back.GetLong("GuideSettings/RGB/ProfileSize", 0), 2);
    EXPECT_EQ(back.GetLong("GuideSettings/CMYK/BlackStart", 0), 33);
    EXPECT_STREQ(back.GetString("GuideSettings/RefSelections/0-1129142603", "").CStr(), "offset");
    EXPECT_STREQ(back.GetString("GuideSettings/MoreProfiles/0", "").CStr(), "/profiles/mine.icc");

    // Open() expects exactly one opening message, and the first guide has been closed, so both the
    // record and the pointer are cleared.
    ui.messages.clear();
    guide = nullptr;
    Open();
    EXPECT_EQ(Job().task, 1);
    EXPECT_EQ(Job().profileType, 1);
    EXPECT_EQ(Job().profileSize, 2);
    EXPECT_EQ(Job().blackStart, 33);
    EXPECT_TRUE(Job().doMeasurement);
    EXPECT_EQ(Job().referenceSelections.GetString("0-1129142603", ""), VhString("offset"));
}

namespace
{
// colprof's FOGRA29 profile, made ours by its creator signature.
fs::path OwnProfile(const fs::path& folder, const char* name, const char* creator)
{
    std::string bytes = VhReadTestFile(std::string(VH_LUT_PROFILES_DIR) + "/fogra29_v2.icc");
    // The creator field takes four bytes at offset 80 of the ICC header. Replacing four bytes by
    // four keeps the file length and the offsets in the tag table valid, so creator needs at least
    // four characters.
    bytes.replace(80, 4, creator, 4);
    VhWriteTestFile(folder / name, bytes);
    return folder / name;
}
} // namespace

TEST_F(VhAppProfilingGuideTest, OptimisingTakesOnlyTheProgramsOwnPrinterProfiles)
{
    Open();
    const fs::path folder = VhTestFolder();
    const fs::path own = OwnProfile(folder, "own.icc", "VnHt");
    const fs::path foreign = OwnProfile(folder, "foreign.icc", "argl");
    Send(VhProfilingSetTask, 1);
    Send(VhSelectTaskOpenProfile, 0, foreign.string());
    // The refusal arrives as a message and not as an exception, and the profile is not added to
    // the list.
    EXPECT_EQ(Texts(VhShowError), std::vector<std::string>{"This profile can't be optimized."});
    EXPECT_EQ(Job().moreProfiles.GetCount(), 0);

    ui.messages.clear();
    Send(VhSelectTaskOpenProfile, 0, own.string());
    ASSERT_EQ(Job().moreProfiles.GetCount(), 1);
    EXPECT_EQ(Texts(VhProfilingAddProfile), (std::vector<std::string>{"", "own.icc"}));
    EXPECT_EQ(Texts(VhProfilingSetProfile), std::vector<std::string>{"own.icc"});
    // Opening the same file again must not add a second entry.
    Send(VhSelectTaskOpenProfile, 0, own.string());
    EXPECT_EQ(Job().moreProfiles.GetCount(), 1);

    // Leaving the page takes the profile's colour space; optimising skips the settings.
    Send(Next);
    EXPECT_EQ(Job().colorSpace, VhColorTypeCMYK);
    EXPECT_EQ(guide->GetCurrentIndex(), 1);

    // The check page reports on the chosen profile.
    ui.messages.clear();
    // The check page is activated directly, without walking the guide through saving, and has to
    // send exactly one report for it.
    guide->GetPanel(5)->Activate();
    guide->GetPanel(5)->Deactivate();
    const auto reports = Texts(11091);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].rfind("Profile:\t" + own.string() + "\n", 0), 0u) << reports[0];
    EXPECT_NE(reports[0].find("Quality:\tAverage 0."), std::string::npos) << reports[0];

    // Optimising hands the profile over instead of the separation.
    profiler.options.clear();
    Job().deviceValues = VhMatrix(4, 2, VhColorTypeCMYK);
    Job().outputProfile = VhProfileSpecInColorFolder("out.icc");
    Send(VhICCProfilerOption, 1, "Made here");
    Save()->Compute();
    // When optimising, the size, compression and separation options are all left out; the chosen
    // profile takes their place as RefProfile. Creator comes from the option sent above.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"ProfileType", "Printer"},
        {"SaveProfilerData", "1"},
        {"Creator", "Made here"},
        {"RefProfile", own.string()}};
    EXPECT_EQ(profiler.options, expected);
}

TEST_F(VhAppProfilingGuideTest, StartKeepsTheMeasurementOnceAndDropsTheTemporaryFile)
{
    Open();
    Job().doMeasurement = true;
    Job().deviceValues = VhMatrix(4, 1, VhColorTypeCMYK);
    Job().measuredValues = VhMatrix(3, 1, VhColorTypeLab);
    Job().measuredValues.SetColumn(0, VhVector(3, VhColorTypeLab, 95.0, 0.0, -2.0));
    // Puts a partial measurement in place as the measuring page would have left it: a file in the
    // folder and its name, without the extension, in the job.
    VhStoreProfilingFile("Measurement Data", "Temp 20260304 05-06.txt", "old");
    Job().temporaryMeasurementName = "Temp 20260304 05-06";
    Job().outputProfile = VhProfileSpecInColorFolder("press.icc");
    Save()->Compute();
    // Named after the output profile: press.icc gives "Measurement press.txt". The complete
    // measurement replaces the temporary one, which has to go from both the folder and the job's
    // list.
    const fs::path kept = dataFolder / "Measurement Data" / "Measurement press.txt";
    ASSERT_TRUE(fs::exists(kept));
    EXPECT_FALSE(fs::exists(dataFolder / "Measurement Data" / "Temp 20260304 05-06.txt"));
    EXPECT_TRUE(Job().measurementSaved);
    VhColorChart chart;
    chart.ReadFile(VhFileSpec(VhString(kept.c_str())));
    EXPECT_EQ(chart.GetKeyword("INSTRUMENT", ""), VhString("eye-one"));
    EXPECT_EQ(chart.GetData(VhColorClassDevice).GetCols(), 1);
    for (int32_t i = 0; i < Job().sampleFiles.GetCount(); ++i)
        EXPECT_FALSE(Job().sampleFiles.GetRecord(i).fileName == "Temp 20260304 05-06");
}

TEST_F(VhAppProfilingGuideTest, SettingsPageSendsAndTakesItsControls)
{
    Open();
    Job().deviceValues = VhMatrix(3, 2, VhColorTypeRGB);
    Job().profileType = 1;
    guide->GoTo(3);
    ASSERT_EQ(guide->GetCurrentIndex(), 3);
    auto presets = Texts(VhProfilingAddSeparation);
    ASSERT_EQ(presets.size(), 10u);
    EXPECT_EQ(presets[1], "Auto");
    EXPECT_EQ(presets[9], "Laser 300");
    const auto separation = ui.WithCommand(VhProfilingSetSeparation);
    ASSERT_EQ(separation.size(), 1u);
    // For RGB data no separation is selected, although the list of presets is still sent.
    EXPECT_EQ(separation[0].value1, -1);
    // The profile type comes before the page is shown.
    size_t type = 0, shown = 0;
    for (size_t i = 0; i < ui.messages.size(); ++i)
    {
        if (ui.messages[i].command == VhProfilingSetProfileType && !type) type = i + 1;
        if (ui.messages[i].command == 11050 && !shown) shown = i + 1;
    }
    EXPECT_LT(type, shown);
    EXPECT_EQ(ui.WithCommand(VhProfilingSetProfileType).back().text, "RGB Printer");

    Send(VhICCProfilerSize, 2);
    Send(VhICCProfilerPerceptualCompression, 9);
    Send(VhICCProfilerChromaCompression, 4);
    // A decimal comma is accepted and comes back as a point.
    Send(VhICCProfilerBrightenerCorrection, 0, "1,5");
    Send(VhProfilingSetSeparation, 0, "Laser 400");
    ui.messages.clear();
    // Asks the page to send its controls again. The record was cleared just before, so the values
    // read below come from the job and are not echoes of the commands above.
    Send(VhSupportsCommand, 4120);
    EXPECT_EQ(ui.WithCommand(VhICCProfilerSize).back().value1, 2);
    EXPECT_EQ(ui.WithCommand(VhICCProfilerPerceptualCompression).back().value1, 9);
    EXPECT_EQ(ui.WithCommand(VhICCProfilerChromaCompression).back().value1, 4);
    EXPECT_EQ(Texts(VhICCProfilerBrightenerCorrection).back(), "1.5");
    EXPECT_EQ(Texts(VhProfilingSetSeparation).back(), "Laser 400");
}

TEST_F(VhAppProfilingGuideTest, SavingTheMeasurementAsksForAFile)
{
    WriteData("Reference Files", "strip.txt", ChartText(false, 0));
    Open();
    Send(Next);
    Send(VhProfilingSetDoMeasurement, 1);
    Send(VhProfilingSetRefSelection, 0, "strip");
    Send(Next);
    ASSERT_EQ(guide->GetCurrentIndex(), 2);
    VhMatrix all(3, 2, VhColorTypeLab);
    all.SetColumn(0, VhVector(3, VhColorTypeLab, 90.0, 0.0, 0.0));
    all.SetColumn(1, VhVector(3, VhColorTypeLab, 50.0, 10.0, 0.0));
    devices.measurement = all;
    const fs::path chosen = VhTestFolder() / "mine.txt";
    // Plays the file dialog: it answers the request at once with a reply sent to the handle given
    // in value1. The answer therefore arrives while the save command is still being handled.
    ui.answer = [&](const VhUIRecorder::Message& message)
    {
        if (message.command == VhSelectSaveFile)
            VhCommObject::Broadcast(
                VhCommMessage(VhReply, message.value1, 0, VhString(chosen.c_str())));
        return 0;
    };
    Send(VhProfilingSaveMeasurementData);
    const auto asks = Texts(VhSelectSaveFile);
    ASSERT_EQ(asks.size(), 1u);
    // The request packs the title, the suggested name and the file filter into one text, separated
    // by tabs.
    EXPECT_EQ(asks[0], "Select destination file\tUntitled.txt\tText Files (*.txt)|*.txt");
    VhColorChart chart;
    chart.ReadFile(VhFileSpec(VhString(chosen.c_str())));
    EXPECT_EQ(chart.GetData(VhColorTypeLab).GetCols(), 2);
    EXPECT_EQ(chart.GetKeyword("INSTRUMENT", ""), VhString("eye-one"));

    // Every patch measured: Next goes on to the settings and keeps a "Temp " file.
    ui.answer = nullptr;
    Send(Next);
    EXPECT_EQ(guide->GetCurrentIndex(), 3);
    EXPECT_EQ(Job().measuredValues.GetCols(), 2);
}

TEST_F(VhAppProfilingGuideTest, WithoutTheServicesTheGuideNamesWhatIsMissingAndCloses)
{
    // Empty seams leave the guide without its services. The window is announced before the lack is
    // noticed, so it must be closed again through its own handle, and the object must be gone
    // afterwards.
    VhSetProfilingSeams(VhProfilingSeams());
    const VhError error =
        VhErrorOf([] { VhFindCommandFactory(11000)(VhCommMessage(11000, 0, 0)); });
    EXPECT_EQ(error.GetCode(), VhUndefProc);
    EXPECT_NE(std::string(error.GetText()).find("installed profiles"), std::string::npos);
    const auto opens = ui.WithCommand(11000);
    ASSERT_EQ(opens.size(), 1u);
    const auto closes = ui.WithCommand(VhCloseWindow);
    ASSERT_EQ(closes.size(), 1u);
    EXPECT_EQ(closes[0].target, opens[0].value1);
    EXPECT_EQ(VhCommObject::FromHandle(opens[0].value1), nullptr);

    VhProfilingSeams none;
    EXPECT_EQ(VhErrorCodeOf([&] { none.Devices(); }), VhUndefProc);
    EXPECT_EQ(VhErrorCodeOf([&] { none.Profiler(); }), VhUndefProc);
}
