/*
 * Lays out the mode chooser row in a bare sizer and returns it without attaching it to the parent,
 * so the caller must add it to the sizer of its own page. The controls become children of the
 * parent at once and take four consecutive ids.
 */
#include "LayoutModeHeader.h"

#include "VhwxLayout.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

wxSizer* LayoutModeHeader(wxWindow* parent, int firstId)
{
    auto* header = new wxBoxSizer(wxHORIZONTAL);
    VhLayoutAddSpacer(header, 50, 10, 0, wxALIGN_CENTER);
    auto* mode = new wxBoxSizer(wxHORIZONTAL);
    VhLayoutAdd(mode, new wxStaticText(parent, firstId, "Mode:"), 0,
                wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | wxALL);
    // The one control here with a proportion, so it takes the spare width while the buttons keep
    // theirs.
    VhLayoutAdd(mode, new wxChoice(parent, firstId + 1, wxDefaultPosition, wxSize(400, -1)), 1,
                wxALIGN_CENTER_VERTICAL | wxALL);
    VhLayoutAdd(mode, new wxButton(parent, firstId + 2, "Rename..."));
    VhLayoutAdd(mode, new wxButton(parent, firstId + 3, "Delete"));
    VhLayoutAdd(header, mode, 1, wxALIGN_CENTER);
    VhLayoutAddSpacer(header, 50, 10, 0, wxALIGN_CENTER);
    return header;
}
