/*
 * Builds, reads and byte-swaps the text and data tags of ICC profiles. The setters lay out an
 * element without its 8-byte header in a local vector and hand it to SetData with the byte order
 * they wrote in. The readers start from RawData, check counts and offsets where the layout has
 * them, and return an empty string when there are no data. The SwapBytes overrides convert numeric
 * fields in place and then call the base class; where a count locates further fields, it is read
 * in the current order before its own word is swapped. UTF-16 text stays untouched by these swaps.
 */
#include "VhICCTagText.h"

#include "VhBuffer.h"
#include "VhByteOrder.h"
#include "VhError.h"
#include "VhICCTagInternal.h"
#include "VhXStream.h"

#include <algorithm>
#include <cstring>
#include <vector>

using namespace VhICCTagBytes;

namespace
{
constexpr uint32_t EnglishUS = VhFourCC("enUS");
constexpr int32_t ScriptCodeSize = 67;
constexpr int32_t SummaryLength = 255;

// Text up to its first NUL within count bytes.
VhString TextUpToNul(const uint8_t* bytes, int64_t count)
{
    // memchr returns null when there is no NUL, and then the whole range is the text: the bytes a,
    // b, 0, c with count 4 give 2 characters, a, b, c, d give 4. The count must not exceed the
    // readable bytes.
    const auto* end = static_cast<const uint8_t*>(std::memchr(bytes, 0, size_t(count)));
    return VhString(reinterpret_cast<const char*>(bytes), int32_t(end ? end - bytes : count));
}

// UTF-16 bytes (big-endian unless a byte-order mark says otherwise) as UTF-8, cut at a 0 unit.
VhString DecodeUTF16(const uint8_t* bytes, int64_t count)
{
    // An odd count loses its last byte: 7 bytes are read as 3 units.
    const VhString units(reinterpret_cast<const char*>(bytes), int32_t(count & ~int64_t(1)), true);
    const VhString text = units.UTF16ToUTF8WithByteOrder(VhBigEndian);
    // The cut has to follow the conversion, because UTF-16 holds zero bytes inside ordinary
    // characters: a big-endian 'A' is 00 41, and a byte search would stop before it.
    return TextUpToNul(reinterpret_cast<const uint8_t*>(text.CStr()), text.Length());
}

VhString UnifyLineEnds(const VhString& text)
{
    return text.ConvertLineEnds("\n");
}

// Converts the numeric fields of 'mluc' data (without the 8-byte element header): the record
// count and size, then per record the two 16-bit codes and the length and offset. The count is
// read in the current order, so converting twice restores the bytes.
void SwapMLUCData(const VhICCTag& tag, uint8_t* data, int64_t size, int32_t order)
{
    if (size < 8) ThrowInvalid(tag, VhString::Format("'mluc' data of %lld bytes", (long long)size));
    const int64_t count = Get32(data, order);
    // The count is held in 64 bits, so 12 * count cannot overflow. Two records need 8 + 24 = 32
    // bytes. The check precedes the first swap, so a failure leaves the data as they were.
    if (size < 12 * count + 8)
        ThrowInvalid(tag, VhString::Format("%lld records do not fit %lld bytes", (long long)count,
                                           (long long)size));
    Swap32At(data);
    Swap32At(data + 4);
    // The strings behind the records are skipped; DecodeUTF16 reads them as bytes, whatever the
    // order of the numeric fields.
    for (int64_t i = 0; i < count; ++i)
    {
        uint8_t* record = data + 8 + 12 * i;
        Swap16At(record);
        Swap16At(record + 2);
        Swap32At(record + 4);
        Swap32At(record + 8);
    }
}
} // namespace

VhICCDescriptionTag::VhICCDescriptionTag(uint32_t signature) : VhICCTag(signature)
{
    SetType(VhICCTypeDesc);
}

