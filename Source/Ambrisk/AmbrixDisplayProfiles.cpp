#include "AmbrixProfiler.h"

#include "VhColorLinearization.h"
#include "VhColorTools.h"
#include "VhColorTrafo.h"
#include "VhError.h"
#include "VhGamma.h"
#include "VhICCProfileAbst.h"
#include "VhICCProfileMntr.h"
#include "VhLinearization.h"
#include "VhMonitorTrafo.h"
#include "VhObjectPtr.h"
#include "VhStandardColors.h"
#include "VhWhiteXYZTrafo.h"

#include <memory>

namespace
{
// The steps the display profile needs from the monitor colour model and the display backend.
constexpr const char* kDisplayTestStep =
    "The \"Monitor\" test evaluation of a display profile (\"MntrMode\" \"Test\")";
constexpr const char* kDisplayFitStep = "The \"Monitor\" fit of the display model to measurements "
                                        "(\"MntrMode\" other than \"Init\")";

VhMatrix DisplayWhiteMatrix(const VhVector& from, const VhVector& to, int32_t method)
{
    VhWhiteXYZTrafo adaptation(from, to, method);
    return adaptation.GetMatrix();
}

VhVector DisplayDataWhite(const VhMatrix& colors)
{
    VhVector black, white;
    VhFindWhiteAndBlack(VhConvertColorMatrix(VhColorTypeXYZ, colors), black, white);
    return white;
}
} // namespace

VhMatrix AmbrixWhiteAdaptationMatrix(const VhVector& source, const VhVector& destination,
                                     int32_t method)
{
    const VhVector& d50 = VhD50XYZ();
    const VhMatrix toSource = DisplayWhiteMatrix(d50, source, 0);
    const VhMatrix adapt = DisplayWhiteMatrix(source, destination, method);
    const VhMatrix toD50 = DisplayWhiteMatrix(destination, d50, 0);
    return VhMultiplyMatrices(VhMultiplyMatrices(toD50, adapt), toSource);
}

void AmbrixProfiler::CalcMonitor(VhProgress* progress)
{
    VhICCProfile profile;
    BuildMonitorProfile(profile, progress);
    // After the build, whose header and tags replace the given profile's.
    ApplyHeaderOptions(profile);
    m_Profile = profile;
}

void AmbrixProfiler::BuildMonitorProfile(VhICCProfile& profile, VhProgress*)
{
    const VhString mode = GetOption("MntrMode", "0");
    VhMatrix device = m_DeviceValues;
    VhMatrix measured = m_MeasuredValues;
    device.Unshare();
    measured.Unshare();
    VhMatrix adaptation;
    PrepareMeasurementData(device, measured, adaptation, nullptr);
    if (mode == "Test")
    {
        VhObjectPtr<VhICCProfile> source(GetOptionProfile("SrcProfile"), true);
        if (!source.Get())
            VH_THROW_MSG(VhArgErr, "\"MntrMode\" \"Test\" needs the display profile in "
                                   "\"SrcProfile\"");
        AmbrixNotAvailable(kDisplayTestStep);
    }

    VhObjectPtr<VhICCProfileMntr> builder(new VhICCProfileMntr, true);
    VhObjectPtr<VhMonitorTrafo> model(new VhMonitorTrafo, true);
    VhObjectPtr<VhColorLinearization> calibration(new VhColorLinearization(VhColorTypeRGB), true);
    const int32_t method = GetAdaptationMethod("AdaptationType", 2);
    const int32_t format = GetOption("MntrFormat", "0").ToLong();
    const VhVector black(3, VhColorTypeXYZ, 0.0, 0.0, 0.0);
    if (mode != "Init") AmbrixNotAvailable(kDisplayFitStep);

    VhColorLinearization* toneCurves = model->GetLinearization();
    if (!toneCurves) VH_THROW_MSG(VhUndefProc, "the monitor model has no tone curves");
    const uint32_t curveTags[] = {VhFourCC("rTRC"), VhFourCC("gTRC"), VhFourCC("bTRC")};
    for (int32_t channel = 0; channel < 3; ++channel)
    {
        VhCurveLinearization curve = toneCurves->GetCurve(channel);
        if (curve.GetValues().GetSize() < 2) curve.Resample(256);
        builder->SetCurveTag(curveTags[channel], curve.GetValues());
    }
    VhWinGamma gamma;
    gamma.SetFromTrafo(calibration.Get());
    builder->SetVideoCardGamma(gamma);
    builder->SetMatrixTags(*model, method, true);
    builder->SetXYZTag(VhFourCC("bkpt"), black);
    if (format == 2) builder->SetLutTags(*model, 9, method);
    StoreMeasurementData(*builder, device, measured,
                         GetOption("SaveProfilerData", "0").ToLong() & AmbrixStoredDataBits);
    profile = *builder;
}

void AmbrixProfiler::CalcAdaptation(VhProgress*)
{
    VhObjectPtr<VhICCProfileAbst> profile(new VhICCProfileAbst, true);
    const int32_t method = GetAdaptationMethod("AdaptationType", 2);
    const VhVector source = DisplayDataWhite(m_DeviceValues);
    const VhVector destination = DisplayDataWhite(m_MeasuredValues);
    const VhMatrix matrix = AmbrixWhiteAdaptationMatrix(source, destination, method);
    ApplyHeaderOptions(*profile);
    profile->SetXYZTag(VhFourCC("wtpt"), VhD50XYZ());
    profile->SetMatrix(matrix);
    m_Profile = *profile;
}
