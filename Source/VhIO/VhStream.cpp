/*
 * Builds typed values, strings, text output and copying on the plain Read and Write of a stream.
 * The numeric readers go through ReadChecked, which settles what a short read means, and then swap
 * bytes if the data's order differs from the host's; the writers swap first and then write. The
 * string functions rest on the same helpers and set their own limits on length. VhSeekTarget turns
 * a seek request into an absolute position for streams that keep one.
 */
#include "VhStream.h"

#include "VhByteOrder.h"
#include "VhError.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

VhString VhStream::GetDescription()
{
    return VhString("VhStream");
}

void VhStreamImplemented::Read(void*, uint32_t, uint32_t*)
{
    VH_THROW(VhUndefProc);
}

void VhStreamImplemented::Write(const void*, uint32_t, uint32_t*)
{
    VH_THROW(VhUndefProc);
}

void VhStreamImplemented::Seek(int64_t, int32_t)
{
    VH_THROW(VhUndefProc);
}

int64_t VhStreamImplemented::Tell()
{
    VH_THROW(VhUndefProc);
}

bool VhStreamImplemented::CanSeek()
{
    try
    {
        // A relative seek by 0 serves as a probe: a subclass that overrides Seek is reported as
        // seekable without overriding this method too. Only VhError means no; other exceptions
        // pass through.
        Seek(0, VhSeekRelative);
    }
    catch (const VhError&)
    {
        return false;
    }
    return true;
}

namespace
{
// Reads exactly count bytes or, without mustRead, what there is; the rest of the buffer is zeroed.
uint32_t ReadChecked(VhStream& stream, void* buffer, uint32_t count, bool mustRead)
{
    uint32_t got = 0;
    stream.Read(buffer, count, &got);
    // A count larger than asked for is cut, so the subtraction below cannot wrap.
    if (got > count) got = count;
    if (got < count)
    {
        if (mustRead) VH_THROW(VhFormatErr);
        std::memset(static_cast<uint8_t*>(buffer) + got, 0, count - got);
    }
    return got;
}

bool NeedsSwap(int32_t byteOrder)
{
    return byteOrder != VhGetHostByteOrder();
}
} // namespace

uint8_t VhStreamReadByte(VhStream& stream, bool mustRead)
{
    uint8_t value = 0;
    ReadChecked(stream, &value, 1, mustRead);
    return value;
}

uint16_t VhStreamReadInt16(VhStream& stream, bool mustRead, int32_t byteOrder)
{
    uint16_t value = 0;
    ReadChecked(stream, &value, sizeof value, mustRead);
    // The swap also applies to a short read. If only the byte 0x12 of a big-endian value arrives
    // on a little-endian host, the zeroed rest makes the result 0x1200.
    return NeedsSwap(byteOrder) ? VhSwap16(value) : value;
}

uint32_t VhStreamReadInt32(VhStream& stream, bool mustRead, int32_t byteOrder)
{
    uint32_t value = 0;
    ReadChecked(stream, &value, sizeof value, mustRead);
    return NeedsSwap(byteOrder) ? VhSwap32(value) : value;
}

uint64_t VhStreamReadInt64(VhStream& stream, bool mustRead, int32_t byteOrder)
{
    uint64_t value = 0;
    ReadChecked(stream, &value, sizeof value, mustRead);
    return NeedsSwap(byteOrder) ? VhSwap64(value) : value;
}

uint32_t VhStreamReadBlock(VhStream& stream, uint32_t count, void* buffer, bool mustRead)
{
    if (count == 0) return 0;
    if (!buffer) VH_THROW(VhArgErr);
    uint32_t got = 0;
    stream.Read(buffer, count, &got);
    if (got < count && mustRead) VH_THROW(VhFormatErr);
    // Unlike ReadChecked, this leaves the rest of the buffer as it was after a short read, so the
    // caller must heed the returned count.
    return got < count ? got : count;
}

