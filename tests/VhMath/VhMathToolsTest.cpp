/*
 * Pins down the numeric helpers: bit and grid arithmetic, geometry, polynomial and cube roots,
 * curve smoothing, bounds, progress reporting and angle functions. Most tests walk a table of
 * named rows, with SCOPED_TRACE putting the row name into a failure message. The accuracy tests
 * instead sweep many generated inputs, compare with long-double results of the standard library,
 * and keep the worst error in units of the last place. Their generators start from fixed states,
 * so a failure repeats on the next run. The tests share small helpers but no data, so they can run
 * in any order.
 */
#include "VhMathTools.h"
#include "VhProgress.h"
#include "VhTestSupport.h"
#include "VhTestVector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <vector>

namespace
{
VhRefArray<int32_t> Ints(std::initializer_list<int32_t> values)
{
    VhRefArray<int32_t> array;
    for (int32_t v : values)
        array.Append(v);
    return array;
}
} // namespace

TEST(VhMathTools, Bits)
{
    struct Row
    {
        const char* name;
        uint32_t value;
        int32_t bit;
        bool set;
    };
    // Bit numbers wrap modulo 32 in both directions: 32 selects bit 0 and -1 selects bit 31.
    const Row rows[] = {{"bit 0", 1, 0, true},
                        {"bit 31", 0x80000000u, 31, true},
                        {"bit 32 is bit 0", 1, 32, true},
                        {"clear bit", 0xFFFFFFFEu, 0, false},
                        {"bit -1 is bit 31", 0x80000000u, -1, true}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(VhTestBit(row.value, row.bit), row.set);
    }
    EXPECT_EQ(VhSetBit(0, 3, true), 8u);
    // Bit 35 wraps to bit 3, and clearing 8 from 0xFF leaves 0xF7.
    EXPECT_EQ(VhSetBit(0xFF, 35, false), 0xF7u);
    // The result is 1 when the first argument has all bits of the second, 3 when it has none and 2
    // when it has some: 0x18 is 16 + 8, and 0x0F holds only the 8. An empty second argument counts
    // as a full match.
    EXPECT_EQ(VhBitsMatch(0x0F, 0x03), 1);
    EXPECT_EQ(VhBitsMatch(0x0F, 0x30), 3);
    EXPECT_EQ(VhBitsMatch(0x0F, 0x18), 2);
    EXPECT_EQ(VhBitsMatch(0x0F, 0), 1);
}

TEST(VhMathTools, GridIndexing)
{
    // The arguments are index, axes and steps per axis. The index is split into digits in base
    // steps, last axis fastest, and each digit is divided by steps - 1. Index 7 with 3 steps is 2
    // * 3 + 1, so digits 2 and 1 become 1 and 0.5. With a single step steps - 1 is 0, and the
    // result must be 0 rather than a division by zero.
    VhTestExpectVector(VhGridIndexToVector(5, 3, 2), {1, 0, 1}, 0);
    VhTestExpectVector(VhGridIndexToVector(7, 2, 3), {1, 0.5}, 0);
    VhTestExpectVector(VhGridIndexToVector(0, 4, 1), {0, 0, 0, 0}, 0);
    // Four steps per axis over four axes: black slowest, yellow fastest.
    VhTestExpectVector(VhGridIndexToVector(255, 4, 4), {1, 1, 1, 1}, 0);
    VhTestExpectVector(VhGridIndexToVector(1, 4, 4), {0, 0, 0, 1.0 / 3}, 1e-15);

    // With a different step count per axis the place values are 12, 4 and 1: index 23 is 1 * 12 +
    // 2 * 4 + 3. The loop covers the whole grid and checks that digits convert back to the same
    // index.
    VhRefArray<int32_t> steps = Ints({2, 3, 4});
    EXPECT_EQ(VhGridPointCount(steps), 24);
    // No axes means no points; a bare product over nothing would give 1.
    EXPECT_EQ(VhGridPointCount(VhRefArray<int32_t>()), 0);
    for (int32_t index = 0; index < 24; ++index)
    {
        SCOPED_TRACE(index);
        VhRefArray<int32_t> digits;
        VhGridIndexToDigits(index, steps, digits);
        ASSERT_EQ(digits.GetCount(), 3);
        EXPECT_EQ(digits.GetAt(0), index / 12);
        EXPECT_EQ(digits.GetAt(1), index / 4 % 3);
        EXPECT_EQ(digits.GetAt(2), index % 4);
        EXPECT_EQ(VhDigitsToGridIndex(steps, digits), index);
        VhVector v = VhGridIndexToVectorBySteps(index, steps);
        VhTestExpectVector(v, {digits.GetAt(0) / 1.0, digits.GetAt(1) / 2.0, digits.GetAt(2) / 3.0},
                           0);
        EXPECT_TRUE(VhVectorsEqual(v, VhDigitsToVector(steps, digits)));
    }

    EXPECT_EQ(VhErrorCodeOf([] { VhGridIndexToVector(1, 2, 0); }), VhArgErr);
    EXPECT_EQ(VhErrorCodeOf([] { VhGridIndexToVector(-1, 2, 3); }), VhIndexError);
    // 65536 * 65536 is 2^32, which does not fit an int32_t and would wrap to 0 in 32 bits, so the
    // count must be refused.
    EXPECT_EQ(VhErrorCodeOf([] { VhGridPointCount(Ints({65536, 65536})); }), VhArgErr);
}

