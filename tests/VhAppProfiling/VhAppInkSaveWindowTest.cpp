/*
 * Drives the ink-save window through broadcast messages and checks three results: the options it
 * gives a profiler, the messages the user interface receives, and the values kept in its presets
 * and preferences. The fixture builds a fixed world of one preset file, one profile folder and a
 * clock the tests turn by hand, then opens a window and remembers its handle for sending commands.
 * Profiles have to be installed before the window opens, because opening sends the profile list.
 * The clock, the profile list and the global data are shared by the process, so they are set
 * before a test and the first two are put back after it. Recorded messages pile up until a test
 * clears them, which matters wherever the last message is what counts.
 */
#include "VhAppInkSaveWindow.h"

#include "AmbriskEngineApi.h"
#include "AmbrixProfiler.h"
#include "VhAppProfilingTaskMgr.h"
#include "VhApplication.h"
#include "VhBatchJobQueue.h"
#include "VhColorValues.h"
#include "VhCommandFactory.h"
#include "VhCommandNames.h"
#include "VhDataBase.h"
#include "VhFileSpec.h"
#include "VhGlobalData.h"
#include "VhICCProfile.h"
#include "VhProfileList.h"
#include "VhTestSupport.h"
#include "VhUIRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// One predefined preset and one of the user's.
const char kInkSavePresets[] =
    "InkSavePresets = \n{\n"
    "\tkeyFixed = \n\t{\n\t\tName = Fixed\n\t\tReadOnly = 1\n\t\tSrcType = CMYK\n"
    "\t\tDstType = CMYK\n\t\tInkSaveMode = 2\n\t\tInkTotal = 300 Auto\n\t}\n"
    "\tkeyMine = \n\t{\n\t\tName = Mine\n\t\tSrcType = CMYK\n\t\tDstType = CMYK\n"
    "\t\tInkSaveMode = 1\n\t\tInkTotal = 280 AutoCMY\n\t\tInkMax = 10 20 30 40 Lock\n\t}\n"
    "}\n";

// XDG_DATA_HOME must be set, as a path cannot be built from the null that getenv returns
// otherwise. It must also point to a folder made for tests, because SetUp and TearDown delete the
// "icc" folder below it with its contents.
fs::path InkSaveProfileFolder()
{
    return fs::path(std::getenv("XDG_DATA_HOME")) / "icc";
}

// The window with its state in reach of the tests.
class InkSaveTestWindow : public VhAppInkSaveWindow
{
public:
    using VhAppInkSaveWindow::m_BlackStart;
    using VhAppInkSaveWindow::m_BlackWidth;
    using VhAppInkSaveWindow::m_ChangeTime;
    using VhAppInkSaveWindow::m_CopyrightText;
    using VhAppInkSaveWindow::m_CustomExceptionList;
    using VhAppInkSaveWindow::m_CustomExceptionState;
    using VhAppInkSaveWindow::m_GridSize;
    using VhAppInkSaveWindow::m_InkSaveMode;
    using VhAppInkSaveWindow::m_InkSaveOptions;
    using VhAppInkSaveWindow::m_InkTotal;
    using VhAppInkSaveWindow::m_ProfileBlackPoint;
    using VhAppInkSaveWindow::m_ProfileFormat;
    using VhAppInkSaveWindow::m_ProfileInkTotal;
    using VhAppInkSaveWindow::m_ReplaceCMY;

    // Lets a test feed the summary with a chosen black point, Lab value and total. While the
    // function is empty the real query runs, so tests that leave it alone exercise the window's
    // own calculation.
    void QueryBlackPoint(VhVector& blackPoint, VhVector& lab, double& inkTotal) override
    {
        if (queryBlackPoint)
            queryBlackPoint(blackPoint, lab, inkTotal);
        else
            VhAppInkSaveWindow::QueryBlackPoint(blackPoint, lab, inkTotal);
    }
    // Empty by default. A function that captures locals by reference has to be cleared before
    // those locals end, since later control updates call it again.
    std::function<void(VhVector&, VhVector&, double&)> queryBlackPoint;
};

class InkSaveTestApplication : public VhApplication
{
};

// The window is created with new and not deleted here: it is reference counted and goes away
// through the close command. TearDown therefore works with the handle and does not touch the
// pointer's target.
class VhAppInkSaveWindowTest : public ::testing::Test
{
protected:
    // The preset file and its global name have to be in place before a window opens, because
    // opening makes the first preset, "Fixed", the current one when no saved state names another.
    void SetUp() override
    {
        VhGlobalDataReset();
        presetsFile = VhTestFolder() / "Pelto3 Presets.txt";
        VhWriteTestFile(presetsFile, kInkSavePresets);
        VhGlobalDataSetString("VhPresetFileName", presetsFile.string().c_str());
        // SetClock hands back the clock it replaces. The new one captures this fixture, so
        // TearDown must restore the old one before the fixture is destroyed.
        clockBefore = VhAppInkSaveWindow::SetClock([this] { return now; });
        // Closing a window saves its state under this key. Without the removal, the preset,
        // profile and grid size of an earlier test would decide how the next window opens.
        application.GetPreferences()->Remove("ICCInkSave");
        VhRefArray<VhFileSpec> folders;
        folders.Append(VhFileSpec(InkSaveProfileFolder().string().c_str()));
        VhProfileListMgr::Instance()->SetFolders(folders);
        // With no system folders the list holds just what a test copies into its own folder, so
        // exact names and indexes can be expected on a machine with other profiles installed.
        VhProfileListMgr::Instance()->SetSystemFolders(VhRefArray<VhFileSpec>());
        VhProfileListMgr::Instance()->SetDirty(true);
        // The data folder outlives a test; its profiles must not.
        fs::remove_all(InkSaveProfileFolder());
        // The folder is recreated empty. InstallProfiles copies without an overwrite option, and
        // copy_file throws when the target already exists.
        fs::create_directories(InkSaveProfileFolder());
    }
    void TearDown() override
    {
        // A test may have closed the window itself, which leaves the pointer dangling. The handle
        // lookup gives null then, and no second close is sent.
        if (window && VhCommObject::FromHandle(handle)) Send(VhCloseWindow);
        // Comes after the close, so the window still reads the test's clock while it shuts down.
        VhAppInkSaveWindow::SetClock(clockBefore);
        VhProfileListMgr::Instance()->SetFolders(VhRefArray<VhFileSpec>());
        VhProfileListMgr::Instance()->SetSystemFolders(VhProfileListMgr::DefaultSystemFolders());
        VhProfileListMgr::Instance()->SetDirty(true);
        fs::remove_all(InkSaveProfileFolder());
    }
    // The colprof profiles of FOGRA29 and TR003 and an RGB profile the window must not list.
    static void InstallProfiles()
    {
        fs::create_directories(InkSaveProfileFolder());
        fs::copy_file(fs::path(VH_PRINTER_PEERS_DIR) / "fogra29_qm_l300.icc",
                      InkSaveProfileFolder() / "FOGRA29L.icc");
        fs::copy_file(fs::path(VH_PRINTER_PEERS_DIR) / "tr003_qm_l300.icc",
                      InkSaveProfileFolder() / "TR003.icc");
        fs::copy_file("/usr/share/color/icc/colord/sRGB.icc", InkSaveProfileFolder() / "sRGB.icc");
        // The folder has changed since SetUp marked the list, so it is marked once more for the
        // next reader to see the copies.
        VhProfileListMgr::Instance()->SetDirty(true);
    }
    // Can be called again after a close, as the round-trip test does. The new pointer and handle
    // then replace the old ones.
    InkSaveTestWindow* Open()
    {
        window = new InkSaveTestWindow();
        window->OpenWindow(0);
        handle = window->GetHandle();
        return window;
    }
    // Addresses the message to the open window, so the handle must be set first. value2 comes last
    // because few commands need it. Command 0 serves as the idle tick that lets a waiting change
    // commit.
    void Send(int32_t command, int32_t value1 = 0, const std::string& text = std::string(),
              int32_t value2 = 0)
    {
        VhCommObject::Broadcast(VhCommMessage(command, handle, value1, text.c_str(), value2));
    }
    // Catches the error a command raises and returns it. A code of 0 means that the command went
    // through.
    VhError ErrorOf(int32_t command, int32_t value1 = 0, const std::string& text = std::string(),
                    int32_t value2 = 0)
    {
        return VhErrorOf([&] { Send(command, value1, text, value2); });
    }
    // Reads the current preset, not the window's members. The two differ while a slider change
    // waits: the window already has the new number and the preset still gives the old one.
    std::string Preset(const char* key)
    {
        return VhTestStr(window->GetPresets().GetValue(key, ""));
    }
    // The last enable state sent for a control item, "?" when none.
    std::string Enabled(int32_t command, int32_t item = 0) const
    {
        // The message names the command in value1, the item in value2 and the state in its text.
        // Later matches overwrite earlier ones, so the result is the state the page ends up with.
        std::string last = "?";
        for (const auto& message : ui.WithCommand(VhSupportsCommand))
            if (message.value1 == command && message.value2 == item) last = message.text;
        return last;
    }
    VhUIRecorder::Message Last(int32_t command) const
    {
        // When the command was not sent, the result has an empty text. Tests that must tell this
        // from a message with an empty text look at the list from WithCommand instead.
        VhUIRecorder::Message last{-1, 0, 0, 0, ""};
        for (const auto& message : ui.WithCommand(command))
            last = message;
        return last;
    }

