#include "VhChainTools.h"

#include "VhColorDifference.h"
#include "VhColorSeparation.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhGamutMapping.h"
#include "VhInvColorTrafo.h"
#include "VhInverseBuilders.h"
#include "VhLUTSmoothing.h"
#include "VhLinkGenericTrafo.h"
#include "VhObjectPtr.h"
#include "VhPlainInverse.h"
#include "VhProgress.h"
#include "VhTestSupport.h"
#include "VhTrafo.h"
#include "VhTrafoList.h"
#include "VhTrafoTools.h"
#include "../VhColor/VhColorTestTools.h"
#include "../VhDeviceModels/VhInverseTestModels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
// Records the colours it is applied to; adds lift to L* of the colour equal to spike.
class RecordingTrafo : public VhTrafo
{
public:
    int32_t GetSrcDim() const override { return 3; }
    int32_t GetDstDim(int32_t) const override { return 3; }
    VhColorType GetSrcType() const override { return VhColorTypeLab; }
    VhColorType GetDstType(VhColorType) const override { return VhColorTypeLab; }
    VhVector Apply(const VhVector& in) override
    {
        seen.push_back(in);
        VhVector out(3, VhColorTypeLab, in[0], in[1], in[2]);
        if (spike.GetSize() && VhColorDifference().Difference(in, spike) < 1e-9) out[0] += lift;
        return out;
    }

    std::vector<VhVector> seen;
    VhVector spike;
    double lift = 0.0;
};

// A grey ramp of L* from 0 to 100 with n colours.
VhMatrix GreyPath(int32_t n)
{
    VhMatrix path(3, n, VhColorTypeLab);
    for (int32_t j = 0; j < n; ++j)
        path(0, j) = 100.0 * j / (n - 1);
    return path;
}

// The members of a list, nested lists opened, by class name.
std::vector<std::string> ClassNames(VhTrafoList& list)
{
    std::vector<std::string> names;
    for (int32_t i = 0; i < list.GetCount(); ++i)
        names.push_back(list.GetAt(i)->ClassName());
    return names;
}

// Lab to Lab: a* moved by 5.
class LabOffset : public VhTrafo
{
public:
    int32_t GetSrcDim() const override { return 3; }
    int32_t GetDstDim(int32_t) const override { return 3; }
    VhColorType GetSrcType() const override { return VhColorTypeLab; }
    VhColorType GetDstType(VhColorType) const override { return VhColorTypeLab; }
    VhVector Apply(const VhVector& in) override
    {
        VhVector out(3, VhColorTypeLab, in[0], in[1] + 5.0, in[2]);
        return out;
    }
};

// Cancels at the first report: reports are throttled by the clock, so only the first one comes
// on every machine, however fast.
class FailingProgress : public VhProgressEx
{
public:
    void SetProgress(double) override { VH_THROW_MSG(VhCancel, "stopped"); }
};
} // namespace

TEST(VhChainToolsTest, ShortPathsAndMissingChains)
{
    RecordingTrafo chain;
    EXPECT_EQ(VhErrorCodeOf([] { VhApplyAlongPath(nullptr, GreyPath(5)); }), VhArgErr);
    for (int32_t n : {0, 1, 2})
    {
        SCOPED_TRACE(n);
        const VhMatrix path = n == 0   ? VhMatrix(3, 0, VhColorTypeLab)
                              : n == 1 ? Columns(VhColorTypeLab, 3, {{50, 10, -10}})
                                       : GreyPath(n);
        chain.seen.clear();
        const VhMatrix out = VhApplyAlongPath(&chain, path);
        EXPECT_EQ(out.GetCols(), n);
        EXPECT_EQ(int32_t(chain.seen.size()), n);
        for (int32_t j = 0; j < n; ++j)
            EXPECT_EQ(Patch(out, j), Patch(path, j));
    }
}

