#pragma once

#include "VhString.h"

#include <cstdint>

// Process-wide tables set up when the engine is loaded: the names of the control strips known by
// number, and the measuring-table window's chart settings and chart-definitions file. Other
// modules read and change them on the main thread.

constexpr int32_t VhControlStripCount = 16;
extern VhString VhControlStripNames[VhControlStripCount];

// The chart layout the measuring-table window keeps between windows; -1 means not set.
struct VhMeasTableChartLayout
{
    int32_t integers[4];
    double reals[6];
    bool flag;
    VhString texts[2];
};
extern VhMeasTableChartLayout VhMeasTableChartSettings;

extern VhString VhDefaultChartDefinitionsFile;
extern VhString VhChartDefinitionsFile;

// Puts every table back to its content at load time.
void VhResetControlStripTables();
