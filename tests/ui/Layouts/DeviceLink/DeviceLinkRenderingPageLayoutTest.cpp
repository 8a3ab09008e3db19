/*
 * Checks the device-link rendering page, where a graph of fixed size sits at the right and the
 * settings take the remaining width. The start state is read straight after the build, and the
 * geometry after LayOut at two page sizes.
 */
#include "DeviceLinkRenderingPageLayout.h"

#include "LayoutPageFixture.h"
#include "VhwxWidgetDump.h"

#include <wx/panel.h>
#include <wx/sizer.h>

#include <wx/choice.h>
#include <wx/slider.h>

namespace
{
class DeviceLinkRenderingPageLayoutTest : public LayoutPageFixture
{
};
} // namespace

TEST_F(DeviceLinkRenderingPageLayoutTest, LayoutEqualsItsTable)
{
    wxPanel* page = BuildPage(DeviceLinkRenderingPageLayout, "page");
    ExpectTree(page, "DeviceLinkRenderingPageLayout.txt");
    ExpectNothingInstalledWithoutSetSizer(DeviceLinkRenderingPageLayout);
}

TEST_F(DeviceLinkRenderingPageLayoutTest, GraphKeepsItsSizeAndTheSettingsTakeTheWidth)
{
    wxPanel* page = BuildPage(DeviceLinkRenderingPageLayout, "page");
    const auto* intents = static_cast<wxChoice*>(page->FindWindow(10392));
    // Entry 4 is the fifth string, because choice entries count from 0. The list is filled, yet
    // nothing is selected until a caller chooses.
    EXPECT_EQ(intents->GetString(4), "-");
    EXPECT_EQ(intents->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(static_cast<wxSlider*>(page->FindWindow(10398))->GetValue(), 0);
    for (const wxSize size : {MinimumOf(page), kLarge})
    {
        SCOPED_TRACE(size.x);
        LayOut(page, size);
        const wxRect graph = Find(page, 10401)->GetRect();
        EXPECT_EQ(graph.GetSize(), wxSize(500, 300));
        // GetRight is the last column inside the graph; with a margin of 10, a page 1000 wide puts
        // it at 989.
        EXPECT_EQ(graph.GetRight() + 1 + 10, size.x);
        // Under the tab's header however tall the tab is.
        EXPECT_EQ(graph.y, 10);
        // The value boxes stay 40 wide while the sliders take the group's spare width.
        EXPECT_EQ(Find(page, 10396)->GetRect().width, 40);
        EXPECT_EQ(Find(page, 10395)->GetRect().width, Find(page, 10398)->GetRect().width);
        EXPECT_GE(Find(page, 10395)->GetRect().width, 100);
    }
    // The page still has the kLarge layout from the last pass, so this shows that the slider
    // really grew beyond its lower limit of 100.
    EXPECT_GT(Find(page, 10395)->GetRect().width, 400);
}

TEST_F(DeviceLinkRenderingPageLayoutTest, Screenshot)
{
    wxPanel* page = BuildPage(DeviceLinkRenderingPageLayout, "page");
    Screenshot(page, "page-device-link-rendering.png");
}
