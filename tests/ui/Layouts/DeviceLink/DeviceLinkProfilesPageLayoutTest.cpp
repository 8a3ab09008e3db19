/*
 * Checks the device-link profiles page, whose top sizer holds a form between two side items in the
 * proportions 1 : 5 : 1. The width test lays the page out at its minimum and at kLarge, and reads
 * the sizer items' rectangles as well as those of the controls. It then confirms that the labels
 * and choices start empty, since the layout alone adds no profile data.
 */
#include "DeviceLinkProfilesPageLayout.h"

#include "LayoutPageFixture.h"
#include "VhwxWidgetDump.h"

#include <wx/panel.h>
#include <wx/sizer.h>

#include <wx/choice.h>
#include <wx/stattext.h>

namespace
{
class DeviceLinkProfilesPageLayoutTest : public LayoutPageFixture
{
};
} // namespace

TEST_F(DeviceLinkProfilesPageLayoutTest, LayoutEqualsItsTable)
{
    wxPanel* page = BuildPage(DeviceLinkProfilesPageLayout, "page");
    ExpectTree(page, "DeviceLinkProfilesPageLayout.txt");
    ExpectNothingInstalledWithoutSetSizer(DeviceLinkProfilesPageLayout);
}

TEST_F(DeviceLinkProfilesPageLayoutTest, FormTakesFiveSeventhsOfTheWidth)
{
    wxPanel* page = BuildPage(DeviceLinkProfilesPageLayout, "page");
    const wxSize minimum = MinimumOf(page);
    wxSizer* top = page->GetSizer();
    for (const wxSize size : {minimum, kLarge})
    {
        SCOPED_TRACE(size.x);
        LayOut(page, size);
        // The size_t cast picks the index overload of GetItem; a plain 0 could also convert to a
        // null window or sizer pointer.
        const wxRect left = top->GetItem(size_t(0))->GetRect();
        const wxRect form = top->GetItem(size_t(1))->GetRect();
        const wxRect right = top->GetItem(size_t(2))->GetRect();
        // Proportions 1 : 5 : 1 share the whole width (the item rectangles leave out their
        // 5-pixel borders).
        EXPECT_NEAR(form.width + 10, size.x * 5.0 / 7, 2);
        // At a width of 700 the slots are 100, 500 and 100, so the rectangles are 90, 490 and 90;
        // the tolerances absorb whole-pixel rounding.
        EXPECT_NEAR(left.width + 10, size.x / 7.0, 1);
        EXPECT_NEAR(right.width, left.width, 1);
        // The three choices share the growing column, at least 100 pixels wide.
        EXPECT_EQ(Find(page, 10213)->GetRect().width, Find(page, 10210)->GetRect().width);
        EXPECT_EQ(Find(page, 10216)->GetRect().width, Find(page, 10210)->GetRect().width);
        EXPECT_GE(Find(page, 10216)->GetRect().width, 100);
        // The form is centred vertically.
        EXPECT_NEAR(form.y + form.height / 2.0, size.y / 2.0, 1);
    }
    EXPECT_TRUE(static_cast<wxStaticText*>(page->FindWindow(10211))->GetLabel().empty());
    EXPECT_TRUE(static_cast<wxStaticText*>(page->FindWindow(10214))->GetLabel().empty());
    // These are the same three choices whose widths were compared above; each must have no
    // entries.
    for (const int id : {10210, 10213, 10216})
        EXPECT_EQ(static_cast<wxChoice*>(page->FindWindow(id))->GetCount(), 0u) << id;
}

TEST_F(DeviceLinkProfilesPageLayoutTest, Screenshot)
{
    wxPanel* page = BuildPage(DeviceLinkProfilesPageLayout, "page");
    Screenshot(page, "page-device-link-profiles.png");
}
