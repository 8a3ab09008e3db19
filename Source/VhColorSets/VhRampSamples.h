#pragma once

#include "VhColorType.h"
#include "VhMatrix.h"

#include <cstdint>

// The device values of a ramp chart, one colour per column: for every channel a ramp from white
// to the channel's full tone, then a ramp of the first three channels together (further channels
// at white). steps > 1 gives j / (steps - 1); fewer gives 21 fixed steps dense at both ends.
// A type without channels is VhArgErr.
VhMatrix& VhMakeRampSamples(VhMatrix& out, VhColorType type, int32_t steps);
