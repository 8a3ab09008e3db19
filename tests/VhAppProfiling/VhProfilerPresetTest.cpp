/*
 * Checks which presets a window gets to see, first by asking the filter about single settings and
 * then by loading a category from a file. The wanted source and destination types and the extra
 * conditions are set on the filter object, and Accepts weighs a preset against all of them. The
 * last test shows the same filter at work in the visible count and positions of a loaded category.
 */
#include "VhProfilerPreset.h"

#include "VhColors.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// A null type leaves its key out, which is not the same case as a type with an unknown name.
VhDataBase Preset(const char* name, const char* source, const char* destination)
{
    VhDataBase settings;
    settings.SetString("Name", name);
    if (source) settings.SetString("SrcType", source);
    if (destination) settings.SetString("DstType", destination);
    return settings;
}
} // namespace

// A wanted device type takes the same type or devspace in any letter case, but no other device
// type: 6CLR fails for CMYK. CIE types stand in for each other, so XYZ passes for Lab, but
// DevSpace does not. A missing or unknown type fails once a type is wanted, and both sides have to
// fit.
TEST(VhProfilerPreset, TypesOfThePresetMustFitTheWantedOnes)
{
    struct Row
    {
        const char* name;
        VhColorType source;
        VhColorType destination;
        const char* presetSource;
        const char* presetDestination;
        bool accepted;
    };
    // With this value a side is not checked, so even the source "Paper" passes when nothing is
    // wanted.
    const VhColorType any = VhColorTypeNone;
    const Row rows[] = {
        {"RGB for CMYK", VhColorTypeCMYK, any, "RGB", "Lab", false},
        {"devspace for CMYK", VhColorTypeCMYK, any, "devspace", "Lab", true},
        {"DEVSPACE for RGB", VhColorTypeRGB, any, "DEVSPACE", nullptr, true},
        {"CMYK for CMYK", VhColorTypeCMYK, any, "CMYK", nullptr, true},
        {"6CLR for CMYK", VhColorTypeCMYK, any, "6CLR", nullptr, false},
        {"Lab for CMYK", VhColorTypeCMYK, any, "Lab", nullptr, false},
        {"DevSpace for Lab", VhColorTypeLab, any, "DevSpace", nullptr, false},
        {"XYZ for Lab: one CIE type fits another", VhColorTypeLab, any, "XYZ", nullptr, true},
        {"CIESpace for XYZ", VhColorTypeXYZ, any, "CIESpace", nullptr, true},
        {"no type named", VhColorTypeCMYK, any, "Paper", nullptr, false},
        {"no type given", VhColorTypeCMYK, any, nullptr, nullptr, false},
        {"nothing wanted", any, any, "Paper", nullptr, true},
        {"destination RGB for Lab", any, VhColorTypeLab, "CMYK", "RGB", false},
        {"destination Lab for Lab", any, VhColorTypeLab, "CMYK", "Lab", true},
        {"both fit", VhColorTypeCMYK, VhColorTypeLab, "DevSpace", "LabX", true},
        {"source fits, destination not", VhColorTypeCMYK, VhColorTypeLab, "CMYK", "CMYK", false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // A new object for each row, so no wanted type is left from the row before.
        VhProfilerPreset preset(false);
        preset.SetSrcType(row.source);
        preset.SetDstType(row.destination);
        const VhDataBase settings = Preset("Mine", row.presetSource, row.presetDestination);
        EXPECT_EQ(preset.Accepts(&settings), row.accepted);
    }
}

TEST(VhProfilerPreset, UnnamedPresetsAndFailedConditionsAreHidden)
{
    VhProfilerPreset preset(false);
    const VhDataBase unnamed = Preset("", "CMYK", "Lab");
    EXPECT_FALSE(preset.Accepts(&unnamed));
    EXPECT_FALSE(preset.Accepts(nullptr));
    VhDataBase named = Preset("Mine", "CMYK", "Lab");
    EXPECT_TRUE(preset.Accepts(&named));
    // From here on the preset also needs Paper to be Gloss; without that key it is refused
    // although its types still fit.
    preset.GetConditions().Set(VhPresetConditionEquals, "Paper", "Gloss");
    EXPECT_FALSE(preset.Accepts(&named));
    named.SetString("Paper", "Gloss");
    EXPECT_TRUE(preset.Accepts(&named));
}

TEST(VhProfilerPreset, TheCategoryShowsOnlyTheFittingPresets)
{
    const fs::path file = VhTestFolder() / "Pelto3 Presets.txt";
    VhWriteTestFile(file, "Printer = \r\n{\r\n"
                          "\tOffset = \r\n\t{\r\n\t\tName = Offset\r\n\t\tSrcType = CMYK\r\n\t}\r\n"
                          "\tPhoto = \r\n\t{\r\n\t\tName = Photo\r\n\t\tSrcType = RGB\r\n\t}\r\n"
                          "\tAny = \r\n\t{\r\n\t\tName = Any\r\n\t\tSrcType = devspace\r\n\t}\r\n"
                          "}\r\n");
    VhProfilerPreset category(false);
    category.SetSrcType(VhColorTypeCMYK);
    category.Open("Printer", VhString(file.c_str()), false, VhString(), VhFolderKindNone);
    category.Load();
    ASSERT_EQ(category.GetVisibleCount(), 2);
    // Visible positions skip hidden presets: Any is third in the file but has position 1, because
    // Photo is made for RGB.
    EXPECT_STREQ(category.GetName(0).CStr(), "Offset");
    EXPECT_STREQ(category.GetName(1).CStr(), "Any");
}
