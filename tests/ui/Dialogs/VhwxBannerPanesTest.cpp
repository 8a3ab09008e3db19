/*
 * Paints the banner panes into off-screen images and compares single pixels, colour extents and
 * hit rectangles with expected values. The fixture owns a frame and, when a test asks for it, a
 * page book whose selected page the top pane is expected to report and colour. Order matters for
 * pictures: a test first makes a folder with the wanted files current, then creates the pane, and
 * may then set the old folder back before painting. Tests that vary the pictures or the status
 * make a new pane for each row and destroy it at the row's end.
 */
#include "VhwxBannerPanes.h"

#include "VhAppCopyrightText.h"
#include "VhTestSupport.h"
#include "VhwxPixelTestSupport.h"
#include "VhwxTestToolkit.h"
#include "VhwxUtils.h"

#include <gtest/gtest.h>

#include <wx/filefn.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/simplebook.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// The slash-led literal is joined to the macro at compile time, so VH_TEST_DATA_DIR has to be a
// string literal and not a variable.
const fs::path kPictures = VH_TEST_DATA_DIR "/../../ui/Layouts/images";
// The pixel tests spell this same colour as the text "0 43 71", so the two have to change
// together.
const wxColour kBrand(0, 43, 71);
// The expected x positions follow from this width, such as 600 - 76 = 524 for the logo's left
// edge. The bottom banner's rows bring their own widths.
const int kWidth = 600;

class VhwxBannerPanesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        VhwxStartToolkit([] { return new wxApp; });
        // SetUp runs before each test in one process, so the handler is added only if an earlier
        // test has not done so. wxImage takes ownership of it.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
        // Must be read before UsePictures changes the current folder, since TearDown and several
        // tests go back to it.
        m_Folder = wxGetCwd();
        m_Frame = new wxFrame(nullptr, wxID_ANY, "banners", wxPoint(0, 0), wxSize(kWidth, 300));
    }
    void TearDown() override
    {
        // The frame takes its child panes and the page book with it, so neither needs its own
        // clean-up here.
        m_Frame->Destroy();
        wxSetWorkingDirectory(m_Folder);
    }

    // A folder holding only these of the program's pictures, as the current folder.
    void UsePictures(const std::vector<const char*>& names)
    {
        const fs::path folder = VhTestFolder();
        // Without overwrite_existing, copy_file fails on a picture that is already in the folder.
        for (const char* name : names)
            fs::copy_file(kPictures / name, folder / name, fs::copy_options::overwrite_existing);
        VhwxHideProgramPictures(folder.string());
        wxSetWorkingDirectory(folder.string());
    }

    // The owner's page book with every page, showing the page; none for page -1.
    void ShowPage(int page)
    {
        // The book is made on the first page of 0 or more, so asking for page -1 before that
        // leaves the frame without a book.
        if (!m_Book && page >= 0)
        {
            m_Book = new wxSimplebook(m_Frame, 10202);
            // Twenty pages give the indexes 0 to 19, and 19 is the highest page the rows use.
            for (int i = 0; i < 20; ++i)
                m_Book->AddPage(new wxWindow(m_Book, wxID_ANY), "page");
        }
        if (m_Book && page < 0)
        {
            // A child window is deleted at once by Destroy, so the pointer has to be cleared
            // before the check below and before the next call.
            m_Book->Destroy();
            m_Book = nullptr;
        }
        // ChangeSelection raises no page events, so the banner gets no notice this way and the
        // tests see what it finds out by itself.
        if (m_Book) m_Book->ChangeSelection(size_t(page));
    }

    wxImage Paint(wxWindow* window, int height)
    {
        // The pane gets the image's size before drawing, so that positions counted from the right
        // edge fit the image.
        window->SetSize(kWidth, height);
        return VhwxRenderPixels(wxSize(kWidth, height), *wxWHITE, [&](wxDC& dc) {
            // The casts pick the Draw of the pane's own type, which lets the tests share one
            // helper for panes of different classes.
            if (auto* top = dynamic_cast<VhwxBannerTopPane*>(window)) top->Draw(dc);
            if (auto* gorvi = dynamic_cast<VhwxGorviBannerTopPane*>(window)) gorvi->Draw(dc);
            if (auto* bottom = dynamic_cast<VhwxBannerBottomPane*>(window)) bottom->Draw(dc);
        });
    }

    wxString m_Folder;
    wxFrame* m_Frame = nullptr;
    wxSimplebook* m_Book = nullptr;
};

// Gives the colour as "red green blue" text, so that a failed comparison prints numbers a reader
// can use.
std::string At(const wxImage& image, int x, int y)
{
    return VhwxColourText(VhwxPixel(image, x, y));
}

