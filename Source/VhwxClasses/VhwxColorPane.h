#pragma once

#include "VhString.h"

#include <wx/colour.h>
#include <wx/dc.h>
#include <wx/window.h>

// A flat colour swatch: a framed rectangle, a diagonal split into two colours, an ellipse or a
// three-part swatch. It only draws: no input, no messages.
class VhwxColorPane : public wxWindow
{
public:
    enum Shape
    {
        Rectangle = 0,
        DiagonalSplit = 1,
        Ellipse = 2,
        ThreePart = 3
    };

    VhwxColorPane(wxWindow* parent, int id, const wxSize& size, const wxColour& frame,
                  const wxColour& fill, int border, int shape);

    // A border below 0 keeps the present width.
    void SetColours(const wxColour& fill, const wxColour& frame, int border);
    void SetFillColour(const wxColour& fill);
    void SetFrameColour(const wxColour& frame, int border);
    // "red green blue" in decimal; anything else leaves the swatch as it is.
    void SetFillColourFromText(const VhString& text);

    const wxColour& GetFillColour() const { return m_Fill; }
    const wxColour& GetFrameColour() const { return m_Frame; }
    int GetBorderWidth() const { return m_Border; }

    // Draws the swatch for a window of that size; painting passes the full window size.
    void Paint(wxDC& dc, const wxSize& size) const;

    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);

    // Any value other than 1 to 3 paints as a rectangle.
    int shape;

private:
    void Repaint();

    wxColour m_Fill;
    wxColour m_Frame;
    wxColour m_Third;
    int m_Border;
};
