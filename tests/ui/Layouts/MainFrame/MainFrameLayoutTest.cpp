/*
 * Builds the main window's content with MainFrameLayout and checks the tree, the book, the stored
 * status row, the button pictures and the way it fails. The fixture supplies a fresh frame for
 * each test, and a test that lays that frame out adds the banners 10200 and 10208 first, because
 * the layout throws when either is absent. Positions and sizes are read after LayFrame, which
 * gives the sizers a client area to divide. The status row is reached through the global
 * gStatusRowSizer, which the latest layout sets.
 */
#include "MainFrameLayout.h"

#include "MainFrameTestSupport.h"
#include "VhError.h"
#include "VhTestSupport.h"
#include "LayoutBitmaps.h"
#include "VhwxCustomButton.h"

#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <string>

namespace
{
class MainFrameLayoutTest : public MainFrameTest
{
};

// One combination of banners and the id the error text must contain. With both missing the text
// must name 10200, so the top banner has to be reported ahead of the bottom one.
struct MissingRow
{
    const char* name;
    bool top, bottom;
    const char* id;
};
} // namespace

TEST_F(MainFrameLayoutTest, TreeEqualsItsTable)
{
    AddBanners();
    MainFrameLayout(m_Main, false, true);
    ExpectTree(m_Main, "MainFrameLayout.txt");
}

TEST_F(MainFrameLayoutTest, BookHoldsTheSeventeenPagesWithoutTabs)
{
    AddBanners();
    MainFrameLayout(m_Main, false, true);
    ExpectPages(dynamic_cast<VhwxBook*>(m_Main->FindWindow(10202)));
}

TEST_F(MainFrameLayoutTest, StatusLineStartsEmptyAndItsRowIsStored)
{
    AddBanners();
    MainFrameLayout(m_Main, false, true);
    const auto* text = static_cast<wxStaticText*>(m_Main->FindWindow(10205));
    EXPECT_TRUE(text->GetLabel().empty());
    const auto* image = static_cast<wxStaticBitmap*>(m_Main->FindWindow(10204));
    EXPECT_EQ(image->GetBitmap().GetSize(), LayoutBitmaps(0).GetSize());
    wxSizer* row = gStatusRowSizer;
    ASSERT_NE(row, nullptr);
    EXPECT_NE(row->GetItem(m_Main->FindWindow(10204)), nullptr);
    EXPECT_NE(row->GetItem(m_Main->FindWindow(10205)), nullptr);
    LayFrame(wxSize(1200, 900));
    EXPECT_GE(RectOf(10205).width, 500);
    // The help button closes the bottom line at the right.
    EXPECT_EQ(RectOf(wxID_HELP).GetRight() + 1 + 5, 1200);

    // The first frame is still alive here, so its row and the new one cannot share an address, and
    // a changed pointer proves that the global now belongs to the second frame.
    auto* other = new wxFrame(nullptr, wxID_ANY, "other");
    new wxPanel(other, 10200);
    new wxPanel(other, 10208);
    MainFrameLayout(other, false, true);
    EXPECT_NE(gStatusRowSizer, row);
    EXPECT_NE(gStatusRowSizer->GetItem(other->FindWindow(10205)), nullptr);
    other->Destroy();
}

TEST_F(MainFrameLayoutTest, ButtonsShowTheDrawnPicturesAtTheirSizes)
{
    AddBanners();
    MainFrameLayout(m_Main, false, true);
    LayFrame(wxSize(1200, 900));
    // The cast gives both pairs the type std::pair<int, int>, without which the braced list has no
    // single element type.
    for (const auto& [id, size] : {std::pair{10201, 32}, std::pair{int(wxID_HELP), 24}})
    {
        SCOPED_TRACE(id);
        auto* button = dynamic_cast<VhwxBitmapButton*>(m_Main->FindWindow(id));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->GetSize(), wxSize(size, size));
        ASSERT_TRUE(button->GetNormalBitmap().IsOk());
        EXPECT_EQ(button->GetNormalBitmap().GetSize(), wxSize(size, size));
    }
    // The home button is centred in the middle row's height, beside the book.
    const wxRect book = RectOf(10202);
    // 16 is half of the 32-pixel button. The tolerance of 1 takes up the rounding when the book's
    // height is odd.
    EXPECT_NEAR(RectOf(10201).y + 16, book.y + book.height / 2.0, 1);
}

TEST_F(MainFrameLayoutTest, WithoutPictureFilesTheButtonsKeepTheirSizes)
{
    AddBanners();
    // Both steps come before the layout, because the buttons get their pictures while it builds
    // them.
    VhwxHideProgramPictures(VhTestFolder().string());
    wxSetWorkingDirectory(VhTestFolder().string());
    MainFrameLayout(m_Main, false, true);
    auto* home = dynamic_cast<VhwxBitmapButton*>(m_Main->FindWindow(10201));
    ASSERT_NE(home, nullptr);
    EXPECT_FALSE(home->GetNormalBitmap().IsOk());
    // No layout pass has run in this test, so the minimum size is checked instead of the actual
    // one.
    EXPECT_EQ(home->GetMinSize(), wxSize(32, 32));
}

TEST_F(MainFrameLayoutTest, MissingBannerThrowsBeforeAnythingIsAdded)
{
    const MissingRow rows[] = {
        {"no top banner", false, true, "10200"},
        {"no bottom banner", true, false, "10208"},
        {"neither", false, false, "10200"},
    };
    for (const MissingRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        auto* frame = new wxFrame(nullptr, wxID_ANY, "missing");
        if (row.top) new wxPanel(frame, 10200);
        if (row.bottom) new wxPanel(frame, 10208);
        // A banner deeper down is not the frame's own.
        if (!row.top) new wxPanel(new wxPanel(frame), 10200);
        const size_t children = frame->GetChildren().size();
        const VhError error = VhErrorOf([&] { MainFrameLayout(frame, true, true); });
        EXPECT_EQ(error.GetCode(), VhArgErr);
        EXPECT_NE(std::string(error.GetText()).find(row.id), std::string::npos) << error.GetText();
        EXPECT_EQ(frame->GetChildren().size(), children);
        EXPECT_EQ(frame->GetSizer(), nullptr);
        frame->Destroy();
    }
}

TEST_F(MainFrameLayoutTest, WithoutSetSizerNothingIsInstalled)
{
    AddBanners();
    const wxSize before = m_Main->GetMinSize();
    // The second argument is true, yet the frame's minimum size must stay as it was while no sizer
    // is installed. The returned sizer belongs to the caller until SetSizer hands it to the frame.
    wxSizer* top = MainFrameLayout(m_Main, true, false);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(m_Main->GetSizer(), nullptr);
    EXPECT_EQ(m_Main->GetMinSize(), before);
    // As the main window does afterwards.
    m_Main->SetSizer(top);
    top->SetSizeHints(m_Main);
    EXPECT_EQ(m_Main->GetMinSize(), m_Main->GetSizer()->GetMinSize());
}

TEST_F(MainFrameLayoutTest, Screenshot)
{
    AddBanners();
    MainFrameLayout(m_Main, false, true);
    ScreenshotOfTheFrame("frame-standard.png");
}