// The columns where any pixel of the rows differs from the colour.
std::pair<int, int> Extent(const wxImage& image, int top, int bottom, const wxColour& ground)
{
    // The start values are also the answer when no pixel differs: left is the width and right is
    // -1. Otherwise both columns are inclusive, while the row bottom is not searched.
    int left = image.GetWidth(), right = -1;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (VhwxPixel(image, x, y) != ground)
            {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return {left, right};
}
} // namespace

// One pane lives through all rows and both rounds, so it has to follow a change of page or
// language at its next painting. The band begins at row 66: row 65 still has the brand colour, and
// rows 66, 99 and 101 have the page's.
TEST_F(VhwxBannerPanesTest, TheTaskBandTakesThePageColourFromDefaultsOrTheLanguageTables)
{
    struct Row
    {
        int page;
        const char* defaultColour;
        const char* tableColour;
    };
    // Pages with the same default can have different table keys: 10 and 13 both default to 224 64
    // 224, but take 4 4 4 and 5 5 5 from the table. Pages -1, 0 and 19 share the home colour.
    const Row rows[] = {
        {-1, "242 242 242", "9 9 9"},    {0, "242 242 242", "9 9 9"},
        {1, "224 64 64", "1 1 1"},       {4, "255 239 0", "2 2 2"},
        {6, "193 219 160", "3 3 3"},     {7, "193 219 160", "3 3 3"},
        {10, "224 64 224", "4 4 4"},     {13, "224 64 224", "5 5 5"},
        {16, "204 213 218", "6 6 6"},    {17, "204 213 218", "7 7 7"},
        {18, "204 213 218", "8 8 8"},    {19, "242 242 242", "9 9 9"},
    };
    UsePictures({});
    auto* banner = new VhwxBannerTopPane(m_Frame, 10200);
    EXPECT_EQ(banner->GetName(), "panel");
    EXPECT_EQ(banner->GetBestSize().y, 102);
    for (const bool table : {false, true})
    {
        // Declared outside the if so that the language lasts through the row loop. It ends with
        // the second round, and the first round runs without it.
        std::unique_ptr<VhwxScopedLanguage> language;
        if (table)
            language = std::make_unique<VhwxScopedLanguage>(
                std::vector<std::pair<const char*, const char*>>{
                    {"DLBackColor", "1 1 1"}, {"ELBackColor", "2 2 2"},
                    {"PrinterBackColor", "3 3 3"}, {"SIBackColor", "4 4 4"},
                    {"RPBackColor", "5 5 5"}, {"CMBackColor", "6 6 6"},
                    {"BatchBackColor", "7 7 7"}, {"PMBackColor", "8 8 8"},
                    {"HomeBackColor", "9 9 9"}});
        for (const Row& row : rows)
        {
            SCOPED_TRACE(std::to_string(row.page) + (table ? " from the table" : " by default"));
            // The second round starts with page -1 after page 19, so the book is destroyed and a
            // new one with the same id is made for page 0. A banner holding on to the old book
            // would fail here.
            ShowPage(row.page);
            EXPECT_EQ(banner->GetPage(), row.page);
            const wxImage image = Paint(banner, 102);
            if (!table) VhwxSaveScreenshot(image, "banner-top-page-" + std::to_string(row.page));
            EXPECT_EQ(At(image, kWidth - 3, 99), table ? row.tableColour : row.defaultColour);
            EXPECT_EQ(At(image, kWidth - 3, 66), table ? row.tableColour : row.defaultColour);
            EXPECT_EQ(At(image, kWidth - 3, 65), "0 43 71") << "the brand strip";
            EXPECT_EQ(At(image, 0, 101), table ? row.tableColour : row.defaultColour);
        }
    }
}