    // Declared before the application, so it is constructed first and destroyed last and can
    // record whatever the application sends in between.
    VhUIRecorder ui;
    InkSaveTestApplication application;
    fs::path presetsFile;
    // Milliseconds. The start is not 0 because a change time of 0 means that no change is waiting,
    // and a change made at time 0 could not be told from that.
    uint32_t now = 100000;
    std::function<uint32_t()> clockBefore;
    // Stays null when a test creates the window through the factory, and is set back to null when
    // a test releases the window itself. TearDown sends no close in either case.
    InkSaveTestWindow* window = nullptr;
    int32_t handle = 0;
};

// The options a profiler holds after the window's set-up.
VhDataBase InkSaveSetupOptions(VhAppInkSaveWindow& window)
{
    // Each call uses a new profiler, so an option left by an earlier table row cannot hide that
    // the current row sets none.
    void* profiler = VhNewVhProfilerRef();
    window.SetupProfiler(profiler);
    // The options are taken into a local before the profiler that holds them is freed.
    VhDataBase options = static_cast<AmbrixProfiler*>(profiler)->GetOptions();
    VhFreeVhProfilerRef(profiler);
    return options;
}

std::string InkSaveOptionOf(const VhDataBase& options, const char* key)
{
    // A dash means that the key is absent, which the tables must keep apart from a key with an
    // empty text.
    return options.HasKey(key) ? VhTestStr(options.GetString(key, "")) : std::string("-");
}

int InkSaveLineCount(const std::string& text)
{
    // Counts line ends, so a last line without one is not counted. The dash for an absent option
    // gives 0, which lets an absent exception list and an empty one share the same expectation.
    int lines = 0;
    for (const char c : text)
        if (c == '\n') ++lines;
    return lines;
}
} // namespace

// Goes through the registered factory instead of Open, so the handle is known only from the
// message that announces the window.
TEST_F(VhAppInkSaveWindowTest, OpensFromTheDispatcherAndListsTheCMYKPrinterProfilesOnly)
{
    InstallProfiles();
    ASSERT_NE(VhFindTaskWindowFactory(4280), nullptr);
    const VhCommandFactory factory = VhFindCommandFactory(4280);
    ASSERT_NE(factory, nullptr);
    // Target 0 is used because no window exists yet that could be addressed.
    factory(VhCommMessage(4280, 0, 0));
    const auto opens = ui.WithCommand(4280);
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens[0].target, 0);
    handle = opens[0].value1;
    VhCommObject* model = VhCommObject::FromHandle(handle);
    ASSERT_NE(model, nullptr);
    EXPECT_STREQ(model->ClassName(), "VhCommObject");

    std::vector<std::string> listed;
    // Messages with an empty text are skipped, since entries of the list carry a file name. The
    // order is checked too: later tests select TR003 as index 1.
    for (const auto& message : ui.WithCommand(VhDeviceLinkICCDst))
        if (!message.text.empty()) listed.push_back(message.text);
    EXPECT_EQ(listed, (std::vector<std::string>{"FOGRA29L.icc", "TR003.icc"}));
    EXPECT_EQ(Last(VhDeviceLinkICCDst).value1, 0);
    EXPECT_EQ(Enabled(VhDeviceLinkSave), "1");
    // The proposed name joins the profile's name without its extension, an underscore and the
    // preset's name.
    EXPECT_EQ(Last(VhDeviceLinkProfileName).text, "FOGRA29L_Fixed.icc");
    // The pointer in the fixture is null here, so TearDown would not close this window.
    Send(VhCloseWindow);
    EXPECT_EQ(VhCommObject::FromHandle(handle), nullptr);
}

// InstallProfiles is left out on purpose, which gives an empty list. The index must still be 0 and
// not a negative number.
TEST_F(VhAppInkSaveWindowTest, WithoutProfilesTheIndexIsZeroAndSavingIsOff)
{
    Open();
    EXPECT_EQ(window->GetProfileCount(), 0);
    EXPECT_EQ(Last(VhDeviceLinkICCDst).value1, 0);
    EXPECT_EQ(Enabled(VhDeviceLinkSave), "0");
    // A save asked all the same is refused with the reason.
    const VhError refused = ErrorOf(VhDeviceLinkSave);
    EXPECT_EQ(refused.GetCode(), VhNotFound);
    EXPECT_TRUE(VhTestContains(refused.GetText(), "needs a CMYK printer profile"))
        << refused.GetText();
}

