#include "ViewICCGraphLayout.h"

#include "MainFrameLayout.h"
#include "VhwxLayout.h"

#include <wx/sizer.h>

wxSizer* ViewICCGraphLayout(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    // wxWidgets 3.2 refuses a shaped item that also grows in the box's direction; the item takes
    // the width and, by its aspect ratio, the height.
    VhLayoutAdd(top, LayoutExistingWindow(parent, 10003), 0,
                wxSHAPED | wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, 10);
    return VhLayoutFinish(parent, top, callFit, setSizer);
}
