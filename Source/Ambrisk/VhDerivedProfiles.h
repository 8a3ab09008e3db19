#pragma once

#include "VhColorType.h"
#include "VhFileSpec.h"

class VhICCProfile;
class VhICCProfilePrtr;
class VhProgress;

// A stand-in printer profile of a bare colour type, written to the temporary folder as
// "VhDefault-<type>": smallest grids between the type's default colours and Lab.
VhFileSpec& VhMakeDefaultProfile(VhFileSpec& out, VhColorType type);
// Turns the profile in place into a gray printer profile of its device's gray ramp: none of its
// former tags stay.
void VhMakeGrayProfile(VhICCProfile& profile);
// A printer profile that previews a print: of a device link through its installed source and
// destination profiles, of any other profile through standard RGB confined to its gamut. The
// caller owns the one reference. VhNotFound when a profile of the link is not installed.
VhICCProfilePrtr* VhMakeSimulationProfile(VhICCProfile& profile, VhProgress* progress);
// Source-space device values as the link converts them and its destination device prints them.
VhICCProfilePrtr* VhMakeLinkSimulationProfile(VhICCProfile& link, VhProgress* progress);
// Colours of the type (0: RGB) as standard RGB, confined to what the profile's device prints.
VhICCProfilePrtr* VhMakeRGBSimulationProfile(VhICCProfile& profile, VhColorType type,
                                             VhProgress* progress);
