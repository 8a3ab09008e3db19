#include "VhColorChart.h"

#include "VhDebug.h"
#include "VhFileSpec.h"
#include "VhIT8Writer.h"
#include "VhIT8TestTools.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace vhit8test;

namespace
{
struct BlockFields
{
    VhColorType type;
    std::vector<std::string> fields;
};

const std::vector<BlockFields>& FieldsOf()
{
    static const std::vector<BlockFields> table = {
        {VhColorTypeCMYK, {"CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K"}},
        {VhColorTypeXYZ, {"XYZ_X", "XYZ_Y", "XYZ_Z"}},
        {VhColorTypeLab, {"LAB_L", "LAB_A", "LAB_B"}},
        {VhColorTypeRGB, {"RGB_R", "RGB_G", "RGB_B"}},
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
        ASSERT_EQ(block.GetCols(), dump.sets);
        for (size_t c = 0; c < entry.fields.size(); ++c)
        {
            const int field = dump.Field(entry.fields[c]);
            ASSERT_GE(field, 0) << entry.fields[c];
            for (int set = 0; set < dump.sets; ++set)
            {
                const double value = Number(dump.rows[size_t(set)][size_t(field)]);
                ASSERT_EQ(block.Get(int32_t(c), set), percentRGB ? value / 100.0 * 255.0 : value)
                    << entry.fields[c] << " set " << set;
            }
        }
        return;
    }
    FAIL() << "no fields known for the block's type";
}

std::vector<VhColorType> ColorChartIT8TypesOf(const VhColorChart& blocks)
{
    std::vector<VhColorType> types;
    for (int32_t i = 0; i < blocks.GetBlockCount(); ++i)
        types.push_back(blocks.GetBlock(i).GetType());
    return types;
}

std::filesystem::path SystemFile(const char* path)
{
    const std::filesystem::path file(path);
    EXPECT_TRUE(std::filesystem::exists(file))
        << path << " is missing: scripts/install-deps.sh installs its package";
    return file;
}
} // namespace

// Characterization data of printing conditions shipped by Debian's icc-profiles-free: every value
// as LittleCMS reads it, the keywords with their quoted multi-word values, the comments skipped.
TEST(VhColorChartIT8, ReadsPublishedCharacterizationDataExactly)
{
    struct Row
    {
        const char* name;
        const char* path;
        int32_t sets;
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

        VhColorChart blocks;
        blocks.ReadFile(VhFileSpec(VhString(file.c_str())));
        ASSERT_EQ(ColorChartIT8TypesOf(blocks),
                  (std::vector<VhColorType>{VhColorTypeCMYK, VhColorTypeXYZ, VhColorTypeLab}));
        for (int32_t i = 0; i < blocks.GetBlockCount(); ++i)
        {
            EXPECT_EQ(blocks.GetBlock(i).GetCols(), row.sets);
            ExpectBlockMatchesLcms(blocks.GetBlock(i), dump);
        }
        if (row.originator)
        {
            EXPECT_STREQ(blocks.GetKeywords().GetString("ORIGINATOR", "").CStr(), row.originator);
        }
        for (const auto& [key, value] : dump.properties)
        {
            if (key == "NUMBER_OF_FIELDS" || key == "NUMBER_OF_SETS") continue;
            // LittleCMS reads what a file holds as ISO 8859-1 bytes; stored values are UTF-8.
            const VhString stored = blocks.GetKeywords().GetString(VhString(key.c_str()), "<missing>");
            EXPECT_EQ(FromVh(stored.UTF8ToLatin1()), value) << key;
        }
        EXPECT_STREQ(blocks.GetKeywords().GetString("KEYWORD/0", "").CStr(), "DEVICE_CLASS");
        EXPECT_STREQ(blocks.GetKeywords().GetString("KEYWORD/1", "").CStr(), "COLOR_REP");
        EXPECT_STREQ(blocks.GetKeywords().GetString("SAMPLE_ID/0", "").CStr(), "1");
        EXPECT_EQ(
            blocks.GetKeywords().GetString(VhString::Format("SAMPLE_ID/%d", row.sets - 1), "").ToLong(),
            row.sets);
    }
}

