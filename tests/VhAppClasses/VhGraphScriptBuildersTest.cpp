/*
 * Compares the text of generated graph scripts, for tone curves, plain curves and a*b* gamut
 * charts, with expected lines, counts and stored files. Small helpers cut a script into lines and
 * pick those of one command, while CmyCube and SixInks supply patches computed in memory, so most
 * gamut tests need no measurement file. The last tests feed the same set of builder scripts to a
 * word-by-word file comparison and to a recorded drawing, and check that numbers do not follow the
 * process locale.
 */
#include "VhGraphScriptBuilders.h"

#include "VhColorLinearization.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhStatistics.h"

#include "../VhColor/VhTi3TestTools.h"
#include "../VhTools/VhGraphCanvasRecorder.h"
#include "../VhTools/VhGraphScriptWords.h"
#include "VhGraphScript.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Measured data that must be installed on the system; unlike the other inputs, it does not come
// from the test data directory.
const char* const Fogra29 = "/usr/share/color/icc/FOGRA29L.ti3";

std::string Data(const std::string& name)
{
    return std::string(VH_TEST_DATA_DIR) + "/graphs/" + name;
}

// The newline that ends a script adds no empty last entry, because getline finds nothing after it.
std::vector<std::string> GraphScriptBuildersLines(const VhString& script)
{
    std::vector<std::string> lines;
    std::istringstream in(script.CStr());
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Give the prefix with its trailing space: "c " leaves out "clear" and "clip", and "p " leaves out
// "ps 3". Lines that put two commands in one, such as "m 1 2 l 3 4", are found by their first
// command only.
std::vector<std::string> LinesStartingWith(const VhString& script, const std::string& prefix)
{
    std::vector<std::string> found;
    for (const std::string& line : GraphScriptBuildersLines(script))
        if (line.compare(0, prefix.size(), prefix) == 0) found.push_back(line);
    return found;
}

// Contains "(RGB)" as axis text, so it fits only curves of that colour type. The closing "al 0 3"
// comes before the first curve.
const char* const ToneHeader = "bc 242 242 242\n"
                               "r -10 -10 101 101\n"
                               "gridrange 0 0 100 100\n"
                               "clear\n"
                               "al 0 4\n"
                               "t 0 0 -1\n"
                               "al 2 4\n"
                               "t (RGB) 50 -1\n"
                               "al 1 4\n"
                               "t 255 99 -1\n"
                               "al 1 3\n"
                               "t 0 -1 1\n"
                               "al 1 2\n"
                               "t (RGB) -1 50\n"
                               "al 1 4\n"
                               "t 255 -1 99\n"
                               "al 0 3\n";

// Ends at "clear" and leaves out the "clip" line, because a chart without patches stops here.
const char* const GamutHeader = "o 255\n"
                                "bc 242 242 242\n"
                                "r -121 -121 121 121\n"
                                "grid on\n"
                                "gridrange -120 -120 120 120\n"
                                "clear\n";

// Each inner vector becomes one matrix column and must hold at least "rows" values, since the
// index is not checked. The 27 triples of the cube thus give a 3 x 27 matrix.
VhMatrix Columns(int32_t rows, VhColorType type, const std::vector<std::vector<double>>& columns)
{
    VhMatrix m(rows, int32_t(columns.size()), type);
    for (size_t j = 0; j < columns.size(); ++j)
        for (int32_t i = 0; i < rows; ++i)
            m(i, int32_t(j)) = columns[j][size_t(i)];
    return m;
}

// The 27 patches of a 3-step CMY cube measured through the converter's own CMY to Lab, which
// stands for a printer here.
void CmyCube(VhMatrix& device, VhMatrix& measured)
{
    std::vector<std::vector<double>> cmy, lab;
    // Yellow changes fastest, so a patch sits in column 9 * c + 3 * m + y, counted in steps. Cyan
    // 100, magenta 0, yellow 50 is column 9 * 2 + 0 + 1 = 19; column 0 is bare paper and column 26
    // has all three inks full.
    for (double c : {0.0, 50.0, 100.0})
        for (double m : {0.0, 50.0, 100.0})
            for (double y : {0.0, 50.0, 100.0})
            {
                cmy.push_back({c, m, y});
                const VhVector l =
                    VhConvertColor(VhColorTypeLab, VhVector(3, VhColorTypeCMY, c, m, y));
                lab.push_back({l[0], l[1], l[2]});
            }
    device = Columns(3, VhColorTypeCMY, cmy);
    measured = Columns(3, VhColorTypeLab, lab);
}
// Six inks: a CMY cube as CmyCube, a black, an orange and a green solid.
void SixInks(VhMatrix& device, VhMatrix& measured)
{
    VhMatrix cube, cubeLab;
    CmyCube(cube, cubeLab);
    const int32_t n = cube.GetCols();
    // The 27 cube patches and 3 solids make 30 columns. Ink rows 3 to 5 are not written for the
    // cube patches, so the fixture counts on a new matrix holding zeros.
    device = VhMatrix(6, n + 3, VhColorTypeNCLR(6));
    measured = VhMatrix(3, n + 3, VhColorTypeLab);
    for (int32_t j = 0; j < n; ++j)
        for (int32_t i = 0; i < 3; ++i)
        {
            device(i, j) = cube(i, j);
            measured(i, j) = cubeLab(i, j);
        }
    // Each row is an ink index followed by L, a and b. For k = 1 that sets ink 4 to 100 in column
    // 28 and gives this column the colour 65, 45, 70.
    const double extra[3][4] = {{3, 20.0, 0.0, 0.0}, {4, 65.0, 45.0, 70.0}, {5, 55.0, -65.0, 25.0}};
    for (int32_t k = 0; k < 3; ++k)
    {
        device(int32_t(extra[k][0]), n + k) = 100.0;
        for (int32_t i = 0; i < 3; ++i)
            measured(i, n + k) = extra[k][i + 1];
    }
}
} // namespace

