#include "VhGamutView.h"

#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhICCProfile.h"
#include "VhObjectPtr.h"
#include "VhSceneScript.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Shows the cube's values in the positions: R to L*, G to a* - 50, B to b* - 50 (0..100 each).
class GamutScriptProbeTrafo : public VhTrafo
{
public:
    int32_t GetSrcDim() const override { return 3; }
    int32_t GetDstDim(int32_t) const override { return 3; }
    VhColorType GetSrcType() const override { return VhColorTypeRGB; }
    VhColorType GetDstType(VhColorType) const override { return VhColorTypeLab; }
    VhVector Apply(const VhVector& in) override
    {
        return VhVector(3, VhColorTypeLab, in.GetValue(0) / 2.55, in.GetValue(1) / 2.55 - 50.0,
                        in.GetValue(2) / 2.55 - 50.0);
    }
};

// Puts every point far out, so that a position written with "%f" needs hundreds of digits.
class GamutScriptFarTrafo : public VhTrafo
{
public:
    int32_t GetSrcDim() const override { return 3; }
    int32_t GetDstDim(int32_t) const override { return 3; }
    VhColorType GetSrcType() const override { return VhColorTypeRGB; }
    VhColorType GetDstType(VhColorType) const override { return VhColorTypeLab; }
    VhVector Apply(const VhVector&) override
    {
        return VhVector(3, VhColorTypeLab, 1e200, -2e200, 3e200);
    }
};

// What the scene reader of the 3-D view draws.
class GamutScriptCountingCanvas : public VhSceneCanvas
{
public:
    void Begin(Primitive primitive) override { ++begun[primitive]; }
    void Vertex(float, float, float) override { ++vertices; }
    void SetViewAngle(float angle) override { viewAngle = angle; }
    int32_t begun[4] = {0, 0, 0, 0};
    int32_t vertices = 0;
    float viewAngle = 0.0f;
};

std::vector<std::string> GamutScriptLines(const VhString& text)
{
    std::vector<std::string> lines;
    std::istringstream in(VhTestStr(text));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<double> GamutScriptNumbers(const std::string& text)
{
    std::vector<double> numbers;
    std::istringstream in(text);
    for (double value; in >> value;)
        numbers.push_back(value);
    return numbers;
}

// Every line is a command word with its count of numbers or a vertex line of three numbers.
void ExpectGamutSceneLinesWellFormed(const VhString& script)
{
    for (const std::string& raw : GamutScriptLines(script))
    {
        SCOPED_TRACE(raw);
        std::istringstream in(raw);
        std::string word;
        in >> word;
        std::string rest;
        std::getline(in, rest);
        const std::vector<double> numbers = GamutScriptNumbers(rest);
        if (word == "t" || word == "q")
            EXPECT_TRUE(numbers.empty());
        else if (word == "o" || word == "z")
            EXPECT_EQ(numbers.size(), 1u);
        else if (word == "c" || word == "m" || word == "l")
            EXPECT_EQ(numbers.size(), 3u);
        else if (word == "r")
            EXPECT_EQ(numbers.size(), 6u);
        else
            EXPECT_EQ(GamutScriptNumbers(raw).size(), 3u);
    }
}

GamutScriptCountingCanvas RunGamutScene(const VhString& script)
{
    GamutScriptCountingCanvas canvas;
    VhSceneScript reader(canvas);
    reader.Run(script);
    return canvas;
}

int32_t CountGamutLines(const VhString& script, const std::string& word)
{
    int32_t count = 0;
    for (const std::string& line : GamutScriptLines(script))
        if (line == word || line.rfind(word + " ", 0) == 0) ++count;
    return count;
}
} // namespace

