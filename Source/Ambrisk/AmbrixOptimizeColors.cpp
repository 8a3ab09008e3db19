/*
 * Improves the device values of a named-colour profile from a print of its colours. The print is
 * matched to the named colours, the reference colours are adapted to the paper where the intent
 * asks for it, and the optimiser then works out new device values from both through the
 * destination transform. The result joins the names and references in the chart, from which the
 * new profile is built.
 */
#include "AmbrixProfiler.h"

#include "VhChartFile.h"
#include "VhColorChart.h"
#include "VhColorDifference.h"
#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhDeviceValueCorrector.h"
#include "VhError.h"
#include "VhICCProfileAuto.h"
#include "VhObjectPtr.h"
#include "VhProgress.h"
#include "VhRenderingIntent.h"
#include "VhStatistics.h"
#include "VhTrafo.h"
#include "VhXYZTrafoBase.h"

namespace
{
// A named colour counts as printed by a patch whose device value lies this close.
constexpr double kOptimizeColorsSameDevice = 1.0;

// Puts the option's name before the reason, so callers pass only the rest of the sentence. It does
// not return, so code after a call can rely on the condition just tested.
[[noreturn]] void OptimizeColorsRefuse(const char* why)
{
    VH_THROW_MSG(VhArgErr, VhString::Format("err: \"OptimizeColors\" %s", why).CStr());
}
} // namespace

void AmbrixProfiler::CalcOptimizeColors(VhProgress* progress)
{
    VhSubProgress sub(progress, 0.0, 1.0);
    VhObjectPtr<VhICCProfile> source(GetOptionProfile("SrcProfile"), true);
    VhObjectPtr<VhTrafo> destination(GetOptionTrafo("DstProfile", 3, 0), true);
    const int32_t metric = VhColorDifference::TypeFromName(GetOption("OOGMethod", "dE00").CStr());
    const double limit = GetOption("OptimizationLimit", "0").ToDouble();
    const VhString rendering = GetOption("Rendering", "");
    // An empty option means intent 0 here, not 3 as in CalcNamedColors.
    const int32_t intent = rendering.IsEmpty() ? 0 : rendering.ToLong();

    // Both pointers are tested before the header is read through one of them.
    if (!destination.Get() || !source.Get())
        OptimizeColorsRefuse("needs a named-colour \"SrcProfile\" and a \"DstProfile\"");
    if (source->GetHeader().deviceClass != VhICCClassNamedColor)
        OptimizeColorsRefuse("takes a named-colour profile as \"SrcProfile\"");

    VhColorChart chart;
    VhAddProfileNamedColors(chart, *source);
    const VhMatrix namedDevice = chart.GetData(chart.FindDataType(VhColorClassDevice));
    const VhMatrix reference = chart.GetData(chart.FindDataType(VhColorClassCIE));
    if (namedDevice.GetCols() == 0 || reference.GetCols() == 0)
        OptimizeColorsRefuse("needs named colours with device values and reference colours");

    // The print of the named colours: the measurements in their order, or those of the patches
    // printed with the same device values.
    VhMatrix measured;
    // Without device values the pairing is by position alone, so the counts must agree: 24
    // measurements for 24 named colours, in the same order.
    if (m_DeviceValues.GetCols() == 0 && m_MeasuredValues.GetCols() == namedDevice.GetCols())
        measured = m_MeasuredValues;
    else
    {
        // Starting from the reference means a colour without a matching patch counts as printed
        // exactly on target. The copy is detached because the loop overwrites its columns and the
        // reference is still needed for the targets.
        measured = reference;
        measured.Unshare();
        for (int32_t j = 0; j < namedDevice.GetCols() && m_DeviceValues.GetCols() > 0; ++j)
        {
            double distance = 0.0;
            const int32_t patch =
                VhFindNearestColumn(m_DeviceValues, namedDevice.GetColumn(j), &distance);
            // A patch at distance 0.4 is taken as the print of this colour; one at 1.0 or more is
            // not.
            if (patch < 0 || distance >= kOptimizeColorsSameDevice) continue;
            // The columns being replaced hold the reference's colour type, so the patch is
            // converted to it first.
            const VhVector color =
                VhConvertColor(reference.GetType(), m_MeasuredValues.GetColumn(patch));
            for (int32_t r = 0; r < measured.GetRows(); ++r)
                measured(r, j) = color.GetValue(r);
        }
    }
    // Preparation gets its own copy, so the optimiser can start from the device values exactly as
    // the profile holds them.
    VhMatrix preparedDevice = namedDevice;
    measured.Unshare();
    preparedDevice.Unshare();
    VhMatrix adaptation;
    PrepareMeasurementData(preparedDevice, measured, adaptation, &sub);
    VhMatrix targets = reference;

    // Intents 3 and 18 aim at the reference colours as they stand; ICC intent 3 is absolute
    // colorimetric, where the paper must not shift the target. Other intents move the targets to
    // the paper.
    if (intent != 3 && intent != 18)
    {
        VhVector black, white;
        AmbrixMediaPoints(*this, "DstProfile", *destination, black, white);
        VhVector paper = white;
        double distance = 0.0;
        const int32_t patch =
            VhFindNearestColumn(preparedDevice, VhWhiteColor(destination->GetSrcType()), &distance);
        // The profile's white is the fallback; a measured patch within 1.0 of no ink replaces it,
        // so the targets follow the paper actually printed on.
        if (patch >= 0 && distance < kOptimizeColorsSameDevice) paper = measured.GetColumn(patch);
        VhObjectPtr<VhXYZTrafoBase> paperRendering(
            VhCreateRenderingIntentTrafo(uint32_t(intent), 1), true);
        if (!paperRendering.Get())
            VH_THROW_MSG(VhPtrInvalid,
                         VhString::Format("no rendering transform for intent %d", intent).CStr());
        // Black is the same on both sides, so only the white point moves, from the profile's white
        // to the paper.
        paperRendering->SetPoints(black, white, black, paper);
        VhMatrix xyz = paperRendering->ApplyMatrix(VhConvertColorMatrix(VhColorTypeXYZ, targets));
        // The type is set explicitly because the conversion to Lab below takes the source type
        // from the matrix itself.
        xyz.SetType(VhColorTypeXYZ);
        targets = xyz;
    }

    sub.ContinueTo(0.9);
    VhMatrix optimised;
    // Print and targets are both passed as Lab, so their differences are taken in one space
    // whatever types they came in.
    VhOptimizeDeviceValues(metric, limit)
        .Run(optimised, destination.Get(), namedDevice,
             VhConvertColorMatrix(VhColorTypeLab, measured),
             VhConvertColorMatrix(VhColorTypeLab, targets), &sub);
    chart.AddData(optimised, false);

    VhObjectPtr<VhICCProfileAuto> profile(new VhICCProfileAuto, true);
    // The data stored is the prepared print the optimisation was based on, not the new device
    // values.
    StoreMeasurementData(*profile, preparedDevice, measured,
                         GetOption("SaveProfilerData", "0").ToLong() & AmbrixStoredDataBits);
    ApplyHeaderOptions(*profile);
    sub.SetProgress(1.0);
    AmbrixBuildNamedColorProfile(*profile, chart);
    m_Profile = *profile;
}
