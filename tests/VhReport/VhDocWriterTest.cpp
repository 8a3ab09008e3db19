/*
 * Checks the document writers through their common interface: layered options, keys bound to one
 * back end, styles, token and colour parsing, colour ramps, text operations, the factory and
 * saving. Most tests walk a table of rows and build a fresh writer for each row, so no option
 * carries over to the next. Option reads a value back with a fallback that marks an unset key. The
 * HTML writer is used where an option must show in the output, and FillProbe where only the fills
 * and their colours count. The factory test changes global settings and resets them around its
 * rows.
 */
#include "VhDocWriter.h"

#include "VhColors.h"
#include "VhDocWriterRecorder.h"
#include "VhGlobalData.h"
#include "VhHTMLWriter.h"
#include "VhReportTestTools.h"
#include "VhTestSupport.h"
#include "VhTextWriter.h"
#include "VhXMLWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
using WriterPtr = VhObjectPtr<VhDocWriter>;

// Any kind without a branch of its own ends at the recorder, which is how "Recorder" in the rows
// is served. A misspelt kind in a new row would therefore run against the recorder without any
// message.
WriterPtr MakeWriter(const std::string& kind)
{
    if (kind == "Text") return WriterPtr(new VhTextWriter, true);
    if (kind == "HTML") return WriterPtr(new VhHTMLWriter, true);
    if (kind == "XML") return WriterPtr(new VhXMLWriter, true);
    return WriterPtr(new VhDocWriterRecorder, true);
}

// No row stores "x" under a key it reads back, so a result of "x" means that the key is unset in
// every layer.
std::string Option(VhDocWriter& writer, const char* key, const char* fallback = "x")
{
    return FromVh(writer.GetOption(key, fallback));
}
} // namespace

// Font goes through x, mono, serif in the saved layer, and back to mono once that layer is
// dropped.
TEST(VhDocWriter, OptionLayersScopeOptions)
{
    VhTextWriter writer;
    EXPECT_EQ(Option(writer, "Font"), "x");
    writer.SetOption("Font", "mono");
    EXPECT_EQ(Option(writer, "Font"), "mono");
    writer.SaveState();
    writer.SetOption("Font", "serif");
    EXPECT_EQ(Option(writer, "Font"), "serif");
    writer.RestoreState();
    EXPECT_EQ(Option(writer, "Font"), "mono");
    // This restore has no SaveState to match. It takes away the bottom layer's options as well, so
    // Font reads as unset, and the one after it finds nothing left and must still return normally.
    writer.RestoreState();
    EXPECT_EQ(Option(writer, "Font"), "x");
    writer.RestoreState();
    EXPECT_EQ(Option(writer, "Font"), "x");
    // Keys with '/' are paths of the layer, read back the same way.
    writer.SetOption("Group/Key", "1");
    // This also shows that the writer still takes options after more restores than saves.
    EXPECT_EQ(Option(writer, "Group/Key"), "1");
}

