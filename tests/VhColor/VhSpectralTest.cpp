/*
 * Checks the 36-sample spectral functions against values worked out a second way: closed formulas,
 * table rows typed in by hand, and a LittleCMS fixture. The helpers build the expected side:
 * chromaticities become XYZ with Y = 100, and daylight is mixed from the three component tables.
 * Most tests feed a spectrum through a 3 x 36 weight matrix, whose row 1 gives Y, and compare the
 * outcome with a tight tolerance. The shared spectra and weight matrices are made on first use and
 * depend on each other, so the threaded test has to come before any other use in its process.
 */
#include "VhSpectral.h"

#include "VhError.h"
#include "VhStandardColors.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Row 1 of the weights is the Y row, so one dot product gives the luminance without going through
// VhSpectrumToXYZ, which is itself under test.
double Y(const VhVector& spectrum, const VhMatrix& weights)
{
    return VhDotProduct(weights.GetRow(1), spectrum);
}

// Inverts x = X / (X + Y + Z) with Y fixed at 100, so y must not be zero. For x = 0.44757, y =
// 0.40745 this gives X = 109.85 and Z = 35.58.
VhVector XYZFromxy(double x, double y)
{
    return VhVector(3, VhColorTypeXYZ, 100.0 * x / y, 100.0, 100.0 * (1.0 - x - y) / y);
}

// Goes from CIE 1960 u, v to x, y and then to XYZ. For u = 0.1802, v = 0.2640 the divisor d is
// 2.2484, which gives x = 0.2404 and y = 0.2348.
VhVector XYZFromuv(double u, double v)
{
    const double d = 2.0 * u - 8.0 * v + 4.0;
    return XYZFromxy(3.0 * u / d, 2.0 * v / d);
}

// CIE 15 daylight locus.
void CIEDaylightxy(double t, double& x, double& y)
{
    // The locus has two cubic pieces in 1 / t that change over at 7000 K, with 7000 itself in the
    // lower one. y then follows from x alone, so x has to be set first.
    x = t <= 7000.0 ? -4.6070e9 / (t * t * t) + 2.9678e6 / (t * t) + 0.09911e3 / t + 0.244063
                    : -2.0064e9 / (t * t * t) + 1.9018e6 / (t * t) + 0.24748e3 / t + 0.237040;
    y = -3.0 * x * x + 2.870 * x - 0.275;
}

// S0 + m1 S1 + m2 S2 scaled to Y = 100, written out independently of the library's path.
VhVector DaylightFrom(double m1, double m2, const VhMatrix& weights)
{
    VhVector s(36, VhColorTypeEmis);
    for (int32_t i = 0; i < 36; ++i)
        s[i] = VhDaylightS0()[i] + m1 * VhDaylightS1()[i] + m2 * VhDaylightS2()[i];
    // Scaling comes last because S1 and S2 also carry luminance: the Y of the mix depends on m1
    // and m2.
    return VhScaleVector(100.0 / Y(s, weights), s);
}

// Measures each difference against b, so b should be the reference. The floor of 1e-300 avoids a
// division by zero; where b is 0, nearly any difference in a then counts as huge. A size mismatch
// fails the test, and the loop still stays within the shorter vector.
double MaxRelativeDifference(const VhVector& a, const VhVector& b)
{
    EXPECT_EQ(a.GetSize(), b.GetSize());
    double worst = 0.0;
    for (int32_t i = 0; i < a.GetSize() && i < b.GetSize(); ++i)
        worst = std::max(worst, std::fabs(a[i] - b[i]) / std::max(1e-300, std::fabs(b[i])));
    return worst;
}
} // namespace

// Runs first in its own process under ctest: the weight tables and the 5000 K daylight, which
// depend on each other, are made here by racing threads.
TEST(VhSpectralTest, FirstUseFromManyThreadsIsConsistent)
{
    // Each thread writes only its own slot and the vector keeps its size while they run, so the
    // results need no lock.
    std::vector<VhVector> results(8);
    std::vector<std::thread> threads;
    for (size_t k = 0; k < results.size(); ++k)
        threads.emplace_back(
            [&results, k]
            {
                // Odd threads ask for the 5000 K daylight first and even ones for 6500 K, so the
                // dependent first-time initialisations are entered from two sides at once.
                const VhVector& daylight =
                    k % 2 ? VhDaylight5000Spectrum() : VhDaylight6500Spectrum();
                VhVector xyz;
                VhSpectrumToXYZ(xyz, VhDaylight5000Spectrum(), VhXYZWeightMatrix());
                // Adds the first daylight sample to X, so that one vector covers both the
                // conversion and the spectrum the thread asked for first.
                results[k] = VhAddVectors(xyz, VhVector(3, 0, daylight[0], 0, 0));
                VhEqualEnergySpectrum();
                VhXYZWeightMatrix10();
            });
    for (std::thread& t : threads)
        t.join();
    // Odd and even threads used different daylights, so slots 0 and 1 are the references for the
    // two groups and the comparison starts at 2.
    for (size_t k = 2; k < results.size(); ++k)
        EXPECT_TRUE(VhVectorsEqual(results[k], results[k % 2]));
}

