/*
 * Checks the colour tools against results worked out a second way: closed formulas for tone
 * values, mixing and easing, round trips through VhConvertColor for spectra and primaries, and
 * small hand-made patch sets for searching, joining and matching. Table-driven tests name the
 * failing row through SCOPED_TRACE. The helpers in the first unnamed namespace build inputs and
 * expected values, while the two transforms in the second act as a grey device whose limits are
 * known, so the white search has a predictable end. Several tools overwrite their arguments, so
 * tests that need the inputs afterwards keep a copy or build them again. Misuse is checked by
 * comparing the code from VhErrorCodeOf with the expected error.
 */
#include "VhColorTools.h"

#include "VhColorDifference.h"
#include "VhColorTestTools.h"
#include "VhColorTrafo.h"
#include "VhError.h"
#include "VhMathTools.h"
#include "VhRealColorTrafo.h"
#include "VhSpectral.h"
#include "VhTestColor.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace
{
// The argument order fixes the channel numbers used in the tone value rows: channel 0 reads c and
// channel 1 reads m.
VhVector Dens(double c, double m, double y, double k)
{
    return VhVector(4, VhColorTypeDENS, c, m, y, k);
}

// Brings colours of different types to one additive scale, so that a Yxy red and an XYZ blue can
// be summed in the primaries test.
VhVector ToXYZ(const VhVector& color)
{
    VhVector xyz;
    VhConvertColor(xyz, VhColorTypeXYZ, color);
    return xyz;
}

// Samples f at evenly spaced points from 0 to 1, both ends included: with 36 samples, index 0
// gives x = 0 and index 35 gives x = 1. The plain function pointer accepts lambdas only when they
// capture nothing.
VhVector Spectrum(double (*f)(double))
{
    VhVector s;
    // This call gives s its type and number of samples; the loop below relies on that size and
    // replaces the zeros.
    VhConstantSpectrum(s, VhColorTypeRefl, 0.0);
    for (int32_t i = 0; i < s.GetSize(); ++i)
        s.GetValueRef(i) = f(i / (s.GetSize() - 1.0));
    return s;
}

// The share of light absorbed by the sample relative to the solid, both measured above paper. For
// paper 0.05, solid 1.45 and sample 0.45 it is (1 - 10^-0.4) / (1 - 10^-1.4) = 0.6019 / 0.9602 =
// 0.627. The solid must differ from the paper, or the divisor is 0.
double MurrayDavies(double paper, double solid, double sample)
{
    return (1.0 - std::pow(10.0, -(sample - paper))) / (1.0 - std::pow(10.0, -(solid - paper)));
}
} // namespace

TEST(VhColorToolsTest, ToneValueIncreaseByDensity)
{
    // The paper has a density of its own in every channel, so a result that forgot to subtract it
    // would miss the expected values.
    const VhVector paper = Dens(0.05, 0.06, 0.07, 0.08);
    const VhVector solid = Dens(1.45, 0.30, 0.20, 0.35);
    struct Row
    {
        const char* name;
        VhVector sample;
        double nominal;
        int32_t channel;
        double expected;
    };
    // The expected increase is the tone value minus the nominal one. The tone value is held
    // between 0 and 1: density 1.6 over a solid of 1.45 counts as 1 and gives 1 - 0.4 = 0.6, and
    // 0.01 under a paper of 0.05 counts as 0 and gives -0.4. In the automatic rows cyan has the
    // widest span from paper to solid, 1.40 against 0.24, 0.13 and 0.27.
    const Row rows[] = {
        {"sample is paper", paper, 0.4, 0, -0.4},
        {"sample is solid", solid, 0.4, 0, 0.6},
        {"beyond the solid", Dens(1.6, 0.3, 0.2, 0.4), 0.4, 0, 0.6},
        {"below the paper", Dens(0.01, 0.3, 0.2, 0.4), 0.4, 0, -0.4},
        {"mid tone", Dens(0.45, 0.1, 0.1, 0.1), 0.5, 0, MurrayDavies(0.05, 1.45, 0.45) - 0.5},
        {"magenta", Dens(0.45, 0.2, 0.1, 0.1), 0.5, 1, MurrayDavies(0.06, 0.30, 0.2) - 0.5},
        {"automatic takes cyan", Dens(0.45, 0.2, 0.1, 0.1), 0.5, -1,
         MurrayDavies(0.05, 1.45, 0.45) - 0.5},
        {"channel 4 is automatic too", Dens(0.45, 0.2, 0.1, 0.1), 0.5, 4,
         MurrayDavies(0.05, 1.45, 0.45) - 0.5},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(VhToneValueIncrease(paper, solid, row.sample, row.nominal, row.channel),
                    row.expected, 1e-12);
        // The general function has to recognise densities by their type and arrive at the same
        // number as the density function called directly.
        EXPECT_NEAR(VhToneValueIncreaseDensity(paper, solid, row.sample, row.nominal, row.channel),
                    row.expected, 1e-12);
    }
}

