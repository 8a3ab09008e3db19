/*
 * Runs the main window against a stub engine and checks what it sends, which page it shows and
 * where incoming messages end up. Make opens the window on a start page, ShowPage and Back move
 * through the pages, m_Engine->CallUI plays a message from the engine and Sent() holds what the
 * window sent. Answers the window needs while it opens or enters a page have to be set up before
 * that step, and a Reset before a step keeps earlier messages out of the check. Handler calls are
 * seen through frame->delivered, which records the group a message reached.
 */
#include "VhwxPelto3DlgFixture.h"

#include "LayoutBitmaps.h"
#include "VhCommandNames.h"
#include "VhDataBase.h"
#include "VhLanguage.h"
#include "VhTestDisplay.h"
#include "VhTestSupport.h"
#include "VhwxApp.h"
#include "VhwxBannerPanes.h"
#include "VhwxBook.h"
#include "VhwxCmpColorPatchesPane.h"
#include "VhwxColorPane.h"
#include "VhwxColorSpecDlg.h"
#include "VhwxFileDropTarget.h"
#include "VhwxGlobalsDlg.h"
#include "VhwxHomePanel.h"
#include "VhwxPelto3SlidePanel.h"
#include "VhwxPatchTestSupport.h"
#include "VhwxPrefs.h"
#include "VhwxTestToolkit.h"
#include "VhwxViewICCDialog.h"
#include "VhwxUtils.h"

#include <gtest/gtest.h>

#include <wx/anybutton.h>
#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filefn.h>
#include <wx/image.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace
{
struct PageRow
{
    int page;
    bool buttonsShown;
    // Apart from buttonsShown, because the batch and profile manager pages have Back but no Next.
    bool nextShown;
    // Null when the page leaves the caption as the page before set it.
    const char* nextCaption;
    // The line's colours differ just in red; green and blue are 0.
    unsigned char lineRed;
    // Empty when the banner shows no task picture.
    const char* picture;
};
} // namespace

TEST_F(VhwxPelto3DlgTest, StartUpOpensTheProfileManagerAndColourMatchModelsThenTheStartPage)
{
    // Start page 6 belongs to the printer task, so opening it also creates the printer model.
    RecordingPelto3Dlg* frame = Make(false, 6);
    const std::vector<VhStubMessage> sent = Sent();
    // The range copied below needs five messages to exist. Further ones may follow and are not
    // checked.
    ASSERT_GE(sent.size(), 5u);
    // The order is fixed: the profile manager and colour match requests come first, then the start
    // page creates its model with 4120, and 12196 refreshes the model that answered.
    EXPECT_EQ(Commands(std::vector<VhStubMessage>(sent.begin(), sent.begin() + 5)),
              (std::vector<int32_t>{5300, 5303, 12300, 4120, 12196}));
    EXPECT_EQ(sent[1].target, 0) << "the bound profile manager page asks every endpoint";
    EXPECT_EQ(sent[3].target, 0) << "the printer model is created by a message to every endpoint";
    EXPECT_EQ(sent[4].target, kPrinterModel) << "the refresh goes to the model just bound";
    EXPECT_EQ(frame->GetCurrentPage(), 6);
    EXPECT_EQ(frame->GetName(), "Pelto3Dlg");
    EXPECT_EQ(frame->GetEdition(), VhwxPelto3Dlg::kStandardEdition);
    EXPECT_EQ(frame->GetModelHandle(VhwxPelto3Dlg::kPrinterGroup), kPrinterModel);
    EXPECT_EQ(frame->GetProfileMgrObj().GetPartner(), kProfileMgrModel);
    EXPECT_EQ(frame->GetColorMatchObj().GetEngineHandle(), kColorMatchModel);
    ASSERT_NE(frame->GetPageBook(), nullptr);
    EXPECT_EQ(frame->GetPageBook()->GetPageCount(), 19u);
    EXPECT_EQ(frame->GetPageBook()->GetPageText(17), "Batch");
    EXPECT_EQ(frame->GetPageBook()->GetPageText(18), "ProfileMgr");
    auto* home = dynamic_cast<wxBookCtrlBase*>(Find(frame, 10531));
    ASSERT_NE(home, nullptr);
    ASSERT_EQ(home->GetPageCount(), 1u);
    EXPECT_EQ(home->GetPageText(0), "HomePanel");
    EXPECT_NE(dynamic_cast<VhwxHomePanel*>(home->GetPage(0)), nullptr);
    ASSERT_EQ(frame->GetIcons().GetIconCount(), 1u);
    EXPECT_EQ(frame->GetIcons().GetIconByIndex(0).GetWidth(), 16);
}

TEST_F(VhwxPelto3DlgTest, WithoutAStartPageItOpensOnHomeAndSendsNoTaskModelRequest)
{
    RecordingPelto3Dlg* frame = Make();
    EXPECT_EQ(frame->GetCurrentPage(), 0);
    // The same first three requests as with a start page, and then nothing: home belongs to no
    // task, so there is no model to create or refresh.
    EXPECT_EQ(Commands(Sent()), (std::vector<int32_t>{5300, 5303, 12300}));
    EXPECT_FALSE(Find(frame, 10206)->IsShown());
    EXPECT_FALSE(Find(frame, 10207)->IsShown());
    Screenshot(frame, "Pelto3-home.png");
}

TEST_F(VhwxPelto3DlgTest, ThePartnerEditionHasNoHomePage)
{
    RecordingPelto3Dlg* frame = Make(true);
    EXPECT_EQ(frame->GetName(), "GorviDlg");
    EXPECT_EQ(frame->GetEdition(), VhwxPelto3Dlg::kPartnerEdition);
    EXPECT_EQ(frame->GetFirstPage(), 1);
    EXPECT_EQ(frame->GetCurrentPage(), 1) << "the start page defaults to the first page";
    EXPECT_EQ(VhwxUtf8(frame->GetTitle()), "Kelvanor Gorvi 4");
    EXPECT_NE(dynamic_cast<VhwxGorviBannerTopPane*>(Find(frame, 10200)), nullptr);
    // Page 6 in between makes sure that the request for page 0 really moves the window.
    frame->ShowPage(6);
    frame->ShowPage(0);
    EXPECT_EQ(frame->GetCurrentPage(), 1) << "page 0 is the first page";
    // Emptied to show that PopPageHistory then returns the first page, 1 in this edition.
    while (!frame->GetPageHistory().empty())
        frame->PopPageHistory();
    EXPECT_EQ(frame->PopPageHistory(), 1);
    // Leaving page 1 records it, so the first Back returns there and empties the history. The
    // second finds nothing and stays on page 1.
    frame->ShowPage(2);
    Back(frame);
    Back(frame);
    EXPECT_EQ(frame->GetCurrentPage(), 1) << "Back with an empty history goes to the first page";
    // The task button of the page shown is pressed.
    frame->ShowPage(6);
    Screenshot(frame, "Pelto3-partner.png");
}