TEST(VhGamutScripts, FlagsSetOpacityMeshAndColour)
{
    VhObjectPtr<VhTrafo> rgb(new GamutScriptProbeTrafo(), true);
    struct GamutFlagRow
    {
        const char* name;
        int32_t flags;
        bool withTrafo;
        const char* exact;
        const char* firstLine;
        int32_t quads;
        int32_t meshMoves;
    };
    const GamutFlagRow rows[] = {
        {"nothing", 0, true, "o 255\n c 0 0 0\n", nullptr, 0, 0},
        {"inner view without transform", 39, false,
         "o 191\no 255\nc 192 192 192\no 255\n c 0 0 0\n", nullptr, 0, 0},
        {"faint surface", 9, true, nullptr, "o 127", 6 * 64, 0},
        {"white faint with mesh", 27, true, nullptr, "o 127", 6 * 64, 6 * 64},
        {"translucent and faint", 13, true, nullptr, "o 63", 6 * 64, 0},
        {"outer view", 5, true, nullptr, "o 191", 6 * 64, 0},
        {"inner view", 39, true, nullptr, "o 191", 6 * 64, 6 * 64},
    };
    for (const GamutFlagRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        const VhString script =
            VhGamutView::MakeGamutScript(row.withTrafo ? rgb.Get() : nullptr, 9, row.flags);
        ExpectGamutSceneLinesWellFormed(script);
        if (row.exact)
        {
            EXPECT_EQ(VhTestStr(script), row.exact);
        }
        if (row.firstLine)
        {
            EXPECT_EQ(GamutScriptLines(script).front(), row.firstLine);
        }
        EXPECT_EQ(CountGamutLines(script, "q"), row.quads);
        EXPECT_EQ(CountGamutLines(script, "m"), row.meshMoves);
        const GamutScriptCountingCanvas canvas = RunGamutScene(script);
        EXPECT_EQ(canvas.begun[VhSceneCanvas::kQuads], row.quads);
        EXPECT_EQ(canvas.begun[VhSceneCanvas::kLines], row.meshMoves * 4);
        EXPECT_EQ(canvas.vertices, row.quads * 4 + row.meshMoves * 8);
        // Quads of 9 lines a cell, a mesh of 5 lines a cell, as the view's sizes promise.
        if (row.withTrafo && row.flags != 0)
        {
            EXPECT_EQ(int32_t(GamutScriptLines(script).size()),
                      1 + row.quads * 9 + (row.meshMoves ? 2 + row.meshMoves * 5 : 0) + 2);
        }
    }
}

TEST(VhGamutScripts, WhiteSurfaceWritesEveryColourAsWhite)
{
    VhObjectPtr<VhTrafo> rgb(new GamutScriptProbeTrafo(), true);
    for (const int32_t flags : {VhGamutScriptSurface | VhGamutScriptWhite, 27})
    {
        SCOPED_TRACE(flags);
        const std::vector<std::string> lines =
            GamutScriptLines(VhGamutView::MakeGamutScript(rgb.Get(), 3, flags));
        int32_t colours = 0;
        for (size_t i = 0; i < lines.size(); ++i)
        {
            if (lines[i] != "q") continue;
            for (size_t k = 0; k < 4; ++k, ++colours)
            {
                EXPECT_EQ(lines[i + 1 + 2 * k], "255.000000 255.000000 255.000000");
            }
        }
        EXPECT_EQ(colours, 6 * 4 * 4);
    }
}

TEST(VhGamutScripts, FaceDirectionsAndInwardWinding)
{
    VhObjectPtr<VhTrafo> rgb(new GamutScriptProbeTrafo(), true);
    struct GamutWindingRow
    {
        const char* name;
        int32_t flags;
        // The second and fourth vertex of the first quad (a* b* L*): one step along u, one along v.
        const char* alongU;
        const char* alongV;
    };
    // First face: red 0. Blue (b*) is its first direction and green (a*) its second.
    const GamutWindingRow rows[] = {
        {"outward", VhGamutScriptSurface, "-50.000000 0.000000 0.000000",
         "0.000000 -50.000000 0.000000"},
        {"inward", VhGamutScriptSurface | VhGamutScriptInward, "0.000000 -50.000000 0.000000",
         "-50.000000 0.000000 0.000000"},
    };
    for (const GamutWindingRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        const std::vector<std::string> lines =
            GamutScriptLines(VhGamutView::MakeGamutScript(rgb.Get(), 3, row.flags));
        ASSERT_GT(lines.size(), 10u);
        ASSERT_EQ(lines[1], "q");
        EXPECT_EQ(lines[3], "-50.000000 -50.000000 0.000000");
        EXPECT_EQ(lines[5], row.alongU);
        EXPECT_EQ(lines[9], row.alongV);
    }
}

