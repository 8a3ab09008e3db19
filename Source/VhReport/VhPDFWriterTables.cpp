/*
 * Collects table cells and draws them one row at a time. BeginTable fixes the column widths and
 * the top; cells then gather text or a recording, and once m_ColumnCount cells are there,
 * LayoutTableRow draws them and moves m_TableBottom down. While m_InTable is set, Text stores
 * instead of drawing, so the flag is cleared around the drawing of a cell. EndTable puts the
 * cursor below the table for the running text.
 */
#include "VhError.h"
#include "VhPDFWriter.h"

#include <algorithm>

namespace
{
bool IsNumber(const VhString& token)
{
    const char c = token.IsEmpty() ? 0 : token.GetAt(0);
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.';
}
} // namespace

void VhPDFWriter::BeginTable(int32_t columns)
{
    // The widths are shares of the table width: no columns would divide by zero.
    if (columns < 1)
        VH_THROW_MSG(VhArgErr, VhString::Format("a table of %d columns", columns).CStr());
    EndText();
    const double left = LeftEdge(), right = RightEdge();
    const int32_t tableWidth =
        GetOption("TableWidth", VhString::Format("%d", Trunc(right - left))).ToLong();
    VhRefArray<VhString> tokens;
    GetOption("CellWidths", "").Tokenize(tokens);
    m_CellWidths.assign(size_t(columns), 0);
    int32_t given = 0;
    // Widths come from CellWidths while it lasts; the columns left over share the rest equally.
    // With a table width of 400, four columns and "100 60", the last two get (400 - 160) / 2 =
    // 120. The division drops a remainder: 100 over three columns gives 33 each.
    for (int32_t c = 0; c < columns; ++c)
    {
        if (c < tokens.GetCount())
        {
            m_CellWidths[size_t(c)] = tokens.GetAt(c).ToLong();
            given += m_CellWidths[size_t(c)];
            continue;
        }
        const int32_t share = (tableWidth - given) / (columns - c);
        std::fill(m_CellWidths.begin() + c, m_CellWidths.end(), share);
        break;
    }
    m_TableX = Trunc(left + 0.5);
    // The cursor is a baseline, so the table starts one text size above it: at 710 for a cursor at
    // 700 and size 10.
    m_RowTop = m_TableBottom = GetOption("TextSize", "10").ToLong() + Trunc(m_CursorY);
    m_RowIndex = 0;
    m_ColumnCount = columns;
    m_InTable = true;
    ClearRow();
}

// The three vectors run in parallel, one element per cell, and must be emptied together.
void VhPDFWriter::ClearRow()
{
    m_RowTexts.clear();
    m_RowRecordings.clear();
    m_RowColors.clear();
}

void VhPDFWriter::ContinueTableIfFull()
{
    // The table moves to a new page only between rows. With a bottom edge of 50, a table bottom at
    // 62 and a minimum height of 13, the next row would end at 49, so the page is changed.
    // BeginTable then reads the options again and restarts m_RowIndex, so the first row there
    // counts as row 0.
    if (!m_RowTexts.empty()) return;
    const int32_t minimum = GetOption("TableCellHeightFactor", "1").ToLong() *
                            GetOption("TableCellHeight", "13").ToLong();
    if (m_TableBottom - minimum >= BottomEdge()) return;
    EndTable();
    BreakPage(-1);
    BeginTable(m_ColumnCount);
}

void VhPDFWriter::AddTableCell(VhDocWriterRecorder* recording, bool release)
{
    ContinueTableIfFull();
    m_RowTexts.emplace_back();
    m_RowRecordings.emplace_back(recording, release);
    const VhString even = GetOption("TableCellColorEven", ""),
                   odd = GetOption("TableCellColorOdd", "");
    // TableCellColor overrides the alternating colours; the first row, index 0, is even.
    m_RowColors.push_back(GetOption("TableCellColor", m_RowIndex % 2 == 0 ? even : odd));
}

void VhPDFWriter::BeginTableCell()
{
    AddTableCell(nullptr, false);
}

void VhPDFWriter::EndTableCell()
{
    // Earlier cells of a row are just kept: the layout needs the whole row, as the tallest cell
    // sets its height.
    if (int32_t(m_RowTexts.size()) != m_ColumnCount) return;
    LayoutTableRow();
    ClearRow();
}

void VhPDFWriter::RecordedTableCell(VhDocWriterRecorder* recording, bool release)
{
    // Held at once, so a recording handed over is not lost when the page check fails.
    const VhObjectPtr<VhDocWriterRecorder> hold(recording, release);
    // The reference handed over already belongs to hold, so the row takes the recording with
    // false; passing release again would hand it over twice.
    AddTableCell(recording, false);
    EndTableCell();
}

void VhPDFWriter::EndTable()
{
    if (!m_InTable) return;
    EndText();
    m_CursorY = m_TableBottom;
    m_InTable = false;
    // Closes the outer frame at the bottom, since RowFrame draws bottom lines only with
    // TableCellBorderH on.
    if (GetOption("TableBorder", "1").ToLong() == 1)
    {
        int32_t width = 0;
        for (int32_t c = 0; c < m_ColumnCount && c < int32_t(m_CellWidths.size()); ++c)
            width += m_CellWidths[size_t(c)];
        Emit(VhString::Format("q 0 0 0 RG 0.5 w %.1f %.1f m %.1f %.1f l s Q\n", double(m_TableX),
                              m_CursorY, double(m_TableX + width), m_CursorY));
    }
    AdvanceLine();
}

