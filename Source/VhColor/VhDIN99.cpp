/*
 * Computes DIN99 coordinates from CIELAB and DIN99d coordinates from XYZ. Both rotate and squeeze
 * the chroma plane, then compress chroma and lightness logarithmically. The XYZ route first builds
 * a CIELAB colour with a modified X. Inputs are read completely before out is assigned, which is
 * what lets out be the input.
 */
#include "VhDIN99.h"

#include "VhCIETrafo.h"
#include "VhColors.h"
#include "VhMathTools.h"

#include <cmath>

namespace
{
constexpr double D50X = 96.42;
constexpr double D50Y = 100.0;
constexpr double D50Z = 82.49;

// The CIELAB function of a ratio to the white, through the lightness step of the CIE transform.
double LabF(double ratio)
{
    return (VhCIELabF(100.0 * ratio) + 16.0) / 116.0;
}
} // namespace

VhVector& VhXYZToModifiedLab(VhVector& out, const VhVector& xyz, double xFactor, double zFactor)
{
    const double x = xFactor * xyz.GetValue(0) + zFactor * xyz.GetValue(2);
    // The white gets the same mix as the colour, so D50 itself still lands on a* = b* = 0. With
    // 1.12 and -0.12 the white X is 98.0916.
    const double whiteX = xFactor * D50X + zFactor * D50Z;
    const double fx = LabF(x / whiteX);
    const double fy = LabF(xyz.GetValue(1) / D50Y);
    const double fz = LabF(xyz.GetValue(2) / D50Z);
    out = VhVector(3, VhColorTypeLab, 116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz));
    return out;
}

VhVector& VhLabToDIN99(VhVector& out, const VhVector& lab)
{
    const double l = lab.GetValue(0);
    const double a = lab.GetValue(1);
    const double b = lab.GetValue(2);
    const double cosine = std::cos(16.0 * VhDegreesToRadians);
    const double sine = std::sin(16.0 * VhDegreesToRadians);
    const double e = a * cosine + b * sine;
    const double f = 0.7 * (b * cosine - a * sine);
    const double g = std::sqrt(e * e + f * f);
    double a99 = e;
    double b99 = f;
    // A gray has g = 0 and would divide 0 by 0; e and f are already zero there.
    if (g > 0.0)
    {
        const double scale = std::log1p(0.045 * g) / 0.045 / g;
        a99 = e * scale;
        b99 = f * scale;
    }
    // Below black the logarithm has no value; such lightness passes as it is.
    const double l99 = l > 0.0 ? 105.51 * std::log1p(0.0158 * l) : l;
    out = VhVector(3, 0, l99, a99, b99);
    return out;
}

VhVector& VhXYZToDIN99d(VhVector& out, const VhVector& xyz)
{
    VhVector lab;
    VhXYZToModifiedLab(lab, xyz, 1.12, -0.12);
    const double l = lab[0];
    const double cosine = std::cos(50.0 * VhDegreesToRadians);
    const double sine = std::sin(50.0 * VhDegreesToRadians);
    const double e = lab[1] * cosine + lab[2] * sine;
    const double f = 1.14 * (lab[2] * cosine - lab[1] * sine);
    // No guard for grays is needed here: the logarithm of 1 makes c99 zero whatever the angle.
    const double c99 = 22.5 * std::log1p(0.06 * std::sqrt(e * e + f * f));
    // Adding the 50 degrees back undoes the axis rotation in the result, unlike in VhLabToDIN99,
    // where the 16 degrees stay.
    const double h99 = std::atan2(f, e) + 50.0 * VhDegreesToRadians;
    // Scaled so that L* = 100 gives 100, since 1 + 0.0036 * 100 = 1.36.
    const double l99 = l > 0.0 ? 100.0 / std::log(1.36) * std::log1p(0.0036 * l) : l;
    out = VhVector(3, 0, l99, c99 * std::cos(h99), c99 * std::sin(h99));
    return out;
}
