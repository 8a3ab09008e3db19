/*
 * Implements a string whose copies share one counted buffer, with a private copy made before a
 * write. Buffers come from a cache or, failing that, from the heap with the share count placed
 * behind the text; TakeBuffer and FreeBuffer keep the two kinds apart through m_CountInBuffer.
 * Writing methods call MakeUnique first, and in text mode handing out writable memory sets
 * m_Length to -1, so that Length counts again later. Byte mode keeps an explicit length and may
 * hold zero bytes. Formatting parses the format itself, collects the pieces in a fixed buffer and
 * returns them as a new string.
 */
#include "VhString.h"

#include "VhCLocale.h"
#include "VhError.h"
#include "VhMemoryCache.h"
#include "VhObject.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>

namespace
{
// Formatted text is cut at 4094 bytes, and the same 4096 caps the width and precision a format may
// ask for.
constexpr int32_t FormatBufferSize = 4096;
constexpr int32_t FormatMaxLength = FormatBufferSize - 2;

int32_t FoldSigned(char c)
{
    // Taken as signed on every platform, so bytes from 0x80 up sort before ASCII: 0xE9 counts as
    // -23. Only the ASCII letters are folded.
    const int32_t value = static_cast<signed char>(c);
    return value >= 'A' && value <= 'Z' ? value + ('a' - 'A') : value;
}

// Backtracks only to the last '*', so hostile patterns cost at most text x pattern steps.
bool MatchWildcard(const char* p, const char* t)
{
    const char* starPattern = nullptr;
    const char* starText = nullptr;
    while (*t)
    {
        if (*p == '*')
        {
            // The star first stands for nothing; the positions are kept so that it can be widened
            // later.
            starPattern = ++p;
            starText = t;
        }
        else if (*p != 0 && (*p == '?' || *p == *t))
        {
            ++p;
            ++t;
        }
        else if (starPattern)
        {
            // A mismatch after a star lets the star take one more byte and tries again. With "*ab"
            // on "aab", 'b' fails on the second 'a', the star takes the first 'a' and "ab" then
            // matches.
            p = starPattern;
            t = ++starText;
        }
        else
        {
            return false;
        }
    }
    // Stars left over at the end of the text match nothing and are skipped.
    while (*p == '*')
        ++p;
    return *p == 0;
}

// Where the count goes behind a text block of size bytes.
constexpr uint32_t CountOffset(uint32_t size)
{
    // Rounds up to the alignment of the count: with 4-byte alignment, a block of 5 bytes has its
    // count at offset 8.
    return (size + alignof(int32_t) - 1) / alignof(int32_t) * alignof(int32_t);
}

// A separate count goes back to its own cache, while one inside the block goes along with the
// block. The size is capacity + 1 because TakeBuffer keeps one byte out of the capacity for the
// final zero. Call it only when no holder is left.
void FreeBuffer(char* data, int32_t* count, int32_t capacity, bool countInBuffer) noexcept
{
    if (!countInBuffer) VhStringCountCache().Give(count, 1);
    VhStringBufferCache().Give(data, static_cast<uint32_t>(capacity) + 1);
}
} // namespace

// Sets the buffer members but neither releases the old buffer nor sets m_Length: a caller that has
// a buffer must save its members first. The members change only after every allocation has
// succeeded, so a throw leaves the string as it was.
void VhString::TakeBuffer(uint32_t need, uint32_t maximum)
{
    char* buffer = VhStringBufferCache().TakeCached(need, &maximum);
    const bool countInBuffer = !buffer;
    int32_t* shares = nullptr;
    if (buffer)
    {
        try
        {
            shares = VhStringCountCache().Take(1);
        }
        catch (...)
        {
            // Without this the block would be lost, since no member points to it yet.
            VhStringBufferCache().Give(buffer, maximum);
            throw;
        }
    }
    else
    {
        // A block from the heap takes its count along: one allocation a string, not two. Handed
        // back, it serves as a text block of need bytes.
        maximum = need;
        buffer = new char[CountOffset(need) + sizeof(int32_t)];
        shares = new (buffer + CountOffset(need)) int32_t;
    }
    *shares = 1;
    m_Data = buffer;
    m_Count = shares;
    m_CountInBuffer = countInBuffer;
    // One byte less than the block, so m_Data[m_Capacity] is still a valid place for a zero.
    m_Capacity = static_cast<int32_t>(std::min<uint32_t>(maximum - 1, INT32_MAX - 1));
}

