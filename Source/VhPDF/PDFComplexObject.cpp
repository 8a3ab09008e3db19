/*
 * Implements the storage behind PDF arrays and streams. An array record grows on demand and
 * tolerates reads outside its range. A stream record pairs a dictionary with a source that it
 * shares or copies; OpenData finds the raw bytes and decrypts them where needed, Open puts
 * decoding filters on top, and WriteData copies the result to an output, through encoders if
 * asked. Streams are reference counted, and those that OpenData and Open return carry a reference
 * the caller must release.
 */
#include "PDFComplexObject.h"

#include "PDFDoc.h"
#include "PDFError.h"
#include "PDFKeys.h"
#include "PDFStreamHooks.h"

#include "VhBuffer.h"
#include "VhError.h"
#include "VhFile.h"
#include "VhFilter.h"
#include "VhObjectPtr.h"
#include "VhSubStream.h"

namespace
{

constexpr uint32_t kChunkSize = 1024;

} // namespace

PDFArrayRecord::PDFArrayRecord(int32_t capacity) : elements(capacity > 0 ? capacity : 0) {}

// The array's length is count; elements may be longer, because it is created with the requested
// capacity. An index outside the length gives an empty object, not an error.
PDFObj PDFArrayRecord::Get(int32_t index) const
{
    return index >= 0 && index < count ? elements.GetAt(index) : PDFObj();
}

void PDFArrayRecord::Set(int32_t index, const PDFObj& value)
{
    // INT32_MAX is refused because index + 1 would overflow below.
    if (index < 0 || index == INT32_MAX) VH_THROW(VhIndexError);
    if (index >= elements.GetCount()) elements.SetCount(index + 1);
    elements.At(index) = value;
    // Setting beyond the end lengthens the array: index 5 in an array of two makes count 6.
    if (index >= count) count = index + 1;
}

PDFStreamRecord::PDFStreamRecord(VhStream* source, bool adopt, int64_t position, bool encoded,
                                 const PDFObj& dict, int32_t creatorValue, bool copy)
    : m_Dict(dict), m_Position(position), m_Encoded(encoded), m_CreatorValue(creatorValue)
{
    // Holds the caller's reference (adopt) or one of our own until the end, whatever happens.
    const VhObjectPtr<VhStream> held(source, adopt);
    if (dict.Fetch().GetType() != PDFObjDict)
        VhThrowPDFError(PDFErrExpectedDict, "pdfErrExpectedDict", "PDFComplexObject");
    if (!source) VH_THROW(VhArgErr);
    dict.CheckUnowned();
    if (!copy)
    {
        m_Source = source;
        // The record takes a reference of its own, because held gives up its one when the
        // constructor returns.
        m_Source->Retain();
        return;
    }
    const VhObjectPtr<VhBuffer> buffer(new VhBuffer, true);
    const int64_t count = dict.DictGetInt(PDFKeyLength(), 0);
    int64_t saved = 0;
    // A position of -1 means that the data begin where the source stands. With an explicit
    // position, the caller's place is saved here and restored after the copy.
    if (position != -1)
    {
        saved = source->Tell();
        source->Seek(position, VhSeekStart);
    }
    VhCopyStream(*source, *buffer, count, kChunkSize);
    buffer->Seek(0, VhSeekStart);
    if (position != -1) source->Seek(saved, VhSeekStart);
    // Set last: the destructor does not run for a constructor that throws, and until here the
    // smart pointers own everything.
    m_Source = buffer.Get();
    m_Source->Retain();
    // The copy begins with the stream's first byte, so the position in the original source no
    // longer applies.
    m_Position = 0;
}

PDFStreamRecord::~PDFStreamRecord()
{
    if (m_Source) m_Source->Release();
}

void PDFStreamRecord::FreeDict()
{
    // A dictionary that belongs to a document is deleted through it; one without a document is
    // freed directly. The member is then cleared so that it does not refer to the freed object.
    if (m_Dict.GetDoc())
        m_Dict.GetDoc()->DeleteObject(m_Dict, true);
    else
        m_Dict.Free(true);
    m_Dict = PDFObj();
}

