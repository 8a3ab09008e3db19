/*
 * Builds test charts, matrices with one patch per column and one colour channel per row, and
 * checks them by counting and comparing columns. The early tests take the building blocks one at a
 * time: grid sizes, ramps, grids for extra inks and the hue sector of an extra ink. The later ones
 * check whole charts for budget, ink total, 256-level rounding, distinct patches and refusal of
 * oversized requests. Generated builds a chart from a row of GenerateCases with a fresh builder,
 * so the same row can be repeated here and in a second process to prove that the random filling is
 * reproducible.
 */
#include "VhChartBuilder.h"

#include "VhColors.h"
#include "VhError.h"
#include "VhInkLimitTrafo.h"
#include "VhLevelsTrafo.h"
#include "VhStatistics.h"
#include "VhTestSupport.h"
#include "../VhColor/VhColorTestTools.h"
#include "../VhColor/VhTi3TestTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace
{
// Measured CMYK chart installed on the system; the cases with an earlier chart read it.
const char* const Fogra29 = "/usr/share/color/icc/FOGRA29L.ti3";

VhRefArray<int32_t> ChartBuilderSteps(const std::vector<int32_t>& values)
{
    VhRefArray<int32_t> steps;
    for (const int32_t v : values)
        steps.Append(v);
    return steps;
}

std::vector<int32_t> ChartBuilderValues(const VhRefArray<int32_t>& a)
{
    std::vector<int32_t> values;
    for (int32_t i = 0; i < a.GetCount(); ++i)
        values.push_back(a.GetAt(i));
    return values;
}

// Sum over the channels of one patch. For ink types this is the ink total in percent, up to 400
// for four inks.
double ChannelSum(const VhMatrix& m, int32_t column)
{
    double sum = 0.0;
    for (int32_t i = 0; i < m.GetRows(); ++i)
        sum += m(i, column);
    return sum;
}

// Hands each patch to the predicate as a plain vector, so conditions can be written by channel
// index.
int32_t CountPatches(const VhMatrix& m, const std::function<bool(const std::vector<double>&)>& f)
{
    int32_t count = 0;
    for (int32_t j = 0; j < m.GetCols(); ++j)
        if (f(Patch(m, j))) ++count;
    return count;
}

// The smallest largest-channel difference between two patches: the measure duplicates are
// removed by.
double ClosestPair(const VhMatrix& m)
{
    // This start value is also the answer for fewer than two patches, so a check for more than 0.1
    // holds for such a chart.
    double closest = 1e300;
    for (int32_t a = 0; a < m.GetCols(); ++a)
        for (int32_t b = a + 1; b < m.GetCols(); ++b)
        {
            // For 0 0 0 0 against 10 3 0 0 the difference is 10: the largest channel counts, not a
            // sum or a distance.
            double d = 0.0;
            for (int32_t i = 0; i < m.GetRows(); ++i)
                d = std::max(d, std::fabs(m(i, a) - m(i, b)));
            closest = std::min(closest, d);
        }
    return closest;
}

bool MatricesIdentical(const VhMatrix& a, const VhMatrix& b)
{
    // Sizes are compared first because the loop reads both matrices by the columns of the first.
    if (a.GetRows() != b.GetRows() || a.GetCols() != b.GetCols() || a.GetType() != b.GetType())
        return false;
    // Exact comparison without tolerance: the charts must agree in every value and in the order of
    // the patches.
    for (int32_t j = 0; j < a.GetCols(); ++j)
        if (Patch(a, j) != Patch(b, j)) return false;
    return true;
}

// Exactly, in hexadecimal floating point, so that two processes can compare charts.
std::string ChartText(const VhMatrix& m)
{
    // The type name comes first, so equal numbers under different colour types give different
    // texts.
    std::string text = VhColorTypeName(m.GetType()).CStr();
    for (int32_t j = 0; j < m.GetCols(); ++j)
        for (int32_t i = 0; i < m.GetRows(); ++i)
            text += VhString::Format(" %a", m(i, j)).CStr();
    return text;
}

struct GenerateCase
{
    const char* name;
    VhColorType type;
    // The minimum may exceed the maximum; the larger of the two is then the budget the chart is
    // held to.
    int32_t minPatches;
    int32_t maxPatches;
    // In percent over all inks; 0 turns the limit off.
    double inkTotal;
    // 0: none, 1: FOGRA29L, 2: FOGRA29L with cyan and black exchanged.
    int32_t earlierChart;
};

const GenerateCase GenerateCases[] = {
    {"cmyk 400 at 300", VhColorTypeCMYK, 0, 400, 300.0, 0},
    {"cmyk 400 filled at 300", VhColorTypeCMYK, 400, 400, 300.0, 0},
    {"cmyk 1000 after an earlier chart", VhColorTypeCMYK, 900, 1000, 320.0, 1},
    {"cmyk minimum above maximum", VhColorTypeCMYK, 250, 100, 400.0, 0},
    {"cmyk tiny budget", VhColorTypeCMYK, 12, 12, 300.0, 0},
    {"rgb 600", VhColorTypeRGB, 600, 600, 400.0, 0},
    {"rgb 50 without ink limit", VhColorTypeRGB, 40, 50, 0.0, 0},
    {"six colours 1000", VhColorTypeNCLR(6), 1000, 1000, 300.0, 0},
    {"five colours 500", VhColorTypeNCLR(5), 0, 500, 400.0, 0},
    {"four colours after an earlier chart", VhColorTypeNCLR(4), 0, 300, 300.0, 1},
    {"four colours with exchanged inks", VhColorTypeNCLR(4), 0, 300, 300.0, 2},
};

VhMatrix Generated(const GenerateCase& row)
{
    // A new builder for each chart: no ink total or earlier chart is carried over from another
    // row.
    VhChartBuilder builder;
    builder.SetInkTotal(row.inkTotal);
    if (row.earlierChart > 0)
    {
        VhMatrix cmyk;
        VhMatrix lab;
        ReadTi3(Fogra29, cmyk, lab);
        if (row.earlierChart == 2)
        {
            // Row 0 is kept here because the next line overwrites it with black.
            const VhVector cyan = cmyk.GetRow(0);
            cmyk.SetRow(0, cmyk.GetRow(3));
            cmyk.SetRow(3, cyan);
        }
        // The four-colour type has the same four rows, so only the label changes. It is set before
        // SetData so that the earlier chart carries the type that is asked for.
        if (row.type != VhColorTypeCMYK) cmyk.SetType(row.type);
        builder.SetData(cmyk, lab);
    }
    VhMatrix chart;
    builder.Generate(chart, row.type, row.minPatches, row.maxPatches);
    return chart;
}

// Condenses the charts of all cases into one short number that fits into a line of output. It is
// compared only between runs of the same executable, which share one std::hash.
std::string ChartBuilderFingerprint()
{
    std::string text;
    for (const GenerateCase& row : GenerateCases)
        text += ChartText(Generated(row)) + "\n";
    return VhString::Format("%zx", std::hash<std::string>()(text)).CStr();
}
} // namespace

