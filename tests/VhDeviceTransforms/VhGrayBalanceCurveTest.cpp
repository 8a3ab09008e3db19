/*
 * Checks the gray balance curves against published values, a file of reference numbers and
 * formulas recomputed in the tests. A curve turns a tone into an aim luminance between paper and
 * dark end, into the magenta and yellow that balance a cyan, and into an aim colour. Checks shared
 * by the curves run over one list through the base class, and those that differ use the concrete
 * classes. The aim colour tests rebuild the luminance first and then the tint, so an error in a
 * correction also shows there.
 */
#include "VhGrayBalanceCurve.h"

#include "VhColors.h"
#include "VhError.h"
#include "VhObjectPtr.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
struct CurveKind
{
    const char* name;
    VhObjectPtr<VhGrayBalanceCurveBase> curve;
};

// Each call creates new curve objects, so tests share no instance through this list.
std::vector<CurveKind> AllCurves()
{
    return {
        {"G7", VhObjectPtr<VhGrayBalanceCurveBase>(new VhG7Curve, true)},
        {"TR 015", VhObjectPtr<VhGrayBalanceCurveBase>(new VhTR015Curve, true)},
        {"TR 015 legacy", VhObjectPtr<VhGrayBalanceCurveBase>(new VhTR015LegacyCurve, true)},
    };
}

// CIE L* of Y on the scale of a white with Y = 100.
double Lightness(double y)
{
    const double t = y / 100.0;
    // At t = (6/29)^3 both branches give 6/29, so the curve has no jump there. At y = 0 the
    // straight branch gives 116 * 4 / 29 - 16 = 0.
    const double delta = 6.0 / 29.0;
    const double f =
        t > delta * delta * delta ? std::cbrt(t) : t / (3 * delta * delta) + 4.0 / 29.0;
    return 116.0 * f - 16.0;
}

const VhVector Paper(3, VhColorTypeLab, 95.0, 1.0, -4.0);
const VhVector Black(3, VhColorTypeLab, 18.0, 2.0, 3.0);
} // namespace

TEST(VhGrayBalanceCurveTest, G7CorrectionsMatchThePublishedValuesAndNumpy)
{
    struct Row
    {
        double tone;
        double grey;
        double black;
    };
    // The values are given to three decimals, so the tolerance is half a unit of the last digit.
    // Both ends have no correction.
    const Row rows[] = {
        {25, 20.949, 15.934}, {50, 24.32, 19.421}, {75, 16.537, 14.028}, {0, 0, 0}, {100, 0, 0}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.tone);
        EXPECT_NEAR(VhG7Correction(row.tone), row.grey, 5e-4);
        EXPECT_NEAR(VhG7CorrectionBlack(row.tone), row.black, 5e-4);
    }

    // tests/data/color/g7_corrections.txt: the same formulas evaluated by numpy.
    std::ifstream in(VH_TEST_DATA_DIR "/color/g7_corrections.txt");
    std::string line;
    int32_t count = 0;
    while (std::getline(in, line))
    {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        double tone = 0.0;
        double grey = 0.0;
        double black = 0.0;
        fields >> tone >> grey >> black;
        EXPECT_NEAR(VhG7Correction(tone), grey, 1e-12) << tone;
        EXPECT_NEAR(VhG7CorrectionBlack(tone), black, 1e-12) << tone;
        ++count;
    }
    // A file that cannot be opened just ends the loop at once, so this count is what reports
    // missing or shortened data.
    EXPECT_EQ(count, 41);
}

TEST(VhGrayBalanceCurveTest, AimLuminanceRunsFromPaperToTheDarkEnd)
{
    for (const CurveKind& kind : AllCurves())
    {
        SCOPED_TRACE(kind.name);
        // The arguments are tone, dark end and paper, so tone 0 must return 88 and tone 100 must
        // return 3.5.
        EXPECT_NEAR(kind.curve->AimLuminance(0.0, 3.5, 88.0), 88.0, 1e-9);
        // The published constants end at 100 percent only to their last digit.
        EXPECT_NEAR(kind.curve->AimLuminance(100.0, 3.5, 88.0), 3.5, 1e-3);
        EXPECT_NEAR(kind.curve->AimLuminanceBlack(0.0, 2.0, 88.0), 88.0, 1e-9);
        EXPECT_NEAR(kind.curve->AimLuminanceBlack(100.0, 2.0, 88.0), 2.0, 1e-3);
        // Starting from the paper value makes the first step count too: each 5 percent of tone has
        // to darken the aim strictly.
        double last = 88.0;
        for (int32_t tone = 5; tone <= 100; tone += 5)
        {
            const double y = kind.curve->AimLuminance(tone, 3.5, 88.0);
            EXPECT_LT(y, last) << tone;
            last = y;
        }
    }
    // G7 prints the corrected tone linearly in Y.
    VhG7Curve g7;
    // The corrected tone is 74.32 and the span 88 - 3.5 = 84.5, so the aim is 88 - 62.80 = 25.20.
    EXPECT_NEAR(g7.AimLuminance(50.0, 3.5, 88.0), 88.0 - (50.0 + 24.32038) * 84.5 / 100.0, 1e-4);
    // TR 015 is linear in the tone above its knee.
    EXPECT_NEAR(VhTR015Shape(10.0, 0.035, 0.88, 0.956649), 1.0 - 0.0956649, 1e-12);
    // The shape is relative to paper, so at full tone it equals dark over paper, 0.035 / 0.88 =
    // 0.0398.
    EXPECT_NEAR(VhTR015Shape(100.0, 0.035, 0.88, 0.956649), 0.035 / 0.88, 1e-12);
}

