/*
 * Turns PDF filter names into filter objects and links them into chains, for reading decoded bytes
 * or for writing bytes to be encoded. Names are compared as interned pointers against one shared
 * table, so a name must be interned before it gets here. The two build functions walk a filter
 * name or array and wrap the chain so far in one more filter per step, and the hooks at the end
 * hand these chains to the stream records. Reference counts need the most care: a builder takes
 * the caller's reference only when it returns a chain, while a hook uses it up in every outcome.
 */
#include "PDFFilterFactory.h"

#include "JPXDecode.h"
#include "PDFDCTFilter.h"
#include "PDFError.h"
#include "PDFFlateFilter.h"
#include "PDFKeys.h"
#include "PDFLZWFilter.h"
#include "PDFPredictorFilter.h"
#include "PDFStreamHooks.h"
#include "PDFTools.h"
#include "VhASCII85Filter.h"
#include "VhASCIIHexFilter.h"
#include "VhError.h"
#include "VhIntern.h"
#include "VhRunLengthFilter.h"

#include <new>

namespace
{
// The interned pointers that the comparisons below rely on. Each member is filled by its
// initializer, so building one object interns the whole set.
struct FilterNames
{
    const char* asciiHex = PDFKey("ASCIIHexDecode");
    const char* asciiHexShort = PDFKey("AHx");
    const char* ascii85 = PDFKey("ASCII85Decode");
    const char* ascii85Short = PDFKey("A85");
    const char* flate = PDFKey("FlateDecode");
    const char* flateShort = PDFKey("Fl");
    const char* lzw = PDFKey("LZWDecode");
    const char* lzwShort = PDFKey("LZW");
    const char* dct = PDFKey("DCTDecode");
    const char* dctShort = PDFKey("DCT");
    const char* runLength = PDFKey("RunLengthDecode");
    const char* runLengthShort = PDFKey("RL");
    const char* jpx = PDFKey("JPXDecode");
    const char* earlyChange = PDFKey("EarlyChange");
    const char* predictor = PDFKey("Predictor");
    const char* colors = PDFKey("Colors");
    const char* columns = PDFKey("Columns");
    const char* bitsPerComponent = PDFKey("BitsPerComponent");
    const char* width = PDFKey("Width");
    const char* widthShort = PDFKey("W");
    const char* height = PDFKey("Height");
    const char* heightShort = PDFKey("H");
    const char* colorSpace = PDFKey("ColorSpace");
    const char* quality = PDFKey("_Vh_DCTQUALITY");
};

const FilterNames& Names()
{
    // Built on the first call and kept for the rest of the run, so the pointers compared later are
    // the same ones each time.
    static const FilterNames names;
    return names;
}

[[noreturn]] void ThrowNotAvailable(const char* name)
{
    // A null name is reported as an empty one, because it would otherwise reach the VhString
    // constructor.
    VhThrowPDFError(PDFErrFilterNotAvailable,
                    VhString("Filter not available: ") + VhString(name ? name : ""));
}

// False for anything but a dictionary and for an empty dictionary, which spares Flate and LZW a
// predictor stage.
bool HasEntries(const PDFObj& parms)
{
    const PDFObj dict = parms.Fetch();
    return dict.GetType() == PDFObjDict && dict.DictCount() > 0;
}

int32_t IntEntry(const PDFObj& dict, const char* key, int32_t defaultValue)
{
    // A missing key and a value of another type both end in the default; nothing is thrown for
    // them here.
    const PDFObj value = dict.DictLookup(key).Fetch();
    return value.GetType() == PDFObjInt ? value.GetInt() : defaultValue;
}

// The integer of key, or of its abbreviation when key gives null; 0 when it is no integer.
int32_t Dimension(const PDFObj& dict, const char* key, const char* abbreviation)
{
    PDFObj value = dict.DictLookup(key).Fetch();
    if (value.IsNull()) value = dict.DictLookup(abbreviation).Fetch();
    return value.GetType() == PDFObjInt ? value.GetInt() : 0;
}

// What an image encoder must know before it starts. Zero in any field means unknown, and Complete
// then refuses the whole set.
struct ImageParameters
{
    int32_t width;
    int32_t height;
    int32_t colorType;
    int32_t components;
    bool Complete() const { return width != 0 && height != 0 && colorType != 0 && components != 0; }
};

ImageParameters ImageOf(const PDFObj& streamDict)
{
    const FilterNames& names = Names();
    const PDFObj dict = streamDict.AsType(PDFObjDict);
    const PDFObj colorSpace = dict.DictLookup(names.colorSpace);
    ImageParameters image{Dimension(dict, names.width, names.widthShort),
                          Dimension(dict, names.height, names.heightShort), 0, 0};
    // Type and component count are both derived from the same color space entry; width and height
    // were already read with their short keys as a fallback.
    image.colorType = PDFColorSpaceType(colorSpace, 0);
    image.components = PDFColorSpaceComponents(colorSpace);
    return image;
}

// Sets up an encoder of name for the image it will receive.
void Configure(VhFilter* encoder, const char* name, const PDFObj& dict)
{
    const FilterNames& names = Names();
    if (name == names.dct || name == names.dctShort)
        PDFSetDCTParameters(encoder, dict);
    else if (name == names.jpx)
        PDFSetJPXParameters(encoder, dict);
}

// Uses up the reference to data whatever happens: a built chain takes it over, and on null or an
// exception it is released here.
VhStream* DecodeChainHook(VhStream* data, const PDFObj& filter, const PDFObj& parms)
{
    VhStream* chain = nullptr;
    try
    {
        chain = PDFBuildDecodeChain(data, filter, parms, false, true);
    }
    catch (...)
    {
        data->Release();
        throw;
    }
    // Unknown names throw because mustExist is true, so null is left for a filter that could not
    // be allocated.
    if (!chain) data->Release();
    return chain;
}

// The same ownership rule as in the decoding hook, applied to output: the caller must not release
// it after this call.
VhStream* EncodeChainHook(VhStream* output, const PDFObj& filter, const PDFObj& dict)
{
    VhStream* chain = nullptr;
    try
    {
        chain = PDFBuildEncodeChain(output, filter, dict, true);
    }
    catch (...)
    {
        output->Release();
        throw;
    }
    if (!chain) output->Release();
    return chain;
}

} // namespace

