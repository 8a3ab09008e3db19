#include "VhwxPelto3Dlg.h"

#include "VhwxUtils.h"

#include <wx/panel.h>

VhwxPelto3Dlg::VhwxPelto3Dlg(wxWindow* parent, int32_t handle, const VhString& title)
    : wxFrame(parent, wxID_ANY, VhToWxString(title), wxDefaultPosition, wxSize(800, 600),
              wxDEFAULT_FRAME_STYLE, "frame"),
      m_Handle(handle)
{
    new wxPanel(this, wxID_ANY);
}