TEST(VhGrayBalanceCurveTest, BalanceTonesFollowTheirTables)
{
    VhTR015Curve tr015;
    VhTR015LegacyCurve legacy;
    EXPECT_DOUBLE_EQ(tr015.BalanceTone(50.0), 40.0);
    EXPECT_DOUBLE_EQ(legacy.BalanceTone(50.0), 40.0);
    EXPECT_NEAR(tr015.BalanceTone(100.0), 100.0, 1e-9);

    VhG7Curve g7;
    EXPECT_NEAR(g7.BalanceTone(49.8), 39.89, 0.05);
    // Each pair is a cyan tone and the magenta and yellow tone that balances it.
    const double table[][2] = {{0, 0},     {10.2, 7.41},  {25.1, 18.8},  {40, 30.98},
                               {60, 49.8}, {74.9, 66.07}, {89.8, 84.61}, {100, 100}};
    for (const auto& point : table)
        EXPECT_NEAR(g7.BalanceTone(point[0]), point[1], 0.1) << point[0];

    VhVector cmy;
    // Cyan keeps the tone itself, and magenta and yellow both take the balance tone, so 50 gives
    // (50, 40, 40).
    tr015.BalanceColor(cmy, 50.0);
    EXPECT_EQ(cmy.GetType(), VhColorTypeCMY);
    EXPECT_EQ(cmy.GetValue(0), 50.0);
    EXPECT_DOUBLE_EQ(cmy.GetValue(1), 40.0);
    EXPECT_DOUBLE_EQ(cmy.GetValue(2), 40.0);
}

TEST(VhGrayBalanceCurveTest, G7BalanceIsBuiltOnceForAllThreads)
{
    // The vector has its full size before the threads start, so each writes its own element and
    // nothing is reallocated. The joins come before the first read.
    std::vector<double> results(8);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < results.size(); ++t)
        threads.emplace_back([&results, t] { results[t] = VhG7Curve().BalanceTone(49.8); });
    for (std::thread& thread : threads)
        thread.join();
    for (double result : results)
        EXPECT_EQ(result, results[0]);
    EXPECT_NEAR(results[0], 39.89, 0.05);
}

TEST(VhGrayBalanceCurveTest, DensityStopsAtFour)
{
    VhG7Curve g7;
    EXPECT_NEAR(g7.Density(10.0, 100.0), 1.0, 1e-12);
    // log10(100 / 0.01) is exactly the limit of 4, and zero luminance, which has no finite
    // density, gets the same value. At 0.0101 the density is 3.996 and passes uncapped.
    EXPECT_EQ(g7.Density(0.01, 100.0), 4.0);
    EXPECT_EQ(g7.Density(0.0, 100.0), 4.0);
    EXPECT_NEAR(g7.Density(0.0101, 100.0), std::log10(100.0 / 0.0101), 1e-12);
}

