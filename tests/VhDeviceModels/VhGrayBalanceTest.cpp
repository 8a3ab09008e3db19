/*
 * Checks the tone curves that make equal amounts of cyan, magenta and yellow print as a grey
 * running evenly from the paper's tint to that of three-colour black. Measured device and Lab
 * pairs go into a balance object, and Compute writes its result into a set of CMYK curves. Those
 * curves are then judged through a separate printer model, against an aim mixed from paper and
 * black. Smaller tests cover the added primaries, the exclusion of samples with black ink and the
 * combination with curves that already exist.
 */
#include "VhGrayBalance.h"

#include "VhArgyllPrinterTestTools.h"
#include "VhColorLinearization.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhTestSupport.h"
#include "../VhColor/VhColorTestTools.h"
#include "../VhColor/VhTi3TestTools.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace
{
// Distance in a* or b* of the grey printed at the curves' equal tones from paper and three-colour
// black mixed as light (in XYZ) to the printed luminance.
double WorstDistanceFromMixedAim(const VhColorLinearization& curves, const ArgyllPrinter& printer)
{
    const cmsCIELab paper = printer.Print(0, 0, 0, 0), black = printer.Print(100, 100, 100, 0);
    cmsCIEXYZ paperXYZ, blackXYZ;
    // Light adds up linearly in XYZ and not in Lab, so both end points are converted before they
    // are mixed.
    cmsLab2XYZ(cmsD50_XYZ(), &paperXYZ, &paper);
    cmsLab2XYZ(cmsD50_XYZ(), &blackXYZ, &black);
    double worst = 0.0;
    for (int32_t tone = 10; tone <= 90; tone += 10)
    {
        // The curves come in as a constant reference, so Apply is called on a copy of them.
        VhColorLinearization copy(curves);
        const VhVector grey = copy.Apply(VhVector(4, VhColorTypeCMYK, tone, tone, tone, 0.0));
        const cmsCIELab printed = printer.Print(grey[0], grey[1], grey[2], 0.0);
        cmsCIEXYZ printedXYZ;
        cmsLab2XYZ(cmsD50_XYZ(), &printedXYZ, &printed);
        // The share of paper light in the print, 1 at paper and 0 at black. The aim takes its Y
        // from the print itself, so a wrong lightness is not counted and the comparison is about
        // tint alone.
        const double s = (printedXYZ.Y - blackXYZ.Y) / (paperXYZ.Y - blackXYZ.Y);
        const cmsCIEXYZ mixed{blackXYZ.X + s * (paperXYZ.X - blackXYZ.X), printedXYZ.Y,
                              blackXYZ.Z + s * (paperXYZ.Z - blackXYZ.Z)};
        cmsCIELab aim;
        cmsXYZ2Lab(cmsD50_XYZ(), &aim, &mixed);
        // Keeps the largest error over both axes and all nine tones, so one bad tone cannot be
        // averaged away.
        worst = std::max({worst, std::fabs(printed.a - aim.a), std::fabs(printed.b - aim.b)});
    }
    return worst;
}

void ExpectRisingCurves(const VhColorLinearization& curves)
{
    for (int32_t c = 0; c < 3; ++c)
    {
        SCOPED_TRACE("channel " + std::to_string(c));
        const VhCurveLinearization curve = curves.GetCurve(c);
        EXPECT_NEAR(curve.Evaluate(0.0), 0.0, 1e-9);
        EXPECT_NEAR(curve.Evaluate(1.0), 1.0, 1e-9);
        double last = 0.0;
        for (int32_t i = 1; i <= 100; ++i)
        {
            const double y = curve.Evaluate(i / 100.0);
            // Flat stretches are allowed, but a falling one would make a higher tone print with
            // less ink.
            EXPECT_GE(y, last) << "at " << i;
            last = y;
        }
    }
    // The balance concerns the three colours, so the black curve has to remain an exact identity.
    EXPECT_TRUE(curves.GetCurve(3).IsIdentity(0.0));
}
} // namespace

