/*
 * Adds a highlight, coloured marks, mouse input, a popup menu and program messages to a grid of
 * colour patches. PatchUnder turns mouse positions into patch indexes, and SendSelection reports
 * them with a code for the kind of action; in the other direction, HandleMessage moves the
 * highlight, sets marks or scrolls. Highlight and marks both appear as a patch's outline, whose
 * colour OutlineColourOn works out during drawing. While the grid is not interactive, the mouse
 * handlers only pass their events on.
 */
#include "VhwxColorPatchesExPane.h"

#include "VhCommandNames.h"
#include "VhError.h"
#include "VhLanguage.h"
#include "VhwxUtils.h"

#include <algorithm>
#include <cstdlib>

namespace
{
// The sum runs from 0 to 765, so comparing it with 383 splits light from dark near the middle.
int ChannelSum(const wxColour& colour)
{
    return colour.Red() + colour.Green() + colour.Blue();
}

unsigned char Channel(long value)
{
    return static_cast<unsigned char>(value);
}
} // namespace

VhwxColorPatchesExPane::VhwxColorPatchesExPane(wxWindow* parent, int id, const wxSize& size,
                                               int partner, int flags)
    : VhwxColorPatchesPane(parent, id, size, flags), VhCommObject(partner, true)
{
    // Through the virtual operations, so that derived grids can replace the handlers.
    Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent& event) { OnLeftDClick(event); });
    Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& event) { OnLeftDown(event); });
    // One binding covers the whole id range, and OnMenu turns the id into a code by subtraction,
    // so the order of the ids matters.
    Bind(
        wxEVT_MENU, [this](wxCommandEvent& event) { OnMenu(event); }, IdEdit, IdSpectrum);
    Bind(wxEVT_MOUSEWHEEL, [this](wxMouseEvent& event) { OnMouseWheel(event); });
    Bind(wxEVT_MOTION, [this](wxMouseEvent& event) { OnMotion(event); });
    Bind(wxEVT_RIGHT_DOWN, [this](wxMouseEvent& event) { OnRightDown(event); });
    Bind(wxEVT_LEAVE_WINDOW, &VhwxColorPatchesExPane::OnLeaveWindow, this);
}

void VhwxColorPatchesExPane::SetHighlight(int i)
{
    if (i == m_Highlight) return;
    const int old = m_Highlight;
    // Stored before the repaint requests, so that the old patch is drawn without the highlight and
    // the new one with it.
    m_Highlight = i;
    // A repaint request rather than drawing on a client context, which some displays ignore.
    RefreshPatch(old);
    RefreshPatch(i);
    Update();
}

// The text holds a colour and then patch indexes: the tokens 255, 0, 0, 3, 7 mark patches 3 and 7
// in red. Each call replaces the marks of its own colour and keeps those of other colours, while
// empty text removes all marks.
void VhwxColorPatchesExPane::SetMarks(const VhString& text)
{
    if (text.IsEmpty())
        m_Marks.clear();
    else
    {
        try
        {
            int32_t position = 0;
            const long red = text.NextToken(position).ToLong();
            const long green = text.NextToken(position).ToLong();
            const long blue = text.NextToken(position).ToLong();
            const wxColour colour(Channel(red), Channel(green), Channel(blue), 255);
            std::erase_if(m_Marks, [&](const Mark& mark) { return mark.colour == colour; });
            for (VhString token = text.NextToken(position); !token.IsEmpty();
                 token = text.NextToken(position))
            {
                const int index = token.ToLong();
                // A patch carries at most one mark, so a later colour takes over an existing
                // entry; GetMarkColour relies on this when it stops at the first match.
                auto found = std::find_if(m_Marks.begin(), m_Marks.end(),
                                          [&](const Mark& mark) { return mark.index == index; });
                if (found != m_Marks.end())
                    found->colour = colour;
                else
                    m_Marks.push_back({index, colour});
            }
        }
        catch (const VhError&)
        {
            // What was read so far stays.
        }
    }
    UpdateLayout();
    Refresh(false);
}

void VhwxColorPatchesExPane::SetInteractive(bool interactive)
{
    m_Interactive = interactive;
}

void VhwxColorPatchesExPane::SetMenuFlags(int flags)
{
    m_MenuFlags = flags;
}

int VhwxColorPatchesExPane::GetMenuFlags()
{
    return m_MenuFlags;
}

void VhwxColorPatchesExPane::OnMotion(wxMouseEvent& event)
{
    // With Alt held the highlight stays where it is, here as in OnLeaveWindow.
    if (!m_Interactive || event.AltDown())
    {
        event.Skip();
        return;
    }
    MoveHighlightTo(PatchUnder(event.GetPosition()), event);
}

