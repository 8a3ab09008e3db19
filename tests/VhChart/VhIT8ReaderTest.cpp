/*
 * Feeds CGATS/IT8 chart texts to the readers and compares error codes, colour values, keywords and
 * detected colour types with expected ones. Many tests are tables of rows: Chart builds a text
 * around a row's fields and data, IT8ReaderReadText runs a matrix reader on it, and ExpectColumn
 * and Key check what came out. In the resulting matrix a column is one data set and a row is one
 * channel. The later tests drive the readers directly where they need the error text, a reused
 * reader, a stream or a file. One characterization file is read from an installed path outside the
 * test folder.
 */
#include "VhIT8Reader.h"

#include "VhBuffer.h"
#include "VhDataBase.h"
#include "VhFileSpec.h"
#include "VhIT8TestTools.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

using namespace vhit8test;

namespace
{
// The argument is the number of inks, so a chart with CMYK and one more ink is expected as
// VhColorTypeNCLR(5).
const VhColorType k1CLR = VhColorTypeNCLR(1);
const VhColorType k6CLR = VhColorTypeNCLR(6);
// A class goes through the same request argument as a single type. Asked for kCIE, the reader may
// return Lab or XYZ, so the tests compare the type of the block and not the request.
const VhColorType kCIE = VhColorClassCIE;
const VhColorType kDCS = VhColorClassDevice;

// An absolute path of an installed file: the tests that use it fail, and are not skipped, on a
// machine without it.
const char* const kFogra28 = "/usr/share/color/icc/FOGRA28L.ti3";

// Everything one read leaves behind, filled after a failure too, so a test can check which types,
// keywords and sets were taken in before the error.
struct ReadResult
{
    // 0 stands for a read without error.
    int32_t code = 0;
    VhMatrix block;
    VhDataBase keywords;
    // The detected types in the order of their fields in the data format: a chart with Lab fields
    // before CMYK fields gives Lab, then CMYK. The request does not filter this list.
    std::vector<VhColorType> found;
};

// Request 0 takes the first colour type the chart offers. A class or a type narrows the choice,
// and strict makes a missing type an error instead of letting a related one stand in.
ReadResult IT8ReaderReadText(const std::string& text, VhColorType request = 0, bool strict = false)
{
    // Must be declared before the reader, which is handed its block and the address of its
    // keywords: locals are destroyed in reverse order, so the reader goes first.
    ReadResult result;
    IT8Format2MatrixReader reader(result.block, request, &result.keywords, strict);
    // The error becomes a code here, so control goes on to collect the found types even when the
    // read fails.
    result.code = VhErrorCodeOf([&] { reader.ReadString(ToVh(text)); });
    const VhRefArray<int32_t> found = reader.GetFoundTypes();
    // Copied into a std::vector so that rows can hold the expected list as a plain initializer and
    // compare it with ==.
    for (int32_t i = 0; i < found.GetCount(); ++i)
        result.found.push_back(found.GetAt(i));
    return result;
}

// The text has one fixed frame, with a constant NUMBER_OF_FIELDS 0 whatever the fields are, so the
// tests also show that the reader goes by the field names and not by that count. The header is
// inserted as it is and must end its own lines, otherwise NUMBER_OF_FIELDS would run on from its
// last one. Tests that count bytes or line numbers depend on this layout.
std::string Chart(const std::string& fields, const std::string& data,
                  const std::string& header = "")
{
    return "CGATS.17\n" + header + "NUMBER_OF_FIELDS 0\nBEGIN_DATA_FORMAT\n" + fields +
           "\nEND_DATA_FORMAT\nBEGIN_DATA\n" + data + "\nEND_DATA\n";
}

// Field names prefix + wavelength for from..to nm in 10 nm steps.
std::string IT8ReaderSpectralFields(const std::string& prefix, int from = 380, int to = 730)
{
    // The defaults give (730 - 380) / 10 + 1 = 36 names, and both ends are included. The data set
    // beside them needs the same number of values.
    std::string fields;
    for (int nm = from; nm <= to; nm += 10)
        fields += (fields.empty() ? "" : " ") + prefix + std::to_string(nm);
    return fields;
}

// Six significant digits are written, so an expected value must survive that rounding. A ramp
// value such as 0.01 + 0.02 may differ from the parsed 0.03 in its last bits, which the callers'
// small tolerances absorb.
std::string Numbers(const std::vector<double>& values)
{
    std::string text;
    for (double v : values)
        text += (text.empty() ? "" : " ") + std::string(VhString::Format("%.6g", v).CStr());
    return text;
}

// Each value is computed from its index and not by repeated adding, so rounding errors do not
// build up: Ramp(36, 0.01, 0.02) ends at 0.01 + 0.02 * 35 = 0.71.
std::vector<double> Ramp(int n, double start, double step)
{
    std::vector<double> values;
    for (int i = 0; i < n; ++i)
        values.push_back(start + step * i);
    return values;
}

// Compares one data set with its expected channels. The ASSERT lines leave only this function, so
// the calling test runs on after a mismatch in size; they stand first because the Get calls below
// need a valid column and row. A tolerance of 0.0 demands equal values.
void ExpectColumn(const VhMatrix& block, int32_t col, const std::vector<double>& expected,
                  double tolerance)
{
    ASSERT_GT(block.GetCols(), col);
    ASSERT_EQ(block.GetRows(), int32_t(expected.size()));
    for (size_t r = 0; r < expected.size(); ++r)
        EXPECT_NEAR(block.Get(int32_t(r), col), expected[r], tolerance) << "channel " << r;
}

// The default text tells an absent key from one with an empty value, since both occur in the
// expected results. A row can therefore expect "<missing>" to state that a keyword must not be
// stored.
std::string Key(const VhDataBase& keywords, const char* key)
{
    return FromVh(keywords.GetString(VhString(key), VhString("<missing>")));
}
} // namespace

