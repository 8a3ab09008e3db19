// Flate data comes straight from PDF files: any bytes inflate or end in a VhError.
#include "PDFFilterFuzzTools.h"
#include "PDFFlateFilter.h"
#include "VhFuzzQuiet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    auto* decoder = new FlateDecode();
    decoder->SetSingleByteReads((data[0] & 1) != 0);
    PDFFuzzDecode(decoder, data + 1, size - 1);
    return 0;
}
