/*
 * Paints the three banner windows around the main window's pages. Each one registers a paint
 * handler that only sets up a buffered device context and passes it to Draw, so Draw can paint to
 * another context as well. The top banner keeps no page number: each Draw asks the owner's page
 * book and picks the colours and text keys from the style tables, so a page change shows only
 * after a repaint. The bottom banner's Draw also records where its two texts landed, and click
 * tests through GetHotRect depend on that last drawing.
 */
#include "VhwxBannerPanes.h"

#include "VhAppCopyrightText.h"
#include "VhLanguage.h"
#include "VhStringTools.h"
#include "VhwxPictures.h"
#include "VhwxUtils.h"

#include <wx/bookctrl.h>
#include <wx/dcbuffer.h>

#include <cmath>

namespace
{
// Each style lists text colour key, band colour key, band default, caption key and sub-text key,
// in the order of PageStyle's members. The initializers are positional, so a swapped pair of
// strings would still compile.
const VhwxBannerTopPane::PageStyle kDeviceLinkStyle = {
    "DLTextColor", "DLBackColor", "224 64 64", "DLProfilingButtonCaption", "DLProfilingBgText2"};
const VhwxBannerTopPane::PageStyle kLinkEditStyle = {"ELTextColor", "ELBackColor", "255 239 0",
                                                     "DLEditingButtonCaption", "DLEditingBgText2"};
const VhwxBannerTopPane::PageStyle kPrinterStyle = {"PrinterTextColor", "PrinterBackColor",
                                                    "193 219 160", "PrinterProfilingButtonCaption",
                                                    "PrinterProfilingBgText2"};
const VhwxBannerTopPane::PageStyle kInkSaveStyle = {"SITextColor", "SIBackColor", "224 64 224",
                                                    "SIProfilingButtonCaption", "DLInkSaveBgText2"};
const VhwxBannerTopPane::PageStyle kReprofilerStyle = {"RPTextColor", "RPBackColor", "224 64 224",
                                                       "PrinterReprofilingButtonCaption",
                                                       "PrinterReprofilingText2"};
const VhwxBannerTopPane::PageStyle kColorMatchStyle = {"CMTextColor", "CMBackColor", "204 213 218",
                                                       "ColorMatch", "ColorMatchBgText2"};
const VhwxBannerTopPane::PageStyle kBatchStyle = {"BatchTextColor", "BatchBackColor", "204 213 218",
                                                  "Batch", "BatchBgText2"};
const VhwxBannerTopPane::PageStyle kProfileManagerStyle = {
    "PMTextColor", "PMBackColor", "204 213 218", "Profile Manager", "ProfileManagerBgText2"};
// The null caption makes Draw stop before it would use the text colour or the null sub-text key.
const VhwxBannerTopPane::PageStyle kHomeStyle = {"OtherTextColor", "HomeBackColor", "242 242 242",
                                                 nullptr, nullptr};

wxColour Colour(const char* key, const char* defaultText)
{
    return VhColourFromLanguage(key, defaultText);
}

// A font of the window's, at a percentage of 8 points.
wxFont BannerFont(const wxWindow* window, int percent, wxFontFamily family)
{
    return VhDeriveFont(window->GetFont(), percent, 8, family, wxFONTSTYLE_NORMAL,
                        wxFONTWEIGHT_NORMAL, false, wxString());
}

// Rounds halves upwards for negative values too, where a plain cast would cut towards zero. A text
// 105 pixels wide in a pane of 100 starts at -5 * 0.5 = -2.5, which becomes floor(-2.0) = -2.
int Round(double value)
{
    return int(std::floor(value + 0.5));
}

// Parts of the banners are centred or placed from the right edge, so a new width moves them, and
// repainting only the uncovered strip would leave old copies behind. The background need not be
// erased, because Draw fills the whole area first. Skipping the event keeps the normal size
// handling going.
void RepaintOnSize(wxWindow* window)
{
    window->Bind(wxEVT_SIZE,
                 [window](wxSizeEvent& event)
                 {
                     window->Refresh(false);
                     event.Skip();
                 });
}
} // namespace

// The pictures are read once here, while the task icon stays empty until SetTaskIcon is called.
// The owner is also the window's parent.
VhwxBannerTopPane::VhwxBannerTopPane(wxWindow* owner, int id)
    : wxWindow(owner, id, wxDefaultPosition, wxSize(-1, kHeight), 0, "panel"), m_Owner(owner),
      m_Rainbow(VhReadPngImage("Rainbow.png")), m_BannerPicture(VhReadPngBitmap("BannerPict.png")),
      m_LeftPicture(VhReadPngBitmap("BannerLeftPict.png"))
{
    SetMinSize(wxSize(-1, kHeight));
    // wxAutoBufferedPaintDC requires this background style, which also stops the system from
    // erasing the window before each paint.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &VhwxBannerTopPane::OnPaint, this);
    RepaintOnSize(this);
}