void VhPDFWriter::LayoutTableRow()
{
    if (m_ColumnCount < 1) VH_THROW_MSG(VhArgErr, "a table row without columns");
    const size_t columns = size_t(m_ColumnCount);
    if (m_CellWidths.size() < columns || m_RowTexts.size() < columns ||
        m_RowColors.size() < columns || m_RowRecordings.size() < columns)
        VH_THROW_MSG(VhIndexError,
                     VhString::Format("a table row of %d cells", m_ColumnCount).CStr());
    const int32_t h = GetOption("TableCellHeight", "13").ToLong();
    const int32_t factor = GetOption("TableCellHeightFactor", "1").ToLong();
    const VhString borderText = GetOption("TableBorder", "1");
    const int32_t border = borderText.ToLong();
    const int32_t borderH = GetOption("TableCellBorderH", borderText).ToLong();
    const int32_t borderV = GetOption("TableCellBorderV", borderText).ToLong();
    EndText();
    // The row's height is known only after its cells are drawn, yet the frame must come earlier in
    // the content, or its fill would cover the text. So the position is kept here and the frame
    // inserted at it afterwards.
    const int32_t start = GetText().Length();
    m_RowTop = m_TableBottom;
    m_TableBottom -= factor * h;
    int32_t x = m_TableX;
    for (size_t c = 0; c < columns; ++c)
    {
        ApplyColor(false, true);
        ApplyAlpha(false);
        SaveState();
        const VhString bold = GetOption(VhString::Format("Col%d.Bold", int32_t(c + 1)), "");
        if (!bold.IsEmpty()) SetOption("Bold", bold);
        SetOption("Align",
                  GetOptionToken("CellAlign", int32_t(c), border == 1 ? "Center" : "Left"));
        // The cell's area runs from the row top down to the bottom edge of the page area.
        BeginArea(m_CellWidths[c], m_RowTop - BottomEdge(), x - LeftEdge(), 0);
        m_InTable = false;
        const int32_t textSize = GetOption("TextSize", "10").ToLong();
        // With h 13 and text size 10 the pad is 2, so under a row top of 700 the first baseline is
        // 689.
        const int32_t pad = Trunc((h - textSize) * 0.5 + 0.5);
        m_CursorY = m_RowTop - h + pad;
        const double first = m_CursorY;
        try
        {
            if (m_RowRecordings[c].Get())
                m_RowRecordings[c]->Replay(this);
            else if (GetOption("TableNoLineBreak", "0").ToLong() > 0)
                Text(FitLinesToWidth(m_RowTexts[c], m_CellWidths[c]));
            else
                Text(m_RowTexts[c]);
        }
        catch (...)
        {
            // The cell's state and area are undone before the error leaves, or later text would be
            // set with them.
            m_InTable = true;
            RestoreState();
            EndArea(0);
            throw;
        }
        // How far the cursor sank below the first baseline: two more lines of 12 give 24. With a
        // row top of 700 and h 13 the row then ends at 663, unless another cell reaches lower.
        const int32_t used = Trunc(first - m_CursorY);
        m_InTable = true;
        RestoreState();
        EndArea(0);
        m_TableBottom = std::min(m_TableBottom, m_RowTop - h - used);
        x += m_CellWidths[c];
    }
    InsertText(start, RowFrame(border, borderH, borderV));
    ++m_RowIndex;
}

VhString VhPDFWriter::RowFrame(int32_t border, int32_t borderH, int32_t borderV) const
{
    VhString frame;
    double x = m_TableX;
    // height is negative, so the rectangles extend downward from the row top.
    const double top = m_RowTop, bottom = m_TableBottom, height = bottom - top;
    for (int32_t c = 0; c < m_ColumnCount; ++c)
    {
        const double w = m_CellWidths[size_t(c)];
        const VhString& color = m_RowColors[size_t(c)];
        if (!color.IsEmpty())
        {
            VhRefArray<VhString> rgb;
            color.Tokenize(rgb);
            if (rgb.GetCount() < 3 || !IsNumber(rgb.GetAt(0)) || !IsNumber(rgb.GetAt(1)) ||
                !IsNumber(rgb.GetAt(2)))
                VH_THROW_MSG(VhArgErr, ("table cell colour \"" + color + "\"").CStr());
            // Components run from 0 to 255 and PDF wants 0 to 1: "255 128 0" becomes 1.000 0.502
            // 0.000.
            frame += VhString::Format("q %.3f %.3f %.3f rg\n", rgb.GetAt(0).ToDouble() / 255,
                                      rgb.GetAt(1).ToDouble() / 255, rgb.GetAt(2).ToDouble() / 255);
            frame += VhString::Format("%.1f %.1f %.1f %.1f re f Q\n", x, top, w, height);
        }
        // TableBorder 1 draws the outer edges even with the cell borders off; TableBorder 0 draws
        // no lines at all, whatever the cell borders say.
        const bool topLine = (m_RowIndex == 0 && border == 1) || borderH != 0;
        const bool bottomLine = borderH != 0;
        const bool leftLine = (c == 0 && border == 1) || borderV != 0;
        const bool rightLine = (c == m_ColumnCount - 1 && border == 1) || borderV != 0;
        if (border != 0)
        {
            frame += "q 0 0 0 RG 0.5 w ";
            if (topLine && bottomLine && leftLine && rightLine)
                frame += VhString::Format("%.1f %.1f %.1f %.1f re s\n", x, top, w, height);
            else
            {
                const auto line = [&](double x1, double y1, double x2, double y2)
                { frame += VhString::Format("%.1f %.1f m %.1f %.1f l s\n", x1, y1, x2, y2); };
                if (topLine) line(x, top, x + w, top);
                if (bottomLine) line(x, bottom, x + w, bottom);
                if (leftLine) line(x, top, x, bottom);
                if (rightLine) line(x + w, top, x + w, bottom);
            }
            frame += " Q\n";
        }
        x += w;
    }
    return frame;
}
