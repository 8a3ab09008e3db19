#pragma once

#include "VhString.h"

#include <array>
#include <cstdint>

// Pieces of the black-generation graph scripts of the printer and device-link windows.

// The separation's inks for equal amounts (0 to 100) of the three chromatic inks.
std::array<double, 16> VhSeparationInks(void* separation, double amount);
// "m x y" for the first sample of a curve, "l x y" for the others.
VhString VhGraphCurvePoint(int32_t k, double x, double y);
// The colour line of a CMYK channel's curve.
VhString VhBlackGraphChannelColor(int32_t channel);
// The channel's curve sampled at 101 greys from no ink to full.
VhString VhBlackGraphSampledCurve(void* separation, int32_t channel);
// A schematic curve from 0 to y: rising until 0.8 and flat after it, or flat until 0.8 and
// rising after it.
VhString VhBlackGraphKneeCurve(double y, bool rising);
