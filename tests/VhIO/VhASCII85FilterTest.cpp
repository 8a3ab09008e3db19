#include "VhASCII85Filter.h"
#include "VhBuffer.h"
#include "VhError.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// Runs a fixed Python snippet once over files of the test's own temporary folder: each input file
// is followed by its output file on the command line.
std::vector<std::string> Python(const char* snippet, const std::vector<std::string>& inputs)
{
    std::string line = std::string("python3 -c \"") + snippet + "\"";
    std::vector<fs::path> outs;
    for (size_t i = 0; i < inputs.size(); ++i)
    {
        const fs::path in = VhTestFolder() / ("in" + std::to_string(i));
        outs.push_back(VhTestFolder() / ("out" + std::to_string(i)));
        VhWriteTestFile(in, inputs[i]);
        fs::remove(outs.back());
        line += " '" + in.string() + "' '" + outs.back().string() + "'";
    }
    EXPECT_EQ(std::system(line.c_str()), 0) << line;
    std::vector<std::string> results;
    for (const fs::path& out : outs)
        results.push_back(VhReadTestFile(out));
    return results;
}

constexpr const char* A85Decode =
    "import base64,sys; a=sys.argv[1:]; "
    "[open(o,'wb').write(base64.a85decode(open(i,'rb').read(), adobe=True)) "
    "for i,o in zip(a[::2],a[1::2])]";
constexpr const char* A85Encode =
    "import base64,sys; a=sys.argv[1:]; "
    "[open(o,'wb').write(base64.a85encode(open(i,'rb').read(), adobe=True, wrapcol=72)) "
    "for i,o in zip(a[::2],a[1::2])]";

std::string ASCII85FilterEncode(const std::string& plain, size_t piece = 0)
{
    auto* sink = new VhBuffer;
    ASCII85Encode encoder;
    encoder.Attach(sink, true);
    if (piece == 0) piece = plain.size() ? plain.size() : 1;
    for (size_t at = 0; at < plain.size(); at += piece)
    {
        const size_t n = std::min(piece, plain.size() - at);
        uint32_t written = 0;
        encoder.Write(plain.data() + at, uint32_t(n), &written);
        EXPECT_EQ(written, n);
    }
    encoder.Flush();
    const VhString text = sink->ToString();
    return std::string(text.CStr(), size_t(text.Length()));
}

std::string ASCII85FilterDecode(const std::string& coded, uint32_t chunk = 5)
{
    ASCII85Decode decoder;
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

std::string ASCII85FilterRandomBytes(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::string bytes(n, '\0');
    for (char& c : bytes)
        c = char(rng() & 0xFF);
    // Some zero groups so that 'z' appears.
    for (size_t i = 0; i + 8 <= n; i += 97)
        bytes.replace(i, 8, 8, '\0');
    return bytes;
}
} // namespace

TEST(VhASCII85FilterTest, EncodedLayout)
{
    // Sixteen groups of 01 01 01 01: one full line of 80 columns.
    const auto OnesLine = []
    {
        std::string line;
        for (int i = 0; i < 16; ++i)
            line += "!<E3%";
        return line;
    };
    struct Row
    {
        const char* name;
        std::string plain;
        std::string coded;
    };
    const Row rows[] = {
        {"zero group", std::string(4, '\0'), "z~>"},
        {"one zero byte", std::string(1, '\0'), "!!~>"},
        {"partial zero group is never z", std::string(3, '\0'), "!!!!~>"},
        {"empty", "", "~>"},
        {"full group", "\xFF\xFF\xFF\xFF", "s8W-!~>"},
        {"sixteen groups fill a line", std::string(64, '\x01'), OnesLine() + "~>"},
        {"the seventeenth group starts a new line", std::string(68, '\x01'),
         OnesLine() + "\n!<E3%~>"},
        {"partial group after a full line does not wrap", std::string(65, '\x01'),
         OnesLine() + "!<~>"},
        {"eighty z fill a line", std::string(4 * 81, '\0'), std::string(80, 'z') + "\nz~>"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ASCII85FilterEncode(row.plain), row.coded);
        EXPECT_EQ(ASCII85FilterEncode(row.plain, 3), row.coded);
    }
}

