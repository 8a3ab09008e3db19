/*
 * Paints two colour sets in one grid and mirrors the highlighted patch in a sibling swatch. The
 * comparison and difference sets are decoded from text into arrays of three bytes per patch, which
 * the getters read by patch index with a fallback colour. DrawPatch and SetHighlight choose their
 * mode from m_DiffCount and m_ShowCmp. The number of patches shown depends on m_CmpCount as well
 * as on the inherited reference set, so a changed comparison set needs a new layout.
 */
#include "VhwxCmpColorPatchesPane.h"

#include "VhError.h"
#include "VhwxColorPane.h"

#include <algorithm>
#include <exception>

namespace
{
// The colour at i of three bytes per patch; the fallback where the array has none.
wxColour ColourAt(const std::vector<unsigned char>& rgb, int i, const wxColour& fallback)
{
    // The patch's last byte must lie inside the array: 6 bytes hold patches 0 and 1, as 1 * 3 + 2
    // = 5 is below 6, while patch 2 would need byte 8.
    if (i < 0 || size_t(i) * 3 + 2 >= rgb.size()) return fallback;
    return wxColour(rgb[size_t(i) * 3], rgb[size_t(i) * 3 + 1], rgb[size_t(i) * 3 + 2]);
}

void FillTriangle(wxDC& dc, const wxColour& fill, const wxColour& outline, const wxPoint* points,
                  const wxRect& rect)
{
    dc.SetBrush(wxBrush(fill, wxBRUSHSTYLE_SOLID));
    dc.SetPen(wxPen(outline, 1, wxPENSTYLE_SOLID));
    // The points are relative to the patch, and the offsets move them to its place in the grid.
    dc.DrawPolygon(3, points, rect.x, rect.y, wxODDEVEN_RULE);
}
} // namespace

VhwxCmpColorPatchesPane::VhwxCmpColorPatchesPane(wxWindow* parent, int id, const wxSize& size,
                                                 int partner)
    : VhwxColorPatchesExPane(parent, id, size, partner, 0)
{
}

void VhwxCmpColorPatchesPane::SetSwatchId(int id)
{
    m_SwatchId = id;
}

void VhwxCmpColorPatchesPane::SetDiffColors(const VhString& text)
{
    // Cleared first, so text that cannot be decoded or has the wrong number of colours brings back
    // the split patches.
    ClearDiffColors();
    try
    {
        int count = 0;
        std::vector<unsigned char> colors = DecodeColors(text, &count);
        if (count == GetColorCount())
        {
            m_DiffColors = std::move(colors);
            m_DiffCount = count;
        }
    }
    catch (const VhError&)
    {
        // The difference colours stay cleared.
    }
    catch (const std::exception&)
    {
        // The difference colours stay cleared.
    }
    Refresh(true);
    Update();
}

void VhwxCmpColorPatchesPane::GetDiffColour(int i, wxColour& out)
{
    const wxColour black(0, 0, 0);
    out = m_DiffCount > 0 && i >= 0 && i < GetCount() ? ColourAt(m_DiffColors, i, black) : black;
}

void VhwxCmpColorPatchesPane::GetDiffOutlineColour(int i, wxColour& out)
{
    wxColour diff;
    GetDiffColour(i, diff);
    OutlineColourOn(i, diff, out);
}

void VhwxCmpColorPatchesPane::ClearDiffColors()
{
    m_DiffColors.clear();
    m_DiffCount = 0;
}

void VhwxCmpColorPatchesPane::SetCmpColors(const VhString& text)
{
    bool changed = false;
    try
    {
        int count = 0;
        std::vector<unsigned char> colors = DecodeColors(text, &count);
        // Sending the same set again skips the layout and the full repaint, but the swatch below
        // is still brought up to date.
        if (count != m_CmpCount || colors != m_CmpColors)
        {
            ClearCmpColors();
            m_CmpColors = std::move(colors);
            m_CmpCount = count;
            changed = true;
        }
    }
    catch (const VhError&)
    {
        // Unreadable text counts as an empty set, and as a change only if there were colours to
        // lose.
        changed = m_CmpCount > 0;
        ClearCmpColors();
    }
    catch (const std::exception&)
    {
        changed = m_CmpCount > 0;
        ClearCmpColors();
    }
    if (m_CmpCount > 0)
    {
        // Highlighting the same patch again brings the swatch up to date.
        if (m_Highlight >= 0 && m_SwatchId != 0)
        {
            const int highlight = m_Highlight;
            // SetHighlight returns at once for the index it already holds, so the field is reset
            // first; RefreshPatch ignores the -1.
            m_Highlight = -1;
            SetHighlight(highlight);
        }
    }
    else if (VhwxColorPane* swatch = FindSwatch())
        swatch->SetColours(wxColour(128, 128, 128), wxColour(128, 128, 128), 10);
    if (!changed) return;
    UpdateLayout();
    Refresh(true);
}

