/*
 * Checks the Neugebauer printer model from its single terms up to the complete build with tone
 * curves. Device and measured matrices hold one sample per column and are paired by column index,
 * so a step that drops samples must drop the same columns from both. Synthetic printers with known
 * corners or tone curves supply samples whose right answer is known, while two tests read the
 * FOGRA29L chart from the system's colour directory and need it installed. The linearized build is
 * compared with a replay of its stages, and it takes a different branch once the samples contain
 * the cube's corners.
 */
#include "VhNeugebauerModel.h"

#include "VhBuildColorModel.h"
#include "VhColorDifference.h"
#include "VhColorLinearization.h"
#include "VhColorSetAnalysis.h"
#include "VhColors.h"
#include "VhDeltaE2000TestTools.h"
#include "VhError.h"
#include "VhHyperSquareTrafo.h"
#include "VhInverseTestModels.h"
#include "VhObjectPtr.h"
#include "VhOptimizeLinearization.h"
#include "VhTestChartGenerators.h"
#include "VhTestSupport.h"
#include "VhTrafoList.h"
#include "../VhColor/VhTi3TestTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace
{
// Values run from 0 to 100 whatever the type, which only tags the matrix, so the range suits ink
// percentages. The fixed seed keeps a test repeatable.
VhMatrix RandomDevice(VhColorType type, int32_t channels, int32_t n, uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> value(0.0, 100.0);
    VhMatrix m(channels, n, type);
    for (int32_t j = 0; j < n; ++j)
        for (int32_t i = 0; i < channels; ++i)
            m(i, j) = value(random);
    return m;
}
} // namespace

TEST(VhNeugebauerModelTest, TermsAreTheCornerWeights)
{
    VhSrc2NeugebauerParamTrafo cmyk(false);
    const VhVector cmykTerms = cmyk.Apply(VhVector(4, VhColorTypeCMYK, 20.0, 0.0, 100.0, 50.0));
    ASSERT_EQ(cmykTerms.GetSize(), 16);
    // Weights takes fractions, hence the percentages divided by 100. Without magenta and with full
    // yellow just four corners count: cyan 0.2 and black 0.5 give 0.8 * 0.5 = 0.4 twice and 0.2 *
    // 0.5 = 0.1 twice.
    const VhVector weights = VhHyperSquareTrafo::Weights(
        VhHyperSquareMultilinear, VhVector(4, 0, 0.2, 0.0, 1.0, 0.5));
    for (int32_t i = 0; i < 16; ++i)
        EXPECT_NEAR(cmykTerms[i], weights[i], 1e-15) << i;

    // RGB drops black, corner 0: seven terms.
    VhSrc2NeugebauerParamTrafo rgb(true);
    // As fractions of 255 this is 0.2, 0.4 and 1. Black's weight is 0.8 * 0.6 * 0 = 0, so the
    // seven remaining terms still sum to 1; with all channels below 255 they would sum to less.
    const VhVector rgbTerms = rgb.Apply(VhVector(3, VhColorTypeRGB, 51.0, 102.0, 255.0));
    ASSERT_EQ(rgbTerms.GetSize(), 7);
    EXPECT_NEAR(rgbTerms.Sum(), 1.0, 1e-12);
    // White is corner 7 and moves down to index 6 because black is dropped.
    EXPECT_NEAR(rgbTerms[6], 0.2 * 0.4 * 1.0, 1e-12);
}