// Results of no colour type are bounded as they are.
TEST(VhChainToolsTest, UntypedResults)
{
    VhSetDimTypeTrafo untyped(3, 0);
    const VhMatrix path = GreyPath(5);
    const VhMatrix out = VhApplyAlongPath(&untyped, path);
    EXPECT_EQ(out.GetType(), 0);
    for (int32_t j = 0; j < 5; ++j)
        EXPECT_EQ(Patch(out, j), Patch(path, j));
}

// Four colours are resampled to five and evaluated ends first, then the middle, then the quarter
// points; the five results are resampled back to four.
TEST(VhChainToolsTest, BisectionOrder)
{
    VhMatrix path = Columns(VhColorTypeLab, 3, {{10, 5, 0}, {30, 0, 5}, {60, -5, 0}, {90, 0, -5}});
    RecordingTrafo chain;
    const VhMatrix out = VhApplyAlongPath(&chain, path);
    const VhMatrix five = VhResampleMatrixRows(path, 5);
    ASSERT_EQ(chain.seen.size(), 5u);
    const int32_t order[] = {0, 4, 2, 1, 3};
    for (int32_t k = 0; k < 5; ++k)
        ExpectNear(chain.seen[size_t(k)], five.GetColumn(order[k]), 1e-12);
    ASSERT_EQ(out.GetCols(), 4);
    EXPECT_EQ(out.GetType(), VhColorTypeLab);
    // The chain passes these colours through: the result is the five colours resampled to four.
    const VhMatrix back = VhResampleMatrixRows(five, 4);
    for (int32_t j = 0; j < 4; ++j)
        ExpectNear(out.GetColumn(j), back.GetColumn(j), 1e-9);
}

// Without an inverse the bounds act on the chain's results: a jump of 30 in L* at one colour of a
// grey ramp is held to the range its neighbours predict, where a run colour by colour keeps it.
TEST(VhChainToolsTest, JumpsAreHeldToTheirNeighbours)
{
    const VhMatrix path = GreyPath(9);
    // Column 3 is a quarter point: neighbours 25 and 50, outer ones 12.5 and 62.5, tolerance
    // 100 x 0.005 x 100 / 8 = 6.25: the bounds are 23.5 and 51.5 (the product of the distances to
    // both neighbours at most 6.25^2).
    RecordingTrafo chain;
    chain.spike = path.GetColumn(3);
    chain.lift = 30.0;
    EXPECT_NEAR(chain.ApplyMatrix(path)(0, 3), 67.5, 1e-9);
    const VhMatrix out = VhApplyAlongPath(&chain, path);
    EXPECT_NEAR(out(0, 3), (75.0 + std::sqrt(25.0 * 25.0 + 4 * 6.25 * 6.25)) / 2, 1e-9);
    for (int32_t j : {0, 1, 2, 4, 5, 6, 7, 8})
        EXPECT_NEAR(out(0, j), path(0, j), 1e-9) << j;
}

