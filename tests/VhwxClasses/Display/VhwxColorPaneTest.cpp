#include "VhwxColorPane.h"

#include "VhwxApp.h"
#include "VhwxPixelTestSupport.h"
#include "VhwxTestToolkit.h"

#include <gtest/gtest.h>

#include <wx/frame.h>

#include <vector>

namespace
{
const wxColour kColorPaneRed(255, 0, 0), kColorPaneBlue(0, 0, 255), kColorPaneGreen(0, 255, 0),
    kColorPaneGrey(128, 128, 128), kColorPaneWhite(255, 255, 255), kColorPaneBlack(0, 0, 0);

class VhwxColorPaneTest : public testing::Test
{
protected:
    void SetUp() override
    {
        VhwxStartToolkit([] { return new VhwxApp; });
        m_Frame = new wxFrame(nullptr, wxID_ANY, "swatch", wxPoint(50, 50), wxSize(400, 300));
    }
    void TearDown() override { m_Frame->Destroy(); }

    // A swatch with a blue frame and a red fill.
    VhwxColorPane* MakePane(int shape, int border = 1, const wxSize& size = wxSize(80, 100))
    {
        return new VhwxColorPane(m_Frame, wxID_ANY, size, kColorPaneBlue, kColorPaneRed, border,
                                 shape);
    }

    static wxImage Render(const VhwxColorPane& pane, const wxSize& size,
                          const wxSize& canvas = wxSize())
    {
        return VhwxRenderPixels(canvas.x > 0 ? canvas : size, kColorPaneWhite,
                                [&](wxDC& dc) { pane.Paint(dc, size); });
    }

    wxFrame* m_Frame = nullptr;
};

struct PixelCase
{
    const char* name;
    int shape;
    int x, y;
    wxColour expected;
};
} // namespace

TEST_F(VhwxColorPaneTest, ShapesPaintTheirParts)
{
    const PixelCase cases[] = {
        {"rectangle inside", 0, 40, 50, kColorPaneRed},
        {"rectangle frame at the left", 0, 0, 50, kColorPaneBlue},
        {"rectangle frame at the bottom", 0, 40, 99, kColorPaneBlue},
        {"split upper left", 1, 5, 5, kColorPaneRed},
        {"split lower right", 1, 74, 94, kColorPaneBlue},
        {"ellipse centre", 2, 40, 50, kColorPaneRed},
        {"ellipse leaves the corner", 2, 1, 1, kColorPaneWhite},
        {"ellipse frame at the top", 2, 40, 3, kColorPaneBlue},
        {"three parts: band top left", 3, 0, 0, kColorPaneRed},
        {"three parts: band's last row, left", 3, 2, 45, kColorPaneRed},
        {"three parts: band's last row, right", 3, 77, 45, kColorPaneRed},
        {"three parts: band covers the slope", 3, 30, 40, kColorPaneRed},
        {"three parts: lower left", 3, 10, 70, kColorPaneBlue},
        {"three parts: lower right", 3, 60, 70, kColorPaneGrey},
        {"three parts: below the band on the left", 3, 2, 47, kColorPaneBlue},
        {"unknown shape paints a rectangle", 7, 40, 50, kColorPaneRed},
        {"negative shape paints a rectangle", -1, 0, 50, kColorPaneBlue},
    };
    for (const PixelCase& row : cases)
    {
        SCOPED_TRACE(row.name);
        VhwxColorPane* pane = MakePane(row.shape);
        const wxImage image = Render(*pane, wxSize(80, 100));
        EXPECT_EQ(VhwxColourText(VhwxPixel(image, row.x, row.y)), VhwxColourText(row.expected));
        pane->Destroy();
    }
}

TEST_F(VhwxColorPaneTest, ThreePartBandEndsAtRow45)
{
    VhwxColorPane* pane = MakePane(VhwxColorPane::ThreePart);
    const wxImage image = Render(*pane, wxSize(80, 100));
    for (int y = 0; y <= 45; ++y)
        for (int x = 0; x < 79; ++x)
            ASSERT_EQ(VhwxColourText(VhwxPixel(image, x, y)), VhwxColourText(kColorPaneRed))
                << "x " << x << " y " << y;
    EXPECT_EQ(VhwxColourText(VhwxPixel(image, 20, 46)), VhwxColourText(kColorPaneBlue));
    EXPECT_EQ(VhwxColourText(VhwxPixel(image, 60, 46)), VhwxColourText(kColorPaneGrey));
}

TEST_F(VhwxColorPaneTest, SplitWithOneColourHasNoFrameLine)
{
    VhwxColorPane* pane = MakePane(VhwxColorPane::DiagonalSplit);
    pane->SetColours(kColorPaneGreen, kColorPaneGreen, -1);
    const wxImage image = Render(*pane, wxSize(80, 100));
    for (int y = 0; y < 99; y += 3)
        for (int x = 0; x < 79; x += 3)
            ASSERT_EQ(VhwxColourText(VhwxPixel(image, x, y)), VhwxColourText(kColorPaneGreen))
                << "x " << x << " y " << y;
}

