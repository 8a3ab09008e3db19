#pragma once

#include "VhDataBase.h"
#include "VhMatrix.h"
#include "VhString.h"

#include <cstdint>

// One entry of the printer test window's wedge and reference catalogues. A reference entry
// carries its data set: CMYK device values, measured colour values (one patch per column) and
// all keywords of the file, among them the tone-value aims "TVI" and "TVI_<channel>" that the
// print-run analysis reads.
struct VhTestWedge
{
    // -1 no known wedge, -2 the paper white test.
    int32_t id = -1;
    bool tviWedge = false;
    VhMatrix deviceValues;
    VhMatrix referenceValues;
    // Wedge entries: file name; reference entries: full path; built-in wedges: the display name.
    VhString file;
    // Shown in the lists, stored with measurements and matched byte for byte by the analyses.
    VhString name;
    // Wedge entries: folder of the file, ending in "/".
    VhString folder;
    VhString instrumentation;
    VhString printConditions;
    VhDataBase settings;
};
