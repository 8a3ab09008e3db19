/*
 * Checks how AmbrixProfiler prepares chart measurements before a profile is computed: averaging of
 * repeats, ramp order, smoothing and monotony, paper brightener, white point, change of light and
 * compression. Most tests set options on a fresh profiler, call one step and compare the matrix it
 * changed in place, so the originals are copied and unshared beforehand. The expected colours come
 * from formulas written out in the helpers, from the engine's own building blocks called one by
 * one, or from ArgyllCMS. In the data matrices a column is a patch and a row a channel, and the
 * device and measured matrices belong together column by column.
 */
#include "AmbrixProfiler.h"

#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhMeasurementCorrections.h"
#include "VhSmoothing.h"
#include "VhStatistics.h"
#include "VhTestChartGenerators.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Each inner list becomes one column, that is one colour. The first list sets the number of rows,
// so there must be at least one list and no later one may be longer than the first.
VhMatrix Matrix(VhColorType type, const std::vector<std::vector<double>>& columns)
{
    VhMatrix m(int32_t(columns.front().size()), int32_t(columns.size()), type);
    for (size_t col = 0; col < columns.size(); ++col)
        for (size_t row = 0; row < columns[col].size(); ++row)
            m(int32_t(row), int32_t(col)) = columns[col][row];
    return m;
}

// Comparisons go through Lab because some steps leave their result in another colour type, XYZ for
// instance.
VhMatrix Lab(const VhMatrix& m)
{
    VhMatrix out;
    return VhConvertColorMatrix(out, VhColorTypeLab, m);
}

// The plain Euclidean distance of one patch, which needs Lab in both matrices. Between (94, 1, -6)
// and (95, 0, 0) it is the root of 1 + 1 + 36, about 6.16.
double MeasurementPreparationDeltaE(const VhMatrix& a, const VhMatrix& b, int32_t col)
{
    double sum = 0.0;
    for (int32_t row = 0; row < 3; ++row)
        sum += (a(row, col) - b(row, col)) * (a(row, col) - b(row, col));
    return std::sqrt(sum);
}

// Paper, the four solids and a few mixtures of a CMYK print, in Lab.
void CMYKChart(VhMatrix& device, VhMatrix& measured)
{
    // Tests refer to these patches by column: 0 is the paper, 3 the yellow solid and 6 all four
    // inks at full. A patch put in between would shift those numbers.
    device = Matrix(VhColorTypeCMYK, {{0, 0, 0, 0},
                                      {100, 0, 0, 0},
                                      {0, 100, 0, 0},
                                      {0, 0, 100, 0},
                                      {0, 0, 0, 100},
                                      {50, 50, 50, 0},
                                      {100, 100, 100, 100}});
    measured = Matrix(VhColorTypeLab, {{94, 1, -6},
                                       {55, -37, -50},
                                       {48, 74, -3},
                                       {89, -5, 93},
                                       {16, 0, 0},
                                       {55, 2, 3},
                                       {8, 0, 1}});
}

