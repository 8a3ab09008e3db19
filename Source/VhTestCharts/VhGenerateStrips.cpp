/*
 * Reorders the patches of a colour chart, either by cutting them into strips or by one of sixteen
 * layout codes. SetColors stores the patches and settles the strip length, Generate deals them out
 * by lightness, and OrderStrip arranges each strip before it is appended to the result that
 * replaces the stored colours. VhArrangeChart does the other layouts itself, by moving positions
 * or by sorting, and runs a local generator for the strip code. Results are built in local
 * matrices and handed over at the end.
 */
#include "VhGenerateStrips.h"

#include "VhColorDifference.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhSortColors.h"
#include "VhStatistics.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// The device values in order of ascending L*.
VhMatrix SortedByLightness(const VhMatrix& colors)
{
    VhMatrix device = colors;
    VhMatrix lab;
    VhConvertColorMatrix(lab, VhColorTypeLab, colors);
    // The Lab matrix is the sort key and the device matrix is carried along, so both must hold the
    // same patches in the same column order here.
    VhSortColorsByChannel(&lab, &device, 0).Sort(false);
    return device;
}

// Whether exchanging two patches of a run a b . c d parts neighbours that are too alike.
bool Closer(const std::vector<double>& de, int32_t n, int32_t a, int32_t b, int32_t c, int32_t d)
{
    auto at = [&](int32_t x, int32_t y) { return de[size_t(x) * size_t(n) + size_t(y)]; };
    // After exchanging b and c the run reads a c . b d, so the pairs a-b and c-d become a-c and
    // b-d. The worse pair decides, and a tie counts as no gain.
    return std::min(at(a, c), at(b, d)) > std::min(at(a, b), at(c, d));
}

int32_t RootOf(int32_t n)
{
    return int32_t(std::sqrt(double(n)));
}
} // namespace

void VhGenerateStrips::SetColors(const VhMatrix& colors, int32_t stripLength)
{
    m_Colors = colors;
    m_StripLength = stripLength > 0 ? stripLength : RootOf(colors.GetCols());
}

void VhGenerateStrips::Generate()
{
    const int32_t count = m_Colors.GetCols();
    if (count == 0 || m_StripLength <= 0) return;
    const VhMatrix sorted = SortedByLightness(m_Colors);
    // Ten patches at length 4 give 3 strips of 4, 3 and 3 patches. Strip 0 takes the lightness
    // ranks 0, 3, 6 and 9, so it runs from the darkest patch to the lightest.
    const int32_t strips = (count + m_StripLength - 1) / m_StripLength;
    VhMatrix result(m_Colors.GetRows(), count, m_Colors.GetType());
    int32_t next = 0;
    for (int32_t s = 0; s < strips; ++s)
    {
        VhMatrix strip(m_Colors.GetRows(), (count - s + strips - 1) / strips, m_Colors.GetType());
        for (int32_t k = 0, p = s; p < count; ++k, p += strips)
            strip.SetColumn(k, sorted.GetColumn(p));
        VhMatrix ordered;
        OrderStrip(ordered, strip, s);
        for (int32_t k = 0; k < ordered.GetCols(); ++k)
            result.SetColumn(next++, ordered.GetColumn(k));
    }
    m_Colors = std::move(result);
}

VhMatrix& VhGenerateStrips::OrderStrip(VhMatrix& out, const VhMatrix& strip, int32_t)
{
    const VhMatrix sorted = SortedByLightness(strip);
    const int32_t n = sorted.GetCols();
    // Lighter patches go three places apart, the darkest last.
    std::vector<int32_t> order(static_cast<size_t>(n));
    // With n = 8 the places 0, 3, 6, 1, 4, 2, 5 receive the ranks 1 to 7 and the last place rank
    // 0, which gives 1 4 6 2 5 7 3 0.
    for (int32_t k = 1, start = 0, position = 0; k < n; ++k)
    {
        order[size_t(position)] = k;
        position += 3;
        if (position > n - 2) position = ++start;
    }
    if (n > 0) order[size_t(n - 1)] = 0;

    if (n >= 4)
    {
        VhColorDifference metric(VhColorDifference::Sort);
        std::vector<double> de(size_t(n) * size_t(n), 0.0);
        for (int32_t a = 0; a < n; ++a)
            for (int32_t b = a + 1; b < n; ++b)
                de[size_t(a) * n + b] = de[size_t(b) * n + a] =
                    metric.Difference(sorted.GetColumn(a), sorted.GetColumn(b));
        // Each pass tries direct neighbours first, then patches two places apart, whose middle
        // patch keeps the same two neighbours. The bounds leave the first and last place alone,
        // and n passes cap the work.
        for (int32_t pass = 0; pass < n; ++pass)
        {
            for (int32_t k = 2; k <= n - 2; ++k)
                if (Closer(de, n, order[k - 2], order[k - 1], order[k], order[k + 1]))
                    std::swap(order[k - 1], order[k]);
            for (int32_t k = 3; k <= n - 2; ++k)
                if (Closer(de, n, order[k - 3], order[k - 2], order[k], order[k + 1]))
                    std::swap(order[k - 2], order[k]);
        }
    }
    VhMatrix ordered(sorted.GetRows(), n, strip.GetType());
    for (int32_t k = 0; k < n; ++k)
        ordered.SetColumn(k, sorted.GetColumn(order[size_t(k)]));
    out = std::move(ordered);
    return out;
}

