/*
 * Checks the transforms that move the version 4 perceptual black to zero and back, once in XYZ and
 * once as a scaling of L*. LittleCMS's constants serve as the independent reference for the black.
 * Each pair is tested at black and white, which fix the mapping, and then by applying one
 * transform after the other, which must return the input.
 */
#include "VhICC4BlackPointTrafo.h"

#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhStandardColors.h"
#include "VhTestColor.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cmath>
#include <random>

namespace
{
// LittleCMS's version 4 perceptual black, on the scale of white Y = 100.
VhVector LittleCMSBlack()
{
    // LittleCMS gives the black for white Y = 1, hence the factor 100.
    return VhTestXYZ(cmsPERCEPTUAL_BLACK_X * 100, cmsPERCEPTUAL_BLACK_Y * 100,
               cmsPERCEPTUAL_BLACK_Z * 100);
}

void ICC4BlackPointTrafoExpectNear(const VhVector& actual, const VhVector& expected,
                                   double tolerance)
{
    // The loop reads both vectors up to the size of the first, so the sizes must agree before it
    // starts.
    ASSERT_EQ(actual.GetSize(), expected.GetSize());
    for (int32_t i = 0; i < actual.GetSize(); ++i)
        EXPECT_NEAR(actual.GetValue(i), expected.GetValue(i), tolerance) << "component " << i;
}
} // namespace

TEST(VhICC4BlackPointTrafoTest, MovesTheReferenceBlackToZeroAndBack)
{
    ICC4BlackPointTrafoExpectNear(VhICC4BlackXYZ(), LittleCMSBlack(), 1e-15);
    VhICC4ToZeroPerceptualBlackPointTrafo toZero;
    VhZeroToICC4PerceptualBlackPointTrafo fromZero;
    // Two points fix each direction: black goes to zero or back, and D50 white stays where it is.
    ICC4BlackPointTrafoExpectNear(toZero.Apply(LittleCMSBlack()), VhBlackXYZ(), 1e-12);
    ICC4BlackPointTrafoExpectNear(toZero.Apply(VhD50XYZ()), VhD50XYZ(), 1e-12);
    ICC4BlackPointTrafoExpectNear(fromZero.Apply(VhBlackXYZ()), LittleCMSBlack(), 1e-12);
    ICC4BlackPointTrafoExpectNear(fromZero.Apply(VhD50XYZ()), VhD50XYZ(), 1e-12);
    EXPECT_EQ(toZero.Apply(VhD50XYZ()).GetType(), VhColorTypeXYZ);

    // The seed is fixed, so each run tests the same colours. The range goes below black and above
    // white, so a transform that clipped its result could not be undone.
    std::mt19937 random(3);
    std::uniform_real_distribution<double> value(-5.0, 110.0);
    for (int32_t n = 0; n < 100; ++n)
    {
        const VhVector c = VhTestXYZ(value(random), value(random), value(random));
        ICC4BlackPointTrafoExpectNear(fromZero.Apply(toZero.Apply(c)), c, 1e-12);
        ICC4BlackPointTrafoExpectNear(toZero.Apply(fromZero.Apply(c)), c, 1e-12);
    }
}

TEST(VhICC4BlackPointTrafoTest, ScalesLightnessOnly)
{
    struct Row
    {
        const char* name;
        double l;
        double expected;
    };
    // 800 / 255 is the L* of LittleCMS's perceptual black.
    const double black = 24389.0 / 27.0 * cmsPERCEPTUAL_BLACK_Y;
    // The rule is L' = (L - 3.137) * 100 / (100 - 3.137), so 50 becomes about 48.38. L = 0 becomes
    // about -3.24 and is not clipped, which the way back relies on.
    const Row rows[] = {
        {"reference black", 800.0 / 255.0, 0.0},
        {"white", 100.0, 100.0},
        {"zero goes below", 0.0, -(800.0 / 255.0) * 100.0 / (100.0 - 800.0 / 255.0)},
        {"middle", 50.0, (50.0 - 800.0 / 255.0) * 100.0 / (100.0 - 800.0 / 255.0)},
    };
    EXPECT_NEAR(black, 800.0 / 255.0, 2e-4);
    VhICC4ToZeroLScalingTrafo toZero;
    VhZeroToICC4LScalingTrafo fromZero;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Nonzero a and b show that they pass unchanged while L* is scaled.
        const VhVector lab = VhMakeColor(VhColorTypeLab, row.l, 12.5, -40.0);
        const VhVector out = toZero.Apply(lab);
        ICC4BlackPointTrafoExpectNear(out, VhMakeColor(VhColorTypeLab, row.expected, 12.5, -40.0),
                                      1e-12);
        ICC4BlackPointTrafoExpectNear(fromZero.Apply(out), lab, 1e-12);
    }
    // VhTestXYZ comes in as Lab.
    ICC4BlackPointTrafoExpectNear(toZero.Apply(VhD50XYZ()), VhMakeColor(VhColorTypeLab, 100, 0, 0),
                                  1e-9);
    // The output type is Lab even when asked for an XYZ source.
    EXPECT_EQ(toZero.GetDstType(VhColorTypeXYZ), VhColorTypeLab);
}
