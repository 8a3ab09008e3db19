/*
 * Checks the settings page as a whole: its window tree, the coloured rule across it, and how its
 * header and its notebook share the space. Each test builds its own page. The geometry test lays
 * one page out twice, first at its minimum and then at kLarge, and compares the header's choice
 * between the two.
 */
#include "ReprofilerSettingsPageLayout.h"

#include "LayoutLineColors.h"
#include "LayoutPageFixture.h"

#include <wx/choice.h>
#include <wx/notebook.h>
#include <wx/panel.h>

namespace
{
class ReprofilerSettingsPageLayoutTest : public LayoutPageFixture
{
};
} // namespace

TEST_F(ReprofilerSettingsPageLayoutTest, TreeEqualsItsTable)
{
    ExpectTree(BuildPage(ReprofilerSettingsPageLayout, "RPSettings"),
               "ReprofilerSettingsPageLayout.txt");
}

TEST_F(ReprofilerSettingsPageLayoutTest, RuleRunsAcrossInTheReprofilerLineColour)
{
    ExpectRule(BuildPage(ReprofilerSettingsPageLayout, "RPSettings"), kReprofilerLine,
               gReprofilerLineColor);
}

TEST_F(ReprofilerSettingsPageLayoutTest, HeaderKeepsItsWidthAndTheNotebookTakesTheRest)
{
    wxPanel* page = BuildPage(ReprofilerSettingsPageLayout, "RPSettings");
    auto* notebook = static_cast<wxNotebook*>(Find(page, 10557));
    ASSERT_EQ(notebook->GetPageCount(), 1u);
    EXPECT_EQ(notebook->GetPageText(0), "RPSettings1");
    EXPECT_TRUE(static_cast<wxChoice*>(Find(page, 10554))->IsEmpty());
    const wxSize minimum = MinimumOf(page);
    LayOut(page, minimum);
    // Kept as a copy, because the second LayOut gives the control a new rectangle.
    const wxRect narrow = Find(page, 10554)->GetRect();
    LayOut(page, kLarge);
    const wxRect choice = Find(page, 10554)->GetRect();
    EXPECT_EQ(choice.width, narrow.width);
    EXPECT_EQ(choice.width, 400);
    // The header stays centred.
    const int left = Find(page, 10553)->GetPosition().x;
    const int right = Find(page, 10556)->GetRect().GetRight();
    EXPECT_NEAR(left, kLarge.x - 1 - right, 1);
    const wxRect book = notebook->GetRect();
    EXPECT_EQ(book.width, kLarge.x - 10);
    // The bottom is the last row inside the notebook, above a margin of 5: on a page 700 high it
    // would be 694.
    EXPECT_EQ(book.GetBottom(), kLarge.y - 1 - 5);
    EXPECT_GE(book.height, 200);
}

TEST_F(ReprofilerSettingsPageLayoutTest, Screenshot)
{
    Screenshot(BuildPage(ReprofilerSettingsPageLayout, "RPSettings"),
               "page-reprofiler-settings.png");
}