// Returns a filter that is not attached to anything yet. Null means an unknown name without
// mustExist, or a failed allocation, since the nothrow form of new is used.
VhFilter* PDFDecoderByName(const char* name, bool mustExist)
{
    const FilterNames& n = Names();
    VhFilter* filter = nullptr;
    if (name == n.asciiHex || name == n.asciiHexShort)
        filter = new (std::nothrow) ASCIIHexDecode;
    else if (name == n.ascii85 || name == n.ascii85Short)
        filter = new (std::nothrow) ASCII85Decode;
    else if (name == n.flate || name == n.flateShort)
        filter = new (std::nothrow) FlateDecode;
    else if (name == n.lzw || name == n.lzwShort)
        filter = new (std::nothrow) LZWDecode;
    else if (name == n.dct || name == n.dctShort)
        filter = new (std::nothrow) DCTDecode;
    else if (name == n.runLength || name == n.runLengthShort)
        filter = new (std::nothrow) RunLengthDecode;
    else if (name == n.jpx)
        filter = new (std::nothrow) JPXDecode;
    else if (mustExist)
        ThrowNotAvailable(name);
    return filter;
}

// Knows fewer names than the decoder side: ASCII85, LZW and run-length have no encoder here and
// count as unknown.
VhFilter* PDFEncoderByName(const char* name, bool mustExist)
{
    const FilterNames& n = Names();
    VhFilter* filter = nullptr;
    if (name == n.asciiHex || name == n.asciiHexShort)
        filter = new (std::nothrow) ASCIIHexEncode;
    else if (name == n.flate || name == n.flateShort)
        filter = new (std::nothrow) FlateEncode;
    else if (name == n.dct || name == n.dctShort)
        filter = new (std::nothrow) DCTEncode;
    else if (name == n.jpx)
        filter = new (std::nothrow) JPXEncode;
    else if (mustExist)
        ThrowNotAvailable(name);
    return filter;
}