TEST(VhGrayBalanceTest, CIEBalanceFollowsThePaperToTheBlack)
{
    VhMatrix cmyk, lab;
    ReadTi3("/usr/share/color/icc/FOGRA29L.ti3", cmyk, lab);
    ArgyllPrinter printer;
    // Stops the test here when the printer model cannot be used, since the figures that follow
    // would mean nothing.
    ASSERT_TRUE(printer.Ready());
    struct Row
    {
        const char* name;
        int32_t interpolationOnly;
    };
    const Row rows[] = {{"interpolation only", 1}, {"refined by the search", 0}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhColorLinearization curves(VhColorTypeCMYK);
        // The flag 1 takes the interpolated result as it is, and 0 goes on to refine it by a
        // search. Both have to meet the same limit.
        VhCIEGrayBalance(cmyk, lab, row.interpolationOnly).Compute(curves);
        ExpectRisingCurves(curves);
        const double worst = WorstDistanceFromMixedAim(curves, printer);
        std::printf("FOGRA29L CIE grey balance, %s: largest a*/b* distance %.2f\n", row.name,
                    worst);
        // The perceptual compression pulls the aim towards the black's chromaticity in the darks
        // more than mixing light does; a wiring fault misses by tens.
        EXPECT_LT(worst, 3.0);
    }
}

TEST(VhGrayBalanceTest, Fogra29GreyStaysNeutralThroughAnIndependentProfile)
{
    VhMatrix cmyk, lab;
    ReadTi3("/usr/share/color/icc/FOGRA29L.ti3", cmyk, lab);
    VhColorLinearization curves(VhColorTypeCMYK);
    VhGrayBalance(cmyk, lab).Compute(curves);
    ASSERT_EQ(curves.GetCount(), 4);
    ExpectRisingCurves(curves);

    ArgyllPrinter printer;
    ASSERT_TRUE(printer.Ready());
    // The aim mixes paper and black as light, the neutral the balance compresses between them.
    EXPECT_LT(WorstDistanceFromMixedAim(curves, printer), 1.5);

    // Blended by L* instead, the aim runs darker in hue: reported, not gated.
    const cmsCIELab paper = printer.Print(0, 0, 0, 0), black = printer.Print(100, 100, 100, 0);
    double worstLabBlend = 0.0;
    for (int32_t tone = 10; tone <= 90; tone += 10)
    {
        const VhVector grey = curves.Apply(VhVector(4, VhColorTypeCMYK, tone, tone, tone, 0.0));
        EXPECT_EQ(grey[3], 0.0);
        const cmsCIELab printed = printer.Print(grey[0], grey[1], grey[2], 0.0);
        // The share of black by lightness, 0 at paper and 1 at black. With paper at 95, black at
        // 25 and a print at 60 it is 35 / 70 = 0.5, and the aim is halfway between the two tints.
        const double w = (paper.L - printed.L) / (paper.L - black.L);
        worstLabBlend =
            std::max({worstLabBlend, std::fabs(printed.a - (paper.a + w * (black.a - paper.a))),
                      std::fabs(printed.b - (paper.b + w * (black.b - paper.b)))});
    }
    std::printf("FOGRA29L grey balance: largest a*/b* distance from an L*-blended aim %.2f\n",
                worstLabBlend);
}

TEST(VhGrayBalanceTest, AnchorsFillMissingPrimariesOnly)
{
    VhMatrix device(3, 2, VhColorTypeCMY), measured(3, 2, VhColorTypeLab);
    device.SetColumn(0, Vec(VhColorTypeCMY, {100, 0, 0}));
    // The 0.2 of yellow makes this patch almost, but not quite, pure magenta, to test how close a
    // patch must be to count as the primary.
    device.SetColumn(1, Vec(VhColorTypeCMY, {0, 100, 0.2}));
    measured.SetColumn(0, Vec(VhColorTypeLab, {55, -37, -50}));
    measured.SetColumn(1, Vec(VhColorTypeLab, {48, 74, -3}));
    VhGrayBalance::AddPrimaryAnchors(device, measured);
    // Cyan is there; magenta's nearest patch is 0.2 away, so it gets its anchor, as do the rest.
    ASSERT_EQ(device.GetCols(), 7);
    // Anchors are appended behind the two given patches, so magenta's is column 2. Two patches and
    // five anchors make seven columns.
    ExpectNear(device.GetColumn(2), Vec(VhColorTypeCMY, {0, 100, 0}), 0);
    ExpectNear(measured.GetColumn(2), Vec(VhColorTypeLab, {49.51, 78.3, -1.92}), 1e-12);
    ExpectNear(measured.GetColumn(6), Vec(VhColorTypeLab, {25.88, 16.55, -46.76}), 1e-12);

    // A null pointer is answered with an argument error by both functions.
    EXPECT_EQ(VhErrorCodeOf([] { VhGrayBalance::PaperColor(nullptr); }), VhArgErr);
    EXPECT_EQ(VhErrorCodeOf([] { VhGrayBalance::CMYBlackColor(nullptr); }), VhArgErr);
}

