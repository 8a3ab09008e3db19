#pragma once

#include "VhwxWinBase.h"

#include <wx/frame.h>

// A frame driven by an engine window model.
class VhwxFrame : public wxFrame, public VhwxWinBase
{
public:
    VhwxFrame(int32_t engineHandle, wxWindow* parent, wxWindowID id, const wxString& title,
              const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize,
              long style = wxDEFAULT_FRAME_STYLE, const wxString& name = wxFrameNameStr);

    // Title, "Freeze" and "Thaw", raising; the rest as every window base.
    int32_t HandleMessage(const VhCommMessage& message) override;
    wxWindow* GetWindow() override { return this; }
    void CloseWindow() override;
    // Help asks for the frame's title as topic; other commands go to OnCommandClose.
    virtual void OnMenuCommand(wxCommandEvent& event);
};
