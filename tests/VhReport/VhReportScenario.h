#pragma once

#include "VhDocWriter.h"

// One report that touches every recorded operation and the composite ones, with numbers of at
// most two decimals.
void WriteScenarioReport(VhDocWriter& writer);
