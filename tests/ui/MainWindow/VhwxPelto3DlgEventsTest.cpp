/*
 * Drives the main frame by handing hand-made wx events straight to its event handler, then checks
 * what came of them: messages sent to the engine, the page shown, the timer, stored preferences,
 * and the state of panels and icons. Events are processed synchronously, so results can be read on
 * the next line without an event loop. Most checks on messages take the length of the sent log as
 * a mark, act, and look only at what was added after it. Tests that build several frames destroy
 * each one and run an idle step before the next, and hooks that replace global behaviour are put
 * back afterwards.
 */
#include "VhwxPelto3DlgFixture.h"

#include "LayoutBitmaps.h"
#include "VhUpdateCheck.h"
#include "VhwxBannerPanes.h"
#include "VhwxBook.h"
#include "VhwxPelto3SlidePanel.h"
#include "VhwxPeltoSplashDlg.h"
#include "VhwxPopupMenu.h"
#include "VhwxUtils.h"

#include <wx/bmpbuttn.h>
#include <wx/hyperlink.h>
#include <wx/listctrl.h>
#include <wx/splitter.h>
#include <wx/statbmp.h>

namespace
{
// Adds to the base fixture what the activation and picture tests share: a synthetic activation, a
// filter on the sent log and a pixel comparison.
class VhwxPelto3DlgEventsTest : public VhwxPelto3DlgTest
{
protected:
    static void Activate(wxWindow* frame, bool active)
    {
        // Only the event is made; the real window focus is left alone, so the outcome does not
        // depend on the desktop the test runs on.
        wxActivateEvent event(wxEVT_ACTIVATE, active, frame->GetId());
        event.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(event);
    }

    // The refresh requests among the messages sent since the mark.
    std::vector<std::string> RefreshesSince(size_t mark)
    {
        std::vector<std::string> refreshes;
        // The space after the number is part of the prefix: without it a command whose number
        // merely begins with the same digits would be counted as well.
        for (const std::string& message : SentSince(mark))
            if (message.rfind(std::to_string(VhUpdateICCProfiles) + " ", 0) == 0)
                refreshes.push_back(message);
        return refreshes;
    }

    static bool SameImage(const wxBitmap& a, const wxBitmap& b)
    {
        // Two invalid bitmaps count as equal and an invalid one never equals a valid one;
        // converting an invalid bitmap to an image is thereby avoided.
        if (!a.IsOk() || !b.IsOk()) return a.IsOk() == b.IsOk();
        const wxImage x = a.ConvertToImage(), y = b.ConvertToImage();
        // The sizes are compared first because std::equal reads as many bytes from y as x has,
        // three per pixel: a 16 by 16 image gives 768. Only the RGB data counts; a difference in
        // alpha or mask alone goes unnoticed.
        return x.GetSize() == y.GetSize() &&
               std::equal(x.GetData(), x.GetData() + x.GetWidth() * x.GetHeight() * 3,
                          y.GetData());
    }
};

// Builds the text under which the log records a refresh request, so expected and recorded messages
// can be compared as strings. Command number, target handle, the pair of zeros and the empty text
// must all match.
std::string Refresh(int32_t target)
{
    return std::to_string(VhUpdateICCProfiles) + " to " + std::to_string(target) + " (0, 0) ''";
}
} // namespace

