/*
 * Checks the sampling of a three or four channel transform into one curve per channel. The target
 * takes its channel count and colour type from the source. With no source, or one that changes the
 * colour type, it must end up with identity curves.
 */
#include "VhLinearizationCurveTools.h"

#include "VhColorLinearization.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Scales every channel by its own factor on the nominal range; keeps any type it is given.
class ScaleTrafo : public VhTrafo
{
public:
    explicit ScaleTrafo(VhColorType type) : m_Type(type) {}
    int32_t GetSrcDim() const override { return 3; }
    VhColorType GetSrcType() const override { return m_Type; }
    VhVector Apply(const VhVector& in) override
    {
        VhVector out(in);
        // Comes before the first write, because the input is const and must keep its values.
        out.Unshare();
        for (int32_t c = 0; c < 3; ++c)
            out[c] = in.GetValue(c) * (0.5 + 0.25 * c);
        return out;
    }

private:
    VhColorType m_Type;
};

TEST(VhLinearizationCurveToolsTest, SampledCurvesFollowEachChannel)
{
    VhColorLinearization source(VhColorTypeCMYK);
    // Only channel 2 gets a power curve; channel 0 must stay the identity beside it.
    source.GetCurve(2).SetCurveCode(1.8);
    VhColorLinearization sampled;
    VhSampleChannelCurves(sampled, &source);
    ASSERT_EQ(sampled.GetCount(), 4);
    EXPECT_EQ(sampled.GetSrcType(), VhColorTypeCMYK);
    // The test points are whole 255ths.
    for (int32_t j = 0; j <= 255; j += 15)
    {
        const double x = j / 255.0;
        EXPECT_NEAR(sampled.GetCurve(0).Evaluate(x), x, 1e-12);
        EXPECT_NEAR(sampled.GetCurve(2).Evaluate(x), std::pow(x, 1.8), 1e-12);
    }
}

TEST(VhLinearizationCurveToolsTest, UnknownTypesSampleNormalisedValues)
{
    // Type 0 names no colour space, so the curves get the general three channel type and values
    // run from 0 to 1: channel 1 maps 1.0 to 0.75.
    ScaleTrafo scale(0);
    VhColorLinearization sampled;
    VhSampleChannelCurves(sampled, &scale);
    EXPECT_EQ(sampled.GetSrcType(), VhNormColorType(3));
    EXPECT_NEAR(sampled.GetCurve(1).Evaluate(1.0), 0.75, 1e-12);
    EXPECT_NEAR(sampled.GetCurve(2).Evaluate(0.5), 0.5, 1e-12);
}

TEST(VhLinearizationCurveToolsTest, NothingOrTypeChangesLeaveIdentityCurves)
{
    VhColorLinearization sampled(VhColorTypeRGB);
    // A curve other than the identity is set first, so the check proves a reset and not just an
    // untouched default.
    sampled.GetCurve(0).SetCurveCode(2.0);
    VhSampleChannelCurves(sampled, nullptr);
    EXPECT_TRUE(sampled.IsIdentity(-1));

    sampled.GetCurve(0).SetCurveCode(2.0);
    VhDefaultColorTrafo toLab(VhColorTypeRGB, VhColorTypeLab);
    // The curves are reset even though the call fails.
    EXPECT_EQ(VhErrorCodeOf([&] { VhSampleChannelCurves(sampled, &toLab); }), VhArgErr);
    EXPECT_TRUE(sampled.IsIdentity(-1));
}
} // namespace
