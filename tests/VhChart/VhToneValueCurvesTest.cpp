#include "VhColors.h"
#include "VhTestSupport.h"
#include "VhToneValueCurves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// A dot gain of 15 % at half tone that falls to 0 at paper and solid: 0.006 t (100 - t).
double Gain(double t)
{
    return 0.006 * t * (100.0 - t);
}

VhVector Ramp(int32_t steps)
{
    VhVector ramp(steps + 1);
    for (int32_t i = 0; i <= steps; ++i)
        ramp[i] = 100.0 * i / steps;
    return ramp;
}

VhVector Gains(const VhVector& nominal)
{
    VhVector gains(nominal.GetSize());
    for (int32_t i = 0; i < nominal.GetSize(); ++i)
        gains[i] = Gain(nominal[i]);
    return gains;
}
} // namespace

TEST(VhToneValueCurves, IncreaseFollowsTheMeasuredPoints)
{
    VhToneValueCurves curves;
    const VhVector nominal = Ramp(10);
    curves.SetChannel(0, nominal, Gains(nominal));
    struct Row
    {
        const char* name;
        double at;
        double tolerance;
    };
    const std::vector<Row> rows = {{"paper", 0.0, 0.01},         {"solid", 100.0, 0.01},
                                   {"half tone", 50.0, 0.2},     {"a measured step", 30.0, 0.2},
                                   {"between steps", 25.0, 0.3}, {"near the solid", 95.0, 0.5}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(curves.GetTVI(0, row.at), Gain(row.at), row.tolerance);
    }
    const VhVector stored = curves.GetVector(0);
    ASSERT_EQ(stored.GetSize(), 11);
    for (int32_t i = 0; i <= 10; ++i)
        EXPECT_DOUBLE_EQ(stored[i], 10.0 * i);
}

TEST(VhToneValueCurves, ChannelsGrowTheRecordAndStayApart)
{
    VhToneValueCurves curves;
    const VhVector nominal = Ramp(4);
    curves.SetChannel(2, nominal, Gains(nominal));
    // Channel 1 was grown past: no tone values, the identity curve.
    EXPECT_EQ(curves.GetVector(1).GetSize(), 0);
    EXPECT_NEAR(curves.GetTVI(1, 50.0), 0.0, 1e-9);
    VhVector flat(5);
    curves.SetChannel(0, nominal, flat);
    EXPECT_NEAR(curves.GetTVI(0, 50.0), 0.0, 1e-9);
    EXPECT_NEAR(curves.GetTVI(2, 50.0), 15.0, 0.3);
}

TEST(VhToneValueCurves, BadChannelsAndSizesAreRefused)
{
    VhToneValueCurves curves;
    const VhVector nominal = Ramp(4);
    EXPECT_EQ(VhErrorCodeOf([&] { curves.GetTVI(0, 50.0); }), VhIndexError);
    EXPECT_EQ(VhErrorCodeOf([&] { curves.GetVector(0); }), VhIndexError);
    EXPECT_EQ(VhErrorCodeOf([&] { curves.SetChannel(-1, nominal, Gains(nominal)); }), VhIndexError);
    EXPECT_EQ(
        VhErrorCodeOf([&] { curves.SetChannel(VhMaxColorChannels, nominal, Gains(nominal)); }),
        VhIndexError);
    curves.SetChannel(0, nominal, Gains(nominal));
    EXPECT_EQ(VhErrorCodeOf([&] { curves.GetTVI(1, 50.0); }), VhIndexError);
    // A failed channel leaves the record as it was.
    EXPECT_EQ(VhErrorCodeOf([&] { curves.SetChannel(3, nominal, VhVector(3)); }), VhDimMismatch);
    EXPECT_EQ(VhErrorCodeOf([&] { curves.GetVector(3); }), VhIndexError);
    EXPECT_NEAR(curves.GetTVI(0, 50.0), 15.0, 0.3);
}
