#include "VhOptimizeLinearization.h"

#include "VhColors.h"
#include "VhDeltaE2000TestTools.h"
#include "VhError.h"
#include "VhInverseTestModels.h"
#include "VhNeugebauerModel.h"
#include "VhObjectPtr.h"
#include "VhTestChartGenerators.h"
#include "VhTestSupport.h"
#include "VhTrafoList.h"
#include "../VhColor/VhColorTestTools.h"
#include "../VhColor/VhTi3TestTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
// A CMY printer whose channels first pass a tone curve x^gamma, then mix FOGRA29L's solids.
struct GammaPrinter
{
    VhMatrix device, lab;
};

GammaPrinter PrintGrid(double gc, double gm, double gy)
{
    VhColorLinearization tones(VhColorTypeCMY);
    tones.GetCurve(0).SetCurveCode(gc);
    tones.GetCurve(1).SetCurveCode(gm);
    tones.GetCurve(2).SetCurveCode(gy);
    VhSolidsCMYModel solids;
    GammaPrinter p;
    VhMakeGridChart(p.device, VhColorTypeCMY, 6);
    p.lab = solids.ApplyMatrix(tones.ApplyMatrix(p.device));
    return p;
}

// The optimisers' error of curves in front of the plain solids model.
template <class Optimizer> void SetUpOnSolids(Optimizer& opt, const GammaPrinter& p)
{
    opt.SetSamples(p.device, p.lab);
    opt.SetModel(new VhSolidsCMYModel, true);
}

// A grey wedge whose L* falls linearly with the ink: L* = 100 - g. A curve value y at a sample
// thus lands at L* = 100 (1 - y), and its Delta E against a measured L* is 100 |y - y measured|.
class GreyWedgeModel : public VhTrafo
{
public:
    int32_t GetSrcDim() const override { return 1; }
    int32_t GetDstDim(int32_t) const override { return 3; }
    VhColorType GetSrcType() const override { return VhColorTypeGray; }
    VhColorType GetDstType(VhColorType) const override { return VhColorTypeLab; }
    VhVector Apply(const VhVector& in) override
    {
        return VhVector(3, VhColorTypeLab, 100.0 - in[0], 0.0, 0.0);
    }
};

// Samples of the grey wedge all printed at 50 %, measured where the curve should have put them.
struct GreySamples
{
    VhMatrix device, lab;
};

GreySamples PrintedAtHalf(const std::vector<double>& measuredY)
{
    GreySamples s{VhMatrix(1, int32_t(measuredY.size()), VhColorTypeGray),
                  VhMatrix(3, int32_t(measuredY.size()), VhColorTypeLab)};
    for (int32_t j = 0; j < s.device.GetCols(); ++j)
    {
        s.device(0, j) = 50.0;
        s.lab(0, j) = 100.0 * (1.0 - measuredY[size_t(j)]);
    }
    return s;
}

// The exponent p with curve(0.5) = 0.5^p.
double ExponentAtMid(const VhCurveLinearization& curve)
{
    return std::log(curve.Evaluate(0.5)) / std::log(0.5);
}
} // namespace

TEST(VhOptimizeLinearizationTest, WithoutAModelTheErrorIsAnInvalidPointer)
{
    const GammaPrinter p = PrintGrid(1.0, 1.0, 1.0);
    VhOptimizeBalance balance;
    balance.SetSamples(p.device, p.lab);
    VhVector params = balance.StartParams();
    VhVector residual;
    EXPECT_EQ(VhErrorCodeOf([&] { balance.Error(residual, params); }), VhPtrInvalid);
    VhColorLinearization curves(VhColorTypeCMY);
    EXPECT_EQ(VhErrorCodeOf([&] { balance.Optimize(curves); }), VhPtrInvalid);
    VhOptimizeLinearity linearity;
    linearity.SetSamples(p.device, p.lab);
    EXPECT_EQ(VhErrorCodeOf([&] { linearity.Optimize(curves); }), VhPtrInvalid);
    EXPECT_TRUE(curves.IsIdentity(-1.0));
    EXPECT_EQ(VhErrorCodeOf([&] { balance.SetSamples(p.device, VhMatrix(3, 2, VhColorTypeLab)); }),
              VhDimMismatch);
    EXPECT_EQ(VhErrorCodeOf(
                  [&] { balance.SetSamples(VhMatrix(4, p.lab.GetCols(), VhColorTypeCMY), p.lab); }),
              VhWrongDataType);
    // A model without samples: nothing to optimise on.
    VhOptimizeBalance empty;
    empty.SetModel(new VhSolidsCMYModel, true);
    EXPECT_EQ(VhErrorCodeOf([&] { empty.Optimize(curves); }), VhArgErr);
    VhOptimizeLinearity emptyLinearity;
    EXPECT_EQ(VhErrorCodeOf([&] { emptyLinearity.InitFromData(curves); }), VhArgErr);
}

