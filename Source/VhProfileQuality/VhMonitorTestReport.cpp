/*
 * Compares the colours a display profile predicts for device RGB patches with the measured ones
 * and writes the differences into a data base. The device values run through the profile's
 * device-to-PCS transform to XYZ, while the measured colours are converted to XYZ, adapted and
 * scaled until their white is D50. Both sets then meet column by column as XYZ and Lab distances.
 * Luminances and temperatures are taken from the unadapted measurement instead, to stand beside
 * the targets read from the profile.
 */
#include "VhMonitorTestReport.h"

#include "VhColorChart.h"
#include "VhColorSetAnalysis.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhDataBase.h"
#include "VhDateTime.h"
#include "VhError.h"
#include "VhICCProfile.h"
#include "VhICCTag.h"
#include "VhICCTagNumeric.h"
#include "VhMonitorTargets.h"
#include "VhObjectPtr.h"
#include "VhSpectral.h"
#include "VhStandardColors.h"
#include "VhWhiteXYZTrafo.h"

#include <vector>

namespace
{
// Both limits apply to the device values: 20 20 20 is neutral but too dark to count as gray, 128
// 128 129 is bright enough but spreads by 1.
constexpr double kReportGrayMinLevel = 32.0;
constexpr double kReportGraySpread = 0.1;

// Each number is followed by a space, the last one too: 1.26 and 0.5 give "1.3 0.5 ".
void ReportWriteList(VhDataBase& out, const char* key, const VhVector& values)
{
    VhString text;
    for (int32_t i = 0; i < values.GetSize(); ++i)
        text += VhString::Format("%.1f ", values[i]);
    out.SetString(key, text);
}
} // namespace

void VhWriteMonitorTestReport(VhICCProfile* profile, const VhMatrix& device,
                              const VhMatrix& measured, VhDataBase& out)
{
    if (!profile) return;
    // The column counts must agree because the patches are paired by column index below.
    if (device.GetRows() != 3 || device.GetCols() != measured.GetCols() || device.GetCols() < 1)
        VH_THROW_MSG(VhDimMismatch,
                     VhString::Format("display verification of %d x %d device and %d measured "
                                      "colours",
                                      device.GetRows(), device.GetCols(), measured.GetCols())
                         .CStr());
    VhObjectPtr<VhTrafo> toPCS(profile->CreateDeviceToPCSTrafo(3, VhICCOwnTables, nullptr), true);
    if (!toPCS.Get())
        VH_THROW_MSG(VhPtrInvalid, "display profile without a device-to-PCS transform");
    VhMatrix rgb = device;
    rgb.SetType(VhColorTypeRGB);
    VhMatrix predicted;
    VhConvertColorMatrix(predicted, VhColorTypeXYZ, toPCS->ApplyMatrix(rgb, nullptr));

    VhVector targetWhite;
    VhVector targetBlack;
    double toneCurve = 0.0;
    int32_t adaptation = 0;
    VhReadMonitorTargets(*profile, targetWhite, targetBlack, toneCurve, adaptation);

    VhMatrix measuredXYZ;
    VhConvertColorMatrix(measuredXYZ, VhColorTypeXYZ, measured);
    VhMatrix adapted = measuredXYZ;
    VhICCTag* chadTag = profile->FindTag(VhICCSigChad);
    // A missing tag and a tag of another class both leave chad null and lead to the Bradford
    // branch.
    if (auto* chad = chadTag ? static_cast<VhChromaticAdaptationTag*>(
                                   chadTag->CastTo("VhChromaticAdaptationTag"))
                             : nullptr)
        adapted = VhMultiplyMatrices(chad->GetMatrix(), measuredXYZ);
    else
    {
        // A profile without 'chad' (version 2) holds colours adapted from its media white to D50
        // by Bradford, as LittleCMS reads it; the white scaling below alone missed saturated
        // colours of a D65 display by up to 12 ΔE.
        VhVector mediaWhite;
        profile->GetMediaWhitePoint(mediaWhite, false);
        VhWhiteXYZTrafo bradford(mediaWhite, VhD50XYZ(), 2);
        adapted = bradford.ApplyMatrix(measuredXYZ, nullptr);
    }
    adapted.SetType(VhColorTypeXYZ);
    VhVector adaptedBlack;
    VhVector adaptedWhite;
    VhGetPaperAndBlack(device, adapted, adaptedBlack, adaptedWhite);
    // Brings the adapted white onto D50, so the display's absolute luminance does not enter the
    // differences.
    VhWhiteXYZTrafo toD50(adaptedWhite, VhD50XYZ(), 0);
    VhMatrix adaptedD50 = toD50.ApplyMatrix(adapted, nullptr);
    adaptedD50.SetType(VhColorTypeXYZ);
    VhVector measuredBlack;
    VhVector measuredWhite;
    // Taken again from the unadapted colours: adaptation would shift the white's temperature and
    // the scaling its luminance.
    VhGetPaperAndBlack(device, measuredXYZ, measuredBlack, measuredWhite);

    // Nothing has been written up to here, so an error in the conversions above leaves out
    // untouched.
    out.SetString("Date", VhDateTime::Now().ToISO8601("-", ":"));
    out.SetDouble("ReferenceLuminance", targetWhite[1]);
    out.SetDouble("Luminance", measuredWhite[1]);
    out.SetDouble("ReferenceTemperature", VhCorrelatedColorTemperature(targetWhite));
    out.SetDouble("Temperature", VhCorrelatedColorTemperature(measuredWhite));
    out.SetDouble("ReferenceBlackLuminance", targetBlack[1]);
    out.SetDouble("BlackLuminance", measuredBlack[1]);

    const int32_t n = device.GetCols();
    VhVector deltaXYZ(n);
    VhVector deltaE(n);
    std::vector<double> gray;
    for (int32_t j = 0; j < n; ++j)
    {
        VhVector p = predicted.GetColumn(j);
        VhVector m = adaptedD50.GetColumn(j);
        // The conversion to Lab goes by the type a colour carries, so both columns are marked as
        // XYZ first.
        p.SetType(VhColorTypeXYZ);
        m.SetType(VhColorTypeXYZ);
        deltaXYZ[j] = p.Distance(m);
        deltaE[j] = VhConvertColor(VhColorTypeLab, p).Distance(VhConvertColor(VhColorTypeLab, m));
        const VhVector d = device.GetColumn(j);
        if (d[0] >= kReportGrayMinLevel && d.Max() - d.Min() <= kReportGraySpread)
            gray.push_back(deltaE[j]);
    }
    ReportWriteList(out, "DeltaXYZ", deltaXYZ);
    ReportWriteList(out, "DeltaE", deltaE);
    out.SetDouble("AverageDeltaXYZ", deltaXYZ.Mean());
    out.SetDouble("MaximumDeltaXYZ", deltaXYZ.Max());
    out.SetDouble("AverageDeltaE", deltaE.Mean());
    out.SetDouble("MaximumDeltaE", deltaE.Max());
    // Without a gray patch the vector is empty and Mean throws, which leaves the gray values and
    // "Data" unwritten.
    const VhVector grayDeltaE(static_cast<int32_t>(gray.size()), 0, gray.data());
    out.SetDouble("AverageGrayDeltaE", grayDeltaE.Mean());
    out.SetDouble("MaximumGrayDeltaE", grayDeltaE.Max());
    out.SetString("Data", VhColorChart(device, measured, nullptr).WriteToString());
}