TEST_F(VhwxPelto3DlgTest, EveryPageSetsItsButtonsLineColourAndBanner)
{
    // The rows run in page order, so the history holds a page for Back from page 1 on. The
    // captions are the German ones of the test's language table, and pages that save name the save
    // instead of "Weiter".
    const PageRow rows[] = {
        {0, false, false, nullptr, 90, ""},
        {1, true, true, "Weiter", 10, "DeviceLink.png"},
        {2, true, true, "Weiter", 10, "DeviceLink.png"},
        {3, true, true, "Link sichern", 10, "DeviceLink.png"},
        {4, true, true, "Weiter", 20, "EditLink.png"},
        {5, true, true, "Bearbeitung sichern", 20, "EditLink.png"},
        {6, true, true, "Weiter", 30, "Printer.png"},
        {7, true, true, "Weiter", 30, "Printer.png"},
        {8, true, true, "Weiter", 30, "Printer.png"},
        {9, true, true, "Profil sichern", 30, "Printer.png"},
        {10, true, true, "Weiter", 50, "Parvane.png"},
        {11, true, true, "Weiter", 50, "Parvane.png"},
        {12, true, true, "Link sichern", 50, "Parvane.png"},
        {13, true, true, "Weiter", 90, ""},
        {14, true, true, "Weiter", 90, ""},
        // The re-profiling save page's button saves.
        {15, true, true, "Profil sichern", 90, ""},
        {16, true, true, "Weiter", 60, "ColorMatch.png"},
        {17, true, false, "Weiter", 80, "Batch.png"},
        {18, true, false, "Weiter", 70, "ProfileMgr.png"},
    };
    RecordingPelto3Dlg* frame = Make();
    auto* back = dynamic_cast<wxButton*>(Find(frame, 10206));
    auto* next = dynamic_cast<wxButton*>(Find(frame, 10207));
    auto* line = dynamic_cast<VhwxColorPane*>(Find(frame, 10203));
    auto* banner = dynamic_cast<VhwxBannerTopPane*>(Find(frame, 10200));
    ASSERT_TRUE(back && next && line && banner);
    for (const PageRow& row : rows)
    {
        SCOPED_TRACE(row.page);
        // Read before the switch, because page 0 has to leave the caption unchanged.
        const wxString before = next->GetLabel();
        EXPECT_EQ(frame->ShowPage(row.page), row.page);
        EXPECT_EQ(frame->GetCurrentPage(), row.page);
        EXPECT_EQ(back->IsShown(), row.buttonsShown);
        EXPECT_EQ(next->IsShown(), row.nextShown);
        if (row.page > 0)
        {
            EXPECT_TRUE(back->IsEnabled()) << "the history holds the page before";
        }
        // Pages 1 to 15 need data from a model before Next is enabled, and none has been sent.
        // Pages 16 to 18 are left out, as they have no such condition here.
        if (row.buttonsShown && row.page < 16)
        {
            EXPECT_FALSE(next->IsEnabled()) << "no model has filled the page";
        }
        if (row.page > 0)
        {
            EXPECT_EQ(VhwxUtf8(back->GetLabel()), "Zurueck");
        }
        EXPECT_EQ(VhwxUtf8(next->GetLabel()), row.nextCaption ? row.nextCaption : VhwxUtf8(before));
        EXPECT_EQ(line->GetFrameColour(), wxColour(row.lineRed, 0, 0));
        // An empty picture name must clear the icon of the page shown before, not leave it in
        // place.
        EXPECT_EQ(banner->GetTaskIcon().IsOk(), *row.picture != '\0');
        if (*row.picture)
        {
            EXPECT_EQ(banner->GetTaskIcon().GetSize(), wxSize(32, 32));
        }
    }
}

TEST_F(VhwxPelto3DlgTest, NextOnTheMeasurementPageWaitsForBothColourSets)
{
    RecordingPelto3Dlg* frame = Make(false, 6);
    auto* grid = dynamic_cast<VhwxCmpColorPatchesPane*>(Find(frame, 10276));
    ASSERT_NE(grid, nullptr);
    const std::vector<wxColour> colours = {wxColour(255, 0, 0), wxColour(0, 255, 0)};
    // The grid gets the measured colours first. One set is not enough: Next opens when the
    // reference colours are there too.
    grid->SetColors(VhwxColourRecords(colours), 2);
    frame->ShowPage(6);
    EXPECT_FALSE(Find(frame, 10207)->IsEnabled()) << "the reference colours are missing";
    grid->SetCmpColors(VhwxColourRecords(colours));
    // Next is judged again when a page is shown, so the change of page is what brings the new
    // colours into effect.
    frame->ShowPage(7);
    EXPECT_TRUE(Find(frame, 10207)->IsEnabled());
    frame->ShowPage(6);
    Screenshot(frame, "Pelto3-page6.png");
}

TEST_F(VhwxPelto3DlgTest, TheFirstEntryCreatesTheModelLaterEntriesOnlyRefresh)
{
    RecordingPelto3Dlg* frame = Make();
    m_Engine->Reset();
    // Has to be set before the page is shown: the answer to 4120 carries the handle that the page
    // binds and that the refresh goes to.
    m_Engine->Answer(4120, 4120, 0, kPrinterModel);
    frame->ShowPage(6);
    std::vector<VhStubMessage> sent = Sent();
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[0].command, 4120);
    EXPECT_EQ(sent[0].target, 0);
    EXPECT_EQ(sent[1].command, 12196);
    EXPECT_EQ(sent[1].target, kPrinterModel);

    // Leaving the task and coming back must keep the model, so the second entry starts with the
    // refresh and has no 4120 at all.
    frame->ShowPage(0);
    m_Engine->Reset();
    frame->ShowPage(6);
    sent = Sent();
    ASSERT_GE(sent.size(), 1u);
    EXPECT_EQ(sent[0].command, 12196);
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(),
                            [](const VhStubMessage& message) { return message.command == 4120; }),
              0);

    // Another printer model opening later does not take the pages over.
    m_Engine->CallUI(4120, 0, 999, "", 0);
    EXPECT_EQ(frame->GetModelHandle(VhwxPelto3Dlg::kPrinterGroup), kPrinterModel);
}

