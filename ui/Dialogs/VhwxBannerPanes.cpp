#include "VhwxBannerPanes.h"

#include "VhwxUtils.h"

#include <wx/dcbuffer.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>

namespace
{
const int kTopHeight = 60;
const int kBottomHeight = 30;

wxColour Background()
{
    return VhColourFromLanguage("MainBackColor", "242 242 242");
}

wxBitmap ReadPicture(const VhString& fileName)
{
    const wxString file = VhToWxString(fileName);
    if (file.empty() || !wxFileName::FileExists(file)) return wxBitmap();
    // A damaged file shows nothing instead of a message box.
    wxLogNull quiet;
    wxImage image;
    if (!image.LoadFile(file, wxBITMAP_TYPE_PNG)) return wxBitmap();
    return wxBitmap(image);
}
} // namespace

VhwxBannerTopPane::VhwxBannerTopPane(wxWindow* parent, int id)
    : wxPanel(parent, id, wxDefaultPosition, wxSize(-1, kTopHeight), wxBORDER_NONE)
{
    SetMinSize(wxSize(-1, kTopHeight));
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &VhwxBannerTopPane::OnPaint, this);
}

void VhwxBannerTopPane::SetPicture(const VhString& fileName)
{
    m_PictureName = fileName;
    m_Picture = ReadPicture(fileName);
    Refresh(false);
}

void VhwxBannerTopPane::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(Background()));
    dc.Clear();
    if (!m_Picture.IsOk()) return;
    const wxSize size = GetClientSize();
    const int y = (size.y - m_Picture.GetHeight()) / 2;
    const int x = m_PictureAtRight ? size.x - m_Picture.GetWidth() - 8 : 8;
    dc.DrawBitmap(m_Picture, x, y, true);
}

VhwxGorviBannerTopPane::VhwxGorviBannerTopPane(wxWindow* parent, int id)
    : VhwxBannerTopPane(parent, id)
{
    m_PictureAtRight = true;
}

VhwxBannerBottomPane::VhwxBannerBottomPane(wxWindow* parent, int id)
    : wxPanel(parent, id, wxDefaultPosition, wxSize(-1, kBottomHeight), wxBORDER_NONE)
{
    SetMinSize(wxSize(-1, kBottomHeight));
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &VhwxBannerBottomPane::OnPaint, this);
}

void VhwxBannerBottomPane::SetStatusText(const VhString& text)
{
    if (text == m_Status) return;
    m_Status = text;
    Refresh(false);
    Update();
}

wxRect VhwxBannerBottomPane::GetHotRect(int index) const
{
    if (index < 0 || index > 2) return wxRect();
    const wxSize size = GetClientSize();
    const int third = size.x / 3;
    const int width = index == 2 ? size.x - 2 * third : third;
    return wxRect(index * third, 0, width, size.y);
}

void VhwxBannerBottomPane::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(Background()));
    dc.Clear();
    const wxRect status = GetHotRect(1);
    dc.SetTextForeground(wxColour(60, 66, 74));
    dc.DrawLabel(VhToWxString(m_Status), status, wxALIGN_CENTER);
}
