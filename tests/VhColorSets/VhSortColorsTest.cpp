/*
 * Tests the sorters that reorder the columns of a colour matrix and carry a companion matrix
 * along. A sorter is built on pointers to both, and Sort rearranges them in place, so tests that
 * need the input afterwards keep a copy or store the original index in a channel. Expected orders
 * come from written index lists, from a replayed random generator or from a separate std::sort
 * over keys that cannot tie. Edge cases cover empty sets, a companion with another column count,
 * one matrix passed in both roles and positions used before an order exists.
 */
#include "VhSortColors.h"

#include "VhColors.h"
#include "VhError.h"
#include "VhMathTools.h"
#include "VhTestSupport.h"
#include "../VhColor/VhColorTestTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <numeric>
#include <vector>

namespace
{
// Every patch of a 4-channel grid with three levels, in a mixed-up order.
VhMatrix ShuffledGrid()
{
    VhMatrix grid(4, 81, VhColorTypeCMYK);
    for (int32_t k = 0; k < 81; ++k)
    {
        // 37 shares no factor with 81 (3 to the power 4), so j takes each grid index exactly once:
        // k = 1 gives 37 and k = 3 gives 111 % 81 = 30.
        const int32_t j = (k * 37) % 81;
        const VhVector g = VhGridIndexToVector(j, 4, 3);
        for (int32_t i = 0; i < 4; ++i)
            grid(i, k) = 100.0 * g[i];
    }
    return grid;
}

// The permutation a MINSTD shuffle with this seed makes of n positions, step by step.
std::vector<int32_t> MinstdShuffle(int64_t seed, int32_t n)
{
    std::vector<int32_t> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    // Held in 64 bits because the product with 48271 can reach about 1.04e14 before the modulo
    // brings it back below 2147483647.
    int64_t state = seed;
    for (int32_t k = 0; k < n; ++k)
    {
        state = state * 48271 % 2147483647;
        // The state stays below the modulus, so b lies in 0 to n - 1. Seed 42 with n = 30 gives
        // state 2027382 first, hence b = int(0.028) = 0.
        const int32_t b = int32_t(double(n) * double(state) / 2147483647.0);
        // The partner comes from all n positions, not just those after k, so a position already
        // visited can be swapped again. Drawing from the remaining ones only would give another
        // permutation.
        std::swap(order[size_t(k)], order[size_t(b)]);
    }
    return order;
}
} // namespace

TEST(VhSortColorsTest, ByChannelModes)
{
    const VhMatrix set = Columns(VhColorTypeCMYK, 4,
                                 {{0, 0, 50, 0},
                                  {30, 0, 0, 0},
                                  {0, 40, 0, 10},
                                  {0, 0, 0, 0},
                                  {30, 20, 0, 0},
                                  {0, 40, 0, 0}});
    struct Row
    {
        const char* name;
        int32_t mode;
        bool reverse;
        std::vector<int32_t> order;
    };
    // Each order lists, by final position, the column of set expected there. For channel 2 only
    // column 0 has a nonzero key: the gap 4 pass swaps it with column 4, giving 4 1 2 3 0 5, and
    // the gap 1 pass moves it past column 5 to the end.
    const Row rows[] = {
        // Equal keys end where the Shell sort with gaps 4 and 1 leaves them.
        {"channel 2", 2, false, {4, 1, 2, 3, 5, 0}},
        {"first channel first", -1, false, {3, 0, 5, 2, 1, 4}},
        {"last channel first", -2, false, {3, 1, 4, 5, 0, 2}},
        {"highest ink, then ink count", -3, false, {3, 1, 5, 4, 0, 2}},
        {"reversed", -3, true, {2, 0, 4, 5, 1, 3}},
        {"unknown mode keeps the order", -4, false, {0, 1, 2, 3, 4, 5}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhMatrix colors = set;
        VhMatrix measured = Columns(
            VhColorTypeLab, 3, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}});
        VhSortColorsByChannel(&colors, &measured, row.mode).Sort(row.reverse);
        ASSERT_EQ(colors.GetCols(), 6);
        EXPECT_EQ(colors.GetType(), VhColorTypeCMYK);
        for (int32_t k = 0; k < 6; ++k)
        {
            const int32_t j = row.order[size_t(k)];
            EXPECT_EQ(Patch(colors, k), Patch(set, j)) << "position " << k;
            // The companion's first row started out as the column index, so it shows directly that
            // both matrices went through the same permutation.
            EXPECT_EQ(measured(0, k), double(j)) << "position " << k;
        }
    }
}

