/*
 * Checks the node finders with hand-written tables for tie and order rules and with plain scans
 * over random node sets for the rest. A test hands the nodes to a finder as matrix columns through
 * SetSrcPoints, runs Find with a query, and reads the chosen column numbers back through Indices.
 * SetSrcPoints has to come before Find, and the result belongs to the latest search. Most
 * comparisons are on whole vectors, so the order of the selection is tested along with its
 * members. The random generators have fixed seeds, which makes a failing trial number repeatable.
 */
#include "VhFindInterpolationPoints.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace
{
// Keeps the finder's own order and does not sort, so a comparison with the result also pins down
// which slot a node ended up in.
std::vector<int32_t> Indices(const VhFindInterpolationPoints& finder)
{
    const VhRefArray<int32_t> found = finder.GetFoundIndices();
    std::vector<int32_t> out;
    for (int32_t i = 0; i < found.GetCount(); ++i)
        out.push_back(found.GetAt(i));
    return out;
}

// Random points on a coarse lattice, so that duplicates and ties in distance are common.
VhMatrix QuarterLatticePoints(std::mt19937& rng, int32_t dims, int32_t count)
{
    // Both bounds are included, so the coordinates are 0, 0.25, 0.5, 0.75 and 1. These are exact
    // in binary, which makes equal distances compare equal without a tolerance.
    std::uniform_int_distribution<int> u(0, 4);
    VhMatrix m(dims, count);
    for (int32_t c = 0; c < count; ++c)
        for (int32_t r = 0; r < dims; ++r)
            m(r, c) = 0.25 * u(rng);
    return m;
}

// The step is half that of the nodes, so a query can hit a node or lie exactly midway: 0.375 is
// 0.125 away from both 0.25 and 0.5.
VhVector EighthLatticeQuery(std::mt19937& rng, int32_t dims)
{
    std::uniform_int_distribution<int> u(0, 8);
    VhVector q(dims);
    for (int32_t r = 0; r < dims; ++r)
        q[r] = 0.125 * u(rng);
    return q;
}

// Takes the values column by column: with two rows, {1, 0, 0, 1} gives the nodes (1, 0) and (0,
// 1). The number of values should be a multiple of rows, because the division drops an incomplete
// last column.
VhMatrix Columns(int32_t rows, std::initializer_list<double> values)
{
    std::vector<double> v(values);
    const int32_t cols = static_cast<int32_t>(v.size()) / rows;
    VhMatrix m(rows, cols);
    for (int32_t c = 0; c < cols; ++c)
        for (int32_t r = 0; r < rows; ++r)
            m(r, c) = v[c * rows + r];
    return m;
}
} // namespace