// The same quantity from XYZ values, where each channel number selects a weighting of X, Y and Z
// instead of a density.
TEST(VhColorToolsTest, ToneValueIncreaseByTristimulusValues)
{
    const VhVector paper = VhTestXYZ(80, 84, 70);
    const VhVector cyanSolid = VhTestXYZ(20, 30, 50);
    const VhVector sample = VhTestXYZ(50, 60, 62);
    const VhVector yellowless = VhTestXYZ(70, 60, 70);
    // Cyan weighs X against Z; with this solid the computed weight -0.893 falls back to -0.55.
    const double cyanWeight = -0.55;
    // Distance from paper over the sum of the distances to paper and solid, which stays between 0
    // and 1 even for a sample outside the two. For magenta, with Y values 84, 30 and 60, it is 24
    // / (24 + 30) = 0.444. Paper, solid and sample must not all coincide, or it divides 0 by 0.
    const auto tone = [](double p, double s, double t)
    { return std::fabs(p - t) / (std::fabs(p - t) + std::fabs(s - t)); };
    struct Row
    {
        const char* name;
        VhVector solid;
        VhVector sample;
        double nominal;
        int32_t channel;
        double expected;
    };
    // Cyan with weight -0.55 gives paper 41.5, solid -7.5 and sample 15.9, so the tone is 25.6 /
    // 49 = 0.522 and the increase 0.122. Magenta and black read Y, yellow reads Z, and channel 4
    // reads X + Y + Z, which is 234, 100 and 172 here. When paper and solid agree in the weighted
    // value, as Z = 70 does for yellowless, the result is 0 and not minus the nominal value.
    const Row rows[] = {
        {"sample is paper", cyanSolid, paper, 0.4, 0, -0.4},
        {"sample is solid", cyanSolid, cyanSolid, 0.4, 0, 0.6},
        {"cyan", cyanSolid, sample, 0.4, 0,
         tone(80 + cyanWeight * 70, 20 + cyanWeight * 50, 50 + cyanWeight * 62) - 0.4},
        {"magenta", cyanSolid, sample, 0.4, 1, tone(84, 30, 60) - 0.4},
        {"black weighs Y like magenta", cyanSolid, sample, 0.4, 3, tone(84, 30, 60) - 0.4},
        {"yellow", cyanSolid, sample, 0.4, 2, tone(70, 50, 62) - 0.4},
        {"channel 4 weighs all alike", cyanSolid, sample, 0.4, 4, tone(234, 100, 172) - 0.4},
        {"paper equal to solid gives exactly 0", yellowless, sample, 0.4, 2, 0.0},
        {"automatic", cyanSolid, sample, 0.4, -1,
         tone(80 + cyanWeight * 70, 20 + cyanWeight * 50, 50 + cyanWeight * 62) - 0.4},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(VhToneValueIncrease(paper, row.solid, row.sample, row.nominal, row.channel),
                    row.expected, 1e-12);
    }
    // A small solid makes the cyan weight follow it: -5 Zs Xs / (Xp Zp).
    const VhVector lightSolid = VhTestXYZ(5, 30, 8);
    // Comes to -200 / 5600 = -0.036, close enough to zero that the fallback of -0.55 does not step
    // in.
    const double w = -5.0 * 8 * 5 / (80.0 * 70.0);
    // With a nominal value of 0 the increase is the tone value itself.
    EXPECT_NEAR(VhToneValueIncreaseXYZ(paper, lightSolid, sample, 0.0, 0),
                tone(80 + w * 70, 5 + w * 8, 50 + w * 62), 1e-12);
    // Only Y differs: magenta and black tie and the automatic choice stays with magenta.
    const VhVector graySolid = VhTestXYZ(80, 20, 70);
    // Exact equality is meant: the automatic choice has to end in the same computation as channel
    // 1, not merely near it.
    EXPECT_EQ(VhToneValueIncreaseXYZ(paper, graySolid, sample, 0.3, -1),
              VhToneValueIncreaseXYZ(paper, graySolid, sample, 0.3, 1));
}

// Mixing happens on roots: with the last argument 2, the result is the square of the weighted sum
// of square roots, and the weight belongs to the first spectrum.
TEST(VhColorToolsTest, MixSpectra)
{
    const VhVector a = Spectrum([](double x) { return 0.1 + 0.8 * x; });
    const VhVector b = Spectrum([](double x) { return 0.9 - 0.5 * x; });
    VhVector mixed;
    // The weights 1 and 0 must give back one input unchanged, which also shows which of the two
    // spectra the weight belongs to.
    EXPECT_TRUE(VhVectorsEqual(VhMixSpectra(mixed, a, b, 1.0, 2.0), a));
    EXPECT_TRUE(VhVectorsEqual(VhMixSpectra(mixed, a, b, 0.0, 2.0), b));
    VhMixSpectra(mixed, a, b, 0.3, 2.0);
    EXPECT_EQ(mixed.GetType(), VhColorTypeRefl);
    // At index 0 the inputs are 0.1 and 0.9, so the mix is (0.3 x 0.3162 + 0.7 x 0.9487)^2 =
    // 0.576; a plain average of the reflectances would give 0.66.
    for (int32_t i = 0; i < a.GetSize(); ++i)
        EXPECT_NEAR(mixed[i], VhSquare(0.3 * std::sqrt(a[i]) + 0.7 * std::sqrt(b[i])), 1e-15);

    // Far beyond 1 the root of the lighter samples turns negative and is held at 0.
    VhMixSpectra(mixed, a, b, 3.0, 2.0);
    // The root sum here is 3 x 0.3162 - 2 x 0.9487 = -0.949. Squaring it without holding it at 0
    // first would turn it into a bright 0.9.
    EXPECT_EQ(mixed[0], 0.0);
    // At the other end a is the lighter one, 0.9 against 0.4, so the root sum is 3 x 0.949 - 2 x
    // 0.632 = 1.58 and the mix stays positive.
    EXPECT_GT(mixed[a.GetSize() - 1], 0.0);
    VhVector noisy = a;
    // Measured reflectances can dip slightly below 0. The root of such a sample counts as 0, so
    // only b contributes and no NaN gets into the mix.
    noisy.GetValueRef(3) = -0.01;
    VhMixSpectra(mixed, noisy, b, 0.5, 2.0);
    EXPECT_NEAR(mixed[3], VhSquare(0.5 * std::sqrt(b[3])), 1e-15);

    // Both spectra must have the same number of samples, because they are mixed index by index.
    const VhVector shortSpectrum(10, VhColorTypeRefl);
    EXPECT_EQ(VhErrorCodeOf([&] { VhMixSpectra(mixed, a, shortSpectrum, 0.5, 2.0); }),
              VhDimMismatch);
}

