/*
 * Reads IT8 text files into VhChartBlocks and holds the result against what LittleCMS finds in the
 * same file. RunLcms supplies the field texts and properties of a file, VhReadIT8BlocksFile fills
 * the blocks and keywords, and ExpectBlockMatchesLcms brings the two together by colour type and
 * field name. Some of the input files come from installed system packages, the others from the
 * test data. A final test damages such files and accepts either a VhError or well-formed blocks.
 */
#include "VhChartBlocks.h"

#include "VhFileSpec.h"
#include "VhIT8TestTools.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <random>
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
    VhColorType type;
    // The order matters: the name at position c belongs to row c of the block.
    std::vector<std::string> fields;
};

const std::vector<BlockFields>& FieldsOf()
{
    // A function-local static is built once, on first use, so returning a reference to it is valid
    // for the rest of the run.
    static const std::vector<BlockFields> table = {
        {kCMYK, {"CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K"}},
        {kXYZ, {"XYZ_X", "XYZ_Y", "XYZ_Z"}},
        {kLab, {"LAB_L", "LAB_A", "LAB_B"}},
        {kRGB, {"RGB_R", "RGB_G", "RGB_B"}},
    };
    return table;
}

// Every value of the block equals the exact double of the text LittleCMS read for its field
// (RGB in percent taken to 0..255 the way the reader does it).
void ExpectBlockMatchesLcms(const VhMatrix& block, const LcmsDump& dump, bool percentRGB = false)
{
    for (const BlockFields& entry : FieldsOf())
    {
        if (entry.type != block.GetType()) continue;
        // Equal set counts have to be certain first, because set indexes both the columns of the
        // block and the rows of the dump.
        ASSERT_EQ(block.GetCols(), dump.sets);
        for (size_t c = 0; c < entry.fields.size(); ++c)
        {
            const int field = dump.Field(entry.fields[c]);
            // A negative index means that the file has no such field. It must stop here, since the
            // cast to size_t below would turn it into a huge index.
            ASSERT_GE(field, 0) << entry.fields[c];
            for (int set = 0; set < dump.sets; ++set)
            {
                const double value = Number(dump.rows[size_t(set)][size_t(field)]);
                // The comparison is exact, so the division by 100 has to come before the
                // multiplication by 255, as in the reader; another order could round differently.
                // 50 percent becomes 127.5.
                ASSERT_EQ(block.Get(int32_t(c), set), percentRGB ? value / 100.0 * 255.0 : value)
                    << entry.fields[c] << " set " << set;
            }
        }
        return;
    }
    // Reached only when no entry has the block's type. Failing here keeps a block that was never
    // compared from passing as a match.
    FAIL() << "no fields known for the block's type";
}

// Keeps the order of the blocks, so a comparison also fails when the right types come in the wrong
// order.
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
    // ASSERT_TRUE cannot be used in a function that returns a value, so a missing file is reported
    // here and the caller still gets the path.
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
        // nullptr means that the originator is not checked for this file on its own; the loop over
        // the LittleCMS properties does not depend on it.
        const char* originator;
    };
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
        // Asserted before the blocks are compared: each of these files must give device values
        // first, then XYZ, then Lab.
        ASSERT_EQ(TypesOf(blocks), (std::vector<VhColorType>{kCMYK, kXYZ, kLab}));
        for (int32_t i = 0; i < blocks.blocks.GetCount(); ++i)
        {
            EXPECT_EQ(blocks.blocks.GetAt(i).GetCols(), row.sets);
            ExpectBlockMatchesLcms(blocks.blocks.GetAt(i), dump);
        }
        if (row.originator)
        {
            EXPECT_STREQ(blocks.keywords.GetString("ORIGINATOR", "").CStr(), row.originator);
        }
        for (const auto& [key, value] : dump.properties)
        {
            // The two counts are left out of the text comparison; the number of sets is checked
            // through the block columns above.
            if (key == "NUMBER_OF_FIELDS" || key == "NUMBER_OF_SETS") continue;
            // LittleCMS reads what a file holds as ISO 8859-1 bytes; stored values are UTF-8.
            const VhString stored = blocks.keywords.GetString(VhString(key.c_str()), "<missing>");
            EXPECT_EQ(FromVh(stored.UTF8ToLatin1()), value) << key;
        }
        // KEYWORD entries are numbered from zero, so these two must be the first ones stored.
        EXPECT_STREQ(blocks.keywords.GetString("KEYWORD/0", "").CStr(), "DEVICE_CLASS");
        EXPECT_STREQ(blocks.keywords.GetString("KEYWORD/1", "").CStr(), "COLOR_REP");
        EXPECT_STREQ(blocks.keywords.GetString("SAMPLE_ID/0", "").CStr(), "1");
        // Indexes start at zero while the ids in these files start at 1, so for 1485 sets
        // SAMPLE_ID/1484 must read 1485.
        EXPECT_EQ(
            blocks.keywords.GetString(VhString::Format("SAMPLE_ID/%d", row.sets - 1), "").ToLong(),
            row.sets);
    }
}

