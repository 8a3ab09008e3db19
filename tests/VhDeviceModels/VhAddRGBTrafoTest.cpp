/*
 * Checks the conversions between device RGB (0 to 255) and XYZ (white near 100) for matrix, curve
 * and standard-space transforms. Most expected values are worked out in the test from the
 * primaries, black and white that the transform itself reports, so they follow whatever it stores;
 * the standard spaces are also compared with LittleCMS. Setters change the state that later
 * conversions use, so a test reads back or copies a colour at the point where it needs it.
 */
#include "VhAddRGBTrafo.h"

#include "VhSpectral.h"
#include "VhStandardColors.h"
#include "../VhColor/VhTestColor.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
// The size check guards the indexing below. ASSERT leaves only this helper, so the calling test
// carries on after a mismatch, and failures are reported at these lines; loops therefore add
// SCOPED_TRACE to tell which case failed.
void AddRGBTrafoExpectNear(const VhVector& actual, const VhVector& expected, double tolerance)
{
    ASSERT_EQ(actual.GetSize(), expected.GetSize());
    for (int32_t i = 0; i < actual.GetSize(); ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "component " << i;
}

// The 0 names no target type: RGB input then gives XYZ, and XYZ input gives RGB. The type check is
// an EXPECT because ASSERT cannot be used in a function that returns a value.
VhVector ToDefaultXYZ(VhRGBXYZBaseTrafo& trafo, const VhVector& rgb)
{
    VhVector out;
    trafo.ConvertColor(out, 0, rgb);
    EXPECT_EQ(out.GetType(), VhColorTypeXYZ);
    return out;
}

// L*a*b* of an engine VhTestXYZ by LittleCMS under D50, independent of the engine's own white.
cmsCIELab LcmsLab(const VhVector& xyz)
{
    // The engine puts white at Y = 100, LittleCMS at Y = 1.
    const cmsCIEXYZ c = {xyz[0] / 100.0, xyz[1] / 100.0, xyz[2] / 100.0};
    cmsCIELab lab;
    cmsXYZ2Lab(cmsD50_XYZ(), &lab, &c);
    return lab;
}
} // namespace

TEST(VhRGBXYZMatrixTrafo, DefaultModelMapsDeviceBlackToBlackAndDeviceWhiteToWhite)
{
    VhRGBXYZMatrixTrafo trafo(0, 0);
    trafo.SetBlack(VhTestXYZ(0.8, 0.9, 1.3));
    VhVector k;
    trafo.GetBlack(k);
    AddRGBTrafoExpectNear(k, VhTestXYZ(0.8, 0.9, 1.3), 1e-12);
    AddRGBTrafoExpectNear(ToDefaultXYZ(trafo, VhTestRGB(0, 0, 0)), k, 1e-9);
    VhVector r, g, b;
    trafo.GetPrimaryXYZ(r, g, b);
    VhVector w = VhTestXYZ(0, 0, 0);
    // Each primary is measured with the black included, so their sum holds it three times and
    // white only once. For Y, 3 * 0.9 = 2.7 of black goes in and 1.8 comes off, leaving 0.9.
    for (int32_t i = 0; i < 3; ++i)
        w[i] = r[i] + g[i] + b[i] - 2 * k[i];
    AddRGBTrafoExpectNear(ToDefaultXYZ(trafo, VhTestRGB(255, 255, 255)), w, 1e-9);
    AddRGBTrafoExpectNear(trafo.GetWhite(), w, 1e-12);
    // Device black comes back from the measured black exactly.
    VhVector rgb;
    trafo.ConvertColor(rgb, 0, k);
    AddRGBTrafoExpectNear(rgb, VhTestRGB(0, 0, 0), 1e-9);
}

