// Report writers pass file names and texts of any origin through these tools: they must never
// read or write out of bounds, and their results must keep to the lengths they promise.
#include "VhDataBase.h"
#include "VhError.h"
#include "VhFuzzQuiet.h"
#include "VhStringTools.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > 4096) return 0;
    const int32_t maxLength = int8_t(data[0]);
    const int32_t flags = data[1] & 3;
    const VhString text(reinterpret_cast<const char*>(data + 2), static_cast<int32_t>(size - 2));
    const int32_t length = text.Length();

    const VhString shortened = VhShortenPath(text, maxLength);
    if (length > maxLength && shortened.Length() > (maxLength > 0 ? maxLength : 0))
        __builtin_trap();
    const VhString truncated = VhTruncateText(text, maxLength, flags);
    if (truncated.Length() > (maxLength > 0 ? maxLength : 0)) __builtin_trap();

    VhDataBase variables;
    variables.SetString("a", "$(a)$a");
    variables.SetString("b", "");
    try
    {
        VhSubstituteVariables(text, variables, (flags & 1) != 0);
    }
    catch (const VhError&)
    {
    }
    VhHexDump(data, static_cast<int32_t>(size));
    return 0;
}
