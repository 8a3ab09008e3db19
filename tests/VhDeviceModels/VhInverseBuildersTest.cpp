/*
 * Tests the functions that build complete inverses from a forward model, and those that sample an
 * inverse into a grid link. The builders pick a layout by channel count and by the separation and
 * generation given; in the list layouts a three-channel search can be followed by transforms that
 * spread its result over the device inks. The link function solves coarse grids, refines the rest
 * and puts the search settings back. Evaluation counters wrapped around a transform tell solved
 * nodes from refined ones, and the forward model turns device values back into colours for
 * comparison.
 */
#include "VhInverseBuilders.h"

#include "VhCIESeparation.h"
#include "VhColorSeparation.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhInvColorTrafo.h"
#include "VhInverseTestModels.h"
#include "VhLinkGenericTrafo.h"
#include "VhMultvEradeGeneration.h"
#include "VhObjectPtr.h"
#include "VhPlainInverse.h"
#include "VhProgress.h"
#include "VhTestChartGenerators.h"
#include "VhTestSupport.h"
#include "VhTrafoList.h"
#include "../VhColor/VhColorTestTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>

namespace
{
// Finds the first search inside a built list, so a test can read or change its settings. Returns
// null if the transform is not a list or holds no such member; the result stays part of the list
// and must not be used after it.
VhInvColorTrafo* InverseOf(VhTrafo* trafo)
{
    auto* list = static_cast<VhTrafoList*>(trafo->CastTo("VhTrafoList"));
    for (int32_t i = 0; list && i < list->GetCount(); ++i)
        if (auto* inverse =
                static_cast<VhInvColorTrafo*>(list->GetAt(i)->CastTo("VhInvColorTrafo")))
            return inverse;
    return nullptr;
}
} // namespace

TEST(VhInverseBuildersTest, CreateChoosesByChannelsAndSeparation)
{
    VhObjectPtr<VhTrafoList> rgb(
        new VhTrafoList(new VhDefaultColorTrafo(VhColorTypeRGB, VhColorTypeLab), nullptr, nullptr,
                        nullptr, nullptr, nullptr, true),
        true);
    VhObjectPtr<VhTrafoList> cmyk(NewCMYKSolidsModel(), true);
    VhObjectPtr<VhTrafoList> six(
        new VhTrafoList(new VhDefaultColorTrafo(VhColorTypeNCLR(6), VhColorTypeLab), nullptr,
                        nullptr, nullptr, nullptr, nullptr, true),
        true);
    VhObjectPtr<VhColorSeparationBase> separation(
        new VhColorSeparationBase(VhColorTypeCMY, VhColorTypeCMYK), true);

    // A null model gives a null result here, whereas VhBuildCIESeparationInverse reports VhArgErr
    // for it.
    EXPECT_EQ(VhCreateInverseTrafo(nullptr, -1, nullptr, nullptr), nullptr);

    struct Row
    {
        const char* name;
        VhTrafoList* list;
        VhTrafo* separation;
        int32_t members;
        int32_t searched;
        VhColorType out;
    };
    // The search runs over three channels in each row. For CMYK the separation turns the CMY it
    // finds into four inks, so the output has more channels than the search, and the list has two
    // more members.
    const Row rows[] = {
        {"RGB without separation", rgb.Get(), nullptr, 3, 3, VhColorTypeRGB},
        // A separation to four channels does not fit a three-channel device.
        {"RGB with a CMYK separation", rgb.Get(), separation.Get(), 3, 3, VhColorTypeRGB},
        {"CMYK with separation", cmyk.Get(), separation.Get(), 5, 3, VhColorTypeCMYK},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhObjectPtr<VhTrafo> built(VhCreateInverseTrafo(row.list, -1, row.separation, nullptr),
                                   true);
        auto* list = static_cast<VhTrafoList*>(built->CastTo("VhTrafoList"));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->GetCount(), row.members);
        VhInvColorTrafo* inverse = InverseOf(built.Get());
        ASSERT_NE(inverse, nullptr);
        EXPECT_NE(inverse->CastTo("VhInvColorTrafoEx"), nullptr);
        EXPECT_EQ(inverse->GetDstDim(0), row.searched);
        EXPECT_EQ(built->GetDstType(0), row.out);
    }

    // Four channels without a separation, or more without a generation: a single CIE-driven
    // separation inverse over all device channels.
    const struct
    {
        const char* name;
        VhTrafoList* list;
        VhTrafo* separation;
    } cieRows[] = {
        {"CMYK without separation", cmyk.Get(), nullptr},
        {"six inks without generation", six.Get(), nullptr},
    };
    for (const auto& row : cieRows)
    {
        SCOPED_TRACE(row.name);
        VhObjectPtr<VhTrafo> built(VhCreateInverseTrafo(row.list, -1, row.separation, nullptr),
                                   true);
        EXPECT_NE(built->CastTo("VhInvColorTrafoCIESeparation"), nullptr);
        EXPECT_EQ(built->GetDstType(0), row.list->GetSrcType());
    }
}

