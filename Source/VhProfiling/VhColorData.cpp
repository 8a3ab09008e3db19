/*
 * Builds the result in a local matrix in up to three steps: the chart's block of the wanted type,
 * a replacement computed through the profile when the patch counts disagree, and a last conversion
 * between CIE types. Because of that last step, ComputeThroughProfile may answer in the profile's
 * own PCS even when another CIE type was asked for.
 */
#include "VhColorData.h"

#include "VhChartFile.h"
#include "VhColorChart.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhDataBase.h"
#include "VhFileKind.h"
#include "VhICCProfile.h"
#include "VhObjectPtr.h"
#include "VhSystem.h"
#include "VhTrafo.h"

namespace
{
constexpr int32_t kAbsoluteColorimetric = 3;

// type 0 asks for whatever the other side holds; two CIE types are convertible into each other.
bool TypeFits(VhColorType type, VhColorType side)
{
    return type == 0 || type == side || (VhIsCIEColorType(type) && VhIsCIEColorType(side));
}

VhMatrix ApplyTrafo(VhTrafo* made, const VhMatrix& in, VhColorType outType)
{
    // Takes over the transform just made, so it is released on every way out. A null transform
    // gives an empty matrix.
    VhObjectPtr<VhTrafo> trafo(made, true);
    if (!trafo.Get()) return VhMatrix();
    VhMatrix out = trafo->ApplyMatrix(in);
    if (out.GetType() == 0) out.SetType(outType);
    return out;
}

VhMatrix ComputeThroughProfile(const VhFileSpec& spec, VhColorType type, const VhMatrix& device,
                               const VhMatrix& asRead)
{
    VhObjectPtr<VhICCProfile> profile(new VhICCProfile, true);
    profile->ReadFile(spec, VhICCReadAll);
    const VhColorType space = VhColorType(profile->GetHeader().colorSpace);
    const VhColorType pcs = VhColorType(profile->GetHeader().pcs);
    const VhColorType given = device.GetType();
    // With a CMYK to Lab profile, CMYK values and a request for XYZ pass this test and come back
    // as Lab. Lab values with a request for CMYK take the second branch, and any other pairing
    // keeps what the chart gave.
    if (given == space && TypeFits(type, pcs))
        return ApplyTrafo(
            profile->CreateDeviceToPCSTrafo(kAbsoluteColorimetric, VhICCOwnTables, nullptr), device,
            pcs);
    if (given == pcs && TypeFits(type, space))
        return ApplyTrafo(profile->CreatePCSToDeviceTrafo(kAbsoluteColorimetric), device, space);
    return asRead;
}
} // namespace

VhMatrix& VhLoadColorData(VhMatrix& out, const VhFileSpec& spec, VhColorType type,
                          const VhMatrix* device, VhDataBase* keywords)
{
    VhMatrix result;
    if (keywords) keywords->RemoveAll();
    const bool exists = spec.HasFileName() && VhSystem::FileExists(spec);
    if (exists)
    {
        VhColorChart chart;
        VhReadChartFile(chart, spec);
        result = chart.GetData(type);
        // Without a block of the exact type any measured block will do, since the conversion at
        // the end brings it to the wanted type.
        if (result.GetCols() == 0 && VhIsCIEColorType(type))
            result = chart.GetData(VhColorClassCIE);
        if (keywords) keywords->Merge(&chart.GetKeywords(), false, false);
    }
    if (exists && device && device->GetCols() != result.GetCols() &&
        VhDetectFileKind(spec) == VhFileKindProfile)
        result = ComputeThroughProfile(spec, type, *device, result);
    if (type != VhColorClassCIE && VhIsCIEColorType(type) && result.GetCols() > 0 &&
        result.GetType() != type)
        result = VhConvertColorMatrix(type, result);
    // Assigned last, so out keeps its old value when reading throws, and device may point to out
    // itself.
    out = result;
    return out;
}