// Bit 1 of the options keeps zero black and adds 0x4000 to the optimisation, so 0xA0000 becomes
// 0xA4000. Bit 2 adds the 11 skin tone lines. The standard method ignores bit 2 and the extreme
// method ignores both, as its row with options 3 shows: no skin lines and 0x88300, where 0x4000 is
// not set.
TEST_F(VhAppInkSaveWindowTest, SetupProfilerFollowsTheMethodAndItsOptions)
{
    Open();
    struct InkSaveSetupRow
    {
        const char* name;
        int32_t mode;
        int32_t options;
        const char* type;
        const char* generation;
        int32_t exceptions;
        int32_t optimisation;
        const char* inkRange;
        const char* clipping;
        const char* replace;
        int skinLines;
    };
    const InkSaveSetupRow rows[] = {
        {"standard", 0, 0, "13", "-1", 0xB3F9, 0xA0000, "0.2", "-", "1.000000", 0},
        {"standard keeps zero black", 0, 1, "13", "-1", 0xB3F9, 0xA4000, "0.2", "-", "1.000000", 0},
        {"standard has no skin tones", 0, 2, "13", "-1", 0xB3F9, 0xA0000, "0.2", "-", "1.000000",
         0},
        {"advanced", 1, 3, "13", "-1", 0xB3F9, 0xA4000, "0.2", "-", "1.000000", 11},
        {"maximum", 2, 2, "16", "MuchK", 0xB3F9, 0xA0000, "0.2", "-", "-", 11},
        {"maximum keeps zero black", 2, 1, "16", "MuchK", 0xB3F9, 0xA4000, "0.2", "-", "-", 0},
        {"extreme", 3, 3, "16", "MaxK", 0x30F9, 0x88300, "1", "0", "-", 0},
        {"unknown method counts as standard", 7, 0, "13", "-1", 0xB3F9, 0xA0000, "0.2", "-",
         "1.000000", 0},
    };
    for (const InkSaveSetupRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        window->m_InkSaveMode = row.mode;
        window->m_InkSaveOptions = row.options;
        window->m_InkTotal = "300 Auto";
        const VhDataBase options = InkSaveSetupOptions(*window);
        EXPECT_EQ(InkSaveOptionOf(options, "ProfileType"), "DeviceLink");
        EXPECT_EQ(InkSaveOptionOf(options, "DLType"), row.type);
        EXPECT_EQ(InkSaveOptionOf(options, "BlackGeneration"), row.generation);
        // The option holds decimal text while the table is written in hexadecimal: 0xB3F9 has to
        // appear as "46073".
        EXPECT_EQ(InkSaveOptionOf(options, "DLExceptions"), std::to_string(row.exceptions));
        EXPECT_EQ(InkSaveOptionOf(options, "DLOptimizeExceptions"),
                  std::to_string(row.optimisation));
        EXPECT_EQ(InkSaveOptionOf(options, "DLOptimizeInkRange"), row.inkRange);
        EXPECT_EQ(InkSaveOptionOf(options, "DLOptimizeInkRangeClipping"), row.clipping);
        EXPECT_EQ(InkSaveOptionOf(options, "DLReplaceCMY"), row.replace);
        // Replacement and added black go together: the standard and advanced methods write both,
        // the maximum and extreme methods write neither.
        EXPECT_EQ(InkSaveOptionOf(options, "DLAddBlack") == "-", std::string(row.replace) == "-");
        EXPECT_EQ(InkSaveLineCount(InkSaveOptionOf(options, "DLExceptionList")), row.skinLines);
        // Having exception lines widens the range from 20 to 40. Here the skin tones are their
        // only source, as no custom colours are set.
        EXPECT_EQ(InkSaveOptionOf(options, "DLExceptionRange"),
                  row.skinLines > 0 ? "40.000000" : "20.000000");
        EXPECT_EQ(InkSaveOptionOf(options, "DLBypassBlack"), "93.000000");
        EXPECT_EQ(InkSaveOptionOf(options, "Rendering"), "1");
        // The method is recorded as given, even when it is unknown: 7 is treated as standard in
        // the other options but is still written as 7.
        EXPECT_EQ(InkSaveOptionOf(options, "InkSaveMode"), std::to_string(row.mode));
        EXPECT_EQ(InkSaveOptionOf(options, "InkSaveOptions"), std::to_string(row.options));
        EXPECT_EQ(InkSaveOptionOf(options, "Copyright"),
                  "Copyright by the profile's maker. All rights reserved.");
        EXPECT_EQ(InkSaveOptionOf(options, "Preset"), "Fixed");
    }
}

// The expected numbers fit a cube of the replaced share, then a rescaling from the black start.
// Half replaced gives 100 * 0.5^3 = 12.5. With a start of 12 that becomes 100 * (12.5 - 12) / (100
// - 12) = 0.568182, and with 13 the result would be negative and is held at 0. In the last row the
// standard method writes a BlackStart of 0, while the start of 20 still counts in the added black:
// 12.5 lies below it, so 0.
TEST_F(VhAppInkSaveWindowTest, ReplacementAndBlackStartMakeTheAddedBlack)
{
    Open();
    struct InkSaveAddBlackRow
    {
        const char* name;
        int32_t mode;
        double replace;
        int32_t start;
        const char* addBlack;
        const char* blackStart;
    };
    const InkSaveAddBlackRow rows[] = {
        {"half replaced", 0, 50.0, 0, "12.500000", "0"},
        {"all replaced", 1, 100.0, 0, "100.000000", "0"},
        {"start below the black", 1, 100.0, 50, "100.000000", "50"},
        {"start just below the black", 1, 50.0, 12, "0.568182", "12"},
        {"start above the black", 1, 50.0, 13, "0.000000", "13"},
        {"the standard method ignores the start", 0, 50.0, 20, "0.000000", "0"},
    };
    for (const InkSaveAddBlackRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        window->m_InkSaveMode = row.mode;
        window->m_ReplaceCMY = row.replace;
        window->m_BlackStart = row.start;
        const VhDataBase options = InkSaveSetupOptions(*window);
        EXPECT_EQ(InkSaveOptionOf(options, "DLAddBlack"), row.addBlack);
        EXPECT_EQ(InkSaveOptionOf(options, "BlackStart"), row.blackStart);
    }
}

// A list line holds a name, four CMYK values and an on/off flag, separated by tabs. An active
// colour yields one line with border 10 and one with an automatic border. Values are limited to 0
// to 100 and cut to whole numbers: 120 -5 33.9 0 becomes 100 0 33 0. A doubled tab, a CRLF line
// end and blank lines do no harm.
TEST_F(VhAppInkSaveWindowTest, CustomExceptionsAddTwoSpotLinesPerActiveColour)
{
    Open();
    struct InkSaveSpotRow
    {
        const char* name;
        int32_t state;
        const char* list;
        const char* lines;
    };
    const InkSaveSpotRow rows[] = {
        {"one colour", 1, "Red\t0 100 100 0\t1",
         "Spot CMYK 0 100 100 0 Border 10\nSpot CMYK 0 100 100 0 Border Auto\n"},
        {"clipped and truncated", 1, "Over\t120 -5 33.9 0\t\t1\r\n\r\n",
         "Spot CMYK 100 0 33 0 Border 10\nSpot CMYK 100 0 33 0 Border Auto\n"},
        {"three values add nothing", 1, "Three\t10 20 30\t1", ""},
        {"a colour that is off adds nothing", 1, "Off\t10 20 30 40\t0", ""},
        {"the list is off", 0, "Red\t0 100 100 0\t1", ""},
    };
    for (const InkSaveSpotRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        window->m_CustomExceptionState = row.state;
        window->m_CustomExceptionList = row.list;
        // The text is asked for directly, without a profiler, so an empty result shows that the
        // row adds nothing at all.
        EXPECT_EQ(VhTestStr(window->GetCustomExceptionText()), row.lines);
    }

    // Skin tones first, then the custom colours; the range widens.
    window->m_InkSaveMode = 2;
    window->m_InkSaveOptions = VhAppInkSaveWindow::KeepSkinTones;
    window->m_CustomExceptionState = 1;
    window->m_CustomExceptionList = "A\t1 2 3 4\t1\nB\t5 6 7 8\t1";
    const VhDataBase options = InkSaveSetupOptions(*window);
    const std::string list = InkSaveOptionOf(options, "DLExceptionList");
    // 11 skin tone lines and two lines for each of the two colours make 15.
    EXPECT_EQ(InkSaveLineCount(list), 15);
    // Position 0 means that the list begins with the first skin tone. The next check spans the
    // seam, where the last skin tone is followed directly by the first custom colour.
    EXPECT_EQ(list.find("Spot CMYK 0 10 15 0 Border Auto Radius 15\n"), 0u);
    EXPECT_NE(
        list.find("Spot CMYK 20 80 85 0 Border Auto Radius 15\nSpot CMYK 1 2 3 4 Border 10\n"),
        std::string::npos);
    EXPECT_EQ(InkSaveOptionOf(options, "DLExceptionRange"), "40.000000");
    // The list is also passed on in the form the user entered, next to the spot lines made from
    // it.
    EXPECT_EQ(InkSaveOptionOf(options, "CustomExceptionList"), "A\t1 2 3 4\t1\nB\t5 6 7 8\t1");
}

