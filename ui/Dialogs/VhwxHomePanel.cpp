#include "VhwxHomePanel.h"

#include "StartLayouts.h"

#include <wx/dcbuffer.h>
#include <wx/sizer.h>

VhwxHomePanel::VhwxHomePanel(wxWindow* parent, int id)
    : wxWindow(parent, id, wxDefaultPosition, wxDefaultSize, 0, "panel")
{
    m_Content = HomePanelLayout(this, false, true);
    // The paint event's own context draws the picture: a client context is unreliable on GTK 3.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &VhwxHomePanel::OnPaint, this);
    Bind(wxEVT_SIZE, &VhwxHomePanel::OnSize, this);
}

void VhwxHomePanel::SetBackgroundPicture(const wxBitmap& picture)
{
    m_Picture = picture;
}

void VhwxHomePanel::Draw(wxDC& dc)
{
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    if (!m_Picture.IsOk()) return;
    const wxSize size = dc.GetSize();
    dc.DrawBitmap(m_Picture, (size.x - m_Picture.GetWidth()) / 2,
                  (size.y - m_Picture.GetHeight()) / 2, true);
}

void VhwxHomePanel::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    Draw(dc);
}

void VhwxHomePanel::OnSize(wxSizeEvent& event)
{
    Refresh(false);
    if (m_Content) m_Content->Layout();
    Layout();
    event.Skip();
}
