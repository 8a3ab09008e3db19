/*
 * Checks a wrapper that swaps chosen colours, single points or whole gradients, before, after or
 * instead of an inner transform. The inner transform here is an RGB negative, so an expected value
 * shows at once whether it ran. The same replacements are sent through Apply and through the 8-bit
 * and 16-bit buffer calls, which must agree. Counters in the negative show how much work reaches
 * it, and later tests cover flags, verification and refused arguments.
 */
#include "VhReplaceColorTrafo.h"

#include "VhColors.h"
#include "VhError.h"
#include "../VhColor/VhTestColor.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// RGB negative, counting how often and on how many pixels its buffer paths run.
class NegativeTrafo : public VhTrafo
{
public:
    int32_t GetSrcDim() const override { return 3; }
    int32_t GetDstDim(int32_t) const override { return 3; }
    VhColorType GetSrcType() const override { return VhColorTypeRGB; }
    VhColorType GetDstType(VhColorType) const override { return VhColorTypeRGB; }
    VhVector Apply(const VhVector& in) override
    {
        if (fail) VH_THROW(VhUnexpectedErr);
        VhVector out(3, VhColorTypeRGB);
        for (int32_t i = 0; i < 3; ++i)
            out[i] = 255.0 - in[i];
        return out;
    }
    bool Supports8Bit() const override { return true; }
    bool Supports16Bit() const override { return true; }
    void ApplyPlanes8(int32_t count, const uint8_t* const* src, uint8_t* const* dst,
                      const int32_t* srcSteps, const int32_t* dstSteps, VhProgress*) override
    {
        Planes(count, src, dst, srcSteps, dstSteps, 255);
    }
    void ApplyPlanes16(int32_t count, const uint16_t* const* src, uint16_t* const* dst,
                       const int32_t* srcSteps, const int32_t* dstSteps, VhProgress*) override
    {
        Planes(count, src, dst, srcSteps, dstSteps, 65535);
    }

    // The counters cover the buffer paths alone; Apply leaves them unchanged. Setting fail makes
    // both Apply and the buffer paths throw.
    int32_t calls = 0;
    int32_t pixels = 0;
    bool fail = false;

private:
    template <typename S>
    void Planes(int32_t count, const S* const* src, S* const* dst, const int32_t* srcSteps,
                const int32_t* dstSteps, int32_t top)
    {
        if (fail) VH_THROW(VhUnexpectedErr);
        ++calls;
        pixels += count;
        // Every channel has its own pointer and its own step, counted in samples, so interleaved
        // and separate planes both work.
        for (int32_t p = 0; p < count; ++p)
            for (int32_t c = 0; c < 3; ++c)
                dst[c][p * dstSteps[c]] = S(top - src[c][p * srcSteps[c]]);
    }
};

std::vector<uint8_t> Through8(VhTrafo& trafo, const VhVector& in)
{
    const uint8_t src[3] = {uint8_t(in[0]), uint8_t(in[1]), uint8_t(in[2])};
    std::vector<uint8_t> dst(3);
    // The two zeros select tightly packed pixels. Fractions in the input were already cut off by
    // the conversion to bytes.
    trafo.ApplyBuffer8(1, src, dst.data(), 0, 0);
    return dst;
}

// One replacement with an input and the result expected from it. The list value is 1 to bypass the
// inner transform, 2 to replace its input and 4 to replace its output.
struct ReplaceCase
{
    const char* what;
    bool gradient;
    int32_t list;
    VhVector fromStart, fromEnd, toStart, toEnd;
    double tolerance;
    VhVector input;
    VhVector expected;
};