// The 3 x 3 Bradford adaptation from one white to another, written out from the published cone
// matrix.
std::vector<double> Bradford(const double src[3], const double dst[3])
{
    const double m[3][3] = {
        {0.8951, 0.2664, -0.1614}, {-0.7502, 1.7135, 0.0367}, {0.0389, -0.0685, 1.0296}};
    // The responses of the three cones to each white. Their ratios are the gains that turn the
    // source white into the destination white.
    double coneSrc[3], coneDst[3];
    for (int i = 0; i < 3; ++i)
    {
        coneSrc[i] = m[i][0] * src[0] + m[i][1] * src[1] + m[i][2] * src[2];
        coneDst[i] = m[i][0] * dst[0] + m[i][1] * dst[1] + m[i][2] * dst[2];
    }
    // The inverse of the cone matrix by its cofactors.
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    double exact[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
        {
            // The row indices follow j and the column indices follow i, which gives the transposed
            // cofactors an inverse needs. Because both run cyclically, the sign is already
            // included: for i = 0 and j = 1 the term is m[2][1] * m[0][2] - m[2][2] * m[0][1], the
            // negative minor.
            const int r1 = (j + 1) % 3, r2 = (j + 2) % 3, c1 = (i + 1) % 3, c2 = (i + 2) % 3;
            exact[i][j] = (m[r1][c1] * m[r2][c2] - m[r1][c2] * m[r2][c1]) / det;
        }
    // Inverse cone matrix times gains times cone matrix, stored row by row, so element (i, j) is
    // at i * 3 + j. Applied to the source white, the product gives the destination white.
    std::vector<double> out(9, 0.0);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                out[i * 3 + j] += exact[i][k] * (coneDst[k] / coneSrc[k]) * m[k][j];
    return out;
}

// CIE Lab from XYZ relative to a white, and back.
void XYZToLab(const double xyz[3], const double white[3], double lab[3])
{
    // The cube root and the straight part meet at t = 216 / 24389, where both give 6 / 29: the
    // root directly, the line as (8 + 16) / 116.
    const auto f = [](double t)
    { return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0; };
    const double fx = f(xyz[0] / white[0]), fy = f(xyz[1] / white[1]), fz = f(xyz[2] / white[2]);
    lab[0] = 116.0 * fy - 16.0;
    lab[1] = 500.0 * (fx - fy);
    lab[2] = 200.0 * (fy - fz);
}

// Reverses XYZToLab for the same white. The result has the scale of the white passed in, so a
// white with Y = 1 gives XYZ in 0..1.
void LabToXYZ(const double lab[3], const double white[3], double xyz[3])
{
    // The limit is 6 / 29 here because t is already the cube root; its cube is the 216 / 24389 of
    // the forward direction.
    const auto g = [](double t)
    { return t > 6.0 / 29.0 ? t * t * t : (116.0 * t - 16.0) * 27.0 / 24389.0; };
    const double fy = (lab[0] + 16.0) / 116.0;
    xyz[0] = white[0] * g(fy + lab[1] / 500.0);
    xyz[1] = white[1] * g(fy);
    xyz[2] = white[2] * g(fy - lab[2] / 200.0);
}

// The white of a named light, scaled to Y = 100 so that only its colour and not its power counts.
VhVector LightXYZ(const char* name)
{
    const VhVector xyz = VhConvertColor(VhColorTypeXYZ, VhParseColor(VhColorTypeEmis, name, true));
    return VhScaleVector(100.0 / xyz[1], xyz);
}
} // namespace

TEST(AmbrixMeasurementPreparationTest, AdaptationMethodNames)
{
    struct Row
    {
        const char* text;
        int32_t method;
    };
    // Names are found inside the text and without regard to case. Where two would fit, a fixed
    // preference decides: "Wrong von Kries" is 0 although it contains "von Kries", and "cat02 lms"
    // is 4 and not the 3 of LMS. An empty or unknown text returns the default passed in, here 7.
    const Row rows[] = {{"Wrong von Kries", 0}, {"von KRIES", 1}, {"CAT02", 4},
                        {"Bradford", 2},        {"LMS", 3},       {"", 7},
                        {"scaling", 7},         {"cat02 lms", 4}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.text);
        AmbrixProfiler profiler;
        profiler.SetOption("AdaptationType", row.text);
        EXPECT_EQ(profiler.GetAdaptationMethod("AdaptationType", 7), row.method);
    }
}

