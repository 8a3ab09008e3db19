/*
 * Runs a graph pane's command script and checks the chart's pixels, the script text and the
 * messages exchanged with the stub engine. Chart clears the script, puts a fixed 0..100 range in
 * front and renders into a bitmap, so the drawing tests need no visible window; Drawn and
 * DarkestNear then measure the image where exact pixels would be too strict. The message and
 * screenshot tests show the frame first. Graph y grows upwards while pixel rows grow downwards.
 */
#include "VhwxGraphPane.h"

#include "VhCommandNames.h"
#include "VhTestSupport.h"
#include "VhTestDisplay.h"
#include "VhwxApp.h"
#include "VhwxTestToolkit.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/panel.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
constexpr int32_t kGraphPaneHandle = 5150;

class VhwxGraphPaneTest : public testing::Test
{
protected:
    void SetUp() override
    {
        VhwxStartToolkit([] { return new VhwxApp; });
        m_Engine = &VhBoundStubEngine();
        m_Frame = new wxFrame(nullptr, wxID_ANY, "graph", wxPoint(40, 40), wxSize(260, 160));
        auto* panel = new wxPanel(m_Frame);
        // The panel is the frame's only child and gets stretched to fit it, while the pane inside
        // keeps its 200 x 100 pixels, on which the expected coordinates rest.
        m_Pane = new VhwxGraphPane(panel, wxID_ANY, wxSize(200, 100), kGraphPaneHandle);
    }
    void TearDown() override { m_Frame->Destroy(); }

    // The chart of the script alone, on a 200 x 100 pane whose range is 0..100 both ways.
    wxImage Chart(const std::string& script, bool grid = false)
    {
        m_Pane->Clear();
        m_Pane->SetGrid(grid);
        // The range comes before the script so that its coordinates map to pixels as x * 2 and 100
        // - y: graph (60, 20) is pixel (120, 80).
        m_Pane->AddCommand(("r 0 0 100 100 " + script).c_str());
        return m_Pane->DrawChart().ConvertToImage();
    }

    struct Box
    {
        // The bounds start crossed over, so the first dark pixel sets all four; an image without
        // one keeps right = -1 below left = 1000.
        int left = 1000, top = 1000, right = -1, bottom = -1;
    };
    // The box of all pixels that are not white.
    static Box Drawn(const wxImage& image)
    {
        Box box;
        for (int y = 0; y < image.GetHeight(); ++y)
        {
            for (int x = 0; x < image.GetWidth(); ++x)
            {
                // A channel sum above 600 counts as white, which leaves out the faint edge pixels
                // of smoothed lines and letters.
                if (image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y) > 3 * 200)
                    continue;
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
        }
        return box;
    }

    // The darkest red value among the pixels x - 1 .. x + 1 of the row: lines may be smoothed
    // over the neighbouring pixel.
    static int DarkestNear(const wxImage& image, int x, int y)
    {
        int darkest = 255;
        // Reads the columns on both sides, so x must lie between 1 and width - 2.
        for (int dx = -1; dx <= 1; ++dx)
            darkest = std::min<int>(darkest, image.GetRed(x + dx, y));
        return darkest;
    }

    VhStubEngine* m_Engine = nullptr;
    wxFrame* m_Frame = nullptr;
    VhwxGraphPane* m_Pane = nullptr;
};

// Colours are compared exactly, so a sample point has to lie well inside or outside a shape, away
// from smoothed edges.
struct Pixel
{
    const char* name;
    int x, y;
    int red, green, blue;
};
} // namespace

