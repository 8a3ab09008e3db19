/*
 * Pins down how colour values are written as text, read back, clamped to their range and filled
 * with defaults, along with light sources, colour names and curve ends. The text examples sit in
 * one helper that two tests share, so the same strings must come out under the C locale and under
 * a German one with its decimal comma. The other tests are independent tables or direct checks,
 * and errors are compared by code through VhErrorCodeOf.
 */
#include "VhColorValues.h"
#include "VhColorTestTools.h"
#include "VhError.h"
#include "VhSpectral.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

namespace
{
// The text examples, run once in the C locale and once in a German one.
void CheckTextExamples()
{
    struct FormatRow
    {
        const char* name;
        VhVector color;
        // Bit 1 appends the type name and bit 2 pads the numbers into columns, so 3 does both. The
        // first number gets no leading blanks in the Lab row, although the later ones fill six
        // columns.
        int32_t flags;
        const char* expected;
    };
    // 12.25 is exact in binary and lies halfway between two one-decimal results; the expected 12.2
    // takes the even digit.
    const FormatRow formats[] = {
        {"Lab", Vec(VhColorTypeLab, {50, -3.25, 10}), 0, "50.00 -3.25 10.00"},
        {"Lab fixed with name", Vec(VhColorTypeLab, {50, -3.25, 10}), 3, "50.00  -3.25  10.00 Lab"},
        {"RGB fixed", Vec(VhColorTypeRGB, {255, 0, 12.25}), 2, "255.0   0.0  12.2"},
        {"CMYK fixed", Vec(VhColorTypeCMYK, {100, 5, 0, 50}), 2, "100.0   5.0   0.0  50.0"},
        {"GRAY", Vec(VhColorTypeGray, {37.5}), 0, "37.5"},
        {"XYZN fixed", Vec(VhColorTypeXYZN, {0.5, 1, 0.25}), 2, "0.5000 1.0000 0.2500"},
        {"empty with name", VhVector(0, VhColorTypeRGB), 1, "RGB"},
    };
    for (const FormatRow& row : formats)
    {
        SCOPED_TRACE(row.name);
        EXPECT_STREQ(VhFormatColor(row.color, nullptr, row.flags).CStr(), row.expected);
    }
    // A caller's format brings its own separator: the tab after the last number also divides it
    // from the name, and no blank is added.
    EXPECT_STREQ(VhFormatColor(Vec(VhColorTypeRGB, {1.5, 2, 3}), "%.3f\t", 1).CStr(),
                 "1.500\t2.000\t3.000\tRGB");

    struct ParseRow
    {
        const char* name;
        VhColorType type;
        const char* text;
        VhVector expected;
    };
    // Type 0 lets the text name the type, while a class picks one by the count of numbers: three
    // device values become RGB, four become the four-channel device type. Text after the needed
    // numbers is ignored, and with the last argument false a failure yields an empty vector.
    const ParseRow parses[] = {
        {"Lab by name", 0, "Lab 50.5 10 -20", Vec(VhColorTypeLab, {50.5, 10, -20})},
        {"CMYK", VhColorTypeCMYK, "10 20.25 30 40 and more",
         Vec(VhColorTypeCMYK, {10, 20.25, 30, 40})},
        {"XYZ of C", VhColorTypeXYZ, "C", Vec(VhColorTypeXYZ, {98.07, 100, 118.23})},
        {"device, three numbers", VhColorClassDevice, "1 2 3", Vec(VhColorTypeRGB, {1, 2, 3})},
        {"device, four numbers", VhColorClassDevice, "1 2 3 4",
         Vec(VhDeviceColorType(4), {1, 2, 3, 4})},
        {"CIE, three numbers", VhColorClassCIE, "50 0 0", Vec(VhColorTypeLab, {50, 0, 0})},
        {"Lab too short", VhColorTypeLab, "50 0", VhVector()},
        {"not a daylight", 0, "D500", VhVector()},
        {"not a number", VhColorTypeRGB, "1 x 3", VhVector()},
    };
    for (const ParseRow& row : parses)
    {
        SCOPED_TRACE(row.name);
        VhVector v = VhParseColor(row.type, row.text, false);
        ExpectNear(v, row.expected, 1e-5);
    }
    // With the last argument true the same failures raise errors. Too few numbers for a fixed type
    // differs from text that is no number, or from a count that fits no type of the class.
    EXPECT_EQ(VhErrorCodeOf([] { VhParseColor(VhColorTypeCMYK, "10 20 30", true); }),
              VhBufferTooSmall);
    EXPECT_EQ(VhErrorCodeOf([] { VhParseColor(VhColorTypeRGB, "1 x 3", true); }), VhWrongDataType);
    EXPECT_EQ(VhErrorCodeOf([] { VhParseColor(VhColorClassCIE, "1 2", true); }), VhWrongDataType);

    // A positive tolerance also pulls in values near a bound: 0.2 lies within 0.5 of 0 and becomes
    // 0.
    VhVector rgb = Vec(VhColorTypeRGB, {255.3, 0.2, 300});
    VhLimitColor(rgb, 0.5);
    ExpectNear(rgb, Vec(VhColorTypeRGB, {255, 0, 255}), 0);
}
} // namespace

