/*
 * Checks the loops that put all inputs into one simplex, with shift cells and step cells, for
 * 16-bit, 8-bit and 8-to-16-bit samples. Results are compared with stored nodes, with means worked
 * by hand, or between sample widths. The later tests cover what surrounds the interpolation: reuse
 * of a result over a run of equal pixels, progress reports, counts of zero or less, and an engine
 * without tables. An engine has to be initialised, have its tables built and its nodes filled
 * before a loop runs, which the grid helpers or the test itself take care of.
 */
#include "VhLinkGeneric.h"

#include "VhError.h"
#include "VhLinkGenericTestTools.h"
#include "VhProgress.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using LinkGenericSimplexLoop16 = void (VhLinkGeneric::*)(int32_t, const uint16_t* const*,
                                                         uint16_t* const*, const int32_t*,
                                                         const int32_t*, VhProgress*) const;
using Loop8 = void (VhLinkGeneric::*)(int32_t, const uint8_t* const*, uint8_t* const*,
                                      const int32_t*, const int32_t*, VhProgress*) const;
using Loop8To16 = void (VhLinkGeneric::*)(int32_t, const uint8_t* const*, uint16_t* const*,
                                          const int32_t*, const int32_t*, VhProgress*) const;

// Records the reports of a loop. The start value -1 lies outside the range of a fraction, so a
// loop that never reports cannot pass for one that ended at 1.0.
class CountingProgress : public VhProgress
{
public:
    void SetProgress(double fraction) override
    {
        ++calls;
        last = fraction;
    }
    int calls = 0;
    double last = -1;
};

struct Loop16Row
{
    const char* name;
    LinkGenericSimplexLoop16 loop;
    int32_t inputs;
    int32_t points;
};

// 0xFFFF on every channel lands exactly on the last node.
TEST(VhLinkGenericSimplex, TopCodeGivesTheLastNode)
{
    const Loop16Row rows[] = {
        {"simplex, 1 input", &VhLinkGeneric::ApplySimplex16, 1, 17},
        {"simplex, 2 inputs", &VhLinkGeneric::ApplySimplex16, 2, 17},
        {"simplex, 3 inputs", &VhLinkGeneric::ApplySimplex16, 3, 17},
        {"simplex, 3 inputs, 65 points", &VhLinkGeneric::ApplySimplex16, 3, 65},
        {"step, 3 inputs", &VhLinkGeneric::ApplyStep16, 3, 17},
        {"step, 3 inputs, 10 points", &VhLinkGeneric::ApplyStep16, 3, 10},
        {"step, 2 inputs, 2 points", &VhLinkGeneric::ApplyStep16, 2, 2},
    };
    for (const Loop16Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhLinkGeneric engine;
        VhTestRandomGrid(engine, row.inputs, 5, row.points, 11);
        const std::vector<uint16_t> top(static_cast<size_t>(row.inputs), 0xFFFF);
        // With 17 points a cell is 4096 wide and 0xFFFF lies 4095 into the last one. Without a
        // special case 1 / 4096 of the weight would stay on the node before it, and random node
        // values would reveal that.
        EXPECT_EQ(VhTestApplyLoop<uint16_t>(engine, row.loop, top),
                  VhTestNode(engine, engine.GetNodeCount() - 1));

        const std::vector<uint8_t> top8(static_cast<size_t>(row.inputs), 255);
        const std::vector<uint16_t> node = VhTestNode(engine, engine.GetNodeCount() - 1);
        // The 8-bit loops drop the low byte, so the expectation shifts and does not round.
        std::vector<uint8_t> high;
        for (uint16_t value : node)
            high.push_back(uint8_t(value >> 8));
        EXPECT_EQ(VhTestApplyLoop<uint16_t>(engine, &VhLinkGeneric::ApplyStep8To16, top8), node);
        EXPECT_EQ(VhTestApplyLoop<uint8_t>(engine, &VhLinkGeneric::ApplyStep8, top8), high);
        EXPECT_EQ(VhTestApplyLoop<uint8_t>(engine, &VhLinkGeneric::ApplySimplex8, top8), high);
    }
}

