/*
 * Covers the helper functions that work on a stream from outside: typed integers in both byte
 * orders, Pascal and Unicode strings, text output, printf and stream copying. Most tests write to
 * or read from a VhBuffer and compare raw bytes, so they fix the stored format and not just the
 * round trip. The must-read flag recurs throughout: with it, missing data throws VhFormatErr;
 * without it, a reader makes do with what is there. PieceStream stands in as a source that
 * delivers less than asked.
 */
#include "VhBuffer.h"
#include "VhError.h"
#include "VhStream.h"

#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
VhBuffer* MakeBuffer(const std::vector<uint8_t>& bytes)
{
    return new VhBuffer(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// Copies the bytes out, so the result stays valid whatever happens to the buffer later.
std::vector<uint8_t> Content(VhBuffer& buffer)
{
    uint32_t size = 0;
    const uint8_t* data = buffer.GetData(&size);
    return std::vector<uint8_t>(data, data + size);
}

// Delivers its bytes in pieces of at most `piece` and counts the reads.
class PieceStream : public VhStreamImplemented
{
public:
    // The piece limit imitates a source such as a pipe, where a short read does not mean the data
    // is over.
    PieceStream(std::vector<uint8_t> bytes, uint32_t piece)
        : m_Bytes(std::move(bytes)), m_Piece(piece)
    {
    }
    void Read(void* buffer, uint32_t count, uint32_t* countRead) override
    {
        ++reads;
        asked.push_back(count);
        // The smallest of the request, the piece limit and the bytes left wins. As m_Pos never
        // passes the end, the subtraction cannot wrap, and a read at the end delivers 0 bytes.
        uint32_t n = std::min<uint32_t>({count, m_Piece, uint32_t(m_Bytes.size() - m_Pos)});
        std::memcpy(buffer, m_Bytes.data() + m_Pos, n);
        m_Pos += n;
        if (countRead) *countRead = n;
    }
    int reads = 0;
    // Sizes requested by the caller, before they are cut, so a test can check how much was asked
    // for.
    std::vector<uint32_t> asked;

private:
    std::vector<uint8_t> m_Bytes;
    uint32_t m_Piece;
    size_t m_Pos = 0;
};
} // namespace

TEST(VhStreamTest, ClassQueries)
{
    VhBuffer buffer;
    EXPECT_NE(buffer.CastTo("VhBuffer"), nullptr);
    EXPECT_NE(buffer.CastTo("VhStream"), nullptr);
    EXPECT_NE(buffer.CastTo("VhObject"), nullptr);
    EXPECT_EQ(buffer.CastTo("VhFile"), nullptr);
    EXPECT_STREQ(buffer.GetDescription().CStr(), "VhStream");
}

TEST(VhStreamTest, TypedValuesInBothByteOrders)
{
    struct Row
    {
        const char* name;
        int width;
        int32_t byteOrder;
        uint64_t value;
        std::vector<uint8_t> bytes;
    };
    // Byte order 0 puts the high byte first and 1 the low byte first, so 0x0102 is stored as 01 02
    // or 02 01. Rows with the high bit set catch sign extension.
    const Row rows[] = {
        {"16 big", 16, 0, 0x0102, {0x01, 0x02}},
        {"16 little", 16, 1, 0x0102, {0x02, 0x01}},
        {"16 high bit big", 16, 0, 0xFFFE, {0xFF, 0xFE}},
        {"32 big", 32, 0, 0x00000102, {0x00, 0x00, 0x01, 0x02}},
        {"32 little", 32, 1, 0x02010000, {0x00, 0x00, 0x01, 0x02}},
        {"32 high bit little", 32, 1, 0x80000001, {0x01, 0x00, 0x00, 0x80}},
        {"64 big", 64, 0, 0x0102030405060708ull, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"64 little", 64, 1, 0x0807060504030201ull, {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhBuffer written;
        if (row.width == 16)
            VhStreamWriteInt16(written, static_cast<uint32_t>(row.value), row.byteOrder);
        else if (row.width == 32)
            VhStreamWriteInt32(written, static_cast<uint32_t>(row.value), row.byteOrder);
        else
            VhStreamWriteInt64(written, row.value, row.byteOrder);
        EXPECT_EQ(Content(written), row.bytes);

        VhBuffer* source = MakeBuffer(row.bytes);
        // Being 64 bits wide, this exposes a sign-extended result: 0xFFFE would come back as
        // 0xFFFFFFFFFFFFFFFE.
        uint64_t read = 0;
        if (row.width == 16)
            read = VhStreamReadInt16(*source, true, row.byteOrder);
        else if (row.width == 32)
            read = VhStreamReadInt32(*source, true, row.byteOrder);
        else
            read = VhStreamReadInt64(*source, true, row.byteOrder);
        EXPECT_EQ(read, row.value);
        // A reader must consume exactly its own width, or the next value in a stream would be read
        // from the wrong place.
        EXPECT_EQ(source->Tell(), static_cast<int64_t>(row.bytes.size()));
        source->Release();
    }
}

TEST(VhStreamTest, WritersKeepLowBitsAndSixteenBitReadsAreZeroExtended)
{
    VhBuffer buffer;
    // Values too wide are cut, not refused: 0x1234 leaves 0x34, and 0xABCDEF01 leaves EF 01.
    VhStreamWriteByte(buffer, 0x1234);
    VhStreamWriteInt16(buffer, 0xABCDEF01u, 0);
    EXPECT_EQ(Content(buffer), (std::vector<uint8_t>{0x34, 0xEF, 0x01}));
    buffer.Seek(1, VhSeekStart);
    // Position 1 skips the single byte. The result is 61185; sign extension would give -4351.
    const int32_t widened = VhStreamReadInt16(buffer, true, 0);
    EXPECT_EQ(widened, 0xEF01);
}

TEST(VhStreamTest, ShortReadsGiveZeroFilledValuesOrFormatErr)
{
    VhBuffer* source = MakeBuffer({0x12, 0x34});
    // The two bytes present fill the high half and the missing ones count as zero. This read uses
    // up the source, so the next ones find nothing and give 0.
    EXPECT_EQ(VhStreamReadInt32(*source, false, 0), 0x12340000u);
    EXPECT_EQ(VhStreamReadInt32(*source, false, 0), 0u);
    EXPECT_EQ(VhStreamReadByte(*source, false), 0);
    source->Seek(0, VhSeekStart);
    EXPECT_EQ(VhErrorCodeOf([&] { VhStreamReadInt32(*source, true, 0); }), VhFormatErr);
    source->Seek(1, VhSeekStart);
    // From position 1 a single byte is left for a value of eight.
    EXPECT_EQ(VhErrorCodeOf([&] { VhStreamReadInt64(*source, true, 1); }), VhFormatErr);
    source->Seek(2, VhSeekStart);
    EXPECT_EQ(VhErrorCodeOf([&] { VhStreamReadByte(*source, true); }), VhFormatErr);

    uint8_t block[4] = {9, 9, 9, 9};
    source->Seek(0, VhSeekStart);
    // Without the flag the return value is the only hint of a short block: 2 of 4 bytes arrived.
    EXPECT_EQ(VhStreamReadBlock(*source, 4, block, false), 2u);
    source->Seek(0, VhSeekStart);
    EXPECT_EQ(VhErrorCodeOf([&] { VhStreamReadBlock(*source, 4, block, true); }), VhFormatErr);
    source->Release();
}

TEST(VhStreamTest, PascalStrings)
{
    std::string text(300, 'x');
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char>('a' + i % 26);
    VhBuffer buffer;
    VhStreamWritePascalString(buffer, VhString(text.c_str()));
    // 300 modulo 256: the length byte 44 and the first 44 bytes.
    ASSERT_EQ(buffer.GetSize(), 45u);
    EXPECT_EQ(*buffer.GetByteAt(0), 44);
    EXPECT_EQ(std::memcmp(buffer.GetData() + 1, text.data(), 44), 0);

    buffer.Seek(0, VhSeekStart);
    const VhString back = VhStreamReadPascalString(buffer, true);
    EXPECT_EQ(back.Length(), 44);
    EXPECT_EQ(std::string(back.CStr()), text.substr(0, 44));

    // A truncated string keeps its announced length without the must-read flag.
    VhBuffer* truncated = MakeBuffer({5, 'a', 'b'});
    const VhString partial = VhStreamReadPascalString(*truncated, false);
    EXPECT_EQ(partial.Length(), 5);
    // The comparison stops at the first zero, so the missing bytes after ab read as zero although
    // the length says 5.
    EXPECT_STREQ(partial.CStr(), "ab");
    truncated->Seek(0, VhSeekStart);
    EXPECT_EQ(VhErrorCodeOf([&] { VhStreamReadPascalString(*truncated, true); }), VhFormatErr);
    truncated->Release();
}

TEST(VhStreamTest, UnicodeStringLayout)
{
    struct Row
    {
        const char* name;
        const char* text;
        bool terminator;
        std::vector<uint8_t> bytes;
    };
    // A four-byte count, high byte first, precedes UTF-16 units in the same order. The count is in
    // units, not characters: the terminator adds one, so AB gives 3, and a character beyond the
    // basic plane takes a surrogate pair, so U+1F3A8 becomes D83C DFA8 and counts as 2.
    const Row rows[] = {
        {"ascii", "AB", false, {0, 0, 0, 2, 0, 'A', 0, 'B'}},
        {"terminated", "AB", true, {0, 0, 0, 3, 0, 'A', 0, 'B', 0, 0}},
        {"empty", "", false, {0, 0, 0, 0}},
        {"empty terminated", "", true, {0, 0, 0, 1, 0, 0}},
        {"latin and euro", "\xC3\xA9\xE2\x82\xAC", false, {0, 0, 0, 2, 0x00, 0xE9, 0x20, 0xAC}},
        {"beyond the basic plane", "\xF0\x9F\x8E\xA8", false, {0, 0, 0, 2, 0xD8, 0x3C, 0xDF, 0xA8}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhBuffer buffer;
        VhStreamWriteUnicodeString(buffer, VhString(row.text), row.terminator);
        EXPECT_EQ(Content(buffer), row.bytes);
        buffer.Seek(0, VhSeekStart);
        // The terminator is dropped again on reading, so both forms give back the same text.
        EXPECT_STREQ(VhStreamReadUnicodeString(buffer, true).CStr(), row.text);
    }
}

TEST(VhStreamTest, UnicodeStringZerosAndDamage)
{
    struct Row
    {
        const char* name;
        std::vector<uint8_t> bytes;
        bool mustRead;
        const char* text;
        int32_t code;
    };
    // A lenient read keeps whole units and drops half a one: of 4 announced, A, B and a single
    // byte give AB. The count itself is also checked: 0xFFFFFFF0 is refused even leniently, while
    // 0x20000000 is accepted and yields the one unit present.
    const Row rows[] = {
        {"inner zeros become blanks, trailing ones go",
         {0, 0, 0, 5, 0, 'A', 0, 0, 0, 'B', 0, 0, 0, 0},
         true,
         "A B",
         0},
        {"count 0", {0, 0, 0, 0, 0, 'A'}, true, "", 0},
        {"truncated units, lenient", {0, 0, 0, 4, 0, 'A', 0, 'B', 0}, false, "AB", 0},
        {"truncated units, strict", {0, 0, 0, 4, 0, 'A', 0, 'B'}, true, "", VhFormatErr},
        {"truncated count", {0, 0}, true, "", VhFormatErr},
        {"huge count, lenient", {0xFF, 0xFF, 0xFF, 0xF0, 0, 'Z'}, false, "", VhFormatErr},
        {"huge count within range", {0x20, 0, 0, 0, 0, 'Z'}, false, "Z", 0},
        {"huge count within range, strict", {0x20, 0, 0, 0, 0, 'Z'}, true, "", VhFormatErr},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhBuffer* source = MakeBuffer(row.bytes);
        VhString text;
        EXPECT_EQ(VhErrorCodeOf([&] { text = VhStreamReadUnicodeString(*source, row.mustRead); }),
                  row.code);
        // After a throw the assignment never took place, so the text is compared only for rows
        // that succeed.
        if (row.code == 0)
        {
            EXPECT_STREQ(text.CStr(), row.text);
        }
        source->Release();
    }
}

TEST(VhStreamTest, TextOutputChains)
{
    VhBuffer buffer;
    // The product has type long long, which selects the output for wide integers. Nothing is put
    // between the items, so -12 runs straight into the next digits.
    buffer << VhString("a") << "bc" << -12 << static_cast<long long>(1) * 1234567890123LL;
    const VhString text = buffer.ToString();
    EXPECT_EQ(std::string(text.CStr(), static_cast<size_t>(text.Length())), "abc-121234567890123");
}

TEST(VhStreamTest, CopyStreamCountsAndChunks)
{
    std::vector<uint8_t> source(10000);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<uint8_t>(i * 7);
    struct Row
    {
        const char* name;
        int64_t count;
        uint32_t piece;
        size_t copied;
        int reads;
    };
    // With a chunk of 4096, 10000 bytes arrive as 4096, 4096 and 1808, and the short third read
    // ends an open copy. A count of 5000 asks for 4096 and then 904. A count of 20000 goes on
    // after the short read and needs a fourth, empty one to stop.
    const Row rows[] = {
        {"count 0 copies all in three reads", 0, 100000, 10000, 3},
        {"negative count copies all", -1, 100000, 10000, 3},
        {"count 5000 copies exactly 5000", 5000, 100000, 5000, 2},
        {"count beyond the source stops when it runs dry", 20000, 100000, 10000, 4},
        // A source that delivers less than asked ends a count-0 copy.
        {"short pieces end an open copy", 0, 1000, 1000, 1},
        {"short pieces keep a counted copy going", 3000, 1000, 3000, 3},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        PieceStream input(source, row.piece);
        VhBuffer output;
        VhCopyStream(input, output, row.count, 4096);
        EXPECT_EQ(output.GetSize(), row.copied);
        EXPECT_EQ(input.reads, row.reads);
        EXPECT_EQ(std::memcmp(output.GetData(), source.data(), row.copied), 0);
        // No request may exceed the chunk size, which bounds the memory a copy needs.
        for (uint32_t asked : input.asked)
            EXPECT_LE(asked, 4096u);
    }
    PieceStream input(source, 100);
    VhBuffer output;
    // A chunk of 0 could never move a byte, so it is refused before copying.
    EXPECT_EQ(VhErrorCodeOf([&] { VhCopyStream(input, output, 0, 0); }), VhArgErr);
}

TEST(VhStreamTest, ImplementedDefaults)
{
    // A subclass has to override only what it supports, as PieceStream does with Read; the other
    // calls throw VhUndefProc.
    VhStreamImplemented stream;
    uint8_t byte = 0;
    EXPECT_EQ(VhErrorCodeOf([&] { stream.Read(&byte, 1, nullptr); }), VhUndefProc);
    EXPECT_EQ(VhErrorCodeOf([&] { stream.Write(&byte, 1, nullptr); }), VhUndefProc);
    EXPECT_EQ(VhErrorCodeOf([&] { stream.Seek(0, 0); }), VhUndefProc);
    EXPECT_EQ(VhErrorCodeOf([&] { stream.Tell(); }), VhUndefProc);
    EXPECT_FALSE(stream.CanSeek());
    EXPECT_STREQ(stream.GetDescription().CStr(), "VhStream");
}

TEST(VhStreamTest, PrintfWritesCLocaleTextOfAtMost4094Characters)
{
    // A null stream is accepted and the call does nothing.
    VhStreamPrintf(nullptr, "%d", 1);
    VhBuffer buffer;
    VhStreamPrintf(&buffer, "%d 0 obj %.2f", 12, 0.5);
    EXPECT_EQ(buffer.ToString(), VhString("12 0 obj 0.50"));
    VhBuffer longer;
    // Longer text is cut without an error: 5000 characters leave 4094.
    VhStreamPrintf(&longer, "%s", std::string(5000, 'x').c_str());
    EXPECT_EQ(longer.GetSize(), 4094u);
}
