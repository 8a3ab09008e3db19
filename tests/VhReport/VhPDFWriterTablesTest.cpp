/*
 * Checks the layout of tables by the drawing operators they leave in the page text. Most tests set
 * options, let PDFWriterTablesTable fill a table, and search its text for lines, rectangles and
 * text positions in points. The expected numbers share one geometry: the table's left edge is at
 * 50, its top at 802, and y falls down the page. The other tests drive the writer directly, for
 * cell colours, recorded cells and tables that run over several pages.
 */
#include "VhDocWriterRecorder.h"
#include "VhError.h"
#include "VhPDFWriter.h"

#include "VhPDFReportTestTools.h"
#include "VhReportTestTools.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
// Adds one cell per string. No call marks the end of a row: the writer starts the next one by the
// column count given to BeginTable, so the list should have that many strings.
void Row(VhPDFWriter& w, const std::vector<const char*>& cells)
{
    for (const char* cell : cells)
    {
        w.BeginTableCell();
        w.Text(cell);
        w.EndTableCell();
    }
}

// Builds one table and returns the page text so far. The options are set before BeginTable so that
// they hold for the whole table. The report is not ended, so the result is plain drawing operators
// and not a PDF file.
std::string PDFWriterTablesTable(const std::function<void(VhPDFWriter&)>& options, int32_t columns,
                  const std::vector<std::vector<const char*>>& rows)
{
    VhPDFWriter writer;
    writer.Begin();
    options(writer);
    writer.BeginTable(columns);
    for (const auto& row : rows)
        Row(writer, row);
    writer.EndTable();
    return FromVh(writer.GetText());
}

// A case of the width rules. The right end of the expected rule shows the table's total width.
struct WidthRow
{
    const char* name;
    const char* tableWidth; // empty: default
    const char* cellWidths;
    int32_t columns;
    const char* rule; // the line EndTable draws under the table
};
} // namespace

TEST(VhPDFWriterTables, ColumnWidthsFromOptions)
{
    // The table starts at the first text line: top 792 + 10, one row of 13 points.
    const WidthRow rows[] = {
        {"defaults, four columns", "", "", 4, "q 0 0 0 RG 0.5 w 50.0 789.0 m 542.0 789.0 l s Q\n"},
        {"two given of three", "400", "100 50", 3,
         "q 0 0 0 RG 0.5 w 50.0 789.0 m 450.0 789.0 l s Q\n"},
        {"more widths than columns", "", "100 50 300", 2,
         "q 0 0 0 RG 0.5 w 50.0 789.0 m 200.0 789.0 l s Q\n"},
    };
    for (const WidthRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        std::vector<const char*> cells(size_t(row.columns), "x");
        const std::string text = PDFWriterTablesTable(
            [&](VhPDFWriter& w)
            {
                // An empty table width leaves the option untouched, while an empty list of cell
                // widths is really set and must act like the default.
                if (*row.tableWidth) w.SetOption("TableWidth", row.tableWidth);
                w.SetOption("CellWidths", row.cellWidths);
            },
            row.columns, {cells});
        EXPECT_TRUE(VhTestContains(text, row.rule)) << text;
    }
}

TEST(VhPDFWriterTables, DefaultRowGeometryAndFrame)
{
    const std::string text = PDFWriterTablesTable([](VhPDFWriter&) {}, 2, {{"a", "b"}});
    // Row top 802, bottom 789; each cell framed; the first baseline 11 points below the top.
    EXPECT_TRUE(VhTestContains(text, "q 0 0 0 RG 0.5 w 50.0 802.0 247.0 -13.0 re s\n Q\n"
                          "q 0 0 0 RG 0.5 w 297.0 802.0 247.0 -13.0 re s\n Q\n"))
        << text;
    EXPECT_TRUE(VhTestContains(text, " 791.0 Td\n")) << text;
    // Backgrounds and lines come before the cell contents.
    EXPECT_LT(text.find("re s"), text.find("(a)Tj"));
}

// A case of the height rules; rule is the piece of the closing line that holds its y position, and
// so the bottom of the row.
struct HeightRow
{
    const char* name;
    std::function<void(VhPDFWriter&)> options;
    const char* cell;
    const char* rule;
};

