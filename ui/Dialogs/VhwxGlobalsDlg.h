#pragma once

#include "VhwxDialog.h"

class wxBookCtrlEvent;
class wxTextCtrl;

// The developer settings dialog of the engine's global settings. The settings text on the first
// page is the dialog's only store; the controls of the other pages are views on single keys of
// it, filled from the text and written back into it at each change.
class VhwxGlobalsDlg : public VhwxDialog
{
public:
    VhwxGlobalsDlg(wxWindow* parent, int32_t engineHandle);

    int32_t HandleMessage(const VhCommMessage& message) override;
    virtual void OnPageChanged(wxBookCtrlEvent& event);

    wxTextCtrl* GetGlobalsText() const { return m_GlobalsText; }

private:
    void OnCommand(wxCommandEvent& event);
    void LoadControlsFromText();
    void ApplyControlToText(int id);
    void Send(int32_t command, const VhString& text = VhString());

    bool m_Updating = false;
    wxTextCtrl* m_GlobalsText = nullptr;
};