// The mode word after the total decides the mode of the single ink limits, and the method has a
// say too: "Profile" is carried over in the advanced method but becomes "AutoProfile" in the
// extreme one. Keeping the secondaries acts strictly below 200 %. The link's total is then raised
// to 200, the user's text moves to InkSaveTAC and the black point takes on the reduction.
TEST_F(VhAppInkSaveWindowTest, InkLimitsFollowTheSeparationModeAndTheSecondaries)
{
    Open();
    // No profile is installed, so the black point is set by hand: 60 60 60 90, a sum of 270, which
    // is above the totals that the secondaries rows ask for.
    window->m_ProfileBlackPoint = VhVector(4, VhColorTypeCMYK);
    for (int32_t i = 0; i < 4; ++i)
        window->m_ProfileBlackPoint[i] = i < 3 ? 60.0 : 90.0;
    struct InkSaveLimitRow
    {
        const char* name;
        int32_t mode;
        int32_t options;
        const char* inkTotal;
        const char* inkMax;
        const char* total;
        const char* prefer;
        const char* saveTAC;
    };
    const InkSaveLimitRow rows[] = {
        {"auto", 0, 0, "300 Auto", "100 100 100 100 AutoProfile", "300 Auto", "-", "-"},
        {"auto profile", 0, 0, "300 AutoProfile", "100 100 100 100 AutoProfile", "300 AutoProfile",
         "-", "-"},
        {"profile", 1, 0, "280 Profile", "100 100 100 100 Profile", "280 Profile", "-", "-"},
        {"profile in the extreme method", 3, 0, "280 Profile", "100 100 100 100 AutoProfile",
         "280 Profile", "-", "-"},
        {"other modes", 0, 0, "260 Lock", "100 100 100 100 AutoCMY", "260 Lock", "-", "-"},
        {"no mode", 0, 0, "260", "100 100 100 100 AutoCMY", "260", "-", "-"},
        {"secondaries at 200 do nothing", 0, 4, "200 Auto", "100 100 100 100 AutoProfile",
         "200 Auto", "-", "-"},
        // Below 200 the black point is brought to the total with black kept, then locked.
        {"secondaries below 200", 0, 4, "180 Auto", "", "200", "1", "180 Auto"},
        {"secondaries with the profile's black", 1, 4, "150 Profile", "", "200", "1",
         "150 Profile"},
        {"secondaries raise a total below 100", 0, 4, "50 Auto", "  0   0   0 100 Lock", "200", "1",
         "50 Auto"},
    };
    for (const InkSaveLimitRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        window->m_InkSaveMode = row.mode;
        window->m_InkSaveOptions = row.options;
        window->m_InkTotal = row.inkTotal;
        const VhDataBase options = InkSaveSetupOptions(*window);
        const std::string inkMax = InkSaveOptionOf(options, "InkMax");
        // An empty expectation means that the text depends on how the reduction is shared out
        // among the inks. Those rows are checked by sum and black below.
        if (row.inkMax[0] != 0)
        {
            EXPECT_EQ(inkMax, row.inkMax);
        }
        // The second condition leaves out the row at exactly 200, where the option is on but
        // changes nothing.
        if (row.options & VhAppInkSaveWindow::KeepSecondaries && row.prefer[0] == '1')
        {
            const VhVector point = VhParseColor(VhColorTypeCMYK, inkMax.c_str(), false);
            ASSERT_EQ(point.GetSize(), 4);
            // stod reads the leading number and stops at the mode word, so "180 Auto" gives 180.
            // Totals below 100 count as 100, because black alone may take 100: "50 Auto" ends as 0
            // 0 0 100.
            const double total = std::max(100.0, std::stod(row.saveTAC));
            // The inks must add up exactly as they are written, after rounding. For "180 Auto"
            // black takes 100 and the other three share 80. For "150 Profile" black keeps the
            // profile's 90 and 60 remain.
            EXPECT_DOUBLE_EQ(point.Sum(), total);
            EXPECT_DOUBLE_EQ(point[3], row.mode == 1 ? 90.0 : 100.0);
            EXPECT_EQ(inkMax.substr(inkMax.size() - 5), " Lock");
        }
        EXPECT_EQ(InkSaveOptionOf(options, "InkTotal"), row.total);
        EXPECT_EQ(InkSaveOptionOf(options, "PreferBlackTAC"), row.prefer);
        EXPECT_EQ(InkSaveOptionOf(options, "InkSaveTAC"), row.saveTAC);
    }
}

// With a profile total of 280, a text marked %UPDATE% takes the profile's number and keeps its
// mode, or gets "Auto" when it has none. Without the marker only "Profile" reacts, and only
// downwards: 300 becomes 280 and 250 stays.
TEST_F(VhAppInkSaveWindowTest, TheProfileTotalResolvesTheTotalInkText)
{
    Open();
    struct InkSaveTotalRow
    {
        const char* name;
        const char* before;
        bool mark;
        const char* after;
    };
    const InkSaveTotalRow rows[] = {
        {"auto profile stays", "300 AutoProfile", false, "300 AutoProfile"},
        {"profile comes down to the profile's total", "300 Profile", false, "280 Profile"},
        {"profile below it stays", "250 Profile", false, "250 Profile"},
        {"no mode gets no marker", "260", true, "260"},
        {"a marker without mode", "260 %UPDATE%", false, "280 Auto"},
        {"a marked auto text", "300 Auto", true, "280 Auto"},
        {"a marked auto profile text", "300 AutoProfile", true, "280 AutoProfile"},
    };
    for (const InkSaveTotalRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        window->m_InkTotal = row.before;
        // Marking has to come before the total arrives, because setting the black point is what
        // uses up the marker. A text without a mode gets no marker, so "260" passes through
        // unchanged.
        if (row.mark) window->MarkInkTotalForUpdate();
        // An empty black point is enough here, as the text depends on the total alone.
        window->SetProfileBlackPoint(VhVector(), 280.0);
        EXPECT_EQ(VhTestStr(window->GetInkTotal()), row.after);
    }
}