TEST(VhChartBuilderTest, CubeSizesPerBlackLevel)
{
    struct Row
    {
        const char* name;
        int32_t budget;
        std::vector<int32_t> sizes;
    };
    // The cubes of the sizes add up to no more than the budget: 16 is 8 + 8, 64 gives 27 + 27 + 8
    // = 62, 100 gives 64 + 27 + 8 = 99 and 1000 gives 512 + 216 + 125 + 64 + 27 = 944. Below 16
    // not even two grids of 2 steps fit, so the list stays empty.
    const Row rows[] = {
        {"too small for any grid", 15, {}},
        {"smallest pair of grids", 16, {2, 2}},
        {"64 truncates its cube root to 3", 64, {3, 3, 2}},
        {"100", 100, {4, 3, 2}},
        {"1000 thins the middle grids", 1000, {8, 6, 5, 4, 3}},
        {"no budget", 0, {}},
        {"negative budget", -5, {}},
    };
    VhChartBuilder builder;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhRefArray<int32_t> sizes;
        EXPECT_EQ(ChartBuilderValues(builder.CubeSizes(sizes, row.budget)), row.sizes);
    }
}

TEST(VhChartBuilderTest, CubeSizesFitTheBudgetAndFallTowardsBlack)
{
    VhChartBuilder builder;
    // Starts at the smallest budget that yields grids; the odd step of 37 samples the range
    // without favouring round numbers.
    for (int32_t budget = 16; budget <= 4000; budget += 37)
    {
        SCOPED_TRACE(budget);
        VhRefArray<int32_t> sizes;
        builder.CubeSizes(sizes, budget);
        ASSERT_GE(sizes.GetCount(), 2);
        int64_t cubes = 0;
        for (int32_t i = 0; i < sizes.GetCount(); ++i)
        {
            cubes += int64_t(sizes.GetAt(i)) * sizes.GetAt(i) * sizes.GetAt(i);
            EXPECT_GE(sizes.GetAt(i), 2);
            if (i > 0)
            {
                // Later entries belong to darker black levels, which may not get a finer grid than
                // lighter ones.
                EXPECT_LE(sizes.GetAt(i), sizes.GetAt(i - 1));
            }
        }
        EXPECT_LE(cubes, budget);
    }
}

TEST(VhChartBuilderTest, StructureOfChannelRamps)
{
    VhChartBuilder builder;
    VhMatrix chart;
    // The builder takes six step counts. The third asks for ramps of single channels: 11 steps for
    // each of 4 channels make 44 patches.
    builder.BuildStructure(chart, VhColorTypeCMYK, ChartBuilderSteps({0, 0, 11, 0, 0, 0}));
    ASSERT_EQ(chart.GetCols(), 44);
    EXPECT_EQ(chart.GetType(), VhColorTypeCMYK);
    // Each ramp starts at paper, so paper occurs four times: BuildStructure leaves duplicates in.
    EXPECT_EQ(CountPatches(chart,
                           [](const std::vector<double>& p) {
                               return p == std::vector<double>{0, 0, 0, 0};
                           }),
              4);
    for (int32_t c = 0; c < 4; ++c)
        for (int32_t k = 0; k < 11; ++k)
        {
            std::vector<double> expected(4, 0.0);
            // 11 steps from 0 to 100 lie 10 apart, and the ramps follow each other by channel:
            // column 25 is yellow (2 * 11 + 3) at 30.
            expected[size_t(c)] = 10.0 * k;
            const std::vector<double> actual = Patch(chart, c * 11 + k);
            for (size_t i = 0; i < 4; ++i)
                EXPECT_NEAR(actual[i], expected[i], 1e-12) << "channel " << c << " step " << k;
        }

    // A list shorter than six entries is refused instead of being read as zeros.
    EXPECT_EQ(VhErrorCodeOf(
                  [&] {
                      builder.BuildStructure(chart, VhColorTypeCMYK, ChartBuilderSteps({0, 0, 11}));
                  }),
              VhIndexError);
}

