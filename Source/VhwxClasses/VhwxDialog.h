#pragma once

#include "VhwxTopLevelWindow.h"

#include <wx/dialog.h>

// A modeless dialog driven by an engine window model.
class VhwxDialog : public VhwxTopLevelWindow<wxDialog>
{
public:
    VhwxDialog(int32_t engineHandle, wxWindow* parent, wxWindowID id, const wxString& title,
               const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize,
               long style = wxDEFAULT_DIALOG_STYLE, const wxString& name = wxDialogNameStr);
};

// A modal dialog driven by an engine window model: its model ends the modal loop, with the
// dialog's return code or wxID_CLOSE when none is set. F1 asks for no help here.
class VhwxModalDialog : public wxDialog, public VhwxWinBase
{
public:
    VhwxModalDialog(int32_t engineHandle, wxWindow* parent, wxWindowID id, const wxString& title,
                    const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                    long style = wxDEFAULT_DIALOG_STYLE, const wxString& name = wxDialogNameStr);

    // The title; the rest as every window base.
    int32_t HandleMessage(const VhCommMessage& message) override;
    wxWindow* GetWindow() override { return this; }
    void CloseWindow() override;
};
