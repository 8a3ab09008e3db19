#pragma once

#include "VhColorType.h"
#include "VhFileSpec.h"
#include "VhMatrix.h"

class VhDataBase;

// The colours of the given type from a chart file (a profile gives its characterization data);
// type 0 takes the chart's preferred measured block. When device values are given and the file's
// colours do not match them patch for patch, and the file is an ICC profile, the colours are
// computed through the profile (absolute colorimetric) from those device values instead: device
// values of the profile's colour space go to its PCS, values of its PCS go to its colour space.
// A CIE type other than the class 'CIE ' itself is converted to at the end. The keywords (may be
// null) are emptied and receive the chart's. A missing file gives an empty matrix.
VhMatrix& VhLoadColorData(VhMatrix& out, const VhFileSpec& spec, VhColorType type,
                          const VhMatrix* device, VhDataBase* keywords);
