#include "VhProfileMeasurementTrafo.h"

#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhError.h"
#include "VhICCProfile.h"
#include "VhObjectPtr.h"
#include "VhProfileTargetData.h"
#include "VhProgress.h"
#include "VhRenderingIntent.h"
#include "VhStandardColors.h"
#include "VhStatistics.h"

namespace
{
// The device models are fitted by the colour-model builders, which the engine does not have yet;
// until then asking for one says so instead of handing out the profile's tables in its place.
VhTrafo* BuildModel(const VhMatrix&, const VhMatrix&, int32_t modelKind, VhProgress*)
{
    throw VhError(VhUndefProc,
                  modelKind == VhMeasurementModelFastInk
                      ? "the fast ink model of measurement data is not available"
                      : "the colour model of measurement data is not available",
                  "VhProfileMeasurementTrafo", __LINE__);
}

// The measurements as the intent renders them: from the measured paper and the profile's media
// black to a zero black and D50.
void RenderMeasurements(VhICCProfile& profile, int32_t intent, const VhMatrix& device,
                        VhMatrix& measured)
{
    VhObjectPtr<VhXYZTrafoBase> rendering(VhCreateRenderingIntentTrafo(uint32_t(intent), 1), true);
    if (!rendering.Get())
        VH_THROW_MSG(VhTrafoCreationErr,
                     VhString::Format("no rendering transform for intent %d", intent).CStr());
    const int32_t paper = VhFindNearestColumn(device, VhWhiteColor(device.GetType()));
    VhVector black;
    profile.GetMediaBlackPoint(black, false);
    rendering->SetPoints(black, measured.GetColumn(paper), VhBlackXYZ(), VhD50XYZ());
    measured = rendering->ApplyMatrix(measured);
    measured.SetType(VhColorTypeXYZ);
}
} // namespace

VhTrafo* VhCreateMeasurementTrafo(VhICCProfile& profile, int32_t intent, int32_t modelKind,
                                  VhProgress* progress)
{
    VhMatrix device, measured;
    VhReadProfileTargetData(device, profile, 0, nullptr);
    VhReadProfileTargetData(measured, profile, VhTargetDataMeasurements, nullptr);
    VhTrafo* model = nullptr;
    if (device.GetCols() > 0 && device.GetCols() == measured.GetCols())
    {
        try
        {
            if (intent != 3) RenderMeasurements(profile, intent, device, measured);
            VhMatrix lab;
            VhConvertColorMatrix(lab, VhColorTypeLab, measured);
            model = BuildModel(device, lab, modelKind, progress);
        }
        catch (const VhError& error)
        {
            // Unusable data falls back to the tables; a missing model builder is no such case.
            if (error.GetCode() == VhUndefProc) throw;
        }
    }
    if (!model) model = profile.CreateDeviceToPCSTrafo(intent, VhICCOwnTables, nullptr);
    if (progress) progress->SetProgress(1.0);
    return model;
}
