/*
 * Checks the colour match page: its tree, its start state, the sizers its builder stores in
 * globals, and how its columns behave when the page grows or a long name is set. Each test builds
 * the page anew in the fixture's book. Since every build replaces the stored sizers, the globals
 * describe the latest page only.
 */
#include "ColorMatchPageLayout.h"

#include "LayoutPageFixture.h"

#include <wx/choice.h>
#include <wx/gauge.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

namespace
{
class ColorMatchPageLayoutTest : public LayoutPageFixture
{
};
} // namespace

TEST_F(ColorMatchPageLayoutTest, TreeEqualsItsTable)
{
    ExpectTree(BuildPage(ColorMatchPageLayout, "ColorMatch"), "ColorMatchPageLayout.txt");
}

TEST_F(ColorMatchPageLayoutTest, SizersAreStoredAndASecondBuildOverwritesThem)
{
    struct Row
    {
        const char* name;
        // A function rather than a pointer value, so each call reads the global afresh and sees
        // what the second build stored.
        wxSizer* (*stored)();
        int id;
        // Null for the preview, whose sizer is not checked for a static box; the others are cast
        // to wxStaticBoxSizer to read the title.
        const char* title;
    };
    const Row rows[] = {
        {"image", [] { return static_cast<wxSizer*>(gColorMatchImageBoxSizer); }, 10305,
         "Choose image"},
        {"profile", [] { return static_cast<wxSizer*>(gColorMatchProfileBoxSizer); }, 10315,
         "Choose profile"},
        {"save", [] { return static_cast<wxSizer*>(gColorMatchSaveBoxSizer); }, 10319,
         "Save image"},
        {"preview", [] { return static_cast<wxSizer*>(gColorMatchPreviewSizer); }, 10308, nullptr},
    };
    wxPanel* first = BuildPage(ColorMatchPageLayout, "ColorMatch");
    // The preview column holds the preview itself.
    EXPECT_EQ(gColorMatchPreviewSizer, Find(first, 10306)->GetContainingSizer());
    std::vector<wxSizer*> before;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(Holds(row.stored(), first, row.id));
        if (row.title)
        {
            EXPECT_EQ(static_cast<wxStaticBoxSizer*>(row.stored())->GetStaticBox()->GetLabel(),
                      row.title);
        }
        before.push_back(row.stored());
    }
    wxPanel* second = BuildPage(ColorMatchPageLayout, "ColorMatch");
    for (size_t i = 0; i < std::size(rows); ++i)
    {
        SCOPED_TRACE(rows[i].name);
        // The first page is still in the book with its sizers alive, so a new sizer cannot reuse
        // an old address and the comparison is reliable.
        EXPECT_NE(rows[i].stored(), before[i]);
        EXPECT_TRUE(Holds(rows[i].stored(), second, rows[i].id));
    }
}

TEST_F(ColorMatchPageLayoutTest, StartState)
{
    wxPanel* page = BuildPage(ColorMatchPageLayout, "ColorMatch");
    auto* gauge = static_cast<wxGauge*>(Find(page, 10317));
    EXPECT_EQ(gauge->GetValue(), 0);
    EXPECT_EQ(gauge->GetRange(), 1000);
    auto* intent = static_cast<wxChoice*>(Find(page, 10312));
    // Fatal, because the next check reads entry 3, which needs four entries.
    ASSERT_EQ(intent->GetCount(), 4u);
    EXPECT_EQ(intent->GetString(3), "Absolute");
    // The intents are filled in, yet none is chosen until other code does so.
    EXPECT_EQ(intent->GetSelection(), wxNOT_FOUND);
    EXPECT_TRUE(static_cast<wxChoice*>(Find(page, 10311))->IsEmpty());
    EXPECT_TRUE(static_cast<wxChoice*>(Find(page, 10314))->IsEmpty());
    EXPECT_FALSE(static_cast<wxStaticBitmap*>(Find(page, 10306))->GetBitmap().IsOk());
    LayOut(page, MinimumOf(page));
    // The preview keeps its 256 by 256 area even though it has no bitmap yet.
    EXPECT_EQ(Find(page, 10306)->GetSize(), wxSize(256, 256));
}

TEST_F(ColorMatchPageLayoutTest, LongProfileNameDoesNotWidenThePage)
{
    wxPanel* page = BuildPage(ColorMatchPageLayout, "ColorMatch");
    const wxSize minimum = MinimumOf(page);
    for (const wxSize& size : {minimum, kLarge})
    {
        SCOPED_TRACE(size.x);
        LayOut(page, size);
        auto* name = static_cast<wxStaticText*>(Find(page, 10308));
        const wxRect before = name->GetRect();
        // Far wider than the column. The new layout must leave both the page's minimum and the
        // label's rectangle as they were with the short text.
        name->SetLabel(wxString('M', 300));
        page->Layout();
        EXPECT_EQ(MinimumOf(page), minimum);
        EXPECT_EQ(name->GetRect(), before);
        // Back to a short text, so the next size starts from an unstretched label.
        name->SetLabel("-");
    }
}

TEST_F(ColorMatchPageLayoutTest, ColumnKeepsFiveSeventhsOfTheSpareWidth)
{
    wxPanel* page = BuildPage(ColorMatchPageLayout, "ColorMatch");
    const wxSize minimum = MinimumOf(page);
    LayOut(page, minimum);
    // The gauge stands for the width of its column.
    const int narrow = Find(page, 10317)->GetSize().x;
    LayOut(page, kLarge);
    // With a minimum width of 500, for example, 700 pixels are spare at kLarge and the gauge must
    // grow by 500. The 2 pixels allow for rounding between columns.
    EXPECT_NEAR(Find(page, 10317)->GetSize().x - narrow, (kLarge.x - minimum.x) * 5 / 7, 2);
    EXPECT_EQ(Find(page, 10317)->GetSize().y, 20);
}

TEST_F(ColorMatchPageLayoutTest, Screenshot)
{
    Screenshot(BuildPage(ColorMatchPageLayout, "ColorMatch"), "page-color-match.png");
}
