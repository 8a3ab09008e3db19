// Multi-measurement texts: any bytes give whole sets, one per readable block, or a VhError.
#include "MeasCoTools.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhFuzzQuiet.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The cap bounds the work per input and also keeps the narrowing of size to int32_t below
    // lossless.
    if (size > 65536) return 0;
    const VhString text(reinterpret_cast<const char*>(data), static_cast<int32_t>(size), true);
    MeasCoLoad load;
    load.SetOption("AddFile", "press run.mmd");
    load.SetOption("AutoReorder", "0");
    MeasCoData list;
    try
    {
        list = load.AddMultiMeasurementText(list, text);
    }
    catch (const VhError&)
    {
        // A VhError is an accepted outcome; an exception of another type would escape and end the
        // run.
        return 0;
    }
    for (int32_t i = 0; i < list.GetCount(); ++i)
    {
        const VhColorChart& chart = list.GetChartAt(i);
        // A trap aborts the process, which makes the fuzzer report a broken promise as a crash.
        if (chart.GetBlockCount() == 0) __builtin_trap();
        const VhMatrix device = list.GetDeviceData(i);
        const VhMatrix measured = list.GetCIEData(i);
        // Either part may be empty, but when both hold patches the counts must agree: 24 device
        // columns against 23 measured ones trap.
        if (device.GetCols() > 0 && measured.GetCols() > 0 &&
            device.GetCols() != measured.GetCols())
            __builtin_trap();
    }
    return 0;
}
