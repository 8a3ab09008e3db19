/*
 * Runs two sorting functions and a sortedness test over vectors of ints and checks both the result
 * and the work done. The algorithms reach the data through the count, compare and swap callbacks
 * of an adapter that owns the vector, so the adapter can count calls and record index distances.
 * Expected orders come from std::sort or are written out. The bounds first and last are both
 * inclusive, and 0, -1 selects everything. Sorting changes the adapter in place and its counters
 * are never reset, so a new one is built for each input.
 */
#include "VhError.h"
#include "VhSort.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

namespace
{
// Sorts a vector of ints and records what the algorithms ask of it.
class CountingSort : public VhSortClass
{
public:
    explicit CountingSort(std::vector<int> values) : data(std::move(values)) {}

    int32_t Count() override { return static_cast<int32_t>(data.size()); }
    int32_t Compare(int32_t i, int32_t j) override
    {
        EXPECT_TRUE(Valid(i) && Valid(j)) << i << ", " << j;
        ++compares;
        // The distance j - i is the gap of the pass that asked, for example 4 for elements 0 and
        // 4; the shell sort test reads the order of the passes from it.
        gaps.push_back(j - i);
        return data[i] < data[j] ? -1 : data[i] > data[j] ? 1 : 0;
    }
    void Swap(int32_t i, int32_t j) override
    {
        EXPECT_TRUE(Valid(i) && Valid(j)) << i << ", " << j;
        ++swaps;
        std::swap(data[i], data[j]);
    }

    std::vector<int> data;
    int compares = 0;
    int swaps = 0;
    std::vector<int32_t> gaps;

private:
    bool Valid(int32_t i) const { return i >= 0 && i < static_cast<int32_t>(data.size()); }
};

using SortFunction = void (*)(VhSortClass&, int32_t, int32_t);

struct Algorithm
{
    const char* name;
    SortFunction sort;
};

// Several tests loop over this table, so an algorithm added here gets the same checks, including
// the comparison counts for sorted input.
const Algorithm algorithms[] = {{"shell", VhShellSort}, {"quick", VhQuickSort}};

// Draws count values from 0 to range - 1. The generator comes by reference, so successive calls
// continue one sequence instead of repeating the same values.
std::vector<int> RandomValues(std::mt19937& random, int count, int range)
{
    std::uniform_int_distribution<int> pick(0, range - 1);
    std::vector<int> values(count);
    for (int& v : values)
        v = pick(random);
    return values;
}
} // namespace

TEST(VhSort, RandomDataSortsLikeStdSort)
{
    // The fixed seed gives the same inputs on each run with the same standard library, so a
    // failing size and range can be reproduced.
    std::mt19937 random(20240611);
    const int sizes[] = {2, 3, 5, 13, 14, 40, 41, 100, 997, 5000};
    // A small range makes many equal elements.
    const int ranges[] = {2, 10, 1000000};
    for (const Algorithm& algorithm : algorithms)
        for (int size : sizes)
            for (int range : ranges)
            {
                SCOPED_TRACE(::testing::Message()
                             << algorithm.name << " size " << size << " range " << range);
                CountingSort order(RandomValues(random, size, range));
                std::vector<int> expected = order.data;
                std::sort(expected.begin(), expected.end());
                algorithm.sort(order, 0, -1);
                ASSERT_EQ(order.data, expected);
            }
}

TEST(VhSort, ShapedInputsSortLikeStdSort)
{
    struct Row
    {
        const char* name;
        std::vector<int> values;
    };
    std::vector<Row> rows;
    std::vector<int> reversed(1000), organ(1001), sawtooth(1000);
    for (int i = 0; i < 1000; ++i)
    {
        reversed[i] = 1000 - i;
        sawtooth[i] = i % 7;
    }
    // The organ pipe climbs to 500 and falls back, so i = 499 and i = 501 both give 499. It needs
    // 1001 elements to end on 0 again, hence its own loop with the inclusive bound.
    for (int i = 0; i <= 1000; ++i)
        organ[i] = i <= 500 ? i : 1000 - i;
    rows.push_back({"reversed", reversed});
    rows.push_back({"organ pipe", organ});
    rows.push_back({"sawtooth", sawtooth});
    // Just the last neighbouring pair, 8 and 0, is out of order, and the 0 has to travel the whole
    // way to the front.
    rows.push_back({"one out of place", {1, 2, 3, 4, 5, 6, 7, 8, 0}});
    rows.push_back({"two elements", {2, 1}});
    for (const Algorithm& algorithm : algorithms)
        for (const Row& row : rows)
        {
            SCOPED_TRACE(::testing::Message() << algorithm.name << " " << row.name);
            CountingSort order(row.values);
            std::vector<int> expected = row.values;
            std::sort(expected.begin(), expected.end());
            algorithm.sort(order, 0, -1);
            EXPECT_EQ(order.data, expected);
        }
}

