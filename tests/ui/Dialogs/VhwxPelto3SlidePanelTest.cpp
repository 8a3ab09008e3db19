/*
 * Checks the sliding task panel and the info bubble that fades in beside it, with time under the
 * test's control. The replaced sleep function advances a counter and notes the bubble's alpha at
 * each pause, and the panel's clock reads that same counter, so a fade gives the same list of
 * alphas on every run. Open builds the panel and ticks it fully open; the mouse helpers then call
 * its handler directly. Commands that reach the owner frame are collected by id, and drawing is
 * checked by rendering the bubble into an image and locating the red text.
 */
#include "VhwxPelto3SlidePanel.h"

#include "VhSystem.h"
#include "VhwxCustomButton.h"
#include "VhwxPixelTestSupport.h"
#include "VhwxTestToolkit.h"

#include <gtest/gtest.h>

#include <wx/filefn.h>
#include <wx/frame.h>
#include <wx/hyperlink.h>
#include <wx/generic/hyperlink.h>
#include <wx/stattext.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace
{
class VhwxPelto3SlidePanelTest : public testing::Test
{
protected:
    void SetUp() override
    {
        VhwxStartToolkit([] { return new wxApp; });
        // The handler list belongs to the whole process, so the handler is added only if an
        // earlier test has not done so.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
        // The working directory is shared by the whole process; it is kept here so that TearDown
        // can restore it.
        m_Folder = wxGetCwd();
        wxSetWorkingDirectory(VH_TEST_DATA_DIR "/../../ui/Layouts/images");
        // Wide enough for the bubble beside the panel at its own size.
        m_Frame = new wxFrame(nullptr, wxID_ANY, "owner", wxPoint(100, 50), wxSize(1150, 600));
        // Button and hyperlink events are command events, which travel up from the panel's
        // controls to the frame. Both kinds land in one list, so a test can check their order too.
        m_Frame->Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) { m_Commands.push_back(event.GetId()); });
        m_Frame->Bind(wxEVT_HYPERLINK, [this](wxHyperlinkEvent& event) { m_Commands.push_back(event.GetId()); });
        m_Frame->Show();
        // Each pause of the fade lets the test's clock run on by its length.
        m_Sleep = VhSystem::SetSleepFunction([this](int32_t milliseconds) {
            m_Now += uint32_t(milliseconds);
            // A pause before Open has made a panel is noted as -1, which keeps it apart from a
            // real alpha.
            m_Alphas.push_back(m_Panel ? m_Panel->GetInfoAlpha() : -1);
        });
    }
    void TearDown() override
    {
        // The replaced function captures this fixture, so it must be gone before the fixture is.
        VhSystem::SetSleepFunction(m_Sleep);
        m_Frame->Destroy();
        // Destroy only queues the frame for deletion; the idle pass carries it out while the
        // fixture that the event handlers and the clock refer to still exists.
        wxTheApp->ProcessIdle();
        wxSetWorkingDirectory(m_Folder);
    }

    // The panel as the main window makes it, fully open.
    VhwxPelto3SlidePanel* Open(bool popups = true)
    {
        // The frame is the parent and deletes the panel along with itself, so the fixture holds a
        // plain pointer and does not delete it.
        m_Panel = new VhwxPelto3SlidePanel(m_Frame, wxID_ANY);
        // This clock moves only when the replaced sleep function is called, so real time spent in
        // a test does not affect a fade.
        m_Panel->SetClock([this] { return m_Now; });
        m_Panel->Prepare();
        m_Panel->SetPopups(popups);
        m_Panel->Slide(true);
        // An interval of 10 and a duration of 100 make ten ticks for a full slide. Calling the
        // handler directly does without a running timer and an event loop.
        for (int tick = 0; tick < 10; ++tick)
        {
            // Needed only because a timer event is constructed from a timer; it is not started.
            wxTimer timer;
            wxTimerEvent event(timer);
            m_Panel->OnTimer(event);
        }
        VhwxSettle();
        return m_Panel;
    }

    // The mouse at the centre of a window of the panel, or at a point of the panel.
    void MoveTo(int id)
    {
        const wxWindow* button = m_Panel->FindWindow(id);
        // A failure here returns from this helper alone; the calling test carries on.
        ASSERT_NE(button, nullptr);
        // The centre goes through screen coordinates because a button's own coordinates say
        // nothing about where it lies in the panel, while the mouse handler takes a point relative
        // to the panel.
        const wxPoint screen = button->ClientToScreen(wxPoint(button->GetSize().x / 2,
                                                              button->GetSize().y / 2));
        MoveToPoint(m_Panel->ScreenToClient(screen));
    }
    void MoveToPoint(const wxPoint& point)
    {
        // Leaves only the alphas of this one move in the list, so an empty list afterwards means
        // that the move caused no pause and therefore no fade.
        m_Alphas.clear();
        wxMouseEvent move(wxEVT_MOTION);
        move.SetPosition(point);
        // The whole fade runs inside this call, pausing through the replaced sleep function, so
        // its alphas are complete on return.
        m_Panel->OnMouse(move);
    }

    wxString m_Folder;
    wxFrame* m_Frame = nullptr;
    VhwxPelto3SlidePanel* m_Panel = nullptr;
    std::vector<int> m_Commands;
    // In milliseconds. The starting value matters less than the differences, which come from the
    // pauses alone.
    uint32_t m_Now = 5000;
    std::vector<int> m_Alphas;
    VhSystem::SleepFunction m_Sleep;
};

