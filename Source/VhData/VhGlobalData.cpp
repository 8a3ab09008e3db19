#include "VhGlobalData.h"

#include "VhDataBase.h"
#include "VhError.h"
#include "VhMonitorList.h"
#include "VhSystem.h"

#include <mutex>

double gBrightenerSrc2DstFactor = 0.15;
std::atomic<int32_t> gDensityMode = 1;
double gSeparationDefaultFactor = 0.9;
int32_t gInvColorFlags = 1;
double gInvColorDefaultRho = 0.7;
double gInvColorDefaultErrLimit = 0.1;

namespace
{
// Recursive because the public calls build on each other (a read may create the data base).
std::recursive_mutex g_Lock;
VhDataBase* g_Current = nullptr;
VhDataBase* g_Defaults = nullptr;

VhFileSpec& SettingsFile()
{
    static VhFileSpec spec;
    return spec;
}

// The current data base, created on first use; null when it cannot be made.
VhDataBase* Current()
{
    if (g_Current) return g_Current;
    try
    {
        return VhGlobalDataCreate();
    }
    catch (...)
    {
        return nullptr;
    }
}
} // namespace

VhFileSpec& VhGlobalDataFileSpec()
{
    const std::lock_guard<std::recursive_mutex> lock(g_Lock);
    VhFileSpec& spec = SettingsFile();
    if (!spec.HasFileName()) spec.SetFileName(VhString("VhGlobalData.txt"));
    if (spec.GetDirectory().IsEmpty()) spec.SetFolder(VhFolderKindAppData);
    return spec;
}

VhDataBase* VhGlobalDataGet()
{
    const std::lock_guard<std::recursive_mutex> lock(g_Lock);
    return Current();
}

VhString VhGlobalDataGetString(const VhString& path, const VhString& defaultValue, bool store)
{
    const std::lock_guard<std::recursive_mutex> lock(g_Lock);
    VhDataBase* dataBase = Current();
    return dataBase ? dataBase->GetOrAddString(path, defaultValue, store) : defaultValue;
}

int32_t VhGlobalDataGetLong(const VhString& path, int32_t defaultValue, bool store)
{
    const std::lock_guard<std::recursive_mutex> lock(g_Lock);
    VhDataBase* dataBase = Current();
    return dataBase ? dataBase->GetOrAddLong(path, defaultValue, store) : defaultValue;
}

double VhGlobalDataGetDouble(const VhString& path, double defaultValue, bool store)
{
    const std::lock_guard<std::recursive_mutex> lock(g_Lock);
    VhDataBase* dataBase = Current();
    return dataBase ? dataBase->GetOrAddDouble(path, defaultValue, store) : defaultValue;
}

bool VhGlobalDataGetBool(const VhString& path, bool defaultValue, bool store)
{
    const std::lock_guard<std::recursive_mutex> lock(g_Lock);
    VhDataBase* dataBase = Current();
    return dataBase ? dataBase->GetOrAddBool(path, defaultValue, store) : defaultValue;
}

void VhGlobalDataSetString(const VhString& path, const VhString& value)
{
    const std::lock_guard<std::recursive_mutex> lock(g_Lock);
    if (VhDataBase* dataBase = Current()) dataBase->SetString(path, value);
}

void VhGlobalDataSetLong(const VhString& path, int32_t value)
{
    const std::lock_guard<std::recursive_mutex> lock(g_Lock);
    if (VhDataBase* dataBase = Current()) dataBase->SetLong(path, value);
}

void VhGlobalDataSetBool(const VhString& path, bool value)
{
    const std::lock_guard<std::recursive_mutex> lock(g_Lock);
    if (VhDataBase* dataBase = Current()) dataBase->SetBool(path, value);
}

VhDataBase* VhGlobalDataCreate()
{
    const std::lock_guard<std::recursive_mutex> lock(g_Lock);
    delete g_Current;
    g_Current = nullptr;
    g_Current = new VhDataBase();
    if (!g_Defaults)
    {
        VhGlobalDataStoreDefaults();
        g_Defaults = g_Current;
        g_Current = nullptr;
        g_Current = new VhDataBase();
    }
    return g_Current;
}

