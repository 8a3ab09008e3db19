#pragma once

#include "VhByteOrder.h"
#include "VhString.h"

#include <cstdint>
#include <cstring>

class VhICCTag;

// Field access inside tag data whose numeric fields are in a known byte order. Callers check the
// bounds before they touch a field.
namespace VhICCTagBytes
{
// Channels a lookup-table tag may have on either side.
constexpr int32_t MaxChannels = 15;

inline uint32_t Get32(const uint8_t* p, int32_t order)
{
    return order == VhBigEndian ? (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) |
                                      (uint32_t(p[2]) << 8) | uint32_t(p[3])
                                : (uint32_t(p[3]) << 24) | (uint32_t(p[2]) << 16) |
                                      (uint32_t(p[1]) << 8) | uint32_t(p[0]);
}

inline uint16_t Get16(const uint8_t* p, int32_t order)
{
    return order == VhBigEndian ? uint16_t((p[0] << 8) | p[1]) : uint16_t((p[1] << 8) | p[0]);
}

inline void Put32(uint8_t* p, uint32_t v, int32_t order)
{
    if (order == VhBigEndian)
    {
        p[0] = uint8_t(v >> 24), p[1] = uint8_t(v >> 16), p[2] = uint8_t(v >> 8), p[3] = uint8_t(v);
    }
    else
    {
        p[3] = uint8_t(v >> 24), p[2] = uint8_t(v >> 16), p[1] = uint8_t(v >> 8), p[0] = uint8_t(v);
    }
}

inline void Put16(uint8_t* p, uint32_t v, int32_t order)
{
    if (order == VhBigEndian)
        p[0] = uint8_t(v >> 8), p[1] = uint8_t(v);
    else
        p[1] = uint8_t(v >> 8), p[0] = uint8_t(v);
}

inline void Swap32At(uint8_t* p)
{
    uint8_t t = p[0];
    p[0] = p[3], p[3] = t;
    t = p[1];
    p[1] = p[2], p[2] = t;
}

inline void Swap16At(uint8_t* p)
{
    const uint8_t t = p[0];
    p[0] = p[1], p[1] = t;
}

// "'desc'" for messages; bytes that are not printable show as '?'.
inline VhString Quote(uint32_t signature)
{
    char text[7] = {'\'', 0, 0, 0, 0, '\'', 0};
    for (int i = 0; i < 4; ++i)
    {
        const char c = char((signature >> (24 - 8 * i)) & 0xFF);
        text[1 + i] = (c >= 0x20 && c < 0x7F) ? c : '?';
    }
    return VhString(text);
}

// Throws VhInvalidICCTag naming the tag's signature and type, then the detail.
[[noreturn]] void ThrowInvalid(const VhICCTag& tag, const VhString& detail);
} // namespace VhICCTagBytes