// The chart's and the profile code's requests on real characterization data: a class asks for
// Lab over XYZ, a strict type for that type alone.
TEST(VhIT8Reader, RequestsOnPublishedData)
{
    // first holds the channels of the first data set only; it stays empty for the row that must
    // fail, which never reaches the comparison.
    struct Row
    {
        const char* name;
        VhColorType request;
        bool strict;
        int32_t code;
        VhColorType type;
        std::vector<double> first;
    };
    // The file offers CMYK, XYZ and Lab in this order. Request 0 and the device class take CMYK,
    // the CIE class passes over XYZ for Lab, and a strict XYZ still gets XYZ. Strict RGB has
    // nothing to take and ends in VhFormatErr.
    const Row rows[] = {
        {"any type", 0, false, 0, VhColorTypeCMYK, {0, 0, 0, 0}},
        {"CIE class picks Lab after XYZ", kCIE, false, 0, VhColorTypeLab, {92.37, -0.70, 1.52}},
        {"CIE class strict", kCIE, true, 0, VhColorTypeLab, {92.37, -0.70, 1.52}},
        {"device class", kDCS, false, 0, VhColorTypeCMYK, {0, 0, 0, 0}},
        {"strict XYZ", VhColorTypeXYZ, true, 0, VhColorTypeXYZ, {78.26, 81.53, 65.62}},
        {"strict Lab", VhColorTypeLab, true, 0, VhColorTypeLab, {92.37, -0.70, 1.52}},
        {"strict RGB", VhColorTypeRGB, true, VhFormatErr, 0, {}},
    };
    // Read once and parsed again for each row; every row gets a new reader, block and data base,
    // so no row sees the results of another.
    const std::string text = VhReadTestFile(kFogra28);
    ASSERT_FALSE(text.empty()) << kFogra28 << ": scripts/install-deps.sh installs it";
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const ReadResult result = IT8ReaderReadText(text, row.request, row.strict);
        ASSERT_EQ(result.code, row.code);
        // The same list is expected in every row, the failing one included: the types are detected
        // from the field names before the request is found to have no match.
        EXPECT_EQ(result.found,
                  (std::vector<VhColorType>{VhColorTypeCMYK, VhColorTypeXYZ, VhColorTypeLab}));
        if (row.code != 0)
        {
            // The failure comes at BEGIN_DATA: the header is in, no set is.
            EXPECT_EQ(Key(result.keywords, "DESCRIPTOR"), "FOGRA28");
            EXPECT_FALSE(result.keywords.HasKey(VhString("SAMPLE_ID/0")));
            continue;
        }
        EXPECT_EQ(result.block.GetType(), row.type);
        EXPECT_EQ(result.block.GetCols(), 1485);
        ExpectColumn(result.block, 0, row.first, 0.0);
    }
}

