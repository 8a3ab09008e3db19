/*
 * Exercises the free functions that build or reshape the per-channel curves of a
 * VhColorLinearization. Small transforms with a known formula feed the functions that sample a
 * transform, and closed formulas or an independent Bezier solver give the expected curve values.
 * Many tests first put a gamma on a curve, so that a result of identity proves the call replaced
 * it. Others check that a gamma curve outside the call's reach is still a gamma afterwards and was
 * not turned into samples.
 */
#include "VhLinearizationCurveTools.h"

#include "VhColorLinearization.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
// Scales every channel by its own factor on the nominal range; keeps any type it is given.
class ScaleTrafo : public VhTrafo
{
public:
    explicit ScaleTrafo(VhColorType type) : m_Type(type) {}
    int32_t GetSrcDim() const override { return 3; }
    VhColorType GetSrcType() const override { return m_Type; }
    VhVector Apply(const VhVector& in) override
    {
        VhVector out(in);
        out.Unshare();
        // The factors are 0.5, 0.75 and 1.0 for channels 0, 1 and 2, so a curve sampled from the
        // wrong channel gives a different value.
        for (int32_t c = 0; c < 3; ++c)
            out[c] = in.GetValue(c) * (0.5 + 0.25 * c);
        return out;
    }

private:
    VhColorType m_Type;
};

TEST(VhLinearizationCurveToolsTest, SampledCurvesFollowEachChannel)
{
    VhColorLinearization source(VhColorTypeCMYK);
    source.GetCurve(2).SetCurveCode(1.8);
    // Starts without type or channels: the four curves and the CMYK type asserted below have to
    // come from the source.
    VhColorLinearization sampled;
    VhSampleChannelCurves(sampled, &source);
    ASSERT_EQ(sampled.GetCount(), 4);
    EXPECT_EQ(sampled.GetSrcType(), VhColorTypeCMYK);
    // The positions are whole multiples of 1/255. The tolerance of 1e-12 leaves no room for
    // straight-line interpolation of x^1.8 between samples.
    for (int32_t j = 0; j <= 255; j += 15)
    {
        const double x = j / 255.0;
        EXPECT_NEAR(sampled.GetCurve(0).Evaluate(x), x, 1e-12);
        EXPECT_NEAR(sampled.GetCurve(2).Evaluate(x), std::pow(x, 1.8), 1e-12);
    }
}

TEST(VhLinearizationCurveToolsTest, UnknownTypesSampleNormalisedValues)
{
    // Type 0 names no colour space, so there is no nominal range to scale by. The curves are then
    // sampled on 0..1 and the result gets the normalised three-channel type.
    ScaleTrafo scale(0);
    VhColorLinearization sampled;
    VhSampleChannelCurves(sampled, &scale);
    EXPECT_EQ(sampled.GetSrcType(), VhNormColorType(3));
    EXPECT_NEAR(sampled.GetCurve(1).Evaluate(1.0), 0.75, 1e-12);
    EXPECT_NEAR(sampled.GetCurve(2).Evaluate(0.5), 0.5, 1e-12);
}

TEST(VhLinearizationCurveToolsTest, NothingOrTypeChangesLeaveIdentityCurves)
{
    VhColorLinearization sampled(VhColorTypeRGB);
    sampled.GetCurve(0).SetCurveCode(2.0);
    VhSampleChannelCurves(sampled, nullptr);
    EXPECT_TRUE(sampled.IsIdentity(-1));

    // The gamma is set again because the call before has just erased it. The refused call must
    // erase it too: after VhArgErr the curves are identity, not what they were before.
    sampled.GetCurve(0).SetCurveCode(2.0);
    VhDefaultColorTrafo toLab(VhColorTypeRGB, VhColorTypeLab);
    EXPECT_EQ(VhErrorCodeOf([&] { VhSampleChannelCurves(sampled, &toLab); }), VhArgErr);
    EXPECT_TRUE(sampled.IsIdentity(-1));
}

