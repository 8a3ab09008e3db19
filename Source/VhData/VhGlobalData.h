#pragma once

#include "VhFileSpec.h"
#include "VhString.h"

#include <atomic>
#include <cstdint>

class VhDataBase;
class VhMonitorList;

// Numeric tuning values of the colour code, copied to and from the global settings under their own
// names.
extern double gBrightenerSrc2DstFactor;
// The density status itself (VhGetDensityStatus): read on every density computation without the
// settings lock, hence atomic.
extern std::atomic<int32_t> gDensityMode;
extern double gSeparationDefaultFactor;
extern int32_t gInvColorFlags;
extern double gInvColorDefaultRho;
extern double gInvColorDefaultErrLimit;

// The process-wide settings data base. Every call below takes one lock, so transforms on worker
// threads may read settings while the main thread loads or changes them. The data base that
// VhGlobalDataGet hands out is not guarded: it is for the main thread while no worker runs, and
// valid until the next create, reset or release.

// The settings file; without a file name it is "VhGlobalData.txt", without a folder it lies in
// the application data folder.
VhFileSpec& VhGlobalDataFileSpec();
VhDataBase* VhGlobalDataGet();

// With store set a missing key is added with the default, so a saved file lists the setting.
VhString VhGlobalDataGetString(const VhString& path, const VhString& defaultValue, bool store);
int32_t VhGlobalDataGetLong(const VhString& path, int32_t defaultValue, bool store);
double VhGlobalDataGetDouble(const VhString& path, double defaultValue, bool store);
bool VhGlobalDataGetBool(const VhString& path, bool defaultValue, bool store);
void VhGlobalDataSetString(const VhString& path, const VhString& value);
void VhGlobalDataSetLong(const VhString& path, int32_t value);
void VhGlobalDataSetBool(const VhString& path, bool value);

// A new empty current data base; the first one also keeps the numeric values as the defaults.
VhDataBase* VhGlobalDataCreate();
void VhGlobalDataStoreDefaults();
void VhGlobalDataLoadGlobals();
// Errors are swallowed: a missing or broken file leaves the settings empty or partly read.
void VhGlobalDataLoad();
// Writes the file beside the old one and renames it into place; false when that failed (the error
// is logged and the old file stays whole).
bool VhGlobalDataSave();
VhString VhGlobalDataToText();
// A text with a format error throws and leaves the settings as they were.
void VhGlobalDataReadFromText(const VhString& text);
// Back to the defaults: the numeric values return to their built-in values, other keys go.
void VhGlobalDataReset();
void VhGlobalDataRelease();

// The process's monitor list, simulated while the setting "MonitorSimulation" is on (the key is
// added with false when missing).
VhMonitorList& VhGlobalDataMonitorList();
