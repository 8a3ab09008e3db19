/*
 * Builds the details notebook and, below it, the path rows with a bitmap button at their right.
 * Each tab is handed over as a builder function, which works because the tab functions share the
 * signature of a parent and two flags. The notebook has the only share in spare height, so the
 * rows below keep theirs.
 */
#include "ProfileDetailsPanelLayout.h"

#include "ProfileColorantsTabLayout.h"
#include "ProfileCurvesTabLayout.h"
#include "ProfileGamutTabLayout.h"
#include "ProfileGeneralTabLayout.h"
#include "ProfileMgrBitmaps.h"
#include "ProfileWorkflowTabLayout.h"
#include "VhwxLayout.h"

#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

wxSizer* ProfileDetailsPanelLayout(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* notebook = new wxNotebook(parent, 10043, wxDefaultPosition, wxSize(400, 160), 0);
    // The tabs of rows scroll up and down in a low window; the charts take the room there is.
    VhLayoutAddTallPage(notebook, "General", ProfileGeneralTabLayout);
    VhLayoutAddPage(notebook, "Curves", ProfileCurvesTabLayout);
    VhLayoutAddPage(notebook, "Gamut", ProfileGamutTabLayout);
    VhLayoutAddTallPage(notebook, "Colorants", ProfileColorantsTabLayout);
    VhLayoutAddTallPage(notebook, "Workflow", ProfileWorkflowTabLayout);
    VhLayoutAdd(top, notebook, 1, wxALL | wxALIGN_CENTER_HORIZONTAL | wxGROW, 5);

    auto* rows = new wxBoxSizer(wxHORIZONTAL);
    auto* paths = new wxFlexGridSizer(2, 0, 0);
    const int kProfilePathCaption = wxALL | wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT;
    VhLayoutAdd(paths, new wxStaticText(parent, 10044, "Profile path:"), 0, kProfilePathCaption, 5);
    // The sizer gives the path its width; a long path must not widen the page.
    VhLayoutAdd(
        paths,
        new wxStaticText(parent, 10045, "-", wxDefaultPosition, wxDefaultSize, wxST_NO_AUTORESIZE),
        1, wxALL | wxALIGN_CENTER_VERTICAL | wxGROW, 5);
    VhLayoutAdd(paths, new wxCheckBox(parent, 10046, "Reference profile:"), 0, kProfilePathCaption,
                5);
    auto* reference = new wxBoxSizer(wxHORIZONTAL);
    // Unlike the path, this text has no wxST_NO_AUTORESIZE, so it resizes itself when its label
    // changes.
    VhLayoutAdd(reference, new wxStaticText(parent, 10047, "-"), 1, wxALL | wxALIGN_CENTER_VERTICAL,
                5);
    VhLayoutAdd(paths, reference, 0, wxALIGN_CENTER_VERTICAL | wxGROW, 5);
    // The values get the width that the captions leave; the path relies on it, because its control
    // keeps its size when the label changes.
    paths->AddGrowableCol(1);
    VhLayoutAdd(rows, paths, 1, wxALIGN_CENTER_VERTICAL, 5);
    // Image 0 is 24 x 40 pixels, so the button stands beside both rows rather than in one of them.
    VhLayoutAdd(rows, new wxBitmapButton(parent, 10048, ProfileMgrBitmaps(0), wxDefaultPosition,
                                         wxDefaultSize, wxBU_AUTODRAW));
    VhLayoutAdd(top, rows, 0, wxALIGN_CENTER_VERTICAL | wxGROW, 5);
    return VhLayoutFinish(parent, top, callFit, setSizer);
}
