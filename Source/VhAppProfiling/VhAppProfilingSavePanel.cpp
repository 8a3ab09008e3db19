/*
 * Names the output profile, feeds the job's values and options to the profiler engine and saves
 * the result. Compute drives the whole run: it first stores a measurement that is still unsaved,
 * then sets up the engine, saves the profile and returns the page to idle before it reports an
 * error. m_Busy guards that run: it blocks a second start, keeps the page from being left and
 * decides which of Start and Stop is enabled.
 */
#include "VhAppProfilingSavePanel.h"

#include "VhAppProfilingGuide.h"
#include "VhAppProfilingMeasPanel.h"
#include "VhAppProfilingSettingsPanel.h"
#include "VhColors.h"
#include "VhCommandNames.h"
#include "VhError.h"
#include "VhResourceMgr.h"

#include <algorithm>

namespace
{
constexpr int32_t SavePanelId = 11030;
constexpr int32_t OptionCreator = 1;
constexpr int32_t OptionCopyright = 2;
} // namespace

VhFileSpec VhProfileSpecInColorFolder(const VhString& name)
{
    // A slash anywhere makes the text a path: "/tmp/a.icc" is used as it stands, while "a.icc"
    // goes to the system profile folder.
    if (name.FindChar('/') >= 0)
    {
        VhFileSpec spec;
        spec.SetPath(name);
        return spec;
    }
    return VhFileSpec(name, VhFolderKindSystemProfiles);
}

VhAppProfilingSavePanel::VhAppProfilingSavePanel(VhAppProfilingGuide* guide, VhProfilingJob* job)
    : VhAppProfilingPanel(guide, SavePanelId, job),
      m_Progress(guide->GetHandle(), VhProfilerProgress)
{
}

void VhAppProfilingSavePanel::Activate()
{
    const VhDateTime now = Seams().Now();
    // On 5 March 2024 at 14:07 the name ends in "-05.03.24-1407.icc". It is built anew on each
    // activation, so a name entered earlier is replaced.
    const VhString name =
        VhString::Format("%s-%s-%02d.%02d.%02d-%02d%02d", m_Job->lastDataFileName.CStr(),
                         VhColorTypeName(m_Job->deviceValues.GetType()).CStr(), now.day, now.month,
                         now.year % 100, now.hour, now.minute) +
        VhString(".icc");
    m_Job->outputProfileName = name;
    m_Job->outputProfile = VhProfileSpecInColorFolder(name);
    // Comes last because the base class calls Refresh, which sends the name set above.
    VhAppProfilingPanel::Activate();
}

void VhAppProfilingSavePanel::SendControls()
{
    // Exactly one of the two commands is enabled at a time.
    SendText(VhSupportsCommand, VhString(m_Busy ? "0" : "1"), VhProfilingStart);
    SendText(VhSupportsCommand, VhString(m_Busy ? "1" : "0"), VhProfilingStop);
}

void VhAppProfilingSavePanel::Refresh()
{
    SendText(VhProfilingSetOutputProfile, m_Job->outputProfile.GetBaseName());
    SendControls();
}

bool VhAppProfilingSavePanel::CanDeActivate(bool)
{
    return !m_Busy;
}

void VhAppProfilingSavePanel::SaveMeasurement()
{
    const VhString text = VhProfilingChartText(*m_Job, Seams().Devices().GetDeviceName());
    const VhString name = VhStoreProfilingFile(
        VhMeasurementDataFolder,
        VhString("Measurement ") + m_Job->outputProfile.GetBaseName() + VhString(".txt"), text);
    m_Job->sampleFiles.AddFile(name);
    if (!m_Job->temporaryMeasurementName.IsEmpty())
    {
        VhResourceMgr::GetInstance()->DeleteResource(VhMeasurementDataFolder,
                                                     m_Job->temporaryMeasurementName);
        m_Job->sampleFiles.AddFile(m_Job->temporaryMeasurementName);
    }
    // Set only at the end: if storing the file throws, the flag stays false and the next Compute
    // tries again.
    m_Job->measurementSaved = true;
}

