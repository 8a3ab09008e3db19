// CxF3 files come from instruments and colour libraries: any bytes parsed as XML must read, and
// every colour specification they offer must select, into blocks that hold what their colour
// type says, or end in a VhError, never a crash or a hang. What selects must also write again.
#include "VhColors.h"
#include "VhCxF.h"
#include "VhError.h"
#include "VhFuzzQuiet.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 20)) return 0;
    const VhString text(reinterpret_cast<const char*>(data), static_cast<int32_t>(size), true);
    VhXMLDocument document;
    document.Parse(text);
    VhCxFReader reader;
    try
    {
        reader.ReadDocument(document, true);
    }
    catch (const VhError&)
    {
        return 0;
    }
    reader.GetColorSpecList();
    for (int32_t i = 0; i < reader.GetColorSpecCount(); ++i)
    {
        try
        {
            reader.SelectColorSpec(reader.GetColorSpecDescription(i));
        }
        catch (const VhError&)
        {
            continue;
        }
        const VhRefArray<VhMatrix> blocks = reader.GetMatrices();
        for (int32_t b = 0; b < blocks.GetCount(); ++b)
            if (blocks.GetAt(b).GetRows() != VhColorTypeChannels(blocks.GetAt(b).GetType()))
                __builtin_trap();
        try
        {
            VhCxFWriter(blocks, reader.GetKeywords()).GetDocument();
        }
        catch (const VhError&)
        {
        }
    }
    return 0;
}
