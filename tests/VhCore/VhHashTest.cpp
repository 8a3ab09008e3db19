/*
 * Checks VhHashString against fixed values, covering a text without a buffer, overflow past 32
 * bits and bytes that are not ASCII.
 */
#include "VhHash.h"
#include "VhString.h"

#include <gtest/gtest.h>

// Expected values from Python: h = (h * 37 + b) & 0xFFFFFFFF over the bytes, then & 0x7FFFFFFF.
TEST(VhHash, StringHashes)
{
    struct Row
    {
        const char* name;
        VhString text;
        int32_t hash;
    };
    // By hand, "ab" is 97 * 37 + 98 = 3687. The last row passes its length because the text holds
    // a NUL, which must be hashed like any other byte.
    const Row rows[] = {
        {"two letters", VhString("ab"), 3687},
        {"one letter", VhString("a"), 97},
        {"empty text", VhString(""), 0},
        {"no buffer", VhString(), 0},
        {"wraps around", VhString("VhProfilerGlobalData.txt"), 1034749770},
        {"bytes above 0x7F are unsigned", VhString("Gr\xC3\xBCn"), 139113894},
        {"byte string with NUL", VhString("\xFF\x80\x00\x41", 4, true), 13091812},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(VhHashString(row.text), row.hash);
    }
}
