/*
 * Turns report calls straight into HTML text, appended as each call arrives. Begin clears the
 * text, resets the table position and notes whether there is a style sheet; that flag then decides
 * whether elements get class names and whether text, tables and rules get inline formatting.
 * Formatting options are looked up during each call, so they must be set before the element they
 * concern. Table cells are placed by one running index from which row and column are derived, so
 * BeginTable has to come before the cells, and each cell needs both its begin and its end.
 */
#include "VhHTMLWriter.h"

#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhReportRound.h"

#include <algorithm>
#include <string>

namespace
{
// Blanks and line feeds trimmed from the ends, the others made '_'.
VhString AnchorName(const VhString& name)
{
    // Label and Link both go through here, so a link finds its anchor even if the names differ in
    // outer blanks: " My Part " and "My Part" both become "My_Part".
    return name.Trim(" \n").ReplaceChar(' ', '_').ReplaceChar('\n', '_');
}

VhString ClassAttribute(const VhString& name)
{
    return " class=\"" + name + "\"";
}

int32_t Channel(double value)
{
    // Keeps each channel at exactly two hex digits: 300 gives ff and -5 gives 00.
    return std::clamp(VhReportRound(value), 0, 255);
}

VhString Hex(double r, double g, double b)
{
    return VhString::Format("#%02x%02x%02x", Channel(r), Channel(g), Channel(b));
}
} // namespace

VhString VhHTMLWriter::EscapeHTML(const VhString& text)
{
    std::string out;
    // The doubled length is just a first guess that saves reallocations; a longer result still
    // grows.
    out.reserve(size_t(text.Length()) * 2);
    for (const char* p = text.CStr(); *p; ++p)
    {
        // Handled before the entities, so that the break markup added here is not escaped itself.
        if (*p == '\n')
            out += "<br>\n";
        else if (!VhAppendMarkupEntity(out, *p))
            out += *p;
    }
    return VhString(out.data(), int32_t(out.size()));
}

VhString VhHTMLWriter::HexColor(const VhString& key) const
{
    VhVector color = GetOptionColor(key, VhVector());
    // The empty string tells callers to leave the colour markup out altogether.
    if (color.GetSize() == 0) return VhString();
    // Hex expects red, green and blue, so a colour given in another space is converted first.
    if (color.GetType() != VhColorTypeRGB) color = VhConvertColor(VhColorTypeRGB, color);
    return Hex(color.Get(0), color.Get(1), color.Get(2));
}

void VhHTMLWriter::RequireTable() const
{
    // m_Columns is the divisor in the row and column arithmetic of the cell methods, so they must
    // call this before dividing.
    if (m_Columns < 1) VH_THROW_MSG(VhArgErr, "table cell outside a table");
}

void VhHTMLWriter::Begin()
{
    ClearText();
    m_Columns = 0;
    m_CellIndex = 0;
    // Read once: a "StyleSheet" set later has no effect until the next Begin. The sheet goes out
    // unescaped.
    const VhString styleSheet = GetOption("StyleSheet", VhString());
    m_HasStyleSheet = !styleSheet.IsEmpty();
    AppendText("<html>\n");
    if (m_HasStyleSheet) AppendText("<style type=\"text/css\">\n" + styleSheet + "</style>\n");
    AppendText("<head>\n"
               "<meta http-equiv=\"Content-Type\" content=\"text/html;charset=utf-8\">\n"
               "<title>");
    AppendText(EscapeHTML(GetOption("Title", VhString())));
    AppendText("</title>\n</head>\n<body>\n");
}

void VhHTMLWriter::End()
{
    AppendText("</body>\n</html>\n");
}

void VhHTMLWriter::Cmd(const VhString& command, const VhString& argument)
{
    if (command == "HTMLCode")
    {
        AppendText(argument);
        return;
    }
    // Other commands are ignored, so a report may contain ones meant for another writer, such as
    // "PDFWrite".
    if (command != "Separator") return;
    VhString rule = "<hr";
    if (m_HasStyleSheet)
    {
        const VhString name = GetOption("hr_class", VhString());
        if (!name.IsEmpty()) rule += ClassAttribute(name);
    }
    else
    {
        const VhString color = HexColor("Color");
        if (!color.IsEmpty()) rule += " style=\"color:" + color + "\"";
    }
    AppendText(rule + ">");
}

