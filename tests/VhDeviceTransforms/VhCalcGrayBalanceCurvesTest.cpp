/*
 * Checks the curves that VhCalcGrayBalanceCurves derives from a printer model: searched and
 * nominal balance, aim densities, normalising and failures. The tests that need a model share one
 * built from measured CMYK data, so they must leave it unchanged. A calculator gets its model
 * first, then the curve type and, where needed, parameters, and only then fills a
 * VhColorLinearization. The searched G7 curves are judged through an independent ArgyllCMS print
 * of the same data, the other results against tables, closed formulas or a second run.
 */
#include "VhCalcGrayBalanceCurves.h"

#include "VhBuildColorModel.h"
#include "VhColorLinearization.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhGrayBalanceCurve.h"
#include "VhObjectPtr.h"
#include "VhTestSupport.h"
#include "VhTrafoList.h"
#include "../VhDeviceModels/VhArgyllPrinterTestTools.h"
#include "../VhColor/VhColorTestTools.h"
#include "../VhColor/VhTi3TestTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace
{
// One FOGRA29L model for the whole suite: building it is the slow part.
VhTrafo* CalcGrayBalanceCurvesFogra29Model()
{
    // Built on the first call and held by this static pointer until the program ends, so the raw
    // pointer handed out stays valid in every test. Callers must not take it over.
    static VhObjectPtr<VhTrafo> model = []
    {
        VhMatrix cmyk, lab;
        ReadTi3("/usr/share/color/icc/FOGRA29L.ti3", cmyk, lab);
        return VhObjectPtr<VhTrafo>(VhBuildColorModel(cmyk, lab, 9, nullptr), true);
    }();
    return model.Get();
}

// Compares at 21 points per channel. The count is asserted first because the loop indexes both
// sets with a's count; a failed assertion leaves only this helper, and the calling test runs on.
void ExpectSameCurves(const VhColorLinearization& a, const VhColorLinearization& b)
{
    ASSERT_EQ(a.GetCount(), b.GetCount());
    for (int32_t c = 0; c < a.GetCount(); ++c)
        for (int32_t i = 0; i <= 20; ++i)
            EXPECT_NEAR(a.GetCurve(c).Evaluate(i / 20.0), b.GetCurve(c).Evaluate(i / 20.0), 1e-12)
                << "channel " << c << " at " << i;
}
} // namespace

