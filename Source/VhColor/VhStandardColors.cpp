/*
 * Supplies the fixed reference colours of the colour code, whites, blacks, greys and primaries, as
 * accessors generated by one macro. Each accessor builds its vector through a shared helper and
 * then returns a reference to the same object on later calls. The black and D50 accessors also
 * give the XYZ transforms their default points, so a changed number here shifts those transforms
 * too.
 */
#include "VhStandardColors.h"

#include <initializer_list>

// Function-local statics: the first use from any thread makes the vector exactly once.
#define VH_STANDARD_COLOR(name, type, ...)                                                         \
    const VhVector& name()                                                                         \
    {                                                                                              \
        static const VhVector color = Make(type, {__VA_ARGS__});                                   \
        return color;                                                                              \
    }

namespace
{
// Takes the component count from the list, so one macro serves both the three-component colours
// and the four-component CMYK white.
VhVector Make(VhColorType type, std::initializer_list<double> values)
{
    return VhVector(static_cast<int32_t>(values.size()), type, values.begin());
}
} // namespace

// The XYZ whites are scaled to Y = 100, not 1, RGB runs from 0 to 255 and the Lab white has L* =
// 100; a new entry must keep the scale of its type.
VH_STANDARD_COLOR(VhBlackXYZ, VhColorTypeXYZ, 0, 0, 0)
VH_STANDARD_COLOR(VhD50XYZ, VhColorTypeXYZ, 96.42, 100, 82.49)
VH_STANDARD_COLOR(VhD65XYZ, VhColorTypeXYZ, 95.04, 100, 108.89)
VH_STANDARD_COLOR(VhIlluminantAXYZ, VhColorTypeXYZ, 109.85, 100, 35.58)
VH_STANDARD_COLOR(VhIlluminantCXYZ, VhColorTypeXYZ, 98.07, 100, 118.23)
VH_STANDARD_COLOR(VhF2XYZ, VhColorTypeXYZ, 99.19, 100, 67.40)
VH_STANDARD_COLOR(VhF7XYZ, VhColorTypeXYZ, 95.04, 100, 108.76)
VH_STANDARD_COLOR(VhF11XYZ, VhColorTypeXYZ, 100.97, 100, 64.37)
VH_STANDARD_COLOR(VhEqualEnergyXYZ, VhColorTypeXYZ, 100, 100, 100)
VH_STANDARD_COLOR(VhICC4BlackXYZ, VhColorTypeXYZ, 0.336, 0.34731, 0.287)
VH_STANDARD_COLOR(VhLabBlack, VhColorTypeLab, 0, 0, 0)
VH_STANDARD_COLOR(VhLabWhite, VhColorTypeLab, 100, 0, 0)
VH_STANDARD_COLOR(VhLabMidGray, VhColorTypeLab, 50, 0, 0)
VH_STANDARD_COLOR(VhRGBBlack, VhColorTypeRGB, 0, 0, 0)
VH_STANDARD_COLOR(VhRGBWhite, VhColorTypeRGB, 255, 255, 255)
VH_STANDARD_COLOR(VhRGBMidGray, VhColorTypeRGB, 128, 128, 128)
VH_STANDARD_COLOR(VhRGBRed, VhColorTypeRGB, 255, 0, 0)
VH_STANDARD_COLOR(VhRGBGreen, VhColorTypeRGB, 0, 255, 0)
VH_STANDARD_COLOR(VhRGBBlue, VhColorTypeRGB, 0, 0, 255)
VH_STANDARD_COLOR(VhRGBCyan, VhColorTypeRGB, 0, 255, 255)
VH_STANDARD_COLOR(VhRGBMagenta, VhColorTypeRGB, 255, 0, 255)
VH_STANDARD_COLOR(VhRGBYellow, VhColorTypeRGB, 255, 255, 0)
VH_STANDARD_COLOR(VhCMYKWhite, VhColorTypeCMYK, 0, 0, 0, 0)

VhVector VhMakeColor(VhColorType type, double a, double b, double c)
{
    // The size is 3 whatever type says, so this cannot build a four-component CMYK colour.
    return VhVector(3, type, a, b, c);
}
