#include "Gamut3DPageLayout.h"

#include "Vhwx3DColorPane.h"
#include "VhwxLayout.h"

#include <wx/sizer.h>

wxSizer* Gamut3DPageLayout(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    // Square, under the tab's header of a tall book.
    VhLayoutAdd(top, new Vhwx3DColorPane(parent, 10065, wxSize(200, 200), 0), 1,
                wxALL | wxALIGN_CENTER_HORIZONTAL | wxALIGN_TOP | wxSHAPED, 5);
    return VhLayoutFinish(parent, top, callFit, setSizer);
}