// On a 17-point grid 0x1000 is node 1 and 0x0800 the truncated mean of nodes 0 and 1.
TEST(VhLinkGenericSimplex, NodeAndHalfwayAlongOneAxis)
{
    // On 17 points both kinds of cell are 4096 wide, so one set of expected values serves both
    // loops.
    for (LinkGenericSimplexLoop16 loop :
         {&VhLinkGeneric::ApplySimplex16, &VhLinkGeneric::ApplyStep16})
    {
        VhLinkGeneric engine;
        VhTestRandomGrid(engine, 3, 4, 17, 5);
        const std::vector<uint16_t> origin = VhTestNode(engine, 0);
        const std::vector<uint16_t> next = VhTestNode(engine, VhTestNodeIndex({1, 0, 0}, 17));
        std::vector<uint16_t> mean;
        // The sum is taken in 32 bits and halved once, dropping the remainder: 1000 and 1003 give
        // 1001.
        for (size_t o = 0; o < origin.size(); ++o)
            mean.push_back(uint16_t((uint32_t(origin[o]) + next[o]) / 2));
        EXPECT_EQ(VhTestApplyLoop<uint16_t>(engine, loop, std::vector<uint16_t>{0x1000, 0, 0}),
                  next);
        EXPECT_EQ(VhTestApplyLoop<uint16_t>(engine, loop, std::vector<uint16_t>{0x0800, 0, 0}),
                  mean);
    }
}

