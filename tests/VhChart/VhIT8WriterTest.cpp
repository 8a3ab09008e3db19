/*
 * Checks the text IT8FormatMatrixWriter makes from up to three blocks and a keyword database, then
 * feeds much of it back through VhColorChart and, for files, through LittleCMS. The helpers build
 * blocks with predictable values and cut the written text into lines, so that a test can compare
 * whole lines with text it builds itself. WriteToString ends lines with LF and WriteFile with CR
 * LF, which is why the file tests look for or strip the CR before comparing. Where two texts must
 * match, CREATED has to come from the keywords, since the writer otherwise stamps the current
 * time. The locale test parses and writes its reference before it changes the process locale.
 */
#include "VhIT8Writer.h"

#include "VhColorChart.h"
#include "VhDataBase.h"
#include "VhFileSpec.h"
#include "VhGlobalData.h"
#include "VhIT8Reader.h"
#include "VhIT8TestTools.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <sstream>
#include <cctype>
#include <string>
#include <vector>

using namespace vhit8test;

namespace
{
// A block whose value at channel r of set c is base + r + c / 10.
VhMatrix IT8WriterBlock(VhColorType type, int32_t sets, double base = 1.0)
{
    // The colour type decides the row count, so a block always has the channels its type asks for.
    // With base 10, channel 2 of set 1 holds 12.1: whole steps tell channels apart and tenths tell
    // sets apart. From set 10 on single values repeat (channel 0 of set 10 equals channel 1 of set
    // 0), but the line of a set as a whole stays unique.
    const int32_t rows = VhColorTypeChannels(type);
    VhMatrix block(rows, sets, type);
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < sets; ++c)
            block.GetRef(r, c) = base + r + c / 10.0;
    return block;
}

// Cuts at LF only, so a CR stays at the end of its line. A final LF adds no empty entry: "a\nb\n"
// gives two lines, and an empty text gives none. The line counts and indexes in the tests rely on
// this.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size())
    {
        const size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        // Without this exit npos + 1 would wrap to 0 and the loop would start over from the
        // beginning of the text. The substr above copes with npos by itself, as it cuts the count
        // down to what is left.
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

// Makes a new writer for each call and returns the LF form of the text. The keywords may be null;
// at the default precision of 5, device and Lab values get three decimals and reflectances five.
std::string WriteText(const VhMatrix& first, const VhMatrix& second, const VhMatrix& third,
                      VhDataBase* keywords, int32_t precision = 5)
{
    IT8FormatMatrixWriter writer(first, second, third, keywords, precision);
    VhString out;
    writer.WriteToString(out);
    return FromVh(out);
}

// The line after the data format's own lines: the field names.
std::string FieldLine(const std::string& text)
{
    const std::vector<std::string> lines = Lines(text);
    for (size_t i = 0; i + 1 < lines.size(); ++i)
        if (lines[i] == "BEGIN_DATA_FORMAT") return lines[i + 1];
    return "<none>";
}

// Returns the line of set 0. The marker is compared as a whole line, so BEGIN_DATA_FORMAT, which
// comes earlier and starts with the same letters, does not match.
std::string FirstDataLine(const std::string& text)
{
    const std::vector<std::string> lines = Lines(text);
    for (size_t i = 0; i + 1 < lines.size(); ++i)
        if (lines[i] == "BEGIN_DATA") return lines[i + 1];
    return "<none>";
}

// Puts tabs between the parts the way the writer separates its columns. The tab depends on the
// text collected so far, not on the index, so the first part must not be empty or its tab would be
// lost.
std::string Join(const std::vector<std::string>& parts)
{
    std::string out;
    for (const std::string& part : parts)
        out += (out.empty() ? "" : "\t") + part;
    return out;
}

// Asks the engine's own VhIT8FieldName, so expectations built from it check which fields are
// written and in what order, not how they are spelled. The spelling is checked by the rows that
// give the names as literals, such as PC6_1 or SPOT_1.
std::vector<std::string> FieldNames(VhColorType type, int32_t flags)
{
    std::vector<std::string> names;
    for (int32_t c = 0; c < VhColorTypeChannels(type); ++c)
        names.push_back(FromVh(VhIT8FieldName(c, type, flags)));
    return names;
}

// The first list comes in by value and is extended as a copy, so calls can be nested to chain
// three blocks without changing an argument.
std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The values of set c of a IT8WriterBlock() in a format.
std::string Values(VhColorType type, int32_t set, const char* format, double base = 1.0)
{
    // Repeats the formula of IT8WriterBlock() instead of reading a block, so the expected text
    // does not depend on matrix access. CMYK, set 1, base 10 and "%.3f" give 10.100, 11.100,
    // 12.100 and 13.100, joined by tabs.
    std::vector<std::string> parts;
    for (int32_t r = 0; r < VhColorTypeChannels(type); ++r)
        parts.push_back(FromVh(VhString::Format(format, base + r + set / 10.0)));
    return Join(parts);
}

// Sets the process locale for one test and puts the C locale back.
class LocaleScope
{
public:
    // setlocale returns null and changes nothing when the system lacks the locale; IsSet() passes
    // that on so that a test can skip itself.
    explicit LocaleScope(const char* name) { m_Set = std::setlocale(LC_ALL, name) != nullptr; }
    // Runs on early exits too, such as a failed ASSERT or GTEST_SKIP, so the changed locale cannot
    // leak into the tests that follow in the same process.
    ~LocaleScope() { std::setlocale(LC_ALL, "C"); }
    bool IsSet() const { return m_Set; }

private:
    bool m_Set = false;
};
} // namespace

