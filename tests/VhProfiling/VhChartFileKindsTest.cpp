/*
 * Checks how colour charts are read and written by file kind: swatch files, CGATS text, PSN, ICC
 * profiles, CSC and TIFF patch images. Small helpers build charts in memory as matrices with one
 * column per patch; the tests save or read them in the test folder and compare the result with a
 * stored file, with LittleCMS or with the chart read back. Expected failures are compared as codes
 * from VhErrorCodeOf, where 0 stands for success. The swatch inputs are made by a Python script
 * and the TIFF result is inspected with tiffinfo, so both tools must be installed.
 */
#include "VhChartFile.h"

#include "VhColorChart.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhModuleMgr.h"
#include "VhPixMapTiff.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
const std::string kSwatchScript = VH_TEST_DATA_DIR "/swatch/make_swatches.py";
// The written swatch file is compared with this one byte for byte, so a change of record order,
// rounding or generated names in the writer shows up as a difference.
const std::string kSwatchWritten = VH_TEST_DATA_DIR "/swatch/written.aco";
const std::string kKindsFograProfile = std::string(VH_LUT_PROFILES_DIR) + "/fogra29_v2.icc";

VhFileSpec KindsSpec(const fs::path& path)
{
    return VhFileSpec(VhString(path.c_str()));
}

// The kind goes to the shell as a bare word and only the paths are quoted, so kind must need no
// quoting. A failing script is reported by EXPECT and the path is still returned; the caller then
// goes on with a file that may not exist.
fs::path MakeSwatchFile(const char* kind, const char* name)
{
    const fs::path file = VhTestFolder() / name;
    const VhCommandResult result = VhRunCommand("/usr/bin/python3 " + VhQuoted(kSwatchScript) +
                                                " " + kind + " " + VhQuoted(file));
    EXPECT_EQ(result.status, 0) << result.output;
    return file;
}

// An inner list is one colour and becomes one column: {{20, 40, 60, 0}, {0, 100, 100, 20}} gives a
// 4 x 2 CMYK block with block(1, 1) = 100. The rows are sized from the type and not from the
// lists, so an inner list must not be longer than the type's channel count.
VhMatrix KindsBlock(VhColorType type, const std::vector<std::vector<double>>& columns)
{
    VhMatrix block(VhColorTypeChannels(type), int32_t(columns.size()), type);
    for (size_t j = 0; j < columns.size(); ++j)
        for (size_t i = 0; i < columns[j].size(); ++i)
            block(int32_t(i), int32_t(j)) = columns[j][i];
    return block;
}

// A patch gets the same remission in all its bands, so {0.3, 0.7} is a darker and a lighter
// neutral patch.
VhMatrix FlatSpectra(const std::vector<double>& remissions)
{
    VhMatrix block(VhColorTypeChannels(VhColorTypeRefl), int32_t(remissions.size()),
                   VhColorTypeRefl);
    for (int32_t j = 0; j < block.GetCols(); ++j)
        for (int32_t i = 0; i < block.GetRows(); ++i)
            block(i, j) = remissions[size_t(j)];
    return block;
}
} // namespace