void VhICCDescriptionTag::SetText(const VhString& text)
{
    const VhString mac = text.UTF8ToMacRoman();
    const VhString units = text.UTF8ToUTF16WithByteOrder(VhBigEndian, true);
    const int64_t macLength = mac.Length();
    const int64_t unitBytes = units.Length();
    // The terms follow the layout: ASCII count, text and NUL; language code, unit count, units and
    // a 16-bit NUL; script code, script count and its fixed field. With 3 Mac Roman bytes and 6
    // UTF-16 bytes this is 4 + 3 + 1 + 4 + 4 + 6 + 2 + 2 + 1 + 67 = 94.
    const int64_t size = 4 + macLength + 1 + 4 + 4 + unitBytes + 2 + 2 + 1 + ScriptCodeSize;
    // Keeps room for the 8-byte element header within a signed 32-bit size.
    if (size > INT32_MAX - 8) VH_THROW_MSG(VhArgErr, "ICC description text too long");

    const int32_t order = VhGetHostByteOrder();
    std::vector<uint8_t> data(size_t(size), 0);
    uint8_t* p = data.data();
    Put32(p, uint32_t(macLength + 1), order);
    std::memcpy(p + 4, mac.CStr(), size_t(macLength));
    p += 4 + macLength + 1;
    Put32(p, 0, order);
    // The count is in units and includes the terminator, which the zero-filled vector already
    // holds: 6 bytes give 3 + 1 = 4.
    Put32(p + 4, uint32_t(unitBytes / 2 + 1), order);
    std::memcpy(p + 8, units.CStr(), size_t(unitBytes));
    p += 8 + unitBytes + 2;
    Put16(p, 0, order);
    // Includes the NUL and is capped by the field: 10 Mac Roman bytes give 11, 80 bytes give 67.
    const int64_t scriptCount = std::min<int64_t>(macLength + 1, ScriptCodeSize);
    p[2] = uint8_t(scriptCount);
    // The Mac Roman text and its NUL, as far as they fit the 67 bytes.
    std::memcpy(p + 3, mac.CStr(), size_t(std::min<int64_t>(macLength, scriptCount)));
    SetData(data.data(), int32_t(size), order);
}

VhString VhICCDescriptionTag::GetText()
{
    if (!RawData()) return VhString();
    const int64_t size = GetDataSize();
    if (size <= 4) ThrowInvalid(*this, VhString::Format("data of %lld bytes", (long long)size));
    // The counts are checked in the data's own order, so a failure changes nothing.
    const uint8_t* data = RawData();
    const int64_t n = Get32(data, GetByteOrder());
    // The 12 bytes are the ASCII count, the language code and the Unicode count, 4 each. With n =
    // 4 the Unicode count lies at bytes 12 to 15, so 16 bytes are needed before it may be read.
    if (size < n + 12)
        ThrowInvalid(*this, VhString::Format("ASCII count %lld does not fit %lld bytes",
                                             (long long)n, (long long)size));
    const int64_t m = Get32(data + 8 + n, GetByteOrder());
    if (size < n + 2 * m + 12)
        ThrowInvalid(*this, VhString::Format("Unicode count %lld does not fit %lld bytes",
                                             (long long)m, (long long)size));
    // The counts n and m are already plain numbers and stay valid across the conversion; the data
    // pointer is fetched again afterwards.
    ToHostOrder();
    if (m != 0) return DecodeUTF16(RawData() + 12 + n, 2 * m);
    return TextUpToNul(RawData() + 4, n).MacRomanToUTF8();
}

void VhICCDescriptionTag::SwapBytes()
{
    uint8_t* data = RawData();
    if (data)
    {
        const int64_t size = GetDataSize();
        if (size < 4) ThrowInvalid(*this, VhString::Format("data of %lld bytes", (long long)size));
        // Must be read before the first swap, since n locates the other two numeric words.
        const int64_t n = Get32(data, GetByteOrder());
        if (size < n + 12)
            ThrowInvalid(*this, VhString::Format("ASCII count %lld does not fit %lld bytes",
                                                 (long long)n, (long long)size));
        Swap32At(data);
        Swap32At(data + 4 + n);
        Swap32At(data + 8 + n);
    }
    VhICCTag::SwapBytes();
}

void VhICCDescriptionTag::Print(VhXStream& out)
{
    out.WriteString(GetText());
    out.WriteString("\n");
}

