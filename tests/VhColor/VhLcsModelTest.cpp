/*
 * Checks a colour model that turns XYZ into lightness and two chroma coordinates relative to a
 * white, and back. The tests take its building blocks first: the lightness compression, the
 * limiting of high chroma, and their inverses. Full round trips follow in both directions, over a
 * cube of XYZ colours and over a grid of hues. The model keeps its white as state, so the last
 * tests replace it and try one from which no result can be computed.
 */
#include "VhLcsModel.h"

#include "VhError.h"
#include "VhStandardColors.h"
#include "VhTestColor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double LcsModelPi = 3.141592653589793;

// The second and third coordinates span a plane; the distance from its origin is the chroma, the
// angle is the hue.
double Chroma(double c, double s)
{
    return std::sqrt(c * c + s * s);
}
} // namespace

TEST(VhLcsModelTest, WhiteAndBlack)
{
    struct Row
    {
        const char* name;
        VhVector white;
    };
    // The dim white is D50 at half the luminance. It must reach lightness 100 too, since lightness
    // is relative to the white and not to Y = 100.
    const Row rows[] = {
        {"D50", VhD50XYZ()},
        {"D65", VhD65XYZ()},
        {"illuminant A", VhIlluminantAXYZ()},
        {"dim D50", VhTestXYZ(48.21, 50.0, 41.245)},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhLcsModel model(row.white);
        VhVector lcs;
        model.FromXYZ(lcs, row.white);
        EXPECT_EQ(lcs.GetType(), VhColorTypeLcs);
        EXPECT_NEAR(lcs.GetValue(0), 100.0, 0.01);
        EXPECT_NEAR(lcs.GetValue(1), 0.0, 0.01);
        EXPECT_NEAR(lcs.GetValue(2), 0.0, 0.01);
        model.FromXYZ(lcs, VhTestXYZ(0, 0, 0));
        EXPECT_EQ(lcs.GetValue(0), 0.0);
        EXPECT_NEAR(lcs.GetValue(1), 0.0, 1e-12);
        EXPECT_NEAR(lcs.GetValue(2), 0.0, 1e-12);
    }
}

TEST(VhLcsModelTest, NeutralLightnessFollowsLStar)
{
    VhLcsModel model(VhTestXYZ(95.0, 100.0, 108.0));
    VhVector lcs;
    // All three values are 18 % of the white, so the colour is a neutral gray whatever the white.
    model.FromXYZ(lcs, VhTestXYZ(0.18 * 95.0, 18.0, 0.18 * 108.0));
    // CIE L* of 18 % is 49.496.
    EXPECT_NEAR(model.Compress(0.18) / model.Compress(1.0), 0.49496, 1e-5);
    EXPECT_NEAR(lcs.GetValue(0), 100.0 * model.Compress(0.18) / model.Compress(1.0), 1e-3);
    EXPECT_NEAR(lcs.GetValue(1), 0.0, 0.01);
    EXPECT_NEAR(lcs.GetValue(2), 0.0, 0.01);
}

TEST(VhLcsModelTest, CompressionAndExpansion)
{
    VhLcsModel model(VhD50XYZ());
    // 0.008, 0.0088 and 0.009 lie on either side of about 0.008856, where the curve changes from
    // its straight part to the root, so both branches and their join are inverted.
    for (double t : {0.0, 0.001, 0.008, 0.0088, 0.009, 0.18, 0.5, 1.0, 1.7})
    {
        SCOPED_TRACE(t);
        EXPECT_NEAR(model.Expand(model.Compress(t)), t, 1e-15 + 1e-12 * t);
    }
    EXPECT_NEAR(model.Compress(1.0), 1.0, 1e-15);
    // L* is 8 at the join, hence 0.08 on a scale where white is 1.
    EXPECT_NEAR(model.Compress(0.008856451679), 0.08, 1e-9);
}

