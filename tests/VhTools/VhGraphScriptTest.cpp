#include "VhGraphScript.h"

#include "VhGraphCanvasRecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A run of the script on a 200 x 100 canvas without grid; "r 0 0 100 100" maps a graph unit to
// 2 pixels across and 1 pixel up.
VhGraphCanvasRecorder DrawGraph(const std::string& script, bool grid = false)
{
    VhGraphScript reader;
    reader.SetPixelRect(200, 100);
    reader.SetGrid(grid);
    VhGraphCanvasRecorder recorder;
    reader.Run(script.c_str(), recorder);
    return recorder;
}
} // namespace

TEST(VhGraphScriptTest, CommandsDrawWhatTheySay)
{
    struct Row
    {
        const char* name;
        std::string script;
        std::string kind;
        std::vector<std::string> expected;
    };
    const Row rows[] = {
        {"a quoted text keeps its blank and loses its quotes",
         "r 0 0 100 100 al 0 0 t \"two words\" 10 50",
         "text",
         {"text [two words] 20 50 0"}},
        {"a text in parentheses keeps them", "al 0 0 t (x) 0 0", "text", {"text [(x)] 0 100 0"}},
        {"a comment ends at its line break",
         "r 0 0 100 100 #x y\nm 0 0 l 10 0",
         "line",
         {"line 0 100 20 100"}},
        {"a comment skips the rest of its line",
         "r 0 0 100 100 # l 5 5 l 6 6\nl 10 0",
         "line",
         {"line 0 100 20 100"}},
        {"missing numbers read 0", "r 0 0 100 100 m 10 10 l", "line", {"line 20 90 0 100"}},
        {"an integer argument reads its whole part", "c 12.7 1 2", "colour", {"colour 12 1 2 255"}},
        {"channels wrap at 256", "c 300 -1 0", "colour", {"colour 44 255 0 255"}},
        {"alpha keeps the colour",
         "c 1 2 3 o 128",
         "colour",
         {"colour 1 2 3 255", "colour 1 2 3 128"}},
        {"'fs 0' gives 6 points", "fs 12 fs 0 fs -3", "font", {"font 12 400", "font 6 400"}},
        {"font weights",
         "fw 92 fw 91 fw 90 fw 500 fw -1",
         "font",
         {"font 6 700", "font 6 300", "font 6 400", "font 6 400"}},
        {"a filled rectangle spans its corners in either order",
         "r 0 0 100 100 f 10 80 30 20",
         "rect",
         {"rect 20 20 40 60"}},
        {"a point is a circle of the point radius",
         "r 0 0 100 100 ps 3 p 50 50",
         "ellipse",
         {"ellipse 97 47 7 7"}},
        {"a polygon short at the end reads 0",
         "r 0 0 100 100 poly 3 10 20 30",
         "poly",
         {"poly 20,80 60,100 0,100"}},
        {"a polygon of a huge count ends with the script",
         "poly 2000000000 1 1",
         "poly",
         {"poly 200,0 0,100"}},
        {"no polygon without points", "poly 0 poly -2", "poly", {}},
        {"inside a script, command words read as 0",
         "r 0 0 100 100 poly 2 10 10 m 5 5",
         "poly",
         {"poly 20,90 0,95"}},
        {"clips in graph units, either corner order",
         "r 0 0 100 100 clip 50 50 10 10 unclip",
         "clip",
         {"clip 20 50 80 40"}},
        {"an unknown word skips only itself",
         "r 0 0 100 100 bogus l 10 0",
         "line",
         {"line 0 100 20 100"}},
        {"non-numbers and infinities read 0",
         "r 0 0 100 100 m x inf l 1e999 nan",
         "line",
         {"line 0 100 0 100"}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(DrawGraph(row.script).Of(row.kind), row.expected);
    }
}

TEST(VhGraphScriptTest, TextAlignmentPlacesTheBoxAgainstThePoint)
{
    struct Row
    {
        const char* name;
        std::string settings;
        std::string expected;
    };
    // "abcd" measures 20 x 10; the point (50, 50) is pixel (100, 50).
    const Row rows[] = {
        {"default: starts at the point, sits on it", "", "text [abcd] 100 40 0"},
        {"right and bottom", "al 1 3", "text [abcd] 80 40 0"},
        {"centred both ways", "al 2 2", "text [abcd] 90 45 0"},
        {"hanging from the point", "al 0 0", "text [abcd] 100 50 0"},
        {"upwards: the horizontal shift moves y", "rot 90 al 1 2", "text [abcd] 95 70 1570"},
        {"other angles use the plain shifts", "rot 45 al 1 3", "text [abcd] 80 40 785"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(DrawGraph("r 0 0 100 100 " + row.settings + " t abcd 50 50").Of("text"),
                  std::vector<std::string>{row.expected});
    }
}

TEST(VhGraphScriptTest, GridLinesFollowTheDecadeOfTheRange)
{
    struct Row
    {
        const char* name;
        std::string script;
        std::vector<std::string> lines;
    };
    const Row rows[] = {
        {"0..100: lines at 10 to 90 in light grey",
         "r 0 0 100 1 clear",
         {"colour 192 192 192 255", "line 20 100 20 0", "line 180 100 180 0"}},
        {"-120..120: darkest at 0, medium at 100",
         "r -120 0 120 1 clear",
         {"colour 64 64 64 255", "colour 128 128 128 255", "line 17 100 17 0", "line 100 100 100 0",
          "line 183 100 183 0"}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const VhGraphCanvasRecorder recorder = DrawGraph(row.script, true);
        const std::vector<std::string> lines = recorder.Of("line");
        const std::vector<std::string> colours = recorder.Of("colour");
        for (const std::string& expected : row.lines)
        {
            const auto& pool = expected.rfind("line", 0) == 0 ? lines : colours;
            EXPECT_NE(std::find(pool.begin(), pool.end(), expected), pool.end()) << expected;
        }
    }
    const std::vector<std::string> lines = DrawGraph("r 0 0 100 1 clear", true).Of("line");
    for (const char* edge : {"line 0 100 0 0", "line 200 100 200 0"})
        EXPECT_EQ(std::find(lines.begin(), lines.end(), edge), lines.end()) << edge;
}

TEST(VhGraphScriptTest, ClearAfterPaintKeepsColoursAndResetsTheRange)
{
    VhGraphScript reader;
    reader.SetPixelRect(200, 100);
    VhGraphCanvasRecorder recorder;
    reader.Paint("r 0 0 100 100 c 10 20 30 bc 1 2 3", recorder);
    EXPECT_EQ(reader.GetColour(), (VhGraphColour{10, 20, 30, 255}));
    EXPECT_EQ(reader.GetBackgroundColour(), (VhGraphColour{1, 2, 3, 255}));
    EXPECT_EQ(reader.ToGraphX(50), 25.0);
    EXPECT_EQ(reader.ToGraphY(25), 75.0);
    reader.ResetRange();
    EXPECT_EQ(reader.ToPixelX(1.0), 200);
}

// The grid indices there (around 1e17) are beyond what a double counts through one by one.
TEST(VhGraphScriptTest, GridOfARangeFarFromZeroEnds)
{
    const std::vector<std::string> lines =
        DrawGraph("r 1e16 0 10000000000000004 100 clear", true).Of("line");
    for (const std::string& line : lines)
        EXPECT_EQ(line.rfind("line 0 ", 0), 0u) << line;
    EXPECT_EQ(lines.size(), 9u);
}