TEST_F(VhwxPelto3DlgEventsTest, ClosingAsksTheEngineToQuitStoresTheGeometryAndKeepsTheWindow)
{
    RecordingPelto3Dlg* frame = Make(false, 6);
    VhwxPrefs().SetValue("GUI/Pelto3Dlg", "");
    // Starts the frame's timer, so that the later check for a stopped timer has something to
    // prove.
    wxSizeEvent size(wxSize(900, 700), frame->GetId());
    frame->GetEventHandler()->ProcessEvent(size);
    ASSERT_TRUE(frame->GetFrameTimer().IsRunning());
    // Cleared a second time because the resize has just stored a geometry itself; only then does a
    // value found after the close come from the close.
    VhwxPrefs().SetValue("GUI/Pelto3Dlg", "");

    const size_t mark = Sent().size();
    wxCloseEvent close(wxEVT_CLOSE_WINDOW, frame->GetId());
    close.SetEventObject(frame);
    close.SetCanVeto(true);
    frame->GetEventHandler()->ProcessEvent(close);
    // The whole list is compared, so any further message sent during the close fails the test too.
    EXPECT_EQ(SentSince(mark), std::vector<std::string>{"12 to 0 (0, 0) ''"});
    EXPECT_TRUE(close.GetVeto()) << "the engine's answer ends the program, not the close";
    EXPECT_FALSE(wxTheApp->IsScheduledForDestruction(frame));
    EXPECT_FALSE(frame->GetFrameTimer().IsRunning());
    EXPECT_FALSE(VhwxPrefs().GetValue("GUI/Pelto3Dlg", "").IsEmpty())
        << "the geometry is stored while the engine is still bound";

    // A close that cannot be refused goes on.
    wxCloseEvent forced(wxEVT_CLOSE_WINDOW, frame->GetId());
    forced.SetEventObject(frame);
    // With the veto ruled out, the same handler has to let the frame be destroyed; the frame still
    // exists here because the first close was vetoed.
    forced.SetCanVeto(false);
    frame->GetEventHandler()->ProcessEvent(forced);
    EXPECT_TRUE(wxTheApp->IsScheduledForDestruction(frame));
}

TEST_F(VhwxPelto3DlgEventsTest, ActivationAsksTheModelOfThePageShownForNewProfileLists)
{
    struct Row
    {
        const char* name;
        int page;
        std::vector<std::string> expected;
    };
    // The pages without a model of their own expect an empty list, which also catches a request
    // sent to some other page's model.
    const Row rows[] = {
        {"device link", 2, {Refresh(kDeviceLinkModel)}},
        {"link editing", 5, {Refresh(kLinkCreatorModel)}},
        {"printer", 8, {Refresh(kPrinterModel)}},
        {"ink saving", 11, {Refresh(kInkSaveModel)}},
        {"colour match", 16, {Refresh(kColorMatchModel)}},
        {"profile manager", 18, {Refresh(kProfileMgrModel)}},
        {"home", 0, {}},
        {"re-profiling", 14, {}},
        {"batch", 17, {}},
    };
    RecordingPelto3Dlg* frame = Make();
    // Pages 1, 4, 6 and 10 are the entry pages of the four task groups. Visiting them first gives
    // each group its model, and without that the inner pages in the table would have no handle to
    // send to.
    for (const int entry : {1, 4, 6, 10})
        frame->ShowPage(entry);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        frame->ShowPage(row.page);
        // Taken after the page is shown, since showing a task page sends a refresh request of its
        // own that must not be credited to the activation.
        size_t mark = Sent().size();
        Activate(frame, true);
        EXPECT_EQ(RefreshesSince(mark), row.expected);
        mark = Sent().size();
        Activate(frame, false);
        EXPECT_TRUE(RefreshesSince(mark).empty()) << "not when the window goes inactive";
    }
}

TEST_F(VhwxPelto3DlgEventsTest, ShowingATaskPageAsksItsModelForNewProfileLists)
{
    struct Row
    {
        const char* name;
        int page;
        std::vector<std::string> expected;
    };
    const Row rows[] = {
        {"device-link profiles", 1, {Refresh(kDeviceLinkModel)}},
        {"device-link save", 3, {Refresh(kDeviceLinkModel)}},
        {"link editing", 4, {Refresh(kLinkCreatorModel)}},
        {"link-editing save", 5, {Refresh(kLinkCreatorModel)}},
        {"printer data", 6, {Refresh(kPrinterModel)}},
        {"printer save", 9, {Refresh(kPrinterModel)}},
        {"ink-saving profiles", 10, {Refresh(kInkSaveModel)}},
        {"ink-saving save", 12, {Refresh(kInkSaveModel)}},
        // Its list lists the files copied in since, as the task pages' lists do.
        {"profile manager", 18, {Refresh(kProfileMgrModel)}},
        {"home", 0, {}},
        {"re-profiling", 13, {}},
        {"re-profiling's last page", 15, {}},
        {"batch", 17, {}},
    };
    RecordingPelto3Dlg* frame = Make();
    for (const int entry : {1, 4, 6, 10})
        frame->ShowPage(entry);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Going home first makes each row a real change of page, even where two neighbouring rows
        // belong to the same group. The home row itself shows page 0 again and expects nothing.
        frame->ShowPage(0);
        // Set between the two page changes, so only requests caused by showing the row's page are
        // counted.
        const size_t mark = Sent().size();
        frame->ShowPage(row.page);
        EXPECT_EQ(RefreshesSince(mark), row.expected);
    }
}