// Asks for more than needed to leave room for appends: 5 bytes need a block of 6 and accept a
// cached one of up to 19.
void VhString::Allocate(const char* data, int32_t count)
{
    TakeBuffer(static_cast<uint32_t>(count) + 1,
               ((static_cast<uint32_t>(count) * 3 + 3) >> 1) + 10);
    if (data) std::memcpy(m_Data, data, static_cast<size_t>(count));
    m_Data[count] = 0;
    // The zero in the very last byte ends the text even if a later writer fills everything below
    // the capacity.
    m_Data[m_Capacity] = 0;
    // Without data a text string has only room and no content, so its length is 0; a byte string
    // counts the whole room as content.
    m_Length = (m_ByteMode || data) ? count : 0;
}

// The holder that brings the count to zero frees the buffer. The members are cleared in either
// case, so a second call does nothing; m_ByteMode is left to the caller.
void VhString::ReleaseBuffer() noexcept
{
    if (m_Count && VhAtomicDecrement(m_Count) == 0)
        FreeBuffer(m_Data, m_Count, m_Capacity, m_CountInBuffer);
    m_Data = nullptr;
    m_Count = nullptr;
    m_Length = 0;
    m_Capacity = 0;
    m_CountInBuffer = false;
}

VhString::VhString(const char* text)
{
    if (text)
        Allocate(text, static_cast<int32_t>(std::min<size_t>(std::strlen(text), INT32_MAX - 1)));
}

VhString::VhString(char byte)
{
    // A zero byte is stored as well and gives length 1, unlike in the operators that append a
    // byte.
    Allocate(&byte, 1);
}

VhString::VhString(const char* data, int32_t count, bool byteMode) : m_ByteMode(byteMode)
{
    // Tested before the pointer, so null with a count of 0 gives an empty string instead of an
    // error.
    if (count <= 0) return;
    if (!data) VH_THROW(VhArgErr);
    Allocate(data, count);
}

VhString::VhString(int32_t n, bool byteMode) : m_ByteMode(byteMode)
{
    // In text mode n is only the room and the length starts at 0; in byte mode the string holds n
    // zero bytes.
    if (n <= 0) return;
    Allocate(nullptr, n);
    // Zeroed rather than left unset, so no stale bytes of a recycled block show through.
    std::memset(m_Data, 0, static_cast<size_t>(n));
}

VhString::VhString(const char16_t* units, int32_t count) : m_ByteMode(true)
{
    if (!units) return;
    if (count < 0)
    {
        // A negative count means that a zero unit ends the text. The scan gives up one above the
        // largest count accepted below, so text that long throws instead of being cut.
        count = 0;
        while (units[count] != 0 && count < INT32_MAX / 2)
            ++count;
    }
    if (count == 0) return;
    if (count > INT32_MAX / 2 - 1) VH_THROW(VhBufferTooSmall);
    // The units are kept as raw bytes in memory order, two for each, so the length is in bytes and
    // not in characters.
    Allocate(reinterpret_cast<const char*>(units), count * 2);
}

VhString::VhString(const VhString& other)
    : m_Data(other.m_Data), m_Count(other.m_Count), m_Length(other.m_Length),
      m_Capacity(other.m_Capacity), m_ByteMode(other.m_ByteMode),
      m_CountInBuffer(other.m_CountInBuffer)
{
    // Copying costs one increment and no bytes; the text is copied only when one of the sharers
    // writes.
    if (m_Count) VhAtomicIncrement(m_Count);
}

VhString::VhString(VhString&& other) noexcept
    : m_Data(std::exchange(other.m_Data, nullptr)), m_Count(std::exchange(other.m_Count, nullptr)),
      m_Length(std::exchange(other.m_Length, 0)), m_Capacity(std::exchange(other.m_Capacity, 0)),
      m_ByteMode(other.m_ByteMode), m_CountInBuffer(std::exchange(other.m_CountInBuffer, false))
{
}

VhString::~VhString()
{
    ReleaseBuffer();
    m_ByteMode = false;
}

VhString& VhString::operator=(const VhString& other)
{
    if (this == &other) return *this;
    if (other.m_Count) VhAtomicIncrement(other.m_Count);
    ReleaseBuffer();
    m_Data = other.m_Data;
    m_Count = other.m_Count;
    m_Length = other.m_Length;
    m_Capacity = other.m_Capacity;
    m_ByteMode = other.m_ByteMode;
    m_CountInBuffer = other.m_CountInBuffer;
    return *this;
}

VhString& VhString::operator=(VhString&& other) noexcept
{
    if (this == &other) return *this;
    ReleaseBuffer();
    m_Data = std::exchange(other.m_Data, nullptr);
    m_Count = std::exchange(other.m_Count, nullptr);
    m_Length = std::exchange(other.m_Length, 0);
    m_Capacity = std::exchange(other.m_Capacity, 0);
    m_ByteMode = other.m_ByteMode;
    m_CountInBuffer = std::exchange(other.m_CountInBuffer, false);
    return *this;
}

