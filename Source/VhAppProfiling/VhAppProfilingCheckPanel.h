#pragma once

#include "VhAppProfilingPanel.h"

class VhFileSpec;

// The last page: how well the chosen profile reproduces the characterization data it carries.
class VhAppProfilingCheckPanel : public VhAppProfilingPanel
{
public:
    VhAppProfilingCheckPanel(VhAppProfilingGuide* guide, VhProfilingJob* job);

    VH_CAST_CLASS(VhAppProfilingCheckPanel, VhAppProfilingPanel)
    // Sends the report.
    void Refresh() override;
};

// "Profile:", "Device Color Space:" and "Quality:" lines: the average and largest Lab distance
// between the profile's absolute colorimetric rendering of its device values and its measured
// values.
VhString VhProfileCheckReport(const VhFileSpec& profile);
