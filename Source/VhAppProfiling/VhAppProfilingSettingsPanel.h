#pragma once

#include "VhAppProfilingPanel.h"
#include "VhString.h"

#include <utility>
#include <vector>

// The fourth page: separation preset, black generation and rendering settings of a new profile.
class VhAppProfilingSettingsPanel : public VhAppProfilingPanel
{
public:
    VhAppProfilingSettingsPanel(VhAppProfilingGuide* guide, VhProfilingJob* job);

    VH_CAST_CLASS(VhAppProfilingSettingsPanel, VhAppProfilingPanel)
    int32_t HandleMessage(const VhCommMessage& message) override;
    // The profile type, the show command, then the controls.
    void Activate() override;
    // Sends the controls.
    void Refresh() override;
};

using VhProfilerOptions = std::vector<std::pair<VhString, VhString>>;

// The separation presets the page lists, in order.
const std::vector<const char*>& VhSeparationPresetNames();
// The five profiler options of a preset ("BlackGeneration", "BlackStart", "BlackWidth",
// "InkMax", "InkTotal"); "Custom" and empty take the job's own black generation. Any other name
// is VhUndefProc.
VhProfilerOptions VhSeparationOptions(const VhProfilingJob& job, const VhString& selection);
// A real number as the settings write it: "%f" without trailing zeros.
VhString VhDecimalText(double value);
