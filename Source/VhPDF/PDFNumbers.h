#pragma once

#include <cstdint>

// Number texts of PDF files, NUL-terminated.

// Digits only (also none); false at the first other byte. overflow is set, and the value stops
// growing, once it no longer fits 31 bits.
bool PDFParseUnsigned(const char* text, int32_t& value, bool& overflow);
// An optional "-" and digits; an empty text and a lone "-" give 0.
bool PDFParseInteger(const char* text, int32_t& value, bool& overflow);
// An optional "-", digits, at most one ".", digits. Trailing zeros of the fraction are cut off in
// place; decimals counts the digits left after the point. A text without a point must be an
// integer.
bool PDFParseReal(char* text, int32_t& decimals, float& value);
