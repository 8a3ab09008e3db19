// Formula texts reach the evaluators from presets and settings: any byte sequence must end in a
// value or a VhError, never in a crash or a hang.
#include "VhError.h"
#include "VhEvaluate.h"
#include "VhFuzzQuiet.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096) return 0;
    VhString text(reinterpret_cast<const char*>(data), static_cast<int32_t>(size), false);
    VhEvaluateDouble numbers;
    VhEvaluateMatrix matrices;
    try
    {
        numbers.SetVariable(VhString("x0"), 0.5);
        numbers.EvaluateText(text);
    }
    catch (const VhError&)
    {
    }
    try
    {
        matrices.SetVariable(VhString("m"), matrices.MakeScalar(2));
        matrices.EvaluateText(text);
    }
    catch (const VhError&)
    {
    }
    return 0;
}
