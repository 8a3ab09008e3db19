/*
 * Checks the layout helpers on real windows: finishing a sizer, adding items and spacers, filling
 * notebook pages and widening value fields beside sliders. The tests build sizers on panels,
 * finish them and then read sizes, ownership or a text dump of the tree. Once a window has a sizer
 * installed it owns that sizer and deletes it when another replaces it; a sizer that was not
 * installed remains the caller's to delete. The value-field test shows the frame before it
 * measures.
 */
#include "VhwxLayout.h"

#include "VhwxApp.h"
#include "VhwxTestToolkit.h"
#include "VhwxWidgetDump.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/notebook.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <iterator>

namespace
{
// A sizer that reports its end, so that a test sees the old sizer go.
class WatchedSizer : public wxBoxSizer
{
public:
    explicit WatchedSizer(bool* deleted) : wxBoxSizer(wxVERTICAL), m_Deleted(deleted) {}
    // Writes through the pointer at the very end, so the flag must outlive the sizer.
    ~WatchedSizer() override { *m_Deleted = true; }

private:
    bool* m_Deleted;
};

class VhwxLayoutTest : public testing::Test
{
protected:
    void SetUp() override
    {
        VhwxStartToolkit([] { return new VhwxApp; });
        m_Frame = new wxFrame(nullptr, wxID_ANY, "layout", wxPoint(50, 50), wxSize(400, 300));
        m_Panel = new wxPanel(m_Frame);
    }
    void TearDown() override { m_Frame->Destroy(); }

    // A spacer of a fixed size with the family's default border: the minimum is 100 + 2 * 5 wide.
    static wxSizer* Build(wxSizer* top)
    {
        // With the same border above and below, the minimum height is 40 + 2 * 5 = 50.
        VhLayoutAddSpacer(top, 100, 40);
        return top;
    }

    wxFrame* m_Frame = nullptr;
    wxPanel* m_Panel = nullptr;
};

// installed tells whether the new sizer is expected to replace the old one; minimum stays
// wxDefaultSize unless a fit has set it.
struct FinishRow
{
    const char* name;
    bool callFit, setSizer;
    bool installed;
    wxSize minimum;
};
} // namespace

TEST_F(VhwxLayoutTest, FinishInstallsAndFitsAsAsked)
{
    const FinishRow rows[] = {
        {"neither", false, false, false, wxDefaultSize},
        {"fit without sizer does nothing", true, false, false, wxDefaultSize},
        {"sizer only", false, true, true, wxDefaultSize},
        {"sizer and fit", true, true, true, wxSize(110, 50)},
    };
    for (const FinishRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        auto* panel = new wxPanel(m_Frame);
        bool oldDeleted = false;
        // The earlier sizer is there to be replaced: installing the new one must delete it, and
        // skipping the installation must leave it in place.
        panel->SetSizer(new WatchedSizer(&oldDeleted));
        wxSizer* before = panel->GetSizer();
        wxSizer* top = Build(new wxBoxSizer(wxVERTICAL));
        EXPECT_EQ(VhLayoutFinish(panel, top, row.callFit, row.setSizer), top);
        EXPECT_EQ(panel->GetSizer(), row.installed ? top : before);
        EXPECT_EQ(oldDeleted, row.installed);
        EXPECT_EQ(panel->GetMinSize(), row.minimum);
        if (row.callFit)
        {
            // A fit asked for without a sizer must leave the size alone, hence the comparison with
            // row.installed instead of a plain true.
            EXPECT_EQ(panel->GetSize() == row.minimum, row.installed);
        }
        // Nobody took ownership of top in these rows; in the others the panel deletes it, and a
        // second delete would be wrong.
        if (!row.installed) delete top;
        panel->Destroy();
    }
}

