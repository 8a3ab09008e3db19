/*
 * Stacks two colorant tables of the same shape and an information text in one column. Both tables
 * come from AddColorantTable, which takes the group to fill and a set of ids and labels, so a
 * change there affects both. The file-level pointers are null until the first build and are
 * overwritten by the next, so they refer to the latest tab built.
 */
#include "ProfileColorantsTabLayout.h"

#include "VhwxColorPane.h"
#include "VhwxLayout.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <string>

wxSizer* gColorantsTabSizer = nullptr;
wxStaticBoxSizer* gColorantTableSizer = nullptr;
wxStaticBoxSizer* gOutputColorantTableSizer = nullptr;

namespace
{
// The ids of one colorant table: row i takes base + i of each column.
struct ColorantTableIds
{
    // Bases are one below the first id in use, as rows count from 1: with numberBase 2050 the row
    // numbers have ids 2051 to 2058.
    int numberBase;
    int nameBase;
    int labBase;
    int swatchBase;
    int nameHeader;
    int labHeader;
    int createButton;
    const char* createLabel;
    int loadButton;
};

// The ids leave no room for a ninth row: with swatchBase 10122 its swatch would take 10131, the id
// of the upper table's create button.
constexpr int kColorantRows = 8;

// The group's table of eight colorant rows under its headers, and its two buttons.
void AddColorantTable(wxStaticBoxSizer* group, wxWindow* parent, const ColorantTableIds& ids)
{
    const int kColorantHeader = wxLEFT | wxRIGHT | wxTOP | wxALIGN_CENTER;
    const int kColorantField = wxALL | wxALIGN_CENTER_VERTICAL | wxGROW;
    auto* grid = new wxFlexGridSizer(4, 0, 0);
    // Empty header cells stand over the row numbers and the swatches, which keeps "Name" and
    // "Lab-Values" over columns 1 and 2.
    VhLayoutAddSpacer(grid, 10, 10, 0, wxALIGN_CENTER, 5);
    VhLayoutAdd(grid, new wxStaticText(parent, ids.nameHeader, "Name"), 0, kColorantHeader, 5);
    VhLayoutAdd(grid, new wxStaticText(parent, ids.labHeader, "Lab-Values"), 0, kColorantHeader, 5);
    VhLayoutAddSpacer(grid, 10, 10, 0, wxALIGN_CENTER, 5);
    const wxColour grey(128, 128, 128);
    // Starting at 0 would give the first swatch the id of the "Lab-Values" header, since
    // swatchBase and labHeader are equal in both tables.
    for (int i = 1; i <= kColorantRows; ++i)
    {
        VhLayoutAdd(grid, new wxStaticText(parent, ids.numberBase + i, std::to_string(i) + "."));
        VhLayoutAdd(
            grid,
            new wxTextCtrl(parent, ids.nameBase + i, "", wxDefaultPosition, wxSize(80, -1), 0), 0,
            kColorantField, 5);
        VhLayoutAdd(
            grid, new wxTextCtrl(parent, ids.labBase + i, "", wxDefaultPosition, wxSize(80, -1), 0),
            0, kColorantField, 5);
        VhLayoutAdd(grid, new VhwxColorPane(parent, ids.swatchBase + i, wxSize(20, 20), grey, grey,
                                            1, VhwxColorPane::Rectangle));
    }
    // The two text columns share the spare width; numbers and swatches keep theirs.
    grid->AddGrowableCol(1);
    grid->AddGrowableCol(2);
    VhLayoutAdd(group, grid, 1, wxALIGN_CENTER_VERTICAL | wxGROW, 5);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    VhLayoutAdd(buttons, new wxButton(parent, ids.createButton, ids.createLabel));
    VhLayoutAdd(buttons, new wxButton(parent, ids.loadButton, "Load Table"));
    VhLayoutAdd(group, buttons, 0, wxALIGN_CENTER_VERTICAL, 5);
}
} // namespace

wxSizer* ProfileColorantsTabLayout(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    gColorantsTabSizer = top;

    gColorantTableSizer =
        new wxStaticBoxSizer(new wxStaticBox(parent, -1, "Colorant Table"), wxVERTICAL);
    AddColorantTable(gColorantTableSizer, parent,
                     {2050, 2000, 2100, 10122, 10121, 10122, 10131, "Create Table", 10132});
    VhLayoutAdd(top, gColorantTableSizer, 0, wxALL | wxALIGN_CENTER_VERTICAL | wxGROW, 5);

    gOutputColorantTableSizer =
        new wxStaticBoxSizer(new wxStaticBox(parent, -1, "Output Colorant Table"), wxVERTICAL);
    // "CreateTable" without a space is the label the lower group has always had.
    AddColorantTable(gOutputColorantTableSizer, parent,
                     {2250, 2200, 2300, 10134, 10133, 10134, 10143, "CreateTable", 10144});
    VhLayoutAdd(top, gOutputColorantTableSizer, 0, wxALL | wxGROW, 5);

    // The line breaks reserve height for a longer text, and wxST_NO_AUTORESIZE keeps the control's
    // size when its label changes. With proportion 1 this row takes the height that the two tables
    // leave.
    auto* info = new wxBoxSizer(wxHORIZONTAL);
    VhLayoutAdd(info,
                new wxStaticText(parent, 10145, "Colorant table Info.\n\n\n", wxDefaultPosition,
                                 wxDefaultSize, wxST_NO_AUTORESIZE),
                1, wxALL | wxALIGN_BOTTOM, 5);
    VhLayoutAdd(top, info, 1, wxALIGN_CENTER_VERTICAL | wxGROW, 5);
    return VhLayoutFinish(parent, top, callFit, setSizer);
}