TEST(AmbrixMeasurementPreparationTest, ColourToColourDataOnlyAverageAndConvertEmission)
{
    // Five repeats of one patch: the clipped average drops the lowest and the highest.
    VhMatrix device =
        Matrix(VhColorTypeLab,
               {{50, 0, 0}, {50, 0, 0.05}, {50, 0, 0}, {50, 0, 0}, {50, 0, 0}, {70, 0, 0}});
    // Without 50 and 90 the mean is (51 + 52 + 53) / 3 = 52, while a plain mean of all five would
    // be 59.2. The second device colour differs by 0.05 in b* and still counts as a repeat.
    VhMatrix measured = Matrix(
        VhColorTypeLab, {{50, 0, 0}, {51, 0, 0}, {52, 0, 0}, {53, 0, 0}, {90, 0, 0}, {70, 5, 5}});
    AmbrixProfiler profiler;
    // Both corrections are for prints. They are switched on here to show that data with Lab on the
    // device side pass without them.
    profiler.SetOption("BrightenerCorrection", "100");
    profiler.SetOption("WhiteXYZCorrection", "D65");
    // Starts with a size so that the check below proves the call empties it; an empty matrix means
    // that no adaptation took place.
    VhMatrix adaptation(3, 3);
    profiler.PrepareMeasurementData(device, measured, adaptation, nullptr);
    EXPECT_EQ(adaptation.GetRows(), 0);
    for (int32_t col = 0; col < 5; ++col)
        EXPECT_NEAR(measured(0, col), 52.0, 1e-12) << col;
    // A patch that occurs once keeps its measured value.
    EXPECT_NEAR(measured(1, 5), 5.0, 1e-12);

    VhMatrix emission = Matrix(VhColorTypeEmis, {std::vector<double>(36, 1.0)});
    VhMatrix emissionDevice = emission;
    // The two matrices are converted separately, so they must not share their values.
    emissionDevice.Unshare();
    profiler.PrepareMeasurementData(emissionDevice, emission, adaptation, nullptr);
    EXPECT_EQ(emission.GetType(), VhColorTypeXYZ);
    EXPECT_EQ(emissionDevice.GetType(), VhColorTypeXYZ);
    // The reference is built from a new spectrum because the call has replaced the one in emission
    // by XYZ.
    const VhVector expected = VhConvertColor(
        VhColorTypeXYZ,
        VhVector(Matrix(VhColorTypeEmis, {std::vector<double>(36, 1.0)}).GetColumn(0)));
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_NEAR(emission(i, 0), expected[i], 1e-9);
}

TEST(AmbrixMeasurementPreparationTest, PrinterDataPassTheRampOrderCorrectionFirst)
{
    // A cyan ramp between paper and solid; positions are fractions of the way to the solid.
    struct Row
    {
        const char* name;
        std::vector<double> steps;
        std::vector<double> measured;
        std::vector<double> expected;
    };
    // The measured colours of a ramp are put back into the order of the ink amounts. Only the
    // colours change places and none is averaged: .4 and .2 at 20 and 40 % become .2 and .4.
    const Row rows[] = {
        {"an ordered ramp stays", {0, 20, 40, 60, 100}, {0, .2, .4, .6, 1}, {0, .2, .4, .6, 1}},
        {"swapped steps exchange", {0, 20, 40, 60, 100}, {0, .4, .2, .6, 1}, {0, .2, .4, .6, 1}},
        {"three steps reversed", {0, 25, 50, 75, 100}, {0, .75, .5, .25, 1}, {0, .25, .5, .75, 1}},
    };
    const double paper[3] = {94, 1, -6}, cyan[3] = {55, -37, -50};
    // A straight line in Lab from paper to solid. At t = 0.25 it gives (84.25, -8.5, -17).
    auto along = [&](double t)
    {
        return std::vector<double>{paper[0] + t * (cyan[0] - paper[0]),
                                   paper[1] + t * (cyan[1] - paper[1]),
                                   paper[2] + t * (cyan[2] - paper[2])};
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        std::vector<std::vector<double>> patches, colors;
        for (size_t j = 0; j < row.steps.size(); ++j)
        {
            patches.push_back({row.steps[j], 0, 0, 0});
            colors.push_back(along(row.measured[j]));
        }
        VhMatrix device = Matrix(VhColorTypeCMYK, patches);
        VhMatrix measured = Matrix(VhColorTypeLab, colors);
        VhMatrix adaptation;
        // No option is set, so the order correction has to work by default.
        AmbrixProfiler profiler;
        profiler.PrepareMeasurementData(device, measured, adaptation, nullptr);
        ASSERT_EQ(measured.GetCols(), int32_t(row.expected.size()));
        for (size_t j = 0; j < row.expected.size(); ++j)
        {
            const std::vector<double> want = along(row.expected[j]);
            for (int32_t i = 0; i < 3; ++i)
                EXPECT_NEAR(measured(i, int32_t(j)), want[size_t(i)], 1e-9) << j;
        }
    }
}

