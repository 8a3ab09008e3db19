/*
 * Checks that the separations turn CMY into CMYK and back without losing the colour, and that
 * black stays within the range each colour allows. The base separation takes its removal factor
 * from a global default, so these tests set a FactorScope before building the objects that depend
 * on it. Known colours come first, then a grid of round trips, then the plain converter and the
 * simpler separations are held to the same kind of expectation.
 */
#include "VhColorSeparation.h"
#include "VhColorTestTools.h"
#include "VhGlobalData.h"

#include <gtest/gtest.h>

#include <vector>

TEST(VhColorSeparationTest, BaseEdgeCases)
{
    FactorScope factor(0.9);
    VhColorSeparationBase sep(0, VhColorTypeCMYK);
    struct Row
    {
        const char* name;
        VhVector cmy;
        VhVector cmyk;
    };
    // Each row serves both directions: cmy is the input and also what decomposing must return. For
    // mid gray, 50 / 0.9 is about 55.56 black, and 55.56 * 0.9 gives back 50, so no coloured ink
    // remains.
    const Row rows[] = {
        {"mid gray", Vec(VhColorTypeCMY, {50, 50, 50}), Vec(VhColorTypeCMYK, {0, 0, 0, 50 / 0.9})},
        {"full", Vec(VhColorTypeCMY, {100, 100, 100}), Vec(VhColorTypeCMYK, {100, 100, 100, 100})},
        {"paper", Vec(VhColorTypeCMY, {0, 0, 0}), Vec(VhColorTypeCMYK, {0, 0, 0, 0})},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhVector cmyk;
        sep.CMYToCMYK(cmyk, row.cmy);
        ExpectNear(cmyk, row.cmyk, 1e-9);
        VhVector back;
        sep.DecomposeCMYK(back, cmyk);
        ExpectNear(back, row.cmy, 1e-9);
    }
    EXPECT_GT(sep.GetMinBlack(Vec(VhColorTypeCMY, {100, 50, 50})), 0.0);
    EXPECT_EQ(sep.GetMinBlack(Vec(VhColorTypeCMY, {80, 50, 50})), 0.0);
    // Cyan is full here too, but the zero magenta leaves no gray part for black to replace, so the
    // least black stays 0.
    EXPECT_EQ(sep.GetMinBlack(Vec(VhColorTypeCMY, {100, 0, 50})), 0.0);
    // The smallest channel sets the limit: 95 / 0.9 is about 105.6, which is capped at 100.
    EXPECT_NEAR(sep.GetMaxBlack(Vec(VhColorTypeCMY, {100, 95, 99})), 100.0, 1e-12);

    // At the least black, the largest composed channel is exactly 100.
    const VhVector dark = Vec(VhColorTypeCMY, {100, 60, 70});
    const double minBlack = sep.GetMinBlack(dark);
    VhVector composed;
    sep.ComposeCMYK(composed, dark, minBlack);
    EXPECT_NEAR(composed.Max(0, 2), 100.0, 1e-6);
    // Below the least black, cyan would need more than 100, so part of the colour is lost. The
    // grid test below therefore starts at the least black.
    sep.ComposeCMYK(composed, dark, minBlack - 1);
    EXPECT_NEAR(composed.GetValue(0), 100.0, 1e-9); // clipped

    double total = 0;
    VhVector maxInk = sep.GetMaxInk(total);
    ExpectNear(maxInk, Vec(VhColorTypeCMYK, {100, 100, 100, 100}), 1e-9);
    EXPECT_NEAR(total, 400.0, 1e-9);
}

// Every black from the least to the most the colour allows composes to a colour that decomposes
// back to the input.
TEST(VhColorSeparationTest, DecomposeInvertsComposeOnPrintableGrid)
{
    for (double e : {0.9, 0.6})
    {
        FactorScope factor(e);
        VhColorSeparationBase sep(0, VhColorTypeCMYK);
        EXPECT_EQ(sep.GetRemovalFactor(), e);
        int32_t checked = 0;
        for (double c = 0; c <= 100; c += 12.5)
            for (double m = 0; m <= 100; m += 12.5)
                for (double y = 0; y <= 100; y += 25)
                {
                    const VhVector cmy = Vec(VhColorTypeCMY, {c, m, y});
                    const double low = sep.GetMinBlack(cmy);
                    const double high = sep.GetMaxBlack(cmy);
                    for (int32_t step = 0; step <= 4; ++step)
                    {
                        // Five evenly spaced blacks from low to high. For a 50, 50, 50 gray, high
                        // is about 55.56 at factor 0.9 and 83.33 at 0.6.
                        const double k = low + (high - low) * step / 4.0;
                        // Rounding can push the last step just past high, and a low above high
                        // would put the earlier steps there.
                        if (k > high) continue;
                        VhVector cmyk, back;
                        sep.ComposeCMYK(cmyk, cmy, k);
                        sep.DecomposeCMYK(back, cmyk);
                        SCOPED_TRACE(testing::Message() << "e " << e << " cmy " << c << " " << m
                                                        << " " << y << " k " << k);
                        ExpectNear(back, cmy, 1e-7);
                        ++checked;
                    }
                }
        // Guards against a pass in which the skip above dropped nearly everything; the grid offers
        // at most 9 * 9 * 5 * 5 = 2025 cases per factor.
        EXPECT_GT(checked, 300);
    }
}

