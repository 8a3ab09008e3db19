/*
 * Checks the constant spectral tables: observer weights, density filters, daylight components,
 * fluorescent lamps and colour temperature lines. The spectra and weight rows have 36 samples,
 * from 380 to 730 nm in steps of 10. Most tables are tested in two ways, with a few entries
 * compared exactly and a property of the whole, such as a row sum, a chromaticity or a formula, to
 * cover the entries in between. The tests only read the tables and do not depend on each other.
 */
#include "VhSpectralTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// Turns a wavelength into a column: 660 nm gives (660 - 380) / 10 = 28. It is meant for multiples
// of ten from 380 to 730, giving 0 to 35; values between are cut down to the lower column and
// nothing checks the range.
constexpr int32_t Index(int32_t nm)
{
    return (nm - 380) / 10;
}

double RowSum(const VhMatrix& m, int32_t row)
{
    return m.GetRow(row).Sum();
}

// CIE daylight chromaticity and M1, M2 as functions of the colour temperature (CIE 15).
void CIEDaylightFactors(double t, double& m1, double& m2)
{
    // The chromaticity x has one polynomial up to 7000 K and another above it; y then follows from
    // x alone, and both factors share the denominator m.
    const double x = t <= 7000.0
                         ? -4.6070e9 / (t * t * t) + 2.9678e6 / (t * t) + 0.09911e3 / t + 0.244063
                         : -2.0064e9 / (t * t * t) + 1.9018e6 / (t * t) + 0.24748e3 / t + 0.237040;
    const double y = -3.0 * x * x + 2.870 * x - 0.275;
    const double m = 0.0241 + 0.2562 * x - 0.7341 * y;
    m1 = (-1.3515 - 1.7703 * x + 5.9114 * y) / m;
    m2 = (0.0300 - 31.4424 * x + 30.0717 * y) / m;
}

double Round3(double v)
{
    return std::round(v * 1000.0) / 1000.0;
}
} // namespace

TEST(VhSpectralTablesTest, ObserverTablesHaveThePublishedRowSums)
{
    struct Row
    {
        const char* name;
        const VhMatrix& table;
        double sums[3];
        double tolerance;
    };
    // Each tolerance allows for the rounding of the sums given here. The equal sums of the 1931
    // bands mean that a flat spectrum lands at x = y = 1/3.
    const Row rows[] = {
        {"2 degree weights", VhXYZWeightTable(), {72.99, 72.98, 73.01}, 0.006},
        {"10 degree weights", VhXYZWeightTable10(), {79.67, 79.68, 79.69}, 0.006},
        {"CIE 1931 bands", VhCIE1931BandTable(), {10.685, 10.685, 10.685}, 0.002},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(row.table.GetRows(), 3);
        ASSERT_EQ(row.table.GetCols(), 36);
        EXPECT_EQ(row.table.GetType(), VhColorTypeXYZ);
        for (int32_t r = 0; r < 3; ++r)
            EXPECT_NEAR(RowSum(row.table, r), row.sums[r], row.tolerance) << "row " << r;
    }
    // Single entries are compared without a tolerance, as the same literal gives the same double.
    // Entries in the first and last column reveal a shifted row, which a sum cannot. The small
    // negative weights belong to the tables, so clamping them to 0 would fail here.
    EXPECT_EQ(VhXYZWeightTable().Get(0, 0), 0.011907955);
    EXPECT_EQ(VhXYZWeightTable().Get(1, 35), 0.0067206269);
    EXPECT_EQ(VhXYZWeightTable().Get(2, Index(660)), -2.5790078e-06);
    EXPECT_EQ(VhXYZWeightTable10().Get(0, 0), -9.8460898e-06);
    EXPECT_EQ(VhXYZWeightTable10().Get(2, Index(570)), -0.00031877966);
    EXPECT_EQ(VhCIE1931BandTable().Get(1, Index(550)), 0.99255005);
    EXPECT_EQ(VhConeObserver2Matrix().Get(0, 0), 0.00042);
    EXPECT_EQ(VhConeObserver2Matrix().Get(2, Index(610)), 1e-05);
    EXPECT_EQ(VhConeObserver10Matrix().Get(1, 35), 4e-05);
    EXPECT_EQ(VhConeObserver10Matrix().Get(2, Index(600)), 1e-05);
}

