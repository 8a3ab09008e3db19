/*
 * Cuts the published FOGRA29 measurement file down to charts of a chosen patch count, loads them
 * into a VhReprofilerStrip and checks what the strip derives: kind, layout, device values, paper
 * white and stored file name. The source file is split once into header and data lines, joined
 * again with the wanted count and extra keywords, then written to the test folder and handed over
 * as a VhFileSpec. Most tests run a table of rows under SCOPED_TRACE, so a failure tells which row
 * it came from. The published file must be installed, and the paper test also reads a profile
 * through LittleCMS to have an independent result.
 */
#include "VhReprofilerStrip.h"

#include "VhApplication.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// Source of all the cuts, and in PaperWhite also loaded whole as a paper file.
const char* const kStripTi3 = "/usr/share/color/icc/FOGRA29L.ti3";

// Makes the inherited application name settable, because the temporary file names in the rename
// test contain it.
class ReprofilerStripApplication : public VhApplication
{
public:
    void SetName(const char* name) { m_ApplicationName = name; }
};

// The header lines and the data lines of the published FOGRA29 characterization data.
struct StripTi3
{
    // Everything outside the data block, the format block included, but without NUMBER_OF_SETS:
    // StripCut writes its own count, and a second one would contradict it.
    std::vector<std::string> header;
    std::vector<std::string> data;
};

// Walks the file with one flag that tells whether the data block is open. The BEGIN_DATA and
// END_DATA lines go to neither list, so StripCut has to write them again.
StripTi3 ReadStripTi3()
{
    StripTi3 ti3;
    std::ifstream in(kStripTi3);
    std::string line;
    bool inData = false;
    while (std::getline(in, line))
    {
        // BEGIN_DATA_FORMAT starts with BEGIN_DATA too. Without the second test the field names
        // would land among the patches and be lost from the header.
        if (line.rfind("BEGIN_DATA", 0) == 0 && line.rfind("BEGIN_DATA_FORMAT", 0) != 0)
            inData = true;
        else if (line.rfind("END_DATA", 0) == 0 && line.rfind("END_DATA_FORMAT", 0) != 0)
            inData = false;
        else if (inData)
            ti3.data.push_back(line);
        else if (line.rfind("NUMBER_OF_SETS", 0) != 0)
            ti3.header.push_back(line);
    }
    return ti3;
}

// The first patches of the published data as a chart text, with extra keyword lines.
std::string StripCut(int n, const std::string& keywords = "")
{
    // Static, so the file is parsed at the first call and shared by all later cuts.
    static const StripTi3 ti3 = ReadStripTi3();
    std::ostringstream text;
    for (const std::string& line : ti3.header)
    {
        text << line << "\n";
        // The keywords go in right after the CREATED line, ahead of the data. They are copied as
        // they are, so each must bring its own line end.
        if (line.rfind("CREATED", 0) == 0) text << keywords;
    }
    text << "NUMBER_OF_SETS " << n << "\nBEGIN_DATA\n";
    // The index is not checked: n must not exceed the number of published patches.
    for (int i = 0; i < n; ++i)
        text << ti3.data[size_t(i)] << "\n";
    text << "END_DATA\n";
    return text.str();
}

// The name may include a subfolder, as in the rename test, which creates that folder first.
fs::path WriteStrip(const std::string& name, const std::string& text)
{
    const fs::path file = VhTestFolder() / name;
    VhWriteTestFile(file, text);
    return file;
}

VhFileSpec StripSpec(const fs::path& file)
{
    return VhFileSpec(VhString(file.c_str()));
}
} // namespace