TEST(VhFindNearestPoints, SelectionOrderAndFirstWorstReplacement)
{
    struct Row
    {
        const char* name;
        int32_t maxCount;
        double minDistance;
        // Zero means no upper limit: the first row keeps nodes at distances 5, 1 and 3 with a
        // maximum of 0.
        double maxDistance;
        std::vector<double> nodes; // one coordinate, query at 0
        std::vector<int32_t> expected;
    };
    // Slots fill in column order, then a strictly nearer node overwrites the farthest slot in
    // place. With two slots and {5, 1, 3}, node 2 replaces node 0, giving {2, 1}. With three slots
    // and {4, 4, 1, 2}, nodes 0 and 1 are equally bad and node 3 takes the first of them, giving
    // {3, 1, 2}.
    const Row rows[] = {
        {"fills in column order", 3, 0, 0, {5, 1, 3}, {0, 1, 2}},
        {"nearer node takes the worst slot", 2, 0, 0, {5, 1, 3}, {2, 1}},
        {"first of two equal worst slots", 3, 0, 0, {4, 4, 1, 2}, {3, 1, 2}},
        {"a tie with the worst stays out", 2, 0, 0, {1, 3, 3}, {0, 1}},
        {"more room than nodes", 10, 0, 0, {2, 1}, {0, 1}},
        {"minimum distance", 10, 1.5, 0, {2, 1, 0, 3}, {0, 3}},
        {"maximum distance", 10, 0, 2.5, {2, 1, 0, 3}, {0, 1, 2}},
        {"no room", 0, 0, 0, {2, 1}, {}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhMatrix nodes(1, static_cast<int32_t>(row.nodes.size()));
        for (size_t i = 0; i < row.nodes.size(); ++i)
            nodes(0, static_cast<int32_t>(i)) = row.nodes[i];
        VhFindNearestPoints finder(row.maxCount, row.minDistance, row.maxDistance);
        finder.SetSrcPoints(nodes);
        finder.Find(VhVector(1));
        EXPECT_EQ(Indices(finder), row.expected);
    }
}

TEST(VhFindNearestPoints, AgreesWithAScanOnRandomSets)
{
    std::mt19937 rng(3);
    for (int32_t trial = 0; trial < 200; ++trial)
    {
        const int32_t dims = 1 + trial % 4;
        const VhMatrix nodes = QuarterLatticePoints(rng, dims, 40);
        const VhVector q = EighthLatticeQuery(rng, dims);
        // At most 9, well below the 40 nodes, so the k-th smallest distance exists in each trial.
        const int32_t k = 1 + trial % 9;
        VhFindNearestPoints finder(k, 0, 0);
        finder.SetSrcPoints(nodes);
        finder.Find(q);
        const std::vector<int32_t> found = Indices(finder);

        // Distances are compared instead of indices, since several nodes may tie for the last
        // place and the test does not prescribe which one wins. The values in got are picked out
        // of all, so exact equality is justified.
        std::vector<double> all;
        for (int32_t c = 0; c < nodes.GetCols(); ++c)
            all.push_back(q.Distance(nodes.GetColumn(c)));
        std::vector<double> sorted = all;
        std::sort(sorted.begin(), sorted.end());
        std::vector<double> got;
        for (int32_t i : found)
            got.push_back(all[i]);
        std::sort(got.begin(), got.end());
        // The k smallest distances, and every node strictly nearer than the k-th is in.
        ASSERT_EQ(got, std::vector<double>(sorted.begin(), sorted.begin() + k)) << trial;
        for (int32_t c = 0; c < nodes.GetCols(); ++c)
        {
            const bool in = std::find(found.begin(), found.end(), c) != found.end();
            EXPECT_TRUE(in || all[c] >= sorted[k - 1]) << trial;
        }
    }
}

TEST(VhFindNearestPointsWeightBlack, DarkValuesShrinkTheOtherChannels)
{
    struct Row
    {
        const char* name;
        VhVector a;
        VhVector b;
        double expected;
    };
    // The expected values fit a factor of 1 - 0.8 * K / 100 on the first three channels, with K
    // the smaller fourth value. For K = 100 the distance 50 shrinks to 10. For 50 against 100 the
    // factor is 0.6, and the fourth channel's own difference of 50 enters unscaled: sqrt(30 * 30 +
    // 50 * 50), about 58.3.
    const Row rows[] = {
        {"three channels: plain distance", VhVector(3, 0, 0.0, 0.0, 0.0),
         VhVector(3, 0, 3.0, 4.0, 0.0), 5.0},
        {"no black: plain distance", VhVector(4, 0, 0.0, 0.0, 0.0, 0.0),
         VhVector(4, 0, 3.0, 4.0, 0.0, 0.0), 5.0},
        {"full black on both: a fifth", VhVector(4, 0, 0.0, 0.0, 0.0, 100.0),
         VhVector(4, 0, 30.0, 40.0, 0.0, 100.0), 10.0},
        {"the lighter black counts", VhVector(4, 0, 0.0, 0.0, 0.0, 50.0),
         VhVector(4, 0, 30.0, 40.0, 0.0, 100.0), std::sqrt(0.6 * 0.6 * 2500 + 2500)},
    };
    VhFindNearestPointsWeightBlack finder(1, 0, 0);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(finder.Distance(row.a, row.b), row.expected, 1e-12);
    }
}

TEST(VhFindBorderPoints, FacesOfTheBox)
{
    std::mt19937 rng(5);
    const VhVector low(3, 0, 0.0, 0.0, 0.0);
    const VhVector high(3, 0, 1.0, 1.0, 1.0);
    VhFindBorderPoints finder(low, high);
    for (int32_t trial = 0; trial < 200; ++trial)
    {
        const VhMatrix nodes = QuarterLatticePoints(rng, 3, 30);
        VhVector q = EighthLatticeQuery(rng, 3);
        q.Clip(0.0, 1.0);
        // The finder is shared by all trials, so new nodes and a new search must fully replace the
        // previous selection.
        finder.SetSrcPoints(nodes);
        finder.Find(q);
        std::vector<int32_t> expected;
        for (int32_t c = 0; c < nodes.GetCols(); ++c)
        {
            // Only query coordinates lying on a face constrain the nodes. For q = (0, 0.5, 1) a
            // node needs x = 0 and z = 1 while y is free; a query strictly inside the box expects
            // all 30 nodes.
            bool onFaces = true;
            for (int32_t i = 0; i < 3; ++i)
            {
                if (q[i] == 0.0 && nodes(i, c) != 0.0) onFaces = false;
                if (q[i] == 1.0 && nodes(i, c) != 1.0) onFaces = false;
            }
            if (onFaces) expected.push_back(c);
        }
        ASSERT_EQ(Indices(finder), expected) << trial;
    }
}

