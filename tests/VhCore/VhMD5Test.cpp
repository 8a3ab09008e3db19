/*
 * Checks the MD5 functions against the published test values and against Python's hashlib. Most
 * checks go through Digest, which runs Init, a series of Update calls and Final, and returns the
 * result as hex text. Feeding the same data whole and in pieces shows that the digest does not
 * depend on how the input is cut. The hashlib test writes its data to files and needs
 * /usr/bin/python3.
 */
#include "VhMD5.h"

#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
std::string Hex(const uint8_t digest[16])
{
    std::string text;
    // Two hex digits and the closing NUL.
    char pair[3];
    for (int i = 0; i < 16; ++i)
    {
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        text += pair;
    }
    return text;
}

// Feeds the data in pieces of the given sizes, cycling through them.
std::string Digest(const std::string& data, const std::vector<uint32_t>& pieces = {})
{
    VhMD5Context context;
    VhMD5Init(&context);
    size_t at = 0;
    // Empty data makes no Update call at all, which must still give a valid digest. The pieces
    // must not all be zero, or the loop would never advance.
    for (size_t k = 0; at < data.size(); ++k)
    {
        // The last piece is cut to what is left: 80 bytes with pieces 3, 64, 7 go in as 3, 64, 7,
        // 3, 3.
        const uint32_t n = pieces.empty() ? uint32_t(data.size())
                                          : std::min<uint32_t>(pieces[k % pieces.size()],
                                                               uint32_t(data.size() - at));
        VhMD5Update(&context, data.data() + at, n);
        at += n;
    }
    uint8_t digest[16];
    VhMD5Final(digest, &context);
    return Hex(digest);
}
} // namespace

// The test suite of RFC 1321, appendix A.5.
TEST(VhMD5, RFC1321Suite)
{
    struct Row
    {
        const char* input;
        const char* digest;
    };
    const Row rows[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"1234567890123456789012345678901234567890"
         "1234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.input);
        EXPECT_EQ(Digest(row.input), row.digest);
        EXPECT_EQ(Digest(row.input, {1}), row.digest);
        EXPECT_EQ(Digest(row.input, {3, 64, 7}), row.digest);
    }
}

TEST(VhMD5, FinalClearsTheContext)
{
    VhMD5Context context;
    VhMD5Init(&context);
    // Three bytes do not fill a 64-byte block, so the context must hold them until Final, and the
    // comparison below would find them if they stayed.
    VhMD5Update(&context, "abc", 3);
    uint8_t digest[16];
    VhMD5Final(digest, &context);
    const VhMD5Context zero = {};
    EXPECT_EQ(std::memcmp(&context, &zero, sizeof context), 0);
}

// Lengths around the block and padding boundaries, fed in uneven pieces, against Python's hashlib.
TEST(VhMD5, MatchesHashlib)
{
    // Padding takes at least 9 bytes, one marker and an 8-byte length. 55 + 9 = 64 just fits one
    // block and 56 needs a second; 119 and 120 are the same pair one block later.
    const std::vector<size_t> lengths = {55,  56,  57,  63,   64,    65,
                                         119, 120, 128, 1000, 65537, 300000};
    const std::filesystem::path folder = VhTestFolder();
    std::string line = "/usr/bin/python3 -c \"import hashlib,sys; "
                       "print(' '.join(hashlib.md5(open(f,'rb').read()).hexdigest() "
                       "for f in sys.argv[1:]))\"";
    std::vector<std::string> data;
    uint32_t seed = 12345;
    for (size_t i = 0; i < lengths.size(); ++i)
    {
        std::string bytes(lengths[i], '\0');
        for (char& c : bytes)
        {
            // The fixed seed gives the same bytes on every run. The byte is taken from the high
            // bits because the low bits of such a generator repeat after short cycles.
            seed = seed * 1103515245u + 12345u;
            c = char(seed >> 23);
        }
        const std::filesystem::path file = folder / ("data" + std::to_string(i));
        // The temporary stream closes at the end of this statement, so the file is complete before
        // Python reads it.
        std::ofstream(file, std::ios::binary) << bytes;
        line += " '" + file.string() + "'";
        data.push_back(bytes);
    }
    // The paths stand in single quotes for the shell, so the test folder's path must not contain
    // one.
    line += " > '" + (folder / "digests").string() + "'";
    ASSERT_EQ(std::system(line.c_str()), 0) << line;
    std::ifstream in(folder / "digests");
    for (size_t i = 0; i < data.size(); ++i)
    {
        SCOPED_TRACE(lengths[i]);
        // Python prints the digests in argument order, separated by blanks, so the i-th word
        // belongs to data[i].
        std::string expected;
        in >> expected;
        EXPECT_EQ(Digest(data[i]), expected);
        // 1 and 63 fill a block exactly, 64 is a whole block, 1024 is sixteen, and 17 leaves the
        // next round unaligned.
        EXPECT_EQ(Digest(data[i], {1, 63, 64, 1024, 17}), expected);
    }
}
