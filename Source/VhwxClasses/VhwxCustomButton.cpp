#include "VhwxCustomButton.h"

#include "VhwxImageFilters.h"

#include <wx/brush.h>
#include <wx/dcclient.h>
#include <wx/pen.h>

wxIMPLEMENT_DYNAMIC_CLASS(VhwxCustomButton, wxControl);

// The specific mouse handlers end their events, so OnMouse sees only the others.
wxBEGIN_EVENT_TABLE(VhwxCustomButton, wxControl) EVT_PAINT(VhwxCustomButton::OnPaint)
    EVT_LEFT_DOWN(VhwxCustomButton::OnLeftDown) EVT_LEFT_UP(VhwxCustomButton::OnLeftUp)
        EVT_LEAVE_WINDOW(VhwxCustomButton::OnLeaveWindow)
            EVT_ENTER_WINDOW(VhwxCustomButton::OnEnterWindow)
                EVT_MOUSE_EVENTS(VhwxCustomButton::OnMouse) wxEND_EVENT_TABLE()

                    VhwxCustomButton::VhwxCustomButton(wxWindow* parent, wxWindowID id,
                                                       const wxSize& size, const wxString& label,
                                                       int kind)
    : m_Kind(kind)
{
    Create(parent, id, wxDefaultPosition, size, wxBORDER_NONE, wxDefaultValidator, "control");
    SetLabel(label);
    SetMinSize(size);
}

void VhwxCustomButton::SetValue(int value)
{
    m_Value = value;
    Repaint();
}

void VhwxCustomButton::SetLabelOffset(int x, int y)
{
    m_LabelOffset = wxPoint(x, y);
}

bool VhwxCustomButton::Enable(bool enable)
{
    if (!enable)
        m_State = kDisabled;
    else if (m_State == kDisabled)
        m_State = kNormal;
    const bool changed = wxControl::Enable(enable);
    Refresh(false);
    return changed;
}

// Painting goes through the paint event: drawing into a client DC is not reliable on GTK 3.
void VhwxCustomButton::Repaint()
{
    Refresh(false);
    Update();
}

wxFont VhwxCustomButton::LabelFont(wxDC& dc) const
{
    wxFont font = dc.GetFont();
    if (!font.IsOk()) font = GetFont();
    if (m_LabelPointSize > 0) font.SetPointSize(m_LabelPointSize);
    return font;
}

void VhwxCustomButton::Draw(wxDC& dc)
{
    dc.SetBrush(m_State == kPressed ? *wxRED_BRUSH : *wxGREY_BRUSH);
    if (!GetLabel().empty()) DrawLabel(dc);
}

void VhwxCustomButton::DrawLabel(wxDC& dc)
{
    dc.SetFont(LabelFont(dc));
    const wxSize size = dc.GetSize();
    dc.DrawRectangle(0, 0, size.x, size.y);
    dc.DrawText(GetLabel(), m_LabelOffset);
}

void VhwxCustomButton::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    PrepareDC(dc);
    Draw(dc);
}

void VhwxCustomButton::OnLeftDown(wxMouseEvent&)
{
    if (m_State == kDisabled) return;
    m_State = kPressed;
    Repaint();
}

void VhwxCustomButton::OnLeftUp(wxMouseEvent&)
{
    if (m_State != kPressed && m_State != kHover) return;
    m_State = RestingState();
    Repaint();
    wxCommandEvent click(wxEVT_BUTTON, GetId());
    click.SetEventObject(this);
    GetEventHandler()->ProcessEvent(click);
}

void VhwxCustomButton::OnLeaveWindow(wxMouseEvent& event)
{
    if (m_State == kPressed || m_State == kHover)
    {
        m_State = RestingState();
        Repaint();
    }
    if (m_Kind & kForwardLeave) ForwardToParent(event);
}

void VhwxCustomButton::OnEnterWindow(wxMouseEvent& event)
{
    Enable(IsEnabled());
    if (m_State != kDisabled)
    {
        m_State = kHover;
        Repaint();
    }
    if (m_Kind & kForwardEnter) ForwardToParent(event);
}

void VhwxCustomButton::OnMouse(wxMouseEvent& event)
{
    if (m_Kind & kForwardOtherMouse) ForwardToParent(event);
    event.Skip();
}

void VhwxCustomButton::ForwardToParent(wxMouseEvent& event)
{
    if (wxWindow* parent = GetParent()) parent->GetEventHandler()->ProcessEvent(event);
}

