/*
 * Builds test matrices from nested lists: Make takes one inner list per row, Points one per
 * column.
 */
#pragma once

#include "VhMatrix.h"

#include <cstdint>
#include <vector>

// Rows of values into a matrix of the given type.
inline VhMatrix Make(const std::vector<std::vector<double>>& rows, VhColorType type = 0)
{
    // Rows must have equal length, as the first sets the column count.
    const int32_t cols = rows.empty() ? 0 : static_cast<int32_t>(rows[0].size());
    VhMatrix m(static_cast<int32_t>(rows.size()), cols, type);
    for (int32_t r = 0; r < m.GetRows(); ++r)
        for (int32_t c = 0; c < cols; ++c)
            m.GetRef(r, c) = rows[r][c];
    return m;
}

// One point per column.
inline VhMatrix Points(const std::vector<std::vector<double>>& points, VhColorType type = 0)
{
    // front() needs at least one point, whereas Make accepts an empty list.
    const int32_t rows = static_cast<int32_t>(points.front().size());
    const int32_t cols = static_cast<int32_t>(points.size());
    VhMatrix m(rows, cols, type);
    for (int32_t c = 0; c < cols; ++c)
        for (int32_t r = 0; r < rows; ++r)
            m(r, c) = points[c][r];
    return m;
}