VhString VhStreamReadPascalString(VhStream& stream, bool mustRead)
{
    const uint8_t length = VhStreamReadByte(stream, mustRead);
    char bytes[256];
    // The length is at most 255, so it fits the array. Without mustRead, bytes missing from the
    // stream are handed to the string as zeros, and the announced length stays.
    ReadChecked(stream, bytes, length, mustRead);
    return VhString(bytes, length, false);
}

VhString VhStreamReadUnicodeString(VhStream& stream, bool mustRead)
{
    // Three UTF-8 bytes per unit at most must still fit a string's 32-bit length.
    constexpr uint32_t maxUnits = 0x7FFFFFFE / 3;
    const uint32_t count = VhStreamReadInt32(stream, mustRead, 0);
    if (count > maxUnits) VH_THROW_MSG(VhFormatErr, "Unicode string length out of range");

    // The units are read in chunks, so a corrupt count costs no more memory than the data holds.
    // Units that a short read leaves out are zero and would be dropped as trailing zeros anyway.
    std::vector<char16_t> units;
    uint32_t remaining = count;
    while (remaining > 0)
    {
        const uint32_t chunk = remaining < 4096 ? remaining : 4096;
        const size_t start = units.size();
        units.resize(start + chunk);
        uint32_t got = 0;
        stream.Read(units.data() + start, chunk * 2, &got);
        if (got > chunk * 2) got = chunk * 2;
        if (got < chunk * 2)
        {
            if (mustRead) VH_THROW(VhFormatErr);
            // An odd trailing byte is the high byte of a unit whose low byte stays zero.
            units.resize(start + (got + 1) / 2);
            break;
        }
        remaining -= chunk;
    }
    if (VhGetHostByteOrder() != 0)
        VhSwap16Array(reinterpret_cast<uint16_t*>(units.data()),
                      static_cast<int32_t>(units.size()));
    // This drops a terminator that the writer counted, along with any padding. Zeros further
    // inside become spaces below, so the units A, 0, B, 0 come back as "A B".
    while (!units.empty() && units.back() == 0)
        units.pop_back();
    if (units.empty()) return VhString();
    for (char16_t& unit : units)
        if (unit == 0) unit = u' ';
    return VhString(units.data(), static_cast<int32_t>(units.size())).UTF16ToUTF8();
}

void VhStreamPrintf(VhStream* stream, const char* format, ...)
{
    if (!stream) return;
    va_list args;
    va_start(args, format);
    const VhVaListEnd end(args);
    const VhString text = VhString::FormatV(format, args);
    const int32_t length = std::min(text.Length(), 4094);
    if (length > 0) stream->Write(text.CStr(), static_cast<uint32_t>(length), nullptr);
}

void VhStreamWriteByte(VhStream& stream, uint32_t value)
{
    // Only the low 8 bits are written: 0x1FF goes out as 0xFF.
    const uint8_t byte = static_cast<uint8_t>(value);
    stream.Write(&byte, 1, nullptr);
}

void VhStreamWriteInt16(VhStream& stream, uint32_t value, int32_t byteOrder)
{
    uint16_t v = static_cast<uint16_t>(value);
    if (NeedsSwap(byteOrder)) v = VhSwap16(v);
    stream.Write(&v, sizeof v, nullptr);
}

void VhStreamWriteInt32(VhStream& stream, uint32_t value, int32_t byteOrder)
{
    if (NeedsSwap(byteOrder)) value = VhSwap32(value);
    stream.Write(&value, sizeof value, nullptr);
}

void VhStreamWriteInt64(VhStream& stream, uint64_t value, int32_t byteOrder)
{
    if (NeedsSwap(byteOrder)) value = VhSwap64(value);
    stream.Write(&value, sizeof value, nullptr);
}

void VhStreamWritePascalString(VhStream& stream, const VhString& text)
{
    // The same reduced length is used for the prefix and the data, so the two agree: a 300-byte
    // string is written as the byte 44 and its first 44 bytes.
    const uint8_t length = static_cast<uint8_t>(text.Length());
    stream.Write(&length, 1, nullptr);
    if (length > 0) stream.Write(text.CStr(), length, nullptr);
}

