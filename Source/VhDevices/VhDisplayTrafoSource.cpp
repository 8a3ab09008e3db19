#include "VhDisplayTrafoSource.h"

#include "VhDebug.h"
#include "VhError.h"
#include "VhMonitorMgr.h"
#include "VhTrafo.h"

namespace
{
VhDisplayTrafoSource* g_Source = nullptr;
}

void VhSetDisplayTrafoSource(VhDisplayTrafoSource* source)
{
    g_Source = source;
}

VhDisplayTrafoSource* VhGetDisplayTrafoSource()
{
    return g_Source;
}

VhTrafo* VhMonitorDisplayTrafoSource::CreateDisplayTrafo(int32_t monitor)
{
    try
    {
        VhTrafo* trafo = MonitorMgr::GetInstance().GetMonitorTrafo(monitor, true);
        trafo->Retain();
        return trafo;
    }
    catch (const VhError& error)
    {
        // A pane on an unknown monitor, or one whose profile cannot be read, shows its colours
        // uncalibrated.
        VhDebugPrintf(0, "no display transform for monitor %d: %s", monitor, error.GetText());
        return nullptr;
    }
}