TEST(VhGraphScriptBuilders, IdentityToneCurvesAreDiagonals)
{
    VhColorLinearization identity(VhColorTypeRGB);
    std::string expected = ToneHeader;
    // Three steps fall at 0, 50 and 100. The origin appears twice, first as the move and then as
    // the first line point, so the number of "l" lines equals the number of steps.
    for (const char* colour : {"c 255   0   0", "c   0 255   0", "c   0   0 255"})
        expected += std::string(colour) + "\nm 0   0.0\nl 0.0 0.0\nl 50.0 50.0\nl 100.0 100.0\n";
    EXPECT_EQ(std::string(VhMakeToneCurveGraph(&identity, 3).CStr()), expected);
}

TEST(VhGraphScriptBuilders, FewerThanTwoStepsGiveColourAndStartOnly)
{
    struct Row
    {
        const char* name;
        int32_t steps;
    };
    VhColorLinearization identity(VhColorTypeRGB);
    // The header and the three colour and move pairs stay, but no "l" line follows.
    std::string expected = ToneHeader;
    for (const char* colour : {"c 255   0   0", "c   0 255   0", "c   0   0 255"})
        expected += std::string(colour) + "\nm 0   0.0\n";
    for (const Row& row : {Row{"one step", 1}, Row{"none", 0}, Row{"negative", -5}})
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(std::string(VhMakeToneCurveGraph(&identity, row.steps).CStr()), expected);
    }
}

