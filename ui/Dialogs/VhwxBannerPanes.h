#pragma once

#include "VhString.h"

#include <wx/bitmap.h>
#include <wx/panel.h>

// The banner above the main window's pages: the current task's picture, a PNG file of the
// program's current folder, at its left end on the main background.
class VhwxBannerTopPane : public wxPanel
{
public:
    VhwxBannerTopPane(wxWindow* parent, int id);

    // An empty name, a missing or an unreadable file shows no picture; the name is kept.
    virtual void SetPicture(const VhString& fileName);
    const VhString& GetPicture() const { return m_PictureName; }
    const wxBitmap& GetPictureBitmap() const { return m_Picture; }

protected:
    bool m_PictureAtRight = false;

private:
    void OnPaint(wxPaintEvent& event);

    VhString m_PictureName;
    wxBitmap m_Picture;
};

// The partner edition's top banner: the same picture at the right end.
class VhwxGorviBannerTopPane : public VhwxBannerTopPane
{
public:
    VhwxGorviBannerTopPane(wxWindow* parent, int id);
};

// The banner below the main window's pages: a status line of the batch jobs and three areas that
// answer clicks, side by side over the whole width.
class VhwxBannerBottomPane : public wxPanel
{
public:
    VhwxBannerBottomPane(wxWindow* parent, int id);

    // Repaints at once when the text changes.
    virtual void SetStatusText(const VhString& text);
    const VhString& GetStatusText() const { return m_Status; }
    // Area 0, 1 or 2 in the banner's client coordinates; an empty rectangle for any other index.
    wxRect GetHotRect(int index) const;

private:
    void OnPaint(wxPaintEvent& event);

    VhString m_Status;
};
