#pragma once

#include "VhStream.h"

#include <cstdint>

// Reads or writes bits most significant first through a byte stream; one record serves either
// reading or writing, never both.
class VhBitStream
{
public:
    VhBitStream() = default;
    ~VhBitStream();
    VhBitStream(const VhBitStream&) = delete;
    VhBitStream& operator=(const VhBitStream&) = delete;

    // Releases the stream held; retains the new one unless adopt hands over the caller's reference.
    void Attach(VhStream* stream, bool adopt);
    // The next n bits (at most 32), the first read bit highest. complete tells whether all n came;
    // the bits read before the stream ended are in the low part of the result.
    int32_t ReadBits(int32_t n, bool* complete);
    // The low n bits of value (at most 32), most significant first.
    void WriteBits(int32_t n, uint32_t value);
    // Writes a partly filled byte, its remaining low bits 0.
    void FlushBits();
    // Lets go of the stream; the references to it left after that, 0 without a stream.
    int32_t Release();

private:
    VhStream* m_Stream = nullptr;
    uint32_t m_Byte = 0;
    int32_t m_Bits = 0;
};