TEST(VhPDFWriterTables, RowHeights)
{
    // Measured from the top at 802: factor 2 doubles the row of 13 to 26 and ends at 776. Three
    // lines of 12 take 37 points, one more than their sum, and end at 765. The cut text stays on
    // one line and ends at 789.
    const HeightRow rows[] = {
        {"factor 2", [](VhPDFWriter& w) { w.SetOption("TableCellHeightFactor", "2"); }, "one",
         " 776.0 m "},
        {"three lines of 12", [](VhPDFWriter& w) { w.SetOption("AbsLineHeight", "12"); },
         "one\ntwo\nthree", " 765.0 m "},
        {"cut, not wrapped",
         [](VhPDFWriter& w)
         {
             w.SetOption("TableNoLineBreak", "1");
             w.SetOption("CellWidths", "30");
         },
         "a text far wider than thirty points", " 789.0 m "},
    };
    for (const HeightRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        const std::string text = PDFWriterTablesTable(row.options, 1, {{row.cell}});
        // The search runs from the end because the frame of a cell in the first column starts with
        // the same operators; the last match is the line under the table.
        const size_t rule = text.rfind("q 0 0 0 RG 0.5 w 50.0");
        ASSERT_NE(rule, std::string::npos) << text;
        EXPECT_TRUE(VhTestContains(text.substr(rule), row.rule)) << text;
    }
}

// A case of the border options. An empty frame means that no line may be drawn at all.
struct BorderRow
{
    const char* name;
    std::function<void(VhPDFWriter&)> options;
    std::string frame;
};

TEST(VhPDFWriterTables, BorderOptions)
{
    // Without inner lines the left cell draws its top and left side and the right cell its top and
    // right side. TableBorder 0 wins even over a cell border that is switched on, and 2 frames
    // every cell but drops the line under the table.
    const BorderRow rows[] = {
        {"outer frame only",
         [](VhPDFWriter& w)
         {
             w.SetOption("TableCellBorderH", "0");
             w.SetOption("TableCellBorderV", "0");
         },
         "q 0 0 0 RG 0.5 w 50.0 802.0 m 297.0 802.0 l s\n50.0 802.0 m 50.0 789.0 l s\n Q\n"
         "q 0 0 0 RG 0.5 w 297.0 802.0 m 544.0 802.0 l s\n544.0 802.0 m 544.0 789.0 l s\n Q\n"},
        {"no lines at all",
         [](VhPDFWriter& w)
         {
             w.SetOption("TableBorder", "0");
             w.SetOption("TableCellBorderH", "1");
         },
         ""},
        {"every cell line, no rule",
         [](VhPDFWriter& w) { w.SetOption("TableBorder", "2"); },
         "q 0 0 0 RG 0.5 w 50.0 802.0 247.0 -13.0 re s\n Q\n"
         "q 0 0 0 RG 0.5 w 297.0 802.0 247.0 -13.0 re s\n Q\n"},
    };
    for (const BorderRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        const std::string text = PDFWriterTablesTable(row.options, 2, {{"a", "b"}});
        if (row.frame.empty())
        {
            EXPECT_FALSE(VhTestContains(text, " RG 0.5 w")) << text;
        }
        else
        {
            EXPECT_TRUE(VhTestContains(text, row.frame)) << text;
        }
    }
    // Border 2 aligns left by default: the text starts at the cell's left edge.
    const std::string left = PDFWriterTablesTable(
        [](VhPDFWriter& w) { w.SetOption("TableBorder", "2"); }, 2, {{"a", "b"}});
    EXPECT_TRUE(VhTestContains(left, "BT 297.0 791.0 Td")) << left;
    // The closing rule ends in "l s Q" on one line, whereas the frames break the line before Q, so
    // this looks for the rule alone.
    EXPECT_FALSE(VhTestContains(left, "l s Q\n")) << left;
}

