/*
 * Builds inverse transform lists from forward colour models and checks them by round trip. A
 * random device colour goes through the model to a target, the inverse list turns the target back
 * into device values, and the searching element inside the list is then asked for its error,
 * result and kept target. Those answers belong to the colour applied last, so they are read right
 * after its Apply. Further checks pin the shape of the lists: how many entries they have, what the
 * search ends in and where a separation stands.
 */
#include "VhPlainInverse.h"

#include "VhColorSeparation.h"
#include "VhColorTestTools.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhInvColorTrafo.h"
#include "VhInverseTestModels.h"
#include "VhObjectPtr.h"
#include "VhTestChartGenerators.h"
#include "VhTestSupport.h"
#include "VhTrafoList.h"

#include <gtest/gtest.h>

namespace
{
// Asks the entries in list order for the class by name and takes the first match. The pointer
// still belongs to the list and must not outlive it; null means no entry matched, so callers
// assert before using it.
VhInvColorTrafo* InverseOf(VhTrafoList& list)
{
    for (int32_t i = 0; i < list.GetCount(); ++i)
        if (auto* inverse = static_cast<VhInvColorTrafo*>(list.GetAt(i)->CastTo("VhInvColorTrafo")))
            return inverse;
    return nullptr;
}

// Random device values through the model and back: the share within the error limit, and every
// remaining error is the metric of the result's colour on the sampled model.
void ExpectRoundTrips(VhTrafoList& inverseList, VhTrafo& model, VhColorType device)
{
    VhInvColorTrafo* inverse = InverseOf(inverseList);
    ASSERT_NE(inverse, nullptr);
    // This is the model the search itself ran on, which may differ from the one passed in. The
    // reported error is therefore recomputed against this one, while the passed model only has to
    // agree within 1.5.
    VhTrafo* sampled = inverse->GetRefTrafo();
    const int32_t count = 300;
    int32_t reached = 0;
    for (int32_t seed = 1; seed <= count; ++seed)
    {
        VhVector d;
        // The loop index is the seed, so the number in a failure message is enough to make the
        // same colour again.
        VhMakeRandomColor(d, device, seed, 400);
        const VhVector target = model.Apply(d);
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
        EXPECT_LT(VhColorDifference().Difference(target, model.Apply(out)), 1.5) << "seed " << seed;
    }
    // 300 * 99 / 100 is 297 in integers, so up to three colours may miss the 0.1 limit.
    EXPECT_GE(reached, count * 99 / 100);
}
} // namespace

TEST(VhPlainInverseTest, RGBListGivesConverterInverseConverter)
{
    VhObjectPtr<VhTrafoList> forward(new VhTrafoList, true);
    forward->Append(new VhDefaultColorTrafo(VhColorTypeRGB, VhColorTypeLab), true);
    // With three device channels and no separation, both builders must give the same shape of
    // list, so one body checks both.
    for (VhTrafoList* built :
         {VhBuildPlainInverse(forward.Get(), VhColorDifference::E2000),
          VhBuildSeparationInverse(forward.Get(), VhColorDifference::E2000, nullptr, nullptr)})
    {
        VhObjectPtr<VhTrafoList> inverseList(built, true);
        ASSERT_EQ(inverseList->GetCount(), 3);
        // The static_cast that follows checks nothing itself; this lookup by name is what shows
        // that the middle entry has the expected class.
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

TEST(VhPlainInverseTest, SeparationInverseSearchesCMYAndSeparates)
{
    VhObjectPtr<VhTrafoList> forward(NewCMYKSolidsModel(), true);
    VhObjectPtr<VhColorSeparationBase> separation(
        new VhColorSeparationBase(VhColorTypeCMY, VhColorTypeCMYK), true);
    // The metric is given as -1 here, and the check further down expects the search to report Auto
    // for it.
    VhObjectPtr<VhTrafoList> inverseList(
        VhBuildSeparationInverse(forward.Get(), -1, separation.Get(), nullptr), true);
    EXPECT_EQ(inverseList->GetCount(), 5);
    // Compares pointers: the list must hold the very object passed in, not a copy.
    EXPECT_EQ(inverseList->GetAt(3), separation.Get());
    VhInvColorTrafo* inverse = InverseOf(*inverseList);
    ASSERT_NE(inverse, nullptr);
    EXPECT_EQ(inverse->GetDstDim(0), 3);
    EXPECT_EQ(inverse->GetDstType(0), VhColorTypeCMY);
    EXPECT_EQ(inverse->GetMetric(), VhColorDifference::Auto);
    EXPECT_EQ(inverseList->GetDstType(0), VhColorTypeCMYK);
    // With inks the dark end is 100 in each channel, where the RGB list has 0.
    ExpectNear(inverse->GetDarkValue(), Vec(VhColorTypeCMY, {100, 100, 100}), 0);
    // The four inks need not come back as they were, since the search finds three values and the
    // separation derives black from them. The helper compares colours and not inks, so this still
    // holds.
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

TEST(VhPlainInverseTest, MissingPiecesAreErrors)
{
    VhObjectPtr<VhTrafoList> forward(NewCMYKSolidsModel(), true);
    VhObjectPtr<VhColorSeparationBase> separation(
        new VhColorSeparationBase(VhColorTypeCMY, VhColorTypeCMYK), true);
    // One separation given for both trailing arguments is refused with VhUndefProc, whereas the
    // calls above leave the last one null.
    EXPECT_EQ(
        VhErrorCodeOf(
            [&]
            { VhBuildSeparationInverse(forward.Get(), -1, separation.Get(), separation.Get()); }),
        VhUndefProc);
    EXPECT_EQ(VhErrorCodeOf([&] { VhBuildPlainInverse(nullptr, -1); }), VhArgErr);
}