TEST(VhRGBXYZMatrixTrafo, WithoutBlackItIsThePlainSumOfThePrimaries)
{
    VhRGBXYZMatrixTrafo trafo(0, 0);
    trafo.SetPrimaries(VhTestXYZ(41, 21, 2), VhTestXYZ(36, 71, 12), VhTestXYZ(18, 7, 95));
    VhVector r, g, b;
    trafo.GetPrimaryXYZ(r, g, b);
    const VhVector rgb = VhTestRGB(200, 40, 120);
    VhVector expected = VhTestXYZ(0, 0, 0);
    // With no black set there is no offset to remove, and each primary counts by its channel's
    // share of 255.
    for (int32_t i = 0; i < 3; ++i)
        expected[i] = (200 * r[i] + 40 * g[i] + 120 * b[i]) / 255.0;
    const VhVector xyz = ToDefaultXYZ(trafo, rgb);
    AddRGBTrafoExpectNear(xyz, expected, 1e-9);
    VhVector back;
    trafo.ConvertColor(back, 0, xyz);
    EXPECT_EQ(back.GetType(), VhColorTypeRGB);
    AddRGBTrafoExpectNear(back, rgb, 1e-9);
}

TEST(VhRGBXYZMatrixTrafo, ATwiceBrighterWhiteDoublesTheBlack)
{
    VhRGBXYZMatrixTrafo trafo(0, 0);
    trafo.SetBlack(VhTestXYZ(0.5, 0.6, 0.4));
    const VhVector white = trafo.GetWhite();
    VhVector twice(white);
    twice.Scale(2.0);
    trafo.SetWhite(twice);
    VhVector k;
    trafo.GetBlack(k);
    // Black keeps its proportion to white, so 0.5 becomes 1.0 when white doubles.
    AddRGBTrafoExpectNear(k, VhTestXYZ(1.0, 1.2, 0.8), 1e-12);
    AddRGBTrafoExpectNear(trafo.GetWhite(), twice, 1e-9);
}

TEST(VhRGBXYZMatrixTrafo, ClipFlagsKeepBothSidesInRange)
{
    VhRGBXYZMatrixTrafo trafo(0, 0);
    trafo.SetClipDevice(true);
    trafo.SetClipXYZ(true);
    AddRGBTrafoExpectNear(ToDefaultXYZ(trafo, VhTestRGB(300, -10, 128)),
                          ToDefaultXYZ(trafo, VhTestRGB(255, 0, 128)), 1e-12);
    VhVector rgb;
    trafo.ConvertColor(rgb, 0, VhTestXYZ(250, -20, 60));
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_GE(rgb[i], 0.0);
        EXPECT_LE(rgb[i], 255.0);
    }
    // These primaries add up to X = 150 + 36 + 18 = 204, just over the limit of 200, so device
    // white gives the XYZ clipping something to cut.
    trafo.SetPrimaries(VhTestXYZ(150, 70, 2), VhTestXYZ(36, 71, 12), VhTestXYZ(18, 7, 95));
    const VhVector xyz = ToDefaultXYZ(trafo, VhTestRGB(255, 255, 255));
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_GE(xyz[i], 0.0);
        EXPECT_LE(xyz[i], 200.0);
    }
}

TEST(VhRGBXYZBaseTrafo, WithoutModelNothingConverts)
{
    VhRGBXYZBaseTrafo trafo(0, 0);
    VhVector out;
    EXPECT_EQ(VhErrorCodeOf([&] { trafo.RGBToXYZ(out, VhTestRGB(1, 2, 3)); }), VhUndefProc);
    EXPECT_EQ(VhErrorCodeOf([&] { trafo.XYZToRGB(out, VhTestXYZ(1, 2, 3)); }), VhUndefProc);
    EXPECT_EQ(VhErrorCodeOf(
                  [&] {
                      // The third primary has only two components, which must be refused.
                      trafo.SetPrimaries(VhTestXYZ(1, 2, 3), VhTestXYZ(4, 5, 6),
                                         VhVector(2, VhColorTypeXYZ));
                  }),
              VhDimMismatch);
}

TEST(VhRGBXYZBaseTrafo, TakesItsColoursFromAnotherTransform)
{
    VhStandardRGBTrafo adobe(VhColorTypeRGB, VhColorTypeXYZ, 2);
    VhRGBXYZCurveTrafo copy(0, 0);
    copy.SetFromTrafo(adobe);
    // The curves are set here, so the comparison rests on SetFromTrafo only for the primaries and
    // white. Pure red uses just the ends of the curves and so tests the primaries; the mixed
    // colour and the grey need the 2.2 exponent too.
    for (int32_t i = 0; i < 3; ++i)
        copy.GetCurves().GetCurve(i).SetCurveCode(2.2);
    for (const VhVector& rgb :
         {VhTestRGB(255, 0, 0), VhTestRGB(10, 200, 90), VhTestRGB(128, 128, 128)})
        AddRGBTrafoExpectNear(ToDefaultXYZ(copy, rgb), ToDefaultXYZ(adobe, rgb), 1e-6);
}

