#pragma once

#include "VhRefArray.h"
#include "VhString.h"
#include "VhToneValueCurves.h"
#include "VhVector.h"

#include <cstdint>
#include <functional>

class VhDocWriter;

// One table of a channel's tone values: the values of this table, the increases measured at them
// and, with a reference, the reference's increases.
struct VhToneValueTable
{
    int32_t channel = 0;
    VhString channelName;
    // The solid's densities with two decimals, blank-separated; empty when unknown.
    VhString solidDensity;
    VhString densityMode;
    // Including the label column.
    int32_t columns = 0;
    // 2, or 3 with a reference.
    int32_t rows = 2;
    int32_t valuesPerTable = 14;
    int32_t tableIndex = 0;
    // Percent, paper and solid included.
    VhVector toneValues;
    VhToneValueCurves measured;
    // Not owned; null for none.
    const VhToneValueCurves* reference = nullptr;
};

// Bit 0 of the flags of VhWriteToneValueTables.
constexpr uint32_t VhToneValueTranslate = 1;

// The tables of the inner tone values (paper and solid left out) of a channel: in XML reports one
// table, elsewhere tables of 13 values under the channel's name and solid density, their cells
// tinted with the channel colour (RGB 0..255). False, with nothing written, when the channel has
// fewer than 3 tone values. VhIndexError for a channel outside the names or outside solid
// densities that are given.
bool VhWriteToneValueTables(VhDocWriter* writer, const VhToneValueCurves& measured,
                            const VhToneValueCurves* reference, const VhVector& channelColor,
                            int32_t channel, const VhRefArray<VhString>& channelNames,
                            const VhRefArray<VhVector>& solidDensities, uint32_t flags);
void VhWriteToneValueTable(VhDocWriter* writer, const VhToneValueTable& table, bool translate);
// The channel's tone-value increases from 0 to 99 % as one line, each point placed at
// (x(tone value), y(increase)).
void VhDrawToneValueCurve(VhDocWriter* writer, const VhToneValueCurves& curves, int32_t channel,
                          const std::function<double(double)>& x,
                          const std::function<double(double)>& y);
