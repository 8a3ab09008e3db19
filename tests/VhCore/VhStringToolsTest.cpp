#include "VhError.h"
#include "VhStringTools.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
TEST(VhStringToolsTest, CopyCStringIsBounded)
{
    char buffer[8];
    std::memset(buffer, 'x', sizeof(buffer));
    EXPECT_EQ(VhCopyCString("abcdef", buffer, 4), buffer);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(buffer[4], 'x');
    VhCopyCString("ab", buffer, 8);
    EXPECT_STREQ(buffer, "ab");
    VhCopyCString(nullptr, buffer, 8);
    EXPECT_STREQ(buffer, "");
    std::memset(buffer, 'x', sizeof(buffer));
    VhCopyCString("abc", buffer, 1);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(buffer[1], 'x');
    std::memset(buffer, 'x', sizeof(buffer));
    VhCopyCString("abc", buffer, 0);
    VhCopyCString("abc", buffer, -3);
    EXPECT_EQ(buffer[0], 'x');
    EXPECT_EQ(VhCopyCString("abc", nullptr, 4), nullptr);
}

TEST(VhStringToolsTest, MakeStringOfNullIsEmptyText)
{
    const VhString empty = VhMakeString(nullptr);
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_STREQ(empty.CStr(), "");
    EXPECT_STREQ(VhMakeString("abc").CStr(), "abc");
}

struct ShortenRow
{
    const char* name;
    const char* path;
    int32_t maxLength;
    const char* expected;
};

TEST(VhStringToolsTest, ShortenPath)
{
    const ShortenRow rows[] = {
        {"fits", "C:/a/b.pdf", 10, "C:/a/b.pdf"},
        {"head grows until the tail would not fit", "C:/Users/me/Documents/Reports/file.pdf", 30,
         "C:/Users/me/.../file.pdf"},
        {"tiny maximum", "C:/Users/me/Documents/Reports/file.pdf", 3, "..."},
        {"first folder does not fit", "VeryLongFolderName/sub/file.pdf", 20, "file.pdf"},
        {"tail grows once the head is longer", "a/b/c/d/e/f/g/hh", 14, "a/b/c/.../g/hh"},
        {"tail step that fills the maximum exactly", "a/b/c/d/e/f/g/hh", 12, "a/b/.../g/hh"},
        {"tail step one byte over the maximum", "a/b/c/d/e/f/g/hh", 15, "a/b/c/.../g/hh"},
        {"no folders, cut in the middle", "abcdefghijklmnop", 10, "abc...nop"},
        {"file name alone too long", "dir/abcdefghijklmnop", 10, "abc...nop"},
        {"maximum below three", "abcdefghijklmnop", 2, "ab"},
        {"maximum zero", "abcdefghijklmnop", 0, ""},
        {"negative maximum", "abc/def", -4, ""},
    };
    for (const ShortenRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        const VhString result = VhShortenPath(VhString(row.path), row.maxLength);
        EXPECT_STREQ(result.CStr(), row.expected);
        if (int32_t(std::strlen(row.path)) > row.maxLength)
        {
            EXPECT_LE(result.Length(), std::max(row.maxLength, 0));
        }
    }
}

struct TruncateRow
{
    const char* name;
    const char* text;
    int32_t maxLength;
    int32_t flags;
    const char* expected;
};

TEST(VhStringToolsTest, TruncateText)
{
    const TruncateRow rows[] = {
        {"start kept", "abcdefghij", 8, 0, "abcde..."},
        {"end kept", "abcdefghij", 8, VhTruncateKeepEnd, "...fghij"},
        {"both ends", "abcdefghij", 8, VhTruncateKeepBothEnds, "ab...ij"},
        {"end wins over both", "abcdefghij", 8, VhTruncateKeepEnd | VhTruncateKeepBothEnds,
         "...fghij"},
        {"fits", "abcdefghij", 10, 0, "abcdefghij"},
        {"zero", "abcdefghij", 0, 0, ""},
        {"negative", "abc", -1, 0, ""},
        {"below the ellipsis", "abcdefghij", 2, 0, ".."},
        {"ellipsis only", "abcdefghij", 3, VhTruncateKeepBothEnds, "..."},
        // "Größe": G r C3 B6 C3 9F e.
        {"UTF-8 head not cut",
         "Gr\xC3\xB6\xC3\x9F"
         "e",
         6, 0, "Gr..."},
        {"UTF-8 tail whole",
         "Gr\xC3\xB6\xC3\x9F"
         "e",
         6, VhTruncateKeepEnd,
         "...\xC3\x9F"
         "e"},
        {"UTF-8 tail not cut",
         "Gr\xC3\xB6\xC3\x9F"
         "e",
         5, VhTruncateKeepEnd, "...e"},
        {"four-byte sequence",
         "ab\xF0\x9F\x98\x80"
         "cdefgh",
         8, 0, "ab..."},
        // Bytes go until the kept part is valid UTF-8, a stray Latin-1 byte with them.
        {"invalid byte dropped from the head", "caf\xE9 au lait", 10, 0, "caf..."},
        {"invalid byte dropped from the tail",
         "abcdefg\xE9"
         "hi",
         8, VhTruncateKeepEnd, "...hi"},
    };
    for (const TruncateRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_STREQ(VhTruncateText(VhString(row.text), row.maxLength, row.flags).CStr(),
                     row.expected);
    }
}

TEST(VhStringToolsTest, HexDumpOfThreeBytes)
{
    const uint8_t bytes[] = {0x41, 0x00, 0xFF};
    const std::string expected =
        "0x00: 4100FF" + std::string(26 + 3, ' ') + " " + "A.." + std::string(13, ' ');
    EXPECT_EQ(std::string(VhHexDump(bytes, 3).CStr()), expected);
}

TEST(VhStringToolsTest, HexDumpLinesAndOffsets)
{
    std::vector<uint8_t> bytes(70000);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i);

    struct Row
    {
        const char* name;
        int32_t count;
        int32_t lines;
        const char* secondLineStart;
    };
    const Row rows[] = {
        {"two short lines", 17, 2, "0x10: 10"},
        {"one byte-wide offsets at 256", 256, 16, "0x10: 10"},
        {"two-byte offsets above 256", 257, 17, "0x0010: 10"},
        {"32 per line above 1024", 1025, 33, "0x0020: 20"},
        {"four-byte offsets above 65536", 65537, 2049, "0x00000020: 20"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const std::string dump = VhHexDump(bytes.data(), row.count).CStr();
        EXPECT_EQ(int32_t(std::count(dump.begin(), dump.end(), '\n')) + 1, row.lines);
        EXPECT_NE(dump.back(), '\n');
        const size_t second = dump.find('\n') + 1;
        EXPECT_EQ(dump.compare(second, std::strlen(row.secondLineStart), row.secondLineStart), 0);
    }
    EXPECT_TRUE(VhHexDump(nullptr, 5).IsEmpty());
    EXPECT_TRUE(VhHexDump(bytes.data(), 0).IsEmpty());
    EXPECT_TRUE(VhHexDump(bytes.data(), -1).IsEmpty());
}

TEST(VhStringToolsTest, HexDumpPrintsBytes32To127)
{
    const uint8_t bytes[] = {31, 32, 126, 127, 128, 'z'};
    const std::string dump = VhHexDump(bytes, 6).CStr();
    // Ten missing positions of two blanks each, and the blanks before positions 8 and 12.
    EXPECT_EQ(dump, "0x00: 1F207E7F 807A" + std::string(10 * 2 + 2, ' ') + " . ~\x7F.z" +
                        std::string(10, ' '));
}
} // namespace
