/*
 * Merges the considered charts of a list into one averaged chart, placed last and selected, behind
 * the charts that took no part. The mode set beforehand picks both the averaging method and the
 * new chart's name.
 */
#include "MeasCoTools.h"

#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhCommMessage.h"
#include "VhError.h"
#include "VhStatistics.h"

void MeasCoAverage::SetOption(const VhString& name, const VhString& value)
{
    if (name != "AveragingMode") VH_THROW(VhArgErr);
    m_Mode = value.ToLong();
}

void MeasCoAverage::SetParameters(const VhCommMessage& message)
{
    m_Mode = message.GetValue1();
}

VhString MeasCoAverage::GetDisplayName()
{
    switch (m_Mode)
    {
    case VhAveraging::Average:
        return "Average (Arithmetic)";
    case VhAveraging::Median:
        return "Average (Median)";
    case VhAveraging::ClippedAverage:
        return "Average (Weighted)";
    default:
        return "Average";
    }
}

bool MeasCoAverage::CanRunOnAny(const MeasCoData& list)
{
    // With nothing selected the whole list counts as chosen.
    const int32_t n = list.NoneSelected() ? list.GetCount() : list.SelectedCount();
    if (n < 2) return false;
    // Charts with device data must agree in it within 0.1, so that each average is taken over the
    // same patch; without it only the patch count can be compared.
    if (list.AllHaveDeviceData(true))
        return list.DeviceDataMatch(false, 0.1) && list.AllHaveCIEData(false) &&
               list.SameDeviceType(false) && list.SameCIEPatchCount(false);
    return list.AllHaveCIEData(true) && list.SameCIEPatchCount(true);
}

MeasCoData MeasCoAverage::Run(const MeasCoData& list, VhProgress*)
{
    if (list.GetCount() < 2) return list;
    MeasCoData result;
    VhRefArray<VhMatrix> blocks;
    int32_t first = -1;
    for (int32_t i = 0; i < list.GetCount(); ++i)
    {
        if (!list.IsConsidered(i))
        {
            result.Add(list.GetChartAt(i), false);
            continue;
        }
        if (first < 0) first = i;
        blocks.Append(list.GetCIEData(i));
    }
    // One considered chart leaves nothing to average, so the list goes back unchanged.
    if (blocks.GetCount() < 2) return list;
    const VhColorType type = blocks.GetAt(0).GetType();
    bool mixed = false;
    for (int32_t k = 1; k < blocks.GetCount(); ++k)
        mixed = mixed || blocks.GetAt(k).GetType() != type;
    // Values of different colour types cannot be averaged together: one spectral block among Lab
    // blocks sends all of them through Lab.
    if (mixed)
        for (int32_t k = 0; k < blocks.GetCount(); ++k)
            blocks[k] = VhConvertColorMatrix(VhColorTypeLab, blocks.GetAt(k));
    const VhMatrix average = VhAveraging(m_Mode).AverageMatrices(blocks);
    VhColorChart chart = list.GetChartAt(first);
    chart.AddData(average, true);
    chart.SetFileSpec(VhFileSpec(GetDisplayName() + ".txt"));
    result.Add(chart, true);
    return result;
}
