/*
 * Loads the engine library, keeps its functions in one shared table and passes calls through that
 * table in both directions. LoadEngineLibrary fills the table, the Call functions read it and do
 * nothing on a null entry, and ReleaseEngineLibrary empties it. Messages from the engine enter at
 * CallUIEntry, which looks up the function that SetUIEntry stored. The last functions choose the
 * library's name and file, which have to be known before loading.
 */
#include "VhwxEngine.h"

#include "VhCommMessage.h"
#include "VhCommObject.h"
#include "VhDebug.h"
#include "VhError.h"
#include "VhLibrary.h"
#include "VhLinkedFileSpec.h"
#include "VhSystem.h"

#include <exception>

namespace
{
VhEngineEntries g_Entries;

template <class Function> void Bind(VhWinLibrary& library, const char* name, Function& entry)
{
    // The cast is unchecked, so the type of the table's field must match the signature of the
    // export.
    entry = reinterpret_cast<Function>(library.GetProc(name));
}
} // namespace

const VhEngineEntries& VhGetEngineEntries()
{
    // This refers to the live table: what the caller sees changes with loading, SetUIEntry and
    // release.
    return g_Entries;
}

VhWinLibrary* LoadEngineLibrary(const VhString& path)
{
    const VhFileSpec spec(path);
    VhWinLibrary* library = VhLoadLibrary(spec);
    if (!library) library = VhLoadLibrary(spec);
    if (!library) return nullptr;
    Bind(*library, "AppInit", g_Entries.appInit);
    Bind(*library, "AppDeInit", g_Entries.appDeInit);
    Bind(*library, "SetUICommFunc", g_Entries.setUICommFunc);
    Bind(*library, "CallUI", g_Entries.callUI);
    Bind(*library, "SetAppCommFunc", g_Entries.setAppCommFunc);
    Bind(*library, "CallApp", g_Entries.callApp);
    return library;
}

void ReleaseEngineLibrary(VhWinLibrary* library)
{
    delete library;
    // Without this reset the entries would still point into the unloaded library and pass the null
    // tests of the Call functions.
    g_Entries = VhEngineEntries();
}

int32_t CallAppInit(const char* applicationName)
{
    return g_Entries.appInit ? g_Entries.appInit(applicationName) : 0;
}

void CallAppDeInit()
{
    if (g_Entries.appDeInit) g_Entries.appDeInit();
}

int32_t SetUIEntry(VhMessageFunc function)
{
    if (!g_Entries.setUICommFunc) return 0;
    // Stored before the engine learns of CallUIEntry, so a message sent during the registration
    // already finds the function. It replaces the CallUI export bound at loading.
    g_Entries.callUI = function;
    // The result is the engine's previous function, passed on as the engine gives it.
    return g_Entries.setUICommFunc(CallUIEntry) ? 1 : 0;
}

int32_t CallAppEntry(int32_t command, int32_t value2, const char* text, int32_t value1,
                     int32_t target)
{
    return g_Entries.callApp ? g_Entries.callApp(command, value2, text, value1, target) : 0;
}

int32_t CallUIEntry(int32_t command, int32_t value2, const char* text, int32_t value1,
                    int32_t target)
{
    return g_Entries.callUI ? g_Entries.callUI(command, value2, text, value1, target) : 0;
}

int32_t UIMessageEntry(int32_t command, int32_t value2, const char* text, int32_t value1,
                       int32_t target)
{
    try
    {
        // The order of the values changes here: the entry takes value2 second and the target last,
        // the message takes the target second and value2 last.
        VhCommObject::Broadcast(VhCommMessage(command, target, value1, VhString(text), value2));
    }
    catch (const VhError& error)
    {
        VhDebugPrintf(3, "Message %d dropped: %s\n", command, error.GetMessage());
    }
    catch (const std::exception& error)
    {
        VhDebugPrintf(3, "Message %d dropped: %s\n", command, error.what());
    }
    catch (...)
    {
        VhDebugPrintf(3, "Message %d dropped\n", command);
    }
    return 0;
}

bool VhIsPartnerEdition(const VhString& applicationName)
{
    const VhString name = applicationName.ToLower();
    return name.Find("kelvanor") >= 0 || name.Find("gorvi") >= 0;
}

VhString VhEngineLibraryName(const VhString& applicationName)
{
    if (!VhIsPartnerEdition(applicationName)) return "VhProfilerDLL.dll";
    // The whole name has to match here, while the edition test accepts a part of it; a longer name
    // that merely contains this one gets the general library.
    return applicationName.ToLower() == "gorvi4" ? "Gorvi4App.dll" : "GorviApp.dll";
}

VhFileSpec VhEngineLibrarySpec(const VhString& libraryName, const VhString& programFolder)
{
    const VhFileSpec library = VhLibraryFileSpec(libraryName, programFolder);
    VhLinkedFileSpec linked(library);
    VhFileSpec target = linked.GetTarget();
    const VhString path = target.GetPath();
    // A relative link counts from the folder that holds the link, never from the current one.
    if (!path.IsEmpty() && !VhFileSpec::IsAbsolutePath(path))
        target.SetDirAndName(library.GetDirectory(), path);
    return target;
}
