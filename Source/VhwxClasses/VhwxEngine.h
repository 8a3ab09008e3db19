#pragma once

#include "VhCommBoundary.h"
#include "VhFileSpec.h"
#include "VhString.h"

#include <cstdint>

class VhWinLibrary;

// The engine library's six entries as the program binds them by name. CallUI holds the program's
// own message function once SetUIEntry has installed it.
struct VhEngineEntries
{
    int32_t (*appInit)(const char* applicationName) = nullptr;
    int32_t (*appDeInit)() = nullptr;
    VhMessageFunc (*setUICommFunc)(VhMessageFunc function) = nullptr;
    VhMessageFunc callUI = nullptr;
    VhMessageFunc (*setAppCommFunc)(VhMessageFunc function) = nullptr;
    VhMessageFunc callApp = nullptr;
};
const VhEngineEntries& VhGetEngineEntries();

// Loads the library at the path (a second try when the first fails) and binds the six entries; a
// missing export leaves its entry null. Null when the library cannot be loaded.
VhWinLibrary* LoadEngineLibrary(const VhString& path);
// Unloads the library (null is allowed) and clears every entry.
void ReleaseEngineLibrary(VhWinLibrary* library);
// 0 without effect when the entry is missing.
int32_t CallAppInit(const char* applicationName);
void CallAppDeInit();
// Installs the function that engine messages reach (null detaches it). 0 without the engine's
// SetUICommFunc; else 1 when the engine had a function installed before, 0 when not.
int32_t SetUIEntry(VhMessageFunc function);

extern "C"
{
    // The engine's CallApp; 0 without effect when it is missing.
    int32_t CallAppEntry(int32_t command, int32_t value2, const char* text, int32_t value1,
                         int32_t target);
    // The installed user-interface function; 0 without effect when none is installed.
    int32_t CallUIEntry(int32_t command, int32_t value2, const char* text, int32_t value1,
                        int32_t target);
    // Broadcasts the message to the program's endpoints. Exceptions never reach the engine: they
    // are logged on debug channel 3 and dropped. Always 0.
    int32_t UIMessageEntry(int32_t command, int32_t value2, const char* text, int32_t value1,
                           int32_t target);
}

// The partner edition: an application name containing "kelvanor" or "gorvi" in any letter case.
bool VhIsPartnerEdition(const VhString& applicationName);
// The engine library's name for an application name: "VhProfilerDLL.dll", or in the partner
// edition "Gorvi4App.dll" for exactly "gorvi4" (any case) and "GorviApp.dll" otherwise.
VhString VhEngineLibraryName(const VhString& applicationName);
// The library file in the program's own folder, or the file that a ".link" file beside it names
// (a relative name counts from the program's folder). Never the current folder.
VhFileSpec VhEngineLibrarySpec(const VhString& libraryName,
                               const VhString& programFolder = VhString());