VhString& VhString::operator=(const char* text)
{
    // The new string is complete before the old buffer is released, so text may point into this
    // string.
    return *this = VhString(text);
}

VhString& VhString::operator=(char byte)
{
    return *this = VhString(byte);
}

void VhString::AssignBytes(const char* data, int32_t count, bool byteMode)
{
    if (count > 0 && !data) VH_THROW(VhArgErr);
    m_ByteMode = byteMode;
    if (count < 0) count = 0;
    // The buffer is reused only when no other string reads it and the new bytes leave room for the
    // terminator below the capacity.
    if (m_Count && *m_Count == 1 && count < m_Capacity)
    {
        // The bytes may lie inside this very buffer.
        std::memmove(m_Data, data ? data : "", static_cast<size_t>(count));
        m_Length = count;
        m_Data[count] = 0;
        return;
    }
    // Built before the old buffer is given up, because data may lie inside it.
    VhString fresh(data, count, byteMode);
    *this = std::move(fresh);
}

int32_t VhString::Length() const
{
    if (!m_Data) return 0;
    // A negative length means that a writer had access to the text. It is counted once, up to the
    // capacity, and kept until the next such access.
    if (m_Length < 0)
        m_Length = static_cast<int32_t>(strnlen(m_Data, static_cast<size_t>(m_Capacity)));
    return m_Length;
}

char VhString::GetAt(int32_t pos) const
{
    // The bound is the capacity, not the length, so positions behind the text are accepted too.
    if (!m_Data || pos < 0 || pos >= m_Capacity) VH_THROW(VhIndexError);
    return m_Data[pos];
}

// The reference must be used before the string is copied or changed: a copy made in between shares
// the buffer and would change with the write, and Length called in between would keep a stale
// count.
char& VhString::At(int32_t pos)
{
    if (!m_Data || pos < 0) VH_THROW(VhIndexError);
    MakeUnique(true);
    // A private copy may be smaller than the shared buffer was.
    if (pos >= m_Capacity) VH_THROW(VhIndexError);
    return m_Data[pos];
}

char* VhString::GetBuffer(int32_t* length)
{
    if (length) *length = 0;
    if (!m_Data) return nullptr;
    MakeUnique(true);
    // The length is counted here without being stored. In text mode m_Length stays -1, so that
    // what the caller writes through the pointer is counted by the next Length.
    if (length)
        *length = m_Length >= 0
                      ? m_Length
                      : static_cast<int32_t>(strnlen(m_Data, static_cast<size_t>(m_Capacity)));
    return m_Data;
}

// Leaves this string as the only holder of a buffer, creating one if there is none. Its own share
// plus a temporary probe make 2, so a count of 3 or more after the increment shows another holder.
// The probe also keeps the old buffer alive while it is copied.
void VhString::MakeUnique(bool writing)
{
    if (!m_Data)
    {
        // An empty string gets a real one-byte buffer, so that callers can rely on m_Data and
        // m_Count afterwards.
        TakeBuffer(1, 11);
        m_Length = 0;
        m_Data[0] = 0;
        m_Data[m_Capacity] = 0;
    }
    else if (VhAtomicIncrement(m_Count) >= 3)
    {
        // Shared: take a private copy, then drop the probe and this string's share of the old one.
        char* oldData = m_Data;
        int32_t* oldCount = m_Count;
        const int32_t oldCapacity = m_Capacity;
        const bool oldCountInBuffer = m_CountInBuffer;
        // Taken now because Allocate replaces the members that Length reads.
        const int32_t length = Length();
        try
        {
            Allocate(oldData, length);
        }
        catch (...)
        {
            // Only the probe is dropped: the members still refer to the old buffer and keep their
            // share of it.
            VhAtomicDecrement(oldCount);
            throw;
        }
        m_Length = length;
        VhAtomicDecrement(oldCount);
        // With two sharers the count went from 2 to 3 and now falls to 1, left to the other
        // string. It reaches 0 if that string let go during the copy, and then the old buffer is
        // freed here.
        if (VhAtomicDecrement(oldCount) == 0)
            FreeBuffer(oldData, oldCount, oldCapacity, oldCountInBuffer);
    }
    else
    {
        VhAtomicDecrement(m_Count);
    }
    if (!m_Data) VH_THROW(VhGeneralErr);
    // The writer may put a zero anywhere, so the length of a text is unknown from here on. A byte
    // string keeps its length, as a zero does not end it.
    if (writing && !m_ByteMode) m_Length = -1;
}