TEST_F(VhwxPelto3DlgTest, DropTargetsSendTheirCommandsToTheBoundModel)
{
    struct DropRow
    {
        int control;
        int32_t command;
        int32_t target;
        // The expected first value: -1 for the profiles of a link, 1 for the viewing condition and
        // 0 for the rest.
        int32_t value1;
    };
    const DropRow rows[] = {
        {10263, VhOpen, kPrinterModel, 0},
        {10276, VhICCProfilerLoadMeas, kPrinterModel, 0},
        {10477, VhICCProfilerViewingCondition, kPrinterModel, 1},
        {10210, VhDeviceLinkICCSrc, kDeviceLinkModel, -1},
        {10213, VhDeviceLinkICCDst, kDeviceLinkModel, -1},
        {10400, VhDeviceLinkICCCorrection, kDeviceLinkModel, -1},
        {10235, VhColorOpenCmpFile, kLinkCreatorModel, 0},
        {10364, VhDeviceLinkICCDst, kInkSaveModel, -1},
        {10366, VhOpen, kInkSaveModel, 0},
        {10304, 12301, kColorMatchModel, 0},
    };
    RecordingPelto3Dlg* frame = Make();
    // One page of each of the four tasks, which binds the device-link, link creator, printer and
    // ink-saving models the rows expect as targets.
    for (const int page : {1, 4, 6, 10})
        frame->ShowPage(page);
    // A second printer model. The printer rows still expect kPrinterModel, so a drop must use the
    // bound handle and not the latest one.
    m_Engine->CallUI(4120, 0, 999, "", 0);
    VhwxApp* app = VhwxApp::GetInstance();
    wxTimer timer;
    for (const DropRow& row : rows)
    {
        SCOPED_TRACE(row.control);
        // FindWindow gives a plain window; the drop target is called directly, with no drag from
        // the desktop.
        auto* target = dynamic_cast<VhwxFileDropTarget*>(Find(frame, row.control)->GetDropTarget());
        ASSERT_NE(target, nullptr);
        m_Engine->Reset();
        wxArrayString files;
        files.Add("/data/Press.icc");
        target->OnDropFiles(1, 1, files);
        wxTimerEvent tick(timer);
        // A drop puts its message into the application's queue instead of sending it. The tick is
        // passed in by hand, so nothing has to wait for a running timer.
        app->SendNextQueuedMessage(tick);
        const std::vector<VhStubMessage> sent = m_Engine->Received();
        // One message per drop, which the Reset above makes countable.
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].command, row.command);
        EXPECT_EQ(sent[0].target, row.target);
        EXPECT_EQ(sent[0].value1, row.value1);
        EXPECT_EQ(sent[0].value2, 0);
        EXPECT_EQ(sent[0].text, "/data/Press.icc");
    }
}

TEST_F(VhwxPelto3DlgTest, TheHistoryKeepsTheLastTwentyPagesLeftWithoutImmediateRepeats)
{
    RecordingPelto3Dlg* frame = Make();
    std::vector<int> left;
    int current = 0;
    // The visits go 1 to 12, again 1 to 12, then 1, so the pages left are 0, 1..12, 1..12, which
    // makes 25 entries. The history must hold the last 20 of them: 5..12 and 1..12.
    for (int visit = 0; visit < 25; ++visit)
    {
        const int page = visit % 12 + 1;
        left.push_back(current);
        frame->ShowPage(page);
        current = page;
    }
    const std::vector<int> expected(left.end() - 20, left.end());
    EXPECT_EQ(frame->GetPageHistory(), expected);

    // The first call leaves page 1 and records it, the second records 6, and the third would
    // record 6 again and is ignored. The entry before the last is therefore 1, and the size stays
    // at 20.
    frame->ShowPage(6);
    frame->ShowPage(6);
    frame->ShowPage(6);
    const std::vector<int> history = frame->GetPageHistory();
    ASSERT_GE(history.size(), 2u);
    EXPECT_EQ(history.back(), 6);
    EXPECT_NE(history[history.size() - 2], 6) << "page 6 is recorded once";
    EXPECT_EQ(history.size(), 20u);
}

// The pages of each task, first and last: the group decides which model a page talks to.
TEST_F(VhwxPelto3DlgTest, EachTaskPageBelongsToItsTasksGroup)
{
    struct Row
    {
        int page;
        int group;
    };
    // -1 means that no model group serves the page, as for home, colour match and a page number
    // that does not exist.
    const Row rows[] = {
        {-1, -1},
        {0, -1},
        {1, VhwxPelto3Dlg::kDeviceLinkGroup},
        {3, VhwxPelto3Dlg::kDeviceLinkGroup},
        {4, VhwxPelto3Dlg::kLinkCreatorGroup},
        {5, VhwxPelto3Dlg::kLinkCreatorGroup},
        {6, VhwxPelto3Dlg::kPrinterGroup},
        {9, VhwxPelto3Dlg::kPrinterGroup},
        {10, VhwxPelto3Dlg::kInkSaveGroup},
        {12, VhwxPelto3Dlg::kInkSaveGroup},
        {13, VhwxPelto3Dlg::kReprofilerGroup},
        {15, VhwxPelto3Dlg::kReprofilerGroup},
        {16, -1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.page);
        EXPECT_EQ(VhwxPelto3Dlg::PageGroup(row.page), row.group);
    }
}

// The history records the pages of the book from the first page to 18, nothing past them.
TEST_F(VhwxPelto3DlgTest, TheHistoryRecordsThePagesFromTheFirstTo18)
{
    struct Row
    {
        const char* name;
        bool partner;
        int page;
        bool recorded;
    };
    const Row rows[] = {
        {"no page", false, -1, false},
        {"home", false, 0, true},
        {"profile manager", false, 18, true},
        {"past the book", false, 19, false},
        {"home of the partner edition", true, 0, false},
        {"first page of the partner edition", true, 1, true},
    };
    // Both editions are needed because their first page differs: 0 in the standard edition, 1 in
    // the partner edition.
    RecordingPelto3Dlg* const frames[] = {Make(false), Make(true)};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        RecordingPelto3Dlg* frame = frames[row.partner ? 1 : 0];
        // Clears what opening the window and the row before have left, so that the comparison sees
        // this row's page alone.
        while (!frame->GetPageHistory().empty())
            frame->PopPageHistory();
        // Twice: a page is not recorded again right after itself, even as the only entry.
        frame->PushPageHistory(row.page);
        frame->PushPageHistory(row.page);
        EXPECT_EQ(frame->GetPageHistory(),
                  row.recorded ? std::vector<int>{row.page} : std::vector<int>{});
    }
}

