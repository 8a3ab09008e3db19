#include "VhAppICCProfilerWindow2.h"

#include "AmbriskEngineApi.h"
#include "VhApplication.h"
#include "VhBatchJobQueue.h"
#include "VhColors.h"
#include "VhCommandNames.h"
#include "VhDataBase.h"
#include "VhError.h"
#include "VhGlobalData.h"
#include "VhICCTools.h"
#include "VhLanguage.h"
#include "VhMathTools.h"
#include "VhProfilingSaveTools.h"

#include <memory>
#include <utility>

namespace
{
// Bits of value2 of the save command the printer window adds.
constexpr int32_t FlagSmoothB2A = 16;
} // namespace

void VhAppICCProfilerWindow2::SetupSaveProfiler(void* profiler, int32_t jobFlags)
{
    NormalizeBlackPoint();
    SetupProfiler(profiler);
    if (jobFlags & FlagSmoothB2A)
        for (const char* key : {"SmoothB2A0", "SmoothB2A1", "SmoothB2A2"})
            SetProfilerOption(profiler, key, "1");
}

bool VhAppICCProfilerWindow2::SavesPreview(int32_t jobFlags) const
{
    // A profile of a colour subspace makes no preview.
    return m_OutputType == 0 && VhAppPresetWindow::SavesPreview(jobFlags);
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
