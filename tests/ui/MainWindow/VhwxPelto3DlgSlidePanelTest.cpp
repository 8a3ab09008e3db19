/*
 * Steps the sliding task panel of the main window through opening, closing and hiding, and checks
 * its state beside the page shown. Time is replaced by direct timer calls and dialogs by scripted
 * answers, so each state can be checked right after the action that causes it. Actions enter as
 * menu or button events, or as direct calls on the frame.
 */
#include "VhwxPelto3DlgFixture.h"

#include "VhwxBook.h"
#include "VhwxPelto3SlidePanel.h"
#include "VhwxPrefs.h"

#include <wx/filedlg.h>

namespace
{
class VhwxPelto3DlgSlidePanelTest : public VhwxPelto3DlgTest
{
protected:
    void TearDown() override
    {
        // One test turns this preference off. It is put back so that later tests find popups on,
        // which the first test expects as the default.
        VhwxPrefs().SetBool("PrefsViewOptions/DoShowPopups", true);
        VhwxPelto3DlgTest::TearDown();
    }

    static void Tick(VhwxPelto3SlidePanel* panel, int ticks)
    {
        for (int tick = 0; tick < ticks; ++tick)
        {
            // The timer is never started; it only serves to build the event, and OnTimer is called
            // directly.
            wxTimer timer;
            wxTimerEvent event(timer);
            panel->OnTimer(event);
        }
    }

    static void Menu(wxWindow* frame, int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(event);
    }
};
} // namespace

TEST_F(VhwxPelto3DlgSlidePanelTest, OnlyTheStandardEditionHasTheTaskPanel)
{
    RecordingPelto3Dlg* partner = Make(true);
    EXPECT_EQ(partner->GetSlidePanel(), nullptr);
    // With no panel to act on, both calls must still pass without a crash.
    partner->ShowSlidePanel(true);
    partner->ShowPage(0);

    RecordingPelto3Dlg* frame = Make();
    VhwxPelto3SlidePanel* panel = frame->GetSlidePanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetParent(), frame);
    EXPECT_EQ(panel->GetOwner(), frame->FindWindow(10201)) << "the home button";
    EXPECT_EQ(panel->GetFullSize().y, frame->GetPageBook()->GetSize().y);
    EXPECT_GT(panel->GetFullSize().x, 0);
    EXPECT_TRUE(panel->GetPopups()) << "by default";
}

TEST_F(VhwxPelto3DlgSlidePanelTest, ItSlidesOpenOnTheHomePageAndATaskButtonSlidesItOutToItsPage)
{
    RecordingPelto3Dlg* frame = Make();
    VhwxPelto3SlidePanel* panel = frame->GetSlidePanel();
    ASSERT_EQ(frame->GetCurrentPage(), 0);
    EXPECT_EQ(panel->GetState(), VhwxSliderPanel::kOpening);
    EXPECT_TRUE(panel->IsMarkedOpen());
    EXPECT_FALSE(panel->IsTaskPageShown());
    // Ten ticks are enough for a whole slide, in or out.
    Tick(panel, 10);
    EXPECT_EQ(panel->GetState(), VhwxSliderPanel::kOpen);
    EXPECT_TRUE(panel->IsShown());

    struct Row
    {
        int button, page;
    };
    // Each row pairs a task button with the page it must open.
    const Row rows[] = {{10514, 6}, {10517, 1}, {10519, 4}, {10521, 10},
                        {10524, 16}, {10526, 18}, {10528, 17}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.button);
        wxWindow* button = panel->FindWindow(row.button);
        ASSERT_NE(button, nullptr);
        wxCommandEvent click(wxEVT_BUTTON, row.button);
        click.SetEventObject(button);
        // The page changes at once, while the panel is still closing; the ticks below only finish
        // the slide.
        button->GetEventHandler()->ProcessEvent(click);
        EXPECT_EQ(frame->GetCurrentPage(), row.page);
        EXPECT_EQ(panel->GetState(), VhwxSliderPanel::kClosing);
        EXPECT_TRUE(panel->IsTaskPageShown());
        Tick(panel, 10);
        EXPECT_EQ(panel->GetState(), VhwxSliderPanel::kClosed);
        EXPECT_FALSE(panel->IsShown());
        // The home button brings it back.
        Menu(frame, 10201);
        EXPECT_EQ(panel->GetState(), VhwxSliderPanel::kOpening);
        // The panel is fully open again, so the next row starts from the same state as the first.
        Tick(panel, 10);
    }
    // Going to page 0 with the panel already open must not start a new slide, but it clears the
    // task page mark.
    frame->ShowPage(0);
    EXPECT_EQ(panel->GetState(), VhwxSliderPanel::kOpen);
    EXPECT_FALSE(panel->IsTaskPageShown());
}

TEST_F(VhwxPelto3DlgSlidePanelTest, PreferencesLeaveThePanelInAndPassOnThePopupsChoice)
{
    RecordingPelto3Dlg* frame = Make();
    VhwxPelto3SlidePanel* panel = frame->GetSlidePanel();
    Tick(panel, 10);
    VhwxDialogScript script;
    // The function runs in place of the dialog: it changes the preference as a user would, then
    // answers OK. The frame must hand the new value to the panel afterwards.
    script.Then([](wxDialog&) {
        VhwxPrefs().SetBool("PrefsViewOptions/DoShowPopups", false);
        return int(wxID_OK);
    });
    Menu(frame, 25008);
    ASSERT_EQ(script.GetShown().size(), 1u);
    EXPECT_EQ(panel->GetState(), VhwxSliderPanel::kOpen);
    EXPECT_FALSE(panel->GetPopups());
}

TEST_F(VhwxPelto3DlgSlidePanelTest, ThePanelStaysAwayWhileTheSupportDataDialogIsOpen)
{
    RecordingPelto3Dlg* frame = Make();
    VhwxPelto3SlidePanel* panel = frame->GetSlidePanel();
    Tick(panel, 10);
    // Starting at true means the check below passes only if the script really saw the panel
    // hidden.
    bool shownDuringDialog = true;
    VhwxDialogScript script;
    script.Then([&](wxDialog&) {
        shownDuringDialog = panel->IsShown();
        return int(wxID_CANCEL);
    });
    Menu(frame, 34);
    ASSERT_EQ(script.GetShown().size(), 1u);
    EXPECT_FALSE(shownDuringDialog);
    // The wish to show the panel is kept apart from its visibility, so it outlasts the dialog and
    // brings the panel back. ShowSlidePanel(false) below clears both.
    EXPECT_TRUE(panel->IsWantedShown());
    EXPECT_TRUE(panel->IsShown()) << "back after a cancelled dialog";
    frame->ShowSlidePanel(false);
    EXPECT_FALSE(panel->IsWantedShown());
    EXPECT_FALSE(panel->IsShown());
}
