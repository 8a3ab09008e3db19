/*
 * Checks the RC4 and AES-CBC stream filters, and the raw ciphers under them, against published
 * vectors and against what the openssl command line tool produces. The table of rows drives the
 * main test: a row is turned into plain text, Expected supplies the right bytes, and a checker
 * chosen by the row's cipher kind runs the code both ways, the filters in pieces of various sizes.
 * The later tests share one fixed key and IV and pin the edges: padding, truncated input, repeated
 * flushes, attaching again and errors. The openssl comparisons exchange data through test files
 * named plain, empty and cipher, so the tool must be installed.
 */
#include "PDFCipherFilter.h"
#include "PDFFilterTestTools.h"
#include "VhAES.h"
#include "VhRC4.h"

#include "VhError.h"

#include <gtest/gtest.h>

namespace
{

// Takes two digits at a time, so "0a1b" gives the bytes 0x0a and 0x1b. The test at + 1 < size
// drops an odd last digit, and an empty string gives no bytes.
std::string FromHex(const std::string& hex)
{
    std::string bytes;
    for (size_t at = 0; at + 1 < hex.size(); at += 2)
        bytes += char(std::stoi(hex.substr(at, 2), nullptr, 16));
    return bytes;
}

// Comparisons go through hex so that a failure prints readable digits instead of binary data.
std::string ToHex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    // The unsigned type matters: with a signed char, a byte such as 0xb2 would be negative and b
    // >> 4 would index in front of digits. As it is, 0xb2 gives 'b' and then '2'.
    for (const unsigned char b : bytes)
    {
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    return hex;
}

// The length is passed explicitly because keys and IVs contain zero bytes. Key16 even begins with
// one, so a length found by looking for a terminator would be 0.
VhString PDFCipherFilterBytes(const std::string& bytes)
{
    return VhString(bytes.data(), int32_t(bytes.size()), true);
}

// PDFCipherFilterBytes that are neither constant nor periodic within a block.
std::string Pattern(size_t length)
{
    std::string bytes(length, '\0');
    // The factor 7 alone would repeat after 256 bytes. The shifted index breaks that: byte 0 is 3,
    // while byte 256 is 3 ^ 8 = 11.
    for (size_t i = 0; i < length; ++i)
        bytes[i] = char((i * 7 + 3) ^ (i >> 5));
    return bytes;
}

// Runs plain through a new encoder in pieces of step bytes and flushes it.
std::string PDFCipherFilterEncode(VhFilter* encoder, const std::string& plain, size_t step)
{
    // Adopts the reference the caller got from new, so callers can pass a new encoder inline and
    // need not release it.
    const VhObjectPtr<VhFilter> held(encoder, true);
    const VhObjectPtr<VhBuffer> out(new VhBuffer(), true);
    encoder->Attach(out.Get(), false);
    // The step must be above zero or the loop never ends. The last piece is cut to what remains:
    // 1000 bytes in steps of 7 are 142 full pieces and one of 6. An empty plain writes nothing and
    // only reaches Flush.
    for (size_t at = 0; at < plain.size(); at += step)
        encoder->Write(plain.data() + at, uint32_t(std::min(step, plain.size() - at)), nullptr);
    // The output may be read only after this, because the AES encoder adds its last, padded block
    // when flushed.
    encoder->Flush();
    return std::string(reinterpret_cast<const char*>(out->GetData()), out->GetSize());
}

enum class Cipher
{
    // Key stream bytes at an offset (published vectors) or a whole stream (openssl).
    RC4,
    // One block each way.
    AESBlock,
    // CBC with PKCS#5 padding and the IV in front, as the PDF filters store it.
    AESCBC,
};

// One row of the vector table. Optional strings are recognized by their first character, so an
// absent value must be "" and not a null pointer.
struct CipherVector
{
    const char* name;
    // Selects the checker in the table test.
    Cipher cipher;
    const char* key;
    const char* iv;
    // Hex plain text; empty: length bytes of Pattern for the openssl rows, of zeros (the key
    // stream) for the others.
    const char* plain;
    // Used only when plain is empty. The published RC4 rows set it to offset + 16, for example 240
    // + 16 = 256, so that the output just covers the 16 expected bytes.
    size_t length;
    // Where the expected bytes start in the output.
    size_t offset;
    // Hex; empty: what `openssl enc -<tool>` gives.
    const char* expected;
    // The openssl cipher name. Being non-empty also makes the table test choose Pattern over zeros
    // as plain text.
    const char* tool;
};

// RC4 rows at offsets 0, 240 and 4096 are RFC 6229's; AES blocks are FIPS-197 App. B and C.
const CipherVector Vectors[] = {
    {"rfc6229 40-bit @0", Cipher::RC4, "0102030405", "", "", 16, 0,
     "b2396305f03dc027ccc3524a0a1118a8", ""},
    {"rfc6229 40-bit @240", Cipher::RC4, "0102030405", "", "", 256, 240,
     "28cb1132c96ce286421dcaadb8b69eae", ""},
    {"rfc6229 40-bit @4096", Cipher::RC4, "0102030405", "", "", 4112, 4096,
     "ff25b58995996707e51fbdf08b34d875", ""},
    {"rfc6229 64-bit @0", Cipher::RC4, "0102030405060708", "", "", 16, 0,
     "97ab8a1bf0afb96132f2f67258da15a8", ""},
    {"rfc6229 128-bit @240", Cipher::RC4, "0102030405060708090a0b0c0d0e0f10", "", "", 256, 240,
     "065902e4b620f6cc36c8589f66432f2b", ""},
    {"rfc6229 192-bit @4096", Cipher::RC4, "c109163908ebe51debb46227c6cc8b37641910833222772a", "",
     "", 4112, 4096, "e4dd2e98d6960fae0b43545456743391", ""},
    {"openssl rc4-40", Cipher::RC4, "5a17e23c9d", "", "", 5000, 0, "", "rc4-40"},
    {"openssl rc4 128-bit", Cipher::RC4, "00ff11ee22dd33cc44bb55aa66998877", "", "", 5000, 0, "",
     "rc4"},
    {"fips197 B", Cipher::AESBlock, "2b7e151628aed2a6abf7158809cf4f3c", "",
     "3243f6a8885a308d313198a2e0370734", 16, 0, "3925841d02dc09fbdc118597196a0b32", ""},
    {"fips197 C.1 aes-128", Cipher::AESBlock, "000102030405060708090a0b0c0d0e0f", "",
     "00112233445566778899aabbccddeeff", 16, 0, "69c4e0d86a7b0430d8cdb78070b4c55a", ""},
    {"fips197 C.2 aes-192", Cipher::AESBlock, "000102030405060708090a0b0c0d0e0f1011121314151617",
     "", "00112233445566778899aabbccddeeff", 16, 0, "dda97ca4864cdfe06eaf70a0ec0d7191", ""},
    {"fips197 C.3 aes-256", Cipher::AESBlock,
     "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "",
     "00112233445566778899aabbccddeeff", 16, 0, "8ea2b7ca516745bfeafc49904b496089", ""},
    {"openssl aes-128-cbc empty", Cipher::AESCBC, "000102030405060708090a0b0c0d0e0f",
     "f0e0d0c0b0a090807060504030201000", "", 0, 16, "", "aes-128-cbc"},
    {"openssl aes-128-cbc 1", Cipher::AESCBC, "2b7e151628aed2a6abf7158809cf4f3c",
     "000102030405060708090a0b0c0d0e0f", "", 1, 16, "", "aes-128-cbc"},
    {"openssl aes-128-cbc 15", Cipher::AESCBC, "2b7e151628aed2a6abf7158809cf4f3c",
     "000102030405060708090a0b0c0d0e0f", "", 15, 16, "", "aes-128-cbc"},
    {"openssl aes-128-cbc 16", Cipher::AESCBC, "2b7e151628aed2a6abf7158809cf4f3c",
     "000102030405060708090a0b0c0d0e0f", "", 16, 16, "", "aes-128-cbc"},
    {"openssl aes-128-cbc 1000", Cipher::AESCBC, "8899aabbccddeeff0011223344556677",
     "ffeeddccbbaa99887766554433221100", "", 1000, 16, "", "aes-128-cbc"},
    {"openssl aes-256-cbc 33", Cipher::AESCBC,
     "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
     "000102030405060708090a0b0c0d0e0f", "", 33, 16, "", "aes-256-cbc"},
};

// Returns the published bytes if the row has them, otherwise encrypts the same plain text with
// openssl. For the CBC rows the result holds the cipher text without the IV, which CheckAESCBC
// puts in front itself.
std::string Expected(const CipherVector& row, const std::string& plain)
{
    if (*row.expected) return FromHex(row.expected);
    PDFWriteTestFile("plain", plain);
    // OpenSSL 3 keeps RC4 in its legacy provider, and naming a provider explicitly stops the
    // default one from loading by itself, so both are listed.
    std::string line = std::string("openssl enc -") + row.tool + " -provider legacy -provider " +
                       "default -nosalt -K " + row.key;
    // RC4 has no IV, so its rows leave the option out.
    if (*row.iv) line += std::string(" -iv ") + row.iv;
    PDFRunTool(line + " -in plain -out cipher");
    return PDFTestFile("cipher");
}

// Checks the raw cipher first, then uses its output as the reference for the filter in both
// directions.
void CheckRC4(const CipherVector& row, const std::string& plain, const std::string& expected)
{
    const std::string key = FromHex(row.key);
    std::string out(plain.size(), '\0');
    VhRC4 rc4;
    rc4.SetKey(reinterpret_cast<const uint8_t*>(key.data()), int32_t(key.size()));
    rc4.Crypt(reinterpret_cast<const uint8_t*>(plain.data()), uint32_t(plain.size()),
              reinterpret_cast<uint8_t*>(out.data()));
    // Published rows compare 16 bytes at their offset; the zero plain text makes the output the
    // key stream itself. The openssl rows compare the whole 5000 bytes from offset 0.
    EXPECT_EQ(ToHex(out.substr(row.offset, expected.size())), ToHex(expected));
    // The filter both ways, in pieces that straddle its 1024-byte write buffer.
    const std::string written =
        PDFCipherFilterEncode(new RC4Decode(PDFCipherFilterBytes(key)), plain, 1500);
    EXPECT_TRUE(written == out);
    // RC4 only XORs the data with the key stream, so the same filter class serves for encrypting
    // and decrypting. A new instance is needed because the key stream has to start over.
    EXPECT_TRUE(PDFDecodeWith(new RC4Decode(PDFCipherFilterBytes(key)), out) == plain);
}

void CheckAESBlock(const CipherVector& row, const std::string& plain, const std::string& expected)
{
    const std::string key = FromHex(row.key);
    const auto* keyBytes = reinterpret_cast<const uint8_t*>(key.data());
    VhAESContext encrypt;
    VhAESContext decrypt;
    // The key length is given in bytes here and in bits on the next line, 16 and 128 for AES-128,
    // so the test requires both forms to be accepted. ASSERT leaves this function at once, since a
    // failed key setup would make the block results meaningless.
    ASSERT_EQ(VhAESSetEncryptKey(keyBytes, int32_t(key.size()), &encrypt), 0);
    ASSERT_EQ(VhAESSetDecryptKey(keyBytes, int32_t(key.size() * 8), &decrypt), 0);
    uint8_t block[16];
    VhAESEncryptBlock(reinterpret_cast<const uint8_t*>(plain.data()), block, &encrypt);
    EXPECT_EQ(ToHex(std::string(reinterpret_cast<char*>(block), 16)), ToHex(expected));
    // Input and output are the same buffer, which also checks that a block can be decrypted in
    // place.
    VhAESDecryptBlock(block, block, &decrypt);
    EXPECT_EQ(ToHex(std::string(reinterpret_cast<char*>(block), 16)), ToHex(plain));
}

void CheckAESCBC(const CipherVector& row, const std::string& plain, const std::string& expected)
{
    const std::string key = FromHex(row.key);
    const std::string iv = FromHex(row.iv);
    // Steps of 1 and 7 make the encoder collect blocks across writes, as neither is a multiple of
    // 16. A step of 4096 exceeds the longest CBC row and so writes it in one call.
    for (const size_t step : {size_t(1), size_t(7), size_t(4096)})
    {
        SCOPED_TRACE(step);
        const std::string stored = PDFCipherFilterEncode(
            new AESEncode(PDFCipherFilterBytes(key), PDFCipherFilterBytes(iv)), plain, step);
        // The filter stores the IV first. For the 1000-byte row that makes 16 + 1008 = 1024 bytes,
        // the data being padded to 63 blocks.
        EXPECT_EQ(ToHex(stored), ToHex(iv + expected));
    }
    // Reads of 1 and 5 bytes end inside blocks. For the 1000-byte row, 997 leaves 3 bytes for a
    // second read, next to the padding that must not come out.
    for (const uint32_t step : {1u, 5u, 997u})
    {
        SCOPED_TRACE(step);
        // The decoder gets the key alone, since it takes the IV from the first 16 bytes of the
        // stream.
        const VhObjectPtr<VhFilter> decoder(new AESDecode(PDFCipherFilterBytes(key)), true);
        decoder->Attach(PDFBufferOf(iv + expected), true);
        EXPECT_EQ(ToHex(PDFReadAll(*decoder, step)), ToHex(plain));
    }
}

} // namespace

