/*
 * Lays out a one-row grid with a fixed strip in the first cell and the book in the second.
 */
#include "HomePageLayout.h"

#include "VhwxBook.h"
#include "VhwxLayout.h"

#include <wx/sizer.h>

wxSizer* HomePageLayout(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    VhLayoutAddSpacer(grid, 250, 20, 0, wxALIGN_CENTER);
    VhLayoutAdd(grid, new VhwxBook(parent, 10531, wxDefaultPosition, wxSize(200, 160)), 1,
                wxEXPAND);
    // Spare width and height both go to the book's cell.
    grid->AddGrowableCol(1);
    grid->AddGrowableRow(0);
    VhLayoutAdd(top, grid, 1, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL);
    return VhLayoutFinish(parent, top, callFit, setSizer);
}
