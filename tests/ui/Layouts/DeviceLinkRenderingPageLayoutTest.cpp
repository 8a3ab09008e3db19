/*
 * Checks the device-link rendering page on the LayoutPageTest fixture: a graph of fixed size at
 * the right, settings that take the spare width, and an intent list without a selection.
 */
#include "DeviceLinkRenderingPageLayout.h"

#include "LayoutPageTestSupport.h"

#include <wx/choice.h>
#include <wx/slider.h>

namespace
{
class DeviceLinkRenderingPageLayoutTest : public LayoutPageTest
{
};
} // namespace

TEST_F(DeviceLinkRenderingPageLayoutTest, LayoutEqualsItsTable)
{
    Build(DeviceLinkRenderingPageLayout);
    EXPECT_EQ(VhwxDumpWindow(m_Page), Expected("DeviceLinkRenderingPageLayout.txt"));
    ExpectInstallsNothingWithoutSetSizer(DeviceLinkRenderingPageLayout);
}

TEST_F(DeviceLinkRenderingPageLayoutTest, GraphKeepsItsSizeAndTheSettingsTakeTheWidth)
{
    Build(DeviceLinkRenderingPageLayout);
    const auto* intents = static_cast<wxChoice*>(m_Page->FindWindow(10392));
    EXPECT_EQ(intents->GetString(4), "-");
    // wxNOT_FOUND means that no entry is selected, although the list already has its strings.
    EXPECT_EQ(intents->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(static_cast<wxSlider*>(m_Page->FindWindow(10398))->GetValue(), 0);
    for (const wxSize size : {MinimumSize(), wxSize(1200, 900)})
    {
        SCOPED_TRACE(size.x);
        Lay(size);
        const wxRect graph = RectOf(10401);
        EXPECT_EQ(graph.GetSize(), wxSize(500, 300));
        // In a page 1200 wide the graph's last column is 1189, followed by a margin of 10.
        EXPECT_EQ(graph.GetRight() + 1 + 10, size.x);
        // The graph is centred in the height: at 900 its top is near 300, because half of its own
        // 300 lies above the middle at 450.
        EXPECT_NEAR(graph.y + graph.height / 2.0, size.y / 2.0, 1);
        // The value boxes stay 40 wide while the sliders take the group's spare width.
        EXPECT_EQ(RectOf(10396).width, 40);
        EXPECT_EQ(RectOf(10395).width, RectOf(10398).width);
        EXPECT_GE(RectOf(10395).width, 100);
    }
    // This reads the layout left by the last pass, at 1200 wide; the lower limit of 100 alone
    // would not show that the slider grows.
    EXPECT_GT(RectOf(10395).width, 400);
}

TEST_F(DeviceLinkRenderingPageLayoutTest, Screenshot)
{
    Build(DeviceLinkRenderingPageLayout);
    Screenshot(wxSize(1100, 400), "page-device-link-rendering.png");
}