TEST_F(VhwxLayoutTest, AddKeepsTheTablesPlacementWhereTheSizerCanApplyIt)
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    // Without further arguments the item gets proportion 0, centring and a border of 5 on all
    // sides, as the expected dump shows.
    VhLayoutAdd(column, new wxButton(m_Panel, 10200, "A"));
    VhLayoutAdd(column, new wxButton(m_Panel, 10201, "B"), 1,
                wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, 3);
    // No side flag is given, so the border of 5 in the dump takes no space around this button.
    VhLayoutAdd(row, new wxButton(m_Panel, 10202, "C"), 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL);
    VhLayoutAdd(grid, new wxButton(m_Panel, 10203, "D"), 0, wxEXPAND | wxALIGN_CENTER | wxALL);
    VhLayoutAddSpacer(grid, 4, 6);
    VhLayoutAdd(column, row, 0, wxEXPAND | wxALL, 5);
    VhLayoutAdd(column, grid);
    VhLayoutFinish(m_Panel, column, true, true);
    // The dropped flags were ones the sizer could not apply: B still fills the column and A is
    // still centred in it.
    m_Panel->SetSize(300, 300);
    m_Panel->Layout();
    const wxRect a = m_Panel->FindWindow(10200)->GetRect();
    const wxRect b = m_Panel->FindWindow(10201)->GetRect();
    EXPECT_EQ(b.x, 3);
    EXPECT_EQ(b.width, 300 - 2 * 3);
    EXPECT_NEAR(a.x + a.width / 2.0, 150, 1);
    const std::string expected = VhwxNormaliseDump(
        "window wxPanel id=-1 name=\"panel\" style=0x280000 min=-1x-1\n"
        "  sizer box vertical\n"
        "    item proportion=0 flags=ALIGN_CENTER,ALL border=5\n"
        "      window wxButton id=10200 name=\"button\" label=\"A\" style=0x0 min=-1x-1\n"
        "    item proportion=1 flags=EXPAND,ALIGN_CENTER_VERTICAL,ALL border=3\n"
        "      window wxButton id=10201 name=\"button\" label=\"B\" style=0x0 min=-1x-1\n"
        "    item proportion=0 flags=EXPAND,ALL border=5\n"
        "      sizer box horizontal\n"
        "        item proportion=0 flags=ALIGN_RIGHT,ALIGN_CENTER_VERTICAL border=5\n"
        "          window wxButton id=10202 name=\"button\" label=\"C\" style=0x0 min=-1x-1\n"
        "    item proportion=0 flags=ALIGN_CENTER,ALL border=5\n"
        "      sizer flexgrid rows=0 cols=2 vgap=0 hgap=0 growrows=[] growcols=[]\n"
        "        item proportion=0 flags=EXPAND,ALIGN_CENTER,ALL border=5\n"
        "          window wxButton id=10203 name=\"button\" label=\"D\" style=0x0 min=-1x-1\n"
        "        item proportion=0 flags=ALIGN_CENTER,ALL border=5\n"
        "          spacer 4x6\n");
    // The panel's minimum comes from the fit, which the dump must not show as a table's size.
    std::string dump = VhwxDumpWindow(m_Panel);
    // Only the first min= after the panel's own class name is rewritten, up to the end of that
    // line; the buttons' lines keep theirs.
    const size_t at = dump.find(" min=", dump.find("wxPanel"));
    dump.replace(at, dump.find('\n') - at, " min=-1x-1");
    EXPECT_EQ(dump, expected);
}

namespace
{
// What the page builder saw, for the test of the page helper.
wxWindow* gBuiltOn = nullptr;
// These start as the opposite of what a page should pass, so values left over from a builder never
// called would fail the checks.
bool gBuiltWithFit = true;
bool gBuiltWithSizer = false;

// Records its arguments in file-level variables because a plain function has no fixture to store
// them in, then finishes a small sizer as asked.
wxSizer* RecordingBuilder(wxWindow* parent, bool callFit, bool setSizer)
{
    gBuiltOn = parent;
    gBuiltWithFit = callFit;
    gBuiltWithSizer = setSizer;
    auto* top = new wxBoxSizer(wxVERTICAL);
    VhLayoutAddSpacer(top, 10, 10);
    return VhLayoutFinish(parent, top, callFit, setSizer);
}
} // namespace

