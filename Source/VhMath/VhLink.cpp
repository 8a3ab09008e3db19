#include "VhLink.h"

#include "VhError.h"

namespace
{
// Rows: input channels 1..9, then 0 or 10 and more. Columns: quality 0, -1, -2, -4, -5.
constexpr int32_t kGridSizes[10][5] = {
    {33, 33, 33, 17, 65}, {33, 17, 33, 9, 65}, {17, 9, 33, 5, 65}, {9, 5, 17, 3, 33},
    {9, 3, 9, 2, 9},      {5, 3, 5, 2, 9},     {5, 3, 5, 2, 5},    {3, 2, 3, 2, 3},
    {3, 2, 3, 2, 3},      {2, 2, 3, 2, 3},
};
} // namespace

int32_t VhLinkGridSize(int32_t channels, int32_t quality)
{
    if (quality > 0) return quality;
    int32_t column = 0;
    switch (quality)
    {
    case 0:
        column = 0;
        break;
    case -1:
        column = 1;
        break;
    case -2:
        column = 2;
        break;
    case -4:
        column = 3;
        break;
    case -5:
        column = 4;
        break;
    default:
        VH_THROW_MSG(VhArgErr, "link quality must be 0, -1, -2, -4, -5 or a point count");
    }
    const int32_t row = (channels >= 1 && channels <= 9) ? channels - 1 : 9;
    return kGridSizes[row][column];
}

int32_t VhPowerGridSize(int32_t k)
{
    if (k <= 0 || k > 30) return k;
    return (int32_t(1) << k) + 1;
}

int32_t VhRoundUpLinkGridSize(int32_t n)
{
    if (n <= 0) return n;
    if (n <= 2) return 2;
    if (n == 3) return 3;
    if (n <= 5) return 5;
    if (n <= 9) return 9;
    if (n <= 17) return 17;
    if (n <= 33) return 33;
    return 65;
}
