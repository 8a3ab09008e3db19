/*
 * Checks the device-link mode page on the LayoutPageTest fixture: the rule's colours and size, the
 * notebook's share of the height, and the order and parents of the tab contents. Build leaves the
 * page in m_Page, Lay must run before RectOf gives meaningful rectangles, and the frame must be
 * shown before visibility on screen can be tested.
 */
#include "DeviceLinkModePageLayout.h"

#include "LayoutPageTestSupport.h"
#include "VhwxColorPane.h"

#include <wx/notebook.h>

namespace
{
class DeviceLinkModePageLayoutTest : public LayoutPageTest
{
};
} // namespace

TEST_F(DeviceLinkModePageLayoutTest, LayoutEqualsItsTable)
{
    Build(DeviceLinkModePageLayout);
    EXPECT_EQ(VhwxDumpWindow(m_Page), Expected("DeviceLinkModePageLayout.txt"));
    ExpectInstallsNothingWithoutSetSizer(DeviceLinkModePageLayout);
}

TEST_F(DeviceLinkModePageLayoutTest, RuleTakesTheLineColourAndKeepsItsHeight)
{
    Build(DeviceLinkModePageLayout);
    const auto* rule = dynamic_cast<VhwxColorPane*>(m_Page->FindWindow(10281));
    ASSERT_NE(rule, nullptr);
    // The expected colour is written out rather than read from gDLLineColor, because the test
    // changes that global below and then compares the rule with the same value again.
    EXPECT_EQ(rule->GetFrameColour(), wxColour(200, 40, 30));
    EXPECT_EQ(rule->GetFillColour(), wxColour(128, 128, 128));
    EXPECT_EQ(rule->GetBorderWidth(), 1);
    EXPECT_EQ(rule->shape, 0);
    // A later change of the line colour does not reach a rule already built.
    gDLLineColor = *wxBLUE;
    EXPECT_EQ(rule->GetFrameColour(), wxColour(200, 40, 30));
    for (const wxSize size : {MinimumSize(), wxSize(1200, 900)})
    {
        SCOPED_TRACE(size.x);
        Lay(size);
        EXPECT_EQ(RectOf(10281).height, 1);
        // The rule leaves 5 pixels free at either side: 1190 wide in a page 1200 wide.
        EXPECT_EQ(RectOf(10281).width, size.x - 10);
        // The notebook takes the remaining height and is at least 160 high.
        const wxRect book = RectOf(10391);
        // At a height of 900 the last pixel row of the notebook is 894, which leaves 5 rows of
        // border below it.
        EXPECT_EQ(book.GetBottom() + 1 + 5, size.y);
        EXPECT_GE(book.height, 160);
        EXPECT_GE(RectOf(10387).width, 400);
    }
}

TEST_F(DeviceLinkModePageLayoutTest, TabsInOrderWithTheFirstShown)
{
    Build(DeviceLinkModePageLayout);
    auto* book = static_cast<wxNotebook*>(m_Page->FindWindow(10391));
    ASSERT_EQ(book->GetPageCount(), 3u);
    EXPECT_EQ(book->GetPageText(0), "Rendering");
    EXPECT_EQ(book->GetPageText(1), "Exceptions");
    EXPECT_EQ(book->GetPageText(2), "Black Generation");
    EXPECT_EQ(book->GetSelection(), 0);
    VhwxShowAndPaint(m_Frame);
    // Showing a window can take effect with a delay, so the test waits for the first tab before it
    // asserts that the second is not visible.
    EXPECT_TRUE(VhwxSettleUntil([&] { return book->GetPage(0)->IsShownOnScreen(); }));
    EXPECT_FALSE(book->GetPage(1)->IsShownOnScreen());
    // Each page's controls sit on its own panel.
    EXPECT_EQ(m_Page->FindWindow(10392)->GetParent(), book->GetPage(0));
    EXPECT_EQ(m_Page->FindWindow(10469)->GetParent(), book->GetPage(1));
    EXPECT_EQ(m_Page->FindWindow(10437)->GetParent(), book->GetPage(2));
}

TEST_F(DeviceLinkModePageLayoutTest, ScreenshotsOfTheThreeTabs)
{
    Build(DeviceLinkModePageLayout);
    auto* book = static_cast<wxNotebook*>(m_Page->FindWindow(10391));
    const char* const files[] = {"page-device-link-mode-rendering.png",
                                 "page-device-link-mode-exceptions.png",
                                 "page-device-link-mode-black-generation.png"};
    for (size_t i = 0; i < 3; ++i)
    {
        // The tab index also picks the file name, so the names must stay in tab order.
        book->SetSelection(i);
        Screenshot(wxSize(1200, 900), files[i]);
    }
}