// Lab to CMYK through the separation inverse of the CMYK solids model, along the colours of a
// straight line of CMY values: the device values come back continuous and within the inverse's
// error of the colours, as from a run colour by colour; the inverse's limit function and start
// value are back as they were.
TEST(VhChainToolsTest, InverseChainAlongAPath)
{
    VhObjectPtr<VhTrafoList> model(NewCMYKSolidsModel(), true);
    VhObjectPtr<VhColorSeparationBase> separation(
        new VhColorSeparationBase(VhColorTypeCMY, VhColorTypeCMYK), true);
    VhObjectPtr<VhTrafoList> chain(
        VhBuildSeparationInverse(model.Get(), -1, separation.Get(), nullptr), true);
    auto* inverse = static_cast<VhInvColorTrafo*>(
        VhFindTrafoOfClass(chain.Get(), "VhInvColorTrafo")->CastTo("VhInvColorTrafo"));
    VhObjectPtr<VhLimitVectorFunc> ownLimit(new VhLimitVectorFunc, true);
    inverse->SetLimitFunction(ownLimit.Get(), false);
    const VhVector ownStart = Vec(VhColorTypeCMY, {50, 50, 50});
    inverse->SetStartValue(ownStart);

    const int32_t n = 21;
    const VhVector from = Vec(VhColorTypeCMY, {90, 10, 20});
    const VhVector to = Vec(VhColorTypeCMY, {15, 80, 60});
    VhMatrix path(3, n, VhColorTypeLab);
    VhMatrix devices(4, n, VhColorTypeCMYK);
    for (int32_t j = 0; j < n; ++j)
    {
        const double t = double(j) / (n - 1);
        const VhVector cmy = VhAddVectors(VhScaleVector(1 - t, from), VhScaleVector(t, to));
        VhVector cmyk;
        separation->CMYToCMYK(cmyk, cmy);
        devices.SetColumn(j, cmyk);
        path.SetColumn(j, VhConvertColor(VhColorTypeLab, model->Apply(cmyk)));
    }

    const VhMatrix along = VhApplyAlongPath(chain.Get(), path);
    EXPECT_EQ(inverse->GetLimitFunction(), ownLimit.Get());
    ExpectNear(inverse->GetExplicitStartValue(), ownStart, 0);
    ASSERT_EQ(along.GetCols(), n);
    EXPECT_EQ(along.GetType(), VhColorTypeCMYK);

    inverse->SetStartValue(VhVector());
    const VhMatrix single = chain->ApplyMatrix(path);
    VhColorDifference de;
    // The largest change of slope between neighbouring device values.
    const auto bend = [n](const VhMatrix& m)
    {
        double worst = 0.0;
        for (int32_t j = 1; j < n - 1; ++j)
            for (int32_t c = 0; c < 4; ++c)
                worst = std::max(worst, std::abs(m(c, j - 1) - 2 * m(c, j) + m(c, j + 1)));
        return worst;
    };
    double worstAlong = 0, worstSingle = 0, worstDevice = 0;
    for (int32_t j = 0; j < n; ++j)
    {
        worstAlong = std::max(worstAlong,
                              de.Difference(path.GetColumn(j), model->Apply(along.GetColumn(j))));
        worstSingle = std::max(worstSingle,
                               de.Difference(path.GetColumn(j), model->Apply(single.GetColumn(j))));
        for (int32_t c = 0; c < 4; ++c)
            worstDevice = std::max(worstDevice, std::abs(along(c, j) - devices(c, j)));
    }
    std::printf("along the path: worst dE %.3f (colour by colour %.3f), worst device difference "
                "%.3f, bend %.3f (colour by colour %.3f, the line's own %.3f)\n",
                worstAlong, worstSingle, worstDevice, bend(along), bend(single), bend(devices));
    EXPECT_LE(worstAlong, std::max(1.0, 1.5 * worstSingle));
    EXPECT_LE(bend(along), bend(devices) + 1.0);
}

TEST(VhChainToolsTest, LinkKindsAndChainsLeftAlone)
{
    VhObjectPtr<VhTrafoList> chain(new VhTrafoList, true);
    chain->Append(new VhDefaultColorTrafo(VhColorTypeLab, VhColorTypeLab), true);
    for (int32_t kind : {-1, 3})
        EXPECT_EQ(VhErrorCodeOf([&] { VhLinkChainThroughInverse(chain.Get(), 9, kind, nullptr); }),
                  VhArgErr);
    VhLinkChainThroughInverse(nullptr, 9, 0, nullptr);
    VhTrafo* only = chain->GetAt(0);
    VhLinkChainThroughInverse(chain.Get(), 9, 0, nullptr);
    ASSERT_EQ(chain->GetCount(), 1);
    EXPECT_EQ(chain->GetAt(0), only);
}

