/*
 * Checks the conversions between Mac Roman, Latin-1, ASCII, UTF-8, UTF-16 and hex text against
 * expected bytes that are written out or built without the converters. Small helpers turn standard
 * strings into VhString with an explicit length and lay out UTF-16 bytes in a chosen order.
 * Malformed input has fixed results too. UTF-8 faults are seen in three ways: as lines caught on
 * debug channel 0, as text in an error string and as a count, which also includes a sequence cut
 * off by the end.
 */
#include "VhByteOrder.h"
#include "VhDebug.h"
#include "VhError.h"
#include "VhString.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{
VhString Text(const std::string& bytes)
{
    return VhString(bytes.data(), int32_t(bytes.size()));
}

VhString Units(const std::u16string& units)
{
    return VhString(units.data(), int32_t(units.size()));
}

// Splits units by shifting and masking, so the result does not depend on the byte order of the
// machine that runs the test: 0x20AC gives 20 AC big-endian and AC 20 little-endian.
std::string UnitBytes(const std::u16string& units, bool bigEndian)
{
    std::string bytes;
    for (char16_t u : units)
    {
        const char high = char(u >> 8);
        const char low = char(u & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

// Collects what is written on debug channel 0 while it lives.
class ChannelCapture
{
public:
    ChannelCapture()
    {
        // The sink keeps a pointer to this object, so the object must stay where it is until the
        // destructor puts the previous sink back. Captures that overlap have to end in reverse
        // order.
        m_Previous = VhDebugSetLineSink(
            [this](int32_t channel, const char* line, int32_t length)
            {
                if (channel == 0) lines.emplace_back(line, size_t(length));
                return true;
            });
    }
    ~ChannelCapture() { VhDebugSetLineSink(m_Previous); }

    std::vector<std::string> lines;

private:
    VhDebugLineSink m_Previous;
};

// Unicode code points of the Mac OS Roman bytes 0x80-0xFF (Python's mac_roman codec, after the
// Unicode consortium's ROMAN.TXT).
const uint16_t kMacRomanUnicode[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3,
    0x00E5, 0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3,
    0x00A7, 0x2022, 0x00B6, 0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA,
    0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D,
    0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1, 0x00CB, 0x00C8, 0x00CD, 0x00CE,
    0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

// ISO 8859-1 bytes 0x80-0xFF in UTF-8 (Python: bytes(range(128, 256)).decode('latin-1')).
const char kUpperLatin1InUtf8[] =
    "\xC2\x80\xC2\x81\xC2\x82\xC2\x83\xC2\x84\xC2\x85\xC2\x86\xC2\x87\xC2\x88\xC2\x89\xC2\x8A\xC2"
    "\x8B"
    "\xC2\x8C\xC2\x8D\xC2\x8E\xC2\x8F\xC2\x90\xC2\x91\xC2\x92\xC2\x93\xC2\x94\xC2\x95\xC2\x96\xC2"
    "\x97"
    "\xC2\x98\xC2\x99\xC2\x9A\xC2\x9B\xC2\x9C\xC2\x9D\xC2\x9E\xC2\x9F\xC2\xA0\xC2\xA1\xC2\xA2\xC2"
    "\xA3"
    "\xC2\xA4\xC2\xA5\xC2\xA6\xC2\xA7\xC2\xA8\xC2\xA9\xC2\xAA\xC2\xAB\xC2\xAC\xC2\xAD\xC2\xAE\xC2"
    "\xAF"
    "\xC2\xB0\xC2\xB1\xC2\xB2\xC2\xB3\xC2\xB4\xC2\xB5\xC2\xB6\xC2\xB7\xC2\xB8\xC2\xB9\xC2\xBA\xC2"
    "\xBB"
    "\xC2\xBC\xC2\xBD\xC2\xBE\xC2\xBF\xC3\x80\xC3\x81\xC3\x82\xC3\x83\xC3\x84\xC3\x85\xC3\x86\xC3"
    "\x87"
    "\xC3\x88\xC3\x89\xC3\x8A\xC3\x8B\xC3\x8C\xC3\x8D\xC3\x8E\xC3\x8F\xC3\x90\xC3\x91\xC3\x92\xC3"
    "\x93"
    "\xC3\x94\xC3\x95\xC3\x96\xC3\x97\xC3\x98\xC3\x99\xC3\x9A\xC3\x9B\xC3\x9C\xC3\x9D\xC3\x9E\xC3"
    "\x9F"
    "\xC3\xA0\xC3\xA1\xC3\xA2\xC3\xA3\xC3\xA4\xC3\xA5\xC3\xA6\xC3\xA7\xC3\xA8\xC3\xA9\xC3\xAA\xC3"
    "\xAB"
    "\xC3\xAC\xC3\xAD\xC3\xAE\xC3\xAF\xC3\xB0\xC3\xB1\xC3\xB2\xC3\xB3\xC3\xB4\xC3\xB5\xC3\xB6\xC3"
    "\xB7"
    "\xC3\xB8\xC3\xB9\xC3\xBA\xC3\xBB\xC3\xBC\xC3\xBD\xC3\xBE\xC3\xBF";

std::string UpperHalf()
{
    std::string bytes;
    // The counter is an int because a byte would wrap from 0xFF to 0 and the loop would not end.
    // Byte b ends up at index b - 0x80, which the lookups below rely on.
    for (int b = 0x80; b <= 0xFF; ++b)
        bytes += char(b);
    return bytes;
}
} // namespace

TEST(VhStringConvert, MacRomanUpperBytesRoundTrip)
{
    const std::string upper = UpperHalf();
    const std::string latin1 = VhTestStr(Text(upper).MacRomanToLatin1());
    ASSERT_EQ(latin1.size(), 128u);
    EXPECT_EQ(std::set<char>(latin1.begin(), latin1.end()).size(), 128u) << "not a permutation";
    EXPECT_EQ(VhTestStr(Text(latin1).Latin1ToMacRoman()), upper);
    EXPECT_EQ(VhTestStr(Text(upper).Latin1ToMacRoman().MacRomanToLatin1()), upper);

    for (int b = 0x80; b <= 0xFF; ++b)
    {
        SCOPED_TRACE(b);
        const uint8_t mapped = uint8_t(latin1[size_t(b - 0x80)]);
        // Byte 0x80 has code point 0x00C4 and must map to 0xC4. Byte 0xA0 has 0x2020, which
        // Latin-1 lacks, so expected takes the mapped value itself and the comparison cannot fail;
        // such bytes are held by the round trips above. 0xCD would give 0xD5 by the table but is
        // expected at 0x90.
        const uint16_t unicode = kMacRomanUnicode[b - 0x80];
        // Characters both sets have keep their ISO position; Mac 0xCD is the one exception.
        const int expected = b == 0xCD ? 0x90 : unicode < 0x100 ? unicode : mapped;
        EXPECT_EQ(mapped, expected);
    }
}

TEST(VhStringConvert, MacRomanKeepsLowerHalfAndGoesThroughUTF8)
{
    std::string lower;
    for (int b = 1; b < 0x80; ++b)
        lower += char(b);
    EXPECT_EQ(VhTestStr(Text(lower).MacRomanToLatin1()), lower);
    EXPECT_EQ(VhTestStr(Text(lower).Latin1ToMacRoman()), lower);
    // Mac 0x8E is e acute.
    EXPECT_EQ(VhTestStr(VhString("Caf\x8E").MacRomanToUTF8()), "Caf\xC3\xA9");
    // The euro sign becomes a question mark, although the table above has it at Mac byte 0xDB, so
    // a text that contains it does not survive the round trip through Mac Roman.
    EXPECT_EQ(VhTestStr(VhString("Caf\xC3\xA9 \xE2\x82\xAC").UTF8ToMacRoman()), "Caf\x8E ?");
}

TEST(VhStringConvert, Latin1ToUTF8MatchesPython)
{
    // Each of the 128 bytes becomes two: 0x80 to 0xBF keep their value behind a lead byte C2, and
    // 0xC0 to 0xFF get C3 and a second byte that is 0x40 lower, so 0xE9 becomes C3 A9.
    EXPECT_EQ(VhTestStr(Text(UpperHalf()).Latin1ToUTF8()), kUpperLatin1InUtf8);
    EXPECT_EQ(VhTestStr(Text(kUpperLatin1InUtf8).UTF8ToLatin1()), UpperHalf());
    EXPECT_EQ(VhTestStr(VhString("plain").Latin1ToUTF8()), "plain");
}

TEST(VhStringConvert, UTF8ToLatin1)
{
    struct Row
    {
        const char* name;
        std::string utf8;
        std::string latin1;
    };
    // A character that Latin-1 lacks becomes one byte, even when UTF-8 needs four for it. A
    // sequence cut off by the end yields the bits gathered so far: E2 gives 2, 82 gives 2, and 2 *
    // 64 + 2 = 0x82. The literal with four bytes is split before the b because the hex escape
    // would take it as a further digit.
    const Row rows[] = {
        {"capital delta", "\xCE\x94", "d"},
        {"euro sign", "\xE2\x82\xAC", "?"},
        {"e acute", "\xC3\xA9", "\xE9"},
        {"outside the basic plane",
         "a\xF0\x9F\x98\x80"
         "b",
         "a?b"},
        {"ascii", "Lab 50", "Lab 50"},
        {"lead byte cut off", "A\xE2\x82", "A\x82"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(VhTestStr(Text(row.utf8).UTF8ToLatin1()), row.latin1);
    }
}

TEST(VhStringConvert, Latin1ToASCII)
{
    struct Row
    {
        const char* name;
        const char* latin1;
        const char* ascii;
    };
    // In these rows one byte yields one ASCII character, so the length stays the same: sharp s
    // gives a single s. Capital thorn, 0xDE, has no counterpart, while the small one, 0xFE,
    // becomes p.
    const Row rows[] = {
        {"letters with accents", "\xC0\xC7\xC8\xCC\xD1\xD2\xD9\xDD", "ACEINOUY"},
        {"small letters", "\xE0\xE7\xE8\xEC\xF1\xF2\xF9\xFD\xFF", "aceinouyy"},
        {"signs", "\xA0\xA2\xA3\xA5\xA9\xAE\xB2\xB4\xB7\xD7\xF7", " cLYcR2'.x/"},
        {"no counterpart", "\x80\x9F\xA1\xBF\xDE", "?????"},
        {"sharp s and thorn", "\xDF\xFE", "sp"},
        {"ascii unchanged", "Cyan 2", "Cyan 2"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(VhTestStr(VhString(row.latin1).Latin1ToASCII()), row.ascii);
    }
}

TEST(VhStringConvert, UTF16WithSurrogatePairs)
{
    struct Row
    {
        const char* name;
        std::u16string utf16;
        std::string utf8;
    };
    // U+1F600 lies beyond 16 bits: less 0x10000 it is 0xF600, whose upper ten bits give the unit
    // D83D and lower ten DE00. The last row stands on both edges of the surrogate block, D800 to
    // DFFF, where a wrong bound would treat a normal unit as half a pair.
    const Row rows[] = {
        {"ascii", u"RGB", "RGB"},
        {"two and three bytes", u"\u00E9\u20AC\u0394", "\xC3\xA9\xE2\x82\xAC\xCE\x94"},
        {"surrogate pair", u"a\U0001F600b",
         "a\xF0\x9F\x98\x80"
         "b"},
        {"highest code point", u"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
        {"last unit before surrogates", u"\uD7FF\uE000", "\xED\x9F\xBF\xEE\x80\x80"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(VhTestStr(Units(row.utf16).UTF16ToUTF8()), row.utf8);
        const VhString units = Text(row.utf8).UTF8ToUTF16();
        // Byte mode is needed because UTF-16 holds 0 bytes, such as the high byte of R, at which a
        // text would end. Length therefore counts bytes: four units give 8.
        EXPECT_TRUE(units.IsByteMode());
        EXPECT_EQ(units.Length(), int32_t(row.utf16.size() * 2));
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(units.CStr()), row.utf16.size()),
                  row.utf16);
        // A 0 unit stands behind the length for the wide calls.
        EXPECT_EQ(units.CStr()[units.Length()], 0);
        EXPECT_EQ(units.CStr()[units.Length() + 1], 0);
    }
}

TEST(VhStringConvert, LoneSurrogatesEncodedOneByOne)
{
    // Built from numbers because a string literal may not name a lone surrogate. The A between the
    // halves keeps them from forming a pair, so each is encoded by itself in three bytes and comes
    // back unchanged.
    const std::u16string lone = {char16_t(0xD800), u'A', char16_t(0xDC00)};
    const std::string utf8 = "\xED\xA0\x80"
                             "A"
                             "\xED\xB0\x80";
    EXPECT_EQ(VhTestStr(Units(lone).UTF16ToUTF8()), utf8);
    const VhString back = Text(utf8).UTF8ToUTF16();
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(back.CStr()), 3), lone);
}

TEST(VhStringConvert, UTF16ByteOrderAndMark)
{
    const std::u16string units = u"x\u20AC\U0001F600";
    const std::string utf8 = "x\xE2\x82\xAC\xF0\x9F\x98\x80";
    const bool hostBig = VhGetHostByteOrder() == VhBigEndian;
    struct Row
    {
        const char* name;
        std::string bytes;
        int32_t byteOrder;
    };
    // The rows with a mark pass the opposite byte order, so they succeed just when the mark wins
    // over the argument. The expected text has no mark, which shows that it is consumed and not
    // converted.
    const Row rows[] = {
        {"big-endian", UnitBytes(units, true), VhBigEndian},
        {"little-endian", UnitBytes(units, false), VhLittleEndian},
        {"big-endian mark overrides", UnitBytes(u"\uFEFF" + units, true), VhLittleEndian},
        {"little-endian mark overrides", UnitBytes(u"\uFEFF" + units, false), VhBigEndian},
        {"mark in host order", UnitBytes(u"\uFEFF" + units, hostBig),
         hostBig ? VhLittleEndian : VhBigEndian},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhString bytes(row.bytes.data(), int32_t(row.bytes.size()), true);
        EXPECT_EQ(VhTestStr(bytes.UTF16ToUTF8WithByteOrder(row.byteOrder)), utf8);
    }

    // The old content shows that a conversion without errors empties the error string instead of
    // leaving it alone.
    VhString errors("stale");
    EXPECT_EQ(VhTestStr(Text(utf8).UTF8ToUTF16WithByteOrder(VhBigEndian, false, &errors)),
              UnitBytes(units, true));
    EXPECT_TRUE(errors.IsEmpty());
    EXPECT_EQ(VhTestStr(Text(utf8).UTF8ToUTF16WithByteOrder(VhBigEndian, true)),
              UnitBytes(u"\uFEFF" + units, true));
    EXPECT_EQ(VhTestStr(Text(utf8).UTF8ToUTF16WithByteOrder(VhLittleEndian, true)),
              UnitBytes(u"\uFEFF" + units, false));
}

TEST(VhStringConvert, UTF16OddByteAndEmptyInput)
{
    // Bytes 41 00 form the unit for A; the third byte has no partner and is dropped.
    VhString odd("A\0B", 3, true);
    EXPECT_EQ(VhTestStr(odd.UTF16ToUTF8WithByteOrder(VhLittleEndian)), "A");
    EXPECT_EQ(VhString().UTF16ToUTF8().Capacity(), 0);
    EXPECT_EQ(VhString().UTF8ToUTF16().Capacity(), 0);
    EXPECT_EQ(VhString().UTF8ToLatin1().Capacity(), 0);
    VhString onlyMark = Units(u"\uFEFF");
    const VhString none = onlyMark.UTF16ToUTF8WithByteOrder(VhBigEndian);
    EXPECT_TRUE(none.IsEmpty());
}

TEST(VhStringConvert, UTF8ErrorsReportedWithPositions)
{
    struct Row
    {
        const char* name;
        std::string utf8;
        std::vector<std::string> messages;
        std::string latin1;
    };
    // Positions are byte offsets from 0. After a bad start the decoder still takes continuation
    // bytes silently and reports the next start byte as unexpected, so one fault can give two
    // messages. The low six bits of a lone bad byte become the character: 0x80 gives 0 and 0xBF
    // gives 0x3F, which is also the question mark. C3 before an A leaves its own bits, 3. Input
    // that merely stops early gives no message.
    const Row rows[] = {
        {"stray continuation byte",
         "\x80"
         "A",
         {"Bad UTF8 start character at 0\n", "Unexpected UTF8 start character at 1\n"},
         std::string("\0A", 2)},
        {"lead byte followed by ascii",
         "xy\xC3"
         "A",
         {"Unexpected UTF8 start character at 3\n"},
         "xy\x03"
         "A"},
        {"continuation bytes absorbed after a bad start",
         "\xA9\x80\x80"
         "z",
         {"Bad UTF8 start character at 0\n", "Unexpected UTF8 start character at 3\n"},
         "?z"},
        {"two bad starts",
         "a\xBF"
         "b\xBF",
         {"Bad UTF8 start character at 1\n", "Unexpected UTF8 start character at 2\n",
          "Bad UTF8 start character at 3\n"},
         "a?b?"},
        {"cut off by the end", "ok\xE2\x82", {}, "ok\x82"},
        {"valid text", "\xC3\xA9t\xC3\xA9", {}, "\xE9t\xE9"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        std::string latin1;
        {
            ChannelCapture capture;
            latin1 = VhTestStr(Text(row.utf8).UTF8ToLatin1());
            EXPECT_EQ(capture.lines, row.messages);
        }
        EXPECT_EQ(latin1, row.latin1);

        // The byte-order variant collects the same messages into one text and writes it once.
        std::string joined;
        for (const std::string& message : row.messages)
            joined += message;
        ChannelCapture capture;
        VhString errors;
        Text(row.utf8).UTF8ToUTF16WithByteOrder(VhBigEndian, false, &errors);
        EXPECT_EQ(VhTestStr(errors), joined);
        // No errors must mean no write at all, not one empty line.
        const std::vector<std::string> once =
            joined.empty() ? std::vector<std::string>{} : std::vector<std::string>{joined};
        EXPECT_EQ(capture.lines, once);
    }
}

TEST(VhStringConvert, CountUTF8Errors)
{
    struct Row
    {
        const char* name;
        std::string utf8;
        int32_t errors;
    };
    // Here a sequence cut off by the end counts, unlike in the messages above. E2 expects two more
    // bytes: in E2 A the letter is one error and the missing byte another, while in E2 A B each
    // letter is wrong in its place.
    const Row rows[] = {
        {"empty", "", 0},
        {"valid", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", 0},
        {"stray continuation", "\x80", 1},
        {"two stray continuations", "\x80\xBF", 2},
        {"ascii inside a sequence",
         "\xC3"
         "A",
         1},
        {"two ascii inside a sequence",
         "\xE2"
         "AB",
         2},
        {"cut off", "a\xE2\x82", 1},
        {"ascii then cut off",
         "\xE2"
         "A",
         2},
        {"latin-1 text", "caf\xE9", 1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Text(row.utf8).CountUTF8Errors(), row.errors);
    }
}

TEST(VhStringConvert, HexText)
{
    const unsigned char bytes[] = {0x00, 0xAB, 0x7F, 0x10, 0xFF};
    VhString hex;
    EXPECT_EQ(VhTestStr(hex.SetHex(bytes, 5)), "00AB7F10FF");
    EXPECT_EQ(VhTestStr(hex), "00AB7F10FF");
    // A null pointer gives an empty string even with a count of 3, and the old buffer is given up,
    // as the capacity of 0 shows.
    EXPECT_EQ(VhTestStr(hex.SetHex(nullptr, 3)), "");
    EXPECT_EQ(hex.Capacity(), 0);
    EXPECT_EQ(VhTestStr(hex.SetHex(bytes, 0)), "");
    EXPECT_EQ(VhTestStr(VhString("\x01J", 2, true).ToHex()), "014A");

    const VhString decoded = VhString("00ab7F10Ff").FromHex();
    EXPECT_FALSE(decoded.IsByteMode());
    EXPECT_EQ(VhTestStr(decoded), std::string(reinterpret_cast<const char*>(bytes), 5));
    EXPECT_EQ(VhTestStr(VhString("4a4B").FromHex()), "JK");
    EXPECT_EQ(VhString("4a4B").HexByteCount(), 2);

    // The 9s show what was written: two bytes for four digits, and no NUL after them, so buffer[2]
    // keeps its 9.
    unsigned char buffer[3] = {9, 9, 9};
    int32_t count = -1;
    VhString("4a4B").DecodeHex(buffer, 3, &count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(buffer[0], 'J');
    EXPECT_EQ(buffer[1], 'K');
    EXPECT_EQ(buffer[2], 9);
}

TEST(VhStringConvert, HexErrors)
{
    struct Row
    {
        const char* name;
        const char* text;
        int32_t code;
    };
    // A blank or a sign is an error as well, although C functions such as strtol accept them in
    // front of a number.
    const Row rows[] = {
        {"odd length", "ABC", VhFormatErr},
        {"not a digit", "4G", VhFormatErr},
        {"blank", "4 ", VhFormatErr},
        {"sign", "-1", VhFormatErr},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const VhString text(row.text);
        EXPECT_EQ(VhErrorCodeOf([&] { text.FromHex(); }), row.code);
        unsigned char buffer[8];
        EXPECT_EQ(VhErrorCodeOf([&] { text.DecodeHex(buffer, 8); }), row.code);
    }
    EXPECT_EQ(VhErrorCodeOf([] { VhString("ABC").HexByteCount(); }), VhFormatErr);
    unsigned char small[1];
    // Four digits need two bytes. One byte of room is an error rather than a shortened result, and
    // so is a null buffer of size 0 for two digits.
    EXPECT_EQ(VhErrorCodeOf([&] { VhString("4a4B").DecodeHex(small, 1); }), VhBufferTooSmall);
    EXPECT_EQ(VhErrorCodeOf([] { VhString("4a").DecodeHex(nullptr, 0); }), VhBufferTooSmall);
}
