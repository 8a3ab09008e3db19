#include "VhDerivedProfiles.h"

#include "AmbrixProfiler.h"
#include "VhColorTrafo.h"
#include "VhColorValues.h"
#include "VhColors.h"
#include "VhGray2AnyTrafo.h"
#include "VhICCProfilePrtr.h"
#include "VhICCTag.h"
#include "VhICCTagLut.h"
#include "VhObjectPtr.h"
#include "VhTrafoList.h"

namespace
{
constexpr int32_t kAbsoluteIntent = 3;
constexpr int32_t kGrayGrid = 17;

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
    table->Retain();
    profile.AddTag(table.Get(), true);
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
    AddTable(*profile, VhICCSigA2B0, type, VhColorTypeLab, 2, Convert(normType, type),
             Convert(type, VhColorTypeLab), Convert(VhColorTypeLab, normLab));
    AddTable(*profile, VhICCSigB2A0, VhColorTypeLab, type, 3, Convert(normLab, VhColorTypeLab),
             Convert(VhColorTypeLab, type), Convert(type, normType));
    profile->SetDescriptionTag(VhString("DefaultProfile"));
    profile->BuildGamutTag(2, nullptr);
    profile->WriteFile(spec, 0, true);
    out = spec;
    return out;
}

void VhMakeGrayProfile(VhICCProfile& profile)
{
    const VhColorType space = VhColorType(profile.GetHeader().colorSpace);
    VhObjectPtr<VhTrafoList> chain(new VhTrafoList, true);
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
    static_cast<VhICCProfileBasic&>(profile) = *gray;
}