TEST(PDFCipherFilterTest, VectorsOfPublishedTablesAndOpenSSL)
{
    for (const CipherVector& row : Vectors)
    {
        SCOPED_TRACE(row.name);
        // A given plain text wins, then Pattern for rows that run openssl, then zeros. The row
        // with length 0 thus gets an empty text.
        const std::string plain = *row.plain  ? FromHex(row.plain)
                                  : *row.tool ? Pattern(row.length)
                                              : std::string(row.length, '\0');
        const std::string expected = Expected(row, plain);
        switch (row.cipher)
        {
        case Cipher::RC4:
            CheckRC4(row, plain, expected);
            break;
        case Cipher::AESBlock:
            CheckAESBlock(row, plain, expected);
            break;
        case Cipher::AESCBC:
            CheckAESCBC(row, plain, expected);
            break;
        }
    }
}

namespace
{

// This key and the IV below are repeated as hex in the openssl command of
// AESEncodeOfNothingIsTheIVAndOnePaddingBlock; change them together.
const std::string Key16 = FromHex("000102030405060708090a0b0c0d0e0f");
const std::string IV16 = FromHex("f0e0d0c0b0a090807060504030201000");

std::string AESDecodeAll(const std::string& stored)
{
    return PDFDecodeWith(new AESDecode(PDFCipherFilterBytes(Key16)), stored);
}

} // namespace

