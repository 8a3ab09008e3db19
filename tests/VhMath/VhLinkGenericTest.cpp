/*
 * Checks VhLinkGeneric from set-up to conversion: grid layout, curves and tables, copying, and the
 * 16-bit, 8-bit and 8-to-16 entry points. Most conversion tests fill a grid from a formula, run
 * pixels through the test helpers and compare with a double-precision interpolation, with the
 * formula itself or with a directly called inner loop. One table of engine shapes serves the broad
 * accuracy tests, so a new row there extends them together. The last tests cover use from several
 * threads, where large conversions are split into pieces and must match a run held to one
 * processor.
 */
#include "VhLinkGeneric.h"

#include "VhError.h"
#include "VhLinkGenericKernel.h"
#include "VhLinkGenericTestTools.h"
#include "VhProgress.h"
#include "VhRecordingProgress.h"
#include "VhTestSupport.h"
#include "VhThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Double-precision interpolation in the engine's cell geometry (cells of width
// (g + 65533) / (g - 1), the top code on the last node): the simplex for up to three inputs,
// from four inputs on the simplex over the other inputs and a linear blend along input 3.
// v holds the values after the input stage.
std::vector<double> ReferenceInterpolate(const VhLinkGeneric& engine,
                                         const std::vector<uint32_t>& v)
{
    const int32_t g = engine.GetGridPoints();
    const int32_t n = engine.GetInputCount();
    const int32_t m = engine.GetOutputCount();
    // This is 65535 / (g - 1) rounded up: 4096 for 17 points and 7282 for 10 points. Rounding down
    // would leave codes beyond the last cell.
    const int32_t width = (g + 65533) / (g - 1);
    std::vector<int32_t> cell(static_cast<size_t>(n));
    std::vector<double> t(static_cast<size_t>(n));
    for (int32_t c = 0; c < n; ++c)
    {
        cell[c] = int32_t(v[c]) / width;
        t[c] = double(int32_t(v[c]) - cell[c] * width) / width;
        // The top code has to land on the last node. With 17 points, 65535 gives cell 15 and a
        // fraction of 4095 / 4096, just short of it, so the fraction is set to 1. With 2 points it
        // gives cell 1, which does not exist as a lower corner, and is moved back to cell 0.
        if (cell[c] > g - 2 || v[c] == 0xFFFF)
        {
            cell[c] = g - 2;
            t[c] = 1.0;
        }
    }
    // From four inputs on, input 3 stays out of the simplex because it is blended separately at
    // the end.
    std::vector<int32_t> axes;
    for (int32_t c = 0; c < n; ++c)
        if (n < 4 || c != 3) axes.push_back(c);
    // Larger fractions come first, which fixes the path through the cell. The order among equal
    // fractions does not change the result, since the node between them gets a weight of zero.
    std::stable_sort(axes.begin(), axes.end(), [&](int32_t a, int32_t b) { return t[a] > t[b]; });

    // Walks from the cell's lower corner to its upper one, a step along one axis at a time, and
    // weights each node with the drop between neighbouring fractions. Fractions 0.75 and 0.25 give
    // the weights 0.25, 0.5 and 0.25, which add up to 1. The layer picks the lower or upper node
    // along input 3; cells end at g - 2, so layer 1 stays inside the grid.
    auto simplex = [&](int32_t layer)
    {
        std::vector<double> sum(size_t(m), 0.0);
        std::vector<int32_t> digits = cell;
        if (n >= 4) digits[3] += layer;
        double previous = 1.0;
        for (size_t j = 0; j <= axes.size(); ++j)
        {
            // After the last axis the fraction counts as 0, so the upper corner receives all the
            // weight that is left.
            const double fraction = j < axes.size() ? t[axes[j]] : 0.0;
            const std::vector<uint16_t> node = VhTestNode(engine, VhTestNodeIndex(digits, g));
            for (int32_t o = 0; o < m; ++o)
                sum[o] += (previous - fraction) * node[o];
            // The step comes after the node was used, so the first node weighted is the lower
            // corner itself.
            if (j < axes.size()) ++digits[axes[j]];
            previous = fraction;
        }
        return sum;
    };
    std::vector<double> result = simplex(0);
    if (n >= 4)
    {
        const std::vector<double> upper = simplex(1);
        for (int32_t o = 0; o < m; ++o)
            result[o] = (1.0 - t[3]) * result[o] + t[3] * upper[o];
    }
    return result;
}

// A smooth grid: each output a sine wave over the inputs, about 0.3 codes per code along any
// axis (0.1 along input 3).
VhTestGridFill SmoothFill(int32_t inputs, int32_t outputs)
{
    // The counts are captured by value because the returned function outlives this call.
    return [=](const uint16_t* coordinates, uint16_t* values)
    {
        for (int32_t o = 0; o < outputs; ++o)
        {
            double phase = 0.7 * o;
            for (int32_t c = 0; c < inputs; ++c)
            {
                // Slopes run from 0.6 to 1.0 in steps of 0.1 and differ between inputs, so
                // exchanged axes change the result. The steepest gives 20000 * 1.0 / 65535, about
                // 0.31 codes per code, the figure the node tolerance builds on.
                const double slope = c == 3 ? 0.35 : 0.6 + 0.1 * ((o * 7 + c * 3) % 5);
                phase += slope * (c % 2 ? -1.0 : 1.0) * coordinates[c] / 65535.0;
            }
            // The sine keeps values between 12767 and 52768, so the conversion to 16 bits cannot
            // wrap.
            values[o] = uint16_t(std::lround(32767.5 + 20000.0 * std::sin(phase)));
        }
    };
}

// A linear function with an offset for each output, evaluated in double precision. It fills the
// grid and later gives the expected result at any pixel, as interpolation inside a cell keeps
// linear functions intact.
struct AffineMap
{
    std::vector<double> offset;
    std::vector<std::vector<double>> slope; // [output][input], codes per code

    double operator()(int32_t o, const uint32_t* v, int32_t inputs) const
    {
        double value = offset[o];
        for (int32_t c = 0; c < inputs; ++c)
            value += slope[o][c] * v[c];
        return value;
    }
};

AffineMap MakeAffine(int32_t inputs, int32_t outputs, std::mt19937& random)
{
    // Dividing by the number of inputs limits the total swing of an output to half the code range,
    // however many inputs there are.
    std::uniform_real_distribution<double> slopes(-0.5 / inputs, 0.5 / inputs);
    AffineMap map;
    for (int32_t o = 0; o < outputs; ++o)
    {
        map.slope.emplace_back();
        double low = 0.0;
        for (int32_t c = 0; c < inputs; ++c)
        {
            map.slope[o].push_back(slopes(random));
            // Collects the lowest value the slopes can reach, with each input at whichever end
            // pulls down. Slopes 0.2 and -0.1 give -6553.5.
            low += std::min(0.0, map.slope[o][c] * 65535.0);
        }
        // Lifts the minimum of output o to 1000 * o. Nine outputs then reach at most 8000 + 32768,
        // so every sample fits 16 bits without clipping, which would break the linearity.
        map.offset.push_back(-low + 1000.0 * o);
    }
    return map;
}

// Shape of one engine in the shared table. The tests seed their random generator once and then
// walk the rows in order, so inserting a row also changes the random data of the rows after it.
struct EngineRow
{
    const char* name;
    int32_t inputs;
    int32_t outputs;
    int32_t gridPoints;
};

