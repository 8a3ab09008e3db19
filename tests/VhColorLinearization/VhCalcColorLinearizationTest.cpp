/*
 * Checks the curves that make the printed tone of a channel follow the wanted one, computed from
 * device values and measured colours whose columns belong together. SelectRampSamples picks the
 * patches of one channel, MeasureSteps turns them into positions and responses in percent, and
 * CurveFromSamples makes a curve over 0 to 1 from these. SetMetric comes before those steps
 * because it decides how responses are measured. Expected values come from a measured CMYK set,
 * from ramps and a small ink model built on a Yule-Nielsen formula, and from short tables worked
 * out by hand.
 */
#include "VhCalcColorLinearization.h"

#include "VhColorLinearization.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhTestSupport.h"
#include "../VhColor/VhTi3TestTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
const char* const Fogra29 = "/usr/share/color/icc/FOGRA29L.ti3";

// CIE 1976 inverse of the lightness function, relative to a white of 1.
double InverseF(double t)
{
    const double delta = 6.0 / 29.0;
    // Both branches meet at t = 6/29 with the value 0.008856, so the function has no jump there.
    return t > delta ? t * t * t : 3.0 * delta * delta * (t - 4.0 / 29.0);
}

double YOfLab(double l)
{
    // L* 50 gives (66 / 116) cubed, about 0.184.
    return InverseF((l + 16.0) / 116.0);
}

// Z relative to the white's Z: the white's scale cancels in Murray-Davies ratios.
double ZOfLab(double l, double b)
{
    return InverseF((l + 16.0) / 116.0 - b / 200.0);
}

// Y (magenta, black) or Z (yellow) of a Lab column.
double Tristimulus(const VhMatrix& lab, int32_t column, int32_t channel)
{
    // Rows 0 and 2 of the matrix are L* and b*. There is no case for cyan, which would need X and
    // so a*.
    return channel == 2 ? ZOfLab(lab(0, column), lab(2, column)) : YOfLab(lab(0, column));
}

bool RisesFromZeroToOne(const VhCurveLinearization& curve)
{
    const VhVector values = curve.GetValues();
    // The ends may differ from 0 and 1 by rounding, but the steps between are compared without
    // tolerance.
    if (std::fabs(curve.Evaluate(0.0)) > 1e-9 || std::fabs(curve.Evaluate(1.0) - 1.0) > 1e-9)
        return false;
    // Equal neighbours pass, so flat stretches are allowed; only a falling step fails.
    for (int32_t i = 1; i < values.GetSize(); ++i)
        if (values.GetValue(i) < values.GetValue(i - 1)) return false;
    return true;
}

// Yule-Nielsen (n = 2) tone reproduction between paper and solid luminance.
double YuleNielsen(double paper, double solid, double tone)
{
    // The square roots are averaged, not the luminances. Paper 100 and solid 25 at half tone give
    // 7.5 squared = 56.25, darker than the plain mean of 62.5: this is the tone gain that the
    // curves have to undo.
    const double r = (1.0 - tone) * std::sqrt(paper) + tone * std::sqrt(solid);
    return r * r;
}

// A magenta ramp of XYZ colours printed by Yule-Nielsen; other channels have no ramp.
void YuleNielsenRamp(double paperY, double solidY, VhMatrix& device, VhMatrix& measured)
{
    // 21 columns make steps of 5 percent, with the paper first and the solid last.
    const int32_t n = 21;
    device = VhMatrix(4, n, VhColorTypeCMYK);
    measured = VhMatrix(3, n, VhColorTypeXYZ);
    for (int32_t j = 0; j < n; ++j)
    {
        const double tone = j / 20.0;
        device(1, j) = 100.0 * tone;
        const double y = YuleNielsen(paperY, solidY, tone);
        // The added 5 * tone shifts X against Y along the ramp. The expected values use Y alone,
        // so a density response for magenta must not pick it up.
        measured(0, j) = 0.9642 * y + 5.0 * tone;
        measured(1, j) = y;
        measured(2, j) = 0.8249 * y;
    }
}

