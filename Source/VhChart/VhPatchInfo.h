#pragma once

#include "VhColors.h"
#include "VhDataBase.h"
#include "VhMatrix.h"
#include "VhString.h"
#include "VhVector.h"

#include <cstdint>

// One patch of a chart block described in words, for windows that show patches.
struct VhPatchInfo
{
    VhString label;        // patch number from 1, or its sample id
    VhString channelNames; // device channel names joined with ", "
    VhString colorSpace;   // type name, "/" and the shown type for spectra, or "Percentage"
    VhString values;
    VhString name;         // sample name or spot-ink description
    VhString coverage;     // "TAC=..." for ink colours
    VhString difference;   // "dE=" or "d=" to the reference
    VhString summary;      // only for a patch outside the block: "24 CMYK Patches"
};

// display: the type spectra are shown in (0 for Lab, 'DENS' for densities under the process-wide
// status); ref: the colour the difference is taken to (empty for none).
VhPatchInfo& VhMakePatchInfo(VhPatchInfo& info, int32_t patch, const VhMatrix& colors,
                             VhColorType display, const VhVector& ref, const VhDataBase* keywords);
VhString VhPatchInfoText(int32_t patch, const VhMatrix& colors, const VhDataBase* keywords);
