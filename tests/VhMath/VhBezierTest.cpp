/*
 * Checks a spline of joined cubic Bezier segments, built either directly from points with
 * SetThroughPoints or by Fit, which works towards a tolerance. Point j of n + 1 belongs to the
 * parameter t = j / n, and the helpers measure how far the curve stays from the inner points
 * there. The direct construction meets the end points but may miss the inner ones; Fit reduces
 * that miss and reports by its result whether the tolerance was reached.
 */
#include "VhBezier.h"
#include "VhError.h"
#include "VhMatrixTestTools.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace
{
VhVector At(const VhBezierSpline& spline, double t)
{
    VhVector out;
    spline.Evaluate(out, t);
    return out;
}

// The largest distance from the curve at t = j / n to an inner point j.
double WorstInnerResidual(const VhBezierSpline& spline, const VhMatrix& points)
{
    // n counts the segments, not the points: three points give n = 2 and one inner point, at t =
    // 0.5.
    const int32_t n = points.GetCols() - 1;
    double worst = 0.0;
    for (int32_t j = 1; j < n; ++j)
        worst =
            std::max(worst, At(spline, static_cast<double>(j) / n).Distance(points.GetColumn(j)));
    return worst;
}
} // namespace

TEST(VhBezierSpline, ThroughThreePoints)
{
    const VhMatrix points = Points({{0, 0}, {3, 6}, {6, 0}});
    VhBezierSpline spline;
    spline.SetThroughPoints(points);
    // Neighbouring segments share a control point, so n segments need 3 n + 1 of them: 2 * 3 + 1 =
    // 7.
    ASSERT_EQ(spline.GetControlPoints().GetCols(), 7);
    EXPECT_TRUE(VhVectorsEqual(At(spline, 0), points.GetColumn(0)));
    EXPECT_TRUE(VhVectorsEqual(At(spline, 1), points.GetColumn(2)));
    // The joint lies at (P0 + 4 P1 + P2) / 6.
    const VhVector joint = At(spline, 0.5);
    // x is (0 + 4 * 3 + 6) / 6 = 3 and y is (0 + 4 * 6 + 0) / 6 = 4, so the curve passes below the
    // middle point at height 6.
    EXPECT_NEAR(joint.GetValue(0), 3.0, 1e-12);
    EXPECT_NEAR(joint.GetValue(1), 4.0, 1e-12);

    // A quarter of the way is the middle of the first cubic segment: the Bernstein mix of
    // (0, 0), (1, 2), (2, 4), (3, 4).
    const VhVector quarter = At(spline, 0.25);
    // The weights at the middle of a cubic are 1, 3, 3, 1 over 8, which gives (0 + 3 + 6 + 3) / 8
    // = 1.5.
    EXPECT_NEAR(quarter.GetValue(0), 1.5, 1e-12);
    EXPECT_NEAR(quarter.GetValue(1), (0 + 3 * 2 + 3 * 4 + 4) / 8.0, 1e-12);
}

TEST(VhBezierSpline, FitMeetsItsTolerance)
{
    const VhMatrix points =
        Points({{0, 0}, {0.1, 0.3}, {0.35, 0.2}, {0.5, 0.9}, {0.7, 0.4}, {0.8, 0.95}, {1, 1}});
    VhBezierSpline spline;
    spline.SetThroughPoints(points);
    // The starting curve has to miss the points clearly, or the fits below would prove nothing.
    EXPECT_GT(WorstInnerResidual(spline, points), 0.05);
    // The last tolerance lies just above the limit: 1.28e-6 is accepted, while the Errors test has
    // 1e-6 refused.
    for (double tolerance : {1e-2, 1e-5, 1.28e-6})
    {
        SCOPED_TRACE(tolerance);
        EXPECT_TRUE(spline.Fit(points, tolerance));
        EXPECT_LE(WorstInnerResidual(spline, points), tolerance);
        EXPECT_TRUE(VhVectorsEqual(At(spline, 0), points.GetColumn(0)));
        EXPECT_TRUE(VhVectorsEqual(At(spline, 1), points.GetColumn(6)));
    }
}

TEST(VhBezierSpline, FitGivesUpWhereTheToleranceCannotBeMet)
{
    // Large values still converge: the passes settle on the points exactly.
    const VhMatrix large =
        Points({{0, 0}, {1.1e13, 3.3e13}, {2.3e13, 0.7e13}, {3.7e13, 2.9e13}, {4.1e13, 1.3e13}});
    VhBezierSpline spline;
    EXPECT_TRUE(spline.Fit(large, 1.28e-6));
    EXPECT_LE(WorstInnerResidual(spline, large), 1.28e-6);

    struct Row
    {
        const char* name;
        double value;
    };
    // 1.7e308 is itself finite, but a multiple such as 4 P1 exceeds the range of a double.
    const Row rows[] = {{"NaN", NAN}, {"infinity", INFINITY}, {"overflowing sums", 1.7e308}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const VhMatrix points = Points({{0, 0}, {1, row.value}, {2, 1}, {3, 0}});
        EXPECT_FALSE(spline.Fit(points, 1e-5));
        // A failed fit still leaves a full set of control points, 3 * 3 + 1 = 10 for four points.
        EXPECT_EQ(spline.GetControlPoints().GetCols(), 10);
    }
}

TEST(VhBezierSpline, Errors)
{
    struct Row
    {
        const char* name;
        std::function<void()> call;
    };
    VhBezierSpline fresh;
    VhBezierSpline ready;
    ready.SetThroughPoints(Points({{0}, {1}, {2}}));
    // The rows run in order and share the fresh spline, so the row that needs it without points
    // has to come first. NaN has rows of its own because its comparisons are false, and a plain
    // test for "too small" or "too large" would let it through.
    const Row rows[] = {
        {"evaluate before any points", [&] { At(fresh, 0.5); }},
        {"two points",
         [&] {
             fresh.SetThroughPoints(Points({{0}, {1}}));
         }},
        {"fit through two points",
         [&] {
             fresh.Fit(Points({{0}, {1}}), 1e-5);
         }},
        {"tolerance below the limit",
         [&] {
             fresh.Fit(Points({{0}, {1}, {2}}), 1e-6);
         }},
        {"tolerance NaN",
         [&] {
             fresh.Fit(Points({{0}, {1}, {2}}), NAN);
         }},
        {"t below 0", [&] { At(ready, -0.01); }},
        {"t above 1", [&] { At(ready, 1.01); }},
        {"t NaN", [&] { At(ready, NAN); }},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(VhErrorCodeOf(row.call), VhArgErr);
    }
}