// Every filled cell of a gamut turns the same way about the cube's centre, so that a viewer
// that culls back faces keeps the whole surface or none of it; flag 32 turns every one.
TEST(VhGamutScripts, EveryFaceAndFanTriangleTurnsOneWay)
{
    VhObjectPtr<VhTrafo> rgb(new GamutScriptProbeTrafo(), true);
    VhObjectPtr<VhTrafo> lab(new VhDefaultColorTrafo(VhColorTypeLab, VhColorTypeLab), true);
    const VhVector low = VhColorRangeMin(VhColorTypeLab, VhColorEncodingNominal);
    const VhVector high = VhColorRangeMax(VhColorTypeLab, VhColorEncodingNominal);
    struct GamutTurnRow
    {
        const char* name;
        VhTrafo* trafo;
        int32_t flags;
        // The cube's centre as a* b* L*.
        double centre[3];
        // +1: each cell's first turn points away from the centre.
        int sign;
        int32_t cells;
    };
    const double labCentre[3] = {(low.GetValue(1) + high.GetValue(1)) / 2,
                                 (low.GetValue(2) + high.GetValue(2)) / 2, 50.0};
    // The quads run p(r, c), p(r + 1, c), ...; the fans p(r, c), p(r, c + 1), ...: the other way.
    const GamutTurnRow rows[] = {
        {"device cube", rgb.Get(), VhGamutScriptSurface, {0, 0, 50}, 1, 6 * 4},
        {"device cube inward",
         rgb.Get(),
         VhGamutScriptSurface | VhGamutScriptInward,
         {0, 0, 50},
         -1,
         6 * 4},
        {"CIE fans",
         lab.Get(),
         VhGamutScriptSurface,
         {labCentre[0], labCentre[1], labCentre[2]},
         -1,
         6 * 16},
        {"CIE fans inward",
         lab.Get(),
         VhGamutScriptSurface | VhGamutScriptInward,
         {labCentre[0], labCentre[1], labCentre[2]},
         1,
         6 * 16},
    };
    for (const GamutTurnRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        const std::vector<std::string> lines =
            GamutScriptLines(VhGamutView::MakeGamutScript(row.trafo, 3, row.flags));
        int32_t cells = 0;
        for (size_t i = 0; i < lines.size(); ++i)
        {
            if (lines[i] != "t" && lines[i] != "q") continue;
            const size_t corners = lines[i] == "t" ? 3 : 4;
            ASSERT_LT(i + 2 * corners, lines.size());
            std::vector<std::vector<double>> p;
            double mid[3] = {0, 0, 0};
            for (size_t k = 0; k < corners; ++k)
            {
                p.push_back(GamutScriptNumbers(lines[i + 2 + 2 * k]));
                ASSERT_EQ(p.back().size(), 3u);
                for (int d = 0; d < 3; ++d)
                    mid[d] += p.back()[size_t(d)] / double(corners);
            }
            double e1[3], e2[3];
            for (int d = 0; d < 3; ++d)
            {
                e1[d] = p[1][size_t(d)] - p[0][size_t(d)];
                e2[d] = p[2][size_t(d)] - p[0][size_t(d)];
            }
            const double normal[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                                      e1[0] * e2[1] - e1[1] * e2[0]};
            double turn = 0;
            for (int d = 0; d < 3; ++d)
                turn += normal[d] * (mid[d] - row.centre[d]);
            EXPECT_GT(turn * row.sign, 0) << "cell " << cells << " at line " << i;
            ++cells;
        }
        EXPECT_EQ(cells, row.cells);
    }
}

