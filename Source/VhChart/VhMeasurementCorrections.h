#pragma once

#include "VhMatrix.h"

#include <cstdint>

class VhProgress;

// Repairs of the measurements of a printed chart before a profile is computed from them. Each
// takes the chart pair (device values and measurements, one patch per column), writes a new
// measurement matrix to out and answers it; the device values are never changed. Progress runs
// from 0 to 1 over the patches; a cancel thrown by it ends the function with out unchanged.
// Matrices with different column counts are VhDimMismatch.

// Makes a patch as dark as a patch with no more of any ink when that one measures darker while a
// colour model of the chart says it is not. Only mode 0 corrects; every mode gives XYZ sums
// converted back to the measured type (Lab for spectra). The last patch is left as measured.
VhMatrix& VhEnforceMonotonicity(VhMatrix& out, const VhMatrix& device, const VhMatrix& measured,
                                int32_t mode, VhProgress* progress);

// Per single-channel ramp (paper included): repeated steps get the clipped average of the run and
// its two neighbours, then steps whose measured order between paper and solid contradicts their
// device order exchange measurements.
VhMatrix& VhCorrectRampOrder(VhMatrix& out, const VhMatrix& device, const VhMatrix& measured);

// Holds L* within 0 .. paper L* + 0.5. A chart within that range comes back unchanged; otherwise
// every patch becomes the colour of a model of the chart whose cube corners are held in range,
// in Lab, with its own L* held in range too.
VhMatrix& VhLimitLightnessRange(VhMatrix& out, const VhMatrix& device, const VhMatrix& measured,
                                VhProgress* progress);

// Models how black darkens the other inks (channel 3 is black) and rebuilds each patch: mode 1
// mixes the black of the patch over its colour without black, 2 the same with the black made
// neutral, 3 with a black that only scales the paper, 4 takes the colour without black; all four
// keep the patch's luminance sum. Mode 5 keeps the colour and moves the luminance to where the
// measured patch lies between no black and full black. Other modes leave the patches. The
// result is in the measured type (Lab for spectra). Three or fewer device channels are
// VhWrongDataType.
VhMatrix& VhCorrectBlackOverprint(VhMatrix& out, const VhMatrix& device, const VhMatrix& measured,
                                  int32_t mode, VhProgress* progress);
