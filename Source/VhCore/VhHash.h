#pragma once

#include <cstdint>

class VhString;

// h = h * 37 + byte over every byte of the string (wrapping in 32 bits), then the low 31 bits.
int32_t VhHashString(const VhString& text);
