/*
 * Checks how a separation name or number turns into a separation object, and the arithmetic around
 * it that keeps ink sums and ink limits consistent. The first tests go through the factory and
 * look at the class, the parameters and the reference count of what comes back, or at the error
 * for a bad name. The next ones feed tables of vectors to the two ink helpers, with results worked
 * out by hand. The last one composes CMYK from CMY and decomposes it again over a grid, so it ties
 * the black limits of a separation to its two conversions.
 */
#include "VhGlobalData.h"
#include "VhInkLimitSeparation.h"
#include "VhSeparationByName.h"
#include "VhTestSupport.h"
#include "../VhColor/VhColorTestTools.h"

#include <gtest/gtest.h>

#include <typeindex>
#include <vector>

namespace
{
// The factory returns a raw pointer that already carries one reference. Passing true makes the
// smart pointer take that reference over instead of adding its own, which is why the count is
// expected to be 1 below. The fixed 20 comes back as the black start of the GCR classes and as the
// preferred black of PreferK.
VhObjectPtr<VhColorSeparationBase> Create(const char* name, const VhVector& inkMax,
                                          double total = 400)
{
    return VhObjectPtr<VhColorSeparationBase>(CreateSeparationByName(name, inkMax, 20, 60, total),
                                              true);
}

// These limits add up to 355, more than the total of 300 used with them below. The ink limit
// classes must still report both numbers as given, so the factory may not scale the limits to the
// total.
const VhVector InkMax = Vec(VhColorTypeCMYK, {90, 85, 85, 95});
} // namespace

