#pragma once

#include <cstdint>

// Codes over a range [low, high]: rounded half up and clamped to the code range.
uint16_t VhDoubleToWord(double v, double low, double high);
double VhWordToDouble(uint32_t code, double low, double high);
uint8_t VhDoubleToByte(double v, double low, double high);
double VhByteToDouble(uint32_t code, double low, double high);

// ICC s15Fixed16Number, saturated at the ends of the signed 32-bit range.
int32_t VhDoubleToS15Fixed16(double v);
double VhS15Fixed16ToDouble(int32_t n);

// Signed 8.8 fixed point in the low 16 bits, as the single-value ICC curve stores its gamma;
// values outside -128 .. 127.996 saturate at -32768 and 32767.
int32_t VhDoubleToFixed8(double v);
double VhFixed8ToDouble(int32_t n);

// The line through (x0, y0) and (x1, y1) at x; the mean of y0 and y1 when x0 and x1 coincide.
double VhInterpolateLinear(double x0, double y0, double x1, double y1, double x);
