/*
 * Holds the patch layout of the known chart images in a constant table and finds an entry by
 * linear search. Returned spans and pointers refer to this static table, so callers must not free
 * them.
 */
#include "VhChartImageGrid.h"

namespace
{
// Keep the codes rising and unique: the span exposes this order, and the search stops at the first
// match.
constexpr VhChartImageGrid ChartImageGridTable[] = {
    {1, 20, 25, 5, 5, 109, 129}, {2, 12, 16, 5, 5, 64, 84},    {3, 82, 81, 5, 5, 250, 247},
    {4, 28, 27, 5, 5, 144, 139}, {12, 45, 33, 5, 5, 229, 169}, {13, 32, 29, 5, 5, 164, 149},
    {14, 21, 1, 5, 5, 109, 9},   {25, 52, 51, 5, 5, 264, 259}, {26, 81, 68, 5, 5, 247, 208},
    {27, 18, 25, 5, 5, 94, 129}, {28, 30, 25, 5, 5, 154, 129}, {29, 51, 25, 5, 5, 259, 129},
};
} // namespace

std::span<const VhChartImageGrid> VhChartImageGrids()
{
    return ChartImageGridTable;
}

const VhChartImageGrid* VhFindChartImageGrid(int32_t code)
{
    for (const VhChartImageGrid& grid : ChartImageGridTable)
        if (grid.code == code) return &grid;
    return nullptr;
}
