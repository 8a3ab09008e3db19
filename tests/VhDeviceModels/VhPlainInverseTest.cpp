#include "VhPlainInverse.h"

#include "VhColorSeparation.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhInvColorTrafo.h"
#include "VhInverseTestModels.h"
#include "VhLinkGenericTrafo.h"
#include "VhMultvEradeGeneration.h"
#include "VhObjectPtr.h"
#include "VhTestChartGenerators.h"
#include "VhTestSupport.h"
#include "VhThread.h"
#include "VhTrafoList.h"
#include "../VhColor/VhColorTestTools.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
VhInvColorTrafo* InverseOf(VhTrafoList& list)
{
    for (int32_t i = 0; i < list.GetCount(); ++i)
        if (auto* inverse = static_cast<VhInvColorTrafo*>(list.GetAt(i)->CastTo("VhInvColorTrafo")))
            return inverse;
    return nullptr;
}

// Random device values through the model and back: the share within the error limit, and every
// remaining error is the metric of the result's colour on the sampled model. With feed, the
// random values are of its source type and reach the model through it; fidelity bounds the
// difference between the sampled model and the model.
void ExpectRoundTrips(VhTrafoList& inverseList, VhTrafo& model, VhColorType device,
                      VhTrafo* feed = nullptr, double fidelity = 1.5)
{
    VhInvColorTrafo* inverse = InverseOf(inverseList);
    ASSERT_NE(inverse, nullptr);
    VhTrafo* sampled = inverse->GetRefTrafo();
    const int32_t count = 300;
    int32_t reached = 0;
    for (int32_t seed = 1; seed <= count; ++seed)
    {
        VhVector d;
        VhMakeRandomColor(d, feed ? feed->GetSrcType() : device, seed, 400);
        const VhVector target = model.Apply(feed ? feed->Apply(d) : d);
        const VhVector out = inverseList.Apply(target);
        ASSERT_EQ(out.GetType(), device);
        if (inverse->GetError() <= 0.1) ++reached;
        VhVector result, kept;
        inverse->GetResult(result);
        inverse->GetTarget(kept);
        ASSERT_NEAR(
            inverse->GetError(),
            VhColorDifference(inverse->GetMetric()).Difference(kept, sampled->Apply(result)), 1e-9);
        // The sampled model stays close to the model itself.
        EXPECT_LT(VhColorDifference().Difference(target, model.Apply(out)), fidelity)
            << "seed " << seed;
    }
    EXPECT_GE(reached, count * 99 / 100);
}
} // namespace

TEST(VhPlainInverseTest, RGBListGivesConverterInverseConverter)
{
    VhObjectPtr<VhTrafoList> forward(new VhTrafoList, true);
    forward->Append(new VhDefaultColorTrafo(VhColorTypeRGB, VhColorTypeLab), true);
    for (VhTrafoList* built :
         {VhBuildPlainInverse(forward.Get(), VhColorDifference::E2000),
          VhBuildSeparationInverse(forward.Get(), VhColorDifference::E2000, nullptr, nullptr)})
    {
        VhObjectPtr<VhTrafoList> inverseList(built, true);
        ASSERT_EQ(inverseList->GetCount(), 3);
        EXPECT_NE(inverseList->GetAt(1)->CastTo("VhInvColorTrafoEx"), nullptr);
        auto* inverse = static_cast<VhInvColorTrafo*>(inverseList->GetAt(1));
        EXPECT_EQ(inverse->GetMetric(), VhColorDifference::E2000);
        EXPECT_EQ(inverse->GetDstDim(0), 3);
        EXPECT_EQ(inverse->GetDstType(0), VhColorTypeRGB);
        EXPECT_EQ(inverseList->GetDstType(0), VhColorTypeRGB);
        ExpectNear(inverse->GetDarkValue(), Vec(VhColorTypeRGB, {0, 0, 0}), 0);
        ExpectNear(inverse->GetDarkColour(), Vec(VhColorTypeLab, {0, 0, 0}), 1e-9);
        ExpectRoundTrips(*inverseList, *forward, VhColorTypeRGB);
    }
}