// Ties a task's button to the separate static text that carries its caption.
struct TaskRow
{
    int button, label;
    const char* caption;
};

const TaskRow kTasks[] = {
    {10514, 10515, "Create a new Printer profile"}, {10517, 10518, "from ICC"},
    {10519, 10520, "by Edit"},                      {10521, 10522, "Parvane"},
    {10524, 10525, "ColorMatch"},                   {10526, 10527, "Profilemanager"},
    {10528, 10529, "Batch Profiling"},
};

// Counts from one end to the other, both included, in the direction of the step's sign. An end the
// step does not hit is left out: Range(1, 10, 4) gives 1, 5, 9. A step of 0 must not be passed, as
// the loop could then run forever.
std::vector<int> Range(int from, int to, int step)
{
    std::vector<int> values;
    for (int value = from; step > 0 ? value <= to : value >= to; value += step)
        values.push_back(value);
    return values;
}
} // namespace

TEST_F(VhwxPelto3SlidePanelTest, HoldsTheTasksUnderThreeHeadersAndTheLinksInItsFooter)
{
    VhwxPelto3SlidePanel* panel = Open();
    EXPECT_EQ(panel->GetInterval(), 10);
    EXPECT_EQ(panel->GetDuration(), 100);
    // A tenth of the full width per tick matches the ten ticks that Open sends.
    EXPECT_EQ(panel->GetStep(), panel->GetFullSize().x / 10);
    EXPECT_EQ(panel->GetState(), VhwxSliderPanel::kOpen);
    EXPECT_EQ(panel->GetRequestedAlpha(), 240);
    const struct
    {
        int id;
        const char* title;
    } headers[] = {{10513, "Headline1Label"}, {10516, "Headline2Label"}, {10523, "Headline4Label"}};
    for (const auto& header : headers)
    {
        // The cast gives null both for a missing window and for one of another type, so one check
        // covers both.
        auto* strip = dynamic_cast<VhwxSliderPanelHeader*>(panel->FindWindow(header.id));
        ASSERT_NE(strip, nullptr) << header.id;
        EXPECT_EQ(strip->GetTitle(), header.title);
        EXPECT_EQ(strip->GetSize().y, 35);
    }
    ASSERT_NE(panel->GetFooter(), nullptr);
    EXPECT_EQ(panel->GetFooter()->GetId(), 10530);
    EXPECT_EQ(panel->GetFooter()->GetSize().y, 20);
    for (const TaskRow& task : kTasks)
    {
        SCOPED_TRACE(task.button);
        auto* button = dynamic_cast<VhwxBitmapButtonBase*>(panel->FindWindow(task.button));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->GetSize(), wxSize(64, 64));
        EXPECT_TRUE(button->GetNormalBitmap().IsOk());
        auto* label = dynamic_cast<wxStaticText*>(panel->FindWindow(task.label));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->GetLabel(), task.caption);
        EXPECT_EQ(label->GetForegroundColour(), wxColour(0, 43, 71));
    }
    const struct
    {
        int id;
        const char* text;
    } links[] = {{25007, "Home"}, {25008, "Preferences"}};
    for (const auto& row : links)
    {
        SCOPED_TRACE(row.text);
        auto* link = dynamic_cast<wxGenericHyperlinkCtrl*>(panel->FindWindow(row.id));
        ASSERT_NE(link, nullptr);
        // FindWindow searches nested windows too, so finding the link through the panel does not
        // yet show that it sits in the footer.
        EXPECT_EQ(link->GetParent(), panel->GetFooter());
        EXPECT_EQ(link->GetLabel(), row.text);
        // One colour for all three states keeps the text from changing when the mouse is over the
        // link or after it was used.
        EXPECT_EQ(link->GetNormalColour(), *wxWHITE);
        EXPECT_EQ(link->GetHoverColour(), *wxWHITE);
        EXPECT_EQ(link->GetVisitedColour(), *wxWHITE);
        EXPECT_EQ(link->GetBackgroundColour(), wxColour(0, 43, 71));
        EXPECT_EQ(link->GetURL(), "");
    }
}

