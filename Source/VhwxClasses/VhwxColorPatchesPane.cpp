/*
 * Paints a grid of coloured patches in a scrolled window and keeps its scroll range in step with
 * the grid's shape. SetColors decodes the text, stores three bytes a patch, derives rows and
 * columns and then calls UpdateLayout. Painting runs from OnPaint through Draw to the patch, frame
 * and label steps. Sizes and positions come from a geometry object built afresh from the present
 * members, so a changed flag or mode takes effect at the next call. The scroll range is the
 * exception: it changes in UpdateLayout, which has to follow a change of shape.
 */
#include "VhwxColorPatchesPane.h"

#include "VhError.h"
#include "VhwxUtils.h"

#include <wx/dcbuffer.h>
#include <wx/utils.h>

#include <algorithm>
#include <exception>

VhwxColorPatchesPane::VhwxColorPatchesPane(wxWindow* parent, int id, const wxSize& size, int flags)
    : m_Flags(flags)
{
    // Every pixel is painted through the buffer, so the toolkit need not erase first.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // The handlers are bound after the window exists, so a size event raised inside Create does
    // not reach UpdateLayout.
    Create(parent, id, wxDefaultPosition, size, wxHSCROLL | wxVSCROLL, "panel");
    EnableScrolling(false, false);
    SetScrollbars(0, 0, 0, 0);
    // Through the virtual operations, so that derived grids can replace the handlers.
    Bind(wxEVT_PAINT, [this](wxPaintEvent& event) { OnPaint(event); });
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) { OnSize(event); });
}

// The Drawer entry point; it leads to the same drawing as a paint event and ignores the number.
void VhwxColorPatchesPane::Draw(wxDC& dc, int)
{
    Draw(dc);
}

void VhwxColorPatchesPane::GetExtent(int* width, int* height)
{
    if (width) *width = 0;
    if (height) *height = 0;
}

bool VhwxColorPatchesPane::CanDraw()
{
    return true;
}

int VhwxColorPatchesPane::GetCount()
{
    return m_PatchCount;
}

// An unchanged value returns early and costs no layout. The layout here asks for no repaint;
// SetDisplayMode adds that itself.
void VhwxColorPatchesPane::SetFlags(int flags)
{
    if (flags == m_Flags) return;
    m_Flags = flags;
    UpdateLayout();
}

int VhwxColorPatchesPane::GetFlags()
{
    return m_Flags;
}

void VhwxColorPatchesPane::SetDisplayMode(int mode)
{
    int flags = m_Flags;
    switch (mode)
    {
    case 0:
        m_AspectMode = 0;
        flags = (flags & ~VhwxPatchFlags::ScrollRows) | VhwxPatchFlags::Centred;
        break;
    case 1:
        m_AspectMode = 4;
        flags = (flags & ~VhwxPatchFlags::Centred) | VhwxPatchFlags::ScrollRows;
        break;
    case 2:
        m_AspectMode = 0;
        flags &= ~VhwxPatchFlags::ScrollRows;
        break;
    default:
        // Thrown before a member has changed, so a bad mode leaves flags, aspect and display mode
        // as they were.
        VH_THROW_MSG(VhArgErr, "Undefined display mode!");
    }
    SetFlags(flags);
    m_DisplayMode = mode;
    Refresh(true);
}

int VhwxColorPatchesPane::GetDisplayMode()
{
    return m_DisplayMode;
}

// The shape is computed first: when the helper throws for 0, the old row length and shape survive.
// Rows and columns change here without a new layout, so a caller has to follow with UpdateLayout,
// as SetColors does.
int VhwxColorPatchesPane::SetRowLength(int n)
{
    const VhwxPatchGridShape shape = VhwxShapeForRowLength(n, m_PatchCount);
    m_RowLength = n;
    if (shape.columnMajor)
        m_Flags |= VhwxPatchFlags::ColumnMajor;
    else
        m_Flags &= ~VhwxPatchFlags::ColumnMajor;
    m_Rows = shape.rows;
    m_Columns = shape.columns;
    return shape.columnMajor ? m_Columns : m_Rows;
}

