#include "VhError.h"
#include "VhTestSupport.h"
#include "VhTestVector.h"
#include "VhToneCurves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// The Bezier x coordinate at t for control x coordinates c1 and c2.
double BezierX(double t, double c1, double c2)
{
    const double s = 1.0 - t;
    return 3 * t * s * s * c1 + 3 * t * t * s * c2 + t * t * t;
}
} // namespace

TEST(VhUnitBezierCurve, EqualSlopesOfOneGiveTheIdentity)
{
    for (double h : {0.1, 0.33, 0.5, 0.9})
    {
        SCOPED_TRACE(h);
        VhUnitBezierCurve curve;
        curve.SetFromSlopes(1, 1, h);
        for (double x : {-0.5, 0.0, 0.2, 0.5, 0.77, 1.0, 1.4})
            EXPECT_NEAR(curve.Evaluate(x), x, 1e-9) << "x = " << x;
    }
}

TEST(VhUnitBezierCurve, SlopesAtTheEnds)
{
    struct Row
    {
        const char* name;
        double a;
        double b;
    };
    const Row rows[] = {{"gentle", 0.5, 0.25}, {"steep", 3.0, 2.0}, {"mixed", 0.2, 4.0}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhUnitBezierCurve curve;
        curve.SetFromSlopes(row.a, row.b, 0.4);
        const double d = 1e-6;
        EXPECT_NEAR(curve.Evaluate(0.0), 0.0, 1e-12);
        EXPECT_NEAR(curve.Evaluate(1.0), 1.0, 1e-12);
        EXPECT_NEAR(curve.Evaluate(d) / d, row.a, 1e-3);
        EXPECT_NEAR((1.0 - curve.Evaluate(1.0 - d)) / d, row.b, 1e-3);
        // Outside 0..1 the curve goes on along its end tangents.
        EXPECT_NEAR(curve.Evaluate(-0.5), -0.5 * row.a, 1e-12);
        EXPECT_NEAR(curve.Evaluate(1.5), 1.0 + 0.5 * row.b, 1e-12);
    }
}

TEST(VhUnitBezierCurve, UnsetCurveFails)
{
    VhUnitBezierCurve curve;
    EXPECT_EQ(VhErrorCodeOf([&] { curve.Evaluate(0.5); }), VhIndexError);
    EXPECT_EQ(VhErrorCodeOf([&] { curve.ValueAt(-1); }), VhIndexError);
    VhGainCurve gain;
    EXPECT_EQ(gain.GainAt(0.5), 1.0);
}

TEST(VhSolveBezierParameter, FindsTheParameterOfX)
{
    struct Row
    {
        const char* name;
        double c1;
        double c2;
    };
    const Row rows[] = {
        {"straight", 1 / 3.0, 2 / 3.0}, {"bent", 0.1, 0.95}, {"flat middle", 0.8, 0.2}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        for (double x : {0.01, 0.25, 0.5, 0.8, 0.99})
        {
            const double t = VhSolveBezierParameter(x, row.c1, row.c2);
            EXPECT_GE(t, 0.0);
            EXPECT_LE(t, 1.0);
            EXPECT_NEAR(BezierX(t, row.c1, row.c2), x, 1e-9) << "x = " << x;
        }
    }
    EXPECT_EQ(VhSolveBezierParameter(2.0, 1 / 3.0, 2 / 3.0), 1.0);
}

TEST(VhSpanBezierCurve, StretchesBetweenItsPoints)
{
    VhSpanBezierCurve line;
    // Controls on the straight line: a linear map from (10, 20) to (20, 40).
    line.SetPoints(VhTestVector({10, 20}), VhTestVector({20, 40}), VhTestVector({13, 26}),
                   VhTestVector({17, 34}));
    EXPECT_NEAR(line.Evaluate(15), 30, 1e-9);
    EXPECT_NEAR(line.Evaluate(12), 24, 1e-9);
    EXPECT_NEAR(line.Evaluate(10), 20, 1e-12);
    EXPECT_NEAR(line.Evaluate(20), 40, 1e-12);
    EXPECT_NEAR(line.NormalizedParameterAt(15), 0.5, 1e-9);
    VhSpanBezierCurve unset;
    EXPECT_EQ(VhErrorCodeOf([&] { unset.Evaluate(1); }), VhIndexError);
}

