#include "VhwxColorPatchesPane.h"

#include "VhTestSupport.h"
#include "VhwxApp.h"
#include "VhwxPatchTestSupport.h"
#include "VhwxPixelTestSupport.h"
#include "VhwxTestToolkit.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/panel.h>

namespace
{
using namespace VhwxPatchFlags;
using CountingPane = VhwxCountingGrid<VhwxColorPatchesPane>;

const wxColour kColorPatchesPaneGrey(128, 128, 128), kColorPatchesPaneBlack(0, 0, 0);

class VhwxColorPatchesPaneTest : public testing::Test
{
protected:
    void SetUp() override
    {
        VhwxStartToolkit([] { return new VhwxApp; });
        m_Frame = new wxFrame(nullptr, wxID_ANY, "grid", wxPoint(50, 50), wxSize(700, 600));
        m_Parent = new wxPanel(m_Frame);
        m_Frame->Show();
    }
    void TearDown() override { m_Frame->Destroy(); }

    CountingPane* MakePane(const wxSize& size, int flags = 0)
    {
        auto* pane = new CountingPane(m_Parent, wxID_ANY, size, flags);
        pane->SetBackgroundColour(*wxWHITE);
        return pane;
    }

    // The grid as its paint handler draws it, unscrolled.
    static wxImage Render(VhwxColorPatchesPane& pane)
    {
        return VhwxRenderPixels(pane.GetClientSize(), *wxWHITE,
                                [&](wxDC& dc) { static_cast<Drawer&>(pane).Draw(dc, 0); });
    }

    wxFrame* m_Frame = nullptr;
    wxPanel* m_Parent = nullptr;
};
} // namespace

TEST_F(VhwxColorPatchesPaneTest, PatchesFillTheirRectangles)
{
    struct Case
    {
        const char* name;
        int flags, rowLength;
        wxSize size;
        int index;
        wxRect rect;
    };
    const Case cases[] = {
        {"along the rows", 0, -5, {250, 100}, 6, {50, 50, 50, 50}},
        {"down the columns", 0, 2, {250, 100}, 6, {150, 0, 50, 50}},
        {"centred", Centred, -5, {300, 100}, 6, {75, 50, 50, 50}},
        {"after the label margins",
         RowLetters | ColumnNumbers,
         -5,
         {275, 120},
         6,
         {75, 70, 50, 50}},
    };
    const std::vector<wxColour> colours = VhwxDistinctColours(10);
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        CountingPane* pane = MakePane(row.size, row.flags);
        pane->SetColors(VhwxColourRecords(colours), row.rowLength);
        ASSERT_EQ(pane->GetCount(), 10);
        int x = 0, y = 0;
        pane->GetPatchOrigin(row.index, &x, &y);
        EXPECT_EQ(wxPoint(x, y), row.rect.GetPosition());
        const wxImage image = Render(*pane);
        const wxRect& r = row.rect;
        for (const wxPoint& p : {r.GetTopLeft(), r.GetBottomRight(), wxPoint(r.x + 25, r.y + 25)})
            EXPECT_EQ(VhwxColourText(VhwxPixel(image, p.x, p.y)),
                      VhwxColourText(colours[size_t(row.index)]))
                << p.x << "," << p.y;
        pane->Destroy();
    }
}

TEST_F(VhwxColorPatchesPaneTest, OutlinesAreBlackWhenAsked)
{
    const std::vector<wxColour> colours = VhwxDistinctColours(10);
    CountingPane* pane = MakePane(wxSize(250, 100), PatchOutline);
    pane->SetColors(VhwxColourRecords(colours), -5);
    const wxImage image = Render(*pane);
    EXPECT_EQ(VhwxColourText(VhwxPixel(image, 50, 50)), VhwxColourText(kColorPatchesPaneBlack));
    EXPECT_EQ(VhwxColourText(VhwxPixel(image, 99, 75)), VhwxColourText(kColorPatchesPaneBlack));
    EXPECT_EQ(VhwxColourText(VhwxPixel(image, 75, 75)), VhwxColourText(colours[6]));
}

TEST_F(VhwxColorPatchesPaneTest, EmptyGridIsAGreyFrameWithDiagonals)
{
    CountingPane* pane = MakePane(wxSize(200, 100));
    const wxImage image = Render(*pane);
    for (const wxPoint& p : {wxPoint(0, 50), wxPoint(199, 50), wxPoint(100, 0), wxPoint(100, 99),
                             wxPoint(0, 0), wxPoint(199, 99), wxPoint(50, 25), wxPoint(150, 25)})
        EXPECT_EQ(VhwxColourText(VhwxPixel(image, p.x, p.y)), VhwxColourText(kColorPatchesPaneGrey))
            << p.x << "," << p.y;
    for (const wxPoint& p : {wxPoint(100, 20), wxPoint(20, 50), wxPoint(100, 80)})
        EXPECT_EQ(VhwxColourText(VhwxPixel(image, p.x, p.y)), "255 255 255") << p.x << "," << p.y;
}

