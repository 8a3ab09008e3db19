/*
 * Checks the conversions between doubles and integer codes: words and bytes spread over a range,
 * signed fixed point with 16 and with 8 fraction bits, and linear interpolation. The tables fix
 * the rules at the edges, namely rounding, saturation, NaN and ranges without width. A separate
 * test sends every word and byte code to a double and back. Expected codes are compared exactly,
 * while doubles are given a small tolerance.
 */
#include "VhNumEncoding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();
} // namespace

TEST(VhNumEncoding, DoubleToWordAndByte)
{
    struct Row
    {
        const char* name;
        double v, low, high;
        uint32_t word, byte;
    };
    // The position in the range is scaled by 65535 or 255 and rounded. 40 in 20..100 is a quarter
    // of the way, so 16383.75 gives 16384 and 63.75 gives 64. In the inverted range 0.25 lies
    // three quarters of the way from 1 to 0, hence 49151. NaN and a range without width give 0
    // instead of an undefined conversion.
    const Row rows[] = {
        {"mid rounds half up", 0.5, 0, 1, 32768, 128},
        {"top", 1.0, 0, 1, 65535, 255},
        {"below range", -0.1, 0, 1, 0, 0},
        {"above range", 1.7, 0, 1, 65535, 255},
        {"just under top", 0.99999, 0, 1, 65534, 255},
        {"byte 254.49", 0.998, 0, 1, 65404, 254},
        {"byte 254.745", 0.999, 0, 1, 65469, 255},
        {"offset range", 40, 20, 100, 16384, 64},
        {"inverted range", 0.25, 1, 0, 49151, 191},
        {"zero-width range", 3, 3, 3, 0, 0},
        {"NaN", NaN, 0, 1, 0, 0},
        {"plus infinity", Inf, 0, 1, 65535, 255},
        {"minus infinity", -Inf, 0, 1, 0, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(VhDoubleToWord(row.v, row.low, row.high), row.word);
        EXPECT_EQ(VhDoubleToByte(row.v, row.low, row.high), row.byte);
    }
}

TEST(VhNumEncoding, EveryCodeSurvivesTheRoundTrip)
{
    struct Row
    {
        const char* name;
        double low, high;
    };
    const Row rows[] = {{"unit", 0, 1}, {"signed", -2, 3.5}, {"255 scale", 0, 255}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // ASSERT stops at the first bad code; EXPECT could print thousands of failures.
        for (uint32_t c = 0; c <= 65535; ++c)
            ASSERT_EQ(VhDoubleToWord(VhWordToDouble(c, row.low, row.high), row.low, row.high), c);
        for (uint32_t c = 0; c <= 255; ++c)
            ASSERT_EQ(VhDoubleToByte(VhByteToDouble(c, row.low, row.high), row.low, row.high), c);
        // The end codes must hit the limits themselves, so a full-scale value does not drift when
        // it is stored and read again.
        EXPECT_DOUBLE_EQ(VhWordToDouble(65535, row.low, row.high), row.high);
        EXPECT_DOUBLE_EQ(VhByteToDouble(0, row.low, row.high), row.low);
    }
}

TEST(VhNumEncoding, S15Fixed16)
{
    struct Row
    {
        const char* name;
        double v;
        int32_t code;
    };
    // Halves round upwards, not away from zero: half a step gives 1 but minus half a step gives 0.
    // 0.9642 * 65536 is 63189.8, so 63190. Values outside the range stop at the limits of int32_t.
    const Row rows[] = {
        {"one", 1.0, 0x00010000},
        {"minus one", -1.0, -65536},
        {"half a step rounds up", 0.5 / 65536, 1},
        {"minus half a step rounds up", -0.5 / 65536, 0},
        {"D50 X", 0.9642, 63190},
        {"largest in range", 32767.0, 32767 * 65536},
        {"smallest in range", -32768.0, INT32_MIN},
        {"above range", 40000, 0x7FFFFFFF},
        {"below range", -40000, INT32_MIN},
        {"NaN", NaN, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(VhDoubleToS15Fixed16(row.v), row.code);
    }
    EXPECT_DOUBLE_EQ(VhS15Fixed16ToDouble(63190), 63190 / 65536.0);
    EXPECT_DOUBLE_EQ(VhS15Fixed16ToDouble(INT32_MIN), -32768.0);
}

TEST(VhNumEncoding, Fixed8)
{
    struct Row
    {
        const char* name;
        double v;
        int32_t code;
    };
    // 2.2 * 256 = 563.2 gives 563, and 1.8 * 256 = 460.8 gives 461. The code is a signed 16-bit
    // number, so 128.0 is already one step too high and stops at 32767. For 1e300 the limit must
    // be applied before the conversion, since a cast of a double that does not fit is undefined.
    const Row rows[] = {
        {"gamma 2.2", 2.2, 563},
        {"gamma 1.8", 1.8, 461},
        {"minus one", -1.0, -256},
        {"half a step rounds up", 0.5 / 256, 1},
        {"minus half a step rounds up", -0.5 / 256, 0},
        {"largest", 32767 / 256.0, 32767},
        {"smallest", -128.0, -32768},
        {"above range saturates", 128.0, 32767},
        {"far above range", 1e300, 32767},
        {"below range saturates", -300.0, -32768},
        {"NaN", NaN, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(VhDoubleToFixed8(row.v), row.code);
    }

    struct Back
    {
        const char* name;
        int32_t code;
        double v;
    };
    // Only the low 16 bits count, read as signed: 0xFF00 is -256 and so -1.0. 563 comes back as
    // 2.19921875, not 2.2, because a step is 1/256.
    const Back backs[] = {
        {"gamma", 563, 2.19921875},
        {"negative", -256, -1.0},
        {"high bit of 16 is the sign", 0xFF00, -1.0},
        {"bits above 16 ignored", 0x12345, 0x2345 / 256.0},
    };
    for (const Back& row : backs)
    {
        SCOPED_TRACE(row.name);
        EXPECT_DOUBLE_EQ(VhFixed8ToDouble(row.code), row.v);
    }
}

TEST(VhNumEncoding, InterpolateLinear)
{
    struct Row
    {
        const char* name;
        double x0, y0, x1, y1, x, y;
    };
    // x may lie outside the two points, and the line is then extended. When the two x values are
    // equal or nearly so, the slope would be a division by almost zero, so the result is the mean
    // of the y values whatever x is: (10 + 20) / 2 = 15.
    const Row rows[] = {
        {"inside", 0, 0, 10, 100, 2.5, 25},
        {"beyond the end, no clamping", 0, 0, 1, 1, 2, 2},
        {"falling", 1, 10, 3, 0, 2, 5},
        {"coinciding x gives the mean", 1, 10, 1 + 1e-9, 20, 5, 15},
        {"equal x gives the mean", 4, -2, 4, 2, 100, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(VhInterpolateLinear(row.x0, row.y0, row.x1, row.y1, row.x), row.y, 1e-12);
    }
}