TEST(VhGraphScriptBuilders, GammaCurvePointsFollowNumpy)
{
    VhColorLinearization gamma(VhColorTypeRGB);
    // All three curves get the same values, so one list of expected points serves every channel.
    for (int32_t i = 0; i < 3; ++i)
        gamma.GetCurve(i).SetValues(VhVector(1, 0, 2.2, 0.0));
    std::ifstream in(Data("gamma22.txt"));
    std::vector<std::pair<double, double>> oracle;
    for (double x, y; in >> x >> y;)
        oracle.emplace_back(x, y);
    // Also stops the test when the file is absent or short, since the loop below indexes 255
    // entries without a check.
    ASSERT_EQ(oracle.size(), 255u);

    const std::vector<std::string> points =
        LinesStartingWith(VhMakeToneCurveGraph(&gamma, 255), "l ");
    // The points of the three curves follow each other, hence the remainder below: point 255 is
    // the first of the second curve and is compared with entry 0 again.
    ASSERT_EQ(points.size(), 3u * 255u);
    for (size_t k = 0; k < points.size(); ++k)
    {
        SCOPED_TRACE(points[k]);
        double x = 0.0, y = 0.0;
        ASSERT_EQ(std::sscanf(points[k].c_str(), "l %lf %lf", &x, &y), 2);
        // "%.1f" rounds to 0.05; a little more for the curve's own evaluation.
        EXPECT_NEAR(x, oracle[k % 255].first, 0.06);
        EXPECT_NEAR(y, oracle[k % 255].second, 0.06);
    }
}

TEST(VhGraphScriptBuilders, ToneCurvesRefuseWhatTheyCannotDraw)
{
    EXPECT_THROW(
        try { VhMakeToneCurveGraph(nullptr, 255); } catch (const VhError& e) {
            EXPECT_EQ(e.GetCode(), VhPtrInvalid);
            // Thrown again so that EXPECT_THROW sees it; the inner handler is there only to check
            // the error code, and swallowing the exception would fail the outer check.
            throw;
        },
        VhError);
    VhColorLinearization untyped;
    // Three curves exist here but no colour type is given, so the refusal is due to the type and
    // not to an absence of curves.
    untyped.SetCount(3);
    try
    {
        VhMakeToneCurveGraph(&untyped, 255);
        ADD_FAILURE() << "curves without a colour type were drawn";
    }
    catch (const VhError& e)
    {
        EXPECT_EQ(e.GetCode(), VhWrongDataType);
    }
}