TEST(AmbrixMeasurementPreparationTest, CorrectionWordsRunTheirPartsInOrder)
{
    // A 4-step CMYK grid printed by a printer where more ink is always darker; a few patches are
    // disturbed so that every part has something to do.
    VhMatrix device;
    // Four steps in each of four channels give 256 patches.
    VhMakeGridChart(device, VhColorTypeCMYK, 4);
    VhMatrix printed(3, device.GetCols(), VhColorTypeLab);
    for (int32_t col = 0; col < device.GetCols(); ++col)
    {
        const double c = device(0, col) / 100, m = device(1, col) / 100, y = device(2, col) / 100,
                     k = device(3, col) / 100;
        // Each ink multiplies the lightness by a factor below 1, so more ink can only darken.
        // Paper has L* 94, solid black 94 * 0.17, about 16, and all inks together about 4.
        const double l = 94 * (1 - 0.45 * c) * (1 - 0.5 * m) * (1 - 0.1 * y) * (1 - 0.83 * k);
        // Every seventh patch is 6 too light, which breaks both the smoothness and the falling
        // order of the lightness.
        printed(0, col) = l + (col % 7 == 3 ? 6.0 : 0.0);
        printed(1, col) = (-37 * c + 74 * m - 5 * y) * (1 - k);
        printed(2, col) = (-50 * c - 3 * m + 93 * y) * (1 - k);
    }
    // A light patch measured lighter than the paper.
    printed(0, 1) = 96.0;
    // Each word runs, in this order: smoothing against a printer model, monotony, lightness
    // range, half-way model prediction, model prediction.
    auto expected = [&](std::vector<int32_t> words)
    {
        // The reference calls the engine's corrections directly. The test therefore proves which
        // parts a word runs and in what order, and leaves the quality of each part to other
        // checks.
        VhMatrix m = printed;
        m.Unshare();
        for (int32_t word : words)
        {
            // The bits of one word are not run by size: the order is 1, 8, 4, 2, 16. Each part
            // works on the result of the one before, so another order gives other colours.
            if (word & 1) m = VhSmoothing(2).Smooth(m, device, nullptr);
            VhMatrix out;
            if (word & 8) m = VhEnforceMonotonicity(out, device, m, 0, nullptr);
            if (word & 4) m = VhLimitLightnessRange(out, device, m, nullptr);
            if (word & 2)
            {
                // The half-way step averages the current colours with the model's prediction for
                // them: L* 50 with a prediction of 56 becomes 53.
                const VhMatrix kept = Lab(m);
                const VhMatrix predicted = Lab(VhSmoothing(3).Smooth(kept, device, nullptr));
                m = VhScaleMatrix(0.5, VhAddMatrices(predicted, kept));
                // The type is set again because the sum and the scaling are plain arithmetic, and
                // the parts that follow must read the values as Lab.
                m.SetType(VhColorTypeLab);
            }
            if (word & 16) m = VhSmoothing(3).Smooth(m, device, nullptr);
        }
        return m;
    };
    struct Row
    {
        const char* words;
        std::vector<int32_t> parsed;
    };
    // A word is a sum of bits and the words run from left to right. "12" runs monotony before the
    // lightness range, while "4 8" runs them the other way round; "2 1" and "1 2" differ in the
    // same way. "31" runs all five parts and "30" leaves out the first smoothing. Text that is no
    // number runs nothing, as 0 does.
    const Row rows[] = {
        {"0", {}},    {"abc", {}},     {"", {}},     {"1", {1}},      {"2", {2}},
        {"4", {4}},   {"8", {8}},      {"16", {16}}, {"2 1", {2, 1}}, {"1 2", {1, 2}},
        {"12", {12}}, {"4 8", {4, 8}}, {"31", {31}}, {"30", {30}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.words);
        VhMatrix measured = printed;
        measured.Unshare();
        AmbrixProfiler profiler;
        profiler.SetOption("MeasurementCorrection", row.words);
        profiler.ApplyMeasurementCorrection(device, measured, nullptr);
        const VhMatrix want = expected(row.parsed);
        ASSERT_EQ(measured.GetCols(), want.GetCols());
        // Both sides go through Lab first, since the parts may leave different colour types
        // behind.
        EXPECT_TRUE(VhMatricesMatchWithin(Lab(measured), Lab(want), 1e-9));
        // Every part changes these data, so a word that runs nothing leaves them as they were.
        EXPECT_EQ(VhMatricesMatchWithin(Lab(measured), Lab(printed), 1e-6), row.parsed.empty());
    }
}