// A task page reached past its entry page has no model yet: neither showing it nor activating
// the window sends a refresh request, to no handle and not to every endpoint.
TEST_F(VhwxPelto3DlgEventsTest, WithoutItsTaskModelAPageAsksNoModelForProfileLists)
{
    struct Row
    {
        const char* name;
        int page;
        VhwxPelto3Dlg::Group group;
    };
    const Row rows[] = {
        {"device-link settings", 2, VhwxPelto3Dlg::kDeviceLinkGroup},
        {"link-editing save", 5, VhwxPelto3Dlg::kLinkCreatorGroup},
        {"printer settings", 8, VhwxPelto3Dlg::kPrinterGroup},
        {"ink-saving settings", 11, VhwxPelto3Dlg::kInkSaveGroup},
    };
    // Unlike in the tests above, the entry pages are deliberately not visited, so the groups stay
    // without a model.
    RecordingPelto3Dlg* frame = Make();
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        size_t mark = Sent().size();
        frame->ShowPage(row.page);
        // Confirms the precondition after the page is shown: were a model created on the way, the
        // empty lists below would no longer describe this case.
        ASSERT_EQ(frame->GetModelHandle(row.group), 0);
        EXPECT_TRUE(RefreshesSince(mark).empty());
        mark = Sent().size();
        Activate(frame, true);
        EXPECT_TRUE(RefreshesSince(mark).empty());
    }
}

TEST_F(VhwxPelto3DlgEventsTest, OnTheColourMatchPageTheRequestGoesOutEvenWithoutAModel)
{
    // No colour-match model answers: its handle stays 0.
    m_Engine->Reset();
    // The profile manager still gets its model, so the colour match is the one left without a
    // handle in what is checked here.
    m_Engine->Answer(5300, 5300, 0, kProfileMgrModel);
    RecordingPelto3Dlg* frame = Make();
    ASSERT_EQ(frame->GetColorMatchObj().GetEngineHandle(), 0);
    frame->ShowPage(16);
    const size_t mark = Sent().size();
    Activate(frame, true);
    // The request is expected with target 0, in contrast to the task pages, which send nothing
    // while their handle is 0.
    EXPECT_EQ(RefreshesSince(mark), std::vector<std::string>{Refresh(0)});
}

TEST_F(VhwxPelto3DlgEventsTest, ActivationWhileAMessageIsDeliveredAsksNothing)
{
    RecordingPelto3Dlg* frame = Make(false, 6);
    // The printer page must have its model, or the missing request could be explained by the
    // missing handle instead of by the delivery in progress.
    ASSERT_EQ(frame->GetModelHandle(VhwxPelto3Dlg::kPrinterGroup), kPrinterModel);
    size_t mark = 0;
    std::vector<std::string> during;
    // Runs inside the delivery of a message, which is the only moment the rule applies to. The
    // mark is set in the callback so that earlier traffic is left out, and the result is copied
    // out to be checked after the delivery.
    frame->onDelivery = [&](const VhCommMessage&)
    {
        mark = Sent().size();
        Activate(frame, true);
        during = RefreshesSince(mark);
    };
    m_Engine->CallUI(VhCustomCmd, kPrinterModel, 0, "anything", 0);
    // Shows that the callback had its chance to run; an empty list alone would also result if no
    // message had been delivered.
    ASSERT_EQ(frame->delivered.size(), 1u);
    EXPECT_TRUE(during.empty());
}

