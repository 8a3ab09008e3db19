/*
 * Checks the profile data page: its tree, the stored information grid, the start state with the
 * picture on its button, and the way spare height is shared out. The information grid is kept in
 * the global gProfileDataInfoSizer, which each build replaces. The sizing test works on a single
 * page for both sizes, so it puts back what it changes.
 */
#include "ProfileDataPageLayout.h"

#include "LayoutBitmaps.h"
#include "LayoutPageFixture.h"

#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <cstring>

namespace
{
class ProfileDataPageLayoutTest : public LayoutPageFixture
{
};
} // namespace

TEST_F(ProfileDataPageLayoutTest, TreeEqualsItsTable)
{
    wxPanel* page = BuildPage(ProfileDataPageLayout, "ICCData");
    ExpectTree(page, "ProfileDataPageLayout.txt");
}

TEST_F(ProfileDataPageLayoutTest, InformationGridIsStoredAndASecondBuildOverwritesIt)
{
    wxPanel* first = BuildPage(ProfileDataPageLayout, "ICCData");
    EXPECT_EQ(gProfileDataInfoSizer, Find(first, 10270)->GetContainingSizer());
    wxPanel* second = BuildPage(ProfileDataPageLayout, "ICCData");
    EXPECT_EQ(gProfileDataInfoSizer, Find(second, 10273)->GetContainingSizer());
    // The first page still has its own grid, but the global no longer refers to it.
    EXPECT_NE(gProfileDataInfoSizer, Find(first, 10270)->GetContainingSizer());
}

TEST_F(ProfileDataPageLayoutTest, StartState)
{
    wxPanel* page = BuildPage(ProfileDataPageLayout, "ICCData");
    EXPECT_TRUE(static_cast<wxCheckBox*>(Find(page, 10274))->GetValue());
    EXPECT_TRUE(static_cast<wxCheckBox*>(Find(page, 10275))->GetValue());
    // The button shows image 5, the small cross, pixel for pixel.
    const wxImage shown =
        static_cast<wxBitmapButton*>(Find(page, 10266))->GetBitmap().ConvertToImage();
    const wxImage cross = LayoutBitmaps(5).ConvertToImage();
    // Equal sizes are required before the comparison, because memcmp reads the same number of
    // bytes from both images.
    ASSERT_EQ(shown.GetSize(), cross.GetSize());
    const size_t pixels = size_t(cross.GetWidth()) * size_t(cross.GetHeight());
    // wxImage keeps three colour bytes per pixel and the alpha values in a separate block of one
    // byte per pixel, so the two are compared separately.
    EXPECT_EQ(0, memcmp(shown.GetData(), cross.GetData(), pixels * 3));
    // GetAlpha returns null for an image without alpha, so this has to hold before the bytes are
    // compared.
    ASSERT_TRUE(shown.HasAlpha());
    EXPECT_EQ(0, memcmp(shown.GetAlpha(), cross.GetAlpha(), pixels));
}

TEST_F(ProfileDataPageLayoutTest, ComparisonGridTakesTheSpareHeightAndTheCounterStaysCentred)
{
    wxPanel* page = BuildPage(ProfileDataPageLayout, "ICCData");
    const wxSize minimum = MinimumOf(page);
    for (const wxSize& size : {minimum, kLarge})
    {
        SCOPED_TRACE(size.x);
        LayOut(page, size);
        const wxRect grid = Find(page, 10276)->GetRect();
        EXPECT_GE(grid.width, 150);
        // The grid is 150 high at the page's minimum and takes all the height beyond it: a page
        // 100 pixels taller gives a grid of 250.
        EXPECT_EQ(grid.height, 150 + size.y - minimum.y);
        // The grid and its box border reach the bottom of the page.
        EXPECT_EQ(grid.GetBottom(), size.y - 1 - 10);
        // The information grid keeps its value column and both of its lines.
        EXPECT_GE(Find(page, 10271)->GetSize().x, 200);
        EXPECT_GT(Find(page, 10272)->GetPosition().y, Find(page, 10270)->GetPosition().y);

        wxWindow* counter = Find(page, 10269);
        const wxRect before = counter->GetRect();
        EXPECT_GE(before.width, 150);
        // A longer text must neither move nor widen the counter, nor raise the page's minimum.
        // Otherwise the page would shift while the numbers change.
        static_cast<wxStaticText*>(counter)->SetLabel("1234 / 5678");
        page->Layout();
        EXPECT_EQ(counter->GetRect(), before);
        EXPECT_EQ(MinimumOf(page), minimum);
        // Puts a short text back, so the second size does not start with the long one.
        static_cast<wxStaticText*>(counter)->SetLabel("0 / 0");
    }
}

TEST_F(ProfileDataPageLayoutTest, Screenshot)
{
    Screenshot(BuildPage(ProfileDataPageLayout, "ICCData"), "page-profile-data.png");
}
