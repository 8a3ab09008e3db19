#pragma once

#include "VhMatrix.h"
#include "VhString.h"
#include "VhVector.h"

#include <cstdint>

class VhTrafo;

// Ready-made charts as graph scripts, one command per line, numbers in the C locale.

// Flags of VhMakeCurveGraph.
constexpr int32_t VhCurveGraphLine = 1;
constexpr int32_t VhCurveGraphPoints = 2;
constexpr int32_t VhCurveGraphPolyline = 8;

// Flags of VhMakeABGamutGraph.
constexpr int32_t VhGamutGraphNoSpokes = 1;
constexpr int32_t VhGamutGraphNoPoints = 2;
constexpr int32_t VhGamutGraphNoHeader = 4;
constexpr int32_t VhGamutGraphNoRings = 8;
constexpr int32_t VhGamutGraphOuterRing = 16;

// Each channel's output against its input in percent of the colour type's nominal range, in the
// channel's colour, over a 10 % grid. Steps samples per curve; below 2 each channel gets only its
// colour and start point. A transform whose colour type has fewer channels than it is
// VhWrongDataType.
VhString VhMakeToneCurveGraph(VhTrafo* trafo, int32_t steps);

// Points and polyline of fractions (0 .. 1 fills the chart) drawn in percent; the caller writes
// range, grid and clear before it.
VhString VhMakeCurveGraph(const VhVector& x, const VhVector& y, int32_t flags);

// The a*b* gamut of a measured device: hue spokes and saturation rings of a model built from the
// chart, the extra inks against the first three solids and the measured patches on the rings.
// Colours are "red green blue" texts, empty for the defaults; anything but three integers is
// VhArgErr. Without a device model the first spoke or ring raises VhPtrInvalid.
VhString VhMakeABGamutGraph(const VhMatrix& device, const VhMatrix& measured,
                            const VhString& ringColour, const VhString& spokeColour,
                            const VhString& pointColour, int32_t flags);