// The strip is recognised from its patch count and, for 46 and 40 patches, from its layout; the
// layout comes from the orientation keyword (always negative), the row length or the count.
TEST(VhReprofilerStripTest, KindAndLayoutFromTheMeasurement)
{
    struct StripKindRow
    {
        int patches;
        const char* keywords;
        int kind;
        // Zero means the row gives no layout keyword, and then neither layout nor row length is
        // compared.
        int layout;
        // For a positive layout this is the patch count divided by it: 88 / 2 = 44 and 46 / 23 =
        // 2. With the orientation keyword it stays the full count, 12.
        int rowLength;
    };
    // The counts 46 and 40 appear twice because the layout decides there: 46 patches are kind 9
    // with layout 1 but kind 4 with layout 23. The last two rows show that orientation 2 and -2
    // both end as -2.
    const std::vector<StripKindRow> rows = {
        {88, "LGOROWLENGTH 2\n", 0, 2, 44},
        {88, "", 0, 0, 88},
        {76, "", 1, 0, 76},
        {72, "", 2, 0, 72},
        {86, "", 3, 0, 86},
        {90, "", 3, 0, 90},
        {46, "LGOROWLENGTH 1\n", 9, 1, 46},
        {46, "LGOROWLENGTH 23\n", 4, 23, 2},
        {40, "LGOROWLENGTH 1\n", 5, 1, 40},
        {40, "LGOROWLENGTH 20\n", 10, 20, 2},
        {26, "", 6, 0, 26},
        {54, "", 7, 0, 54},
        {62, "", 8, 0, 62},
        {45, "", 11, 0, 45},
        {41, "", 12, 0, 41},
        {42, "", 12, 0, 42},
        {47, "", 13, 0, 47},
        {51, "", 14, 0, 51},
        {52, "", 14, 0, 52},
        {53, "", 15, 0, 53},
        {12, "KEYWORD \"VhORIENTATION\"\nVhORIENTATION 2\n", 15, -2, 12},
        {12, "KEYWORD \"VhORIENTATION\"\nVhORIENTATION -2\n", 15, -2, 12},
    };
    for (const StripKindRow& row : rows)
    {
        SCOPED_TRACE(std::to_string(row.patches) + " " + row.keywords);
        // A new strip for each row, so no kind or layout can carry over from the row before.
        VhReprofilerStrip strip;
        ASSERT_TRUE(
            strip.Load(StripSpec(WriteStrip("strip.txt", StripCut(row.patches, row.keywords)))));
        EXPECT_EQ(strip.GetMeasuredValues().GetCols(), row.patches);
        EXPECT_EQ(strip.GetDeviceValues().GetCols(), row.patches);
        EXPECT_EQ(strip.GetDeviceValues().GetType(), VhColorTypeCMYK);
        EXPECT_EQ(strip.GetDeviceColorType(), VhColorTypeCMYK);
        EXPECT_EQ(strip.GetColorSpaceName(), VhString("CMYK"));
        EXPECT_EQ(strip.GetKind(), row.kind);
        // Without a layout keyword the chart's guess for the count stands.
        if (row.layout != 0)
        {
            EXPECT_EQ(strip.GetLayout(), row.layout);
            EXPECT_EQ(strip.GetRowLength(), row.rowLength);
        }
    }
    // The table compares only numbers; this checks the name that belongs to kind 0.
    VhReprofilerStrip strip;
    strip.Load(StripSpec(WriteStrip("strip.txt", StripCut(88))));
    EXPECT_EQ(strip.GetKindName(), VhString("Varnholt Color Control Strip CMYK Large"));
}

// Only text and CSV files are read; an empty one or another kind leaves the strip reset.
TEST(VhReprofilerStripTest, FilesThatAreNoMeasurement)
{
    VhReprofilerStrip strip;
    const fs::path good = WriteStrip("good.txt", StripCut(10));
    struct StripFileRow
    {
        const char* name;
        fs::path file;
        bool loads;
    };
    // The picture row has the same text as the good strip, so only its .png name can cause the
    // refusal.
    const std::vector<StripFileRow> rows = {
        {"missing", VhTestFolder() / "missing.txt", false},
        {"empty text", WriteStrip("empty.txt", ""), false},
        {"a nul first", WriteStrip("nul.txt", std::string(1, '\0') + "CGATS"), false},
        {"a picture by name", WriteStrip("strip.png", StripCut(10)), false},
        {"a strip", good, true},
    };
    for (const StripFileRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Fills the strip with 10 patches first. The zero columns expected after a refused file
        // then prove a reset, not just a strip that was never filled.
        strip.Load(StripSpec(good));
        EXPECT_EQ(strip.Load(StripSpec(row.file)), row.loads);
        EXPECT_EQ(strip.GetMeasuredValues().GetCols(), row.loads ? 10 : 0);
        // A refused file must not leave the path of the earlier good one behind.
        EXPECT_EQ(strip.GetMeasurementFile().GetPath().IsEmpty(), !row.loads);
    }
    // Measured values without device values: nothing to take them from.
    const std::string labOnly =
        "CGATS.17\nNUMBER_OF_FIELDS 4\nBEGIN_DATA_FORMAT\nSAMPLE_ID LAB_L "
        "LAB_A LAB_B\nEND_DATA_FORMAT\nNUMBER_OF_SETS 2\nBEGIN_DATA\n1 95 0 "
        "-2\n2 50 10 10\nEND_DATA\n";
    ASSERT_TRUE(strip.Load(StripSpec(WriteStrip("lab.txt", labOnly))));
    EXPECT_EQ(strip.GetMeasuredValues().GetCols(), 2);
    EXPECT_EQ(strip.GetDeviceValues().GetCols(), 0);
    // The last row left CMYK patches in the strip, so "None" also shows that the old colour space
    // does not linger.
    EXPECT_EQ(strip.GetColorSpaceName(), VhString("None"));
}

