/*
 * Checks the statistics helpers: running statistics, the three averaging methods, column
 * distances, nearest and matching columns, joining, the weighted centre and the handling of
 * duplicate columns. Most tests build small matrices with StatisticsColumns and compare with
 * values worked out by hand. The code paths that split large sets or narrow a pair search are
 * compared with a plain reference on many columns instead. Type tags, empty inputs and refused
 * inputs are checked alongside the numbers.
 */
#include "VhMinimize.h"
#include "VhStatistics.h"
#include "VhTestSupport.h"
#include "VhTestVector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <utility>
#include <vector>

namespace
{
// StatisticsColumns given one after the other.
VhMatrix StatisticsColumns(int32_t rows, std::initializer_list<double> values)
{
    std::vector<double> v(values);
    // The number of values has to be a multiple of the rows.
    int32_t cols = static_cast<int32_t>(v.size()) / rows;
    VhMatrix m(rows, cols);
    for (int32_t c = 0; c < cols; ++c)
        for (int32_t r = 0; r < rows; ++r)
            m.GetRef(r, c) = v[c * rows + r];
    return m;
}
} // namespace

TEST(VhRunningStatistics, Table)
{
    struct Row
    {
        const char* name;
        VhVector values;
        int32_t count;
        double mean, stdDev, min, max;
        int32_t minIndex, maxIndex;
    };
    // Standard deviations from Python's statistics.pstdev.
    const Row rows[] = {
        {"empty", VhVector(), 0, 0, 0, 0, 0, -1, -1},
        {"5 7 9", VhTestVector({5, 7, 9}), 3, 7, 1.6329931618554521, 5, 9, 0, 2},
        {"mixed", VhTestVector({3.5, -2, 7.25, 0, 11, 4}), 6, 3.9583333333333335,
         4.316674710417216, -2, 11, 1, 4},
        {"ties keep the first index", VhTestVector({2, 1, 2, 1}), 4, 1.5, 0.5, 1, 2, 1, 0},
        {"equal values", VhTestVector({0.1, 0.1, 0.1}), 3, 0.1, 0, 0.1, 0.1, 0, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhRunningStatistics s(row.values);
        EXPECT_EQ(s.count, row.count);
        EXPECT_NEAR(s.GetMean(), row.mean, 1e-14);
        // Wider than the tolerance of the mean because the square root magnifies rounding: a
        // variance of 1e-17 in place of 0 already gives a deviation of 3e-9.
        EXPECT_NEAR(s.GetStdDev(), row.stdDev, 1e-7);
        // For equal values such as 0.1 rounding can take the variance just below zero, and its
        // square root would then be NaN.
        EXPECT_FALSE(std::isnan(s.GetStdDev()));
        EXPECT_EQ(s.GetMin(), row.min);
        EXPECT_EQ(s.GetMax(), row.max);
        EXPECT_EQ(s.minIndex, row.minIndex);
        EXPECT_EQ(s.maxIndex, row.maxIndex);
        EXPECT_LE(s.firstClock, s.lastClock);
    }

    // The mean is (-4 + 2) / 2 = -1 and the largest magnitude is 4.
    VhRunningStatistics s(VhTestVector({-4, 2}));
    // a = |mean| = 1, m = 4: 0.5 sqrt(4) + 0.25 x 5.
    EXPECT_DOUBLE_EQ(s.GetBlendedMagnitude(), 2.25);
    s.Reset();
    EXPECT_EQ(s.count, 0);
    EXPECT_EQ(s.maxIndex, -1);
    // A negative value after Reset shows that the first value sets both ends; a maximum left at 0
    // would win over -3.
    s.Add(-3);
    EXPECT_EQ(s.GetMin(), -3);
    EXPECT_EQ(s.GetMax(), -3);
}

TEST(VhAveraging, MedianAndClippedAverage)
{
    struct Row
    {
        const char* name;
        VhVector values;
        double median;
        double clipped;
    };
    // The ten values sort to -50, 1, 2 .. 7, 8, 100; dropping two at each end leaves 2 .. 7, with
    // the mean 4.5. The nine drop only 2 and 100, and 3 .. 9 average to 6. One or two values lose
    // none.
    const Row rows[] = {
        {"none", VhVector(), 0, 0},
        {"one", VhTestVector({4}), 4, 4},
        {"two", VhTestVector({1, 4}), 2.5, 2.5},
        {"three drop one each end", VhTestVector({9, 1, 2}), 2, 2},
        {"outlier", VhTestVector({1, 2, 3, 100}), 2.5, 2.5},
        {"even median", VhTestVector({3, 1, 2, 10}), 2.5, 2.5},
        {"ten drop two each end", VhTestVector({100, 1, 2, 3, 4, 5, 6, 7, 8, -50}), 4.5, 4.5},
        {"nine drop one each end", VhTestVector({9, 8, 7, 6, 5, 4, 3, 2, 100}), 6, 6},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_DOUBLE_EQ(VhMedian(row.values), row.median);
        EXPECT_DOUBLE_EQ(VhClippedAverage(row.values), row.clipped);
    }
}

TEST(VhAveraging, Methods)
{
    struct Row
    {
        const char* name;
        int32_t method;
        double value;
        int32_t code;
    };
    const Row rows[] = {
        {"mean", 1, 26.5, 0},           {"median", 2, 2.5, 0},
        {"clipped", 3, 2.5, 0},         {"0 is clipped", 0, 2.5, 0},
        {"above 3", 4, 0, VhUndefProc}, {"negative", -1, 0, VhUndefProc},
    };
    // The mean is 106 / 4 = 26.5, while the median and the clipped average both come from 2 and 3
    // and ignore the 100.
    VhVector values = VhTestVector({1, 2, 3, 100});
    VhRefArray<double> array;
    for (double v : {1.0, 2.0, 3.0, 100.0})
        array.Append(v);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhAveraging averaging(row.method);
        // When Combine throws, the assignment is not reached and the value stays 0, which is what
        // the failing rows expect.
        double value = 0;
        EXPECT_EQ(VhErrorCodeOf([&] { value = averaging.Combine(values); }), row.code);
        EXPECT_EQ(value, row.value);
        EXPECT_EQ(VhErrorCodeOf([&] { value = averaging.Combine(array); }), row.code);
        EXPECT_EQ(value, row.value);
    }
    // An empty set is an error here, whereas VhMedian and VhClippedAverage return 0 for it.
    EXPECT_EQ(VhErrorCodeOf([] { VhAveraging(1).Combine(VhVector()); }), VhDimMismatch);
}