TEST(VhFindNextSectorPoints, AgreesWithAScanPerOrthant)
{
    std::mt19937 rng(9);
    for (int32_t trial = 0; trial < 300; ++trial)
    {
        const int32_t dims = 1 + trial % 3;
        const VhMatrix nodes = QuarterLatticePoints(rng, dims, 25);
        const VhVector q = EighthLatticeQuery(rng, dims);
        // Offsets are multiples of 0.125, so neither tolerance is ever met exactly. With 0.2 a
        // node one step off still counts as lying on the query's plane; with 0.01 only an offset
        // of zero does.
        const double t = trial % 2 ? 0.01 : 0.2;
        VhFindNextSectorPoints finder(t);
        finder.SetSrcPoints(nodes);
        finder.Find(q);

        std::vector<int32_t> expected;
        // The first column whose summed absolute offsets stay below t suppresses the orthant
        // search and is expected alone. With t = 0.2 one coordinate may be off by 0.125, but two
        // may not, as 0.25 is too much.
        int32_t atPoint = -1;
        for (int32_t c = 0; c < nodes.GetCols() && atPoint < 0; ++c)
        {
            double l = 0;
            for (int32_t r = 0; r < dims; ++r)
                l += std::fabs(nodes(r, c) - q[r]);
            if (l < t) atPoint = c;
        }
        if (atPoint >= 0)
            expected = {atPoint};
        else
        {
            // Bit r of orthant set means below the query in coordinate r. In two dimensions
            // orthant 1 is therefore x below and y above. This counting order also fixes the order
            // of the expected indices.
            for (int32_t orthant = 0; orthant < (1 << dims); ++orthant)
            {
                int32_t best = -1;
                double bestDistance = 0;
                for (int32_t c = 0; c < nodes.GetCols(); ++c)
                {
                    bool fits = true;
                    double l = 0;
                    for (int32_t r = 0; r < dims; ++r)
                    {
                        const double v = nodes(r, c) - q[r];
                        l += std::fabs(v);
                        const bool below = orthant & (1 << r);
                        // Within the tolerance a coordinate fits either side.
                        if (below && v >= t) fits = false;
                        if (!below && v < -t) fits = false;
                    }
                    // The strict comparison keeps the lowest column among equally near nodes.
                    if (fits && (best < 0 || l < bestDistance))
                    {
                        best = c;
                        bestDistance = l;
                    }
                }
                // A node close to a plane can win several orthants; it is listed once, at the
                // place of the first.
                if (best >= 0 &&
                    std::find(expected.begin(), expected.end(), best) == expected.end())
                    expected.push_back(best);
            }
        }
        ASSERT_EQ(Indices(finder), expected) << trial;
    }
}

TEST(VhFindNextSectorPoints, CandidatesAndPlaneNodes)
{
    // Node 0 lies on the query's plane x = 0 and so serves both orthants of y > 0.
    const VhMatrix nodes = Columns(2, {0, 1, 1, 2, -1, 3, 1, -1});
    VhFindNextSectorPoints finder(1e-9);
    finder.SetSrcPoints(nodes);
    finder.Find(VhVector(2));
    EXPECT_EQ(Indices(finder), (std::vector<int32_t>{0, 3}));

    // Without nodes 0 and 3 the two orthants of y > 0 fall to nodes 1 and 2, and those of y < 0
    // stay empty. The result holds column numbers of the node matrix, not positions in the
    // candidate list.
    VhRefArray<int32_t> candidates;
    candidates.Append(1);
    candidates.Append(2);
    finder.FindAmong(VhVector(2), &candidates);
    EXPECT_EQ(Indices(finder), (std::vector<int32_t>{1, 2}));

    // The query coincides with node 1, which is then returned alone.
    finder.Find(VhVector(2, 0, 1.0, 2.0));
    EXPECT_EQ(Indices(finder), (std::vector<int32_t>{1}));
}