// CMYK to XYZ: each ink absorbs its own band (black all), printed by Yule-Nielsen (n = 2).
class InkModel : public VhTrafo
{
public:
    int32_t GetSrcDim() const override { return 4; }
    int32_t GetDstDim(int32_t) const override { return 3; }
    VhColorType GetSrcType() const override { return VhColorTypeCMYK; }
    VhColorType GetDstType(VhColorType) const override { return VhColorTypeXYZ; }
    // Takes ink amounts in percent; no ink gives the white. Full cyan leaves 0.04 of X and 0.9 of
    // Y and Z, about (3.86, 90, 74.24).
    VhVector Apply(const VhVector& in) override
    {
        VhVector out(3, VhColorTypeXYZ);
        const double white[] = {96.42, 100.0, 82.49};
        for (int32_t band = 0; band < 3; ++band)
        {
            double r = 1.0;
            for (int32_t ink = 0; ink < 4; ++ink)
            {
                // Inks 0, 1 and 2 absorb the band of their own index (X, Y, Z), and ink 3 absorbs
                // in each of the three.
                const bool absorbs = ink == 3 || ink == band;
                // The inks multiply, so overprints get darker with each ink.
                r *= YuleNielsen(1.0, absorbs ? 0.04 : 0.9, in.GetValue(ink) / 100.0);
            }
            out[band] = white[band] * r;
        }
        return out;
    }
};
} // namespace

TEST(VhCalcColorLinearizationTest, Fogra29CurvesRiseFromPaperToSolidWithoutOverprints)
{
    VhMatrix cmyk;
    VhMatrix lab;
    ReadTi3(Fogra29, cmyk, lab);
    // Pins the data set, because the ramp length expected further down depends on it.
    ASSERT_EQ(cmyk.GetCols(), 1485);
    VhColorLinearization plain;
    VhCalcColorLinearization(cmyk, lab).Compute(plain);

    // A patch with 0.02 of yellow in the magenta ramp, measured as black as it gets.
    VhMatrix withOverprint(cmyk);
    withOverprint.Resize(4, cmyk.GetCols() + 1);
    // cmyk still has its old size, so cmyk.GetCols() is the index of the column just added.
    withOverprint(1, cmyk.GetCols()) = 50.0;
    withOverprint(2, cmyk.GetCols()) = 0.02;
    VhMatrix labOverprint(lab);
    labOverprint.Resize(3, lab.GetCols() + 1);
    // L* 5 at half tone is far too dark for the magenta ramp; if the patch were taken in, the
    // magenta curve would visibly change.
    labOverprint(0, lab.GetCols()) = 5.0;
    VhColorLinearization curves;
    VhCalcColorLinearization(withOverprint, labOverprint).Compute(curves);

    ASSERT_EQ(curves.GetCount(), 4);
    EXPECT_EQ(curves.GetSrcType(), VhColorTypeCMYK);
    for (int32_t c = 0; c < 4; ++c)
    {
        SCOPED_TRACE(c);
        EXPECT_TRUE(RisesFromZeroToOne(curves.GetCurve(c)));
        // Equal values show that the overprinted patch had no influence.
        EXPECT_TRUE(VhVectorsEqual(curves.GetCurve(c).GetValues(), plain.GetCurve(c).GetValues()));
        // A correction curve of a printer that gains tone lies below the diagonal mid-way.
        EXPECT_LT(curves.GetCurve(c).Evaluate(0.5), 0.5);
    }
    VhMatrix rampDevice;
    VhMatrix rampLab;
    VhCalcColorLinearization(withOverprint, labOverprint)
        .SelectRampSamples(1, withOverprint, labOverprint, rampDevice, rampLab);
    // The magenta ramp has 30 patches with the paper and the solid, and the added patch must not
    // become the 31st.
    EXPECT_EQ(rampDevice.GetCols(), 30);
    for (int32_t j = 0; j < rampDevice.GetCols(); ++j)
        EXPECT_EQ(rampDevice(2, j), 0.0);
}

