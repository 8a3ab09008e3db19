/*
 * Gathers running figures over a stream of values, combines repeated measurements by mean, median
 * or clipped average, and compares, joins and thins matrices whose columns are samples. Column
 * distances feed the running statistics, so an extreme's index there is a column number. Averaging
 * vectors or matrices reduces every element to one scalar combination over the members. Both
 * duplicate routines work in two steps: a search over sorted weighted column sums proposes later
 * columns, then an exact comparison of the rows decides. Comparisons against a tolerance are
 * written so that a NaN fails them.
 */
#include "VhStatistics.h"

#include "VhError.h"
#include "VhInterpolation.h"
#include "VhMathSort.h"
#include "VhMinimize.h"
#include "VhSplitApply.h"
#include "VhSplitRun.h"
#include "VhSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

VhRunningStatistics::VhRunningStatistics(const VhVector& values)
{
    // The values come together: one reading of the clock serves them all.
    const uint32_t clock = VhSystem::GetClock();
    for (int32_t i = 0; i < values.GetSize(); ++i)
        Add(values.GetValue(i), clock);
}

void VhRunningStatistics::Reset()
{
    *this = VhRunningStatistics();
}

void VhRunningStatistics::Add(double x)
{
    Add(x, VhSystem::GetClock());
}

// Until it is raised at the end, count is the index of x; the tests for a first value and the
// stored extreme positions depend on that.
void VhRunningStatistics::Add(double x, uint32_t clock)
{
    if (count <= 0) firstClock = clock;
    lastClock = clock;
    sum += x;
    sumOfSquares += x * x;
    if (count <= 0)
    {
        // The first value seeds both extremes; started from the zeros of a fresh object, the
        // stream 5, 7 would report a smallest value of 0. A later NaN passes neither comparison
        // and leaves the extremes alone, though both sums turn NaN.
        largest = smallest = x;
        maxIndex = minIndex = 0;
    }
    else
    {
        if (x < smallest)
        {
            smallest = x;
            minIndex = count;
        }
        if (x > largest)
        {
            largest = x;
            maxIndex = count;
        }
    }
    ++count;
}

double VhRunningStatistics::GetMean() const
{
    return count > 0 ? sum / count : 0.0;
}

double VhRunningStatistics::GetStdDev() const
{
    if (count <= 0) return 0.0;
    // Mean of the squares minus square of the mean: the values 1 and 3 give 10 / 2 - 2 * 2 = 1.
    // The final test also turns a NaN variance into 0.
    double mean = sum / count;
    // Rounding can leave a tiny negative variance for equal values.
    double variance = sumOfSquares / count - mean * mean;
    return variance > 0.0 ? std::sqrt(variance) : 0.0;
}

double VhRunningStatistics::GetBlendedMagnitude() const
{
    // The result equals ((sqrt a + sqrt m) / 2)^2 and so lies between a and m: a = 1 and m = 9
    // give 1.5 + 2.5 = 4.
    double a = std::fabs(GetMean());
    double m = std::fmax(std::fabs(smallest), std::fabs(largest));
    return 0.5 * std::sqrt(a * m) + 0.25 * (a + m);
}

namespace
{
VhVector SortedCopy(const VhVector& values)
{
    VhVector sorted = values;
    VhSortVector order(&sorted);
    order.Sort();
    return sorted;
}
} // namespace

double VhMedian(const VhVector& values)
{
    int32_t n = values.GetSize();
    if (n <= 0) return 0.0;
    if (n == 1) return values.GetValue(0);
    VhVector sorted = SortedCopy(values);
    if (n % 2 == 1) return sorted.GetValue(n / 2);
    return (sorted.GetValue(n / 2 - 1) + sorted.GetValue(n / 2)) / 2.0;
}

