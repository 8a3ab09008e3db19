/*
 * Checks a transform that bends a and b inside a cone around a given direction, and its inverse.
 * Hand-computed rows fix the forward formula and the places where nothing may move. Two sweeps
 * then send points forward and back, one over all hues and one dense inside the cone, and expect
 * the starting point. The last tests cover Apply, which does the same to channels 1 and 2 of a
 * colour vector and takes its direction from a flag.
 */
#include "VhHueCorrectionTrafo.h"

#include "VhColors.h"
#include "VhError.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double HueCorrectionTrafoPi = 3.141592653589793;

// One point before and after the bend, with the direction and angle that define the cone. A
// tolerance of 0 demands that the point comes back exactly as it went in.
struct BendRow
{
    const char* name;
    double dirA;
    double dirB;
    double degrees;
    double a;
    double b;
    double expectedA;
    double expectedB;
    double tolerance;
};
} // namespace

TEST(VhHueCorrectionTrafoTest, BendsInsideTheConeOnly)
{
    // Hand-computed: with direction (1, 0) the cone coordinates are (a, b) themselves; with
    // direction (0, 2) they are (b / 2, -a / 2).
    const double inside = 0.2 + 0.5 * (HueCorrectionTrafoPi / 2.0) * (0.5 - 0.2);
    const BendRow rows[] = {
        {"inside, unit direction", 1, 0, 90, 0.5, 0.2, 0.5, inside, 1e-12},
        {"inside, below the axis", 1, 0, 90, 0.5, -0.2, 0.5,
         -0.2 + 0.5 * (HueCorrectionTrafoPi / 2.0) * 0.3, 1e-12},
        {"beyond the direction turns back", 1, 0, 90, 2.0, 0.5, 2.0,
         0.5 - 1.0 * (HueCorrectionTrafoPi / 2.0) * 1.5, 1e-12},
        {"on the cone edge", 1, 0, 30, 0.5, 0.5, 0.5, 0.5, 0},
        {"on the other edge", 1, 0, 30, 0.4, -0.4, 0.4, -0.4, 0},
        {"outside the cone", 1, 0, 30, 0.2, 0.9, 0.2, 0.9, 0},
        {"opposite side", 1, 0, 30, -0.5, 0.0, -0.5, 0.0, 0},
        {"origin", 1, 0, 30, 0.0, 0.0, 0.0, 0.0, 0},
        {"at the direction's length", 1, 0, 30, 1.0, 0.3, 1.0, 0.3, 1e-15},
        {"at the direction's length, strong bend", 1, 0, 90, 1.0, -0.6, 1.0, -0.6, 1e-15},
        {"g = 0", 1, 0, 90, 0.0, 0.3, 0.0, 0.3, 0},
        {"g < 0 in the mirrored cone", 1, 0, 90, -0.8, 0.1, -0.8, 0.1, 0},
        {"edge of a rotated direction", 0, 2, 45, -1.0, 1.0, -1.0, 1.0, 1e-15},
        // g = 0.5, h = -0.25 before; h' = -0.25 + 0.5 (HueCorrectionTrafoPi / 6) 0.25 =
        // -0.184550...
        {"rotated direction", 0, 2, 30, 0.5, 1.0,
         -2.0 * (-0.25 + 0.5 * (HueCorrectionTrafoPi / 6.0) * 0.25), 1.0, 1e-12},
    };
    for (const BendRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhHueCorrectionTrafo trafo(row.dirA, row.dirB, row.degrees, 0);
        double a = row.a;
        double b = row.b;
        // The bend works in place, so a and b must be reloaded from the row for every case.
        trafo.BendForward(a, b);
        EXPECT_NEAR(a, row.expectedA, row.tolerance);
        EXPECT_NEAR(b, row.expectedB, row.tolerance);
    }
}