TEST(VhChartBuilderTest, StructureAddsHighlightAndShadowSteps)
{
    VhChartBuilder builder;
    VhMatrix chart;
    builder.BuildStructure(chart, VhColorTypeCMY, ChartBuilderSteps({0, 0, 5, 0, 2, 1}));
    // Per channel: four highlight patches, five ramp steps, three shadow patches.
    ASSERT_EQ(chart.GetCols(), 3 * 12);
    // The ramp steps lie 25 apart. The highlights subdivide the first interval along a power of
    // 1.4, about 0, 5.4, 14.2 and 25, so they crowd towards paper; the shadows halve the last one
    // at 87.5. Both repeat their end points, which the ramp has already.
    const double expected[] = {0.0,
                               25.0 * std::pow(1.0 / 3.0, 1.4),
                               25.0 * std::pow(2.0 / 3.0, 1.4),
                               25.0,
                               0.0,
                               25.0,
                               50.0,
                               75.0,
                               100.0,
                               75.0,
                               87.5,
                               100.0};
    for (int32_t c = 0; c < 3; ++c)
        for (int32_t k = 0; k < 12; ++k)
        {
            SCOPED_TRACE(testing::Message() << "channel " << c << " patch " << k);
            const std::vector<double> p = Patch(chart, c * 12 + k);
            for (int32_t i = 0; i < 3; ++i)
                EXPECT_NEAR(p[size_t(i)], i == c ? expected[k] : 0.0, 1e-12);
        }
}

TEST(VhChartBuilderTest, RgbRampsRunTowardsTheSecondaries)
{
    VhChartBuilder builder;
    VhMatrix chart;
    // RGB starts from white, so a channel ramp lowers one channel and leaves the others at 255:
    // red falling runs to cyan. Two counts of 3 give 3 * 3 patches for the channels and 3 for the
    // gray ramp.
    builder.BuildStructure(chart, VhColorTypeRGB, ChartBuilderSteps({0, 3, 3, 0, 0, 0}));
    // Channel ramps first, the ramp to black after them.
    const std::vector<std::vector<double>> expected = {
        {255, 255, 255},   {127.5, 255, 255}, {0, 255, 255},         {255, 255, 255},
        {255, 127.5, 255}, {255, 0, 255},     {255, 255, 255},       {255, 255, 127.5},
        {255, 255, 0},     {255, 255, 255},   {127.5, 127.5, 127.5}, {0, 0, 0}};
    ASSERT_EQ(chart.GetCols(), int32_t(expected.size()));
    for (int32_t j = 0; j < chart.GetCols(); ++j)
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_NEAR(chart(i, j), expected[size_t(j)][size_t(i)], 1e-9) << "patch " << j;
}

TEST(VhChartBuilderTest, NearNeutralRampsAreGrayBalancedForInks)
{
    struct Row
    {
        const char* name;
        VhColorType type;
        std::vector<double> from;
        std::vector<double> to;
        bool balanced;
    };
    // Five steps without their ends; the offset is a tenth of the range without a grid.
    const Row rows[] = {
        {"cmyk", VhColorTypeCMYK, {10, 0, 0, 0}, {100, 90, 90, 0}, 1},
        {"rgb", VhColorTypeRGB, {25.5, 0, 0}, {255, 229.5, 229.5}, 0},
    };
    VhChartBuilder builder;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhMatrix chart;
        builder.BuildStructure(chart, row.type, ChartBuilderSteps({0, 0, 0, 5, 0, 0}));
        // Three ramps of three patches: columns 0 to 2, 3 to 5 and 6 to 8, each ramp lifting a
        // different channel.
        ASSERT_EQ(chart.GetCols(), 9);
        for (int32_t k = 0; k < 3; ++k)
        {
            // Five steps divide the ramp into quarters; without the ends x takes 0.25, 0.5 and
            // 0.75.
            const double x = (k + 1) / 4.0;
            std::vector<double> p(row.from.size());
            for (size_t i = 0; i < p.size(); ++i)
                p[i] = (1 - x) * row.from[i] + x * row.to[i];
            if (row.balanced)
            {
                // Gray balance adds cyan and takes off magenta and yellow, most in the middle and
                // nothing at 0 or 100. At x = 0.5 the patch 55 45 45 has h = 45 and w = 24.75 and
                // becomes about 61.19 41.91 41.91.
                const double h = std::min({p[0], p[1], p[2]});
                const double w = h * (1 - h / 100);
                p[0] += w / 4;
                p[1] -= w / 8;
                p[2] -= w / 8;
            }
            const std::vector<double> actual = Patch(chart, k);
            for (size_t i = 0; i < p.size(); ++i)
                EXPECT_NEAR(actual[i], p[i], 1e-9) << "step " << k << " channel " << i;
        }
        // The second and third ramps lift magenta and yellow (or green and blue) instead.
        EXPECT_GT(chart(1, 3), chart(0, 3) - 1e-9);
        EXPECT_GT(chart(2, 6), chart(0, 6) - 1e-9);
    }
}