TEST_F(VhwxPelto3SlidePanelTest, ATaskButtonSlidesThePanelOutAndALinkLeavesItIn)
{
    VhwxPelto3SlidePanel* panel = Open();
    // The link goes first because it leaves the panel open; the task button would already have
    // started it closing.
    wxHyperlinkEvent link(panel->FindWindow(25008), 25008, wxString());
    panel->FindWindow(25008)->GetEventHandler()->ProcessEvent(link);
    EXPECT_EQ(m_Commands, std::vector<int>{25008});
    EXPECT_EQ(panel->GetState(), VhwxSliderPanel::kOpen);

    wxWindow* button = panel->FindWindow(10514);
    wxCommandEvent click(wxEVT_BUTTON, 10514);
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(m_Commands, (std::vector<int>{25008, 10514}));
    // Closing and not yet closed: the slide advances by timer ticks, and this test delivers none
    // after the click.
    EXPECT_EQ(panel->GetState(), VhwxSliderPanel::kClosing);
}

TEST_F(VhwxPelto3SlidePanelTest, WithPopupsOffTheMouseNeverShowsTheBubble)
{
    VhwxPelto3SlidePanel* panel = Open(false);
    MoveTo(10514);
    EXPECT_FALSE(panel->GetInfoPanel()->IsShown());
    EXPECT_EQ(panel->GetInfoAlpha(), 0);
    // No pause at all, so a fade was not even started at an alpha that cannot be seen.
    EXPECT_TRUE(m_Alphas.empty());
}

