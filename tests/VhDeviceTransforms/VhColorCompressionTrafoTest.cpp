/*
 * Checks a step that compresses colours by an amount in one of three modes and can convert them to
 * another type. SetCompression sets amount and mode before Apply. Mode 0 scales channels towards
 * the middle of their range, mode 1 keeps one end tied to the colour itself, and mode 2 pulls
 * channels towards their mean; Lab has its own rules for lightness and chroma. A negative amount
 * scales outward, which is how a compression is undone.
 */
#include "VhColorCompressionTrafo.h"

#include "VhColors.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Source and destination type are the same, so the result shows the compression without a
// conversion.
VhVector Compressed(VhColorType type, const VhVector& in, double amount, int32_t mode)
{
    VhColorCompressionTrafo trafo(type, type);
    trafo.SetCompression(amount, mode);
    return trafo.Apply(in);
}

VhVector ColorCompressionTrafoGray(double value)
{
    return VhVector(1, VhColorTypeGray, &value);
}

void ColorCompressionTrafoExpectValues(const VhVector& v, std::initializer_list<double> expected)
{
    ASSERT_EQ(v.GetSize(), int32_t(expected.size()));
    int32_t i = 0;
    // The index moves on inside the comparison, so the failure message subtracts 1 to name the
    // channel just tested.
    for (double e : expected)
        EXPECT_NEAR(v[i++], e, 1e-12) << "channel " << i - 1;
}
} // namespace

TEST(VhColorCompressionTrafoTest, ModesOnEachKindOfType)
{
    const VhVector cmyk(4, VhColorTypeCMYK, 0.0, 50.0, 100.0, 100.0);
    const VhVector rgb(3, VhColorTypeRGB, 0.0, 100.0, 200.0);
    const VhVector cmy(3, VhColorTypeCMY, 20.0, 40.0, 60.0);
    const VhVector lab(3, VhColorTypeLab, 40.0, 30.0, -20.0);

    // Mode 0 maps a 0..100 ink x to 0.8 * x + 10 at amount 0.1, so the middle value 50 stays where
    // it is.
    ColorCompressionTrafoExpectValues(Compressed(VhColorTypeCMYK, cmyk, 0.1, 0),
                                      {10.0, 50.0, 90.0, 90.0});
    ColorCompressionTrafoExpectValues(
        Compressed(VhColorTypeRGB, VhVector(3, VhColorTypeRGB, 0.0, 0.0, 0.0), 0.1, 0),
        {25.5, 25.5, 25.5});
    // The mean is 40 and amount 0.5 goes half way to it: 20 becomes 30 and 60 becomes 50.
    ColorCompressionTrafoExpectValues(Compressed(VhColorTypeCMY, cmy, 0.5, 2), {30.0, 40.0, 50.0});
    // Mode 1 follows the lightest ink / the darkest RGB channel.
    ColorCompressionTrafoExpectValues(Compressed(VhColorTypeCMY, cmy, 0.1, 1), {28.0, 44.0, 60.0});
    // The results follow 0.8 * x + 20, where 20 is a tenth of the channel value 200: 0 gives 20,
    // 100 stays and 200 gives 180.
    ColorCompressionTrafoExpectValues(Compressed(VhColorTypeRGB, rgb, 0.1, 1),
                                      {20.0, 100.0, 180.0});
    // RGB moves towards the mean of all channels.
    ColorCompressionTrafoExpectValues(Compressed(VhColorTypeRGB, rgb, 0.5, 2),
                                      {50.0, 100.0, 150.0});
    // Chroma shrinks by 1 - amount in all three modes, 30 * 0.9 = 27. Lightness differs: 40 * 0.8
    // + 10 = 42 in mode 0, 40 * 0.9 = 36 in mode 1, unchanged in mode 2.
    ColorCompressionTrafoExpectValues(Compressed(VhColorTypeLab, lab, 0.1, 0), {42.0, 27.0, -18.0});
    ColorCompressionTrafoExpectValues(Compressed(VhColorTypeLab, lab, 0.1, 1), {36.0, 27.0, -18.0});
    ColorCompressionTrafoExpectValues(Compressed(VhColorTypeLab, lab, 0.1, 2), {40.0, 27.0, -18.0});
    // Two inks: mode 2 leaves them alone.
    ColorCompressionTrafoExpectValues(
        Compressed(VhDeviceColorType(2), VhVector(2, VhDeviceColorType(2), 10.0, 90.0), 0.5, 2),
        {10.0, 90.0});
    // Other types are scaled in their normalised range.
    const VhVector xyz = Compressed(VhColorTypeXYZ, VhVector(3, VhColorTypeXYZ, 0.0, 50.0, 0.0),
                                    0.1, 0);
    for (int32_t i = 0; i < 3; ++i)
    {
        const double low = VhColorChannelMin(VhColorTypeXYZ, i);
        const double range = VhColorChannelMax(VhColorTypeXYZ, i) - low;
        const double in = i == 1 ? 50.0 : 0.0;
        EXPECT_NEAR(xyz[i], low + range * (0.8 * (in - low) / range + 0.1), 1e-9) << i;
    }
}