// The data are std::string and not const char*, because stored bytes can contain zeros.
struct AESDecodeCase
{
    const char* name;
    std::string stored;
    std::string plain;
};

TEST(PDFCipherFilterTest, AESDecodeEdges)
{
    // Three bytes are padded with thirteen bytes of value 13, so one is the IV and a single block,
    // 32 bytes.
    const std::string one = PDFCipherFilterEncode(
        new AESEncode(PDFCipherFilterBytes(Key16), PDFCipherFilterBytes(IV16)), "abc", 3);
    const std::string full = PDFCipherFilterEncode(
        new AESEncode(PDFCipherFilterBytes(Key16), PDFCipherFilterBytes(IV16)), Pattern(32), 32);
    // Incomplete blocks after the IV are ignored without an error: the five extra characters in
    // the fourth row leave "abc" intact, and the last row decodes to nothing.
    const AESDecodeCase cases[] = {
        {"IV alone", IV16, ""},
        {"one block", one, "abc"},
        {"a last block of sixteen 16s", full, Pattern(32)},
        {"partial trailing block dropped", one + "12345", "abc"},
        {"IV and a partial block", IV16 + "123", ""},
    };
    for (const AESDecodeCase& row : cases)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ToHex(AESDecodeAll(row.stored)), ToHex(row.plain));
    }
    // PKCS#5 padding is added even when the text ends on a block boundary, so 32 bytes become 48
    // behind the 16-byte IV.
    EXPECT_EQ(full.size(), 16u + 48u);
}

