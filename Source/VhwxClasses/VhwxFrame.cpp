#include "VhwxFrame.h"

#include "VhCommandNames.h"
#include "VhwxUtils.h"

VhwxFrame::VhwxFrame(int32_t engineHandle, wxWindow* parent, wxWindowID id, const wxString& title,
                     const wxPoint& position, const wxSize& size, long style, const wxString& name)
    : wxFrame(parent, id, title, position, size, VhWindowBaseStyle(style), name),
      VhwxWinBase(engineHandle)
{
    Bind(wxEVT_MENU, [this](wxCommandEvent& event) { OnMenuCommand(event); });
    BindWindowEvents(this);
    VhInstallHelpAccelerator(this);
}

int32_t VhwxFrame::HandleMessage(const VhCommMessage& message)
{
    if (IsGoing()) return 0;
    switch (message.GetCommand())
    {
    case VhWindowTitle:
        SetTitle(VhToWxString(message.GetText()));
        return 0;
    case VhCustomCmd:
        if (message.GetText() == "Freeze" && !IsFrozen())
            Freeze();
        else if (message.GetText() == "Thaw" && IsFrozen())
            Thaw();
        return 0;
    case VhRaiseWindow:
        Raise();
        return 0;
    default:
        return VhwxWinBase::HandleMessage(message);
    }
}

void VhwxFrame::CloseWindow()
{
    SaveGeometryIfRestored();
    Destroy();
}

void VhwxFrame::OnMenuCommand(wxCommandEvent& event)
{
    if (event.GetId() == wxID_HELP)
        ShowHelp(VhFromWxString(GetLabel()));
    else
        OnCommandClose(event);
}