// Each weight table is scaled so that the 5000 K daylight has exactly the D50 white. The tolerance
// of 1e-9 therefore tests that scaling, not how well the daylight table approximates D50. The last
// two checks do the same for the default weights argument.
TEST(VhSpectralTest, DaylightAt5000KelvinIsD50)
{
    struct Row
    {
        const char* name;
        const VhMatrix& weights;
    };
    const Row rows[] = {
        {"2 degree", VhXYZWeightMatrix()},
        {"10 degree", VhXYZWeightMatrix10()},
        {"CIE 1931 bands", VhCIE1931BandMatrix()},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const VhVector xyz = VhDaylightXYZ(5000, row.weights);
        EXPECT_EQ(xyz.GetType(), VhColorTypeXYZ);
        EXPECT_NEAR(xyz[0], 96.42, 1e-9);
        EXPECT_NEAR(xyz[1], 100.0, 1e-9);
        EXPECT_NEAR(xyz[2], 82.49, 1e-9);
    }
    const VhVector byDefault = VhDaylightXYZ(5000);
    EXPECT_NEAR(byDefault[0], 96.42, 1e-9);
    EXPECT_NEAR(byDefault[2], 82.49, 1e-9);
}

TEST(VhSpectralTest, ScalingToD50KeepsTheDaylightSpectrum)
{
    // The Y row is scaled by 100 / 100, so the daylight of the scaled table is that of the stored.
    VhVector stored;
    // Uses the unscaled table on purpose, whereas the shared 5000 K spectrum is compared as the
    // library hands it out.
    VhDaylightSpectrum(stored, 5000, VhXYZWeightTable());
    EXPECT_LT(MaxRelativeDifference(VhDaylight5000Spectrum(), stored), 1e-12);
    const VhMatrix& scaled = VhXYZWeightMatrix();
    EXPECT_LT(MaxRelativeDifference(scaled.GetRow(1), VhXYZWeightTable().GetRow(1)), 1e-12);
    VhMatrix again;
    // Scaling a second time must change nothing: the daylight of a scaled table already has the
    // D50 white, so the factor of each row is 1.
    VhScaleWeightsToD50(again, scaled);
    EXPECT_LT(VhSubtractMatrices(again, scaled).MaxAbsValue(), 1e-12);
}

TEST(VhSpectralTest, DaylightChromaticityFollowsTheCIEFormula)
{
    // The table rounds M1 and M2 to three decimals and the D50 scaling moves the observer a little:
    // 5e-4 in x and y covers both and still catches a wrong component or table row.
    for (double t = 4000; t <= 25000; t += 100)
    {
        // The step of 100 is exact in a double, so the loop does reach 25000, the last temperature
        // of the daylight range, after 211 passes.
        SCOPED_TRACE(t);
        const VhVector xyz = VhDaylightXYZ(t);
        double x = 0;
        double y = 0;
        CIEDaylightxy(t, x, y);
        // Dividing by the sum X + Y + Z turns the result into chromaticity, which no longer
        // depends on the scaling to Y = 100.
        EXPECT_NEAR(xyz[0] / xyz.Sum(), x, 5e-4);
        EXPECT_NEAR(xyz[1] / xyz.Sum(), y, 5e-4);
        EXPECT_NEAR(xyz[1], 100.0, 1e-9);
    }
}

