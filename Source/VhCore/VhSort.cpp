/*
 * Sorts and checks index ranges of data it never sees, working through the Compare and Swap of a
 * VhSortClass. The public entries first resolve the range and return early when it is in order
 * already, which costs one pass of Compare calls. Shell sort then works in place with shrinking
 * gaps, while quick sort partitions around a pivot index.
 */
#include "VhSort.h"

#include "VhError.h"

namespace
{
// Resolves the range; false when it holds fewer than two elements.
bool ResolveRange(VhSortClass& order, int32_t& first, int32_t& last)
{
    if (first < 0) first = 0;
    const int32_t count = order.Count();
    if (last < first) last = count - 1;
    if (first >= last) return false;
    if (last >= count) VH_THROW(VhIndexError);
    return true;
}

bool IsSortedRange(VhSortClass& order, int32_t first, int32_t last)
{
    for (int32_t i = first; i < last; ++i)
        if (order.Compare(i, i + 1) > 0) return false;
    return true;
}
} // namespace

void VhSortClass::Sort()
{
    VhShellSort(*this, 0, Count() - 1);
}

bool VhSortIsSorted(VhSortClass& order, int32_t first, int32_t last)
{
    if (!ResolveRange(order, first, last)) return true;
    return IsSortedRange(order, first, last);
}

void VhShellSort(VhSortClass& order, int32_t first, int32_t last)
{
    if (!ResolveRange(order, first, last) || IsSortedRange(order, first, last)) return;
    // Held in 64 bits so that 3 * h + 1 cannot overflow for large counts.
    const int64_t n = int64_t(last) - first + 1;
    int64_t h = 1;
    while (n >= h)
        h = 3 * h + 1;
    int64_t gap;
    do
    {
        // For n = 10, h climbs 1, 4, 13 and the gaps are 4 and 1. For n = 4 the first gap equals n
        // and is skipped.
        gap = h / 3;
        if (gap < n)
        {
            const int32_t step = static_cast<int32_t>(gap);
            for (int32_t e = first; e <= last - step; ++e)
            {
                int32_t g = e;
                while (order.Compare(g, g + step) > 0)
                {
                    order.Swap(g, g + step);
                    // Checked before stepping back, so g never falls below first.
                    if (g - first < step) break;
                    g -= step;
                }
            }
        }
        h = gap;
    } while (gap > 1);
}

void VhQuickSort(VhSortClass& order, int32_t first, int32_t last)
{
    if (!ResolveRange(order, first, last) || IsSortedRange(order, first, last)) return;
    VhQuickSortRange(order, first, last);
}

void VhQuickSortRange(VhSortClass& order, int32_t start, int32_t end)
{
    // The smaller part is sorted by recursion and the larger one by the loop, which bounds the
    // recursion depth by log2 of the element count whatever the data.
    while (start < end)
    {
        int32_t i = start;
        int32_t j = end;
        int32_t p = start + (end - start) / 2;
        do
        {
            // The pivot is known by index, not by value, so the scans stop on it rather than
            // compare it with itself.
            while (i != p && order.Compare(i, p) < 0)
                ++i;
            while (j != p && order.Compare(p, j) < 0)
                --j;
            // The indices have crossed: everything is on its proper side and a swap would undo
            // that.
            if (j < i) break;
            if (p == i)
                p = j;
            else if (p == j)
                p = i;
            // If the pivot itself is one of the two, p was redirected just above to where this
            // swap puts it.
            order.Swap(i, j);
            ++i;
            --j;
        } while (i < j);
        if (j - start < end - i)
        {
            if (start < j) VhQuickSortRange(order, start, j);
            start = i;
        }
        else
        {
            if (i < end) VhQuickSortRange(order, i, end);
            end = j;
        }
    }
}
