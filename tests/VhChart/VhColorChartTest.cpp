/*
 * Builds small charts in memory and checks how a chart stores its blocks, picks one on request,
 * keeps keywords, and reads and writes text. A block is a matrix with one row per channel and one
 * column per patch, and its colour type says what the rows mean. Many tests make a chart with
 * ChartOf and compare its block types, order included, through ColorChartTypesOf. Expected
 * failures are caught by VhErrorCodeOf or VhErrorOf and compared by code. The reading tests build
 * CGATS text with It8 and hand it to ReadText, where the content or a given kind decides how it is
 * parsed.
 */
#include "VhColorChart.h"

#include "VhError.h"
#include "VhIT8Reader.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{
VhMatrix ColorChartBlock(VhColorType type, int32_t cols, double value = 0)
{
    VhMatrix m(VhColorTypeChannels(type), cols, type);
    m.Fill(value);
    return m;
}

std::vector<VhColorType> ColorChartTypesOf(const VhColorChart& chart)
{
    std::vector<VhColorType> types;
    for (int32_t i = 0; i < chart.GetBlockCount(); ++i)
        types.push_back(chart.GetBlock(i).GetType());
    return types;
}

VhColorChart ChartOf(const std::vector<VhColorType>& types, int32_t cols = 4)
{
    VhColorChart chart;
    for (VhColorType type : types)
        chart.AppendData(ColorChartBlock(type, cols));
    return chart;
}
} // namespace

TEST(VhColorChart, GuessRowLength)
{
    struct Row
    {
        int32_t patches;
        int32_t rowLength;
    };
    // The sign carries the direction: a positive length counts patches along a row, a negative one
    // down a column. 46 patches give -23, two full columns, and 55 give -19, three columns with
    // the last two short. 1617 give 33, which is 49 full rows, while 343 give 18 and leave a
    // single patch in the last row. Zero and negative counts still give a positive length, so a
    // caller can divide by it.
    const Row rows[] = {{46, -23},  {24, -8},   {36, -18},  {100, -25}, {101, -26}, {160, 10},
                        {343, 18},  {1485, 33}, {1617, 33}, {2, 1},     {0, 1},     {150, -25},
                        {2214, 27}, {55, -19},  {25, -25},  {-6, 2}};
    for (const Row& row : rows)
        EXPECT_EQ(VhGuessRowLength(row.patches), row.rowLength) << row.patches;
}

// A row length of 0 asks for the guess, a positive one counts along rows and a negative one down
// columns. The other side is rounded up: 10 patches in rows of 4 need 3 rows, and in columns of 3
// need 4 columns. A length above the patch count is cut to it, so 25 becomes 10.
TEST(VhColorChart, GridSizeAndPatchPosition)
{
    struct Row
    {
        const char* name;
        int32_t patches, rowLength, rows, cols;
    };
    const Row rows[] = {
        {"guessed columns", 46, 0, 23, 2},     {"rows of four", 10, 4, 3, 4},
        {"clamped to one row", 10, 25, 1, 10}, {"no patches", 0, 5, 0, 0},
        {"columns of three", 10, -3, 3, 4},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        int32_t r = -1;
        int32_t c = -1;
        VhChartGridSize(r, c, row.patches, row.rowLength);
        EXPECT_EQ(r, row.rows);
        EXPECT_EQ(c, row.cols);
    }
    int32_t row = -1;
    int32_t col = -1;
    // Length 0 means the guessed -23, so patches run down the columns: 24 = 1 * 23 + 1 is row 1 of
    // column 1. With rows of 4 below, 6 = 1 * 4 + 2 is row 1, column 2.
    VhPatchPosition(row, col, 24, 46, 0);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(col, 1);
    VhPatchPosition(row, col, 6, 10, 4);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(col, 2);
}