TEST(VhNeugebauerModelTest, FitOfCornerMixturesGivesTheCorners)
{
    // The corners need not be real colours, and L* may even be negative: the fit is plain linear
    // algebra on three independent rows.
    std::mt19937 random(12);
    std::uniform_real_distribution<double> value(-60.0, 100.0);
    VhMatrix corners(3, 16, VhColorTypeLab);
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t c = 0; c < 16; ++c)
            corners(r, c) = value(random);
    const VhMatrix device = RandomDevice(VhColorTypeCMYK, 4, 200, 3);
    VhMatrix measured(3, 200, VhColorTypeLab);
    VhSrc2NeugebauerParamTrafo terms(false);
    // Each measured colour is an exact mixture of the corners, without noise. With 200 samples for
    // 16 unknowns per row the least-squares solution is therefore the corners themselves, up to
    // rounding.
    for (int32_t j = 0; j < 200; ++j)
        measured.SetColumn(j, VhMultiplyMatrixVector(corners, terms.Apply(device.GetColumn(j))));
    VhObjectPtr<VhMinSqrTrafo> model(VhFitNeugebauerModel(device, measured, VhMatrix(), false),
                                     true);
    const VhMatrix fitted = model->GetCoefficients();
    ASSERT_EQ(fitted.GetCols(), 16);
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t c = 0; c < 16; ++c)
            EXPECT_NEAR(fitted(r, c), corners(r, c), 1e-8) << r << ", " << c;
    EXPECT_EQ(model->GetDstType(0), VhColorTypeLab);
}

TEST(VhNeugebauerModelTest, KeepsOnlyBalancedSamples)
{
    // The rows rule out a fixed limit on the spread between the inks: {95, 60, 95} spans 35 and is
    // kept, while {20, 1, 20} spans only 19 and is dropped.
    const struct
    {
        double c, m, y;
        bool kept;
    } cases[] = {
        {50, 50, 50, true},  {0, 0, 0, true},   {100, 100, 100, true}, {3, 2, 1, true},
        {98, 99, 100, true}, {0, 100, 50, false}, {20, 1, 20, false},  {95, 60, 95, true},
        {100, 100, 30, false}, {30, 35, 40, true},
    };
    VhMatrix device(3, 0, VhColorTypeCMY);
    device.Resize(3, int32_t(std::size(cases)));
    // The single measured row carries the sample's original index, so what is left after the call
    // tells which columns survived.
    VhMatrix measured(1, int32_t(std::size(cases)));
    for (int32_t j = 0; j < int32_t(std::size(cases)); ++j)
    {
        device(0, j) = cases[j].c;
        device(1, j) = cases[j].m;
        device(2, j) = cases[j].y;
        measured(0, j) = j;
    }
    // Works in place on both matrices. The indices 0, 1, 2, 3, 4, 7 and 9 should remain.
    VhKeepBalancedSamples(device, measured);
    std::vector<int32_t> kept;
    for (int32_t j = 0; j < measured.GetCols(); ++j)
        kept.push_back(int32_t(measured(0, j)));
    std::vector<int32_t> expected;
    for (int32_t j = 0; j < int32_t(std::size(cases)); ++j)
        if (cases[j].kept) expected.push_back(j);
    // Comparing the lists also checks that the survivors keep their order.
    EXPECT_EQ(kept, expected);
    EXPECT_EQ(device.GetCols(), measured.GetCols());
}

TEST(VhNeugebauerModelTest, SensitivityIsThePerceptualSizeOfAUnitStep)
{
    VhMatrix colors(3, 2, VhColorTypeLab);
    // Values are given row by row, so the columns are the grey (50, 0, 0) and the yellow (90, -20,
    // 60).
    colors.SetValues(3, 2, 50.0, 90.0, 0.0, -20.0, 0.0, 60.0);
    const VhMatrix s = VhPerceptualSensitivity(colors);
    ASSERT_EQ(s.GetRows(), 3);
    ASSERT_EQ(s.GetCols(), 2);
    VhColorDifference metric(VhColorDifference::Perceptual);
    // Entry (i, j) is the difference across a step of 1 along axis i, centred on colour j: here b*
    // goes from 59.5 to 60.5.
    EXPECT_DOUBLE_EQ(s(2, 1), metric.Difference(VhVector(3, VhColorTypeLab, 90.0, -20.0, 59.5),
                                                VhVector(3, VhColorTypeLab, 90.0, -20.0, 60.5)));
    for (int32_t i = 0; i < 3; ++i)
        for (int32_t j = 0; j < 2; ++j)
            EXPECT_GT(s(i, j), 0.0);
    // The caller's colours stay as they were.
    EXPECT_EQ(colors(2, 1), 60.0);
}

