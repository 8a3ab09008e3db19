#pragma once

#include <cstdint>

// A colour type: four ASCII characters, the first in the most significant byte ("Lab " is
// 0x4C616220); 0 means no colour type. Vectors and matrices carry one in their type field without
// interpreting it.
using VhColorType = int32_t;

constexpr VhColorType VhMakeColorType(char a, char b, char c, char d)
{
    return static_cast<VhColorType>((static_cast<uint32_t>(static_cast<uint8_t>(a)) << 24) |
                                    (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 16) |
                                    (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 8) |
                                    static_cast<uint8_t>(d));
}

constexpr VhColorType VhColorTypeNone = 0;