// Every input count from 1 to 8, power grids up to the size the node count allows and one grid
// that is not 2^k + 1 per input count; 3 and 4 inputs also with more than eight outputs.
const EngineRow kEngineRows[] = {
    {"1 in, 3 pts", 1, 3, 3},         {"1 in, 5 pts", 1, 3, 5},
    {"1 in, 9 pts", 1, 3, 9},         {"1 in, 17 pts", 1, 3, 17},
    {"1 in, 33 pts", 1, 3, 33},       {"1 in, 10 pts", 1, 3, 10},
    {"2 in, 3 pts", 2, 3, 3},         {"2 in, 5 pts", 2, 3, 5},
    {"2 in, 9 pts", 2, 3, 9},         {"2 in, 17 pts", 2, 3, 17},
    {"2 in, 33 pts", 2, 3, 33},       {"2 in, 10 pts", 2, 3, 10},
    {"3 in, 3 pts", 3, 4, 3},         {"3 in, 5 pts", 3, 4, 5},
    {"3 in, 9 pts", 3, 4, 9},         {"3 in, 17 pts", 3, 4, 17},
    {"3 in, 33 pts", 3, 4, 33},       {"3 in, 10 pts", 3, 4, 10},
    {"3 in 9 out, 17 pts", 3, 9, 17}, {"3 in 9 out, 10 pts", 3, 9, 10},
    {"4 in, 3 pts", 4, 4, 3},         {"4 in, 5 pts", 4, 4, 5},
    {"4 in, 9 pts", 4, 4, 9},         {"4 in, 17 pts", 4, 4, 17},
    {"4 in, 33 pts", 4, 2, 33},       {"4 in, 10 pts", 4, 4, 10},
    {"4 in 9 out, 9 pts", 4, 9, 9},   {"4 in 9 out, 10 pts", 4, 9, 10},
    {"5 in, 3 pts", 5, 3, 3},         {"5 in, 5 pts", 5, 3, 5},
    {"5 in, 9 pts", 5, 3, 9},         {"5 in, 17 pts", 5, 1, 17},
    {"5 in, 10 pts", 5, 3, 10},       {"6 in, 3 pts", 6, 3, 3},
    {"6 in, 5 pts", 6, 3, 5},         {"6 in, 9 pts", 6, 2, 9},
    {"6 in, 7 pts", 6, 3, 7},         {"7 in, 3 pts", 7, 3, 3},
    {"7 in, 5 pts", 7, 3, 5},         {"7 in, 6 pts", 7, 3, 6},
    {"8 in, 3 pts", 8, 3, 3},         {"8 in, 5 pts", 8, 2, 5},
    {"8 in, 4 pts", 8, 3, 4},
};

// How far, in codes, the engine's cells of the rounded-up width place a node from the
// coordinate it was sampled at: 1 on 2^k + 1 grids (the top node, sampled at 65535).
double CellDrift(int32_t g)
{
    // The same rounded-up width as in the reference. For 10 points it is 7282, which puts the top
    // node at 9 * 7282 = 65538 instead of 65535, a drift of 3 codes.
    const int32_t width = (g + 65533) / (g - 1);
    double drift = 0;
    for (int32_t d = 1; d < g; ++d)
        drift = std::max(drift, std::abs(double(d * width) - VhTestNodeCoordinate(d, g)));
    return drift;
}

// Two points are left out although 2 is 2^0 + 1, because the engine reports a grid shift of 0 for
// them, as it does for 4 or 10 points.
bool IsPowerGrid(int32_t g)
{
    return g == 3 || g == 5 || g == 9 || g == 17 || g == 33 || g == 65;
}

// Multiplying by 257 repeats the byte in both halves, so 255 becomes 65535 and reaches the last
// node. This matches the input table the engine has without curves.
std::vector<uint32_t> Expand(const uint8_t* pixel, int32_t n)
{
    std::vector<uint32_t> v(static_cast<size_t>(n));
    for (int32_t c = 0; c < n; ++c)
        v[c] = pixel[c] * 257u;
    return v;
}

std::vector<uint32_t> Widen(const uint16_t* pixel, int32_t n)
{
    return std::vector<uint32_t>(pixel, pixel + n);
}

TEST(VhLinkGeneric, InitLayout)
{
    VhLinkGeneric engine;
    EXPECT_EQ(engine.GetInputCount(), 0);
    EXPECT_EQ(engine.GetGrid(), nullptr);

    // A quality of 0 leaves the grid size to the engine, which takes 17 points for three inputs.
    engine.Init(3, 3, 0);
    EXPECT_EQ(engine.GetGridPoints(), 17);
    EXPECT_EQ(engine.GetGridShift(), 4);
    // Strides count samples, not nodes or bytes. The last input varies fastest with a stride of 3
    // outputs, the next has 3 * 17 = 51 and the first 51 * 17 = 867.
    EXPECT_EQ(engine.GetAxisStride(0), 867);
    EXPECT_EQ(engine.GetAxisStride(1), 51);
    EXPECT_EQ(engine.GetAxisStride(2), 3);
    EXPECT_EQ(engine.GetNodeCount() * engine.GetOutputCount(), 14739);
    EXPECT_FALSE(engine.GetInputCurvesOn());
    EXPECT_FALSE(engine.GetOutputCurvesOn());

    engine.Init(2, 1, 10);
    EXPECT_EQ(engine.GetGridPoints(), 10);
    EXPECT_EQ(engine.GetGridShift(), 0);
    EXPECT_EQ(engine.GetNodeCount(), 100);

    // Each pair holds a point count and its shift: 33 points have 32 = 2^5 cells and so shift 5.
    // Counts without a usable shift report 0.
    const int32_t shifts[][2] = {{2, 0}, {3, 1}, {5, 2}, {9, 3}, {33, 5}, {65, 6}, {4, 0}};
    for (const auto& row : shifts)
    {
        SCOPED_TRACE(row[0]);
        engine.Init(1, 1, row[0]);
        EXPECT_EQ(engine.GetGridShift(), row[1]);
    }
}

TEST(VhLinkGeneric, InitRejectsBadCounts)
{
    struct Row
    {
        const char* name;
        int32_t inputs, outputs, quality, code;
    };
    // Each bad count lies just outside its limit, with 16 inputs and 36 outputs still allowed. The
    // last two rows have valid arguments but too large a grid, hence the other error code. 65^16
    // exceeds even 64 bits, so a size check that let the product wrap could miss it.
    const Row rows[] = {
        {"17 inputs", 17, 3, 2, VhArgErr},
        {"37 outputs", 3, 37, 0, VhArgErr},
        {"no inputs", 0, 3, 0, VhArgErr},
        {"no outputs", 3, 0, 0, VhArgErr},
        {"quality -3", 3, 3, -3, VhArgErr},
        {"66 points", 2, 3, 66, VhArgErr},
        {"1 point", 2, 3, 1, VhArgErr},
        {"grid beyond 2^31 bytes", 8, 36, 65, VhMemFullErr},
        {"16 inputs at 65 points", 16, 36, 65, VhMemFullErr},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhLinkGeneric engine;
        // A small valid set-up comes first, so the checks after the refusal have a known state to
        // compare with.
        engine.Init(1, 1, 3);
        EXPECT_EQ(VhErrorCodeOf([&] { engine.Init(row.inputs, row.outputs, row.quality); }),
                  row.code);
        // A refused set-up leaves the engine as it was.
        EXPECT_EQ(engine.GetGridPoints(), 3);
        EXPECT_EQ(engine.GetNodeCount(), 3);
    }
    VhLinkGeneric wide;
    // The largest counts are accepted when the engine picks the size: two points give 2^16 nodes
    // of 72 bytes, about 4.7 million bytes, while three points would already pass 2^31 bytes.
    wide.Init(16, 36, 0);
    EXPECT_EQ(wide.GetGridPoints(), 2);
    EXPECT_EQ(wide.GetNodeCount(), 65536);
}

