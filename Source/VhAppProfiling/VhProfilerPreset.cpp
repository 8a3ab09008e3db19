#include "VhProfilerPreset.h"

#include "VhColors.h"

namespace
{
bool TypeTextFits(const VhString& text, VhColorType wanted)
{
    if (wanted == VhColorTypeNone) return true;
    if (text.CompareNoCase("DevSpace") == 0) return VhIsDeviceColorType(wanted);
    const VhColorType named = VhColorTypeFromName(text);
    if (named == VhColorTypeNone) return false;
    if (VhIsCIEColorType(named)) return VhIsCIEColorType(wanted);
    return named == wanted;
}
} // namespace

bool VhProfilerPreset::Accepts(const VhDataBase* settings)
{
    if (!VhPresetCategory::Accepts(settings) || !settings) return false;
    if (settings->GetString("Name", "").IsEmpty()) return false;
    return TypeTextFits(settings->GetString("SrcType", ""), m_SrcType) &&
           TypeTextFits(settings->GetString("DstType", ""), m_DstType);
}
