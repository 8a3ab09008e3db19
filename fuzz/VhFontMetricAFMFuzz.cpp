// Users may add AFM files among the resources: any bytes must parse or fail with a VhError, never
// crash, hang or allocate without bound.
#include "VhError.h"
#include "VhFontMetric.h"
#include "VhFuzzQuiet.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536) return 0;
    const VhString text(reinterpret_cast<const char*>(data), static_cast<int32_t>(size), true);
    VhFontMetric metric;
    try
    {
        metric.ParseAFM(text);
    }
    catch (const VhError&)
    {
        return 0;
    }
    // Report lines are short; measuring the whole input would only slow the search down.
    const VhString line = text.Left(256);
    metric.GetStringWidth(line);
    metric.GetWinAnsiStringWidth(line);
    return 0;
}