TEST(VhAveraging, VectorsAndMatricesElementByElement)
{
    VhAveraging median(2);
    VhRefArray<VhVector> vectors;
    EXPECT_EQ(median.AverageVectors(vectors).GetSize(), 0);
    VhVector first = VhTestVector({1, 10});
    first.SetType(0x4C616220);
    vectors.Append(first);
    // The first vector sets the size and the type of the result, so the third element, 99, is
    // ignored. The medians are 2 out of 1, 2, 7 and 20 out of 10, 30, 20.
    vectors.Append(VhTestVector({2, 30, 99}));
    vectors.Append(VhTestVector({7, 20}));
    VhVector v = median.AverageVectors(vectors);
    ASSERT_EQ(v.GetSize(), 2);
    EXPECT_EQ(v.GetType(), 0x4C616220);
    EXPECT_EQ(v.GetValue(0), 2);
    EXPECT_EQ(v.GetValue(1), 20);
    // A vector shorter than the first cannot supply every element, which is an index error and not
    // a shorter result.
    vectors.Append(VhTestVector({1}));
    EXPECT_EQ(VhErrorCodeOf([&] { median.AverageVectors(vectors); }), VhIndexError);

    VhRefArray<VhMatrix> matrices;
    EXPECT_EQ(median.AverageMatrices(matrices).GetCols(), 0);
    VhMatrix a = StatisticsColumns(2, {1, 2, 3, 4});
    a.SetType(7);
    matrices.Append(a);
    matrices.Append(StatisticsColumns(2, {3, 4, 5, 6}));
    // Element means: (1 + 3) / 2 = 2 in the first corner and (4 + 6) / 2 = 5 in the last. The type
    // again comes from the first matrix.
    VhMatrix m = VhAveraging(1).AverageMatrices(matrices);
    ASSERT_EQ(m.GetRows(), 2);
    ASSERT_EQ(m.GetCols(), 2);
    EXPECT_EQ(m.GetType(), 7);
    EXPECT_EQ(m.Get(0, 0), 2);
    EXPECT_EQ(m.Get(1, 1), 5);
    matrices.Append(StatisticsColumns(1, {1}));
    EXPECT_EQ(VhErrorCodeOf([&] { median.AverageMatrices(matrices); }), VhIndexError);
}