std::vector<ReplaceCase> Cases()
{
    // Fills the gradient ends in point rows, where Add doesn't read them.
    const VhVector none;
    // Traced by list: in "point on the input" the colour becomes 100 and the negative makes it
    // 155; in "point on the output" the negative of (50, 60, 70) is (205, 195, 185), which then
    // matches. For gradients the position along the source line is carried over: 40 of 100 gives
    // blue 80 and, after the negative, 175. In "falling output gradient" the negative is (140,
    // 170, 200), 0.6 of the way, hence 30. "Off the line" is 10 away with a tolerance of 2, so
    // just the negative applies.
    return {
        {"point bypass", false, 1, VhTestRGB(200, 10, 10), none, VhTestRGB(0, 0, 255), none, 3,
         VhTestRGB(202, 8, 11), VhTestRGB(0, 0, 255)},
        {"point bypass missed", false, 1, VhTestRGB(200, 10, 10), none, VhTestRGB(0, 0, 255), none,
         3, VhTestRGB(204, 10, 10), VhTestRGB(51, 245, 245)},
        {"point on the input", false, 2, VhTestRGB(50, 60, 70), none, VhTestRGB(100, 100, 100),
         none, 2, VhTestRGB(51, 60, 69), VhTestRGB(155, 155, 155)},
        {"point on the output", false, 4, VhTestRGB(205, 195, 185), none, VhTestRGB(1, 2, 3), none,
         0, VhTestRGB(50, 60, 70), VhTestRGB(1, 2, 3)},
        {"rising gradient", true, 2, VhTestRGB(0, 0, 0), VhTestRGB(100, 100, 100),
         VhTestRGB(0, 0, 0), VhTestRGB(0, 0, 200), 2, VhTestRGB(40, 40, 40),
         VhTestRGB(255, 255, 175)},
        {"falling gradient", true, 1, VhTestRGB(200, 100, 50), VhTestRGB(100, 100, 50),
         VhTestRGB(10, 20, 30), VhTestRGB(110, 20, 30), 2, VhTestRGB(150, 100, 50),
         VhTestRGB(60, 20, 30)},
        {"falling output gradient", true, 4, VhTestRGB(200, 200, 200), VhTestRGB(100, 150, 200),
         VhTestRGB(0, 0, 0), VhTestRGB(50, 50, 50), 2, VhTestRGB(115, 85, 55),
         VhTestRGB(30, 30, 30)},
        {"off the line", true, 1, VhTestRGB(200, 100, 50), VhTestRGB(100, 100, 50),
         VhTestRGB(10, 20, 30), VhTestRGB(110, 20, 30), 2, VhTestRGB(150, 110, 50),
         VhTestRGB(105, 145, 205)},
    };
}

void Add(VhReplaceColorTrafo& trafo, const ReplaceCase& c)
{
    if (c.gradient)
        trafo.AddGradientReplacement(c.fromStart, c.fromEnd, c.toStart, c.toEnd, c.list,
                                     c.tolerance);
    else
        trafo.AddReplacement(c.fromStart, c.toStart, c.list, c.tolerance);
}
} // namespace

TEST(VhReplaceColorTrafoTest, DoubleAndImagePathsAgree)
{
    for (const ReplaceCase& c : Cases())
    {
        SCOPED_TRACE(c.what);
        NegativeTrafo inner;
        VhReplaceColorTrafo trafo(&inner, false);
        Add(trafo, c);
        const VhVector out = trafo.Apply(c.input);
        EXPECT_LT(out.MaxAbsDifference(c.expected), 1e-9);
        const std::vector<uint8_t> out8 = Through8(trafo, c.input);
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_NEAR(out8[i], c.expected[i], 1.0) << "channel " << i;

        // Only the high bytes are matched: the low ones carry noise.
        const uint16_t src16[3] = {uint16_t(c.input[0] * 256 + 0x5a), uint16_t(c.input[1] * 256),
                                   uint16_t(c.input[2] * 256 + 0xff)};
        uint16_t out16[3] = {};
        trafo.ApplyBuffer16(1, src16, out16, 0, 0);
        // The input was scaled by 256 but the result is divided by 257, so an unmatched colour
        // comes back slightly off; hence a wider tolerance than for 8 bits.
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_NEAR(out16[i] / 257.0, c.expected[i], 1.5) << "channel " << i;
    }
}

TEST(VhReplaceColorTrafoTest, SixteenBitCodesFillBothBytes)
{
    NegativeTrafo inner;
    VhReplaceColorTrafo trafo(&inner, false);
    trafo.AddReplacement(VhTestRGB(200, 10, 10), VhTestRGB(255, 128, 0), 1, 0);
    const uint16_t src[6] = {200 * 256 + 255, 10 * 256, 10 * 256 + 17, 201 * 256, 10 * 256, 10 * 256};
    uint16_t dst[6] = {};
    trafo.ApplyBuffer16(2, src, dst, 0, 0);
    // An 8-bit value v is written as v * 257, so 255 gives 65535 and 128 gives 32896. Multiplying
    // by 256 would miss full scale.
    EXPECT_EQ(dst[0], 65535);
    EXPECT_EQ(dst[1], 32896);
    EXPECT_EQ(dst[2], 0);
    // The second pixel's high byte is 201: no match, the negative runs.
    EXPECT_EQ(dst[3], 65535 - 201 * 256);
}

