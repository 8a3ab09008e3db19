/*
 * Pins the exact HTML that the writer produces, from the page frame down to single attributes.
 * Body sets a row's options, starts the page, clears the head away and returns what the row's
 * calls write, so an expected string is the complete output of its row. Setting a style sheet
 * switches the writer from inline formatting to class attributes, and the rows cover both forms.
 * The remaining tests fix what has been written when a call raises, and pass whole pages to
 * xmllint where it is installed.
 */
#include "VhHTMLWriter.h"

#include "VhReportTestTools.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// The head when neither Title nor StyleSheet is set: the title tag is written all the same.
const std::string kHead = "<html>\n<head>\n"
                          "<meta http-equiv=\"Content-Type\" content=\"text/html;charset=utf-8\">\n"
                          "<title></title>\n</head>\n<body>\n";

// What the body writes after Begin (with the options set before Begin).
std::string Body(const std::function<void(VhHTMLWriter&)>& options,
                 const std::function<void(VhHTMLWriter&)>& body)
{
    VhHTMLWriter writer;
    // Options come before Begin because the head already uses some of them, such as StyleSheet and
    // Title.
    options(writer);
    writer.Begin();
    // Removes the head from the text while the options stay in force for the body.
    writer.ClearText();
    body(writer);
    return FromVh(writer.GetText());
}

void NoOptions(VhHTMLWriter&) {}

// No row that uses this shows the sheet's content. It is there to switch the writer to class
// attributes.
void WithStyleSheet(VhHTMLWriter& w)
{
    w.SetOption("StyleSheet", "td { color: red }\n");
}

// The start of a cell with borders and no alignment set: centred both ways. Without borders the
// horizontal default is left instead, as the malformed colour row further down shows.
const char* kBorderedCell = "<td align=\"center\" valign=\"center\" "
                            "style=\"border: #000000 1px solid;\">\n";
} // namespace

TEST(VhHTMLWriter, PageFrame)
{
    VhHTMLWriter writer;
    writer.Begin();
    writer.End();
    EXPECT_EQ(FromVh(writer.GetText()), kHead + "</body>\n</html>\n");

    // The sheet goes into a style block ahead of the head tag, and the title's special characters
    // are written as entities.
    VhHTMLWriter sheet;
    sheet.SetOption("StyleSheet", "p {}\n");
    sheet.SetOption("Title", "A <b> & \"c\"");
    sheet.Begin();
    EXPECT_EQ(FromVh(sheet.GetText()),
              "<html>\n<style type=\"text/css\">\np {}\n</style>\n<head>\n"
              "<meta http-equiv=\"Content-Type\" content=\"text/html;charset=utf-8\">\n"
              "<title>A &lt;b&gt; &amp; &quot;c&quot;</title>\n</head>\n<body>\n");
}

