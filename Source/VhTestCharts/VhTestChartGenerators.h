#pragma once

#include "VhMatrix.h"
#include "VhVector.h"

#include <cstdint>

// Device values of generated test charts: one patch per column in the nominal units of the
// colour type. The same arguments always give the same chart; every call that draws random
// numbers has a generator of its own.

// Flags of VhMakeColorRamp.
constexpr int32_t VhRampWithoutFirst = 1;
constexpr int32_t VhRampWithoutLast = 2;
constexpr int32_t VhRampEaseIn = 4;
constexpr int32_t VhRampEaseOut = 8;

// steps^channels patches from the minimum to the maximum of every channel, the last channel
// varying fastest; one step gives the minimum. A grid beyond 2^31 - 1 patches is VhArgErr.
VhMatrix& VhMakeGridChart(VhMatrix& out, VhColorType type, int32_t steps);
// The patches on the faces of the grid of a three-channel type (steps below 2 mean 21):
// steps^3 - (steps - 2)^3 of them. Other types are VhArgErr.
VhMatrix& VhMakeSurfaceGrid(VhMatrix& out, VhColorType type, int32_t steps);
// count colours from one colour to the other, eased by the flags, optionally without its ends.
// Removing an end that is not there is VhIndexError.
VhMatrix& VhMakeColorRamp(VhMatrix& out, const VhVector& from, const VhVector& to, int32_t count,
                          int32_t flags);
// A random colour of the type; an ink colour above the ink limit is scaled down onto it.
VhVector& VhMakeRandomColor(VhVector& out, VhColorType type, int32_t seed, double inkLimit);
// The best of up to 50 random colours at keeping away from the set; an empty set gives a random
// colour under the ink limit 400. A set whose rows are not its type's channels is VhDimMismatch.
VhVector& VhMakeDistantRandomColor(VhVector& out, const VhMatrix& colors, int32_t seed,
                                   double inkLimit);