// A channel counts as inked above 0.01 only: a trace of yellow at exactly 0.01 leaves the patch
// with the unprinted ones, ahead of the cyan ramp; just above it, the patch goes after cyan.
TEST(VhSortColorsTest, InkedMeansAboveOneHundredth)
{
    struct Row
    {
        const char* name;
        double yellow;
        bool first;
    };
    const Row rows[] = {
        {"exactly 0.01 is not inked", 0.01, true},
        {"above 0.01 is inked", 0.0101, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhMatrix colors = Columns(VhColorTypeCMYK, 4, {{20, 0, 0, 0}, {0, 0, row.yellow, 0}});
        // One matrix serves as both colours and companion and must be permuted only once; in the
        // first row a second pass would swap the two columns back.
        VhSortColorsByChannel(&colors, &colors, -3).Sort(false);
        EXPECT_EQ(colors(2, row.first ? 0 : 1), row.yellow);
        EXPECT_EQ(colors(0, row.first ? 1 : 0), 20.0);
    }
}

TEST(VhSortColorsTest, LabByLightness)
{
    VhMatrix lab = Columns(VhColorTypeLab, 3, {{70, 5, 5}, {20, -3, 0}, {50, 40, 40}});
    VhSortColorsByChannel(&lab, &lab, 0).Sort(false);
    EXPECT_EQ(lab(0, 0), 20.0);
    EXPECT_EQ(lab(0, 1), 50.0);
    EXPECT_EQ(lab(0, 2), 70.0);
    // The other channels travel with their column: the 5 belongs to the patch of lightness 70.
    EXPECT_EQ(lab(1, 2), 5.0);
}

TEST(VhSortColorsTest, EmptySetAndCompanionOfOtherSize)
{
    VhMatrix empty(4, 0, VhColorTypeCMYK);
    VhMatrix emptyCompanion(3, 0, VhColorTypeLab);
    VhSortColorsByPriority(&empty, &emptyCompanion).Sort(false);
    VhRandomizeColors(&empty, &emptyCompanion, 5).Sort(false);
    EXPECT_EQ(empty.GetCols(), 0);
    EXPECT_EQ(emptyCompanion.GetCols(), 0);

    VhMatrix colors = Columns(VhColorTypeCMYK, 4, {{30, 0, 0, 0}, {10, 0, 0, 0}});
    VhMatrix companion = Columns(VhColorTypeLab, 3, {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
    // Two colours against three companion columns: the colours are still sorted, while the
    // companion keeps its order.
    VhSortColorsByChannel(&colors, &companion, 0).Sort(false);
    EXPECT_EQ(colors(0, 0), 10.0);
    EXPECT_EQ(companion(0, 0), 1.0);
    EXPECT_EQ(companion(0, 2), 3.0);
}

TEST(VhSortColorsTest, PositionsOutsideTheOrderAreIndexErrors)
{
    VhMatrix colors = Columns(VhColorTypeCMYK, 4, {{30, 0, 0, 0}, {10, 0, 0, 0}});
    // Construction alone sets up no order, so even positions 0 and 1 are refused until Sort has
    // run. Afterwards the valid range is 0 to 1, and 2 and -1 still fail.
    VhSortColorsByChannel sorter(&colors, &colors, 0);
    EXPECT_EQ(VhErrorCodeOf([&] { sorter.Compare(0, 1); }), VhIndexError);
    EXPECT_EQ(VhErrorCodeOf([&] { sorter.Swap(0, 1); }), VhIndexError);
    EXPECT_EQ(VhErrorCodeOf([&] { sorter.Apply(); }), VhIndexError);
    sorter.Sort(false);
    EXPECT_EQ(VhErrorCodeOf([&] { sorter.Compare(0, 2); }), VhIndexError);
    EXPECT_EQ(VhErrorCodeOf([&] { sorter.Swap(-1, 0); }), VhIndexError);

    // A set whose rows do not match its type cannot be measured against the type's centre.
    VhMatrix wrong(3, 2, VhColorTypeCMYK);
    wrong(0, 1) = 5.0;
    EXPECT_EQ(VhErrorCodeOf([&] { VhSortColorsByPriority(&wrong, &wrong).Sort(false); }),
              VhDimMismatch);
}

TEST(VhSortColorsTest, SameSeedShufflesTwoSetsAlike)
{
    const int32_t n = 30;
    VhMatrix a(1, n, VhColorTypeGray);
    VhMatrix b(3, n, VhColorTypeLab);
    for (int32_t j = 0; j < n; ++j)
    {
        a(0, j) = j;
        b(0, j) = 100 - j;
    }
    VhRandomizeColors(&a, nullptr, 42).Sort(false);
    // Reverse is passed for this set only, and the same order is expected, so the flag must have
    // no effect on a shuffle. The first set also shows that a null companion is accepted.
    VhRandomizeColors(&b, nullptr, 42).Sort(true);
    const std::vector<int32_t> expected = MinstdShuffle(42, n);
    for (int32_t k = 0; k < n; ++k)
    {
        EXPECT_EQ(a(0, k), expected[size_t(k)]) << "position " << k;
        EXPECT_EQ(b(0, k), 100 - expected[size_t(k)]) << "position " << k;
    }
}

TEST(VhSortColorsTest, PriorityPutsTheCornersFirst)
{
    VhMatrix grid = ShuffledGrid();
    // The keys below must read the unsorted values, and Sort overwrites grid.
    const VhMatrix input = grid;
    VhSortColorsByPriority(&grid, &grid).Sort(false);

    // The order the rules give, from a sort of our own over distinct keys.
    std::vector<int32_t> expected(81);
    std::iota(expected.begin(), expected.end(), 0);
    auto key = [&](int32_t j)
    {
        double d2 = 0.0;
        double sum = 0.0;
        for (int32_t i = 0; i < 4; ++i)
        {
            d2 += (input(i, j) - 50.0) * (input(i, j) - 50.0);
            sum += input(i, j);
        }
        // The squared distance is negated so that ascending order puts the farthest patch first;
        // ties go to the smaller ink sum, then to the smaller black, yellow, magenta and cyan.
        // Pure cyan and pure magenta tie up to yellow, and cyan's magenta of 0 puts it ahead. The
        // four channel values make each key distinct, so std::sort needs no stability.
        return std::array<double, 6>{-d2, sum, input(3, j), input(2, j), input(1, j), input(0, j)};
    };
    std::sort(expected.begin(), expected.end(),
              [&](int32_t x, int32_t y) { return key(x) < key(y); });
    for (int32_t k = 0; k < 81; ++k)
        EXPECT_EQ(Patch(grid, k), Patch(input, expected[size_t(k)])) << "position " << k;

    const std::vector<std::vector<double>> first = {
        {0, 0, 0, 0}, {100, 0, 0, 0}, {0, 100, 0, 0}, {0, 0, 100, 0}, {0, 0, 0, 100}};
    for (int32_t k = 0; k < 5; ++k)
        EXPECT_EQ(Patch(grid, k), first[size_t(k)]);
    // The 16 corners lie at squared distance 4 * 2500 = 10000, while one channel at 50 lowers it
    // to 7500, so they fill the first 16 positions.
    for (int32_t k = 0; k < 16; ++k)
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_TRUE(grid(i, k) == 0.0 || grid(i, k) == 100.0) << "corner " << k;
}

TEST(VhSortColorsTest, OptimizationOrderFallsByExtremeness)
{
    VhMatrix set = Columns(VhColorTypeCMYK, 4,
                           {{50, 50, 50, 50},
                            {60, 50, 50, 50},
                            {0, 50, 50, 50},
                            {10, 10, 50, 50},
                            {100, 100, 0, 0},
                            {0, 20, 20, 30},
                            {45, 55, 40, 50}});
    VhSortForOptimization(&set, &set).Sort(false);
    // Reads the set after sorting, so the loop below only checks that keys never rise from one
    // position to the next.
    auto key = [&](int32_t j)
    {
        double largest = 0.0;
        double d2 = 0.0;
        int32_t bounds = 0;
        for (int32_t i = 0; i < 4; ++i)
        {
            largest = std::max(largest, std::abs(set(i, j) - 50.0));
            d2 += (set(i, j) - 50.0) * (set(i, j) - 50.0);
            bounds += set(i, j) == 0.0 || set(i, j) == 100.0;
        }
        // Compared from left to right: largest deviation from 50, channels at 0 or 100, squared
        // distance. {0, 20, 20, 30} and {0, 50, 50, 50} tie at 50 and 1, then 4700 against 2500
        // puts the former first.
        return std::array<double, 3>{largest, double(bounds), d2};
    };
    for (int32_t k = 1; k < set.GetCols(); ++k)
        EXPECT_GE(key(k - 1), key(k)) << "position " << k;
    EXPECT_EQ(Patch(set, 0), (std::vector<double>{100, 100, 0, 0}));
    EXPECT_EQ(Patch(set, 1), (std::vector<double>{0, 20, 20, 30}));
    EXPECT_EQ(Patch(set, 6), (std::vector<double>{50, 50, 50, 50}));
}
