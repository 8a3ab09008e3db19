#include "DeviceLinkBlackGenerationPageLayout.h"

#include "LayoutPageTestSupport.h"

#include <wx/slider.h>
#include <wx/textctrl.h>

namespace
{
class DeviceLinkBlackGenerationPageLayoutTest : public LayoutPageTest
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
    Build(DeviceLinkBlackGenerationPageLayout);
    EXPECT_EQ(VhwxDumpWindow(m_Page), Expected("DeviceLinkBlackGenerationPageLayout.txt"));
    ExpectInstallsNothingWithoutSetSizer(DeviceLinkBlackGenerationPageLayout);
}

TEST_F(DeviceLinkBlackGenerationPageLayoutTest, SlidersAndBoxesStartAsCreated)
{
    // The ink limits are created at 0, below their range: they stand at 100.
    const SliderRow rows[] = {
        {10407, 0, 0, 100, 10408, "0"},      {10410, 0, 0, 100, 10411, "0"},
        {10413, 0, 0, 100, 10414, "0"},      {10416, 0, 0, 100, 10417, "0"},
        {10421, 0, 0, 100, 10422, "0"},      {10426, 100, 100, 400, 10427, ""},
        {10429, 100, 100, 400, 10430, ""},   {10432, 0, 0, 100, 10433, ""},
    };
    Build(DeviceLinkBlackGenerationPageLayout);
    for (const SliderRow& row : rows)
    {
        SCOPED_TRACE(row.slider);
        const auto* slider = static_cast<wxSlider*>(m_Page->FindWindow(row.slider));
        EXPECT_EQ(slider->GetValue(), row.value);
        EXPECT_EQ(slider->GetMin(), row.minimum);
        EXPECT_EQ(slider->GetMax(), row.maximum);
        EXPECT_EQ(static_cast<wxTextCtrl*>(m_Page->FindWindow(row.box))->GetValue(), row.text);
    }
}

TEST_F(DeviceLinkBlackGenerationPageLayoutTest, GraphKeepsItsSizeAtBothSizes)
{
    Build(DeviceLinkBlackGenerationPageLayout);
    for (const wxSize size : {MinimumSize(), wxSize(1200, 900)})
    {
        SCOPED_TRACE(size.x);
        Lay(size);
        const wxRect graph = RectOf(10437);
        EXPECT_EQ(graph.GetSize(), wxSize(300, 300));
        EXPECT_NEAR(graph.y + graph.height / 2.0, size.y / 2.0, 1);
        // The graph pane's border, the spacer with its borders and the graph box's border.
        EXPECT_EQ(graph.GetRight() + 1 + 10 + (5 + 20 + 5) + 5, size.x);
        EXPECT_EQ(RectOf(10408).width, 40);
        // "-" sits under the custom box, indented by its border of 10 against the box's 5.
        EXPECT_EQ(RectOf(10436).x - RectOf(10435).x, 5);
    }
    // The left column takes the free width, so the sliders grow with the page.
    EXPECT_GT(RectOf(10407).width, 500);
}

TEST_F(DeviceLinkBlackGenerationPageLayoutTest, Screenshot)
{
    Build(DeviceLinkBlackGenerationPageLayout);
    Screenshot(wxSize(1000, 560), "page-device-link-black-generation.png");
}
