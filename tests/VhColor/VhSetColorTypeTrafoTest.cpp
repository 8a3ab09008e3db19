/*
 * Checks a transform that gives colour values a new type without converting them: surplus channels
 * are cut from the end and missing ones are filled with 0. The vector path is first pinned with
 * literal values and then serves as the reference for the interleaved 8 and 16 bit buffer paths.
 */
#include "VhSetColorTypeTrafo.h"

#include "VhColors.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{
struct TypePair
{
    const char* name;
    VhColorType src;
    VhColorType dst;
};

// Covers a smaller, a larger and an equal channel count, and a growth by two: 4 to 3, 3 to 4, 3 to
// 3 and 4 to 6.
const TypePair kPairs[] = {
    {"CMYK to CMY", VhColorTypeCMYK, VhColorTypeCMY},
    {"CMY to CMYK", VhColorTypeCMY, VhColorTypeCMYK},
    {"RGB to Lab", VhColorTypeRGB, VhColorTypeLab},
    {"CMYK to six colours", VhColorTypeCMYK, VhNColorType(6)},
};

TEST(VhSetColorTypeTrafoTest, RelabelsDroppingOrAppendingValues)
{
    VhSetColorTypeTrafo drop(VhColorTypeCMYK, VhColorTypeCMY);
    const VhVector cmy = drop.Apply(VhVector(4, VhColorTypeCMYK, 10.0, 20.0, 30.0, 40.0));
    EXPECT_EQ(cmy.GetType(), VhColorTypeCMY);
    // The expected vector has type 0, so this compares values only; the type has its own check
    // just above.
    EXPECT_TRUE(VhVectorsEqual(cmy, VhVector(3, 0, 10.0, 20.0, 30.0)));
    VhSetColorTypeTrafo append(VhColorTypeCMY, VhColorTypeCMYK);
    const VhVector cmyk = append.Apply(VhVector(3, VhColorTypeCMY, 10.0, 20.0, 30.0));
    EXPECT_EQ(cmyk.GetType(), VhColorTypeCMYK);
    EXPECT_TRUE(VhVectorsEqual(cmyk, VhVector(4, 0, 10.0, 20.0, 30.0, 0.0)));
    EXPECT_EQ(append.GetSrcDim(), 3);
    EXPECT_EQ(append.GetDstDim(3), 4);
    EXPECT_EQ(append.GetDstType(VhColorTypeCMY), VhColorTypeCMYK);
}

// Interleaved pixels with one extra (alpha) sample on each side, against the vector path.
template <typename Sample> void ExpectBufferMatchesVectors(const TypePair& pair, double scale)
{
    VhSetColorTypeTrafo trafo(pair.src, pair.dst);
    const int32_t n = VhColorTypeChannels(pair.src);
    const int32_t m = VhColorTypeChannels(pair.dst);
    const int32_t pixels = 7;
    std::vector<Sample> src(size_t(pixels * (n + 1)));
    // Gives 11, 48, 85 and so on. 37 and 251 share no factor, so no value repeats within the 35
    // samples at most, and a mixed-up channel shows. With scale 257 the largest possible value is
    // 250 * 257 = 64250, which still fits 16 bits.
    for (size_t i = 0; i < src.size(); ++i)
        src[i] = Sample((i * 37 + 11) % 251 * scale);
    // The fill value 99 marks samples that the transform has not written.
    std::vector<Sample> dst(size_t(pixels * (m + 1)), Sample(99));
    // The branch is chosen at compile time, so the call that does not fit the sample type is not
    // instantiated.
    if constexpr (sizeof(Sample) == 1)
        trafo.ApplyBuffer8(pixels, src.data(), dst.data(), 1, 1);
    else
        trafo.ApplyBuffer16(pixels, src.data(), dst.data(), 1, 1);
    for (int32_t p = 0; p < pixels; ++p)
    {
        VhVector in(n, pair.src);
        for (int32_t c = 0; c < n; ++c)
            in[c] = src[size_t(p * (n + 1) + c)];
        const VhVector out = trafo.Apply(in);
        for (int32_t c = 0; c < m; ++c)
            EXPECT_EQ(double(dst[size_t(p * (m + 1) + c)]), out.GetValue(c))
                << "pixel " << p << " channel " << c;
        // The extra sample is left alone.
        EXPECT_EQ(dst[size_t(p * (m + 1) + m)], Sample(99));
    }
}

TEST(VhSetColorTypeTrafoTest, BuffersMatchTheVectorPath)
{
    for (const TypePair& pair : kPairs)
    {
        SCOPED_TRACE(pair.name);
        // Support is asserted before the helper runs, because the helper calls the buffer methods
        // without asking.
        VhSetColorTypeTrafo trafo(pair.src, pair.dst);
        ASSERT_TRUE(trafo.Supports8Bit());
        ASSERT_TRUE(trafo.Supports16Bit());
        ExpectBufferMatchesVectors<uint8_t>(pair, 1.0);
        ExpectBufferMatchesVectors<uint16_t>(pair, 257.0);
    }
}

TEST(VhSetColorTypeTrafoTest, BuffersNeedBothTypes)
{
    // Type 0 on either side leaves the samples per pixel open, and the buffer paths are then
    // reported as unsupported.
    EXPECT_FALSE(VhSetColorTypeTrafo(0, VhColorTypeRGB).Supports8Bit());
    EXPECT_FALSE(VhSetColorTypeTrafo(VhColorTypeRGB, 0).Supports16Bit());
    // Without a destination type the values keep their count.
    VhSetColorTypeTrafo untyped(VhColorTypeRGB, 0);
    EXPECT_EQ(untyped.Apply(VhVector(3, VhColorTypeRGB, 1.0, 2.0, 3.0)).GetSize(), 3);
}
} // namespace
