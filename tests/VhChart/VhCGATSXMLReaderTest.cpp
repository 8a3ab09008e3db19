/*
 * Reads CGATS XML fixtures through VhColorChart and checks both halves of the result: number
 * blocks, each with a colour type, and text keywords. In a block the rows are channels and the
 * columns are samples. Values tied to a sample or a list entry are looked up as keywords with a
 * zero-based index after a slash, such as SAMPLE_ID/2 for the third sample. Small helpers build
 * the fixture path, list the block types and compare keywords. The later tests turn to miscounted,
 * broken, truncated and corrupted input, where a VhError is an accepted end.
 */
#include "VhColorChart.h"

#include "VhDebug.h"
#include "VhError.h"
#include "VhIT8TestTools.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace vhit8test;

namespace
{
// The folder comes from the VH_TEST_DATA_DIR macro, so the build has to define it. Nothing here
// checks that the file exists.
VhFileSpec CGATSXMLReaderFixture(const char* name)
{
    const std::filesystem::path path = std::filesystem::path(VH_TEST_DATA_DIR) / "cgatsxml" / name;
    return VhFileSpec(VhString(path.c_str()));
}

// Lists the types in block order, so one comparison covers the number of blocks, their types and
// their order. Tests assert on it first, because the GetBlock calls that follow rely on those
// blocks being there.
std::vector<VhColorType> CGATSXMLReaderTypesOf(const VhColorChart& chart)
{
    std::vector<VhColorType> types;
    for (int32_t i = 0; i < chart.GetBlockCount(); ++i)
        types.push_back(chart.GetBlock(i).GetType());
    return types;
}

struct Keyword
{
    // An expected value of "<missing>" means the keyword must be absent, because ExpectKeywords
    // passes that same text as the fallback to GetKeyword.
    const char* key;
    const char* value;
};

void ExpectKeywords(const VhColorChart& chart, const std::vector<Keyword>& keywords)
{
    // EXPECT rather than ASSERT lets the loop go on after a mismatch, so one run reports each
    // wrong keyword with its key.
    for (const Keyword& k : keywords)
        EXPECT_STREQ(chart.GetKeyword(k.key, "<missing>").CStr(), k.value) << k.key;
}
} // namespace

TEST(VhCGATSXMLReader, SampleIdsThenCMYKThenLab)
{
    VhColorChart chart;
    chart.ReadCGATSXMLFile(CGATSXMLReaderFixture("cmyk_lab.xml"));
    ASSERT_EQ(CGATSXMLReaderTypesOf(chart),
              (std::vector<VhColorType>{VhColorTypeCMYK, VhColorTypeLab}));
    EXPECT_EQ(chart.GetBlock(0).GetRows(), 4);
    EXPECT_EQ(chart.GetBlock(0).GetCols(), 3);
    // Row 1, column 2 is the second CMYK channel of the third sample.
    EXPECT_EQ(chart.GetBlock(0).Get(1, 2), 100);
    EXPECT_EQ(chart.GetBlock(1).Get(0, 0), 95.5);
    EXPECT_EQ(chart.GetBlock(1).Get(2, 0), 2.25);
    EXPECT_EQ(chart.GetBlock(1).Get(2, 1), -50);
    // The last sample of the three has index 2, in line with NUMBER_OF_SETS. NUMBER_OF_FIELDS is
    // 8, which fits one sample id, four CMYK channels and three Lab channels. A plain name and its
    // indexed form, such as PROCESSCOLOR_ID and PROCESSCOLOR_ID/2, are separate keywords with
    // separate values.
    ExpectKeywords(chart, {
                              {"SAMPLE_ID/0", "A1"},
                              {"SAMPLE_ID/2", "A3"},
                              {"CREATED", "2024-05-01"},
                              {"INSTRUMENTATION", "X-Rite, i1Pro, 123"},
                              {"KEYWORD/0", "MY_KEY"},
                              {"KEYWORD/0/Comment", "mine"},
                              {"KEYWORD/0/DataType", "<missing>"},
                              {"MY_KEY", "abc"},
                              {"DATA_FORMAT_IDENTIFIER/0", "second"},
                              {"SPOT_ID/1", "Orange"},
                              {"PROCESSCOLOR_ID", "4"},
                              {"PROCESSCOLOR_ID/2", "Magenta"},
                              {"COMPUTATIONAL_PARAMETER/0", "a, b, c"},
                              {"WEIGHTING_FUNCTION/0", "illuminant, D50"},
                              {"PROD_DATE", "2024:05"},
                              {"NUMBER_OF_FIELDS", "8"},
                              {"NUMBER_OF_SETS", "3"},
                          });
}

