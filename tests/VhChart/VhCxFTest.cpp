/*
 * Reads and writes CxF3 documents and checks the way there and back. A read collects the Objects
 * of a document and lists its colour specifications as choices; a caller picks one by its
 * description with SelectColorSpec, after which GetMatrices gives the blocks and GetKeywords the
 * conditions of that choice. The writer goes the other way and builds a document from blocks and
 * keywords. Its clock and program name are shared by the whole process, so tests that compare
 * dates set them through FixedClock. Small documents are built as strings, larger ones come from
 * the cxf test data folder.
 */
#include "VhColorChart.h"
#include "VhCxF.h"

#include "VhColors.h"
#include "VhError.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
fs::path CxFFixture(const char* name)
{
    return fs::path(VH_TEST_DATA_DIR) / "cxf" / name;
}

VhFileSpec SpecOf(const fs::path& path)
{
    return VhFileSpec(VhString(path.c_str()));
}

// The flag true makes a refused document raise an error instead of merely being reported, so the
// call can be wrapped in VhErrorCodeOf where a failure is expected. The reader comes back with its
// choices listed and none picked yet.
VhCxFReader CxFRead(const char* name)
{
    return VhCxFReader(SpecOf(CxFFixture(name)), true);
}

std::vector<VhColorType> CxFTypesOf(const VhRefArray<VhMatrix>& blocks)
{
    std::vector<VhColorType> types;
    for (int32_t i = 0; i < blocks.GetCount(); ++i)
        types.push_back(blocks.GetAt(i).GetType());
    return types;
}

// A choice is identified by the text of a small keyword base. Building the expected text through
// ToText gives it the same form as the reader's. A null argument leaves its key out, which is not
// the same as an empty value: the choices for spectra, for example, have no Illu entry at all.
VhString Description(const char* name, const char* illuminant, const char* text, const char* model)
{
    VhDataBase summary;
    summary.SetString("Name", name);
    if (illuminant) summary.SetString("Illu", illuminant);
    if (text) summary.SetString("Spec", text);
    if (model) summary.SetString("Model", model);
    return summary.ToText();
}

// The clock and program name of the committed document, put back when the test ends.
class FixedClock
{
public:
    // Each setter returns the function it replaces. It is kept here because clock and program name
    // are static in the writer, and without putting them back a later test would still get the
    // date of 2024.
    FixedClock()
        : m_Clock(VhCxFWriter::SetClock([] { return VhDateTime(2024, 5, 1, 12, 34, 56); })),
          m_Name(VhCxFWriter::SetProgramName([] { return VhString("Pelto3"); }))
    {
    }
    // As a destructor this also runs when a failed ASSERT leaves the test early.
    ~FixedClock()
    {
        VhCxFWriter::SetClock(m_Clock);
        VhCxFWriter::SetProgramName(m_Name);
    }

private:
    std::function<VhDateTime()> m_Clock;
    std::function<VhString()> m_Name;
};

// Values depend on channel r and patch c, so a shifted row or column shows. Patch 2 of a CMYK
// block is 25, 37.5, 50, 62.5 and of a Lab block 55, 0.375, 3.625; in a remission block it starts
// with 0.25 and ends with 0.60 at r = 35.
VhMatrix CxFBlock(VhColorType type, int32_t patches)
{
    const int32_t rows = VhColorTypeChannels(type);
    VhMatrix block(rows, patches, type);
    for (int32_t c = 0; c < patches; ++c)
        for (int32_t r = 0; r < rows; ++r)
            block(r, c) = type == VhColorTypeRefl  ? 0.05 + 0.01 * r + 0.1 * c
                          : type == VhColorTypeLab ? (r == 0 ? 95.0 - 20 * c : 3.25 * (r - 1.5) + c)
                                                   : 12.5 * (r + c);
    return block;
}

// CMYK, Lab and reflectance blocks of three patches and no keywords.
VhColorChart ThreeBlockChart()
{
    VhColorChart chart;
    chart.AppendData(CxFBlock(VhColorTypeCMYK, 3));
    chart.AppendData(CxFBlock(VhColorTypeLab, 3));
    chart.AppendData(CxFBlock(VhColorTypeRefl, 3));
    return chart;
}

// The fields and rows of the data section of an IT8/CGATS text as ArgyllCMS writes it.
struct Ti3
{
    std::vector<std::string> fields;
    std::vector<std::vector<std::string>> rows;
    // The index is the position in each row as well. -1 means no such field, so callers must check
    // it before they index.
    int Field(const std::string& name) const
    {
        for (size_t i = 0; i < fields.size(); ++i)
            if (fields[i] == name) return int(i);
        return -1;
    }
};

// State 0 is outside, 1 inside the field list and 2 inside the data. The keywords are compared as
// prefixes, so BEGIN_DATA_FORMAT must be tested before BEGIN_DATA, with which it starts; the other
// way round the field names would be taken for data. Field names may spread over several lines,
// while each data line is one row. A file that cannot be opened gives empty lists.
Ti3 ReadTi3(const fs::path& path)
{
    Ti3 ti3;
    std::ifstream in(path);
    std::string line;
    int state = 0;
    while (std::getline(in, line))
    {
        std::istringstream words(line);
        std::string word;
        if (line.rfind("BEGIN_DATA_FORMAT", 0) == 0)
            state = 1;
        else if (line.rfind("END_DATA_FORMAT", 0) == 0)
            state = 0;
        else if (line.rfind("BEGIN_DATA", 0) == 0)
            state = 2;
        else if (line.rfind("END_DATA", 0) == 0)
            state = 0;
        else if (state == 1)
            while (words >> word)
                ti3.fields.push_back(word);
        else if (state == 2)
        {
            std::vector<std::string> row;
            while (words >> word)
                row.push_back(word);
            if (!row.empty()) ti3.rows.push_back(row);
        }
    }
    return ti3;
}

// The last character is dropped together with the first, so a text that starts with a quote is
// expected to end with one. The length check leaves a lone quote as it is.
std::string Unquoted(const std::string& text)
{
    return text.size() >= 2 && text.front() == '"' ? text.substr(1, text.size() - 2) : text;
}
} // namespace

TEST(VhCxFWriter, ChartPrintsAsTheCommittedDocument)
{
    // The document holds dates and the program name, so equality byte by byte needs the fixed
    // clock. The file on disk must match the text in memory, and the conditions the writer fills
    // in must not find their way back into the chart, whose keywords stay at zero entries.
    const FixedClock clock;
    const VhColorChart chart = ThreeBlockChart();
    const std::string expected = VhReadTestFile(CxFFixture("written_cmyk_lab_refl.cxf"));
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(std::string(chart.ToCxFDocument().ToString().CStr()), expected);

    const fs::path file = VhTestFolder() / "written.cxf";
    chart.WriteFile(SpecOf(file));
    EXPECT_EQ(VhReadTestFile(file), expected);
    // Writing changes nothing in the chart.
    EXPECT_EQ(chart.GetKeywords().GetCount(), 0);
    EXPECT_EQ(chart.GetBlock(0).GetType(), VhColorTypeCMYK);
}

// An outside check of the format: the ArgyllCMS tool cxf2ti3 turns the written file into CGATS
// text, and its numbers are compared with the blocks they came from. Without the tool on the
// search path the test is skipped, not failed.
TEST(VhCxFWriter, ArgyllReadsTheWrittenFile)
{
    if (VhRunCommand("command -v cxf2ti3").status != 0) GTEST_SKIP() << "ArgyllCMS not installed";
    const FixedClock clock;
    const VhColorChart chart = ThreeBlockChart();
    const fs::path folder = VhTestFolder();
    chart.WriteFile(SpecOf(folder / "chart.cxf"));
    const VhCommandResult run = VhRunCommand(
        "cxf2ti3 " + VhQuoted(folder / "chart.cxf") + " " + VhQuoted(folder / "chart"), true);
    ASSERT_EQ(run.status, 0) << run.output;
    const Ti3 ti3 = ReadTi3(folder / "chart.ti3");
    ASSERT_EQ(ti3.rows.size(), 3u);
    const VhMatrix cmyk = CxFBlock(VhColorTypeCMYK, 3);
    const VhMatrix lab = CxFBlock(VhColorTypeLab, 3);
    const VhMatrix refl = CxFBlock(VhColorTypeRefl, 3);
    // A null field stands for a spectral column, whose name is made from its row below. The scale
    // converts the chart's unit to that of the text, and the tolerance is given in the chart's
    // unit, so it is scaled too.
    struct Column
    {
        const char* field;
        const VhMatrix* block;
        int32_t row;
        double scale;
        double tolerance;
    };
    std::vector<Column> columns = {
        {"CMYK_C", &cmyk, 0, 1, 0.05}, {"CMYK_M", &cmyk, 1, 1, 0.05}, {"CMYK_Y", &cmyk, 2, 1, 0.05},
        {"CMYK_K", &cmyk, 3, 1, 0.05}, {"LAB_L", &lab, 0, 1, 0.05},   {"LAB_A", &lab, 1, 1, 0.05},
        {"LAB_B", &lab, 2, 1, 0.05},
    };
    // 36 columns from 380 to 730 nm. The chart holds remission as a fraction and ArgyllCMS prints
    // percent, so 0.05 is expected as 5 within 0.01.
    for (int32_t nm = 380; nm <= 730; nm += 10)
        columns.push_back({nullptr, &refl, (nm - 380) / 10, 100, 1e-4});
    for (size_t p = 0; p < ti3.rows.size(); ++p)
    {
        SCOPED_TRACE(p);
        // ArgyllCMS keeps the Object names as sample locations.
        const int name = ti3.Field("SAMPLE_LOC");
        ASSERT_GE(name, 0);
        // The chart has no sample names, so its Objects are named by patch number from 1.
        EXPECT_EQ(Unquoted(ti3.rows[p][size_t(name)]), std::to_string(p + 1));
        for (const Column& column : columns)
        {
            const std::string field = column.field
                                          ? std::string(column.field)
                                          : "SPEC_" + std::to_string(380 + 10 * column.row);
            SCOPED_TRACE(field);
            const int at = ti3.Field(field);
            ASSERT_GE(at, 0);
            EXPECT_NEAR(std::stod(ti3.rows[p][size_t(at)]),
                        column.block->Get(column.row, int32_t(p)) * column.scale,
                        column.tolerance * column.scale);
        }
    }
}

