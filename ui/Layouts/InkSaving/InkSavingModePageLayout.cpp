/*
 * Builds the ink-saving page from helpers, one for each block: the mode row, then three titled
 * groups stacked beside a graph pane. The helpers create controls under the page and return a
 * sizer that belongs to nobody until the caller adds it. Those for the groups also store their
 * sizer in a global, so that other code can reach the boxes, which have no fixed ids. The page
 * function calls the helpers from top to bottom, and this order of creation is also the keyboard's
 * tab order.
 */
#include "InkSavingModePageLayout.h"

#include "LayoutLineColors.h"
#include "VhwxColorPane.h"
#include "VhwxGraphPane.h"
#include "LayoutItems.h"
#include "VhwxLayout.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

// Set anew by each build of the page and not owned. They are null before the first build and may
// be used only while the page of the last one lives, as its sizers are deleted with it.
wxStaticBoxSizer* gTotalColourBoxSizer = nullptr;
wxStaticBoxSizer* gInkSavingBoxSizer = nullptr;
wxStaticBoxSizer* gInkSavingExceptionsBoxSizer = nullptr;

namespace
{
// One line of the ink-saving grid: caption, slider and its value field.
void SavingLine(wxWindow* parent, wxSizer* grid, int id, const char* caption, const wxSize& size)
{
    VhLayoutAdd(grid, new wxStaticText(parent, id, caption), 0,
                wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | wxALL);
    VhLayoutAdd(grid,
                new wxSlider(parent, id + 1, 0, 0, 100, wxDefaultPosition, size, wxSL_HORIZONTAL),
                0, VhLayoutFillFlags | wxALL);
    VhLayoutAdd(grid, new wxTextCtrl(parent, id + 2, "0", wxDefaultPosition, wxSize(40, -1)));
}

// The spacers at both ends have the same width, which keeps the chooser in the middle; it has
// proportion 1 and takes what is left between them.
wxSizer* ModeRow(wxWindow* parent)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    VhLayoutAddSpacer(row, 50, 10, 0, wxALIGN_CENTER);
    auto* mode = new wxBoxSizer(wxHORIZONTAL);
    VhLayoutAdd(mode, new wxStaticText(parent, 10336, "Mode:"), 0, wxALIGN_CENTER_VERTICAL | wxALL);
    VhLayoutAdd(mode, new wxChoice(parent, 10337, wxDefaultPosition, wxSize(400, -1)), 1,
                wxALIGN_CENTER_VERTICAL | wxALL);
    VhLayoutAdd(mode, new wxButton(parent, 10338, "Rename..."));
    VhLayoutAdd(mode, new wxButton(parent, 10339, "Delete"));
    VhLayoutAdd(mode, new wxCheckBox(parent, 10340, "Quenlor"));
    VhLayoutAdd(row, mode, 1, wxALIGN_CENTER);
    VhLayoutAddSpacer(row, 50, 10, 0, wxALIGN_CENTER);
    return row;
}

