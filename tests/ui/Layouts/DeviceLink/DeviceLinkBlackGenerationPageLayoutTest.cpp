#include "DeviceLinkBlackGenerationPageLayout.h"

#include "LayoutPageFixture.h"
#include "VhwxWidgetDump.h"

#include <wx/panel.h>
#include <wx/sizer.h>

#include <wx/slider.h>
#include <wx/textctrl.h>

namespace
{
class DeviceLinkBlackGenerationPageLayoutTest : public LayoutPageFixture
{
};

struct SliderRow
{
    int slider, value, minimum, maximum;
    int box;
    const char* text;
};
} // namespace

TEST_F(DeviceLinkBlackGenerationPageLayoutTest, LayoutEqualsItsTable)
{
    wxPanel* page = BuildPage(DeviceLinkBlackGenerationPageLayout, "page");
    ExpectTree(page, "DeviceLinkBlackGenerationPageLayout.txt");
    ExpectNothingInstalledWithoutSetSizer(DeviceLinkBlackGenerationPageLayout);
}

TEST_F(DeviceLinkBlackGenerationPageLayoutTest, SlidersAndBoxesStartAsCreated)
{
    // The ink limits are created at 0, below their range: they stand at 100.
    const SliderRow rows[] = {
        {10407, 0, 0, 100, 10408, "0"},    {10410, 0, 0, 100, 10411, "0"},
        {10413, 0, 0, 100, 10414, "0"},    {10416, 0, 0, 100, 10417, "0"},
        {10421, 0, 0, 100, 10422, "0"},    {10426, 100, 100, 400, 10427, ""},
        {10429, 100, 100, 400, 10430, ""}, {10432, 0, 0, 100, 10433, ""},
    };
    wxPanel* page = BuildPage(DeviceLinkBlackGenerationPageLayout, "page");
    for (const SliderRow& row : rows)
    {
        SCOPED_TRACE(row.slider);
        const auto* slider = static_cast<wxSlider*>(page->FindWindow(row.slider));
        EXPECT_EQ(slider->GetValue(), row.value);
        EXPECT_EQ(slider->GetMin(), row.minimum);
        EXPECT_EQ(slider->GetMax(), row.maximum);
        EXPECT_EQ(static_cast<wxTextCtrl*>(page->FindWindow(row.box))->GetValue(), row.text);
    }
}

TEST_F(DeviceLinkBlackGenerationPageLayoutTest, GraphKeepsItsSizeAtBothSizes)
{
    wxPanel* page = BuildPage(DeviceLinkBlackGenerationPageLayout, "page");
    for (const wxSize size : {MinimumOf(page), kLarge})
    {
        SCOPED_TRACE(size.x);
        LayOut(page, size);
        const wxRect graph = Find(page, 10437)->GetRect();
        EXPECT_EQ(graph.GetSize(), wxSize(300, 300));
        // Under the tab's header however tall the tab is.
        EXPECT_EQ(graph.y, 15);
        // The graph pane's border, the spacer with its borders and the graph box's border.
        EXPECT_EQ(graph.GetRight() + 1 + 10 + (5 + 20 + 5) + 5, size.x);
        EXPECT_EQ(Find(page, 10408)->GetRect().width, 40);
        // "-" sits under the custom box, indented by its border of 10 against the box's 5.
        EXPECT_EQ(Find(page, 10436)->GetRect().x - Find(page, 10435)->GetRect().x, 5);
    }
    // The left column takes the free width, so the sliders grow with the page.
    EXPECT_GT(Find(page, 10407)->GetRect().width, 500);
}

TEST_F(DeviceLinkBlackGenerationPageLayoutTest, Screenshot)
{
    wxPanel* page = BuildPage(DeviceLinkBlackGenerationPageLayout, "page");
    Screenshot(page, "page-device-link-black-generation.png");
}