TEST(VhGamutScripts, CIESourceDrawsFansAroundCellCentres)
{
    VhObjectPtr<VhTrafo> lab(new VhDefaultColorTrafo(VhColorTypeLab, VhColorTypeLab), true);
    const VhString script = VhGamutView::MakeGamutScript(lab.Get(), 3, VhGamutScriptSurface);
    ExpectGamutSceneLinesWellFormed(script);
    EXPECT_EQ(CountGamutLines(script, "q"), 0);
    // n = 3: four cells a face, four triangles around each centre.
    EXPECT_EQ(CountGamutLines(script, "t"), 6 * 16);
    EXPECT_EQ(RunGamutScene(script).begun[VhSceneCanvas::kTriangles], 6 * 16);

    // Grid 9 as the view draws: 1,792 lines a face.
    const VhString fine = VhGamutView::MakeGamutScript(lab.Get(), 9, VhGamutScriptSurface);
    EXPECT_EQ(GamutScriptLines(fine).size(), 1u + 6u * 1792u + 2u);

    // The first triangle's centre lies in the middle of the first cell of face L* = 0 and its
    // colour is the mean of the cell's corners.
    const std::vector<std::string> lines = GamutScriptLines(script);
    ASSERT_EQ(lines[1], "t");
    const VhVector low = VhColorRangeMin(VhColorTypeLab, VhColorEncodingNominal);
    const VhVector high = VhColorRangeMax(VhColorTypeLab, VhColorEncodingNominal);
    const std::vector<double> centre = GamutScriptNumbers(lines[3]);
    ASSERT_EQ(centre.size(), 3u);
    EXPECT_NEAR(centre[0], low.GetValue(1) + (high.GetValue(1) - low.GetValue(1)) / 4, 1e-6);
    EXPECT_NEAR(centre[1], low.GetValue(2) + (high.GetValue(2) - low.GetValue(2)) / 4, 1e-6);
    EXPECT_NEAR(centre[2], 0.0, 1e-6);
}

// Each vertex is its colour line, R G B of its own position, then its position line a* b* L*.
TEST(VhGamutScripts, EveryVertexCarriesTheColourOfItsOwnPosition)
{
    VhObjectPtr<VhTrafo> rgb(new GamutScriptProbeTrafo(), true);
    const std::vector<std::string> lines =
        GamutScriptLines(VhGamutView::MakeGamutScript(rgb.Get(), 3, VhGamutScriptSurface));
    int32_t vertices = 0;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        if (lines[i] != "q") continue;
        for (size_t k = 0; k < 4; ++k)
        {
            ASSERT_LT(i + 2 + 2 * k, lines.size());
            const std::vector<double> colour = GamutScriptNumbers(lines[i + 1 + 2 * k]);
            const std::vector<double> position = GamutScriptNumbers(lines[i + 2 + 2 * k]);
            ASSERT_EQ(colour.size(), 3u);
            ASSERT_EQ(position.size(), 3u);
            VhMatrix lab(3, 1, VhColorTypeLab);
            lab(0, 0) = position[2];
            lab(1, 0) = position[0];
            lab(2, 0) = position[1];
            const VhMatrix expected = VhConvertColorMatrix(VhColorTypeRGB, lab);
            for (int32_t channel = 0; channel < 3; ++channel)
                EXPECT_NEAR(colour[size_t(channel)], expected(channel, 0), 1e-5)
                    << "vertex " << vertices << " channel " << channel;
            ++vertices;
        }
    }
    EXPECT_EQ(vertices, 6 * 4 * 4);
}