TEST(VhInverseBuildersTest, LinkSolvesCoarseLevelsAndRefinesTheRest)
{
    VhObjectPtr<VhTrafoList> model(new VhTrafoList, true);
    model->Append(new VhSolidsCMYModel, true);
    VhObjectPtr<VhTrafoList> inverseList(VhBuildPlainInverse(model.Get(), -1), true);
    VhInvColorTrafo* inverse = InverseOf(inverseList.Get());
    ASSERT_NE(inverse, nullptr);
    struct Row
    {
        const char* name;
        int32_t quality;
        int64_t evaluations;
        double meanError;
    };
    // Quality 6 solves below the default grid (error limit 0.5) and never meets a refined size.
    const Row rows[] = {
        {"quality 0: solves 9 and 17, refines 33", 0, 729 + 729 + 4913, 1.0},
        {"quality 6: solves 6, refines 11, 21 and 41", 6, 216 + 216, 5.0},
    };
    // A level has grid^3 nodes: 9^3 = 729 and 17^3 = 4913. Quality 0 therefore expects 729 + 729 +
    // 4913 = 6371 runs, to which the refined 33-point level adds none; quality 6 stays at 2 * 6^3
    // = 432.
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // The counter does not own the inverse list, which both rows share; the chain owns the
        // counter, so the count can be read while the chain lives.
        auto* counting = new VhCountingTrafo(inverseList.Get(), false);
        VhObjectPtr<VhTrafoList> chain(
            new VhTrafoList(counting, nullptr, nullptr, nullptr, nullptr, nullptr, true), true);
        // The steps differ from the CMY defaults of 50 and 0.1, so the checks after the link show
        // that the caller's values were put back and not merely reset to defaults.
        inverse->SetErrorLimit(0.2);
        inverse->SetStartStep(7);
        inverse->SetMinStep(0.05);
        const VhVector start = Vec(VhColorTypeCMY, {1, 2, 3});
        inverse->SetStartValue(start);
        VhProgressEx progress;
        VhObjectPtr<VhLinkGenericTrafo> link(
            VhLinkInverseTrafo(chain.Get(), inverse, row.quality, &progress), true);
        EXPECT_EQ(counting->evaluations, row.evaluations);
        EXPECT_EQ(progress.GetProgress(), 1.0);
        EXPECT_EQ(inverse->GetErrorLimit(), 0.2);
        EXPECT_EQ(inverse->GetStartStep(), 7);
        EXPECT_EQ(inverse->GetMinStep(), 0.05);
        ExpectNear(inverse->GetExplicitStartValue(), start, 0);
        EXPECT_EQ(link->GetSrcType(), VhColorTypeLab);
        EXPECT_EQ(link->GetDstType(0), VhColorTypeCMY);
        // Both rows end on 33 points, although the levels of quality 6 run 6, 11, 21, 41 and do
        // not include 33.
        EXPECT_EQ(link->GetGridSize(0), 33);

        // In-gamut colours come back through the link near their device values' colours.
        double worst = 0, sum = 0;
        for (int32_t seed = 1; seed <= 50; ++seed)
        {
            VhVector d;
            VhMakeRandomColor(d, VhColorTypeCMY, seed, 400);
            const VhVector target = model->Apply(d);
            // The target is compared with the colour the model gives for the link's device values,
            // so the error is in colour units whatever inks the link returns.
            const double e =
                VhColorDifference().Difference(target, model->Apply(link->Apply(target)));
            worst = std::max(worst, e);
            sum += e;
        }
        std::printf("%s: mean %.3f max %.3f\n", row.name, sum / 50, worst);
        // The mean is bounded, while the worst case is just printed. Quality 6 is allowed a mean
        // of 5.0 because it solves its 6-point grid alone.
        EXPECT_LT(sum / 50, row.meanError);
    }
    inverse->SetStartValue(VhVector());
}

