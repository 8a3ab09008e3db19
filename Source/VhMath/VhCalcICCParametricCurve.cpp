/*
 * Evaluates a power curve with an optional constant or linear part below it. The type decides
 * where the power part begins and how many parameters are read: 1, 3, 4, 5 or 7 for types 0 to 4.
 */
#include "VhCalcICCParametricCurve.h"

#include "VhError.h"

#include <algorithm>
#include <cmath>

namespace
{
// A negative base is refused because std::pow gives NaN for it when g is not a whole number.
double PowerSegment(double g, double a, double b, double x)
{
    const double base = a * x + b;
    if (base < 0.0)
        VH_THROW_MSG(
            VhOutOfRange,
            VhString::Format("parametric curve base %g below 0 at x = %g", base, x).CStr());
    return std::pow(base, g);
}
} // namespace

double VhCalcICCParametricCurve(int32_t type, const VhVector& params, double x)
{
    // Written so that NaN fails too.
    if (!(x >= 0.0 && x <= 1.0))
        VH_THROW_MSG(VhOutOfRange,
                     VhString::Format("parametric curve at x = %g outside 0..1", x).CStr());
    double y = 0.0;
    switch (type)
    {
    case 0:
        y = std::pow(x, params.GetValue(0));
        break;
    case 1:
    case 2:
    {
        const double g = params.GetValue(0);
        const double a = params.GetValue(1);
        const double b = params.GetValue(2);
        // Testing a first avoids dividing by zero. Below -b / a the curve stays at 0: with g = 2,
        // a = 2, b = -1 it starts at 0.5, and x = 0.75 gives 0.25.
        if (a == 0.0 || x >= -b / a) y = PowerSegment(g, a, b, x);
        // Here parameter 3 is an offset for both parts; in types 3 and 4 it is the slope of the
        // linear part.
        if (type == 2) y += params.GetValue(3);
        break;
    }
    case 3:
    case 4:
    {
        const double g = params.GetValue(0);
        const double a = params.GetValue(1);
        const double b = params.GetValue(2);
        const double c = params.GetValue(3);
        const double d = params.GetValue(4);
        if (x >= d)
        {
            y = PowerSegment(g, a, b, x);
            if (type == 4) y += params.GetValue(5);
        }
        else
        {
            y = c * x;
            if (type == 4) y += params.GetValue(6);
        }
        break;
    }
    default:
        VH_THROW_MSG(VhArgErr, VhString::Format("parametric curve type %d (0..4)", type).CStr());
    }
    return std::clamp(y, 0.0, 1.0);
}
