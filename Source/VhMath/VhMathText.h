#pragma once

#include <cstdint>

// Number scanning for the text forms of vectors and matrices, always in the C locale.

// One number as scanf's "%f" reads it: leading white space skipped, single precision, widened to
// double. Returns false when nothing scans; consumed counts the characters read.
bool VhScanFloat(const char* text, double& value, int32_t& consumed);
// One decimal integer as scanf's "%d" reads it; false when nothing scans or it leaves 32 bits.
bool VhScanInt(const char* text, int32_t& value, int32_t& consumed);
// Like the standard atof in the C locale: 0 for text that is no number.
double VhTextToDouble(const char* text);
