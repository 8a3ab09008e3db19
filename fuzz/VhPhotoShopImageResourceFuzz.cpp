// Image resources come inside PSD, TIFF and JPEG files from anywhere: any bytes must read into
// blocks or end in a format error, never a crash, a hang, a huge allocation or a read outside the
// data; the engine's readers of resolution, channel names and display records must then cope with
// whatever the blocks hold; and the blocks read must write back to bytes that read the same.
//
// Seeds: the image-resource sections of PSD files and APP13 segments of JPEG files, for example
// from "convert x.tif x.psd" and "exiftool -Photoshop:URL=... x.jpg".
#include "VhBuffer.h"
#include "VhError.h"
#include "VhFuzzQuiet.h"
#include "VhObjectPtr.h"
#include "VhPhotoShopImageResource.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
VhString Written(const VhPhotoShopImageResource& resources)
{
    VhObjectPtr<VhBuffer> out(new VhBuffer, true);
    resources.Write(*out);
    return out->ToString();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20) return 0;
    VhObjectPtr<VhPhotoShopImageResource> resources(new VhPhotoShopImageResource, true);
    VhObjectPtr<VhBuffer> in(new VhBuffer(data, uint32_t(size)), true);
    try
    {
        resources->Read(*in);
    }
    catch (const VhError&)
    {
        // The blocks before the broken one stay and are looked at all the same.
    }
    double horizontal = 0;
    double vertical = 0;
    resources->GetResolution(horizontal, vertical);
    try
    {
        resources->GetAlphaChannelNames();
    }
    catch (const VhError& error)
    {
        // A Unicode name without a name to replace is an index error by design.
        if (error.GetCode() != VhIndexError) std::abort();
    }
    const VhRefArray<VhPhotoShopDisplayInfo> records = resources->GetChannelDisplayInfo();
    for (int32_t i = 0; i < records.GetCount(); ++i)
        VhPhotoShopColorToVector(records.GetAt(i).color);

    const VhString bytes = Written(*resources);
    VhObjectPtr<VhPhotoShopImageResource> again(new VhPhotoShopImageResource, true);
    VhObjectPtr<VhBuffer> back(new VhBuffer(bytes.CStr(), uint32_t(bytes.Length())), true);
    again->Read(*back);
    const VhString twice = Written(*again);
    if (twice.Length() != bytes.Length() ||
        std::memcmp(twice.CStr(), bytes.CStr(), size_t(bytes.Length())) != 0)
        std::abort();
    return 0;
}
