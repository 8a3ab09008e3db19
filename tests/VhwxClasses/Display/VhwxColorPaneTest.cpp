#include "VhwxColorPane.h"

#include "VhwxApp.h"
#include "VhwxPixelTestSupport.h"
#include "VhwxTestToolkit.h"

#include <gtest/gtest.h>

#include <wx/frame.h>

#include <vector>

namespace
{
const wxColour kRed(255, 0, 0), kBlue(0, 0, 255), kGreen(0, 255, 0), kGrey(128, 128, 128),
    kWhite(255, 255, 255), kBlack(0, 0, 0);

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
        return new VhwxColorPane(m_Frame, wxID_ANY, size, kBlue, kRed, border, shape);
    }

    static wxImage Render(const VhwxColorPane& pane, const wxSize& size,
                          const wxSize& canvas = wxSize())
    {
        return VhwxRenderPixels(canvas.x > 0 ? canvas : size, kWhite,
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
        {"rectangle inside", 0, 40, 50, kRed},
        {"rectangle frame at the left", 0, 0, 50, kBlue},
        {"rectangle frame at the bottom", 0, 40, 99, kBlue},
        {"split upper left", 1, 5, 5, kRed},
        {"split lower right", 1, 74, 94, kBlue},
        {"ellipse centre", 2, 40, 50, kRed},
        {"ellipse leaves the corner", 2, 1, 1, kWhite},
        {"ellipse frame at the top", 2, 40, 3, kBlue},
        {"three parts: band top left", 3, 0, 0, kRed},
        {"three parts: band's last row, left", 3, 2, 45, kRed},
        {"three parts: band's last row, right", 3, 77, 45, kRed},
        {"three parts: band covers the slope", 3, 30, 40, kRed},
        {"three parts: lower left", 3, 10, 70, kBlue},
        {"three parts: lower right", 3, 60, 70, kGrey},
        {"three parts: below the band on the left", 3, 2, 47, kBlue},
        {"unknown shape paints a rectangle", 7, 40, 50, kRed},
        {"negative shape paints a rectangle", -1, 0, 50, kBlue},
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
            ASSERT_EQ(VhwxColourText(VhwxPixel(image, x, y)), VhwxColourText(kRed))
                << "x " << x << " y " << y;
    EXPECT_EQ(VhwxColourText(VhwxPixel(image, 20, 46)), VhwxColourText(kBlue));
    EXPECT_EQ(VhwxColourText(VhwxPixel(image, 60, 46)), VhwxColourText(kGrey));
}

TEST_F(VhwxColorPaneTest, SplitWithOneColourHasNoFrameLine)
{
    VhwxColorPane* pane = MakePane(VhwxColorPane::DiagonalSplit);
    pane->SetColours(kGreen, kGreen, -1);
    const wxImage image = Render(*pane, wxSize(80, 100));
    for (int y = 0; y < 99; y += 3)
        for (int x = 0; x < 79; x += 3)
            ASSERT_EQ(VhwxColourText(VhwxPixel(image, x, y)), VhwxColourText(kGreen))
                << "x " << x << " y " << y;
}

TEST_F(VhwxColorPaneTest, ThinAndEmptySwatches)
{
    VhwxColorPane* pane = MakePane(VhwxColorPane::Rectangle);
    // One pixel wide: a line in the frame colour, no fill.
    const wxImage column = Render(*pane, wxSize(1, 20), wxSize(4, 20));
    EXPECT_EQ(VhwxColourText(VhwxPixel(column, 0, 0)), VhwxColourText(kBlue));
    EXPECT_EQ(VhwxColourText(VhwxPixel(column, 0, 10)), VhwxColourText(kBlue));
    EXPECT_EQ(VhwxColourText(VhwxPixel(column, 2, 10)), VhwxColourText(kWhite));
    const wxImage row = Render(*pane, wxSize(20, 1), wxSize(20, 4));
    EXPECT_EQ(VhwxColourText(VhwxPixel(row, 10, 0)), VhwxColourText(kBlue));
    EXPECT_EQ(VhwxColourText(VhwxPixel(row, 10, 2)), VhwxColourText(kWhite));

    // A thick pen draws the line in its width, and still nothing is filled.
    VhwxColorPane* thick = MakePane(VhwxColorPane::Rectangle, 4);
    const wxImage wide = Render(*thick, wxSize(1, 20), wxSize(8, 24));
    EXPECT_EQ(VhwxColourText(VhwxPixel(wide, 1, 10)), VhwxColourText(kBlue));
    EXPECT_EQ(VhwxColourText(VhwxPixel(wide, 3, 10)), VhwxColourText(kWhite));

    for (const wxSize size : {wxSize(0, 10), wxSize(10, 0), wxSize(-3, 10)})
    {
        const wxImage empty = Render(*pane, size, wxSize(10, 10));
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                ASSERT_EQ(VhwxColourText(VhwxPixel(empty, x, y)), VhwxColourText(kWhite))
                    << size.x << " x " << size.y;
    }
}

TEST_F(VhwxColorPaneTest, BorderBelowZeroKeepsTheWidth)
{
    VhwxColorPane* pane = MakePane(VhwxColorPane::Rectangle, 4);
    pane->SetColours(kGreen, kRed, -1);
    EXPECT_EQ(pane->GetBorderWidth(), 4);
    EXPECT_EQ(pane->GetFillColour(), kGreen);
    EXPECT_EQ(pane->GetFrameColour(), kRed);
    pane->SetFrameColour(kBlack, -1);
    EXPECT_EQ(pane->GetBorderWidth(), 4);
    EXPECT_EQ(pane->GetFrameColour(), kBlack);
    pane->SetFrameColour(kBlue, 0);
    EXPECT_EQ(pane->GetBorderWidth(), 0);
    pane->SetColours(kRed, kBlue, 10);
    EXPECT_EQ(pane->GetBorderWidth(), 10);
    pane->SetColours(kRed, kBlue, 0);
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
        {"two numbers", "255 0", kRed},
        {"empty", "", kRed},
        {"not numbers", "red green blue", kRed},
        {"commas", "1,2,3", kRed},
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
    const wxImage image = VhwxRenderPixels(wxSize(4 * 90, 100), kWhite,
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