TEST(VhSpectralTablesTest, DensityRowsSumToOne)
{
    struct Row
    {
        const char* name;
        const VhMatrix& weights;
        // The wavelengths at which the red, green and blue weights start, in row order. Everything
        // below must be exactly 0 and the sample itself positive.
        int32_t firstNm[3];
    };
    const Row rows[] = {
        {"Status A", VhStatusADensityWeights(), {600, 500, 420}},
        {"Status E", VhStatusEDensityWeights(), {590, 500, 400}},
        {"Status T", VhStatusTDensityWeights(), {570, 480, 380}},
        {"Status M", VhStatusMDensityWeights(), {620, 480, 410}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(row.weights.GetRows(), 4);
        ASSERT_EQ(row.weights.GetCols(), 36);
        EXPECT_EQ(row.weights.GetType(), VhColorTypeDENS);
        // Weights that add up to 1 give back the value of a constant spectrum; the tolerance
        // covers the rounding of the single weights.
        for (int32_t r = 0; r < 4; ++r)
            EXPECT_NEAR(RowSum(row.weights, r), 1.0, 2e-4) << "row " << r;
        for (int32_t r = 0; r < 3; ++r)
        {
            const int32_t first = Index(row.firstNm[r]);
            EXPECT_GT(row.weights.Get(r, first), 0.0) << "row " << r;
            // Status T blue starts at 380 nm, which is index 0, so there is nothing to check in
            // front of it.
            for (int32_t i = 0; i < first; ++i)
                EXPECT_EQ(row.weights.Get(r, i), 0.0) << "row " << r << " sample " << i;
        }
        // The fourth row is common to the four statuses, so a change to it has to reach each
        // table.
        EXPECT_TRUE(VhVectorsEqual(row.weights.GetRow(3), VhStatusEDensityWeights().GetRow(3)));
    }
    EXPECT_EQ(VhStatusEDensityWeights().Get(0, Index(620)), 0.27037203);
    EXPECT_EQ(VhStatusEDensityWeights().Get(3, Index(420)), 0.0001);
    EXPECT_EQ(VhStatusEDensityWeights().Get(3, Index(730)), 0.0001);
    EXPECT_EQ(VhStatusTDensityWeights().Get(2, 0), 0.00042192);
    EXPECT_EQ(VhStatusADensityWeights().Get(0, 35), 4.801e-05);

    const VhMatrix& statusI = VhStatusIDensityWeights();
    // Each of these rows is a single sample with weight 1, at index 24, 15 and 5, so applying a
    // row just picks that wavelength.
    const int32_t picks[3] = {Index(620), Index(530), Index(430)};
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t i = 0; i < 36; ++i)
            EXPECT_EQ(statusI.Get(r, i), i == picks[r] ? 1.0 : 0.0) << r << " " << i;
}