TEST(VhCalcColorLinearizationTest, DensityResponsesAreMurrayDaviesToneValues)
{
    VhMatrix cmyk;
    VhMatrix lab;
    ReadTi3(Fogra29, cmyk, lab);
    VhCalcColorLinearization calc(cmyk, lab);
    calc.SetMetric(VhColorDifference::Density);
    // Cyan is left out because Tristimulus offers Y and Z only.
    for (int32_t channel : {1, 2, 3})
    {
        SCOPED_TRACE(channel);
        VhMatrix device;
        VhMatrix measured;
        calc.SelectRampSamples(channel, cmyk, lab, device, measured);
        ASSERT_GT(device.GetCols(), 20);
        VhVector positions;
        VhVector responses;
        calc.MeasureSteps(channel, device, measured, positions, responses, 0.01);

        // Relies on the ramp being sorted by tone: the paper in column 0 and the solid in the last
        // one.
        const int32_t last = device.GetCols() - 1;
        const double paper = Tristimulus(measured, 0, channel);
        const double solid = Tristimulus(measured, last, channel);
        // The paper is the first step, with response 0 by definition.
        std::vector<double> expected{0.0};
        double lastTone = 0.0;
        for (int32_t j = 1; j <= last; ++j)
        {
            const double tone = device(channel, j);
            // Follows the minimum step of 0.01 passed to MeasureSteps: of several patches at one
            // tone the first counts, and further paper patches are skipped as well.
            if (!(tone - lastTone > 0.01)) continue;
            lastTone = tone;
            const double sample = Tristimulus(measured, j, channel);
            // Murray-Davies in percent: the paper gives 0 and the solid 100, and a common scale of
            // the values cancels.
            expected.push_back(100.0 * (paper - sample) / (paper - solid));
        }
        // Must hold before the loop, which indexes both lists with the same i.
        ASSERT_EQ(responses.GetSize(), int32_t(expected.size()));
        for (int32_t i = 0; i < responses.GetSize(); ++i)
            EXPECT_NEAR(responses.GetValue(i), expected[size_t(i)], 1e-6) << "step " << i;
        EXPECT_NEAR(positions.GetValue(positions.GetSize() - 1), 100.0, 1e-12);
    }
}

TEST(VhCalcColorLinearizationTest, YuleNielsenRampIsInverted)
{
    VhMatrix cmyk;
    VhMatrix lab;
    ReadTi3(Fogra29, cmyk, lab);
    // Paper and the magenta solid of the data set.
    const double paperY = 100.0 * YOfLab(lab(0, 0));
    double solidY = 0.0;
    // The solid is the patch with full magenta and no other ink. If there is none, solidY stays 0
    // and the check below stops the test.
    for (int32_t j = 0; j < cmyk.GetCols(); ++j)
        if (cmyk(0, j) == 0.0 && cmyk(1, j) == 100.0 && cmyk(2, j) == 0.0 && cmyk(3, j) == 0.0)
            solidY = 100.0 * YOfLab(lab(0, j));
    ASSERT_GT(solidY, 0.0);

    VhMatrix device;
    VhMatrix measured;
    YuleNielsenRamp(paperY, solidY, device, measured);
    VhCalcColorLinearization calc(device, measured);
    calc.SetMetric(VhColorDifference::Density);
    VhColorLinearization curves;
    calc.Compute(curves);
    for (int32_t i = 0; i <= 100; ++i)
    {
        const double tone = i / 100.0;
        // The share of the full luminance drop reached at this tone. With paper 100 and solid 25,
        // half tone gives (100 - 56.25) / 75 = 0.583, so the correction curve has to answer 0.583
        // with 0.5.
        const double response = (paperY - YuleNielsen(paperY, solidY, tone)) / (paperY - solidY);
        EXPECT_NEAR(curves.GetCurve(1).Evaluate(response), tone, 0.005) << "tone " << tone;
    }
    // Channels without a ramp keep the identity.
    EXPECT_TRUE(curves.GetCurve(0).IsIdentity(-1));
    EXPECT_TRUE(curves.GetCurve(3).IsIdentity(-1));

    // The forward variant gives the response itself.
    VhCalcLinearizationCurves forward(device, measured);
    forward.SetMetric(VhColorDifference::Density);
    // Writes into the same object, so the checks below see the forward curves and no longer the
    // corrections.
    forward.Compute(curves);
    // The forward curve runs the other way: in the example above it answers 0.5 with 0.583.
    const double half = (paperY - YuleNielsen(paperY, solidY, 0.5)) / (paperY - solidY);
    EXPECT_NEAR(curves.GetCurve(1).Evaluate(0.5), half, 0.005);
}

