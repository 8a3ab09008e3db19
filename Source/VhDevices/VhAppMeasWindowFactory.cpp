/*
 * Chooses and builds the measuring window for a device name by walking a table of names and maker
 * functions. CreateMeasWindow settles the name, MeasWindowRowMatches tests each row, and the first
 * matching row's maker returns a new window with its device name set. Supporting another
 * instrument therefore means adding a row, and a maker of its own if it needs further setup.
 */
#include "VhAppMeasWindowFactory.h"

#include "VhAppMeasBarbieriSpectroReflective.h"
#include "VhAppMeasHandheldReflective.h"
#include "VhAppMeasPulseReflective.h"
#include "VhAppMeasTechkonReflective.h"
#include "VhAppMeasVirtualReflective.h"
#include "VhError.h"
#include "VhMeasDeviceMgr.h"
#include "VhString.h"

#include <cstring>

namespace
{
using MeasWindowMaker = VhAppMeasReflectiveBase* (*)(const VhString& name);

struct MeasWindowFactoryRow
{
    // Null marks the row that is matched by the device manager's selection instead of by name.
    const char* deviceName;
    MeasWindowMaker make;
};

// Serves the window classes that need nothing beyond their name; the caller receives the new
// object as a plain pointer.
template <class Window> VhAppMeasReflectiveBase* MakeMeasWindowOf(const VhString& name)
{
    auto* window = new Window();
    window->SetDeviceName(name);
    return window;
}

// The eye-one keeps a measuring mode per device name, so it is read once the name is known.
VhAppMeasReflectiveBase* MakeMeasWindowOfi1(const VhString& name)
{
    auto* window = new VhAppMeasi1Reflective();
    window->SetDeviceName(name);
    window->LoadSavedMeasureMode();
    return window;
}

// The spectral virtual device shares the virtual window; it is recognised by the selection only.
constexpr const char* kMeasWindowSpectralVirtual = "Virtual Device (spectral)";

// First match wins, so the order is the order names are tried in.
const MeasWindowFactoryRow kMeasWindowFactoryRows[] = {
    {"eye-one", &MakeMeasWindowOfi1},
    {"eye-one pro", &MakeMeasWindowOfi1},
    {"eye-one pro 2", &MakeMeasWindowOfi1},
    {"Pulse", &MakeMeasWindowOf<VhAppMeasPulseReflective>},
    {"datacolor 1005", &MakeMeasWindowOf<VhAppMeasDataColor1005Reflective>},
    {"Spyder3Print SR", &MakeMeasWindowOf<VhAppMeasDataColor1005Reflective>},
    {"Virtual Device", &MakeMeasWindowOf<VhAppMeasVirtualReflective>},
    {nullptr, &MakeMeasWindowOf<VhAppMeasVirtualReflective>},
    {"Profile Device", &MakeMeasWindowOf<VhAppMeasVirtualReflective>},
    {"Profile Device (gamma)", &MakeMeasWindowOf<VhAppMeasVirtualReflective>},
    {"File Device", &MakeMeasWindowOf<VhAppMeasVirtualReflective>},
    {"ColorMunki", &MakeMeasWindowOf<VhAppMeasMunkiReflective>},
    {"Konica Minolta FD-7/5", &MakeMeasWindowOf<VhAppMeasKMFDReflective>},
    {"barbieri Spectro LFP/Spectropad", &MakeMeasWindowOf<VhAppMeasBarbieriSpectroReflective>},
    {"TECHKON SpectroDens", &MakeMeasWindowOf<VhAppMeasTechkonReflective>},
    {"TECHKON SpectroJet", &MakeMeasWindowOf<VhAppMeasTechkonReflective>},
};

bool MeasWindowRowMatches(const MeasWindowFactoryRow& row, const VhString& name,
                          const VhString& selected)
{
    // The whole name must agree: "eye-one pro" passes over the "eye-one" row and matches the next
    // one.
    if (row.deviceName) return std::strcmp(name.CStr(), row.deviceName) == 0;
    return std::strcmp(selected.CStr(), kMeasWindowSpectralVirtual) == 0;
}
} // namespace

VhAppMeasReflectiveBase* CreateMeasWindow(const VhString& deviceName)
{
    // Fetched even when a name is given, because the row without a name compares against the
    // selection. With an empty name and "Virtual Device (spectral)" selected, the seven rows
    // before it fail and that row matches.
    VhString selected;
    VhMeasDeviceMgr::GetInstance()->GetDeviceName(selected);
    const VhString name = deviceName.IsEmpty() ? selected : deviceName;
    for (const MeasWindowFactoryRow& row : kMeasWindowFactoryRows)
    {
        if (!MeasWindowRowMatches(row, name, selected)) continue;
        return row.make(name);
    }
    // Reached when no row matched, before any window has been created.
    VH_THROW_MSG(VhUndefProc,
                 VhString::Format("No measuring window for the device \"%s\"", name.CStr()).CStr());
}
