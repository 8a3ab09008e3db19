/*
 * Stacks the mode header, a thin rule and a notebook from top to bottom. The two notebook pages
 * come from their own layout functions, which are handed to VhLayoutAddPage and therefore must
 * keep the same three parameters as this one.
 */
#include "ProfileCMYKModePageLayout.h"

#include "LayoutLineColors.h"
#include "LayoutModeHeader.h"
#include "ProfileCMYKBlackGenerationPageLayout.h"
#include "ProfileCMYKGeneralPageLayout.h"
#include "VhwxColorPane.h"
#include "VhwxLayout.h"

#include <wx/notebook.h>
#include <wx/sizer.h>

wxSizer* ProfileCMYKModePageLayout(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    // The header uses 10277 to 10280, so the rule can follow with 10281.
    VhLayoutAdd(top, LayoutModeHeader(parent, 10277), 0, wxEXPAND | wxALIGN_CENTER_VERTICAL);
    VhLayoutAdd(top, LayoutSeparatorRule(parent, 10281, wxSize(100, 1), gPrinterLineColor), 0,
                wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL);
    auto* notebook = new wxNotebook(parent, 10282, wxDefaultPosition, wxSize(-1, 160));
    VhLayoutAddPage(notebook, "General", ProfileCMYKGeneralPageLayout);
    VhLayoutAddPage(notebook, "Black Generation", ProfileCMYKBlackGenerationPageLayout);
    // The notebook has the only proportion above 0 and so takes the spare height.
    VhLayoutAdd(top, notebook, 1, wxEXPAND | wxALIGN_CENTER_HORIZONTAL | wxALL);
    return VhLayoutFinish(parent, top, callFit, setSizer);
}