TEST(VhOptimizeLinearizationTest, ParametersAreClippedAndShapeTheCurves)
{
    VhOptimizeLinearity linearity;
    VhVector inner = Vec(0, {1.2, -0.1, 0.4});
    linearity.ClipParams(inner);
    ExpectNear(inner, Vec(0, {0.0, 0.4, 1.0}), 0.0);
    ExpectNear(linearity.StartParams(), Vec(0, {0.5}), 0.0);

    // One inner point: every channel gets the same curve through (0.5, 0.3).
    VhColorLinearization curves(VhColorTypeCMYK);
    linearity.ApplyParams(curves, Vec(0, {0.3}));
    for (int32_t c = 0; c < 4; ++c)
    {
        EXPECT_NEAR(curves.GetCurve(c).Evaluate(0.5), 0.3, 1e-3) << c;
        EXPECT_NEAR(curves.GetCurve(c).Evaluate(1.0), 1.0, 1e-9) << c;
    }
    linearity.ApplyParams(curves, VhVector());
    EXPECT_TRUE(curves.IsIdentity(-1.0));

    // The first pass reads one point: the channels' mean at 0.5.
    VhColorLinearization mixed(VhColorTypeCMY);
    mixed.GetCurve(0).SetCurveCode(2.0);
    mixed.GetCurve(1).SetCurveCode(0.5);
    ExpectNear(linearity.ParamsFromCurves(mixed), Vec(0, {(0.25 + std::sqrt(0.5) + 0.5) / 3.0}),
               1e-12);

    VhOptimizeBalance balance;
    VhVector gammas = Vec(0, {0.1, 1.3, 7.0});
    balance.ClipParams(gammas);
    ExpectNear(gammas, Vec(0, {0.5, 1.3, 2.0}), 0.0);
}

