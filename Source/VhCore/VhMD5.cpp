/*
 * Computes an MD5 digest over input that arrives in pieces of any length. The context carries the
 * four chaining words, the bit count and a partly filled block from one call to the next. Updates
 * complete that block, transform whole blocks straight from the input and keep the remainder; the
 * final step sends its padding and length through the same update path. A context must be
 * initialised before its first update, and again before reuse, because the final step zeroes it.
 */
#include "VhMD5.h"

#include <cstring>

namespace
{
constexpr uint32_t Rotate(uint32_t x, int n)
{
    // n must lie in 1..31, since a shift by 32 is undefined; the table's shifts run from 4 to 23.
    return (x << n) | (x >> (32 - n));
}

uint32_t LoadLittle(const uint8_t* p)
{
    // Built byte by byte, so neither host byte order nor alignment matters: 01 02 03 04 gives
    // 0x04030201.
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

void StoreLittle(uint8_t* p, uint32_t x)
{
    p[0] = uint8_t(x);
    p[1] = uint8_t(x >> 8);
    p[2] = uint8_t(x >> 16);
    p[3] = uint8_t(x >> 24);
}

// Per-round shift amounts and the sine table T[i] = floor(2^32 * |sin(i + 1)|) of RFC 1321.
constexpr int Shifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};
constexpr uint32_t Sines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};
} // namespace

void VhMD5Init(VhMD5Context* context)
{
    context->state[0] = 0x67452301;
    context->state[1] = 0xefcdab89;
    context->state[2] = 0x98badcfe;
    context->state[3] = 0x10325476;
    context->count[0] = 0;
    context->count[1] = 0;
    std::memset(context->buffer, 0, sizeof context->buffer);
}

void VhMD5Transform(uint32_t state[4], const uint8_t block[64])
{
    uint32_t x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = LoadLittle(block + 4 * i);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i)
    {
        const int round = i / 16;
        uint32_t f;
        int k;
        // Each formula for k visits all sixteen words once per round; in round 1, i = 17 gives 86
        // % 16 = 6.
        switch (round)
        {
        case 0:
            f = (b & c) | (~b & d);
            k = i;
            break;
        case 1:
            f = (b & d) | (c & ~d);
            k = (5 * i + 1) % 16;
            break;
        case 2:
            f = b ^ c ^ d;
            k = (3 * i + 5) % 16;
            break;
        default:
            f = c ^ (b | ~d);
            k = (7 * i) % 16;
            break;
        }
        const uint32_t next = b + Rotate(a + f + Sines[i] + x[k], Shifts[round][i % 4]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

void VhMD5Update(VhMD5Context* context, const void* bytes, uint32_t count)
{
    if (count == 0) return;
    const uint8_t* input = static_cast<const uint8_t*>(bytes);
    // The count is in bits: 560 bits are 70 bytes, so 6 bytes are waiting in the buffer.
    uint32_t used = (context->count[0] >> 3) & 63;
    const uint32_t low = context->count[0] + (count << 3);
    // A sum smaller than its start has wrapped, which carries into the high word.
    if (low < context->count[0]) ++context->count[1];
    context->count[0] = low;
    // Adds the three top bits that count << 3 pushed out.
    context->count[1] += count >> 29;

    uint32_t i = 0;
    const uint32_t room = 64 - used;
    if (count >= room)
    {
        std::memcpy(context->buffer + used, input, room);
        VhMD5Transform(context->state, context->buffer);
        for (i = room; i + 63 < count; i += 64)
            VhMD5Transform(context->state, input + i);
        used = 0;
    }
    // Fewer than 64 bytes remain here, so the buffer is never left full between calls.
    std::memcpy(context->buffer + used, input + i, count - i);
}

void VhMD5Final(uint8_t digest[16], VhMD5Context* context)
{
    uint8_t length[8];
    // Saved before padding, because the padding updates also advance the count.
    StoreLittle(length, context->count[0]);
    StoreLittle(length + 4, context->count[1]);
    // 0x80, then zeros up to 56 bytes modulo 64, then the bit count.
    static const uint8_t padding[64] = {0x80};
    const uint32_t used = (context->count[0] >> 3) & 63;
    // The length needs 8 bytes: with 60 used, 60 of padding and 8 of length end exactly at 128.
    const uint32_t padCount = used < 56 ? 56 - used : 120 - used;
    VhMD5Update(context, padding, padCount);
    VhMD5Update(context, length, 8);
    for (int i = 0; i < 4; ++i)
        StoreLittle(digest + 4 * i, context->state[i]);
    std::memset(context, 0, sizeof *context);
}
