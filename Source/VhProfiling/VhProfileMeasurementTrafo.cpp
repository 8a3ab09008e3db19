/*
 * Fits a device-to-PCS model to the measurements stored in a profile, and uses the profile's own
 * transform when no fit comes about. The device and measured matrices are read first and belong
 * together column by column. The measurements are then rendered for the intent, converted to Lab
 * and handed to the model builder, in that order.
 */
#include "VhProfileMeasurementTrafo.h"

#include "VhColorTrafo.h"
#include "VhBuildColorModel.h"
#include "VhColorValues.h"
#include "VhError.h"
#include "VhFastInkTrafo.h"
#include "VhICCProfile.h"
#include "VhObjectPtr.h"
#include "VhProfileTargetData.h"
#include "VhProgress.h"
#include "VhRenderingIntent.h"
#include "VhStandardColors.h"
#include "VhStatistics.h"

namespace
{
VhTrafo* BuildModel(const VhMatrix& device, const VhMatrix& measured, int32_t modelKind,
                    VhProgress* progress)
{
    if (modelKind != VhMeasurementModelFastInk)
        return VhBuildColorModel(device, measured, 0, progress);
    VhObjectPtr<VhFastInkTrafo> model(new VhFastInkTrafo, true);
    model->BuildFromMeasurements(device, measured, progress);
    // The local pointer gives up its reference on return, so this one is added for the caller.
    model->Retain();
    return model.Get();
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
    // Paper is the patch whose device colour lies nearest to white, so the chart needs no exact
    // white patch.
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
        // A VhError from rendering, conversion or fitting leaves model null, which selects the
        // fallback below. Other exceptions pass through to the caller.
        try
        {
            // Intent 3 is the absolute one and keeps the colours as measured.
            if (intent != 3) RenderMeasurements(profile, intent, device, measured);
            VhMatrix lab;
            VhConvertColorMatrix(lab, VhColorTypeLab, measured);
            model = BuildModel(device, lab, modelKind, progress);
        }
        catch (const VhError&)
        {
            // Data the model cannot be fitted to fall back to the profile's own tables.
        }
    }
    if (!model) model = profile.CreateDeviceToPCSTrafo(intent, VhICCOwnTables, nullptr);
    if (progress) progress->SetProgress(1.0);
    return model;
}
