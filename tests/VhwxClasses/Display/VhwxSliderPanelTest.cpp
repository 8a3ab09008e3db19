/*
 * Tests the sliding panel, its header and footer strips and its info bubble without waiting for
 * real time. TestSliderPanel takes its clock from m_Now and Tick calls OnTimer directly, so a test
 * moves the panel tick by tick and passes a delay by adding to m_Now. Make returns a prepared
 * panel, Slide starts a motion, and TicksToEnd drives it until the state is kOpen or kClosed. The
 * strip tests draw into a bitmap and check single pixels.
 */
#include "VhwxSliderPanel.h"

#include "VhTestSupport.h"
#include "VhwxPixelTestSupport.h"
#include "VhwxTestToolkit.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/filefn.h>
#include <wx/frame.h>
#include <wx/hyperlink.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{
// A panel with one button as content, a fixed full size, a clock of the test's and its place at
// a fixed point.
class TestSliderPanel : public VhwxSliderPanel
{
public:
    TestSliderPanel(wxWindow* parent, int interval, int duration, const wxSize& full)
        : VhwxSliderPanel(parent, wxID_ANY, interval, duration)
    {
        SetMaxSize(full);
        // The clock reads m_Now when it is called, so a test moves time by assigning to the field.
        // The lambda holds this and must not be used after the panel is gone.
        SetClock([this] { return m_Now; });
    }

    wxSizer* CreateContent(wxWindow* window) override
    {
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        // The click test expects exactly this id at the owner. The button is a child of the given
        // window and is deleted with it.
        m_Button = new wxButton(window, 4711, "Task");
        sizer->Add(m_Button);
        return sizer;
    }
    wxPoint GetSlidePosition() override { return wxPoint(40, 30); }

    void Tick()
    {
        // Calling the handler directly needs no event loop and no waiting. The panel's real timer
        // may be running meanwhile, but it can fire just while a test lets events be processed.
        wxTimerEvent event(m_Timer);
        OnTimer(event);
    }
    // Ticks until the motion ends; fails after a bound, so a stalled motion cannot hang the test.
    int TicksToEnd()
    {
        for (int ticks = 1; ticks <= 1000; ++ticks)
        {
            Tick();
            // The state is read after the tick, so the tick that completes the motion is counted,
            // and a panel already at rest reports 1.
            if (GetState() == kOpen || GetState() == kClosed) return ticks;
        }
        ADD_FAILURE() << "the motion never ends";
        return -1;
    }

    uint32_t m_Now = 1000;
    wxButton* m_Button = nullptr;
};

class VhwxSliderPanelTest : public testing::Test
{
protected:
    void SetUp() override
    {
        VhwxStartToolkit([] { return new wxApp; });
        // AddHandler takes ownership, and the handler list outlives a single test, so the lookup
        // prevents a second PNG handler from being added by the next one.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
        m_Frame = new wxFrame(nullptr, wxID_ANY, "owner", wxPoint(0, 0), wxSize(400, 300));
        // Command events travel up to the parents, so this sees a click made inside a panel unless
        // the panel keeps it to itself.
        m_Frame->Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) { m_Clicks.push_back(event.GetId()); });
    }
    void TearDown() override
    {
        // Destroy just marks a frame for deletion; the idle processing that follows deletes it, so
        // no windows are left over for the next test.
        m_Frame->Destroy();
        wxTheApp->ProcessIdle();
    }

    TestSliderPanel* Make(int interval = 10, int duration = 100, const wxSize& full = {300, 400})
    {
        auto* panel = new TestSliderPanel(m_Frame, interval, duration, full);
        panel->Prepare();
        return panel;
    }

    wxFrame* m_Frame = nullptr;
    std::vector<int> m_Clicks;
};

void Click(wxButton* button)
{
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    // The event starts at the button and carries it as its source, as a real click does, so it
    // passes through the panel on its way to the frame.
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}
} // namespace