TEST(VhGainCurve, Gain)
{
    EXPECT_EQ(VhGainThroughPoint(0.3, 0.3), 1.0);
    VhGainCurve identity;
    identity.SetThroughPoint(0.3, 0.3);
    EXPECT_EQ(identity.GainAt(0), 1.0);

    struct Row
    {
        const char* name;
        double x;
        double y;
    };
    const Row rows[] = {{"lift", 0.3, 0.6}, {"drop", 0.7, 0.2}, {"near the top", 0.9, 0.99}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhGainCurve curve;
        curve.SetThroughPoint(row.x, row.y);
        EXPECT_NEAR(row.x * curve.GainAt(row.x), row.y, 1e-12);
        // F(1) = 1 and the continuation beyond 1 has F(x) = x + g - 1 over g.
        EXPECT_NEAR(curve.GainAt(1.0), 1.0, 1e-12);
        EXPECT_NEAR(2.0 * curve.GainAt(2.0), (2.0 + curve.GetGain() - 1.0) / curve.GetGain(),
                    1e-12);
    }
    EXPECT_EQ(VhGainThroughPoint(-2, -1), 0.5);
    EXPECT_EQ(VhGainThroughPoint(3, 5), 0.5);
    EXPECT_EQ(VhGainThroughPoint(0.5, 2), 1.0);
}

TEST(VhRegularizeSpacing, SortsAndLimitsSpacing)
{
    EXPECT_TRUE(VhVectorsEqual(VhRegularizeSpacing(VhTestVector({0, 1, 2, 3}), 0, 10),
                               VhTestVector({0, 1, 2, 3})));
    EXPECT_TRUE(VhVectorsEqual(VhRegularizeSpacing(VhTestVector({3, 0, 1}), 0, 10),
                               VhTestVector({0, 1, 3})));
    EXPECT_TRUE(VhVectorsEqual(VhRegularizeSpacing(VhTestVector({7}), 0, 10), VhTestVector({7})));
    EXPECT_EQ(VhRegularizeSpacing(VhVector(), 0, 10).GetSize(), 0);

    // The crowded points are pushed apart to the lower limit from the first point.
    const VhVector spaced = VhRegularizeSpacing(VhTestVector({0, 0.1, 0.2, 8}), 1.0, 10.0);
    ASSERT_EQ(spaced.GetSize(), 4);
    EXPECT_EQ(spaced.GetValue(0), 0.0);
    EXPECT_EQ(spaced.GetValue(3), 8.0);
    EXPECT_GE(spaced.GetValue(1) - spaced.GetValue(0), 1.0 - 1e-12);

    VhVector values = VhTestVector({0, 1, 2});
    EXPECT_EQ(VhErrorCodeOf([&] { VhClampSpacing(values, 0, 5, 0, 1); }), VhIndexError);
}

// Each midpoint is clamped to at least first + lower steps, at most first + upper steps, at most
// last - lower steps and at least last - upper steps, in that order, in every span of the
// bisection; the expected values follow that rule by hand.
TEST(VhClampSpacing, EveryClampInEverySpan)
{
    struct Row
    {
        const char* name;
        VhVector values;
        int32_t first;
        int32_t last;
        double lower;
        double upper;
        VhVector expected;
    };
    const Row rows[] = {
        {"lower step from the first", VhTestVector({0, 0.5, 10}), 0, 2, 2, 9,
         VhTestVector({0, 2, 10})},
        {"upper step from the first", VhTestVector({0, 9.5, 10}), 0, 2, 0, 6,
         VhTestVector({0, 6, 10})},
        {"lower step before the last", VhTestVector({0, 9.5, 10}), 0, 2, 2, 20,
         VhTestVector({0, 8, 10})},
        {"upper step before the last", VhTestVector({0, 0.5, 10}), 0, 2, 0, 6,
         VhTestVector({0, 4, 10})},
        {"the lower clamp before the last wins", VhTestVector({0, 5, 10}), 0, 2, 6, 20,
         VhTestVector({0, 4, 10})},
        {"the upper clamp before the last wins", VhTestVector({0, 9, 10}), 0, 2, 0, 3,
         VhTestVector({0, 7, 10})},
        {"a span inside the vector", VhTestVector({9, 0, 0.5, 10, 9}), 1, 3, 2, 9,
         VhTestVector({9, 0, 2, 10, 9})},
        {"both halves of five", VhTestVector({0, 0, 0, 0, 10}), 0, 4, 1, 5,
         VhTestVector({0, 1, 2, 5, 10})},
        {"every span of nine", VhTestVector({0, 0, 0, 0, 0, 0, 0, 0, 16}), 0, 8, 1, 3,
         VhTestVector({0, 1, 2, 3, 4, 7, 10, 13, 16})},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhVector values = row.values;
        VhClampSpacing(values, row.first, row.last, row.lower, row.upper);
        ASSERT_EQ(values.GetSize(), row.expected.GetSize());
        for (int32_t i = 0; i < values.GetSize(); ++i)
            EXPECT_EQ(values.GetValue(i), row.expected.GetValue(i)) << i;
    }
}
