/*
 * Builds the controls and sizers of the black-generation page: three titled groups stacked in a
 * left column and a graph pane to their right. Two helpers append label, slider and value rows to
 * two-column grids and derive a row's control ids from the id of its label. No event is bound here
 * and no stored value is loaded, so nothing in this code keeps a slider and its value box in step.
 * The finished sizer tree goes through VhLayoutFinish with the caller's two switches.
 */
#include "DeviceLinkBlackGenerationPageLayout.h"

#include "VhwxGraphPane.h"
#include "VhwxLayout.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <iterator>

namespace
{
// Where the border width is passed as 0, wxALL adds nothing and the items inside the row bring
// their own margins.
const int kAmountFillFlags = wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL;

// One line of the "Black-Generation" grid: label, then slider and value box in a box of their
// own; the last slider of the group has the plain placement.
void AddAmountLine(wxWindow* parent, wxFlexGridSizer* grid, int labelId, const char* label,
                   bool last)
{
    // Uses three consecutive ids: labelId for the text, +1 for the slider, +2 for the value box.
    // The row at 10406 takes 10406 to 10408, so the next one starts at 10409.
    VhLayoutAdd(grid, new wxStaticText(parent, labelId, label), 0, VhLayoutLabelFlags);
    auto* line = new wxBoxSizer(wxHORIZONTAL);
    // Rows above the last leave out the bottom margin because the top margin of the next row
    // already makes the gap; the last row closes the grid's sliders with a margin on all four
    // sides.
    const int sides = last ? int(wxALL) : int(wxLEFT | wxRIGHT | wxTOP);
    VhLayoutAdd(line,
                new wxSlider(parent, labelId + 1, 0, 0, 100, wxDefaultPosition, wxSize(100, -1),
                             wxSL_HORIZONTAL),
                1, wxEXPAND | wxALIGN_CENTER_VERTICAL | sides);
    auto* value = new wxTextCtrl(parent, labelId + 2, "0", wxDefaultPosition, wxSize(40, -1));
    if (last)
        VhLayoutAdd(line, value);
    else
        VhLayoutAdd(line, value, 0, wxALIGN_CENTER | wxLEFT | wxRIGHT | wxTOP);
    VhLayoutAdd(grid, line, 0, kAmountFillFlags, 0);
}

// One limit line of the "Black-Point" grid: label, then slider and an empty value box.
void AddLimitLine(wxWindow* parent, wxFlexGridSizer* grid, int labelId, const char* label,
                  int minimum, int maximum, int sliderFlags, int valueFlags)
{
    // Same id scheme as AddAmountLine: label 10425 has slider 10426 and value box 10427. The range
    // is a parameter because the ink limits run from 100 to 400 and the black limit from 0 to 100.
    VhLayoutAdd(grid, new wxStaticText(parent, labelId, label), 0, VhLayoutLabelFlags);
    auto* line = new wxBoxSizer(wxHORIZONTAL);
    // Created at 0: below the range of the ink limits, so they stand at their minimum.
    VhLayoutAdd(line,
                new wxSlider(parent, labelId + 1, 0, minimum, maximum, wxDefaultPosition,
                             wxSize(100, -1), 0),
                1, sliderFlags);
    VhLayoutAdd(line, new wxTextCtrl(parent, labelId + 2, "", wxDefaultPosition, wxSize(40, -1)), 0,
                valueFlags);
    VhLayoutAdd(grid, line, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL);
}
} // namespace