TEST_F(VhwxGraphPaneTest, ShapesFillTheirInteriors)
{
    struct Row
    {
        const char* name;
        std::string script;
        std::vector<Pixel> pixels;
    };
    // The rectangle 10 20 50 80 covers pixels 20..100 across and 20..80 down, so (60, 50) is red
    // and (120, 50) is not. Red 300 wraps to 300 - 256 = 44. The star's centre is enclosed twice,
    // an even count, and stays empty, while its tips are enclosed once.
    const Row rows[] = {
        {"a filled rectangle",
         "c 255 0 0 f 10 20 50 80",
         {{"inside", 60, 50, 255, 0, 0}, {"outside", 120, 50, 255, 255, 255}}},
        {"channels wrap at 256", "c 300 0 0 f 0 0 100 100", {{"inside", 100, 50, 44, 0, 0}}},
        {"a star fills by the odd-even rule",
         "c 0 0 255 poly 5 50 95 79 5 5 60 95 60 21 5",
         {{"the doubly covered centre stays empty", 100, 55, 255, 255, 255},
          {"a tip", 100, 15, 0, 0, 255}}},
        {"drawing outside the clip is lost until unclip",
         "c 255 0 0 clip 0 0 50 100 f 0 0 100 100 unclip c 0 255 0 f 60 0 100 50",
         {{"inside the clip", 50, 50, 255, 0, 0},
          {"outside the clip", 150, 20, 255, 255, 255},
          {"after unclip", 150, 80, 0, 255, 0}}},
        {"a point is a disc", "ps 4 p 50 50", {{"centre", 100, 50, 0, 0, 0}}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const wxImage image = Chart(row.script);
        for (const Pixel& pixel : row.pixels)
        {
            SCOPED_TRACE(pixel.name);
            EXPECT_EQ(image.GetRed(pixel.x, pixel.y), pixel.red);
            EXPECT_EQ(image.GetGreen(pixel.x, pixel.y), pixel.green);
            EXPECT_EQ(image.GetBlue(pixel.x, pixel.y), pixel.blue);
        }
    }
}

TEST_F(VhwxGraphPaneTest, GridLinesAreGreyByTheirIndex)
{
    const wxImage decade = Chart("clear", true);
    // Lines stand every 10 units, which is 20 pixels across. Row 55 is graph y = 45, halfway
    // between multiples of 10, so a horizontal line cannot darken it.
    for (int x = 20; x <= 180; x += 20)
    {
        SCOPED_TRACE(x);
        EXPECT_NEAR(DarkestNear(decade, x, 55), 192, 1);
    }
    EXPECT_EQ(decade.GetRed(10, 55), 255) << "between lines";
    for (int x : {2, 197})
        EXPECT_EQ(decade.GetRed(x, 55), 255) << "no lines at 0 and 100: " << x;
    for (int x : {0, 199})
        EXPECT_EQ(decade.GetRed(x, 55), 255) << "no frame without a grid range: " << x;

    m_Pane->Clear();
    m_Pane->SetGrid(true);
    m_Pane->AddCommand("r -120 0 120 100 clear");
    const wxImage wide = m_Pane->DrawChart().ConvertToImage();
    // The 240 units span 200 pixels: 0 falls on 120 / 240 * 200 = 100, -100 on 20 / 240 * 200 =
    // 16.7 and 100 on 183.3.
    EXPECT_NEAR(DarkestNear(wide, 100, 55), 64, 1) << "0 is darkest";
    EXPECT_NEAR(DarkestNear(wide, 17, 55), 128, 1) << "-100";
    EXPECT_NEAR(DarkestNear(wide, 183, 55), 128, 1) << "100";
}

TEST_F(VhwxGraphPaneTest, LinesRunBetweenTheirPixels)
{
    const wxImage image = Chart("lw 1 m 10 50 l 90 50");
    const Box box = Drawn(image);
    EXPECT_NEAR(box.left, 20, 1);
    EXPECT_NEAR(box.right, 180, 1);
    EXPECT_NEAR(box.top, 50, 1);
    EXPECT_NEAR(box.bottom, 50, 1);
}

TEST_F(VhwxGraphPaneTest, TextsSitAsTheirAlignmentSays)
{
    // The point (50, 50) is pixel (100, 50).
    const Box rightBottom = Drawn(Chart("fs 20 al 1 3 t XXXX 50 50"));
    EXPECT_NEAR(rightBottom.right, 100, 3);
    EXPECT_LE(rightBottom.bottom, 50);
    EXPECT_GT(rightBottom.bottom, 40) << "the text sits on the point, above its descent";
    EXPECT_LT(rightBottom.left, 70);

    const Box centred = Drawn(Chart("fs 20 al 2 2 t XXXX 50 50"));
    EXPECT_NEAR((centred.left + centred.right) / 2.0, 100, 2);
    EXPECT_NEAR((centred.top + centred.bottom) / 2.0, 50, 5);

    const Box upwards = Drawn(Chart("fs 20 rot 90 al 2 2 t XXXX 50 50"));
    EXPECT_GT(upwards.bottom - upwards.top, 2 * (upwards.right - upwards.left));
}

TEST_F(VhwxGraphPaneTest, MessagesAddCommandsAndPressesReportGraphUnits)
{
    VhwxShowAndPaint(m_Frame);
    m_Pane->Clear();
    // Each accepted command is appended after a blank. Handle 0 reaches the pane as well as its
    // own handle, and only the exact text "clear" empties the script.
    m_Engine->CallUI(VhGraphCmd, kGraphPaneHandle, 0, "r 0 0 100 100", 0);
    m_Engine->CallUI(VhGraphCmd, kGraphPaneHandle + 1, 0, "c 255 0 0", 0);
    m_Engine->CallUI(VhGraphCmd, 0, 0, "clear\n", 0);
    m_Engine->CallUI(VhGraphPointSelected, kGraphPaneHandle, 0, "m 1 1", 0);
    EXPECT_STREQ(m_Pane->GetScript().CStr(), " r 0 0 100 100 clear\n")
        << "another handle and other commands are ignored; \"clear\\n\" is only appended";
    m_Engine->CallUI(VhGraphCmd, kGraphPaneHandle, 0, "clear", 0);
    EXPECT_STREQ(m_Pane->GetScript().CStr(), "");

    m_Pane->SetRange(0, 0, 100, 100);
    m_Engine->Reset();
    wxMouseEvent press(wxEVT_LEFT_DOWN);
    // Pixel (50, 25) on the 200 x 100 pane is 50 / 2 = 25 across and 100 - 25 = 75 up.
    press.SetPosition(wxPoint(50, 25));
    press.SetEventObject(m_Pane);
    m_Pane->GetEventHandler()->ProcessEvent(press);
    const std::vector<VhStubMessage> received = m_Engine->Received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].command, VhGraphPointSelected);
    EXPECT_EQ(received[0].target, kGraphPaneHandle);
    EXPECT_EQ(received[0].text, "25.000000 75.000000");
}

