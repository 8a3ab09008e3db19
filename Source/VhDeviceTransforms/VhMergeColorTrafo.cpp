#include "VhMergeColorTrafo.h"

#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhError.h"

VhMergeColorTrafo::VhMergeColorTrafo(VhTrafo* first, VhTrafo* second, bool adopt, double weight,
                                     VhColorType colorType)
    : VhMergeTrafo(first, second, adopt, weight), m_ColorType(colorType)
{
}

int32_t VhMergeColorTrafo::GetDstDim(int32_t srcDim) const
{
    return m_ColorType != 0 ? VhColorTypeChannels(m_ColorType) : VhMergeTrafo::GetDstDim(srcDim);
}

VhColorType VhMergeColorTrafo::GetDstType(VhColorType srcType) const
{
    return m_ColorType != 0 ? m_ColorType : VhMergeTrafo::GetDstType(srcType);
}

void VhMergeColorTrafo::SetColorType(VhColorType colorType)
{
    m_ColorType = colorType;
}

VhVector VhMergeColorTrafo::ToCommonType(const VhVector& color) const
{
    return m_ColorType != 0 ? VhConvertColor(m_ColorType, color) : color;
}

VhVector VhMergeColorTrafo::Apply(const VhVector& in)
{
    VhTrafo* first = GetFirst();
    VhTrafo* second = GetSecond();
    if (!first || !second) return ToCommonType(VhMergeTrafo::Apply(in));
    const double w = GetWeight(in);
    VhVector p = ToCommonType(first->Apply(in));
    const VhVector q = ToCommonType(second->Apply(in));
    if (p.GetSize() != q.GetSize())
        VH_THROW_MSG(
            VhDimMismatch,
            VhString::Format("merging %d channels with %d", p.GetSize(), q.GetSize()).CStr());
    p.Unshare();
    for (int32_t i = 0; i < p.GetSize(); ++i)
        p[i] = (1.0 - w) * p[i] + w * q[i];
    return p;
}
