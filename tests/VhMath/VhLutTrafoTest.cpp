#include "VhLutTrafo.h"

#include "VhError.h"
#include "VhStatistics.h"
#include "VhTestSupport.h"
#include "VhThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Node values in the columns of a matrix.
class MatrixLut : public VhLutTrafo
{
public:
    MatrixLut(int32_t kind, const std::vector<int32_t>& sizes, int32_t outputs) : VhLutTrafo(kind)
    {
        VhRefArray<int32_t> grid(int32_t(sizes.size()));
        for (size_t k = 0; k < sizes.size(); ++k)
            grid[int32_t(k)] = sizes[k];
        SetGridSizes(grid);
        nodes = VhMatrix(outputs, GetNodeCount());
    }

    VhVector GetNodeValue(int32_t index) override { return nodes.GetColumn(index); }
    void SetNodeValue(int32_t index, const VhVector& value) override
    {
        nodes.SetColumn(index, value);
    }

    VhMatrix nodes;
};

// A 9 x 9 x 9 grid of two outputs that learns in pieces on copies of itself while split is set.
// A sample whose first channel is 2 fails with its other channels in the message; one at 3 fails
// too, but in a divided pass only once another has failed, so that a later piece fails first.
// With inPlace the node values lie node after node, where a pass adds its means itself.
class SplitLut : public MatrixLut
{
public:
    SplitLut(int32_t kind, bool split, bool inPlace = false)
        : MatrixLut(kind, {9, 9, 9}, 2), split(split), inPlace(inPlace),
          values(std::make_shared<std::vector<double>>(size_t(GetNodeCount()) * 2, 0.0))
    {
    }
    SplitLut(const SplitLut&) = default;

    VhVector GetNodeValue(int32_t index) override
    {
        if (!inPlace) return MatrixLut::GetNodeValue(index);
        return VhVector(2, 0, values->data() + size_t(index) * 2);
    }
    void SetNodeValue(int32_t index, const VhVector& value) override
    {
        if (!inPlace) return MatrixLut::SetNodeValue(index, value);
        if (values.use_count() > 1) values = std::make_shared<std::vector<double>>(*values);
        for (int32_t r = 0; r < 2; ++r)
            (*values)[size_t(index) * 2 + size_t(r)] = value[r];
    }
    // A copy shares the values until one of them adds to them, as a sampled table's do.
    double* NodeValuesToAddTo(int32_t rows, const double*& from,
                              std::shared_ptr<const void>& keep) override
    {
        from = nullptr;
        if (!inPlace || rows != 2) return nullptr;
        if (values.use_count() > 1)
        {
            keep = values;
            from = values->data();
            values = std::make_shared<std::vector<double>>(values->size(), -1.0);
        }
        return values->data();
    }

