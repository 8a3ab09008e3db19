#pragma once

#include "VhColors.h"
#include "VhString.h"
#include "VhVector.h"

#include <cstdint>

// Results are written into out and answered; out may be the input.

// -log10 per sample, 10 below a reflectance of 1e-10; and back, 0 from a density of 10.
VhVector& VhReflectanceToDensity(VhVector& out, const VhVector& reflectance);
VhVector& VhDensityToReflectance(VhVector& out, const VhVector& density);

// The process-wide density status (Status E at start) chooses the filters of VhStatusDensity. It is
// the global setting "gDensityMode": loading the settings sets it, saving them writes it.
constexpr int32_t VhDensityStatusA = 0;
constexpr int32_t VhDensityStatusE = 1;
constexpr int32_t VhDensityStatusI = 2;
constexpr int32_t VhDensityStatusT = 3;
constexpr int32_t VhDensityStatusM = 4;
constexpr int32_t VhDensityStatusMaximum = 5;
int32_t VhGetDensityStatus();
void VhSetDensityStatus(int32_t status);
VhString VhDensityStatusName(int32_t status);
// Four-channel "DENS" of a reflectance under the current density status.
VhVector& VhStatusDensity(VhVector& out, const VhVector& reflectance);
