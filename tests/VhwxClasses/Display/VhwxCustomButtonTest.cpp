/*
 * Feeds mouse events to custom-drawn buttons and checks the state, the clicks and the pictures
 * that result. Most tests put a button on the fixture's frame, pass it a sequence through Send and
 * read the outcome at once, without a visible window; the screenshot and the real pointer need the
 * frame on screen. A click climbs as a command event from the button to the frame, whose handler
 * stores the id in m_Clicks. The toolkit has to run before the frame is created, so SetUp starts
 * it first.
 */
#include "VhwxCustomButton.h"

#include "VhTestDisplay.h"
#include "VhwxApp.h"
#include "VhwxTestToolkit.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

#include <string>
#include <vector>

namespace
{
// The enumerators index kTypes in Send by their value, so both lists must keep the same order:
// Down is 2 and picks wxEVT_LEFT_DOWN.
enum class Mouse
{
    Enter,
    Leave,
    Down,
    Up
};

class VhwxCustomButtonTest : public testing::Test
{
protected:
    void SetUp() override
    {
        VhwxStartToolkit([] { return new VhwxApp; });
        m_Frame = new wxFrame(nullptr, wxID_ANY, "buttons", wxPoint(50, 50), wxSize(320, 120));
        m_Frame->SetBackgroundColour(wxColour(240, 240, 240));
        // Button events propagate to parent windows, so this one handler hears each button of a
        // test without a binding of its own.
        m_Frame->Bind(wxEVT_BUTTON,
                      [this](wxCommandEvent& event) { m_Clicks.push_back(event.GetId()); });
    }
    void TearDown() override { m_Frame->Destroy(); }

    // Mouse events as the toolkit delivers them to the button.
    static void Send(wxWindow* button, const std::vector<Mouse>& sequence)
    {
        for (const Mouse mouse : sequence)
        {
            static const wxEventType kTypes[] = {wxEVT_ENTER_WINDOW, wxEVT_LEAVE_WINDOW,
                                                 wxEVT_LEFT_DOWN, wxEVT_LEFT_UP};
            // The position is not set and stays at (0, 0), so a sequence tells where the pointer
            // is by Enter and Leave alone.
            wxMouseEvent event(kTypes[int(mouse)]);
            event.SetEventObject(button);
            event.SetId(button->GetId());
            // ProcessEvent runs the handlers before it returns, so callers can check state and
            // clicks without an event loop.
            button->GetEventHandler()->ProcessEvent(event);
        }
    }

    static wxBitmap Solid(int width, int height, unsigned char grey)
    {
        wxImage image(width, height);
        image.SetRGB(wxRect(0, 0, width, height), grey, grey, grey);
        return wxBitmap(image);
    }

    // Gives -1 for an invalid bitmap, a value outside 0..255, so a missing picture fails the
    // comparison instead of passing as black.
    static int RedAt(const wxBitmap& bitmap, int x, int y)
    {
        return bitmap.IsOk() ? bitmap.ConvertToImage().GetRed(x, y) : -1;
    }

    wxFrame* m_Frame = nullptr;
    std::vector<int> m_Clicks;
};
} // namespace

TEST_F(VhwxCustomButtonTest, MouseSequencesClickOnlyWhenReleasedOverTheButton)
{
    struct Row
    {
        const char* name;
        int value;
        bool enabled;
        std::vector<Mouse> sequence;
        size_t clicks;
        int state;
    };
    using enum Mouse;
    // A release counts as a click when the pointer is over the button, even if the press happened
    // elsewhere, as in the third row. A value of 1 changes the resting state to kPressed, so
    // leaving or releasing does not lead back to kNormal.
    const Row rows[] = {
        {"press and release inside", 0, true, {Enter, Down, Up}, 1, VhwxCustomButton::kNormal},
        {"press, leave, release", 0, true, {Enter, Down, Leave, Up}, 0, VhwxCustomButton::kNormal},
        {"press outside, enter, release", 0, true, {Enter, Up}, 1, VhwxCustomButton::kNormal},
        {"hover stays until leaving", 0, true, {Enter}, 0, VhwxCustomButton::kHover},
        {"pressed is shown while held", 0, true, {Enter, Down}, 0, VhwxCustomButton::kPressed},
        {"a button that is on rests pressed",
         1,
         true,
         {Enter, Down, Leave},
         0,
         VhwxCustomButton::kPressed},
        {"a button that is on clicks", 1, true, {Enter, Down, Up}, 1, VhwxCustomButton::kPressed},
        {"disabled ignores clicks",
         0,
         false,
         {Enter, Down, Up, Leave},
         0,
         VhwxCustomButton::kDisabled},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        m_Clicks.clear();
        auto* button = new VhwxCustomButton(m_Frame, 10300, wxSize(60, 24), "Go", 0);
        button->SetValue(row.value);
        button->Enable(row.enabled);
        Send(button, row.sequence);
        EXPECT_EQ(m_Clicks.size(), row.clicks);
        if (!m_Clicks.empty())
        {
            EXPECT_EQ(m_Clicks[0], 10300);
        }
        EXPECT_EQ(button->GetState(), row.state);
        EXPECT_EQ(button->GetValue(), row.value) << "the mouse never changes the value";
        button->Destroy();
    }
}