// The G7 grey of each tone: paper's a*, b* fading linearly to neutral, blended above 75 % towards
// the three-colour black's, all printed through ArgyllCMS's profile of the same data.
TEST(VhCalcGrayBalanceCurvesTest, G7BalancePrintsTheG7Grey)
{
    ArgyllPrinter printer;
    ASSERT_TRUE(printer.Ready());
    VhCalcGrayBalanceCurves calculator(CalcGrayBalanceCurvesFogra29Model(), false);
    calculator.SetCurveType(VhCalcGrayBalanceCurves::CurveG7);
    calculator.SetParameters(0.0, VhVector());
    VhColorLinearization curves;
    // Only the balance search is requested. The identity check on the black curve at the end
    // relies on no black search being asked for here.
    calculator.Compute(curves, VhCalcGrayBalanceCurves::SearchBalance);
    ASSERT_EQ(curves.GetCount(), 4);
    EXPECT_EQ(curves.GetSrcType(), VhColorTypeCMYK);

    // The dark end is the overprint of the three solid chromatic inks with K at 0, not the black
    // ink.
    const cmsCIELab paper = printer.Print(0, 0, 0, 0), black = printer.Print(100, 100, 100, 0);
    const VhG7Curve g7;
    double worst = 0.0;
    for (int32_t c = 10; c <= 90; c += 10)
    {
        SCOPED_TRACE(c);
        const double balance = g7.BalanceTone(c);
        // The nominal grey enters as cyan c with magenta and yellow both at the balance tone; the
        // curves then turn it into the device values that are printed.
        const VhVector device = curves.Apply(VhVector(4, VhColorTypeCMYK, c, balance, balance, 0));
        EXPECT_EQ(device[3], 0.0);
        // Only magenta and yellow are searched; cyan keeps its tone.
        EXPECT_NEAR(device[0], c, 0.5);
        const cmsCIELab printed = printer.Print(device[0], device[1], device[2], 0.0);
        // Paper's tint fades in proportion to the tone: at c = 50 half of its a* and b* remains,
        // at c = 90 a tenth.
        double a = paper.a * (100.0 - c) / 100.0, b = paper.b * (100.0 - c) / 100.0;
        if (c > 75)
        {
            // h runs from 0 at 75 to 1 at 100, so the aim has no jump where the blend starts. At c
            // = 90, h is 0.6 and the a* aim is 0.4 * 0.1 * paper.a + 0.6 * black.a.
            const double h = (c - 75.0) / 25.0;
            a += h * (black.a - a);
            b += h * (black.b - b);
        }
        EXPECT_NEAR(printed.a, a, 1.0);
        EXPECT_NEAR(printed.b, b, 1.0);
        // Kept for the printed summary only; the pass limit is the tolerance of 1 on each tone
        // above.
        worst = std::max({worst, std::fabs(printed.a - a), std::fabs(printed.b - b)});
    }
    std::printf("FOGRA29L G7 grey balance: largest a*/b* distance from the G7 aim %.2f\n", worst);
    // Without a black search the black curve stays the identity.
    for (int32_t i = 0; i <= 10; ++i)
        EXPECT_NEAR(curves.GetCurve(3).Evaluate(i / 10.0), i / 10.0, 1e-6);
}

TEST(VhCalcGrayBalanceCurvesTest, NominalCurvesInvertTheBalanceTable)
{
    VhCalcGrayBalanceCurves calculator(CalcGrayBalanceCurvesFogra29Model(), false);
    calculator.SetCurveType(VhCalcGrayBalanceCurves::CurveG7);
    // The fourth maximum, 95, is what the black rows below test: full tone ends at 0.95 and half
    // tone gives 0.5 * 0.95 = 0.475.
    calculator.SetParameters(0.0, Vec(VhColorTypeCMYK, {100, 100, 100, 95}));
    VhColorLinearization curves;
    calculator.Compute(curves, VhCalcGrayBalanceCurves::ExtraInkLimits);
    struct Row
    {
        const char* name;
        int32_t channel;
        double in;
        double out;
        double tolerance;
    };
    // Magenta and yellow run from balance tone back to cyan tone: an input of 0.3989 must give
    // about 0.498, the cyan tone whose balance tone it is. The tolerance of 0.003 accepts 0.495 to
    // 0.501.
    const Row rows[] = {{"cyan is the identity", 0, 0.3, 0.3, 1e-6},
                        {"magenta inverts the G7 table", 1, 0.3989, 0.498, 0.003},
                        {"yellow inverts the G7 table", 2, 0.3989, 0.498, 0.003},
                        {"magenta ends at 1", 1, 1.0, 1.0, 1e-9},
                        {"black ends at its maximum", 3, 1.0, 0.95, 1e-9},
                        {"black is scaled", 3, 0.5, 0.475, 1e-6}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(curves.GetCurve(row.channel).Evaluate(row.in), row.out, row.tolerance);
    }
}

// Both runs use the same calculator, so the comparison also shows that the first run leaves
// nothing behind that changes the second.
TEST(VhCalcGrayBalanceCurvesTest, FlagsZeroAreAllFlags)
{
    VhCalcGrayBalanceCurves calculator(CalcGrayBalanceCurvesFogra29Model(), false);
    calculator.SetCurveType(VhCalcGrayBalanceCurves::CurveTR015);
    VhColorLinearization all, zero;
    calculator.Compute(all, 0xF);
    calculator.Compute(zero, 0);
    ExpectSameCurves(all, zero);
    // The black search moves black away from the nominal tones; the curves keep rising.
    for (int32_t c = 0; c < 4; ++c)
    {
        SCOPED_TRACE(c);
        // Starts below any curve value so that the first point passes. After the loop it holds the
        // value at input 1, which the end check reads.
        double last = -1.0;
        for (int32_t i = 0; i <= 50; ++i)
        {
            const double y = all.GetCurve(c).Evaluate(i / 50.0);
            EXPECT_GE(y, last - 1e-9);
            last = y;
        }
        EXPECT_NEAR(last, 1.0, 1e-9);
    }
}

