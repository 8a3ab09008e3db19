#pragma once

#include "VhSpline.h"

#include <cstdint>

// A composite cubic Bezier curve: m segments, 3m + 1 control points (one per column), segment k
// using columns 3k .. 3k + 3.
class VhBezierSpline : public VhSpline
{
public:
    // Passes of Fit before it gives up on the tolerance.
    static constexpr int32_t MaxFitPasses = 1000;
    // Fit refuses tolerances below this.
    static constexpr double MinFitTolerance = 1.28e-6;

    VhBezierSpline() = default;

    // t in 0..1; at least two segments.
    VhVector& Evaluate(VhVector& out, double t) const override;

    // The control points of the uniform cubic B-spline whose control polygon the points (at
    // least 3) are, with clamped ends.
    void SetThroughPoints(const VhMatrix& points);
    // SetThroughPoints, then moves the joints until the curve at t = j / n meets every inner
    // point j within the tolerance. Answers false when MaxFitPasses passes do not get there
    // (data that is not finite, or a tolerance below what its precision allows); the control
    // points then hold the last pass.
    bool Fit(const VhMatrix& points, double tolerance);

    const VhMatrix& GetControlPoints() const { return m_Control; }

private:
    VhMatrix m_Control;
};
