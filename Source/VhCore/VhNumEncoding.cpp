/*
 * Converts doubles to integer codes and back, by scaling over a caller's range or by a fixed power
 * of two, and interpolates along a line. The range encoders divide by high - low, so the two
 * limits must differ.
 */
#include "VhNumEncoding.h"

#include <cmath>

// NaN fails every comparison, so each encoder tests for "not above zero" rather than "below
// zero": a NaN input then gives code 0 instead of an undefined conversion.

uint16_t VhDoubleToWord(double v, double low, double high)
{
    const double d = (v - low) * 65535.0 / (high - low);
    if (!(d >= 0.0)) return 0;
    // Tested before the cast, as rounding anything larger could exceed 16 bits.
    if (d >= 65534.5) return 65535;
    return static_cast<uint16_t>(d + 0.5);
}

double VhWordToDouble(uint32_t code, double low, double high)
{
    return low + code / 65535.0 * (high - low);
}

uint8_t VhDoubleToByte(double v, double low, double high)
{
    const double d = (v - low) * 255.0 / (high - low);
    if (!(d >= 0.0)) return 0;
    if (d >= 254.5) return 255;
    // Adding a half before truncation rounds: 0.5 over 0..1 scales to 127.5 and gives 128.
    return static_cast<uint8_t>(d + 0.5);
}

double VhByteToDouble(uint32_t code, double low, double high)
{
    return low + code / 255.0 * (high - low);
}

int32_t VhDoubleToS15Fixed16(double v)
{
    if (std::isnan(v)) return 0;
    if (v < -32768.0) return INT32_MIN;
    if (v > 32767.0) return INT32_MAX;
    return static_cast<int32_t>(std::floor(v * 65536.0 + 0.5));
}

double VhS15Fixed16ToDouble(int32_t n)
{
    return n / 65536.0;
}

int32_t VhDoubleToFixed8(double v)
{
    if (std::isnan(v)) return 0;
    const double r = std::floor(v * 256.0 + 0.5);
    if (r < -32768.0) return -32768;
    if (r > 32767.0) return 32767;
    return static_cast<int32_t>(r);
}

double VhFixed8ToDouble(int32_t n)
{
    // Bits above the low 16 are dropped and bit 15 becomes the sign: 0xFF80 reads as -128, giving
    // -0.5.
    return static_cast<int16_t>(static_cast<uint16_t>(n)) / 256.0;
}

double VhInterpolateLinear(double x0, double y0, double x1, double y1, double x)
{
    if (std::fabs(x1 - x0) <= 1e-8) return (y0 + y1) / 2.0;
    return y0 + (x - x0) / (x1 - x0) * (y1 - y0);
}
