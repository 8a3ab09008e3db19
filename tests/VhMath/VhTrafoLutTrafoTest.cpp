#include "VhTrafoLutTrafo.h"

#include "VhError.h"
#include "VhObjectPtr.h"
#include "VhTestSupport.h"
#include "VhThread.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{
// f = a cubic in channel 0 plus a line in channel 1; counts its evaluations.
class CubicTrafo : public VhTrafo
{
public:
    int32_t GetSrcDim() const override { return 2; }
    int32_t GetDstDim(int32_t) const override { return 1; }
    VhVector Apply(const VhVector& in) override
    {
        ++applies;
        return VhVector(1, 0, Value(in.GetValue(0), in.GetValue(1)), 0.0);
    }
    static double Value(double x, double y) { return 2 * x * x * x - 3 * x * x + 0.5 * x + y; }
    int32_t applies = 0;
};

VhRefArray<int32_t> Sizes(int32_t a, int32_t b)
{
    VhRefArray<int32_t> sizes(2);
    sizes[0] = a;
    sizes[1] = b;
    return sizes;
}

TEST(VhTrafoLutTrafoTest, OnDemandNodesAreEvaluatedOnce)
{
    auto* cubic = new CubicTrafo;
    VhTrafoLutTrafo lut(2);
    lut.SetTrafo(cubic, Sizes(5, 3), VhTrafoLutTrafo::ModeOnDemand);
    EXPECT_EQ(cubic->applies, 0);
    const VhVector first = lut.GetNodeValue(7);
    lut.GetNodeValue(7);
    EXPECT_EQ(cubic->applies, 1);
    EXPECT_DOUBLE_EQ(first.GetValue(0), CubicTrafo::Value(0.5, 0.5));
    EXPECT_EQ(lut.GetDstDim(0), 1);
    EXPECT_NE(lut.CastTo("VhLutTrafo"), nullptr);
    EXPECT_STREQ(lut.ClassName(), "VhTrafoLutTrafo");
    cubic->Release();
}

TEST(VhTrafoLutTrafoTest, SampledTableOutlivesItsTransform)
{
    auto* cubic = new CubicTrafo;
    VhTrafoLutTrafo lut(1);
    lut.SetRange(VhVector(2, 0, 0.0, 10.0), VhVector(2, 0, 2.0, 20.0));
    lut.SetTrafo(cubic, Sizes(3, 2), VhTrafoLutTrafo::ModeTable);
    EXPECT_EQ(cubic->applies, 6);
    cubic->Release();
    EXPECT_DOUBLE_EQ(lut.GetNodeValue(5).GetValue(0), CubicTrafo::Value(2.0, 20.0));
    EXPECT_EQ(VhErrorCodeOf([&] { lut.EvaluateNode(0); }), VhPtrInvalid);
    EXPECT_NEAR(lut.Apply(VhVector(2, 0, 1.5, 15.0)).GetValue(0),
                (CubicTrafo::Value(1, 10) + CubicTrafo::Value(2, 20)) / 2, 1e-12);
}

// Copies read the node values they were made with; a node written on either side stays on that
// side, also where an on-demand copy evaluates a node the other side has not.
TEST(VhTrafoLutTrafoTest, CopiesWriteTheirOwnNodes)
{
    const double node4 = CubicTrafo::Value(0.5, 0.5);
    const auto sampled = [](int32_t mode)
    {
        auto* cubic = new CubicTrafo;
        auto table = std::make_unique<VhTrafoLutTrafo>(2);
        table->SetTrafo(cubic, Sizes(3, 3), mode);
        cubic->Release();
        return table;
    };

    const auto table = sampled(VhTrafoLutTrafo::ModeTable);
    VhTrafoLutTrafo copy(*table);
    EXPECT_DOUBLE_EQ(copy.GetNodeValue(4).GetValue(0), node4);
    copy.SetNodeValue(4, VhVector(1, 0, 9.0, 0.0));
    EXPECT_DOUBLE_EQ(copy.GetNodeValue(4).GetValue(0), 9.0);
    EXPECT_DOUBLE_EQ(table->GetNodeValue(4).GetValue(0), node4);
    table->SetNodeValue(0, VhVector(1, 0, 7.0, 0.0));
    EXPECT_DOUBLE_EQ(copy.GetNodeValue(0).GetValue(0), CubicTrafo::Value(0, 0));
    EXPECT_NEAR(copy.Apply(VhVector(2, 0, 0.5, 0.5)).GetValue(0), 9.0, 1e-12);
    EXPECT_NEAR(table->Apply(VhVector(2, 0, 0.5, 0.5)).GetValue(0), node4, 1e-12);

    const auto onDemand = sampled(VhTrafoLutTrafo::ModeOnDemand);
    VhTrafoLutTrafo later(*onDemand);
    onDemand->SetNodeValue(4, VhVector(1, 0, 9.0, 0.0));
    EXPECT_DOUBLE_EQ(later.GetNodeValue(4).GetValue(0), node4);
    EXPECT_DOUBLE_EQ(onDemand->GetNodeValue(4).GetValue(0), 9.0);
}