// A file the certification tool wrote under a temporary name moves to the paper or the strip
// name and its creation time; other names stay.
TEST(VhReprofilerStripTest, TemporaryMeasurementFilesAreRenamed)
{
    ReprofilerStripApplication application;
    application.SetName("Pelto3Strip");
    // The wedge name becomes the first part of the new file name for a strip; the white
    // measurement gets "Paper" instead.
    const std::string keywords = "USED_WEDGE \"MediaWedge3\"\n";
    struct StripRenameRow
    {
        const char* name;
        int patches;
        const char* expected; // empty: the file keeps its name
    };
    // The temporary prefix must stand at the very start and be followed by the application name,
    // with "white_" between them for paper. "x__tmp_" and "__tmp_other" each break one of these
    // conditions.
    const std::vector<StripRenameRow> rows = {
        {"__tmp_white_Pelto3Strip2026-12-15.txt", 1, "Paper_2026-12-15T10_20_30.txt"},
        {"__tmp_Pelto3Strip2026-12-15.txt", 72, "MediaWedge3_2026-12-15T10_20_30.txt"},
        {"__tmp_other2026-12-15.txt", 72, ""},
        {"x__tmp_Pelto3Strip.txt", 72, ""},
        {"__tmp_Pelto3Strip.txt", 72, "MediaWedge3_2026-12-15T10_20_30.txt"},
    };
    for (const StripRenameRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Two rows end in the same MediaWedge3 name, so the result of one must be gone before the
        // other runs.
        fs::remove_all(VhTestFolder() / "rename");
        fs::create_directories(VhTestFolder() / "rename");
        std::string text = StripCut(row.patches, keywords);
        const size_t at = text.find("CREATED");
        // Replaces the line up to its line end with a fixed time, which makes the new name
        // predictable. The colons of 10:20:30 become underscores in it.
        text.replace(at, text.find('\n', at) - at, "CREATED \"2026-12-15T10:20:30\"");
        const fs::path file = WriteStrip("rename/" + std::string(row.name), text);
        VhReprofilerStrip strip;
        ASSERT_TRUE(strip.Load(StripSpec(file)));
        const fs::path stored(strip.GetMeasurementFile().GetPath().CStr());
        if (*row.expected)
        {
            // The strip must report the new path, and the old name must be gone: the file is
            // moved, not copied.
            EXPECT_EQ(stored, VhTestFolder() / "rename" / row.expected);
            EXPECT_FALSE(fs::exists(file));
        }
        else
            EXPECT_EQ(stored, file);
        EXPECT_TRUE(fs::exists(stored));
    }
}

