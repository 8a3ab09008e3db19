// PDF bytes into the profile manager's output-intent import: the catalog's OutputIntents, their
// references and their strings in PDFDocEncoding or UTF-16BE.
#include "PDFDocFuzzTools.h"
#include "VhFuzzQuiet.h"
#include "VhPDFXOutputIntents.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto input = PDFFuzzInput(data, size);
    try
    {
        VhReadPDFXOutputIntents(input.Get(),
                                [](const VhPDFXOutputIntent& intent)
                                {
                                    intent.identifier.UTF8ToUTF16();
                                    intent.info.UTF8ToUTF16();
                                });
    }
    catch (const VhError&)
    {
    }
    return 0;
}
