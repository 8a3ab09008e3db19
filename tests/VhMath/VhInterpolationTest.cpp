/*
 * Checks three interpolators that blend the values of scattered nodes, comparing them with weights
 * worked out by formula or read from a data file. A node is a matrix column with one row per
 * coordinate, and SetPoints must come before weights or results are asked for. The Shepard and
 * smooth tests build their nodes in place. The linear-point test gets its nodes, query points and
 * reference weights from ReadBarycentricCases, and its node values from InterpolationAffine.
 */
#include "VhError.h"
#include "VhInterpolation.h"
#include "VhTestSupport.h"
#include "VhTestVector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// The rows spell out the weighted mean for distance d: mode 0 weighs by d^-power, mode 1 by
// exp(power * d), mode 2 by exp(power * d^2). With power 2 in mode 0 the weights are 1/4, 1 and 1,
// so the result is 62.5 / 2.25 = 27.78. At a node d is 0 and the node's own value must come back.
// With power -1e6 all three weights underflow to 0, and the plain mean 70 / 3 is expected instead
// of 0 / 0.
TEST(VhShepardInterpolation, WeightModes)
{
    VhMatrix src(1, 3);
    src.SetValues(1, 3, 0.0, 1.0, 3.0);
    VhMatrix dst(1, 3);
    dst.SetValues(1, 3, 10.0, 20.0, 40.0);
    struct Row
    {
        const char* name;
        double power;
        int32_t mode;
        double x;
        double expected;
    };
    // At x = 2 the distances are 2, 1, 1.
    const Row rows[] = {
        {"inverse square distance", 2, 0, 2, (10 / 4.0 + 20 + 40) / (1 / 4.0 + 2)},
        {"inverse distance", 1, 0, 2, (10 / 2.0 + 20 + 40) / (1 / 2.0 + 2)},
        {"exponential", -1, 1, 2,
         (10 * std::exp(-2.0) + 20 * std::exp(-1.0) + 40 * std::exp(-1.0)) /
             (std::exp(-2.0) + 2 * std::exp(-1.0))},
        {"gaussian", -1, 2, 2,
         (10 * std::exp(-4.0) + 20 * std::exp(-1.0) + 40 * std::exp(-1.0)) /
             (std::exp(-4.0) + 2 * std::exp(-1.0))},
        {"at a node", 2, 0, 1, 20},
        {"underflowing weights become equal", -1e6, 2, 2, 70 / 3.0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhShepardInterpolation shepard(row.power, row.mode);
        shepard.SetPoints(src, dst);
        EXPECT_NEAR(shepard.Apply(VhTestVector({row.x})).GetValue(0), row.expected, 1e-12);
    }

    // An unknown mode is reported by Apply; an error raised by the constructor or SetPoints would
    // escape the lambda and fail the test.
    VhShepardInterpolation bad(2, 3);
    bad.SetPoints(src, dst);
    EXPECT_EQ(VhErrorCodeOf([&] { bad.Apply(VhTestVector({2})); }), VhArgErr);
}

TEST(VhShepardInterpolation, TwoNodesAtTheInputGiveTheirMean)
{
    VhMatrix src(2, 3);
    // Values are given row by row, so the columns are (1, 1), (1, 1) and (0, 0). Two nodes sit on
    // the input and share it equally, (4 + 6) / 2, while the 100 of the third must not count.
    src.SetValues(2, 3, 1.0, 1.0, 0.0, 1.0, 1.0, 0.0);
    VhMatrix dst(1, 3);
    dst.SetValues(1, 3, 4.0, 6.0, 100.0);
    VhShepardInterpolation shepard(2, 0);
    shepard.SetPoints(src, dst);
    EXPECT_EQ(shepard.Apply(VhTestVector({1, 1})).GetValue(0), 5);
}

TEST(VhShepardInterpolation, IsATransform)
{
    VhMatrix src(1, 2);
    src.SetValues(1, 2, 0.0, 1.0);
    VhMatrix dst(1, 2);
    dst.SetValues(1, 2, 10.0, 20.0);
    VhShepardInterpolation shepard(2, 0);
    shepard.SetPoints(src, dst);
    VhTrafo* trafo = static_cast<VhTrafo*>(shepard.CastTo("VhTrafo"));
    // The static_cast is right only if CastTo returns the address of the VhTrafo base, so this
    // stops the test before the pointer is used.
    ASSERT_EQ(trafo, &shepard);
    VhMatrix in(1, 3);
    in.SetValues(1, 3, 0.0, 0.5, 1.0);
    // Each column is one input. The outer two are nodes and come back exactly; the middle one has
    // weights 4 and 4.
    const VhMatrix out = trafo->ApplyMatrix(in);
    EXPECT_EQ(out(0, 0), 10);
    EXPECT_NEAR(out(0, 1), 15, 1e-12);
    EXPECT_EQ(out(0, 2), 20);
}

TEST(VhSmoothInterpolation, WeightHalvesAtTheWidth)
{
    struct Row
    {
        const char* name;
        double width;
        double node;          // the second node; the first and the input sit at 0
        double expectedRatio; // weight of the second node over the first
    };
    // The ratio is 2^-(node / width)^2: a node at twice the width gives 2^-4 = 1/16, one at half
    // the width 2^-0.25.
    const Row rows[] = {
        {"node at the width", 1.0, 1.0, 0.5},
        {"wide", 2.0, 2.0, 0.5},
        {"twice the width", 1.0, 2.0, 1.0 / 16},
        {"inside the width", 0.5, 0.25, std::pow(2.0, -0.25)},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhMatrix src(1, 2);
        src.SetValues(1, 2, 0.0, row.node);
        VhSmoothInterpolation smooth(row.width);
        smooth.SetPoints(src, src);
        const VhVector w = smooth.GetWeights(VhTestVector({0.0}));
        EXPECT_NEAR(w[0] + w[1], 1.0, 1e-15);
        EXPECT_NEAR(w[1] / w[0], row.expectedRatio, 1e-12);
    }
    // A width of 0 leaves no scale to measure distances by; the error is expected from GetWeights,
    // not from the constructor.
    VhMatrix src(1, 2);
    src.SetValues(1, 2, 0.0, 1.0);
    VhSmoothInterpolation zero(0.0);
    zero.SetPoints(src, src);
    EXPECT_EQ(VhErrorCodeOf([&] { zero.GetWeights(VhTestVector({0.5})); }), VhArgErr);
}

namespace
{
// points[i] and weights[i] belong together: a point has one value per row of nodes, a weight
// vector one per column.
struct BarycentricCase
{
    VhMatrix nodes;
    std::vector<VhVector> points;
    std::vector<VhVector> weights;
};

VhVector ReadValues(std::istream& in, int32_t n)
{
    VhVector v(n);
    for (int32_t i = 0; i < n; ++i)
        in >> v[i];
    return v;
}

// A case is a word, the counts m, k and n, the m x k nodes row by row, then n times a point, a
// word and its k weights. The words are read and dropped. A file that does not open gives an empty
// list, which the caller's check on the number of cases catches.
std::vector<BarycentricCase> ReadBarycentricCases()
{
    std::ifstream file(VH_TEST_DATA_DIR "/interpolation/barycentric.txt");
    std::vector<BarycentricCase> cases;
    std::string word;
    while (file >> word)
    {
        int32_t m = 0, k = 0, n = 0;
        file >> m >> k >> n;
        BarycentricCase c{VhMatrix(m, k), {}, {}};
        for (int32_t r = 0; r < m; ++r)
            for (int32_t j = 0; j < k; ++j)
                file >> c.nodes(r, j);
        for (int32_t i = 0; i < n; ++i)
        {
            c.points.push_back(ReadValues(file, m));
            file >> word;
            c.weights.push_back(ReadValues(file, k));
        }
        cases.push_back(c);
    }
    return cases;
}

// An affine function of the node coordinates: 2 + sum (j + 1) x_j.
double InterpolationAffine(const VhVector& x)
{
    // For x = (0.5, 1) this is 2 + 0.5 + 2 = 4.5.
    double y = 2.0;
    for (int32_t j = 0; j < x.GetSize(); ++j)
        y += (j + 1) * x[j];
    return y;
}
} // namespace

TEST(VhLinearPointInterpolation, BarycentricWeightsMatchLeastSquares)
{
    const std::vector<BarycentricCase> cases = ReadBarycentricCases();
    ASSERT_EQ(cases.size(), 5u);
    for (const BarycentricCase& c : cases)
    {
        const int32_t m = c.nodes.GetRows();
        const int32_t k = c.nodes.GetCols();
        SCOPED_TRACE(testing::Message() << m << " coordinates, " << k << " nodes");
        VhMatrix values(1, k);
        for (int32_t j = 0; j < k; ++j)
            values(0, j) = InterpolationAffine(c.nodes.GetColumn(j));
        VhLinearPointInterpolation clipped;
        clipped.SetPoints(c.nodes, values);
        for (size_t i = 0; i < c.points.size(); ++i)
        {
            const VhVector w = VhLinearPointExtrapolationWeights(c.nodes, c.points[i]);
            for (int32_t j = 0; j < k; ++j)
                EXPECT_NEAR(w[j], c.weights[i][j], 1e-9);
            const VhVector cw = clipped.GetWeights(c.points[i]);
            EXPECT_NEAR(cw.Sum(), 1.0, 1e-12);
            EXPECT_GE(cw.Min(), 0.0);
            // m + 1 nodes without a negative weight mean that the point is inside the simplex, so
            // clipping has nothing to change there.
            if (k == m + 1 && w.Min() >= 0.0)
            {
                // Inside a simplex the weights reproduce every affine function.
                EXPECT_NEAR(clipped.Apply(c.points[i]).GetValue(0),
                            InterpolationAffine(c.points[i]), 1e-9);
            }
            if (w.Min() < 0.0)
            {
                // The clipped weights must equal the plain ones after clipping and division by
                // their new sum, which brings the total back to 1.
                VhVector expected = w;
                VhClipNegativeWeights(expected);
                expected.Divide(expected.Sum());
                for (int32_t j = 0; j < k; ++j)
                    EXPECT_NEAR(cw[j], expected[j], 1e-9);
            }
        }
    }
    // This needs the first case of the data file to have a coordinate count other than 3.
    const VhMatrix nodes = cases[0].nodes;
    EXPECT_EQ(VhErrorCodeOf(
                  [&] {
                      VhLinearPointExtrapolationWeights(nodes, VhTestVector({1, 2, 3}));
                  }),
              VhDimMismatch);
}