TEST(VhChartBuilderTest, BuildingBlockGrids)
{
    VhMatrix grid;
    VhKGrid(grid, 2);
    EXPECT_EQ(grid.GetType(), VhColorTypeNCLR(4));
    EXPECT_EQ(grid.GetCols(), 8);
    // Channel 3 is black: the eight corners of cyan, magenta and yellow are all printed on solid
    // black.
    EXPECT_EQ(CountPatches(grid, [](const std::vector<double>& p) { return p[3] != 100.0; }), 0);

    // The reduced grid drops patches whose cyan exceeds the smaller of magenta and yellow while
    // either has ink. Of the eight corners, 100 100 0 and 100 0 100 go, and six remain.
    VhReducedKGrid(grid, 2);
    EXPECT_EQ(grid.GetCols(), 6);
    EXPECT_EQ(CountPatches(grid, [](const std::vector<double>& p)
                           { return std::min(p[1], p[2]) < p[0] && std::max(p[1], p[2]) > 0; }),
              0);

    // Black 0 from the 3-step grid, black 50 and 100 from 2-step grids; ink sums above 400 go.
    VhFiveChannelGrid(grid, 3);
    EXPECT_EQ(grid.GetType(), VhColorTypeNCLR(5));
    // Exact comparison works because the black levels are exactly 0, 50 and 100.
    const auto atBlack = [&](double black)
    { return CountPatches(grid, [black](const std::vector<double>& p) { return p[3] == black; }); };
    // Three steps in four inks give 81 patches; the 27 without the extra ink are left out.
    EXPECT_EQ(atBlack(0.0), 81 - 27);
    // Two steps in four inks give 16, of which 8 carry the extra ink. The one with all four at 100
    // would reach 450 with this black, or 500 with solid black, so one goes at each level.
    EXPECT_EQ(atBlack(50.0), 8 - 1);
    EXPECT_EQ(atBlack(100.0), 8 - 1);
    EXPECT_EQ(grid.GetCols(), 68);
    EXPECT_EQ(CountPatches(grid, [](const std::vector<double>& p) { return p[4] <= 0.0; }), 0);
    for (int32_t j = 0; j < grid.GetCols(); ++j)
        EXPECT_LE(ChannelSum(grid, j), 400.0);

    VhReducedFiveChannelGrid(grid, 3);
    // Guards the next check, which an empty grid would pass without testing anything.
    EXPECT_GT(grid.GetCols(), 0);
    EXPECT_EQ(
        CountPatches(grid,
                     [](const std::vector<double>& p) {
                         // Here black counts as another ink as well: cyan alone with the extra ink
                         // may stay, cyan over black without enough magenta and yellow may not.
                         return std::min(p[1], p[2]) < p[0] && std::max({p[1], p[2], p[3]}) > 0;
                     }),
        0);

    // A single step is no grid; the result is empty and not an error.
    VhFiveChannelGrid(grid, 1);
    EXPECT_EQ(grid.GetCols(), 0);
}

TEST(VhChartBuilderTest, ExtraPairsOnlyAmongExtraInks)
{
    struct Row
    {
        const char* name;
        VhColorType type;
        // Index of the black channel, or -1 if the type has none; it decides from which channel on
        // an ink counts as extra.
        int32_t black;
        int32_t patches;
        std::vector<int32_t> pairedChannels;
    };
    // Three steps leave the levels 50 and 100, so a pair takes 2 * 2 = 4 patches. Five colours
    // without black have the extra inks 3 and 4, one pair; seven with black have 4, 5 and 6, three
    // pairs and 12 patches.
    const Row rows[] = {
        {"cmyk", VhColorTypeCMYK, 3, 0, {}},
        {"five colours with black", VhColorTypeNCLR(5), 3, 0, {}},
        {"five colours without black", VhColorTypeNCLR(5), -1, 4, {3, 4}},
        {"six colours with black", VhColorTypeNCLR(6), 3, 4, {4, 5}},
        {"seven colours with black", VhColorTypeNCLR(7), 3, 12, {4, 5, 6}},
    };
    VhChartBuilder builder;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhMatrix pairs;
        builder.BuildExtraPairs(pairs, row.type, 3, row.black);
        ASSERT_EQ(pairs.GetCols(), row.patches);
        for (int32_t j = 0; j < pairs.GetCols(); ++j)
        {
            int32_t inked = 0;
            for (int32_t i = 0; i < pairs.GetRows(); ++i)
            {
                if (pairs(i, j) == 0.0) continue;
                ++inked;
                EXPECT_TRUE(std::count(row.pairedChannels.begin(), row.pairedChannels.end(), i))
                    << "channel " << i;
                EXPECT_TRUE(pairs(i, j) == 50.0 || pairs(i, j) == 100.0);
            }
            EXPECT_EQ(inked, 2);
        }
    }
    VhMatrix pairs;
    builder.BuildExtraPairs(pairs, VhColorTypeNCLR(6), 3, 3);
    // The later channel of the pair varies fastest.
    EXPECT_EQ(Patch(pairs, 0), (std::vector<double>{0, 0, 0, 0, 50, 50}));
    EXPECT_EQ(Patch(pairs, 1), (std::vector<double>{0, 0, 0, 0, 50, 100}));
    EXPECT_EQ(Patch(pairs, 2), (std::vector<double>{0, 0, 0, 0, 100, 50}));
}

