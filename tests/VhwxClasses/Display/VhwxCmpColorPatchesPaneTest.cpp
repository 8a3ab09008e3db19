#include "VhwxCmpColorPatchesPane.h"

#include "VhwxApp.h"
#include "VhwxColorPane.h"
#include "VhwxPatchTestSupport.h"
#include "VhwxPixelTestSupport.h"
#include "VhwxTestToolkit.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/panel.h>

#include <vector>

namespace
{
using CountingCmpPane = VhwxCountingGrid<VhwxCmpColorPatchesPane>;

const wxColour kCmpColorPatchesPaneGrey(128, 128, 128);
const int kSwatchId = 10238;

class VhwxCmpColorPatchesPaneTest : public testing::Test
{
protected:
    void SetUp() override
    {
        VhwxStartToolkit([] { return new VhwxApp; });
        VhwxApp::GetInstance();
        VhBoundStubEngine();
        m_Frame = new wxFrame(nullptr, wxID_ANY, "compare", wxPoint(50, 50), wxSize(600, 400));
        auto* parent = new wxPanel(m_Frame);
        m_Frame->Show();
        // Six columns of 25 x 25 patches.
        m_Pane = new CountingCmpPane(parent, 10235, wxSize(250, 100), 0);
        m_Pane->SetBackgroundColour(*wxWHITE);
        m_Swatch = new VhwxColorPane(parent, kSwatchId, wxSize(80, 80), *wxBLACK, *wxWHITE, 1,
                                     VhwxColorPane::Rectangle);
        m_Swatch->Move(300, 0);
        m_Pane->SetSwatchId(kSwatchId);
        m_Pane->SetColors(VhwxColourRecords(m_Reference), -6);
    }
    void TearDown() override { m_Frame->Destroy(); }

    wxImage Render()
    {
        return VhwxRenderPixels(m_Pane->GetClientSize(), *wxWHITE,
                                [&](wxDC& dc) { static_cast<Drawer*>(m_Pane)->Draw(dc, 0); });
    }

    // The pixels near the upper-left and the lower-right corner of patch i.
    static std::pair<std::string, std::string> Triangles(const wxImage& image, int i)
    {
        const int x = (i % 6) * 25, y = (i / 6) * 25;
        return {VhwxColourText(VhwxPixel(image, x + 3, y + 3)),
                VhwxColourText(VhwxPixel(image, x + 21, y + 21))};
    }

    const std::vector<wxColour> m_Reference = VhwxDistinctColours(24);
    const std::vector<wxColour> m_Measured = VhwxDistinctColours(20, 7);
    wxFrame* m_Frame = nullptr;
    CountingCmpPane* m_Pane = nullptr;
    VhwxColorPane* m_Swatch = nullptr;
};
} // namespace

TEST_F(VhwxCmpColorPatchesPaneTest, EmptyUntilBothSetsArrive)
{
    EXPECT_EQ(m_Pane->GetCount(), 0);
    wxImage image = Render();
    for (const wxPoint& p : {wxPoint(0, 50), wxPoint(249, 50), wxPoint(125, 0), wxPoint(0, 0)})
        EXPECT_EQ(VhwxColourText(VhwxPixel(image, p.x, p.y)),
                  VhwxColourText(kCmpColorPatchesPaneGrey));

    m_Pane->SetCmpColors(VhwxColourRecords(m_Measured));
    EXPECT_EQ(m_Pane->GetCount(), 20);
    EXPECT_EQ(m_Pane->GetCmpCount(), 20);
    image = Render();
    for (int i : {0, 5, 13, 19})
    {
        SCOPED_TRACE(i);
        const auto [upperLeft, lowerRight] = Triangles(image, i);
        EXPECT_EQ(upperLeft, VhwxColourText(m_Reference[size_t(i)]));
        EXPECT_EQ(lowerRight, VhwxColourText(m_Measured[size_t(i)]));
    }
    EXPECT_EQ(Triangles(image, 21).first, "255 255 255") << "patches beyond the smaller set";
}

TEST_F(VhwxCmpColorPatchesPaneTest, IdenticalComparisonDataChangesNothing)
{
    const VhString text = VhwxColourRecords(m_Measured);
    m_Pane->ResetCounts();
    m_Pane->SetCmpColors(text);
    EXPECT_EQ(m_Pane->layouts, 1);
    m_Pane->ResetCounts();
    m_Pane->SetCmpColors(text);
    EXPECT_EQ(m_Pane->layouts, 0);
    EXPECT_EQ(m_Pane->refreshes, 0);
    m_Pane->SetCmpColors(VhwxColourRecords(VhwxDistinctColours(20, 8)));
    EXPECT_EQ(m_Pane->layouts, 1);
}