void VhwxColorPatchesPane::SetColors(const VhString& text, int rowLength)
{
    bool relayout = false;
    try
    {
        // Decoding goes into locals, so the stored colours stay whole until the new text has
        // proved readable.
        int count = 0;
        std::vector<unsigned char> colors = DecodeColors(text, &count);
        const bool layoutChanged = count != m_PatchCount || rowLength != m_RowLength;
        bool colorsChanged = false;
        // The bytes are compared as well as the count, so sending the same chart again with the
        // same row length ends without a layout.
        if (count != m_PatchCount || colors != m_Colors)
        {
            m_Colors = std::move(colors);
            m_PatchCount = count;
            colorsChanged = true;
        }
        SetRowLength(rowLength);
        if (colorsChanged || layoutChanged) Refresh(layoutChanged);
        // A new row length alone needs a new layout as much as new colours do.
        relayout = colorsChanged || layoutChanged;
    }
    catch (const VhError&)
    {
        // The new colours may be stored already when SetRowLength throws, so they are dropped here
        // and the grid falls back to the empty drawing.
        ClearColors();
        relayout = true;
    }
    catch (const std::exception&)
    {
        ClearColors();
        relayout = true;
    }
    if (!relayout) return;
    UpdateLayout();
    Refresh(true);
}

// Count and bytes are cleared together because GetPatchColour checks both. Row length, rows and
// columns keep their last values.
void VhwxColorPatchesPane::ClearColors()
{
    m_Colors.clear();
    m_PatchCount = 0;
}

void VhwxColorPatchesPane::GetPatchColour(int i, wxColour& out)
{
    // Patch i takes bytes 3i to 3i + 2: patch 4 reads bytes 12 to 14, so at least 15 must be
    // stored. The product is formed as size_t to keep a large index from overflowing int.
    if (i < 0 || i >= m_PatchCount || size_t(i) * 3 + 2 >= m_Colors.size())
    {
        out = wxColour(255, 255, 255);
        return;
    }
    const unsigned char* rgb = &m_Colors[size_t(i) * 3];
    out = wxColour(rgb[0], rgb[1], rgb[2]);
}

int VhwxColorPatchesPane::GetColorCount()
{
    return m_PatchCount;
}

void VhwxColorPatchesPane::GetPatchSize(int* w, int* h, const wxSize& size)
{
    const wxSize patch = Geometry().GetPatchSize(size);
    if (w) *w = patch.x;
    if (h) *h = patch.y;
}

int VhwxColorPatchesPane::GetAspectMode()
{
    return m_AspectMode;
}

// Stores the mode alone. Painting picks it up through Geometry, but the scroll range follows at
// the next UpdateLayout.
void VhwxColorPatchesPane::SetAspectMode(int mode)
{
    m_AspectMode = mode;
}

int VhwxColorPatchesPane::GetColumns()
{
    return m_Columns;
}

int VhwxColorPatchesPane::GetRows()
{
    return m_Rows;
}

// Call this after a change of colours, shape, flags or window size. The patch size comes first,
// since the virtual size and the scroll unit are both derived from it.
void VhwxColorPatchesPane::UpdateLayout()
{
    wxSize area = GetVirtualSize();
    int clientHeight = 0;
    GetClientSize(nullptr, &clientHeight);
    int w = 0, h = 0;
    GetPatchSize(&w, &h, area);
    int left = 0, top = 0;
    GetLabelMargins(&left, &top, area);
    // A single row that does not fit in height is shown as a centred square instead.
    if (clientHeight < m_Rows * h + top && m_Rows <= 1)
    {
        // The member itself changes, so the mode stays 2 after this call; the patch size must then
        // be computed again before it is used below.
        m_AspectMode = 2;
        GetPatchSize(&w, &h, area);
    }
    const bool scrollRows = (m_Flags & VhwxPatchFlags::ScrollRows) != 0;
    EnableScrolling(false, scrollRows);
    wxRect grid;
    GetGridRect(grid, area);
    // Rows start at -1 before colours arrive, so the product can be negative; the clamp keeps such
    // a value from the toolkit, where -1 means an unspecified size.
    SetVirtualSize(std::max(grid.width, 0), std::max(m_Rows * h, 0));
    // One scroll unit is one row, and there is one unit more than rows: 10 rows of 20 pixels give
    // 11 units, or 220 pixels. A single row gets no range.
    const int units = scrollRows && m_Rows > 1 ? m_Rows + 1 : 0;
    int viewX = 0, viewY = 0;
    GetViewStart(&viewX, &viewY);
    // The earlier view start is passed back in, because SetScrollbars would otherwise return the
    // view to the top.
    SetScrollbars(0, scrollRows ? h : 0, 0, units, 0, viewY, true);
}