namespace
{
// Stands in for the Euclidean distance: it receives the difference of two columns as its point and
// returns the sum of the absolute values.
class AbsSum : public VhErrorFunc
{
public:
    double Error(VhVector& residual, VhVector& point) override
    {
        residual = point;
        return point.SumOfAbs();
    }
};
} // namespace

TEST(VhStatistics, ColumnMeansAndDistances)
{
    VhMatrix a = StatisticsColumns(2, {0, 0, 3, 4, 1, 1});
    a.SetType(42);
    VhVector means = VhMatrixRowMeans(a);
    EXPECT_EQ(means.GetType(), 42);
    // The rows add up to 0 + 3 + 1 = 4 and 0 + 4 + 1 = 5 over three columns.
    EXPECT_DOUBLE_EQ(means.GetValue(0), 4.0 / 3);
    EXPECT_DOUBLE_EQ(means.GetValue(1), 5.0 / 3);

    VhMatrix b = StatisticsColumns(2, {0, 0, 0, 0, 2, 2});
    VhVector d = VhColumnDistances(a, b);
    ASSERT_EQ(d.GetSize(), 3);
    EXPECT_EQ(d.GetValue(0), 0);
    // Column 1 of a is (3, 4) against (0, 0), which gives 5; column 2 differs by (1, 1).
    EXPECT_EQ(d.GetValue(1), 5);
    EXPECT_DOUBLE_EQ(d.GetValue(2), std::sqrt(2.0));
    // Columns of b beyond a's are not compared.
    EXPECT_TRUE(
        VhVectorsEqual(VhColumnDistances(a, StatisticsColumns(2, {0, 0, 0, 0, 2, 2, 9, 9})), d));
    AbsSum absSum;
    d = VhColumnDistances(a, b, &absSum);
    // The same differences measured by AbsSum: 3 + 4 = 7 and 1 + 1 = 2.
    EXPECT_EQ(d.GetValue(1), 7);
    EXPECT_EQ(d.GetValue(2), 2);

    VhRunningStatistics s = VhColumnDistanceStatistics(a, b);
    EXPECT_EQ(s.count, 3);
    EXPECT_EQ(s.GetMax(), 5);
    EXPECT_EQ(s.maxIndex, 1);
    // Extra columns in b are ignored, but too few are an error, because every column of a needs
    // its partner.
    EXPECT_EQ(VhErrorCodeOf(
                  [&] {
                      VhColumnDistances(a, StatisticsColumns(2, {0, 0}));
                  }),
              VhIndexError);
}

