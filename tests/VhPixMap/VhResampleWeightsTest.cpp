/*
 * Checks the line resampler and its kernel function against tables of worked values. The helper
 * builds a fresh weights object for each call, so the table rows can't influence one another. One
 * test keeps a single object across calls instead, to show that its weights stay bound to the
 * lengths they were built for.
 */
#include "VhResampleWeights.h"

#include "VhError.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
std::vector<int32_t> Resampled(const std::vector<int32_t>& src, int32_t m, int32_t method)
{
    VhResampleWeights weights;
    // Prefilled with -1, so an element the resampler leaves unwritten stands out; the empty source
    // row relies on this to show that zeros really are written.
    std::vector<int32_t> dst(size_t(m), -1);
    weights.Resample(dst.data(), m, src.data(), int32_t(src.size()), method);
    return dst;
}
} // namespace

TEST(VhResampleWeights, EnlargingAndReducingByMethod)
{
    struct Row
    {
        const char* name;
        std::vector<int32_t> src;
        int32_t m;
        int32_t method;
        std::vector<int32_t> expected;
    };
    // Nearest picks index i*3/7 rounded down when going from three to seven: 0,0,0,1,1,2,2. Point
    // sampling takes the middle of each span: (i+0.5)*4/2 gives 1 and 3, hence 20 and 40.
    // Averaging three to two uses spans of 1.5: (30+0.5*60)/1.5 = 40. The halfway value 127.5 is
    // expected as 127.
    const std::vector<Row> rows = {
        {"linear enlarging", {0, 255}, 4, 2, {0, 0, 127, 255}},
        {"nearest enlarging", {0, 255}, 4, 1, {0, 0, 255, 255}},
        {"nearest of three to seven", {1, 2, 3}, 7, 1, {1, 1, 1, 2, 2, 3, 3}},
        {"area average", {0, 0, 100, 100}, 2, 2, {0, 100}},
        {"area average of a ramp", {10, 20, 30, 40}, 2, 2, {15, 35}},
        {"point sampling", {10, 20, 30, 40}, 2, 1, {20, 40}},
        {"point sampling to one", {10, 20, 30, 40}, 1, 1, {30}},
        {"tent within the span", {10, 20, 30, 40}, 2, 3, {20, 36}},
        {"area average of three to two", {30, 60, 90}, 2, 2, {40, 80}},
        {"same length copies", {5, 6}, 2, 11, {5, 6}},
        {"empty source gives zeros", {}, 3, 2, {0, 0, 0}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Resampled(row.src, row.m, row.method), row.expected);
    }
}

TEST(VhResampleWeights, EveryKernelKeepsAConstantLine)
{
    const std::vector<int32_t> flat(7, 77);
    for (int32_t method = 0; method <= 10; ++method)
    {
        SCOPED_TRACE(method);
        EXPECT_EQ(Resampled({77, 77, 77}, 7, method), std::vector<int32_t>(7, 77));
    }
    // Methods 11 and 100 are accepted when reducing but refused when enlarging, so they appear
    // only in this list. Reducing may be off by one.
    for (const int32_t method : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 100})
    {
        SCOPED_TRACE(method);
        for (const int32_t value : Resampled(flat, 3, method))
            EXPECT_NEAR(value, 77, 1);
    }
}

TEST(VhResampleWeights, UnknownMethodsAreRefused)
{
    EXPECT_EQ(VhErrorCodeOf([] { Resampled({0, 255}, 4, 11); }), VhArgErr);
    EXPECT_EQ(VhErrorCodeOf([] { Resampled({0, 255}, 4, 100); }), VhArgErr);
    EXPECT_EQ(VhErrorCodeOf([] { Resampled({0, 255, 3}, 2, 12); }), VhArgErr);
    EXPECT_EQ(VhErrorCodeOf([] { Resampled({0, 255}, 4, -1); }), VhArgErr);
    VhResampleWeights weights;
    std::vector<int32_t> out(4);
    const std::vector<int32_t> in(9, 1);
    // The object now holds weights for 8 to 4. Other lengths raise an index error until Clear
    // drops them.
    weights.Resample(out.data(), 4, in.data(), 8, 0);
    EXPECT_EQ(VhErrorCodeOf([&] { weights.Resample(out.data(), 3, in.data(), 9, 0); }),
              VhIndexError);
    weights.Clear();
    EXPECT_NO_THROW(weights.Resample(out.data(), 3, in.data(), 9, 0));
}

TEST(VhResampleWeights, MitchellNetravaliValues)
{
    struct Row
    {
        double b, c, x, expected;
    };
    // With b = 0 and c = 0.5, x = 0.5 gives (9*0.125 - 15*0.25 + 6)/6 = 0.5625. The row at -1.5
    // covers a negative x and a negative lobe.
    const Row rows[] = {
        {0.0, 0.5, 0.0, 1.0},
        {0.0, 0.5, 1.0, 0.0},
        {0.0, 0.5, 0.5, 0.5625},
        {0.0, 0.5, -1.5, -0.0625},
        {1.0 / 3, 1.0 / 3, 0.0, 8.0 / 9},
        {1.0 / 3, 1.0 / 3, 1.0, 1.0 / 18},
        {1.0, 0.0, 0.0, 2.0 / 3},
        {1.0, 0.0, 1.0, 1.0 / 6},
        {0.0, 0.5, 2.0, 0.0},
    };
    for (const Row& row : rows)
        EXPECT_NEAR(VhMitchellNetravali(row.b, row.c, row.x), row.expected, 1e-12)
            << row.b << " " << row.c << " " << row.x;
}
