/*
 * Checks transforms that hand a source colour's black on to an inverse transform, and transforms
 * that change the black channel themselves. A typical test of the first kind builds an inverse,
 * gives its raw pointer to a reference transform, applies a source colour and then reads from the
 * inverse the reference colour or black share that arrived. Apply must return its input there, so
 * the effect shows in the inverse alone. Tests of the second kind set a reference vector where one
 * is needed and compare the returned colour. Settings and references therefore come before Apply,
 * and reads from the inverse after it.
 */
#include "VhDeviceLinkRefTrafos.h"

#include "VhColorException.h"
#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhDeviceLinkBlack.h"
#include "VhError.h"
#include "VhInkLimitTrafo.h"
#include "VhObjectPtr.h"
#include "VhParametricInvColorTrafo.h"
#include "VhTrafoList.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{
VhVector LinkRefCMYK(double c, double m, double y, double k)
{
    // Channel order is cyan, magenta, yellow, black, so index 3 is the black that later checks
    // read.
    return VhVector(4, VhColorTypeCMYK, c, m, y, k);
}

void ExpectLinkColorNear(const VhVector& actual, const VhVector& expected, double tolerance)
{
    // The fatal assertion leaves this helper before the loop can index past a shorter expected
    // vector. It does not end the calling test, which goes on with its next statement.
    ASSERT_EQ(actual.GetSize(), expected.GetSize());
    for (int32_t i = 0; i < actual.GetSize(); ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "channel " << i;
}

// A keep-separation inverse without a forward model: it stores what it is handed.
VhObjectPtr<VhInvColorTrafoKeepSeparation> MakeLinkRefInverse()
{
    return VhObjectPtr<VhInvColorTrafoKeepSeparation>(new VhInvColorTrafoKeepSeparation(1), true);
}

// One case: the colour put into Apply and the reference the inverse must hold afterwards.
struct BlackMinus20Row
{
    const char* name;
    VhVector source;
    VhVector handed;
};

TEST(VhDeviceLinkRefTrafosTest, BlackMinus20HandsTheBlackLess20)
{
    // Black drops by 20 and stops at zero: 15 - 20 would be -5 and is handed on as 0, while 60
    // becomes 40. The row with exactly 20 pins the edge. The other three inks are handed on
    // unchanged.
    const std::vector<BlackMinus20Row> rows = {
        {"black 15 goes to 0", LinkRefCMYK(10, 10, 10, 15), LinkRefCMYK(10, 10, 10, 0)},
        {"black 60 goes to 40", LinkRefCMYK(10, 10, 10, 60), LinkRefCMYK(10, 10, 10, 40)},
        {"black 20 goes to 0", LinkRefCMYK(5, 6, 7, 20), LinkRefCMYK(5, 6, 7, 0)},
    };
    for (const BlackMinus20Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // A new inverse for each row keeps a reference stored by the row before from satisfying
        // this one. It is declared ahead of the transform that receives its raw pointer, so it is
        // destroyed after it.
        auto inverse = MakeLinkRefInverse();
        VhObjectPtr<VhBlackMinus20SetRefColorTrafo> ref(
            new VhBlackMinus20SetRefColorTrafo(inverse.Get()), true);
        const VhVector out = ref->Apply(row.source);
        // A tolerance of 0.0 demands exact equality: the lowered black goes to the inverse and
        // must not leak into the returned colour.
        ExpectLinkColorNear(out, row.source, 0.0);
        ExpectLinkColorNear(inverse->GetReference(), row.handed, 1e-12);
    }
}

struct InkControlRow
{
    const char* name;
    VhVector source;
    int32_t flags;
    double share;
};

// The share is black divided by black plus gray component. For (40, 30, 20, 10) the mean is 30 and
// twice the minimum is 40, so gray is 30 and the share is 10 / (30 + 10) = 0.25. With no gray at
// all, black 50 gives 50 / 50 = 1.
TEST(VhDeviceLinkRefTrafosTest, InkControlWithoutAdjustmentsKeepsTheSourceShare)
{
    // Gray component min(mean, 2 min) of (40, 30, 20) is 30.
    const std::vector<InkControlRow> rows = {
        {"own gray and black", LinkRefCMYK(40, 30, 20, 10), 0, 10.0 / 40.0},
        {"zero black preserved", LinkRefCMYK(40, 30, 20, 0), VhLinkRefPreserveZeroBlack, 0.0},
        {"no gray: black only", LinkRefCMYK(0, 0, 0, 50), 0, 1.0},
    };
    for (const InkControlRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        auto inverse = MakeLinkRefInverse();
        // The three zeros are the adjustments, so only the flags of the row can move the share
        // away from that of the source.
        VhObjectPtr<VhInkControlSetRefColorTrafo> ref(
            new VhInkControlSetRefColorTrafo(inverse.Get(), 0.0, 0.0, 0.0, row.flags), true);
        ExpectLinkColorNear(ref->Apply(row.source), row.source, 0.0);
        EXPECT_NEAR(inverse->GetBlackShare(), row.share, 1e-12);
    }
}

struct CompensateTACRow
{
    const char* name;
    VhVector source;
    double share;
};

// Full CMY without black still gets a black of 50 beside a gray of 100, hence the share 50 / 150.
// The two other rows hold the limits: a colour of black alone stays at 1, and an empty colour
// gives 0 although black plus gray is zero there.
TEST(VhDeviceLinkRefTrafosTest, ShadowCompensationRaisesRichBlacks)
{
    const std::vector<CompensateTACRow> rows = {
        // p = 1: k' = 100 - 100 (100 - 50) / 100 = 50, gray 100.
        {"three full inks", LinkRefCMYK(100, 100, 100, 0), 50.0 / 150.0},
        {"black only keeps its black", LinkRefCMYK(0, 0, 0, 35), 1.0},
        {"no black, no gray", LinkRefCMYK(0, 0, 0, 0), 0.0},
    };
    for (const CompensateTACRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        auto inverse = MakeLinkRefInverse();
        VhObjectPtr<VhCompensateTACSetRefColorTrafo> ref(
            new VhCompensateTACSetRefColorTrafo(inverse.Get()), true);
        // The expected shares rest on the default strength of 50, so a changed default is reported
        // here as well as in the shares.
        EXPECT_EQ(ref->GetStrength(), 50.0);
        ExpectLinkColorNear(ref->Apply(row.source), row.source, 0.0);
        EXPECT_NEAR(inverse->GetBlackShare(), row.share, 1e-12);
    }
}

// The black amount is relative: 0 for no black, 1 when black reaches the maximum that the
// separation allows for these CMY values.
TEST(VhDeviceLinkRefTrafosTest, InkSavingBlackAmount)
{
    VhObjectPtr<VhInvColorTrafoBlackAmount> inverse(new VhInvColorTrafoBlackAmount(0.0), true);
    VhObjectPtr<VhInkSavingSetRefColorTrafo> ref(
        new VhInkSavingSetRefColorTrafo(0.0, 100.0, 0, inverse.Get(), false), true);
    EXPECT_EQ(ref->ComputeBlackAmount(LinkRefCMYK(50, 40, 40, 0)), 0.0);
    // A colour whose black is the most its gray component allows.
    VhColorSeparationBase separation(0, VhColorTypeCMYK);
    const VhVector cmy(3, VhColorTypeCMY, 60.0, 50.0, 40.0);
    VhVector full;
    // Full black is composed with the library's own limit instead of a fixed number, so the
    // expected 1.0 holds whatever GetMaxBlack returns for (60, 50, 40).
    separation.ComposeCMYK(full, cmy, separation.GetMaxBlack(cmy));
    EXPECT_NEAR(ref->ComputeBlackAmount(full), 1.0, 1e-9);
    // A three-channel colour has no black to measure and must yield 0, not an error.
    EXPECT_EQ(ref->ComputeBlackAmount(VhVector(3, VhColorTypeCMY, 50.0, 50.0, 50.0)), 0.0);
}

TEST(VhDeviceLinkRefTrafosTest, EveryApplyReturnsItsInput)
{
    // Inverses of a CMYK device, which take references of any colour type.
    auto inverse = MakeLinkRefInverse();
    // The CMYK to Lab transform is set before any reference arrives, because the RGB and gray
    // inputs below are not in the device's own colour type.
    inverse->SetRefTrafo(new VhDefaultColorTrafo(VhColorTypeCMYK, VhColorTypeLab), true);
    VhObjectPtr<VhInvColorTrafoPreferBlack> prefer(
        new VhInvColorTrafoPreferBlack(0.0, 100.0, 0.0, 100.0), true);
    prefer->SetRefTrafo(new VhDefaultColorTrafo(VhColorTypeCMYK, VhColorTypeLab), true);
    VhCurveLinearization curve;
    curve.SetCurveCode(2.0);
    // The list is declared after both inverses and is therefore destroyed before them, which keeps
    // the raw pointers in its elements valid for as long as the elements live.
    std::vector<VhObjectPtr<VhTrafo>> refs;
    refs.emplace_back(new VhSetRefColorTrafo(inverse.Get()), true);
    refs.emplace_back(new VhPCSSetRefColorTrafo(inverse.Get()), true);
    refs.emplace_back(new VhNormalizedPCSCalcRefColorTrafo(inverse.Get(), nullptr, false, 1), true);
    refs.emplace_back(new VhBlackLinearizeSetRefColorTrafo(curve, inverse.Get(), false), true);
    refs.emplace_back(new VhCMYKPlusKSetRefColorTrafo(inverse.Get()), true);
    refs.emplace_back(new VhSetBlackOnlyRefColorTrafo(inverse.Get()), true);
    refs.emplace_back(new VhOverlaySeparationSetRefColorTrafo(nullptr, 0.5, 0.2, 80.0, 1,
                                                              prefer.Get(), false),
                      true);
    const std::vector<VhVector> inputs = {LinkRefCMYK(20, 30, 40, 50),
                                          VhVector(3, VhColorTypeRGB, 10.0, 200.0, 30.0),
                                          VhVector(1, VhColorTypeGray, 40.0, 0.0)};
    // Seven transforms meet three inputs, 21 combinations in all. The trace names the class, since
    // the elements differ only in their type behind the base pointer.
    for (const VhObjectPtr<VhTrafo>& ref : refs)
        for (const VhVector& in : inputs)
        {
            SCOPED_TRACE(ref->ClassName());
            ExpectLinkColorNear(ref->Apply(in), in, 0.0);
        }
}

TEST(VhDeviceLinkRefTrafosTest, BlackOnlyHandsGrayAsBlack)
{
    auto inverse = MakeLinkRefInverse();
    VhObjectPtr<VhSetBlackOnlyRefColorTrafo> ref(new VhSetBlackOnlyRefColorTrafo(inverse.Get()),
                                                 true);
    // The return value is ignored because the test above already covers it; only the reference
    // left in the inverse matters here.
    ref->Apply(VhVector(1, VhColorTypeGray, 70.0, 0.0));
    ExpectLinkColorNear(inverse->GetReference(), LinkRefCMYK(0, 0, 0, 70), 1e-12);
}

TEST(VhDeviceLinkRefTrafosTest, OverlayKeepsZeroBlackAndTotal)
{
    VhObjectPtr<VhInvColorTrafoPreferBlack> prefer(
        new VhInvColorTrafoPreferBlack(0.0, 100.0, 0.0, 100.0), true);
    VhObjectPtr<VhOverlaySeparationSetRefColorTrafo> ref(
        new VhOverlaySeparationSetRefColorTrafo(nullptr, 1.0, 0.0, 100.0,
                                                VhLinkRefPreserveZeroBlack, prefer.Get(), false),
        true);
    // Preserve zero black: a source without black gets none.
    const VhVector noBlack =
        ref->ComputeReference(LinkRefCMYK(80, 70, 70, 0), 1.0, 0.0, 100.0,
                              VhLinkRefPreserveZeroBlack);
    EXPECT_EQ(noBlack[3], 0.0);
    // The same inks now carry a black of 10, and the flags are 0. Black has to rise above 10 while
    // the total stays within 80 + 70 + 70 + 10 = 230, so added black must be paid for by the
    // coloured inks.
    const VhVector source = LinkRefCMYK(80, 70, 70, 10);
    const VhVector raised = ref->ComputeReference(source, 1.0, 0.0, 100.0, 0);
    EXPECT_GT(raised[3], 10.0);
    EXPECT_LE(raised.Sum(), source.Sum() + 1e-9);
}

// The chain is required even when there is no compensation transform to tune: the first call
// passes null for both and must raise VhArgErr. With a chain present, the second call has to
// return without throwing.
TEST(VhDeviceLinkRefTrafosTest, ShadowTuningNeedsChainAndInverse)
{
    auto inverse = MakeLinkRefInverse();
    VhTrafoList chain;
    try
    {
        VhTuneShadowCompensation(nullptr, inverse.Get(), nullptr);
        FAIL() << "no error";
    }
    catch (const VhError& error)
    {
        EXPECT_EQ(error.GetCode(), VhArgErr);
    }
    // Without a compensation transform nothing happens.
    VhTuneShadowCompensation(&chain, inverse.Get(), nullptr);
}

// Black handling.

TEST(VhDeviceLinkBlackTest, PreProcess)
{
    // The flags and the threshold go to the constructor, and no reference is set, so the outcome
    // depends on the input colour alone.
    struct PreProcessRow
    {
        const char* name;
        uint32_t flags;
        double threshold;
        VhVector in;
        VhVector out;
    };
    // Two rules meet here. Under overprint a solid black is replaced by 3.2 and the other inks
    // stay, but 99.6 is already too little to count as solid. Otherwise black is cut to the
    // threshold, 95 to 80. The three-channel row uses threshold 0, which would cut any black, and
    // shows that a colour without that channel passes.
    const std::vector<PreProcessRow> rows = {
        {"solid black under overprint", VhColorException::BlackOverprint, 100.0,
         LinkRefCMYK(40, 30, 20, 100), LinkRefCMYK(40, 30, 20, 3.2)},
        {"black above threshold", 0, 80.0, LinkRefCMYK(10, 10, 10, 95),
         LinkRefCMYK(10, 10, 10, 80)},
        {"black below threshold", 0, 80.0, LinkRefCMYK(10, 10, 10, 70),
         LinkRefCMYK(10, 10, 10, 70)},
        {"overprint at 99.6 is no solid", VhColorException::BlackOverprint, 100.0,
         LinkRefCMYK(40, 30, 20, 99.6), LinkRefCMYK(40, 30, 20, 99.6)},
        {"three channels pass", 0, 0.0, VhVector(3, VhColorTypeCMY, 1.0, 2.0, 3.0),
         VhVector(3, VhColorTypeCMY, 1.0, 2.0, 3.0)},
    };
    for (const PreProcessRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhObjectPtr<VhPreProcessColorTrafo> pre(
            new VhPreProcessColorTrafo(row.flags, row.threshold), true);
        ExpectLinkColorNear(pre->Apply(row.in), row.out, 1e-12);
    }
}

TEST(VhDeviceLinkBlackTest, PostProcess)
{
    struct PostProcessRow
    {
        const char* name;
        uint32_t flags;
        double threshold;
        VhVector reference;
        VhVector in;
        VhVector out;
    };
    // In the first row the reference has no cyan or yellow, so the computed 12 and 7 are cleared
    // and black returns to 100. Magenta is present in the reference and keeps the computed 40, not
    // the 50 of the reference.
    const std::vector<PostProcessRow> rows = {
        {"solid black preserved", VhColorException::Preserve100Black, 100.0,
         LinkRefCMYK(0, 50, 0, 100), LinkRefCMYK(12, 40, 7, 88), LinkRefCMYK(0, 40, 0, 100)},
        {"threshold 100 leaves everything", 0, 100.0, LinkRefCMYK(0, 50, 0, 100),
         LinkRefCMYK(12, 40, 7, 88), LinkRefCMYK(12, 40, 7, 88)},
        // Identity curve: 88 + 12 (90 - 80) / 20 = 94.
        {"black above threshold carried", 0, 80.0, LinkRefCMYK(0, 0, 0, 90),
         LinkRefCMYK(5, 5, 5, 88), LinkRefCMYK(5, 5, 5, 94)},
        {"black below threshold", 0, 80.0, LinkRefCMYK(0, 0, 0, 70), LinkRefCMYK(5, 5, 5, 60),
         LinkRefCMYK(5, 5, 5, 60)},
    };
    for (const PostProcessRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhObjectPtr<VhPostProcessColorTrafo> post(
            new VhPostProcessColorTrafo(row.flags, row.threshold, VhCurveLinearization()), true);
        // The reference has to be set before Apply, which compares that black, and not the black
        // of its own input, with the threshold: the last row has reference 70 against 80 and stays
        // at 60.
        post->SetRefVector(row.reference);
        ExpectLinkColorNear(post->Apply(row.in), row.out, 1e-9);
    }
}

TEST(VhDeviceLinkBlackTest, FullBlack)
{
    struct FullBlackRow
    {
        const char* name;
        VhVector reference;
        VhVector out;
    };
    const VhVector in = LinkRefCMYK(90, 80, 80, 95);
    // The reference counts as full at 99.95 but not at 99. When it does, the result is 100 in all
    // four channels whatever the input was; when it does not, the input comes back exactly.
    const std::vector<FullBlackRow> rows = {
        {"full ink", LinkRefCMYK(100, 100, 100, 99.95), LinkRefCMYK(100, 100, 100, 100)},
        {"one short", LinkRefCMYK(100, 100, 100, 99), in},
    };
    for (const FullBlackRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhObjectPtr<VhFullBlackColorTrafo> full(new VhFullBlackColorTrafo(), true);
        full->SetRefVector(row.reference);
        ExpectLinkColorNear(full->Apply(in), row.out, 0.0);
    }
}

TEST(VhDeviceLinkBlackTest, ClipWithoutBlackInTheReference)
{
    VhObjectPtr<VhInkLimitTrafo> limit(new VhInkLimitTrafo(300.0, LinkRefCMYK(100, 100, 100, 20)),
                                       true);
    // The curve ends at 0.5, so it maps a black of 47.5 to 23.75.
    VhCurveLinearization half;
    half.SetValues(VhVector(2, 0, 0.0, 0.5));
    VhObjectPtr<VhDLClipColorTrafo> clip(new VhDLClipColorTrafo(half), true);
    clip->SetInkLimitTrafo(limit.Get());
    // An RGB reference has no black to derive a limit from, so the limit stays at 100 and clipping
    // must equal the plain ink limit.
    clip->SetRefVector(VhVector(3, VhColorTypeRGB, 0.0, 0.0, 0.0));
    EXPECT_EQ(clip->GetBlackLimit(), 100.0);
    const VhVector in = LinkRefCMYK(100, 100, 100, 100);
    ExpectLinkColorNear(clip->Apply(in), limit->Apply(in), 1e-12);
    // A source with black: x = min(100, 0.75 * 40 + 0.25 * 70) = 47.5, the curve halves it.
    clip->SetRefVector(LinkRefCMYK(10, 10, 10, 40));
    EXPECT_NEAR(clip->GetBlackLimit(), 23.75, 1e-9);
    EXPECT_LE(clip->Apply(LinkRefCMYK(10, 10, 10, 60))[3], 23.75 + 1e-9);
}

TEST(VhDeviceLinkBlackTest, AutomaticBypassIsOffForSeparationTypes)
{
    VhTrafoList chain;
    // Each of these types yields 100 even though both chains exist. Type 1 is absent from the list
    // and appears below with a null chain, where 100 comes from the missing argument.
    for (int32_t type : {0, 2, 3, 5, 6})
    {
        SCOPED_TRACE(type);
        EXPECT_EQ(VhAutoBlackBypass(&chain, &chain, type, 1), 100.0);
    }
    EXPECT_EQ(VhAutoBlackBypass(nullptr, &chain, 1, 1), 100.0);
    EXPECT_EQ(VhPreserveTVIException(nullptr, &chain, &chain), nullptr);
}
} // namespace
