/*
 * Checks a transform that sends the first ink channels through a base transform and overprints the
 * remaining inks on the base's colour. SixInkMerge builds the common case of a four-channel base
 * with two more inks, and the tests rebuild the result by hand from the base and OverprintInk.
 * They also cover the tone curve matched to another model, and inputs with fewer channels than the
 * merge has.
 */
#include "VhMergeInk2ColorTrafo.h"

#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhLinearization.h"
#include "VhLinearizationCurveTools.h"
#include "VhObjectPtr.h"
#include "VhTestSupport.h"
#include "../VhColor/VhColorTestTools.h"

#include <gtest/gtest.h>

namespace
{
VhVector MergeInk2ColorTrafoFlat(double value)
{
    VhVector v(36, VhColorTypeRefl);
    v.Fill(value);
    return v;
}

// Orange-like and green-like reflectances.
VhVector Ramp(double low, double high, bool rising)
{
    VhVector v(36, VhColorTypeRefl);
    // Rising gives the high value from band 20 on; otherwise only bands 12 to 22 are high.
    for (int32_t i = 0; i < 36; ++i)
        v[i] = rising ? (i < 20 ? low : high) : (i < 12 || i > 22 ? low : high);
    return v;
}

VhObjectPtr<VhMergeInk2ColorTrafo> SixInkMerge(VhTrafo* base)
{
    VhObjectPtr<VhMergeInk2ColorTrafo> merge(new VhMergeInk2ColorTrafo, true);
    merge->SetBaseTrafo(base, false);
    merge->SetPaper(VhCMYKInkModelTrafo().GetPaper());
    // Records of the base's channels that the merge must not use.
    for (int32_t i = 0; i < 4; ++i)
        merge->AddInk(MergeInk2ColorTrafoFlat(0.3));
    // These become inks 4 and 5. The four records before them keep the ink index equal to the
    // channel index.
    merge->AddInk(Ramp(0.05, 0.85, true));
    merge->AddInk(Ramp(0.05, 0.6, false));
    return merge;
}
} // namespace

TEST(VhMergeInk2ColorTrafoTest, BaseChannelsGoThroughTheBaseAndTheRestAreMixed)
{
    VhObjectPtr<VhCMYKInkModelTrafo> base(new VhCMYKInkModelTrafo, true);
    VhObjectPtr<VhMergeInk2ColorTrafo> merge = SixInkMerge(base.Get());
    // The merge holds a reference of its own, given back when the base is replaced by null below.
    EXPECT_EQ(base->GetRefCount(), 2);
    EXPECT_EQ(merge->GetSrcDim(), 6);
    EXPECT_EQ(merge->GetDstDim(6), base->GetDstDim(0));

    const VhVector cmyk = Vec(VhColorTypeCMYK, {30.0, 60.0, 10.0, 5.0});
    VhVector six(6, VhDeviceColorType(6));
    for (int32_t i = 0; i < 4; ++i)
        six[i] = cmyk[i];
    // With channels 4 and 5 at zero the merge must add nothing to the base's colour.
    ExpectNear(merge->Apply(six), base->Apply(cmyk), 1e-12);

    // Channels 4 and 5 are laid on the base's colour, one after the other.
    six[4] = 50.0;
    six[5] = 20.0;
    VhVector expected;
    merge->OverprintInk(expected, base->Apply(cmyk), 4, 0.5, VhVector());
    // The copy keeps the colour below separate from the vector being written. Amounts are
    // fractions here, so 20 % is passed as 0.2.
    merge->OverprintInk(expected, VhVector(expected), 5, 0.2, VhVector());
    ExpectNear(merge->Apply(six), expected, 1e-12);

    // Without a base every channel is an ink of the model.
    merge->SetBaseTrafo(nullptr, false);
    EXPECT_EQ(base->GetRefCount(), 1);
    VhVector inks(6, VhDeviceColorType(6));
    inks[0] = 100.0;
    // Channel 0 now reaches its own record, whose solid is the flat 0.3 that the base had kept out
    // of use.
    ExpectNear(merge->Apply(inks), MergeInk2ColorTrafoFlat(0.3), 1e-12);
}

TEST(VhMergeInk2ColorTrafoTest, MatchingTheToneCurveOfAnEqualModelIsTheIdentity)
{
    VhObjectPtr<VhMergeInk2ColorTrafo> merge(new VhMergeInk2ColorTrafo, true);
    merge->AddInk(Ramp(0.05, 0.85, true));
    VhObjectPtr<VhSubstractiveInkTrafo> reference(new VhSubstractiveInkTrafo, true);
    reference->AddInk(Ramp(0.05, 0.85, true));
    merge->MatchToneCurve(reference.Get(), 0, 0);
    const VhCurveLinearization curve = merge->GetToneCurve();
    for (double t = 0.0; t <= 1.0; t += 0.05)
        EXPECT_NEAR(curve.Evaluate(t), t, 2e-3) << "t " << t;

    // No reference and no base: the inverse of the own response.
    merge->MatchToneCurve(nullptr, -1, -1);
    VhCurveLinearization response;
    // The reference has the same ink and the same default paper, so its response also describes
    // the merge.
    VhFitPathResponseCurve(response, reference.Get(), Vec(VhDeviceColorType(1), {0.0}),
                           Vec(VhDeviceColorType(1), {100.0}), VhColorTypeLab);
    // If the response were the identity, the loop below would pass without any inversion having
    // taken place.
    EXPECT_FALSE(response.IsIdentity(-1));
    for (double t = 0.05; t < 1.0; t += 0.1)
        EXPECT_NEAR(response.Evaluate(merge->GetToneCurve().Evaluate(t)), t, 2e-3) << "t " << t;
}

// Fits evaluate the model on the CMY corners of the data: channels an input lacks carry no ink.
TEST(VhMergeInk2ColorTrafoTest, ShortInputsLeaveTheMissingChannelsEmpty)
{
    VhObjectPtr<VhCMYKInkModelTrafo> base(new VhCMYKInkModelTrafo, true);
    VhObjectPtr<VhMergeInk2ColorTrafo> merge = SixInkMerge(base.Get());
    struct Row
    {
        const char* name;
        VhVector in;
    };
    const Row rows[] = {
        {"CMY", Vec(VhColorTypeCMY, {30.0, 60.0, 10.0})},
        {"one channel", Vec(VhColorTypeGray, {40.0})},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhVector six(6, VhDeviceColorType(6));
        // Channels are matched by position: CMY 30, 60, 10 has to equal 30, 60, 10, 0, 0, 0.
        for (int32_t i = 0; i < row.in.GetSize(); ++i)
            six[i] = row.in[i];
        ExpectNear(merge->Apply(row.in), merge->Apply(six), 1e-12);
    }
}
