/*
 * Forms the C boundary between a host and the engine. AppInit fills the global data and then makes
 * the one application object, in that order because the application reads those globals while it
 * starts; AppDeInit lets both go. The message exports hand their arguments straight on. Start and
 * stop return 0 even after a failure, which shows only in the log.
 */
#include "VhProfilerDLL.h"

#include "VhApplication.h"
#include "VhCommBoundary.h"
#include "VhDebug.h"
#include "VhError.h"
#include "VhExport.h"
#include "VhFileSpec.h"
#include "VhGlobalData.h"
#include "VhMonitorSimulation.h"
#include "VhProfiler.h"
#include "VhSystem.h"

#include <exception>

namespace
{
void LogFailure(const char* where)
{
    try
    {
        // Throws the exception being handled once more to find its type, so this may be called
        // only from a catch block; with no exception active, the bare throw ends the process.
        throw;
    }
    catch (const VhError& error)
    {
        VhDebugPrintf(3, "%s failed: %s", where, error.GetMessage());
    }
    catch (const std::exception& error)
    {
        VhDebugPrintf(3, "%s failed: %s", where, error.what());
    }
    catch (...)
    {
        VhDebugPrintf(3, "%s failed", where);
    }
}
} // namespace

// Nothing is thrown out of an export: the host may be written in C.
extern "C"
{

    VH_EXPORT int32_t AppInit(const char* applicationName)
    {
        try
        {
            VhKeepFreedBlocksInHeap();
            const VhString name(applicationName ? applicationName : "");
            // The program reads the monitor simulation flag from the same file.
            VhGlobalDataFileSpec() = VhEngineSettingsFile();
            if (VhSystem::FileExists(VhGlobalDataFileSpec())) VhGlobalDataLoad();
            // Set after the file is loaded, so the name of this start wins over a stored one. The
            // same holds for the flag below: "Gorvi4" gives true, "Pelto3" false.
            VhGlobalDataSetString("VhApplicationName", name);
            const VhString lower = name.ToLower();
            VhGlobalDataSetBool("KelvanorOEM",
                                lower.Find("kelvanor") >= 0 || lower.Find("gorvi") >= 0);
            // A second AppInit renews the global data but keeps the application that is already
            // there.
            if (!VhGetApplication())
            {
                VhApplication* application = new VhProfiler;
                application->Init(name);
            }
        }
        catch (...)
        {
            LogFailure("AppInit");
        }
        return 0;
    }

    VH_EXPORT int32_t AppDeInit(void)
    {
        try
        {
            VhGlobalDataRelease();
            if (VhApplication* application = VhGetApplication()) application->Release();
        }
        catch (...)
        {
            LogFailure("AppDeInit");
        }
        return 0;
    }

    VH_EXPORT VhMessageFunc SetAppCommFunc(VhMessageFunc function)
    {
        return VhSetAppCommFunc(function);
    }

    VH_EXPORT VhMessageFunc SetUICommFunc(VhMessageFunc function)
    {
        return VhSetUICommFunc(function);
    }

    VH_EXPORT int32_t CallApp(int32_t command, int32_t value2, const char* text, int32_t value1,
                              int32_t target)
    {
        return VhCallApp(command, value2, text, value1, target);
    }

    VH_EXPORT int32_t CallUI(int32_t command, int32_t value2, const char* text, int32_t value1,
                             int32_t target)
    {
        return VhCallUI(command, value2, text, value1, target);
    }
}