// Both sides are scaled to kIconSize, so a picture that is not square is stretched. A file that
// can't be read clears the previous icon, and Draw then moves the caption left from x = 42 to x =
// 10.
void VhwxBannerTopPane::SetTaskIcon(const VhString& fileName)
{
    const wxImage icon = VhReadPngImage(VhToWxString(fileName));
    m_TaskIcon = icon.IsOk() ? icon.Scale(kIconSize, kIconSize, wxIMAGE_QUALITY_HIGH) : wxImage();
}

// Searches the owner's windows at each call, so the book may be created after the banner. A window
// that has one of the ids but is not a book is passed over.
int VhwxBannerTopPane::GetPage() const
{
    if (!m_Owner) return 0;
    for (const int id : {10202, 10595})
        if (auto* book = dynamic_cast<wxBookCtrlBase*>(m_Owner->FindWindow(id)))
            return book->GetSelection();
    return -1;
}

// The ranges follow the order of the pages in the book, so inserting or moving a page means
// changing them here. Page 5, for example, gets the link edit style and page 6 the printer style.
// Page 0, the -1 of a missing book and numbers above 18 fall through to the home style. The result
// refers to a constant and stays valid.
const VhwxBannerTopPane::PageStyle& VhwxBannerTopPane::StyleOfPage(int page)
{
    if (page >= 1 && page <= 3) return kDeviceLinkStyle;
    if (page >= 4 && page <= 5) return kLinkEditStyle;
    if (page >= 6 && page <= 9) return kPrinterStyle;
    if (page >= 10 && page <= 12) return kInkSaveStyle;
    if (page >= 13 && page <= 15) return kReprofilerStyle;
    if (page == 16) return kColorMatchStyle;
    if (page == 17) return kBatchStyle;
    if (page == 18) return kProfileManagerStyle;
    return kHomeStyle;
}

// Paints back to front: the two fills, then the pictures, then the texts. Missing pictures count
// as size 0 x 0 in the positions below.
void VhwxBannerTopPane::Draw(wxDC& dc)
{
    const wxSize size = GetClientSize();
    const wxSize picture = m_BannerPicture.IsOk() ? m_BannerPicture.GetSize() : wxSize(0, 0);
    const wxSize icon = m_TaskIcon.IsOk() ? m_TaskIcon.GetSize() : wxSize(0, 0);
    const PageStyle& style = StyleOfPage(GetPage());

    VhFillRect(dc, Colour("TopBannerBackColor", "0 43 71"), wxRect(0, 0, size.x, kStripHeight));
    VhFillRect(dc, Colour(style.backColour, style.backDefault),
               wxRect(0, kStripHeight, size.x, kHeight - kStripHeight));
    if (m_LeftPicture.IsOk()) dc.DrawBitmap(m_LeftPicture, 0, 0);
    if (m_BannerPicture.IsOk()) dc.DrawBitmap(m_BannerPicture, size.x - picture.x - 20, 4);
    // The rainbow line keeps 20 pixels free on both sides. With a client width of 1000 and a
    // picture 300 wide, the picture starts at 680 and the line runs from 20 over 640 pixels to
    // 660. In a narrow window the width can drop to zero or below, which an image can't be scaled
    // to.
    const int rainbowWidth = size.x - picture.x - 40;
    if (m_Rainbow.IsOk() && rainbowWidth > 0)
        dc.DrawBitmap(wxBitmap(m_Rainbow.Scale(rainbowWidth, 1)), 20, picture.y + 2);
    // The icon is centred in the band's height: 66 + (102 - 66 - 32) / 2 = 68.
    if (m_TaskIcon.IsOk())
        dc.DrawBitmap(wxBitmap(m_TaskIcon), 5,
                      kStripHeight + (kHeight - kStripHeight - icon.y) / 2);

    dc.SetTextForeground(Colour("TopBannerTextColor", "242 242 242"));
    dc.SetFont(BannerFont(this, 140, wxFONTFAMILY_MODERN));
    const wxString brand = VhwxTranslate("TopBannerText", "");
    // The brand text ends level with the picture's height, 2 pixels above the rainbow line. With a
    // picture 40 high and a text 22 high it starts at y = 18, and the line lies at 42.
    dc.DrawText(brand, 20, picture.y - dc.GetTextExtent(brand).y);

    if (!style.caption) return;
    const wxString caption = VhwxTranslate(style.caption, "");
    dc.SetTextForeground(Colour(style.textColour, "0 0 0"));
    dc.SetFont(BannerFont(this, 110, wxFONTFAMILY_DEFAULT));
    // With an icon, which covers x from 5 to 37, the caption starts at 42. Without one it starts
    // at 10.
    dc.DrawText(caption, icon.x + 10, 70);
    dc.SetFont(BannerFont(this, 90, wxFONTFAMILY_DEFAULT));
    const int captionHeight = dc.GetTextExtent(caption).y;
    wxString subText = VhwxTranslate(style.subText, "");
    // The pair has to be replaced first, otherwise the two later replacements would turn it into
    // two spaces. The text must be free of line breaks because DrawText would spread it over
    // several lines.
    subText.Replace("\r\n", " ");
    subText.Replace("\n", " ");
    subText.Replace("\r", " ");
    dc.DrawText(subText, icon.x + 14, 76 + captionHeight);
}

