/*
 * Keeps a stream's bytes in one heap block, with a single position that Read and Write share and
 * advance. Seek moves that position without a check, so the two data calls judge it themselves: a
 * negative one throws VhIndexError, and one past the content reads nothing. Changes of capacity go
 * through SetCapacity, which swaps in a new block, so a pointer from GetData or GetByteAt holds
 * only until the block is replaced or freed.
 */
#include "VhBuffer.h"

#include "VhError.h"

#include <algorithm>
#include <cstring>

VhBuffer::VhBuffer() = default;

VhBuffer::VhBuffer(const void* bytes, uint32_t n) : m_Mode(1)
{
    if (n > 0)
    {
        m_Data = new uint8_t[n]();
        if (bytes) std::memcpy(m_Data, bytes, n);
    }
    m_Size = m_Capacity = n;
}

VhBuffer::~VhBuffer()
{
    delete[] m_Data;
}

void VhBuffer::Read(void* buffer, uint32_t count, uint32_t* countRead)
{
    if (countRead) *countRead = 0;
    if (m_Position < 0) VH_THROW(VhIndexError);
    const uint32_t position = static_cast<uint32_t>(m_Position);
    const uint32_t available = position < m_Size ? m_Size - position : 0;
    const uint32_t n = std::min(count, available);
    // This return comes before the block check, so a buffer of size 0 without a block reads as end
    // of data, while a freed one that still announces bytes goes on to throw.
    if (n == 0) return;
    if (!m_Data) VH_THROW(VhFileNotOpen);
    if (!buffer) VH_THROW(VhArgErr);
    std::memcpy(buffer, m_Data + position, n);
    m_Position += static_cast<int32_t>(n);
    if (countRead) *countRead = n;
}

void VhBuffer::Write(const void* buffer, uint32_t count, uint32_t* countWritten)
{
    if (countWritten) *countWritten = 0;
    if (m_Position < 0) VH_THROW(VhIndexError);
    if (!m_Data && count > 0 && m_Size > 0) VH_THROW(VhFileNotOpen);
    // The position is a signed 32-bit number, so the content ends below 2 GiB.
    const uint64_t end = static_cast<uint64_t>(m_Position) + count;
    if (end > static_cast<uint64_t>(INT32_MAX)) VH_THROW(VhBufferTooSmall);
    if (end > m_Size)
    {
        if (m_Mode == 1) VH_THROW(VhBufferTooSmall);
        if (end > m_Capacity)
        {
            // The spare room is half the new end, capped by the growth limit; a negative limit
            // counts as 0. With the default limit, an end of 350 gets 175 spare bytes and a
            // capacity of 525. Since end is below 2^31, the sum fits 32 bits.
            const uint64_t spare = std::min<uint64_t>(std::max(m_GrowthLimit, 0), end / 2);
            SetCapacity(static_cast<uint32_t>(end + spare));
        }
        // SetCapacity is virtual, so an override may grant less than was asked; the memset and
        // memcpy below rely on this check.
        if (end > m_Capacity) VH_THROW(VhBufferTooSmall);
        // Bytes between the old size and the position would otherwise hold whatever the block
        // held and could reach a file.
        const uint32_t gapStart = m_Size;
        m_Size = static_cast<uint32_t>(end);
        std::memset(m_Data + gapStart, 0, m_Size - gapStart);
    }
    if (count > 0 && buffer) std::memcpy(m_Data + m_Position, buffer, count);
    m_Position += static_cast<int32_t>(count);
    if (countWritten) *countWritten = count;
}

void VhBuffer::Seek(int64_t offset, int32_t whence)
{
    // The position is 32 bits: offsets are taken modulo 2^32, as a 32-bit position wraps, so a
    // huge offset is never signed overflow.
    const uint32_t low = static_cast<uint32_t>(offset);
    switch (whence)
    {
    case VhSeekStart:
        m_Position = static_cast<int32_t>(low);
        break;
    case VhSeekFromEnd:
        // The offset counts backwards here: with a size of 10, an offset of 4 gives position 6.
        m_Position = static_cast<int32_t>(m_Size - low);
        break;
    case VhSeekRelative:
        m_Position = static_cast<int32_t>(static_cast<uint32_t>(m_Position) + low);
        break;
    default:
        VH_THROW(VhArgErr);
    }
}

int64_t VhBuffer::Tell()
{
    return m_Position;
}

bool VhBuffer::CanSeek()
{
    return true;
}

void VhBuffer::SetMode(int32_t mode)
{
    m_Mode = mode;
    if (!m_Data) SetCapacity(256);
}

void VhBuffer::Free()
{
    delete[] m_Data;
    m_Data = nullptr;
    m_Capacity = 0;
}

void VhBuffer::Clear()
{
    m_Position = 0;
    // With the size at 0, SetCapacity has nothing to copy. A block that already has 256 bytes
    // stays, along with its old bytes.
    m_Size = 0;
    SetCapacity(256);
}

uint8_t* VhBuffer::GetData(uint32_t* size)
{
    if (size) *size = m_Size;
    return m_Data;
}

uint32_t VhBuffer::GetRemaining()
{
    // A position outside the content leaves nothing to read, not a wrapped count.
    if (m_Position < 0 || static_cast<uint32_t>(m_Position) >= m_Size) return 0;
    return m_Size - static_cast<uint32_t>(m_Position);
}

VhString VhBuffer::ToString()
{
    if (m_Size > static_cast<uint32_t>(INT32_MAX) - 1) VH_THROW(VhBufferTooSmall);
    if (!m_Data) return VhString("", 0, true);
    return VhString(reinterpret_cast<const char*>(m_Data), static_cast<int32_t>(m_Size), true);
}

void VhBuffer::SetCapacity(uint32_t n)
{
    if (n == m_Capacity && (m_Data || n == 0)) return;
    // Allocating before any member changes means that a failed allocation leaves the old content
    // whole. The new block starts zeroed, so room gained by growing reads as zero.
    uint8_t* block = n > 0 ? new uint8_t[n]() : nullptr;
    const uint32_t keep = std::min(m_Size, n);
    if (m_Data && keep > 0) std::memcpy(block, m_Data, keep);
    delete[] m_Data;
    m_Data = block;
    m_Size = keep;
    if (m_Position > static_cast<int64_t>(m_Size)) m_Position = static_cast<int32_t>(m_Size);
    m_Capacity = n;
}

uint32_t VhBuffer::GetCapacity()
{
    return m_Capacity;
}

void VhBuffer::SetSize(uint32_t n)
{
    m_Size = std::min(n, m_Capacity);
    // Shrinking keeps the block and its capacity, and pulls a position past the new end back to
    // that end.
    if (m_Position > static_cast<int64_t>(m_Size)) m_Position = static_cast<int32_t>(m_Size);
}

uint32_t VhBuffer::GetSize()
{
    return m_Size;
}

void VhBuffer::SetGrowthLimit(int32_t n)
{
    m_GrowthLimit = n;
}

uint8_t* VhBuffer::GetByteAt(int32_t index)
{
    if (!m_Data || index < 0 || static_cast<uint32_t>(index) >= m_Size) VH_THROW(VhIndexError);
    return m_Data + index;
}
