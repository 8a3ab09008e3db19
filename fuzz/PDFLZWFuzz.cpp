// LZW codes from a file may point anywhere in the table; decoding stays bounded.
#include "PDFFilterFuzzTools.h"
#include "PDFLZWFilter.h"
#include "VhFuzzQuiet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    auto* decoder = new LZWDecode();
    decoder->SetEarlyChange(int32_t(int8_t(data[0])));
    PDFFuzzDecode(decoder, data + 1, size - 1);
    return 0;
}