TEST(VhMathTools, TurnDirection)
{
    struct Row
    {
        const char* name;
        double x0, y0, x1, y1, x2, y2;
        int32_t turn;
    };
    // With y pointing up, 1 is a counter-clockwise turn. The last four rows have all three points
    // on one line, where the order along it decides: 0 while point 2 lies on the segment, end
    // included, 1 when it lies beyond point 1, and -1 when it lies behind point 0.
    const Row rows[] = {
        {"left turn", 0, 0, 1, 0, 1, 1, 1},
        {"right turn", 0, 0, 1, 0, 1, -1, -1},
        {"point 0 between 1 and 2", 0, 0, 1, 0, -1, 0, -1},
        {"point 2 beyond point 1", 0, 0, 1, 0, 2, 0, 1},
        {"point 2 on the segment", 0, 0, 2, 0, 1, 0, 0},
        {"point 2 at point 1", 0, 0, 2, 0, 2, 0, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(VhTurnDirection(row.x0, row.y0, row.x1, row.y1, row.x2, row.y2), row.turn);
    }
}

TEST(VhMathTools, LinesAndLeastSquares)
{
    // The first two arguments span an endless line, not a segment: the answer (3, 0) lies beyond
    // (2, 0).
    VhTestExpectVector(
        VhNearestPointOnLine(VhTestVector({0, 0}), VhTestVector({2, 0}), VhTestVector({3, 1})),
        {3, 0}, 1e-15);
    // Two equal points give no direction, so the point itself is the answer instead of a division
    // by a zero length.
    VhTestExpectVector(
        VhNearestPointOnLine(VhTestVector({1, 1}), VhTestVector({1, 1}), VhTestVector({3, 1})),
        {1, 1}, 0);
    // The projection factor is (1 + 2 + 3) / 3 = 2, which gives (2, 2, 2).
    VhTestExpectVector(VhNearestPointOnLine(VhTestVector({0, 0, 0}), VhTestVector({1, 1, 1}),
                                            VhTestVector({1, 2, 3})),
                       {2, 2, 2}, 1e-14);

    // numpy.linalg.lstsq of the same over-determined line fit.
    VhMatrix m(3, 2);
    m.SetValues(3, 2, 1.0, 0.0, 1.0, 1.0, 1.0, 2.0);
    VhTestExpectVector(VhSolveLeastSquares(m, VhTestVector({1, 2, 2})), {1.1666666666666659, 0.5},
                       1e-12);

    EXPECT_EQ(VhSquare(-3), 9);
    EXPECT_EQ(VhSquare(0), 0);
    // numpy.corrcoef
    EXPECT_NEAR(
        VhCorrelation(VhTestVector({1, 2, 3, 4, 5.5}), VhTestVector({2, 4.1, 5.9, 8.2, 11})),
        0.9994764409768552, 1e-12);
    // A single value or a constant vector has no variance, and the quotient would be 0/0. Such
    // input gives exactly 0, not NaN.
    EXPECT_EQ(VhCorrelation(VhTestVector({1}), VhTestVector({2})), 0);
    EXPECT_EQ(VhCorrelation(VhTestVector({1, 1, 1}), VhTestVector({1, 2, 3})), 0);
    EXPECT_NEAR(VhCorrelation(VhTestVector({1, 2, 3}), VhTestVector({3, 2, 1})), -1, 1e-15);
}

TEST(VhMathTools, QuadraticRoots)
{
    struct Row
    {
        const char* name;
        double a, b, c;
        int32_t count;
        double x1, x2; // real and imaginary part when there is no real root
        double tolerance;
    };
    // The order of the two roots is part of the contract. A double root counts as one but fills
    // both outputs, and so does the root of a linear equation. A count of 0 covers two cases: a
    // complex pair, where the outputs hold real and imaginary part, and no solution, where they
    // are left alone. In the last row, subtracting nearly equal numbers of about 1e8 would give
    // roughly 7.45e-9 instead of 1e-8.
    const Row rows[] = {
        {"two roots", 1, -3, 2, 2, 2, 1, 1e-15},
        {"negative b flips signs", 2, -4, -6, 2, 3, -1, 1e-15},
        {"double root", 1, 2, 1, 1, -1, -1, 1e-15},
        {"complex", 1, 0, 1, 0, 0, 1, 1e-15},
        // The signs flip for a negative b, and the imaginary part with them.
        {"complex shifted", 1, -2, 5, 0, 1, -2, 1e-15},
        {"linear", 0, 2, -4, 1, 2, 2, 1e-15},
        {"all zero", 0, 0, 0, 1, 0, 0, 0},
        {"no solution", 0, 0, 5, 0, 99, 99, 0},
        {"no cancellation", 1, -1e8, 1, 2, 1e8, 1e-8, 1e-20},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // 99 marks an untouched output; the row without a solution expects to find it again.
        double x1 = 99;
        double x2 = 99;
        EXPECT_EQ(VhSolveQuadratic(row.a, row.b, row.c, &x1, &x2), row.count);
        EXPECT_NEAR(x1, row.x1, row.tolerance * std::max(1.0, std::fabs(row.x1)));
        EXPECT_NEAR(x2, row.x2, row.tolerance);
        // The outputs are optional, and leaving them out must not change the count.
        EXPECT_EQ(VhSolveQuadratic(row.a, row.b, row.c), row.count);
    }
}

TEST(VhMathTools, CubicRoots)
{
    // Real roots from numpy.roots of the same coefficients.
    struct Row
    {
        const char* name;
        double a, b, c, d;
        int32_t count;
        std::vector<double> roots; // the real roots in any order, else x1 then re, im
        bool complexPair;
    };
    // The count is of distinct real roots in these rows, so the triple root reports 1 while all
    // three outputs hold it. With a complex pair the outputs are the real root, then real and
    // imaginary part: x^3 = 8 gives 2 and -1 +- 1.732i. A zero leading coefficient falls back to
    // the quadratic, where only two outputs are compared.
    const Row rows[] = {
        {"three roots", 1, -6, 11, -6, 3, {1, 2, 3}, false},
        {"scaled", 2, -4, -22, 24, 3, {-3, 1, 4}, false},
        {"zero root", 1, 0, -1, 0, 3, {-1, 0, 1}, false},
        {"triple root", 1, -3, 3, -1, 1, {1, 1, 1}, false},
        {"one real", 1, 0, 0, -8, 1, {2, -1, 1.7320508075688772}, true},
        {"one real negative",
         1,
         2,
         3,
         4,
         1,
         {-1.6506291914393882, -0.17468540428030588, 1.5468688872313963},
         true},
        {"quadratic", 0, 1, -3, 2, 2, {1, 2}, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        double x[3] = {99, 99, 99};
        EXPECT_EQ(VhSolveCubic(row.a, row.b, row.c, row.d, &x[0], &x[1], &x[2]), row.count);
        size_t n = row.roots.size();
        std::vector<double> got(x, x + n);
        std::vector<double> expected = row.roots;
        // Real roots may come in any order, so both sides are sorted. A complex pair has fixed
        // places, and sorting would mix its parts with the real root.
        if (!row.complexPair)
        {
            std::sort(got.begin(), got.end());
            std::sort(expected.begin(), expected.end());
        }
        for (size_t i = 0; i < n; ++i)
            EXPECT_NEAR(got[i], expected[i], 1e-9) << "root " << i;
    }
    double x1 = 0;
    EXPECT_EQ(VhSolveCubic(1, -6, 11, -6, &x1), 3);
}

// Distance of a from b in units of b's last place.
double UnitsApart(long double a, double b)
{
    // The unit is the gap to the next double above |b|, 2^-52 for b = 1. The difference is taken
    // in long double, since fractions of a unit matter for a limit such as 0.501.
    const double unit = std::nextafter(std::fabs(b), INFINITY) - std::fabs(b);
    return double(std::fabs(a - (long double)b) / unit);
}

// Every binade of doubles, subnormals included, both signs, many mantissas each: the cube root
// stays within 0.501 units of the long-double cube root and within 4 units of std::cbrt, whose
// own error reaches 3.2.
TEST(VhMathTools, CubeRootOverTheWholeRange)
{
    uint64_t state = 1;
    double worstToExact = 0.0;
    double worstToLibrary = 0.0;
    for (int32_t exponent = -1074; exponent < 1024; ++exponent)
        for (int32_t k = 0; k < 300; ++k)
        {
            // The unsigned state wraps modulo 2^64 by definition. Its top 53 bits divided by 2^53
            // give a fraction from 0 to just under 1, and adding 1 turns that into a mantissa.
            state = state * 6364136223846793005u + 1442695040888963407u;
            const double mantissa = 1.0 + double(state >> 11) / 9007199254740992.0;
            // The first pass of each binade tests the exact power of two. Below 2^-1022 ldexp
            // rounds the mantissa to the bits a subnormal has left.
            double x = std::ldexp(k == 0 ? 1.0 : mantissa, exponent);
            // A fraction next to 1 can round the mantissa up to 2.0, and 2.0 * 2^1023 overflows to
            // infinity.
            if (std::isinf(x)) continue;
            if (k & 1) x = -x;
            const double root = VhCubeRoot(x);
            worstToExact = std::max(worstToExact, UnitsApart(std::cbrt((long double)x), root));
            worstToLibrary = std::max(worstToLibrary, UnitsApart(root, std::cbrt(x)));
        }
    EXPECT_LE(worstToExact, 0.501);
    EXPECT_LE(worstToLibrary, 4.0);
}

TEST(VhMathTools, CubeRootOfSpecialValues)
{
    struct Row
    {
        const char* name;
        double x;
        double root;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Row rows[] = {
        {"zero", 0.0, 0.0},
        {"one", 1.0, 1.0},
        {"minus eight", -8.0, -2.0},
        {"a million", 1e6, 100.0},
        {"1/64", 0.015625, 0.25},
        {"infinity", inf, inf},
        {"minus infinity", -inf, -inf},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Exact equality: perfect cubes must give their root without any rounding error.
        EXPECT_EQ(VhCubeRoot(row.x), row.root);
    }
    // 0.0 == -0.0 holds, so a lost sign would pass an equality check; only the sign bit shows it.
    EXPECT_TRUE(std::signbit(VhCubeRoot(-0.0)));
    EXPECT_TRUE(std::isnan(VhCubeRoot(std::nan(""))));
}

// Paired roots are the single roots, bit for bit, over every binade of both signs, also where a
// zero, subnormal, infinite or NaN partner sends the pair down the single path.
TEST(VhMathTools, CubeRootPairIsTwoSingleRoots)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double partners[] = {0.0, -0.0, 0x1p-1070, inf, -inf, std::nan(""), 0.008, -3.5};
    uint64_t state = 5;
    for (int32_t exponent = -1074; exponent < 1024; ++exponent)
        for (int32_t k = 0; k < 40; ++k)
        {
            state = state * 6364136223846793005u + 1442695040888963407u;
            const double mantissa = 1.0 + double(state >> 11) / 9007199254740992.0;
            const double x = (k & 1 ? -1.0 : 1.0) * std::ldexp(mantissa, exponent);
            // The first eight passes of each binade take the partners in turn. Later ones give y
            // another exponent, from -1023 to 1023 because % keeps the sign, so the two values of
            // a pair usually differ widely in size.
            const double y = k < 8 ? partners[k] : std::ldexp(mantissa, (exponent * 7 + k) % 1024);
            // The pair is replaced in place, so x and y stay behind as inputs for the single
            // calls.
            double a = x;
            double b = y;
            VhCubeRootPair(a, b);
            const double single[2] = {VhCubeRoot(x), VhCubeRoot(y)};
            // Comparing bit patterns also tells 0.0 from -0.0, which == does not.
            ASSERT_EQ(std::bit_cast<uint64_t>(a), std::bit_cast<uint64_t>(single[0])) << x;
            // The bits of a NaN are not part of the promise, so for a NaN partner only its being
            // NaN is checked.
            if (!std::isnan(y))
                ASSERT_EQ(std::bit_cast<uint64_t>(b), std::bit_cast<uint64_t>(single[1])) << y;
            else
                ASSERT_TRUE(std::isnan(b));
        }
}

TEST(VhMathTools, TriangleRays)
{
    VhTriangle triangle;
    triangle.Set(VhTestVector({0, 0, 0}), VhTestVector({1, 0, 0}), VhTestVector({0, 1, 0}));
    EXPECT_EQ(triangle.projection.GetRows(), 2);
    EXPECT_EQ(triangle.projection.GetCols(), 3);

    struct Row
    {
        const char* name;
        VhVector point;
        VhVector direction;
        bool inside;
        std::vector<double> hit; // empty: no intersection point
    };
    // The ray counts in both directions: the first row starts at z = 1 and points up, yet meets
    // the plane z = 0 one step backwards. The hit point is also reported outside the triangle, the
    // edge counts as inside, and a parallel ray has no hit point.
    const Row rows[] = {
        {"inside", VhTestVector({0.25, 0.25, 1}), VhTestVector({0, 0, 1}), true, {0.25, 0.25, 0}},
        {"outside", VhTestVector({1, 1, 1}), VhTestVector({0, 0, 1}), false, {1, 1, 0}},
        {"on the edge", VhTestVector({0.5, 0.5, 2}), VhTestVector({0, 0, -2}), true, {0.5, 0.5, 0}},
        {"slanted", VhTestVector({0, 0, 1}), VhTestVector({-0.1, -0.1, 1}), true, {0.1, 0.1, 0}},
        {"parallel to the plane", VhTestVector({0.2, 0.2, 1}), VhTestVector({1, 0, 0}), false, {}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Starts with one value, so the parallel row shows that a miss empties the output.
        VhVector hit = VhTestVector({7});
        EXPECT_EQ(triangle.IntersectRay(row.point, row.direction, &hit), row.inside);
        ASSERT_EQ(hit.GetSize(), static_cast<int32_t>(row.hit.size()));
        for (size_t i = 0; i < row.hit.size(); ++i)
            EXPECT_NEAR(hit.GetValue(static_cast<int32_t>(i)), row.hit[i], 1e-12);
    }
    // The other slant meets the plane outside the triangle.
    VhVector hit;
    // One step back along (0.1, 0.1, 1) from (0, 0, 1) lands at (-0.1, -0.1, 0).
    EXPECT_FALSE(triangle.IntersectRay(VhTestVector({0, 0, 1}), VhTestVector({0.1, 0.1, 1}), &hit));
    VhTestExpectVector(hit, {-0.1, -0.1, 0}, 1e-12);

    // Two-dimensional corners are accepted by Set, but a ray then never counts as a hit, and the
    // old value of the output is cleared.
    VhTriangle flat;
    flat.Set(VhTestVector({0, 0}), VhTestVector({1, 0}), VhTestVector({0, 1}));
    hit = VhTestVector({1});
    EXPECT_FALSE(flat.IntersectRay(VhTestVector({0.1, 0.1}), VhTestVector({1, 1}), &hit));
    EXPECT_EQ(hit.GetSize(), 0);
}

TEST(VhMathTools, NeighbourBounds)
{
    double low = 0;
    double high = 0;
    // Predictions 4, 3, 0, 2, 6 around a value between 0 and 6.
    VhNeighbourBounds(0, 0, 6, 6, true, low, high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 6);
    low = 1;
    high = 5;
    // With false the incoming bounds can only get narrower: 1 to 5 already lies inside 0 to 6 and
    // stays.
    VhNeighbourBounds(0, 0, 6, 6, false, low, high);
    EXPECT_EQ(low, 1);
    EXPECT_EQ(high, 5);
    low = -10;
    high = 10;
    // The neighbours lie on a ramp with the middle value left out. Extending either side gives 2 *
    // 2 - 1 = 3 and 2 * 4 - 5 = 3, and the mean of 2 and 4 is 3 too, so the bounds collapse to one
    // value.
    VhNeighbourBounds(1, 2, 4, 5, false, low, high);
    EXPECT_EQ(low, 3);
    EXPECT_EQ(high, 3);
}

TEST(VhMathTools, SmoothCurveValues)
{
    struct Row
    {
        const char* name;
        VhVector in;
        VhVector out;
    };
    // A single outlier is pulled back to its neighbours' trend while those neighbours keep their
    // values, although the outlier is next to them. Ramps, corners at flat ends and inputs too
    // short to judge come back as they were.
    const Row rows[] = {
        {"straight ramp", VhTestVector({0, 1, 2, 3, 4, 5, 6}), VhTestVector({0, 1, 2, 3, 4, 5, 6})},
        {"spike restored to the ramp", VhTestVector({0, 1, 2, 10, 4, 5, 6}),
         VhTestVector({0, 1, 2, 3, 4, 5, 6})},
        {"flat ends kept", VhTestVector({0, 0, 0, 1, 2, 2}), VhTestVector({0, 0, 0, 1, 2, 2})},
        {"constant", VhTestVector({3, 3, 3, 3}), VhTestVector({3, 3, 3, 3})},
        {"two values", VhTestVector({1, 5}), VhTestVector({1, 5})},
        {"empty", VhVector(), VhVector()},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhVector out = VhSmoothCurveValues(row.in);
        ASSERT_EQ(out.GetSize(), row.out.GetSize());
        for (int32_t i = 0; i < out.GetSize(); ++i)
            EXPECT_NEAR(out.GetValue(i), row.out.GetValue(i), 1e-12) << i;
    }

    // Each row is smoothed on its own: the spike in row 0 goes, the falling ramp in row 1 stays,
    // and the source matrix keeps its 10.
    VhMatrix m(2, 7);
    m.SetRow(0, VhTestVector({0, 1, 2, 10, 4, 5, 6}));
    m.SetRow(1, VhTestVector({6, 5, 4, 3, 2, 1, 0}));
    VhMatrix s = VhSmoothMatrixRows(m);
    EXPECT_NEAR(s.Get(0, 3), 3, 1e-12);
    EXPECT_EQ(s.Get(1, 2), 4);
    EXPECT_EQ(m.Get(0, 3), 10);
    VhMatrix narrow(3, 2);
    narrow.Fill(1);
    EXPECT_TRUE(VhMatricesEqual(VhSmoothMatrixRows(narrow), narrow));
}

TEST(VhMathTools, NarrowChannelBounds)
{
    VhVector low;
    VhVector high;
    VhNarrowChannelBounds(low, high, VhTestVector({2}), VhTestVector({1}), VhTestVector({1}),
                          VhTestVector({0.5}), VhTestVector({0.5}));
    VhTestExpectVector(low, {0.5}, 1e-15);
    VhTestExpectVector(high, {1.25}, 1e-15);

    low = VhTestVector({0.6});
    high = VhTestVector({1.0});
    // Bounds that are already filled are narrowed, not replaced: 0.6 to 1.0 lies inside the 0.5 to
    // 1.25 found above, so both values stay exactly.
    VhNarrowChannelBounds(low, high, VhTestVector({2}), VhTestVector({1}), VhTestVector({1}),
                          VhTestVector({0.5}), VhTestVector({0.5}));
    VhTestExpectVector(low, {0.6}, 0);
    VhTestExpectVector(high, {1.0}, 0);

    // (x - 1)(x - 3) <= 1 gives 2 -+ sqrt(2).
    low = VhVector();
    // Only low was emptied; high still holds 1.0. It must come out as about 3.41, so an empty low
    // alone makes the call start afresh instead of narrowing.
    VhNarrowChannelBounds(low, high, VhTestVector({1}), VhTestVector({1}), VhTestVector({3}),
                          VhTestVector({3}), VhTestVector({1}));
    VhTestExpectVector(low, {2 - std::sqrt(2.0)}, 1e-15);
    VhTestExpectVector(high, {2 + std::sqrt(2.0)}, 1e-15);
}

namespace
{
// Records the reported fraction before throwing, so a test can see that the call arrived. The
// larger limit is checked first, because 1.0 also exceeds 0.7 and would otherwise raise the wrong
// error.
class Sink : public VhProgress
{
public:
    void SetProgress(double fraction) override
    {
        last = fraction;
        if (fraction > 0.9) VH_THROW(VhCancel);
        if (fraction > 0.7) throw std::runtime_error("other");
    }
    double last = -1;
};
} // namespace

TEST(VhMathTools, ProgressCallback)
{
    Sink sink;
    EXPECT_EQ(VhProgressCallback(1, 4, nullptr), 0);
    // Without a sink or with a total of 0 nothing is reported, which the untouched -1 below
    // confirms.
    EXPECT_EQ(VhProgressCallback(1, 0, &sink), 0);
    EXPECT_EQ(sink.last, -1);
    EXPECT_EQ(VhProgressCallback(1, 4, &sink), 0);
    EXPECT_EQ(sink.last, 0.25);
    // Exceptions do not leave the callback; they become return codes. At 3/4 = 0.75 the sink
    // throws a foreign exception, which gives 1, and at 4/4 its own error code comes back. 0 means
    // carry on.
    EXPECT_EQ(VhProgressCallback(3, 4, &sink), 1);
    EXPECT_EQ(VhProgressCallback(4, 4, &sink), VhCancel);
}

namespace
{
constexpr long double PiLong = 3.141592653589793238462643383279502884L;

// Units in the last place of the exact value; below 2^-56, where the long-double reference
// itself is no closer, counted at 2^-56.
double UnitsFromExact(long double exact, double value)
{
    const double rounded = double(exact);
    // The gap between doubles is 2^-56 for values from 1/16 to 1/8, so anything smaller is
    // measured with that fixed unit. Without the floor, a sine near 180 degrees would be divided
    // by a tiny gap and a negligible error would look huge.
    const double unit =
        std::max(std::fabs(std::nextafter(rounded, INFINITY) - rounded), std::ldexp(1.0, -56));
    return double(std::fabs((long double)value - exact) / unit);
}
} // namespace

// Sine and cosine in degrees against long-double values of the library, over hues, whole
// turns either way, the quadrant edges and angles near them.
TEST(VhMathTools, SinCosDegreesWithinTwoUnits)
{
    std::vector<double> angles = {0.0, 45.0, 90.0, 135.0, 180.0, 270.0, 360.0, -90.0, 720.5,
                                  1e-300, 44.999999999, 45.000000001, 999999.0, -999999.5};
    uint64_t state = 3;
    for (int32_t k = 0; k < 200000; ++k)
    {
        state = state * 6364136223846793005u + 1442695040888963407u;
        const double u = double(state >> 11) / 9007199254740992.0;
        // Every fourth angle spreads over -2000 to 2000 degrees to exercise the removal of whole
        // turns; the others stay within one turn.
        angles.push_back(k % 4 == 0 ? (u - 0.5) * 4000.0 : u * 360.0);
    }
    double worst = 0.0;
    for (double degrees : angles)
    {
        double sine;
        double cosine;
        VhSinCosDegrees(degrees, sine, cosine);
        // Whole turns come off exactly first, or the reference loses digits on large angles.
        const long double radians = std::fmod((long double)degrees, 360.0L) * (PiLong / 180.0L);
        worst = std::max(worst, UnitsFromExact(std::sin(radians), sine));
        worst = std::max(worst, UnitsFromExact(std::cos(radians), cosine));
    }
    EXPECT_LE(worst, 2.0);
}

TEST(VhMathTools, SinCosDegreesOfSpecialAngles)
{
    struct Row
    {
        const char* name;
        double degrees;
        double sine;
        double cosine;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // These rows are compared exactly. The cosine of 90 degrees must be a true 0, which a
    // conversion to radians misses by about 6e-17. For two million degrees the expected values use
    // the same rounded product, so the factor must match to the last digit.
    const Row rows[] = {
        {"zero", 0.0, 0.0, 1.0},
        {"right angle", 90.0, 1.0, 0.0},
        {"half turn", 180.0, 0.0, -1.0},
        {"three quarters back", -270.0, 1.0, 0.0},
        // Beyond a million degrees the library's functions answer.
        {"two million", 2e6, std::sin(2e6 * 0.017453292519943295),
         std::cos(2e6 * 0.017453292519943295)},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        double sine;
        double cosine;
        VhSinCosDegrees(row.degrees, sine, cosine);
        EXPECT_EQ(sine, row.sine);
        EXPECT_EQ(cosine, row.cosine);
    }
    double sine;
    double cosine;
    // An infinite angle has no position on the circle, so both results are NaN, as for a NaN
    // angle.
    VhSinCosDegrees(inf, sine, cosine);
    EXPECT_TRUE(std::isnan(sine) && std::isnan(cosine));
    VhSinCosDegrees(std::nan(""), sine, cosine);
    EXPECT_TRUE(std::isnan(sine) && std::isnan(cosine));
}

// The angle of (x, y) against the long-double library's, on points of every quadrant and of
// magnitudes from subnormal to huge.
TEST(VhMathTools, AngleDegreesWithinAFewUnits)
{
    uint64_t state = 11;
    double worst = 0.0;
    // Holds the state by reference, so each call moves the sequence on and gives a new fraction
    // from 0 to just under 1.
    auto next = [&state]
    {
        state = state * 6364136223846793005u + 1442695040888963407u;
        return double(state >> 11) / 9007199254740992.0;
    };
    for (int32_t k = 0; k < 200000; ++k)
    {
        // Every eighth point gets a scale between 2^-1000 and 2^999. One in sixteen of the points,
        // at normal scale, has a y about 1e-12 times as large as x, which puts it very close to
        // the x axis.
        const double scale = k % 8 == 0 ? std::ldexp(1.0, int32_t(next() * 2000.0) - 1000) : 128.0;
        const double x = (next() - 0.5) * scale;
        const double y = (next() - 0.5) * (k % 16 == 1 ? scale * 1e-12 : scale);
        // Points on an axis are left to the fixed rows of the next test.
        if (x == 0.0 || y == 0.0) continue;
        long double exact = std::atan2((long double)y, (long double)x) * (180.0L / PiLong);
        if (exact < 0.0L) exact += 360.0L;
        // atan2 runs from -180 to 180 but the function counts from 0 to 360, so a reference of
        // -135 has become 225 by now. Note that y is the first argument.
        worst = std::max(worst, UnitsFromExact(exact, VhAngleDegrees(y, x)));
    }
    EXPECT_LE(worst, 3.0);
}

TEST(VhMathTools, AngleDegreesOfAxesAndSpecialValues)
{
    struct Row
    {
        const char* name;
        double y;
        double x;
        double angle;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // The origin has no direction and gives 0. Two infinities must give 45 although their quotient
    // is NaN, and 1e300 / 1e-300 overflows yet has to end at 90. A y of -0.0 must not move the
    // negative x axis away from 180.
    const Row rows[] = {
        {"origin", 0.0, 0.0, 0.0},
        {"positive x", 0.0, 2.0, 0.0},
        {"positive y", 3.0, 0.0, 90.0},
        {"negative x", 0.0, -1.0, 180.0},
        {"negative y", -5.0, 0.0, 270.0},
        {"diagonal", 1.0, 1.0, 45.0},
        {"third quadrant diagonal", -1.0, -1.0, 225.0},
        {"below the negative x axis", -0.0, -1.0, 180.0},
        {"infinite y", inf, 1.0, 90.0},
        {"both infinite", inf, inf, 45.0},
        {"a huge ratio", 1e300, 1e-300, 90.0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(VhAngleDegrees(row.y, row.x), row.angle, 1e-13);
    }
    EXPECT_TRUE(std::isnan(VhAngleDegrees(std::nan(""), 1.0)));
}