// Charts and simulated measurements written by ArgyllCMS: its reference strip of argyll-ref and
// fixtures from targen, printtarg and fakeread (tests/data/it8/make_argyll_fixtures.sh).
TEST(VhColorChartIT8, ReadsArgyllFiles)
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
         {VhColorTypeCMYK, VhColorTypeXYZ},
         46},
        {"printtarg chart with its fill patches",
         DataFile("argyll_cmyk.ti2"),
         {VhColorTypeCMYK, VhColorTypeXYZ},
         42},
        {"fakeread CMYK", DataFile("argyll_cmyk.ti3"), {VhColorTypeCMYK, VhColorTypeLab}, 40},
        {"fakeread RGB in percent",
         DataFile("argyll_rgb.ti3"),
         {VhColorTypeRGB, VhColorTypeXYZ},
         20},
        // Argyll names six-colour fields CMYKOG_C ...: no field names a device type here.
        {"six colours", DataFile("argyll_hexa.ti1"), {VhColorTypeXYZ}, 20},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const LcmsDump dump = RunLcms(row.path);
        ASSERT_TRUE(dump.loaded);
        ASSERT_EQ(dump.sets, row.sets);
        VhColorChart blocks;
        blocks.ReadFile(VhFileSpec(VhString(row.path.c_str())));
        ASSERT_EQ(ColorChartIT8TypesOf(blocks), row.types);
        for (int32_t i = 0; i < blocks.GetBlockCount(); ++i)
        {
            const VhMatrix& block = blocks.GetBlock(i);
            ExpectBlockMatchesLcms(block, dump, block.GetType() == VhColorTypeRGB);
        }
        EXPECT_EQ(FromVh(blocks.GetKeywords().GetString("ORIGINATOR", "")), dump.Property("ORIGINATOR"));
        const int location = dump.Field("SAMPLE_LOC");
        if (location >= 0)
        {
            for (int32_t set = 0; set < row.sets; ++set)
                EXPECT_EQ(
                    FromVh(blocks.GetKeywords().GetString(VhString::Format("SAMPLE_LOC/%d", set), "")),
                    dump.rows[size_t(set)][size_t(location)]);
        }
    }
    VhColorChart strip;
    strip.ReadFile(VhFileSpec("/usr/share/color/argyll/ref/FograStrip2.ti1"));
    EXPECT_STREQ(strip.GetKeywords().GetString("APPROX_WHITE_POINT", "").CStr(), "83.77\t87.26\t66.79");
    EXPECT_EQ(strip.FindDataType(VhColorTypeCMYK), VhColorTypeCMYK);
    EXPECT_EQ(strip.GetData(VhColorClassCIE).GetType(), VhColorTypeXYZ);
    EXPECT_EQ(strip.FindDataType(VhColorTypeLab), 0);
}

namespace
{
// A read ends in a VhError or in blocks that hold what their colour type says.
void ExpectErrorOrValidBlocks(const std::string& bytes)
{
    VhColorChart blocks;
    try
    {
        blocks.ReadText(ToVh(bytes), 0);
    }
    catch (const VhError&)
    {
        return;
    }
    for (int32_t i = 0; i < blocks.GetBlockCount(); ++i)
    {
        const VhMatrix& block = blocks.GetBlock(i);
        ASSERT_TRUE(VhIsKnownColorType(block.GetType()));
        ASSERT_EQ(block.GetRows(), VhColorTypeChannels(block.GetType()));
        for (int32_t r = 0; r < block.GetRows(); ++r)
            for (int32_t c = 0; c < block.GetCols(); ++c)
                ASSERT_TRUE(std::isfinite(block.Get(r, c)));
    }
}
} // namespace

