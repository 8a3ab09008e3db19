/*
 * Checks how a list of conditions is matched against a settings data base, which presets each
 * removal type takes out of a preset data base, and when a preset accepts given settings. Settings
 * and presets are written as text and parsed by one helper, so a table row needs only keys, texts
 * and the expected answer. A second helper reads the remaining top-level keys back in index order,
 * which lets a removal be compared with a plain list. The tests share no state: each one parses
 * its own data bases.
 */
#include "VhDataBase.h"
#include "VhError.h"
#include "VhPreset.h"
#include "VhString.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Parses the text form used here: one "key = value" per CRLF line, and a nested data base in
// braces after an empty value.
VhDataBase FromText(const char* text)
{
    VhDataBase dataBase;
    dataBase.ReadFromText(VhString(text));
    return dataBase;
}

std::vector<std::string> PresetKeys(const VhDataBase& dataBase)
{
    std::vector<std::string> keys;
    // Index order is kept because the callers compare the keys as whole vectors, where a changed
    // order counts as a failure.
    for (int32_t i = 0; i < dataBase.GetCount(); ++i)
        keys.push_back(VhTestStr(dataBase.GetKeyAt(i)));
    return keys;
}
} // namespace

TEST(VhPresetConditionList, EachTypeHoldsAsTheTableSays)
{
    const VhDataBase settings = FromText("Space = RGB\r\n"
                                         "Empty = \r\n"
                                         "Ink = \"C;M\"\r\n"
                                         "Paper = \r\n{\r\n\tKind = Coated\r\n}\r\n");
    struct Row
    {
        const char* name;
        int32_t type;
        const char* key;
        const char* value;
        bool holds;
    };
    // A missing key reads as empty text, so Equals cannot tell it from an empty value, while
    // Exists can: Empty exists, Nothing does not. In a OneOf value the semicolon separates texts
    // unless it stands in quotes, so Lab;"C;M" holds two texts. An empty text in that list does
    // not match the empty value. Type 9 never looks for a match it could report: the row fails
    // although Space is RGB.
    const Row rows[] = {
        {"equal", VhPresetConditionEquals, "Space", "RGB", true},
        {"equal is case sensitive", VhPresetConditionEquals, "Space", "rgb", false},
        {"missing key reads empty", VhPresetConditionEquals, "Nothing", "", true},
        {"equal at a key path", VhPresetConditionEquals, "Paper/Kind", "Coated", true},
        {"differs", VhPresetConditionDiffers, "Space", "CMYK", true},
        {"differs not", VhPresetConditionDiffers, "Space", "RGB", false},
        {"differs from a missing key", VhPresetConditionDiffers, "Nothing", "x", true},
        {"exists with empty value", VhPresetConditionExists, "Empty", "", true},
        {"exists at a key path", VhPresetConditionExists, "Paper/Kind", "", true},
        {"exists not", VhPresetConditionExists, "Nothing", "", false},
        {"missing", VhPresetConditionMissing, "Nothing", "", true},
        {"missing not", VhPresetConditionMissing, "Space", "", false},
        {"one of, second text", VhPresetConditionOneOf, "Space", "CMYK;RGB", true},
        {"one of, first text", VhPresetConditionOneOf, "Space", "RGB;CMYK", true},
        {"one of, none", VhPresetConditionOneOf, "Space", "CMYK;Lab", false},
        {"one of, quoted text", VhPresetConditionOneOf, "Ink", "Lab;\"C;M\"", true},
        {"one of, after a quoted text", VhPresetConditionOneOf, "Space", "\"C;M\";RGB", true},
        {"one of, empty first text", VhPresetConditionOneOf, "Empty", ";RGB", false},
        {"one of, empty list", VhPresetConditionOneOf, "Empty", "", false},
        {"one of, missing key", VhPresetConditionOneOf, "Nothing", "RGB", false},
        {"unknown type", 9, "Space", "RGB", false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // A fresh list per row, since conditions left from earlier rows would have to hold too.
        VhPresetConditionList list;
        list.Set(row.type, VhString(row.key), VhString(row.value));
        EXPECT_EQ(list.Matches(&settings), row.holds);
    }
}

TEST(VhPresetConditionList, AllMustHoldAndSetChangesTheConditionOnItsKey)
{
    const VhDataBase settings = FromText("Space = RGB\r\nDst = CMYK\r\n");
    VhPresetConditionList list;
    EXPECT_TRUE(list.Matches(&settings));
    list.Set(VhPresetConditionEquals, VhString("Space"), VhString("RGB"));
    list.Set(VhPresetConditionEquals, VhString("Dst"), VhString("Gray"));
    EXPECT_FALSE(list.Matches(&settings));
    // Set finds the condition by its key, so Dst keeps its place at index 1 and gets a new type
    // and value. Were the condition added instead, the old Equals Gray would still fail against
    // CMYK.
    list.Set(VhPresetConditionOneOf, VhString("Dst"), VhString("Gray;CMYK"));
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetAt(1).type, VhPresetConditionOneOf);
    EXPECT_TRUE(list.Matches(&settings));

    try
    {
        list.Matches(nullptr);
        FAIL() << "a null data base was accepted";
    }
    catch (const VhError& error)
    {
        EXPECT_EQ(error.GetCode(), VhArgErr);
    }
}

TEST(VhRemovePresets, RemovalTypesReadReadOnlyAsAnInteger)
{
    // "true" reads as the integer 0, so such a preset counts as writable here.
    const char* text = "Locked = \r\n{\r\n\tReadOnly = 1\r\n}\r\n"
                       "Word = \r\n{\r\n\tReadOnly = true\r\n}\r\n"
                       "Open = \r\n{\r\n\tReadOnly = 0\r\n}\r\n"
                       "Plain = \r\n{\r\n\tA = 1\r\n}\r\n"
                       "Bare = \r\n"
                       "Two = \r\n{\r\n\tReadOnly = 2\r\n}\r\n";
    struct Row
    {
        const char* name;
        int32_t type;
        std::vector<std::string> kept;
    };
    // Locked (1) and Two (2) count as read-only, Word (0) and Plain (no such key) as writable.
    // Bare has no nested settings and survives each type.
    const Row rows[] = {
        {"read-only ones", VhRemoveReadOnlyPresets, {"Word", "Open", "Plain", "Bare"}},
        {"writable ones", VhRemoveWritablePresets, {"Locked", "Bare", "Two"}},
        {"all with settings", VhRemoveAllPresets, {"Bare"}},
        {"unknown type", 0, {"Locked", "Word", "Open", "Plain", "Bare", "Two"}},
        {"negative type", -1, {"Locked", "Word", "Open", "Plain", "Bare", "Two"}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Parsed again for each row, because the removal changes the data base in place.
        VhDataBase presets = FromText(text);
        VhRemovePresets(presets, row.type);
        EXPECT_EQ(PresetKeys(presets), row.kept);
    }
}

TEST(VhPreset, AcceptsPresetsWithoutSettingsAndOtherwiseAsTheConditionsSay)
{
    VhPreset preset;
    preset.GetConditions().Set(VhPresetConditionEquals, VhString("Space"), VhString("RGB"));
    const VhDataBase rgb = FromText("Space = RGB\r\n");
    const VhDataBase cmyk = FromText("Space = CMYK\r\n");
    // Null settings are accepted although the list of conditions itself throws for a null data
    // base, so Accepts cannot simply pass the pointer on.
    EXPECT_TRUE(preset.Accepts(nullptr));
    EXPECT_TRUE(preset.Accepts(&rgb));
    EXPECT_FALSE(preset.Accepts(&cmyk));
}
