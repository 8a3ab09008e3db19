#include "VhUpdateCheck.h"

#include "VhDebug.h"

std::vector<VhUpdateCheckCall>& VhUpdateCheckCalls()
{
    static std::vector<VhUpdateCheckCall> calls;
    return calls;
}

void VhRunUpdateCheck(const VhString& product, const VhString& version, const VhString& build,
                      bool manual, wxWindow* parent)
{
    VhUpdateCheckCalls().push_back({product, version, build, manual, parent});
    VhDebugPrintf(1, "Update check: %s %s %s %s\n", product.CStr(), version.CStr(), build.CStr(),
                  manual ? "manual" : "automatic");
}
