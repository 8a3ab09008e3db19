/*
 * Checks the chroma scaler first through the factor it computes for a given chroma and hue, then
 * through whole colours sent to Apply in each listed colour space. A scaler is configured with
 * type, mode, factor or curve, and limit; Apply then converts its input to the chosen type and
 * multiplies the chroma channels. Expected values come from closed formulas, from VhConvertColor
 * and from Little CMS, so the scaler is not measured against itself.
 */
#include "VhScaleChroma.h"

#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cmath>

namespace
{
// The types the loops hand to SetColorType. A type added here needs a matching answer from
// ChromaChannel, or the scaling test checks the wrong channels.
const VhColorType kChromaTypes[] = {VhColorTypeLab,  VhColorTypeLcs, VhColorTypeLuv, VhColorTypeLCh,
                                    VhColorTypeLChu, VhColorTypeHLS, VhColorTypeHSV};

// Index of the channel that carries chroma, or -1 where a and b both do.
int32_t ChromaChannel(VhColorType type)
{
    if (type == VhColorTypeHLS) return 2;
    if (type == VhColorTypeHSV || type == VhColorTypeLCh || type == VhColorTypeLChu) return 1;
    return -1;
}

TEST(VhScaleChromaTest, RaisedChromaIsPulledBackToTheLabLimit)
{
    struct Row
    {
        const char* name;
        double factor;
        double expectedA;
    };
    // 200 needs eight steps of 0.95 (down to 132.68) and one of 130 / m; 400 still exceeds the
    // limit after the ten allowed steps of 0.95.
    const Row rows[] = {
        {"doubled", 2.0, 130.0},
        {"quadrupled", 4.0, 400.0 * std::pow(0.95, 10)},
        {"within the limit", 1.25, 125.0},
    };
    // These two guards hold the table's arithmetic: 200 * 0.95^8 is 132.68, still too high, and
    // one more full step would give 126.05. The last step therefore has to be shorter to land on
    // 130.
    ASSERT_GT(200.0 * std::pow(0.95, 8), 130.0);
    ASSERT_LT(200.0 * std::pow(0.95, 9), 130.0);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhScaleChroma scale;
        scale.SetChromaFactor(row.factor);
        const VhVector out = scale.Apply(VhVector(3, VhColorTypeLab, 50.0, 100.0, 0.0));
        EXPECT_EQ(out.GetType(), VhColorTypeLab);
        EXPECT_EQ(out.GetValue(0), 50.0);
        EXPECT_NEAR(out.GetValue(1), row.expectedA, 1e-9);
        EXPECT_EQ(out.GetValue(2), 0.0);
    }
    // An untyped colour counts as Lab here.
    VhScaleChroma untyped;
    untyped.SetChromaFactor(2.0);
    const VhVector out = untyped.Apply(VhVector(3, 0, 50.0, 100.0, 0.0));
    EXPECT_EQ(out.GetType(), VhColorTypeLab);
    EXPECT_NEAR(out.GetValue(1), 130.0, 1e-9);

    VhScaleChroma unlimited;
    unlimited.SetChromaFactor(2.0);
    // With 0 as the second argument the pull-back is off, so the doubled 200 comes back as it is.
    unlimited.SetMode(0, 0);
    EXPECT_EQ(unlimited.Apply(VhVector(3, VhColorTypeLab, 50.0, 100.0, 0.0)).GetValue(1), 200.0);
}

