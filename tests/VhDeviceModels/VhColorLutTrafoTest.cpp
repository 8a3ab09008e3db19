/*
 * Checks how colour tables are fitted to measured samples: the growth of the grid, the staged fit
 * under sample and node masks, the range limits, the refinement passes and the complete builder.
 * Most tests start from a table with one constant colour, so a node that differs afterwards was
 * reached by the fit. Small hand-made sample sets make the expected nodes computable, and the
 * FOGRA29L chart serves for whole builds, including patches kept out of the fit. Recorders for
 * progress and masks make the otherwise hidden course of a build visible. Refused input must leave
 * the nodes as they were.
 */
#include "VhColorLutTrafo.h"

#include "VhColorSetAnalysis.h"
#include "VhColors.h"
#include "VhDeltaE2000TestTools.h"
#include "VhError.h"
#include "VhGeneralInterpolation.h"
#include "VhInterpolationPointSet.h"
#include "VhObjectPtr.h"
#include "VhProgress.h"
#include "VhThread.h"
#include "VhTestSupport.h"
#include "../VhColor/VhTi3TestTools.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace
{
// Keeps the reported fractions in order, which lets a test check the sequence of levels or passes
// as well as the end.
class ProgressRecorder : public VhProgress
{
public:
    void SetProgress(double fraction) override { fractions.push_back(fraction); }
    std::vector<double> fractions;
};

// The grid sizes a builder went through: its levels report up to size / final size.
std::vector<int32_t> SizesSeen(const ProgressRecorder& progress, int32_t finalSize)
{
    std::vector<int32_t> sizes;
    for (double fraction : progress.fractions)
    {
        // Only fractions that fall on a whole grid size count as finished levels. For a final size
        // of 9, the fraction 5/9 gives 5, while 0.4 gives 3.6 and is skipped.
        const double scaled = fraction * finalSize;
        const int32_t size = int32_t(std::lround(scaled));
        if (std::fabs(scaled - size) > 1e-9) continue;
        // Repeated reports of one size are merged. A fraction of 0 would appear as size 0, so the
        // expected lists also require that the builder does not report it.
        if (sizes.empty() || sizes.back() != size) sizes.push_back(size);
    }
    return sizes;
}

// The same colour for every input.
class ConstantColorTrafo : public VhTrafo
{
public:
    ConstantColorTrafo(VhColorType srcType, const VhVector& value)
        : m_SrcType(srcType), m_Value(value)
    {
    }
    // The dimension follows from the source type, so one class serves gray, CMY and Lab tables
    // alike.
    int32_t GetSrcDim() const override { return VhColorTypeChannels(m_SrcType); }
    int32_t GetDstDim(int32_t) const override { return m_Value.GetSize(); }
    VhColorType GetSrcType() const override { return m_SrcType; }
    VhColorType GetDstType(VhColorType) const override { return m_Value.GetType(); }
    VhVector Apply(const VhVector&) override { return m_Value; }

private:
    VhColorType m_SrcType;
    VhVector m_Value;
};

// Builds a table with the given value in every node, on a grid of gridSize nodes along each source
// channel. The kind chooses the interpolation; the number of channels comes from the source type.
VhObjectPtr<VhColorLutTrafo> ConstantTable(int32_t kind, VhColorType srcType, const VhVector& value,
                                           int32_t gridSize)
{
    VhObjectPtr<VhColorLutTrafo> table(new VhColorLutTrafo(kind), true);
    VhObjectPtr<VhTrafo> constant(new ConstantColorTrafo(srcType, value), true);
    table->SetTrafo(constant.Get(), VhRefArray<int32_t>(VhColorTypeChannels(srcType), gridSize),
                    VhTrafoLutTrafo::ModeTable);
    return table;
}

VhVector Gray(double value)
{
    VhVector v(1, VhColorTypeGray);
    v[0] = value;
    return v;
}

// Node after node, with the components of a node side by side, so that two states of a table can
// be compared as a whole.
std::vector<double> NodeValues(VhColorLutTrafo& table)
{
    std::vector<double> values;
    for (int32_t i = 0; i < table.GetNodeCount(); ++i)
    {
        const VhVector v = table.GetNodeValue(i);
        for (int32_t r = 0; r < v.GetSize(); ++r)
            values.push_back(v[r]);
    }
    return values;
}

// Records the masks of every fit stage and counts the samples offered to it.
class MaskRecorder : public VhColorLutTrafo
{
public:
    MaskRecorder() : VhColorLutTrafo(VhHyperSquareSimplexLinear) {}
    // Calls from the test itself are recorded too, not just those made during Learn. Forwarding to
    // the base class keeps the fit unchanged.
    void SetMasks(uint32_t sample, uint32_t target, uint32_t fixedNodes) override
    {
        masks.push_back({sample, target, fixedNodes});
        VhColorLutTrafo::SetMasks(sample, target, fixedNodes);
    }
    // Counts before the base class can turn a sample down by its masks. The total is therefore the
    // number of samples times the number of passes, however few of them take part in a stage.
    void LearnSample(const VhVector& in, const VhVector& target) override
    {
        ++samplesOffered;
        VhColorLutTrafo::LearnSample(in, target);
    }
    std::vector<std::array<uint32_t, 3>> masks;
    int32_t samplesOffered = 0;
};

void AppendColumn(VhMatrix& m, const VhVector& v)
{
    // The matrix is copied for each new column, starting even from one with no columns. That is
    // quadratic in the number of columns and meant for a handful of samples.
    VhMatrix grown(v.GetSize(), m.GetCols() + 1, m.GetType());
    for (int32_t j = 0; j < m.GetCols(); ++j)
        grown.SetColumn(j, m.GetColumn(j));
    grown.SetColumn(m.GetCols(), v);
    m = grown;
}
} // namespace

