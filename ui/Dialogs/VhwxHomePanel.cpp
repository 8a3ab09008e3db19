#include "VhwxHomePanel.h"

#include <wx/dcbuffer.h>

VhwxHomePanel::VhwxHomePanel(wxWindow* parent, int id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, "HomePanel")
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &VhwxHomePanel::OnPaint, this);
}

void VhwxHomePanel::SetBackgroundPicture(const wxBitmap& picture)
{
    m_Picture = picture;
    Refresh();
}

void VhwxHomePanel::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    if (!m_Picture.IsOk()) return;
    const wxSize size = GetClientSize();
    dc.DrawBitmap(m_Picture, (size.x - m_Picture.GetWidth()) / 2,
                  (size.y - m_Picture.GetHeight()) / 2, true);
}
