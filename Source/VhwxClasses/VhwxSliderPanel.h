#pragma once

#include <wx/bitmap.h>
#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/timer.h>

#include <cstdint>
#include <functional>

class wxDC;
class wxSizer;

// A borderless, shaped top-level panel that belongs to an owner window: the sliding task panel and
// the information bubble beside it build on it. The owner is the window the panel is placed by;
// the parent is the window that gets the panel's commands.
class VhwxSliderPanelBase : public wxDialog
{
public:
    enum State
    {
        kClosed = 0,
        kClosing = 1,
        kOpen = 2,
        kOpening = 3
    };

    VhwxSliderPanelBase(wxWindow* owner, wxWindowID id, const wxString& title,
                        const wxPoint& position, const wxSize& size, long style,
                        const wxString& name);
    ~VhwxSliderPanelBase() override;

    // Sizes the panel for its motion; true when it is ready.
    virtual bool Prepare();
    // A null window is ignored.
    virtual void SetOwner(wxWindow* owner);
    wxWindow* GetOwner() const { return m_Owner; }
    // The picture that gives the panel its size and shape; repaints at once.
    virtual void SetShapeBitmap(const wxBitmap& bitmap);
    const wxBitmap& GetShapeBitmap() const { return m_ShapeBitmap; }
    // A button or hyperlink event inside the panel closes it.
    virtual void SetCloseOnCommand(bool close);
    virtual bool GetCloseOnCommand() const;
    // An open panel closes by itself after the delay without mouse activity.
    void SetAutoClose(bool autoClose, int delayMilliseconds);
    bool GetAutoClose() const { return m_AutoClose; }
    // The size of the open panel.
    void SetMaxSize(const wxSize& size) override;
    wxSize GetFullSize() const { return m_FullSize; }
    // The size of the closed panel: the slide starts and ends at its width.
    void SetStartSize(const wxSize& size) { m_StartSize = size; }
    wxSize GetStartSize() const { return m_StartSize; }
    // The owner's place on the screen, as last recorded.
    void SetOwnerRect(int x, int y, int width, int height);
    wxRect GetOwnerRect() const { return m_OwnerRect; }
    // The best size; for a shaped panel the size that fits its sizer.
    wxSize NaturalSize() const;
    int GetState() const { return m_State; }
    // The transparency last asked of the toolkit (255 before any request). Without a compositor
    // the toolkit may show none of it.
    int GetRequestedAlpha() const { return m_RequestedAlpha; }
    // Asks the toolkit for the transparency and remembers the request.
    void RequestAlpha(int alpha);
    // Milliseconds of the process clock; tests put in their own.
    using Clock = std::function<uint32_t()>;
    void SetClock(Clock clock);
    uint32_t Now() const;
    // Mouse activity over the panel itself.
    virtual void OnMouse(wxMouseEvent& event);

protected:
    void IgnoreEvent(wxEvent& event);

    wxWindow* m_Owner = nullptr;
    bool m_AutoClose = false;
    int m_AutoCloseDelay = 3;
    bool m_CloseOnCommand = true;
    wxTimer m_Timer;
    uint32_t m_LastActivity = 0;
    int m_State = kClosed;
    wxBitmap m_ShapeMask;
    wxBitmap m_ShapeBitmap;
    wxSize m_StartSize{0, 0};
    wxSize m_FullSize{-1, -1};
    wxSize m_CurrentSize{0, 0};
    wxRect m_OwnerRect{0, 0, 0, 0};
    int m_RequestedAlpha = 255;
    Clock m_Clock;
};

// A panel that slides open beside its owner and back, widening step by step on a timer and
// fading in proportion to its width.
class VhwxSliderPanel : public VhwxSliderPanelBase
{
public:
    static constexpr int kMaximumAlpha = 240;

    // Interval and duration in milliseconds: a slide takes duration / interval ticks of the timer.
    VhwxSliderPanel(wxWindow* owner, wxWindowID id, int interval, int duration);

