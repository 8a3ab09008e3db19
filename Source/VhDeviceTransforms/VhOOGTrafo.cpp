#include "VhOOGTrafo.h"

#include "VhColorDifference.h"
#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhGlobalData.h"

namespace
{
constexpr const char* LimitKey = "OOGLimit";
constexpr const char* MethodKey = "OOGMethod";
constexpr const char* ColorKey = "OOGColor";

VhVector Magenta()
{
    return VhVector(3, VhColorTypeRGB, 255.0, 0.0, 255.0);
}
} // namespace

VhOOGTrafo::VhOOGTrafo(VhTrafo* forward, VhTrafo* check, bool adopt)
    : m_Forward(forward, adopt), m_Check(check, adopt)
{
}

VhColorType VhOOGTrafo::GetSrcType() const
{
    return m_Forward.Get() ? m_Forward.Get()->GetSrcType() : 0;
}

VhColorType VhOOGTrafo::GetDstType(VhColorType srcType) const
{
    return m_Forward.Get() ? m_Forward.Get()->GetDstType(srcType) : srcType;
}

void VhOOGTrafo::ReadLimits(double& limit, int32_t& method)
{
    const std::lock_guard<std::mutex> lock(m_SettingsLock);
    if (m_Limit < 0.0 || m_Method < 0)
    {
        const double readLimit = VhGlobalDataGetDouble(LimitKey, 5.0, true);
        const VhString name = VhGlobalDataGetString(MethodKey, "dE76", true);
        const int32_t readMethod = VhColorDifference::TypeFromName(name.CStr());
        if (readMethod < 0)
            VH_THROW_MSG(VhArgErr, VhString::Format("%s \"%s\" names no colour-difference metric",
                                                    MethodKey, name.CStr())
                                       .CStr());
        m_Limit = readLimit;
        m_Method = readMethod;
    }
    limit = m_Limit;
    method = m_Method;
}

VhVector VhOOGTrafo::MarkingColor()
{
    const std::lock_guard<std::mutex> lock(m_SettingsLock);
    if (m_MarkingColor.GetSize() == 0)
    {
        const VhString text = VhGlobalDataGetString(ColorKey, "255 0 255", true);
        const VhVector color = VhParseColor(VhColorTypeRGB, text, false);
        m_MarkingColor = color.GetSize() > 0 ? color : Magenta();
    }
    return m_MarkingColor;
}

VhVector VhOOGTrafo::Apply(const VhVector& in)
{
    if (!m_Forward.Get() || !m_Check.Get())
        VH_THROW_MSG(VhPtrInvalid, m_Forward.Get()
                                       ? "out-of-gamut marking without a check transform"
                                       : "out-of-gamut marking without a transform");
    const VhVector y = m_Forward->Apply(in);
    const VhVector r = m_Check->Apply(y);
    double limit = 0.0;
    int32_t method = 0;
    ReadLimits(limit, method);
    VhColorDifference difference(method);
    if (!(difference.Difference(in, r) > limit)) return y;
    return VhConvertColor(y.GetType(), MarkingColor());
}
