/*
 * Builds the parameters page from three static box groups in one row and a graph pane centred
 * below them. Each group comes from its own function, which creates the controls as children of
 * the page and returns a sizer for the page to place. The controls get their starting values here
 * but are not connected to one another, so code that uses the page must find them by id and keep
 * them in step.
 */
#include "ReprofilerParametersPageLayout.h"

#include "VhwxGraphPane.h"
#include "LayoutItems.h"
#include "VhwxLayout.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace
{
// Stacks the compression choice over one row of caption, slider and number for the chroma value.
wxSizer* CompressionGroup(wxWindow* parent)
{
    auto* group =
        new wxStaticBoxSizer(new wxStaticBox(parent, -1, "Perceptual-Compression"), wxVERTICAL);
    VhLayoutAdd(
        group,
        new wxChoice(parent, 10558, wxDefaultPosition, wxSize(150, -1),
                     LayoutItems({"Default", "Blackpoint Compensation", "Absolute Compression"})),
        0, VhLayoutFillFlags | wxALL);
    auto* chroma = new wxFlexGridSizer(3, 0, 0);
    VhLayoutAdd(chroma, new wxStaticText(parent, 10559, "Chroma:"), 0,
                wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | VhLayoutUpperFlags);
    // The arguments after the id are value, minimum and maximum: the slider starts at 0 in a range
    // of -20 to 20, which agrees with the "0" in the text field beside it.
    VhLayoutAdd(chroma,
                new wxSlider(parent, 10560, 0, -20, 20, wxDefaultPosition, wxSize(100, -1),
                             wxSL_HORIZONTAL),
                1, VhLayoutFillFlags | VhLayoutUpperFlags);
    VhLayoutAdd(chroma, new wxTextCtrl(parent, 10561, "0", wxDefaultPosition, wxSize(40, -1)), 0,
                wxALIGN_CENTER | VhLayoutUpperFlags);
    // The slider's column takes the spare width; the caption and the number keep theirs.
    chroma->AddGrowableCol(1);
    VhLayoutAdd(group, chroma, 0, VhLayoutFillFlags | VhLayoutUpperFlags, 0);
    return group;
}

// Puts two check boxes above a rule, and the viewing condition below it.
wxSizer* MeasurementGroup(wxWindow* parent)
{
    auto* group =
        new wxStaticBoxSizer(new wxStaticBox(parent, -1, "Measurement Processing"), wxVERTICAL);
    VhLayoutAdd(group, new wxCheckBox(parent, 10562, "Brightener Compensation"), 0,
                wxALIGN_CENTER_VERTICAL | wxALL);
    VhLayoutAdd(group, new wxCheckBox(parent, 10563, "Measurement Correction"), 0,
                wxALIGN_CENTER_VERTICAL | wxALL);
    VhLayoutAdd(group,
                new wxStaticLine(parent, 10257, wxDefaultPosition, wxSize(20, -1), wxLI_HORIZONTAL),
                0, VhLayoutFillFlags);
    VhLayoutAdd(group, new wxStaticText(parent, 10564, "Viewing Condition:"), 0,
                wxALIGN_CENTER_VERTICAL | VhLayoutUpperFlags);
    // Created without entries, so the choice stays empty until the code that uses the page fills
    // it.
    VhLayoutAdd(group, new wxChoice(parent, 10565, wxDefaultPosition, wxSize(200, -1)), 0,
                VhLayoutFillFlags | wxALL);
    VhLayoutAdd(group, new wxTextCtrl(parent, 10566, "", wxDefaultPosition, wxSize(80, -1)), 0,
                VhLayoutFillFlags | wxLEFT | wxRIGHT);
    return group;
}

// Arranges three pairs of caption and control in two columns; the items are added row by row, so
// the order of the calls decides which caption stands beside which control.
wxSizer* BlackpointGroup(wxWindow* parent)
{
    const int kCaption = wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | wxALL;
    auto* group =
        new wxStaticBoxSizer(new wxStaticBox(parent, -1, "Blackpoint and TAC"), wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    VhLayoutAdd(grid, new wxStaticText(parent, 10567, "Blackpoint:"), 0, kCaption);
    // This choice is created empty as well.
    VhLayoutAdd(grid, new wxChoice(parent, 10568, wxDefaultPosition, wxSize(150, -1)), 0,
                VhLayoutFillFlags | wxALL);
    VhLayoutAdd(grid, new wxStaticText(parent, 10569, "TAC:"), 0, kCaption);
    // After the size come the style, the minimum and the maximum, so the limits here are 200 and
    // 400.
    VhLayoutAdd(
        grid, new wxSpinCtrl(parent, 10570, "0", wxDefaultPosition, wxDefaultSize, 0, 200, 400, 0),
        0, wxALIGN_CENTER_VERTICAL | wxALL);
    VhLayoutAdd(grid, new wxStaticText(parent, 10571, "Max K:"), 0, kCaption);
    // Here the limits are 0 and 100, and the control starts at 0.
    VhLayoutAdd(grid,
                new wxSpinCtrl(parent, 10572, "0", wxDefaultPosition, wxDefaultSize, 0, 0, 100, 0),
                0, wxALIGN_CENTER_VERTICAL | wxALL);
    // Both columns may grow and neither has a proportion, so they share spare width equally: of
    // 100 extra pixels each gets 50.
    grid->AddGrowableCol(0);
    grid->AddGrowableCol(1);
    VhLayoutAdd(group, grid, 0, VhLayoutFillFlags);
    return group;
}
} // namespace

wxSizer* ReprofilerParametersPageLayout(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    // A plain grid sizer gives each cell the size of the largest item, so the three groups stand
    // in columns of equal width.
    auto* groups = new wxGridSizer(3, 0, 0);
    VhLayoutAdd(groups, CompressionGroup(parent), 1, wxEXPAND | wxALL);
    VhLayoutAdd(groups, MeasurementGroup(parent), 1, wxEXPAND | wxALL);
    VhLayoutAdd(groups, BlackpointGroup(parent), 0, VhLayoutFillFlags | wxALL);
    VhLayoutAdd(top, groups, 0, VhLayoutFillFlags);
    // The graph has proportion 0 and is not expanded, so it keeps its 500 by 300 pixels and stays
    // centred when the page is wider.
    VhLayoutAdd(top, new VhwxGraphPane(parent, 10573, wxSize(500, 300), 0), 0,
                wxALIGN_CENTER_HORIZONTAL | wxALL, 10);
    return VhLayoutFinish(parent, top, callFit, setSizer);
}
