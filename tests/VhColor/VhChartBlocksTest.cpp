/*
 * Reads published characterization files with the library's block reader and checks the result
 * against LittleCMS reading the same file. A table ties each colour type to its field names, which
 * lets a helper find the LittleCMS column for each row of a block and compare all sets. The test
 * first fixes the order of the blocks, then compares their numbers, and finally the keywords,
 * including those stored under an index.
 */
#include "VhChartBlocks.h"

#include "VhFileSpec.h"
#include "VhIT8TestTools.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace vhit8test;

namespace
{
const VhColorType kCMYK = VhColorTypeCMYK;
const VhColorType kLab = VhColorTypeLab;
const VhColorType kXYZ = VhColorTypeXYZ;
const VhColorType kRGB = VhColorTypeRGB;

struct BlockFields
{
    // The order of the names is the row order of the block: for CMYK, row 3 must hold CMYK_K.
    VhColorType type;
    std::vector<std::string> fields;
};

const std::vector<BlockFields>& FieldsOf()
{
    static const std::vector<BlockFields> table = {
        {kCMYK, {"CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K"}},
        {kXYZ, {"XYZ_X", "XYZ_Y", "XYZ_Z"}},
        {kLab, {"LAB_L", "LAB_A", "LAB_B"}},
        {kRGB, {"RGB_R", "RGB_G", "RGB_B"}},
    };
    return table;
}

// Every value of the block equals the exact double of the text LittleCMS read for its field.
void ExpectBlockMatchesLcms(const VhMatrix& block, const LcmsDump& dump, double scale)
{
    for (const BlockFields& entry : FieldsOf())
    {
        if (entry.type != block.GetType()) continue;
        // A fatal assertion leaves only this helper, so the calling loop goes on to the next block
        // after a failure.
        ASSERT_EQ(block.GetCols(), dump.sets);
        for (size_t c = 0; c < entry.fields.size(); ++c)
        {
            const int field = dump.Field(entry.fields[c]);
            ASSERT_GE(field, 0) << entry.fields[c];
            // The comparison is exact, because both sides start from the same text and a scale of
            // 1.0 changes no bits.
            for (int set = 0; set < dump.sets; ++set)
                ASSERT_EQ(block.Get(int32_t(c), set),
                          Number(dump.rows[size_t(set)][size_t(field)]) * scale)
                    << entry.fields[c] << " set " << set;
        }
        return;
    }
    FAIL() << "no fields known for the block's type";
}

std::vector<VhColorType> TypesOf(const VhChartBlocks& blocks)
{
    std::vector<VhColorType> types;
    for (int32_t i = 0; i < blocks.blocks.GetCount(); ++i)
        types.push_back(blocks.blocks.GetAt(i).GetType());
    return types;
}

std::filesystem::path SystemFile(const char* path)
{
    const std::filesystem::path file(path);
    // A fatal assertion cannot be used in a function that returns a value, so the path is returned
    // even when the file is missing.
    EXPECT_TRUE(std::filesystem::exists(file))
        << path << " is missing: scripts/install-deps.sh installs its package";
    return file;
}
} // namespace

// Characterization data of printing conditions shipped by Debian's icc-profiles-free: every value
// as LittleCMS reads it, the keywords with their quoted multi-word values, the comments skipped.
TEST(VhChartBlocks, ReadsPublishedCharacterizationDataExactly)
{
    struct Row
    {
        const char* name;
        const char* path;
        int32_t sets;
        const char* originator;
    };
    // A null originator means that the name is not checked for that file.
    const Row rows[] = {
        {"FOGRA28", "/usr/share/color/icc/FOGRA28L.ti3", 1485, "FOGRA, www.fogra.org"},
        {"FOGRA29", "/usr/share/color/icc/FOGRA29L.ti3", 1485, nullptr},
        {"TR002", "/usr/share/color/icc/TR002.ti3", 928, "ANSI CGATS and SNAP Committee"},
        {"TR003", "/usr/share/color/icc/TR003.ti3", 1617, nullptr},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const std::filesystem::path file = SystemFile(row.path);
        const LcmsDump dump = RunLcms(file);
        ASSERT_TRUE(dump.loaded);

        VhChartBlocks blocks;
        VhReadIT8BlocksFile(VhFileSpec(VhString(file.c_str())), blocks);
        // The whole list is compared, so an extra block or another order fails here before any
        // number is looked at.
        ASSERT_EQ(TypesOf(blocks), (std::vector<VhColorType>{kCMYK, kXYZ, kLab}));
        for (int32_t i = 0; i < blocks.blocks.GetCount(); ++i)
        {
            EXPECT_EQ(blocks.blocks.GetAt(i).GetCols(), row.sets);
            ExpectBlockMatchesLcms(blocks.blocks.GetAt(i), dump, 1.0);
        }
        if (row.originator)
        {
            EXPECT_STREQ(blocks.keywords.GetString("ORIGINATOR", "").CStr(), row.originator);
        }
        for (const auto& [key, value] : dump.properties)
        {
            if (key == "NUMBER_OF_FIELDS" || key == "NUMBER_OF_SETS") continue;
            // LittleCMS reads what a file holds as ISO 8859-1 bytes; stored values are UTF-8.
            const VhString stored = blocks.keywords.GetString(VhString(key.c_str()), "<missing>");
            // The stored text is turned back to Latin-1 to compare like with like. A key the
            // reader lost yields "<missing>", which fails and prints the key.
            EXPECT_EQ(FromVh(stored.UTF8ToLatin1()), value) << key;
        }
        EXPECT_STREQ(blocks.keywords.GetString("KEYWORD/0", "").CStr(), "DEVICE_CLASS");
        EXPECT_STREQ(blocks.keywords.GetString("KEYWORD/1", "").CStr(), "COLOR_REP");
        EXPECT_STREQ(blocks.keywords.GetString("SAMPLE_ID/0", "").CStr(), "1");
        // Indexes after the slash count from 0 while the sample ids count from 1: with 1485 sets,
        // SAMPLE_ID/1484 holds 1485.
        EXPECT_EQ(
            blocks.keywords.GetString(VhString::Format("SAMPLE_ID/%d", row.sets - 1), "").ToLong(),
            row.sets);
    }
}