// A version-1 section followed by a named version-2 one: the colours and names of the second.
// Each name goes to the last column of the larger block so far, as the format's readers do.
TEST(VhChartFileKindsTest, SwatchSectionsAndNames)
{
    VhColorChart chart;
    VhReadChartFile(chart, KindsSpec(MakeSwatchFile("two-sections", "two.aco")));
    const VhMatrix cmyk = chart.GetData(VhColorTypeCMYK);
    const VhMatrix lab = chart.GetData(VhColorTypeLab);
    // The sizes are asserted, not just expected, because the reads below index these columns and
    // must not run on a smaller block.
    ASSERT_EQ(cmyk.GetCols(), 2);
    ASSERT_EQ(lab.GetCols(), 1);
    EXPECT_EQ(chart.GetData(VhColorTypeRGB).GetCols(), 0);
    // One 16-bit step of an ink is 100 / 65535, about 0.0015, so 1e-3 allows less than one step of
    // error.
    EXPECT_NEAR(cmyk(0, 0), 20.0, 1e-3);
    EXPECT_NEAR(cmyk(1, 0), 40.0, 1e-3);
    EXPECT_NEAR(cmyk(2, 0), 60.0, 1e-3);
    EXPECT_NEAR(cmyk(1, 1), 100.0, 1e-3);
    // Swatch files hold Lab in hundredths, so 50.25 is stored as 5025 and comes back without
    // rounding loss.
    EXPECT_NEAR(lab(0, 0), 50.25, 1e-9);
    EXPECT_NEAR(lab(1, 0), -20.5, 1e-9);
    EXPECT_NEAR(lab(2, 0), 30.75, 1e-9);
    // Three colours share two column numbers here, because the larger block ends with two columns.
    // At least one name is therefore overwritten by a later one, and the two checked are those
    // that remain.
    EXPECT_STREQ(chart.GetSampleString(1, 0, "").CStr(), "Leaf");
    EXPECT_STREQ(chart.GetSampleString(1, 1, "").CStr(), "Signal red");
}

// A chart of a 'refl' and a 'CMYK' block is written as the remission data in Lab, one colour per
// patch, in both sections, each named by its sample name or "COLOR_%d".
TEST(VhChartFileKindsTest, SwatchWrittenAsTheFormatSays)
{
    VhColorChart chart;
    chart.AddData(FlatSpectra({0.3, 0.7}), false);
    chart.AddData(KindsBlock(VhColorTypeCMYK, {{20, 40, 60, 0}, {0, 100, 100, 20}}), false);
    // Only the first patch is named, so the second one must get a generated name. The quotation
    // marks are part of the string that is set.
    chart.SetSampleString(1, 0, "\"Light one\"");
    const fs::path file = VhTestFolder() / "written.aco";
    VhSaveChartFile(chart, KindsSpec(file));
    EXPECT_EQ(VhReadTestFile(file), VhReadTestFile(kSwatchWritten));
}

// Counts and name lengths beyond the bytes left, and a section cut short, are VhFormatErr and
// leave the chart as it was; more than 65,535 colours are refused before a byte is written.
TEST(VhChartFileKindsTest, SwatchLimits)
{
    // The damaged inputs below are made from this one valid file, so a row fails for its own
    // damage and not for another difference.
    const std::string good = VhReadTestFile(MakeSwatchFile("two-sections", "limits.aco"));
    struct SwatchLimitRow
    {
        const char* name;
        std::string bytes;
        int32_t code;
        int32_t colors;
    };
    std::string hugeCount = good;
    // Byte 2 is the high byte of the first section's big-endian colour count. The count 2 becomes
    // 0xFF02 = 65,282, far more 10-byte records than the data hold.
    hugeCount[2] = char(0xFF);
    std::string hugeName = good;
    // The first name's unit count, after the version-1 section (24 bytes) and the first record.
    hugeName[24 + 4 + 10] = char(0x7F);
    // The second section replaces the first instead of adding to it: the whole file gives 3
    // colours, not 5, and the first 24 bytes alone give 2. When the second section is damaged the
    // result is 0, so the 2 good colours of the first must not reach the chart either. Empty data
    // is no error and adds nothing.
    const SwatchLimitRow rows[] = {
        {"whole", good, 0, 3},
        {"cut inside the second section", good.substr(0, good.size() - 3), VhFormatErr, 0},
        {"count beyond the data", hugeCount, VhFormatErr, 0},
        {"name beyond the data", hugeName, VhFormatErr, 0},
        {"only the first section", good.substr(0, 24), 0, 2},
        {"empty", "", 0, 0},
    };
    for (const SwatchLimitRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhColorChart chart;
        EXPECT_EQ(VhErrorCodeOf(
                      [&] {
                          VhReadSwatchData(chart,
                                           reinterpret_cast<const uint8_t*>(row.bytes.data()),
                                           row.bytes.size());
                      }),
                  row.code);
        int32_t colors = 0;
        // Colours of different types lie in different blocks, so the total is summed: the whole
        // file has two CMYK columns and one Lab column.
        for (int32_t b = 0; b < chart.GetBlockCount(); ++b)
            colors += chart.GetBlock(b).GetCols();
        EXPECT_EQ(colors, row.colors);
    }

    const fs::path file = VhTestFolder() / "many.aco";
    // 65,535 is the largest count that fits a 16-bit field, so the two values lie on either side
    // of the limit.
    for (const int32_t count : {65535, 65536})
    {
        SCOPED_TRACE(count);
        // Without this the file written for 65,535 colours would still be there in the next round,
        // and the check that nothing was written would fail.
        fs::remove(file);
        VhColorChart chart;
        VhMatrix gray(1, count, VhColorTypeGray);
        chart.AddData(gray, false);
        const int32_t code = VhErrorCodeOf([&] { VhWriteSwatchFile(chart, KindsSpec(file), -1); });
        EXPECT_EQ(code, count > 65535 ? VhFormatErr : 0);
        EXPECT_EQ(fs::exists(file), count <= 65535);
    }
}