// A device grid of n nodes grows to the larger of n + 1 and n + n / 4 in whole numbers: 7 gives 8,
// 8 gives 10, 12 gives 15. A CIE grid moves by two nodes in these sizes and stays odd, which keeps
// a node at the middle of the a and b range, on the neutral axis. In both cases the last step is
// cut to the final size, as from 15 to 17 or from 9 to 10.
TEST(VhColorLutTrafoTest, GridGrowsByAnEighthForCIEAndAQuarterForDevices)
{
    struct Row
    {
        const char* name;
        bool cie;
        std::vector<int32_t> sizes;
    };
    const Row rows[] = {
        {"CIE source to 17", true, {3, 5, 7, 9, 11, 13, 15, 17}},
        {"CIE source to an even size", true, {3, 5, 7, 9, 10}},
        {"device to 17", false, {2, 3, 4, 5, 6, 7, 8, 10, 12, 15, 17}},
        {"device to 16", false, {2, 3, 4, 5, 6, 7, 8, 10, 12, 15, 16}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const int32_t last = row.sizes.back();
        std::vector<int32_t> walked{row.sizes.front()};
        // The loop ends only if each call returns a larger size and the last size is hit exactly.
        while (walked.back() < last)
            walked.push_back(VhNextColorLutGridSize(walked.back(), last, row.cie));
        EXPECT_EQ(walked, row.sizes);
    }
}

// One set of colour pairs is used in both directions, since the starting size and the
// interpolation kind depend on whether the source is a CIE colour or a device value.
TEST(VhColorLutTrafoTest, BuilderStartsCoarseAndRefinesToTheFinalGrid)
{
    // Lab samples on a 5-step cube, measured as a smooth made-up device response.
    VhMatrix lab(3, 125, VhColorTypeLab);
    VhMatrix cmy(3, 125, VhColorTypeCMY);
    for (int32_t j = 0; j < 125; ++j)
    {
        // The index is read as three digits to base 5. For j = 37 they are 1, 2 and 2, which gives
        // L = 25, a = 0 and b = 0.
        const double l = 25.0 * (j / 25), a = -100.0 + 50.0 * (j / 5 % 5),
                     b = -100.0 + 50.0 * (j % 5);
        lab(0, j) = l;
        lab(1, j) = a;
        lab(2, j) = b;
        // Clamping keeps the response inside the device range: L = 0 with a = -100 would give 120
        // and becomes 100.
        cmy(0, j) = std::clamp(100.0 - l - 0.2 * a, 0.0, 100.0);
        cmy(1, j) = std::clamp(100.0 - l + 0.2 * a, 0.0, 100.0);
        cmy(2, j) = std::clamp(100.0 - l + 0.2 * b, 0.0, 100.0);
    }
    struct Row
    {
        const char* name;
        bool cieSource;
        int32_t finalGrid;
        int32_t kind;
        std::vector<int32_t> sizes;
    };
    // A CIE source starts at 3 nodes and is interpolated multilinearly, a device source starts at
    // 2 with simplexes. If the final size is below the usual start, as with 2 for a CIE source,
    // the build has that one level.
    const Row rows[] = {
        {"CIE source", true, 9, VhHyperSquareMultilinear, {3, 5, 7, 9}},
        {"CIE source on two nodes", true, 2, VhHyperSquareMultilinear, {2}},
        {"device source", false, 8, VhHyperSquareSimplexLinear, {2, 3, 4, 5, 6, 7, 8}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const VhMatrix& device = row.cieSource ? lab : cmy;
        const VhMatrix& measured = row.cieSource ? cmy : lab;
        ProgressRecorder progress;
        VhObjectPtr<VhColorLutTrafo> table(
            VhMakeColorLutTrafo(device, measured, 0, row.finalGrid, VhLearnClipShares, &progress),
            true);
        EXPECT_EQ(table->GetKind(), row.kind);
        for (int32_t k = 0; k < 3; ++k)
            EXPECT_EQ(table->GetGridSize(k), row.finalGrid);
        EXPECT_EQ(SizesSeen(progress, row.finalGrid), row.sizes);
        // The last report must be exactly 1, so that a caller can take it as the end.
        EXPECT_EQ(progress.fractions.back(), 1.0);
        // The input range is the source type's nominal range.
        EXPECT_EQ(table->GetRangeMin()[0], 0.0);
        EXPECT_EQ(table->GetRangeMax()[0], 100.0);
        // The third channel tells the types apart: b of Lab starts at -128, yellow at 0. The first
        // channel runs from 0 to 100 for both.
        EXPECT_EQ(table->GetRangeMin()[2], row.cieSource ? -128.0 : 0.0);
    }
}

// With a final size of 2 the first level is also the last, so the nodes must be just what the
// point set interpolates at the 16 corners of the CMYK cube.
TEST(VhColorLutTrafoTest, TwoNodeGridIsThePointSetAtTheCorners)
{
    VhMatrix cmyk;
    VhMatrix lab;
    ReadTi3("/usr/share/color/icc/FOGRA29L.ti3", cmyk, lab);
    ASSERT_EQ(cmyk.GetCols(), 1485);
    VhObjectPtr<VhColorLutTrafo> table(VhMakeColorLutTrafo(cmyk, lab, 0, 2, 0, nullptr), true);
    // These interpolation settings have to agree with those used by the builder. Changing them on
    // one side alone breaks the comparison to 1e-9 below.
    VhInterpolationPointSet points(new VhGeneralInterpolation(0.1, 100),
                                   new VhFindNextRangePoints(0.1), true);
    points.SetAllPoints(cmyk, lab);
    ASSERT_EQ(table->GetNodeCount(), 16);
    for (int32_t i = 0; i < 16; ++i)
    {
        SCOPED_TRACE(i);
        const VhVector corner = table->GetNodePosition(i);
        const VhVector expected = points.Apply(corner);
        const VhVector node = table->GetNodeValue(i);
        for (int32_t r = 0; r < 3; ++r)
            EXPECT_NEAR(node[r], expected[r], 1e-9);
        // The corners were printed: the node is that patch's measurement, near enough.
        int32_t patch = -1;
        // Looks for the printed patch at this corner, with a small tolerance because node
        // positions are computed values.
        for (int32_t j = 0; j < cmyk.GetCols() && patch < 0; ++j)
            if (VhSubtractVectors(cmyk.GetColumn(j), corner).Norm() < 1e-9) patch = j;
        ASSERT_GE(patch, 0);
        // The interpolation also weighs neighbouring patches, so the node comes close to the
        // measurement without being equal to it.
        EXPECT_LT(DeltaE2000(node, lab.GetColumn(patch)), 1.0);
    }
}

TEST(VhColorLutTrafoTest, RangeFlagsKeepEveryNodeInsideTheWidenedRange)
{
    // Samples on a 5-step lattice reach the corners, the surface and the inside, so every stage
    // of the fit moves nodes; all targets lie far beyond the Lab range on the same side.
    VhMatrix cmy(3, 125, VhColorTypeCMY);
    VhMatrix lab(3, 125, VhColorTypeLab);
    for (int32_t j = 0; j < 125; ++j)
    {
        cmy(0, j) = 25.0 * (j / 25);
        cmy(1, j) = 25.0 * (j / 5 % 5);
        cmy(2, j) = 25.0 * (j % 5);
        // Neighbouring samples alternate between two targets, both out of range in each component.
        // The smaller excess in lightness is still 250 - 100 = 150.
        const bool even = j % 2 == 0;
        lab(0, j) = even ? 300.0 : 250.0;
        lab(1, j) = even ? -400.0 : -300.0;
        lab(2, j) = even ? 400.0 : 350.0;
    }
    struct Row
    {
        const char* name;
        int32_t flags;
        bool bounded;
        double margin;
    };
    // The margin is a share of the width of each component. With 5 % lightness may run from -5 to
    // 105 and a and b, 256 wide, from -140.8 to 140.8; with both flags the limits are -2.5 to
    // 102.5 and -134.4 to 134.4.
    const Row rows[] = {
        {"no range flag", 0, false, 0.0},
        {"nodes kept in the nominal range", VhColorLutKeepInRange, true, 0.0},
        {"colours limited, range widened by 5 %", VhColorLutLimitColors, true, 0.05},
        {"both, range widened by 2.5 %", VhColorLutLimitColors | VhColorLutKeepInRange, true,
         0.025},
    };
    const double nominalMin[] = {0.0, -128.0, -128.0};
    const double nominalMax[] = {100.0, 128.0, 128.0};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhObjectPtr<VhColorLutTrafo> table =
            ConstantTable(VhHyperSquareSimplexLinear, VhColorTypeCMY,
                          VhVector(3, VhColorTypeLab, 50.0, 0.0, 0.0), 3);
        // Learn returns the number of samples it was given, here the full lattice.
        EXPECT_EQ(table->Learn(cmy, lab, row.flags), 125);
        EXPECT_EQ(table->GetKind(), VhHyperSquareSimplexLinear);
        double worstOutside = 0.0;
        double leastOutside = 1e300;
        for (int32_t i = 0; i < table->GetNodeCount(); ++i)
        {
            const VhVector node = table->GetNodeValue(i);
            // The largest excess over the three components, or 0 for a node within its limits. The
            // worst node decides the bounded cases; the least one shows in the unbounded case that
            // no node stayed behind.
            double outside = 0.0;
            for (int32_t r = 0; r < 3; ++r)
            {
                const double width = nominalMax[r] - nominalMin[r];
                const double low = nominalMin[r] - row.margin * width;
                const double high = nominalMax[r] + row.margin * width;
                outside = std::max({outside, low - node[r], node[r] - high});
            }
            worstOutside = std::max(worstOutside, outside);
            leastOutside = std::min(leastOutside, outside);
        }
        if (row.bounded)
        {
            EXPECT_LE(worstOutside, 1e-9);
            for (int32_t r = 0; r < 3; ++r)
            {
                const double width = nominalMax[r] - nominalMin[r];
                // The table also has to report the limits it was held to, not merely obey them.
                EXPECT_DOUBLE_EQ(table->GetValueMin()[r], nominalMin[r] - row.margin * width);
                EXPECT_DOUBLE_EQ(table->GetValueMax()[r], nominalMax[r] + row.margin * width);
            }
        }
        else
        {
            // Every node is reached and follows the targets out of range.
            EXPECT_GT(leastOutside, 50.0);
        }
    }
}

// The recorder shows the course of a fit. Each stage admits one class of samples and holds the
// nodes of the classes fitted before it; the last stage admits all samples, and a closing call
// clears the masks.
TEST(VhColorLutTrafoTest, FitStagesFollowTheSourceClasses)
{
    using Masks = std::array<uint32_t, 3>;
    struct Row
    {
        const char* name;
        VhColorType srcType;
        int32_t neutrals;
        // Order of the values: sample mask, target mask, held nodes. In the staged rows the third
        // value collects the earlier classes, as in 96 = 32 | 64 and 192 = 64 | 128.
        Masks callerMasks;
        int32_t targets;
        std::vector<Masks> masks;
        // The number of passes over the samples. It is one less than the recorded masks in a
        // staged fit, because clearing the masks is recorded as well.
        int32_t passes;
        int32_t error;
    };
    // The neutral stage needs more than 10 neutral samples, so 10 and 11 lie on either side of the
    // limit. In the failing row the 19 targets do not match the 20 samples; the error arises after
    // the first masks were set, and they must still be cleared.
    const Row rows[] = {
        {"device source: corners, surface, inside",
         VhColorTypeCMY,
         3,
         {0, 0, 0},
         20,
         {{32, 0, 0}, {64, 0, 32}, {0, 0, 96}, {0, 0, 0}},
         3,
         0},
        {"CIE source with 11 neutrals: surface, neutrals, rest",
         VhColorTypeLab,
         11,
         {0, 0, 0},
         20,
         {{64, 0, 0}, {128, 0, 64}, {0, 0, 192}, {0, 0, 0}},
         3,
         0},
        {"CIE source with 10 neutrals: surface, rest",
         VhColorTypeLab,
         10,
         {0, 0, 0},
         20,
         {{64, 0, 0}, {0, 0, 64}, {0, 0, 0}},
         2,
         0},
        {"masks of the caller: one fit under them",
         VhColorTypeCMY,
         3,
         {0, 0, 32},
         20,
         {{0, 0, 32}},
         1,
         0},
        {"a failing stage leaves no masks behind",
         VhColorTypeCMY,
         3,
         {0, 0, 0},
         19,
         {{32, 0, 0}, {0, 0, 0}},
         0,
         VhDimMismatch},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhObjectPtr<MaskRecorder> table(new MaskRecorder, true);
        VhObjectPtr<VhTrafo> constant(
            new ConstantColorTrafo(row.srcType, VhVector(3, VhColorTypeCMY, 10.0, 20.0, 30.0)),
            true);
        table->SetTrafo(constant.Get(), VhRefArray<int32_t>(3, 3), VhTrafoLutTrafo::ModeTable);
        const Masks& caller = row.callerMasks;
        // Called only for masks that are not all zero, since the recorder would otherwise list an
        // extra entry. In the row with the caller's own masks this call is the single entry
        // expected, so Learn must neither stage the fit nor reset them.
        if (caller != Masks{0, 0, 0}) table->SetMasks(caller[0], caller[1], caller[2]);
        // The first samples are neutral (gray CMY, a* = b* = 0), the rest chromatic.
        VhMatrix src(3, 20, row.srcType);
        for (int32_t j = 0; j < 20; ++j)
        {
            const bool neutral = j < row.neutrals;
            // The first channel runs from 5 to 81. At j = 3 it equals the 17 of the second
            // channel, but the 23 of the third keeps that CMY sample chromatic.
            src(0, j) = 4.0 * j + 5.0;
            src(1, j) = neutral ? (row.srcType == VhColorTypeLab ? 0.0 : src(0, j)) : 17.0;
            src(2, j) = neutral ? (row.srcType == VhColorTypeLab ? 0.0 : src(0, j)) : 23.0;
        }
        const VhMatrix dst(3, row.targets, VhColorTypeCMY);
        if (row.error != 0)
            EXPECT_EQ(VhErrorCodeOf([&] { table->Learn(src, dst, 0); }), row.error);
        else
            EXPECT_EQ(table->Learn(src, dst, 0), 20);
        EXPECT_EQ(table->masks, row.masks);
        // No sample is offered in the failing row, so the mismatch must be noticed before the
        // first one is learned.
        EXPECT_EQ(table->samplesOffered, 20 * row.passes);
        EXPECT_EQ(table->GetKind(), VhHyperSquareSimplexLinear);
    }
}

// The neutrals are counted in pieces over the workers: eleven of them far apart in a large set
// still give the neutral stage, ten do not.
TEST(VhColorLutTrafoTest, NeutralStageCountsNeutralsSpreadOverALargeSet)
{
    using Masks = std::array<uint32_t, 3>;
    // Large enough for the count to be divided, with the neutrals so far apart that a single piece
    // does not see them all.
    constexpr int32_t count = 5000;
    for (const int32_t neutrals : {11, 10})
    {
        SCOPED_TRACE(neutrals);
        VhObjectPtr<MaskRecorder> table(new MaskRecorder, true);
        VhObjectPtr<VhTrafo> constant(
            new ConstantColorTrafo(VhColorTypeLab, VhVector(3, VhColorTypeCMY, 10.0, 20.0, 30.0)),
            true);
        table->SetTrafo(constant.Get(), VhRefArray<int32_t>(3, 3), VhTrafoLutTrafo::ModeTable);
        VhMatrix src(3, count, VhColorTypeLab);
        for (int32_t j = 0; j < count; ++j)
        {
            // Neutrals stand at 449, 899 and so on in steps of 450. The eleventh is at 4949, just
            // inside the 5000 samples; with ten the last one is at 4499.
            const bool neutral = j % 450 == 449 && j / 450 < neutrals;
            src(0, j) = 5.0 + 90.0 * j / count;
            src(1, j) = neutral ? 0.0 : 17.0;
            src(2, j) = neutral ? 0.0 : 23.0;
        }
        EXPECT_EQ(table->Learn(src, VhMatrix(3, count, VhColorTypeCMY), 0), count);
        // The same stages as for the small sets with 11 and 10 neutrals, so dividing the count
        // must not shift the limit.
        const std::vector<Masks> expected =
            neutrals == 11 ? std::vector<Masks>{{64, 0, 0}, {128, 0, 64}, {0, 0, 192}, {0, 0, 0}}
                           : std::vector<Masks>{{64, 0, 0}, {0, 0, 64}, {0, 0, 0}};
        EXPECT_EQ(table->masks, expected);
    }
}

// The first two masks select samples by their device value or their target, and the third holds
// nodes in place. Zero in both sample masks admits every sample.
TEST(VhColorLutTrafoTest, MasksChooseSamplesTargetsAndHeldNodes)
{
    // Node (i, j, k) of the 3-node CMY grid has the index 9 i + 3 j + k.
    struct Sample
    {
        double c, m, y;
        double l, a, b;
    };
    // The last sample lies at grid position (0.5, 1.5, 1). Its neighbours are i = 0 or 1, j = 1 or
    // 2 and k = 1, which gives 3 + 1 = 4, 6 + 1 = 7, 9 + 3 + 1 = 13 and 9 + 6 + 1 = 16.
    const Sample samples[] = {
        {100, 100, 100, 10, 0, 0}, // corner, neutral device value, neutral target: node 26
        {0, 50, 50, 60, 30, 30},   // surface: node 4
        {50, 50, 50, 40, 5, 5},    // inside, neutral device value, chromatic target: node 13
        {25, 75, 50, 70, 0, 0},    // inside, neutral target, between nodes 4, 7, 13 and 16
    };
    VhMatrix cmy(3, 4, VhColorTypeCMY);
    VhMatrix lab(3, 4, VhColorTypeLab);
    for (int32_t j = 0; j < 4; ++j)
    {
        const Sample& s = samples[j];
        cmy.SetColumn(j, VhVector(3, VhColorTypeCMY, s.c, s.m, s.y));
        lab.SetColumn(j, VhVector(3, VhColorTypeLab, s.l, s.a, s.b));
    }
    struct Row
    {
        const char* name;
        uint32_t sample, target, fixed;
        std::vector<int32_t> moved;
    };
    // A corner sample also counts as a surface sample, which is why node 26 moves in the second
    // row. With every sample admitted, nodes 4, 7, 13, 16 and 26 are reached; holding the surface
    // leaves only the centre node 13, and holding just the corners takes away 26.
    const Row rows[] = {
        {"corner samples", VhPatchAllAtEnds, 0, 0, {26}},
        {"surface samples", VhPatchSomeAtEnds, 0, 0, {4, 26}},
        {"neutral device values", VhPatchNeutral, 0, 0, {13, 26}},
        {"neutral targets", 0, VhPatchNeutral, 0, {4, 7, 13, 16, 26}},
        {"either mask admits a sample", VhPatchAllAtEnds, VhPatchNeutral, 0, {4, 7, 13, 16, 26}},
        {"every sample, the surface held", 0, 0, VhPatchAllAtEnds | VhPatchSomeAtEnds, {13}},
        {"every sample, the corners held", 0, 0, VhPatchAllAtEnds, {4, 7, 13, 16}},
    };
    // None of the targets equals this start colour, so a node that a sample reaches does move.
    const VhVector start(3, VhColorTypeLab, 50.0, 0.0, 0.0);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhObjectPtr<VhColorLutTrafo> table =
            ConstantTable(VhHyperSquareSimplexLinear, VhColorTypeCMY, start, 3);
        table->SetMasks(row.sample, row.target, row.fixed);
        table->Learn(cmy, lab, 0);
        // Nodes that no admitted sample reaches must keep their value exactly, hence the
        // comparison with zero and no tolerance.
        std::vector<int32_t> moved;
        for (int32_t i = 0; i < table->GetNodeCount(); ++i)
            if (VhSubtractVectors(table->GetNodeValue(i), start).Norm() > 0.0) moved.push_back(i);
        EXPECT_EQ(moved, row.moved);
        // A lone sample on a node sets it to its target.
        if (row.sample == VhPatchAllAtEnds && row.target == 0)
        {
            for (int32_t r = 0; r < 3; ++r)
                EXPECT_DOUBLE_EQ(table->GetNodeValue(26)[r], lab(r, 0));
        }
    }
}

