// One value, a stream with its data, from a text, then written back.
#include "PDFDocFuzzTools.h"
#include "VhFuzzQuiet.h"

// Parses the input as one value of a fresh document and writes the result into a scratch buffer; a
// VhError from either step just ends the run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PDFFuzzSetUp();
    const VhObjectPtr<PDFDoc> doc(new PDFDoc, true);
    try
    {
        PDFObj value = doc->ParseObject(VhString(reinterpret_cast<const char*>(data),
                                                 static_cast<int32_t>(size), true));
        const VhObjectPtr<VhBuffer> out(new VhBuffer, true);
        // The write has its own catch so that value.Free below still runs after a failed write.
        try
        {
            doc->WriteObject(*out, value, 0, PDFSaveEscapeNul);
        }
        catch (const VhError&)
        {
        }
        value.Free(true);
    }
    catch (const VhError&)
    {
    }
    return 0;
}