// Charts and simulated measurements written by ArgyllCMS: its reference strip of argyll-ref and
// fixtures from targen, printtarg and fakeread (tests/data/it8/make_argyll_fixtures.sh).
TEST(VhChartBlocks, ReadsArgyllFiles)
{
    struct Row
    {
        const char* name;
        std::filesystem::path path;
        std::vector<VhColorType> types;
        int32_t sets;
    };
    const Row rows[] = {
        {"FograStrip2",
         SystemFile("/usr/share/color/argyll/ref/FograStrip2.ti1"),
         {kCMYK, kXYZ},
         46},
        {"printtarg chart with its fill patches", DataFile("argyll_cmyk.ti2"), {kCMYK, kXYZ}, 42},
        {"fakeread CMYK", DataFile("argyll_cmyk.ti3"), {kCMYK, kLab}, 40},
        {"fakeread RGB in percent", DataFile("argyll_rgb.ti3"), {kRGB, kXYZ}, 20},
        // Argyll names six-colour fields CMYKOG_C ...: no field names a device type here.
        {"six colours", DataFile("argyll_hexa.ti1"), {kXYZ}, 20},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const LcmsDump dump = RunLcms(row.path);
        ASSERT_TRUE(dump.loaded);
        // The expected count in the table is first checked against LittleCMS, so a changed or
        // regenerated file shows up here and not as a fault of the reader.
        ASSERT_EQ(dump.sets, row.sets);
        VhChartBlocks blocks;
        VhReadIT8BlocksFile(VhFileSpec(VhString(row.path.c_str())), blocks);
        ASSERT_EQ(TypesOf(blocks), row.types);
        for (int32_t i = 0; i < blocks.blocks.GetCount(); ++i)
        {
            const VhMatrix& block = blocks.blocks.GetAt(i);
            // Only RGB is scaled: ArgyllCMS writes it in percent and the reader stores 0 to 255.
            // CMYK, XYZ and Lab must match unscaled.
            ExpectBlockMatchesLcms(block, dump, block.GetType() == kRGB);
        }
        EXPECT_EQ(FromVh(blocks.keywords.GetString("ORIGINATOR", "")), dump.Property("ORIGINATOR"));
        const int location = dump.Field("SAMPLE_LOC");
        // Files without this field give a negative index, and the comparison is skipped for them.
        if (location >= 0)
        {
            for (int32_t set = 0; set < row.sets; ++set)
                EXPECT_EQ(
                    FromVh(blocks.keywords.GetString(VhString::Format("SAMPLE_LOC/%d", set), "")),
                    dump.rows[size_t(set)][size_t(location)]);
        }
    }
    VhChartBlocks strip;
    VhReadIT8BlocksFile(VhFileSpec("/usr/share/color/argyll/ref/FograStrip2.ti1"), strip);
    // Several values on one keyword line are kept as one string, with the tabs between them.
    EXPECT_STREQ(strip.keywords.GetString("APPROX_WHITE_POINT", "").CStr(), "83.77\t87.26\t66.79");
    ASSERT_NE(strip.Find(kCMYK), nullptr);
    // Find takes a colour class as well as a single type. XYZ is the only CIE block of this file,
    // so both calls must return the same pointer, and asking for Lab gives null.
    EXPECT_EQ(strip.Find(VhColorClassCIE), strip.Find(kXYZ));
    EXPECT_EQ(strip.Find(kLab), nullptr);
}