// The sample is built with a known ink share, so the amount that turns it back into the reference
// is known as well.
TEST(VhColorToolsTest, BestInkAmount)
{
    const VhVector reference = Spectrum([](double x) { return 0.05 + 0.6 * x * x; });
    const VhVector base = Spectrum([](double x) { return 0.85 + 0.05 * x; });
    VhVector sample(reference.GetSize(), VhColorTypeRefl);
    // The same root mixing as in MixSpectra, with 0.8 of the reference and 0.2 of the base.
    // Scaling the ink share by 1 / 0.8 = 1.25 leads back to the reference, which is the amount
    // expected below.
    for (int32_t i = 0; i < sample.GetSize(); ++i)
        sample[i] = VhSquare(0.8 * std::sqrt(reference[i]) + 0.2 * std::sqrt(base[i]));

    VhColorDifference metric(VhColorDifference::E76);
    VhVector best;
    EXPECT_NEAR(VhFindBestInkAmount(reference, sample, base, best, metric), 1.25, 0.01);
    // The amount alone is not enough: best must hold the spectrum belonging to it, and that has to
    // match the reference in colour.
    EXPECT_LT(metric.Difference(reference, best), 0.05);

    // Too much ink: less of it is better.
    EXPECT_NEAR(VhFindBestInkAmount(sample, reference, base, best, metric), 0.8, 0.01);
    // Nothing to gain: the sample stays.
    EXPECT_EQ(VhFindBestInkAmount(reference, reference, base, best, metric), 1.0);
    // best is filled even when the amount stays 1, so a caller can use it without looking at the
    // return value.
    EXPECT_TRUE(VhVectorsEqual(best, reference));
}

TEST(VhColorToolsTest, WhiteAndBlackOfAMeasurementSet)
{
    // Column 2 is the darkest at L = 18 but has a chroma of 50, while column 3 at L = 20 is nearly
    // neutral. Black therefore has to weigh colourfulness and not lightness alone. Columns 1 and 4
    // are the same white, so a tie must not disturb the result.
    VhMatrix colors(3, 5, VhColorTypeLab);
    colors.SetColumn(0, VhVector(3, VhColorTypeLab, 50, 60, 40));
    colors.SetColumn(1, VhVector(3, VhColorTypeLab, 95, 0, -2));
    colors.SetColumn(2, VhVector(3, VhColorTypeLab, 18, 40, -30));
    colors.SetColumn(3, VhVector(3, VhColorTypeLab, 20, 1, 1));
    colors.SetColumn(4, VhVector(3, VhColorTypeLab, 95, 0, -2));
    VhVector black;
    VhVector white;
    VhFindWhiteAndBlack(colors, black, white);
    EXPECT_TRUE(VhVectorsEqual(white, colors.GetColumn(1)));
    // The results keep the type of the set, so they can be compared with its columns directly.
    EXPECT_EQ(white.GetType(), VhColorTypeLab);
    EXPECT_TRUE(VhVectorsEqual(black, colors.GetColumn(3)));

    // Spectral measurements: the lightest paper and the darkest patch.
    VhMatrix spectra(36, 3, VhColorTypeRefl);
    // Flat spectra are neutral, so here the level alone decides: 0.88 is white and 0.03 is black,
    // and neither stands in the first column.
    spectra.SetColumn(0, Spectrum([](double) { return 0.4; }));
    spectra.SetColumn(1, Spectrum([](double) { return 0.03; }));
    spectra.SetColumn(2, Spectrum([](double) { return 0.88; }));
    VhFindWhiteAndBlack(spectra, black, white);
    EXPECT_TRUE(VhVectorsEqual(white, spectra.GetColumn(2)));
    EXPECT_TRUE(VhVectorsEqual(black, spectra.GetColumn(1)));
    EXPECT_EQ(black.GetType(), VhColorTypeRefl);

    // A set without columns has no white or black to return and ends in an error.
    EXPECT_EQ(
        VhErrorCodeOf([&] { VhFindWhiteAndBlack(VhMatrix(3, 0, VhColorTypeLab), black, white); }),
        VhIndexError);
}