// A total-ink text without a number of its own that follows the profile shows on the page the
// total the link takes, worked out from the source profile's total, not 0: the figure the black
// point's summary names beside it, never above the profile's. So does a number under "Auto",
// where the separation's search only starts. The text kept stays as it was. The separation once
// started from 400 % there, and its black point carried 300 % beside a profile's 294 %.
TEST_F(VhAppInkSaveWindowTest, ThePageShowsTheProfilesTotalWhereTheTextHasNone)
{
    InstallProfiles();
    Open();
    const double total = window->GetProfileInkTotal();
    // Makes sure that a real total was read from the profile, otherwise the comparisons below
    // would have nothing to follow.
    ASSERT_GT(total, 250.0);
    struct InkSaveShownRow
    {
        const char* name;
        const char* kept;
        // Empty: the summary's total with the mode "Auto".
        std::string shown;
    };
    const InkSaveShownRow rows[] = {
        {"no text at all", "", ""},
        {"a mode without a number", "Auto", ""},
        {"a number under Auto is where the search starts", "280 Auto", ""},
        {"a number of the user's", "280 BalanceCMY", "280 BalanceCMY"},
        {"a locked total of 0 is the user's", "0 Lock", "0 Lock"},
        {"no mode but a number", "260", "260"},
    };
    for (const InkSaveShownRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        window->m_InkTotal = row.kept;
        // Old messages must go, or Last could return the page of the previous row.
        ui.messages.clear();
        window->UpdateControls();
        if (row.shown.empty())
        {
            std::smatch parts;
            const std::string summary = Last(VhICCProfilerKPoint).text;
            ASSERT_TRUE(std::regex_search(summary, parts, std::regex("~(\\d+)% TAC"))) << summary;
            // Both figures have to agree: a summary with "~285% TAC" calls for the text "285 Auto"
            // on the page.
            EXPECT_EQ(Last(VhDeviceLinkTAC).text, parts[1].str() + " Auto");
            // The summary shows whole per cents, so rounding may lift it up to 0.5 above the
            // profile's total.
            EXPECT_LE(std::stod(parts[1]), total + 0.5);
        }
        else
            EXPECT_EQ(Last(VhDeviceLinkTAC).text, row.shown);
        // What the page shows is worked out for display. The stored text must not take it over.
        EXPECT_EQ(VhTestStr(window->GetInkTotal()), row.kept);
    }
    // At 200 % and above the secondaries have nothing to keep.
    window->m_InkTotal = "";
    window->m_InkSaveMode = 0;
    ui.messages.clear();
    window->UpdateControls();
    // Starts at -1 to mark that no message was found. The check for 0 or more is needed because -1
    // has all bits set.
    int32_t mask = -1;
    for (const auto& message : ui.WithCommand(VhSupportsCommand))
        if (message.value1 == VhInkSaveOptions) mask = message.value2;
    ASSERT_GE(mask, 0);
    EXPECT_EQ(mask & VhAppInkSaveWindow::KeepSecondaries, 0);
}

// Choosing "Auto" over a locked total drops the number and asks for the profile's, while over
// "AutoCMY" the text is taken as sent. The slider is on for "Profile" and for the modes where the
// user sets the number, and off for the automatic ones.
TEST_F(VhAppInkSaveWindowTest, TheTotalInkTextFromTheWindow)
{
    Open();
    struct InkSaveTextRow
    {
        const char* name;
        const char* before;
        const char* text;
        const char* after;
        const char* sliderEnabled;
    };
    // The slider's state follows at once: a total the user may set is never shown locked.
    const InkSaveTextRow rows[] = {
        {"profile gets the marker", "300 AutoCMY", "300 Profile", "300 Profile %UPDATE%", "1"},
        {"auto over auto CMY is taken as it is", "300 AutoCMY", "300 Auto", "300 Auto", "0"},
        {"auto over lock becomes the profile's", "300 Lock", "300 Auto", "AutoProfile %UPDATE%",
         "0"},
        {"a number", "300 Lock", "280 Lock", "280 Lock", "1"},
        {"custom after the profile's", "361 AutoProfile", "260 BalanceCMY", "260 BalanceCMY", "1"},
        {"a number typed over a text naming no mode", "", "260 BalanceCMY", "260 BalanceCMY", "1"},
    };
    for (const InkSaveTextRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Set directly, without a message, so that the text sent below is the only one that goes
        // through the window's handling.
        window->m_InkTotal = row.before;
        window->m_ChangeTime = 0;
        ui.messages.clear();
        Send(VhDeviceLinkTAC, 0, row.text);
        EXPECT_EQ(VhTestStr(window->GetInkTotal()), row.after);
        // The new text is held at once, but the change is only noted as waiting and is committed
        // after the pause.
        EXPECT_EQ(window->m_ChangeTime, now);
        EXPECT_EQ(Enabled(VhDeviceLinkTAC), row.sliderEnabled);
    }
}

TEST_F(VhAppInkSaveWindowTest, TheBlackPointSummary)
{
    InstallProfiles();
    Open();
    // With no saved state the first profile in the list is the source.
    ASSERT_EQ(VhTestStr(window->GetSourceProfile().GetFileName()), "FOGRA29L.icc");
    // The colprof profile's own black and total.
    EXPECT_EQ(window->GetProfileBlackPoint().GetSize(), 4);
    EXPECT_GT(window->GetProfileInkTotal(), 250.0);
    // The half per cent leaves room for rounding in a profile made for a limit of 300 %. The
    // summary's whole number may likewise reach 301.
    EXPECT_LE(window->GetProfileInkTotal(), 300.5);

    ui.messages.clear();
    window->ShowBlackPoint();
    const std::string summary = Last(VhICCProfilerKPoint).text;
    std::smatch parts;
    ASSERT_TRUE(std::regex_match(summary, parts,
                                 std::regex("(\\d+)% K / ~(\\d+)% TAC / ~(\\d+\\.\\d) L\\*")))
        << summary;
    EXPECT_LE(std::stoi(parts[2]), 301);
    // The uncoated paper's black.
    EXPECT_GT(std::stod(parts[3]), 15.0);
    EXPECT_LT(std::stod(parts[3]), 35.0);

    struct InkSaveSummaryRow
    {
        const char* name;
        std::vector<double> point;
        std::vector<double> lab;
        // The total the separation gives; 0: none.
        double total;
        int32_t options;
        const char* text;
    };
    // The total comes from the separation when it gives one, otherwise from the sum of the inks:
    // 70 + 60 + 60 + 95 = 285. It shows as at least 100, and as at least 200 when the secondaries
    // are kept, so 190 appears as 200. L* has one decimal, so 9.04 reads 9.0. Without a black
    // point the ink part is left out.
    const std::vector<InkSaveSummaryRow> rows = {
        {"plain", {70, 60, 60, 95}, {9.04}, 0.0, 0, "95% K / ~285% TAC / ~9.0 L*"},
        {"the link's total", {70, 60, 60, 95}, {9.04}, 300.0, 0, "95% K / ~300% TAC / ~9.0 L*"},
        {"at least 100", {0, 0, 0, 40}, {30}, 0.0, 0, "40% K / ~100% TAC / ~30.0 L*"},
        {"secondaries show at least 200",
         {40, 30, 30, 90},
         {12},
         0.0,
         4,
         "90% K / ~200% TAC / ~12.0 L*"},
        {"no black point", {}, {15}, 0.0, 0, "~15.0 L*"},
        {"no Lab sends nothing", {70, 60, 60, 95}, {}, 0.0, 0, ""},
    };
    for (const InkSaveSummaryRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        window->m_InkSaveOptions = row.options;
        // The function refers to the current row and is replaced in each pass.
        window->queryBlackPoint = [&row](VhVector& point, VhVector& lab, double& total)
        {
            point =
                VhVector(static_cast<int32_t>(row.point.size()), VhColorTypeCMYK, row.point.data());
            lab = VhVector(static_cast<int32_t>(row.lab.size()), VhColorTypeLab, row.lab.data());
            total = row.total;
        };
        ui.messages.clear();
        if (row.lab.empty())
        {
            // Called directly, ShowBlackPoint lets the index error of the empty Lab value through.
            // UpdateControls has to absorb it, or one missing summary would stop the rest of the
            // page.
            EXPECT_EQ(VhErrorOf([&] { window->ShowBlackPoint(); }).GetCode(), VhIndexError);
            // The control update goes on without it.
            EXPECT_EQ(VhErrorOf([&] { window->UpdateControls(); }).GetCode(), 0);
            EXPECT_TRUE(ui.WithCommand(VhICCProfilerKPoint).empty());
        }
        else
        {
            window->ShowBlackPoint();
            EXPECT_EQ(Last(VhICCProfilerKPoint).text, row.text);
            EXPECT_EQ(Last(VhICCProfilerKPoint).value1, 1);
        }
    }
    // The function still refers to the last row, so it is dropped before the window can query the
    // black point again.
    window->queryBlackPoint = nullptr;
}