TEST(VhIT8Writer, DeviceAndLabBlocksWithoutKeywords)
{
    // With null keywords the header consists only of what the writer supplies itself, so the
    // complete text can be checked line by line.
    const std::string text =
        WriteText(IT8WriterBlock(VhColorTypeCMYK, 2, 10.0), IT8WriterBlock(VhColorTypeLab, 2, 50.0),
                  VhMatrix(), nullptr);
    const std::vector<std::string> lines = Lines(text);
    // The expected name comes from the same global data entry, with "Unknown" as fallback, so the
    // test holds whatever application name the test program has set.
    const std::string application =
        FromVh(VhGlobalDataGetString(VhString("ApplicationName"), "Unknown", false));
    // Ten lines up to BEGIN_DATA, two sets and END_DATA make 13. This has to be an ASSERT because
    // the checks below index the lines directly.
    ASSERT_EQ(lines.size(), 13u) << text;
    EXPECT_EQ(lines[0], "CGATS.17");
    EXPECT_EQ(lines[1], "ORIGINATOR \"" + application + "\"");
    EXPECT_EQ(lines[2], "FILE_DESCRIPTOR \"Unknown\"");
    // CREATED "YYYY-MM-DDTHH:MM:SS"
    const std::string pattern = "CREATED \"0000-00-00T00:00:00\"";
    // Equal length comes first because the loop below uses one index for both strings.
    ASSERT_EQ(lines[3].size(), pattern.size()) << lines[3];
    // A 0 in the pattern stands for any digit and every other character for itself, so the form of
    // the time is checked without knowing the time.
    for (size_t i = 0; i < pattern.size(); ++i)
        EXPECT_TRUE(pattern[i] == '0' ? std::isdigit(static_cast<unsigned char>(lines[3][i])) != 0
                                      : lines[3][i] == pattern[i])
            << lines[3];
    EXPECT_EQ(lines[4], "NUMBER_OF_FIELDS 7");
    EXPECT_EQ(lines[5], "BEGIN_DATA_FORMAT");
    EXPECT_EQ(lines[6], "CMYK_C\tCMYK_M\tCMYK_Y\tCMYK_K\tLAB_L\tLAB_A\tLAB_B");
    EXPECT_EQ(lines[7], "END_DATA_FORMAT");
    EXPECT_EQ(lines[8], "NUMBER_OF_SETS 2");
    EXPECT_EQ(lines[9], "BEGIN_DATA");
    // Set 0 of both blocks on one line, device values first. The next line is 0.1 higher
    // throughout, which would not hold if channels and sets were swapped.
    EXPECT_EQ(lines[10], "10.000\t11.000\t12.000\t13.000\t50.000\t51.000\t52.000");
    EXPECT_EQ(lines[11], "10.100\t11.100\t12.100\t13.100\t50.100\t51.100\t52.100");
    EXPECT_EQ(lines[12], "END_DATA");
    // The string form has bare LF line ends; CR LF belongs to WriteFile.
    EXPECT_EQ(text.find('\r'), std::string::npos);
}

// Runs the choice and order of blocks through a table. Device values go before CIE values and
// these before spectra, whatever the argument order, and a block whose set count differs from that
// of the leading block is dropped together with its fields.
TEST(VhIT8Writer, BlockOrderFieldNamesAndPrecision)
{
    struct Row
    {
        const char* name;
        VhMatrix first;
        VhMatrix second;
        VhMatrix third;
        std::vector<std::string> fields;
        std::string data;
    };
    const VhColorType k6CLR = VhColorTypeNCLR(6);
    const VhColorType k1CLR = VhColorTypeNCLR(1);
    // Blocks have three sets unless a row is about a mismatch. Fractions such as reflectance and
    // Yxy start from a small base and are expected with five decimals, the other types with three.
    const Row rows[] = {
        {"device values come first", IT8WriterBlock(VhColorTypeLab, 3, 50),
         IT8WriterBlock(VhColorTypeCMYK, 3), VhMatrix(),
         Concat(FieldNames(VhColorTypeCMYK, 5), FieldNames(VhColorTypeLab, 5)),
         Values(VhColorTypeCMYK, 0, "%.3f") + "\t" + Values(VhColorTypeLab, 0, "%.3f", 50)},
        {"reflectance with five decimals", IT8WriterBlock(VhColorTypeRefl, 3, 0.1), VhMatrix(),
         VhMatrix(), FieldNames(VhColorTypeRefl, 5), Values(VhColorTypeRefl, 0, "%.5f", 0.1)},
        {"transmission with five decimals", IT8WriterBlock(VhColorTypeTran, 3, 0.1), VhMatrix(),
         VhMatrix(), FieldNames(VhColorTypeTran, 5), Values(VhColorTypeTran, 0, "%.5f", 0.1)},
        {"emission with three", IT8WriterBlock(VhColorTypeEmis, 3), VhMatrix(), VhMatrix(),
         FieldNames(VhColorTypeEmis, 5), Values(VhColorTypeEmis, 0, "%.3f")},
        {"three blocks once each", IT8WriterBlock(VhColorTypeCMYK, 3),
         IT8WriterBlock(VhColorTypeLab, 3, 50), IT8WriterBlock(VhColorTypeRefl, 3, 0.1),
         Concat(Concat(FieldNames(VhColorTypeCMYK, 5), FieldNames(VhColorTypeLab, 5)),
                FieldNames(VhColorTypeRefl, 5)),
         Values(VhColorTypeCMYK, 0, "%.3f") + "\t" + Values(VhColorTypeLab, 0, "%.3f", 50) + "\t" +
             Values(VhColorTypeRefl, 0, "%.5f", 0.1)},
        {"a second block of other length is left out", IT8WriterBlock(VhColorTypeCMYK, 3),
         IT8WriterBlock(VhColorTypeLab, 2, 50), VhMatrix(), FieldNames(VhColorTypeCMYK, 5),
         Values(VhColorTypeCMYK, 0, "%.3f")},
        {"the third block takes the place of a dropped second", IT8WriterBlock(VhColorTypeCMYK, 3),
         IT8WriterBlock(VhColorTypeLab, 2), IT8WriterBlock(VhColorTypeRefl, 3, 0.1),
         Concat(FieldNames(VhColorTypeCMYK, 5), FieldNames(VhColorTypeRefl, 5)),
         Values(VhColorTypeCMYK, 0, "%.3f") + "\t" + Values(VhColorTypeRefl, 0, "%.5f", 0.1)},
        {"a device third block moves before CIE values", IT8WriterBlock(VhColorTypeLab, 3, 50),
         VhMatrix(), IT8WriterBlock(VhColorTypeCMYK, 3),
         Concat(FieldNames(VhColorTypeCMYK, 5), FieldNames(VhColorTypeLab, 5)),
         Values(VhColorTypeCMYK, 0, "%.3f") + "\t" + Values(VhColorTypeLab, 0, "%.3f", 50)},
        {"six colours",
         IT8WriterBlock(k6CLR, 3),
         VhMatrix(),
         VhMatrix(),
         {"PC6_1", "PC6_2", "PC6_3", "PC6_4", "PC6_5", "PC6_6"},
         Values(k6CLR, 0, "%.3f")},
        {"one spot colour",
         IT8WriterBlock(k1CLR, 3),
         VhMatrix(),
         VhMatrix(),
         {"SPOT_1"},
         Values(k1CLR, 0, "%.3f")},
        {"grey",
         IT8WriterBlock(VhColorTypeGray, 3),
         VhMatrix(),
         VhMatrix(),
         {"GRAY"},
         Values(VhColorTypeGray, 0, "%.3f")},
        {"Yxy with five decimals",
         IT8WriterBlock(VhColorTypeYxy, 3, 0.2),
         VhMatrix(),
         VhMatrix(),
         {"Yxy_Y", "Yxy_x", "Yxy_y"},
         Values(VhColorTypeYxy, 0, "%.5f", 0.2)},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const std::string text = WriteText(row.first, row.second, row.third, nullptr);
        EXPECT_EQ(FieldLine(text), Join(row.fields));
        // The line end belongs to the search text: without it "NUMBER_OF_FIELDS 4" would also be
        // found in a file with 40 fields.
        EXPECT_NE(text.find("NUMBER_OF_FIELDS " + std::to_string(row.fields.size()) + "\n"),
                  std::string::npos);
        // Set 0 is enough here, since the columns and decimals are the same for each set; the
        // order of sets is checked in other tests.
        EXPECT_EQ(FirstDataLine(text), row.data);
    }
}