// A table sharing another's nodes is set up on the other's grid when it is not already, reads
// its node values, and keeps a node written on either side on that side; only a sampled table's
// nodes can be shared.
TEST(VhTrafoLutTrafoTest, SharedNodesAreWrittenApart)
{
    auto* cubic = new CubicTrafo;
    VhTrafoLutTrafo from(2);
    from.SetTrafo(cubic, Sizes(4, 3), VhTrafoLutTrafo::ModeTable);
    for (const bool setUp : {false, true})
    {
        SCOPED_TRACE(setUp);
        VhTrafoLutTrafo table(2);
        if (setUp) table.Setup(2, 1, 0, 0, Sizes(4, 3), VhTrafoLutTrafo::ModeTable);
        table.ShareNodes(from);
        ASSERT_EQ(table.GetNodeCount(), 12);
        EXPECT_EQ(table.GetGridSize(0), 4);
        EXPECT_EQ(table.GetTableMode(), VhTrafoLutTrafo::ModeTable);
        for (int32_t i = 0; i < 12; ++i)
            EXPECT_EQ(table.GetNodeValue(i).GetValue(0), from.GetNodeValue(i).GetValue(0)) << i;
        table.SetNodeValue(5, VhVector(1, 0, 9.0, 0.0));
        EXPECT_EQ(table.GetNodeValue(5).GetValue(0), 9.0);
        EXPECT_NE(from.GetNodeValue(5).GetValue(0), 9.0);
    }
    const double node5 = from.GetNodeValue(5).GetValue(0);
    VhTrafoLutTrafo other(2);
    other.ShareNodes(from);
    from.SetNodeValue(5, VhVector(1, 0, 7.0, 0.0));
    EXPECT_EQ(other.GetNodeValue(5).GetValue(0), node5);

    VhTrafoLutTrafo onDemand(2);
    onDemand.SetTrafo(cubic, Sizes(4, 3), VhTrafoLutTrafo::ModeOnDemand);
    cubic->Release();
    EXPECT_EQ(VhErrorCodeOf([&] { other.ShareNodes(onDemand); }), VhArgErr);
    EXPECT_EQ(other.GetNodeValue(5).GetValue(0), node5);
}

// A smooth three-channel answer of three or four inputs.
class RippleTrafo : public VhTrafo
{
public:
    explicit RippleTrafo(int32_t inputs) : m_Inputs(inputs) {}
    int32_t GetSrcDim() const override { return m_Inputs; }
    int32_t GetDstDim(int32_t) const override { return 3; }
    VhVector Apply(const VhVector& in) override
    {
        double sum = 0.0;
        for (int32_t i = 0; i < m_Inputs; ++i)
            sum += (i + 1) * in.GetValue(i);
        return VhVector(3, 0, 100.0 * std::cos(sum), std::sin(3.0 * sum) - 0.25,
                        in.GetValue(0) * in.GetValue(m_Inputs - 1));
    }

private:
    int32_t m_Inputs;
};