TEST(VhCGATSXMLReader, NamesStringsAndCase)
{
    VhColorChart chart;
    chart.ReadCGATSXMLFile(CGATSXMLReaderFixture("names_and_strings.xml"));
    ASSERT_EQ(CGATSXMLReaderTypesOf(chart), (std::vector<VhColorType>{VhColorTypeLab}));
    EXPECT_EQ(chart.GetBlock(0).Get(0, 1), 10);
    EXPECT_EQ(chart.GetBlock(0).Get(2, 1), 2);
    // STRING takes two indexes: the first chooses between the s and t values, the second the
    // position among them. Keyword lookup is case-sensitive, so sample_id/0 must not find
    // SAMPLE_ID/0.
    ExpectKeywords(chart, {
                              {"SAMPLE_ID/1", "2"},
                              {"SAMPLE_NAME/0", "white"},
                              {"SAMPLE_LOC/1", "A2"},
                              {"STRING/0/0", "s0"},
                              {"STRING/0/1", "s1"},
                              {"STRING/1/1", "t1"},
                              {"sample_id/0", "<missing>"},
                          });
}

TEST(VhCGATSXMLReader, MiscountedSetsAreNotedAndCorrected)
{
    // The log has to exist before the read, since the notes are issued while the file is being
    // read.
    ChannelLog log;
    VhColorChart chart;
    chart.ReadCGATSXMLFile(CGATSXMLReaderFixture("count_mismatch.xml"));
    ASSERT_EQ(CGATSXMLReaderTypesOf(chart), (std::vector<VhColorType>{VhColorTypeXYZ}));
    EXPECT_EQ(chart.GetBlock(0).GetCols(), 4);
    EXPECT_EQ(chart.GetBlock(0).Get(2, 3), 90);
    // After the read both keywords must agree with what was found: four sets match the four
    // columns of the block.
    ExpectKeywords(chart, {{"NUMBER_OF_SETS", "4"}, {"NUMBER_OF_FIELDS", "4"}});
    // The lines are joined into one string so that a search covers the whole log, and a failure
    // prints all of it.
    std::string all;
    for (const std::string& line : log.Lines())
        all += line + "|";
    EXPECT_NE(all.find("Something doesn't add up with the field count!"), std::string::npos) << all;
    EXPECT_NE(all.find("Something doesn't add up with the sets count"), std::string::npos) << all;
}

TEST(VhCGATSXMLReader, SpectralFieldsFrom380)
{
    VhColorChart chart;
    chart.ReadCGATSXMLFile(CGATSXMLReaderFixture("spectral.xml"));
    ASSERT_EQ(CGATSXMLReaderTypesOf(chart), (std::vector<VhColorType>{VhColorTypeRefl}));
    const VhMatrix block = chart.GetBlock(0);
    ASSERT_EQ(block.GetRows(), 36);
    // Percent stays percent: this reader does not normalise.
    EXPECT_EQ(block.Get(0, 0), 1);
    // The sample is a ramp that climbs 2.5 per row, so the last of 36 rows holds 1 + 35 * 2.5 =
    // 88.5. These values have exact binary forms, which allows the comparison without a tolerance.
    EXPECT_EQ(block.Get(35, 0), 1 + 35 * 2.5);
}