// [offset, [plain inverse of the solids model], scale]: the front up to the inverse becomes a link
// that the chain's recorded input feeds, the offset still runs before it and the scale follows.
TEST(VhChainToolsTest, FrontBecomesALink)
{
    VhObjectPtr<VhTrafoList> model(new VhTrafoList, true);
    model->Append(new VhSolidsCMYModel, true);
    VhObjectPtr<VhTrafoList> inverseList(VhBuildPlainInverse(model.Get(), -1), true);
    VhMatrix half(3, 3, VhColorTypeCMY);
    half.SetValues(3, 3, 0.5, 0.0, 0.0, 0.0, 0.5, 0.0, 0.0, 0.0, 0.5);

    const std::vector<VhVector> colours = {
        Vec(VhColorTypeLab, {60, -20, -30}), Vec(VhColorTypeLab, {45, 40, 10}),
        Vec(VhColorTypeLab, {80, -5, 50}), Vec(VhColorTypeLab, {35, 5, -5})};
    struct Row
    {
        int32_t kind, quality, grid;
        double tolerance; // DeltaE of the chain's colours before and after
    };
    // Kind 1 pulls every node towards its neighbours, which bends the coarse grid's curves; kind 2
    // solves the 9-point grid and refines it to 33.
    const Row rows[] = {{0, 9, 9, 3.5}, {1, 9, 9, 6.0}, {2, -1, 33, 2.5}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.kind);
        VhObjectPtr<VhTrafoList> chain(new VhTrafoList, true);
        chain->Append(new LabOffset, true);
        chain->Append(inverseList.Get(), false);
        chain->Append(new VhMatrixTrafo(half), true);
        std::vector<VhVector> before;
        for (const VhVector& colour : colours)
            before.push_back(chain->Apply(colour));
        const int32_t inverseMembers = inverseList->GetCount();
        int32_t afterInverse = inverseMembers - 1;
        while (!inverseList->GetAt(afterInverse)->CastTo("VhInvColorTrafo"))
            --afterInverse;
        afterInverse = inverseMembers - 1 - afterInverse;

        VhLinkChainThroughInverse(chain.Get(), row.quality, row.kind, nullptr);
        const std::vector<std::string> names = ClassNames(*chain);
        // Converter, setter, the offset and the inverse's members before the search, user, link,
        // the members after the search, the scale.
        ASSERT_EQ(int32_t(names.size()),
                  2 + 1 + (inverseMembers - 1 - afterInverse) + 2 + afterInverse + 1);
        EXPECT_NE(dynamic_cast<VhDefaultColorTrafo*>(chain->GetAt(0)), nullptr);
        EXPECT_EQ(chain->GetAt(0)->GetSrcType(), VhColorTypeLab);
        auto* setter = dynamic_cast<VhSetRefVectorTrafo*>(chain->GetAt(1));
        ASSERT_NE(setter, nullptr);
        const int32_t userAt = 3 + (inverseMembers - 1 - afterInverse);
        EXPECT_EQ(setter->GetRefTrafo(), chain->GetAt(userAt));
        EXPECT_NE(dynamic_cast<VhUseRefVectorTrafo*>(chain->GetAt(userAt)), nullptr);
        auto* link = static_cast<VhLinkGenericTrafo*>(
            chain->GetAt(userAt + 1)->CastTo("VhLinkGenericTrafo"));
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->GetSrcType(), VhColorTypeLab);
        EXPECT_EQ(link->GetGridSize(0), row.grid);
        EXPECT_EQ(VhFindTrafoOfClass(chain.Get(), "VhInvColorTrafo"), nullptr);
        double worst = 0.0;
        VhObjectPtr<VhTrafoList> front(new VhTrafoList, true);
        front->Append(new LabOffset, true);
        front->Append(inverseList.Get(), false);
        VhLinkGenericTrafo direct;
        direct.LinkTrafo(front.Get(), row.quality, nullptr);
        for (size_t k = 0; k < colours.size(); ++k)
        {
            const VhVector after = chain->Apply(colours[k]);
            EXPECT_EQ(after.GetType(), VhColorTypeCMY);
            // The link takes the chain's input, not what the offset made of it.
            ExpectNear(after, VhScaleVector(0.5, link->Apply(colours[k])), 1e-12);
            // A plain link is the front's link; the searches of its nodes may start elsewhere, so
            // they agree to a few 16-bit steps.
            if (row.kind == 0) ExpectNear(link->Apply(colours[k]), direct.Apply(colours[k]), 0.05);
            worst = std::max(
                worst, VhColorDifference().Difference(model->Apply(VhScaleVector(2.0, after)),
                                                      model->Apply(VhScaleVector(2.0, before[k]))));
        }
        std::printf("kind %d: worst dE %.3f\n", row.kind, worst);
        EXPECT_LE(worst, row.tolerance);
    }
}