// A total typed in "Custom" is what the summary under the slider shows once the change is
// committed, and the slider stays the user's: the profile's own total does not come back.
TEST_F(VhAppInkSaveWindowTest, TheSummaryFollowsATypedTotal)
{
    InstallProfiles();
    Open();
    // Both typed totals lie below the profile's, so the summary can reach them only by following
    // the typed text.
    ASSERT_GT(window->GetProfileInkTotal(), 260.0);
    struct InkSaveTypedRow
    {
        const char* name;
        const char* text;
        int32_t total;
    };
    const InkSaveTypedRow rows[] = {
        {"260 typed", "260 BalanceCMY", 260},
        {"220 typed after it", "220 BalanceCMY", 220},
    };
    for (const InkSaveTypedRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Moves the clock well past the previous row, so its pause cannot be mistaken for this
        // one.
        now += 10000;
        Send(VhDeviceLinkTAC, 0, row.text);
        EXPECT_EQ(Enabled(VhDeviceLinkTAC), "1");
        // The pause has to be longer than 2000 ms. The idle tick after it is what commits, as time
        // passing alone does nothing.
        now += 2001;
        Send(0);
        EXPECT_EQ(window->m_ChangeTime, 0u) << "committed";
        const std::string summary = Last(VhICCProfilerKPoint).text;
        std::smatch parts;
        ASSERT_TRUE(std::regex_search(summary, parts, std::regex("~(\\d+)% TAC"))) << summary;
        // The inks behind the summary are rounded, so the figure may be off by one.
        EXPECT_NEAR(std::stoi(parts[1]), row.total, 1) << summary;
        EXPECT_EQ(Last(VhDeviceLinkTAC).text, row.text);
        EXPECT_EQ(Enabled(VhDeviceLinkTAC), "1");
    }
}

namespace
{
// The window's recorded stores, and a window that a test keeps alive across its close.
class InkSaveRecordingWindow : public InkSaveTestWindow
{
public:
    // Notes the name and then stores as usual, so tests can count the stores and still read the
    // results from the preset.
    void StorePreset(const VhString& name) override
    {
        stored.push_back(VhTestStr(name));
        InkSaveTestWindow::StorePreset(name);
    }
    std::vector<std::string> stored;
};
} // namespace

// In the other methods a moved slider changes neither the value nor the change time. The last row
// shows that a value equal to the current one does not start the pause either.
TEST_F(VhAppInkSaveWindowTest, BlackStartAndWidthActOnlyInTheAdvancedMethod)
{
    Open();
    struct InkSaveSliderRow
    {
        const char* name;
        int32_t mode;
        int32_t command;
        int32_t value;
        int32_t start;
        int32_t width;
        bool pending;
    };
    const InkSaveSliderRow rows[] = {
        {"start in standard", 0, VhICCProfilerKStart, 30, 0, 100, false},
        {"width in maximum", 2, VhICCProfilerKWidth, 50, 0, 100, false},
        {"start in advanced", 1, VhICCProfilerKStart, 30, 30, 100, true},
        {"width in advanced", 1, VhICCProfilerKWidth, 50, 0, 50, true},
        {"the same start in advanced", 1, VhICCProfilerKStart, 0, 0, 100, false},
    };
    for (const InkSaveSliderRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        window->m_InkSaveMode = row.mode;
        // Start, width and change time are set back for each row, because a value taken in one row
        // would count as unchanged in the next.
        window->m_BlackStart = 0;
        window->m_BlackWidth = 100;
        window->m_ChangeTime = 0;
        Send(row.command, row.value);
        EXPECT_EQ(window->GetBlackStart(), row.start);
        EXPECT_EQ(window->GetBlackWidth(), row.width);
        EXPECT_EQ(window->m_ChangeTime, row.pending ? now : 0u);
    }
}

TEST_F(VhAppInkSaveWindowTest, TheReplacementComparesItsTruncatedValue)
{
    Open();
    struct InkSaveReplaceRow
    {
        const char* name;
        double before;
        int32_t value;
        double after;
    };
    const InkSaveReplaceRow rows[] = {
        {"the same whole number", 1.0, 1, 1.0},
        {"a fraction truncates to the same", 1.7, 1, 1.7},
        {"a lower number", 1.0, 0, 0.0},
        {"a higher number", 1.7, 2, 2.0},
    };
    for (const InkSaveReplaceRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        window->m_ReplaceCMY = row.before;
        window->m_ChangeTime = 0;
        Send(VhDeviceLinkReplaceCMY, row.value);
        EXPECT_DOUBLE_EQ(window->GetReplaceCMY(), row.after);
        EXPECT_EQ(window->m_ChangeTime, row.after != row.before ? now : 0u);
    }
}

// Each change restarts the pause. The last one is made at 201000, so nothing may be stored up to
// and including 203000, and 203001 is the first time that commits.
TEST_F(VhAppInkSaveWindowTest, SliderChangesCommitOnceAfterTheLastPause)
{
    // Opened by hand because Open creates the plain test window, which does not record its stores.
    auto* recording = new InkSaveRecordingWindow();
    window = recording;
    window->OpenWindow(0);
    handle = window->GetHandle();
    // The method is committed at once by the end step.
    Send(VhInkSaveMethod, 1);
    EXPECT_EQ(Preset("InkSaveMode"), "1");
    // The predefined preset is read-only, so the edit goes to a copy with "(edited)" in its name.
    EXPECT_EQ(Preset("Name"), "Fixed (edited)");

    // The change of method has already stored once, and that must not count below.
    recording->stored.clear();
    now = 200000;
    Send(VhDeviceLinkReplaceCMY, 40);
    now = 201000;
    Send(VhDeviceLinkReplaceCMY, 60);
    Send(VhICCProfilerKStart, 20);
    struct InkSaveIdleRow
    {
        const char* name;
        uint32_t at;
        const char* replace;
        size_t stores;
    };
    // The first row lies 2.5 s after the first change but only 1.5 s after the last, so it would
    // fail if the pause ran from the first. The last row shows that a commit leaves nothing behind
    // for later ticks.
    const InkSaveIdleRow rows[] = {
        {"1.5 s after the last change", 202500, "1.000000", 0},
        {"exactly 2 s after it", 203000, "1.000000", 0},
        {"just over 2 s after it", 203001, "60.000000", 1},
        {"a later idle tick", 210000, "60.000000", 1},
    };
    for (const InkSaveIdleRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        now = row.at;
        Send(0);
        EXPECT_EQ(Preset("DLReplaceCMY"), row.replace);
        EXPECT_EQ(recording->stored.size(), row.stores);
    }
    // Both sliders were moved before the pause ended, and the single store carries both values.
    EXPECT_EQ(Preset("BlackStart"), "20");
    EXPECT_EQ(window->m_ChangeTime, 0u);
    // The commit reached the user's presets file.
    const fs::path userFile(VhFileSpec("Pelto3 Presets.txt", VhFolderKindAppData).GetPath().CStr());
    EXPECT_NE(VhReadTestFile(userFile).find("DLReplaceCMY = 60.000000"), std::string::npos);
}

