#include "AmbrixProfiler.h"

void AmbrixProfiler::CalcInkLimits(VhVector&, double&, int32_t, VhColorOrderTrafo*)
{
    AmbrixNotAvailable("The ink limits");
}

VhColorSeparationBase* AmbrixProfiler::CreateSeparation(VhVector&, double&, int32_t,
                                                        VhColorOrderTrafo*)
{
    AmbrixNotAvailable("The separation");
}

void AmbrixProfiler::ReadSeparationFromProfile(VhICCProfile&, int32_t)
{
    AmbrixNotAvailable("Reading the separation settings of a profile");
}

void AmbrixProfiler::CalcColorSeparation(VhProgress*)
{
    AmbrixNotAvailable("The \"ColorSeparation\" computation");
}
