#pragma once

#include "VhFileSpec.h"
#include "VhMatrix.h"

#include <cstdint>

class VhDataBase;
class VhICCProfileBasic;

// Flags of VhReadProfileTargetData.
constexpr int32_t VhTargetDataPreferTrg2 = 1;
constexpr int32_t VhTargetDataMeasurements = 2;

constexpr uint32_t VhICCSigCharTarget2 = VhFourCC("trg2");
constexpr uint32_t VhICCSigDeviceData = VhFourCC("DevD");
constexpr uint32_t VhICCSigCIEData = VhFourCC("CIED");

// The characterization data a profile carries as IT8/CGATS text: the device colours (of the
// profile's colour space) or, with VhTargetDataMeasurements, the measured colours (any CIE block
// for a CIE connection space) of 'trg2' (with VhTargetDataPreferTrg2), else 'targ', else 'DevD'
// or 'CIED'. One colour per column; reflectance in percent comes back as fractions. The keywords
// go to the data base when one is given. No such tag, or no block of a fitting type, gives an
// empty matrix; a broken text is the IT8 reader's VhError.
VhMatrix& VhReadProfileTargetData(VhMatrix& out, VhICCProfileBasic& profile, int32_t flags,
                                  VhDataBase* keywords);