double VhClippedAverage(const VhVector& values)
{
    int32_t n = values.GetSize();
    if (n <= 0) return 0.0;
    if (n == 1) return values.GetValue(0);
    if (n == 2) return (values.GetValue(0) + values.GetValue(1)) / 2.0;
    VhVector sorted = SortedCopy(values);
    // Three to nine values lose one at each end, ten lose two: n = 10 averages the indices 2 to 7.
    // Two values had to be settled above, as nothing would remain of them.
    int32_t drop = n / 5 > 1 ? n / 5 : 1;
    return sorted.Mean(drop, n - 1 - drop);
}

double VhAveraging::Combine(const VhVector& values) const
{
    switch (method)
    {
    case Average:
        return values.Mean();
    case Median:
        return VhMedian(values);
    case 0:
    case ClippedAverage:
        return VhClippedAverage(values);
    }
    VH_THROW_MSG(VhUndefProc, "Unknown averaging method");
}

double VhAveraging::Combine(const VhRefArray<double>& values) const
{
    int32_t n = values.GetCount();
    VhVector v(n);
    for (int32_t i = 0; i < n; ++i)
        v[i] = values.GetAt(i);
    return Combine(v);
}

VhVector VhAveraging::AverageVectors(const VhRefArray<VhVector>& vectors) const
{
    int32_t members = vectors.GetCount();
    if (members <= 0) return VhVector();
    const VhVector first = vectors.GetAt(0);
    // The first member fixes the size; further elements of longer members are not read.
    int32_t size = first.GetSize() > 0 ? first.GetSize() : 0;
    VhVector result(size, first.GetType());
    VhVector column(members);
    for (int32_t k = 0; k < size; ++k)
    {
        for (int32_t m = 0; m < members; ++m)
            column[m] = vectors.GetAt(m).GetValue(k);
        result[k] = Combine(column);
    }
    return result;
}

VhMatrix VhAveraging::AverageMatrices(const VhRefArray<VhMatrix>& matrices) const
{
    int32_t members = matrices.GetCount();
    if (members <= 0) return VhMatrix();
    const VhMatrix first = matrices.GetAt(0);
    int32_t rows = first.GetRows();
    int32_t cols = first.GetCols();
    VhMatrix result(rows, cols, first.GetType());
    if (!first.GetData()) return result;
    VhVector column(members);
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < cols; ++c)
        {
            for (int32_t m = 0; m < members; ++m)
                column[m] = matrices.GetAt(m).Get(r, c);
            result(r, c) = Combine(column);
        }
    return result;
}

VhVector VhMatrixRowMeans(const VhMatrix& m)
{
    int32_t rows = m.GetRows() > 0 ? m.GetRows() : 0;
    int32_t cols = m.GetCols();
    VhVector means(rows, m.GetType());
    // Leaves before the division by cols could meet zero.
    if (cols <= 0) return means;
    for (int32_t r = 0; r < rows; ++r)
    {
        double sum = 0.0;
        for (int32_t c = 0; c < cols; ++c)
            sum += m(r, c);
        means[r] = sum / cols;
    }
    return means;
}

VhVector VhColumnDistances(const VhMatrix& a, const VhMatrix& b, VhErrorFunc* errorFunc)
{
    int32_t cols = a.GetCols() > 0 ? a.GetCols() : 0;
    VhVector distances(cols);
    const int32_t rows = a.GetRows();
    // The direct path reads raw memory, so it needs equal row counts, data on both sides and at
    // least as many columns in b as in a; surplus columns of b are ignored. Any other shape, or an
    // error function, takes the column-by-column loop below.
    if (!errorFunc && cols > 0 && rows > 0 && b.GetRows() == rows && b.GetCols() >= cols &&
        a.GetData() && b.GetData())
    {
        // Straight from both matrices, with the arithmetic of the vectors' distance, and a large
        // set in pieces over the workers: the error score of every fit pass ends here, over all
        // of its samples.
        const double* pa = a.GetData();
        const double* pb = b.GetData();
        // Storage runs row by row, so the next row of a column lies one full column count further
        // on. Each matrix needs its own stride because b may be wider.
        const size_t strideA = size_t(a.GetCols());
        const size_t strideB = size_t(b.GetCols());
        double* out = &distances[0];
        // Writes only the entries first to end - 1 of out, so pieces with separate spans never
        // touch the same result.
        const auto measure = [&](int32_t first, int32_t end)
        {
            for (int32_t i = first; i < end; ++i)
            {
                double sum = 0.0;
                for (int32_t r = 0; r < rows; ++r)
                {
                    const double d =
                        pa[size_t(i) + size_t(r) * strideA] - pb[size_t(i) + size_t(r) * strideB];
                    sum += d * d;
                }
                out[i] = std::sqrt(sum);
            }
        };
        VhRunColumnSpans(cols, 2048, measure);
        return distances;
    }
    for (int32_t i = 0; i < cols; ++i)
    {
        VhVector ai = a.GetColumn(i);
        VhVector bi = b.GetColumn(i);
        if (errorFunc)
        {
            VhVector difference = VhSubtractVectors(ai, bi);
            VhVector residual;
            distances[i] = errorFunc->Error(residual, difference);
        }
        else
        {
            distances[i] = ai.Distance(bi);
        }
    }
    return distances;
}

