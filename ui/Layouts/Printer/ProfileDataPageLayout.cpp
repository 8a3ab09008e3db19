/*
 * Builds the measurement-data page as bands from top to bottom: commands and status, patch
 * information, and the patch pane, with rules between them. The last band alone has a proportion,
 * so it absorbs changes in the height of the window while the bands above keep theirs. Texts start
 * empty or with placeholders, and the information grid is published through a global so that it
 * can be filled and laid out again after the build.
 */
#include "ProfileDataPageLayout.h"

#include "LayoutBitmaps.h"
#include "VhwxCmpColorPatchesPane.h"
#include "VhwxLayout.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>

wxFlexGridSizer* gProfileDataInfoSizer = nullptr;

wxSizer* ProfileDataPageLayout(wxWindow* parent, bool callFit, bool setSizer)
{
    const int kCaption = wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | wxLEFT | wxRIGHT;
    const int kValue = wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT;
    auto* top = new wxBoxSizer(wxVERTICAL);

    auto* commands = new wxBoxSizer(wxVERTICAL);
    auto* firstLine = new wxBoxSizer(wxHORIZONTAL);
    // A grid, not a box, so that both buttons get cells of the same width whatever their labels.
    auto* buttons = new wxGridSizer(2, 0, 0);
    VhLayoutAdd(buttons, new wxButton(parent, 10261, "Load..."), 1, VhLayoutFillFlags | wxALL);
    VhLayoutAdd(buttons, new wxButton(parent, 10262, "Measure..."), 1, VhLayoutFillFlags | wxALL);
    VhLayoutAdd(firstLine, buttons, 1, VhLayoutFillFlags);
    // The three rules of this page share the id 10230, so a lookup by that id cannot tell them
    // apart.
    VhLayoutAdd(firstLine,
                new wxStaticLine(parent, 10230, wxDefaultPosition, wxSize(-1, 20), wxLI_VERTICAL),
                0, wxEXPAND | wxALIGN_CENTER_HORIZONTAL | wxALL);
    auto* settings = new wxBoxSizer(wxHORIZONTAL);
    VhLayoutAdd(settings, new wxStaticText(parent, 10263, "Settings:"), 0,
                wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | wxALL);
    VhLayoutAdd(settings, new wxChoice(parent, 10264, wxDefaultPosition, wxSize(300, -1)), 1,
                wxALIGN_CENTER_VERTICAL | wxALL);
    VhLayoutAdd(settings, new wxButton(parent, 10265, "Edit"));
    // Two shares against one for the two buttons, so the settings get about twice their width.
    VhLayoutAdd(firstLine, settings, 2, wxALIGN_CENTER_HORIZONTAL);
    VhLayoutAdd(commands, firstLine, 0, VhLayoutFillFlags);
    auto* status = new wxBoxSizer(wxHORIZONTAL);
    VhLayoutAdd(status, new wxBitmapButton(parent, 10266, LayoutBitmaps(5), wxDefaultPosition,
                                           wxDefaultSize, wxBU_AUTODRAW));
    // Without wxST_NO_AUTORESIZE a new label would resize the control to its text; with it the
    // control keeps the width the sizer gave it.
    VhLayoutAdd(status,
                new wxStaticText(parent, 10267, "None", wxDefaultPosition, wxDefaultSize,
                                 wxST_NO_AUTORESIZE),
                1, wxALIGN_CENTER_VERTICAL | wxALL);
    VhLayoutAdd(commands, status, 0, VhLayoutFillFlags);
    VhLayoutAdd(top, commands, 0, VhLayoutFillFlags);

    VhLayoutAdd(top,
                new wxStaticLine(parent, 10230, wxDefaultPosition, wxSize(20, -1), wxLI_HORIZONTAL),
                0, VhLayoutFillFlags | wxLEFT | wxRIGHT);

    auto* patchBand = new wxBoxSizer(wxHORIZONTAL);
    auto* counter = new wxBoxSizer(wxVERTICAL);
    VhLayoutAdd(counter,
                new wxStaticText(parent, 10268, "Patch", wxDefaultPosition, wxDefaultSize,
                                 wxALIGN_RIGHT | wxST_NO_AUTORESIZE),
                0, wxALIGN_CENTER | wxLEFT | wxRIGHT | wxTOP);
    // The fixed width of 150 together with wxST_NO_AUTORESIZE keeps the counter centred on the
    // same spot while its digits change.
    VhLayoutAdd(counter,
                new wxStaticText(parent, 10269, "0 / 0", wxDefaultPosition, wxSize(150, -1),
                                 wxALIGN_CENTRE | wxST_NO_AUTORESIZE),
                0, VhLayoutFillFlags | wxALL);
    VhLayoutAdd(patchBand, counter, 1, wxALIGN_CENTER_HORIZONTAL);
    auto* info = new wxBoxSizer(wxVERTICAL);
    // Two rows of caption and value. The captions start empty and have no set width, so column 0
    // is hardly wider than its borders until they get text and the sizer is laid out again. The
    // values reserve 200 pixels from the start.
    gProfileDataInfoSizer = new wxFlexGridSizer(2, 0, 0);
    VhLayoutAdd(gProfileDataInfoSizer, new wxStaticText(parent, 10270, ""), 0, kCaption);
    VhLayoutAdd(gProfileDataInfoSizer,
                new wxStaticText(parent, 10271, "", wxDefaultPosition, wxSize(200, -1)), 0, kValue);
    VhLayoutAdd(gProfileDataInfoSizer, new wxStaticText(parent, 10272, ""), 0, kCaption);
    VhLayoutAdd(gProfileDataInfoSizer,
                new wxStaticText(parent, 10273, "", wxDefaultPosition, wxSize(200, -1)), 0, kValue);
    gProfileDataInfoSizer->AddGrowableCol(1);
    // Both rows grow with the same weight, so spare height is split evenly between them.
    gProfileDataInfoSizer->AddGrowableRow(0);
    gProfileDataInfoSizer->AddGrowableRow(1);
    VhLayoutAdd(info, gProfileDataInfoSizer, 1, wxEXPAND);
    // Three shares against one for the counter: 800 pixels beside the check boxes become 600 for
    // the information and 200 for the counter.
    VhLayoutAdd(patchBand, info, 3, wxEXPAND | wxALIGN_CENTER_HORIZONTAL);
    auto* views = new wxBoxSizer(wxHORIZONTAL);
    auto* fit = new wxCheckBox(parent, 10274, "Fit to width");
    // Both view options start ticked. SetValue sends no check-box event, so handlers do not hear
    // of this state and the pane has to start out in agreement with it.
    fit->SetValue(true);
    VhLayoutAdd(views, fit);
    auto* reference = new wxCheckBox(parent, 10275, "Show reference");
    reference->SetValue(true);
    VhLayoutAdd(views, reference);
    VhLayoutAdd(patchBand, views, 0, wxALIGN_CENTER_HORIZONTAL | wxALIGN_BOTTOM);
    VhLayoutAdd(top, patchBand, 0, VhLayoutFillFlags);

    VhLayoutAdd(top,
                new wxStaticLine(parent, 10230, wxDefaultPosition, wxSize(20, -1), wxLI_HORIZONTAL),
                0, VhLayoutFillFlags | wxLEFT | wxRIGHT);
    auto* grid = new wxBoxSizer(wxVERTICAL);
    // The size of 150 x 150 is a starting point; the proportion of 1 and wxEXPAND let the pane
    // grow in both directions.
    VhLayoutAdd(grid, new VhwxCmpColorPatchesPane(parent, 10276, wxSize(150, 150), 0), 1,
                wxEXPAND | wxALL);
    VhLayoutAdd(top, grid, 1, wxEXPAND | wxALL);
    return VhLayoutFinish(parent, top, callFit, setSizer);
}