void VhGlobalDataStoreDefaults()
{
    const std::lock_guard<std::recursive_mutex> lock(g_Lock);
    VhDataBase* dataBase = Current();
    if (!dataBase) return;
    dataBase->SetDouble(VhString("gBrightenerSrc2DstFactor"), gBrightenerSrc2DstFactor);
    dataBase->SetLong(VhString("gDensityMode"), gDensityMode);
    dataBase->SetDouble(VhString("gSeparationDefaultFactor"), gSeparationDefaultFactor);
    dataBase->SetLong(VhString("gInvColorFlags"), gInvColorFlags);
    dataBase->SetDouble(VhString("gInvColorDefaultRho"), gInvColorDefaultRho);
    dataBase->SetDouble(VhString("gInvColorDefaultErrLimit"), gInvColorDefaultErrLimit);
}

void VhGlobalDataLoadGlobals()
{
    const std::lock_guard<std::recursive_mutex> lock(g_Lock);
    VhDataBase* dataBase = Current();
    if (!dataBase) return;
    gBrightenerSrc2DstFactor = dataBase->GetOrAddDouble(VhString("gBrightenerSrc2DstFactor"),
                                                        gBrightenerSrc2DstFactor, true);
    gDensityMode = dataBase->GetOrAddLong(VhString("gDensityMode"), gDensityMode, true);
    gSeparationDefaultFactor = dataBase->GetOrAddDouble(VhString("gSeparationDefaultFactor"),
                                                        gSeparationDefaultFactor, true);
    gInvColorFlags = dataBase->GetOrAddLong(VhString("gInvColorFlags"), gInvColorFlags, true);
    gInvColorDefaultRho =
        dataBase->GetOrAddDouble(VhString("gInvColorDefaultRho"), gInvColorDefaultRho, true);
    gInvColorDefaultErrLimit = dataBase->GetOrAddDouble(VhString("gInvColorDefaultErrLimit"),
                                                        gInvColorDefaultErrLimit, true);
}

void VhGlobalDataLoad()
{
    const std::lock_guard<std::recursive_mutex> lock(g_Lock);
    try
    {
        VhDataBase* dataBase = VhGlobalDataCreate();
        const VhFileSpec& spec = VhGlobalDataFileSpec();
        if (!VhSystem::FileExists(spec)) return;
        dataBase->ReadFile(spec);
        VhGlobalDataLoadGlobals();
        dataBase->SortByKey();
    }
    catch (...)
    {
        // The error record is already in the log; the engine runs on with what was read.
    }
}

bool VhGlobalDataSave()
{
    const std::lock_guard<std::recursive_mutex> lock(g_Lock);
    if (!g_Current) return true;
    try
    {
        VhGlobalDataStoreDefaults();
        g_Current->WriteFile(VhGlobalDataFileSpec());
        return true;
    }
    catch (...)
    {
        return false;
    }
}

VhString VhGlobalDataToText()
{
    const std::lock_guard<std::recursive_mutex> lock(g_Lock);
    VhDataBase* dataBase = Current();
    if (!dataBase) return VhString();
    VhGlobalDataStoreDefaults();
    return dataBase->ToText();
}

void VhGlobalDataReadFromText(const VhString& text)
{
    const std::lock_guard<std::recursive_mutex> lock(g_Lock);
    // Read once aside, so a text with an error changes nothing.
    VhDataBase check;
    check.ReadFromText(text);
    VhDataBase* dataBase = Current();
    if (!dataBase) VH_THROW(VhMemFullErr);
    dataBase->ReadFromText(text);
    VhGlobalDataLoadGlobals();
}

void VhGlobalDataReset()
{
    const std::lock_guard<std::recursive_mutex> lock(g_Lock);
    delete g_Current;
    g_Current = nullptr;
    if (!g_Defaults) return;
    g_Current = new VhDataBase();
    *g_Current = *g_Defaults;
    VhGlobalDataLoadGlobals();
}

void VhGlobalDataRelease()
{
    const std::lock_guard<std::recursive_mutex> lock(g_Lock);
    delete g_Current;
    g_Current = nullptr;
    delete g_Defaults;
    g_Defaults = nullptr;
}

VhMonitorList& VhGlobalDataMonitorList()
{
    return VhMonitorList::GetInstance(VhGlobalDataGetBool("MonitorSimulation", false, true));
}
