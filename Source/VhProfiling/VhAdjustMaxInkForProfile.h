#pragma once

#include "VhVector.h"

#include <cstdint>

class VhAutoSeparation;
class VhICCProfile;

// The automatic separation's ink maximum for a printer given by its profile: modes 5 and 6 take
// the profile's black device value (of its black point for 6) and its total ink, 7 takes the
// total from the profile and then searches as mode 0; the other modes search the profile's
// absolute device-to-PCS transform, which becomes the automatic separation's device. An RGB
// profile with an RGB ink maximum only gets the total its black leaves.
void VhAdjustMaxInkForProfile(VhAutoSeparation& automatic, VhICCProfile& profile, VhVector& inkMax,
                              double& total, int32_t mode, double extra);
