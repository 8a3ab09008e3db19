// JPEG data of PDF images goes through libjpeg; every failure must come back as a VhError.
#include "PDFDCTFilter.h"
#include "PDFFilterFuzzTools.h"
#include "VhFuzzQuiet.h"

namespace
{
struct Ignore : DCTMarkerVisitor
{
    void Visit(int32_t, uint32_t, const uint8_t*) override {}
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || PDFFuzzHugeImage(data, size)) return 0;
    auto* decoder = new DCTDecode();
    if (data[0] & 1)
    {
        decoder->Attach(new VhBuffer(data + 1, uint32_t(size - 1)), true);
        Ignore visitor;
        try
        {
            decoder->ForEachMarker(visitor);
            decoder->Detach();
        }
        catch (const VhError&)
        {
        }
        decoder->Release();
        return 0;
    }
    PDFFuzzDecode(decoder, data + 1, size - 1);
    return 0;
}
