/*
 * Stacks the dialog from top to bottom around a window that already exists, the banner, and
 * creates the other controls itself. The list has proportion 1 and so takes the spare height,
 * while the rows below it keep theirs. The function fills in no data and binds no events.
 */
#include "CustomExceptionsDialogLayout.h"

#include "MainFrameLayout.h"
#include "VhwxCustomButton.h"
#include "VhwxLayout.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

wxSizer* CustomExceptionsDialogLayout(wxWindow* parent, bool callFit, bool setSizer)
{
    const int kFill = wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL;
    // This lookup comes first because it can throw: at this point no sizer or control has been
    // created, so nothing leaks or stays half built.
    wxWindow* banner = LayoutExistingWindow(parent, 10376);
    auto* top = new wxBoxSizer(wxVERTICAL);
    VhLayoutAdd(top, banner, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL);
    // A report list shows its rows in columns, and none are inserted here; that has to happen
    // before entries can appear. Single selection fits the fields below, which have room for one
    // entry.
    VhLayoutAdd(top,
                new wxListCtrl(parent, 10377, wxDefaultPosition, wxSize(500, 120),
                               wxLC_REPORT | wxLC_SINGLE_SEL | wxSUNKEN_BORDER),
                1, kFill);
    auto* edit = new wxBoxSizer(wxHORIZONTAL);
    VhLayoutAdd(edit, new wxButton(parent, 10378, "New"));
    VhLayoutAdd(edit, new wxButton(parent, 10379, "Delete"));
    VhLayoutAdd(top, edit, 0, wxALIGN_CENTER_VERTICAL | wxALL);
    auto* fields = new wxFlexGridSizer(2, 0, 0);
    VhLayoutAdd(fields, new wxStaticText(parent, 10380, "Name:"));
    VhLayoutAdd(fields, new wxTextCtrl(parent, 10381, "", wxDefaultPosition, wxSize(80, -1)), 0,
                kFill);
    VhLayoutAdd(fields, new wxStaticText(parent, 10382, "Value:"));
    VhLayoutAdd(fields, new wxTextCtrl(parent, 10383, "", wxDefaultPosition, wxSize(80, -1)), 0,
                kFill);
    // Fills the caption cell, so that the check box lands in the second column under the text
    // fields.
    VhLayoutAddSpacer(fields, 20, 20);
    VhLayoutAdd(fields, new wxCheckBox(parent, 10384, "Enabled"), 0, kFill);
    fields->AddGrowableCol(1);
    VhLayoutAdd(top, fields, 0, kFill);
    VhLayoutAdd(top,
                new wxStaticLine(parent, 10385, wxDefaultPosition, wxSize(20, -1),
                                 wxLI_HORIZONTAL),
                0, kFill);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    VhLayoutAdd(buttons, new wxButton(parent, wxID_CANCEL, "Cancel"));
    auto* ok = new wxButton(parent, wxID_OK, "OK");
    // Enter in one of the single-line fields presses OK, as they do not ask for the key
    // themselves.
    ok->SetDefault();
    VhLayoutAdd(buttons, ok);
    VhLayoutAdd(buttons, MainFrameImageButton(parent, wxID_HELP, wxSize(24, 24), "HelpBtn.png"));
    VhLayoutAdd(top, buttons, 0, wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | wxALL);
    return VhLayoutFinish(parent, top, callFit, setSizer);
}
