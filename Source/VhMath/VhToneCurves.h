#pragma once

#include "VhVector.h"

#include <cstdint>

// The cubic Bezier curve from (0, 0) to (1, 1) with control points P1 and P2 (two-element
// vectors), read as y over x; outside 0..1 it continues along its end tangents. Evaluating a
// curve whose controls were never set fails with VhIndexError.
class VhUnitBezierCurve
{
public:
    void SetControls(const VhVector& control1, const VhVector& control2);
    // Slope a at (0, 0), slope b at (1, 1); h places the handles.
    void SetFromSlopes(double a, double b, double h);
    // The curve's y at the Bezier parameter t.
    double ValueAt(double t) const;
    // The Bezier parameter at which the curve reaches x.
    double ParameterAt(double x) const;
    double Evaluate(double x) const;

    const VhVector& GetControl1() const { return m_Control1; }
    const VhVector& GetControl2() const { return m_Control2; }

protected:
    VhVector m_Control1;
    VhVector m_Control2;
    // The tangents at (0, 0) and (1, 1), divided by their larger-magnitude coordinate.
    VhVector m_StartDirection;
    VhVector m_EndDirection;
};

// The same shape stretched between two points p0 and p1, its control points given in the plane.
class VhSpanBezierCurve : public VhUnitBezierCurve
{
public:
    void SetPoints(const VhVector& p0, const VhVector& p1, const VhVector& control1,
                   const VhVector& control2);
    double NormalizedParameterAt(double x) const;
    double Evaluate(double x) const;

private:
    VhVector m_Start;
    VhVector m_End;
};

// F(x) = g x / (1 + (g - 1) x) on 0..1, continued linearly outside; gain 1 is the identity.
class VhGainCurve
{
public:
    // F(x) / x.
    double GainAt(double x) const;
    void SetThroughPoint(double x, double y);
    double GetGain() const { return m_Gain; }

private:
    double m_Gain = 1.0;
};

// The gain whose curve passes through (x, y); 1 where no such curve exists.
double VhGainThroughPoint(double x, double y);
// The parameter t in 0..1 at which a unit Bezier curve with control x coordinates c1 and c2
// reaches x: of the real roots the one nearest 0.5, 0 without one.
double VhSolveBezierParameter(double x, double c1, double c2);
// A sorted copy whose neighbour spacing is limited to [lower, upper] (within the data's own
// smallest and largest spacing); equally spaced values are evened out exactly.
VhVector VhRegularizeSpacing(const VhVector& values, double lower, double upper);
// Limits, by bisection of first..last, the mean spacing from each end of every span to its
// midpoint to [lower, upper]; the later clamp wins where they conflict.
void VhClampSpacing(VhVector& values, int32_t first, int32_t last, double lower, double upper);