void VhHTMLWriter::Text(const VhString& text)
{
    // Line ends are unified first because EscapeHTML makes breaks from '\n' alone.
    const VhString escaped = EscapeHTML(text.ConvertLineEnds("\n"));
    // With a style sheet the font, size, weight and colour options are not read; the "class"
    // option alone shapes the text.
    if (m_HasStyleSheet)
    {
        const VhString name = GetOption("class", VhString());
        AppendText(name.IsEmpty() ? escaped
                                  : "<span class=\"" + name + "\">\n" + escaped + "</span>");
        return;
    }
    // The generic name and the PDF font name lead to the same family list. Names not listed here
    // are written as they are.
    VhString font = GetOption("Font", VhString());
    if (font == "sans-serif" || font == "Helvetica")
        font = "Helvetica,sans-serif";
    else if (font == "serif" || font == "Times-Roman")
        font = "'Times New Roman',Times,serif";
    else if (font == "mono" || font == "Courier")
        font = "mono,Courier";
    const bool bold = GetOption("Bold", "0").ToBool();
    const int32_t size = GetOption("TextSize", "10").ToLong();
    const VhString color = HexColor("Color");
    // Opening tags are added at the end of open and closing tags at the front of close, which
    // keeps the nesting right: bold text of size 12 opens b, then span, and closes span, then b.
    VhString open, close;
    if (bold)
    {
        open += "<b>";
        close = "</b>" + close;
    }
    // 10 is the default of the option, so text of that size gets no span.
    if (size != 10)
    {
        open += VhString::Format("<span style=\"font-size:%d\">", size);
        close = "</span>" + close;
    }
    if (!font.IsEmpty())
    {
        open += "<span style=\"font-family:" + font + "\">";
        close = "</span>" + close;
    }
    if (!color.IsEmpty())
    {
        open += "<span style=\"color:" + color + "\"><font color=\"" + color + "\">";
        close = "</font></span>" + close;
    }
    AppendText(open + escaped + close);
}

void VhHTMLWriter::BeginTable(int32_t columns)
{
    // Also keeps zero from becoming the divisor in the cell methods.
    if (columns < 1)
        VH_THROW_MSG(VhArgErr, VhString::Format("table of %d columns", columns).CStr());
    VhString table = "<table";
    if (m_HasStyleSheet)
    {
        const VhString name = GetOption("table_class", VhString());
        if (!name.IsEmpty()) table += ClassAttribute(name);
    }
    else
    {
        table +=
            " style=\"BORDER-COLLAPSE: collapse; TEXT-ALIGN: center\" borderColor=\"#000000\" ";
        const int32_t width = GetOption("TableWidth", "0").ToLong();
        // The blank keeps the border attribute apart from the width's closing quote.
        if (width > 0) table += VhString::Format(" width=\"%d\" ", width);
        // The comparison yields 0 or 1, so a "TableBorder" of 5 is still written as 1.
        table += VhString::Format("border=\"%d\"", GetOption("TableBorder", "1").ToLong() > 0);
    }
    table += ">\n";
    if (!GetOption("CellWidths", VhString()).IsEmpty())
    {
        table += "<colgroup>\n";
        for (int32_t c = 0; c < columns; ++c)
        {
            // A column without an entry in "CellWidths" still gets its col element, just without a
            // width.
            const VhString width = GetOptionToken("CellWidths", c, VhString());
            table += "<col";
            if (!width.IsEmpty()) table += VhString::Format(" width=\"%d\"", width.ToLong());
            table += ">";
        }
        table += "</colgroup>\n";
    }
    AppendText(table);
    // The position belongs to one table at a time: this replaces the count and index of the table
    // before.
    m_Columns = columns;
    m_CellIndex = 0;
}

