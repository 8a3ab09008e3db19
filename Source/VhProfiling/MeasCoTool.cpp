/*
 * Supplies the common behaviour of the measurement tools: tests of whether a tool can run on a
 * list, and a Run that sends suitable sets through Process and copies the others. Derived tools
 * refine it by overriding CheckData and Process, or Run as a whole. MeasCoDifferences stands apart
 * and compares two sets of colours patch by patch.
 */
#include "MeasCoData.h"

#include <algorithm>

#include "VhColorDifference.h"
#include "VhError.h"
#include "VhMatrix.h"
#include "VhProgress.h"
#include "VhStatistics.h"

namespace
{
constexpr int32_t kMeasCoGlideMilliseconds = 500;
} // namespace

MeasCoTool::~MeasCoTool() = default;

VhString MeasCoTool::GetOption(const VhString&)
{
    return VhString();
}

bool MeasCoTool::CanRunOnAny(const MeasCoData& list)
{
    for (int32_t i = 0; i < list.GetCount(); ++i)
        if (list.IsConsidered(i) && CheckData(list.GetChartAt(i))) return true;
    return false;
}

bool MeasCoTool::CanRunOnAll(const MeasCoData& list)
{
    if (list.GetCount() == 0) return false;
    int32_t reference = list.NoneSelected() ? 0 : list.NextSelected(0);
    for (int32_t i = 0; i < list.GetCount(); ++i)
    {
        if (!list.IsConsidered(i)) continue;
        const VhColorChart& chart = list.GetChartAt(i);
        // Device types are compared with the previous considered set; as equality carries over
        // from pair to pair, all end up with one type.
        if (list.GetDeviceData(i).GetType() != list.GetDeviceData(reference).GetType() ||
            !CheckData(chart))
            return false;
        reference = i;
    }
    return true;
}

bool MeasCoTool::CanRunOnOne(const MeasCoData& list)
{
    if (list.SelectedCount() != 1 && list.GetCount() != 1) return false;
    return CheckData(list.GetChartAt(list.NextSelected(0)));
}

bool MeasCoTool::HasDeviceAndCIEData(const VhColorChart& chart)
{
    return chart.GetData(VhColorClassDevice).GetCols() > 0 &&
           chart.GetData(VhColorClassCIE).GetCols() > 0;
}

bool MeasCoTool::CheckData(const VhColorChart&)
{
    return true;
}

MeasCoData MeasCoTool::Run(const MeasCoData& list, VhProgress* progress)
{
    MeasCoData result;
    const int32_t n = list.GetCount();
    const int32_t m = list.NoneSelected() ? n : list.SelectedCount();
    // Progress is shared equally among the considered sets: four of them get 0.25 each.
    const double step = m > 0 ? 1.0 / m : 1.0;
    double start = 0.0;
    for (int32_t i = 0; i < n; ++i)
    {
        const MeasCoDataEntry& entry = list.GetEntry(i);
        if (list.IsConsidered(i) && CheckData(entry.chart))
        {
            VhSubProgress sub(progress, start, start + step);
            result.Add(Process(entry.chart, nullptr, progress ? &sub : nullptr), entry.selected);
            start += step;
        }
        else
            result.Add(entry.chart, false);
        // Process gets no database here, so the entry's earlier statistics are carried over as
        // they were.
        result.GetEntry(result.GetCount() - 1).stats = entry.stats;
    }
    return result;
}

VhColorChart MeasCoTool::Process(const VhColorChart&, VhDataBase*, VhProgress*)
{
    // Reached when a tool relies on the inherited Run without overriding Process; a tool with its
    // own Run need not provide one.
    VH_THROW(VhUndefProc);
}

void MeasCoTool::FinishProgress(VhSubProgress& progress, const VhProgress* caller)
{
    // Without a caller's progress there is nothing to show, and the timed glide to the end is
    // skipped.
    if (caller) progress.ProgressTo(1.0, kMeasCoGlideMilliseconds);
}

void MeasCoDifferences(const VhMatrix& before, const VhMatrix& after, double& mean, double& largest)
{
    VhColorDifference difference(VhColorDifference::Auto);
    VhRunningStatistics statistics;
    // Patches are paired by position, and surplus columns of the longer matrix are ignored. With
    // no pairs both results are 0.
    const int32_t n = std::min(before.GetCols(), after.GetCols());
    for (int32_t i = 0; i < n; ++i)
        statistics.Add(difference.Difference(before.GetColumn(i), after.GetColumn(i)));
    mean = statistics.count > 0 ? statistics.GetMean() : 0.0;
    largest = statistics.count > 0 ? statistics.GetMax() : 0.0;
}
