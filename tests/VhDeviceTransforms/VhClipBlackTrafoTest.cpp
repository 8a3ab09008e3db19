/*
 * Checks a clip that swaps a colour for a replacement black when a separately recorded Lab
 * reference lies at or below a black point. The value passed to Apply does not take part in that
 * decision; it supplies the output type and is returned unchanged when nothing is replaced. The
 * reference therefore has to be set before Apply, either by a recording step earlier in the chain
 * or directly with SetRefVector.
 */
#include "VhClipBlackTrafo.h"

#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhTrafoList.h"
#include "VhTrafoTools.h"

#include <gtest/gtest.h>

namespace
{
const VhVector kOutput(4, VhColorTypeCMYK, 60.0, 50.0, 50.0, 70.0);

TEST(VhClipBlackTrafoTest, ReplacesOnlyAtOrBelowTheBlackPoint)
{
    struct Row
    {
        const char* name;
        double l, a, b;
        // With d as the reference minus the black point, (9.5, 0, 1.5) gives 1.5 - 0.5 = 1.0,
        // which is not below 1 and is kept, while (5, 3, -4.9) gives about 5.74 - 5 = 0.74 and is
        // replaced.
        bool replaced;
    };
    // Black point Lab (10, 0, 0): replaced where d0 <= 0 and |(d1, d2)| + d0 < 1.
    const Row rows[] = {
        {"at the black point", 10.0, 0.0, 0.0, true},
        {"darker", 4.0, 0.0, 0.0, true},
        {"slightly lighter", 10.01, 0.0, 0.0, false},
        {"close in hue", 9.5, 0.0, 0.4, true},
        {"on the cone", 9.5, 0.0, 1.5, false},
        {"beside it", 9.5, 1.6, 0.0, false},
        {"darker, coloured", 5.0, 3.0, -4.9, true},
        {"darker, too coloured", 5.0, 3.0, -6.0, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // A VhSetRefVectorTrafo in front records the chain input for the clip at the end.
        auto* clip = new VhClipBlackTrafo(VhVector(3, VhColorTypeLab, 10.0, 0.0, 0.0), VhVector());
        VhTrafoList chain;
        chain.Append(new VhSetRefVectorTrafo(clip, false), true);
        // After this step the value has four CMYK channels and no longer shows the Lab input, so
        // the clip depends on the recorded reference.
        VhMatrix toCMYK(4, 3, VhColorTypeCMYK);
        chain.Append(new VhMatrixTrafo(toCMYK), true);
        chain.Append(clip, true);
        const VhVector out = chain.Apply(VhVector(3, VhColorTypeLab, row.l, row.a, row.b));
        // The clip was built with an empty replacement, for which the four-colour black of the
        // output type is expected.
        const VhVector expected = row.replaced ? VhDefaultColor(VhColorTypeCMYK, VhBlackFourColor)
                                               : VhVector(4, VhColorTypeCMYK);
        EXPECT_EQ(out.GetType(), VhColorTypeCMYK);
        EXPECT_TRUE(VhVectorsEqual(out, expected));
    }
}

TEST(VhClipBlackTrafoTest, ReplacementIsConvertedToTheOutputType)
{
    // The black point may come in any type; RGB black is Lab (0, 0, 0).
    VhClipBlackTrafo clip(VhVector(3, VhColorTypeRGB, 0.0, 0.0, 0.0),
                          VhVector(3, VhColorTypeLab, 3.0, 1.0, -1.0));
    clip.SetRefVector(VhVector(3, VhColorTypeLab, 0.0, 0.0, 0.0));
    // The input numbers 9, 8, 7 do not matter here; its RGB type decides what the Lab replacement
    // is converted to.
    const VhVector rgb = clip.Apply(VhVector(3, VhColorTypeRGB, 9.0, 8.0, 7.0));
    const VhVector expected =
        VhConvertColor(VhColorTypeRGB, VhVector(3, VhColorTypeLab, 3.0, 1.0, -1.0));
    EXPECT_EQ(rgb.GetType(), VhColorTypeRGB);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_NEAR(rgb.GetValue(i), expected.GetValue(i), 1e-12);
    // Here 0 + 0.9 is still below 1, so it is the d0 <= 0 condition that keeps the colour.
    clip.SetRefVector(VhVector(3, VhColorTypeLab, 0.9, 0.0, 0.0));
    EXPECT_TRUE(VhVectorsEqual(clip.Apply(kOutput), kOutput));
}

TEST(VhClipBlackTrafoTest, PassesWithoutReferenceOrBlackPoint)
{
    VhClipBlackTrafo noReference(VhVector(3, VhColorTypeLab, 10.0, 0.0, 0.0), VhVector());
    EXPECT_TRUE(VhVectorsEqual(noReference.Apply(kOutput), kOutput));
    VhClipBlackTrafo noBlack{VhVector(), VhVector()};
    // This reference would qualify for a black point at Lab 0, but an empty black point turns the
    // replacement off.
    noBlack.SetRefVector(VhVector(3, VhColorTypeLab, 0.0, 0.0, 0.0));
    EXPECT_TRUE(VhVectorsEqual(noBlack.Apply(kOutput), kOutput));
    EXPECT_EQ(noBlack.GetDstDim(4), 4);
    EXPECT_NE(noBlack.CastTo("VhClipBlackTrafo"), nullptr);
    EXPECT_NE(noBlack.CastTo("VhRefTrafo"), nullptr);
}
} // namespace