TEST(VhHueCorrectionTrafoTest, InverseUndoesTheBend)
{
    struct Row
    {
        const char* name;
        double dirA;
        double dirB;
        double degrees;
    };
    // Directions between about 69 and 103 long, with bends of either sign. Chromas up to 199 reach
    // beyond the end of every direction, where the bend turns back.
    const Row rows[] = {
        {"blue-green", -66, -20, -14},
        {"red", 100, -23, -16},
        {"yellow", -23, 83, 8},
        {"blue", 0, -100, 10},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhHueCorrectionTrafo trafo(row.dirA, row.dirB, row.degrees, 0);
        for (int32_t hue = 0; hue < 360; hue += 3)
            for (double chroma : {1.0, 40.0, 90.0, 150.0, 199.0})
            {
                const double a0 = chroma * std::cos(hue * HueCorrectionTrafoPi / 180.0);
                const double b0 = chroma * std::sin(hue * HueCorrectionTrafoPi / 180.0);
                double a = a0;
                double b = b0;
                trafo.BendForward(a, b);
                trafo.BendInverse(a, b);
                // The tolerance grows with chroma, as rounding errors do.
                EXPECT_NEAR(a, a0, 1e-10 * chroma) << hue << " " << chroma;
                EXPECT_NEAR(b, b0, 1e-10 * chroma) << hue << " " << chroma;
            }
    }
}

TEST(VhHueCorrectionTrafoTest, InverseUndoesTheBendInsideTheCone)
{
    // Points inside the cone, g > |h|, up to twice the direction's length.
    VhHueCorrectionTrafo trafo(40, -25, 12, 0);
    const double length = std::hypot(40.0, 25.0);
    const double angle = std::atan2(-25.0, 40.0);
    // h runs from -0.95 g to just under 0.95 g, so the points come close to the cone edges without
    // touching them.
    for (double g = 0.05; g < 2.0; g += 0.05)
        for (double h = -0.95 * g; h < 0.95 * g; h += 0.1 * g)
        {
            // Turns cone coordinates back into a and b by scaling with the length and rotating by
            // the angle; g = 1, h = 0 gives the direction (40, -25) itself.
            const double a0 = length * (g * std::cos(angle) - h * std::sin(angle));
            const double b0 = length * (g * std::sin(angle) + h * std::cos(angle));
            double a = a0;
            double b = b0;
            trafo.BendForward(a, b);
            trafo.BendInverse(a, b);
            // ASSERT stops at the first bad point, so one wrong formula does not report hundreds
            // of failures.
            ASSERT_NEAR(a, a0, 1e-9) << g << " " << h;
            ASSERT_NEAR(b, b0, 1e-9) << g << " " << h;
        }
}

TEST(VhHueCorrectionTrafoTest, ApplyBendsChannelsOneAndTwo)
{
    VhHueCorrectionTrafo forward(1, 0, 90, 0);
    VhHueCorrectionTrafo inverse(1, 0, 90, VhHueCorrectionTrafo::InverseFlag);
    // Four channels, so that the first and the last can show that Apply passes them through
    // untouched.
    const VhVector in(4, VhColorTypeLabX, 42.0, 0.5, 0.2, 7.0);
    const VhVector bent = forward.Apply(in);
    EXPECT_EQ(bent.GetType(), VhColorTypeLabX);
    EXPECT_EQ(bent.GetValue(0), 42.0);
    EXPECT_EQ(bent.GetValue(1), 0.5);
    EXPECT_NEAR(bent.GetValue(2), 0.2 + 0.5 * (HueCorrectionTrafoPi / 2.0) * 0.3, 1e-12);
    EXPECT_EQ(bent.GetValue(3), 7.0);
    // The inverse gets the output of the forward transform; g is still 0.5 there, and only channel
    // 2 has to be recovered.
    const VhVector back = inverse.Apply(bent);
    EXPECT_NEAR(back.GetValue(2), 0.2, 1e-12);
    // The colour type of the transform is 0: colours pass whatever their type.
    EXPECT_EQ(forward.GetDstType(VhColorTypeLab), 0);
    EXPECT_EQ(forward.GetSrcType(), 0);
}

TEST(VhHueCorrectionTrafoTest, ShortVectorIsAnIndexError)
{
    VhHueCorrectionTrafo trafo(1, 0, 10, 0);
    try
    {
        // Two components end at index 1, while the bend needs index 2 for b.
        trafo.Apply(VhVector(2, 0, 1.0, 0.5));
        // Reached only if Apply returns; without it a missing error would let the test pass.
        FAIL() << "no error";
    }
    catch (const VhError& error)
    {
        EXPECT_EQ(error.GetCode(), VhIndexError);
    }
}
