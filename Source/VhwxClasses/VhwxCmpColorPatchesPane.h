#pragma once

#include "VhwxColorPatchesExPane.h"

#include <vector>

class VhwxColorPane;

// Compares two colour sets patch by patch: each patch is split along its diagonal into the
// reference colour (upper left) and the comparison colour (lower right). Difference colours,
// when given, replace the split by a plain patch. A sibling swatch shows both colours of the
// highlighted patch large.
class VhwxCmpColorPatchesPane : public VhwxColorPatchesExPane
{
public:
    VhwxCmpColorPatchesPane(wxWindow* parent, int id, const wxSize& size, int partner);

    // Window id of a swatch among the parent's children; 0 for none.
    virtual void SetSwatchId(int id);
    // Ignored unless there is one colour per reference patch.
    virtual void SetDiffColors(const VhString& text);
    // Black without difference colours or for an index outside the patches shown.
    virtual void GetDiffColour(int i, wxColour& out);
    virtual void GetDiffOutlineColour(int i, wxColour& out);
    virtual void ClearDiffColors();
    virtual void SetCmpColors(const VhString& text);
    // White for an index outside the patches shown.
    virtual void GetCmpColour(int i, wxColour& out);
    virtual void GetCmpOutlineColour(int i, wxColour& out);
    virtual void ClearCmpColors();
    virtual int GetCmpCount();
    // Off paints both triangles in the reference colour.
    virtual void SetShowCmp(bool show);
    virtual bool GetShowCmp();

    // The smaller of the two sets, so the grid stays empty until both are there.
    int GetCount() override;
    void DrawPatch(wxDC& dc, int i, const wxRect& rect) override;
    void SetHighlight(int i) override;

private:
    VhwxColorPane* FindSwatch();

    std::vector<unsigned char> m_CmpColors;
    int m_CmpCount = 0;
    bool m_ShowCmp = true;
    std::vector<unsigned char> m_DiffColors;
    int m_DiffCount = 0;
    int m_SwatchId = 0;
};
