// The characterization data of a profile is text from whoever made the profile: any bytes in a
// 'targ' tag must give a matrix or a VhError, never a crash or a hang.
//
// Seeds: IT8 files, for example
//   VhProfileTargetDataFuzz corpus/ /usr/share/color/icc/*.ti3
#include "VhError.h"
#include "VhFuzzQuiet.h"
#include "VhICCProfile.h"
#include "VhICCTag.h"
#include "VhProfileTargetData.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    auto* profile = new VhICCProfile;
    profile->GetHeader().colorSpace = VhFourCC("CMYK");
    profile->GetHeader().pcs = VhFourCC("Lab ");
    VhICCTag* tag = CreateICCTag(VhICCTypeText, VhICCSigCharTarget);
    tag->SetData(data, int32_t(size), 0);
    profile->AddTag(tag, true);
    for (int32_t flags : {0, VhTargetDataMeasurements})
    {
        try
        {
            VhMatrix out;
            VhReadProfileTargetData(out, *profile, flags, nullptr);
        }
        catch (const VhError&)
        {
        }
    }
    profile->Release();
    return 0;
}
