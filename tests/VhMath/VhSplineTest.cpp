/*
 * Checks VhSmoothSpline as a curve over 0..1 that passes through the columns of a point matrix,
 * each segment taking an equal share of the parameter. The tests cover the points themselves, one
 * value worked out by hand inside a segment, clamping at the ends, straight lines and sets of
 * fewer than three points.
 */
#include "VhSpline.h"

#include "VhMatrixTestTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr VhColorType SplineTypeLab = VhMakeColorType('L', 'a', 'b', ' ');

VhVector At(const VhSpline& spline, double t)
{
    VhVector out;
    spline.Evaluate(out, t);
    return out;
}
} // namespace

TEST(VhSmoothSpline, PassesThroughItsPoints)
{
    const VhMatrix points = Points({{0, 0}, {1, 2}, {3, 1}, {4, 4}, {6, 0}}, SplineTypeLab);
    const VhSmoothSpline spline(points);
    for (int32_t k = 0; k < 5; ++k)
    {
        SCOPED_TRACE(k);
        // Five points make four segments, so point k lies at k / 4.
        const VhVector p = At(spline, k / 4.0);
        EXPECT_NEAR(p.GetValue(0), points(0, k), 1e-12);
        EXPECT_NEAR(p.GetValue(1), points(1, k), 1e-12);
        EXPECT_EQ(p.GetType(), SplineTypeLab);
    }
    // Halfway between points 1 and 2 both neighbours bend the segment by 1/8 of the offset of
    // its ends from the feet of their perpendiculars: (-0.5, 1.5) and (14/13, -21/13).
    const VhVector middle = At(spline, 0.375);
    // The parameter 0.375 x 4 = 1.5 is the middle of segment 1, whose straight midpoint is (2,
    // 1.5). The feet lie on the lines joining each point's two neighbours, at (1.5, 0.5) and
    // (25/13, 34/13). The result is about (2.0721, 1.4856).
    EXPECT_NEAR(middle.GetValue(0), 2.0 - 0.0625 + 1.75 / 13, 1e-12);
    EXPECT_NEAR(middle.GetValue(1), 1.5 + 0.1875 - 2.625 / 13, 1e-12);

    // The ends clamp.
    EXPECT_TRUE(VhVectorsEqual(At(spline, -1), points.GetColumn(0)));
    EXPECT_TRUE(VhVectorsEqual(At(spline, 2), points.GetColumn(4)));
    // Comparisons with NaN are false, so a plain range check lets it through; it has to end at the
    // first point.
    EXPECT_TRUE(VhVectorsEqual(At(spline, NAN), points.GetColumn(0)));
}

TEST(VhSmoothSpline, StraightCases)
{
    struct Row
    {
        const char* name;
        std::vector<std::vector<double>> points;
    };
    const Row rows[] = {
        {"two points", {{1, 2, 3}, {5, 0, -1}}},
        {"evenly spaced collinear points", {{0, 1}, {1, 3}, {2, 5}, {3, 7}, {4, 9}}},
        {"collinear points in three dimensions", {{0, 0, 0}, {1, 2, 3}, {2, 4, 6}, {3, 6, 9}}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const VhMatrix points = Points(row.points);
        const VhSmoothSpline spline(points);
        const VhVector first = points.GetColumn(0);
        const VhVector last = points.GetColumn(points.GetCols() - 1);
        for (int32_t i = 0; i <= 100; ++i)
        {
            const double t = i / 100.0;
            // Even spacing matters here: unevenly spaced collinear points would keep to the line
            // but not advance in proportion to t.
            const VhVector expected =
                VhAddVectors(first, VhScaleVector(t, VhSubtractVectors(last, first)));
            EXPECT_LT(At(spline, t).MaxAbsDifference(expected), 1e-12) << "t = " << t;
        }
    }
}

TEST(VhSmoothSpline, FewPoints)
{
    VhSmoothSpline empty;
    EXPECT_EQ(At(empty, 0.5).GetSize(), 0);
    VhSmoothSpline one(Points({{2, 3}}));
    EXPECT_TRUE(VhVectorsEqual(At(one, 0.7), VhVector(2, 0, 2.0, 3.0)));
    // The same spline takes new points with another number of rows, so nothing of the old set may
    // remain.
    one.SetPoints(Points({{0}, {10}}));
    EXPECT_NEAR(At(one, 0.3).GetValue(0), 3.0, 1e-12);
}
