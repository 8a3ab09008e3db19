#pragma once

#include "VhColors.h"
#include "VhVector.h"

// Process-wide constant colours, each made once on first use. They are shared by every thread and
// therefore read-only: copy one to change it.
const VhVector& VhBlackXYZ();
const VhVector& VhD50XYZ();
const VhVector& VhD65XYZ();
const VhVector& VhIlluminantAXYZ();
const VhVector& VhIlluminantCXYZ();
const VhVector& VhF2XYZ();
const VhVector& VhF7XYZ();
const VhVector& VhF11XYZ();
const VhVector& VhEqualEnergyXYZ();
// The perceptual reference black of ICC version 4.
const VhVector& VhICC4BlackXYZ();
const VhVector& VhLabBlack();
const VhVector& VhLabWhite();
const VhVector& VhLabMidGray();
const VhVector& VhRGBBlack();
const VhVector& VhRGBWhite();
const VhVector& VhRGBMidGray();
const VhVector& VhRGBRed();
const VhVector& VhRGBGreen();
const VhVector& VhRGBBlue();
const VhVector& VhRGBCyan();
const VhVector& VhRGBMagenta();
const VhVector& VhRGBYellow();
const VhVector& VhCMYKWhite();

VhVector VhMakeColor(VhColorType type, double a, double b, double c);
