#pragma once

#include "VhPlugin.h"

// The global settings that name the files of the profile and file devices.
constexpr const char* VhPseudoDeviceProfileSetting = "PseudoDevices/ProfilePath";
constexpr const char* VhPseudoDeviceFileSetting = "PseudoDevices/MeasurementFile";

// Registers the engine's own measuring devices, which compute a reading from the patch colour
// instead of measuring paper: "Virtual Device" (and its spectral, gamma and luminance-meter
// forms), "Profile Device" (and its gamma form) and "File Device". They go under the base
// "VhMeasDevice" like the plug-in instruments; registered before the plug-ins load, a plug-in
// class of the same name replaces one.
void VhRegisterPseudoMeasDevices(VhRegisterModuleFunc registerModule);
