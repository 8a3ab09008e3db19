/*
 * Checks the smoothing of colour lookup tables, where a node far from the average of its grid
 * neighbours is drawn towards that average. The helpers build tables with known node values and
 * compute the expected means independently. CalcLUTAverageDstVector is tested by itself for its
 * choice of neighbours, with Init called before Calc. VhSmoothLUT and VhSmoothLUTTrafos are then
 * tested for the mode they pick, the blending weight, and the nodes they must leave alone.
 */
#include "VhLUTSmoothing.h"

#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhMathTools.h"
#include "VhRandom.h"
#include "VhTestSupport.h"
#include "VhTrafoList.h"
#include "VhTrafoLutTrafo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace
{
constexpr VhColorType kLab = VhMakeColorType('L', 'a', 'b', ' ');
constexpr VhColorType kRGB = VhMakeColorType('R', 'G', 'B', ' ');
constexpr VhColorType kCMYK = VhMakeColorType('C', 'M', 'Y', 'K');
constexpr VhColorType kXYZ = VhMakeColorType('X', 'Y', 'Z', ' ');

VhRefArray<int32_t> Sizes(std::vector<int32_t> sizes)
{
    VhRefArray<int32_t> out(static_cast<int32_t>(sizes.size()));
    for (size_t i = 0; i < sizes.size(); ++i)
        out[static_cast<int32_t>(i)] = sizes[i];
    return out;
}

int32_t Node(const VhRefArray<int32_t>& sizes, std::vector<int32_t> coordinates)
{
    // Converts grid coordinates to the flat node index through the library's own routine, so the
    // tests don't depend on which channel varies fastest.
    return VhDigitsToGridIndex(sizes, Sizes(coordinates));
}

// A table of three output values per node, filled from the node's grid coordinates.
VhObjectPtr<VhTrafoLutTrafo> MakeTable(VhColorType srcType, VhColorType dstType,
                                       const VhRefArray<int32_t>& sizes,
                                       const std::function<VhVector(const VhRefArray<int32_t>&)>& f)
{
    VhObjectPtr<VhTrafoLutTrafo> lut(new VhTrafoLutTrafo(2), true);
    lut->Setup(sizes.GetCount(), 3, srcType, dstType, sizes, 1);
    VhRefArray<int32_t> c;
    // Nodes are filled in increasing index order. The threshold test relies on this: its fill
    // function ignores the coordinates and draws random numbers, so reseeding gives the same table
    // again.
    for (int32_t k = 0; k < lut->GetNodeCount(); ++k)
    {
        VhGridIndexToDigits(k, sizes, c);
        lut->SetNodeValue(k, f(c));
    }
    return lut;
}

// Squares of the coordinates: a mean over a pair differs from a mean over other nodes.
VhVector Squares(const VhRefArray<int32_t>& c)
{
    VhVector v(3, kLab);
    for (int32_t i = 0; i < 3 && i < c.GetCount(); ++i)
        v[i] = c.GetAt(i) * c.GetAt(i);
    // The fourth coordinate is folded into the first value so that nodes along the black axis
    // differ. {0, 0, 0, 2} holds 400 there, while the mean of its neighbours 1 and 3 is (100 +
    // 900) / 2 = 500.
    if (c.GetCount() > 3) v[0] += 100.0 * c.GetAt(3) * c.GetAt(3);
    return v;
}

// The node list must not be empty, since the sum is divided by its length.
VhVector MeanOf(VhLutTrafo& lut, const std::vector<int32_t>& nodes)
{
    VhVector sum(3, 0);
    for (int32_t node : nodes)
        sum.Add(lut.GetNodeValue(node));
    return sum.Divide(static_cast<double>(nodes.size()));
}

void ExpectValuesNear(const VhVector& a, const VhVector& b, double tolerance)
{
    // A failed ASSERT leaves just this helper; the calling test carries on with its next
    // statement.
    ASSERT_EQ(a.GetSize(), b.GetSize());
    for (int32_t i = 0; i < a.GetSize(); ++i)
        EXPECT_NEAR(a.GetValue(i), b.GetValue(i), tolerance) << "element " << i;
}
} // namespace

