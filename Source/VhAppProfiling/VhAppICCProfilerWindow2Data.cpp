#include "VhAppICCProfilerWindow2.h"

#include "VhColorChart.h"
#include "VhError.h"

bool VhAppICCProfilerWindow2::LoadReferenceData(const VhFileSpec&, bool)
{
    VH_THROW_MSG(VhUndefProc, "Loading reference data is not available yet");
}

bool VhAppICCProfilerWindow2::SetReferenceChart(VhColorChart&, bool)
{
    VH_THROW_MSG(VhUndefProc, "Setting a reference chart is not available yet");
}

bool VhAppICCProfilerWindow2::LoadMeasurementData(const VhFileSpec&, bool)
{
    VH_THROW_MSG(VhUndefProc, "Loading measurement data is not available yet");
}

VhColorChart& VhAppICCProfilerWindow2::ReadCxFChart(VhColorChart&, const VhFileSpec&, bool)
{
    VH_THROW_MSG(VhUndefProc, "Reading CxF charts is not available yet");
}

VhMatrix& VhAppICCProfilerWindow2::SampleChartImage(VhMatrix&, VhPixMap&, int32_t&, VhDataBase*)
{
    VH_THROW_MSG(VhUndefProc, "Sampling chart images is not available yet");
}

void VhAppICCProfilerWindow2::MeasureChart()
{
    VH_THROW_MSG(VhUndefProc, "Measuring the reference chart is not available yet");
}

void VhAppICCProfilerWindow2::ShowPatchInfo()
{
    VH_THROW_MSG(VhUndefProc, "Patch information is not available yet");
}