// Equal fractions give no weight to the nodes between them, whatever order the sort leaves.
TEST(VhLinkGenericSimplex, EqualFractionsSkipTheNodesBetween)
{
    for (LinkGenericSimplexLoop16 loop :
         {&VhLinkGeneric::ApplySimplex16, &VhLinkGeneric::ApplyStep16})
    {
        VhLinkGeneric engine;
        engine.Init(3, 1, 17);
        engine.BuildTables(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        // The background goes in first, as it covers the nodes that get their own values below.
        for (int32_t node = 0; node < engine.GetNodeCount(); ++node)
        {
            const uint16_t value = 1000;
            engine.SetNodeValues(node, &value);
        }
        // Which of inputs 0 and 1 comes first in the sort is left open, so both nodes that could
        // lie between carry the wild value.
        const uint16_t wild = 60000, far = 3000;
        engine.SetNodeValues(VhTestNodeIndex({1, 0, 0}, 17), &wild);
        engine.SetNodeValues(VhTestNodeIndex({0, 1, 0}, 17), &wild);
        engine.SetNodeValues(VhTestNodeIndex({1, 1, 0}, 17), &far);
        // Half way along the diagonal of inputs 0 and 1: the mean of 1000 and 3000.
        EXPECT_EQ(VhTestApplyLoop<uint16_t>(engine, loop, std::vector<uint16_t>{0x0800, 0x0800, 0}),
                  std::vector<uint16_t>{2000});
        // A quarter of the way along the same diagonal: 3/4 x 1000 + 1/4 x 3000 = 1500.
        EXPECT_EQ(VhTestApplyLoop<uint16_t>(engine, loop, std::vector<uint16_t>{0x0400, 0x0400, 0}),
                  std::vector<uint16_t>{1500});
    }
}

// Without output curves an 8-bit result is the high byte of the 16-bit result.
TEST(VhLinkGenericSimplex, EightBitResultIsTheHighByte)
{
    VhLinkGeneric engine;
    // All nodes hold the same two values, so the position of a pixel does not matter and only the
    // conversion to 8 bits is tested. 0x12FF would become 0x13 if it were rounded, and 0x0100
    // would drop to 0 if the weights fell short of a whole.
    VhTestBuildGrid(engine, 2, 2, 9,
                    [](const uint16_t*, uint16_t* values)
                    {
                        values[0] = 0x12FF;
                        values[1] = 0x0100;
                    });
    const std::vector<uint8_t> pixels = {0, 0, 17, 200, 255, 3};
    const std::vector<uint8_t> expected = {0x12, 0x01, 0x12, 0x01, 0x12, 0x01};
    EXPECT_EQ(VhTestApplyLoop<uint8_t>(engine, &VhLinkGeneric::ApplySimplex8, pixels), expected);
    EXPECT_EQ(VhTestApplyLoop<uint8_t>(engine, &VhLinkGeneric::ApplyStep8, pixels), expected);
    EXPECT_EQ(VhTestApply8(engine, pixels), expected);
}

// 8-bit input through the step cells and the same input expanded by 257 through the 16-bit
// loops agree for every code, 255 included.
TEST(VhLinkGenericSimplex, EightToSixteenMatchesExpandedSixteen)
{
    for (int32_t inputs : {1, 2})
    {
        SCOPED_TRACE(inputs);
        VhLinkGeneric engine;
        VhTestRandomGrid(engine, inputs, 3, 17, 21);
        std::vector<uint8_t> pixels8;
        std::vector<uint16_t> pixels16;
        // Covers all inputs there are: 256 codes for one channel, and 65536 pairs for two, with
        // the low byte of p in channel 0 and the high byte in channel 1.
        const int32_t count = inputs == 1 ? 256 : 65536;
        for (int32_t p = 0; p < count; ++p)
            for (int32_t c = 0; c < inputs; ++c)
            {
                const uint8_t b = uint8_t(c == 0 ? p & 0xFF : p >> 8);
                pixels8.push_back(b);
                // Multiplying by 257 repeats the byte in both halves, so 0xAB becomes 0xABAB and
                // 255 becomes 0xFFFF, the code that has to land on the last node.
                pixels16.push_back(uint16_t(b * 257));
            }
        EXPECT_EQ(VhTestApply8To16(engine, pixels8), VhTestApply16(engine, pixels16));
    }
}

struct RunRow
{
    const char* name;
    int32_t count;
    int32_t differentFrom; // pixels from here on differ from each other
    int progressCalls;
};

// Runs of equal pixels are computed once: progress is tested once per computed pixel, so it is
// reported only when a computed pixel (or the end of its run) has the low 16 bits of its index
// set.
TEST(VhLinkGenericSimplex, EqualPixelsAreComputedOnce)
{
    // Index 0xFFFF and index 0x1FFFF can trigger a report. In the first two rows 0xFFFF lies
    // inside a run and is passed over, which leaves one call. In the last row the run ends exactly
    // at 0xFFFF, and 0x1FFFF is computed by itself, which makes two.
    const RunRow rows[] = {
        {"all equal", 0x20000, 0x20000, 1},
        {"all equal but the last", 0x20000, 0x1FFFF, 1},
        {"all different", 0x20000, 0, 2},
        {"different from the middle on", 0x20000, 0x10000, 2},
    };
    for (const RunRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhLinkGeneric engine;
        VhTestRandomGrid(engine, 3, 3, 17, 8);
        std::vector<uint16_t> pixels(size_t(row.count) * 3, 0x4321);
        // Neighbouring pixels differ by 7 in each channel, modulo 65536, so no two in a row are
        // equal and each forms a run of its own.
        for (int32_t p = row.differentFrom; p < row.count; ++p)
            for (int32_t c = 0; c < 3; ++c)
                pixels[size_t(p) * 3 + c] = uint16_t(p * 7 + c * 1000);
        CountingProgress progress;
        const std::vector<uint16_t> out =
            VhTestApplyLoop<uint16_t>(engine, &VhLinkGeneric::ApplySimplex16, pixels, &progress);
        EXPECT_EQ(progress.calls, row.progressCalls);
        // The count is a multiple of 0x10000, so the last index has its low 16 bits set and the
        // final report covers the whole job.
        EXPECT_EQ(progress.last, 1.0);

        // The reference comes from a call with a single pixel, where no run can form.
        const std::vector<uint16_t> first = VhTestApply16(engine, {0x4321, 0x4321, 0x4321});
        // Looks at the start of the run, its second pixel, the middle, which is the first
        // different pixel in the last row, and the end.
        for (int32_t p : {0, 1, row.count / 2, row.count - 1})
        {
            const std::vector<uint16_t> pixel(pixels.begin() + p * 3, pixels.begin() + p * 3 + 3);
            const std::vector<uint16_t> expected =
                p < row.differentFrom ? first : VhTestApply16(engine, pixel);
            EXPECT_EQ(std::vector<uint16_t>(out.begin() + p * 3, out.begin() + p * 3 + 3), expected)
                << p;
        }
    }
}

TEST(VhLinkGenericSimplex, RunsOfEightBitPixels)
{
    VhLinkGeneric engine;
    // Written as A for (1, 2) and B for (9, 9), the order is A A A B A A B B, so each colour
    // returns after the other and a stale result would show.
    VhTestRandomGrid(engine, 2, 3, 9, 3);
    // Alternating runs, including runs of one.
    const std::vector<uint8_t> pixels = {1, 2, 1, 2, 1, 2, 9, 9, 1, 2, 1, 2, 9, 9, 9, 9};
    const std::vector<uint8_t> out8 = VhTestApply8(engine, pixels);
    const std::vector<uint16_t> out816 = VhTestApply8To16(engine, pixels);
    const std::vector<uint8_t> a = VhTestApply8(engine, {1, 2});
    const std::vector<uint8_t> b = VhTestApply8(engine, {9, 9});
    const std::vector<uint16_t> a16 = VhTestApply8To16(engine, {1, 2});
    const std::vector<uint16_t> b16 = VhTestApply8To16(engine, {9, 9});
    for (size_t p = 0; p < 8; ++p)
    {
        // The first byte is enough to tell the two colours apart.
        const bool isA = pixels[p * 2] == 1;
        EXPECT_EQ(std::vector<uint8_t>(out8.begin() + p * 3, out8.begin() + p * 3 + 3),
                  isA ? a : b);
        EXPECT_EQ(std::vector<uint16_t>(out816.begin() + p * 3, out816.begin() + p * 3 + 3),
                  isA ? a16 : b16);
    }
}

// Source and destination share one buffer, so a pixel converted by mistake would overwrite the
// 0xAAAA pattern. A negative count has to behave like zero and must not throw.
TEST(VhLinkGenericSimplex, NothingToConvertWritesNothing)
{
    VhLinkGeneric engine;
    VhTestRandomGrid(engine, 2, 2, 5, 1);
    uint16_t sample[2] = {0xAAAA, 0xAAAA};
    const uint16_t* src[2] = {sample, sample + 1};
    uint16_t* dst[2] = {sample, sample + 1};
    const int32_t strides[2] = {2, 2};
    for (LinkGenericSimplexLoop16 loop :
         {&VhLinkGeneric::ApplySimplex16, &VhLinkGeneric::ApplyStep16})
    {
        (engine.*loop)(0, src, dst, strides, strides, nullptr);
        (engine.*loop)(-5, src, dst, strides, strides, nullptr);
    }
    EXPECT_EQ(sample[0], 0xAAAA);
    EXPECT_EQ(sample[1], 0xAAAA);
}

// Neither Init nor BuildTables has been called. The count is 1 and the buffers are real, so the
// error has to come from the state of the engine and not from the arguments.
TEST(VhLinkGenericSimplex, UnbuiltEngineThrows)
{
    VhLinkGeneric engine;
    uint8_t sample = 0;
    const uint8_t* src[1] = {&sample};
    uint8_t* dst[1] = {&sample};
    const int32_t strides[1] = {1};
    for (Loop8 loop : {&VhLinkGeneric::ApplySimplex8, &VhLinkGeneric::ApplyStep8})
    {
        try
        {
            (engine.*loop)(1, src, dst, strides, strides, nullptr);
            // Reached when the loop returns normally. FAIL then records the failure and leaves the
            // test, so the second loop is not tried.
            FAIL() << "no error";
        }
        catch (const VhError& error)
        {
            EXPECT_EQ(error.GetCode(), VhPtrInvalid);
        }
    }
}
} // namespace
