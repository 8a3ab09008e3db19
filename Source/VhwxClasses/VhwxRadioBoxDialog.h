#pragma once

#include "VhRefArray.h"
#include "VhString.h"

#include <wx/dialog.h>

#include <cstdint>

class wxSizer;

// The modal single-choice dialog: one radio button per choice in a column, OK and Cancel below.
// Button i has the control id 1000 + i.
class VhwxRadioBoxDialog : public wxDialog
{
public:
    // An initial choice outside the list selects the first.
    VhwxRadioBoxDialog(const VhRefArray<VhString>& choices, const VhString& title,
                       int32_t initialChoice, const wxSize& size = wxDefaultSize,
                       const wxPoint& position = wxDefaultPosition);

    // The top sizer, or null (an empty dialog) without choices.
    virtual wxSizer* CreateContent(wxWindow* parent, const VhRefArray<VhString>& choices);
    virtual void OnRadioButton(wxCommandEvent& event);
    virtual int32_t GetSelection() const;
    virtual VhString GetSelectedText() const;

    static constexpr int32_t kBaseId = 1000;

private:
    int32_t m_Selection = 0;
    int32_t m_InitialChoice = 0;
    VhString m_SelectedText;
};