TEST(VhSeparationByNameTest, NamesGiveTheirClassAndParameters)
{
    struct Row
    {
        const char* name;
        std::type_index type;
        double strength; // -1 where the class has none
    };
    // A plain number is a strength with either a comma or a point as decimal sign, so "2,5" and
    // "2.5" both give 2.5. A minus sign selects the smooth class and the strength is the absolute
    // value: "-1" gives VhSmoothSeparation with 1. "Auto" is the same as "GCRSmooth" here.
    const Row rows[] = {
        {"UCR", typeid(VhGCRSeparation), 3},
        {"GCR", typeid(VhGCRSeparation), 2},
        {"GCR2", typeid(VhGCRSeparation), 1.5},
        {"GCRMax", typeid(VhGCRSeparation), 1},
        {"UCRSmooth", typeid(VhSmoothSeparation), 3},
        {"GCRSmooth", typeid(VhSmoothSeparation), 2},
        {"GCR2Smooth", typeid(VhSmoothSeparation), 1.5},
        {"GCRMaxSmooth", typeid(VhSmoothSeparation), 1},
        {"Auto", typeid(VhSmoothSeparation), 2},
        {"LinK", typeid(VhLinearKSeparation), -1},
        {"PreferK", typeid(VhPreferKSeparation), -1},
        {"InkLimit", typeid(VhInkLimitSeparation), -1},
        {"NoK", typeid(VhNoKSeparation), -1},
        {"MinK", typeid(VhMinKSeparation), 0},
        {"MaxK", typeid(VhMaxKSeparation), 0},
        {"MuchK", typeid(VhMuchKSeparation), 0},
        {"FullUCR", typeid(VhFullUCRSeparation), -1},
        {"RGB", typeid(VhRGBSeparation), -1},
        {"3", typeid(VhGCRSeparation), 3},
        {"2,5", typeid(VhGCRSeparation), 2.5},
        {"2.5", typeid(VhGCRSeparation), 2.5},
        {"-1", typeid(VhSmoothSeparation), 1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const auto sep = Create(row.name, InkMax, 300);
        ASSERT_NE(sep.Get(), nullptr);
        // Dereferencing matters: typeid of the object gives its dynamic class, so a derived class
        // returned in place of its base is noticed, which the dynamic_casts below would let
        // through.
        EXPECT_EQ(std::type_index(typeid(*sep)), row.type);
        EXPECT_EQ(sep->GetRefCount(), 1);
        // The cast also succeeds for classes derived from VhGCRSeparation, so their rows are
        // checked here too. A strength of -1 skips the block, while 0 is a real expected value.
        if (auto* gcr = dynamic_cast<VhGCRSeparation*>(sep.Get()); gcr && row.strength >= 0)
        {
            EXPECT_EQ(gcr->GetStrength(), row.strength);
            // MinK is left out because its black start is not expected to be the 20 handed in.
            if (row.type != typeid(VhMinKSeparation))
            {
                EXPECT_EQ(gcr->GetBlackStart(), 20.0);
            }
        }
        // GetMaxInk returns the channel limits and writes the total through its argument. A
        // tolerance of 0 demands the very numbers that were passed in.
        if (auto* limited = dynamic_cast<VhInkLimitSeparation*>(sep.Get()))
        {
            double total = 0;
            ExpectNear(limited->GetMaxInk(total), InkMax, 0);
            EXPECT_EQ(total, 300.0);
        }
    }
    const auto preferK = Create("PreferK", InkMax);
    EXPECT_EQ(dynamic_cast<VhPreferKSeparation&>(*preferK).GetPreferredBlack(), 20.0);
    // For "RGB" the vector argument is not a set of ink limits: it carries the RGB colour of
    // black, which must come back unchanged.
    const auto rgb = Create("RGB", Vec(VhColorTypeRGB, {30, 30, 40}));
    ExpectNear(dynamic_cast<VhRGBSeparation&>(*rgb).GetBlackRGB(),
               Vec(VhColorTypeRGB, {30, 30, 40}), 0);
}

TEST(VhSeparationByNameTest, NoneAndUnknownNames)
{
    EXPECT_EQ(CreateSeparationByName("", InkMax, 0, 100, 400), nullptr);
    // "None" is a valid request for no separation and gives a null pointer without an error.
    // Callers therefore have to tell null from a failure, which throws.
    EXPECT_EQ(CreateSeparationByName("None", InkMax, 0, 100, 400), nullptr);
    // Names are case sensitive, so "none" fails although "None" is accepted. Numbers must be
    // finite and not zero, in both decimal notations.
    for (const char* name : {"gcr", "ucr", "auto", "none", "0", "0,0", "abc", "nan", "inf"})
    {
        SCOPED_TRACE(name);
        // Release is reached only if the factory returns instead of throwing; it then gives back
        // the reference that no smart pointer holds here.
        const VhError error =
            VhErrorOf([&] { CreateSeparationByName(name, InkMax, 0, 100, 400)->Release(); });
        EXPECT_EQ(error.GetCode(), VhArgErr);
        // The message has to quote the rejected name, so that a user can see which setting was
        // wrong.
        EXPECT_NE(std::string(error.GetText()).find(name), std::string::npos);
    }
}

// "UCR" and "3" make the same separation: the same black and the same CMYK everywhere.
TEST(VhSeparationByNameTest, WordAndNumberAgree)
{
    const auto word = Create("UCR", InkMax, 300);
    const auto number = Create("3", InkMax, 300);
    // Five steps per channel give 125 colours, including paper and the full overprint. The
    // comparison is exact, since both objects should run the same code with the same strength.
    for (double c = 0; c <= 100; c += 25)
        for (double m = 0; m <= 100; m += 25)
            for (double y = 0; y <= 100; y += 25)
            {
                const VhVector cmy = Vec(VhColorTypeCMY, {c, m, y});
                VhVector a, b;
                word->CMYToCMYK(a, cmy);
                number->CMYToCMYK(b, cmy);
                ExpectNear(a, b, 0);
            }
}

TEST(VhSeparationByNameTest, AdjustInkSum)
{
    struct Row
    {
        const char* name;
        VhVector in;
        double target;
        VhVector expected;
    };
    // 80 + 70 + 70 + 90 is 310, 30 above the target of 280. Black keeps its 90, so the colours
    // alone go from 220 to 190 and cyan becomes 80 * 190 / 220, about 69.09.
    const double f = (220.0 - 30.0) / 220.0;
    // Below the target the three move towards 100: D = 300 - 130 = 170 shrinks by 30.
    const double g = 140.0 / 170.0;
    // When a colour channel is already above 100, the largest one is the ceiling instead: with
    // 120, 40, 40 the distances are 0 + 80 + 80 = 160, they shrink by 30 to 130, and the two lower
    // channels end at 120 - 65 = 55. If scaling or moving has nothing to work on, all channels
    // share the difference evenly: 340 to 360 adds 5 to each of four. The result is not clipped,
    // so 90 to 80 leaves -2.5 in the empty colours.
    const Row rows[] = {
        {"scale down", Vec(VhColorTypeCMYK, {80, 70, 70, 90}), 280,
         Vec(VhColorTypeCMYK, {80 * f, 70 * f, 70 * f, 90})},
        {"move up", Vec(VhColorTypeCMYK, {50, 40, 40, 0}), 160,
         Vec(VhColorTypeCMYK, {100 - 50 * g, 100 - 60 * g, 100 - 60 * g, 0})},
        {"move up past 100", Vec(VhColorTypeCMYK, {120, 40, 40, 0}), 230,
         Vec(VhColorTypeCMYK, {120, 120 - 80 * 130.0 / 160, 120 - 80 * 130.0 / 160, 0})},
        {"move up past 100 in magenta", Vec(VhColorTypeCMYK, {40, 120, 40, 0}), 230,
         Vec(VhColorTypeCMYK, {120 - 80 * 130.0 / 160, 120, 120 - 80 * 130.0 / 160, 0})},
        {"move up past 100 in yellow", Vec(VhColorTypeCMYK, {40, 40, 120, 0}), 230,
         Vec(VhColorTypeCMYK, {120 - 80 * 130.0 / 160, 120 - 80 * 130.0 / 160, 120, 0})},
        // Below 100 the three move towards 100, not towards their largest.
        {"move up below 100", Vec(VhColorTypeCMYK, {40, 40, 90, 0}), 200,
         Vec(VhColorTypeCMYK,
             {100 - 60 * 100.0 / 130, 100 - 60 * 100.0 / 130, 100 - 10 * 100.0 / 130, 0})},
        {"full CMY: even share", Vec(VhColorTypeCMYK, {100, 100, 100, 40}), 360,
         Vec(VhColorTypeCMYK, {105, 105, 105, 45})},
        {"no CMY: even share", Vec(VhColorTypeCMYK, {0, 0, 0, 90}), 80,
         Vec(VhColorTypeCMYK, {-2.5, -2.5, -2.5, 87.5})},
        {"two channels scale", Vec(0, {30, 10}), 20, Vec(0, {15, 5})},
        {"two empty channels", Vec(0, {0, 0}), 20, Vec(0, {10, 10})},
        {"empty", VhVector(), 100, VhVector()},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const VhVector out = VhAdjustInkSum(row.in, row.target);
        ExpectNear(out, row.expected, 1e-9);
        // An empty vector comes back empty and cannot reach the target, so its sum is not
        // compared.
        if (row.in.GetSize() > 0)
        {
            EXPECT_NEAR(out.Sum(), row.target, 1e-9);
        }
    }
}

TEST(VhSeparationByNameTest, NormalizeInkMax)
{
    struct Row
    {
        const char* name;
        VhVector in;
        double total;
        bool round;
        VhVector expected;
        double expectedTotal;
    };
    // A total of 0 asks for a computed one: the sum of the limits, but at least 300, so four times
    // 50 gives 300 and the first row gives 326.6. That row also shows the rounding: 85 + 75 + 75 +
    // 90 = 325 is two short of 327, so the first two channels gain one each. The fifth channel is
    // cleared and does not count in the sum, and the total itself stays unrounded.
    const Row rows[] = {
        {"rounded up by units", Vec(0, {85.4, 75.4, 75.4, 90.4, 12}), 0, true,
         Vec(0, {86, 76, 75, 90, 0}), 326.6},
        {"light ink maximum", Vec(VhColorTypeCMYK, {50, 50, 50, 50}), 0, false,
         Vec(VhColorTypeCMYK, {50, 50, 50, 50}), 300},
        {"above the total", Vec(VhColorTypeCMYK, {80, 70, 70, 90}), 280, false,
         Vec(VhColorTypeCMYK, {80 * 190.0 / 220, 70 * 190.0 / 220, 70 * 190.0 / 220, 90}), 280},
        // 79.6 + 69.5 + 69.5 = 218.6 rounds to 80 + 70 + 70 = 220 against 219: cyan loses one.
        {"rounded down by units", Vec(VhColorTypeCMY, {79.6, 69.5, 69.5}), 300, true,
         Vec(VhColorTypeCMY, {79, 70, 70}), 300},
        // A profiler's black point a little above full ink must not round to 101.
        {"channels above 100", Vec(VhColorTypeCMYK, {100.6, 48.9, 49.8, 100.2}), 0, true,
         Vec(VhColorTypeCMYK, {100, 49, 50, 100}), 300},
        // 298.8 rounds to 299 against 298: cyan is full, so magenta takes the unit.
        {"no unit above full ink", Vec(VhColorTypeCMYK, {100, 49.4, 49.4, 100}), 0, true,
         Vec(VhColorTypeCMYK, {100, 50, 49, 100}), 300},
        // 1.5 rounds to 2 against 3: cyan is empty, so magenta gives the unit.
        {"no unit below no ink", Vec(VhColorTypeCMYK, {0, 0.5, 0.5, 0.5}), 0, true,
         Vec(VhColorTypeCMYK, {0, 0, 1, 1}), 300},
        {"negative channel", Vec(VhColorTypeCMYK, {-3, 50, 50, 50}), 0, false,
         Vec(VhColorTypeCMYK, {0, 50, 50, 50}), 300},
        // Scaling the colours cannot reach a total below black: black comes down as well.
        {"black above the total", Vec(VhColorTypeCMYK, {20, 10, 10, 100}), 80, false,
         Vec(VhColorTypeCMYK, {0, 0, 0, 80}), 80},
        {"black alone above the total", Vec(VhColorTypeCMYK, {0, 0, 0, 100}), 80, true,
         Vec(VhColorTypeCMYK, {0, 0, 0, 80}), 80},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // The limits and the total are both changed in place, so each row works on copies and its
        // inputs stay as written.
        VhVector v(row.in);
        double total = row.total;
        VhNormalizeInkMax(v, total, row.round);
        ExpectNear(v, row.expected, 1e-9);
        EXPECT_NEAR(total, row.expectedTotal, 1e-9);
    }
}

// The base and every separation made by name without an ink limit, for every black from the
// least to the most the colour allows. At the least black the largest channel is exactly 100;
// half a point below it the composition has to clip, so the way back fails: this checks the
// choice among the roots of the quadratic and cubic independently of how they were found.
TEST(VhSeparationByNameTest, DecomposeInvertsComposeOnCMYGrid)
{
    FactorScope factor(0.9);
    // Full limits with a total of 400 can never cut an ink, so whatever is lost on the way back
    // comes from the conversion itself.
    const VhVector fullInk = Vec(VhColorTypeCMYK, {100, 100, 100, 100});
    std::vector<VhObjectPtr<VhColorSeparationBase>> seps = {
        VhObjectPtr<VhColorSeparationBase>(new VhColorSeparationBase(0, VhColorTypeCMYK), true)};
    // Twenty names with two black starts each, plus the base class above, make 41 separations,
    // each run over 11 * 11 * 11 = 1331 colours.
    for (const char* name :
         {"UCR",          "GCR",  "GCR2",    "GCRMax",   "UCRSmooth", "GCRSmooth", "GCR2Smooth",
          "GCRMaxSmooth", "LinK", "PreferK", "InkLimit", "NoK",       "MinK",      "MaxK",
          "MuchK",        "Auto", "FullUCR", "RGB",      "1.7",       "-2.2"})
        for (double start : {0.0, 20.0})
            seps.emplace_back(CreateSeparationByName(name, fullInk, start, 60, 400), true);
    int32_t between = 0;
    for (const auto& sep : seps)
        for (int32_t c = 0; c <= 100; c += 10)
            for (int32_t m = 0; m <= 100; m += 10)
                for (int32_t y = 0; y <= 100; y += 10)
                {
                    const VhVector cmy = Vec(VhColorTypeCMY, {double(c), double(m), double(y)});
                    SCOPED_TRACE(testing::Message()
                                 << typeid(*sep).name() << " cmy " << c << " " << m << " " << y);
                    const double low = sep->GetMinBlack(cmy);
                    const double high = sep->GetMaxBlack(cmy);
                    // The range of possible black must be ordered and lie within 0 to 100 before
                    // it is sampled. The separation's own black is held only against the upper
                    // end, with a little slack for rounding.
                    ASSERT_LE(0.0, low);
                    ASSERT_LE(low, high);
                    ASSERT_LE(high, 100.0);
                    ASSERT_LE(sep->GetBlack(cmy), high + 1e-12);
                    VhVector cmyk, back;
                    for (int32_t step = 0; step <= 4; ++step)
                    {
                        // Five blacks from one end of the range to the other: a range of 20 to 60
                        // gives 20, 30, 40, 50 and 60. When both ends are equal, the same black is
                        // tried five times.
                        sep->ComposeCMYK(cmyk, cmy, low + (high - low) * step / 4.0);
                        sep->DecomposeCMYK(back, cmyk);
                        ExpectNear(back, cmy, 1e-6);
                    }
                    // Going below the least black makes sense only if it is above 0, and colours
                    // with a single possible black are skipped as well.
                    if (!(low > 0.0 && low < high)) continue;
                    ++between;
                    sep->ComposeCMYK(cmyk, cmy, low);
                    // Max(0, 2) looks at the three colours and leaves out black, which is the
                    // fourth channel.
                    EXPECT_NEAR(cmyk.Max(0, 2), 100.0, 1e-6);
                    sep->ComposeCMYK(cmyk, cmy, low - 0.5);
                    sep->DecomposeCMYK(back, cmyk);
                    EXPECT_GT(back.MaxAbsDifference(cmy), 1e-3);
                    // Stops at the first failing colour that gets this far, because one broken
                    // formula would otherwise report thousands of grid points.
                    if (HasFailure()) return;
                }
    // Guards against a test that checks nothing: if the least black were 0 everywhere, the lines
    // after the skip would not run and would not fail either.
    EXPECT_GT(between, 1000);
}
