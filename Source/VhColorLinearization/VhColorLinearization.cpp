/*
 * Both directions share one helper that brackets the curves with normalising and its inverse; the
 * input's own type chooses the ranges, while the stored type sets the curve count and answers the
 * type queries.
 */
#include "VhColorLinearization.h"

#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhObject.h"

VhColorLinearization::VhColorLinearization(VhColorType type)
{
    SetColorType(type);
}

VhColorType VhColorLinearization::GetSrcType() const
{
    return m_ColorType;
}

VhColorType VhColorLinearization::GetDstType(VhColorType) const
{
    // The argument is ignored: the curves change values, not the colour type.
    return m_ColorType;
}

VhVector VhColorLinearization::ApplyNormalised(const VhVector& in, bool inverse) const
{
    if (!VhIsKnownColorType(in.GetType())) return ApplyCurves(in, inverse);
    VhVector norm;
    VhVector out;
    return VhNormToColor(out, ApplyCurves(VhColorToNorm(norm, in), inverse), in.GetType());
}

VhVector VhColorLinearization::ApplyForward(const VhVector& in)
{
    return ApplyNormalised(in, false);
}

VhVector VhColorLinearization::ApplyInverse(const VhVector& in)
{
    return ApplyNormalised(in, true);
}

void VhColorLinearization::SetColorType(VhColorType type)
{
    const int32_t channels = VhColorTypeChannels(type);
    m_ColorType = type;
    SetCount(channels);
}
