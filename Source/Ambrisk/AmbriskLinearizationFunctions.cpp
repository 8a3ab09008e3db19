#include "AmbriskEngineApi.h"
#include "AmbriskGuarded.h"
#include "VhABXTrafo.h"
#include "VhCalcColorLinearization.h"
#include "VhColorLinearization.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhGrayBalance.h"
#include "VhLinearizationCurveTools.h"
#include "VhVectorDataSet.h"

namespace
{
VhColorLinearization* Linearization(VhTrafoRef ref)
{
    return static_cast<VhColorLinearization*>(
        VhABXTrafoGet(VhABXTrafoOf(ref), "VhColorLinearization"));
}

// The calculator over the two data sets computes the curves of the handle's linearization.
template <typename Calculator>
int32_t ComputeCurves(VhTrafoRef trafo, int32_t count, const VhVectorDataSet* device,
                      const VhVectorDataSet* measured)
{
    VhColorLinearization* linearization = Linearization(trafo);
    if (!linearization || !device || !measured || count <= 1) return VhArgErr;
    return AmbriskGuarded(
        [&]
        {
            Calculator calculator(VhMatrixFromDataSet(count, device),
                                  VhMatrixFromDataSet(count, measured));
            calculator.Compute(*linearization);
        });
}
} // namespace

extern "C" VhTrafoRef VhNewVhLinearizationRef(void)
{
    try
    {
        return VhABXTrafoNew(new VhColorLinearization(VhColorTypeCMYK), true);
    }
    catch (...)
    {
        return nullptr;
    }
}

extern "C" int32_t VhCalcLinearization(VhTrafoRef trafo, int32_t count,
                                       const VhVectorDataSet* device,
                                       const VhVectorDataSet* measured, const double* limits)
{
    VhColorLinearization* linearization = Linearization(trafo);
    if (!linearization || !device || !measured || count <= 1) return VhArgErr;
    return AmbriskGuarded(
        [&]
        {
            const VhMatrix deviceSamples = VhMatrixFromDataSet(count, device);
            const VhMatrix measuredSamples = VhMatrixFromDataSet(count, measured);
            const auto type = static_cast<VhColorType>(device->type);
            const VhVector limitVector = limits ? VhVector(VhColorTypeChannels(type), type, limits)
                                                : VhDefaultColor(type, VhBlackAllInks);
            VhCalcInkLimitColorLinearization calculator(deviceSamples, measuredSamples,
                                                        limitVector);
            calculator.Compute(*linearization);
        });
}

extern "C" int32_t VhCalcReferenceLinearization(VhTrafoRef trafo, int32_t count,
                                                const VhVectorDataSet* device,
                                                const VhVectorDataSet* measured, int32_t refCount,
                                                const VhVectorDataSet* refDevice,
                                                const VhVectorDataSet* refMeasured)
{
    VhColorLinearization* linearization = Linearization(trafo);
    if (!linearization || !device || !measured || !refDevice || !refMeasured || count <= 1 ||
        refCount <= 1)
        return VhArgErr;
    return AmbriskGuarded(
        [&]
        {
            VhCalcRefColorLinearization calculator(VhMatrixFromDataSet(count, device),
                                                   VhMatrixFromDataSet(count, measured),
                                                   VhMatrixFromDataSet(refCount, refDevice),
                                                   VhMatrixFromDataSet(refCount, refMeasured));
            calculator.Compute(*linearization);
        });
}

extern "C" int32_t VhCalcGrayBalance(VhTrafoRef trafo, int32_t count, const VhVectorDataSet* device,
                                     const VhVectorDataSet* measured)
{
    return ComputeCurves<VhGrayBalance>(trafo, count, device, measured);
}

extern "C" int32_t VhAdjustGrayBalance(VhTrafoRef trafo, int32_t count,
                                       const VhVectorDataSet* device,
                                       const VhVectorDataSet* measured)
{
    return ComputeCurves<VhOptimizeGrayBalance>(trafo, count, device, measured);
}

extern "C" int32_t VhLimitSlope(VhTrafoRef trafo, double minimumFactor, double maximumFactor)
{
    VhColorLinearization* linearization = Linearization(trafo);
    if (!linearization) return VhArgErr;
    return AmbriskGuarded(
        [&] { VhRegularizeCurveSteps(*linearization, minimumFactor, maximumFactor); });
}
