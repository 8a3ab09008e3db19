#include "VhwxColorPatchesExPane.h"

#include "VhCommandNames.h"
#include "VhwxApp.h"
#include "VhwxPatchTestSupport.h"
#include "VhwxPixelTestSupport.h"
#include "VhwxTestToolkit.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/panel.h>

#include <string>
#include <vector>

namespace
{
using namespace VhwxPatchFlags;
using CountingExPane = VhwxCountingGrid<VhwxColorPatchesExPane>;

const int kPartner = 77;

// What the engine received, without idle messages: command, value1, value2.
struct Sent
{
    int32_t command, value1, value2;
    bool operator==(const Sent&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Sent& sent)
{
    return out << "(" << sent.command << ", " << sent.value1 << ", " << sent.value2 << ")";
}

class VhwxColorPatchesExPaneTest : public testing::Test
{
protected:
    void SetUp() override
    {
        VhwxStartToolkit([] { return new VhwxApp; });
        VhwxApp::GetInstance();
        m_Engine = &VhBoundStubEngine();
        m_Frame = new wxFrame(nullptr, wxID_ANY, "grid", wxPoint(50, 50), wxSize(600, 400));
        m_Parent = new wxPanel(m_Frame);
        m_Frame->Show();
        // Ten patches of 50 x 50 in rows of five.
        m_Pane = MakePane(VhwxDistinctColours(10));
    }
    void TearDown() override { m_Frame->Destroy(); }

    CountingExPane* MakePane(const std::vector<wxColour>& colours, int partner = kPartner,
                             int flags = 0)
    {
        auto* pane = new CountingExPane(m_Parent, wxID_ANY, wxSize(250, 100), partner, flags);
        pane->SetBackgroundColour(*wxWHITE);
        pane->SetColors(VhwxColourRecords(colours), -5);
        return pane;
    }

    std::vector<Sent> Received()
    {
        std::vector<Sent> sent;
        for (const VhStubMessage& message : m_Engine->Received())
        {
            if (message.command == 0) continue;
            EXPECT_EQ(message.target, m_Pane->GetPartner());
            EXPECT_EQ(message.text, "");
            sent.push_back({message.command, message.value1, message.value2});
        }
        m_Engine->Reset();
        return sent;
    }

    static wxMouseEvent Mouse(wxEventType type, const wxPoint& at, bool alt = false,
                              bool leftDown = false)
    {
        wxMouseEvent event(type);
        event.SetPosition(at);
        event.m_altDown = alt;
        event.m_leftDown = leftDown;
        return event;
    }

    void Inject(wxEvent& event)
    {
        event.SetEventObject(m_Pane);
        m_Pane->GetEventHandler()->ProcessEvent(event);
    }

    void Move(const wxPoint& at, bool leftDown = false)
    {
        wxMouseEvent event = Mouse(wxEVT_MOTION, at, false, leftDown);
        Inject(event);
    }

    std::vector<std::string> MenuLabels(int flags)
    {
        m_Pane->SetMenuFlags(flags);
        std::vector<std::string> labels;
        const std::unique_ptr<wxMenu> menu = m_Pane->BuildPopupMenu();
        for (const wxMenuItem* item : menu->GetMenuItems())
            labels.push_back(item->IsSeparator()
                                 ? "-"
                                 : std::string(item->GetItemLabel().utf8_str().data()) + "#" +
                                       std::to_string(item->GetId()));
        return labels;
    }

    wxImage Render()
    {
        return VhwxRenderPixels(m_Pane->GetClientSize(), *wxWHITE,
                                [&](wxDC& dc) { static_cast<Drawer*>(m_Pane)->Draw(dc, 0); });
    }