// Version 3.0 and a root without a version pass; 2.1 and 4.0 are refused alike. The wording tells
// whether the input was a file or a document in memory, so each refusal by content is tried both
// ways. A null text compares the code alone.
TEST(VhCxFReader, VersionsAndValidity)
{
    struct Row
    {
        const char* name;
        const char* file;
        bool fromMemory;
        int32_t code;
        const char* text;
    };
    const Row rows[] = {
        {"3.0", "version_30.cxf", false, 0, ""},
        {"no version, no prefix", "unprefixed.cxf", false, 0, ""},
        {"2.1 from a file", "version_21.cxf", false, VhFormatErr,
         "The file loaded is in a former version of the CxF format. Only CxF version > 3 "
         "supported"},
        {"4.0 from a file", "version_40.cxf", false, VhFormatErr,
         "The file loaded is in a former version of the CxF format. Only CxF version > 3 "
         "supported"},
        {"2.1 from memory", "version_21.cxf", true, VhFormatErr,
         "The data provided is in a former version of the CxF format. Only CxF version > 3 "
         "supported!"},
        {"4.0 from memory", "version_40.cxf", true, VhFormatErr,
         "The data provided is in a former version of the CxF format. Only CxF version > 3 "
         "supported!"},
        {"no root from a file", "make_cxf_fixtures.py", false, VhFormatErr,
         "The file loaded is not a valid CxF3 file!"},
        {"no root from memory", "make_cxf_fixtures.py", true, VhFormatErr,
         "The data provided is not in a valid CxF3 format!"},
        {"missing file", "missing.cxf", false, VhFileNotOpen, nullptr},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhCxFReader reader;
        const VhError error = VhErrorOf(
            [&]
            {
                // ReadFile loads the document itself; from memory it is loaded first and handed to
                // ReadDocument, which words its refusals differently.
                if (!row.fromMemory) return reader.ReadFile(SpecOf(CxFFixture(row.file)), true);
                VhXMLDocument document;
                document.LoadFile(VhString(CxFFixture(row.file).c_str()));
                reader.ReadDocument(document, true);
            });
        EXPECT_EQ(error.GetCode(), row.code);
        if (row.text)
        {
            EXPECT_STREQ(error.GetText(), row.text);
        }
        if (row.code != 0)
        {
            // A refused document must not leave some of its keywords behind.
            EXPECT_EQ(reader.GetKeywords().GetCount(), 0);
            // Without the flag the check only answers.
            EXPECT_FALSE(reader.CheckDocument(false));
        }
    }
}

// When the root has no prefix, the names below it are looked up without one too. The description
// keeps D50 here, since Lab values depend on an illuminant, unlike spectra.
TEST(VhCxFReader, UnprefixedRootReadsUnprefixedNames)
{
    VhCxFReader reader = CxFRead("unprefixed.cxf");
    EXPECT_STREQ(reader.GetKeywords().GetString("FILE_DESCRIPTOR", "").CStr(), "unprefixed");
    ASSERT_EQ(reader.GetColorSpecCount(), 1);
    EXPECT_EQ(reader.GetColorSpecDescription(0), Description("M1", "D50", "Daylight", nullptr));
    reader.SelectColorSpec(reader.GetColorSpecDescription(0));
    const VhRefArray<VhMatrix> blocks = reader.GetMatrices();
    ASSERT_EQ(CxFTypesOf(blocks), (std::vector<VhColorType>{VhColorTypeLab}));
    EXPECT_EQ(blocks.GetAt(0).Get(2, 0), -10);
    EXPECT_STREQ(reader.GetKeywords().GetString("SAMPLE_NAME/0", "").CStr(), "A1");
    EXPECT_STREQ(reader.GetKeywords().GetString("MEASUREMENT_SOURCE", "").CStr(), "daylight");
}

// The document holds measurements under two conditions, M0 and M2. Choosing one replaces blocks,
// sample keys and condition keywords together, so each choice is checked in full, including what a
// writer would make of it.
TEST(VhCxFReader, TwoConditionsGiveTwoChoices)
{
    VhCxFReader reader = CxFRead("two_conditions.cxf");
    // Spectra carry no illuminant, so neither choice names one.
    const VhString m0 = Description("M0", nullptr, "Incandescent", "i1Pro");
    const VhString m2 = Description("M2", nullptr, "UV excluded", "i1Pro");
    ASSERT_EQ(reader.GetColorSpecCount(), 2);
    EXPECT_EQ(reader.GetColorSpecDescription(0), m0);
    EXPECT_EQ(reader.GetColorSpecDescription(1), m2);
    // The list is itself a keyword base in text form, with the file name and the index of the
    // choice as key.
    VhDataBase list;
    list.ReadFromText(reader.GetColorSpecList());
    EXPECT_EQ(list.GetString("two_conditions.cxf/0", ""), m0);
    EXPECT_EQ(list.GetString("two_conditions.cxf/1", ""), m2);

    // A reference into the reader: each later SelectColorSpec changes what it shows, and the
    // checks in and after the loop rely on that.
    const VhDataBase& keywords = reader.GetKeywords();
    struct Keyword
    {
        const char* key;
        const char* value;
    };
    // Compared before a choice is made. The condition keywords then match M2, the second
    // specification: source uvexcluded and filter uv.
    const Keyword read[] = {
        {"ORIGINATOR", "Fixture writer"},
        {"CREATED", "2024-05-01T10:00:00"},
        {"FILE_DESCRIPTOR", "Two conditions"},
        {".CxF/FileInformation/Tags/Press", "Sheetfed"},
        {"WEIGHTING_FUNCTION", "ILLUMINANT, D50; OBSERVER, 2_Degree"},
        {"MEASUREMENT_GEOMETRY", "45/0"},
        {"INSTRUMENTATION", "X-Rite, i1Pro"},
        {"FILTER", "uv"},
        {"MEASUREMENT_SOURCE", "uvexcluded"},
        {".CxF/ColorSpec/1/Id", "M2"},
        {".CxF/ColorSpec/1/MeasurementSpec/Device/DeviceFilter", "Filter_UVExcluded"},
    };
    for (const Keyword& k : read)
        EXPECT_STREQ(keywords.GetString(k.key, "<missing>").CStr(), k.value) << k.key;

    struct Choice
    {
        const char* name;
        VhString description;
        double firstSpectral;
        const char* illumination;
        int32_t spectra;
        const char* source;
        const char* filter;
        const char* weighting;
    };
    // M0 has four spectra and M2 three, while both share three device columns. Null means the
    // keyword must be gone: the filter uv, there since the read, has to go for M0, and the
    // weighting function of M0 has to go for M2. M0 must come first, because its fourth Object and
    // its dates are what the checks after the loop expect M2 to have cleared.
    const Choice choices[] = {
        {"M0", m0, 0.1, "M0_Incandescent", 4, "incandescent", nullptr,
         "ILLUMINANT, D50; OBSERVER, 2_Degree"},
        {"M2", m2, 0.2, "M2_UVExcluded", 3, "uvexcluded", "uv", nullptr},
    };
    for (const Choice& choice : choices)
    {
        SCOPED_TRACE(choice.name);
        reader.SelectColorSpec(choice.description);
        const VhRefArray<VhMatrix> blocks = reader.GetMatrices();
        // Spectra before Lab before XYZ; the device block last.
        ASSERT_EQ(CxFTypesOf(blocks), (std::vector<VhColorType>{VhColorTypeRefl, VhColorTypeCMYK}));
        EXPECT_EQ(blocks.GetAt(0).GetCols(), choice.spectra);
        EXPECT_EQ(blocks.GetAt(1).GetCols(), 3);
        EXPECT_NEAR(blocks.GetAt(0).Get(0, 0), choice.firstSpectral, 1e-6);
        // Row 35 is 730 nm and column 2 the third patch: 0.1 + 0.2 + 0.35 gives 0.65 for M0, and
        // 0.75 is expected for M2.
        EXPECT_NEAR(blocks.GetAt(0).Get(35, 2), choice.firstSpectral + 0.2 + 0.35, 1e-6);
        EXPECT_EQ(blocks.GetAt(1).Get(0, 2), 20);
        EXPECT_STREQ(keywords.GetString("SAMPLE_NAME/2", "").CStr(), "Patch 3");
        EXPECT_STREQ(keywords.GetString("SAMPLE_ID/0", "").CStr(), "P1");
        EXPECT_STREQ(keywords.GetString(".CxF/Objects/1/CreationDate", "").CStr(),
                     "2024-05-01T10:01:00");
        EXPECT_STREQ(keywords
                         .GetString(".CxF/ColorSpec/Current/MeasurementSpec/Device/"
                                    "DeviceIllumination",
                                    "")
                         .CStr(),
                     choice.illumination);
        EXPECT_STREQ(keywords
                         .GetString(".CxF/ColorSpec/Current/MeasurementSpec/GeometryChoice/"
                                    "SingleAngle/IlluminationAngle",
                                    "")
                         .CStr(),
                     "45");
        // The measuring conditions are those of the choice, and so is what a writer makes of
        // them; the instrument read stays.
        struct Condition
        {
            const char* key;
            const char* value;
        };
        for (const Condition& c :
             {Condition{"MEASUREMENT_SOURCE", choice.source}, Condition{"FILTER", choice.filter},
              Condition{"WEIGHTING_FUNCTION", choice.weighting},
              Condition{"INSTRUMENTATION", "X-Rite, i1Pro"}})
        {
            SCOPED_TRACE(c.key);
            if (c.value)
                EXPECT_STREQ(keywords.GetString(c.key, "").CStr(), c.value);
            else
                EXPECT_FALSE(keywords.HasKey(c.key));
        }
        // The writer gets the reader's blocks and keywords unchanged. Its specification must carry
        // the Id and the illumination of the chosen condition, so a document written from one
        // choice does not name the other.
        const VhCxFWriter writer(blocks, keywords);
        const VhDataBase* spec = writer.GetColorSpec();
        EXPECT_STREQ(spec->GetString("Id", "").CStr(), choice.name);
        EXPECT_STREQ(spec->GetString("MeasurementSpec/Device/Manufacturer", "").CStr(), "X-Rite");
        EXPECT_STREQ(spec->GetString("MeasurementSpec/Device/Model", "").CStr(), "i1Pro");
        EXPECT_STREQ(spec->GetString("MeasurementSpec/Device/DeviceIllumination", "").CStr(),
                     choice.illumination);
    }
    // Nothing of the first choice stays: its fourth Object and the measuring dates of its
    // spectra.
    EXPECT_FALSE(keywords.HasKey("SAMPLE_NAME/3"));
    EXPECT_FALSE(keywords.HasKey("SAMPLE_ID/3"));
    EXPECT_FALSE(keywords.HasKey(".CxF/Objects/3"));
    EXPECT_FALSE(keywords.HasKey(".CxF/Objects/0/cc:ReflectanceSpectrum/Attributes/MeasureDate"));
    // Going back to M0 brings its measuring dates back, so choosing M2 did not discard what the
    // read had collected for M0.
    reader.SelectColorSpec(m0);
    EXPECT_STREQ(
        keywords.GetString(".CxF/Objects/2/cc:ReflectanceSpectrum/Attributes/MeasureDate", "")
            .CStr(),
        "2024-05-01T11:02:00");

    const VhError unknown = VhErrorOf([&] { reader.SelectColorSpec("Name = M3"); });
    EXPECT_EQ(unknown.GetCode(), VhArgErr);
    EXPECT_STREQ(unknown.GetText(), "Color specification does not exist");
    // An unknown description leaves the last choice in place, and its two blocks are still there.
    EXPECT_EQ(reader.GetMatrices().GetCount(), 2);
}