TEST(VhChartBuilderTest, ExtraChannelGridKeepsTheOppositeInkLow)
{
    VhChartBuilder builder;
    const VhColorType type = VhColorTypeNCLR(6);
    for (int32_t sector = 0; sector < 3; ++sector)
        for (const int32_t black : {-1, 3})
        {
            SCOPED_TRACE(testing::Message() << "sector " << sector << " black " << black);
            VhMatrix grid;
            // Three steps with channel 5 as the extra ink. The sector names the chromatic ink
            // opposite to it, which would only gray it.
            builder.BuildExtraChannelGrid(grid, type, 3, 5, sector, black);
            ASSERT_GT(grid.GetCols(), 0);
            EXPECT_EQ(grid.GetType(), type);
            // The two neighbours of the extra ink: sector 0 leaves channels 1 and 2.
            const int32_t a = (sector + 1) % 3;
            const int32_t b = (sector + 2) % 3;
            for (int32_t j = 0; j < grid.GetCols(); ++j)
            {
                const std::vector<double> p = Patch(grid, j);
                EXPECT_GT(p[5], 0.0);
                // Channel 4 is the other extra ink and stays out of this grid.
                EXPECT_EQ(p[4], 0.0);
                if (black < 0)
                {
                    EXPECT_EQ(p[3], 0.0);
                }
                // The opposite ink may be printed alone with the extra ink. Once another ink
                // joins, it may not exceed the smaller neighbour: in sector 0, 50 100 100 stays
                // and 50 0 100 goes.
                const bool othersInked =
                    std::max({p[size_t(a)], p[size_t(b)], black < 0 ? 0.0 : p[3]}) > 0;
                if (othersInked)
                {
                    EXPECT_LE(p[size_t(sector)], std::min(p[size_t(a)], p[size_t(b)]));
                }
            }
        }

    // Without a sector the full grids, the black's chromatic neighbours in its place.
    VhMatrix grid;
    VhMatrix five;
    // Black is channel 0 here, so the chromatic inks move to channels 1 to 3. The five-channel
    // grid has black in row 3, which is why the expected patch starts with that row.
    builder.BuildExtraChannelGrid(grid, type, 3, 4, -1, 0);
    VhFiveChannelGrid(five, 3);
    ASSERT_EQ(grid.GetCols(), five.GetCols());
    for (int32_t j = 0; j < grid.GetCols(); ++j)
        EXPECT_EQ(Patch(grid, j), (std::vector<double>{five(3, j), five(0, j), five(1, j),
                                                       five(2, j), five(4, j), 0.0}));

    builder.BuildExtraChannelGrid(grid, type, 1, 4, -1, 3);
    EXPECT_EQ(grid.GetCols(), 0);
    // Six colours have the channels 0 to 5, so channel 6 does not exist. The next two calls fail
    // on sector 3, where only 0 to 2 are valid, and on a black channel that a three-colour type
    // does not have.
    EXPECT_EQ(VhErrorCodeOf([&] { builder.BuildExtraChannelGrid(grid, type, 3, 6, 0, 3); }),
              VhArgErr);
    EXPECT_EQ(VhErrorCodeOf([&] { builder.BuildExtraChannelGrid(grid, type, 3, 4, 3, 3); }),
              VhArgErr);
    EXPECT_EQ(
        VhErrorCodeOf([&] { builder.BuildExtraChannelGrid(grid, VhColorTypeCMY, 3, 2, -1, 3); }),
        VhArgErr);
}

TEST(VhChartBuilderTest, HueSectorOfAnExtraInkFromTheEarlierChart)
{
    struct Row
    {
        const char* name;
        std::vector<double> extraSolid;
        int32_t sector;
    };
    // Sector i lies between the solids of the two other chromatic inks.
    const Row rows[] = {
        {"orange between magenta and yellow", {65, 55, 75}, 0},
        {"green between cyan and yellow", {55, -70, 30}, 1},
        {"violet between cyan and magenta", {30, 40, -60}, 2},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const VhColorType type = VhColorTypeNCLR(5);
        // Paper and the five solids with their measurements.
        VhMatrix device(5, 6, type);
        device.Fill(0.0);
        // Column 0 stays paper and column c + 1 becomes the solid of channel c, the order in which
        // the Lab values below are listed.
        for (int32_t c = 0; c < 5; ++c)
            device(c, c + 1) = 100.0;
        const std::vector<std::vector<double>> labs = {
            {95, 0, -2}, {55, -37, -50}, {48, 74, -3}, {89, -5, 93}, {16, 0, 0}, row.extraSolid};
        VhMatrix lab(3, 6, VhColorTypeLab);
        for (int32_t j = 0; j < 6; ++j)
            for (int32_t i = 0; i < 3; ++i)
                lab(i, j) = labs[size_t(j)][size_t(i)];
        VhChartBuilder builder;
        builder.SetData(device, lab);
        // The sector follows from the hue angle in the a, b plane. The orange lies at about 54
        // degrees, between magenta at about -2 and yellow at about 93, so cyan, channel 0, is the
        // opposite ink.
        EXPECT_EQ(builder.GetChannelHueSector(4), row.sector);
        // A channel the chart does not have is answered with -1, not with an error.
        EXPECT_EQ(builder.GetChannelHueSector(5), -1);

        // Without a patch within 20 of the extra solid the sector is unknown.
        device(4, 5) = 75.0;
        // The patch now has 75 of the extra ink, 25 away from its solid. Setting the data again
        // must also replace the sector found before.
        builder.SetData(device, lab);
        EXPECT_EQ(builder.GetChannelHueSector(4), -1);
    }
    // Without an earlier chart nothing is known about any channel.
    EXPECT_EQ(VhChartBuilder().GetChannelHueSector(0), -1);
}

