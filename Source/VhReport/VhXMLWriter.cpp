/*
 * Turns the tables of a report into XML, either as rows filled from a format or, in the extended
 * style, as elements with names of the report's choosing. Text collects in m_RowCells at
 * m_CellIndex, and EndTableCell decides whether to move on, write the finished row or, with flag
 * 16, write the cell at once into an open entry. CloseRunEntry must therefore run before a normal
 * row or the table's end is written. The rest compares and copies the support files that lie
 * beside a report.
 */
#include "VhXMLWriter.h"

#include "VhError.h"
#include "VhSystem.h"

#include <algorithm>
#include <string>
#include <vector>
#include <tinyxml2.h>

VhString VhXMLWriter::EscapeXML(const VhString& text)
{
    std::string out;
    out.reserve(size_t(text.Length()) * 2);
    // The unsigned cast in the loop matters where char is signed: bytes from 0x80 up, as in UTF-8
    // text, would otherwise be negative and be dropped as control bytes.
    for (const char* p = text.CStr(); *p; ++p)
    {
        // Control bytes other than tab and line ends are not allowed in XML 1.0: they are dropped.
        const bool allowed =
            static_cast<unsigned char>(*p) >= 0x20 || *p == '\t' || *p == '\n' || *p == '\r';
        // A character that VhAppendMarkupEntity reports as handled is already in the output and
        // must not be copied again.
        if (!VhAppendMarkupEntity(out, *p) && allowed) out += *p;
    }
    return VhString(out.data(), int32_t(out.size()));
}

