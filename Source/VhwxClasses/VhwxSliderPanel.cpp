/*
 * Slides a shaped panel open and shut on a timer, and paints the picture bubble and the header and
 * footer strips that go with it. Prepare has to run before Slide: it builds the content, fixes the
 * full size and derives the step from it. Slide only changes the state and starts the timer;
 * OnTimer then does the resizing, fading, placing and hiding until an end is reached. FollowParent
 * and FollowOwnerIfMoved refresh the owner's rectangle and move the panel to where
 * GetSlidePosition says.
 */
#include "VhwxSliderPanel.h"

#include "VhSystem.h"
#include "VhwxPictures.h"
#include "VhwxStacking.h"
#include "VhwxUtils.h"

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/hyperlink.h>
#include <wx/region.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>

namespace
{
const wxEventTypeTag<wxMouseEvent> kMouseEvents[] = {
    wxEVT_LEFT_DOWN,   wxEVT_LEFT_UP,     wxEVT_LEFT_DCLICK,   wxEVT_MIDDLE_DOWN,
    wxEVT_MIDDLE_UP,   wxEVT_MIDDLE_DCLICK, wxEVT_RIGHT_DOWN,  wxEVT_RIGHT_UP,
    wxEVT_RIGHT_DCLICK, wxEVT_AUX1_DOWN,  wxEVT_AUX1_UP,       wxEVT_AUX1_DCLICK,
    wxEVT_AUX2_DOWN,   wxEVT_AUX2_UP,     wxEVT_AUX2_DCLICK,   wxEVT_MOTION,
    wxEVT_ENTER_WINDOW, wxEVT_LEAVE_WINDOW, wxEVT_MOUSEWHEEL,
};

// Marks the pixels outside the shape in ApplyShape. It has to differ from the black pen and the
// white brush, or the parts they draw would be cut out too.
const wxColour kShapeOutside(1, 1, 1);

// Every static text placed directly in one of the content's own sizers.
void ClearTextBackgrounds(wxSizer* content)
{
    for (wxSizerItem* item : content->GetChildren())
    {
        wxSizer* inner = item->GetSizer();
        if (!inner) continue;
        for (wxSizerItem* innerItem : inner->GetChildren())
            if (auto* text = dynamic_cast<wxStaticText*>(innerItem->GetWindow()))
                text->ClearBackground();
    }
}
} // namespace

VhwxSliderPanelBase::VhwxSliderPanelBase(wxWindow* owner, wxWindowID id, const wxString& title,
                                         const wxPoint& position, const wxSize& size, long style,
                                         const wxString& name)
    : wxDialog(owner, id, title, position, size, style, name), m_Owner(owner)
{
    SetDoubleBuffered(true);
    SetBackgroundColour(wxColour(240, 240, 240));
    // The id is fixed here because the derived constructor binds its tick handler to it.
    m_Timer.SetOwner(this, NewControlId());
    for (const auto& type : kMouseEvents)
        Bind(type, [this](wxMouseEvent& event) { OnMouse(event); });
    // The panel stays out of the toolkit's activation handling.
    Bind(wxEVT_ACTIVATE, &VhwxSliderPanelBase::IgnoreEvent, this);
}

VhwxSliderPanelBase::~VhwxSliderPanelBase()
{
    m_Timer.Stop();
}

bool VhwxSliderPanelBase::Prepare()
{
    if (HasFlag(wxFRAME_SHAPED)) SetShape(wxRegion());
    // An extent of -1 means not set. A size measured here is kept for later calls until SetMaxSize
    // gives another.
    if (m_FullSize.x == -1 || m_FullSize.y == -1) m_FullSize = NaturalSize();
    m_CurrentSize = wxSize(m_StartSize.x, m_FullSize.y);
    SetInitialSize(m_StartSize);
    SetVirtualSize(m_StartSize);
    SetSizeHints(m_StartSize, m_FullSize);
    return true;
}