TEST(VhCGATSXMLReader, BrokenDocuments)
{
    VhColorChart chart;
    const VhError shortSet =
        VhErrorOf([&] { chart.ReadCGATSXMLFile(CGATSXMLReaderFixture("short_set.xml")); });
    EXPECT_EQ(shortSet.GetCode(), VhIndexError);
    // The failed read does not roll back: the sample id stored before the error can still be
    // looked up in the chart.
    EXPECT_STREQ(chart.GetKeyword("SAMPLE_ID/0", "").CStr(), "1");

    const VhFileSpec empty = CGATSXMLReaderFixture("empty.xml");
    const VhError error = VhErrorOf([&] { chart.ReadCGATSXMLFile(empty); });
    EXPECT_EQ(error.GetCode(), 10);
    // The message must contain the path, so that a user can tell which file failed.
    EXPECT_NE(std::string(error.GetText()).find(empty.GetPath().CStr()), std::string::npos)
        << error.GetText();
    // A document without content handed over directly gives VhFormatErr, not the code 10 of the
    // file read above.
    EXPECT_EQ(VhErrorCodeOf([&] { chart.ReadCGATSXML(VhXMLDocument()); }), VhFormatErr);
}

TEST(VhCGATSXMLReader, ReadFileByKindAndNonAsciiPath)
{
    const std::filesystem::path folder = VhTestFolder() / "Farbmeßdaten";
    std::filesystem::create_directories(folder);
    const std::filesystem::path copy = folder / "Prüfkeil.xml";
    // Overwriting lets the test run again when the copy from an earlier run is still in the
    // folder.
    std::filesystem::copy_file(CGATSXMLReaderFixture("cmyk_lab.xml").GetPath().CStr(), copy,
                               std::filesystem::copy_options::overwrite_existing);
    VhColorChart chart((VhFileSpec(VhString(copy.c_str()))));
    EXPECT_EQ(CGATSXMLReaderTypesOf(chart),
              (std::vector<VhColorType>{VhColorTypeCMYK, VhColorTypeLab}));

    // Through the text reader the document counts as CGATS XML as well.
    const std::string text = VhReadTestFile(copy);
    VhColorChart fromText(VhString(text.c_str()));
    EXPECT_EQ(CGATSXMLReaderTypesOf(fromText), CGATSXMLReaderTypesOf(chart));
}

// Every fixture cut short or with bytes flipped reads as text into valid blocks or ends in a
// VhError (the test build runs under AddressSanitizer and UndefinedBehaviorSanitizer).
TEST(VhCGATSXMLReader, TruncatedAndCorruptedDocuments)
{
    for (const char* name : {"cmyk_lab.xml", "names_and_strings.xml", "count_mismatch.xml",
                             "spectral.xml", "short_set.xml"})
    {
        SCOPED_TRACE(name);
        const std::string whole = VhReadTestFile(CGATSXMLReaderFixture(name).GetPath().CStr());
        std::vector<std::string> variants;
        // The cuts begin at length 0, so the empty text is tried too. The step of 37 spreads the
        // cuts over the document without trying each length.
        for (size_t cut = 0; cut < whole.size(); cut += 37)
            variants.push_back(whole.substr(0, cut));
        for (size_t at = 0; at < whole.size(); at += 53)
        {
            std::string flipped = whole;
            // XOR with a non-zero mask changes the byte whatever its value, so no variant equals
            // the original document.
            flipped[at] = char(flipped[at] ^ 0x5A);
            variants.push_back(flipped);
        }
        for (const std::string& text : variants)
        {
            // A fresh chart for each variant keeps blocks of an earlier read out of the check
            // below.
            VhColorChart chart;
            try
            {
                chart.ReadText(VhString(text.c_str()), 0);
            }
            catch (const VhError&)
            {
                // Only VhError counts as a proper refusal; an exception of another type leaves the
                // loop and fails the test.
                continue;
            }
            for (int32_t b = 0; b < chart.GetBlockCount(); ++b)
            {
                const VhMatrix block = chart.GetBlock(b);
                ASSERT_EQ(block.GetRows(), VhColorTypeChannels(block.GetType()));
            }
        }
    }
}
