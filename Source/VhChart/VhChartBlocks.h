#pragma once

#include "VhColors.h"
#include "VhDataBase.h"
#include "VhMatrix.h"
#include "VhRefArray.h"
#include "VhString.h"

class VhFileSpec;

// What a measurement file holds once read: one block per colour type (one column per patch) and
// the keywords. The chart object takes these over; until then callers use them directly.
struct VhChartBlocks
{
    // In the order the data format names the types.
    VhRefArray<VhMatrix> blocks;
    VhDataBase keywords;

    // The block of that colour type, or for a class the first block of the class; null when none.
    const VhMatrix* Find(VhColorType typeOrClass) const;
};

// Reads IT8/CGATS text the way a chart does: the colour types of the data format first, then one
// strict pass per type, the first of them also taking the keywords. A pass that fails leaves its
// type out; a text whose data format names no type, that is cut before END_DATA or whose set
// count is wrong fails with VhFormatErr naming the text (name, when given) and the line.
void VhReadIT8Blocks(const VhString& text, VhChartBlocks& out, const VhString& name = VhString());
void VhReadIT8BlocksFile(const VhFileSpec& spec, VhChartBlocks& out);