TEST(VhGraphScriptBuilders, CurveGraphsByFlags)
{
    struct Row
    {
        const char* name;
        std::vector<double> x, y;
        int32_t flags;
        std::string expected;
    };
    // Values are written as percentages, 0.25 becoming 25.0. Flags 9 and 11 differ in bit 2, which
    // adds the "o 128", "ps 3" and "p" lines ahead of the polyline. With three x and two y values
    // only two points are drawn, and x = 0.3 is ignored. Every script ends with "o 255", even when
    // nothing is drawn.
    const Row rows[] = {
        {"polyline only",
         {0.0, 0.5, 1.0},
         {0.0, 0.25, 1.0},
         9,
         "o 255\nm 0.0 0.0\nl 50.0 25.0\nl 100.0 100.0\no 255\n"},
        {"points and polyline",
         {0.0, 0.5, 1.0},
         {0.0, 0.25, 1.0},
         11,
         "o 128\nps 3\np 0.0 0.0\np 50.0 25.0\np 100.0 100.0\n"
         "o 255\nm 0.0 0.0\nl 50.0 25.0\nl 100.0 100.0\no 255\n"},
        {"the shorter vector decides",
         {0.1, 0.2, 0.3},
         {0.4, 0.5},
         9,
         "o 255\nm 10.0 40.0\nl 20.0 50.0\no 255\n"},
        {"a single point draws no line", {0.5}, {0.5}, 9, "o 255\n"},
        {"a single point is still a point", {0.5}, {0.5}, 11, "o 128\nps 3\np 50.0 50.0\no 255\n"},
        {"no flags", {0.0, 1.0}, {0.0, 1.0}, 0, "o 255\n"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const VhVector x(int32_t(row.x.size()), 0, row.x.data());
        const VhVector y(int32_t(row.y.size()), 0, row.y.data());
        EXPECT_EQ(std::string(VhMakeCurveGraph(x, y, row.flags).CStr()), row.expected);
    }
}

TEST(VhGraphScriptBuilders, GamutChartOfNoPatchesIsItsHeader)
{
    struct Row
    {
        const char* name;
        VhMatrix device, measured;
        int32_t flags;
        std::string expected;
    };
    VhMatrix device, measured;
    CmyCube(device, measured);
    // One empty side is enough to end the chart after its header, whichever side it is. Flag 4
    // leaves out the header too, so nothing at all remains.
    const Row rows[] = {
        {"no device values", VhMatrix(3, 0, VhColorTypeCMY), measured, 0, GamutHeader},
        {"no measured colours", device, VhMatrix(3, 0, VhColorTypeLab), 0, GamutHeader},
        {"nothing over an existing chart", VhMatrix(3, 0, VhColorTypeCMY), measured, 4, ""},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(std::string(VhMakeABGamutGraph(row.device, row.measured, VhString(), VhString(),
                                                 VhString(), row.flags)
                                  .CStr()),
                  row.expected);
    }
}

TEST(VhGraphScriptBuilders, GamutChartPartsByFlags)
{
    struct Row
    {
        const char* name;
        int32_t flags;
        bool header;
        size_t rings;
        size_t spokes;
        bool points;
    };
    // Flag 4 drops the header, 8 the rings, and 16 keeps one ring of the four; 1 and 2 together
    // drop spokes and points. The numbers in each row are counts of drawn shapes, not of script
    // lines.
    const Row rows[] = {
        {"everything", 0, true, 4, 6, true},
        {"over an existing chart", 4, false, 4, 6, true},
        {"no rings", 8, true, 0, 6, true},
        {"outermost ring only", 16, true, 1, 6, true},
        {"no spokes and no points", 1 | 2, true, 4, 0, false},
    };
    VhMatrix device, measured;
    CmyCube(device, measured);
    std::string labels = "al 1 3\nt a 114 1\nal 0 4\nt b 1 109\nal 2 4\n";
    // Eleven numbers per axis, -100 to 100 with zero included. Those of the a axis stand at height
    // -113, those of the b axis at -105 from the left.
    for (int32_t n = -100; n <= 100; n += 20)
        labels += "t " + std::to_string(n) + " " + std::to_string(n) + " -113\n";
    labels += "al 1 2\n";
    for (int32_t n = -100; n <= 100; n += 20)
        labels += "t " + std::to_string(n) + " -105 " + std::to_string(n) + "\n";
    labels += "al 0 3\n";
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const std::string script =
            VhMakeABGamutGraph(device, measured, VhString(), VhString(), VhString(), row.flags)
                .CStr();
        // Clipping starts right after the header, or on the first line if the header is left out.
        const std::string start =
            (row.header ? std::string(GamutHeader) : std::string()) + "clip -120 -120 121 121\n";
        EXPECT_EQ(script.substr(0, start.size()), start);
        // The axis labels go with the header: a chart drawn over another one writes only the
        // closing alignment.
        const std::string end = row.header ? labels : "al 0 3\n";
        // A shorter script would make the unsigned subtraction below wrap, and substr would throw
        // instead of reporting a plain failure.
        ASSERT_GE(script.size(), end.size());
        EXPECT_EQ(script.substr(script.size() - end.size()), end);
        // Each ring and each spoke opens with one move, and its remaining points are "l" lines.
        // For "everything" that means 4 + 6 = 10 moves and 36 * 4 + 10 * 6 = 204 lines; without
        // spokes it is 4 and 144.
        EXPECT_EQ(LinesStartingWith(script.c_str(), "m ").size(), row.rings + row.spokes);
        // A spoke has 11 points, a ring 37.
        EXPECT_EQ(LinesStartingWith(script.c_str(), "l ").size(), 36 * row.rings + 10 * row.spokes);
        // The ring colour is set once ahead of all rings, so four rings and a single ring both
        // give one such line. The point colour works the same way.
        EXPECT_EQ(LinesStartingWith(script.c_str(), "c 160 160 160").size(), row.rings ? 1u : 0u);
        EXPECT_EQ(LinesStartingWith(script.c_str(), "c 96 96 96").size(), row.points ? 1u : 0u);
    }
}

