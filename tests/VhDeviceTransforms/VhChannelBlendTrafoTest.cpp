/*
 * Checks two blend steps, one merging a base value a with a second value b and one adjusting a
 * alone, against values worked out by hand. The helpers build a fresh trafo per call, so table
 * rows share no state. The first two tests go through Apply, whose result may leave 0..1; the last
 * two write the operation into a link with LinkInto and compare its nodes or 8-bit output with the
 * formula. There one link object serves several operations, so a refill has to replace the earlier
 * content.
 */
#include "VhChannelBlendTrafo.h"

#include "VhError.h"
#include "VhLinkGenericTrafo.h"
#include "VhObjectPtr.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace
{
// Strength mixes the blend with the base, (1 - strength) * a + strength * blend, so swapping a and
// b changes the result even for a symmetric mode.
double Merge(double strength, int32_t mode, double p, double a, double b)
{
    VhMergeChannelTrafo trafo(strength, mode, p);
    return trafo.Apply(VhVector(2, 0, a, b))[0];
}

double Adjust(double strength, int32_t mode, double p, double a)
{
    VhApplyChannelTrafo trafo(strength, mode, p);
    VhVector in(1);
    in[0] = a;
    return trafo.Apply(in)[0];
}
} // namespace

TEST(VhChannelBlendTrafo, ModesGiveTheirValues)
{
    struct Row
    {
        const char* name;
        bool merge;
        double strength;
        int32_t mode;
        double p, a, b, expected;
    };
    // For the unsharp rows take t = 0.1 and d = a - b. Up to t the base stays; between t and 2t it
    // moves by 2 * (|d| - t), so d = -0.15 gives 0.5 - 0.1 = 0.4; beyond that it moves by all of
    // d, so d = -0.3 gives 0.2. The two formulas meet at |d| = 2t, which avoids a jump.
    const Row rows[] = {
        {"strength 0 ignores even an unknown mode", true, 0.0, 99, 0.0, 0.3, 0.9, 0.3},
        {"apply strength 0 ignores an unknown mode", false, 0.0, 99, 0.0, 0.3, 0.0, 0.3},
        {"divide by 0 gives 1", true, 1.0, 4, 0.0, 0.5, 0.0, 1.0},
        {"dodge past the top gives 1", true, 1.0, 6, 0.0, 0.8, 0.3, 1.0},
        {"pin light low", true, 1.0, 17, 0.0, 0.9, 0.25, 0.5},
        {"pin light high", true, 1.0, 17, 0.0, 0.2, 0.75, 0.5},
        {"unsharp below the threshold", true, 1.0, 22, 0.1, 0.5, 0.55, 0.5},
        {"unsharp in the ramp", true, 1.0, 22, 0.1, 0.5, 0.65, 0.4},
        {"unsharp past twice the threshold", true, 1.0, 22, 0.1, 0.5, 0.8, 0.2},
        {"multiply", true, 1.0, 3, 0.0, 0.5, 0.4, 0.2},
        {"screen", true, 1.0, 5, 0.0, 0.5, 0.5, 0.75},
        {"plus one half is not clamped", true, 1.0, 12, 0.0, 0.5, 0.5, 1.5},
        {"half strength mixes with the base", true, 0.5, 0, 0.0, 0.2, 0.6, 0.4},
        {"power squares", false, 1.0, 3, 2.0, 0.5, 0.0, 0.25},
        {"scale", false, 1.0, 1, 0.5, 0.8, 0.0, 0.4},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const double value = row.merge ? Merge(row.strength, row.mode, row.p, row.a, row.b)
                                       : Adjust(row.strength, row.mode, row.p, row.a);
        EXPECT_NEAR(value, row.expected, 1e-12);
    }
    // 23 and 4 are the first codes past the two mode ranges. They raise the error at full
    // strength, while the strength 0 rows return the base even for 99.
    EXPECT_EQ(VhErrorCodeOf([] { Merge(1.0, 23, 0.0, 0.5, 0.5); }), VhArgErr);
    EXPECT_EQ(VhErrorCodeOf([] { Adjust(1.0, 4, 0.0, 0.5); }), VhArgErr);
}