TEST_F(VhwxCustomButtonTest, EnablingMovesBetweenDisabledAndNormal)
{
    auto* button = new VhwxCustomButton(m_Frame, wxID_ANY, wxSize(60, 24), "Go", 0);
    // The hover comes first so that kNormal after enabling again proves that the old hover is not
    // restored.
    Send(button, {Mouse::Enter});
    button->Enable(false);
    EXPECT_EQ(button->GetState(), VhwxCustomButton::kDisabled);
    Send(button, {Mouse::Enter});
    EXPECT_EQ(button->GetState(), VhwxCustomButton::kDisabled) << "entering keeps it disabled";
    button->Enable(true);
    EXPECT_EQ(button->GetState(), VhwxCustomButton::kNormal);
    EXPECT_EQ(button->GetMinSize(), wxSize(60, 24));
    EXPECT_EQ(button->GetName(), "control");
    EXPECT_TRUE(button->IsKindOf(wxCLASSINFO(VhwxCustomButton)));
}

TEST_F(VhwxCustomButtonTest, ForwardedMouseEventsReachTheParent)
{
    struct Row
    {
        const char* name;
        int kind;
        Mouse mouse;
        bool reachesParent;
    };
    // Each kept row sets the flag of the other event, which shows that the two flags work
    // independently rather than as one switch.
    const Row rows[] = {
        {"enter forwarded", VhwxCustomButton::kForwardEnter, Mouse::Enter, true},
        {"enter kept", VhwxCustomButton::kForwardLeave, Mouse::Enter, false},
        {"leave forwarded", VhwxCustomButton::kForwardLeave, Mouse::Leave, true},
        {"leave kept", VhwxCustomButton::kForwardEnter, Mouse::Leave, false},
    };
    int reached = 0;
    // Mouse events are not command events and do not climb to the parent by themselves, so a count
    // of 1 has to come from the button's forwarding.
    m_Frame->Bind(wxEVT_ENTER_WINDOW, [&](wxMouseEvent&) { ++reached; });
    m_Frame->Bind(wxEVT_LEAVE_WINDOW, [&](wxMouseEvent&) { ++reached; });
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        reached = 0;
        auto* button = new VhwxCustomButton(m_Frame, wxID_ANY, wxSize(60, 24), "Go", row.kind);
        Send(button, {row.mouse});
        EXPECT_EQ(reached, row.reachesParent ? 1 : 0);
        button->Destroy();
    }
}

TEST_F(VhwxCustomButtonTest, StatePicturesAreDerivedFromTheNormalOne)
{
    auto* button = new VhwxBitmapButton(m_Frame, wxID_HELP, wxDefaultSize, Solid(24, 20, 100));
    EXPECT_EQ(button->GetMinSize(), wxSize(24, 20)) << "the default size is the picture's";
    EXPECT_EQ(RedAt(button->GetNormalBitmap(), 3, 3), 100);
    EXPECT_EQ(RedAt(button->GetPressedBitmap(), 3, 3), 72);
    EXPECT_EQ(RedAt(button->GetHoverBitmap(), 3, 3), 130);
    // Red stays at 100 as in the normal picture; the alpha channel checked next is what sets the
    // disabled one apart.
    EXPECT_EQ(RedAt(button->GetDisabledBitmap(), 3, 3), 100);
    EXPECT_TRUE(button->GetDisabledBitmap().ConvertToImage().HasAlpha());

    struct Row
    {
        const char* name;
        int value;
        std::vector<Mouse> sequence;
        bool enabled;
        int shownRed;
    };
    // A button that is on ignores hover: the last row expects the pressed 72, not the 130 of
    // hovering.
    const Row rows[] = {
        {"normal", 0, {}, true, 100},
        {"hover", 0, {Mouse::Enter}, true, 130},
        {"pressed", 0, {Mouse::Enter, Mouse::Down}, true, 72},
        {"on shows pressed", 1, {}, true, 72},
        {"on and hovered shows pressed", 1, {Mouse::Enter}, true, 72},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        auto* shown = new VhwxBitmapButton(m_Frame, wxID_ANY, wxDefaultSize, Solid(24, 20, 100));
        shown->SetValue(row.value);
        Send(shown, row.sequence);
        EXPECT_EQ(RedAt(shown->GetStateBitmap(), 3, 3), row.shownRed);
        shown->Destroy();
    }
}

