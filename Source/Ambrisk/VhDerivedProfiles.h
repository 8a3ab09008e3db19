#pragma once

#include "VhColorType.h"
#include "VhFileSpec.h"

class VhICCProfile;

// A stand-in printer profile of a bare colour type, written to the temporary folder as
// "VhDefault-<type>": smallest grids between the type's default colours and Lab.
VhFileSpec& VhMakeDefaultProfile(VhFileSpec& out, VhColorType type);
// Turns the profile in place into a gray printer profile of its device's gray ramp: none of its
// former tags stay.
void VhMakeGrayProfile(VhICCProfile& profile);