// The chart keeps spectra as fractions; a SPECTRAL_NORM it carries says how the file scales them.
TEST(VhIT8Writer, SpectraOnTheScaleOfTheirNorm)
{
    // The scale is the factor expected between the block's value and the written number. It
    // differs from 1 only for reflectance and transmission with a usable norm; emission and device
    // values must ignore the keyword.
    struct Row
    {
        const char* name;
        const char* norm; // null: no keyword
        VhColorType type;
        double scale;
    };
    const Row rows[] = {
        {"no keyword: fractions", nullptr, VhColorTypeRefl, 1.0},
        {"percent", "100.0", VhColorTypeRefl, 100.0},
        {"fractions", "1.0", VhColorTypeRefl, 1.0},
        {"transmission in percent", "100", VhColorTypeTran, 100.0},
        {"emission keeps its units", "100.0", VhColorTypeEmis, 1.0},
        {"device values keep theirs", "100.0", VhColorTypeCMYK, 1.0},
        {"a norm of 0 says nothing", "0", VhColorTypeRefl, 1.0},
        {"nor does one that is no number", "abc", VhColorTypeRefl, 1.0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhDataBase keywords;
        if (row.norm) keywords.SetString(VhString("SPECTRAL_NORM"), VhString(row.norm));
        // Base 0.25 makes the factor visible: channel 0 of set 0 is written as 0.25 with scale 1
        // and as 25 with a norm of 100.
        const VhMatrix block = IT8WriterBlock(row.type, 2, 0.25);
        const std::string text = WriteText(block, VhMatrix(), VhMatrix(), &keywords);
        std::istringstream values(FirstDataLine(text));
        for (int32_t r = 0; r < block.GetRows(); ++r)
        {
            double value = 0;
            ASSERT_TRUE(values >> value) << r;
            // The tolerance grows with the scale, about 1e-4 for percent. The values of set 0 have
            // at most two decimals, so rounding to the written decimals costs them nothing.
            EXPECT_NEAR(value, block.Get(r, 0) * row.scale, 1e-9 + 1e-6 * row.scale) << r;
        }
    }
}

// Gives the writer one small keyword database per row, checks which lines appear and which do not,
// then reads the text back to see that the keywords survive.
TEST(VhIT8Writer, KeywordLines)
{
    struct Row
    {
        const char* name;
        std::vector<std::pair<const char*, const char*>> keys;
        VhMatrix device;
        std::vector<std::string> present; // in this order
        // Compared as line beginnings, while the present lines must match completely. That is how
        // "CGATS.17\t" can forbid the keyword form and still allow the plain CGATS.17 on the first
        // line.
        std::vector<std::string> absent;
    };
    const Row rows[] = {
        {"negative row length",
         {{"LGOROWLENGTH", "-12"}},
         IT8WriterBlock(VhColorTypeCMYK, 2),
         {"LGOROWLENGTH\t12", "VhORIENTATION\t-12"},
         {}},
        {"row length 0 is a plain keyword",
         {{"LGOROWLENGTH", "0"}},
         IT8WriterBlock(VhColorTypeCMYK, 2),
         {"LGOROWLENGTH\t\"0\""},
         {"VhORIENTATION\t0"}},
        {"ISO 28178 as a keyword",
         {{"ISO28178", ""}},
         IT8WriterBlock(VhColorTypeCMYK, 2),
         {"CGATS.17", "ISO28178"},
         {}},
        {"ISO 12642 as identifier",
         {{"IS12642", ""}},
         IT8WriterBlock(VhColorTypeCMYK, 2),
         {"IS12642"},
         {"CGATS.17"}},
        {"own ORIGINATOR",
         {{"ORIGINATOR", "me"}},
         IT8WriterBlock(VhColorTypeCMYK, 2),
         {"ORIGINATOR\t\"me\""},
         {}},
        {"declared keywords",
         {{"KEYWORD/0", "DEVICE_CLASS"}, {"KEYWORD/1", ""}, {"DEVICE_CLASS", "OUTPUT"}},
         IT8WriterBlock(VhColorTypeCMYK, 2),
         {"KEYWORD\t\"DEVICE_CLASS\"", "DEVICE_CLASS\t\"OUTPUT\""},
         {"KEYWORD\t\"\""}},
        {"process colours of the device block",
         {{"PROCESSCOLOR_ID/6/1", "Cyan"},
          {"PROCESSCOLOR_ID/6/5", "Deep Red"},
          {"PROCESSCOLOR_ID/4/1", "Other"}},
         IT8WriterBlock(VhColorTypeNCLR(6), 2),
         {"PROCESSCOLOR_ID\t\"6 1 Cyan\"", "PROCESSCOLOR_ID\t\"6 5 Deep Red\""},
         {"PROCESSCOLOR_ID\t\"4 1 Other\""}},
        {"spot names",
         {{"SPOT_ID/1", "Orange"}},
         IT8WriterBlock(VhColorTypeCMYK, 2),
         {"SPOT_ID\t\"1 Orange\""},
         {}},
        {"keys written elsewhere or computed",
         {{"NUMBER_OF_SETS", "9"}, {".CxF/Version", "3"}, {"BEGIN_DATA", "x"}, {"CGATS.17", ""}},
         IT8WriterBlock(VhColorTypeCMYK, 2),
         {},
         {"NUMBER_OF_SETS 9", "NUMBER_OF_SETS\t\"9\"", ".CxF", "BEGIN_DATA\t\"x\"", "CGATS.17\t"}},
        {"empty value",
         {{"PRINT_CONDITIONS", ""}},
         IT8WriterBlock(VhColorTypeCMYK, 2),
         {"PRINT_CONDITIONS"},
         {"PRINT_CONDITIONS\t"}},
        // The first line of an ArgyllCMS file names its format: the first one found goes back
        // there, none as a keyword.
        {"ArgyllCMS identifiers",
         {{"CTI3", ""}, {"cti1", ""}, {"CTI2", "x"}},
         IT8WriterBlock(VhColorTypeCMYK, 2),
         {"CTI3", "FILE_DESCRIPTOR \"Unknown\""},
         {"CGATS.17", "cti1", "CTI1", "CTI2", "CTI3\t"}},
        {"quotes in a value",
         {{"NOTE", "say \"hi\" C:\\dir"}},
         IT8WriterBlock(VhColorTypeCMYK, 2),
         {"NOTE\t\"say \\\"hi\\\" C:\\dir\""},
         {}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhDataBase keywords;
        for (const auto& [key, value] : row.keys)
            keywords.SetString(VhString(key), VhString(value));
        const std::string text = WriteText(row.device, VhMatrix(), VhMatrix(), &keywords);
        const std::vector<std::string> lines = Lines(text);
        // Carried over from one expected line to the next, so each search starts where the last
        // one stopped and a line in the wrong order counts as missing. Once a line is not found
        // the position stays at the end and the remaining ones fail as well.
        size_t at = 0;
        for (const std::string& line : row.present)
        {
            while (at < lines.size() && lines[at] != line)
                ++at;
            EXPECT_LT(at, lines.size()) << "missing or out of order: " << line << "\n" << text;
        }
        for (const std::string& line : row.absent)
            for (const std::string& written : lines)
                EXPECT_NE(written.rfind(line, 0), 0u) << written;

        // Whatever the writer wrote, the reader takes back.
        VhColorChart back;
        back.ReadText(ToVh(text), 0);
        ASSERT_EQ(back.GetBlockCount(), 1);
        for (const auto& [key, value] : row.keys)
        {
            // Left out of the comparison are keys the writer computes or drops, and keys that have
            // tests of their own. SPOT_ID/1, for one, comes back under PROCESSCOLOR_ID/1/1.
            const std::string k = key;
            if (k == "NUMBER_OF_SETS" || k[0] == '.' || k == "BEGIN_DATA" || k == "KEYWORD/1" ||
                k == "PROCESSCOLOR_ID/4/1" || k.rfind("SPOT_ID", 0) == 0 ||
                k.rfind("PROCESSCOLOR_ID", 0) == 0 || k.rfind("CTI", 0) == 0 ||
                k.rfind("cti", 0) == 0)
                continue;
            // The chart clamps its layout to the patch count of its first block.
            std::string expected = value;
            if (k == "LGOROWLENGTH" || k == "VhORIENTATION")
            {
                // These blocks have two patches, so a row length of -12 is expected back as -2:
                // the size is limited but the sign survives. A length of 0 stays 0.
                const int cols = back.GetBlock(0).GetCols();
                expected = std::to_string(std::clamp(std::stoi(expected), -cols, cols));
            }
            // The fallback "<missing>" keeps a lost key apart from one with an empty value, which
            // is what several rows expect.
            EXPECT_EQ(FromVh(back.GetKeywords().GetString(VhString(key), "<missing>")), expected)
                << key;
        }
    }
}

// A value that goes on over lines misreads elsewhere and, with a backslash at a line's end,
// swallowed the following lines in our own reader: each value is written on its keyword's line.
TEST(VhIT8Writer, LineBreaksInValuesBecomeBlanks)
{
    struct Row
    {
        const char* key;
        const char* value;
        const char* line;
        // Null where the value does not come back under the key it was set with.
        const char* back;
    };
    // CR LF together becomes one blank, and so does a lone CR or LF. A backslash at the end of a
    // value is written as it is, directly before the closing quote, and must not be taken for an
    // escape of that quote.
    const Row rows[] = {
        {"NOTE", "first\r\nsecond\nthird", "NOTE\t\"first second third\"", "first second third"},
        {"NOTE", "ends\rwith\\", "NOTE\t\"ends with\\\"", "ends with\\"},
        {"PROCESSCOLOR_ID/4/1", "Cy\nan\\", "PROCESSCOLOR_ID\t\"4 1 Cy an\\\"", "Cy an\\"},
        {"SPOT_ID/1", "Deep\r\nOrange", "SPOT_ID\t\"1 Deep Orange\"", nullptr},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.value);
        VhDataBase keywords;
        keywords.SetString(VhString(row.key), VhString(row.value));
        // A second keyword that has to survive. Together with the count of two sets below it shows
        // that the broken value ended on its own line and took nothing else with it.
        keywords.SetString("AFTER", "kept");
        const std::string text =
            WriteText(IT8WriterBlock(VhColorTypeCMYK, 2), VhMatrix(), VhMatrix(), &keywords);
        const std::vector<std::string> lines = Lines(text);
        EXPECT_TRUE(std::find(lines.begin(), lines.end(), row.line) != lines.end()) << text;

        VhColorChart back;
        back.ReadText(ToVh(text), 0);
        ASSERT_EQ(back.GetBlockCount(), 1);
        EXPECT_EQ(back.GetBlock(0).GetCols(), 2);
        EXPECT_STREQ(back.GetKeywords().GetString("AFTER", "").CStr(), "kept");
        if (row.back)
        {
            EXPECT_EQ(FromVh(back.GetKeywords().GetString(VhString(row.key), "<missing>")),
                      row.back);
        }
    }
}

// Checks the names under the keys the reader uses. PROCESSCOLOR_ID/6/2 goes out as a line with "6
// 2 Magenta" and must be split into the same key and value again.
TEST(VhIT8Writer, ProcessColoursAndSpotsReadBack)
{
    VhDataBase keywords;
    keywords.SetString("PROCESSCOLOR_ID/6/1", "Cyan");
    keywords.SetString("PROCESSCOLOR_ID/6/2", "Magenta");
    keywords.SetString("PROCESSCOLOR_ID/6/6", "Deep Green");
    const std::string text = WriteText(IT8WriterBlock(VhColorTypeNCLR(6), 2),
                                       IT8WriterBlock(VhColorTypeLab, 2), VhMatrix(), &keywords);
    VhColorChart back;
    back.ReadText(ToVh(text), 0);
    ASSERT_EQ(back.GetBlockCount(), 2);
    EXPECT_EQ(back.GetBlock(0).GetType(), VhColorTypeNCLR(6));
    EXPECT_STREQ(back.GetKeywords().GetString("PROCESSCOLOR_ID/6/1", "").CStr(), "Cyan");
    EXPECT_STREQ(back.GetKeywords().GetString("PROCESSCOLOR_ID/6/2", "").CStr(), "Magenta");
    // Ink 3 was given no name, yet its key is there after reading, with an empty value; the
    // fallback would show if it were absent.
    EXPECT_STREQ(back.GetKeywords().GetString("PROCESSCOLOR_ID/6/3", "<missing>").CStr(), "");
    EXPECT_STREQ(back.GetKeywords().GetString("PROCESSCOLOR_ID/6/6", "").CStr(), "Deep Green");

    VhDataBase spots;
    spots.SetString("SPOT_ID/1", "Deep Orange");
    VhColorChart spotBack;
    spotBack.ReadText(
        ToVh(WriteText(IT8WriterBlock(VhColorTypeCMYK, 1), VhMatrix(), VhMatrix(), &spots)), 0);
    // A spot name does not come back as SPOT_ID: the reader files it with the process colours
    // under PROCESSCOLOR_ID/1/1.
    EXPECT_STREQ(spotBack.GetKeywords().GetString("PROCESSCOLOR_ID/1/1", "").CStr(), "Deep Orange");
}

TEST(VhIT8Writer, SampleFields)
{
    // One name for each case of quoting: a blank, nothing special, empty, a leading #, a reserved
    // word, quotes and a backslash.
    const std::vector<std::string> names = {"A B",      "plain",     "",       "#7",
                                            "END_DATA", "say \"x\"", "C:\\dir"};
    // Only what would be misread is quoted, and inner quotes are escaped. The backslash alone
    // needs neither. An empty name would leave a hole in the columns, so the zero-based index of
    // its set, here 2, is written instead.
    const std::vector<std::string> written = {
        "\"A B\"", "plain", "2", "\"#7\"", "\"END_DATA\"", "\"say \\\"x\\\"\"", "C:\\dir"};
    VhDataBase keywords;
    for (size_t i = 0; i < names.size(); ++i)
    {
        keywords.SetString(VhString::Format("SAMPLE_NAME/%d", int(i)), VhString(names[i].c_str()));
        keywords.SetString(VhString::Format("SAMPLE_ID/%d", int(i)),
                           VhString::Format("%d", int(i) + 1));
    }
    // One entry short: the field is left out of header and lines.
    for (int i = 0; i < 6; ++i)
        keywords.SetString(VhString::Format("SAMPLE_LOC/%d", i), "A1");

    // Seven names make seven sets, which is what leaves SAMPLE_LOC with its six entries one short.
    const int32_t sets = int32_t(names.size());
    const std::string text =
        WriteText(IT8WriterBlock(VhColorTypeCMYK, sets), VhMatrix(), VhMatrix(), &keywords);
    // SAMPLE_ID stands before SAMPLE_NAME although the loop above stores the name first, and both
    // stand before the block's fields. The incomplete SAMPLE_LOC has no column.
    EXPECT_EQ(FieldLine(text), "SAMPLE_ID\tSAMPLE_NAME\t" + Join(FieldNames(VhColorTypeCMYK, 5)));
    const std::vector<std::string> lines = Lines(text);
    size_t data = 0;
    while (data < lines.size() && lines[data] != "BEGIN_DATA")
        ++data;
    for (size_t i = 0; i < names.size(); ++i)
    {
        SCOPED_TRACE(names[i]);
        const std::string expected = std::to_string(i + 1) + "\t" + written[i] + "\t" +
                                     Values(VhColorTypeCMYK, int32_t(i), "%.3f");
        // Set i is on line data + 1 + i. Looking at each set shows that a quoted or replaced name
        // does not shift the values behind it.
        EXPECT_EQ(lines[data + 1 + i], expected);
    }

    VhColorChart back;
    back.ReadText(ToVh(text), 0);
    ASSERT_EQ(back.GetBlockCount(), 1);
    ASSERT_EQ(back.GetBlock(0).GetCols(), sets);
    for (size_t i = 0; i < names.size(); ++i)
    {
        const std::string expected = names[i].empty() ? "2" : names[i];
        EXPECT_EQ(
            FromVh(back.GetKeywords().GetString(VhString::Format("SAMPLE_NAME/%d", int(i)), "")),
            expected);
    }
    EXPECT_FALSE(back.GetKeywords().HasKey(VhString("SAMPLE_LOC/0")));
}

// A file the writer makes reads back into the same blocks, and LittleCMS reads the same fields,
// sets and values from it; its lines end with CR LF.
TEST(VhIT8Writer, FileReadsBackAndOpensInLittleCMS)
{
    // A fixed seed repeats the same values on each run, so a failure can be reproduced.
    std::mt19937 random(20240611);
    std::uniform_real_distribution<double> ink(0.0, 100.0);
    std::uniform_real_distribution<double> ab(-100.0, 100.0);
    std::uniform_real_distribution<double> reflectance(0.0, 1.0);
    const int32_t sets = 25;
    VhMatrix cmyk(4, sets, VhColorTypeCMYK), lab(3, sets, VhColorTypeLab),
        refl(36, sets, VhColorTypeRefl);
    for (int32_t c = 0; c < sets; ++c)
    {
        for (int32_t r = 0; r < 4; ++r)
            cmyk.GetRef(r, c) = ink(random);
        lab.GetRef(0, c) = ink(random);
        lab.GetRef(1, c) = ab(random);
        lab.GetRef(2, c) = ab(random);
        for (int32_t r = 0; r < 36; ++r)
            refl.GetRef(r, c) = reflectance(random);
    }
    VhDataBase keywords;
    keywords.SetString("ORIGINATOR", "Test chart, Varnholt");
    keywords.SetString("KEYWORD/0", "PRINT_CONDITIONS");
    keywords.SetString("PRINT_CONDITIONS", "Offset, paper type 1");
    for (int32_t i = 0; i < sets; ++i)
        keywords.SetString(VhString::Format("SAMPLE_ID/%d", i), VhString::Format("%d", i + 1));

    const std::filesystem::path file = VhTestFolder() / "written.it8";
    // Handed over as Lab, reflectance, CMYK on purpose: the file must come back as CMYK, Lab,
    // reflectance, the order used in the table of expected blocks.
    IT8FormatMatrixWriter writer(lab, refl, cmyk, &keywords, 5);
    writer.WriteFile(VhFileSpec(VhString(file.c_str())));

    const std::string bytes = VhReadTestFile(file);
    size_t lineEnds = 0;
    for (size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\n')
        {
            ++lineEnds;
            ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "bare LF at byte " << i;
        }
    // At least one line per set, so the check for bare LFs cannot pass on a file that has hardly
    // any lines.
    EXPECT_GT(lineEnds, size_t(sets));

    VhColorChart back;
    back.ReadFile(VhFileSpec(VhString(file.c_str())));
    ASSERT_EQ(back.GetBlockCount(), 3);
    struct Expected
    {
        const VhMatrix* block;
        double tolerance;
    };
    // Half a unit of the last written decimal: 0.0005 for three decimals and 0.000005 for five.
    // The 1e-12 added below leaves room for binary rounding at the exact half.
    const Expected expected[] = {{&cmyk, 0.5e-3}, {&lab, 0.5e-3}, {&refl, 0.5e-5}};
    for (int32_t b = 0; b < 3; ++b)
    {
        const VhMatrix& read = back.GetBlock(b);
        const VhMatrix& original = *expected[b].block;
        ASSERT_EQ(read.GetType(), original.GetType());
        ASSERT_EQ(read.GetRows(), original.GetRows());
        ASSERT_EQ(read.GetCols(), sets);
        for (int32_t r = 0; r < read.GetRows(); ++r)
            for (int32_t c = 0; c < sets; ++c)
                ASSERT_NEAR(read.Get(r, c), original.Get(r, c), expected[b].tolerance + 1e-12);
    }
    EXPECT_STREQ(back.GetKeywords().GetString("ORIGINATOR", "").CStr(), "Test chart, Varnholt");
    EXPECT_STREQ(back.GetKeywords().GetString("PRINT_CONDITIONS", "").CStr(),
                 "Offset, paper type 1");

    const LcmsDump dump = RunLcms(file);
    ASSERT_TRUE(dump.loaded) << bytes.substr(0, 600);
    EXPECT_EQ(dump.type, "CGATS.17");
    // SAMPLE_ID, four inks, three Lab values and 36 bands: 44 columns, the number the file must
    // also state in NUMBER_OF_FIELDS.
    ASSERT_EQ(dump.fields.size(), size_t(1 + 4 + 3 + 36));
    ASSERT_EQ(dump.sets, sets);
    EXPECT_EQ(dump.Property("PRINT_CONDITIONS"), "Offset, paper type 1");
    EXPECT_EQ(dump.Property("NUMBER_OF_FIELDS"), "44");
    for (int32_t b = 0; b < 3; ++b)
    {
        // LittleCMS is compared with the block read back, not with the original. Both readers
        // parse the same decimals, so 1e-9 is enough and a difference points to the reading, not
        // to rounding in the writer.
        const VhMatrix& read = back.GetBlock(b);
        for (int32_t r = 0; r < read.GetRows(); ++r)
        {
            // The column is looked up by name, so the test also fails if LittleCMS sees another
            // name than the engine uses.
            const int field = dump.Field(FromVh(VhIT8FieldName(r, read.GetType(), 5)));
            ASSERT_GE(field, 0);
            for (int32_t c = 0; c < sets; ++c)
                ASSERT_NEAR(Number(dump.rows[size_t(c)][size_t(field)]), read.Get(r, c), 1e-9);
        }
    }
    // Column 0 is SAMPLE_ID, numbered from 1. It shows that LittleCMS has the sets in the written
    // order.
    for (int32_t c = 0; c < sets; ++c)
        EXPECT_EQ(Number(dump.rows[size_t(c)][0]), c + 1);
}

// A chart read from an ArgyllCMS file goes back with that file's identifier as its first line and
// its spectra under ArgyllCMS's field names; every other chart keeps CGATS.17 or IS12642 and the
// own names. Whatever the first line, the writer's own reader and LittleCMS read the same blocks.
TEST(VhIT8Writer, ArgyllFilesKeepTheirIdentifierAndSpectralNames)
{
    // Each row pairs the identifiers in the keywords with the expected first line, the name of the
    // first band and the type the reader makes of the spectra. That type can differ from the one
    // written: CTI3 transmission comes back as reflectance.
    struct ArgyllKindRow
    {
        const char* name;
        std::vector<std::pair<const char*, const char*>> keys;
        VhColorType spectral;
        const char* firstLine;
        const char* firstSpectralField;
        VhColorType readBack;
    };
    const ArgyllKindRow rows[] = {
        {"CTI3 reflectance", {{"CTI3", ""}}, VhColorTypeRefl, "CTI3", "SPEC_380", VhColorTypeRefl},
        {"cti1 in another case",
         {{"cti1", ""}},
         VhColorTypeRefl,
         "CTI1",
         "SPEC_380",
         VhColorTypeRefl},
        {"CTI2 with a value on its line",
         {{"CTI2", "x"}},
         VhColorTypeRefl,
         "CTI2",
         "SPEC_380",
         VhColorTypeRefl},
        {"CTI3 transmission", {{"CTI3", ""}}, VhColorTypeTran, "CTI3", "SPEC_380", VhColorTypeRefl},
        {"CTI3 emission said so",
         {{"CTI3", ""}, {"ILLUMINATION_NAME", "Emission"}},
         VhColorTypeEmis,
         "CTI3",
         "SPEC_380",
         VhColorTypeEmis},
        // Under ArgyllCMS's names it would come back as reflectance.
        {"CTI3 emission not said so",
         {{"CTI3", ""}},
         VhColorTypeEmis,
         "CTI3",
         "E_380",
         VhColorTypeEmis},
        {"no identifier", {}, VhColorTypeRefl, "CGATS.17", "SPECTRAL_NM_380", VhColorTypeRefl},
        {"IS12642",
         {{"IS12642", ""}},
         VhColorTypeRefl,
         "IS12642",
         "SPECTRAL_NM_380",
         VhColorTypeRefl},
        {"ISO28178",
         {{"ISO28178", ""}},
         VhColorTypeRefl,
         "CGATS.17",
         "SPECTRAL_NM_380",
         VhColorTypeRefl},
        {"IS12642 beside CTI3",
         {{"IS12642", ""}, {"CTI3", ""}},
         VhColorTypeRefl,
         "CTI3",
         "SPEC_380",
         VhColorTypeRefl},
    };
    const int32_t sets = 3;
    const VhMatrix cmyk = IT8WriterBlock(VhColorTypeCMYK, sets);
    for (const ArgyllKindRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Built only for its shape, then overwritten with values from 0 to 0.9 (0.02 * 35 + 0.1 *
        // 2), which suit fractions; the plain formula would reach 35 in the last band.
        VhMatrix spectra = IT8WriterBlock(row.spectral, sets, 0.0);
        for (int32_t r = 0; r < spectra.GetRows(); ++r)
            for (int32_t c = 0; c < sets; ++c)
                spectra.GetRef(r, c) = 0.02 * r + 0.1 * c;
        VhDataBase keywords;
        for (const auto& [key, value] : row.keys)
            keywords.SetString(VhString(key), VhString(value));
        const std::filesystem::path file = VhTestFolder() / "argyll_kind.txt";
        IT8FormatMatrixWriter writer(cmyk, spectra, VhMatrix(), &keywords, 5);
        writer.WriteFile(VhFileSpec(VhString(file.c_str())));
        std::string text = VhReadTestFile(file);
        // WriteFile ends lines with CR LF and Lines() cuts at LF only, so a CR left in would spoil
        // each comparison of a whole line.
        text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
        const std::vector<std::string> lines = Lines(text);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], row.firstLine);
        // The identifier is not repeated as a keyword.
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& line)
                                { return line.rfind("CTI", 0) == 0 || line.rfind("cti", 0) == 0; }),
                  row.firstLine[0] == 'C' && row.firstLine[1] == 'T' ? 1 : 0);
        // Reading by blanks and tabs is enough to split this line, as field names contain neither.
        std::istringstream fields(FieldLine(text));
        std::vector<std::string> names;
        for (std::string name; fields >> name;)
            names.push_back(name);
        ASSERT_EQ(names.size(), size_t(4 + 36));
        // Fields 0 to 3 are the inks, so the spectrum begins at index 4 and its 36 bands end at
        // 39.
        EXPECT_EQ(names[4], row.firstSpectralField);
        // The last name is the first with its final three characters exchanged: SPEC_380 becomes
        // SPEC_730, as 35 steps of 10 after 380 lead to 730.
        EXPECT_EQ(names[39], std::string(row.firstSpectralField)
                                 .replace(std::strlen(row.firstSpectralField) - 3, 3, "730"));

        const VhColorChart back{VhFileSpec(VhString(file.c_str()))};
        ASSERT_EQ(back.GetBlockCount(), 2);
        EXPECT_EQ(back.GetBlock(0).GetType(), VhColorTypeCMYK);
        const VhMatrix read = back.GetBlock(1);
        ASSERT_EQ(read.GetType(), row.readBack);
        ASSERT_EQ(read.GetCols(), sets);
        // Half of the third decimal covers emission, which is written with three; reflectance and
        // transmission are written more finely and stay well within it.
        for (int32_t r = 0; r < 36; ++r)
            for (int32_t c = 0; c < sets; ++c)
                ASSERT_NEAR(read.Get(r, c), spectra.Get(r, c), 0.5e-3) << r << " " << c;

        const LcmsDump dump = RunLcms(file);
        ASSERT_TRUE(dump.loaded);
        EXPECT_EQ(dump.type, row.firstLine);
        ASSERT_EQ(dump.sets, sets);
        for (int32_t r = 0; r < 36; ++r)
        {
            // Uses the names found in the file, so the same loop serves the ArgyllCMS names and
            // the engine's own.
            const int field = dump.Field(names[size_t(4 + r)]);
            ASSERT_GE(field, 0) << names[size_t(4 + r)];
            for (int32_t c = 0; c < sets; ++c)
                ASSERT_NEAR(Number(dump.rows[size_t(c)][size_t(field)]), read.Get(r, c), 1e-9);
        }
    }
}