TEST(VhInverseBuildersTest, LinkFromDeviceValuesStartsFromAColourModel)
{
    EXPECT_EQ(VhLinkInverseTrafo(nullptr, nullptr, 0, nullptr), nullptr);
    VhObjectPtr<VhTrafoList> model(NewCMYKSolidsModel(), true);
    VhObjectPtr<VhColorSeparationBase> separation(
        new VhColorSeparationBase(VhColorTypeCMY, VhColorTypeCMYK), true);
    VhObjectPtr<VhTrafoList> inverseList(
        VhBuildSeparationInverse(model.Get(), -1, separation.Get(), nullptr), true);
    VhInvColorTrafo* inverse = InverseOf(inverseList.Get());
    ASSERT_NE(inverse, nullptr);
    VhObjectPtr<VhTrafoList> chain(new VhTrafoList, true);
    // The chain maps CMYK to colour and back to CMYK. It does not own its two members; as it is
    // declared after them, it is destroyed before them.
    chain->Append(model.Get(), false);
    chain->Append(inverseList.Get(), false);
    inverse->SetErrorLimit(0.3);
    // Quality -1: nodes solved on the 5-point grid only, then refined to 9 and 17.
    VhProgressEx progress;
    VhObjectPtr<VhLinkGenericTrafo> link(VhLinkInverseTrafo(chain.Get(), inverse, -1, &progress),
                                         true);
    EXPECT_EQ(inverse->GetErrorLimit(), 0.3);
    EXPECT_EQ(progress.GetProgress(), 1.0);
    // The chain starts with the model, so the link takes device values and its grid has four axes:
    // 17 points on each make 17^4 = 83521 nodes.
    EXPECT_EQ(link->GetSrcType(), VhColorTypeCMYK);
    EXPECT_EQ(link->GetDstType(0), VhColorTypeCMYK);
    EXPECT_EQ(link->GetGridSize(0), 17);

    // The link prints like the chain: device values through both, compared as colours.
    double sum = 0.0, worst = 0.0;
    for (int32_t seed = 1; seed <= 40; ++seed)
    {
        VhVector d;
        VhMakeRandomColor(d, VhColorTypeCMYK, seed, 300);
        // Both results go through the model again, because different CMYK values can print the
        // same colour and a comparison of inks would count that as an error.
        const double e = VhColorDifference().Difference(model->Apply(chain->Apply(d)),
                                                        model->Apply(link->Apply(d)));
        sum += e;
        worst = std::max(worst, e);
    }
    std::printf("CMYK chain through its link: mean %.3f max %.3f\n", sum / 40, worst);
    EXPECT_LT(sum / 40, 2.0);
}

