#pragma once

#include "VhMatrix.h"

class VhDataBase;
class VhICCProfile;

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