void VhStreamWriteUnicodeString(VhStream& stream, const VhString& text, bool terminator)
{
    const VhString wide = text.UTF8ToUTF16();
    // Length counts bytes, and a UTF-16 unit takes two.
    const uint32_t units = static_cast<uint32_t>(wide.Length()) / 2;
    // The vector starts zeroed, so the terminator is already in place and needs no swap. "Hi" with
    // a terminator becomes the count 3 and the bytes 00 48 00 69 00 00.
    std::vector<uint16_t> bigEndian(units + (terminator ? 1 : 0), 0);
    if (units > 0) std::memcpy(bigEndian.data(), wide.CStr(), units * 2);
    if (VhGetHostByteOrder() != 0) VhSwap16Array(bigEndian.data(), static_cast<int32_t>(units));
    VhStreamWriteInt32(stream, static_cast<uint32_t>(bigEndian.size()), 0);
    if (!bigEndian.empty())
        stream.Write(bigEndian.data(), static_cast<uint32_t>(bigEndian.size() * 2), nullptr);
}

VhStream& operator<<(VhStream& stream, const VhString& text)
{
    const int32_t length = text.Length();
    if (length > 0) stream.Write(text.CStr(), static_cast<uint32_t>(length), nullptr);
    return stream;
}

VhStream& operator<<(VhStream& stream, const char* text)
{
    if (!text) VH_THROW(VhArgErr);
    const size_t length = std::strlen(text);
    if (length > 0) stream.Write(text, static_cast<uint32_t>(length), nullptr);
    return stream;
}

VhStream& operator<<(VhStream& stream, int value)
{
    // The longest int, -2147483648, takes 11 characters and the closing zero, so the text is never
    // cut.
    char text[16];
    const int length = std::snprintf(text, sizeof text, "%d", value);
    stream.Write(text, static_cast<uint32_t>(length), nullptr);
    return stream;
}

VhStream& operator<<(VhStream& stream, long long value)
{
    char text[32];
    const int length = std::snprintf(text, sizeof text, "%lld", value);
    stream.Write(text, static_cast<uint32_t>(length), nullptr);
    return stream;
}

void VhCopyStream(VhStream& source, VhStream& destination, int64_t count, uint32_t chunkSize)
{
    // A zero chunk would never reach the end of the source.
    if (chunkSize == 0) VH_THROW(VhArgErr);
    std::unique_ptr<uint8_t[]> chunk(new uint8_t[chunkSize]);
    int64_t remaining = count;
    for (;;)
    {
        uint32_t ask = chunkSize;
        // The last request shrinks to what is left, so nothing past the count is taken from the
        // source: 10 bytes in chunks of 4 are asked for as 4, 4 and 2.
        if (count > 0 && remaining < static_cast<int64_t>(chunkSize))
            ask = static_cast<uint32_t>(remaining);
        uint32_t got = 0;
        source.Read(chunk.get(), ask, &got);
        if (got > ask) got = ask;
        if (got > 0) destination.Write(chunk.get(), got, nullptr);
        if (count > 0)
        {
            remaining -= got;
            // With a count, short reads are fine and only an empty one ends the copy early; that
            // is not reported, so the destination may receive fewer bytes than asked.
            if (remaining <= 0 || got == 0) break;
        }
        else if (got < ask)
        {
            break;
        }
    }
}

int64_t VhSeekTarget(int64_t offset, int32_t whence, const std::function<int64_t()>& end,
                     const std::function<int64_t()>& current)
{
    int64_t target = offset;
    bool overflow = false;
    switch (whence)
    {
    case VhSeekStart:
        break;
    case VhSeekFromEnd:
        // An end of 100 and an offset of 10 give 90. The builtin reports a result outside 64 bits
        // instead of running into signed overflow, which would be undefined.
        overflow = __builtin_sub_overflow(end(), offset, &target);
        break;
    case VhSeekRelative:
        overflow = __builtin_add_overflow(current(), offset, &target);
        break;
    default:
        VH_THROW(VhArgErr);
    }
    if (overflow || target < 0) VH_THROW(VhFileSeekFailed);
    return target;
}