TEST(VhPDFWriterTables, EvenOddAndCellColours)
{
    VhPDFWriter writer;
    writer.Begin();
    // Rows count from zero, so the first row takes the even colour. Components are divided by 255:
    // 240 becomes 0.941.
    writer.SetOption("TableCellColorEven", "240 240 240");
    writer.SetOption("TableCellColorOdd", "0 0 255");
    writer.BeginTable(2);
    Row(writer, {"even", "even"});
    writer.BeginTableCell();
    writer.Text("odd");
    writer.EndTableCell();
    writer.SaveState();
    writer.SetOption("TableCellColor", "255 0 0");
    writer.BeginTableCell();
    // The state is restored before the cell has any content, yet the cell must come out red: its
    // colour is taken at BeginTableCell. TableCellColor also goes before the odd row's blue.
    writer.RestoreState();
    writer.Text("red");
    writer.EndTableCell();
    writer.EndTable();
    const std::string text = FromVh(writer.GetText());
    EXPECT_TRUE(VhTestContains(text, "q 0.941 0.941 0.941 rg\n50.0 802.0 247.0 -13.0 re f Q\n"))
        << text;
    EXPECT_TRUE(VhTestContains(text, "q 0.000 0.000 1.000 rg\n50.0 789.0 247.0 -13.0 re f Q\n"))
        << text;
    EXPECT_TRUE(
        VhTestContains(text, "q 1.000 0.000 0.000 rg\n297.0 789.0 247.0 -13.0 re f Q\n"))
        << text;

    writer.SetOption("TableCellColorEven", "red");
    writer.BeginTable(1);
    writer.BeginTableCell();
    // A colour that cannot be read shows only when the cell ends, since that is the call expected
    // to fail and not SetOption or BeginTableCell.
    EXPECT_EQ(VhErrorCodeOf([&] { writer.EndTableCell(); }), VhArgErr);
    EXPECT_EQ(VhErrorCodeOf([&] { writer.BeginTable(0); }), VhArgErr);
}

TEST(VhPDFWriterTables, RecordedCellsAndTextOutsideCells)
{
    VhPDFWriter writer;
    writer.Begin();
    writer.BeginTable(2);
    // Text between BeginTable and the first cell belongs to no cell and must not reach the page.
    writer.Text("dropped");
    auto* recording = new VhDocWriterRecorder;
    // A cell's recording holds its content only, without Begin and End.
    recording->Text("recorded");
    // A recording counts as one whole cell, so together with the plain cell it fills the row of
    // two. The flag true goes with handing over the recorder, which the test does not release.
    writer.RecordedTableCell(recording, true);
    writer.BeginTableCell();
    writer.Text("plain");
    writer.EndTableCell();
    writer.EndTable();
    const std::string text = FromVh(writer.GetText());
    EXPECT_FALSE(VhTestContains(text, "dropped"));
    EXPECT_TRUE(VhTestContains(text, "(recorded)Tj")) << text;
    EXPECT_TRUE(VhTestContains(text, "(plain)Tj")) << text;
}

TEST(VhPDFWriterTables, TableContinuesOnANewPageAboveTheMargin)
{
    VhPDFWriter writer;
    writer.Begin();
    writer.BeginTable(2);
    // Sixteen of the 80 rows are tall. The other 64 alone need 64 * 13 = 832 points, more than the
    // 802 below the table's top, so the table cannot fit on one page.
    for (int32_t i = 0; i < 80; ++i)
    {
        writer.BeginTableCell();
        writer.Text(VhString::Format("row %d", i));
        writer.EndTableCell();
        writer.BeginTableCell();
        // Every fifth row is three lines high.
        writer.Text(i % 5 == 0 ? "tall\ncell\nhere" : "cell");
        writer.EndTableCell();
    }
    writer.EndTable();
    // Stores the last page too, so that GetPageCount and GetPage cover the whole table, without
    // ending the report.
    writer.FinishPages();
    ASSERT_GE(writer.GetPageCount(), 2);
    for (int32_t page = 0; page < writer.GetPageCount(); ++page)
    {
        SCOPED_TRACE(page);
        const std::string text = FromVh(writer.GetPage(page));
        // Each page's part of the table ends with its rule, and the next page starts at the top.
        EXPECT_TRUE(VhTestContains(text, "q 0 0 0 RG 0.5 w 50.0 ")) << text.substr(0, 200);
        if (page > 0)
        {
            EXPECT_TRUE(VhTestContains(text, "q 0 0 0 RG 0.5 w 50.0 802.0 "))
                << text.substr(0, 300);
        }
    }
}