TEST(VhColorLutTrafoTest, StagedFitPinsTheCornersToTheirSamples)
{
    // Corner samples of a CMY cube beside many inside samples that all want another colour: the
    // staged fit sets each corner node to its own sample and moves only the inside node; the
    // edge and face nodes, which no sample of their stage reaches, keep their start.
    std::mt19937 random(11);
    // The range stops 10 short of either end, so these samples belong to neither the corner nor
    // the surface stage.
    std::uniform_real_distribution<double> inside(10.0, 90.0);
    VhMatrix cmy(3, 8 + 60, VhColorTypeCMY);
    VhMatrix lab(3, 8 + 60, VhColorTypeLab);
    for (int32_t j = 0; j < 8; ++j)
    {
        // The bits of j are the channels at full tone, cyan being the highest. For j = 5 the
        // device value is (100, 0, 100) and its colour is Lab (45, 15, -10).
        cmy.SetColumn(j, VhVector(3, VhColorTypeCMY, 100.0 * (j >> 2), 100.0 * (j >> 1 & 1),
                                  100.0 * (j & 1)));
        lab.SetColumn(j, VhVector(3, VhColorTypeLab, 95.0 - 10.0 * j, 3.0 * j, -2.0 * j));
    }
    for (int32_t j = 8; j < cmy.GetCols(); ++j)
    {
        for (int32_t i = 0; i < 3; ++i)
            cmy(i, j) = inside(random);
        lab.SetColumn(j, VhVector(3, VhColorTypeLab, 20.0, 40.0, 40.0));
    }
    const VhVector start(3, VhColorTypeLab, 50.0, 0.0, 0.0);
    VhObjectPtr<VhColorLutTrafo> table =
        ConstantTable(VhHyperSquareSimplexLinear, VhColorTypeCMY, start, 3);
    table->Learn(cmy, lab, 0);
    for (int32_t i = 0; i < 27; ++i)
    {
        SCOPED_TRACE(i);
        // The grid position of the node along C, M and Y, each 0, 1 or 2.
        const int32_t digits[3] = {i / 9, i / 3 % 3, i % 3};
        const VhVector node = table->GetNodeValue(i);
        // Node 13 has the digits 1, 1, 1 and is the single node off the surface. The inside
        // samples all want Lab (20, 40, 40), so only the direction of its move is checked: darker,
        // and towards positive a.
        if (i == 13)
        {
            EXPECT_LT(node[0], 50.0);
            EXPECT_GT(node[1], 0.0);
            continue;
        }
        bool corner = true;
        int32_t cornerIndex = 0;
        for (int32_t d : digits)
        {
            corner = corner && d != 1;
            // Turns the digits of a corner into the index of its sample. Node 20 has the digits 2,
            // 0, 2, which become the bits 101 and so sample 5.
            cornerIndex = cornerIndex * 2 + d / 2;
        }
        // For nodes on edges and faces the expected colour is the start itself. The surface stage
        // has no samples there, and in the last stage they are held although inside samples lie
        // next to them.
        const VhVector expected = corner ? lab.GetColumn(cornerIndex) : start;
        for (int32_t r = 0; r < 3; ++r)
            EXPECT_DOUBLE_EQ(node[r], expected[r]);
    }
}

