/*
 * Reorders colour patches by permuting a list of column indices and rebuilding the matrices once
 * at the end. Sort fills the list with 0 to n - 1, lets the shell sort work through Compare and
 * Swap, and then calls Apply; the shuffle replaces the sorting step with random swaps. The
 * positions given to Compare and Swap are places in the list, not matrix columns, and Value and
 * PatchVector translate between the two.
 */
#include "VhSortColors.h"

#include "VhColors.h"
#include "VhError.h"
#include "VhRandom.h"

#include <algorithm>

namespace
{
constexpr double Inked = 0.01;

int32_t Order(double a, double b)
{
    if (a < b) return -1;
    if (a > b) return 1;
    return 0;
}

// The patch order from one matrix applied to another of as many columns.
VhMatrix Reordered(const VhMatrix& m, const VhRefArray<int32_t>& order, int32_t n)
{
    VhMatrix out(m.GetRows(), n, m.GetType());
    // An order of 2, 0, 1 puts column 2 of the source first, then columns 0 and 1.
    for (int32_t k = 0; k < n; ++k)
    {
        const int32_t column = order.GetAt(k);
        for (int32_t r = 0; r < m.GetRows(); ++r)
            out(r, k) = m.Get(r, column);
    }
    return out;
}
} // namespace

VhSortColors::VhSortColors(VhMatrix* colors, VhMatrix* companion)
    : m_Colors(colors), m_Companion(companion)
{
    m_Order.SetGrowthStep(10000);
}

int32_t VhSortColors::Count()
{
    return m_Colors->GetCols();
}

void VhSortColors::Swap(int32_t i, int32_t j)
{
    const int32_t a = m_Order.GetAt(i);
    const int32_t b = m_Order.GetAt(j);
    m_Order.At(i) = b;
    m_Order.At(j) = a;
}

void VhSortColors::Sort(bool reverse)
{
    const int32_t n = Count();
    m_Order.RemoveAll();
    for (int32_t k = 0; k < n; ++k)
        m_Order.Append(k);
    if (n > 0) VhShellSort(*this, 0, n - 1);
    // Reversing the finished list also turns round patches that compare equal, which a negated
    // Compare would not do.
    if (reverse)
        for (int32_t a = 0, b = n - 1; a < b; ++a, --b)
            Swap(a, b);
    Apply();
}

void VhSortColors::Apply()
{
    const int32_t n = Count();
    // The list is empty until Sort has filled it, so calling Apply first on a set with patches
    // ends here.
    if (m_Order.GetCount() < n)
        VH_THROW_MSG(
            VhIndexError,
            VhString::Format("an order of %d patches for %d", m_Order.GetCount(), n).CStr());
    // Both matrices are read through the same list. A companion with another column count is left
    // as it is, and one that is the colour matrix itself needs no pass of its own.
    VhMatrix colors = Reordered(*m_Colors, m_Order, n);
    if (m_Companion && m_Companion != m_Colors && m_Companion->GetCols() == n)
        *m_Companion = Reordered(*m_Companion, m_Order, n);
    *m_Colors = std::move(colors);
}

double VhSortColors::Value(int32_t position, int32_t channel)
{
    return m_Colors->Get(channel, m_Order.GetAt(position));
}

VhVector VhSortColors::PatchVector(int32_t position)
{
    return m_Colors->GetColumn(m_Order.GetAt(position));
}

VhSortColorsByChannel::VhSortColorsByChannel(VhMatrix* colors, VhMatrix* companion, int32_t mode)
    : VhSortColors(colors, companion), m_Mode(mode)
{
}

int32_t VhSortColorsByChannel::Compare(int32_t i, int32_t j)
{
    const int32_t rows = m_Colors->GetRows();
    // The mode is used directly as the row to read, so it has to be below the number of rows.
    if (m_Mode >= 0) return Order(Value(i, m_Mode), Value(j, m_Mode));
    if (m_Mode == -1)
    {
        for (int32_t c = 0; c < rows; ++c)
            if (const int32_t o = Order(Value(i, c), Value(j, c))) return o;
        return 0;
    }
    if (m_Mode != -2 && m_Mode != -3) return 0;
    if (m_Mode == -3)
    {
        // A blank patch and one with only channel 0 inked both get highest 0. The ink count then
        // parts them: 0 against 1, so the blank patch comes first.
        int32_t highest[2] = {0, 0};
        int32_t inked[2] = {0, 0};
        const int32_t positions[2] = {i, j};
        for (int32_t p = 0; p < 2; ++p)
            for (int32_t c = 0; c < rows; ++c)
                if (Value(positions[p], c) > Inked)
                {
                    // Channels are visited in rising order, so the last assignment is the highest
                    // inked one.
                    highest[p] = c;
                    ++inked[p];
                }
        if (const int32_t o = Order(highest[0], highest[1])) return o;
        if (const int32_t o = Order(inked[0], inked[1])) return o;
    }
    for (int32_t c = rows - 1; c >= 0; --c)
        if (const int32_t o = Order(Value(i, c), Value(j, c))) return o;
    return 0;
}

