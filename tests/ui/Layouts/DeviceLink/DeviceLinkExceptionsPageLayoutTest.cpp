#include "DeviceLinkExceptionsPageLayout.h"

#include "LayoutPageFixture.h"
#include "VhwxWidgetDump.h"

#include <wx/panel.h>
#include <wx/sizer.h>
#include "VhwxColorPatchesExPane.h"

#include <wx/checkbox.h>

namespace
{
class DeviceLinkExceptionsPageLayoutTest : public LayoutPageFixture
{
};
} // namespace

TEST_F(DeviceLinkExceptionsPageLayoutTest, LayoutEqualsItsTable)
{
    wxPanel* page = BuildPage(DeviceLinkExceptionsPageLayout, "page");
    ExpectTree(page, "DeviceLinkExceptionsPageLayout.txt");
    ExpectNothingInstalledWithoutSetSizer(DeviceLinkExceptionsPageLayout);
}

TEST_F(DeviceLinkExceptionsPageLayoutTest, CheckBoxGridEndsWithOneCellAlone)
{
    wxPanel* page = BuildPage(DeviceLinkExceptionsPageLayout, "page");
    LayOut(page, MinimumOf(page));
    // Fifteen cells in two columns: the last one starts a line of its own, in the first column.
    const wxRect last = Find(page, 10462)->GetRect();
    const wxRect before = Find(page, 10460)->GetRect();
    EXPECT_EQ(last.x, before.x);
    EXPECT_GT(last.y, Find(page, 10461)->GetRect().y);
    EXPECT_EQ(Find(page, 10461)->GetRect().y, before.y);
    EXPECT_GT(Find(page, 10461)->GetRect().x, before.x);
    EXPECT_EQ(page->FindWindow(10441)->GetRect().x, last.x);
    EXPECT_EQ(page->FindWindow(10442)->GetRect().x, Find(page, 10461)->GetRect().x);
}

TEST_F(DeviceLinkExceptionsPageLayoutTest, PatchGridKeepsItsSizeAndHasNoPartner)
{
    wxPanel* page = BuildPage(DeviceLinkExceptionsPageLayout, "page");
    auto* grid = dynamic_cast<VhwxColorPatchesExPane*>(page->FindWindow(10469));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetPartner(), -1);
    for (const wxSize size : {MinimumOf(page), kLarge})
    {
        SCOPED_TRACE(size.x);
        LayOut(page, size);
        EXPECT_EQ(Find(page, 10469)->GetRect().GetSize(), wxSize(360, 360));
    }
    // The left column takes the free width.
    EXPECT_GT(Find(page, 10464)->GetRect().width, 400);
}

TEST_F(DeviceLinkExceptionsPageLayoutTest, Screenshot)
{
    wxPanel* page = BuildPage(DeviceLinkExceptionsPageLayout, "page");
    Screenshot(page, "page-device-link-exceptions.png");
}
