#pragma once

#include "VhString.h"

#include <wx/frame.h>

#include <cstdint>

// The main window. For now a plain frame with the main window's name, title and place, so that
// start-up, messages and shut-down can be seen; its content comes with the window layouts.
class VhwxPelto3Dlg : public wxFrame
{
public:
    VhwxPelto3Dlg(wxWindow* parent, int32_t handle, const VhString& title);

    int32_t GetEngineHandle() const { return m_Handle; }

private:
    int32_t m_Handle;
};
