#include "VhData.h"
#include "VhError.h"
#include "VhString.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <string>

TEST(VhData, TextFormQuotesBothAndParsesBack)
{
    VhData data("a name", "a \"quoted\" value\\");
    EXPECT_EQ(VhTestStr(data.ToText()), "\"a name\" = \"a \\\"quoted\\\" value\\\\\"");
    VhData read;
    int32_t position = 0;
    read.Parse(data.ToText(), position);
    EXPECT_EQ(VhTestStr(read.GetName()), "a name");
    EXPECT_EQ(VhTestStr(read.GetValue()), "a \"quoted\" value\\");
    EXPECT_EQ(position, data.ToText().Length());
    EXPECT_EQ(VhTestStr(VhData().ToText()), "\"\" = \"\"");
    EXPECT_STREQ(read.ClassName(), "VhObject");
}

TEST(VhData, ParseReadsSingleTokens)
{
    struct Row
    {
        const char* name;
        const char* text;
        const char* dataName;
        const char* dataValue;
        int32_t position;
    };
    const Row rows[] = {
        {"bare", "k = v rest", "k", "v", 5},
        {"leading blanks", "  k = v", "k", "v", 7},
        {"quoted name", "\"k 1\" = v", "k 1", "v", 9},
        {"missing value", "k =", "k", "", 3},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhData data;
        int32_t position = 0;
        data.Parse(VhString(row.text), position);
        EXPECT_EQ(VhTestStr(data.GetName()), row.dataName);
        EXPECT_EQ(VhTestStr(data.GetValue()), row.dataValue);
        EXPECT_EQ(position, row.position);
    }
    VhData data;
    int32_t position = 0;
    try
    {
        data.Parse(VhString("k : v"), position);
        ADD_FAILURE() << "no error";
    }
    catch (const VhError& error)
    {
        EXPECT_EQ(error.GetCode(), VhFormatErr);
        EXPECT_STREQ(error.GetText(), "Missing \"=\" after \"k\"");
    }
}

TEST(VhData, Numbers)
{
    struct Row
    {
        const char* name;
        const char* value;
        double expectedDouble;
        int32_t expectedLong;
    };
    const Row rows[] = {
        {"point", "2.5", 2.5, 2},
        {"comma ends", "2,5", 2.0, 2},
        {"sign and blanks", "  -3.25x", -3.25, -3},
        {"letters", "abc", 0.0, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhData data("n", row.value);
        EXPECT_DOUBLE_EQ(data.GetDouble(), row.expectedDouble);
        EXPECT_EQ(data.GetLong(), row.expectedLong);
    }
    VhData data;
    data.SetDouble(0.25);
    EXPECT_EQ(VhTestStr(data.GetValue()), "0.25");
    data.SetDouble(3.0);
    EXPECT_EQ(VhTestStr(data.GetValue()), "3");
    data.SetLong(-42);
    EXPECT_EQ(VhTestStr(data.GetValue()), "-42");
    data.Set(nullptr, "x");
    EXPECT_EQ(VhTestStr(data.GetName()), "");
    data.Set(VhString("n"), VhString("v"));
    EXPECT_EQ(VhTestStr(data.GetName()), "n");
}

TEST(VhData, MatchesTriesTheSelectedTests)
{
    struct Row
    {
        const char* name;
        const char* text;
        int32_t flags;
        bool expected;
    };
    const Row rows[] = {
        {"no flag", "Paper", 0, false},
        {"name", "Paper", 1, true},
        {"name is not value", "Coated", 1, false},
        {"value", "Coated", 2, true},
        {"name again", "Paper", 4, true},
        {"value again", "Coated", 8, true},
        {"name pattern", "P*r", 16, true},
        {"name pattern misses", "p*", 16, false},
        {"value pattern", "Co?ted", 32, true},
        {"either", "Coated", 1 | 2, true},
        {"case matters", "paper", 1 | 4, false},
    };
    VhData data("Paper", "Coated");
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(data.Matches(VhString(row.text), row.flags), row.expected);
    }
}