TEST_F(VhwxSliderPanelTest, OpensInTenTicksFadingInAndClosesTheSameWay)
{
    TestSliderPanel* panel = Make();
    EXPECT_EQ(panel->GetState(), VhwxSliderPanel::kClosed);
    // 300 pixels in 100 ms with a tick each 10 ms makes ten ticks of 30 pixels.
    EXPECT_EQ(panel->GetStep(), 30);
    EXPECT_FALSE(panel->IsShown());
    panel->Slide(true);
    EXPECT_EQ(panel->GetState(), VhwxSliderPanel::kOpening);
    EXPECT_TRUE(panel->GetTimer().IsRunning());
    for (int tick = 1; tick <= 10; ++tick)
    {
        SCOPED_TRACE(tick);
        panel->Tick();
        EXPECT_EQ(panel->GetCurrentWidth(), 30 * tick);
        EXPECT_EQ(panel->GetSize(), wxSize(30 * tick, 400));
        // The opacity grows with the width: 240 * 30 / 300 = 24 after the first tick and 240 when
        // the panel is fully open.
        EXPECT_EQ(panel->GetRequestedAlpha(), 240 * 30 * tick / 300);
        EXPECT_EQ(panel->GetState(), tick < 10 ? VhwxSliderPanel::kOpening : VhwxSliderPanel::kOpen);
        EXPECT_TRUE(panel->IsShown()) << "shown from the first tick on";
        EXPECT_EQ(panel->GetPosition(), wxPoint(40, 30));
    }
    // The timer is examined after one extra tick, not at the moment the panel becomes open.
    panel->Tick();
    EXPECT_FALSE(panel->GetTimer().IsRunning()) << "an open panel without auto close rests";
    EXPECT_EQ(panel->GetState(), VhwxSliderPanel::kOpen);

    panel->Slide(false);
    EXPECT_EQ(panel->GetState(), VhwxSliderPanel::kClosing);
    for (int tick = 1; tick <= 10; ++tick)
    {
        SCOPED_TRACE(tick);
        panel->Tick();
        EXPECT_EQ(panel->GetCurrentWidth(), 300 - 30 * tick);
        EXPECT_EQ(panel->GetState(), tick < 10 ? VhwxSliderPanel::kClosing : VhwxSliderPanel::kClosed);
    }
    EXPECT_FALSE(panel->IsShown());
    // 24 belongs to a width of 30, the last one before the panel closed. The tick that brings the
    // width to 0 does not lower it further.
    EXPECT_EQ(panel->GetRequestedAlpha(), 24) << "a closed panel keeps its last transparency";
}

TEST_F(VhwxSliderPanelTest, ARequestWhileMovingIsIgnored)
{
    TestSliderPanel* panel = Make();
    panel->Slide(true);
    panel->Tick();
    // The request is dropped and not queued: the nine remaining ticks still end in kOpen, and
    // closing needs a new request.
    panel->Slide(false);
    EXPECT_EQ(panel->GetState(), VhwxSliderPanel::kOpening);
    EXPECT_EQ(panel->TicksToEnd(), 9);
    EXPECT_EQ(panel->GetState(), VhwxSliderPanel::kOpen);
    panel->Slide(false);
    panel->Tick();
    panel->Slide(true);
    EXPECT_EQ(panel->GetState(), VhwxSliderPanel::kClosing);
    panel->Slide(false);
    EXPECT_EQ(panel->TicksToEnd(), 9);
    EXPECT_EQ(panel->GetState(), VhwxSliderPanel::kClosed);
    panel->Slide(false);
    EXPECT_EQ(panel->GetState(), VhwxSliderPanel::kClosed) << "closing a closed panel: nothing";
}

TEST_F(VhwxSliderPanelTest, EveryMotionEndsWhateverWidthAndTimes)
{
    // A step is at least one pixel, and a slide at least one tick.
    struct Row
    {
        const char* name;
        int interval, duration, width;
        int step, ticks;
    };
    // With 10 ms ticks in 100 ms, a width of 9 would give a step of 0, so the step is raised to 1
    // and nine ticks are enough. A width of 305 gives a step of 30: ten ticks reach 300 and an
    // eleventh covers the last 5 pixels. A duration of 5 ms is less than one tick and counts as
    // one, so the step is the full 300.
    const Row rows[] = {
        {"width of one pixel a tick", 10, 100, 10, 1, 10},
        {"narrower than the ticks", 10, 100, 9, 1, 9},
        {"duration equal to the interval", 10, 10, 300, 300, 1},
        {"duration below the interval", 10, 5, 300, 300, 1},
        {"uneven division", 10, 100, 305, 30, 11},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        TestSliderPanel* panel = Make(row.interval, row.duration, wxSize(row.width, 50));
        EXPECT_EQ(panel->GetStep(), row.step);
        panel->Slide(true);
        EXPECT_EQ(panel->TicksToEnd(), row.ticks);
        // The last step is cut to what is left: for 305 the width must not end at 330.
        EXPECT_EQ(panel->GetCurrentWidth(), row.width);
        EXPECT_EQ(panel->GetRequestedAlpha(), 240);
        panel->Destroy();
    }
}