TEST(VhCxFReader, LabBeforeOtherCIEAndDeviceOnlyObjects)
{
    // Blocks count their columns independently. Two patches have both Lab and XYZ values and one
    // Object has a device value alone, so the CMYK block has a single column, and column 0 there
    // is not the patch of column 0 in the Lab block.
    VhCxFReader reader = CxFRead("xyz_lab.cxf");
    ASSERT_EQ(reader.GetColorSpecCount(), 1);
    reader.SelectColorSpec(reader.GetColorSpecDescription(0));
    const VhRefArray<VhMatrix> blocks = reader.GetMatrices();
    // Lab first; the XYZ values of the same patches beside it.
    ASSERT_EQ(CxFTypesOf(blocks), (std::vector<VhColorType>{VhColorTypeLab, VhColorTypeXYZ,
                                                             VhColorTypeCMYK}));
    EXPECT_EQ(blocks.GetAt(0).GetCols(), 2);
    EXPECT_EQ(blocks.GetAt(0).Get(0, 1), 51);
    EXPECT_EQ(blocks.GetAt(1).GetCols(), 2);
    EXPECT_EQ(blocks.GetAt(1).Get(0, 1), 21);
    EXPECT_EQ(blocks.GetAt(2).GetCols(), 1);
    EXPECT_EQ(blocks.GetAt(2).Get(3, 0), 100);
    // The Object with only a device value takes its keys from the device column.
    const VhDataBase& keywords = reader.GetKeywords();
    EXPECT_STREQ(keywords.GetString("SAMPLE_ID/0", "").CStr(), "D");
    EXPECT_STREQ(keywords.GetString("SAMPLE_NAME/0", "").CStr(), "1");
    EXPECT_STREQ(keywords.GetString("SAMPLE_NAME/1", "").CStr(), "2");
}

// A spectral block has 36 rows from 380 to 730 nm in steps of 10, so the row is (nm - 380) / 10:
// numbers from 400 nm begin at row 2, and 700 nm is row 32. Each column is a spectrum with another
// start or count.
TEST(VhCxFReader, SpectraOnOtherGrids)
{
    VhCxFReader reader = CxFRead("spectral_grids.cxf");
    reader.SelectColorSpec(reader.GetColorSpecDescription(0));
    const VhRefArray<VhMatrix> blocks = reader.GetMatrices();
    ASSERT_EQ(CxFTypesOf(blocks), (std::vector<VhColorType>{VhColorTypeRefl}));
    const VhMatrix& m = blocks.GetAt(0);
    ASSERT_EQ(m.GetCols(), 7);
    struct Row
    {
        const char* name;
        int32_t column;
        int32_t index;
        double value;
    };
    const Row rows[] = {
        // 31 numbers 0.10, 0.12 ... 0.70 from 400 nm: placed at 2 to 32, extended linearly
        // below and held at the largest number above.
        {"400 nm start", 0, 2, 0.10},
        {"400 nm last", 0, 32, 0.70},
        {"below, one step", 0, 1, 0.08},
        {"below, two steps", 0, 0, 0.06},
        {"above, clipped to the largest", 0, 33, 0.70},
        {"above, end", 0, 35, 0.70},
        // 36 numbers are taken as they stand whatever the start.
        {"36 from 400 nm, first", 1, 0, 0.30},
        {"36 from 400 nm, last", 1, 35, 0.65},
        // One number stands for the whole spectrum.
        {"one number", 2, 0, 0.5},
        {"one number, end", 2, 35, 0.5},
        // From 360 nm the first two numbers lie below the grid.
        {"360 nm, 380 nm", 3, 0, 0.04},
        {"360 nm, 680 nm", 3, 30, 0.64},
        {"360 nm, 730 nm clipped", 3, 35, 0.64},
        // One number short of the grid: the last is extended; one more is left out.
        {"35 from 380 nm, 720 nm", 4, 34, 0.44},
        {"35 from 380 nm, 730 nm held at the largest", 4, 35, 0.44},
        {"37 from 380 nm, 730 nm", 5, 35, 0.45},
        // Only the first of three numbers from 730 nm lies on the grid.
        {"730 nm, 380 nm", 6, 0, 0.7},
        {"730 nm, 730 nm", 6, 35, 0.7},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(m.Get(row.index, row.column), row.value, 1e-6);
    }

    struct Failure
    {
        const char* name;
        const char* file;
    };
    // Spectra that cannot be placed on the grid end the read itself, so CxFRead raises the error
    // before there is a choice to select. 31 numbers need a start wavelength because their count
    // does not match the grid.
    for (const Failure& failure : {Failure{"no numbers", "spectral_empty.cxf"},
                                   Failure{"31 numbers without a start", "spectral_no_start.cxf"},
                                   Failure{"all beyond 730 nm", "spectral_beyond.cxf"}})
    {
        SCOPED_TRACE(failure.name);
        EXPECT_EQ(VhErrorCodeOf([&] { CxFRead(failure.file); }), VhDimMismatch);
    }
}

TEST(VhCxFReader, SixColoursCommentsAndCustomResources)
{
    // Four process inks and two spot colours become one device value of six channels, with the
    // spots at index 4 and 5. The ink names go to the ChannelInfo keywords under the same indices.
    VhCxFReader reader = CxFRead("plusn_comment_custom.cxf");
    const VhDataBase& keywords = reader.GetKeywords();
    const char* const inks[] = {"Cyan", "Magenta", "Yellow", "Black", "Orange", "Green"};
    for (int32_t k = 0; k < 6; ++k)
        EXPECT_STREQ(keywords.GetString(VhString::Format("ChannelInfo%d", k), "").CStr(), inks[k]);
    const std::vector<VhCxFObject>& objects = reader.GetObjects();
    ASSERT_EQ(objects.size(), 2u);
    ASSERT_EQ(objects[0].deviceValues.size(), 1u);
    const VhVector& six = objects[0].deviceValues[0].values;
    EXPECT_EQ(six.GetType(), VhColorTypeNCLR(6));
    ASSERT_EQ(six.GetSize(), 6);
    EXPECT_EQ(six.Get(4), 50);
    EXPECT_EQ(six.Get(5), 60);
    // A Lab value led by a comment is empty and has no type.
    ASSERT_EQ(objects[1].colorValues.size(), 1u);
    EXPECT_EQ(objects[1].colorValues[0].values.GetSize(), 0);
    EXPECT_EQ(objects[1].colorValues[0].values.GetType(), 0);

    struct Keyword
    {
        const char* key;
        const char* value;
    };
    // A generic custom resource is kept as a tree of keys: __CrcTagName holds the element name,
    // Attributes its attributes and a number each child, with the text as the value of the entry
    // itself. So CustomResources/0/0 is the b element inside a, and its value is t.
    const Keyword read[] = {
        {".CxF/SpotInk/Substrate", "Paper"},
        {".CxF/SpotInk/Name", "Orange"},
        {".CxF/SpotInk/six/Background", "Substrate"},
        {".CxF/SpotInk/comment/Background", "Process_Black"},
        {".CxF/SpotInk/comment/TintLevel", "100"},
        // CxFRead after the spot ink, the generic resource is kept too.
        {".CxF/CustomResources/0/__CrcTagName", "a"},
        {".CxF/CustomResources/0/Attributes/x", "1"},
        {".CxF/CustomResources/0/0/__CrcTagName", "b"},
        {".CxF/CustomResources/0/0", "t"},
    };
    for (const Keyword& k : read)
        EXPECT_STREQ(keywords.GetString(k.key, "<missing>").CStr(), k.value) << k.key;

    // Written back, the generic resource is the same element.
    reader.SelectColorSpec(reader.GetColorSpecDescription(0));
    const FixedClock clock;
    // No blocks are given: the resources are written from the keywords alone.
    VhCxFWriter writer(VhRefArray<VhMatrix>(), keywords);
    const std::string text = writer.GetDocument().ToString().CStr();
    EXPECT_NE(text.find("        <a x=\"1\">\n            <b>t</b>\n        </a>\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("<sic:Measurement TintLevel=\"100\" ObjectRef=\"six\"/>"),
              std::string::npos)
        << text;
}

