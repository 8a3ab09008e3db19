/*
 * Checks the ink limiter, which clips channels, caps black by the gray component of the colour and
 * brings the ink sum under a total. LimitBlack and LimitTotal are tried alone, while Apply runs
 * the stages together. A limiter is prepared for one colour type: Apply prepares it for the ink or
 * RGB colour it gets, but LimitInk needs a matching SetColorType first. Expected values are worked
 * by hand or, for random colours, come from AllowedBlack and the given limits. Two variants are
 * compared with the plain limiter, one that scales channels instead of clipping them and one that
 * lets out-of-range values through.
 */
#include "VhInkLimitTrafo.h"
#include "VhTestSupport.h"
#include "../VhColor/VhColorTestTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace
{
// The black a colour of gray component g may keep, worked out from the rule by hand: 100 below
// d = min(20, 0.75 c), the black maximum from c (the darkest colour's gray) on, linear between.
double AllowedBlack(double g, const VhVector& inkMax)
{
    // With an ink maximum of (80, 70, 70, 75), c is 70 and d is 20, so a gray of 45 lies half way
    // and may keep 100 - 25 / 2 = 87.5. The division is reached only for d <= g < c, which keeps c
    // - d above 0; with c = 0 a gray of 0 goes straight to the black maximum.
    const double kMax = inkMax.GetValue(3);
    const double c = std::min({inkMax.GetValue(0), inkMax.GetValue(1), inkMax.GetValue(2)});
    const double d = std::min(20.0, 0.75 * c);
    if (g < d) return 100.0;
    if (g < c) return 100.0 - (100.0 - kMax) * (g - d) / (c - d);
    return kMax;
}
} // namespace

TEST(VhInkLimitTrafoTest, TotalLimitIsNeverBelow100)
{
    struct Row
    {
        double given;
        double expected;
    };
    // 0 and negative totals select the default of 200, values between 0 and 100 rise to 100,
    // enough for one full ink, and larger ones stay.
    const Row rows[] = {{0, 200},   {-10, 200},     {0.5, 100}, {50, 100},
                        {100, 100}, {100.5, 100.5}, {250, 250}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.given);
        // Starts from 400, which no row expects, so a setter that did nothing would show. The
        // constructor must follow the same rule as the setter.
        VhInkLimitTrafo limit(400, VhVector());
        limit.SetTotalLimit(row.given);
        EXPECT_EQ(limit.GetTotalLimit(), row.expected);
        EXPECT_EQ(VhInkLimitTrafo(row.given, VhVector()).GetTotalLimit(), row.expected);
    }
}

TEST(VhInkLimitTrafoTest, DefaultsChangeNothing)
{
    // An empty ink maximum puts no cap on black, and four inks of at most 100 cannot pass 400, so
    // Apply must return the input exactly, hence the tolerance of 0.
    VhInkLimitTrafo limit(400, VhVector());
    std::mt19937 random(17);
    std::uniform_real_distribution<double> ink(0.0, 100.0);
    for (int32_t i = 0; i < 200; ++i)
    {
        const VhVector cmyk = Vec(VhColorTypeCMYK, {ink(random), ink(random), ink(random), 100});
        ExpectNear(limit.Apply(cmyk), cmyk, 0);
    }
    EXPECT_FALSE(limit.IsLimiting());
    EXPECT_EQ(limit.GetPreparedType(), VhColorTypeCMYK);
    const VhVector lab = Vec(VhColorTypeLab, {50, 20, -30});
    ExpectNear(limit.Apply(lab), lab, 0);
}

