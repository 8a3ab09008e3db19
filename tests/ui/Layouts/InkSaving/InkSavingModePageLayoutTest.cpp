/*
 * Checks the ink-saving mode page: its controls' start state, the rule, the graph of fixed size,
 * and three group sizers that the layout stores in globals. Most tests build one page and look
 * controls up by id; the test of the stored groups builds two, to show that the globals move on to
 * the newer page. Widths are compared between the minimum size and kLarge, so the minimum layout
 * must be measured first.
 */
#include "InkSavingModePageLayout.h"

#include "LayoutLineColors.h"
#include "LayoutPageFixture.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/panel.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>

namespace
{
class InkSavingModePageLayoutTest : public LayoutPageFixture
{
};
} // namespace

TEST_F(InkSavingModePageLayoutTest, TreeEqualsItsTable)
{
    ExpectTree(BuildPage(InkSavingModePageLayout, "PVMode"), "InkSavingModePageLayout.txt");
}

TEST_F(InkSavingModePageLayoutTest, GroupsAreStoredAndASecondBuildOverwritesThem)
{
    struct Row
    {
        const char* title;
        // This points to the global itself, not to the sizer it holds, so the same row yields the
        // new sizer after the second build.
        wxStaticBoxSizer** stored;
        int id;
    };
    const Row rows[] = {
        {"Total Amount of Colour", &gTotalColourBoxSizer, 10345},
        {"Ink-Saving", &gInkSavingBoxSizer, 10355},
        {"Exceptions", &gInkSavingExceptionsBoxSizer, 10361},
    };
    wxPanel* first = BuildPage(InkSavingModePageLayout, "PVMode");
    std::vector<wxStaticBoxSizer*> before;
    // The sizers of the first build are saved here in row order, because the next build overwrites
    // the globals; the loop below pairs them by index.
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.title);
        ASSERT_NE(*row.stored, nullptr);
        EXPECT_TRUE(Holds(*row.stored, first, row.id));
        EXPECT_EQ((*row.stored)->GetStaticBox()->GetLabel(), row.title);
        before.push_back(*row.stored);
    }
    wxPanel* second = BuildPage(InkSavingModePageLayout, "PVMode");
    for (size_t i = 0; i < std::size(rows); ++i)
    {
        SCOPED_TRACE(rows[i].title);
        // Two things are needed: the global must have changed, and the new sizer must hold the
        // second page's control, not just any control with that id.
        EXPECT_NE(*rows[i].stored, before[i]);
        EXPECT_TRUE(Holds(*rows[i].stored, second, rows[i].id));
    }
}

TEST_F(InkSavingModePageLayoutTest, StartState)
{
    wxPanel* page = BuildPage(InkSavingModePageLayout, "PVMode");
    // The table's start value 0 lies below the range; the toolkit clamps it.
    auto* maxInk = static_cast<wxSlider*>(Find(page, 10345));
    EXPECT_EQ(maxInk->GetMin(), 100);
    EXPECT_EQ(maxInk->GetMax(), 400);
    EXPECT_EQ(maxInk->GetValue(), 100);
    // The box beside this slider starts empty, not with the clamped 100.
    EXPECT_TRUE(static_cast<wxTextCtrl*>(Find(page, 10346))->IsEmpty());
    // Each of these sliders has its text box at the next id, for example 10349 and 10350, so id +
    // 1 finds the box.
    for (int id : {10349, 10352, 10355})
    {
        EXPECT_EQ(static_cast<wxSlider*>(Find(page, id))->GetValue(), 0) << id;
        EXPECT_EQ(static_cast<wxTextCtrl*>(Find(page, id + 1))->GetValue(), "0") << id;
    }
    EXPECT_TRUE(static_cast<wxChoice*>(Find(page, 10337))->IsEmpty());
    auto* blackPoint = static_cast<wxChoice*>(Find(page, 10343));
    EXPECT_EQ(blackPoint->GetCount(), 3u);
    // The three entries are present but none is chosen, so code that reads the selection must
    // allow for wxNOT_FOUND.
    EXPECT_EQ(blackPoint->GetSelection(), wxNOT_FOUND);
    for (int id : {10340, 10357, 10358, 10359, 10360})
        EXPECT_FALSE(static_cast<wxCheckBox*>(Find(page, id))->GetValue()) << id;
}

TEST_F(InkSavingModePageLayoutTest, MethodButtonsLieInOneRow)
{
    wxPanel* page = BuildPage(InkSavingModePageLayout, "PVMode");
    auto* method = static_cast<wxRadioBox*>(Find(page, 10341));
    EXPECT_EQ(method->GetRowCount(), 1u);
    // The buttons are the toolkit's own widgets: a box of one button made alike is as high.
    const wxString one[] = {"Standard"};
    // The single-button box serves only as a yardstick. It is a child of the page but is not added
    // to a sizer, so the layout ignores it, and it is destroyed after the comparison.
    auto* single = new wxRadioBox(page, -1, "Method", wxDefaultPosition, wxDefaultSize, 1, one, 1,
                                  wxRA_SPECIFY_ROWS);
    const wxSize box = method->GetBestSize();
    // Equal height means that the method buttons do not wrap onto a second row, and a width of
    // more than three single boxes shows that they lie side by side.
    EXPECT_EQ(box.y, single->GetBestSize().y);
    EXPECT_GT(box.x, 3 * single->GetBestSize().x);
    single->Destroy();
}

TEST_F(InkSavingModePageLayoutTest, RuleRunsAcrossInTheInkSavingLineColour)
{
    ExpectRule(BuildPage(InkSavingModePageLayout, "PVMode"), kInkSavingLine, gInkSavingLineColor);
}

TEST_F(InkSavingModePageLayoutTest, GraphKeepsItsSizeAndTheColumnTakesTheWidth)
{
    wxPanel* page = BuildPage(InkSavingModePageLayout, "PVMode");
    ExpectFixedSize(page, 10362, wxSize(300, 300));
    const wxSize minimum = MinimumOf(page);
    LayOut(page, minimum);
    // This width has to be copied before the second LayOut, which resizes the same control.
    const int narrow = Find(page, 10341)->GetSize().x;
    LayOut(page, kLarge);
    // The column takes all the extra width: if the page grows by 200 pixels, the method box must
    // grow by exactly 200, with none going to the graph.
    EXPECT_EQ(Find(page, 10341)->GetSize().x - narrow, kLarge.x - minimum.x);
}

TEST_F(InkSavingModePageLayoutTest, Screenshot)
{
    Screenshot(BuildPage(InkSavingModePageLayout, "PVMode"), "page-ink-saving-mode.png");
}