void VhwxColorPatchesPane::Draw(wxDC& dc)
{
    VhUseAliasedDrawing(dc);
    ClearBackground(dc, wxColour());
    if (GetCount() < 1)
    {
        DrawEmpty(dc);
        return;
    }
    const wxSize patch = PatchSizeFor(GetVirtualSize());
    for (int i = 0; i < GetCount(); ++i)
    {
        int x = 0, y = 0;
        GetPatchOrigin(i, &x, &y);
        const wxRect rect(x, y, patch.x, patch.y);
        DrawPatch(dc, i, rect);
        // The frame comes after its patch, or the fill would cover it; the labels come last of
        // all.
        DrawPatchFrame(dc, i, rect);
    }
    DrawLabels(dc);
}

int VhwxColorPatchesPane::HitTest(const wxPoint& point, const wxSize& size)
{
    return Geometry().HitTest(point, size);
}

int VhwxColorPatchesPane::HitTestCursor()
{
    return HitTest(ScreenToClient(wxGetMousePosition()), GetVirtualSize());
}

bool VhwxColorPatchesPane::ScrollToPatch(int i)
{
    // Negative indexes mean no patch and are refused along with grids that do not scroll by rows.
    if (!(m_Flags & VhwxPatchFlags::ScrollRows) || i < 0) return false;
    const wxSize patch = PatchSizeFor(GetSize());
    wxPoint position;
    if (IsPatchVisible(i, &position)) return false;
    int unitX = 0, unitY = 0;
    GetScrollPixelsPerUnit(&unitX, &unitY);
    // The horizontal unit is 0 because UpdateLayout sets it so; raising it to 1 avoids a division
    // by zero.
    unitX = std::max(unitX, 1);
    unitY = std::max(unitY, 1);
    // Aims one patch before the target. With rows and units of 20 pixels, a patch at y = 100 gives
    // 80 / 20 + 0.5, cut to 4, so row 4 is on top and the patch in row 5 lies below it. Targets in
    // the first row would go negative and are held at 0.
    Scroll(std::max(static_cast<int>(double(position.x - patch.x) / unitX + 0.5), 0),
           std::max(static_cast<int>(double(position.y - patch.y) / unitY + 0.5), 0));
    return true;
}

void VhwxColorPatchesPane::GetLabelMargins(int* left, int* top, wxSize& size)
{
    Geometry().GetLabelMargins(left, top, size);
}

void VhwxColorPatchesPane::GetCentreOffset(int* x, int* y)
{
    Geometry().GetCentreOffset(x, y);
}

bool VhwxColorPatchesPane::IsPatchVisible(int i, wxPoint* out)
{
    const wxSize patch = PatchSizeFor(GetVirtualSize());
    int x = 0, y = 0;
    GetPatchPosition(i, patch.x, patch.y, &x, &y, GetSize());
    if (out) *out = wxPoint(x, y);
    wxRect area;
    GetGridRect(area, GetSize());
    // The position is in the virtual area and is shifted by the scroll offset before the test. The
    // whole patch must lie inside, so a partly hidden one counts as not visible.
    return area.Contains(wxRect(CalcScrolledPosition(wxPoint(x, y)), patch));
}

wxRect& VhwxColorPatchesPane::GetGridRect(wxRect& out, const wxSize& size)
{
    out = Geometry().GetGridRect(size);
    return out;
}

void VhwxColorPatchesPane::GetPatchPosition(int i, int w, int h, int* x, int* y, const wxSize& size)
{
    const wxPoint position = Geometry().GetPatchPosition(i, w, h, size);
    if (x) *x = position.x;
    if (y) *y = position.y;
}

void VhwxColorPatchesPane::GetPatchOrigin(int i, int* x, int* y)
{
    const wxSize patch = PatchSizeFor(GetVirtualSize());
    GetPatchPosition(i, patch.x, patch.y, x, y, GetVirtualSize());
}

std::vector<unsigned char> VhwxColorPatchesPane::DecodeColors(const VhString& text, int* count)
{
    VhwxPatchColors colors = VhwxDecodePatchColors(text);
    if (count) *count = colors.count;
    return std::move(colors.rgb);
}