void VhICCDescriptionTag::SetFromText(const VhString& text)
{
    SetText(text);
}

VhString VhICCDescriptionTag::GetSummary()
{
    return GetText();
}

VhICCMLUCTag::VhICCMLUCTag(uint32_t signature) : VhICCTag(signature)
{
    SetType(VhICCTypeMLUC);
}

void VhICCMLUCTag::SetText(const VhString& text, uint32_t language)
{
    const VhString units = text.UTF8ToUTF16WithByteOrder(VhBigEndian, false);
    const int64_t length = units.Length();
    // The 20 bytes are the record count, the record size and one 12-byte record; 8 more are kept
    // for the element header.
    if (length + 20 > INT32_MAX - 8) VH_THROW_MSG(VhArgErr, "ICC 'mluc' text too long");

    const int32_t order = VhGetHostByteOrder();
    std::vector<uint8_t> data(size_t(length + 20), 0);
    Put32(data.data(), 1, order);
    Put32(data.data() + 4, 12, order);
    // Language and country are two 16-bit fields, so in memory each pair is a number of its own.
    const uint32_t code = language ? language : EnglishUS;
    // 'enUS' (0x656E5553) puts 0x656E here and 0x5553 into the next field.
    Put16(data.data() + 8, code >> 16, order);
    Put16(data.data() + 10, code & 0xFFFF, order);
    Put32(data.data() + 12, uint32_t(length), order);
    // Offsets count from the start of the element with its header, so the string at byte 20 of the
    // data has offset 8 + 20 = 28.
    Put32(data.data() + 16, 28, order);
    std::memcpy(data.data() + 20, units.CStr(), size_t(length));
    SetData(data.data(), int32_t(data.size()), order);
}

VhString VhICCMLUCTag::GetText()
{
    if (!RawData()) return VhString();
    const int64_t element = int64_t(GetDataSize()) + 8;
    // 28 bytes are the header (8), count and record size (8) and one record (12). This keeps the
    // reads at 12 and 16 inside the data, even before the count is checked.
    if (element < 28)
        ThrowInvalid(*this, VhString::Format("element of %lld bytes", (long long)element));
    const uint8_t* data = RawData();
    const int32_t order = GetByteOrder();
    const int64_t count = Get32(data, order);
    const int64_t length = Get32(data + 12, order);
    const int64_t offset = Get32(data + 16, order);
    if (count == 0) ThrowInvalid(*this, "no record");
    // An offset below 8 would lie in the header and make offset - 8 negative. The sum is formed in
    // 64 bits and cannot wrap. In an element of 40 bytes, a string at offset 28 may have up to 12
    // bytes.
    if (offset < 8 || length + offset > element)
        ThrowInvalid(*this,
                     VhString::Format("string of %lld bytes at offset %lld passes the "
                                      "element of %lld bytes",
                                      (long long)length, (long long)offset, (long long)element));
    ToHostOrder();
    return DecodeUTF16(RawData() + offset - 8, length);
}

void VhICCMLUCTag::SwapBytes()
{
    if (RawData()) SwapMLUCData(*this, RawData(), GetDataSize(), GetByteOrder());
    VhICCTag::SwapBytes();
}

void VhICCMLUCTag::Print(VhXStream& out)
{
    out.WriteString(GetText());
}

void VhICCMLUCTag::SetFromText(const VhString& text)
{
    SetText(text, 0);
}

VhString VhICCMLUCTag::GetSummary()
{
    return GetText();
}

VhICCTextTag::VhICCTextTag(uint32_t signature) : VhICCTag(signature)
{
    SetType(VhICCTypeText);
}

VhString VhICCTextTag::GetText()
{
    const uint8_t* data = RawData();
    if (!data) return VhString();
    // The last byte is taken as the terminator, so 5 bytes of data give at most 4 characters.
    return TextUpToNul(data, GetDataSize() - 1);
}

void VhICCTextTag::Print(VhXStream& out)
{
    out.WriteString(GetText());
}

