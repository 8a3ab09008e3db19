/*
 * Shows the specifications found in a text as one group of radio buttons and returns the text of
 * the chosen one. The constructor reads the text, creates the window, builds the layout and only
 * then fills the box with buttons. Layout and filling share the global box sizer, so a dialog must
 * be filled before another layout is built. Button order follows the order of the stored
 * specifications, and GetSelection relies on this to turn a button back into an entry.
 */
#include "VhwxColorSpecDlg.h"

#include "VhLanguage.h"
#include "VhwxLayout.h"
#include "VhwxUtils.h"

#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/statline.h>

wxStaticBoxSizer* gColorSpecBoxSizer = nullptr;

namespace
{
constexpr int kOkButton = 10000;

// The data base of the text, read before the dialog exists so that a text without any entry
// leaves no window behind.
VhDataBase ReadSpecifications(const VhString& text, VhString& source)
{
    VhDataBase dataBase;
    dataBase.ReadFromText(text);
    // The key is fetched here because this is the step that throws for a text without entries,
    // while no window exists yet.
    source = dataBase.GetKeyAt(0);
    return dataBase;
}

// Joins the details that are present in brackets after the name. Name "Chart" with Illu "D50" and
// Spec "M1" gives "Chart (D50; M1)" if translation leaves the values alone; without details the
// name stands by itself.
VhString Label(const VhString& specification)
{
    VhDataBase fields;
    fields.ReadFromText(specification);
    VhString label = fields.GetString(VhString("Name"), VhString());
    VhString details;
    for (const char* key : {"Illu", "Spec", "Model"})
    {
        const VhString value = fields.GetString(VhString(key), VhString());
        if (value.IsEmpty()) continue;
        if (!details.IsEmpty()) details += VhString("; ");
        details += VhTranslateText(value);
    }
    if (!details.IsEmpty()) label += VhString(" (") + details + VhString(")");
    return label;
}
} // namespace

wxBEGIN_EVENT_TABLE(VhwxColorSpecDlg, wxDialog)
    EVT_COMMAND(wxID_ANY, wxEVT_BUTTON, VhwxColorSpecDlg::OnCommand)
        EVT_COMMAND(wxID_ANY, wxEVT_RADIOBUTTON, VhwxColorSpecDlg::OnCommand) wxEND_EVENT_TABLE()

            wxSizer* ColorSpecDlgLayout(wxWindow* parent, bool callFit, bool setSizer)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* box = new wxStaticBox(parent, -1, "AvailableColorSpecs");
    // Replaces the box of an earlier build; the constructor and FillList reach the box through
    // this variable.
    gColorSpecBoxSizer = new wxStaticBoxSizer(box, wxVERTICAL);
    VhLayoutAdd(column, gColorSpecBoxSizer, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, 5);
    VhLayoutAdd(column, new wxButton(parent, kOkButton, "OK"), 0,
                wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL, 5);
    VhLayoutAdd(top, column, 0, wxEXPAND | wxALIGN_CENTER_VERTICAL | wxALL, 5);
    return VhLayoutFinish(parent, top, callFit, setSizer);
}

VhwxColorSpecDlg::VhwxColorSpecDlg(wxWindow* parent, int id, const VhString& specifications,
                                   bool offerAll)
    : m_OfferAll(offerAll)
{
    VhString source;
    const VhDataBase read = ReadSpecifications(specifications, source);
    Create(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE,
           "dialog");
    wxSizer* top = ColorSpecDlgLayout(this, true, true);
    if (gColorSpecBoxSizer && gColorSpecBoxSizer->GetStaticBox())
        gColorSpecBoxSizer->GetStaticBox()->SetLabel(VhToWxString(VhTranslateText(
            "Select Measurement Condition", "Select Measurement Condition", false)));
    VhString title = VhTranslateText("Import %1", "Import %1", false);
    // A source of "0" is replaced by a readable name, so the untranslated title becomes "Import
    // CxF".
    title = title.Replace(VhString("%1"), source == VhString("0") ? VhString("CxF") : source);
    SetTitle(VhToWxString(title));
    // The first entry may hold no nested data base; then nothing is copied and FillList adds no
    // button. The entries go to a member because the data base read here ends with the
    // constructor.
    if (const VhDataBase* offered = read.GetSubDataBaseAt(0))
        for (int32_t i = 0; i < offered->GetCount(); ++i)
            m_Specifications.SetString(offered->GetKeyAt(i), offered->GetValueAt(i));
    FillList();
    // The layout was finished while the box was still empty, so the minimum size is asked for
    // again now that the buttons are in it.
    SetSizeHints(top->GetMinSize());
    SetSize(top->GetMinSize());
}

void VhwxColorSpecDlg::FillList()
{
    if (!gColorSpecBoxSizer || m_Specifications.GetCount() == 0) return;
    for (int32_t i = 0; i < m_Specifications.GetCount(); ++i)
    {
        // The group style on the first button alone makes all the following ones join its group,
        // so one choice excludes the others.
        auto* button = new wxRadioButton(
            this, -1, VhToWxString(Label(m_Specifications.GetValueAt(i))), wxDefaultPosition,
            wxDefaultSize, i == 0 ? wxRB_GROUP : 0, wxDefaultValidator, "radioButton");
        if (i == 0) button->SetValue(true);
        VhLayoutAdd(gColorSpecBoxSizer, button, 0, wxEXPAND | wxALL, 5);
        m_RadioButtons.push_back(button);
    }
    if (!m_OfferAll) return;
    auto* all = new wxRadioButton(
        this, -1, VhToWxString(VhTranslateText("All available color specifications")),
        wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "radioButton");
    // Created after the last radio button, though placed above it, so that the group's buttons
    // follow one another without a break.
    auto* line = new wxStaticLine(this, -1, wxDefaultPosition, wxSize(20, -1), wxLI_HORIZONTAL,
                                  "staticLine");
    VhLayoutAdd(gColorSpecBoxSizer, line, 0,
                wxEXPAND | wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL | wxALL, 5);
    VhLayoutAdd(gColorSpecBoxSizer, all, 0, wxEXPAND | wxALL, 5);
    m_RadioButtons.push_back(all);
}

VhString VhwxColorSpecDlg::GetSelection() const
{
    // With three specifications the button for all of them has index 3, which is past the entries
    // and gives "all". No checked button, or no button at all, gives the same answer.
    int32_t chosen = -1;
    for (size_t i = 0; i < m_RadioButtons.size(); ++i)
        if (m_RadioButtons[i]->GetValue()) chosen = int32_t(i);
    if (chosen >= 0 && chosen < m_Specifications.GetCount())
        return m_Specifications.GetString(VhString::Format("%d", chosen), VhString());
    return VhString("all");
}

void VhwxColorSpecDlg::OnCommand(wxCommandEvent& event)
{
    // Picking a radio button needs no action, since GetSelection reads the buttons' state when
    // asked.
    if (event.GetEventType() == wxEVT_RADIOBUTTON) return;
    if (event.GetId() == kOkButton)
        EndModal(wxID_OK);
    else
        event.Skip();
}