void VhwxSliderPanelBase::SetOwner(wxWindow* owner)
{
    if (owner) m_Owner = owner;
}

void VhwxSliderPanelBase::SetShapeBitmap(const wxBitmap& bitmap)
{
    // An invalid bitmap leaves the earlier picture in place; with none at all the size becomes 0
    // by 0 and no shape is set.
    if (bitmap.IsOk() && !bitmap.IsSameAs(m_ShapeBitmap)) m_ShapeBitmap = bitmap;
    const wxSize size = m_ShapeBitmap.IsOk() ? m_ShapeBitmap.GetSize() : wxSize(0, 0);
    SetInitialSize(size);
    SetSize(size);
    // The shape is the whole rectangle of the picture; its mask counts only when DrawContent
    // paints it.
    if (size.x > 0 && size.y > 0) SetShape(wxRegion(0, 0, size.x, size.y));
    Refresh(true);
    Update();
}

void VhwxSliderPanelBase::SetCloseOnCommand(bool close)
{
    m_CloseOnCommand = close;
}

bool VhwxSliderPanelBase::GetCloseOnCommand() const
{
    return m_CloseOnCommand;
}

void VhwxSliderPanelBase::SetAutoClose(bool autoClose, int delayMilliseconds)
{
    m_AutoClose = autoClose;
    // OnTimer compares the delay as an unsigned number, where a negative one would become a very
    // long wait.
    m_AutoCloseDelay = std::max(0, delayMilliseconds);
}

void VhwxSliderPanelBase::SetMaxSize(const wxSize& size)
{
    m_FullSize = size;
}

void VhwxSliderPanelBase::SetOwnerRect(int x, int y, int width, int height)
{
    m_OwnerRect = wxRect(x, y, width, height);
}

wxSize VhwxSliderPanelBase::NaturalSize() const
{
    if (HasFlag(wxFRAME_SHAPED))
    {
        wxSizer* sizer = GetSizer();
        return sizer ? sizer->ComputeFittingWindowSize(const_cast<VhwxSliderPanelBase*>(this))
                     : wxSize(0, 0);
    }
    return GetBestSize();
}

void VhwxSliderPanelBase::SetClock(Clock clock)
{
    m_Clock = std::move(clock);
}

uint32_t VhwxSliderPanelBase::Now() const
{
    return m_Clock ? m_Clock() : VhSystem::GetClock();
}

void VhwxSliderPanelBase::OnMouse(wxMouseEvent&)
{
}

void VhwxSliderPanelBase::RequestAlpha(int alpha)
{
    // Clamped before the cast to a byte, which would turn 300 into 44.
    m_RequestedAlpha = std::clamp(alpha, 0, 255);
    // Without a compositor the request has no visible effect, which is fine.
    if (CanSetTransparent()) SetTransparent(wxByte(m_RequestedAlpha));
}

void VhwxSliderPanelBase::IgnoreEvent(wxEvent&)
{
}

VhwxSliderPanel::VhwxSliderPanel(wxWindow* owner, wxWindowID id, int interval, int duration)
    : VhwxSliderPanelBase(owner, id, wxString(), wxDefaultPosition, wxDefaultSize,
                          wxBORDER_NONE | wxFRAME_SHAPED, wxString()),
      m_Duration(duration), m_Interval(std::max(1, interval))
{
    // Handlers bound at run time come before the dialog's own table, so the dialog does not act on
    // an OK or Cancel button first.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) { OnCommand(event); });
    Bind(wxEVT_HYPERLINK, [this](wxHyperlinkEvent& event) { OnCommand(event); });
    Bind(wxEVT_TIMER, [this](wxTimerEvent& event) { OnTimer(event); }, m_Timer.GetId());
}