wxSizer* TotalColourGroup(wxWindow* parent)
{
    gTotalColourBoxSizer =
        new wxStaticBoxSizer(new wxStaticBox(parent, -1, "Total Amount of Colour"), wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    // No top border: the row sits directly below the title of the box.
    const int kLower = wxLEFT | wxRIGHT | wxBOTTOM;
    VhLayoutAdd(grid, new wxStaticText(parent, 10342, "Black-Point:"), 0,
                wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | kLower);
    VhLayoutAdd(grid,
                new wxChoice(parent, 10343, wxDefaultPosition, wxDefaultSize,
                             LayoutItems({"Auto", "Custom", "Profile"})),
                0, VhLayoutFillFlags | kLower);
    VhLayoutAdd(grid, new wxStaticText(parent, 10344, "Max-Ink:"), 0, wxALIGN_RIGHT | wxALL);
    auto* maxInk = new wxBoxSizer(wxHORIZONTAL);
    // No bottom border: the text in the next row belongs to the slider and stays close to it.
    const int kUpper = wxALIGN_CENTER | wxLEFT | wxRIGHT | wxTOP;
    VhLayoutAdd(maxInk,
                new wxSlider(parent, 10345, 0, 100, 400, wxDefaultPosition, wxSize(100, -1), 0), 1,
                kUpper);
    VhLayoutAdd(maxInk, new wxTextCtrl(parent, 10346, "", wxDefaultPosition, wxSize(40, -1)), 0,
                kUpper);
    VhLayoutAdd(grid, maxInk, 0, VhLayoutFillFlags);
    // Takes the caption cell of the third row, so that the text after it falls under the slider.
    VhLayoutAddSpacer(grid, 10, 10);
    // The width of 170 reserves room in the column for a longer text than the dash shown at first.
    VhLayoutAdd(grid, new wxStaticText(parent, 10347, "-", wxDefaultPosition, wxSize(170, -1)), 0,
                wxEXPAND | wxLEFT, 10);
    grid->AddGrowableCol(1);
    VhLayoutAdd(gTotalColourBoxSizer, grid, 0, VhLayoutFillFlags);
    return gTotalColourBoxSizer;
}

wxSizer* InkSavingGroup(wxWindow* parent)
{
    gInkSavingBoxSizer =
        new wxStaticBoxSizer(new wxStaticBox(parent, -1, "Ink-Saving"), wxVERTICAL);
    auto* grid = new wxFlexGridSizer(3, 0, 0);
    // One wide slider is enough: a column is as wide as its widest cell, so the 300 also sets the
    // width available to the two sliders below, which ask for none.
    SavingLine(parent, grid, 10348, "Ink-Saving:", wxSize(300, -1));
    SavingLine(parent, grid, 10351, "Black-Start:", wxDefaultSize);
    SavingLine(parent, grid, 10354, "Black-Width:", wxDefaultSize);
    // Column 1 holds the sliders, so they gain the spare width while captions and value fields
    // keep theirs.
    grid->AddGrowableCol(1);
    VhLayoutAdd(gInkSavingBoxSizer, grid, 0, VhLayoutFillFlags);
    return gInkSavingBoxSizer;
}

wxSizer* ExceptionsGroup(wxWindow* parent)
{
    gInkSavingExceptionsBoxSizer =
        new wxStaticBoxSizer(new wxStaticBox(parent, -1, "Exceptions"), wxVERTICAL);
    // Two equal columns: the third check box starts a second row, whose right cell stays free.
    auto* grid = new wxGridSizer(2, 0, 0);
    VhLayoutAdd(grid, new wxCheckBox(parent, 10357, "Preserve 0% Black"), 0,
                wxALIGN_CENTER_VERTICAL | wxALL);
    VhLayoutAdd(grid, new wxCheckBox(parent, 10358, "Preserve Secondaries"), 0,
                wxALIGN_CENTER_VERTICAL | wxALL);
    VhLayoutAdd(grid, new wxCheckBox(parent, 10359, "Preserve Skin Tones"), 0,
                wxALIGN_CENTER_VERTICAL | wxALL);
    VhLayoutAdd(gInkSavingExceptionsBoxSizer, grid, 0, VhLayoutFillFlags);
    // A row of its own, outside the grid, keeps "Edit..." right beside its check box instead of at
    // the start of the second column.
    auto* custom = new wxBoxSizer(wxHORIZONTAL);
    VhLayoutAdd(custom, new wxCheckBox(parent, 10360, "Custom"));
    VhLayoutAdd(custom, new wxButton(parent, 10361, "Edit..."));
    VhLayoutAdd(gInkSavingExceptionsBoxSizer, custom, 0, VhLayoutFillFlags);
    return gInkSavingExceptionsBoxSizer;
}
} // namespace

wxSizer* InkSavingModePageLayout(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    VhLayoutAdd(top, ModeRow(parent), 0, VhLayoutFillFlags);
    VhLayoutAdd(top, LayoutSeparatorRule(parent, 10281, wxSize(100, 1), gInkSavingLineColor), 0,
                VhLayoutFillFlags | wxALL);
    // This outer box is created before the group boxes and controls it surrounds. They share one
    // parent, so a box created later could lie over them.
    auto* area = new wxStaticBoxSizer(new wxStaticBox(parent, -1, ""), wxHORIZONTAL);
    auto* column = new wxBoxSizer(wxVERTICAL);
    // With wxRA_SPECIFY_ROWS the 1 is the number of rows, so the four methods stand side by side.
    // Their order gives the selection index: "Standard" is 0 and "Extreme" is 3.
    VhLayoutAdd(column,
                new wxRadioBox(parent, 10341, "Method", wxDefaultPosition, wxDefaultSize,
                               LayoutItems({"Standard", "Advanced", "Maximum", "Extreme"}), 1,
                               wxRA_SPECIFY_ROWS),
                0, VhLayoutFillFlags | wxALL);
    VhLayoutAdd(column, TotalColourGroup(parent), 0, VhLayoutFillFlags | wxLEFT | wxRIGHT | wxTOP);
    VhLayoutAdd(column, InkSavingGroup(parent), 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP);
    VhLayoutAdd(column, ExceptionsGroup(parent), 0, VhLayoutFillFlags | wxALL);
    // The column has proportion 1 and the graph beside it none, so a wider page widens the
    // settings.
    VhLayoutAdd(area, column, 1);
    auto* graph = new wxBoxSizer(wxHORIZONTAL);
    VhLayoutAddSpacer(graph, 20, 20);
    VhLayoutAdd(graph, new VhwxGraphPane(parent, 10362, wxSize(300, 300), 0), 0,
                VhLayoutDefaultFlags, 10);
    VhLayoutAddSpacer(graph, 20, 20);
    VhLayoutAdd(area, graph);
    VhLayoutAdd(top, area, 1, VhLayoutFillFlags | wxALL);
    return VhLayoutFinish(parent, top, callFit, setSizer);
}
