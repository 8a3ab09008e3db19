/*
 * Holds the list of measurement sets, with a selection flag on each set and one current index for
 * the list. Methods that take a negative index as the current set go through ResolveIndex and
 * check the outcome themselves. Entries are read through PeekAt and changed in place through At,
 * which matters because copies of a list share their sets until a write. The checks at the end
 * gather their indices with LookedAt and then compare the data of those sets.
 */
#include "MeasCoData.h"

#include "VhError.h"
#include "VhMatrix.h"
#include "VhStatistics.h"

namespace
{
constexpr int32_t kGrowthStep = 10000;

void ThrowIndexError()
{
    // Reports this place whichever method found the bad index, so the caller has to be found from
    // the stack.
    throw VhError(VhIndexError, "VhIndexError", "VhRefArray", __LINE__);
}

const VhColorChart& EmptyChart()
{
    // Allocated once and never deleted, so a reference to it stays valid until the process ends.
    static const VhColorChart* const empty = new VhColorChart;
    return *empty;
}
} // namespace

MeasCoData::MeasCoData()
{
    m_Sets.SetGrowthStep(kGrowthStep);
}

MeasCoData::MeasCoData(const MeasCoData& other)
    : VhObject(), m_Sets(other.m_Sets), m_Current(other.m_Current), m_Name(other.m_Name),
      m_NextId(other.m_NextId)
{
    m_Sets.SetGrowthStep(kGrowthStep);
}

MeasCoData& MeasCoData::operator=(const MeasCoData& other)
{
    if (this == &other) return *this;
    m_Sets = other.m_Sets;
    m_Sets.SetGrowthStep(kGrowthStep);
    m_Current = other.m_Current;
    m_Name = other.m_Name;
    m_NextId = other.m_NextId;
    return *this;
}

MeasCoData::~MeasCoData() = default;

int32_t MeasCoData::ResolveIndex(int32_t index) const
{
    // Gives -1 when there is no current set, so callers must still test the range.
    return index < 0 ? m_Current : index;
}

void MeasCoData::Select(int32_t index, bool flag)
{
    const int32_t n = GetCount();
    if (index < 0)
    {
        // Flagging the whole list leaves the current index alone.
        for (int32_t i = 0; i < n; ++i)
            m_Sets.At(i).selected = flag;
        return;
    }
    // An index past the end is ignored here, while IsSelected throws for it.
    if (index >= n) return;
    m_Sets.At(index).selected = flag;
    if (flag) m_Current = index;
}

bool MeasCoData::IsSelected(int32_t index) const
{
    if (index < 0 || index >= GetCount()) ThrowIndexError();
    return m_Sets.PeekAt(index).selected;
}

bool MeasCoData::NoneSelected() const
{
    return SelectedCount() < 1;
}

int32_t MeasCoData::NextSelected(int32_t start) const
{
    const int32_t n = GetCount();
    // The search begins after start, so set 0 is never found and has to be asked for with
    // IsSelected. With sets 0 and 2 selected, start 0 gives 2 and start 2 gives 2 again; a loop
    // must stop when the result equals its start.
    if (start < 0 && n > 0) ThrowIndexError();
    for (int32_t i = start + 1; i < n; ++i)
        if (m_Sets.PeekAt(i).selected) return i;
    return start;
}

int32_t MeasCoData::SelectedCount() const
{
    int32_t count = 0;
    for (int32_t i = 0; i < GetCount(); ++i)
        if (m_Sets.PeekAt(i).selected) ++count;
    return count;
}

int32_t MeasCoData::GetCount() const
{
    return m_Sets.GetCount();
}

void MeasCoData::Add(const VhColorChart& chart, bool selected)
{
    // The figures in stats start out empty; whoever wants to carry them over writes them through
    // GetEntry.
    MeasCoDataEntry entry;
    entry.chart = chart;
    entry.selected = selected;
    // Ids are not reused after Remove or Clear. Copies of a list count on from the same number, so
    // an id is unique within one list but not across copies.
    entry.id = m_NextId++;
    m_Sets.Append(entry);
    // In a list filled from empty this is the new set, as -1 becomes 0 with the first one. With
    // three sets and current 0 it gives 1, an older set.
    ++m_Current;
}

void MeasCoData::Remove(int32_t index)
{
    const int32_t n = GetCount();
    if (index < n)
    {
        const int32_t i = ResolveIndex(index);
        if (i < 0 || i >= n) ThrowIndexError();
        m_Sets.RemoveAt(i);
    }
    // Here n is still the count from before the removal, so n - 2 is the new last index: with
    // three sets and current 2, current becomes 1. Removing the only set gives -1.
    if (m_Current >= n - 1) m_Current = n - 2;
}

void MeasCoData::Clear()
{
    m_Sets.RemoveAll();
    m_Current = -1;
    m_Name = VhString();
}

const VhColorChart& MeasCoData::GetChart(int32_t index) const
{
    const int32_t n = GetCount();
    // A negative index is not caught here unless the list is empty: in a filled list without a
    // current set, GetChartAt throws.
    if (n == 0 || index >= n) return EmptyChart();
    return GetChartAt(index);
}

const VhColorChart& MeasCoData::GetChartAt(int32_t index) const
{
    const int32_t i = ResolveIndex(index);
    if (i < 0 || i >= GetCount()) ThrowIndexError();
    return m_Sets.PeekAt(i).chart;
}