TEST_F(VhwxPelto3SlidePanelTest, TheBubbleFadesInOverATaskAndOutOffTheButtons)
{
    // Each key is an info name followed by Text, Color or Pos and the number of the text. Some are
    // left out on purpose: the second text has no colour or position, and the device link entry
    // has only its first text, so the fallbacks can be checked.
    const VhwxScopedLanguage language({{"PrinterProfilingBgText1", "Printer profiles"},
                                       {"PrinterProfilingBgColor1", "255 0 0"},
                                       {"PrinterProfilingBgPos1", "100 50"},
                                       {"PrinterProfilingBgText2", "from measurements"},
                                       {"DLProfilingBgText1", "Device links"}});
    VhwxPelto3SlidePanel* panel = Open();
    VhwxPelto3SliderInfoPanel* bubble = panel->GetInfoPanel();
    ASSERT_NE(bubble, nullptr);
    EXPECT_FALSE(bubble->IsShown());

    MoveTo(10514);
    EXPECT_TRUE(bubble->IsShown());
    EXPECT_EQ(bubble->GetSize(), wxSize(630, 250)) << "the size of PrinterProfilingBg.png";
    EXPECT_EQ(bubble->GetText1(), "Printer profiles");
    EXPECT_EQ(bubble->GetColour1(), wxColour(255, 0, 0));
    EXPECT_EQ(bubble->GetPosition1(), wxPoint(100, 50));
    EXPECT_EQ(bubble->GetText2(), "from measurements");
    EXPECT_EQ(bubble->GetColour2(), wxColour(0, 0, 0));
    // Without an entry in the table the position falls back to the middle of the picture's width:
    // 630 / 2 = 315.
    EXPECT_EQ(bubble->GetPosition2(), wxPoint(315, 223));
    // A step of the clock's 25 ms a pause; the first round has no time behind it yet and moves
    // by the least step of 1.
    std::vector<int> in = Range(1, 251, 25);
    // From 251 another 25 would give 276, so the last step is cut to the requested 254.
    in.push_back(254);
    EXPECT_EQ(m_Alphas, in);
    EXPECT_EQ(bubble->GetRequestedAlpha(), 254);

    // Another task: its texts at once, no fade at the full alpha.
    MoveTo(10517);
    EXPECT_EQ(bubble->GetText1(), "Device links");
    // The fallback position, not the (100, 50) of the task shown before: values missing from the
    // table are not carried over from the previous task.
    EXPECT_EQ(bubble->GetPosition1(), wxPoint(315, 188));
    EXPECT_TRUE(m_Alphas.empty());

    // Off the buttons: down to 0, then hidden, since without a compositing window manager a
    // transparent window still shows.
    MoveToPoint(wxPoint(2, 2));
    // The way down mirrors the way up: 254 loses 1 in the first round to give 253, then 25 a pause
    // down to 3, and the last step stops at 0 instead of going below it.
    std::vector<int> out = Range(253, 3, -25);
    out.push_back(0);
    EXPECT_EQ(m_Alphas, out);
    EXPECT_EQ(bubble->GetRequestedAlpha(), 0);
    EXPECT_FALSE(bubble->IsShown());
    EXPECT_EQ(bubble->GetText1(), "Device links") << "the last texts stay loaded";

    // The texts centred on their points, drawn over the picture.
    MoveTo(10514);
    // Drawn into an image of its own, so neither the window's alpha nor the desktop behind it
    // affects the pixels.
    const wxImage image = VhwxRenderPixels(wxSize(630, 250), *wxWHITE,
                                           [&](wxDC& dc) { bubble->DrawContent(dc); });
    VhwxSaveScreenshot(image, "slide-panel-bubble");
    // The bounds start inside out. If no red pixel is found, right stays at -1 and the assertion
    // below stops the test before a meaningless centre is computed.
    int left = 630, right = -1, top = 250, bottom = -1;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 630; ++x)
            if (VhwxPixel(image, x, y) == wxColour(255, 0, 0))
            {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, 0) << "the first text";
    // The middle of the red box stands for the middle of the text. The tolerance of 3 pixels
    // allows for letter shapes that do not fill their box evenly.
    EXPECT_NEAR((left + right) / 2.0, 100.0, 3.0);
    EXPECT_NEAR((top + bottom) / 2.0, 50.0, 3.0);

    // Sliding out hides the bubble at once.
    panel->Slide(false);
    EXPECT_FALSE(bubble->IsShown());
}