// Each row is a chart with a single data set, which tests how field names are grouped into colour
// types and which group a request selects. Distinct numbers in the values show from which fields
// the column was taken.
TEST(VhIT8Reader, ColourTypeFromFieldNames)
{
    // column holds the channels of the selected type alone, in field order, while found lists each
    // type detected in the chart, selected or not.
    struct Row
    {
        const char* name;
        std::string fields;
        std::string values;
        VhColorType request;
        bool strict;
        int32_t code;
        VhColorType type;
        std::vector<double> column;
        std::vector<VhColorType> found;
    };
    // 36 values, one for each 10 nm step from 380 to 730, so no end has to be extrapolated and the
    // column must equal the input.
    const std::vector<double> spectrum = Ramp(36, 0.01, 0.02);
    // Selection works on field positions. With D_RED STDEV_L LAB_L LAB_A LAB_B and the values 9 9
    // 50 1 2, the first two fields have no type but still use up their values, so Lab is 50 1 2.
    // In "Lab_L X Y" the first name opens the block and the next two fields join by place.
    // STDEV_380 adds a reflectance type to the list without disturbing Lab, and CMYK_R turns four
    // inks into VhColorTypeNCLR(5).
    const Row rows[] = {
        {"LAB upper case",
         "LAB_L LAB_A LAB_B",
         "50 10 -20",
         0,
         false,
         0,
         VhColorTypeLab,
         {50, 10, -20},
         {VhColorTypeLab}},
        {"lab lower case",
         "lab_l lab_a lab_b",
         "50 10 -20",
         0,
         false,
         0,
         VhColorTypeLab,
         {50, 10, -20},
         {VhColorTypeLab}},
        {"Lab by position",
         "Lab_L X Y",
         "50 1 2",
         0,
         false,
         0,
         VhColorTypeLab,
         {50, 1, 2},
         {VhColorTypeLab}},
        {"SPECTRAL_NM_",
         IT8ReaderSpectralFields("SPECTRAL_NM_"),
         Numbers(spectrum),
         0,
         false,
         0,
         VhColorTypeRefl,
         spectrum,
         {VhColorTypeRefl}},
        {"nm380",
         IT8ReaderSpectralFields("nm"),
         Numbers(spectrum),
         0,
         false,
         0,
         VhColorTypeRefl,
         spectrum,
         {VhColorTypeRefl}},
        {"SPECTRAL_380",
         IT8ReaderSpectralFields("SPECTRAL_"),
         Numbers(spectrum),
         0,
         false,
         0,
         VhColorTypeRefl,
         spectrum,
         {VhColorTypeRefl}},
        {"E_380 emission",
         IT8ReaderSpectralFields("E_"),
         Numbers(spectrum),
         0,
         false,
         0,
         VhColorTypeEmis,
         spectrum,
         {VhColorTypeEmis}},
        {"T_380 reads as reflectance",
         IT8ReaderSpectralFields("T_"),
         Numbers(spectrum),
         0,
         false,
         0,
         VhColorTypeRefl,
         spectrum,
         {VhColorTypeRefl}},
        {"PC6_k",
         "PC6_1 PC6_2 PC6_3 PC6_4 PC6_5 PC6_6",
         "1 2 3 4 5 6",
         0,
         false,
         0,
         k6CLR,
         {1, 2, 3, 4, 5, 6},
         {k6CLR}},
        {"PC1_1", "PC1_1", "7", 0, false, 0, k1CLR, {7}, {k1CLR}},
        {"CMYK_R and CMYK_G extend the ink set",
         "CMYK_C CMYK_M CMYK_Y CMYK_K CMYK_R CMYK_G",
         "1 2 3 4 5 6",
         0,
         false,
         0,
         k6CLR,
         {1, 2, 3, 4, 5, 6},
         {k6CLR}},
        {"SPOT_ fields extend the ink set",
         "CMYK_C CMYK_M CMYK_Y CMYK_K SPOT_1 SPOT_2",
         "1 2 3 4 5 6",
         0,
         false,
         0,
         k6CLR,
         {1, 2, 3, 4, 5, 6},
         {k6CLR}},
        {"strict six colours",
         "CMYK_C CMYK_M CMYK_Y CMYK_K CMYK_O CMYK_V",
         "1 2 3 4 5 6",
         k6CLR,
         true,
         0,
         k6CLR,
         {1, 2, 3, 4, 5, 6},
         {k6CLR}},
        {"SPOT_1 alone", "SPOT_1", "42", 0, false, 0, k1CLR, {42}, {k1CLR}},
        {"fields of no type keep their places",
         "D_RED STDEV_L LAB_L LAB_A LAB_B",
         "9 9 50 1 2",
         0,
         false,
         0,
         VhColorTypeLab,
         {50, 1, 2},
         {VhColorTypeLab}},
        {"STDEV_380 counts as spectral",
         "LAB_L LAB_A LAB_B STDEV_380",
         "50 1 2 0.5",
         0,
         false,
         0,
         VhColorTypeLab,
         {50, 1, 2},
         {VhColorTypeLab, VhColorTypeRefl}},
        {"RGB",
         "RGB_R RGB_G RGB_B",
         "10 20 30",
         0,
         false,
         0,
         VhColorTypeRGB,
         {10, 20, 30},
         {VhColorTypeRGB}},
        {"GRAY", "GRAY", "40", 0, false, 0, VhColorTypeGray, {40}, {VhColorTypeGray}},
        {"Kelvin", "Kelvin", "5000", 0, false, 0, VhColorTypeKelv, {5000}, {VhColorTypeKelv}},
        {"CMYK density",
         "CMYK-Density_C CMYK-Density_M CMYK-Density_Y CMYK-Density_K",
         "1.1 1.2 1.3 1.4",
         0,
         false,
         0,
         VhColorTypeDENS,
         {1.1, 1.2, 1.3, 1.4},
         {VhColorTypeDENS}},
        {"CIE class prefers Lab to XYZ",
         "XYZ_X XYZ_Y XYZ_Z LAB_L LAB_A LAB_B",
         "1 2 3 4 5 6",
         kCIE,
         false,
         0,
         VhColorTypeLab,
         {4, 5, 6},
         {VhColorTypeXYZ, VhColorTypeLab}},
        {"CIE class takes XYZ alone",
         "XYZ_X XYZ_Y XYZ_Z",
         "1 2 3",
         kCIE,
         false,
         0,
         VhColorTypeXYZ,
         {1, 2, 3},
         {VhColorTypeXYZ}},
        {"strict XYZ before Lab",
         "XYZ_X XYZ_Y XYZ_Z LAB_L LAB_A LAB_B",
         "1 2 3 4 5 6",
         VhColorTypeXYZ,
         true,
         0,
         VhColorTypeXYZ,
         {1, 2, 3},
         {VhColorTypeXYZ, VhColorTypeLab}},
        {"strict Lab beside CMYK",
         "CMYK_C CMYK_M CMYK_Y CMYK_K LAB_L LAB_A LAB_B",
         "1 2 3 4 5 6 7",
         VhColorTypeLab,
         true,
         0,
         VhColorTypeLab,
         {5, 6, 7},
         {VhColorTypeCMYK, VhColorTypeLab}},
        {"strict XYZ missing",
         "CMYK_C CMYK_M CMYK_Y CMYK_K LAB_L LAB_A LAB_B",
         "1 2 3 4 5 6 7",
         VhColorTypeXYZ,
         true,
         VhFormatErr,
         0,
         {},
         {VhColorTypeCMYK, VhColorTypeLab}},
        {"device class",
         "LAB_L LAB_A LAB_B CMYK_C CMYK_M CMYK_Y CMYK_K",
         "1 2 3 4 5 6 7",
         kDCS,
         false,
         0,
         VhColorTypeCMYK,
         {4, 5, 6, 7},
         {VhColorTypeLab, VhColorTypeCMYK}},
        {"non-strict CMY request takes CMYK",
         "CMYK_C CMYK_M CMYK_Y CMYK_K",
         "1 2 3 4",
         VhColorTypeCMY,
         false,
         0,
         VhColorTypeCMYK,
         {1, 2, 3, 4},
         {VhColorTypeCMYK}},
        {"no colour field", "D_RED D_GREEN", "1 2", 0, false, VhFormatErr, 0, {}, {}},
        // An ink extension of another block must not take the fields of the selected one.
        {"Lab kept beside an extended ink set",
         "LAB_L LAB_A LAB_B CMYK_C CMYK_M CMYK_Y CMYK_K CMYK_R",
         "50 1 2 10 20 30 40 50",
         VhColorTypeLab,
         true,
         0,
         VhColorTypeLab,
         {50, 1, 2},
         {VhColorTypeLab, VhColorTypeNCLR(5)}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const ReadResult result =
            IT8ReaderReadText(Chart(row.fields, row.values), row.request, row.strict);
        // Compared before the code, so failing rows are covered too: a strict XYZ request on CMYK
        // and Lab fields fails but still lists both types, and a chart of density fields alone
        // gives an empty list.
        EXPECT_EQ(result.found, row.found);
        ASSERT_EQ(result.code, row.code);
        if (row.code != 0) continue;
        EXPECT_EQ(result.block.GetType(), row.type);
        ASSERT_EQ(result.block.GetCols(), 1);
        ExpectColumn(result.block, 0, row.column, 1e-12);
    }
}

// An ink field beyond CMYK makes the reader write a full list of ink names into the keywords,
// under PROCESSCOLOR_ID/count/index with the index starting at 1.
TEST(VhIT8Reader, ExtraInksNameTheProcessColours)
{
    struct Row
    {
        const char* name;
        std::string fields;
        // The expected names in ink order; their number is also the count in the key path.
        std::vector<std::string> names;
    };
    const Row rows[] = {
        {"red and green",
         "CMYK_C CMYK_M CMYK_Y CMYK_K CMYK_R CMYK_G",
         {"Cyan", "Magenta", "Yellow", "Black", "Red", "Green"}},
        {"orange, blue, violet",
         "CMYK_C CMYK_M CMYK_Y CMYK_K CMYK_O CMYK_B CMYK_V",
         {"Cyan", "Magenta", "Yellow", "Black", "Orange", "Blue", "Violet"}},
        // SPOT_ fields add no name of their own.
        {"spot", "CMYK_C CMYK_M CMYK_Y CMYK_K SPOT_1", {"Cyan", "Magenta", "Yellow", "Black"}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // The number of fields sets the length of the ramp, so the data always form exactly one
        // complete set: six fields get the values 1 to 6.
        const int fields = VhString(row.fields.c_str()).CountTokens();
        const ReadResult result = IT8ReaderReadText(Chart(row.fields, Numbers(Ramp(fields, 1, 1))));
        ASSERT_EQ(result.code, 0);
        // Taken from the names and not from the fields. CMYK with SPOT_1 has five fields but four
        // names, so its list is looked up under PROCESSCOLOR_ID/4 although the chart has five
        // inks.
        const int n = int(row.names.size());
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(
                Key(result.keywords, VhString::Format("PROCESSCOLOR_ID/%d/%d", n, i + 1).CStr()),
                row.names[size_t(i)]);
        // One index past the end must be absent, which catches a list with a surplus name.
        EXPECT_FALSE(result.keywords.HasKey(VhString::Format("PROCESSCOLOR_ID/%d/%d", n, n + 1)));
    }
}

// Device values may come on another scale, and the reader recognises this by the largest value:
// RGB that peaks at 100 is brought to 0..255, and inks that peak at 255 are brought to 0..100. Lab
// is left alone.
TEST(VhIT8Reader, RescalesPercentRGBAndByteInks)
{
    struct Row
    {
        const char* name;
        std::string fields;
        std::string values;
        std::vector<double> expected;
    };
    const std::string cmyk = "CMYK_C CMYK_M CMYK_Y CMYK_K";
    // For RGB the peak must lie within 0.01 of 100: 100.009 is scaled by 255 / 100, while 99.98
    // leaves the set as it is. For inks, 255 127.5 0 51 times 100 / 255 gives 100 50 0 20, but a
    // peak of 254 changes nothing. The factor applies to the whole set and not just to its peak.
    const Row rows[] = {
        {"RGB in percent", "RGB_R RGB_G RGB_B", "100 50 0", {255, 127.5, 0}},
        {"RGB within 0.01 of 100",
         "RGB_R RGB_G RGB_B",
         "100.009 50 0",
         {100.009 / 100 * 255, 127.5, 0}},
        {"RGB 0.02 below 100", "RGB_R RGB_G RGB_B", "99.98 50 0", {99.98, 50, 0}},
        {"RGB in 0..255", "RGB_R RGB_G RGB_B", "255 128 0", {255, 128, 0}},
        {"CMYK in 0..255", cmyk, "255 127.5 0 51", {100, 50, 0, 20}},
        {"CMYK at 254 stays", cmyk, "254 0 0 0", {254, 0, 0, 0}},
        {"six colours in 0..255",
         "PC6_1 PC6_2 PC6_3 PC6_4 PC6_5 PC6_6",
         "255 0 0 0 0 51",
         {100, 0, 0, 0, 0, 20}},
        {"GRAY in 0..255", "GRAY", "255", {100}},
        {"Lab at 100 stays", "LAB_L LAB_A LAB_B", "100 0 0", {100, 0, 0}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const ReadResult result = IT8ReaderReadText(Chart(row.fields, row.values));
        ASSERT_EQ(result.code, 0);
        ExpectColumn(result.block, 0, row.expected, 1e-12);
    }
}

// Covers how the text is cut into tokens, quoted names, comments and data sets, and what remains
// in the block when that fails.
TEST(VhIT8Reader, TokensAndLines)
{
    const std::string cmyk = "CMYK_C CMYK_M CMYK_Y CMYK_K";
    // Two text fields stand before the inks, so a set here has six tokens and the colour values
    // start at the third.
    const std::string named = "SAMPLE_ID SAMPLE_NAME " + cmyk;
    // sets lists the columns expected in the block, on failure too if some were complete before
    // the error. key and value are null in rows that check no keyword.
    struct Row
    {
        const char* name;
        std::string text;
        int32_t code;
        std::vector<std::vector<double>> sets;
        const char* key;
        const char* value;
    };
    // Sets are filled by counting tokens, and line ends mean nothing to them: "1 2", "3 4 5", "6 7
    // 8" give 1 2 3 4 and 5 6 7 8. A token that begins with an unquoted # drops the rest of its
    // line, so "1 2 #3 4" supplies only 1 2; the next lines then form 1 2 5 6 and 7 8 9 10, and
    // the remaining 11 12 are an incomplete set. The row with a NUL passes its length explicitly,
    // because a plain literal would end at that byte.
    const Row rows[] = {
        {"no line ends at all",
         "BEGIN_DATA_FORMAT CMYK_C\tCMYK_M CMYK_Y CMYK_K END_DATA_FORMAT BEGIN_DATA 1 2 3 4\t5 6 7 "
         "8 END_DATA",
         0,
         {{1, 2, 3, 4}, {5, 6, 7, 8}},
         nullptr,
         nullptr},
        {"sets counted by tokens",
         Chart(cmyk, "1 2\n3 4 5\n6 7 8"),
         0,
         {{1, 2, 3, 4}, {5, 6, 7, 8}},
         nullptr,
         nullptr},
        {"CR line ends",
         "CGATS.17\rBEGIN_DATA_FORMAT\r" + cmyk +
             "\rEND_DATA_FORMAT\rBEGIN_DATA\r1 2 3 4\rEND_DATA\r",
         0,
         {{1, 2, 3, 4}},
         nullptr,
         nullptr},
        {"ends inside the data",
         "BEGIN_DATA_FORMAT " + cmyk + " END_DATA_FORMAT BEGIN_DATA 1 2 3",
         VhFormatErr,
         {},
         nullptr,
         nullptr},
        {"ends in the header", "CGATS.17\nORIGINATOR x\n", VhFormatErr, {}, nullptr, nullptr},
        {"empty text", "", VhFormatErr, {}, nullptr, nullptr},
        {"decimal comma", Chart(cmyk, "12,5 0 30,0 0"), 0, {{12.5, 0, 30, 0}}, nullptr, nullptr},
        {"value that is no number", Chart(cmyk, "1 x 3 4"), VhFormatErr, {}, nullptr, nullptr},
        {"infinity is no measurement", Chart(cmyk, "inf 0 0 0"), VhFormatErr, {}, nullptr, nullptr},
        {"NaN is no measurement", Chart(cmyk, "nan 0 0 0"), VhFormatErr, {}, nullptr, nullptr},
        {"NUL byte", Chart(cmyk, std::string("1 2\0 3 4", 8)), VhFormatErr, {}, nullptr, nullptr},
        {"comment line in the data",
         Chart(cmyk, "1 2 3 4\n# 5 6 7 8\n9 10 11 12"),
         0,
         {{1, 2, 3, 4}, {9, 10, 11, 12}},
         nullptr,
         nullptr},
        {"a value beginning with # loses its line, and the last set its values",
         Chart(cmyk, "1 2 #3 4\n5 6 7 8\n9 10 11 12"),
         VhFormatErr,
         {{1, 2, 5, 6}, {7, 8, 9, 10}},
         nullptr,
         nullptr},
        {"a quoted # name is data",
         Chart(named, "1 \"#1\" 1 2 3 4"),
         0,
         {{1, 2, 3, 4}},
         "SAMPLE_NAME/0",
         "#1"},
        {"a quoted END_DATA is a name",
         Chart(named, "1 \"END_DATA\" 1 2 3 4"),
         0,
         {{1, 2, 3, 4}},
         "SAMPLE_NAME/0",
         "END_DATA"},
        {"an empty quoted name",
         Chart(named, "1 \"\" 1 2 3 4"),
         0,
         {{1, 2, 3, 4}},
         "SAMPLE_NAME/0",
         ""},
        {"quoted name with blanks",
         Chart(named, "A1 \"Deep \\\"Red\\\"\" 1 2 3 4"),
         0,
         {{1, 2, 3, 4}},
         "SAMPLE_NAME/0",
         "Deep \"Red\""},
        {"sample fields hold any text",
         Chart(named, "A1 x,y 1 2 3 4"),
         0,
         {{1, 2, 3, 4}},
         "SAMPLE_NAME/0",
         "x,y"},
        {"fields of other blocks hold any text",
         Chart(cmyk + " LAB_L LAB_A LAB_B", "1 2 3 4 x y z"),
         0,
         {{1, 2, 3, 4}},
         nullptr,
         nullptr},
        {"only the first data section",
         Chart(cmyk, "1 2 3 4") + "CGATS.17\nBEGIN_DATA_FORMAT\n" + cmyk +
             "\nEND_DATA_FORMAT\nBEGIN_DATA\n5 6 7 8\nEND_DATA\n",
         0,
         {{1, 2, 3, 4}},
         nullptr,
         nullptr},
        {"a token of 9999 bytes",
         Chart(named, "1 " + std::string(9999, 'x') + " 1 2 3 4"),
         VhBufferTooSmall,
         {},
         nullptr,
         nullptr},
        {"a header line of 9999 bytes",
         Chart(cmyk, "1 2 3 4", "NOTE " + std::string(9999, 'x') + "\n"),
         VhBufferTooSmall,
         {},
         nullptr,
         nullptr},
        {"an incomplete last set fails and the sets before stay",
         Chart(cmyk, "1 2 3 4 5 6"),
         VhFormatErr,
         {{1, 2, 3, 4}},
         nullptr,
         nullptr},
        {"no sets", Chart(cmyk, ""), 0, {}, nullptr, nullptr},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // The strict CMYK request keeps the chosen type the same in all rows, also where Lab
        // fields with unreadable values stand beside the inks.
        const ReadResult result = IT8ReaderReadText(row.text, VhColorTypeCMYK, true);
        ASSERT_EQ(result.code, row.code);
        // Only a failure without expected sets ends the row here. A failure that lists sets goes
        // on to prove that they were kept, and the successful chart without sets goes on to prove
        // a CMYK block with 0 columns.
        if (row.code != 0 && row.sets.empty()) continue;
        EXPECT_EQ(result.block.GetType(), VhColorTypeCMYK);
        ASSERT_EQ(result.block.GetCols(), int32_t(row.sets.size()));
        for (size_t i = 0; i < row.sets.size(); ++i)
            ExpectColumn(result.block, int32_t(i), row.sets[i], 1e-12);
        // The key is null in rows without a keyword and must not be turned into a string.
        if (row.key)
        {
            EXPECT_EQ(Key(result.keywords, row.key), row.value);
        }
    }
}

// Each row puts its lines into the header of an otherwise valid chart and looks up the stored
// values, which covers quoting, line ends, character encoding and the keywords that get special
// treatment.
TEST(VhIT8Reader, HeaderKeywords)
{
    // Byte 0xFC is the letter ü in ISO 8859-1 but no valid UTF-8, and it must come out as the two
    // bytes 0xC3 0xBC. The escape ends before the n, which is no hexadecimal digit.
    const std::string latin1 = "ORIGINATOR \"Gr\xfcn\"\n";
    struct Row
    {
        const char* name;
        std::string header;
        std::vector<std::pair<const char*, std::string>> keys;
    };
    // A keyword alone on its line gets an empty value and must not take the next line as its
    // value. Unquoted text ends at the first blank; quoted text keeps blanks, tabs and line ends.
    // A backslash before an inner quote escapes it, but before the last quote of the line it stays
    // in the value and the quote closes. KEYWORD lines are numbered from 0, so two of them give
    // KEYWORD/0 and KEYWORD/1.
    const Row rows[] = {
        {"two unquoted words keep the first", "ORIGINATOR two words\n", {{"ORIGINATOR", "two"}}},
        {"quoted words", "ORIGINATOR \"two  words\"  \n", {{"ORIGINATOR", "two  words"}}},
        {"tab before the value", "DESCRIPTOR \t \"FOGRA28\"\n", {{"DESCRIPTOR", "FOGRA28"}}},
        {"keyword alone, LF",
         "DESCRIPTOR\nORIGINATOR x\n",
         {{"DESCRIPTOR", ""}, {"ORIGINATOR", "x"}}},
        {"keyword alone, CR LF",
         "DESCRIPTOR\r\nORIGINATOR x\r\n",
         {{"DESCRIPTOR", ""}, {"ORIGINATOR", "x"}}},
        {"keyword and trailing blanks",
         "DESCRIPTOR   \nORIGINATOR x\n",
         {{"DESCRIPTOR", ""}, {"ORIGINATOR", "x"}}},
        {"value over two lines",
         "NOTE \"line one\nline two\"\nORIGINATOR x\n",
         {{"NOTE", "line one\nline two"}, {"ORIGINATOR", "x"}}},
        {"tabs inside quotes",
         "APPROX_WHITE_POINT \"83.77\t87.26\t66.79\"\n",
         {{"APPROX_WHITE_POINT", "83.77\t87.26\t66.79"}}},
        {"escaped quotes", "NOTE \"say \\\"hi\\\"\"\n", {{"NOTE", "say \"hi\""}}},
        {"backslashes stay", "PATH \"C:\\dir\\\\server\\\"\n", {{"PATH", "C:\\dir\\\\server\\"}}},
        {"ISO 8859-1 becomes UTF-8", latin1, {{"ORIGINATOR", "Gr\xc3\xbcn"}}},
        {"UTF-8 stays", "ORIGINATOR \"Gr\xc3\xbcn\"\n", {{"ORIGINATOR", "Gr\xc3\xbcn"}}},
        {"declared keywords",
         "KEYWORD \"A\"\nA \"1\"\nKEYWORD \"B\"\n",
         {{"KEYWORD/0", "A"}, {"A", "1"}, {"KEYWORD/1", "B"}}},
        {"VhORIENTATION signs the row length",
         "LGOROWLENGTH 12\nVhORIENTATION -12\n",
         {{"LGOROWLENGTH", "-12"}}},
        {"comment lines",
         "# ORIGINATOR x\nDESCRIPTOR y # not a comment\n",
         {{"ORIGINATOR", "<missing>"}, {"DESCRIPTOR", "y"}}},
        {"a lone # at a line end", "#\nORIGINATOR x\n", {{"ORIGINATOR", "x"}}},
        {"identifiers",
         "ISO28178\nIS12642\n",
         {{"CGATS.17", ""}, {"ISO28178", ""}, {"IS12642", ""}}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // The frame of the chart adds keywords of its own, which is why the row on identifiers
        // also expects CGATS.17 with an empty value.
        const ReadResult result =
            IT8ReaderReadText(Chart("CMYK_C CMYK_M CMYK_Y CMYK_K", "1 2 3 4", row.header));
        ASSERT_EQ(result.code, 0);
        for (const auto& [key, value] : row.keys)
            EXPECT_EQ(Key(result.keywords, key), value) << key;
    }
}

// PROCESSCOLOR_ID and SPOT_ID lines both end up in the list of ink names, but their text is split
// by different rules.
TEST(VhIT8Reader, ProcessColourAndSpotLines)
{
    struct Row
    {
        const char* name;
        std::string header;
        int32_t code;
        std::vector<std::pair<const char*, std::string>> keys;
    };
    // "3 2 Deep Red" is count, index and name: it makes a list of three with the name in second
    // place and empty texts in the others. Without a leading number the whole text is appended as
    // one name. An index of 5 in a list of 2 is an error, as is a count of 99999999999, which does
    // not fit into 32 bits. For a spot line the leading number is dropped from "1 Deep Orange",
    // which has three words, but kept in "1 Orange", which has two.
    const Row rows[] = {
        {"count, index and name",
         "PROCESSCOLOR_ID \"3 2 Deep Red\"\n",
         0,
         {{"PROCESSCOLOR_ID/3/1", ""},
          {"PROCESSCOLOR_ID/3/2", "Deep Red"},
          {"PROCESSCOLOR_ID/3/3", ""}}},
        {"several lines fill the list",
         "PROCESSCOLOR_ID\t\"2 1 Cyan\"\nPROCESSCOLOR_ID\t\"2 2 Light Cyan\"\n",
         0,
         {{"PROCESSCOLOR_ID/2/1", "Cyan"}, {"PROCESSCOLOR_ID/2/2", "Light Cyan"}}},
        {"one name is appended",
         "PROCESSCOLOR_ID \"Cyan\"\n",
         0,
         {{"PROCESSCOLOR_ID/1/1", "Cyan"}}},
        {"no number first",
         "PROCESSCOLOR_ID \"x 1 Red\"\n",
         0,
         {{"PROCESSCOLOR_ID/1/1", "x 1 Red"}}},
        {"index beyond the count", "PROCESSCOLOR_ID \"2 5 Red\"\n", VhIndexError, {}},
        {"count beyond any colour type", "PROCESSCOLOR_ID \"99999999999 1 X\"\n", VhIndexError, {}},
        {"spot of two words", "SPOT_ID \"1 Orange\"\n", 0, {{"PROCESSCOLOR_ID/1/1", "1 Orange"}}},
        {"spot of three words",
         "SPOT_ID \"1 Deep Orange\"\n",
         0,
         {{"PROCESSCOLOR_ID/1/1", "Deep Orange"}}},
        {"spot without number",
         "SPOT_ID \"Pantone 185 C\"\n",
         0,
         {{"PROCESSCOLOR_ID/1/1", "Pantone 185 C"}}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const ReadResult result =
            IT8ReaderReadText(Chart("CMYK_C CMYK_M CMYK_Y CMYK_K", "1 2 3 4", row.header));
        ASSERT_EQ(result.code, row.code);
        // Rows that must fail list no keys, so for them the code is the whole check.
        for (const auto& [key, value] : row.keys)
            EXPECT_EQ(Key(result.keywords, key), value) << key;
    }
}

// A spectrum measured from 400 nm gets 380 and 390 by linear continuation, kept within 0 and
// the largest value of the set; one that stops at 700 nm gets 710 to 730 the same way.
TEST(VhIT8Reader, SpectralEndsAreExtrapolated)
{
    // from and to are the measured range in nm; channel counts from 380 nm, so channel 0 is 380
    // and channel 35 is 730.
    struct Row
    {
        const char* name;
        int from;
        int to;
        std::vector<double> measured;
        std::vector<std::pair<int, double>> expected; // channel, value
    };
    // 34 values cover 400 to 730 nm. The slope of the first two, 0.20 and 0.21, continued
    // downwards gives 0.19 at 390 and 0.18 at 380.
    std::vector<double> rising = Ramp(34, 0.20, 0.01);
    // Starts with 0.05 and 0.30, so the continuation to 390 nm would be -0.20 and has to be raised
    // to 0.
    std::vector<double> steep = Ramp(34, 0.05, 0.25);
    for (double& v : steep)
        v = std::min(v, 0.9);
    // A first value of 0.9 beside 0.5 would continue to 1.3 at 390 nm; the largest value of the
    // set holds it at 0.9.
    std::vector<double> peak(34, 0.5);
    peak[0] = 0.9;
    // At the upper end, 33 values cover 380 to 700 nm. The falling ramp ends at 0.70 - 0.32 = 0.38
    // and continues with 0.37, 0.36 and 0.35. The rising one ends at 0.62, which is already its
    // maximum, so the added channels stay there.
    const Row rows[] = {
        {"rising", 400, 730, rising, {{0, 0.18}, {1, 0.19}, {2, 0.20}}},
        {"clamped at 0", 400, 730, steep, {{0, 0.0}, {1, 0.0}, {2, 0.05}}},
        {"clamped at the maximum", 400, 730, peak, {{0, 0.9}, {1, 0.9}, {2, 0.9}}},
        {"upper end", 380, 700, Ramp(33, 0.70, -0.01), {{33, 0.37}, {34, 0.36}, {35, 0.35}}},
        {"upper end held at the maximum",
         380,
         700,
         Ramp(33, 0.30, 0.01),
         {{33, 0.62}, {34, 0.62}, {35, 0.62}}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const ReadResult result = IT8ReaderReadText(Chart(
            IT8ReaderSpectralFields("SPECTRAL_NM_", row.from, row.to), Numbers(row.measured)));
        ASSERT_EQ(result.code, 0);
        ASSERT_EQ(result.block.GetType(), VhColorTypeRefl);
        ASSERT_EQ(result.block.GetRows(), 36);
        for (const auto& [channel, value] : row.expected)
            EXPECT_NEAR(result.block.Get(channel, 0), value, 1e-9) << channel;
        // Maps a measured value to its channel: a spectrum from 400 nm starts at channel 2. The
        // loop below shows that filling the ends leaves the measured values unchanged.
        const int offset = (row.from - 380) / 10;
        for (size_t i = 0; i < row.measured.size(); ++i)
            EXPECT_NEAR(result.block.Get(int32_t(i) + offset, 0), row.measured[i], 1e-9);
    }
}

// A set's sample fields land where their keys "SAMPLE_ID/n" lead, as if each were set by its
// path: into a data base that already holds the field as a keyword or some of the keys, and
// again on a second read into the same data base.
TEST(VhIT8Reader, SampleKeywordsLandWhereTheirPathsLead)
{
    // SAMPLE_ID occurs both as a header keyword with a value and as a field, so its node must keep
    // "given" and also hold the children 0 to 2. The sample fields stand on both sides of the
    // inks, one name needs conversion to UTF-8, and the last location is an empty quoted text.
    const std::string text = Chart("SAMPLE_ID SAMPLE_NAME CMYK_C CMYK_M CMYK_Y CMYK_K SAMPLE_LOC",
                                   "1 A 0 0 0 0 a1\n2 \"B \xfc\" 10 10 10 10 a2\n"
                                   "3 C 20 20 20 20 \"\"",
                                   "SAMPLE_ID \"given\"\n");
    VhDataBase expected;
    // The paths follow the course of the test: the two keys set beforehand, the header, then the
    // sets one by one. SAMPLE_NAME/1 is set twice, first to "old" and later to the name from the
    // second set, which must win.
    const std::vector<std::pair<const char*, const char*>> paths = {
        {"ORIGINATOR", "me"},       {"SAMPLE_NAME/1", "old"},
        {"CGATS.17", ""},           {"SAMPLE_ID", "given"},
        {"NUMBER_OF_FIELDS", "0"},  {"SAMPLE_ID/0", "1"},
        {"SAMPLE_NAME/0", "A"},     {"SAMPLE_LOC/0", "a1"},
        {"SAMPLE_ID/1", "2"},       {"SAMPLE_NAME/1", "B \xc3\xbc"},
        {"SAMPLE_LOC/1", "a2"},     {"SAMPLE_ID/2", "3"},
        {"SAMPLE_NAME/2", "C"},     {"SAMPLE_LOC/2", ""},
    };
    for (const auto& [path, value] : paths)
        expected.SetString(VhString(path), VhString(value));

    VhMatrix block;
    VhDataBase keywords;
    keywords.SetString(VhString("ORIGINATOR"), VhString("me"));
    keywords.SetString(VhString("SAMPLE_NAME/1"), VhString("old"));
    // One reader serves both passes and keeps pointing at the same block and data base.
    IT8Format2MatrixReader reader(block, VhColorTypeCMYK, &keywords, true);
    // The second read must leave the same keywords and again three columns, not six: the block
    // starts afresh with each read, and the keywords are overwritten in place and not added a
    // second time.
    for (int read = 0; read < 2; ++read)
    {
        SCOPED_TRACE(read);
        ASSERT_EQ(VhErrorCodeOf([&] { reader.ReadString(ToVh(text)); }), 0);
        // Comparing the whole text form also catches keys that should not be there, which looking
        // up single paths would miss.
        EXPECT_EQ(FromVh(keywords.ToText()), FromVh(expected.ToText()));
        ASSERT_EQ(block.GetCols(), 3);
    }
}

// The information reader runs through the same text but delivers only header keywords, ink names
// and found types. It stores neither colour values nor sample fields.
TEST(VhIT8Reader, InformationReaderTakesNoValues)
{
    VhDataBase keywords;
    IT8FormatInfoReader info(&keywords);
    // The values are only counted, never read, so they may be anything.
    const std::string text = "CGATS.17\nORIGINATOR \"me\"\nBEGIN_DATA_FORMAT\nSAMPLE_ID CMYK_C "
                             "CMYK_M CMYK_Y CMYK_K CMYK_R LAB_L LAB_A LAB_B\nEND_DATA_FORMAT\n"
                             "BEGIN_DATA\n1 x x x x x x x x\nEND_DATA\n";
    // Nine fields and nine tokens make one complete set, so the count is right although no colour
    // value is a number.
    ASSERT_EQ(VhErrorCodeOf([&] { info.ReadString(ToVh(text)); }), 0);
    VhRefArray<int32_t> found = info.GetFoundTypes();
    ASSERT_EQ(found.GetCount(), 2);
    // CMYK_R joins the four inks before it, so they are reported as one type with five colours and
    // not as CMYK plus something else.
    EXPECT_EQ(found.GetAt(0), VhColorTypeNCLR(5));
    EXPECT_EQ(found.GetAt(1), VhColorTypeLab);
    EXPECT_EQ(Key(keywords, "ORIGINATOR"), "me");
    EXPECT_EQ(Key(keywords, "PROCESSCOLOR_ID/5/5"), "Red");
    // The set does have a SAMPLE_ID, but this reader does not turn the data into keywords.
    EXPECT_FALSE(keywords.HasKey(VhString("SAMPLE_ID/0")));

    // The list is not cleared by the next read.
    ASSERT_EQ(VhErrorCodeOf([&] { info.ReadString(ToVh(Chart("RGB_R RGB_G RGB_B", "1 2 3"))); }),
              0);
    found = info.GetFoundTypes();
    // The two types of the first read stay in front and RGB is added as the third, so a caller who
    // wants the types of one text alone needs a new reader.
    ASSERT_EQ(found.GetCount(), 3);
    EXPECT_EQ(found.GetAt(2), VhColorTypeRGB);

    // Without a data format type even the information pass fails.
    EXPECT_EQ(VhErrorCodeOf([&] { info.ReadString(ToVh(Chart("D_RED", "1"))); }), VhFormatErr);
}

// Uses one reader through a missing file, a set handed over too early and then a good file, to
// show that errors do not leave it unusable. It gets no data base, so keywords are optional.
TEST(VhIT8Reader, FilesAndSetsWithoutChannels)
{
    VhMatrix block;
    IT8Format2MatrixReader reader(block, 0, nullptr, false);
    // Just some error is demanded, since the test does not fix which code a missing file gives.
    EXPECT_NE(
        VhErrorCodeOf(
            [&]
            { reader.ReadFile(VhFileSpec(VhString((VhTestFolder() / "missing.txt").c_str()))); }),
        0);
    reader.Reset();
    // After Reset no data format has been read, so no channels are selected and a vector of four
    // does not match.
    EXPECT_EQ(VhErrorCodeOf([&] { reader.AddSet(VhVector(4, VhColorTypeCMYK)); }), VhDimMismatch);

    const std::filesystem::path file = VhTestFolder() / "small.txt";
    VhWriteTestFile(file, Chart("CMYK_C CMYK_M CMYK_Y CMYK_K", "1 2 3 4\n5 6 7 8"));
    ASSERT_EQ(VhErrorCodeOf([&] { reader.ReadFile(VhFileSpec(VhString(file.c_str()))); }), 0);
    EXPECT_EQ(block.GetType(), VhColorTypeCMYK);
    EXPECT_EQ(block.GetCols(), 2);
    // A block that grows past its first 32 columns keeps every set.
    std::string data;
    // The first ink of each set is its own number, so a lost or shifted column would show at once.
    for (int i = 0; i < 100; ++i)
        data += std::to_string(i) + " 0 0 0\n";
    const ReadResult many = IT8ReaderReadText(Chart("CMYK_C CMYK_M CMYK_Y CMYK_K", data));
    ASSERT_EQ(many.block.GetCols(), 100);
    EXPECT_EQ(many.block.Get(0, 99), 99.0);
    // Column 32 is the first one beyond the initial 32, the place where growing the block could go
    // wrong.
    EXPECT_EQ(many.block.Get(0, 32), 32.0);
}

// A read that fails in the data keeps the sets read before, and no more columns than those;
// every kind of reader refuses a cut or miscounted text the same way.
TEST(VhIT8Reader, CutAndMiscountedTexts)
{
    const std::string cmyk = "CMYK_C CMYK_M CMYK_Y CMYK_K";
    std::string data;
    // Set i starts with the value i, so the last kept column must start with the number of columns
    // minus one.
    for (int i = 0; i < 1500; ++i)
        data += std::to_string(i) + " 1 2 3\n";
    const std::string declared = "NUMBER_OF_SETS 1500\n";
    const std::string whole = Chart(cmyk, data, declared);
    const std::string cut = whole.substr(0, whole.find("\n1200 ") + 7);
    // named is a piece of text that the error message must contain, and null where the read
    // succeeds.
    struct Row
    {
        const char* name;
        std::string text;
        int32_t code;
        int32_t cols; // of the matrix reader's block
        const char* named;
    };
    // The cut at 90 bytes falls directly after the field names: 9 + 17 + 19 + 18 + 27 = 90. A
    // declared count of 0 does not excuse the missing rest. Seven values at four per set leave
    // "set 2 has 3 of 4 values". A declared count that is no number is ignored, and the 1500
    // declared sets are accepted even when only END_DATA is missing.
    const Row rows[] = {
        {"whole", whole, 0, 1500, nullptr},
        {"cut", cut, VhFormatErr, 1200, "line 1208"},
        {"cut after NUMBER_OF_SETS 0", Chart(cmyk, "", "NUMBER_OF_SETS 0\n").substr(0, 90),
         VhFormatErr, 0, "ends before END_DATA"},
        {"declared 1499", Chart(cmyk, data, "NUMBER_OF_SETS 1499\n"), VhFormatErr, 1500,
         "1499 sets, the data holds 1500"},
        {"declared as no number", Chart(cmyk, "1 2 3 4", "NUMBER_OF_SETS x\n"), 0, 1, nullptr},
        {"set short of a value", Chart(cmyk, "1 2 3 4 5 6 7"), VhFormatErr, 1,
         "set 2 has 3 of 4 values"},
        {"only END_DATA missing",
         whole.substr(0, whole.find("END_DATA\n", whole.find("BEGIN_DATA\n"))), 0, 1500, nullptr},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const ReadResult plain = IT8ReaderReadText(row.text, VhColorTypeCMYK, true);
        EXPECT_EQ(plain.code, row.code);
        EXPECT_EQ(plain.block.GetCols(), row.cols);
        // Leaves out blocks with no column, where the index would be -1, and the charts with a
        // single set, whose first value is 1 and not 0.
        if (row.cols > 1)
        {
            EXPECT_EQ(plain.block.Get(0, row.cols - 1), row.cols - 1);
        }

        // The information reader only counts the values but must end with the same code as the
        // matrix reader above. It also supplies the message, which has to name the source set
        // here.
        IT8FormatInfoReader info(nullptr);
        info.SetSourceName(VhString("chart.txt"));
        const VhError error = VhErrorOf([&] { info.ReadString(ToVh(row.text)); });
        EXPECT_EQ(error.GetCode(), row.code);
        if (!row.named) continue;
        const std::string text = error.GetText();
        EXPECT_NE(text.find(row.named), std::string::npos) << text;
        EXPECT_NE(text.find("chart.txt"), std::string::npos) << text;
    }
}

// Where a comment's skip ends, what a NUL in a quoted token does and which line a cut text names:
// the edges of cutting the text into tokens and lines.
TEST(VhIT8Reader, TokenAndLineEdges)
{
    const std::string cmyk = "CMYK_C CMYK_M CMYK_Y CMYK_K";
    const std::string named = "SAMPLE_ID SAMPLE_NAME " + cmyk;
    // The text stops after two of four values in its seventh line and has no line end behind them:
    // five lines up to BEGIN_DATA, one complete set, then "5 6".
    const std::string cut =
        "CGATS.17\nBEGIN_DATA_FORMAT\n" + cmyk + "\nEND_DATA_FORMAT\nBEGIN_DATA\n1 2 3 4\n5 6";
    // Writes the same text with another line end, so that the three variants must report the same
    // line. A CR LF pair therefore has to count as one end and not as two.
    auto lineEnds = [&](const char* end)
    {
        std::string text;
        for (char c : cut)
            text += c == '\n' ? std::string(end) : std::string(1, c);
        return text;
    };
    struct Row
    {
        const char* name;
        std::string text;
        int32_t code;
        std::vector<std::vector<double>> sets;
        const char* message;
    };
    const Row rows[] = {
        // The rest of a comment line is skipped for at most 10000 bytes.
        {"a comment as long as the skip",
         Chart(cmyk, "1 2 3 4\n# " + std::string(10000, ' ') + "5 6 7 8\n9 10 11 12"),
         0,
         {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}},
         nullptr},
        {"a comment one byte longer",
         Chart(cmyk, "1 2 3 4\n# " + std::string(9999, ' ') + "5 6 7 8\n9 10 11 12"),
         VhFormatErr,
         {{1, 2, 3, 4}, {6, 7, 8, 9}},
         "set 3 has 3 of 4 values"},
        {"a NUL ends a quoted name",
         Chart(named, std::string("1 \"ab\0cd\" 1 2 3 4", 18)),
         VhFormatErr,
         {},
         "NUL byte"},
        {"a backslash before a NUL",
         Chart(named, std::string("1 \"ab\\\0cd\" 1 2 3 4", 19)),
         VhFormatErr,
         {},
         "NUL byte"},
        {"blanks and NULs between texts",
         std::string("\0 \t\0", 4) + Chart(cmyk, "1 2 3 4"),
         0,
         {{1, 2, 3, 4}},
         nullptr},
        {"a quote left open",
         Chart(named, "1 \"ab 1 2 3 4"),
         VhFormatErr,
         {},
         "ends before END_DATA"},
        {"LF", lineEnds("\n"), VhFormatErr, {{1, 2, 3, 4}}, "line 7)"},
        {"CR LF", lineEnds("\r\n"), VhFormatErr, {{1, 2, 3, 4}}, "line 7)"},
        {"CR", lineEnds("\r"), VhFormatErr, {{1, 2, 3, 4}}, "line 7)"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // The reader is set up here and not through the helper above, because the helper returns
        // only the error code and these rows also check the message.
        VhMatrix block;
        IT8Format2MatrixReader reader(block, VhColorTypeCMYK, nullptr, true);
        const VhError error = VhErrorOf([&] { reader.ReadString(ToVh(row.text)); });
        ASSERT_EQ(error.GetCode(), row.code) << error.GetText();
        if (row.message)
        {
            EXPECT_NE(std::string(error.GetText()).find(row.message), std::string::npos)
                << error.GetText();
        }
        // Checked after failures as well: sets completed before the error must still be in the
        // block.
        ASSERT_EQ(block.GetCols(), int32_t(row.sets.size()));
        for (size_t i = 0; i < row.sets.size(); ++i)
            ExpectColumn(block, int32_t(i), row.sets[i], 0.0);
    }
}

// A stream is read up to its first data section and left behind it, so the next read takes what
// follows; a file gives the same as its text.
TEST(VhIT8Reader, StreamReadStopsBehindTheData)
{
    const std::string cmyk = "CMYK_C CMYK_M CMYK_Y CMYK_K";
    // Two complete charts stand one after the other, and each pass of the loop must get the one
    // that follows the current position of the stream.
    const std::string text = Chart(cmyk, "1 2 3 4") + Chart(cmyk, "5 6 7 8");
    VhBuffer stream(text.data(), uint32_t(text.size()));
    for (double first : {1.0, 5.0})
    {
        // Block and reader are new in each pass; only the stream carries over, so the position in
        // it is what leads to the second chart.
        VhMatrix block;
        IT8Format2MatrixReader reader(block, VhColorTypeCMYK, nullptr, true);
        ASSERT_EQ(VhErrorCodeOf([&] { reader.Read(stream); }), 0);
        ASSERT_EQ(block.GetCols(), 1);
        ExpectColumn(block, 0, {first, first + 1, first + 2, first + 3}, 0.0);
    }
    // The position is at the very end, so the line end behind the last END_DATA has been consumed
    // too.
    EXPECT_EQ(stream.Tell(), int64_t(text.size()));

    // The text read is the reference for the file read below. If the file is not installed, an
    // empty text gives an error code and the test stops at the next line.
    const ReadResult fogra = IT8ReaderReadText(VhReadTestFile(kFogra28), VhColorTypeLab);
    ASSERT_EQ(fogra.code, 0);
    VhMatrix block;
    VhDataBase keywords;
    IT8Format2MatrixReader reader(block, VhColorTypeLab, &keywords, false);
    ASSERT_EQ(VhErrorCodeOf([&] { reader.ReadFile(VhFileSpec(VhString(kFogra28))); }), 0);
    ASSERT_EQ(block.GetCols(), fogra.block.GetCols());
    EXPECT_EQ(block.GetCols(), 1485);
    // Values are compared exactly, since both ways parse the same bytes; the three rows are L, a
    // and b. The ASSERT stops at the first difference and so avoids thousands of messages.
    for (int32_t c = 0; c < block.GetCols(); ++c)
        for (int32_t r = 0; r < 3; ++r)
            ASSERT_EQ(block.Get(r, c), fogra.block.Get(r, c));
    EXPECT_EQ(FromVh(keywords.ToText()), FromVh(fogra.keywords.ToText()));
}