// Builds one decoding stage, or two when a predictor is needed, and returns the outermost one. The
// reference to inner is given up only at the very end, so every earlier exit leaves it with the
// caller.
VhFilter* PDFMakeDecoder(const char* name, const PDFObj& parms, VhStream* inner, bool adopt,
                         bool mustExist, bool singleByteReads)
{
    const FilterNames& names = Names();
    VhFilter* decoder = PDFDecoderByName(name, mustExist);
    if (!decoder) return nullptr;
    try
    {
        // Set before any byte is read. Only the Flate and DCT decoders have this switch; the
        // others are left as they are.
        if (singleByteReads)
        {
            if (auto* flate = static_cast<FlateDecode*>(decoder->CastTo("FlateDecode")))
                flate->SetSingleByteReads(true);
            if (auto* dct = static_cast<DCTDecode*>(decoder->CastTo("DCTDecode")))
                dct->SetSingleByteReads(true);
        }
        // The decoder holds a reference of its own, so the caller's stays intact on an error.
        if (inner) decoder->Attach(inner, false);
        // This must come before the predictor is added: the cast below holds only while decoder is
        // still the LZW filter itself.
        const bool lzw = name == names.lzw || name == names.lzwShort;
        if (lzw && HasEntries(parms))
        {
            const PDFObj early = parms.Fetch().DictLookup(names.earlyChange).Fetch();
            // A value of 1 is skipped because it is the default that PDF defines for EarlyChange.
            if (early.GetType() == PDFObjInt && early.GetInt() != 1)
                static_cast<LZWDecode*>(decoder)->SetEarlyChange(early.GetInt());
        }
        // Any entry at all brings in the stage. A dictionary holding only EarlyChange gives
        // predictor 1, one color, one column and 8 bits.
        if ((lzw || name == names.flate || name == names.flateShort) && HasEntries(parms))
        {
            const PDFObj dict = parms.Fetch();
            VhFilter* predictor = new PredictorDecode(
                IntEntry(dict, names.predictor, 1), IntEntry(dict, names.colors, 1),
                IntEntry(dict, names.columns, 1), IntEntry(dict, names.bitsPerComponent, 8));
            // The predictor adopts the decoder, so releasing the outer filter is enough from here
            // on, also in the handler below.
            predictor->Attach(decoder, true);
            decoder = predictor;
        }
    }
    catch (...)
    {
        decoder->Release();
        throw;
    }
    // With adopt the caller's reference ends here, and the one taken by Attach keeps inner alive.
    if (inner && adopt) inner->Release();
    return decoder;
}

// For the array [AHx Fl] the hex decoder is attached to data and the Flate decoder to the hex
// decoder. The Flate decoder is returned, and reading from it pulls bytes through both.
VhStream* PDFBuildDecodeChain(VhStream* data, const PDFObj& filter, const PDFObj& parms,
                              bool singleByteReads, bool mustExist)
{
    const PDFObj filters = filter.Fetch();
    const PDFObj parameters = parms.Fetch();
    const int32_t type = filters.GetType();
    // Without a filter the stream itself is the result and still carries the caller's reference.
    if (type == PDFObjNull) return data;
    if (type != PDFObjName && type != PDFObjArray)
        VhThrowPDFError(PDFErrBadFilterName, "pdfErrBadFilterName");
    // The chain holds a reference of its own until it is complete.
    data->Retain();
    VhStream* chain = data;
    try
    {
        if (type == PDFObjName)
        {
            // A single name may come with an array of parameters; its first element is then the
            // one that applies.
            const PDFObj p =
                parameters.GetType() == PDFObjArray ? parameters.ArrayGet(0) : parameters;
            VhStream* next =
                PDFMakeDecoder(filters.GetName(), p, chain, true, mustExist, singleByteReads);
            if (!next)
            {
                // Drops the stages built so far together with the extra reference; the caller's
                // own reference to data is untouched.
                chain->Release();
                return nullptr;
            }
            chain = next;
        }
        else
        {
            const int32_t count = filters.ArrayCount();
            for (int32_t i = 0; i < count; ++i)
            {
                // A lone dictionary is used only when the array has one filter. With two or more
                // it belongs to none of them, and p stays as constructed.
                PDFObj p;
                if (parameters.GetType() == PDFObjArray)
                    p = parameters.ArrayGet(i);
                else if (count == 1)
                    p = parameters;
                VhStream* next = PDFMakeDecoder(filters.ArrayGet(i).GetName(), p, chain, true,
                                                mustExist, singleByteReads);
                if (!next)
                {
                    chain->Release();
                    return nullptr;
                }
                chain = next;
            }
        }
    }
    catch (...)
    {
        chain->Release();
        throw;
    }
    // The chain is complete and holds data through its first stage, so the caller's reference can
    // go. For an empty array chain is still data, and this cancels the Retain above.
    data->Release();
    return chain;
}

