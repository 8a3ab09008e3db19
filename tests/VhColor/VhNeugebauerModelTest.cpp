/*
 * Checks models that predict measured colours from device values as a weighted sum of terms.
 * Device values are turned into the weights of the corners of the ink cube, and a least squares
 * fit finds the colour belonging to each corner. Around this come tests of the helpers that choose
 * samples and weigh errors, and of a polynomial fit compared with reference values from numpy.
 * Where random data are used, fixed seeds make the runs repeatable.
 */
#include "VhNeugebauerModel.h"

#include "VhColorDifference.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhHyperSquareTrafo.h"
#include "VhTestSupport.h"
#include "VhTi3TestTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace
{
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
    // Four inks give 2^4 = 16 corners. With no magenta and full yellow only four of them count:
    // 0.8 * 0.5 = 0.4 twice and 0.2 * 0.5 = 0.1 twice.
    const VhVector cmykTerms = cmyk.Apply(VhVector(4, VhColorTypeCMYK, 20.0, 0.0, 100.0, 50.0));
    ASSERT_EQ(cmykTerms.GetSize(), 16);
    // The reference takes the same ink amounts as fractions of 1 instead of percent.
    const VhVector weights = VhHyperSquareTrafo::Weights(
        VhHyperSquareMultilinear, VhVector(4, 0, 0.2, 0.0, 1.0, 0.5));
    for (int32_t i = 0; i < 16; ++i)
        EXPECT_NEAR(cmykTerms[i], weights[i], 1e-15) << i;

    // RGB drops black, corner 0: seven terms.
    VhSrc2NeugebauerParamTrafo rgb(true);
    const VhVector rgbTerms = rgb.Apply(VhVector(3, VhColorTypeRGB, 51.0, 102.0, 255.0));
    ASSERT_EQ(rgbTerms.GetSize(), 7);
    // The weights of all eight corners add up to 1. Full blue makes the weight of black 0.8 * 0.6
    // * 0 = 0, so the seven that remain still add up to 1.
    EXPECT_NEAR(rgbTerms.Sum(), 1.0, 1e-12);
    // Dropping corner 0 moves the others down by one, so index 6 is corner 7, with all channels
    // on: 51, 102 and 255 are 0.2, 0.4 and 1.
    EXPECT_NEAR(rgbTerms[6], 0.2 * 0.4 * 1.0, 1e-12);
}

TEST(VhNeugebauerModelTest, FitOfCornerMixturesGivesTheCorners)
{
    std::mt19937 random(12);
    std::uniform_real_distribution<double> value(-60.0, 100.0);
    VhMatrix corners(3, 16, VhColorTypeLab);
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t c = 0; c < 16; ++c)
            corners(r, c) = value(random);
    // 200 samples for 16 unknown corners per channel leave the fit well determined.
    const VhMatrix device = RandomDevice(VhColorTypeCMYK, 4, 200, 3);
    VhMatrix measured(3, 200, VhColorTypeLab);
    VhSrc2NeugebauerParamTrafo terms(false);
    // The measurements are exact mixtures of the corners, so the fit has no noise to average and
    // must give the corners back.
    for (int32_t j = 0; j < 200; ++j)
        measured.SetColumn(j, VhMultiplyMatrixVector(corners, terms.Apply(device.GetColumn(j))));
    VhObjectPtr<VhMinSqrTrafo> model(VhFitNeugebauerModel(device, measured, VhMatrix(), false),
                                     true);
    const VhMatrix fitted = model->GetCoefficients();
    ASSERT_EQ(fitted.GetCols(), 16);
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t c = 0; c < 16; ++c)
            EXPECT_NEAR(fitted(r, c), corners(r, c), 1e-8) << r << ", " << c;
    // The model takes its output type from the measured colours.
    EXPECT_EQ(model->GetDstType(0), VhColorTypeLab);
}