TEST(VhCalcColorLinearizationTest, RampOfPaperAndSolidIsTheIdentity)
{
    VhMatrix device(4, 3, VhColorTypeCMYK);
    // Column 0 is paper, column 1 the cyan solid and column 2 cyan with magenta. Cyan therefore
    // has a ramp without steps between its ends, and magenta occurs in an overprint only, which is
    // no ramp.
    device(0, 1) = 100.0;
    device(0, 2) = 100.0;
    device(1, 2) = 100.0;
    VhMatrix measured(3, 3, VhColorTypeLab);
    // The values go in row by row: L* 95, 55, 30, then a*, then b*.
    measured.SetValues(3, 3, 95.0, 55.0, 30.0, 0.0, -37.0, 20.0, -2.0, -50.0, -40.0);
    VhColorLinearization curves;
    VhCalcColorLinearization(device, measured).Compute(curves);
    for (int32_t c = 0; c < 4; ++c)
        EXPECT_TRUE(curves.GetCurve(c).IsIdentity(-1)) << c;
    // Three device columns against two measured ones: the constructor itself refuses the pair,
    // before a Compute.
    EXPECT_EQ(VhErrorCodeOf(
                  [] {
                      VhCalcColorLinearization(VhMatrix(4, 3, VhColorTypeCMYK),
                                               VhMatrix(3, 2, VhColorTypeLab));
                  }),
              VhDimMismatch);
}