TEST(VhGraphScriptBuilders, GamutChartColoursAreTheCallersOrRefused)
{
    VhMatrix device, measured;
    CmyCube(device, measured);
    const VhString script =
        VhMakeABGamutGraph(device, measured, "1 2 3", "4 5 6", "7 8 9", VhGamutGraphOuterRing);
    EXPECT_EQ(LinesStartingWith(script, "c 1 2 3").size(), 1u);
    // The second colour is written again before each of the six spokes, while the first and the
    // third appear once.
    EXPECT_EQ(LinesStartingWith(script, "c 4 5 6").size(), 6u);
    EXPECT_EQ(LinesStartingWith(script, "c 7 8 9").size(), 1u);
    // Too few numbers, a line break that would add a command to the script, a word, and too many
    // numbers. All must be refused before any script is returned.
    for (const char* bad : {"1 2", "1 2 3\nclear", "red", "1 2 3 4"})
    {
        SCOPED_TRACE(bad);
        try
        {
            VhMakeABGamutGraph(device, measured, bad, VhString(), VhString(), 0);
            ADD_FAILURE() << "a colour that is not three integers was written";
        }
        catch (const VhError& e)
        {
            EXPECT_EQ(e.GetCode(), VhArgErr);
        }
    }
}

TEST(VhGraphScriptBuilders, Fogra29GamutChart)
{
    VhMatrix cmyk, lab;
    ReadTi3(Fogra29, cmyk, lab);
    const VhString script = VhMakeABGamutGraph(cmyk, lab, VhString(), VhString(), VhString(), 0);

    // The spoke ends against the measured solids of red, yellow, green, cyan, blue and magenta.
    const std::vector<std::vector<double>> solids = {{0, 100, 100, 0}, {0, 0, 100, 0},
                                                     {100, 0, 100, 0}, {100, 0, 0, 0},
                                                     {100, 100, 0, 0}, {0, 100, 0, 0}};
    // Holds the first point of each spoke, in drawing order. That order must match the list of
    // solids above, because the two are compared by index.
    std::vector<std::string> starts;
    const std::vector<std::string> lines = GraphScriptBuildersLines(script);
    // A spoke shows as a colour line followed directly by a move. Rings begin the same way, so
    // their grey is excluded. Writing the bound as k + 1 keeps the look ahead inside the vector,
    // even for an empty script.
    for (size_t k = 0; k + 1 < lines.size(); ++k)
        if (lines[k].compare(0, 2, "c ") == 0 && lines[k + 1].compare(0, 2, "m ") == 0 &&
            lines[k] != "c 160 160 160")
            starts.push_back(lines[k + 1]);
    ASSERT_EQ(starts.size(), 6u);
    for (size_t s = 0; s < 6; ++s)
    {
        SCOPED_TRACE(starts[s]);
        const VhVector target(4, VhColorTypeCMYK, solids[s].data());
        // The measured patch whose inks come closest to the wanted solid gives the reference
        // colour.
        const int32_t column = VhFindNearestColumn(cmyk, target);
        double a = 0.0, b = 0.0;
        ASSERT_EQ(std::sscanf(starts[s].c_str(), "m %lf %lf", &a, &b), 2);
        // Rows 1 and 2 are a and b. Lightness plays no part, and the modelled end may lie up to 3
        // units from the measurement.
        EXPECT_LT(std::hypot(a - lab(1, column), b - lab(2, column)), 3.0);
    }

    // The measured points are those of the patches without black that the rule keeps.
    std::ifstream in(Data("fogra29_points.txt"));
    std::vector<std::string> expected;
    for (std::string line; std::getline(in, line);)
        expected.push_back(line);
    // Without this, a missing file and a chart without any points would compare as equal.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(LinesStartingWith(script, "p "), expected);

    // The model comes from the CMY patches: the chart of those alone draws the same spokes and
    // rings.
    std::vector<int32_t> cmy;
    // Row 3 is black. The comparison is exact, so a patch with even a trace of black is left out.
    for (int32_t j = 0; j < cmyk.GetCols(); ++j)
        if (cmyk(3, j) == 0.0) cmy.push_back(j);
    VhMatrix cmyDevice(3, int32_t(cmy.size()), VhColorTypeCMY);
    VhMatrix cmyLab(3, int32_t(cmy.size()), VhColorTypeLab);
    for (size_t k = 0; k < cmy.size(); ++k)
    {
        for (int32_t i = 0; i < 3; ++i)
        {
            cmyDevice(i, int32_t(k)) = cmyk(i, cmy[k]);
            cmyLab(i, int32_t(k)) = lab(i, cmy[k]);
        }
    }
    // The texts are compared character by character, so both calls have to reach the same model
    // from the same patches. Points are switched off to leave only what that model draws.
    const int32_t drawOnly = VhGamutGraphNoPoints | VhGamutGraphNoHeader;
    EXPECT_EQ(
        std::string(
            VhMakeABGamutGraph(cmyk, lab, VhString(), VhString(), VhString(), drawOnly).CStr()),
        std::string(
            VhMakeABGamutGraph(cmyDevice, cmyLab, VhString(), VhString(), VhString(), drawOnly)
                .CStr()));
}