TEST(VhGrayBalanceTest, SamplesWithBlackAreLeftOut)
{
    VhMatrix cmyk(4, 3, VhColorTypeCMYK), lab(3, 3, VhColorTypeLab);
    cmyk.SetColumn(0, Vec(VhColorTypeCMYK, {0, 0, 0, 0}));
    // Even half a percent of black is enough to leave a sample out, although its other three inks
    // equal those of the next one.
    cmyk.SetColumn(1, Vec(VhColorTypeCMYK, {50, 40, 40, 0.5}));
    cmyk.SetColumn(2, Vec(VhColorTypeCMYK, {50, 40, 40, 0}));
    // The lightnesses 90, 89 and 88 differ so that each measurement can be recognised after the
    // selection.
    for (int32_t j = 0; j < 3; ++j)
        lab.SetColumn(j, Vec(VhColorTypeLab, {90.0 - j, 0, 0}));
    VhGrayBalance balance(cmyk, lab);
    VhMatrix device, measured;
    balance.CollectCMYSamples(device, measured);
    ASSERT_EQ(device.GetCols(), 2);
    EXPECT_EQ(device.GetType(), VhColorTypeCMY);
    // The second sample kept has to carry the third measurement, which shows that device and
    // measured columns are dropped together.
    ExpectNear(measured.GetColumn(1), lab.GetColumn(2), 0);
}

TEST(VhGrayBalanceTest, OptimizedBalanceComposesOntoTheExistingCurves)
{
    VhMatrix cmyk, lab;
    ReadTi3("/usr/share/color/icc/FOGRA29L.ti3", cmyk, lab);
    VhColorLinearization plain(VhColorTypeCMYK);
    // The result of the plain balance is the reference for both rows below.
    VhGrayBalance(cmyk, lab).Compute(plain);

    // Identities without samples, and a sampled square on cyan that the correction must keep.
    VhVector square(101);
    // The curve is sampled at 101 points, so input 0.5 gives 0.25.
    for (int32_t j = 0; j <= 100; ++j)
        square[j] = (j / 100.0) * (j / 100.0);
    struct Row
    {
        const char* name;
        bool squaredCyan;
    };
    const Row rows[] = {{"identity curves", false}, {"a squared cyan curve", true}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhColorLinearization curves(VhColorTypeCMYK);
        // Set before Compute, because the balance has to build on the curve it finds there.
        if (row.squaredCyan) curves.GetCurve(0).SetValues(square);
        VhOptimizeGrayBalance(cmyk, lab).Compute(curves);
        EXPECT_TRUE(curves.GetCurve(3).IsIdentity(0.0));
        for (int32_t c = 0; c < 3; ++c)
            for (int32_t i = 0; i <= 20; ++i)
            {
                const double x = i / 20.0, g = plain.GetCurve(c).Evaluate(x);
                // The grey balance comes first and the existing curve is applied to its result.
                // Where the plain balance gives 0.6, the squared cyan curve has to give 0.36,
                // while magenta and yellow stay at the plain value.
                const double expected = row.squaredCyan && c == 0 ? g * g : g;
                EXPECT_NEAR(curves.GetCurve(c).Evaluate(x), expected, 0.01)
                    << "channel " << c << " at " << x;
            }
    }
}