// Cyan, magenta and yellow are scaled to 200/300 between the balance steps: the pre-step moves
// nothing at a gray of 100, the post-step moves p = g (1 - g / 100) = 200/9 at g = 200/3.
TEST(VhInkLimitTrafoTest, Total300KeepsFullBlack)
{
    VhInkLimitTrafo limit(300, VhVector());
    ASSERT_EQ(limit.GetMode(), VhInkLimitTrafo::ModeBalance);
    const double scaled = 200.0 / 3.0;
    const double p = 200.0 / 9.0;
    const VhVector out = limit.Apply(Vec(VhColorTypeCMYK, {100, 100, 100, 100}));
    // Cyan gains p / 4 = 5.56 while magenta and yellow lose p / 8 = 2.78 each, so the shift leaves
    // their sum at 200 and, with black 100, the total at 300.
    ExpectNear(out, Vec(VhColorTypeCMYK, {scaled + p / 4, scaled - p / 8, scaled - p / 8, 100}),
               1e-9);
    EXPECT_EQ(out.GetValue(3), 100.0);
    EXPECT_NEAR(out.Sum(), 300.0, 1e-12);
    EXPECT_TRUE(limit.IsLimiting());
}

// RGB is read as CMY, c = 100 - r / 2.55, limited and turned back.
TEST(VhInkLimitTrafoTest, RGBIsLimitedAsCMY)
{
    struct Row
    {
        const char* name;
        double total;
        int32_t mode;
        VhVector channelLimits;
        VhVector in;
        VhVector expected;
    };
    const VhVector noLimits = Vec(VhColorTypeCMY, {100, 100, 100});
    // With balance, cyan gains 16 / 4 = 4 and the other two lose 2; back in RGB, 84 becomes 255 -
    // 2.55 * 84 = 40.8. The row at the limit has CMY (100, 80, 60), exactly 240, and stays. A
    // channel limit given in RGB acts as a lower bound there: red cannot fall below 76.5.
    const Row rows[] = {
        // CMY (100, 100, 100) scaled to 80 each, that is 51 of 255.
        {"black", 240, 0, noLimits, Vec(VhColorTypeRGB, {0, 0, 0}),
         Vec(VhColorTypeRGB, {51, 51, 51})},
        // The balance post-step at the scaled gray 80 moves p = 16: CMY (84, 78, 78).
        {"black with balance", 240, 1, noLimits, Vec(VhColorTypeRGB, {0, 0, 0}),
         Vec(VhColorTypeRGB, {40.8, 56.1, 56.1})},
        // CMY (100, 90, 80) scaled by 200 / 270.
        {"dark blue", 200, 0, noLimits, Vec(VhColorTypeRGB, {0, 25.5, 51}),
         Vec(VhColorTypeRGB, {255 - 2.55 * 2000 / 27.0, 85, 255 - 2.55 * 1600 / 27.0})},
        {"sum at the limit", 240, 0, noLimits, Vec(VhColorTypeRGB, {0, 51, 102}),
         Vec(VhColorTypeRGB, {0, 51, 102})},
        {"light", 240, 0, noLimits, Vec(VhColorTypeRGB, {200, 100, 250}),
         Vec(VhColorTypeRGB, {200, 100, 250})},
        // RGB channel limits are CMY (70, 100, 90).
        {"RGB channel limits", 400, 0, Vec(VhColorTypeRGB, {76.5, 0, 25.5}),
         Vec(VhColorTypeRGB, {0, 0, 0}), Vec(VhColorTypeRGB, {76.5, 0, 25.5})},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhInkLimitTrafo limit(row.total, VhVector());
        limit.SetMode(row.mode);
        limit.SetChannelLimits(row.channelLimits);
        const VhVector out = limit.Apply(row.in);
        EXPECT_EQ(out.GetType(), VhColorTypeRGB);
        ExpectNear(out, row.expected, 1e-9);
        EXPECT_EQ(limit.GetPreparedType(), VhColorTypeCMY);
    }
}

TEST(VhInkLimitTrafoTest, ChannelLimitsReachExtraChannels)
{
    // 600 is the sum of six full inks, so the channel limits alone act. Channels beyond the four
    // given take 90, which is both the first and the largest limit, and the stored vector grows to
    // six.
    VhInkLimitTrafo limit(600, VhVector());
    limit.SetChannelLimits(Vec(VhColorTypeCMYK, {90, 80, 70, 60}));
    const VhVector out = limit.Apply(Vec(VhColorTypeNCLR(6), {100, 100, 100, 100, 100, 100}));
    ExpectNear(out, Vec(VhColorTypeNCLR(6), {90, 80, 70, 60, 90, 90}), 0);
    EXPECT_EQ(limit.GetChannelLimits().GetSize(), 6);
}

