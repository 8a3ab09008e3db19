/*
 * Checks the interpreter that turns small chart scripts into calls on a document writer. Most
 * tests run a script against a recorder and compare the calls, written as strings, in order; a
 * chart opens with SaveState and closes with RestoreState, so the call of interest often sits at
 * index 1. Script coordinates are mapped from the range set by "r" onto a box whose origin is at
 * the lower left. Clipping and the final look are checked with the real PDF writer, the latter
 * through an image rendered by pdftoppm.
 */
#include "Graph2DocWriter.h"
#include "VhDocWriterRecorder.h"
#include "VhPDFWriter.h"

#include "VhPDFReportTestTools.h"
#include "VhReportTestTools.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace
{
constexpr int32_t kBox = 420;

std::string ChartScript(const std::string& name)
{
    return VhReadTestFile(std::filesystem::path(VH_TEST_DATA_DIR) / "report" / "charts" / name);
}

std::vector<std::string> Drawn(const std::string& script, int32_t width = kBox,
                               int32_t height = kBox)
{
    return ChartCalls(script, width, height);
}

std::string Box(int32_t value)
{
    // Two decimals match the recorder's text, because the calls are compared as strings.
    return VhString::Format("%.2f", double(value)).CStr();
}
} // namespace

TEST(Graph2DocWriter, EveryCommandGivesItsWriterCalls)
{
    // The outer SaveState belongs to the whole chart and pairs with the last RestoreState of the
    // list; the inner one belongs to the clear and pairs with the RestoreState that follows the
    // grid.
    std::vector<std::string> expected = {"SaveState", "SaveState", "Option Color RGB 250 240 230"};
    // The grid of 0..100 steps by 10 (42 points), ends excluded, vertical lines first.
    for (const char* axis : {"x", "y"})
        for (int32_t i = 1; i <= 9; ++i)
        {
            const std::string at = Box(42 * i);
            // The colour is expected anew before each line even though it does not change, so the
            // 18 lines make 54 calls.
            expected.push_back("Option Color RGB 192 192 192");
            expected.push_back(axis[0] == 'x' ? "Move " + at + " 0.00" : "Move 0.00 " + at);
            expected.push_back(axis[0] == 'x' ? "Line " + at + " 420.00" : "Line 420.00 " + at);
        }
    // Drawing a shape or a text must not move the current point, so each is followed by a Move
    // back to it: after FillRect that is still 420, 210, the end of the line drawn before. The
    // Move after the first RestoreState does the same for the clear.
    const std::vector<std::string> rest = {"Option Color RGB 0 0 0",
                                           "RestoreState",
                                           "Move 0.00 0.00",
                                           "Option Color RGB 255 0 0",
                                           "Option Alpha 0.50",
                                           "Option LineWidth 1.44",
                                           "Move 210.00 210.00",
                                           "Line 420.00 210.00",
                                           "FillRect 42.00 42.00 42.00 84.00",
                                           "Move 420.00 210.00",
                                           "FillCircle 210.00 210.00 2.16",
                                           "Move 210.00 210.00",
                                           "DrawText two words 105.00 315.00",
                                           "Move 210.00 210.00",
                                           "RestoreState"};
    expected.insert(expected.end(), rest.begin(), rest.end());
    EXPECT_EQ(Drawn(ChartScript("commands.graph")), expected);
}

TEST(Graph2DocWriter, WriterOptionsAreRestoredAfterTheChart)
{
    VhDocWriterRecorder recorder;
    recorder.SetOption("Color", "RGB 1 2 3");
    recorder.SetOption("LineWidth", "0.50");
    VhDrawGraphScript(&recorder, VhString(ChartScript("commands.graph").c_str()), kBox, kBox);
    EXPECT_EQ(FromVh(recorder.GetOption("Color", "")), "RGB 1 2 3");
    EXPECT_EQ(FromVh(recorder.GetOption("LineWidth", "")), "0.50");
    // The script sets Alpha, but the recorder had no value for it beforehand. Restoring therefore
    // has to bring back the unset state, which shows as the default passed here.
    EXPECT_EQ(FromVh(recorder.GetOption("Alpha", "unset")), "unset");
}

