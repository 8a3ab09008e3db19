/*
 * Tests the filters that change a pixmap in place: blur, 5 by 5 convolution and unsharp masking,
 * along with the measurement of how far an image can be sharpened. Inputs are impulses, flat
 * areas, steps or random pixels, chosen so that the result can be computed in the test or compared
 * with a saved copy of the bytes. Since the filters overwrite their image, that copy has to be
 * taken before the call.
 */
#include "VhPixMap.h"

#include "VhColors.h"
#include "VhError.h"
#include "VhGlobalData.h"
#include "VhObjectPtr.h"
#include "VhPixMapTestTools.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using PixMapFilterPixMap = VhObjectPtr<VhPixMap>;

PixMapFilterPixMap Uniform(int32_t width, int32_t height, VhColorType type, int32_t format,
                           int32_t fill)
{
    PixMapFilterPixMap pixmap(new VhPixMap, true);
    pixmap->Create(width, height, type, format, 0, fill);
    return pixmap;
}

// Unsharp masking in bands of a few rows, as a huge image would be done.
class SmallBands : public VhPixMap
{
protected:
    // Seven does not divide the 40 rows used below, so the last band is a short one of 5 rows.
    int32_t UnsharpBandRows(uint64_t) const override { return 7; }
};
} // namespace

TEST(VhPixMapFilter, BlurKernelsOnAnImpulse)
{
    PixMapFilterPixMap image = Uniform(16, 16, VhColorTypeGray, 1, 0);
    std::string impulse = PixelBytes(*image);
    impulse[8 * 16 + 8] = char(255);
    SetPixelBytes(*image, impulse);
    PixMapFilterPixMap unchanged = Uniform(16, 16, VhColorTypeGray, 1, 0);
    SetPixelBytes(*unchanged, impulse);
    // A radius this small must leave even a single bright pixel as it was.
    unchanged->Blur(0.5, 3);
    EXPECT_EQ(PixelBytes(*unchanged), PixelBytes(*image));

    // Gaussian of radius 1.5: weights 100, 80, 41, 13, 2 summing to 372 across a row.
    image->Blur(1.5, 0);
    const std::string bytes = PixelBytes(*image);
    const int32_t weights[5] = {100, 80, 41, 13, 2};
    for (int32_t dy = -4; dy <= 4; ++dy)
        for (int32_t dx = -4; dx <= 4; ++dx)
        {
            // The division truncates after the horizontal pass and again after the vertical one,
            // so the order matters. At the centre 255 * 100 / 372 gives 68, and 68 * 100 / 372
            // gives 18; multiplying both weights first would round differently elsewhere.
            const int32_t row = 255 * weights[std::abs(dx)] / 372;
            EXPECT_EQ(uint8_t(bytes[size_t((8 + dy) * 16 + 8 + dx)]),
                      row * weights[std::abs(dy)] / 372)
                << dx << " " << dy;
        }
    EXPECT_EQ(bytes[0], 0);

    PixMapFilterPixMap flat = Uniform(9, 6, VhColorTypeRGB, 2, 0x37);
    const std::string before = PixelBytes(*flat);
    // On a flat image the weights must add up to one whole at the borders too, or the edges would
    // darken.
    flat->Blur(3.0, 0);
    EXPECT_EQ(PixelBytes(*flat), before);
}

TEST(VhPixMapFilter, Convolve5x5)
{
    int32_t identity[25] = {};
    // Kernel entries run row by row, so 12 is the centre, 13 its right neighbour and 2 the top
    // row's middle, two rows up.
    identity[12] = 1;
    PixMapFilterPixMap image = RandomImage(9, 7, VhColorTypeRGB, 1, 3);
    const std::string before = PixelBytes(*image);
    image->Convolve5x5(identity, 0);
    EXPECT_EQ(PixelBytes(*image), before);

    // The pixel to the right, the last column repeated.
    int32_t right[25] = {};
    right[13] = 2;
    // Weight 2 over divisor 2 copies the neighbour unscaled.
    image->Convolve5x5(right, 2);
    const std::string shifted = PixelBytes(*image);
    for (int32_t y = 0; y < 7; ++y)
        for (int32_t x = 0; x < 9; ++x)
            for (int32_t c = 0; c < 3; ++c)
                EXPECT_EQ(shifted[size_t((y * 9 + x) * 3 + c)],
                          before[size_t((y * 9 + std::min(x + 1, 8)) * 3 + c)]);

    // Two rows up, the top row repeated: outputs use rows not yet written.
    int32_t up[25] = {};
    up[2] = 1;
    PixMapFilterPixMap gray = RandomImage(5, 6, VhColorTypeGray, 1, 4);
    const std::string original = PixelBytes(*gray);
    gray->Convolve5x5(up, 0);
    const std::string moved = PixelBytes(*gray);
    // Rows 0, 1 and 2 all take original row 0, and row 5 takes original row 3. Row 3 has been
    // replaced by then, so the filter must work from saved rows.
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 5; ++x)
            EXPECT_EQ(moved[size_t(y * 5 + x)], original[size_t(std::max(y - 2, 0) * 5 + x)]);

    int32_t bright[25];
    std::fill(bright, bright + 25, 1000);
    PixMapFilterPixMap small = RandomImage(4, 9, VhColorTypeGray, 1, 5);
    const std::string smallBefore = PixelBytes(*small);
    // Four columns are fewer than the kernel's five, so the image is left alone, even with weights
    // that would change it.
    small->Convolve5x5(bright, 0);
    EXPECT_EQ(PixelBytes(*small), smallBefore);
    PixMapFilterPixMap wide = RandomImage(6, 6, VhColorTypeGray, 2, 6);
    wide->Convolve5x5(bright, 0);
    const std::string saturated = PixelBytes(*wide);
    // Divisor 0 does not average over the weights' total of 25000, so the sum exceeds the 16-bit
    // range and must stop at the maximum instead of wrapping. The offset is pixel (3, 3) at two
    // bytes per sample.
    EXPECT_EQ(saturated.substr(size_t(2 * (3 * 6 + 3)), 2), "\xFF\xFF");
}

