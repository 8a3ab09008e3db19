// JPEG 2000 data of PDF images goes through OpenJPEG; every failure must come back as a VhError.
#include "JPXDecode.h"
#include "PDFFilterFuzzTools.h"
#include "VhFuzzQuiet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (PDFFuzzHugeImage(data, size)) return 0;
    PDFFuzzDecode(new JPXDecode(), data, size);
    return 0;
}