TEST(VhColorLutTrafoTest, FitWithoutSamplesChangesNothingAndUntypedRangesAreRefused)
{
    VhObjectPtr<VhColorLutTrafo> table =
        ConstantTable(VhHyperSquareSimplexLinear, VhColorTypeCMY,
                      VhVector(3, VhColorTypeLab, 50.0, 10.0, -10.0), 2);
    const std::vector<double> before = NodeValues(*table);
    // Despite the flag, a fit with no samples returns 0 and sets no value limits, as the empty
    // minimum below shows.
    EXPECT_EQ(table->Learn(VhMatrix(3, 0, VhColorTypeCMY), VhMatrix(3, 0, VhColorTypeLab),
                           VhColorLutLimitColors),
              0);
    EXPECT_EQ(NodeValues(*table), before);
    EXPECT_EQ(table->GetValueMin().GetSize(), 0);

    VhMatrix device(3, 1, VhColorTypeCMY);
    // Type 0 has no nominal range, so a range flag cannot be honoured. The refusal must come
    // before any node or the interpolation kind is changed.
    VhMatrix untyped(3, 1, 0);
    EXPECT_EQ(VhErrorCodeOf([&] { table->Learn(device, untyped, VhColorLutKeepInRange); }),
              VhWrongDataType);
    EXPECT_EQ(NodeValues(*table), before);
    EXPECT_EQ(table->GetKind(), VhHyperSquareSimplexLinear);
}