void VhwxColorPatchesExPane::OnLeaveWindow(wxMouseEvent& event)
{
    // Motion stops at the window's edge, so leaving the window counts as moving off the patches.
    if (m_Interactive && !event.AltDown()) MoveHighlightTo(-1, event);
    event.Skip();
}

void VhwxColorPatchesExPane::MoveHighlightTo(int i, const wxMouseEvent& event)
{
    // Movement within one patch sends nothing, so the partner gets one message per patch entered
    // rather than one per mouse event.
    if (i == m_Highlight) return;
    SetHighlight(i);
    SendSelection(VhColorSelection, i, event.ButtonIsDown(wxMOUSE_BTN_ANY) ? 1 : 0);
}

void VhwxColorPatchesExPane::OnMouseWheel(wxMouseEvent& event)
{
    if (!m_Interactive || event.AltDown())
    {
        event.Skip();
        return;
    }
    int step = event.GetLinesPerAction();
    // A turn away from the user scrolls back.
    if (event.GetWheelRotation() >= 0) step = -step;
    int x = 0, y = 0;
    GetViewStart(&x, &y);
    // The position is kept between 0 and the virtual size less the client size: 500 against 200
    // allows 0 to 300, and a grid that fits stays at 0.
    const wxSize virtualSize = GetVirtualSize();
    const wxSize clientSize = GetClientSize();
    if (event.ControlDown())
        x = std::clamp(x + step, 0, std::max(virtualSize.x - clientSize.x, 0));
    else
        y = std::clamp(y + step, 0, std::max(virtualSize.y - clientSize.y, 0));
    Scroll(x, y);
}

void VhwxColorPatchesExPane::OnLeftDown(wxMouseEvent& event)
{
    if (!m_Interactive)
    {
        event.Skip();
        return;
    }
    const int i = PatchUnder(event.GetPosition());
    m_LastClicked = i;
    // A press is reported twice: as a colour selection with code 1 and as a selected strip.
    SendSelection(VhColorSelection, i, 1);
    SendSelection(VhMeasureWinSelectedStrip, i, 0);
    // The event is not skipped, so the toolkit's own handling does not set the focus and it is
    // taken here.
    SetFocus();
}

void VhwxColorPatchesExPane::OnRightDown(wxMouseEvent& event)
{
    if (!m_Interactive || !(m_MenuFlags & MenuEnabled))
    {
        event.Skip();
        return;
    }
    // Kept for OnMenu, because a menu command carries no mouse position.
    m_PopupPosition = event.GetPosition();
    // PopupMenu does not take ownership, so the menu is freed when this handler ends.
    std::unique_ptr<wxMenu> menu = BuildPopupMenu();
    PopupMenu(menu.get(), m_PopupPosition);
}

void VhwxColorPatchesExPane::OnLeftDClick(wxMouseEvent& event)
{
    if (!m_Interactive)
    {
        event.Skip();
        return;
    }
    SendSelection(VhColorSelection, PatchUnder(event.GetPosition()), 2);
    SetFocus();
}

void VhwxColorPatchesExPane::OnMenu(wxCommandEvent& event)
{
    const int id = event.GetId();
    // A negative position means that no popup is waiting for an answer, and such a command is
    // ignored.
    if (id < IdEdit || id > IdSpectrum || m_PopupPosition.x < 0 || m_PopupPosition.y < 0) return;
    // Menu codes follow the mouse codes 0 to 2: IdEdit gives 3 and the next id 4.
    SendSelection(VhColorSelection, PatchUnder(m_PopupPosition), id - IdEdit + 3);
    SetFocus();
    m_PopupPosition = wxPoint(-1, -1);
}

void VhwxColorPatchesExPane::GetOutlineColour(int i, wxColour& out)
{
    wxColour patch;
    GetPatchColour(i, patch);
    OutlineColourOn(i, patch, out);
}

void VhwxColorPatchesExPane::GetPatchColours(int i, wxColour& fill, wxColour& outline)
{
    GetPatchColour(i, fill);
    GetOutlineColour(i, outline);
}

void VhwxColorPatchesExPane::DrawPatch(wxDC& dc, int i, const wxRect& rect)
{
    VhwxColorPatchesPane::DrawPatch(dc, i, rect);
    wxColour outline;
    GetOutlineColour(i, outline);
    // The inherited drawing has already filled the patch; a transparent brush adds the outline
    // without covering it.
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(wxPen(outline, 1, wxPENSTYLE_SOLID));
    dc.DrawRectangle(rect);
}

