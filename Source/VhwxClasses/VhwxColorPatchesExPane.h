#pragma once

#include "VhCommMessage.h"
#include "VhCommObject.h"
#include "VhwxColorPatchesPane.h"

#include <wx/menu.h>

#include <memory>
#include <vector>

// The patch grid made interactive and bound to an engine model: it highlights the patch under
// the mouse, reports hover, clicks and popup commands as colour selections, outlines the
// patches the engine marks and scrolls to a patch on request. The endpoint's partner is the
// model it serves.
class VhwxColorPatchesExPane : public VhwxColorPatchesPane, public VhCommObject
{
public:
    // Popup menu bits.
    enum MenuFlags : int
    {
        MenuEnabled = 0x01,
        MenuEdit = 0x02,
        MenuAdd = 0x04,
        MenuDelete = 0x08,
        MenuCut = 0x10,
        MenuCopy = 0x20,
        MenuPaste = 0x40
    };
    // Popup command ids; each maps to the selection code id - 20000 + 3.
    enum MenuIds : int
    {
        IdEdit = 20000,
        IdDelete = 20001,
        IdAdd = 20002,
        IdCut = 20003,
        IdCopy = 20004,
        IdPaste = 20005,
        IdSpectrum = 20006
    };

    // The endpoint leaves the registry, with its base's destructor, before the window goes.
    VhwxColorPatchesExPane(wxWindow* parent, int id, const wxSize& size, int partner, int flags);

    // Repaints only the old and the new highlighted patch.
    virtual void SetHighlight(int i);
    // "red green blue index ...": the colour's earlier marks go, the listed patches get it; an
    // empty text removes every mark.
    virtual void SetMarks(const VhString& text);
    virtual void SetInteractive(bool interactive);
    virtual void SetMenuFlags(int flags);
    virtual int GetMenuFlags();
    virtual void OnMotion(wxMouseEvent& event);
    virtual void OnMouseWheel(wxMouseEvent& event);
    virtual void OnLeftDown(wxMouseEvent& event);
    virtual void OnRightDown(wxMouseEvent& event);
    virtual void OnLeftDClick(wxMouseEvent& event);
    virtual void OnMenu(wxCommandEvent& event);
    virtual void GetOutlineColour(int i, wxColour& out);
    virtual void GetPatchColours(int i, wxColour& fill, wxColour& outline);

    void DrawPatch(wxDC& dc, int i, const wxRect& rect) override;
    int32_t HandleMessage(const VhCommMessage& message) override;

    // The popup for the present menu flags; the popup shows it modally at a right click.
    std::unique_ptr<wxMenu> BuildPopupMenu();
    // Where the last right click was, until a popup command uses it; (-1, -1) for none.
    void SetPopupPosition(const wxPoint& position) { m_PopupPosition = position; }
    const wxPoint& GetPopupPosition() const { return m_PopupPosition; }
    int GetHighlight() const { return m_Highlight; }
    // False when the patch has no mark.
    bool GetMarkColour(int i, wxColour& out) const;
    bool IsSpectrumDialogAvailable() const { return m_SpectrumDialog; }

protected:
    // The outline rule on a base colour: contrast for the highlight, the base itself for an
    // unmarked patch, else the mark colour, moved away from the base when too close to it.
    void OutlineColourOn(int i, const wxColour& base, wxColour& out) const;
    // Asks for a repaint of the patch's area in the window, when it is one of the colours.
    void RefreshPatch(int i);
    int PatchUnder(const wxPoint& windowPosition);
    void SendSelection(int command, int i, int code);

    int m_Highlight = -1;

private:
    void OnLeaveWindow(wxMouseEvent& event);
    void MoveHighlightTo(int i, const wxMouseEvent& event);

    struct Mark
    {
        int index;
        wxColour colour;
    };
    std::vector<Mark> m_Marks;
    bool m_Interactive = true;
    bool m_SpectrumDialog = false;
    int m_MenuFlags = 0;
    wxPoint m_PopupPosition{-1, -1};
};