void VhwxCmpColorPatchesPane::GetCmpColour(int i, wxColour& out)
{
    const wxColour white(255, 255, 255);
    out = i >= 0 && i < GetCount() ? ColourAt(m_CmpColors, i, white) : white;
}

void VhwxCmpColorPatchesPane::GetCmpOutlineColour(int i, wxColour& out)
{
    wxColour cmp;
    GetCmpColour(i, cmp);
    OutlineColourOn(i, cmp, out);
}

void VhwxCmpColorPatchesPane::ClearCmpColors()
{
    m_CmpColors.clear();
    m_CmpCount = 0;
}

int VhwxCmpColorPatchesPane::GetCmpCount()
{
    return m_CmpCount;
}

void VhwxCmpColorPatchesPane::SetShowCmp(bool show)
{
    // Only stores the choice; the grid shows it when it is next painted.
    m_ShowCmp = show;
}

bool VhwxCmpColorPatchesPane::GetShowCmp()
{
    return m_ShowCmp;
}

int VhwxCmpColorPatchesPane::GetCount()
{
    // With 24 reference colours and 10 comparison colours, 10 patches are shown.
    return std::min(GetColorCount(), m_CmpCount);
}

void VhwxCmpColorPatchesPane::DrawPatch(wxDC& dc, int i, const wxRect& rect)
{
    wxColour fill, outline;
    if (m_DiffCount > 0)
    {
        GetDiffColour(i, fill);
        GetDiffOutlineColour(i, outline);
        dc.SetBrush(wxBrush(fill, wxBRUSHSTYLE_SOLID));
        dc.SetPen(wxPen(outline, 1, wxPENSTYLE_SOLID));
        dc.DrawRectangle(rect);
        return;
    }
    const int w = rect.width, h = rect.height;
    // The last pixel is at width - 1 and height - 1, so a 20 by 10 patch has its diagonal from
    // (19, 0) to (0, 9). Both triangles contain that diagonal, and the lower right one, drawn
    // second, decides its colour.
    const wxPoint upperLeft[] = {{0, 0}, {w - 1, 0}, {0, h - 1}};
    const wxPoint lowerRight[] = {{w - 1, 0}, {0, h - 1}, {w - 1, h - 1}};
    GetPatchColours(i, fill, outline);
    FillTriangle(dc, fill, outline, upperLeft, rect);
    if (m_ShowCmp)
    {
        // When this step is skipped, fill and outline still hold the reference colours for the
        // second triangle.
        GetCmpColour(i, fill);
        GetCmpOutlineColour(i, outline);
    }
    FillTriangle(dc, fill, outline, lowerRight, rect);
}

void VhwxCmpColorPatchesPane::SetHighlight(int i)
{
    // With only reference colours on show, the inherited highlighting is enough and the swatch is
    // left alone.
    if (m_DiffCount == 0 && !m_ShowCmp)
    {
        VhwxColorPatchesExPane::SetHighlight(i);
        return;
    }
    if (m_CmpCount <= 0 || i == m_Highlight) return;
    const int old = m_Highlight;
    m_Highlight = i;
    RefreshPatch(old);
    RefreshPatch(i);
    Update();
    // Moving off the patches leaves the swatch with the last patch's colours.
    if (i < 0) return;
    if (VhwxColorPane* swatch = FindSwatch())
    {
        wxColour reference, cmp;
        GetPatchColour(i, reference);
        GetCmpColour(i, cmp);
        // The shape is set before the colours because SetColours repaints at once. The reference
        // colour goes in as the fill, which is the upper left half.
        swatch->shape = VhwxColorPane::DiagonalSplit;
        swatch->SetColours(reference, cmp, 10);
    }
}

VhwxColorPane* VhwxCmpColorPatchesPane::FindSwatch()
{
    // The swatch is looked up on every call and no pointer is kept, so it may be created or
    // destroyed independently of this pane. A child with the right id but another type is passed
    // over.
    if (m_SwatchId == 0 || !GetParent()) return nullptr;
    for (wxWindow* child : GetParent()->GetChildren())
        if (child->GetId() == m_SwatchId)
            if (auto* swatch = dynamic_cast<VhwxColorPane*>(child)) return swatch;
    return nullptr;
}
