/*
 * Runs a table of cases through the grid-value filter and compares each resulting channel with a
 * worked-out number. A row supplies the mode, the minimum dots, the colour at the grid node and
 * the ink values found there. The filter gets its mode and minimum before the filtering call, and
 * the output must keep the ink type of the value, not the type of the input colour.
 */
#include "VhABXFilterICCProfile.h"

#include "VhColors.h"

#include <gtest/gtest.h>

#include <vector>

TEST(VhABXFilterICCProfileTest, MinimumDotByMode)
{
    struct Row
    {
        const char* name;
        int32_t mode;
        std::vector<double> minimum;
        VhColorType inputType;
        std::vector<double> input;
        std::vector<double> value;
        std::vector<double> expected;
    };
    const VhColorType lab = VhColorTypeLab;
    const VhColorType rgb = VhColorTypeRGB;
    const VhColorType cmyk = VhColorTypeCMYK;
    // In mode 2 a channel stays at zero only if input and value are both zero there. With input
    // {0, 40, 0, 0} and value {0, 30, 2, 0}, channel 2 has no input ink but its value of 2 still
    // rises to 5.
    const Row rows[] = {
        {"mode 0 raises every channel", 0, {5}, lab, {50, 0, 0}, {0, 3, 7, 0}, {5, 5, 7, 5}},
        {"mode 0 also raises white", 0, {5}, lab, {100, 0, 0}, {0, 0, 0, 0}, {5, 5, 5, 5}},
        {"missing channels take the last minimum",
         0,
         {1, 2},
         lab,
         {50, 0, 0},
         {0, 0, 0, 0},
         {1, 2, 2, 2}},
        {"empty minimum keeps the value", 0, {}, lab, {50, 0, 0}, {0, 3, 7, 0}, {0, 3, 7, 0}},
        {"mode 1 keeps the Lab paper white",
         1,
         {5},
         lab,
         {100, 0.05, -0.05},
         {0, 0, 0, 0},
         {0, 0, 0, 0}},
        {"mode 1 raises beyond the white tolerance",
         1,
         {5},
         lab,
         {100, 0.2, 0},
         {0, 0, 0, 0},
         {5, 5, 5, 5}},
        {"mode 1 raises a light grey", 1, {5}, lab, {99.8, 0, 0}, {0, 0, 0, 0}, {5, 5, 5, 5}},
        {"mode 1 keeps the RGB white", 1, {5}, rgb, {255, 254.95, 255}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"mode 2 keeps channels empty on both sides",
         2,
         {5},
         cmyk,
         {0, 40, 0, 0},
         {0, 30, 2, 0},
         {0, 30, 5, 0}},
        {"mode 2 raises a channel the input has",
         2,
         {5},
         cmyk,
         {10, 0, 0, 0},
         {0, 0, 0, 0},
         {5, 0, 0, 0}},
        {"mode 2 with fewer input channels",
         2,
         {5},
         VhColorTypeCMY,
         {0, 0, 0},
         {0, 0, 0, 1},
         {0, 0, 0, 5}},
        {"other modes keep the value", 3, {5}, lab, {50, 0, 0}, {0, 3, 7, 0}, {0, 3, 7, 0}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // A fresh filter for each row keeps the mode and minimum of one case from reaching the
        // next.
        VhABXFilterICCProfile filter;
        filter.SetMode(row.mode);
        filter.SetMinimum(VhVector(int32_t(row.minimum.size()), 0,
                                   row.minimum.empty() ? nullptr : row.minimum.data()));
        const VhVector input(int32_t(row.input.size()), row.inputType, row.input.data());
        const VhVector value(int32_t(row.value.size()), cmyk, row.value.data());
        VhVector out;
        filter.FilterGridValue(out, input, value);
        // The size check must stop the test, because the loop below indexes the expected values by
        // the output's size.
        ASSERT_EQ(out.GetSize(), int32_t(row.expected.size()));
        for (int32_t i = 0; i < out.GetSize(); ++i)
            EXPECT_DOUBLE_EQ(out[i], row.expected[size_t(i)]) << "channel " << i;
        EXPECT_EQ(out.GetType(), cmyk);
    }
}
