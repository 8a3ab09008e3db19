// Files opened with the standard security handler installed: every object fetched and every
// stream decoded through its cipher, then the document written back encrypted. Seeds: the files
// of tests/data/pdfsecurity.
#include "PDFDocFuzzTools.h"
#include "PDFStandardSecurityHandler.h"
#include "VhFuzzQuiet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto input = PDFFuzzInput(data, size);
    PDFInstallSecurityHooks();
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
    try
    {
        const VhObjectPtr<VhBuffer> output(new VhBuffer, true);
        doc->Save(output.Get(), 0, false);
    }
    catch (const VhError&)
    {
    }
    return 0;
}
