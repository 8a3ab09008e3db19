/*
 * Keeps the nested state of a PDF page: saved cursor positions, text areas, optional-content
 * layers and blocks recorded for later placement. Areas and blocks work by moving the shared
 * cursor and changing what the edge methods or the page text refer to, so each Begin needs its End
 * in reverse order. Layers may also end out of order. Text objects are closed before a layer mark
 * or a block's transform is written. At document output, the layers gathered on the way are
 * declared in the catalog.
 */
#include "PDFObj.h"
#include "PDFDoc.h"
#include "VhError.h"
#include "VhIntern.h"
#include "VhPDFWriter.h"

void VhPDFWriter::PushPosition()
{
    m_PositionStack.push_back(m_CursorX);
    m_PositionStack.push_back(m_CursorY);
}

// Takes the two values off in the reverse of the order PushPosition put them on: y first, then x.
void VhPDFWriter::PopPosition()
{
    if (m_PositionStack.size() < 2) VH_THROW_MSG(VhIndexError, "no saved position to return to");
    m_CursorY = m_PositionStack.back();
    m_PositionStack.pop_back();
    m_CursorX = m_PositionStack.back();
    m_PositionStack.pop_back();
}

// Negative arguments are codes, resolved against the edges in force before the new area is pushed,
// so a nested area is placed within its parent. Height -7 together with y -4 takes all the space
// from the cursor down to the bottom edge.
void VhPDFWriter::BeginArea(double width, double height, double x, double y)
{
    EndText();
    const double left = LeftEdge(), right = RightEdge();
    if (width == -1) width = Trunc(right + 0.5 - left);
    if (y == -4 && height == -7) height = m_CursorY - BottomEdge();
    // An x of 0 or more is an offset from the left edge; -1 centres, -2 aligns left, -3 aligns
    // right and -4 starts at the cursor. With edges 50 and 550 and width 200, centring gives
    // Trunc(200.5) = 200.
    if (x >= 0)
        x = left + x;
    else if (x == -1)
        x = Trunc((right - left - width) / 2 + left + 0.5);
    else if (x == -2)
        x = Trunc(left + 0.5);
    else if (x == -3)
        x = Trunc(right + 0.5 - width);
    else if (x == -4)
        x = m_CursorX;
    // Only an outermost area placed at the cursor moves to a new page when it does not fit. A new
    // PDF page starts with the default graphics state, so the colours have to be set again.
    if (y == -4 && BottomEdge() > m_CursorY - height && m_AreaStack.empty())
    {
        BreakPage(-1);
        ForceColors();
    }
    if (y == -4)
        y = m_CursorY - height;
    else if (y == -6)
        y = TopEdge() - height;
    else if (y == -5)
        y = BottomEdge();
    else if (y >= 0)
        y = BottomEdge() + y;
    // From here on the edge methods answer for this area, which is why the cursor is set after the
    // push.
    m_AreaStack.push_back(VhPDFArea{x, x + width, y + height, y});
    m_CursorX = LeftEdge();
    m_CursorY = TopEdge();
    m_PathPending = false;
}

// Mode 0 leaves the cursor at the area's top left and mode 1 at its top right, for content beside
// it. Modes 2 and 3 continue below at the enclosing left edge, 2 with an extra line advance. Any
// other mode leaves the area open.
void VhPDFWriter::EndArea(int32_t mode)
{
    EndText();
    if (mode < 0 || mode > 3) return;
    if (m_AreaStack.empty()) VH_THROW_MSG(VhIndexError, "no text area to end");
    const VhPDFArea area = m_AreaStack.back();
    m_AreaStack.pop_back();
    if (mode == 0 || mode == 1)
    {
        m_CursorX = mode == 0 ? area.left : area.right;
        m_CursorY = area.top;
        return;
    }
    m_CursorY = area.bottom;
    m_CursorX = LeftEdge();
    if (mode == 2) AdvanceLine();
}

// Interning gives equal ids the same pointer, so the layer methods compare pointers instead of
// text. Names that differ only in replaced characters share one layer: "A B" and "A/B" both become
// "A_B".
const char* VhPDFWriter::LayerId(const VhString& name)
{
    VhString id = name;
    for (const char c : {' ', '(', ')', '[', ']', '/'})
        id = id.ReplaceChar(c, '_');
    return VhInternString(id, true);
}

