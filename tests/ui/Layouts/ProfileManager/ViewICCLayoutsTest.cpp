/*
 * Checks the layouts of the profile inspector: its panels, the text frame and the graph panel.
 * Most panels come from BuildPage, while the graph panel is assembled by GraphPanel because its
 * pane has to be supplied with it. Trees are compared with tables, and further tests cover the
 * start state of the mode row and the proportions of the graph at several sizes.
 */
#include "ViewICCFrameLayout.h"
#include "ViewICCGraphLayout.h"
#include "ViewICCModePagesLayout.h"
#include "ViewICCTagListLayout.h"
#include "ViewICCTextDumpLayout.h"
#include "ViewICCTextViewLayout.h"

#include "LayoutPageFixture.h"
#include "VhwxBook.h"
#include "VhwxGraphPane.h"
#include "VhwxWidgetDump.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <vector>

namespace
{
class ViewICCLayoutsTest : public LayoutPageFixture
{
protected:
    // A panel of the frame holding a graph pane, as the inspector's graph panel makes it.
    wxPanel* GraphPanel()
    {
        auto* panel = new wxPanel(m_Frame, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                  wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
        // Created before the layout runs, so that the layout finds the pane in the panel. The
        // frame owns the panel and the panel owns the pane, so neither is deleted here.
        new VhwxGraphPane(panel, 10003, wxDefaultSize, 0);
        ViewICCGraphLayout(panel, false, true);
        return panel;
    }
};
} // namespace

TEST_F(ViewICCLayoutsTest, PanelTreesEqualTheirTables)
{
    struct ViewICCLayoutRow
    {
        VhLayoutBuilder builder;
        const char* file;
    };
    const ViewICCLayoutRow rows[] = {
        {ViewICCTagListLayout, "ViewICCTagListLayout.txt"},
        {ViewICCModePagesLayout, "ViewICCModePagesLayout.txt"},
        {ViewICCTextDumpLayout, "ViewICCTextDumpLayout.txt"},
        {ViewICCTextViewLayout, "ViewICCTextViewLayout.txt"},
    };
    for (const ViewICCLayoutRow& row : rows)
    {
        SCOPED_TRACE(row.file);
        ExpectTree(BuildPage(row.builder, "Inspector"), row.file);
    }
    ExpectTree(GraphPanel(), "ViewICCGraphLayout.txt");
}

TEST_F(ViewICCLayoutsTest, FrameTreeEqualsItsTable)
{
    // Without call_fit: the fitted size depends on the fonts.
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Text");
    ViewICCFrameLayout(frame, false, true);
    ExpectTree(frame, "ViewICCFrameLayout.txt");
    // The frame has no parent that would remove it, so the test has to do so itself.
    frame->Destroy();
}

TEST_F(ViewICCLayoutsTest, ModeRowStartsWithOneItemAndResetDisabled)
{
    wxPanel* page = BuildPage(ViewICCModePagesLayout, "Inspector");
    auto* modes = dynamic_cast<wxChoice*>(Find(page, 10005));
    ASSERT_NE(modes, nullptr);
    ASSERT_EQ(modes->GetCount(), 1u);
    EXPECT_EQ(modes->GetString(0), "ChoiceItem");
    EXPECT_FALSE(Find(page, 10007)->IsEnabled());
    EXPECT_TRUE(Find(page, 10006)->IsEnabled());
    auto* book = dynamic_cast<VhwxBook*>(Find(page, 10008));
    ASSERT_NE(book, nullptr);
    // Needed before the page title is read, as index 0 exists only in a book that has a page.
    ASSERT_EQ(book->GetPageCount(), 1u);
    EXPECT_EQ(book->GetPageText(0), "Seite");
}

TEST_F(ViewICCLayoutsTest, GraphPaneKeepsItsAspectRatio)
{
    wxPanel* panel = GraphPanel();
    wxWindow* pane = Find(panel, 10003);
    std::vector<wxSize> shown;
    // A wide, a tall and a square panel, so that in turn the height and the width limit the pane.
    for (const wxSize& size : {wxSize(400, 200), wxSize(200, 400), wxSize(600, 600)})
    {
        SCOPED_TRACE(size.x);
        LayOut(panel, size);
        shown.push_back(pane->GetSize());
        EXPECT_LE(shown.back().x, size.x - 20);
        EXPECT_GT(shown.back().y, 0);
    }
    // Compares the ratios by cross multiplication, which avoids rounding in a division. For 380 by
    // 190 and 180 by 90 both products are 34200. The equality is exact, so a width of 181 would
    // already fail.
    for (const wxSize& size : shown)
        EXPECT_EQ(size.x * shown[0].y, size.y * shown[0].x);
}
