#include "VhMonitorSimulation.h"

#include "VhDataBase.h"
#include "VhError.h"
#include "VhSystem.h"

#include <cstdlib>
#include <string>

namespace
{
// The first four blank-separated numbers; a missing one counts 0.
VhRect SimulatedRectFromText(const VhString& text)
{
    long numbers[4] = {0, 0, 0, 0};
    const std::string bytes(text.CStr(), size_t(text.Length()));
    size_t at = 0;
    for (long& number : numbers)
    {
        at = bytes.find_first_not_of(' ', at);
        if (at == std::string::npos) break;
        const size_t end = bytes.find(' ', at);
        number = std::atol(bytes.substr(at, end == std::string::npos ? end : end - at).c_str());
        at = end;
    }
    return VhRect(int32_t(numbers[0]), int32_t(numbers[1]), int32_t(numbers[0] + numbers[2]),
                  int32_t(numbers[1] + numbers[3]));
}
} // namespace

VhFileSpec VhMonitorSimulation::GetSimulationFile()
{
    return VhFileSpec("MonitorSimulation.txt", VhFolderKindMaker);
}

VhFileSpec VhMonitorSimulation::GetControlsFile()
{
    return VhFileSpec("MonitorSimulationControls.txt", VhFolderKindMaker);
}

void VhMonitorSimulation::ReadFiles(VhDataBase& simulation, VhDataBase& controls)
{
    simulation.RemoveAll();
    // Missing files are the usual case and no error worth a log line.
    const VhFileSpec simulationFile = GetSimulationFile();
    if (!VhSystem::FileExists(simulationFile)) return;
    try
    {
        simulation.ReadFile(simulationFile);
        const VhFileSpec controlsFile = GetControlsFile();
        if (VhSystem::FileExists(controlsFile)) controls.ReadFile(controlsFile);
    }
    catch (const VhError&)
    {
        // A missing or broken file simulates fewer displays; the reader has logged why.
    }
}

int32_t VhMonitorSimulation::GetDisplayCount()
{
    VhDataBase simulation;
    VhDataBase controls;
    ReadFiles(simulation, controls);
    int32_t count = 0;
    for (; count < kMaxDisplays; ++count)
    {
        const VhString block =
            simulation.GetString(VhString::Format("Display%d", count), VhString());
        if (block.IsEmpty() || !simulation.HasKey(block)) break;
    }
    return count;
}

VhRect VhMonitorSimulation::GetRect(int32_t display) const
{
    VhDataBase simulation;
    VhDataBase controls;
    ReadFiles(simulation, controls);
    const VhString fallback = VhString::Format("%d 0 960 1024", display * 1280);
    const VhString path = simulation.GetString(VhString::Format("Rect%d", display), VhString());
    const VhString text = path.IsEmpty() ? fallback : simulation.GetString(path, fallback);
    return SimulatedRectFromText(text);
}

VhString VhMonitorSimulation::FindBlock(const VhDataBase& simulation, int32_t display) const
{
    for (int32_t k = 0; k < kMaxDisplays; ++k)
    {
        if (display != -1 && k != display) continue;
        const VhString name = simulation.GetString(VhString::Format("Display%d", k), VhString());
        const VhDataBase* block = name.IsEmpty() ? nullptr : simulation.GetSubDataBase(name);
        if (!block) continue;
        if (display == k) return name;
        if (block->GetLong(m_SelectionKey, -1) == m_SelectionValue) return name;
    }
    VH_THROW_MSG(VhIOErr, VhString::Format("no simulated display %d in \"%s\"", display,
                                           GetSimulationFile().GetPath().CStr())
                              .CStr());
}

VhString VhMonitorSimulation::GetValue(const VhString& key, const VhString& defaultValue,
                                       int32_t display) const
{
    VhDataBase simulation;
    VhDataBase controls;
    ReadFiles(simulation, controls);
    const VhString name = FindBlock(simulation, display);
    const VhDataBase* block = simulation.GetSubDataBase(name);
    if (block->HasKey(key))
    {
        const VhString value = block->GetString(key, defaultValue);
        return value.IsEmpty() ? defaultValue : value;
    }
    if (const VhDataBase* stored = controls.GetSubDataBase(name))
        return stored->GetString(key, defaultValue);
    return defaultValue;
}

void VhMonitorSimulation::SetValue(const VhString& key, const VhString& value,
                                   int32_t display) const
{
    VhDataBase simulation;
    VhDataBase controls;
    ReadFiles(simulation, controls);
    const VhString name = FindBlock(simulation, display);
    controls.GetOrCreateSubDataBase(name, true)->SetString(key, value);
    controls.WriteFile(GetControlsFile());
}

VhFileSpec VhEngineSettingsFile()
{
    return VhFileSpec("VhProfilerGlobalData.txt", VhFolderKindMaker);
}

bool VhReadMonitorSimulationFlag()
{
    const VhFileSpec spec = VhEngineSettingsFile();
    if (!VhSystem::FileExists(spec)) return false;
    try
    {
        VhDataBase settings;
        settings.ReadFile(spec);
        return settings.GetBool("MonitorSimulation", false);
    }
    catch (const VhError&)
    {
        return false;
    }
}