TEST(VhHTMLWriter, Output)
{
    struct Row
    {
        const char* name;
        std::function<void(VhHTMLWriter&)> options;
        std::function<void(VhHTMLWriter&)> body;
        std::string expected;
    };
    // Each kind of line end becomes one break, so "a\r\nb\rc" gets two and not three. Colours are
    // converted to RGB, held within 0 to 255 and rounded: 300 -5 127.5 gives ff, 00 and 80.
    const Row rows[] = {
        {"escaped text", NoOptions, [](VhHTMLWriter& w) { w.Text("a<b & \"\n"); },
         "a&lt;b &amp; &quot;<br>\n"},
        {"line ends", NoOptions, [](VhHTMLWriter& w) { w.Text("a\r\nb\rc"); }, "a<br>\nb<br>\nc"},
        {"formatted text",
         [](VhHTMLWriter& w)
         {
             // The tags nest with bold outermost, then size, font and colour. The name serif
             // expands to a list of families and Courier gets mono in front of it, while Verdana
             // passes through unchanged.
             w.SetOption("Bold", "1");
             w.SetOption("TextSize", "12");
             w.SetOption("Font", "serif");
             w.SetOption("Color", "RGB 255 0 0");
         },
         [](VhHTMLWriter& w) { w.Text("x"); },
         "<b><span style=\"font-size:12\"><span style=\"font-family:'Times New Roman',Times,"
         "serif\"><span style=\"color:#ff0000\"><font color=\"#ff0000\">x</font></span></span>"
         "</span></b>"},
        {"mono font", [](VhHTMLWriter& w) { w.SetOption("Font", "Courier"); },
         [](VhHTMLWriter& w) { w.Text("x"); }, "<span style=\"font-family:mono,Courier\">x</span>"},
        {"other font", [](VhHTMLWriter& w) { w.SetOption("Font", "Verdana"); },
         [](VhHTMLWriter& w) { w.Text("x"); }, "<span style=\"font-family:Verdana\">x</span>"},
        {"Lab colour converted", [](VhHTMLWriter& w) { w.SetOption("Color", "Lab 100 0 0"); },
         [](VhHTMLWriter& w) { w.Text("x"); },
         "<span style=\"color:#ffffff\"><font color=\"#ffffff\">x</font></span>"},
        {"colour held in range", [](VhHTMLWriter& w) { w.SetOption("Color", "300 -5 127.5"); },
         [](VhHTMLWriter& w) { w.Text("x"); },
         "<span style=\"color:#ff0080\"><font color=\"#ff0080\">x</font></span>"},
        {"style sheet class", [](VhHTMLWriter& w) { WithStyleSheet(w); },
         [](VhHTMLWriter& w)
         {
             // With a style sheet Bold writes no tag, so x stays plain; only the class option puts
             // a span around the text.
             w.SetOption("Bold", "1");
             w.Text("x");
             w.SetOption("class", "note");
             w.Text("y");
         },
         "x<span class=\"note\">\ny</span>"},
        {"rules", NoOptions,
         [](VhHTMLWriter& w)
         {
             // The first rule is plain, the second takes the colour set in between. The lower-case
             // command writes nothing, so command names must match in case, unlike the prefixes of
             // option keys. HTMLCode passes its argument on without escaping it.
             w.Cmd("Separator", "");
             w.SetOption("Color", "0 128 255");
             w.Cmd("Separator", "");
             w.Cmd("separator", "");
             w.Cmd("HTMLCode", "<i>raw</i>");
         },
         "<hr><hr style=\"color:#0080ff\"><i>raw</i>"},
        {"rule with a class", [](VhHTMLWriter& w) { WithStyleSheet(w); },
         [](VhHTMLWriter& w)
         {
             // The colour leaves the rule unchanged here, because with a style sheet only hr_class
             // has an effect.
             w.SetOption("Color", "0 128 255");
             w.Cmd("Separator", "");
             w.SetOption("hr_class", "line");
             w.Cmd("Separator", "");
         },
         "<hr><hr class=\"line\">"},
        {"first cell", NoOptions,
         [](VhHTMLWriter& w)
         {
             w.BeginTable(2);
             // The row tag comes with the first cell and not with BeginTable, so a table that has
             // just been started contains no row yet.
             w.BeginTableCell();
         },
         "<table style=\"BORDER-COLLAPSE: collapse; TEXT-ALIGN: center\" borderColor=\"#000000\" "
         "border=\"1\">\n<tr>" +
             std::string(kBorderedCell)},
        {"table without borders, with width, widths, alignment and colour",
         [](VhHTMLWriter& w)
         {
             w.SetOption("TableBorder", "0");
             w.SetOption("TableWidth", "500");
             // Widths and alignments hold one token per column, and a column without a token falls
             // back to its default. The third column has no width, and since CellAlign has a
             // single token, the second and third columns are left-aligned.
             w.SetOption("CellWidths", "100 50");
             w.SetOption("CellAlign", "Right");
             w.SetOption("CellAlignV", "Top Bottom");
         },
         [](VhHTMLWriter& w)
         {
             w.BeginTable(3);
             w.TableCell("a");
             // Colours only the cells that follow, here b. Emptying the option before c ends the
             // background again.
             w.SetOption("TableCellColor", "255 0 127.5");
             w.TableCell("b");
             w.SetOption("TableCellColor", "");
             w.TableCell("c");
             // The fourth cell in three columns begins a new row and takes the width and alignment
             // of the first column again.
             w.TableCell("d");
             w.EndTable();
         },
         "<table style=\"BORDER-COLLAPSE: collapse; TEXT-ALIGN: center\" borderColor=\"#000000\"  "
         "width=\"500\" border=\"0\">\n<colgroup>\n<col width=\"100\"><col width=\"50\"><col>"
         "</colgroup>\n<tr><td align=\"right\" valign=\"top\" style=\"border: none;\" "
         "width=\"100\">\na</td>\n<td align=\"left\" valign=\"bottom\" style=\"border: none;\" "
         "width=\"50\" bgcolor=\"#ff0080\">\nb</td>\n<td align=\"left\" valign=\"center\" "
         "style=\"border: none;\">\nc</td>\n</tr>\n<tr><td align=\"right\" valign=\"top\" "
         "style=\"border: none;\" width=\"100\">\nd</td>\n</table>\n<br>\n"},
        {"style sheet rows",
         [](VhHTMLWriter& w)
         {
             WithStyleSheet(w);
             // The writer adds names for the position to these classes: column1 and column2,
             // oddrow and evenrow counted from 1, and firstrow on the first row and its cells.
             w.SetOption("table_class", "t");
             w.SetOption("tr_class", "r");
             w.SetOption("td_class", "c");
         },
         [](VhHTMLWriter& w)
         {
             w.BeginTable(2);
             // Four cells in two columns make two rows: a and b get firstrow, c and d do not.
             for (const char* cell : {"a", "b", "c", "d"})
                 w.TableCell(cell);
             w.EndTable();
         },
         "<table class=\"t\">\n<tr class=\"r oddrow firstrow\"><td  class=\"c column1 firstrow\">"
         "\na</td>\n<td  class=\"c column2 firstrow\">\nb</td>\n</tr>\n<tr class=\"r evenrow\">"
         "<td  class=\"c column1\">\nc</td>\n<td  class=\"c column2\">\nd</td>\n</tr>\n"
         "</table>\n<br>\n"},
        {"anchors and links", NoOptions,
         [](VhHTMLWriter& w)
         {
             // The name loses its outer blanks and line end, and inner blanks become underscores,
             // so this label and the link below meet at Color_Table. The second argument does not
             // appear in the output.
             w.Label(" Color Table \n", "ignored");
             w.Link("Color Table", "see <it>");
             w.Label("a\"b<", "");
         },
         "<a name=\"Color_Table\"></a><a href=\"#Color_Table\">see &lt;it&gt;</a>"
         "<a name=\"a&quot;b&lt;\"></a>"},
        {"link with a class", [](VhHTMLWriter& w) { WithStyleSheet(w); },
         [](VhHTMLWriter& w)
         {
             w.SetOption("link_class", "go");
             w.Link("t", "x");
         },
         "<a  class=\"go\" href=\"#t\">x</a>"},
        {"pages", NoOptions,
         [](VhHTMLWriter& w)
         {
             w.NewPage(100);
             w.NewPage(-1);
         },
         "<br>\n"},
        {"images", NoOptions,
         [](VhHTMLWriter& w)
         {
             // Sizes are rounded to whole pixels, 200.4 to 200 and 99.5 to 100, and a negative
             // size leaves its attribute out. The position and the name are not written.
             w.Image(VhFileSpec("/i/a \"b\".tif"), 200.4, 99.5, 1, 2, "n");
             w.Image(VhFileSpec("/i/c.jpg"), 200, -1, -1, -1, "");
             w.Image(VhFileSpec("/i/d.psd"), -1, -1, -1, -1, "");
         },
         "<img src=\"/i/a &quot;b&quot;.tif\" width=\"200\" height=\"100\" align=\"center\">"
         "<img src=\"/i/c.jpg\" width=\"200\" align=\"center\">"
         "<img src=\"/i/d.psd\" align=\"center\">"},
        {"image with a class", [](VhHTMLWriter& w) { WithStyleSheet(w); },
         [](VhHTMLWriter& w)
         {
             w.SetOption("img_class", "pic");
             w.Image(VhFileSpec("p.jpg"), 10, 10, 0, 0, "");
         },
         "<img src=\"p.jpg\" width=\"10\" height=\"10\" align=\"center\" class=\"pic\">"},
        {"graphics dropped", NoOptions,
         [](VhHTMLWriter& w)
         {
             // ShortenPath writes the whole path as plain text, and nothing from the graphic calls
             // after it reaches the page.
             w.ShortenPath("/p", 1);
             w.BeginGraphic(1, 1, 0, 0);
             w.DrawColorRamp(2, "0 0 0", "1 1 1", 0, 0, 1, 1);
             w.EndGraphic(0);
         },
         "/p"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Body(row.options, row.body), row.expected);
    }
}

