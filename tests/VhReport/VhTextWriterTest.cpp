/*
 * Checks the plain text a VhTextWriter builds up and returns from GetText. The table-driven tests
 * use a fresh writer for each row, so options, open tables and text cannot pass from one row to
 * the next. The expected strings fix the layout to the byte: CR LF line ends, columns padded with
 * blanks or parted by tabs, and incomplete rows left out. Misuse is checked by its error code.
 */
#include "VhTextWriter.h"

#include "VhDocWriterRecorder.h"
#include "VhReportTestTools.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// The line written ahead of the table is why each expected text starts with T and CR LF.
std::string TextWriterTable(VhTextWriter& writer, int32_t columns,
                            const std::vector<const char*>& cells)
{
    writer.Begin();
    writer.Text("T\n");
    writer.BeginTable(columns);
    for (const char* cell : cells)
        writer.TableCell(cell);
    writer.EndTable();
    writer.End();
    return FromVh(writer.GetText());
}
} // namespace

TEST(VhTextWriter, TablesAsColumns)
{
    struct Row
    {
        const char* name;
        const char* useTabKey; // null: "UseTab" not set
        int32_t columns;
        std::vector<const char*> cells;
        const char* expected;
    };
    // A column is as wide as its longest cell plus two blanks, and the last one is not padded: ccc
    // makes the first column 5 wide, so a is followed by four blanks. Empty cells keep their
    // width. Cells that do not fill a row are lost at EndTable.
    const Row rows[] = {
        {"two columns", nullptr, 2, {"a", "bb", "ccc", "d"}, "T\r\na    bb\r\nccc  d\r\n"},
        {"UseTab", "UseTab", 2, {"a", "bb", "ccc", "d"}, "T\r\na\tbb\r\nccc\td\r\n"},
        {"UseTab behind the Text prefix",
         "Text.UseTab",
         2,
         {"a", "bb", "ccc", "d"},
         "T\r\na\tbb\r\nccc\td\r\n"},
        {"UseTab for another writer", "HTML.UseTab", 2, {"a", "bb"}, "T\r\na  bb\r\n"},
        {"fifth cell dropped",
         nullptr,
         2,
         {"a", "bb", "ccc", "d", "e"},
         "T\r\na    bb\r\nccc  d\r\n"},
        {"one column", nullptr, 1, {"a", "bb"}, "T\r\na\r\nbb\r\n"},
        {"three columns, empty cells",
         nullptr,
         3,
         {"", "x", "", "yy", "", "z"},
         "T\r\n    x  \r\nyy     z\r\n"},
        {"no complete row", nullptr, 3, {"a"}, "T\r\n"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhTextWriter writer;
        if (row.useTabKey) writer.SetOption(row.useTabKey, "1");
        EXPECT_EQ(TextWriterTable(writer, row.columns, row.cells), row.expected);
    }
}

TEST(VhTextWriter, SameTablesInADecimalCommaLocale)
{
    // Has to live until the end of the test. Its destructor puts the C locale back, also when a
    // skip or a failed assertion leaves early.
    LocaleScope german("de_DE.UTF-8");
    if (!german.IsSet()) GTEST_SKIP() << "de_DE.UTF-8 is not generated (scripts/install-deps.sh)";
    VhTextWriter writer;
    EXPECT_EQ(TextWriterTable(writer, 2, {"a", "bb", "ccc", "d"}), "T\r\na    bb\r\nccc  d\r\n");
    FillProbe probe;
    probe.DrawColorRamp(3, "RGB 0 0 0", "RGB 255 255 255", 0, 0, 300, 10);
    ASSERT_EQ(probe.fills.size(), 3u);
    // The middle of three steps is half of 255, and its text needs a point although printf would
    // write a comma in this locale.
    EXPECT_EQ(probe.fills[1].color, "RGB 127.500000 127.500000 127.500000");
    // In the other direction a decimal comma in a stored colour is accepted: 50,5 is read as 50.5.
    probe.SetOption("Color", "Lab 50,5 0 0");
    EXPECT_DOUBLE_EQ(probe.GetOptionColor("Color", VhVector()).Get(0), 50.5);
    VhDocWriterRecorder recorder;
    recorder.DrawRect(10, 20.126, 30, 40);
    VhString tag, a1, a2, a3, a4, a5, a6;
    recorder.GetRecord(0, tag, a1, a2, a3, a4, a5, a6);
    // Recorded numbers are rounded to two decimals, so 20.126 becomes 20.13.
    EXPECT_EQ(FromVh(a2), "20.13");
}

TEST(VhTextWriter, TextAndLineEnds)
{
    struct Row
    {
        const char* name;
        std::function<void(VhTextWriter&)> write;
        const char* expected;
    };
    // LF, CR LF and a lone CR each count as one line end. The dropped calls must not leave a line
    // end behind either, hence their empty expected text.
    const Row rows[] = {
        {"line feed", [](VhTextWriter& w) { w.Text("x\n"); }, "x\r\n"},
        {"CR LF not doubled", [](VhTextWriter& w) { w.Text("x\r\ny\rz"); }, "x\r\ny\r\nz"},
        {"link writes its text", [](VhTextWriter& w) { w.Link("target", "see"); }, "see"},
        {"labels, commands, graphics and pages dropped",
         [](VhTextWriter& w)
         {
             w.Label("l", "L");
             w.Cmd("Separator", "");
             w.BeginGraphic(10, 10, 0, 0);
             w.FillRect(0, 0, 1, 1);
             w.EndGraphic(0);
             w.Image(VhFileSpec("a.tif"), 1, 1, 0, 0, "a");
             w.NewPage(-1);
         },
         ""},
        {"title and heading keep their words",
         [](VhTextWriter& w)
         {
             w.Title("T");
             w.Heading("H", true, true, true);
         },
         "T\r\nH\r\n"},
        {"path unchanged", [](VhTextWriter& w) { w.ShortenPath("/a/b c", 5); }, "/a/b c"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhTextWriter writer;
        writer.Begin();
        row.write(writer);
        writer.End();
        EXPECT_EQ(FromVh(writer.GetText()), row.expected);
    }
    EXPECT_EQ(FromVh(VhTextWriter::RepeatChar('-', 3)), "---");
    EXPECT_EQ(FromVh(VhTextWriter::RepeatChar('-', 0)), "");
    EXPECT_EQ(FromVh(VhTextWriter::RepeatChar('-', -2)), "");
}

TEST(VhTextWriter, TableMisuseRaises)
{
    struct Row
    {
        const char* name;
        std::function<void(VhTextWriter&)> write;
        int32_t code;
    };
    // In the third row the table itself is begun and ended correctly, but a cell is ended that was
    // never begun. The check covers all three calls and does not tell which one raises.
    const Row rows[] = {
        {"text right after BeginTable",
         [](VhTextWriter& w)
         {
             w.BeginTable(2);
             w.Text("x");
         },
         VhIndexError},
        {"text between cells",
         [](VhTextWriter& w)
         {
             w.BeginTable(2);
             w.TableCell("a");
             w.Text("x");
         },
         VhIndexError},
        {"more cells ended than begun",
         [](VhTextWriter& w)
         {
             w.BeginTable(1);
             w.EndTableCell();
             w.EndTable();
         },
         VhIndexError},
        {"no columns", [](VhTextWriter& w) { w.BeginTable(0); }, VhArgErr},
        {"negative columns", [](VhTextWriter& w) { w.BeginTable(-3); }, VhArgErr},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhTextWriter writer;
        writer.Begin();
        EXPECT_EQ(VhErrorCodeOf([&] { row.write(writer); }), row.code);
    }
    // A table ended without cells writes nothing and text goes on outside it.
    VhTextWriter writer;
    writer.Begin();
    // Ending a table when none is open is tolerated and adds nothing.
    writer.EndTable();
    writer.BeginTable(2);
    writer.EndTable();
    // Nor does one that declares more columns than any memory holds and gets one cell.
    writer.BeginTable(INT32_MAX);
    // One cell cannot fill this row, so the writer has to reach EndTable without reserving room by
    // the column count.
    writer.TableCell("a");
    writer.EndTable();
    writer.Text("after");
    EXPECT_EQ(FromVh(writer.GetText()), "after");
}