// A line longer than the writer's buffer is written whole.
TEST(VhGamutScripts, PositionsOfHundredsOfDigitsAreWrittenWhole)
{
    VhObjectPtr<VhTrafo> far(new GamutScriptFarTrafo(), true);
    const std::vector<std::string> lines = GamutScriptLines(VhGamutView::MakeGamutScript(
        far.Get(), 3, VhGamutScriptSurface | VhGamutScriptMesh | VhGamutScriptWhite));
    int32_t positions = 0;
    for (const std::string& line : lines)
    {
        if (line.size() < 160) continue;
        std::vector<double> numbers = GamutScriptNumbers(line[0] == 'm' || line[0] == 'l'
                                                             ? line.substr(2)
                                                             : line);
        ASSERT_EQ(numbers.size(), 3u) << line.substr(0, 40);
        EXPECT_DOUBLE_EQ(numbers[0], -2e200);
        EXPECT_DOUBLE_EQ(numbers[1], 3e200);
        EXPECT_DOUBLE_EQ(numbers[2], 1e200);
        ++positions;
    }
    // Four corners of each quad and five mesh points of each cell, on four cells of six faces.
    EXPECT_EQ(positions, 6 * 4 * (4 + 5));
}

// The smallest grid, two points a side, is one cell: a quad, or with its one centre a fan of
// four triangles whose centre takes the mean colour of the four corners, channel by channel.
TEST(VhGamutScripts, OneCellGridAsQuadOrFanWithTheCornersMeanColour)
{
    VhMatrix colours(3, 4, VhColorTypeRGB);
    VhMatrix positions(3, 4, VhColorTypeLab);
    for (int32_t corner = 0; corner < 4; ++corner)
        for (int32_t k = 0; k < 3; ++k)
        {
            colours(k, corner) = 10.0 * (k + 1) + 100.0 * corner * (k + 1);
            positions(k, corner) = corner + k;
        }
    VhMatrix centre(3, 1, VhColorTypeLab);
    struct OneCellRow
    {
        const char* name;
        const VhMatrix* centres;
        const char* shape;
        int32_t shapes;
    };
    const VhMatrix none;
    const OneCellRow rows[] = {{"no centres", &none, "q", 1}, {"one centre", &centre, "t", 4}};
    for (const OneCellRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        const std::vector<std::string> lines =
            GamutScriptLines(VhGamutView::MakeSurfaceScript(colours, positions, *row.centres, 2));
        EXPECT_EQ(std::count(lines.begin(), lines.end(), row.shape), row.shapes);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "q") +
                      std::count(lines.begin(), lines.end(), "t"),
                  row.shapes);
        for (size_t i = 0; i < lines.size(); ++i)
        {
            if (lines[i] != "t") continue;
            ASSERT_LT(i + 1, lines.size());
            const std::vector<double> mean = GamutScriptNumbers(lines[i + 1]);
            ASSERT_EQ(mean.size(), 3u);
            for (int32_t k = 0; k < 3; ++k)
                EXPECT_DOUBLE_EQ(mean[size_t(k)], 10.0 * (k + 1) + 150.0 * (k + 1)) << k;
        }
    }
}

// Through a Lab cube taken as it is, each fan's centre lies in the middle of its cell's corners.
TEST(VhGamutScripts, FanCentresLieInTheMiddleOfTheirCells)
{
    VhObjectPtr<VhTrafo> lab(new VhDefaultColorTrafo(VhColorTypeLab, VhColorTypeLab), true);
    const std::vector<std::string> lines =
        GamutScriptLines(VhGamutView::MakeGamutScript(lab.Get(), 4, VhGamutScriptSurface));
    std::vector<size_t> fans;
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == "t") fans.push_back(i);
    ASSERT_EQ(fans.size(), size_t(6 * 9 * 4));
    for (size_t cell = 0; cell < fans.size() / 4; ++cell)
    {
        SCOPED_TRACE(cell);
        const std::vector<double> centre = GamutScriptNumbers(lines[fans[4 * cell] + 2]);
        ASSERT_EQ(centre.size(), 3u);
        double mean[3] = {0, 0, 0};
        for (size_t t = 0; t < 4; ++t)
        {
            // Each triangle of the fan starts from one corner of the cell.
            const std::vector<double> corner = GamutScriptNumbers(lines[fans[4 * cell + t] + 4]);
            ASSERT_EQ(corner.size(), 3u);
            for (int d = 0; d < 3; ++d)
                mean[d] += corner[size_t(d)] / 4.0;
        }
        for (int d = 0; d < 3; ++d)
            EXPECT_NEAR(centre[size_t(d)], mean[d], 1e-4) << d;
    }
}