// Sets the two keys under which Open looks for the filters, since the data may lie in an external
// file with filter entries of its own. The data come back decrypted but still encoded, if they
// were.
VhStream* PDFStreamRecord::OpenData(const char*& filterKey, const char*& parmsKey) const
{
    filterKey = PDFKeyFilter();
    parmsKey = PDFKeyDecodeParms();
    // The document always gives a stream a Length, so a missing one is an error here.
    const int32_t length = m_Dict.DictLookup(PDFKeyLength()).GetInt();
    // Only the library's own placeholder means "all of the source".
    if (m_FromFile && length < 0)
        VhThrowPDFError(PDFErrSyntax, VhString::Format("Stream Length %d", length));
    // The source is handed out itself, without a window or cipher, and is rewound where it can
    // seek, so that a second opening sees the data again.
    if (length == -1)
    {
        if (m_Source->CanSeek()) m_Source->Seek(0, VhSeekStart);
        m_Source->Retain();
        return m_Source;
    }
    const PDFObj file = m_Dict.DictLookup(PDFKeyF()).Fetch();
    if (file.GetType() == PDFObjString)
    {
        // A file could name /dev/zero, a FIFO or a private file of the user.
        if (m_FromFile)
            VH_THROW_MSG(VhUndefProc, "A stream read from a PDF file names an external file");
        VhString path;
        file.GetString(path);
        VhObjectPtr<VhFile> data(new VhFile(VhFileSpec(path), VhFileModeRead), true);
        data->Open(VhFileModeRead);
        filterKey = PDFKeyFFilter();
        parmsKey = PDFKeyFDecodeParms();
        // The smart pointer drops its reference on return, so the caller gets one of its own.
        data->Retain();
        return data.Get();
    }
    const int64_t start = m_Position == -1 ? m_Source->Tell() : m_Position;
    // The window limits reading to the stream's own bytes: start 500 and length 80 cover offsets
    // 500 to 579 of the source.
    VhObjectPtr<VhStream> window(new VhSubStream(m_Source, start, length), true);
    const PDFStreamHooks hooks = PDFGetStreamHooks();
    PDFDoc* doc = m_CryptRef.GetDoc();
    // The data need decryption only if m_CryptRef names a document. Object and generation number
    // go along because PDF encryption may derive the key from them; without a cipher the plain
    // window is returned.
    if (doc)
    {
        const int32_t number = m_CryptRef.GetObjectNumber();
        const int32_t generation = m_CryptRef.GetGeneration();
        VhFilter* cipher = hooks.cipherFilter
                               ? hooks.cipherFilter(*doc, number, generation)
                               : doc->MakeCipherFilter(number, generation, true, false);
        if (cipher)
        {
            // Attach adopts a reference, and the smart pointer releases another; this one is for
            // the filter.
            window->Retain();
            cipher->Attach(window.Get(), true);
            return cipher;
        }
    }
    window->Retain();
    return window.Get();
}

VhStream* PDFStreamRecord::Open(int32_t mode, int32_t flags) const
{
    const PDFStreamHooks hooks = PDFGetStreamHooks();
    // A pixel file takes the place of the stream's own data, so it is looked up first, and neither
    // the filters nor the cipher are applied to it.
    if ((flags & PDFStreamAllowPixMap) != 0)
    {
        const PDFObj path = m_Dict.DictLookup(PDFKeyPixMap()).Fetch();
        if (path.GetType() == PDFObjString)
        {
            if (m_FromFile)
                VH_THROW_MSG(VhUndefProc, "A stream read from a PDF file names a pixel file");
            VhString text;
            path.GetString(text);
            VhStream* pixels = hooks.pixMapStream ? hooks.pixMapStream(text) : nullptr;
            if (!pixels) VH_THROW_MSG(VhUndefProc, "No image format reads the stream's pixel file");
            return pixels;
        }
    }
    const char* filterKey = nullptr;
    const char* parmsKey = nullptr;
    VhObjectPtr<VhStream> data(OpenData(filterKey, parmsKey), true);
    const PDFObj filter = m_Dict.DictLookup(filterKey).Fetch();
    // Without a filter, encoded and decoded data are the same, and either mode gets the data as
    // they are.
    if (filter.GetType() != PDFObjNull)
    {
        if (mode == PDFStreamDecoded && m_Encoded)
        {
            if (!hooks.decodeChain)
                VhThrowPDFError(PDFErrFilterNotAvailable,
                                "Filter not available: " + filter.ToDebugText());
            const PDFObj parms = m_Dict.DictLookup(parmsKey).Fetch();
            // The extra reference is for the decoding chain, as data releases its own on return.
            data->Retain();
            return hooks.decodeChain(data.Get(), filter, parms);
        }
        // The source holds plain data although a filter is named, so there are no encoded bytes to
        // hand out; WriteData produces them with the encoding chain.
        if (mode == PDFStreamEncoded && !m_Encoded) VH_THROW(VhUndefProc);
    }
    data->Retain();
    return data.Get();
}

void PDFStreamRecord::WriteData(VhStream& output, bool encode, int32_t flags) const
{
    // Keeps the output alive for the whole call, even while the encoding chain takes and drops
    // references to it.
    const VhObjectPtr<VhStream> keep(&output);
    if (encode && !m_Encoded)
    {
        const PDFObj filter = m_Dict.DictLookup(PDFKeyFilter()).Fetch();
        if (filter.GetType() != PDFObjNull)
        {
            const PDFStreamHooks hooks = PDFGetStreamHooks();
            if (!hooks.encodeChain)
                VhThrowPDFError(PDFErrFilterNotAvailable,
                                "Filter not available: " + filter.ToDebugText());
            output.Retain();
            const VhObjectPtr<VhStream> chain(hooks.encodeChain(&output, filter, m_Dict.Fetch()),
                                              true);
            if (!chain.Get())
                VhThrowPDFError(PDFErrFilterNotAvailable,
                                "Filter not available: " + filter.ToDebugText());
            // The source holds plain data in this branch, so Open adds no decoder, and the chain's
            // encoders get the bytes as they are.
            const VhObjectPtr<VhStream> data(Open(PDFStreamDecoded, flags), true);
            VhCopyStream(*data, *chain, 0, kChunkSize);
            // Every encoder down the chain emits its last bytes.
            if (auto* encoder = static_cast<VhFilter*>(chain->CastTo("VhFilter"))) encoder->Flush();
            return;
        }
    }
    const int32_t mode = encode == m_Encoded ? PDFStreamEncoded : PDFStreamDecoded;
    const VhObjectPtr<VhStream> data(Open(mode, flags), true);
    VhCopyStream(*data, output, 0, kChunkSize);
}