bool VhwxSliderPanel::Prepare()
{
    if (m_Content)
    {
        // The windows of the old content go with it, so a rebuilt content does not meet them.
        m_Content->Clear(true);
        SetSizer(nullptr, true);
        m_Content = nullptr;
    }
    m_Content = CreateContent(this);
    // The panel owns its content as its sizer, which also gives a shaped panel its natural size.
    if (m_Content && GetSizer() != m_Content) SetSizer(m_Content);
    // Content and layout have to be complete before the base measures the natural size.
    AfterContent();
    Layout();
    VhwxSliderPanelBase::Prepare();
    m_State = kClosed;
    // At least one pixel a tick and one tick a slide, so the motion always ends.
    const int ticks = std::max(1, m_Duration / m_Interval);
    // A slide from 0 to 310 with 400 ms at 20 ms has 20 ticks and a step of 15; the remainder
    // costs a 21st tick, which OnTimer cuts to the full width.
    m_Step = std::max(1, m_FullSize.x / ticks);
    m_Timer.Stop();
    if (m_Content) m_Content->ShowItems(false);
    return true;
}

wxSizer* VhwxSliderPanel::CreateContent(wxWindow*)
{
    return nullptr;
}

void VhwxSliderPanel::AfterContent()
{
}

wxPoint VhwxSliderPanel::GetSlidePosition()
{
    return wxPoint(0, 0);
}

void VhwxSliderPanel::Slide(bool open)
{
    switch (m_State)
    {
    case kClosed:
        if (!open) return;
        Raise();
        m_State = kOpening;
        // The panel itself appears with the first tick, not here.
        m_Timer.Start(m_Interval, wxTIMER_CONTINUOUS);
        return;
    case kOpen:
        if (open)
        {
            Raise();
            if (m_AutoClose)
                m_Timer.Start(m_Interval, wxTIMER_CONTINUOUS);
            else
                m_Timer.Stop();
            return;
        }
        m_State = kClosing;
        m_Timer.Start(m_Interval, wxTIMER_CONTINUOUS);
        return;
    default:
        // Opening or closing: the motion runs to its end.
        return;
    }
}

void VhwxSliderPanel::FollowParent(wxEvent&)
{
    if (m_Owner)
    {
        const wxPoint origin = m_Owner->ClientToScreen(wxPoint(0, 0));
        const wxSize size = m_Owner->GetSize();
        // Recorded before GetSlidePosition is called, so an override can place the panel by it.
        SetOwnerRect(origin.x, origin.y, size.x, size.y);
    }
    Move(GetSlidePosition());
    // The owner may have been shown over the panel since it slid in, as at the program's start;
    // moving or sizing the owner leaves the keyboard with it.
    VhwxRaiseWithoutFocus(*this);
}

bool VhwxSliderPanel::FollowOwnerIfMoved()
{
    if (!IsShown()) return false;
    if (m_Owner)
    {
        const wxPoint origin = m_Owner->ClientToScreen(wxPoint(0, 0));
        const wxSize size = m_Owner->GetSize();
        SetOwnerRect(origin.x, origin.y, size.x, size.y);
    }
    const wxPoint place = GetSlidePosition();
    if (place == GetPosition()) return false;
    Move(place);
    VhwxRaiseWithoutFocus(*this);
    return true;
}

bool VhwxSliderPanel::RequestOwnerFocus()
{
    // OnTimer honours this at the end of a tick that moves the panel; while the timer rests, the
    // request waits.
    m_RefocusOwner = true;
    return true;
}

void VhwxSliderPanel::OnCommand(wxCommandEvent& event)
{
    wxWindow* parent = GetParent();
    if (!parent) return;
    // An open panel is already closing when the parent handles the event, so a Slide(true) from
    // that handler is ignored.
    if (m_CloseOnCommand) Slide(false);
    parent->GetEventHandler()->ProcessEvent(event);
}

