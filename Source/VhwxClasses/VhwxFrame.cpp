/*
 * Adds freezing and thawing of the frame's repainting, ordered by message text, to what its base
 * handles.
 */
#include "VhwxFrame.h"

VhwxFrame::VhwxFrame(int32_t engineHandle, wxWindow* parent, wxWindowID id, const wxString& title,
                     const wxPoint& position, const wxSize& size, long style, const wxString& name)
    : VhwxTopLevelWindow(engineHandle, parent, id, title, position, size, style, name)
{
}

int32_t VhwxFrame::HandleMessage(const VhCommMessage& message)
{
    if (IsGoing() || message.GetCommand() != VhCustomCmd)
        return VhwxTopLevelWindow::HandleMessage(message);
    // wxWidgets counts nested freezes; testing IsFrozen keeps repeated "Freeze" messages at one
    // level, so a single "Thaw" ends them.
    if (message.GetText() == "Freeze" && !IsFrozen())
        Freeze();
    else if (message.GetText() == "Thaw" && IsFrozen())
        Thaw();
    return 0;
}