// Each row adds one picture to the row before, so a wrong pixel points at the picture that was
// added. The number of pictures also keeps the screenshot names apart.
TEST_F(VhwxBannerPanesTest, TheBrandStripShowsItsPicturesWhenTheyExist)
{
    struct Row
    {
        const char* name;
        std::vector<const char*> pictures;
        bool left, picture, rainbow;
    };
    const Row rows[] = {
        {"no pictures", {}, false, false, false},
        {"only the rainbow", {"Rainbow.png"}, false, false, true},
        {"rainbow and left picture", {"Rainbow.png", "BannerLeftPict.png"}, true, false, true},
        {"all three", {"Rainbow.png", "BannerLeftPict.png", "BannerPict.png"}, true, true, true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        UsePictures(row.pictures);
        auto* banner = new VhwxBannerTopPane(m_Frame, 10200);
        // Painting happens with the old folder current again, so the pictures have to be found
        // while the pane is constructed.
        wxSetWorkingDirectory(m_Folder);
        const wxImage image = Paint(banner, 102);
        VhwxSaveScreenshot(image, std::string("banner-top-") + std::to_string(row.pictures.size()));
        EXPECT_EQ(At(image, 5, 30) != "0 43 71", row.left) << "the left picture";
        // The banner picture: the 56 x 56 logo at (w - 76, 4), the strip around it.
        EXPECT_EQ(At(image, kWidth - 76 + 28, 4 + 28) != "0 43 71", row.picture);
        EXPECT_EQ(At(image, kWidth - 76 - 1, 4 + 28), "0 43 71");
        // The rainbow starts at x 20 and is w - picture width - 40 wide. With the logo that is 504
        // pixels on row 58, ending before 524; without it, 560 pixels on row 2, ending before 580.
        const int line = row.picture ? 56 + 2 : 2;
        const int end = row.picture ? kWidth - 56 - 20 : kWidth - 20;
        if (row.rainbow)
        {
            // From x 20 over w - picture width - 40 pixels: red at its start.
            EXPECT_GT(VhwxPixel(image, 20, line).Red(), 200);
            EXPECT_LT(VhwxPixel(image, 20, line).Blue(), 60);
            EXPECT_NE(At(image, end - 1, line), "0 43 71");
            // With the logo, column 524 on row 58 lies inside the logo's own square, so the end of
            // the rainbow can be checked against the strip only without it.
            if (!row.picture)
            {
                EXPECT_EQ(At(image, end, line), "0 43 71");
            }
        }
        if (!row.left)
        {
            EXPECT_EQ(At(image, 19, line), "0 43 71");
            if (!row.rainbow)
            {
                EXPECT_EQ(At(image, 20, line), "0 43 71");
            }
        }
        // The pane goes before the next row makes another one with the same id on the same frame.
        banner->Destroy();
    }
}

TEST_F(VhwxBannerPanesTest, TheTaskIconCaptionAndSubTextStandInTheBand)
{
    const VhwxScopedLanguage language({{"PrinterProfilingButtonCaption", "Printer profile"},
                                       {"PrinterProfilingBgText2", "First line\nsecond line"},
                                       {"PrinterTextColor", "200 0 0"}});
    UsePictures({"Printer.png"});
    auto* banner = new VhwxBannerTopPane(m_Frame, 10200);
    ShowPage(7);
    // The icon is set while its folder is current, and the check after the folder is set back
    // shows that it stays loaded.
    banner->SetTaskIcon("Printer.png");
    wxSetWorkingDirectory(m_Folder);
    ASSERT_TRUE(banner->GetTaskIcon().IsOk());
    EXPECT_EQ(banner->GetTaskIcon().GetSize(), wxSize(32, 32));
    const wxImage image = Paint(banner, 102);
    VhwxSaveScreenshot(image, "banner-top-printer");
    // The icon, 32 x 32 centred in the band from x 5; the texts right of it in the text colour.
    const auto icon = Extent(image, 66, 102, wxColour(193, 219, 160));
    // The first column that differs from the band may lie up to two pixels inside the icon's place
    // at x 5.
    EXPECT_GE(icon.first, 5);
    EXPECT_LE(icon.first, 7);
    bool red = false;
    // Smoothed text need not contain the exact colour 200 0 0, so one clearly red pixel in the
    // caption's area is enough.
    for (int x = 42; x < 200; ++x)
        for (int y = 70; y < 84; ++y)
        {
            const wxColour pixel = VhwxPixel(image, x, y);
            red = red || (pixel.Red() > 150 && pixel.Green() < 60 && pixel.Blue() < 60);
        }
    EXPECT_TRUE(red) << "the caption at (42, 70)";

    // A sub-text of two lines is drawn as one line, the break a blank.
    const VhwxScopedLanguage oneLine({{"PrinterProfilingButtonCaption", "Printer profile"},
                                      {"PrinterProfilingBgText2", "First line second line"},
                                      {"PrinterTextColor", "200 0 0"}});
    // The same pane is painted under the second language, and the images must agree in each of
    // their 600 x 102 x 3 = 183600 bytes.
    const wxImage joined = Paint(banner, 102);
    EXPECT_TRUE(image.IsOk() && joined.IsOk());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.GetData()), 3 * kWidth * 102),
              std::string(reinterpret_cast<const char*>(joined.GetData()), 3 * kWidth * 102));
    banner->SetTaskIcon("");
    EXPECT_FALSE(banner->GetTaskIcon().IsOk());
}