TEST(VhCalcGrayBalanceCurvesTest, RGBModelWorksInInkAmounts)
{
    VhObjectPtr<VhTrafoList> rgb(new VhTrafoList(), true);
    rgb->Append(new VhDefaultColorTrafo(VhColorTypeRGB, VhColorTypeCMYK), true);
    // The converter must come first, since the model takes CMYK. The model is appended with false
    // because the static pointer already holds it, whereas the converter was created for this
    // list.
    rgb->Append(CalcGrayBalanceCurvesFogra29Model(), false);
    VhCalcGrayBalanceCurves calculator(rgb.Get(), false);
    calculator.SetCurveType(VhCalcGrayBalanceCurves::CurveG7);
    // The limits are in CMY although the chain's source is RGB; the curves computed below still
    // carry the RGB type.
    ExpectNear(calculator.GetMaxValues(), Vec(VhColorTypeCMY, {100, 100, 100}), 0);
    VhColorLinearization curves;
    calculator.Compute(curves, VhCalcGrayBalanceCurves::ExtraInkLimits);
    ASSERT_EQ(curves.GetCount(), 3);
    EXPECT_EQ(curves.GetSrcType(), VhColorTypeRGB);
    // The balance tones are not used on RGB: nominal searches leave identities.
    for (int32_t c = 0; c < 3; ++c)
        for (int32_t i = 0; i <= 10; ++i)
            EXPECT_NEAR(curves.GetCurve(c).Evaluate(i / 10.0), i / 10.0, 1e-6);
}

TEST(VhCalcGrayBalanceCurvesTest, AimDensitiesFollowTheG7Luminance)
{
    VhTrafo* model = CalcGrayBalanceCurvesFogra29Model();
    VhCalcGrayBalanceCurves calculator(model, false);
    calculator.SetCurveType(VhCalcGrayBalanceCurves::CurveG7);
    VhColorLinearization densities;
    calculator.ComputeAimDensityCurves(densities);
    ASSERT_EQ(densities.GetCount(), 4);
    // Gives the luminance Y, component 1 of XYZ, that the model predicts for a CMYK colour.
    const auto y = [model](std::initializer_list<double> cmyk)
    { return VhConvertColor(VhColorTypeXYZ, model->Apply(Vec(VhColorTypeCMYK, cmyk)))[1]; };
    const double paperY = y({0, 0, 0, 0}), threeY = y({100, 100, 100, 0}),
                 blackY = y({0, 0, 0, 100});
    // G7's published corrections at 50 %: 24.32 for the grey, 19.421 for black.
    const double greyAim = paperY - (50 + 24.32) * (paperY - threeY) / 100.0;
    // The corrected tone moves Y linearly from paper to solid. With paper at 80 and black at 10,
    // the aim would be 80 - 69.421 * 70 / 100 = 31.41.
    const double blackAim = paperY - (50 + 19.421) * (paperY - blackY) / 100.0;
    struct Row
    {
        const char* name;
        int32_t channel;
        double tone;
        double density;
    };
    // The curves hold a tenth of the density relative to paper, hence the division by 10: a
    // density of 1.5 is stored as 0.15, and paper itself gives log10(1) = 0.
    const Row rows[] = {{"paper", 0, 0, 0},
                        {"grey at 50 %", 1, 50, std::log10(paperY / greyAim) / 10},
                        {"grey at 100 %", 2, 100, std::log10(paperY / threeY) / 10},
                        {"black at 50 %", 3, 50, std::log10(paperY / blackAim) / 10},
                        {"black at 100 %", 3, 100, std::log10(paperY / blackY) / 10}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(densities.GetCurve(row.channel).Evaluate(row.tone / 100.0), row.density, 1e-3);
    }
    // Cyan and yellow must carry the same grey curve, value for value, which is why the grey rows
    // may read either channel.
    ExpectNear(densities.GetCurve(0).GetValues(), densities.GetCurve(2).GetValues(), 0);
}

