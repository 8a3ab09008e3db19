#pragma once

#include <cstdint>

// Adds 0.5 and truncates, as report values are written; values beyond the int32_t range (and NaN,
// as 0) are held inside it so a replayed recording cannot overflow the conversion.
inline int32_t VhReportRound(double value)
{
    const double shifted = value + 0.5;
    if (!(shifted > -2147483648.0)) return shifted != shifted ? 0 : INT32_MIN;
    if (shifted >= 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(shifted);
}
