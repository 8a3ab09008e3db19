/*
 * Joins the considered measurement sets of a list into one chart, patch after patch. Run walks the
 * list once, growing one matrix of device values and one of measurements, while CollectSampleTable
 * carries the sample tables along under shifted patch numbers. Sets that are not considered or do
 * not fit go into the result first, unselected, and the joined chart follows as its last and
 * selected set.
 */
#include "MeasCoTools.h"

#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhObjectPtr.h"
#include "VhStatistics.h"

#include <algorithm>

namespace
{
// Copies the entries of the set's table under their patch number after the join so far.
void CollectSampleTable(VhObjectPtr<VhDataBase>& collected, const VhDataBase& keywords,
                        const char* table, int32_t offset, bool first)
{
    const VhDataBase* entries = keywords.GetSubDataBase(table);
    if (!entries) return;
    if (!collected.Get()) collected = VhObjectPtr<VhDataBase>(new VhDataBase, true);
    if (first)
    {
        collected->Merge(entries, false, false);
        return;
    }
    // With 24 patches joined so far, the entries go under 24, 25 and so on. An entry's place in
    // its table decides, not its own key.
    for (int32_t j = 0; j < entries->GetCount(); ++j)
        collected->SetKeyString(VhString::Format("%d", offset + j), entries->GetValueAt(j));
}
} // namespace

void MeasCoCombine::SetOption(const VhString&, const VhString&)
{
    VH_THROW(VhUndefProc);
}

bool MeasCoCombine::CanRunOnAny(const MeasCoData& list)
{
    const int32_t n = list.NoneSelected() ? list.GetCount() : list.SelectedCount();
    if (n < 2) return false;
    // Refuses only when every set in the list has device values and the considered ones differ in
    // type. Otherwise Run sets aside what does not fit.
    return !(list.AllHaveDeviceData(true) && !list.SameDeviceType(false));
}

MeasCoData MeasCoCombine::Run(const MeasCoData& list, VhProgress*)
{
    if (list.GetCount() < 2) return list;
    MeasCoData result;
    VhMatrix joinedDevice, joinedMeasured;
    VhObjectPtr<VhDataBase> ids, names;
    int32_t joined = 0;
    for (int32_t i = 0; i < list.GetCount(); ++i)
    {
        const VhColorChart& chart = list.GetChartAt(i);
        if (!list.IsConsidered(i))
        {
            result.Add(chart, false);
            continue;
        }
        VhMatrix device = list.GetDeviceData(i);
        VhMatrix measured = list.GetCIEData(i);
        const VhDataBase& keywords = chart.GetKeywords();
        const bool first = joinedDevice.GetCols() == 0 && joinedMeasured.GetCols() == 0;
        if (!first && (device.GetType() != joinedDevice.GetType() ||
                       !VhSameColorTypeClass(measured.GetType(), joinedMeasured.GetType())))
        {
            result.Add(chart, false);
            continue;
        }
        // Has to be read before the matrices grow below: it is the number the first added patch
        // will get.
        const int32_t offset = std::max(joinedDevice.GetCols(), joinedMeasured.GetCols());
        CollectSampleTable(ids, keywords, "SAMPLE_ID", offset, first);
        CollectSampleTable(names, keywords, "SAMPLE_NAME", offset, first);
        if (first)
        {
            joinedDevice = device;
            joinedMeasured = measured;
        }
        else
        {
            joinedDevice = VhJoinMatrixColumns(joinedDevice, device);
            if (measured.GetType() != joinedMeasured.GetType())
            {
                // Both sides go to Lab, so once two types have met, the join stays Lab and later
                // sets of another type are converted too.
                joinedMeasured = VhConvertColorMatrix(VhColorTypeLab, joinedMeasured);
                measured = VhConvertColorMatrix(VhColorTypeLab, measured);
            }
            joinedMeasured = VhJoinMatrixColumns(joinedMeasured, measured);
        }
        ++joined;
    }
    if (joined <= 1) return list;
    // The current set lends its keywords, whether or not it took part in the join.
    VhColorChart chart = list.GetChart(-1);
    VhDataBase& keywords = chart.GetKeywords();
    if (VhDataBase* cxf = keywords.GetSubDataBase(".CxF")) cxf->Remove("Objects");
    if (names.Get()) keywords.SetSubDataBase("SAMPLE_NAME", new VhDataBase(*names), true);
    if (ids.Get()) keywords.SetSubDataBase("SAMPLE_ID", new VhDataBase(*ids), true);
    chart.AddData(joinedDevice, true);
    chart.AddData(joinedMeasured, true);
    chart.SetFileSpec(VhFileSpec(VhString("Link.txt")));
    result.Add(chart, true);
    return result;
}