TEST_F(VhwxColorPatchesPaneTest, IdenticalColoursCauseNoLayoutOrRepaint)
{
    CountingPane* pane = MakePane(wxSize(250, 100));
    const VhString text = VhwxColourRecords(VhwxDistinctColours(10));
    pane->SetColors(text, -5);
    EXPECT_EQ(pane->layouts, 1);
    pane->ResetCounts();
    pane->SetColors(text, -5);
    EXPECT_EQ(pane->layouts, 0);
    EXPECT_EQ(pane->refreshes, 0);

    pane->SetColors(text, 2);
    EXPECT_EQ(pane->layouts, 1) << "a new row length alone is laid out again";
    EXPECT_EQ(pane->GetRows(), 2);
    EXPECT_EQ(pane->GetColumns(), 5);
    EXPECT_TRUE(pane->GetFlags() & ColumnMajor);

    pane->ResetCounts();
    pane->SetColors(VhwxColourRecords(VhwxDistinctColours(10, 1)), 2);
    EXPECT_EQ(pane->layouts, 1);
    EXPECT_GE(pane->refreshes, 1);
}

TEST_F(VhwxColorPatchesPaneTest, BadInputLeavesAnEmptyGrid)
{
    CountingPane* pane = MakePane(wxSize(250, 100));
    const VhString text = VhwxColourRecords(VhwxDistinctColours(10));
    pane->SetColors(text, 0);
    EXPECT_EQ(pane->GetCount(), 0);
    pane->SetColors(text, -5);
    EXPECT_EQ(pane->GetCount(), 10);
    pane->SetColors("0G" + VhString(std::string(46, '0').c_str()), -5);
    EXPECT_EQ(pane->GetCount(), 1) << "a digit that is not hexadecimal leaves white patches";
    wxColour colour;
    pane->GetPatchColour(0, colour);
    EXPECT_EQ(colour, *wxWHITE);
    pane->GetPatchColour(-1, colour);
    EXPECT_EQ(colour, *wxWHITE);
    EXPECT_EQ(VhErrorCodeOf([&] { pane->SetRowLength(0); }), VhMathErr);
    EXPECT_EQ(pane->SetRowLength(-4), 1);
}

TEST_F(VhwxColorPatchesPaneTest, DisplayModes)
{
    struct Case
    {
        int mode, startFlags, aspect, flags;
    };
    const Case cases[] = {
        {0, ScrollRows, 0, Centred},
        {1, Centred | PatchOutline, 4, ScrollRows | PatchOutline},
        {2, ScrollRows | Centred, 0, Centred},
        {2, ScrollRows, 0, 0},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.mode);
        CountingPane* pane = MakePane(wxSize(250, 100), row.startFlags);
        pane->SetAspectMode(5);
        pane->SetDisplayMode(row.mode);
        EXPECT_EQ(pane->GetAspectMode(), row.aspect);
        EXPECT_EQ(pane->GetFlags(), row.flags);
        EXPECT_EQ(pane->GetDisplayMode(), row.mode);
        pane->Destroy();
    }
    CountingPane* pane = MakePane(wxSize(250, 100), ScrollRows);
    const VhError error = VhErrorOf([&] { pane->SetDisplayMode(3); });
    EXPECT_EQ(error.GetCode(), VhArgErr);
    EXPECT_STREQ(error.GetText(), "Undefined display mode!");
    EXPECT_EQ(pane->GetFlags(), ScrollRows);
    EXPECT_EQ(pane->GetDisplayMode(), 0);
}

TEST_F(VhwxColorPatchesPaneTest, ScrollToPatchScrollsByRows)
{
    CountingPane* pane = MakePane(wxSize(200, 100));
    pane->SetColors(VhwxColourRecords(VhwxDistinctColours(20)), -4);
    EXPECT_FALSE(pane->ScrollToPatch(19)) << "no row scrolling";
    pane->SetDisplayMode(1);
    int w = 0, h = 0;
    pane->GetPatchSize(&w, &h, pane->GetVirtualSize());
    // Square by width; the vertical scroll bar takes its share of the width.
    ASSERT_EQ(w, h);
    ASSERT_GT(h, 20);
    EXPECT_FALSE(pane->ScrollToPatch(1)) << "in view already";
    EXPECT_FALSE(pane->ScrollToPatch(-1));
    EXPECT_TRUE(pane->ScrollToPatch(19));
    int x = 0, y = 0;
    pane->GetViewStart(&x, &y);
    EXPECT_EQ(y, 3) << "one patch row stays above it";
    EXPECT_TRUE(pane->IsPatchVisible(19, nullptr));
    EXPECT_FALSE(pane->ScrollToPatch(19));
}

TEST_F(VhwxColorPatchesPaneTest, LabelledGridScreenshot)
{
    CountingPane* pane = MakePane(wxSize(400, 300), RowLetters | ColumnNumbers | PatchOutline);
    pane->SetColors(VhwxColourRecords(VhwxDistinctColours(12 * 30)), -30);
    int w = 0, h = 0;
    pane->GetPatchSize(&w, &h, pane->GetVirtualSize());
    EXPECT_EQ(w, 12);
    const wxImage image = Render(*pane);
    // Some label text is drawn in the row label margin.
    bool dark = false;
    for (int y = 0; y < image.GetHeight() && !dark; ++y)
        for (int x = 0; x < 25 && !dark; ++x)
            dark = image.GetRed(x, y) < 100;
    EXPECT_TRUE(dark);
    EXPECT_TRUE(VhwxSaveScreenshot(image, "PatchGridLabelled"));

    CountingPane* small = MakePane(wxSize(200, 80), RowNumbers);
    small->SetColors(VhwxColourRecords(VhwxDistinctColours(20)), 20);
    small->GetPatchSize(&w, &h, small->GetVirtualSize());
    EXPECT_EQ(h, 4);
    EXPECT_TRUE(VhwxSaveScreenshot(Render(*small), "PatchGridRowsFourPixelsHigh"));
}