TEST(VhInverseBuildersTest, DeviceLinkSolvesCoarseLevelsAndRefinesTheRest)
{
    VhObjectPtr<VhTrafoList> model(NewCMYKSolidsModel(), true);
    VhObjectPtr<VhColorSeparationBase> separation(
        new VhColorSeparationBase(VhColorTypeCMY, VhColorTypeCMYK), true);
    VhObjectPtr<VhTrafoList> inverseList(
        VhBuildSeparationInverse(model.Get(), -1, separation.Get(), nullptr), true);
    VhInvColorTrafo* inverse = InverseOf(inverseList.Get());
    ASSERT_NE(inverse, nullptr);
    struct Row
    {
        const char* name;
        int32_t quality;
        int32_t grid;
        int64_t evaluations;
    };
    // The start model samples the 5-point grid once; every solved node runs the chain once.
    // Refined levels skip the top black slice.
    const Row rows[] = {
        {"quality 0: solves 5 and 9, refines 17", 0, 17, 625 + 625 + (6561 - 729)},
        {"quality -1: solves 5, refines 9 and 17", -1, 17, 625 + 625},
    };
    // With four channels a level has grid^4 nodes: 5^4 = 625 and 9^4 = 6561. One black slice of
    // the 9-point grid is 9^3 = 729 nodes, so quality 0 expects 625 + 625 + 5832 = 7082 runs and
    // quality -1 expects 1250.
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        auto* counting = new VhCountingTrafo(inverseList.Get(), false);
        VhObjectPtr<VhTrafoList> chain(new VhTrafoList, true);
        chain->Append(model.Get(), false);
        // The counter wraps the inverse half, which runs once for each run of the whole chain. The
        // chain owns the counter, but the counter does not own the list inside it, which the next
        // row needs again.
        chain->Append(counting, true);
        inverse->SetErrorLimit(0.3);
        inverse->SetStartStep(7);
        inverse->SetMinStep(0.05);
        const VhVector start = Vec(VhColorTypeCMYK, {1, 2, 3, 4});
        inverse->SetStartValue(start);
        VhProgressEx progress;
        VhObjectPtr<VhLinkGenericTrafo> link(
            VhLinkInverseTrafo(chain.Get(), inverse, row.quality, &progress), true);
        EXPECT_EQ(counting->evaluations, row.evaluations);
        EXPECT_EQ(link->GetGridSize(0), row.grid);
        // The settings must be back as they were before the link, since the caller goes on using
        // the same inverse.
        EXPECT_EQ(inverse->GetErrorLimit(), 0.3);
        EXPECT_EQ(inverse->GetStartStep(), 7);
        EXPECT_EQ(inverse->GetMinStep(), 0.05);
        ExpectNear(inverse->GetExplicitStartValue(), start, 0);
    }
    inverse->SetStartValue(VhVector());
}

TEST(VhInverseBuildersTest, CIESeparationInverseReachesInGamutTargets)
{
    // CMYK plus a dull red inside the CMY gamut and a vivid orange beyond it.
    VhObjectPtr<VhTrafoList> six(NewCMYKPlusSolidsModel({Vec(VhColorTypeLab, {55, 30, 20}),
                                                         Vec(VhColorTypeLab, {65, 75, 85})}),
                                 true);
    VhObjectPtr<VhColorSeparationBase> separation(
        new VhColorSeparationBase(VhColorTypeCMY, six->GetSrcType()), true);
    VhObjectPtr<VhTrafo> built(VhBuildCIESeparationInverse(six.Get(), -1, separation.Get()), true);
    // A single transform, not a list.
    auto* inverse = static_cast<VhInvColorTrafo*>(built->CastTo("VhInvColorTrafoCIESeparation"));
    ASSERT_NE(inverse, nullptr);
    EXPECT_EQ(built->GetDstType(0), six->GetSrcType());
    // Targets printed with CMY alone; those the CIE-driven guess gives no extra ink are answered
    // by the CMY inverse through the separation.
    VhCIESeparation guess(0);
    guess.SetDeviceTrafo(six.Get());
    std::mt19937 random(38);
    std::uniform_real_distribution<double> ink(0.0, 100.0);
    int32_t targets = 0;
    int32_t reached = 0;
    for (int32_t i = 0; i < 200; ++i)
    {
        const VhVector device =
            Vec(six->GetSrcType(), {ink(random), ink(random), ink(random), 0, 0, 0});
        const VhVector target = six->Apply(device);
        const VhVector first = guess.Apply(target);
        // Channels 4 and 5 are the red and the orange, after CMYK at 0 to 3. A target whose guess
        // uses more than 1 of either is left out.
        if (std::max(first[4], first[5]) > 1.0) continue;
        ++targets;
        const VhVector out = built->Apply(target);
        EXPECT_LE(std::max(out[4], out[5]), 1.0);
        if (inverse->GetError() <= 0.5) ++reached;
    }
    std::printf("CIE separation inverse: %d of %d reached\n", reached, targets);
    // More than 100 of the 200 targets must remain, or the share below would rest on too few. That
    // share is tested in whole numbers: with 150 targets, 149 reached gives 14900 against 14850
    // and passes, while 148 gives 14800 and fails.
    EXPECT_GT(targets, 100);
    EXPECT_GE(reached * 100, targets * 99);
    EXPECT_EQ(VhErrorCodeOf([] { VhBuildCIESeparationInverse(nullptr, -1, nullptr); }), VhArgErr);
}