void VhAppProfilingSavePanel::SetOptions(VhProfilerEngine& profiler)
{
    profiler.SetOption("ProfileType", "Printer");
    profiler.SetOption("SaveProfilerData", "1");
    if (!m_Job->creatorText.IsEmpty()) profiler.SetOption("Creator", m_Job->creatorText);
    if (!m_Job->copyrightText.IsEmpty()) profiler.SetOption("Copyright", m_Job->copyrightText);
    // Task 1 works from an existing reference profile, so it returns before the size, compression,
    // separation and brightener options.
    if (m_Job->task == 1)
    {
        // A selection without a folder is looked up in the system profile folder, by the same rule
        // as the output name.
        const VhFileSpec reference =
            m_Job->profileSelection.GetDirectory().IsEmpty()
                ? VhProfileSpecInColorFolder(m_Job->profileSelection.GetFileName())
                : m_Job->profileSelection;
        profiler.SetOption("RefProfile", reference.GetPath());
        return;
    }
    profiler.SetOption("ProfileSize", VhString::Format("%d", m_Job->profileSize));
    profiler.SetOption("PerceptualCompression", VhString::Format("%d", m_Job->perceptualMode));
    // Rows are colour channels, so separation options go out for four or more, as with CMYK, but
    // not for RGB.
    if (m_Job->deviceValues.GetRows() > 3)
        for (const auto& option : VhSeparationOptions(*m_Job, m_Job->separationSelection))
            profiler.SetOption(option.first, option.second);
    profiler.SetOption("PerceptualChromaCompression",
                       VhString::Format("%d", m_Job->chromaCompression));
    profiler.SetOption("BrightenerCorrection", VhDecimalText(m_Job->brightenerCorrection));
}

void VhAppProfilingSavePanel::Compute()
{
    if (m_Busy) return;
    // Runs before m_Busy is set, so an error while storing the measurement leaves the page idle.
    if (m_Job->doMeasurement && !m_Job->measurementSaved) SaveMeasurement();
    VhProfilerEngine& profiler = Seams().Profiler();
    m_Busy = true;
    m_Job->profileSaved = false;
    SendControls();
    int32_t result = 0;
    VhString failure;
    try
    {
        profiler.NewProfiler();
        SetOptions(profiler);
        const int32_t count =
            std::max(m_Job->deviceValues.GetCols(), m_Job->measuredValues.GetCols());
        profiler.SetData(m_Job->deviceValues, m_Job->measuredValues, count);
        result = profiler.SaveProfile(m_Job->outputProfile, m_Progress);
    }
    catch (const VhError& error)
    {
        // Zero means success further down, so an error that carries code 0 is given a real error
        // code here.
        result = error.GetCode() == 0 ? int32_t(VhUnexpectedErr) : error.GetCode();
        failure = error.GetText();
    }
    if (result == 0)
    {
        m_Job->profileSaved = true;
        SendText(VhProfilingSaved, m_Job->outputProfile.GetPath());
    }
    // Whatever happened, the page is idle again before an error goes out.
    try
    {
        // An error on release is dropped, so that the resets below still run and the result of the
        // computation is the one reported.
        profiler.ReleaseProfiler();
    }
    catch (const VhError&)
    {
    }
    // Clears a Stop from this run; otherwise the flag would still be set when the next one starts.
    m_Progress.SetCancel(false);
    m_Progress.SetProgress(0.0);
    m_Busy = false;
    SendControls();
    // A cancelled run ends without an error and leaves profileSaved false.
    if (result != 0 && result != VhCancel)
        VH_THROW_MSG(result, failure.IsEmpty() ? "err" : failure.CStr());
}

int32_t VhAppProfilingSavePanel::HandleMessage(const VhCommMessage& message)
{
    switch (message.GetCommand())
    {
    case VhICCProfilerOption:
        if (message.GetValue1() == OptionCreator) m_Job->creatorText = message.GetText();
        if (message.GetValue1() == OptionCopyright) m_Job->copyrightText = message.GetText();
        break;
    case VhProfilingSetOutputProfile:
        m_Job->outputProfileName = message.GetText();
        m_Job->outputProfile = VhProfileSpecInColorFolder(message.GetText());
        break;
    case VhProfilingStart:
        Compute();
        break;
    case VhProfilingStop:
        // Only raises a flag on the progress object that SaveProfile was given; Compute itself
        // still does the cleaning up.
        m_Progress.SetCancel(true);
        break;
    default:
        break;
    }
    return 0;
}