TEST(VhSort, SortedInputIsNeverSwapped)
{
    struct Row
    {
        const char* name;
        std::vector<int> values;
    };
    const Row rows[] = {
        {"ascending", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"all equal", {4, 4, 4, 4, 4, 4}},
        {"steps", {1, 1, 2, 2, 2, 3, 9, 9}},
        {"one element", {42}},
        {"empty", {}},
    };
    for (const Algorithm& algorithm : algorithms)
        for (const Row& row : rows)
        {
            SCOPED_TRACE(::testing::Message() << algorithm.name << " " << row.name);
            CountingSort order(row.values);
            algorithm.sort(order, 0, -1);
            EXPECT_EQ(order.swaps, 0);
            // Sorted input costs one pass over the neighbouring pairs: 9 comparisons for ten
            // elements, 0 for one. The size is made an int before the subtraction, so the empty
            // row gives max(0, -1) = 0 and not a wrapped unsigned number.
            EXPECT_EQ(order.compares, std::max<int>(0, int(row.values.size()) - 1))
                << "only the sortedness test";
            EXPECT_EQ(order.data, row.values);
        }
}

TEST(VhSort, SubRangeLeavesTheRestAlone)
{
    for (const Algorithm& algorithm : algorithms)
    {
        SCOPED_TRACE(algorithm.name);
        CountingSort order({9, 8, 7, 6, 5, 4, 3, 2, 1, 0});
        // Positions 2 to 6 hold 7, 6, 5, 4, 3. Both ends belong to the range, so these five are
        // sorted and their neighbours stay.
        algorithm.sort(order, 2, 6);
        EXPECT_EQ(order.data, (std::vector<int>{9, 8, 3, 4, 5, 6, 7, 2, 1, 0}));

        // A last below first means the last element; a negative first means the first.
        CountingSort tail({5, 4, 3, 2, 1});
        algorithm.sort(tail, 3, 0);
        EXPECT_EQ(tail.data, (std::vector<int>{5, 4, 3, 1, 2}));
        CountingSort whole({5, 4, 3, 2, 1});
        algorithm.sort(whole, -1, -1);
        EXPECT_EQ(whole.data, (std::vector<int>{1, 2, 3, 4, 5}));
    }
}

TEST(VhSort, ShellSortGapsForFiveElements)
{
    CountingSort order({5, 4, 3, 2, 1});
    VhShellSort(order, 0, -1);
    EXPECT_EQ(order.data, (std::vector<int>{1, 2, 3, 4, 5}));
    // After the sortedness test (gap 1, stops at the first pair) come the passes with gap 4,
    // then 1.
    const std::vector<int32_t> passes(order.gaps.begin() + 1, order.gaps.end());
    // The set shows that both gaps occur and no other does. Without it the two checks below could
    // pass with no gap 1 at all, since all_of holds on an empty range.
    EXPECT_EQ(std::set<int32_t>(passes.begin(), passes.end()), (std::set<int32_t>{1, 4}));
    const auto firstOne = std::find(passes.begin(), passes.end(), 1);
    EXPECT_TRUE(std::all_of(passes.begin(), firstOne, [](int32_t g) { return g == 4; }));
    EXPECT_TRUE(std::all_of(firstOne, passes.end(), [](int32_t g) { return g == 1; }));
}

TEST(VhSort, SortClassSortsEverything)
{
    CountingSort order({3, 1, 2, 0});
    order.Sort();
    EXPECT_EQ(order.data, (std::vector<int>{0, 1, 2, 3}));
}

TEST(VhSort, IsSorted)
{
    struct Row
    {
        const char* name;
        std::vector<int> values;
        int32_t first, last;
        bool sorted;
    };
    // The range decides the answer: in 1, 2, 3, 0 the bounds 0 and 2 leave out the pair 3, 0, so
    // the row counts as sorted. A range of one element has no pair to compare.
    const Row rows[] = {
        {"sorted", {1, 2, 2, 3}, 0, -1, true},
        {"unsorted", {1, 3, 2}, 0, -1, false},
        {"unsorted outside the range", {1, 2, 3, 0}, 0, 2, true},
        {"single element range", {3, 2, 1}, 1, 1, true},
        {"empty", {}, 0, -1, true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        CountingSort order(row.values);
        EXPECT_EQ(VhSortIsSorted(order, row.first, row.last), row.sorted);
    }
}

TEST(VhSort, RangeBeyondTheEndThrowsBeforeTouchingElements)
{
    for (const Algorithm& algorithm : algorithms)
    {
        SCOPED_TRACE(algorithm.name);
        CountingSort order({3, 2, 1});
        // Three elements have positions 0 to 2, so last = 3 is the first bad value. One adapter
        // serves both calls, and its zero counters show that the bounds are checked before the
        // first comparison in either.
        EXPECT_EQ(VhErrorCodeOf([&] { algorithm.sort(order, 0, 3); }), VhIndexError);
        EXPECT_EQ(VhErrorCodeOf([&] { VhSortIsSorted(order, 1, 7); }), VhIndexError);
        EXPECT_EQ(order.compares, 0);
        EXPECT_EQ(order.swaps, 0);
    }
}
