#pragma once

#include "VhVector.h"

#include <cstdint>

// The ICC parametric curve of function type 0 to 4 at x in [0, 1], parameters (g, a, b, c, d, e,
// f) as in the parametricCurveType. Unlike the ICC definition, a = 0 in types 1 and 2 makes the
// power segment apply everywhere, and the result is clamped into [0, 1]. x outside [0, 1] or a
// negative power base is VhOutOfRange, another type VhArgErr.
double VhCalcICCParametricCurve(int32_t type, const VhVector& params, double x);