TEST_F(VhwxPelto3DlgTest, BackIsOffOnAnEntryPageWithoutHistoryAndWalksTheHistoryBack)
{
    // The partner edition starts on page 1 with nothing left behind.
    RecordingPelto3Dlg* frame = Make(true);
    wxWindow* back = Find(frame, 10206);
    EXPECT_EQ(frame->GetCurrentPage(), 1);
    EXPECT_TRUE(frame->GetPageHistory().empty());
    EXPECT_FALSE(back->IsEnabled());
    frame->ShowPage(2);
    // The two moves record 1 and then 2, so the history reads oldest first and Back takes from its
    // end.
    frame->ShowPage(1);
    EXPECT_TRUE(back->IsEnabled());
    EXPECT_EQ(frame->GetPageHistory(), (std::vector<int>{1, 2}));

    Back(frame);
    EXPECT_EQ(frame->GetCurrentPage(), 2);
    EXPECT_EQ(frame->GetPageHistory(), (std::vector<int>{1})) << "Back records no page";
    Back(frame);
    EXPECT_EQ(frame->GetCurrentPage(), 1);
    EXPECT_TRUE(frame->GetPageHistory().empty());
    EXPECT_FALSE(back->IsEnabled());

    // Leaving page 1 records it, which turns Back on again. The batch page hides Next but keeps
    // Back.
    frame->ShowPage(17);
    EXPECT_TRUE(back->IsShown());
    EXPECT_TRUE(back->IsEnabled());
    EXPECT_FALSE(Find(frame, 10207)->IsShown());
}

TEST_F(VhwxPelto3DlgTest, MessagesReachTheGroupOfThePageShownWhenAddressedToItsModel)
{
    struct DispatchRow
    {
        const char* name;
        int page;
        int32_t target;
        // The group expected to receive the message, or null when no group may see it.
        const char* group;
    };
    // A message passes when it is addressed to every endpoint (0) or to the model of the page's
    // own group. The first row uses a model the window does know, but on another task's page, and
    // it has to be dropped. Pages 0 and 16 to 18 have no group, so nothing is delivered there.
    const DispatchRow rows[] = {
        {"printer page, device-link model", 7, kDeviceLinkModel, nullptr},
        {"printer page, every endpoint", 7, 0, "printer"},
        {"printer page, printer model", 9, kPrinterModel, "printer"},
        {"device-link page, its model", 2, kDeviceLinkModel, "device link"},
        {"link page, its model", 5, kLinkCreatorModel, "link creator"},
        {"ink page, every endpoint", 11, 0, "ink saving"},
        {"re-profiling page", 14, 0, "reprofiler"},
        {"colour match", 16, 0, nullptr},
        {"batch", 17, 0, nullptr},
        {"profile manager", 18, kProfileMgrModel, nullptr},
        {"home", 0, 0, nullptr},
    };
    RecordingPelto3Dlg* frame = Make();
    // The device-link, link creator and printer models must be bound, or the rows addressed to
    // them could not match.
    for (const int page : {1, 4, 6, 10})
        frame->ShowPage(page);
    for (const DispatchRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        frame->ShowPage(row.page);
        // Cleared after ShowPage, as entering a page may bring deliveries of its own.
        frame->delivered.clear();
        m_Engine->CallUI(VhSupportsCommand, row.target, 4711, "1", 0);
        if (!row.group)
        {
            EXPECT_TRUE(frame->delivered.empty());
            continue;
        }
        ASSERT_EQ(frame->delivered.size(), 1u);
        EXPECT_EQ(frame->delivered[0].group, row.group);
        EXPECT_EQ(frame->delivered[0].command, VhSupportsCommand);
    }

    frame->ShowPage(0);
    m_Engine->CallUI(VhWindowTitle, 0, 0, "Retitled", 0);
    EXPECT_EQ(VhwxUtf8(frame->GetTitle()), "Retitled")
        << "the home page hands messages to the frame";
    // On a task page the frame does not act on the title, so the one set from the home page
    // remains.
    frame->ShowPage(7);
    m_Engine->CallUI(VhWindowTitle, 0, 0, "Not here", 0);
    EXPECT_EQ(VhwxUtf8(frame->GetTitle()), "Retitled");
}

TEST_F(VhwxPelto3DlgTest, InspectorCommandOpensAnInspectorBoundToTheModel)
{
    Make(false, 0);
    m_Engine->CallUI(4980, 0, 4711, "", 0);
    VhwxViewICCDialog* inspector = nullptr;
    // The inspector is a top-level window of its own, so it is looked for in the global list.
    // Destroy on such a window is deferred, which can leave one from earlier in the list;
    // IsBeingDeleted passes over it.
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* found = dynamic_cast<VhwxViewICCDialog*>(window))
            if (!found->IsBeingDeleted()) inspector = found;
    ASSERT_NE(inspector, nullptr);
    EXPECT_EQ(inspector->GetPartner(), 4711);
    EXPECT_TRUE(inspector->IsShown());
    // Addressed to 4711, the handle the inspector was bound to, and so it reaches the inspector's
    // title.
    m_Engine->CallUI(VhWindowTitle, 4711, 0, "sRGB.icc", 0);
    EXPECT_EQ(VhwxUtf8(inspector->GetTitle()), "sRGB.icc");
    // Closed here, so that no inspector stays open for the tests that follow.
    inspector->Destroy();
}

TEST_F(VhwxPelto3DlgTest, NotificationsShowTheirTextAndIconInTheInformationLine)
{
    RecordingPelto3Dlg* frame = Make(false, 6);
    auto* text = dynamic_cast<wxStaticText*>(Find(frame, 10205));
    auto* icon = dynamic_cast<wxStaticBitmap*>(Find(frame, 10204));
    ASSERT_TRUE(text && icon);
    m_Engine->CallUI(VhShowNotification, 0, 0, "Measurement loaded", 1001);
    EXPECT_EQ(VhwxUtf8(text->GetLabel()), "Measurement loaded");
    EXPECT_EQ(frame->GetInfoKind(), 1001);
    EXPECT_TRUE(icon->IsShown());
    const wxImage shown = icon->GetBitmap().ConvertToImage();
    const wxImage alert = LayoutBitmaps(4).ConvertToImage();
    // The sizes have to agree first: the comparison below walks through both buffers with one
    // length, three bytes of colour per pixel.
    ASSERT_EQ(shown.GetSize(), alert.GetSize());
    EXPECT_TRUE(std::equal(shown.GetData(),
                           shown.GetData() + alert.GetWidth() * alert.GetHeight() * 3,
                           alert.GetData()));
    EXPECT_TRUE(frame->delivered.empty()) << "a notification goes no further";

    // An empty text clears the line and hides the icon, although the kind still asks for one.
    m_Engine->CallUI(VhShowNotification, 0, 0, "", 1001);
    EXPECT_TRUE(text->GetLabel().empty());
    EXPECT_FALSE(icon->IsShown());
}

