/*
 * Checks a string table that is loaded from text, read by key in a chosen language and filled with
 * the texts it lacks. The tests load a small block, select a language where it matters and look at
 * the result through Lookup, GetInfo or the entry tree behind GetEntries. That tree is addressed
 * by paths such as Half/eng, so keys that hold a slash get a test of their own.
 */
#include "VhStringDB.h"

#include <gtest/gtest.h>

namespace
{
TEST(VhStringDBTest, LookupRecordsMissingKeysWithoutOverwritingTranslations)
{
    VhStringDB table;
    table.LoadText(VhString("Half =\n{\n\tger = Halb\n}\n"), VhString("\r\n"));
    EXPECT_FALSE(table.IsModified());
    table.SetLanguage(2);
    // With the last argument false a miss hands back the default and leaves the table unmodified;
    // the same call with true records it.
    EXPECT_STREQ(table.Lookup("Half", "half", false).CStr(), "half");
    EXPECT_FALSE(table.IsModified());
    EXPECT_STREQ(table.Lookup("Half", "half", true).CStr(), "half");
    EXPECT_TRUE(table.IsModified());
    // The "?" default tells a missing key from an empty one: fra now exists with no text, while
    // ger keeps its translation.
    EXPECT_STREQ(table.GetEntries().GetString("Half/ger", "?").CStr(), "Halb");
    EXPECT_STREQ(table.GetEntries().GetString("Half/eng", "?").CStr(), "half");
    EXPECT_STREQ(table.GetEntries().GetString("Half/fra", "?").CStr(), "");
    // The recorded eng text now wins over the default passed in.
    EXPECT_STREQ(table.Lookup("Half", "other", false).CStr(), "half");
}

TEST(VhStringDBTest, LoadTextConvertsLineEndsAndMarksTheType)
{
    VhStringDB table;
    // Lone carriage returns are converted inside the quoted value too, not just between entries.
    table.LoadText(VhString("A =\r{\r\teng = \"two\rlines\"\r}\r"), VhString("\r\n"));
    EXPECT_STREQ(table.Lookup("A", "", false).CStr(), "two\r\nlines");
    EXPECT_STREQ(table.GetInfo("Type", "").CStr(), "StringDB");
    EXPECT_STREQ(table.GetInfo("Nothing", "dflt").CStr(), "dflt");
    EXPECT_STREQ(table.GetEntries().GetLineEnd().CStr(), "\r\n");
}

// Tables live by value in the translator's array, which copies them as it grows.
TEST(VhStringDBTest, CopiesKeepEntriesAndAHeaderWithoutEntries)
{
    VhStringDB table;
    table.LoadText(VhString("_DBInfo =\n{\n\tLanguage = ger\n}\n"), VhString("\r\n"));
    table.SetLanguage(1);
    VhStringDB copy(table);
    EXPECT_STREQ(copy.GetInfo("Language", "").CStr(), "ger");
    EXPECT_EQ(copy.GetLanguage(), 1);
    EXPECT_STREQ(copy.GetLanguageCode().CStr(), "ger");

    VhStringDB other;
    other.LoadText(VhString("K =\n{\n\teng = k\n}\n"), VhString("\r\n"));
    other = table;
    EXPECT_FALSE(other.GetEntries().HasKey("K"));
    EXPECT_STREQ(other.GetInfo("Language", "").CStr(), "ger");

    // Changing the source after the copy shows that the two share neither header nor entries.
    table.GetEntries().SetInfo("Language", "fra");
    table.GetEntries().SetString("K/eng", "changed");
    EXPECT_STREQ(copy.GetInfo("Language", "").CStr(), "ger");
    EXPECT_FALSE(copy.GetEntries().HasKey("K"));
}

TEST(VhStringDBTest, KeyPathsInKeysDoNotBreakLookups)
{
    VhStringDB table;
    table.LoadText(VhString("\"a/b\" =\n{\n\teng = slash\n}\n"), VhString("\r\n"));
    // The slash is read as a path separator, so the quoted key is not found and the default comes
    // back.
    EXPECT_STREQ(table.Lookup("a/b", "dflt", false).CStr(), "dflt");
    EXPECT_STREQ(table.Lookup("", "empty key", true).CStr(), "empty key");
    EXPECT_STREQ(table.Lookup("/", "slash", false).CStr(), "slash");
}
} // namespace
