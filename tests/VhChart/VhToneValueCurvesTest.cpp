/*
 * Checks the tone value curves through both ways of filling them: channel by channel from nominal
 * values and increases, and by Build from the device values and measured colours of a chart. The
 * helpers make ramps whose increase is known from a formula or from the chosen printed value, so
 * the tests can compare what the curves read back with plain numbers. The rest covers which
 * channels exist after each call, which errors are raised and which patches count as a ramp.
 */
#include "VhColorTrafo.h"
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

// Gives one point more than steps: Ramp(4) is 0, 25, 50, 75, 100. The argument must be above 0,
// since it is the divisor.
VhVector Ramp(int32_t steps)
{
    VhVector ramp(steps + 1);
    for (int32_t i = 0; i <= steps; ++i)
        ramp[i] = 100.0 * i / steps;
    return ramp;
}

// These are increases, not printed values: 50 maps to 15, not to 65.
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
    // The tolerances leave room for interpolation. At 25 the formula gives 11.25, while a straight
    // line between the points at 20 (9.6) and 30 (12.6) gives 11.1; at 95 it is 2.85 against 2.7.
    const std::vector<Row> rows = {{"paper", 0.0, 0.01},         {"solid", 100.0, 0.01},
                                   {"half tone", 50.0, 0.2},     {"a measured step", 30.0, 0.2},
                                   {"between steps", 25.0, 0.3}, {"near the solid", 95.0, 0.5}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(curves.GetTVI(0, row.at), Gain(row.at), row.tolerance);
    }
    // GetVector hands back the nominal values of the channel, not its increases.
    const VhVector stored = curves.GetVector(0);
    ASSERT_EQ(stored.GetSize(), 11);
    for (int32_t i = 0; i <= 10; ++i)
        EXPECT_DOUBLE_EQ(stored[i], 10.0 * i);
}

TEST(VhToneValueCurves, ChannelsGrowTheRecordAndStayApart)
{
    VhToneValueCurves curves;
    const VhVector nominal = Ramp(4);
    // Starting with channel 2 on an empty record also creates channels 0 and 1.
    curves.SetChannel(2, nominal, Gains(nominal));
    // Channel 1 was grown past: no tone values, the identity curve.
    EXPECT_EQ(curves.GetVector(1).GetSize(), 0);
    EXPECT_NEAR(curves.GetTVI(1, 50.0), 0.0, 1e-9);
    // Five entries, to match the five points of Ramp(4).
    VhVector flat(5);
    curves.SetChannel(0, nominal, flat);
    EXPECT_NEAR(curves.GetTVI(0, 50.0), 0.0, 1e-9);
    // Filling channel 0 afterwards must leave channel 2 at its 0.006 * 50 * 50 = 15.
    EXPECT_NEAR(curves.GetTVI(2, 50.0), 15.0, 0.3);
}

TEST(VhToneValueCurves, BadChannelsAndSizesAreRefused)
{
    VhToneValueCurves curves;
    const VhVector nominal = Ramp(4);
    // A channel outside the record is an error, unlike one that was grown past, which reads as the
    // identity curve.
    EXPECT_EQ(VhErrorCodeOf([&] { curves.GetTVI(0, 50.0); }), VhIndexError);
    EXPECT_EQ(VhErrorCodeOf([&] { curves.GetVector(0); }), VhIndexError);
    EXPECT_EQ(VhErrorCodeOf([&] { curves.SetChannel(-1, nominal, Gains(nominal)); }), VhIndexError);
    EXPECT_EQ(
        VhErrorCodeOf([&] { curves.SetChannel(VhMaxColorChannels, nominal, Gains(nominal)); }),
        VhIndexError);
    curves.SetChannel(0, nominal, Gains(nominal));
    // The record now holds channel 0 alone, so 1 is still outside it.
    EXPECT_EQ(VhErrorCodeOf([&] { curves.GetTVI(1, 50.0); }), VhIndexError);
    // A failed channel leaves the record as it was.
    EXPECT_EQ(VhErrorCodeOf([&] { curves.SetChannel(3, nominal, VhVector(3)); }), VhDimMismatch);
    // Had the failed call grown the record before comparing the sizes, 5 against 3, this would
    // return an empty vector instead of an error.
    EXPECT_EQ(VhErrorCodeOf([&] { curves.GetVector(3); }), VhIndexError);
    EXPECT_NEAR(curves.GetTVI(0, 50.0), 15.0, 0.3);
}