VhRandomizeColors::VhRandomizeColors(VhMatrix* colors, VhMatrix* companion, int32_t seed)
    : VhSortColors(colors, companion), m_Seed(seed)
{
}

int32_t VhRandomizeColors::Compare(int32_t, int32_t)
{
    return 0;
}

void VhRandomizeColors::Sort(bool)
{
    const int32_t n = Count();
    m_Order.RemoveAll();
    for (int32_t k = 0; k < n; ++k)
        m_Order.Append(k);
    VhRandom random;
    if (m_Seed == -1)
        random.SeedFromTime();
    else
        random.Seed(m_Seed);
    // Each position is swapped once with a partner drawn from the whole list. Changing the number
    // or order of the draws would give another chart for the same seed.
    for (int32_t k = 0; k < n; ++k)
    {
        // The clamp keeps the index in the list should a draw reach n. With no patches the loop
        // does not run, so the upper bound is never negative.
        const int32_t b = std::clamp(int32_t(random.Uniform(0.0, n)), 0, n - 1);
        Swap(k, b);
    }
    Apply();
}

// The centre is computed from the two bounds, so m_Min and m_Max must stay declared before
// m_Center. The matrix needs its colour type before construction.
VhSortColorsByPriority::VhSortColorsByPriority(VhMatrix* colors, VhMatrix* companion)
    : VhSortColors(colors, companion), m_Min(VhColorMinVector(colors->GetType())),
      m_Max(VhColorMaxVector(colors->GetType())),
      m_Center(VhScaleVector(VhAddVectors(m_Min, m_Max), 0.5))
{
}

// With two channels bounded by 0 and 1, the corner (0, 0) has squared distance 0.5 and goes before
// (1, 0.5) with 0.25. The corner (1, 1) ties with (0, 0) and follows it, as its sum is 2 and not
// 0.
int32_t VhSortColorsByPriority::Compare(int32_t i, int32_t j)
{
    const VhVector a = PatchVector(i);
    const VhVector b = PatchVector(j);
    // Larger distances come first.
    if (const int32_t o = Order(b.SquaredDistance(m_Center), a.SquaredDistance(m_Center))) return o;
    if (const int32_t o = Order(a.Sum(), b.Sum())) return o;
    for (int32_t c = a.GetSize() - 1; c >= 0; --c)
        if (const int32_t o = Order(a[c], b[c])) return o;
    return 0;
}

VhSortForOptimization::VhSortForOptimization(VhMatrix* colors, VhMatrix* companion)
    : VhSortColorsByPriority(colors, companion)
{
}

int32_t VhSortForOptimization::Compare(int32_t i, int32_t j)
{
    const VhVector a = PatchVector(i);
    const VhVector b = PatchVector(j);
    if (const int32_t o = Order(b.MaxAbsDifference(m_Center), a.MaxAbsDifference(m_Center)))
        return o;
    int32_t atBound[2] = {0, 0};
    const VhVector* patches[2] = {&a, &b};
    for (int32_t p = 0; p < 2; ++p)
        for (int32_t c = 0; c < patches[p]->GetSize(); ++c)
        {
            const double v = (*patches[p])[c];
            // The comparison is exact, so a value just short of a bound does not count.
            if (v == m_Min.GetValue(c) || v == m_Max.GetValue(c)) ++atBound[p];
        }
    // The arguments are swapped to put the larger count first. With bounds 0 and 1, (0, 1) and (0,
    // 0.5) are both 0.5 from the centre, and (0, 1) leads with two channels at a bound against
    // one.
    if (const int32_t o = Order(atBound[1], atBound[0])) return o;
    return Order(b.Distance(m_Center), a.Distance(m_Center));
}
