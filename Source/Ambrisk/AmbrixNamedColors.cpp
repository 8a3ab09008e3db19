/*
 * Makes named-colour profiles from two kinds of input. CalcNamedColors takes device values,
 * measurements or both and can work out a missing side through the reference profile, while
 * CalcTestchartColors generates and arranges the patches of a chart. Both collect their colours in
 * a VhColorChart and pass it to AmbrixBuildNamedColorProfile, which reads the device and PCS
 * columns and the names back out of it.
 */
#include "AmbrixProfiler.h"

#include "SpotColorOptimizer.h"
#include "VhChannelAnalysis.h"
#include "VhChartBuilder.h"
#include "VhColorChart.h"
#include "VhColorDifference.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhGenerateStrips.h"
#include "VhICCProfileAuto.h"
#include "VhObjectPtr.h"
#include "VhTrafo.h"

namespace
{
// Assigning a matrix may leave both sides on the same storage, so Unshare detaches the copy and
// later changes cannot reach the member it came from.
VhMatrix NamedColorsOwnCopy(const VhMatrix& values)
{
    VhMatrix copy = values;
    copy.Unshare();
    return copy;
}
} // namespace

void AmbrixBuildNamedColorProfile(VhICCProfile& profile, const VhColorChart& chart)
{
    const VhColorType measuredType = chart.FindDataType(VhColorClassCIE);
    // XYZ measurements stay XYZ; whatever else the chart reports is delivered as Lab.
    const VhColorType pcsType = measuredType == VhColorTypeXYZ ? VhColorTypeXYZ : VhColorTypeLab;
    VhMatrix device, pcs;
    VhRefArray<VhString> names;
    chart.GetNamedColors(chart.FindDataType(VhColorClassDevice), pcsType, device, pcs, names);
    profile.BuildNamedColorProfile(device, pcs, names);
}

void AmbrixProfiler::CalcNamedColors(VhProgress*)
{
    const VhString rendering = GetOption("Rendering", "");
    // An empty option means intent 3, while an explicit "0" is kept as 0.
    const int32_t intent = rendering.IsEmpty() ? 3 : rendering.ToLong();
    VhString text = GetOption("DCSData", "");
    // DCSData wins when both texts are given; PCSData is read only if the first is empty.
    if (text.IsEmpty()) text = GetOption("PCSData", "");
    VhColorChart chart;
    if (!text.IsEmpty()) chart.ReadText(text, 0);
    VhMatrix device = NamedColorsOwnCopy(m_DeviceValues);
    VhMatrix measured = NamedColorsOwnCopy(m_MeasuredValues);

    // A side is calculated only when it is empty and the other is not. With both present nothing
    // is recalculated, and without a RefProfile the empty side stays empty.
    if (device.GetCols() > 0 && measured.GetCols() == 0)
    {
        VhObjectPtr<VhICCProfile> reference(GetOptionProfile("RefProfile"), true);
        if (reference.Get())
        {
            VhObjectPtr<VhTrafo> toPCS(
                reference->CreateDeviceToPCSTrafo(intent, VhICCOwnTables, nullptr), true);
            if (!toPCS.Get()) VH_THROW(VhPtrInvalid);
            measured = toPCS->ApplyMatrix(device);
            // The calculated colours also go into the member, so later steps of the profiler see a
            // complete pair.
            m_MeasuredValues = measured;
        }
    }
    else if (measured.GetCols() > 0 && device.GetCols() == 0)
    {
        VhObjectPtr<VhICCProfile> reference(GetOptionProfile("RefProfile"), true);
        const int32_t mode = GetOption("CalculateDCSMode", "0").ToLong();
        // The mode is checked before the reference is looked at, so 3 is refused even without a
        // RefProfile. Mode 0 is valid and leaves the device values empty.
        if (mode < 0 || mode > 2)
            VH_THROW_MSG(VhArgErr,
                         VhString::Format("\"CalculateDCSMode\" %d is not 0, 1 or 2", mode).CStr());
        if (reference.Get() && mode == 1)
        {
            VhObjectPtr<VhTrafo> toDevice(reference->CreatePCSToDeviceTrafo(intent), true);
            if (!toDevice.Get()) VH_THROW(VhPtrInvalid);
            // The transform's source may be a different colour space from the measurements, so
            // they are converted to its type first.
            device = toDevice->ApplyMatrix(VhConvertColorMatrix(toDevice->GetSrcType(), measured));
            m_DeviceValues = device;
        }
        else if (reference.Get() && mode == 2)
        {
            int32_t maxChannels = GetOption("MaxChannels", "0").ToLong();
            // Limits up to 3 are passed on as given; 4 or more falls back to 0, the same value as
            // the option's default.
            if (maxChannels > 3) maxChannels = 0;
            VhObjectPtr<SpotColorOptimizer> optimizer(new SpotColorOptimizer, true);
            optimizer->SetProfile(reference.Get(), intent);
            optimizer->Configure(
                -1, VhColorDifference::TypeFromName(GetOption("OOGMethod", "dE00").CStr()),
                GetOption("ClipAbsTolerance", "2").ToDouble(),
                GetOption("ClipRelTolerance", "0.1").ToDouble(), maxChannels);
            device = optimizer->OptimizeMatrix(measured, VhMatrix());
            m_DeviceValues = device;
        }
    }

    if (measured.GetCols() > 0)
    {
        // Only the local values become Lab; m_MeasuredValues keeps the type it had.
        measured = VhConvertColorMatrix(VhColorTypeLab, measured);
        chart.AddData(measured, true);
    }
    if (device.GetCols() > 0) chart.AddData(device, true);
    VhObjectPtr<VhICCProfileAuto> profile(new VhICCProfileAuto, true);
    AmbrixBuildNamedColorProfile(*profile, chart);
    ApplyHeaderOptions(*profile);
    m_Profile = *profile;
}