// Pairs a space index of VhStandardRGBTrafo with a published profile of the same space.
struct StandardSpaceRow
{
    const char* name;
    int32_t space;
    const char* profile;
};

TEST(VhStandardRGBTrafo, EverySpaceMapsWhiteToD50AndBlackToZero)
{
    for (int32_t space = 0; space < VhStandardRGBTrafo::SpaceCount; ++space)
    {
        SCOPED_TRACE(space);
        VhStandardRGBTrafo trafo(0, 0, space);
        AddRGBTrafoExpectNear(ToDefaultXYZ(trafo, VhTestRGB(255, 255, 255)), VhD50XYZ(), 1e-9);
        AddRGBTrafoExpectNear(ToDefaultXYZ(trafo, VhTestRGB(0, 0, 0)), VhTestXYZ(0, 0, 0), 1e-9);
    }
    // Valid indexes end at 5; if a space with index 6 is added, this check has to move with it.
    EXPECT_EQ(VhErrorCodeOf([] { VhStandardRGBTrafo(0, 0, 6); }), VhArgErr);
    EXPECT_EQ(VhErrorCodeOf([] { VhStandardRGBTrafo(0, 0, -1); }), VhArgErr);
}

TEST(VhStandardRGBTrafo, SRGBSpaceUsesTheSRGBCurve)
{
    VhStandardRGBTrafo trafo(0, 0, 3);
    // 127.5 is half of 255 and lies on the power part of the sRGB curve: (0.555 / 1.055)^2.4 is
    // about 0.2140. A plain 2.2 gamma would give 0.2176, far outside the tolerance. Equal channels
    // scale white evenly, so the result is D50 times this factor.
    const double linear = std::pow((0.5 + 0.055) / 1.055, 2.4);
    VhVector expected(VhD50XYZ());
    expected.Scale(linear);
    AddRGBTrafoExpectNear(ToDefaultXYZ(trafo, VhTestRGB(127.5, 127.5, 127.5)), expected, 1e-6);
}

// The published profiles of these spaces, read by LittleCMS, give the same colours.
TEST(VhStandardRGBTrafo, AgreesWithPublishedProfilesThroughLittleCMS)
{
    const StandardSpaceRow rows[] = {
        {"ECI-RGB v1", 1, "/usr/share/color/icc/colord/ECI-RGBv1.icc"},
        {"Adobe RGB", 2, "/usr/share/color/icc/colord/AdobeRGB1998.icc"},
        {"sRGB", 3, "/usr/share/color/icc/colord/sRGB.icc"},
        {"ECI-RGB v2", 4, "/usr/share/color/icc/colord/ECI-RGBv2.icc"},
    };
    for (const StandardSpaceRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        cmsHPROFILE rgb = cmsOpenProfileFromFile(row.profile, "r");
        ASSERT_NE(rgb, nullptr);
        cmsHPROFILE lab = cmsCreateLab2Profile(nullptr);
        // NOOPTIMIZE keeps LittleCMS from replacing the profile's curves and matrix with a faster
        // approximation, whose error would count against the engine.
        cmsHTRANSFORM toLab = cmsCreateTransform(rgb, TYPE_RGB_DBL, lab, TYPE_Lab_DBL,
                                                 INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOOPTIMIZE);
        ASSERT_NE(toLab, nullptr);
        VhStandardRGBTrafo trafo(VhColorTypeRGB, VhColorTypeXYZ, row.space);
        double worst = 0.0;
        for (int32_t r = 0; r <= 8; ++r)
            for (int32_t g = 0; g <= 8; ++g)
                for (int32_t b = 0; b <= 8; ++b)
                {
                    // LittleCMS takes RGB doubles from 0 to 1, hence the factor 255 for the
                    // engine. Nine levels per channel give 729 colours, of which the worst
                    // difference is kept.
                    const double in[3] = {r / 8.0, g / 8.0, b / 8.0};
                    cmsCIELab expected;
                    cmsDoTransform(toLab, in, &expected, 1);
                    const cmsCIELab actual = LcmsLab(
                        ToDefaultXYZ(trafo, VhTestRGB(in[0] * 255, in[1] * 255, in[2] * 255)));
                    worst = std::max(worst, cmsDeltaE(&expected, &actual));
                }
        EXPECT_LE(worst, 0.1);
        cmsDeleteTransform(toLab);
        cmsCloseProfile(lab);
        cmsCloseProfile(rgb);
    }
}

