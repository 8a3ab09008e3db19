/*
 * Checks the loops that interpolate with a simplex over the inputs other than input 3 and then
 * split linearly along input 3. Each test fills a VhLinkGeneric grid first, through a helper or
 * through Init, BuildTables and SetNodeValues, and then runs a loop through a member function
 * pointer, so that shift cells and step cells face the same expectations. Expected values come
 * from stored nodes, from small sums worked by hand, or from LinkGenericLinearByTheBook, a slow
 * integer model of the same arithmetic. The seeds are fixed, so a failing pixel turns up again on
 * the next run.
 */
#include "VhLinkGeneric.h"

#include "VhError.h"
#include "VhLinkGenericTestTools.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace
{
using LinkGenericLinearLoop16 = void (VhLinkGeneric::*)(int32_t, const uint16_t* const*,
                                                        uint16_t* const*, const int32_t*,
                                                        const int32_t*, VhProgress*) const;

struct TopRow
{
    const char* name;
    LinkGenericLinearLoop16 loop;
    int32_t inputs;
    int32_t points;
};

TEST(VhLinkGenericLinear, TopCodeGivesTheLastNode)
{
    // The shift rows use grids of 2^k + 1 points, where a cell is a power of two wide. The step
    // rows add 10 points and the smallest grid, 2 points, where a single cell spans the whole code
    // range.
    const TopRow rows[] = {
        {"shift, 4 inputs", &VhLinkGeneric::ApplySimplexLinear16, 4, 17},
        {"shift, 5 inputs, 9 points", &VhLinkGeneric::ApplySimplexLinear16, 5, 9},
        {"step, 4 inputs", &VhLinkGeneric::ApplyStepLinear16, 4, 17},
        {"step, 5 inputs, 10 points", &VhLinkGeneric::ApplyStepLinear16, 5, 10},
        {"step, 6 inputs, 2 points", &VhLinkGeneric::ApplyStepLinear16, 6, 2},
    };
    for (const TopRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhLinkGeneric engine;
        VhTestRandomGrid(engine, row.inputs, 6, row.points, 4);
        const std::vector<uint16_t> node = VhTestNode(engine, engine.GetNodeCount() - 1);
        // The 8-bit outputs are expected to be the high byte of the node, cut off and not rounded:
        // 0x12FF becomes 0x12.
        std::vector<uint8_t> high;
        for (uint16_t value : node)
            high.push_back(uint8_t(value >> 8));
        const std::vector<uint16_t> top(static_cast<size_t>(row.inputs), 0xFFFF);
        const std::vector<uint8_t> top8(static_cast<size_t>(row.inputs), 255);
        // The top code needs a rule of its own in the loops. With 10 points a cell is 7282 wide,
        // so 65535 falls in cell 8 with remainder 7279, and plain interpolation would leave 3 /
        // 7282 of the weight on the node before the last.
        EXPECT_EQ(VhTestApplyLoop<uint16_t>(engine, row.loop, top), node);
        EXPECT_EQ(VhTestApplyLoop<uint16_t>(engine, &VhLinkGeneric::ApplyStepLinear8To16, top8),
                  node);
        EXPECT_EQ(VhTestApplyLoop<uint8_t>(engine, &VhLinkGeneric::ApplyStepLinear8, top8), high);
        EXPECT_EQ(VhTestApplyLoop<uint8_t>(engine, &VhLinkGeneric::ApplySimplexLinear8, top8),
                  high);
    }
}

// Nodes (0, 0, 0, 0) and (0, 0, 0, 1) only; input 3 at the fraction 0x0FFF of a 17-point grid.
// Shift cells split by the mask, so 0x0FFF is already the upper layer; step cells give it
// 4095 / 4096 of the weight.
TEST(VhLinkGenericLinear, SplitAlongInputThree)
{
    VhLinkGeneric engine;
    VhTestRandomGrid(engine, 4, 3, 17, 9);
    const std::vector<uint16_t> lower = VhTestNode(engine, 0);
    const std::vector<uint16_t> upper = VhTestNode(engine, VhTestNodeIndex({0, 0, 0, 1}, 17));
    std::vector<uint16_t> stepped, halfway;
    // Both expectations divide once, after summing, because rounding each product separately could
    // come out one lower. 4095 x 65535 + 65535 still fits in 32 bits.
    for (size_t o = 0; o < lower.size(); ++o)
    {
        stepped.push_back(uint16_t((lower[o] + 4095u * upper[o]) / 4096));
        halfway.push_back(uint16_t((lower[o] + upper[o]) / 2));
    }
    const std::vector<uint16_t> almost = {0, 0, 0, 0x0FFF};
    const std::vector<uint16_t> half = {0, 0, 0, 0x0800};
    EXPECT_EQ(VhTestApplyLoop<uint16_t>(engine, &VhLinkGeneric::ApplySimplexLinear16, almost),
              upper);
    EXPECT_EQ(VhTestApplyLoop<uint16_t>(engine, &VhLinkGeneric::ApplyStepLinear16, almost),
              stepped);
    // At half a cell the two splits meet: dividing by the mask gives 4096 x 2048 / 4095 = 2048.5,
    // truncated to 2048, the same upper weight as dividing by 4096.
    EXPECT_EQ(VhTestApplyLoop<uint16_t>(engine, &VhLinkGeneric::ApplySimplexLinear16, half),
              halfway);
    EXPECT_EQ(VhTestApplyLoop<uint16_t>(engine, &VhLinkGeneric::ApplyStepLinear16, half), halfway);
}

// Input 3 is never part of the simplex: a grid that is 60000 at node (1, 0, 0, 1) and 0 elsewhere
// gives f0 x f3 x 60000 (bilinear), not the simplex weight f3 - f0 it would get as the first axis.
TEST(VhLinkGenericLinear, InputThreeStaysOutOfTheSimplex)
{
    VhLinkGeneric engine;
    engine.Init(4, 1, 17);
    engine.BuildTables(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    const uint16_t zero = 0, peak = 60000;
    // The zeros have to be written before the peak, since this loop sets the peak's node too.
    for (int32_t node = 0; node < engine.GetNodeCount(); ++node)
        engine.SetNodeValues(node, &zero);
    engine.SetNodeValues(VhTestNodeIndex({1, 0, 0, 1}, 17), &peak);
    // The fractions are 256 for input 0 and 2048 for input 3. A simplex over all four inputs would
    // weigh the peak by the smaller of them, 256 / 4096, and give 3750 instead of 1875.
    const std::vector<uint16_t> pixel = {0x0100, 0, 0, 0x0800};
    // 256 / 4096 x 2048 / 4096 x 60000 = 1875.
    for (LinkGenericLinearLoop16 loop :
         {&VhLinkGeneric::ApplySimplexLinear16, &VhLinkGeneric::ApplyStepLinear16})
        EXPECT_EQ(VhTestApplyLoop<uint16_t>(engine, loop, pixel), std::vector<uint16_t>{1875});
    EXPECT_EQ(VhTestApply16(engine, pixel), std::vector<uint16_t>{1875});
}

TEST(VhLinkGenericLinear, EqualFractionsSkipTheNodesBetween)
{
    VhLinkGeneric engine;
    engine.Init(5, 1, 9);
    engine.BuildTables(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    const uint16_t base = 1000, wild = 60000, far = 3000;
    for (int32_t node = 0; node < engine.GetNodeCount(); ++node)
        engine.SetNodeValues(node, &base);
    // The path from the base node to the far one passes one of these two nodes, depending on which
    // equal fraction is sorted first, so both hold the wild value. A single unit of weight moved
    // there from the base would shift the result by 59000 / 8192, about 7.
    engine.SetNodeValues(VhTestNodeIndex({0, 1, 0, 0, 0}, 9), &wild);
    engine.SetNodeValues(VhTestNodeIndex({0, 0, 0, 0, 1}, 9), &wild);
    engine.SetNodeValues(VhTestNodeIndex({0, 1, 0, 0, 1}, 9), &far);
    // Inputs 1 and 4 half way into their first cell (cell width 8192).
    const std::vector<uint16_t> pixel = {0, 0x1000, 0, 0, 0x1000};
    for (LinkGenericLinearLoop16 loop :
         {&VhLinkGeneric::ApplySimplexLinear16, &VhLinkGeneric::ApplyStepLinear16})
        EXPECT_EQ(VhTestApplyLoop<uint16_t>(engine, loop, pixel), std::vector<uint16_t>{2000});
}

// Input 3 is the axis of the linear split, so with three inputs there is no such axis and each of
// the five loops has to throw VhArgErr. The calls sit in lambdas so that they run inside
// VhErrorCodeOf, which turns the outcome into a code to compare.
TEST(VhLinkGenericLinear, FewerThanFourInputsAreRefused)
{
    VhLinkGeneric engine;
    VhTestRandomGrid(engine, 3, 2, 5, 2);
    const std::vector<uint16_t> pixel = {1, 2, 3};
    const std::vector<uint8_t> pixel8 = {1, 2, 3};
    EXPECT_EQ(
        VhErrorCodeOf(
            [&]
            { VhTestApplyLoop<uint16_t>(engine, &VhLinkGeneric::ApplySimplexLinear16, pixel); }),
        VhArgErr);
    EXPECT_EQ(VhErrorCodeOf(
                  [&]
                  { VhTestApplyLoop<uint16_t>(engine, &VhLinkGeneric::ApplyStepLinear16, pixel); }),
              VhArgErr);
    EXPECT_EQ(
        VhErrorCodeOf(
            [&] { VhTestApplyLoop<uint8_t>(engine, &VhLinkGeneric::ApplySimplexLinear8, pixel8); }),
        VhArgErr);
    EXPECT_EQ(VhErrorCodeOf(
                  [&]
                  { VhTestApplyLoop<uint8_t>(engine, &VhLinkGeneric::ApplyStepLinear8, pixel8); }),
              VhArgErr);
    EXPECT_EQ(
        VhErrorCodeOf(
            [&]
            { VhTestApplyLoop<uint16_t>(engine, &VhLinkGeneric::ApplyStepLinear8To16, pixel8); }),
        VhArgErr);
}

// The loops' 16-bit result for one pixel, written out from the description of the simplex plus
// the linear split along input 3, in plain integer arithmetic with a division wherever it says so.
std::vector<uint16_t> LinkGenericLinearByTheBook(const VhLinkGeneric& engine, const uint16_t* pixel,
                                                 bool shiftCells)
{
    const int32_t n = engine.GetInputCount();
    const int32_t m = engine.GetOutputCount();
    const uint32_t g = uint32_t(engine.GetGridPoints());
    const uint32_t s = uint32_t(engine.GetGridShift());
    // A grid shift of 0 leaves no power-of-two cell to use, so the model then falls back to
    // division even when shift cells are asked for.
    const bool shift = shiftCells && s > 0;
    const uint32_t mask = 0xFFFFu >> s;
    // This is 65535 / (g - 1) rounded up, which keeps v / step at g - 1 or below. For 17 points it
    // is 65550 / 16 = 4096, for 10 points 65543 / 9 = 7282. The grid needs at least 2 points.
    const uint32_t step = (g + 65533) / (g - 1);
    // The weights of a pixel add up to one, while limit is the fraction of input 3 that already
    // counts as the full upper layer. For 17 points they are 4096 and 4095 with shift cells, but
    // both 4096 with step cells.
    const uint32_t one = shift ? mask + 1 : step;
    const uint32_t limit = shift ? mask : step;
    std::vector<uint32_t> f(size_t(n), 0);
    int32_t base = 0;
    for (int32_t c = 0; c < n; ++c)
    {
        const uint32_t v = pixel[c];
        uint32_t cell = shift ? v >> (16 - s) : v / step;
        f[size_t(c)] = shift ? v & mask : v % step;
        // The top code stays in the last cell with a full fraction, so the node one stride further
        // is still inside the grid. On a 2-point grid 65535 / 65535 gives cell 1, which is brought
        // back to cell 0.
        if (v == 0xFFFF || cell > g - 2)
        {
            cell = g - 2;
            f[size_t(c)] = one;
        }
        base += int32_t(cell) * engine.GetAxisStride(c);
    }
    std::vector<int32_t> order(static_cast<size_t>(n));
    for (int32_t c = 0; c < n; ++c)
        order[size_t(c)] = c;
    // Sorts the inputs by falling fraction but pushes input 3 to the end whatever its fraction is.
    // Fractions 10, 40, 0, 99, 30 give the order 1, 4, 0, 2, 3.
    for (int32_t j = 0; j + 1 < n; ++j)
        for (int32_t k = j + 1; k < n; ++k)
            if ((f[size_t(order[size_t(k)])] > f[size_t(order[size_t(j)])] &&
                 order[size_t(k)] != 3) ||
                order[size_t(j)] == 3)
                std::swap(order[size_t(j)], order[size_t(k)]);
    std::vector<uint64_t> sum(size_t(m), 0);
    uint32_t previous = one;
    int32_t node = base;
    const uint32_t f3 = f[3];
    for (int32_t j = 0; j < n; ++j)
    {
        // Each weight is the drop from one sorted fraction to the next, and the last one takes
        // what is left, as input 3 has no place in the simplex. With one = 4096 and fractions
        // 3000, 1000, 500 the weights are 1096, 2000, 500, 500.
        const uint32_t w = j < n - 1 ? previous - f[size_t(order[size_t(j)])] : previous;
        // The product is at most 65535 x 65534, which fits in 32 bits. The truncated part is not
        // lost, because the lower layer receives w - upper.
        const uint32_t upper = f3 < limit ? w * f3 / limit : w;
        for (int32_t o = 0; o < m; ++o)
        {
            sum[size_t(o)] += uint64_t(w - upper) * engine.GetGrid()[node + o];
            if (f3 != 0)
                sum[size_t(o)] +=
                    uint64_t(upper) * engine.GetGrid()[node + o + engine.GetAxisStride(3)];
        }
        if (j < n - 1)
        {
            // The walk moves one node up along the axis just used, so the next weight applies to a
            // corner that differs in that input alone.
            previous = f[size_t(order[size_t(j)])];
            node += engine.GetAxisStride(order[size_t(j)]);
        }
    }
    std::vector<uint16_t> result(static_cast<size_t>(m));
    for (int32_t o = 0; o < m; ++o)
        result[size_t(o)] = uint16_t(shift ? sum[size_t(o)] >> (16 - s) : sum[size_t(o)] / step);
    return result;
}

// Four inputs take a loop of their own: it gives exactly the described arithmetic, as the
// general loop does for five, on grids of step and of shift cells, for three, four and six
// outputs, at the edges and on equal fractions too.
TEST(VhLinkGenericLinear, FourInputsGiveTheDescribedResults)
{
    struct LinkGenericFourRow
    {
        const char* name;
        int32_t inputs, outputs, points;
        bool shiftCells;
    };
    // The two rows with 17 points have the same cells and fractions and differ in how input 3 is
    // split, by 4095 or by 4096, so swapping the two loops would show up here.
    const LinkGenericFourRow rows[] = {
        {"four to four, 11 points", 4, 4, 11, false},
        {"four to three, 10 points", 4, 3, 10, false},
        {"four to six, 12 points", 4, 6, 12, false},
        {"four to four, 17 points, shift cells", 4, 4, 17, true},
        {"four to four, 17 points, step cells", 4, 4, 17, false},
        {"five to four, 10 points", 5, 4, 10, false},
    };
    for (const LinkGenericFourRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhLinkGeneric engine;
        VhTestRandomGrid(engine, row.inputs, row.outputs, row.points, 21);
        std::vector<uint16_t> pixels;
        uint32_t state = 5;
        for (int32_t p = 0; p < 3000; ++p)
            for (int32_t c = 0; c < row.inputs; ++c)
            {
                state = state * 1664525u + 1013904223u;
                // About one sample in eight is 0, one in eight is 0xFFFF, and one in eight depends
                // on the pixel number alone, so channels of a pixel that draw this kind get equal
                // fractions. For pixel 100 that value is 97700 - 65536 = 32164.
                const uint32_t kind = (state >> 8) % 8;
                pixels.push_back(kind == 0   ? 0
                                 : kind == 1 ? 0xFFFF
                                 : kind == 2 ? uint16_t(p * 977)
                                             : uint16_t(state >> 16));
            }
        const std::vector<uint16_t> out =
            VhTestApplyLoop<uint16_t>(engine,
                                      row.shiftCells ? &VhLinkGeneric::ApplySimplexLinear16
                                                     : &VhLinkGeneric::ApplyStepLinear16,
                                      pixels);
        for (size_t p = 0; p * size_t(row.inputs) < pixels.size(); ++p)
        {
            const std::vector<uint16_t> want =
                LinkGenericLinearByTheBook(engine, &pixels[p * size_t(row.inputs)], row.shiftCells);
            for (int32_t o = 0; o < row.outputs; ++o)
                ASSERT_EQ(out[p * size_t(row.outputs) + size_t(o)], want[size_t(o)])
                    << "pixel " << p << ", output " << o;
        }
    }
}

// Step cells on a 2^k + 1 grid are the shift cells: the step-based loop matches the shift-based
// one wherever the shift loop's split by the mask does not differ from a split by the width,
// i.e. with input 3 on a node.
TEST(VhLinkGenericLinear, StepAndShiftCellsAgreeOnLayers)
{
    VhLinkGeneric engine;
    VhTestRandomGrid(engine, 5, 4, 9, 12);
    std::vector<uint16_t> pixels;
    uint32_t state = 77;
    for (int32_t p = 0; p < 500; ++p)
        for (int32_t c = 0; c < 5; ++c)
        {
            state = state * 1664525u + 1013904223u;
            // The top three bits choose a node from 0 to 7, so input 3 has fraction 0 and its
            // upper layer gets no weight in either loop.
            pixels.push_back(c == 3 ? uint16_t((state >> 29) * 8192) : uint16_t(state >> 16));
        }
    EXPECT_EQ(VhTestApplyLoop<uint16_t>(engine, &VhLinkGeneric::ApplySimplexLinear16, pixels),
              VhTestApplyLoop<uint16_t>(engine, &VhLinkGeneric::ApplyStepLinear16, pixels));
}
} // namespace
