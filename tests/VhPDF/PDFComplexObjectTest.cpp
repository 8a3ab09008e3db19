/*
 * Tests how a PDF stream object delivers its data: as a window on a source, raw, encoded or
 * decoded, decrypted, copied, or replaced by an outside file. Filters, ciphers and pixel files are
 * reached through process-wide hooks, for which InstallHooks sets hex filters and a path echo.
 * Several tests first check the error without hooks and then install them, and the fixture clears
 * them after each test. Streams made without a document are freed by hand at the end of their
 * test.
 */
#include "PDFComplexObject.h"
#include "PDFDoc.h"
#include "PDFError.h"
#include "PDFKeys.h"
#include "PDFObj.h"
#include "PDFStreamHooks.h"

#include "VhASCIIHexFilter.h"
#include "VhBuffer.h"
#include "VhIntern.h"
#include "VhObjectPtr.h"

#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Adopts the reference returned by OpenStream, so a call can be nested here without a release. It
// reads from the stream's current position, which lets a test read part of it first.
std::string PDFComplexObjectReadAll(VhStream* stream)
{
    const VhObjectPtr<VhStream> held(stream, true);
    VhBuffer out;
    VhCopyStream(*stream, out, 0, 7);
    return std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
}

std::string PDFComplexObjectWritten(const PDFObj& stream, bool encode, int32_t flags = 0)
{
    VhBuffer out;
    stream.WriteStreamData(&out, encode, flags);
    return std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
}

// A dictionary with the Length and, when given, the Filter.
PDFObj Dict(int32_t length, const char* filter = nullptr)
{
    PDFObj dict = PDFObj::NewDict();
    dict.DictSet(PDFKeyLength(), PDFObj::NewInt(length), true);
    if (filter) dict.DictSet(PDFKeyFilter(), PDFObj::NewName(VhTestKey(filter)), true);
    return dict;
}

PDFObj Stream(const std::string& bytes, int64_t position, bool encoded, const PDFObj& dict)
{
    // The buffer is handed over with true. The last two arguments are the creator value and
    // whether the bytes are copied at once; the window starts at position and is as long as the
    // dictionary's Length.
    return PDFObj::NewStream(new VhBuffer(bytes.data(), uint32_t(bytes.size())), true, position,
                             encoded, dict, -1, false);
}

// Hex stands in for the real filters: the hooks see the entries and hand back working chains.
VhStream* HexDecodeChain(VhStream* data, const PDFObj& filter, const PDFObj&)
{
    // held releases data on both ways out. Attach with false must therefore leave the decoder with
    // a reference of its own, and for another filter name the source is let go before null is
    // returned.
    const VhObjectPtr<VhStream> held(data, true);
    if (!filter.IsName(VhTestKey("ASCIIHexDecode"))) return nullptr;
    auto* decoder = new ASCIIHexDecode;
    decoder->Attach(data, false);
    return decoder;
}

VhStream* HexEncodeChain(VhStream* output, const PDFObj&, const PDFObj&)
{
    auto* encoder = new ASCIIHexEncode;
    // Here true passes the output reference on to the encoder, so no holder is needed.
    encoder->Attach(output, true);
    return encoder;
}

// Number and generation of the latest HexCipher call, kept for the decryption test to compare.
// TearDown does not reset them.
int32_t g_CipherNumber = 0;
int32_t g_CipherGeneration = 0;

// Hex decoding plays the part of decryption, so that a test can see from "616263>" turning into
// "abc" that the cipher was applied.
VhFilter* HexCipher(PDFDoc&, int32_t number, int32_t generation)
{
    g_CipherNumber = number;
    g_CipherGeneration = generation;
    return new ASCIIHexDecode;
}

// Returns the path's own characters as the pixel data, so no image file is needed and the test
// sees which path was passed.
VhStream* PathAsPixels(const VhString& path)
{
    if (path.IsEmpty()) return nullptr;
    return new VhBuffer(path.CStr(), uint32_t(path.Length()));
}

class PDFComplexObjectTest : public testing::Test
{
protected:
    // The hooks outlive a test object. If they stayed installed, tests that expect an error
    // without hooks would pass or fail depending on the order they run in.
    void TearDown() override { PDFSetStreamHooks(PDFStreamHooks()); }

    static void InstallHooks()
    {
        PDFStreamHooks hooks;
        hooks.decodeChain = HexDecodeChain;
        hooks.encodeChain = HexEncodeChain;
        hooks.cipherFilter = HexCipher;
        hooks.pixMapStream = PathAsPixels;
        PDFSetStreamHooks(hooks);
    }
};

} // namespace

TEST_F(PDFComplexObjectTest, ALengthOfMinusOneIsTheWholeSource)
{
    auto* source = new VhBuffer("whole source", 12);
    // Both the source's current offset and the position argument are 6, yet the result starts at
    // byte 0: with a Length of -1 neither one limits the data.
    source->Seek(6, VhSeekStart);
    PDFObj stream = PDFObj::NewStream(source, true, 6, false, Dict(-1), -1, false);
    EXPECT_EQ(PDFComplexObjectReadAll(stream.OpenStream(PDFStreamRaw, 0)), "whole source");
    stream.Free(true);
}