void VhString::Append(const char* data, int32_t count)
{
    if (count < 0 || (count > 0 && !data)) VH_THROW(VhArgErr);
    if (!m_Data)
    {
        AssignBytes(data, count, m_ByteMode);
        return;
    }
    if (count == 0) return;
    // A byte string has no terminator to count up to, so its length must be known.
    if (m_Length < 0 && m_ByteMode) VH_THROW(VhGeneralErr);
    const int32_t length = Length();
    // Added in 64 bits, because the 32-bit sum could overflow before the test.
    if (static_cast<int64_t>(length) + count > INT32_MAX - 2) VH_THROW(VhBufferTooSmall);
    // Never write into a buffer another string still reads; the bytes may come from it too.
    const auto address = reinterpret_cast<uintptr_t>(data);
    const auto own = reinterpret_cast<uintptr_t>(m_Data);
    const bool fromSelf = address >= own && address <= own + static_cast<uintptr_t>(m_Capacity);
    VhString keep;
    // The extra share makes MakeUnique copy to a new buffer, while keep holds the source bytes
    // unchanged until they have been appended.
    if (fromSelf) keep = *this;
    MakeUnique();
    // Growth allows for half as much again as the old capacity, so a run of small appends copies
    // rarely. At capacity 20, adding 4 bytes to 18 needs 23, which is raised to 30, and a cached
    // block of up to 46 is accepted.
    if (length + count > m_Capacity)
    {
        if (*m_Count != 1) VH_THROW(VhUnexpectedErr);
        uint32_t need = static_cast<uint32_t>(length) + static_cast<uint32_t>(count) + 1;
        uint64_t maximum = 2ull * need;
        if (2ull * need < 3ull * static_cast<uint32_t>(m_Capacity))
            need = static_cast<uint32_t>((3ull * static_cast<uint32_t>(m_Capacity)) / 2);
        need = std::max<uint32_t>(need, 10);
        maximum = std::max<uint64_t>(maximum, static_cast<uint64_t>(need) + 10);
        char* oldData = m_Data;
        int32_t* oldCount = m_Count;
        const int32_t oldCapacity = m_Capacity;
        const bool oldCountInBuffer = m_CountInBuffer;
        TakeBuffer(need, static_cast<uint32_t>(std::min<uint64_t>(maximum, INT32_MAX)));
        // One byte more than the length takes the terminator along.
        std::memcpy(m_Data, oldData, static_cast<size_t>(length) + 1);
        // Freed without a decrement, since the count was checked to be 1 above.
        FreeBuffer(oldData, oldCount, oldCapacity, oldCountInBuffer);
        m_Data[m_Capacity] = 0;
    }
    if (m_Length < 0) VH_THROW(VhGeneralErr);
    if (length + count > m_Capacity) VH_THROW(VhBufferTooSmall);
    std::memmove(m_Data + length, data, static_cast<size_t>(count));
    m_Length = length + count;
    m_Data[m_Length] = 0;
}

VhString& VhString::operator+=(const VhString& other)
{
    // Done before the arguments below are read, so in s += s the pointer and length come from the
    // buffer that s holds now.
    MakeUnique();
    Append(other.CStr(), other.Length());
    return *this;
}

VhString& VhString::operator+=(const char* text)
{
    if (!text) VH_THROW(VhArgErr);
    MakeUnique();
    Append(text, static_cast<int32_t>(std::min<size_t>(std::strlen(text), INT32_MAX - 1)));
    return *this;
}

VhString& VhString::operator+=(char byte)
{
    MakeUnique();
    // A zero byte adds nothing, so it cannot end up inside a text.
    if (byte != 0) Append(&byte, 1);
    return *this;
}

VhString operator+(const VhString& left, const VhString& right)
{
    // Shares the buffer of left until the append makes a private copy; left stays unchanged and
    // the result takes over its byte mode.
    VhString result(left);
    result += right;
    return result;
}

VhString operator+(char left, const VhString& right)
{
    VhString result(left);
    // The constructor would store a zero byte as content, so it is replaced by an empty text to
    // match the append operators.
    if (left == 0) result = VhString("");
    result += right;
    return result;
}

VhString operator+(const VhString& left, char right)
{
    VhString result(left);
    result += right;
    return result;
}

int32_t VhString::Compare(const VhString& other) const
{
    return Compare(other.CStr());
}