TEST(VhCxFReader, ASecondReadLeavesNothingOfTheFirst)
{
    VhCxFReader reader = CxFRead("two_conditions.cxf");
    reader.SelectColorSpec(reader.GetColorSpecDescription(0));
    // The first document left objects, choices, blocks and many keywords. The second has a single
    // keyword and no Objects, so whatever else is found afterwards would be left over from the
    // first read.
    reader.ReadFile(SpecOf(CxFFixture("version_30.cxf")), true);
    EXPECT_EQ(reader.GetColorSpecCount(), 0);
    EXPECT_FALSE(reader.HasObjects());
    EXPECT_EQ(reader.GetMatrices().GetCount(), 0);
    EXPECT_TRUE(reader.GetColorSpecList().IsEmpty());
    const VhDataBase& keywords = reader.GetKeywords();
    ASSERT_EQ(keywords.GetCount(), 1);
    EXPECT_STREQ(keywords.GetString("ORIGINATOR", "").CStr(), "v3.0");
}

// The writer turns free keyword text into the fixed values of CxF3. Rows without blocks show that
// keywords alone are enough; blocks matter for the measurement type, which is a spectrum when
// there is a remission block.
TEST(VhCxFWriter, MeasurementConditionsFromKeywords)
{
    struct Entry
    {
        const char* key;
        const char* value; // nullptr: no such entry
    };
    struct Row
    {
        const char* name;
        std::vector<std::pair<const char*, const char*>> keywords;
        std::vector<VhColorType> blocks;
        std::vector<Entry> expected;
    };
    const char* const illuminant = "TristimulusSpec/Illuminant";
    const char* const observer = "TristimulusSpec/Observer";
    const char* const method = "TristimulusSpec/Method";
    const char* const type = "MeasurementSpec/MeasurementType";
    const char* const configuration =
        "MeasurementSpec/GeometryChoice/SingleAngle/SingleAngleConfiguration";
    const char* const illumination = "MeasurementSpec/GeometryChoice/SingleAngle/IlluminationAngle";
    const char* const angle = "MeasurementSpec/GeometryChoice/SingleAngle/MeasurementAngle";
    const char* const sphere = "MeasurementSpec/GeometryChoice/SphereGeometry";
    const char* const light = "MeasurementSpec/Device/DeviceIllumination";
    const char* const filter = "MeasurementSpec/Device/DeviceFilter";
    const char* const polarization = "MeasurementSpec/Device/DevicePolarization";
    // Without keywords the condition is M0, measured at 45/0. A geometry gives the illumination
    // angle before the measurement angle, so 0/45 means 0 and 45. A weighting function that names
    // just one of illuminant and observer still writes both, the other one empty. A polarization
    // of yes makes the condition M3 even when the source says D50, while one that is off gives
    // Custom, with D50 as well as without a source.
    const Row rows[] = {
        {"no keywords",
         {},
         {},
         {{"Id", "M0"},
          {light, "M0_Incandescent"},
          {configuration, "Uniplanar"},
          {illumination, "45"},
          {angle, "0"},
          {type, "Colorimetric_Reflectance"},
          {illuminant, nullptr},
          {filter, nullptr},
          {polarization, nullptr}}},
        {"spectral block",
         {},
         {VhColorTypeCMYK, VhColorTypeRefl},
         {{type, "Spectrum_Reflectance"}}},
        {"Lab block", {}, {VhColorTypeLab}, {{type, "Colorimetric_Reflectance"}}},
        {"D50 and 2 degree",
         {{"WEIGHTING_FUNCTION", "ILLUMINANT, D50;OBSERVER, 2 degree"}},
         {},
         {{illuminant, "D50"}, {observer, "2_Degree"}, {method, "E308_Table5"}}},
        {"D65 and 10 degree",
         {{"WEIGHTING_FUNCTION", "ILLUMINANT, D65; OBSERVER, 10 deg"}},
         {},
         {{illuminant, "D65"}, {observer, "10_Degree"}}},
        {"other illuminant",
         {{"WEIGHTING_FUNCTION", "ILLUMINANT, F11"}},
         {},
         {{illuminant, "F11"}, {observer, ""}, {method, "E308_Table5"}}},
        {"other observer",
         {{"WEIGHTING_FUNCTION", "observer, own"}},
         {},
         {{illuminant, ""}, {observer, "Custom_CMF"}}},
        {"0/45",
         {{"MEASUREMENT_GEOMETRY", "0/45"}},
         {},
         {{configuration, "Uniplanar"}, {illumination, "0"}, {angle, "45"}}},
        {"sphere, specular included",
         {{"MEASUREMENT_GEOMETRY", "SphereSpecularIncluded"}},
         {},
         {{sphere, "Specular_Included"}, {configuration, nullptr}}},
        {"specular excluded",
         {{"MEASUREMENT_GEOMETRY", "specular-EXCLUDED"}},
         {},
         {{sphere, "Specular_Excluded"}}},
        {"d/8 sphere",
         {{"MEASUREMENT_GEOMETRY", "d/8 sphere"}},
         {},
         {{sphere, "Diffuse"}, {configuration, "Uniplanar"}, {illumination, "45"}, {angle, "0"}}},
        {"blanks only",
         {{"MEASUREMENT_GEOMETRY", "   "}},
         {},
         {{configuration, nullptr}, {sphere, nullptr}}},
        {"incandescent",
         {{"MEASUREMENT_SOURCE", "Incandescent A"}},
         {},
         {{"Id", "M0"}, {light, "M0_Incandescent"}}},
        {"daylight",
         {{"MEASUREMENT_SOURCE", "daylight"}},
         {},
         {{"Id", "M1"}, {light, "M1_Daylight"}}},
        {"uv excluded",
         {{"MEASUREMENT_SOURCE", "uvexcluded"}},
         {},
         {{"Id", "M2"}, {light, "M2_UVExcluded"}}},
        {"polarized",
         {{"MEASUREMENT_SOURCE", "polarized"}},
         {},
         {{"Id", "M3"}, {light, "M3_Polarized"}, {polarization, nullptr}}},
        {"D50 without polarization",
         {{"MEASUREMENT_SOURCE", "D50"}, {"POLARIZATION", "none"}},
         {},
         {{"Id", "Custom"}, {light, "Custom"}}},
        {"D50 polarized",
         {{"MEASUREMENT_SOURCE", "D50"}, {"POLARIZATION", "yes"}},
         {},
         {{"Id", "M3"}, {light, "M3_Polarized"}, {polarization, "true"}}},
        {"polarization alone", {{"POLARIZATION", "1"}}, {}, {{"Id", "M3"}, {polarization, "true"}}},
        {"polarization off alone", {{"POLARIZATION", "no"}}, {}, {{"Id", "Custom"}}},
        {"filter kept as it is", {{"FILTER", "uv"}}, {}, {{filter, "uv"}, {"Id", "M0"}}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhDataBase keywords;
        for (const auto& [key, value] : row.keywords)
            keywords.SetString(key, value);
        VhRefArray<VhMatrix> blocks;
        // One patch is enough, since the type of a block is what counts here.
        for (VhColorType t : row.blocks)
            blocks.Append(CxFBlock(t, 1));
        const VhCxFWriter writer(blocks, keywords);
        const VhDataBase* spec = writer.GetColorSpec();
        ASSERT_NE(spec, nullptr);
        for (const Entry& entry : row.expected)
        {
            SCOPED_TRACE(entry.key);
            // Absent and empty are different results: a null expects no key, while an empty
            // illuminant is a key that is there.
            if (!entry.value)
                EXPECT_FALSE(spec->HasKey(entry.key));
            else
                EXPECT_STREQ(spec->GetString(entry.key, "<missing>").CStr(), entry.value);
        }
    }
}

TEST(VhCxFWriter, BlockOrderValuesAndObjects)
{
    const FixedClock clock;
    struct Row
    {
        const char* name;
        std::vector<VhColorType> blocks;
        std::vector<VhColorType> written;
    };
    // In both cases the last device block goes to the end and the remaining blocks keep their
    // order: CMYK moves behind Lab, and with CMYK and RGB it is RGB that moves.
    const Row rows[] = {
        {"CMYK, Lab", {VhColorTypeCMYK, VhColorTypeLab}, {VhColorTypeLab, VhColorTypeCMYK}},
        {"CMYK, RGB, Lab",
         {VhColorTypeCMYK, VhColorTypeRGB, VhColorTypeLab},
         {VhColorTypeCMYK, VhColorTypeLab, VhColorTypeRGB}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhRefArray<VhMatrix> blocks;
        for (VhColorType t : row.blocks)
            blocks.Append(CxFBlock(t, 1));
        EXPECT_EQ(CxFTypesOf(VhCxFWriter(blocks, VhDataBase()).GetBlocks()), row.written);
    }

    // Five inks of which four are the process colours; a density block; a shorter block; an
    // Object with attributes of its own.
    VhRefArray<VhMatrix> blocks;
    // The first patch of this block is 0, 12.5, 25, 37.5, 50, which is where Cyan 0.0 and Orange
    // 50.0 in the parts below come from. The process inks have elements of their own; the fifth
    // ink is written as a spot colour with its name.
    blocks.Append(CxFBlock(VhColorTypeNCLR(5), 4));
    blocks.Append(CxFBlock(VhColorTypeDENS, 1));
    VhDataBase keywords;
    // The name ends at the first comma, so the last ink is written as Orange.
    const char* const inks[] = {"Cyan", "Magenta", "Yellow", "Black", "Orange,extra"};
    for (int32_t k = 0; k < 5; ++k)
        keywords.SetString(VhString::Format("ChannelInfo%d", k), inks[k]);
    // Attributes kept for an Object replace the ones the writer would make, so the fourth Object
    // has neither ObjectType nor Id.
    keywords.SetString(".CxF/Objects/3/Attributes/Name", "Own");
    keywords.SetString(".CxF/Objects/3/Attributes/Kind", "X");
    // A quoted name loses its outer quotes for Name, but Id keeps them. An XML id must not begin
    // with a digit, so 17 becomes Id_17 while Name stays 17. Where there is just an id, as for the
    // first patch, it serves as the name too.
    keywords.SetString("SAMPLE_NAME/1", "\"Quoted \\\"one\\\"\"");
    keywords.SetString("SAMPLE_NAME/2", "17");
    keywords.SetString("SAMPLE_ID/0", "first");
    keywords.SetString("REFERENCE_PROFILE", "FOGRA39.icc");
    VhCxFWriter writer(blocks, keywords);
    const std::string text = writer.GetDocument().ToString().CStr();
    const char* const parts[] = {
        "<cc:Object ObjectType=\"Standard\" Name=\"first\" Id=\"first\">",
        "<cc:Object ObjectType=\"Standard\" Name=\"Quoted &quot;one&quot;\" Id=\"&quot;Quoted",
        "<cc:Object ObjectType=\"Standard\" Name=\"17\" Id=\"Id_17\">",
        "<cc:Object Name=\"Own\" Kind=\"X\">",
        "<cc:ColorCMYKPlusN ColorSpecification=\"M0\">\n"
        "                        <cc:Cyan>0.0</cc:Cyan>\n",
        "<cc:SpotColor>\n                            <cc:Name>Orange</cc:Name>\n"
        "                            <cc:Percentage>50.0</cc:Percentage>",
        "</cc:DeviceColorValues>\n                <cc:TagCollection>\n"
        "                    <cc:Tag Name=\"Density Status\" Value=\"Status-",
        "<vh:Pelto3 xmlns:vh=\"http://pelto3.example/Seiten/Downloads/schema\">\n"
        "            <vh:ReferenceProfile>FOGRA39.icc</vh:ReferenceProfile>",
    };
    for (const char* part : parts)
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    // The density value goes to the first Object only.
    EXPECT_EQ(text.find("<cc:TagCollection>"), text.rfind("<cc:TagCollection>"));
}

TEST(VhCxFWriter, OwnFileReadBack)
{
    // The round trip in order: write, read, choose, copy the choice into a fresh chart, write
    // again.
    VhColorChart chart;
    chart.AppendData(CxFBlock(VhColorTypeCMYK, 3));
    chart.AppendData(CxFBlock(VhColorTypeRefl, 3));
    chart.SetKeyword("ORIGINATOR", "Me");
    chart.SetKeyword("FILE_DESCRIPTOR", "Round trip");
    chart.SetKeyword("CREATED", "2023-01-02T03:04:05");
    chart.SetKeyword("MEASUREMENT_GEOMETRY", "0/45");
    chart.SetKeyword("MEASUREMENT_SOURCE", "daylight");
    // The first argument 1 sets the sample name and 0 the sample id. Patch 0 gets a name, patch 2
    // an id and patch 1 neither, and the table below shows what comes back: the given text serves
    // for both, and patch 1 is named 2 after its number.
    chart.SetSampleString(1, 0, "White");
    chart.SetSampleString(0, 2, "C3");
    const fs::path first = VhTestFolder() / "first.cxf";
    {
        // The inner scope limits the fixed clock to the first write, which stamps the values with
        // 2024-05-01T12:34:56.
        const FixedClock clock;
        chart.WriteFile(SpecOf(first));
    }

    VhColorChart back(SpecOf(first));
    // Reading CxF3 fills the reader and not the chart, so the block count is 0 until a choice is
    // taken over by hand, as is done further down for the chart called selected.
    EXPECT_EQ(back.GetBlockCount(), 0);
    VhCxFReader& reader = back.GetCxFReader();
    ASSERT_EQ(reader.GetColorSpecCount(), 1);
    reader.SelectColorSpec(reader.GetColorSpecDescription(0));
    const VhRefArray<VhMatrix> blocks = reader.GetMatrices();
    ASSERT_EQ(CxFTypesOf(blocks), (std::vector<VhColorType>{VhColorTypeRefl, VhColorTypeCMYK}));
    for (int32_t b = 0; b < 2; ++b)
    {
        SCOPED_TRACE(b);
        const VhMatrix expected = chart.GetData(b == 0 ? VhColorTypeRefl : VhColorTypeCMYK);
        ASSERT_EQ(blocks.GetAt(b).GetRows(), expected.GetRows());
        ASSERT_EQ(blocks.GetAt(b).GetCols(), expected.GetCols());
        for (int32_t c = 0; c < expected.GetCols(); ++c)
            for (int32_t r = 0; r < expected.GetRows(); ++r)
                EXPECT_NEAR(blocks.GetAt(b).Get(r, c), expected.Get(r, c), 1e-6);
    }
    // This is how a choice becomes a chart: its blocks are added first, then the reader's keywords
    // are merged in. The flag is false because with true a block displaces the others of its
    // class, so Lab and XYZ of one choice could not stand side by side.
    VhColorChart selected;
    for (int32_t b = 0; b < blocks.GetCount(); ++b)
        selected.AddData(blocks.GetAt(b), false);
    selected.MergeKeywords(reader.GetInfo());
    struct Keyword
    {
        const char* key;
        const char* value;
    };
    const Keyword read[] = {
        {"ORIGINATOR", "Me"},
        {"FILE_DESCRIPTOR", "Round trip"},
        {"CREATED", "2023-01-02T03:04:05"},
        {"MEASUREMENT_GEOMETRY", "0/45"},
        {"MEASUREMENT_SOURCE", "daylight"},
        {"SAMPLE_NAME/0", "White"},
        {"SAMPLE_ID/0", "White"},
        {"SAMPLE_NAME/1", "2"},
        {"SAMPLE_NAME/2", "C3"},
        {"SAMPLE_ID/2", "C3"},
        {".CxF/ColorSpec/Current/MeasurementSpec/GeometryChoice/SingleAngle/IlluminationAngle",
         "0"},
    };
    for (const Keyword& k : read)
        EXPECT_STREQ(selected.GetKeyword(k.key, "<missing>").CStr(), k.value) << k.key;

    // Written again at another time, the values keep their measuring dates.
    const std::function<VhDateTime()> saved =
        VhCxFWriter::SetClock([] { return VhDateTime(2025, 1, 1); });
    const std::string again = selected.ToCxFDocument().ToString().CStr();
    VhCxFWriter::SetClock(saved);
    // The measuring dates came along as keywords, so the clock of 2025 must not appear in a
    // MeasureDate.
    EXPECT_NE(again.find("MeasureDate=\"2024-05-01T12:34:56\""), std::string::npos);
    EXPECT_EQ(again.find("MeasureDate=\"2025"), std::string::npos);
    EXPECT_NE(again.find("<cc:Object ObjectType=\"Standard\" Name=\"White\" Id=\"White\">"),
              std::string::npos);
}

TEST(VhColorChart, CxFFiles)
{
    const FixedClock clock;
    const fs::path folder = VhTestFolder();
    // Reading fills the CxF state only; the blocks stay and the keywords go.
    VhColorChart chart = ThreeBlockChart();
    // This keyword is set to be lost: ReadFile clears the keywords here, while ReadText with a
    // CxF3 root leaves them alone.
    chart.SetKeyword("ORIGINATOR", "before");
    chart.ReadFile(SpecOf(CxFFixture("two_conditions.cxf")));
    EXPECT_EQ(chart.GetBlockCount(), 3);
    EXPECT_EQ(chart.GetKeywords().GetCount(), 0);
    EXPECT_EQ(chart.GetCxFReader().GetColorSpecCount(), 2);
    // Any other read empties it.
    chart.ReadText("CGATS.17\nNUMBER_OF_FIELDS 1\nBEGIN_DATA_FORMAT\nCMYK_C\nEND_DATA_FORMAT\n"
                   "NUMBER_OF_SETS 1\nBEGIN_DATA\n1\nEND_DATA\n",
                   0);
    EXPECT_EQ(chart.GetCxFReader().GetColorSpecCount(), 0);
    EXPECT_EQ(VhErrorCodeOf([&] { chart.ReadFile(SpecOf(CxFFixture("version_21.cxf"))); }),
              VhFormatErr);

    // Written through the safe save; a write that fails leaves the old file whole.
    const VhColorChart three = ThreeBlockChart();
    const fs::path file = folder / "chart.cxf";
    VhWriteTestFile(file, "old contents");
    VhColorChart broken = ThreeBlockChart();
    // A geometry of blanks makes the writer leave out the geometry altogether, and writing such a
    // chart ends in an error. The file is there beforehand, so its old contents show that nothing
    // was written over it.
    broken.SetKeyword("MEASUREMENT_GEOMETRY", "   ");
    EXPECT_EQ(VhErrorCodeOf([&] { broken.WriteFile(SpecOf(file)); }), VhUnexpectedErr);
    EXPECT_EQ(VhReadTestFile(file), "old contents");
    const fs::path taken = folder / "taken.cxf";
    // A folder in the place of the target, and further down a parent folder that does not exist,
    // make the save fail at the file itself. The first must not be removed and the second must not
    // be created.
    fs::create_directory(taken);
    EXPECT_EQ(VhErrorCodeOf([&] { three.WriteCxFFile(SpecOf(taken)); }), VhFileWriteFailed);
    EXPECT_TRUE(fs::is_directory(taken));
    EXPECT_EQ(VhErrorCodeOf([&] { three.WriteFile(SpecOf(folder / "no/such/chart.cxf")); }),
              VhFileWriteFailed);
    // The listing also shows that no temporary file is left beside the target after three failed
    // writes.
    EXPECT_EQ(VhFolderEntries(folder), (std::vector<std::string>{"chart.cxf", "taken.cxf"}));
    three.WriteFile(SpecOf(file));
    EXPECT_EQ(VhReadTestFile(file), std::string(three.ToCxFDocument().ToString().CStr()));
    EXPECT_EQ(VhReadTestFile(file), VhReadTestFile(CxFFixture("written_cmyk_lab_refl.cxf")));
}

TEST(VhCxFReader, TruncatedAndCorruptedFilesEndInAnErrorOrAChart)
{
    for (const char* name : {"two_conditions.cxf", "plusn_comment_custom.cxf", "spectral_grids.cxf",
                             "written_cmyk_lab_refl.cxf"})
    {
        SCOPED_TRACE(name);
        const std::string whole = VhReadTestFile(CxFFixture(name));
        std::vector<std::string> texts;
        // Cuts at every 97th byte, beginning with the empty text, and single bytes overwritten at
        // every 89th, each with a character that upsets markup, ends a C string or changes a
        // number. Either outcome will do: an error that is caught, or a chart whose blocks are
        // well formed.
        for (size_t cut = 0; cut < whole.size(); cut += 97)
            texts.push_back(whole.substr(0, cut));
        for (size_t at = 40; at < whole.size(); at += 89)
            for (char byte : {'<', '"', '\0', '9'})
            {
                std::string corrupted = whole;
                corrupted[at] = byte;
                texts.push_back(corrupted);
            }
        for (const std::string& text : texts)
        {
            VhColorChart chart;
            const VhError error = VhErrorOf(
                [&]
                {
                    // The length is passed along because a corrupted text may hold a zero byte, at
                    // which a plain C string would end.
                    chart.ReadText(VhString(text.data(), int32_t(text.size()), true), 0);
                    VhCxFReader& reader = chart.GetCxFReader();
                    // Each choice is selected as well, since a damaged document that gets through
                    // the read can still fail here or give blocks that do not fit their type.
                    for (int32_t i = 0; i < reader.GetColorSpecCount(); ++i)
                    {
                        reader.SelectColorSpec(reader.GetColorSpecDescription(i));
                        // The rows of a block must match its type, since code that takes the
                        // channel count from the type would otherwise run past the matrix.
                        const VhRefArray<VhMatrix> blocks = reader.GetMatrices();
                        for (int32_t b = 0; b < blocks.GetCount(); ++b)
                            EXPECT_EQ(blocks.GetAt(b).GetRows(),
                                      VhColorTypeChannels(blocks.GetAt(b).GetType()));
                    }
                });
            EXPECT_GE(error.GetCode(), 0);
        }
    }
}

TEST(VhCxFReader, GeometriesOtherThanASingleAngle)
{
    VhCxFReader reader = CxFRead("geometries.cxf");
    ASSERT_EQ(reader.GetColorSpecCount(), 3);
    struct Entry
    {
        const char* key;
        const char* value;
    };
    struct Row
    {
        const char* name;
        std::vector<Entry> entries;
    };
    // Current holds the chosen specification and changes with each choice. The rows follow the
    // order of the specifications in the document, so row i belongs to choice i.
    const VhString base = ".CxF/ColorSpec/Current/MeasurementSpec/GeometryChoice/";
    const Row rows[] = {
        {"unknown geometry, as written", {{"UnknownGeometry", "Other"}}},
        {"sphere geometry, as written", {{"SphereGeometry", "Specular_Included"}}},
        {"misspelt unknown geometry of older files",
         {{"SingleAngle/SingleAngleConfiguration", "Annular"},
          {"SingleAngle/IlluminationAngle", "45"},
          {"SingleAngle/MeasurementAngle", "0.0"}}},
    };
    for (int32_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(rows[i].name);
        reader.SelectColorSpec(reader.GetColorSpecDescription(i));
        for (const Entry& entry : rows[i].entries)
            EXPECT_STREQ(reader.GetKeywords().GetString(base + entry.key, "<missing>").CStr(),
                         entry.value)
                << entry.key;
        // A single entry under the geometry means that neither a default single angle nor the
        // geometry of the choice before it has been mixed in.
        EXPECT_EQ(reader.GetKeywords().GetSubDataBase(base)->GetCount(), 1);
    }
}

TEST(VhCxFWriter, CustomResourceWithoutElementName)
{
    VhDataBase keywords;
    // The entry has a text but no __CrcTagName, so there is no name for the element to create. The
    // writer is built without complaint, and the error comes from GetDocument.
    keywords.SetString(".CxF/CustomResources/0", "text");
    VhCxFWriter writer(VhRefArray<VhMatrix>(), keywords);
    const VhError error = VhErrorOf([&] { writer.GetDocument(); });
    EXPECT_EQ(error.GetCode(), VhMemFullErr);
    EXPECT_STREQ(error.GetText(), "Could not allocate memory for tag \"\"");
}

namespace
{
// A one-Object document whose colour element holds the given children.
std::string OneValueDocument(const std::string& value)
{
    return "<?xml version=\"1.0\"?>\n<cc:CxF xmlns:cc=\"http://colorexchangeformat.com/CxF3-core\">"
           "<cc:Resources><cc:ObjectCollection><cc:Object Name=\"1\" Id=\"1\"><cc:ColorValues>" +
           value +
           "</cc:ColorValues></cc:Object></cc:ObjectCollection><cc:ColorSpecificationCollection>"
           "<cc:ColorSpecification Id=\"M0\"/></cc:ColorSpecificationCollection></cc:Resources>"
           "</cc:CxF>";
}

std::string LabValue(const char* l)
{
    // The text goes in as it is, so a test can put words, blanks or nothing in place of the
    // number. A and B stay valid, which leaves L as the one thing to refuse.
    return std::string("<cc:ColorCIELab ColorSpecification=\"M0\"><cc:L>") + l +
           "</cc:L><cc:A>1</cc:A><cc:B>2</cc:B></cc:ColorCIELab>";
}
} // namespace

// What the CGATS reader refuses the CxF3 reader refuses too: a value that is not a finite number
// ends the read with an error that names the value and its element.
TEST(VhCxFReader, ValuesThatAreNoFiniteNumbersAreRefused)
{
    const std::string spectrum = "<cc:ReflectanceSpectrum ColorSpecification=\"M0\" StartWL=\"380\">";
    // 35 numbers and one more, given by the row, make the 36 that fill the grid, so the nan row is
    // refused for the text of that one value and not for the count.
    std::string thirtyFive;
    for (int i = 0; i < 35; ++i)
        thirtyFive += "0.5 ";
    const std::string cmyk = "<cc:ColorCMYK ColorSpecification=\"M0\"><cc:Cyan>";
    const std::string spot =
        "<cc:ColorCMYKPlusN ColorSpecification=\"M0\"><cc:Cyan>1</cc:Cyan><cc:Magenta>2"
        "</cc:Magenta><cc:Yellow>3</cc:Yellow><cc:Black>4</cc:Black><cc:SpotColor><cc:Name>Orange"
        "</cc:Name><cc:Percentage>";
    struct Row
    {
        const char* name;
        std::string value;
        const char* message; // null: read, with the first channel below
        double first;
    };
    // The text must be a number from end to end once blanks are cut off: 12.5abc and a sign alone
    // are refused, and a decimal comma is read as a point. 1e400 exceeds what a double can hold
    // and is out of range, while nan and inf are not finite. A channel that has no element counts
    // as 0, as in the row with L alone.
    const Row rows[] = {
        {"NaN", LabValue("nan"), "The value \"nan\" of the CxF3 element cc:L is not finite", 0},
        {"an infinity", LabValue("-inf"), "The value \"-inf\" of the CxF3 element cc:L is not finite",
         0},
        {"beyond a double", LabValue("1e400"),
         "The value \"1e400\" of the CxF3 element cc:L is out of range", 0},
        {"a word", LabValue("abc"), "The value \"abc\" of the CxF3 element cc:L is no number", 0},
        {"a number with text behind it", LabValue("12.5abc"),
         "The value \"12.5abc\" of the CxF3 element cc:L is no number", 0},
        {"a sign alone", LabValue("+"), "The value \"+\" of the CxF3 element cc:L is no number", 0},
        {"a device channel", cmyk + "NaN</cc:Cyan><cc:Magenta>0</cc:Magenta></cc:ColorCMYK>",
         "The value \"NaN\" of the CxF3 element cc:Cyan is not finite", 0},
        {"a spot percentage", spot + "abc</cc:Percentage></cc:SpotColor></cc:ColorCMYKPlusN>",
         "The value \"abc\" of the CxF3 element cc:Percentage is no number", 0},
        {"a spectral value", spectrum + thirtyFive + "nan</cc:ReflectanceSpectrum>",
         "The value \"nan\" of the CxF3 element cc:ReflectanceSpectrum is not finite", 0},
        {"a word among spectral values", spectrum + "0.5 x " + thirtyFive + "</cc:ReflectanceSpectrum>",
         "The value \"x\" of the CxF3 element cc:ReflectanceSpectrum is no number", 0},
        {"a decimal comma and blanks", LabValue(" 12,5\n"), nullptr, 12.5},
        {"a plus sign", LabValue("+3"), nullptr, 3},
        {"an exponent", LabValue("1e-3"), nullptr, 0.001},
        {"channels left out are 0",
         "<cc:ColorCIELab ColorSpecification=\"M0\"><cc:L>7</cc:L></cc:ColorCIELab>", nullptr, 7},
        {"spectral values", spectrum + thirtyFive + "0.25</cc:ReflectanceSpectrum>", nullptr, 0.5},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhXMLDocument document;
        document.Parse(VhString(OneValueDocument(row.value).c_str()));
        VhCxFReader reader;
        const VhError error = VhErrorOf([&] { reader.ReadDocument(document, true); });
        // A refused value ends the whole read, so there is no choice left to look at.
        if (row.message)
        {
            EXPECT_EQ(error.GetCode(), VhFormatErr);
            EXPECT_STREQ(error.GetText(), row.message);
            continue;
        }
        ASSERT_EQ(error.GetCode(), 0) << error.GetText();
        ASSERT_EQ(reader.GetColorSpecCount(), 1);
        reader.SelectColorSpec(reader.GetColorSpecDescription(0));
        const VhRefArray<VhMatrix> blocks = reader.GetMatrices();
        ASSERT_EQ(blocks.GetCount(), 1);
        EXPECT_DOUBLE_EQ(blocks.GetAt(0).Get(0, 0), row.first);
    }
}

// A value element that is there without a number is no value, in every colour block: taken as 0
// it passed for a measured black. The error names the element and its line.
TEST(VhCxFReader, EmptyValueElementsAreRefused)
{
    const std::string spot =
        "<cc:ColorCMYKPlusN ColorSpecification=\"M0\"><cc:Cyan>1</cc:Cyan><cc:Magenta>2"
        "</cc:Magenta><cc:Yellow>3</cc:Yellow><cc:Black>4</cc:Black><cc:SpotColor><cc:Name>Orange"
        "</cc:Name><cc:Percentage>";
    struct EmptyValueRow
    {
        const char* name;
        std::string value;
        int32_t code;
        const char* element; // null: refused without naming it
        int line;
    };
    const EmptyValueRow rows[] = {
        {"Lab, no text", LabValue(""), VhFormatErr, "cc:L", 2},
        {"Lab, blanks only", LabValue(" \t "), VhFormatErr, "cc:L", 2},
        {"Lab, a closed element on its own line",
         "<cc:ColorCIELab ColorSpecification=\"M0\">\n<cc:L>50</cc:L>\n<cc:A/>\n<cc:B>2</cc:B>"
         "</cc:ColorCIELab>",
         VhFormatErr, "cc:A", 4},
        {"XYZ",
         "<cc:ColorCIEXYZ ColorSpecification=\"M0\"><cc:X>1</cc:X><cc:Y></cc:Y><cc:Z>1</cc:Z>"
         "</cc:ColorCIEXYZ>",
         VhFormatErr, "cc:Y", 2},
        {"LCh",
         "<cc:ColorCIELCh ColorSpecification=\"M0\"><cc:L>50</cc:L><cc:C>10</cc:C><cc:H>"
         "</cc:H></cc:ColorCIELCh>",
         VhFormatErr, "cc:H", 2},
        {"RGB",
         "<cc:ColorRGB ColorSpecification=\"M0\"><cc:R>1</cc:R><cc:G></cc:G><cc:B>3</cc:B>"
         "</cc:ColorRGB>",
         VhFormatErr, "cc:G", 2},
        {"CMYK",
         "<cc:ColorCMYK ColorSpecification=\"M0\"><cc:Cyan>1</cc:Cyan><cc:Magenta>2"
         "</cc:Magenta><cc:Yellow>3</cc:Yellow><cc:Black></cc:Black></cc:ColorCMYK>",
         VhFormatErr, "cc:Black", 2},
        {"CMYK plus spots, a process ink",
         "<cc:ColorCMYKPlusN ColorSpecification=\"M0\"><cc:Cyan>1</cc:Cyan><cc:Magenta>"
         "</cc:Magenta></cc:ColorCMYKPlusN>",
         VhFormatErr, "cc:Magenta", 2},
        {"CMYK plus spots, a spot percentage",
         spot + "</cc:Percentage></cc:SpotColor></cc:ColorCMYKPlusN>", VhFormatErr, "cc:Percentage",
         2},
        {"reflectance spectrum",
         "<cc:ReflectanceSpectrum ColorSpecification=\"M0\" StartWL=\"380\">"
         "</cc:ReflectanceSpectrum>",
         VhDimMismatch, nullptr, 0},
    };
    for (const EmptyValueRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhCxFReader reader;
        const VhError error = VhErrorOf(
            [&] { reader.ReadText(VhString(OneValueDocument(row.value).c_str()), true); });
        EXPECT_EQ(error.GetCode(), row.code) << error.GetText();
        if (row.element)
        {
            EXPECT_EQ(std::string(error.GetText()), std::string("The CxF3 element ") + row.element +
                                                        " on line " + std::to_string(row.line) +
                                                        " holds no value");
        }
        // A chart reads CxF3 text the same way.
        VhColorChart chart;
        EXPECT_EQ(VhErrorCodeOf(
                      [&] { chart.ReadText(VhString(OneValueDocument(row.value).c_str()), 0); }),
                  row.code);
    }
}

// Published characterization data written as CxF3 and read again: every block the writer wrote
// (Lab and the XYZ beside it, the device values) at the writer's precision, and the descriptive
// keywords, which travel as file-information tags.
TEST(VhCxFWriter, WrittenFileReadsBackItsBlocksAndKeywords)
{
    // The file belongs to the colour data of the system and has to be installed for this test,
    // which does not skip without it.
    const VhColorChart chart{VhFileSpec(VhString("/usr/share/color/icc/FOGRA39L.ti3"))};
    ASSERT_EQ(chart.GetBlockCount(), 3);
    const std::string text = chart.ToCxFDocument().ToString().CStr();
    VhColorChart back{VhString(text.c_str())};
    VhCxFReader& reader = back.GetCxFReader();
    ASSERT_EQ(reader.GetColorSpecCount(), 1);
    reader.SelectColorSpec(reader.GetColorSpecDescription(0));
    // The two defaults differ, so a keyword absent on both sides is a failure and not a match.
    for (const char* key : {"ORIGINATOR", "CREATED", "DESCRIPTOR", "INSTRUMENTATION",
                            "PRINT_CONDITIONS", "DEVICE_CLASS", "COLOR_REP"})
        EXPECT_STREQ(reader.GetKeywords().GetString(key, "<missing>").CStr(),
                     chart.GetKeyword(key, "").CStr())
            << key;
    const VhRefArray<VhMatrix> blocks = reader.GetMatrices();
    ASSERT_EQ(CxFTypesOf(blocks),
              (std::vector<VhColorType>{VhColorTypeLab, VhColorTypeXYZ, VhColorTypeCMYK}));
    for (int32_t b = 0; b < blocks.GetCount(); ++b)
    {
        const VhMatrix written = chart.GetData(blocks.GetAt(b).GetType());
        SCOPED_TRACE(VhColorTypeName(written.GetType()).CStr());
        ASSERT_EQ(blocks.GetAt(b).GetCols(), 1617);
        ASSERT_EQ(written.GetCols(), 1617);
        // 0.05 is half of the last digit when a value is written with one decimal, and the 1e-9
        // covers rounding where a value lies exactly halfway. ASSERT stops at the first
        // difference; otherwise one mistake could print thousands of lines.
        for (int32_t c = 0; c < written.GetCols(); ++c)
            for (int32_t r = 0; r < written.GetRows(); ++r)
                ASSERT_NEAR(blocks.GetAt(b).Get(r, c), written.Get(r, c), 0.05 + 1e-9)
                    << "patch " << c << " channel " << r;
    }
    // Written again, the keywords are written once each.
    VhColorChart again;
    for (int32_t b = 0; b < blocks.GetCount(); ++b)
        again.AddData(blocks.GetAt(b), false);
    again.MergeKeywords(reader.GetInfo());
    // After the merge a descriptive keyword may be present both in its own right and as a
    // file-information tag. The changed value shows which one counts, and the tag must appear a
    // single time.
    again.SetKeyword("PRINT_CONDITIONS", "changed");
    const std::string second = again.ToCxFDocument().ToString().CStr();
    size_t tags = 0;
    // The search goes on one character behind each hit; without the ++at it would find the same
    // place for ever.
    for (size_t at = 0; (at = second.find("Name=\"PRINT_CONDITIONS\"", at)) != std::string::npos;
         ++at)
        ++tags;
    EXPECT_EQ(tags, 1u);
    EXPECT_TRUE(VhTestContains(second, "Name=\"PRINT_CONDITIONS\" Value=\"changed\""));
}

namespace
{
// A document of one Object per value, all under the specifications given.
std::string ObjectsDocument(const std::vector<std::string>& values, const std::string& specs)
{
    std::string objects;
    // Objects are numbered from 1 in Name and Id and keep the order of the list, so with one value
    // of the same type per Object, value i ends up in column i of the block.
    for (size_t i = 0; i < values.size(); ++i)
        objects += "<cc:Object Name=\"" + std::to_string(i + 1) + "\" Id=\"" +
                   std::to_string(i + 1) + "\"><cc:ColorValues>" + values[i] +
                   "</cc:ColorValues></cc:Object>";
    return "<?xml version=\"1.0\"?>\n<cc:CxF xmlns:cc=\"http://colorexchangeformat.com/CxF3-core\">"
           "<cc:Resources><cc:ObjectCollection>" +
           objects + "</cc:ObjectCollection><cc:ColorSpecificationCollection>" + specs +
           "</cc:ColorSpecificationCollection></cc:Resources></cc:CxF>";
}

VhCxFReader ReadObjects(const std::vector<std::string>& values, const std::string& specs)
{
    // The parsed document ends with this function, while the reader that took its content is
    // returned and used further.
    VhXMLDocument document;
    document.Parse(VhString(ObjectsDocument(values, specs).c_str()));
    VhCxFReader reader;
    reader.ReadDocument(document, true);
    return reader;
}

std::string Spectrum(const char* start, const std::vector<double>& numbers)
{
    // Four decimals print the numbers of the test below without loss, which its tolerance of 1e-9
    // requires.
    std::string text =
        std::string("<cc:ReflectanceSpectrum ColorSpecification=\"M0\" StartWL=\"") + start + "\">";
    for (double v : numbers)
        text += VhString::Format("%.4f ", v).CStr();
    return text + "</cc:ReflectanceSpectrum>";
}
} // namespace

// Spectra that begin above 380 nm or end below 730 nm are extended by straight lines through
// their two outermost samples, each new sample from the two before it; only a line that leaves
// 0 to the largest number is cut off there. Spectra that fall toward an end show the line where
// a flat or clipped extension would differ.
TEST(VhCxFReader, SpectraAreExtendedLinearlyTowardsBothEnds)
{
    // 380 to 700 nm: rising by 0.02 up to 0.6 at 580 nm, then falling by 0.03 to 0.24.
    std::vector<double> falling;
    // 33 numbers, so the last one, 0.24 at j = 32, belongs to 700 nm. The step before it is -0.03,
    // which gives 0.21, 0.18 and 0.15 up to 730 nm.
    for (int j = 0; j <= 32; ++j)
        falling.push_back(j <= 20 ? 0.2 + 0.02 * j : 0.6 - 0.03 * (j - 20));
    // 380 to 700 nm, ending with 0.05 and 0.02: the line crosses 0 at 710 nm.
    std::vector<double> steep(31, 0.5);
    // 0.02 - 0.03 would be -0.01 at 710 nm and is held at 0. The next sample continues from 0.02
    // and that 0, falls below 0 again and is held as well.
    steep.push_back(0.05);
    steep.push_back(0.02);
    // From 400 nm, falling from 0.30 to 0.10, flat up to 700 nm but for 0.8 at 600 nm.
    std::vector<double> blueish = {0.30, 0.25, 0.22, 0.15, 0.10};
    blueish.resize(31, 0.10);
    // The line back from 0.25 and 0.30 gives 0.35 and 0.40. Without this peak the largest number
    // would be 0.30, and both new samples would be cut off there.
    blueish[20] = 0.8;
    // From 360 nm: the two numbers below 380 nm are left out, the third lands at 380 nm.
    std::vector<double> early = {0.9, 0.8, 0.1, 0.2, 0.4};
    // 38 numbers from 360 nm reach exactly 730 nm, as do 46 from 280 nm below, so these two
    // spectra are shifted but not extended.
    early.resize(38, 0.4);
    // From 280 nm: ten numbers below 380 nm.
    std::vector<double> ultraviolet(10, 0.9);
    ultraviolet.insert(ultraviolet.end(), {0.1, 0.2, 0.4});
    ultraviolet.resize(46, 0.4);
    // Numbers at or below 0: the largest is then the cut-off below, and 0 the one above.
    std::vector<double> risingNegative;
    // The formula runs from -1.65 at j = 0 to -0.05 at j = 32 with -0.10 just before, so the line
    // meets 0 at 710 nm.
    for (int j = 0; j <= 32; ++j)
        risingNegative.push_back(-0.05 * (32 - j) - 0.05);
    std::vector<double> fallingNegative(31, -0.1);
    fallingNegative.push_back(-0.2);
    fallingNegative.push_back(-0.3);
    // The order of this list gives the column numbers used in the table.
    VhCxFReader reader =
        ReadObjects({Spectrum("380", falling), Spectrum("380", steep), Spectrum("400", blueish),
                     Spectrum("360", early), Spectrum("280", ultraviolet),
                     Spectrum("380", risingNegative), Spectrum("380", fallingNegative)},
                    "<cc:ColorSpecification Id=\"M0\"/>");
    ASSERT_EQ(reader.GetColorSpecCount(), 1);
    reader.SelectColorSpec(reader.GetColorSpecDescription(0));
    const VhRefArray<VhMatrix> blocks = reader.GetMatrices();
    ASSERT_EQ(blocks.GetCount(), 1);
    const VhMatrix& m = blocks.GetAt(0);
    ASSERT_EQ(m.GetCols(), 7);
    struct Row
    {
        const char* name;
        int32_t column;
        int32_t nm;
        double value;
    };
    const Row rows[] = {
        {"falling end, last number", 0, 700, 0.24},
        {"falling end, one step on", 0, 710, 0.21},
        {"falling end, two steps on", 0, 720, 0.18},
        {"falling end, at 730 nm", 0, 730, 0.15},
        {"steep end, cut off at 0", 1, 710, 0.0},
        {"steep end, stays at 0", 1, 730, 0.0},
        {"rising start, first number", 2, 400, 0.30},
        {"rising start, one step back", 2, 390, 0.35},
        {"rising start, at 380 nm", 2, 380, 0.40},
        {"rising start, beyond the numbers", 2, 730, 0.10},
        {"from 360 nm, at 380 nm", 3, 380, 0.1},
        {"from 360 nm, at 390 nm", 3, 390, 0.2},
        {"from 360 nm, at 730 nm", 3, 730, 0.4},
        {"from 280 nm, at 380 nm", 4, 380, 0.1},
        {"from 280 nm, at 390 nm", 4, 390, 0.2},
        // -0.10 and -0.05 at 690 and 700 nm: 0 at 710 nm, then 0.05 held at 0.
        {"negative, rising end, last number", 5, 700, -0.05},
        {"negative, rising end, at 0", 5, 710, 0.0},
        {"negative, rising end, held at 0", 5, 720, 0.0},
        // -0.2 and -0.3 at 690 and 700 nm: -0.4 held at the largest, -0.1; then 0.1 held at 0.
        {"negative, falling end, held at the largest", 6, 710, -0.1},
        {"negative, falling end, then held at 0", 6, 720, 0.0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(m.Get((row.nm - 380) / 10, row.column), row.value, 1e-9);
    }
}

// Colour specifications that differ only in their Id describe one measuring condition: one
// choice, which takes the values of both. The same holds when spectral values make both lose
// their illuminant.
TEST(VhCxFReader, SpecificationsThatDifferOnlyInTheirIdGiveOneChoice)
{
    // Both specifications are made from the same text, so the Id is the one difference. No device
    // is given, which is why the expected descriptions have no model.
    const auto spec = [](const char* id, const char* illuminant)
    {
        return std::string("<cc:ColorSpecification Id=\"") + id +
               "\"><cc:TristimulusSpec><cc:Illuminant>" + illuminant +
               "</cc:Illuminant><cc:Observer>2_Degree</cc:Observer></cc:TristimulusSpec>"
               "<cc:MeasurementSpec><cc:MeasurementType>Spectrum_Reflectance"
               "</cc:MeasurementType></cc:MeasurementSpec></cc:ColorSpecification>";
    };
    const auto lab = [](const char* id, const char* l)
    {
        return std::string("<cc:ColorCIELab ColorSpecification=\"") + id + "\"><cc:L>" + l +
               "</cc:L><cc:A>1</cc:A><cc:B>2</cc:B></cc:ColorCIELab>";
    };
    const auto refl = [](const char* id, double v)
    {
        std::string text = std::string("<cc:ReflectanceSpectrum ColorSpecification=\"") + id +
                           "\" StartWL=\"380\">";
        for (int i = 0; i < 36; ++i)
            text += VhString::Format("%.2f ", v).CStr();
        return text + "</cc:ReflectanceSpectrum>";
    };
    // The device value names specification B. In the spectra row it stands before the spectrum of
    // its Object, when B has no spectral value yet.
    const std::string cmyk = "<cc:ColorCMYK ColorSpecification=\"B\"><cc:Cyan>10</cc:Cyan>"
                             "<cc:Magenta>20</cc:Magenta><cc:Yellow>30</cc:Yellow><cc:Black>40"
                             "</cc:Black></cc:ColorCMYK>";
    struct Row
    {
        const char* name;
        std::vector<std::string> values;
        VhString description;
        std::vector<VhColorType> types;
        double first, second;
    };
    // With Lab values the description keeps D65; with spectra the illuminant is dropped from both
    // specifications, which are then still equal and become one choice.
    const Row rows[] = {
        // A measurement spec without a device is an M0 measurement.
        {"Lab values",
         {lab("A", "40"), lab("B", "60")},
         Description("M0", "D65", "Incandescent", nullptr),
         {VhColorTypeLab},
         40,
         60},
        // A device value read under the second Id before its spectrum still gives the one
        // spectral choice its device block.
        {"spectra",
         {refl("A", 0.25), cmyk + refl("B", 0.75)},
         Description("M0", nullptr, "Incandescent", nullptr),
         {VhColorTypeRefl, VhColorTypeCMYK},
         0.25,
         0.75},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhCxFReader reader = ReadObjects(row.values, spec("A", "D65") + spec("B", "D65"));
        ASSERT_EQ(reader.GetColorSpecCount(), 1);
        EXPECT_EQ(reader.GetColorSpecDescription(0), row.description);
        reader.SelectColorSpec(row.description);
        const VhRefArray<VhMatrix> blocks = reader.GetMatrices();
        ASSERT_EQ(CxFTypesOf(blocks), row.types);
        // Two columns show that the values of A and B came together; their order is that of the
        // Objects, A before B.
        ASSERT_EQ(blocks.GetAt(0).GetCols(), 2);
        EXPECT_NEAR(blocks.GetAt(0).Get(0, 0), row.first, 1e-9);
        EXPECT_NEAR(blocks.GetAt(0).Get(0, 1), row.second, 1e-9);
    }
}
