/*
 * Checks a curve object whose kind is given by the size of its value vector: 0 is the identity, 1
 * a gamma exponent, two or more are even samples over 0..1, and -2 to -5 select built-in lightness
 * and sRGB curves. Kind, Curve and Gamma build the curves, and separately written CIE and IEC
 * formulas serve as references. The tests evaluate curves both ways, then invert, resample,
 * compose, fit, and convert them to and from text. Several also check that a refused call leaves
 * the curve as it was.
 */
#include "VhError.h"
#include "VhLinearization.h"
#include "VhTestSupport.h"
#include "VhTestVector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace
{
// The size is the whole message here: Kind(-4) stands for sRGB decoding, Kind(0) for the identity.
VhVector Kind(int32_t size)
{
    return VhVector(size);
}

// SetValues takes bad kinds without complaint; the error comes when the curve is used.
VhCurveLinearization Curve(const VhVector& values)
{
    VhCurveLinearization curve;
    curve.SetValues(values);
    return curve;
}

// The argument is a curve code, not always an exponent: a positive one becomes a gamma, while -1
// becomes a vector of size -1.
VhCurveLinearization Gamma(double e)
{
    VhCurveLinearization curve;
    curve.SetCurveCode(e);
    return curve;
}

// CIE lightness and luminance with the exact constants (epsilon 216/24389, kappa 24389/27), on
// the 0..1 scale.
double CIELightness(double y)
{
    const double epsilon = 216.0 / 24389.0;
    const double kappa = 24389.0 / 27.0;
    // The two branches meet at y = epsilon, where both give a lightness of 8, or 0.08 after the
    // division by 100.
    return (y > epsilon ? 116.0 * std::cbrt(y) - 16.0 : kappa * y) / 100.0;
}

// The inverse of CIELightness, with the branch at lightness 8. For l = 0.5 it gives (66 / 116)^3 =
// 0.1842.
double CIELuminance(double l)
{
    const double kappa = 24389.0 / 27.0;
    const double lightness = 100.0 * l;
    if (lightness > 8.0) return std::pow((lightness + 16.0) / 116.0, 3.0);
    return lightness / kappa;
}

// IEC 61966-2-1.
double IECDecode(double v)
{
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

// The inverse of IECDecode; its knee 0.0031308 times 12.92 is 0.04045, the knee of the other
// direction.
double IECEncode(double v)
{
    return v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
}

// Sampled on [0, 1] at 0.001 steps, leaving out a window around the knee.
void ExpectMatchesAwayFromKnee(const VhCurveLinearization& curve,
                               const std::function<double(double)>& oracle, double kneeLow,
                               double kneeHigh, bool inverse)
{
    // Inside the window the curve and the reference may be on different branches, so those points
    // are skipped. With inverse set, a curve is read backwards and can be held against the formula
    // of its partner. A failing ASSERT leaves this helper only, and the calling test goes on.
    for (int32_t i = 0; i <= 1000; ++i)
    {
        const double x = i / 1000.0;
        if (x >= kneeLow && x <= kneeHigh) continue;
        const double y = inverse ? curve.InverseEvaluate(x) : curve.Evaluate(x);
        ASSERT_NEAR(y, oracle(x), 1e-12) << "x = " << x;
    }
}
} // namespace

TEST(VhCurveLinearization, KindsBySize)
{
    struct Row
    {
        const char* name;
        VhVector values;
        double x;
        double y;
        double tolerance;
    };
    // Three samples stand at 0, 0.5 and 1, so x = 0.75 is half way between 0.2 and 1.0 and gives
    // 0.6. Beyond 0..1 a sampled curve holds its end value, while the identity and gamma curves go
    // on, a gamma with the sign of its input: -0.5 squared becomes -0.25.
    const Row rows[] = {
        {"identity", VhVector(), 0.3, 0.3, 0},
        {"identity outside 0..1", VhVector(), -2.5, -2.5, 0},
        {"gamma 2.2", VhTestVector({2.2}), 0.5, std::pow(0.5, 2.2), 1e-15},
        {"gamma 1", VhTestVector({1.0}), -0.7, -0.7, 0},
        {"gamma 2 keeps the sign", VhTestVector({2.0}), -0.5, -0.25, 0},
        {"gamma 3 of a negative value", VhTestVector({3.0}), -0.5, -0.125, 1e-15},
        {"sampled", VhTestVector({0.0, 0.2, 1.0}), 0.75, 0.6, 1e-15},
        {"sampled below 0", VhTestVector({0.1, 0.2, 1.0}), -1, 0.1, 0},
        {"sampled above 1", VhTestVector({0.1, 0.2, 0.9}), 3, 0.9, 0},
        {"sRGB decoding at 0.5", Kind(-4), 0.5, 0.214041140482232, 1e-12},
        {"sRGB encoding linear part", Kind(-5), 0.002, 0.02584, 1e-15},
        {"lightness of full luminance", Kind(-3), 1.0, 1.0, 1e-15},
        {"luminance of lightness 50", Kind(-2), 0.5, 0.18418651851244416, 1e-12},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(Curve(row.values).Evaluate(row.x), row.y, row.tolerance);
    }
}

TEST(VhCurveLinearization, InverseBySize)
{
    struct Row
    {
        const char* name;
        VhVector values;
        double y;
        double x;
        double tolerance;
    };
    // In the sampled row 0.6 is half way from 0.2 to 1.0, hence x = 0.5 + 0.25. A value above the
    // last sample gives 1.
    const Row rows[] = {
        {"identity", VhVector(), 0.3, 0.3, 0},
        {"gamma 2", VhTestVector({2.0}), 0.25, 0.5, 0},
        {"gamma 2 of a negative value", VhTestVector({2.0}), -0.25, -0.5, 0},
        {"gamma 2.2", VhTestVector({2.2}), std::pow(0.5, 2.2), 0.5, 1e-15},
        {"gamma 3 of a negative value", VhTestVector({3.0}), -0.125, -0.5, 1e-15},
        {"sampled", VhTestVector({0.0, 0.2, 1.0}), 0.6, 0.75, 1e-15},
        {"sampled beyond the top", VhTestVector({0.0, 0.2, 0.9}), 0.95, 1.0, 0},
        {"sRGB decoding", Kind(-4), 0.214041140482232, 0.5, 1e-12},
        {"lightness", Kind(-3), 0.5, 0.18418651851244416, 1e-12},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(Curve(row.values).InverseEvaluate(row.y), row.x, row.tolerance);
    }
}

TEST(VhCurveLinearization, BuiltInCurvesAgainstIndependentFormulas)
{
    // The knees of the built-in curves are 0.03928 and 0.00304; the standards use 0.04045 and
    // 0.0031308. Lightness and luminance share the CIE knee.
    SCOPED_TRACE("sRGB decoding");
    // The window holds both knees, 0.03928 and 0.04045. Kinds -4 and -5 are inverses of each
    // other, so one decoding formula checks the first forwards and the second backwards.
    ExpectMatchesAwayFromKnee(Curve(Kind(-4)), IECDecode, 0.039, 0.041, false);
    ExpectMatchesAwayFromKnee(Curve(Kind(-5)), IECDecode, 0.039, 0.041, true);
    SCOPED_TRACE("sRGB encoding");
    ExpectMatchesAwayFromKnee(Curve(Kind(-5)), IECEncode, 0.003, 0.0032, false);
    ExpectMatchesAwayFromKnee(Curve(Kind(-4)), IECEncode, 0.003, 0.0032, true);
    SCOPED_TRACE("luminance to lightness");
    ExpectMatchesAwayFromKnee(Curve(Kind(-3)), CIELightness, 0.008, 0.01, false);
    ExpectMatchesAwayFromKnee(Curve(Kind(-2)), CIELightness, 0.008, 0.01, true);
    SCOPED_TRACE("lightness to luminance");
    // The knee on the lightness side is 8 of 100, so the window lies around 0.08.
    ExpectMatchesAwayFromKnee(Curve(Kind(-2)), CIELuminance, 0.079, 0.081, false);
    ExpectMatchesAwayFromKnee(Curve(Kind(-3)), CIELuminance, 0.079, 0.081, true);
}

TEST(VhCurveLinearization, BadKindsFail)
{
    struct Row
    {
        const char* name;
        VhVector values;
    };
    // The negative sizes on either side of the built-in range -5 to -2, and exponents that are not
    // above zero.
    const Row rows[] = {
        {"size -1", Kind(-1)},     {"size -6", Kind(-6)},     {"gamma 0", VhTestVector({0.0})},
        {"gamma -2", VhTestVector({-2.0})}, {"gamma NaN", VhTestVector({NAN})},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhCurveLinearization curve = Curve(row.values);
        EXPECT_EQ(VhErrorCodeOf([&] { curve.Evaluate(0.5); }), VhArgErr);
        EXPECT_EQ(VhErrorCodeOf([&] { curve.InverseEvaluate(0.5); }), VhArgErr);
        EXPECT_EQ(VhErrorCodeOf([&] { curve.Invert(); }), VhArgErr);
        EXPECT_EQ(VhErrorCodeOf([&] { curve.Resample(8); }), VhArgErr);
        // The two questions answer false for a bad kind where the other calls fail.
        EXPECT_FALSE(curve.IsIdentity(-1));
        EXPECT_FALSE(curve.IsGamma());
    }
}

TEST(VhCurveLinearization, CurveCodes)
{
    struct Row
    {
        const char* name;
        double code;
        int32_t size;
    };
    // A code of zero or below is rounded to a whole number and becomes the size, with 0 standing
    // for -2. Very low codes stop at -1000, which keeps the size within the range of an integer. A
    // positive code is a gamma exponent and gives size 1.
    const Row rows[] = {
        {"0 is lightness to luminance", 0, -2},
        {"-2", -2, -2},
        {"-3", -3, -3},
        {"-4", -4, -4},
        {"-5", -5, -5},
        {"-2.4 rounds to -2", -2.4, -2},
        {"-4.6 rounds to -5", -4.6, -5},
        {"-1", -1, -1},
        {"far below", -1e300, -1000},
        {"gamma", 2.2, 1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhCurveLinearization curve;
        curve.SetCurveCode(row.code);
        EXPECT_EQ(curve.GetValues().GetSize(), row.size);
    }
    EXPECT_TRUE(Gamma(2.2).IsGamma());
    EXPECT_EQ(Gamma(2.2).GetValues().GetValue(0), 2.2);
    // The code -1 can be set, since it selects a size; evaluating is what fails. NaN is refused
    // when it is set.
    VhCurveLinearization minusOne = Gamma(-1);
    EXPECT_EQ(VhErrorCodeOf([&] { minusOne.Evaluate(0.5); }), VhArgErr);
    VhCurveLinearization curve;
    EXPECT_EQ(VhErrorCodeOf([&] { curve.SetCurveCode(NAN); }), VhArgErr);
}

TEST(VhCurveLinearization, GammaThrough)
{
    VhCurveLinearization curve;
    // The exponent e solves 0.5^e = y, which for y = 0.25 gives 2.
    curve.SetGammaThrough(0.25);
    EXPECT_NEAR(curve.GetValues().GetValue(0), 2.0, 1e-15);
    EXPECT_NEAR(curve.Evaluate(0.5), 0.25, 1e-15);
    curve.SetGammaThrough(0.7);
    EXPECT_NEAR(curve.Evaluate(0.5), 0.7, 1e-15);

    // No positive finite exponent takes 0.5 to a value outside the open range 0 to 1; y = 1 would
    // need the exponent 0. After each refusal the curve must still pass through 0.7.
    for (double y : {0.0, 1.0, 1.5, -0.5, double(NAN)})
    {
        SCOPED_TRACE(y);
        EXPECT_EQ(VhErrorCodeOf([&] { curve.SetGammaThrough(y); }), VhArgErr);
        EXPECT_NEAR(curve.Evaluate(0.5), 0.7, 1e-15);
    }
}

TEST(VhCurveLinearization, Identity)
{
    VhCurveLinearization fresh;
    EXPECT_TRUE(fresh.IsIdentity(-1));
    EXPECT_EQ(fresh.Evaluate(0.42), 0.42);
    EXPECT_EQ(fresh.InverseEvaluate(0.42), 0.42);

    struct Row
    {
        const char* name;
        VhVector values;
        bool identity;
    };
    // With -1 as the argument small deviations still pass: 5e-9 in the exponent or 1e-9 in a
    // sample counts as identity, 0.001 in the exponent does not.
    const Row rows[] = {
        {"gamma 1", VhTestVector({1.0}), true},
        {"gamma near 1", VhTestVector({1.0 + 5e-9}), true},
        {"gamma 1.001", VhTestVector({1.001}), false},
        {"diagonal samples", VhTestVector({0.0, 0.25, 0.5, 0.75, 1.0}), true},
        {"nearly diagonal samples", VhTestVector({0.0, 0.25 + 1e-9, 0.5, 0.75, 1.0}), true},
        {"bent samples", VhTestVector({0.0, 0.3, 0.5, 0.75, 1.0}), false},
        {"sRGB", Kind(-4), false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Curve(row.values).IsIdentity(-1), row.identity);
    }

    VhCurveLinearization srgb = Curve(Kind(-4));
    srgb.SetIdentity();
    EXPECT_EQ(srgb.GetValues().GetSize(), 0);
}

TEST(VhCurveLinearization, Invert)
{
    VhCurveLinearization srgb;
    srgb.SetCurveCode(-4);
    EXPECT_NEAR(srgb.Evaluate(0.5), 0.214, 1e-3);
    EXPECT_FALSE(srgb.IsIdentity(-1));
    // Inverting a built-in curve swaps its code, -4 with -5 and -2 with -3, so no sampling error
    // comes in.
    srgb.Invert();
    EXPECT_EQ(srgb.GetValues().GetSize(), -5);

    struct Row
    {
        const char* name;
        int32_t from;
        int32_t to;
    };
    const Row swaps[] = {{"-2", -2, -3}, {"-3", -3, -2}, {"-5", -5, -4}, {"identity", 0, 0}};
    for (const Row& row : swaps)
    {
        SCOPED_TRACE(row.name);
        VhCurveLinearization curve = Curve(Kind(row.from));
        curve.Invert();
        EXPECT_EQ(curve.GetValues().GetSize(), row.to);
    }

    VhCurveLinearization gamma = Gamma(2.5);
    gamma.Invert();
    // The inverse of a gamma stays a gamma, with the exponent 1 / 2.5.
    EXPECT_NEAR(gamma.GetValues().GetValue(0), 0.4, 1e-15);

    // A sampled curve is inverted on at least 4096 samples and comes back close.
    VhVector samples(17);
    for (int32_t i = 0; i < 17; ++i)
        samples[i] = std::pow(i / 16.0, 1.8);
    VhCurveLinearization sampled = Curve(samples);
    sampled.Invert();
    EXPECT_EQ(sampled.GetValues().GetSize(), 4096);
    // Invert changes the curve in place, so the forward curve is built again from the samples.
    // Applying both must lead back to x.
    for (double x : {0.1, 0.3, 0.5, 0.9})
        EXPECT_NEAR(sampled.Evaluate(Curve(samples).Evaluate(x)), x, 1e-3);
    // This inverts the inverse, which is sampled itself. The comparison is therefore by value, not
    // with the 17 samples.
    sampled.Invert();
    for (double x : {0.1, 0.3, 0.5, 0.9})
        EXPECT_NEAR(sampled.Evaluate(x), Curve(samples).Evaluate(x), 1e-4);
}

TEST(VhCurveLinearization, Resample)
{
    VhCurveLinearization identity;
    // One sample cannot describe an identity curve, whereas a gamma accepts 1 below and stays as
    // it is. A count of 0 leaves the identity alone.
    EXPECT_EQ(VhErrorCodeOf([&] { identity.Resample(1); }), VhArgErr);
    identity.Resample(0);
    EXPECT_EQ(identity.GetValues().GetSize(), 0);

    VhCurveLinearization gamma = Gamma(2.0);
    gamma.Resample(1);
    EXPECT_TRUE(gamma.IsGamma());
    // Five samples stand at 0, 0.25, 0.5, 0.75 and 1 and hold the squares of these positions.
    gamma.Resample(5);
    const VhVector values = gamma.GetValues();
    ASSERT_EQ(values.GetSize(), 5);
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_DOUBLE_EQ(values.GetValue(i), (i / 4.0) * (i / 4.0));
}

TEST(VhCurveLinearization, AppendCurve)
{
    struct Row
    {
        const char* name;
        VhVector own;
        VhVector source;
        int32_t n;
        int32_t size;
    };
    // own is applied first and source to its result, whatever order the names suggest. With n = 0
    // the size is the larger sample count of the two if that is at least 3, otherwise 256: 3 and 5
    // samples give 5, two samples and a gamma give 256.
    const Row rows[] = {
        {"identity after gamma", VhVector(), VhTestVector({2.2}), 0, 256},
        {"identity after gamma, 10 points", VhVector(), VhTestVector({2.2}), 10, 10},
        {"identity after samples", VhVector(), VhTestVector({0.0, 0.1, 0.5, 1.0}), 0, 4},
        // Three samples are the fewest a source passes on; a shorter curve gets 256.
        {"identity after three samples", VhVector(), VhTestVector({0.0, 0.3, 1.0}), 0, 3},
        {"identity after two samples", VhVector(), VhTestVector({0.2, 0.9}), 0, 256},
        {"two samples after gamma", VhTestVector({0.1, 0.8}), VhTestVector({2.0}), 0, 256},
        {"samples after more samples", VhTestVector({0.0, 0.5, 1.0}),
         VhTestVector({0.0, 0.1, 0.5, 0.6, 1.0}), 0, 5},
        {"samples after gamma", VhTestVector({0.0, 0.3, 1.0}), VhTestVector({2.0}), 0, 3},
        {"sRGB after gamma", Kind(-4), VhTestVector({2.0}), 0, 256},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const VhCurveLinearization inner = Curve(row.own);
        const VhCurveLinearization outer = Curve(row.source);
        // AppendCurve overwrites its object, so inner is kept apart to compute the expected
        // values.
        VhCurveLinearization composed = inner;
        composed.AppendCurve(outer, row.n);
        const VhVector values = composed.GetValues();
        ASSERT_EQ(values.GetSize(), row.size);
        // Every sample is the outer curve of the inner curve at the sample position.
        for (int32_t i = 0; i < row.size; ++i)
        {
            const double x = static_cast<double>(i) / (row.size - 1);
            EXPECT_NEAR(values.GetValue(i), outer.Evaluate(inner.Evaluate(x)), 1e-15);
        }
    }

    // Composing a curve with itself.
    VhCurveLinearization square = Curve(VhTestVector({0.0, 0.25, 1.0}));
    // The curve is both target and source, so its old samples must last until the new ones are
    // computed. At 0.5 it gives 0.25, and at 0.25 it is half way between 0 and 0.25, hence 0.125.
    square.AppendCurve(square, 0);
    EXPECT_TRUE(VhVectorsEqual(square.GetValues(), VhTestVector({0.0, 0.125, 1.0})));

    VhCurveLinearization bad = Curve(Kind(-1));
    // The call must fail and leave the bad kind in place instead of half a result.
    EXPECT_EQ(VhErrorCodeOf([&] { bad.AppendCurve(Gamma(2), 0); }), VhArgErr);
    EXPECT_EQ(bad.GetValues().GetSize(), -1);
}

TEST(VhCurveLinearization, FitLinearAndFitWithTwoPoints)
{
    VhCurveLinearization linear;
    linear.FitLinear(VhTestVector({0.0, 0.5, 1.0}), VhTestVector({0.0, 0.8, 1.2}), 5);
    const VhVector values = linear.GetValues();
    ASSERT_EQ(values.GetSize(), 5);
    // The line through the last two points gives 1.0 at x = 0.75 and 1.2 at x = 1, which is
    // clipped to 1.
    const double expected[] = {0.0, 0.4, 0.8, 1.0, 1.0};
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_NEAR(values.GetValue(i), expected[i], 1e-15);

    const VhVector x = VhTestVector({0.2, 0.9});
    const VhVector y = VhTestVector({0.1, 0.7});
    // With two points the method makes no difference: even 9 gives the straight line, though
    // methods outside 0..3 are refused for longer data further down.
    for (int32_t method : {0, 1, 2, 3, 9})
    {
        SCOPED_TRACE(method);
        VhCurveLinearization a;
        VhCurveLinearization b;
        a.Fit(x, y, method, 11);
        b.FitLinear(x, y, 11);
        EXPECT_TRUE(VhVectorsEqual(a.GetValues(), b.GetValues()));
    }
}

TEST(VhCurveLinearization, FitPowerAndParabolaFollowTheirModels)
{
    VhVector x(9);
    VhVector power(9);
    VhVector square(9);
    for (int32_t i = 0; i < 9; ++i)
    {
        x[i] = i / 8.0;
        power[i] = 0.8 * std::pow(x[i], 1.8);
        square[i] = x[i] * x[i];
    }

    // A pure power curve has one exponent everywhere; the scale is the largest value.
    VhCurveLinearization fitted;
    fitted.FitPower(x, power, 33);
    ASSERT_EQ(fitted.GetValues().GetSize(), 33);
    for (int32_t i = 0; i < 33; ++i)
    {
        const double t = i / 32.0;
        EXPECT_NEAR(fitted.GetValues().GetValue(i), 0.8 * std::pow(t, 1.8), 1e-12);
    }

    VhCurveLinearization uniform;
    // FitUniform gets no positions and takes the nine values as evenly spaced over 0..1. That is
    // how x was filled, so both fits must agree.
    uniform.FitUniform(power, 33);
    EXPECT_TRUE(VhVectorsEqual(uniform.GetValues(), fitted.GetValues()));

    // y = x^2 is the line to the top minus the parabola t - t^2.
    VhCurveLinearization parabola;
    parabola.FitParabola(x, square, 17);
    for (int32_t i = 0; i < 17; ++i)
        EXPECT_NEAR(parabola.GetValues().GetValue(i), (i / 16.0) * (i / 16.0), 1e-12);

    struct Row
    {
        const char* name;
        VhVector x;
        VhVector y;
        int32_t count;
        int32_t code;
    };
    // In the first row each x is 0 or 1, where a power of x has the same value for any positive
    // exponent, so nothing determines the fit.
    const Row rows[] = {
        {"no point inside", VhTestVector({0.0, 0.0, 1.0, 1.0}),
         VhTestVector({0.0, 0.1, 0.9, 1.0}), 9, VhArgErr},
        {"x and y of different sizes", VhTestVector({0.0, 0.5, 1.0}),
         VhTestVector({0.0, 1.0}), 9, VhDimMismatch},
        {"one sample", VhTestVector({0.0, 0.5, 1.0}), VhTestVector({0.0, 0.3, 1.0}), 1,
         VhArgErr},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // The exponent 3 serves as a marker: it must still be there after both fits have failed.
        VhCurveLinearization curve = Gamma(3.0);
        EXPECT_EQ(VhErrorCodeOf([&] { curve.FitPower(row.x, row.y, row.count); }), row.code);
        EXPECT_EQ(VhErrorCodeOf([&] { curve.FitParabola(row.x, row.y, row.count); }), row.code);
        EXPECT_EQ(curve.GetValues().GetValue(0), 3.0);
    }

    VhCurveLinearization zero;
    // All values are zero, so the largest of them cannot serve as the scale.
    EXPECT_EQ(VhErrorCodeOf([&] { zero.FitPower(x, VhVector(9), 9); }), VhArgErr);
    // Two points or fewer are taken as the samples themselves.
    zero.FitPower(VhTestVector({0.2, 0.9}), VhTestVector({0.3, 0.6}), 9);
    EXPECT_TRUE(VhVectorsEqual(zero.GetValues(), VhTestVector({0.3, 0.6})));
}

TEST(VhCurveLinearization, SplineFitsOfStraightAndCurvedData)
{
    VhVector x(9);
    VhVector line(9);
    VhVector curved(9);
    for (int32_t i = 0; i < 9; ++i)
    {
        x[i] = i / 8.0;
        line[i] = x[i];
        curved[i] = std::pow(x[i], 2.2);
    }
    struct Row
    {
        int32_t method;
        double curvedTolerance;
    };
    // The straight line has to come back as the identity with all four methods. The tolerances
    // apply to the bent data, and method 1 is allowed four times the error of the others.
    const Row rows[] = {{0, 5e-3}, {1, 2e-2}, {2, 5e-3}, {3, 5e-3}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.method);
        VhCurveLinearization straight;
        straight.Fit(x, line, row.method, 65);
        EXPECT_TRUE(straight.IsIdentity(-1));

        VhCurveLinearization bent;
        bent.Fit(x, curved, row.method, 65);
        for (int32_t i = 0; i <= 64; ++i)
            EXPECT_NEAR(bent.GetValues().GetValue(i), std::pow(i / 64.0, 2.2), row.curvedTolerance);
    }
    VhCurveLinearization curve;
    // With nine points the method matters, and 4 and -1 lie just outside the range.
    EXPECT_EQ(VhErrorCodeOf([&] { curve.Fit(x, curved, 4, 65); }), VhArgErr);
    EXPECT_EQ(VhErrorCodeOf([&] { curve.Fit(x, curved, -1, 65); }), VhArgErr);
}

TEST(VhCurveLinearization, ICCParametric)
{
    VhCurveLinearization curve;
    // The order is exponent, factor, offset, slope of the linear part, and knee. These are the
    // numbers of IECDecode, with the division by 1.055 written as a factor and an offset.
    const VhVector srgb = VhTestVector({2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045});
    curve.SetICCParametric(3, srgb, 1024);
    ASSERT_EQ(curve.GetValues().GetSize(), 1024);
    for (int32_t i = 0; i < 1024; ++i)
        EXPECT_NEAR(curve.GetValues().GetValue(i), IECDecode(i / 1023.0), 1e-14);

    // The offset lifts the top above 1: clipped.
    curve.SetICCParametric(2, VhTestVector({1.0, 1.0, 0.0, 0.2}), 3);
    // The curve is x + 0.2 at 0, 0.5 and 1, so the last sample would be 1.2.
    EXPECT_TRUE(VhVectorsEqual(curve.GetValues(), VhTestVector({0.2, 0.7, 1.0})));

    // Function type 5 and a parameter list too short for type 3 fail with different codes. Neither
    // may disturb the three samples set before, as the last check shows.
    EXPECT_EQ(VhErrorCodeOf([&] { curve.SetICCParametric(5, srgb, 16); }), VhArgErr);
    EXPECT_EQ(VhErrorCodeOf([&] { curve.SetICCParametric(3, VhTestVector({2.4}), 16); }),
              VhIndexError);
    EXPECT_TRUE(VhVectorsEqual(curve.GetValues(), VhTestVector({0.2, 0.7, 1.0})));
}

TEST(VhCurveLinearization, FitAlongRamp)
{
    // Squares the first channel: along the ramp from 0 to 1 the image moves as t^2.
    class Squaring : public VhTrafo
    {
    public:
        VhVector Apply(const VhVector& in) override
        {
            VhVector out(in);
            // The copy may share its values with in, so it gets its own before the write;
            // otherwise the caller's ramp point could change.
            out.Unshare();
            out[0] = in.GetValue(0) * in.GetValue(0);
            return out;
        }
    };
    Squaring squaring;
    VhCurveLinearization curve;
    // The second channel stays at 0.5 and adds no movement. With both trailing arguments 0 the
    // curve gets 256 samples.
    curve.FitAlongRamp(&squaring, VhTestVector({0.0, 0.5}), VhTestVector({1.0, 0.5}), 0, 0);
    ASSERT_EQ(curve.GetValues().GetSize(), 256);
    for (int32_t i = 0; i < 256; ++i)
        EXPECT_NEAR(curve.GetValues().GetValue(i), (i / 255.0) * (i / 255.0), 1e-5);

    VhTrafo identity;
    // The ramp starts away from 0 and its channels cover different ranges. The curve records the
    // share of the way covered, so an unchanged ramp still gives the identity.
    curve.FitAlongRamp(&identity, VhTestVector({0.2, 0.0}), VhTestVector({0.8, 1.0}), 2,
                       33);
    EXPECT_TRUE(curve.IsIdentity(-1));

    class Constant : public VhTrafo
    {
    public:
        VhVector Apply(const VhVector&) override { return VhTestVector({1.0, 2.0}); }
    };
    // The image of the ramp stays at one point, so there is no total movement to measure the steps
    // against.
    Constant constant;
    EXPECT_EQ(VhErrorCodeOf(
                  [&] {
                      curve.FitAlongRamp(&constant, VhTestVector({0.0}),
                                         VhTestVector({1.0}), 0, 0);
                  }),
              VhArgErr);
    EXPECT_EQ(VhErrorCodeOf(
                  [&] {
                      curve.FitAlongRamp(nullptr, VhTestVector({0.0}), VhTestVector({1.0}),
                                         0, 0);
                  }),
              VhArgErr);
}

TEST(VhCurveLinearization, Text)
{
    VhCurveLinearization curve = Curve(VhTestVector({0.0, 0.25, 1.0}));
    // Without a format the values get six decimals with single spaces between them. A given format
    // is applied to each value as it stands, so its leading space also comes before the first.
    EXPECT_EQ(curve.ToText(nullptr), "0.000000 0.250000 1.000000");
    EXPECT_EQ(curve.ToText(" %4.2f"), " 0.00 0.25 1.00");

    VhCurveLinearization read;
    read.FromText(" 0.00 0.25 1.00");
    EXPECT_TRUE(VhVectorsEqual(read.GetValues(), VhTestVector({0.0, 0.25, 1.0})));
    // Reading stops at the first word that is not a number, so the 1 after it is lost.
    read.FromText("0.5 0.75 end 1");
    EXPECT_TRUE(VhVectorsEqual(read.GetValues(), VhTestVector({0.5, 0.75})));
    // The count of numbers read decides the kind, as with SetValues: one is a gamma, none the
    // identity.
    read.FromText("2.2");
    EXPECT_TRUE(read.IsGamma());
    read.FromText("");
    EXPECT_TRUE(read.IsIdentity(-1));
}