TEST_F(VhwxSliderPanelTest, AClickClosesThePanelAndStillReachesTheParent)
{
    struct Row
    {
        const char* name;
        bool closeOnCommand;
        int state;
    };
    const Row rows[] = {
        {"closing on commands", true, VhwxSliderPanel::kClosing},
        {"staying open", false, VhwxSliderPanel::kOpen},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // The rows share the fixture and its list, so a click from the previous row would
        // otherwise be counted again.
        m_Clicks.clear();
        TestSliderPanel* panel = Make();
        panel->SetCloseOnCommand(row.closeOnCommand);
        panel->Slide(true);
        panel->TicksToEnd();
        Click(panel->m_Button);
        EXPECT_EQ(panel->GetState(), row.state);
        // One entry means the click arrived at the frame once. A panel that reacts to the command
        // must still pass it on.
        EXPECT_EQ(m_Clicks, std::vector<int>{4711});
        panel->Destroy();
    }
}

TEST_F(VhwxSliderPanelTest, FollowingTheOwnerLeavesTheKeyboardWithIt)
{
    TestSliderPanel* panel = Make();
    panel->Slide(true);
    panel->TicksToEnd();
    // A field to take the owner's keys, right of the panel.
    auto* field = new wxTextCtrl(m_Frame, wxID_ANY, wxString(), wxPoint(350, 100), wxSize(40, -1));
    VhwxShowAndPaint(m_Frame);
    m_Frame->Raise();
    field->SetFocus();
    // Activation is granted by the window system at a later time, so the test waits for it. Keys
    // simulated earlier could go to another window.
    ASSERT_TRUE(VhwxSettleUntil([&] { return m_Frame->IsActive(); }));
    std::vector<std::string> reached;
    // Neither handler skips the event, so a key adds one entry that names the window it reached
    // first.
    m_Frame->Bind(wxEVT_CHAR_HOOK, [&](wxKeyEvent&) { reached.push_back("owner"); });
    panel->Bind(wxEVT_CHAR_HOOK, [&](wxKeyEvent&) { reached.push_back("panel"); });
    wxUIActionSimulator keyboard;
    // The owner has the keyboard before the panel follows it.
    keyboard.Char('j');
    // This first key is the control: it shows that simulated keys do reach the owner, so a change
    // after FollowParent can be blamed on that call.
    ASSERT_TRUE(VhwxSettleUntil([&] { return !reached.empty(); }));
    // The owner moved: the panel stands over it again.
    wxMoveEvent moved(wxPoint(0, 0));
    panel->FollowParent(moved);
    VhwxSettle();
    keyboard.Char('k');
    // Waiting for two entries makes sure that the second key has arrived and that the first alone
    // is not judged.
    ASSERT_TRUE(VhwxSettleUntil([&] { return reached.size() == 2; }));
    EXPECT_EQ(reached, (std::vector<std::string>{"owner", "owner"}));
    panel->Destroy();
}

TEST_F(VhwxSliderPanelTest, AnAutoClosingPanelClosesAfterItsDelayWithoutMouseActivity)
{
    TestSliderPanel* panel = Make();
    panel->SetAutoClose(true, 3000);
    panel->Slide(true);
    EXPECT_EQ(panel->TicksToEnd(), 10);
    EXPECT_TRUE(panel->GetTimer().IsRunning()) << "the timer watches the delay";
    // The comparison is strict: exactly 3000 ms after the last activity the panel stays open, and
    // it closes at 3001.
    panel->m_Now += 3000;
    panel->Tick();
    EXPECT_EQ(panel->GetState(), VhwxSliderPanel::kOpen) << "the delay itself keeps it open";
    wxMouseEvent move(wxEVT_MOTION);
    // Mouse activity restarts the delay. It happens at 4000 here, so the panel is still open at
    // 7000 and starts to close at 7001.
    panel->OnMouse(move);
    panel->m_Now += 3000;
    panel->Tick();
    EXPECT_EQ(panel->GetState(), VhwxSliderPanel::kOpen) << "measured from the last activity";
    panel->m_Now += 1;
    panel->Tick();
    EXPECT_EQ(panel->GetState(), VhwxSliderPanel::kClosing);
    // The tick that finds the delay over also takes the first closing step: 300 - 30 = 270.
    EXPECT_EQ(panel->GetCurrentWidth(), 270);
    // Across the wrap of the 32-bit clock the delay is still measured right.
    panel->TicksToEnd();
    panel->Slide(true);
    panel->TicksToEnd();
    panel->m_Now = 0xFFFFF000u;
    wxMouseEvent again(wxEVT_MOTION);
    panel->OnMouse(again);
    panel->m_Now = 0xFFFFF000u + 2000;
    panel->Tick();
    EXPECT_EQ(panel->GetState(), VhwxSliderPanel::kOpen);
    panel->m_Now = 0xFFFFF000u + 3001;
    panel->Tick();
    EXPECT_EQ(panel->GetState(), VhwxSliderPanel::kClosing);
}

