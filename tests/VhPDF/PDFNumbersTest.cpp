#include "PDFNumbers.h"

#include <gtest/gtest.h>

#include <string>

TEST(PDFNumbersTest, IntegersAndOverflow)
{
    struct Row
    {
        const char* text;
        bool valid;
        int32_t value;
        bool overflow;
    };
    const Row rows[] = {
        {"", true, 0, false},          {"-", true, 0, false},
        {"0042", true, 42, false},     {"-17", true, -17, false},
        {"2147483647", true, 2147483647, false},
        {"2147483648", true, 214748364, true},
        {"99999999999x", false, 0, true},
        {"12a", false, 12, false},     {"+1", false, 0, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.text);
        int32_t value = -1;
        bool overflow = false;
        EXPECT_EQ(PDFParseInteger(row.text, value, overflow), row.valid);
        EXPECT_EQ(overflow, row.overflow);
        if (row.valid)
        {
            EXPECT_EQ(value, row.value);
        }
    }
}

TEST(PDFNumbersTest, RealsCountTheirDecimals)
{
    struct Row
    {
        const char* text;
        bool valid;
        const char* shortened;
        int32_t decimals;
        float value;
    };
    const Row rows[] = {
        {"1.250", true, "1.25", 2, 1.25f},   {"2.000", true, "2.", 0, 2.0f},
        {"-.5", true, "-.5", 1, -0.5f},      {".", true, ".", 0, 0.0f},
        {"5.", true, "5.", 0, 5.0f},         {"2147483648", true, "2147483648", 0, 2147483648.0f},
        {"1.2.3", false, "", 0, 0},          {"1e5", false, "", 0, 0},
        {"-1.5x", false, "", 0, 0},          {"--1.5", false, "", 0, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.text);
        std::string text = row.text;
        int32_t decimals = -1;
        float value = -1;
        EXPECT_EQ(PDFParseReal(text.data(), decimals, value), row.valid);
        if (!row.valid) continue;
        EXPECT_STREQ(text.c_str(), row.shortened);
        EXPECT_EQ(decimals, row.decimals);
        EXPECT_FLOAT_EQ(value, row.value);
    }
}
