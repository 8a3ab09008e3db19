#pragma once

#include <cstdint>
#include <span>

// A grid of columns x rows cells over a rectangle of a chart image, corners inclusive, in pixels
// from the top left; the patches of a chart fill it column by column. Chart images of the
// predefined charts carry a code strip along their top that names the chart, and its patches in
// the chart's grid below.
struct VhChartImageGrid
{
    // The predefined chart the image shows (VhMakePredefinedChart); 0 for the code strip.
    int32_t code;
    int32_t columns;
    int32_t rows;
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// Nine cells in one row: the first is the reference, and each of the other eight that differs
// from it sets its bit of the code, cell i bit i - 1.
constexpr VhChartImageGrid VhChartImageCodeStrip = {0, 9, 1, 5, 2, 49, 2};

// The grids of the charts a chart image can show, by rising code.
std::span<const VhChartImageGrid> VhChartImageGrids();
// The grid of a code; null for a code that names no chart image.
const VhChartImageGrid* VhFindChartImageGrid(int32_t code);