TEST(VhReplaceColorTrafoTest, FlagsSwitchTheLists)
{
    NegativeTrafo inner;
    VhReplaceColorTrafo trafo(&inner, false);
    trafo.AddReplacement(VhTestRGB(10, 10, 10), VhTestRGB(1, 2, 3), 1, 0);
    EXPECT_EQ(trafo.GetFlags(), 255u);
    EXPECT_LT(trafo.Apply(VhTestRGB(10, 10, 10)).MaxAbsDifference(VhTestRGB(1, 2, 3)), 1e-12);

    trafo.SetFlags(0);
    EXPECT_LT(trafo.Apply(VhTestRGB(10, 10, 10)).MaxAbsDifference(VhTestRGB(245, 245, 245)), 1e-12);
    std::vector<uint8_t> src(300, 10);
    std::vector<uint8_t> dst(300);
    trafo.ApplyBuffer8(100, src.data(), dst.data(), 0, 0);
    // With the lists switched off the buffer goes to the inner transform in one call, all 100
    // pixels of it, without merging equal neighbours.
    EXPECT_EQ(inner.calls, 1);
    EXPECT_EQ(inner.pixels, 100);
    EXPECT_EQ(dst[299], 245);

    // The replacement sits in the bypass list, so enabling the other two lists doesn't bring it
    // back.
    trafo.SetFlags(VhReplaceColorTrafo::ListInput | VhReplaceColorTrafo::ListOutput);
    EXPECT_LT(trafo.Apply(VhTestRGB(10, 10, 10)).MaxAbsDifference(VhTestRGB(245, 245, 245)), 1e-12);
}

TEST(VhReplaceColorTrafoTest, BypassMatchesOnlyReplacementsOfTheDestinationType)
{
    NegativeTrafo inner;
    VhReplaceColorTrafo trafo(&inner, false);
    // A bypass result is final, so its type must be that of the destination. This CMY colour can't
    // stand in for RGB, and the negative runs.
    trafo.AddReplacement(VhTestRGB(10, 10, 10), VhVector(3, VhColorTypeCMY, 1.0, 2.0, 3.0), 1, 0);
    EXPECT_LT(trafo.Apply(VhTestRGB(10, 10, 10)).MaxAbsDifference(VhTestRGB(245, 245, 245)), 1e-12);
}

TEST(VhReplaceColorTrafoTest, CloseGradientEndsMakeAPoint)
{
    NegativeTrafo inner;
    VhReplaceColorTrafo point(&inner, false);
    // The source ends are 0.5 apart, less than the tolerance of 1, so the start colour alone is
    // used as a point.
    point.AddGradientReplacement(VhTestRGB(10, 10, 10), VhTestRGB(10.5, 10, 10), VhTestRGB(0, 0, 0),
                                 VhTestRGB(0, 0, 100), 2, 1.0);
    // Far along the line: a gradient would match, a point does not.
    EXPECT_LT(point.Apply(VhTestRGB(60, 10, 10)).MaxAbsDifference(VhTestRGB(195, 245, 245)), 1e-12);
    // 0.7 from the point is within tolerance and gives (0, 0, 0), then white. As a gradient this
    // would be position 1.4 and blue 140, so 115 after the negative.
    EXPECT_LT(point.Apply(VhTestRGB(10.7, 10, 10)).MaxAbsDifference(VhTestRGB(255, 255, 255)),
              1e-12);

    VhReplaceColorTrafo gradient(&inner, false);
    // With a tolerance of 0.1 the same ends make a gradient. Positions are not clamped to its
    // ends: (60 - 10) / 0.5 = 100.
    gradient.AddGradientReplacement(VhTestRGB(10, 10, 10), VhTestRGB(10.5, 10, 10),
                                    VhTestRGB(0, 0, 0), VhTestRGB(0, 0, 1), 2, 0.1);
    // p = 100, the replacement line's point (0, 0, 100) goes through the negative.
    EXPECT_LT(gradient.Apply(VhTestRGB(60, 10, 10)).MaxAbsDifference(VhTestRGB(255, 255, 155)),
              1e-9);
}