TEST(VhPixMapFilter, UnsharpMaskInBandsEqualsOneBand)
{
    for (const int32_t limit : {-1, 0})
    {
        SCOPED_TRACE(limit);
        VhGlobalDataSetLong("DefaultAllocationLimit", limit);
        for (const int32_t format : {1, 2})
        {
            SCOPED_TRACE(format);
            PixMapFilterPixMap whole = RandomImage(13, 40, VhColorTypeRGB, format, 8);
            VhObjectPtr<SmallBands> banded(new SmallBands, true);
            banded->Create(13, 40, VhColorTypeRGB, format, 0, -1);
            SetPixelBytes(*banded, PixelBytes(*whole));
            const std::string before = PixelBytes(*whole);
            whole->UnsharpMask(1.5, 0.8, 0.02, 0);
            banded->UnsharpMask(1.5, 0.8, 0.02, 0);
            // Without this check, two images that were both left untouched would pass the
            // comparison below.
            EXPECT_NE(PixelBytes(*whole), before);
            EXPECT_EQ(PixelBytes(*banded), PixelBytes(*whole));
        }
    }
    VhGlobalDataReset();

    PixMapFilterPixMap image = RandomImage(10, 10, VhColorTypeCMYK, 1, 9);
    const std::string before = PixelBytes(*image);
    // A second argument of 0 adds no sharpening, and a third of 1.0 in the next call suppresses
    // every difference; either way the bytes stay.
    image->UnsharpMask(2.0, 0.0, 0.0, 0);
    EXPECT_EQ(PixelBytes(*image), before);
    image->UnsharpMask(1.0, 1.0, 1.0, 1);
    EXPECT_EQ(PixelBytes(*image), before);
}

TEST(VhPixMapFilter, MeasureSharpenLimit)
{
    PixMapFilterPixMap flat = Uniform(30, 20, VhColorTypeRGB, 1, 90);
    // With no edge to limit it, the result is 101, one above the 100 that the soft step reaches
    // below.
    EXPECT_EQ(flat->MeasureSharpenLimit(1, 2.0, 0.0), 101.0);
    PixMapFilterPixMap edge = Uniform(30, 20, VhColorTypeGray, 1, 0);
    std::string edgeBytes = PixelBytes(*edge);
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 15; x < 30; ++x)
            edgeBytes[size_t(y * 30 + x)] = char(255);
    SetPixelBytes(*edge, edgeBytes);
    // Both sides already sit at 0 and 255, so any overshoot would clip and the limit is 0.
    EXPECT_EQ(edge->MeasureSharpenLimit(0, 2.0, 0.0), 0.0);
    // Mid-grey steps leave headroom on both sides.
    PixMapFilterPixMap soft = Uniform(30, 20, VhColorTypeGray, 1, 100);
    std::string steps = PixelBytes(*soft);
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 15; x < 30; ++x)
            steps[size_t(y * 30 + x)] = char(140);
    SetPixelBytes(*soft, steps);
    EXPECT_EQ(soft->MeasureSharpenLimit(0, 2.0, 0.0), 100.0);
    // The first argument is a channel index, and a gray image has only channel 0.
    EXPECT_EQ(VhErrorCodeOf([&] { soft->MeasureSharpenLimit(1, 2.0, 0.0); }), VhIndexError);
    EXPECT_EQ(soft->MeasureSharpenLimit(0, 0.0, 0.0), 0.0);
}
