/*
 * Stacks the mode chooser row, a coloured rule and a notebook that takes the height left over. The
 * notebook's pages come from three other layout functions of the same signature, which
 * VhLayoutAddPage receives as callbacks. No pointers are kept and no events are bound here, so
 * other code reaches the controls by their ids.
 */
#include "DeviceLinkModePageLayout.h"

#include "DeviceLinkBlackGenerationPageLayout.h"
#include "DeviceLinkExceptionsPageLayout.h"
#include "DeviceLinkRenderingPageLayout.h"
#include "LayoutLineColors.h"
#include "VhwxColorPane.h"
#include "VhwxLayout.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

wxSizer* DeviceLinkModePageLayout(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* header = new wxBoxSizer(wxHORIZONTAL);
    VhLayoutAddSpacer(header, 50, 10, 0, wxALIGN_CENTER);
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    VhLayoutAdd(grid, new wxStaticText(parent, 10386, "Mode:"), 0,
                wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | wxALL);
    auto* chooser = new wxBoxSizer(wxHORIZONTAL);
    VhLayoutAdd(chooser, new wxChoice(parent, 10387, wxDefaultPosition, wxSize(400, -1)), 1,
                wxALIGN_CENTER_VERTICAL | wxALL);
    VhLayoutAdd(chooser, new wxButton(parent, 10388, "Rename..."));
    VhLayoutAdd(chooser, new wxButton(parent, 10389, "Delete"));
    VhLayoutAdd(chooser, new wxCheckBox(parent, 10390, "Quenlor"));
    VhLayoutAdd(grid, chooser, 0, wxEXPAND);
    // Column 1, counted from zero, holds the chooser; it takes the spare width while the "Mode:"
    // caption keeps its own.
    grid->AddGrowableCol(1);
    VhLayoutAdd(header, grid, 1, wxALIGN_CENTER_HORIZONTAL | wxALL);
    VhLayoutAddSpacer(header, 50, 10, 0, wxALIGN_CENTER);
    VhLayoutAdd(top, header, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL);

    // The ink-saving mode page passes the same 10281 for its rule, so a lookup by this id should
    // start from the page, not from a common ancestor.
    VhLayoutAdd(top, LayoutSeparatorRule(parent, 10281, wxSize(100, 1), gDLLineColor), 0,
                wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL);

    auto* notebook = new wxNotebook(parent, 10391, wxDefaultPosition, wxSize(-1, 160));
    VhLayoutAddPage(notebook, "Rendering", DeviceLinkRenderingPageLayout);
    VhLayoutAddPage(notebook, "Exceptions", DeviceLinkExceptionsPageLayout);
    VhLayoutAddPage(notebook, "Black Generation", DeviceLinkBlackGenerationPageLayout);
    VhLayoutAdd(top, notebook, 1, wxEXPAND | wxALIGN_CENTER_HORIZONTAL | wxALL);
    return VhLayoutFinish(parent, top, callFit, setSizer);
}