TEST(VhChartBuilderTest, FittedChartsKeepToTheBudget)
{
    struct Row
    {
        const char* name;
        VhColorType type;
        int32_t budget;
    };
    const Row rows[] = {
        {"rgb 100", VhColorTypeRGB, 100}, {"rgb 729", VhColorTypeRGB, 729},
        {"cmy 30", VhColorTypeCMY, 30},   {"gray 11", VhColorTypeGray, 11},
        {"cmyk 10", VhColorTypeCMYK, 10},
    };
    VhChartBuilder builder;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const int32_t n = VhColorTypeChannels(row.type);
        VhRefArray<int32_t> limits(6, row.budget);
        // The grid may take at most the n-th root of the budget in steps: 100 patches in RGB allow
        // 4 steps, 64 patches, because 5 would need 125. The other five counts are limited by the
        // budget alone.
        limits[0] = int32_t(std::pow(double(row.budget), 1.0 / n));
        VhMatrix chart;
        builder.BuildFitted(chart, row.type, row.budget, limits);
        // More than half the budget has to be used, so a nearly empty chart would not pass.
        EXPECT_GT(chart.GetCols(), row.budget / 2);
        EXPECT_LE(chart.GetCols(), row.budget);
        EXPECT_GT(ClosestPair(chart), 0.1);
    }
}

TEST(VhChartBuilderTest, CmykChartHasBlackLevelsAndRamps)
{
    VhChartBuilder builder;
    VhMatrix chart;
    builder.BuildCMYK(chart, VhColorTypeCMYK, 100);
    EXPECT_LE(chart.GetCols(), 100);
    EXPECT_GT(ClosestPair(chart), 0.1);
    // Three grids (a budget of 100 shrinks them to 3, 2, 2) at black 0, 50 and 100, each with
    // all eight corners.
    for (const double black : {0.0, 50.0, 100.0})
        for (const double c : {0.0, 100.0})
            for (const double m : {0.0, 100.0})
                for (const double y : {0.0, 100.0})
                    EXPECT_EQ(CountPatches(chart,
                                           [&](const std::vector<double>& p) {
                                               return p == std::vector<double>{c, m, y, black};
                                           }),
                              1)
                        << c << " " << m << " " << y << " " << black;
    // Black 25 would be a further grid level; at this budget it may occur in a black ramp but not
    // under chromatic ink.
    EXPECT_EQ(CountPatches(chart, [](const std::vector<double>& p)
                           { return p[3] == 25.0 && p[0] + p[1] + p[2] > 0.0; }),
              0);
    // Every channel has a ramp from paper to its solid.
    for (int32_t c = 0; c < 4; ++c)
        EXPECT_GE(CountPatches(chart,
                               [c](const std::vector<double>& p)
                               {
                                   // Patches with ink in this channel only. Paper fails the last
                                   // condition, so five means five steps above paper.
                                   for (int32_t i = 0; i < 4; ++i)
                                       if (i != c && p[size_t(i)] != 0.0) return false;
                                   return p[size_t(c)] > 0.0;
                               }),
                  5)
            << "channel " << c;
}

TEST(VhChartBuilderTest, GenerateKeepsItsPromises)
{
    for (const GenerateCase& row : GenerateCases)
    {
        SCOPED_TRACE(row.name);
        const VhMatrix chart = Generated(row);
        const int32_t n = VhColorTypeChannels(row.type);
        // For the row with minimum 250 and maximum 100 this is 250.
        const int32_t budget = std::max(row.minPatches, row.maxPatches);
        EXPECT_EQ(chart.GetType(), row.type);
        EXPECT_EQ(chart.GetRows(), n);
        EXPECT_LE(chart.GetCols(), budget);
        EXPECT_GE(chart.GetCols(), row.minPatches);

        // Every value on 256 levels of its channel; the rounding may add half a level per channel
        // to the ink sum.
        const double halfLevel = 0.5 / 255.0;
        for (int32_t j = 0; j < chart.GetCols(); ++j)
        {
            for (int32_t i = 0; i < n; ++i)
            {
                const double low = VhColorChannelMin(row.type, i);
                const double high = VhColorChannelMax(row.type, i);
                // Counted from the low end of the channel's own range, so one test covers RGB and
                // ink channels alike.
                const double level = (chart(i, j) - low) / (high - low) * 255.0;
                ASSERT_NEAR(level, std::round(level), 1e-9) << "patch " << j << " channel " << i;
                ASSERT_GE(level, 0.0);
                ASSERT_LE(level, 255.0);
            }
            if (row.inkTotal > 0 && VhIsInkColorType(row.type))
            {
                // With four inks rounding may add 4 * 100 * 0.5 / 255, about 0.78, so a total of
                // 300 tolerates 300.78.
                ASSERT_LE(ChannelSum(chart, j), row.inkTotal + n * 100.0 * halfLevel)
                    << "patch " << j;
            }
        }
        // Building the chart anew must repeat it exactly, the random patches included.
        EXPECT_TRUE(MatricesIdentical(chart, Generated(row)));
    }
}

