#pragma once

#include "VhDataBase.h"
#include "VhString.h"

#include <wx/dialog.h>

#include <vector>

class wxRadioButton;
class wxStaticBoxSizer;

// The box of the chooser's radio buttons, set by each build of its layout.
extern wxStaticBoxSizer* gColorSpecBoxSizer;

// The chooser's content: the box for the radio buttons and the OK button (10000).
wxSizer* ColorSpecDlgLayout(wxWindow* parent, bool callFit, bool setSizer);

// Lets the user pick one of the colour specifications (illuminant, measurement specification,
// model) a measurement file offers. The text is a data base whose first entry names the source
// ("0" for none) and holds the specifications, each a key = value text with Name, Illu, Spec and
// Model; an empty text throws VhIndexError before any window exists.
class VhwxColorSpecDlg : public wxDialog
{
public:
    VhwxColorSpecDlg(wxWindow* parent, int id, const VhString& specifications, bool offerAll);
    ~VhwxColorSpecDlg() override = default;

    // The chosen specification's text, or "all" for the button of all of them.
    VhString GetSelection() const;

private:
    void FillList();
    void OnCommand(wxCommandEvent& event);

    VhDataBase m_Specifications;
    std::vector<wxRadioButton*> m_RadioButtons;
    bool m_OfferAll;

    wxDECLARE_EVENT_TABLE();
};