TEST_F(VhwxPelto3DlgTest, AColourSpecificationChosenWithOKIsTheReplyAndCancelSendsNothing)
{
    VhDataBase fields0, fields1, offered, text;
    fields0.SetString("Name", "Coated");
    fields1.SetString("Name", "Uncoated");
    // The request is nested: "sheet.cxf" holds "0" and "1", and each of those holds the fields of
    // one specification as text.
    offered.SetString("0", fields0.ToText());
    offered.SetString("1", fields1.ToText());
    // The key is added first, since SetSubDataBaseAt refers to it by its index 0.
    text.SetString("sheet.cxf", VhString());
    text.SetSubDataBaseAt(0, new VhDataBase(offered), true);

    RecordingPelto3Dlg* frame = Make();
    VhwxDialogScript script;
    script.Then(
        [frame](wxDialog& dialog)
        {
            EXPECT_EQ(dialog.GetParent(), frame);
            std::vector<wxRadioButton*> radios;
            for (wxWindow* child : dialog.GetChildren())
                if (auto* radio = dynamic_cast<wxRadioButton*>(child)) radios.push_back(radio);
            EXPECT_EQ(radios.size(), 2u);
            // The second button belongs to "Uncoated", so a reply that took the default first
            // entry would fail. The size is tested again because the EXPECT above does not stop
            // the lambda.
            if (radios.size() == 2) radios[1]->SetValue(true);
            return int(wxID_OK);
        });
    script.ThenReturn(wxID_CANCEL);
    m_Engine->Reset();
    m_Engine->CallUI(5578, 0, 4321, text.ToText().CStr(), 0);
    std::vector<VhStubMessage> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].command, VhReply);
    // The reply goes to the handle given as value1 of the request, and its text is the chosen
    // specification's fields just as they were offered.
    EXPECT_EQ(sent[0].target, 4321);
    EXPECT_EQ(sent[0].value1, 0);
    EXPECT_EQ(sent[0].text, std::string(fields1.ToText().CStr()));

    m_Engine->Reset();
    m_Engine->CallUI(5578, 0, 4321, text.ToText().CStr(), 0);
    // A cancelled dialog leaves the request unanswered; no empty reply is sent.
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(script.GetShown().size(), 2u);

    // A request without specifications offers nothing and asks nothing.
    m_Engine->CallUI(5578, 0, 4321, "", 0);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(VhwxPelto3DlgTest, TheBatchStatusTranslatesItsPlaceholders)
{
    RecordingPelto3Dlg* frame = Make();
    // The engine announces its batch model with 6100, and the batch object takes 808 as its
    // partner before any status arrives.
    m_Engine->CallUI(6100, 0, 808, "", 0);
    EXPECT_EQ(frame->GetBatchObj().GetPartner(), 808);
    m_Engine->CallUI(VhABXBatchProfilerStatus, 0, 0,
                     "{{PROFILE}} A: {{FAILED}}, {{PROFILE}} B: {{SUCCESS}} {{SAVED}} /a/b.icc", 0);
    auto* banner = dynamic_cast<VhwxBannerBottomPane*>(Find(frame, 10208));
    ASSERT_NE(banner, nullptr);
    // A word is replaced wherever it occurs, {{PROFILE}} twice here. The path is no placeholder
    // and stays as it is.
    EXPECT_EQ(banner->GetStatusText(),
              VhString("Profil A: fehlgeschlagen, Profil B: erfolgreich gesichert: /a/b.icc"));
}

// What a job left when it ended reaches the information line once, which every display shows,
// also one too low for the banners.
TEST_F(VhwxPelto3DlgTest, TheBatchOutcomeReachesTheInformationLineOnce)
{
    RecordingPelto3Dlg* frame = Make();
    // One pixel below the limit hides the banners, so the outcome can be read in the information
    // line alone.
    frame->ShowBanners(VhwxPelto3Dlg::kBannerDisplayHeight - 1);
    m_Engine->CallUI(6100, 0, 808, "", 0);
    struct OutcomeRow
    {
        const char* name;
        const char* status;
        // The text expected afterwards. In the row beginning with "Added job" it is also the text
        // put on the line beforehand.
        const char* info;
        int32_t kind;
    };
    // The outcome is what follows the closing ">". A status without it leaves the line empty with
    // kind 0. The third row repeats the second status after another text was shown, and that text
    // must stay. An outcome that starts with "[!]" is shown as an alert.
    const OutcomeRow rows[] = {
        {"a job computing", "< {{PROFILE}} 0/1 - 40% >", "", 0},
        {"its profile written", "< {{PROFILE}} 1/1 - {{SUCCESS}} > {{SAVED}} /icc/Press.icc",
         "gesichert: /icc/Press.icc", VhInformationMessage},
        {"the same line again leaves another text",
         "< {{PROFILE}} 1/1 - {{SUCCESS}} > {{SAVED}} /icc/Press.icc", "Added job: Link.icc",
         VhInformationMessage},
        {"its report failed",
         "< {{PROFILE}} 1/1 - 1 {{FAILED}} > [!] The profile lacks a tag this work needs",
         "[!] The profile lacks a tag this work needs", VhShowAlert},
    };
    for (const OutcomeRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        // A rfind limited to position 0 tests whether the text starts with "Added job".
        if (std::string(row.info).rfind("Added job", 0) == 0)
            frame->ShowInfo(row.info, VhInformationMessage);
        m_Engine->CallUI(VhABXBatchProfilerStatus, 0, 0, row.status, 0);
        EXPECT_EQ(std::string(frame->GetInfoText().CStr()), row.info);
        EXPECT_EQ(frame->GetInfoKind(), row.kind);
    }
}