// Kind 1 averages the link's nodes: its nodes are those of the plain link smoothed with threshold
// 0. A link that fails to build leaves the chain as it was.
TEST(VhChainToolsTest, AveragedLinksAndFailures)
{
    VhObjectPtr<VhTrafoList> model(new VhTrafoList, true);
    model->Append(new VhSolidsCMYModel, true);
    VhObjectPtr<VhTrafoList> inverseList(VhBuildPlainInverse(model.Get(), -1), true);
    const auto linkOf = [&](int32_t kind)
    {
        VhObjectPtr<VhTrafoList> chain(new VhTrafoList, true);
        chain->Append(inverseList.Get(), false);
        VhLinkChainThroughInverse(chain.Get(), 9, kind, nullptr);
        VhTrafo* found = VhFindTrafoOfClass(chain.Get(), "VhLinkGenericTrafo");
        return VhObjectPtr<VhLinkGenericTrafo>(
            static_cast<VhLinkGenericTrafo*>(found->CastTo("VhLinkGenericTrafo")));
    };
    VhObjectPtr<VhLinkGenericTrafo> plain = linkOf(0);
    VhObjectPtr<VhLinkGenericTrafo> averaged = linkOf(1);
    VhSmoothLUT(plain.Get(), 0, 0.0);
    ASSERT_EQ(plain->GetNodeCount(), averaged->GetNodeCount());
    for (int32_t node = 0; node < plain->GetNodeCount(); ++node)
        ExpectNear(averaged->GetNodeValue(node), plain->GetNodeValue(node), 0.02);

    VhObjectPtr<VhTrafoList> chain(new VhTrafoList, true);
    chain->Append(inverseList.Get(), false);
    FailingProgress progress;
    EXPECT_EQ(VhErrorCodeOf([&] { VhLinkChainThroughInverse(chain.Get(), 9, 0, &progress); }),
              VhCancel);
    ASSERT_EQ(chain->GetCount(), 1);
    EXPECT_EQ(chain->GetAt(0), inverseList.Get());
}

