/*
 * Exercises the test for physically possible colours and the transform that moves impossible ones
 * towards neutral until they pass. Fixed rows pin cases near the border, the locus polygon is
 * checked as data, and random Lab colours go through Apply, with the size of the move worked back
 * from the result. Real colours must come back unchanged, which also makes a second Apply
 * harmless.
 */
#include "VhRealColorTrafo.h"

#include "VhColorTrafo.h"
#include "VhTestColor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
VhVector Lab(double l, double a, double b)
{
    return VhVector(3, VhColorTypeLab, l, a, b);
}

} // namespace

TEST(VhRealColorTrafoTest, RealAndUnrealColours)
{
    VhRealColorTrafo real;
    struct Row
    {
        const char* name;
        VhVector color;
        bool expected;
    };
    // The complement row is the D50 white minus the green row: 96.42 - 1, 100 - 50 and 82.49 - 1.
    // If one of such a pair is impossible for a surface, so is the other, so both expect false.
    const Row rows[] = {
        {"D50 white", VhTestXYZ(96.42, 100, 82.49), true},
        {"black", VhTestXYZ(0, 0, 0), true},
        {"mid gray", Lab(50, 0, 0), true},
        {"moderate red", Lab(50, 40, 20), true},
        {"negative Z", VhTestXYZ(20, 30, -0.001), false},
        {"negative X", VhTestXYZ(-0.001, 30, 20), false},
        {"brighter than white", VhTestXYZ(50, 100.5, 40), false},
        {"green beyond the spectral locus", VhTestXYZ(1, 50, 1), false},
        {"its complement beyond the locus", VhTestXYZ(95.42, 50, 81.49), false},
        {"near the locus, still inside", Lab(50, -200, 0), true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(real.VhIsRealColor(row.color), row.expected);
    }
}

TEST(VhRealColorTrafoTest, LocusIsAClosedClockwisePolygonAroundTheWhite)
{
    VhRealColorTrafo real;
    const VhMatrix& locus = real.GetLocus();
    ASSERT_GE(locus.GetCols(), 10);
    // The first point is stored again as the last column, so a walk over neighbouring columns
    // covers the closing edge without wrapping round.
    const int32_t last = locus.GetCols() - 1;
    EXPECT_EQ(locus(0, last), locus(0, 0));
    EXPECT_EQ(locus(1, last), locus(1, 0));
    // Monochromatic 520 nm green lies far up the locus.
    EXPECT_GT(locus.GetRow(1).Max(), 0.8);
    EXPECT_EQ(real.GetSrcType(), 0u);
    EXPECT_EQ(real.GetDstType(VhColorTypeLuv), VhColorTypeLuv);
    EXPECT_NE(real.CastTo("VhRealColorTrafo"), nullptr);
    EXPECT_NE(real.CastTo("VhTrafo"), nullptr);
}

TEST(VhRealColorTrafoTest, ApplyMakesColoursRealAndStaysThere)
{
    VhRealColorTrafo real;
    // The standard fixes this engine's sequence but not how the distributions map it, so the
    // colours may vary between libraries. The checks hold for whatever colours come up.
    std::mt19937_64 engine(1024);
    std::uniform_real_distribution<double> lightness(0.0, 100.0);
    std::uniform_real_distribution<double> opponent(-150.0, 150.0);
    int unreal = 0;
    for (int i = 0; i < 1000; ++i)
    {
        const VhVector lab = Lab(lightness(engine), opponent(engine), opponent(engine));
        const VhVector once = real.Apply(lab);
        ASSERT_EQ(once.GetType(), VhColorTypeLab);
        ASSERT_TRUE(real.VhIsRealColor(once)) << "colour " << i;
        ASSERT_TRUE(VhVectorsEqual(real.Apply(once), once)) << "colour " << i;
        if (real.VhIsRealColor(lab))
        {
            ASSERT_TRUE(VhVectorsEqual(once, lab));
            continue;
        }
        ++unreal;
        // The result lies on the line to the neutral, within 1/1024 of its way past the border.
        const double anchorL = std::fmin(std::fmax(lab[0], 15.0), 70.0);
        // h is the share of the way to the neutral at lightness anchorL. Lab (90, 120, 0) coming
        // back with a = 60 gives h = 0.5, or 512 steps of 1/1024, and L must then be 90 - 0.5 *
        // (90 - 70) = 80.
        const double h = (lab[1] - once[1]) / lab[1];
        EXPECT_NEAR(h * 1024.0, std::round(h * 1024.0), 1e-6);
        EXPECT_NEAR(once[2], lab[2] * (1.0 - h), 1e-9);
        EXPECT_NEAR(once[0], lab[0] - h * (lab[0] - anchorL), 1e-9);
        // One step less must still be unreal, or the move went too far. After a single step, inner
        // is 0 and stands for the input itself, which is already known to be unreal.
        const double inner = h - 1.0 / 1024.0;
        const VhVector outside =
            Lab(lab[0] - inner * (lab[0] - anchorL), lab[1] * (1 - inner), lab[2] * (1 - inner));
        EXPECT_FALSE(inner > 0.0 && real.VhIsRealColor(outside)) << "colour " << i;
    }
    // Without this count the loop could pass while hardly a colour needed moving.
    EXPECT_GT(unreal, 300);
}

TEST(VhRealColorTrafoTest, ApplyKeepsTheColourType)
{
    VhRealColorTrafo real;
    const VhVector xyz = VhTestXYZ(20, 30, -5);
    const VhVector fixed = real.Apply(xyz);
    EXPECT_EQ(fixed.GetType(), VhColorTypeXYZ);
    EXPECT_TRUE(real.VhIsRealColor(fixed));
    const VhVector white = VhTestXYZ(96.42, 100, 82.49);
    EXPECT_TRUE(VhVectorsEqual(real.Apply(white), white));
}