void VhwxBannerTopPane::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    Draw(dc);
}

VhwxGorviBannerTopPane::VhwxGorviBannerTopPane(wxWindow* owner, int id)
    : wxWindow(owner, id, wxDefaultPosition, wxSize(-1, kHeight), 0, "panel"),
      m_BannerPicture(VhReadPngBitmap("BannerPict.png"))
{
    SetMinSize(wxSize(-1, kHeight));
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &VhwxGorviBannerTopPane::OnPaint, this);
    RepaintOnSize(this);
}

// The picture is centred across the width and 4 pixels from the top: in a window 800 wide, a
// picture of 300 starts at x = 250. A picture wider than the window gets a negative x and loses
// the same amount on both sides.
void VhwxGorviBannerTopPane::Draw(wxDC& dc)
{
    const wxSize size = GetClientSize();
    VhFillRect(dc, Colour("TopBannerBackColor", "0 43 71"), wxRect(size));
    if (m_BannerPicture.IsOk())
        dc.DrawBitmap(m_BannerPicture, (size.x - m_BannerPicture.GetWidth()) / 2, 4);
}

void VhwxGorviBannerTopPane::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    Draw(dc);
}

VhwxBannerBottomPane::VhwxBannerBottomPane(wxWindow* owner, int id)
    : wxWindow(owner, id, wxDefaultPosition, wxSize(-1, kHeight), 0, "panel")
{
    SetMinSize(wxSize(-1, kHeight));
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &VhwxBannerBottomPane::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &VhwxBannerBottomPane::OnLeftDown, this);
    RepaintOnSize(this);
}

// Update paints without waiting for the event loop, so a status set in the middle of long work can
// still appear. An unchanged text returns early and costs no repaint.
void VhwxBannerBottomPane::SetStatusText(const VhString& text)
{
    if (text == m_Status) return;
    m_Status = text;
    Refresh(false);
    Update();
}

// Both rectangles are empty until the first Draw. An empty status leaves one of zero width, which
// contains no point.
wxRect VhwxBannerBottomPane::GetHotRect(int index) const
{
    if (index == 0) return m_AboutRect;
    if (index == 1) return m_StatusRect;
    return wxRect();
}

// Besides painting, this sets m_StatusRect, m_AboutRect and m_DrawnAbout. The status is measured
// first because its left edge limits the room for the about text.
void VhwxBannerBottomPane::Draw(wxDC& dc)
{
    const wxSize size = GetClientSize();
    // A copy of the window's font, so the changes below don't reach the window itself. It must be
    // selected before the texts are measured.
    wxFont font = GetFont();
    font.SetPointSize(8);
    font.SetFamily(wxFONTFAMILY_DEFAULT);
    font.SetStyle(wxFONTSTYLE_NORMAL);
    font.SetWeight(wxFONTWEIGHT_NORMAL);
    dc.SetFont(font);
    VhFillRect(dc, Colour("BottomBannerBackColor2", "0 43 71"), wxRect(size));
    dc.SetTextForeground(Colour("BottomBannerTextColor", "242 242 242"));

    const VhString about = VhAboutText(false);
    const wxString status = VhToWxString(m_Status);
    const wxSize statusSize = dc.GetTextExtent(status);
    const int statusLeft = Round((size.x - statusSize.x) * 0.5);
    m_StatusRect =
        wxRect(statusLeft, Round((size.y - statusSize.y) * 0.5), statusSize.x, statusSize.y);
    if (!status.empty()) dc.DrawText(status, m_StatusRect.GetTopLeft());

    // The about text starts 10 pixels in and ends 10 pixels before the status, which now names
    // whole paths.
    const int room = (status.empty() ? size.x : statusLeft) - 20;
    wxString shown = VhToWxString(about);
    // Each round shortens the full about text again with a limit one lower, until the result fits
    // or the limit has gone down to 1. With a client width of 800 and a status 200 wide, the
    // status starts at 300, the room is 280 and the about text ends at 290 or before.
    for (int32_t n = about.Length(); dc.GetTextExtent(shown).x > room && n >= 1; --n)
        shown = VhToWxString(VhShortenPath(about, n));
    const wxSize aboutSize = dc.GetTextExtent(shown);
    m_DrawnAbout = shown;
    // Taken from the shortened text, so the clickable place matches what is on screen.
    m_AboutRect = wxRect(10, Round((size.y - aboutSize.y) * 0.5), aboutSize.x, aboutSize.y);
    if (!about.IsEmpty()) dc.DrawText(shown, m_AboutRect.GetTopLeft());
}

void VhwxBannerBottomPane::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    Draw(dc);
}

// The event goes to the parent with its position unchanged, still in this banner's client
// coordinates. These are the coordinates GetHotRect answers in, so the parent must not convert
// them before comparing.
void VhwxBannerBottomPane::OnLeftDown(wxMouseEvent& event)
{
    wxWindow* parent = GetParent();
    if (parent)
        parent->GetEventHandler()->ProcessEvent(event);
    else
        event.Skip();
}