TEST_F(VhwxPelto3DlgEventsTest, TheInformationLineTakesItsIconOnlyWhenTheKindChanges)
{
    RecordingPelto3Dlg* frame = Make(false, 6);
    auto* icon = dynamic_cast<wxStaticBitmap*>(Find(frame, 10204));
    ASSERT_NE(icon, nullptr);
    struct Row
    {
        int32_t kind;
        int bitmap;
    };
    // Each row changes the kind, so each must load a new picture: 1000 gives bitmap 3, 1001 gives
    // bitmap 4, 1002 gives bitmap 2.
    for (const Row& row : {Row{1000, 3}, Row{1001, 4}, Row{1002, 2}})
    {
        SCOPED_TRACE(row.kind);
        frame->ShowInfo("Text", row.kind);
        EXPECT_TRUE(SameImage(icon->GetBitmap(), LayoutBitmaps(row.bitmap)));
        EXPECT_TRUE(icon->IsShown());
    }
    frame->ShowInfo("Other", 7);
    // Bitmap 2 is what the last row left behind, so this checks that the old picture is gone. An
    // invalid bitmap or one of zero width passes as well.
    EXPECT_FALSE(icon->GetBitmap().IsOk() && icon->GetBitmap().GetWidth() > 0 &&
                 SameImage(icon->GetBitmap(), LayoutBitmaps(2)))
        << "any other kind has an empty icon";

    frame->ShowInfo("Alert", 1001);
    // A picture set behind the line's back stays while the kind stays.
    const wxBitmap marker = LayoutBitmaps(5);
    // The marker works as a detector: a reload for kind 1001 would replace it with bitmap 4, and
    // the comparison below would fail.
    icon->SetBitmap(marker);
    frame->ShowInfo("Alert again", 1001);
    EXPECT_TRUE(SameImage(icon->GetBitmap(), marker)) << "the same kind reloads nothing";
    // An empty text hides the icon but does not reset the remembered kind, which is why the marker
    // is still there when a text of the same kind comes back.
    frame->ShowInfo("", 1001);
    EXPECT_FALSE(icon->IsShown());
    frame->ShowInfo("Back", 1001);
    EXPECT_TRUE(icon->IsShown());
    EXPECT_TRUE(SameImage(icon->GetBitmap(), marker));
    EXPECT_EQ(frame->GetInfoText(), "Back");
}

TEST_F(VhwxPelto3DlgEventsTest, ResizesRestartOneTimerWhoseTickDoesThePendingWork)
{
    // Page 18 is the profile manager, whose pending layout is the work the tick is expected to do.
    RecordingPelto3Dlg* frame = Make(false, 18);
    for (int i = 0; i < 5; ++i)
    {
        // The width differs each time, 800 to 804, so no event repeats the size of the one before.
        wxSizeEvent size(wxSize(800 + i, 600), frame->GetId());
        frame->GetEventHandler()->ProcessEvent(size);
    }
    const wxTimer& timer = frame->GetFrameTimer();
    ASSERT_TRUE(timer.IsRunning());
    EXPECT_TRUE(timer.IsOneShot());
    // In milliseconds; being one-shot, the timer fires once after the resizes have stopped coming.
    EXPECT_EQ(timer.GetInterval(), 200);
    EXPECT_TRUE(frame->GetProfileMgrObj().IsLayoutPending());
    // The tick is driven here, not waited for.
    const_cast<wxTimer&>(timer).Stop();
    // The event takes its id from the timer, so it reaches the handler the frame has for this very
    // timer. The constructor wants a non-const timer, hence the cast.
    wxTimerEvent tick(const_cast<wxTimer&>(timer));
    frame->GetEventHandler()->ProcessEvent(tick);
    EXPECT_FALSE(frame->GetProfileMgrObj().IsLayoutPending());

    // A sash change restarts it too.
    wxSplitterEvent sash(wxEVT_SPLITTER_SASH_POS_CHANGED);
    // The event is built without a splitter window, so the id alone has to lead it to the handler.
    sash.SetId(10001);
    frame->GetEventHandler()->ProcessEvent(sash);
    // The timer was stopped by hand above, so running now can only be the work of the sash event.
    EXPECT_TRUE(timer.IsRunning());
}