TEST_F(PDFComplexObjectTest, StreamsOfOneFileReadTheirOwnWindows)
{
    // "first" occupies bytes 5 to 9 and "second" bytes 11 to 16. The file is passed with false,
    // because two streams share it and the test keeps its own reference.
    const VhObjectPtr<VhBuffer> file(new VhBuffer("%PDF first|second|", 18), true);
    PDFObj first = PDFObj::NewStream(file.Get(), false, 5, true, Dict(5), -1, false);
    PDFObj second = PDFObj::NewStream(file.Get(), false, 11, true, Dict(6), -1, false);
    VhStream* a = first.OpenStream(PDFStreamRaw, 0);
    VhStream* b = second.OpenStream(PDFStreamRaw, 0);
    char byte = 0;
    a->Read(&byte, 1, nullptr);
    EXPECT_EQ(byte, 'f');
    // Reading b to its end between two reads of a must not move a, although both use the same
    // file. Each opened stream has to keep its own offset, so a goes on with "irst".
    EXPECT_EQ(PDFComplexObjectReadAll(b), "second");
    EXPECT_EQ(PDFComplexObjectReadAll(a), "irst");
    first.Free(true);
    second.Free(true);
}

// The Filter entry of an unencoded stream says how to write it, not how it is stored. Raw and
// decoded reads therefore both give the plain bytes, and opening it as encoded fails.
TEST_F(PDFComplexObjectTest, APlainStreamEncodesOnlyWhenWritten)
{
    PDFObj stream = Stream("abc", 0, false, Dict(3, "ASCIIHexDecode"));
    EXPECT_EQ(VhErrorCodeOf([&] { stream.OpenStream(PDFStreamEncoded, 0); }), VhUndefProc);
    EXPECT_EQ(PDFComplexObjectReadAll(stream.OpenStream(PDFStreamDecoded, 0)), "abc");
    EXPECT_EQ(PDFComplexObjectReadAll(stream.OpenStream(PDFStreamRaw, 0)), "abc");
    const VhError missing = VhErrorOf([&] { PDFComplexObjectWritten(stream, true); });
    EXPECT_EQ(missing.GetCode(), VhPDFErr);
    EXPECT_STREQ(missing.GetText(), "Filter not available: ASCIIHexDecode");
    InstallHooks();
    EXPECT_EQ(PDFComplexObjectWritten(stream, true), "616263>");
    stream.Free(true);
}

TEST_F(PDFComplexObjectTest, AnEncodedStreamDecodesThroughItsFilter)
{
    // Position 2 skips "xx" and the Length of 7 covers "616263>". Reading the encoded bytes needs
    // no hook, decoding does.
    PDFObj stream = Stream("xx616263>", 2, true, Dict(7, "ASCIIHexDecode"));
    EXPECT_EQ(PDFComplexObjectReadAll(stream.OpenStream(PDFStreamEncoded, 0)), "616263>");
    EXPECT_EQ(VhErrorCodeOf([&] { stream.OpenStream(PDFStreamDecoded, 0); }), VhPDFErr);
    InstallHooks();
    EXPECT_EQ(PDFComplexObjectReadAll(stream.OpenStream(PDFStreamDecoded, 0)), "abc");
    // Stored bytes already encoded go out unchanged; without encoding they go out decoded.
    EXPECT_EQ(PDFComplexObjectWritten(stream, true), "616263>");
    EXPECT_EQ(PDFComplexObjectWritten(stream, false), "abc");
    EXPECT_EQ(VhErrorCodeOf([&] { stream.WriteStreamData(nullptr, true, 0); }), VhPDFErr);
    stream.Free(true);
}

TEST_F(PDFComplexObjectTest, CopyingTakesTheBytesAtOnce)
{
    auto* source = new VhBuffer("0123456789", 10);
    source->Seek(8, VhSeekStart);
    const VhObjectPtr<VhBuffer> held(source, true);
    // Bytes 2 to 5 are copied during the call. The source must get its offset 8 back and no
    // reference to it may be kept, which the next two checks cover, and overwriting it afterwards
    // must not change the stream.
    PDFObj stream = PDFObj::NewStream(source, false, 2, false, Dict(4), 7, true);
    EXPECT_EQ(source->Tell(), 8);
    EXPECT_EQ(source->GetRefCount(), 1);
    source->Seek(0, VhSeekStart);
    source->Write("XXXXXXXXXX", 10, nullptr);
    EXPECT_EQ(PDFComplexObjectReadAll(stream.OpenStream(PDFStreamRaw, 0)), "2345");
    EXPECT_EQ(stream.GetStreamCreatorValue(), 7);
    EXPECT_FALSE(stream.IsStreamEncoded());
    stream.Free(true);
}