TEST_F(VhwxSliderPanelTest, APanelWithoutFullSizeTakesItsNaturalSize)
{
    auto* panel = new TestSliderPanel(m_Frame, 10, 100, wxSize(-1, -1));
    panel->Prepare();
    // The size (-1, -1) sets no limit. The content is one button without a border, so the natural
    // size is the button's own best size.
    EXPECT_EQ(panel->GetFullSize(), panel->m_Button->GetBestSize());
    EXPECT_GT(panel->GetFullSize().x, 0);
}

TEST_F(VhwxSliderPanelTest, TheBubbleStandsBesideThePanelCentredOnIt)
{
    auto* panel = new TestSliderPanel(m_Frame, 10, 100, wxSize(300, 400));
    panel->SetSize(wxRect(500, 200, 300, 400));
    auto* bubble = new VhwxSliderInfoPanel(panel, wxID_ANY, wxDefaultPosition, wxSize(10, 10));
    EXPECT_TRUE(bubble->Prepare());
    EXPECT_EQ(bubble->GetRequestedAlpha(), 254);
    bubble->ShowBitmap(true, wxBitmap(150, 100));
    EXPECT_EQ(bubble->GetSize(), wxSize(150, 100));
    EXPECT_TRUE(bubble->IsShown());
    bubble->PlaceNextTo(panel);
    // The panel's right edge is at 500 + 300 = 800 and the bubble stands 31 pixels beyond it.
    // Vertically it is centred: 200 + (400 - 100) / 2 = 350.
    EXPECT_EQ(bubble->GetPosition(), wxPoint(831, 350));
    // Without a panel to stand beside, the bubble stays where it is.
    bubble->PlaceNextTo(nullptr);
    EXPECT_EQ(bubble->GetPosition(), wxPoint(831, 350));
    bubble->ShowBitmap(false, wxBitmap());
    EXPECT_EQ(bubble->GetSize(), wxSize(150, 100)) << "an empty bitmap keeps the picture";
    EXPECT_FALSE(bubble->IsShown());
}

