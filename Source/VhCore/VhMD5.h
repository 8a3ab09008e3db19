#pragma once

#include <cstdint>

// The MD5 message digest of RFC 1321. Used for ICC profile IDs and by the PDF security handler;
// not for anything that needs a secure hash.
struct VhMD5Context
{
    uint32_t state[4];
    // Bit count modulo 2^64, low word first.
    uint32_t count[2];
    uint8_t buffer[64];
};

void VhMD5Init(VhMD5Context* context);
void VhMD5Update(VhMD5Context* context, const void* bytes, uint32_t count);
// Pads, appends the length and writes the 16-byte digest; the context is cleared afterwards.
void VhMD5Final(uint8_t digest[16], VhMD5Context* context);
// One 64-byte block into the four state words.
void VhMD5Transform(uint32_t state[4], const uint8_t block[64]);