// The curved clip's cubic Bezier shape solved by bisection: an oracle apart from the curve classes.
double BezierShape(double p, double q, double h, double x)
{
    // The first control point lies on the line of slope p through (0, 0), the second on the line
    // of slope q through (1, 1), so p and q are the end slopes. The case split keeps both points
    // inside the unit square: p = 10 with h = 0.9 gives (0.09, 0.9), where x1 = h would need y1 =
    // 9.
    const double x1 = p <= 1.0 ? h : h / p;
    const double y1 = p <= 1.0 ? h * p : h;
    const double x2 = q <= 1.0 ? h : 1.0 - (1.0 - h) / q;
    const double y2 = q <= 1.0 ? 1.0 - q * (1.0 - h) : h;
    // One coordinate of a cubic Bezier curve from 0 to 1 with inner control values a and b. The
    // term for the start point is absent because that point is 0.
    auto cubic = [](double a, double b, double t)
    {
        const double u = 1.0 - t;
        return 3.0 * u * u * t * a + 3.0 * u * t * t * b + t * t * t;
    };
    // Finds the parameter t at which the x coordinate equals x. Bisection works because x never
    // falls as t grows when both control values are within 0..1, and 100 halvings go beyond the
    // resolution of a double.
    double lo = 0.0;
    double hi = 1.0;
    for (int i = 0; i < 100; ++i)
    {
        const double mid = 0.5 * (lo + hi);
        (cubic(x1, x2, mid) < x ? lo : hi) = mid;
    }
    return cubic(y1, y2, 0.5 * (lo + hi));
}

// A single value without a colour type. As a clip bound it is read on the 0..1 scale and holds for
// every channel, whereas a typed CMYK bound gives one percentage per channel.
VhVector One(double value)
{
    return VhVector(1, 0, value, 0.0);
}

// Squares every channel: a path from black to white is passed quadratically.
class SquareTrafo : public VhTrafo
{
public:
    int32_t GetSrcDim() const override { return 3; }
    VhColorType GetSrcType() const override { return VhColorTypeXYZ; }
    VhVector Apply(const VhVector& in) override
    {
        VhVector out(3, VhColorTypeXYZ);
        // Dividing by 100 keeps the end points 0 and 100 where they are, while 50 becomes 25.
        for (int32_t c = 0; c < 3; ++c)
            out[c] = in.GetValue(c) * in.GetValue(c) / 100.0;
        return out;
    }
};

// Sends every colour to the same Lab value, so a path through it has length zero and there is
// nothing to relate distances to.
class ConstantTrafo : public VhTrafo
{
public:
    int32_t GetSrcDim() const override { return 3; }
    VhVector Apply(const VhVector&) override { return VhVector(3, VhColorTypeLab, 50, 0, 0); }
};

TEST(VhLinearizationCurveToolsTest, GammaRampsBecomeRGBCurves)
{
    // Begins as CMYK to show that the call sets type and channel count itself, even when there are
    // no ramps.
    VhColorLinearization curves(VhColorTypeCMYK);
    VhLinearizationFromGamma(curves, nullptr);
    EXPECT_EQ(curves.GetSrcType(), VhColorTypeRGB);
    EXPECT_EQ(curves.GetCount(), 3);
    EXPECT_TRUE(curves.IsIdentity(-1));

    std::vector<std::vector<uint16_t>> ramps(3, std::vector<uint16_t>(256));
    for (int32_t j = 0; j < 256; ++j)
    {
        // 255 * 257 = 65535, so this ramp is exactly linear over the 16-bit range.
        ramps[0][size_t(j)] = uint16_t(j * 257);
        ramps[1][size_t(j)] = uint16_t(std::lround(65535.0 * std::pow(j / 255.0, 2.2)));
        ramps[2][size_t(j)] = 32768;
    }
    VhLinearizationFromGamma(curves, &ramps);
    EXPECT_EQ(curves.GetCurve(0).GetValues().GetSize(), 256);
    // 0.5 falls between entries 127 and 128, hence the wider tolerance. The two checks after it
    // read a stored entry directly and a constant ramp, which have no such error.
    EXPECT_NEAR(curves.GetCurve(0).Evaluate(0.5), 0.5, 1e-3);
    EXPECT_NEAR(curves.GetCurve(1).GetValues().GetValue(128), ramps[1][128] / 65535.0, 1e-15);
    EXPECT_NEAR(curves.GetCurve(2).Evaluate(0.9), 32768 / 65535.0, 1e-12);
}