TEST(VhSpectralTest, DaylightUsesTheTableRows)
{
    struct Row
    {
        const char* name;
        double kelvin;
        double m1;
        double m2;
    };
    // Between table rows m1 and m2 are interpolated linearly in kelvin. At 4050 K that is the mean
    // of two rows, m1 = -1.4845 and m2 = 2.6435. The rows at 20000 and 25000 lie 5000 K apart, so
    // 21000 K has weight 0.2 and m1 = 2.571 + 0.2 * 0.336 = 2.6382.
    const Row rows[] = {
        {"first row", 4000, -1.505, 2.827},
        {"6500 K, not 6504 K", 6500, -0.296, -0.688},
        {"halfway 4000..4100", 4050, (-1.505 - 1.464) / 2, (2.827 + 2.46) / 2},
        {"between 20000 and 25000", 21000, 2.571 + 0.2 * (2.907 - 2.571),
         1.231 + 0.2 * (1.665 - 1.231)},
        {"last row", 25000, 2.907, 1.665},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhVector s;
        VhDaylightSpectrum(s, row.kelvin, VhXYZWeightMatrix());
        EXPECT_EQ(s.GetType(), VhColorTypeEmis);
        EXPECT_LT(MaxRelativeDifference(s, DaylightFrom(row.m1, row.m2, VhXYZWeightMatrix())),
                  1e-12);
    }
}

TEST(VhSpectralTest, OutsideTheDaylightRangeThePlanckRadiator)
{
    // 3999 and 25001 lie one kelvin outside the two ends, both of which still count as daylight.
    // The results must be identical, not just close.
    for (double t : {3999.0, 25001.0, 1000.0, 2850.0})
    {
        SCOPED_TRACE(t);
        VhVector daylight;
        VhVector planck;
        VhDaylightSpectrum(daylight, t, VhXYZWeightMatrix());
        VhPlanckSpectrum(planck, t, VhXYZWeightMatrix());
        EXPECT_TRUE(VhVectorsEqual(daylight, planck));
    }
    EXPECT_TRUE(VhVectorsEqual(VhIlluminantASpectrum(),
                               []
                               {
                                   VhVector p;
                                   return VhPlanckSpectrum(p, 2850, VhXYZWeightMatrix());
                               }()));
}

TEST(VhSpectralTest, PlanckSpectrumFollowsPlancksLaw)
{
    // The range reaches both extremes of the exponent: at 380 nm it is about 76 for 500 K and
    // about 0.004 for 1e7 K.
    for (double t : {500.0, 2850.0, 6500.0, 50000.0, 1e7})
    {
        SCOPED_TRACE(t);
        VhVector s;
        VhPlanckSpectrum(s, t, VhXYZWeightMatrix());
        EXPECT_EQ(s.GetType(), VhColorTypeEmis);
        EXPECT_NEAR(Y(s, VhXYZWeightMatrix()), 100.0, 1e-9);
        VhVector law(36);
        for (int32_t i = 0; i < 36; ++i)
        {
            const double nm = 380.0 + 10.0 * i;
            // 14387929.43 is the second radiation constant in nm K, matching the wavelength in nm.
            // The leading constant of the law is left out because the scaling to Y = 100 cancels
            // it. expm1 keeps its digits for tiny exponents, where exp minus 1 would lose them.
            law[i] = 1.0 / (std::pow(nm, 5) * std::expm1(14387929.43 / (t * nm)));
        }
        law.Scale(100.0 / Y(law, VhXYZWeightMatrix()));
        EXPECT_LT(MaxRelativeDifference(s, law), 1e-9);
    }
}

TEST(VhSpectralTest, PlanckSpectrumOfNoTemperatureIsZero)
{
    // 1e-320 is positive but subnormal: dividing by it overflows the exponent to infinity, so it
    // has to end up as a zero spectrum like the invalid temperatures. The size and type must still
    // be those of a normal spectrum.
    for (double t : {0.0, -5.0, std::nan(""), 1e-320})
    {
        SCOPED_TRACE(t);
        VhVector s;
        VhPlanckSpectrum(s, t, VhXYZWeightMatrix());
        ASSERT_EQ(s.GetSize(), 36);
        EXPECT_EQ(s.GetType(), VhColorTypeEmis);
        EXPECT_EQ(s.SumOfAbs(), 0.0);
    }
    // Very cold radiators are all red but stay finite.
    VhVector cold;
    // At 5 K the exponent runs from about 7573 at 380 nm to 3942 at 730 nm, far beyond the 709 or
    // so that exp can take in a double. Plain evaluation would give zero for all samples, and
    // scaling them to Y = 100 would turn them into NaN.
    VhPlanckSpectrum(cold, 5, VhXYZWeightMatrix());
    for (int32_t i = 0; i < 36; ++i)
        EXPECT_TRUE(std::isfinite(cold[i])) << i;
}

