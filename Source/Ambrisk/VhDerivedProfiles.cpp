/*
 * Derives printer profiles from a bare colour type, a device link or another profile by chaining
 * transforms and sampling the chains into LUT tags. The gray profile takes a different path: its
 * chain goes to the printer profile's Build as the device model. Chains adopt the transforms
 * freshly made for them, while the simulation makers return one reference that the caller must
 * release. Where a gamut tag is added here, it follows the tables, because it is computed from
 * them.
 */
#include "VhDerivedProfiles.h"

#include "AmbrixProfiler.h"
#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhGray2AnyTrafo.h"
#include "VhICCProfilePrtr.h"
#include "VhICCTag.h"
#include "VhICCTagLut.h"
#include "VhAddRGBTrafo.h"
#include "VhError.h"
#include "VhICCTools.h"
#include "VhObjectPtr.h"
#include "VhProfileList.h"
#include "VhProgress.h"
#include "VhRenderingIntent.h"
#include "VhTrafoList.h"

namespace
{
constexpr int32_t kAbsoluteIntent = 3;
constexpr int32_t kGrayGrid = 17;

// Returns an owned reference, so each caller either appends it with adopt set or puts it in an
// adopting holder.
VhTrafo* Convert(VhColorType from, VhColorType to)
{
    return new VhDefaultColorTrafo(from, to);
}

VhVector Converted(VhColorType from, VhColorType to, const VhVector& color)
{
    VhObjectPtr<VhTrafo> trafo(Convert(from, to), true);
    return trafo->Apply(color);
}

// A 16-bit LUT tag sampled from the chain of the three steps.
void AddTable(VhICCProfile& profile, uint32_t signature, VhColorType in, VhColorType out,
              int32_t grid, VhTrafo* first, VhTrafo* second, VhTrafo* third)
{
    VhObjectPtr<VhTrafoList> chain(new VhTrafoList, true);
    chain->Append(first, true);
    chain->Append(second, true);
    chain->Append(third, true);
    VhNormalizeTrafoList(*chain);
    VhObjectPtr<VhICCLutTag> table(new VhICCLutTag(signature), true);
    table->Allocate16(VhColorTypeChannels(in), VhColorTypeChannels(out), 2, 2, grid);
    table->ResetToDefault(in, out);
    table->SetGridFrom(chain.Get(), nullptr);
    // AddTag adopts its argument here, so this extra reference goes to the profile while the
    // holder drops its own on return.
    table->Retain();
    profile.AddTag(table.Get(), true);
}
constexpr int32_t kStandardRGBSpace = 5;
constexpr uint32_t kBlackCompensation = 10;
constexpr uint32_t kTableOrder[6] = {VhICCSigA2B0, VhICCSigA2B1, VhICCSigA2B2,
                                     VhICCSigB2A0, VhICCSigB2A1, VhICCSigB2A2};

bool IsA2B(uint32_t signature)
{
    return signature == VhICCSigA2B0 || signature == VhICCSigA2B1 || signature == VhICCSigA2B2;
}

// Device-to-PCS grids shrink with four and more channels; the saturation tables are coarse.
int32_t GridOf(uint32_t signature, VhColorType deviceType)
{
    // Nodes grow with the power of the channel count: 17 per axis is 4913 nodes for RGB but would
    // be 83521 for CMYK, where 11 gives 14641. The PCS side has three axes, so its grid depends on
    // the intent alone: 17 for B2A2, 33 for B2A0 and B2A1.
    if (IsA2B(signature)) return VhColorTypeChannels(deviceType) < 4 ? 17 : 11;
    return VhIntentOfTableTag(signature) == 2 ? 17 : 33;
}

// A 16-bit LUT tag with 256-entry curves sampled from the chain.
void AddSampledTable(VhICCProfile& profile, uint32_t signature, VhTrafoList& chain, int32_t grid,
                     VhProgress* progress)
{
    VhNormalizeTrafoList(chain);
    const VhColorType in = chain.GetSrcType();
    const VhColorType out = chain.GetDstType(in);
    VhObjectPtr<VhICCLutTag> table(new VhICCLutTag(signature), true);
    table->Allocate16(VhColorTypeChannels(in), VhColorTypeChannels(out), 256, 256, grid);
    table->ResetToDefault(in, out);
    table->SetGridFrom(&chain, progress);
    profile.AddTag(table.Get(), false);
}

// The installed profile of one side of the link, read whole.
VhObjectPtr<VhICCProfile> LinkedProfile(VhICCProfile& link, bool destination)
{
    VhString path;
    bool found = false;
    VhFindLinkProfile(path, link, destination, &found);
    // The message names the path when the lookup filled one in, and otherwise ends after "not
    // installed".
    if (!found)
        throw VhError(VhNotFound,
                      VhString::Format("The %s profile of the device link is not installed%s%s",
                                       destination ? "destination" : "source",
                                       path.IsEmpty() ? "" : ": ", path.CStr())
                          .CStr(),
                      "VhICCTools", __LINE__);
    const VhFileSpec spec = VhProfileListMgr::Instance()->ResolveProfile(VhFileSpec(path));
    VhObjectPtr<VhICCProfile> profile(new VhICCProfile, true);
    profile->ReadFile(spec, VhICCReadAll);
    return profile;
}

// The tables added later must agree with this header: their chains run between the given space and
// Lab.
VhObjectPtr<VhICCProfilePrtr> NewPrinterProfile(VhColorType space)
{
    VhObjectPtr<VhICCProfilePrtr> profile(new VhICCProfilePrtr, true);
    profile->GetHeader().colorSpace = uint32_t(space);
    profile->GetHeader().pcs = uint32_t(VhColorTypeLab);
    profile->SetCopyrightTag(VhString(AmbrixDefaultCopyright));
    return profile;
}

VhTrafo* BlackCompensation(const VhVector* srcBlack, const VhVector* dstBlack)
{
    VhXYZTrafoBase* trafo = VhCreateRenderingIntentTrafo(kBlackCompensation, 0);
    if (!trafo) VH_THROW(VhMemFullErr);
    // Either black may be null, and that side then keeps what the rendering transform was created
    // with. The device-to-PCS use sets the destination alone, the PCS-to-device use the source
    // alone.
    if (srcBlack) trafo->SetSrcBlack(VhConvertColor(VhColorTypeXYZ, *srcBlack));
    if (dstBlack) trafo->SetDstBlack(VhConvertColor(VhColorTypeXYZ, *dstBlack));
    return trafo;
}
} // namespace

