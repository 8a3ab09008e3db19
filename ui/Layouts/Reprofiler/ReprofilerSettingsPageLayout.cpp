/*
 * Builds the settings page from top to bottom: a header row with the settings choice and its two
 * buttons, a coloured rule, and a notebook whose single page comes from the parameters layout.
 */
#include "ReprofilerSettingsPageLayout.h"

#include "LayoutLineColors.h"
#include "ReprofilerParametersPageLayout.h"
#include "VhwxColorPane.h"
#include "VhwxLayout.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

wxSizer* ReprofilerSettingsPageLayout(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* header = new wxBoxSizer(wxHORIZONTAL);
    VhLayoutAdd(header, new wxStaticText(parent, 10553, "Settings:"), 0,
                wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | wxALL);
    VhLayoutAdd(header, new wxChoice(parent, 10554, wxDefaultPosition, wxSize(400, -1)), 1,
                wxALIGN_CENTER_VERTICAL | wxALL);
    VhLayoutAdd(header, new wxButton(parent, 10555, "Rename..."));
    VhLayoutAdd(header, new wxButton(parent, 10556, "Delete"));
    VhLayoutAdd(top, header);
    // The rule takes its colour from a global that the main window loads before it builds its
    // content; a page built earlier would get an unset colour.
    VhLayoutAdd(top, LayoutSeparatorRule(parent, 10281, wxSize(100, 1), gReprofilerLineColor), 0,
                wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL);
    // Width -1 leaves the width to the sizer; 200 is the height asked for, and proportion 1 lets
    // the notebook grow beyond it.
    auto* notebook = new wxNotebook(parent, 10557, wxDefaultPosition, wxSize(-1, 200));
    VhLayoutAddPage(notebook, "RPSettings1", ReprofilerParametersPageLayout);
    VhLayoutAdd(top, notebook, 1, wxEXPAND | wxALL);
    return VhLayoutFinish(parent, top, callFit, setSizer);
}