TEST(AmbrixMeasurementPreparationTest, BrightenerCorrection)
{
    VhMatrix device, measured;
    CMYKChart(device, measured);
    // With no option set the step must leave the data exactly as they are, and the option then
    // reads "0" and not the empty fallback.
    AmbrixProfiler off;
    VhMatrix unchanged = measured;
    unchanged.Unshare();
    off.ApplyBrightenerCorrection(device, unchanged);
    EXPECT_TRUE(VhMatricesEqual(unchanged, measured));
    EXPECT_EQ(VhTestStr(off.GetOptions().GetString("BrightenerCorrection", "")), "0");

    AmbrixProfiler profiler;
    profiler.SetOption("BrightenerCorrection", "1");
    VhMatrix corrected = measured;
    corrected.Unshare();
    profiler.ApplyBrightenerCorrection(device, corrected);
    const VhMatrix lab = Lab(corrected);
    // The bluish paper loses part of its blue, towards b* -3; the black hardly moves.
    EXPECT_GT(lab(2, 0), -6.0 + 0.5);
    // The paper's b* of -6 has to rise by more than 0.5 but must not pass -3, so the correction
    // weakens the blue and does not turn the paper yellow.
    EXPECT_LE(lab(2, 0), -3.0 + 1e-9);
    // The brightener is in the paper, and full ink hides it: the patch with all inks must move
    // less than the bare paper.
    EXPECT_LT(MeasurementPreparationDeltaE(lab, measured, 6),
              MeasurementPreparationDeltaE(lab, measured, 0));
}

