/*
 * Plays short text scripts through the script driver on a real main window bound to a stub engine,
 * then checks the exit code, the failure text and the messages the engine received. The fixture
 * sets the engine's answers before it creates the window, so they are in place for whatever the
 * window asks. Steps advance in idle passes, so a test has to pump idle events until the driver
 * says it is done. The engine outlives the fixture and is therefore reset before and after each
 * test.
 */
#include "VhwxScriptDriver.h"

#include "VhCommandNames.h"
#include "VhError.h"
#include "VhTestSupport.h"
#include "VhwxApp.h"
#include "VhwxCmpColorPatchesPane.h"
#include "VhwxControlProxy.h"
#include "VhwxPatchTestSupport.h"
#include "VhwxPelto3Dlg.h"
#include "VhwxPrefs.h"
#include "VhwxTestToolkit.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/image.h>
#include <wx/weakref.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{
// Given as the answer to command 4120. The other answers and the filter in PrinterMessages use the
// same number, so they have to change together.
const int32_t kPrinterModel = 701;

class VhwxScriptDriverTest : public testing::Test
{
protected:
    void SetUp() override
    {
        VhwxStartToolkit([] { return new VhwxApp; });
        // Image handlers belong to the whole process while SetUp runs before each test, so the
        // handler is added only when it is not there yet.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
        m_Engine = &VhBoundStubEngine();
        m_Engine->Reset();
        // A printer model that lists two configurations, and answers a load with both colour
        // sets and an enabled Next.
        m_Engine->Answer(4120, 4120, 0, kPrinterModel);
        // Four answers to one command, of which the middle two carry the names that scripts choose
        // by. The 4 beside "Mine" is the number that comes back in "4142 (4, 0)" once a script has
        // chosen that item.
        m_Engine->Answer(12196, VhICCProfilerPreset, kPrinterModel, 0, -2);
        m_Engine->Answer(12196, VhICCProfilerPreset, kPrinterModel, 0, -1, "Standard");
        m_Engine->Answer(12196, VhICCProfilerPreset, kPrinterModel, 4, -1, "Mine");
        m_Engine->Answer(12196, VhICCProfilerPreset, kPrinterModel, 0, 0);
        // Kept in a member, not a local, so that the pointers handed to the two answers below stay
        // valid as long as the fixture lives.
        m_Colours = VhwxColourRecords(VhwxDistinctColours(8, 3)).CStr();
        m_Engine->Answer(VhICCProfilerLoadMeas, VhICCProfilerMeasData, kPrinterModel, 4, 0,
                         m_Colours.c_str());
        m_Engine->Answer(VhICCProfilerLoadMeas, VhICCProfilerRefData, kPrinterModel, 1, 0,
                         m_Colours.c_str());
        // Tied to the load command, so Next stays disabled until a script has loaded a file. The
        // first row of the failure table depends on that.
        m_Engine->Answer(VhICCProfilerLoadMeas, VhSupportsCommand, kPrinterModel, VhICCProfilerSave,
                         0, "1");
        // Has to come before the window is constructed, so that the setting is in place from its
        // first moment.
        VhwxPrefs().SetInt("PrefsViewOptions/DoShowStartpage", 0);
        m_Frame = new VhwxPelto3Dlg(nullptr, 0, "Pelto3");
        m_Frame->Show();
    }

    void TearDown() override
    {
        // wxWidgets does not delete a destroyed top level window at once but puts it on a list of
        // pending objects. The idle pass below empties that list, so the window is gone before the
        // engine is reset.
        if (m_Frame) m_Frame->Destroy();
        wxTheApp->ProcessIdle();
        m_Engine->Reset();
    }

