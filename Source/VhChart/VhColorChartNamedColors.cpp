/*
 * Carries named colours into a chart and back, directly or by way of chart text. Column i of the
 * device block, column i of the measurements and sample name i describe the same colour, so the
 * index is their one link. The two free functions each work on a temporary chart, which holds at
 * most two blocks when written and so stays within the limit of WriteToString.
 */
#include "VhColorChart.h"

#include "VhColorTrafo.h"

#include <algorithm>

void VhColorChart::AddNamedColors(const VhMatrix& device, const VhMatrix& pcs,
                                  const VhRefArray<VhString>& names)
{
    for (int32_t i = 0; i < names.GetCount(); ++i)
        if (!names.GetAt(i).IsEmpty()) SetSampleString(1, i, names.GetAt(i));
    if (device.GetCols() > 0) AddData(device, false);
    if (pcs.GetCols() > 0) AddData(pcs, false);
}

void VhColorChart::GetNamedColors(VhColorType deviceSpace, VhColorType pcsType, VhMatrix& device,
                                  VhMatrix& pcs, VhRefArray<VhString>& names) const
{
    // Without a device space there is no device block; 0 would pick the measurements instead.
    device = deviceSpace ? GetData(deviceSpace) : VhMatrix();
    const VhMatrix measured = GetData(VhColorClassCIE);
    // The longer block decides the count. With 5 device and 3 measured columns, colours 0 to 2
    // come from the measurements and colours 3 and 4 are converted from their device values.
    const int32_t count = std::max(device.GetCols(), measured.GetCols());
    VhMatrix converted;
    if (measured.GetCols() > 0) VhConvertColorMatrix(converted, pcsType, measured);
    pcs = VhMatrix(3, count, pcsType);
    names.RemoveAll();
    for (int32_t i = 0; i < count; ++i)
    {
        VhString name = GetSampleString(1, i, "");
        if (name.IsEmpty()) name = GetSampleString(0, i, "");
        // The number counts from zero: a third colour without name and id becomes "Color2".
        if (name.IsEmpty()) name = VhString::Format("Color%d", i);
        names.Append(name);
        const VhVector color = i < converted.GetCols()
                                   ? converted.GetColumn(i)
                                   : VhConvertColor(pcsType, device.GetColumn(i));
        // The second bound covers a conversion that yields fewer than three values.
        for (int32_t c = 0; c < 3 && c < color.GetSize(); ++c)
            pcs(c, i) = color.Get(c);
    }
}

VhString VhNamedColorsToText(const VhMatrix& device, const VhMatrix& pcs,
                             const VhRefArray<VhString>& names)
{
    VhColorChart chart;
    chart.AddNamedColors(device, pcs, names);
    return chart.WriteToString();
}

void VhNamedColorsFromText(const VhString& text, VhColorType deviceSpace, VhColorType pcsType,
                           VhMatrix& device, VhMatrix& pcs, VhRefArray<VhString>& names)
{
    VhColorChart chart;
    chart.ReadText(text, 0);
    chart.GetNamedColors(deviceSpace, pcsType, device, pcs, names);
}