TEST(VhSpectralTest, UVCutFadesTheFirstFiveSamples)
{
    VhVector daylight;
    VhVector cut;
    VhDaylightSpectrum(daylight, 6500, VhXYZWeightMatrix());
    VhDaylightSpectrumUVCut(cut, 6500, VhXYZWeightMatrix());
    EXPECT_NEAR(Y(cut, VhXYZWeightMatrix()), 100.0, 1e-9);
    // The cut spectrum is scaled back to Y = 100, so its unfaded samples differ from the daylight
    // by one common factor. Sample 20 lies well outside the fade and supplies that factor.
    const double scale = cut[20] / daylight[20];
    // The fade is (i / 5) cubed: sample 2, at 400 nm, keeps 8 / 125 = 0.064 of its value, and from
    // sample 5 on the factor is 1.
    const double fade[] = {0, 1.0 / 125, 8.0 / 125, 27.0 / 125, 64.0 / 125};
    for (int32_t i = 0; i < 36; ++i)
        EXPECT_NEAR(cut[i], daylight[i] * scale * (i < 5 ? fade[i] : 1.0), 1e-12) << i;
}

TEST(VhSpectralTest, SharedSpectra)
{
    const VhVector& equal = VhEqualEnergySpectrum();
    ASSERT_EQ(equal.GetSize(), 36);
    EXPECT_EQ(equal.GetType(), VhColorTypeEmis);
    EXPECT_NEAR(Y(equal, VhXYZWeightMatrix()), 100.0, 1e-9);
    // Exact equality is meant: one constant fills the whole spectrum.
    EXPECT_EQ(equal.Min(), equal.Max());
    EXPECT_EQ(VhZeroSpectrum().GetSize(), 36);
    EXPECT_EQ(VhZeroSpectrum().SumOfAbs(), 0.0);
    EXPECT_EQ(VhZeroSpectrum().GetType(), VhColorTypeEmis);

    VhVector d65;
    VhDaylightSpectrum(d65, 6500, VhXYZWeightMatrix());
    EXPECT_TRUE(VhVectorsEqual(VhDaylight6500Spectrum(), d65));

    // Illuminant A is 2856 K; the 2850 K radiator lies next to it.
    VhVector a;
    VhSpectrumToXYZ(a, VhIlluminantASpectrum(), VhCIE1931BandMatrix());
    EXPECT_NEAR(a[0] / a.Sum(), 0.44757, 0.002);
    EXPECT_NEAR(a[1] / a.Sum(), 0.40745, 0.002);
}

TEST(VhSpectralTest, SpectrumConversions)
{
    VhVector white;
    VhConstantSpectrum(white, VhColorTypeRefl, 1.0);
    ASSERT_EQ(white.GetSize(), 36);
    EXPECT_EQ(white.GetType(), VhColorTypeRefl);

    VhVector xyz;
    // A reflectance of 1 everywhere returns the illuminant's own XYZ, which is D50 here.
    VhReflectanceToXYZ(xyz, white, VhDaylight5000Spectrum(), VhXYZWeightMatrix());
    EXPECT_EQ(xyz.GetType(), VhColorTypeXYZ);
    EXPECT_NEAR(xyz[0], 96.42, 1e-9);
    EXPECT_NEAR(xyz[2], 82.49, 1e-9);

    VhVector half;
    VhConstantSpectrum(half, VhColorTypeTran, 0.5);
    VhVector emission;
    VhReflectanceToEmission(emission, half, VhDaylight5000Spectrum());
    EXPECT_EQ(emission.GetType(), VhColorTypeEmis);
    EXPECT_DOUBLE_EQ(emission[7], 0.5 * VhDaylight5000Spectrum()[7]);

    VhVector illuminant = VhDaylight5000Spectrum();
    // The illuminant is a copy, so the shared spectrum stays as it is. The emission was made with
    // the unchanged sample 3, so the way back now has to divide a positive value by zero there.
    illuminant.GetValueRef(3) = 0.0;
    VhVector back;
    VhEmissionToReflectance(back, emission, illuminant);
    EXPECT_EQ(back.GetType(), VhColorTypeRefl);
    // A sample without illuminant light yields 1.0 instead of infinity, while its neighbour gives
    // back the original 0.5.
    EXPECT_EQ(back[3], 1.0);
    EXPECT_DOUBLE_EQ(back[4], 0.5);
    VhEmissionToTransmission(back, emission, illuminant);
    EXPECT_EQ(back.GetType(), VhColorTypeTran);
    EXPECT_EQ(back[3], 1.0);

    // In place: out may be the input.
    VhVector s = VhDaylight6500Spectrum();
    VhScaleSpectrumToY(s, s, VhXYZWeightMatrix(), 50.0);
    EXPECT_NEAR(Y(s, VhXYZWeightMatrix()), 50.0, 1e-9);
}

