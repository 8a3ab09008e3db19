/*
 * Builds the filter group with the profile list inside it, then a line of text and a button row
 * below. The first four filter rows come from a constant table; a fifth, for the search text, is
 * added by hand to the same three-column grid. The list has the only share in spare height. Two of
 * the sizers are kept in file-level pointers, which are null before the first build and replaced
 * by the next.
 */
#include "ProfileListPanelLayout.h"

#include "LayoutItems.h"
#include "ProfileMgrBitmaps.h"
#include "VhwxCustomButton.h"
#include "VhwxLayout.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/wrapsizer.h>

wxStaticBoxSizer* gProfileFilterSizer = nullptr;
// Points to a wxWrapSizer through its base class, so the buttons may stand on more than one row.
wxBoxSizer* gProfileListButtonSizer = nullptr;

namespace
{
struct ProfileFilterRow
{
    int captionId;
    const char* caption;
    int choiceId;
    int invertId;
};

// Each entry fills one row of three cells and takes three successive ids: "DCS:" has 10025, 10026
// and 10027.
const ProfileFilterRow kProfileFilterRows[] = {
    {10022, "Device Class:", 10023, 10024},
    {10025, "DCS:", 10026, 10027},
    {10028, "PCS:", 10029, 10030},
    {10031, "Search for:", 10032, 10033},
};
} // namespace

wxSizer* ProfileListPanelLayout(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxVERTICAL);

    gProfileFilterSizer =
        new wxStaticBoxSizer(new wxStaticBox(parent, -1, "Profile-Filter"), wxVERTICAL);
    auto* filters = new wxFlexGridSizer(3, 0, 0);
    for (const ProfileFilterRow& row : kProfileFilterRows)
    {
        VhLayoutAdd(filters, new wxStaticText(parent, row.captionId, row.caption), 0,
                    wxALL | wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT, 5);
        VhLayoutAdd(filters,
                    new wxChoice(parent, row.choiceId, wxDefaultPosition, wxDefaultSize,
                                 LayoutItems({"ChoiceItem"})),
                    0, wxALL | wxALIGN_CENTER_VERTICAL | wxGROW, 5);
        VhLayoutAdd(filters, new wxCheckBox(parent, row.invertId, "Invert"), 0,
                    wxALL | wxALIGN_CENTER_VERTICAL, 5);
    }
    // Opens the fifth row with an empty caption cell, so the search field comes under the choices
    // and its button under the check boxes.
    VhLayoutAddSpacer(filters, 10, 10, 0, wxALIGN_CENTER, 0);
    auto* search = new wxBoxSizer(wxHORIZONTAL);
    VhLayoutAdd(search, new wxTextCtrl(parent, 10034, "-"), 1,
                wxLEFT | wxRIGHT | wxALIGN_CENTER_VERTICAL, 5);
    VhLayoutAdd(filters, search, 0, wxGROW, 5);
    // The button is given the size of image 1, 16 x 16 pixels.
    VhLayoutAdd(filters, new VhwxBitmapButton(parent, 10035, wxSize(16, 16), ProfileMgrBitmaps(1)),
                0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    filters->AddGrowableCol(1);
    // Proportion 0 keeps the filter rows at their height, and the list below takes the rest of the
    // group.
    VhLayoutAdd(gProfileFilterSizer, filters, 0,
                wxLEFT | wxRIGHT | wxBOTTOM | wxALIGN_CENTER_VERTICAL | wxGROW, 5);
    VhLayoutAdd(gProfileFilterSizer,
                new wxListCtrl(parent, 10036, wxDefaultPosition, wxSize(400, 120),
                               wxLC_REPORT | wxSUNKEN_BORDER),
                1, wxALIGN_CENTER_VERTICAL | wxGROW, 5);
    VhLayoutAdd(top, gProfileFilterSizer, 1, wxALL | wxALIGN_CENTER_VERTICAL | wxGROW, 5);

    auto* bottom = new wxBoxSizer(wxVERTICAL);
    VhLayoutAdd(bottom, new wxStaticText(parent, 10037, "-"), 0,
                wxALL | wxALIGN_CENTER_VERTICAL | wxGROW, 5);
    // The buttons wrap onto a second row when the list side is narrow, so that the details
    // beside it keep their width.
    gProfileListButtonSizer = new wxWrapSizer(wxHORIZONTAL, wxREMOVE_LEADING_SPACES);
    VhLayoutAdd(gProfileListButtonSizer, new wxButton(parent, 10038, "Delete"));
    VhLayoutAdd(gProfileListButtonSizer, new wxButton(parent, 10039, "Set as Reference"));
    VhLayoutAdd(gProfileListButtonSizer, new wxButton(parent, 10040, "Open..."));
    VhLayoutAdd(gProfileListButtonSizer, new wxButton(parent, 10041, "Reveal..."));
    // The stretch keeps "Save..." at the right end of the row.
    VhLayoutAddSpacer(gProfileListButtonSizer, 0, 10, 1, wxALIGN_CENTER, 5);
    VhLayoutAdd(gProfileListButtonSizer, new wxButton(parent, 10042, "Save..."));
    // wxGROW gives the row the full width of the pane; the wrapping depends on that width.
    VhLayoutAdd(bottom, gProfileListButtonSizer, 0, wxALL | wxALIGN_CENTER_VERTICAL | wxGROW, 0);
    VhLayoutAdd(top, bottom, 0, wxALIGN_CENTER_VERTICAL | wxGROW, 5);
    return VhLayoutFinish(parent, top, callFit, setSizer);
}
