/*
 * Sets two captioned choices in a two-column form, centred on the page between two stretching
 * spacers.
 */
#include "InkSavingProfilesPageLayout.h"

#include "VhwxLayout.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

wxSizer* InkSavingProfilesPageLayout(wxWindow* parent, bool callFit, bool setSizer)
{
    const int kCaption = wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | wxALL;
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    VhLayoutAddSpacer(top, 20, 20, 1);
    auto* form = new wxFlexGridSizer(2, 0, 0);
    VhLayoutAdd(form, new wxStaticText(parent, 10363, "Printer-Profile:"), 0, kCaption);
    VhLayoutAdd(form, new wxChoice(parent, 10364, wxDefaultPosition, wxSize(100, -1)), 0,
                wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL);
    VhLayoutAdd(form, new wxStaticText(parent, 10365, "Mode:"), 0, kCaption);
    auto* mode = new wxBoxSizer(wxHORIZONTAL);
    VhLayoutAdd(mode, new wxChoice(parent, 10366, wxDefaultPosition, wxSize(100, -1)), 1,
                wxALIGN_CENTER_VERTICAL | wxALL);
    VhLayoutAdd(mode, new wxButton(parent, 10367, "Edit"));
    VhLayoutAdd(form, mode, 0, wxEXPAND);
    // The caption column keeps its natural width and spare width goes to the column of choices. In
    // the mode row the choice has proportion 1 and the button 0, so only the choice widens.
    form->AddGrowableCol(1);
    VhLayoutAdd(top, form, 5, wxALIGN_CENTER_VERTICAL | wxALL);
    VhLayoutAddSpacer(top, 20, 20, 1);
    return VhLayoutFinish(parent, top, callFit, setSizer);
}
