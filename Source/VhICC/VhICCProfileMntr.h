#pragma once

#include "VhICCProfile.h"

#include <cstdint>

class VhGamma;
class VhMonitorTrafo;

// A display profile ('mntr', 'RGB ' data, 'XYZ ' PCS) from a display model: matrix tags with the
// primaries adapted to D50, luminance, chromatic adaptation, the video card's ramp and optional
// 16-bit LUT tags. The TRC tags are the profiler's. The adaptation method is that of
// VhWhiteXYZTrafo; 0 writes the identity into 'chad'.
class VhICCProfileMntr : public VhICCProfile
{
public:
    VhICCProfileMntr();

    // 'vcgt' with the gamma object's ramp.
    void SetVideoCardGamma(VhGamma& gamma);
    // 'lumi': the colour as XYZ; X and Z are 0 in a version-4 profile.
    void SetLuminance(const VhVector& white);
    // 'chad': from the white (scaled to Y = 100) to D50 by the method, the identity for 0.
    void SetAdaptation(const VhVector& white, int32_t method);
    // 'lumi', 'rXYZ', 'gXYZ', 'bXYZ', 'bkpt', 'wtpt' (D50 with the flag, else the display white
    // at Y = 100) and 'chad' from the display's red, green, blue, black and white.
    void SetMatrixTags(VhMonitorTrafo& display, int32_t method, bool d50White);
    // 'A2B1', 'B2A1', 'A2B0' and 'B2A0' ('mft2') of grid points per channel: the display adapted
    // to D50 (the 1 tables with the display's black, the 0 tables with black zero). 'B2A0' takes
    // the grid of 'B2A1', VhMissingICCTag without it.
    void SetLutTags(VhMonitorTrafo& display, int32_t gridPoints, int32_t method);
};

// Adapts red, green, blue and black from the white to D50 by the method (in place) and scales
// red, green and blue to sum to D50; black is not part of the sum.
void VhAdaptMonitorPrimaries(const VhVector& white, VhVector& blue, VhVector& red, VhVector& green,
                             VhVector& black, int32_t method);
