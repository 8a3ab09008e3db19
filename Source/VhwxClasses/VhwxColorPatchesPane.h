#pragma once

#include "Drawer.h"
#include "VhString.h"
#include "VhwxPatchGridGeometry.h"

#include <wx/colour.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>

#include <vector>

// The patches of a test chart as a grid of coloured rectangles in a scrolled window. The engine
// sends all colours at once as hexadecimal text; the grid lays them out by rows or by columns,
// sizes them by an aspect rule and can label rows and columns. It takes no mouse input.
class VhwxColorPatchesPane : public wxScrolled<wxPanel>, public Drawer
{
public:
    VhwxColorPatchesPane(wxWindow* parent, int id, const wxSize& size, int flags);

    void Draw(wxDC& dc, int unused) override;
    void GetExtent(int* width, int* height) override;
    bool CanDraw() override;

    // Patches to show.
    virtual int GetCount();
    virtual void SetFlags(int flags);
    virtual int GetFlags();
    // 0 fit and centre, 1 square patches by width with row scrolling, 2 fit; VhArgErr otherwise.
    virtual void SetDisplayMode(int mode);
    virtual int GetDisplayMode();
    // Returns the columns (n > 0) or the rows (n < 0); VhMathErr for 0.
    virtual int SetRowLength(int n);
    // A row length of 0 or malformed text leaves the grid empty, without telling anyone.
    virtual void SetColors(const VhString& text, int rowLength);
    virtual void ClearColors();
    // White for an index without a colour.
    virtual void GetPatchColour(int i, wxColour& out);
    virtual int GetColorCount();
    virtual void GetPatchSize(int* w, int* h, const wxSize& size);
    virtual int GetAspectMode();
    virtual void SetAspectMode(int mode);
    virtual int GetColumns();
    virtual int GetRows();
    virtual void UpdateLayout();
    virtual void Draw(wxDC& dc);
    using wxScrolled<wxPanel>::HitTest;
    virtual int HitTest(const wxPoint& point, const wxSize& size);
    virtual int HitTestCursor();
    // Scrolls so that the patch lies one patch below and right of the top-left corner; false
    // when it is in view already or the grid does not scroll by rows.
    virtual bool ScrollToPatch(int i);
    virtual void GetLabelMargins(int* left, int* top, wxSize& size);
    virtual void GetCentreOffset(int* x, int* y);
    // The patch's position in the virtual area goes to out when it is not null.
    virtual bool IsPatchVisible(int i, wxPoint* out);
    virtual wxRect& GetGridRect(wxRect& out, const wxSize& size);
    virtual void GetPatchPosition(int i, int w, int h, int* x, int* y, const wxSize& size);
    virtual void GetPatchOrigin(int i, int* x, int* y);
    virtual std::vector<unsigned char> DecodeColors(const VhString& text, int* count);
    virtual void DrawPatch(wxDC& dc, int i, const wxRect& rect);
    virtual void DrawPatchFrame(wxDC& dc, int i, const wxRect& rect);
    virtual void DrawLabels(wxDC& dc);
    virtual void DrawEmpty(wxDC& dc);
    using wxScrolled<wxPanel>::ClearBackground;
    // An invalid colour stands for the window's background colour.
    virtual void ClearBackground(wxDC& dc, wxColour colour);
    virtual void OnPaint(wxPaintEvent& event);
    virtual void OnSize(wxSizeEvent& event);

    int GetLastClickedPatch() const { return m_LastClicked; }

protected:
    VhwxPatchGridGeometry Geometry();
    wxSize PatchSizeFor(const wxSize& size);

    int m_LastClicked = -1;

private:
    int m_PatchCount = 0;
    std::vector<unsigned char> m_Colors;
    int m_RowLength = 3;
    int m_Rows = -1;
    int m_Columns = -1;
    int m_AspectMode = 0;
    int m_Flags;
    int m_DisplayMode = 0;
};
