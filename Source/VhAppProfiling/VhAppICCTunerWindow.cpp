/*
 * Computes a new printer profile from chart data with an existing profile as reference. Messages
 * bring the profile, the device values and the measured values in, each kept in a member, and the
 * save message puts them into a fresh profiler that is handed to the base class to run. Commands
 * not handled here go to the base class.
 */
#include "VhAppICCTunerWindow.h"

#include "VhColors.h"
#include "VhCommandFactory.h"
#include "VhCommandNames.h"
#include "VhDebug.h"
#include "VhError.h"
#include "VhProfilingSaveTools.h"

namespace
{
constexpr int32_t kTunerOpen = 4200;
constexpr int32_t kTunerRefPane = 4204;
constexpr int32_t kTunerMeasPane = 4206;

VhCommandRegistration g_TunerCommand(kTunerOpen, &VhOpenAmbrixProfilerWindow<VhAppICCTunerWindow>);
} // namespace

VhAppICCTunerWindow::VhAppICCTunerWindow()
    : VhAppAmbrixProfilerBaseWindow(kTunerRefPane, kTunerMeasPane)
{
}

int32_t VhAppICCTunerWindow::HandleMessage(const VhCommMessage& message)
{
    const VhFileSpec path(message.GetText());
    switch (message.GetCommand())
    {
    case VhICCTunerLoadICC:
        SetProfile(path);
        break;
    case VhICCTunerLoadRef:
        LoadRefData(path);
        break;
    case VhICCTunerLoadMeas:
        LoadMeasData(path);
        break;
    case VhICCTunerSave:
        SaveProfile(path);
        break;
    default:
        return VhAppAmbrixProfilerBaseWindow::HandleMessage(message);
    }
    return 0;
}

void VhAppICCTunerWindow::OpenWindow()
{
    OpenWithPanes(kTunerOpen);
}

void VhAppICCTunerWindow::SetProfile(const VhFileSpec& profile)
{
    m_Profile = profile;
    SendToWindow(VhICCTunerICCName, 0, m_Profile.GetPath());
}

// An error in the device values reaches the caller, while one in the measured values is only
// logged. The order matters, because LoadMeasData passes m_RefData on to the pane.
void VhAppICCTunerWindow::LoadRefData(const VhFileSpec& spec)
{
    LoadPaneData(m_RefData, m_RefPane, spec, VhColorClassDevice, nullptr);
    try
    {
        LoadMeasData(spec);
    }
    catch (const VhError& error)
    {
        VhDebugPrintf(1, "Tuner: no measured values in \"%s\": %s\n", spec.GetPath().CStr(),
                      error.GetText());
    }
}

void VhAppICCTunerWindow::LoadMeasData(const VhFileSpec& spec)
{
    LoadPaneData(m_MeasData, m_MeasPane, spec, VhColorClassCIE, &m_RefData);
}

void VhAppICCTunerWindow::SetupProfiler(VhProfilerRef profiler)
{
    VhSetProfilerOption(profiler, "ProfileType", "Printer");
    VhSetProfilerOption(profiler, "RefProfile", m_Profile.GetPath().CStr());
    SetProfilerMatrices(profiler, m_RefData, m_MeasData);
}

void VhAppICCTunerWindow::SaveProfile(const VhFileSpec& target)
{
    // The job would only fail when it writes; a save without a name is refused at once.
    if (!target.HasFileName())
        VH_THROW_MSG(VhArgErr, "A profile cannot be saved without a file name");
    // Owns the profiler until HandOver, so an error during the setup still frees it; afterwards it
    // belongs to the run.
    VhOwnedProfiler profiler;
    SetupProfiler(profiler.Get());
    RunProfiler(profiler.HandOver(), target, 0, 0);
}
