#pragma once

#include "VhMatrix.h"
#include "VhRefArray.h"
#include "VhVector.h"

#include <cstdint>

class VhErrorFunc;

// Count, sums and extremes of a stream of values; ties keep the earlier index.
struct VhRunningStatistics
{
    int32_t count = 0;
    int32_t maxIndex = -1;
    int32_t minIndex = -1;
    uint32_t firstClock = 0;
    uint32_t lastClock = 0;
    double sum = 0.0;
    double sumOfSquares = 0.0;
    double largest = 0.0;
    double smallest = 0.0;

    VhRunningStatistics() = default;
    explicit VhRunningStatistics(const VhVector& values);

    void Reset();
    // Stamped with the clock now, or with the reading given (milliseconds, VhSystem::GetClock).
    void Add(double x);
    void Add(double x, uint32_t clock);
    double GetMax() const { return largest; }
    double GetMin() const { return smallest; }
    double GetMean() const;
    // The population standard deviation.
    double GetStdDev() const;
    // 0.5 sqrt(a m) + 0.25 (a + m) with a = |mean| and m = the larger of |min| and |max|.
    double GetBlendedMagnitude() const;
};

// How repeated values are combined: 1 mean, 2 median, 3 clipped average, 0 the same as 3.
struct VhAveraging
{
    // The names the measurement-correction settings use.
    static constexpr int32_t Average = 1;
    static constexpr int32_t Median = 2;
    static constexpr int32_t ClippedAverage = 3;

    int32_t method;

    explicit VhAveraging(int32_t averagingMethod) : method(averagingMethod) {}

    double Combine(const VhVector& values) const;
    double Combine(const VhRefArray<double>& values) const;
    // Element by element over all members; the result has the first member's size and type.
    VhVector AverageVectors(const VhRefArray<VhVector>& vectors) const;
    VhMatrix AverageMatrices(const VhRefArray<VhMatrix>& matrices) const;
};

double VhMedian(const VhVector& values);
// Sorted, max(1, n / 5) values dropped at each end, mean of the rest; two values give their mean.
double VhClippedAverage(const VhVector& values);

// Matrices hold one sample per column.
VhVector VhMatrixRowMeans(const VhMatrix& m);
// Per column of a: the error function's error of a_i - b_i, or the Euclidean distance.
VhVector VhColumnDistances(const VhMatrix& a, const VhMatrix& b, VhErrorFunc* errorFunc = nullptr);
VhRunningStatistics VhColumnDistanceStatistics(const VhMatrix& a, const VhMatrix& b);
// Index of the column nearest to v (the first of equally near ones), or -1 when there is none;
// distance receives its Euclidean distance.
int32_t VhFindNearestColumn(const VhMatrix& m, const VhVector& v, double* distance = nullptr);
bool VhMatricesMatchWithin(const VhMatrix& a, const VhMatrix& b, double tolerance);
// As VhMatricesMatchWithin, or else every column of b has a column of a within the tolerance.
bool VhMatricesMatchUnordered(const VhMatrix& a, const VhMatrix& b, double tolerance);
VhMatrix VhJoinMatrixColumns(const VhMatrix& a, const VhMatrix& b);
// The row means, refined twice by Shepard interpolation over the columns.
VhVector VhWeightedCenter(const VhMatrix& m);
// Keeps the first column of every group of columns equal within the tolerance; the companion
// (when it is another matrix) loses the same columns.
void VhRemoveDuplicateColumns(VhMatrix& matrix, VhMatrix& companion, double tolerance);
// Samples whose device values match within the tolerance all get their group's combined measured
// value. The four outs are filled only when all are given.
void VhAverageDuplicateSamples(const VhMatrix& device, VhMatrix& measured, double tolerance,
                               const VhAveraging& averaging, int32_t* sampleCount = nullptr,
                               int32_t* groupCount = nullptr, double* meanSpread = nullptr,
                               double* largestSpread = nullptr);
