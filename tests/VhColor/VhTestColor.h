#pragma once

#include "VhColors.h"
#include "VhStandardColors.h"
#include "VhVector.h"

// A colour in XYZ.
inline VhVector VhTestXYZ(double x, double y, double z)
{
    return VhMakeColor(VhColorTypeXYZ, x, y, z);
}

// A colour in RGB.
inline VhVector VhTestRGB(double r, double g, double b)
{
    return VhVector(3, VhColorTypeRGB, r, g, b);
}