// Truncated and corrupted measurement files: every case ends in a VhError or a valid result
// (the test build runs under AddressSanitizer and UndefinedBehaviorSanitizer).
TEST(VhColorChartIT8, TruncatedAndCorruptedFiles)
{
    const std::vector<std::filesystem::path> files = {
        DataFile("argyll_cmyk.ti2"), DataFile("argyll_cmyk.ti3"), DataFile("argyll_rgb.ti3"),
        DataFile("argyll_hexa.ti1"), "/usr/share/color/argyll/ref/FograStrip2.ti1"};
    std::mt19937 random(7);
    const char hostile[] = {'\0', '"', '#', '\n', '\r', ' ',        '\t', ',',
                            '.',  '-', 'e', '9',  '\\', char(0xFF), 'S'};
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
        ASSERT_FALSE(bytes.empty());
        for (size_t n = 0; n < bytes.size(); n += 7)
            ExpectErrorOrValidBlocks(bytes.substr(0, n));
        for (int round = 0; round < 150; ++round)
        {
            std::string mutated = bytes;
            const int edits = 1 + int(random() % 4);
            for (int e = 0; e < edits; ++e)
            {
                const size_t at = random() % mutated.size();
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

namespace
{
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line.substr(0, line.find('\r')));
    return lines;
}

std::string JoinLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

} // namespace

// FOGRA39 (1617 sets) cut, miscounted or short of a value, read the way a chart reads it: each
// ends in VhFormatErr naming the file, the line and the counts, as LittleCMS refuses it too;
// only a text whose sets all arrived may lack END_DATA, and that is noted on channel 11.
TEST(VhColorChartIT8, CutAndMiscountedFilesFail)
{
    const std::string whole = VhReadTestFile(SystemFile("/usr/share/color/icc/FOGRA39L.ti3"));
    const std::vector<std::string> lines = SplitLines(whole);
    const size_t begin =
        size_t(std::find(lines.begin(), lines.end(), "BEGIN_DATA") - lines.begin());
    const size_t end = size_t(std::find(lines.begin(), lines.end(), "END_DATA") - lines.begin());
    ASSERT_EQ(end - begin - 1, 1617u);
    auto edited = [&](auto&& edit)
    {
        std::vector<std::string> copy = lines;
        edit(copy);
        return JoinLines(copy);
    };
    const std::string firstPart = JoinLines({lines.begin(), lines.begin() + long(begin) + 801});
    const std::string lastLine = lines[end - 1];

    struct Row
    {
        const char* name;
        std::string text;
        int32_t code;
        std::vector<std::string> named; // texts the message holds beside the file name
        // LittleCMS takes a text without a data section, and a last set short of a value.
        bool lcmsRejects;
    };
    const Row rows[] = {
        {"whole", whole, 0, {}, false},
        {"cut inside a data line",
         firstPart + lines[begin + 801].substr(0, 20),
         VhFormatErr,
         {"ends before END_DATA", "line " + std::to_string(begin + 802)},
         true},
        {"cut after a data line",
         firstPart,
         VhFormatErr,
         {"ends before END_DATA", "line " + std::to_string(begin + 801)},
         true},
        {"cut in the header",
         JoinLines({lines.begin(), lines.begin() + 10}),
         VhFormatErr,
         {"ends before END_DATA", "line 10"},
         false},
        {"a data line read as a comment",
         edited([&](std::vector<std::string>& l) { l[begin + 500] = "#" + l[begin + 500]; }),
         VhFormatErr,
         {"1617", "1616"},
         true},
        {"one set more than declared",
         edited([&](std::vector<std::string>& l)
                { l.insert(l.begin() + long(begin) + 1, l[begin + 1]); }),
         VhFormatErr,
         {"1617", "1618"},
         true},
        {"a lying set count",
         edited([&](std::vector<std::string>& l) { l[begin - 1] = "NUMBER_OF_SETS 2000000000"; }),
         VhFormatErr,
         {"2000000000", "1617"},
         true},
        {"the last set short of a value",
         edited([&](std::vector<std::string>& l)
                { l[end - 1] = lastLine.substr(0, lastLine.find_last_of(" \t")); }),
         VhFormatErr,
         {"set 1617", "line " + std::to_string(end + 1)},
         false},
    };
    const std::filesystem::path file = VhTestFolder() / "fogra39.ti3";
    const VhFileSpec spec(VhString(file.c_str()));
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhWriteTestFile(file, row.text);
        EXPECT_EQ(!RunLcms(file).loaded, row.lcmsRejects);
        VhColorChart blocks;
        const VhError error = VhErrorOf([&] { blocks.ReadFile(spec); });
        ASSERT_EQ(error.GetCode(), row.code) << error.GetText();
        if (row.code == 0)
        {
            ASSERT_EQ(blocks.GetBlockCount(), 3);
            EXPECT_EQ(blocks.GetBlock(0).GetCols(), 1617);
            continue;
        }
        const std::string text = error.GetText();
        EXPECT_NE(text.find(file.string()), std::string::npos) << text;
        for (const std::string& part : row.named)
            EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
    }
}