void VhwxSliderPanel::OnTimer(wxTimerEvent&)
{
    if (!m_Active) return;
    const uint32_t now = Now();
    if (m_State == kOpen)
    {
        if (!m_AutoClose)
        {
            m_Timer.Stop();
            return;
        }
        // A time equal to the delay still keeps the panel open. Once it is exceeded, the same tick
        // takes the first closing step.
        if (VhSystem::ElapsedClock(m_LastActivity, now) <= uint32_t(m_AutoCloseDelay)) return;
        m_State = kClosing;
    }
    // Each step counts as activity, so the delay before an automatic close runs from the end of
    // the opening.
    m_LastActivity = now;
    if (m_State == kClosing)
        m_CurrentSize.x -= m_Step;
    else if (m_State == kOpening)
        m_CurrentSize.x += m_Step;
    else
    {
        // The tick after the last closing step arrives here and ends the timer.
        m_Timer.Stop();
        return;
    }
    // Both ends are cut to their exact width: from 300 a step of 15 gives 315, which becomes 310
    // for a panel 310 wide.
    if (m_CurrentSize.x >= m_FullSize.x)
    {
        m_State = kOpen;
        m_CurrentSize.x = m_FullSize.x;
    }
    else if (m_CurrentSize.x <= m_StartSize.x)
    {
        m_State = kClosed;
        m_CurrentSize.x = m_StartSize.x;
    }
    if (m_State != kClosed)
    {
        if (m_Content)
        {
            SetSize(wxSize(m_CurrentSize.x, m_CurrentSize.y));
            ClearTextBackgrounds(m_Content);
            m_Content->ShowItems(true);
        }
        // Half the width gives half the opacity: 240 * 150 / 300 is 120. A full width of 0 would
        // divide by zero.
        RequestAlpha(m_FullSize.x > 0 ? m_MaximumAlpha * m_CurrentSize.x / m_FullSize.x : 0);
        Layout();
        // The shape is laid when the final size is reached, not at each step.
        if (m_State == kOpen) ApplyShape(GetSize().x, GetSize().y, 0);
        Move(GetSlidePosition());
    }
    if (m_State == kClosed)
        Hide();
    else if (!IsShown())
    {
        Show();
        // Windows shown since the slide began, the owner among them, would stand over it.
        VhwxRaiseWithoutFocus(*this);
    }
    // Done after Show, which can take the focus.
    if (m_RefocusOwner)
    {
        if (wxWindow* parent = GetParent()) parent->SetFocus();
        m_RefocusOwner = false;
    }
}

void VhwxSliderPanel::OnActivate(wxActivateEvent& event)
{
    if (!event.GetActive() && m_CloseOnCommand) Slide(false);
}

void VhwxSliderPanel::OnMouse(wxMouseEvent&)
{
    m_LastActivity = Now();
}

bool VhwxSliderPanel::ApplyShape(int width, int height, int radius)
{
    if (!HasFlag(wxFRAME_SHAPED) || width <= 0 || height <= 0) return false;
    m_ShapeMask = wxBitmap(width, height);
    {
        // The inner block ends the drawing context before the region reads the bitmap, which must
        // not be selected into one by then.
        wxMemoryDC dc(m_ShapeMask);
        dc.SetBackground(wxBrush(kShapeOutside));
        dc.Clear();
        // The shape is what the pen and brush cover; a toolkit's default brush may be empty.
        dc.SetPen(*wxBLACK_PEN);
        dc.SetBrush(*wxWHITE_BRUSH);
        dc.DrawRoundedRectangle(0, 0, width, height, radius);
        // Squares the left corners again: with a radius of 12 the left 12 pixels are filled to
        // full height, so only the right corners are rounded.
        dc.DrawRectangle(0, 0, radius, height);
    }
    return SetShape(wxRegion(m_ShapeMask, kShapeOutside));
}

VhwxSliderInfoPanel::VhwxSliderInfoPanel(wxWindow* owner, wxWindowID id, const wxPoint& position,
                                         const wxSize& size)
    : VhwxSliderPanelBase(owner, id, wxString(), position, size, wxBORDER_NONE | wxFRAME_SHAPED,
                          wxString())
{
    // The buffered paint context used in OnPaint requires this style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, [this](wxPaintEvent& event) { OnPaint(event); });
}