TEST(VhColorCompressionTrafoTest, ConvertsToTheDestinationType)
{
    VhColorCompressionTrafo trafo(VhColorTypeRGB, VhColorTypeCMY);
    // Amount 0 leaves the conversion as the sole effect, so 255 becomes ink 0 and 0 becomes ink
    // 100.
    trafo.SetCompression(0.0, 0);
    const VhVector out = trafo.Apply(VhVector(3, VhColorTypeRGB, 255.0, 0.0, 255.0));
    EXPECT_EQ(out.GetType(), VhColorTypeCMY);
    ColorCompressionTrafoExpectValues(out, {0.0, 100.0, 0.0});
}

TEST(VhColorCompressionTrafoTest, TheInverseAmountUndoesTheCompression)
{
    const double x = 8.0 / 255.0;
    // Solves y = (1 - 2x) * n + x for n. With x = 8 / 255 this is -8 / 239, whose scale 1 + 16 /
    // 239 = 255 / 239 cancels the first scale 239 / 255.
    const double back = -x / (1.0 - 2.0 * x);
    const VhVector colors[] = {VhVector(4, VhColorTypeCMYK, 0.0, 37.0, 100.0, 62.5),
                               VhVector(3, VhColorTypeRGB, 0.0, 128.0, 255.0),
                               ColorCompressionTrafoGray(77.0)};
    for (const VhVector& color : colors)
    {
        const VhColorType type = color.GetType();
        const VhVector restored =
            Compressed(type, Compressed(type, color, x, 0), back, 0);
        EXPECT_LT(restored.MaxAbsDifference(color), 1e-12) << VhColorTypeName(type).CStr();
    }
    // On Lab only lightness comes back: the chroma factors (1 - x)(1 - back) do not cancel.
    const VhVector lab(3, VhColorTypeLab, 55.0, 40.0, -30.0);
    const VhVector labBack =
        Compressed(VhColorTypeLab, Compressed(VhColorTypeLab, lab, x, 0), back, 0);
    EXPECT_NEAR(labBack[0], 55.0, 1e-12);
    // The factors multiply to 247 / 255 * 247 / 239, about 1.00105, so 40 comes back as roughly
    // 40.04.
    EXPECT_GT(std::fabs(labBack[1] - 40.0), 0.01);
}

TEST(VhColorCompressionTrafoTest, MarksPerChannelOnlyForScalingInward)
{
    VhColorCompressionTrafo trafo(VhColorTypeCMYK, VhColorTypeCMYK);
    // Before any SetCompression call the mark is 0, although an explicit amount of 0 in mode 0
    // sets it to 1.
    EXPECT_EQ(trafo.GetParam(1), VhString("0"));
    const struct
    {
        double amount;
        int32_t mode;
        // Modes 1 and 2 need the other channels to compute one, so they cannot be marked as per
        // channel.
        const char* param;
    } cases[] = {{0.1, 0, "1"}, {0.0, 0, "1"}, {-0.1, 0, "0"}, {0.1, 1, "0"}, {0.1, 2, "0"}};
    for (const auto& c : cases)
    {
        trafo.SetCompression(c.amount, c.mode);
        EXPECT_EQ(trafo.GetParam(1), VhString(c.param)) << c.amount << " mode " << c.mode;
    }
}

TEST(VhColorCompressionTrafoTest, LeavesTheCallersColourAlone)
{
    // Twelve inks live on the heap, where copies share their values until written.
    const VhColorType type = VhDeviceColorType(12);
    VhVector inks(12, type);
    for (int32_t i = 0; i < 12; ++i)
        inks.GetValueRef(i) = 8.0 * i;
    const VhVector out = Compressed(type, inks, 0.1, 0);
    EXPECT_NEAR(out[11], 88.0 * 0.8 + 10.0, 1e-12);
    // Compared exactly, since even a tiny change would mean that Apply wrote into the shared
    // values.
    for (int32_t i = 0; i < 12; ++i)
        EXPECT_EQ(inks[i], 8.0 * i) << i;
}
