/*
 * Builds the settings page, takes the first tab of its notebook and checks that tab's window tree,
 * the starting state of its controls and its geometry at two sizes. Each test gets the tab through
 * BuildParameters, which also hands back the enclosing page. The tree and layout checks work on
 * the tab itself, while the screenshot takes the enclosing page so that the notebook is in the
 * picture.
 */
#include "ReprofilerParametersPageLayout.h"

#include "LayoutPageFixture.h"
#include "ReprofilerSettingsPageLayout.h"

#include <wx/choice.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>

namespace
{
class ReprofilerParametersPageLayoutTest : public LayoutPageFixture
{
protected:
    // The casts are static and unchecked: control 10557 must be a wxNotebook and its first page a
    // wxPanel. The caller receives the enclosing page through the reference.
    wxPanel* BuildParameters(wxPanel*& settingsPage)
    {
        settingsPage = BuildPage(ReprofilerSettingsPageLayout, "RPSettings");
        return static_cast<wxPanel*>(
            static_cast<wxNotebook*>(Find(settingsPage, 10557))->GetPage(0));
    }
};
} // namespace

TEST_F(ReprofilerParametersPageLayoutTest, TreeEqualsItsTable)
{
    wxPanel* settingsPage = nullptr;
    ExpectTree(BuildParameters(settingsPage), "ReprofilerParametersPageLayout.txt");
}

TEST_F(ReprofilerParametersPageLayoutTest, SpinControlsStartAsTheToolkitClampsThem)
{
    wxPanel* settingsPage = nullptr;
    wxPanel* page = BuildParameters(settingsPage);
    struct Row
    {
        int id;
        int minimum, maximum, value;
    };
    // The TAC's start value 0 lies below its range.
    for (const Row& row : {Row{10570, 200, 400, 200}, Row{10572, 0, 100, 0}})
    {
        SCOPED_TRACE(row.id);
        auto* spin = static_cast<wxSpinCtrl*>(Find(page, row.id));
        EXPECT_EQ(spin->GetMin(), row.minimum);
        EXPECT_EQ(spin->GetMax(), row.maximum);
        // For 10570 the value read back is the lower limit, 200, and not 0.
        EXPECT_EQ(spin->GetValue(), row.value);
    }
    EXPECT_TRUE(static_cast<wxChoice*>(Find(page, 10565))->IsEmpty());
    EXPECT_TRUE(static_cast<wxChoice*>(Find(page, 10568))->IsEmpty());
    EXPECT_EQ(static_cast<wxChoice*>(Find(page, 10558))->GetSelection(), wxNOT_FOUND);
}

TEST_F(ReprofilerParametersPageLayoutTest, GroupsShareTheWidthEquallyAndTheGraphKeepsItsSize)
{
    wxPanel* settingsPage = nullptr;
    wxPanel* page = BuildParameters(settingsPage);
    // The three cells of the first row's grid hold the groups.
    std::vector<wxStaticBox*> boxes;
    // The index is written as size_t(0) because a plain 0 could also mean a null window or sizer
    // pointer in the other overloads of GetItem.
    for (wxSizerItem* item : page->GetSizer()->GetItem(size_t(0))->GetSizer()->GetChildren())
        boxes.push_back(static_cast<wxStaticBoxSizer*>(item->GetSizer())->GetStaticBox());
    ASSERT_EQ(boxes.size(), 3u);
    ExpectFixedSize(page, 10573, wxSize(500, 300));
    for (const wxSize& size : {MinimumOf(page), kLarge})
    {
        SCOPED_TRACE(size.x);
        LayOut(page, size);
        for (wxStaticBox* box : boxes)
            EXPECT_NEAR(box->GetSize().x, boxes[0]->GetSize().x, 1) << box->GetLabel();
        // Margins and gaps take 30 pixels in all, so a page 930 wide gives groups of 300. The
        // tolerance of 1 absorbs the remainder of the division.
        EXPECT_NEAR(boxes[0]->GetSize().x, (size.x - 30) / 3, 1);
        // The graph is centred across the page.
        const wxRect graph = Find(page, 10573)->GetRect();
        // GetRight is the last column inside the rectangle, hence the - 1: a graph 500 wide at x
        // 100 ends at 599, and a page 700 wide leaves 100 on the right too.
        EXPECT_NEAR(graph.x, size.x - 1 - graph.GetRight(), 1);
    }
}

TEST_F(ReprofilerParametersPageLayoutTest, Screenshot)
{
    wxPanel* settingsPage = nullptr;
    BuildParameters(settingsPage);
    Screenshot(settingsPage, "page-reprofiler-parameters.png");
}