VhFileSpec& VhMakeDefaultProfile(VhFileSpec& out, VhColorType type)
{
    VhFileSpec spec;
    spec.SetFileName("VhDefault-" + VhColorTypeName(type));
    spec.SetFileKind(2);
    spec.SetFolder(VhFolderKindTemporary);
    VhObjectPtr<VhICCProfilePrtr> profile(new VhICCProfilePrtr, true);
    profile->GetHeader().colorSpace = uint32_t(type);
    profile->GetHeader().pcs = uint32_t(VhColorTypeLab);
    profile->SetMediaWhitePointTag(Converted(type, VhColorTypeLab, VhWhiteColor(type)));
    profile->SetMediaBlackPointTag(Converted(type, VhColorTypeLab, VhDefaultColor(type, 0)));
    const VhColorType normType = VhNormColorTypeOf(type);
    const VhColorType normLab = VhNormColorTypeOf(VhColorTypeLab);
    // The real conversion sits between two steps that translate from and to the normalised types.
    // A grid of 2 samples just the corners of the device space, 16 nodes for CMYK.
    AddTable(*profile, VhICCSigA2B0, type, VhColorTypeLab, 2, Convert(normType, type),
             Convert(type, VhColorTypeLab), Convert(VhColorTypeLab, normLab));
    // The grid of 3 adds a middle node on each Lab axis, 27 nodes in all.
    AddTable(*profile, VhICCSigB2A0, VhColorTypeLab, type, 3, Convert(normLab, VhColorTypeLab),
             Convert(VhColorTypeLab, type), Convert(type, normType));
    profile->SetDescriptionTag(VhString("DefaultProfile"));
    // The gamut is measured by a round trip through the profile's own tables, so both must have
    // been added by now.
    profile->BuildGamutTag(2, nullptr);
    profile->WriteFile(spec, 0, true);
    // Assigned last, so an exception on the way leaves the caller's file spec as it was.
    out = spec;
    return out;
}