TEST(VhGrayBalanceCurveTest, AimColorsBlendTowardsTheBlack)
{
    struct Row
    {
        const char* name;
        double tone;
        double blendStart;
        double h;
    };
    // The black share h is (tone - start) / (100 - start). Start 0 selects 75, so tone 85 gives 10
    // / 25 = 0.4. A start of 99 is held at 95, so tone 97 gives 2 / 5 = 0.4.
    const Row rows[] = {
        {"below the default start", 60.0, 0.0, 0.0},
        {"default start 75", 85.0, 0.0, 0.4},
        {"start 99 becomes 95", 85.0, 99.0, 0.0},
        {"start 99 blends above 95", 97.0, 99.0, 0.4},
        {"solid", 100.0, 80.0, 1.0},
    };
    VhG7Curve g7;
    // Cubing inverts the lightness formula for both colours, because L* 95 and 18 lie on its cube
    // root branch.
    const double paperY = 100.0 * std::pow((95.0 + 16.0) / 116.0, 3.0);
    const double blackY = 100.0 * std::pow((18.0 + 16.0) / 116.0, 3.0);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhVector aim;
        g7.AimColor(aim, row.tone, Black, Paper, row.blendStart);
        ASSERT_EQ(aim.GetType(), VhColorTypeLab);
        const double y = paperY - (row.tone + VhG7Correction(row.tone)) * (paperY - blackY) / 100.0;
        const double fade = (100.0 - row.tone) / 100.0;
        EXPECT_NEAR(aim.GetValue(0), Lightness(y), 1e-6);
        for (int32_t i = 1; i <= 2; ++i)
        {
            // The paper tint fades with the tone before black is mixed in. At tone 85 a* fades
            // from 1 to 0.15, and with h = 0.4 the aim is 0.15 + 0.4 * (2 - 0.15) = 0.89.
            const double faded = Paper.GetValue(i) * fade;
            EXPECT_NEAR(aim.GetValue(i), faded + row.h * (Black.GetValue(i) - faded), 1e-6) << i;
        }
    }
}

TEST(VhGrayBalanceCurveTest, TR015AimsKeepThePaperAtPaperLuminance)
{
    VhTR015Curve tr015;
    const VhVector paper(3, VhColorTypeXYZ, 85.0, 88.0, 70.0);
    const VhVector black(3, VhColorTypeXYZ, 3.0, 3.2, 2.5);
    VhVector aim;
    tr015.AimFromLuminance(aim, 88.0, 0.0, black, paper);
    EXPECT_EQ(aim.GetType(), VhColorTypeXYZ);
    EXPECT_NEAR(aim.GetValue(0), 85.0, 1e-12);
    EXPECT_NEAR(aim.GetValue(1), 88.0, 1e-12);
    EXPECT_NEAR(aim.GetValue(2), 70.0, 1e-12);
    // Halfway the aim is the D50 neutral of that luminance leaning linearly towards paper.
    tr015.AimFromLuminance(aim, 44.0, 50.0, black, paper);
    const double wx = 96.42 * 0.88;
    // The factor p is chosen so that the line through the black's X of 3 meets the paper's X of 85
    // at full luminance. It is about 0.0018 here, which makes the halfway aim about 42.50.
    const double p = (85.0 - wx) / (wx - 3.0);
    EXPECT_NEAR(aim.GetValue(0), (p + 1.0) * wx / 2.0 - 3.0 * p, 0.05);

    // The legacy variant fades the paper tint in Lab instead.
    VhTR015LegacyCurve legacy;
    legacy.AimFromLuminance(aim, 44.0, 50.0, black, paper);
    EXPECT_EQ(aim.GetType(), VhColorTypeLab);
    EXPECT_NEAR(aim.GetValue(0), Lightness(44.0), 1e-9);
}

TEST(VhGrayBalanceCurveTest, BlackAimsLieOnTheLineFromSolidToPaper)
{
    VhG7Curve g7;
    const VhVector paper(3, VhColorTypeXYZ, 85.0, 88.0, 70.0);
    const VhVector black(3, VhColorTypeXYZ, 3.0, 3.2, 2.5);
    for (double tone : {0.0, 40.0, 100.0})
    {
        SCOPED_TRACE(tone);
        VhVector aim;
        g7.AimColorBlack(aim, tone, black, paper);
        const double y = g7.AimLuminanceBlack(tone, 3.2, 88.0);
        // One share, taken from Y, drives all three coordinates. It is 1 at paper and close to 0
        // at the solid, and its divisor is the luminance span.
        const double share = (y - 3.2) / (88.0 - 3.2);
        EXPECT_EQ(aim.GetType(), VhColorTypeXYZ);
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_NEAR(aim.GetValue(i),
                        black.GetValue(i) + share * (paper.GetValue(i) - black.GetValue(i)), 1e-9);
    }
    VhVector aim;
    // Paper passed as both ends makes that span zero, which must raise VhDivZero. A paper
    // luminance of zero is a bad argument instead.
    EXPECT_EQ(VhErrorCodeOf([&] { g7.AimColorBlack(aim, 50.0, paper, paper); }), VhDivZero);
    VhTR015Curve tr015;
    EXPECT_EQ(VhErrorCodeOf([&] { tr015.AimLuminance(50.0, 3.0, 0.0); }), VhArgErr);
}