TEST(VhFindNextRangePoints, ShadowsAndLimits)
{
    struct Row
    {
        const char* name;
        VhMatrix nodes;
        double t;
        std::vector<int32_t> expected;
    };
    // With u and v the offsets of two nodes from the query, u shadows v when their dot product
    // exceeds the squared length of u. For 1 and 2 that is 2 > 1, so the node at 2 goes. In {2,
    // -2, 3, 1} node 2 is shadowed by node 0, then node 3 drops node 0, leaving {1, 3}. The
    // tolerance applies to squared distances: 0.05 gives 0.0025 < 0.01 and counts as at the query,
    // 0.1 does not.
    const Row rows[] = {
        {"a node behind another is shadowed", Columns(1, {1, 2, -3}), 0, {0, 2}},
        {"a nearer node drops the farther one", Columns(1, {2, 1, -3}), 0, {1, 2}},
        {"dropped node replaced by the last", Columns(1, {2, -2, 3, 1}), 0, {1, 3}},
        {"a node at the query is alone", Columns(1, {1, 0.05, -1}), 0.01, {1}},
        {"q equal to the tolerance is not at the query", Columns(1, {0.1, -1}), 0.01, {0, 1}},
        {"right angles do not shadow", Columns(2, {1, 0, 0, 1, -1, 0, 0, -1}), 0, {0, 1, 2, 3}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhFindNextRangePoints finder(row.t);
        finder.SetSrcPoints(row.nodes);
        finder.Find(VhVector(row.nodes.GetRows()));
        EXPECT_EQ(Indices(finder), row.expected);
    }

    // Points on a circle never shadow each other: the first 100 are kept.
    VhMatrix circle(2, 150);
    // 150 steps of 0.04 end at 5.96 radians, short of a full turn, so no point repeats. Neighbours
    // have a dot product of cos(0.04), about 0.9992, which stays below the squared radius 1 even
    // with rounding.
    for (int32_t c = 0; c < 150; ++c)
    {
        circle(0, c) = std::cos(c * 0.04);
        circle(1, c) = std::sin(c * 0.04);
    }
    VhFindNextRangePoints finder(0.0);
    finder.SetSrcPoints(circle);
    finder.Find(VhVector(2));
    const std::vector<int32_t> found = Indices(finder);
    // The finder stops at 100 nodes, and the later ones do not displace earlier ones.
    ASSERT_EQ(found.size(), 100u);
    for (int32_t i = 0; i < 100; ++i)
        EXPECT_EQ(found[i], i);
}

TEST(VhFindNextRangePoints, SelectionNeverShadowsItself)
{
    std::mt19937 rng(13);
    for (int32_t trial = 0; trial < 200; ++trial)
    {
        const int32_t dims = 1 + trial % 3;
        const VhMatrix nodes = QuarterLatticePoints(rng, dims, 30);
        const VhVector q = EighthLatticeQuery(rng, dims);
        // Squared distances here are multiples of 1/64, so this tolerance only accepts an exact
        // hit as being at the query and cannot hide a real shadow below.
        const double t = 0.001;
        VhFindNextRangePoints finder(t);
        finder.SetSrcPoints(nodes);
        finder.Find(q);
        const std::vector<int32_t> found = Indices(finder);
        ASSERT_FALSE(found.empty());
        int32_t first = -1;
        for (int32_t c = 0; c < nodes.GetCols() && first < 0; ++c)
            if (q.SquaredDistance(nodes.GetColumn(c)) < t) first = c;
        if (first >= 0)
        {
            EXPECT_EQ(found, std::vector<int32_t>{first});
            continue;
        }
        // Both orders of a pair are needed because the condition is not symmetric: offsets 1 and 2
        // violate it with the nearer node as a (2 > 1) but not the other way round (2 <= 4).
        for (int32_t a : found)
            for (int32_t b : found)
            {
                if (a == b) continue;
                const VhVector u = VhSubtractVectors(nodes.GetColumn(a), q);
                const VhVector v = VhSubtractVectors(nodes.GetColumn(b), q);
                EXPECT_LE(VhDotProduct(u, v), u.SumOfSquares() + t) << trial;
            }
    }
}

TEST(VhFindInterpolationPoints, FoundMatricesFollowTheSelection)
{
    VhMatrix src = Columns(1, {5, 1, 3});
    src.SetType(0x4C616220);
    const VhMatrix dst = Columns(2, {50, 51, 10, 11, 30, 31});
    VhFindNearestPoints finder(2, 0, 0);
    finder.SetSrcPoints(src);
    finder.SetDstPoints(dst);
    // Two slots over the distances 5, 1, 3 select {2, 1}. Column 0 of both found matrices
    // therefore comes from node 2 and column 1 from node 1, which shows that source and
    // destination stay paired in selection order.
    finder.Find(VhVector(1));
    const VhMatrix fs = finder.GetFoundSrcPoints();
    const VhMatrix fd = finder.GetFoundDstPoints();
    EXPECT_EQ(fs.GetType(), 0x4C616220u);
    ASSERT_EQ(fd.GetCols(), 2);
    EXPECT_EQ(fs(0, 0), 3);
    EXPECT_EQ(fd(1, 0), 31);
    EXPECT_EQ(fd(0, 1), 10);
}
