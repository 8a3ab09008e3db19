/*
 * Checks that a colour linearization puts each channel through its own curve, scaled to 0..1 when
 * the colour's type is known and raw when it is not. The curves are set on one object, run
 * forwards and backwards, and then carried to a second object by assignment, which must give the
 * same results.
 */
#include "VhColorLinearization.h"
#include "VhColors.h"
#include "../VhMath/VhTestVector.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
constexpr VhColorType TypeOdd = VhMakeColorType('o', 'd', 'd', ' ');
} // namespace

// RGB runs 0..255 and CMYK 0..100; the curves work on 0..1.
TEST(VhColorLinearizationTest, NormalisesKnownTypes)
{
    VhColorLinearization rgb(VhColorTypeRGB);
    EXPECT_EQ(rgb.GetCount(), 3);
    EXPECT_EQ(rgb.GetSrcType(), VhColorTypeRGB);
    // The type asked for has no influence here: the result stays in RGB.
    EXPECT_EQ(rgb.GetDstType(VhColorTypeCMYK), VhColorTypeRGB);
    EXPECT_STREQ(rgb.ClassName(), "VhColorLinearization");
    EXPECT_EQ(rgb.CastTo("VhColorLinearization"), &rgb);
    EXPECT_EQ(rgb.CastTo("VhVectorLinearization"), &rgb);
    EXPECT_EQ(rgb.CastTo("VhTrafo"), &rgb);
    EXPECT_EQ(rgb.GetParam(1), "1");

    // Code 2.0 squares the normalised value, so 127.5 becomes 0.5, then 0.25, then 63.75 on the
    // RGB scale. 0 and 255 are the ends of the range and stay put.
    for (int32_t i = 0; i < 3; ++i)
        rgb.GetCurve(i).SetCurveCode(2.0);
    // Known type: through 0..1 and back into 0..255.
    const VhVector out = rgb.Apply(VhTestVector({127.5, 255.0, 0.0}, VhColorTypeRGB));
    VhTestExpectVector(out, {63.75, 255.0, 0.0}, 1e-12);
    EXPECT_EQ(out.GetType(), VhColorTypeRGB);
    VhTestExpectVector(rgb.ApplyInverse(out), {127.5, 255.0, 0.0}, 1e-12);
    // Unknown or no type: the raw values.
    VhTestExpectVector(rgb.Apply(VhTestVector({0.5, 2.0, 3.0}, TypeOdd)), {0.25, 4.0, 9.0}, 1e-12);
    VhTestExpectVector(rgb.Apply(VhTestVector({0.5, 2.0, 3.0})), {0.25, 4.0, 9.0}, 1e-12);

    VhColorLinearization later;
    EXPECT_EQ(later.GetCount(), 0);
    EXPECT_EQ(later.GetSrcType(), 0);
    later.SetColorType(VhColorTypeCMYK);
    EXPECT_EQ(later.GetCount(), 4);
    EXPECT_EQ(later.GetDstType(0), VhColorTypeCMYK);
    // Changing the type changes the curve count with it: four for CMYK, none again for no type.
    later.SetColorType(VhColorTypeNone);
    EXPECT_EQ(later.GetCount(), 0);

    VhColorLinearization copy;
    copy = rgb;
    EXPECT_EQ(copy.GetSrcType(), VhColorTypeRGB);
    VhTestExpectVector(copy.Apply(VhTestVector({127.5, 255.0, 0.0}, VhColorTypeRGB)),
                       {63.75, 255.0, 0.0}, 1e-12);
}

// Identity curves leave a Lab colour as it was, negative a and b included.
TEST(VhColorLinearizationTest, IdentityCurvesKeepLab)
{
    VhColorLinearization linearization(VhColorTypeLab);
    EXPECT_EQ(linearization.GetCount(), 3);
    VhTestExpectVector(linearization.Apply(VhTestVector({50, -64, 32}, VhColorTypeLab)),
                       {50, -64, 32}, 1e-9);
}
