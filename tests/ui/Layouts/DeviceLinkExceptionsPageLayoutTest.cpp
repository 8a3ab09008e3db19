/*
 * Checks the device-link exceptions page: a two-column grid of check boxes at the left and a
 * colour patch grid of fixed size. Positions are compared between neighbouring controls instead of
 * with fixed coordinates, so the checks hold wherever the group as a whole is placed.
 */
#include "DeviceLinkExceptionsPageLayout.h"

#include "LayoutPageTestSupport.h"
#include "VhwxColorPatchesExPane.h"

#include <wx/checkbox.h>

namespace
{
class DeviceLinkExceptionsPageLayoutTest : public LayoutPageTest
{
};
} // namespace

TEST_F(DeviceLinkExceptionsPageLayoutTest, LayoutEqualsItsTable)
{
    Build(DeviceLinkExceptionsPageLayout);
    EXPECT_EQ(VhwxDumpWindow(m_Page), Expected("DeviceLinkExceptionsPageLayout.txt"));
    ExpectInstallsNothingWithoutSetSizer(DeviceLinkExceptionsPageLayout);
}

TEST_F(DeviceLinkExceptionsPageLayoutTest, CheckBoxGridEndsWithOneCellAlone)
{
    Build(DeviceLinkExceptionsPageLayout);
    Lay(MinimumSize());
    // Fifteen cells in two columns: the last one starts a line of its own, in the first column.
    const wxRect last = RectOf(10462);
    const wxRect before = RectOf(10460);
    EXPECT_EQ(last.x, before.x);
    EXPECT_GT(last.y, RectOf(10461).y);
    // Cells 10460 and 10461 share the seventh line; 10462, the fifteenth cell, falls below them
    // and back to the left column.
    EXPECT_EQ(RectOf(10461).y, before.y);
    EXPECT_GT(RectOf(10461).x, before.x);
    EXPECT_EQ(m_Page->FindWindow(10441)->GetRect().x, last.x);
    // 10442 lines up with the second column, as 10441 does with the first, so the columns keep one
    // x position from line to line.
    EXPECT_EQ(m_Page->FindWindow(10442)->GetRect().x, RectOf(10461).x);
}

TEST_F(DeviceLinkExceptionsPageLayoutTest, PatchGridKeepsItsSizeAndHasNoPartner)
{
    Build(DeviceLinkExceptionsPageLayout);
    auto* grid = dynamic_cast<VhwxColorPatchesExPane*>(m_Page->FindWindow(10469));
    ASSERT_NE(grid, nullptr);
    // The patch grid is built with partner -1, unlike the comparison grid of the edit page, which
    // expects 0.
    EXPECT_EQ(grid->GetPartner(), -1);
    for (const wxSize size : {MinimumSize(), wxSize(1200, 900)})
    {
        SCOPED_TRACE(size.x);
        Lay(size);
        EXPECT_EQ(RectOf(10469).GetSize(), wxSize(360, 360));
    }
    // The left column takes the free width.
    EXPECT_GT(RectOf(10464).width, 400);
}

TEST_F(DeviceLinkExceptionsPageLayoutTest, Screenshot)
{
    Build(DeviceLinkExceptionsPageLayout);
    Screenshot(wxSize(1000, 600), "page-device-link-exceptions.png");
}
