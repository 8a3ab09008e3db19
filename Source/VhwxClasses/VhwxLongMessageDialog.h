#pragma once

#include <wx/dialog.h>

// A message box for a text taller than the screen leaves room for: the text scrolls in a read-only
// field sized to the screen, beside the box's icon, above its buttons. A native message box grows
// with its text and would put its buttons off the screen.
class VhwxLongMessageDialog : public wxDialog
{
public:
    // The style takes the buttons and icon of a message box (wxOK, wxCANCEL, wxYES_NO,
    // wxNO_DEFAULT, wxICON_*); the box fits the screen area given.
    VhwxLongMessageDialog(wxWindow* parent, const wxString& message, const wxString& caption,
                          long style, const wxPoint& position, const wxRect& screen);

    // Whether the text needs this box on that screen area.
    static bool IsNeeded(const wxString& message, const wxRect& screen);

private:
    void OnButton(wxCommandEvent& event);
};
