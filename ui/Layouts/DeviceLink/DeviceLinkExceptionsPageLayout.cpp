/*
 * Builds the exceptions page: a left column with the mode buttons, a grid of exception check
 * boxes, a range row and the highlights group, and to its right a captioned pane of colour
 * patches. The nested sizers are filled from the inside out and joined at the end in one
 * horizontal row. The controls are only created and placed here; neither radio button is selected,
 * no check box is ticked, and no rule ties one control to another, so enabling and loading are
 * left to the code that uses the ids.
 */
#include "DeviceLinkExceptionsPageLayout.h"

#include "VhwxColorPatchesExPane.h"
#include "VhwxLayout.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace
{
void AddCheck(wxWindow* parent, wxSizer* sizer, int id, const char* label)
{
    VhLayoutAdd(sizer, new wxCheckBox(parent, id, label), 0, VhLayoutCheckFlags);
}

// Both rules of the group carry id 10257. The 20 pixels are a minimum length; wxEXPAND stretches
// the line to the width of the group.
void AddRule(wxWindow* parent, wxSizer* sizer)
{
    VhLayoutAdd(sizer,
                new wxStaticLine(parent, 10257, wxDefaultPosition, wxSize(20, -1), wxLI_HORIZONTAL),
                0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL);
}
} // namespace