void VhMakeGrayProfile(VhICCProfile& profile)
{
    const VhColorType space = VhColorType(profile.GetHeader().colorSpace);
    VhObjectPtr<VhTrafoList> chain(new VhTrafoList, true);
    // The chain serves as a device model with gray input: a gray value becomes device values of
    // the profile, and these become the colours its absolute intent reports.
    chain->Append(new VhGray2AnyTrafo(space), true);
    chain->Append(profile.CreateDeviceToPCSTrafo(kAbsoluteIntent, VhICCOwnTables, nullptr), true);
    VhObjectPtr<VhICCProfilePrtr> gray(new VhICCProfilePrtr, true);
    gray->Build(chain.Get(), nullptr, kGrayGrid, kGrayGrid, kGrayGrid, kGrayGrid, kGrayGrid,
                kGrayGrid, kGrayGrid, VhMatrix(), nullptr);
    gray->SetCopyrightTag(VhString(AmbrixDefaultCopyright));
    VhString description;
    profile.GetDescription(description);
    gray->SetDescriptionTag(description + " (Gray)");
    gray->GetHeader().creator = VhFourCC("VnHt");
    // Must stay the last step: the chain is made from the profile and the description is read from
    // it, and this assignment overwrites both sources.
    static_cast<VhICCProfileBasic&>(profile) = *gray;
}

VhICCProfilePrtr* VhMakeSimulationProfile(VhICCProfile& profile, VhProgress* progress)
{
    // A link has no PCS side of its own to preview through, so it needs its two installed
    // profiles; other classes are previewed as RGB.
    if (profile.GetHeader().deviceClass == VhICCClassLink)
        return VhMakeLinkSimulationProfile(profile, progress);
    return VhMakeRGBSimulationProfile(profile, 0, progress);
}

VhICCProfilePrtr* VhMakeLinkSimulationProfile(VhICCProfile& link, VhProgress* progress)
{
    // Both lookups come before any table work, so a profile that is not installed throws before
    // time is spent on sampling.
    VhObjectPtr<VhICCProfile> source = LinkedProfile(link, false);
    VhObjectPtr<VhICCProfile> destination = LinkedProfile(link, true);
    const VhColorType space = VhColorType(source->GetHeader().colorSpace);
    VhObjectPtr<VhICCProfilePrtr> result = NewPrinterProfile(space);
    VhVector color;
    result->SetMediaBlackPointTag(destination->ComputeBlackPoint(color, 0, kAbsoluteIntent));
    // A monitor destination gets the D50 white of the PCS in place of its own media white.
    if (destination->GetHeader().deviceClass == VhICCClassMonitor)
        result->SetMediaWhitePointTag(VhVector(3, VhColorTypeXYZ, 96.42, 100.0, 82.49));
    else
        result->SetMediaWhitePointTag(destination->GetMediaWhitePoint(color, true));
    VhSubProgress stages(progress, 0.0, 0.0);
    for (int32_t k = 0; k < 6; ++k)
    {
        const uint32_t signature = kTableOrder[k];
        stages.ContinueTo((k + 1) / 6.0);
        const int32_t intent = VhIntentOfTableTag(signature);
        VhObjectPtr<VhTrafoList> chain(new VhTrafoList, true);
        if (IsA2B(signature))
        {
            // The link turns source device values into destination device values, and the
            // destination profile then tells their colour. The link step is the same for the three
            // tables; the destination's intent is what differs.
            chain->Append(Convert(space, space), true);
            chain->Append(link.CreateDeviceToPCSTrafo(0, VhICCOwnTables, nullptr), true);
            chain->Append(destination->CreateDeviceToPCSTrafo(intent, VhICCOwnTables, nullptr),
                          true);
            chain->Append(Convert(0, VhColorTypeLab), true);
        }
        else
        {
            // This direction uses the source profile alone: a Lab colour becomes the source device
            // values for the intent, without passing through the link or the destination. It is
            // therefore not the inverse of the tables above.
            chain->Append(Convert(VhColorTypeLab, VhColorType(source->GetHeader().pcs)), true);
            chain->Append(source->CreatePCSToDeviceTrafo(intent), true);
            chain->Append(Convert(0, space), true);
        }
        AddSampledTable(*result, signature, *chain, GridOf(signature, space), &stages);
    }
    // The holder releases its reference on return; this one is the caller's.
    result->Retain();
    return result.Get();
}

