#pragma once

#include "VhFileSpec.h"

class VhDataBase;
class VhICCProfile;

// The private tag that carries the engine's settings as key = value text.
constexpr uint32_t VhICCSigProfilerInfo = VhFourCC("Info");

// Writes the data base's text as the 'Info' 'text' tag, replacing an earlier one; scrambled hides
// it from casual reading.
void VhSetProfileInfo(VhICCProfile& profile, const VhDataBase& data, bool scrambled);
// The data base of the 'Info' tag, empty without one; scrambled (may be null) tells whether the
// text was stored scrambled, so that a caller who changes entries can write it back the same way.
VhDataBase& VhGetProfileInfo(VhDataBase& out, VhICCProfile& profile, bool* scrambled);
