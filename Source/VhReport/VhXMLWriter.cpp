#include "VhXMLWriter.h"

#include "VhError.h"
#include "VhSystem.h"

#include <algorithm>
#include <string>
#include <vector>
#include <tinyxml2.h>

void* VhXMLWriter::CastTo(const char* name)
{
    if (VhStrEqual(name, "VhXMLWriter")) return this;
    return VhDocWriter::CastTo(name);
}

const char* VhXMLWriter::ClassName() const
{
    return "VhXMLWriter";
}

VhString VhXMLWriter::EscapeXML(const VhString& text)
{
    std::string out;
    out.reserve(size_t(text.Length()) * 2);
    for (const char* p = text.CStr(); *p; ++p)
    {
        // Control bytes other than tab and line ends are not allowed in XML 1.0: they are dropped.
        const bool allowed =
            static_cast<unsigned char>(*p) >= 0x20 || *p == '\t' || *p == '\n' || *p == '\r';
        if (!VhAppendMarkupEntity(out, *p) && allowed) out += *p;
    }
    return VhString(out.data(), int32_t(out.size()));
}

void VhXMLWriter::Begin()
{
    ClearText();
    m_CellIndex = 0;
    AppendText("<?xml version=\"1.0\" ?>\n"
               "<?xml-stylesheet href=\"report.xsl\" type=\"text/xsl\"?>\n"
               "<doc>\n");
}

void VhXMLWriter::End()
{
    AppendText("</doc>\n");
}

void VhXMLWriter::Text(const VhString& text)
{
    if (m_CellIndex >= 0 && m_CellIndex < static_cast<int32_t>(m_RowCells.size()))
        m_RowCells[size_t(m_CellIndex)] += text;
}

void VhXMLWriter::BeginTable(int32_t columns)
{
    m_TableName = GetOption("TableName", "Table");
    // Without a name the table's cells have nowhere to go and fail.
    m_RowCells.clear();
    if (m_TableName.IsEmpty()) return;
    VhString start = "<" + m_TableName;
    const VhString attributes = GetOption("TableAttributes", VhString());
    if (!attributes.IsEmpty()) start += " " + attributes;
    AppendText(start + VhString::Format(" columns=\"%d\">\n", columns));
    m_CellIndex = 0;
    m_RowCells.assign(size_t(std::max(columns, 0)), VhString());
}

void VhXMLWriter::BeginTableCell()
{
    if (m_CellIndex < 0 || m_CellIndex >= static_cast<int32_t>(m_RowCells.size()))
        VH_THROW_MSG(VhIndexError,
                     VhString::Format("table cell %d outside a table row of %d cells", m_CellIndex,
                                      static_cast<int32_t>(m_RowCells.size()))
                         .CStr());
    m_RowCells[size_t(m_CellIndex)] = VhString();
}

void VhXMLWriter::EndTableCell()
{
    if (m_CellIndex + 1 < static_cast<int32_t>(m_RowCells.size()))
    {
        ++m_CellIndex;
        return;
    }
    bool any = false;
    for (const VhString& cell : m_RowCells)
        any = any || !cell.IsEmpty();
    if (any && !m_TableName.IsEmpty()) WriteRow();
    m_CellIndex = 0;
}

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
    if (row.IsEmpty() || row.CStr()[row.Length() - 1] != '\n') row += '\n';
    AppendText(row);
}

void VhXMLWriter::EndTable()
{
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
    ReadVersion(applicationCopy, shipped);
    // Missing parts count as 0, so 1.2 and 1.2.0 are equal.
    const size_t n = std::max(installed.size(), shipped.size());
    installed.resize(n, 0);
    shipped.resize(n, 0);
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
