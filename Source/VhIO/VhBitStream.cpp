/*
 * Moves bit fields through a byte stream with one byte of buffer. When reading, m_Bits counts the
 * bits of m_Byte not yet used; when writing, it counts those already filled, so the two uses
 * cannot be mixed. A writer ends with FlushBits, because Release and Attach discard a partly
 * filled byte.
 */
#include "VhBitStream.h"

#include "VhError.h"

VhBitStream::~VhBitStream()
{
    Release();
}

void VhBitStream::Attach(VhStream* stream, bool adopt)
{
    // Retaining before the release keeps a stream alive that is attached again while this object
    // holds its last reference.
    if (stream && !adopt) stream->Retain();
    Release();
    m_Stream = stream;
}

int32_t VhBitStream::ReadBits(int32_t n, bool* complete)
{
    if (n < 0 || n > 32 || !m_Stream) VH_THROW(VhArgErr);
    uint32_t result = 0;
    int32_t wanted = n;
    while (wanted > 0)
    {
        if (m_Bits == 0)
        {
            uint8_t byte = 0;
            uint32_t got = 0;
            m_Stream->Read(&byte, 1, &got);
            if (got == 0) break;
            m_Byte = byte;
            m_Bits = 8;
        }
        const int32_t take = wanted < m_Bits ? wanted : m_Bits;
        // With byte 0xB4, reading 3 bits gives 0xB4 >> 5 = 5, and reading 5 more gives 0xB4 & 31 =
        // 20.
        const uint32_t bits = (m_Byte >> (m_Bits - take)) & ((1u << take) - 1u);
        result = (result << take) | bits;
        m_Bits -= take;
        wanted -= take;
    }
    if (complete) *complete = wanted == 0;
    return static_cast<int32_t>(result);
}

void VhBitStream::WriteBits(int32_t n, uint32_t value)
{
    if (n < 0 || n > 32 || !m_Stream) VH_THROW(VhArgErr);
    for (int32_t bit = n - 1; bit >= 0; --bit)
    {
        m_Byte = (m_Byte << 1) | ((value >> bit) & 1u);
        if (++m_Bits == 8)
        {
            VhStreamWriteByte(*m_Stream, m_Byte);
            m_Byte = 0;
            m_Bits = 0;
        }
    }
}

void VhBitStream::FlushBits()
{
    // Three bits of value 5 are shifted left by 5 and written as 0xA0.
    if (m_Bits > 0 && m_Stream) VhStreamWriteByte(*m_Stream, m_Byte << (8 - m_Bits));
    m_Byte = 0;
    m_Bits = 0;
}

int32_t VhBitStream::Release()
{
    VhStream* stream = m_Stream;
    m_Stream = nullptr;
    m_Byte = 0;
    m_Bits = 0;
    if (!stream) return 0;
    // Read beforehand, since the stream may be gone after its Release.
    const int32_t left = stream->GetRefCount() - 1;
    stream->Release();
    return left;
}