TEST(VhInkLimitTrafoTest, BlackFallsToItsMaximumWithTheGrayComponent)
{
    VhInkLimitTrafo limit(400, VhVector());
    limit.SetInkMax(Vec(VhColorTypeCMYK, {90, 80, 85, 70}));
    // c = 80, d = 20.
    struct Row
    {
        const char* name;
        VhVector in;
        double black;
    };
    // Half way, the gray is 50, so black drops by 30 * (50 - 20) / (80 - 20) = 15. In the first
    // row the gray is the smallest channel, 10, and black stays free. A black already under its
    // maximum is not raised. The -1 marks a colour with no black to check.
    const Row rows[] = {
        {"light", Vec(VhColorTypeCMYK, {10, 30, 19.9, 100}), 100},
        {"half way", Vec(VhColorTypeCMYK, {50, 60, 70, 100}), 85},
        {"dark", Vec(VhColorTypeCMYK, {90, 85, 95, 100}), 70},
        {"below maximum", Vec(VhColorTypeCMYK, {90, 85, 95, 60}), 60},
        {"three channels", Vec(VhColorTypeCMY, {90, 85, 95}), -1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhVector out;
        limit.LimitBlack(out, row.in);
        if (row.black < 0)
            ExpectNear(out, row.in, 0);
        else
        {
            EXPECT_NEAR(out.GetValue(3), row.black, 1e-12);
            EXPECT_EQ(out.GetValue(0), row.in.GetValue(0));
        }
    }
}

// Ink maximum sum 250, total 350; black 50 and gray 20 give the default weight
// 0.5 (1 - 0.5 * 0.8) = 0.3, the soft one 0.06 / 0.76, the strong one min(1, 2 * 0.5) = 1.
TEST(VhInkLimitTrafoTest, ModeChoosesTheTotalReductionWeight)
{
    struct Row
    {
        int32_t mode;
        double limit;
    };
    // The limit is 350 - 100 * weight, where 100 is the gap from the total to the ink maximum's
    // sum: 0.3 gives 320, 0.0789 gives 342.1 and 1 gives 250. Modes 0 and 1 differ in the balance
    // steps, which move ink but leave the sum alone.
    const Row rows[] = {
        {0, 320}, {1, 320}, {2, 350 - 100 * 0.06 / 0.76}, {3, 350 - 100 * 0.06 / 0.76}, {4, 250}};
    const VhVector in = Vec(VhColorTypeNCLR(6), {100, 100, 20, 50, 100, 100});
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.mode);
        VhInkLimitTrafo limit(350, Vec(VhColorTypeCMYK, {80, 70, 50, 50}));
        limit.SetMode(row.mode);
        VhVector out;
        limit.LimitTotal(out, in);
        EXPECT_NEAR(out.Sum(), row.limit, 1e-9);
        EXPECT_EQ(out.GetValue(3), 50.0);
    }
}

// The black weighting needs a black: with three channels the full total holds, with a fourth the
// darkest colours go down to the ink maximum's sum (180 here; the strong weight is 1 at gray 90).
TEST(VhInkLimitTrafoTest, BlackWeightingNeedsAFourthChannel)
{
    struct Row
    {
        const char* name;
        VhVector in;
        int32_t mode;
        double limit;
    };
    // The inks sum to 270, above the total of 250, so each row is limited. A fourth channel is
    // enough to switch the weighting on, even with a black of 0: 250 - (250 - 180) * 1 = 180.
    const Row rows[] = {
        {"three channels, strong weight", Vec(VhColorTypeCMY, {90, 90, 90}), 4, 250},
        {"three channels, default weight", Vec(VhColorTypeCMY, {90, 90, 90}), 0, 250},
        {"four channels, strong weight", Vec(VhColorTypeCMYK, {90, 90, 90, 0}), 4, 180},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhInkLimitTrafo limit(250, Vec(VhColorTypeCMYK, {60, 60, 60, 0}));
        limit.SetMode(row.mode);
        VhVector out;
        limit.LimitTotal(out, row.in);
        EXPECT_NEAR(out.Sum(), row.limit, 1e-9);
        EXPECT_NEAR(out.GetValue(0), out.GetValue(2), 1e-9);
    }
}