VhICCProfilePrtr* VhMakeRGBSimulationProfile(VhICCProfile& profile, VhColorType type,
                                             VhProgress* progress)
{
    if (type == 0) type = VhColorTypeRGB;
    const bool rgb = type == VhColorTypeRGB;
    VhObjectPtr<VhICCProfilePrtr> result = NewPrinterProfile(type);
    VhVector color;
    result->SetMediaBlackPointTag(profile.ComputeBlackPoint(color, 0, kAbsoluteIntent));
    result->SetMediaWhitePointTag(profile.GetMediaWhitePoint(color, true));
    // One relative colorimetric transform serves the three PCS-to-device chains, which is why they
    // append it without adopting.
    VhObjectPtr<VhTrafo> forward(profile.CreateDeviceToPCSTrafo(1, VhICCOwnTables, nullptr), true);
    VhVector black;
    // This black is taken for intent 1, matching the forward transform, while the tag above uses
    // the absolute intent.
    profile.ComputeBlackPoint(black, 0, 1);
    VhSubProgress stages(progress, 0.0, 0.0);
    for (int32_t k = 0; k < 6; ++k)
    {
        const uint32_t signature = kTableOrder[k];
        // The stages end at 2/7, 3/7 and so on up to 7/7, so the first table gets a double share.
        stages.ContinueTo((k + 2) / 7.0);
        const int32_t intent = VhIntentOfTableTag(signature);
        VhObjectPtr<VhTrafoList> chain(new VhTrafoList, true);
        if (IsA2B(signature))
        {
            if (!rgb) chain->Append(Convert(type, VhColorTypeRGB), true);
            // Input is read as standard RGB without consulting the profile's tables; just the
            // colorimetric table is adapted to the device's black.
            chain->Append(new VhStandardRGBTrafo(VhColorTypeRGB, VhColorTypeLab, kStandardRGBSpace),
                          true);
            if (signature == VhICCSigA2B1) chain->Append(BlackCompensation(nullptr, &black), true);
            chain->Append(Convert(0, VhColorTypeLab), true);
        }
        else
        {
            chain->Append(Convert(VhColorTypeLab, VhColorType(profile.GetHeader().pcs)), true);
            // Going to the device and straight back through forward is what confines colours to
            // the printable gamut. The source black is then compensated before the result is
            // expressed as standard RGB and, if needed, as the requested type.
            chain->Append(profile.CreatePCSToDeviceTrafo(intent), true);
            chain->Append(forward.Get(), false);
            chain->Append(BlackCompensation(&black, nullptr), true);
            chain->Append(new VhStandardRGBTrafo(0, VhColorTypeRGB, kStandardRGBSpace), true);
            if (!rgb) chain->Append(Convert(VhColorTypeRGB, type), true);
        }
        AddSampledTable(*result, signature, *chain, GridOf(signature, type), &stages);
    }
    result->BuildGamutTag(kGrayGrid, nullptr);
    result->Retain();
    return result.Get();
}
