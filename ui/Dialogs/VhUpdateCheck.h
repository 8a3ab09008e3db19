#pragma once

#include "VhString.h"

#include <functional>
#include <vector>

class wxWindow;

// The online update check: a manual check always shows its dialog, an automatic one only when
// there is something to report.
void VhRunUpdateCheck(const VhString& product, const VhString& version, const VhString& build,
                      bool manual, wxWindow* parent);

// Until the update-check dialog exists, each check only records its arguments and writes them to
// debug channel 1.
struct VhUpdateCheckCall
{
    VhString product;
    VhString version;
    VhString build;
    bool manual;
    wxWindow* parent;
};
std::vector<VhUpdateCheckCall>& VhUpdateCheckCalls();
// Called with each check as it runs; returns the hook it replaces.
using VhUpdateCheckHook = std::function<void(const VhUpdateCheckCall&)>;
VhUpdateCheckHook VhSetUpdateCheckHook(VhUpdateCheckHook hook);
