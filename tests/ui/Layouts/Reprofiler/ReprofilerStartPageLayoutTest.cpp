/*
 * Checks the start page: its window tree, its starting state and which parts take up spare space.
 * Building the page also stores the sizer of one band in the global gReprofilerInfoSizer, and the
 * next build replaces it, so a test that needs an earlier page's sizer copies the pointer first.
 * The geometry tests take the page's minimum as their base and express the sizes at kLarge as
 * differences from it.
 */
#include "ReprofilerStartPageLayout.h"

#include "LayoutBitmaps.h"
#include "LayoutPageFixture.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

namespace
{
class ReprofilerStartPageLayoutTest : public LayoutPageFixture
{
};
} // namespace

TEST_F(ReprofilerStartPageLayoutTest, TreeEqualsItsTable)
{
    ExpectTree(BuildPage(ReprofilerStartPageLayout, "RPStart"), "ReprofilerStartPageLayout.txt");
}

TEST_F(ReprofilerStartPageLayoutTest, InformationBandIsStoredAndASecondBuildOverwritesIt)
{
    wxPanel* first = BuildPage(ReprofilerStartPageLayout, "RPStart");
    wxBoxSizer* band = gReprofilerInfoSizer;
    // The band is the third item of the page, between the first two rules.
    EXPECT_EQ(first->GetSizer()->GetItem(size_t(2))->GetSizer(), band);
    EXPECT_TRUE(Holds(band, first, 10542));
    EXPECT_TRUE(Holds(band, first, 10545));
    wxPanel* second = BuildPage(ReprofilerStartPageLayout, "RPStart");
    EXPECT_NE(gReprofilerInfoSizer, band);
    EXPECT_EQ(second->GetSizer()->GetItem(size_t(2))->GetSizer(), gReprofilerInfoSizer);
}

TEST_F(ReprofilerStartPageLayoutTest, StartState)
{
    wxPanel* page = BuildPage(ReprofilerStartPageLayout, "RPStart");
    EXPECT_TRUE(static_cast<wxCheckBox*>(Find(page, 10544))->GetValue());
    EXPECT_TRUE(static_cast<wxCheckBox*>(Find(page, 10545))->GetValue());
    EXPECT_EQ(static_cast<wxStaticText*>(Find(page, 10551))->GetLabel(), "")
        << "no figure without a strip";
    EXPECT_TRUE(static_cast<wxChoice*>(Find(page, 10535))->IsEmpty());
    EXPECT_TRUE(static_cast<wxChoice*>(Find(page, 10548))->IsEmpty());
    // Image 0, the fully transparent placeholder.
    const wxImage shown =
        static_cast<wxStaticBitmap*>(Find(page, 10552))->GetBitmap().ConvertToImage();
    // Fatal on purpose: the loops below read pixels up to x 15 and y 14, which must lie inside the
    // image.
    ASSERT_EQ(shown.GetSize(), wxSize(16, 15));
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 16; ++x)
            EXPECT_TRUE(shown.IsTransparent(x, y)) << x << "," << y;
}

TEST_F(ReprofilerStartPageLayoutTest, ComparisonGridTakesTheSpareHeightAndTheCounterStaysCentred)
{
    wxPanel* page = BuildPage(ReprofilerStartPageLayout, "RPStart");
    const wxSize minimum = MinimumOf(page);
    for (const wxSize& size : {minimum, kLarge})
    {
        SCOPED_TRACE(size.x);
        LayOut(page, size);
        const wxRect grid = Find(page, 10546)->GetRect();
        EXPECT_GE(grid.width, 150);
        // The grid is 150 high at the minimum and gains every further pixel of page height: a page
        // 300 higher gives a grid 450 high.
        EXPECT_EQ(grid.height, 150 + size.y - minimum.y);
        wxWindow* counter = Find(page, 10540);
        const wxRect before = counter->GetRect();
        EXPECT_EQ(before.width, 100);
        // A longer text followed by a new layout shows that the counter's place, and the page's
        // minimum, do not depend on the label.
        static_cast<wxStaticText*>(counter)->SetLabel("12345 / 67890");
        page->Layout();
        EXPECT_EQ(counter->GetRect(), before);
        EXPECT_EQ(MinimumOf(page), minimum);
        // The short text goes back in so that the pass at the next size measures the counter
        // before the long text is set.
        static_cast<wxStaticText*>(counter)->SetLabel("0 / 0");
    }
}

TEST_F(ReprofilerStartPageLayoutTest, RightCellOfTheBandTakesTheSpareWidth)
{
    wxPanel* page = BuildPage(ReprofilerStartPageLayout, "RPStart");
    const wxSize minimum = MinimumOf(page);
    wxWindow* free = Find(page, 10543);
    LayOut(page, minimum);
    // Base for both passes below. In the first one the page is at its minimum again, so both
    // differences are 0.
    const int narrow = free->GetSize().x;
    for (const wxSize& size : {minimum, kLarge})
    {
        SCOPED_TRACE(size.x);
        LayOut(page, size);
        EXPECT_EQ(Find(page, 10539)->GetSize().x, 200);
        EXPECT_EQ(Find(page, 10542)->GetSize().x, 200);
        EXPECT_EQ(free->GetSize().x - narrow, size.x - minimum.x);
        // The cell ends 5 pixels before the page's edge: on a page 800 wide its last column is
        // 794.
        EXPECT_EQ(free->GetRect().GetRight(), size.x - 1 - 5);
    }
}

TEST_F(ReprofilerStartPageLayoutTest, Screenshot)
{
    Screenshot(BuildPage(ReprofilerStartPageLayout, "RPStart"), "page-reprofiler-start.png");
}
