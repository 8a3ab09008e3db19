#include "VhUpdateCheck.h"

#include "VhDebug.h"

#include <utility>

std::vector<VhUpdateCheckCall>& VhUpdateCheckCalls()
{
    static std::vector<VhUpdateCheckCall> calls;
    return calls;
}

namespace
{
VhUpdateCheckHook& Hook()
{
    static VhUpdateCheckHook hook;
    return hook;
}
} // namespace

VhUpdateCheckHook VhSetUpdateCheckHook(VhUpdateCheckHook hook)
{
    std::swap(Hook(), hook);
    return hook;
}

void VhRunUpdateCheck(const VhString& product, const VhString& version, const VhString& build,
                      bool manual, wxWindow* parent)
{
    VhUpdateCheckCalls().push_back({product, version, build, manual, parent});
    if (Hook()) Hook()(VhUpdateCheckCalls().back());
    VhDebugPrintf(1, "Update check: %s %s %s %s\n", product.CStr(), version.CStr(), build.CStr(),
                  manual ? "manual" : "automatic");
}
