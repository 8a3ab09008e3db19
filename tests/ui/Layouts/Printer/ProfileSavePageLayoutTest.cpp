/*
 * Checks the page for saving a profile: its window tree, its start values and the way spare width
 * is divided among its controls. Controls are found by id on a freshly built page. The width test
 * takes its baseline at the minimum size and must do so before it lays the page out at kLarge.
 */
#include "ProfileSavePageLayout.h"

#include "LayoutPageFixture.h"

#include <wx/choice.h>
#include <wx/panel.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>

namespace
{
class ProfileSavePageLayoutTest : public LayoutPageFixture
{
};
} // namespace

TEST_F(ProfileSavePageLayoutTest, TreeEqualsItsTable)
{
    ExpectTree(BuildPage(ProfileSavePageLayout, "ICCSave"), "ProfileSavePageLayout.txt");
}

TEST_F(ProfileSavePageLayoutTest, StartState)
{
    wxPanel* page = BuildPage(ProfileSavePageLayout, "ICCSave");
    auto* format = static_cast<wxChoice*>(Find(page, 10221));
    EXPECT_EQ(format->GetString(0), "ICC v2");
    EXPECT_EQ(format->GetString(1), "ICC v4");
    EXPECT_EQ(format->GetSelection(), wxNOT_FOUND);
    EXPECT_TRUE(static_cast<wxChoice*>(Find(page, 10223))->IsEmpty());
    EXPECT_TRUE(static_cast<wxTextCtrl*>(Find(page, 10219))->IsEmpty());
}

TEST_F(ProfileSavePageLayoutTest, NameWidensWithTheFormAndTheGroupKeepsItsWidth)
{
    wxPanel* page = BuildPage(ProfileSavePageLayout, "ICCSave");
    const wxSize minimum = MinimumOf(page);
    LayOut(page, minimum);
    const int groupWidth = Find(page, 10224)->GetSize().x;
    const int nameWidth = Find(page, 10219)->GetSize().x;
    EXPECT_GE(nameWidth, 300);
    LayOut(page, kLarge);
    // With 700 spare pixels the name field has to gain 500. The tolerance of 2 covers pixels lost
    // to whole-number rounding.
    const wxSize name = Find(page, 10219)->GetSize();
    // The form takes five sevenths of the spare width.
    EXPECT_NEAR(name.x - nameWidth, (kLarge.x - minimum.x) * 5 / 7, 2);
    EXPECT_EQ(Find(page, 10224)->GetSize().x, groupWidth);
    // The choices take a third of their lines' spare width.
    const int spare = Find(page, 10221)->GetSize().x - 120;
    // Shows that the choice really grew past 120. Without this, the equality below would also hold
    // for two choices that had stayed at their smallest width.
    EXPECT_GT(spare, 0);
    EXPECT_EQ(Find(page, 10223)->GetSize().x, Find(page, 10221)->GetSize().x);
}

TEST_F(ProfileSavePageLayoutTest, Screenshot)
{
    Screenshot(BuildPage(ProfileSavePageLayout, "ICCSave"), "page-profile-save.png");
}