TEST_F(VhwxCmpColorPatchesPaneTest, DifferenceColoursOfTheWrongCountAreIgnored)
{
    m_Pane->SetCmpColors(VhwxColourRecords(m_Measured));
    const std::vector<wxColour> diff = VhwxDistinctColours(24, 40);
    m_Pane->SetDiffColors(VhwxColourRecords(VhwxDistinctColours(20, 40)));
    wxColour colour;
    m_Pane->GetDiffColour(3, colour);
    EXPECT_EQ(colour, *wxBLACK);
    EXPECT_EQ(Triangles(Render(), 3).second, VhwxColourText(m_Measured[3]));

    m_Pane->SetDiffColors(VhwxColourRecords(diff));
    m_Pane->GetDiffColour(3, colour);
    EXPECT_EQ(colour, diff[3]);
    m_Pane->GetDiffColour(20, colour);
    EXPECT_EQ(colour, *wxBLACK) << "beyond the patches shown";
    const auto [upperLeft, lowerRight] = Triangles(Render(), 3);
    EXPECT_EQ(upperLeft, VhwxColourText(diff[3]));
    EXPECT_EQ(lowerRight, VhwxColourText(diff[3]));

    m_Pane->SetDiffColors("0G");
    m_Pane->GetDiffColour(3, colour);
    EXPECT_EQ(colour, *wxBLACK);
}

TEST_F(VhwxCmpColorPatchesPaneTest, HighlightDrivesTheSwatch)
{
    m_Pane->SetHighlight(5);
    EXPECT_EQ(m_Pane->GetHighlight(), -1) << "nothing to compare yet";
    m_Pane->SetCmpColors(VhwxColourRecords(m_Measured));
    m_Pane->SetHighlight(5);
    EXPECT_EQ(m_Swatch->shape, VhwxColorPane::DiagonalSplit);
    EXPECT_EQ(m_Swatch->GetFillColour(), m_Reference[5]);
    EXPECT_EQ(m_Swatch->GetFrameColour(), m_Measured[5]);
    EXPECT_EQ(m_Swatch->GetBorderWidth(), 10);

    const std::vector<wxColour> remeasured = VhwxDistinctColours(20, 11);
    m_Pane->SetCmpColors(VhwxColourRecords(remeasured));
    EXPECT_EQ(m_Pane->GetHighlight(), 5);
    EXPECT_EQ(m_Swatch->GetFrameColour(), remeasured[5]) << "new data reach the swatch";

    const wxImage grid = Render();
    const wxImage swatch = VhwxRenderPixels(
        m_Swatch->GetSize(), *wxWHITE, [&](wxDC& dc) { m_Swatch->Paint(dc, m_Swatch->GetSize()); });
    const wxImage both = VhwxRenderPixels(wxSize(350, 100), *wxWHITE,
                                          [&](wxDC& dc)
                                          {
                                              dc.DrawBitmap(wxBitmap(grid), 0, 0);
                                              dc.DrawBitmap(wxBitmap(swatch), 265, 10);
                                          });
    EXPECT_TRUE(VhwxSaveScreenshot(both, "ComparisonGridWithSwatch"));
    EXPECT_EQ(VhwxColourText(VhwxPixel(swatch, 5, 5)), VhwxColourText(m_Reference[5]));
    EXPECT_EQ(VhwxColourText(VhwxPixel(swatch, 74, 74)), VhwxColourText(remeasured[5]));
    // The highlighted patch's outline contrasts with its colours.
    wxColour outline;
    m_Pane->GetCmpOutlineColour(5, outline);
    EXPECT_TRUE(outline == *wxBLACK || outline == *wxWHITE);

    m_Pane->SetCmpColors("");
    EXPECT_EQ(m_Pane->GetCount(), 0);
    EXPECT_EQ(m_Swatch->GetFillColour(), kCmpColorPatchesPaneGrey);
    EXPECT_EQ(m_Swatch->GetFrameColour(), kCmpColorPatchesPaneGrey);
    EXPECT_EQ(m_Swatch->GetBorderWidth(), 10);
}

TEST_F(VhwxCmpColorPatchesPaneTest, WithoutComparisonBothTrianglesShowTheReference)
{
    m_Pane->SetCmpColors(VhwxColourRecords(m_Measured));
    m_Pane->SetShowCmp(false);
    EXPECT_FALSE(m_Pane->GetShowCmp());
    const wxImage image = Render();
    for (int i : {0, 7, 19})
    {
        SCOPED_TRACE(i);
        const auto [upperLeft, lowerRight] = Triangles(image, i);
        EXPECT_EQ(upperLeft, VhwxColourText(m_Reference[size_t(i)]));
        EXPECT_EQ(lowerRight, VhwxColourText(m_Reference[size_t(i)]));
    }
    // The plain grid's highlight: the swatch is left alone.
    m_Pane->SetHighlight(4);
    EXPECT_EQ(m_Pane->GetHighlight(), 4);
    EXPECT_EQ(m_Swatch->shape, VhwxColorPane::Rectangle);
}

TEST_F(VhwxCmpColorPatchesPaneTest, ComparisonColoursOutsideTheGridAreWhite)
{
    m_Pane->SetCmpColors(VhwxColourRecords(m_Measured));
    wxColour colour;
    for (int i : {-1, 20, 23, 1000})
    {
        SCOPED_TRACE(i);
        m_Pane->GetCmpColour(i, colour);
        EXPECT_EQ(colour, *wxWHITE);
    }
    m_Pane->GetCmpColour(19, colour);
    EXPECT_EQ(colour, m_Measured[19]);
}
