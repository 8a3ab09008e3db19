#pragma once

#include "VhMatrix.h"
#include "VhString.h"

// Parses chart text (IT8/CGATS, CGATS XML, CxF3, CSC gamut text) and returns its data of the
// default colour type: spectral reflectance before Lab. The chart code installs it; resources
// read as matrices go through it.
using VhChartTextReader = VhMatrix (*)(const VhString& text);

// Returns the reader installed before; null removes it.
VhChartTextReader VhSetChartTextReader(VhChartTextReader reader);
VhChartTextReader VhGetChartTextReader();
