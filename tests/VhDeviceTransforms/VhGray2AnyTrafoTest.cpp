/*
 * Checks that a one-channel gray is expanded to a chosen colour type. Below four channels the
 * result must match the general colour conversion; from four channels on, gray becomes the black
 * channel and the others stay as in white.
 */
#include "VhGray2AnyTrafo.h"

#include "VhColorValues.h"
#include "VhColors.h"

#include <gtest/gtest.h>

namespace
{
TEST(VhGray2AnyTrafoTest, GrayBecomesTheDestinationType)
{
    const VhColorType types[] = {VhColorTypeRGB, VhColorTypeLab, VhColorTypeCMY, VhColorTypeGray};
    for (const VhColorType type : types)
    {
        SCOPED_TRACE(VhColorTypeName(type).CStr());
        VhGray2AnyTrafo trafo(type);
        EXPECT_EQ(trafo.GetSrcType(), VhColorTypeGray);
        EXPECT_EQ(trafo.GetDstType(VhColorTypeGray), type);
        EXPECT_EQ(trafo.GetDstDim(1), VhColorTypeChannels(type));
        const double gray = 35.0;
        const VhVector expected = VhConvertColor(type, VhVector(1, VhColorTypeGray, &gray));
        // The input carries type 0 here while the expected value is built from a typed gray, so
        // Apply must treat the single value as gray without relying on its tag.
        const VhVector out = trafo.Apply(VhVector(1, 0, &gray));
        EXPECT_EQ(out.GetType(), type);
        EXPECT_TRUE(VhVectorsEqual(out, expected));
    }
}

TEST(VhGray2AnyTrafoTest, GrayIsTheBlackOfFourOrMoreChannels)
{
    VhGray2AnyTrafo cmyk(VhColorTypeCMYK);
    const double gray = 35.0;
    const VhVector out = cmyk.Apply(VhVector(1, VhColorTypeGray, &gray));
    EXPECT_EQ(out.GetType(), VhColorTypeCMYK);
    EXPECT_TRUE(VhVectorsEqual(out, VhVector(4, VhColorTypeCMYK, 0.0, 0.0, 0.0, 35.0)));

    const VhColorType six = VhNColorType(6);
    VhGray2AnyTrafo many(six);
    VhVector expected = VhWhiteColor(six);
    // Index 3 holds black even with six channels, so only that entry of the white colour is
    // replaced.
    expected.GetValueRef(3) = gray;
    const VhVector sixOut = many.Apply(VhVector(1, VhColorTypeGray, &gray));
    EXPECT_EQ(sixOut.GetType(), six);
    EXPECT_TRUE(VhVectorsEqual(sixOut, expected));
    EXPECT_NE(many.CastTo("VhGray2AnyTrafo"), nullptr);
}
} // namespace