    void LearnSample(const VhVector& in, const VhVector& target) override
    {
        if (in[0] == 3.0 && split && VhProcessorCount() > 1)
        {
            // Bounded, so that a run without workers still ends.
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (!failed->load() && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (in[0] == 2.0 || in[0] == 3.0)
        {
            failed->store(true);
            VH_THROW_MSG(VhArgErr, VhString::Format("sample at %g %g", in[1], in[2]).CStr());
        }
        MatrixLut::LearnSample(in, target);
    }
    std::unique_ptr<VhLutTrafo> CopyForLearning() override
    {
        if (!split) return nullptr;
        ++copies;
        return std::make_unique<SplitLut>(*this);
    }

    bool split;
    bool inPlace;
    std::shared_ptr<std::vector<double>> values;
    int32_t copies = 0;
    std::shared_ptr<std::atomic<bool>> failed = std::make_shared<std::atomic<bool>>(false);
};

// 1000 samples spread over the grid, aimed at a smooth surface, so a pass has many pieces.
void SplitSamples(VhMatrix& src, VhMatrix& dst)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    src = VhMatrix(3, 1000);
    dst = VhMatrix(2, 1000);
    for (int32_t j = 0; j < 1000; ++j)
    {
        for (int32_t k = 0; k < 3; ++k)
            src(k, j) = unit(random);
        dst(0, j) = std::sin(3.0 * src(0, j)) + src(1, j) * src(2, j);
        dst(1, j) = std::cos(2.0 * src(2, j)) - src(0, j) + 0.1 * unit(random);
    }
}

VhVector LutTrafoVec(const std::vector<double>& x)
{
    return VhVector(int32_t(x.size()), 0, x.data());
}

TEST(VhLutTrafoTest, CellsAreFoundWithBorderClampAndSingleNodeAxes)
{
    struct Row
    {
        const char* name;
        std::vector<int32_t> sizes;
        std::vector<double> in;
        int32_t cornerNode;
        std::vector<double> weights;
    };
    const Row rows[] = {
        {"interior", {5}, {0.3}, 1, {0.8, 0.2}},
        {"upper border lands in the last cell", {5}, {1.0}, 3, {0.0, 1.0}},
        {"above the range clamps", {5}, {7.0}, 3, {0.0, 1.0}},
        {"below the range clamps", {5}, {-2.0}, 0, {1.0, 0.0}},
        {"grid size 1", {1}, {0.7}, 0, {1.0, 0.0}},
        {"two channels, last fastest", {3, 4}, {0.75, 0.5}, 1 * 4 + 1, {0.25, 0.25, 0.25, 0.25}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        MatrixLut lut(0, row.sizes, 1);
        const VhVector w = lut.GetWeights(LutTrafoVec(row.in));
        EXPECT_EQ(lut.GetCornerNode(0), row.cornerNode);
        ASSERT_EQ(w.GetSize(), int32_t(row.weights.size()));
        for (int32_t c = 0; c < w.GetSize(); ++c)
            EXPECT_NEAR(w.GetValue(c), row.weights[size_t(c)], 1e-15);
    }
}

TEST(VhLutTrafoTest, RangeMapsInputsAndNodePositions)
{
    MatrixLut lut(1, {3, 2, 1}, 1);
    const VhColorType rgb = VhMakeColorType('R', 'G', 'B', ' ');
    EXPECT_TRUE(VhVectorsEqual(lut.GetNodePosition(4), LutTrafoVec({1.0, 0.0, 0.0})));
    EXPECT_EQ(lut.GetNodePosition(4).GetType(), 0);
    lut.SetRange(VhVector(3, rgb, 0.0, 10.0, 5.0), VhVector(3, rgb, 255.0, 20.0, 6.0));
    const VhVector p = lut.GetNodePosition(3);
    EXPECT_TRUE(VhVectorsEqual(p, LutTrafoVec({127.5, 20.0, 5.0})));
    EXPECT_EQ(p.GetType(), rgb);
    lut.GetWeights(LutTrafoVec({127.5, 20.0, 5.5}));
    EXPECT_EQ(lut.GetCornerNode(0), 2);
    EXPECT_EQ(VhErrorCodeOf([&] { lut.GetNodePosition(6); }), VhIndexError);
    lut.SetRange(VhVector(3, rgb, 0.0, 10.0, 5.0), VhVector(3, rgb, 255.0, 10.0, 6.0));
    EXPECT_EQ(VhErrorCodeOf([&] { lut.GetWeights(LutTrafoVec({1, 1, 1})); }), VhDivZero);
}

TEST(VhLutTrafoTest, GridSizeFaults)
{
    MatrixLut lut(0, {3, 3}, 1);
    EXPECT_EQ(VhErrorCodeOf([&] { lut.GetGridSize(2); }), VhIndexError);
    EXPECT_EQ(VhErrorCodeOf([&] { lut.GetWeights(LutTrafoVec({0.1, 0.2, 0.3})); }), VhIndexError);
    // Too many nodes for 32 bits: refused, the old grid stays.
    EXPECT_EQ(VhErrorCodeOf([&] { lut.SetUniformGridSize(6, 65); }), VhMemFullErr);
    EXPECT_EQ(lut.GetNodeCount(), 9);
    EXPECT_EQ(VhErrorCodeOf([&] { lut.SetUniformGridSize(2, 0); }), VhArgErr);
}

TEST(VhLutTrafoTest, LearningWithoutFlagsHitsTheTargetForEveryKind)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int32_t kind = 0; kind <= 4; ++kind)
    {
        SCOPED_TRACE("kind " + std::to_string(kind));
        MatrixLut lut(kind, {5, 4, 3, 3}, 2);
        for (int32_t c = 0; c < lut.nodes.GetCols(); ++c)
            lut.nodes.SetColumn(c, LutTrafoVec({unit(random), unit(random)}));
        for (int32_t i = 0; i < 20; ++i)
        {
            const VhVector in =
                LutTrafoVec({unit(random), unit(random), unit(random), unit(random)});
            const VhVector target = LutTrafoVec({unit(random) * 3, unit(random) - 2});
            EXPECT_EQ(lut.Learn(VhMatrix(in), VhMatrix(target), 0), 1);
            const VhVector out = lut.Apply(in);
            EXPECT_NEAR(out.GetValue(0), target.GetValue(0), 1e-12);
            EXPECT_NEAR(out.GetValue(1), target.GetValue(1), 1e-12);
        }
    }
}

