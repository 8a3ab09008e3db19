/*
 * Builds the black-generation page: two titled groups stacked in a column at the left and a graph
 * pane at the right. Both groups hold a two-column flex grid that is filled cell by cell, caption
 * first and then field, with SliderRow and LimitRow making the recurring pairs of slider and value
 * field. The build sets starting values but connects no events, so nothing here keeps a slider and
 * its field in step. The two group pointers stay usable just as long as the sizers of the page
 * they came from.
 */
#include "ProfileCMYKBlackGenerationPageLayout.h"

#include "VhwxGraphPane.h"
#include "LayoutItems.h"
#include "VhwxLayout.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

wxStaticBoxSizer* gProfileCMYKBlackGenerationBoxSizer = nullptr;
wxStaticBoxSizer* gProfileCMYKBlackPointBoxSizer = nullptr;

namespace
{
// A caption with a slider that fills its row and a value field, as the black-generation group
// lays them out.
void SliderRow(wxWindow* parent, wxSizer* grid, int id, const char* caption)
{
    // Uses three ids in a row: caption, slider and field. "GCR-Amount:" takes 10486 to 10488,
    // which is why the next row starts at 10489.
    VhLayoutAdd(grid, new wxStaticText(parent, id, caption), 0,
                wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | VhLayoutUpperFlags);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    VhLayoutAdd(row,
                new wxSlider(parent, id + 1, 0, 0, 100, wxDefaultPosition, wxSize(100, -1),
                             wxSL_HORIZONTAL),
                1, VhLayoutFillFlags | VhLayoutUpperFlags);
    VhLayoutAdd(row, new wxTextCtrl(parent, id + 2, "0", wxDefaultPosition, wxSize(40, -1)), 0,
                wxALIGN_CENTER | VhLayoutUpperFlags);
    // A border of 0, because the slider and the field in the row bring their own.
    VhLayoutAdd(grid, row, 0, VhLayoutFillFlags | wxALL, 0);
}

// An ink-limit row of the black-point group: slider of style 0 centred in its row, empty field.
wxSizer* LimitRow(wxWindow* parent, int id, int minimum, int maximum, int flags)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    VhLayoutAdd(
        row, new wxSlider(parent, id, 0, minimum, maximum, wxDefaultPosition, wxSize(100, -1), 0),
        1, flags);
    VhLayoutAdd(row, new wxTextCtrl(parent, id + 1, "", wxDefaultPosition, wxSize(40, -1)), 0,
                flags);
    return row;
}
} // namespace