void VhPDFWriter::OpenLayerMark(const char* id)
{
    Emit(VhString("/OC /") + id + " BDC\n");
}

void VhPDFWriter::BeginLayer(const VhString& name)
{
    const char* const id = LayerId(name);
    for (const char* open : m_OpenLayers)
        if (open == id) return;
    bool known = false;
    for (const auto& layer : m_Layers)
        known = known || layer.first == id;
    // The first display name seen for an id is kept.
    if (!known) m_Layers.emplace_back(id, name);
    // Marked content and text objects nest: the layer starts outside any text object.
    EndText();
    OpenLayerMark(id);
    m_OpenLayers.push_back(id);
}

void VhPDFWriter::EndLayer(const VhString& name)
{
    if (name.IsEmpty())
    {
        if (m_OpenLayers.empty()) VH_THROW_MSG(VhIndexError, "no layer to end");
        EndText();
        m_OpenLayers.pop_back();
        Emit("EMC\n");
        return;
    }
    const char* const id = LayerId(name);
    size_t position = 0;
    while (position < m_OpenLayers.size() && m_OpenLayers[position] != id)
        ++position;
    if (position == m_OpenLayers.size()) return;
    // EMC closes the innermost mark, so the layers opened after this one must be closed too and
    // then opened again. Ending A while A, B and C are open writes three EMC, then new marks for B
    // and C.
    EndText();
    for (size_t i = position; i < m_OpenLayers.size(); ++i)
        Emit("EMC\n");
    m_OpenLayers.erase(m_OpenLayers.begin() + std::ptrdiff_t(position));
    for (size_t i = position; i < m_OpenLayers.size(); ++i)
        OpenLayerMark(m_OpenLayers[i]);
}

// Leaves m_OpenLayers untouched, since ReopenLayers reads it to restore the same nesting on the
// next page.
void VhPDFWriter::CloseLayersForPage()
{
    for (size_t i = 0; i < m_OpenLayers.size(); ++i)
        Emit("EMC\n");
}

void VhPDFWriter::ReopenLayers()
{
    for (const char* id : m_OpenLayers)
        OpenLayerMark(id);
}

VhPDFBlock* VhPDFWriter::RecordingBlock()
{
    if (m_Blocks.empty() || !m_Blocks.back().recording) return nullptr;
    return &m_Blocks.back();
}

void VhPDFWriter::BeginBlock(const VhString& name)
{
    PushPosition();
    EndText();
    // The current page is set aside even inside a text area, so EndBlock always gets it back;
    // the scratch page has no header or footer.
    m_BlockPages.push_back(SavedPage{m_LastStroke, m_LastFill, m_LastAlpha, m_PageEmpty});
    m_Pages.push_back(GetText());
    ClearText();
    m_Blocks.push_back(VhPDFBlock{true, name, 0.0, 0.0, VhString(), {}, {}});
    m_CursorX = LeftEdge();
    m_CursorY = TopEdge();
    m_LastStroke = m_LastFill = m_LastAlpha = VhString();
    m_PageEmpty = true;
}

void VhPDFWriter::EndBlock()
{
    VhPDFBlock* const block = RecordingBlock();
    if (!block || m_BlockPages.empty()) VH_THROW_MSG(VhIndexError, "no block to end");
    StrokePendingPath();
    EndText();
    const double top = TopEdge(), left = LeftEdge(), right = RightEdge();
    // The height is what the cursor moved down on the scratch page, so it must be read before
    // PopPosition. With the top at 800 and the cursor at 650 it is 150, and the translation by
    // -650 puts the content at 0 to 150.
    block->height = top - m_CursorY;
    block->width = right - left;
    block->content =
        VhString::Format("q 1 0 0 1 %.2f %.2f cm\n", -left, -m_CursorY) + GetText() + "Q\n";
    block->recording = false;
    ClearText();
    AppendText(m_Pages.back());
    m_Pages.pop_back();
    const SavedPage saved = m_BlockPages.back();
    m_BlockPages.pop_back();
    m_LastStroke = saved.lastStroke;
    m_LastFill = saved.lastFill;
    m_LastAlpha = saved.lastAlpha;
    m_PageEmpty = saved.pageEmpty;
    PopPosition();
    // A named block stays stored for later placing. An unnamed one is placed at the restored
    // cursor at once and then dropped.
    if (!block->name.IsEmpty()) return;
    PlaceBlock(VhString());
    m_Blocks.pop_back();
}