// A sample serves only inverses that compare in its colour type: one that compares in LCh makes
// its own and answers as an inverse made without the sample.
TEST(VhPlainInverseTest, SampleServesOnlyInversesOfItsColourType)
{
    VhObjectPtr<VhTrafoList> forward(new VhTrafoList, true);
    forward->Append(new VhDefaultColorTrafo(VhColorTypeRGB, VhColorTypeLab), true);
    VhInverseSample sample;
    VhObjectPtr<VhTrafoList> lab(
        VhBuildPlainInverse(forward.Get(), VhColorDifference::E2000, &sample), true);
    EXPECT_EQ(sample.compared, VhColorTypeLab);
    VhObjectPtr<VhTrafoList> lch(
        VhBuildPlainInverse(forward.Get(), VhColorDifference::LCh, &sample), true);
    EXPECT_EQ(sample.compared, VhColorTypeLab);
    VhObjectPtr<VhTrafoList> own(VhBuildPlainInverse(forward.Get(), VhColorDifference::LCh), true);
    VhInvColorTrafo* inverse = InverseOf(*lch);
    ASSERT_NE(inverse, nullptr);
    EXPECT_EQ(inverse->GetRefTrafo()->GetDstType(0), VhColorTypeLCh);
    for (const VhVector& target :
         {Vec(VhColorTypeLab, {50, 10, -20}), Vec(VhColorTypeLab, {80, -30, 40}),
          Vec(VhColorTypeLab, {30, 20, 5})})
        ExpectNear(lch->Apply(target), own->Apply(target), 0);
}

// The grids the searches start from are sampled once per sample: every inverse of it copies them
// when it first searches, and answers as an inverse that sampled them itself, in gamut and out.
TEST(VhPlainInverseTest, InversesOfASampleStartFromGridsSampledOnce)
{
    VhObjectPtr<VhTrafoList> forward(new VhTrafoList, true);
    forward->Append(new VhDefaultColorTrafo(VhColorTypeRGB, VhColorTypeLab), true);
    VhInverseSample sample;
    VhObjectPtr<VhTrafoList> first(
        VhBuildPlainInverse(forward.Get(), VhColorDifference::E2000, &sample), true);
    ASSERT_NE(sample.startSearch.Get(), nullptr);
    const VhInvColorTrafoEx* prepared = sample.startSearch.Get();
    VhObjectPtr<VhTrafoList> second(
        VhBuildPlainInverse(forward.Get(), VhColorDifference::E2000, &sample), true);
    EXPECT_EQ(sample.startSearch.Get(), prepared);
    auto* copied = static_cast<VhInvColorTrafoEx*>(InverseOf(*second)->CastTo("VhInvColorTrafoEx"));
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->GetNextColorFinder().GetGridSize(), 0);

    VhObjectPtr<VhTrafoList> own(VhBuildPlainInverse(forward.Get(), VhColorDifference::E2000),
                                 true);
    for (const VhVector& target :
         {Vec(VhColorTypeLab, {50, 10, -20}), Vec(VhColorTypeLab, {60, 120, -110}),
          Vec(VhColorTypeLab, {95, -90, 90}), Vec(VhColorTypeLab, {5, 0, 0})})
    {
        const VhVector expected = own->Apply(target);
        ExpectNear(first->Apply(target), expected, 0);
        ExpectNear(second->Apply(target), expected, 0);
    }
    const auto valuesOf = [](const VhMatrix& m)
    {
        std::vector<double> values;
        for (int32_t col = 0; col < m.GetCols(); ++col)
            for (int32_t row = 0; row < m.GetRows(); ++row)
                values.push_back(m(row, col));
        return values;
    };
    EXPECT_EQ(valuesOf(copied->GetNextColorFinder().GetColours()),
              valuesOf(prepared->GetNextColorFinder().GetColours()));
    EXPECT_EQ(valuesOf(copied->GetSurfaceFinder().GetColours()),
              valuesOf(prepared->GetSurfaceFinder().GetColours()));
    EXPECT_GT(prepared->GetSurfaceFinder().GetColours().GetCols(), 0);
}