// Only END_DATA missing after every declared set: the chart keeps its blocks and the cut is noted.
TEST(VhColorChartIT8, MissingEndDataAfterEverySetIsNoted)
{
    const std::string whole = VhReadTestFile(SystemFile("/usr/share/color/icc/FOGRA39L.ti3"));
    std::string text = whole.substr(0, whole.find("END_DATA\r\n", whole.find("BEGIN_DATA\r\n")));
    ChannelLog log;
    VhColorChart blocks;
    blocks.SetFileSpec(VhFileSpec(VhString("cut.ti3")));
    ASSERT_EQ(VhErrorCodeOf([&] { blocks.ReadText(ToVh(text), 0); }), 0);
    ASSERT_EQ(ColorChartIT8TypesOf(blocks),
              (std::vector<VhColorType>{VhColorTypeCMYK, VhColorTypeXYZ, VhColorTypeLab}));
    EXPECT_EQ(blocks.GetBlock(2).GetCols(), 1617);
    ASSERT_FALSE(log.Lines().empty());
    EXPECT_NE(log.Lines()[0].find("cut.ti3"), std::string::npos) << log.Lines()[0];
    EXPECT_NE(log.Lines()[0].find("1617"), std::string::npos) << log.Lines()[0];

    // Without a declared count nothing shows the sets are all there.
    const size_t declared = text.find("NUMBER_OF_SETS");
    text.erase(declared, text.find('\n', declared) - declared);
    EXPECT_EQ(VhErrorCodeOf([&] { blocks.ReadText(ToVh(text), 0); }), VhFormatErr);
}

namespace
{
// Three sets of CMYK and Lab with sample ids; each replacement (old text, new text) is made
// once, from the start.
std::string InkAndLab(const std::vector<std::pair<std::string, std::string>>& replacements)
{
    std::string text = "CGATS.17\nORIGINATOR \"bench\"\nNUMBER_OF_FIELDS 8\n"
                       "BEGIN_DATA_FORMAT\nSAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K LAB_L LAB_A LAB_B\n"
                       "END_DATA_FORMAT\nNUMBER_OF_SETS 3\nBEGIN_DATA\n"
                       "A1 0 0 0 0 95.5 0.5 -2.5\n"
                       "A2 10 20 30 40 50.25 -3.5 12.75\n"
                       "A3 100 100 100 100 10 1 -1\n"
                       "END_DATA\n";
    for (const auto& [from, to] : replacements)
        text.replace(text.find(from), from.size(), to);
    return text;
}
} // namespace

