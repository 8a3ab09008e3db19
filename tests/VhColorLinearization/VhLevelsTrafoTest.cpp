/*
 * Checks how a level count and a mode turn a colour channel into one of several evenly spaced
 * output values. A table drives the arithmetic on RGB, a Lab colour shows that the spacing follows
 * each channel's own 8-bit range, and the last test pins the accepted modes. Colours whose type
 * has no known range come back unchanged.
 */
#include "VhLevelsTrafo.h"

#include "VhColors.h"
#include "VhError.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Five levels lie 255 / 4 = 63.75 apart. Mode 0 rounds 100 / 63.75 = 1.57 to level 2, mode 2 cuts
// it down to level 1, and mode 1 splits the range into five bins 51 wide, so 204 already opens the
// last one.
TEST(VhLevelsTrafoTest, QuantisesEachChannelOverItsRange)
{
    struct Row
    {
        const char* name;
        int32_t levels;
        int32_t mode;
        double in;
        double expected;
    };
    // RGB channels run over 0..255 in the 8-bit encoding.
    const Row rows[] = {
        {"nearest, 5 levels", 5, 0, 100.0, 127.5},
        {"nearest, 5 levels, low", 5, 0, 31.0, 0.0},
        {"nearest, 5 levels, just above a half step", 5, 0, 32.0, 63.75},
        {"bins, 5 levels", 5, 1, 100.0, 63.75},
        {"bins, 5 levels, top", 5, 1, 255.0, 255.0},
        {"bins, 5 levels, last bin", 5, 1, 204.0, 255.0},
        {"truncating, 5 levels", 5, 2, 100.0, 63.75},
        {"truncating, 5 levels, near the top", 5, 2, 254.0, 191.25},
        {"truncating, 5 levels, top", 5, 2, 255.0, 255.0},
        {"below the range", 5, 2, -100.0, 0.0},
        {"above the range", 5, 0, 400.0, 255.0},
        {"one level, nearest", 1, 0, 10.0, 127.5},
        {"one level, bins", 1, 1, 250.0, 127.5},
        {"one level, truncating", 1, 2, 250.0, 0.0},
        {"no levels, nearest", 0, 0, 250.0, 127.5},
        {"negative levels, truncating", -3, 2, 250.0, 0.0},
        {"two levels, just below the middle", 2, 0, 127.49, 0.0},
        {"two levels, at the middle", 2, 0, 127.5, 255.0},
        {"two levels, bottom", 2, 0, 0.0, 0.0},
        {"two levels, top", 2, 0, 255.0, 255.0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhLevelsTrafo trafo(row.levels, row.mode);
        const VhVector out = trafo.Apply(VhVector(3, VhColorTypeRGB, row.in, 0.0, 255.0));
        EXPECT_EQ(out.GetType(), VhColorTypeRGB);
        EXPECT_NEAR(out.GetValue(0), row.expected, 1e-12);
    }
}

TEST(VhLevelsTrafoTest, UsesTheEightBitRangeOfEveryChannel)
{
    // Lab in the 8-bit encoding: L 0..100, a and b -128..127.
    VhLevelsTrafo trafo(3, 0);
    // Three levels put L on 0, 50, 100 and a, b on -128, -0.5, 127, so a neutral 0 has no level of
    // its own and becomes -0.5.
    const VhVector out = trafo.Apply(VhVector(3, VhColorTypeLab, 74.0, 0.0, 126.0));
    EXPECT_NEAR(out.GetValue(0), 50.0, 1e-12);
    EXPECT_NEAR(out.GetValue(1), -0.5, 1e-12);
    EXPECT_NEAR(out.GetValue(2), 127.0, 1e-12);

    const VhVector unknown(2, VhMakeColorType('z', 'z', 'z', 'z'), 13.0, 77.0);
    EXPECT_TRUE(VhVectorsEqual(trafo.Apply(unknown), unknown));
    const VhVector untyped(2, 0, 13.0, 77.0);
    EXPECT_TRUE(VhVectorsEqual(trafo.Apply(untyped), untyped));
}

TEST(VhLevelsTrafoTest, RefusesOtherModes)
{
    // The level count is valid, so the mode alone, one step outside 0..2, makes the constructor
    // refuse.
    EXPECT_EQ(VhErrorCodeOf([] { VhLevelsTrafo(4, 3); }), VhArgErr);
    EXPECT_EQ(VhErrorCodeOf([] { VhLevelsTrafo(4, -1); }), VhArgErr);
}
} // namespace