TEST_F(VhwxSliderPanelTest, StripsPaintTheirColoursWithAndWithoutPictures)
{
    const wxColour brand(0, 43, 71);
    struct Row
    {
        const char* name;
        bool pictures;
    };
    const Row rows[] = {{"without the picture files", false}, {"with them", true}};
    // The working directory belongs to the whole process, so it is saved here and set back in the
    // loop, or later tests would run in the wrong folder.
    const wxString folder = wxGetCwd();
    const std::filesystem::path empty = VhTestFolder();
    VhwxHideProgramPictures(empty.string());
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        wxSetWorkingDirectory(row.pictures ? wxString(VH_TEST_DATA_DIR "/../../ui/Layouts/images")
                                           : wxString(empty.string()));
        auto* header = new VhwxSliderPanelHeader(m_Frame, 10513, wxSize(240, 35));
        auto* footer = new VhwxSliderPanelFooter(m_Frame, 10530, wxSize(240, 20));
        // The folder is restored before anything is drawn, yet the banner must show up below, so
        // the strips have to load their pictures while they are constructed.
        wxSetWorkingDirectory(folder);
        EXPECT_EQ(header->GetTitle(), "VhwxSliderPanelHeader");
        header->SetSize(240, 35);
        const wxImage strip =
            VhwxRenderPixels(wxSize(240, 35), *wxWHITE, [&](wxDC& dc) { header->Draw(dc); });
        // Column 5 lies left of the title and shows the background; row 34 is the lowest of the 35
        // rows, where the rainbow line runs.
        const wxColour left = VhwxPixel(strip, 5, 5);
        const wxColour bottomLeft = VhwxPixel(strip, 0, 34);
        if (row.pictures)
        {
            EXPECT_NE(VhwxColourText(left), VhwxColourText(brand)) << "the banner picture";
            EXPECT_GT(bottomLeft.Red(), 200) << "the rainbow line starts red";
            EXPECT_LT(bottomLeft.Blue(), 60);
        }
        else
        {
            EXPECT_EQ(VhwxColourText(left), VhwxColourText(brand));
            EXPECT_EQ(VhwxColourText(bottomLeft), VhwxColourText(brand));
            EXPECT_EQ(VhwxColourText(VhwxPixel(strip, 239, 34)), VhwxColourText(brand));
        }
        // The title, white, starts 10 pixels in.
        int firstWhite = -1;
        // The columns are searched from the left for the first pure white pixel, leaving out the
        // bottom row. The canvas starts white, so a strip that left its left edge unpainted would
        // be found at once, below 10. Without a white pixel the result stays -1 and fails the same
        // check.
        for (int x = 0; x < 240 && firstWhite < 0; ++x)
            for (int y = 0; y < 34; ++y)
                if (VhwxPixel(strip, x, y) == *wxWHITE)
                {
                    firstWhite = x;
                    break;
                }
        EXPECT_GE(firstWhite, 10);
        // A few pixels of play allow for the blank space a font may leave before the first letter.
        EXPECT_LE(firstWhite, 13);

        footer->SetSize(240, 20);
        const wxImage bottom =
            VhwxRenderPixels(wxSize(240, 20), *wxWHITE, [&](wxDC& dc) { footer->Draw(dc); });
        // Two opposite corners and the middle stand for the whole area. The footer must look the
        // same with and without the pictures.
        for (const wxPoint& point : {wxPoint(0, 0), wxPoint(239, 19), wxPoint(120, 10)})
            EXPECT_EQ(VhwxColourText(VhwxPixel(bottom, point.x, point.y)), VhwxColourText(brand));
        header->Destroy();
        footer->Destroy();
    }
}

TEST_F(VhwxSliderPanelTest, StripColoursComeFromTheLanguageTables)
{
    // The entries are set up before the strips exist, so they are found whether a strip looks up
    // its colours when it is constructed or when it draws.
    const VhwxScopedLanguage language({{"SliderHeaderBGColor", "10 20 30"},
                                       {"SliderHeaderFGColor", "200 100 50"},
                                       {"SliderFooterBGColor", "40 50 60"}});
    const wxString folder = wxGetCwd();
    VhwxHideProgramPictures(VhTestFolder().string());
    wxSetWorkingDirectory(VhTestFolder().string());
    auto* header = new VhwxSliderPanelHeader(m_Frame, 10513, wxSize(240, 35));
    auto* footer = new VhwxSliderPanelFooter(m_Frame, 10530, wxSize(240, 20));
    wxSetWorkingDirectory(folder);
    // This replaces the default title, which is the class name, with a short one that leaves the
    // right end of the strip free.
    header->SetTitle("Tasks");
    header->SetSize(240, 35);
    footer->SetSize(240, 20);
    const wxImage strip =
        VhwxRenderPixels(wxSize(240, 35), *wxWHITE, [&](wxDC& dc) { header->Draw(dc); });
    // Column 235 is far to the right of the short title, so it shows the bare background.
    EXPECT_EQ(VhwxColourText(VhwxPixel(strip, 235, 5)), "10 20 30");
    bool titleColour = false;
    // Smoothed letters blend into the background at their edges, so one pixel in the exact title
    // colour is enough. The search covers the columns from 10, where the title starts, to 79.
    for (int x = 10; x < 80 && !titleColour; ++x)
        for (int y = 0; y < 35; ++y)
            titleColour = titleColour || VhwxPixel(strip, x, y) == wxColour(200, 100, 50);
    EXPECT_TRUE(titleColour);
    const wxImage bottom =
        VhwxRenderPixels(wxSize(240, 20), *wxWHITE, [&](wxDC& dc) { footer->Draw(dc); });
    EXPECT_EQ(VhwxColourText(VhwxPixel(bottom, 5, 5)), "40 50 60");
}