TEST(VhCalcColorLinearizationTest, InkLimitsCompressTheCorrectionCurves)
{
    VhMatrix cmyk;
    VhMatrix lab;
    ReadTi3(Fogra29, cmyk, lab);
    VhColorLinearization base;
    VhCalcColorLinearization(cmyk, lab).Compute(base);

    struct Row
    {
        const char* name;
        VhVector limits;
        // The value the limited curve must reach at input 1, as a fraction: a limit of 80 percent
        // ends at 0.8.
        double end[4];
    };
    const Row rows[] = {
        {"limits at the channel maximum",
         VhVector(4, VhColorTypeCMYK, 100, 100, 100, 100),
         {1, 1, 1, 1}},
        {"80 percent magenta", VhVector(4, VhColorTypeCMYK, 100, 80, 100, 100), {1, 0.8, 1, 1}},
        {"black at 95", VhVector(4, VhColorTypeCMYK, 100, 100, 100, 95), {1, 1, 1, 0.95}},
        {"limits of another type", VhVector(4, VhColorTypeRGB, 50, 50, 50, 50), {1, 1, 1, 1}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhColorLinearization limited;
        VhCalcInkLimitColorLinearization(cmyk, lab, row.limits).Compute(limited);
        for (int32_t c = 0; c < 4; ++c)
        {
            SCOPED_TRACE(c);
            const VhCurveLinearization old = base.GetCurve(c);
            const VhCurveLinearization curve = limited.GetCurve(c);
            EXPECT_NEAR(curve.Evaluate(1.0), row.end[c], 1e-6);
            // f is the input at which the unlimited curve reaches the limit. If old(0.9) = 0.8, f
            // is 0.9. For an end of 1 it is set to 1 directly, as a curve that is flat near its
            // end could reach 1 earlier.
            const double f = row.end[c] == 1.0 ? 1.0 : old.InverseEvaluate(row.end[c]);
            const VhVector values = curve.GetValues();
            const int32_t n = values.GetSize();
            // The limited curve is the old one read over 0 to f instead of 0 to 1, so with f = 0.9
            // its middle is old(0.45). It is compressed and not cut off, which keeps the tones
            // apart up to the limit.
            for (int32_t j = 0; j < n; j += 15)
                EXPECT_NEAR(values.GetValue(j), old.Evaluate(f * j / (n - 1)), 1e-9) << j;
        }
    }

    // Without limits the curve's own extrapolated end is the limit.
    VhColorLinearization automatic;
    // A vector of size 0 stands for no limits given.
    VhCalcInkLimitColorLinearization(cmyk, lab, VhVector(0, VhColorTypeCMYK)).Compute(automatic);
    for (int32_t c = 0; c < 4; ++c)
    {
        const VhCurveLinearization old = base.GetCurve(c);
        // The line through the values at 0.9 and 0.95 is carried on to 1. With a = 0.8 and b =
        // 0.88 the end is 0.96. A curve that doesn't rise there ends at a, and 1 is the upper
        // bound.
        const double a = old.Evaluate(0.9);
        const double b = old.Evaluate(0.95);
        EXPECT_NEAR(automatic.GetCurve(c).Evaluate(1.0), a >= b ? a : std::min(2 * b - a, 1.0),
                    1e-6);
    }
}

TEST(VhCalcColorLinearizationTest, RGBCurvesIgnoreInkLimits)
{
    VhMatrix device(3, 6, VhColorTypeRGB);
    VhMatrix measured(3, 6, VhColorTypeXYZ);
    for (int32_t j = 0; j < 6; ++j)
    {
        // In RGB the paper is 255 in each channel, so red runs downwards from 255 to 0 in steps of
        // 51, and green and blue have no ramp.
        device(0, j) = 255.0 - 51.0 * j;
        device(1, j) = 255.0;
        device(2, j) = 255.0;
        // X falls with a power of 2.2 while Y and Z fall in a straight line, so the tone isn't
        // proportional to the device value.
        measured(0, j) = 96.42 * std::pow(1.0 - j / 5.0, 2.2) + 1.0;
        measured(1, j) = 100.0 - 15.0 * j;
        measured(2, j) = 82.49 - 12.0 * j;
    }
    VhColorLinearization plain;
    VhCalcColorLinearization(device, measured).Compute(plain);
    VhColorLinearization limited;
    VhCalcInkLimitColorLinearization(device, measured, VhVector(3, VhColorTypeRGB, 100, 100, 100))
        .Compute(limited);
    for (int32_t c = 0; c < 3; ++c)
        EXPECT_TRUE(VhVectorsEqual(plain.GetCurve(c).GetValues(), limited.GetCurve(c).GetValues()));
    // Without this the comparison above could pass with nothing but identity curves.
    EXPECT_FALSE(plain.GetCurve(0).IsIdentity(-1));
}

TEST(VhCalcColorLinearizationTest, ModelLinearizationEndsAtTheLimits)
{
    VhColorLinearization curves;
    // Without a model there is nothing to fit, and the curves come back as the identity.
    VhCalcTrafoInkLimitLinearization(curves, nullptr, VhVector());
    EXPECT_TRUE(curves.IsIdentity(-1));

    InkModel model;
    VhCalcTrafoInkLimitLinearization(curves, &model,
                                     VhVector(4, VhColorTypeCMYK, 100, 100, 100, 95));
    ASSERT_EQ(curves.GetCount(), 4);
    for (int32_t c = 0; c < 4; ++c)
    {
        SCOPED_TRACE(c);
        EXPECT_NEAR(curves.GetCurve(c).Evaluate(1.0), c == 3 ? 0.95 : 1.0, 1e-6);
    }
    // Through the correction the model moves evenly from paper to solid.
    VhColorDifference metric;
    const VhVector paper = model.Apply(VhVector(4, VhColorTypeCMYK));
    // Black is left out: its curve ends at 0.95 and so never reaches the full solid that the
    // distances refer to.
    for (int32_t c = 0; c < 3; ++c)
    {
        VhVector full(4, VhColorTypeCMYK);
        full[c] = 100.0;
        const VhVector solid = model.Apply(full);
        for (double wanted : {0.25, 0.5, 0.75})
        {
            VhVector device(4, VhColorTypeCMYK);
            // The curve works in fractions, the model in percent.
            device[c] = 100.0 * curves.GetCurve(c).Evaluate(wanted);
            const VhVector printed = model.Apply(device);
            const double a = metric.Difference(paper, printed);
            const double b = metric.Difference(solid, printed);
            // a / (a + b) is 0 at the paper and 1 at the solid. A wanted 0.25 means that the
            // printed colour is three times as far from the solid as from the paper.
            EXPECT_NEAR(a / (a + b), wanted, 0.01) << c << " " << wanted;
        }
    }
}

TEST(VhCalcColorLinearizationTest, ReferenceEqualToTheDeviceGivesTheIdentity)
{
    VhMatrix cmyk;
    VhMatrix lab;
    ReadTi3(Fogra29, cmyk, lab);
    VhColorLinearization curves;
    VhCalcRefColorLinearization(cmyk, lab, cmyk, lab).Compute(curves);
    for (int32_t c = 0; c < 4; ++c)
        for (int32_t i = 0; i <= 20; ++i)
            EXPECT_NEAR(curves.GetCurve(c).Evaluate(i / 20.0), i / 20.0, 0.01) << c << " " << i;

    // A reference without a black ramp cannot be matched.
    VhMatrix noBlack(cmyk);
    VhMatrix noBlackLab(lab);
    // Runs from the last column down, because removing a column moves the later ones and an upward
    // loop would skip some. Both matrices lose the same column, so patches and measurements stay
    // paired.
    for (int32_t j = noBlack.GetCols() - 1; j >= 0; --j)
        if (noBlack(3, j) > 0.0 && noBlack(0, j) + noBlack(1, j) + noBlack(2, j) == 0.0)
        {
            noBlack.RemoveColumn(j);
            noBlackLab.RemoveColumn(j);
        }
    // The paper patches go too, since they would still serve as the start of a black ramp.
    for (int32_t j = noBlack.GetCols() - 1; j >= 0; --j)
        if (noBlack.GetColumn(j).Sum() == 0.0)
        {
            noBlack.RemoveColumn(j);
            noBlackLab.RemoveColumn(j);
        }
    VhColorLinearization untouched(VhColorTypeCMYK);
    // Marks the output: a curve written by Compute would replace this gamma and show that the
    // failed run had touched it.
    untouched.GetCurve(0).SetCurveCode(2.0);
    EXPECT_EQ(
        VhErrorCodeOf(
            [&]
            { VhCalcRefColorLinearization(cmyk, lab, noBlack, noBlackLab).Compute(untouched); }),
        VhIndexError);
    // The channels before black were matched, but nothing was written.
    EXPECT_TRUE(untouched.GetCurve(0).IsGamma());
    EXPECT_TRUE(untouched.GetCurve(1).IsIdentity(-1));
}

TEST(VhCalcColorLinearizationTest, ResponsesAreToneValuesOrRelativeDifferences)
{
    // Magenta 0, 50, 100 percent; the half tone prints 70 percent by Murray-Davies on Y.
    VhMatrix device(4, 3, VhColorTypeCMYK);
    device(1, 1) = 50.0;
    device(1, 2) = 100.0;
    VhMatrix measured(3, 3, VhColorTypeXYZ);
    // Also row by row. The Y values are 90, 34 and 10, so the half tone has the response 100 * (90
    // - 34) / (90 - 10) = 70.
    measured.SetValues(3, 3, 80.0, 50.0, 40.0, 90.0, 34.0, 10.0, 75.0, 60.0, 55.0);
    struct Row
    {
        const char* name;
        int32_t metric;
        double half;
    };
    // Euclidean in XYZ: |(30, 56, 15)| against |(10, 24, 5)|.
    const double toPaper = std::sqrt(30.0 * 30.0 + 56.0 * 56.0 + 15.0 * 15.0);
    // The two distances are about 65.28 and 26.48, so the expected response is 100 * 65.28 /
    // 91.75, about 71.1, close to the density result but not equal to it.
    const double toSolid = std::sqrt(10.0 * 10.0 + 24.0 * 24.0 + 5.0 * 5.0);
    const Row rows[] = {
        {"density", VhColorDifference::Density, 70.0},
        {"XYZ distance", VhColorDifference::XYZ, 100.0 * toPaper / (toPaper + toSolid)},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhCalcColorLinearization calc(device, measured);
        calc.SetMetric(row.metric);
        VhMatrix deviceRamp;
        VhMatrix measuredRamp;
        calc.SelectRampSamples(1, device, measured, deviceRamp, measuredRamp);
        VhVector positions;
        VhVector responses;
        // A step between 0, 50 and 100 is far above the minimum of 0.01, so the three patches all
        // remain.
        calc.MeasureSteps(1, deviceRamp, measuredRamp, positions, responses, 0.01);
        ASSERT_EQ(responses.GetSize(), 3);
        EXPECT_NEAR(positions.GetValue(1), 50.0, 1e-12);
        EXPECT_NEAR(responses.GetValue(0), 0.0, 1e-12);
        EXPECT_NEAR(responses.GetValue(1), row.half, 1e-9);
        EXPECT_NEAR(responses.GetValue(2), 100.0, 1e-9);
    }
    // A metric number that isn't accepted is refused by SetMetric itself, not later in Compute.
    EXPECT_EQ(VhErrorCodeOf([&] { VhCalcColorLinearization(device, measured).SetMetric(35); }),
              VhArgErr);
}

namespace
{
// Fails with its own error in the channels given, after fitting the others.
class FailingChannels : public VhCalcColorLinearization
{
public:
    // codes needs an entry for each channel, because it is indexed by the channel number; 0 lets a
    // channel pass.
    FailingChannels(const VhMatrix& device, const VhMatrix& measured, std::vector<int32_t> codes)
        : VhCalcColorLinearization(device, measured), m_Codes(std::move(codes))
    {
    }
    void CurveFromSamples(int32_t channel, const VhVector& positions, const VhVector& responses,
                          VhColorLinearization& out) override
    {
        // Thrown in place of the fit, so a failing channel delivers no curve, while the others go
        // through the base class as usual.
        if (m_Codes[size_t(channel)] != 0)
            throw VhError(m_Codes[size_t(channel)], "channel failed", "FailingChannels", 1);
        VhCalcColorLinearization::CurveFromSamples(channel, positions, responses, out);
    }

private:
    std::vector<int32_t> m_Codes;
};

// Takes the sampled values of the curves in channel order, so that two results, or one output
// before and after a call, can be compared.
std::vector<VhVector> CurveValues(const VhColorLinearization& curves)
{
    std::vector<VhVector> values;
    for (int32_t c = 0; c < curves.GetCount(); ++c)
        values.push_back(curves.GetCurve(c).GetValues());
    return values;
}
} // namespace

// The channels run over the workers: the curves are those of one thread, bit for bit, for the
// plain curves and for a calculator with a fit of its own.
TEST(VhCalcColorLinearizationTest, ChannelsOfOneThreadAndOfManyAreTheSame)
{
    VhMatrix cmyk;
    VhMatrix lab;
    ReadTi3(Fogra29, cmyk, lab);
    // The limits are all below 100, so each limited curve has to differ from the plain one, which
    // the last check in the loop relies on.
    const VhVector limits(4, VhColorTypeCMYK, 90.0, 85.0, 80.0, 95.0);
    const auto computeBoth = [&](VhColorLinearization& plain, VhColorLinearization& limited)
    {
        VhCalcColorLinearization(cmyk, lab).Compute(plain);
        VhCalcInkLimitColorLinearization(cmyk, lab, limits).Compute(limited);
    };
    VhColorLinearization plainAlone, limitedAlone, plainMany, limitedMany;
    {
        // Lives for this block only, so the second computeBoth runs without it.
        VhTestOneProcessor one;
        computeBoth(plainAlone, limitedAlone);
    }
    computeBoth(plainMany, limitedMany);
    ASSERT_EQ(plainMany.GetCount(), 4);
    const std::vector<VhVector> a = CurveValues(plainAlone), b = CurveValues(plainMany);
    const std::vector<VhVector> c = CurveValues(limitedAlone), d = CurveValues(limitedMany);
    for (int32_t k = 0; k < 4; ++k)
    {
        SCOPED_TRACE(k);
        // Compared without a tolerance of its own: a channel's result must not depend on which
        // thread computed it.
        EXPECT_TRUE(VhVectorsEqual(a[size_t(k)], b[size_t(k)]));
        EXPECT_TRUE(VhVectorsEqual(c[size_t(k)], d[size_t(k)]));
        EXPECT_FALSE(VhVectorsEqual(a[size_t(k)], c[size_t(k)]));
    }
}

// A failing channel leaves the output as it was, and the error is that of the first failing
// channel, as one thread would meet it.
TEST(VhCalcColorLinearizationTest, AFailingChannelLeavesTheOutputAndGivesTheFirstError)
{
    VhMatrix cmyk;
    VhMatrix lab;
    ReadTi3(Fogra29, cmyk, lab);
    struct Row
    {
        const char* name;
        std::vector<int32_t> codes;
        int32_t expected;
    };
    // In the last row channels 1 and 3 both fail. Whichever throws first in time, the error
    // reported must be that of channel 1, the lower index.
    const Row rows[] = {
        {"the first channel", {VhFormatErr, 0, 0, 0}, VhFormatErr},
        {"the last channel", {0, 0, 0, VhCancel}, VhCancel},
        {"two channels", {0, VhDivZero, 0, VhFormatErr}, VhDivZero},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhColorLinearization out(VhColorTypeCMYK);
        // Channel 2 fails in none of the rows, so its fit succeeds. The gamma of 1.8 would be lost
        // if finished channels were written before the whole run is known to have worked.
        out.GetCurve(2).SetCurveCode(1.8);
        const std::vector<VhVector> before = CurveValues(out);
        FailingChannels calc(cmyk, lab, row.codes);
        EXPECT_EQ(VhErrorCodeOf([&] { calc.Compute(out); }), row.expected);
        const std::vector<VhVector> after = CurveValues(out);
        // The number of curves must be unchanged too, and the loop below needs equal sizes to
        // index both lists.
        ASSERT_EQ(after.size(), before.size());
        for (size_t k = 0; k < after.size(); ++k)
            EXPECT_TRUE(VhVectorsEqual(after[k], before[k]));
    }
}