TEST(VhSpectralTablesTest, DaylightComponents)
{
    struct Row
    {
        const char* name;
        const VhVector& component;
        double first[3];
    };
    const Row rows[] = {
        {"S0", VhDaylightS0(), {63.4, 65.8, 94.8}},
        {"S1", VhDaylightS1(), {38.5, 35.0, 43.4}},
        {"S2", VhDaylightS2(), {3.0, 1.2, -1.1}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(row.component.GetSize(), 36);
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(row.component[i], row.first[i]);
    }
    // Daylight is S0 + M1 * S1 + M2 * S2. With 100, 0 and 0 at 560 nm, the sum is 100 there
    // whatever the factors, which is the usual normalisation.
    EXPECT_EQ(VhDaylightS0()[Index(560)], 100.0);
    EXPECT_EQ(VhDaylightS1()[Index(560)], 0.0);
    EXPECT_EQ(VhDaylightS2()[Index(560)], 0.0);
    // A few later samples of CIE 15 as a check on the rest of the entry.
    EXPECT_EQ(VhDaylightS0()[Index(450)], 125.6);
    EXPECT_EQ(VhDaylightS1()[Index(730)], -11.6);
    EXPECT_EQ(VhDaylightS2()[Index(680)], 10.2);
}

TEST(VhSpectralTablesTest, DaylightFactorTableIsTheRoundedCIEFormula)
{
    const VhVector& t = VhDaylightTemperatureTable();
    const VhVector& m1 = VhDaylightM1Table();
    const VhVector& m2 = VhDaylightM2Table();
    ASSERT_EQ(t.GetSize(), 61);
    ASSERT_EQ(m1.GetSize(), 61);
    ASSERT_EQ(m2.GetSize(), 61);
    // The table runs from 4000 to 25000 K, which are also the limits of the CIE formula it is
    // compared with.
    EXPECT_EQ(t[0], 4000.0);
    EXPECT_EQ(m1[0], -1.505);
    EXPECT_EQ(m2[0], 2.827);
    EXPECT_EQ(t[60], 25000.0);
    for (int32_t i = 0; i < 61; ++i)
    {
        SCOPED_TRACE(t[i]);
        // Strictly rising temperatures also rule out duplicates, which would leave an
        // interpolation between neighbours with an interval of zero width.
        if (i > 0)
        {
            EXPECT_GT(t[i], t[i - 1]);
        }
        double f1 = 0;
        double f2 = 0;
        CIEDaylightFactors(t[i], f1, f2);
        // The three entries of the engine's own.
        const bool ownM1 = t[i] == 6504.0;
        const bool ownM2 = t[i] == 4800.0 || t[i] == 25000.0;
        // At 6504 K the formula rounds to -0.294 while the table holds -0.295, so the literal is
        // expected there. Recomputing the table from the formula would change the entries handled
        // this way.
        EXPECT_NEAR(m1[i], ownM1 ? -0.295 : Round3(f1), 1e-12);
        EXPECT_NEAR(m2[i], ownM2 ? (t[i] == 4800.0 ? 0.688 : 1.665) : Round3(f2), 1e-12);
    }
}

TEST(VhSpectralTablesTest, EmissionBasisBands)
{
    const VhMatrix& basis = VhEmissionBasisMatrix();
    ASSERT_EQ(basis.GetRows(), 3);
    ASSERT_EQ(basis.GetCols(), 36);
    EXPECT_EQ(basis.GetType(), VhColorTypeXYZ);
    // Only the flat parts of the three bands are compared in the loop. The samples on the slopes,
    // such as 560 to 590 nm in the first band, are skipped here and pinned at some of their ends
    // afterwards.
    for (int32_t i = 0; i < 36; ++i)
    {
        const int32_t nm = 380 + 10 * i;
        SCOPED_TRACE(nm);
        if (nm <= 550 || nm >= 600)
        {
            EXPECT_EQ(basis.Get(0, i), nm <= 550 ? 0.0 : 1.0);
        }
        if (nm <= 440 || nm >= 620)
        {
            EXPECT_EQ(basis.Get(1, i), 0.0);
        }
        if (nm <= 450 || nm >= 560)
        {
            EXPECT_EQ(basis.Get(2, i), nm <= 450 ? 1.0 : 0.0);
        }
    }
    // The bands do not add up to exactly 1: at 550 nm they give 0 + 1 + 0.00788. One row can
    // therefore not be derived from the other two.
    EXPECT_EQ(basis.Get(0, Index(560)), 0.08096);
    EXPECT_EQ(basis.Get(0, Index(590)), 0.90071);
    EXPECT_EQ(basis.Get(1, Index(450)), 0.00788);
    EXPECT_EQ(basis.Get(1, Index(550)), 1.0);
    EXPECT_EQ(basis.Get(1, Index(610)), 0.02025);
    EXPECT_EQ(basis.Get(2, Index(460)), 0.9782);
    EXPECT_EQ(basis.Get(2, Index(550)), 0.00788);
}

TEST(VhSpectralTablesTest, FluorescentIlluminantsMatchTheGivenSamples)
{
    const VhVector& f1 = VhF1Spectrum();
    const double start[] = {0.02033, 0.02928, 0.08325, 0.09498, 0.07013, 0.17145};
    // Rounding to five decimals moves a value by at most 5e-6, and 6e-6 leaves a little room above
    // that.
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_NEAR(f1[i], start[i], 6e-6) << i; // given to five decimals
    // The peak at 440 nm has index 6, so it directly follows the six samples compared above.
    EXPECT_EQ(f1.MaxIndex(), Index(440));
    EXPECT_NEAR(f1[Index(440)], 0.22067, 6e-6);
    EXPECT_EQ(VhF2Spectrum().MaxIndex(), Index(580));
    EXPECT_NEAR(VhF2Spectrum()[Index(580)], 0.21585, 6e-6);
    EXPECT_EQ(VhF11Spectrum().MaxIndex(), Index(610));
    EXPECT_NEAR(VhF11Spectrum()[Index(610)], 0.4071, 6e-6);
    // These two sums mark the ends of the range that the next test demands of the twelve lamps:
    // 2.69 - 0.005 = 2.685 and 3.88 + 0.005 = 3.885.
    EXPECT_NEAR(VhF4Spectrum().Sum(), 2.69, 0.005);
    EXPECT_NEAR(VhF7Spectrum().Sum(), 3.88, 0.005);
}

TEST(VhSpectralTablesTest, FluorescentChromaticitiesMatchCIE15)
{
    using SpectrumFunction = const VhVector& (*)();
    struct Row
    {
        const char* name;
        // A function and not the vector itself, so the spectrum is fetched inside the loop, where
        // the lamp's name is already in the trace.
        SpectrumFunction spectrum;
        double x;
        double y;
    };
    // CIE 15:2004, table T.8: chromaticities of F1 to F12 for the 2 degree observer.
    const Row rows[] = {
        {"F1", VhF1Spectrum, 0.3131, 0.3373},   {"F2", VhF2Spectrum, 0.3721, 0.3751},
        {"F3", VhF3Spectrum, 0.4091, 0.3941},   {"F4", VhF4Spectrum, 0.4402, 0.4031},
        {"F5", VhF5Spectrum, 0.3138, 0.3452},   {"F6", VhF6Spectrum, 0.3779, 0.3882},
        {"F7", VhF7Spectrum, 0.3129, 0.3292},   {"F8", VhF8Spectrum, 0.3458, 0.3586},
        {"F9", VhF9Spectrum, 0.3741, 0.3727},   {"F10", VhF10Spectrum, 0.3458, 0.3588},
        {"F11", VhF11Spectrum, 0.3805, 0.3769}, {"F12", VhF12Spectrum, 0.4370, 0.4042},
    };
    // One place for each row of the table above. The loop fills it through k without a bounds
    // check, so a further lamp needs a larger array.
    double sums[12] = {};
    int32_t k = 0;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const VhVector& s = row.spectrum();
        ASSERT_EQ(s.GetSize(), 36);
        EXPECT_EQ(s.GetType(), VhColorTypeEmis);
        EXPECT_GE(s.Min(), 0.0);
        // The product gives X, Y and Z as weighted sums of the samples. The scale of the spectrum
        // cancels in X / (X + Y + Z), so chromaticity is blind to it; the sums kept below cover
        // that side.
        const VhVector xyz = VhMultiplyMatrixVector(VhXYZWeightTable(), s);
        // 10 nm bands blur the mercury lines: the published 5 nm chromaticities hold to 0.002.
        EXPECT_NEAR(xyz[0] / xyz.Sum(), row.x, 0.002);
        EXPECT_NEAR(xyz[1] / xyz.Sum(), row.y, 0.002);
        sums[k++] = s.Sum();
    }
    for (double sum : sums)
    {
        EXPECT_GE(sum, 2.685);
        EXPECT_LE(sum, 3.885);
    }
}