TEST(VhGraphScriptBuilders, ExtraInksGoToTheirNeighbouringSolids)
{
    VhMatrix device, measured;
    SixInks(device, measured);
    const VhString script = VhMakeABGamutGraph(device, measured, VhString(), VhString(), VhString(),
                                               VhGamutGraphNoSpokes | VhGamutGraphNoPoints);
    // Ordinary patch points are off, so these "p" lines belong to the extra inks. Black, the third
    // added solid, has a = b = 0 and gets no mark.
    EXPECT_EQ(LinesStartingWith(script, "p "),
              (std::vector<std::string>{"p 45.000000 70.000000", "p -65.000000 25.000000"}));
    // Uses the conversion that also filled the cube, so the expected ends agree with the script to
    // the six decimals that "%f" writes.
    const auto solid = [&](double c, double m, double y)
    {
        const VhVector lab = VhConvertColor(VhColorTypeLab, VhVector(3, VhColorTypeCMY, c, m, y));
        return VhString::Format("%f %f", lab[1], lab[2]);
    };
    const VhString cyan = solid(100, 0, 0), magenta = solid(0, 100, 0), yellow = solid(0, 0, 100);
    // Orange lies between magenta and yellow, green between yellow and cyan.
    const std::vector<std::string> expected = {
        std::string("m 45.000000 70.000000 l ") + magenta.CStr(),
        std::string("m 45.000000 70.000000 l ") + yellow.CStr(),
        std::string("m -65.000000 25.000000 l ") + yellow.CStr(),
        std::string("m -65.000000 25.000000 l ") + cyan.CStr()};
    std::vector<std::string> lines;
    // A link to a neighbouring solid has its move and its line in one text line, which sets it
    // apart from the moves that open the rings.
    for (const std::string& line : LinesStartingWith(script, "m "))
        if (line.find(" l ") != std::string::npos) lines.push_back(line);
    EXPECT_EQ(lines, expected);
    // One mark for orange and one for green.
    EXPECT_EQ(LinesStartingWith(script, "ps 2").size(), 2u);
    EXPECT_EQ(LinesStartingWith(script, "o 128").size(), 2u);

    // With both rings and spokes off, the marks of the extra inks vanish as well, although points
    // are still on.
    const VhString none = VhMakeABGamutGraph(device, measured, VhString(), VhString(), VhString(),
                                             VhGamutGraphNoRings | VhGamutGraphNoSpokes);
    EXPECT_TRUE(LinesStartingWith(none, "ps 2").empty());
}

