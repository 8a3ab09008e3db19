#pragma once

#include "VhVector.h"

#include <cstdint>

class VhICCProfile;

// The calibration targets a display profile was made for, from its information data base
// ("Whitepoint" or "MntrWhite": "Native", a colour temperature or an XYZ white; "Luminance" or
// "MntrLuminance"; "Gamma" or "MntrCurve"; "ChromaticAdaptation"), with the profile's 'lumi',
// 'bkpt' and 'rTRC' tags where a target is missing. white and black are XYZ in cd/m2; the tone
// curve is a gamma or a curve code of MonitorCalibrationSettings; adaptation defaults to 2.
// Without a stored tone curve and without 'rTRC' the profile's missing-tag error passes on.
void VhReadMonitorTargets(VhICCProfile& profile, VhVector& white, VhVector& black,
                          double& toneCurve, int32_t& adaptation);
