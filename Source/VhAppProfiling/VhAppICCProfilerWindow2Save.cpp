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
// The job kind of a printer profile in the batch queue.
constexpr int32_t PrinterJobKind = 5;

} // namespace

void VhAppICCProfilerWindow2::SaveProfile(const VhString& fileName, int32_t folderChoice,
                                          int32_t jobFlags)
{
    VhFileSpec target(fileName);
    int32_t code = 0;
    VhString message;

    VhOwnedProfiler profiler;
    NormalizeBlackPoint();
    SetupProfiler(profiler.Get());
    if (jobFlags & FlagSmoothB2A)
        for (const char* key : {"SmoothB2A0", "SmoothB2A1", "SmoothB2A2"})
            SetProfilerOption(profiler.Get(), key, "1");

    code = VhPrepareProfileSaveTarget(target, folderChoice, message);

    if (code == 0)
    {
        int32_t jobBits = 0;
        std::unique_ptr<VhOwnedProfiler> preview;
        VhFileSpec previewSpec;
        if (target.GetFileName() != fileName)
            SendToWindow(VhICCProfilerProfileName, 0, target.GetFileName());

        if ((jobFlags & VhSaveFlagPreview) && m_OutputType == 0)
        {
            if (VhGlobalDataGetString("VhApplicationName", "", true) == "Pelto")
            {
                preview = std::make_unique<VhOwnedProfiler>();
                if (!m_CreatorText.IsEmpty())
                    SetProfilerOption(preview->Get(), "Creator", m_CreatorText);
                if (!m_CopyrightText.IsEmpty())
                    SetProfilerOption(preview->Get(), "Copyright", m_CopyrightText);
                VhMakeProfileSaveSpec(previewSpec, target.GetBaseName() + "_preview", folderChoice,
                                      nullptr);
                SetProfilerOption(preview->Get(), "ProfileType", "PreviewProfile");
                SetProfilerOption(preview->Get(), "SrcProfile", target.GetPath());
            }
            else
                jobBits |= 1 << 4;
        }

        if (VhGlobalDataGetLong("BatchProfiling", 0, true) == 1)
        {
            VhBatchJobQueue* queue = VhGetBatchJobQueue();
            jobBits = VhBatchJobOptionBits(jobFlags, jobBits);
            queue->OpenWindow();
            queue->AddJob(profiler.HandOver(), target, m_ProfileFormat, jobBits, PrinterJobKind);
            if (preview) queue->AddJob(preview->HandOver(), previewSpec, 0, 0, 0);
        }
        else
        {
            code = ComputeWithStop(profiler.Get(), preview ? preview->Get() : nullptr, target,
                                   previewSpec, m_ProfileFormat, VhICCProfilerStop,
                                   VhICCProfilerSave, "profile", message);
            if (code == 0) ReportSaved(target);
        }
    }

    if (code != 0 && code != VhCancel)
        VH_THROW_MSG(code,
                     (message.IsEmpty() ? VhString("The profile was not saved") : message).CStr());
    UpdateControls();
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