TEST(VhSpectralTablesTest, RobertsonLines)
{
    const auto lines = VhRobertsonIsotemperatureLines();
    ASSERT_EQ(lines.size(), 31u);
    EXPECT_EQ(lines[0].mired, 0.0);
    EXPECT_EQ(lines[0].u, 0.18006);
    EXPECT_EQ(lines[0].v, 0.26352);
    EXPECT_EQ(lines[0].t, -0.24341);
    EXPECT_EQ(lines[30].mired, 600.0);
    EXPECT_EQ(lines[30].u, 0.33724);
    EXPECT_EQ(lines[30].v, 0.36051);
    EXPECT_EQ(lines[30].t, -116.45);
    for (size_t i = 0; i < lines.size(); ++i)
    {
        SCOPED_TRACE(i);
        // The steps are 10 mired up to index 10 and 25 after it: index 10 gives 100, index 11
        // gives 125 and index 30 gives 600.
        const double mired = i <= 10 ? 10.0 * static_cast<double>(i) : 100.0 + 25.0 * (i - 10);
        EXPECT_EQ(lines[i].mired, mired);
        // The first line is at 0 mired, an infinite temperature. It has no finite kelvin value for
        // the division below and no line before it to compare slopes with.
        if (i == 0) continue;
        // Each line starts on the Planckian locus: Planck's law under the CIE 1931 bands.
        const double kelvin = 1e6 / mired;
        VhVector planck(36);
        for (int32_t s = 0; s < 36; ++s)
        {
            const double nm = 380.0 + 10.0 * s;
            // Constant factors are left out, since they cancel in u and v. With nm in the formula
            // the second radiation constant is 1.4388e7 nm K. expm1 keeps its precision for small
            // exponents: 10 mired is 100000 K, and at 730 nm the exponent is only about 0.197.
            planck[s] = 1.0 / (std::pow(nm, 5) * std::expm1(1.4388e7 / (kelvin * nm)));
        }
        const VhVector xyz = VhMultiplyMatrixVector(VhCIE1931BandTable(), planck);
        // The shared denominator of the CIE 1960 coordinates, u = 4X / d and v = 6Y / d. The
        // factor 6 matters: the later v' has 9 in its place and would not fit these lines.
        const double d = xyz[0] + 15.0 * xyz[1] + 3.0 * xyz[2];
        EXPECT_NEAR(4.0 * xyz[0] / d, lines[i].u, 4e-4);
        EXPECT_NEAR(6.0 * xyz[1] / d, lines[i].v, 4e-4);
        // The slopes fall from line to line, from -0.24341 to -116.45, so two swapped slopes fail
        // here even if u and v are right.
        EXPECT_LT(lines[i].t, lines[i - 1].t);
    }
}