TEST(VhGraphScriptBuilders, NoDeviceModelGivesNoScript)
{
    struct Row
    {
        const char* name;
        int32_t flags;
    };
    // Device values without a colour type give the model builder nothing to work from.
    VhMatrix device(3, 4, VhColorTypeNone);
    // Four patches on each side keep the chart from ending at its header, so the builder goes on
    // far enough to need a model.
    VhMatrix measured(3, 4, VhColorTypeLab);
    // Flag 1 skips the spokes, so the rings become the first part that asks for the model. Both
    // paths must fail with the same code.
    for (const Row& row : {Row{"at the first spoke", 0}, Row{"at the first ring", 1}})
    {
        SCOPED_TRACE(row.name);
        try
        {
            VhMakeABGamutGraph(device, measured, VhString(), VhString(), VhString(), row.flags);
            ADD_FAILURE() << "a chart was drawn without a model";
        }
        catch (const VhError& e)
        {
            EXPECT_EQ(e.GetCode(), VhPtrInvalid);
        }
    }
}

namespace
{
// Pairs a file name in the "scripts" directory with the function that builds its text. Building
// waits until a test asks for it, so a failure is reported under that file's name.
struct BuilderScript
{
    const char* file;
    std::function<VhString()> build;
};

// Builder scripts kept as files, so that the report's chart reader, which lies beyond this
// module, draws them in its own tests.
std::vector<BuilderScript> BuilderScripts()
{
    return {
        {"tone_rgb.graph",
         []
         {
             // Only the middle curve gets 2.2, so the three curves in the file do not coincide.
             VhColorLinearization gamma(VhColorTypeRGB);
             gamma.GetCurve(1).SetValues(VhVector(1, 0, 2.2, 0.0));
             return VhMakeToneCurveGraph(&gamma, 5);
         }},
        {"curve.graph",
         []
         {
             const double x[] = {0.0, 0.25, 0.5, 1.0}, y[] = {0.0, 0.1, 0.4, 1.0};
             return VhMakeCurveGraph(VhVector(4, 0, x), VhVector(4, 0, y), 11);
         }},
        {"gamut_cmy.graph",
         []
         {
             VhMatrix device, measured;
             CmyCube(device, measured);
             return VhMakeABGamutGraph(device, measured, VhString(), VhString(), VhString(), 0);
         }},
        {"gamut_six_inks.graph",
         []
         {
             VhMatrix device, measured;
             SixInks(device, measured);
             // Covers what the plain CMY chart does not: a caller's colour, a single ring and the
             // links of the extra inks.
             return VhMakeABGamutGraph(device, measured, "200 0 0", VhString(), VhString(),
                                       VhGamutGraphOuterRing);
         }},
    };
}

// Equal word by word, numbers within 1e-4: the model's last digits may differ between builds.
void ExpectSameScript(const std::string& got, const std::string& expected)
{
    // Reading word by word ignores differences in spacing and line breaks.
    std::istringstream a(got), b(expected);
    std::string x, y;
    int32_t index = 0;
    while (true)
    {
        // Both streams are read before anything is compared, which keeps them in step and makes a
        // script that ends early show up in the next check.
        const bool moreA = bool(a >> x), moreB = bool(b >> y);
        ASSERT_EQ(moreA, moreB) << "one script ends at word " << index;
        if (!moreA) break;
        char* endX = nullptr;
        char* endY = nullptr;
        const double u = std::strtod(x.c_str(), &endX), v = std::strtod(y.c_str(), &endY);
        // A word counts as a number only if strtod consumes all of it. "50.0" and "50.00001"
        // therefore pass, while "m" against "l", or a number against a word, is compared as text
        // and fails.
        if (*endX == '\0' && *endY == '\0' && endX != x.c_str() && endY != y.c_str())
            EXPECT_NEAR(u, v, 1e-4) << "word " << index;
        else
            EXPECT_EQ(x, y) << "word " << index;
        ++index;
    }
}
} // namespace