// Three primaries are scaled so that together they give the white, each by one factor, which
// leaves its chromaticity alone.
TEST(VhColorToolsTest, ScalePrimariesToWhite)
{
    VhVector red;
    VhVector green;
    VhVector blue = VhTestXYZ(18.05, 7.22, 95.05);
    // Red and green go in as Yxy and blue as XYZ, so the function has to handle mixed types and
    // give each primary back in its own type.
    VhConvertColor(red, VhColorTypeYxy, VhTestXYZ(41.24, 21.26, 1.93));
    VhConvertColor(green, VhColorTypeYxy, VhTestXYZ(35.76, 71.52, 11.92));
    // Kept because the call below overwrites red.
    const VhVector redChromaticity = red;
    const VhVector white = VhTestXYZ(96.42, 100, 82.49);
    VhScalePrimariesToWhite(red, green, blue, white);
    EXPECT_EQ(red.GetType(), VhColorTypeYxy);
    EXPECT_EQ(blue.GetType(), VhColorTypeXYZ);
    // The sum is formed in XYZ, as Yxy values do not add.
    const VhVector sum = VhAddVectors(VhAddVectors(ToXYZ(red), ToXYZ(green)), ToXYZ(blue));
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_NEAR(sum[i], white[i], 1e-9);
    // Channels 1 and 2 of a Yxy colour are x and y; only the Y in channel 0 may change with the
    // scale.
    EXPECT_NEAR(red[1], redChromaticity[1], 1e-12);
    EXPECT_NEAR(red[2], redChromaticity[2], 1e-12);

    // The first primary is twice the second, so the three span only a plane and no unique set of
    // factors leads to the white.
    VhVector twice = VhTestXYZ(20, 40, 60);
    VhVector once = VhTestXYZ(10, 20, 30);
    VhVector other = VhTestXYZ(5, 1, 2);
    EXPECT_EQ(VhErrorCodeOf([&] { VhScalePrimariesToWhite(twice, once, other, white); }),
              VhSingularMatrixErr);
}

// Here the primaries are not balanced to sum to the white: each one is fitted on its own against
// the white's components.
TEST(VhColorToolsTest, FitPrimariesToWhite)
{
    const VhVector white = VhTestXYZ(96.42, 100, 82.49);
    VhVector red = VhTestXYZ(43.60, 22.25, 1.39);
    VhVector green = VhTestXYZ(38.51, 71.69, 9.71);
    VhVector blue = VhTestXYZ(14.31, 6.06, 71.39);
    // The three sum to the white exactly, for example 43.60 + 38.51 + 14.31 = 96.42 in X. Copies
    // are needed because the fit works in place.
    const VhVector given[3] = {red, green, blue};
    VhFitPrimariesToWhite(red, green, blue, white);
    const VhVector* fitted[3] = {&red, &green, &blue};
    VhRealColorTrafo real;
    for (int32_t k = 0; k < 3; ++k)
    {
        SCOPED_TRACE(k);
        // Real primaries that already add up to the white are only scaled, each until one
        // component reaches the white's.
        double largest = 0.0;
        for (int32_t i = 0; i < 3; ++i)
        {
            // For red the largest share of the white is X, 43.60 / 96.42 = 0.452, against 0.2225
            // in Y, so red grows by 1 / 0.452 = 2.21 until its X equals the white's.
            largest = std::max(largest, (*fitted[k])[i] / white[i]);
            // All three components must have grown by the same factor, which means the
            // chromaticity did not move.
            EXPECT_NEAR((*fitted[k])[i] / given[k][i], (*fitted[k])[0] / given[k][0], 1e-9);
        }
        EXPECT_NEAR(largest, 1.0, 1e-9);
        // Confirms the premise of this part: the primaries passed in are real colours, so no
        // correction other than scaling is due.
        EXPECT_TRUE(real.VhIsRealColor(given[k]));
    }

    // Primaries too weak to reach the white are raised until they do.
    VhVector unreal = VhTestXYZ(60, 10, -5);
    // Before the fit these three reach only 75.31 in X and 18.06 in Y, far below the white, and
    // the first one has a negative Z.
    VhVector weak = VhTestXYZ(1, 2, 1);
    VhVector third = VhTestXYZ(14.31, 6.06, 71.39);
    VhFitPrimariesToWhite(unreal, weak, third, white);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_GE(unreal[i] + weak[i] + third[i], white[i] - 1e-9);

    // The fit measures each component against the white's, so a white with Z = 0 ends in
    // VhDivZero.
    VhVector p1 = red;
    VhVector p2 = green;
    VhVector p3 = blue;
    EXPECT_EQ(VhErrorCodeOf([&] { VhFitPrimariesToWhite(p1, p2, p3, VhTestXYZ(96.42, 100, 0)); }),
              VhDivZero);
}

