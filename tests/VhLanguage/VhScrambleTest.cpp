#include "VhScramble.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
TEST(VhScrambleTest, RoundTripAndRecognition)
{
    struct Row
    {
        const char* name;
        std::string text;
    };
    const Row rows[] = {
        {"empty", ""},
        {"text", "Hello =\r\n{\r\n\tger = Hallo\r\n}\r\n"},
        {"UTF-8", "Gr\xC3\xB6\xC3\x9F"
                  "e"},
        {"NUL bytes", std::string("a\0b", 3)},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const VhString plain(row.text.data(), int32_t(row.text.size()), true);
        const VhString scrambled = VhScrambleText(plain);
        bool wasScrambled = false;
        const VhString back = VhUnscrambleText(scrambled, &wasScrambled);
        EXPECT_TRUE(wasScrambled);
        EXPECT_EQ(std::string(back.CStr(), size_t(back.Length())), row.text);
        if (!row.text.empty())
        {
            EXPECT_EQ(std::string(scrambled.CStr(), size_t(scrambled.Length())).find(row.text),
                      std::string::npos);
        }
        wasScrambled = true;
        const VhString same = VhUnscrambleText(plain, &wasScrambled);
        EXPECT_FALSE(wasScrambled);
        EXPECT_EQ(std::string(same.CStr(), size_t(same.Length())), row.text);
    }
    // A marker alone or cut short is handled like any other text.
    EXPECT_TRUE(VhUnscrambleText(VhString("\xFFVh"), nullptr) == VhString("\xFFVh"));
}
} // namespace