int32_t VhString::Compare(const char* other) const
{
    if (!other) VH_THROW(VhArgErr);
    // Stops at the first zero byte, in byte mode too. The result is brought to -1, 0 or 1, while
    // the variants that ignore case return the plain difference, such as -2 for "a" against "C".
    const int result = std::strcmp(CStr(), other);
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

int32_t VhString::CompareNoCase(const VhString& other) const
{
    return VhStrCmpNoCase(CStr(), other.CStr());
}

int32_t VhString::CompareNoCase(const char* other) const
{
    if (!other) VH_THROW(VhArgErr);
    return VhStrCmpNoCase(CStr(), other);
}

int32_t VhStrCmpNoCase(const char* a, const char* b)
{
    if (!a || !b) VH_THROW(VhArgErr);
    for (;; ++a, ++b)
    {
        const int32_t ca = FoldSigned(*a);
        const int32_t cb = FoldSigned(*b);
        // Testing one side for zero is enough: if only one text has ended, the two values differ
        // already.
        if (ca != cb || ca == 0) return ca - cb;
    }
}

int32_t VhStrNCmpNoCase(const char* a, const char* b, int32_t n)
{
    if (!a || !b) VH_THROW(VhArgErr);
    // Reads no further than n bytes or the common end of both texts; an n of 0 or less compares as
    // equal.
    for (int32_t i = 0; i < n; ++i)
    {
        const int32_t ca = FoldSigned(a[i]);
        const int32_t cb = FoldSigned(b[i]);
        if (ca != cb || ca == 0) return ca - cb;
    }
    return 0;
}

bool VhString::MatchesWildcard(const char* pattern) const
{
    if (!pattern) VH_THROW(VhArgErr);
    return MatchWildcard(pattern, CStr());
}

bool operator==(const VhString& left, const VhString& right)
{
    // Strings that share a buffer are equal without reading it.
    if (left.CStr() == right.CStr()) return true;
    // One byte string is enough to compare all bytes by length. The bytes 'a', 0, 'b' and 'a', 0,
    // 'c' differ here, but two text strings holding them would be equal, since strcmp stops at the
    // zero.
    if (left.IsByteMode() || right.IsByteMode())
    {
        const int32_t length = left.Length();
        return length == right.Length() &&
               std::memcmp(left.CStr(), right.CStr(), static_cast<size_t>(length)) == 0;
    }
    return std::strcmp(left.CStr(), right.CStr()) == 0;
}

bool operator==(const VhString& left, const char* right)
{
    // Null counts as an empty string here, while Compare throws on it.
    if (!right) return left.IsEmpty();
    return std::strcmp(left.CStr(), right) == 0;
}

bool operator<(const VhString& left, const VhString& right)
{
    return left.Compare(right) < 0;
}

int32_t VhString::Find(const char* sub, int32_t start, bool ignoreCase) const
{
    if (!sub) VH_THROW(VhArgErr);
    const int32_t length = Length();
    // A start equal to the length is allowed and leaves nothing to search; there only an empty sub
    // is found.
    if (start < 0 || start > length) VH_THROW(VhIndexError);
    const size_t subLength = std::strlen(sub);
    if (subLength > static_cast<size_t>(length)) return -1;
    const char* text = CStr();
    if (!ignoreCase)
    {
        // Searches by length, so it also finds text behind a zero byte. An empty sub is found at
        // start, with or without ignoreCase.
        const void* at = memmem(text + start, size_t(length - start), sub, subLength);
        return at ? static_cast<int32_t>(static_cast<const char*>(at) - text) : -1;
    }
    // The last position where sub still fits: 3 for "lo" in "Hello". A start behind it skips the
    // loop and gives -1.
    const int32_t last = length - static_cast<int32_t>(subLength);
    for (int32_t p = start; p <= last; ++p)
        if (VhStrNCmpNoCase(text + p, sub, static_cast<int32_t>(subLength)) == 0) return p;
    return -1;
}

int32_t VhString::ReverseFind(const char* sub, bool ignoreCase) const
{
    if (!sub) VH_THROW(VhArgErr);
    const int32_t length = Length();
    const size_t subLength = std::strlen(sub);
    if (subLength > static_cast<size_t>(length)) return -1;
    const char* text = CStr();
    // Goes down from the last position where sub fits, and returns an index counted from the
    // front. An empty sub is found at the length.
    for (int32_t p = length - static_cast<int32_t>(subLength); p >= 0; --p)
    {
        if (ignoreCase ? VhStrNCmpNoCase(text + p, sub, static_cast<int32_t>(subLength)) == 0
                       : std::memcmp(text + p, sub, subLength) == 0)
            return p;
    }
    return -1;
}

int32_t VhString::FindChar(char byte, int32_t start) const
{
    const int32_t length = Length();
    if (start < 0 || start > length) VH_THROW(VhIndexError);
    const char* text = CStr();
    // Limited by the length, so the terminator is not found, but a zero byte within a byte string
    // is.
    const void* found = std::memchr(text + start, byte, static_cast<size_t>(length - start));
    return found ? static_cast<int32_t>(static_cast<const char*>(found) - text) : -1;
}

int32_t VhString::ReverseFindChar(char byte) const
{
    const char* text = CStr();
    for (int32_t p = Length() - 1; p >= 0; --p)
    {
        if (text[p] == byte) return p;
    }
    return -1;
}

int32_t VhString::FindFirstOf(const char* set) const
{
    if (!set) VH_THROW(VhArgErr);
    const char* text = CStr();
    const int32_t length = Length();
    for (int32_t p = 0; p < length; ++p)
    {
        // strchr also finds the terminator of set, so without the first test a zero byte in the
        // text would count as a match.
        if (text[p] != 0 && std::strchr(set, text[p])) return p;
    }
    return -1;
}

VhString VhString::Mid(int32_t start, int32_t count) const
{
    const int32_t length = Length();
    // Moving start up does not shorten count: Mid(-2, 3) of "Hello" gives "Hel".
    if (start < 0) start = 0;
    if (start >= length || count == 0)
    {
        VhString empty;
        // The empty result is given a buffer of its own, in text mode whatever the mode of this
        // string.
        empty.Allocate(nullptr, 0);
        return empty;
    }
    // A negative count means the rest of the string. Comparing with length - start avoids the sum
    // start + count, which could overflow.
    if (count < 0 || count > length - start) count = length - start;
    return VhString(m_Data + start, count, m_ByteMode);
}

int32_t VhString::ToLong() const
{
    // Reads the leading number and ignores what follows: "12abc" gives 12, and text without a
    // number gives 0. Values outside 32 bits are clamped to the nearest limit.
    const long value = std::strtol(CStr(), nullptr, 10);
    return static_cast<int32_t>(std::clamp<long>(value, INT32_MIN, INT32_MAX));
}

// Expects nothing but digits after an optional minus, as no character is checked. The sum is
// unsigned, so the smallest value works: its magnitude 2^63 does not fit int64_t but does fit
// here, and is negated before the cast.
int64_t VhString::ToInt64() const
{
    const char* text = CStr();
    const bool negative = *text == '-';
    if (negative) ++text;
    uint64_t value = 0;
    for (; *text; ++text)
        value = value * 10 + static_cast<uint64_t>(static_cast<int64_t>(*text - '0'));
    return static_cast<int64_t>(negative ? 0 - value : value);
}

double VhString::ToDouble() const
{
    // The explicit C locale keeps the decimal point independent of the user's settings.
    if (!std::strchr(CStr(), ',')) return strtod_l(CStr(), nullptr, VhCLocale());
    // A comma is read as the decimal sign: "3,5" gives 3.5, and "1,234" gives 1.234. The change is
    // made in a separate string, so this one keeps its comma.
    VhString copy(CStr());
    char* text = copy.GetBuffer();
    *std::strchr(text, ',') = '.';
    return strtod_l(text, nullptr, VhCLocale());
}

bool VhString::ToBool() const
{
    // Any non-zero leading number is true, as are "true" and "yes" in any case; other words are
    // false.
    return ToLong() != 0 || VhStrCmpNoCase(CStr(), "true") == 0 ||
           VhStrCmpNoCase(CStr(), "yes") == 0;
}

uint32_t VhString::ToFourCC() const
{
    const int32_t length = Length();
    if (length == 0) return 0;
    uint32_t code = 0;
    // The first byte ends up highest and short text is filled with blanks: "abc" gives 0x61626320.
    // Bytes after the fourth are ignored.
    for (int32_t i = 0; i < 4; ++i)
        code = (code << 8) | (i < length ? static_cast<unsigned char>(m_Data[i]) : ' ');
    return code;
}

VhString VhString::SetLong(int32_t value)
{
    return *this = Format("%d", value);
}

VhString VhString::SetULong(uint32_t value)
{
    return *this = Format("%u", value);
}

VhString VhString::SetInt64(int64_t value)
{
    return *this = Format("%lld", static_cast<long long>(value));
}

VhString VhString::SetDouble(double value, const char* format)
{
    // A format passed in must take exactly one double, the only argument supplied.
    return *this = Format(format ? format : "%f", value);
}

VhString VhString::SetFourCC(uint32_t code)
{
    char bytes[4];
    for (int32_t i = 0; i < 4; ++i)
    {
        const char byte = static_cast<char>((code >> (24 - 8 * i)) & 0xFF);
        // Zero bytes become blanks, so code 0 gives four blanks and not an empty string, and
        // ToFourCC does not turn it back into 0.
        bytes[i] = byte == 0 ? ' ' : byte;
    }
    return *this = VhString(bytes, 4);
}

VhString VhString::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const VhVaListEnd end(args);
    return FormatV(format, args);
}

