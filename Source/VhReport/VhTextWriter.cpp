/*
 * Collects a plain-text report in the base class's text and lays a table out only once it is
 * complete. While a table is open, text goes to the cell at m_CellIndex; EndTable then measures
 * the stored cells and appends them row by row. A cell therefore needs BeginTableCell before its
 * text and EndTableCell after it.
 */
#include "VhTextWriter.h"

#include "VhError.h"

#include <algorithm>
#include <string>

VhString VhTextWriter::GetText() const
{
    return m_Text.ConvertLineEnds("\r\n");
}

void VhTextWriter::Begin()
{
    ClearText();
    m_InTable = false;
    m_Columns = 0;
    m_CellIndex = 0;
}

void VhTextWriter::End() {}

VhString& VhTextWriter::Cell(int32_t index)
{
    // EndTableCell moves m_CellIndex on before the next cell exists, so text written between two
    // cells fails here instead of joining a neighbour.
    if (index < 0 || index >= static_cast<int32_t>(m_Cells.size()))
        VH_THROW_MSG(VhIndexError, VhString::Format("table cell %d is not open (%d begun)", index,
                                                    static_cast<int32_t>(m_Cells.size()))
                                       .CStr());
    return m_Cells[static_cast<size_t>(index)];
}

void VhTextWriter::Text(const VhString& text)
{
    if (m_InTable)
        Cell(m_CellIndex) += text;
    else
        AppendText(text);
}

void VhTextWriter::BeginTable(int32_t columns)
{
    if (columns < 1)
        VH_THROW_MSG(VhArgErr, VhString::Format("table of %d columns", columns).CStr());
    m_InTable = true;
    m_Columns = columns;
    m_CellIndex = 0;
    m_Cells.clear();
}

void VhTextWriter::BeginTableCell()
{
    m_Cells.emplace_back();
}

void VhTextWriter::EndTableCell()
{
    ++m_CellIndex;
}

void VhTextWriter::EndTable()
{
    if (!m_InTable) return;
    const bool useTab = GetOption("UseTab", VhString()).ToBool();
    // The divisor is at least 1, as BeginTable refuses less before it opens a table. Seven
    // finished cells in 3 columns give 2 rows.
    const int32_t rows = m_CellIndex / m_Columns;
    // Sized only when a whole row of cells exists: the declared count alone comes from the caller
    // or a recording and may be anything.
    std::vector<int32_t> widths(rows > 0 ? static_cast<size_t>(m_Columns) : 0, 0);
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < m_Columns; ++c)
            widths[size_t(c)] = std::max(widths[size_t(c)], Cell(r * m_Columns + c).Length() + 2);
    m_InTable = false;
    for (int32_t r = 0; r < rows; ++r)
    {
        for (int32_t c = 0; c < m_Columns; ++c)
        {
            const VhString text = Cell(r * m_Columns + c);
            AppendText(text);
            if (c + 1 == m_Columns) continue;
            // With a longest cell of 9 the column is 11 wide, so a cell of 5 is followed by 6
            // blanks.
            AppendText(useTab ? VhString("\t")
                              : RepeatChar(' ', std::max(2, widths[size_t(c)] - text.Length())));
        }
        AppendText("\n");
    }
}

void VhTextWriter::NewPage(int32_t) {}

void VhTextWriter::Link(const VhString&, const VhString& text)
{
    Text(text);
}

VhString VhTextWriter::RepeatChar(char c, int32_t n)
{
    if (n <= 0) return VhString();
    return VhString(std::string(size_t(n), c).c_str());
}
