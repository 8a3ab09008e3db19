#include "VhAppICCProfilerWindow2.h"

#include "VhColors.h"
#include "VhError.h"

void VhAppICCProfilerWindow2::SaveProfile(const VhString&, int32_t, int32_t)
{
    VH_THROW_MSG(VhUndefProc, "Saving printer profiles is not available yet");
}

void VhAppICCProfilerWindow2::UpdateSaveSpec()
{
    const bool cmykOnly = m_OutputType == VhColorTypeCMYK;
    m_SaveSpec.SetValue("$[SRC_NAME]", m_MeasDataSpec.GetBaseName());
    m_SaveSpec.SetValue("$[PRESET_NAME]", m_Presets.GetCurrentIndex() >= 0
                                              ? m_Presets.GetValue("Name", "")
                                              : VhString());
    m_SaveSpec.SetValue("$[CMYKONLY]", cmykOnly ? "_CMYK" : "");
    VhString pattern = m_SaveSpec.GetPattern();
    if (pattern.IsEmpty()) return;
    // The suffix of a typed name follows the output type like the default pattern's does.
    pattern = pattern.Replace("_CMYK.i", ".i").Replace("_cmyk.i", ".i");
    if (cmykOnly) pattern = pattern.Replace(".i", "_CMYK.i");
    m_SaveSpec.SetPattern(pattern);
}