namespace
{
// Collects formatted output, keeping at most FormatMaxLength bytes.
class FormatOutput
{
public:
    void Put(const char* bytes, size_t count)
    {
        // What does not fit is dropped silently, which keeps m_Used within FormatMaxLength
        // whatever the pieces add up to.
        const size_t room = static_cast<size_t>(FormatMaxLength - m_Used);
        count = std::min(count, room);
        std::memcpy(m_Buffer + m_Used, bytes, count);
        m_Used += static_cast<int32_t>(count);
    }
    void Repeat(char byte, int32_t count)
    {
        for (; count > 0 && m_Used < FormatMaxLength; --count)
            m_Buffer[m_Used++] = byte;
    }
    bool Full() const { return m_Used >= FormatMaxLength; }
    VhString Result() const { return VhString(m_Buffer, m_Used); }

private:
    char m_Buffer[FormatBufferSize];
    int32_t m_Used = 0;
};

// Walks a copy of the caller's list and ends it in the destructor, so it is also ended when
// formatting throws. Copying is disabled because each va_copy needs exactly one va_end.
struct ArgumentList
{
    explicit ArgumentList(va_list args) { va_copy(list, args); }
    ~ArgumentList() { va_end(list); }
    ArgumentList(const ArgumentList&) = delete;
    ArgumentList& operator=(const ArgumentList&) = delete;
    va_list list;
};

// One conversion formatted through the C library (in the C locale).
template <typename T> void PutConversion(FormatOutput& out, const char* spec, T value)
{
    char piece[FormatBufferSize];
    // T must be the type that spec names, as nothing else ties the two together. snprintf returns
    // the length the full text would have had, so the count is limited below to what piece really
    // holds.
    const int written = std::snprintf(piece, sizeof(piece), spec, value);
    if (written > 0)
        out.Put(piece, std::min<size_t>(static_cast<size_t>(written), sizeof(piece) - 1));
}

// "%s" by hand: the precision bounds the bytes read, and a '0' flag pads with '0' as the Windows C
// run-time does (glibc pads with blanks), which the texts built with "%02s" rely on.
void PutString(FormatOutput& out, const char* text, bool leftAlign, bool zeroPad, int32_t width,
               int32_t precision)
{
    if (!text) text = "(null)";
    // With a precision at most that many bytes are read, so the text then needs no terminator.
    const size_t length =
        precision >= 0 ? strnlen(text, static_cast<size_t>(precision)) : std::strlen(text);
    const int32_t padding =
        width > 0 && static_cast<size_t>(width) > length ? width - static_cast<int32_t>(length) : 0;
    if (!leftAlign) out.Repeat(zeroPad ? '0' : ' ', padding);
    out.Put(text, length);
    // Padding on the right is blank even with a '0' flag, since zeros there would read as part of
    // the text.
    if (leftAlign) out.Repeat(' ', padding);
}
} // namespace