// The tick fits the batch list's columns while the batch page is shown, and only then.
TEST_F(VhwxPelto3DlgEventsTest, TheTimerTickFitsTheBatchColumnsOnTheBatchPageOnly)
{
    struct TickRow
    {
        const char* name;
        int page;
        bool fitted;
    };
    for (const TickRow& row : {TickRow{"batch", 17, true}, TickRow{"profile manager", 18, false},
                               TickRow{"colour match", 16, false}})
    {
        SCOPED_TRACE(row.name);
        RecordingPelto3Dlg* frame = Make(false, row.page);
        // The batch list is found whichever page is shown, so the rows for other pages can check
        // that it was left alone.
        auto* list = dynamic_cast<wxListCtrl*>(frame->FindWindow(10144));
        ASSERT_NE(list, nullptr);
        // An unlikely width as a marker: still 7 after the tick means the columns were not fitted,
        // 200 means they were.
        list->SetColumnWidth(3, 7);
        wxTimer& timer = const_cast<wxTimer&>(frame->GetFrameTimer());
        wxTimerEvent tick(timer);
        frame->GetEventHandler()->ProcessEvent(tick);
        // An empty job list's state column is 200 pixels wide once fitted.
        EXPECT_EQ(list->GetColumnWidth(3), row.fitted ? 200 : 7);
        frame->Destroy();
        // Destroy only schedules a top-level window for deletion; the idle step carries it out, so
        // the next row starts without the old frame.
        wxTheApp->ProcessIdle();
    }
}

TEST_F(VhwxPelto3DlgEventsTest, ListEventsReachTheBatchAndProfileManagerPagesOnly)
{
    struct Row
    {
        const char* name;
        int page;
        int list;
        wxEventType type;
        // A right click on the batch list waits for the idle step.
        bool batch;
        // What the profile manager should have noted. Both stay false for its column right click,
        // which is not one of the events it keeps pending.
        bool managerSelection, managerRightClick;
    };
    // The last two rows each break one condition: the right list id on the wrong page, then the
    // right page with the wrong list id.
    const Row rows[] = {
        {"batch right click", 17, 10144, wxEVT_LIST_ITEM_RIGHT_CLICK, true, false, false},
        {"manager selection", 18, 10036, wxEVT_LIST_ITEM_SELECTED, false, true, false},
        {"manager right click", 18, 10036, wxEVT_LIST_ITEM_RIGHT_CLICK, false, false, true},
        {"manager column", 18, 10036, wxEVT_LIST_COL_RIGHT_CLICK, false, false, false},
        {"printer page", 6, 10144, wxEVT_LIST_ITEM_RIGHT_CLICK, false, false, false},
        {"another list", 17, 10145, wxEVT_LIST_ITEM_RIGHT_CLICK, false, false, false},
    };
    // The waiting right click pops its menu up at an idle step; no user is there to close it.
    const VhPopupMenuChooser previous =
        VhSetPopupMenuChooser([](wxWindow&, wxMenu&, const wxPoint&) { return int(wxID_NONE); });
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        RecordingPelto3Dlg* frame = Make(false, row.page);
        ASSERT_EQ(frame->GetCurrentPage(), row.page);
        wxListEvent event(row.type, row.list);
        frame->GetEventHandler()->ProcessEvent(event);
        // Read before the idle step below, while a right click on the batch list is still waiting;
        // all three flags are checked in each row, so an event that reaches the wrong page shows
        // up.
        EXPECT_EQ(frame->GetBatchObj().HasPendingRightClick(), row.batch);
        EXPECT_EQ(frame->GetProfileMgrObj().HasPendingSelection(), row.managerSelection);
        EXPECT_EQ(frame->GetProfileMgrObj().HasPendingRightClick(), row.managerRightClick);
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }
    // Comes after the last idle step, since a waiting menu could still open there.
    VhSetPopupMenuChooser(previous);
}

