// Linearization texts come from settings and link files: any bytes must end in curves or a
// VhError, and the curves read must evaluate, invert and write back without a crash.
#include "VhError.h"
#include "VhFuzzQuiet.h"
#include "VhLinearization.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536) return 0;
    const VhString text(reinterpret_cast<const char*>(data), static_cast<int32_t>(size), false);
    try
    {
        VhVectorLinearization lin;
        lin.FromText(text);
        VhVector in(lin.GetCount());
        in.Fill(0.5);
        lin.ApplyForward(in);
        lin.ApplyInverse(in);
        (void)lin.ToText(nullptr);
        lin.Invert();
    }
    catch (const VhError&)
    {
    }
    return 0;
}