// A text of many lines, such as a profile's decrypted settings, leaves the information line one
// row high with its first line; the page keeps its place, and the tool tip holds the whole text.
TEST_F(VhwxPelto3DlgTest, TheInformationLineKeepsOneRowForATextOfManyLinesAndShowsItAllAsItsTip)
{
    RecordingPelto3Dlg* frame = Make();
    frame->Show();
    frame->ShowInfo("Saved: /icc/Press.icc", VhInformationMessage);
    frame->Layout();
    VhwxSettle();
    // Height and page position with a one-line text, the measure for the long text below.
    const int row = frame->FindWindow(10205)->GetSize().y;
    const wxRect page = frame->GetPageBook()->GetRect();
    std::string settings = "FOGRA39L_MaxK.icc:";
    // Forty further lines, enough to push the page down clearly if the line were allowed to grow.
    for (int line = 0; line < 40; ++line)
        settings += "\nSetting" + std::to_string(line) + " = " + std::to_string(line);
    frame->ShowInfo(settings.c_str(), VhInformationMessage);
    frame->Layout();
    VhwxSettle();
    // The first line, followed by " ..." as the sign that there is more.
    EXPECT_EQ(std::string(frame->GetInfoText().CStr()), "FOGRA39L_MaxK.icc: ...");
    EXPECT_EQ(frame->FindWindow(10205)->GetSize().y, row);
    EXPECT_EQ(frame->GetPageBook()->GetRect(), page);
    // The whole text stays readable as the line's tool tip; an empty line has none.
    EXPECT_EQ(VhwxUtf8(frame->FindWindow(10205)->GetToolTipText()), settings);
    frame->ShowInfo("", 0);
    EXPECT_EQ(frame->FindWindow(10205)->GetToolTip(), nullptr);
    // Files below the home folder are named from "~" on the line, in full in the tip.
    const std::string home = VhwxUtf8(wxGetHomeDir());
    // Two paths in one text, to show that the home folder is shortened wherever it occurs and not
    // just at the start.
    const std::string saved = "Saved: " + home + "/.local/share/icc/Press.icc, " + home +
                              "/Documents/Pelto3/Reports/Press.pdf";
    frame->ShowInfo(saved.c_str(), VhInformationMessage);
    EXPECT_EQ(std::string(frame->GetInfoText().CStr()),
              "Saved: ~/.local/share/icc/Press.icc, ~/Documents/Pelto3/Reports/Press.pdf");
    EXPECT_EQ(VhwxUtf8(frame->FindWindow(10205)->GetToolTipText()), saved);
}

TEST_F(VhwxPelto3DlgTest, TheEnginesGlobalsModelOpensTheDeveloperSettingsOverTheWindow)
{
    RecordingPelto3Dlg* frame = Make();
    m_Engine->CallUI(4650, 0, 919, "", 0);
    VhwxGlobalsDlg* dialog = nullptr;
    // The dialog is a child of the main window, which is what keeps it above that window.
    for (wxWindow* child : frame->GetChildren())
        if (auto* globals = dynamic_cast<VhwxGlobalsDlg*>(child)) dialog = globals;
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_EQ(dialog->GetPartner(), 919);
    EXPECT_TRUE(dialog->GetGlobalsText()->IsEmpty()) << "empty until the model sends its text";
    m_Engine->CallUI(VhGlobalsText, 919, 0, "KeepTempFiles = true\n", 0);
    // The box follows the text the model sent: it is checked because the line says true.
    EXPECT_TRUE(dynamic_cast<wxCheckBox*>(dialog->FindWindow(10016))->GetValue());
    dialog->Destroy();
}

TEST_F(VhwxPelto3DlgTest, ThePartnerEditionShowsItsOwnBatchPicturesAndNoXmlReport)
{
    RecordingPelto3Dlg* partner = Make(true);
    // The partner edition hides 10137 and keeps its neighbour 10136, while the standard edition
    // below shows 10137.
    EXPECT_FALSE(Find(partner, 10137)->IsShown());
    EXPECT_TRUE(Find(partner, 10136)->IsShown());
    RecordingPelto3Dlg* standard = Make();
    EXPECT_TRUE(Find(standard, 10137)->IsShown());
    EXPECT_EQ(standard->GetBatchObj().GetList(), Find(standard, 10144));
}

TEST_F(VhwxPelto3DlgTest, BannersShowOnDisplaysOfAtLeast850Pixels)
{
    RecordingPelto3Dlg* frame = Make();
    // The two heights on either side of the limit; the second brings back the banners the first
    // has hidden.
    for (const auto& [height, shown] : {std::pair{849, false}, std::pair{850, true}})
    {
        SCOPED_TRACE(height);
        frame->ShowBanners(height);
        EXPECT_EQ(Find(frame, 10200)->IsShown(), shown);
        EXPECT_EQ(Find(frame, 10208)->IsShown(), shown);
    }
}

TEST_F(VhwxPelto3DlgTest, TheFrameAcceptsItsModelsMessages)
{
    // Page 6 is needed for the printer model to be bound; without it the first check would have no
    // handle to match.
    RecordingPelto3Dlg* frame = Make(false, 6);
    EXPECT_TRUE(frame->Accepts(VhCommMessage(VhSupportsCommand, kPrinterModel, 0)));
    EXPECT_TRUE(frame->Accepts(VhCommMessage(VhSupportsCommand, kProfileMgrModel, 0)));
    EXPECT_TRUE(frame->Accepts(VhCommMessage(VhSupportsCommand, 0, 0)));
    // 4242 is the handle of no bound model, so the window turns the message away.
    EXPECT_FALSE(frame->Accepts(VhCommMessage(VhSupportsCommand, 4242, 0)));
}

TEST_F(VhwxPelto3DlgTest, AModelsStandardDialogOpensOverTheMainWindowOnItsTaskPage)
{
    RecordingPelto3Dlg* frame = Make(false, 6);
    frame->ShowPage(7);
    VhwxDialogScript script;
    // The script answers the alert, which would otherwise wait for a user.
    script.ThenReturn(wxID_OK);
    frame->delivered.clear();
    m_Engine->CallUI(VhShowAlert, kPrinterModel, 0, "Check the chart", 0);
    ASSERT_EQ(script.GetShown().size(), 1u);
    EXPECT_EQ(VhwxUtf8(script.GetShown()[0].message), "Check the chart");
    EXPECT_TRUE(frame->delivered.empty()) << "the page handler does not answer it again";
}

TEST_F(VhwxPelto3DlgTest, NextOnTheDeviceLinkPagesWaitsForTwoChosenProfiles)
{
    struct ChoiceRow
    {
        const char* name;
        const char* source;
        const char* destination;
        bool next;
    };
    // A profile counts as chosen when its text is neither empty nor contains "--[". The last row
    // has the mark in the middle, so a look at the beginning of the text alone is not enough.
    const ChoiceRow rows[] = {
        {"both chosen", "Press.icc", "Proof.icc", true},
        {"no source", "", "Proof.icc", false},
        {"a placeholder destination", "Press.icc", "--[Choose a profile]--", false},
        {"a placeholder within the text", "Press --[old]", "Proof.icc", false},
    };
    RecordingPelto3Dlg* frame = Make(false, 1);
    auto* source = dynamic_cast<wxChoice*>(Find(frame, 10210));
    auto* destination = dynamic_cast<wxChoice*>(Find(frame, 10213));
    ASSERT_TRUE(source && destination);
    for (const ChoiceRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        for (auto [choice, text] :
             {std::pair{source, row.source}, std::pair{destination, row.destination}})
        {
            choice->Clear();
            // An empty text adds no item, and the cleared choice then has no selection.
            if (*text) choice->SetSelection(choice->Append(text));
        }
        // Shown again for each row, because Next is judged when the page is shown and not when the
        // choice changes here.
        frame->ShowPage(2);
        EXPECT_EQ(Find(frame, 10207)->IsEnabled(), row.next);
    }
}