TEST(VhColorToolsTest, ColorToSpectrumFitsTheColourNearTheReference)
{
    VhVector reference(36, VhColorTypeRefl);
    // A ramp from 0.2 to 0.8, which is not the spectrum of the wanted Lab colour, so returning the
    // reference unchanged would fail the check below.
    for (int32_t i = 0; i < 36; ++i)
        reference[i] = 0.2 + 0.6 * i / 35.0;
    const VhVector lab = Vec(VhColorTypeLab, {60.0, 20.0, 30.0});
    VhVector spectrum;
    VhColorToSpectrum(spectrum, reference, lab);
    EXPECT_EQ(spectrum.GetType(), VhColorTypeRefl);
    EXPECT_EQ(spectrum.GetSize(), 36);
    // Many spectra share one Lab colour, so the test converts the result back instead of expecting
    // particular samples.
    ExpectNear(VhConvertColor(VhColorTypeLab, spectrum), lab, 0.01);

    // Spectral colours, empty colours and colours without a spectral reference stay as they are.
    struct Row
    {
        const char* name;
        VhVector reference;
        VhVector color;
    };
    const Row rows[] = {{"spectral colour", reference, reference},
                        {"empty colour", reference, VhVector()},
                        {"tristimulus reference", lab, Vec(VhColorTypeXYZ, {20.0, 30.0, 40.0})}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhVector out;
        VhColorToSpectrum(out, row.reference, row.color);
        // A tolerance of 0 demands unchanged values, and ExpectNear also compares type and size,
        // which is the whole check for the empty colour.
        ExpectNear(out, row.color, 0.0);
    }
}

// Device values and measurements are paired by column, so both matrices must grow together and in
// the same order.
TEST(VhColorToolsTest, AppendPatchDataJoinsMeasurementsOfOtherTypesInLab)
{
    VhMatrix device1(1, 1, VhDeviceColorType(1));
    device1(0, 0) = 10.0;
    VhMatrix device2(1, 2, VhDeviceColorType(1));
    device2(0, 0) = 20.0;
    device2(0, 1) = 30.0;
    VhMatrix xyz(3, 1, VhColorTypeXYZ);
    xyz.SetColumn(0, Vec(VhColorTypeXYZ, {40.0, 42.0, 35.0}));
    VhMatrix lab(3, 2, VhColorTypeLab);
    lab.SetColumn(0, Vec(VhColorTypeLab, {50.0, 1.0, 2.0}));
    lab.SetColumn(1, Vec(VhColorTypeLab, {60.0, 3.0, 4.0}));

    // The first pair is both input and result, so working matrices are passed and the originals
    // serve the comparisons.
    VhMatrix device = device1;
    VhMatrix measured = xyz;
    VhAppendPatchData(device, measured, device2, lab);
    ASSERT_EQ(device.GetCols(), 3);
    // Column 2 is the second patch of device2, behind the single patch of device1.
    EXPECT_EQ(device(0, 2), 30.0);
    ASSERT_EQ(measured.GetCols(), 3);
    EXPECT_EQ(measured.GetType(), VhColorTypeLab);
    // XYZ and Lab cannot share a matrix, so the XYZ patch is converted, while the Lab patches go
    // in without any change.
    ExpectNear(measured.GetColumn(0), VhConvertColor(VhColorTypeLab, xyz.GetColumn(0)), 1e-9);
    ExpectNear(measured.GetColumn(2), lab.GetColumn(1), 0.0);

    // The same type joins as it is; an empty pair takes the other's measurements.
    VhMatrix sameDevice = device1;
    VhMatrix sameMeasured = xyz;
    VhAppendPatchData(sameDevice, sameMeasured, device1, xyz);
    EXPECT_EQ(sameMeasured.GetType(), VhColorTypeXYZ);
    EXPECT_EQ(sameMeasured.GetCols(), 2);
    // An empty pair has no type yet, so it must not force a conversion on what is appended.
    VhMatrix emptyDevice;
    VhMatrix emptyMeasured;
    VhAppendPatchData(emptyDevice, emptyMeasured, device2, lab);
    EXPECT_EQ(emptyDevice.GetCols(), 2);
    EXPECT_EQ(emptyMeasured.GetType(), VhColorTypeLab);
    EXPECT_EQ(emptyMeasured.GetCols(), 2);
}

