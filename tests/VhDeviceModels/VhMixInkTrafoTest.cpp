/*
 * Checks the ink mixing model from the single layer up to the whole print. OverprintLayer and
 * EstimateOpacity are tested as a pair, one computing a colour from an opacity and the other
 * finding the opacity again. InkColorAtTone is compared with each tone curve's own formula, and
 * Apply, Mix, MixInOrder and MixAdditive show how layers combine. Flat spectra and plain XYZ
 * triples keep the expected values simple enough to work out by hand.
 */
#include "VhMixInkTrafo.h"

#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhObjectPtr.h"
#include "VhSubstractiveInkTrafo.h"
#include "VhTestSupport.h"
#include "../VhColor/VhColorTestTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
VhVector MixInkTrafoFlat(double value)
{
    VhVector v(36, VhColorTypeRefl);
    v.Fill(value);
    return v;
}

// One ink of the given flat reflectance on the default white paper.
VhObjectPtr<VhSubstractiveInkTrafo> OneInkModel(double solid, int32_t curveType)
{
    VhObjectPtr<VhSubstractiveInkTrafo> model(new VhSubstractiveInkTrafo, true);
    model->AddInk(MixInkTrafoFlat(solid));
    model->SetToneModel(0, curveType, 0.0);
    return model;
}

// The colour type follows from the number of values, so a list of five is a valid colour that a
// four-ink model still has to refuse.
VhVector Amounts(std::initializer_list<double> values)
{
    return Vec(VhDeviceColorType(int32_t(values.size())), values);
}
} // namespace

TEST(VhMixInkTrafoTest, NewModelHasWhitePaperAndAnswersAsPlainTransform)
{
    VhObjectPtr<VhMixInkTrafo> model(new VhMixInkTrafo, true);
    ExpectNear(model->GetPaper(), MixInkTrafoFlat(1.0), 0.0);
    EXPECT_EQ(model->GetSurfaceReflection(), 0.015);
    EXPECT_EQ(model->GetSrcDim(), 0);
    // The plain mixing model answers with the general class name and cannot be cast to the ink
    // model, whereas the CMYK model below does report the ink model's name.
    EXPECT_STREQ(model->ClassName(), "VhTrafo");
    EXPECT_EQ(model->CastTo("VhSubstractiveInkTrafo"), nullptr);

    VhCMYKInkModelTrafo cmyk;
    EXPECT_STREQ(cmyk.ClassName(), "VhSubstractiveInkTrafo");
    EXPECT_EQ(cmyk.GetSrcType(), VhColorTypeCMYK);
}

TEST(VhMixInkTrafoTest, AmountsAtOrBelowAThousandthAreNotPrinted)
{
    struct Row
    {
        const char* name;
        double cyan;
        bool printed;
    };
    const Row rows[] = {{"nothing", 0.0, false}, {"0.001", 0.1, false}, {"0.0011", 0.11, true}};
    VhCMYKInkModelTrafo model;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Amounts are percentages: 0.1 is the fraction 0.001 and prints nothing, 0.11 is 0.0011
        // and prints. The unprinted rows compare with tolerance 0, so the paper must come back
        // exactly.
        const VhVector out = model.Apply(Amounts({row.cyan, 0.0, 0.0, 0.0}));
        if (row.printed)
            EXPECT_LT(out.GetValue(20), model.GetPaper().GetValue(20));
        else
            ExpectNear(out, model.GetPaper(), 0.0);
    }
}

TEST(VhMixInkTrafoTest, OverprintLayerFollowsTheOpacityCases)
{
    // Tristimulus values decide the XYZ domain; paper, background, layer and solid.
    const VhVector p = Vec(VhColorTypeXYZ, {90.0, 92.0, 80.0});
    // Layer and solid differ on purpose in the expected formula: the opaque share takes the solid,
    // and only the rest of the layer filters the background.
    const VhVector b = Vec(VhColorTypeXYZ, {40.0, 30.0, 20.0});
    const VhVector l = Vec(VhColorTypeXYZ, {20.0, 50.0, 60.0});
    VhMixInk ink;
    ink.solid = Vec(VhColorTypeXYZ, {15.0, 25.0, 55.0});
    const double k = 0.015;
    struct Row
    {
        const char* name;
        double opacity;
        bool layerOnly;
    };
    // The rows at 0.99 and 0.991 enclose the limit above which the layer alone is returned,
    // without the surface term.
    const Row rows[] = {{"transparent", 0.0, false},
                        {"negative", -0.5, false},
                        {"half", 0.5, false},
                        {"0.99 partial", 0.99, false},
                        {"0.991 opaque", 0.991, true}};
    VhMixInkTrafo model;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhVector out;
        model.OverprintLayer(out, b, l, p, row.opacity, ink);
        // A negative opacity counts as 0. For the half-opaque row the first element is 40 * (20 -
        // 7.5) / 90 + 7.5 + 0.015 * (90 - 40), about 13.81; the opaque row gives 20.
        const double m = std::max(row.opacity, 0.0);
        VhVector expected(3, VhColorTypeXYZ);
        for (int32_t i = 0; i < 3; ++i)
            expected[i] = row.layerOnly ? l[i]
                                        : b[i] * (l[i] - m * ink.solid[i]) / p[i] +
                                              m * ink.solid[i] + k * (p[i] - b[i]);
        ExpectNear(out, expected, 1e-12);
    }
}

