// Profiles come from users, images and documents: any bytes must read into a profile or end in a
// format or tag error, never a crash, a hang or a read outside the data; and whatever was read must
// write and read again with the same tags and tag bytes.
//
// Seeds: the Debian profile folders, for example
//   VhICCProfileFuzz corpus/ /usr/share/color/icc /usr/share/color/argyll/ref
#include "VhBuffer.h"
#include "VhError.h"
#include "VhFuzzQuiet.h"
#include "VhICCProfile.h"
#include "VhICCTag.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
void Check(bool condition)
{
    if (!condition) std::abort();
}

bool SameTags(VhICCProfile& a, VhICCProfile& b)
{
    if (a.GetTagCount() != b.GetTagCount()) return false;
    for (int32_t i = 0; i < a.GetTagCount(); ++i)
    {
        VhICCTag* x = a.GetTagAt(i);
        VhICCTag* y = b.GetTagAt(i);
        int32_t xSize = 0;
        int32_t ySize = 0;
        const uint8_t* xData = x->GetData(&xSize, 0);
        const uint8_t* yData = y->GetData(&ySize, 0);
        if (x->GetSignature() != y->GetSignature() || x->GetType() != y->GetType() ||
            xSize != ySize || (xSize > 0 && std::memcmp(xData, yData, size_t(xSize)) != 0))
            return false;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    auto* profile = new VhICCProfile;
    VhBuffer out;
    bool written = false;
    try
    {
        VhBuffer in(data, uint32_t(size));
        profile->Read(in, 2);
        VhString text;
        profile->GetDescription(text);
        profile->Write(out, 0, false);
        written = true;
    }
    catch (const VhError& error)
    {
        Check(error.GetCode() == VhFormatErr || error.GetCode() == VhInvalidICCTag);
    }
    if (written)
    {
        // What the engine wrote, it reads again: an error here is a fault.
        auto* again = new VhICCProfile;
        try
        {
            out.Seek(0, VhSeekStart);
            again->Read(out, 2);
        }
        catch (const VhError&)
        {
            std::abort();
        }
        Check(SameTags(*profile, *again));
        again->Release();
    }
    profile->Release();
    return 0;
}
