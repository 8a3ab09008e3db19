// Tone-value files and aim texts of a print run come from measuring software and users: any byte
// sequence must end in a table or a VhError, never in a crash or a hang.
#include "VhError.h"
#include "VhFuzzQuiet.h"
#include "VhPsoToneValueText.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536) return 0;
    VhString text(reinterpret_cast<const char*>(data), static_cast<int32_t>(size), false);
    try
    {
        VhPsoReadToneValueText(text);
    }
    catch (const VhError&)
    {
    }
    try
    {
        VhPsoParseToneValueAims(text);
    }
    catch (const VhError&)
    {
    }
    return 0;
}