// Covers blocks the writer refuses, a block without sets, and what happens to the files on disk
// when a write fails or succeeds.
TEST(VhIT8Writer, Failures)
{
    VhMatrix untyped(4, 2, 0);
    EXPECT_EQ(VhErrorCodeOf([&] { WriteText(untyped, VhMatrix(), VhMatrix(), nullptr); }),
              VhWrongDataType);
    // Three rows under a type that needs four channels: the type is valid, so the error is about
    // the size and not about the type.
    VhMatrix short4(3, 2, VhColorTypeCMYK);
    EXPECT_EQ(VhErrorCodeOf([&] { WriteText(short4, VhMatrix(), VhMatrix(), nullptr); }),
              VhDimMismatch);

    IT8FormatMatrixWriter empty(VhMatrix(4, 0, VhColorTypeCMYK), VhMatrix(), VhMatrix(), nullptr,
                                5);
    // Starts with content to show that a block without sets is no error but empties the target
    // string, header included.
    VhString out("x");
    empty.WriteToString(out);
    EXPECT_TRUE(out.IsEmpty());

    // A write that fails leaves the old file whole and no temporary file beside it.
    const std::filesystem::path folder = VhTestFolder();
    const std::filesystem::path file = folder / "chart.txt";
    VhWriteTestFile(file, "old contents");
    // Construction takes the untyped block without complaint; the error comes when writing, so it
    // is WriteFile that must leave the existing file alone.
    IT8FormatMatrixWriter broken(untyped, VhMatrix(), VhMatrix(), nullptr, 5);
    EXPECT_EQ(VhErrorCodeOf([&] { broken.WriteFile(VhFileSpec(VhString(file.c_str()))); }),
              VhWrongDataType);
    EXPECT_EQ(VhReadTestFile(file), "old contents");
    // Only chart.txt may be in the folder, so a forgotten temporary file raises the count.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                            std::filesystem::directory_iterator()),
              1);

    // A good write replaces it, through a link onto the link's target.
    const std::filesystem::path link = folder / "link.txt";
    std::filesystem::create_symlink(file, link);
    IT8FormatMatrixWriter good(IT8WriterBlock(VhColorTypeCMYK, 1), VhMatrix(), VhMatrix(), nullptr,
                               5);
    good.WriteFile(VhFileSpec(VhString(link.c_str())));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    // Reads the target by its own name, not through the link, so this proves that the new contents
    // reached the real file. The search from position 0 checks the beginning only and includes the
    // CR LF.
    EXPECT_EQ(VhReadTestFile(file).rfind("CGATS.17\r\n", 0), 0u);
    // The chart and the link to it; again nothing temporary may remain.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                            std::filesystem::directory_iterator()),
              2);
    // The folder does not exist, and the writer must report that as an error instead of creating
    // it or returning quietly.
    EXPECT_NE(VhErrorCodeOf(
                  [&]
                  { good.WriteFile(VhFileSpec(VhString((folder / "no/such/dir.txt").c_str()))); }),
              0);
}

