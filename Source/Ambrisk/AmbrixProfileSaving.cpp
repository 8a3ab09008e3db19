#include "AmbrixProfiler.h"

void AmbrixProfiler::ApplyHeaderOptions(VhICCProfile&)
{
    AmbrixNotAvailable("The header options");
}

void AmbrixProfiler::StoreMeasurementData(VhICCProfile&, const VhMatrix&, const VhMatrix&,
                                          int32_t)
{
}

void AmbrixProfiler::StoreProfilerInfo(VhICCProfile&)
{
    AmbrixNotAvailable("Storing the profiler settings in a profile");
}

void AmbrixProfiler::PostProcessProfile()
{
    AmbrixNotAvailable("Post-processing of the result profile");
}

void AmbrixProfiler::SaveProfileToFile(const VhFileSpec&)
{
    AmbrixNotAvailable("Saving the result profile");
}
