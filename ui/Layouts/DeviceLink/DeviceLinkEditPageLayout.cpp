/*
 * Builds the editing page from top to bottom as a band for the chart and the profiles, a
 * comparison pane, and a band of patch information, with horizontal rules between them. The page
 * function calls one helper per band, and each helper creates its controls under the same parent
 * window and returns a sizer for the caller to insert. While building, the lower band also stores
 * two of its sizers in globals, the only state that outlives the call. Texts and choices start
 * with placeholders or empty.
 */
#include "DeviceLinkEditPageLayout.h"

#include "VhwxCmpColorPatchesPane.h"
#include "VhwxColorPane.h"
#include "VhwxLayout.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

// Null until InfoBand first runs, and overwritten by later builds. Neither pointer owns its sizer;
// the page's sizer tree does, so they are usable only while the page built last exists.
wxBoxSizer* gDeviceLinkEditPatchInfoSizer = nullptr;
wxStaticBoxSizer* gDeviceLinkEditPurifyBoxSizer = nullptr;

namespace
{
const int kLineFlags = wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT | wxTOP;

// Fills one row of a two-column grid. The choice gets labelId + 1 and starts without entries:
// label 10231 "Source Profile:" belongs to choice 10232.
void AddProfileLine(wxWindow* parent, wxSizer* grid, int labelId, const char* label)
{
    VhLayoutAdd(grid, new wxStaticText(parent, labelId, label), 0, kLineFlags);
    auto* choice = new wxChoice(parent, labelId + 1, wxDefaultPosition, wxSize(100, -1));
    choice->SetToolTip("Optional profile selection");
    VhLayoutAdd(grid, choice, 0, wxEXPAND | kLineFlags);
}

// The style sets the direction, size gives a minimum length of 20 pixels along it, and wxEXPAND at
// the callers stretches the line. Id 10230 is used for three rules of the page, so it does not
// single one out.
wxStaticLine* Rule(wxWindow* parent, int id, const wxSize& size, long style)
{
    return new wxStaticLine(parent, id, wxDefaultPosition, size, style);
}

wxSizer* TopBand(wxWindow* parent)
{
    auto* band = new wxBoxSizer(wxHORIZONTAL);
    auto* load = new wxBoxSizer(wxVERTICAL);
    auto* buttonLine = new wxBoxSizer(wxHORIZONTAL);
    VhLayoutAdd(buttonLine, new wxButton(parent, 10227, "Load edited chart..."), 0, kLineFlags);
    // The stretching spacer pushes the check box to the right edge; along the direction of a
    // horizontal sizer wxALIGN_RIGHT alone would not move it.
    VhLayoutAddSpacer(buttonLine, 10, 10, 1, wxALIGN_CENTER);
    auto* fit = new wxCheckBox(parent, 10228, "Fit to width");
    // SetValue raises no check box event, so a handler does not hear of this initial state.
    fit->SetValue(true);
    VhLayoutAdd(buttonLine, fit, 0, wxALIGN_RIGHT | kLineFlags);
    VhLayoutAdd(load, buttonLine, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL);
    auto* statusLine = new wxBoxSizer(wxHORIZONTAL);
    VhLayoutAdd(
        statusLine,
        new wxStaticText(parent, 10229, "No data loaded!", wxDefaultPosition, wxSize(300, -1)), 1,
        kLineFlags);
    VhLayoutAdd(load, statusLine, 1, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxLEFT);
    VhLayoutAdd(band, load, 2, wxEXPAND);
    VhLayoutAdd(band, Rule(parent, 10230, wxSize(-1, 20), wxLI_VERTICAL), 0,
                wxEXPAND | wxALIGN_CENTER_HORIZONTAL | wxLEFT | wxRIGHT | wxTOP);
    auto* profiles = new wxFlexGridSizer(2, 0, 0);
    AddProfileLine(parent, profiles, 10231, "Source Profile:");
    AddProfileLine(parent, profiles, 10233, "Target Profile:");
    profiles->AddGrowableCol(1);
    // The chart side has proportion 2 and the profiles 3: of 500 pixels left beside the rule they
    // get about 200 and 300, unless one side needs more as its minimum.
    VhLayoutAdd(band, profiles, 3, wxEXPAND);
    return band;
}

// One column of the patch information: two single lines, then a box of three in the growing
// third grid row, so that the label and value columns pair up line by line.
wxFlexGridSizer* InfoColumn(wxWindow* parent, const int ids[5], const char* const labels[5],
                            const int flags[5], int boxFlags)
{
    // The array parameters are plain pointers to the compiler, so the caller has to supply five
    // entries. Entries 0 and 1 become rows of their own and entries 2 to 4 share the box;
    // AddGrowableRow(2) counts from 0 and so means the box.
    auto* column = new wxFlexGridSizer(1, 0, 0);
    VhLayoutAdd(column, new wxStaticText(parent, ids[0], labels[0]), 0, flags[0]);
    VhLayoutAdd(column, new wxStaticText(parent, ids[1], labels[1]), 0, flags[1]);
    auto* box = new wxBoxSizer(wxVERTICAL);
    for (int i = 2; i < 5; ++i)
        VhLayoutAdd(box, new wxStaticText(parent, ids[i], labels[i]), 0, flags[i]);
    VhLayoutAdd(column, box, 1, boxFlags);
    column->AddGrowableRow(2);
    column->AddGrowableCol(0);
    return column;
}

wxStaticBoxSizer* PurifyGroup(wxWindow* parent)
{
    auto* group = new wxStaticBoxSizer(new wxStaticBox(parent, -1, "Purify Colors"), wxVERTICAL);
    auto* checks = new wxFlexGridSizer(4, 0, 0);
    const char* const labels[] = {"100% Black", "Gray",       "Duplex",         "Triplex",
                                  "100% C,M,Y", "100% R,G,B", "Pure Primaries", "Pure Secondaries"};
    // Ids count up with the labels, from 10249 for "100% Black" to 10256 for "Pure Secondaries".
    // The rule below has 10257, so a ninth label would collide with it.
    int id = 10249;
    for (const char* label : labels)
        VhLayoutAdd(checks, new wxCheckBox(parent, id++, label), 0,
                    wxALIGN_CENTER_VERTICAL | wxALL);
    VhLayoutAdd(group, checks, 0, wxALIGN_CENTER_VERTICAL | wxALL, 0);
    VhLayoutAdd(group, Rule(parent, 10257, wxSize(20, -1), wxLI_HORIZONTAL), 0,
                wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL);
    auto* range = new wxBoxSizer(wxHORIZONTAL);
    VhLayoutAdd(range, new wxStaticText(parent, 10258, "Range:"), 0,
                wxALIGN_CENTER_VERTICAL | wxALL);
    VhLayoutAdd(
        range,
        new wxSlider(parent, 10259, 0, 0, 100, wxDefaultPosition, wxSize(100, -1), wxSL_HORIZONTAL),
        1, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL);
    VhLayoutAdd(range, new wxTextCtrl(parent, 10260, "0", wxDefaultPosition, wxSize(40, -1)));
    VhLayoutAdd(group, range, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, 0);
    return group;
}

wxBoxSizer* InfoBand(wxWindow* parent)
{
    auto* band = new wxBoxSizer(wxHORIZONTAL);
    gDeviceLinkEditPatchInfoSizer = band;
    auto* patch = new wxBoxSizer(wxVERTICAL);
    auto* counter = new wxBoxSizer(wxHORIZONTAL);
    VhLayoutAdd(counter, new wxStaticText(parent, 10236, "Patch:"), 0, kLineFlags);
    // Here wxALIGN_RIGHT is the style of the text itself, not a sizer flag: proportion 1 stretches
    // the control and the count sits at its right end.
    VhLayoutAdd(
        counter,
        new wxStaticText(parent, 10237, "0 / 0", wxDefaultPosition, wxDefaultSize, wxALIGN_RIGHT),
        1, kLineFlags);
    VhLayoutAdd(patch, counter, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL);
    const wxColour grey(128, 128, 128);
    VhLayoutAdd(patch, new VhwxColorPane(parent, 10238, wxSize(112, 88), grey, grey, 1, 0), 1);
    VhLayoutAdd(band, patch, 0, wxEXPAND | wxALIGN_CENTER_HORIZONTAL);

    const int labelIds[5] = {10239, 10240, 10241, 10242, 10243};
    const char* const labels[5] = {"Source:", "Target:", "White:", "Black:", "Warnings:"};
    const int labelFlags[5] = {wxALIGN_RIGHT | wxALL, wxALIGN_RIGHT | wxALL,
                               wxALIGN_RIGHT | wxALIGN_BOTTOM | wxRIGHT | wxTOP,
                               wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | wxRIGHT | wxTOP,
                               wxALIGN_RIGHT | wxRIGHT | wxTOP};
    VhLayoutAdd(
        band,
        InfoColumn(parent, labelIds, labels, labelFlags, wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT),
        0, wxEXPAND);

    // Runs parallel to the label arrays: a value's id is its label's plus 5, as with 10243
    // "Warnings:" and 10248. The top and bottom margins also match entry by entry, which keeps a
    // value level with its label, so the two flag lists have to change together.
    const int valueIds[5] = {10244, 10245, 10246, 10247, 10248};
    const char* const values[5] = {"", "", "", "", ""};
    const int valueFlags[5] = {wxEXPAND | wxALL, wxEXPAND | wxALL, wxALIGN_BOTTOM | wxLEFT | wxTOP,
                               wxALIGN_CENTER_VERTICAL | wxLEFT | wxTOP, wxLEFT | wxTOP};
    VhLayoutAdd(band, InfoColumn(parent, valueIds, values, valueFlags, wxALIGN_CENTER_VERTICAL), 1,
                wxEXPAND);

    gDeviceLinkEditPurifyBoxSizer = PurifyGroup(parent);
    VhLayoutAdd(band, gDeviceLinkEditPurifyBoxSizer, 0, wxLEFT | wxRIGHT | wxBOTTOM);
    return band;
}
} // namespace

wxSizer* DeviceLinkEditPageLayout(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    VhLayoutAdd(top, TopBand(parent), 0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL);
    VhLayoutAdd(top, Rule(parent, 10230, wxSize(20, -1), wxLI_HORIZONTAL), 0,
                wxEXPAND | wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT);
    auto* grid = new wxBoxSizer(wxVERTICAL);
    VhLayoutAdd(grid, new VhwxCmpColorPatchesPane(parent, 10235, wxDefaultSize, 0), 1,
                wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL);
    VhLayoutAdd(top, grid, 1, wxEXPAND);
    VhLayoutAdd(top, Rule(parent, 10230, wxSize(20, -1), wxLI_HORIZONTAL), 0,
                wxEXPAND | wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT | wxBOTTOM);
    // InfoBand sets both globals, so they refer to this build by the time the function returns.
    VhLayoutAdd(top, InfoBand(parent), 0, wxEXPAND | wxALIGN_CENTER_VERTICAL);
    return VhLayoutFinish(parent, top, callFit, setSizer);
}
