/*
 * Converts between engine gray, which counts ink, and an XYZ or Lab connection space through one
 * tone curve; the source type alone picks the direction, so both types and the curve must be set
 * before Apply runs.
 */
#include "VhGrayTRCTrafo.h"

#include "VhColorTrafo.h"
#include "VhColors.h"

namespace
{
// The D50 white of the PCS on the 0..100 scale.
constexpr double WhiteX = 96.42, WhiteY = 100.0, WhiteZ = 82.49;
} // namespace

VhGrayTRCTrafo::VhGrayTRCTrafo() : m_Curve(VhColorTypeGray) {}

int32_t VhGrayTRCTrafo::GetSrcDim() const
{
    return VhColorTypeChannels(m_SrcType);
}

int32_t VhGrayTRCTrafo::GetDstDim(int32_t) const
{
    return VhColorTypeChannels(m_DstType);
}

VhColorType VhGrayTRCTrafo::GetSrcType() const
{
    return m_SrcType;
}

VhColorType VhGrayTRCTrafo::GetDstType(VhColorType) const
{
    return m_DstType;
}

void VhGrayTRCTrafo::SetSrcType(VhColorType type)
{
    m_SrcType = type;
}

void VhGrayTRCTrafo::SetDstType(VhColorType type)
{
    m_DstType = type;
}

VhColorLinearization& VhGrayTRCTrafo::GetCurve()
{
    return m_Curve;
}

VhVector VhGrayTRCTrafo::Apply(const VhVector& in)
{
    VhVector typed(in);
    // Only input with a known colour type is converted; anything else goes to the normalisation as
    // it came.
    if (VhIsKnownColorType(in.GetType())) VhConvertColor(typed, m_SrcType, in);
    VhVector norm;
    VhColorToNorm(norm, typed);
    const VhCurveLinearization curve = m_Curve.GetCurve(0);
    if (m_SrcType == VhColorTypeGray)
    {
        // Engine gray is ink; the curve runs from black (0) to white (1).
        const double y = curve.Evaluate(1.0 - norm.GetValue(0));
        // A curve value of 0.5 gives XYZ (48.21, 50, 41.245) here, or L* 50 below.
        if (m_DstType == VhColorTypeXYZ)
            return VhVector(3, VhColorTypeXYZ, y * WhiteX, y * WhiteY, y * WhiteZ);
        return VhVector(3, VhColorTypeLab, 100.0 * y, 0.0, 0.0);
    }
    // Normalised Y is Y / 200, normalised L* is L* / 100.
    const double x = m_SrcType == VhColorTypeXYZ ? 2.0 * norm.GetValue(1) : norm.GetValue(0);
    const double y = curve.InverseEvaluate(x);
    VhVector norm1(1, VhNormColorType(1));
    // The inverse curve answers in light, so a value of 1 (white) ends as ink 0.
    norm1.GetValueRef(0) = 1.0 - y;
    VhVector gray;
    return VhNormToColor(gray, norm1, VhColorTypeGray);
}