TEST(VhMixInkTrafoTest, ZeroPaperElementKeepsTheLayerElement)
{
    VhVector paper = MixInkTrafoFlat(0.8);
    paper[7] = 0.0;
    const VhVector background = MixInkTrafoFlat(0.5);
    const VhVector layer = MixInkTrafoFlat(0.3);
    VhMixInkTrafo model;
    VhVector out;
    // Opacity 0 keeps the default ink's solid out of the result, so it need not be filled in.
    model.OverprintLayer(out, background, layer, paper, 0.0, VhMixInk());
    EXPECT_EQ(out.GetType(), VhColorTypeRefl);
    // Where the paper is 0 the division is left out: 0.15 - 0.0075 = 0.1425. Band 0 shows the
    // usual case, 0.15 / 0.8 + 0.0045 = 0.192.
    EXPECT_NEAR(out[7], 0.5 * 0.3 + 0.015 * (0.0 - 0.5), 1e-15);
    EXPECT_NEAR(out[0], 0.5 * 0.3 / 0.8 + 0.015 * (0.8 - 0.5), 1e-15);
}

TEST(VhMixInkTrafoTest, EstimateOpacityInvertsTheOverprint)
{
    VhMixInkTrafo model;
    // The transparent colour below is only background times solid over paper, so the surface term
    // must be off for an exact 0.
    model.SetSurfaceReflection(0.0);
    const VhVector solid = Vec(VhColorTypeXYZ, {30.0, 40.0, 20.0});
    const VhVector paper = Vec(VhColorTypeXYZ, {90.0, 92.0, 80.0});
    const VhVector background = Vec(VhColorTypeXYZ, {5.0, 6.0, 5.0});
    VhVector transparent(3, VhColorTypeXYZ);
    for (int32_t i = 0; i < 3; ++i)
        transparent[i] = background[i] * solid[i] / paper[i];
    EXPECT_EQ(model.EstimateOpacity(solid, paper, background, transparent), 0.0);
    EXPECT_EQ(model.EstimateOpacity(solid, paper, background, solid), 1.0);

    // Between the two ends the estimate gives back the opacity of the overprint equation.
    model.SetSurfaceReflection(0.015);
    VhMixInk ink;
    ink.solid = solid;
    VhVector overprint;
    // The solid serves as layer and as ink, meaning a full tone. With the surface term back on,
    // the first element is 5 * 21 / 90 + 9 + 1.275, about 11.44, from which the estimate has to
    // return 0.3.
    model.OverprintLayer(overprint, background, solid, paper, 0.3, ink);
    EXPECT_NEAR(model.EstimateOpacity(solid, paper, background, overprint), 0.3, 1e-12);
}

TEST(VhMixInkTrafoTest, InkTonesOfTheCurveTypes)
{
    struct Row
    {
        const char* name;
        int32_t curveType;
        double correction;
        double tone;
        double expected;
    };
    // Paper 1.0 and solid 0.04: ((0.2 + 1) / 2)^2 = 0.36 at half tone with n = 2.
    const Row rows[] = {
        {"Yule-Nielsen", VhInkCurveYuleNielsen, 0.0, 0.5, 0.36},
        {"automatic is Yule-Nielsen for spectra", VhInkCurveAuto, 0.0, 0.5, 0.36},
        {"tone correction 0.2 makes 0.5 print as 0.55", VhInkCurveYuleNielsen, 0.2, 0.5,
         std::pow(0.55 * 0.2 + 0.45, 2.0)},
        {"paper", VhInkCurveYuleNielsen, 0.0, 0.0, 1.0},
        {"solid", VhInkCurveYuleNielsen, 0.0, 1.0, 0.04},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhObjectPtr<VhSubstractiveInkTrafo> model = OneInkModel(0.04, row.curveType);
        // OneInkModel sets a correction of 0, so the row's own correction has to be set
        // afterwards. With 0.2 the half tone becomes (0.55 * 0.2 + 0.45)^2 = 0.3136 instead of
        // 0.36.
        model->SetToneModel(0, row.curveType, row.correction);
        VhVector out;
        model->InkColorAtTone(out, 0, row.tone);
        ExpectNear(out, MixInkTrafoFlat(row.expected), 1e-12);
    }
}