wxSizer* DeviceLinkExceptionsPageLayout(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    auto* both = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxBoxSizer(wxVERTICAL);

    auto* group = new wxStaticBoxSizer(new wxStaticBox(parent, -1, ""), wxVERTICAL);
    auto* mode = new wxBoxSizer(wxHORIZONTAL);
    VhLayoutAdd(mode, new wxStaticText(parent, 10438, "Mode:"));
    // No group style: as the page's only radio buttons they form one group all the same.
    VhLayoutAdd(mode, new wxRadioButton(parent, 10439, "Automatic"));
    VhLayoutAdd(mode, new wxRadioButton(parent, 10440, "Custom"));
    VhLayoutAdd(group, mode, 0, wxALIGN_CENTER_VERTICAL);
    AddRule(parent, group);

    // Cells fill from left to right, so the order of the calls is the order on screen: "Triplex"
    // beside "Duplex", then "Gray" beside "100% Black". The fifteen items make eight rows and
    // leave the last right-hand cell free.
    auto* checks = new wxFlexGridSizer(2, 0, 0);
    AddCheck(parent, checks, 10441, "Triplex");
    AddCheck(parent, checks, 10442, "Duplex");
    AddCheck(parent, checks, 10443, "Gray");
    AddCheck(parent, checks, 10444, "100% Black");
    AddCheck(parent, checks, 10445, "100% C,M,Y");
    AddCheck(parent, checks, 10446, "100% R,G,B");
    AddCheck(parent, checks, 10447, "Max. C,M,Y");
    AddCheck(parent, checks, 10448, "Max. R,G,B");

    // One grid cell holds the main check box and its four detail boxes, which are set off by a
    // left margin of 20 pixels.
    auto* primaries = new wxBoxSizer(wxVERTICAL);
    VhLayoutAdd(primaries, new wxCheckBox(parent, 10449, "Pure Primaries"), 0,
                wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT | wxTOP);
    auto* primaryDetails = new wxBoxSizer(wxVERTICAL);
    auto* inks = new wxBoxSizer(wxHORIZONTAL);
    VhLayoutAdd(inks, new wxCheckBox(parent, 10450, "C"));
    VhLayoutAdd(inks, new wxCheckBox(parent, 10451, "M"));
    VhLayoutAdd(inks, new wxCheckBox(parent, 10452, "Y"));
    VhLayoutAdd(primaryDetails, inks, 0, wxALIGN_CENTER_VERTICAL);
    VhLayoutAdd(primaryDetails, new wxCheckBox(parent, 10453, "Preserve TVI"), 0,
                wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT | wxBOTTOM);
    VhLayoutAdd(primaries, primaryDetails, 0, wxALIGN_CENTER | wxLEFT, 20);
    VhLayoutAdd(checks, primaries, 0, wxALIGN_CENTER_VERTICAL);

    auto* secondaries = new wxBoxSizer(wxVERTICAL);
    VhLayoutAdd(secondaries, new wxCheckBox(parent, 10454, "Pure Secondaries"), 0,
                wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT | wxTOP);
    // The pairs follow the order of the inks they leave out: "MY" lacks C, "CY" lacks M and "CM"
    // lacks Y. A pair's id is that ink's id plus 5, as 10450 for "C" and 10455 for "MY".
    auto* pairs = new wxBoxSizer(wxHORIZONTAL);
    VhLayoutAdd(pairs, new wxCheckBox(parent, 10455, "MY"));
    VhLayoutAdd(pairs, new wxCheckBox(parent, 10456, "CY"));
    VhLayoutAdd(pairs, new wxCheckBox(parent, 10457, "CM"));
    VhLayoutAdd(secondaries, pairs, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 20);
    // With no flags the block stays at the top of its cell, so its heading is level with "Pure
    // Primaries" although the block beside it has one more line.
    VhLayoutAdd(checks, secondaries, 0, 0);

    AddCheck(parent, checks, 10458, "Black Overprint");
    AddCheck(parent, checks, 10459, "White");
    AddCheck(parent, checks, 10460, "400% Black");
    AddCheck(parent, checks, 10461, "1% Border Clipping");
    AddCheck(parent, checks, 10462, "400% Black to Black");
    // Both columns are growable and share spare width equally.
    checks->AddGrowableCol(0);
    checks->AddGrowableCol(1);
    VhLayoutAdd(group, checks, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, 0);
    AddRule(parent, group);

    auto* range = new wxBoxSizer(wxHORIZONTAL);
    VhLayoutAdd(range, new wxStaticText(parent, 10463, "Range:"), 0,
                wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT | wxTOP);
    VhLayoutAdd(
        range,
        new wxSlider(parent, 10464, 0, 0, 100, wxDefaultPosition, wxSize(100, -1), wxSL_HORIZONTAL),
        1, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT | wxTOP);
    VhLayoutAdd(range, new wxTextCtrl(parent, 10465, "0", wxDefaultPosition, wxSize(40, -1)), 0,
                wxALIGN_CENTER | wxLEFT | wxRIGHT | wxTOP);
    VhLayoutAdd(group, range, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL, 0);
    VhLayoutAdd(left, group, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL);

    auto* highlights =
        new wxStaticBoxSizer(new wxStaticBox(parent, -1, "Highlights"), wxHORIZONTAL);
    auto* highlightLine = new wxBoxSizer(wxHORIZONTAL);
    // The constructor call below gives the entry count as a literal 1, which has to follow this
    // array when entries are added.
    const wxString defaults[] = {"Default"};
    VhLayoutAdd(highlightLine,
                new wxChoice(parent, 10466, wxDefaultPosition, wxDefaultSize, 1, defaults), 1,
                wxALIGN_CENTER_VERTICAL | wxALL);
    // Accepts 1 to 10. The start value is passed twice, as text and as a number, and the two have
    // to agree.
    VhLayoutAdd(highlightLine,
                new wxSpinCtrl(parent, 10467, "1", wxDefaultPosition, wxSize(100, -1),
                               wxSP_ARROW_KEYS, 1, 10, 1),
                0, wxALIGN_CENTER_VERTICAL | wxLEFT);
    VhLayoutAdd(highlights, highlightLine, 1, wxALIGN_CENTER);
    VhLayoutAdd(left, highlights, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL);
    VhLayoutAdd(both, left, 1);

    // This column is added with proportion 0, so it keeps the width its 360 by 360 pane needs and
    // spare width goes to the groups on the left.
    auto* samples = new wxBoxSizer(wxVERTICAL);
    VhLayoutAdd(samples, new wxStaticText(parent, 10468, ""), 0,
                wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL);
    // Partner -1: the main window feeds this grid itself and binds no model to it.
    VhLayoutAdd(samples, new VhwxColorPatchesExPane(parent, 10469, wxSize(360, 360), -1, 0), 0,
                wxALIGN_CENTER_VERTICAL, 20);
    VhLayoutAdd(both, samples, 0, VhLayoutDefaultFlags, 15);
    // Under the tab's header: the notebook is as tall as its tallest tab.
    VhLayoutAdd(top, both, 1, wxALIGN_TOP | wxALL);
    return VhLayoutFinish(parent, top, callFit, setSizer);
}