TEST_F(VhwxPelto3DlgTest, TheConfigurationMenuFollowsThePageGroup)
{
    RecordingPelto3Dlg* frame = Make();
    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    // The link-editing pages have no configurations, so import and the two other items are all
    // switched off.
    frame->ShowPage(4);
    for (const int id : {5051, 5052, 25004})
        EXPECT_FALSE(bar->IsEnabled(id)) << id << " off on the link-editing pages";
    frame->ShowPage(6);
    EXPECT_TRUE(bar->IsEnabled(25004));
    // Entering the printer pages does not turn import on by itself. It stays off until something
    // else enables it, which the next line does in place of the model.
    EXPECT_FALSE(bar->IsEnabled(5051)) << "import keeps the state it had";
    bar->Enable(5051, true);
    frame->ShowPage(7);
    // Pages 6 and 7 belong to one group, so the change between them leaves the state alone.
    EXPECT_TRUE(bar->IsEnabled(5051)) << "the model decides on its own pages";
    frame->ShowPage(16);
    // Colour match has no model group and switches the item off again.
    EXPECT_FALSE(bar->IsEnabled(5051));
}

namespace
{
// A language key shown as it is: one word of letters and digits with a hump, a small letter
// before a capital ("ICCSaveButton", "dCMStart"), which no caption of the layouts has.
bool IsRawKey(const wxString& text)
{
    if (text.empty()) return false;
    bool hump = false;
    for (size_t i = 0; i < text.length(); ++i)
    {
        // One space or punctuation mark settles that it is a caption, so "Load Table" passes.
        // "ICCSaveButton" fails at the "e" before the "B". A key without a hump, such as "Batch",
        // cannot be told from a caption and is not reported.
        if (!wxIsalnum(text[i])) return false;
        if (i > 0 && wxIslower(text[i - 1]) && wxIsupper(text[i])) hump = true;
    }
    return hump;
}

// The buttons and captions a user reads on the page shown: id and text.
void CollectCaptions(wxWindow* window, std::vector<std::pair<int, wxString>>& captions)
{
    // Goes down through the children and appends to the list, parents before their children. The
    // list is not cleared, so the caller passes an empty one.
    for (wxWindow* child : window->GetChildren())
    {
        // Skips the whole subtree: dialogs of their own and everything on pages or tabs not in
        // front.
        if (child->IsTopLevel() || !child->IsShownOnScreen()) continue;
        const auto* button = dynamic_cast<wxAnyButton*>(child);
        // Picture buttons say what they do with their pictures; a group frame may have no title.
        const bool picture = button && button->GetBitmap().IsOk();
        // Untitled group frames are left out here, while an empty label, button or check box is
        // still collected for the caller to judge.
        const bool titled = dynamic_cast<wxStaticBox*>(child) && !child->GetLabel().empty();
        if ((button && !picture) || titled || dynamic_cast<wxStaticText*>(child) ||
            dynamic_cast<wxCheckBox*>(child) || dynamic_cast<wxRadioButton*>(child))
            captions.emplace_back(child->GetId(), child->GetLabel());
        CollectCaptions(child, captions);
    }
}

struct CaptionPage
{
    int page;
    // The notebook tab of page 7; -1 for none.
    int tab;
    // Whether the page's Next button saves, in which case it must carry another caption than
    // "Next".
    bool saves;
};
} // namespace

// A new user's run: the program's string file beside it is the only language table. Every
// button and caption of the device-link and printer pages reads as text, none as its language
// key or empty, and a page whose button saves does not call it "Next".
TEST_F(VhwxPelto3DlgTest, TheProgramsStringsLeaveNoKeyOrEmptyCaptionOnTheTaskPages)
{
    // The string file is looked for beside the test program, whose path Linux gives through this
    // link, so the working directory does not matter.
    const std::filesystem::path strings =
        std::filesystem::read_symlink("/proc/self/exe").parent_path() / "Pelto3Strings-UTF8.txt";
    EXPECT_TRUE(std::filesystem::exists(strings)) << strings;
    // The language table is a single shared instance. Dropping it removes the captions loaded
    // earlier, which could otherwise hide a key missing from the program's own file. This has to
    // happen before Make builds the window.
    VhLanguage::DeleteInstance();
    VhLanguage::GetInstance()->SetLanguage(0);
    VhLanguage::GetInstance()->LoadStringDB(strings.c_str(), false);
    // Captions the layouts build empty for the models' texts: the information line, the colour
    // spaces of the chosen profiles, and the patch information before a chart is loaded.
    const std::set<int> filledLater = {10205, 10211, 10214, 10270, 10271, 10272, 10273};
    RecordingPelto3Dlg* frame = Make();
    Screenshot(frame, "Pelto3-page-0.png");
    // Page 9 is shown last, for its screenshot.
    const CaptionPage pages[] = {{1, -1, false}, {2, -1, false}, {3, -1, true},  {6, -1, false},
                                 {7, 0, false},  {7, 1, false},  {8, -1, false}, {9, -1, true}};
    for (const CaptionPage& page : pages)
    {
        SCOPED_TRACE(std::to_string(page.page) + " tab " + std::to_string(page.tab));
        frame->ShowPage(page.page);
        if (page.tab >= 0)
        {
            // Searched from page 7's own panel, as a search from the frame could meet the same id
            // on another page first.
            auto* tabs =
                dynamic_cast<wxBookCtrlBase*>(frame->GetPageBook()->GetPage(7)->FindWindow(10282));
            ASSERT_NE(tabs, nullptr);
            tabs->SetSelection(size_t(page.tab));
        }
        // Layout and pending events have to be finished before the captions are collected, since
        // what counts is what is visible on screen.
        frame->Layout();
        VhwxSettle();
        std::vector<std::pair<int, wxString>> captions;
        CollectCaptions(frame, captions);
        // Guards against passing on an empty list, which would happen if nothing had been shown
        // yet.
        EXPECT_GT(captions.size(), 3u);
        for (const auto& [id, text] : captions)
        {
            EXPECT_FALSE(IsRawKey(text)) << id << " reads its key \"" << text << "\"";
            // An empty caption is accepted just for the ids in filledLater, but none of them may
            // read as a key.
            EXPECT_TRUE(!text.empty() || filledLater.count(id)) << id << " is empty";
        }
        const wxString next = Find(frame, 10207)->GetLabel();
        EXPECT_TRUE(!page.saves || next != "Next") << "the button that saves reads " << next;
    }
    EXPECT_TRUE(VhTestDisplay().SaveScreenshot(VH_TEST_BINARY_DIR "/Pelto3-page-9.png"));
}

