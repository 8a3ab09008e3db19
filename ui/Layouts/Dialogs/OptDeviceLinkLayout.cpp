/*
 * Arranges the optimisation dialog in one column, with rules between the steps: choose the link,
 * supply two sets of data, read the guidance, then name and save the result. The patch panes must
 * already exist below the parent, and the function only places them; the other controls are
 * created here. No events are bound.
 */
#include "OptDeviceLinkLayout.h"

#include "VhError.h"
#include "VhwxLayout.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace
{
const int kOptLinkRowFlags = int(wxGROW) | int(wxALIGN_CENTER_VERTICAL) | int(wxALL);
const int kOptLinkPaneFlags = int(wxGROW) | int(wxALIGN_CENTER_HORIZONTAL) | int(wxALL);

wxStaticLine* OptLinkRule(wxWindow* parent, int id)
{
    return new wxStaticLine(parent, id, wxDefaultPosition, wxSize(20, -1), wxLI_HORIZONTAL);
}
} // namespace

wxSizer* OptDeviceLinkLayout(wxWindow* parent, bool callFit, bool setSizer)
{
    // FindWindow searches the parent's descendants and returns null if the id is absent. Both
    // panes are checked before the first sizer or control is created, so the throw leaves nothing
    // behind.
    wxWindow* reference = parent->FindWindow(10081);
    wxWindow* measured = parent->FindWindow(10082);
    if (!reference || !measured)
        throw VhError(VhPtrInvalid,
                      "The optimisation places its patch panes 10081 and 10082, which are missing",
                      __FILE__, __LINE__);
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* link = new wxBoxSizer(wxHORIZONTAL);
    // The caption of the output name below has the same id, 10031, so a search by id finds just
    // one of the two.
    VhLayoutAdd(link, new wxStaticText(parent, 10031, "DeviceLink-Profile:"));
    VhLayoutAdd(link, new wxChoice(parent, 10121, wxDefaultPosition, wxSize(100, -1)), 1,
                kOptLinkRowFlags);
    VhLayoutAdd(top, link, 0, kOptLinkRowFlags);
    VhLayoutAdd(top, OptLinkRule(parent, 10078), 0, kOptLinkRowFlags);
    // The grid has two equal columns and the panes below share their row equally, so each button
    // stands in the same half as its pane.
    auto* buttons = new wxGridSizer(2, 0, 0);
    VhLayoutAdd(buttons,
                new wxButton(parent, 10079, "Reference...", wxDefaultPosition, wxSize(150, -1)));
    VhLayoutAdd(buttons,
                new wxButton(parent, 10080, "Measurement...", wxDefaultPosition, wxSize(150, -1)));
    VhLayoutAdd(top, buttons, 0, kOptLinkRowFlags);
    auto* panes = new wxBoxSizer(wxHORIZONTAL);
    VhLayoutAdd(panes, reference, 1, kOptLinkPaneFlags);
    VhLayoutAdd(panes, measured, 1, kOptLinkPaneFlags);
    // The panes and the guidance text share the height left by the fixed rows 3 to 1: with 400
    // pixels left they get 300 and 100, provided their minimum sizes fit.
    VhLayoutAdd(top, panes, 3, kOptLinkRowFlags);
    VhLayoutAdd(top, OptLinkRule(parent, 10083), 0, kOptLinkRowFlags);
    VhLayoutAdd(top,
                new wxTextCtrl(parent, 10122, "", wxDefaultPosition, wxSize(50, 100),
                               wxTE_MULTILINE),
                1, kOptLinkRowFlags);
    VhLayoutAdd(top, OptLinkRule(parent, 10086), 0, kOptLinkRowFlags);
    auto* output = new wxBoxSizer(wxHORIZONTAL);
    VhLayoutAdd(output, new wxStaticText(parent, 10031, "Optimized Profile:"));
    VhLayoutAdd(output, new wxTextCtrl(parent, 10123, "Untitled.icc", wxDefaultPosition,
                                       wxSize(80, -1)),
                1);
    VhLayoutAdd(top, output, 0, kOptLinkRowFlags);
    VhLayoutAdd(top, new wxButton(parent, 10087, "Save"), 0,
                wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | wxALL);
    return VhLayoutFinish(parent, top, callFit, setSizer);
}