VhRunningStatistics VhColumnDistanceStatistics(const VhMatrix& a, const VhMatrix& b)
{
    // All distances carry one clock reading, and maxIndex is the column of a that lies farthest
    // from its partner.
    return VhRunningStatistics(VhColumnDistances(a, b));
}

int32_t VhFindNearestColumn(const VhMatrix& m, const VhVector& v, double* distance)
{
    int32_t cols = m.GetCols();
    int32_t rows = m.GetRows();
    // On this return distance is not written, so a caller must test the index before reading it.
    if (cols <= 0 || rows <= 0 || v.GetSize() != rows) return -1;
    const double* data = m.GetData();
    const double* target = v.GetData();
    int32_t best = -1;
    double bestDistance = 0.0;
    for (int32_t c = 0; c < cols; ++c)
    {
        double d2 = 0.0;
        for (int32_t r = 0; r < rows; ++r)
        {
            double d = data[c + r * cols] - target[r];
            d2 += d * d;
        }
        if (best < 0 || d2 < bestDistance)
        {
            best = c;
            bestDistance = d2;
            // Nothing can beat an exact hit, and a later equal one would lose the tie.
            if (d2 == 0.0) break;
        }
    }
    if (distance) *distance = std::sqrt(bestDistance);
    return best;
}

bool VhMatricesMatchWithin(const VhMatrix& a, const VhMatrix& b, double tolerance)
{
    if (a.GetCols() <= 0 && b.GetCols() <= 0) return true;
    if (a.GetRows() != b.GetRows() || a.GetCols() != b.GetCols()) return false;
    if (!a.GetData() || !b.GetData()) return a.GetData() == b.GetData();
    for (int32_t c = 0; c < a.GetCols(); ++c)
        for (int32_t r = 0; r < a.GetRows(); ++r)
            if (!(std::fabs(a(r, c) - b(r, c)) <= tolerance)) return false;
    return true;
}

bool VhMatricesMatchUnordered(const VhMatrix& a, const VhMatrix& b, double tolerance)
{
    if (a.GetRows() != b.GetRows()) return false;
    // This test compares element by element at equal positions; the search below uses the
    // Euclidean distance, which is stricter. Two columns off by 0.8 in both of two rows pass here
    // with a tolerance of 1, but lie 1.13 apart and fail there.
    if (VhMatricesMatchWithin(a, b, tolerance)) return true;
    // The search runs one way: several columns of b may share a nearest column of a, and a may
    // hold columns without a counterpart in b.
    for (int32_t c = 0; c < b.GetCols(); ++c)
    {
        double distance = 0.0;
        if (VhFindNearestColumn(a, b.GetColumn(c), &distance) < 0 || !(distance <= tolerance))
            return false;
    }
    return true;
}

