/*
 * Checks the device-link edit page: its controls' start state, how spare space is shared out, and
 * the two sizers the layout stores in globals for later use. Build leaves the current page in
 * m_Page, and Lay and RectOf take no page argument, so measurements must be copied into locals
 * before the next layout. The globals follow the most recent build, not a particular page.
 */
#include "DeviceLinkEditPageLayout.h"

#include "LayoutPageTestSupport.h"
#include "VhwxCmpColorPatchesPane.h"

#include <wx/checkbox.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

namespace
{
class DeviceLinkEditPageLayoutTest : public LayoutPageTest
{
};
} // namespace

TEST_F(DeviceLinkEditPageLayoutTest, LayoutEqualsItsTable)
{
    Build(DeviceLinkEditPageLayout);
    EXPECT_EQ(VhwxDumpWindow(m_Page), Expected("DeviceLinkEditPageLayout.txt"));
    ExpectInstallsNothingWithoutSetSizer(DeviceLinkEditPageLayout);
}

TEST_F(DeviceLinkEditPageLayoutTest, StoredSizersAreThoseOfTheLatestBuild)
{
    wxPanel* first = Build(DeviceLinkEditPageLayout);
    wxBoxSizer* info = gDeviceLinkEditPatchInfoSizer;
    wxStaticBoxSizer* purify = gDeviceLinkEditPurifyBoxSizer;
    ASSERT_NE(info, nullptr);
    ASSERT_NE(purify, nullptr);
    EXPECT_EQ(purify->GetStaticBox()->GetLabel(), "Purify Colors");
    // The band holds the swatch column, and the group holds the purify check boxes.
    EXPECT_NE(info->GetItem(first->FindWindow(10238), true), nullptr);
    EXPECT_NE(purify->GetItem(first->FindWindow(10256), true), nullptr);
    // Without the recursive flag GetItem searches direct children only, so the information band
    // must sit immediately in the page's top sizer. The lookups above pass true because their
    // controls may be nested deeper.
    EXPECT_NE(first->GetSizer()->GetItem(info), nullptr);

    // From here on the first build's sizer pointers are only compared, not dereferenced. The new
    // globals must differ from them and hold the second page's controls.
    wxPanel* second = Build(DeviceLinkEditPageLayout);
    EXPECT_NE(gDeviceLinkEditPatchInfoSizer, info);
    EXPECT_NE(gDeviceLinkEditPurifyBoxSizer, purify);
    EXPECT_NE(gDeviceLinkEditPatchInfoSizer->GetItem(second->FindWindow(10238), true), nullptr);
    EXPECT_NE(gDeviceLinkEditPurifyBoxSizer->GetItem(second->FindWindow(10256), true), nullptr);
}

TEST_F(DeviceLinkEditPageLayoutTest, OnlyTheComparisonGridGrowsInHeight)
{
    Build(DeviceLinkEditPageLayout);
    const wxSize minimum = MinimumSize();
    Lay(minimum);
    // These are the baseline values at the minimum size; the checks below compare the larger
    // layout with them.
    const int loadTop = RectOf(10227).y, infoTop = RectOf(10236).y;
    const int gridHeight = RectOf(10235).height;
    const int left = RectOf(10229).width, right = RectOf(10232).width;
    const int value = RectOf(10244).width, label = RectOf(10239).width;
    Lay(wxSize(1200, 900));
    EXPECT_EQ(RectOf(10227).y, loadTop);
    EXPECT_EQ(RectOf(10235).height - gridHeight, 900 - minimum.y);
    // The band lies below the comparison grid, so it moves down by exactly the height that the
    // grid gains: with a minimum height of 600, both changes are 300.
    EXPECT_EQ(RectOf(10236).y - infoTop, 900 - minimum.y);
    // The top band's spare width goes 2 : 3 to the left block and the profile grid.
    const int spare = 1200 - minimum.x;
    // With 500 pixels to spare, the left block gains 200 and the profile grid 300, each within 2
    // pixels for rounding.
    EXPECT_NEAR(RectOf(10229).width - left, spare * 2 / 5.0, 2);
    EXPECT_NEAR(RectOf(10232).width - right, spare * 3 / 5.0, 2);
    // The check box stays at the right edge of the left block.
    EXPECT_EQ(RectOf(10228).GetRight() + 1 + 5, RectOf(10230).x - 5);
    // The information band's spare width goes to the value column.
    EXPECT_EQ(RectOf(10244).width - value, spare);
    EXPECT_EQ(RectOf(10239).width, label);
    // The swatch has lower limits of 112 by 88 rather than an exact size, so it may be larger.
    EXPECT_GE(RectOf(10238).width, 112);
    EXPECT_GE(RectOf(10238).height, 88);
}

TEST_F(DeviceLinkEditPageLayoutTest, StartStateOfTheControls)
{
    Build(DeviceLinkEditPageLayout);
    EXPECT_TRUE(static_cast<wxCheckBox*>(m_Page->FindWindow(10228))->GetValue());
    EXPECT_EQ(static_cast<wxStaticText*>(m_Page->FindWindow(10237))->GetLabel(), "0 / 0");
    EXPECT_EQ(static_cast<wxStaticText*>(m_Page->FindWindow(10229))->GetLabel(),
              "No data loaded!");
    // The dynamic_cast also proves that the control has the expected class; the null check must
    // stop the test before GetPartner is called.
    auto* grid = dynamic_cast<VhwxCmpColorPatchesPane*>(m_Page->FindWindow(10235));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetPartner(), 0);
}

TEST_F(DeviceLinkEditPageLayoutTest, Screenshot)
{
    Build(DeviceLinkEditPageLayout);
    Screenshot(wxSize(1200, 900), "page-device-link-edit.png");
}