// The black weighting starts only with a total more than 0.1 above the ink maximum's sum (250):
// at 250.1 the total holds, at 250.2 the strong weight (1 for black 50) takes it down to 250.
TEST(VhInkLimitTrafoTest, WeightingStartsAboveTheInkMaximumSum)
{
    struct Row
    {
        double total;
        double limit;
    };
    const Row rows[] = {{250.1, 250.1}, {250.2, 250}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.total);
        VhInkLimitTrafo limit(row.total, Vec(VhColorTypeCMYK, {80, 70, 50, 50}));
        limit.SetMode(4);
        VhVector out;
        limit.LimitTotal(out, Vec(VhColorTypeCMYK, {100, 100, 20, 50}));
        EXPECT_NEAR(out.Sum(), row.limit, 1e-9);
    }
}

TEST(VhInkLimitTrafoTest, LimitInkSum)
{
    struct Row
    {
        const char* name;
        VhVector in;
        double limit;
        bool balance;
        VhVector expected;
        double tolerance;
    };
    // The inks other than black are scaled by (limit - black) / (their sum), for example (200 -
    // 100) / 200 = 0.5. With black 150 and limit 120 that would be -0.5, so the factor stops at 0.
    // The post-step uses the original gray times the factor, 50 * 0.5 = 25, and not the smallest
    // shifted channel, 26.5625.
    const Row rows[] = {
        {"within", Vec(VhColorTypeCMYK, {50, 50, 50, 50}), 200, true,
         Vec(VhColorTypeCMYK, {50, 50, 50, 50}), 1e-9},
        {"three channels", Vec(VhColorTypeCMY, {100, 100, 100}), 240, false,
         Vec(VhColorTypeCMY, {80, 80, 80}), 1e-9},
        {"black stays", Vec(VhColorTypeCMYK, {100, 50, 50, 100}), 200, false,
         Vec(VhColorTypeCMYK, {50, 25, 25, 100}), 1e-9},
        // The balance pre-step at g = 50 moves p = 25: (93.75, 53.125, 53.125) scaled by 0.5,
        // then the post-step at the scaled gray 25 moves back p = 18.75.
        {"balance", Vec(VhColorTypeCMYK, {100, 50, 50, 100}), 200, true,
         Vec(VhColorTypeCMYK, {46.875 + 18.75 / 4, 26.5625 - 18.75 / 8, 26.5625 - 18.75 / 8, 100}),
         1e-9},
        // Just over the limit nothing moves but the scaling.
        {"balance at the limit", Vec(VhColorTypeCMYK, {40, 50, 60, 50}), 199.999, true,
         Vec(VhColorTypeCMYK, {40, 50, 60, 50}), 1e-3},
        // A black above the limit cannot be reached; the other inks go to 0, not below.
        {"black above limit", Vec(VhColorTypeCMYK, {10, 20, 30, 150}), 120, false,
         Vec(VhColorTypeCMYK, {0, 0, 0, 150}), 1e-9},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        ExpectNear(VhLimitInkSum(row.in, row.limit, row.balance), row.expected, row.tolerance);
    }
}