TEST(VhDocWriter, BackEndPrefixesReachOnlyTheirWriter)
{
    struct Row
    {
        const char* name;
        const char* writer;
        const char* key;
        const char* font;    // what "Font" reads afterwards
        const char* fullKey; // what the whole key reads afterwards
    };
    const Row rows[] = {
        {"PDF on HTML", "HTML", "PDF.Font", "x", "Courier"},
        {"HTML on HTML", "HTML", "HTML.Font", "Courier", "x"},
        {"html lower case", "HTML", "html.Font", "Courier", "x"},
        {"Text on HTML", "HTML", "Text.Font", "x", "Courier"},
        {"Text on text", "Text", "Text.Font", "Courier", "x"},
        {"XML on text", "Text", "XML.Font", "x", "Courier"},
        {"XML on XML", "XML", "XML.Font", "Courier", "x"},
        {"HTML on XML", "XML", "HTML.Font", "x", "Courier"},
        {"nested XML.XML", "XML", "XML.XML.Font", "Courier", "x"},
        {"recorder keeps PDF", "Recorder", "PDF.Font", "x", "Courier"},
        {"recorder keeps HTML", "Recorder", "HTML.Font", "x", "Courier"},
        {"recorder keeps Text", "Recorder", "Text.Font", "x", "Courier"},
        {"recorder keeps XML", "Recorder", "XML.Font", "x", "Courier"},
        {"unknown prefix", "Text", "Foo.Font", "x", "Courier"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        WriterPtr writer = MakeWriter(row.writer);
        writer->SetOption(row.key, "Courier");
        // Both reads are needed: the first catches a prefix honoured by the wrong writer, the
        // second a key stored under both names.
        EXPECT_EQ(Option(*writer, "Font"), row.font);
        EXPECT_EQ(Option(*writer, row.key), row.fullKey);
    }
}

// A key of the form Style.name.option adds an entry to the named style instead of setting an
// option. With Style.Head.TextSize set to 18, TextSize stays unset until ApplyStyle("Head") copies
// the entry into the options. The word Style matches in either case, tokens after the third are
// dropped, and a back-end prefix is removed before the key is examined.
TEST(VhDocWriter, StyleKeysDefineStylesThatApplyStyleSets)
{
    struct Row
    {
        const char* name;
        const char* writer;
        const char* key;
    };
    const Row rows[] = {
        {"Style", "Text", "Style.Head.TextSize"},
        {"style lower case", "HTML", "style.Head.TextSize"},
        {"extra tokens ignored", "Text", "Style.Head.TextSize.more"},
        {"behind the XML prefix", "XML", "XML.Style.Head.TextSize"},
        {"on a recorder", "Recorder", "Style.Head.TextSize"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        WriterPtr writer = MakeWriter(row.writer);
        writer->SetOption(row.key, "18");
        // Neither name may be readable yet: the entry belongs to the style's definition, not to
        // the option layer.
        EXPECT_EQ(Option(*writer, "TextSize"), "x");
        EXPECT_EQ(Option(*writer, row.key), "x");
        writer->ApplyStyle("Head");
        EXPECT_EQ(Option(*writer, "TextSize"), "18");
        // Applying a style also records its name under Style, even when no such style is defined,
        // as the last check of this test shows.
        EXPECT_EQ(Option(*writer, "Style"), "Head");
    }
    // A style entry passes the prefix rules again; an unknown style only names itself.
    VhHTMLWriter html;
    html.DefineStyle("Mixed", "HTML.Bold", "1");
    // Stays under its full key in the HTML writer, so the 2 does not overwrite the 1 that
    // HTML.Bold put into Bold.
    html.DefineStyle("Mixed", "PDF.Bold", "2");
    html.ApplyStyle("Mixed");
    EXPECT_EQ(Option(html, "Bold"), "1");
    EXPECT_EQ(Option(html, "PDF.Bold"), "2");
    html.ApplyStyle("Missing");
    EXPECT_EQ(Option(html, "Style"), "Missing");
}

// Tokens count from 0 and are split at blanks, tabs and line ends. An index outside the list gives
// the default: "10 20" has tokens 0 and 1, so index 2 and index -1 both yield "d".
TEST(VhDocWriter, OptionTokens)
{
    struct Row
    {
        const char* name;
        const char* value;
        int32_t index;
        const char* expected;
    };
    const Row rows[] = {
        {"two tokens, index 2", "10 20", 2, "d"},
        {"three tokens, index 2", "10 20 30", 2, "30"},
        {"tabs and line ends", "10\t20\n30", 2, "30"},
        {"index 0", "10 20", 0, "10"},
        {"negative index", "10 20", -1, "d"},
        {"empty value", "", 0, "d"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhTextWriter writer;
        // A row without a value leaves the option unset, so it tests the missing key.
        if (*row.value) writer.SetOption("CellWidths", row.value);
        EXPECT_EQ(FromVh(writer.GetOptionToken("CellWidths", row.index, "d")), row.expected);
    }
}

// A colour option is a type name followed by its channels, or bare numbers that count as RGB. The
// type fixes the number of channels, so "RGB 1" is filled up to 1 0 0, and an unknown type gets
// none although numbers follow it. A comma is accepted as the decimal sign.
TEST(VhDocWriter, OptionColors)
{
    struct Row
    {
        const char* name;
        const char* value;
        VhColorType type;
        std::vector<double> values;
    };
    const Row rows[] = {
        {"bare numbers are RGB", "255 128 0", VhColorTypeRGB, {255, 128, 0}},
        {"CMYK", "CMYK 0 0 0 100", VhColorTypeCMYK, {0, 0, 0, 100}},
        {"missing values are 0", "RGB 1", VhColorTypeRGB, {1, 0, 0}},
        {"decimal comma", "Lab 50,5 -10 20", VhColorTypeLab, {50.5, -10, 20}},
        {"unknown type has no channels", "Nope 1 2", VhMakeColorType('N', 'o', 'p', 'e'), {}},
        {"empty gives the default", "", VhColorTypeGray, {42}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhTextWriter writer;
        if (*row.value) writer.SetOption("Color", row.value);
        // The default is a single Gray channel of 42, a type and size that no parsed row has, so
        // the default row cannot pass by accident.
        const VhVector color =
            writer.GetOptionColor("Color", VhVector(1, VhColorTypeGray, 42.0, 0));
        EXPECT_EQ(color.GetType(), row.type);
        // Stops the row on a wrong size, because the loop below indexes the colour by the expected
        // count.
        ASSERT_EQ(color.GetSize(), int32_t(row.values.size()));
        for (size_t i = 0; i < row.values.size(); ++i)
            EXPECT_DOUBLE_EQ(color.Get(int32_t(i)), row.values[i]);
    }
}

TEST(VhDocWriter, ColoredTableCellPicksReadableText)
{
    struct Row
    {
        const char* name;
        VhVector textColor;
        VhVector cellColor;
        const char* textHex; // "" for text without colour
        const char* cellHex; // "" for a cell without background
    };
    // A default-constructed vector stands for a colour that was not given.
    const VhVector none;
    const Row rows[] = {
        {"white cell, black text", none, VhVector(3, VhColorTypeRGB, 255, 255, 255), "000000",
         "ffffff"},
        {"dark blue cell, white text", none, VhVector(3, VhColorTypeRGB, 0, 0, 128), "ffffff",
         "000080"},
        {"text colour wins", VhVector(3, VhColorTypeRGB, 255, 0, 0.4),
         VhVector(3, VhColorTypeRGB, 0, 0, 128), "ff0000", "000080"},
        {"text colour without cell", VhVector(3, VhColorTypeRGB, 0, 127.5, 0), none, "008000", ""},
        {"no RGB colours", VhVector(4, VhColorTypeCMYK, 0, 0, 0, 100), none, "", ""},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhHTMLWriter writer;
        // The font puts a span around the text, so uncoloured text can be recognised by
        // ">Hi</span>" with no colour tag in between. It also serves to check below that earlier
        // options survive the call.
        writer.SetOption("Font", "mono");
        writer.Begin();
        writer.BeginTable(1);
        // Drops the page head and the table start, so the searches see the cell alone.
        writer.ClearText();
        writer.ColoredTableCell("Hi", row.textColor, row.cellColor);
        const std::string html = FromVh(writer.GetText());
        const std::string text = *row.textHex ? std::string("<span style=\"color:#") + row.textHex +
                                                    "\"><font color=\"#" + row.textHex +
                                                    "\">Hi</font></span>"
                                              : std::string(">Hi</span>");
        EXPECT_NE(html.find(text), std::string::npos) << html;
        EXPECT_EQ(html.find("bgcolor") != std::string::npos, *row.cellHex != 0) << html;
        if (*row.cellHex)
        {
            EXPECT_NE(html.find(std::string("bgcolor=\"#") + row.cellHex + "\""), std::string::npos)
                << html;
        }
        // The cell colour holds for this one cell only and must be unset again afterwards.
        EXPECT_EQ(Option(writer, "TableCellColor"), "x");
        EXPECT_EQ(Option(writer, "Font"), "mono");
    }
}

// A ramp cuts its width into equal fills and spreads the colours so that both ends appear exactly:
// 3 steps over 300 start at x 0, 100 and 200, and the middle one has 127.5, halfway from 0 to 255.
// With a single step there is nothing to interpolate, and the from colour is taken.
TEST(VhDocWriter, ColorRampsAndFields)
{
    // An expected fill. The height is not compared.
    struct Fill
    {
        double x, y, width;
        std::vector<double> values;
    };
    struct Row
    {
        const char* name;
        std::function<void(VhDocWriter&)> draw;
        const char* typeName; // "" for bare numbers
        std::vector<Fill> fills;
    };
    const Row rows[] = {
        {"ramp of 3 steps",
         [](VhDocWriter& w) { w.DrawColorRamp(3, "RGB 0 0 0", "RGB 255 255 255", 0, 5, 300, 10); },
         "RGB",
         {{0, 5, 100, {0, 0, 0}},
          {100, 5, 100, {127.5, 127.5, 127.5}},
          {200, 5, 100, {255, 255, 255}}}},
        {"bare numbers",
         [](VhDocWriter& w) { w.DrawColorRamp(2, "-10 20", "10 40", 10, 0, 100, 10); },
         "",
         {{10, 0, 50, {-10, 20}}, {60, 0, 50, {10, 40}}}},
        {"one step takes the from colour",
         [](VhDocWriter& w) { w.DrawColorRamp(1, "CMYK 10 0 0 0", "CMYK 90 0 0 0", 0, 0, 50, 5); },
         "CMYK",
         {{0, 0, 50, {10, 0, 0, 0}}}},
        {"empty from colour draws nothing",
         [](VhDocWriter& w) { w.DrawColorRamp(3, "", "RGB 1 2 3", 0, 0, 50, 5); },
         "",
         {}},
        {"field of 2 x 2",
         [](VhDocWriter& w)
         {
             // The second colour belongs to the far end in x and the third to the far end in y.
             // The fills run through y first: 0 0, 0 50, 100 0, 100 50.
             w.DrawColorField(2, 2, "Lab 0 0 0", "Lab 100 0 0", "Lab 0 10 0", "Lab 100 10 0", 0, 0,
                              200, 100);
         },
         "Lab",
         {{0, 0, 100, {0, 0, 0}},
          {0, 50, 100, {0, 10, 0}},
          {100, 0, 100, {100, 0, 0}},
          {100, 50, 100, {100, 10, 0}}}},
        {"field of 1 x 1 takes colour 00",
         [](VhDocWriter& w) { w.DrawColorField(1, 1, "5", "6", "7", "8", 0, 0, 10, 10); },
         "",
         {{0, 0, 10, {5}}}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        FillProbe probe;
        row.draw(probe);
        ASSERT_EQ(probe.fills.size(), row.fills.size());
        for (size_t i = 0; i < row.fills.size(); ++i)
        {
            const FillProbe::Fill& fill = probe.fills[i];
            EXPECT_DOUBLE_EQ(fill.x, row.fills[i].x);
            EXPECT_DOUBLE_EQ(fill.y, row.fills[i].y);
            EXPECT_DOUBLE_EQ(fill.width, row.fills[i].width);
            // The colour text is taken apart instead of compared as a string, so the way numbers
            // are printed does not matter. The type name is checked and cut off at the first
            // blank, and the rest is parsed as bare numbers.
            VhString color(fill.color.c_str());
            if (*row.typeName)
            {
                EXPECT_EQ(FromVh(color.GetToken(0)), row.typeName);
                color = color.Mid(color.FindChar(' ') + 1);
            }
            VhVector values;
            values.Parse(color);
            ASSERT_EQ(values.GetSize(), int32_t(row.fills[i].values.size())) << fill.color;
            for (size_t k = 0; k < row.fills[i].values.size(); ++k)
                EXPECT_DOUBLE_EQ(values.Get(int32_t(k)), row.fills[i].values[k]) << fill.color;
        }
    }
    // The last colour stays in force.
    FillProbe probe;
    probe.DrawColorRamp(2, "RGB 0 0 0", "RGB 10 20 30", 0, 0, 10, 10);
    EXPECT_EQ(Option(probe, "Color"), probe.fills.back().color);
    // Colours with different channel counts cannot be interpolated: 3 against 2 here, and below a
    // third corner with 2 channels among corners with 1.
    EXPECT_EQ(VhErrorCodeOf([&] { probe.DrawColorRamp(2, "1 2 3", "1 2", 0, 0, 1, 1); }),
              VhDimMismatch);
    EXPECT_EQ(VhErrorCodeOf([&] { probe.DrawColorField(2, 2, "1", "2", "3 4", "5", 0, 0, 1, 1); }),
              VhDimMismatch);
}

// Each operation puts its options in force for its own output and takes them back, so Bold and
// Style must read as unset after every row.
TEST(VhDocWriter, ComposedOperations)
{
    struct Row
    {
        const char* name;
        std::function<void(VhDocWriter&)> write;
        const char* expected;
    };
    // The heading's anchor name comes from its text with the blank turned into an underscore, "A
    // b" to A_b. The title's line break is written as formatted text and carries the tags a second
    // time; the heading's break follows the rule without them.
    const Row rows[] = {
        {"title", [](VhDocWriter& w) { w.Title("Hi & bye"); },
         "<b><span style=\"font-size:24\"><span style=\"font-family:Helvetica,sans-serif\">Hi "
         "&amp; bye</span></span></b><b><span style=\"font-size:24\"><span "
         "style=\"font-family:Helvetica,sans-serif\"><br>\n</span></span></b>"},
        {"heading with label, separator and line",
         [](VhDocWriter& w) { w.Heading("A b", true, true, true); },
         "<a name=\"A_b\"></a><b><span style=\"font-size:16\"><span "
         "style=\"font-family:Helvetica,sans-serif\">A b</span></span></b><hr><br>\n"},
        {"styled text", [](VhDocWriter& w) { w.StyledText("t", "Bold", "1", "TextSize", "12"); },
         "<b><span style=\"font-size:12\">t</span></b>"},
        {"styled text with a style",
         [](VhDocWriter& w)
         {
             // Style works as an option key in StyledText too: its value names a style, whose Bold
             // entry then shapes the text.
             w.DefineStyle("S", "Bold", "1");
             w.StyledText("t", "Style", "S");
         },
         "<b>t</b>"},
        {"table cell", [](VhDocWriter& w) { w.TableCellEx("c", 7); },
         "<tr><td align=\"center\" valign=\"center\" style=\"border: #000000 1px "
         "solid;\">\nc</td>\n</tr>\n"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhHTMLWriter writer;
        writer.Begin();
        // Only the table cell row needs the open table. With one column its cell also completes
        // the row, hence the closing tr.
        writer.BeginTable(1);
        writer.ClearText();
        row.write(writer);
        EXPECT_EQ(FromVh(writer.GetText()), row.expected);
        EXPECT_EQ(Option(writer, "Bold"), "x");
        EXPECT_EQ(Option(writer, "Style"), "x");
    }
}

TEST(VhDocWriter, TextEditing)
{
    VhTextWriter writer;
    writer.AppendText("ac");
    writer.InsertText(1, "b");
    EXPECT_EQ(FromVh(writer.GetText()), "abc");
    // The text is 3 characters long, so 4 is the first index beyond its end and -1 the first below
    // its start.
    EXPECT_EQ(VhErrorCodeOf([&] { writer.InsertText(4, "x"); }), VhIndexError);
    EXPECT_EQ(VhErrorCodeOf([&] { writer.InsertText(-1, "x"); }), VhIndexError);
    writer.ClearText();
    EXPECT_EQ(FromVh(writer.GetText()), "");
    // The callback is kept, not owned.
    VhDocWriterCallback callback;
    EXPECT_EQ(writer.GetCallback(), nullptr);
    writer.SetCallback(&callback);
    EXPECT_EQ(writer.GetCallback(), &callback);
    writer.SetCallback(nullptr);
    EXPECT_EQ(writer.GetCallback(), nullptr);
}

// The kind number selects the writer class, and a kind that has no writer raises VhGeneralErr.
// With DocWriterRecorderText set, kind 1 gives a recorder in place of the text writer.
TEST(VhDocWriter, FactoryChoosesByFileKind)
{
    struct Row
    {
        const char* name;
        int32_t kind;
        bool recorderSetting;
        const char* className; // null: VhGeneralErr
    };
    const Row rows[] = {
        {"text", 1, false, "VhTextWriter"},
        {"text recorded", 1, true, "VhDocWriterRecorder"},
        {"HTML", 15, false, "VhHTMLWriter"},
        {"XML", 25, false, "VhXMLWriter"},
        {"PDF", 12, false, "VhPDFWriter"},
        {"kind 2", 2, false, nullptr},
        {"kind 0", 0, false, nullptr},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Keeps the setting of the recorded row from reaching the rows after it.
        VhGlobalDataReset();
        if (row.recorderSetting) VhGlobalDataSetBool("DocWriterRecorderText", true);
        if (!row.className)
        {
            EXPECT_EQ(VhErrorCodeOf([&] { WriterPtr(CreateDocWriter(row.kind), true); }),
                      VhGeneralErr);
            continue;
        }
        WriterPtr writer(CreateDocWriter(row.kind), true);
        EXPECT_STREQ(writer->ClassName(), row.className);
        EXPECT_NE(writer->CastTo(row.className), nullptr);
        EXPECT_NE(writer->CastTo("VhDocWriter"), nullptr);
        // A count of 1 means that this pointer holds the only reference and the factory kept none.
        EXPECT_EQ(writer->GetRefCount(), 1);
    }
    // Asking for the setting stores it, so a saved settings file lists it.
    VhGlobalDataReset();
    // The writer itself is dropped at once; what counts is that creating it looks the setting up.
    WriterPtr(CreateDocWriter(1), true);
    EXPECT_TRUE(VhGlobalDataGet()->HasKey("DocWriterRecorderText"));
    VhGlobalDataReset();
}

TEST(VhDocWriter, SaveConvertsTextFilesToLatin1)
{
    struct Row
    {
        const char* name;
        const char* file;
        std::string expected;
    };
    // The literals are split after \xB0 because a hex escape takes in every hex digit that
    // follows, and the C would become part of it.
    const Row rows[] = {
        {"text", "report.txt",
         "20 \xB0"
         "C\r\nok\r\n"},
        {"HTML", "report.html",
         "20 \xC2\xB0"
         "C\r\nok\r\n"},
        {"XML", "report.xml",
         "20 \xC2\xB0"
         "C\r\nok\r\n"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhTextWriter writer;
        writer.AppendText("20 \xC2\xB0"
                          "C\nok\n");
        const std::string path = (VhTestFolder() / row.file).string();
        VhFileSpec spec(path.c_str());
        writer.Save(spec);
        EXPECT_EQ(VhReadTestFile(path), row.expected);
        // The document is not converted itself: a second save writes the same bytes.
        writer.Save(spec);
        EXPECT_EQ(VhReadTestFile(path), row.expected);
    }
    VhTextWriter writer;
    writer.AppendText("x");
    // The folder does not exist, so Save must raise; any nonzero code is accepted. An empty file
    // spec below has a code of its own.
    const std::string missing = (VhTestFolder() / "no folder" / "r.txt").string();
    EXPECT_NE(VhErrorCodeOf([&] { writer.Save(VhFileSpec(missing.c_str())); }), 0);
    EXPECT_EQ(VhErrorCodeOf([&] { writer.Save(VhFileSpec()); }), VhFileInvalidDesc);
}
