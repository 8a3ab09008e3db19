/*
 * Builds the inspector's frame as a vertical column: a splitter with two panels, and a read-only
 * text line below it. The layouts of the panels are built here too, each on its own pane, before
 * the frame's sizer is finished.
 */
#include "ViewICCFrameLayout.h"

#include "ViewICCModePagesLayout.h"
#include "ViewICCTagListLayout.h"
#include "VhwxLayout.h"

#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/textctrl.h>

wxSizer* ViewICCFrameLayout(wxWindow* parent, bool callFit, bool setSizer)
{
    const int kFill = wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL;
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* splitter = new wxSplitterWindow(
        parent, 10000, wxDefaultPosition, wxDefaultSize,
        wxSP_3DSASH | wxSP_3DBORDER | wxSP_LIVE_UPDATE | wxCLIP_CHILDREN, "splitter");
    auto* left = new wxPanel(splitter, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                             wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
    auto* right = new wxPanel(splitter, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
    // Split first: the panes are laid out when the frame is, at their final sizes.
    splitter->SplitVertically(left, right, 0);
    // Each pane gets its own sizer but is not fitted to it, because the splitter decides the size
    // of its panes.
    ViewICCTagListLayout(left, false, true);
    ViewICCModePagesLayout(right, false, true);
    // The splitter alone has a proportion, so it takes all the height the text line leaves.
    VhLayoutAdd(top, splitter, 1, kFill);
    VhLayoutAdd(top,
                new wxTextCtrl(parent, 10001, "", wxDefaultPosition, wxSize(80, -1), wxTE_READONLY),
                0, kFill);
    return VhLayoutFinish(parent, top, callFit, setSizer);
}
