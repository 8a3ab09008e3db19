/*
 * Checks the device-link mode page: a rule drawn in the line colour and, below it, a three-tab
 * notebook that fills the rest of the height. Each test builds its own page through BuildPage and
 * finds controls by numeric id, so the ids here must match those the layout assigns. Rectangles
 * are read only after LayOut has sized the page, and on-screen visibility only after the frame has
 * been shown.
 */
#include "DeviceLinkModePageLayout.h"

#include "LayoutLineColors.h"
#include "LayoutPageFixture.h"
#include "VhwxTestToolkit.h"

#include <wx/frame.h>
#include <wx/notebook.h>
#include <wx/panel.h>

namespace
{
class DeviceLinkModePageLayoutTest : public LayoutPageFixture
{
};
} // namespace

TEST_F(DeviceLinkModePageLayoutTest, LayoutEqualsItsTable)
{
    ExpectTree(BuildPage(DeviceLinkModePageLayout, "DLMode"), "DeviceLinkModePageLayout.txt");
    ExpectNothingInstalledWithoutSetSizer(DeviceLinkModePageLayout);
}

TEST_F(DeviceLinkModePageLayoutTest, RuleRunsAcrossInTheLineColour)
{
    ExpectRule(BuildPage(DeviceLinkModePageLayout, "DLMode"), kDLLine, gDLLineColor);
}

TEST_F(DeviceLinkModePageLayoutTest, NotebookTakesTheRemainingHeight)
{
    wxPanel* page = BuildPage(DeviceLinkModePageLayout, "DLMode");
    // The list is complete before the first pass, so MinimumOf measures the page before LayOut
    // resizes it.
    for (const wxSize size : {MinimumOf(page), kLarge})
    {
        SCOPED_TRACE(size.x);
        LayOut(page, size);
        const wxRect book = Find(page, 10391)->GetRect();
        // GetBottom is the last pixel row inside the notebook, so +1 gives the row below it and +5
        // adds the border: in a page 600 high the bottom must be 594.
        EXPECT_EQ(book.GetBottom() + 1 + 5, size.y);
        EXPECT_GE(book.height, 160);
        EXPECT_GE(Find(page, 10387)->GetRect().width, 400);
    }
}

TEST_F(DeviceLinkModePageLayoutTest, TabsInOrderWithTheFirstShown)
{
    wxPanel* page = BuildPage(DeviceLinkModePageLayout, "DLMode");
    auto* book = static_cast<wxNotebook*>(Find(page, 10391));
    ASSERT_EQ(book->GetPageCount(), 3u);
    EXPECT_EQ(book->GetPageText(0), "Rendering");
    EXPECT_EQ(book->GetPageText(1), "Exceptions");
    EXPECT_EQ(book->GetPageText(2), "Black Generation");
    EXPECT_EQ(book->GetSelection(), 0);
    VhwxShowAndPaint(m_Frame);
    // IsShownOnScreen is true only if the parents are visible too, hence the shown frame; the wait
    // also comes before the check on the hidden second tab.
    EXPECT_TRUE(VhwxSettleUntil([&] { return book->GetPage(0)->IsShownOnScreen(); }));
    EXPECT_FALSE(book->GetPage(1)->IsShownOnScreen());
    // Each page's controls sit on its own panel.
    EXPECT_EQ(Find(page, 10392)->GetParent(), book->GetPage(0));
    EXPECT_EQ(Find(page, 10469)->GetParent(), book->GetPage(1));
    EXPECT_EQ(Find(page, 10437)->GetParent(), book->GetPage(2));
}

TEST_F(DeviceLinkModePageLayoutTest, ScreenshotsOfTheThreeTabs)
{
    wxPanel* page = BuildPage(DeviceLinkModePageLayout, "DLMode");
    auto* book = static_cast<wxNotebook*>(Find(page, 10391));
    const char* const files[] = {"page-device-link-mode-rendering.png",
                                 "page-device-link-mode-exceptions.png",
                                 "page-device-link-mode-black-generation.png"};
    for (size_t i = 0; i < 3; ++i)
    {
        book->SetSelection(i);
        Screenshot(page, files[i]);
    }
}