// Every task button brings up its own task's texts, the first and the last among them.
TEST_F(VhwxPelto3SlidePanelTest, EachTaskButtonShowsItsOwnTasksTexts)
{
    struct TaskBubbleRow
    {
        int button;
        const char* infoKey;
    };
    const TaskBubbleRow rows[] = {
        {10514, "PrinterProfilingBg"}, {10517, "DLProfilingBg"}, {10519, "DLEditingBg"},
        {10521, "DLInkSaveBg"},        {10524, "ColorMatchBg"},  {10526, "ProfileManagerBg"},
        {10528, "BatchBg"},
    };
    // These vectors own the strings that the table's pointers refer to, so they must outlive the
    // language object below.
    std::vector<std::string> keys;
    std::vector<std::string> values;
    for (const TaskBubbleRow& row : rows)
    {
        keys.push_back(std::string(row.infoKey) + "Text1");
        values.push_back(std::string("about ") + row.infoKey);
    }
    std::vector<std::pair<const char*, const char*>> texts;
    // A second loop, because pointers are taken only once both vectors have stopped growing.
    // Taking them while filling would leave some dangling, since a growing vector moves its
    // strings and short ones keep their characters inside the object.
    for (size_t i = 0; i < keys.size(); ++i)
        texts.emplace_back(keys[i].c_str(), values[i].c_str());
    const VhwxScopedLanguage language(texts);
    VhwxPelto3SlidePanel* panel = Open();
    VhwxPelto3SliderInfoPanel* bubble = panel->GetInfoPanel();
    ASSERT_NE(bubble, nullptr);
    for (const TaskBubbleRow& row : rows)
    {
        SCOPED_TRACE(row.infoKey);
        MoveTo(row.button);
        EXPECT_TRUE(bubble->IsShown());
        EXPECT_EQ(bubble->GetText1(), std::string("about ") + row.infoKey);
    }
}

