#pragma once

#include <cstdint>

// A sort order over data kept elsewhere: the sort routines see elements only through these.
class VhSortClass
{
public:
    virtual ~VhSortClass() = default;
    virtual int32_t Count() = 0;
    // Negative when element i goes before element j, 0 when equal, positive when after.
    virtual int32_t Compare(int32_t i, int32_t j) = 0;
    virtual void Swap(int32_t i, int32_t j) = 0;

    // Shell sort over all elements.
    void Sort();
};

// first and last are inclusive; a negative first means 0 and a last below first means the last
// element. An index outside 0 .. Count () - 1 throws VhIndexError before any element is touched.
bool VhSortIsSorted(VhSortClass& order, int32_t first = 0, int32_t last = -1);
// Both do nothing (no Swap) when the range is already sorted; neither is stable.
void VhShellSort(VhSortClass& order, int32_t first = 0, int32_t last = -1);
void VhQuickSort(VhSortClass& order, int32_t first = 0, int32_t last = -1);
// The partitioning step of VhQuickSort without the sortedness test or the range checks.
void VhQuickSortRange(VhSortClass& order, int32_t start, int32_t end);
