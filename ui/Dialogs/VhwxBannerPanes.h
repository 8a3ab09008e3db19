#pragma once

#include "VhString.h"

#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/window.h>

class wxDC;

// The banner above the main window's pages: the brand strip with its pictures and text, and below
// it a band in the colour of the task shown, with the task's icon, caption and sub-text. Colours
// and texts come from the language tables; pictures are optional PNG files of the current folder.
class VhwxBannerTopPane : public wxWindow
{
public:
    static constexpr int kHeight = 102;
    static constexpr int kStripHeight = 66;
    static constexpr int kIconSize = 32;

    // The owner is asked for its page: the selection of its page book 10202 (10595 in the
    // partner edition), -1 without one; 0 without an owner.
    VhwxBannerTopPane(wxWindow* owner, int id);

    // The task's picture, scaled to 32 x 32; none when the file is missing. Does not repaint.
    virtual void SetTaskIcon(const VhString& fileName);
    const wxImage& GetTaskIcon() const { return m_TaskIcon; }
    int GetPage() const;
    // Paints the banner; the paint handler passes its own device context.
    virtual void Draw(wxDC& dc);

    // The language keys of a page's band: text colour, band colour with its default, caption and
    // sub-text (empty for the home style).
    struct PageStyle
    {
        const char* textColour;
        const char* backColour;
        const char* backDefault;
        const char* caption;
        const char* subText;
    };
    static const PageStyle& StyleOfPage(int page);

private:
    void OnPaint(wxPaintEvent& event);

    wxWindow* m_Owner;
    wxImage m_Rainbow;
    wxImage m_TaskIcon;
    wxBitmap m_BannerPicture;
    wxBitmap m_LeftPicture;
};

// The partner edition's top banner: the brand colour with the banner picture centred.
class VhwxGorviBannerTopPane : public wxWindow
{
public:
    static constexpr int kHeight = 85;

    VhwxGorviBannerTopPane(wxWindow* owner, int id);

    virtual void Draw(wxDC& dc);

private:
    void OnPaint(wxPaintEvent& event);

    wxBitmap m_BannerPicture;
};

// The banner below the main window's pages: the about text at the left, shortened to fit, and a
// status text in the middle. The places where both were last drawn answer the owner's clicks.
class VhwxBannerBottomPane : public wxWindow
{
public:
    static constexpr int kHeight = 22;

    VhwxBannerBottomPane(wxWindow* owner, int id);

    // Repaints at once when the text changes.
    virtual void SetStatusText(const VhString& text);
    const VhString& GetStatusText() const { return m_Status; }
    // Where a text was last drawn, in the banner's client coordinates: 0 the about text, 1 the
    // status text; an empty rectangle for any other index.
    wxRect GetHotRect(int index) const;
    // The about text as last drawn, shortened or not.
    const wxString& GetDrawnAboutText() const { return m_DrawnAbout; }
    virtual void Draw(wxDC& dc);

private:
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);

    VhString m_Status;
    wxString m_DrawnAbout;
    wxRect m_AboutRect;
    wxRect m_StatusRect;
};