VhColorChart& MeasCoData::GetChartForWrite(int32_t index)
{
    const int32_t i = ResolveIndex(index);
    if (i < 0 || i >= GetCount()) ThrowIndexError();
    return m_Sets.At(i).chart;
}

void MeasCoData::SetCurrentIndex(int32_t index)
{
    // Stored unchecked; a bad index shows up later, for instance as a VhIndexError from
    // GetChartAt.
    m_Current = index;
}

int32_t MeasCoData::GetCurrentIndex() const
{
    return m_Current;
}

void MeasCoData::SetName(const VhString& name)
{
    m_Name = name;
}

VhString MeasCoData::GetName() const
{
    return m_Name;
}

int32_t MeasCoData::GetId(int32_t index) const
{
    const int32_t i = ResolveIndex(index);
    if (i < 0 || i >= GetCount()) return -1;
    return m_Sets.PeekAt(i).id;
}

VhMatrix MeasCoData::GetDeviceData(int32_t index) const
{
    return GetChart(index).GetData(VhColorClassDevice);
}

VhMatrix MeasCoData::GetCIEData(int32_t index) const
{
    return GetChart(index).GetData(VhColorClassCIE);
}

void MeasCoData::SetDeviceData(int32_t index, const VhMatrix& data)
{
    if (index < 0 || index >= GetCount()) ThrowIndexError();
    m_Sets.At(index).chart.AddData(data, true);
}

void MeasCoData::SetCIEData(int32_t index, const VhMatrix& data)
{
    // AddData is told no class, so the matrix's own type is what tells measurements from device
    // values, and one body serves both setters.
    SetDeviceData(index, data);
}

MeasCoDataEntry& MeasCoData::GetEntry(int32_t index)
{
    if (index < 0 || index >= GetCount()) ThrowIndexError();
    return m_Sets.At(index);
}

const MeasCoDataEntry& MeasCoData::GetEntry(int32_t index) const
{
    if (index < 0 || index >= GetCount()) ThrowIndexError();
    return m_Sets.PeekAt(index);
}

bool MeasCoData::IsConsidered(int32_t index) const
{
    // The index is looked up only when something is selected. NoneSelected counts the whole list
    // on each call, which is why LookedAt asks it once before its loop.
    return NoneSelected() || m_Sets.PeekAt(index).selected;
}

VhRefArray<int32_t> MeasCoData::LookedAt(bool all) const
{
    VhRefArray<int32_t> indices;
    const bool none = NoneSelected();
    for (int32_t i = 0; i < GetCount(); ++i)
        if (all || none || m_Sets.PeekAt(i).selected) indices.Append(i);
    return indices;
}

bool MeasCoData::AllHaveDeviceData(bool all) const
{
    const VhRefArray<int32_t> sets = LookedAt(all);
    for (int32_t k = 0; k < sets.GetCount(); ++k)
        if (GetDeviceData(sets.GetAt(k)).GetCols() < 1) return false;
    // The loop passes an empty list, so this is what makes the answer false for it.
    return GetCount() > 0;
}

bool MeasCoData::AllHaveCIEData(bool all) const
{
    const VhRefArray<int32_t> sets = LookedAt(all);
    for (int32_t k = 0; k < sets.GetCount(); ++k)
        if (GetCIEData(sets.GetAt(k)).GetCols() < 1) return false;
    return GetCount() > 0;
}

bool MeasCoData::DeviceDataMatch(bool all, double tolerance) const
{
    const VhRefArray<int32_t> sets = LookedAt(all);
    VhMatrix reference;
    bool found = false;
    for (int32_t k = 0; k < sets.GetCount(); ++k)
    {
        const VhMatrix device = GetDeviceData(sets.GetAt(k));
        // The first set with a device type becomes the reference, and sets ahead of it without one
        // are passed over. If no set gives a reference, the answer is false.
        if (!found)
        {
            if (device.GetType() == 0) continue;
            reference = device;
            found = true;
            continue;
        }
        if (device.GetType() != reference.GetType() ||
            !VhMatricesMatchWithin(reference, device, tolerance))
            return false;
    }
    return found;
}

bool MeasCoData::SameDeviceType(bool all) const
{
    const VhRefArray<int32_t> sets = LookedAt(all);
    if (sets.GetCount() == 0) return false;
    const VhColorType type = GetDeviceData(sets.GetAt(0)).GetType();
    // Type 0 means no device values; without this test, sets that all lack them would count as
    // alike.
    if (type == 0) return false;
    for (int32_t k = 1; k < sets.GetCount(); ++k)
        if (GetDeviceData(sets.GetAt(k)).GetType() != type) return false;
    return true;
}

bool MeasCoData::SameCIEPatchCount(bool all) const
{
    // The list must hold two sets, however many of them are looked at.
    if (GetCount() < 2) return false;
    const VhRefArray<int32_t> sets = LookedAt(all);
    if (sets.GetCount() == 0) return false;
    const int32_t count = GetCIEData(sets.GetAt(0)).GetCols();
    if (count == 0) return false;
    for (int32_t k = 1; k < sets.GetCount(); ++k)
        if (GetCIEData(sets.GetAt(k)).GetCols() != count) return false;
    return true;
}