TEST_F(VhwxGraphPaneTest, BackgroundImagesFillThePaneUnderTheChart)
{
    const std::filesystem::path green = VhTestFolder() / "green.bmp";
    wxImage solid(8, 8);
    solid.SetRGB(wxRect(0, 0, 8, 8), 0, 200, 0);
    ASSERT_TRUE(solid.SaveFile(green.string(), wxBITMAP_TYPE_BMP));
    struct Row
    {
        const char* name;
        std::string path;
        int red, green;
    };
    // A program's picture, given by its bare name, lies beside the program, not in the current
    // folder.
    const std::filesystem::path beside =
        std::filesystem::read_symlink("/proc/self/exe").parent_path() / "VhwxGraphPaneGreen.bmp";
    std::filesystem::copy_file(green, beside, std::filesystem::copy_options::overwrite_existing);
    // Were the file also in the current folder, the bare-name row could pass by finding it there.
    ASSERT_FALSE(std::filesystem::exists(std::filesystem::current_path() / beside.filename()));
    const Row rows[] = {
        {"an image is scaled over the whole pane", green.string(), 0, 200},
        {"a missing file draws nothing", (VhTestFolder() / "none.bmp").string(), 255, 255},
        {"a bare name is the program's picture", beside.filename().string(), 0, 200},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        m_Pane->SetBackgroundImage(row.path.c_str());
        // Neither the pane's Clear nor the clear command in the script removes the background;
        // (150, 90) lies outside the rectangle and shows it.
        const wxImage image = Chart("clear c 255 0 0 f 10 20 50 80");
        EXPECT_EQ(image.GetRed(150, 90), row.red);
        EXPECT_EQ(image.GetGreen(150, 90), row.green);
        EXPECT_EQ(image.GetRed(60, 50), 255) << "the chart is drawn over it";
        m_Pane->ClearBackgroundImage();
    }
    std::filesystem::remove(beside);
}

TEST_F(VhwxGraphPaneTest, ScreenshotShowsGridAndTexts)
{
    m_Pane->SetGrid(true);
    // Quotes keep the blank inside one text; the unquoted text "up" ends at the next blank.
    m_Pane->AddCommand("r 0 0 100 100 c 0 0 200 lw 2 m 0 0 l 30 60 l 100 90 ps 3 p 30 60 "
                       "c 0 0 0 al 2 2 t \"the curve\" 60 30 rot 90 t up 5 50 show");
    VhwxShowAndPaint(m_Frame);
    EXPECT_TRUE(VhTestDisplay().SaveScreenshot(VH_TEST_BINARY_DIR "/graph-pane.png"));
}