// The kinds of bad input have their own codes: unequal column counts, equal counts of zero, and a
// source without a type, for which no input range is known.
TEST(VhColorLutTrafoTest, BuilderRefusesMismatchedOrMissingSamples)
{
    VhMatrix cmy(3, 4, VhColorTypeCMY);
    EXPECT_EQ(VhErrorCodeOf(
                  [&]
                  { VhMakeColorLutTrafo(cmy, VhMatrix(3, 3, VhColorTypeLab), 0, 5, 0, nullptr); }),
              VhDimMismatch);
    EXPECT_EQ(VhErrorCodeOf(
                  [&]
                  {
                      VhMakeColorLutTrafo(VhMatrix(3, 0, VhColorTypeCMY),
                                          VhMatrix(3, 0, VhColorTypeLab), 0, 5, 0, nullptr);
                  }),
              VhArgErr);
    EXPECT_EQ(VhErrorCodeOf(
                  [&] {
                      VhMakeColorLutTrafo(VhMatrix(3, 4, 0), VhMatrix(3, 4, VhColorTypeLab), 0, 5,
                                          0, nullptr);
                  }),
              VhWrongDataType);
}

// Each pass fits a copy of the state and scores it against the samples; a pass with a higher score
// is undone and ends the refinement, while an equal or lower one stands.
TEST(VhColorLutTrafoTest, RefinementDropsAWorsePassAndKeepsAnEqualOne)
{
    struct Sample
    {
        double gray;
        double target;
        int32_t copies;
    };
    struct Row
    {
        const char* name;
        std::vector<Sample> samples;
        std::vector<double> nodes;
        // Three passes are asked for. If all are kept, the reports are 0, 1/3, 2/3 and 1; when the
        // first is dropped the refinement stops and goes from 0 straight to 1.
        std::vector<double> progress;
    };
    // On a 3-node gray grid the end nodes are corners, which the inside stage holds. Ten exact
    // samples at the middle node outweigh one far miss at a quarter: a fit moves the middle node
    // by 50 / 10.5, which raises the error score.
    const Row rows[] = {
        {"a worse pass is dropped", {{50, 0, 10}, {25, 100, 1}}, {0, 0, 0}, {0, 1}},
        {"an equal pass is kept", {{0, 0, 1}, {100, 0, 1}}, {0, 0, 0}, {0, 1.0 / 3, 2.0 / 3, 1}},
        {"a better pass is taken", {{50, 100, 1}}, {0, 100, 0}, {0, 1.0 / 3, 2.0 / 3, 1}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // The matrices start without columns and grow by one for each copy, so copies act as the
        // weight of a sample.
        VhMatrix device(1, 0, VhColorTypeGray);
        VhMatrix measured(1, 0, VhColorTypeGray);
        for (const Sample& s : row.samples)
            for (int32_t c = 0; c < s.copies; ++c)
            {
                AppendColumn(device, Gray(s.gray));
                AppendColumn(measured, Gray(s.target));
            }
        VhObjectPtr<VhColorLutTrafo> table =
            ConstantTable(VhHyperSquareMultilinear, VhColorTypeGray, Gray(0.0), 3);
        ProgressRecorder progress;
        // In the equal case both samples sit on the end nodes and already match, so each pass
        // changes nothing and the score stays at 0.
        VhRefineColorLut(table.Get(), device, measured, 3, 0, &progress);
        EXPECT_EQ(NodeValues(*table), row.nodes);
        ASSERT_EQ(progress.fractions.size(), row.progress.size());
        for (size_t i = 0; i < row.progress.size(); ++i)
            EXPECT_NEAR(progress.fractions[i], row.progress[i], 1e-12);
    }

    // The worse case really is worse: one fit alone, scored by hand.
    VhObjectPtr<VhColorLutTrafo> fitted =
        ConstantTable(VhHyperSquareMultilinear, VhColorTypeGray, Gray(0.0), 3);
    // The same samples as in the row with the worse pass, now fitted once with no check that could
    // undo it.
    VhMatrix device(1, 11, VhColorTypeGray);
    VhMatrix measured(1, 11, VhColorTypeGray);
    for (int32_t j = 0; j < 11; ++j)
    {
        device(0, j) = j < 10 ? 50.0 : 25.0;
        measured(0, j) = j < 10 ? 0.0 : 100.0;
    }
    fitted->Learn(device, measured, 0);
    // The far sample lies halfway between two nodes and pulls the middle one with weight 0.5: 0.5
    // * 100 / (10 * 1 + 0.5), about 4.76.
    const double shift = 50.0 / 10.5;
    EXPECT_EQ(fitted->GetNodeValue(0)[0], 0.0);
    EXPECT_NEAR(fitted->GetNodeValue(1)[0], shift, 1e-9);
    EXPECT_EQ(fitted->GetNodeValue(2)[0], 0.0);
    // Combines the mean and the largest error, and equals the square of the average of their
    // square roots. A fit can therefore score worse although its largest error fell.
    const auto score = [](double mean, double max)
    { return 0.25 * (mean + max) + 0.5 * std::sqrt(mean * max); };
    // After the fit the ten exact samples are off by 4.76 and the far one by 97.62, which scores
    // about 45.7. Before it the mean is 9.09 and the maximum 100, about 42.3.
    EXPECT_GT(score((10 * shift + 100 - shift / 2) / 11, 100 - shift / 2),
              score(100.0 / 11, 100.0));
}

// Two device values cannot be paired with three colours. The error must come before any fitting,
// so the nodes still hold their start value of 0.
TEST(VhColorLutTrafoTest, RefinementOfMoreColoursThanDeviceValuesIsAnError)
{
    VhObjectPtr<VhColorLutTrafo> table =
        ConstantTable(VhHyperSquareMultilinear, VhColorTypeGray, Gray(0.0), 3);
    EXPECT_EQ(VhErrorCodeOf(
                  [&]
                  {
                      VhRefineColorLut(table.Get(), VhMatrix(1, 2, VhColorTypeGray),
                                       VhMatrix(1, 3, VhColorTypeGray), 1, 0, nullptr);
                  }),
              VhDimMismatch);
    EXPECT_EQ(NodeValues(*table), (std::vector<double>{0, 0, 0}));
}

TEST(VhColorLutTrafoTest, Fogra29TableFitsHeldOutPatches)
{
    // The two parts add up to the 1485 patches of the chart. The held part takes no part in the
    // fit and so shows how the table does between its samples.
    const Fogra29Split split = ReadFogra29Split();
    ASSERT_EQ(split.heldDevice.GetCols(), 167);
    ASSERT_EQ(split.fitDevice.GetCols(), 1318);
    const VhMatrix &fitDevice = split.fitDevice, &fitLab = split.fitLab;
    const VhMatrix &heldDevice = split.heldDevice, &heldLab = split.heldLab;

    ProgressRecorder progress;
    const auto start = std::chrono::steady_clock::now();
    VhObjectPtr<VhColorLutTrafo> table(
        VhMakeColorLutTrafo(fitDevice, fitLab, 0, 17, VhLearnClipShares, &progress), true);
    // The time is printed for information only; no check depends on the speed of the machine.
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The same sizes as the growth rule gives for a device grid up to 17, now seen through the
    // reports of a real build.
    EXPECT_EQ(SizesSeen(progress, 17), (std::vector<int32_t>{2, 3, 4, 5, 6, 7, 8, 10, 12, 15, 17}));

    const DeltaStatistics own = DeltaE2000Of(*table, fitDevice, fitLab);
    const DeltaStatistics other = DeltaE2000Of(*table, heldDevice, heldLab);
    std::printf("FOGRA29L 17-grid table (%.1f s): own dE2000 mean %.2f p95 %.2f max %.2f; "
                "held out mean %.2f p95 %.2f max %.2f\n",
                seconds, own.mean, own.p95, own.max, other.mean, other.p95, other.max);
    // Stored with the test result, so the figures can be followed even while the limits hold.
    RecordProperty("HeldOutMeanDeltaE2000", std::to_string(other.mean));
    RecordProperty("HeldOutMaxDeltaE2000", std::to_string(other.max));
    // Wiring gates only: a table that misses the data misses by tens.
    EXPECT_LT(other.mean, 2.0);
    EXPECT_LT(other.max, 8.0);
    EXPECT_LT(own.mean, 2.0);
}

// The builder samples its tables and scores its fits in pieces over every processor; the table
// must not depend on how many there are.
TEST(VhColorLutTrafoTest, BuilderGivesTheSameNodesOnOneProcessorAsOnAll)
{
    VhMatrix cmyk, lab;
    ReadTi3("/usr/share/color/icc/FOGRA29L.ti3", cmyk, lab);
    struct Row
    {
        const char* name;
        bool cieSource;
        int32_t finalGrid;
    };
    // Both directions are built, since they differ in interpolation kind, in starting size and in
    // the number of source channels.
    const Row rows[] = {
        {"device source", false, 9},
        {"CIE source", true, 11},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const VhMatrix& device = row.cieSource ? lab : cmyk;
        const VhMatrix& measured = row.cieSource ? cmyk : lab;
        // Both tables come from this one function, so the number of processors is the only thing
        // that differs between them.
        const auto build = [&]
        {
            return VhObjectPtr<VhColorLutTrafo>(
                VhMakeColorLutTrafo(device, measured, 0, row.finalGrid,
                                    VhLearnWeightedMean | VhColorLutLimitColors, nullptr),
                true);
        };
        VhObjectPtr<VhColorLutTrafo> alone;
        {
            // The pin applies to this block alone; the second build has to stay outside it to use
            // all processors.
            const VhTestOneProcessor pinned;
            // If the pin had no effect, both builds would run alike and the comparison would prove
            // nothing.
            ASSERT_EQ(VhProcessorCount(), 1);
            alone = build();
        }
        const VhObjectPtr<VhColorLutTrafo> split = build();
        ASSERT_EQ(split->GetNodeCount(), alone->GetNodeCount());
        // A very small table might be handled in one piece and show no influence of the division.
        // The grids here have 9^4 = 6561 and 11^3 = 1331 nodes.
        ASSERT_GT(split->GetNodeCount(), 2 * 32);
        // Differences are counted, so a failure gives one number and not a message for each of
        // thousands of nodes.
        int32_t differing = 0;
        for (int32_t i = 0; i < split->GetNodeCount(); ++i)
            if (VhVectorsDiffer(split->GetNodeValue(i), alone->GetNodeValue(i))) ++differing;
        EXPECT_EQ(differing, 0);
    }
}
