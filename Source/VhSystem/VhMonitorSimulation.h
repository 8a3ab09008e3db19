#pragma once

#include "VhFileSpec.h"
#include "VhRect.h"
#include "VhString.h"

#include <cstdint>

class VhDataBase;

// Simulated displays for work without monitors. "MonitorSimulation.txt" (written by hand) names a
// block per display under Display0..Display2 and the key path of its rectangle text
// ("x y width height") under Rect0..Rect2; "MonitorSimulationControls.txt" holds what the program
// stored per display. Both lie in the maker's folder and are read again on every call.
class VhMonitorSimulation
{
public:
    static constexpr int32_t kMaxDisplays = 3;

    VhMonitorSimulation() = default;

    static VhFileSpec GetSimulationFile();
    static VhFileSpec GetControlsFile();
    // Read errors are swallowed; without the simulation file the controls are not read either.
    static void ReadFiles(VhDataBase& simulation, VhDataBase& controls);
    // Displays up to the first DisplayN that names no key of the file: 0 to 3.
    static int32_t GetDisplayCount();
    // Left, top, right, bottom; without a rectangle text the displays stand 1280 apart, 960 x 1024.
    VhRect GetRect(int32_t display) const;
    // A value in the display's block of the simulation file wins over one stored by the program.
    // VhIOErr when the display has no block; -1 selects the display by the selection key.
    VhString GetValue(const VhString& key, const VhString& defaultValue, int32_t display) const;
    void SetValue(const VhString& key, const VhString& value, int32_t display) const;

private:
    // The block name of the display in the simulation file; VhIOErr when there is none.
    VhString FindBlock(const VhDataBase& simulation, int32_t display) const;

    VhString m_SelectionKey;
    int32_t m_SelectionValue = -1;
};

// The engine's global-settings file, where both programs read the "MonitorSimulation" flag.
VhFileSpec VhEngineSettingsFile();
// The flag as that file holds it; false when the file or the key is missing.
bool VhReadMonitorSimulationFlag();