TEST(VhNeugebauerModelTest, KeepsOnlyBalancedSamples)
{
    // The kept samples have channels at most 10 apart, as in 30, 35, 40; the dropped ones are at
    // least 19 apart, as in 20, 1, 20. The level itself does not matter: near white, middle and
    // near black are all kept.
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
    VhMatrix measured(1, int32_t(std::size(cases)));
    for (int32_t j = 0; j < int32_t(std::size(cases)); ++j)
    {
        device(0, j) = cases[j].c;
        device(1, j) = cases[j].m;
        device(2, j) = cases[j].y;
        // The measurement is just the sample's number, so what is left afterwards tells which
        // columns were kept.
        measured(0, j) = j;
    }
    // Both matrices are changed in place and must lose the same columns, or device values and
    // measurements would no longer belong together.
    VhKeepBalancedSamples(device, measured);
    std::vector<int32_t> kept;
    for (int32_t j = 0; j < measured.GetCols(); ++j)
        kept.push_back(int32_t(measured(0, j)));
    std::vector<int32_t> expected;
    for (int32_t j = 0; j < int32_t(std::size(cases)); ++j)
        if (cases[j].kept) expected.push_back(j);
    EXPECT_EQ(kept, expected);
    EXPECT_EQ(device.GetCols(), measured.GetCols());
}

TEST(VhNeugebauerModelTest, SensitivityIsThePerceptualSizeOfAUnitStep)
{
    VhMatrix colors(3, 2, VhColorTypeLab);
    // The values go in row by row, so the two colours are the columns (50, 0, 0) and (90, -20,
    // 60).
    colors.SetValues(3, 2, 50.0, 90.0, 0.0, -20.0, 0.0, 60.0);
    const VhMatrix s = VhPerceptualSensitivity(colors);
    ASSERT_EQ(s.GetRows(), 3);
    ASSERT_EQ(s.GetCols(), 2);
    // Entry (i, j) is the difference between colour j with channel i half a unit lower and half a
    // unit higher; for b = 60 that is 59.5 against 60.5.
    VhColorDifference metric(VhColorDifference::Perceptual);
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
    // This test reads a profile data file installed on the system, not one from the test data.
    ReadTi3("/usr/share/color/icc/FOGRA29L.ti3", cmyk, lab);
    ASSERT_EQ(cmyk.GetCols(), 1485);

    VhColorMinSqrTrafo fit;
    // A polynomial of degree 5 in four inks has 9! / (5! * 4!) = 126 terms, the number of
    // coefficient columns expected below.
    EXPECT_EQ(fit.ChooseDegree(cmyk), 5);
    fit.Fit(cmyk, lab, VhMatrix(), nullptr);
    EXPECT_EQ(fit.GetCoefficients().GetCols(), 126);

    // tests/data/minsqr/fogra29l_fit.txt: numpy's fit with the same terms.
    std::ifstream expected(VH_TEST_DATA_DIR "/minsqr/fogra29l_fit.txt");
    std::string header;
    // The first line is a heading and must be skipped before numbers are read.
    std::getline(expected, header);
    VhColorDifference e2000(VhColorDifference::E2000);
    double sum = 0.0;
    double worst = 0.0;
    for (int32_t j = 0; j < cmyk.GetCols(); ++j)
    {
        // The reference values are read in sequence, so patches and channels must be visited in
        // the order of the file.
        const VhVector fitted = fit.Apply(cmyk.GetColumn(j));
        for (int32_t i = 0; i < 3; ++i)
        {
            double value = 0.0;
            expected >> value;
            // The tolerance is relative for values above 1 and absolute below, so that values near
            // zero do not demand impossible precision.
            EXPECT_NEAR(fitted[i], value, 1e-6 * std::max(1.0, std::fabs(value)))
                << "patch " << j << " channel " << i;
        }
        const double de = e2000.Difference(fitted, lab.GetColumn(j));
        sum += de;
        worst = std::max(worst, de);
    }
    const double mean = sum / cmyk.GetCols();
    RecordProperty("MeanDeltaE2000", std::to_string(mean));
    RecordProperty("MaxDeltaE2000", std::to_string(worst));
    std::printf("FOGRA29L degree-5 fit: mean dE2000 %.3f, max %.3f\n", mean, worst);
    // Agreement with numpy shows that the fit is computed correctly; this limit shows that the
    // model also describes the print well.
    EXPECT_LT(mean, 2.0);
}
