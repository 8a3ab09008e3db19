/*
 * Builds the start page as a stack of bands parted by horizontal rules, with the patch comparison
 * pane between them as the one part that grows in height. Helpers create the controls of a band on
 * the page and return its sizer, and the page function sets their order. The sizer of the
 * information band is also kept in a global, so that its texts can be laid out again after they
 * change; each build replaces it.
 */
#include "ReprofilerStartPageLayout.h"

#include "LayoutBitmaps.h"
#include "VhwxCmpColorPatchesPane.h"
#include "VhwxLayout.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statline.h>
#include <wx/stattext.h>

// Null until the page is first built, and afterwards the band of the latest build.
wxBoxSizer* gReprofilerInfoSizer = nullptr;

namespace
{
// The horizontal rules and the vertical line in CommandLine share the id 10230, so a lookup by
// that id cannot tell them apart.
wxStaticLine* Rule(wxWindow* parent)
{
    return new wxStaticLine(parent, 10230, wxDefaultPosition, wxSize(20, -1), wxLI_HORIZONTAL);
}

// Puts the two data buttons to the left of a vertical line and the settings choice to the right of
// it.
wxSizer* CommandLine(wxWindow* parent)
{
    auto* line = new wxBoxSizer(wxHORIZONTAL);
    // The grid gives both buttons the width of the wider one.
    auto* buttons = new wxGridSizer(2, 0, 0);
    VhLayoutAdd(buttons, new wxButton(parent, 10532, "Load..."), 0, VhLayoutFillFlags | wxALL);
    VhLayoutAdd(buttons, new wxButton(parent, 10533, "Measure..."), 0, VhLayoutFillFlags | wxALL);
    VhLayoutAdd(line, buttons, 0, wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT);
    VhLayoutAdd(line,
                new wxStaticLine(parent, 10230, wxDefaultPosition, wxSize(-1, 20), wxLI_VERTICAL),
                0, wxEXPAND | wxALIGN_CENTER_HORIZONTAL | wxLEFT | wxRIGHT, 10);
    auto* settings = new wxBoxSizer(wxHORIZONTAL);
    VhLayoutAdd(settings, new wxStaticText(parent, 10534, "Choose a setting:"), 0,
                wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | wxALL);
    VhLayoutAdd(settings, new wxChoice(parent, 10535, wxDefaultPosition, wxSize(300, -1)), 1,
                wxALIGN_CENTER_VERTICAL | wxALL);
    VhLayoutAdd(settings, new wxButton(parent, 10536, "Edit"));
    // The settings part takes the rest of the line, and within it the choice, also with proportion
    // 1, takes what its caption and button leave.
    VhLayoutAdd(line, settings, 1, wxEXPAND);
    return line;
}

// Places the patch texts on the left and a free text with two view options on the right. The sizer
// is both stored in the global and returned, so the caller places the same object that the main
// window later lays out.
wxSizer* InfoBand(wxWindow* parent)
{
    gReprofilerInfoSizer = new wxBoxSizer(wxVERTICAL);
    // With four arguments the first is the number of rows: one row, and 0 columns means that
    // wxWidgets counts them from the items. The two grids added below therefore become columns 0
    // and 1. The grids with three arguments give the number of columns instead.
    auto* band = new wxFlexGridSizer(1, 0, 0, 0);
    // Six texts fill two rows of three cells in the order they are added: 10537 to 10539 above,
    // 10540 to 10542 below.
    auto* left = new wxFlexGridSizer(3, 0, 0);
    VhLayoutAdd(left,
                new wxStaticText(parent, 10537, "Patch", wxDefaultPosition, wxDefaultSize,
                                 wxALIGN_RIGHT | wxST_NO_AUTORESIZE),
                0, wxALIGN_CENTER | VhLayoutUpperFlags);
    VhLayoutAdd(left, new wxStaticText(parent, 10538, ""), 0,
                wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | VhLayoutUpperFlags);
    VhLayoutAdd(left, new wxStaticText(parent, 10539, "", wxDefaultPosition, wxSize(200, -1)), 0,
                wxALIGN_CENTER_VERTICAL | VhLayoutUpperFlags);
    // The fixed width and wxST_NO_AUTORESIZE keep the counter's cell steady when "0 / 0" changes
    // to longer numbers.
    VhLayoutAdd(left, new wxStaticText(parent, 10540, "0 / 0", wxDefaultPosition, wxSize(100, -1),
                                       wxALIGN_CENTRE | wxST_NO_AUTORESIZE));
    VhLayoutAdd(left, new wxStaticText(parent, 10541, ""), 0,
                wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | wxALL);
    VhLayoutAdd(left, new wxStaticText(parent, 10542, "", wxDefaultPosition, wxSize(200, -1)), 0,
                wxALIGN_CENTER_VERTICAL | wxALL);
    left->AddGrowableCol(2);
    VhLayoutAdd(band, left, 0, wxEXPAND | wxLEFT | wxRIGHT);
    auto* right = new wxFlexGridSizer(1, 0, 0);
    VhLayoutAdd(
        right,
        new wxStaticText(parent, 10543, "", wxDefaultPosition, wxDefaultSize, wxST_NO_AUTORESIZE),
        1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP);
    auto* views = new wxBoxSizer(wxHORIZONTAL);
    auto* fit = new wxCheckBox(parent, 10544, "Fit to width");
    // Both boxes start ticked. SetValue sends no check box event, so the code that shows the
    // patches must read this first state itself.
    fit->SetValue(true);
    VhLayoutAdd(views, fit);
    auto* reference = new wxCheckBox(parent, 10545, "Show reference");
    reference->SetValue(true);
    VhLayoutAdd(views, reference);
    VhLayoutAdd(right, views, 0, wxALIGN_CENTER_VERTICAL);
    right->AddGrowableCol(0);
    VhLayoutAdd(band, right, 0, wxEXPAND);
    // Spare width goes to the right-hand part; the patch texts keep the width they need.
    band->AddGrowableCol(1);
    VhLayoutAdd(gReprofilerInfoSizer, band, 0, VhLayoutFillFlags);
    return gReprofilerInfoSizer;
}

// Sets a caption beside a choice with a button. The second column grows, and the choice within it
// takes the extra width while the button keeps its own.
wxSizer* ProfileLine(wxWindow* parent)
{
    auto* line = new wxFlexGridSizer(2, 0, 0);
    VhLayoutAdd(line, new wxStaticText(parent, 10547, "Select a profile to optimize:"), 0,
                wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | wxALL);
    auto* choice = new wxBoxSizer(wxHORIZONTAL);
    VhLayoutAdd(choice, new wxChoice(parent, 10548, wxDefaultPosition, wxSize(300, -1)), 1,
                wxALIGN_CENTER_VERTICAL | wxALL);
    VhLayoutAdd(choice, new wxButton(parent, 10549, "Auto"), 0, wxALIGN_CENTER_VERTICAL | wxALL);
    VhLayoutAdd(line, choice, 0, wxEXPAND);
    line->AddGrowableCol(1);
    return line;
}
} // namespace