// Each filter's weights, scaled to a peak of 100, are the ISO 5-3 spectral products of its
// status at 10 nm (values of the published tables, rounded to two decimals; 0 outside the run
// given). Row sums cannot see two weights swapped; the shape can.
TEST(VhSpectralTablesTest, DensityWeightsHaveThePublishedSpectralProducts)
{
    struct Row
    {
        const char* name;
        const VhMatrix& weights;
        // The row in the weight matrix: 0 is red, 1 is green and 2 is blue.
        int32_t channel;
        // The wavelength of the first published value; the others follow in steps of 10 nm. It may
        // lie before the first nonzero weight: Status M green starts here at 470 nm with 0.01,
        // while its weights start at 480 nm, and the rounding allowance covers the difference.
        int32_t firstNm;
        std::vector<double> published;
        // The rounding of the engine's weights, in units of the peak: 4 decimals for Status M.
        double rounding;
    };
    // For Status M the allowance is half a unit of the fourth decimal divided by the peak weight:
    // 5e-5 / 0.3599 makes about 0.014 on the scale to 100. The other tables get no allowance of
    // this kind.
    const Row rows[] = {
        {"Status A red",
         VhStatusADensityWeights(),
         0,
         600,
         {0.37, 43.45, 100, 74.30, 40.18, 19.32, 7.94, 3.56, 1.46, 0.60, 0.24, 0.09, 0.04, 0.01},
         0.0},
        {"Status A green",
         VhStatusADensityWeights(),
         1,
         500,
         {0.04, 6.64, 60.53, 100, 80.54, 44.06, 16.63, 4.06, 0.58, 0.04},
         0.0},
        {"Status A blue",
         VhStatusADensityWeights(),
         2,
         420,
         {4.00, 65.92, 100, 81.66, 41.69, 10.96, 0.79, 0.04},
         0.0},
        {"Status T red",
         VhStatusTDensityWeights(),
         0,
         570,
         {0.06, 0.45, 29.99, 100, 84.92, 54.95, 25.00, 10.00, 5.00, 1.50, 0.50, 0.30, 0.15, 0.05,
          0.01},
         0.0},
        {"Status T green",
         VhStatusTDensityWeights(),
         1,
         480,
         {1.00, 5.00, 27.99, 68.08, 92.04, 100, 87.90, 66.07, 41.98, 21.98, 8.99, 2.50, 0.70, 0.09,
          0.01},
         0.0},
        {"Status T blue",
         VhStatusTDensityWeights(),
         2,
         380,
         {0.30, 1.50, 6.00, 16.98, 39.99, 59.98, 82.04, 93.97, 100, 97.05, 84.92, 65.01, 39.99,
          17.99, 5.00, 0.20, 0.04},
         0.0},
        {"Status M red",
         VhStatusMDensityWeights(),
         0,
         620,
         {0.13, 30.13, 100, 79.25, 37.84, 17.86, 7.50, 3.10, 1.26, 0.49, 0.19, 0.07},
         5e-5 / 0.3599},
        {"Status M green",
         VhStatusMDensityWeights(),
         1,
         470,
         {0.01, 0.16, 1.43, 6.37, 18.71, 42.27, 74.47, 100, 98.86, 65.77, 28.71, 8.22, 1.49, 0.17,
          0.01},
         5e-5 / 0.2239},
        {"Status M blue",
         VhStatusMDensityWeights(),
         2,
         410,
         {0.13, 12.91, 42.85, 74.30, 100, 90.16, 55.34, 22.03, 5.53, 0.98, 0.07},
         5e-5 / 0.2473},
    };
    // Two samples where the engine's weights, on which their row sums rest, differ from the
    // published products: Status A blue at 480 nm (0.975 of the peak for 0.79) and Status T green
    // at 500 nm (30.0 for 27.99).
    struct Kept
    {
        const char* name;
        int32_t nm;
        double percent;
    };
    // Entries find their row by the exact name, so a row renamed without its entry here goes back
    // to the published value and fails at that wavelength.
    const Kept kept[] = {{"Status A blue", 480, 0.975}, {"Status T green", 500, 30.0}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const VhVector weights = row.weights.GetRow(row.channel);
        // The weights are normalised to a sum of 1 and the published products to a peak of 100, so
        // dividing by the peak brings both to one scale.
        const double peak = weights.Max();
        const int32_t first = Index(row.firstNm);
        for (int32_t i = 0; i < 36; ++i)
        {
            // The place within the published run, negative before it and past the end behind it;
            // both cases expect 0. For Status M red the run starts at index 24, so 640 nm (index
            // 26) gives k = 2 and expects 100.
            const int32_t k = i - first;
            double expected =
                k >= 0 && k < int32_t(row.published.size()) ? row.published[size_t(k)] : 0.0;
            for (const Kept& keep : kept)
                if (std::string(keep.name) == row.name && Index(keep.nm) == i)
                    expected = keep.percent;
            // The parts are just over half a hundredth for the published rounding, 0.4 percent of
            // the value, and the rounding of the weights. With no weight rounding, a peak of 100
            // gets 0.406 and an expected 0 only 0.006, so stray weights outside the run still
            // show.
            const double tolerance = 0.006 + 0.004 * expected + 100.0 * row.rounding;
            EXPECT_NEAR(100.0 * weights[i] / peak, expected, tolerance) << 380 + 10 * i << " nm";
        }
    }
}