TEST(VhOptimizeLinearizationTest, BalanceFindsEachChannelsToneCurveWithinItsRange)
{
    struct Row
    {
        const char* name;
        double gammas[3];
        // Expected exponents: the true ones, clipped into [0.5, 2].
        double found[3];
    };
    const Row rows[] = {
        {"dot gain of three sizes", {0.7, 0.6, 0.85}, {0.7, 0.6, 0.85}},
        {"one below the range, one above", {0.3, 1.0, 2.6}, {0.5, 1.0, 2.0}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const GammaPrinter p = PrintGrid(row.gammas[0], row.gammas[1], row.gammas[2]);
        VhOptimizeBalance balance;
        SetUpOnSolids(balance, p);
        VhColorLinearization curves(VhColorTypeCMY);
        const double start = balance.ErrorOf(curves);
        balance.Optimize(curves);
        const double end = balance.ErrorOf(curves);
        EXPECT_LE(end, start);
        for (int32_t c = 0; c < 3; ++c)
        {
            const VhCurveLinearization curve = curves.GetCurve(c);
            EXPECT_NEAR(ExponentAtMid(curve), row.found[c], 0.04) << c;
            // A gamma in [0.5, 2] lies between x^2 and x^0.5 everywhere.
            for (double x = 0.05; x < 1.0; x += 0.1)
            {
                EXPECT_LE(curve.Evaluate(x), std::sqrt(x) + 1e-3) << c << " at " << x;
                EXPECT_GE(curve.Evaluate(x), x * x - 1e-3) << c << " at " << x;
            }
        }
    }
}

TEST(VhOptimizeLinearizationTest, BalanceKeepsThePresentCurvesOutside)
{
    // The printer's tones are x^0.6 = (x^0.8)^0.75: curves of x^0.75 in place leave 0.8 to find.
    const GammaPrinter p = PrintGrid(0.6, 0.6, 0.6);
    VhOptimizeBalance balance;
    SetUpOnSolids(balance, p);
    VhColorLinearization curves(VhColorTypeCMY);
    for (int32_t c = 0; c < 3; ++c)
        curves.GetCurve(c).SetCurveCode(0.75);
    const double start = balance.ErrorOf(curves);
    balance.Optimize(curves);
    EXPECT_LT(balance.ErrorOf(curves), 0.5 * start);
    for (int32_t c = 0; c < 3; ++c)
    {
        const VhCurveLinearization curve = curves.GetCurve(c);
        for (double x : {0.2, 0.5, 0.8})
            EXPECT_NEAR(curve.Evaluate(x), std::pow(x, 0.6), 0.01) << c << " at " << x;
    }
}

TEST(VhOptimizeLinearizationTest, LinearityFindsTheCommonToneCurve)
{
    const GammaPrinter p = PrintGrid(0.6, 0.6, 0.6);
    VhOptimizeLinearity linearity;
    SetUpOnSolids(linearity, p);
    VhColorLinearization curves(VhColorTypeCMY);
    const double start = linearity.ErrorOf(curves);
    linearity.Optimize(curves);
    const double end = linearity.ErrorOf(curves);
    std::printf("common tone curve x^0.6: error %.2f -> %.2f\n", start, end);
    EXPECT_LT(end, 0.25 * start);
    const VhVector first = curves.GetCurve(0).GetValues();
    for (int32_t c = 1; c < 3; ++c)
        EXPECT_TRUE(VhVectorsEqual(curves.GetCurve(c).GetValues(), first)) << c;
    // Only the chart's tones (steps of 0.2) bind the curve.
    for (double x : {0.2, 0.4, 0.6, 0.8})
        EXPECT_NEAR(curves.GetCurve(0).Evaluate(x), std::pow(x, 0.6), 0.01) << x;
}

TEST(VhOptimizeLinearizationTest, ResultIsNeverWorseThanTheStart)
{
    // Curves that already fit exactly cannot be improved: they come back as they were.
    const GammaPrinter p = PrintGrid(0.7, 0.6, 0.85);
    VhColorLinearization exact(VhColorTypeCMY);
    exact.GetCurve(0).SetCurveCode(0.7);
    exact.GetCurve(1).SetCurveCode(0.6);
    exact.GetCurve(2).SetCurveCode(0.85);
    VhOptimizeBalance balance;
    SetUpOnSolids(balance, p);
    VhOptimizeLinearity linearity;
    SetUpOnSolids(linearity, p);
    for (VhOptimizeLinearizationBase* opt : {static_cast<VhOptimizeLinearizationBase*>(&balance),
                                             static_cast<VhOptimizeLinearizationBase*>(&linearity)})
    {
        VhColorLinearization curves(exact);
        const double start = opt->ErrorOf(curves);
        opt->Optimize(curves);
        EXPECT_LE(opt->ErrorOf(curves), start);
    }
}

TEST(VhOptimizeLinearizationTest, Fogra29NeugebauerModelFitsBetterThroughOptimisedCurves)
{
    VhMatrix cmyk, lab;
    ReadTi3("/usr/share/color/icc/FOGRA29L.ti3", cmyk, lab);
    VhObjectPtr<VhMinSqrTrafo> model(VhFitNeugebauerModel(cmyk, lab, VhMatrix(), false), true);
    VhOptimizeLinearity linearity;
    linearity.SetSamples(cmyk, lab);
    linearity.SetModel(model.Get(), false);
    linearity.SetLastLevel(1);
    VhOptimizeBalance balance;
    balance.SetSamples(cmyk, lab);
    balance.SetModel(model.Get(), false);

    VhColorLinearization curves(VhColorTypeCMYK);
    const double start = linearity.ErrorOf(curves);
    linearity.Optimize(curves);
    const double afterLinearity = linearity.ErrorOf(curves);
    balance.Optimize(curves);
    const double end = balance.ErrorOf(curves);
    EXPECT_LE(afterLinearity, start);
    EXPECT_LE(end, afterLinearity);

    VhTrafoList plain(model.Get());
    VhTrafoList linearized;
    linearized.Append(new VhColorLinearization(curves), true);
    linearized.Append(model.Get(), false);
    const DeltaStatistics before = DeltaE2000Of(plain, cmyk, lab);
    const DeltaStatistics after = DeltaE2000Of(linearized, cmyk, lab);
    std::printf("FOGRA29L Neugebauer fit: error %.1f -> %.1f -> %.1f; dE2000 mean %.2f max %.2f "
                "-> mean %.2f max %.2f\n",
                start, afterLinearity, end, before.mean, before.max, after.mean, after.max);
    EXPECT_LE(after.mean, before.mean);
}

TEST(VhOptimizeLinearizationTest, LastLevelZeroMovesOneInnerPointOnly)
{
    const GammaPrinter p = PrintGrid(0.6, 0.6, 0.6);
    VhOptimizeLinearity linearity;
    SetUpOnSolids(linearity, p);
    linearity.SetLastLevel(0);
    VhColorLinearization curves(VhColorTypeCMY);
    const double start = linearity.ErrorOf(curves);
    linearity.Optimize(curves);
    EXPECT_LT(linearity.ErrorOf(curves), 0.5 * start);
    // The result is the common curve through (0.5, y) and nothing else (read back from samples).
    VhColorLinearization onePoint(VhColorTypeCMY);
    linearity.ApplyParams(onePoint, Vec(0, {curves.GetCurve(0).Evaluate(0.5)}));
    for (int32_t c = 0; c < 3; ++c)
        for (double x = 0.0; x <= 1.0; x += 0.05)
            EXPECT_NEAR(curves.GetCurve(c).Evaluate(x), onePoint.GetCurve(c).Evaluate(x), 1e-4)
                << c << " at " << x;
    EXPECT_EQ(VhErrorCodeOf([&] { linearity.SetLastLevel(-1); }), VhArgErr);
}

TEST(VhOptimizeLinearizationTest, RgbStartCurveCountsFromBlack)
{
    // Dark samples (0 to 60 % of each channel) of a grey device whose L* = 100 (v / 255)^2: the
    // mean device value lies 0.3 of the way from black, its colour L* = 9, 0.09 from black. Counted
    // from white as for inks the curve would pass (0.7, 0.91) instead.
    VhMatrix rgb;
    VhMakeGridChart(rgb, VhColorTypeRGB, 6);
    VhMatrix device(3, 0, VhColorTypeRGB);
    for (int32_t j = 0; j < rgb.GetCols(); ++j)
    {
        const VhVector v = rgb.GetColumn(j);
        if (v.Max() > 153.0) continue;
        device.Resize(3, device.GetCols() + 1);
        device.SetColumn(device.GetCols() - 1, v);
    }
    VhMatrix lab(3, device.GetCols(), VhColorTypeLab);
    for (int32_t j = 0; j < device.GetCols(); ++j)
    {
        const double grey = (device(0, j) + device(1, j) + device(2, j)) / 765.0;
        lab(0, j) = 100.0 * grey * grey;
    }
    VhOptimizeLinearity linearity;
    linearity.SetSamples(device, lab);
    VhColorLinearization curves;
    linearity.InitFromData(curves);
    EXPECT_EQ(curves.GetSrcType(), VhColorTypeRGB);
    for (int32_t c = 0; c < 3; ++c)
        EXPECT_NEAR(curves.GetCurve(c).Evaluate(0.3), 0.09, 0.02) << c;
}

// The error of a parameter set is the 1.5-norm of the samples' Delta E 1976, not their sum, mean
// or root sum of squares.
TEST(VhOptimizeLinearizationTest, ErrorIsTheOneAndAHalfNormOfTheDeltaE)
{
    // A gamma of 2 puts the 50 % samples at y = 0.25: Delta E 5, 25 and 25.
    const GreySamples s = PrintedAtHalf({0.2, 0.5, 0.5});
    VhOptimizeBalance balance;
    balance.SetSamples(s.device, s.lab);
    balance.SetModel(new GreyWedgeModel, true);
    VhVector params = Vec(0, {2.0});
    VhVector residual;
    const double norm = std::pow(std::pow(5.0, 1.5) + 2 * std::pow(25.0, 1.5), 1.0 / 1.5);
    EXPECT_NEAR(balance.Error(residual, params), norm, 1e-6);
    ASSERT_EQ(residual.GetSize(), 1);
    EXPECT_NEAR(residual[0], norm, 1e-6);
}

// With n_a samples measured at a and n_b at b, the 1.5-norm of 100 |y - a| and 100 |y - b| is
// smallest where n_a (y - a)^0.5 = n_b (b - y)^0.5, at y = a + (b - a) n_b^2 / (n_a^2 + n_b^2).
// A sum of Delta E would stop at the majority's value, squares at the weighted mean, the largest
// at the midpoint: an outlier shows which norm the search minimises.
TEST(VhOptimizeLinearizationTest, AnOutlierPullsTheOptimumAsTheOneAndAHalfNormWeighsIt)
{
    struct Row
    {
        const char* name;
        double a;
        int32_t na;
        double b;
        int32_t nb;
        double tolerance;
    };
    const Row rows[] = {
        // Optimum 0.6; a sum would give 0.7, squares 0.533, the largest 0.45.
        {"one dark outlier against two", 0.2, 1, 0.7, 2, 0.015},
        // Optimum 0.54; a sum would give 0.5, squares 0.6, the largest 0.7.
        {"three against one light outlier", 0.5, 3, 0.9, 1, 0.015},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        std::vector<double> measured(size_t(row.na), row.a);
        measured.insert(measured.end(), size_t(row.nb), row.b);
        const GreySamples s = PrintedAtHalf(measured);
        const double optimum =
            row.a + (row.b - row.a) * row.nb * row.nb / double(row.na * row.na + row.nb * row.nb);

        VhOptimizeBalance balance;
        balance.SetSamples(s.device, s.lab);
        balance.SetModel(new GreyWedgeModel, true);
        VhColorLinearization gamma(VhColorTypeGray);
        balance.Optimize(gamma);
        EXPECT_NEAR(gamma.GetCurve(0).Evaluate(0.5), optimum, row.tolerance) << "balance";

        // A start curve that is not the identity is refined as it stands; one pass moves the
        // curve's value at 0.5 alone.
        VhOptimizeLinearity linearity;
        linearity.SetSamples(s.device, s.lab);
        linearity.SetModel(new GreyWedgeModel, true);
        linearity.SetLastLevel(0);
        VhColorLinearization common(VhColorTypeGray);
        common.GetCurve(0).SetCurveCode(1.5);
        linearity.Optimize(common);
        EXPECT_NEAR(common.GetCurve(0).Evaluate(0.5), optimum, row.tolerance) << "linearity";
    }
}

// The balance starts every channel at the gamma 1, and curves of another colour type take the
// samples' type before the search.
TEST(VhOptimizeLinearizationTest, StartValuesAndTheSamplesColourType)
{
    const GammaPrinter p = PrintGrid(0.7, 0.6, 0.85);
    VhOptimizeBalance balance;
    SetUpOnSolids(balance, p);
    ExpectNear(balance.StartParams(), Vec(0, {1.0, 1.0, 1.0}), 0.0);
    VhOptimizeLinearity linearity;
    SetUpOnSolids(linearity, p);
    for (VhOptimizeLinearizationBase* opt : {static_cast<VhOptimizeLinearizationBase*>(&balance),
                                             static_cast<VhOptimizeLinearizationBase*>(&linearity)})
    {
        VhColorLinearization curves(VhColorTypeCMYK);
        opt->Optimize(curves);
        EXPECT_EQ(curves.GetSrcType(), VhColorTypeCMY);
        EXPECT_EQ(curves.GetCount(), 3);
    }
}