TEST(VhColorSeparationTest, FactorIsReadOncePerObject)
{
    FactorScope factor(0.9);
    VhColorSeparationBase sep(0, VhColorTypeCMYK);
    // Changing the global now must not affect sep, which took its factor when it was built. The
    // same gray then gives 45 / 0.9 = 50 black from sep but 45 / 0.5 = 90 from later.
    gSeparationDefaultFactor = 0.5;
    EXPECT_EQ(sep.GetRemovalFactor(), 0.9);
    EXPECT_NEAR(sep.GetMaxBlack(Vec(VhColorTypeCMY, {45, 45, 45})), 50.0, 1e-9);
    VhColorSeparationBase later(0, VhColorTypeCMYK);
    EXPECT_NEAR(later.GetMaxBlack(Vec(VhColorTypeCMY, {45, 45, 45})), 90.0, 1e-9);
}

TEST(VhColorSeparationTest, PlainConverterUsesTheBaseSeparation)
{
    FactorScope factor(0.9);
    VhColorSeparationBase sep(0, VhColorTypeCMYK);
    VhColorTrafo plain(0, VhColorTypeCMYK);
    for (const VhVector& cmy :
         {Vec(VhColorTypeCMY, {50, 50, 50}), Vec(VhColorTypeCMY, {20, 70, 90}),
          Vec(VhColorTypeCMY, {100, 0, 30})})
    {
        VhVector a, b;
        sep.ConvertColor(a, VhColorTypeCMYK, cmy);
        plain.ConvertColor(b, VhColorTypeCMYK, cmy);
        ExpectNear(a, b, 1e-12);
        // Decomposes the plain converter's result with the separation, so the two must agree in
        // both directions.
        sep.ConvertColor(a, VhColorTypeCMY, b);
        ExpectNear(a, cmy, 1e-9);
    }
    // Through a separation, n-colour goes by way of the CMY equivalent.
    VhVector out;
    sep.ConvertColor(out, VhColorTypeNCLR(5), Vec(VhColorTypeCMY, {50, 50, 50}));
    ExpectNear(out, Vec(VhColorTypeNCLR(5), {0, 0, 0, 50 / 0.9, 0}), 1e-9);
    // The fifth ink's 30 does not change the result: the black alone accounts for the 50, 50, 50.
    sep.NColorToNColor(out, Vec(VhColorTypeNCLR(5), {0, 0, 0, 50 / 0.9, 30}), VhColorTypeNCLR(6));
    ExpectNear(out, Vec(VhColorTypeCMY, {50, 50, 50}), 1e-9);
}

TEST(VhColorSeparationTest, SimpleSeparations)
{
    VhFullUCRSeparation ucr(0, VhColorTypeCMYK);
    VhVector cmyk, back;
    ucr.CMYToCMYK(cmyk, Vec(VhColorTypeCMY, {60, 40, 20}));
    // The whole smallest channel, 20, moves to black one for one, with no removal factor, which
    // leaves yellow empty.
    EXPECT_NEAR(cmyk.GetValue(3), 20.0, 1e-12);
    EXPECT_NEAR(cmyk.GetValue(2), 0.0, 1e-12);
    ucr.DecomposeCMYK(back, cmyk);
    ExpectNear(back, Vec(VhColorTypeCMY, {60, 40, 20}), 1e-9);

    VhNoKSeparation noK(0, VhColorTypeCMYK);
    noK.CMYToCMYK(cmyk, Vec(VhColorTypeCMY, {60, 40, 20}));
    ExpectNear(cmyk, Vec(VhColorTypeCMYK, {60, 40, 20, 0}), 0);
    // Black is added to each channel and the sum limited to 100: 20 + 70 = 90, 30 + 70 = 100, and
    // 40 + 70 = 110 becomes 100. Zero tolerance demands exact values.
    noK.DecomposeCMYK(back, Vec(VhColorTypeCMYK, {20, 30, 40, 70}));
    ExpectNear(back, Vec(VhColorTypeCMY, {90, 100, 100}), 0);

    VhRGBSeparation rgb(Vec(0, {30, 30, 40}));
    ExpectNear(rgb.Apply(Vec(VhColorTypeRGB, {0, 0, 0})), Vec(VhColorTypeRGB, {30, 30, 40}), 1e-12);
    ExpectNear(rgb.Apply(Vec(VhColorTypeRGB, {255, 255, 255})),
               Vec(VhColorTypeRGB, {255, 255, 255}), 1e-12);
    double total = 0;
    rgb.GetMaxInk(total);
    // Ink per channel is 100 * (1 - v / 255) at the black point, so 30, 30, 40 gives about 88.24 +
    // 88.24 + 84.31 = 260.78.
    EXPECT_NEAR(total, 300 - 100.0 * 100 / 255, 1e-9);
    // A black point given as CMY is converted to RGB, so full ink becomes 0, 0, 0.
    VhRGBSeparation fromCMY(Vec(VhColorTypeCMY, {100, 100, 100}));
    ExpectNear(fromCMY.GetBlackRGB(), Vec(VhColorTypeRGB, {0, 0, 0}), 1e-12);
}