// The sampled table's own sum gives the general interpolation's bits for every cell kind, inside,
// on nodes and clamped outside the range.
TEST(VhTrafoLutTrafoTest, SampledTableSumsLikeTheGeneralInterpolation)
{
    uint32_t state = 12345;
    const auto next = [&state]
    {
        state = state * 1103515245u + 12345u;
        return double(state >> 8) / double(1u << 24);
    };
    for (const int32_t inputs : {3, 4})
        for (int32_t kind = VhHyperSquareMultilinear; kind <= VhHyperSquarePyramid; ++kind)
        {
            SCOPED_TRACE(testing::Message() << inputs << " inputs, kind " << kind);
            auto* ripple = new RippleTrafo(inputs);
            VhTrafoLutTrafo lut(kind);
            VhRefArray<int32_t> sizes(inputs);
            for (int32_t k = 0; k < inputs; ++k)
                sizes[k] = 4 + k;
            lut.SetRange(VhVector(inputs, 0, 0.0, 0.0, 0.0, 0.0),
                         VhVector(inputs, 0, 100.0, 100.0, 100.0, 100.0));
            lut.SetTrafo(ripple, sizes, VhTrafoLutTrafo::ModeTable);
            ripple->Release();
            for (int32_t sample = 0; sample < 200; ++sample)
            {
                VhVector in(inputs, 0);
                for (int32_t k = 0; k < inputs; ++k)
                    in[k] = sample < 20 ? 100.0 * (sample % 4) / 3.0 : 140.0 * next() - 20.0;
                const VhVector fast = lut.Apply(in);
                const VhVector general = lut.VhWeightInterpolation::Apply(in);
                ASSERT_EQ(fast.GetSize(), general.GetSize());
                EXPECT_EQ(fast.GetType(), general.GetType());
                for (int32_t c = 0; c < fast.GetSize(); ++c)
                    ASSERT_EQ(fast[c], general[c]) << sample << " channel " << c;
            }
        }
}

TEST(VhTrafoLutTrafoTest, RefineReproducesACubicAtInteriorMidpoints)
{
    auto* cubic = new CubicTrafo;
    VhTrafoLutTrafo lut(1);
    lut.SetTrafo(cubic, Sizes(9, 2), VhTrafoLutTrafo::ModeTable);
    cubic->Release();
    lut.Refine(1.0, 0);
    EXPECT_EQ(lut.GetGridSize(0), 17);
    EXPECT_EQ(lut.GetGridSize(1), 3);
    EXPECT_EQ(lut.GetTableMode(), VhTrafoLutTrafo::ModeTable);
    for (int32_t i = 3; i <= 13; i += 2)
    {
        for (int32_t j = 0; j < 3; j += 2)
        {
            SCOPED_TRACE("node " + std::to_string(i) + ", " + std::to_string(j));
            EXPECT_NEAR(lut.GetNodeValue(i * 3 + j).GetValue(0),
                        CubicTrafo::Value(i / 16.0, j / 2.0), 1e-12);
        }
    }
}

// Three channels in, two out, curved in all of them.
class WavyTrafo : public VhTrafo
{
public:
    int32_t GetSrcDim() const override { return 3; }
    int32_t GetDstDim(int32_t) const override { return 2; }
    VhVector Apply(const VhVector& in) override
    {
        const double x = in.GetValue(0), y = in.GetValue(1), z = in.GetValue(2);
        return VhVector(2, 0, std::sin(3 * x) * y + z * z, std::cos(2 * y + z) * x);
    }
};

// The passes run in pieces on every processor: the table must not depend on how many there are.
TEST(VhTrafoLutTrafoTest, RefineIsTheSameOnOneProcessor)
{
    const auto refined = []
    {
        VhObjectPtr<VhTrafo> wavy(new WavyTrafo, true);
        VhTrafoLutTrafo lut(2);
        lut.SetTrafo(wavy.Get(), VhRefArray<int32_t>(3, 17), VhTrafoLutTrafo::ModeTable);
        lut.Refine(1.0, 0);
        std::vector<VhVector> nodes;
        for (int32_t i = 0; i < lut.GetNodeCount(); ++i)
            nodes.push_back(lut.GetNodeValue(i));
        return nodes;
    };
    std::vector<VhVector> alone;
    {
        const VhTestOneProcessor pinned;
        ASSERT_EQ(VhProcessorCount(), 1);
        alone = refined();
    }
    const std::vector<VhVector> split = refined();
    ASSERT_EQ(split.size(), size_t(33 * 33 * 33));
    ASSERT_EQ(alone.size(), split.size());
    for (size_t i = 0; i < split.size(); ++i)
        if (!VhVectorsEqual(split[i], alone[i])) FAIL() << "node " << i << " differs";
}

// WavyTrafo that keeps its last input, as a point set keeps the points it found, and notes every
// thread it ran on.
class StatefulWavyTrafo : public WavyTrafo
{
public:
    VhVector Apply(const VhVector& in) override
    {
        m_Last = in;
        threads.insert(std::this_thread::get_id());
        return WavyTrafo::Apply(m_Last);
    }
    std::set<std::thread::id> threads;

private:
    VhVector m_Last;
};

