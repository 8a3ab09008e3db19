/*
 * Runs the same graph scripts through the pane's reader and the report's chart reader and compares
 * the drawing calls they produce. PaneCalls and ChartCalls turn a script into a list of calls as
 * text, and Keep cuts the list down to the kinds a check is about. Expected calls are written out
 * by hand except for grids, which GridLines computes for both readers at once. The second test
 * compares no coordinates: it counts the commands in script files and expects matching numbers of
 * lines, circles and texts from the report.
 */
#include "Graph2DocWriter.h"
#include "VhGraphScript.h"

#include "../VhTools/VhGraphCanvasRecorder.h"
#include "../VhTools/VhGraphScriptWords.h"
#include "VhReportTestTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

// The graph pane's reader and the report's chart reader side by side on the same scripts. Both
// draw into 222 x 111 and most scripts set the range -10 .. 101, so a graph unit is 2 pixels
// across and 1 up: u maps to x = 2 (u + 10), in the pane to y = 101 - u and in the report, whose
// y grows upwards, to y = u + 10.
namespace
{
constexpr int32_t kWidth = 222;
constexpr int32_t kHeight = 111;

// Keeps the order of the calls, so a comparison also covers their sequence. The kind is the word
// before the first blank, except that colour options are matched by two words: "Option Color RGB 0
// 0 0" is found as "Option Color", and changes of other options stay out.
std::vector<std::string> Keep(const std::vector<std::string>& calls,
                              const std::vector<std::string>& kinds)
{
    std::vector<std::string> kept;
    for (const std::string& call : calls)
    {
        const std::string kind = call.substr(0, call.find(' '));
        const bool option = call.rfind("Option Color", 0) == 0;
        if (std::find(kinds.begin(), kinds.end(), option ? "Option Color" : kind) != kinds.end())
            kept.push_back(call);
    }
    return kept;
}

// Reader and recorder are new for each script, so no range, colour or current point carries over.
std::vector<std::string> PaneCalls(const std::string& script)
{
    VhGraphScript reader;
    reader.SetPixelRect(kWidth, kHeight);
    VhGraphCanvasRecorder recorder;
    reader.Run(script.c_str(), recorder);
    return recorder.Calls();
}

// Whole numbers in the form the report's calls print them: 40 and 20 give "40.00 20.00".
std::string Two(int32_t a, int32_t b)
{
    return VhString::Format("%d.00 %d.00", a, b).CStr();
}

struct Grid
{
    std::vector<std::string> pane, report;
};

// The grid lines at k x 10 for the k given across and up, between the extents given, and the
// frame of the grid range 0 .. right x 0 .. top when there is one.
Grid GridLines(const std::vector<int32_t>& across, const std::vector<int32_t>& up, int32_t low,
               int32_t high, int32_t right, int32_t top, bool frame)
{
    Grid g;
    const auto grey = [](int32_t k) { return k == 0 ? 64 : k % 10 == 0 ? 128 : 192; };
    const auto px = [](int32_t u) { return 2 * (u + 10); };
    const auto paneY = [](int32_t u) { return 101 - u; };
    const auto reportY = [](int32_t u) { return u + 10; };
    // With a frame the lines stop at the grid range, so those running across go from x 20 to 220
    // when right is 100. Without one they span the whole range, from x 0 to 222.
    const int32_t xLow = frame ? 0 : low, xHigh = frame ? right : high;
    const int32_t yLow = frame ? 0 : low, yHigh = frame ? top : high;
    // The background colour of the clear comes first. The rectangle that the pane fills with it is
    // not listed, because the grid rows keep only colours and lines.
    g.pane.push_back("colour 242 242 242 255");
    g.report.push_back("Option Color RGB 242 242 242");
    // Every line sets its colour again, even when it equals the one before. For k = 1 in the
    // framed grid, x is 40: the pane draws 40 101 to 40 1, the report moves to 40 10 and draws to
    // 40 110.
    for (const int32_t k : across)
    {
        const int32_t x = px(10 * k), c = grey(k);
        g.pane.push_back(VhString::Format("colour %d %d %d 255", c, c, c).CStr());
        g.pane.push_back(
            VhString::Format("line %d %d %d %d", x, paneY(yLow), x, paneY(yHigh)).CStr());
        g.report.push_back(VhString::Format("Option Color RGB %d %d %d", c, c, c).CStr());
        g.report.push_back("Move " + Two(x, reportY(yLow)));
        g.report.push_back("Line " + Two(x, reportY(yHigh)));
    }
    for (const int32_t k : up)
    {
        const int32_t c = grey(k);
        g.pane.push_back(VhString::Format("colour %d %d %d 255", c, c, c).CStr());
        g.pane.push_back(
            VhString::Format("line %d %d %d %d", px(xLow), paneY(10 * k), px(xHigh), paneY(10 * k))
                .CStr());
        g.report.push_back(VhString::Format("Option Color RGB %d %d %d", c, c, c).CStr());
        g.report.push_back("Move " + Two(px(xLow), reportY(10 * k)));
        g.report.push_back("Line " + Two(px(xHigh), reportY(10 * k)));
    }
    g.pane.push_back("colour 0 0 0 255");
    g.report.push_back("Option Color RGB 0 0 0");
    if (frame)
    {
        // The first corner is repeated to close the path. The pane draws four separate lines
        // between neighbours, while the report moves once and draws four lines from there.
        const int32_t corners[5][2] = {{0, 0}, {0, top}, {right, top}, {right, 0}, {0, 0}};
        for (int32_t i = 0; i < 4; ++i)
            g.pane.push_back(VhString::Format("line %d %d %d %d", px(corners[i][0]),
                                              paneY(corners[i][1]), px(corners[i + 1][0]),
                                              paneY(corners[i + 1][1]))
                                 .CStr());
        g.report.push_back("Move " + Two(px(0), reportY(0)));
        for (int32_t i = 1; i < 5; ++i)
            g.report.push_back("Line " + Two(px(corners[i][0]), reportY(corners[i][1])));
    }
    // The pane brings back the colour in force before the clear; the report its saved state,
    // and its pen goes to the current point 0, 0.
    g.pane.push_back("colour 0 0 0 255");
    g.report.push_back("Move " + Two(px(0), reportY(0)));
    return g;
}

// Both ends are included.
std::vector<int32_t> GridSteps(int32_t from, int32_t to)
{
    std::vector<int32_t> k;
    for (int32_t i = from; i <= to; ++i)
        k.push_back(i);
    return k;
}
} // namespace

