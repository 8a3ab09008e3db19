#pragma once

#include <cstdint>

// Byte-order codes: data whose code differs from the host's is swapped.
constexpr int32_t VhBigEndian = 0;
constexpr int32_t VhLittleEndian = 1;

int32_t VhGetHostByteOrder();

uint16_t VhSwap16(uint16_t value);
uint32_t VhSwap32(uint32_t value);
uint64_t VhSwap64(uint64_t value);

// Swap count values in place; a null array (or a count below 1) is left alone.
uint16_t* VhSwap16Array(uint16_t* values, int32_t count);
uint32_t* VhSwap32Array(uint32_t* values, int32_t count);