// Three samples on a two-node axis with zero nodes: at 0.25 towards 1 (twice) and at 0.75
// towards 2. Weights (0.75, 0.25) give shares q = c / (c . c) = (1.2, 0.4); the corrections of
// node 0 are 1.2, 0.8, 1.2 and of node 1 0.4, 2.4, 0.4, with corner weights 0.75, 0.25, 0.75 and
// 0.25, 0.75, 0.25.
TEST(VhLutTrafoTest, AccumulatingFlagsGiveTheirMeans)
{
    const VhMatrix src = []
    {
        VhMatrix m(1, 3);
        m.SetValues(1, 3, 0.25, 0.75, 0.25);
        return m;
    }();
    const VhMatrix dst = []
    {
        VhMatrix m(1, 3);
        m.SetValues(1, 3, 1.0, 2.0, 1.0);
        return m;
    }();
    VhMatrix node0(1, 3), node1(1, 3);
    node0.SetValues(1, 3, 1.2, 0.8, 1.2);
    node1.SetValues(1, 3, 0.4, 2.4, 0.4);
    struct Row
    {
        const char* name;
        int32_t flags;
        double node0;
        double node1;
    };
    const Row rows[] = {
        {"plain mean", 0x100, 3.2 / 3, 3.2 / 3},
        {"weighted mean", 0x200, 2.0 / 1.75, 2.0 / 1.25},
        {"robust mean", 0x400, VhWeightedCenter(node0).GetValue(0),
         VhWeightedCenter(node1).GetValue(0)},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        MatrixLut lut(0, {2}, 1);
        EXPECT_EQ(lut.Learn(src, dst, row.flags), 3);
        EXPECT_NEAR(lut.nodes(0, 0), row.node0, 1e-12);
        EXPECT_NEAR(lut.nodes(0, 1), row.node1, 1e-12);
    }
    // The robust mean is not the plain one here.
    EXPECT_GT(std::abs(rows[2].node0 - rows[0].node0), 1e-3);
}

TEST(VhLutTrafoTest, ShareFlagsScaleAndClip)
{
    struct Row
    {
        const char* name;
        int32_t flags;
        double node0;
        double node1;
    };
    // One sample at 0.25 towards 1: c = (0.75, 0.25).
    const Row rows[] = {
        {"none", 0, 1.2, 0.4},
        {"largest weight", 0x2, 1.0, 1.0 / 3},
        {"clipped", 0x1, 1.0, 0.4},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        MatrixLut lut(0, {2}, 1);
        lut.Learn(VhMatrix(LutTrafoVec({0.25})), VhMatrix(LutTrafoVec({1.0})), row.flags);
        EXPECT_NEAR(lut.nodes(0, 0), row.node0, 1e-12);
        EXPECT_NEAR(lut.nodes(0, 1), row.node1, 1e-12);
    }
}

