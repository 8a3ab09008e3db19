/*
 * Builds three titled group boxes and a button row, and leaves pointers to four of the sizers in
 * globals for the dialog to use after the build. A later build overwrites these pointers, so they
 * describe one dialog at a time. The boxes have no fixed ids, which makes the globals the direct
 * way to reach them. Settings are neither read nor stored here.
 */
#include "PreferencesDialogLayout.h"

#include "LayoutItems.h"
#include "MainFrameLayout.h"
#include "VhwxCustomButton.h"
#include "VhwxLayout.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

// The sizers belong to the window's layout and are deleted with it. Nothing here resets the
// pointers, so they may be used only while the dialog of the last build lives. The first three
// point to wxStaticBoxSizer objects, and reaching their box takes a cast back to that type; the
// fourth is a plain box sizer without one.
wxSizer* gPrefsViewOptionsSizer = nullptr;
wxSizer* gPrefsProfileOptionsSizer = nullptr;
wxSizer* gPrefsReportOptionsSizer = nullptr;
wxSizer* gPrefsReportFormatSizer = nullptr;

namespace
{
// Creates the box at once, so calling this before the group's controls puts the box beneath them.
// They are its siblings, not its children, as they are created with the same parent.
wxStaticBoxSizer* Group(wxWindow* parent, const char* title)
{
    return new wxStaticBoxSizer(new wxStaticBox(parent, -1, title), wxVERTICAL);
}
} // namespace

wxSizer* PreferencesDialogLayout(wxWindow* parent, bool callFit, bool setSizer)
{
    const int kFill = wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL;
    // The bottom border is left out, so that a caption sits close to the control under it.
    const int kCaption = wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT | wxTOP;
    auto* top = new wxBoxSizer(wxVERTICAL);

    wxStaticBoxSizer* view = Group(parent, "View options");
    gPrefsViewOptionsSizer = view;
    auto* start = new wxBoxSizer(wxVERTICAL);
    VhLayoutAdd(start, new wxStaticText(parent, 10582, "Start with selected task:"), 1, kCaption);
    VhLayoutAdd(start, new wxChoice(parent, 10583, wxDefaultPosition, wxDefaultSize,
                                    LayoutItems({"Homepage"})));
    VhLayoutAdd(view, start, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL);
    VhLayoutAdd(view, new wxCheckBox(parent, 10584, "Don't show informational mouse over popups"),
                0, kFill);
    VhLayoutAdd(top, view, 0, wxEXPAND | wxALL);

    wxStaticBoxSizer* profile = Group(parent, "Profile options");
    gPrefsProfileOptionsSizer = profile;
    VhLayoutAdd(profile,
                new wxCheckBox(parent, 10585, "Overwrite existing preview profiles automatically"),
                0, kFill);
    VhLayoutAdd(top, profile, 0, wxEXPAND | wxALL);

    wxStaticBoxSizer* report = Group(parent, "Profile report options");
    gPrefsReportOptionsSizer = report;
    // A single column, so each add starts a new row.
    auto* grid = new wxFlexGridSizer(1, 0, 0);
    VhLayoutAdd(grid, new wxStaticText(parent, 10586, "Default report save path:"), 0, kCaption);
    auto* path = new wxBoxSizer(wxHORIZONTAL);
    VhLayoutAdd(path, new wxTextCtrl(parent, 10587, "", wxDefaultPosition, wxSize(80, -1)), 1);
    // Apart from the group's right border, as the field beside it is.
    VhLayoutAdd(path, new wxButton(parent, 10588, "...", wxDefaultPosition, wxSize(30, -1)), 0,
                wxALIGN_CENTER | wxRIGHT);
    VhLayoutAdd(grid, path, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL);
    auto* format = new wxBoxSizer(wxVERTICAL);
    // The column holds the caption as well as both radio buttons, so hiding this one sizer hides
    // the whole choice. The layout has to be run again afterwards to close the gap.
    gPrefsReportFormatSizer = format;
    VhLayoutAdd(format, new wxStaticText(parent, 10589, "Default report format:"), 0, kCaption);
    auto* radios = new wxGridSizer(2, 0, 0);
    // wxRB_GROUP starts a new group, and the next radio button without the flag joins it. The XML
    // button must therefore follow directly, or the two would not exclude each other.
    auto* pdf = new wxRadioButton(parent, 10590, "PDF (.pdf)", wxDefaultPosition, wxDefaultSize,
                                  wxRB_GROUP);
    pdf->SetValue(true);
    VhLayoutAdd(radios, pdf, 0, wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT | wxALL);
    VhLayoutAdd(radios, new wxRadioButton(parent, 10591, "XML (.xml)"), 0,
                wxALIGN_CENTER_VERTICAL | wxALL);
    VhLayoutAdd(format, radios, 0, wxEXPAND);
    VhLayoutAdd(grid, format, 0, wxEXPAND);
    // Without a growable column, wxEXPAND could stretch the path row only to the widest cell, not
    // to the width of the group.
    grid->AddGrowableCol(0);
    VhLayoutAdd(report, grid, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL);
    VhLayoutAdd(report,
                new wxCheckBox(parent, 10592,
                               "Open profile reports automatically with default viewer"),
                0, kFill);
    VhLayoutAdd(report,
                new wxCheckBox(parent, 10593, "Overwrite existing profile reports automatically"),
                0, kFill);
    VhLayoutAdd(top, report, 0, wxEXPAND | wxALL);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    VhLayoutAdd(buttons, new wxButton(parent, wxID_CANCEL, "Cancel"));
    auto* ok = new wxButton(parent, wxID_OK, "OK");
    // Makes OK the button that Enter presses.
    ok->SetDefault();
    VhLayoutAdd(buttons, ok);
    VhLayoutAdd(buttons, MainFrameImageButton(parent, wxID_HELP, wxSize(24, 24), "HelpBtn.png"));
    VhLayoutAdd(top, buttons, 0, wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT);
    return VhLayoutFinish(parent, top, callFit, setSizer);
}
