// PSN patch lists: any bytes read into consistent blocks or end in a VhError, and a count in
// the text never makes the reader take more memory than the text can fill.
#include "VhColors.h"
#include "VhError.h"
#include "VhFuzzQuiet.h"
#include "VhPSNFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536) return 0;
    const VhString text(reinterpret_cast<const char*>(data), static_cast<int32_t>(size), true);
    VhMatrix device, measured;
    PSNFormatMatrixReader reader(&device, &measured);
    try
    {
        reader.ReadString(text);
    }
    catch (const VhError&)
    {
        return 0;
    }
    if (device.GetCols() > 0 && device.GetRows() != VhColorTypeChannels(device.GetType()))
        __builtin_trap();
    if (measured.GetCols() > 0 && measured.GetRows() != 3) __builtin_trap();
    return 0;
}