TEST(VhSpectralTest, ASpectrumWithoutLuminanceIsNotScaled)
{
    VhVector zero;
    // With Y = 0 there is no finite scale factor, so the input has to come back unchanged rather
    // than as NaN.
    VhScaleSpectrumToY(zero, VhZeroSpectrum(), VhXYZWeightMatrix(), 100.0);
    EXPECT_EQ(zero.SumOfAbs(), 0.0);
    VhVector zeroWeights(36, VhColorTypeEmis);
    zeroWeights.Fill(1.0);
    VhVector out;
    // Despite its name, zeroWeights is a spectrum of ones; the weights without luminance are the
    // matrix built here. It shows that the result is the input itself and not a zero vector.
    VhScaleSpectrumToY(out, zeroWeights, VhMatrix(3, 36), 100.0);
    EXPECT_TRUE(VhVectorsEqual(out, zeroWeights));
}

TEST(VhSpectralTest, MismatchedSizesAreDimMismatch)
{
    // One sample short of the 36 that the weights and shared spectra have, in each call as the
    // first operand.
    const VhVector shortSpectrum(35, VhColorTypeRefl);
    VhVector out;
    EXPECT_EQ(VhErrorCodeOf([&] { VhSpectrumToXYZ(out, shortSpectrum, VhXYZWeightMatrix()); }),
              VhDimMismatch);
    EXPECT_EQ(VhErrorCodeOf(
                  [&] {
                      VhReflectanceToXYZ(out, shortSpectrum, VhDaylight5000Spectrum(),
                                         VhXYZWeightMatrix());
                  }),
              VhDimMismatch);
    EXPECT_EQ(VhErrorCodeOf([&] { VhEmissionToReflectance(out, shortSpectrum, VhZeroSpectrum()); }),
              VhDimMismatch);
    EXPECT_EQ(VhErrorCodeOf([&] { VhReflectanceToEmission(out, shortSpectrum, VhZeroSpectrum()); }),
              VhDimMismatch);
}

TEST(VhSpectralTest, CorrelatedColorTemperatureAgreesWithLittleCMS)
{
    std::ifstream in(std::string(VH_TEST_DATA_DIR) + "/color/cct_lcms.txt");
    // Stops at once if the fixture cannot be opened. Each data line holds x, y and the expected
    // kelvin; blank lines and lines starting with # are skipped.
    ASSERT_TRUE(in.good());
    std::string line;
    int32_t count = 0;
    while (std::getline(in, line))
    {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        double x = 0;
        double y = 0;
        double kelvin = 0;
        fields >> x >> y >> kelvin;
        SCOPED_TRACE(line);
        EXPECT_NEAR(VhCorrelatedColorTemperature(XYZFromxy(x, y)), kelvin, 1.0);
        ++count;
    }
    // Without this count a truncated fixture would pass, because the loop would just make fewer
    // comparisons.
    EXPECT_EQ(count, 195);
}

TEST(VhSpectralTest, CorrelatedColorTemperatureEdgeCases)
{
    struct Row
    {
        const char* name;
        VhVector xyz;
        double kelvin;
        double tolerance;
    };
    // Zero kelvin is the answer for a colour without a correlated temperature, and a tolerance of
    // 0 demands exactly that. The tiny Z row shows that a component need not be zero or negative
    // to be refused.
    const Row rows[] = {
        {"black", VhVector(3, VhColorTypeXYZ, 0, 0, 0), 0, 0},
        {"negative X", VhVector(3, VhColorTypeXYZ, -1, 100, 100), 0, 0},
        {"tiny Z", VhVector(3, VhColorTypeXYZ, 100, 100, 1e-21), 0, 0},
        {"NaN", VhVector(3, VhColorTypeXYZ, std::nan(""), 100, 100), 0, 0},
        // Redder than the 600 mired line: no line pair brackets it.
        {"deep red", XYZFromxy(0.60, 0.38), 0, 0},
        {"D65-like", VhVector(3, VhColorTypeXYZ, 95.04, 100, 108.89), 6504, 5},
        // CIE 15: illuminant E has 5455 K, A 2856 K.
        {"equal energy", VhVector(3, VhColorTypeXYZ, 100, 100, 100), 5455, 3},
        {"illuminant A", XYZFromxy(0.44757, 0.40745), 2856, 3},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(VhCorrelatedColorTemperature(row.xyz), row.kelvin, row.tolerance);
    }
    // Between the first two lines the temperature is huge but finite.
    const double hot = VhCorrelatedColorTemperature(XYZFromuv(0.1802, 0.2640));
    EXPECT_GT(hot, 100000.0);
    EXPECT_TRUE(std::isfinite(hot));
}
