/*
 * Builds a frame holding widgets of many kinds and compares its text dump, as one string, with
 * text typed by hand. The fixture starts the toolkit and makes a fresh frame; the other two tests
 * work on plain flag values and strings and make no window. The flag test runs its rows in both
 * directions, from bits to names and back, and the last test puts a typed dump through the
 * normaliser.
 */
#include "VhwxWidgetDump.h"

#include "VhwxApp.h"
#include "VhwxTestToolkit.h"

#include <gtest/gtest.h>

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/radiobox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace
{
class VhwxWidgetDumpTest : public testing::Test
{
protected:
    void SetUp() override
    {
        VhwxStartToolkit([] { return new VhwxApp; });
        m_Frame = new wxFrame(nullptr, wxID_ANY, "dump", wxPoint(50, 50), wxSize(500, 400));
    }
    // Destroy takes the child widgets with it, and the sizer tree too once SetSizer has handed it
    // to the frame, so the test deletes nothing itself.
    void TearDown() override { m_Frame->Destroy(); }

    wxFrame* m_Frame = nullptr;
};

struct FlagRow
{
    const char* name;
    int flags;
    const char* names;
};
} // namespace

TEST_F(VhwxWidgetDumpTest, SampleOfEveryField)
{
    wxWindow* p = m_Frame;
    auto* top = new wxBoxSizer(wxVERTICAL);
    // The size given to the constructor becomes the minimum size, and -1 leaves a direction open:
    // the dump shows min=80x-1. The quotes in the label come out escaped with a backslash.
    auto* text = new wxStaticText(p, 10200, "Label \"quoted\"", wxDefaultPosition, wxSize(80, -1),
                                  wxALIGN_RIGHT);
    text->SetToolTip("tip");
    top->Add(text, 0, wxALIGN_CENTER | wxALL, 5);
    // The check box and the radio button are children of the frame, like the static box itself.
    // Their nesting under the box in the dump comes from the static box sizer alone.
    auto* box = new wxStaticBox(p, -1, "Group");
    auto* group = new wxStaticBoxSizer(box, wxHORIZONTAL);
    auto* check = new wxCheckBox(p, 10201, "Check");
    check->SetValue(true);
    group->Add(check, 1, wxEXPAND | wxLEFT, 3);
    // The test never selects this button; wxRB_GROUP makes it the first of its group, which the
    // expected text shows as check=1.
    group->Add(new wxRadioButton(p, 10202, "Radio", wxDefaultPosition, wxDefaultSize, wxRB_GROUP),
               0, wxALIGN_CENTER_VERTICAL);
    group->Add(20, 10, 0, 0, 0);
    top->Add(group, 0, wxEXPAND | wxALL, 5);
    // Two rows, three columns, vertical gap 1 and horizontal gap 2. The six widgets added below
    // fill the cells row by row, so the slider is the first one in row 1.
    auto* flex = new wxFlexGridSizer(2, 3, 1, 2);
    const wxString items[] = {"a", "b"};
    auto* choice = new wxChoice(p, 10203, wxDefaultPosition, wxDefaultSize, 2, items);
    choice->SetSelection(1);
    flex->Add(choice);
    flex->Add(new wxTextCtrl(p, 10204, "value"));
    // The numbers are minimum 1, maximum 9 and initial value 3, while the slider below takes its
    // value first: 40 in the range 10 to 90.
    flex->Add(
        new wxSpinCtrl(p, 10205, "3", wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 1, 9, 3));
    flex->Add(new wxSlider(p, 10206, 40, 10, 90));
    auto* gauge = new wxGauge(p, 10207, 50);
    gauge->SetValue(20);
    flex->Add(gauge);
    flex->Add(new wxRadioBox(p, 10208, "Kind", wxDefaultPosition, wxDefaultSize, 2, items, 1,
                             wxRA_SPECIFY_ROWS));
    // Rows and columns count from 0: row 1 is the second row, and growing columns 0 and 2 leaves
    // the middle one fixed.
    flex->AddGrowableRow(1);
    flex->AddGrowableCol(0);
    flex->AddGrowableCol(2);
    top->Add(flex, 1, wxEXPAND | wxALL, 5);
    // Here 2 is the column count, and the rows follow from the number of items. Four items make
    // two rows, yet the dump writes rows=0, the value that was set.
    auto* grid = new wxGridSizer(2, 0, 0);
    wxImage image(8, 6);
    grid->Add(new wxStaticBitmap(p, 10209, wxBitmap(image)));
    grid->Add(new wxBitmapButton(p, 10210, wxBitmap(image.Scale(4, 4))));
    grid->Add(new wxStaticLine(p, 10211, wxDefaultPosition, wxSize(20, -1), wxLI_HORIZONTAL));
    grid->Add(new wxButton(p, wxID_OK, "OK"));
    top->Add(grid, 0, wxALIGN_RIGHT | wxTOP, 7);
    auto* book = new wxNotebook(p, 10212, wxDefaultPosition, wxSize(200, 100));
    // A page must be a child of its book. This panel spells out style and name, the second page
    // takes the defaults, and both must dump alike: 0x80000 for tab traversal plus 0x200000 for no
    // border is 0x280000.
    auto* page = new wxPanel(book, -1, wxDefaultPosition, wxDefaultSize,
                             wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
    // Neither page asks to be selected, yet the expected text has selection=0, since the notebook
    // opens on its first page.
    book->AddPage(page, "First", false);
    book->AddPage(new wxPanel(book), "Second", false);
    top->Add(book, 0, wxSHAPED | wxFIXED_MINSIZE, 0);
    new wxButton(p, 10213, "Loose");
    p->SetSizer(top);

    // Auto ids read -1; check and radio states, items, ranges, tool tip, bitmap sizes, growables,
    // page texts and the window outside any sizer all show.
    const std::string expected =
        "window wxFrame id=-1 name=\"frame\" label=\"dump\" style=0x20401e40 min=-1x-1\n"
        "  sizer box vertical\n"
        "    item proportion=0 flags=ALIGN_CENTER,ALL border=5\n"
        "      window wxStaticText id=10200 name=\"staticText\" label=\"Label \\\"quoted\\\"\" "
        "style=0x200 min=80x-1 tip=\"tip\"\n"
        "    item proportion=0 flags=EXPAND,ALL border=5\n"
        "      sizer staticbox horizontal\n"
        "        box wxStaticBox id=-1 name=\"groupBox\" label=\"Group\" style=0x0 min=-1x-1\n"
        "        item proportion=1 flags=EXPAND,LEFT border=3\n"
        "          window wxCheckBox id=10201 name=\"check\" label=\"Check\" check=1 style=0x4000 "
        "min=-1x-1\n"
        "        item proportion=0 flags=ALIGN_CENTER_VERTICAL border=0\n"
        "          window wxRadioButton id=10202 name=\"radioButton\" label=\"Radio\" check=1 "
        "style=0x4 min=-1x-1\n"
        "        item proportion=0 flags=0 border=0\n"
        "          spacer 20x10\n"
        "    item proportion=1 flags=EXPAND,ALL border=5\n"
        "      sizer flexgrid rows=2 cols=3 vgap=1 hgap=2 growrows=[1] growcols=[0,2]\n"
        "        item proportion=0 flags=0 border=0\n"
        "          window wxChoice id=10203 name=\"choice\" items=[\"a\",\"b\"] selection=1 "
        "style=0x0 min=-1x-1\n"
        "        item proportion=0 flags=0 border=0\n"
        "          window wxTextCtrl id=10204 name=\"text\" value=\"value\" style=0x0 min=-1x-1\n"
        "        item proportion=0 flags=0 border=0\n"
        "          window wxSpinCtrl id=10205 name=\"wxSpinCtrl\" value=3 range=1..9 style=0x4000 "
        "min=-1x-1\n"
        "        item proportion=0 flags=0 border=0\n"
        "          window wxSlider id=10206 name=\"slider\" value=40 range=10..90 style=0x4 "
        "min=-1x-1\n"
        "        item proportion=0 flags=0 border=0\n"
        "          window wxGauge id=10207 name=\"gauge\" value=20 range=0..50 style=0x4 "
        "min=-1x-1\n"
        "        item proportion=0 flags=0 border=0\n"
        "          window wxRadioBox id=10208 name=\"radioBox\" label=\"Kind\" items=[\"a\",\"b\"] "
        "selection=0 style=0x8 min=-1x-1\n"
        "    item proportion=0 flags=ALIGN_RIGHT,TOP border=7\n"
        "      sizer grid rows=0 cols=2 vgap=0 hgap=0\n"
        "        item proportion=0 flags=0 border=0\n"
        "          window wxStaticBitmap id=10209 name=\"staticBitmap\" style=0x0 min=-1x-1 "
        "bitmap=8x6\n"
        "        item proportion=0 flags=0 border=0\n"
        "          window wxBitmapButton id=10210 name=\"button\" style=0x3 min=-1x-1 bitmap=4x4\n"
        "        item proportion=0 flags=0 border=0\n"
        "          window wxStaticLine id=10211 name=\"staticLine\" style=0x4 min=20x-1\n"
        "        item proportion=0 flags=0 border=0\n"
        "          window wxButton id=5100 name=\"button\" label=\"OK\" style=0x0 min=-1x-1\n"
        "    item proportion=0 flags=SHAPED,FIXED_MINSIZE border=0\n"
        "      window wxNotebook id=10212 name=\"notebook\" selection=0 style=0x10 min=200x100\n"
        "        page 0 text=\"First\"\n"
        "          window wxPanel id=-1 name=\"panel\" style=0x280000 min=-1x-1\n"
        "        page 1 text=\"Second\"\n"
        "          window wxPanel id=-1 name=\"panel\" style=0x280000 min=-1x-1\n"
        "  unsized\n"
        "    window wxButton id=10213 name=\"button\" label=\"Loose\" style=0x0 min=-1x-1\n";
    EXPECT_EQ(VhwxDumpWindow(m_Frame), expected);
}

// Combined flags take one name: wxALIGN_CENTER is both centrings and wxALL all four sides, and
// neither is split up. A bit without a name keeps its value, so wxTOP | 0x1 becomes TOP,0x1 and
// parses back to the same number. Zero is written as 0, not as empty text.
TEST(VhwxSizerFlagNamesTest, NamesAndBack)
{
    const FlagRow rows[] = {
        {"nothing", 0, "0"},
        {"family default", wxALIGN_CENTER | wxALL, "ALIGN_CENTER,ALL"},
        {"single sides", wxLEFT | wxBOTTOM, "LEFT,BOTTOM"},
        {"expand and centre", wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL,
         "EXPAND,ALIGN_CENTER_VERTICAL,ALL"},
        {"right and bottom", wxALIGN_RIGHT | wxALIGN_BOTTOM, "ALIGN_RIGHT,ALIGN_BOTTOM"},
        {"shaped and fixed", wxSHAPED | wxFIXED_MINSIZE | wxSHRINK, "SHAPED,FIXED_MINSIZE,SHRINK"},
        {"unknown bit", wxTOP | 0x1, "TOP,0x1"},
    };
    for (const FlagRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(VhwxSizerFlagNames(row.flags), row.names);
        EXPECT_EQ(VhwxParseSizerFlagNames(row.names), row.flags);
    }
}

TEST(VhwxNormaliseDumpTest, FlagsOfEachItemPassTheCheckOfItsOwnSizer)
{
    // A vertical box drops the vertical centring it cannot apply; the horizontal box inside it
    // drops expand's conflicting alignment; the grid keeps what a cell can do.
    const std::string typed =
        "window wxFrame id=-1\n"
        "  sizer box vertical\n"
        "    item proportion=0 flags=ALL,ALIGN_CENTER_VERTICAL border=5\n"
        "      window wxButton id=1\n"
        "    item proportion=0 flags=EXPAND,ALL border=5\n"
        "      sizer box horizontal\n"
        "        item proportion=0 flags=EXPAND,ALIGN_CENTER_VERTICAL,ALL border=5\n"
        "          spacer 5x5\n"
        "    item proportion=0 flags=ALIGN_CENTER_VERTICAL,ALIGN_RIGHT border=5\n"
        "      sizer grid rows=1 cols=1 vgap=0 hgap=0\n";
    // The check goes by the sizer that holds the item, not by what the item contains. The item
    // around the grid lies in the vertical box, so it loses ALIGN_CENTER_VERTICAL and keeps
    // ALIGN_RIGHT. The item with the spacer lies in the horizontal box, where EXPAND wins over the
    // vertical centring. Lines without flags pass through unchanged.
    const std::string expected = "window wxFrame id=-1\n"
                                 "  sizer box vertical\n"
                                 "    item proportion=0 flags=ALL border=5\n"
                                 "      window wxButton id=1\n"
                                 "    item proportion=0 flags=EXPAND,ALL border=5\n"
                                 "      sizer box horizontal\n"
                                 "        item proportion=0 flags=EXPAND,ALL border=5\n"
                                 "          spacer 5x5\n"
                                 "    item proportion=0 flags=ALIGN_RIGHT border=5\n"
                                 "      sizer grid rows=1 cols=1 vgap=0 hgap=0\n";
    EXPECT_EQ(VhwxNormaliseDump(typed), expected);
}
