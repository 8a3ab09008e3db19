#pragma once

#include "VhICCProfile.h"

// An abstract profile ('abst') from XYZ to XYZ; otherwise a plain profile.
class VhICCProfileAbst : public VhICCProfile
{
public:
    VhICCProfileAbst();
};