TEST(VhReplaceColorTrafoTest, RunsOfEqualPixelsAreTransformedOnce)
{
    NegativeTrafo inner;
    VhReplaceColorTrafo trafo(&inner, false);
    trafo.AddReplacement(VhTestRGB(0, 0, 0), VhTestRGB(9, 9, 9), 1, 0);
    std::vector<uint8_t> src;
    for (int32_t p = 0; p < 500; ++p)
        src.insert(src.end(), {40, 50, 60});
    for (int32_t p = 0; p < 300; ++p)
        src.insert(src.end(), {0, 0, 0});
    // Differs from the first colour by one in the last channel, so a comparison of fewer channels
    // would give the wrong blue below.
    for (int32_t p = 0; p < 200; ++p)
        src.insert(src.end(), {40, 50, 61});
    std::vector<uint8_t> dst(src.size());
    trafo.ApplyBuffer8(1000, src.data(), dst.data(), 0, 0);
    // One pixel for each of the two runs that need the negative; the black run is answered by the
    // bypass list. The checks below look at the edges of the runs, where a wrong length would
    // show.
    EXPECT_EQ(inner.pixels, 2);
    EXPECT_EQ(dst[3 * 499], 215);
    EXPECT_EQ(dst[3 * 500], 9);
    EXPECT_EQ(dst[3 * 799 + 2], 9);
    EXPECT_EQ(dst[3 * 999 + 2], 194);
}

TEST(VhReplaceColorTrafoTest, VerifyReportsEachDisagreeingPath)
{
    NegativeTrafo inner;
    VhReplaceColorTrafo trafo(&inner, false);
    trafo.AddReplacement(VhTestRGB(10, 20, 30), VhTestRGB(1, 2, 3), 1, 0);
    EXPECT_EQ(trafo.VerifyReplacement(VhTestRGB(10, 20, 30), VhTestRGB(1, 2, 3)), 0);
    // The result is a set of bits, one for each path that disagrees. The wrong blue, 30 for 3,
    // shows in all three.
    EXPECT_EQ(trafo.VerifyReplacement(VhTestRGB(10, 20, 30), VhTestRGB(1, 2, 30)),
              VhReplaceColorTrafo::VerifyDouble | VhReplaceColorTrafo::Verify8Bit |
                  VhReplaceColorTrafo::Verify16Bit);
    inner.fail = true;
    // The source colour must miss the replacement; a bypass match would skip the inner transform
    // and nothing would throw. The exception is turned into a result bit and doesn't reach the
    // caller.
    EXPECT_EQ(trafo.VerifyReplacement(VhTestRGB(99, 20, 30), VhTestRGB(1, 2, 3)),
              VhReplaceColorTrafo::VerifyThrew);
}

TEST(VhReplaceColorTrafoTest, Refusals)
{
    NegativeTrafo inner;
    VhReplaceColorTrafo trafo(&inner, false);
    // A replacement belongs to exactly one list, so the combination 3 is refused, as is 0 for the
    // gradient below.
    EXPECT_EQ(
        VhErrorCodeOf([&] { trafo.AddReplacement(VhTestRGB(1, 2, 3), VhTestRGB(4, 5, 6), 3, 0); }),
        VhArgErr);
    EXPECT_EQ(VhErrorCodeOf(
                  [&]
                  {
                      trafo.AddGradientReplacement(VhTestRGB(0, 0, 0), VhTestRGB(100, 0, 0),
                                                   VhTestRGB(0, 0, 0), VhTestRGB(0, 100, 0), 0, 1);
                  }),
              VhArgErr);
    // Nothing was added: the colour still goes through the negative.
    EXPECT_LT(trafo.Apply(VhTestRGB(1, 2, 3)).MaxAbsDifference(VhTestRGB(254, 253, 252)), 1e-12);

    // Without an inner transform the queries still answer, with no 8-bit support and zero
    // channels.
    VhReplaceColorTrafo bare(nullptr, false);
    EXPECT_FALSE(bare.Supports8Bit());
    EXPECT_EQ(bare.GetSrcDim(), 0);
    const uint8_t* src[3] = {};
    uint8_t one = 0;
    const uint8_t* planes[1] = {&one};
    uint8_t* out[1] = {&one};
    const int32_t steps[1] = {1};
    // Zero pixels is a valid call that needs neither planes nor an inner transform; a single pixel
    // does need one and throws.
    bare.ApplyPlanes8(0, src, out, steps, steps, nullptr);
    EXPECT_EQ(VhErrorCodeOf([&] { bare.ApplyPlanes8(1, planes, out, steps, steps, nullptr); }),
              VhUnexpectedErr);
}
