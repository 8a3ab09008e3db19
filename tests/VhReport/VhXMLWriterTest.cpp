/*
 * Checks the XML a VhXMLWriter produces, first as exact strings, then by parsing it with xmllint.
 * Only table content reaches the body of the document: a complete row becomes an entry whose cells
 * are attributes, or child elements in the extended style. Options name these elements and have to
 * be set before the call that writes them, so those of the root come before Begin. Other tests
 * cover the attribute helpers and the support files, which are copied beside a report depending on
 * their version attributes.
 */
#include "VhXMLWriter.h"

#include "VhReportTestTools.h"
#include "VhSystem.h"
#include "VhTestSupport.h"
#include "VhTextWriter.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// The root element is left open here; the checks add its end tag after their own content.
const std::string kPrologue = "<?xml version=\"1.0\" ?>\n"
                              "<?xml-stylesheet href=\"report.xsl\" type=\"text/xsl\"?>\n"
                              "<doc>\n";

// Cells are passed row by row, and the writer finds the row ends from the column count alone.
void Table(VhDocWriter& writer, int32_t columns, const std::vector<std::string>& cells)
{
    writer.BeginTable(columns);
    for (const std::string& cell : cells)
        writer.TableCell(cell.c_str());
    writer.EndTable();
}

std::string Written(const std::function<void(VhXMLWriter&)>& body)
{
    VhXMLWriter writer;
    writer.Begin();
    body(writer);
    writer.End();
    return FromVh(writer.GetText());
}
} // namespace

TEST(VhXMLWriter, TablesBecomeElements)
{
    struct Row
    {
        const char* name;
        std::function<void(VhXMLWriter&)> body;
        std::string expected; // between the prologue and "</doc>\n"
    };
    // Cells go to key, val, val2 and so on by column. An empty cell keeps its attribute as long as
    // another cell of the row has text, while a row of empty cells is skipped. An incomplete row
    // is lost, like the c that starts a second row of two.
    const Row rows[] = {
        {"no table", [](VhXMLWriter&) {}, ""},
        {"text outside tables dropped",
         [](VhXMLWriter& w)
         {
             w.Text("x");
             w.Title("T");
             w.Heading("H", true, true, true);
             w.NewLine();
             w.Link("a", "b");
             w.NewPage(-1);
         },
         ""},
        {"empty row skipped",
         [](VhXMLWriter& w) {
             Table(w, 2, {"a", "b", "", ""});
         },
         "<Table columns=\"2\">\n<Entry key=\"a\" val=\"b\"/>\n</Table>\n"},
        {"three columns",
         [](VhXMLWriter& w) {
             Table(w, 3, {"a", "", "c"});
         },
         "<Table columns=\"3\">\n<Entry key=\"a\" val=\"\" val2=\"c\"/>\n</Table>\n"},
        {"escaped attribute", [](VhXMLWriter& w) { Table(w, 1, {"<&\">'"}); },
         "<Table columns=\"1\">\n<Entry key=\"&lt;&amp;&quot;&gt;'\"/>\n</Table>\n"},
        {"incomplete row not written",
         [](VhXMLWriter& w) {
             Table(w, 2, {"a", "b", "c"});
         },
         "<Table columns=\"2\">\n<Entry key=\"a\" val=\"b\"/>\n</Table>\n"},
        {"table name and attributes",
         [](VhXMLWriter& w)
         {
             w.SetOption("XML.TableName", "Patches");
             // This is already XML text and goes into the start tag as it stands, ahead of
             // columns.
             w.SetOption("TableAttributes", "id=\"1\"");
             Table(w, 1, {"p"});
         },
         "<Patches id=\"1\" columns=\"1\">\n<Entry key=\"p\"/>\n</Patches>\n"},
        {"element and column names",
         [](VhXMLWriter& w)
         {
             w.SetOption("RowElementName", "Row");
             w.SetOption("ColElementName0", "name");
             w.SetOption("ColElementName1", "value");
             Table(w, 2, {"n", "v"});
         },
         "<Table columns=\"2\">\n<Row name=\"n\" value=\"v\"/>\n</Table>\n"},
        {"row template",
         [](VhXMLWriter& w)
         {
             // The template replaces the whole entry and $0 takes the first cell, so the second
             // cell, which it does not mention, is not written.
             w.SetOption("RowFormat", "<Row>$0</Row>");
             Table(w, 2, {"first", "second"});
         },
         "<Table columns=\"2\">\n<Row>first</Row>\n</Table>\n"},
        {"link and path land in the cell",
         [](VhXMLWriter& w)
         {
             // Link and ShortenPath write into the open cell: the link leaves its text but not its
             // target, and the path comes out unchanged.
             w.BeginTable(2);
             w.BeginTableCell();
             w.Link("t", "see");
             w.EndTableCell();
             w.BeginTableCell();
             w.ShortenPath("/a", 1);
             w.EndTableCell();
             w.EndTable();
         },
         "<Table columns=\"2\">\n<Entry key=\"see\" val=\"/a\"/>\n</Table>\n"},
        {"control bytes dropped", [](VhXMLWriter& w) { Table(w, 1, {"a\x01\x1f\tb\x7f"}); },
         "<Table columns=\"1\">\n<Entry key=\"a\tb\x7f\"/>\n</Table>\n"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Written(row.body), kPrologue + row.expected + "</doc>\n");
    }
    // The prefix reaches only the XML writer.
    VhTextWriter text;
    text.SetOption("XML.TableName", "Patches");
    EXPECT_EQ(FromVh(text.GetOption("TableName", "x")), "x");
}

