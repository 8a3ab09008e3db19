// 'vcgt' data come from profiles of any origin: any bytes must load into a gamma ramp or end in a
// VhError, never a crash or a read past the data, and a ramp loaded whole must come back unchanged
// through its own table form.
#include "VhError.h"
#include "VhFuzzQuiet.h"
#include "VhGamma.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    VhWinGamma gamma;
    try
    {
        gamma.FromVcgt(data, size);
    }
    catch (const VhError&)
    {
        return 0;
    }
    size_t written = 0;
    const uint8_t* table = gamma.ToVcgt(written);
    VhWinGamma back;
    back.FromVcgt(table, written);
    for (int32_t c = 0; c < 3; ++c)
        for (int32_t i = 0; i < VhWinGamma::kEntries; ++i)
            if (back.GetValue(c, i) != gamma.GetValue(c, i)) std::abort();
    return 0;
}