// Besides the error code, each row fixes the text left behind, which shows how far the writer got
// before it raised.
TEST(VhHTMLWriter, MisuseRaises)
{
    struct Row
    {
        const char* name;
        std::function<void(VhHTMLWriter&)> body;
        int32_t code;
        std::string written;
    };
    const Row rows[] = {
        {"cell before any table", [](VhHTMLWriter& w) { w.BeginTableCell(); }, VhArgErr, ""},
        {"cell end before any table", [](VhHTMLWriter& w) { w.EndTableCell(); }, VhArgErr, ""},
        {"no columns", [](VhHTMLWriter& w) { w.BeginTable(0); }, VhArgErr, ""},
        {"malformed cell colour",
         [](VhHTMLWriter& w)
         {
             w.SetOption("TableBorder", "0");
             w.BeginTable(1);
             // Drops the table start, so the text left behind comes from the cell alone.
             w.ClearText();
             // The colour is parsed while the tag is being written, after the style attribute, so
             // the tag stays open at that point.
             w.SetOption("TableCellColor", "12 x 3");
             w.BeginTableCell();
         },
         VhArgErr, "<tr><td align=\"left\" valign=\"center\" style=\"border: none;\""},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Lives outside the lambda so that its text can still be read after the error.
        VhHTMLWriter writer;
        writer.Begin();
        writer.ClearText();
        EXPECT_EQ(VhErrorCodeOf([&] { row.body(writer); }), row.code);
        EXPECT_EQ(FromVh(writer.GetText()), row.written);
    }
}

