/*
 * Draws a swatch from a shape number, up to three colours and a border width. The setters store
 * their values and repaint at once through Repaint, while paint events reach Paint through
 * OnPaint; Paint picks the drawing by shape and works out its geometry from the size. The third
 * colour is fixed in the constructor and appears in the three-part shape alone. The shape is a
 * public field, so changing it shows only with the next paint.
 */
#include "VhwxColorPane.h"

#include "VhwxUtils.h"

#include <wx/dcclient.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace
{
void UsePen(wxDC& dc, const wxColour& colour, int width)
{
    dc.SetPen(wxPen(colour, width, wxPENSTYLE_SOLID));
}

void FillPolygon(wxDC& dc, const wxColour& colour, const wxPoint* points, int count)
{
    // The outline has the fill's own colour, so no border shows between neighbouring parts.
    UsePen(dc, colour, 1);
    dc.SetBrush(wxBrush(colour, wxBRUSHSTYLE_SOLID));
    dc.DrawPolygon(count, points, 0, 0, wxODDEVEN_RULE);
}

// One decimal integer after optional white space, as "%d" reads it; false when there is none.
bool ReadInteger(const char*& text, long& value)
{
    char* end = nullptr;
    errno = 0;
    value = std::strtol(text, &end, 10);
    if (end == text) return false;
    // Where long has 64 bits, 3000000000 is read without a range error and is cut to INT_MAX here;
    // ERANGE covers numbers too large for long itself.
    if (errno == ERANGE || value > INT_MAX || value < INT_MIN)
        value = value < 0 ? INT_MIN : INT_MAX;
    // Moves the caller's position past the number, so the next call reads the next channel.
    text = end;
    return true;
}
} // namespace

// The frame colour comes before the fill here, while SetColours takes the fill first.
VhwxColorPane::VhwxColorPane(wxWindow* parent, int id, const wxSize& size, const wxColour& frame,
                             const wxColour& fill, int border, int shape)
    : shape(shape), m_Fill(fill), m_Frame(frame), m_Third(128, 128, 128), m_Border(border)
{
    Create(parent, id, wxDefaultPosition, size, 0, "panel");
    Bind(wxEVT_PAINT, &VhwxColorPane::OnPaint, this);
    Bind(wxEVT_SIZE, &VhwxColorPane::OnSize, this);
}

void VhwxColorPane::SetColours(const wxColour& fill, const wxColour& frame, int border)
{
    m_Fill = fill;
    m_Frame = frame;
    if (border >= 0) m_Border = border;
    Repaint();
}

void VhwxColorPane::SetFillColour(const wxColour& fill)
{
    m_Fill = fill;
    Repaint();
}

void VhwxColorPane::SetFrameColour(const wxColour& frame, int border)
{
    m_Frame = frame;
    if (border >= 0) m_Border = border;
    Repaint();
}

void VhwxColorPane::SetFillColourFromText(const VhString& text)
{
    // All three channels are read before the colour changes, so "10 20" has no effect. Text after
    // the third number is not looked at.
    const char* next = text.CStr();
    long channels[3];
    for (long& channel : channels)
        if (!ReadInteger(next, channel)) return;
    // Channels are narrowed to eight bits as they are, without a range test.
    SetFillColour(wxColour(static_cast<unsigned char>(channels[0]),
                           static_cast<unsigned char>(channels[1]),
                           static_cast<unsigned char>(channels[2])));
}

void VhwxColorPane::Repaint()
{
    // Update paints before the setter returns, so each colour in a quick series is seen.
    Refresh(false);
    Update();
}

void VhwxColorPane::Paint(wxDC& dc, const wxSize& size) const
{
    const int w = size.x, h = size.y;
    VhUseAliasedDrawing(dc);
    if (shape == DiagonalSplit)
    {
        const wxPoint upperLeft[] = {{0, 0}, {w - 1, 0}, {0, h - 1}};
        const wxPoint lowerRight[] = {{w - 1, 0}, {0, h - 1}, {w - 1, h - 1}};
        FillPolygon(dc, m_Fill, upperLeft, 3);
        FillPolygon(dc, m_Frame, lowerRight, 3);
    }
    else if (shape == Ellipse)
    {
        UsePen(dc, m_Frame, m_Border);
        dc.SetBrush(wxBrush(m_Fill, wxBRUSHSTYLE_SOLID));
        // The ellipse's box stays 3 pixels from each edge: a 60 by 40 swatch gets one of 54 by 34.
        dc.DrawEllipse(3, 3, w - 6, h - 6);
    }
    else if (shape == ThreePart)
    {
        // For 100 by 100, t is 45, u is 32 and m is 49: the lower left part slopes from (0, 32) to
        // (49, 45), and the band reaches down to row 45.
        const int t = static_cast<int>(h / 2.2);
        const int u = h / 3 - 1;
        const int m = w / 2 - 1;
        const wxPoint lowerLeft[] = {{0, h - 1}, {0, u}, {m, t}, {m, h - 1}};
        const wxPoint lowerRight[] = {{m, t}, {m, h - 1}, {w - 1, h - 1}, {w - 1, t}};
        // Drawn last, the band covers the sloped top of the lower left part.
        const wxPoint band[] = {{w - 1, t}, {w - 1, 0}, {0, 0}, {0, t}};
        FillPolygon(dc, m_Frame, lowerLeft, 4);
        FillPolygon(dc, m_Third, lowerRight, 4);
        FillPolygon(dc, m_Fill, band, 4);
    }
    else if (w == 1 || h == 1)
    {
        // With one side only a pixel long there is no inside to fill, so a line in the frame
        // colour stands for the rectangle.
        UsePen(dc, m_Frame, m_Border);
        dc.DrawLine(0, 0, w - 1, h - 1);
    }
    else if (w >= 1 && h >= 1)
    {
        UsePen(dc, m_Frame, m_Border);
        dc.SetBrush(wxBrush(m_Fill, wxBRUSHSTYLE_SOLID));
        dc.DrawRectangle(0, 0, w, h);
    }
}

void VhwxColorPane::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    Paint(dc, GetSize());
}

void VhwxColorPane::OnSize(wxSizeEvent&)
{
    // The geometry depends on the whole size, so repainting only the newly exposed part would
    // leave pieces of the old shape.
    Refresh(true);
}
