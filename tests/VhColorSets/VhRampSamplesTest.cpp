/*
 * Checks the ramps of VhMakeRampSamples cell by cell against a separate formula. A ramp set holds
 * one block of n columns per channel, in channel order, then a joint block, so step j of a ramp
 * sits in column ramp * n + j. Expected works out one cell from its row, the moving channel and
 * the fraction of the way from white to full tone.
 */
#include "VhRampSamples.h"

#include "VhColors.h"
#include "VhError.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// The 21 fractions expected when steps is 0 or 1; their count is the block width n used below.
const double Fixed[] = {0.0, 0.02, 0.03, 0.05, 0.07, 0.1,  0.15, 0.2,  0.25, 0.3, 0.4,
                        0.5, 0.6,  0.7,  0.75, 0.8,  0.85, 0.9,  0.95, 0.98, 1.0};

// The expected column: white everywhere, channel moved to fraction of its full tone.
double Expected(VhColorType type, int32_t row, int32_t moving, int32_t joint, double fraction)
{
    const bool rgb = type == VhColorTypeRGB;
    const double white = rgb ? 255.0 : 0.0;
    const double full = rgb ? 0.0 : 100.0;
    // The joint ramp moves rows 0 to 2 only, which is all of RGB but leaves out CMYK black. RGB at
    // fraction 0.2 gives 255 + 0.2 * (0 - 255) = 204.
    const bool moves = joint ? row < 3 : row == moving;
    return moves ? white + fraction * (full - white) : white;
}
} // namespace

TEST(VhRampSamplesTest, RampsFollowTheStepsChannelByChannelThenJointly)
{
    struct Row
    {
        const char* name;
        VhColorType type;
        int32_t steps;
        int32_t channels;
    };
    const Row rows[] = {
        {"CMYK fixed (0)", VhColorTypeCMYK, 0, 4}, {"CMYK fixed (1)", VhColorTypeCMYK, 1, 4},
        {"CMYK 2 steps", VhColorTypeCMYK, 2, 4},   {"CMY 5 steps", VhColorTypeCMY, 5, 3},
        {"RGB fixed", VhColorTypeRGB, 0, 3},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhMatrix ramps;
        VhMakeRampSamples(ramps, row.type, row.steps);
        const int32_t n = row.steps > 1 ? row.steps : 21;
        ASSERT_EQ(ramps.GetRows(), row.channels);
        ASSERT_EQ(ramps.GetCols(), n * (row.channels + 1));
        EXPECT_EQ(ramps.GetType(), row.type);
        for (int32_t ramp = 0; ramp <= row.channels; ++ramp)
            for (int32_t j = 0; j < n; ++j)
            {
                const double fraction = row.steps > 1 ? double(j) / (n - 1) : Fixed[j];
                for (int32_t r = 0; r < row.channels; ++r)
                    EXPECT_NEAR(ramps(r, ramp * n + j),
                                Expected(row.type, r, ramp, ramp == row.channels, fraction), 1e-12)
                        << "ramp " << ramp << " step " << j << " row " << r;
            }
    }
}

TEST(VhRampSamplesTest, JointRampLeavesBlackAtWhite)
{
    VhMatrix ramps;
    VhMakeRampSamples(ramps, VhColorTypeCMYK, 0);
    ASSERT_EQ(ramps.GetCols(), 105);
    // Four single ramps of 21 steps fill columns 0 to 83, so the joint one spans 84 to 104.
    for (int32_t j = 84; j < 105; ++j)
        EXPECT_EQ(ramps(3, j), 0.0);
    EXPECT_EQ(ramps(0, 104), 100.0);
    EXPECT_EQ(ramps(2, 104), 100.0);
}

TEST(VhRampSamplesTest, TypesWithoutChannelsAndHugeCountsAreRejected)
{
    VhMatrix ramps;
    EXPECT_EQ(VhErrorCodeOf([&] { VhMakeRampSamples(ramps, 0, 0); }), VhArgErr);
    // Five ramps of 1 << 30 steps would need 5368709120 columns, more than an int32_t holds.
    EXPECT_EQ(VhErrorCodeOf([&] { VhMakeRampSamples(ramps, VhColorTypeCMYK, 1 << 30); }), VhArgErr);
}