TEST(VhRGBXYZCurveTrafo, FitsTheToneCurvesOfMeasuredRamps)
{
    VhStandardRGBTrafo adobe(VhColorTypeRGB, VhColorTypeXYZ, 2);
    VhMatrix device(3, 3 * 11, VhColorTypeRGB);
    VhMatrix measured(3, 3 * 11, VhColorTypeXYZ);
    for (int32_t c = 0; c < 3; ++c)
        for (int32_t s = 0; s <= 10; ++s)
        {
            // Only one channel rises in each ramp, so its tone curve shows without the others.
            // Column c * 11 + s must match in both matrices: green at step 4 is (0, 102, 0) in
            // column 15.
            VhVector rgb = VhTestRGB(0, 0, 0);
            rgb[c] = 25.5 * s;
            device.SetColumn(c * 11 + s, rgb);
            measured.SetColumn(c * 11 + s, ToDefaultXYZ(adobe, rgb));
        }
    VhRGBXYZCurveTrafo fitted(0, 0);
    // The fit starts from the right primaries, which leaves the curves as the unknowns.
    fitted.SetFromTrafo(adobe);
    fitted.FitCurves(device, measured);
    for (int32_t c = 0; c < 3; ++c)
        for (double x : {0.1, 0.35, 0.5, 0.8})
            EXPECT_NEAR(fitted.GetCurves().GetCurve(c).Evaluate(x), std::pow(x, 2.2), 2e-3)
                << "channel " << c << " at " << x;
}

TEST(VhRGBXYZCurveTrafo, MidLevelAndMidColourSetGammaCurves)
{
    VhRGBXYZCurveTrafo trafo(0, 0);
    // The level is the curve's output at input 0.5: 0.25 = 0.5^2 means gamma 2, so 0.3 gives 0.09.
    trafo.SetMidLevel(0.25);
    EXPECT_NEAR(trafo.GetCurves().GetCurve(1).Evaluate(0.5), 0.25, 1e-12);
    EXPECT_NEAR(trafo.GetCurves().GetCurve(1).Evaluate(0.3), 0.09, 1e-12);
    // Half of each primary's linear value: the mid grey of a gamma 1 device.
    VhVector mid(trafo.GetWhite());
    mid.Scale(0.5);
    trafo.SetMidColor(mid);
    for (int32_t c = 0; c < 3; ++c)
        EXPECT_NEAR(trafo.GetCurves().GetCurve(c).Evaluate(0.7), 0.7, 1e-9);
}

TEST(VhRGBXYZMatrixOffsetTrafo, AddsTheBlackToTheMatrix)
{
    VhRGBXYZMatrixTrafo trafo(0, 0);
    // This model replaces the default one, which bends dark colours towards the black; here black
    // is a constant offset at every level.
    trafo.SetModel(new VhRGBXYZMatrixOffsetTrafo(), true);
    trafo.SetPrimaries(VhTestXYZ(41, 21, 2), VhTestXYZ(36, 71, 12), VhTestXYZ(18, 7, 95));
    trafo.SetBlack(VhTestXYZ(1.0, 0.8, 2.0));
    VhVector r, g, b, k;
    trafo.GetPrimaryXYZ(r, g, b);
    trafo.GetBlack(k);
    VhVector expected = VhTestXYZ(0, 0, 0);
    for (int32_t i = 0; i < 3; ++i)
        expected[i] = k[i] + (200 * (r[i] - k[i]) + 40 * (g[i] - k[i]) + 120 * (b[i] - k[i])) / 255;
    AddRGBTrafoExpectNear(ToDefaultXYZ(trafo, VhTestRGB(200, 40, 120)), expected, 1e-9);
    AddRGBTrafoExpectNear(ToDefaultXYZ(trafo, VhTestRGB(0, 0, 0)), k, 1e-9);
    VhMatrix m, inverse;
    trafo.GetModel()->GetMatrix(m);
    trafo.GetModel()->GetInverseMatrix(inverse);
    EXPECT_TRUE(VhMultiplyMatrices(m, inverse).IsIdentity(1e-12));
}

