#include "DeviceLinkEditPageLayout.h"

#include "LayoutPageFixture.h"
#include "VhwxWidgetDump.h"

#include <wx/panel.h>
#include <wx/sizer.h>
#include "VhwxCmpColorPatchesPane.h"

#include <wx/checkbox.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

namespace
{
class DeviceLinkEditPageLayoutTest : public LayoutPageFixture
{
};
} // namespace

TEST_F(DeviceLinkEditPageLayoutTest, LayoutEqualsItsTable)
{
    wxPanel* page = BuildPage(DeviceLinkEditPageLayout, "page");
    ExpectTree(page, "DeviceLinkEditPageLayout.txt");
    ExpectNothingInstalledWithoutSetSizer(DeviceLinkEditPageLayout);
}

TEST_F(DeviceLinkEditPageLayoutTest, StoredSizersAreThoseOfTheLatestBuild)
{
    wxPanel* first = BuildPage(DeviceLinkEditPageLayout, "page");
    wxBoxSizer* info = gDeviceLinkEditPatchInfoSizer;
    wxStaticBoxSizer* purify = gDeviceLinkEditPurifyBoxSizer;
    ASSERT_NE(info, nullptr);
    ASSERT_NE(purify, nullptr);
    EXPECT_EQ(purify->GetStaticBox()->GetLabel(), "Purify Colors");
    // The band holds the swatch column, and the group holds the purify check boxes.
    EXPECT_NE(info->GetItem(first->FindWindow(10238), true), nullptr);
    EXPECT_NE(purify->GetItem(first->FindWindow(10256), true), nullptr);
    EXPECT_NE(first->GetSizer()->GetItem(info), nullptr);

    wxPanel* second = BuildPage(DeviceLinkEditPageLayout, "page");
    EXPECT_NE(gDeviceLinkEditPatchInfoSizer, info);
    EXPECT_NE(gDeviceLinkEditPurifyBoxSizer, purify);
    EXPECT_NE(gDeviceLinkEditPatchInfoSizer->GetItem(second->FindWindow(10238), true), nullptr);
    EXPECT_NE(gDeviceLinkEditPurifyBoxSizer->GetItem(second->FindWindow(10256), true), nullptr);
}

TEST_F(DeviceLinkEditPageLayoutTest, OnlyTheComparisonGridGrowsInHeight)
{
    wxPanel* page = BuildPage(DeviceLinkEditPageLayout, "page");
    const wxSize minimum = MinimumOf(page);
    LayOut(page, minimum);
    const int loadTop = Find(page, 10227)->GetRect().y, infoTop = Find(page, 10236)->GetRect().y;
    const int gridHeight = Find(page, 10235)->GetRect().height;
    const int left = Find(page, 10229)->GetRect().width, right = Find(page, 10232)->GetRect().width;
    const int value = Find(page, 10244)->GetRect().width,
              label = Find(page, 10239)->GetRect().width;
    LayOut(page, kLarge);
    EXPECT_EQ(Find(page, 10227)->GetRect().y, loadTop);
    EXPECT_EQ(Find(page, 10235)->GetRect().height - gridHeight, 900 - minimum.y);
    EXPECT_EQ(Find(page, 10236)->GetRect().y - infoTop, 900 - minimum.y);
    // The top band's spare width goes 2 : 3 to the left block and the profile grid.
    const int spare = 1200 - minimum.x;
    EXPECT_NEAR(Find(page, 10229)->GetRect().width - left, spare * 2 / 5.0, 2);
    EXPECT_NEAR(Find(page, 10232)->GetRect().width - right, spare * 3 / 5.0, 2);
    // The check box stays at the right edge of the left block.
    EXPECT_EQ(Find(page, 10228)->GetRect().GetRight() + 1 + 5, Find(page, 10230)->GetRect().x - 5);
    // The information band's spare width goes to the value column.
    EXPECT_EQ(Find(page, 10244)->GetRect().width - value, spare);
    EXPECT_EQ(Find(page, 10239)->GetRect().width, label);
    EXPECT_GE(Find(page, 10238)->GetRect().width, 112);
    EXPECT_GE(Find(page, 10238)->GetRect().height, 88);
}

TEST_F(DeviceLinkEditPageLayoutTest, StartStateOfTheControls)
{
    wxPanel* page = BuildPage(DeviceLinkEditPageLayout, "page");
    EXPECT_TRUE(static_cast<wxCheckBox*>(page->FindWindow(10228))->GetValue());
    EXPECT_EQ(static_cast<wxStaticText*>(page->FindWindow(10237))->GetLabel(), "0 / 0");
    EXPECT_EQ(static_cast<wxStaticText*>(page->FindWindow(10229))->GetLabel(), "No data loaded!");
    auto* grid = dynamic_cast<VhwxCmpColorPatchesPane*>(page->FindWindow(10235));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetPartner(), 0);
}

TEST_F(DeviceLinkEditPageLayoutTest, Screenshot)
{
    wxPanel* page = BuildPage(DeviceLinkEditPageLayout, "page");
    Screenshot(page, "page-device-link-edit.png");
}