void VhPDFWriter::PlaceBlock(const VhString& name)
{
    const VhPDFBlock* found = nullptr;
    for (auto block = m_Blocks.rbegin(); block != m_Blocks.rend() && !found; ++block)
        if (!block->recording && block->name == name) found = &*block;
    if (!found) return;
    // A copy, because a pointer into m_Blocks would dangle if the vector grew during the page
    // break.
    const VhPDFBlock block = *found;
    StrokePendingPath();
    EndText();
    if (BottomEdge() > m_CursorY - block.height) BreakPage(-1);
    // Computed after the possible page break, which moves the cursor. With the top at 800 and the
    // cursor at 500 the shift is 300, so a label recorded at y 700 lands at 400.
    const double shift = TopEdge() - m_CursorY;
    for (VhPDFLabel label : block.labels)
    {
        // m_Pages holds the finished pages, so its size is the 0-based index of the page being
        // written.
        label.page = GetPageCount();
        label.y -= Trunc(shift);
        bool replaced = false;
        for (VhPDFLabel& existing : m_Labels)
            if (existing.name == label.name)
            {
                // Label names stay unique: placing a block again moves its labels to the newest
                // place, whereas its link areas are added for each placement.
                existing = label;
                replaced = true;
            }
        if (!replaced) m_Labels.push_back(label);
    }
    for (VhPDFLinkArea link : block.links)
    {
        link.page = GetPageCount();
        link.top -= shift;
        link.bottom -= shift;
        m_Links.push_back(link);
    }
    // Combines with the block's own translation to the origin; the Q after the content ends this
    // outer one.
    Emit(VhString::Format("q 1 0 0 1 %.2f %.2f cm\n", LeftEdge(), m_CursorY - block.height));
    Emit(block.content + "Q\n");
    m_PageEmpty = false;
    m_CursorY -= block.height;
}

void VhPDFWriter::WriteOCProperties(PDFDoc* document,
                                    const std::map<std::string, PDFObj>& memberships)
{
    if (m_Layers.empty() || !document) return;
    const char* const ocgsKey = VhIntern("OCGs", true);
    const int32_t n = int32_t(m_Layers.size());
    const PDFObj ocgs = document->NewArray(false, n);
    for (int32_t i = 0; i < n; ++i)
    {
        const auto found = memberships.find(m_Layers[size_t(i)].first);
        if (found == memberships.end())
            VH_THROW_MSG(
                VhNotFound,
                (VhString("no membership for the layer ") + m_Layers[size_t(i)].first).CStr());
        // Entry i of this array belongs to layer i, which the order list below relies on.
        ocgs.ArrayAppend(found->second.DictLookup(ocgsKey));
    }
    const PDFObj props = document->NewDict(false);
    props.DictSet(ocgsKey, ocgs, true);
    // A name shared by two groups is listed once, where it first appeared, with the later group.
    std::vector<std::pair<std::string, int32_t>> order;
    for (int32_t j = 0; j < n; ++j)
    {
        VhString bytes;
        const PDFObj name = ocgs.ArrayGet(j).DictLookup(VhIntern("Name", true));
        if (name.GetType() == PDFObjString) name.GetString(bytes);
        bool listed = false;
        for (auto& entry : order)
            if (entry.first == bytes.CStr())
            {
                // With groups named A, B, A the list becomes A with index 2, then B with index 1.
                entry.second = j;
                listed = true;
            }
        if (!listed) order.emplace_back(bytes.CStr(), j);
    }
    const PDFObj orderArray = document->NewArray(false, int32_t(order.size()));
    for (const auto& entry : order)
        orderArray.ArrayAppend(ocgs.ArrayGet(entry.second));
    const PDFObj view = document->NewDict(false);
    view.DictSet(VhIntern("Order", true), orderArray, true);
    props.DictSet(VhIntern("D", true), view, true);
    document->GetRoot().DictSet(VhIntern("OCProperties", true), props, true);
}
