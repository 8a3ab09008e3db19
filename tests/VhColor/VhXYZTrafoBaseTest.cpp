/*
 * Checks the transforms that carry XYZ colours from one medium, given by its black and white, to
 * another. SetPoints stores the four points and marks the transform dirty; the next Apply prepares
 * what it needs from them, so bad points show up there and not in SetPoints. Options 0 scales the
 * components by the measured black and white, options 1 goes through neutral blacks. The derived
 * transforms and the merging one are driven by the same two calls, and expected values are mostly
 * written out from the two sample papers.
 */
#include "VhXYZTrafoBase.h"

#include "VhColors.h"
#include "VhStandardColors.h"
#include "VhTestColor.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

namespace
{
// Every component within tolerance relative to the larger magnitude (absolute below 1).
void ExpectClose(const VhVector& actual, const VhVector& expected, double tolerance)
{
    // A failed ASSERT leaves this helper only; the calling test goes on.
    ASSERT_EQ(actual.GetSize(), expected.GetSize());
    for (int32_t i = 0; i < actual.GetSize(); ++i)
    {
        // An expected 93 with tolerance 1e-12 may be off by 9.3e-11, an expected 0.5 by 1e-12.
        const double scale = std::max({1.0, std::fabs(expected.GetValue(i))});
        EXPECT_NEAR(actual.GetValue(i), expected.GetValue(i), tolerance * scale)
            << "component " << i;
    }
}

struct Medium
{
    VhVector black;
    VhVector white;
};

// The component sums matter in neutral-black mode: 3.4 and 258 for PaperA, 11.5 and 254 for
// PaperB.
const Medium PaperA{VhTestXYZ(1.2, 1.3, 0.9), VhTestXYZ(90.0, 93.0, 75.0)};
const Medium PaperB{VhTestXYZ(3.5, 3.4, 4.6), VhTestXYZ(85.0, 89.0, 80.0)};

// The shift written out for a colour whose ratio r falls inside the fading range.
double FadeWeight(const VhVector& p, const VhVector& f, const VhVector& t, const VhVector& w)
{
    // The darker the two blacks, the steeper the fade. The 0.0 keeps s from going negative, so
    // with a positive white sum the divisor stays at 0.01 or more.
    const double s = std::max({f.Sum(), t.Sum(), 0.0});
    // k is 50 for blacks of sum 0 and reaches its floor of 10 once s is 4 % of the white's sum.
    const double k = std::clamp(0.5 / (s / w.Sum() + 0.01), 10.0, 50.0);
    // r is 0 at the source black and 1 where the shift ends. For p = (2, 2, 2) in the test below,
    // r = 22.17 * (6 - 3) / (278.91 - 3) = 0.241, which gives the weight 0.759 squared = 0.576.
    const double r = k * (p.Sum() - f.Sum()) / (w.Sum() - f.Sum());
    // Below the black r is negative and the square would exceed 1, so the weight is held at 1.
    return r < 0 ? 1.0 : r < 1 ? (1 - r) * (1 - r) : 0.0;
}
} // namespace