TEST(VhLUTSmoothingTest, NeighbourSelection)
{
    struct Row
    {
        const char* name;
        int32_t mode;
        std::vector<int32_t> sizes;
        std::vector<int32_t> node;
        std::vector<std::vector<int32_t>> neighbours; // empty: no average
    };
    // A channel contributes its two neighbours if both lie inside the grid: {0, 1, 0} has a pair
    // along the middle channel alone, and a corner has none. On a special axis the pair along that
    // axis is used instead. Index 8 is the middle of 17, so {5, 8, 8} is on the Lab neutral axis
    // and {5, 8, 7} is not; in mode 2 the axis is the diagonal of equal coordinates. An axis end
    // has one neighbour on the axis and therefore no average.
    const std::vector<Row> rows = {
        {"corner, per channel", 1, {3, 3, 3}, {0, 0, 0}, {}},
        {"centre, per channel",
         1,
         {3, 3, 3},
         {1, 1, 1},
         {{0, 1, 1}, {2, 1, 1}, {1, 0, 1}, {1, 2, 1}, {1, 1, 0}, {1, 1, 2}}},
        {"edge, per channel", 0, {3, 3, 3}, {0, 1, 0}, {{0, 0, 0}, {0, 2, 0}}},
        {"neutral axis, Lab-like", 3, {17, 17, 17}, {5, 8, 8}, {{4, 8, 8}, {6, 8, 8}}},
        {"end of the neutral axis", 3, {17, 17, 17}, {0, 8, 8}, {}},
        {"off the neutral axis, Lab-like",
         3,
         {17, 17, 17},
         {5, 8, 7},
         {{4, 8, 7}, {6, 8, 7}, {5, 7, 7}, {5, 9, 7}, {5, 8, 6}, {5, 8, 8}}},
        {"grey diagonal, RGB-like", 2, {5, 5, 5}, {2, 2, 2}, {{1, 1, 1}, {3, 3, 3}}},
        {"end of the grey diagonal", 2, {5, 5, 5}, {4, 4, 4}, {}},
        {"black axis", 4, {5, 5, 5, 5}, {0, 0, 0, 2}, {{0, 0, 0, 1}, {0, 0, 0, 3}}},
        {"black axis in mode 1", 1, {5, 5, 5, 5}, {0, 0, 0, 2}, {{0, 0, 0, 1}, {0, 0, 0, 3}}},
        {"off the black axis",
         4,
         {5, 5, 5, 5},
         {0, 1, 0, 2},
         {{0, 0, 0, 2}, {0, 2, 0, 2}, {0, 1, 0, 1}, {0, 1, 0, 3}}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const VhRefArray<int32_t> sizes = Sizes(row.sizes);
        auto lut = MakeTable(kLab, kLab, sizes, Squares);
        CalcLUTAverageDstVector average;
        average.Init(row.mode, lut.Get());
        const VhVector result = average.Calc(Node(sizes, row.node));
        // A vector of size zero is the signal for no average, so there is no mean to compare.
        if (row.neighbours.empty())
        {
            EXPECT_EQ(result.GetSize(), 0);
            continue;
        }
        std::vector<int32_t> nodes;
        for (const auto& n : row.neighbours)
            nodes.push_back(Node(sizes, n));
        ExpectValuesNear(result, MeanOf(*lut, nodes), 1e-12);
        EXPECT_EQ(result.GetType(), kLab);
    }
}

TEST(VhLUTSmoothingTest, ModeByType)
{
    struct Row
    {
        VhColorType type;
        int32_t mode;
    };
    // Three-channel lightness spaces share mode 3, and types with a black channel or more
    // colorants share mode 4. XYZ and the untyped 0 get no special axis.
    const std::vector<Row> rows = {{kRGB, 2},
                                   {kLab, 3},
                                   {VhMakeColorType('L', 'u', 'v', ' '), 3},
                                   {VhMakeColorType('L', 'c', 's', ' '), 3},
                                   {kCMYK, 4},
                                   {VhMakeColorType('6', 'C', 'L', 'R'), 4},
                                   {kXYZ, 0},
                                   {0, 0}};
    for (const Row& row : rows)
        EXPECT_EQ(VhSmoothingModeOf(row.type), row.mode) << row.type;
}

TEST(VhLUTSmoothingTest, ModeZeroOnLabKeepsTheAxisEnd)
{
    const VhRefArray<int32_t> sizes = Sizes({17, 17, 17});
    auto lut = MakeTable(kLab, kLab, sizes, Squares);
    const int32_t end = Node(sizes, {0, 8, 8});
    VhVector bumped = lut->GetNodeValue(end);
    bumped[1] += 50.0;
    lut->SetNodeValue(end, bumped);
    // Mode 0 here means choosing by the input type, which for Lab is mode 3. {0, 8, 8} is then the
    // end of the neutral axis, has no average, and must keep its value exactly.
    VhSmoothLUT(lut.Get(), 0, 0.0);
    EXPECT_TRUE(VhVectorsEqual(lut->GetNodeValue(end), bumped));

    // The per-channel rule would pull it back.
    VhSmoothLUT(lut.Get(), 1, 0.0);
    // In mode 1 the same node has neighbour pairs along the second and third channels, so it does
    // get an average and moves.
    EXPECT_FALSE(VhVectorsEqual(lut->GetNodeValue(end), bumped));
}

TEST(VhLUTSmoothingTest, BlackAxisInModeFour)
{
    const VhRefArray<int32_t> sizes = Sizes({3, 3, 3, 5});
    auto lut = MakeTable(kCMYK, kLab, sizes, Squares);
    const int32_t node = Node(sizes, {0, 0, 0, 2});
    // The mean has to be taken before smoothing, which may change the neighbours as well. Its
    // first element is 500.
    const VhVector expected = MeanOf(*lut, {Node(sizes, {0, 0, 0, 1}), Node(sizes, {0, 0, 0, 3})});
    VhVector far = lut->GetNodeValue(node);
    // A shift this large makes the node's own weight, a falling exponential of the squared
    // distance, vanish, so the mean alone remains.
    far[0] += 1e6;
    lut->SetNodeValue(node, far);
    VhSmoothLUT(lut.Get(), 0, 1.0);
    // Far off, the node becomes its neighbour average along the black axis.
    ExpectValuesNear(lut->GetNodeValue(node), expected, 1e-9);
}

TEST(VhLUTSmoothingTest, ThresholdsAndIndependenceOfNodeOrder)
{
    const VhRefArray<int32_t> sizes = Sizes({5, 5, 5});
    VhRandom random;
    random.Seed(5);
    auto noisy = [&](const VhRefArray<int32_t>&)
    {
        return VhVector(3, kLab, random.Uniform(0, 100), random.Uniform(-100, 100),
                        random.Uniform(-100, 100));
    };
    for (double threshold : {0.0, 0.3, 1.0})
    {
        SCOPED_TRACE(threshold);
        // Reseeding gives every threshold the same noisy table.
        random.Seed(5);
        auto lut = MakeTable(kXYZ, kLab, sizes, noisy);
        // Reference from a snapshot taken before smoothing.
        CalcLUTAverageDstVector average;
        average.Init(1, lut.Get());
        std::vector<VhVector> before;
        for (int32_t k = 0; k < lut->GetNodeCount(); ++k)
            before.push_back(lut->GetNodeValue(k));
        // Distances are measured in grid steps: five nodes per channel have four intervals between
        // them.
        const double step = VhColorTypeScale(kLab) / 4.0;

        VhSmoothLUT(lut.Get(), 1, threshold);
        int32_t moved = 0;
        for (int32_t k = 0; k < lut->GetNodeCount(); ++k)
        {
            // Calc runs after the table was smoothed but must give the means of the unsmoothed
            // values. This relies on Init having kept its own copy; if means were read from the
            // live table, the result would depend on the order in which nodes are visited.
            const VhVector avg = average.Calc(k);
            VhVector expected = before[k];
            if (avg.GetSize() > 0)
            {
                const double t = VhSubtractVectors(before[k], avg).Norm() / step;
                if (t > threshold)
                {
                    // The weight is 1 at the threshold and falls smoothly beyond it, so there is
                    // no jump. With threshold 0.3 and t = 1.3 it is exp(-1) = 0.37: 37 percent of
                    // the old value and 63 percent of the mean.
                    const double w = std::exp(-(t - threshold) * (t - threshold));
                    expected = VhAddVectors(VhScaleVector(w, before[k]), VhScaleVector(1 - w, avg));
                }
            }
            ExpectValuesNear(lut->GetNodeValue(k), expected, 1e-9);
            if (!VhVectorsEqual(lut->GetNodeValue(k), before[k])) ++moved;
            // At threshold zero the slightest distance counts, so a node with an average must
            // move; random values don't coincide with their mean.
            if (threshold == 0.0 && avg.GetSize() > 0)
            {
                EXPECT_FALSE(VhVectorsEqual(lut->GetNodeValue(k), before[k])) << "node " << k;
            }
        }
        EXPECT_GT(moved, 0);
    }

    random.Seed(5);
    auto lut = MakeTable(kXYZ, kLab, sizes, noisy);
    std::vector<VhVector> before;
    for (int32_t k = 0; k < lut->GetNodeCount(); ++k)
        before.push_back(lut->GetNodeValue(k));
    // No distance reaches this threshold. Exact equality is required, so nodes within the
    // threshold must come through without even a rounding change.
    VhSmoothLUT(lut.Get(), 1, 1e9);
    for (int32_t k = 0; k < lut->GetNodeCount(); ++k)
        EXPECT_TRUE(VhVectorsEqual(lut->GetNodeValue(k), before[k])) << "node " << k;
}

TEST(VhLUTSmoothingTest, BadModeFailsBeforeAnyNodeChanges)
{
    const VhRefArray<int32_t> sizes = Sizes({3, 3, 3});
    auto lut = MakeTable(kXYZ, kLab, sizes, Squares);
    // Node 13 is the centre of the 3 x 3 x 3 grid, 9 + 3 + 1, and would be pulled back by any
    // valid smoothing at threshold 0.
    VhVector far = lut->GetNodeValue(13);
    far[0] += 1e6;
    lut->SetNodeValue(13, far);
    EXPECT_EQ(VhErrorCodeOf([&] { VhSmoothLUT(lut.Get(), 5, 0.0); }), VhArgErr);
    EXPECT_TRUE(VhVectorsEqual(lut->GetNodeValue(13), far));
    // The mode is just as bad here, but a null table returns before it matters.
    EXPECT_NO_THROW(VhSmoothLUT(nullptr, 5, 0.0));
}

TEST(VhLUTSmoothingTest, LinesKeepStraightTables)
{
    const VhRefArray<int32_t> sizes = Sizes({4, 5, 3});
    // Values are linear in the coordinates, so smoothing along lines has nothing to correct. The
    // three sizes differ, which would expose mixed-up channels.
    auto straight = [](const VhRefArray<int32_t>& c)
    { return VhVector(3, kLab, 10.0 * c.GetAt(0), 5.0 * c.GetAt(1) - 3.0, 2.0 * c.GetAt(2)); };
    auto lut = MakeTable(kXYZ, kLab, sizes, straight);
    VhSmoothLUT(lut.Get(), 10, 0.0);
    VhRefArray<int32_t> c;
    for (int32_t k = 0; k < lut->GetNodeCount(); ++k)
    {
        VhGridIndexToDigits(k, sizes, c);
        ExpectValuesNear(lut->GetNodeValue(k), straight(c), 1e-9);
    }
}

TEST(VhLUTSmoothingTest, ChainsTakeTheModeOfTheirInput)
{
    const VhRefArray<int32_t> sizes = Sizes({17, 17, 17});
    auto lut = MakeTable(kXYZ, kLab, sizes, Squares);
    const int32_t end = Node(sizes, {0, 8, 8});
    VhVector bumped = lut->GetNodeValue(end);
    bumped[1] += 50.0;
    lut->SetNodeValue(end, bumped);

    // A Lab chain smooths its XYZ-input table in the Lab mode, which leaves the axis end alone;
    // on its own the table chooses nothing special and pulls it back.
    VhTrafoList chain;
    chain.Append(new VhDefaultColorTrafo(kLab, kXYZ), true);
    chain.Append(lut.Get(), false);
    // Mode 0 is resolved once from the Lab input of the chain and then applied to the table inside
    // it.
    VhSmoothLUTTrafos(&chain, 0, 0.0);
    EXPECT_TRUE(VhVectorsEqual(lut->GetNodeValue(end), bumped));
    VhSmoothLUTTrafos(lut.Get(), 0, 0.0);
    EXPECT_FALSE(VhVectorsEqual(lut->GetNodeValue(end), bumped));
    EXPECT_NO_THROW(VhSmoothLUTTrafos(nullptr, 0, 0.0));
}