int32_t VhwxColorPatchesExPane::HandleMessage(const VhCommMessage& message)
{
    switch (message.GetCommand())
    {
    case VhSupportsCommand:
        if (message.GetValue1() == VhShowSpectrumWindow)
            m_SpectrumDialog = message.GetText().ToBool();
        break;
    case VhCustomCmd:
    {
        const VhString text = message.GetText();
        if (text.GetToken(0) == "ScrollToPatch")
        {
            const int n = text.GetToken(1).ToLong();
            // Scrolling to a patch makes it the last clicked one but does not highlight it.
            m_LastClicked = n;
            ScrollToPatch(n);
        }
        break;
    }
    case VhColorSelection:
        // Goes straight to SetHighlight and not through MoveHighlightTo, so a selection that came
        // from the program is not sent back to it.
        SetHighlight(message.GetValue1());
        break;
    case VhColorMarkColors:
        SetMarks(message.GetText());
        break;
    default:
        break;
    }
    return 0;
}

std::unique_ptr<wxMenu> VhwxColorPatchesExPane::BuildPopupMenu()
{
    struct Item
    {
        int flag;
        int id;
        const char* label;
    };
    static const Item items[] = {
        {MenuEdit, IdEdit, "Edit..."}, {MenuAdd, IdAdd, "Add"},    {MenuDelete, IdDelete, "Delete"},
        {MenuCut, IdCut, "Cut"},       {MenuCopy, IdCopy, "Copy"}, {MenuPaste, IdPaste, "Paste"},
    };
    auto menu = std::make_unique<wxMenu>();
    for (const Item& item : items)
        if (m_MenuFlags & item.flag) menu->Append(item.id, VhwxTranslate(item.label, item.label));
    // The spectrum entry needs both the edit flag and an earlier VhSupportsCommand message that
    // turned it on.
    if (m_SpectrumDialog && (m_MenuFlags & MenuEdit))
    {
        menu->AppendSeparator();
        menu->Append(IdSpectrum, VhwxTranslate("Spectrum Dialog", "Spectrum Dialog"));
    }
    return menu;
}

bool VhwxColorPatchesExPane::GetMarkColour(int i, wxColour& out) const
{
    for (const Mark& mark : m_Marks)
        if (mark.index == i)
        {
            out = mark.colour;
            return true;
        }
    return false;
}

void VhwxColorPatchesExPane::OutlineColourOn(int i, const wxColour& base, wxColour& out) const
{
    // The highlight takes precedence over a mark. A patch of 200, 200, 200 sums to 600 and gets a
    // black outline; one of 100, 100, 100 sums to 300 and gets a white one.
    if (i == m_Highlight)
    {
        out = ChannelSum(base) > 383 ? wxColour(0, 0, 0) : wxColour(255, 255, 255);
        return;
    }
    wxColour mark;
    if (!GetMarkColour(i, mark))
    {
        // An unmarked patch is outlined in its own colour, so no outline is seen.
        out = wxColour(base.Red(), base.Green(), base.Blue(), 255);
        return;
    }
    // A mark of 250, 0, 0 on a patch of 200, 20, 10 is 50 + 20 + 10 = 80 away, which is below 100.
    // Its sum of 250 makes it dark, so it is lightened to 252, 127, 127.
    const int distance = std::abs(mark.Red() - base.Red()) + std::abs(mark.Green() - base.Green()) +
                         std::abs(mark.Blue() - base.Blue());
    if (distance >= 100)
    {
        out = wxColour(mark.Red(), mark.Green(), mark.Blue(), 255);
        return;
    }
    // Too close to the patch to stand out: darker for a light mark, lighter for a dark one.
    const bool light = ChannelSum(mark) > 383;
    const auto shift = [light](int c) { return Channel(light ? c / 2 : (c + 255) / 2); };
    out = wxColour(shift(mark.Red()), shift(mark.Green()), shift(mark.Blue()), 255);
}

void VhwxColorPatchesExPane::RefreshPatch(int i)
{
    // Callers pass the old and new highlight without checking them, and -1 stands for no patch.
    if (i < 0 || i >= GetColorCount()) return;
    const wxSize patch = PatchSizeFor(GetVirtualSize());
    int x = 0, y = 0;
    GetPatchOrigin(i, &x, &y);
    // Patch origins are in grid coordinates, while RefreshRect expects window coordinates, so the
    // scroll offset is applied first.
    RefreshRect(wxRect(CalcScrolledPosition(wxPoint(x, y)), patch), false);
}

int VhwxColorPatchesExPane::PatchUnder(const wxPoint& windowPosition)
{
    // The reverse of the conversion in RefreshPatch: without it, a click in a scrolled grid would
    // hit the wrong patch.
    return HitTest(CalcUnscrolledPosition(windowPosition), GetVirtualSize());
}

// For VhColorSelection the code is 0 for hovering, 1 for a press or a move with a button down, 2
// for a double click and 3 upwards for menu entries.
void VhwxColorPatchesExPane::SendSelection(int command, int i, int code)
{
    SendToApp(VhCommMessage(command, GetPartner(), i, VhString(), code));
}