    // Rebuilds the content and closes the panel.
    bool Prepare() override;
    // The content sizer; none here.
    virtual wxSizer* CreateContent(wxWindow* window);
    virtual void AfterContent();
    // Where the open panel stands on the screen.
    virtual wxPoint GetSlidePosition();
    // Starts opening or closing; a request while the panel moves is ignored.
    virtual void Slide(bool open);
    // Records the owner's place and moves the panel beside it. The event is not consumed.
    virtual void FollowParent(wxEvent& event);
    // Moves a shown panel beside its owner again when a layout has moved the owner or changed the
    // panel's height without an event of the frame; false when it already stood there.
    bool FollowOwnerIfMoved();
    // Gives the focus back to the parent after the next tick.
    virtual bool RequestOwnerFocus();
    // A button or hyperlink event: closes the panel when it closes on commands, then the parent
    // window gets the event.
    virtual void OnCommand(wxCommandEvent& event);
    // One step of the motion.
    virtual void OnTimer(wxTimerEvent& event);
    virtual void OnActivate(wxActivateEvent& event);
    // Mouse activity keeps an auto-closing panel open.
    void OnMouse(wxMouseEvent& event) override;

    // Lays a rectangle of the panel's size over it as its shape, with rounded corners of the
    // radius; false for a panel without a shape.
    bool ApplyShape(int width, int height, int radius);
    // When inactive, timer ticks do nothing.
    void SetActive(bool active) { m_Active = active; }
    wxSizer* GetContent() const { return m_Content; }
    int GetStep() const { return m_Step; }
    int GetCurrentWidth() const { return m_CurrentSize.x; }
    int GetInterval() const { return m_Interval; }
    int GetDuration() const { return m_Duration; }
    const wxTimer& GetTimer() const { return m_Timer; }

protected:
    wxSizer* m_Content = nullptr;
    int m_Duration;
    int m_Interval;
    int m_Step = 1;
    int m_MaximumAlpha = kMaximumAlpha;
    bool m_Active = true;
    bool m_RefocusOwner = false;
};

// A picture panel that takes the size and shape of its bitmap and stands beside a window.
class VhwxSliderInfoPanel : public VhwxSliderPanelBase
{
public:
    static constexpr int kGap = 31;

    VhwxSliderInfoPanel(wxWindow* owner, wxWindowID id, const wxPoint& position,
                        const wxSize& size);

    // Nearly opaque.
    bool Prepare() override;
    // Stands kGap pixels right of the window, centred on it vertically; nothing for null.
    virtual void PlaceNextTo(wxWindow* window);
    // The shape bitmap at (0, 0) with its mask.
    virtual void DrawContent(wxDC& dc);
    void ShowBitmap(bool show, const wxBitmap& bitmap);

protected:
    virtual void OnPaint(wxPaintEvent& event);
};

// A title strip of a sliding panel's content, in the language table's colours, with the banner
// picture and a rainbow line when their files exist.
class VhwxSliderPanelHeader : public wxWindow
{
public:
    VhwxSliderPanelHeader(wxWindow* parent, wxWindowID id, const wxSize& size);

    void SetTitle(const wxString& title) { m_Title = title; }
    const wxString& GetTitle() const { return m_Title; }
    // Paints the strip; the paint handler passes its own device context.
    virtual void Draw(wxDC& dc);

protected:
    void OnPaint(wxPaintEvent& event);

    wxString m_Title = "VhwxSliderPanelHeader";
    wxImage m_Banner;
    wxImage m_Rainbow;
};

// The closing strip of a sliding panel's content.
class VhwxSliderPanelFooter : public wxWindow
{
public:
    VhwxSliderPanelFooter(wxWindow* parent, wxWindowID id, const wxSize& size);

    virtual void Draw(wxDC& dc);

protected:
    void OnPaint(wxPaintEvent& event);
};