TEST(VhLinearizationCurveToolsTest, PathResponseFollowsTheImageDistances)
{
    VhCurveLinearization curve;
    curve.SetCurveCode(2.0);
    VhFitPathResponseCurve(curve, nullptr, VhVector(), VhVector(), 0);
    EXPECT_TRUE(curve.IsIdentity(-1));

    SquareTrafo square;
    const VhVector black(3, VhColorTypeXYZ, 0.0, 0.0, 0.0);
    const VhVector white(3, VhColorTypeXYZ, 100.0, 100.0, 100.0);
    // The last argument selects the space for measuring distances, and 0 leaves the image colours
    // in their own XYZ. The point at t has the image 100 t^2 in each channel, so its share of the
    // whole distance is t^2.
    VhFitPathResponseCurve(curve, &square, black, white, 0);
    for (double t : {0.1, 0.25, 0.5, 0.8})
        EXPECT_NEAR(curve.Evaluate(t), t * t, 2e-3) << t;

    // Measured in Lab the same path moves by lightness: L* of t^2 relative to its range.
    VhFitPathResponseCurve(curve, &square, black, white, VhColorTypeLab);
    // The image of t = 0.5 has a relative luminance of 0.25, hence L* = 116 * 0.63 - 16 = 57.1.
    // The curve therefore passes 0.571 here instead of the 0.25 measured in XYZ.
    const double y = 0.25;
    const double l = 116.0 * std::cbrt(y) - 16.0;
    EXPECT_NEAR(curve.Evaluate(0.5), l / 100.0, 2e-3);

    ConstantTrafo constant;
    EXPECT_EQ(VhErrorCodeOf([&] { VhFitPathResponseCurve(curve, &constant, black, white, 0); }),
              VhArgErr);
}

TEST(VhLinearizationCurveToolsTest, ClipCurvesHaveTheirShapes)
{
    struct Row
    {
        const char* name;
        VhVector lo;
        VhVector hi;
        // 0 selects the hard shape, the flags below the soft or curved one.
        int32_t flags;
        double x;
        double expected;
    };
    const double a = 0.1;
    const double b = 0.9;
    // The value of a bound selects the effect. A lower bound above 0 is a floor, and one below 0 a
    // dead zone of that width; an upper bound below 1 is a ceiling, and one above 1 snaps the top
    // to 1, so 1.04 acts from 0.96 on. An empty vector sets no bound. The soft dead zone of 0.1
    // fits a ramp from (0.1, 0) to (0.2, 0.2), which gives 0.1 at 0.15. The curved rows scale the
    // unit shape to the 0.1 wide end piece.
    const Row rows[] = {
        {"hard floor", One(0.05), VhVector(), 0, 0.03, 0.05},
        {"hard floor above it", One(0.05), VhVector(), 0, 0.5, 0.5},
        {"hard dead zone", One(-0.03), VhVector(), 0, 0.02, 0.0},
        {"hard ceiling", VhVector(), One(b), 0, 0.95, b},
        {"hard snap", VhVector(), One(1.04), 0, 0.97, 1.0},
        {"hard snap below it", VhVector(), One(1.04), 0, 0.95, 0.95},
        {"percent floor", VhVector(4, VhColorTypeCMYK, 10, 10, 10, 10), VhVector(), 0, 0.05, a},
        {"soft floor", One(a), VhVector(), VhClipShapeSoft, 0.1, a + 0.05},
        {"soft dead zone", One(-a), VhVector(), VhClipShapeSoft, 0.15, 0.1},
        {"soft ceiling", VhVector(), One(b), VhClipShapeSoft, 1.0, b},
        {"soft snap ramp", VhVector(), One(1.1), VhClipShapeSoft, 0.85, 0.9},
        {"curved floor", One(a), VhVector(), VhClipShapeCurved, 0.05,
         a * BezierShape(10.0, 1.0, 0.9, 0.5)},
        {"curved dead zone", One(-a), VhVector(), VhClipShapeCurved, 0.05,
         a * BezierShape(0.1, 1.0, 0.9, 0.5)},
        {"curved ceiling", VhVector(), One(b), VhClipShapeCurved, 0.95,
         b + (1.0 - b) * BezierShape(1.0, 10.0, 0.1, 0.5)},
        {"curved snap", VhVector(), One(1.1), VhClipShapeCurved, 0.95,
         b + 0.1 * BezierShape(1.0, 0.1, 0.1, 0.5)},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhColorLinearization curves(VhColorTypeCMYK);
        VhCalcClipCurves(curves, row.lo, row.hi, row.flags);
        for (int32_t c = 0; c < 4; ++c)
        {
            const VhCurveLinearization curve = curves.GetCurve(c);
            ASSERT_EQ(curve.GetValues().GetSize(), 1024);
            // Between samples the curve is linear: compare at the sample nearest x.
            const double x = std::round(row.x * 1023.0) / 1023.0;
            // The expected value belongs to row.x, but the curve is read up to half a sample step
            // away: 0.03 moves to 31 / 1023 = 0.0303. The tolerance grows by that distance.
            const double shift = x - row.x;
            EXPECT_NEAR(curve.Evaluate(x), row.expected, 2e-3 + std::fabs(shift)) << c;
        }
    }
    // Bounds of exactly 0 and 1 cut nothing off, so every shape has to leave the diagonal, even
    // though its transition has no width.
    for (int32_t flags : {0, VhClipShapeSoft, VhClipShapeCurved})
    {
        VhColorLinearization curves(VhColorTypeCMYK);
        VhCalcClipCurves(curves, One(0.0), One(1.0), flags);
        for (int32_t j = 0; j <= 20; ++j)
            EXPECT_NEAR(curves.GetCurve(2).Evaluate(j / 20.0), j / 20.0, 1e-12) << flags;
    }
}