TEST_F(PDFComplexObjectTest, BadArgumentsLeaveNothingBehind)
{
    struct Row
    {
        const char* name;
        bool withSource;
        PDFObj dict;
        int32_t code;
        const char* text;
    };
    PDFObj owned = PDFObj::NewDict();
    PDFObj holder = PDFObj::NewArray(1);
    // Placing the dictionary in an array gives it an owner, so the third row can't attach it to a
    // stream as well.
    holder.ArrayAppend(owned);
    const Row rows[] = {
        {"dictionary of another type", true, PDFObj::NewInt(1), VhPDFErr, "pdfErrExpectedDict"},
        {"no source", false, PDFObj::NewDict(), VhArgErr, "VhArgErr"},
        {"dictionary placed elsewhere", true, owned, VhPDFErr, "pdfErrInvalidObj"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhStream* source = row.withSource ? new VhBuffer("abc", 3) : nullptr;
        const VhError error =
            VhErrorOf([&] { PDFObj::NewStream(source, true, 0, false, row.dict, -1, false); });
        EXPECT_EQ(error.GetCode(), row.code);
        EXPECT_STREQ(error.GetText(), row.text);
    }
    // The failed call did not take this dictionary, so it still has to be freed here. The other
    // one goes with holder.
    PDFObj fresh = rows[1].dict;
    fresh.Free(true);
    holder.Free(true);
}

// Creating a stream without Length succeeds; the error appears only when the stream is opened.
TEST_F(PDFComplexObjectTest, MissingLengthIsAnError)
{
    PDFObj stream = Stream("abc", 0, false, PDFObj::NewDict());
    EXPECT_STREQ(VhErrorOf([&] { stream.OpenStream(PDFStreamRaw, 0); }).GetText(),
                 "pdfErrExpectedNumber");
    stream.Free(true);
}

TEST_F(PDFComplexObjectTest, TheDocumentDecryptsThroughItsCipherFilter)
{
    InstallHooks();
    PDFDoc* doc = new PDFDoc;
    const PDFObj dict = doc->NewDict(false);
    dict.DictSet(PDFKeyLength(), PDFObj::NewInt(7), true);
    const PDFObj stream =
        doc->NewStream(true, new VhBuffer("616263>", 7), true, 0, true, dict, false, -1, false);
    EXPECT_EQ(PDFComplexObjectReadAll(stream.OpenStream(PDFStreamRaw, 0)), "616263>");
    // Until this reference is set, a raw read gives the stored bytes. Afterwards even a raw read
    // is decrypted, and the hook receives the object number and generation 3 from the reference.
    stream.SetStreamCryptRef(PDFObj::NewRef(stream.GetObjectNumber(), 3, doc));
    EXPECT_EQ(PDFComplexObjectReadAll(stream.OpenStream(PDFStreamRaw, 0)), "abc");
    EXPECT_EQ(g_CipherNumber, stream.GetObjectNumber());
    EXPECT_EQ(g_CipherGeneration, 3);
    // The dictionary and stream were made through the document, so this test does not free them
    // itself.
    doc->Release();
}

TEST_F(PDFComplexObjectTest, PixelFilesAreReadOnlyWhenAllowed)
{
    PDFObj dict = Dict(3);
    dict.DictSet(PDFKeyPixMap(), PDFObj::NewString("pixels.tif", -1), true);
    PDFObj stream = Stream("abc", 0, false, dict);
    EXPECT_EQ(PDFComplexObjectReadAll(stream.OpenStream(PDFStreamRaw, 0)), "abc");
    // The PixMap entry takes effect only with this flag, and then the hook is required. Without
    // the flag the entry is ignored and the stored "abc" is read.
    EXPECT_EQ(VhErrorCodeOf([&] { stream.OpenStream(PDFStreamRaw, PDFStreamAllowPixMap); }),
              VhUndefProc);
    InstallHooks();
    // All ten characters arrive although Length is 3, so Length does not cut data from a pixel
    // file.
    EXPECT_EQ(PDFComplexObjectReadAll(stream.OpenStream(PDFStreamDecoded, PDFStreamAllowPixMap)),
              "pixels.tif");
    EXPECT_EQ(PDFComplexObjectWritten(stream, true, PDFStreamAllowPixMap), "pixels.tif");
    stream.Free(true);
}

TEST_F(PDFComplexObjectTest, AnExternalFileIsTheData)
{
    const auto path = VhTestFolder() / "external.bin";
    VhWriteTestFile(path, "outside");
    // The Length of 0 describes the inner data and must not limit the outside file.
    PDFObj dict = Dict(0);
    dict.DictSet(PDFKeyF(), PDFObj::NewString(path.string().c_str(), -1), true);
    PDFObj stream = Stream("inside", 0, false, dict);
    EXPECT_EQ(PDFComplexObjectReadAll(stream.OpenStream(PDFStreamDecoded, 0)), "outside");
    // Changing the dictionary after the stream was made affects the next OpenStream, since the
    // file name is looked up at that time. A missing file must raise an error and not fall back to
    // "inside".
    dict.DictSet(PDFKeyF(), PDFObj::NewString((path.string() + ".missing").c_str(), -1), true);
    EXPECT_NE(VhErrorCodeOf([&] { stream.OpenStream(PDFStreamDecoded, 0); }), 0);
    stream.Free(true);
}
