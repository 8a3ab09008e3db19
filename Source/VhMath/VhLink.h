#pragma once

#include <cstdint>

// Grid points per axis for a link with that many input channels. Quality 0, -1, -2, -4 and -5
// pick from the built-in table; a quality above 0 is an explicit point count, returned unchanged.
// Quality -3 and below -5 throw VhArgErr.
int32_t VhLinkGridSize(int32_t channels, int32_t quality);
// 2^k + 1 for k > 0, else k unchanged.
int32_t VhPowerGridSize(int32_t k);
// The smallest of 3, 5, 9, 17, 33, 65 that holds n points (65 for anything above 33); 1 and 2
// give 2, and n <= 0 is returned unchanged.
int32_t VhRoundUpLinkGridSize(int32_t n);