TEST(VhGraphScriptBuilders, ScriptsForTheReportReaderAreCurrent)
{
    for (const BuilderScript& script : BuilderScripts())
    {
        SCOPED_TRACE(script.file);
        const std::string path = Data(std::string("scripts/") + script.file);
        const std::string built = script.build().CStr();
        // VH_WRITE_GRAPH_SCRIPTS=1 renews the files after a deliberate change of the builders.
        if (std::getenv("VH_WRITE_GRAPH_SCRIPTS")) VhWriteTestFile(path, built);
        // Right after a renewal this compares the new text with the file just written from it.
        ExpectSameScript(built, VhReadTestFile(path));
    }
}

TEST(VhGraphScriptBuilders, PaneDrawsEveryWordOfTheBuilderScripts)
{
    for (const BuilderScript& script : BuilderScripts())
    {
        SCOPED_TRACE(script.file);
        const std::string text = script.build().CStr();
        const VhGraphWords words = VhReadGraphWords(text, VhGraphReader::Pane);
        // The message is evaluated only on failure, so front() is not called on an empty list.
        EXPECT_TRUE(words.skipped.empty()) << words.skipped.front();
        const auto count = [&words](const char* command)
        {
            // A command the script does not use counts as zero.
            const auto found = words.commands.find(command);
            return found == words.commands.end() ? size_t(0) : size_t(found->second);
        };
        // GraphScriptBuildersLines beyond those of the grid, which the script's "clear" draws.
        const size_t clear = text.find("clear\n");
        // The 6 is the length of "clear\n", so the header includes the command that draws the
        // grid. A curve script has no "clear"; its header is empty and there are no grid lines to
        // subtract.
        const std::string header = clear == std::string::npos ? "" : text.substr(0, clear + 6);
        // Each drawing gets a new reader and recorder, so no position, colour or call carries over
        // from one to the other.
        const auto draw = [](const std::string& s)
        {
            VhGraphScript reader;
            reader.SetPixelRect(400, 300);
            VhGraphCanvasRecorder recorder;
            reader.Paint(s.c_str(), recorder);
            return recorder;
        };
        const VhGraphCanvasRecorder all = draw(text), grid = draw(header);
        // Every "l" must give exactly one line call beyond the grid's.
        EXPECT_EQ(all.Of("line").size() - grid.Of("line").size(), count("l"));
        EXPECT_EQ(all.Of("ellipse").size(), count("p"));
        EXPECT_EQ(all.Of("text").size(), count("t"));
        EXPECT_EQ(all.Of("clip").size(), count("clip"));
        EXPECT_EQ(size_t(std::count(all.Calls().begin(), all.Calls().end(), "unclip")),
                  count("unclip"));
    }
}

TEST(VhGraphScriptBuilders, NumbersAreWrittenInTheCLocale)
{
    // setlocale returns null and changes nothing if the locale is not installed. With it in place,
    // a number printed by the locale's rules would read "25,0".
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "no German locale here";
    const double x[] = {0.0, 0.5}, y[] = {0.25, 1.0};
    const std::string script = VhMakeCurveGraph(VhVector(2, 0, x), VhVector(2, 0, y), 9).CStr();
    // Set back before the check, because the locale belongs to the whole process and later tests
    // depend on it.
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(script, "o 255\nm 0.0 25.0\nl 50.0 100.0\no 255\n");
}
