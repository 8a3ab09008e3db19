/*
 * Converts string values between character sets, Unicode encodings and hexadecimal digits.
 * Conversions from UTF-8 run through one lenient decoder that hands each character to a callback,
 * and the UTF-16 readers share a unit loop that joins surrogates. Results are gathered in a
 * std::string first and then wrapped in a new string value, so the source stays untouched while it
 * is read. Mac OS Roman and UTF-8 meet by way of ISO 8859-1, using a table and its inverse built
 * at compile time. The hexadecimal decoders check the length before they look at a digit.
 */
#include "VhByteOrder.h"
#include "VhDebug.h"
#include "VhError.h"
#include "VhString.h"

#include <array>
#include <cstring>
#include <string>

namespace
{
// Mac OS Roman bytes 0x80-0xFF to ISO 8859-1: a permutation of the upper half; Mac 0xCD goes to
// 0x90 and the characters ISO 8859-1 lacks fill the free positions.
constexpr uint8_t kMacToLatin1[128] = {
    0xC4, 0xC5, 0xC7, 0xC9, 0xD1, 0xD6, 0xDC, 0xE1, 0xE0, 0xE2, 0xE4, 0xE3, 0xE5, 0xE7, 0xE9, 0xE8,
    0xEA, 0xEB, 0xED, 0xEC, 0xEE, 0xEF, 0xF1, 0xF3, 0xF2, 0xF4, 0xF6, 0xF5, 0xFA, 0xF9, 0xFB, 0xFC,
    0xBE, 0xB0, 0xA2, 0xA3, 0xA7, 0x82, 0xB6, 0xDF, 0xAE, 0xA9, 0x8E, 0xB4, 0xA8, 0xAD, 0xC6, 0xD8,
    0x8D, 0xB1, 0xB2, 0xB3, 0xA5, 0xB5, 0xA6, 0x87, 0x9F, 0xB9, 0xBC, 0xAA, 0xBA, 0xBD, 0xE6, 0xF8,
    0xBF, 0xA1, 0xAC, 0x92, 0x80, 0x81, 0x8C, 0xAB, 0xBB, 0x83, 0xA0, 0xC0, 0xC3, 0x90, 0x91, 0x93,
    0xD0, 0x84, 0x96, 0x94, 0x95, 0xD5, 0xF7, 0xD7, 0xFF, 0x99, 0x98, 0xA4, 0x86, 0xDD, 0xDE, 0x97,
    0x88, 0xB7, 0x89, 0x8B, 0x8A, 0xC2, 0xCA, 0xC1, 0xCB, 0xC8, 0xCD, 0xCE, 0xCF, 0xCC, 0xD3, 0xD4,
    0xF0, 0xD2, 0xDA, 0xDB, 0xD9, 0x9B, 0x9A, 0x85, 0xAF, 0x9D, 0x9C, 0x9E, 0xB8, 0xFD, 0xFE, 0x8F,
};

// Turns the table round: entry 0 holds 0xC4, so inverse[0x44] becomes 0x80. This relies on
// kMacToLatin1 being a permutation of 0x80-0xFF; a value used twice would leave another slot at 0,
// and a value below 0x80 would index outside the array and stop compilation.
constexpr std::array<uint8_t, 128> InvertMacTable()
{
    std::array<uint8_t, 128> inverse{};
    for (int i = 0; i < 128; ++i)
        inverse[kMacToLatin1[i] - 0x80] = uint8_t(0x80 + i);
    return inverse;
}

constexpr std::array<uint8_t, 128> kLatin1ToMac = InvertMacTable();

// ISO 8859-1 bytes 0x80-0xFF to the nearest plain ASCII byte (ink names of colour tables).
constexpr char kLatin1ToASCII[129] = "????????????????"
                                     "????????????????"
                                     " ?cLoY|S?ca?- R-"
                                     "o?23'm?. 1o>????"
                                     "AAAAAAACEEEEIIII"
                                     "DNOOOOOxOUUUUY?s"
                                     "aaaaaaaceeeeiiii"
                                     "onooooo/ouuuuypy";

// Sequence length by lead byte, and the value bits the lead byte keeps for that length.
int Utf8Length(uint8_t b)
{
    if (b < 0x80) return 1;
    // 0 marks a continuation byte, which cannot start a sequence; callers must test for it.
    if (b < 0xC0) return 0;
    if (b < 0xE0) return 2;
    if (b < 0xF0) return 3;
    if (b < 0xF8) return 4;
    if (b < 0xFC) return 5;
    // 0xFE and 0xFF also land here and count as six-byte leads.
    return 6;
}

// Entry 0 serves a stray continuation byte, keeping its six payload bits. For 0xE2 the length is 3
// and the mask 0x0F leaves 0x02.
constexpr uint8_t kLeadMask[7] = {0x3F, 0x7F, 0x1F, 0x0F, 0x07, 0x03, 0x01};

bool IsContinuation(uint8_t b)
{
    return b >= 0x80 && b <= 0xBF;
}

// Decodes UTF-8 leniently: malformed bytes are reported (written on channel 0, or collected) and
// each character is emitted with the bits gathered so far. A NUL inside a sequence ends the text.
template <class Emit>
void DecodeUtf8(const char* text, int32_t length, VhString* collect, Emit emit)
{
    // Both message kinds carry a byte offset counted from 0. Without a collector each report is
    // written at once.
    auto report = [collect](bool badStart, int32_t pos)
    {
        if (collect && badStart)
            *collect += VhString::Format("Bad UTF8 start character at %ld\n", long(pos));
        else if (collect)
            *collect += VhString::Format("Unexpected UTF8 start character at %ld\n", long(pos));
        else if (badStart)
            VhDebugPrintf(0, "Bad UTF8 start character at %ld\n", long(pos));
        else
            VhDebugPrintf(0, "Unexpected UTF8 start character at %ld\n", long(pos));
    };
    const auto* bytes = reinterpret_cast<const uint8_t*>(text);
    int32_t pos = 0;
    while (pos < length)
    {
        const uint8_t lead = bytes[pos];
        int n = Utf8Length(lead);
        uint32_t value = lead & kLeadMask[n];
        if (n == 0)
        {
            report(true, pos);
            // A stray continuation byte is treated as the start of a run and takes up to four
            // further continuation bytes with it, giving one report and one character. For 80 81
            // 41 the value 1 is emitted, after 0x41 has also been reported as unexpected.
            n = 5;
        }
        ++pos;
        bool ended = false;
        // The position test comes first so that a sequence cut off by the end of the text reads
        // nothing past it; its partial value is emitted without a report.
        for (int k = 1; k < n && pos < length; ++k)
        {
            const uint8_t next = bytes[pos];
            // Only a NUL after a lead byte stops decoding. One in lead position, possible in a
            // byte string, is an ordinary one-byte character.
            if (next == 0)
            {
                ended = true;
                break;
            }
            // The offending byte is not consumed, so the outer loop decodes it as the next lead
            // and a valid character behind a broken sequence survives.
            if (!IsContinuation(next))
            {
                report(false, pos);
                break;
            }
            // Six bits join per byte: E2 82 AC goes from 0x02 to 0x82 to 0x20AC. The longest form
            // gathers 31 bits, so uint32_t cannot overflow.
            value = (value << 6) | (next & 0x3F);
            ++pos;
        }
        emit(value);
        if (ended) return;
    }
}

// A string of the given bytes; an empty result still has a buffer, as its source had one.
VhString MakeResult(const std::string& bytes, bool byteMode)
{
    VhString result(bytes.data(), int32_t(bytes.size()), byteMode);
    if (bytes.empty()) result.MakeUnique();
    return result;
}

// Picks the shortest form by value; 0x20AC becomes E2 82 AC. Four bytes are enough because joined
// surrogates reach at most 0x10FFFF.
void AppendUtf8(std::string& out, uint32_t c)
{
    if (c < 0x80)
    {
        out += char(c);
    }
    else if (c < 0x800)
    {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
    else
    {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// The unit is copied in memory order, so swapping it first yields the opposite byte order. The
// append takes an explicit count because either byte may be 0.
void AppendUnit(std::string& out, uint16_t unit, bool swap)
{
    if (swap) unit = VhSwap16(unit);
    char raw[2];
    std::memcpy(raw, &unit, 2);
    out.append(raw, 2);
}

// Code points beyond the basic plane become surrogate pairs; beyond U+10FFFF (only the old 5- and
// 6-byte forms reach there) the low 16 bits are kept.
void AppendUtf16(std::string& out, uint32_t c, bool swap)
{
    if (c >= 0x10000 && c <= 0x10FFFF)
    {
        // The subtraction leaves 20 bits, ten for each surrogate: 0x1F600 becomes 0xF600, which
        // splits into D83D and DE00.
        c -= 0x10000;
        AppendUnit(out, uint16_t(0xD800 | (c >> 10)), swap);
        AppendUnit(out, uint16_t(0xDC00 | (c & 0x3FF)), swap);
    }
    else
    {
        AppendUnit(out, uint16_t(c), swap);
    }
}

// UTF-16 units to UTF-8; a high surrogate followed by a low one is joined into one character,
// lone surrogates are encoded one by one.
std::string Utf16ToUtf8(const char* bytes, int32_t unitCount, bool swap, int32_t first)
{
    // memcpy avoids assuming that the bytes are aligned for 16-bit access.
    auto unitAt = [&](int32_t i)
    {
        uint16_t unit;
        std::memcpy(&unit, bytes + 2 * size_t(i), 2);
        return swap ? VhSwap16(unit) : unit;
    };
    std::string out;
    // Three bytes per unit is the upper bound, since a surrogate pair needs only four for its two
    // units.
    out.reserve(size_t(unitCount) * 3);
    // unitCount counts from the start of the buffer, including any units skipped through first.
    for (int32_t i = first; i < unitCount; ++i)
    {
        uint32_t c = unitAt(i);
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < unitCount)
        {
            const uint32_t low = unitAt(i + 1);
            if (low >= 0xDC00 && low <= 0xDFFF)
            {
                // Reverses the split in AppendUtf16: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
                // 0x1F600. The extra increment keeps the low half from being encoded again.
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        AppendUtf8(out, c);
    }
    return out;
}

std::string Utf8ToUtf16(const VhString& text, int32_t byteOrder, bool withMark, VhString* collect)
{
    const bool swap = byteOrder != VhGetHostByteOrder();
    std::string out;
    out.reserve(size_t(text.Length()) * 2 + 2);
    // The mark passes through the same swap as the text, so its bytes show the order actually
    // written.
    if (withMark) AppendUnit(out, 0xFEFF, swap);
    DecodeUtf8(text.CStr(), text.Length(), collect, [&](uint32_t c) { AppendUtf16(out, c, swap); });
    return out;
}

// A byte string of the units and a terminating 0 unit; the caller sets the length to the units'
// bytes, so the 0 unit lies behind it.
VhString Utf16Buffer(const std::string& units)
{
    VhString result(int32_t(units.size()) + 1, true);
    char* data = result.GetBuffer();
    std::memcpy(data, units.data(), units.size());
    data[units.size()] = 0;
    return result;
}

// The table must have 128 entries. The uint8_t casts matter where char is signed, as bytes from
// 0x80 up would otherwise be negative and never match.
std::string MapUpperHalf(const VhString& text, const uint8_t* table)
{
    std::string out(text.CStr(), size_t(text.Length()));
    for (char& c : out)
        if (uint8_t(c) >= 0x80) c = char(table[uint8_t(c) - 0x80]);
    return out;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Decodes the digit pairs of text into out (which holds length / 2 bytes).
void DecodeHexDigits(const char* text, int32_t length, uint8_t* out)
{
    // An odd last digit would be ignored here; callers rule that out through HexByteCount.
    for (int32_t i = 0; i + 1 < length; i += 2)
    {
        const int high = HexValue(text[i]);
        const int low = HexValue(text[i + 1]);
        // Pairs are checked as they are reached, so bytes decoded before a bad digit are already
        // in out.
        if (high < 0 || low < 0) VH_THROW(VhFormatErr);
        out[i / 2] = uint8_t(high << 4 | low);
    }
}
} // namespace

VhString VhString::Latin1ToUTF8() const
{
    if (!m_Data) return VhString();
    std::string out;
    out.reserve(size_t(Length()) * 2);
    for (int32_t i = 0; i < Length(); ++i)
    {
        const uint8_t b = uint8_t(m_Data[i]);
        if (b < 0x80)
        {
            out += char(b);
        }
        else
        {
            // Two bytes cover everything up to 0xFF: 0xE9 becomes C3 A9.
            out += char(0xC0 + (b >> 6));
            out += char(0x80 + (b & 0x3F));
        }
    }
    return MakeResult(out, false);
}

VhString VhString::UTF8ToLatin1() const
{
    if (!m_Data) return VhString();
    std::string out;
    out.reserve(size_t(Length()));
    // Each decoded character gives exactly one byte, so C3 A9 shrinks to E9 and the result is
    // never longer than the source.
    DecodeUtf8(m_Data, Length(), nullptr,
               [&](uint32_t c)
               {
                   if (c < 0x100)
                       out += char(c);
                   else if (c == 0x394)
                       out += 'd';
                   else
                       out += '?';
               });
    return MakeResult(out, false);
}

VhString VhString::UTF16ToUTF8() const
{
    if (!m_Data) return VhString();
    // An odd trailing byte is dropped by the division. No mark is looked for, so a leading 0xFEFF
    // is converted like other characters, to EF BB BF.
    return MakeResult(Utf16ToUtf8(m_Data, Length() / 2, false, 0), false);
}

VhString VhString::UTF16ToUTF8WithByteOrder(int32_t byteOrder) const
{
    if (!m_Data) return VhString();
    const int32_t units = Length() / 2;
    bool swap = byteOrder != VhGetHostByteOrder();
    int32_t first = 0;
    if (units > 0)
    {
        uint16_t mark;
        std::memcpy(&mark, m_Data, 2);
        // The mark is read in host order: 0xFEFF means the units already match the host, 0xFFFE
        // that they must be swapped, whatever byteOrder says.
        if (mark == 0xFEFF || mark == 0xFFFE)
        {
            swap = mark == 0xFFFE;
            first = 1;
        }
    }
    return MakeResult(Utf16ToUtf8(m_Data, units, swap, first), false);
}

VhString VhString::UTF8ToUTF16() const
{
    if (!m_Data) return VhString();
    const std::string units = Utf8ToUtf16(*this, VhGetHostByteOrder(), false, nullptr);
    VhString result = Utf16Buffer(units);
    // Utf16Buffer asked for one byte more than the units take, so the length is lowered here: one
    // character of one unit has length 2.
    result.m_Length = int32_t(units.size());
    return result;
}

VhString VhString::UTF8ToUTF16WithByteOrder(int32_t byteOrder, bool withMark,
                                            VhString* errors) const
{
    VhString messages;
    VhString result;
    if (m_Data)
    {
        const std::string units = Utf8ToUtf16(*this, byteOrder, withMark, &messages);
        result = Utf16Buffer(units);
        result.m_Length = int32_t(units.size());
    }
    if (!messages.IsEmpty()) VhDebugWriteString(0, messages);
    // Assigned on every call, so earlier content is replaced even when nothing was reported or
    // this string has no buffer.
    if (errors) *errors = messages;
    return result;
}

// Counts differently from the decoder's reports: wrong bytes inside a sequence are consumed and
// counted one by one, with no fresh start at them. E2 41 42 counts 2, while DecodeUtf8 reports
// once and still delivers 0x41 and 0x42.
int32_t VhString::CountUTF8Errors() const
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(CStr());
    const int32_t length = Length();
    int32_t errors = 0;
    int32_t pos = 0;
    while (pos < length)
    {
        const int n = Utf8Length(bytes[pos++]);
        if (n == 0)
        {
            ++errors;
            continue;
        }
        for (int k = 1; k < n; ++k)
        {
            // A sequence cut off by the end adds one error, however many bytes are missing.
            if (pos >= length)
            {
                ++errors;
                break;
            }
            if (!IsContinuation(bytes[pos++])) ++errors;
        }
    }
    return errors;
}

VhString VhString::MacRomanToLatin1() const
{
    if (!m_Data) return VhString();
    return MakeResult(MapUpperHalf(*this, kMacToLatin1), m_ByteMode);
}

VhString VhString::Latin1ToMacRoman() const
{
    if (!m_Data) return VhString();
    return MakeResult(MapUpperHalf(*this, kLatin1ToMac.data()), m_ByteMode);
}

VhString VhString::MacRomanToUTF8() const
{
    // Mac characters that ISO 8859-1 lacks come out as the code points of their substitute
    // positions: Mac 0xA0 maps to 0xBE and so to C2 BE. UTF8ToMacRoman uses the inverse table and
    // restores 0xA0.
    return MacRomanToLatin1().Latin1ToUTF8();
}

VhString VhString::UTF8ToMacRoman() const
{
    return UTF8ToLatin1().Latin1ToMacRoman();
}

VhString VhString::Latin1ToASCII() const
{
    if (!m_Data) return VhString();
    std::string out(m_Data, size_t(Length()));
    // One byte replaces one byte, so the length is kept; 0xE9 becomes 'e'.
    for (char& c : out)
        if (uint8_t(c) >= 0x80) c = kLatin1ToASCII[uint8_t(c) - 0x80];
    return MakeResult(out, m_ByteMode);
}

VhString VhString::SetHex(const void* bytes, int32_t count)
{
    if (!bytes || count <= 0)
    {
        *this = VhString();
        return *this;
    }
    static const char digits[] = "0123456789ABCDEF";
    // The digits are complete before this string is assigned, so bytes may point into its own
    // buffer.
    std::string out;
    out.reserve(size_t(count) * 2);
    for (int32_t i = 0; i < count; ++i)
    {
        const uint8_t b = static_cast<const uint8_t*>(bytes)[i];
        out += digits[b >> 4];
        out += digits[b & 0x0F];
    }
    *this = MakeResult(out, false);
    return *this;
}

VhString VhString::ToHex() const
{
    VhString hex;
    // An empty source takes SetHex's count 0 path and gives a string without a buffer.
    hex.SetHex(CStr(), Length());
    return hex;
}

// Checks only that the length is even; the digits are tested while decoding.
int32_t VhString::HexByteCount() const
{
    const int32_t length = Length();
    if (length % 2 != 0) VH_THROW(VhFormatErr);
    return length / 2;
}

VhString VhString::FromHex() const
{
    const int32_t count = HexByteCount();
    std::string out(size_t(count), '\0');
    DecodeHexDigits(CStr(), Length(), reinterpret_cast<uint8_t*>(out.data()));
    return VhString(out.data(), count, false);
}

void VhString::DecodeHex(void* buffer, int32_t bufferSize, int32_t* count) const
{
    const int32_t n = HexByteCount();
    // Tested before anything is written. An empty string needs no buffer, so null is accepted
    // then.
    if (n > 0 && (!buffer || bufferSize < n)) VH_THROW(VhBufferTooSmall);
    DecodeHexDigits(CStr(), Length(), static_cast<uint8_t*>(buffer));
    // Reached only after all digits have decoded; a bad digit leaves count unset although part of
    // the buffer may be filled.
    if (count) *count = n;
}