VhwxBitmapButtonBase::VhwxBitmapButtonBase(wxWindow* parent, wxWindowID id, const wxSize& size,
                                           const wxBitmap& normal, const wxBitmap& disabled,
                                           const wxString& label)
    : VhwxCustomButton(parent, id,
                       size != wxDefaultSize ? size
                       : normal.IsOk()       ? normal.GetSize()
                                             : wxSize(0, 0),
                       label, kCentreVertically)
{
    SetNormalBitmap(normal);
    SetDisabledBitmap(disabled);
}

void VhwxBitmapButtonBase::SetHighQualityScaling(bool high)
{
    m_Quality = high ? wxIMAGE_QUALITY_HIGH : wxIMAGE_QUALITY_NORMAL;
}

wxImage VhwxBitmapButtonBase::ScaledImage(const wxBitmap& bitmap) const
{
    const wxSize size = GetMinSize();
    wxImage image = bitmap.ConvertToImage();
    if (size.x > 0) image.Rescale(size.x, size.y, m_Quality);
    if (!image.HasAlpha()) image.InitAlpha();
    return image;
}

void VhwxBitmapButtonBase::SetNormalBitmap(const wxBitmap& bitmap)
{
    if (bitmap.IsOk()) m_Normal = wxBitmap(ScaledImage(bitmap));
}

void VhwxBitmapButtonBase::SetDisabledBitmap(const wxBitmap& bitmap)
{
    if (bitmap.IsOk())
        m_Disabled = wxBitmap(ScaledImage(bitmap));
    else if (m_Normal.IsOk())
        m_Disabled = wxBitmap(VhGreyImage(ScaledImage(m_Normal), 0));
}

void VhwxBitmapButtonBase::DrawLabel(wxDC& dc)
{
    dc.SetFont(LabelFont(dc));
    const wxSize text = dc.GetTextExtent(GetLabel());
    const wxSize size = dc.GetSize();
    const int x = GetKind() & kCentreHorizontally ? (size.x + 1) / 2 - (text.x + 1) / 2 : 0;
    const int y = GetKind() & kCentreVertically ? (size.y + 1) / 2 - (text.y + 1) / 2 : 0;
    dc.DrawText(GetLabel(), x + GetLabelOffset().x, y + GetLabelOffset().y);
}

VhwxBitmapButton::VhwxBitmapButton(wxWindow* parent, wxWindowID id, const wxSize& size,
                                   const wxBitmap& normal, const wxBitmap& disabled,
                                   const wxBitmap& pressed, const wxBitmap& hover)
    : VhwxBitmapButtonBase(parent, id, size, normal, disabled, wxString())
{
    // Hover repaints are frequent; buffering keeps them from flickering.
    SetDoubleBuffered(true);
    SetPressedBitmap(pressed);
    SetHoverBitmap(hover);
}

void VhwxBitmapButton::SetPressedBitmap(const wxBitmap& bitmap)
{
    if (bitmap.IsOk())
        m_Pressed = wxBitmap(ScaledImage(bitmap));
    else if (GetNormalBitmap().IsOk())
        m_Pressed = wxBitmap(VhDarkenImage(ScaledImage(GetNormalBitmap())));
}

void VhwxBitmapButton::SetHoverBitmap(const wxBitmap& bitmap)
{
    if (bitmap.IsOk())
        m_Hover = wxBitmap(ScaledImage(bitmap));
    else if (GetNormalBitmap().IsOk())
        m_Hover = wxBitmap(VhLightenImage(ScaledImage(GetNormalBitmap())));
}

const wxBitmap& VhwxBitmapButton::GetStateBitmap() const
{
    const wxBitmap* chosen = &GetNormalBitmap();
    switch (GetState())
    {
    case kPressed:
        chosen = &m_Pressed;
        break;
    case kDisabled:
        chosen = &GetDisabledBitmap();
        break;
    case kHover:
        chosen = GetValue() != 0 && m_Pressed.IsOk() ? &m_Pressed : &m_Hover;
        break;
    default:
        chosen = GetValue() != 0 ? &m_Pressed : &GetNormalBitmap();
        break;
    }
    return chosen->IsOk() ? *chosen : GetNormalBitmap();
}

void VhwxBitmapButton::Draw(wxDC& dc)
{
    const wxWindow* parent = GetParent();
    const wxColour background = parent ? parent->GetBackgroundColour() : GetBackgroundColour();
    dc.SetBackground(wxBrush(background));
    dc.Clear();
    dc.SetBrush(wxBrush(background, wxBRUSHSTYLE_SOLID));
    dc.SetPen(wxPen(background, 1, wxPENSTYLE_SOLID));
    const wxSize size = GetSize();
    dc.DrawRectangle(0, 0, size.x, size.y);
    const wxBitmap& bitmap = GetStateBitmap();
    if (bitmap.IsOk()) dc.DrawBitmap(bitmap, 0, 0, false);
    if (!GetLabel().empty()) DrawLabel(dc);
}
