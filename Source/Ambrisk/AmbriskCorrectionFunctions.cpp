#include "AmbriskEngineApi.h"
#include "VhError.h"

// Measurement corrections come with the measurement-correction object; until then every entry
// answers "not available" and makes nothing.

extern "C" VhCorrectionRef VhNewVhCorrectionRef(void)
{
    return nullptr;
}

extern "C" void VhFreeVhCorrectionRef(VhCorrectionRef) {}

extern "C" int32_t VhCorrectionSetData(VhCorrectionRef, int32_t, const VhVectorDataSet*,
                                       const VhVectorDataSet*)
{
    return VhUndefProc;
}

extern "C" int32_t VhCorrectionGetDataInfo(VhCorrectionRef, int32_t*, int32_t*, int32_t*, int32_t*,
                                           int32_t*)
{
    return VhUndefProc;
}

extern "C" int32_t VhCorrectionGetDataSample(VhCorrectionRef, int32_t, int32_t, int32_t, double*,
                                             double*)
{
    return VhUndefProc;
}

extern "C" int32_t VhCorrectionReadData(VhCorrectionRef, VhFileSpecRef)
{
    return VhUndefProc;
}

extern "C" int32_t VhCorrectionWriteData(VhCorrectionRef, VhFileSpecRef)
{
    return VhUndefProc;
}

extern "C" void* VhCorrectionWriteToMemory(VhCorrectionRef, int32_t*)
{
    return nullptr;
}

extern "C" int32_t VhDoCorrection(VhCorrectionRef, const char*, const char*, int32_t, int32_t)
{
    return VhUndefProc;
}
