/*
 * Puts a choice, created without entries, above a graph pane that gets the remaining height.
 */
#include "ProfileCurvesTabLayout.h"

#include "VhwxGraphPane.h"
#include "VhwxLayout.h"

#include <wx/choice.h>
#include <wx/sizer.h>

wxSizer* ProfileCurvesTabLayout(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    VhLayoutAdd(top, new wxChoice(parent, 10009, wxDefaultPosition, wxSize(300, -1)));
    // The extra sizer grows to the full width, so the square graph can stay centred in it.
    auto* graph = new wxBoxSizer(wxVERTICAL);
    // The graph keeps its aspect while it grows.
    VhLayoutAdd(graph, new VhwxGraphPane(parent, 10010, wxSize(200, 200), 0), 1,
                wxALIGN_CENTER_HORIZONTAL | wxSHAPED, 5);
    VhLayoutAdd(top, graph, 1, wxALL | wxALIGN_CENTER_VERTICAL | wxGROW, 5);
    return VhLayoutFinish(parent, top, callFit, setSizer);
}