TEST(VhInkLimitTrafoTest, RandomColoursKeepEveryLimit)
{
    struct Row
    {
        const char* name;
        double total;
        VhVector channelLimits;
        VhVector inkMax;
        int32_t mode;
    };
    const Row rows[] = {
        {"separation mode", 320, Vec(VhColorTypeCMYK, {98, 95, 100, 85}),
         Vec(VhColorTypeCMYK, {80, 70, 70, 75}), 3},
        {"default mode", 280, Vec(VhColorTypeCMYK, {100, 100, 100, 90}),
         Vec(VhColorTypeCMYK, {90, 85, 80, 75}), 1},
        {"strong weight", 300, Vec(VhColorTypeCMYK, {100, 90, 100, 100}),
         Vec(VhColorTypeCMYK, {70, 60, 60, 80}), 4},
    };
    // A fixed seed repeats the same colours on each run with the same standard library, so a
    // failure can be reproduced.
    std::mt19937 random(20261214);
    std::uniform_real_distribution<double> ink(0.0, 100.0);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhInkLimitTrafo limit(row.total, row.inkMax);
        limit.SetChannelLimits(row.channelLimits);
        limit.SetMode(row.mode);
        limit.SetColorType(VhColorTypeCMYK);
        const VhVector inkMax = limit.GetInkMax();
        for (int32_t i = 0; i < 10000; ++i)
        {
            const VhVector in =
                Vec(VhColorTypeCMYK, {ink(random), ink(random), ink(random), ink(random)});
            const VhVector out = limit.Apply(in);
            ASSERT_EQ(out.GetType(), VhColorTypeCMYK);
            EXPECT_LE(out.Sum(), row.total + 1e-9);
            for (int32_t c = 0; c < 4; ++c)
                EXPECT_LE(out.GetValue(c), row.channelLimits.GetValue(c));
            // Measured on the gray component of the output, not of the input. Scaling for the
            // total lowers that gray, and with these ink maxima a lower gray allows the same black
            // or more, so that step does not break the black rule.
            EXPECT_LE(out.GetValue(3), AllowedBlack(out.Min(0, 2), inkMax) + 1e-9);
            ExpectNear(limit.Apply(out), out, 1e-9);
            if (HasFailure()) return;
        }
    }
}

TEST(VhInkLimitTrafoTest, ScaledVariantScalesWhereClippingClips)
{
    VhScaledInkLimitTrafo scaled(400);
    scaled.SetChannelLimits(Vec(VhColorTypeCMYK, {80, 100, 100, 60}));
    VhInkLimitTrafo clipped(400, VhVector());
    clipped.SetChannelLimits(Vec(VhColorTypeCMYK, {80, 100, 100, 60}));
    struct Row
    {
        const char* name;
        VhVector in;
        VhVector scaled;
        VhVector clipped;
    };
    // Scaling multiplies by limit / 100 over the whole range: 50 * 0.8 = 40 and 90 * 0.6 = 54.
    // Clipping leaves 50, which is under 80, and cuts 90 to 60. The two agree at full ink.
    const Row rows[] = {
        {"full cyan", Vec(VhColorTypeCMYK, {100, 0, 0, 0}), Vec(VhColorTypeCMYK, {80, 0, 0, 0}),
         Vec(VhColorTypeCMYK, {80, 0, 0, 0})},
        {"half cyan", Vec(VhColorTypeCMYK, {50, 0, 0, 0}), Vec(VhColorTypeCMYK, {40, 0, 0, 0}),
         Vec(VhColorTypeCMYK, {50, 0, 0, 0})},
        {"black", Vec(VhColorTypeCMYK, {0, 20, 0, 90}), Vec(VhColorTypeCMYK, {0, 20, 0, 54}),
         Vec(VhColorTypeCMYK, {0, 20, 0, 60})},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        ExpectNear(scaled.Apply(row.in), row.scaled, 1e-9);
        ExpectNear(clipped.Apply(row.in), row.clipped, 1e-9);
    }
}

TEST(VhInkLimitTrafoTest, ScaledVariantKeepsTheTotal)
{
    VhScaledInkLimitTrafo limit(300);
    const VhVector full = limit.Apply(Vec(VhColorTypeCMYK, {100, 100, 100, 100}));
    EXPECT_NEAR(full.Sum(), 300.0, 1e-9);
    // Full ink lands on the variant's own ink maximum, which therefore sums to 300. Three full
    // inks without black reach 300 exactly and are not reduced.
    ExpectNear(full, limit.GetInkMax(), 1e-9);
    ExpectNear(limit.Apply(Vec(VhColorTypeCMYK, {100, 100, 100, 0})),
               Vec(VhColorTypeCMYK, {100, 100, 100, 0}), 1e-9);
    std::mt19937 random(5);
    std::uniform_real_distribution<double> ink(0.0, 100.0);
    for (int32_t i = 0; i < 500; ++i)
    {
        const VhVector out =
            limit.Apply(Vec(VhColorTypeCMYK, {ink(random), ink(random), ink(random), ink(random)}));
        ASSERT_LE(out.Sum(), 300.0 + 1e-9);
    }
}

