/*
 * Checks the device-link profiles page on the LayoutPageTest fixture: the 1 : 5 : 1 split of its
 * width, the equal widths of its three choices, the vertical centring of the form and the empty
 * start state. Lay is called at each size before the sizer items are read, since their rectangles
 * are results of the last layout.
 */
#include "DeviceLinkProfilesPageLayout.h"

#include "LayoutPageTestSupport.h"

#include <wx/choice.h>
#include <wx/stattext.h>

namespace
{
class DeviceLinkProfilesPageLayoutTest : public LayoutPageTest
{
};
} // namespace

TEST_F(DeviceLinkProfilesPageLayoutTest, LayoutEqualsItsTable)
{
    Build(DeviceLinkProfilesPageLayout);
    EXPECT_EQ(VhwxDumpWindow(m_Page), Expected("DeviceLinkProfilesPageLayout.txt"));
    ExpectInstallsNothingWithoutSetSizer(DeviceLinkProfilesPageLayout);
}

TEST_F(DeviceLinkProfilesPageLayoutTest, FormTakesFiveSeventhsOfTheWidth)
{
    Build(DeviceLinkProfilesPageLayout);
    // The minimum is kept in a local before the loop starts to resize the page.
    const wxSize minimum = MinimumSize();
    wxSizer* top = m_Page->GetSizer();
    for (const wxSize size : {minimum, wxSize(1200, 900)})
    {
        SCOPED_TRACE(size.x);
        Lay(size);
        // The cast selects the overload that takes an index; a bare 0 would be ambiguous with the
        // pointer overloads.
        const wxRect left = top->GetItem(size_t(0))->GetRect();
        const wxRect form = top->GetItem(size_t(1))->GetRect();
        const wxRect right = top->GetItem(size_t(2))->GetRect();
        // Proportions 1 : 5 : 1 share the whole width (the item rectangles leave out their
        // 5-pixel borders).
        EXPECT_NEAR(form.width + 10, size.x * 5.0 / 7, 2);
        // At a width of 1200 a side slot is about 171 pixels, so its rectangle is about 161; the
        // form's slot is about 857 and its rectangle about 847.
        EXPECT_NEAR(left.width + 10, size.x / 7.0, 1);
        EXPECT_NEAR(right.width, left.width, 1);
        // The three choices share the growing column, at least 100 pixels wide.
        EXPECT_EQ(RectOf(10213).width, RectOf(10210).width);
        EXPECT_EQ(RectOf(10216).width, RectOf(10210).width);
        EXPECT_GE(RectOf(10216).width, 100);
        // The form is centred vertically.
        EXPECT_NEAR(form.y + form.height / 2.0, size.y / 2.0, 1);
    }
    EXPECT_TRUE(static_cast<wxStaticText*>(m_Page->FindWindow(10211))->GetLabel().empty());
    EXPECT_TRUE(static_cast<wxStaticText*>(m_Page->FindWindow(10214))->GetLabel().empty());
    for (const int id : {10210, 10213, 10216})
        EXPECT_EQ(static_cast<wxChoice*>(m_Page->FindWindow(id))->GetCount(), 0u) << id;
}

TEST_F(DeviceLinkProfilesPageLayoutTest, Screenshot)
{
    Build(DeviceLinkProfilesPageLayout);
    Screenshot(wxSize(900, 300), "page-device-link-profiles.png");
}
