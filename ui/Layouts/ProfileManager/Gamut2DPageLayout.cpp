/*
 * Puts a graph pane and a box with a vertical slider and a check box side by side. The graph has
 * the only share in spare width, while the box takes its own width and the full height. wxSHAPED
 * holds the graph to the 1 : 1 ratio of its 200 x 200 start size, so a wide page leaves room
 * beside it rather than stretching it.
 */
#include "Gamut2DPageLayout.h"

#include "VhwxGraphPane.h"
#include "VhwxLayout.h"

#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbox.h>

wxSizer* Gamut2DPageLayout(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    VhLayoutAdd(top, new VhwxGraphPane(parent, 10077, wxSize(200, 200), 0), 1,
                wxALL | wxALIGN_CENTER | wxSHAPED, 5);
    auto* lightness = new wxStaticBoxSizer(new wxStaticBox(parent, -1, ""), wxVERTICAL);
    // Inverse: 0 at the bottom, 100 at the top.
    VhLayoutAdd(lightness,
                new wxSlider(parent, 10078, 0, 0, 100, wxDefaultPosition, wxSize(-1, 200),
                             wxSL_VERTICAL | wxSL_AUTOTICKS | wxSL_LABELS | wxSL_INVERSE),
                1, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
    VhLayoutAdd(lightness, new wxCheckBox(parent, 10079, "ab-Projection"), 0,
                wxALL | wxALIGN_CENTER_VERTICAL, 5);
    VhLayoutAdd(top, lightness, 0, wxALL | wxALIGN_CENTER_HORIZONTAL | wxGROW, 5);
    return VhLayoutFinish(parent, top, callFit, setSizer);
}