// A mesh cell is drawn from p(r, c) through p(r + 1, c), p(r + 1, c + 1) and p(r, c + 1) back to
// its start, cells row by row; each point as a* b* L*.
TEST(VhGamutScripts, MeshCellsRunRoundTheirFourCorners)
{
    const int32_t n = 3;
    VhMatrix positions(3, n * n, VhColorTypeLab);
    for (int32_t col = 0; col < n * n; ++col)
    {
        positions(0, col) = 100.0 + col;
        positions(1, col) = col;
        positions(2, col) = -col;
    }
    const auto point = [](const char* word, int32_t col)
    {
        char line[64];
        std::snprintf(line, sizeof line, "%s %f %f %f", word, double(col), double(-col),
                      100.0 + col);
        return std::string(line);
    };
    std::vector<std::string> expected;
    for (int32_t r = 0; r + 1 < n; ++r)
        for (int32_t c = 0; c + 1 < n; ++c)
        {
            expected.push_back(point("m", r * n + c));
            expected.push_back(point("l", (r + 1) * n + c));
            expected.push_back(point("l", (r + 1) * n + c + 1));
            expected.push_back(point("l", r * n + c + 1));
            expected.push_back(point("l", r * n + c));
        }
    EXPECT_EQ(GamutScriptLines(VhGamutView::MakeMeshScript(positions, n)), expected);
}

TEST(VhGamutScripts, TooFewGridPointsAreAnArgumentError)
{
    VhObjectPtr<VhTrafo> rgb(new GamutScriptProbeTrafo(), true);
    EXPECT_EQ(VhErrorCodeOf([&] { VhGamutView::MakeGamutScript(rgb.Get(), 2, 3); }), VhArgErr);
    EXPECT_FALSE(VhGamutView::MakeGamutScript(rgb.Get(), 3, 3).IsEmpty());
}

TEST(VhGamutScripts, FaceGridSpansOriginAndDirections)
{
    const VhMatrix grid = VhGamutView::MakeFaceGrid(VhVector(3, VhColorTypeRGB, 10.0, 20.0, 30.0),
                                                    VhVector(3, VhColorTypeRGB, 0.0, 0.0, 100.0),
                                                    VhVector(3, VhColorTypeRGB, 0.0, 50.0, 0.0), 3);
    ASSERT_EQ(grid.GetCols(), 9);
    EXPECT_EQ(grid.GetType(), VhColorTypeRGB);
    // Column i n + j: i along u, j along v.
    EXPECT_DOUBLE_EQ(grid(2, 1 * 3 + 2), 80.0);
    EXPECT_DOUBLE_EQ(grid(1, 1 * 3 + 2), 70.0);
    EXPECT_DOUBLE_EQ(grid(0, 8), 10.0);
}