TEST(VhLcsModelTest, ChromaKnee)
{
    struct Row
    {
        const char* name;
        double chroma;
        double limited;
        double tolerance;
    };
    // Up to 100 chroma passes unchanged; above, it becomes 200 - 10000 / chroma. 150 gives 133.33
    // and a million gives 199.99, so the result nears 200 without reaching it. At 100 both rules
    // give 100, so there is no jump.
    const Row rows[] = {
        {"below the knee", 60.0, 60.0, 0.0},
        {"at the knee", 100.0, 100.0, 0.0},
        {"150", 150.0, 200.0 - 10000.0 / 150.0, 1e-12},
        {"far out", 1e6, 200.0 - 0.01, 1e-9},
    };
    VhLcsModel model(VhD50XYZ());
    for (const Row& row : rows)
        for (double hue : {0.0, 37.0, 200.0})
        {
            SCOPED_TRACE(::testing::Message() << row.name << " at " << hue);
            const double c0 = row.chroma * std::cos(hue * LcsModelPi / 180.0);
            const double s0 = row.chroma * std::sin(hue * LcsModelPi / 180.0);
            double c = c0;
            double s = s0;
            model.LimitChroma(c, s);
            EXPECT_NEAR(Chroma(c, s), row.limited, row.tolerance * row.limited);
            // The hue stays.
            EXPECT_NEAR(c * s0 - s * c0, 0.0, 1e-9 * row.chroma * row.chroma);
            // The inverse is 10000 / (200 - limited). Close to 200 it magnifies rounding errors
            // strongly, hence the wider tolerance.
            model.UnlimitChroma(c, s);
            EXPECT_NEAR(Chroma(c, s), row.chroma, 1e-6 * row.chroma);
        }
}

TEST(VhLcsModelTest, UnlimitClampsWhereThereIsNoPreimage)
{
    VhLcsModel model(VhD50XYZ());
    // Limited chroma stays below 200, so from 200 on there is nothing to go back to and the result
    // is held at 1e7. 199.999 gives that value by itself, as 10000 / 0.001. At 1e300 even the
    // square overflows a double, and the result must still be finite.
    for (double chroma : {199.999, 200.0, 250.0, 400.0, 1e300})
    {
        SCOPED_TRACE(chroma);
        // 0.6 and 0.8 make a vector of length 1, so the chroma is the loop value and the signs
        // show whether the hue survives.
        double c = 0.6 * chroma;
        double s = -0.8 * chroma;
        model.UnlimitChroma(c, s);
        EXPECT_TRUE(std::isfinite(c) && std::isfinite(s));
        EXPECT_GT(c, 0.0);
        EXPECT_LT(s, 0.0);
        EXPECT_NEAR(Chroma(c, s), 1e7, 1e3);
        // The inverse of an over-range colour stays a finite VhTestXYZ.
        VhVector xyz;
        model.ToXYZ(xyz, VhVector(3, VhColorTypeLcs, 50.0, 0.6 * chroma, -0.8 * chroma));
        EXPECT_TRUE(std::isfinite(xyz.GetValue(0)) && std::isfinite(xyz.GetValue(1)) &&
                    std::isfinite(xyz.GetValue(2)));
    }
}