TEST(VhColorToolsTest, BlendColorsEasesAndKeepsInkDarkness)
{
    struct BlendRow
    {
        const char* name;
        VhVector from;
        VhVector to;
        double t;
        // Selects how t is bent before blending: 0 leaves it, 1 eases both ends, 2 squares it and
        // 3 mirrors the square.
        int32_t ease;
        std::vector<double> expected;
    };
    const VhVector labA(3, VhColorTypeLab, 20.0, -10.0, 40.0);
    const VhVector labB(3, VhColorTypeLab, 60.0, 30.0, 0.0);
    // Traced for L from 20 to 60: ease 1 turns t = 0.25 into 2t^2 = 0.125, giving 25, and t = 0.75
    // into 1 - 2 x 0.25^2 = 0.875, giving 55. Ease 2 turns 0.5 into 0.25, giving 30, and ease 3
    // turns it into 1 - 0.5^2 = 0.75, giving 50. In the last row black goes from 20 to 60 with
    // 0.25, which is 30.
    const BlendRow rows[] = {
        {"plain Lab", labA, labB, 0.25, 0, {30.0, 0.0, 30.0}},
        {"smooth start", labA, labB, 0.25, 1, {25.0, -5.0, 35.0}},
        {"smooth end", labA, labB, 0.75, 1, {55.0, 25.0, 5.0}},
        {"square", labA, labB, 0.5, 2, {30.0, 0.0, 30.0}},
        {"inverse square", labA, labB, 0.5, 3, {50.0, 20.0, 10.0}},
        // The plain blend has darkness 75 where the ends blend to 50: r = 2/3.
        {"CMYK darkness",
         VhVector(4, VhColorTypeCMYK, 0.0, 0.0, 0.0, 0.0),
         VhVector(4, VhColorTypeCMYK, 100.0, 100.0, 100.0, 100.0),
         0.5,
         0,
         {50.0 - 50.0 / 3.0, 50.0 - 50.0 / 3.0, 50.0 - 50.0 / 3.0, 100.0 / 3.0}},
        // Paper to paper has no darkness to correct.
        {"CMYK paper",
         VhVector(4, VhColorTypeCMYK, 0.0, 0.0, 0.0, 0.0),
         VhVector(4, VhColorTypeCMYK, 0.0, 0.0, 0.0, 0.0),
         0.5,
         0,
         {0.0, 0.0, 0.0, 0.0}},
        // A black-only tint stays black-only.
        {"CMYK black",
         VhVector(4, VhColorTypeCMYK, 0.0, 0.0, 0.0, 20.0),
         VhVector(4, VhColorTypeCMYK, 0.0, 0.0, 0.0, 60.0),
         0.5,
         2,
         {0.0, 0.0, 0.0, 30.0}},
    };
    for (const BlendRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhVector out;
        VhBlendColors(out, row.from, row.to, row.t, row.ease);
        EXPECT_EQ(out.GetType(), row.from.GetType());
        ASSERT_EQ(out.GetSize(), int32_t(row.expected.size()));
        for (int32_t i = 0; i < out.GetSize(); ++i)
            EXPECT_NEAR(out[i], row.expected[i], 1e-12) << "channel " << i;
    }
}

// With t = 1 the blend is the target alone, so the converted target can be read from the result:
// the XYZ colour has to return as L = 70 in the start's type.
TEST(VhColorToolsTest, BlendColorsConvertsTheTargetToTheStartType)
{
    const VhVector lab(3, VhColorTypeLab, 50.0, 0.0, 0.0);
    const VhVector xyz =
        VhConvertColor(VhColorTypeXYZ, VhVector(3, VhColorTypeLab, 70.0, 0.0, 0.0));
    VhVector out;
    VhBlendColors(out, lab, xyz, 1.0, 0);
    EXPECT_EQ(out.GetType(), VhColorTypeLab);
    EXPECT_NEAR(out[0], 70.0, 1e-9);
    EXPECT_NEAR(out[1], 0.0, 1e-9);
}