// Numbers are written and read in the C locale whatever the user's locale.
TEST(VhIT8Writer, GermanLocaleChangesNoNumber)
{
    const std::string fogra = VhReadTestFile("/usr/share/color/icc/FOGRA28L.ti3");
    ASSERT_FALSE(fogra.empty());
    // The reference is parsed and written before the locale changes. Doing it later would compare
    // two results made under the same locale and prove nothing.
    VhColorChart plain;
    plain.ReadText(ToVh(fogra), 0);
    const std::string plainText =
        WriteText(plain.GetBlock(0), plain.GetBlock(2), VhMatrix(), &plain.GetKeywords());

    LocaleScope german("de_DE.UTF-8");
    if (!german.IsSet()) GTEST_SKIP() << "de_DE.UTF-8 is not generated (scripts/install-deps.sh)";
    // VhString::Format must keep the decimal point, as the expected texts of these tests are built
    // with it.
    ASSERT_EQ(std::string(VhString::Format("%.1f", 0.5).CStr()), "0.5");
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    // Makes sure the C library really uses the comma now; otherwise the rest would pass without
    // testing anything.
    ASSERT_STREQ(probe, "0,5") << "the locale does not use a decimal comma";

    VhColorChart localized;
    localized.ReadText(ToVh(fogra), 0);
    ASSERT_EQ(localized.GetBlockCount(), plain.GetBlockCount());
    for (int32_t b = 0; b < plain.GetBlockCount(); ++b)
        EXPECT_TRUE(VhMatricesEqual(localized.GetBlock(b), plain.GetBlock(b)));
    const std::string localizedText = WriteText(localized.GetBlock(0), localized.GetBlock(2),
                                                VhMatrix(), &localized.GetKeywords());
    // Only the CREATED time may differ, and the writer's own CREATED is not written here.
    EXPECT_EQ(localizedText, plainText);
    // A fixed line from the chart, since two texts with the same mistake would still be equal to
    // each other.
    EXPECT_EQ(FirstDataLine(localizedText), "1\t0.000\t0.000\t0.000\t0.000\t92.370\t-0.700\t1.520");
}

