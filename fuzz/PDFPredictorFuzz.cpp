// DecodeParms come from the file: any Predictor, Colors, Columns and BitsPerComponent either
// build a predictor or end in a VhError, and any rows then decode.
#include "PDFFilterFuzzTools.h"
#include "PDFPredictorFilter.h"
#include "VhFuzzQuiet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 10) return 0;
    const auto predictor = int32_t(int8_t(data[0]));
    const auto colors = int32_t(int8_t(data[1]));
    const auto columns = int32_t(PDFFuzzBig32(data + 2));
    const auto bits = int32_t(int8_t(data[6]));
    PredictorDecode* decoder = nullptr;
    try
    {
        decoder = new PredictorDecode(predictor, colors, columns, bits);
    }
    catch (const VhError&)
    {
        return 0;
    }
    PDFFuzzDecode(decoder, data + 7, size - 7);
    return 0;
}