// Large sets are measured in pieces over the workers: each distance is the vectors' own, on one
// processor as on many, up to a piece boundary and beyond it.
TEST(VhStatistics, ColumnDistancesOfLargeSetsAreTheVectorsDistances)
{
    std::mt19937 random(3);
    std::uniform_real_distribution<double> value(-50.0, 50.0);
    for (const int32_t cols : {2048, 2049, 7000})
    {
        SCOPED_TRACE(cols);
        // The second matrix is five columns wider, so an index computed with the wrong width would
        // pick wrong elements.
        VhMatrix a(3, cols), b(3, cols + 5);
        for (int32_t r = 0; r < 3; ++r)
        {
            for (int32_t c = 0; c < cols; ++c)
                a(r, c) = value(random);
            for (int32_t c = 0; c < cols + 5; ++c)
                b(r, c) = value(random);
        }
        VhVector alone;
        {
            // The inner block ends the pin before the second call, which may then use all
            // processors.
            const VhTestOneProcessor pinned;
            alone = VhColumnDistances(a, b);
        }
        const VhVector split = VhColumnDistances(a, b);
        ASSERT_EQ(split.GetSize(), cols);
        EXPECT_TRUE(VhVectorsEqual(split, alone));
        int32_t differing = 0;
        // Adds up the mismatches, so a broken split gives one failed check and not thousands. The
        // comparison is exact, as splitting must not change the arithmetic of a column.
        for (int32_t c = 0; c < cols; ++c)
            differing += split.GetValue(c) != a.GetColumn(c).Distance(b.GetColumn(c));
        EXPECT_EQ(differing, 0);
    }
}

TEST(VhStatistics, NearestColumn)
{
    // The columns are (0, 0), (2, 0), (0, 2) and (1, 1).
    VhMatrix m = StatisticsColumns(2, {0, 0, 2, 0, 0, 2, 1, 1});
    struct Row
    {
        const char* name;
        VhVector v;
        int32_t index;
        double distance;
    };
    // The nearest row measures sqrt(0.2^2 + 0.1^2) = sqrt(0.05) to (2, 0). The point (1, 0) is 1
    // away from columns 0, 1 and 3, and the lowest index wins.
    const Row rows[] = {
        {"exact", VhTestVector({1, 1}), 3, 0},
        {"nearest", VhTestVector({2.2, 0.1}), 1, std::sqrt(0.05)},
        {"tie keeps the first", VhTestVector({1, 0}), 0, 1},
        {"wrong size", VhTestVector({1, 1, 1}), -1, -7},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // A marker no distance can equal: it must still be there after a vector of the wrong size,
        // so the output is written only when a column is found.
        double distance = -7;
        EXPECT_EQ(VhFindNearestColumn(m, row.v, &distance), row.index);
        EXPECT_NEAR(distance, row.distance, 1e-15);
    }
    EXPECT_EQ(VhFindNearestColumn(VhMatrix(2, 0), VhTestVector({1, 1})), -1);
}