// Round trips through the solids model, one per worker with a model and an inverse of its own: the
// first chain gets the link a single chain gets, node for node, and the others stay as they were.
TEST(VhChainToolsTest, WorkersChainsLinkAsOneChain)
{
    VhInverseSample sample;
    const auto roundTrip = [&]
    {
        VhObjectPtr<VhTrafoList> model(new VhTrafoList, true);
        model->Append(new VhSolidsCMYModel, true);
        VhObjectPtr<VhTrafoList> inverse(VhBuildPlainInverse(model.Get(), -1, &sample), true);
        return VhObjectPtr<VhTrafoList>(new VhTrafoList(model.Get(), inverse.Get()), true);
    };
    const auto linkIn = [](VhTrafoList& chain)
    {
        VhTrafo* found = VhFindTrafoOfClass(&chain, "VhLinkGenericTrafo");
        return found ? static_cast<VhLinkGenericTrafo*>(found->CastTo("VhLinkGenericTrafo"))
                     : nullptr;
    };
    for (int32_t kind : {0, 1, 2})
    {
        SCOPED_TRACE(kind);
        VhObjectPtr<VhTrafoList> alone = roundTrip();
        VhLinkChainThroughInverse(alone.Get(), 9, kind, nullptr);
        std::vector<VhObjectPtr<VhTrafoList>> chains;
        for (int32_t w = 0; w < 3; ++w)
            chains.push_back(roundTrip());
        VhLinkChainThroughInverse(chains, 9, kind, nullptr);

        VhLinkGenericTrafo* single = linkIn(*alone);
        VhLinkGenericTrafo* split = linkIn(*chains.front());
        ASSERT_NE(single, nullptr);
        ASSERT_NE(split, nullptr);
        ASSERT_EQ(split->GetNodeCount(), single->GetNodeCount());
        for (int32_t node = 0; node < single->GetNodeCount(); ++node)
        {
            const VhVector a = split->GetNodeValue(node), b = single->GetNodeValue(node);
            ASSERT_EQ(a.GetSize(), b.GetSize());
            for (int32_t c = 0; c < a.GetSize(); ++c)
                ASSERT_EQ(a.GetValue(c), b.GetValue(c)) << "node " << node << " channel " << c;
        }
        for (size_t w = 1; w < chains.size(); ++w)
        {
            EXPECT_EQ(chains[w]->GetCount(), 2);
            EXPECT_NE(VhFindTrafoOfClass(chains[w].Get(), "VhInvColorTrafo"), nullptr);
        }
    }
}

namespace
{
VhInvColorTrafo* InverseOf(VhTrafo& chain)
{
    return static_cast<VhInvColorTrafo*>(
        VhFindTrafoOfClass(&chain, "VhInvColorTrafo")->CastTo("VhInvColorTrafo"));
}
} // namespace

// Each level's midpoints over the workers, each through an inverse of its own that searched other
// colours before: the device values are those of the first chain alone, to the bit, and every
// inverse has its limit function back.
TEST(VhChainToolsTest, PathOverTheWorkersIsThePathOfTheFirstChain)
{
    VhObjectPtr<VhTrafoList> model(NewCMYKSolidsModel(), true);
    VhObjectPtr<VhColorSeparationBase> separation(
        new VhColorSeparationBase(VhColorTypeCMY, VhColorTypeCMYK), true);
    const auto inverseChain = [&]
    {
        return VhObjectPtr<VhTrafo>(
            VhBuildSeparationInverse(model.Get(), -1, separation.Get(), nullptr), true);
    };
    // Down the grey axis to L* 0, beyond the model's black: the darkest searches end where a
    // step no longer gains, so they depend on the start step.
    const VhMatrix path = GreyPath(33);
    const VhObjectPtr<VhTrafo> alone = inverseChain();
    const VhMatrix expected = VhApplyAlongPath(alone.Get(), path);

    std::vector<VhObjectPtr<VhTrafo>> chains{inverseChain()};
    for (int32_t w = 1; w < 6; ++w)
    {
        chains.push_back(inverseChain());
        // A history of its own: another colour, and the start step another search left.
        chains.back()->Apply(Vec(VhColorTypeLab, {70.0 + w, 0.0, 0.0}));
        InverseOf(*chains.back())->SetStartStep(0.37 * w);
    }
    const VhMatrix divided = VhApplyAlongPath(chains, path);
    ASSERT_EQ(divided.GetCols(), expected.GetCols());
    for (int32_t j = 0; j < expected.GetCols(); ++j)
        for (int32_t c = 0; c < expected.GetRows(); ++c)
            ASSERT_EQ(divided(c, j), expected(c, j)) << "colour " << j;
    for (const VhObjectPtr<VhTrafo>& chain : chains)
        EXPECT_EQ(InverseOf(*chain)->GetLimitFunction(), nullptr);
    EXPECT_EQ(VhErrorCodeOf([&] { VhApplyAlongPath({chains.front(), {}}, path); }), VhArgErr);
}
