#include "VhLinkGeneric.h"

#include "VhError.h"
#include "VhLinkGenericTestTools.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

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
        std::vector<uint8_t> high;
        for (uint16_t value : node)
            high.push_back(uint8_t(value >> 8));
        const std::vector<uint16_t> top(static_cast<size_t>(row.inputs), 0xFFFF);
        const std::vector<uint8_t> top8(static_cast<size_t>(row.inputs), 255);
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
    for (int32_t node = 0; node < engine.GetNodeCount(); ++node)
        engine.SetNodeValues(node, &zero);
    engine.SetNodeValues(VhTestNodeIndex({1, 0, 0, 1}, 17), &peak);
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
    engine.SetNodeValues(VhTestNodeIndex({0, 1, 0, 0, 0}, 9), &wild);
    engine.SetNodeValues(VhTestNodeIndex({0, 0, 0, 0, 1}, 9), &wild);
    engine.SetNodeValues(VhTestNodeIndex({0, 1, 0, 0, 1}, 9), &far);
    // Inputs 1 and 4 half way into their first cell (cell width 8192).
    const std::vector<uint16_t> pixel = {0, 0x1000, 0, 0, 0x1000};
    for (LinkGenericLinearLoop16 loop :
         {&VhLinkGeneric::ApplySimplexLinear16, &VhLinkGeneric::ApplyStepLinear16})
        EXPECT_EQ(VhTestApplyLoop<uint16_t>(engine, loop, pixel), std::vector<uint16_t>{2000});
}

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
            pixels.push_back(c == 3 ? uint16_t((state >> 29) * 8192) : uint16_t(state >> 16));
        }
    EXPECT_EQ(VhTestApplyLoop<uint16_t>(engine, &VhLinkGeneric::ApplySimplexLinear16, pixels),
              VhTestApplyLoop<uint16_t>(engine, &VhLinkGeneric::ApplyStepLinear16, pixels));
}
} // namespace