// Each value as the C library's "%.Nf" writes it: ties, signs, the smallest and largest doubles.
TEST(VhIT8Writer, ValuesAreWrittenAsPrintfWritesThem)
{
    const double hard[] = {0.125, 0.375,     2.675,  -1.005,    -0.0,     -0.0004,
                           1e17,  123456.78, 5e-324, 0.0009995, -99.9995, 1.7976931348623157e308};
    // The decimals that result are 0, 1, 3 and 15, so both limits of the clamp below are reached.
    for (const int32_t precision : {0, 3, 5, 17})
    {
        SCOPED_TRACE(precision);
        VhMatrix lab(3, 4, VhColorTypeLab);
        // Fills set by set: entry 7 goes to channel 1 of set 2, and the comparison below finds it
        // again as hard[3 * 2 + 1].
        for (int32_t i = 0; i < 12; ++i)
            lab.GetRef(i % 3, i / 3) = hard[i];
        VhDataBase keywords;
        keywords.SetString(VhString("CREATED"), VhString("2026-12-21T00:00:00"));
        const std::vector<std::string> lines =
            Lines(WriteText(lab, VhMatrix(), VhMatrix(), &keywords, precision));
        const auto data = std::find(lines.begin(), lines.end(), "BEGIN_DATA");
        // Ensures that four data lines follow BEGIN_DATA before they are indexed, and also fails
        // if the marker is absent.
        ASSERT_GT(lines.end() - data, 4);
        // Lab takes two decimals fewer than the precision, and none below zero; 15 at most.
        const int decimals = std::clamp(precision - 2, 0, 15);
        for (int32_t set = 0; set < 4; ++set)
        {
            std::string expected;
            for (int32_t r = 0; r < 3; ++r)
            {
                // The largest double has 309 digits before the point; with the point, 15 decimals
                // and the closing zero that makes 326 characters, so 400 are enough.
                char printed[400];
                // The C library is the measure, signs included: -0.0004 with three decimals must
                // be written as -0.000 and not lose its minus.
                std::snprintf(printed, sizeof printed, "%.*f", decimals, hard[3 * set + r]);
                expected += (r > 0 ? "\t" : "") + std::string(printed);
            }
            EXPECT_EQ(data[1 + set], expected);
        }
    }
}