namespace
{
// A read ends in a VhError or in blocks that hold what their colour type says.
void ExpectErrorOrValidBlocks(const std::string& bytes)
{
    VhChartBlocks blocks;
    try
    {
        VhReadIT8Blocks(ToVh(bytes), blocks);
    }
    catch (const VhError&)
    {
        return;
    }
    for (int32_t i = 0; i < blocks.blocks.GetCount(); ++i)
    {
        const VhMatrix& block = blocks.blocks.GetAt(i);
        // The type is checked first, because the channel count on the next line only means
        // something for a known type.
        ASSERT_TRUE(VhIsKnownColorType(block.GetType()));
        ASSERT_EQ(block.GetRows(), VhColorTypeChannels(block.GetType()));
        // Infinities and NaN must not get into a block; the "nan" among the inserted words below
        // aims at this.
        for (int32_t r = 0; r < block.GetRows(); ++r)
            for (int32_t c = 0; c < block.GetCols(); ++c)
                ASSERT_TRUE(std::isfinite(block.Get(r, c)));
    }
}
} // namespace

// Truncated and corrupted measurement files: every case ends in a VhError or a valid result
// (the test build runs under AddressSanitizer and UndefinedBehaviorSanitizer).
TEST(VhChartBlocks, TruncatedAndCorruptedFiles)
{
    const std::vector<std::filesystem::path> files = {
        DataFile("argyll_cmyk.ti2"), DataFile("argyll_cmyk.ti3"), DataFile("argyll_rgb.ti3"),
        DataFile("argyll_hexa.ti1"), "/usr/share/color/argyll/ref/FograStrip2.ti1"};
    // With a fixed seed the same damage is done in each run, so a failure can be reproduced.
    std::mt19937 random(7);
    const char hostile[] = {'\0', '"', '#', '\n', '\r', ' ',        '\t', ',',
                            '.',  '-', 'e', '9',  '\\', char(0xFF), 'S'};
    // Words with a meaning in the format, set down at random positions, reach states that changing
    // single bytes would hardly produce: a nested section, an extra field, an unclosed quote.
    const char* const inserts[] = {"BEGIN_DATA",
                                   "END_DATA",
                                   "SPOT_1",
                                   "CMYK_R",
                                   "\"",
                                   "#",
                                   "BEGIN_DATA_FORMAT",
                                   "PROCESSCOLOR_ID \"9 9 X\"\n",
                                   "nan",
                                   "SPECTRAL_NM_400"};
    for (const std::filesystem::path& file : files)
    {
        SCOPED_TRACE(file.string());
        const std::string bytes = VhReadTestFile(file);
        // An empty file would make the modulo by the size below a division by zero.
        ASSERT_FALSE(bytes.empty());
        // Starts with the empty text and moves on in steps of 7 bytes, so cuts fall inside words
        // and numbers as well as between them.
        for (size_t n = 0; n < bytes.size(); n += 7)
            ExpectErrorOrValidBlocks(bytes.substr(0, n));
        for (int round = 0; round < 150; ++round)
        {
            std::string mutated = bytes;
            // One to four edits per round leave most of the file intact, so the damage is met deep
            // in the data and not just at the start.
            const int edits = 1 + int(random() % 4);
            for (int e = 0; e < edits; ++e)
            {
                // The size is taken anew for each edit, since an insertion has made the text
                // longer.
                const size_t at = random() % mutated.size();
                // About one edit in four inserts a word. The rest overwrite one byte, a third of
                // them with a random value and the others with one from the hostile list.
                if (random() % 4 == 0)
                    mutated.insert(at, inserts[random() % std::size(inserts)]);
                else
                    mutated[at] = random() % 3 == 0 ? char(random() % 256)
                                                    : hostile[random() % sizeof hostile];
            }
            ExpectErrorOrValidBlocks(mutated);
        }
    }
}