TEST_F(VhwxPelto3DlgEventsTest, ALeftClickInTheBottomBannersMiddleOpensTheBatchPage)
{
    struct Row
    {
        const char* name;
        wxEventType type;
        // The banner's area clicked; -1 for its right end, outside both.
        int area;
        int page;
    };
    // Page 17 is the batch page; the rows expecting 6 stay on the page the frame was made with.
    const Row rows[] = {
        {"left click on the status text", wxEVT_LEFT_DOWN, 1, 17},
        {"left click on the about text", wxEVT_LEFT_DOWN, 0, 6},
        {"left click at the right end", wxEVT_LEFT_DOWN, -1, 6},
        {"right click on the status text", wxEVT_RIGHT_DOWN, 1, 6},
        {"release on the status text", wxEVT_LEFT_UP, 1, 6},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        RecordingPelto3Dlg* frame = Make(false, 6);
        auto* banner = dynamic_cast<VhwxBannerBottomPane*>(Find(frame, 10208));
        ASSERT_NE(banner, nullptr);
        frame->SetSize(wxSize(1000, 800));
        banner->Show();
        banner->SetStatusText("2 jobs waiting");
        VhwxShowAndPaint(frame);
        // The area of the status text must exist before its centre can be clicked, so the test
        // waits for a rectangle that is not empty and fails here if none appears.
        ASSERT_TRUE(VhwxSettleUntil([&] { return !banner->GetHotRect(1).IsEmpty(); }));
        // The right end is a single pixel 3 in from the edge: in a client area 900 wide it lies at
        // x = 897.
        const wxRect area = row.area >= 0
                                ? banner->GetHotRect(row.area)
                                : wxRect(banner->GetClientSize().x - 3, 1, 1, 1);
        wxMouseEvent event(row.type);
        event.SetEventObject(banner);
        // Clicks the centre: an area at x = 400 that is 120 wide is hit at 460. For the single
        // pixel, half of 1 rounds down to 0 and the point is the pixel itself.
        event.SetPosition(area.GetPosition() + wxPoint(area.width / 2, area.height / 2));
        event.m_leftDown = row.type == wxEVT_LEFT_DOWN;
        banner->GetEventHandler()->ProcessEvent(event);
        EXPECT_EQ(frame->GetCurrentPage(), row.page);
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }
}

TEST_F(VhwxPelto3DlgEventsTest, TheTaskLinksReachTheCommandHandlerAndOtherLinksGoOn)
{
    struct Row
    {
        int id;
        int page;
    };
    RecordingPelto3Dlg* frame = Make(false, 6);
    // One frame serves all rows, so the page carries over. Id 25007 leads from page 17 back to 0,
    // and the last two ids expect page 0 to stay.
    for (const Row& row : {Row{10524, 16}, Row{10526, 18}, Row{10528, 17}, Row{25007, 0},
                           Row{10514, 0}, Row{10517, 0}})
    {
        SCOPED_TRACE(row.id);
        wxHyperlinkEvent link(frame, row.id, "https://link.example/");
        frame->GetEventHandler()->ProcessEvent(link);
        EXPECT_EQ(frame->GetCurrentPage(), row.page);
    }
    VhwxDialogScript script;
    // The answer has to be in place before the link is processed, because the preferences dialog
    // is opened from within that call and nobody is there to close it.
    script.ThenReturn(wxID_CANCEL);
    wxHyperlinkEvent preferences(frame, 25008, "https://link.example/");
    frame->GetEventHandler()->ProcessEvent(preferences);
    ASSERT_EQ(script.GetShown().size(), 1u) << "the preferences open";
}

