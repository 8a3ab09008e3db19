/*
 * Checks that the first three channels become 100 minus their value while further channels pass
 * through, with type and dimension unchanged.
 */
#include "VhConvertRGBExToCMYExTrafo.h"

#include "VhColors.h"

#include <gtest/gtest.h>

#include <vector>

TEST(VhConvertRGBExToCMYExTrafoTest, ComplementsTheFirstThreeChannels)
{
    struct ComplementRow
    {
        const char* name;
        VhColorType type;
        std::vector<double> in;
        std::vector<double> out;
    };
    // RGB input is first brought from 0..255 to 0..100: 51 is 20 percent and comes out as 80,
    // 127.5 as 50. The result still has the row's size, although its values now run on the percent
    // scale.
    const ComplementRow rows[] = {
        {"four channels", VhNColorType(4), {20, 50, 100, 7}, {80, 50, 0, 7}},
        {"RGB in 0..255", VhColorTypeRGB, {51, 127.5, 255}, {80, 50, 0}},
        {"six channels", VhNColorType(6), {0, 100, 30, 1, 2, 3}, {100, 0, 70, 1, 2, 3}},
    };
    for (const ComplementRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhConvertRGBExToCMYExTrafo trafo(row.type);
        EXPECT_EQ(trafo.GetSrcType(), row.type);
        EXPECT_EQ(trafo.GetDstType(row.type), row.type);
        EXPECT_EQ(trafo.GetSrcDim(), int32_t(row.in.size()));
        EXPECT_EQ(trafo.GetDstDim(trafo.GetSrcDim()), int32_t(row.in.size()));
        const VhVector out = trafo.Apply(VhVector(int32_t(row.in.size()), row.type, row.in.data()));
        ASSERT_EQ(out.GetSize(), int32_t(row.out.size()));
        for (int32_t i = 0; i < out.GetSize(); ++i)
            EXPECT_NEAR(out.GetValue(i), row.out[size_t(i)], 1e-9) << i;
    }
}