// The data lines are formatted on the workers in pieces: every line holds its own set, in order,
// and the text is the one a single processor writes.
TEST(VhIT8Writer, ManySetsWrittenOnEveryProcessorAsOnOne)
{
    for (const int32_t sets : {129, 1000})
    {
        SCOPED_TRACE(sets);
        VhDataBase keywords;
        // A time of its own, so that the writer stamps none and the two texts cannot straddle a
        // second.
        keywords.SetString(VhString("CREATED"), VhString("2026-12-20T00:00:00"));
        // The number in the name marks each line with its set, so a piece put in the wrong place
        // is noticed. The blank makes the writer quote it.
        for (int32_t i = 0; i < sets; ++i)
            keywords.SetString(VhString::Format("SAMPLE_NAME/%d", int(i)),
                               VhString::Format("patch %d", int(i)));
        const VhMatrix device = IT8WriterBlock(VhColorTypeCMYK, sets);
        const VhMatrix lab = IT8WriterBlock(VhColorTypeLab, sets, 20.0);
        std::string alone;
        {
            // Lives only in this inner block, so the pinning covers the first write and not the
            // second one below.
            const VhTestOneProcessor pinned;
            alone = WriteText(device, lab, VhMatrix(), &keywords);
        }
        const std::string text = WriteText(device, lab, VhMatrix(), &keywords);
        // Compared inside EXPECT_TRUE so that a difference does not print two texts of up to a
        // thousand sets; the loop below names the set that is wrong.
        EXPECT_TRUE(text == alone);
        const std::vector<std::string> lines = Lines(text);
        const auto data = std::find(lines.begin(), lines.end(), "BEGIN_DATA");
        ASSERT_GT(lines.end() - data, sets);
        // Equal texts could still both be wrong, so each line is checked as well. Set 7 reads
        // "patch 7" in quotes, then 1.700 to 4.700 for the inks and 20.700 to 22.700 for Lab.
        for (int32_t i = 0; i < sets; ++i)
            ASSERT_EQ(data[1 + i], "\"patch " + std::to_string(i) + "\"\t" +
                                       Values(VhColorTypeCMYK, i, "%.3f") + "\t" +
                                       Values(VhColorTypeLab, i, "%.3f", 20.0))
                << "set " << i;
        EXPECT_EQ(data[1 + sets], "END_DATA");
    }
}
