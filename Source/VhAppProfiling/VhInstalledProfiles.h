#pragma once

#include "VhProfilingSeams.h"

// The guides' installed profiles, served by the engine's one profile list.
class VhProfileListInstalledProfiles : public VhInstalledProfileList
{
public:
    VhRefArray<VhFileSpec> GetProfiles(uint32_t colorSpace, uint32_t creator) override;
};

// Gives the guides of this process the engine's profile list, unless another one is installed.
void VhInstallInstalledProfileList();
