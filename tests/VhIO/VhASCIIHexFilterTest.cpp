#include "VhASCIIHexFilter.h"
#include "VhBuffer.h"
#include "VhError.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

namespace fs = std::filesystem;

namespace
{
// Paths come from the test's own temporary folder and hold no quote.
std::string Tool(const std::string& command, const std::string& input)
{
    const fs::path in = VhTestFolder() / "in.bin";
    const fs::path out = VhTestFolder() / "out.bin";
    VhWriteTestFile(in, input);
    fs::remove(out);
    const std::string line = command + " '" + in.string() + "' > '" + out.string() + "'";
    EXPECT_EQ(std::system(line.c_str()), 0) << line;
    return VhReadTestFile(out);
}

std::string ASCIIHexFilterEncode(const std::string& plain)
{
    auto* sink = new VhBuffer;
    ASCIIHexEncode encoder;
    encoder.Attach(sink, true);
    uint32_t written = 0;
    encoder.Write(plain.data(), uint32_t(plain.size()), &written);
    EXPECT_EQ(written, plain.size());
    encoder.Flush();
    const VhString text = sink->ToString();
    return std::string(text.CStr(), size_t(text.Length()));
}

// Decodes in reads of `chunk` bytes until a read delivers nothing.
std::string ASCIIHexFilterDecode(const std::string& coded, uint32_t chunk = 7)
{
    ASCIIHexDecode decoder;
    decoder.Attach(new VhBuffer(coded.data(), uint32_t(coded.size())), true);
    std::string out;
    std::string buffer(chunk, '\0');
    for (;;)
    {
        uint32_t got = 0;
        decoder.Read(buffer.data(), chunk, &got);
        if (got == 0) return out;
        out.append(buffer.data(), got);
    }
}

std::string ASCIIHexFilterRandomBytes(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::string bytes(n, '\0');
    for (char& c : bytes)
        c = char(rng() & 0xFF);
    return bytes;
}

// Takes at most `room` bytes in total.
class TightStream : public VhBuffer
{
public:
    explicit TightStream(uint32_t room) : m_Room(room) {}
    void Write(const void* buffer, uint32_t count, uint32_t* countWritten) override
    {
        const uint32_t n = count < m_Room ? count : m_Room;
        m_Room -= n;
        VhBuffer::Write(buffer, n, countWritten);
    }

private:
    uint32_t m_Room;
};
} // namespace

TEST(VhASCIIHexFilterTest, EncodedLayout)
{
    EXPECT_EQ(ASCIIHexFilterEncode(std::string("\x00\xFF\x0A", 3)), "00ff0a>");
    EXPECT_EQ(ASCIIHexFilterEncode(""), ">");
    const std::string coded = ASCIIHexFilterEncode(std::string(41, 'A'));
    std::string expected;
    for (int i = 0; i < 40; ++i)
        expected += "41";
    expected += "\n41>";
    EXPECT_EQ(coded, expected);
}

TEST(VhASCIIHexFilterTest, OutputDecodesWithXxd)
{
    for (size_t size : {size_t(1), size_t(40), size_t(41), size_t(1000)})
    {
        SCOPED_TRACE(size);
        const std::string plain = ASCIIHexFilterRandomBytes(size, unsigned(size));
        std::string coded = ASCIIHexFilterEncode(plain);
        ASSERT_EQ(coded.back(), '>');
        coded.pop_back();
        EXPECT_EQ(Tool("xxd -r -p", coded), plain);
    }
}

TEST(VhASCIIHexFilterTest, DecodesXxdOutput)
{
    const std::string plain = ASCIIHexFilterRandomBytes(777, 3);
    EXPECT_EQ(ASCIIHexFilterDecode(Tool("xxd -p", plain) + ">"), plain);
    EXPECT_EQ(ASCIIHexFilterDecode(Tool("xxd -p -u", plain) + ">", 1000), plain);
    EXPECT_EQ(ASCIIHexFilterDecode(ASCIIHexFilterEncode(plain), 1), plain);
}

