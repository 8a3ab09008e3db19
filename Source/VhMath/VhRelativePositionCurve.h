#pragma once

#include "VhVector.h"

#include <cstdint>

class VhTrafo;

// How far along the way from T(a) to T(b) each of n evenly spaced colours on the straight line
// from a to b lands: value i = d1 / (d1 + d2), with d1 and d2 the Euclidean distances of
// T((1 - t) a + t b), t = i / (n - 1), from T(a) and T(b); 0 where both distances are 0.
// A missing transform, fewer than 2 samples or ends of different sizes are VhArgErr.
VhVector VhRelativePositionCurve(VhTrafo* trafo, const VhVector& a, const VhVector& b, int32_t n);