    VhStubEngine* m_Engine = nullptr;
    wxFrame* m_Frame = nullptr;
    wxPanel* m_Parent = nullptr;
    CountingExPane* m_Pane = nullptr;
};
} // namespace

TEST_F(VhwxColorPatchesExPaneTest, MotionReportsEachNewPatchOnce)
{
    Move({25, 25});
    Move({30, 40});
    Move({75, 25});
    Move({125, 25});
    Move({126, 26});
    EXPECT_EQ(Received(),
              (std::vector<Sent>{
                  {VhColorSelection, 0, 0}, {VhColorSelection, 1, 0}, {VhColorSelection, 2, 0}}));
    EXPECT_EQ(m_Pane->GetHighlight(), 2);

    Move({175, 75}, true);
    wxMouseEvent leave = Mouse(wxEVT_LEAVE_WINDOW, {300, 75});
    Inject(leave);
    Inject(leave);
    EXPECT_EQ(Received(), (std::vector<Sent>{{VhColorSelection, 8, 1}, {VhColorSelection, -1, 0}}));
    EXPECT_EQ(m_Pane->GetHighlight(), -1);
}

TEST_F(VhwxColorPatchesExPaneTest, MotionOffThePatchesReportsNone)
{
    m_Pane->Destroy();
    m_Pane = MakePane(VhwxDistinctColours(8));
    Move({75, 75});
    Move({225, 75});
    EXPECT_EQ(Received(), (std::vector<Sent>{{VhColorSelection, 6, 0}, {VhColorSelection, -1, 0}}));
}

TEST_F(VhwxColorPatchesExPaneTest, AltAndNonInteractiveGridsPassEventsOn)
{
    struct Case
    {
        const char* name;
        wxEventType type;
        bool alt, interactive;
        bool skipped;
    };
    const Case cases[] = {
        {"motion with Alt", wxEVT_MOTION, true, true, true},
        {"wheel with Alt", wxEVT_MOUSEWHEEL, true, true, true},
        {"motion", wxEVT_MOTION, false, true, false},
        {"wheel", wxEVT_MOUSEWHEEL, false, true, false},
        {"motion, not interactive", wxEVT_MOTION, false, false, true},
        {"wheel, not interactive", wxEVT_MOUSEWHEEL, false, false, true},
        {"click, not interactive", wxEVT_LEFT_DOWN, false, false, true},
        {"double click, not interactive", wxEVT_LEFT_DCLICK, false, false, true},
        {"right click, not interactive", wxEVT_RIGHT_DOWN, false, false, true},
        {"right click without a popup", wxEVT_RIGHT_DOWN, false, true, true},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        m_Pane->SetInteractive(row.interactive);
        m_Pane->SetMenuFlags(0);
        wxMouseEvent event = Mouse(row.type, {75, 25}, row.alt);
        event.SetEventObject(m_Pane);
        if (row.type == wxEVT_MOTION) m_Pane->OnMotion(event);
        if (row.type == wxEVT_MOUSEWHEEL) m_Pane->OnMouseWheel(event);
        if (row.type == wxEVT_LEFT_DOWN) m_Pane->OnLeftDown(event);
        if (row.type == wxEVT_LEFT_DCLICK) m_Pane->OnLeftDClick(event);
        if (row.type == wxEVT_RIGHT_DOWN) m_Pane->OnRightDown(event);
        EXPECT_EQ(event.GetSkipped(), row.skipped);
        if (row.skipped)
        {
            EXPECT_TRUE(Received().empty());
        }
        Received();
        m_Pane->SetHighlight(-1);
    }
}

TEST_F(VhwxColorPatchesExPaneTest, ClicksSendSelectionThenStrip)
{
    wxMouseEvent click = Mouse(wxEVT_LEFT_DOWN, {75, 75});
    Inject(click);
    EXPECT_EQ(m_Pane->GetLastClickedPatch(), 6);
    wxMouseEvent twice = Mouse(wxEVT_LEFT_DCLICK, {175, 25});
    Inject(twice);
    EXPECT_EQ(Received(), (std::vector<Sent>{{VhColorSelection, 6, 1},
                                             {VhMeasureWinSelectedStrip, 6, 0},
                                             {VhColorSelection, 3, 2}}));
}

TEST_F(VhwxColorPatchesExPaneTest, PopupMenuItems)
{
    struct Case
    {
        const char* name;
        int flags;
        bool spectrum;
        std::vector<std::string> labels;
    };
    const Case cases[] = {
        {"enabled alone", 0x01, false, {}},
        {"edit and delete", 0x0B, false, {"Edit...#20000", "Delete#20001"}},
        {"all in order",
         0x7F,
         false,
         {"Edit...#20000", "Add#20002", "Delete#20001", "Cut#20003", "Copy#20004", "Paste#20005"}},
        {"spectrum needs edit", 0x05, true, {"Add#20002"}},
        {"spectrum after a separator", 0x03, true, {"Edit...#20000", "-", "Spectrum Dialog#20006"}},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        m_Engine->CallUI(VhSupportsCommand, 0, VhShowSpectrumWindow, row.spectrum ? "true" : "0",
                         0);
        EXPECT_EQ(m_Pane->IsSpectrumDialogAvailable(), row.spectrum);
        EXPECT_EQ(MenuLabels(row.flags), row.labels);
    }
    m_Engine->CallUI(VhSupportsCommand, 0, VhShowSpectrumWindow, "false", 0);
    m_Engine->CallUI(VhSupportsCommand, 0, 4600, "true", 0);
    EXPECT_FALSE(m_Pane->IsSpectrumDialogAvailable()) << "another window family";
    m_Engine->CallUI(VhSupportsCommand, kPartner, VhShowSpectrumWindow, "yes", 0);
    EXPECT_TRUE(m_Pane->IsSpectrumDialogAvailable());
    m_Engine->CallUI(VhSupportsCommand, kPartner + 1, VhShowSpectrumWindow, "0", 0);
    EXPECT_TRUE(m_Pane->IsSpectrumDialogAvailable()) << "addressed to another endpoint";
}

TEST_F(VhwxColorPatchesExPaneTest, MenuCommandsUseThePopupPosition)
{
    for (int id = 20000; id <= 20006; ++id)
    {
        SCOPED_TRACE(id);
        m_Pane->SetPopupPosition({75, 25});
        wxCommandEvent command(wxEVT_MENU, id);
        Inject(command);
        EXPECT_EQ(m_Pane->GetPopupPosition(), wxPoint(-1, -1));
        Inject(command);
        EXPECT_EQ(Received(), (std::vector<Sent>{{VhColorSelection, 1, id - 20000 + 3}}));
    }
    m_Pane->SetPopupPosition({260, 25});
    wxCommandEvent command(wxEVT_MENU, 20001);
    Inject(command);
    EXPECT_EQ(Received(), (std::vector<Sent>{{VhColorSelection, -1, 4}}));
}

TEST_F(VhwxColorPatchesExPaneTest, MarkSequence)
{
    wxColour colour;
    m_Engine->CallUI(VhColorMarkColors, kPartner, 0, "255 0 0 3 7", 0);
    ASSERT_TRUE(m_Pane->GetMarkColour(3, colour));
    EXPECT_EQ(colour, wxColour(255, 0, 0));
    ASSERT_TRUE(m_Pane->GetMarkColour(7, colour));
    EXPECT_EQ(colour, wxColour(255, 0, 0));

    m_Pane->SetMarks("255 0 0 5");
    EXPECT_FALSE(m_Pane->GetMarkColour(3, colour));
    EXPECT_FALSE(m_Pane->GetMarkColour(7, colour));
    ASSERT_TRUE(m_Pane->GetMarkColour(5, colour));
    EXPECT_EQ(colour, wxColour(255, 0, 0));

    m_Pane->SetMarks("0 0 255 5 x");
    ASSERT_TRUE(m_Pane->GetMarkColour(5, colour));
    EXPECT_EQ(colour, wxColour(0, 0, 255));
    ASSERT_TRUE(m_Pane->GetMarkColour(0, colour)) << "a token that is not a number reads as 0";
    m_Pane->SetMarks("");
    EXPECT_FALSE(m_Pane->GetMarkColour(5, colour));
}

TEST_F(VhwxColorPatchesExPaneTest, OutlineColours)
{
    struct Case
    {
        const char* name;
        wxColour patch;
        const char* marks; // null: the patch is highlighted
        wxColour outline;
    };
    const Case cases[] = {
        {"red mark on red", {255, 0, 0}, "255 0 0 2", {255, 127, 127}},
        {"white mark on white", {255, 255, 255}, "255 255 255 2", {127, 127, 127}},
        {"red mark on blue", {0, 0, 255}, "255 0 0 2", {255, 0, 0}},
        {"unmarked", {10, 20, 30}, "", {10, 20, 30}},
        {"highlight on white", {255, 255, 255}, nullptr, {0, 0, 0}},
        {"highlight on dark", {40, 40, 40}, nullptr, {255, 255, 255}},
        {"highlight at the threshold", {128, 128, 127}, nullptr, {255, 255, 255}},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        m_Pane->Destroy();
        std::vector<wxColour> colours = VhwxDistinctColours(10);
        colours[2] = row.patch;
        m_Pane = MakePane(colours);
        if (row.marks)
            m_Pane->SetMarks(row.marks);
        else
            m_Pane->SetHighlight(2);
        wxColour fill, outline;
        m_Pane->GetPatchColours(2, fill, outline);
        EXPECT_EQ(fill, row.patch);
        EXPECT_EQ(VhwxColourText(outline), VhwxColourText(row.outline));
        const wxImage image = Render();
        EXPECT_EQ(VhwxColourText(VhwxPixel(image, 100, 0)), VhwxColourText(row.outline));
        EXPECT_EQ(VhwxColourText(VhwxPixel(image, 149, 49)), VhwxColourText(row.outline));
        EXPECT_EQ(VhwxColourText(VhwxPixel(image, 125, 25)), VhwxColourText(row.patch));
    }
}

TEST_F(VhwxColorPatchesExPaneTest, HighlightRepaintsOnlyTwoPatches)
{
    m_Pane->ResetCounts();
    m_Engine->CallUI(VhColorSelection, kPartner, 1, "", 0);
    m_Pane->SetHighlight(1);
    m_Pane->SetHighlight(6);
    m_Pane->SetHighlight(42);
    EXPECT_EQ(m_Pane->GetHighlight(), 42);
    EXPECT_EQ(m_Pane->rects,
              (std::vector<wxRect>{
                  {50, 0, 50, 50}, {50, 0, 50, 50}, {50, 50, 50, 50}, {50, 50, 50, 50}}));
    EXPECT_EQ(m_Pane->layouts, 0);
}

TEST_F(VhwxColorPatchesExPaneTest, EngineScrollsToAPatch)
{
    m_Pane->Destroy();
    m_Pane = MakePane(VhwxDistinctColours(40));
    m_Pane->SetDisplayMode(1);
    m_Engine->CallUI(VhCustomCmd, kPartner, 0, "ScrollToPatch 38", 0);
    EXPECT_EQ(m_Pane->GetLastClickedPatch(), 38);
    int x = 0, y = 0;
    m_Pane->GetViewStart(&x, &y);
    EXPECT_GT(y, 0);
    EXPECT_TRUE(m_Pane->IsPatchVisible(38, nullptr));
    m_Engine->CallUI(VhCustomCmd, kPartner, 0, "ScrollToPatch none", 0);
    EXPECT_EQ(m_Pane->GetLastClickedPatch(), 0);
    m_Engine->CallUI(VhCustomCmd, kPartner, 0, "ScrollTo 12", 0);
    EXPECT_EQ(m_Pane->GetLastClickedPatch(), 0);
    EXPECT_TRUE(Received().empty());
}

TEST_F(VhwxColorPatchesExPaneTest, WheelIsClamped)
{
    m_Pane->Destroy();
    m_Pane = MakePane(VhwxDistinctColours(40));
    m_Pane->SetDisplayMode(1);
    auto wheel = [&](int rotation, int times)
    {
        for (int i = 0; i < times; ++i)
        {
            wxMouseEvent event = Mouse(wxEVT_MOUSEWHEEL, {75, 25});
            event.m_wheelRotation = rotation;
            event.m_wheelDelta = 120;
            event.m_linesPerAction = 3;
            Inject(event);
        }
        int x = 0, y = 0;
        m_Pane->GetViewStart(&x, &y);
        EXPECT_EQ(x, 0);
        return y;
    };
    EXPECT_EQ(wheel(120, 1), 0) << "already at the top";
    EXPECT_EQ(wheel(-120, 1), 3);
    const int bottom = wheel(-120, 50);
    EXPECT_GT(bottom, 3);
    EXPECT_EQ(wheel(-120, 1), bottom);
    EXPECT_EQ(wheel(120, 50), 0);
}

TEST_F(VhwxColorPatchesExPaneTest, PreferencesPartnerIgnoresOtherCommands)
{
    m_Pane->Destroy();
    m_Pane = MakePane(VhwxDistinctColours(10), -1);
    m_Engine->CallUI(VhPrefsValue, -1, 0, "GUI/frame =  1 2 3 4", 0);
    m_Engine->CallUI(VhColorSelection, kPartner, 4, "", 0);
    EXPECT_EQ(m_Pane->GetHighlight(), -1);
    m_Engine->CallUI(VhColorSelection, -1, 4, "", 0);
    EXPECT_EQ(m_Pane->GetHighlight(), 4);
    EXPECT_TRUE(Received().empty());
}