TEST(VhLcsModelTest, ForwardThenInverseIsTheIdentity)
{
    // A dense cube of VhTestXYZ, imaginary colours included, reaches every hue at high chroma, so
    // the overlapping hue corrections (about 225-242 degrees, corrections 1 and 4, and 302-315
    // degrees, corrections 2 and 4) are crossed.
    VhLcsModel model(VhD50XYZ());
    // Count the saturated colours that fall where two hue corrections act at once.
    int32_t overlapFirst = 0;
    int32_t overlapSecond = 0;
    double worst = 0.0;
    for (double x = 0.05; x < 150.0; x += 7.3)
        for (double y = 0.05; y < 150.0; y += 7.1)
            for (double z = 0.05; z < 150.0; z += 6.9)
            {
                const VhVector xyz = VhTestXYZ(x, y, z);
                VhVector lcs;
                VhVector back;
                model.FromXYZ(lcs, xyz);
                model.ToXYZ(back, lcs);
                EXPECT_EQ(back.GetType(), VhColorTypeXYZ);
                // The error is taken relative to the size of the colour; starting the cube at 0.05
                // keeps the divisor above zero.
                worst = std::fmax(worst, back.Distance(xyz) / xyz.Norm());
                double hue = std::atan2(lcs.GetValue(2), lcs.GetValue(1)) * 180.0 / LcsModelPi;
                // atan2 gives -180 .. 180 degrees, while the windows below count from 0 to 360.
                if (hue < 0.0) hue += 360.0;
                const bool saturated = Chroma(lcs.GetValue(1), lcs.GetValue(2)) > 50.0;
                // A true condition adds 1. The windows lie about a degree inside the overlaps, so
                // colours on their borders are not counted.
                overlapFirst += saturated && hue > 226.0 && hue < 241.0;
                overlapSecond += saturated && hue > 303.0 && hue < 314.0;
            }
    EXPECT_LT(worst, 1e-9);
    // Without these counts the round trip could pass even if no colour had come near an overlap.
    EXPECT_GT(overlapFirst, 20);
    EXPECT_GT(overlapSecond, 20);
}

TEST(VhLcsModelTest, InverseThenForwardIsTheIdentity)
{
    // Lcs colours whose chroma stays below 200 on the way back, at every hue.
    VhLcsModel model(VhD50XYZ());
    double worst = 0.0;
    for (double lightness : {5.0, 35.0, 70.0, 98.0})
        for (int32_t hue = 0; hue < 360; ++hue)
            for (double chroma : {0.5, 20.0, 45.0, 60.0})
            {
                const VhVector lcs(3, VhColorTypeLcs, lightness,
                                   chroma * std::cos(hue * LcsModelPi / 180.0),
                                   chroma * std::sin(hue * LcsModelPi / 180.0));
                VhVector xyz;
                VhVector back;
                model.ToXYZ(xyz, lcs);
                model.FromXYZ(back, xyz);
                // Relative to chroma, so errors in nearly gray colours weigh as much as in strong
                // ones; the smallest chroma is 0.5, never zero.
                worst = std::fmax(worst, back.Distance(lcs) / chroma);
            }
    EXPECT_LT(worst, 1e-9);
}

TEST(VhLcsModelTest, SettingTheWhite)
{
    VhLcsModel model(VhD50XYZ());
    VhVector before;
    model.FromXYZ(before, VhTestXYZ(30, 20, 10));
    // Setting the white the model already has must not change any result, not even in the last
    // digit.
    model.SetWhite(VhVector(VhD50XYZ()));
    VhVector same;
    model.FromXYZ(same, VhTestXYZ(30, 20, 10));
    EXPECT_TRUE(VhVectorsEqual(before, same));

    // Whatever the model derives from its white has to follow the new one, or D65 would not come
    // out as 100 with zero chroma.
    model.SetWhite(VhD65XYZ());
    EXPECT_TRUE(VhVectorsEqual(model.GetWhite(), VhD65XYZ()));
    VhVector white;
    model.FromXYZ(white, VhD65XYZ());
    EXPECT_NEAR(white.GetValue(0), 100.0, 0.01);
    EXPECT_NEAR(Chroma(white.GetValue(1), white.GetValue(2)), 0.0, 0.01);
}

TEST(VhLcsModelTest, WhiteWithoutConeResponseIsDivZero)
{
    // Outside the try block: constructing with a zero white must succeed, and the error comes with
    // the first conversion.
    VhLcsModel model(VhTestXYZ(0, 0, 0));
    VhVector lcs;
    try
    {
        model.FromXYZ(lcs, VhTestXYZ(10, 10, 10));
        FAIL() << "no error";
    }
    catch (const VhError& error)
    {
        EXPECT_EQ(error.GetCode(), VhDivZero);
    }
}