// The expected factor is 1 + (f - 1) * w with r = chroma / limit. Mode 1 gives w = 1 - exp(-2) at
// r = 1 and stays there beyond the limit. At r = 0.5, mode 2 gives 1 + 2 * 0.3935 = 1.787 and mode
// 3, with w = r / (1 + r^2), gives 1 + 2 * 0.4 = 1.8.
TEST(VhScaleChromaTest, FactorFadesInOverChroma)
{
    struct Row
    {
        const char* name;
        int32_t mode;
        double chroma;
        double limit;
        double expected;
    };
    const double f = 3.0;
    const Row rows[] = {
        {"mode 0 ignores chroma", 0, 0.0, 40.0, f},
        {"mode 1 at the limit", 1, 40.0, 40.0, 1 + (f - 1) * (1 - std::exp(-2.0))},
        {"mode 1 beyond the limit", 1, 80.0, 40.0, 1 + (f - 1) * (1 - std::exp(-2.0))},
        {"mode 2 at half", 2, 20.0, 40.0, 1 + (f - 1) * (1 - std::exp(-0.5))},
        {"mode 3 at the limit", 3, 40.0, 40.0, 1 + (f - 1) / 2},
        {"mode 3 at chroma 0", 3, 0.0, 40.0, 1.0},
        {"mode 3 at half", 3, 20.0, 40.0, 1 + (f - 1) * 0.5 / 1.25},
        {"limit 0 means the factor", 3, 20.0, 0.0, f},
        {"negative limit means the factor", 1, 20.0, -5.0, f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhScaleChroma scale;
        scale.SetMode(row.mode, 1);
        scale.SetChromaFactor(f);
        scale.SetChromaLimit(row.limit);
        // The hue of 77 has no influence, because factor and limit are single values here and not
        // curves.
        EXPECT_NEAR(scale.ChromaFactor(row.chroma, 77.0), row.expected, 1e-12);
    }
    // Without a limit curve the limit is 100.
    VhScaleChroma scale;
    scale.SetMode(3, 1);
    scale.SetChromaFactor(f);
    EXPECT_NEAR(scale.ChromaFactor(100.0, 10.0), 1 + (f - 1) / 2, 1e-12);
}

TEST(VhScaleChromaTest, CurvesAreReadOverHue)
{
    // Curve values are spread evenly from hue 0 to 360, both ends included, and read linearly in
    // between. Three values sit at 0, 180 and 360, so hue 90 reads (1 + 3) / 2 = 2. A scaler
    // without any setting has factor 1.
    VhScaleChroma scale;
    EXPECT_EQ(scale.ChromaFactor(50.0, 123.0), 1.0);
    scale.SetChromaFactorCurve(VhVector(3, 0, 1.0, 3.0, 1.0));
    EXPECT_NEAR(scale.ChromaFactor(50.0, 90.0), 2.0, 1e-12);
    EXPECT_NEAR(scale.ChromaFactor(50.0, 180.0), 3.0, 1e-12);
    EXPECT_NEAR(scale.ChromaFactor(50.0, 360.0), 1.0, 1e-12);
    scale.SetMode(3, 1);
    // Two values sit at hue 0 and 360, which puts the limit at hue 180 halfway between 20 and 60.
    scale.SetChromaLimitCurve(VhVector(2, 0, 20.0, 60.0));
    // Hue 180: factor 3, limit 40, chroma 40 is at the limit.
    EXPECT_NEAR(scale.ChromaFactor(40.0, 180.0), 2.0, 1e-12);

    // In Lab the hue comes from a and b: (0, 40) lies at 90 degrees, factor 2.
    VhScaleChroma lab;
    lab.SetChromaFactorCurve(VhVector(3, 0, 1.0, 3.0, 1.0));
    const VhVector out = lab.Apply(VhVector(3, VhColorTypeLab, 50.0, 0.0, 40.0));
    EXPECT_NEAR(out.GetValue(1), 0.0, 1e-12);
    EXPECT_NEAR(out.GetValue(2), 80.0, 1e-12);
    // (0, -40) lies at 270 degrees, factor 2 as well.
    EXPECT_NEAR(lab.Apply(VhVector(3, VhColorTypeLab, 50.0, 0.0, -40.0)).GetValue(2), -80.0, 1e-12);
}

TEST(VhScaleChromaTest, FactorOneOnlyConverts)
{
    // The RGB entry makes sure that the input is converted from its own type and not taken for
    // Lab.
    const VhVector colors[] = {
        VhVector(3, VhColorTypeLab, 52.0, 31.0, -17.0),
        VhVector(3, VhColorTypeLab, 80.0, -20.0, 60.0),
        VhVector(3, VhColorTypeRGB, 40.0, 200.0, 90.0),
    };
    for (const VhColorType type : kChromaTypes)
    {
        SCOPED_TRACE(VhColorTypeName(type).CStr());
        VhScaleChroma scale;
        scale.SetColorType(type);
        scale.SetChromaFactor(1.0);
        EXPECT_EQ(scale.GetDstType(0), type);
        for (const VhVector& color : colors)
        {
            const VhVector expected = VhConvertColor(type, color);
            const VhVector out = scale.Apply(color);
            EXPECT_EQ(out.GetType(), type);
            ASSERT_EQ(out.GetSize(), 3);
            for (int32_t i = 0; i < 3; ++i)
                EXPECT_NEAR(out.GetValue(i), expected.GetValue(i), 1e-12);
        }
    }
}

TEST(VhScaleChromaTest, LChAgreesWithLittleCMS)
{
    struct Row
    {
        const char* name;
        double l, a, b;
        double factor;
    };
    // Hues are compared in the range 0 to 360: red has b = -17 and lands near 331 degrees, the
    // third quadrant near 191. Blue has chroma 46.10, which the factor 1.5 raises to 69.15.
    const Row rows[] = {
        {"red", 52.0, 31.0, -17.0, 1.0},  {"yellow-green", 80.0, -20.0, 60.0, 1.0},
        {"blue", 30.0, 10.0, -45.0, 1.5}, {"third quadrant", 60.0, -25.0, -5.0, 0.4},
        {"gray", 50.0, 0.0, 0.0, 1.5},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhScaleChroma scale;
        scale.SetColorType(VhColorTypeLCh);
        scale.SetChromaFactor(row.factor);
        const VhVector out = scale.Apply(VhVector(3, VhColorTypeLab, row.l, row.a, row.b));
        const cmsCIELab lab = {row.l, row.a, row.b};
        cmsCIELCh lch;
        cmsLab2LCh(&lch, &lab);
        EXPECT_NEAR(out.GetValue(0), lch.L, 1e-9);
        EXPECT_NEAR(out.GetValue(1), row.factor * lch.C, 1e-9);
        // A gray has no direction in the a, b plane, so its hue is arbitrary and is left out.
        if (lch.C > 0.0)
        {
            EXPECT_NEAR(out.GetValue(2), lch.h, 1e-9);
        }
    }
}

TEST(VhScaleChromaTest, ScalesTheChromaChannelsOfEachType)
{
    const VhVector color(3, VhColorTypeLab, 62.0, 24.0, 33.0);
    for (const VhColorType type : kChromaTypes)
    {
        SCOPED_TRACE(VhColorTypeName(type).CStr());
        VhScaleChroma scale;
        scale.SetColorType(type);
        scale.SetChromaFactor(0.5);
        const VhVector before = VhConvertColor(type, color);
        const VhVector out = scale.Apply(color);
        const int32_t chroma = ChromaChannel(type);
        for (int32_t i = 0; i < 3; ++i)
        {
            // With -1 the channels 1 and 2 are halved together, which keeps the hue; otherwise one
            // channel is halved and the other two must come through unchanged.
            const bool scaled = chroma < 0 ? i > 0 : i == chroma;
            EXPECT_NEAR(out.GetValue(i), (scaled ? 0.5 : 1.0) * before.GetValue(i), 1e-12)
                << "channel " << i;
        }
    }
}

TEST(VhScaleChromaTest, RefusesOtherTypesAndModes)
{
    VhScaleChroma scale;
    EXPECT_EQ(VhErrorCodeOf([&] { scale.SetColorType(VhColorTypeXYZ); }), VhWrongDataType);
    EXPECT_EQ(VhErrorCodeOf([&] { scale.SetColorType(VhColorTypeJCh); }), VhWrongDataType);
    EXPECT_EQ(scale.GetSrcType(), VhColorTypeLab);
    EXPECT_EQ(VhErrorCodeOf([&] { scale.SetMode(4, 1); }), VhArgErr);
    EXPECT_EQ(VhErrorCodeOf([&] { scale.SetMode(-1, 1); }), VhArgErr);
    // The refused mode left mode 0 in place.
    scale.SetChromaFactor(2.0);
    // Chroma 0 tells the modes apart: mode 0 gives the whole factor of 2 there, while a fading
    // mode such as 3 would give 1.
    EXPECT_EQ(scale.ChromaFactor(0.0, 0.0), 2.0);
    EXPECT_NE(scale.CastTo("VhScaleChroma"), nullptr);
}
} // namespace