TEST(VhNeugebauerModelTest, PolynomialModelOfFogra29MatchesNumpy)
{
    VhMatrix cmyk;
    VhMatrix lab;
    ReadTi3("/usr/share/color/icc/FOGRA29L.ti3", cmyk, lab);
    // The reference file is read in step with the patches below, so their number and order must
    // match it.
    ASSERT_EQ(cmyk.GetCols(), 1485);

    VhColorMinSqrTrafo fit;
    EXPECT_EQ(fit.ChooseDegree(cmyk), 5);
    fit.Fit(cmyk, lab, VhMatrix(), nullptr);
    // Four inks up to total degree 5 give 9! / (5! * 4!) = 126 polynomial terms.
    EXPECT_EQ(fit.GetCoefficients().GetCols(), 126);

    // tests/data/minsqr/fogra29l_fit.txt: numpy's fit with the same terms.
    std::ifstream expected(VH_TEST_DATA_DIR "/minsqr/fogra29l_fit.txt");
    std::string header;
    // The header must be consumed first, or reading numbers would fail at once.
    std::getline(expected, header);
    VhColorDifference e2000(VhColorDifference::E2000);
    double sum = 0.0;
    double worst = 0.0;
    for (int32_t j = 0; j < cmyk.GetCols(); ++j)
    {
        const VhVector fitted = fit.Apply(cmyk.GetColumn(j));
        for (int32_t i = 0; i < 3; ++i)
        {
            // If the file is absent or too short this stays 0, and the comparison with a real L*
            // then fails instead of passing unnoticed.
            double value = 0.0;
            expected >> value;
            // The tolerance is relative above 1 and absolute below: 5e-5 for a value of 50, 1e-6
            // for one near 0.
            EXPECT_NEAR(fitted[i], value, 1e-6 * std::max(1.0, std::fabs(value)))
                << "patch " << j << " channel " << i;
        }
        // This measures the fit against the chart's own colours, not against numpy's values.
        const double de = e2000.Difference(fitted, lab.GetColumn(j));
        sum += de;
        worst = std::max(worst, de);
    }
    const double mean = sum / cmyk.GetCols();
    RecordProperty("MeanDeltaE2000", std::to_string(mean));
    RecordProperty("MaxDeltaE2000", std::to_string(worst));
    std::printf("FOGRA29L degree-5 fit: mean dE2000 %.3f, max %.3f\n", mean, worst);
    EXPECT_LT(mean, 2.0);
}