TEST(VhGamutScripts, DataPointsNearTheLightness)
{
    VhMatrix lab(3, 2, VhColorTypeLab);
    lab(0, 0) = 52.0;
    lab(1, 0) = 12.5;
    lab(2, 0) = -6.7;
    lab(0, 1) = 80.0;
    lab(1, 1) = 1.0;
    lab(2, 1) = 2.0;
    struct GamutPointsRow
    {
        int32_t lightness;
        const char* script;
    };
    const GamutPointsRow rows[] = {
        {50, "c 255 255 255\nps 1\np 12 -6\n"},
        {54, "c 255 255 255\nps 1\np 12 -6\n"},
        {55, "c 255 255 255\nps 1\n"},
        {-1, "c 255 255 255\nps 1\np 12 -6\np 1 2\n"},
    };
    for (const GamutPointsRow& row : rows)
    {
        SCOPED_TRACE(row.lightness);
        EXPECT_EQ(VhTestStr(VhGamutView::MakeDataPointsScript(lab, row.lightness)), row.script);
    }
    EXPECT_TRUE(VhGamutView::MakeDataPointsScript(VhMatrix(), 50).IsEmpty());
}

// A gamut line: name, R G B cut toward zero, then a* and b* of each point, then "end".
TEST(VhGamutScripts, GamutLineWritesColourAndPointsChannelByChannel)
{
    VhMatrix points(3, 2, VhColorTypeLab);
    const double lab[2][3] = {{50.0, 12.34, -5.67}, {60.0, -1.26, 3.0}};
    for (int32_t c = 0; c < 2; ++c)
        for (int32_t k = 0; k < 3; ++k)
            points(k, c) = lab[c][k];
    struct GamutLineRow
    {
        const char* name;
        const VhMatrix* points;
        const char* text;
    };
    const VhMatrix none;
    const GamutLineRow rows[] = {
        {"two points", &points, "slot\t10\t20\t30\t 12.3\t -5.7\t -1.3\t  3.0\tend"},
        {"no points", &none, "slot\t10\t20\t30\tend"},
    };
    for (const GamutLineRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(VhTestStr(VhGamutView::FormatGamutLine(
                      "slot", VhVector(3, VhColorTypeRGB, 10.7, 20.2, 30.9), *row.points)),
                  row.text);
    }
}

TEST(VhGamutScripts, SliceLineOfAProfileGamut)
{
    VhICCProfile profile;
    profile.ReadFile(VhFileSpec(VhString("/usr/share/color/icc/colord/sRGB.icc")), VhICCReadAll);
    VhObjectPtr<VhTrafo> device(profile.CreateDeviceToPCSTrafo(1, VhICCOwnTables, nullptr), true);
    VhGamut gamut;
    gamut.Calculate(device.Get(), 0);
    const VhVector red(3, VhColorTypeRGB, 255.0, 0.0, 0.0);
    const VhVector white = VhConvertColor(VhColorTypeLab, gamut.GetWhitePoint());
    const std::string whitePart =
        VhTestStr(VhString::Format("\tWhite\t%5.1f\t%5.1f", white.GetValue(1), white.GetValue(2)));

    // Above the white: no points at all.
    EXPECT_EQ(VhTestStr(VhGamutView::MakeSliceLine(&gamut, "sRGB.icc", red, 101)),
              "sRGB.icc\t255\t0\t0\tend" + whitePart);
    // Other negative values than -1 give no points either.
    EXPECT_EQ(VhTestStr(VhGamutView::MakeSliceLine(&gamut, "sRGB.icc", red, -5)),
              "sRGB.icc\t255\t0\t0\tend" + whitePart);

    const std::string mid = VhTestStr(VhGamutView::MakeSliceLine(&gamut, "sRGB.icc", red, 50));
    std::vector<std::string> fields;
    std::istringstream in(mid);
    for (std::string field; std::getline(in, field, '\t');)
        fields.push_back(field);
    // Name, colour, 32 pairs, end, White and its pair.
    ASSERT_EQ(fields.size(), 4u + 64u + 1u + 3u);
    EXPECT_EQ(fields[68], "end");
    EXPECT_EQ(fields[69], "White");

    const std::string outline = VhTestStr(VhGamutView::MakeSliceLine(&gamut, "sRGB.icc", red, -1));
    EXPECT_EQ(std::count(outline.begin(), outline.end(), '\t'),
              3 + 2 * gamut.GetOutline().GetCols() + 1 + 3);
}