void AmbrixProfiler::CalcTestchartColors(VhProgress*)
{
    VhMatrix device = NamedColorsOwnCopy(m_DeviceValues);
    const VhMatrix measured = NamedColorsOwnCopy(m_MeasuredValues);
    VhColorType type = device.GetType();
    // The option decides only when the given values are not of a device type; otherwise the chart
    // follows the type of the data.
    if (VhColorTypeClass(type) != VhColorClassDevice)
        type = VhColorTypeFromName(GetOption("DCSDataType", "CMYK"));
    const int32_t minPatches = GetOption("MinPatchCount", "0").ToLong();
    const int32_t maxPatches = GetOption("MaxPatchCount", "0").ToLong();
    const VhString order = GetOption("Order", "");
    const double inkTotal = GetOption("InkTotal", "400").ToDouble();

    VhObjectPtr<VhColorOrderTrafo> channels(GetChannelOrder(), true);
    // The builder works on gathered channels, and the same channel order is applied to the
    // finished chart below. The two steps belong together: dropping one would leave the patches
    // with their channels in the wrong places.
    if (channels.Get() && device.GetCols() > 0) device = AmbrixGatherChannels(*channels, device);
    VhChartBuilder builder;
    if (device.GetCols() > 0) builder.SetData(device, measured);
    builder.SetInkTotal(inkTotal);
    VhMatrix chart;
    builder.Generate(chart, type, minPatches, maxPatches);
    if (channels.Get()) chart = channels->ApplyMatrix(chart);

    int32_t rowLength = 0;
    // The comparison ignores case. Any text other than the two known orders, including none, keeps
    // the order in which the patches were generated.
    if (order.CompareNoCase("Random") == 0)
    {
        VhMatrix arranged;
        chart = VhArrangeChart(arranged, chart, &rowLength, VhArrangeRandom);
    }
    else if (order.CompareNoCase("Strips") == 0)
    {
        // The strip length is handed to the arranging call through rowLength, which starts at 0
        // for the random order.
        rowLength = GetOption("StripLength", "20").ToLong();
        VhMatrix arranged;
        chart = VhArrangeChart(arranged, chart, &rowLength, VhArrangeStrips);
    }

    VhObjectPtr<VhICCProfileAuto> profile(new VhICCProfileAuto, true);
    // An empty matrix takes the place of the measurements, because the new patches have not been
    // printed yet; the measured input only served the builder.
    StoreMeasurementData(*profile, chart, VhMatrix(),
                         GetOption("SaveProfilerData", "0").ToLong() & AmbrixStoredDataBits);
    ApplyHeaderOptions(*profile);
    VhColorChart named;
    named.AddData(chart, true);
    AmbrixBuildNamedColorProfile(*profile, named);
    m_Profile = *profile;
}