TEST(VhHTMLWriter, PagesParseAsHTML)
{
    // Without the tool the whole test is skipped, not failed.
    if (VhRunCommand("xmllint --version", true).status != 0)
        GTEST_SKIP() << "xmllint is missing (libxml2-utils, scripts/install-deps.sh)";
    struct Row
    {
        const char* name;
        const char* styleSheet;
        const char* expectedMessage; // null: no message at all
    };
    const Row rows[] = {
        {"inline formatting", "", nullptr},
        {"style sheet before the head", "td { color: red }\n", "misplaced <head> tag"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhHTMLWriter writer;
        writer.SetOption("StyleSheet", row.styleSheet);
        // Title, heading, link and image path carry angle brackets, ampersands and double quotes,
        // because each place has to escape them for the page to parse without messages.
        writer.SetOption("Title", "Profile <A&B> \"x\" & 'y'");
        writer.SetOption("td_class", "cell");
        writer.Begin();
        writer.Title("Report for <A&B> \"x\"");
        writer.Heading("Anchor <1> & \"2\"", true, true, true);
        writer.StyledText("bold blue", "Bold", "1", "Color", "RGB 0 0 255", "Font", "mono");
        writer.SetOption("TableWidth", "400");
        writer.SetOption("CellWidths", "100 50 20");
        // Runs the same cells with and without borders, since the two forms write different style
        // attributes.
        for (const char* border : {"1", "0"})
        {
            writer.SetOption("TableBorder", border);
            writer.BeginTable(3);
            // Six cells fill two complete rows of three columns. Among them are an empty cell, one
            // with a line end and the two-byte degree sign that is looked for in the saved file.
            for (const char* cell : {"a<b", "c&d", "\"e\"", "f\ng", "", "\xC2\xB0"})
            {
                writer.SetOption("TableCellColor", *cell ? "200 200 200" : "");
                writer.TableCell(cell);
            }
            writer.EndTable();
        }
        writer.SetOption("Color", "CMYK 100 0 0 0");
        writer.Cmd("Separator", "");
        // Uses the same text as the heading above, whose label was made from it, so the link leads
        // to an existing anchor.
        writer.Link("Anchor <1> & \"2\"", "back to <1> & \"2\"");
        writer.Image(VhFileSpec("/images/a <b> & \"c\".tif"), 200, 100, 0, 0, "");
        writer.NewPage(-1);
        writer.End();
        const std::filesystem::path file = VhTestFolder() / "report.html";
        writer.Save(VhFileSpec(file.string().c_str()));
        // With --noout the parsed page is not printed, so whatever is in the output is a message
        // from the parser.
        const VhCommandResult lint =
            VhRunCommand("xmllint --html --noout " + VhQuoted(file.string()), true);
        if (row.expectedMessage)
            EXPECT_NE(lint.output.find(row.expectedMessage), std::string::npos) << lint.output;
        else
            EXPECT_EQ(lint.output, "");
        // The text stays UTF-8.
        EXPECT_NE(VhReadTestFile(file).find("\xC2\xB0"), std::string::npos);
    }
}