VhMatrix VhJoinMatrixColumns(const VhMatrix& a, const VhMatrix& b)
{
    // An empty side yields the other one before the row counts are compared, so the two may differ
    // in rows here.
    if (a.GetCols() <= 0 || !a.GetData()) return b;
    if (b.GetCols() <= 0 || !b.GetData()) return a;
    if (a.GetRows() != b.GetRows()) VH_THROW_MSG(VhDimMismatch, "Joined matrices differ in rows");
    int32_t ac = a.GetCols();
    int32_t bc = b.GetCols();
    // Every element is copied below, so the block is not zeroed first. The copy runs in spans
    // over the workers: joined sample sets are megabytes whose fresh pages the calling thread
    // faulted in and filled alone.
    VhMatrix joined = VhMatrix::Unfilled(a.GetRows(), ac + bc, a.GetType());
    const size_t left = size_t(ac);
    const size_t right = size_t(bc);
    const size_t cols = left + right;
    double* to = &joined(0, 0);
    const double* fromA = a.GetData();
    const double* fromB = b.GetData();
    VhRunSpanPieces(size_t(a.GetRows()) * cols, sizeof(double),
                    [&](size_t first, size_t count)
                    {
                        // Elements are numbered row by row in the joined matrix and a piece may
                        // begin or end inside a row, so each turn copies at most the rest of one
                        // row, first from a, then from b. With 2 and 3 columns, e = 6 is row 1,
                        // column 1: one value comes from fromA[3], then three from fromB[3] on
                        // fill the places 7 to 9, if the piece reaches that far.
                        for (size_t e = first, end = first + count; e < end;)
                        {
                            const size_t r = e / cols;
                            const size_t c = e % cols;
                            const size_t stop = std::min(end, (r + 1) * cols);
                            if (c < left)
                            {
                                const size_t n = std::min(stop - e, left - c);
                                std::copy_n(fromA + r * left + c, n, to + e);
                                e += n;
                            }
                            if (e < stop)
                            {
                                std::copy_n(fromB + r * right + (e - r * cols - left), stop - e,
                                            to + e);
                                e = stop;
                            }
                        }
                    });
    return joined;
}

VhVector VhWeightedCenter(const VhMatrix& m)
{
    VhVector center = VhMatrixRowMeans(m);
    if (m.GetCols() > 2)
    {
        VhShepardInterpolation shepard(2.0, 0);
        // The columns are both the positions and the values, so Apply returns a blend of the
        // columns in which those near the given point weigh more. The second pass starts from the
        // result of the first.
        shepard.SetPoints(m, m);
        for (int pass = 0; pass < 2; ++pass)
            center = shepard.Apply(center);
    }
    return center;
}

namespace
{
bool ColumnsMatch(const VhMatrix& m, int32_t i, int32_t j, double tolerance)
{
    // Matching does not carry over from pair to pair: with a tolerance of 1, 0 matches 0.8 and 0.8
    // matches 1.6, but 0 does not match 1.6.
    for (int32_t r = 0; r < m.GetRows(); ++r)
        if (!(std::fabs(m(r, i) - m(r, j)) <= tolerance)) return false;
    return true;
}

// The columns after a given one that may match it: those whose weighted sum of rows lies within
// the sum of the weights x the tolerance of its own (every row within the tolerance implies it),
// found in the columns sorted by that sum. Comparing every pair made a chart of a few thousand
// patches take millions of comparisons, and the first row alone, a device channel of a few
// levels, left hundreds of candidates to each patch; a plain sum still left dozens, as the
// patches of a chart's grid share their sums. The window is a little wider than the bound, so
// rounding loses no column; ColumnsMatch decides. A column with a NaN matches none.
class MatchCandidates
{
public:
    // The matrix is held by reference while its sums are taken just once, so its columns must not
    // change between calls of After.
    MatchCandidates(const VhMatrix& m, double tolerance) : m_Matrix(m), m_Tolerance(tolerance)
    {
        const int32_t cols = m.GetCols();
        if (m.GetRows() == 0) return;
        m_Sums.resize(size_t(cols));
        for (int32_t r = 0; r < m.GetRows(); ++r)
            m_WeightSum += Weight(r);
        for (int32_t j = 0; j < cols; ++j)
        {
            double sum = 0.0;
            double magnitude = 0.0;
            for (int32_t r = 0; r < m.GetRows(); ++r)
            {
                sum += Weight(r) * m(r, j);
                magnitude += std::fabs(Weight(r) * m(r, j));
            }
            m_Sums[size_t(j)] = {sum, magnitude};
            // A NaN would break the ordering std::sort relies on, so such a column stays out of
            // the sorted list. It keeps its entry in m_Sums, which is indexed by column number.
            if (!std::isnan(sum)) m_Sorted.push_back({sum, j});
        }
        std::sort(m_Sorted.begin(), m_Sorted.end());
    }

