/*
 * Checks the CMYK mode page as a whole: its tree, the coloured rule, and how the notebook and the
 * header share the room. The contents of the notebook's two tabs are the subject of other tests;
 * here only their number, titles and outer rectangle count.
 */
#include "ProfileCMYKModePageLayout.h"

#include "LayoutLineColors.h"
#include "LayoutPageFixture.h"

#include <wx/notebook.h>
#include <wx/panel.h>

namespace
{
class ProfileCMYKModePageLayoutTest : public LayoutPageFixture
{
};
} // namespace

TEST_F(ProfileCMYKModePageLayoutTest, TreeEqualsItsTable)
{
    ExpectTree(BuildPage(ProfileCMYKModePageLayout, "ICCCMYKMode"),
               "ProfileCMYKModePageLayout.txt");
}

TEST_F(ProfileCMYKModePageLayoutTest, RuleRunsAcrossInThePrinterLineColour)
{
    ExpectRule(BuildPage(ProfileCMYKModePageLayout, "ICCCMYKMode"), kPrinterLine,
               gPrinterLineColor);
}

TEST_F(ProfileCMYKModePageLayoutTest, NotebookTakesTheSpareHeight)
{
    wxPanel* page = BuildPage(ProfileCMYKModePageLayout, "ICCCMYKMode");
    auto* notebook = static_cast<wxNotebook*>(Find(page, 10282));
    ASSERT_EQ(notebook->GetPageCount(), 2u);
    EXPECT_EQ(notebook->GetPageText(0), "General");
    EXPECT_EQ(notebook->GetPageText(1), "Black Generation");
    const wxSize minimum = MinimumOf(page);
    // The minimum shows that nothing is squeezed out, the large size that the notebook and not
    // another part grows.
    for (const wxSize& size : {minimum, kLarge})
    {
        SCOPED_TRACE(size.x);
        LayOut(page, size);
        const wxRect rect = notebook->GetRect();
        // GetBottom is the last row inside the rectangle, so a 5-pixel border on a page 600 high
        // puts it at 594. The width loses 5 at each side, hence the 10 below.
        EXPECT_EQ(rect.GetBottom(), size.y - 1 - 5);
        EXPECT_EQ(rect.width, size.x - 10);
        EXPECT_GE(rect.height, 160);
        // The mode choice takes the header's spare width beside 50-pixel margins.
        EXPECT_GE(Find(page, 10277)->GetPosition().x, 50);
        EXPECT_LE(Find(page, 10280)->GetRect().GetRight(), size.x - 50);
    }
}

TEST_F(ProfileCMYKModePageLayoutTest, Screenshot)
{
    Screenshot(BuildPage(ProfileCMYKModePageLayout, "ICCCMYKMode"), "page-cmyk-mode.png");
}
