#pragma once

#include "VhVector.h"

// The DIN99 family of colour spaces, in which a Euclidean distance is a colour difference.
// Results are written into out and answered; out may be the input. They carry no colour type:
// they are no CIELAB values.

// DIN 6176 with kE = kCH = 1, from CIELAB.
VhVector& VhLabToDIN99(VhVector& out, const VhVector& lab);
// DIN99d, from XYZ relative to the D50 white (96.42, 100, 82.49).
VhVector& VhXYZToDIN99d(VhVector& out, const VhVector& xyz);
// CIELAB relative to D50 after X has become xFactor X + zFactor Z in the colour and in the white:
// the first step of DIN99d and of the CIE94 variant with a modified white.
VhVector& VhXYZToModifiedLab(VhVector& out, const VhVector& xyz, double xFactor, double zFactor);
