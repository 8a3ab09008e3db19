#pragma once

#include "VhMatrix.h"
#include "VhRefArray.h"

#include <cstdint>

// Proposes the device values of a printer test chart that fits a patch budget: grids of the
// chromatic inks at several black levels, ramps of every channel with extra highlight and shadow
// steps, near-neutral ramps and, for more than four inks, grids and overprints of the extra inks
// placed by their hue. The structure shrinks until it fits; missing patches up to the minimum are
// random colours far from the others. The same inputs always give the same chart.
//
// A step list has six entries: [0] steps of the full device grid, [1] steps of the ramp from paper
// to the three-ink black, [2] steps of each single-channel ramp, [3] steps of each near-neutral
// ramp, [4] extra highlight patches and [5] extra shadow patches of every channel ramp.
class VhChartBuilder
{
public:
    // Larger budgets, step counts, grids and ramps are VhArgErr.
    static constexpr int32_t MaxPatches = 20000;

    VhChartBuilder() = default;

    // An earlier chart of the device and its measurements, shared; matrices of different column
    // counts, or with rows other than their colour type's channels, are VhDimMismatch.
    void SetData(const VhMatrix& device, const VhMatrix& measured);
    // 0 or less switches ink limiting off.
    void SetInkTotal(double inkTotal) { m_InkTotal = inkTotal; }
    double GetInkTotal() const { return m_InkTotal; }

    // The chart: no more than the larger of the two counts, at least minPatches, under the ink
    // total, every value on 256 levels of its channel. Types other than device types are
    // VhWrongDataType.
    VhMatrix& Generate(VhMatrix& out, VhColorType type, int32_t minPatches, int32_t maxPatches);
    // Chromatic grids at black levels, shrunk until they fit.
    VhMatrix& BuildCMYK(VhMatrix& out, VhColorType type, int32_t budget);
    // More than three channels: CMYK with the inks in their usual places, else the extra inks'
    // grids and overprints beside a CMYK part.
    VhMatrix& BuildManyInks(VhMatrix& out, VhColorType type, int32_t budget);
    // The structure of the step list, limited by it and shrunk until it fits; when it cannot
    // shrink further it is returned larger than the budget.
    VhMatrix& BuildFitted(VhMatrix& out, VhColorType type, int32_t budget,
                          const VhRefArray<int32_t>& limits);
    // Chromatic grid sizes from black 0 to black 100 whose cubes sum to at most the budget;
    // empty for budgets below 16.
    VhRefArray<int32_t>& CubeSizes(VhRefArray<int32_t>& out, int32_t budget);
    // Grid, then ramps; fewer than six steps is VhIndexError.
    VhMatrix& BuildStructure(VhMatrix& out, VhColorType type, const VhRefArray<int32_t>& steps);
    // Overprints of one extra ink with the chromatic inks (and black when black >= 0); a known hue
    // sector puts the chromatic ink opposite the extra ink's hue where the reduced grids keep it
    // low. Channels outside the type are VhArgErr.
    VhMatrix& BuildExtraChannelGrid(VhMatrix& out, VhColorType type, int32_t steps, int32_t channel,
                                    int32_t hueSector, int32_t black);
    // Two-ink overprints among the extra inks and black, when black is not a channel of its own.
    VhMatrix& BuildExtraPairs(VhMatrix& out, VhColorType type, int32_t steps, int32_t black);
    // The hue sector among channels 0-2 of the measured solid of a channel of the earlier chart,
    // or -1 when it has none within 20 of the solid.
    int32_t GetChannelHueSector(int32_t channel) const;

private:
    VhMatrix m_Device;
    VhMatrix m_Measured;
    double m_InkTotal = 400.0;
};

// '4CLR' grid without the patches lacking channel 3.
VhMatrix& VhKGrid(VhMatrix& out, int32_t steps);
// VhKGrid without the patches where channel 0 exceeds the smaller of channels 1 and 2 while one
// of them is inked.
VhMatrix& VhReducedKGrid(VhMatrix& out, int32_t steps);
// '5CLR': VhKGrid blocks in channels 0-2 and 4 at black levels in channel 3, finer at low black;
// no patch above 400 in total.
VhMatrix& VhFiveChannelGrid(VhMatrix& out, int32_t steps);
// VhFiveChannelGrid without the patches where channel 0 exceeds the smaller of channels 1 and 2
// while one of channels 1-3 is inked.
VhMatrix& VhReducedFiveChannelGrid(VhMatrix& out, int32_t steps);
