/*
 * Scales the chroma of a colour by a factor that depends on its hue and, in modes 1 to 3, on its
 * chroma. Apply brings the input into the working colour type, reads chroma and hue from the
 * channels of that type, gets the factor from ChromaFactor and multiplies the chroma channels by
 * it. If the factor raised the chroma and the limit flag is set, the result is then pulled back in
 * small steps, measured in Lab.
 */
#include "VhScaleChroma.h"

#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhMathTools.h"

#include <algorithm>
#include <cmath>

namespace
{
// The largest |a| or |b| a raised chroma may keep, and the smallest step towards it.
constexpr double LabLimit = 130.0;
// As a factor, 0.95 takes off at most 5 % per round, so ten rounds leave at least 0.599 of the
// chroma.
constexpr double SmallestStep = 0.95;
constexpr int32_t LimitSteps = 10;

bool IsCartesian(VhColorType type)
{
    return type == VhColorTypeLab || type == VhColorTypeLcs || type == VhColorTypeLuv;
}
} // namespace

// With no curves set the factor is 1, so chroma stays as it is until a factor is given.
VhScaleChroma::VhScaleChroma()
{
    SetColorType(VhColorTypeLab);
    SetMode(0, 1);
}

VhColorType VhScaleChroma::GetSrcType() const
{
    return m_ColorType;
}

VhColorType VhScaleChroma::GetDstType(VhColorType) const
{
    return m_ColorType;
}

void VhScaleChroma::SetColorType(VhColorType type)
{
    if (!IsCartesian(type) && type != VhColorTypeLCh && type != VhColorTypeLChu &&
        type != VhColorTypeHLS && type != VhColorTypeHSV)
        VH_THROW_MSG(VhWrongDataType, VhString::Format("chroma cannot be scaled in \"%s\"",
                                                       VhColorTypeName(type).CStr())
                                          .CStr());
    m_ColorType = type;
}

void VhScaleChroma::SetMode(int32_t mode, int32_t limitFlag)
{
    if (mode < 0 || mode > 3)
        VH_THROW_MSG(VhArgErr, VhString::Format("chroma scaling mode %d (0 to 3)", mode).CStr());
    m_Mode = mode;
    m_LimitFlag = limitFlag;
}

void VhScaleChroma::SetChromaFactor(double factor)
{
    // Stored as a curve of one point, so ChromaFactor reads constants and curves in the same way.
    m_FactorCurve = VhVector(1, 0, &factor);
}

void VhScaleChroma::SetChromaFactorCurve(const VhVector& curve)
{
    m_FactorCurve = curve;
}

void VhScaleChroma::SetChromaLimit(double limit)
{
    m_LimitCurve = VhVector(1, 0, &limit);
}

void VhScaleChroma::SetChromaLimitCurve(const VhVector& curve)
{
    m_LimitCurve = curve;
}

double VhScaleChroma::ChromaFactor(double chroma, double hue)
{
    const double f = m_FactorCurve.GetSize() > 0 ? m_FactorCurve.Interpolate(hue / 360.0) : 1.0;
    const double limit = m_LimitCurve.GetSize() > 0 ? m_LimitCurve.Interpolate(hue / 360.0) : 100.0;
    // A limit that is zero, negative or not a number would spoil the division below, so the plain
    // factor is used.
    if (m_Mode == 0 || !(limit > 0.0)) return f;
    const double g = std::min(chroma / limit, 1.0);
    // Greys keep a factor near 1 and the effect grows with g. For f = 1.5, chroma 50 and limit
    // 100, g is 0.5 and modes 1, 2 and 3 give about 1.32, 1.20 and 1.20. Even at g = 1 mode 3
    // applies only half of f - 1.
    switch (m_Mode)
    {
    case 1:
        return 1.0 + (f - 1.0) * (1.0 - std::exp(-2.0 * g));
    case 2:
        return 1.0 + (f - 1.0) * (1.0 - std::exp(-2.0 * g * g));
    default:
        return 1.0 + (f - 1.0) * g / (1.0 + g * g);
    }
}

void VhScaleChroma::ScaleChroma(VhVector& v, double k) const
{
    if (IsCartesian(m_ColorType))
    {
        // Both channels take the same factor, which keeps the hue angle.
        v.GetValueRef(1) *= k;
        v.GetValueRef(2) *= k;
    }
    else if (m_ColorType == VhColorTypeHLS)
        v.GetValueRef(2) *= k;
    else
        v.GetValueRef(1) *= k;
}

VhVector VhScaleChroma::Apply(const VhVector& in)
{
    // An untyped colour is taken to be of the transform's type.
    VhVector v;
    if (in.GetType() == 0)
    {
        v = in;
        v.SetType(m_ColorType);
    }
    else
        VhConvertColor(v, m_ColorType, in);
    // The copy above may share its values with the input, and the scaling writes in place.
    v.Unshare();
    double chroma = 0.0;
    double hue = 0.0;
    if (IsCartesian(m_ColorType))
    {
        chroma = std::hypot(v.GetValue(1), v.GetValue(2));
        hue = std::atan2(v.GetValue(2), v.GetValue(1)) * VhRadiansToDegrees;
        // The curves are read at hue / 360, so the angle must not be negative: -90 becomes 270,
        // position 0.75.
        if (hue < 0.0) hue += 360.0;
    }
    else if (m_ColorType == VhColorTypeHLS)
    {
        chroma = v.GetValue(2);
        hue = v.GetValue(0);
    }
    else if (m_ColorType == VhColorTypeHSV)
    {
        chroma = v.GetValue(1);
        hue = v.GetValue(0);
    }
    else
    {
        chroma = v.GetValue(1);
        hue = v.GetValue(2);
    }
    const double k = ChromaFactor(chroma, hue);
    ScaleChroma(v, k);
    if (m_LimitFlag && k > 1.0)
        for (int32_t step = 0; step < LimitSteps; ++step)
        {
            // Lab is measured anew each round because chroma in the working type need not scale
            // evenly with a and b. In Lab, 150 goes to 142.5, 135.4 and then 130.
            const VhVector lab = VhConvertColor(VhColorTypeLab, v);
            const double m = std::max(std::fabs(lab.GetValue(1)), std::fabs(lab.GetValue(2)));
            if (m <= LabLimit) break;
            ScaleChroma(v, std::max(LabLimit / m, SmallestStep));
        }
    return v;
}