namespace
{
// A CMYK printer whose inks pass tone curves x^gamma before the base black generation mixes them
// into FOGRA29L's CMY solids; printed on a 5-step grid, with or without the cube's corners.
struct ToneCurvePrinter
{
    VhMatrix device, lab;
};

ToneCurvePrinter PrintCMYKGrid(bool corners)
{
    VhMatrix grid;
    VhMakeGridChart(grid, VhColorTypeCMYK, 5);
    if (!corners)
    {
        // Runs backwards because removing a column moves the later ones down; a forward loop would
        // skip the column after each removal.
        for (int32_t j = grid.GetCols() - 1; j >= 0; --j)
        {
            bool corner = true;
            for (int32_t i = 0; i < 4; ++i)
                corner = corner && (grid(i, j) == 0.0 || grid(i, j) == 100.0);
            if (corner) grid.RemoveColumn(j);
        }
    }
    VhObjectPtr<VhTrafoList> printer(NewCMYKSolidsModel(), true);
    // The curves go in front so that they act on the ink values before black generation. The cast
    // below relies on them being the first member.
    printer->Prepend(new VhColorLinearization(VhColorTypeCMYK), true);
    auto* tones = static_cast<VhColorLinearization*>(printer->GetFirst());
    // Exponents below 1 darken the midtones like dot gain: 50 % cyan prints as 0.5^0.6, about 66
    // %, while 0 and 100 % stay put.
    const double gammas[] = {0.6, 0.7, 0.8, 0.65};
    for (int32_t c = 0; c < 4; ++c)
        tones->GetCurve(c).SetCurveCode(gammas[c]);
    return {grid, printer->ApplyMatrix(grid)};
}

// Nested lists are not opened: an inner list shows up as "VhTrafoList", which is how the tests
// tell the two branches apart.
std::vector<std::string> MemberNames(VhTrafoList& list)
{
    std::vector<std::string> names;
    for (int32_t i = 0; i < list.GetCount(); ++i)
        names.push_back(list.GetAt(i)->ClassName());
    return names;
}

// The stages of the Neugebauer branch replayed from the public pieces.
VhColorLinearization ReplayNeugebauerStages(int32_t mode, const VhMatrix& device,
                                            const VhMatrix& measured)
{
    VhColorLinearization curves(device.GetType());
    VhOptimizeLinearity linearity;
    // The optimisers judge the curves on the full sample set, although the model is fitted to the
    // balanced samples only.
    linearity.SetSamples(device, measured);
    VhOptimizeBalance balance;
    balance.SetSamples(device, measured);
    // Must come before the first fit, which sees the device values through these curves.
    linearity.InitFromData(curves);
    VhMatrix d(device), m(measured);
    // Balancing edits its arguments in place, so the copies need their own data or the caller's
    // samples would shrink too.
    d.Unshare();
    m.Unshare();
    VhKeepBalancedSamples(d, m);
    // Taken after the filter so that the weights match the remaining columns. They depend on the
    // measured colours alone and serve both fits.
    const VhMatrix weights = VhPerceptualSensitivity(m);
    // Captures the curves by reference, so a later call fits to the curves as they are by then.
    // Both optimisers must receive the new model before either runs again.
    const auto fit = [&]
    {
        VhMinSqrTrafo* model = VhFitNeugebauerModel(curves.ApplyMatrix(d), m, weights, false);
        linearity.SetModel(model, true);
        balance.SetModel(model, false);
    };
    fit();
    if (mode == 1)
    {
        balance.Optimize(curves);
        return curves;
    }
    // A coarse search comes first. Since it moves the curves, the corners are fitted anew before
    // the finer search with last level 3.
    linearity.SetLastLevel(1);
    linearity.Optimize(curves);
    balance.Optimize(curves);
    fit();
    linearity.SetLastLevel(3);
    linearity.Optimize(curves);
    balance.Optimize(curves);
    return curves;
}
} // namespace

TEST(VhNeugebauerModelTest, LinearizedModelFitsATonedDeviceBetterThanThePlainFit)
{
    const ToneCurvePrinter p = PrintCMYKGrid(false);
    // Both models are fitted to the near-neutral samples and judged on every sample.
    VhMatrix neutralDevice(p.device), neutralLab(p.lab);
    neutralDevice.Unshare();
    neutralLab.Unshare();
    VhKeepBalancedSamples(neutralDevice, neutralLab);
    VhObjectPtr<VhMinSqrTrafo> plain(
        VhFitNeugebauerModel(neutralDevice, neutralLab, VhPerceptualSensitivity(neutralLab), false),
        true);
    const DeltaStatistics plainError = DeltaE2000Of(*plain, p.device, p.lab);
    // The optimisers' own measure: the 1.5-norm of Delta E 1976 over every sample.
    VhOptimizeBalance measure;
    measure.SetSamples(p.device, p.lab);
    measure.SetModel(plain.Get(), false);
    // ErrorOf puts curves in front of the model. The built model already contains its own, so
    // identity curves leave it unchanged and both norms are comparable.
    const VhColorLinearization identity(VhColorTypeCMYK);
    const double plainNorm = measure.ErrorOf(identity);
    for (int32_t mode : {1, 0})
    {
        SCOPED_TRACE(mode);
        VhObjectPtr<VhTrafoList> model(VhBuildLinearizedNeugebauerModel(mode, p.device, p.lab),
                                       true);
        EXPECT_EQ(MemberNames(*model),
                  (std::vector<std::string>{"VhColorLinearization", "VhMinSqrTrafo"}));
        const DeltaStatistics error = DeltaE2000Of(*model, p.device, p.lab);
        // The model lives for one pass of the loop only, so the measure needs the new one before
        // its next ErrorOf.
        measure.SetModel(model.Get(), false);
        const double norm = measure.ErrorOf(identity);
        std::printf("toned CMYK device, mode %d: error %.1f, dE2000 mean %.2f max %.2f (plain "
                    "Neugebauer %.1f, mean %.2f max %.2f)\n",
                    mode, norm, error.mean, error.max, plainNorm, plainError.mean, plainError.max);
        EXPECT_LT(norm, plainNorm);

        // The stages run in their order: the same curves come out of a replay.
        const VhColorLinearization replay = ReplayNeugebauerStages(mode, p.device, p.lab);
        auto* curves = static_cast<VhColorLinearization*>(model->GetFirst());
        for (int32_t c = 0; c < 4; ++c)
            EXPECT_TRUE(
                VhVectorsEqual(curves->GetCurve(c).GetValues(), replay.GetCurve(c).GetValues()))
                << c;
    }
}