bool VhwxSliderInfoPanel::Prepare()
{
    // The base version is not called: this panel takes its size from the bitmap and does not
    // slide.
    RequestAlpha(254);
    return true;
}

void VhwxSliderInfoPanel::PlaceNextTo(wxWindow* window)
{
    if (!window) return;
    const wxPoint position = window->GetPosition();
    const wxSize size = window->GetSize();
    // A window at (100, 200) of 200 by 40 and a panel 60 high give x = 100 + 200 + 31 = 331 and y
    // = 200 - 10 = 190.
    Move(position.x + size.x + kGap, position.y + (size.y - GetSize().y) / 2);
}

void VhwxSliderInfoPanel::DrawContent(wxDC& dc)
{
    if (m_ShapeBitmap.IsOk()) dc.DrawBitmap(m_ShapeBitmap, 0, 0, true);
}

void VhwxSliderInfoPanel::ShowBitmap(bool show, const wxBitmap& bitmap)
{
    SetShapeBitmap(bitmap);
    Show(show);
}

void VhwxSliderInfoPanel::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    PlaceNextTo(GetParent());
    DrawContent(dc);
}

VhwxSliderPanelHeader::VhwxSliderPanelHeader(wxWindow* parent, wxWindowID id, const wxSize& size)
    : wxWindow(parent, id, wxDefaultPosition, size, 0, "panel"),
      m_Banner(VhReadPngImage("BannerLeftPict.png")), m_Rainbow(VhReadPngImage("Rainbow.png"))
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &VhwxSliderPanelHeader::OnPaint, this);
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        // The banner is stretched to the strip, so a new size needs a full repaint; Draw fills the
        // background, so nothing has to be erased.
        Refresh(false);
        event.Skip();
    });
}

void VhwxSliderPanelHeader::Draw(wxDC& dc)
{
    const wxSize size = GetClientSize();
    // The fill comes first and stands alone when a picture is missing.
    VhFillRect(dc, VhColourFromLanguage("SliderHeaderBGColor", "0 43 71"), wxRect(size));
    if (m_Banner.IsOk() && size.x > 0 && size.y > 0)
        dc.DrawBitmap(wxBitmap(m_Banner.Scale(size.x, size.y)), 0, 0);
    if (m_Rainbow.IsOk() && size.x > 0)
        dc.DrawBitmap(wxBitmap(m_Rainbow.Scale(size.x, 1)), 0, size.y - 1);
    dc.SetTextForeground(VhColourFromLanguage("SliderHeaderFGColor", "255 255 255"));
    dc.SetFont(VhDeriveFont(GetFont(), 110, 12, wxFONTFAMILY_MODERN, wxFONTSTYLE_NORMAL,
                            wxFONTWEIGHT_NORMAL, false, wxString()));
    // Measured after the font is set; a text 16 high in a strip 40 high starts at y 12.
    const wxSize text = dc.GetTextExtent(m_Title);
    dc.DrawText(m_Title, 10, (size.y - text.y) / 2);
}

void VhwxSliderPanelHeader::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    Draw(dc);
}

VhwxSliderPanelFooter::VhwxSliderPanelFooter(wxWindow* parent, wxWindowID id, const wxSize& size)
    : wxWindow(parent, id, wxDefaultPosition, size, 0, "panel")
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &VhwxSliderPanelFooter::OnPaint, this);
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        // Draw fills the whole strip, so erasing first would only flicker.
        Refresh(false);
        event.Skip();
    });
}

void VhwxSliderPanelFooter::Draw(wxDC& dc)
{
    const wxSize size = GetClientSize();
    VhFillRect(dc, VhColourFromLanguage("SliderFooterBGColor", "0 43 71"), wxRect(size));
}

void VhwxSliderPanelFooter::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    Draw(dc);
}