TEST(VhColorValuesTest, TextExamplesInCLocale)
{
    CheckTextExamples();
}

TEST(VhColorValuesTest, TextExamplesInGermanLocale)
{
    // The returned pointer refers to storage that a later setlocale call may overwrite, so the
    // name is copied first.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 not installed";
    CheckTextExamples();
    // The locale belongs to the whole process; left German, it would change number formatting in
    // tests that run afterwards.
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(VhColorValuesTest, LimitColor)
{
    struct Row
    {
        const char* name;
        VhVector in;
        double tolerance;
        VhVector expected;
    };
    // Lab scales a and b by one factor to keep the hue: -200 must shrink to -128, a factor of
    // 0.64, so 50 becomes 32. With tolerance -1 a value may pass its bound by up to 1, so 100.5
    // stays, but 102 falls back to 100, not to 101.
    const Row rows[] = {
        {"Lab chroma keeps hue", Vec(VhColorTypeLab, {50, -200, 50}), 0,
         Vec(VhColorTypeLab, {50, -128, 32})},
        {"LCh hue wraps", Vec(VhColorTypeLCh, {50, 20, -30}), 0,
         Vec(VhColorTypeLCh, {50, 20, 330})},
        {"HSV hue beyond a turn", Vec(VhColorTypeHSV, {725, 50, 50}), 0,
         Vec(VhColorTypeHSV, {5, 50, 50})},
        {"negative tolerance lets values overshoot", Vec(VhColorTypeCMYK, {100.5, -0.5, 102, 50}),
         -1, Vec(VhColorTypeCMYK, {100.5, -0.5, 100, 50})},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhVector v = row.in;
        VhLimitColor(v, row.tolerance);
        ExpectNear(v, row.expected, 1e-12);
    }
    VhVector untyped = Vec(0, {1, 2, 3});
    EXPECT_EQ(VhErrorCodeOf([&] { VhLimitColor(untyped, 0); }), VhWrongDataType);
}

TEST(VhColorValuesTest, DefaultWhiteAndChannelColors)
{
    ExpectNear(VhDefaultColor(VhColorTypeCMYK, 2), Vec(VhColorTypeCMYK, {0, 0, 0, 100}), 0);
    ExpectNear(VhDefaultColor(VhColorTypeCMYK, 3), Vec(VhColorTypeCMYK, {100, 100, 100, 0}), 0);
    ExpectNear(VhDefaultColor(VhColorTypeCMYK, 0), Vec(VhColorTypeCMYK, {100, 100, 100, 100}), 0);
    ExpectNear(VhDefaultColor(VhColorTypeNCLR(3), 2), Vec(VhColorTypeNCLR(3), {100, 100, 100}), 0);
    ExpectNear(VhDefaultColor(VhColorTypeGray, 2), Vec(VhColorTypeGray, {100}), 0);
    ExpectNear(VhWhiteColor(VhColorTypeCMYK), Vec(VhColorTypeCMYK, {0, 0, 0, 0}), 0);
    // These are the u' and v' of D50 white: with XYZ 96.42, 100, 82.49 the divisor X + 15Y + 3Z is
    // 1843.89, giving 0.2092 and 0.4881.
    ExpectNear(VhWhiteColor(VhColorTypeYuv), Vec(VhColorTypeYuv, {100, 0.2092, 0.4881}), 1e-4);
    EXPECT_EQ(VhChannelColor(VhColorTypeLab, 3).GetSize(), 0);
    ExpectNear(VhChannelColor(VhColorTypeRGB, 1), Vec(VhColorTypeRGB, {0, 255, 0}), 0);
    ExpectNear(VhChannelColor(VhColorTypeCMYK, 1), Vec(VhColorTypeCMYK, {0, 100, 0, 0}), 0);
}

TEST(VhColorValuesTest, LightSources)
{
    VhVector d50 = VhParseColor(0, "D50", true);
    VhVector uv = VhParseColor(0, "D50UV", true);
    // Both sizes are asserted, not just expected, because the comparison of first bands below
    // reads element 0.
    ASSERT_EQ(d50.GetSize(), 36);
    ASSERT_EQ(uv.GetSize(), 36);
    EXPECT_EQ(d50.GetType(), VhColorTypeEmis);
    EXPECT_LT(uv.GetValue(0), d50.GetValue(0));
    EXPECT_EQ(VhParseColor(0, "F11", true).GetSize(), 36);
    VhVector xyz = VhParseColor(VhColorTypeXYZ, "D65", true);
    EXPECT_EQ(xyz.GetType(), VhColorTypeXYZ);
    EXPECT_NEAR(xyz.GetValue(1), 100, 1e-6);
}

TEST(VhColorValuesTest, NamesAndCurves)
{
    EXPECT_STREQ(VhColorNameOf(Vec(VhColorTypeLab, {50, 0, 0})).CStr(), "Gray");
    EXPECT_STREQ(VhColorNameOf(Vec(VhColorTypeRGB, {255, 0, 0})).CStr(), "Red");
    EXPECT_STREQ(VhColorNameOf(Vec(VhColorClassOther, {1, 2, 3})).CStr(), "");

    VhRefArray<VhString> list;
    // Each call also adds its result to the list, so the order matters: the second and third calls
    // find the earlier names taken and count on from 2.
    EXPECT_STREQ(VhMakeUniqueName(list, "Sheet").CStr(), "Sheet");
    EXPECT_STREQ(VhMakeUniqueName(list, "Sheet").CStr(), "Sheet-2");
    EXPECT_STREQ(VhMakeUniqueName(list, "Sheet").CStr(), "Sheet-3");
    EXPECT_EQ(list.GetCount(), 3);

    // Indices 2 to 4 hold the trusted part. Below it the first step of 10 is continued, giving 10
    // and 0; above it the last value 45 is repeated, although the step there is 15.
    VhVector curve = Vec(0, {9, 9, 20, 30, 45, 9, 9});
    ExpectNear(VhExtrapolateCurveEnds(curve, 2, 4), Vec(0, {0, 10, 20, 30, 45, 45, 45}), 1e-12);
    EXPECT_EQ(VhErrorCodeOf([&] { VhExtrapolateCurveEnds(curve, -1, 4); }), VhIndexError);
    EXPECT_EQ(VhErrorCodeOf([&] { VhExtrapolateCurveEnds(curve, 2, 7); }), VhIndexError);
}