// Sampled over the workers, each through a transform of its own, a table holds the nodes one
// transform gives on one thread, to the bit; no transform runs on two threads.
TEST(VhTrafoLutTrafoTest, SampledOverWorkersLikeFromOneTransform)
{
    // A fit's start table of two nodes a side is spread over the workers like a large one.
    for (const int32_t size : {9, 2})
    {
        SCOPED_TRACE(size);
        VhObjectPtr<VhTrafo> wavy(new WavyTrafo, true);
        VhTrafoLutTrafo alone(2);
        alone.SetTrafo(wavy.Get(), VhRefArray<int32_t>(3, size), VhTrafoLutTrafo::ModeTable);

        // Room for every worker's transform: growing would retain the others' as they run.
        std::vector<VhObjectPtr<StatefulWavyTrafo>> made;
        made.reserve(size_t(VhProcessorCount()));
        std::mutex making;
        VhTrafoLutTrafo split(2);
        split.SampleOverWorkers(
            [&]
            {
                const std::lock_guard<std::mutex> lock(making);
                made.emplace_back(new StatefulWavyTrafo, true);
                return VhObjectPtr<VhTrafo>(made.back().Get());
            },
            VhRefArray<int32_t>(3, size));
        ASSERT_EQ(split.GetNodeCount(), size * size * size);
        EXPECT_EQ(split.GetTableMode(), VhTrafoLutTrafo::ModeTable);
        for (int32_t i = 0; i < split.GetNodeCount(); ++i)
        {
            if (!VhVectorsEqual(split.GetNodeValue(i), alone.GetNodeValue(i)))
                FAIL() << "node " << i << " differs";
        }
        // One transform per worker that joined, at most one per processor.
        EXPECT_GE(made.size(), size_t(1));
        EXPECT_LE(made.size(), size_t(std::min(VhProcessorCount(), size * size * size)));
        for (const VhObjectPtr<StatefulWavyTrafo>& trafo : made)
            EXPECT_LE(trafo->threads.size(), size_t(1));
    }

    VhTrafoLutTrafo split(2);
    EXPECT_EQ(VhErrorCodeOf(
                  [&] {
                      split.SampleOverWorkers([] { return VhObjectPtr<VhTrafo>(); },
                                              VhRefArray<int32_t>(3, 9));
                  }),
              VhArgErr);
}

// The same table made to take every learnt mean through its node vectors.
class NodeByNodeLut : public VhTrafoLutTrafo
{
public:
    using VhTrafoLutTrafo::VhTrafoLutTrafo;

protected:
    double* NodeValuesToAddTo(int32_t, const double*& from, std::shared_ptr<const void>&) override
    {
        from = nullptr;
        return nullptr;
    }
};