TEST(VhLinearizationCurveToolsTest, ClipEndsCanBePinned)
{
    VhColorLinearization curves(VhColorTypeCMY);
    // The keep flags affect just the outermost samples. Samples 1 and 1022 still hold the clipped
    // values, so the curve jumps within a single step at both ends.
    VhCalcClipCurves(curves, One(0.1), One(0.8), VhClipKeepZero | VhClipKeepOne);
    const VhVector values = curves.GetCurve(1).GetValues();
    EXPECT_EQ(values.GetValue(0), 0.0);
    EXPECT_EQ(values.GetValue(1), 0.1);
    EXPECT_EQ(values.GetValue(1022), 0.8);
    EXPECT_EQ(values.GetValue(1023), 1.0);
}

TEST(VhLinearizationCurveToolsTest, RegularizedStepsStayWithinTheSlopes)
{
    VhColorLinearization curves(VhColorTypeCMY);
    // Breaks both limits: 128 steps are flat, and the other 127 rise by 1 / 127, about twice the
    // mean step of 1 / 255. Cutting each step to 0.5 or 1.5 mean steps would add up to 64 + 190.5
    // = 254.5 of them, so reaching 1 at the end also needs the missing half step spread out.
    VhVector steep(256);
    for (int32_t j = 0; j < 256; ++j)
        steep[j] = j < 128 ? 0.0 : (j - 128) / 127.0;
    curves.GetCurve(0).SetValues(steep);
    curves.GetCurve(1).SetCurveCode(2.2);
    VhRegularizeCurveSteps(curves, 0.5, 1.5);
    const VhVector values = curves.GetCurve(0).GetValues();
    const double mean = 1.0 / 255.0;
    for (int32_t j = 1; j < values.GetSize(); ++j)
    {
        EXPECT_GE(values.GetValue(j) - values.GetValue(j - 1), 0.5 * mean - 1e-12) << j;
        EXPECT_LE(values.GetValue(j) - values.GetValue(j - 1), 1.5 * mean + 1e-12) << j;
    }
    EXPECT_NEAR(values.GetValue(0), 0.0, 1e-12);
    EXPECT_NEAR(values.GetValue(255), 1.0, 1e-12);
    // A curve given by a gamma has no sample steps to limit and keeps its form.
    EXPECT_TRUE(curves.GetCurve(1).IsGamma());
}

TEST(VhLinearizationCurveToolsTest, AveragingLeavesOtherChannelsAlone)
{
    VhColorLinearization curves(VhColorTypeCMYK);
    curves.GetCurve(0).SetCurveCode(2.0);
    curves.GetCurve(1).SetCurveCode(0.5);
    curves.GetCurve(3).SetCurveCode(3.0);
    // Both channel numbers are inclusive: 0 to 2 averages three curves, the third still being the
    // identity. That gives (0.25 + 0.707 + 0.5) / 3 = 0.486 at 0.5.
    VhAverageChannelCurves(curves, 0, 2);
    for (double x : {0.2, 0.5, 0.7})
    {
        const double expected = (x * x + std::sqrt(x) + x) / 3.0;
        for (int32_t c = 0; c < 3; ++c)
            EXPECT_NEAR(curves.GetCurve(c).Evaluate(x), expected, 1e-3) << c << " " << x;
        EXPECT_NEAR(curves.GetCurve(3).Evaluate(x), x * x * x, 1e-12);
    }
    EXPECT_TRUE(curves.GetCurve(3).IsGamma());
    // Channel 4 is one past the last CMYK channel.
    EXPECT_EQ(VhErrorCodeOf([&] { VhAverageChannelCurves(curves, 2, 4); }), VhIndexError);
}