TEST(VhASCII85FilterTest, OutputDecodesWithPython)
{
    const size_t sizes[] = {1, 2, 3, 4, 5, 400, 4097};
    std::vector<std::string> plains;
    std::vector<std::string> coded;
    for (size_t size : sizes)
    {
        plains.push_back(ASCII85FilterRandomBytes(size, unsigned(size)));
        coded.push_back(ASCII85FilterEncode(plains.back()));
    }
    const std::vector<std::string> decoded = Python(A85Decode, coded);
    ASSERT_EQ(decoded.size(), plains.size());
    for (size_t i = 0; i < plains.size(); ++i)
        EXPECT_EQ(decoded[i], plains[i]) << sizes[i];
}

TEST(VhASCII85FilterTest, DecodesPythonOutput)
{
    const size_t sizes[] = {0, 1, 7, 1000};
    std::vector<std::string> plains;
    for (size_t size : sizes)
        plains.push_back(ASCII85FilterRandomBytes(size, unsigned(size) + 11));
    const std::vector<std::string> coded = Python(A85Encode, plains);
    ASSERT_EQ(coded.size(), plains.size());
    for (size_t i = 0; i < plains.size(); ++i)
    {
        SCOPED_TRACE(sizes[i]);
        ASSERT_EQ(coded[i].rfind("<~", 0), 0u);
        EXPECT_EQ(ASCII85FilterDecode(coded[i].substr(2)), plains[i]);
        EXPECT_EQ(ASCII85FilterDecode(coded[i].substr(2), 1), plains[i]);
    }
}

TEST(VhASCII85FilterTest, DecodingEdgeCases)
{
    struct Row
    {
        const char* name;
        std::string coded;
        std::string plain;
    };
    const Row rows[] = {
        {"z", "z~>", std::string(4, '\0')},
        {"two chars give one byte", "!!~>", std::string(1, '\0')},
        {"white space", " s8\tW-\r\n!~>", "\xFF\xFF\xFF\xFF"},
        {"empty", "~>", ""},
        {"z between groups", "s8W-!zs8W-!~>",
         std::string("\xFF\xFF\xFF\xFF") + std::string(4, '\0') + "\xFF\xFF\xFF\xFF"},
        {"largest group", "s8W-!~>", "\xFF\xFF\xFF\xFF"},
        {"data after the end", "z~>s8W-!", std::string(4, '\0')},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ASCII85FilterDecode(row.coded), row.plain);
    }
}

