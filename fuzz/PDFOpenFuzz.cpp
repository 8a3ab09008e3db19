// Files opened through their cross-reference data, then every object fetched and every stream
// decoded.
#include "PDFDocFuzzTools.h"
#include "VhFuzzQuiet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto input = PDFFuzzInput(data, size);
    const VhObjectPtr<PDFDoc> doc(new PDFDoc, true);
    try
    {
        doc->Open(input.Get(), false, false, false);
    }
    catch (const VhError&)
    {
        return 0;
    }
    PDFFuzzTouchAll(*doc);
    return 0;
}
