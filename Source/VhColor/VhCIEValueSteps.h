#pragma once

// The value steps among XYZ, Lab and LCh on three plain values, inline for the converters'
// per-colour paths. Internal to the colour module.

#include "VhColors.h"
#include "VhMathTools.h"
#include "VhVector.h"

#include <cmath>

namespace VhCIESteps
{
constexpr double LabEpsilon = 0.008856451679;
constexpr double LabKappaSlope = 7.787037037037037;
constexpr double LabOffset = 0.13793103448275862;
constexpr double LabInverseEpsilon = 0.20689655172413793;
constexpr double LabInverseSlope = 0.12841854934601665;

inline double LabF(double t)
{
    return t > LabEpsilon ? VhCubeRoot(t) : LabKappaSlope * t + LabOffset;
}

inline double LabG(double f)
{
    return f > LabInverseEpsilon ? f * f * f : (f - LabOffset) * LabInverseSlope;
}

// Three plain values, passed and returned by value: the steps among XYZ, Lab and LCh keep them
// in registers, where an array written and read back in pieces stalls the store forwarding. Every
// step on them is always inline: out of line they pass through memory the same way, and whether
// the compiler inlines them otherwise changes with what else the unit holds.
struct Values3
{
    double a;
    double b;
    double c;
};

// LabF of X, Y and Z with their roots taken as two pairs, Z twice: the three chains of divisions
// then run side by side.
__attribute__((always_inline)) inline Values3 XYZToLabValues(Values3 xyz, const double* white)
{
    const double tx = xyz.a / white[0];
    const double ty = xyz.b / white[1];
    const double tz = xyz.c / white[2];
    double fx = tx;
    double fy = ty;
    double fz = tz;
    double fzAgain = tz;
    VhCubeRootPair(fx, fy);
    VhCubeRootPair(fz, fzAgain);
    if (!(tx > LabEpsilon)) fx = LabKappaSlope * tx + LabOffset;
    if (!(ty > LabEpsilon)) fy = LabKappaSlope * ty + LabOffset;
    if (!(tz > LabEpsilon)) fz = LabKappaSlope * tz + LabOffset;
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

__attribute__((always_inline)) inline Values3 LabToXYZValues(Values3 lab, const double* white)
{
    // Times the reciprocal rather than divided: within a unit of the quotient, at a fraction of
    // the cost.
    const double fy = (lab.a + 16.0) * (1.0 / 116.0);
    const double fx = fy + 0.002 * lab.b;
    const double fz = fy - 0.005 * lab.c;
    return {white[0] * LabG(fx), white[1] * LabG(fy), white[2] * LabG(fz)};
}

__attribute__((always_inline)) inline Values3 ToPolarValues(Values3 in)
{
    return {in.a, std::sqrt(in.b * in.b + in.c * in.c), VhAngleDegrees(in.c, in.b)};
}

__attribute__((always_inline)) inline Values3 ToRectangularValues(Values3 in)
{
    double sine;
    double cosine;
    VhSinCosDegrees(in.c, sine, cosine);
    return {in.a, in.b * cosine, in.b * sine};
}

// The first three values of a vector; a short colour fails here, as the steps reading it would.
__attribute__((always_inline)) inline Values3 ReadValues(const VhVector& v)
{
    if (v.GetSize() >= 3) return {v.UncheckedValue(0), v.UncheckedValue(1), v.UncheckedValue(2)};
    const double a = v.GetValue(0);
    const double b = v.GetValue(1);
    return {a, b, v.GetValue(2)};
}

// out as a new vector of three values of type: a vector of another size is rebuilt.
void StoreNew(VhVector& out, VhColorType type, Values3 v);

// A caller's vector of three values (which live inside it, never shared) takes the result in
// place, without a vector made and moved per colour.
__attribute__((always_inline)) inline void StoreValues(VhVector& out, VhColorType type, Values3 v)
{
    if (out.GetSize() != 3)
    {
        StoreNew(out, type, v);
        return;
    }
    out.SetType(type);
    out[0] = v.a;
    out[1] = v.b;
    out[2] = v.c;
}

// Between two different ones of XYZ, Lab and LCh, under white: the walk's value steps, written
// into out. False, with out untouched, for any other pair. out may be in.
__attribute__((always_inline)) inline bool Convert(VhVector& out, VhColorType type,
                                                   const VhVector& in, const double* white)
{
    const VhColorType from = in.GetType();
    const bool fromXYZ = from == VhColorTypeXYZ;
    const bool fromLab = from == VhColorTypeLab;
    const bool fromLCh = from == VhColorTypeLCh;
    if (from == type || !(fromXYZ || fromLab || fromLCh)) return false;
    if (type != VhColorTypeXYZ && type != VhColorTypeLab && type != VhColorTypeLCh) return false;
    Values3 v = ReadValues(in);
    if (fromXYZ)
    {
        v = XYZToLabValues(v, white);
        if (type == VhColorTypeLCh) v = ToPolarValues(v);
    }
    else if (fromLab)
    {
        v = type == VhColorTypeXYZ ? LabToXYZValues(v, white) : ToPolarValues(v);
    }
    else
    {
        v = ToRectangularValues(v);
        if (type == VhColorTypeXYZ) v = LabToXYZValues(v, white);
    }
    StoreValues(out, type, v);
    return true;
}
} // namespace VhCIESteps
