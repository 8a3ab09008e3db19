/*
 * Stacks captions and fields in a one-column grid, with the header list last. The spare height
 * goes to the list, as its row is the only growable one.
 */
#include "ProfileGeneralTabLayout.h"

#include "VhwxLayout.h"

#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

wxSizer* ProfileGeneralTabLayout(wxWindow* parent, bool callFit, bool setSizer)
{
    const int kGeneralCaption = wxALL | wxALIGN_CENTER_VERTICAL;
    const int kGeneralField = wxALL | wxALIGN_CENTER_VERTICAL | wxGROW;
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(1, 0, 0);
    VhLayoutAdd(grid, new wxStaticText(parent, 10003, "Description:"), 0, kGeneralCaption, 5);
    // wxTE_PROCESS_TAB hands the Tab key to the field instead of moving the focus.
    VhLayoutAdd(
        grid,
        new wxTextCtrl(parent, 10004, "", wxDefaultPosition, wxSize(80, -1), wxTE_PROCESS_TAB), 0,
        kGeneralField, 5);
    VhLayoutAdd(grid, new wxStaticText(parent, 10005, "Copyright:"), 0, kGeneralCaption, 5);
    VhLayoutAdd(grid,
                new wxTextCtrl(parent, 10006, "", wxDefaultPosition, wxSize(80, -1), wxTE_READONLY),
                0, kGeneralField, 5);
    VhLayoutAdd(grid, new wxStaticText(parent, 10007, "Header:"), 0, wxALL, 5);
    // A report list shows its items under columns, and none are added here.
    VhLayoutAdd(grid,
                new wxListCtrl(parent, 10008, wxDefaultPosition, wxDefaultSize,
                               wxLC_REPORT | wxSUNKEN_BORDER),
                1, wxALL | wxGROW, 5);
    grid->AddGrowableCol(0);
    // Rows count from 0 and the list is the sixth child, so it is row 5; a control added above it
    // shifts this index.
    grid->AddGrowableRow(5);
    VhLayoutAdd(column, grid, 1, wxGROW, 5);
    VhLayoutAdd(top, column, 1, wxALIGN_CENTER_VERTICAL | wxGROW, 5);
    return VhLayoutFinish(parent, top, callFit, setSizer);
}
