#pragma once

#include "VhMatrix.h"
#include "VhVector.h"

#include <cstdint>

class VhDataBase;
class VhICCProfile;

// The calibration targets a display profile was made for, from its information data base
// ("Whitepoint" or "MntrWhite": "Native", a colour temperature or an XYZ white; "Luminance" or
// "MntrLuminance"; "Gamma" or "MntrCurve"; "ChromaticAdaptation"), with the profile's 'lumi',
// 'bkpt' and 'rTRC' tags where a target is missing. white and black are XYZ in cd/m2; the tone
// curve is a gamma or a curve code of MonitorCalibrationSettings; adaptation defaults to 2.
// Without a stored tone curve and without 'rTRC' the profile's missing-tag error passes on.
void VhReadMonitorTargets(VhICCProfile& profile, VhVector& white, VhVector& black,
                          double& toneCurve, int32_t& adaptation);

// Verifies a display profile against measured patches (device RGB 0..255 in 3 rows, measured
// colours of any CIE type in the same columns) and writes into out, in this order: "Date",
// "ReferenceLuminance", "Luminance", "ReferenceTemperature", "Temperature",
// "ReferenceBlackLuminance", "BlackLuminance", "DeltaXYZ" and "DeltaE" (per patch, "%.1f "),
// "AverageDeltaXYZ", "MaximumDeltaXYZ", "AverageDeltaE", "MaximumDeltaE", "AverageGrayDeltaE",
// "MaximumGrayDeltaE" and "Data" (the chart text). Nothing for a null profile. A profile without
// a device-to-PCS transform is VhPtrInvalid before anything is written; patches without a gray
// one (first value 32 or more, channels within 0.1) are VhDimMismatch after the overall
// differences were written.
void VhWriteMonitorTestReport(VhICCProfile* profile, const VhMatrix& device,
                              const VhMatrix& measured, VhDataBase& out);