// The same new user's run: the menus, the task panel's headers and labels, each task's bubble
// texts and the top banner's task captions read as English text, none as its key or empty.
TEST_F(VhwxPelto3DlgTest, TheProgramsStringsNameTheMenusTheTaskPanelItsBubblesAndTheBanner)
{
    const std::filesystem::path strings =
        std::filesystem::read_symlink("/proc/self/exe").parent_path() / "Pelto3Strings-UTF8.txt";
    // Starts from an empty table again, so that a word found here comes from the program's file.
    // The window is made afterwards and picks up these texts.
    VhLanguage::DeleteInstance();
    VhLanguage::GetInstance()->SetLanguage(0);
    VhLanguage::GetInstance()->LoadStringDB(strings.c_str(), false);
    // The two checks used for all texts below; where names the place in a failure, since the text
    // alone may not.
    const auto expectText = [](const wxString& text, const std::string& where)
    {
        EXPECT_FALSE(IsRawKey(text)) << where << " reads its key \"" << text << "\"";
        EXPECT_FALSE(text.empty()) << where << " is empty";
    };
    RecordingPelto3Dlg* frame = Make();

    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    for (size_t m = 0; m < bar->GetMenuCount(); ++m)
    {
        expectText(bar->GetMenuLabelText(m), "menu " + std::to_string(m));
        // Separators have no text by nature and would fail the check for empty ones.
        for (const wxMenuItem* item : bar->GetMenu(m)->GetMenuItems())
            if (!item->IsSeparator())
                expectText(item->GetItemLabelText(), "menu item " + std::to_string(item->GetId()));
    }

    VhwxPelto3SlidePanel* panel = frame->GetSlidePanel();
    ASSERT_NE(panel, nullptr);
    for (const int id : {10513, 10516, 10523})
    {
        auto* header = dynamic_cast<VhwxSliderPanelHeader*>(panel->FindWindow(id));
        ASSERT_NE(header, nullptr) << id;
        expectText(header->GetTitle(), "header " + std::to_string(id));
    }
    for (const int id : {10515, 10518, 10520, 10522, 10525, 10527, 10529})
    {
        wxWindow* label = panel->FindWindow(id);
        ASSERT_NE(label, nullptr) << id;
        expectText(label->GetLabel(), "task label " + std::to_string(id));
    }
    VhwxPelto3SliderInfoPanel* bubble = panel->GetInfoPanel();
    ASSERT_NE(bubble, nullptr);
    for (const char* info : {"PrinterProfilingBg", "DLProfilingBg", "DLEditingBg", "DLInkSaveBg",
                             "ColorMatchBg", "ProfileManagerBg", "BatchBg"})
    {
        SCOPED_TRACE(info);
        // SetInfo fails when the bubble's picture is missing. The ASSERT then ends the test before
        // the texts of the bubble before are read by mistake.
        ASSERT_TRUE(bubble->SetInfo(info)) << "its picture";
        expectText(bubble->GetText1(), "first text");
        expectText(bubble->GetText2(), "second text");
    }
    bubble->Hide();

    // The captions the top banner draws over the task pages.
    for (const char* key :
         {"PrinterProfilingButtonCaption", "DLProfilingButtonCaption", "DLEditingButtonCaption",
          "SIProfilingButtonCaption", "PrinterReprofilingButtonCaption", "PrinterReprofilingText2",
          "ColorMatch", "Batch", "Profile Manager"})
        expectText(VhToWxString(VhLanguage::GetInstance()->Translate(key, key, false)), key);
}

TEST_F(VhwxPelto3DlgTest, TheProfileManagerShowsTheChoicesAndRowsTheModelSendsAsItOpens)
{
    // The model sends its filter choices and first rows while it opens, before its answer
    // returns.
    m_Engine->Answer(5300, VhProfileMgrDeviceClassFilter, kProfileMgrModel, -1, 0, "");
    m_Engine->Answer(5300, VhProfileMgrDeviceClassFilter, kProfileMgrModel, 0, 0, "Any");
    m_Engine->Answer(5300, VhProfileMgrDeviceClassFilter, kProfileMgrModel, 1, 0, "Input");
    // The value is the row, and the tab in the text separates the columns: "sRGB.icc" goes to
    // column 0 and "mntr" to column 1.
    m_Engine->Answer(5300, VhProfileMgrAddProfile, kProfileMgrModel, 0, 0, "sRGB.icc\tmntr");
    m_Engine->Answer(5300, VhProfileMgrAddProfile, kProfileMgrModel, 1, 0, "FOGRA39L.icc\tprtr");
    RecordingPelto3Dlg* frame = Make();
    // Page 18 is the profile manager, and its controls are searched from its own panel.
    wxWindow* page = frame->GetPageBook()->GetPage(18);
    auto* classes = dynamic_cast<wxChoice*>(page->FindWindow(10023));
    ASSERT_NE(classes, nullptr);
    ASSERT_EQ(classes->GetCount(), 2u);
    EXPECT_EQ(classes->GetString(0), "Any");
    EXPECT_EQ(classes->GetString(1), "Input");
    auto* list = dynamic_cast<wxListCtrl*>(page->FindWindow(10036));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetItemCount(), 2);
    EXPECT_EQ(list->GetItemText(1), "FOGRA39L.icc");
    EXPECT_EQ(list->GetItemText(0, 1), "mntr");
}

TEST_F(VhwxPelto3DlgTest, TheProfileManagerPageFindsItsOwnControls)
{
    // Both editions, as the partner edition lacks the home page and must still have the profile
    // manager at 18.
    for (const bool partner : {false, true})
    {
        SCOPED_TRACE(partner);
        RecordingPelto3Dlg* frame = Make(partner);
        wxWindow* page = frame->GetPageBook()->GetPage(18);
        EXPECT_EQ(frame->GetProfileMgrObj().GetPage(), page);
        // Other pages use some of the page's numbers; from its own panel it meets only its own.
        wxWindow* load = page->FindWindow(10132);
        ASSERT_NE(load, nullptr);
        EXPECT_EQ(load->GetLabel(), "Load Table");
        auto* details = dynamic_cast<wxBookCtrlBase*>(page->FindWindow(10043));
        ASSERT_NE(details, nullptr);
        // Tabs count from 0, so this is the fourth one. The parent shows that the button found is
        // the one on this page, not one elsewhere with the same number.
        EXPECT_EQ(load->GetParent(), details->GetPage(3)) << "the Colorants tab";
        EXPECT_NE(frame->GetPageBook()->GetPage(17)->FindWindow(10132), load);
        EXPECT_EQ(page->FindWindow(10094), nullptr) << "the comparison's picture is its dialog's";
    }
}