// The order of the calls is the order of the bands on the page, since all of them go into one
// vertical sizer.
wxSizer* ReprofilerStartPageLayout(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    VhLayoutAdd(top, CommandLine(parent), 0, VhLayoutFillFlags | wxALL);
    VhLayoutAdd(top, Rule(parent), 0, VhLayoutFillFlags | wxLEFT | wxRIGHT);
    VhLayoutAdd(top, InfoBand(parent), 0, wxEXPAND);
    VhLayoutAdd(top, Rule(parent), 0, VhLayoutFillFlags | wxLEFT | wxRIGHT);
    auto* grid = new wxBoxSizer(wxVERTICAL);
    // The pane's size of 150 by 150 is only a starting point: its sizer is the one item in the
    // page's column with a proportion, so it takes all the height the other bands leave.
    VhLayoutAdd(grid, new VhwxCmpColorPatchesPane(parent, 10546, wxSize(150, 150), 0), 1,
                wxEXPAND | wxALL);
    VhLayoutAdd(top, grid, 1, wxEXPAND | wxALL);
    VhLayoutAdd(top, Rule(parent), 0, VhLayoutFillFlags | wxLEFT | wxRIGHT);
    VhLayoutAdd(top, ProfileLine(parent), 0, VhLayoutFillFlags | wxLEFT | wxRIGHT);
    auto* result = new wxBoxSizer(wxHORIZONTAL);
    VhLayoutAdd(result,
                new wxStaticText(parent, 10550, "The measured data is matching the profile to:"), 0,
                wxALIGN_CENTER_VERTICAL | wxALL);
    // No figure until a strip is fitted.
    VhLayoutAdd(result, new wxStaticText(parent, 10551, ""), 0, wxALIGN_CENTER_VERTICAL | wxALL);
    // The result starts with picture 0 beside the empty figure.
    VhLayoutAdd(result, new wxStaticBitmap(parent, 10552, LayoutBitmaps(0)));
    VhLayoutAdd(top, result, 0, wxALIGN_CENTER);
    return VhLayoutFinish(parent, top, callFit, setSizer);
}