void VhwxColorPatchesPane::DrawPatch(wxDC& dc, int i, const wxRect& rect)
{
    wxColour colour;
    GetPatchColour(i, colour);
    dc.SetBrush(wxBrush(colour, wxBRUSHSTYLE_SOLID));
    // The pen has the fill's colour, so the rectangle's border is part of the patch and does not
    // show as a line.
    dc.SetPen(wxPen(colour, 1, wxPENSTYLE_SOLID));
    if (rect.width == 1 || rect.height == 1)
        dc.DrawLine(rect.x, rect.y, rect.x + rect.width, rect.y + rect.height);
    else
        dc.DrawRectangle(rect);
}

void VhwxColorPatchesPane::DrawPatchFrame(wxDC& dc, int, const wxRect& rect)
{
    if (!(m_Flags & VhwxPatchFlags::PatchOutline)) return;
    // The transparent brush keeps the patch colour drawn just before.
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(wxPen(*wxBLACK, 1, wxPENSTYLE_SOLID));
    if (rect.width == 1 || rect.height == 1)
        dc.DrawLine(rect.x, rect.y, rect.x + rect.width, rect.y + rect.height);
    else
        dc.DrawRectangle(rect);
}

void VhwxColorPatchesPane::DrawLabels(wxDC& dc)
{
    const bool rowLabels =
        (m_Flags & (VhwxPatchFlags::RowLetters | VhwxPatchFlags::RowNumbers)) != 0;
    const bool columnLabels =
        (m_Flags & (VhwxPatchFlags::ColumnNumbers | VhwxPatchFlags::ColumnLetters)) != 0;
    if (!rowLabels && !columnLabels) return;
    if (!dc.GetFont().IsOk()) dc.SetFont(GetFont());
    const wxSize patch = PatchSizeFor(GetVirtualSize());
    int x0 = 0, y0 = 0;
    GetPatchOrigin(0, &x0, &y0);
    if (rowLabels)
    {
        // Centres a text height of 16 pixels in the row: a 40-pixel row puts the label 12 pixels
        // below its top. Lower rows give a negative shift.
        const int labelY = y0 + (patch.y - 16) / 2;
        const int step = VhwxRowLabelStep(patch.y);
        for (int i = 0; i < m_Rows; i += step)
            dc.DrawText(VhToWxString(VhwxRowLabel(i, m_Flags)), 0, labelY + i * patch.y);
    }
    if (columnLabels)
        for (int j = 0; j < m_Columns; j += 10)
            dc.DrawText(VhToWxString(VhwxColumnLabel(j, m_Flags)), x0 + j * patch.x, 0);
}

void VhwxColorPatchesPane::DrawEmpty(wxDC& dc)
{
    const wxSize size = GetVirtualSize();
    const int w = size.x, h = size.y;
    dc.SetPen(wxPen(wxColour(128, 128, 128), 1, wxPENSTYLE_SOLID));
    dc.DrawLine(0, 0, w - 1, 0);
    dc.DrawLine(0, 0, 0, h - 1);
    dc.DrawLine(w - 1, h - 1, w - 1, 0);
    dc.DrawLine(w - 1, h - 1, 0, h - 1);
    dc.DrawLine(0, 0, w - 1, h - 1);
    dc.DrawLine(0, h - 1, w, 0);
}

void VhwxColorPatchesPane::ClearBackground(wxDC& dc, wxColour colour)
{
    if (!colour.IsOk()) colour = GetBackgroundColour();
    dc.SetBackground(wxBrush(colour, wxBRUSHSTYLE_SOLID));
    dc.Clear();
}

void VhwxColorPatchesPane::OnPaint(wxPaintEvent&)
{
    wxBufferedPaintDC dc(this);
    // Moves the origin by the scroll offset, so the drawing code can work in virtual coordinates
    // throughout.
    PrepareDC(dc);
    Draw(dc);
}

void VhwxColorPatchesPane::OnSize(wxSizeEvent&)
{
    UpdateLayout();
    Refresh(true);
}

// The count comes from the virtual GetCount, so a derived grid that replaces it changes the layout
// and the painting alike.
VhwxPatchGridGeometry VhwxColorPatchesPane::Geometry()
{
    VhwxPatchGridGeometry geometry;
    geometry.flags = m_Flags;
    geometry.aspectMode = m_AspectMode;
    geometry.rows = m_Rows;
    geometry.columns = m_Columns;
    geometry.count = GetCount();
    geometry.windowSize = GetSize();
    return geometry;
}

wxSize VhwxColorPatchesPane::PatchSizeFor(const wxSize& size)
{
    int w = 0, h = 0;
    GetPatchSize(&w, &h, size);
    return wxSize(w, h);
}
