/*
 * Checks a writer that stores report calls as numbered records of seven strings, a call name and
 * up to six arguments, and plays them into other writers. Most tests compare calls as lists of
 * strings, taken straight from a recorder or after a trip through a saved file and a second
 * recorder. Others compare what a replay or a saved file renders with what a writer gives
 * directly. The global DocWriterRecorderText changes what saving a text file writes, so the test
 * that uses it resets the globals before and after.
 */
#include "VhDocWriterRecorder.h"

#include "PDFFilterFactory.h"
#include "VhGlobalData.h"
#include "VhHTMLWriter.h"
#include "VhReportScenario.h"
#include "VhReportTestTools.h"
#include "VhTestSupport.h"
#include "VhTextWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace
{
using Call = std::vector<std::string>;

// Turns a recording into comparable lists. Unused fields come back empty and are cut from the end
// only, so an empty field between two filled ones stays visible, while an empty last argument
// looks the same as none.
std::vector<Call> Calls(const VhDocWriterRecorder& recorder)
{
    std::vector<Call> calls;
    for (int32_t i = 0; i < recorder.GetCallCount(); ++i)
    {
        VhString f[7];
        recorder.GetRecord(i, f[0], f[1], f[2], f[3], f[4], f[5], f[6]);
        Call call;
        for (const VhString& field : f)
            call.push_back(FromVh(field));
        while (!call.empty() && call.back().empty())
            call.pop_back();
        calls.push_back(call);
    }
    return calls;
}

VhFileSpec TestFile(const char* name)
{
    return VhFileSpec((VhTestFolder() / name).string().c_str());
}

// Saved as text lines and loaded into a new recorder.
std::vector<Call> ThroughText(VhDocWriterRecorder& recorder)
{
    // The file stays after the call, so a test can check its bytes as well; the next call
    // overwrites it.
    const VhFileSpec file = TestFile("recording.txt");
    recorder.SaveText(file);
    VhDocWriterRecorder loaded;
    // Format 1 is the text form, format 0 the data-base form.
    loaded.LoadRecording(file, 1);
    return Calls(loaded);
}
} // namespace

TEST(VhDocWriterRecorder, RecordsCompositeOperationsAsTheirParts)
{
    VhDocWriterRecorder recorder;
    recorder.Title("Hi");
    // Title leaves no call of its own name. The options it sets lie between SaveState and
    // RestoreState, so they do not leak into what follows.
    const std::vector<Call> expected = {{"SaveState"},
                                        {"Option", "Bold", "1"},
                                        {"Option", "TextSize", "24"},
                                        {"Option", "Font", "sans-serif"},
                                        {"Text", "Hi"},
                                        {"Text", "\n"},
                                        {"RestoreState"}};
    EXPECT_EQ(Calls(recorder), expected);
    // Option lookups inside the recorder work; the first option made no recorded layer.
    VhDocWriterRecorder options;
    options.SetOption("Font", "mono");
    EXPECT_EQ(FromVh(options.GetOption("Font", "x")), "mono");
    EXPECT_EQ(Calls(options), (std::vector<Call>{{"Option", "Font", "mono"}}));
}

