#pragma once

#include "VhDocWriter.h"

#include <vector>

// XML reports carry only the tables: each table an element named by "TableName", each row with a
// non-empty cell one element built from "RowFormat" (by default <Entry key="" val="" val2=""/>).
// The document names the style sheet "report.xsl".
// With the style option "Style.XML" = "Extended" at Begin the root is named by "DocName" and
// every element carries names of the report's choosing: the table "TableName" with the attributes
// of "AttList", each row an element "EntryName" with those of "Entry.AttList" holding one element
// per non-empty cell ("CellName", else the row's token of "CellNames"), text written under a
// "TagName" set in the cell (or a "CellName" changed in it) as a child element of that name.
// "Flags" bit 8 leaves a row's first cell out of its entry; bit 16 writes cells at once, one
// entry for the run of cells with the same entry name and attributes. Attribute lists are the
// quoted name=value entries of VhXMLAttribute, written with XML-escaped values.
class VhXMLWriter : public VhDocWriter
{
public:
    VH_CAST_CLASS(VhXMLWriter, VhDocWriter)

    // Notes "Style.XML" and the names a cell's text goes under.
    void SetOption(const VhString& key, const VhString& value) override;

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

    // The attributes of a list of VhXMLAttribute entries, each with a leading blank.
    static VhString AttributesFromList(const VhString& list);
    // Characters a name may not hold become '_', and one that cannot start a name gets '_'
    // before it.
    static VhString ElementName(const VhString& name);

private:
    void WriteRow();
    void WriteExtendedRow();
    VhString ExtendedCell(int32_t index) const;
    void CloseRunEntry();
    bool IsCellOpen() const;

    VhString m_TableName;
    int32_t m_CellIndex = 0;
    std::vector<VhString> m_RowCells;
    bool m_Extended = false;
    VhString m_DocName;
    // Per cell of the row: its element name and its content as XML.
    std::vector<VhString> m_CellNames;
    bool m_InCell = false;
    VhString m_CellTag;
    // The open entry of a run of cells written at once (flag 16): its closing tag and identity.
    VhString m_RunEntryEnd;
    VhString m_RunEntryKey;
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