TEST(VhCalcGrayBalanceCurvesTest, NormalizeCurve)
{
    struct Row
    {
        const char* name;
        VhVector in;
        double top;
        VhVector out;
    };
    // The first row sorts to 10, 20, 30, subtracts 10 and divides by the range 20. Equal values
    // have a range of 0 and cannot be scaled, so they are spread from 0 to top by position. A
    // single value is left alone, even above top.
    const Row rows[] = {
        {"sorted and scaled", Vec(0, {30, 10, 20}), 1.0, Vec(0, {0, 0.5, 1})},
        {"equal values spread evenly", Vec(0, {5, 5, 5}), 2.0, Vec(0, {0, 1, 2})},
        {"one value stays", Vec(0, {7}), 1.0, Vec(0, {7})},
    };
    VhCalcGrayBalanceCurves calculator(nullptr, false);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhVector v = row.in;
        // NormalizeCurve works in place, so the copy is detached first to keep the change out of
        // the row's own input.
        v.Unshare();
        calculator.NormalizeCurve(v, row.top);
        ExpectNear(v, row.out, 1e-12);
    }
}

TEST(VhCalcGrayBalanceCurvesTest, MissingPartsFailAndLeaveTheOutput)
{
    VhColorLinearization out(VhColorTypeCMYK);
    // Marks the output with a gamma curve; if a failed call had replaced the curves, the IsGamma
    // check further down would show it.
    out.GetCurve(0).SetCurveCode(2.0);
    VhCalcGrayBalanceCurves empty(nullptr, false);
    EXPECT_EQ(VhErrorCodeOf([&] { empty.Compute(out, 1); }), VhPtrInvalid);
    EXPECT_EQ(VhErrorCodeOf([&] { empty.ComputeAimDensityCurves(out); }), VhPtrInvalid);
    EXPECT_EQ(VhErrorCodeOf([&] { empty.SetCurveType(3); }), VhArgErr);
    EXPECT_EQ(VhErrorCodeOf([&] { empty.SetCurveType(-1); }), VhArgErr);

    // A model without an aim curve fails in the middle of the work.
    VhCalcGrayBalanceCurves noCurve(CalcGrayBalanceCurvesFogra29Model(), false);
    // This calculator has a model but no curve type was set, so it gets past the model check that
    // stopped the empty one.
    EXPECT_EQ(VhErrorCodeOf([&] { noCurve.Compute(out, 1); }), VhPtrInvalid);
    VhVector aim;
    EXPECT_EQ(VhErrorCodeOf([&] { noCurve.AimColor(aim, 50, VhColorTypeCMYK, false); }),
              VhPtrInvalid);
    EXPECT_TRUE(out.GetCurve(0).IsGamma());
    EXPECT_EQ(out.GetCount(), 4);

    // Device aims need no model.
    empty.SetCurveType(VhCalcGrayBalanceCurves::CurveTR015);
    // The last argument selects the ramp: false gives the three-colour grey, 50/40/40 at tone 50,
    // and true puts the tone on black alone.
    ExpectNear(empty.AimColor(aim, 50, VhColorTypeCMYK, false),
               Vec(VhColorTypeCMYK, {50, 40, 40, 0}), 1e-12);
    ExpectNear(empty.AimColor(aim, 30, VhColorTypeCMYK, true), Vec(VhColorTypeCMYK, {0, 0, 0, 30}),
               0);
}
