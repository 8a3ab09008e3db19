#pragma once

#include <wx/dialog.h>

// The program's preferences dialog. Its pages come with the preferences themselves; for now it is
// an empty modal dialog, so that the menu command and what follows it run as they will.
class VhwxPelto3PrefsDlg : public wxDialog
{
public:
    explicit VhwxPelto3PrefsDlg(wxWindow* parent);
};