TEST(VhASCIIHexFilterTest, DecodingEdgeCases)
{
    struct Row
    {
        const char* name;
        std::string coded;
        std::string plain;
    };
    const Row rows[] = {
        {"two digits", "41>", "A"},
        {"odd final digit", "4>", "\x40"},
        {"empty", ">", ""},
        {"blanks everywhere", std::string("\t4\n\f1\r \0 42>", 12), "AB"},
        {"upper and lower case", "aAfF09>", std::string("\xAA\xFF\x09", 3)},
        {"data after the end marker", "41>zz", "A"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ASCIIHexFilterDecode(row.coded), row.plain);
    }
}

TEST(VhASCIIHexFilterTest, BadInputThrowsEOFReached)
{
    struct Row
    {
        const char* name;
        std::string coded;
        size_t before;
    };
    const Row rows[] = {
        {"bad second digit", "4G>", 0},
        {"bad first digit", "41x1>", 1},
        {"odd digit at the end of the input", "414", 1},
        {"no end marker", "4142", 2},
        {"empty input", "", 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        ASCIIHexDecode decoder;
        decoder.Attach(new VhBuffer(row.coded.data(), uint32_t(row.coded.size())), true);
        std::string out;
        int32_t code = 0;
        for (int i = 0; i < 10 && code == 0; ++i)
            code = VhErrorCodeOf(
                [&]
                {
                    char byte = 0;
                    uint32_t got = 0;
                    decoder.Read(&byte, 1, &got);
                    out.append(&byte, got);
                });
        EXPECT_EQ(code, VhEOFReached);
        EXPECT_EQ(out.size(), row.before);
        // The decoder stays failed.
        char byte = 0;
        EXPECT_EQ(VhErrorCodeOf([&] { decoder.Read(&byte, 1, nullptr); }), VhEOFReached);
    }
}

TEST(VhASCIIHexFilterTest, MissingInnerStreamAndWrongDirection)
{
    ASCIIHexEncode encoder;
    ASCIIHexDecode decoder;
    char byte = 0;
    EXPECT_EQ(VhErrorCodeOf([&] { encoder.Write(&byte, 1, nullptr); }), VhPtrInvalid);
    EXPECT_EQ(VhErrorCodeOf([&] { decoder.Read(&byte, 1, nullptr); }), VhPtrInvalid);
    encoder.Attach(new VhBuffer, true);
    decoder.Attach(new VhBuffer("41>", 3), true);
    EXPECT_EQ(VhErrorCodeOf([&] { encoder.Read(&byte, 1, nullptr); }), VhUndefProc);
    EXPECT_EQ(VhErrorCodeOf([&] { decoder.Write(&byte, 1, nullptr); }), VhUndefProc);
    EXPECT_NE(encoder.CastTo("ASCIIHexEncode"), nullptr);
    EXPECT_NE(decoder.CastTo("ASCIIHexDecode"), nullptr);
    EXPECT_NE(decoder.CastTo("VhFilter"), nullptr);
}

TEST(VhASCIIHexFilterTest, ShortInnerWriteStopsTheEncoder)
{
    auto* tight = new TightStream(5);
    ASCIIHexEncode encoder;
    encoder.Attach(tight, true);
    uint32_t written = 0;
    encoder.Write("ABCD", 4, &written);
    EXPECT_EQ(written, 2u);
}

TEST(VhASCIIHexFilterTest, DecodesRandomGarbageWithoutHarm)
{
    std::mt19937 rng(4);
    const std::string alphabet = "0123456789abcdefABCDEFxG> \n\t";
    for (int round = 0; round < 300; ++round)
    {
        std::string garbage(rng() % 40, '\0');
        for (char& c : garbage)
            c = alphabet[rng() % alphabet.size()];
        ASCIIHexDecode decoder;
        decoder.Attach(new VhBuffer(garbage.data(), uint32_t(garbage.size())), true);
        const int32_t code = VhErrorCodeOf(
            [&]
            {
                char bytes[7];
                for (int i = 0; i < 20; ++i)
                    decoder.Read(bytes, 1 + rng() % 7, nullptr);
            });
        EXPECT_TRUE(code == 0 || code == VhEOFReached) << code;
    }
}
