#include "VhChartFile.h"

#include "VhColorChart.h"
#include "VhICCProfile.h"
#include "VhICCTagNamedColor.h"
#include "VhObjectPtr.h"
#include "VhFileKind.h"
#include "VhProfileTargetData.h"

namespace
{

void ReadNamedColors(VhColorChart& chart, VhICCProfile& profile)
{
    VhICCTag* tag = profile.FindTag(VhFourCC("ncl2"), true);
    auto* named =
        tag ? static_cast<VhNamedColor2TypeTag*>(tag->CastTo("VhNamedColor2TypeTag")) : nullptr;
    if (!named) return;
    VhMatrix device, pcs;
    VhRefArray<VhString> names;
    named->GetColors(device, pcs, names);
    chart.AddNamedColors(device, pcs, names);
}

void ReadProfileChart(VhColorChart& chart, const VhFileSpec& spec)
{
    chart.Clear();
    chart.SetFileSpec(spec);
    VhObjectPtr<VhICCProfile> profile(new VhICCProfile, true);
    profile->ReadFile(spec, VhICCReadAll);
    const VhICCHeader& header = profile->GetHeader();
    if (header.deviceClass == VhFourCC("nmcl"))
    {
        ReadNamedColors(chart, *profile);
        return;
    }
    VhMatrix device, measured;
    VhReadProfileTargetData(device, *profile, VhTargetDataPreferTrg2, &chart.GetKeywords());
    VhReadProfileTargetData(measured, *profile, VhTargetDataPreferTrg2 | VhTargetDataMeasurements,
                            &chart.GetKeywords());
    if (header.deviceClass == VhFourCC("prtr") || header.deviceClass == VhFourCC("mntr"))
        chart.SetKeyword("REFERENCE_PROFILE", spec.GetFileName());
    if (device.GetCols() > 0) chart.AddData(VhNormalizeSpectralData(device), false);
    if (measured.GetCols() > 0) chart.AddData(VhNormalizeSpectralData(measured), false);
}
} // namespace

void VhReadChartFile(VhColorChart& chart, const VhFileSpec& spec)
{
    if (VhDetectFileKind(spec) == VhFileKindProfile)
        ReadProfileChart(chart, spec);
    else
        chart.ReadFile(spec);
}
