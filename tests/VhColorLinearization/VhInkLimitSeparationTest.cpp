/*
 * Checks how CMY colours are separated into CMYK and joined again, with black generated by a
 * family of separation classes that share a base. The tests cover attaching an ink limit,
 * converting for a given black, choosing the black for each class, and the full way through
 * CMYToCMYK and CMYKToCMY. Each test first creates a FactorScope of 0.9, the e in the hand-worked
 * values, and keeps it until its end, since the expected numbers hold for that factor.
 */
#include "VhGlobalData.h"
#include "VhInkLimitSeparation.h"
#include "VhTestSupport.h"
#include "../VhColor/VhColorTestTools.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
const VhVector FullInk = Vec(VhColorTypeCMYK, {100, 100, 100, 100});
} // namespace

// A total counts as a limit at 280 and 300, but not at 0 or at 400, the sum of four full inks. In
// those two cases GetInkLimit returns null.
TEST(VhInkLimitSeparationTest, InkLimitsAttachOnlyForARealTotal)
{
    FactorScope factor(0.9);
    struct Row
    {
        const char* name;
        VhVector inkMax;
        double total;
        bool attached;
    };
    const Row rows[] = {
        {"no limit", FullInk, 400, false},
        {"zero", FullInk, 0, false},
        {"300", Vec(VhColorTypeCMYK, {90, 80, 80, 85}), 300, true},
        {"short ink maximum", Vec(VhColorTypeCMY, {50, 50, 50}), 280, true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhInkLimitSeparation sep(row.inkMax, row.total);
        ASSERT_EQ(sep.GetInkLimit() != nullptr, row.attached);
        double total = 0;
        const VhVector inkMax = sep.GetMaxInk(total);
        EXPECT_EQ(total, row.total);
        // An ink maximum without a black channel is replaced as a whole: nothing of (50, 50, 50)
        // survives, and GetMaxInk gives full ink in four channels.
        if (row.inkMax.GetSize() < 4)
        {
            ExpectNear(inkMax, FullInk, 0);
            ExpectNear(sep.GetInkMaxCMY(), Vec(VhColorTypeCMY, {100, 100, 100}), 1e-12);
        }
        if (!row.attached) continue;
        // The limit is prepared for CMYK as soon as it is set, not on first use.
        ExpectNear(sep.GetInkLimit()->GetChannelLimits(),
                   Vec(VhColorTypeCMYK, {100, 100, 100, inkMax.GetValue(3)}), 0);
        EXPECT_EQ(sep.GetInkLimit()->GetTotalLimit(), row.total);
        EXPECT_EQ(sep.GetInkLimit()->GetMode(), 3);
        VhVector cmyk;
        sep.CMYToCMYK(cmyk, Vec(VhColorTypeCMY, {100, 100, 100}));
        EXPECT_LE(cmyk.Sum(), row.total + 1e-9);
    }
    // Setting a total of 400 on an object that already has a limit must drop it, not leave the one
    // for 300 in force.
    VhInkLimitSeparation sep(FullInk, 300);
    sep.SetInkLimits(FullInk, 400);
    EXPECT_EQ(sep.GetInkLimit(), nullptr);
}

// Worked by hand from the product-removal rule with e = 0.9: out = cmyk (1 - 0.9 k) + 0.9 K -
// 0.1 (1 - k) P, P = C M Y / 10000; for (50, 50, 50, 50) that is 27.5 + 45 - 0.625.
TEST(VhInkLimitSeparationTest, DecomposeRemovesTheProduct)
{
    FactorScope factor(0.9);
    VhInkLimitSeparation sep(FullInk, 400);
    struct Row
    {
        const char* name;
        VhVector cmyk;
        VhVector cmy;
    };
    // With no black the product term alone acts: P = 50 * 40 * 20 / 10000 = 4, so each channel
    // loses 0.4. With black alone P is 0 and 0.9 * 50 = 45 remains. Full ink gives 10 + 90 = 100,
    // as the factor 1 - k removes the product term.
    const Row rows[] = {
        {"full", FullInk, Vec(VhColorTypeCMY, {100, 100, 100})},
        {"no black", Vec(VhColorTypeCMYK, {50, 40, 20, 0}),
         Vec(VhColorTypeCMY, {50 - 0.4, 40 - 0.4, 20 - 0.4})},
        {"black only", Vec(VhColorTypeCMYK, {0, 0, 0, 50}), Vec(VhColorTypeCMY, {45, 45, 45})},
        {"mixed", Vec(VhColorTypeCMYK, {50, 50, 50, 50}),
         Vec(VhColorTypeCMY, {71.875, 71.875, 71.875})},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhVector cmy;
        sep.DecomposeCMYK(cmy, row.cmyk);
        ExpectNear(cmy, row.cmy, 1e-9);
        // Composition takes the black given and finds the same CMYK again.
        VhVector cmyk;
        sep.ComposeCMYK(cmyk, row.cmy, row.cmyk.GetValue(3));
        ExpectNear(cmyk, row.cmyk, 1e-9);
    }
}

TEST(VhInkLimitSeparationTest, BlackByClass)
{
    FactorScope factor(0.9);
    // Hand-worked values; u is the gray share after the start, w = (u / e) / (1 - u + u / e).
    const auto w = [](double u) { return (u / 0.9) / (1 - u + u / 0.9); };
    // The curve w runs from 0 at u = 0 to 1 at u = 1 and lies above u in between: w(0.5) = 0.5556
    // / 1.0556 = 0.5263, so gray 50 takes a black of 52.63 and not 50.
    struct Row
    {
        const char* name;
        VhObjectPtr<VhColorSeparationBase> sep;
        VhVector cmy;
        double black;
    };
    const VhVector gray50 = Vec(VhColorTypeCMY, {50, 50, 50});
    // Unequal channels tell the two UCR forms apart: mn md^2 is 0.2 * 0.25 = 0.05, mn mx md is 0.2
    // * 0.8 * 0.5 = 0.08. On a gray both are the third power.
    const VhVector colourful = Vec(VhColorTypeCMY, {20, 50, 80});
    // In the first row the smallest channel allows 45 / 0.9 = 50 of black, and 90 percent of that
    // is 45. At width 0 black fades by 1 - 2 d^2, with d the distance from min(C, M) to the
    // largest channel: 0.02 is left at d = 0.7, nothing at 0.71. PreferK takes the smaller of its
    // 40 and the most the colour allows, 55.6 at gray 50 but 11.1 at gray 10.
    const Row rows[] = {
        {"ink limit: Kmax times the maximum",
         VhObjectPtr<VhColorSeparationBase>(
             new VhInkLimitSeparation(Vec(VhColorTypeCMYK, {100, 100, 100, 90}), 400), true),
         Vec(VhColorTypeCMY, {45, 50, 60}), 45},
        {"GCRMax: from the lightest grays",
         VhObjectPtr<VhColorSeparationBase>(new VhGCRSeparation(FullInk, 1, 0, 100, 400), true),
         gray50, 100 * w(0.5)},
        {"UCR: gray to the third power",
         VhObjectPtr<VhColorSeparationBase>(new VhGCRSeparation(FullInk, 3, 0, 100, 400), true),
         gray50, 100 * w(0.125)},
        {"UCR on a colourful colour: mn md^2",
         VhObjectPtr<VhColorSeparationBase>(new VhGCRSeparation(FullInk, 3, 0, 100, 400), true),
         colourful, 100 * w(0.2 * 0.25)},
        {"smooth UCR: mn mx md",
         VhObjectPtr<VhColorSeparationBase>(new VhSmoothSeparation(FullInk, 3, 0, 100, 400), true),
         colourful, 100 * w(0.2 * 0.4)},
        {"start 100: never black",
         VhObjectPtr<VhColorSeparationBase>(new VhGCRSeparation(FullInk, 1, 100, 100, 400), true),
         Vec(VhColorTypeCMY, {100, 100, 100}), 0},
        // Width 0: black goes where the largest channel lies 70.7 points above min(C, M).
        {"width 0, 71 points",
         VhObjectPtr<VhColorSeparationBase>(new VhGCRSeparation(FullInk, 1, 0, 0, 400), true),
         Vec(VhColorTypeCMY, {19, 19, 90}), 0},
        {"width 0, 70 points",
         VhObjectPtr<VhColorSeparationBase>(new VhGCRSeparation(FullInk, 1, 0, 0, 400), true),
         Vec(VhColorTypeCMY, {20, 20, 90}), 100 * w(0.2) * (1 - 2 * 0.49)},
        {"width 100 keeps it",
         VhObjectPtr<VhColorSeparationBase>(new VhGCRSeparation(FullInk, 1, 0, 100, 400), true),
         Vec(VhColorTypeCMY, {19, 19, 90}), 100 * w(0.19)},
        {"MaxK without start: min / e",
         VhObjectPtr<VhColorSeparationBase>(new VhMaxKSeparation(FullInk, 400, 0), true),
         Vec(VhColorTypeCMY, {30, 50, 70}), 30 / 0.9},
        {"MaxK on paper",
         VhObjectPtr<VhColorSeparationBase>(new VhMaxKSeparation(FullInk, 400, 0), true),
         Vec(VhColorTypeCMY, {0, 50, 70}), 0},
        {"MuchK: full black at full CMY",
         VhObjectPtr<VhColorSeparationBase>(new VhMuchKSeparation(FullInk, 400, 0), true),
         Vec(VhColorTypeCMY, {100, 100, 100}), 100},
        // The ink maximum (90, 90, 90, 100) has the CMY equivalent 99 in every channel, so at 90
        // the black is 90 / 0.9 * 0.99 = 99; at 95 it is half way from there to 100.
        {"MuchK above 90",
         VhObjectPtr<VhColorSeparationBase>(
             new VhMuchKSeparation(Vec(VhColorTypeCMYK, {90, 90, 90, 100}), 400, 0), true),
         Vec(VhColorTypeCMY, {95, 95, 95}), 99.5},
        {"LinK: 0.45 (mx md)^2 + 0.55 mn",
         VhObjectPtr<VhColorSeparationBase>(new VhLinearKSeparation(FullInk, 0, 100, 400), true),
         gray50, 100 * (0.45 * 0.0625 + 0.55 * 0.5)},
        {"PreferK within range",
         VhObjectPtr<VhColorSeparationBase>(new VhPreferKSeparation(FullInk, 40, 400), true),
         gray50, 40},
        {"PreferK above the maximum",
         VhObjectPtr<VhColorSeparationBase>(new VhPreferKSeparation(FullInk, 40, 400), true),
         Vec(VhColorTypeCMY, {10, 10, 10}), 10 / 0.9},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(row.sep->GetBlack(row.cmy), row.black, 1e-9);
    }
}

TEST(VhInkLimitSeparationTest, GCRBlackRisesAlongTheGrayAxis)
{
    FactorScope factor(0.9);
    VhGCRSeparation sep(FullInk, 1, 0, 100, 400);
    // Starting from 0 makes the first step, gray 5, require some black already; the strict
    // comparison allows no two steps with equal black.
    double previous = 0;
    for (double g = 5; g <= 100; g += 5)
    {
        const double black = sep.GetBlack(Vec(VhColorTypeCMY, {g, g, g}));
        EXPECT_GT(black, previous) << g;
        previous = black;
    }
    VhGCRSeparation late(FullInk, 2, 40, 100, 400);
    EXPECT_EQ(late.GetBlack(Vec(VhColorTypeCMY, {30, 30, 30})), 0.0);
    EXPECT_GT(late.GetBlack(Vec(VhColorTypeCMY, {80, 80, 80})), 0.0);
}

TEST(VhInkLimitSeparationTest, Parameters)
{
    FactorScope factor(0.9);
    // The black start is not an argument here but follows from the ink maximum: 62 with a black of
    // 90, and 80 if the maximum has three channels.
    VhMinKSeparation minK(Vec(VhColorTypeCMYK, {80, 70, 70, 90}), 400);
    EXPECT_EQ(minK.GetBlackStart(), 62.0);
    EXPECT_EQ(minK.GetStrength(), 0.0);
    EXPECT_EQ(minK.GetBlackWidth(), 0.0);
    EXPECT_EQ(VhMinKSeparation(Vec(VhColorTypeCMY, {80, 70, 70}), 400).GetBlackStart(), 80.0);
    VhMaxKSeparation maxK(FullInk, 400, 30);
    EXPECT_EQ(maxK.GetBlackStart(), 30.0);
    EXPECT_EQ(maxK.GetBlackWidth(), 100.0);
    VhGCRSeparation gcr(FullInk, 2, 10, 20, 400);
    gcr.SetStrength(1.5);
    gcr.SetBlackStart(15);
    gcr.SetBlackWidth(25);
    EXPECT_EQ(gcr.GetStrength(), 1.5);
    EXPECT_EQ(gcr.GetBlackStart(), 15.0);
    EXPECT_EQ(gcr.GetBlackWidth(), 25.0);
    VhPreferKSeparation preferK(FullInk, 40, 400);
    preferK.SetPreferredBlack(55);
    EXPECT_EQ(preferK.GetPreferredBlack(), 55.0);
}

// Full CMY prints as the ink maximum; the compression towards it is undone on the way back.
TEST(VhInkLimitSeparationTest, CompressionTowardsTheInkMaximum)
{
    FactorScope factor(0.9);
    const VhVector inkMax = Vec(VhColorTypeCMYK, {80, 70, 70, 90});
    VhInkLimitSeparation sep(inkMax, 400);
    VhVector cmyk, back;
    sep.CMYToCMYK(cmyk, Vec(VhColorTypeCMY, {100, 100, 100}));
    ExpectNear(cmyk, inkMax, 1e-9);
    // The colours include one with no cyan, where no black can be taken out, and full CMY, which
    // lands on the ink maximum itself.
    for (const VhVector& cmy :
         {Vec(VhColorTypeCMY, {50, 50, 50}), Vec(VhColorTypeCMY, {30, 60, 90}),
          Vec(VhColorTypeCMY, {100, 100, 100}), Vec(VhColorTypeCMY, {0, 40, 70})})
    {
        sep.CMYToCMYK(cmyk, cmy);
        sep.CMYKToCMY(back, cmyk);
        ExpectNear(back, cmy, 1e-6);
    }
    // With an ink maximum of 0 in each channel the compression cannot be undone, which is reported
    // as VhDivZero. A CMY input with two channels ends in VhIndexError.
    VhInkLimitSeparation empty(Vec(VhColorTypeCMYK, {0, 0, 0, 0}), 400);
    EXPECT_EQ(VhErrorCodeOf([&] { empty.CMYKToCMY(back, FullInk); }), VhDivZero);
    EXPECT_EQ(VhErrorCodeOf([&] { sep.CMYToCMYK(back, Vec(0, {1, 2})); }), VhIndexError);
}