namespace
{
constexpr long kXMLFlagSkipFirstCell = 8;
constexpr long kXMLFlagCellsAtOnce = 16;

bool IsXMLNameStart(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool IsXMLNameChar(char c)
{
    return IsXMLNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}
} // namespace

// Works byte by byte, so a letter of several UTF-8 bytes becomes as many underscores. "2nd row"
// becomes "_2nd_row", and an empty name becomes "_", so the result can always stand in a tag.
VhString VhXMLWriter::ElementName(const VhString& name)
{
    std::string out;
    for (const char* p = name.CStr(); *p; ++p)
        out += IsXMLNameChar(*p) ? *p : '_';
    if (out.empty() || !IsXMLNameStart(out[0])) out.insert(out.begin(), '_');
    return VhString(out.c_str());
}

VhString VhXMLWriter::AttributesFromList(const VhString& list)
{
    VhString out;
    const std::string text = list.CStr();
    size_t at = 0;
    while ((at = text.find('"', at)) != std::string::npos)
    {
        // A quoted entry: up to the next quote that no backslash escapes.
        std::string entry;
        size_t end = at + 1;
        for (; end < text.size() && text[end] != '"'; ++end)
        {
            // Steps over the backslash and takes the next character as it is, so an escaped quote
            // does not end the entry. A backslash at the very end of the text is kept.
            if (text[end] == '\\' && end + 1 < text.size()) ++end;
            entry += text[end];
        }
        // After an unclosed last entry this lies beyond the text, where find returns npos, so the
        // entry is still used and the loop ends.
        at = end + 1;
        const size_t equals = entry.find('=');
        // The first '=' divides name and value, so a value may hold more of them. Entries without
        // '=' or without a name are skipped.
        if (equals == std::string::npos || equals == 0) continue;
        out += " " + ElementName(entry.substr(0, equals).c_str()) + "=\"" +
               EscapeXML(entry.substr(equals + 1).c_str()) + "\"";
    }
    return out;
}

void VhXMLWriter::SetOption(const VhString& key, const VhString& value)
{
    if (key.CompareNoCase("Style.XML") == 0) m_Extended = value == "Extended";
    VhDocWriter::SetOption(key, value);
    // Text under a name set inside the cell becomes a child element of that name.
    if (m_InCell &&
        (key == "XML.TagName" || key == "TagName" || key == "XML.CellName" || key == "CellName"))
        m_CellTag = ElementName(value);
}

void VhXMLWriter::Begin()
{
    ClearText();
    m_CellIndex = 0;
    AppendText("<?xml version=\"1.0\" ?>\n"
               "<?xml-stylesheet href=\"report.xsl\" type=\"text/xsl\"?>\n");
    // The name is kept so that End closes the same element even if "DocName" changes meanwhile.
    m_DocName = m_Extended ? ElementName(GetOption("DocName", "doc")) : VhString("doc");
    AppendText("<" + m_DocName +
               (m_Extended ? AttributesFromList(GetOption("AttList", VhString())) : VhString()) +
               ">\n");
    // The root's attributes are not the first table's.
    if (m_Extended) SetOption("AttList", VhString());
}

void VhXMLWriter::End()
{
    AppendText("</" + m_DocName + ">\n");
}

bool VhXMLWriter::IsCellOpen() const
{
    return m_CellIndex >= 0 && m_CellIndex < static_cast<int32_t>(m_RowCells.size());
}

void VhXMLWriter::Text(const VhString& text)
{
    if (!IsCellOpen()) return;
    // Plain cells are stored raw and escaped in WriteRow. Extended cells are escaped here, since
    // they may already hold child elements whose tags must survive.
    if (!m_Extended)
    {
        m_RowCells[size_t(m_CellIndex)] += text;
        return;
    }
    const VhString escaped = EscapeXML(text);
    m_RowCells[size_t(m_CellIndex)] +=
        m_CellTag.IsEmpty() ? escaped : "<" + m_CellTag + ">" + escaped + "</" + m_CellTag + ">";
}

void VhXMLWriter::BeginTable(int32_t columns)
{
    m_TableName = GetOption("TableName", "Table");
    // Without a name the table's cells have nowhere to go and fail.
    m_RowCells.clear();
    if (m_TableName.IsEmpty()) return;
    VhString start = "<" + m_TableName;
    const VhString attributes = GetOption("TableAttributes", VhString());
    if (m_Extended)
        start += AttributesFromList(GetOption("AttList", VhString())) + ">\n";
    else
        start += (attributes.IsEmpty() ? VhString() : " " + attributes) +
                 VhString::Format(" columns=\"%d\">\n", columns);
    AppendText(start);
    m_CellIndex = 0;
    // A negative column count gives a row without cells, so the first BeginTableCell throws
    // instead of asking for a huge allocation.
    m_RowCells.assign(size_t(std::max(columns, 0)), VhString());
    m_CellNames.assign(m_RowCells.size(), VhString());
}

void VhXMLWriter::BeginTableCell()
{
    if (m_CellIndex < 0 || m_CellIndex >= static_cast<int32_t>(m_RowCells.size()))
        VH_THROW_MSG(VhIndexError,
                     VhString::Format("table cell %d outside a table row of %d cells", m_CellIndex,
                                      static_cast<int32_t>(m_RowCells.size()))
                         .CStr());
    m_RowCells[size_t(m_CellIndex)] = VhString();
    if (!m_Extended) return;
    VhString name = GetOption("CellName", VhString());
    // A "CellName" set before the cell wins over the token for this column. Set inside the cell,
    // it names a child element instead, because m_InCell is true by then.
    if (name.IsEmpty()) name = GetOptionToken("CellNames", m_CellIndex, "Cell");
    m_CellNames[size_t(m_CellIndex)] = ElementName(name);
    m_InCell = true;
    m_CellTag = VhString();
}

// An empty cell yields no element at all, so a reader of the XML cannot rely on the position of
// the elements in an entry.
VhString VhXMLWriter::ExtendedCell(int32_t index) const
{
    const VhString& content = m_RowCells[size_t(index)];
    const VhString& name = m_CellNames[size_t(index)];
    return content.IsEmpty() ? VhString() : "<" + name + ">" + content + "</" + name + ">";
}

void VhXMLWriter::CloseRunEntry()
{
    if (m_RunEntryEnd.IsEmpty()) return;
    AppendText(m_RunEntryEnd);
    m_RunEntryEnd = VhString();
    m_RunEntryKey = VhString();
}

void VhXMLWriter::EndTableCell()
{
    m_InCell = false;
    // A cell written at once leaves m_CellIndex where it is and is emptied again, so a run may
    // hold more cells than the table has columns.
    if (m_Extended && IsCellOpen() && (GetOption("Flags", "0").ToLong() & kXMLFlagCellsAtOnce))
    {
        const VhString entry = ElementName(GetOption("EntryName", "Entry"));
        const VhString attributes = AttributesFromList(GetOption("Entry.AttList", VhString()));
        // The key joins entry name and attributes. While it stays the same, cells go into the open
        // entry; a change of either closes that entry and opens another.
        if (m_RunEntryKey != entry + attributes)
        {
            CloseRunEntry();
            AppendText("<" + entry + attributes + ">\n");
            m_RunEntryEnd = "</" + entry + ">\n";
            m_RunEntryKey = entry + attributes;
        }
        const VhString cell = ExtendedCell(m_CellIndex);
        if (!cell.IsEmpty()) AppendText(cell + "\n");
        m_RowCells[size_t(m_CellIndex)] = VhString();
        return;
    }
    // A normal cell ends a pending run first, so that its row does not end up nested inside the
    // run's entry.
    CloseRunEntry();
    if (m_CellIndex + 1 < static_cast<int32_t>(m_RowCells.size()))
    {
        ++m_CellIndex;
        return;
    }
    // Reached at the last column only. A row whose cells are all empty writes nothing, and the
    // index still returns to 0 for the next row.
    bool any = false;
    for (const VhString& cell : m_RowCells)
        any = any || !cell.IsEmpty();
    if (any && !m_TableName.IsEmpty())
    {
        if (m_Extended)
            WriteExtendedRow();
        else
            WriteRow();
    }
    m_CellIndex = 0;
}

void VhXMLWriter::WriteExtendedRow()
{
    const VhString entry = ElementName(GetOption("EntryName", "Entry"));
    const int32_t first = (GetOption("Flags", "0").ToLong() & kXMLFlagSkipFirstCell) ? 1 : 0;
    VhString row = "<" + entry + AttributesFromList(GetOption("Entry.AttList", VhString())) + ">";
    for (int32_t j = first; j < static_cast<int32_t>(m_RowCells.size()); ++j)
        row += ExtendedCell(j);
    AppendText(row + "</" + entry + ">\n");
}

// Builds the default format and offers the names and escaped cells as variables, which a
// "RowFormat" option can use as well: "0", "1" and so on are the cells. Three columns get the
// names key, val and val2 by default.
void VhXMLWriter::WriteRow()
{
    const int32_t n = static_cast<int32_t>(m_RowCells.size());
    VhString format;
    format += "<$RowElementName";
    for (int32_t j = 0; j < n; ++j)
        format += VhString::Format(" $ColElementName%d=\"$%d\"", j, j);
    format += "/>\n";
    VhDataBase values;
    values.SetString("RowElementName", GetOption("RowElementName", "Entry"));
    values.SetString("ColElementName0", GetOption("ColElementName0", "key"));
    values.SetString("ColElementName1", GetOption("ColElementName1", "val"));
    for (int32_t j = 2; j < n; ++j)
        values.SetString(VhString::Format("ColElementName%d", j), VhString::Format("val%d", j));
    for (int32_t j = 0; j < n; ++j)
        values.SetString(VhString::Format("%d", j), EscapeXML(m_RowCells[size_t(j)]));
    VhString row = VhSubstituteVariables(GetOption("RowFormat", format), values, false);
    // Ends the row with exactly one added line feed if it has none. The empty test comes first
    // because Length() - 1 would otherwise be -1.
    if (row.IsEmpty() || row.CStr()[row.Length() - 1] != '\n') row += '\n';
    AppendText(row);
}

void VhXMLWriter::EndTable()
{
    // The open entry belongs inside the table, so it is closed before the table's own tag.
    // Clearing the cells then makes Text drop whatever follows.
    CloseRunEntry();
    m_RowCells.clear();
    if (!m_TableName.IsEmpty()) AppendText("</" + m_TableName + ">\n");
    m_TableName = VhString();
}

void VhXMLWriter::NewPage(int32_t) {}

void VhXMLWriter::Link(const VhString&, const VhString& text)
{
    Text(text);
}

VhString VhXMLAttribute(const VhString& name, const VhString& value)
{
    return (name + "=" + value).Quoted();
}

VhString VhXMLAttributeInt(const VhString& name, int32_t value)
{
    return VhXMLAttribute(name, VhString::Format("%d", value));
}

namespace
{
// The dotted integer parts of the root's "version"; false when the file is missing or no XML.
bool ReadVersion(const VhFileSpec& file, std::vector<int32_t>& parts)
{
    tinyxml2::XMLDocument document;
    if (document.LoadFile(file.GetNativePath().CStr()) != tinyxml2::XML_SUCCESS) return false;
    const tinyxml2::XMLElement* root = document.RootElement();
    const char* version = root ? root->Attribute("version") : nullptr;
    VhRefArray<VhString> tokens;
    VhString(version ? version : "").Split(tokens, '.');
    for (int32_t i = 0; i < tokens.GetCount(); ++i)
        parts.push_back(tokens[i].ToLong());
    return true;
}
} // namespace

bool VhIsSupportFileCurrent(const VhFileSpec& applicationCopy, const VhFileSpec& reportCopy)
{
    std::vector<int32_t> installed;
    if (!ReadVersion(reportCopy, installed)) return false;
    std::vector<int32_t> shipped;
    // The result may be ignored: a program copy that cannot be read leaves no parts and counts as
    // version 0, so it does not replace a readable copy.
    ReadVersion(applicationCopy, shipped);
    // Missing parts count as 0, so 1.2 and 1.2.0 are equal.
    const size_t n = std::max(installed.size(), shipped.size());
    installed.resize(n, 0);
    shipped.resize(n, 0);
    // Compares part by part as numbers, so 1.10 is newer than 1.9.
    return installed >= shipped;
}

void VhInstallReportSupportFile(VhDocWriter* writer, const VhString& fileName,
                                const VhFileSpec& reportFile)
{
    if (!writer || !writer->CastTo("VhXMLWriter")) return;
    const VhFileSpec applicationCopy(fileName, VhFolderKindProgram);
    VhFileSpec target;
    target.SetDirAndName(reportFile.GetDirectory(), fileName);
    if (!VhSystem::FileExists(target) || !VhIsSupportFileCurrent(applicationCopy, target))
        VhSystem::CopyFile(applicationCopy, target);
}
