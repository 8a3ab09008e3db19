// Graph scripts come from the engine and from files it reads: any bytes must draw and end, never
// crash, hang or allocate without bound.
#include "VhFuzzQuiet.h"
#include "VhGraphScript.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536) return 0;
    const VhString script(reinterpret_cast<const char*>(data), static_cast<int32_t>(size), false);
    VhGraphCanvas canvas;
    VhGraphScript reader;
    reader.SetPixelRect(200, 100);
    reader.Paint(script, canvas);
    reader.Paint(script, canvas);
    return 0;
}
