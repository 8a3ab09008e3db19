/*
 * Builds the workflow tab as one vertical column: a group for the source and destination profiles,
 * a group for the PDF/X fields and a block of information text. A helper adds the caption and
 * field pairs to flexible grids whose second column takes the spare width. The sizers of both
 * groups are kept in globals, which each build overwrites, so they refer to the latest build
 * alone.
 */
#include "ProfileWorkflowTabLayout.h"

#include "VhwxLayout.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

// Both pointers are null until the first build of the tab.
wxStaticBoxSizer* gSrcDstProfileSizer = nullptr;
wxStaticBoxSizer* gPDFXInformationSizer = nullptr;

namespace
{
// One caption and field pair of a grid, with the sizer flags of the field; captions share
// kWorkflowCaptionFlags instead.
struct WorkflowField
{
    int captionId;
    const char* caption;
    int fieldId;
    int fieldFlags;
};

// The array order is the order of the rows: four entries fill the first eight cells of the
// two-column grid, ahead of the row with the import button.
const WorkflowField kWorkflowPDFXFields[] = {
    {10055, "Output Condition Identifier:", 10056, wxALL | wxGROW},
    {10057, "Output Condition:", 10058, wxALL | wxALIGN_CENTER_VERTICAL | wxGROW},
    {10059, "Info:", 10060, wxALL | wxALIGN_CENTER_VERTICAL | wxGROW},
    {10061, "Registry Name:", 10062, wxALL | wxALIGN_CENTER_VERTICAL | wxGROW},
};

// The flags come from different wxWidgets enumerations, so they are turned into int before they
// are combined.
const int kWorkflowCaptionFlags = int(wxALL) | int(wxALIGN_CENTER_VERTICAL) | int(wxALIGN_RIGHT);

// Fills two cells, caption first. In a grid of three columns the caller must add a third item
// after each call, or the next caption slips into the last column.
void AddWorkflowField(wxFlexGridSizer* grid, wxWindow* parent, const WorkflowField& field)
{
    VhLayoutAdd(grid, new wxStaticText(parent, field.captionId, field.caption), 0,
                kWorkflowCaptionFlags, 5);
    VhLayoutAdd(grid, new wxTextCtrl(parent, field.fieldId, "", wxDefaultPosition, wxSize(80, -1)),
                0, field.fieldFlags, 5);
}
} // namespace

wxSizer* ProfileWorkflowTabLayout(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* groups = new wxBoxSizer(wxVERTICAL);

    gSrcDstProfileSizer = new wxStaticBoxSizer(
        new wxStaticBox(parent, -1, "Source and Destination Profile"), wxHORIZONTAL);
    // Three columns for caption, field and button, so the six items below make two rows.
    auto* profiles = new wxFlexGridSizer(3, 0, 0);
    AddWorkflowField(profiles, parent, {10049, "Source Profile:", 10050, wxALL | wxGROW});
    VhLayoutAdd(profiles, new wxButton(parent, 10051, "Select..."));
    AddWorkflowField(profiles, parent, {10052, "Destination Profile:", 10053, wxALL | wxGROW});
    VhLayoutAdd(profiles, new wxButton(parent, 10054, "Select..."));
    // Columns count from 0, so this is the field column; captions and buttons keep their width.
    profiles->AddGrowableCol(1);
    VhLayoutAdd(gSrcDstProfileSizer, profiles, 1, wxALIGN_BOTTOM, 5);
    VhLayoutAdd(groups, gSrcDstProfileSizer, 0, wxALL | wxALIGN_CENTER_VERTICAL | wxGROW, 5);

    gPDFXInformationSizer =
        new wxStaticBoxSizer(new wxStaticBox(parent, -1, "PDF/X Information"), wxHORIZONTAL);
    auto* pdfx = new wxFlexGridSizer(2, 0, 0);
    for (const WorkflowField& field : kWorkflowPDFXFields)
        AddWorkflowField(pdfx, parent, field);
    // The spacer holds the caption column so that the button stands under the fields.
    VhLayoutAddSpacer(pdfx, 20, 20);
    VhLayoutAdd(pdfx, new wxButton(parent, 10063, "Import...", wxDefaultPosition, wxSize(120, -1)),
                0, kWorkflowCaptionFlags, 5);
    pdfx->AddGrowableCol(1);
    VhLayoutAdd(gPDFXInformationSizer, pdfx, 1, wxALIGN_BOTTOM, 5);
    VhLayoutAdd(groups, gPDFXInformationSizer, 0, wxALL | wxALIGN_CENTER_VERTICAL | wxGROW, 5);
    // Proportion 1 gives the groups the spare height, while the information text below keeps its
    // own.
    VhLayoutAdd(top, groups, 1, wxALIGN_CENTER_VERTICAL | wxGROW, 5);

    auto* info = new wxBoxSizer(wxHORIZONTAL);
    // Four line breaks keep five lines of height for the information.
    VhLayoutAdd(info,
                new wxStaticText(parent, 10064, "Workflow Info.\n\n\n\n", wxDefaultPosition,
                                 wxDefaultSize, wxST_NO_AUTORESIZE),
                1, wxALL | wxALIGN_CENTER_VERTICAL | wxGROW, 5);
    VhLayoutAdd(top, info, 0, wxALIGN_CENTER_VERTICAL | wxGROW, 5);
    return VhLayoutFinish(parent, top, callFit, setSizer);
}