TEST(VhColorToolsTest, MatchPatchesToList)
{
    // Source: gray device values 0, 50, 50, 100 with measurements 1, 2, 3, 4.
    auto source = []
    {
        VhMatrix device(1, 4, VhColorTypeGray), measured(1, 4, VhColorTypeGray);
        const double values[4] = {0.0, 50.0, 50.0, 100.0};
        for (int32_t j = 0; j < 4; ++j)
        {
            device(0, j) = values[j];
            // Distinct measurements tell the two patches with device value 50 apart, so the
            // expected lists show which source column was taken.
            measured(0, j) = j + 1.0;
        }
        return std::pair<VhMatrix, VhMatrix>(device, measured);
    };
    struct Row
    {
        const char* name;
        std::vector<double> target;
        std::vector<double> expected;
        int32_t error;
    };
    // Equal targets take equal source patches in order, so 50, 50 gives 2, 3. When none is left, a
    // repeated target value starts again at the first, as the third 50 does with 2. A merely
    // similar value may not reuse a patch: 99.9 lies within 0.2 of 100, but that patch is taken.
    // The limit itself still counts as a match.
    const Row rows[] = {
        {"reordered", {100.0, 0.1, 50.0, 50.0}, {4.0, 1.0, 2.0, 3.0}, 0},
        {"twice in the source", {50.0, 50.0}, {2.0, 3.0}, 0},
        {"repeat of a patch held once", {0.0, 0.0, 100.0, 0.0}, {1.0, 1.0, 4.0, 1.0}, 0},
        {"within the limit", {0.2}, {1.0}, 0},
        {"beyond the limit", {0.21}, {}, VhArgErr},
        {"near a used-up patch", {100.0, 99.9}, {}, VhArgErr},
        {"repeat past the source", {50.0, 50.0, 50.0}, {2.0, 3.0, 2.0}, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        auto [device, measured] = source();
        // Fresh matrices, not copies: a copy shares its values with the matrix it came from.
        const auto [deviceBefore, measuredBefore] = source();
        VhMatrix target(1, int32_t(row.target.size()), VhColorTypeGray);
        for (size_t j = 0; j < row.target.size(); ++j)
            target(0, int32_t(j)) = row.target[j];
        EXPECT_EQ(VhErrorCodeOf([&] { VhMatchPatchesToList(device, measured, target, 0.2); }),
                  row.error);
        // A failed match must leave both matrices as they were, even if earlier targets had
        // already found a patch, as 100 does in the row with 99.9.
        if (row.error != 0)
        {
            for (int32_t j = 0; j < 4; ++j)
            {
                EXPECT_EQ(device(0, j), deviceBefore(0, j));
                EXPECT_EQ(measured(0, j), measuredBefore(0, j));
            }
            continue;
        }
        // The result has one column per target, so it can be shorter than the source.
        ASSERT_EQ(measured.GetCols(), int32_t(row.expected.size()));
        for (size_t j = 0; j < row.expected.size(); ++j)
        {
            // The device matrix takes the target's own values: in the first row it holds 0.1,
            // although the patch found was 0.
            EXPECT_EQ(device(0, int32_t(j)), row.target[j]);
            EXPECT_EQ(measured(0, int32_t(j)), row.expected[j]);
        }
    }
}

// Similarity is 1 for equal sets and 0 for unrelated ones, compared column by column.
TEST(VhColorToolsTest, ColorSetSimilarity)
{
    VhMatrix ramp(3, 11, VhColorTypeLab), reversed(3, 11, VhColorTypeLab);
    for (int32_t j = 0; j < 11; ++j)
    {
        ramp.SetColumn(j, VhVector(3, VhColorTypeLab, 10.0 * j, 0.0, 0.0));
        reversed.SetColumn(10 - j, VhVector(3, VhColorTypeLab, 10.0 * j, 0.0, 0.0));
    }
    EXPECT_NEAR(VhColorSetSimilarity(ramp, ramp, false), 1.0, 1e-12);
    EXPECT_NEAR(VhColorSetSimilarity(ramp, ramp, true), 1.0, 1e-12);
    // The same eleven colours in opposite order count as no similarity, so the order of the
    // patches matters.
    EXPECT_NEAR(VhColorSetSimilarity(ramp, reversed, false), 0.0, 1e-12);
    // Sets of different length, or without a colour type, cannot be compared and give exactly 0
    // instead of an error.
    EXPECT_EQ(VhColorSetSimilarity(ramp, VhMatrix(3, 10, VhColorTypeLab), false), 0.0);
    EXPECT_EQ(VhColorSetSimilarity(ramp, VhMatrix(3, 11, 0), false), 0.0);
}

TEST(VhColorToolsTest, ColorTypeFromChannelNames)
{
    struct Row
    {
        std::vector<const char*> names;
        VhColorType type;
    };
    // A named process type needs the right names in the right order: black in front turns CMYK
    // into a general four-channel type. Other lists become an N-channel type by their count, among
    // them plain Red, Green, Blue and CMY without black.
    const Row rows[] = {
        {{"Cyan", "Magenta", "Yellow", "Black"}, VhColorTypeCMYK},
        {{"Black", "Cyan", "Magenta", "Yellow"}, VhNColorType(4)},
        {{"RGB_R", "RGB_G", "RGB_B"}, VhColorTypeRGB},
        {{"Red", "Green", "Blue"}, VhNColorType(3)},
        {{"Cyan", "Magenta", "Yellow"}, VhNColorType(3)},
        {{"Spot"}, VhNColorType(1)},
        {{"C", "M", "Y", "K", "O", "G", "V"}, VhNColorType(7)},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.names.size());
        VhRefArray<VhString> names;
        for (const char* name : row.names)
            names.Append(VhString(name));
        EXPECT_EQ(VhColorTypeFromChannelNames(names), row.type);
    }
}

TEST(VhColorToolsTest, ColorsToSpectraFollowTheReference)
{
    VhMatrix reference(36, 2, VhColorTypeRefl);
    // One spectrum rises from 0.2 to 0.9 and the other falls from 0.9 to 0.2, so mixing up the
    // reference columns would show.
    for (int32_t j = 0; j < 36; ++j)
    {
        reference(j, 0) = 0.2 + 0.02 * j;
        reference(j, 1) = 0.9 - 0.02 * j;
    }
    VhMatrix lab = VhConvertColorMatrix(VhColorTypeLab, reference);
    // Matrices can share their values, so lab gets its own before it is changed.
    lab.Unshare();
    // The first colour becomes 3 L* lighter than its reference, which makes a real adjustment
    // necessary; the second still fits its reference.
    lab(0, 0) += 3.0;
    VhMatrix spectra;
    VhColorsToSpectra(spectra, reference, lab, nullptr);
    ASSERT_EQ(spectra.GetType(), VhColorTypeRefl);
    ASSERT_EQ(spectra.GetCols(), 2);
    const VhMatrix back = VhConvertColorMatrix(VhColorTypeLab, spectra);
    for (int32_t j = 0; j < 2; ++j)
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_NEAR(back(i, j), lab(i, j), 0.05) << j;
    // Without a spectral reference there is nothing to follow, and the colours come back in their
    // own type.
    VhMatrix same;
    VhColorsToSpectra(same, VhMatrix(3, 2, VhColorTypeLab), lab, nullptr);
    EXPECT_EQ(same.GetType(), VhColorTypeLab);
    // Each colour needs its own reference column; one colour against two references is an error.
    EXPECT_EQ(VhErrorCodeOf(
                  [&]
                  { VhColorsToSpectra(same, reference, VhMatrix(3, 1, VhColorTypeLab), nullptr); }),
              VhDimMismatch);
}