TEST(VhGraphScriptReaders, EdgeCasesInBothReaders)
{
    struct Row
    {
        const char* name;
        std::string script;
        std::vector<std::string> paneKinds, pane;
        std::vector<std::string> reportKinds, report;
    };
    const std::string range = "r -10 -10 101 101 ";
    const std::string grey = "bc 242 242 242 ";
    // Framed grids have no lines at 0 or at the far end, since the frame runs there.
    const Grid framed = GridLines(GridSteps(1, 9), GridSteps(1, 9), -10, 101, 100, 100, true);
    // With 0 to 10 upwards no multiple of 10 lies strictly inside, so the list of horizontal lines
    // is empty.
    const Grid flat = GridLines(GridSteps(1, 9), {}, -10, 101, 100, 10, true);
    // The plain grid includes 0 and 100, both inside the range -10 to 101, but has no line on the
    // edge at -10.
    const Grid plain = GridLines(GridSteps(0, 10), GridSteps(0, 10), -10, 101, 0, 0, false);
    // The report's drawing calls, used with an empty expectation to show that a command draws
    // nothing.
    const std::vector<std::string> shapes = {"Move", "Line", "FillRect", "FillCircle", "DrawText"};
    // The point 50 50 is 120 51 in the pane and 120 60 in the report. The current point after a
    // clear is 0 0, which is 20 101 and 20 10. A second Move to the same place in the rectangle
    // and text rows is the report returning its pen to the current point before the line goes on.
    // The point's circle starts at 118 49 and is 5 wide, so its middle pixel is 120 51. The
    // centred text starts at 110, 10 to the left of its point.
    const Row rows[] = {
        {"clear inside a script repaints and sends the point to 0 0",
         range + "grid off m 10 10 clear l 50 50",
         {"rect", "line"},
         {"rect 0 0 222 111", "line 20 101 120 51"},
         {"Move", "Line", "FillRect"},
         {"Move 40.00 20.00", "Move 20.00 10.00", "Line 120.00 60.00"}},
        {"the diagonal runs from the bottom left to the top right",
         range + "m 0 0 l 100 100",
         {"line"},
         {"line 20 101 220 1"},
         {"Move", "Line"},
         {"Move 20.00 10.00", "Line 220.00 110.00"}},
        {"a grid range of 0 .. 100: lines at 10 .. 90 and a black frame",
         grey + "grid on gridrange 0 0 100 100 " + range + "clear",
         {"colour", "line"},
         framed.pane,
         {"Option Color", "Move", "Line"},
         framed.report},
        {"0 .. 100 across and 0 .. 10 up: steps of 10 on both axes, nothing inside vertically",
         grey + "grid on gridrange 0 0 100 10 " + range + "clear",
         {"colour", "line"},
         flat.pane,
         {"Option Color", "Move", "Line"},
         flat.report},
        {"a grid without a grid range follows the range and has no frame",
         grey + "grid on " + range + "clear",
         {"colour", "line"},
         plain.pane,
         {"Option Color", "Move", "Line"},
         plain.report},
        {"a quoted text keeps its blank and loses its quotes",
         range + "al 0 0 t \"two words\" 10 50",
         {"text"},
         {"text [two words] 40 51 0"},
         {"DrawText"},
         {"DrawText two words 40.00 60.00"}},
        {"a polygon fills in the pane and is no command of the report",
         range + "poly 3 0 0 50 100 100 0",
         {"poly"},
         {"poly 20,101 120,1 220,101"},
         shapes,
         {}},
        {"a comment runs to the end of its line",
         range + "m 0 0\n# l 50 50\nl 100 0 # l 0 100\n",
         {"line"},
         {"line 20 101 220 101"},
         {"Move", "Line"},
         {"Move 20.00 10.00", "Line 220.00 10.00"}},
        {"alignment 2 4 centres the text across, its top at the point; the report anchors it",
         range + "al 2 4 t abcd 50 50",
         {"text"},
         {"text [abcd] 110 51 0"},
         {"DrawText"},
         {"DrawText abcd 120.00 60.00"}},
        {"point size 2 is a circle 5 pixels across",
         range + "ps 2 p 50 50",
         {"ellipse"},
         {"ellipse 118 49 5 5"},
         {"FillCircle"},
         {"FillCircle 120.00 60.00 1.44"}},
        {"a line after a point starts at the point",
         range + "p 10 10 l 50 50",
         {"line"},
         {"line 40 91 120 51"},
         {"Move", "Line"},
         {"Move 40.00 20.00", "Line 120.00 60.00"}},
        {"a rectangle leaves the current point where it was",
         range + "m 0 0 f 10 10 20 20 l 50 50",
         {"line"},
         {"line 20 101 120 51"},
         {"Move", "Line"},
         {"Move 20.00 10.00", "Move 20.00 10.00", "Line 120.00 60.00"}},
        {"a text leaves the current point where it was",
         range + "m 0 0 t x 10 10 l 50 50",
         {"line"},
         {"line 20 101 120 51"},
         {"Move", "Line"},
         {"Move 20.00 10.00", "Move 20.00 10.00", "Line 120.00 60.00"}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Keep(PaneCalls(row.script), row.paneKinds), row.pane);
        EXPECT_EQ(Keep(ChartCalls(row.script, kWidth, kHeight), row.reportKinds), row.report);
    }
}