// Every block is read from one walk through the text: a block whose own values fail is left out
// (noted on channel 11) while the others stay, the keywords come once, with the sample ids the
// first block read up to where it stopped, and the blocks keep the order of the data format. A
// text wrong as a whole fails as a whole, even behind a broken block, and leaves the keywords the
// chart had.
TEST(VhColorChartIT8, BlocksFailAloneTheTextAsAWhole)
{
    struct Row
    {
        const char* name;
        std::string text;
        int32_t code;
        std::vector<VhColorType> types;
        int32_t sampleIds;
        std::vector<std::string> noted; // texts of the one line on channel 11, when there is one
        std::vector<std::vector<double>> secondSet; // each block's values of the second set
    };
    const std::vector<double> ink = {10, 20, 30, 40};
    const std::vector<double> lab = {50.25, -3.5, 12.75};
    const Row rows[] = {
        {"whole", InkAndLab({}), 0, {VhColorTypeCMYK, VhColorTypeLab}, 3, {}, {ink, lab}},
        {"a Lab value is no number",
         InkAndLab({{"-3.5", "x-3"}}),
         0,
         {VhColorTypeCMYK},
         3,
         {"left out", "x-3", "set 1"},
         {ink}},
        {"a CMYK value is no number",
         InkAndLab({{"20 30", "z2 30"}}),
         0,
         {VhColorTypeLab},
         2,
         {"left out", "z2", "set 1"},
         {lab}},
        {"decimal commas in both blocks",
         InkAndLab({{"40 50.25 -3.5", "40,0 50,25 -3,5"}}),
         0,
         {VhColorTypeCMYK, VhColorTypeLab},
         3,
         {},
         {ink, lab}},
        {"Lab fields first",
         InkAndLab({{"CMYK_C CMYK_M CMYK_Y CMYK_K LAB_L LAB_A LAB_B",
                     "LAB_L LAB_A LAB_B CMYK_C CMYK_M CMYK_Y CMYK_K"}}),
         0,
         {VhColorTypeLab, VhColorTypeCMYK},
         3,
         {},
         {{10, 20, 30}, {40, 50.25, -3.5, 12.75}}},
        {"cut inside the data",
         InkAndLab({{"A3 100 100 100 100 10 1 -1\nEND_DATA\n", "A3 100"}}),
         VhFormatErr,
         {},
         0,
         {},
         {}},
        {"miscounted behind a broken block",
         InkAndLab({{"-3.5", "x-3"}, {"NUMBER_OF_SETS 3", "NUMBER_OF_SETS 4"}}),
         VhFormatErr,
         {},
         0,
         {},
         {}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        ChannelLog log;
        VhColorChart blocks;
        blocks.SetFileSpec(VhFileSpec(VhString("blocks.ti3")));
        blocks.GetKeywords().SetString(VhString("KEPT"), VhString("yes"));
        const std::string before = FromVh(blocks.GetKeywords().ToText());
        const VhError error = VhErrorOf([&] { blocks.ReadText(ToVh(row.text), 0); });
        ASSERT_EQ(error.GetCode(), row.code) << error.GetText();
        EXPECT_EQ(ColorChartIT8TypesOf(blocks), row.types);
        const VhDataBase& keywords = blocks.GetKeywords();
        if (row.code != 0)
        {
            const std::string text = error.GetText();
            EXPECT_NE(text.find("blocks.ti3, line"), std::string::npos) << text;
            EXPECT_EQ(FromVh(keywords.ToText()), before);
            continue;
        }
        EXPECT_EQ(FromVh(keywords.GetKeyAt(0)), "KEPT");
        EXPECT_EQ(FromVh(keywords.GetKeyAt(1)), "CGATS.17");
        EXPECT_EQ(FromVh(keywords.GetKeyAt(2)), "ORIGINATOR");
        int32_t originators = 0;
        for (int32_t i = 0; i < keywords.GetCount(); ++i)
            originators += FromVh(keywords.GetKeyAt(i)) == "ORIGINATOR" ? 1 : 0;
        EXPECT_EQ(originators, 1);
        const VhDataBase* ids = keywords.GetSubDataBase(VhString("SAMPLE_ID"));
        ASSERT_NE(ids, nullptr);
        ASSERT_EQ(ids->GetCount(), row.sampleIds);
        for (int32_t i = 0; i < row.sampleIds; ++i)
            EXPECT_EQ(FromVh(ids->GetValueAt(i)), "A" + std::to_string(i + 1));
        ASSERT_EQ(row.secondSet.size(), row.types.size());
        for (int32_t i = 0; i < blocks.GetBlockCount(); ++i)
        {
            const VhMatrix block = blocks.GetBlock(i);
            ASSERT_EQ(block.GetCols(), 3);
            for (int32_t c = 0; c < block.GetRows(); ++c)
                EXPECT_EQ(block.Get(c, 1), row.secondSet[size_t(i)][size_t(c)]) << i << " " << c;
        }
        ASSERT_EQ(log.Lines().size(), row.noted.empty() ? 0u : 1u);
        for (const std::string& part : row.noted)
            EXPECT_NE(log.Lines()[0].find(part), std::string::npos) << log.Lines()[0];
    }
}

// 20 000 patches with their sample ids, the way large instrument files come: every id is kept
// in file order and every value matches LittleCMS.
TEST(VhColorChartIT8, ReadsTwentyThousandPatchesWithTheirIds)
{
    const int n = 20000;
    std::string text = "CGATS.17\nNUMBER_OF_FIELDS 5\nBEGIN_DATA_FORMAT\nSAMPLE_ID CMYK_C CMYK_M "
                       "CMYK_Y CMYK_K\nEND_DATA_FORMAT\nNUMBER_OF_SETS " +
                       std::to_string(n) + "\nBEGIN_DATA\n";
    for (int i = 0; i < n; ++i)
        text += "A" + std::to_string(i) + " " + std::to_string(i % 101) + " " +
                std::to_string(i % 7) + ".5 0 " + std::to_string(i / 200) + "\n";
    text += "END_DATA\n";
    const std::filesystem::path file = VhTestFolder() / "large.txt";
    VhWriteTestFile(file, text);
    const LcmsDump dump = RunLcms(file);
    ASSERT_TRUE(dump.loaded);
    ASSERT_EQ(dump.sets, n);

    VhColorChart blocks;
    blocks.ReadFile(VhFileSpec(VhString(file.c_str())));
    ASSERT_EQ(ColorChartIT8TypesOf(blocks), (std::vector<VhColorType>{VhColorTypeCMYK}));
    ExpectBlockMatchesLcms(blocks.GetBlock(0), dump);
    const VhDataBase* ids = blocks.GetKeywords().GetSubDataBase(VhString("SAMPLE_ID"));
    ASSERT_NE(ids, nullptr);
    ASSERT_EQ(ids->GetCount(), n);
    for (int i = 0; i < n; ++i)
    {
        ASSERT_EQ(ids->GetKeyAt(i).ToLong(), i);
        ASSERT_EQ(FromVh(ids->GetValueAt(i)), dump.rows[size_t(i)][0]);
    }
    EXPECT_STREQ(blocks.GetKeywords().GetString(VhString("SAMPLE_ID/19999"), "").CStr(), "A19999");
}

namespace
{
// The "Total errors" line of ArgyllCMS colverify between two files: peak and average delta E.
std::string ColverifyTotal(const std::filesystem::path& a, const std::filesystem::path& b)
{
    const std::string output =
        VhRunCommand("colverify " + VhQuoted(a) + " " + VhQuoted(b), true).output;
    const size_t at = output.find("Total errors");
    return at == std::string::npos ? output : output.substr(at, output.find('\n', at) - at);
}
} // namespace

// Published characterization data through the chart and out again as text: LittleCMS reads the
// same numbers from both, and ArgyllCMS finds no colour difference between them.
TEST(VhColorChartIT8, WrittenTextReadsBackInLittleCMSAndArgyll)
{
    for (const char* path :
         {"/usr/share/color/icc/FOGRA28L.ti3", "/usr/share/color/icc/FOGRA29L.ti3",
          "/usr/share/color/icc/TR002.ti3", "/usr/share/color/icc/TR003.ti3"})
    {
        SCOPED_TRACE(path);
        const std::filesystem::path source = SystemFile(path);
        VhColorChart chart((VhFileSpec(VhString(path))));
        ASSERT_EQ(chart.GetBlockCount(), 3);
        const std::filesystem::path written = VhTestFolder() / source.filename();
        VhWriteTestFile(written, FromVh(chart.WriteToString()));
        // The published files start with ArgyllCMS's identifier, and so does the copy: it is
        // the first line once, never a property.
        const std::string text = VhReadTestFile(written);
        EXPECT_EQ(text.rfind("CTI3\n", 0), 0u);
        EXPECT_FALSE(VhTestContains(text, "\nCTI3"));

        const LcmsDump before = RunLcms(source);
        const LcmsDump after = RunLcms(written);
        ASSERT_TRUE(after.loaded);
        ASSERT_EQ(after.sets, before.sets);
        for (const char* field :
             {"CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K", "XYZ_X", "XYZ_Y", "XYZ_Z", "LAB_L", "LAB_A",
              "LAB_B"})
        {
            const int a = before.Field(field);
            const int b = after.Field(field);
            ASSERT_GE(a, 0) << field;
            ASSERT_GE(b, 0) << field;
            for (int set = 0; set < before.sets; ++set)
                ASSERT_EQ(Number(after.rows[size_t(set)][size_t(b)]),
                          Number(before.rows[size_t(set)][size_t(a)]))
                    << field << " set " << set;
        }
        const std::string total = ColverifyTotal(source, written);
        EXPECT_NE(total.find("peak = 0.000000, avg = 0.000000"), std::string::npos) << total;
    }
}

// Found by fuzzing: whatever reads completely comes back through the writer, its keywords with it.
TEST(VhColorChartIT8, FirstBlockWrittenWithItsKeywordsReadsBack)
{
    const char* const texts[] = {
        "BEGIN_DATA_FORMAT\nPC14_1 SPOT_ SPOT_ END_DATA_FORMAT\nBEGIN_DATA_FORMAT\n_\n"
        "END_DATA_FORMAT\nBEGIN_DATA\n5 END_DATA",
        // A quoted value over two lines that ends in an escaped backslash: written as it was
        // read, it ran on to the quote of the first sample name.
        "CGATS.17\nNOTE \"first\nsecond \\\\\"\nNUMBER_OF_FIELDS 6\nBEGIN_DATA_FORMAT\n"
        "SAMPLE_ID SAMPLE_NAME CMYK_C CMYK_M CMYK_Y CMYK_K\nEND_DATA_FORMAT\nNUMBER_OF_SETS 2\n"
        "BEGIN_DATA\n1 \"Paper white\" 0 0 0 0\n2 \"Dark grey\" 10 20 30 40\nEND_DATA\n",
    };
    for (const char* text : texts)
    {
        SCOPED_TRACE(text);
        VhColorChart chart;
        chart.ReadText(VhString(text), 0);
        ASSERT_GE(chart.GetBlockCount(), 1);
        const VhMatrix first = chart.GetBlock(0);
        IT8FormatMatrixWriter writer(first, VhMatrix(), VhMatrix(), &chart.GetKeywords(), 5);
        VhString written;
        writer.WriteToString(written);
        VhColorChart again;
        const VhError error = VhErrorOf([&] { again.ReadText(written, 0); });
        EXPECT_EQ(error.GetCode(), 0) << error.GetText() << "\n" << written.CStr();
        ASSERT_GE(again.GetBlockCount(), 1);
        EXPECT_EQ(again.GetBlock(0).GetCols(), first.GetCols());
    }
}

// Spectra in percent under SPECTRAL_NORM "100": the chart holds fractions, and the file it writes
// keeps the keyword, so the values must be percent again. The file read was ArgyllCMS's, so the
// copy has its first line and field names, and spec2cie reads it as it is.
TEST(VhColorChartIT8, SpectraAreWrittenOnTheScaleOfTheirNorm)
{
    const std::filesystem::path source = DataFile("spectral_percent.ti3");
    VhColorChart chart((VhFileSpec(VhString(source.c_str()))));
    const VhMatrix read = chart.GetData(VhColorTypeRefl);
    ASSERT_EQ(read.GetCols(), 15);
    ASSERT_LT(read.Get(20, 0), 1.0);
    const std::filesystem::path written = VhTestFolder() / "written.ti3";
    chart.WriteFile(VhFileSpec(VhString(written.c_str())));

    const std::string text = VhReadTestFile(written);
    EXPECT_TRUE(VhTestContains(text, "SPECTRAL_NORM\t\"100.000000\""));
    EXPECT_EQ(text.substr(0, text.find_first_of("\r\n")), "CTI3");
    EXPECT_TRUE(VhTestContains(text, "\tSPEC_380\t"));
    EXPECT_FALSE(VhTestContains(text, "SPECTRAL_NM_"));
    const std::vector<std::vector<double>> expected = Spec2cieLab(source);
    const std::vector<std::vector<double>> got = Spec2cieLab(written);
    ASSERT_EQ(expected.size(), 15u);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t set = 0; set < expected.size(); ++set)
        for (size_t c = 0; c < 3; ++c)
            EXPECT_NEAR(got[set][c], expected[set][c], 0.01) << "set " << set << " channel " << c;

    const VhColorChart back((VhFileSpec(VhString(written.c_str()))));
    const VhMatrix again = back.GetData(VhColorTypeRefl);
    ASSERT_EQ(again.GetCols(), read.GetCols());
    for (int32_t c = 0; c < read.GetCols(); ++c)
        for (int32_t r = 0; r < read.GetRows(); ++r)
            ASSERT_NEAR(again.Get(r, c), read.Get(r, c), 1e-7) << "set " << c << " band " << r;
}
