#pragma once

#include "VhwxTopLevelWindow.h"

#include <wx/frame.h>

// A frame driven by an engine window model.
class VhwxFrame : public VhwxTopLevelWindow<wxFrame>
{
public:
    VhwxFrame(int32_t engineHandle, wxWindow* parent, wxWindowID id, const wxString& title,
              const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize,
              long style = wxDEFAULT_FRAME_STYLE, const wxString& name = wxFrameNameStr);

    // "Freeze" and "Thaw" besides what every top-level window handles.
    int32_t HandleMessage(const VhCommMessage& message) override;
};
