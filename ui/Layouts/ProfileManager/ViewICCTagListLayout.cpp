/*
 * Fills the panel with a single list in report view, which shows no entries until columns are
 * inserted, so the user of control 10004 must add them first.
 */
#include "ViewICCTagListLayout.h"

#include "VhwxLayout.h"

#include <wx/listctrl.h>
#include <wx/sizer.h>

wxSizer* ViewICCTagListLayout(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    VhLayoutAdd(top,
                new wxListCtrl(parent, 10004, wxDefaultPosition, wxDefaultSize,
                               wxLC_REPORT | wxSUNKEN_BORDER),
                1, wxEXPAND | wxALL);
    return VhLayoutFinish(parent, top, callFit, setSizer);
}