VhMatrix& VhArrangeChart(VhMatrix& out, const VhMatrix& colors, int32_t* rowLength, int32_t code)
{
    // Tested before anything is written, so a bad code leaves out and the row length as they were.
    if (code < VhArrangeUnchanged || code > VhArrangeByPriority)
        VH_THROW_MSG(VhUndefProc, VhString::Format("no chart arrangement %d", code).CStr());
    const int32_t count = colors.GetCols();
    if (colors.GetRows() <= 0 || count <= 0)
    {
        out = colors;
        return out;
    }
    const int32_t given = rowLength ? *rowLength : 0;
    const int32_t length = given != 0 ? std::abs(given) : RootOf(count + 1);
    const int32_t rows = (count + length - 1) / length;
    VhMatrix result = colors;
    int32_t newLength = length;
    if (code >= VhArrangeTransposed && code <= VhArrangeEachRowReversed)
    {
        // The grid has length * rows places because a patch can land beyond count. With 5 patches
        // in rows of 3, patch 4 has r = 1 and c = 1 and goes to 3 when transposed, 2 turned right
        // and 1 turned around.
        result = VhMatrix(colors.GetRows(), length * rows, colors.GetType());
        for (int32_t o = 0; o < count; ++o)
        {
            const int32_t r = o / length;
            const int32_t c = o % length;
            int32_t position = 0;
            switch (code)
            {
            case VhArrangeTransposed:
                position = c * rows + r;
                break;
            case VhArrangeTurnedRight:
                position = (c + 1) * rows - r - 1;
                break;
            case VhArrangeTurnedAround:
                position = (rows - r) * length - c - 1;
                break;
            case VhArrangeTurnedLeft:
                position = r + (length - c - 1) * rows;
                break;
            case VhArrangeRowsReversed:
                position = c + (rows - r - 1) * length;
                break;
            default:
                position = length * (r + 1) - c - 1;
                break;
            }
            result.SetColumn(position, colors.GetColumn(o));
        }
        // These three swap rows and columns, so a row now holds as many patches as there were
        // rows.
        if (code == VhArrangeTransposed || code == VhArrangeTurnedRight ||
            code == VhArrangeTurnedLeft)
            newLength = rows;
    }
    switch (code)
    {
    case VhArrangeReversed:
        // Reads from colors, since result is being overwritten from the front.
        for (int32_t o = 0; o < count; ++o)
            result.SetColumn(o, colors.GetColumn(count - 1 - o));
        break;
    case VhArrangeByFirstChannel:
        VhSortColorsByChannel(&result, &result, -1).Sort(false);
        break;
    case VhArrangeByLastChannel:
        VhSortColorsByChannel(&result, &result, -2).Sort(false);
        break;
    case VhArrangeRandom:
        VhRandomizeColors(&result, &result, -1).Sort(false);
        break;
    case VhArrangeStrips:
    {
        VhGenerateStrips strips;
        strips.SetColors(result, length);
        strips.Generate();
        result = strips.GetColors();
        newLength = strips.GetStripLength();
        break;
    }
    case VhArrangeWithoutDuplicates:
        VhRemoveDuplicateColumns(result, result, 1e-5);
        break;
    case VhArrangeByHighestInk:
        VhSortColorsByChannel(&result, &result, -3).Sort(false);
        break;
    case VhArrangeForOptimization:
        VhSortForOptimization(&result, &result).Sort(false);
        break;
    case VhArrangeByPriority:
        VhSortColorsByPriority(&result, &result).Sort(false);
        break;
    default:
        break;
    }
    if (rowLength) *rowLength = given < 0 ? -newLength : newLength;
    out = std::move(result);
    return out;
}