TEST_F(VhAppInkSaveWindowTest, ClosingSkipsTheEndStep)
{
    auto* recording = new InkSaveRecordingWindow();
    window = recording;
    window->OpenWindow(0);
    handle = window->GetHandle();
    // The extra reference keeps the object alive across the close, so its record of stores can
    // still be read.
    recording->Retain();
    // An edit that the end step would commit under the empty name.
    window->MarkEdited();
    recording->stored.clear();
    ui.messages.clear();
    Send(VhCloseWindow);
    EXPECT_EQ(recording->stored, std::vector<std::string>());
    ASSERT_EQ(ui.WithCommand(VhCloseWindow).size(), 1u);
    // No profile list is sent either, which shows that the control update was skipped along with
    // the store.
    EXPECT_TRUE(ui.WithCommand(VhDeviceLinkICCDst).empty());
    // The last release stores the preset under its name.
    recording->Release();
    // The reference held by the test is gone, so the pointer must not be used again. Null also
    // tells TearDown that there is nothing to close.
    window = nullptr;
}

// The flag cannot be set on a read-only preset, so a numbered copy takes it. The copy has the
// original's settings, here method 2, and counts as a preset of its own, not as an edit.
TEST_F(VhAppInkSaveWindowTest, SharingAReadOnlyPresetStoresASharedUneditedCopy)
{
    Open();
    ASSERT_EQ(Preset("Name"), "Fixed");
    Send(VhDeviceLinkShared, 1);
    EXPECT_EQ(Preset("Name"), "Fixed (1)");
    EXPECT_EQ(Preset("Shared"), "1");
    EXPECT_EQ(Preset("IsEdited"), "0");
    EXPECT_EQ(Preset("InkSaveMode"), "2");
    EXPECT_TRUE(window->IsShared());
    EXPECT_EQ(Last(VhDeviceLinkShared).value1, 1);
    EXPECT_EQ(Enabled(VhDeviceLinkShared), "1");
    // The predefined one is unchanged.
    VhProfilerPresetHandler& presets = window->GetPresets();
    // Looked up by name because the copy is the current preset now. A negative index means that no
    // preset matches.
    const int32_t fixed = presets.FindByValue("Name", "Fixed", false);
    ASSERT_GE(fixed, 0);
    EXPECT_EQ(VhTestStr(presets.GetValueOf(fixed, "Shared", "")), "");
    EXPECT_EQ(VhTestStr(presets.GetValueOf(fixed, "ReadOnly", "")), "1");

    // While a slider change waits, the flag is not taken.
    window->m_ChangeTime = now;
    // The change time was set directly, so the window believes that a slider change is waiting and
    // must refuse the new flag.
    Send(VhDeviceLinkShared, 0);
    EXPECT_TRUE(window->IsShared());
}

// value1 of 1 announces a list in the text, and value2 is its on/off state.
TEST_F(VhAppInkSaveWindowTest, TheStandardMethodClearsTheCustomExceptions)
{
    Open();
    Send(VhInkSaveMethod, 1);
    Send(VhDeviceLinkCustomException, 1, "Red\t0 100 100 0\t1", 1);
    EXPECT_EQ(window->GetCustomExceptionState(), 1);
    EXPECT_EQ(Preset("CustomExceptionState"), "1");
    EXPECT_EQ(Enabled(VhDeviceLinkCustomException), "1");
    // value1 other than 1 is no list.
    Send(VhDeviceLinkCustomException, 0, "", 0);
    EXPECT_EQ(window->GetCustomExceptionState(), 1);

    // Only the state is cleared. The list text stays, as the last check shows, so the user's
    // colours are not lost with the change of method.
    Send(VhInkSaveMethod, 0);
    EXPECT_EQ(window->GetCustomExceptionState(), 0);
    EXPECT_EQ(Enabled(VhDeviceLinkCustomException), "0");
    EXPECT_EQ(Last(VhDeviceLinkCustomException).value2, 0);
    // The commit of the method came before the update; the next store takes the cleared state.
    Send(VhDeviceLinkPreset, 0, "", 1);
    EXPECT_EQ(Preset("CustomExceptionState"), "0");
    EXPECT_EQ(VhTestStr(window->GetCustomExceptionList()), "Red\t0 100 100 0\t1");
}

// The preset "Mine" carries an ink limit of 10 20 30 40 Lock in the file. The window must work out
// its own from the total's mode, so "280 AutoCMY" gives 100 100 100 100 AutoCMY.
TEST_F(VhAppInkSaveWindowTest, TheStoredInkMaxIsNeverReadBack)
{
    Open();
    VhProfilerPresetHandler& presets = window->GetPresets();
    const int32_t mine = presets.FindByValue("Name", "Mine", false);
    ASSERT_GE(mine, 0);
    // With value2 of 0 the command selects the preset at the index in value1. With 1 it stores the
    // current settings.
    Send(VhDeviceLinkPreset, mine, "", 0);
    ASSERT_EQ(Preset("Name"), "Mine");
    EXPECT_EQ(window->GetInkSaveMode(), 1);
    EXPECT_EQ(VhTestStr(window->GetInkTotal()), "280 AutoCMY");
    EXPECT_EQ(InkSaveOptionOf(InkSaveSetupOptions(*window), "InkMax"), "100 100 100 100 AutoCMY");
    // A store writes its own.
    Send(VhDeviceLinkPreset, 0, "", 1);
    // The stored text leaves out the "AutoCMY" that the profiler option has. "Profile", in the
    // last check, is written with its mode.
    EXPECT_EQ(Preset("InkMax"), "100 100 100 100");
    Send(VhDeviceLinkTAC, 0, "280 Profile");
    now += 2001;
    Send(0);
    EXPECT_EQ(Preset("InkMax"), "100 100 100 100 Profile");
}