TEST(Graph2DocWriter, GridLinesAndTheirGreys)
{
    struct Row
    {
        const char* name;
        const char* range;
        // Data positions of the vertical lines and their greys.
        std::vector<std::pair<double, int32_t>> vertical;
        // Horizontal lines are only counted; their positions and greys are not compared.
        int32_t horizontalCount;
    };
    std::vector<std::pair<double, int32_t>> signedLines;
    // Zero gets 64, the multiples of 100 get 128 and the rest 192. The remainder of -100 by 100 is
    // 0 too, so negative hundreds are covered.
    for (int32_t x = -110; x <= 120; x += 10)
        signedLines.push_back({x, x == 0 ? 64 : x % 100 == 0 ? 128 : 192});
    std::vector<std::pair<double, int32_t>> tenths;
    for (int32_t x = 10; x <= 90; x += 10)
        tenths.push_back({x, 192});
    // Both axes share one step. In 0..1 by 0..10 it is 1, so no vertical line fits strictly
    // inside, while 1 to 9 give nine horizontal ones. An empty or reversed x range suppresses the
    // horizontal lines as well. Near 1e16 neighbouring doubles are 2 apart, so adding 1 to a
    // position would not advance it; that row expects no vertical lines and an unaffected other
    // axis.
    const std::vector<Row> rows = {
        {"0..100 at 10 to 90 in light grey", "r 0 0 100 100", tenths, 9},
        {"-128..127: -120 is not drawn, 0 darkest, 100 darker", "r -128 0 127 100", signedLines, 9},
        {"0..1 x 0..10 both step by 1", "r 0 0 1 10", {}, 9},
        {"an empty range draws no grid", "r 5 0 5 100", {}, 0},
        {"a reversed range draws no grid", "r 100 0 0 100", {}, 0},
        {"a range too far from zero to count its lines in",
         "r 1e16 0 10000000000000004 100",
         {},
         9},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const std::string script = std::string(row.range) + " grid on clear";
        VhDocWriterRecorder probe;
        // This second mapper runs only the range command and supplies MapX for the expected
        // positions. The test thus checks which lines are drawn and leaves the mapping itself to
        // other tests.
        Graph2DocWriter mapper(&probe, kBox, kBox);
        mapper.Run(VhString(row.range));
        std::vector<std::pair<double, int32_t>> vertical;
        int32_t horizontal = 0;
        int32_t grey = -1;
        const std::vector<std::string> calls = Drawn(script);
        // The grid lies between the clear's own SaveState and RestoreState.
        for (size_t i = 0; i + 1 < calls.size() && calls[i] != "RestoreState"; ++i)
        {
            std::istringstream call(calls[i]);
            std::string tag, key, rgb;
            call >> tag;
            if (tag == "Option")
            {
                // Only the first of the three equal components is read. It stays in force for the
                // lines that follow until the next colour option.
                call >> key >> rgb >> grey;
                continue;
            }
            if (tag != "Move") continue;
            double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
            call >> x1 >> y1;
            // A grid line is a Move directly followed by a Line, so the end point comes from the
            // next call; the loop condition keeps i + 1 within the list.
            std::istringstream next(calls[i + 1]);
            next >> tag >> x2 >> y2;
            ASSERT_EQ(tag, "Line");
            if (x1 == x2)
                vertical.push_back({x1, grey});
            else
                ++horizontal;
        }
        std::vector<std::pair<double, int32_t>> expected;
        for (const auto& [x, g] : row.vertical)
            expected.push_back({mapper.MapX(x), g});
        // The comparison is exact although one side was read back from text, so it relies on MapX
        // giving values that two decimals print in full.
        EXPECT_EQ(vertical, expected);
        EXPECT_EQ(horizontal, row.horizontalCount);
    }
}