TEST_F(VhwxBannerPanesTest, ThePartnerBannerCentresItsPicture)
{
    for (const bool picture : {false, true})
    {
        SCOPED_TRACE(picture ? "with the picture" : "without");
        UsePictures(picture ? std::vector<const char*>{"BannerPict.png"} : std::vector<const char*>{});
        auto* banner = new VhwxGorviBannerTopPane(m_Frame, 10200);
        wxSetWorkingDirectory(m_Folder);
        EXPECT_EQ(banner->GetBestSize().y, 85);
        const wxImage image = Paint(banner, 85);
        if (picture) VhwxSaveScreenshot(image, "banner-partner");
        // (600 - 56) / 2 = 272, so the logo's middle is at column 300 and column 271 must still be
        // strip. Row 84 is the last of 85, which shows that this pane has no task band.
        const int left = (kWidth - 56) / 2;
        EXPECT_EQ(At(image, left + 28, 4 + 28) != "0 43 71", picture);
        EXPECT_EQ(At(image, left - 1, 4 + 28), "0 43 71");
        EXPECT_EQ(At(image, 0, 84), "0 43 71");
        EXPECT_EQ(At(image, kWidth - 1, 84), "0 43 71");
        banner->Destroy();
    }
}

TEST_F(VhwxBannerPanesTest, TheBottomBannerFitsTheAboutTextBesideTheStatus)
{
    struct Row
    {
        const char* name;
        int width;
        const char* status;
        bool shortened;
    };
    // Width alone does not decide: at 1000 pixels the text fits beside "2 jobs waiting", but the
    // long path, centred, reaches so far left that the text must be shortened.
    const Row rows[] = {
        {"wide, alone", 600, "", false},
        {"narrow, alone", 150, "", true},
        {"wide, beside a status", 1000, "2 jobs waiting", false},
        {"narrow, beside a status", 300, "2 jobs waiting", true},
        {"beside the path of a written file", 1000,
         "< Profile 1/1 - Success > Saved: /home/user/.local/share/icc/FOGRA39L_Default.icc", true},
    };
    const wxString full = "Pelto 3 v1.0, " + VhToWxString(VhAppCopyrightText());
    EXPECT_EQ(VhToWxString(VhAboutText(false)), full) << "the banner's form has no build";
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        auto* banner = new VhwxBannerBottomPane(m_Frame, 10208);
        EXPECT_EQ(banner->GetBestSize().y, 22);
        banner->SetStatusText(row.status);
        banner->SetSize(row.width, 22);
        const wxImage image = VhwxRenderPixels(wxSize(row.width, 22), *wxWHITE,
                                               [&](wxDC& dc) { banner->Draw(dc); });
        VhwxSaveScreenshot(image, std::string("banner-bottom-") + std::to_string(row.width) +
                                      (*row.status ? "-status" : ""));
        // The rectangles are read after the drawing, for the width and status of this row.
        const wxRect about = banner->GetHotRect(0);
        const wxRect status = banner->GetHotRect(1);
        EXPECT_EQ(about.x, 10);
        // A gap of 10 pixels before the status or the banner's edge.
        EXPECT_LE(about.GetRight() + 1 + 10, *row.status ? status.x : row.width);
        EXPECT_EQ(banner->GetDrawnAboutText() != full, row.shortened);
        if (row.shortened)
        {
            EXPECT_TRUE(banner->GetDrawnAboutText().Contains("..."));
        }
        if (*row.status)
        {
            EXPECT_NEAR(status.x + status.width / 2.0, row.width / 2.0, 1.0);
            EXPECT_NEAR(status.y + status.height / 2.0, 11.0, 1.0);
        }
        else
            EXPECT_EQ(status.width, 0);
        // The texts in their colour on the banner's; nothing right of the about text's place
        // but the status.
        const auto drawn = Extent(image, 0, 22, kBrand);
        EXPECT_GE(drawn.first, 10);
        // One column past the rectangle is allowed for glyphs that reach slightly beyond their
        // measured width.
        EXPECT_LE(drawn.second, *row.status ? status.GetRight() + 1 : about.GetRight() + 1);
        // Only indexes 0 and 1 have a rectangle; an index past them or below zero gives an empty
        // one.
        EXPECT_TRUE(banner->GetHotRect(2).IsEmpty());
        EXPECT_TRUE(banner->GetHotRect(-1).IsEmpty());
        banner->Destroy();
    }
}

TEST_F(VhwxBannerPanesTest, AClickOnTheBottomBannerReachesItsOwner)
{
    std::vector<wxPoint> clicks;
    m_Frame->Bind(wxEVT_LEFT_DOWN, [&](wxMouseEvent& event) { clicks.push_back(event.GetPosition()); });
    auto* banner = new VhwxBannerBottomPane(m_Frame, 10208);
    wxMouseEvent click(wxEVT_LEFT_DOWN);
    click.SetPosition(wxPoint(7, 9));
    click.SetEventObject(banner);
    // wxWidgets does not hand mouse events up to the parent by itself, so the frame sees this
    // click only if the banner passes it on, with its position unchanged.
    banner->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(clicks, std::vector<wxPoint>{wxPoint(7, 9)});
    banner->SetStatusText("2 jobs");
    EXPECT_EQ(banner->GetStatusText(), VhString("2 jobs"));
}