TEST(VhStatistics, MatchingAndJoining)
{
    VhMatrix a = StatisticsColumns(2, {0, 0, 1, 1, 2, 2});
    VhMatrix shifted = StatisticsColumns(2, {0.05, 0, 1, 1.05, 2, 2});
    VhMatrix reordered = StatisticsColumns(2, {2, 2, 0, 0.05, 1, 1});
    struct Row
    {
        const char* name;
        VhMatrix b;
        double tolerance;
        bool within;
        bool unordered;
    };
    // The unordered match looks for a partner in a for each column of b, so a subset and even no
    // column at all pass, although a has columns left over.
    const Row rows[] = {
        {"same", a, 0, true, true},
        {"shifted inside", shifted, 0.1, true, true},
        {"shifted outside", shifted, 0.01, false, false},
        {"reordered", reordered, 0.1, false, true},
        {"subset", StatisticsColumns(2, {1, 1}), 0, false, true},
        {"other rows", StatisticsColumns(3, {0, 0, 0}), 1, false, false},
        {"no columns", VhMatrix(2, 0), 0, false, true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(VhMatricesMatchWithin(a, row.b, row.tolerance), row.within);
        EXPECT_EQ(VhMatricesMatchUnordered(a, row.b, row.tolerance), row.unordered);
    }
    // Without columns there is nothing to compare, and the differing row counts do not matter.
    EXPECT_TRUE(VhMatricesMatchWithin(VhMatrix(2, 0), VhMatrix(3, 0), 0));
    // The reverse of the last table row: here the second matrix has columns and the first offers
    // no partner for them.
    EXPECT_FALSE(VhMatricesMatchUnordered(VhMatrix(2, 0), a, 1));

    VhMatrix typed = StatisticsColumns(2, {1, 2});
    typed.SetType(9);
    // The type comes from the left part. Its single column (1, 2) comes first, so column 3 of the
    // result is column 2 of a.
    VhMatrix joined = VhJoinMatrixColumns(typed, a);
    ASSERT_EQ(joined.GetCols(), 4);
    EXPECT_EQ(joined.GetType(), 9);
    EXPECT_EQ(joined.Get(1, 0), 2);
    EXPECT_EQ(joined.Get(0, 3), 2);
    // A matrix without columns on either side leaves the other unchanged, even if its row count is
    // 0; with columns on both sides the row counts must agree.
    EXPECT_TRUE(VhMatricesEqual(VhJoinMatrixColumns(VhMatrix(), a), a));
    EXPECT_TRUE(VhMatricesEqual(VhJoinMatrixColumns(a, VhMatrix(2, 0)), a));
    EXPECT_EQ(VhErrorCodeOf(
                  [&] {
                      VhJoinMatrixColumns(a, StatisticsColumns(3, {1, 2, 3}));
                  }),
              VhDimMismatch);
}

// Joined sets of megabytes are copied in pieces whose ends fall inside rows and inside either
// part; every element must land where the plain copy puts it.
TEST(VhStatistics, LargeJoinPlacesEveryElement)
{
    for (const auto& [left, right] :
         {std::pair{50000, 30001}, std::pair{7, 90000}, std::pair{90000, 3}})
    {
        SCOPED_TRACE(left);
        VhMatrix a(3, left), b(3, right);
        for (int32_t r = 0; r < 3; ++r)
        {
            for (int32_t c = 0; c < left; ++c)
                a(r, c) = r * 1e6 + c;
            for (int32_t c = 0; c < right; ++c)
                b(r, c) = -(r * 1e6 + c) - 1;
        }
        const VhMatrix joined = VhJoinMatrixColumns(a, b);
        ASSERT_EQ(joined.GetRows(), 3);
        ASSERT_EQ(joined.GetCols(), left + right);
        for (int32_t r = 0; r < 3; ++r)
            for (int32_t c = 0; c < left + right; ++c)
            {
                const double expected = c < left ? a(r, c) : b(r, c - left);
                // A plain comparison that stops at the first wrong element keeps the output short;
                // the sets have some 240,000 elements.
                if (joined(r, c) != expected)
                    FAIL() << "row " << r << " column " << c << ": " << joined(r, c);
            }
    }
}

TEST(VhStatistics, WeightedCenter)
{
    // Two columns: the plain means.
    VhVector c = VhWeightedCenter(StatisticsColumns(2, {0, 0, 4, 2}));
    EXPECT_EQ(c.GetValue(0), 2);
    EXPECT_EQ(c.GetValue(1), 1);
    // A far outlier pulls the mean; two Shepard passes pull the centre back to the cluster
    // (numpy over the same inverse-square-distance weights).
    c = VhWeightedCenter(StatisticsColumns(2, {0, 0, 1, 0, 0, 1, 5, 5}));
    // The plain mean would be 1.5 in both rows because of the column (5, 5).
    EXPECT_NEAR(c.GetValue(0), 0.38008173, 1e-8);
    EXPECT_NEAR(c.GetValue(1), 0.38008173, 1e-8);
}

TEST(VhStatistics, RemoveDuplicateColumns)
{
    VhMatrix m = StatisticsColumns(2, {0, 0, 0.001, 0, 1, 1});
    VhMatrix companion = StatisticsColumns(1, {10, 20, 30});
    // Columns 0 and 1 differ by 0.001, inside the tolerance, so column 1 goes and takes the
    // companion's 20 with it.
    VhRemoveDuplicateColumns(m, companion, 0.01);
    ASSERT_EQ(m.GetCols(), 2);
    EXPECT_EQ(m.Get(0, 1), 1);
    ASSERT_EQ(companion.GetCols(), 2);
    EXPECT_EQ(companion.Get(0, 0), 10);
    EXPECT_EQ(companion.Get(0, 1), 30);

    // The matrix as its own companion; every later member of a group goes.
    VhMatrix self = StatisticsColumns(1, {5, 1, 5.05, 1, 5});
    // Both arguments are the same object, so the columns must be removed once and not a second
    // time for the companion.
    VhRemoveDuplicateColumns(self, self, 0.1);
    ASSERT_EQ(self.GetCols(), 2);
    EXPECT_EQ(self.Get(0, 0), 5);
    EXPECT_EQ(self.Get(0, 1), 1);

    VhMatrix one = StatisticsColumns(1, {3});
    // One column has no possible duplicate, so the call changes nothing and does not object to a
    // companion of two columns.
    VhRemoveDuplicateColumns(one, companion, 1);
    EXPECT_EQ(one.GetCols(), 1);

    VhMatrix twice = StatisticsColumns(1, {1, 1, 1});
    VhMatrix shortCompanion = StatisticsColumns(1, {1});
    EXPECT_EQ(VhErrorCodeOf([&] { VhRemoveDuplicateColumns(twice, shortCompanion, 0); }),
              VhDimMismatch);
    // The size is checked before anything is removed, so a failed call leaves the matrix whole.
    EXPECT_EQ(twice.GetCols(), 3);
}

// The pair search looks only at columns near each other in the sum of their rows; it must find
// every pair that comparing all pairs finds, at the tolerance's edge, at large values and beside
// NaN in any row.
// The reference below compares all pairs as the search did before.
TEST(VhStatistics, DuplicateSearchFindsWhatEveryPairFinds)
{
    const auto match = [](const VhMatrix& m, int32_t i, int32_t j, double tolerance)
    {
        for (int32_t r = 0; r < m.GetRows(); ++r)
            if (!(std::fabs(m(r, i) - m(r, j)) <= tolerance)) return false;
        return true;
    };
    const auto averageAll = [&](const VhMatrix& device, VhMatrix& measured, double tolerance,
                                double& mean, int32_t& groups)
    {
        const int32_t cols = device.GetCols();
        std::vector<bool> done(size_t(cols), false);
        int64_t pairs = 0;
        mean = 0;
        groups = 0;
        for (int32_t a = 0; a + 1 < cols; ++a)
        {
            // Only the leading column of a group is skipped when done. A column done earlier can
            // still join a later group: with device values 0, 1, 0.5 and a tolerance of 0.5, the
            // third belongs to the group of the first and then to that of the second, where its
            // averaged value is used.
            if (done[size_t(a)]) continue;
            VhRefArray<VhVector> group;
            group.Append(measured.GetColumn(a));
            for (int32_t i = a + 1; i < cols; ++i)
                if (match(device, a, i, tolerance)) group.Append(measured.GetColumn(i));
            const int32_t n = group.GetCount();
            if (n < 2) continue;
            ++groups;
            // A group of n columns has n(n - 1) / 2 pairs; the mean is taken over the pairs of all
            // groups together, not group by group.
            pairs += int64_t(n) * (n - 1) / 2;
            for (int32_t x = 0; x < n; ++x)
                for (int32_t y = x + 1; y < n; ++y)
                    mean += group.GetAt(x).Distance(group.GetAt(y));
            const VhVector average = VhAveraging(1).AverageVectors(group);
            for (int32_t k = a; k < cols; ++k)
                if (match(device, a, k, tolerance))
                {
                    // Written in place while the search goes on, so the order of the groups
                    // affects the result and has to be the same in the tested function.
                    measured.SetColumn(k, average);
                    done[size_t(k)] = true;
                }
        }
        if (pairs > 0) mean /= double(pairs);
    };
    const auto keptAll = [&](const VhMatrix& m, double tolerance)
    {
        std::vector<int32_t> kept(size_t(m.GetCols()), 1);
        // Greedy from the left: a removed column removes no others. With 0, 0.5, 1 and a tolerance
        // of 0.5, the first removes the second, and the third stays although it is within reach of
        // the second.
        for (int32_t i = 0; i + 1 < m.GetCols(); ++i)
            if (kept[size_t(i)])
                for (int32_t a = i + 1; a < m.GetCols(); ++a)
                    if (kept[size_t(a)] && match(m, i, a, tolerance)) kept[size_t(a)] = 0;
        std::vector<int32_t> columns;
        for (int32_t c = 0; c < m.GetCols(); ++c)
            if (kept[size_t(c)]) columns.push_back(c);
        return columns;
    };

    // A fixed seed makes every run see the same columns.
    std::mt19937 random(20261217);
    std::uniform_int_distribution<int> step(0, 6);
    std::uniform_int_distribution<int> nudge(0, 9);
    // The tolerance 0.5 equals the grid step, so neighbouring grid values match exactly at the
    // edge, and -1 matches nothing. The offset 1e6 makes sums of rows round more coarsely.
    for (const double tolerance : {0.0, 0.5, 1e-3, -1.0})
        for (const double offset : {0.0, 1e6})
            for (const int32_t rows : {3, 1})
            {
                SCOPED_TRACE(testing::Message() << tolerance << " " << offset << " " << rows);
                const int32_t cols = 400;
                VhMatrix device(rows, cols), measured(2, cols);
                for (int32_t c = 0; c < cols; ++c)
                {
                    for (int32_t r = 0; r < rows; ++r)
                    {
                        // Seven grid values per row and 400 columns give plenty of duplicates,
                        // since three rows allow only 7 x 7 x 7 = 343 combinations.
                        double v = offset + 0.5 * step(random);
                        // Some values sit at the tolerance's edge of the grid, some are NaN.
                        const int n = nudge(random);
                        // A value moved by exactly the tolerance should still match its grid
                        // value, as far as rounding allows; the next line goes a hair beyond it.
                        if (n == 0) v += tolerance;
                        if (n == 1) v -= tolerance * (1 + 1e-15);
                        // The column condition spreads the NaN over different rows, so that it is
                        // not always the first row that holds it.
                        if (n == 2 && c % 7 == r) v = std::nan("");
                        device(r, c) = v;
                    }
                    // The column number makes each sample distinct, so an average shows which
                    // columns went into it.
                    measured(0, c) = c;
                    measured(1, c) = std::sin(c);
                }
                VhMatrix expected = measured;
                double expectedMean = 0;
                int32_t expectedGroups = 0;
                averageAll(device, expected, tolerance, expectedMean, expectedGroups);
                int32_t samples = 0, groups = 0;
                double mean = 0, largest = 0;
                // All four outputs are passed because the statistics are filled in only when none
                // is missing.
                VhAverageDuplicateSamples(device, measured, tolerance, VhAveraging(1), &samples,
                                          &groups, &mean, &largest);
                EXPECT_EQ(groups, expectedGroups);
                // Exact, so the distances must be added in the same order as in the reference:
                // group by group, pairs by rising column.
                EXPECT_EQ(mean, expectedMean);
                for (int32_t c = 0; c < cols; ++c)
                    for (int32_t r = 0; r < 2; ++r)
                        if (measured(r, c) != expected(r, c)) FAIL() << "column " << c;

                const std::vector<int32_t> columns = keptAll(device, tolerance);
                VhMatrix reduced = device;
                // The companion carries the original column numbers, so after the removal it lists
                // which columns were kept.
                VhMatrix companion(1, cols);
                for (int32_t c = 0; c < cols; ++c)
                    companion(0, c) = c;
                VhRemoveDuplicateColumns(reduced, companion, tolerance);
                ASSERT_EQ(companion.GetCols(), int32_t(columns.size()));
                for (size_t k = 0; k < columns.size(); ++k)
                    EXPECT_EQ(companion(0, int32_t(k)), columns[k]);
            }
}

TEST(VhStatistics, AverageDuplicateSamples)
{
    VhAveraging clipped(0);
    // The outputs start at -1, so the zeros below prove that they are written even when no group
    // is found.
    int32_t samples = -1, groups = -1;
    double mean = -1, largest = -1;

    VhMatrix device = StatisticsColumns(2, {0, 0, 1, 0, 0, 1});
    VhMatrix measured = StatisticsColumns(1, {10, 20, 30});
    VhMatrix before = measured;
    VhAverageDuplicateSamples(device, measured, 0.1, clipped, &samples, &groups, &mean, &largest);
    // No two device columns are within 0.1 in both rows, so the measured values must stay as they
    // were.
    EXPECT_TRUE(VhMatricesEqual(measured, before));
    EXPECT_EQ(samples, 0);
    EXPECT_EQ(groups, 0);
    EXPECT_EQ(mean, 0);
    EXPECT_EQ(largest, 0);

    // Samples 0, 2 and 3 share device values within 0.1; sample 1 stands alone.
    device = StatisticsColumns(2, {0, 0, 1, 1, 0, 0.05, 0.05, 0});
    measured = StatisticsColumns(2, {10, 0, 50, 50, 16, 0, 13, 4});
    // The device columns 2 and 3, (0, 0.05) and (0.05, 0), also match each other, as the tolerance
    // applies to each row separately.
    VhAverageDuplicateSamples(device, measured, 0.1, clipped, &samples, &groups, &mean, &largest);
    EXPECT_EQ(groups, 1);
    EXPECT_EQ(samples, 3);
    // Pairs: (10,0)-(16,0) 6, (10,0)-(13,4) 5, (16,0)-(13,4) 5.
    EXPECT_DOUBLE_EQ(mean, 16.0 / 3);
    EXPECT_EQ(largest, 6);
    // Three values: the clipped average drops one at each end, leaving the middle one.
    for (int32_t c : {0, 2, 3})
    {
        SCOPED_TRACE(c);
        EXPECT_EQ(measured.Get(0, c), 13);
        EXPECT_EQ(measured.Get(1, c), 0);
    }
    EXPECT_EQ(measured.Get(0, 1), 50);

    // Without all four outs nothing is counted, but the values are still averaged.
    measured = StatisticsColumns(1, {1, 2, 3, 9});
    samples = 5;
    // Only one of the four outputs is given. It is set to 0 rather than left at 5, while the
    // measured values 1, 3 and 9 still become 13 / 3.
    VhAverageDuplicateSamples(device, measured, 0.1, VhAveraging(1), &samples);
    EXPECT_EQ(samples, 0);
    EXPECT_DOUBLE_EQ(measured.Get(0, 0), 13.0 / 3);
    EXPECT_DOUBLE_EQ(measured.Get(0, 3), 13.0 / 3);
    // Sample 1 belongs to no group and keeps its value.
    EXPECT_EQ(measured.Get(0, 1), 2);

    // Two measured columns against four device columns: each device column needs its own sample.
    VhMatrix shortMeasured = StatisticsColumns(1, {1, 2});
    EXPECT_EQ(
        VhErrorCodeOf([&] { VhAverageDuplicateSamples(device, shortMeasured, 0.1, clipped); }),
        VhDimMismatch);
}
