// The font folder is a setting: any bytes in its Type 1 files must read as a program or fail with a
// VhError, never crash or read past their end.
#include "VhError.h"
#include "VhFontProgram.h"
#include "VhFuzzQuiet.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 262144) return 0;
    const VhString bytes(reinterpret_cast<const char*>(data), static_cast<int32_t>(size), true);
    try
    {
        VhReadType1Program(bytes, "fuzz");
    }
    catch (const VhError&)
    {
    }
    return 0;
}
