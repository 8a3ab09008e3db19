#include "VhError.h"
#include "VhRefArray.h"
#include "VhString.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::vector<std::string> Entries(const VhRefArray<VhString>& array)
{
    std::vector<std::string> entries;
    for (int32_t i = 0; i < array.GetCount(); ++i)
        entries.push_back(VhTestStr(array.GetAt(i)));
    return entries;
}

std::vector<std::string> AllTokens(const VhString& text, bool quote, const char* separators)
{
    std::vector<std::string> tokens;
    int32_t position = 0;
    for (int guard = 0; guard < 100; ++guard)
    {
        const VhString token = text.NextToken(position, quote, separators);
        if (token.IsEmpty()) break;
        tokens.push_back(VhTestStr(token));
    }
    return tokens;
}
} // namespace

TEST(VhStringText, QuotingRoundTrips)
{
    struct Row
    {
        const char* name;
        std::string text;
        std::string quoted;
    };
    const Row rows[] = {
        {"double quote", "a\"b", "\"a\\\"b\""},         {"backslash", "a\\b", "\"a\\\\b\""},
        {"both at the ends", "\\x\"", "\"\\\\x\\\"\""}, {"empty", "", "\"\""},
        {"plain", "Profile name", "\"Profile name\""},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const VhString quoted = VhString(row.text.c_str()).Quoted();
        EXPECT_EQ(VhTestStr(quoted), row.quoted);
        EXPECT_EQ(VhTestStr(quoted.Unquoted()), row.text);
    }
}

TEST(VhStringText, UnquotedLeavesOtherTextsAlone)
{
    struct Row
    {
        const char* name;
        const char* text;
        const char* result;
    };
    const Row rows[] = {
        {"backslash before another byte stays", "\"a\\nb\"", "a\\nb"},
        {"backslash before the closing quote stays", "\"a\\\"", "a\\"},
        {"single quote byte", "\"", "\""},
        {"no closing quote", "\"abc", "\"abc"},
        {"no opening quote", "abc\"", "abc\""},
        {"not quoted", "abc", "abc"},
        {"two quotes", "\"\"", ""},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(VhTestStr(VhString(row.text).Unquoted()), row.result);
    }
}

TEST(VhStringText, CaseAndCharacters)
{
    const VhString mixed("Lab-\xC3\x84 Dot50");
    EXPECT_EQ(VhTestStr(mixed.ToLower()), "lab-\xC3\x84 dot50");
    EXPECT_EQ(VhTestStr(mixed.ToUpper()), "LAB-\xC3\x84 DOT50");
    EXPECT_EQ(VhTestStr(mixed), "Lab-\xC3\x84 Dot50");
    EXPECT_EQ(VhTestStr(VhString("a,b,,c").ReplaceChar(',', ';')), "a;b;;c");
    EXPECT_EQ(VhTestStr(VhString("1 234,5 kg").FilterChars("0123456789", false)), "12345");
    EXPECT_EQ(VhTestStr(VhString("1 234,5 kg").FilterChars(" kg", true)), "1234,5");
    const VhString withNul("ab\0cd", 5, true);
    EXPECT_EQ(VhTestStr(withNul.FilterChars("x", true)), "ab");
}

TEST(VhStringText, Trim)
{
    struct Row
    {
        const char* name;
        const char* text;
        const char* set;
        bool left;
        bool right;
        const char* result;
    };
    const Row rows[] = {
        {"both ends", "  \tvalue \r\n", " \t\r\n", true, true, "value"},
        {"left only", "xxaxx", "x", true, false, "axx"},
        {"right only", "xxaxx", "x", false, true, "xxa"},
        {"everything", "xxxx", "x", true, true, ""},
        {"nothing to trim", "value", " ", true, true, "value"},
        {"empty set", " a ", "", true, true, " a "},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(VhTestStr(VhString(row.text).Trim(row.set, row.left, row.right)), row.result);
    }
    EXPECT_TRUE(VhString().Trim(" ", true, true).IsEmpty());
}