VhString VhString::FormatV(const char* format, va_list args)
{
    if (!format) VH_THROW(VhArgErr);
    const VhCLocaleScope cLocale;
    FormatOutput out;
    ArgumentList arguments(args);
    va_list& list = arguments.list;
    const char* p = format;
    // Ends as soon as the output is full; conversions after that point do not read their
    // arguments.
    while (*p && !out.Full())
    {
        if (*p != '%')
        {
            const char* next = std::strchr(p, '%');
            const size_t count = next ? static_cast<size_t>(next - p) : std::strlen(p);
            out.Put(p, count);
            p += count;
            continue;
        }
        // Kept so that an unfinished or unknown conversion can be put out exactly as written.
        const char* specStart = p++;
        if (*p == '%')
        {
            out.Put("%", 1);
            ++p;
            continue;
        }
        std::string flags;
        while (*p && std::strchr("-+ #0'", *p))
            flags += *p++;
        int32_t width = -1;
        if (*p == '*')
        {
            ++p;
            const int value = va_arg(list, int);
            if (value < 0)
            {
                // A negative '*' width means left alignment: -8 acts like the flag '-' with width
                // 8. INT_MIN has no positive counterpart and is replaced.
                flags += '-';
                width = value == INT_MIN ? INT32_MAX : -value;
            }
            else
            {
                width = value;
            }
        }
        else if (*p >= '0' && *p <= '9')
        {
            width = 0;
            // Capping after each digit keeps the product small: "99999" goes 9, 99, 999, 4096,
            // 4096.
            while (*p >= '0' && *p <= '9')
                width = std::min(width * 10 + (*p++ - '0'), FormatBufferSize);
        }
        width = std::min(width, FormatBufferSize);
        int32_t precision = -1;
        if (*p == '.')
        {
            ++p;
            // A point without digits means precision 0, while -1 stands for no precision given.
            precision = 0;
            if (*p == '*')
            {
                ++p;
                precision = va_arg(list, int);
            }
            else
            {
                while (*p >= '0' && *p <= '9')
                    precision = std::min(precision * 10 + (*p++ - '0'), FormatBufferSize);
            }
            // A negative '*' precision counts as not given.
            if (precision < 0) precision = -1;
            precision = std::min(precision, FormatBufferSize);
        }
        std::string length;
        while (*p && std::strchr("hlLqjzt", *p))
            length += *p++;
        const char conversion = *p;
        if (conversion == 0)
        {
            // The format ended inside a conversion: its text is put out as it stands and no
            // argument is read.
            out.Put(specStart, static_cast<size_t>(p - specStart));
            break;
        }
        ++p;

        // Rebuilt with any '*' already resolved, so snprintf needs only the value: "%-*.2f" with
        // width 8 becomes "%-8.2f".
        std::string spec = "%" + flags;
        if (width >= 0) spec += std::to_string(width);
        if (precision >= 0) spec.append(".").append(std::to_string(precision));
        const bool leftAlign = flags.find('-') != std::string::npos;
        const bool zeroPad = flags.find('0') != std::string::npos;
        // Each known conversion must read its argument with the type that was passed, even if it
        // prints nothing; otherwise the following conversions would read the wrong ones.
        switch (conversion)
        {
        // Arguments of type char and short arrive promoted to int, so "hh" and "h" read an int and
        // cut it down: 300 with "%hhd" prints 44.
        case 'd':
        case 'i':
            if (length == "l")
                PutConversion(out, (spec + "ld").c_str(), va_arg(list, long));
            else if (length == "ll" || length == "q" || length == "L")
                PutConversion(out, (spec + "lld").c_str(), va_arg(list, long long));
            else if (length == "j" || length == "z" || length == "t")
                PutConversion(out, (spec + "lld").c_str(),
                              static_cast<long long>(va_arg(list, intptr_t)));
            else if (length == "hh")
                PutConversion(out, (spec + "d").c_str(),
                              static_cast<int>(static_cast<signed char>(va_arg(list, int))));
            else if (length == "h")
                PutConversion(out, (spec + "d").c_str(),
                              static_cast<int>(static_cast<short>(va_arg(list, int))));
            else
                PutConversion(out, (spec + "d").c_str(), va_arg(list, int));
            break;
        case 'u':
        case 'o':
        case 'x':
        case 'X':
        {
            // The long sizes are all widened to unsigned long long and share this specification;
            // int and smaller sizes use the plain one.
            const std::string wide = spec + "ll" + conversion;
            spec += conversion;
            if (length == "l")
                PutConversion(out, wide.c_str(),
                              static_cast<unsigned long long>(va_arg(list, unsigned long)));
            else if (length == "ll" || length == "q" || length == "L")
                PutConversion(out, wide.c_str(), va_arg(list, unsigned long long));
            else if (length == "j" || length == "z" || length == "t")
                PutConversion(out, wide.c_str(),
                              static_cast<unsigned long long>(va_arg(list, uintptr_t)));
            else if (length == "hh")
                PutConversion(
                    out, spec.c_str(),
                    static_cast<unsigned>(static_cast<unsigned char>(va_arg(list, unsigned))));
            else if (length == "h")
                PutConversion(
                    out, spec.c_str(),
                    static_cast<unsigned>(static_cast<unsigned short>(va_arg(list, unsigned))));
            else
                PutConversion(out, spec.c_str(), va_arg(list, unsigned));
            break;
        }
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
        case 'a':
        case 'A':
            if (length == "L")
                PutConversion(out, (spec + "L" + conversion).c_str(), va_arg(list, long double));
            else
                PutConversion(out, (spec + conversion).c_str(), va_arg(list, double));
            break;
        case 'c':
        {
            const char byte = static_cast<char>(va_arg(list, int));
            // Padded by hand like "%s", so a '0' flag gives zeros here too: 'x' with "%03c"
            // becomes "00x".
            const int32_t padding = width > 1 ? width - 1 : 0;
            if (!leftAlign) out.Repeat(zeroPad ? '0' : ' ', padding);
            out.Put(&byte, 1);
            if (leftAlign) out.Repeat(' ', padding);
            break;
        }
        case 's':
            // A string with a length modifier, such as "%ls", prints nothing, but its pointer is
            // still read to keep the later arguments in step.
            if (length.empty())
                PutString(out, va_arg(list, const char*), leftAlign, zeroPad, width, precision);
            else
                va_arg(list, const void*);
            break;
        case 'p':
            PutConversion(out, (spec + 'p').c_str(), va_arg(list, void*));
            break;
        case 'n':
            // Writing through an argument pointer is never done.
            va_arg(list, void*);
            break;
        default:
            // An unknown conversion is copied as written and takes no argument.
            out.Put(specStart, static_cast<size_t>(p - specStart));
            break;
        }
    }
    return out.Result();
}