// A sampled table adds the means of a pass to its values in place over the workers; the nodes
// must be those the node vectors give, to the bit, and a pass of another size still fails.
TEST(VhTrafoLutTrafoTest, MeansAddedInPlaceAreThoseOfTheNodeVectors)
{
    VhMatrix src(3, 2000), dst(2, 2000), narrow(1, 2000);
    for (int32_t j = 0; j < 2000; ++j)
    {
        for (int32_t k = 0; k < 3; ++k)
            src(k, j) = std::fmod(0.618034 * (j + 1) * (k + 1), 1.0);
        dst(0, j) = std::sin(5.0 * src(0, j)) + src(1, j);
        dst(1, j) = src(2, j) * src(0, j) - 0.3;
        narrow(0, j) = dst(0, j);
    }
    const auto learnt = [&](VhTrafoLutTrafo& lut, int32_t flags)
    {
        VhObjectPtr<VhTrafo> wavy(new WavyTrafo, true);
        lut.SetTrafo(wavy.Get(), VhRefArray<int32_t>(3, 33), VhTrafoLutTrafo::ModeTable);
        // Shared with a copy, as a refinement's tables are: the pass writes a table of its own.
        VhTrafoLutTrafo before(lut);
        EXPECT_EQ(lut.Learn(src, dst, flags), 2000);
        EXPECT_EQ(lut.Learn(src, dst, flags), 2000);
        int32_t changed = 0;
        for (int32_t i = 0; i < before.GetNodeCount(); ++i)
            if (!VhVectorsEqual(before.GetNodeValue(i), WavyTrafo().Apply(lut.GetNodePosition(i))))
                ++changed;
        EXPECT_EQ(changed, 0);
        std::vector<VhVector> nodes;
        for (int32_t i = 0; i < lut.GetNodeCount(); ++i)
            nodes.push_back(lut.GetNodeValue(i));
        return nodes;
    };
    for (const int32_t flags : {int32_t(VhLearnWeightedMean), int32_t(VhLearnMean)})
    {
        SCOPED_TRACE(flags);
        VhTrafoLutTrafo inPlace(VhHyperSquareMultilinear);
        NodeByNodeLut byNode(VhHyperSquareMultilinear);
        const std::vector<VhVector> a = learnt(inPlace, flags);
        const std::vector<VhVector> b = learnt(byNode, flags);
        ASSERT_EQ(a.size(), size_t(33 * 33 * 33));
        int32_t differing = 0;
        for (size_t i = 0; i < a.size(); ++i)
            if (!VhVectorsEqual(a[i], b[i])) ++differing;
        EXPECT_EQ(differing, 0);
    }
    VhTrafoLutTrafo lut(VhHyperSquareMultilinear);
    VhObjectPtr<VhTrafo> wavy(new WavyTrafo, true);
    lut.SetTrafo(wavy.Get(), VhRefArray<int32_t>(3, 5), VhTrafoLutTrafo::ModeTable);
    EXPECT_EQ(VhErrorCodeOf([&] { lut.Learn(src, narrow, VhLearnWeightedMean); }), VhDimMismatch);
    EXPECT_TRUE(VhVectorsEqual(lut.GetNodeValue(7), WavyTrafo().Apply(lut.GetNodePosition(7))));
}

TEST(VhTrafoLutTrafoTest, BorderModesAndSmallGridsOnlyResample)
{
    struct Row
    {
        const char* name;
        int32_t first;
        int32_t border;
    };
    const Row rows[] = {
        {"two nodes, border 0", 2, 0},
        {"two nodes, border 1", 2, 1},
        {"nine nodes, border 2", 9, 2},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        auto* cubic = new CubicTrafo;
        VhTrafoLutTrafo lut(1);
        lut.SetTrafo(cubic, Sizes(row.first, 2), VhTrafoLutTrafo::ModeOnDemand);
        VhTrafoLutTrafo old(lut);
        lut.Refine(1.0, row.border);
        cubic->Release();
        for (int32_t node = 0; node < lut.GetNodeCount(); ++node)
            EXPECT_NEAR(lut.GetNodeValue(node).GetValue(0),
                        old.Apply(lut.GetNodePosition(node)).GetValue(0), 1e-12);
    }
}

TEST(VhTrafoLutTrafoTest, BadSetupsChangeNothing)
{
    auto* cubic = new CubicTrafo;
    VhTrafoLutTrafo lut(1);
    lut.SetTrafo(cubic, Sizes(3, 3), VhTrafoLutTrafo::ModeTable);
    EXPECT_EQ(VhErrorCodeOf([&] { lut.Setup(2, 1, 0, 0, Sizes(3, 3), 3); }), VhArgErr);
    EXPECT_EQ(VhErrorCodeOf([&] { lut.Setup(2, 1, 0, 0, Sizes(65536, 65536), 1); }), VhMemFullErr);
    EXPECT_EQ(VhErrorCodeOf([&] { lut.Setup(2, 1000, 0, 0, Sizes(2048, 2048), 1); }), VhMemFullErr);
    EXPECT_EQ(VhErrorCodeOf([&] { lut.SetTrafo(nullptr, Sizes(3, 3), 1); }), VhArgErr);
    EXPECT_EQ(lut.GetNodeCount(), 9);
    EXPECT_DOUBLE_EQ(lut.GetNodeValue(8).GetValue(0), CubicTrafo::Value(1, 1));
    EXPECT_EQ(VhErrorCodeOf([&] { lut.GetNodeValue(9); }), VhIndexError);

    lut.SetTrafo(cubic, Sizes(3, 3), VhTrafoLutTrafo::ModeEvaluate);
    const int32_t before = cubic->applies;
    lut.GetNodeValue(4);
    lut.GetNodeValue(4);
    EXPECT_EQ(cubic->applies, before + 2);
    EXPECT_EQ(VhErrorCodeOf([&] { lut.SetNodeValue(4, VhVector(1)); }), VhArgErr);
    cubic->Release();
}
} // namespace