// Reading a second file into a chart overwrites the blocks of the types it holds, keeps the
// others and replaces every keyword, whatever the kind of file.
TEST(VhChartFileKindsTest, ReadingKeepsOtherBlocksAndReplacesKeywords)
{
    const fs::path text = VhTestFolder() / "second.txt";
    VhWriteTestFile(text, "CGATS.17\nORIGINATOR \"second\"\nNUMBER_OF_FIELDS 8\nBEGIN_DATA_FORMAT\n"
                          "SAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K LAB_L LAB_A LAB_B\n"
                          "END_DATA_FORMAT\nNUMBER_OF_SETS 3\nBEGIN_DATA\n"
                          "1 0 0 0 0 95 0 0\n2 100 0 0 0 55 -37 -50\n3 0 0 0 100 16 0 0\n"
                          "END_DATA\n");
    // The same three patches as in the text file, with ink on a scale of 0 to 255 instead of
    // percent: 255 here stands where the text has 100.
    const fs::path psn = VhTestFolder() / "second.psn";
    VhWriteTestFile(psn, "numPatches 3\nPatchesColorspace 1129142603\n"
                         "Patches1 1 0 0 0 0\nPatches2 2 255 0 0 0\nPatches3 3 0 0 0 255\n"
                         "numAcquiredPatches 3\n95 0 0\n55 -37 -50\n16 0 0\n");
    struct KindReadRow
    {
        const char* name;
        fs::path file;
        int32_t patches;
    };
    // The number is the CMYK column count after reading. The chart starts with one CMYK patch, so
    // 3 columns show that the block was replaced; appending would give 4.
    const KindReadRow rows[] = {
        {"IT8/CGATS text", text, 3},
        {"PSN", psn, 3},
        {"swatch", MakeSwatchFile("two-sections", "second.aco"), 2},
        {"printer profile", kKindsFograProfile, 1485},
    };
    for (const KindReadRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        // A new chart for each row keeps the blocks and keywords of one file kind from hiding a
        // failure in the next.
        VhColorChart chart;
        chart.AddData(KindsBlock(VhColorTypeRGB, {{1, 2, 3}}), false);
        chart.AddData(KindsBlock(VhColorTypeCMYK, {{9, 9, 9, 9}}), false);
        chart.SetKeyword("Stale", "1");
        VhReadChartFile(chart, KindsSpec(row.file));
        // RGB occurs in none of the four files, so the patch added above must survive the reading.
        EXPECT_EQ(chart.GetData(VhColorTypeRGB).GetCols(), 1);
        EXPECT_EQ(chart.GetData(VhColorTypeCMYK).GetCols(), row.patches);
        // The Lab count can't be compared with row.patches, because the swatch file has one Lab
        // colour beside two CMYK colours.
        EXPECT_GT(chart.GetData(VhColorTypeLab).GetCols(), 0);
        EXPECT_STREQ(chart.GetKeyword("Stale", "gone").CStr(), "gone");
        EXPECT_EQ(fs::path(chart.GetFileSpec().GetPath().CStr()), row.file);
    }
}