TEST(VhMixInkTrafoTest, TristimulusToneModelsKeepTheColourOnTheirPath)
{
    struct Row
    {
        const char* name;
        int32_t curveType;
        VhColorType space;
        bool squareRoots;
    };
    const Row rows[] = {{"Lab", VhInkCurveLab, VhColorTypeLab, false},
                        {"square roots of XYZ", VhInkCurveSqrtXYZ, VhColorTypeXYZ, true},
                        {"Lcs", VhInkCurveLcs, VhColorTypeLcs, false}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhObjectPtr<VhSubstractiveInkTrafo> model(new VhSubstractiveInkTrafo, true);
        // The ink is given as Lab, yet the tone must come back as a spectrum.
        model->AddInk(Vec(VhColorTypeLab, {55.0, -37.0, -50.0}));
        model->SetToneModel(0, row.curveType, 0.0);
        VhVector out;
        model->InkColorAtTone(out, 0, 0.4);
        EXPECT_EQ(out.GetType(), VhColorTypeRefl);
        // The spectrum is fitted to the tone's colour; that colour lies 40 % along the path.
        VhVector p = VhConvertColor(row.space, model->GetPaper());
        VhVector s = VhConvertColor(row.space, model->GetInk(0).solid);
        VhVector expected(3, row.space);
        for (int32_t i = 0; i < 3; ++i)
        {
            // Interpolating square roots gives another colour than interpolating XYZ: between 100
            // and 25 at tone 0.4, the roots 10 and 5 give 8 and so 64, where a straight line would
            // give 70.
            const double a = row.squareRoots ? std::sqrt(p[i]) : p[i];
            const double z = row.squareRoots ? std::sqrt(s[i]) : s[i];
            const double v = a + 0.4 * (z - a);
            expected[i] = row.squareRoots ? v * v : v;
        }
        // Both sides are compared in Lab, so a single tolerance serves all three spaces; it leaves
        // room for the error of the fitted spectrum.
        ExpectNear(VhConvertColor(VhColorTypeLab, out), VhConvertColor(VhColorTypeLab, expected),
                   0.05);
    }
}

TEST(VhMixInkTrafoTest, FaultsCarryTheirCodes)
{
    VhCMYKInkModelTrafo model;
    struct Row
    {
        const char* name;
        int32_t code;
        std::function<void()> call;
    };
    VhVector out;
    const Row rows[] = {
        {"curve type 5", VhArgErr,
         [&]
         {
             // A model of its own, because the bad curve type would otherwise stay in the one the
             // other rows share.
             VhCMYKInkModelTrafo other;
             other.SetToneModel(0, 5, 0.0);
             other.InkColorAtTone(out, 0, 0.5);
         }},
        {"more channels than inks", VhIndexError,
         [&] {
             model.Apply(Amounts({10.0, 10.0, 10.0, 10.0, 10.0}));
         }},
        {"order names a missing ink", VhIndexError,
         [&]
         {
             // The amounts are valid; only the index 7 in the order lies outside the four inks.
             VhRefArray<int32_t> order;
             order.Append(7);
             model.MixInOrder(out, Amounts({10.0, 0.0, 0.0, 0.0}), order);
         }},
        {"copy into a missing ink", VhArgErr, [&] { model.CopyInk(4, &model, 0); }},
        {"copy from a missing ink", VhIndexError, [&] { model.CopyInk(0, &model, 9); }},
        {"ink set 1", VhArgErr, [&] { model.LoadInkSet(1); }},
        {"unknown paper type", VhArgErr,
         [&] {
             model.SetPaper(Vec(VhMakeColorType('z', 'z', 'z', 'z'), {1.0, 2.0}));
         }},
        {"additive beyond the inks", VhIndexError,
         [&] {
             model.MixAdditive(out, Amounts({1, 1, 1, 1, 1}));
         }},
    };
    // The codes differ by side: a bad target index for CopyInk is an argument error, a bad source
    // index an index error.
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(VhErrorCodeOf(row.call), row.code);
    }
}