namespace
{
constexpr double kToneRampPaperXYZ[3] = {90.0, 93.0, 78.0};
constexpr double kToneRampSolidXYZ[3] = {15.0, 22.0, 55.0};

// The XYZ of a patch that prints the tone value t (fraction): a linear mix of paper and solid, so
// that the tone value increase reads it back exactly.
VhVector ToneRampXYZ(double t)
{
    // Takes a fraction, not a percentage: 0.5 gives 52.5, 57.5, 66.5.
    VhVector xyz(3);
    xyz.SetType(VhColorTypeXYZ);
    for (int32_t k = 0; k < 3; ++k)
        xyz[k] = kToneRampPaperXYZ[k] + t * (kToneRampSolidXYZ[k] - kToneRampPaperXYZ[k]);
    return xyz;
}

// A cyan ramp of CMYK patches at the given nominal values with their printed tone values.
void MakeCyanToneRamp(VhMatrix& device, VhMatrix& measured, const std::vector<double>& nominal,
                      const std::vector<double>& printed)
{
    // Both matrices are replaced, so callers can pass empty ones. The printed list is read with
    // the index of the nominal one and must be at least as long.
    const int32_t n = static_cast<int32_t>(nominal.size());
    device = VhMatrix(4, n, VhColorTypeCMYK);
    measured = VhMatrix(3, n, VhColorTypeXYZ);
    for (int32_t i = 0; i < n; ++i)
    {
        device(0, i) = nominal[static_cast<size_t>(i)];
        measured.SetColumn(i, ToneRampXYZ(printed[static_cast<size_t>(i)] * 0.01));
    }
}

std::vector<double> ToneRampSteps(double last)
{
    std::vector<double> steps;
    // For 100 this gives 11 values with 50 at index 5, the index the tests below use to change the
    // half tone.
    for (double v = 0.0; v <= last + 1e-9; v += 10.0)
        steps.push_back(v);
    return steps;
}
} // namespace

TEST(VhToneValueCurves, BuildMeasuresTheRampOfEachChannel)
{
    const std::vector<double> nominal = ToneRampSteps(100.0);
    std::vector<double> printed = nominal;
    // Nominal 50 prints as 65, an increase of 15; the other steps print as their nominal value.
    printed[5] = 65.0;
    VhMatrix device, measured;
    MakeCyanToneRamp(device, measured, nominal, printed);
    VhToneValueCurves curves;
    curves.Build(device, measured);
    ASSERT_TRUE(curves.HasData());
    EXPECT_NEAR(curves.GetTVI(0, 50.0), 15.0, 1e-6);
    const VhVector increases = curves.GetTVIVector(0);
    ASSERT_EQ(increases.GetSize(), 11);
    EXPECT_NEAR(increases[5], 15.0, 1e-6);
    // The raised half tone must not leak into the value held for its neighbour at 40.
    EXPECT_NEAR(increases[4], 0.0, 1e-6);
    EXPECT_NEAR(curves.GetTVI(0, 0.0), 0.0, 1e-6);
    EXPECT_NEAR(curves.GetTVI(0, 100.0), 0.0, 1e-6);
    // Magenta has no ramp: no values, the identity curve.
    EXPECT_EQ(curves.GetVector(1).GetSize(), 0);
    EXPECT_NEAR(curves.GetTVI(1, 50.0), 0.0, 1e-9);
    // The density of the solid as the colour conversion gives it.
    const double solidDensity = VhConvertColor(VhColorTypeDENS, ToneRampXYZ(1.0))[0];
    // Element 0 of the density vector is the one that belongs to channel 0.
    EXPECT_NEAR(curves.GetDensity(0, 100.0), solidDensity, 0.02);
    curves.Clear();
    EXPECT_FALSE(curves.HasData());
    // Clear removes the channels themselves, so channel 0 is now an index error and not an
    // identity curve.
    EXPECT_EQ(VhErrorCodeOf([&] { curves.GetTVIVector(0); }), VhIndexError);
}