// The paper alone: typed, from a printer profile (its media white, LittleCMS's within 0.01), from
// a measurement file (its lightest patch) and as a spectrum of 36 values.
TEST(VhReprofilerStripTest, PaperWhite)
{
    VhReprofilerStrip strip;
    strip.SetPaperLab(VhString("95 1 -3"));
    ASSERT_EQ(strip.GetMeasuredValues().GetCols(), 1);
    EXPECT_EQ(strip.GetMeasuredValues().GetType(), VhColorTypeLab);
    EXPECT_EQ(strip.GetPaperLabText(), VhString("95.00 1.00 -3.00"));
    EXPECT_EQ(strip.GetDeviceValues().GetType(), VhColorTypeCMYK);
    // Bare paper carries no ink, so all four CMYK values are zero.
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(strip.GetDeviceValues().GetColumn(0).GetValue(c), 0.0);
    // The zeros above are only a default: a typed Lab value says nothing about the device, so its
    // type stays 0. Padding with CMYK, which the values already have, returns false; RGB returns
    // true and turns "no ink" into 255.
    EXPECT_EQ(strip.GetDeviceColorType(), VhColorType(0));
    EXPECT_FALSE(strip.PadDeviceValues(VhColorTypeCMYK));
    EXPECT_TRUE(strip.PadDeviceValues(VhColorTypeRGB));
    EXPECT_EQ(strip.GetDeviceValues().GetColumn(0).GetValue(2), 255.0);
    EXPECT_FALSE(strip.PadDeviceValues(VhColorTypeLab));

    const fs::path profile = fs::path(VH_LUT_PROFILES_DIR) / "fogra29_v2.icc";
    strip.LoadPaper(StripSpec(profile));
    ASSERT_EQ(strip.GetMeasuredValues().GetCols(), 1);
    cmsHPROFILE lcms = cmsOpenProfileFromFile(profile.c_str(), "r");
    ASSERT_NE(lcms, nullptr);
    // The tag's memory belongs to the open profile, so the comparisons must come before
    // cmsCloseProfile.
    const auto* white = static_cast<const cmsCIEXYZ*>(cmsReadTag(lcms, cmsSigMediaWhitePointTag));
    ASSERT_NE(white, nullptr);
    const VhVector paper = strip.GetMeasuredValues().GetColumn(0);
    EXPECT_EQ(paper.GetType(), VhColorTypeXYZ);
    // LittleCMS gives XYZ with white near 1, the strip with white near 100, hence the factor.
    EXPECT_NEAR(paper.GetValue(0), 100 * white->X, 0.01);
    EXPECT_NEAR(paper.GetValue(1), 100 * white->Y, 0.01);
    EXPECT_NEAR(paper.GetValue(2), 100 * white->Z, 0.01);
    cmsCloseProfile(lcms);
    // Unlike typed paper, a printer profile does tell the device type.
    EXPECT_EQ(strip.GetDeviceColorType(), VhColorTypeCMYK);
    EXPECT_EQ(strip.GetDeviceValues().GetRows(), 4);

    // The published data's lightest patch by the length of its XYZ.
    double best = -1;
    double bestLab[3] = {};
    for (const std::string& line : ReadStripTi3().data)
    {
        std::istringstream fields(line);
        double id, c, m, y, k, x, yy, z, l, a, b;
        // The fields come as id, CMYK, XYZ, Lab. The Y of XYZ is read into yy because y already
        // holds yellow.
        fields >> id >> c >> m >> y >> k >> x >> yy >> z >> l >> a >> b;
        // The length of the XYZ vector serves as lightness: 60 60 30 gives 90, while 40 40 20
        // gives 60 and loses.
        const double length = std::sqrt(x * x + yy * yy + z * z);
        // Starting from -1 lets the first patch in; among equally long ones the earliest is kept.
        if (length <= best) continue;
        best = length;
        bestLab[0] = l, bestLab[1] = a, bestLab[2] = b;
    }
    strip.LoadPaper(StripSpec(kStripTi3));
    ASSERT_EQ(strip.GetMeasuredValues().GetCols(), 1);
    std::istringstream lab(strip.GetPaperLabText().CStr());
    for (double expected : bestLab)
    {
        double value = 0;
        lab >> value;
        // The text has two decimals, so rounding alone can shift a value by 0.005.
        EXPECT_NEAR(value, expected, 0.011);
    }
    EXPECT_EQ(strip.GetDeviceValues().GetRows(), 4);

    // A chart without fields or patches must also remove the paper loaded before it.
    strip.LoadPaper(StripSpec(WriteStrip("broken.txt", "CGATS.17\nBEGIN_DATA\n")));
    EXPECT_EQ(strip.GetMeasuredValues().GetCols(), 0);

    std::string spectrum;
    // Each band differs, running from 0.800 to 0.835, so the check of value 35 shows that the last
    // band arrived in its place.
    for (int band = 0; band < 36; ++band)
        spectrum += std::to_string(0.8 + band * 0.001) + " ";
    strip.SetPaperSpectrum(VhString(spectrum.c_str()), VhColorTypeCMYK);
    EXPECT_EQ(strip.GetMeasuredValues().GetRows(), 36);
    EXPECT_EQ(strip.GetMeasuredValues().GetType(), VhColorTypeRefl);
    EXPECT_NEAR(strip.GetMeasuredValues().GetColumn(0).GetValue(35), 0.835, 1e-6);
    EXPECT_EQ(strip.GetDeviceValues().GetRows(), 4);
    strip.SetPaperSpectrum(VhString(spectrum.c_str()), VhColorTypeRGB);
    EXPECT_EQ(strip.GetDeviceValues().GetColumn(0).GetValue(0), 255.0);
    try
    {
        strip.SetPaperSpectrum(VhString("0.8 0.8 0.8"), VhColorTypeCMYK);
        // Reached only when nothing was thrown; without it a missing error would pass unnoticed.
        ADD_FAILURE() << "three values are no spectrum";
    }
    catch (const VhError& error)
    {
        EXPECT_EQ(error.GetCode(), VhFormatErr);
    }
}