// More than four channels with a multicolour generation: the separation inverse through it.
TEST(VhInverseBuildersTest, CreateGoesThroughAGeneration)
{
    // The path is Lab to CMY by the search, to CMYK by the separation and to seven inks by the
    // generation.
    VhObjectPtr<VhTrafoList> seven(NewSevenInkModel(), true);
    VhObjectPtr<VhColorSeparationBase> separation(
        new VhColorSeparationBase(VhColorTypeCMY, VhColorTypeCMYK), true);
    VhObjectPtr<VhMultvEradeGeneration> generation(
        new VhMultvEradeGeneration(VhMultvEradeCircular, -1, -1), true);
    VhObjectPtr<VhTrafo> built(
        VhCreateInverseTrafo(seven.Get(), -1, separation.Get(), generation.Get()), true);
    VhInvColorTrafo* inverse = InverseOf(built.Get());
    ASSERT_NE(inverse, nullptr);
    EXPECT_EQ(inverse->GetDstDim(0), 3);
    EXPECT_EQ(built->GetDstType(0), seven->GetSrcType());
    const VhVector out = built->Apply(Vec(VhColorTypeLab, {55, 40, 45}));
    VhVector cmy;
    // GetResult still holds the CMY of the Apply above; sent by hand through separation and
    // generation it must give the list's output, which shows that nothing else changes the inks
    // behind the search.
    inverse->GetResult(cmy);
    ExpectNear(out, generation->Apply(separation->Apply(cmy)), 1e-9);
    // Anything else as the generation is refused.
    EXPECT_EQ(
        VhErrorCodeOf([&] { VhCreateInverseTrafo(seven.Get(), -1, nullptr, separation.Get()); }),
        VhArgErr);
}

// The inverses of the workers of a divided search: the model is sampled for the first only, and
// every one answers as an inverse made alone.
TEST(VhInverseBuildersTest, WorkersInversesSampleTheModelOnce)
{
    VhObjectPtr<VhColorSeparationBase> separation(
        new VhColorSeparationBase(VhColorTypeCMY, VhColorTypeCMYK), true);
    struct Row
    {
        const char* name;
        VhTrafo* model;
        VhTrafo* separation;
    };
    const Row rows[] = {
        {"RGB", new VhDefaultColorTrafo(VhColorTypeRGB, VhColorTypeLab), nullptr},
        {"CMYK with separation", NewCMYKSolidsModel(), separation.Get()},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        auto* counting = new VhCountingTrafo(row.model, true);
        VhObjectPtr<VhTrafoList> model(
            new VhTrafoList(counting, nullptr, nullptr, nullptr, nullptr, nullptr, true), true);
        VhObjectPtr<VhTrafo> alone(VhCreateInverseTrafo(model.Get(), -1, row.separation, nullptr),
                                   true);
        // Read straight after the first inverse is made, the counter gives the price of one
        // sampling of the model.
        const int64_t sampledOnce = counting->evaluations;
        // The counter runs on, so the cost of the three is a difference. The two evaluations
        // allowed beyond one sampling are one dark colour for the second worker and one for the
        // third.
        const std::vector<VhObjectPtr<VhTrafo>> workers =
            VhCreateInverseTrafos(model.Get(), -1, row.separation, nullptr, 3);
        ASSERT_EQ(workers.size(), 3u);
        // One sample for the three, as for the inverse made alone; the others only look up their
        // dark colour.
        EXPECT_LE(counting->evaluations - sampledOnce, sampledOnce + 2);
        for (int32_t seed = 1; seed <= 40; ++seed)
        {
            VhVector lab;
            VhMakeRandomColor(lab, VhColorTypeLab, seed, 100);
            // Each inverse gets the same targets in the same order, so state left by an earlier
            // search is alike in all of them and the results can be compared for equality.
            const VhVector expected = alone->Apply(lab);
            for (const VhObjectPtr<VhTrafo>& worker : workers)
            {
                ASSERT_NE(worker.Get(), nullptr);
                EXPECT_TRUE(VhVectorsEqual(worker->Apply(lab), expected)) << "seed " << seed;
            }
        }
    }
}
