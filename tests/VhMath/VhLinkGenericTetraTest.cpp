/*
 * Checks the three fixed-size interpolation loops of VhLinkGeneric in every mix of 8- and 16-bit
 * samples. The first tests fill small grids and compare single pixels with values worked out by
 * hand: nodes, midpoints, ties and the prism's split. Then pseudo-random pixels go through each
 * loop and through a general 16-bit loop, whose result is the reference. The last part switches
 * the processor lanes with VhLinkSetLanes and demands that every vector version of the tetrahedral
 * loop fills the destination buffer exactly as the scalar one does. That switch is not tied to an
 * engine, so those tests put it back through LanesReset.
 */
#include "VhLinkGeneric.h"

#include "VhError.h"
#include "VhLinkGenericTestTools.h"

#include <gtest/gtest.h>

#include <iostream>
#include <vector>

namespace
{
using Loop16 = void (VhLinkGeneric::*)(int32_t, const uint16_t* const*, uint16_t* const*,
                                       const int32_t*, const int32_t*, VhProgress*) const;

struct WidthLoopRow
{
    const char* name;
    VhTestWidthLoop loop;
    int32_t inputs;
};

// The tests size grids and pixels from the inputs column, so it must match what the loop accepts;
// any other count is an error, as WrongInputCountIsRefused checks.
const WidthLoopRow kLoops[] = {
    {"tetrahedral", &VhLinkGeneric::ApplyTetrahedral, 3},
    {"4-D simplex", &VhLinkGeneric::ApplyPentachoron, 4},
    {"prism", &VhLinkGeneric::ApplyPrism, 4},
};

// The expected 8-bit output for a 16-bit result: the low byte is cut off, not rounded, so 0x12FF
// gives 0x12.
std::vector<uint8_t> HighBytes(const std::vector<uint16_t>& values)
{
    std::vector<uint8_t> high;
    for (uint16_t value : values)
        high.push_back(uint8_t(value >> 8));
    return high;
}

// Interleaved pixels from a linear congruential generator, the same on each run for one seed. The
// first three pixels are overwritten with special cases, so count must be at least 3.
std::vector<uint16_t> PseudoRandomPixels(int32_t count, int32_t inputs, uint32_t seed)
{
    std::vector<uint16_t> pixels;
    for (int32_t i = 0; i < count * inputs; ++i)
    {
        // The unsigned product wraps modulo 2^32, which is well defined. The sample comes from the
        // upper half because the low bits of such a generator repeat after short periods.
        seed = seed * 1664525u + 1013904223u;
        pixels.push_back(uint16_t(seed >> 16));
    }
    // Ties and edges: equal fractions, nodes, the top code.
    for (int32_t c = 0; c < inputs; ++c)
    {
        pixels[c] = 0x1234;
        pixels[inputs + c] = 0xFFFF;
        // On a 17-point grid a cell is 0x1000 codes wide, so this pixel sits exactly on nodes 1,
        // 2, 3 and so on, with all fractions zero.
        pixels[2 * inputs + c] = uint16_t(0x1000 * (c + 1));
    }
    return pixels;
}

// 0xFFFF is one code short of 16 cells of 0x1000, so a plain split into cell and fraction would
// leave 1/4096 of the weight on the node before. The loops must give the last node exactly, and
// 8-bit 255 must count as the same top code.
TEST(VhLinkGenericTetra, TopCodeGivesTheLastNode)
{
    for (const WidthLoopRow& row : kLoops)
    {
        SCOPED_TRACE(row.name);
        VhLinkGeneric engine;
        VhTestRandomGrid(engine, row.inputs, 7, 17, 3);
        const std::vector<uint16_t> node = VhTestNode(engine, engine.GetNodeCount() - 1);
        const std::vector<uint16_t> top(static_cast<size_t>(row.inputs), 0xFFFF);
        const std::vector<uint8_t> top8(static_cast<size_t>(row.inputs), 255);
        EXPECT_EQ(VhTestApplyWidths<uint16_t>(engine, row.loop, top), node);
        EXPECT_EQ(VhTestApplyWidths<uint16_t>(engine, row.loop, top8), node);
        EXPECT_EQ(VhTestApplyWidths<uint8_t>(engine, row.loop, top8), HighBytes(node));
        EXPECT_EQ(VhTestApplyWidths<uint8_t>(engine, row.loop, top), HighBytes(node));
    }
}

// With 17 points, code 0x1000 on input 0 is node 1 and 0x0800 lies halfway to it. The other inputs
// stay 0, so only two nodes can carry weight.
TEST(VhLinkGenericTetra, NodeAndHalfwayAlongOneAxis)
{
    for (const WidthLoopRow& row : kLoops)
    {
        SCOPED_TRACE(row.name);
        VhLinkGeneric engine;
        VhTestRandomGrid(engine, row.inputs, 4, 17, 6);
        std::vector<int32_t> digits(static_cast<size_t>(row.inputs), 0);
        digits[0] = 1;
        const std::vector<uint16_t> origin = VhTestNode(engine, 0);
        const std::vector<uint16_t> next = VhTestNode(engine, VhTestNodeIndex(digits, 17));
        std::vector<uint16_t> mean;
        // The division drops the half, so the loops have to truncate as well: nodes 3 and 4 must
        // give 3.
        for (size_t o = 0; o < origin.size(); ++o)
            mean.push_back(uint16_t((uint32_t(origin[o]) + next[o]) / 2));
        std::vector<uint16_t> pixel(static_cast<size_t>(row.inputs), 0);
        pixel[0] = 0x1000;
        EXPECT_EQ(VhTestApplyWidths<uint16_t>(engine, row.loop, pixel), next);
        pixel[0] = 0x0800;
        EXPECT_EQ(VhTestApplyWidths<uint16_t>(engine, row.loop, pixel), mean);
    }
}

// Inputs 0 and 2 both sit at fraction 1/2, so a simplex walk goes from the origin to the far
// corner, and the node passed in between gets the weight 1/2 - 1/2 = 0. Expected is (1000 + 3000)
// / 2 = 2000. A bilinear blend would let the wild nodes in and give 31000.
TEST(VhLinkGenericTetra, EqualFractionsSkipTheNodesBetween)
{
    for (const WidthLoopRow& row : kLoops)
    {
        SCOPED_TRACE(row.name);
        VhLinkGeneric engine;
        engine.Init(row.inputs, 1, 17);
        engine.BuildTables(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        const uint16_t base = 1000, wild = 60000, far = 3000;
        for (int32_t node = 0; node < engine.GetNodeCount(); ++node)
            engine.SetNodeValues(node, &base);
        std::vector<int32_t> digits(static_cast<size_t>(row.inputs), 0);
        // Both in-between nodes are made wild because the order in which a loop sorts equal
        // fractions is free; either path must ignore the one it meets.
        for (auto [d0, d2] : {std::pair{1, 0}, std::pair{0, 1}, std::pair{1, 1}})
        {
            digits[0] = d0;
            digits[2] = d2;
            engine.SetNodeValues(VhTestNodeIndex(digits, 17), d0 && d2 ? &far : &wild);
        }
        std::vector<uint16_t> pixel(static_cast<size_t>(row.inputs), 0);
        pixel[0] = pixel[2] = 0x0800;
        EXPECT_EQ(VhTestApplyWidths<uint16_t>(engine, row.loop, pixel),
                  std::vector<uint16_t>{2000});
    }
}

// 0x0FFF on input 3 of a 17-point grid: 4095 / 4096 of the weight on the upper layer.
TEST(VhLinkGenericTetra, PrismSplitsByTheCellWidth)
{
    VhLinkGeneric engine;
    VhTestRandomGrid(engine, 4, 3, 17, 9);
    const std::vector<uint16_t> lower = VhTestNode(engine, 0);
    const std::vector<uint16_t> upper = VhTestNode(engine, VhTestNodeIndex({0, 0, 0, 1}, 17));
    std::vector<uint16_t> expected;
    // The sum is at most 4096 x 65535, which fits 32 bits. The shift fixes both the divisor 4096
    // and the truncation: lower 0 and upper 4096 give 4095.
    for (size_t o = 0; o < lower.size(); ++o)
        expected.push_back(uint16_t((lower[o] + 4095u * upper[o]) >> 12));
    EXPECT_EQ(VhTestApplyWidths<uint16_t>(engine, &VhLinkGeneric::ApplyPrism,
                                          std::vector<uint16_t>{0, 0, 0, 0x0FFF}),
              expected);
    // The same bilinear case as the linear loops: f0 x f3 x 60000.
    engine.Init(4, 1, 17);
    engine.BuildTables(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    const uint16_t zero = 0, peak = 60000;
    for (int32_t node = 0; node < engine.GetNodeCount(); ++node)
        engine.SetNodeValues(node, &zero);
    engine.SetNodeValues(VhTestNodeIndex({1, 0, 0, 1}, 17), &peak);
    // f0 = 0x0100 / 0x1000 = 1/16 and f3 = 0x0800 / 0x1000 = 1/2, so the peak counts 1/32: 60000 /
    // 32 = 1875. A 4-D simplex would weight it with the smaller fraction, 1/16, and give 3750, so
    // this case tells the two methods apart.
    EXPECT_EQ(VhTestApplyWidths<uint16_t>(engine, &VhLinkGeneric::ApplyPrism,
                                          std::vector<uint16_t>{0x0100, 0, 0, 0x0800}),
              std::vector<uint16_t>{1875});
}

// Pairs a loop with the general member function that serves as its reference on the same grid. The
// reference has the plain 16-bit signature, so the other widths are derived from its results.
struct SameAsRow
{
    const char* name;
    VhTestWidthLoop loop;
    Loop16 generic;
    int32_t inputs;
    int32_t outputs;
    int32_t points;
};

// The written-out loops give the results of the general loops bit for bit: the tetrahedral loop
// those of the n-D simplex, the 4-D simplex those of the step loop (step cells equal shift cells
// on 2^k + 1 grids), the prism those of the step loop with a linear split along input 3. Off
// 2^k + 1 grids and past eight outputs too.
TEST(VhLinkGenericTetra, SameResultsAsTheGeneralLoops)
{
    // The tetrahedral rows with 10 and 2 points are held to the step loop instead of the n-D
    // simplex. With 10 points there are 9 cells, which do not divide the 65536 codes evenly.
    const SameAsRow rows[] = {
        {"tetrahedral, 1 out", &VhLinkGeneric::ApplyTetrahedral, &VhLinkGeneric::ApplySimplex16, 3,
         1, 17},
        {"tetrahedral, 4 out", &VhLinkGeneric::ApplyTetrahedral, &VhLinkGeneric::ApplySimplex16, 3,
         4, 33},
        {"tetrahedral, 8 out", &VhLinkGeneric::ApplyTetrahedral, &VhLinkGeneric::ApplySimplex16, 3,
         8, 5},
        {"tetrahedral, 12 out", &VhLinkGeneric::ApplyTetrahedral, &VhLinkGeneric::ApplySimplex16, 3,
         12, 9},
        {"tetrahedral, 10 points", &VhLinkGeneric::ApplyTetrahedral, &VhLinkGeneric::ApplyStep16, 3,
         4, 10},
        {"tetrahedral, 2 points", &VhLinkGeneric::ApplyTetrahedral, &VhLinkGeneric::ApplyStep16, 3,
         4, 2},
        {"4-D simplex, 3 out", &VhLinkGeneric::ApplyPentachoron, &VhLinkGeneric::ApplyStep16, 4, 3,
         17},
        {"4-D simplex, 10 out", &VhLinkGeneric::ApplyPentachoron, &VhLinkGeneric::ApplyStep16, 4,
         10, 9},
        {"prism, 4 out", &VhLinkGeneric::ApplyPrism, &VhLinkGeneric::ApplyStepLinear16, 4, 4, 17},
        {"prism, 8 out", &VhLinkGeneric::ApplyPrism, &VhLinkGeneric::ApplyStepLinear16, 4, 8, 3},
        {"prism, 11 out", &VhLinkGeneric::ApplyPrism, &VhLinkGeneric::ApplyStepLinear16, 4, 11, 9},
        {"prism, 6 points", &VhLinkGeneric::ApplyPrism, &VhLinkGeneric::ApplyStepLinear16, 4, 4, 6},
    };
    for (const SameAsRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhLinkGeneric engine;
        VhTestRandomGrid(engine, row.inputs, row.outputs, row.points, 17);
        const std::vector<uint16_t> pixels = PseudoRandomPixels(2000, row.inputs, 5);
        const std::vector<uint16_t> expected =
            VhTestApplyLoop<uint16_t>(engine, row.generic, pixels);
        EXPECT_EQ(VhTestApplyWidths<uint16_t>(engine, row.loop, pixels), expected);
        // An 8-bit destination must hold the high byte of the full 16-bit result; rounding, or
        // interpolating at lower precision, would differ here.
        EXPECT_EQ(VhTestApplyWidths<uint8_t>(engine, row.loop, pixels), HighBytes(expected));

        std::vector<uint8_t> pixels8;
        std::vector<uint16_t> expanded;
        for (uint16_t s : pixels)
        {
            pixels8.push_back(uint8_t(s >> 8));
            // An 8-bit sample stands for its value times 257, so 0x12 becomes 0x1212 and 255
            // becomes 0xFFFF. A shift by 8 would stop at 0xFF00 and miss the last node.
            expanded.push_back(uint16_t((s >> 8) * 257));
        }
        const std::vector<uint16_t> expected8 =
            VhTestApplyLoop<uint16_t>(engine, row.generic, expanded);
        EXPECT_EQ(VhTestApplyWidths<uint16_t>(engine, row.loop, pixels8), expected8);
        EXPECT_EQ(VhTestApplyWidths<uint8_t>(engine, row.loop, pixels8), HighBytes(expected8));
    }
}

TEST(VhLinkGenericTetra, WrongInputCountIsRefused)
{
    for (const WidthLoopRow& row : kLoops)
    {
        SCOPED_TRACE(row.name);
        VhLinkGeneric engine;
        // Gives the tetrahedral loop a grid of 4 inputs and the two 4-input loops a grid of 3. The
        // pixel follows the grid's count, so the loop and the grid are the only things that
        // disagree.
        VhTestRandomGrid(engine, row.inputs == 3 ? 4 : 3, 2, 5, 1);
        const std::vector<uint16_t> pixel(static_cast<size_t>(engine.GetInputCount()), 100);
        try
        {
            VhTestApplyWidths<uint16_t>(engine, row.loop, pixel);
            // FAIL leaves the test function at once, so the rows after a loop that accepts the
            // grid are not run.
            FAIL() << "no error";
        }
        catch (const VhError& error)
        {
            EXPECT_EQ(error.GetCode(), VhArgErr);
        }
    }
}

TEST(VhLinkGenericTetra, NothingToConvertWritesNothing)
{
    for (const WidthLoopRow& row : kLoops)
    {
        SCOPED_TRACE(row.name);
        VhLinkGeneric engine;
        VhTestRandomGrid(engine, row.inputs, 1, 5, 1);
        uint16_t sample = 0xAAAA;
        // Source and destination share one sample, so any write shows up in it. Four source planes
        // serve the loops with the most inputs, and one destination plane is enough for a grid of
        // one output.
        const void* src[4] = {&sample, &sample, &sample, &sample};
        void* dst[1] = {&sample};
        const int32_t strides[4] = {1, 1, 1, 1};
        (engine.*row.loop)(0, src, dst, strides, strides, 16, 16, nullptr);
        EXPECT_EQ(sample, 0xAAAA);
    }
}
} // namespace

namespace
{
// Squares on a scale where 65535 is 1, so both ends stay put and 32768 becomes 16384. The cast
// keeps the product out of signed int, which 65535 x 65535 would overflow; in uint32_t it just
// fits.
int32_t LinkGenericTetraSquareCurve(uint16_t* in, uint16_t* out, int32_t count)
{
    for (int32_t c = 0; c < count; ++c)
        out[c] = uint16_t(uint32_t(in[c]) * in[c] / 65535u);
    return 0;
}

// The callback is not told how many channels there are, so the count is fixed here and must match
// the 3 inputs that VectorLanesGiveTheScalarBytes passes to Init; OutputCurve4 does the same for
// its 4 outputs.
int32_t InputCurve3(uint16_t* in, uint16_t* out, void*)
{
    return LinkGenericTetraSquareCurve(in, out, 3);
}

int32_t OutputCurve4(uint16_t* in, uint16_t* out, void*)
{
    return LinkGenericTetraSquareCurve(in, out, 4);
}

// Inverts while widening: 0 becomes 65535 and 255 becomes 0. The 16-bit curve does not invert, so
// lanes that took the wrong table for a width would give other bytes than the scalar loop.
int32_t Input8(const uint8_t* in, uint16_t* out, void*)
{
    for (int32_t c = 0; c < 3; ++c)
        out[c] = uint16_t((255 - in[c]) * 257);
    return 0;
}

int32_t Output8(const uint16_t* in, uint8_t* out, void*)
{
    for (int32_t c = 0; c < 4; ++c)
        out[c] = uint8_t(255 - (in[c] >> 8));
    return 0;
}

// Restores the processor's best lanes when a test ends, however it ends.
struct LanesReset
{
    ~LanesReset() { VhLinkSetLanes(VhLinkLanes::Best); }
};

struct LaneName
{
    VhLinkLanes lanes;
    const char* name;
};

// Keep these from narrow to wide: BestLanesAreTheWidestTheProcessorHas takes the last entry the
// processor accepts as the widest.
const LaneName kVectorLanes[] = {{VhLinkLanes::Sse41, "SSE4.1"}, {VhLinkLanes::Avx2, "AVX2"}};

// Where the pixels sit: samples from one pixel to the next on each side, and the samples before
// the first pixel (an odd count misaligns every vector load).
struct Layout
{
    // Strides and offset count samples, not bytes, so one layout serves both sample widths.
    int32_t srcStride;
    int32_t dstStride;
    int32_t offset;
};

struct LanesRow
{
    const char* name;
    int32_t points;
    bool curves;
    int32_t count;
    Layout layout;
};

// The whole destination buffer, so that samples between and before the pixels must stay as the
// fill left them.
template <class Out, class In>
std::vector<Out> ConvertLaidOut(const VhLinkGeneric& engine, const std::vector<In>& pixels,
                                const Layout& layout)
{
    const int32_t count = int32_t(pixels.size() / 3);
    std::vector<In> src(size_t(layout.offset) + size_t(count) * size_t(layout.srcStride), 0x5A);
    // Spreads the packed pixels to their places: with offset 1 and stride 3, channel 1 of pixel 2
    // lands at 1 + 6 + 1 = 8. Whatever is not written keeps the fill.
    for (int32_t i = 0; i < count; ++i)
        for (int32_t c = 0; c < 3; ++c)
            src[size_t(layout.offset + i * layout.srcStride + c)] = pixels[size_t(3 * i + c)];
    std::vector<Out> dst(size_t(layout.offset) + size_t(count) * size_t(layout.dstStride), 0xA5);
    const void* srcPlanes[3];
    void* dstPlanes[4];
    // The planes start one sample apart and share a stride, which makes them the channels of
    // interleaved pixels. Stride 3 in and 4 out leaves no gap between pixels.
    for (int32_t c = 0; c < 3; ++c)
        srcPlanes[c] = src.data() + layout.offset + c;
    for (int32_t c = 0; c < 4; ++c)
        dstPlanes[c] = dst.data() + layout.offset + c;
    const int32_t srcStrides[3] = {layout.srcStride, layout.srcStride, layout.srcStride};
    const int32_t dstStrides[4] = {layout.dstStride, layout.dstStride, layout.dstStride,
                                   layout.dstStride};
    engine.ApplyTetrahedral(count, srcPlanes, dstPlanes, srcStrides, dstStrides,
                            sizeof(In) == 1 ? 8 : 16, sizeof(Out) == 1 ? 8 : 16, nullptr);
    return dst;
}

// One of the four sample widths through the scalar loop and through each of the lanes.
template <class Out, class In>
void ExpectSameBytes(const VhLinkGeneric& engine, const std::vector<In>& pixels,
                     const Layout& layout, const std::vector<LaneName>& lanes)
{
    // A failed ASSERT only leaves this helper, not the calling test. Callers pass only lanes that
    // VhLinkSetLanes has already accepted, or the assertion in the loop below would fail.
    ASSERT_TRUE(VhLinkSetLanes(VhLinkLanes::Scalar));
    const std::vector<Out> scalar = ConvertLaidOut<Out>(engine, pixels, layout);
    for (const LaneName& lane : lanes)
    {
        SCOPED_TRACE(lane.name);
        ASSERT_TRUE(VhLinkSetLanes(lane.lanes));
        EXPECT_EQ(ConvertLaidOut<Out>(engine, pixels, layout), scalar);
    }
}
} // namespace

TEST(VhLinkGenericTetra, BestLanesAreTheWidestTheProcessorHas)
{
    const LanesReset reset;
    ASSERT_TRUE(VhLinkSetLanes(VhLinkLanes::Scalar));
    EXPECT_EQ(VhLinkActiveLanes(), VhLinkLanes::Scalar);
    // Stays Scalar when the processor takes neither vector set; Best must then resolve to the
    // scalar loop. VhLinkActiveLanes has to name the lanes really chosen, never Best itself.
    VhLinkLanes widest = VhLinkLanes::Scalar;
    for (const LaneName& lane : kVectorLanes)
        if (VhLinkSetLanes(lane.lanes))
        {
            EXPECT_EQ(VhLinkActiveLanes(), lane.lanes);
            widest = lane.lanes;
        }
    ASSERT_TRUE(VhLinkSetLanes(VhLinkLanes::Best));
    EXPECT_EQ(VhLinkActiveLanes(), widest);
}

TEST(VhLinkGenericTetra, VectorLanesGiveTheScalarBytes)
{
    const LanesReset reset;
    std::vector<LaneName> lanes;
    for (const LaneName& lane : kVectorLanes)
        if (VhLinkSetLanes(lane.lanes))
            lanes.push_back(lane);
        else
            std::cout << "the processor has no " << lane.name << "; those lanes are not tested\n";
    if (lanes.empty()) GTEST_SKIP() << "the processor has no vector lanes";

    const Layout packed{3, 4, 0};
    const Layout oddStart{3, 4, 1};
    // No count is a multiple of 4, so a loop that takes 4 or 8 pixels at a time has a rest to
    // finish: 4099 leaves 3 of either.
    const LanesRow rows[] = {
        {"17 points", 17, false, 4099, packed},
        {"17 points, curves", 17, true, 4097, oddStart},
        {"33 points", 33, false, 4098, oddStart},
        {"33 points, curves", 33, true, 4101, packed},
        {"3 points, the widest cells", 3, false, 1003, packed},
        {"65 points, curves", 65, true, 1005, oddStart},
        // Pixels with room between them go through the scalar loop.
        {"padded pixels", 17, true, 1001, {4, 5, 0}},
        // Below the lanes' threshold, the loop stays scalar.
        {"a few pixels", 17, true, 7, packed},
        // Pieces on several threads, each with its scalar rest.
        {"split over threads", 17, true, 0x100000 + 13, packed},
    };
    for (const LanesRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhLinkGeneric engine;
        engine.Init(3, 4, row.points);
        // Rows with curves go through a 16-bit and an 8-bit callback on each side, so each of the
        // four width pairs below meets its own combination.
        if (row.curves)
            engine.BuildTables(InputCurve3, Input8, nullptr, OutputCurve4, Output8, nullptr,
                               nullptr);
        else
            engine.BuildTables(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        uint32_t state = 99;
        uint16_t values[4];
        for (int32_t node = 0; node < engine.GetNodeCount(); ++node)
        {
            for (uint16_t& value : values)
            {
                state = state * 1664525u + 1013904223u;
                value = uint16_t(state >> 16);
            }
            engine.SetNodeValues(node, values);
        }

        // The edits below need enough pixels: pixels 10 to 29 become copies of pixel 9, and pixels
        // 34 to 133 become grays or end codes. The bounds in both loops leave the row of 7 pixels
        // untouched.
        std::vector<uint16_t> pixels = PseudoRandomPixels(row.count, 3, 23);
        // Runs of equal pixels, which the scalar loop copies.
        for (size_t i = 30; i + 3 < pixels.size() && i < 90; ++i)
            pixels[i] = pixels[i % 3 + 27];
        // Grays, whose equal fractions tie, and the ends of the range.
        const uint16_t ends[] = {0, 0xFFFF, 0xFF00, 0x8000, 0x00FF};
        for (size_t p = 34; 3 * p + 3 <= pixels.size() && p < 134; ++p)
        {
            uint16_t* pixel = &pixels[3 * p];
            // Odd pixels turn gray; even ones take three neighbouring entries of ends, wrapping
            // around. Pixel 36 starts at 18 % 5 = 3 and gets 0x8000, 0x00FF, 0.
            if (p % 2)
                pixel[1] = pixel[2] = pixel[0];
            else
                for (size_t c = 0; c < 3; ++c)
                    pixel[c] = ends[(p / 2 + c) % 5];
        }
        // Taken after the edits, so the 8-bit pixels have the runs, grays and ends too; 0xFF00
        // turns into the top code 255 and 0x00FF into 0.
        std::vector<uint8_t> pixels8 = HighBytes(pixels);
        ExpectSameBytes<uint16_t>(engine, pixels, row.layout, lanes);
        ExpectSameBytes<uint8_t>(engine, pixels, row.layout, lanes);
        ExpectSameBytes<uint16_t>(engine, pixels8, row.layout, lanes);
        ExpectSameBytes<uint8_t>(engine, pixels8, row.layout, lanes);
    }
}