// Empty input still gets a block of sixteen padding bytes, so a decoder always has padding to
// remove.
TEST(PDFCipherFilterTest, AESEncodeOfNothingIsTheIVAndOnePaddingBlock)
{
    const std::string stored = PDFCipherFilterEncode(
        new AESEncode(PDFCipherFilterBytes(Key16), PDFCipherFilterBytes(IV16)), "", 1);
    PDFWriteTestFile("empty", "");
    PDFRunTool("openssl enc -aes-128-cbc -K 000102030405060708090a0b0c0d0e0f -iv "
               "f0e0d0c0b0a090807060504030201000 -in empty -out cipher");
    EXPECT_EQ(ToHex(stored), ToHex(IV16 + PDFTestFile("cipher")));
}

TEST(PDFCipherFilterTest, AESEncodeEndsOnceAlthoughFlushedTwice)
{
    const VhObjectPtr<VhBuffer> out(new VhBuffer(), true);
    const VhObjectPtr<VhFilter> encoder(
        new AESEncode(PDFCipherFilterBytes(Key16), PDFCipherFilterBytes(IV16)), true);
    encoder->Attach(out.Get(), false);
    encoder->Write("abc", 3, nullptr);
    encoder->Flush();
    encoder->Flush();
    // The IV and one padded block make 32 bytes; a second padding block from the second Flush
    // would make 48. After the end, Write is refused until the next Attach.
    EXPECT_EQ(out->GetSize(), 32u);
    EXPECT_EQ(VhErrorCodeOf([&] { encoder->Write("d", 1, nullptr); }), VhArgErr);
    // Attaching starts a new run with the same IV.
    const VhObjectPtr<VhBuffer> again(new VhBuffer(), true);
    encoder->Attach(again.Get(), false);
    encoder->Write("abc", 3, nullptr);
    encoder->Flush();
    EXPECT_TRUE(again->ToString().Compare(out->ToString()) == 0);
}