TEST_F(VhwxPelto3SlidePanelTest, BesideANarrowMainWindowTheBubbleShrinksToStayInsideIt)
{
    const VhwxScopedLanguage language({{"PrinterProfilingBgText1", "Printer profiles"},
                                       {"PrinterProfilingBgColor1", "255 0 0"},
                                       {"PrinterProfilingBgPos1", "100 50"}});
    // Narrowed and settled before the panel is opened, so that the bubble's room is measured
    // against the final width of the frame.
    m_Frame->SetSize(wxSize(1000, 600));
    VhwxSettle();
    VhwxPelto3SlidePanel* panel = Open();
    VhwxPelto3SliderInfoPanel* bubble = panel->GetInfoPanel();
    MoveTo(10514);
    ASSERT_TRUE(bubble->IsShown());
    const int right = m_Frame->ClientToScreen(wxPoint(m_Frame->GetClientSize().x, 0)).x;
    // The panel's position is used as a screen coordinate here, as a top-level window reports it,
    // so that it can be compared with the frame's right edge on the screen.
    const int left = panel->GetPosition().x + panel->GetSize().x + VhwxSliderInfoPanel::kGap;
    EXPECT_EQ(left + bubble->GetSize().x, right) << "the room beside the panel, no more";
    const double scale = bubble->GetScale();
    ASSERT_LT(scale, 1.0);
    EXPECT_NEAR(bubble->GetSize().y, 250 * scale, 1.0) << "the picture keeps its proportions";
    // Scaling is applied when drawing and not to the stored point. At a scale of 0.8, for
    // instance, the point stays (100, 50) while the text is centred on (80, 40).
    EXPECT_EQ(bubble->GetPosition1(), wxPoint(100, 50)) << "the language table's point stays";

    const wxSize size = bubble->GetSize();
    const wxImage image =
        VhwxRenderPixels(size, *wxWHITE, [&](wxDC& dc) { bubble->DrawContent(dc); });
    int first = size.x, last = -1, top = size.y, bottom = -1;
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x)
            if (VhwxPixel(image, x, y) == wxColour(255, 0, 0))
            {
                first = std::min(first, x);
                last = std::max(last, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_GE(last, 0) << "the first text";
    EXPECT_NEAR((first + last) / 2.0, 100 * scale, 3.0);
    EXPECT_NEAR((top + bottom) / 2.0, 50 * scale, 3.0);
}

TEST_F(VhwxPelto3SlidePanelTest, AMissingPictureFadesTheBubbleOutAndAHalfReadPositionKeepsTheRest)
{
    const VhwxScopedLanguage language({{"DLProfilingBgPos1", "42"}, {"BatchBgPos2", "7 8"}});
    VhwxPelto3SlidePanel* panel = Open();
    VhwxPelto3SliderInfoPanel* bubble = panel->GetInfoPanel();
    // Called directly, with no mouse involved, so that the return value can be checked: false
    // without a picture of that name, true with one.
    EXPECT_FALSE(bubble->SetInfo("NoSuchInfo"));
    EXPECT_FALSE(bubble->IsShown());
    EXPECT_TRUE(bubble->SetInfo("DLProfilingBg"));
    // A half-read entry differs from a missing one: y stays 0 here, while BatchBg, with no first
    // position in the table, gets the fallback (315, 188) below.
    EXPECT_EQ(bubble->GetPosition1(), wxPoint(42, 0)) << "the unread number keeps its value";
    EXPECT_TRUE(bubble->SetInfo("BatchBg"));
    EXPECT_EQ(bubble->GetPosition1(), wxPoint(315, 188));
    EXPECT_EQ(bubble->GetPosition2(), wxPoint(7, 8));
    panel->Show(false);
    EXPECT_FALSE(bubble->IsShown()) << "hiding the panel hides the bubble";
}

// Where two task buttons lie over each other, the one tested first gives the bubble its texts,
// whichever of them was moved onto the other.
TEST_F(VhwxPelto3SlidePanelTest, OverlappingButtonsShowTheTextsOfTheOneTestedFirst)
{
    struct OverlapRow
    {
        const char* name;
        int moved;
        int onto;
        const char* shown;
    };
    // The first two rows swap the moved button and its target and still expect the same texts. The
    // order of testing does not follow the ids either: 10528 wins over 10526, yet 10514 wins over
    // 10517.
    const OverlapRow rows[] = {
        {"batch onto the profile manager", 10528, 10526, "BatchBg"},
        {"the profile manager onto batch", 10526, 10528, "BatchBg"},
        {"device link onto printer", 10517, 10514, "PrinterProfilingBg"},
        {"colour match onto ink saving", 10524, 10521, "DLInkSaveBg"},
    };
    const VhwxScopedLanguage language({{"BatchBgText1", "about batch"},
                                       {"ProfileManagerBgText1", "about the profile manager"},
                                       {"PrinterProfilingBgText1", "about printer profiles"},
                                       {"DLProfilingBgText1", "about device links"},
                                       {"DLInkSaveBgText1", "about ink saving"},
                                       {"ColorMatchBgText1", "about colour matching"}});
    // Holds only the winners. A row expecting another info name needs an entry here, or at()
    // throws.
    const std::map<std::string, std::string> about = {
        {"BatchBg", "about batch"},
        {"PrinterProfilingBg", "about printer profiles"},
        {"DLInkSaveBg", "about ink saving"}};
    VhwxPelto3SlidePanel* panel = Open();
    VhwxPelto3SliderInfoPanel* bubble = panel->GetInfoPanel();
    ASSERT_NE(bubble, nullptr);
    for (const OverlapRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        wxWindow* moved = panel->FindWindow(row.moved);
        const wxWindow* onto = panel->FindWindow(row.onto);
        ASSERT_NE(moved, nullptr);
        ASSERT_NE(onto, nullptr);
        const wxPoint home = moved->GetPosition();
        // Move takes a position relative to the parent, so the target's screen position is
        // converted for the moved button's own parent.
        moved->Move(moved->GetParent()->ScreenToClient(onto->GetScreenPosition()));
        VhwxSettle();
        // With equal positions and the common size of 64 by 64, the point that MoveTo picks lies
        // in both buttons, so only the order of testing decides.
        ASSERT_EQ(moved->GetScreenPosition(), onto->GetScreenPosition());
        MoveTo(row.onto);
        EXPECT_TRUE(bubble->IsShown());
        EXPECT_EQ(bubble->GetText1(), about.at(row.shown));
        // Put back so that the next row overlaps no buttons but its own pair.
        moved->Move(home);
        VhwxSettle();
    }
}

// A button holds the points of its rectangle, from its top left pixel to its bottom right one.
TEST_F(VhwxPelto3SlidePanelTest, AButtonHoldsTheCornersOfItsRectangleAndNoPointBeyond)
{
    struct CornerRow
    {
        const char* name;
        // The point: the button's top left pixel moved by (dx, dy), and by its width or height
        // where asked.
        int dx, dy;
        bool plusWidth, plusHeight;
        bool shown;
    };
    // With a button 64 pixels wide at x, "bottom right" gives x - 1 + 64 = x + 63, the last column
    // inside, and "right of it" gives x + 64, the first one outside. The same holds for the
    // height.
    const CornerRow rows[] = {
        {"top left", 0, 0, false, false, true},     {"bottom right", -1, -1, true, true, true},
        {"left of it", -1, 0, false, false, false}, {"above it", 0, -1, false, false, false},
        {"right of it", 0, 0, true, false, false},  {"below it", 0, 0, false, true, false},
    };
    VhwxPelto3SlidePanel* panel = Open();
    VhwxPelto3SliderInfoPanel* bubble = panel->GetInfoPanel();
    ASSERT_NE(bubble, nullptr);
    const wxWindow* button = panel->FindWindow(10514);
    ASSERT_NE(button, nullptr);
    const wxRect area(button->GetScreenPosition(), button->GetSize());
    for (const CornerRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Every row starts with the bubble faded out, so a bubble shown afterwards was brought up
        // by this row's point and not left over from the row before.
        MoveToPoint(wxPoint(2, 2));
        ASSERT_FALSE(panel->ButtonContainsPoint(10514, panel->ClientToScreen(wxPoint(2, 2))));
        const wxPoint screen(area.x + row.dx + (row.plusWidth ? area.width : 0),
                             area.y + row.dy + (row.plusHeight ? area.height : 0));
        // The point is checked twice: by the hit test in screen coordinates, then through the
        // mouse handler in panel coordinates.
        EXPECT_EQ(panel->ButtonContainsPoint(10514, screen), row.shown);
        MoveToPoint(panel->ScreenToClient(screen));
        EXPECT_EQ(bubble->IsShown(), row.shown);
    }
}

// Only a panel that is fully open shows the bubble: not while it slides out or in.
TEST_F(VhwxPelto3SlidePanelTest, APanelOnTheMoveShowsNoBubble)
{
    VhwxPelto3SlidePanel* panel = Open();
    VhwxPelto3SliderInfoPanel* bubble = panel->GetInfoPanel();
    ASSERT_NE(bubble, nullptr);
    // Without a tick after it the panel stays in the closing state, with its buttons still there
    // to be pointed at.
    panel->Slide(false);
    ASSERT_EQ(panel->GetState(), VhwxSliderPanel::kClosing);
    MoveTo(10514);
    EXPECT_FALSE(bubble->IsShown());
    // Shows that the move did not start a fade, which the hidden bubble alone would not prove.
    EXPECT_TRUE(m_Alphas.empty());
}
