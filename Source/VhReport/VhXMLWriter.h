#pragma once

#include "VhDocWriter.h"

#include <vector>

// XML reports carry only the tables: each table an element named by "TableName", each row with a
// non-empty cell one element built from "RowFormat" (by default <Entry key="" val="" val2=""/>).
// The document names the style sheet "report.xsl".
class VhXMLWriter : public VhDocWriter
{
public:
    void* CastTo(const char* name) override;
    const char* ClassName() const override;

    void Begin() override;
    void End() override;
    // Reaches the open cell; dropped outside one.
    void Text(const VhString& text) override;
    void BeginTable(int32_t columns) override;
    // VhIndexError without an open table of a non-empty name.
    void BeginTableCell() override;
    void EndTableCell() override;
    void EndTable() override;
    void NewPage(int32_t space) override;
    void Link(const VhString& target, const VhString& text) override;

    // '"', '&', '<' and '>' to their entities; control bytes XML 1.0 forbids (all but tab, line
    // feed and carriage return) are dropped, so every report parses.
    static VhString EscapeXML(const VhString& text);

private:
    void WriteRow();

    VhString m_TableName;
    int32_t m_CellIndex = 0;
    std::vector<VhString> m_RowCells;
};

// name="value" with '"' and '\' inside escaped by a backslash, for attribute-list options.
VhString VhXMLAttribute(const VhString& name, const VhString& value);
VhString VhXMLAttributeInt(const VhString& name, int32_t value);

// Copies the support file (a schema or style sheet) from the program folder next to the report,
// unless the copy already there is current. Only XML writers need one.
void VhInstallReportSupportFile(VhDocWriter* writer, const VhString& fileName,
                                const VhFileSpec& reportFile);
// True when the copy next to the report may stay: it parses and the dotted integer parts of its
// root's "version" are not below those of the program's copy.
bool VhIsSupportFileCurrent(const VhFileSpec& applicationCopy, const VhFileSpec& reportCopy);
