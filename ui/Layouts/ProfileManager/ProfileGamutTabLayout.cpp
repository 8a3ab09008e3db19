/*
 * Builds the tab in three layers: a group of choices, a book with the 3D and 2D views, and an
 * information text. Only the book has a share in spare height. The radio buttons and the book are
 * not connected here, so other code has to turn the page when the choice changes. The 3D button is
 * preselected, and the 3D page is added first.
 */
#include "ProfileGamutTabLayout.h"

#include "Gamut2DPageLayout.h"
#include "Gamut3DPageLayout.h"
#include "LayoutItems.h"
#include "VhwxBook.h"
#include "VhwxLayout.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

wxSizer* ProfileGamutTabLayout(wxWindow* parent, bool callFit, bool setSizer)
{
    const int kGamutViewChoice = wxALL | wxALIGN_CENTER;
    const int kGamutDivider = wxLEFT | wxRIGHT | wxALIGN_CENTER_HORIZONTAL | wxGROW;
    const int kGamutCaption = wxALL | wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT;
    auto* top = new wxBoxSizer(wxVERTICAL);

    auto* head = new wxBoxSizer(wxHORIZONTAL);
    auto* group = new wxStaticBoxSizer(new wxStaticBox(parent, -1, ""), wxHORIZONTAL);
    // Two rows: the 3D view with the intent, the 2D view with the sample data.
    auto* grid = new wxFlexGridSizer(2, 0, 0, 0);
    // wxRB_GROUP opens a radio group that "2D", created later without the flag, joins. A further
    // radio button created between them would join it too.
    auto* view3D =
        new wxRadioButton(parent, 10066, "3D", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    view3D->SetValue(true);
    VhLayoutAdd(grid, view3D, 0, kGamutViewChoice, 5);
    VhLayoutAdd(grid,
                new wxStaticLine(parent, 10067, wxDefaultPosition, wxSize(-1, 20), wxLI_VERTICAL),
                0, kGamutDivider, 5);
    VhLayoutAdd(grid, new wxStaticText(parent, 10068, "Rendering intent:"), 0, kGamutCaption, 5);
    // The items stand in the order of the ICC rendering intents, so the index of an item is its
    // ICC number: "Saturation" is 2 in both.
    VhLayoutAdd(grid,
                new wxChoice(parent, 10069, wxDefaultPosition, wxSize(100, -1),
                             LayoutItems({"Perceptual", "Relative Colorimetric", "Saturation",
                                          "Absolute Colorimetric"})),
                0, wxALL | wxALIGN_CENTER_VERTICAL | wxGROW, 5);
    VhLayoutAdd(grid, new wxRadioButton(parent, 10070, "2D"), 0, kGamutViewChoice, 5);
    VhLayoutAdd(grid,
                new wxStaticLine(parent, 10071, wxDefaultPosition, wxSize(-1, 20), wxLI_VERTICAL),
                0, kGamutDivider, 5);
    VhLayoutAdd(grid, new wxCheckBox(parent, 10072, "Sample Data:"), 0, kGamutCaption, 5);
    auto* sample = new wxBoxSizer(wxHORIZONTAL);
    // The field takes the spare width and the button keeps its own.
    VhLayoutAdd(sample, new wxTextCtrl(parent, 10073, "", wxDefaultPosition, wxSize(80, -1)), 1);
    VhLayoutAdd(sample, new wxButton(parent, 10074, "Load..."));
    VhLayoutAdd(grid, sample, 0, wxALIGN_CENTER_VERTICAL | wxGROW, 5);
    // The four-argument constructor takes rows first, so eight children over two rows make columns
    // 0 to 3, and the last one grows. A ninth child would make five columns and move the "2D"
    // button into the first row.
    grid->AddGrowableCol(3);
    VhLayoutAdd(group, grid, 1, wxALIGN_CENTER, 5);
    VhLayoutAdd(head, group, 1, wxLEFT | wxRIGHT | wxBOTTOM | wxGROW, 5);
    VhLayoutAdd(top, head, 0, wxALIGN_CENTER_VERTICAL | wxGROW, 5);

    auto* views = new wxBoxSizer(wxVERTICAL);
    auto* book = new VhwxBook(parent, 10075, wxDefaultPosition, wxSize(200, 160), wxNO_BORDER);
    VhLayoutAddPage(book, "3D", Gamut3DPageLayout);
    VhLayoutAddPage(book, "2D", Gamut2DPageLayout);
    VhLayoutAdd(views, book, 1, wxALL | wxGROW, 5);
    VhLayoutAdd(top, views, 1, wxALIGN_CENTER_VERTICAL | wxGROW, 5);

    // The text keeps its size when a new label is set, so the book above does not change height
    // with it.
    auto* info = new wxBoxSizer(wxHORIZONTAL);
    // Two line breaks keep three lines of height for the information.
    VhLayoutAdd(info,
                new wxStaticText(parent, 10076, "\n\n", wxDefaultPosition, wxSize(-1, 30),
                                 wxST_NO_AUTORESIZE),
                1, wxALL | wxGROW, 5);
    VhLayoutAdd(top, info, 0, wxALIGN_CENTER_VERTICAL | wxGROW, 5);
    return VhLayoutFinish(parent, top, callFit, setSizer);
}