TEST(VhLutTrafoTest, OversizedAccumulatorsAreRefusedBeforeAnyChange)
{
    MatrixLut small(0, {2}, 1);
    // 65^5 nodes of 3 values pass 32 bits only together.
    class HugeLut : public VhLutTrafo
    {
    public:
        HugeLut() : VhLutTrafo(0) { SetUniformGridSize(5, 65); }
        VhVector GetNodeValue(int32_t) override { return VhVector(3); }
        void SetNodeValue(int32_t, const VhVector&) override { ++writes; }
        int32_t writes = 0;
    } huge;
    VhMatrix src(5, 1), dst(3, 1);
    EXPECT_EQ(VhErrorCodeOf([&] { huge.Learn(src, dst, 0x100); }), VhMemFullErr);
    EXPECT_EQ(huge.writes, 0);
    EXPECT_EQ(huge.Learn(VhMatrix(), dst, 0x100), 0);
    EXPECT_EQ(VhErrorCodeOf([&] { small.Learn(VhMatrix(1, 2), VhMatrix(1, 1), 0); }),
              VhDimMismatch);
}

// A pass that sums its corrections runs in pieces on copies of the table; the nodes must be those
// of one pass on the table itself, to the bit, on one processor or on all.
TEST(VhLutTrafoTest, DividedLearningGivesTheBytesOfOnePass)
{
    VhMatrix src, dst;
    SplitSamples(src, dst);
    struct Row
    {
        const char* name;
        int32_t kind;
        int32_t flags;
        bool divides;
        bool inPlace;
        bool shared;
    };
    const Row rows[] = {
        {"weighted mean", VhHyperSquareMultilinear, VhLearnWeightedMean, true, false, false},
        {"plain mean, largest share", VhHyperSquareSimplex, VhLearnMean | VhLearnScaleByLargest,
         true, false, false},
        {"weighted mean added in place", VhHyperSquareMultilinear, VhLearnWeightedMean, true, true,
         false},
        {"plain mean added in place", VhHyperSquareSimplex, VhLearnMean, true, true, false},
        {"weighted mean added to values shared with a copy", VhHyperSquareMultilinear,
         VhLearnWeightedMean, true, true, true},
        {"robust mean, clipped shares", VhHyperSquareMultilinear,
         VhLearnRobustMean | VhLearnClipShares, true, false, false},
        {"every sample at once", VhHyperSquareSimplex, 0, false, false, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const auto learnt = [&](bool split)
        {
            auto lut = std::make_unique<SplitLut>(row.kind, split, row.inPlace);
            for (int32_t i = 0; i < lut->GetNodeCount(); ++i)
                lut->SetNodeValue(i, VhVector(2, 0, 0.01 * (i % 17), -0.02 * (i % 5)));
            // Twice, so that the second pass starts from learnt nodes. A copy that shares the
            // values keeps them while each pass adds to values of the table's own (not for the
            // serial table, which the others are held to).
            for (int32_t pass = 0; pass < 2; ++pass)
            {
                const std::unique_ptr<SplitLut> held =
                    row.shared && split ? std::make_unique<SplitLut>(*lut) : nullptr;
                const std::vector<double> kept = held ? *held->values : std::vector<double>();
                EXPECT_EQ(lut->Learn(src, dst, row.flags), 1000);
                if (held)
                {
                    EXPECT_EQ(*held->values, kept);
                }
            }
            return lut;
        };
        const std::unique_ptr<SplitLut> serial = learnt(false);
        std::unique_ptr<SplitLut> alone;
        {
            const VhTestOneProcessor pinned;
            ASSERT_EQ(VhProcessorCount(), 1);
            alone = learnt(true);
        }
        const std::unique_ptr<SplitLut> split = learnt(true);
        EXPECT_EQ(alone->copies, 0);
        EXPECT_EQ(split->copies > 0, row.divides && VhProcessorCount() > 1);
        int32_t differing = 0, moved = 0;
        for (int32_t i = 0; i < serial->GetNodeCount(); ++i)
        {
            const VhVector node = serial->GetNodeValue(i);
            if (VhVectorsDiffer(alone->GetNodeValue(i), node)) ++differing;
            if (VhVectorsDiffer(split->GetNodeValue(i), node)) ++differing;
            if (VhVectorsDiffer(VhVector(2, 0, 0.01 * (i % 17), -0.02 * (i % 5)), node)) ++moved;
        }
        EXPECT_EQ(differing, 0);
        EXPECT_GT(moved, serial->GetNodeCount() / 2);
    }
}

// The error of a divided pass is the first in sample order, as in one pass, even when a later
// piece fails first, and the nodes stay as they were, also where a pass adds its means in place.
TEST(VhLutTrafoTest, DividedLearningThrowsTheErrorOfOnePass)
{
    VhMatrix src, dst;
    SplitSamples(src, dst);
    struct Row
    {
        const char* name;
        std::vector<int32_t> failing;
        int32_t heldBack;
        int32_t code;
    };
    const Row rows[] = {
        {"one failing sample", {700}, -1, VhArgErr},
        {"an early and a late piece", {130, 950}, -1, VhArgErr},
        {"the early piece fails last", {950}, 130, VhArgErr},
        {"targets of another size", {}, -1, VhDimMismatch},
    };
    for (const bool inPlace : {false, true})
        for (const Row& row : rows)
        {
            SCOPED_TRACE(row.name);
            SCOPED_TRACE(inPlace ? "in place" : "node by node");
            VhMatrix from(src), to(row.failing.empty() ? VhMatrix(3, 1000) : dst);
            // Raw writes below: the samples of the other rows stay as they are.
            from.Unshare();
            for (int32_t j : row.failing)
                from(0, j) = 2.0;
            if (row.heldBack >= 0) from(0, row.heldBack) = 3.0;
            const auto error = [&](bool split)
            {
                SplitLut lut(VhHyperSquareMultilinear, split, inPlace);
                const VhError thrown = VhErrorOf([&] { lut.Learn(from, to, VhLearnWeightedMean); });
                for (int32_t i = 0; i < lut.GetNodeCount(); ++i)
                    EXPECT_TRUE(VhVectorsEqual(lut.GetNodeValue(i), VhVector(2)));
                return thrown;
            };
            const VhError serial = error(false);
            const VhError split = error(true);
            EXPECT_EQ(serial.GetCode(), row.code);
            EXPECT_EQ(split.GetCode(), row.code);
            EXPECT_STREQ(split.GetText(), serial.GetText());
            const int32_t j = row.heldBack >= 0     ? row.heldBack
                              : row.failing.empty() ? -1
                                                    : row.failing[0];
            const std::string first =
                j < 0 ? std::string()
                      : VhTestStr(VhString::Format("sample at %g %g", src(1, j), src(2, j)));
            EXPECT_TRUE(VhTestContains(serial.GetText(), first));
        }
}

TEST(VhLutTrafoTest, BaseNodesCannotBeSet)
{
    class ReadOnlyLut : public VhLutTrafo
    {
    public:
        ReadOnlyLut() : VhLutTrafo(2) { SetUniformGridSize(1, 3); }
        VhVector GetNodeValue(int32_t) override { return VhVector(1); }
    } lut;
    EXPECT_EQ(VhErrorCodeOf(
                  [&]
                  { lut.Learn(VhMatrix(LutTrafoVec({0.5})), VhMatrix(LutTrafoVec({1.0})), 0); }),
              VhUndefProc);
    EXPECT_STREQ(lut.ClassName(), "VhLutTrafo");
    EXPECT_NE(lut.CastTo("VhLutTrafo"), nullptr);
}
} // namespace