    // Plays the script to its end, as the program's idle time would.
    std::unique_ptr<VhwxScriptDriver> Play(const std::string& script)
    {
        const std::filesystem::path path = VhTestFolder() / "script.txt";
        VhWriteTestFile(path, script);
        auto driver = std::make_unique<VhwxScriptDriver>(path.c_str(), m_Frame);
        // The toolkit is shared by the tests, so the end of a script must not end the program.
        driver->SetQuitAtEnd(false);
        // Taken after the window and the driver exist and before the first idle pass, so that
        // PrinterMessages leaves out what the window sent while it was built.
        m_Mark = m_Engine->Received().size();
        // A failed step also makes the driver done, so scripts that are meant to fail end here
        // too. This is an EXPECT because the fatal ASSERT cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(VhwxSettleUntil(
            [&]
            {
                wxTheApp->ProcessIdle();
                return driver->IsDone();
            }));
        return driver;
    }

    // The program's messages to the printer model since the script started, without page
    // refreshes and profile lists.
    std::vector<std::string> PrinterMessages()
    {
        std::vector<std::string> messages;
        const std::vector<VhStubMessage> received = m_Engine->Received();
        for (size_t i = m_Mark; i < received.size(); ++i)
        {
            const VhStubMessage& m = received[i];
            // Messages to other targets are dropped as well. A kept message with command 4142,
            // values 4 and 0 and no text becomes "4142 (4, 0) ''".
            if (m.target != kPrinterModel || m.command == 12196 || m.command == 12197) continue;
            messages.push_back(std::to_string(m.command) + " (" + std::to_string(m.value1) + ", " +
                               std::to_string(m.value2) + ") '" + m.text + "'");
        }
        return messages;
    }

    VhStubEngine* m_Engine = nullptr;
    // Weak, because wxWidgets owns the window: the reference turns null when the window is
    // deleted, and TearDown then leaves it alone.
    wxWeakRef<VhwxPelto3Dlg> m_Frame;
    std::string m_Colours;
    // Index of the first message that belongs to the script being played; each Play moves it
    // forward.
    size_t m_Mark = 0;
};
} // namespace

// The file step stands before the click that opens the file dialog, because the path has to be
// waiting when the dialog asks for it. Page 9 can be reached only since the answer to the load
// enables Next.
TEST_F(VhwxScriptDriverTest, PlaysThePrinterRoadFromTaskButtonToSave)
{
    const auto driver = Play("# the printer road\n"
                             "click 10514\n"
                             "expect-page 6\n"
                             "file /data/FOGRA29L.ti3\n"
                             "click 10261\n"
                             "choose 10264 \"Mine\"\n"
                             "click 10207\n"
                             "expect-page 9\n"
                             "type 10219 FOGRA29L_Mine\n"
                             "click 10225\n"
                             "click 10207\n");
    EXPECT_EQ(driver->GetExitCode(), 0) << driver->GetFailure().CStr();
    // The whole list is compared in order, so an additional, missing or swapped message fails the
    // test.
    EXPECT_EQ(PrinterMessages(), (std::vector<std::string>{
                                     "4123 (0, 0) '/data/FOGRA29L.ti3'",
                                     "4142 (4, 0) ''",
                                     "4148 (0, 0) 'FOGRA29L_Mine'",
                                     "4146 (4, 0) 'CMYK'",
                                     "4146 (4, 0) 'CMYK'",
                                     "4137 (0, 18) 'FOGRA29L_Mine'",
                                 }));
}

// The click on 10261 would normally ask for a file. With no file step before it the run must
// neither hang nor fail: page 6 stays, and no load reaches the printer model.
TEST_F(VhwxScriptDriverTest, ADialogWithoutAScriptedPathIsCancelled)
{
    const auto driver = Play("click 10514\nclick 10261\nexpect-page 6\n");
    EXPECT_EQ(driver->GetExitCode(), 0) << driver->GetFailure().CStr();
    EXPECT_EQ(PrinterMessages(), std::vector<std::string>{});
}