TEST(VhToneValueCurves, BuildTakesOnlyRampsFromPaperToSolid)
{
    struct ToneRampRow
    {
        const char* name;
        std::vector<double> nominal;
        bool hasData;
    };
    // Printed equals nominal in these rows, so the increases are 0 and the nominal values alone
    // decide. Both 0 and 100 have to be present; steps between them are not required.
    const std::vector<ToneRampRow> rows = {
        {"paper to solid", ToneRampSteps(100.0), true},
        {"short of the solid", ToneRampSteps(90.0), false},
        {"without paper", {10.0, 50.0, 100.0}, false},
        {"paper and solid alone", {0.0, 100.0}, true},
        {"one patch", {100.0}, false}};
    for (const ToneRampRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhMatrix device, measured;
        MakeCyanToneRamp(device, measured, row.nominal, row.nominal);
        VhToneValueCurves curves;
        curves.Build(device, measured);
        EXPECT_EQ(curves.HasData(), row.hasData);
    }
}

TEST(VhToneValueCurves, TheFirstOfTwoEqualStepsCounts)
{
    std::vector<double> nominal = ToneRampSteps(100.0);
    std::vector<double> printed = nominal;
    // The second 50 goes to the end, after the solid, so the nominal values are neither unique nor
    // in rising order.
    nominal.push_back(50.0);
    printed.push_back(80.0);
    printed[5] = 62.0;
    VhMatrix device, measured;
    MakeCyanToneRamp(device, measured, nominal, printed);
    VhToneValueCurves curves;
    curves.Build(device, measured);
    EXPECT_EQ(curves.GetVector(0).GetSize(), 11);
    // The first patch gives 62 - 50 = 12. Taking the last would give 30, the mean of both 21.
    EXPECT_NEAR(curves.GetTVIVector(0)[5], 12.0, 1e-6);
}

TEST(VhToneValueCurves, AnRGBChartIsReadThroughFullUnderColourRemoval)
{
    // Grays from white to black: under full removal they are the black ramp.
    const std::vector<double> steps = ToneRampSteps(100.0);
    // A step of 50 becomes 127.5 in all three RGB channels, and the patch at index 5 prints as 60,
    // an increase of 10.
    const int32_t n = static_cast<int32_t>(steps.size());
    VhMatrix device(3, n, VhColorTypeRGB), measured(3, n, VhColorTypeXYZ);
    for (int32_t i = 0; i < n; ++i)
    {
        const double k = steps[static_cast<size_t>(i)];
        for (int32_t c = 0; c < 3; ++c)
            device(c, i) = 255.0 * (1.0 - k * 0.01);
        measured.SetColumn(i, ToneRampXYZ(i == 5 ? 0.6 : k * 0.01));
    }
    VhToneValueCurves curves;
    curves.Build(device, measured);
    ASSERT_TRUE(curves.HasData());
    // Full removal leaves no cyan in a gray, so channel 0 gets no ramp and the values land in
    // channel 3, black.
    EXPECT_EQ(curves.GetVector(0).GetSize(), 0);
    ASSERT_EQ(curves.GetVector(3).GetSize(), 11);
    EXPECT_NEAR(curves.GetTVI(3, 50.0), 10.0, 0.5);
}
