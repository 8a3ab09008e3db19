#include "VhFileSpec.h"
#include "VhFileSpecBuilder.h"
#include "VhString.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <utility>
#include <vector>

namespace
{
// The local time through the C library, as an oracle for the date placeholders.
std::string Strftime(const char* format)
{
    const time_t now = time(nullptr);
    struct tm local = {};
    localtime_r(&now, &local);
    char text[64];
    strftime(text, sizeof text, format, &local);
    return text;
}
} // namespace

TEST(VhFileSpecBuilder, PatternsExpandIntoTheFileName)
{
    struct Row
    {
        const char* name;
        int32_t kind;
        const char* defaultPattern;
        const char* userPattern;
        std::vector<std::pair<const char*, const char*>> values;
        const char* path;
        const char* fileName;
    };
    const std::vector<Row> rows = {
        {"default pattern",
         2,
         "$[SRC_NAME]_$[PRESET_NAME]",
         "",
         {{"$[SRC_NAME]", "Paper"}, {"$[PRESET_NAME]", "Std"}},
         "Paper_Std.icc",
         "Paper_Std.icc"},
        {"user pattern with the extension in capitals",
         2,
         "$[SRC_NAME]_$[PRESET_NAME]",
         "Name.ICC",
         {{"$[SRC_NAME]", "Paper"}},
         "Name.icc",
         "Name.ICC"},
        {"user pattern shown unexpanded",
         2,
         "$[SRC_NAME]",
         "My_$[SRC_NAME]",
         {{"$[SRC_NAME]", "Paper"}},
         "My_Paper.icc",
         "My_$[SRC_NAME].icc"},
        {"unknown placeholder stays",
         2,
         "$[SRC_NAME]_$[NOBODY]",
         "",
         {{"$[SRC_NAME]", "Paper"}},
         "Paper_$[NOBODY].icc",
         "Paper_$[NOBODY].icc"},
        {"keys count case",
         2,
         "$[src_name]",
         "",
         {{"$[SRC_NAME]", "Paper"}},
         "$[src_name].icc",
         "$[src_name].icc"},
        {"a later value replaces the first",
         2,
         "$[SRC_NAME]",
         "",
         {{"$[SRC_NAME]", "Paper"}, {"$[SRC_NAME]", "Film"}},
         "Film.icc",
         "Film.icc"},
        {"every occurrence", 2, "$[A]-$[A]", "", {{"$[A]", "x"}}, "x-x.icc", "x-x.icc"},
        {"a dot in a value keeps its text",
         2,
         "$[SRC_NAME]_$[PRESET_NAME]",
         "",
         {{"$[SRC_NAME]", "PSO v3.1"}, {"$[PRESET_NAME]", "Std"}},
         "PSO v3.1_Std.icc",
         "PSO v3.1_Std.icc"},
        {"another extension gets the kind's one",
         2,
         "",
         "Proof.pdf",
         {},
         "Proof.pdf.icc",
         "Proof.pdf.icc"},
        {"a slash in a value names no folder",
         2,
         "$[SRC_NAME]_$[PRESET_NAME]",
         "",
         {{"$[SRC_NAME]", "../../etc/x"}, {"$[PRESET_NAME]", "80/20"}},
         ".._.._etc_x_80_20.icc",
         ".._.._etc_x_80_20.icc"},
        {"a slash in the user pattern names no folder",
         2,
         "",
         "../up/x",
         {},
         ".._up_x.icc",
         "../up/x.icc"},
        {"no kind, no extension", 0, "a_$[B]", "", {{"$[B]", "b"}}, "a_b", "a_b"},
        {"empty patterns", 2, "", "", {{"$[B]", "b"}}, "", ""},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // A folder of the file spec is dropped.
        VhFileSpecBuilder builder(VhString("old"), VhFolderKindNone);
        builder.SetPath(VhString("/some/folder/old"));
        if (row.kind) builder.SetFileKind(row.kind);
        builder.SetDefaultPattern(VhString(row.defaultPattern));
        builder.SetPattern(VhString(row.userPattern));
        for (const auto& [key, value] : row.values)
            builder.SetValue(VhString(key), VhString(value));
        EXPECT_EQ(VhTestStr(builder.GetPath()), row.path);
        EXPECT_EQ(VhTestStr(builder.GetFileName()), row.fileName);
        EXPECT_EQ(VhTestStr(builder.GetPattern()), row.userPattern);
        EXPECT_EQ(builder.GetFileKind(), row.kind);
    }
}

TEST(VhFileSpecBuilder, ClearingTheUserPatternBringsBackTheDefault)
{
    VhFileSpecBuilder builder;
    builder.SetFileKind(2);
    builder.SetDefaultPattern(VhString("$[SRC_NAME]_$[PRESET_NAME]$[CMYKONLY]"));
    builder.SetValue(VhString("$[SRC_NAME]"), VhString("Paper"));
    builder.SetValue(VhString("$[PRESET_NAME]"), VhString("Std"));
    builder.SetValue(VhString("$[CMYKONLY]"), VhString());
    builder.SetPattern(VhString("Mine"));
    EXPECT_EQ(VhTestStr(builder.GetPath()), "Mine.icc");
    builder.SetPattern(VhString());
    EXPECT_EQ(VhTestStr(builder.GetPath()), "Paper_Std.icc");
    EXPECT_EQ(VhTestStr(builder.ExpandName()), "Paper_Std.icc");
    EXPECT_EQ(VhTestStr(builder.ExpandPattern(VhString("$[PRESET_NAME]"))), "Std.icc");
}

TEST(VhFileSpecBuilder, DatePlaceholdersReadTheClock)
{
    struct Row
    {
        const char* name;
        const char* placeholder;
        const char* format;
    };
    const Row rows[] = {
        {"ISO 8601 without separators", "$[DATE_ISO]", "%Y%m%dT%H%M%S"},
        {"file date without seconds", "$[DATE_FILE]", "%Y%m%d %H-%M"},
        {"day", "$[DATE_DAYSTRING]", "%Y-%m-%d"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhFileSpecBuilder builder;
        const std::string pattern = std::string("x_") + row.placeholder + "_" + row.placeholder;
        // The clock may tick between the oracle's readings and the builder's.
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            const std::string before = Strftime(row.format);
            builder.SetDefaultPattern(VhString(pattern.c_str()));
            const std::string after = Strftime(row.format);
            if (before != after) continue;
            EXPECT_EQ(VhTestStr(builder.GetPath()), "x_" + before + "_" + before);
            break;
        }
    }
}