    // Ascending column numbers after a.
    const std::vector<int32_t>& After(int32_t a)
    {
        // The result lives in one buffer that the next call overwrites, so a caller must finish
        // with it first.
        m_Found.clear();
        const int32_t cols = m_Matrix.GetCols();
        const int32_t rows = m_Matrix.GetRows();
        if (rows == 0)
        {
            // No rows: every pair matches.
            for (int32_t j = a + 1; j < cols; ++j)
                m_Found.push_back(j);
            return m_Found;
        }
        const auto [v, magnitude] = m_Sums[size_t(a)];
        if (std::isnan(v) || !(m_Tolerance >= 0.0)) return m_Found;
        // With two rows the weights are 1 and about 1.618, so a tolerance of 0.01 lets matching
        // sums differ by up to about 0.02618.
        const double bound = m_WeightSum * m_Tolerance;
        // Each sum is off by at most rows x its magnitude x the rounding unit.
        const double slack = (magnitude + bound) * rows * 1e-12;
        double low = v - bound - slack;
        double high = v + bound + slack;
        // An infinite sum makes the slack infinite too, and infinity minus infinity is NaN; the
        // limit then opens fully, as a NaN has no place in the search order.
        if (std::isnan(low)) low = -HUGE_VAL;
        if (std::isnan(high)) high = HUGE_VAL;
        // The extreme column numbers make the window include entries whose sum equals a limit.
        auto first = std::lower_bound(m_Sorted.begin(), m_Sorted.end(), Entry{low, INT32_MIN});
        const auto last = std::upper_bound(first, m_Sorted.end(), Entry{high, INT32_MAX});
        for (; first != last; ++first)
            if (first->column > a) m_Found.push_back(first->column);
        std::sort(m_Found.begin(), m_Found.end());
        return m_Found;
    }

private:
    // Weights with an irrational step, so that columns of a grid's levels rarely share a sum.
    static double Weight(int32_t row) { return 1.0 + 0.6180339887498949 * row; }

    struct Entry
    {
        double value;
        int32_t column;
        bool operator<(const Entry& other) const
        {
            return value < other.value || (value == other.value && column < other.column);
        }
    };

    struct Sum
    {
        double value;
        // The sum of the rows' magnitudes, which bounds its rounding.
        double magnitude;
    };

    const VhMatrix& m_Matrix;
    double m_Tolerance;
    double m_WeightSum = 0.0;
    std::vector<Sum> m_Sums;
    std::vector<Entry> m_Sorted;
    std::vector<int32_t> m_Found;
};
} // namespace