TEST(VhXYZTrafoBaseTest, ShiftBlackPointMovesTheBlackAndFadesOut)
{
    const VhVector f = VhTestXYZ(1.0, 1.0, 1.0);
    const VhVector t = VhTestXYZ(2.0, 1.0, 0.5);
    const VhVector w = VhD50XYZ();
    struct Row
    {
        const char* name;
        VhVector p;
        VhVector from;
        VhVector to;
        double weight;
    };
    // k = 0.5 / (3.5 / 278.91 + 0.01) = 22.17..., so the shift ends 4.5 % above the black.
    const Row rows[] = {
        {"equal from and to keep the colour", VhTestXYZ(30, 20, 10), t, t, 0.0},
        {"at the black the full shift", f, f, t, 1.0},
        {"below the black the full shift", VhTestXYZ(0.5, 0.4, 0.2), f, t, 1.0},
        {"a little above, partly", VhTestXYZ(2.0, 2.0, 2.0), f, t,
         FadeWeight(VhTestXYZ(2, 2, 2), f, t, w)},
        {"far above, nothing", VhTestXYZ(40, 41, 35), f, t, 0.0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // The output should be p plus weight times (to - from), so a weight of 1 turns the source
        // black into the target black.
        const VhVector out = VhShiftBlackPoint(row.p, row.from, row.to, w);
        EXPECT_EQ(out.GetType(), VhColorTypeXYZ);
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_NEAR(out.GetValue(i),
                        row.p.GetValue(i) +
                            row.weight * (row.to.GetValue(i) - row.from.GetValue(i)),
                        1e-13);
    }
    // The partial row takes its weight from FadeWeight, so these two lines make sure that it
    // really lies inside the fading range.
    EXPECT_GT(FadeWeight(VhTestXYZ(2, 2, 2), f, t, w), 0.0);
    EXPECT_LT(FadeWeight(VhTestXYZ(2, 2, 2), f, t, w), 1.0);
    // Lab input is taken in VhTestXYZ: L* 0 is the VhTestXYZ zero.
    ExpectClose(VhShiftBlackPoint(VhMakeColor(VhColorTypeLab, 0, 0, 0), VhBlackXYZ(), t, w), t,
                1e-12);
    // With the white equal to the source black, the range w.Sum() - f.Sum() is 0.
    EXPECT_EQ(VhErrorCodeOf([&] { VhShiftBlackPoint(f, f, t, f); }), VhDivZero);
}

TEST(VhXYZTrafoBaseTest, LinearScalingMapsBlackAndWhiteInBothModes)
{
    for (int32_t options : {0, 1})
    {
        SCOPED_TRACE("options " + std::to_string(options));
        VhXYZTrafoBase trafo(options);
        trafo.SetPoints(PaperA.black, PaperA.white, PaperB.black, PaperB.white);
        ExpectClose(trafo.Apply(PaperA.black), PaperB.black, 1e-12);
        ExpectClose(trafo.Apply(PaperA.white), PaperB.white, 1e-12);
        const VhVector out = trafo.Apply(VhTestXYZ(50, 40, 30));
        EXPECT_EQ(out.GetType(), VhColorTypeXYZ);
        // The constants are the papers' ranges: for X, 88.8 = 90 - 1.2 and 81.5 = 85 - 3.5, so 50
        // becomes about 48.29. With options 1 the formula differs, so there only the type is
        // checked for this colour.
        if (options == 0)
        {
            // Per component (c - Bs) / (Ws - Bs) (Wd - Bd) + Bd.
            ExpectClose(out,
                        VhTestXYZ((50 - 1.2) / 88.8 * 81.5 + 3.5,
                                        (40 - 1.3) / 91.7 * 85.6 + 3.4,
                                        (30 - 0.9) / 74.1 * 75.4 + 4.6),
                        1e-12);
        }
    }
}

TEST(VhXYZTrafoBaseTest, EqualMediaGiveTheIdentity)
{
    // The fixed seed repeats the colours on each run. Values up to 100 also lie outside the
    // paper's range, whose Z ends at 75, so the identity has to hold beyond black and white too.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> value(0.0, 100.0);
    for (int32_t options : {0, 1})
    {
        VhXYZTrafoBase trafo(options);
        trafo.SetPoints(PaperA.black, PaperA.white, PaperA.black, PaperA.white);
        for (int32_t n = 0; n < 50; ++n)
        {
            const VhVector c = VhTestXYZ(value(random), value(random), value(random));
            ExpectClose(trafo.Apply(c), c, 1e-12);
        }
    }
}

TEST(VhXYZTrafoBaseTest, DegenerateMediaFailWithDivZero)
{
    struct Row
    {
        const char* name;
        VhVector srcBlack;
        VhVector srcWhite;
        VhVector dstBlack;
        VhVector dstWhite;
        int32_t options;
    };
    // Each row makes one divisor zero. In the last one black and white both sum to 200, so the
    // neutral black, the white scaled by 200 / 200, is the white itself although no component
    // range is 0.
    const Row rows[] = {
        {"source white X equals black X", VhTestXYZ(5, 1, 1), VhTestXYZ(5, 90, 80),
         VhBlackXYZ(), VhD50XYZ(), 0},
        {"destination white equals black", VhBlackXYZ(), VhD50XYZ(), VhD50XYZ(), VhD50XYZ(), 0},
        {"white of sum 0", VhBlackXYZ(), VhTestXYZ(0, 0, 0), VhBlackXYZ(), VhD50XYZ(), 0},
        // Measured ranges exist, but the neutral black has the white's sum.
        {"neutral black equals white", VhTestXYZ(100, 40, 60), VhTestXYZ(50, 100, 50),
         VhBlackXYZ(), VhD50XYZ(), 1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhXYZTrafoBase trafo(row.options);
        // Stays outside the lambda: storing the points must succeed, and the error has to come
        // from Apply.
        trafo.SetPoints(row.srcBlack, row.srcWhite, row.dstBlack, row.dstWhite);
        const VhError error = VhErrorOf([&] { trafo.Apply(VhTestXYZ(20, 20, 20)); });
        EXPECT_EQ(error.GetCode(), VhDivZero);
        // A failed preparation must not count as done, or a later Apply would work with incomplete
        // values.
        EXPECT_TRUE(trafo.IsDirty());
    }
}

TEST(VhXYZTrafoBaseTest, PointsAreStoredInXYZAndMarkDirty)
{
    VhXYZTrafoBase trafo(0);
    EXPECT_TRUE(trafo.IsDirty());
    // The class reports the name of its base, so ClassName can't tell the two apart.
    EXPECT_STREQ(trafo.ClassName(), VhTrafo().ClassName());
    EXPECT_EQ(trafo.GetSrcDim(), 3);
    // The requested Lab is ignored: the output type is fixed.
    EXPECT_EQ(trafo.GetDstType(VhColorTypeLab), VhColorTypeXYZ);
    trafo.SetPoints(PaperA.black, PaperA.white, PaperB.black, PaperB.white);
    // Called for its side effect: it prepares the transform, which clears the dirty flag before
    // the neutral blacks are read.
    trafo.Apply(VhTestXYZ(1, 2, 3));
    EXPECT_FALSE(trafo.IsDirty());
    // A neutral black has the white's chromaticity and the black's component sum.
    ExpectClose(trafo.GetSrcNeutralBlack(),
                VhScaleVector(PaperA.white, PaperA.black.Sum() / PaperA.white.Sum()), 1e-15);
    // For PaperB the factor is 11.5 / 254, giving about (3.85, 4.03, 3.62), which again sums to
    // 11.5.
    ExpectClose(trafo.GetDstNeutralBlack(),
                VhScaleVector(PaperB.white, PaperB.black.Sum() / PaperB.white.Sum()), 1e-15);
    // One changed point is enough to make the transform dirty again. Lab (100, 0, 0) is the D50
    // white once converted.
    trafo.SetDstWhite(VhMakeColor(VhColorTypeLab, 100, 0, 0));
    EXPECT_TRUE(trafo.IsDirty());
    EXPECT_EQ(trafo.GetDstWhite().GetType(), VhColorTypeXYZ);
    ExpectClose(trafo.GetDstWhite(), VhD50XYZ(), 1e-12);
}

TEST(VhXYZTrafoBaseTest, WhiteYScalesByTheWhiteLuminances)
{
    VhWhiteYTrafo trafo;
    trafo.SetPoints(PaperA.black, PaperA.white, PaperB.black, PaperB.white);
    // The blacks play no part: the factor is 89 / 93, so (10, 20, 30) becomes about (9.57, 19.14,
    // 28.71).
    ExpectClose(trafo.Apply(VhTestXYZ(10, 20, 30)),
                VhTestXYZ(10, 20, 30 * 1.0).Scale(89.0 / 93.0), 1e-13);
}

TEST(VhXYZTrafoBaseTest, PaperTransformKeepsSaturatedColoursAndMovesNeutrals)
{
    VhPaperXYZTrafo trafo;
    EXPECT_TRUE(trafo.IsNeutralBlackMode());
    trafo.SetPoints(PaperA.black, PaperA.white, PaperB.black, PaperB.white);
    // The white has relative components (1, 1, 1), so sum / max is 3 and it is moved in full.
    ExpectClose(trafo.Apply(PaperA.white), PaperB.white, 1e-12);
    // Relative components (0.9, 0.1, 0.1) of the neutral-black range: sum / max = 1.22 <= 2.
    const VhVector black = VhScaleVector(PaperA.white, PaperA.black.Sum() / PaperA.white.Sum());
    // Built from the neutral black upwards, so that the relative components come out exactly as
    // chosen: X is 1.186 + 0.9 * 88.814, about 81.12.
    VhVector saturated(3, VhColorTypeXYZ);
    const double f[3] = {0.9, 0.1, 0.1};
    for (int32_t i = 0; i < 3; ++i)
        saturated[i] = black[i] + f[i] * (PaperA.white[i] - black[i]);
    ExpectClose(trafo.Apply(saturated), saturated, 1e-12);
}

TEST(VhXYZTrafoBaseTest, BlackCompensationMapsTheMedia)
{
    for (int32_t options : {0, 1})
    {
        SCOPED_TRACE("options " + std::to_string(options));
        VhBlackCompensationTrafo trafo(options);
        trafo.SetPoints(PaperA.black, PaperA.white, PaperB.black, PaperB.white);
        ExpectClose(trafo.Apply(PaperA.white), PaperB.white, 1e-12);
        // The blacks' luminances always correspond; in neutral-black mode the blacks themselves.
        const VhVector black = trafo.Apply(PaperA.black);
        EXPECT_NEAR(black.GetValue(1), PaperB.black.GetValue(1), 1e-12);
        if (options == 1) ExpectClose(black, PaperB.black, 1e-12);
    }
}

TEST(VhXYZTrafoBaseTest, DummyOnlyConvertsWhateverThePoints)
{
    VhDummyXYZTrafo trafo(0);
    // Source black and white are the same, which would make the linear scaling fail with
    // VhDivZero; here the points must not matter.
    trafo.SetPoints(PaperA.black, PaperA.black, PaperB.black, PaperB.white);
    const VhVector lab = VhMakeColor(VhColorTypeLab, 100, 0, 0);
    ExpectClose(trafo.Apply(lab), VhD50XYZ(), 1e-12);
    EXPECT_EQ(trafo.Apply(lab).GetType(), VhColorTypeXYZ);
}

TEST(VhXYZTrafoBaseTest, MergeWeighsItsTwoTransformsAndForwardsThePoints)
{
    // The test keeps its own reference to both transforms, because each merge below takes one and
    // gives it back when the loop body ends.
    auto* first = new VhXYZTrafoBase(0);
    auto* second = new VhWhiteYTrafo();
    const VhVector c = VhTestXYZ(30, 40, 20);
    for (double weight : {0.0, 0.25, 1.0})
    {
        SCOPED_TRACE(weight);
        VhMergeXYZTrafo merge(first, second, false, weight);
        EXPECT_EQ(first->GetRefCount(), 2);
        merge.SetPoints(PaperA.black, PaperA.white, PaperB.black, PaperB.white);
        ExpectClose(first->GetSrcWhite(), PaperA.white, 0);
        // The merge passes the points on without storing them, so its own white stays at the D50
        // default.
        ExpectClose(merge.GetSrcWhite(), VhD50XYZ(), 0);
        // The parts are applied after merge.SetPoints, since that call is what gave them their
        // points.
        const VhVector a = first->Apply(c);
        const VhVector b = second->Apply(c);
        // Weight 0 gives the first transform alone and 1 the second; 0.25 takes 0.75 of a and 0.25
        // of b.
        VhVector expected = VhAddVectors(VhScaleVector(1 - weight, a), VhScaleVector(weight, b));
        ExpectClose(merge.Apply(c), expected, 1e-13);
    }
    EXPECT_EQ(first->GetRefCount(), 1);
    first->Release();
    second->Release();

    // With no transforms to merge the colour passes through, so Lab input stays Lab and isn't
    // converted to XYZ.
    VhMergeXYZTrafo empty(nullptr, nullptr, false, 0.5);
    const VhVector lab = VhMakeColor(VhColorTypeLab, 50, 10, 10);
    EXPECT_EQ(empty.Apply(lab).GetType(), VhColorTypeLab);
}
