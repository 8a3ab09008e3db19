#pragma once

#include "VhICCProfile.h"

// The profile the engine computes as a link or an abstract profile from a transform; a plain
// profile until it is built.
class VhICCProfileAuto : public VhICCProfile
{
};