// A chart saved as a named-colour profile: LittleCMS reads the names and the 16-bit values, the
// reference profile travels in a 'psid' and comes back as REFERENCE_PROFILE; spectral
// measurements give a Lab PCS.
TEST(VhChartFileKindsTest, NamedColorProfiles)
{
    struct NamedProfileRow
    {
        const char* name;
        VhMatrix measured;
        cmsColorSpaceSignature pcs;
    };
    // The PCS follows the measured block: XYZ data give an XYZ profile, while Lab and spectral
    // data both give Lab.
    const NamedProfileRow rows[] = {
        {"Lab", KindsBlock(VhColorTypeLab, {{50, 20, -30}, {90, -5, 5.5}}), cmsSigLabData},
        {"XYZ", KindsBlock(VhColorTypeXYZ, {{20, 21, 22}, {80, 85, 70}}), cmsSigXYZData},
        {"spectral", FlatSpectra({0.3, 0.7}), cmsSigLabData},
    };
    for (const NamedProfileRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhColorChart chart;
        const VhMatrix cmyk = KindsBlock(VhColorTypeCMYK, {{10, 20, 30, 40}, {100, 0, 50, 0}});
        chart.AddData(cmyk, false);
        chart.AddData(row.measured, false);
        chart.SetSampleString(1, 0, "Ocean");
        chart.SetKeywordById(6, "source.icc");
        const fs::path file = VhTestFolder() / "named.icc";
        VhSaveChartFile(chart, KindsSpec(file));

        cmsHPROFILE profile = cmsOpenProfileFromFile(file.c_str(), "r");
        ASSERT_NE(profile, nullptr);
        EXPECT_EQ(cmsGetDeviceClass(profile), cmsSigNamedColorClass);
        EXPECT_EQ(cmsGetColorSpace(profile), cmsSigCmykData);
        EXPECT_EQ(cmsGetPCS(profile), row.pcs);
        // The list belongs to the open profile, so it is used only before cmsCloseProfile below.
        auto* list = static_cast<cmsNAMEDCOLORLIST*>(cmsReadTag(profile, cmsSigNamedColor2Tag));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(cmsNamedColorCount(list), 2u);
        // The expected names and PCS values are taken from the chart itself. This also gives Lab
        // values for the spectral row, which has no Lab block to compare with, and a name for the
        // second patch, which was never named.
        VhMatrix device, pcs;
        VhRefArray<VhString> names;
        chart.GetNamedColors(VhColorTypeCMYK,
                             row.pcs == cmsSigXYZData ? VhColorTypeXYZ : VhColorTypeLab, device,
                             pcs, names);
        for (cmsUInt32Number k = 0; k < 2; ++k)
        {
            // cmsNamedColorInfo gets no buffer lengths, so the arrays must have the sizes
            // LittleCMS documents: 256 characters for the name and 33 each for prefix and suffix.
            char name[256], prefix[33], suffix[33];
            cmsUInt16Number pcsWords[3], colorant[cmsMAXCHANNELS];
            ASSERT_TRUE(cmsNamedColorInfo(list, k, name, prefix, suffix, pcsWords, colorant));
            EXPECT_STREQ(name, names.GetAt(int32_t(k)).CStr());
            // Ink percent is scaled to the full 16-bit range: 20 % is 13107. The tolerance of 0.5
            // accepts nothing but rounding to the nearest word.
            for (int32_t c = 0; c < 4; ++c)
                EXPECT_NEAR(colorant[c], cmyk(c, int32_t(k)) / 100.0 * 65535, 0.5);
            // LittleCMS decodes the PCS words with the profile's own encoding.
            if (row.pcs == cmsSigLabData)
            {
                // In this encoding a step of a or b is 1/256, about 0.004, so 0.01 leaves room for
                // rounding but not for a wrong scale.
                cmsCIELab lab;
                cmsLabEncoded2FloatV2(&lab, pcsWords);
                EXPECT_NEAR(lab.L, pcs(0, int32_t(k)), 0.01);
                EXPECT_NEAR(lab.a, pcs(1, int32_t(k)), 0.01);
                EXPECT_NEAR(lab.b, pcs(2, int32_t(k)), 0.01);
            }
            else
            {
                cmsCIEXYZ xyz;
                cmsXYZEncoded2Float(&xyz, pcsWords);
                // LittleCMS gives XYZ with white near 1, the chart with white near 100, hence the
                // factor.
                EXPECT_NEAR(xyz.X * 100, pcs(0, int32_t(k)), 0.01);
                EXPECT_NEAR(xyz.Y * 100, pcs(1, int32_t(k)), 0.01);
            }
        }
        // The profile is closed before the same file is opened again by the chart reader.
        cmsCloseProfile(profile);

        VhColorChart back;
        VhReadChartFile(back, KindsSpec(file));
        EXPECT_STREQ(back.GetKeywordById(6, "").CStr(), "source.icc");
        EXPECT_EQ(back.GetData(VhColorTypeCMYK).GetCols(), 2);
    }
}