TEST_F(VhwxLayoutTest, PagesAreAddedInOrderUnselectedAndOwnTheirSizers)
{
    auto* book = new wxNotebook(m_Panel, 10300);
    wxPanel* first = VhLayoutAddPage(book, "One", RecordingBuilder);
    EXPECT_EQ(gBuiltOn, first);
    // The page is built without a fit, yet its sizer is installed, so the panel owns it.
    EXPECT_FALSE(gBuiltWithFit);
    EXPECT_TRUE(gBuiltWithSizer);
    ASSERT_NE(first->GetSizer(), nullptr);
    EXPECT_EQ(first->GetParent(), book);
    EXPECT_LT(first->GetId(), 0);
    EXPECT_EQ(first->GetName(), "panel");
    EXPECT_EQ(first->GetWindowStyleFlag(), long(wxTAB_TRAVERSAL | wxNO_BORDER));
    wxPanel* second = VhLayoutAddPage(book, "Two", RecordingBuilder);
    ASSERT_EQ(book->GetPageCount(), 2u);
    EXPECT_EQ(book->GetPage(0), first);
    EXPECT_EQ(book->GetPage(1), second);
    EXPECT_EQ(book->GetPageText(1), "Two");
    // -1 means that the tab has no image.
    EXPECT_EQ(book->GetPageImage(1), -1);
    // Only the first page is shown, as a notebook always shows one.
    EXPECT_EQ(book->GetSelection(), 0);
}

// The value-field rule: a field after a slider is fitted to the slider's range, other fields keep
// their tables' widths, and no field becomes narrower than its table made it. Fields are measured
// once they are on screen, where the toolkit's theme gives them their margins.
TEST_F(VhwxLayoutTest, ValueFieldsBesideSlidersFitTheirRangesOnScreen)
{
    struct Row
    {
        const char* name;
        int minimum, maximum;
        int tableWidth;
        bool beside;
    };
    // For -20..20 the minimum is the wider text because of its sign, so both ends of a range have
    // to be measured.
    const Row rows[] = {
        {"a percentage beside its slider", 0, 100, 40, true},
        {"an ink total beside its slider", 100, 400, 40, true},
        {"a negative range beside its slider", -20, 20, 40, true},
        {"a wide table width stays", 0, 100, 120, true},
        {"a field after no slider keeps its table's width", 100, 400, 40, false},
    };
    auto* column = new wxBoxSizer(wxVERTICAL);
    for (size_t i = 0; i < std::size(rows); ++i)
    {
        const Row& row = rows[i];
        auto* line = new wxBoxSizer(wxHORIZONTAL);
        if (row.beside)
            VhLayoutAdd(line, new wxSlider(m_Panel, wxID_ANY, 0, row.minimum, row.maximum), 1);
        else
            VhLayoutAdd(line, new wxButton(m_Panel, wxID_ANY, "x"), 1);
        // The id 100 + i links the field to its row when the second loop looks it up.
        VhLayoutAdd(line, new wxTextCtrl(m_Panel, 100 + int(i), "", wxDefaultPosition,
                                         wxSize(row.tableWidth, -1)));
        VhLayoutAdd(column, line, 0, wxEXPAND);
    }
    VhLayoutFinish(m_Panel, column, false, true);
    // Called on the frame, it has to find the fields inside the panel below; the sliders must
    // already be in place beside them.
    VhLayoutFitValueFields(m_Frame);
    m_Frame->SetSize(600, 400);
    VhwxShowAndPaint(m_Frame);
    VhwxSettle();
    for (size_t i = 0; i < std::size(rows); ++i)
    {
        const Row& row = rows[i];
        SCOPED_TRACE(row.name);
        auto* field = dynamic_cast<wxTextCtrl*>(m_Panel->FindWindow(100 + int(i)));
        ASSERT_NE(field, nullptr);
        EXPECT_GE(field->GetSize().x, row.tableWidth);
        // GetSizeFromText adds the control's margins to the text, so the comparison is with the
        // full width of the field.
        int widest = 0;
        for (const int value : {row.minimum, row.maximum})
            widest = std::max(widest, field->GetSizeFromText(wxString::Format("%d", value)).x);
        if (row.beside)
            EXPECT_GE(field->GetSize().x, widest);
        else
            EXPECT_EQ(field->GetSize().x, row.tableWidth);
    }
}
