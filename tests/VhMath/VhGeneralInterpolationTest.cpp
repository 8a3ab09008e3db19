/*
 * Tests how a point is expressed as a weighted sum of given nodes, first with weights confined to
 * 0..1 and then with the extrapolating variant that may go negative. SetPoints supplies the nodes,
 * GetWeights fits one point, and GetResidual and GetIterations then describe that latest fit, so
 * they must be read before the next one. CombineSrc turns weights back into a position, which lets
 * the tests check the reported residual independently.
 */
#include "VhGeneralInterpolation.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
VhMatrix RandomNodes(std::mt19937& rng, int32_t m, int32_t k)
{
    std::uniform_real_distribution<double> u(0.0, 1.0);
    VhMatrix nodes(m, k);
    for (int32_t r = 0; r < m; ++r)
        for (int32_t j = 0; j < k; ++j)
            nodes(r, j) = u(rng);
    return nodes;
}

// A random convex combination of the nodes: a point inside their hull.
VhVector PointInside(std::mt19937& rng, const VhMatrix& nodes)
{
    std::exponential_distribution<double> e(1.0);
    VhVector w(nodes.GetCols());
    // Exponential draws divided by their sum give non-negative weights that add up to 1 and are
    // spread evenly over all such combinations, so the points do not crowd around the centre of
    // the nodes.
    for (int32_t j = 0; j < w.GetSize(); ++j)
        w[j] = e(rng);
    w.Divide(w.Sum());
    return VhMultiplyMatrixVector(nodes, w);
}
} // namespace

TEST(VhGeneralInterpolation, ConvexWeightsReproduceInsidePoints)
{
    struct Row
    {
        const char* name;
        int32_t coordinates;
        int32_t nodes;
        double residualBound; // the worst residual measured over 200 points, with margin
    };
    // One node more than there are coordinates makes a simplex, where the weights follow directly
    // and the error is mere rounding. The other rows are fitted iteratively, hence the much wider
    // bound.
    const Row rows[] = {
        {"a simplex uses the barycentric weights", 3, 4, 1e-9},
        {"more nodes than a simplex", 3, 9, 1e-3},
        {"many nodes in two coordinates", 2, 12, 1e-3},
        {"four coordinates", 4, 10, 1e-3},
    };
    // One generator runs through the whole table, so reordering or adding rows changes the nodes
    // and points of the later ones, and with them the residuals the bounds were measured on.
    std::mt19937 rng(7);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const VhMatrix nodes = RandomNodes(rng, row.coordinates, row.nodes);
        VhGeneralInterpolation general(0.001, 100);
        general.SetPoints(nodes, nodes);
        for (int32_t i = 0; i < 200; ++i)
        {
            const VhVector p = PointInside(rng, nodes);
            const VhVector w = general.GetWeights(p);
            ASSERT_EQ(w.GetSize(), row.nodes);
            EXPECT_GE(w.Min(), 0.0);
            EXPECT_LE(w.Max(), 1.0);
            EXPECT_NEAR(w.Sum(), 1.0, 1e-12);
            EXPECT_LE(general.GetResidual(), row.residualBound);
            EXPECT_NEAR(p.Distance(general.CombineSrc(w)), general.GetResidual(), 1e-12);
            EXPECT_LE(general.GetIterations(), 100);
        }
    }
}