TEST(VhChartBuilderTest, FillingUpKeepsTheStructureFirst)
{
    VhChartBuilder builder;
    builder.SetInkTotal(300.0);
    VhMatrix structure;
    VhMatrix filled;
    // A minimum of 0 asks for the structure alone; in the next call the minimum of 400 makes the
    // builder fill up with random patches.
    builder.Generate(structure, VhColorTypeCMYK, 0, 400);
    builder.Generate(filled, VhColorTypeCMYK, 400, 400);
    // There must be room left, or the second chart would contain no random patches to check.
    ASSERT_LT(structure.GetCols(), 400);
    ASSERT_EQ(filled.GetCols(), 400);
    for (int32_t j = 0; j < structure.GetCols(); ++j)
        ASSERT_EQ(Patch(filled, j), Patch(structure, j)) << "patch " << j;
    // The random patches keep away from the structure and from each other.
    EXPECT_GT(ClosestPair(filled), 0.1);
    double largest = 0.0;
    // Starts behind the structure, so that only the random patches are measured.
    for (int32_t j = structure.GetCols(); j < filled.GetCols(); ++j)
        largest = std::max(largest, ChannelSum(filled, j));
    EXPECT_LE(largest, 300.0 + 4 * 0.5 * 100.0 / 255.0);

    // Without ink limiting the random patches are not scaled onto a limit of 0.
    builder.SetInkTotal(0.0);
    builder.Generate(structure, VhColorTypeCMYK, 0, 400);
    builder.Generate(filled, VhColorTypeCMYK, 400, 400);
    ASSERT_LT(structure.GetCols(), 400);
    ASSERT_EQ(filled.GetCols(), 400);
    // 400 is the largest sum four inks can reach, so any patch can lower it.
    double smallest = 400.0;
    for (int32_t j = structure.GetCols(); j < filled.GetCols(); ++j)
        smallest = std::min(smallest, ChannelSum(filled, j));
    // Random patches scaled onto a limit of 0 would all be paper with a sum of 0.
    EXPECT_GT(smallest, 10.0);
    EXPECT_GT(ClosestPair(filled), 0.1);
}

TEST(VhChartBuilderTest, InkLimitBringsTheStructureUnderTheTotal)
{
    // The structure alone exceeds the total. Limited, without duplicates and cut to the budget it
    // is within the total exactly; the chart is that set on 256 levels.
    for (const double total : {300.0, 260.0})
    {
        SCOPED_TRACE(total);
        VhChartBuilder builder;
        builder.SetInkTotal(total);
        VhMatrix chart;
        builder.Generate(chart, VhColorTypeCMYK, 0, 600);
        VhMatrix raw;
        // BuildCMYK returns the structure before the ink limit; the steps that Generate adds are
        // then repeated by hand.
        builder.BuildCMYK(raw, VhColorTypeCMYK, 600);
        EXPECT_GT(ClosestPair(raw), 0.1);
        int32_t above = 0;
        for (int32_t j = 0; j < raw.GetCols(); ++j)
            if (ChannelSum(raw, j) > total) ++above;
        EXPECT_GT(above, 0) << "the limit has nothing to do";

        VhInkLimitTrafo limit(400.0, VhVector());
        limit.SetTotalLimit(total);
        VhMatrix limited = limit.ApplyMatrix(raw);
        // Limiting pulls patches closer together and can create new near-duplicates, so they are
        // removed after it. Input and output are the same matrix here.
        VhRemoveDuplicateColumns(limited, limited, 0.1);
        ASSERT_LE(limited.GetCols(), 600);
        EXPECT_GT(ClosestPair(limited), 0.1);
        for (int32_t j = 0; j < limited.GetCols(); ++j)
            EXPECT_LE(ChannelSum(limited, j), total + 1e-9) << "patch " << j;
        VhLevelsTrafo levels(256, 0);
        // Exact equality fixes the order as well: limit, remove duplicates, round to levels.
        // Rounding comes last, which is why the chart itself may exceed the total by a fraction of
        // a level.
        EXPECT_TRUE(MatricesIdentical(chart, levels.ApplyMatrix(limited)));
    }
}

TEST(VhChartBuilderTest, RefusesBadRequests)
{
    VhChartBuilder builder;
    VhMatrix chart;
    // Ten device patches against nine measurements: the columns have to correspond one to one.
    EXPECT_EQ(
        VhErrorCodeOf(
            [&]
            { builder.SetData(VhMatrix(4, 10, VhColorTypeCMYK), VhMatrix(3, 9, VhColorTypeLab)); }),
        VhDimMismatch);
    struct Pair
    {
        const char* name;
        VhMatrix device;
        VhMatrix measured;
    };
    // The patch counts agree here; one matrix has a row count that does not fit its colour type.
    const Pair pairs[] = {
        {"three rows of cmyk", VhMatrix(3, 9, VhColorTypeCMYK), VhMatrix(3, 9, VhColorTypeLab)},
        {"two rows of lab", VhMatrix(4, 9, VhColorTypeCMYK), VhMatrix(2, 9, VhColorTypeLab)},
    };
    for (const Pair& pair : pairs)
    {
        SCOPED_TRACE(pair.name);
        EXPECT_EQ(VhErrorCodeOf([&] { builder.SetData(pair.device, pair.measured); }),
                  VhDimMismatch);
    }
    // Neither type 0 nor Lab is a type to print or display a chart in, and the refusal differs
    // from the one for a bad size.
    EXPECT_EQ(VhErrorCodeOf([&] { builder.Generate(chart, 0, 10, 10); }), VhWrongDataType);
    EXPECT_EQ(VhErrorCodeOf([&] { builder.Generate(chart, VhColorTypeLab, 10, 10); }),
              VhWrongDataType);
    EXPECT_EQ(VhErrorCodeOf(
                  [&]
                  { builder.Generate(chart, VhColorTypeCMYK, 0, VhChartBuilder::MaxPatches + 1); }),
              VhArgErr);
    EXPECT_EQ(VhErrorCodeOf([&] { builder.BuildCMYK(chart, VhColorTypeRGB, 100); }), VhArgErr);
    // Sizes that would take hours or exhaust memory.
    const int32_t huge = 2000000000;
    // Each call has to be refused before it allocates or loops. Even moderate counts explode: 40
    // steps in four inks are 2,560,000 patches, and 200 steps are 8 million in three inks and 1.6
    // billion in four.
    const std::function<void()> hugeCalls[] = {
        [&] { builder.BuildCMYK(chart, VhColorTypeCMYK, huge); },
        [&] { builder.BuildManyInks(chart, VhColorTypeNCLR(6), huge); },
        [&] {
            builder.BuildFitted(chart, VhColorTypeRGB, 100,
                                ChartBuilderSteps({huge, 1, 1, 1, 1, 1}));
        },
        [&] {
            builder.BuildStructure(chart, VhColorTypeCMYK,
                                   ChartBuilderSteps({0, 0, huge, 0, 0, 0}));
        },
        [&] {
            builder.BuildStructure(chart, VhColorTypeCMYK,
                                   ChartBuilderSteps({0, 0, 5, 0, huge, 0}));
        },
        [&] {
            builder.BuildStructure(chart, VhColorTypeCMYK, ChartBuilderSteps({40, 0, 0, 0, 0, 0}));
        },
        [&] { builder.BuildExtraPairs(chart, VhColorTypeNCLR(6), 50000, -1); },
        [&] { VhKGrid(chart, 200); },
        [&] { VhFiveChannelGrid(chart, 200); },
    };
    for (const auto& call : hugeCalls)
        EXPECT_EQ(VhErrorCodeOf(call), VhArgErr);

    // With no positive limit the chart is empty but still gets its colour type.
    builder.Generate(chart, VhColorTypeCMYK, -3, 0);
    EXPECT_EQ(chart.GetCols(), 0);
    EXPECT_EQ(chart.GetType(), VhColorTypeCMYK);
    builder.Generate(chart, VhColorTypeCMYK, 1, 1);
    EXPECT_EQ(chart.GetCols(), 1);
}

