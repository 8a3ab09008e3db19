// Files read object after object from start to end, without cross-reference data.
#include "PDFDocFuzzTools.h"
#include "VhFuzzQuiet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto input = PDFFuzzInput(data, size);
    const VhObjectPtr<PDFDoc> doc(new PDFDoc, true);
    try
    {
        input->Retain();
        doc->ScanFile(input.Get());
    }
    catch (const VhError&)
    {
        return 0;
    }
    PDFFuzzTouchAll(*doc);
    return 0;
}