TEST(VhGeneralInterpolation, ConstantCoordinatesAreIgnored)
{
    // The middle coordinate is 5 in every node; the input's 9 there must not matter.
    VhMatrix nodes(3, 3);
    nodes.SetValues(3, 3, 0.0, 1.0, 0.0, 5.0, 5.0, 5.0, 0.0, 0.0, 1.0);
    VhGeneralInterpolation general(1e-6, 100);
    general.SetPoints(nodes, nodes);
    // The values above are listed row by row, so the nodes are (0, 5, 0), (1, 5, 0) and (0, 5, 1).
    // In the two varying coordinates the weights are 1 - 0.25 - 0.25 = 0.5, 0.25 and 0.25. The
    // residual is expected to be zero despite the 4 between 9 and 5, so it leaves out the constant
    // coordinate too.
    VhVector w = general.GetWeights(VhVector(3, 0, 0.25, 9.0, 0.25));
    EXPECT_NEAR(w[0], 0.5, 1e-12);
    EXPECT_NEAR(w[1], 0.25, 1e-12);
    EXPECT_NEAR(w[2], 0.25, 1e-12);
    EXPECT_NEAR(general.GetResidual(), 0.0, 1e-12);

    // All nodes equal: equal weights.
    VhMatrix same(2, 4);
    same.Fill(0.5);
    general.SetPoints(same, same);
    w = general.GetWeights(VhVector(2, 0, 0.1, 0.9));
    for (int32_t j = 0; j < 4; ++j)
        EXPECT_EQ(w[j], 0.25);
    // No coordinate varies, so nothing is left to measure, although the input is about 0.57 away
    // from the nodes.
    EXPECT_EQ(general.GetResidual(), 0.0);
}

TEST(VhGeneralInterpolation, SimplexClipsOutside)
{
    VhMatrix nodes(2, 3);
    nodes.SetValues(2, 3, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0);
    VhGeneralInterpolation general(0.001, 100);
    general.SetPoints(nodes, nodes);
    // The unclipped barycentric weights of (2, -1) would be 0, 2 and -1. The nearest point of the
    // triangle is (1, 0), about 1.41 away, so a residual above 1 holds for any convex weights.
    const VhVector w = general.GetWeights(VhVector(2, 0, 2.0, -1.0));
    EXPECT_GE(w.Min(), 0.0);
    EXPECT_NEAR(w.Sum(), 1.0, 1e-12);
    EXPECT_GT(general.GetResidual(), 1.0);
}

TEST(VhGeneralExtrapolation, WeightsGoNegativeOutsideTheHull)
{
    std::mt19937 rng(11);
    const VhMatrix nodes = RandomNodes(rng, 2, 6);
    VhGeneralExtrapolation extrapolation(0.001, 100);
    extrapolation.SetPoints(nodes, nodes);
    VhGeneralInterpolation interpolation(0.001, 100);
    interpolation.SetPoints(nodes, nodes);
    // The nodes lie in the unit square, whose nearest point to this one is (1, 0), about 2.83
    // away. That guarantees a residual above 1 for the convex fit whatever nodes are drawn.
    const VhVector p(2, 0, 3.0, -2.0);
    const VhVector w = extrapolation.GetWeights(p);
    EXPECT_LT(w.Min(), 0.0);
    EXPECT_NEAR(w.Sum(), 1.0, 1e-9);
    EXPECT_LT(p.Distance(extrapolation.CombineSrc(w)), 0.01);
    // The convex fit cannot leave the hull.
    EXPECT_GE(interpolation.GetWeights(p).Min(), 0.0);
    EXPECT_GT(interpolation.GetResidual(), 1.0);

    // A simplex keeps the clipped barycentric start and the bounded refinement.
    const VhMatrix triangle = RandomNodes(rng, 2, 3);
    extrapolation.SetPoints(triangle, triangle);
    EXPECT_GE(extrapolation.GetWeights(p).Min(), 0.0);
}

TEST(VhGeneralInterpolation, WrongInputSizeFails)
{
    VhMatrix nodes(2, 3);
    nodes.SetValues(2, 3, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0);
    VhGeneralInterpolation general(0.001, 100);
    general.SetPoints(nodes, nodes);
    // The nodes have two coordinates and the input three; the mismatch is reported by GetWeights,
    // not earlier.
    EXPECT_EQ(VhErrorCodeOf([&] { general.GetWeights(VhVector(3)); }), VhDimMismatch);
}
