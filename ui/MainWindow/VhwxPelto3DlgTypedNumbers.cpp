#include "VhwxPelto3Dlg.h"

#include "VhwxBook.h"

#include <wx/textctrl.h>

#include <algorithm>
#include <iterator>

namespace
{
// The number fields of the task pages beside sliders, limits and black points that other
// controls follow. A number half typed ("3" of "320") is no value: it counts once typed.
const int kTypedNumberFields[] = {
    // Device link: merge factor, chroma, black generation, black point, exceptions.
    10396, 10399, 10408, 10411, 10414, 10417, 10422, 10427, 10430, 10433, 10435, 10465,
    // Link editing: exception range.
    10260,
    // Printer profile: chroma, white point, black generation and black point.
    10473, 10478, 10488, 10491, 10494, 10501, 10504, 10507, 10509,
    // Ink saving: ink limit, replacement, black start and width.
    10346, 10350, 10353, 10356};
} // namespace

bool VhwxPelto3Dlg::IsTypedNumberField(int id)
{
    return std::find(std::begin(kTypedNumberFields), std::end(kTypedNumberFields), id) !=
           std::end(kTypedNumberFields);
}

void VhwxPelto3Dlg::BindTypedNumberFields()
{
    if (!m_PageBook) return;
    for (const int id : kTypedNumberFields)
    {
        auto* field = dynamic_cast<wxTextCtrl*>(m_PageBook->FindWindow(id));
        if (!field) continue;
        // Enter commits the number rather than pressing a default button.
        field->SetWindowStyleFlag(field->GetWindowStyleFlag() | wxTE_PROCESS_ENTER);
        field->Bind(wxEVT_KILL_FOCUS,
                    [this, id](wxFocusEvent& event)
                    {
                        event.Skip();
                        CommitTypedNumber(id);
                    });
    }
    Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent& event) { CommitTypedNumber(event.GetId()); });
}

bool VhwxPelto3Dlg::HoldTypedNumber(const wxCommandEvent& event)
{
    if (m_CommittingNumber || event.GetEventType() != wxEVT_TEXT ||
        !IsTypedNumberField(event.GetId()))
        return false;
    // A change made while a message of the engine is delivered is the engine's, not typed.
    if (GetBroadcastDepth() == 0) m_TypedNumbers.insert(event.GetId());
    return true;
}

void VhwxPelto3Dlg::CommitTypedNumber(int id)
{
    if (m_TypedNumbers.erase(id) == 0 || IsGoing() || IsBeingDeleted() || !m_PageBook) return;
    auto* field = dynamic_cast<wxTextCtrl*>(m_PageBook->FindWindow(id));
    if (!field) return;
    wxCommandEvent event(wxEVT_TEXT, id);
    event.SetEventObject(field);
    event.SetString(field->GetValue());
    m_CommittingNumber = true;
    OnCommand(event);
    m_CommittingNumber = false;
}