TEST(VhChartBuilderTest, PrintsFingerprintForAnotherProcess)
{
    // Without the variable, as in an ordinary run of all tests, this prints nothing and counts as
    // skipped.
    if (!std::getenv("VH_PRINT_CHART_FINGERPRINT")) GTEST_SKIP() << "run by the test below";
    // The angle brackets let the parent find the number among the other output of the test
    // program.
    std::printf("<<%s>>\n", ChartBuilderFingerprint().c_str());
}

TEST(VhChartBuilderTest, AnotherProcessGeneratesTheSameCharts)
{
    // The link names the running executable, so the child is the same program wherever it was
    // started from.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    // The filter limits the child to the printing test; without it the child would also run this
    // test.
    const VhCommandResult child =
        VhRunCommand("VH_PRINT_CHART_FINGERPRINT=1 " + VhQuoted(self) +
                     " --gtest_filter=VhChartBuilderTest.PrintsFingerprintForAnotherProcess");
    // Checked first, so a child that failed to run is reported as such and not as a differing
    // chart.
    ASSERT_EQ(child.status, 0) << child.output;
    EXPECT_NE(child.output.find("<<" + ChartBuilderFingerprint() + ">>"), std::string::npos)
        << child.output;
}

TEST(VhChartBuilderTest, InkRolesOfTheEarlierChartChooseTheStructure)
{
    // FOGRA29L's inks are in their usual places: the same chart as without an earlier chart.
    // Exchanged, its fourth channel is an extra ink with a grid of its own.
    const GenerateCase plain = {"plain", VhColorTypeNCLR(4), 0, 300, 300.0, 0};
    // The three rows differ only in the earlier chart. Their minimum is 0, so the comparison
    // covers the structure without random filling.
    const GenerateCase fogra = {"fogra", VhColorTypeNCLR(4), 0, 300, 300.0, 1};
    const GenerateCase exchanged = {"exchanged", VhColorTypeNCLR(4), 0, 300, 300.0, 2};
    EXPECT_TRUE(MatricesIdentical(Generated(plain), Generated(fogra)));
    EXPECT_FALSE(MatricesIdentical(Generated(plain), Generated(exchanged)));
}

TEST(VhChartBuilderTest, ManyInkChartsAddGridsOfTheExtraInks)
{
    VhChartBuilder builder;
    const VhColorType type = VhColorTypeNCLR(6);
    VhMatrix chart;
    builder.BuildManyInks(chart, type, 1000);
    EXPECT_EQ(chart.GetType(), type);
    EXPECT_LE(chart.GetCols(), 1000);
    // The grids and ramps must use the budget almost fully, not merely stay below it.
    EXPECT_GT(chart.GetCols(), 900);
    EXPECT_GT(ClosestPair(chart), 0.1);
    // A budget of 1000 leaves room for the 3-step five-channel grid of each extra ink over the
    // chromatic inks and black, and for the four overprints of the two extra inks.
    VhMatrix five;
    VhFiveChannelGrid(five, 3);
    for (const int32_t extra : {4, 5})
        for (int32_t j = 0; j < five.GetCols(); ++j)
        {
            std::vector<double> p(6, 0.0);
            // Rows 0 to 3 of the grid are cyan, magenta, yellow and black and keep their places;
            // row 4 is the extra ink and goes to channel 4 or 5.
            for (int32_t i = 0; i < 4; ++i)
                p[size_t(i)] = five(i, j);
            p[size_t(extra)] = five(4, j);
            // Exactly one: each grid patch is in the chart, and where grids or ramps share it, its
            // duplicates were removed.
            EXPECT_EQ(CountPatches(chart, [&p](const std::vector<double>& q) { return q == p; }), 1)
                << "extra ink " << extra << " patch " << j;
        }
    // Two levels for each of the two extra inks make 2 * 2 patches; no other patch may print both.
    EXPECT_EQ(
        CountPatches(chart, [](const std::vector<double>& p) { return p[4] > 0 && p[5] > 0; }), 4);
}