TEST(VhStringText, TrimTrailingZeros)
{
    struct Row
    {
        const char* text;
        const char* result;
    };
    const Row rows[] = {
        {"1.500", "1.5"},     {"2.000", "2"},           {".000", "0"},    {"120", "120"},
        {"100.0", "100"},     {"-0.250", "-0.25"},      {"3.14", "3.14"}, {"0.0", "0"},
        {"1.0e10", "1.0e10"}, {"2.50E+00", "2.50E+00"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(VhTestStr(VhString(row.text).TrimTrailingZeros()), row.result);
    }
}

TEST(VhStringText, Replace)
{
    struct Row
    {
        const char* name;
        const char* text;
        const char* find;
        const char* replacement;
        bool ignoreCase;
        const char* all;
        const char* last;
    };
    const Row rows[] = {
        {"every occurrence", "a-b-c", "-", "+", false, "a+b+c", "a-b+c"},
        {"replacement holds the find text", "aa", "a", "aa", false, "aaaa", "aaa"},
        {"longer find", "abcabc", "bc", "X", false, "aXaX", "abcaX"},
        {"case sensitive", "Tab tab", "tab", "T", false, "Tab T", "Tab T"},
        {"ignoring case", "Tab tab", "TAB", "x", true, "x x", "Tab x"},
        {"not found", "abc", "z", "y", false, "abc", "abc"},
        {"empty find", "abc", "", "y", false, "abc", "abc"},
        {"empty replacement", "a b c", " ", "", false, "abc", "a bc"},
        {"overlapping", "aaa", "aa", "b", false, "ba", "ab"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const VhString text(row.text);
        EXPECT_EQ(VhTestStr(text.Replace(row.find, row.replacement, row.ignoreCase)), row.all);
        EXPECT_EQ(VhTestStr(text.ReplaceLast(row.find, row.replacement, row.ignoreCase)), row.last);
    }
}

TEST(VhStringText, RemovePrefixAndSuffix)
{
    struct Row
    {
        const char* name;
        const char* text;
        const char* part;
        bool ignoreCase;
        const char* withoutPrefix;
        const char* withoutSuffix;
    };
    const Row rows[] = {
        {"whole text", "abc", "abc", false, "", "abc"},
        {"prefix", "GUI/Frame", "GUI/", false, "Frame", "GUI/Frame"},
        {"suffix", "Log.txt", ".txt", false, "Log.txt", "Log"},
        {"case sensitive", "Log.TXT", ".txt", false, "Log.TXT", "Log.TXT"},
        {"ignoring case", "Log.TXT", ".txt", true, "Log.TXT", "Log"},
        {"prefix ignoring case", "gui/Frame", "GUI/", true, "Frame", "gui/Frame"},
        {"longer than the text", "ab", "abc", false, "ab", "ab"},
        {"empty part", "ab", "", false, "ab", "ab"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const VhString text(row.text);
        EXPECT_EQ(VhTestStr(text.RemovePrefix(row.part, row.ignoreCase)), row.withoutPrefix);
        EXPECT_EQ(VhTestStr(text.RemoveSuffix(row.part, row.ignoreCase)), row.withoutSuffix);
    }
}

TEST(VhStringText, LineEnds)
{
    struct Row
    {
        const char* name;
        const char* text;
        const char* detected;
        const char* asLF;
        const char* asCRLF;
    };
    const Row rows[] = {
        {"CR alone", "a\rb", "\r", "a\nb", "a\r\nb"},
        {"no line end", "abc", "\r\n", "abc", "abc"},
        {"LF", "a\nb\n", "\n", "a\nb\n", "a\r\nb\r\n"},
        {"CR LF", "a\r\nb", "\r\n", "a\nb", "a\r\nb"},
        {"mixed", "a\r\n\r\nb\rc\n", "\r\n", "a\n\nb\nc\n", "a\r\n\r\nb\r\nc\r\n"},
        {"LF CR is two ends", "a\n\rb", "\n", "a\n\nb", "a\r\n\r\nb"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const VhString text(row.text);
        EXPECT_EQ(VhTestStr(text.DetectLineEnd()), row.detected);
        EXPECT_EQ(VhTestStr(text.ConvertLineEnds("\n")), row.asLF);
        EXPECT_EQ(VhTestStr(text.ConvertLineEnds("\r\n")), row.asCRLF);
    }
    const VhString withNul("a\rb\0c\r", 6, true);
    EXPECT_EQ(VhTestStr(withNul.ConvertLineEnds("\n")), "a\nb");
}

TEST(VhStringText, NextToken)
{
    struct Row
    {
        const char* name;
        const char* text;
        bool quote;
        const char* separators;
        std::vector<std::string> tokens;
    };
    const Row rows[] = {
        {"quoted token kept whole", "\"x y\" z", true, "", {"\"x y\"", "z"}},
        {"quotes not honoured", "\"x y\" z", false, "", {"\"x", "y\"", "z"}},
        {"escaped quote inside", "\"a\\\"b\" c", true, nullptr, {"\"a\\\"b\"", "c"}},
        {"escaped backslash ends before quote", "\"a\\\\\" c", true, nullptr, {"\"a\\\\\"", "c"}},
        {"unterminated quote", "\"open end", true, "", {"\"open end"}},
        {"blanks skipped", "  \t a \r\n b  ", false, "", {"a", "b"}},
        {"empty field ends the tokens", "a,,b", false, ",", {"a"}},
        {"comma and blank", "a, b,c", false, ", ", {"a", "b", "c"}},
        {"blank not in the set stays", " a;b", false, ";", {" a", "b"}},
        {"leading separator", ";a", false, ";", {}},
        {"empty text", "", false, "", {}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const VhString text(row.text);
        EXPECT_EQ(AllTokens(text, row.quote, row.separators), row.tokens);
        EXPECT_EQ(text.CountTokens(row.quote, row.separators), int32_t(row.tokens.size()));
        for (size_t i = 0; i <= row.tokens.size(); ++i)
        {
            const std::string expected = i < row.tokens.size() ? row.tokens[i] : "";
            EXPECT_EQ(VhTestStr(text.GetToken(int32_t(i), row.quote, row.separators)), expected);
        }
    }
}

TEST(VhStringText, NextTokenPositions)
{
    const VhString text("ab,,cd");
    int32_t position = 0;
    EXPECT_EQ(VhTestStr(text.NextToken(position, false, ",")), "ab");
    EXPECT_EQ(position, 3);
    EXPECT_EQ(VhTestStr(text.NextToken(position, false, ",")), "");
    EXPECT_EQ(position, 4);
    EXPECT_EQ(VhTestStr(text.NextToken(position, false, ",")), "cd");
    EXPECT_EQ(position, 6);
    position = 100;
    EXPECT_EQ(VhTestStr(text.NextToken(position, false, ",")), "");

    const VhString quoted("\"q\"rest");
    position = 0;
    EXPECT_EQ(VhTestStr(quoted.NextToken(position, true, "")), "\"q\"");
    EXPECT_EQ(position, 3);

    position = -1;
    try
    {
        text.NextToken(position, false, ",");
        ADD_FAILURE() << "no error";
    }
    catch (const VhError& error)
    {
        EXPECT_EQ(error.GetCode(), VhIndexError);
    }
}

TEST(VhStringText, Tokenize)
{
    struct Row
    {
        const char* name;
        const char* text;
        const char* separators;
        std::vector<std::string> entries;
    };
    const Row rows[] = {
        {"quoted entry unquoted", "key \"a b\" c", "", {"key", "a b", "c"}},
        {"escapes resolved", "\"say \\\"hi\\\"\" x", nullptr, {"say \"hi\"", "x"}},
        {"tabs", "1\t2\t3", "\t", {"1", "2", "3"}},
        {"stops at an empty field", "a;;b", ";", {"a"}},
        {"empty", "", "", {}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhRefArray<VhString> array;
        array.Append("stale");
        VhString(row.text).Tokenize(array, row.separators);
        EXPECT_EQ(Entries(array), row.entries);
    }
}

TEST(VhStringText, Split)
{
    struct Row
    {
        const char* name;
        const char* text;
        std::vector<std::string> pieces;
    };
    const Row rows[] = {
        {"trailing separator", "a,b,", {"a", "b"}}, {"leading separator", ",a", {"", "a"}},
        {"empty piece", "a,,b", {"a", "", "b"}},    {"only separators", ",,", {"", ""}},
        {"no separator", "abc", {"abc"}},           {"empty string", "", {}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhRefArray<VhString> array;
        array.Append("stale");
        VhString(row.text).Split(array, ',');
        EXPECT_EQ(Entries(array), row.pieces);
    }
}