// With an empty IV the encoder chooses one itself for each run. Both results must decrypt without
// being told the IV, since it travels in front of the data. The 100 bytes are padded to 112.
TEST(PDFCipherFilterTest, FreshIVsDifferAndDecryptBack)
{
    const std::string plain = Pattern(100);
    const std::string first =
        PDFCipherFilterEncode(new AESEncode(PDFCipherFilterBytes(Key16), VhString()), plain, 100);
    const std::string second =
        PDFCipherFilterEncode(new AESEncode(PDFCipherFilterBytes(Key16), VhString()), plain, 100);
    EXPECT_NE(first.substr(0, 16), second.substr(0, 16));
    EXPECT_EQ(first.size(), 16u + 112u);
    EXPECT_TRUE(AESDecodeAll(first) == plain);
    EXPECT_TRUE(AESDecodeAll(second) == plain);
}

TEST(PDFCipherFilterTest, AESFailures)
{
    const VhObjectPtr<VhFilter> decoder(new AESDecode(PDFCipherFilterBytes(Key16)), true);
    uint8_t byte = 0;
    // Nothing is attached yet, which counts as a bad argument, whereas a source too short to hold
    // the 16-byte IV is an input error.
    EXPECT_EQ(VhErrorCodeOf([&] { decoder->Read(&byte, 1, nullptr); }), VhArgErr);
    decoder->Attach(PDFBufferOf("fifteen bytes.."), true);
    EXPECT_EQ(VhErrorCodeOf([&] { decoder->Read(&byte, 1, nullptr); }), VhIOErr);

    const VhObjectPtr<VhFilter> encoder(
        new AESEncode(PDFCipherFilterBytes(Key16), PDFCipherFilterBytes(IV16)), true);
    EXPECT_EQ(VhErrorCodeOf([&] { encoder->Flush(); }), VhArgErr);
    EXPECT_EQ(VhErrorCodeOf([&] { encoder->Write("a", 1, nullptr); }), VhArgErr);

    // A key of ten bytes passes the constructor and Attach; the error comes with the first Read.
    // Code that builds a decoder therefore can't rely on construction to reject a bad key.
    const VhObjectPtr<VhFilter> shortKey(new AESDecode(PDFCipherFilterBytes("0123456789")), true);
    shortKey->Attach(PDFBufferOf(IV16 + IV16), true);
    EXPECT_EQ(VhErrorCodeOf([&] { shortKey->Read(&byte, 1, nullptr); }), VhArgErr);
}

TEST(PDFCipherFilterTest, RC4KeepsLengthsAndRestartsOnAttach)
{
    const std::string plain = Pattern(3000);
    const VhObjectPtr<VhFilter> cipher(new RC4Decode(PDFCipherFilterBytes("key12")), true);
    cipher->Attach(PDFBufferOf(plain), true);
    // The two runs use different read sizes, 333 and 4096, so equal results show both that Attach
    // restarts the key stream and that piece size has no influence. 3000 is 9 * 333 + 3, so the
    // first run also ends on a short read.
    const std::string first = PDFReadAll(*cipher, 333);
    cipher->Attach(PDFBufferOf(plain), true);
    const std::string second = PDFReadAll(*cipher, 4096);
    EXPECT_EQ(first.size(), plain.size());
    EXPECT_TRUE(first == second);
    EXPECT_TRUE(first != plain);
}
