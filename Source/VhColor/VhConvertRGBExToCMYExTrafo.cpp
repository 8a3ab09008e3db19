/*
 * Turns a colour's first three channels into their percent complements under one fixed colour
 * type.
 */
#include "VhConvertRGBExToCMYExTrafo.h"

#include "VhColors.h"

#include <algorithm>

VhConvertRGBExToCMYExTrafo::VhConvertRGBExToCMYExTrafo(VhColorType type) : m_Type(type) {}

VhColorType VhConvertRGBExToCMYExTrafo::GetSrcType() const
{
    return m_Type;
}

VhColorType VhConvertRGBExToCMYExTrafo::GetDstType(VhColorType) const
{
    return m_Type;
}

VhVector VhConvertRGBExToCMYExTrafo::Apply(const VhVector& in)
{
    VhVector out = in;
    // Only 'RGB ' values need scaling: 51 becomes 20 percent and leaves as 80, while other types
    // are taken as percent already.
    const double scale = in.GetType() == VhColorTypeRGB ? 100.0 / 255.0 : 1.0;
    for (int32_t i = 0; i < std::min(3, out.GetSize()); ++i)
        out.GetRef(i) = 100.0 - scale * out.GetValue(i);
    return out;
}
