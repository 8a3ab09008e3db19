#pragma once

#include "VhCommandNames.h"
#include "VhwxUtils.h"
#include "VhwxWinBase.h"

// A modeless top-level window of the toolkit's kind Window (a frame or a dialog) driven by an
// engine window model.
template <class Window> class VhwxTopLevelWindow : public Window, public VhwxWinBase
{
public:
    VhwxTopLevelWindow(int32_t engineHandle, wxWindow* parent, wxWindowID id, const wxString& title,
                       const wxPoint& position, const wxSize& size, long style,
                       const wxString& name)
        : Window(parent, id, title, position, size, VhWindowBaseStyle(style), name),
          VhwxWinBase(engineHandle)
    {
        this->Bind(wxEVT_MENU, [this](wxCommandEvent& event) { OnMenuCommand(event); });
        BindWindowEvents(this);
        VhInstallHelpAccelerator(this);
    }

    // Title and raising; the rest as every window base.
    int32_t HandleMessage(const VhCommMessage& message) override
    {
        if (IsGoing()) return 0;
        switch (message.GetCommand())
        {
        case VhWindowTitle:
            this->SetTitle(VhToWxString(message.GetText()));
            return 0;
        case VhRaiseWindow:
            this->Raise();
            return 0;
        default:
            return VhwxWinBase::HandleMessage(message);
        }
    }
    wxWindow* GetWindow() override { return this; }
    void CloseWindow() override
    {
        SaveGeometryIfRestored();
        this->Destroy();
    }
    // Help asks for the window's title as topic; other commands go to OnCommandClose.
    virtual void OnMenuCommand(wxCommandEvent& event)
    {
        if (event.GetId() == wxID_HELP)
            ShowHelp(VhFromWxString(this->GetLabel()));
        else
            OnCommandClose(event);
    }
};