TEST(Graph2DocWriter, GridRangeGetsAFrame)
{
    // The range is 120 units wide in a box of 120 points, so a unit is one point and data 0 lies
    // at 10. The grid range 0..100 therefore covers 10 to 110 in the box.
    const std::vector<std::string> calls =
        Drawn("r -10 -10 110 110 gridrange 0 0 100 100 clear", 120, 120);
    const std::vector<std::string> frame = {
        "Option Color RGB 0 0 0", "Move 10.00 10.00", "Line 10.00 110.00", "Line 110.00 110.00",
        "Line 110.00 10.00",      "Line 10.00 10.00", "RestoreState"};
    // The frame's 7 entries and the 2 calls after it, the Move and the chart's RestoreState, are
    // reached by counting back 9 from the end.
    ASSERT_GE(calls.size(), frame.size() + 2);
    EXPECT_EQ(std::vector<std::string>(calls.end() - 9, calls.end() - 2), frame);
    // After the clear the pen stands at the current point 0, 0.
    EXPECT_EQ(calls.end()[-2], "Move 10.00 10.00");
    // The grid range's lines run from edge to edge of the grid range, not of the box.
    EXPECT_EQ(calls[4], "Move 20.00 10.00");
}

TEST(Graph2DocWriter, MappingWithoutAFinitePlaceLandsOnAnEdge)
{
    struct Row
    {
        const char* name;
        const char* script;
        const char* expected;
    };
    // In an empty range a value above it goes to the far edge and one at or below it to 0. With a
    // range of 1e-300 the scaled value is far beyond any integer, so its sign picks the edge. From
    // -1e308 to 1e308 the width overflows to infinity and both coordinates land on 0. The last row
    // is the contrast: x = 2 maps to 200 in a box 100 wide and is not clamped.
    const std::vector<Row> rows = {
        {"empty range, above", "r 5 5 5 5 m 6 6", "Move 100.00 50.00"},
        {"empty range, at and below", "r 5 5 5 5 m 5 4", "Move 0.00 0.00"},
        {"beyond the integer range", "r 0 0 1e-300 1e-300 m 1 -1", "Move 100.00 0.00"},
        {"an infinite range", "r -1e308 -1e308 1e308 1e308 m 1e308 -1e308", "Move 0.00 0.00"},
        {"inside the integer range stays outside the box", "r 0 0 1 1 m 2 -1",
         "Move 200.00 -49.00"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const std::vector<std::string> calls = Drawn(row.script, 100, 50);
        // SaveState, the Move and RestoreState.
        ASSERT_EQ(calls.size(), 3u);
        EXPECT_EQ(calls[1], row.expected);
    }
}

TEST(Graph2DocWriter, NoWriterIsRefused)
{
    EXPECT_EQ(VhErrorCodeOf([] { VhDrawGraphScript(nullptr, "m 1 1", kBox, kBox); }), VhPtrInvalid);
}

TEST(Graph2DocWriter, ColourValuesAreHeldWithinABytesRange)
{
    // 300 is cut to 255, -5 is raised to 0 and 12.9 loses its fraction. Index 1 is the first call
    // after the chart's SaveState.
    EXPECT_EQ(Drawn("c 300 -5 12.9 o 999")[1], "Option Color RGB 255 0 12");
    EXPECT_EQ(Drawn("o -3")[1], "Option Alpha 0.00");
}

// The recorder keeps no clips: the PDF writer's content shows them.
TEST(Graph2DocWriter, ClipsArePairedInThePDFContent)
{
    VhPDFWriter writer;
    writer.Begin();
    writer.BeginGraphic(kBox, kBox, 0, 0);
    // Only its length is used, to drop what the writer had put out before the chart.
    const std::string before = FromVh(writer.GetText());
    VhDrawGraphScript(&writer, VhString(ChartScript("clip.graph").c_str()), kBox, kBox);
    writer.EndGraphic(2);
    const std::string content = FromVh(writer.GetText()).substr(before.size());
    const auto count = [&content](const std::string& part)
    {
        size_t n = 0;
        for (size_t at = content.find(part); at != std::string::npos;
             at = content.find(part, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count(" 168.00 168.00 re W n\n"), 1u) << content;
    EXPECT_EQ(count(" 420.00 420.00 re W n\n"), 1u) << content;
    // In PDF content a clip can only shrink until Q restores the saved state, so as many Q as
    // clips means that each clip is ended.
    EXPECT_EQ(count("re W n\n"), count("Q\n")) << content;
    // The first clip ends after the diagonal it clips and before the second begins.
    const size_t first = content.find("168.00 168.00 re W n");
    const size_t end = content.find("Q\n", first);
    EXPECT_LT(content.find(" l\n", first), end);
    EXPECT_LT(end, content.find("420.00 420.00 re W n"));
}

// poppler renders the grid of a chart in a PDF report: light grey lines on white.
TEST(Graph2DocWriter, PDFReportShowsTheGrid)
{
    PDFInstallFilterHooks();
    const std::filesystem::path folder = VhTestFolder();
    VhPDFWriter writer;
    writer.Begin();
    writer.BeginGraphic(kBox, kBox, 0, 0);
    const size_t start = writer.GetText().Length();
    VhDrawGraphScript(&writer, VhString(ChartScript("grid.graph").c_str()), kBox, kBox);
    // The page position of the first grid line, from the content it wrote.
    const std::string content = FromVh(writer.GetText()).substr(start);
    std::istringstream first(content.substr(content.find_first_of("0123456789")));
    double lineX = 0, lineBottom = 0;
    first >> lineX >> lineBottom;
    writer.EndGraphic(2);
    writer.End();
    const std::filesystem::path pdf = folder / "grid.pdf";
    writer.Save(VhFileSpec(VhString(pdf.string().c_str())));
    // At 300 dpi a grid line is wide enough to be sampled. With -singlefile the output gets no
    // page number, so its name is exactly grid.pgm.
    ToolOutput("pdftoppm -r 300 -gray -singlefile " + VhQuoted(pdf) + " " +
               VhQuoted(folder / "grid"));
    const std::string image = VhReadTestFile(folder / "grid.pgm");
    std::istringstream header(image);
    std::string magic;
    int32_t width = 0, height = 0, maximum = 0;
    header >> magic >> width >> height >> maximum;
    ASSERT_EQ(magic, "P5");
    ASSERT_EQ(maximum, 255);
    // In a binary PGM a single whitespace byte separates the largest value from the pixels; the
    // stream stands on that byte, hence the 1.
    const size_t pixels = size_t(header.tellg()) + 1;
    ASSERT_EQ(image.size(), pixels + size_t(width) * size_t(height));
    const auto grey = [&](double x, double y)
    {
        // Points become pixels at 300 / 72, and y is turned over because PDF counts from the
        // bottom while image rows run from the top of a page 842 points high. A point at x = 72
        // falls in pixel column 300.
        const auto px = size_t(x * 300.0 / 72.0), py = size_t((842.0 - y) * 300.0 / 72.0);
        return int32_t(uint8_t(image[pixels + py * size_t(width) + px]));
    };
    // Half-way up the first vertical line (42 points into the box) and beside it.
    const double middle = lineBottom + kBox / 2.0;
    EXPECT_NEAR(grey(lineX, middle), 192, 8) << lineX << " " << lineBottom;
    // 21 points is half the distance of 42 between vertical lines, and 10 points up leaves the
    // height of 210, where a horizontal line can run.
    EXPECT_NEAR(grey(lineX + 21.0, middle + 10.0), 255, 2);
}