// Writing by kind: a TIFF patch image of one pixel per patch, no image class for PNG (nothing
// written), CSV and PSN refused, four blocks to a text file with the fourth left out.
TEST(VhChartFileKindsTest, WritingByKind)
{
    VhColorChart chart;
    std::vector<std::vector<double>> colors;
    // Cyan rises from 0 to 90 while yellow falls from 100 to 10, so the ten patches all differ.
    for (int32_t j = 0; j < 10; ++j)
        colors.push_back({double(j) * 10, 0, 100 - double(j) * 10, 0});
    chart.AddData(KindsBlock(VhColorTypeCMYK, colors), false);

    // The TIFF class is registered in the shared module manager only for this one save. The code
    // is kept and asserted after Unregister, because an assertion that left the test earlier would
    // leave the class registered for later tests.
    VhPixMapTiffRegister(VhModuleMgrRegisterCallback);
    const fs::path tiff = VhTestFolder() / "patches.tif";
    const int32_t tiffCode = VhErrorCodeOf([&] { VhSaveChartFile(chart, KindsSpec(tiff)); });
    VhModuleMgr::GetInstance()->Unregister("PixMapTiff");
    ASSERT_EQ(tiffCode, 0);
    int32_t rows = 0, cols = 0;
    VhChartGridSize(rows, cols, 10, 0);
    const VhCommandResult info = VhRunCommand("tiffinfo " + VhQuoted(tiff) + " 2>&1");
    EXPECT_EQ(info.status, 0) << info.output;
    // The width is the patch count divided by the rows, rounded up: 3 rows would need (10 + 2) / 3
    // = 4 pixels per row.
    EXPECT_NE(info.output.find("Image Width: " + std::to_string((10 + rows - 1) / rows) +
                               " Image Length: " + std::to_string(rows)),
              std::string::npos)
        << info.output;

    struct WriteKindRow
    {
        const char* name;
        const char* file;
        int32_t code;
    };
    // The PNG row depends on no PNG class being registered: the kind is known, but there is no
    // object to write it with. CSV and PSN can't be written at all and give another code.
    const WriteKindRow rows2[] = {
        {"PNG without an image class", "patches.png", VhPtrInvalid},
        {"CSV", "patches.csv", VhUndefProc},
        {"PSN", "patches.psn", VhUndefProc},
    };
    for (const WriteKindRow& row : rows2)
    {
        SCOPED_TRACE(row.name);
        const fs::path file = VhTestFolder() / row.file;
        EXPECT_EQ(VhErrorCodeOf([&] { VhSaveChartFile(chart, KindsSpec(file)); }), row.code);
        // A refused kind must not leave an empty file behind either.
        EXPECT_FALSE(fs::exists(file));
    }

    // A CSC file holds the first block as device values and the second as measurements.
    VhColorChart gamut;
    gamut.AddData(KindsBlock(VhColorTypeCMYK, {{0, 0, 0, 0}, {100, 0, 0, 0}}), false);
    gamut.AddData(KindsBlock(VhColorTypeLab, {{95, 0, 0}, {55, -37, -50}}), false);
    const fs::path csc = VhTestFolder() / "gamut.csc";
    VhSaveChartFile(gamut, KindsSpec(csc));
    VhColorChart gamutBack;
    VhReadChartFile(gamutBack, KindsSpec(csc));
    ASSERT_EQ(gamutBack.GetData(VhColorTypeCMYK).GetCols(), 2);
    ASSERT_EQ(gamutBack.GetData(VhColorTypeLab).GetCols(), 2);
    // Column 1 of both blocks is checked, so a swap of patches or of the two blocks would be
    // noticed.
    EXPECT_NEAR(gamutBack.GetData(VhColorTypeLab)(1, 1), -37.0, 0.01);
    EXPECT_NEAR(gamutBack.GetData(VhColorTypeCMYK)(0, 1), 100.0, 0.01);

    VhColorChart four;
    // Only types and column counts matter here, so the blocks are added without setting values.
    // RGB comes last and is therefore the one that is left out.
    for (VhColorType type : {VhColorTypeCMYK, VhColorTypeLab, VhColorTypeXYZ, VhColorTypeRGB})
        four.AddData(VhMatrix(VhColorTypeChannels(type), 2, type), false);
    const fs::path text = VhTestFolder() / "four.txt";
    VhSaveChartFile(four, KindsSpec(text));
    VhColorChart back;
    VhReadChartFile(back, KindsSpec(text));
    EXPECT_EQ(back.GetBlockCount(), 3);
    EXPECT_EQ(back.GetData(VhColorTypeRGB).GetCols(), 0);
}

