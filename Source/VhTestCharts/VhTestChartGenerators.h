#pragma once

#include "VhMatrix.h"
#include "VhRefArray.h"
#include "VhVector.h"

#include <cstdint>

// Device values of generated test charts: one patch per column in the nominal units of the
// colour type. The same arguments always give the same chart; every call that draws random
// numbers has a generator of its own.

// Flags of VhMakeRandomChart.
constexpr int32_t VhRandomChartCorners = 1;
constexpr int32_t VhRandomChartDistant = 2;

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
// count patches: with VhRandomChartCorners the corners of the colour space first (cut to count
// when there are more), then random colours, each kept away from all earlier patches with
// VhRandomChartDistant. Ink colours stay under the ink limit 400.
VhMatrix& VhMakeRandomChart(VhMatrix& out, VhColorType type, int32_t count, int32_t flags,
                            int32_t seed);
// Tints of every channel, of the four- and three-ink blacks and of RGB red, green and blue, then
// the overprints of the levels 0, 50 and 100, padded with paper to full rows of 25 (at least one
// row of paper). Channel counts outside 1..15 are VhArgErr.
VhMatrix& VhMakeMultiChannelChart(VhMatrix& out, int32_t channels, int32_t* rowLength);
// Every combination of the levels of all channels, laid out so that a row steps several channels
// at once; channels beyond the end of steps take its last count (3 for an empty list). A channel
// may receive more levels than asked for; a level count of 1 gives the channel minimum. One
// channel is the plain grid, whose row length is left alone.
VhMatrix& VhMakeNColorTestGrid(VhMatrix& out, VhColorType type, const VhRefArray<int32_t>& steps,
                               int32_t* rowLength);
