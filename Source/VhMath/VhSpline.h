#pragma once

#include "VhMatrix.h"
#include "VhVector.h"

// A parametric curve through a sequence of points of any dimension, t in 0..1.
class VhSpline
{
public:
    virtual ~VhSpline() = default;
    virtual VhVector& Evaluate(VhVector& out, double t) const = 0;
};

// Passes through its points (one per column): linear between neighbours plus a cubic correction
// that bends the segment towards the points beyond its ends, so it leaves every point smoothly.
// Parameters outside 0..1 give the end points.
class VhSmoothSpline : public VhSpline
{
public:
    VhSmoothSpline() = default;
    // The matrix is shared, not copied.
    explicit VhSmoothSpline(const VhMatrix& points);

    VhVector& Evaluate(VhVector& out, double t) const override;
    virtual void SetPoints(const VhMatrix& points);

private:
    VhMatrix m_Points;
};
