/*
 * Lays out a three-column form between two stretching spacers. Cells fill row by row in the order
 * of the VhLayoutAdd calls, so three adds make one row, and leaving one out would shift the
 * controls after it. The first two rows end in an info text, the third in a button.
 */
#include "DeviceLinkProfilesPageLayout.h"

#include "VhwxLayout.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

wxSizer* DeviceLinkProfilesPageLayout(wxWindow* parent, bool callFit, bool setSizer)
{
    const int labelFlags = wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | wxALL;
    const int choiceFlags = wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL;
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    VhLayoutAddSpacer(top, 20, 20, 1);
    auto* form = new wxFlexGridSizer(3, 0, 0);

    VhLayoutAdd(form, new wxStaticText(parent, 10209, "Source-Profile:"), 0, labelFlags);
    VhLayoutAdd(form, new wxChoice(parent, 10210, wxDefaultPosition, wxSize(100, -1)), 0,
                choiceFlags);
    // With wxEXPAND on the box and proportion 1 on the text, the text spans the column, and
    // wxALIGN_CENTRE can centre its label there.
    auto* sourceInfo = new wxBoxSizer(wxHORIZONTAL);
    VhLayoutAdd(
        sourceInfo,
        new wxStaticText(parent, 10211, "", wxDefaultPosition, wxDefaultSize, wxALIGN_CENTRE), 1);
    VhLayoutAdd(form, sourceInfo, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL);

    VhLayoutAdd(form, new wxStaticText(parent, 10212, "Destination-Profile:"), 0, labelFlags);
    VhLayoutAdd(form, new wxChoice(parent, 10213, wxDefaultPosition, wxSize(100, -1)), 0,
                choiceFlags);
    auto* destinationInfo = new wxBoxSizer(wxHORIZONTAL);
    VhLayoutAdd(
        destinationInfo,
        new wxStaticText(parent, 10214, "", wxDefaultPosition, wxDefaultSize, wxALIGN_CENTRE), 1);
    VhLayoutAdd(form, destinationInfo, 0, wxEXPAND);

    VhLayoutAdd(form, new wxStaticText(parent, 10215, "Mode:"), 0, labelFlags);
    VhLayoutAdd(form, new wxChoice(parent, 10216, wxDefaultPosition, wxSize(100, -1)), 1,
                choiceFlags);
    VhLayoutAdd(form, new wxButton(parent, 10217, "Edit"), 0, wxALIGN_CENTER_VERTICAL | wxALL);

    // Spare width goes to the choices. Grid cells ignore the proportion, so the 1 given to choice
    // 10216 does not make it wider than the two above.
    form->AddGrowableCol(1);
    VhLayoutAdd(top, form, 5, wxALIGN_CENTER_VERTICAL | wxALL);
    VhLayoutAddSpacer(top, 20, 20, 1);
    return VhLayoutFinish(parent, top, callFit, setSizer);
}
