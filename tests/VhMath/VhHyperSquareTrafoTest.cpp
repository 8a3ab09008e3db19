/*
 * Checks the weights that each interpolation kind gives to the 2^n corners of a unit cell for a
 * point inside it. General properties are tested on all kinds: the weights sum to 1, are not
 * negative beyond rounding, and reproduce affine functions. Single kinds are then compared with
 * independently written formulas or worked points. GetWeights needs only the kind, while Apply
 * also needs corner values, which VhHyperSquareTrafo2 takes as a matrix with one column per
 * corner. Corner numbers hold one bit per channel with channel 0 highest, and all helpers rely on
 * that.
 */
#include "VhHyperSquareTrafo.h"

#include "VhError.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace
{
// As the tests below show, 0 is multilinear, 1 simplex, 2 simplex with channel 3 linear, 3 scaled
// multilinear and 4 pyramid. The next number, 5, serves as the undefined kind.
constexpr int32_t kKinds[] = {0, 1, 2, 3, 4};

// f(x) = 2 + sum (k + 1.5) x_k in row 0 and 1 - sum (-1)^k x_k / (k + 1) in row 1.
double HyperSquareTrafoAffine(int32_t row, const std::vector<double>& x)
{
    // The slopes differ from channel to channel, so mixing up two channels changes the result: in
    // row 0, (1, 0) gives 3.5 and (0, 1) gives 4.5.
    double v = row == 0 ? 2.0 : 1.0;
    for (size_t k = 0; k < x.size(); ++k)
        v += row == 0 ? (double(k) + 1.5) * x[k] : (k % 2 ? 1.0 : -1.0) * x[k] / double(k + 1);
    return v;
}

// Corner 6 of three inputs is binary 110 and lies at (1, 1, 0).
std::vector<double> CornerPosition(int32_t corner, int32_t n)
{
    std::vector<double> x(static_cast<size_t>(n));
    for (int32_t k = 0; k < n; ++k)
        x[k] = (corner >> (n - 1 - k)) & 1 ? 1.0 : 0.0;
    return x;
}

// Weights that sum to 1 and average the corner positions to x also average these values to f(x),
// whichever corners a kind uses. That is why one expectation can serve every kind.
VhMatrix AffineCorners(int32_t n)
{
    VhMatrix corners(2, 1 << n);
    for (int32_t c = 0; c < (1 << n); ++c)
        for (int32_t r = 0; r < 2; ++r)
            corners(r, c) = HyperSquareTrafoAffine(r, CornerPosition(c, n));
    return corners;
}

VhVector Fractions(const std::vector<double>& x)
{
    return VhVector(int32_t(x.size()), 0, x.data());
}

// Random points plus the corners, the centre and points with equal fractions.
std::vector<std::vector<double>> SamplePoints(int32_t n)
{
    // The seed depends on n alone, so each test sees the same points for a given number of inputs.
    std::mt19937 random(1234 + n);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<std::vector<double>> points;
    for (int32_t i = 0; i < 60; ++i)
    {
        std::vector<double> x(static_cast<size_t>(n));
        for (double& v : x)
            v = unit(random);
        // Makes 12 of the 60 points lie on the border between two channel orders, where kinds that
        // sort the fractions have to break a tie.
        if (i % 5 == 1 && n > 1) x[1] = x[0];
        points.push_back(x);
    }
    points.push_back(std::vector<double>(size_t(n), 0.5));
    // Limits the corners to eight: all of them up to three inputs, and for six inputs every eighth
    // one.
    for (int32_t c = 0; c < (1 << n); c += std::max(1, (1 << n) / 8))
        points.push_back(CornerPosition(c, n));
    return points;
}

TEST(VhHyperSquareTrafoTest, EveryKindSumsToOneAndReproducesAffineFunctions)
{
    for (int32_t kind : kKinds)
    {
        for (int32_t n = 1; n <= 6; ++n)
        {
            SCOPED_TRACE("kind " + std::to_string(kind) + ", " + std::to_string(n) + " inputs");
            VhHyperSquareTrafo2 cell(kind, AffineCorners(n));
            for (const std::vector<double>& x : SamplePoints(n))
            {
                const VhVector w = cell.GetWeights(Fractions(x));
                ASSERT_EQ(w.GetSize(), 1 << n);
                EXPECT_NEAR(w.Sum(), 1.0, 1e-12);
                // Allows for rounding in weights formed as differences of fractions.
                EXPECT_GE(w.Min(), -1e-15);
                const VhVector out = cell.Apply(Fractions(x));
                for (int32_t r = 0; r < 2; ++r)
                    EXPECT_NEAR(out.GetValue(r), HyperSquareTrafoAffine(r, x), 1e-12);
            }
        }
    }
}

TEST(VhHyperSquareTrafoTest, MultilinearWeightsAreProductsOfFractions)
{
    for (int32_t n = 1; n <= 5; ++n)
    {
        VhHyperSquareTrafo cell(0);
        for (const std::vector<double>& x : SamplePoints(n))
        {
            const VhVector w = cell.GetWeights(Fractions(x));
            for (int32_t c = 0; c < (1 << n); ++c)
            {
                // For x = (0.5, 0.25) corner 1, binary 01, gets 0.5 * 0.25 = 0.125 and corner 0
                // gets 0.5 * 0.75 = 0.375.
                double product = 1.0;
                for (int32_t k = 0; k < n; ++k)
                    product *= (c >> (n - 1 - k)) & 1 ? x[k] : 1.0 - x[k];
                EXPECT_NEAR(w.GetValue(c), product, 1e-14) << "corner " << c;
            }
        }
    }
}

// The textbook tetrahedral interpolation: six tetrahedra by the order of (r, g, b).
std::vector<double> Tetrahedral(double r, double g, double b)
{
    std::vector<double> w(8, 0.0);
    // Only the four corners on the path get weight; the others keep their zero. For (0.8, 0.5,
    // 0.2) the path is 0, 4, 6, 7 with the weights 0.2, 0.3, 0.3 and 0.2.
    auto set = [&](int a, int bb, double x, double y, double z)
    {
        // Path 0 -> a -> bb -> 7 with fractions x >= y >= z.
        w[0] = 1 - x;
        w[a] = x - y;
        w[bb] = y - z;
        w[7] = z;
    };
    // With equal fractions more than one branch fits, but the choice does not matter: the corner
    // in which the paths differ gets the difference of the equal fractions, which is zero.
    if (r >= g && g >= b)
        set(4, 6, r, g, b);
    else if (r >= b && b >= g)
        set(4, 5, r, b, g);
    else if (b >= r && r >= g)
        set(1, 5, b, r, g);
    else if (g >= r && r >= b)
        set(2, 6, g, r, b);
    else if (g >= b && b >= r)
        set(2, 3, g, b, r);
    else
        set(1, 3, b, g, r);
    return w;
}

TEST(VhHyperSquareTrafoTest, SimplexOfThreeInputsIsTetrahedral)
{
    VhHyperSquareTrafo cell(1);
    for (const std::vector<double>& x : SamplePoints(3))
    {
        const VhVector w = cell.GetWeights(Fractions(x));
        const std::vector<double> expected = Tetrahedral(x[0], x[1], x[2]);
        for (int32_t c = 0; c < 8; ++c)
            EXPECT_NEAR(w.GetValue(c), expected[c], 1e-14) << "corner " << c;
    }
}

TEST(VhHyperSquareTrafoTest, EqualFractionsGiveTheCornersBetweenThemNoWeight)
{
    VhHyperSquareTrafo cell(1);
    const VhVector w = cell.GetWeights(Fractions({0.4, 0.4, 0.1}));
    // The weights along the path are 1 - 0.4, 0.4 - 0.4, 0.4 - 0.1 and 0.1. The zero belongs to
    // corner 4 or corner 2, depending on which equal channel goes first.
    const std::vector<double> expected = {0.6, 0, 0, 0, 0, 0, 0.3, 0.1};
    for (int32_t c = 0; c < 8; ++c)
        EXPECT_NEAR(w.GetValue(c), expected[c], 1e-15) << "corner " << c;
    // Either order of the equal channels gives the same weights.
    const VhVector swapped = cell.GetWeights(Fractions({0.4, 0.4 + 1e-300, 0.1}));
    for (int32_t c = 0; c < 8; ++c)
        EXPECT_NEAR(swapped.GetValue(c), expected[c], 1e-15) << "corner " << c;
}

TEST(VhHyperSquareTrafoTest, SpecialPointsOfTheKinds)
{
    struct Row
    {
        const char* name;
        int32_t kind;
        std::vector<double> x;
        // Pairs of corner and weight; corners not listed are expected to get zero.
        std::vector<std::pair<int32_t, double>> weights;
    };
    // Scaled multilinear at (0.5, 0.25, 0): corner 0 takes 1 - 0.5, and the remaining 0.5 is
    // spread multilinearly at the point divided by its largest fraction, (1, 0.5, 0), giving 0.25
    // each to corners 4 and 6. At the origin that largest fraction is zero, so the row covers the
    // case without a scale. For the simplex with linear channel 3, corners 0 and 8 first get 0.5
    // each, which the last fraction splits 0.75 to 0.25 with corners 1 and 9.
    const Row rows[] = {
        {"pyramid centre", 4, {0.5, 0.5, 0.5}, {{0, 0.5}, {7, 0.5}}},
        {"pyramid centre, fourth channel low", 4, {0.5, 0.5, 0.5, 0.0}, {{0, 0.5}, {14, 0.5}}},
        {"pyramid on a face centre",
         4,
         {0.5, 0.5, 1.0},
         {{1, 0.25}, {3, 0.25}, {5, 0.25}, {7, 0.25}}},
        {"scaled multilinear origin", 3, {0, 0, 0}, {{0, 1.0}}},
        {"scaled multilinear scales", 3, {0.5, 0.25, 0}, {{0, 0.5}, {4, 0.25}, {6, 0.25}}},
        {"simplex with linear channel 3",
         2,
         {0.5, 0, 0, 0.25},
         {{0, 0.375}, {1, 0.125}, {8, 0.375}, {9, 0.125}}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhHyperSquareTrafo cell(row.kind);
        const VhVector w = cell.GetWeights(Fractions(row.x));
        std::vector<double> expected(size_t(w.GetSize()), 0.0);
        for (const auto& [corner, weight] : row.weights)
            expected[size_t(corner)] = weight;
        for (int32_t c = 0; c < w.GetSize(); ++c)
            EXPECT_NEAR(w.GetValue(c), expected[size_t(c)], 1e-15) << "corner " << c;
    }
}

TEST(VhHyperSquareTrafoTest, ChannelZeroIsTheHighCornerBit)
{
    for (int32_t kind : kKinds)
    {
        VhHyperSquareTrafo cell(kind);
        // The point is itself a corner, binary 10, so all kinds must agree on corner 2. With the
        // channels in reverse bit order it would be corner 1.
        const VhVector w = cell.GetWeights(Fractions({1.0, 0.0}));
        EXPECT_DOUBLE_EQ(w.GetValue(2), 1.0) << "kind " << kind;
        EXPECT_DOUBLE_EQ(w.Sum(), 1.0) << "kind " << kind;
    }
}

TEST(VhHyperSquareTrafoTest, FaultsAreReported)
{
    // Constructing the cell with an undefined kind succeeds; the error appears when weights are
    // requested.
    VhHyperSquareTrafo cell(5);
    EXPECT_EQ(VhErrorCodeOf([&] { cell.GetWeights(Fractions({0.5})); }), VhUndefProc);
    // The kind is valid, but there are no corner values, so whatever needs points fails with
    // VhUndefProc. An empty input to GetWeights is an argument error instead.
    VhHyperSquareTrafo plain(0);
    EXPECT_EQ(VhErrorCodeOf([&] { plain.GetDstPoint(0); }), VhUndefProc);
    EXPECT_EQ(VhErrorCodeOf([&] { plain.GetSrcPoint(0); }), VhUndefProc);
    EXPECT_EQ(VhErrorCodeOf([&] { plain.Apply(Fractions({0.5})); }), VhUndefProc);
    EXPECT_EQ(VhErrorCodeOf([&] { plain.GetWeights(VhVector()); }), VhArgErr);
}

TEST(VhHyperSquareTrafoTest, CornerMatrixGivesCountAndType)
{
    VhMatrix corners(3, 4, VhMakeColorType('L', 'a', 'b', ' '));
    VhHyperSquareTrafo2 cell(0, corners);
    // The argument is the number of inputs: two inputs match the four columns, and the result is
    // the number of rows.
    EXPECT_EQ(cell.GetDstDim(2), 3);
    EXPECT_EQ(cell.GetDstType(0), VhMakeColorType('L', 'a', 'b', ' '));
    // The input carries type 0, so the type of the output can only come from the corner matrix.
    EXPECT_EQ(cell.Apply(Fractions({0.3, 0.6})).GetType(), VhMakeColorType('L', 'a', 'b', ' '));
    EXPECT_NE(cell.CastTo("VhHyperSquareTrafo"), nullptr);
    EXPECT_NE(cell.CastTo("VhWeightInterpolation"), nullptr);
}
} // namespace