TEST_F(VhwxCustomButtonTest, GivenPicturesAreScaledToAnExplicitSize)
{
    // The pictures follow the order normal, disabled, pressed, hover. Their greys 10, 20, 30 and
    // 40 tell them apart after scaling, so a mix-up of slots would show.
    auto* button = new VhwxBitmapButton(m_Frame, wxID_ANY, wxSize(32, 16), Solid(8, 8, 10),
                                        Solid(4, 4, 20), Solid(64, 64, 30), Solid(2, 2, 40));
    for (const wxBitmap* bitmap : {&button->GetNormalBitmap(), &button->GetDisabledBitmap(),
                                   &button->GetPressedBitmap(), &button->GetHoverBitmap()})
        EXPECT_EQ(bitmap->GetSize(), wxSize(32, 16));
    EXPECT_EQ(RedAt(button->GetDisabledBitmap(), 1, 1), 20);
    EXPECT_EQ(RedAt(button->GetPressedBitmap(), 1, 1), 30);
    EXPECT_EQ(RedAt(button->GetHoverBitmap(), 1, 1), 40);
    button->SetNormalBitmap(wxNullBitmap);
    EXPECT_EQ(RedAt(button->GetNormalBitmap(), 1, 1), 10) << "an invalid picture is ignored";

    // With neither a picture nor a size there is nothing to derive a minimum from, so it is 0x0
    // and the state picture stays invalid.
    auto* empty = new VhwxBitmapButton(m_Frame, wxID_ANY, wxDefaultSize, wxNullBitmap);
    EXPECT_EQ(empty->GetMinSize(), wxSize(0, 0));
    EXPECT_FALSE(empty->GetStateBitmap().IsOk());
}

TEST_F(VhwxCustomButtonTest, ScreenshotOfTheFourStates)
{
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    wxImage picture(48, 48);
    for (int y = 0; y < 48; ++y)
    {
        for (int x = 0; x < 48; ++x)
            picture.SetRGB(x, y, 40 + 4 * x, 80 + 2 * y, 200);
    }
    std::vector<VhwxBitmapButton*> buttons;
    for (int i = 0; i < 4; ++i)
    {
        buttons.push_back(
            new VhwxBitmapButton(m_Frame, wxID_ANY, wxDefaultSize, wxBitmap(picture)));
        sizer->Add(buttons.back(), 0, wxALL, 10);
    }
    // The first button gets no events, so the row reads normal, hover, pressed, disabled, the
    // order in the file name.
    Send(buttons[1], {Mouse::Enter});
    Send(buttons[2], {Mouse::Enter, Mouse::Down});
    buttons[3]->Enable(false);
    m_Frame->SetSizer(sizer);
    m_Frame->Layout();
    VhwxShowAndPaint(m_Frame);
    EXPECT_TRUE(VhTestDisplay().SaveScreenshot(VH_TEST_BINARY_DIR
                                               "/buttons-normal-hover-pressed-disabled.png"));
}

TEST_F(VhwxCustomButtonTest, RealPointerClicksOnceWhenPressedAndReleasedInside)
{
    auto* button = new VhwxCustomButton(m_Frame, 10301, wxSize(60, 24), "Go", 0);
    // The second child also keeps the frame from stretching a lone child over its whole client
    // area, and at x = 100 it lies clear of the first, which is 60 wide.
    auto* other = new VhwxCustomButton(m_Frame, 10302, wxSize(60, 24), "Other", 0);
    other->Move(100, 0);
    m_Frame->Show();
    VhwxSettle();
    wxUIActionSimulator pointer;
    pointer.MouseMove(button->GetScreenRect().GetPosition() + wxPoint(10, 10));
    // Simulated input arrives through the event loop, so each step waits for its effect before the
    // next one is sent.
    VhwxSettleUntil([button] { return button->GetState() == VhwxCustomButton::kHover; });
    pointer.MouseDown();
    VhwxSettleUntil([button] { return button->GetState() == VhwxCustomButton::kPressed; });
    EXPECT_EQ(button->GetState(), VhwxCustomButton::kPressed);
    pointer.MouseUp();
    VhwxSettleUntil([this] { return !m_Clicks.empty(); });
    EXPECT_EQ(m_Clicks, std::vector<int>{10301});
    EXPECT_EQ(button->GetState(), VhwxCustomButton::kNormal) << "a release ends the hover too";
}