// A file of an image kind is read as text: refused from 5,000,000 bytes on and when one byte in a
// hundred breaks UTF-8.
TEST(VhChartFileKindsTest, ImageKindsReadAsTextWithLimits)
{
    const std::string chartText = "CGATS.17\nNUMBER_OF_FIELDS 4\nBEGIN_DATA_FORMAT\n"
                                  "SAMPLE_ID LAB_L LAB_A LAB_B\nEND_DATA_FORMAT\n"
                                  "NUMBER_OF_SETS 1\nBEGIN_DATA\n1 50 0 0\nEND_DATA\n";
    // The bad bytes follow END_DATA, so they can't damage the patch itself, and newlines fill the
    // text up to the wanted length. 0x80 is a UTF-8 continuation byte without a lead byte, so each
    // one is invalid by itself. The length must exceed that of the chart text plus the bad bytes,
    // or resize would cut them off.
    auto padded = [&](size_t length, size_t badBytes)
    {
        std::string text = chartText + std::string(badBytes, char(0x80));
        text.resize(length, '\n');
        return text;
    };
    struct TextLimitRow
    {
        const char* name;
        std::string text;
        int32_t code;
    };
    // The rows lie on either side of both limits: 4,999,999 bytes pass and 5,000,000 do not; 9 bad
    // bytes in 1000 are 0.9 % and pass, 10 are 1 % and do not. Empty text is an error here, unlike
    // empty swatch data.
    const TextLimitRow rows[] = {
        {"just below the size limit", padded(4999999, 0), 0},
        {"at the size limit", padded(5000000, 0), VhFormatErr},
        {"nine bad bytes in a thousand", padded(1000, 9), 0},
        {"ten bad bytes in a thousand", padded(1000, 10), VhFormatErr},
        {"empty", "", VhFormatErr},
    };
    for (const TextLimitRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        const fs::path file = VhTestFolder() / "chart.tif";
        VhWriteTestFile(file, row.text);
        VhColorChart chart;
        EXPECT_EQ(VhErrorCodeOf([&] { VhReadChartFile(chart, KindsSpec(file)); }), row.code);
        // A refused file must leave no Lab block, an accepted one gives its single patch.
        EXPECT_EQ(chart.GetData(VhColorTypeLab).GetCols(), row.code ? 0 : 1);
    }
}