// A sample linked over the workers, each with a copy of the model, holds the nodes of one thread;
// a maker that answers null keeps it on one thread.
TEST(VhPlainInverseTest, SampleMadeOverTheWorkersIsTheOneOfOneThread)
{
    VhObjectPtr<VhTrafoList> forward(NewCMYKSolidsModel(), true);
    VhObjectPtr<VhColorSeparationBase> separation(
        new VhColorSeparationBase(VhColorTypeCMY, VhColorTypeCMYK), true);
    const auto nodesOf = [&](const std::function<VhObjectPtr<VhTrafoList>()>& maker)
    {
        VhInverseSample sample;
        sample.modelForWorker = maker;
        VhObjectPtr<VhTrafoList> inverse(
            VhBuildSeparationInverse(forward.Get(), -1, separation.Get(), nullptr, &sample), true);
        auto* link = static_cast<VhLinkGenericTrafo*>(sample.link->CastTo("VhLinkGenericTrafo"));
        EXPECT_NE(link, nullptr);
        std::vector<uint16_t> nodes;
        if (!link) return nodes;
        const VhLinkGeneric& engine = link->GetEngine();
        std::vector<uint16_t> values(size_t(engine.GetOutputCount()));
        for (int32_t node = 0; node < engine.GetNodeCount(); ++node)
        {
            engine.GetNodeValues(node, values.data());
            nodes.insert(nodes.end(), values.begin(), values.end());
        }
        return nodes;
    };
    int32_t copies = 0;
    const std::vector<uint16_t> alone = nodesOf(nullptr);
    const std::vector<uint16_t> split = nodesOf(
        [&]
        {
            ++copies;
            return VhObjectPtr<VhTrafoList>(NewCMYKSolidsModel(), true);
        });
    const std::vector<uint16_t> refused = nodesOf([] { return VhObjectPtr<VhTrafoList>(); });
    EXPECT_EQ(copies, VhProcessorCount() - 1);
    ASSERT_FALSE(alone.empty());
    EXPECT_EQ(split, alone);
    EXPECT_EQ(refused, alone);
}

TEST(VhPlainInverseTest, SeparationInverseSearchesCMYAndSeparates)
{
    VhObjectPtr<VhTrafoList> forward(NewCMYKSolidsModel(), true);
    VhObjectPtr<VhColorSeparationBase> separation(
        new VhColorSeparationBase(VhColorTypeCMY, VhColorTypeCMYK), true);
    VhObjectPtr<VhTrafoList> inverseList(
        VhBuildSeparationInverse(forward.Get(), -1, separation.Get(), nullptr), true);
    EXPECT_EQ(inverseList->GetCount(), 5);
    EXPECT_EQ(inverseList->GetAt(3), separation.Get());
    VhInvColorTrafo* inverse = InverseOf(*inverseList);
    ASSERT_NE(inverse, nullptr);
    EXPECT_EQ(inverse->GetDstDim(0), 3);
    EXPECT_EQ(inverse->GetDstType(0), VhColorTypeCMY);
    EXPECT_EQ(inverse->GetMetric(), VhColorDifference::Auto);
    EXPECT_EQ(inverseList->GetDstType(0), VhColorTypeCMYK);
    ExpectNear(inverse->GetDarkValue(), Vec(VhColorTypeCMY, {100, 100, 100}), 0);
    ExpectRoundTrips(*inverseList, *forward, VhColorTypeCMYK);

    // The result is the separation of the CMY found.
    const VhVector out = inverseList->Apply(Vec(VhColorTypeLab, {50, 10, -20}));
    VhVector cmy;
    inverse->GetResult(cmy);
    ExpectNear(out, separation->Apply(cmy), 1e-9);
}

// Without a separation of its own, the converter's black generation makes CMYK of the CMY found.
TEST(VhPlainInverseTest, FourChannelsWithoutSeparationUseTheConverter)
{
    VhObjectPtr<VhTrafoList> forward(NewCMYKSolidsModel(), true);
    VhObjectPtr<VhTrafoList> inverseList(
        VhBuildSeparationInverse(forward.Get(), -1, nullptr, nullptr), true);
    VhInvColorTrafo* inverse = InverseOf(*inverseList);
    ASSERT_NE(inverse, nullptr);
    EXPECT_EQ(inverse->GetDstDim(0), 3);
    EXPECT_EQ(inverse->GetDstType(0), VhColorTypeCMY);
    EXPECT_EQ(inverseList->GetCount(), 4);
    const VhVector out = inverseList->Apply(Vec(VhColorTypeLab, {50, 10, -20}));
    VhVector cmy;
    inverse->GetResult(cmy);
    ExpectNear(out, VhConvertColor(VhColorTypeCMYK, cmy), 1e-9);
}