TEST_F(VhwxColorPaneTest, ThinAndEmptySwatches)
{
    VhwxColorPane* pane = MakePane(VhwxColorPane::Rectangle);
    // One pixel wide: a line in the frame colour, no fill.
    const wxImage column = Render(*pane, wxSize(1, 20), wxSize(4, 20));
    EXPECT_EQ(VhwxColourText(VhwxPixel(column, 0, 0)), VhwxColourText(kColorPaneBlue));
    EXPECT_EQ(VhwxColourText(VhwxPixel(column, 0, 10)), VhwxColourText(kColorPaneBlue));
    EXPECT_EQ(VhwxColourText(VhwxPixel(column, 2, 10)), VhwxColourText(kColorPaneWhite));
    const wxImage row = Render(*pane, wxSize(20, 1), wxSize(20, 4));
    EXPECT_EQ(VhwxColourText(VhwxPixel(row, 10, 0)), VhwxColourText(kColorPaneBlue));
    EXPECT_EQ(VhwxColourText(VhwxPixel(row, 10, 2)), VhwxColourText(kColorPaneWhite));

    // A thick pen draws the line in its width, and still nothing is filled.
    VhwxColorPane* thick = MakePane(VhwxColorPane::Rectangle, 4);
    const wxImage wide = Render(*thick, wxSize(1, 20), wxSize(8, 24));
    EXPECT_EQ(VhwxColourText(VhwxPixel(wide, 1, 10)), VhwxColourText(kColorPaneBlue));
    EXPECT_EQ(VhwxColourText(VhwxPixel(wide, 3, 10)), VhwxColourText(kColorPaneWhite));

    for (const wxSize size : {wxSize(0, 10), wxSize(10, 0), wxSize(-3, 10)})
    {
        const wxImage empty = Render(*pane, size, wxSize(10, 10));
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                ASSERT_EQ(VhwxColourText(VhwxPixel(empty, x, y)), VhwxColourText(kColorPaneWhite))
                    << size.x << " x " << size.y;
    }
}

TEST_F(VhwxColorPaneTest, BorderBelowZeroKeepsTheWidth)
{
    VhwxColorPane* pane = MakePane(VhwxColorPane::Rectangle, 4);
    pane->SetColours(kColorPaneGreen, kColorPaneRed, -1);
    EXPECT_EQ(pane->GetBorderWidth(), 4);
    EXPECT_EQ(pane->GetFillColour(), kColorPaneGreen);
    EXPECT_EQ(pane->GetFrameColour(), kColorPaneRed);
    pane->SetFrameColour(kColorPaneBlack, -1);
    EXPECT_EQ(pane->GetBorderWidth(), 4);
    EXPECT_EQ(pane->GetFrameColour(), kColorPaneBlack);
    pane->SetFrameColour(kColorPaneBlue, 0);
    EXPECT_EQ(pane->GetBorderWidth(), 0);
    pane->SetColours(kColorPaneRed, kColorPaneBlue, 10);
    EXPECT_EQ(pane->GetBorderWidth(), 10);
    pane->SetColours(kColorPaneRed, kColorPaneBlue, 0);
    EXPECT_EQ(pane->GetBorderWidth(), 0);
}

TEST_F(VhwxColorPaneTest, FillColourFromText)
{
    struct TextCase
    {
        const char* name;
        const char* text;
        wxColour expected;
    };
    const TextCase cases[] = {
        {"three numbers", "0 128 255", wxColour(0, 128, 255)},
        {"tabs and a tail", "\t1\n2  3 junk", wxColour(1, 2, 3)},
        {"narrowed to eight bits", "256 -1 300", wxColour(0, 255, 44)},
        {"two numbers", "255 0", kColorPaneRed},
        {"empty", "", kColorPaneRed},
        {"not numbers", "red green blue", kColorPaneRed},
        {"commas", "1,2,3", kColorPaneRed},
    };
    for (const TextCase& row : cases)
    {
        SCOPED_TRACE(row.name);
        VhwxColorPane* pane = MakePane(VhwxColorPane::Rectangle);
        pane->SetFillColourFromText(row.text);
        EXPECT_EQ(VhwxColourText(pane->GetFillColour()), VhwxColourText(row.expected));
        pane->Destroy();
    }
}

TEST_F(VhwxColorPaneTest, FourShapesScreenshot)
{
    const wxSize size(80, 100);
    std::vector<VhwxColorPane*> panes;
    for (int shape = 0; shape < 4; ++shape)
        panes.push_back(MakePane(shape, 3, size));
    const wxImage image = VhwxRenderPixels(wxSize(4 * 90, 100), kColorPaneWhite,
                                           [&](wxDC& dc)
                                           {
                                               for (int shape = 0; shape < 4; ++shape)
                                               {
                                                   dc.SetDeviceOrigin(shape * 90, 0);
                                                   panes[shape]->Paint(dc, size);
                                               }
                                           });
    EXPECT_TRUE(VhwxSaveScreenshot(image, "SwatchShapes"));
}
