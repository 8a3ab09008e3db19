#pragma once

#include <wx/bitmap.h>
#include <wx/control.h>
#include <wx/image.h>

class wxDC;

// An owner-drawn button with four visual states and an integer value. Releasing the left button
// over it sends wxEVT_BUTTON with its id, which reaches the parent by propagation. The button
// never captures the mouse: leaving it while pressed cancels the click.
class VhwxCustomButton : public wxControl
{
public:
    enum State
    {
        kNormal = 0,
        kPressed = 1, // also "on" while the value is non-zero
        kDisabled = 2,
        kHover = 3
    };
    // Bits of the kind.
    enum
    {
        kCentreHorizontally = 0x1,
        kCentreVertically = 0x2,
        kForwardEnter = 0x400,
        kForwardLeave = 0x800,
        kForwardOtherMouse = 0x1000
    };

    // For creation by class name.
    VhwxCustomButton() = default;
    VhwxCustomButton(wxWindow* parent, wxWindowID id, const wxSize& size, const wxString& label,
                     int kind);

    // Repaints at once; the state stays.
    void SetValue(int value);
    int GetValue() const { return m_Value; }
    int GetState() const { return m_State; }
    void SetLabelOffset(int x, int y);
    // -1 keeps the device context's font size.
    void SetLabelPointSize(int size) { m_LabelPointSize = size; }
    bool Enable(bool enable = true) override;

    virtual void Draw(wxDC& dc);
    virtual void DrawLabel(wxDC& dc);

protected:
    int GetKind() const { return m_Kind; }
    wxPoint GetLabelOffset() const { return m_LabelOffset; }
    // The device context's font, at the label's point size when one is set.
    wxFont LabelFont(wxDC& dc) const;
    // The state that a pressed or hovered button returns to when the mouse goes.
    int RestingState() const { return m_Value != 0 ? kPressed : kNormal; }

private:
    void Repaint();
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnLeaveWindow(wxMouseEvent& event);
    void OnEnterWindow(wxMouseEvent& event);
    void OnMouse(wxMouseEvent& event);
    void ForwardToParent(wxMouseEvent& event);

    int m_State = kNormal;
    int m_Value = 0;
    int m_Kind = 0;
    wxPoint m_LabelOffset;
    int m_LabelPointSize = -1;

    wxDECLARE_DYNAMIC_CLASS(VhwxCustomButton);
    wxDECLARE_EVENT_TABLE();
};

// A custom button that shows a picture; the disabled picture is derived (grey) from the normal
// one unless given. Every picture is scaled to the button's size when it is set.
class VhwxBitmapButtonBase : public VhwxCustomButton
{
public:
    // The default size takes the normal bitmap's size.
    VhwxBitmapButtonBase(wxWindow* parent, wxWindowID id, const wxSize& size,
                         const wxBitmap& normal, const wxBitmap& disabled, const wxString& label);

    // For the bitmaps set afterwards.
    void SetHighQualityScaling(bool high);
    // Invalid bitmaps are ignored. The setters do not repaint.
    void SetNormalBitmap(const wxBitmap& bitmap);
    void SetDisabledBitmap(const wxBitmap& bitmap);
    const wxBitmap& GetNormalBitmap() const { return m_Normal; }
    const wxBitmap& GetDisabledBitmap() const { return m_Disabled; }

    // Starts at the left edge, centred vertically.
    void DrawLabel(wxDC& dc) override;

protected:
    // The picture at the button's size, with an alpha channel.
    wxImage ScaledImage(const wxBitmap& bitmap) const;

private:
    wxBitmap m_Normal;
    wxBitmap m_Disabled;
    wxImageResizeQuality m_Quality = wxIMAGE_QUALITY_NORMAL;
};

// A bitmap button with a picture per state: pressed is derived darker and hover lighter from the
// normal picture unless given.
class VhwxBitmapButton : public VhwxBitmapButtonBase
{
public:
    VhwxBitmapButton(wxWindow* parent, wxWindowID id, const wxSize& size, const wxBitmap& normal,
                     const wxBitmap& disabled = wxNullBitmap,
                     const wxBitmap& pressed = wxNullBitmap, const wxBitmap& hover = wxNullBitmap);

    void SetPressedBitmap(const wxBitmap& bitmap);
    void SetHoverBitmap(const wxBitmap& bitmap);
    const wxBitmap& GetPressedBitmap() const { return m_Pressed; }
    const wxBitmap& GetHoverBitmap() const { return m_Hover; }
    // The picture that the current state and value show.
    const wxBitmap& GetStateBitmap() const;

    void Draw(wxDC& dc) override;

private:
    wxBitmap m_Pressed;
    wxBitmap m_Hover;
};