// The generation is set up from the model; the inverse searches CMY, separates it (when a
// separation is given) and generates the extra inks.
TEST(VhPlainInverseTest, GenerationInverseReachesTargetsThroughTheExtraInks)
{
    VhObjectPtr<VhTrafoList> forward(NewSevenInkModel(), true);
    const VhColorType device = forward->GetSrcType();
    struct Case
    {
        const char* name;
        int32_t mode;
        bool separated;
    };
    const Case cases[] = {
        {"circular", VhMultvEradeCircular, true},
        {"circular scaled", VhMultvEradeCircularScaled, true},
        {"linear", VhMultvEradeLinear, true},
        {"rational", VhMultvEradeRational, true},
        {"rational alternative", VhMultvEradeRationalAlt, true},
        {"circular without separation", VhMultvEradeCircular, false},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        VhObjectPtr<VhColorSeparationBase> separation;
        if (row.separated)
            separation = VhObjectPtr<VhColorSeparationBase>(
                new VhColorSeparationBase(VhColorTypeCMY, VhColorTypeCMYK), true);
        VhObjectPtr<VhMultvEradeGeneration> generation(new VhMultvEradeGeneration(row.mode, -1, -1),
                                                       true);
        VhObjectPtr<VhTrafoList> inverseList(
            VhBuildSeparationInverse(forward.Get(), -1, separation.Get(), generation.Get()), true);
        // Set up from the model: an extra ink for each secondary.
        EXPECT_EQ(generation->GetDstType(0), device);
        for (int32_t primary = 0; primary < 3; ++primary)
            EXPECT_EQ(generation->GetExtraInk(primary), 4 + primary);
        ASSERT_EQ(inverseList->GetCount(), row.separated ? 6 : 5);
        EXPECT_EQ(inverseList->GetAt(inverseList->GetCount() - 2), generation.Get());
        VhInvColorTrafo* inverse = InverseOf(*inverseList);
        ASSERT_NE(inverse, nullptr);
        EXPECT_EQ(inverse->GetDstType(0), VhColorTypeCMY);
        EXPECT_EQ(inverseList->GetDstType(0), device);

        // Where the generation switches extra inks the model bends between the sample's nodes.
        // The linear method's clipped moves bend it so sharply near the edge of the gamut that a
        // few targets there lie outside the sample; its results are checked below only.
        VhObjectPtr<VhTrafoList> feed(new VhTrafoList, true);
        feed->Append(new VhDefaultColorTrafo(VhColorTypeCMY, VhColorTypeCMY), true);
        feed->Append(separation.Get(), false);
        feed->Append(generation.Get(), false);
        if (row.mode != VhMultvEradeLinear)
            ExpectRoundTrips(*inverseList, *forward, device, feed.Get(), 4.0);

        // Results obey the generation: the CMY found, separated and generated; one extra ink at
        // most, and only where its primary is the smallest.
        int32_t withExtraInk = 0;
        for (int32_t seed = 1; seed <= 50; ++seed)
        {
            VhVector lab;
            VhMakeRandomColor(lab, VhColorTypeLab, seed, 0);
            const VhVector out = inverseList->Apply(lab);
            VhVector cmy;
            inverse->GetResult(cmy);
            const VhVector separated = row.separated ? separation->Apply(cmy) : cmy;
            ExpectNear(out, generation->Apply(separated), 1e-9);
            int32_t used = 0;
            for (int32_t primary = 0; primary < 3; ++primary)
            {
                if (out[4 + primary] <= 0.0) continue;
                ++used;
                EXPECT_LT(separated[primary], separated[(primary + 1) % 3]) << "seed " << seed;
                EXPECT_LT(separated[primary], separated[(primary + 2) % 3]) << "seed " << seed;
            }
            EXPECT_LE(used, 1) << "seed " << seed;
            withExtraInk += used;
        }
        EXPECT_GT(withExtraInk, 0);
    }
}

TEST(VhPlainInverseTest, MissingPiecesAreErrors)
{
    VhObjectPtr<VhTrafoList> forward(NewCMYKSolidsModel(), true);
    VhObjectPtr<VhColorSeparationBase> separation(
        new VhColorSeparationBase(VhColorTypeCMY, VhColorTypeCMYK), true);
    // Only a multicolour generation can be set up from the model.
    EXPECT_EQ(
        VhErrorCodeOf(
            [&]
            { VhBuildSeparationInverse(forward.Get(), -1, separation.Get(), separation.Get()); }),
        VhArgErr);
    EXPECT_EQ(VhErrorCodeOf([&] { VhBuildPlainInverse(nullptr, -1); }), VhArgErr);
}
