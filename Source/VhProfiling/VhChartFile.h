#pragma once

#include "VhFileSpec.h"

class VhColorChart;

// Reads a chart from any measurement file the chart reads itself and from ICC profiles: a
// named-colour profile gives its named colours, any other profile the characterization data it
// carries (device and measured blocks, their keywords). A profile without such data gives an
// empty chart; a broken one is the profile reader's VhError.
void VhReadChartFile(VhColorChart& chart, const VhFileSpec& spec);
