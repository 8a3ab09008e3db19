/*
 * Writes the profile a preset window describes, or queues it. SaveProfile sets up a profiler,
 * settles the target file, adds a second profiler when a preview is wanted, then either hands the
 * work to the batch queue or computes it on the spot through ComputeWithStop. One result code runs
 * through these steps: a non-zero one skips what is left and is turned into an exception at the
 * end, except for a cancel.
 */
#include "VhAppPresetWindow.h"

#include "AmbriskEngineApi.h"
#include "VhBatchJobQueue.h"
#include "VhCommandNames.h"
#include "VhError.h"
#include "VhFileKind.h"
#include "VhGlobalData.h"
#include "VhICCTools.h"
#include "VhProfilingSaveTools.h"

#include <memory>

void VhAppPresetWindow::SetupSaveProfiler(void*, int32_t) {}

void VhAppPresetWindow::SetProfileFileOptions(void* profiler, int32_t gridSize,
                                              bool defaultCopyright) const
{
    // An empty creator leaves the option unset instead of writing an empty text.
    if (!m_CreatorText.IsEmpty()) VhSetProfilerOption(profiler, "Creator", m_CreatorText.CStr());
    if (defaultCopyright && m_CopyrightText.IsEmpty())
        VhSetProfilerOption(profiler, "Copyright", VhDefaultProfileCopyright);
    else if (!m_CopyrightText.IsEmpty())
        VhSetProfilerOption(profiler, "Copyright", m_CopyrightText.CStr());
    // The partner edition's format and size are fixed: the return comes before m_ProfileFormat or
    // gridSize is looked at.
    if (VhGlobalDataGetLong("Pelto-Tolmar", 0, true) == 1)
    {
        VhSetProfilerOption(profiler, "ProfileFormat", "0");
        VhSetProfilerOption(profiler, "ProfileSize", "2");
        return;
    }
    VhSetProfilerOption(profiler, "ProfileFormat", VhString::Format("%d", m_ProfileFormat).CStr());
    // Size "1" stands for a gridSize of 0 or more, and a negative one overwrites it below. So 17
    // gives size "1" with GridA2B0 "17", 0 gives "1" alone, -1 gives "0" and -3 gives "3". The
    // negation is done in long long because the lowest int32_t has no positive counterpart in 32
    // bits.
    VhSetProfilerOption(profiler, "ProfileSize", "1");
    if (gridSize < -1)
        VhSetProfilerOption(profiler, "ProfileSize",
                            VhString::Format("%lld", -static_cast<long long>(gridSize)).CStr());
    else if (gridSize == -1)
        VhSetProfilerOption(profiler, "ProfileSize", "0");
    else if (gridSize > 0)
        VhSetProfilerOption(profiler, "GridA2B0", VhString::Format("%d", gridSize).CStr());
}

bool VhAppPresetWindow::SavesPreview(int32_t jobFlags) const
{
    return m_Traits.save.makesPreview && (jobFlags & VhSaveFlagPreview) != 0;
}

void VhAppPresetWindow::SaveProfile(const VhString& fileName, int32_t folderChoice,
                                    int32_t jobFlags)
{
    VhOwnedProfiler profiler;
    SetupSaveProfiler(profiler.Get(), jobFlags);
    VhFileSpec target(fileName);
    VhString message;
    // The target can come back under another name, so everything below uses target and not
    // fileName.
    int32_t code = VhPrepareProfileSaveTarget(target, folderChoice, message);

    if (code == 0)
    {
        int32_t jobBits = 0;
        std::unique_ptr<VhOwnedProfiler> previewProfiler;
        VhFileSpec previewSpec;
        if (target.GetFileName() != fileName)
            SendToWindow(m_Traits.saveCommands.name, 0, target.GetFileName());
        if (SavesPreview(jobFlags))
        {
            if (VhGlobalDataGetString("VhApplicationName", "", true) == "Pelto")
            {
                previewProfiler = std::make_unique<VhOwnedProfiler>();
                void* options = previewProfiler->Get();
                if (!m_CreatorText.IsEmpty())
                    VhSetProfilerOption(options, "Creator", m_CreatorText.CStr());
                if (!m_CopyrightText.IsEmpty())
                    VhSetProfilerOption(options, "Copyright", m_CopyrightText.CStr());
                // The preview is named after the prepared target: "Proof" gives "Proof_preview" in
                // the same folder choice.
                VhMakeProfileSaveSpec(previewSpec, target.GetBaseName() + "_preview", folderChoice,
                                      nullptr);
                if (m_Traits.save.previewIsProfileFile) previewSpec.SetFileKind(VhFileKindProfile);
                VhSetProfilerOption(options, "ProfileType", "PreviewProfile");
                // The preview is made from the finished profile at the target path, so the main
                // job has to come before the preview job in the queue.
                VhSetProfilerOption(options, "SrcProfile", target.GetPath().CStr());
            }
            else
                jobBits |= 1 << 4;
        }

        if (VhGlobalDataGetLong("BatchProfiling", 0, true) == 1)
        {
            VhBatchJobQueue* queue = VhGetBatchJobQueue();
            jobBits = VhBatchJobOptionBits(jobFlags, jobBits);
            queue->OpenWindow();
            // The queue receives the profiler itself, as the job outlives this call. The code
            // stays 0 here, so a job that fails later is not reported by this function.
            queue->AddJob(profiler.HandOver(), target, m_ProfileFormat, jobBits,
                          m_Traits.save.jobKind);
            if (previewProfiler)
                queue->AddJob(previewProfiler->HandOver(), previewSpec, 0, 0,
                              m_Traits.save.previewJobKind);
        }
        else
        {
            code =
                ComputeWithStop(profiler.Get(), previewProfiler ? previewProfiler->Get() : nullptr,
                                target, previewSpec, m_ProfileFormat, m_Traits.saveCommands.stop,
                                m_Traits.saveCommands.save, m_Traits.save.what, message);
            if (code == 0 && m_Traits.save.reportsSaved) ReportSaved(target);
        }
    }

    // A cancel is no error and goes on to UpdateControls; a throw leaves before it.
    if (code != 0 && code != VhCancel)
        VH_THROW_MSG(
            code,
            (message.IsEmpty() ? "The " + VhString(m_Traits.save.what) + " was not saved" : message)
                .CStr());
    UpdateControls();
}
