/*
 * Checks a channel viewer that keeps an on/off state per channel and applies it to colours.
 * CycleChannel and SelectOnly change that state; Apply then either fills the hidden channels with
 * values that depend on the colour type or, in mode 1 with a single channel on, returns that
 * channel as gray. GetDstType and GetDstDim depend on the same state and mode, so they have to
 * agree with what Apply returns.
 */
#include "VhColorChannelTrafo.h"

#include "VhColors.h"
#include "VhError.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
std::vector<int32_t> OnChannels(const VhColorChannelTrafo& trafo)
{
    std::vector<int32_t> on;
    for (int32_t i = 0; i < VhColorChannelTrafo::MaxChannels; ++i)
        if (trafo.IsChannelOn(i)) on.push_back(i);
    return on;
}

void ColorChannelTrafoExpectValues(const VhVector& v, VhColorType type,
                                   const std::vector<double>& values)
{
    EXPECT_EQ(v.GetType(), type);
    // A size mismatch leaves the helper here, before the loop could read past the end of the
    // vector.
    ASSERT_EQ(v.GetSize(), int32_t(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_NEAR(v.GetValue(int32_t(i)), values[i], 1e-12) << "value " << i;
}

TEST(VhColorChannelTrafoTest, CyclingOneChannelShowsItAloneThenAllButItThenAll)
{
    VhColorChannelTrafo trafo;
    std::vector<int32_t> all;
    for (int32_t i = 0; i < VhColorChannelTrafo::MaxChannels; ++i)
        all.push_back(i);
    std::vector<int32_t> allBut2 = all;
    allBut2.erase(allBut2.begin() + 2);
    EXPECT_EQ(OnChannels(trafo), all);
    trafo.CycleChannel(2);
    EXPECT_EQ(OnChannels(trafo), std::vector<int32_t>{2});
    trafo.CycleChannel(2);
    EXPECT_EQ(OnChannels(trafo), allBut2);
    trafo.CycleChannel(2);
    EXPECT_EQ(OnChannels(trafo), all);
    // From another single channel the click selects the clicked one.
    trafo.SelectOnly(0);
    // Channel 0 is alone, so clicking 1 starts the cycle afresh for channel 1 instead of moving on
    // to all but 1.
    trafo.CycleChannel(1);
    EXPECT_EQ(OnChannels(trafo), std::vector<int32_t>{1});
    EXPECT_EQ(VhErrorCodeOf([&] { trafo.CycleChannel(16); }), VhIndexError);
    EXPECT_EQ(VhErrorCodeOf([&] { trafo.SelectOnly(-1); }), VhIndexError);
    // The two rejected calls must leave the selection as it was.
    EXPECT_EQ(OnChannels(trafo), std::vector<int32_t>{1});
}

TEST(VhColorChannelTrafoTest, ViewsOfChannels)
{
    struct Row
    {
        const char* name;
        // Mode 1 gives gray on a 0..100 scale, so green 102 becomes 102 / 255 * 100 = 40. It falls
        // back to the mode 0 view when two channels are on, or when the selected one does not
        // exist, as with channel 5 of RGB.
        int32_t mode;
        // -1: all channels on; c: only c; 100 + c: all but c.
        int32_t selection;
        VhVector in;
        VhColorType expectedType;
        std::vector<double> expected;
    };
    const VhVector rgb(3, VhColorTypeRGB, 51.0, 102.0, 204.0);
    const VhVector cmyk(4, VhColorTypeCMYK, 10.0, 20.0, 30.0, 40.0);
    const VhVector lab(3, VhColorTypeLab, 60.0, 20.0, -30.0);
    const VhVector lch(3, VhColorTypeLCh, 60.0, 30.0, 120.0);
    // Hidden channels become 255 in RGB and 0 in CMYK; in Lab, lightness becomes 50 and a and b
    // become 0. LCh chroma alone is drawn as lightness 100 - C, so 30 gives 70 and 130 is held at
    // 0, with chroma set to 0. LCh hue alone gets lightness 50 and chroma 50, since without chroma
    // no hue would be visible.
    const Row rows[] = {
        {"all on", 0, -1, rgb, VhColorTypeRGB, {51, 102, 204}},
        {"gray of green", 1, 1, rgb, VhColorTypeGray, {40}},
        {"gray of black", 1, 3, cmyk, VhColorTypeGray, {40}},
        {"gray of lightness", 1, 0, lab, VhColorTypeGray, {60}},
        {"gray of a missing channel", 1, 5, rgb, VhColorTypeRGB, {51, 102, 204}},
        {"mode 1 with two channels on", 1, 101, rgb, VhColorTypeRGB, {51, 255, 204}},
        {"RGB green alone", 0, 1, rgb, VhColorTypeRGB, {255, 102, 255}},
        {"CMYK black alone", 0, 3, cmyk, VhColorTypeCMYK, {0, 0, 0, 40}},
        {"CMYK without cyan", 0, 100, cmyk, VhColorTypeCMYK, {0, 20, 30, 40}},
        {"Lab lightness alone", 0, 0, lab, VhColorTypeLab, {60, 0, 0}},
        {"Lab without lightness", 0, 100, lab, VhColorTypeLab, {50, 20, -30}},
        {"LCh lightness", 0, 0, lch, VhColorTypeLCh, {60, 0, 120}},
        {"LCh chroma", 0, 1, lch, VhColorTypeLCh, {70, 0, 120}},
        {"LCh chroma above 100",
         0,
         1,
         VhVector(3, VhColorTypeLCh, 60.0, 130.0, 10.0),
         VhColorTypeLCh,
         {0, 0, 10}},
        {"LCh hue", 0, 2, lch, VhColorTypeLCh, {50, 50, 120}},
        {"LCh without hue", 0, 102, lch, VhColorTypeLCh, {60, 30, 0}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhColorChannelTrafo trafo;
        trafo.SetMode(row.mode);
        if (row.selection >= 100)
        {
            // From a single channel, one click on the same channel leads to all but that one, so
            // this pair of calls builds the 100 + c selections.
            trafo.SelectOnly(row.selection - 100);
            trafo.CycleChannel(row.selection - 100);
        }
        else if (row.selection >= 0)
            trafo.SelectOnly(row.selection);
        ColorChannelTrafoExpectValues(trafo.Apply(row.in), row.expectedType, row.expected);
        EXPECT_EQ(trafo.GetDstType(row.in.GetType()), row.expectedType);
        EXPECT_EQ(trafo.GetDstDim(row.in.GetSize()), int32_t(row.expected.size()));
    }
}
} // namespace