TEST_F(VhwxPelto3DlgEventsTest, MovingTheFrameStoresNoGeometry)
{
    RecordingPelto3Dlg* frame = Make(false, 6);
    VhwxPrefs().SetValue("GUI/Pelto3Dlg", "");
    wxMoveEvent move(wxPoint(40, 50), frame->GetId());
    move.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(move);
    EXPECT_TRUE(VhwxPrefs().GetValue("GUI/Pelto3Dlg", "").IsEmpty());
    // The counterpart to the move: a resize does write the value, so the empty one above is not
    // just a preference that never gets stored.
    wxSizeEvent size(wxSize(900, 700), frame->GetId());
    frame->GetEventHandler()->ProcessEvent(size);
    EXPECT_FALSE(VhwxPrefs().GetValue("GUI/Pelto3Dlg", "").IsEmpty()) << "a resize stores it";
}

TEST_F(VhwxPelto3DlgEventsTest, AButtonPictureComesOnlyFromAnExistingFileOntoABitmapButton)
{
    RecordingPelto3Dlg* frame = Make(false, 6);
    auto* button = dynamic_cast<wxBitmapButton*>(Find(frame, 10266));
    ASSERT_NE(button, nullptr);
    // Kept for comparison, since a missing file must leave the old picture in place and not clear
    // it.
    const wxBitmap before = button->GetBitmapLabel();
    frame->SetButtonImage(10266, "NoSuchPicture.png");
    EXPECT_TRUE(SameImage(button->GetBitmapLabel(), before));
    // The second button is a plain one: given a file that does exist, it must keep its label and
    // take no picture.
    const wxString label = dynamic_cast<wxButton*>(Find(frame, 10261))->GetLabel();
    frame->SetButtonImage(10261, "HelpBtn.png");
    EXPECT_EQ(dynamic_cast<wxButton*>(Find(frame, 10261))->GetLabel(), label);
    EXPECT_FALSE(dynamic_cast<wxButton*>(Find(frame, 10261))->GetBitmapLabel().IsOk());

    frame->SetButtonImage(10266, "HelpBtn.png");
    wxImage picture;
    // The test loads the same file by itself and compares pixels, so a picture that is merely
    // different from the old one is not enough. The name is relative and depends on the working
    // directory.
    ASSERT_TRUE(picture.LoadFile("HelpBtn.png", wxBITMAP_TYPE_PNG));
    EXPECT_TRUE(SameImage(button->GetBitmapLabel(), wxBitmap(picture)));
}

TEST_F(VhwxPelto3DlgEventsTest, TheUpdateCheckClosesTheSplashAndHidesTheTaskPanelWhileItRuns)
{
    for (const bool partner : {false, true})
    {
        SCOPED_TRACE(partner ? "partner" : "standard");
        RecordingPelto3Dlg* frame = Make(partner);
        VhwxPelto3SlidePanel* panel = frame->GetSlidePanel();
        // A partner frame has no task panel, a standard one has; the pointer is used below only
        // for the standard frame.
        ASSERT_EQ(panel != nullptr, !partner);
        VhwxShowSplash(0)->Show();
        ASSERT_NE(VhwxPeltoSplashDlg::GetCurrent(), nullptr);
        // All three start as true, the opposite of what is expected, so a hook that never ran
        // cannot pass for a success.
        bool splashDuring = true, shownDuring = true, wantedDuring = true;
        size_t checks = 0;
        // The hook takes the place of the check and samples the state in the middle of it, which
        // could not be seen once CheckForUpdate has returned. It refers to locals of this loop and
        // is therefore taken out right after the call.
        const VhUpdateCheckHook previous = VhSetUpdateCheckHook(
            [&](const VhUpdateCheckCall&)
            {
                ++checks;
                splashDuring = VhwxPeltoSplashDlg::GetCurrent() != nullptr;
                shownDuring = panel->IsShown();
                wantedDuring = panel->IsWantedShown();
            });
        frame->CheckForUpdate(false);
        VhSetUpdateCheckHook(previous);
        if (partner)
        {
            EXPECT_EQ(checks, 0u);
            EXPECT_NE(VhwxPeltoSplashDlg::GetCurrent(), nullptr) << "the splash stays";
            // The partner frame left the splash open, so it is closed here to keep it from
            // reaching into whatever runs next.
            VhwxPeltoSplashDlg::CloseCurrent();
        }
        else
        {
            ASSERT_EQ(checks, 1u);
            EXPECT_FALSE(splashDuring) << "closed before the check";
            EXPECT_FALSE(shownDuring);
            EXPECT_FALSE(wantedDuring);
            EXPECT_TRUE(panel->IsWantedShown()) << "wanted again afterwards";
            EXPECT_TRUE(panel->IsShown());
            EXPECT_EQ(VhwxPeltoSplashDlg::GetCurrent(), nullptr);
        }
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }
}