TEST_F(VhwxScriptDriverTest, AStepThatCannotBeDoneEndsTheRunWithItsLine)
{
    struct Row
    {
        const char* name;
        const char* script;
        const char* failure;
    };
    const Row rows[] = {
        {"Next is disabled before data", "click 10514\nclick 10207\n",
         "line 2: control 10207 is disabled"},
        {"a control on another page", "click 10514\n\nclick 10225\n",
         "line 3: control 10225 is hidden"},
        {"an item not listed", "click 10514\nchoose 10264 \"Nobody\"\n",
         "line 2: control 10264 has no item \"Nobody\""},
        {"an index past the items", "click 10514\nchoose 10264 7\n",
         "line 2: control 10264 has no item 7"},
        {"another page", "click 10514\nexpect-page 9\n", "line 2: page 6 is shown, not page 9"},
        {"no such text field", "click 10514\ntype 10264 x\n",
         "line 2: control 10264 is no text field"},
        {"a bad answer", "answer maybe\n", "line 1: 'maybe' is no answer"},
        {"a label not shown", "click 10514\nexpect-label 10261 Save\n",
         "line 2: control 10261 reads \"Load...\""},
        {"a status not shown", "expect-status saved\n", "line 1: the status line reads \"\""},
        {"no point to hover", "click 10514\nhover 10276 x\n", "line 2: 'x' is no point"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const auto driver = Play(row.script);
        // A wrong argument such as "answer maybe" ends the run with exit code 1 when its step is
        // played. An unknown step word is different: the constructor refuses it, as the next test
        // shows.
        EXPECT_EQ(driver->GetExitCode(), 1);
        EXPECT_EQ(std::string(driver->GetFailure().CStr()), row.failure);
        // The rows share one window, and a row that clicked 10514 leaves page 6 shown, so the next
        // one is started from page 0 again.
        m_Frame->ShowPage(0);
    }
}

TEST_F(VhwxScriptDriverTest, ScriptsThatCannotBeReadAreRefused)
{
    const std::filesystem::path bad = VhTestFolder() / "bad.txt";
    VhWriteTestFile(bad, "click 10514\nwiggle 3\n");
    // The good first line does not help: one unknown word refuses the whole script at
    // construction, before an idle pass could play any step.
    EXPECT_EQ(VhErrorCodeOf([&] { VhwxScriptDriver driver(bad.c_str(), m_Frame); }), VhFormatErr);
    EXPECT_EQ(VhErrorCodeOf(
                  [&] { VhwxScriptDriver driver((VhTestFolder() / "none.txt").c_str(), m_Frame); }),
              VhFileAccessErr);
}

// A pointer over a patch reaches the model as the patch's selection, and the status line the
// model sends is there to be checked.
TEST_F(VhwxScriptDriverTest, HoversOverPatchesAndReadsTheStatusLine)
{
    // The status text is an answer to the load, so it arrives only after the script has clicked
    // 10261. The script expects just the file name, which is a part of this text.
    m_Engine->Answer(VhICCProfilerLoadMeas, VhABXBatchProfilerStatus, kPrinterModel, 0, 0,
                     "Profile saved to /data/FOGRA29L_Mine.icc");
    const auto driver = Play("click 10514\n"
                             "file /data/FOGRA29L.ti3\n"
                             "click 10261\n"
                             "hover 10276\n"
                             "expect-label 10261 Load...\n"
                             "expect-status FOGRA29L_Mine.icc\n");
    EXPECT_EQ(driver->GetExitCode(), 0) << driver->GetFailure().CStr();
    bool selected = false;
    // Looks through the messages received since SetUp, not since the mark. A selection with a
    // value below 0 does not count as a selected patch.
    for (const VhStubMessage& message : m_Engine->Received())
        selected = selected || (message.command == VhColorSelection && message.value1 >= 0);
    EXPECT_TRUE(selected) << "no patch selected";
}

// A wait step is done at once when its condition holds and fails at once when its bound is 0;
// the batch profiler runs no job once its status line counts every job done.
TEST_F(VhwxScriptDriverTest, WaitStepsEndWhenTheFileOrTheBatchJobsAreThere)
{
    const std::filesystem::path present = VhTestFolder() / "present.icc";
    VhWriteTestFile(present, "profile");
    const std::string absent = (VhTestFolder() / "absent.icc").string();
    struct ScriptWaitRow
    {
        const char* name;
        const char* status;
        std::string script;
        std::string failure;
    };
    // The two numbers of the status line decide: 3/3 is done even with a failed job, while 2/3 and
    // 0/0 are not. In "1/2 ... /jobs/2/2.icc" the 2/2 belongs to a path and must not be taken for
    // the counter.
    const ScriptWaitRow rows[] = {
        {"a file that is there", "", "wait-file 0 \"" + present.string() + "\"\n", ""},
        {"a file that is not", "", "wait-file 0 " + absent + "\n",
         "line 1: no file " + absent + " after 0 s"},
        {"every job done", "< Profil 1/1 - Erfolg >", "wait-batch 0\n", ""},
        {"three of three", "< Profil 3/3 - 1 fehlgeschlagen >", "wait-batch 0\n", ""},
        {"a running job after a written file", "< Profil 1/2 - 40% > Saved: /jobs/2/2.icc",
         "wait-batch 0\n",
         "line 1: the batch jobs were not done after 0 s; the status line reads \"< Profil 1/2 - "
         "40% > Saved: /jobs/2/2.icc\""},
        {"a job running", "< Profil 0/1 - 40% >", "wait-batch 0\n",
         "line 1: the batch jobs were not done after 0 s; the status line reads \"< Profil 0/1 - "
         "40% >\""},
        {"two of three", "< Profil 2/3 - 10% >", "wait-batch 0\n",
         "line 1: the batch jobs were not done after 0 s; the status line reads \"< Profil 2/3 - "
         "10% >\""},
        {"no job", "< Profil 0/0 >", "wait-batch 0\n",
         "line 1: the batch jobs were not done after 0 s; the status line reads \"< Profil 0/0 "
         ">\""},
        {"no status line", "", "wait-batch 0\n",
         "line 1: the batch jobs were not done after 0 s; the status line reads \"\""},
        {"no bound", "", "wait-batch x\n", "line 1: 'x' is no number of seconds"},
        {"a bound below 0", "", "wait-batch -1\n", "line 1: '-1' is no number of seconds"},
        {"no file named", "", "wait-file 5\n", "line 1: no file to wait for"},
    };
    for (const ScriptWaitRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Sent from the engine's side before the script starts. The rows share one window, so each
        // one replaces the status line the row before it left.
        m_Engine->CallUI(VhABXBatchProfilerStatus, 0, 0, row.status, 0);
        const auto driver = Play(row.script);
        EXPECT_EQ(driver->GetExitCode(), row.failure.empty() ? 0 : 1);
        EXPECT_EQ(std::string(driver->GetFailure().CStr()), row.failure);
    }
}

// The step before the wait runs, the steps after it wait until the file is there.
TEST_F(VhwxScriptDriverTest, AWaitHoldsTheFollowingStepsUntilTheFileComes)
{
    const std::filesystem::path later = VhTestFolder() / "later.icc";
    const std::filesystem::path path = VhTestFolder() / "script.txt";
    // The bound of 600 seconds is far longer than the idle passes below take, so the wait cannot
    // end by running out before the file is written.
    VhWriteTestFile(path, "click 10514\nwait-file 600 " + later.string() + "\nexpect-page 6\n");
    VhwxScriptDriver driver(path.c_str(), m_Frame);
    driver.SetQuitAtEnd(false);
    // Play is not used here, since it returns only when the driver is done. Twenty passes are
    // enough for the click to be played and the wait to be reached.
    for (int tick = 0; tick < 20; ++tick)
        wxTheApp->ProcessIdle();
    EXPECT_FALSE(driver.IsDone());
    EXPECT_EQ(m_Frame->GetCurrentPage(), 6);
    VhWriteTestFile(later, "profile");
    EXPECT_TRUE(VhwxSettleUntil(
        [&]
        {
            wxTheApp->ProcessIdle();
            return driver.IsDone();
        }));
    EXPECT_EQ(driver.GetExitCode(), 0) << driver.GetFailure().CStr();
}

// A panel beside the window that is hidden after the picture asked it to paint paints no more:
// the picture goes on without it instead of waiting until the program is killed.
TEST_F(VhwxScriptDriverTest, APictureDoesNotWaitForAPanelHiddenBeforeItPainted)
{
    auto* panel = new wxFrame(m_Frame, wxID_ANY, "panel", wxDefaultPosition, wxSize(60, 40),
                              wxFRAME_TOOL_WINDOW | wxFRAME_FLOAT_ON_PARENT);
    // The panel has to be on screen before the script starts, or the picture would not count it
    // among the windows it waits for.
    VhwxShowAndPaint(panel);
    const std::filesystem::path picture = VhTestFolder() / "hidden-panel.png";
    const std::filesystem::path path = VhTestFolder() / "script.txt";
    VhWriteTestFile(path, "screenshot " + picture.string() + "\n");
    VhwxScriptDriver driver(path.c_str(), m_Frame);
    driver.SetQuitAtEnd(false);
    // The step lists the panels and asks them to paint; the paint events wait for the event loop.
    wxTheApp->ProcessIdle();
    // Still being busy after one pass proves that the picture waits for paint events. Without this
    // check the test could pass without ever reaching the case it is about.
    EXPECT_FALSE(driver.IsDone());
    panel->Hide();
    EXPECT_TRUE(VhwxSettleUntil(
        [&]
        {
            wxTheApp->ProcessIdle();
            return driver.IsDone();
        }));
    EXPECT_EQ(driver.GetExitCode(), 0) << driver.GetFailure().CStr();
    EXPECT_TRUE(std::filesystem::exists(picture));
    panel->Destroy();
}