TEST(VhNeugebauerModelTest, EveryCornerSampledTakesTheCornerModel)
{
    const ToneCurvePrinter p = PrintCMYKGrid(true);
    VhObjectPtr<VhTrafoList> corners(VhMakeCornerModel(p.device, p.lab), true);
    const DeltaStatistics cornerError = DeltaE2000Of(*corners, p.device, p.lab);
    VhObjectPtr<VhTrafoList> model(VhBuildLinearizedNeugebauerModel(1, p.device, p.lab), true);
    // Asserted, not just expected, because the cast below depends on this layout.
    ASSERT_EQ(MemberNames(*model),
              (std::vector<std::string>{"VhColorLinearization", "VhTrafoList"}));
    auto* inner = static_cast<VhTrafoList*>(model->GetAt(1));
    ASSERT_EQ(inner->GetCount(), 2);
    EXPECT_STREQ(inner->GetAt(1)->ClassName(), "VhHyperSquareTrafo2");
    // The corner model is the measured corners exactly: a curve keeps the ends.
    for (int32_t j = 0; j < p.device.GetCols(); ++j)
    {
        const VhVector d = p.device.GetColumn(j);
        bool corner = true;
        for (int32_t i = 0; i < 4; ++i)
            corner = corner && (d[i] == 0.0 || d[i] == 100.0);
        // Curves map 0 to 0 and 100 to 100, so a corner patch reaches the interpolation unaltered
        // and must return its measured colour.
        if (corner)
        {
            EXPECT_LT(DeltaE2000(model->Apply(d), p.lab.GetColumn(j)), 1e-6) << j;
        }
    }
    const DeltaStatistics error = DeltaE2000Of(*model, p.device, p.lab);
    std::printf("toned CMYK device, corner branch: dE2000 mean %.2f max %.2f (corners alone mean "
                "%.2f max %.2f)\n",
                error.mean, error.max, cornerError.mean, cornerError.max);
    EXPECT_LT(error.mean, cornerError.mean);
}

TEST(VhNeugebauerModelTest, LinearizedModelOfFogra29)
{
    VhMatrix cmyk, lab;
    ReadTi3("/usr/share/color/icc/FOGRA29L.ti3", cmyk, lab);
    // The chart prints every corner: the model is the corner model behind curves, in either mode.
    ASSERT_TRUE(VhHasAllCorners(cmyk));
    VhObjectPtr<VhTrafoList> model(VhBuildLinearizedNeugebauerModel(1, cmyk, lab), true);
    const DeltaStatistics error = DeltaE2000Of(*model, cmyk, lab);
    std::printf("FOGRA29L linearized model: dE2000 mean %.2f p95 %.2f max %.2f\n", error.mean,
                error.p95, error.max);
    EXPECT_LT(error.mean, 2.0);
    // Two measured columns against the whole chart: the build must refuse samples that cannot be
    // paired.
    const VhMatrix wrongCount(3, 2, VhColorTypeLab);
    EXPECT_EQ(VhErrorCodeOf([&] { VhBuildLinearizedNeugebauerModel(1, cmyk, wrongCount); }),
              VhDimMismatch);
}