// A request is 0 for any block, a colour class or an exact type. For request 0 measured blocks win
// over device blocks, and remission wins over Lab even when it was appended later. The CIE class
// takes in remission too. No match gives a matrix of type 0 without columns, not an error.
TEST(VhColorChart, GetDataPrefersRemissionThenLab)
{
    struct Row
    {
        const char* name;
        std::vector<VhColorType> blocks;
        VhColorType request;
        VhColorType expected;
    };
    const Row rows[] = {
        {"remission over device", {VhColorTypeCMYK, VhColorTypeRefl}, 0, VhColorTypeRefl},
        {"Lab over device", {VhColorTypeCMYK, VhColorTypeLab}, 0, VhColorTypeLab},
        {"remission over Lab",
         {VhColorTypeCMYK, VhColorTypeLab, VhColorTypeRefl},
         VhColorClassCIE,
         VhColorTypeRefl},
        {"device alone", {VhColorTypeCMYK}, 0, VhColorTypeCMYK},
        {"nothing", {}, 0, 0},
        {"CIE class takes XYZ", {VhColorTypeCMYK, VhColorTypeXYZ}, VhColorClassCIE, VhColorTypeXYZ},
        {"device class", {VhColorTypeXYZ, VhColorTypeRGB}, VhColorClassDevice, VhColorTypeRGB},
        {"exact type",
         {VhColorTypeCMYK, VhColorTypeXYZ, VhColorTypeLab},
         VhColorTypeXYZ,
         VhColorTypeXYZ},
        {"missing type", {VhColorTypeCMYK}, VhColorTypeLab, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const VhColorChart chart = ChartOf(row.blocks);
        const VhMatrix data = chart.GetData(row.request);
        EXPECT_EQ(data.GetType(), row.expected);
        EXPECT_EQ(data.GetCols(), row.expected ? 4 : 0);
    }
    EXPECT_EQ(ChartOf({VhColorTypeCMYK, VhColorTypeXYZ}).FindDataType(VhColorClassCIE),
              VhColorTypeXYZ);
    EXPECT_EQ(ChartOf({}).FindDataType(0), 0);
}

// The flag of AddData decides what happens to the other blocks. With false a block of the same
// type is overwritten in its place and the rest stays. With true the blocks of the same class go
// first, so a new Lab block also drops XYZ and remission and ends up behind CMYK.
TEST(VhColorChart, AddDataReplacesOrOverwrites)
{
    VhColorChart chart =
        ChartOf({VhColorTypeCMYK, VhColorTypeXYZ, VhColorTypeLab, VhColorTypeRefl});
    chart.AddData(VhMatrix(3, 4, 0), true);
    EXPECT_EQ(ColorChartTypesOf(chart),
              (std::vector<VhColorType>{VhColorTypeCMYK, VhColorTypeXYZ, VhColorTypeLab,
                                        VhColorTypeRefl}));

    chart.GetKeywords().SetString("ChannelInfo0", "Cyan,XYZ,1 2 3");
    chart.AddData(ColorChartBlock(VhColorTypeLab, 4, 7), false);
    EXPECT_EQ(ColorChartTypesOf(chart),
              (std::vector<VhColorType>{VhColorTypeCMYK, VhColorTypeXYZ, VhColorTypeLab,
                                        VhColorTypeRefl}));
    EXPECT_EQ(chart.GetBlock(2).Get(0, 0), 7);
    EXPECT_STREQ(chart.GetKeyword("ChannelInfo0", "").CStr(), "Cyan,XYZ,1 2 3");

    chart.AddData(ColorChartBlock(VhColorTypeLab, 4, 9), true);
    EXPECT_EQ(ColorChartTypesOf(chart),
              (std::vector<VhColorType>{VhColorTypeCMYK, VhColorTypeLab}));
    EXPECT_EQ(chart.GetBlock(1).Get(0, 0), 9);

    // CMYK belongs to the device class, yet naming it as the first argument keeps its block. With
    // 0 there the class goes, as the CIE call below shows.
    chart.RemoveData(VhColorTypeCMYK, VhColorClassDevice);
    EXPECT_EQ(ColorChartTypesOf(chart),
              (std::vector<VhColorType>{VhColorTypeCMYK, VhColorTypeLab}));
    chart.RemoveData(0, VhColorClassCIE);
    EXPECT_EQ(ColorChartTypesOf(chart), (std::vector<VhColorType>{VhColorTypeCMYK}));
}

// A change to a copy must not show in the chart it came from: after AddData on the copy the
// original still reads 0 at the same place, and each has its own keyword value. Assignment then
// takes over the keywords of the copy.
TEST(VhColorChart, CopiesShareBlocksAndCopyKeywords)
{
    VhColorChart chart = ChartOf({VhColorTypeCMYK});
    chart.SetKeyword("ORIGINATOR", "me");
    VhColorChart copy(chart);
    copy.AddData(ColorChartBlock(VhColorTypeCMYK, 4, 1), false);
    copy.SetKeyword("ORIGINATOR", "you");
    EXPECT_EQ(chart.GetBlock(0).Get(0, 0), 0);
    EXPECT_STREQ(chart.GetKeyword("ORIGINATOR", "").CStr(), "me");
    chart = copy;
    EXPECT_STREQ(chart.GetKeyword("ORIGINATOR", "").CStr(), "you");
}

// The row length is kept in two keywords, VhORIENTATION and LGOROWLENGTH, and SetKeywordNumber on
// the first sets both. A value beyond the patch count is cut to it: 50 becomes 24 for 24 patches.
TEST(VhColorChart, LayoutKeywords)
{
    VhColorChart chart = ChartOf({VhColorTypeCMYK}, 24);
    chart.SetKeywordNumber("VhORIENTATION", 50);
    EXPECT_EQ(chart.GetKeywords().GetLong("VhORIENTATION", 0), 24);
    EXPECT_EQ(chart.GetKeywords().GetLong("LGOROWLENGTH", 0), 24);

    VhColorChart other;
    other.SetKeyword("lgorowlength", "12");
    EXPECT_EQ(other.GetKeywords().GetLong("lgorowlength", 0), 12);
    EXPECT_FALSE(other.GetKeywords().HasKey("VhORIENTATION"));
    EXPECT_EQ(other.GetRowLength(false), 0);

    VhColorChart guessed = ChartOf({VhColorTypeCMYK}, 46);
    // The call with false reports what is set and guesses nothing. It comes first because the call
    // with true stores its guess of -23 in the keywords.
    EXPECT_EQ(guessed.GetRowLength(false), 0);
    EXPECT_EQ(guessed.GetRowLength(true), -23);
    EXPECT_EQ(guessed.GetKeywords().GetLong("LGOROWLENGTH", 0), -23);

    // The first block fixes a layout set before it, clamped to its patch count.
    VhColorChart early;
    // There is no patch count to clamp to yet, so -40 waits for the first block. With 10 patches
    // it becomes -10: the size is cut, the column direction stays.
    early.SetKeywordNumber("VhORIENTATION", -40);
    early.AppendData(ColorChartBlock(VhColorTypeCMYK, 10));
    EXPECT_EQ(early.GetRowLength(false), -10);

    chart.SetKeywordNumberById(256, 5);
    EXPECT_FALSE(chart.GetKeywords().HasKey(VhGetChartKeywordName(256)));
    EXPECT_EQ(VhErrorCodeOf([&] { chart.GetKeywordById(259, ""); }), VhArgErr);
    EXPECT_EQ(VhErrorCodeOf([&] { VhGetChartKeywordName(0); }), VhArgErr);
    EXPECT_STREQ(VhGetChartKeywordName(15).CStr(), "MEASUREMENT_SOURCE");
    EXPECT_STREQ(VhSampleKey(5, 3).CStr(), ".CxF/SpotInk/SAMPLE_ID/3/Background");
    EXPECT_STREQ(VhSampleKey(6, 3).CStr(), "");
}

// The count is the number of patches kept, so with 10 the indices 0 to 9 stay and 10 and 11 go.
// Lookup and trimming both accept a null keyword base; trimming then does nothing.
TEST(VhColorChart, TrimSampleKeys)
{
    VhDataBase keywords;
    for (int32_t i = 0; i < 12; ++i)
        keywords.SetString(VhString::Format("SAMPLE_ID/%d", i), VhString::Format("A%d", i));
    keywords.SetString("SAMPLE_NAME/3", "x");
    VhTrimSampleKeys(&keywords, 10);
    EXPECT_STREQ(VhGetIndexedKeyword(&keywords, "SAMPLE_ID", 9).CStr(), "A9");
    EXPECT_FALSE(keywords.HasKey("SAMPLE_ID/10"));
    EXPECT_FALSE(keywords.HasKey("SAMPLE_ID/11"));
    EXPECT_STREQ(VhGetIndexedKeyword(&keywords, "SAMPLE_NAME", 3).CStr(), "x");
    EXPECT_STREQ(VhGetIndexedKeyword(nullptr, "SAMPLE_NAME", 3).CStr(), "");
    VhTrimSampleKeys(nullptr, 1);
}

// A channel is stored as one text of name, colour type and values under a key with a leading dot.
// Readers take the channel index and find the key with or without the dot.
TEST(VhColorChart, ChannelInfo)
{
    const VhVector cyan(3, VhColorTypeXYZ, 20.12, 27.3, 66.01);
    VhDataBase keywords;
    VhWriteChannelInfo(&keywords, 2, "Cyan", cyan, VhColorTypeCMYK, 1);
    EXPECT_STREQ(keywords.GetString(".ChannelInfo2", "").CStr(), "Cyan,XYZ,20.120000 27.300000 66.010000");
    EXPECT_FALSE(keywords.HasKey("ChannelInfo2"));
    EXPECT_STREQ(VhReadChannelName(&keywords, 2).CStr(), "Cyan");
    const VhVector back = VhReadChannelInfo(&keywords, 2);
    EXPECT_EQ(back.GetType(), VhColorTypeXYZ);
    ASSERT_EQ(back.GetSize(), 3);
    EXPECT_NEAR(back.Get(1), 27.3, 1e-5);

    // A type of six inks also stores the name under PROCESSCOLOR_ID, with the channel count and
    // the channel counted from 1: index 2 of 6 is 6/3. With 1 as the last argument an existing
    // name there stays and wins when read; with 3 the new name takes over. An empty name removes
    // both entries.
    VhDataBase ink;
    VhWriteChannelInfo(&ink, 2, "Cyan", cyan, VhColorTypeNCLR(6), 1);
    EXPECT_STREQ(ink.GetString("PROCESSCOLOR_ID/6/3", "").CStr(), "Cyan");
    VhDataBase named;
    named.SetString("PROCESSCOLOR_ID/6/3", "Turquoise");
    VhWriteChannelInfo(&named, 2, "Cyan", cyan, VhColorTypeNCLR(6), 1);
    EXPECT_STREQ(named.GetString("PROCESSCOLOR_ID/6/3", "").CStr(), "Turquoise");
    EXPECT_STREQ(VhReadChannelName(&named, 2).CStr(), "Turquoise");
    VhWriteChannelInfo(&named, 2, "Cyan", cyan, VhColorTypeNCLR(6), 3);
    EXPECT_STREQ(VhReadChannelName(&named, 2).CStr(), "Cyan");
    VhWriteChannelInfo(&named, 2, "", cyan, VhColorTypeNCLR(6), 1);
    EXPECT_FALSE(named.HasKey(".ChannelInfo2"));
    EXPECT_STREQ(named.GetString("PROCESSCOLOR_ID/6/3", "<gone>").CStr(), "<gone>");

    // Semicolons separate as well as commas, and blanks around the parts are dropped. Without a
    // name the entry yields no values, although three numbers follow.
    VhDataBase semicolons;
    semicolons.SetString("ChannelInfo0", " Black ; XYZ ; 1 2 3");
    EXPECT_STREQ(VhReadChannelName(&semicolons, 0).CStr(), "Black");
    EXPECT_EQ(VhReadChannelInfo(&semicolons, 0).GetSize(), 3);
    semicolons.SetString("ChannelInfo1", ",XYZ,1 2 3");
    EXPECT_EQ(VhReadChannelInfo(&semicolons, 1).GetSize(), 0);
    EXPECT_EQ(VhReadChannelInfo(nullptr, 1).GetSize(), 0);
    EXPECT_EQ(
        VhErrorCodeOf([] { VhWriteChannelInfo(nullptr, 0, "x", VhVector(), VhColorTypeCMYK, 0); }),
        VhArgErr);
}

TEST(VhColorChart, ChannelNamesFromFileNamesAndMeasurements)
{
    struct Row
    {
        const char* file;
        std::vector<const char*> names;
    };
    // Letters match in either case and are taken from the left until the channels run out, so
    // cmykrgb names six channels and its last b is unused. With fewer letters than channels the
    // remaining names stay empty.
    const Row rows[] = {
        {"Proof_CMYKOG.txt", {"Cyan", "Magenta", "Yellow", "Black", "Orange", "Green"}},
        {"cmykrgb.txt", {"Cyan", "Magenta", "Yellow", "Black", "Red", "Green"}},
        {"chart_CMY.txt", {"Cyan", "Magenta", "Yellow", "", "", ""}},
        {"sixink.txt", {"", "", "", "", "", ""}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.file);
        VhColorChart chart;
        chart.SetFileSpec(VhFileSpec(VhString("/tmp/") + row.file));
        chart.AppendData(ColorChartBlock(VhColorTypeNCLR(6), 5));
        for (int32_t i = 0; i < 6; ++i)
            EXPECT_STREQ(VhReadChannelName(&chart.GetKeywords(), i).CStr(), row.names[size_t(i)]);
    }

    // Measured primaries name the channels; the paper white adapts them to D50.
    VhMatrix device(4, 5, VhColorTypeCMYK);
    VhMatrix measured(3, 5, VhColorTypeLab);
    const double lab[5][3] = {{95, 0, -2}, {55, -37, -50}, {48, 74, -3}, {89, -5, 93}, {15, 0, 0}};
    // Patch 0 gets no ink and is the paper; patch p gets 100 of ink p - 1 alone, so each ink has
    // exactly one solid. The Lab rows above are in the same order.
    for (int32_t p = 1; p < 5; ++p)
        device(p - 1, p) = 100;
    for (int32_t p = 0; p < 5; ++p)
        for (int32_t c = 0; c < 3; ++c)
            measured(c, p) = lab[p][c];
    const VhColorChart chart(device, measured, nullptr);
    for (int32_t i = 0; i < 4; ++i)
    {
        EXPECT_FALSE(VhReadChannelName(&chart.GetKeywords(), i).IsEmpty()) << i;
        EXPECT_EQ(VhReadChannelInfo(&chart.GetKeywords(), i).GetType(), VhColorTypeXYZ) << i;
    }
    EXPECT_TRUE(chart.GetKeywords().HasKey(".ChannelInfo0"));
}

namespace
{
// Header and data must bring their own line ends, since the next keyword follows directly. The
// field count is the number of words separated by blanks; a list separated by commas counts as one
// field, which the CSV row below reads all the same.
std::string It8(const std::string& header, const std::string& fields, const std::string& data,
                int sets)
{
    int count = 0;
    for (size_t p = 0; p < fields.size(); ++p)
        if ((p == 0 || fields[p - 1] == ' ') && fields[p] != ' ') ++count;
    return "CGATS.17\n" + header + "NUMBER_OF_FIELDS " + std::to_string(count) +
           "\nBEGIN_DATA_FORMAT\n" + fields + "\nEND_DATA_FORMAT\nNUMBER_OF_SETS " +
           std::to_string(sets) + "\nBEGIN_DATA\n" + data + "END_DATA\n";
}

std::string ColorChartSpectralFields()
{
    std::string fields = "SAMPLE_ID";
    for (int32_t i = 0; i < 36; ++i)
        fields += " " + std::string(VhIT8FieldName(i, VhColorTypeRefl, 0).CStr());
    return fields;
}

std::string SpectralSet(double value)
{
    std::string line = "1";
    for (int32_t i = 0; i < 36; ++i)
        line += " " + std::to_string(value);
    return line + "\n";
}
} // namespace

// Kind 0 leaves the format to the content; 1, 21 and 23 stand for a text, a CSC and a CSV file.
// CSC names are still recognised in a text file, but not in a CSV file.
TEST(VhColorChart, ReadTextByContent)
{
    const std::string csc = "% Cyan;Magenta;Yellow;Black;L;a;b\n10;20;30;40;50;-10;20\n";
    const std::string cmyk = It8("", "SAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K", "1 10 20 30 40\n", 1);
    const std::string longHeader = "ORIGINATOR \"" + std::string(110, 'x') + "\"\n";
    const std::string lab = It8("", "SAMPLE_ID,LAB_L,LAB_A,LAB_B", "1,50,10,-10\n", 1);
    struct Row
    {
        const char* name;
        std::string text;
        int32_t kind;
        int32_t code;
        std::vector<VhColorType> types;
        double firstValue;
    };
    // Remission is taken as percent once it exceeds 5: 5.01 becomes 0.0501, while 5 stays 5.
    // Emission is left at 50. CSC names count near the start, so the 110 filler characters in
    // front of them leave the text to the IT8 reader, whereas an XML declaration counts wherever
    // it stands.
    const Row rows[] = {
        {"CSC text", csc, 0, 0, {VhColorTypeCMYK, VhColorTypeLab}, 10},
        {"CSC file", csc, 21, 0, {VhColorTypeCMYK, VhColorTypeLab}, 10},
        {"CSC names in a text file", csc, 1, 0, {VhColorTypeCMYK, VhColorTypeLab}, 10},
        {"CSC text in a CSV file is no CSC", csc, 23, VhFormatErr, {}, 0},
        {"IT8 text", cmyk, 0, 0, {VhColorTypeCMYK}, 10},
        {"CSC names after 100 characters",
         It8(longHeader + "DESCRIPTOR \"Cyan;Magenta;Yellow;Black\"\n",
             "SAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K", "1 10 20 30 40\n", 1),
         0,
         0,
         {VhColorTypeCMYK},
         10},
        {"XML declaration anywhere",
         It8("DESCRIPTOR \"<?xml\"\n", "SAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K", "1 10 20 30 40\n",
             1),
         0,
         VhFormatErr,
         {},
         0},
        {"CSV commas", lab, 23, 0, {VhColorTypeLab}, 50},
        {"remission in percent",
         It8("", ColorChartSpectralFields(), SpectralSet(50), 1),
         0,
         0,
         {VhColorTypeRefl},
         0.5},
        {"remission as fraction",
         It8("", ColorChartSpectralFields(), SpectralSet(0.5), 1),
         0,
         0,
         {VhColorTypeRefl},
         0.5},
        {"remission of at most 5 stays",
         It8("", ColorChartSpectralFields(), SpectralSet(5), 1),
         0,
         0,
         {VhColorTypeRefl},
         5},
        {"remission just above 5 is percent",
         It8("", ColorChartSpectralFields(), SpectralSet(5.01), 1),
         0,
         0,
         {VhColorTypeRefl},
         0.0501},
        {"emission never scaled",
         It8("ILLUMINATION_NAME \"Emission\"\n", ColorChartSpectralFields(), SpectralSet(50), 1),
         0,
         0,
         {VhColorTypeEmis},
         50},
        {"cut before any block", cmyk.substr(0, cmyk.find("1 10")), 0, VhFormatErr, {}, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhColorChart chart;
        const VhError error =
            VhErrorOf([&] { chart.ReadText(VhString(row.text.c_str()), row.kind); });
        EXPECT_EQ(error.GetCode(), row.code) << error.GetText();
        ASSERT_EQ(ColorChartTypesOf(chart), row.types);
        if (!row.types.empty())
        {
            EXPECT_NEAR(chart.GetBlock(0).Get(0, 0), row.firstValue, 1e-6);
        }
    }
}

// CxF3 text goes to the chart's CxF reader and not into the chart, so blocks and keywords are
// untouched. The root is recognised with and without the prefix.
TEST(VhColorChart, CxFRootLeavesTheChartAlone)
{
    for (const char* root : {"cc:CxF", "CxF"})
    {
        SCOPED_TRACE(root);
        VhColorChart chart = ChartOf({VhColorTypeCMYK});
        chart.SetKeyword("ORIGINATOR", "me");
        chart.ReadText(VhString("<?xml version=\"1.0\"?>\n<") + root + "><Object/></" + root + ">",
                       0);
        EXPECT_EQ(ColorChartTypesOf(chart), (std::vector<VhColorType>{VhColorTypeCMYK}));
        EXPECT_STREQ(chart.GetKeyword("ORIGINATOR", "").CStr(), "me");
        EXPECT_STREQ(chart.GetCxFReader().GetDocument().ToString().CStr(),
                     (std::string("<?xml version=\"1.0\"?>\n<") + root + ">\n    <Object/>\n</" +
                      root + ">\n")
                         .c_str());
    }
}

// Four blocks are refused with an error instead of being written in part. Two come back with
// types, order and patch count intact.
TEST(VhColorChart, WriteToStringLimitsBlocks)
{
    EXPECT_EQ(VhErrorCodeOf(
                  [] {
                      ChartOf({VhColorTypeCMYK, VhColorTypeXYZ, VhColorTypeLab, VhColorTypeRefl})
                          .WriteToString();
                  }),
              VhUndefProc);
    const VhColorChart chart = ChartOf({VhColorTypeCMYK, VhColorTypeLab}, 3);
    VhColorChart back;
    back.ReadText(chart.WriteToString(), 0);
    EXPECT_EQ(ColorChartTypesOf(back), (std::vector<VhColorType>{VhColorTypeCMYK, VhColorTypeLab}));
    EXPECT_EQ(back.GetBlock(1).GetCols(), 3);
}

// Without names or ids a patch is called Color plus its index from 0, so the third is Color2.
// Asking for device type 0 gives an empty device matrix, not an error.
TEST(VhColorChart, NamedColors)
{
    VhMatrix lab(3, 3, VhColorTypeLab);
    lab(0, 0) = 100;
    lab(0, 1) = 50;
    lab(1, 1) = 20;
    lab(0, 2) = 20;
    lab(2, 2) = -30;
    VhColorChart plain(VhMatrix(), lab, nullptr);
    VhMatrix device, pcs;
    VhRefArray<VhString> names;
    plain.GetNamedColors(0, VhColorTypeLab, device, pcs, names);
    EXPECT_EQ(device.GetCols(), 0);
    ASSERT_EQ(names.GetCount(), 3);
    EXPECT_STREQ(names.GetAt(2).CStr(), "Color2");
    EXPECT_TRUE(VhMatricesEqual(pcs, lab));

    // Names over ids over numbers; the device colour stands in for a missing measurement.
    VhColorChart chart;
    chart.SetSampleString(0, 0, "A1");
    VhRefArray<VhString> given;
    given.Append(VhString());
    given.Append(VhString("Deep_Red"));
    VhMatrix cmyk(4, 2, VhColorTypeCMYK);
    cmyk(3, 1) = 100;
    // One measurement for two patches: the second patch has 100 black and no Lab value, so its Lab
    // is worked out from the device colour and must be dark, below L 50. The empty first entry in
    // the name list lets the sample id A1 through.
    VhMatrix one(3, 1, VhColorTypeLab);
    one(0, 0) = 90;
    chart.AddNamedColors(cmyk, one, given);
    EXPECT_EQ(ColorChartTypesOf(chart),
              (std::vector<VhColorType>{VhColorTypeCMYK, VhColorTypeLab}));
    chart.GetNamedColors(VhColorTypeCMYK, VhColorTypeLab, device, pcs, names);
    EXPECT_STREQ(names.GetAt(0).CStr(), "A1");
    EXPECT_STREQ(names.GetAt(1).CStr(), "Deep_Red");
    EXPECT_EQ(pcs.Get(0, 0), 90);
    EXPECT_LT(pcs.Get(0, 1), 50);
    EXPECT_EQ(device.GetType(), VhColorTypeCMYK);

    // Through chart text and back, as the named-colour tag prints and parses itself.
    given.At(0) = "White";
    const VhString text = VhNamedColorsToText(cmyk, VhMatrix(3, 2, VhColorTypeLab), given);
    VhNamedColorsFromText(text, VhColorTypeCMYK, VhColorTypeLab, device, pcs, names);
    EXPECT_TRUE(VhMatricesEqual(device, cmyk));
    EXPECT_STREQ(names.GetAt(0).CStr(), "White");
    EXPECT_STREQ(names.GetAt(1).CStr(), "Deep_Red");
}

// Profiles, swatch files and patch images belong to the profiling front door, CSV and PSN are
// read only: the chart refuses them and writes nothing.
TEST(VhColorChart, KindsLeftToTheFrontDoor)
{
    const VhColorChart chart = ChartOf({VhColorTypeCMYK, VhColorTypeLab}, 2);
    struct FrontDoorRow
    {
        const char* file;
        bool read;
    };
    const FrontDoorRow rows[] = {
        {"named.icc", true},    {"swatches.aco", true}, {"patches.tif", false},
        {"patches.png", false}, {"chart.csv", false},   {"chart.psn", false},
    };
    for (const FrontDoorRow& row : rows)
    {
        SCOPED_TRACE(row.file);
        const std::filesystem::path file = VhTestFolder() / row.file;
        const VhFileSpec spec(VhString(file.c_str()));
        EXPECT_EQ(VhErrorCodeOf([&] { chart.WriteFile(spec); }), VhUndefProc);
        EXPECT_FALSE(std::filesystem::exists(file));
        if (!row.read) continue;
        // The file has to exist, so that the error comes from its kind and not from a failed open.
        VhWriteTestFile(file, "anything");
        VhColorChart target;
        EXPECT_EQ(VhErrorCodeOf([&] { target.ReadFile(spec); }), VhUndefProc);
    }
}