// For [AHx Fl] the hex encoder is attached to output and the Flate encoder to the hex encoder.
// Bytes written to the result are deflated first and then turned into hex, the reverse of
// decoding.
VhStream* PDFBuildEncodeChain(VhStream* output, const PDFObj& filter, const PDFObj& dict,
                              bool mustExist)
{
    const PDFObj filters = filter.Fetch();
    const int32_t type = filters.GetType();
    if (type == PDFObjNull) return output;
    if (type != PDFObjName && type != PDFObjArray)
        VhThrowPDFError(PDFErrBadFilterName, "pdfErrBadFilterName");
    // As in decoding, the extra reference lets the error paths release chain without touching the
    // caller's own.
    output->Retain();
    VhStream* chain = output;
    try
    {
        const int32_t count = type == PDFObjName ? 1 : filters.ArrayCount();
        for (int32_t i = 0; i < count; ++i)
        {
            const char* name =
                type == PDFObjName ? filters.GetName() : filters.ArrayGet(i).GetName();
            VhFilter* encoder = PDFEncoderByName(name, mustExist);
            if (!encoder)
            {
                // A single name without an encoder leaves the data as it is.
                if (type == PDFObjName) break;
                // In an array a missing encoder gives up the whole chain, since leaving out one
                // stage would not match the filter list.
                chain->Release();
                return nullptr;
            }
            try
            {
                // Configured before it is attached and before it becomes part of chain. Until then
                // the inner handler releases the encoder and the outer one the chain, so neither
                // is released twice.
                Configure(encoder, name, dict);
                encoder->Attach(chain, true);
            }
            catch (...)
            {
                encoder->Release();
                throw;
            }
            chain = encoder;
        }
    }
    catch (...)
    {
        chain->Release();
        throw;
    }
    output->Release();
    return chain;
}

// Throws for null or for any filter that is not a DCT encoder. An incomplete image description is
// no error: it returns false and sets nothing.
bool PDFSetDCTParameters(VhFilter* encoder, const PDFObj& dict)
{
    auto* dct = encoder ? static_cast<DCTEncode*>(encoder->CastTo("DCTEncode")) : nullptr;
    if (!dct) VH_THROW(VhArgErr);
    const ImageParameters image = ImageOf(dict);
    if (!image.Complete()) return false;
    // The quality comes from a private entry of the image dictionary, with 90 when there is none.
    const int32_t quality = dict.AsType(PDFObjDict).DictGetInt(Names().quality, 90);
    dct->SetParameters(image.width, image.height, image.components, uint32_t(image.colorType),
                       quality);
    return true;
}

bool PDFSetJPXParameters(VhFilter* encoder, const PDFObj& dict)
{
    // The encoder answers only as a VhFilter.
    auto* jpx = dynamic_cast<JPXEncode*>(encoder);
    if (!jpx) VH_THROW(VhArgErr);
    const ImageParameters image = ImageOf(dict);
    if (!image.Complete()) return false;
    // Unlike the DCT case, the last argument is fixed at 90 and the dictionary has no say in it.
    jpx->SetParameters(image.width, image.height, image.components, uint32_t(image.colorType), 90);
    return true;
}

void PDFInstallFilterHooks()
{
    // Filter names are matched by pointer: interned now, a document read later shares them
    // instead of keeping copies of its own.
    Names();
    // The hooks are set as one record, so the current one is read first and only two members
    // change.
    PDFStreamHooks hooks = PDFGetStreamHooks();
    hooks.decodeChain = DecodeChainHook;
    hooks.encodeChain = EncodeChainHook;
    PDFSetStreamHooks(hooks);
}