void VhICCTextTag::SetFromText(const VhString& text)
{
    const int32_t length = text.Length();
    // 9 is the terminating NUL plus the 8-byte element header.
    if (length > INT32_MAX - 9) VH_THROW_MSG(VhArgErr, "ICC 'text' text too long");
    std::vector<uint8_t> data(size_t(length) + 1, 0);
    std::memcpy(data.data(), text.CStr(), size_t(length));
    SetData(data.data(), length + 1, VhBigEndian);
}

VhString VhICCTextTag::GetSummary()
{
    const uint8_t* data = RawData();
    if (!data) return VhString();
    const int32_t size = GetDataSize();
    // The cut to 255 bytes comes before the line ends are converted, so a long text is not
    // processed as a whole.
    const VhString text = UnifyLineEnds(TextUpToNul(data, std::min(size, SummaryLength)));
    const int32_t lineEnd = text.FindChar('\n');
    // A line end takes precedence over the length: a first line "a" followed by more text gives "a
    // ...".
    if (lineEnd >= 0) return text.Left(lineEnd) + " ...";
    if (size > SummaryLength) return text + " ...";
    return text;
}

VhCSEDTag::VhCSEDTag(uint32_t signature) : VhICCTag(signature)
{
    SetType(VhICCTypeText);
}

VhString VhCSEDTag::GetText()
{
    const uint8_t* data = RawData();
    const int32_t size = GetDataSize();
    if (!data || size <= 4) return VhString();
    // Skips the 4-byte count without using its value; the first NUL or the end of the data ends
    // the text. Data of 10 bytes give at most 6 characters before conversion.
    return TextUpToNul(data + 4, size - 4).MacRomanToUTF8();
}

void VhCSEDTag::Print(VhXStream& out)
{
    out.WriteString(GetText());
}

void VhCSEDTag::SetFromText(const VhString&)
{
    VH_THROW_MSG(VhUndefProc, "A 'csed' tag cannot be set from text");
}

VhString VhCSEDTag::GetSummary()
{
    const VhString text = UnifyLineEnds(GetText());
    const int32_t lineEnd = text.FindChar('\n');
    // Unlike in VhICCTextTag, a first line is returned without the dots; they mark only the cut by
    // length.
    if (lineEnd >= 0) return text.Left(lineEnd);
    if (text.Length() > SummaryLength) return text.Left(SummaryLength) + " ...";
    return text;
}

VhDataTag::VhDataTag(uint32_t signature) : VhICCTag(signature)
{
    SetType(VhICCTypeData);
}

void VhDataTag::SetFromBuffer(VhBuffer& buffer)
{
    uint32_t count = 0;
    const uint8_t* bytes = buffer.GetData(&count);
    // 12 is the 4-byte flag plus the 8-byte element header.
    if (count > uint32_t(INT32_MAX - 12)) VH_THROW_MSG(VhArgErr, "ICC 'data' block too large");
    const int32_t order = VhGetHostByteOrder();
    std::vector<uint8_t> data(size_t(count) + 4, 0);
    Put32(data.data(), 1, order);
    // An empty buffer leaves just the flag word, and memcpy is not given a null pointer.
    if (bytes && count) std::memcpy(data.data() + 4, bytes, count);
    SetData(data.data(), int32_t(data.size()), order);
}

void VhDataTag::SwapBytes()
{
    // The flag is the one numeric field. Data too short to hold it are passed on unconverted
    // instead of throwing.
    if (RawData() && GetDataSize() >= 4) Swap32At(RawData());
    VhICCTag::SwapBytes();
}

VhICCSequenceDescTag::VhICCSequenceDescTag(uint32_t signature) : VhICCTag(signature)
{
    SetType(VhICCTypeProfileSequenceDesc);
    // Four zero bytes are a count of 0, which reads the same in either byte order.
    const uint8_t empty[4] = {};
    SetData(empty, 4, VhBigEndian);
}

void VhICCSequenceDescTag::SwapBytes()
{
    if (RawData() && GetDataSize() >= 4) Swap32At(RawData());
    VhICCTag::SwapBytes();
}