TEST(VhChannelBlendTrafo, EveryModeAtFullPartialAndNoStrength)
{
    // Each mode by hand at two pairs (a, b) = (0.6, 0.3) and (0.3, 0.8), threshold 0.1; the two
    // pairs take both branches of the modes that have two.
    struct Row
    {
        int32_t mode;
        double first, second;
    };
    // Mode 15 uses the root for b above one half: 0.3 + (sqrt(0.3) - 0.3) * (2 * 0.8 - 1). For the
    // other pair the base drops by (1 - 2b) * a * (1 - a), 0.6 - 0.4 * 0.24 = 0.504.
    const double sqrt03 = std::sqrt(0.3);
    // Several results lie outside 0..1, such as 0.6 / 0.3 = 2.0 in mode 4 and 0.3 - 0.5 = -0.2 in
    // mode 22; Apply hands them on unclamped.
    const Row merges[] = {
        {0, 0.3, 0.8},         {1, 0.3, 0.3},
        {2, 0.6, 0.8},         {3, 0.18, 0.24},
        {4, 2.0, 0.375},       {5, 0.72, 0.86},
        {6, 0.6 / 0.7, 1.0},   {7, 0.0, 0.125},
        {8, 0.9, 1.0},         {9, 0.3, 0.0},
        {10, 0.0, 0.1},        {11, 0.8, 0.0},
        {12, 1.4, 1.6},        {13, 0.44, 0.48},
        {14, 0.36, 0.72},      {15, 0.504, 0.3 + (sqrt03 - 0.3) * 0.6},
        {16, 1.0 / 3.0, 0.75}, {17, 0.6, 0.6},
        {18, 0.0, 1.0},        {19, 0.2, 0.9},
        {20, 0.3, 0.5},        {21, 0.54, 0.62},
        {22, 0.9, -0.2},
    };
    ASSERT_EQ(std::size(merges), 23u);
    for (const Row& row : merges)
    {
        SCOPED_TRACE(row.mode);
        EXPECT_NEAR(Merge(1.0, row.mode, 0.1, 0.6, 0.3), row.first, 1e-12);
        EXPECT_NEAR(Merge(1.0, row.mode, 0.1, 0.3, 0.8), row.second, 1e-12);
        EXPECT_NEAR(Merge(0.25, row.mode, 0.1, 0.6, 0.3), 0.75 * 0.6 + 0.25 * row.first, 1e-12);
        // Strength 0 must return the base bit for bit, hence no tolerance.
        EXPECT_EQ(Merge(0.0, row.mode, 0.1, 0.6, 0.3), 0.6);
        EXPECT_EQ(Merge(0.0, row.mode, 0.1, 0.3, 0.8), 0.3);
    }
    // Apply modes at a = 0.6 with p = 0.5 and p = 2.
    const Row applies[] = {
        {0, 0.6, 0.6},
        {1, 0.3, 1.2},
        {2, 1.1, 2.6},
        {3, std::sqrt(0.6), 0.36},
    };
    for (const Row& row : applies)
    {
        SCOPED_TRACE(row.mode);
        EXPECT_NEAR(Adjust(1.0, row.mode, 0.5, 0.6), row.first, 1e-12);
        EXPECT_NEAR(Adjust(1.0, row.mode, 2.0, 0.6), row.second, 1e-12);
        EXPECT_NEAR(Adjust(0.25, row.mode, 2.0, 0.6), 0.75 * 0.6 + 0.25 * row.second, 1e-12);
        EXPECT_EQ(Adjust(0.0, row.mode, 2.0, 0.6), 0.6);
    }
    // The branch edges of the divisions and the threshold step.
    EXPECT_EQ(Merge(1.0, 4, 0.0, 0.0, 0.0), 0.0);
    EXPECT_EQ(Merge(1.0, 6, 0.0, 0.0, 1.0), 0.0);
    EXPECT_EQ(Merge(1.0, 7, 0.0, 0.3, 0.0), 0.0);
    // Mode 16 divides by 2b in the dark half and by 2(1 - b) in the light half, so both ends of b
    // would divide by zero and need a fixed answer.
    EXPECT_EQ(Merge(1.0, 16, 0.0, 0.3, 0.0), 0.0);
    EXPECT_EQ(Merge(1.0, 16, 0.0, 0.3, 1.0), 1.0);
    EXPECT_NEAR(Merge(1.0, 22, 0.1, 0.65, 0.5), 0.75, 1e-12);
}

TEST(VhChannelBlendTrafo, MergeLinkNodesHoldTheBlendWithinOneCode)
{
    // The grid is sampled at the 16-bit codes of its nodes (node d of 65 at d x 1024, the last at
    // 0xFFFF); each node holds the blend there, limited to the output range 0..1, to one code.
    VhObjectPtr<VhLinkGenericTrafo> link(new VhLinkGenericTrafo, true);
    for (int32_t mode = 0; mode <= 22; ++mode)
    {
        SCOPED_TRACE(mode);
        VhMergeChannelTrafo blend(0.7, mode, 0.1);
        blend.LinkInto(*link);
        ASSERT_EQ(link->GetNodeCount(), 65 * 65);
        // Misses are counted so that a broken mode reports one failure instead of up to 4225.
        int32_t misses = 0;
        for (int32_t i = 0; i < link->GetNodeCount(); ++i)
        {
            VhVector at = link->GetNodePosition(i);
            // Snaps the position to the code that was really sampled: node 32 sits at 32768 /
            // 65535, slightly above 0.5, and node 64 would be 65536, so it is held at 65535.
            for (int32_t k = 0; k < 2; ++k)
                at[k] = std::min(std::round(at[k] * 64.0) * 1024.0, 65535.0) / 65535.0;
            const double expected = std::clamp(blend.Apply(at)[0], 0.0, 1.0);
            if (std::fabs(link->GetNodeValue(i)[0] - expected) > 1.0 / 65535.0 + 1e-12) ++misses;
        }
        EXPECT_EQ(misses, 0);
    }
}

TEST(VhChannelBlendTrafo, LinksFollowTheOperation)
{
    VhObjectPtr<VhLinkGenericTrafo> link(new VhLinkGenericTrafo, true);
    VhApplyChannelTrafo square(1.0, 3, 2.0);
    square.LinkInto(*link);
    for (int32_t v = 0; v < 256; v += 15)
    {
        uint8_t in = uint8_t(v), out = 0;
        link->ApplyBuffer8(1, &in, &out, 0, 0);
        EXPECT_NEAR(out, v * v / 255.0, 1.0) << v;
    }
    VhMergeChannelTrafo multiply(1.0, 3, 0.0);
    multiply.LinkInto(*link);
    // Steps of 51 reach both 0 and 255; for example 102 and 153 should give about 61.2.
    for (int32_t a = 0; a < 256; a += 51)
        for (int32_t b = 0; b < 256; b += 51)
        {
            const uint8_t in[2] = {uint8_t(a), uint8_t(b)};
            uint8_t out = 0;
            link->ApplyBuffer8(1, in, &out, 0, 0);
            EXPECT_NEAR(out, a * b / 255.0, 1.0) << a << " " << b;
        }
}