TEST(VhInkLimitTrafoTest, ExtendedVariantLetsOutOfRangeValuesThrough)
{
    VhInkLimitExTrafo ex(250, VhVector());
    ExpectNear(ex.Apply(Vec(VhColorTypeCMYK, {-5, 50, 50, 50})),
               Vec(VhColorTypeCMYK, {-5, 50, 50, 50}), 0);
    // Limited to the total, cyan stays at or below 0 and so keeps its own value.
    const VhVector out = ex.Apply(Vec(VhColorTypeCMYK, {-5, 100, 100, 100}));
    EXPECT_EQ(out.GetValue(0), -5.0);
    EXPECT_LT(out.GetValue(1), 100.0);
    // The sum of 350 is above the total of 250, yet this CMY colour with a value out of range
    // comes back exactly as it was.
    const VhVector cmy = Vec(VhColorTypeCMY, {150, 100, 100});
    ExpectNear(ex.Apply(cmy), cmy, 0);

    // Clipped to the channel limit of 100, cyan keeps its value above the range.
    const VhVector limits = Vec(VhColorTypeCMYK, {100, 100, 100, 95});
    VhInkLimitExTrafo wide(400, VhVector());
    wide.SetChannelLimits(limits);
    VhInkLimitTrafo plain(400, VhVector());
    plain.SetChannelLimits(limits);
    // The sum is 210, well under 400, so the channel limits alone decide: the plain limiter clips
    // cyan to 100, the extended one returns 150.
    const VhVector over = Vec(VhColorTypeCMYK, {150, 20, 20, 20});
    EXPECT_EQ(wide.Apply(over).GetValue(0), 150.0);
    EXPECT_EQ(plain.Apply(over).GetValue(0), 100.0);
}

// VhErrorCodeOf gives the error code of the call, or 0 if there was none. The first checks share
// one object, so their order matters: LimitInk fails before a type is prepared, and once prepared
// for CMYK it still refuses CMY, since it does not prepare itself as Apply does.
TEST(VhInkLimitTrafoTest, Errors)
{
    VhInkLimitTrafo limit(300, VhVector());
    EXPECT_EQ(VhErrorCodeOf([&] { limit.SetColorType(VhColorTypeLab); }), VhWrongDataType);
    VhVector out;
    EXPECT_EQ(VhErrorCodeOf(
                  [&] {
                      limit.LimitInk(out, Vec(VhColorTypeCMYK, {1, 2, 3, 4}));
                  }),
              VhWrongDataType);
    limit.SetColorType(VhColorTypeCMYK);
    EXPECT_EQ(VhErrorCodeOf(
                  [&] {
                      limit.LimitInk(out, Vec(VhColorTypeCMY, {1, 2, 3}));
                  }),
              VhWrongDataType);
    EXPECT_EQ(VhErrorCodeOf([&] { limit.ClipChannels(out, VhVector(5, VhColorTypeNCLR(5))); }),
              VhIndexError);
    limit.SetChannelLimits(VhVector());
    EXPECT_EQ(VhErrorCodeOf(
                  [&] {
                      limit.Apply(Vec(VhColorTypeCMYK, {1, 2, 3, 4}));
                  }),
              VhDimMismatch);

    VhScaledInkLimitTrafo scaled(300);
    // 15 channels are accepted and 17 are refused for their number, while XYZ is refused for its
    // type.
    EXPECT_EQ(VhErrorCodeOf([&] { scaled.SetColorType(VhColorTypeNCLR(15)); }), 0);
    EXPECT_EQ(VhErrorCodeOf([&] { scaled.SetColorType(VhDeviceColorType(17)); }), VhDimMismatch);
    EXPECT_EQ(VhErrorCodeOf([&] { scaled.SetColorType(VhColorTypeXYZ); }), VhWrongDataType);
}