TEST(AmbrixMeasurementPreparationTest, WhiteXYZCorrection)
{
    VhMatrix device, measured;
    CMYKChart(device, measured);
    struct Row
    {
        const char* name;
        const char* target;
        std::vector<double> paperLab;
    };
    // The target is where the paper has to end up, written as a colour in Lab or XYZ. The XYZ
    // values of the last row are the D50 white, which is Lab 100 0 0.
    const Row rows[] = {
        {"the paper itself", "Lab 94 1 -6", {94, 1, -6}},
        {"a neutral paper", "Lab 95 0 0", {95, 0, 0}},
        {"an XYZ white", "XYZ 96.42 100 82.49", {100, 0, 0}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        AmbrixProfiler profiler;
        profiler.SetOption("WhiteXYZCorrection", row.target);
        VhMatrix corrected = measured;
        corrected.Unshare();
        profiler.ApplyWhiteXYZCorrection(device, corrected);
        const VhMatrix lab = Lab(corrected);
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_NEAR(lab(i, 0), row.paperLab[i], 0.02);
        const VhMatrix before = Lab(measured);
        // When the target is the colour the paper already has, the correction must be an identity
        // for all patches and not just for the paper.
        if (std::string(row.name) != "the paper itself") continue;
        for (int32_t col = 0; col < measured.GetCols(); ++col)
            EXPECT_LT(MeasurementPreparationDeltaE(lab, before, col), 1e-6) << col;
    }
}

TEST(AmbrixMeasurementPreparationTest, BradfordIlluminationChange)
{
    VhMatrix device, measured;
    CMYKChart(device, measured);
    AmbrixProfiler profiler;
    profiler.SetOption("SrcIllumination", "D50");
    profiler.SetOption("DstIllumination", "D65");
    // Written in capitals on purpose of the lookup, which ignores case.
    profiler.SetOption("AdaptationType", "BRADFORD");
    VhMatrix changed = measured, adaptation;
    changed.Unshare();
    profiler.ApplyIlluminationChange(device, changed, adaptation);
    ASSERT_EQ(adaptation.GetRows(), 3);
    ASSERT_EQ(adaptation.GetCols(), 3);
    const VhVector d50 = LightXYZ("D50");
    const VhVector d65 = LightXYZ("D65");
    const double src[3] = {d50[0], d50[1], d50[2]};
    const double dst[3] = {d65[0], d65[1], d65[2]};
    const std::vector<double> bradford = Bradford(src, dst);
    // The matrix is the adaptation from D50 to D65 followed by a plain scaling of X, Y and Z back
    // to D50. Bradford takes the D50 white to the D65 white and the factors src / dst take it
    // back, so white stays white while the other colours keep the change.
    for (int32_t i = 0; i < 3; ++i)
        for (int32_t j = 0; j < 3; ++j)
            EXPECT_NEAR(adaptation(i, j), src[i] / dst[i] * bradford[i * 3 + j], 1e-9)
                << i << "," << j;
    // The measured colours went through the same matrix.
    VhMatrix xyz;
    // The changed colours are compared as XYZ without a conversion, so the step has to leave its
    // result in that type.
    VhConvertColorMatrix(xyz, VhColorTypeXYZ, measured);
    for (int32_t col = 0; col < xyz.GetCols(); ++col)
    {
        const VhVector expected = VhMultiplyMatrixVector(adaptation, xyz.GetColumn(col));
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_NEAR(changed(i, col), expected[i], 1e-9);
    }
}

// With a colour appearance model the paper must look the same under the new light while the inks
// shift.
TEST(AmbrixMeasurementPreparationTest, AppearanceRoadKeepsThePaper)
{
    VhMatrix device, measured;
    CMYKChart(device, measured);
    AmbrixProfiler profiler;
    profiler.SetOption("SrcIllumination", "D50");
    profiler.SetOption("DstIllumination", "A");
    profiler.SetOption("AdaptationType", "CIECAM02");
    VhMatrix changed = measured, adaptation;
    changed.Unshare();
    profiler.ApplyIlluminationChange(device, changed, adaptation);
    const VhMatrix lab = Lab(changed);
    EXPECT_LT(MeasurementPreparationDeltaE(lab, measured, 0), 1e-6);
    // Column 3 is the yellow solid. Its shift shows that the step did something, since an
    // unchanged matrix would pass the paper check as well.
    EXPECT_GT(MeasurementPreparationDeltaE(lab, measured, 3), 0.5);
    const VhVector d50 = LightXYZ("D50");
    // A matrix is returned on this path too, and it has to keep the source white where it is.
    ASSERT_EQ(adaptation.GetRows(), 3);
    // Plain scaling back after CAT02 there: the source white is a fixed point.
    const VhVector back = VhMultiplyMatrixVector(adaptation, d50);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_NEAR(back[i], d50[i], 1e-9);
}

TEST(AmbrixMeasurementPreparationTest, SpectralRoadMatchesArgyll)
{
    // Broad reflectance bands such as inks have; ArgyllCMS's spec2cie computes their Lab under
    // the destination light.
    const int32_t count = 6;
    // The 36 bands run from 380 to 730 nm in steps of 10 nm, as the file header below states.
    VhMatrix spectra(36, count, VhColorTypeRefl);
    for (int32_t k = 0; k < count; ++k)
        for (int32_t i = 0; i < 36; ++i)
        {
            // The centres of the six bells lie 55 nm apart, from 420 to 695 nm, so the patches
            // cover the whole range of hues. Reflectance stays between 0.08 and 0.88.
            const double nm = 380.0 + 10.0 * i, centre = 420.0 + 55.0 * k;
            spectra(i, k) =
                0.08 + 0.8 * std::exp(-(nm - centre) * (nm - centre) / (2.0 * 90.0 * 90.0));
        }
    // The 44 fields are one patch number, four inks, three Lab values and 36 bands. The count has
    // to follow when a field is added or removed.
    std::ostringstream ti3;
    ti3 << "CTI3\n\nDESCRIPTOR \"spectral road\"\nORIGINATOR \"test\"\nDEVICE_CLASS \"OUTPUT\"\n"
           "COLOR_REP \"CMYK_LAB\"\nSPECTRAL_BANDS \"36\"\nSPECTRAL_START_NM \"380.0\"\n"
           "SPECTRAL_END_NM \"730.0\"\nSPECTRAL_NORM \"100.0\"\n\nNUMBER_OF_FIELDS 44\n"
           "BEGIN_DATA_FORMAT\nSAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K LAB_L LAB_A LAB_B";
    for (int32_t i = 0; i < 36; ++i)
        ti3 << " SPEC_" << 380 + 10 * i;
    ti3 << "\nEND_DATA_FORMAT\nNUMBER_OF_SETS " << count << "\nBEGIN_DATA\n";
    // The default of six digits would round the spectra before ArgyllCMS sees them.
    ti3.precision(10);
    for (int32_t k = 0; k < count; ++k)
    {
        // The inks are k * 10, 0, 0, 0 and the last three zeros fill the Lab fields, which
        // spec2cie computes anew from the spectrum.
        ti3 << k + 1 << " " << k * 10 << " 0 0 0 0 0 0";
        // Values are written in percent to match the SPECTRAL_NORM of 100 in the header.
        for (int32_t i = 0; i < 36; ++i)
            ti3 << " " << spectra(i, k) * 100.0;
        ti3 << "\n";
    }
    ti3 << "END_DATA\n";
    const std::filesystem::path in = VhTestFolder() / "in.ti3";
    VhWriteTestFile(in, ti3.str());

    struct Row
    {
        const char* name;
        const char* destination;
        const char* argyllOptions;
    };
    // Each row names the same light and observer twice, once in the engine's words and once as
    // options of spec2cie.
    const Row rows[] = {
        {"D65", "D65", "-i D65"},
        {"D65 10 degrees", "D65 10 Degrees", "-i D65 -o 1964_10"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const std::filesystem::path out = VhTestFolder() / "out.ti3";
        const VhCommandResult run = VhRunCommand(std::string("spec2cie ") + row.argyllOptions +
                                                     " " + VhQuoted(in) + " " + VhQuoted(out),
                                                 true);
        // The comparison needs spec2cie on the machine; when the command cannot be run the test
        // stops here.
        ASSERT_EQ(run.status, 0) << run.output;
        // spec2cie gives Lab of the XYZ under the light against D50; seen under the light itself
        // the light's own white is the reference, which the file states.
        std::istringstream lines(VhReadTestFile(out));
        std::string line;
        double light[3] = {0.0, 0.0, 0.0};
        // Reads the header up to the start of the data and picks up the light's white on the way.
        // The stream then stands at the first patch, where the loop below goes on reading.
        while (std::getline(lines, line) && line != "BEGIN_DATA")
            if (line.rfind("ILLUMINANT_WHITE_POINT_XYZ", 0) == 0)
                std::istringstream(line.substr(line.find('"') + 1)) >> light[0] >> light[1] >>
                    light[2];
        // The white starts at zero, so this catches a file that does not state it before it is
        // used as a divisor.
        ASSERT_GT(light[1], 0.0);
        const double d50[3] = {0.9642, 1.0, 0.8249};
        // Only the type and the number of patches matter: four ink channels mark the spectra as
        // print data.
        VhMatrix device(4, count, VhColorTypeCMYK);
        VhMatrix changed = spectra, adaptation;
        changed.Unshare();
        AmbrixProfiler profiler;
        profiler.SetOption("SrcIllumination", "D50");
        profiler.SetOption("DstIllumination", row.destination);
        profiler.SetOption("AdaptationType", "Auto");
        profiler.ApplyIlluminationChange(device, changed, adaptation);
        // Spectra are computed directly under the new light, so there is no adaptation matrix to
        // hand back and the result is already Lab.
        EXPECT_EQ(adaptation.GetRows(), 0);
        ASSERT_EQ(changed.GetType(), VhColorTypeLab);
        for (int32_t k = 0; k < count; ++k)
        {
            ASSERT_TRUE(std::getline(lines, line));
            std::istringstream fields(line);
            double value = 0.0, argyll[3], xyz[3], lab[3];
            // Skips the patch number and the four ink values to reach Lab.
            for (int i = 0; i < 5; ++i)
                fields >> value;
            fields >> argyll[0] >> argyll[1] >> argyll[2];
            // The detour through XYZ exchanges the reference white: out of Lab with D50, back into
            // Lab with the light's own white.
            LabToXYZ(argyll, d50, xyz);
            XYZToLab(xyz, light, lab);
            double sum = 0.0;
            for (int i = 0; i < 3; ++i)
                sum += (changed(i, k) - lab[i]) * (changed(i, k) - lab[i]);
            // The engine's light sources and observers are 10 nm tables, its D65 the daylight of
            // 6500 K; ArgyllCMS integrates at 1 nm over the published D65.
            EXPECT_LT(std::sqrt(sum), 0.02)
                << k << ": " << changed(0, k) << " " << changed(1, k) << " " << changed(2, k)
                << " Argyll " << lab[0] << " " << lab[1] << " " << lab[2];
        }
    }
}

TEST(AmbrixMeasurementPreparationTest, MeasurementCompression)
{
    // A CMYK grid with the colours of the engine's default conversion.
    VhMatrix device(4, 81, VhColorTypeCMYK), measured(3, 81, VhColorTypeLab);
    for (int32_t patch = 0; patch < 81; ++patch)
    {
        // The patch number is read as four digits to base 3, cyan first, and each digit is 0, 50
        // or 100 %. Patch 5 is 2 + 1 * 3, which means cyan 100 and magenta 50.
        for (int32_t i = 0, rest = patch; i < 4; ++i, rest /= 3)
            device(i, patch) = 50.0 * (rest % 3);
        const VhVector lab = VhConvertColor(VhColorTypeLab, device.GetColumn(patch));
        for (int32_t row = 0; row < 3; ++row)
            measured(row, patch) = lab[row];
    }
    struct Row
    {
        const char* name;
        const char* amount;
        int32_t channels;
        double largestChange;
        bool changed;
    };
    // An option that is not set leaves the data untouched, but "0" does not: the colours still
    // pass through the step and may move by up to 1.5. With only two channels nothing happens even
    // at 20. The limit of 60 is a wide bound against runaway colours; the real test of compression
    // is the chroma below.
    const Row rows[] = {
        {"not set", nullptr, 4, 0.0, false},
        {"two channels", "20", 2, 0.0, false},
        {"no compression", "0", 4, 1.5, true},
        {"twenty percent", "20", 4, 60.0, true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        AmbrixProfiler profiler;
        if (row.amount) profiler.SetOption("MeasurementCompression", row.amount);
        VhMatrix channels = device;
        channels.Unshare();
        // Channels are taken off from the end, so cyan and magenta remain for the row with two.
        while (channels.GetRows() > row.channels)
            channels.RemoveRow(channels.GetRows() - 1);
        VhMatrix out = measured;
        out.Unshare();
        profiler.ApplyMeasurementCompression(channels, out);
        if (!row.changed)
        {
            // The comparison is exact, because a step that does not apply must not even convert
            // the data there and back.
            EXPECT_TRUE(VhMatricesEqual(out, measured));
            continue;
        }
        const VhMatrix lab = Lab(out);
        double largest = 0.0;
        for (int32_t col = 0; col < 81; ++col)
            largest = std::max(largest, MeasurementPreparationDeltaE(lab, measured, col));
        EXPECT_LT(largest, row.largestChange);
        if (std::string(row.amount) == "20")
        {
            // The compressed cyan solid is less chromatic than the measured one.
            const int32_t cyan = 2;
            // Patch 2 has the digits 2, 0, 0, 0 and so is pure cyan at 100 %. Its distance from
            // the grey axis must shrink by more than 1, well above rounding.
            EXPECT_LT(std::hypot(lab(1, cyan), lab(2, cyan)),
                      std::hypot(measured(1, cyan), measured(2, cyan)) - 1.0);
        }
    }
}
