#pragma once

#include <wx/bitmap.h>
#include <wx/panel.h>

// The home page's panel: a plain background with an optional picture centred on it.
class VhwxHomePanel : public wxPanel
{
public:
    VhwxHomePanel(wxWindow* parent, int id);

    virtual void SetBackgroundPicture(const wxBitmap& picture);
    const wxBitmap& GetBackgroundPicture() const { return m_Picture; }

private:
    void OnPaint(wxPaintEvent& event);

    wxBitmap m_Picture;
};
