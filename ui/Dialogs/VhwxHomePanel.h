#pragma once

#include <wx/bitmap.h>
#include <wx/window.h>

class wxDC;
class wxSizer;

// The home page's panel: its background colour with the home picture centred on it.
class VhwxHomePanel : public wxWindow
{
public:
    VhwxHomePanel(wxWindow* parent, int id);

    // Does not repaint: the owner refreshes the panel.
    virtual void SetBackgroundPicture(const wxBitmap& picture);
    const wxBitmap& GetBackgroundPicture() const { return m_Picture; }
    wxSizer* GetContent() const { return m_Content; }
    // Paints the panel; the paint handler passes its own device context.
    virtual void Draw(wxDC& dc);

private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);

    wxBitmap m_Picture;
    wxSizer* m_Content = nullptr;
};
