#pragma once

#include <cstdint>

class VhICCProfile;
class VhProgress;
class VhTrafo;

// Model kinds of VhCreateMeasurementTrafo.
constexpr int32_t VhMeasurementModelColor = 0;
constexpr int32_t VhMeasurementModelFastInk = 1;

// A device-to-PCS model computed from the characterization data the profile carries instead of
// its tables: the measurements are rendered for the intent (relative to the measured paper unless
// the intent is absolute) and converted to Lab. Without usable data (none, or device and
// measurement counts that differ) the profile's own transform for the intent. One reference for
// the caller; a given progress is set to 1 at the end.
VhTrafo* VhCreateMeasurementTrafo(VhICCProfile& profile, int32_t intent, int32_t modelKind,
                                  VhProgress* progress);
