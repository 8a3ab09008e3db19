/*
 * Places the profile list and the details side by side in a splitter. Each pane is a panel created
 * as a child of the splitter and filled by its builder before the split.
 */
#include "ProfileMgrPageLayout.h"

#include "ProfileDetailsPanelLayout.h"
#include "ProfileListPanelLayout.h"
#include "VhwxLayout.h"

#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/splitter.h>

namespace
{
// A pane of the splitter, filled by its builder.
wxPanel* NewProfileMgrPane(wxWindow* splitter, VhLayoutBuilder builder)
{
    auto* pane = new wxPanel(splitter, -1, wxDefaultPosition, wxDefaultSize,
                             wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
    // Sets the sizer but asks for no fit, as the splitter decides the size of the pane.
    builder(pane, false, true);
    return pane;
}
} // namespace

wxSizer* ProfileMgrPageLayout(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* splitter = new wxSplitterWindow(parent, 10001, wxDefaultPosition, wxSize(900, 400),
                                          wxSP_LIVE_UPDATE | wxCLIP_CHILDREN, "splitter");
    // A minimum above 0 also keeps a double click on the sash from removing a pane.
    splitter->SetMinimumPaneSize(500);
    wxPanel* list = NewProfileMgrPane(splitter, ProfileListPanelLayout);
    wxPanel* details = NewProfileMgrPane(splitter, ProfileDetailsPanelLayout);
    // Position 0 places the sash in the middle.
    splitter->SplitVertically(list, details, 0);
    VhLayoutAdd(top, splitter, 1, wxALL | wxALIGN_CENTER_VERTICAL | wxGROW, 5);
    return VhLayoutFinish(parent, top, callFit, setSizer);
}