TEST(VhLinkGeneric, BuildWithoutCallbacksGivesIdentityTables)
{
    VhLinkGeneric engine;
    engine.Init(2, 3, 0);
    engine.BuildTables(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_FALSE(engine.GetInputCurvesOn());
    EXPECT_FALSE(engine.GetOutputCurvesOn());
    // ASSERT ends the test at the first wrong entry; EXPECT could print thousands of messages for
    // one faulty curve.
    for (int32_t c = 0; c < 2; ++c)
        for (int32_t k = 0; k < 4096; ++k)
            ASSERT_EQ(engine.GetInputCurves()[c * 4096 + k], k * 65535 / 4095) << c << " " << k;
    for (int32_t c = 0; c < 3; ++c)
        for (int32_t k = 0; k < 4096; ++k)
        {
            ASSERT_EQ(engine.GetOutputCurves()[c * 4096 + k], k * 65535 / 4095);
            // The byte table holds the high byte of the curve entry: entry 4095 is 65535 in the
            // curve and 255 here.
            ASSERT_EQ(engine.GetOutputTable8()[c * 4096 + k], (k * 65535 / 4095) >> 8);
        }
    for (int32_t c = 0; c < 2; ++c)
        for (int32_t b = 0; b < 256; ++b)
            ASSERT_EQ(engine.GetInputTable8()[c * 256 + b], b * 257);
}

TEST(VhLinkGeneric, GridCoordinatesFollowNodeOrder)
{
    struct Row
    {
        const char* name;
        int32_t points;
        std::vector<uint16_t> axis;
    };
    // Coordinates are d * 65536 / (points - 1) rounded down, with the last one held at 65535. For
    // 10 points, node 4 is at 29127; scaling by 65535 instead would give 29126.
    const Row rows[] = {
        {"17 points",
         17,
         {0, 4096, 8192, 12288, 16384, 20480, 24576, 28672, 32768, 36864, 40960, 45056, 49152,
          53248, 57344, 61440, 65535}},
        {"10 points", 10, {0, 7281, 14563, 21845, 29127, 36408, 43690, 50972, 58254, 65535}},
        {"2 points", 2, {0, 65535}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        std::vector<std::vector<uint16_t>> seen;
        // The value stored in a node is the number of the call that filled it, so node k must hold
        // k + 1. This proves that the values of a call land in the node whose coordinates it was
        // given.
        const VhTestGridFill fill = [&](const uint16_t* coordinates, uint16_t* values)
        {
            seen.push_back({coordinates[0], coordinates[1]});
            values[0] = uint16_t(seen.size());
        };
        VhLinkGeneric engine;
        VhTestBuildGrid(engine, 2, 1, row.points, fill);
        ASSERT_EQ(seen.size(), row.axis.size() * row.axis.size());
        for (size_t i = 0; i < row.axis.size(); ++i)
            for (size_t j = 0; j < row.axis.size(); ++j)
            {
                // The last input moves fastest: with 10 points, digits (2, 3) are node 23.
                const size_t node = i * row.axis.size() + j;
                EXPECT_EQ(seen[node][0], row.axis[i]);
                EXPECT_EQ(seen[node][1], row.axis[j]);
                EXPECT_EQ(VhTestNode(engine, int32_t(node))[0], node + 1);
                // A node's coordinates asked for alone are those the walk gave it.
                uint16_t coordinates[2] = {};
                engine.GetNodeCoordinates(int32_t(node), coordinates);
                EXPECT_EQ(coordinates[0], row.axis[i]);
                EXPECT_EQ(coordinates[1], row.axis[j]);
            }
        uint16_t coordinates[2] = {};
        // The indices just before the first node and just after the last one are both refused.
        EXPECT_THROW(engine.GetNodeCoordinates(-1, coordinates), VhError);
        EXPECT_THROW(engine.GetNodeCoordinates(int32_t(seen.size()), coordinates), VhError);
    }
}

// Handles two channels in a call, so it fits engines with two inputs. The product is formed in 32
// unsigned bits, because 65535 * 65535 does not fit a signed int; the division maps 65535 back to
// 65535.
int32_t LinkGenericSquareCurve(uint16_t* in, uint16_t* out, void*)
{
    for (int c = 0; c < 2; ++c)
        out[c] = uint16_t(uint32_t(in[c]) * in[c] / 65535);
    return 0;
}

int32_t InvertCurve(uint16_t* in, uint16_t* out, void*)
{
    out[0] = uint16_t(65535 - in[0]);
    return 0;
}

// The factor 128 sends 255 to 32640, so bytes reach just the lower half of the grid. That differs
// clearly from the squaring curve, and using the wrong input stage would show.
int32_t HalfInput8(const uint8_t* in, uint16_t* out, void*)
{
    for (int c = 0; c < 2; ++c)
        out[c] = uint16_t(in[c] * 128);
    return 0;
}

// The division comes before the shift: 65535 / 3 = 21845, whose high byte is 85.
int32_t ThirdOutput8(const uint16_t* in, uint8_t* out, void*)
{
    out[0] = uint8_t(in[0] / 3 >> 8);
    return 0;
}

// Averages the first two coordinates and ignores further ones, so it also serves an engine with
// three inputs.
int32_t SumGrid(const uint16_t* coordinates, uint16_t* values, void*)
{
    values[0] = uint16_t((uint32_t(coordinates[0]) + coordinates[1]) / 2);
    return 0;
}

TEST(VhLinkGeneric, CurvesAndTablesPassEveryStage)
{
    VhLinkGeneric engine;
    engine.Init(2, 1, 17);
    engine.BuildTables(LinkGenericSquareCurve, HalfInput8, SumGrid, InvertCurve, ThirdOutput8,
                       nullptr, nullptr);
    EXPECT_TRUE(engine.GetInputCurvesOn());
    EXPECT_TRUE(engine.GetOutputCurvesOn());
    EXPECT_EQ(engine.GetInputTable8()[256 + 200], 200 * 128);
    EXPECT_EQ(engine.GetOutputTable8()[4095], 65535 / 3 >> 8);

    // 16-bit: input curve entry x >> 4, grid, output curve entry r >> 4.
    const std::vector<uint16_t> pixels = {0x8000, 0x8000, 0xFFFF, 0x0000, 0x1234, 0xF000};
    const std::vector<uint16_t> out16 = VhTestApply16(engine, pixels);
    // These are the high bytes of the 16-bit samples above: 0x1234 becomes 18 and 0xF000 becomes
    // 240.
    const std::vector<uint8_t> pixels8 = {128, 128, 255, 0, 18, 240};
    const std::vector<uint8_t> out8 = VhTestApply8(engine, pixels8);
    const std::vector<uint16_t> out816 = VhTestApply8To16(engine, pixels8);
    for (size_t p = 0; p < 3; ++p)
    {
        SCOPED_TRACE(p);
        std::vector<uint32_t> v(2);
        for (int c = 0; c < 2; ++c)
        {
            // Retraces the 16-bit input stage. 0x8000 picks entry 2048, sampled at 32775, and
            // squaring gives 16391. The product just fits 32 unsigned bits at the top code.
            const uint32_t k = pixels[p * 2 + c] >> 4;
            const uint32_t sample = k * 65535 / 4095;
            v[c] = sample * sample / 65535;
        }
        const uint32_t r = uint32_t(ReferenceInterpolate(engine, v)[0]);
        // The grid result is again cut to a curve entry: 16391 picks entry 1024, sampled at 16387,
        // so the inverting curve returns 49148.
        const uint32_t curveIn = (r >> 4) * 65535 / 4095;
        // A grid result one code off may fall into the neighbouring curve entry. Entries lie about
        // 16 codes apart, so the tolerance is one such step plus one code.
        EXPECT_NEAR(out16[p], 65535 - curveIn, 1.0 * 65535 / 4095 + 1);

        // 8-bit input goes through its own table, filled by the byte callback, and not through the
        // squaring curve.
        const std::vector<uint32_t> v8 = {pixels8[p * 2] * 128u, pixels8[p * 2 + 1] * 128u};
        const uint32_t r8 = uint32_t(ReferenceInterpolate(engine, v8)[0]);
        EXPECT_NEAR(out816[p], 65535 - (r8 >> 4) * 65535 / 4095, 1.0 * 65535 / 4095 + 1);
        // The byte table is filled from the grid result directly, without the inversion that the
        // 16-bit output curve applies.
        EXPECT_NEAR(out8[p], ((r8 >> 4) * 65535 / 4095) / 3 >> 8, 1);
    }
}

TEST(VhLinkGeneric, CurvesAloneMatchTheFullBuildAndKeepTheGrid)
{
    VhLinkGeneric full;
    full.Init(2, 1, 5);
    full.BuildTables(LinkGenericSquareCurve, HalfInput8, SumGrid, InvertCurve, ThirdOutput8,
                     nullptr, nullptr);
    VhLinkGeneric curves;
    curves.Init(2, 1, 5);
    for (int32_t node = 0; node < curves.GetNodeCount(); ++node)
    {
        // These values differ from what the grid callback would give, so a curve build that
        // sampled the grid again would be caught.
        const uint16_t value = uint16_t(1000 + node);
        curves.SetNodeValues(node, &value);
    }
    curves.BuildInputCurves(LinkGenericSquareCurve, HalfInput8, nullptr);
    curves.BuildOutputCurves(InvertCurve, ThirdOutput8, nullptr);
    EXPECT_TRUE(curves.GetInputCurvesOn());
    EXPECT_TRUE(curves.GetOutputCurvesOn());
    const auto same = [](const auto* a, const auto* b, size_t n)
    { return std::equal(a, a + n, b); };
    constexpr size_t length = VhLinkGeneric::CurveLength;
    EXPECT_TRUE(same(curves.GetInputCurves(), full.GetInputCurves(), 2 * length));
    EXPECT_TRUE(same(curves.GetInputTable8(), full.GetInputTable8(), 2 * 256));
    EXPECT_TRUE(same(curves.GetOutputCurves(), full.GetOutputCurves(), length));
    EXPECT_TRUE(same(curves.GetOutputTable8(), full.GetOutputTable8(), length));
    for (int32_t node = 0; node < curves.GetNodeCount(); ++node)
        EXPECT_EQ(curves.GetGrid()[node], 1000 + node);

    // Without callbacks the stages are the identity and the flags stay off; each stage leaves
    // the other's tables and flag alone.
    curves.BuildInputCurves(nullptr, nullptr, nullptr);
    EXPECT_FALSE(curves.GetInputCurvesOn());
    EXPECT_TRUE(curves.GetOutputCurvesOn());
    EXPECT_TRUE(same(curves.GetOutputCurves(), full.GetOutputCurves(), length));
    curves.BuildOutputCurves(nullptr, nullptr, nullptr);
    EXPECT_FALSE(curves.GetOutputCurvesOn());
    EXPECT_EQ(curves.GetInputTable8()[200], 200 * 257);
    EXPECT_EQ(curves.GetGrid()[3], 1003);
}

// The returned number has no meaning beyond being nonzero; a nonzero result from a callback is
// what aborts the build.
int32_t FailingGrid(const uint16_t*, uint16_t*, void*)
{
    return 45;
}

TEST(VhLinkGeneric, CallbackErrorStopsTheBuild)
{
    VhLinkGeneric engine;
    engine.Init(2, 1, 3);
    try
    {
        engine.BuildTables(LinkGenericSquareCurve, nullptr, FailingGrid, InvertCurve, nullptr,
                           nullptr, nullptr);
        FAIL() << "no error";
    }
    catch (const VhError& error)
    {
        // The callback's own result becomes the error code, so a caller can tell which failure its
        // callback reported.
        EXPECT_EQ(error.GetCode(), 45);
        EXPECT_STREQ(error.GetText(), "err");
    }
    // The input curve callback was given, yet its flag is off: the failed build does not leave
    // curves switched on.
    EXPECT_FALSE(engine.GetInputCurvesOn());
    EXPECT_FALSE(engine.GetOutputCurvesOn());
}

TEST(VhLinkGeneric, SamplingReportsProgressToTheEnd)
{
    RecordingProgress progress;
    VhLinkGeneric engine;
    engine.Init(3, 1, 5);
    engine.BuildTables(nullptr, nullptr, SumGrid, nullptr, nullptr, nullptr, &progress);
    ASSERT_FALSE(progress.fractions.empty());
    // The comparison is exact, so the final report has to be 1.0 itself and not a sum of steps
    // that ends close to it.
    EXPECT_EQ(progress.fractions.back(), 1.0);
}

TEST(VhLinkGeneric, UnbuiltEngineRefusesWork)
{
    VhLinkGeneric engine;
    uint16_t sample = 0;
    const uint16_t* src[1] = {&sample};
    uint16_t* dst[1] = {&sample};
    const int32_t stride[1] = {1};
    EXPECT_EQ(VhErrorCodeOf([&] { engine.Apply16(1, src, dst, stride, stride, nullptr); }),
              VhPtrInvalid);
    // Building before Init is an argument error, while converting with or copying from an engine
    // without a grid reports an invalid pointer.
    EXPECT_EQ(
        VhErrorCodeOf(
            [&]
            { engine.BuildTables(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr); }),
        VhArgErr);
    VhLinkGeneric copy;
    EXPECT_EQ(VhErrorCodeOf([&] { copy.CopyFrom(engine, 3); }), VhPtrInvalid);
}

TEST(VhLinkGeneric, NullPlanesAreRefused)
{
    VhLinkGeneric engine;
    engine.Init(3, 3, 3);
    engine.BuildTables(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    uint16_t samples[3] = {};
    // Two planes are valid and the third is null, so checking the first plane alone would not be
    // enough.
    const uint16_t* src[3] = {samples, samples + 1, nullptr};
    uint16_t* dst[3] = {samples, samples + 1, samples + 2};
    const int32_t strides[3] = {3, 3, 3};
    EXPECT_EQ(VhErrorCodeOf([&] { engine.Apply16(1, src, dst, strides, strides, nullptr); }),
              VhArgErr);
    EXPECT_EQ(VhErrorCodeOf([&] { engine.Apply16(1, nullptr, dst, strides, strides, nullptr); }),
              VhArgErr);
    // The third plane is filled in, which leaves the missing stride array as the one reason for
    // the next refusal.
    src[2] = samples + 2;
    EXPECT_EQ(VhErrorCodeOf([&] { engine.Apply16(1, src, dst, nullptr, strides, nullptr); }),
              VhArgErr);
    // Nothing to convert: nothing is touched.
    EXPECT_EQ(
        VhErrorCodeOf([&] { engine.Apply16(0, nullptr, nullptr, nullptr, nullptr, nullptr); }), 0);
}

TEST(VhLinkGeneric, NodeValuesRoundTrip)
{
    VhLinkGeneric engine;
    engine.Init(2, 3, 5);
    const uint16_t values[3] = {1, 60000, 777};
    // With 5 * 5 nodes, 24 is the last valid index, and its samples begin at 24 * 3 in the grid.
    engine.SetNodeValues(24, values);
    EXPECT_EQ(VhTestNode(engine, 24), (std::vector<uint16_t>{1, 60000, 777}));
    EXPECT_EQ(engine.GetGrid()[24 * 3 + 1], 60000);
    // A null value pointer is accepted for a valid node, both for setting and for getting, and
    // raises no error.
    engine.SetNodeValues(3, nullptr);
    engine.GetNodeValues(3, nullptr);
    EXPECT_EQ(VhErrorCodeOf([&] { engine.SetNodeValues(25, values); }), VhIndexError);
    EXPECT_EQ(VhErrorCodeOf([&] { VhTestNode(engine, -1); }), VhIndexError);
}

TEST(VhLinkGeneric, CopyAtTheSameSizeIsBitForBit)
{
    VhLinkGeneric source;
    source.Init(3, 4, 9);
    source.BuildTables(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    std::mt19937 random(7);
    for (int32_t node = 0; node < source.GetNodeCount(); ++node)
    {
        uint16_t values[4];
        for (uint16_t& value : values)
            value = uint16_t(random());
        source.SetNodeValues(node, values);
    }
    VhLinkGeneric copy;
    copy.CopyFrom(source, 9);
    EXPECT_EQ(copy.GetGridShift(), 3);
    EXPECT_EQ(copy.GetAxisStride(0), 4 * 81);
    ASSERT_EQ(copy.GetNodeCount(), source.GetNodeCount());
    // 729 nodes with four outputs are compared sample by sample, since a copy at the same size may
    // not change a single code.
    EXPECT_TRUE(std::equal(source.GetGrid(), source.GetGrid() + 729 * 4, copy.GetGrid()));
    EXPECT_TRUE(std::equal(source.GetInputCurves(), source.GetInputCurves() + 3 * 4096,
                           copy.GetInputCurves()));
}

int32_t Square3(uint16_t* in, uint16_t* out, void*)
{
    for (int c = 0; c < 3; ++c)
        out[c] = uint16_t(uint32_t(in[c]) * in[c] / 65535);
    return 0;
}

TEST(VhLinkGeneric, CopyToAnotherSizeResamplesTheGridAlone)
{
    struct Row
    {
        const char* name;
        int32_t from, to, expectedPoints;
    };
    // Zero and negative numbers are qualities the engine turns into a size: for three inputs 0
    // gives 17 points and -2 gives 33.
    const Row rows[] = {
        {"9 to 17", 9, 17, 17}, {"17 to 5", 17, 5, 5},          {"9 to 10", 9, 10, 10},
        {"10 to 9", 10, 9, 9},  {"17 to quality 0", 17, 0, 17}, {"9 to quality -2", 9, -2, 33},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const VhTestGridFill fill = SmoothFill(3, 2);
        // The same grid with and without input curves: the resampling must not see the curves.
        VhLinkGeneric plain, curved;
        VhTestBuildGrid(plain, 3, 2, row.from, fill);
        curved.Init(3, 2, row.from);
        // The fill travels through the callback's untyped context pointer, which is not const,
        // hence the cast. The nodes get the same values as in the plain engine, because node
        // coordinates do not pass through the input curves.
        curved.BuildTables(Square3, nullptr, VhTestGridCallback, nullptr, nullptr,
                           const_cast<VhTestGridFill*>(&fill), nullptr);

        VhLinkGeneric copy;
        copy.CopyFrom(curved, row.to);
        EXPECT_EQ(copy.GetGridPoints(), row.expectedPoints);
        EXPECT_TRUE(curved.GetInputCurvesOn());
        EXPECT_TRUE(copy.GetInputCurvesOn());
        EXPECT_FALSE(copy.GetOutputCurvesOn());
        const int32_t g = copy.GetGridPoints();
        for (int32_t node = 0; node < copy.GetNodeCount(); ++node)
        {
            // Splits the node index into its three digits. On 10 points, node 123 has the digits
            // 1, 2 and 3.
            const std::vector<uint16_t> pixel = {VhTestNodeCoordinate(node / (g * g), g),
                                                 VhTestNodeCoordinate(node / g % g, g),
                                                 VhTestNodeCoordinate(node % g, g)};
            // A new node must equal the curve-free engine's conversion at its coordinates, to the
            // code. A resampling that applied the curves would square the coordinates first.
            ASSERT_EQ(VhTestNode(copy, node), VhTestApply16(plain, pixel)) << node;
        }
    }
}

TEST(VhLinkGeneric, CopyOntoItself)
{
    VhLinkGeneric engine;
    VhTestBuildGrid(engine, 2, 1, 5, SmoothFill(2, 1));
    VhLinkGeneric reference;
    // The expected copy is made into another engine first, while the source still has its old
    // grid.
    reference.CopyFrom(engine, 9);
    engine.CopyFrom(engine, 9);
    EXPECT_EQ(engine.GetGridPoints(), 9);
    EXPECT_TRUE(std::equal(engine.GetGrid(), engine.GetGrid() + 81, reference.GetGrid()));
    // Copying onto itself at the same size must keep the grid; clearing the target before reading
    // the source would lose it.
    engine.CopyFrom(engine, 9);
    EXPECT_TRUE(std::equal(engine.GetGrid(), engine.GetGrid() + 81, reference.GetGrid()));
}

// Random pixels through the three entry points against the double-precision reference: within
// one code of the 16-bit result, and within one code of its high byte for 8-bit results.
TEST(VhLinkGeneric, EntryPointsAgreeWithReferenceInterpolation)
{
    std::mt19937 random(1234);
    for (const EngineRow& row : kEngineRows)
    {
        SCOPED_TRACE(row.name);
        const int32_t n = row.inputs;
        const int32_t m = row.outputs;
        VhLinkGeneric engine;
        VhTestBuildGrid(engine, n, m, row.gridPoints, SmoothFill(n, m));

        constexpr int32_t count = 300;
        std::vector<uint16_t> pixels16(size_t(count) * n);
        std::vector<uint8_t> pixels8(size_t(count) * n);
        for (uint16_t& s : pixels16)
            s = uint16_t(random());
        for (uint8_t& s : pixels8)
            s = uint8_t(random());
        // Edges: everything at 0 and at the top code.
        std::fill_n(pixels16.begin(), n, 0);
        std::fill_n(pixels16.begin() + n, n, 0xFFFF);
        std::fill_n(pixels8.begin(), n, 0);
        std::fill_n(pixels8.begin() + n, n, 255);

        const std::vector<uint16_t> out16 = VhTestApply16(engine, pixels16);
        const std::vector<uint8_t> out8 = VhTestApply8(engine, pixels8);
        const std::vector<uint16_t> out816 = VhTestApply8To16(engine, pixels8);
        // The reference truncated to a code, as the engine's results are.
        for (int32_t p = 0; p < count; ++p)
        {
            const std::vector<double> r16 =
                ReferenceInterpolate(engine, Widen(&pixels16[p * n], n));
            const std::vector<double> r8 = ReferenceInterpolate(engine, Expand(&pixels8[p * n], n));
            for (int32_t o = 0; o < m; ++o)
            {
                const double code16 = std::floor(r16[o]);
                const double code8 = std::floor(r8[o]);
                ASSERT_NEAR(out16[p * m + o], code16, 1.0)
                    << "16 to 16, pixel " << p << ", out " << o;
                ASSERT_NEAR(out816[p * m + o], code8, 1.0)
                    << "8 to 16, pixel " << p << ", out " << o;
                // A difference of one code can change the high byte: 0x12FF and 0x1300 are
                // neighbours but give 18 and 19. That is why the bytes also get a tolerance of 1.
                ASSERT_NEAR(out8[p * m + o], std::floor(code8 / 256.0), 1.0)
                    << "8 to 8, pixel " << p << ", out " << o;
            }
        }
    }
}

// Node coordinates give the node values: exactly on 2^k + 1 grids (8-bit inputs reach the
// corner nodes only), within the rounded-up cell width elsewhere.
TEST(VhLinkGeneric, NodesAreReproducedAtNodeCoordinates)
{
    std::mt19937 random(99);
    for (const EngineRow& row : kEngineRows)
    {
        SCOPED_TRACE(row.name);
        const int32_t n = row.inputs;
        const int32_t m = row.outputs;
        const int32_t g = row.gridPoints;
        VhLinkGeneric engine;
        VhTestBuildGrid(engine, n, m, g, SmoothFill(n, m));
        // Off 2^k + 1 grids, 0.3 codes per code along each axis over the cell drift.
        const double tolerance = IsPowerGrid(g) ? 0.0 : std::ceil(0.3 * n * CellDrift(g)) + 1;

        std::vector<uint16_t> pixels16;
        std::vector<int32_t> nodes16;
        for (int32_t i = 0; i < 200; ++i)
        {
            std::vector<int32_t> digits(static_cast<size_t>(n));
            // Nodes are drawn by their digits, which then yield both the pixel to convert and the
            // index of the node it must reproduce.
            for (int32_t& d : digits)
                d = int32_t(random() % uint32_t(g));
            for (int32_t d : digits)
                pixels16.push_back(VhTestNodeCoordinate(d, g));
            nodes16.push_back(VhTestNodeIndex(digits, g));
        }
        std::vector<uint8_t> pixels8;
        std::vector<int32_t> nodes8;
        // Bit c of the corner number chooses the end of input c. With three inputs, corner 5 is
        // 101 in binary and puts inputs 0 and 2 at the top and input 1 at zero.
        for (int32_t corner = 0; corner < (1 << n); ++corner)
        {
            std::vector<int32_t> digits(static_cast<size_t>(n));
            for (int32_t c = 0; c < n; ++c)
            {
                digits[c] = (corner >> c & 1) ? g - 1 : 0;
                pixels8.push_back((corner >> c & 1) ? 255 : 0);
            }
            nodes8.push_back(VhTestNodeIndex(digits, g));
        }

        const std::vector<uint16_t> out16 = VhTestApply16(engine, pixels16);
        // On 2^k + 1 grids the tolerance is 0, so the node must come back exactly. With three
        // inputs on 10 points it is 0.3 * 3 * 3 = 2.7, rounded up to 3, plus 1.
        for (size_t i = 0; i < nodes16.size(); ++i)
        {
            const std::vector<uint16_t> node = VhTestNode(engine, nodes16[i]);
            for (int32_t o = 0; o < m; ++o)
                ASSERT_NEAR(out16[i * m + o], node[o], tolerance) << "node " << nodes16[i];
        }
        const std::vector<uint16_t> out816 = VhTestApply8To16(engine, pixels8);
        const std::vector<uint8_t> out8 = VhTestApply8(engine, pixels8);
        // Corners are compared exactly on all grids, also those without a shift, because code 0
        // lies on node 0 and the top code is put on the last node.
        for (size_t i = 0; i < nodes8.size(); ++i)
        {
            const std::vector<uint16_t> node = VhTestNode(engine, nodes8[i]);
            for (int32_t o = 0; o < m; ++o)
            {
                ASSERT_EQ(out816[i * m + o], node[o]) << "corner " << i;
                ASSERT_EQ(out8[i * m + o], node[o] >> 8) << "corner " << i;
            }
        }
    }
}

// An affine map filled into the grid comes back up to truncation (plus, off 2^k + 1 grids, the
// slope over the rounded-up cell width; on every grid the slope over the top node's one code).
TEST(VhLinkGeneric, AffineMapsAreReproduced)
{
    std::mt19937 random(4321);
    for (const EngineRow& row : kEngineRows)
    {
        SCOPED_TRACE(row.name);
        const int32_t n = row.inputs;
        const int32_t m = row.outputs;
        const int32_t g = row.gridPoints;
        const AffineMap map = MakeAffine(n, m, random);
        VhLinkGeneric engine;
        VhTestBuildGrid(engine, n, m, g,
                        [&](const uint16_t* coordinates, uint16_t* values)
                        {
                            const std::vector<uint32_t> v(coordinates, coordinates + n);
                            for (int32_t o = 0; o < m; ++o)
                                values[o] = uint16_t(std::lround(map(o, v.data(), n)));
                        });
        const double drift = CellDrift(g);
        std::vector<double> tolerance(static_cast<size_t>(m));
        for (int32_t o = 0; o < m; ++o)
        {
            // The slopes are summed without sign, because the cell drift of several inputs can
            // push an output the same way.
            double slope = 0;
            for (double s : map.slope[o])
                slope += std::abs(s);
            // Rounding the node values costs up to half a code and truncating the result another
            // half around the shifted expectation; the last half leaves room for the engine's
            // arithmetic. On 10 points the slopes add at most 0.5 * 3, so the tolerance stays
            // within 3.
            tolerance[o] = 1.5 + slope * drift;
        }

        constexpr int32_t count = 200;
        std::vector<uint16_t> pixels16(size_t(count) * n);
        std::vector<uint8_t> pixels8(size_t(count) * n);
        for (uint16_t& s : pixels16)
            s = uint16_t(random());
        for (uint8_t& s : pixels8)
            s = uint8_t(random());
        const std::vector<uint16_t> out16 = VhTestApply16(engine, pixels16);
        const std::vector<uint16_t> out816 = VhTestApply8To16(engine, pixels8);
        const std::vector<uint8_t> out8 = VhTestApply8(engine, pixels8);
        for (int32_t p = 0; p < count; ++p)
        {
            const std::vector<uint32_t> v16 = Widen(&pixels16[p * n], n);
            const std::vector<uint32_t> v8 = Expand(&pixels8[p * n], n);
            for (int32_t o = 0; o < m; ++o)
            {
                // Truncation makes the result at most one code low.
                const double expected16 = map(o, v16.data(), n) - 0.5;
                const double expected8 = map(o, v8.data(), n) - 0.5;
                ASSERT_NEAR(out16[p * m + o], expected16, tolerance[o]) << "16 to 16, pixel " << p;
                ASSERT_NEAR(out816[p * m + o], expected8, tolerance[o]) << "8 to 16, pixel " << p;
                // The high byte is the value divided by 256 and rounded down, on average half a
                // step low. Subtracting 128 centres that: 1000 has high byte 3 and (1000 - 128) /
                // 256 is about 3.4, within the half step allowed.
                ASSERT_NEAR(out8[p * m + o], (expected8 - 128.0) / 256.0,
                            0.5 + tolerance[o] / 256.0)
                    << "8 to 8, pixel " << p;
            }
        }
    }
}

TEST(VhLinkGeneric, TwoPointGridKeepsEveryCode)
{
    // Identity on two points: every code must come back unchanged, not scaled by 65535 / 65536.
    VhLinkGeneric engine;
    // With two nodes the cell is 65535 codes wide, so code v gets the upper weight v / 65535 and
    // the interpolation between 0 and 65535 gives v again.
    VhTestBuildGrid(engine, 1, 1, 2,
                    [](const uint16_t* coordinates, uint16_t* values)
                    { values[0] = coordinates[0]; });
    std::vector<uint16_t> pixels(65536);
    for (uint32_t v = 0; v < 65536; ++v)
        pixels[v] = uint16_t(v);
    const std::vector<uint16_t> out = VhTestApply16(engine, pixels);
    for (uint32_t v = 0; v < 65536; ++v)
        ASSERT_EQ(out[v], v);
    std::vector<uint8_t> bytes(256);
    for (uint32_t b = 0; b < 256; ++b)
        bytes[b] = uint8_t(b);
    const std::vector<uint8_t> out8 = VhTestApply8(engine, bytes);
    const std::vector<uint16_t> out816 = VhTestApply8To16(engine, bytes);
    for (uint32_t b = 0; b < 256; ++b)
    {
        ASSERT_EQ(out8[b], b);
        // A byte is widened to b * 257 before the grid, and the identity hands that on, so 1
        // becomes 257 and 255 becomes 65535.
        ASSERT_EQ(out816[b], b * 257);
    }
}

TEST(VhLinkGeneric, SinglePixelInPlace)
{
    VhLinkGeneric engine;
    VhTestBuildGrid(engine, 3, 3, 17, SmoothFill(3, 3));
    std::vector<uint16_t> pixel = {1000, 40000, 65535};
    // The expected result must be taken first, because the call below overwrites the source pixel.
    const std::vector<uint16_t> expected = VhTestApply16(engine, pixel);
    const uint16_t* src[3] = {&pixel[0], &pixel[1], &pixel[2]};
    // Sources and destinations are the same three samples, so the conversion has to read the whole
    // pixel before it stores the first output.
    uint16_t* dst[3] = {&pixel[0], &pixel[1], &pixel[2]};
    const int32_t strides[3] = {3, 3, 3};
    engine.Apply16(1, src, dst, strides, strides, nullptr);
    EXPECT_EQ(pixel, expected);
}

TEST(VhLinkGeneric, PlanarBuffersWithOwnStrides)
{
    // Planes with different strides, one of them 0 (a constant channel).
    VhLinkGeneric engine;
    VhTestBuildGrid(engine, 3, 2, 9, SmoothFill(3, 2));
    const std::vector<uint16_t> red = {100, 0, 200, 0, 300, 0};
    const std::vector<uint16_t> green = {5000, 6000, 7000};
    const uint16_t blue = 40000;
    // The fill value 0xAAAA marks the samples between the written ones, so a stray write becomes
    // visible.
    std::vector<uint16_t> a(3), b(6, 0xAAAA);
    const uint16_t* src[3] = {red.data(), green.data(), &blue};
    // The second output starts at element 1 with a stride of 2, so elements 1, 3 and 5 are written
    // and 0, 2 and 4 must keep their mark.
    uint16_t* dst[2] = {a.data(), b.data() + 1};
    const int32_t srcStrides[3] = {2, 1, 0};
    const int32_t dstStrides[2] = {1, 2};
    engine.Apply16(3, src, dst, srcStrides, dstStrides, nullptr);
    for (int p = 0; p < 3; ++p)
    {
        // Each pixel is converted again on its own from tightly packed samples, so any difference
        // must come from the handling of the strides.
        const std::vector<uint16_t> one = VhTestApply16(engine, {red[p * 2], green[p], blue});
        EXPECT_EQ(a[p], one[0]);
        EXPECT_EQ(b[p * 2 + 1], one[1]);
        EXPECT_EQ(b[p * 2], 0xAAAA);
    }
}

#if defined(__SANITIZE_ADDRESS__)
// Declared here by hand; the function comes with the address sanitizer's runtime, which is why
// this test is compiled in such builds alone.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*,
                                                                             size_t),
                                                         void (*free_hook)(const volatile void*));
std::atomic<int64_t> g_Allocations{0};
// The flag belongs to a thread, so the count covers what the measuring thread allocates between
// switching it on and off, and not the allocations of other threads.
thread_local bool g_CountAllocations = false;

void CountMalloc(const volatile void*, size_t)
{
    if (g_CountAllocations) ++g_Allocations;
}
// The hooks are installed as a pair, but releases do not matter here.
void IgnoreFree(const volatile void*) {}

TEST(VhLinkGeneric, ConversionsAllocateNothing)
{
    // The static variable installs the hooks once in the process, even when the test is repeated.
    // A result of 0 means that they were not installed.
    static const int installed = __sanitizer_install_malloc_and_free_hooks(CountMalloc, IgnoreFree);
    ASSERT_NE(installed, 0);
    struct Row
    {
        const char* name;
        int32_t inputs, outputs, points;
    };
    const Row rows[] = {
        {"3 to 4, 17 points", 3, 4, 17},   {"4 to 4, 9 points", 4, 4, 9},
        {"2 to 3, 10 points", 2, 3, 10},   {"6 to 9, 5 points", 6, 9, 5},
        {"3 to 12, 17 points", 3, 12, 17},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhLinkGeneric engine;
        VhTestBuildGrid(engine, row.inputs, row.outputs, row.points,
                        SmoothFill(row.inputs, row.outputs));
        const int32_t count = 70000;
        std::vector<uint16_t> in16(size_t(count) * row.inputs);
        std::vector<uint8_t> in8(in16.size());
        for (size_t i = 0; i < in16.size(); ++i)
        {
            in16[i] = uint16_t(i * 2654435761u >> 7);
            in8[i] = uint8_t(in16[i]);
        }
        std::vector<uint16_t> out16(size_t(count) * row.outputs);
        std::vector<uint8_t> out8(out16.size());
        std::vector<const uint16_t*> s16;
        std::vector<const uint8_t*> s8;
        std::vector<uint16_t*> d16;
        std::vector<uint8_t*> d8;
        for (int32_t c = 0; c < row.inputs; ++c)
        {
            s16.push_back(in16.data() + c);
            s8.push_back(in8.data() + c);
        }
        for (int32_t c = 0; c < row.outputs; ++c)
        {
            d16.push_back(out16.data() + c);
            d8.push_back(out8.data() + c);
        }
        const std::vector<int32_t> srcStrides(size_t(row.inputs), row.inputs);
        const std::vector<int32_t> dstStrides(size_t(row.outputs), row.outputs);
        RecordingProgress progress;
        // Recording a fraction appends to a vector. Reserving room beforehand keeps that from
        // being counted as an allocation of the conversion.
        progress.fractions.reserve(16);

        g_Allocations = 0;
        // Pointer and stride arrays are complete by now, so the counted stretch holds just the
        // three conversions.
        g_CountAllocations = true;
        engine.Apply16(count, s16.data(), d16.data(), srcStrides.data(), dstStrides.data(),
                       &progress);
        engine.Apply8(count, s8.data(), d8.data(), srcStrides.data(), dstStrides.data(), &progress);
        engine.Apply8To16(count, s8.data(), d16.data(), srcStrides.data(), dstStrides.data(),
                          &progress);
        g_CountAllocations = false;
        EXPECT_EQ(g_Allocations.load(), 0);
        // Each of the three conversions reports once for this pixel count, which also shows that
        // they really ran with the progress attached.
        EXPECT_EQ(progress.fractions.size(), 3u);
    }
}
#endif
} // namespace

namespace
{
// The 16-bit entry point splits along input 3 by the cell width in the 4-input loop (up to eight
// outputs) and by the mask in the general shift loop; 0x0FFF on a 17-point grid tells them apart.
TEST(VhLinkGeneric, EntryPointChoosesTheSplitAlongInputThree)
{
    struct Row
    {
        const char* name;
        int32_t inputs, outputs;
        bool byWidth;
    };
    // Four inputs with up to eight outputs take the split by width. One more output or one more
    // input moves the work to the general loop.
    const Row rows[] = {
        {"4 inputs, 4 outputs", 4, 4, true},
        {"4 inputs, 8 outputs", 4, 8, true},
        {"4 inputs, 9 outputs", 4, 9, false},
        {"5 inputs, 3 outputs", 5, 3, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhLinkGeneric engine;
        // Random node values make the lower and upper node differ widely, so the two splits can be
        // told apart.
        VhTestRandomGrid(engine, row.inputs, row.outputs, 17, 2);
        std::vector<int32_t> digits(static_cast<size_t>(row.inputs), 0);
        const std::vector<uint16_t> lower = VhTestNode(engine, 0);
        digits[3] = 1;
        const std::vector<uint16_t> upper = VhTestNode(engine, VhTestNodeIndex(digits, 17));
        std::vector<uint16_t> expected = upper;
        // Split by width, 0x0FFF is 4095 / 4096 of the way to the upper node, so 1 / 4096 of the
        // lower one remains. With 0 below and 4096 above this gives 4095, while the split by mask
        // gives the upper node itself, 4096.
        if (row.byWidth)
            for (size_t o = 0; o < expected.size(); ++o)
                expected[o] = uint16_t((lower[o] + 4095u * upper[o]) >> 12);
        std::vector<uint16_t> pixel(static_cast<size_t>(row.inputs), 0);
        // The code lies one below node 1, at 4096. The other inputs stay at 0, so input 3 alone
        // decides the result.
        pixel[3] = 0x0FFF;
        EXPECT_EQ(VhTestApply16(engine, pixel), expected);
    }
}

// Grids that are not 2^k + 1 points (and 2 points) convert through step cells at every entry
// point, the 8-to-16 one with three and four inputs included.
TEST(VhLinkGeneric, GridsWithoutShiftUseStepCells)
{
    using Loop16 = void (VhLinkGeneric::*)(int32_t, const uint16_t* const*, uint16_t* const*,
                                           const int32_t*, const int32_t*, VhProgress*) const;
    using Loop8 = void (VhLinkGeneric::*)(int32_t, const uint8_t* const*, uint8_t* const*,
                                          const int32_t*, const int32_t*, VhProgress*) const;
    using Loop8To16 = void (VhLinkGeneric::*)(int32_t, const uint8_t* const*, uint16_t* const*,
                                              const int32_t*, const int32_t*, VhProgress*) const;
    struct Row
    {
        const char* name;
        int32_t inputs, outputs, points;
    };
    const Row rows[] = {
        {"3 in, 10 pts", 3, 4, 10}, {"4 in, 10 pts", 4, 4, 10}, {"3 in, 2 pts", 3, 4, 2},
        {"4 in, 2 pts", 4, 3, 2},   {"5 in, 6 pts", 5, 3, 6},   {"1 in, 40 pts", 1, 2, 40},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhLinkGeneric engine;
        VhTestBuildGrid(engine, row.inputs, row.outputs, row.points,
                        SmoothFill(row.inputs, row.outputs));
        // From four inputs on, the loops that blend linearly along input 3 are expected; with
        // fewer inputs the plain step loops are.
        const bool linear = row.inputs >= 4;
        const Loop16 step16 =
            linear ? &VhLinkGeneric::ApplyStepLinear16 : &VhLinkGeneric::ApplyStep16;
        const Loop8 step8 = linear ? &VhLinkGeneric::ApplyStepLinear8 : &VhLinkGeneric::ApplyStep8;
        const Loop8To16 step816 =
            linear ? &VhLinkGeneric::ApplyStepLinear8To16 : &VhLinkGeneric::ApplyStep8To16;
        std::vector<uint16_t> pixels16;
        std::vector<uint8_t> pixels8;
        for (int32_t i = 0; i < 400 * row.inputs; ++i)
        {
            // The odd factors pass through all 65536 codes, or all 256 bytes, before repeating, so
            // neighbouring samples differ and the whole range is touched.
            pixels16.push_back(uint16_t(i * 40503u));
            pixels8.push_back(uint8_t(i * 73u));
        }
        // The entry point must give the same codes as the step loop called directly. The
        // comparison is exact, so another loop that merely comes close is likely to be noticed.
        EXPECT_EQ(VhTestApply16(engine, pixels16),
                  VhTestApplyLoop<uint16_t>(engine, step16, pixels16));
        EXPECT_EQ(VhTestApply8(engine, pixels8), VhTestApplyLoop<uint8_t>(engine, step8, pixels8));
        EXPECT_EQ(VhTestApply8To16(engine, pixels8),
                  VhTestApplyLoop<uint16_t>(engine, step816, pixels8));
    }
}
} // namespace

namespace
{
// Halving squeezes the pixels into the lower half of the grid. Results change plainly if the
// curves are skipped for a moment, which the thread test below relies on.
int32_t Halve3(uint16_t* in, uint16_t* out, void*)
{
    for (int c = 0; c < 3; ++c)
        out[c] = uint16_t(in[c] / 2);
    return 0;
}

// A built engine is only read by conversions and by a resampling copy: threads converting with
// its curves keep their results while other threads convert or copy it onto other grids.
TEST(VhLinkGeneric, ConvertsAndCopiesFromSeveralThreads)
{
    const VhTestGridFill fill = SmoothFill(3, 4);
    VhLinkGeneric engine;
    engine.Init(3, 4, 17);
    engine.BuildTables(Halve3, nullptr, VhTestGridCallback, nullptr, nullptr,
                       const_cast<VhTestGridFill*>(&fill), nullptr);
    std::vector<uint16_t> pixels;
    for (int32_t i = 0; i < 3 * 5000; ++i)
        pixels.push_back(uint16_t(i * 40503u));
    // Converted once before any other thread exists, as the yardstick for the rounds that follow.
    const std::vector<uint16_t> expected = VhTestApply16(engine, pixels);

    // Several threads may find a mismatch at the same time, so the counter is atomic.
    std::atomic<int32_t> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back(
            [&]
            {
                for (int round = 0; round < 40; ++round)
                    if (VhTestApply16(engine, pixels) != expected) ++mismatches;
            });
    threads.emplace_back(
        [&]
        {
            for (int round = 0; round < 20; ++round)
            {
                VhLinkGeneric copy;
                // Neither 33 nor 9 is the source's 17 points, so each round has to resample and
                // cannot simply copy the grid.
                copy.CopyFrom(engine, round % 2 ? 9 : 33);
            }
        });
    // The threads use local variables by reference, so they have to end before the counter is read
    // and the function is left.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches.load(), 0);
    // Resampling ignores the curves. It must do so without switching off the source's flag, which
    // the converting threads are reading at the same time.
    EXPECT_TRUE(engine.GetInputCurvesOn());
}

// Just past the split size, with a partial last piece.
constexpr int32_t kLargeCount = VhLinkSplitPixels + 12345;

TEST(VhLinkGeneric, OnlyLargeConversionsAreSplit)
{
    struct Row
    {
        const char* name;
        int32_t count;
        int32_t threads;
    };
    const int32_t processors = VhProcessorCount();
    // One pixel below the split size still runs on one thread. From that size on the limit is the
    // number of processors, or 16 at the split size and 256 for the large image if that is
    // smaller.
    const Row rows[] = {
        {"one pixel", 1, 1},
        {"a piece", VhLinkPiecePixels, 1},
        {"just below the split size", VhLinkSplitPixels - 1, 1},
        {"the split size", VhLinkSplitPixels, std::min(processors, 16)},
        {"a large image", 4096 * 4096, std::min(processors, 256)},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(VhLinkThreadCount(row.count), row.threads);
    }
    // While this object lives the process counts as having one processor, so even a large image is
    // given one thread.
    const VhTestOneProcessor pinned;
    EXPECT_EQ(VhLinkThreadCount(4096 * 4096), 1);
}

// Interleaved pixels or planes of every channel apart.
template <class In, class Out>
std::vector<Out> ConvertLarge(const VhLinkGeneric& engine, const std::vector<In>& pixels,
                              bool planar, VhProgress* progress)
{
    const int32_t n = engine.GetInputCount();
    const int32_t m = engine.GetOutputCount();
    std::vector<Out> out(size_t(kLargeCount) * m);
    std::vector<const In*> src;
    std::vector<Out*> dst;
    // Planes have their samples side by side and a stride of 1. Interleaved pixels step over the
    // other channels, and source and destination differ when the channel counts do.
    const int32_t srcStride = planar ? 1 : n;
    const int32_t dstStride = planar ? 1 : m;
    // Channel 2 starts at sample 2 * kLargeCount in planes but at sample 2 in interleaved pixels.
    for (int32_t c = 0; c < n; ++c)
        src.push_back(pixels.data() + (planar ? size_t(c) * kLargeCount : size_t(c)));
    for (int32_t c = 0; c < m; ++c)
        dst.push_back(out.data() + (planar ? size_t(c) * kLargeCount : size_t(c)));
    const std::vector<int32_t> srcStrides(size_t(n), srcStride);
    const std::vector<int32_t> dstStrides(size_t(m), dstStride);
    // The sample sizes choose the entry point at compile time. The discarded branches are not
    // instantiated, so pointer types that do not suit them cause no error; a 16-bit input always
    // means a 16-bit output here.
    if constexpr (sizeof(In) == 2)
        engine.Apply16(kLargeCount, src.data(), dst.data(), srcStrides.data(), dstStrides.data(),
                       progress);
    else if constexpr (sizeof(Out) == 1)
        engine.Apply8(kLargeCount, src.data(), dst.data(), srcStrides.data(), dstStrides.data(),
                      progress);
    else
        engine.Apply8To16(kLargeCount, src.data(), dst.data(), srcStrides.data(), dstStrides.data(),
                          progress);
    return out;
}

// Pseudo-random samples, with runs of equal pixels across piece boundaries when asked.
template <class T> std::vector<T> LargeImage(int32_t inputs, bool runs = true)
{
    std::vector<T> pixels(size_t(kLargeCount) * inputs);
    // The fixed start value makes each call return the same image, so two conversions can be
    // compared.
    uint32_t state = 77;
    for (size_t i = 0; i < pixels.size(); ++i)
    {
        state = state * 1664525u + 1013904223u;
        const size_t pixel = i / size_t(inputs);
        // In interleaved order this marks the last 39 pixels of a piece and the first 40 of the
        // next, a run of 79 equal pixels across the boundary. It tests whether a result reused for
        // an equal pixel survives the change of piece.
        const bool repeated = runs && (pixel % VhLinkPiecePixels > VhLinkPiecePixels - 40 ||
                                       pixel % VhLinkPiecePixels < 40);
        // A repeated pixel holds 0, 50, 100 and so on by channel. The others take the top bits of
        // the state, since the low bits of such a generator repeat after short periods.
        pixels[i] = repeated ? T(i % size_t(inputs) * 50) : T(state >> (sizeof(T) == 1 ? 24 : 16));
    }
    return pixels;
}

// Split conversions give the bytes of the same conversion on one processor, for every kind of
// loop and layout.
TEST(VhLinkGeneric, SplitConversionsMatchOneThread)
{
    struct Row
    {
        const char* name;
        int32_t inputs, outputs, points;
        int32_t srcBits, dstBits;
        bool planar;
    };
    const Row rows[] = {
        {"tetrahedral 8 to 8", 3, 4, 33, 8, 8, false},
        {"tetrahedral 16 to 16, planes", 3, 4, 17, 16, 16, true},
        {"prism 8 to 16", 4, 4, 9, 8, 16, false},
        {"step cells 16 to 16", 3, 3, 10, 16, 16, false},
        {"general 5 inputs 8 to 8, planes", 5, 6, 5, 8, 8, true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhLinkGeneric engine;
        VhTestRandomGrid(engine, row.inputs, row.outputs, row.points, 3);
        // The two arguments carry just their types; their values are not used. This lets the table
        // rows choose the sample types at run time.
        auto compare = [&](auto in, auto out)
        {
            using In = decltype(in);
            using Out = decltype(out);
            const std::vector<In> pixels = LargeImage<In>(row.inputs);
            std::vector<Out> alone;
            {
                // The inner block ends the one-processor setting before the second conversion,
                // which would otherwise run on one thread too and prove nothing.
                const VhTestOneProcessor pinned;
                alone = ConvertLarge<In, Out>(engine, pixels, row.planar, nullptr);
            }
            const std::vector<Out> split =
                ConvertLarge<In, Out>(engine, pixels, row.planar, nullptr);
            EXPECT_TRUE(split == alone);
        };
        if (row.srcBits == 8 && row.dstBits == 8)
            compare(uint8_t(), uint8_t());
        else if (row.srcBits == 8)
            compare(uint8_t(), uint16_t());
        else
            compare(uint16_t(), uint16_t());
    }
}

// Progress of a split conversion comes from the calling thread alone, one call at a time, once
// per whole piece; without runs of equal pixels (after which one thread reports only at the run's
// end) these are the fractions one thread reports.
class ThreadCheckingProgress : public VhProgress
{
public:
    void SetProgress(double fraction) override
    {
        // The counter is 1 when the call is alone. A higher value means that another call has
        // entered and not yet left.
        if (++m_Inside != 1) concurrent = true;
        if (std::this_thread::get_id() != caller) otherThread = true;
        fractions.push_back(fraction);
        --m_Inside;
        // The counter is lowered before the throw, so a cancelled call does not look like one
        // still running.
        if (int32_t(fractions.size()) == cancelAt) VH_THROW(VhCancel);
    }
    // Taken when the object is created, so the object has to be created on the thread that starts
    // the conversion.
    std::thread::id caller = std::this_thread::get_id();
    std::vector<double> fractions;
    // Compared with the number of fractions, which is never negative, so -1 means no cancelling.
    int32_t cancelAt = -1;
    bool concurrent = false;
    bool otherThread = false;

private:
    std::atomic<int32_t> m_Inside{0};
};

TEST(VhLinkGeneric, SplitConversionsReportProgressOnTheCallingThread)
{
    VhLinkGeneric engine;
    VhTestRandomGrid(engine, 3, 4, 17, 5);
    // Runs of equal pixels are turned off, because they would shift the reports of the single
    // thread and the two lists could not be equal.
    const std::vector<uint8_t> pixels = LargeImage<uint8_t>(3, false);
    ThreadCheckingProgress alone;
    {
        const VhTestOneProcessor pinned;
        ConvertLarge<uint8_t, uint8_t>(engine, pixels, false, &alone);
    }
    ThreadCheckingProgress split;
    ConvertLarge<uint8_t, uint8_t>(engine, pixels, false, &split);
    EXPECT_FALSE(split.concurrent);
    EXPECT_FALSE(split.otherThread);
    EXPECT_EQ(split.fractions, alone.fractions);
    // The integer division drops the partial last piece, which brings no report of its own.
    EXPECT_EQ(split.fractions.size(), size_t(kLargeCount / VhLinkPiecePixels));
}

// A cancel thrown by the progress ends a split conversion with that error, after which no piece
// runs any more.
TEST(VhLinkGeneric, CancelledSplitConversionStops)
{
    VhLinkGeneric engine;
    VhTestRandomGrid(engine, 3, 4, 17, 5);
    const std::vector<uint16_t> pixels = LargeImage<uint16_t>(3);
    ThreadCheckingProgress progress;
    // The second report throws, so the conversion is already under way, with one piece reported,
    // when it is cancelled.
    progress.cancelAt = 2;
    EXPECT_EQ(
        VhErrorCodeOf([&] { ConvertLarge<uint16_t, uint16_t>(engine, pixels, false, &progress); }),
        VhCancel);
    // A third fraction would mean that progress was still reported after the cancel.
    EXPECT_EQ(progress.fractions.size(), 2u);
    EXPECT_FALSE(progress.otherThread);
}
} // namespace