TEST(VhRGBXYZBaseTrafo, MovesItsWhite)
{
    VhRGBXYZMatrixTrafo trafo(0, 0);
    trafo.SetBlack(VhTestXYZ(0.5, 0.5, 0.5));
    trafo.SetWhiteKelvin(6500);
    AddRGBTrafoExpectNear(trafo.GetWhite(), VhDaylightXYZ(6500), 1e-9);
    AddRGBTrafoExpectNear(ToDefaultXYZ(trafo, VhTestRGB(255, 255, 255)), VhDaylightXYZ(6500), 1e-9);

    // Bradford adaptation to D50 and back leaves the primaries where they were.
    VhVector r0, g0, b0;
    trafo.GetPrimaryXYZ(r0, g0, b0);
    // A copy of the white is needed, since AdaptWhite replaces the one in the transform.
    const VhVector d65 = trafo.GetWhite();
    trafo.AdaptWhite(VhD50XYZ(), 2);
    AddRGBTrafoExpectNear(trafo.GetWhite(), VhD50XYZ(), 1e-9);
    trafo.AdaptWhite(d65, 2);
    VhVector r, g, b;
    trafo.GetPrimaryXYZ(r, g, b);
    AddRGBTrafoExpectNear(r, r0, 1e-9);
    AddRGBTrafoExpectNear(g, g0, 1e-9);
    AddRGBTrafoExpectNear(b, b0, 1e-9);
}

// A tinted black: the matrix runs from a neutral black, and dark colours move towards the
// measured black by (1 - r)^2 of the difference.
TEST(VhRGBXYZMatrixBPCTrafo, ShiftsDarkColoursToTheMeasuredBlack)
{
    VhRGBXYZMatrixTrafo trafo(0, 0);
    const VhVector k = VhTestXYZ(0.9, 0.7, 2.4);
    trafo.SetBlack(k);
    const VhVector w = trafo.GetWhite();
    const double sw = w.Sum();
    // The neutral black: white scaled down until its X + Y + Z equals that of the measured black,
    // here 4.0.
    VhVector e(w);
    e.Scale(k.Sum() / sw);
    VhMatrix m;
    trafo.GetModel()->GetMatrix(m);
    // Sets how fast the shift fades. With a white sum of 300 it is 0.5 / (4 / 300 + 0.01), about
    // 21.4, so the shift is gone once a colour is 1 / 21.4, or 4.7 %, of the way from black to
    // white.
    const double step = std::clamp(0.5 / (std::max(e.Sum(), k.Sum()) / sw + 0.01), 10.0, 50.0);
    for (double v : {0.0, 3.0, 8.0, 20.0, 128.0})
    {
        SCOPED_TRACE(v);
        const VhVector rgb = VhTestRGB(v, v * 0.8, v * 0.5);
        VhVector x = VhMultiplyMatrixVector(m, rgb);
        // The matrix carries no offset, so the neutral black is added separately.
        for (int32_t i = 0; i < 3; ++i)
            x[i] += e[i];
        const double r = step * (x.Sum() - e.Sum()) / (sw - e.Sum());
        // At v = 0, r is 0 and t is 1, which gives exactly the measured black. At v = 128, r is
        // above 1 even with the smallest step of 10, so only the matrix result remains.
        const double t = r < 0 ? 1.0 : r < 1 ? (1 - r) * (1 - r) : 0.0;
        VhVector expected = VhTestXYZ(0, 0, 0);
        for (int32_t i = 0; i < 3; ++i)
            expected[i] = x[i] + t * (k[i] - e[i]);
        AddRGBTrafoExpectNear(ToDefaultXYZ(trafo, rgb), expected, 1e-9);
    }
}