// Each value is changed from its default, so a state that was not saved or not read again cannot
// pass unnoticed.
TEST_F(VhAppInkSaveWindowTest, TheWindowStateRoundTrips)
{
    InstallProfiles();
    Open();
    Send(VhDeviceLinkGridSize, 17);
    Send(VhDeviceLinkProfileFormat, 2);
    Send(VhDeviceLinkICCDst, 1);
    EXPECT_EQ(VhTestStr(window->GetSourceProfile().GetFileName()), "TR003.icc");
    const int32_t mine = window->GetPresets().FindByValue("Name", "Mine", false);
    // Selecting the preset comes after the other changes, which shows that it leaves the grid
    // size, the format and the source profile alone.
    Send(VhDeviceLinkPreset, mine, "", 0);
    // The state is written to the preferences on closing, so it can be read only after this.
    Send(VhCloseWindow);
    const VhDataBase* state = application.GetPreferences()->GetSubDataBase("ICCInkSave");
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(VhTestStr(state->GetString("ProfileSize", "")), "17");
    EXPECT_EQ(VhTestStr(state->GetString("ProfileFormat", "")), "2");
    EXPECT_EQ(VhTestStr(state->GetString("Preset", "")), "Mine");
    // The profile is saved by its full path. The index of 1 seen after reopening is therefore
    // found again from the list.
    EXPECT_EQ(VhTestStr(state->GetString("Profile", "")),
              (InkSaveProfileFolder() / "TR003.icc").string());

    Open();
    EXPECT_EQ(window->GetGridSize(), 17);
    EXPECT_EQ(window->GetProfileFormat(), 2);
    EXPECT_EQ(Preset("Name"), "Mine");
    EXPECT_EQ(VhTestStr(window->GetSourceProfile().GetFileName()), "TR003.icc");
    EXPECT_EQ(Last(VhDeviceLinkICCDst).value1, 1);
    EXPECT_EQ(Last(VhDeviceLinkProfileName).text, "TR003_Mine.icc");
}

// The chosen file stays selected although nothing can be read from it. The black point is empty
// then, and the total-ink text is not replaced by a figure from the failed read.
TEST_F(VhAppInkSaveWindowTest, AnUnreadableSourceProfileIsKept)
{
    Open();
    const fs::path broken = VhTestFolder() / "broken.icc";
    VhWriteTestFile(broken, "no profile");
    window->m_InkTotal = "300 Auto";
    window->SetSourceProfile(VhFileSpec(broken.string().c_str()));
    EXPECT_EQ(VhTestStr(window->GetSourceProfile().GetPath()), broken.string());
    EXPECT_EQ(VhTestStr(window->GetInkTotal()), "300 Auto");
    EXPECT_EQ(window->GetProfileBlackPoint().GetSize(), 0);
}

// One number holds two settings. Positive values are grid points and go to GridA2B0 with profile
// size 1. Negative values are a profile size with the sign turned, so -3 gives 3. As 0 already
// means the default size 1, -1 is used for size 0. The partner edition overrides both the grid and
// the format.
TEST_F(VhAppInkSaveWindowTest, TableSizeFormatAndTheProfileTexts)
{
    Open();
    struct InkSaveSizeRow
    {
        const char* name;
        const char* edition;
        int32_t grid;
        const char* size;
        const char* gridOption;
        const char* format;
    };
    const InkSaveSizeRow rows[] = {
        {"default", "0", 0, "1", "-", "2"},
        {"profile size 0", "0", -1, "0", "-", "2"},
        {"a profile size given negated", "0", -3, "3", "-", "2"},
        {"a grid", "0", 17, "1", "17", "2"},
        {"the partner edition", "1", 17, "2", "-", "0"},
    };
    window->m_ProfileFormat = 2;
    for (const InkSaveSizeRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhGlobalDataSetString("Pelto-Tolmar", row.edition);
        window->m_GridSize = row.grid;
        const VhDataBase options = InkSaveSetupOptions(*window);
        EXPECT_EQ(InkSaveOptionOf(options, "ProfileSize"), row.size);
        EXPECT_EQ(InkSaveOptionOf(options, "GridA2B0"), row.gridOption);
        EXPECT_EQ(InkSaveOptionOf(options, "ProfileFormat"), row.format);
    }
    // Switched back before the options are read again, so the partner edition does not affect the
    // checks that follow.
    VhGlobalDataSetString("Pelto-Tolmar", "0");
    Send(VhICCProfilerOption, 1, "Maker");
    Send(VhICCProfilerOption, 2, "Mine alone");
    Send(VhICCProfilerOption, 3, "", 2);
    const VhDataBase options = InkSaveSetupOptions(*window);
    EXPECT_EQ(InkSaveOptionOf(options, "Creator"), "Maker");
    EXPECT_EQ(InkSaveOptionOf(options, "Copyright"), "Mine alone");
    EXPECT_EQ(InkSaveOptionOf(options, "SaveProfiles"), "2");
}

TEST_F(VhAppInkSaveWindowTest, DeletingTheEditedSettingsGoesBackToTheShippedPreset)
{
    Open();
    // A change of method is committed at once, so the edited copy exists without waiting for the
    // pause.
    Send(VhInkSaveMethod, 3);
    ASSERT_EQ(Preset("Name"), "Fixed (edited)");
    // Has to be in place before 2010 is sent. Message 1003 carries the handle to reply to in
    // value1, and the reply 1006 goes there.
    ui.answer = [](const VhUIRecorder::Message& message)
    {
        if (message.command == 1003)
            VhCommObject::Broadcast(VhCommMessage(1006, message.value1, 1, "", 0));
        return 0;
    };
    Send(2010);
    ui.answer = nullptr;
    EXPECT_LT(window->GetPresets().FindByValue("Name", "Fixed (edited)", false), 0);
    // The window shows the settings of the preset that is current now.
    EXPECT_NE(Preset("Name"), "Fixed (edited)");
    // The test does not fix which preset becomes current. It requires only that the window's
    // method matches that preset, and prints the preset's name on failure.
    EXPECT_EQ(std::to_string(window->GetInkSaveMode()), Preset("InkSaveMode")) << Preset("Name");
    // The page shown again sends the controls.
    ui.messages.clear();
    Send(12196);
    EXPECT_EQ(Last(VhInkSaveMethod).value1, window->GetInkSaveMode());
}

// A profile named after the preset already, such as the printer profile the same preset made,
// gives a link name that carries the preset once.
TEST_F(VhAppInkSaveWindowTest, TheDefaultNameCarriesThePresetOnce)
{
    InstallProfiles();
    fs::copy_file(InkSaveProfileFolder() / "FOGRA29L.icc",
                  InkSaveProfileFolder() / "FOGRA29L_Fixed.icc");
    // InstallProfiles marked the list before this extra copy was made, so it is marked again to be
    // on the side of the newest folder contents.
    VhProfileListMgr::Instance()->SetDirty(true);
    Open();
    struct NameRow
    {
        const char* profile;
        const char* name;
    };
    const NameRow rows[] = {
        {"FOGRA29L.icc", "FOGRA29L_Fixed.icc"},
        {"FOGRA29L_Fixed.icc", "FOGRA29L_Fixed.icc"},
        {"TR003.icc", "TR003_Fixed.icc"},
    };
    for (const NameRow& row : rows)
    {
        SCOPED_TRACE(row.profile);
        int32_t index = -1;
        // The index is taken from the list messages sent on opening, so the test does not depend
        // on the sort order. The messages are not cleared between rows for this reason.
        for (const auto& message : ui.WithCommand(VhDeviceLinkICCDst))
            if (message.text == row.profile) index = message.value1;
        ASSERT_GE(index, 0);
        Send(VhDeviceLinkICCDst, index);
        // Selecting a source must not count as an edit, or the preset's name, and with it the
        // proposed file name, would change.
        EXPECT_EQ(Preset("Name"), "Fixed");
        EXPECT_EQ(Last(VhDeviceLinkProfileName).text, row.name);
    }
}
