/*
 * Checks the ink saving profiles page in three ways: its window tree against a typed table, the
 * widths of its two choices at two page sizes, and a saved picture. Each test builds a page of its
 * own in the fixture's book, so the tests share no widgets.
 */
#include "InkSavingProfilesPageLayout.h"

#include "LayoutPageFixture.h"

#include <wx/choice.h>
#include <wx/panel.h>

namespace
{
class InkSavingProfilesPageLayoutTest : public LayoutPageFixture
{
};
} // namespace

TEST_F(InkSavingProfilesPageLayoutTest, TreeEqualsItsTable)
{
    ExpectTree(BuildPage(InkSavingProfilesPageLayout, "PVProfiles"),
               "InkSavingProfilesPageLayout.txt");
}

TEST_F(InkSavingProfilesPageLayoutTest, EmptyChoicesKeepTheirWidthAndShareTheForm)
{
    wxPanel* page = BuildPage(InkSavingProfilesPageLayout, "PVProfiles");
    auto* profile = static_cast<wxChoice*>(Find(page, 10364));
    auto* mode = static_cast<wxChoice*>(Find(page, 10366));
    EXPECT_TRUE(profile->IsEmpty());
    EXPECT_TRUE(mode->IsEmpty());
    const wxSize minimum = MinimumOf(page);
    LayOut(page, minimum);
    EXPECT_GE(profile->GetSize().x, 100);
    EXPECT_GE(mode->GetSize().x, 100);
    // Kept as a number because the same window is measured again after the next layout.
    const int narrow = profile->GetSize().x;
    LayOut(page, kLarge);
    // The form takes five sevenths of the spare width; the mode choice ends where the profile
    // choice ends, less the "Edit" button.
    EXPECT_NEAR(profile->GetSize().x - narrow, (kLarge.x - minimum.x) * 5 / 7, 2);
    const wxRect edit = Find(page, 10367)->GetRect();
    EXPECT_EQ(edit.GetRight(), profile->GetRect().GetRight());
    // GetRight is the last pixel inside the rect, and two gaps of 5 pixels follow it. With the
    // button at x 500 the mode choice must end at pixel 489.
    EXPECT_EQ(mode->GetRect().GetRight() + 5 + 5, edit.x - 1);
}

TEST_F(InkSavingProfilesPageLayoutTest, Screenshot)
{
    Screenshot(BuildPage(InkSavingProfilesPageLayout, "PVProfiles"),
               "page-ink-saving-profiles.png");
}