TEST(VhXMLWriter, CellsOutsideANamedTableRaise)
{
    VhXMLWriter writer;
    writer.Begin();
    // No table is open yet, so there is no row for the cell to join. The error leaves the writer
    // usable, as the same one goes on to the end.
    EXPECT_EQ(VhErrorCodeOf([&] { writer.BeginTableCell(); }), VhIndexError);
    writer.BeginTable(2);
    // An empty name gives a table that writes no tags and takes no cells. The table without
    // columns further down takes none either, but does write its tags.
    writer.SetOption("TableName", "");
    writer.BeginTable(2);
    EXPECT_EQ(VhErrorCodeOf([&] { writer.BeginTableCell(); }), VhIndexError);
    writer.EndTable();
    writer.SetOption("TableName", "T");
    writer.BeginTable(0);
    EXPECT_EQ(VhErrorCodeOf([&] { writer.BeginTableCell(); }), VhIndexError);
    writer.EndTable();
    writer.End();
    EXPECT_EQ(FromVh(writer.GetText()),
              kPrologue + "<Table columns=\"2\">\n<T columns=\"0\">\n</T>\n</doc>\n");
}

TEST(VhXMLWriter, ReportsParseAndCellsReadBack)
{
    if (VhRunCommand("xmllint --version", true).status != 0)
        GTEST_SKIP() << "xmllint is missing (libxml2-utils, scripts/install-deps.sh)";
    // Markup characters, UTF-8, control bytes and text that looks like a template's $0. The degree
    // sign and the C after it are separate literals because C is a hex digit and would be read as
    // part of the escape before it.
    const std::vector<std::string> cells = {"plain",
                                            "<tag>",
                                            "a & b",
                                            "\"quoted\"",
                                            "it's",
                                            "\xC2\xB0"
                                            "C \xE2\x82\xAC",
                                            "ctl\x01\x02\x1b",
                                            "",
                                            "#hash",
                                            "$0 $(1)",
                                            "x=\"1\"/>"};
    VhXMLWriter writer;
    writer.SetOption("TableAttributes", "kind=\"test\"");
    writer.Begin();
    writer.Title("dropped <");
    // With one column the eleven cells give ten entries, as the empty cell makes an empty row.
    // With three columns they give three full rows, and the last two cells are dropped.
    for (size_t columns : {size_t(1), size_t(3)})
        Table(writer, int32_t(columns), cells);
    writer.End();
    const std::filesystem::path file = VhTestFolder() / "report.xml";
    writer.Save(VhFileSpec(file.string().c_str()));
    const VhCommandResult lint = VhRunCommand("xmllint --noout " + VhQuoted(file.string()), true);
    EXPECT_EQ(lint.status, 0);
    EXPECT_EQ(lint.output, "");
    // Every non-empty cell of the one-column table, with the bytes XML forbids dropped.
    int entry = 0;
    for (const std::string& cell : cells)
    {
        if (cell.empty()) continue;
        SCOPED_TRACE(cell);
        // XPath counts from 1, and the counter passes over empty cells just as the writer does, so
        // both stay in step.
        ++entry;
        std::string expected;
        // The cast matters where char is signed: UTF-8 bytes such as 0xC2 would be negative there
        // and be dropped from the expected text.
        for (char c : cell)
            if (static_cast<unsigned char>(c) >= 0x20) expected += c;
        const std::string xpath = "string(/doc/Table[1]/Entry[" + std::to_string(entry) + "]/@key)";
        const VhCommandResult read = VhRunCommand(
            "xmllint --xpath " + VhQuoted(xpath) + " " + VhQuoted(file.string()), true);
        EXPECT_EQ(read.output, expected + "\n");
    }
}