TEST(VhDocWriterRecorder, TextFormRoundTrips)
{
    struct Row
    {
        const char* name;
        std::function<void(VhDocWriter&)> write;
        std::string line;         // the saved line, without CR LF
        std::vector<Call> loaded; // the calls read back
    };
    // A field holding a blank, a line feed, a quote or a hash is saved in quotes, with inner
    // quotes escaped by a backslash. Coordinates get two decimals, so 20.126 becomes 20.13, while
    // a column count stays an integer. The first empty field ends the line: Link with an empty
    // first argument is saved as the bare name and its second argument is not written.
    const Row rows[] = {
        {"text with a line feed",
         [](VhDocWriter& w) { w.Text("\n"); },
         "Text \"\n\"",
         {{"Text", "\n"}}},
        {"separator command",
         [](VhDocWriter& w) { w.Cmd("Separator", ""); },
         "Cmd Separator",
         {{"Cmd", "Separator"}}},
        {"blank and quote inside",
         [](VhDocWriter& w) { w.Text("say \"hi\" now"); },
         "Text \"say \\\"hi\\\" now\"",
         {{"Text", "say \"hi\" now"}}},
        {"quote at the ends",
         [](VhDocWriter& w) { w.Text("\"end\""); },
         "Text \"\\\"end\\\"\"",
         {{"Text", "\"end\""}}},
        {"leading hash", [](VhDocWriter& w) { w.Text("#1"); }, "Text \"#1\"", {{"Text", "#1"}}},
        {"numbers at two decimals",
         [](VhDocWriter& w) { w.DrawRect(10, 20.126, 30, 40); },
         "DrawRect 10.00 20.13 30.00 40.00",
         {{"DrawRect", "10.00", "20.13", "30.00", "40.00"}}},
        {"integers",
         [](VhDocWriter& w) { w.BeginTable(-3); },
         "BeginTable -3",
         {{"BeginTable", "-3"}}},
        {"image path",
         [](VhDocWriter& w) { w.Image(VhFileSpec("/a b/c.tif"), -1, 5, 0, 0, "n"); },
         "Image \"/a b/c.tif\" -1.00 5.00 0.00 0.00 n",
         {{"Image", "/a b/c.tif", "-1.00", "5.00", "0.00", "0.00", "n"}}},
        {"no arguments without argument 1",
         [](VhDocWriter& w) { w.Link("", "see"); },
         "Link",
         {{"Link"}}},
        {"saving stops at the first empty field",
         [](VhDocWriter& w) { w.DrawText("", 1, 2); },
         "DrawText",
         {{"DrawText"}}},
        {"quoted field ending in a backslash loses its closing quote",
         [](VhDocWriter& w)
         {
             w.Text("a b\\");
             w.End();
         },
         "Text \"a b\\\"\r\nEnd",
         {}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhDocWriterRecorder recorder;
        row.write(recorder);
        EXPECT_EQ(ThroughText(recorder), row.loaded);
        // Reads the file that ThroughText has just written, so this check has to come second.
        EXPECT_EQ(VhReadTestFile(VhTestFolder() / "recording.txt"), row.line + "\r\n");
    }
    VhDocWriterRecorder recorder;
    // Number 0 in an empty recorder appends a call. The empty field after "a" ends the saved line,
    // so "c" does not come back.
    recorder.Record(0, "Link", "a", "", "c");
    EXPECT_EQ(ThroughText(recorder), (std::vector<Call>{{"Link", "a"}}));
}

TEST(VhDocWriterRecorder, LoadsHandWrittenText)
{
    struct Row
    {
        const char* name;
        // A std::string with a given length, since one row holds a NUL byte at which a plain
        // literal would end.
        std::string text;
        std::vector<Call> calls;
        int32_t code; // of LoadText
    };
    // A call counts only once its line has ended, so a last line without a line end is dropped,
    // and an open quote swallows the rest of the text. CR, LF or a run of them ends a line, and
    // empty lines make no call. A hash skips just its own token: "Text #note hello" still yields
    // "hello". A NUL byte separates fields as a blank does.
    const Row rows[] = {
        {"last line without line end", "Begin\r\nText hello", {{"Begin"}}, 0},
        {"comment token", "Text #note hello\nEnd\n", {{"Text", "hello"}, {"End"}}, 0},
        {"comment line", "#c\nEnd\n", {{"End"}}, 0},
        {"blank and tab before line end", "Text x \t\r\nEnd\r", {{"Text", "x"}, {"End"}}, 0},
        {"LF, CR and empty lines", "A\n\n\rB\r\r\nC\n", {{"A"}, {"B"}, {"C"}}, 0},
        {"empty quoted field skipped", "Text \"\" x\n", {{"Text", "x"}}, 0},
        {"seven fields", "T 1 2 3 4 5 6\n", {{"T", "1", "2", "3", "4", "5", "6"}}, 0},
        {"eight fields", "Begin\nT 1 2 3 4 5 6 7\nEnd\n", {{"Begin"}}, VhIndexError},
        {"unterminated quote", "Text \"abc\n", {}, 0},
        {"NUL byte", std::string("Text a\0b\nEnd\n", 13), {{"Text", "a", "b"}, {"End"}}, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const VhFileSpec file = TestFile("hand.txt");
        VhWriteTestFile(VhTestFolder() / "hand.txt", row.text);
        VhDocWriterRecorder recorder;
        EXPECT_EQ(VhErrorCodeOf([&] { recorder.LoadText(file); }), row.code);
        // Checked after a failed load too: with eight fields on the second line, the Begin before
        // it stays recorded and the End after it is not read.
        EXPECT_EQ(Calls(recorder), row.calls);
    }
    VhDocWriterRecorder recorder;
    EXPECT_NE(VhErrorCodeOf([&] { recorder.LoadText(TestFile("missing.txt")); }), 0);
}

TEST(VhDocWriterRecorder, NonEmptyFieldsSurviveTheTextForm)
{
    // The two-byte character is a single entry, so no recorded field holds half of one.
    const std::string alphabet[] = {"a", "Z",  "0",        " ",    "\t", "\n", "\r", "\"",
                                    "#", "\\", "\xC2\xB0", "\x01", "=",  "'",  "."};
    // The fixed seed and the plain remainders below give the same fields on every run and with
    // every standard library, so a failing round can be repeated.
    std::mt19937 random(20261214);
    for (int round = 0; round < 300; ++round)
    {
        Call call;
        const int fields = 1 + int(random() % 7);
        for (int f = 0; f < fields; ++f)
        {
            // Fields get at least one character, because an empty one in the middle would end the
            // saved line early.
            std::string field;
            const int length = 1 + int(random() % 8);
            for (int i = 0; i < length; ++i)
                field += alphabet[random() % std::size(alphabet)];
            // A backslash before a closing or escaped quote of a quoted field escapes it.
            const bool quoted = field.find_first_of(" \t\r\n#\"") != std::string::npos;
            // Overwriting the last character cures a field that ends in the trouble: a blank and a
            // backslash become a blank and an x. If a backslash and quote stand further in, they
            // are still there afterwards and the next line drops the field.
            if (quoted && (field.back() == '\\' || field.find("\\\"") != std::string::npos))
                field.back() = 'x';
            if (quoted && field.find("\\\"") != std::string::npos) continue;
            call.push_back(field);
        }
        // Every field of the round may have been dropped, which leaves nothing to record.
        if (call.empty()) continue;
        // Pads with empty strings, as Record is handed all seven fields below.
        call.resize(7);
        VhDocWriterRecorder recorder;
        recorder.Record(0, call[0].c_str(), call[1].c_str(), call[2].c_str(), call[3].c_str(),
                        call[4].c_str(), call[5].c_str(), call[6].c_str());
        // Taken from the recorder rather than from the padded call, since Calls cuts the empty
        // fields at the end.
        const std::vector<Call> expected = Calls(recorder);
        SCOPED_TRACE(testing::PrintToString(expected));
        EXPECT_EQ(ThroughText(recorder), expected);
    }
}

TEST(VhDocWriterRecorder, ReplayEqualsDirectWriting)
{
    struct Row
    {
        const char* name;
        // A factory, because each row needs two writers set up alike, one written to directly and
        // one filled by the replay.
        std::function<VhDocWriter*()> make;
    };
    const Row rows[] = {
        {"text", [] { return new VhTextWriter; }},
        {"HTML", [] { return new VhHTMLWriter; }},
        {"HTML with a style sheet",
         []
         {
             VhDocWriter* w = new VhHTMLWriter;
             w->SetOption("StyleSheet", "td { color: red }\n");
             w->SetOption("td_class", "cell");
             return w;
         }},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const VhObjectPtr<VhDocWriter> direct(row.make(), true);
        WriteScenarioReport(*direct);

        // The same report takes the long way: recorded, saved as text, loaded into a second
        // recorder and replayed from there. A loss at any of these steps shows as a difference
        // from the direct text.
        VhDocWriterRecorder recorder;
        WriteScenarioReport(recorder);
        const VhFileSpec file = TestFile("scenario.txt");
        recorder.SaveText(file);
        VhDocWriterRecorder loaded;
        // Loading returns the number of calls read, which must match the number recorded.
        EXPECT_EQ(loaded.LoadRecording(file, 1), recorder.GetCallCount());
        const VhObjectPtr<VhDocWriter> replayed(row.make(), true);
        loaded.Replay(replayed.Get());
        EXPECT_EQ(FromVh(replayed->GetText()), FromVh(direct->GetText()));

        // The data-base form keeps the calls too.
        const VhFileSpec dataBase = TestFile("scenario.db");
        recorder.SaveRecording(dataBase, 0);
        VhDocWriterRecorder fromDataBase;
        EXPECT_EQ(fromDataBase.LoadRecording(dataBase, 0), recorder.GetCallCount());
        EXPECT_EQ(Calls(fromDataBase), Calls(recorder));
    }
}

TEST(VhDocWriterRecorder, SaveRendersByFileKind)
{
    VhDocWriterRecorder recorder;
    recorder.Begin();
    recorder.Text("Hi \xC2\xB0\n");
    recorder.End();
    VhHTMLWriter html;
    // Replaying by hand gives the text that the saved HTML file is compared with.
    recorder.Replay(&html);
    // Starts from cleared globals, so that Save renders the report instead of writing out its
    // calls.
    VhGlobalDataReset();

    recorder.Save(TestFile("r.html"));
    EXPECT_EQ(VhReadTestFile(VhTestFolder() / "r.html"), FromVh(html.GetText()));
    EXPECT_NE(FromVh(html.GetText()).find("<body>\nHi \xC2\xB0<br>\n</body>"), std::string::npos);
    // Text files stay UTF-8 with CR LF, XML files get the text rendering.
    recorder.Save(TestFile("r.txt"));
    EXPECT_EQ(VhReadTestFile(VhTestFolder() / "r.txt"), "Hi \xC2\xB0\r\n");
    recorder.Save(TestFile("r.xml"));
    EXPECT_EQ(VhReadTestFile(VhTestFolder() / "r.xml"), "Hi \xC2\xB0\r\n");
    // A PDF file is rendered through the PDF writer, whose text is the file's bytes.
    PDFInstallFilterHooks();
    recorder.Save(TestFile("r.pdf"));
    EXPECT_EQ(VhReadTestFile(VhTestFolder() / "r.pdf").substr(0, 8), "%PDF-1.4");
    EXPECT_NE(VhRunCommand("pdftotext " + VhQuoted(VhTestFolder() / "r.pdf") + " -")
                  .output.find("Hi \xC2\xB0"),
              std::string::npos);

    // With this set, the same file name receives the calls themselves. The line feed inside the
    // quotes stays a lone LF, while each call ends with CR LF.
    VhGlobalDataSetBool("DocWriterRecorderText", true);
    recorder.Save(TestFile("r.txt"));
    EXPECT_EQ(VhReadTestFile(VhTestFolder() / "r.txt"),
              "Begin\r\nText \"Hi \xC2\xB0\n\"\r\nEnd\r\n");
    // Keeps the setting from reaching later tests.
    VhGlobalDataReset();
}

TEST(VhDocWriterRecorder, Failures)
{
    VhDocWriterRecorder recorder;
    recorder.Begin();
    // Record takes a name no writer knows; the error comes only when the call is replayed.
    recorder.Record(1, "Bogus", "1");
    recorder.End();
    VhTextWriter text;
    // Old text shows how far the replay gets: Begin empties it before the unknown call fails, so
    // calls played before an error are not undone.
    text.AppendText("old");
    EXPECT_EQ(VhErrorCodeOf([&] { recorder.Replay(&text); }), VhUnexpectedErr);
    EXPECT_EQ(FromVh(text.GetText()), ""); // Begin was played
    EXPECT_EQ(VhErrorCodeOf([&] { recorder.Replay(nullptr); }), VhArgErr);
    VhString f[7];
    // With three calls recorded, 0 to 2 are valid numbers; 3 and -1 lie just outside.
    EXPECT_EQ(
        VhErrorCodeOf([&] { recorder.GetRecord(3, f[0], f[1], f[2], f[3], f[4], f[5], f[6]); }),
        VhIndexError);
    EXPECT_EQ(
        VhErrorCodeOf([&] { recorder.GetRecord(-1, f[0], f[1], f[2], f[3], f[4], f[5], f[6]); }),
        VhIndexError);
    // Record may replace an existing call or append at the number equal to the count, here 3, but
    // may not leave a gap. The refused call changes nothing, as the list below still has three
    // entries.
    EXPECT_EQ(VhErrorCodeOf([&] { recorder.Record(5, "End"); }), VhIndexError);
    // Record replaces a call by number.
    recorder.Record(1, "Text", "x");
    EXPECT_EQ(Calls(recorder), (std::vector<Call>{{"Begin"}, {"Text", "x"}, {"End"}}));
    // Unknown formats neither write nor read.
    recorder.SaveRecording(TestFile("f2.txt"), 2);
    EXPECT_FALSE(std::filesystem::exists(VhTestFolder() / "f2.txt"));
    // The file does not exist, yet an unknown format gives 0 calls rather than an error.
    EXPECT_EQ(recorder.LoadRecording(TestFile("f2.txt"), 2), 0);
    // ClearText forgets the recording.
    recorder.Text("y");
    recorder.ClearText();
    recorder.Replay(&text);
    EXPECT_EQ(recorder.GetCallCount(), 0);
    // A recorder replaying into itself plays its calls once.
    recorder.Text("z");
    // The replayed call is appended to the recording being played. Only the calls present at the
    // start are played, so one call becomes two and the replay ends.
    recorder.Replay(&recorder);
    EXPECT_EQ(Calls(recorder), (std::vector<Call>{{"Text", "z"}, {"Text", "z"}}));
}

// Found by fuzzing: a recording is a file, and a table of billions of columns made the HTML writer
// lay out a column for each. Up to 4096 columns replay; more are a format error.
TEST(VhDocWriterRecorder, RecordedTablesHaveAtMost4096Columns)
{
    struct Row
    {
        const char* columns;
        int32_t code;
    };
    // The values sit on both sides of the limit, and the last does not fit into 32 bits, so a
    // number that large must be refused as well.
    for (const Row& row :
         {Row{"4096", 0}, Row{"4097", VhFormatErr}, Row{"277722652819", VhFormatErr}})
    {
        SCOPED_TRACE(row.columns);
        const std::string text =
            std::string("Option CellWidths \"10 20\"\r\nBegin\r\nBeginTable ") + row.columns +
            "\r\nEndTable\r\nEnd\r\n";
        VhWriteTestFile(VhTestFolder() / "columns.txt", text);
        VhDocWriterRecorder recorder;
        // Loading accepts all five calls whatever the column count; the limit is enforced only by
        // Replay.
        ASSERT_EQ(recorder.LoadRecording(TestFile("columns.txt"), 1), 5);
        VhHTMLWriter html;
        EXPECT_EQ(VhErrorCodeOf([&] { recorder.Replay(&html); }), row.code);
    }
}
