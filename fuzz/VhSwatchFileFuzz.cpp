// Photoshop swatch files: any bytes give blocks of whole colours, never more than the bytes
// hold, or end in VhFormatErr.
#include "VhChartFile.h"
#include "VhColorChart.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhFuzzQuiet.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20) return 0;
    VhColorChart chart;
    try
    {
        VhReadSwatchData(chart, data, size);
    }
    catch (const VhError& error)
    {
        if (error.GetCode() != VhFormatErr || chart.GetBlockCount() != 0) __builtin_trap();
        return 0;
    }
    // Every colour takes ten bytes of its section.
    int64_t colors = 0;
    for (int32_t b = 0; b < chart.GetBlockCount(); ++b)
    {
        const VhMatrix block = chart.GetBlock(b);
        if (block.GetRows() != VhColorTypeChannels(block.GetType())) __builtin_trap();
        colors += block.GetCols();
    }
    if (colors * 10 > int64_t(size)) __builtin_trap();
    return 0;
}
