/*
 * Offers a list of texts as radio buttons and remembers the index and label of the chosen one. The
 * constructor settles the initial choice and then builds the buttons, which record that choice;
 * later clicks overwrite both values, so the getters work without asking the controls.
 */
#include "VhwxRadioBoxDialog.h"

#include "VhwxUtils.h"

#include <wx/control.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>

VhwxRadioBoxDialog::VhwxRadioBoxDialog(const VhRefArray<VhString>& choices, const VhString& title,
                                       int32_t initialChoice, const wxSize& size,
                                       const wxPoint& position)
    : wxDialog(nullptr, wxID_ANY, VhToWxString(title), position, size, wxDEFAULT_DIALOG_STYLE,
               "dialog"),
      m_InitialChoice(initialChoice < 0 || initialChoice >= choices.GetCount() ? 0 : initialChoice)
{
    Bind(wxEVT_RADIOBUTTON, &VhwxRadioBoxDialog::OnRadioButton, this);
    // During construction this class's own CreateContent runs, even where a derived class
    // overrides it.
    CreateContent(this, choices);
}

wxSizer* VhwxRadioBoxDialog::CreateContent(wxWindow* parent, const VhRefArray<VhString>& choices)
{
    // Without choices the selection stays 0 and the text empty, and there are no OK and Cancel
    // buttons either.
    if (choices.GetCount() == 0) return nullptr;
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* column = new wxBoxSizer(wxVERTICAL);
    wxSizer* buttons = CreateButtonSizer(wxOK | wxCANCEL);
    for (int32_t i = 0; i < choices.GetCount(); ++i)
    {
        auto* button = new wxRadioButton(parent, kBaseId + i, VhToWxString(choices.GetAt(i)),
                                         wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                                         "radioButton");
        if (i == m_InitialChoice)
        {
            // SetValue sends no event, so the selection and its text are recorded here by hand.
            button->SetValue(true);
            m_Selection = i;
            m_SelectedText = VhFromWxString(button->GetLabelText());
        }
        column->Add(button, 0, VhSizerFlags(column, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL), 5);
    }
    top->Add(column, 1, VhSizerFlags(top, wxALIGN_CENTER | wxALL), 5);
    if (buttons) top->Add(buttons, 0, VhSizerFlags(top, wxALIGN_CENTER | wxALL), 5);
    parent->SetSizer(top, true);
    top->Fit(parent);
    return top;
}

void VhwxRadioBoxDialog::OnRadioButton(wxCommandEvent& event)
{
    // The id carries the index: a click on control 1002 gives 2.
    m_Selection = event.GetId() - kBaseId;
    const wxWindow* button = FindWindow(event.GetId());
    m_SelectedText =
        button ? VhFromWxString(wxControl::RemoveMnemonics(button->GetLabel())) : VhString();
}

int32_t VhwxRadioBoxDialog::GetSelection() const
{
    return m_Selection;
}

VhString VhwxRadioBoxDialog::GetSelectedText() const
{
    return m_SelectedText;
}
