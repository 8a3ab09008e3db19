// Vector blocks and matrix texts come from files and data-base values: any bytes must end in a
// value or a VhError, never in a crash, a hang or a huge allocation.
#include "VhBuffer.h"
#include "VhError.h"
#include "VhFuzzQuiet.h"
#include "VhMatrix.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536) return 0;
    try
    {
        VhBuffer buffer(data, static_cast<uint32_t>(size));
        VhVector v;
        v.Read(buffer);
    }
    catch (const VhError&)
    {
    }
    const VhString text(reinterpret_cast<const char*>(data), static_cast<int32_t>(size), false);
    VhVector parsed;
    parsed.Parse(text);
    for (const int32_t flags : {0, VhMatrix::NoHeader | VhMatrix::LineBreaks})
    {
        try
        {
            VhMatrix m(2, 3);
            m.Parse(text, flags);
        }
        catch (const VhError&)
        {
        }
    }
    return 0;
}