TEST(VhLinearizationCurveToolsTest, ToneOffsetsBendTheDiagonal)
{
    struct Row
    {
        const char* name;
        int32_t channel;
        VhVector tones;
        VhVector offsets;
        // y = x + c (x - x^2) through the moved tone.
        double c;
    };
    // An offset d at tone 0.5 gives c = d / 0.25, so 0.15 becomes 0.6 and -0.1 becomes -0.4. The
    // offsets at tones 0 and 1 have no effect, because x - x^2 is zero there.
    const Row rows[] = {
        {"one tone, all channels", -1, One(0.5), One(0.15), 0.6},
        {"three tones, channel 2", 2, VhVector(3, 0, 0.0, 0.5, 1.0), VhVector(3, 0, 0.3, -0.1, 0.2),
         -0.4},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhColorLinearization curves(VhColorTypeCMYK);
        VhSetToneOffsetCurves(curves, row.channel, row.tones, row.offsets);
        for (int32_t c = 0; c < 4; ++c)
            for (double x : {0.1, 0.5, 0.9})
            {
                const bool moved = row.channel < 0 || c == row.channel;
                EXPECT_NEAR(curves.GetCurve(c).Evaluate(x), moved ? x + row.c * (x - x * x) : x,
                            1e-3)
                    << c << " " << x;
            }
    }
    // Two tones cannot be paired with three offsets.
    VhColorLinearization curves(VhColorTypeCMYK);
    EXPECT_EQ(VhErrorCodeOf(
                  [&] {
                      VhSetToneOffsetCurves(curves, -1, VhVector(2, 0, 0.0, 1.0),
                                            VhVector(3, 0, 0.0, 0.1, 0.0));
                  }),
              VhIndexError);
}

TEST(VhLinearizationCurveToolsTest, SmoothingResamplesToTheStrengthsGrid)
{
    struct Row
    {
        const char* name;
        double strength;
        int32_t points;
    };
    const Row rows[] = {
        {"strength 1", 1.0, 2},
        {"strength 0.5", 0.5, 11},
        {"strength 0.25", 0.25, 33},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Zero at every grid point of the expected size, so only that grid flattens it.
        VhVector wave(256);
        const double pi = std::acos(-1.0);
        for (int32_t j = 0; j < 256; ++j)
            wave[j] = 0.5 + 0.4 * std::sin(pi * (row.points - 1) * j / 255.0);
        VhColorLinearization curves(VhColorTypeCMY);
        curves.GetCurve(0).SetValues(wave);
        curves.GetCurve(1).SetValues(wave);
        curves.GetCurve(2).SetCurveCode(2.0);
        VhSmoothLinearizationCurves(curves, row.strength);
        for (int32_t j = 0; j <= 40; ++j)
            EXPECT_NEAR(curves.GetCurve(0).Evaluate(j / 40.0), 0.5, 2e-3) << j;
        // The coarse grid is an intermediate step: the smoothed curve is stored with 256 samples
        // again.
        EXPECT_EQ(curves.GetCurve(0).GetValues().GetSize(), 256);
        EXPECT_TRUE(curves.GetCurve(2).IsGamma());
    }
    // Strength 1 leaves the straight line through the end samples.
    VhColorLinearization curves(VhColorTypeCMY);
    // Runs from 0.1 to 0.8 and sags to 0.1875 at the middle. The straight line through its ends
    // passes 0.45 there.
    VhVector bent(256);
    for (int32_t j = 0; j < 256; ++j)
        bent[j] = 0.1 + 0.7 * std::pow(j / 255.0, 3.0);
    curves.GetCurve(0).SetValues(bent);
    VhSmoothLinearizationCurves(curves, 1.0);
    EXPECT_NEAR(curves.GetCurve(0).Evaluate(0.5), 0.45, 1e-9);
    // Strength 0 must not move the line that the call before has left.
    VhSmoothLinearizationCurves(curves, 0.0);
    EXPECT_NEAR(curves.GetCurve(0).Evaluate(0.5), 0.45, 1e-9);
}
} // namespace
