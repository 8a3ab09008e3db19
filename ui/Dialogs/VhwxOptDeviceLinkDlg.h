#pragma once

#include "VhwxDialog.h"

class VhwxColorPatchesPane;

// The modeless dialog of the engine's device-link optimiser: the user picks an installed device
// link, loads reference and measurement data and saves an optimised copy. Every decision is the
// model's; the dialog forwards the user's actions and shows what the model sends.
class VhwxOptDeviceLinkDlg : public VhwxDialog
{
public:
    VhwxOptDeviceLinkDlg(wxWindow* parent, int32_t engineHandle);

    int32_t HandleMessage(const VhCommMessage& message) override;

    VhwxColorPatchesPane* GetReferencePane() const { return m_ReferencePane; }
    VhwxColorPatchesPane* GetMeasuredPane() const { return m_MeasuredPane; }

private:
    void OnSelectFile(wxCommandEvent& event);
    void OnSave(wxCommandEvent& event);
    void OnDeviceLinkChoice(wxCommandEvent& event);
    void Send(int32_t command, int32_t value1, const VhString& text = VhString());

    VhwxColorPatchesPane* m_ReferencePane = nullptr;
    VhwxColorPatchesPane* m_MeasuredPane = nullptr;
};
