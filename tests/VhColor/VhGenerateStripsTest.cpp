/*
 * Checks how a chart's patches are dealt into strips, and how whole charts are rearranged, by
 * making every patch recognisable in the result. Gray patches are told apart by their Y, and
 * numbered patches by the value in channel 0, so an expected layout can be written as a plain
 * list. The strip tests set the colours, generate and then read the result, or order a single
 * strip directly. The arrangement tests pass a row length that is both input and output. For the
 * sorting arrangements, the reference comes from running the sort classes or the strip generator
 * on the same set.
 */
#include "VhGenerateStrips.h"

#include "VhColors.h"
#include "VhError.h"
#include "VhSortColors.h"
#include "VhStatistics.h"
#include "VhTestChartGenerators.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace
{
constexpr VhColorType XYZ = VhColorTypeXYZ;

// Neutral XYZ colours of the given Y; lightness rises with Y.
VhMatrix Neutrals(const std::vector<double>& ys)
{
    VhMatrix m(3, int32_t(ys.size()), XYZ);
    for (int32_t j = 0; j < m.GetCols(); ++j)
    {
        // X, Y and Z keep one fixed ratio, so the columns differ in lightness alone and Y is
        // enough to identify a patch.
        m(0, j) = 0.9642 * ys[size_t(j)];
        m(1, j) = ys[size_t(j)];
        m(2, j) = 0.8249 * ys[size_t(j)];
    }
    return m;
}

std::vector<double> Row(const VhMatrix& m, int32_t row)
{
    std::vector<double> values;
    for (int32_t j = 0; j < m.GetCols(); ++j)
        values.push_back(m(row, j));
    return values;
}

// One channel holding 1 .. n, the layout's patch numbers.
VhMatrix Numbered(int32_t n)
{
    VhMatrix m(2, n, VhColorTypeNCLR(2));
    // Numbering starts at 1, so a 0 in a rearranged chart can only be a filler for an empty place.
    for (int32_t j = 0; j < n; ++j)
        m(0, j) = j + 1;
    return m;
}
} // namespace

TEST(VhGenerateStripsTest, StripsSpanTheLightnessRange)
{
    // Fifty grays of rising Y, handed over in a mixed-up order.
    std::vector<double> ys;
    // 17 and 50 share no factor, so k * 17 % 50 meets each of 0 .. 49 once. The Y values start 0,
    // 34, 68, 2 and together are the even numbers 0 .. 98.
    for (int32_t k = 0; k < 50; ++k)
        ys.push_back(double((k * 17) % 50) * 2.0);
    VhGenerateStrips strips;
    // With length 0 the generator picks the strip length itself. For 50 patches that is 7, which
    // takes 8 strips, since 7 strips of 7 hold only 49.
    strips.SetColors(Neutrals(ys), 0);
    EXPECT_EQ(strips.GetStripLength(), 7);
    strips.Generate();
    const VhMatrix result = strips.GetColors();
    ASSERT_EQ(result.GetCols(), 50);
    EXPECT_EQ(result.GetType(), XYZ);

    // Strip i holds the i-th, (i + 8)-th, ... lightest patches.
    const int32_t sizes[8] = {7, 7, 6, 6, 6, 6, 6, 6};
    // Strips differ in length and follow each other without gaps, so the start of each is the sum
    // of the sizes before it.
    int32_t first = 0;
    for (int32_t s = 0; s < 8; ++s)
    {
        SCOPED_TRACE(s);
        // Only membership is compared here, as the order inside a strip is a matter for
        // OrderStrip; equal multisets ignore it.
        std::multiset<double> got;
        for (int32_t k = 0; k < sizes[s]; ++k)
            got.insert(result(1, first + k));
        // Rank p counts up from the darkest patch and has Y = 2p. Strip 0 therefore holds ranks 0,
        // 8, .. 48, with Y 0, 16, .. 96, and strip 1 holds Y 2, 18, .. 98.
        std::multiset<double> expected;
        for (int32_t p = s; p < 50; p += 8)
            expected.insert(2.0 * p);
        EXPECT_EQ(got, expected);
        // The darkest closes the strip.
        EXPECT_EQ(result(1, first + sizes[s] - 1), 2.0 * s);
        first += sizes[s];
    }
}