namespace
{
// Lightness to grey device values, 2.55 per L*, optionally clipped at a lightness as a table
// transform clips.
class WhiteSearchGreyDevice : public VhTrafo
{
public:
    // A large clipAt, such as 1e9, makes the device linear for the lightness values tested here.
    explicit WhiteSearchGreyDevice(double clipAt) : m_ClipAt(clipAt) {}
    VhColorType GetSrcType() const override { return VhColorTypeLab; }
    VhColorType GetDstType(VhColorType) const override { return VhColorTypeRGB; }
    VhVector Apply(const VhVector& in) override
    {
        // Lightness 100 gives 255. With clipAt 90, lightness 95 gives 2.55 x 90 = 229.5, the same
        // as 90 itself.
        const double v = 2.55 * std::min(in.GetValue(0), m_ClipAt);
        return VhVector(3, VhColorTypeRGB, v, v, v);
    }

private:
    double m_ClipAt;
};

// Grey device values back to lightness.
class WhiteSearchGreyBack : public VhTrafo
{
public:
    VhColorType GetSrcType() const override { return VhColorTypeRGB; }
    VhColorType GetDstType(VhColorType) const override { return VhColorTypeLab; }
    VhVector Apply(const VhVector& in) override
    {
        // Undoes the factor but not the clipping: 229.5 comes back as 90, whatever lightness went
        // in above that.
        return VhVector(3, VhColorTypeLab, in.GetValue(0) / 2.55, 0.0, 0.0);
    }
};
} // namespace

// The last colour along the line whose device values stay within 0..255 widened by the
// tolerance (1/255 of the range when it is 0 or less), or whose lightness comes back within
// 1 L* through a clipping transform; a start outside gives false and leaves the outputs alone.
TEST(VhColorToolsTest, WhiteSearchFindsTheLastReproducedColour)
{
    WhiteSearchGreyDevice unclipped(1e9);
    WhiteSearchGreyDevice clipping(90.0);
    WhiteSearchGreyBack back;
    struct WhiteSearchRow
    {
        const char* name;
        VhTrafo* toDevice;
        VhTrafo* back;
        double startL;
        double tolerance;
        bool found;
        double lightness; // of the colour found
    };
    // With the default tolerance the upper limit is 255 + 1 = 256, which the device reaches at 256
    // / 2.55 = 100.39 L*.
    const double range = 100.0 * 256 / 255;
    // A tolerance of 0.02 widens the limit to 255 x 1.02 = 260.1, which is lightness 102. The
    // clipping device returns at most 90, so lightness comes back within 1 L* up to 91; a start at
    // 90.9 is still inside and one at 91.1 is not. The rows close to a limit check that the start
    // itself is tested.
    const std::vector<WhiteSearchRow> rows = {
        {"range, tolerance 0", &unclipped, nullptr, 10.0, 0.0, true, range},
        {"range, negative tolerance", &unclipped, nullptr, 10.0, -1.0, true, range},
        {"range, tolerance 0.02", &unclipped, nullptr, 10.0, 0.02, true, 102.0},
        {"start just inside the range", &unclipped, nullptr, range - 0.01, 0.0, true, range},
        {"start just outside the range", &unclipped, nullptr, range + 0.01, 0.0, false, 0.0},
        {"clipped, lightness back", &clipping, &back, 10.0, 0.0, true, 91.0},
        {"start 0.1 L* inside the lightness limit", &clipping, &back, 90.9, 0.0, true, 91.0},
        {"start 0.1 L* outside the lightness limit", &clipping, &back, 91.1, 0.0, false, 0.0},
    };
    for (const WhiteSearchRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Values the search could not produce here, together with a one-channel device vector,
        // reveal any write to the outputs after a failed search.
        VhVector colour(3, VhColorTypeLab, -1.0, -1.0, -1.0);
        VhVector device(1, VhColorTypeGray);
        const bool found = VhFindWhiteScale(
            *row.toDevice, row.back, VhVector(3, VhColorTypeLab, row.startL, 0.0, 0.0),
            VhVector(3, VhColorTypeLab, 1.0, 0.0, 0.0), colour, device, row.tolerance);
        ASSERT_EQ(found, row.found);
        if (!found)
        {
            EXPECT_EQ(colour.GetValue(0), -1.0);
            EXPECT_EQ(device.GetSize(), 1);
            continue;
        }
        EXPECT_NEAR(colour.GetValue(0), row.lightness, 1e-4);
        // The search direction has no a or b part, so the colour must stay exactly on the L axis.
        EXPECT_EQ(colour.GetValue(1), 0.0);
        // In the clipped rows the colour found has lightness 91, but its device value is that of
        // 90, namely 229.5.
        const double clipAt = row.toDevice == &clipping ? 90.0 : row.lightness;
        EXPECT_NEAR(device.GetValue(0), 2.55 * std::min(row.lightness, clipAt), 1e-3);
    }
    // A transform that never leaves its range runs the doublings to their end and stops there.
    VhVector colour;
    VhVector device;
    // Without a back transform only the device range counts, and the clipped 229.5 never leaves
    // it, so no upper end exists. The search must still finish and report success.
    ASSERT_TRUE(VhFindWhiteScale(clipping, nullptr, VhVector(3, VhColorTypeLab, 10.0, 0.0, 0.0),
                                 VhVector(3, VhColorTypeLab, 1.0, 0.0, 0.0), colour, device, 0));
    EXPECT_GT(colour.GetValue(0), 1e9);
}