wxSizer* DeviceLinkBlackGenerationPageLayout(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxBoxSizer(wxVERTICAL);

    // The controls are children of parent and so siblings of the static box, which is why the box
    // is created before them: it has to lie behind them in the stacking order. The two boxes
    // further down follow the same order.
    auto* generation =
        new wxStaticBoxSizer(new wxStaticBox(parent, -1, "Black-Generation"), wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    VhLayoutAdd(grid, new wxStaticText(parent, 10402, "MultvErade Mode:"), 0,
                wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM);
    const wxString multicolour[] = {"Strong", "Smooth", "Sparse Inks"};
    VhLayoutAdd(grid,
                new wxChoice(parent, 10403, wxDefaultPosition, wxSize(200, -1),
                             int(std::size(multicolour)), multicolour),
                0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT | wxBOTTOM);
    VhLayoutAdd(grid, new wxStaticText(parent, 10404, "Mode:"), 0, VhLayoutLabelFlags);
    // The position in this array is the selection index of the choice, 0 for "Destination Profile"
    // up to 7 for "Parvane". The count follows from std::size, but a new entry in the middle
    // shifts the indexes after it.
    const wxString modes[] = {
        "Destination Profile", "UCR",    "GCR", "MinK", "MaxK", "Preserve Separation",
        "Preserve Black",      "Parvane"};
    VhLayoutAdd(grid,
                new wxChoice(parent, 10405, wxDefaultPosition, wxSize(200, -1),
                             int(std::size(modes)), modes),
                0, kAmountFillFlags);
    AddAmountLine(parent, grid, 10406, "GCR-Amount:", false);
    AddAmountLine(parent, grid, 10409, "Black-Start:", false);
    AddAmountLine(parent, grid, 10412, "Black-Width:", false);
    AddAmountLine(parent, grid, 10415, "Ink-Saving:", true);
    // Fills the label cell of the last row. The grid places items from left to right in two
    // columns, so without the spacer the check boxes would land in the label column.
    VhLayoutAddSpacer(grid, 10, 10);
    auto* checks = new wxBoxSizer(wxHORIZONTAL);
    const int checkFlags = wxEXPAND | wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT | wxTOP;
    VhLayoutAdd(checks, new wxCheckBox(parent, 10418, "Preserve 0% Black"), 1, checkFlags);
    VhLayoutAdd(checks, new wxCheckBox(parent, 10419, "Compensate TAC"), 1, checkFlags);
    VhLayoutAdd(grid, checks, 0, wxALIGN_CENTER_VERTICAL);
    // Spare width goes to column 1, where the sliders stretch with proportion 1 and the value
    // boxes keep their width.
    grid->AddGrowableCol(1);
    VhLayoutAdd(generation, grid, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL, 0);
    VhLayoutAdd(left, generation, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP);

    auto* range =
        new wxStaticBoxSizer(new wxStaticBox(parent, -1, "Black-Control-Range"), wxVERTICAL);
    auto* rangeLine = new wxBoxSizer(wxHORIZONTAL);
    VhLayoutAdd(rangeLine, new wxCheckBox(parent, 10420, "Auto"));
    VhLayoutAdd(
        rangeLine,
        new wxSlider(parent, 10421, 0, 0, 100, wxDefaultPosition, wxSize(100, -1), wxSL_HORIZONTAL),
        1, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT | wxTOP);
    VhLayoutAdd(rangeLine, new wxTextCtrl(parent, 10422, "0", wxDefaultPosition, wxSize(40, -1)), 0,
                wxALIGN_CENTER | wxLEFT | wxRIGHT);
    VhLayoutAdd(range, rangeLine, 0, kAmountFillFlags, 0);
    VhLayoutAdd(left, range, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT | wxTOP);

    auto* point = new wxStaticBoxSizer(new wxStaticBox(parent, -1, "Black-Point"), wxVERTICAL);
    auto* limits = new wxFlexGridSizer(2, 0, 0);
    VhLayoutAdd(limits, new wxStaticText(parent, 10423, "Black-Point:"), 0,
                wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM);
    const wxString points[] = {"Auto", "Balance-CMY", "Custom", "Profile"};
    VhLayoutAdd(limits,
                new wxChoice(parent, 10424, wxDefaultPosition, wxSize(200, -1),
                             int(std::size(points)), points),
                0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT | wxBOTTOM);
    const int limitFlags = wxALIGN_CENTER | wxLEFT | wxRIGHT | wxTOP;
    AddLimitLine(parent, limits, 10425, "Max-Ink:", 100, 400, limitFlags, limitFlags);
    AddLimitLine(parent, limits, 10428, "Max-Black-Ink:", 100, 400, limitFlags, limitFlags);
    AddLimitLine(parent, limits, 10431, "Max-Black:", 0, 100, VhLayoutDefaultFlags,
                 VhLayoutDefaultFlags);
    VhLayoutAdd(limits, new wxStaticText(parent, 10434, "Custom:"), 0, wxALIGN_RIGHT | wxALL);
    // Stacks the entry field and the text that starts as "-" in one grid cell, so the grid keeps
    // its pairs of label and value.
    auto* custom = new wxBoxSizer(wxVERTICAL);
    VhLayoutAdd(custom, new wxTextCtrl(parent, 10435, "", wxDefaultPosition, wxSize(80, -1)), 0,
                kAmountFillFlags);
    VhLayoutAdd(custom, new wxStaticText(parent, 10436, "-"), 0,
                wxEXPAND | wxALIGN_CENTER_VERTICAL | wxLEFT, 10);
    VhLayoutAdd(limits, custom, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL);
    limits->AddGrowableCol(1);
    VhLayoutAdd(point, limits, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL, 0);
    VhLayoutAdd(left, point, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT | wxTOP);

    // Under the tab's header: the notebook is as tall as its tallest tab.
    VhLayoutAdd(top, left, 1, wxALIGN_TOP | wxTOP | wxBOTTOM);
    // Proportion 0 keeps the graph at 300 by 300 with 20 pixels of space on either side; spare
    // width goes to the left column, which has proportion 1.
    auto* graph = new wxBoxSizer(wxHORIZONTAL);
    VhLayoutAddSpacer(graph, 20, 20);
    VhLayoutAdd(graph, new VhwxGraphPane(parent, 10437, wxSize(300, 300), 0), 0,
                VhLayoutDefaultFlags, 10);
    VhLayoutAddSpacer(graph, 20, 20);
    VhLayoutAdd(top, graph, 0, wxALIGN_TOP | wxALL);
    return VhLayoutFinish(parent, top, callFit, setSizer);
}