TEST(VhXMLWriter, AttributeHelpers)
{
    // The quotes enclose the whole name=value pair and not the value alone, and quotes and
    // backslashes inside get a backslash. The AttList options of the extended style take this
    // form.
    EXPECT_EQ(FromVh(VhXMLAttribute("id", "5")), "\"id=5\"");
    EXPECT_EQ(FromVh(VhXMLAttribute("n", "a\"b\\c")), "\"n=a\\\"b\\\\c\"");
    EXPECT_EQ(FromVh(VhXMLAttributeInt("count", -12)), "\"count=-12\"");
}

TEST(VhXMLWriter, SupportFileVersions)
{
    struct Row
    {
        const char* name;
        const char* shipped;   // null: no file
        const char* installed; // null: no file
        bool current;
    };
    // Versions compare part by part as numbers, so 1.9 is older than 1.10, and a missing part
    // counts as 0. An installed file that is absent, unparseable or without the version the
    // shipped one has is not current. If the shipped file itself cannot be parsed, the installed
    // one counts as current.
    const Row rows[] = {
        {"older", "<s version=\"1.10\"/>", "<s version=\"1.9\"/>", false},
        {"newer", "<s version=\"1.2\"/>", "<s version=\"1.10\"/>", true},
        {"equal", "<s version=\"2.0.1\"/>", "<s version=\"2.0.1\"/>", true},
        {"equal with missing parts", "<s version=\"2\"/>", "<s version=\"2.0\"/>", true},
        {"missing", "<s version=\"1\"/>", nullptr, false},
        {"unparseable", "<s version=\"1\"/>", "<s version=\"1\"", false},
        {"no version next to the report", "<s version=\"1\"/>", "<s/>", false},
        {"no versions at all", "<s/>", "<s/>", true},
        {"program copy unparseable", "<s", "<s version=\"1\"/>", true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const std::filesystem::path shipped = VhTestFolder() / "shipped.xsd";
        const std::filesystem::path installed = VhTestFolder() / "installed.xsd";
        // The rows share these two paths and null means no file, so the files of the row before
        // have to go first.
        std::filesystem::remove(shipped);
        std::filesystem::remove(installed);
        if (row.shipped) VhWriteTestFile(shipped, row.shipped);
        if (row.installed) VhWriteTestFile(installed, row.installed);
        EXPECT_EQ(VhIsSupportFileCurrent(VhFileSpec(shipped.string().c_str()),
                                         VhFileSpec(installed.string().c_str())),
                  row.current);
    }
}

TEST(VhXMLWriter, InstallsSupportFilesNextToXMLReports)
{
    const char* name = "VhReportTestSupport.xsd";
    // The function takes the shipped file from the program folder, so the test puts one there and
    // removes it again below.
    const VhFileSpec shipped(name, VhFolderKindProgram);
    const std::filesystem::path shippedPath(shipped.GetPath().CStr());
    VhWriteTestFile(shippedPath, "<s version=\"2\"/>");
    // The report is not saved in this test; its path only tells which folder the support file goes
    // to.
    const std::filesystem::path report = VhTestFolder() / "report.xml";
    const std::filesystem::path beside = VhTestFolder() / name;
    const VhFileSpec reportSpec(report.string().c_str());

    VhTextWriter text;
    VhInstallReportSupportFile(&text, name, reportSpec);
    EXPECT_FALSE(std::filesystem::exists(beside));

    VhXMLWriter xml;
    VhInstallReportSupportFile(&xml, name, reportSpec);
    EXPECT_EQ(VhReadTestFile(beside), "<s version=\"2\"/>");
    // A newer file beside the report is kept and an older one replaced: version 3 stays, version 1
    // becomes 2.
    VhWriteTestFile(beside, "<s version=\"3\"/>");
    VhInstallReportSupportFile(&xml, name, reportSpec);
    EXPECT_EQ(VhReadTestFile(beside), "<s version=\"3\"/>");
    VhWriteTestFile(beside, "<s version=\"1\"/>");
    VhInstallReportSupportFile(&xml, name, reportSpec);
    EXPECT_EQ(VhReadTestFile(beside), "<s version=\"2\"/>");
    std::filesystem::remove(shippedPath);
    // A name with no shipped file raises an error; the check leaves open which one.
    EXPECT_NE(
        VhErrorCodeOf([&] { VhInstallReportSupportFile(&xml, "VhReportNoSuch.xsd", reportSpec); }),
        0);
}

namespace
{
// A document in the extended style with the root's name and attributes.
std::string WrittenExtended(const std::function<void(VhXMLWriter&)>& body)
{
    VhXMLWriter writer;
    // All three are set before Begin, which writes the root's start tag. The attribute list holds
    // quoted pairs parted by blanks, and the writer turns their backslash escapes into XML
    // entities where XML needs them.
    writer.SetOption("Style.XML", "Extended");
    writer.SetOption("XML.DocName", "Report");
    writer.SetOption("XML.AttList", VhXMLAttribute("file", "a\"b\\c&<d.icc") + " " +
                                        VhXMLAttribute("date", "2026-01-02") + " ");
    writer.Begin();
    body(writer);
    writer.End();
    return FromVh(writer.GetText());
}

struct ExtendedXMLRow
{
    const char* name;
    std::function<void(VhXMLWriter&)> body;
    const char* tables;
};
} // namespace

TEST(VhXMLWriter, ExtendedStyleNamesEveryElement)
{
    const std::string prologue =
        "<?xml version=\"1.0\" ?>\n"
        "<?xml-stylesheet href=\"report.xsl\" type=\"text/xsl\"?>\n"
        "<Report file=\"a&quot;b\\c&amp;&lt;d.icc\" date=\"2026-01-02\">\n";
    // The root's attributes are not repeated on the tables: Info sets none and has a bare start
    // tag. The columns attribute of the plain style is absent as well.
    const std::vector<ExtendedXMLRow> rows = {
        {"cell names from the list",
         [](VhXMLWriter& w)
         {
             w.SetOption("XML.TableName", "Info");
             w.SetOption("XML.EntryName", "Row");
             // The names are separated by blanks and go to the columns in order. An empty cell
             // gets no element at all, whereas the plain style keeps an empty attribute.
             w.SetOption("XML.CellNames", "Key Value");
             Table(w, 2, {"Size", "12", "Empty", ""});
         },
         "<Info>\n<Row><Key>Size</Key><Value>12</Value></Row>\n<Row><Key>Empty</Key></Row>\n"
         "</Info>\n"},
        {"first cell left out, entry attributes escaped",
         [](VhXMLWriter& w)
         {
             w.SetOption("XML.TableName", "Inks");
             w.SetOption("XML.AttList", VhXMLAttribute("type", "Input"));
             w.SetOption("XML.EntryName", "Ink");
             w.SetOption("XML.Flags", "8");
             // The first cell's text appears only through this attribute, and Lab is left for the
             // second cell.
             w.SetOption("XML.Entry.AttList", VhXMLAttribute("name", "C&\"1\""));
             w.SetOption("XML.CellName", "Lab");
             Table(w, 2, {"C&\"1\"", "50"});
         },
         "<Inks type=\"Input\">\n<Ink name=\"C&amp;&quot;1&quot;\"><Lab>50</Lab></Ink>\n</Inks>\n"},
        {"tags set inside a cell",
         [](VhXMLWriter& w)
         {
             w.SetOption("XML.TableName", "Web");
             w.SetOption("XML.CellName", "Lab");
             w.BeginTable(1);
             w.BeginTableCell();
             // The tag applies to the text written after it, so one cell can hold several
             // elements. A blank is not allowed in an element name, and A b becomes A_b.
             w.SetOption("XML.TagName", "L");
             w.Text("50");
             w.SetOption("XML.TagName", "A b");
             w.Text("<1>");
             w.EndTableCell();
             w.EndTable();
         },
         "<Web>\n<Entry><Lab><L>50</L><A_b>&lt;1&gt;</A_b></Lab></Entry>\n</Web>\n"},
        {"cells at once, one entry a run",
         [](VhXMLWriter& w)
         {
             w.SetOption("XML.TableName", "Gradient");
             w.BeginTable(1);
             w.SetOption("XML.Flags", "16");
             w.SetOption("XML.EntryName", "Graph");
             w.SetOption("XML.CellName", "Point");
             // A new entry starts when the entry attributes change: the two Cyan cells share one
             // Graph, and Black opens the next. The list therefore has to be set before the cell
             // it belongs to.
             for (const char* channel : {"Cyan", "Cyan", "Black"})
             {
                 w.SetOption("XML.Entry.AttList", VhXMLAttribute("channel", channel));
                 w.TableCell("1");
             }
             w.EndTable();
         },
         "<Gradient>\n<Graph channel=\"Cyan\">\n<Point>1</Point>\n<Point>1</Point>\n</Graph>\n"
         "<Graph channel=\"Black\">\n<Point>1</Point>\n</Graph>\n</Gradient>\n"},
    };
    for (const ExtendedXMLRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(WrittenExtended(row.body), prologue + row.tables + "</Report>\n");
    }
}
