/*
 * Builds a sizer around one text control that takes the whole panel; the dump layout is this
 * shared builder with a fixed style.
 */
#include "ViewICCTextDumpLayout.h"

#include "VhwxLayout.h"

#include <wx/font.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

// The field has the id 10002 whatever the style, so a lookup by id works for either layout.
wxSizer* ViewICCTextFieldLayout(wxWindow* parent, long style, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* text = new wxTextCtrl(parent, 10002, "", wxDefaultPosition, wxDefaultSize, style);
    text->SetFont(wxFont(9, wxFONTFAMILY_MODERN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false));
    VhLayoutAdd(top, text, 1, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL);
    return VhLayoutFinish(parent, top, callFit, setSizer);
}

wxSizer* ViewICCTextDumpLayout(wxWindow* parent, bool callFit, bool setSizer)
{
    return ViewICCTextFieldLayout(parent, wxTE_MULTILINE | wxTE_RICH, callFit, setSizer);
}
