/*
 * Checks FlateEncode and FlateDecode against zlib-flate in both directions: what one side packs,
 * the other must unpack. The data goes through in pieces of very different sizes, since both
 * classes keep state between calls. The remaining tests cover the edges: bytes after the end of
 * the zlib stream, empty, cut and damaged input, and an encoder with nothing to write to.
 */
#include "PDFFilterTestTools.h"
#include "PDFFlateFilter.h"

#include <gtest/gtest.h>

namespace
{

// Text that compresses well, then bytes that do not, so both deflate paths are taken.
std::string Plain()
{
    // The lines repeat after 37 numbers and give 44187 bytes, so with the noise the text has
    // 84187. The largest steps used below exceed that and move it in one call.
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text += "Stream line " + std::to_string(i % 37) + "\n";
    // A fixed seed gives the same bytes on each run. The top byte of the state is taken because
    // the low bits of such a generator repeat after short periods.
    uint32_t state = 12345;
    for (int i = 0; i < 40000; ++i)
    {
        state = state * 1103515245u + 12345u;
        text += char(state >> 24);
    }
    return text;
}

std::string PDFFlateFilterCompress(const std::string& plain)
{
    PDFWriteTestFile("plain", plain);
    PDFRunTool("zlib-flate -compress < plain > packed");
    return PDFTestFile("packed");
}

std::string Encode(const std::string& plain, uint32_t step)
{
    const VhObjectPtr<VhBuffer> out(new VhBuffer(), true);
    const VhObjectPtr<FlateEncode> encoder(new FlateEncode(), true);
    encoder->Attach(out.Get(), false);
    // The last piece is cut to what is left, so no write reads past the end of plain.
    for (size_t at = 0; at < plain.size(); at += step)
        encoder->Write(plain.data() + at, uint32_t(std::min<size_t>(step, plain.size() - at)),
                       nullptr);
    // Deflate holds input back while it looks for matches, so the buffer is complete only after
    // the flush.
    encoder->Flush();
    return std::string(reinterpret_cast<const char*>(out->GetData()), out->GetSize());
}

} // namespace

TEST(PDFFlateFilterTest, EncodedDataInflatesWithZlibFlate)
{
    const std::string plain = Plain();
    // One byte at a time, 85 pieces of up to 1000 bytes, and everything at once.
    for (const uint32_t step : {1u, 1000u, 200000u})
    {
        SCOPED_TRACE(step);
        PDFWriteTestFile("ours", Encode(plain, step));
        PDFRunTool("zlib-flate -uncompress < ours > back");
        EXPECT_TRUE(PDFTestFile("back") == plain);
    }
}

TEST(PDFFlateFilterTest, ZlibFlateDataDecodesInAnyReadSize)
{
    const std::string plain = Plain();
    const std::string packed = PDFFlateFilterCompress(plain);
    for (const uint32_t step : {1u, 997u, 300000u})
    {
        SCOPED_TRACE(step);
        // A decoder is used up by one pass, so each read size gets a new one.
        auto* decoder = new FlateDecode();
        const VhObjectPtr<FlateDecode> held(decoder, true);
        decoder->Attach(PDFBufferOf(packed), true);
        EXPECT_TRUE(PDFReadAll(*decoder, step) == plain);
    }
}

TEST(PDFFlateFilterTest, EndsAtTheZlibStreamAndSingleByteReadsLeaveWhatFollows)
{
    const std::string plain = "some plain text, some plain text, some plain text";
    const std::string packed = PDFFlateFilterCompress(plain);
    for (const bool single : {false, true})
    {
        SCOPED_TRACE(single);
        // The nine bytes of "endstream" stand for whatever follows the data in a file; they must
        // not show up in the output. The buffer is attached without giving it away, so its
        // position can still be asked for.
        const VhObjectPtr<VhBuffer> data(PDFBufferOf(packed + "endstream"), true);
        const VhObjectPtr<FlateDecode> decoder(new FlateDecode(), true);
        decoder->SetSingleByteReads(single);
        decoder->Attach(data.Get(), false);
        EXPECT_EQ(PDFReadAll(*decoder), plain);
        // Without single-byte reads the decoder may have fetched bytes beyond the end of its data,
        // so the position is checked only in this mode.
        if (single) { EXPECT_EQ(data->Tell(), int64_t(packed.size())); }
    }
}

TEST(PDFFlateFilterTest, EmptyAndTruncatedDataEndQuietlyAndBadDataThrows)
{
    const std::string plain = Plain();
    const std::string packed = PDFFlateFilterCompress(plain);
    EXPECT_EQ(PDFDecodeWith(new FlateDecode(), ""), "");
    // Cut data is no error: what could be decoded is delivered, and it must be a true beginning of
    // the plain text.
    const std::string half = PDFDecodeWith(new FlateDecode(), packed.substr(0, packed.size() / 2));
    EXPECT_GT(half.size(), 0u);
    EXPECT_TRUE(plain.compare(0, half.size(), half) == 0);
    std::string broken = packed;
    // The low four bits of the first zlib byte name the compression method. Here they become 2,
    // while deflate is 8, so the header is refused.
    broken[0] = 0x12;
    EXPECT_EQ(VhErrorCodeOf([&] { PDFDecodeWith(new FlateDecode(), broken); }), VhGeneralErr);
}

TEST(PDFFlateFilterTest, EncoderWithoutInnerStreamIsAnArgumentError)
{
    const VhObjectPtr<FlateEncode> encoder(new FlateEncode(), true);
    EXPECT_EQ(VhErrorCodeOf([&] { encoder->Write("x", 1, nullptr); }), VhArgErr);
    EXPECT_EQ(VhErrorCodeOf([&] { encoder->Flush(); }), VhArgErr);
    // After a detach the encoder must be back in the state of one that never had an inner stream,
    // and refuse to write in the same way.
    encoder->Attach(new VhBuffer(), true);
    encoder->Detach();
    EXPECT_EQ(VhErrorCodeOf([&] { encoder->Write("x", 1, nullptr); }), VhArgErr);
}
