#pragma once

#include "VhDocWriter.h"

// HTML reports: one UTF-8 page of formatted text, tables, rules, images, anchors and links. With
// the option "StyleSheet" at Begin the sheet is embedded and elements carry class names instead
// of inline formatting. Texts that come from outside (title, text, link texts, anchor names,
// image paths) are escaped.
class VhHTMLWriter : public VhDocWriter
{
public:
    VH_CAST_CLASS(VhHTMLWriter, VhDocWriter)

    void Begin() override;
    void End() override;
    // "Separator": a rule; "HTMLCode": the argument as raw HTML.
    void Cmd(const VhString& command, const VhString& argument) override;
    void Text(const VhString& text) override;
    // At least one column.
    void BeginTable(int32_t columns) override;
    // Only inside a table; a "TableCellColor" must start with three numbers (VhArgErr).
    void BeginTableCell() override;
    void EndTableCell() override;
    void EndTable() override;
    void NewPage(int32_t space) override;
    // An open side of the size stays open.
    void Image(VhFileSpec file, double width, double height, double x, double y,
               const VhString& name) override;
    void Label(const VhString& name, const VhString& text) override;
    void Link(const VhString& target, const VhString& text) override;

    // Line feed to "<br>\n"; '"', '&', '<' and '>' to their entities.
    static VhString EscapeHTML(const VhString& text);

private:
    // "#rrggbb" of a colour option, empty when the option holds no colour.
    VhString HexColor(const VhString& key) const;
    void RequireTable() const;

    int32_t m_Columns = 0;
    int32_t m_CellIndex = 0;
    bool m_HasStyleSheet = false;
};
