/*
 * Checks the home page, a fixed strip on the left and an empty book that takes the rest, against
 * its table, at two sizes and in a picture.
 */
#include "HomePageLayout.h"

#include "LayoutPageFixture.h"
#include "VhwxBook.h"

#include <wx/panel.h>

namespace
{
class HomePageLayoutTest : public LayoutPageFixture
{
};
} // namespace

TEST_F(HomePageLayoutTest, TreeEqualsItsTable)
{
    ExpectTree(BuildPage(HomePageLayout, "Home"), "HomePageLayout.txt");
}

TEST_F(HomePageLayoutTest, BookTakesAllButTheStripAndStartsEmpty)
{
    wxPanel* page = BuildPage(HomePageLayout, "Home");
    auto* book = dynamic_cast<VhwxBook*>(Find(page, 10531));
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(book->GetPageCount(), 0u);
    EXPECT_EQ(book->GetSelection(), wxNOT_FOUND);
    // The grid's border, then the strip: the spacer's border has no side to apply to.
    const int left = 5 + 250;
    // The strip ends at 255; a book of at least 200 by 160 and the borders make the minimum 460 by
    // 170.
    EXPECT_EQ(MinimumOf(page), wxSize(left + 200 + 5, 5 + 160 + 5));
    for (const wxSize& size : {MinimumOf(page), kLarge})
    {
        SCOPED_TRACE(size.x);
        LayOut(page, size);
        // At kLarge this gives a book at (255, 5) that is 940 wide and 890 high.
        EXPECT_EQ(book->GetRect(), wxRect(left, 5, size.x - left - 5, size.y - 10));
    }
}

TEST_F(HomePageLayoutTest, Screenshot)
{
    Screenshot(BuildPage(HomePageLayout, "Home"), "page-home.png");
}