TEST_F(VhwxPelto3DlgEventsTest, ActivationSlidesTheOpenTaskPanelClosedButOnTheHomePage)
{
    RecordingPelto3Dlg* frame = Make(false, 6);
    VhwxPelto3SlidePanel* panel = frame->GetSlidePanel();
    ASSERT_NE(panel, nullptr);
    frame->SetSize(wxSize(1000, 800));
    VhwxShowAndPaint(frame);
    // The panel's motion is driven tick by tick; a request while it moves is ignored.
    const auto tickUntil = [&](int state)
    {
        // The limit of 1000 ticks keeps a panel that never reaches the state from hanging the
        // test; the caller checks the state afterwards.
        for (int tick = 0; tick < 1000 && panel->GetState() != state; ++tick)
        {
            wxTimer timer;
            wxTimerEvent event(timer);
            panel->OnTimer(event);
        }
    };
    const auto open = [&]
    {
        // The printer row leaves the panel closing, and a request to open would be ignored in that
        // state, so the motion is first run to its end.
        if (panel->GetState() == VhwxSliderPanel::kClosing) tickUntil(VhwxSliderPanel::kClosed);
        panel->Slide(true);
        tickUntil(VhwxSliderPanel::kOpen);
        return panel->GetState() == VhwxSliderPanel::kOpen;
    };
    // On a task page the panel gives way to the page; on the home page it is the page's menu.
    struct Row
    {
        const char* name;
        int page;
        int state;
    };
    for (const Row& row : {Row{"printer page", 6, VhwxSliderPanel::kClosing},
                           Row{"home page", 0, VhwxSliderPanel::kOpen}})
    {
        SCOPED_TRACE(row.name);
        frame->ShowPage(row.page);
        ASSERT_TRUE(open());
        // The panel must really be on the screen before the activation, or its state would say
        // nothing about a visible panel.
        ASSERT_TRUE(VhwxSettleUntil([&] { return panel->IsShownOnScreen(); }));
        Activate(frame, true);
        // No tick follows the activation, so a panel told to close is still at kClosing here and
        // not yet at kClosed.
        EXPECT_EQ(panel->GetState(), row.state);
    }
    frame->ShowPage(6);
    // Inactive while the frame is off the screen.
    ASSERT_TRUE(open());
    Activate(frame, false);
    EXPECT_EQ(panel->GetState(), VhwxSliderPanel::kOpen) << "the frame is on the screen";
    frame->Hide();
    // The same event as before with only the frame's visibility changed, which shows that
    // visibility decides the outcome.
    Activate(frame, false);
    EXPECT_EQ(panel->GetState(), VhwxSliderPanel::kClosing);
}

TEST_F(VhwxPelto3DlgEventsTest, ClosingHidesTheTaskPanelWithItsWishCleared)
{
    RecordingPelto3Dlg* frame = Make();
    VhwxPelto3SlidePanel* panel = frame->GetSlidePanel();
    ASSERT_NE(panel, nullptr);
    // Sets the wish first, so that finding it cleared below is the effect of the close.
    frame->ShowSlidePanel(true);
    wxCloseEvent close(wxEVT_CLOSE_WINDOW, frame->GetId());
    close.SetEventObject(frame);
    // A close that can be refused leaves the frame alive, so the panel can still be examined
    // afterwards.
    close.SetCanVeto(true);
    frame->GetEventHandler()->ProcessEvent(close);
    EXPECT_FALSE(panel->IsWantedShown());
    EXPECT_FALSE(panel->IsShown());
}