// A reset empties the patches but keeps the tone-value name and the device colour type.
TEST(VhReprofilerStripTest, ResetKeepsTheToneValueNameAndDeviceType)
{
    VhReprofilerStrip strip;
    EXPECT_EQ(strip.GetColorSpaceName(), VhString("None"));
    EXPECT_EQ(strip.GetKindName(), VhString("Custom Strip"));
    // Gives the strip a tone-value name, a device type and patches, so that the reset has
    // something to keep and something to drop.
    ASSERT_TRUE(
        strip.Load(StripSpec(WriteStrip("tvi.txt", StripCut(72, "TVI \"ISO12647-2 A\"\n")))));
    EXPECT_EQ(strip.GetTviName(), VhString("ISO12647-2 A"));
    strip.Reset();
    EXPECT_EQ(strip.GetTviName(), VhString("ISO12647-2 A"));
    EXPECT_EQ(strip.GetDeviceColorType(), VhColorTypeCMYK);
    EXPECT_EQ(strip.GetMeasuredValues().GetCols(), 0);
    EXPECT_EQ(strip.GetKind(), VhReprofilerStrip::kCustomStrip);
    EXPECT_EQ(strip.GetLayout(), 0);
    EXPECT_EQ(strip.GetPaperLabText(), VhString(""));
}

// The standard strips' device values: the shipped files, the predefined media wedges, nothing for
// the grey strip.
TEST(VhReprofilerStripTest, StandardDeviceValuesOfTheKnownStrips)
{
    struct StandardStripRow
    {
        int patches;
        const char* keywords;
        int columns;
        VhColorType type;
    };
    // The 26-patch row expects RGB although the loaded cut is CMYK: the values follow from the
    // recognised kind, not from the file's own device values. The 46-patch row needs its keyword
    // because two kinds share that count.
    const std::vector<StandardStripRow> rows = {
        {88, "", 88, VhColorTypeCMYK},
        {26, "", 26, VhColorTypeRGB},
        {72, "", 72, VhColorTypeCMYK},
        {46, "LGOROWLENGTH 1\n", 46, VhColorTypeCMYK},
        {51, "", 0, 0},
    };
    for (const StandardStripRow& row : rows)
    {
        SCOPED_TRACE(row.patches);
        VhReprofilerStrip strip;
        ASSERT_TRUE(
            strip.Load(StripSpec(WriteStrip("std.txt", StripCut(row.patches, row.keywords)))));
        const VhMatrix values = strip.StandardDeviceValues();
        EXPECT_EQ(values.GetCols(), row.columns);
        if (row.columns > 0)
        {
            // An empty matrix has no type worth comparing, so the grey strip's row skips this.
            EXPECT_EQ(values.GetType(), row.type);
        }
    }
}