TEST(VhGenerateStripsTest, StripOrderSpreadsAndSeparatesNeighbours)
{
    struct Case
    {
        const char* name;
        std::vector<double> ys;
        // Expected Y values in strip order. In the case names below, p0 is the darkest patch of
        // the strip and higher numbers are lighter; p0 comes last in every case.
        std::vector<double> ordered;
    };
    const Case cases[] = {
        // Spread to p1 p3 p4 p2 p0; no exchange separates these neighbours more.
        {"five spread", {55, 0, 100, 10, 50}, {10, 55, 100, 50, 0}},
        // Spread to p1 p2 p3 p0; p2 and p3 exchange, then nothing more.
        {"four refined", {30, 20, 10, 0}, {10, 30, 20, 0}},
        {"three skip the refinement", {5, 90, 40}, {40, 90, 5}},
        {"two", {20, 70}, {70, 20}},
        {"one", {20}, {20}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VhGenerateStrips strips;
        VhMatrix out;
        // OrderStrip works on the colours it is handed, so neither SetColors nor Generate has to
        // come first.
        strips.OrderStrip(out, Neutrals(c.ys), 0);
        EXPECT_EQ(out.GetType(), XYZ);
        EXPECT_EQ(Row(out, 1), c.ordered);
    }
}

TEST(VhGenerateStripsTest, ArrangementsTurnAndMirrorTheLayout)
{
    struct Case
    {
        const char* name;
        int32_t count;
        // Patches per row before the call; the call overwrites its copy with the new length,
        // compared with newRowLength. Transposing two rows of three gives three rows of two, so 3
        // becomes 2.
        int32_t rowLength;
        int32_t code;
        // Expected patch numbers, row after row. A hole that moves away from the end must be
        // filled, so five patches turned around become six columns with 0 in front. Plain reversal
        // treats the chart as a list and stays at five.
        std::vector<double> numbers;
        int32_t newRowLength;
    };
    // 1 2 3      and with a hole:  1 2 3
    // 4 5 6                        4 5 .
    const Case cases[] = {
        {"unchanged", 6, 3, VhArrangeUnchanged, {1, 2, 3, 4, 5, 6}, 3},
        {"reversed", 6, 3, VhArrangeReversed, {6, 5, 4, 3, 2, 1}, 3},
        {"reversed with a hole adds none", 5, 3, VhArrangeReversed, {5, 4, 3, 2, 1}, 3},
        {"transposed", 6, 3, VhArrangeTransposed, {1, 4, 2, 5, 3, 6}, 2},
        {"turned right", 6, 3, VhArrangeTurnedRight, {4, 1, 5, 2, 6, 3}, 2},
        {"turned around", 6, 3, VhArrangeTurnedAround, {6, 5, 4, 3, 2, 1}, 3},
        {"turned left", 6, 3, VhArrangeTurnedLeft, {3, 6, 2, 5, 1, 4}, 2},
        {"rows reversed", 6, 3, VhArrangeRowsReversed, {4, 5, 6, 1, 2, 3}, 3},
        {"each row reversed", 6, 3, VhArrangeEachRowReversed, {3, 2, 1, 6, 5, 4}, 3},
        {"transposed with a hole", 5, 3, VhArrangeTransposed, {1, 4, 2, 5, 3, 0}, 2},
        {"turned around with a hole", 5, 3, VhArrangeTurnedAround, {0, 5, 4, 3, 2, 1}, 3},
        {"each row reversed with a hole", 5, 3, VhArrangeEachRowReversed, {3, 2, 1, 0, 5, 4}, 3},
        {"negative length keeps its sign", 6, -3, VhArrangeTransposed, {1, 4, 2, 5, 3, 6}, -2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, because the call writes through the pointer and the table is
        // const.
        int32_t rowLength = c.rowLength;
        VhMatrix out;
        VhArrangeChart(out, Numbered(c.count), &rowLength, c.code);
        EXPECT_EQ(Row(out, 0), c.numbers);
        EXPECT_EQ(rowLength, c.newRowLength);
        EXPECT_EQ(out.GetType(), VhColorTypeNCLR(2));
    }
}

TEST(VhGenerateStripsTest, ArrangementRowLengthDefaultsAndSign)
{
    // Row length 0 asks for a default. Ten patches are laid out three to a row, in four rows with
    // two holes; transposed, that is three rows of four, 12 columns, with the holes as zeros.
    int32_t rowLength = 0;
    VhMatrix out;
    VhArrangeChart(out, Numbered(10), &rowLength, VhArrangeTransposed);
    EXPECT_EQ(out.GetCols(), 12);
    EXPECT_EQ(rowLength, 4);
    EXPECT_EQ(Row(out, 0), (std::vector<double>{1, 4, 7, 10, 2, 5, 8, 0, 3, 6, 9, 0}));

    // A negative length counts by its magnitude: 20 patches in rows of 5 make 4 rows, so the
    // transposed length is 4 with the minus sign put back.
    rowLength = -5;
    VhArrangeChart(out, Numbered(20), &rowLength, VhArrangeTransposed);
    EXPECT_EQ(rowLength, -4);

    // An empty chart stays empty and leaves the row length alone, but the output still takes over
    // the type of the input.
    rowLength = 7;
    const VhMatrix empty(4, 0, VhColorTypeCMYK);
    VhArrangeChart(out, empty, &rowLength, VhArrangeReversed);
    EXPECT_EQ(out.GetCols(), 0);
    EXPECT_EQ(out.GetType(), VhColorTypeCMYK);
    EXPECT_EQ(rowLength, 7);

    // An unknown code must raise the error before the caller's row length is changed.
    for (const int32_t code : {-1, 16})
    {
        SCOPED_TRACE(code);
        rowLength = 3;
        EXPECT_EQ(VhErrorCodeOf([&] { VhArrangeChart(out, Numbered(6), &rowLength, code); }),
                  VhUndefProc);
        EXPECT_EQ(rowLength, 3);
    }
}

TEST(VhGenerateStripsTest, ArrangementsBySortAndStrips)
{
    VhMatrix grid;
    VhMakeGridChart(grid, VhColorTypeCMYK, 3);
    // The grid in a mixed-up order, with two patches repeated.
    VhMatrix set(4, 83, VhColorTypeCMYK);
    // 29 and 81 share no factor, so all 81 grid patches (3 steps in 4 channels) are copied once
    // each, in scattered order.
    for (int32_t k = 0; k < 81; ++k)
        set.SetColumn(k, grid.GetColumn((k * 29) % 81));
    set.SetColumn(81, grid.GetColumn(40));
    set.SetColumn(82, grid.GetColumn(0));

    struct Case
    {
        const char* name;
        int32_t code;
        int32_t mode;
    };
    const Case sorts[] = {
        {"by first channel", VhArrangeByFirstChannel, -1},
        {"by last channel", VhArrangeByLastChannel, -2},
        {"by highest ink", VhArrangeByHighestInk, -3},
    };
    for (const Case& c : sorts)
    {
        SCOPED_TRACE(c.name);
        // The sort gets the same matrix as source and target, so it works on a copy and leaves the
        // set intact for the next case.
        VhMatrix expected = set;
        VhSortColorsByChannel(&expected, &expected, c.mode).Sort(false);
        int32_t rowLength = 9;
        VhMatrix out;
        VhArrangeChart(out, set, &rowLength, c.code);
        EXPECT_TRUE(VhMatricesEqual(out, expected));
        EXPECT_EQ(rowLength, 9);
    }

    VhMatrix expected = set;
    VhSortColorsByPriority(&expected, &expected).Sort(false);
    int32_t rowLength = 9;
    VhMatrix out;
    EXPECT_TRUE(VhMatricesEqual(VhArrangeChart(out, set, &rowLength, VhArrangeByPriority), expected));
    expected = set;
    VhSortForOptimization(&expected, &expected).Sort(false);
    EXPECT_TRUE(
        VhMatricesEqual(VhArrangeChart(out, set, &rowLength, VhArrangeForOptimization), expected));

    // The two repeated patches go, 83 - 2 = 81, leaving exactly the colours of the grid.
    VhArrangeChart(out, set, &rowLength, VhArrangeWithoutDuplicates);
    EXPECT_EQ(out.GetCols(), 81);
    EXPECT_TRUE(VhMatricesMatchUnordered(out, grid, 0.0));

    // The random order can't be predicted, so only the content is compared, in both directions, to
    // catch a patch lost as well as one invented.
    VhArrangeChart(out, set, &rowLength, VhArrangeRandom);
    ASSERT_EQ(out.GetCols(), 83);
    EXPECT_TRUE(VhMatricesMatchUnordered(out, set, 0.0));
    EXPECT_TRUE(VhMatricesMatchUnordered(set, out, 0.0));

    VhGenerateStrips strips;
    strips.SetColors(set, 10);
    strips.Generate();
    // Only the magnitude reaches the strip generator: -10 must give the same strips as length 10
    // above, and the sign comes back unchanged.
    rowLength = -10;
    VhArrangeChart(out, set, &rowLength, VhArrangeStrips);
    EXPECT_TRUE(VhMatricesEqual(out, strips.GetColors()));
    EXPECT_EQ(rowLength, -10);
}