// The scripts of the graph-script builders, which the builders' own tests keep current. The
// recording writer keeps no clips; the PDF writer's tests pair them.
TEST(VhGraphScriptReaders, ReportDrawsEveryWordOfTheBuilderScripts)
{
    const std::filesystem::path folder =
        std::filesystem::path(VH_TEST_DATA_DIR) / "graphs" / "scripts";
    for (const char* file :
         {"tone_rgb.graph", "curve.graph", "gamut_cmy.graph", "gamut_six_inks.graph"})
    {
        SCOPED_TRACE(file);
        const std::string text = VhReadTestFile(folder / file);
        // An empty script would pass the counts below with 0 equal to 0.
        ASSERT_FALSE(text.empty());
        const VhGraphWords words = VhReadGraphWords(text, VhGraphReader::Report);
        // The message is evaluated only when the check fails, so front is never called on an empty
        // list.
        EXPECT_TRUE(words.skipped.empty()) << words.skipped.front();
        // A command that does not occur in the script counts as 0.
        const auto count = [&words](const char* command)
        {
            const auto found = words.commands.find(command);
            return found == words.commands.end() ? size_t(0) : size_t(found->second);
        };
        // The header is the script up to and including its first clear; 6 is the length of "clear"
        // with its line end. Run alone, it draws the grid and nothing that comes after.
        const size_t clear = text.find("clear\n");
        const std::string header = clear == std::string::npos ? "" : text.substr(0, clear + 6);
        const std::vector<std::string> all = ChartCalls(text, 420, 420);
        const std::vector<std::string> grid = ChartCalls(header, 420, 420);
        // Grid and frame are Line calls too, but no l command stands for them, so the header's
        // lines are subtracted. A framed grid with steps 1 to 9 both ways, as in the test above,
        // would account for 9 + 9 + 4 = 22 of them.
        EXPECT_EQ(Keep(all, {"Line"}).size() - Keep(grid, {"Line"}).size(), count("l"));
        // Circles and texts are compared without subtracting, so the grid must not produce any.
        EXPECT_EQ(Keep(all, {"FillCircle"}).size(), count("p"));
        EXPECT_EQ(Keep(all, {"DrawText"}).size(), count("t"));
    }
}