void VhRemoveDuplicateColumns(VhMatrix& matrix, VhMatrix& companion, double tolerance)
{
    int32_t cols = matrix.GetCols();
    if (cols < 2 || !matrix.GetData()) return;
    bool separate = &companion != &matrix;
    // Checked first, so a short companion leaves both matrices as they were.
    if (separate && companion.GetCols() < cols)
        VH_THROW_MSG(VhDimMismatch, "Companion has fewer columns than the matrix");

    VhRefArray<int32_t> kept(cols, 1);
    MatchCandidates candidates(matrix, tolerance);
    for (int32_t i = 0; i + 1 < cols; ++i)
    {
        // A dropped column never serves as a reference, so a chain is not swallowed whole: 0, 0.8,
        // 1.6 with a tolerance of 1 keep 0 and 1.6. Only later columns are cleared, so column 0
        // survives and the packing below can start at 1.
        if (!kept.GetAt(i)) continue;
        for (const int32_t a : candidates.After(i))
            if (kept.GetAt(a) && ColumnsMatch(matrix, i, a, tolerance)) kept.At(a) = 0;
    }

    int32_t next = 1;
    for (int32_t c = 1; c < cols; ++c)
    {
        if (!kept.GetAt(c)) continue;
        // Kept columns move left in ascending order. As next never passes c, no kept column is
        // overwritten before it has moved: the flags 1, 0, 1, 1 move column 2 to 1 and column 3 to
        // 2, leaving next = 3.
        if (c != next)
        {
            matrix.SetColumn(next, matrix.GetColumn(c));
            if (separate) companion.SetColumn(next, companion.GetColumn(c));
        }
        ++next;
    }
    matrix.Resize(matrix.GetRows(), next);
    // This also cuts companion columns beyond the matrix's initial count, which have no flag.
    if (separate) companion.Resize(companion.GetRows(), next);
}

void VhAverageDuplicateSamples(const VhMatrix& device, VhMatrix& measured, double tolerance,
                               const VhAveraging& averaging, int32_t* sampleCount,
                               int32_t* groupCount, double* meanSpread, double* largestSpread)
{
    int32_t cols = device.GetCols();
    // This return and the throw below leave the outs unwritten, so their previous contents remain.
    if (cols <= 0 || measured.GetCols() <= 0 || !device.GetData() || !measured.GetData()) return;
    // Column i of both belongs to one sample; checked before anything changes.
    if (measured.GetCols() != cols)
        VH_THROW_MSG(VhDimMismatch, "Device and measured values differ in sample count");
    if (sampleCount) *sampleCount = 0;
    if (groupCount) *groupCount = 0;
    if (meanSpread) *meanSpread = 0.0;
    if (largestSpread) *largestSpread = 0.0;
    bool statistics = sampleCount && groupCount && meanSpread && largestSpread;

    VhRefArray<int32_t> done(cols, 0);
    int64_t pairs = 0;
    MatchCandidates candidates(device, tolerance);
    for (int32_t a = 0; a + 1 < cols; ++a)
    {
        if (done.GetAt(a)) continue;
        // Refers to the buffer inside candidates, which holds until After is called in a later
        // turn.
        const std::vector<int32_t>& after = candidates.After(a);
        VhRefArray<VhVector> group;
        group.Append(measured.GetColumn(a));
        for (const int32_t i : after)
            if (ColumnsMatch(device, a, i, tolerance)) group.Append(measured.GetColumn(i));
        // A sample without a partner keeps its measured values and enters neither count.
        int32_t j = group.GetCount();
        if (j < 2) continue;
        if (statistics)
        {
            *groupCount += 1;
            *sampleCount += j;
            // A group of 4 has 6 pairs. The cast precedes the product, which could exceed 32 bits
            // in a large group.
            pairs += static_cast<int64_t>(j) * (j - 1) / 2;
            for (int32_t x = 0; x < j; ++x)
                for (int32_t y = x + 1; y < j; ++y)
                {
                    double spread = group.GetAt(x).Distance(group.GetAt(y));
                    *meanSpread += spread;
                    if (spread > *largestSpread) *largestSpread = spread;
                }
        }
        VhVector average = averaging.AverageVectors(group);
        // Repeats the test that formed the group, so the average reaches the same columns; marking
        // them done keeps them from starting a group of their own.
        const auto take = [&](int32_t k)
        {
            if (!ColumnsMatch(device, a, k, tolerance)) return;
            measured.SetColumn(k, average);
            done.At(k) = 1;
        };
        take(a);
        for (const int32_t k : after)
            take(k);
    }
    // Until here meanSpread holds a sum over pairs, so larger groups weigh more: one pair 1 apart
    // and three pairs 2 apart give 7 / 4 = 1.75.
    if (statistics && pairs > 0) *meanSpread /= static_cast<double>(pairs);
}