void VhHTMLWriter::BeginTableCell()
{
    RequireTable();
    // With 3 columns, index 4 is row 1 and column 1, the middle cell of the second row.
    const int32_t row = m_CellIndex / m_Columns;
    const int32_t column = m_CellIndex % m_Columns;
    // There is no call for rows: the first column opens one here, and EndTableCell closes it after
    // the last.
    if (column == 0)
    {
        VhString start = "<tr";
        // Rows count from 0 but are named as a reader counts them: row 0 is "oddrow" and
        // "firstrow", row 1 is "evenrow".
        if (m_HasStyleSheet)
            start += ClassAttribute(GetOption("tr_class", VhString()) +
                                    (row % 2 == 0 ? " oddrow" : " evenrow") +
                                    (row == 0 ? " firstrow" : ""));
        AppendText(start + ">");
    }
    VhString cell = "<td ";
    if (m_HasStyleSheet)
    {
        cell += ClassAttribute(GetOption("td_class", VhString()) +
                               VhString::Format(" column%d", column + 1) +
                               (row == 0 ? " firstrow" : ""));
    }
    else
    {
        // Chooses the default alignment too: centred in a bordered table, left in one without
        // borders.
        const bool bordered = GetOption("TableBorder", "1").ToLong() > 0;
        cell += "align=\"" +
                GetOptionToken("CellAlign", column, bordered ? "Center" : "Left").ToLower() + "\" ";
        cell += "valign=\"" + GetOptionToken("CellAlignV", column, "Center").ToLower() + "\" ";
        cell += bordered ? "style=\"border: #000000 1px solid;\"" : "style=\"border: none;\"";
        const VhString width = GetOptionToken("CellWidths", column, VhString());
        if (!width.IsEmpty()) cell += " width=\"" + width + "\"";
        const VhString background = GetOption("TableCellColor", VhString());
        if (!background.IsEmpty())
        {
            VhVector rgb;
            rgb.Parse(background);
            if (rgb.GetSize() < 3)
            {
                AppendText(cell);
                VH_THROW_MSG(VhArgErr, VhString::Format("TableCellColor \"%s\" is not three "
                                                        "numbers",
                                                        background.CStr())
                                           .CStr());
            }
            cell += " bgcolor=\"" + Hex(rgb.Get(0), rgb.Get(1), rgb.Get(2)) + "\"";
        }
    }
    AppendText(cell + ">\n");
}

void VhHTMLWriter::EndTableCell()
{
    RequireTable();
    AppendText("</td>\n");
    // With 3 columns, index 2 gives 2 % 3 + 1 = 3 and closes the row.
    if (m_CellIndex % m_Columns + 1 == m_Columns) AppendText("</tr>\n");
    // Moves on at the end of the cell and not at its begin, so that both calls work out the same
    // row and column.
    ++m_CellIndex;
}

void VhHTMLWriter::EndTable()
{
    AppendText("</table>\n");
    NewLine();
}

void VhHTMLWriter::NewPage(int32_t space)
{
    // HTML has no pages: the forced break, -1, becomes a new line, and a request for a certain
    // space does nothing.
    if (space == -1) NewLine();
}

void VhHTMLWriter::Image(VhFileSpec file, double width, double height, double, double,
                         const VhString&)
{
    VhString image = "<img src=\"" + EscapeHTML(file.GetPath()) + "\"";
    // -1 marks an open side. Without the attribute the browser takes that side from the picture.
    if (width != -1) image += VhString::Format(" width=\"%d\"", VhReportRound(width));
    if (height != -1) image += VhString::Format(" height=\"%d\"", VhReportRound(height));
    image += " align=\"center\"";
    if (m_HasStyleSheet)
    {
        const VhString name = GetOption("img_class", VhString());
        if (!name.IsEmpty()) image += ClassAttribute(name);
    }
    AppendText(image + ">");
}

void VhHTMLWriter::Label(const VhString& name, const VhString&)
{
    // The anchor is empty and shows nothing on the page; the text argument is not used.
    AppendText("<a name=\"" + EscapeHTML(AnchorName(name)) + "\"></a>");
}

void VhHTMLWriter::Link(const VhString& target, const VhString& text)
{
    VhString link = "<a ";
    const VhString name = m_HasStyleSheet ? GetOption("link_class", VhString()) : VhString();
    if (!name.IsEmpty()) link += " class=\"" + name + "\" ";
    // The '#' makes this a link within the page, so the target must be a name given to Label.
    AppendText(link + "href=\"#" + EscapeHTML(AnchorName(target)) + "\">" + EscapeHTML(text) +
               "</a>");
}