wxSizer* ProfileCMYKBlackGenerationPageLayout(wxWindow* parent, bool callFit, bool setSizer)
{
    const int kCaption = wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | wxALL;
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    auto* column = new wxBoxSizer(wxVERTICAL);

    gProfileCMYKBlackGenerationBoxSizer =
        new wxStaticBoxSizer(new wxStaticBox(parent, -1, "Black-Generation"), wxVERTICAL);
    auto* generation = new wxFlexGridSizer(2, 0, 0);
    // The first row names no top border, so it sits closer to the title of the group than the rows
    // below it.
    VhLayoutAdd(generation, new wxStaticText(parent, 10482, "MultvErade Mode:"), 0,
                wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM);
    VhLayoutAdd(generation,
                new wxChoice(parent, 10483, wxDefaultPosition, wxSize(200, -1),
                             LayoutItems({"Strong", "Smooth", "Sparse Inks"})),
                0, VhLayoutFillFlags | wxLEFT | wxRIGHT | wxBOTTOM);
    VhLayoutAdd(generation, new wxStaticText(parent, 10484, "Mode:"), 0, kCaption);
    VhLayoutAdd(generation,
                new wxChoice(parent, 10485, wxDefaultPosition, wxSize(100, -1),
                             LayoutItems({"Auto", "UCR", "GCR", "MinK", "MaxK"})),
                0, VhLayoutFillFlags | wxALL);
    SliderRow(parent, generation, 10486, "GCR-Amount:");
    SliderRow(parent, generation, 10489, "Black-Start:");
    SliderRow(parent, generation, 10492, "Black-Width:");
    // Fills the caption cell of the sixth row, so that the check boxes land in the field column.
    VhLayoutAddSpacer(generation, 20, 20);
    auto* pure = new wxBoxSizer(wxHORIZONTAL);
    VhLayoutAdd(pure, new wxCheckBox(parent, 10495, "Pure Black"), 0, VhLayoutFillFlags | wxALL);
    VhLayoutAdd(pure, new wxCheckBox(parent, 10496, "Pure Gray"), 0, VhLayoutFillFlags | wxALL);
    VhLayoutAdd(generation, pure, 0, VhLayoutFillFlags);
    // Column 1 holds the fields. It takes the spare width, while the captions stay as wide as the
    // longest of them.
    generation->AddGrowableCol(1);
    VhLayoutAdd(gProfileCMYKBlackGenerationBoxSizer, generation, 0, VhLayoutFillFlags | wxALL, 0);
    VhLayoutAdd(column, gProfileCMYKBlackGenerationBoxSizer, 1, VhLayoutFillFlags | wxALL);

    gProfileCMYKBlackPointBoxSizer =
        new wxStaticBoxSizer(new wxStaticBox(parent, -1, "Black-Point"), wxVERTICAL);
    // A separate grid from the one above, so the caption columns of the two groups are sized
    // independently and need not line up.
    auto* point = new wxFlexGridSizer(2, 0, 0);
    VhLayoutAdd(point, new wxStaticText(parent, 10497, "Black-Point:"), 0, kCaption);
    VhLayoutAdd(point,
                new wxChoice(parent, 10498, wxDefaultPosition, wxSize(200, -1),
                             LayoutItems({"Auto", "Balance-CMY", "Custom"})),
                0, wxALIGN_CENTER_VERTICAL | wxALL);
    VhLayoutAdd(point, new wxStaticText(parent, 10499, "Max-Ink:"), 0,
                wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | VhLayoutUpperFlags);
    VhLayoutAdd(point, LimitRow(parent, 10500, 100, 400, wxALIGN_CENTER | VhLayoutUpperFlags), 0,
                VhLayoutFillFlags);
    VhLayoutAdd(point, new wxStaticText(parent, 10502, "Max-Black-Ink:"), 0,
                wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | VhLayoutUpperFlags);
    VhLayoutAdd(point, LimitRow(parent, 10503, 100, 400, wxALIGN_CENTER | VhLayoutUpperFlags), 0,
                VhLayoutFillFlags);
    VhLayoutAdd(point, new wxStaticText(parent, 10505, "Max-Black:"), 0, kCaption);
    VhLayoutAdd(point, LimitRow(parent, 10506, 0, 100, VhLayoutDefaultFlags), 0, VhLayoutFillFlags);
    // Without vertical centring the caption stays at the top of its cell, beside the text field,
    // and not halfway down the taller cell that also holds the "-" line.
    VhLayoutAdd(point, new wxStaticText(parent, 10508, "Custom:"), 0, wxALIGN_RIGHT | wxALL);
    // Stacks the field and the text below it into one item, since a grid cell holds a single item.
    auto* custom = new wxBoxSizer(wxVERTICAL);
    VhLayoutAdd(custom, new wxTextCtrl(parent, 10509, "", wxDefaultPosition, wxSize(80, -1)), 1,
                VhLayoutFillFlags | wxALL);
    // The text gets its own id, 10510, so it can be found and changed later. Its border of 10
    // applies at the left alone and indents it under the field.
    VhLayoutAdd(custom, new wxStaticText(parent, 10510, "-"), 0, VhLayoutFillFlags | wxLEFT, 10);
    VhLayoutAdd(point, custom, 0, VhLayoutFillFlags);
    point->AddGrowableCol(1);
    VhLayoutAdd(gProfileCMYKBlackPointBoxSizer, point, 0, VhLayoutFillFlags, 0);
    VhLayoutAdd(column, gProfileCMYKBlackPointBoxSizer, 0, VhLayoutFillFlags | wxALL);
    // Under the tab's header: the notebook is as tall as its tallest tab.
    VhLayoutAdd(top, column, 1, wxALIGN_TOP | wxALL);

    auto* graph = new wxBoxSizer(wxHORIZONTAL);
    // Equal spacers on both sides keep the pane in the middle. The box itself has no proportion in
    // the page, so spare width goes to the column of groups and the graph keeps its size.
    VhLayoutAddSpacer(graph, 20, 20, 1);
    VhLayoutAdd(graph, new VhwxGraphPane(parent, 10511, wxSize(300, 300), 0));
    VhLayoutAddSpacer(graph, 20, 20, 1);
    VhLayoutAdd(top, graph, 0, wxALIGN_TOP | wxALL);
    return VhLayoutFinish(parent, top, callFit, setSizer);
}
