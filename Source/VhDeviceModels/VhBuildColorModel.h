#pragma once

#include "VhMatrix.h"

#include <cstdint>

class VhProgress;
class VhTrafo;
class VhTrafoList;

// Flag bits of the method word of VhBuildColorModel; the low byte is the method 0..9:
// 0 automatic (a lookup table with linearization), 1 scattered interpolation, 2 multilinear over
// the cube corners, 3 least squares corrected by a coarse table, 4 per-channel least squares for
// device-to-device data, 5 a fitted lookup table, 6 and 7 linearized Neugebauer models (one and
// two optimisation stages), 8 the paper-and-solids ink model, 9 the fast ink model.
// The model passes through the measured samples.
constexpr int32_t VhModelExact = 0x100;
// Larger grids, cubic least-squares terms or explicit ink-model grids.
constexpr int32_t VhModelFine = 0x200;
// Spectral data stays spectral (otherwise it is converted to Lab first).
constexpr int32_t VhModelKeepSpectra = 0x400;
// Per-channel curves computed from the data go in front of the core model.
constexpr int32_t VhModelLinearize = 0x800;

// A forward model of a device from samples (one per column of both matrices): from the device
// matrix's colour type to the measured one's (Lab for spectral measurements). The caller owns the
// one reference of the result, as a rule a VhTrafoList; device-to-device data that per-channel
// curves explain gives a bare VhColorLinearization. A method above 9 is VhUnexpectedErr.
VhTrafo* VhBuildColorModel(const VhMatrix& device, const VhMatrix& measured, int32_t method,
                           VhProgress* progress);

// A model bent towards new measurements through an interpolating point set; without a model one
// is built, and no samples return the model itself (one more reference). A device type other
// than the model's source type is VhWrongDataType.
VhTrafo* VhAdaptTrafoToMeasurements(VhTrafo* model, const VhMatrix& device,
                                    const VhMatrix& measured);

// Adds estimated samples for the corners of the device cube that no sample lies within 0.1 of,
// predicted by an ink mixing model fitted to the data.
void VhCompleteDeviceCorners(VhMatrix& device, VhMatrix& measured);
// The corner completion with a given model; mode 1 skips the corners of solid black. A corner
// nearer than 50 to a sample gets that sample's measurement moved by the model's difference,
// one further away the model's own prediction.
void VhAddMissingCorners(VhTrafo* model, VhMatrix& device, VhMatrix& measured, int32_t mode);
// A multilinear model through the measurements nearest to the cube corners; the caller owns the
// one reference.
VhTrafoList* VhMakeCornerModel(const VhMatrix& device, const VhMatrix& measured);