TEST(VhASCII85FilterTest, BadInput)
{
    struct Row
    {
        const char* name;
        std::string coded;
        int32_t code;
        const char* text;
    };
    const Row rows[] = {
        {"single final char", "!~>", VhDecodeErr,
         "ASCII85Decode: Final partial group contains only 1 char"},
        {"z in a group", "!!z!!~>", VhDecodeErr, "ASCII85Decode: z in the middle of a group"},
        {"tilde without >", "!!~x", VhDecodeErr, "ASCII85Decode: ~ not followed by >"},
        {"tilde at the end", "!!~", VhDecodeErr, "ASCII85Decode: ~ not followed by >"},
        {"character above u", "!!v!!~>", VhDecodeErr, "ASCII85Decode: Invalid character 118"},
        {"control character", std::string("!!\x01!~>"), VhDecodeErr,
         "ASCII85Decode: Invalid character 1"},
        {"high byte", std::string("!!\xC3!~>"), VhDecodeErr,
         "ASCII85Decode: Invalid character 195"},
        {"group beyond 32 bits", "uuuuu~>", VhDecodeErr, "ASCII85Decode: Group value out of range"},
        {"no end marker", "s8W-!", VhEOFReached, "VhEOFReached"},
        {"partial group without end marker", "!!!", VhEOFReached, "VhEOFReached"},
        {"partial group beyond 32 bits", "s8W~>", VhDecodeErr,
         "ASCII85Decode: Group value out of range"},
        {"nothing at all", "", VhEOFReached, "VhEOFReached"},
        {"single char without end marker", "!", VhDecodeErr,
         "ASCII85Decode: Final partial group contains only 1 char"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        ASCII85Decode decoder;
        decoder.Attach(new VhBuffer(row.coded.data(), uint32_t(row.coded.size())), true);
        // Read on past reads that deliver nothing: the error must come.
        const VhError caught = VhErrorOf(
            [&]
            {
                char bytes[3];
                for (int i = 0; i < 20; ++i)
                    decoder.Read(bytes, 3, nullptr);
            });
        EXPECT_EQ(caught.GetCode(), row.code);
        EXPECT_STREQ(caught.GetText(), row.text);
    }
}

TEST(VhASCII85FilterTest, ReadsAfterTheEnd)
{
    ASCII85Decode decoder;
    decoder.Attach(new VhBuffer("z~>", 3), true);
    char bytes[8] = {};
    uint32_t got = 0;
    decoder.Read(bytes, 4, &got);
    EXPECT_EQ(got, 4u);
    decoder.Read(bytes, 4, &got);
    EXPECT_EQ(got, 0u);
    decoder.Read(bytes, 4, &got);
    EXPECT_EQ(got, 0u);

    // Reattaching starts over.
    decoder.Attach(new VhBuffer("s8W-!~>", 7), true);
    decoder.Read(bytes, 8, &got);
    EXPECT_EQ(got, 4u);
}

TEST(VhASCII85FilterTest, MissingInnerStreamAndWrongDirection)
{
    ASCII85Encode encoder;
    ASCII85Decode decoder;
    char byte = 0;
    EXPECT_EQ(VhErrorCodeOf([&] { encoder.Write(&byte, 1, nullptr); }), VhPtrInvalid);
    EXPECT_EQ(VhErrorCodeOf([&] { encoder.Flush(); }), VhPtrInvalid);
    EXPECT_EQ(VhErrorCodeOf([&] { decoder.Read(&byte, 1, nullptr); }), VhPtrInvalid);
    EXPECT_EQ(VhErrorCodeOf([&] { decoder.Fill(); }), VhPtrInvalid);
    EXPECT_EQ(VhErrorCodeOf([&] { encoder.Read(&byte, 1, nullptr); }), VhUndefProc);
    EXPECT_EQ(VhErrorCodeOf([&] { decoder.Write(&byte, 1, nullptr); }), VhUndefProc);
    EXPECT_NE(encoder.CastTo("ASCII85Encode"), nullptr);
    EXPECT_NE(decoder.CastTo("ASCII85Decode"), nullptr);
}

TEST(VhASCII85FilterTest, PendingGroupSurvivesReattaching)
{
    ASCII85Encode encoder;
    auto* first = new VhBuffer;
    encoder.Attach(first, false);
    encoder.Write("\xFF\xFF", 2, nullptr);
    auto* second = new VhBuffer;
    encoder.Attach(second, true);
    encoder.Write("\xFF\xFF", 2, nullptr);
    encoder.Flush();
    EXPECT_EQ(first->GetSize(), 0u);
    EXPECT_STREQ(second->ToString().CStr(), "s8W-!~>");
    first->Release();
}

TEST(VhASCII85FilterTest, DecodesRandomGarbageWithoutHarm)
{
    std::mt19937 rng(9);
    const std::string alphabet = "!#+5Gu z~>\n\tvxy\x01\xFF";
    for (int round = 0; round < 300; ++round)
    {
        std::string garbage(rng() % 40, '\0');
        for (char& c : garbage)
            c = alphabet[rng() % alphabet.size()];
        ASCII85Decode decoder;
        decoder.Attach(new VhBuffer(garbage.data(), uint32_t(garbage.size())), true);
        const int32_t code = VhErrorCodeOf(
            [&]
            {
                char bytes[7];
                for (int i = 0; i < 20; ++i)
                    decoder.Read(bytes, 1 + rng() % 7, nullptr);
            });
        EXPECT_TRUE(code == 0 || code == VhDecodeErr || code == VhEOFReached) << code;
    }
}