TEST(VhMixInkTrafoTest, CopyInkTakesTheWholeRecord)
{
    VhCMYKInkModelTrafo target;
    VhCMYKInkModelTrafo source;
    // Every value set here differs from what ink 0 of the target holds, so a field left out of the
    // copy would be noticed.
    source.SetToneModel(2, VhInkCurveLab, 0.1);
    source.SetOpacity(2, 0.4);
    source.SetMixMode(2, 1);
    // A null source changes nothing: ink 0 still matches ink 0 of the untouched source, not ink 2.
    target.CopyInk(0, nullptr, 2);
    ExpectNear(target.GetInk(0).solid, source.GetInk(0).solid, 0.0);
    target.CopyInk(0, &source, 2);
    const VhMixInk copied = target.GetInk(0);
    ExpectNear(copied.solid, source.GetInk(2).solid, 0.0);
    EXPECT_EQ(copied.curveType, VhInkCurveLab);
    EXPECT_EQ(copied.toneCorrection, 0.1);
    EXPECT_EQ(copied.opacity, 0.4);
    EXPECT_EQ(copied.mixMode, 1);
}

TEST(VhMixInkTrafoTest, AdditiveMixSumsScaledSolids)
{
    VhCMYKInkModelTrafo model;
    VhVector out;
    model.MixAdditive(out, VhVector());
    // No amounts give an empty result, not black or paper.
    EXPECT_EQ(out.GetSize(), 0);

    model.MixAdditive(out, Vec(VhDeviceColorType(1), {40.0}));
    // The sum is built in XYZ and starts from nothing, without paper: 40 % of a solid with Y 20
    // would add 8.
    VhVector expected = VhConvertColor(VhColorTypeXYZ, model.GetInk(0).solid);
    expected.Scale(0.4);
    ExpectNear(out, expected, 1e-9);

    model.MixAdditive(out, Amounts({40.0, 100.0}));
    // At 100 % the second solid is added whole to the first ink's share.
    expected.Add(VhConvertColor(VhColorTypeXYZ, model.GetInk(1).solid));
    ExpectNear(out, expected, 1e-9);
}

TEST(VhMixInkTrafoTest, CoveringInkReplacesTheColourBelow)
{
    VhCMYKInkModelTrafo model;
    model.SetMixMode(3, 1);
    const VhVector black = model.Apply(Amounts({100.0, 100.0, 0.0, 100.0}));
    // Cyan and magenta lie below at full tone, and still nothing of them may remain.
    ExpectNear(black, model.GetInk(3).solid, 0.0);

    VhVector out;
    // The limit of a thousandth holds for a single overprint too: the colour below comes back
    // exactly.
    model.OverprintInk(out, MixInkTrafoFlat(0.5), 0, 0.001, VhVector());
    ExpectNear(out, MixInkTrafoFlat(0.5), 0.0);
    // The last argument is the layer's colour. Even at amount 0.5 a covering ink returns it as it
    // is, with no share of the 0.5 below.
    model.OverprintInk(out, MixInkTrafoFlat(0.5), 3, 0.5, MixInkTrafoFlat(0.2));
    ExpectNear(out, MixInkTrafoFlat(0.2), 0.0);
}

TEST(VhMixInkTrafoTest, PrintingOrderDecidesWithOpaqueInks)
{
    VhCMYKInkModelTrafo model;
    // Index -1 sets the opacity of the inks together, as both results below need opaque cyan and
    // magenta.
    model.SetOpacity(-1, 1.0);
    VhVector cyanLast;
    VhVector magentaLast;
    VhRefArray<int32_t> order;
    order.Append(1);
    order.Append(0);
    model.MixInOrder(cyanLast, Amounts({100.0, 100.0, 0.0, 0.0}), order);
    // Mix prints in index order, so magenta ends on top; the order 1, 0 above puts cyan there.
    model.Mix(magentaLast, Amounts({100.0, 100.0, 0.0, 0.0}));
    ExpectNear(cyanLast, model.GetInk(0).solid, 0.0);
    ExpectNear(magentaLast, model.GetInk(1).solid, 0.0);
}
