// Filter and DecodeParms entries come from the file: any names and parameters build a chain or
// end in a VhError, and the chain then reads any data.
#include "PDFFilterFactory.h"
#include "PDFFilterFuzzTools.h"
#include "PDFObj.h"
#include "VhFuzzQuiet.h"
#include "VhIntern.h"

namespace
{

const char* const kNames[] = {"ASCIIHexDecode", "AHx", "ASCII85Decode", "A85", "FlateDecode",
                              "Fl", "LZWDecode", "LZW", "DCTDecode", "DCT", "RunLengthDecode",
                              "RL", "JPXDecode", "CCITTFaxDecode", "JBIG2Decode", "Crypt"};
const char* const kKeys[] = {"Predictor", "Colors", "Columns", "BitsPerComponent", "EarlyChange"};

PDFObj Parms(const uint8_t* at)
{
    if ((at[0] & 3) == 0) return PDFObj();
    const PDFObj dict = PDFObj::NewDict();
    for (int i = 0; i < 5; ++i)
        if ((at[0] >> (i + 2)) & 1)
            dict.DictSet(VhIntern(kKeys[i], true), PDFObj::NewInt(int32_t(int8_t(at[1 + i])) *
                                                                  ((at[0] & 2) ? 257 : 1)),
                         true);
    return dict;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A count byte, then for each of up to 3 filters a name byte and 6 parameter bytes.
    if (size < 1) return 0;
    const size_t count = data[0] % 4;
    const size_t header = 1 + count * 7;
    if (size < header || PDFFuzzHugeImage(data, size)) return 0;
    PDFObj filter = PDFObj::NewArray(int32_t(count));
    PDFObj parms = PDFObj::NewArray(int32_t(count));
    for (size_t i = 0; i < count; ++i)
    {
        const uint8_t* at = data + 1 + i * 7;
        filter.ArrayAppend(PDFObj::NewName(
            VhIntern(kNames[at[0] % (sizeof kNames / sizeof kNames[0])], true)));
        parms.ArrayAppend(Parms(at + 1));
    }
    VhStream* source = new VhBuffer(data + header, uint32_t(size - header));
    try
    {
        VhStream* chain = PDFBuildDecodeChain(source, filter, parms, (data[0] & 4) != 0, true);
        uint8_t block[4096];
        uint32_t got = 0;
        try
        {
            do
                chain->Read(block, sizeof block, &got);
            while (got == sizeof block);
        }
        catch (const VhError&)
        {
        }
        chain->Release();
    }
    catch (const VhError&)
    {
        source->Release();
    }
    filter.Free(true);
    parms.Free(true);
    return 0;
}
