// Header text comes from an editing window: any text must either change the header or end in a
// format error with the header untouched, never a crash.
#include "VhBuffer.h"
#include "VhError.h"
#include "VhFuzzQuiet.h"
#include "VhICCProfile.h"
#include "VhXStream.h"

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
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16)) return 0;
    auto* profile = new VhICCProfileBasic;
    const VhICCHeader before = profile->GetHeader();
    try
    {
        profile->ReadHeaderText(VhString(reinterpret_cast<const char*>(data), int32_t(size)));
    }
    catch (const VhError& error)
    {
        Check(error.GetCode() == VhFormatErr);
        Check(std::memcmp(&before, &profile->GetHeader(), sizeof before) == 0);
    }
    // Whatever came in, the header still prints.
    VhBuffer buffer;
    VhXStream out(&buffer, false);
    profile->WriteHeaderText(out);
    profile->Release();
    return 0;
}
