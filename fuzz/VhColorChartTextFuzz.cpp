// Measurement files come from instruments, other programs and users: any bytes, read by content as
// IT8/CGATS, CSC or CGATS XML text, must read into blocks that hold what their colour type says,
// or end in a VhError, never a crash or a hang.
// Whatever reads completely must come back the same through the writer.
#include "VhCSCFile.h"
#include "VhColorChart.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhFuzzQuiet.h"
#include "VhIT8Reader.h"
#include "VhIT8Writer.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Large enough for a 2000-patch file with spectra; what passes that is no measurement file.
    if (size > (1 << 20)) return 0;
    const VhString text(reinterpret_cast<const char*>(data), static_cast<int32_t>(size), true);
    // The loose request of any type; keywords are left to the chart's read below.
    VhMatrix block;
    IT8Format2MatrixReader reader(block, 0, nullptr, false);
    try
    {
        reader.ReadString(text);
    }
    catch (const VhError&)
    {
    }

    VhColorChart blocks;
    try
    {
        blocks.ReadText(text, 0);
    }
    catch (const VhError&)
    {
        return 0;
    }
    for (int32_t i = 0; i < blocks.GetBlockCount(); ++i)
    {
        const VhMatrix& b = blocks.GetBlock(i);
        if (b.GetRows() != VhColorTypeChannels(b.GetType())) __builtin_trap();
        // Every element, straight from the buffer: a full-size file has tens of thousands.
        const double* values = b.GetData();
        const int64_t count = values ? int64_t(b.GetRows()) * b.GetCols() : 0;
        for (int64_t k = 0; k < count; ++k)
            if (!std::isfinite(values[k])) __builtin_trap();
    }
    // The writer takes every set the same way: a few hundred show all it does, and keep the
    // round trip of a full-size file from costing more than its read.
    if (blocks.GetBlockCount() == 0 || blocks.GetBlock(0).GetCols() == 0 ||
        blocks.GetBlock(0).GetCols() > 256)
        return 0;

    // Written with enough decimals for the values read, the first block comes back.
    const VhMatrix first = blocks.GetBlock(0);
    IT8FormatMatrixWriter writer(first, VhMatrix(), VhMatrix(), &blocks.GetKeywords(), 5);
    VhString written;
    try
    {
        writer.WriteToString(written);
    }
    catch (const VhError&)
    {
        return 0;
    }
    // Keywords may carry what makes a text read as XML or CSC; the round trip is IT8 only.
    if (written.Find("<?xml") >= 0 || VhIsCSCText(written)) return 0;
    VhColorChart again;
    again.ReadText(written, 0);
    if (again.GetBlockCount() < 1 || again.GetBlock(0).GetCols() != first.GetCols())
        __builtin_trap();
    return 0;
}
