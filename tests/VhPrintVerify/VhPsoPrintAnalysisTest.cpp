/*
 * Checks the print analysis from files to report. A typical test writes a generated run of colour
 * (CDV) and tone-value (TVI) files to the test folder, passes the folders as settings text with a
 * reference catalogue to Load, and then compares records, sheet counts, aims and statistics with
 * the data the files were made from. Table tests write through the analysis's own writer and
 * search the resulting text, so their report path ends in .html. Tests of whole tables call Load
 * first, while tests of single rows of cells work on an analysis that has loaded nothing. The
 * helpers in between build wedges, compute expected hue differences and pick colours and cells out
 * of the HTML.
 */
#include "VhPsoPrintAnalysis.h"

#include "VhColors.h"
#include "VhPsoColorStatistics.h"
#include "VhTestSupport.h"

#include "VhPsoTestRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

constexpr const char* kPrintTestReference = "FOGRA29 wedge";
// Three curves in the order optimum, maximum, minimum. Each gives its number of points, then the
// nominal tone values, then the TVI at each of them: the first has 3 points at 0, 50 and 100 with
// 0, 14 and 0.
constexpr const char* kPrintTestAim = "3 0 50 100 0 14 0\n3 0 50 100 0 18 0\n3 0 50 100 0 10 0";

using PrintRunFolders = VhPsoTestRun::RunFolders;
using VhPsoTestRun::WriteGeneratedRun;

// Makes the settings text that Load takes. An empty refWedge leaves the reference to be taken from
// the measurement files, and DataPath is derived from the colour folder, so it is empty when that
// folder is.
VhString PrintSettings(const PrintRunFolders& folders, const char* refWedge)
{
    VhDataBase settings;
    settings.SetString("CdvPath", folders.cdv.string().c_str());
    settings.SetString("TviPath", folders.tvi.string().c_str());
    settings.SetString("RefWedge", refWedge);
    settings.SetString("DataPath", folders.cdv.parent_path().string().c_str());
    return settings.ToText();
}

// A file name with the P and S numbers expected from it; -1 stands for a number the name does not
// give.
struct FileNumberRow
{
    const char* name;
    int32_t p;
    int32_t s;
};

TEST(VhPsoPrintAnalysis, FileNamesGiveTheirPageAndSheetNumbers)
{
    // The rows fix these rules: the letter must be a capital at the start of the name or after an
    // underscore, with digits behind it; text in brackets does not count; and where S occurs twice
    // the later one wins, so S3_P4_S7 gives sheet 7, not 3.
    const std::vector<FileNumberRow> rows = {
        {"Job12_P2_S0034", 2, 34},   {"Run_S5[b]", -1, 5},  {"P1_S2", 1, 2}, {"S3_P4_S7", 4, 7},
        {"Run_[P9]_S1", -1, 1},      {"PSO_Print", -1, -1}, {"Run", -1, -1}, {"p3_s4", -1, -1},
        {"Run_P12[a]_S1[b]", 12, 1}, {"Run_P_S", -1, -1},
    };
    for (const FileNumberRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        const VhPsoFileNumbers numbers = VhPsoParseFileNumbers(row.name);
        EXPECT_EQ(numbers.p, row.p);
        EXPECT_EQ(numbers.s, row.s);
    }
}

TEST(VhPsoPrintAnalysis, MeasurementFoldersListInNaturalOrder)
{
    const fs::path folder = VhTestFolder();
    // Mixed case and S9 beside S10 tell the orders apart: compared byte by byte, RUN_P2_S9 would
    // come first and S10 would stand before S9. The expected list ignores case and compares digits
    // as numbers.
    for (const char* name : {"run_P1_S10.txt", "Run_P1_S9.txt", "Run_P1_S1.txt", "RUN_P2_S9.txt"})
        VhWriteTestFile(folder / name, "x");
    // A folder whose name looks like a measurement must not turn up in the list.
    fs::create_directory(folder / "Sub_S0");
    std::vector<std::string> names;
    for (const VhFileSpec& file : VhPsoListMeasurementFolder(VhFileSpec(folder.string().c_str())))
        names.push_back(file.GetFileName().CStr());
    EXPECT_EQ(names, (std::vector<std::string>{"Run_P1_S1.txt", "Run_P1_S9.txt", "run_P1_S10.txt",
                                               "RUN_P2_S9.txt"}));
}

// Loads one run and follows it through every result Load fills: sheet counts, reference name,
// aims, colour records and tone-value records.
TEST(VhPsoPrintAnalysis, LoadsTheRunAgainstTheNamedReference)
{
    const PrintRunFolders folders = WriteGeneratedRun(VhTestFolder(), nullptr);
    const auto catalogue = VhPsoTestRun::Catalogue(kPrintTestReference, kPrintTestAim);
    VhPsoPrintAnalysis analysis(VhFileSpec((VhTestFolder() / "report.pdf").string().c_str()));
    ASSERT_TRUE(analysis.Load(PrintSettings(folders, kPrintTestReference), catalogue));

    // Sorted by name, digits as numbers, the sheets first appear as 3, 12, 40.
    const VhPsoSheetCounts expectedSheets = {{3, 2}, {12, 3}, {40, 1}};
    // Each pair is a sheet number and its number of files, so 2 + 3 + 1 accounts for the six files
    // of the run. Both kinds of file give the same counts because the run has one of each per
    // print.
    EXPECT_EQ(analysis.GetCdvSheetFiles(), expectedSheets);
    EXPECT_EQ(analysis.GetTviSheetFiles(), expectedSheets);
    EXPECT_EQ(analysis.GetCdvSheetCount(), 3);
    EXPECT_EQ(analysis.GetMaxPrintNumber(), 3);
    // Loading again counts the sheets afresh.
    {
        VhPsoPrintAnalysis again(VhFileSpec((VhTestFolder() / "again.pdf").string().c_str()));
        ASSERT_TRUE(again.Load(PrintSettings(folders, kPrintTestReference), catalogue));
        ASSERT_TRUE(again.Load(PrintSettings(folders, kPrintTestReference), catalogue));
        EXPECT_EQ(again.GetCdvSheetFiles(), expectedSheets);
        EXPECT_EQ(again.GetTviSheetFiles(), expectedSheets);
        // The records are replaced as well: if the second Load appended to those of the first,
        // there would be twice as many as the run has files.
        EXPECT_EQ(again.GetCdvRecords().size(), VhPsoTestRun::GeneratedRun().size());
    }
    EXPECT_EQ(analysis.GetReferenceName(), VhString(kPrintTestReference));
    EXPECT_EQ(VhTestStr(analysis.GetDataPath().GetPath()), folders.cdv.parent_path().string());

    // The model of the wedge evaluated at the wedge's own patches gives back its Lab.
    const VhMatrix lab = VhPsoTestRun::WedgeLab();
    const VhMatrix& aims = analysis.GetAimValues();
    // Rows are L, a and b, with one column per patch of the wedge. Both sizes are asserted before
    // the loop because it indexes the aims by the wedge's own columns.
    ASSERT_EQ(aims.GetRows(), 3);
    ASSERT_EQ(aims.GetCols(), lab.GetCols());
    for (int32_t c = 0; c < lab.GetCols(); ++c)
        for (int32_t r = 0; r < 3; ++r)
            EXPECT_NEAR(aims(r, c), lab(r, c), 0.05) << c;

    const auto run = VhPsoTestRun::GeneratedRun();
    ASSERT_EQ(analysis.GetCdvRecords().size(), run.size());
    const PsoMeasurementRecord& first = analysis.GetCdvRecords().front();
    EXPECT_EQ(std::string(first.name.CStr()), "Run_P1_S3");
    // In a record, first is the P number and second the S number of the file name. Front and back
    // show that the records stand in the order of the names.
    EXPECT_EQ(first.first, 1);
    EXPECT_EQ(first.second, 3);
    EXPECT_EQ(std::string(analysis.GetCdvRecords().back().name.CStr()), "Run_P3_S12");
    for (const PsoMeasurementRecord& record : analysis.GetCdvRecords())
    {
        SCOPED_TRACE(record.name.CStr());
        EXPECT_EQ(record.values.GetType(), VhColorTypeLab);
        // Looks up the generated file by name, not by position, so the comparison does not depend
        // on the order in which the run was generated.
        const auto source =
            std::find_if(run.begin(), run.end(),
                         [&record](const auto& f) { return f.name == record.name.CStr(); });
        ASSERT_NE(source, run.end());
        // The files were written as the wedge's Lab plus an offset for each value, so each record
        // must give back that sum. The tolerance is far tighter than for the aims, as no model
        // lies in between.
        for (int32_t r = 0; r < 3; ++r)
            for (int32_t c = 0; c < lab.GetCols(); ++c)
                EXPECT_NEAR(record.values(r, c), lab(r, c) + source->offsets(r, c), 1e-4);
    }

    // Every tone-value file is read whatever its layout and line ends.
    ASSERT_EQ(analysis.GetTviRecords().size(), run.size());
    for (const PsoMeasurementRecord& record : analysis.GetTviRecords())
    {
        SCOPED_TRACE(record.name.CStr());
        EXPECT_EQ(record.values.GetRows(), 11);
        EXPECT_EQ(record.values.GetCols(), 5);
        // Column 0 holds the nominal tone values and the channels follow, so channel c is in
        // column c + 1. Row 5 is the 50 % step, which the mid-tone checks further down rely on.
        EXPECT_DOUBLE_EQ(record.values(5, 0), 50);
    }
}

// Names of extra files, without extension, to add to the generated run before loading; null adds
// none.
struct LargestPageRow
{
    const char* name;
    const char* extraCdv;
    const char* extraTvi;
    int32_t largest;
};

// The page axis of the VPR charts runs to the largest P number of either kind of file.
TEST(VhPsoPrintAnalysis, TheLargestPageNumberComesFromEitherKindOfFile)
{
    // The generated files alone end at P3, so a larger result can come only from the added file.
    // The last row has both kinds and must give the larger, 9 rather than 8.
    const std::vector<LargestPageRow> rows = {
        {"both kinds end at page 3", nullptr, nullptr, 3},
        {"tone values reach page 7", nullptr, "Run_P7_S40", 7},
        {"colour values reach page 9", "Run_P9_S40", nullptr, 9},
        {"colour values 9, tone values 8", "Run_P9_S40", "Run_P8_S40", 9},
    };
    const auto catalogue = VhPsoTestRun::Catalogue(kPrintTestReference, kPrintTestAim);
    int32_t n = 0;
    for (const LargestPageRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Each row gets a run folder of its own; in a shared one, the file with page 9 would still
        // be there when a later row is loaded.
        const fs::path root = VhTestFolder() / ("run" + std::to_string(n++));
        const PrintRunFolders folders = WriteGeneratedRun(root, nullptr);
        // The check also keeps a null name away from the std::string constructor, which must not
        // be given one.
        if (row.extraCdv)
            VhPsoTestRun::WriteMeasurementFile(folders.cdv / (std::string(row.extraCdv) + ".txt"),
                                               VhPsoTestRun::WedgeDevice(),
                                               VhPsoTestRun::WedgeLab(), nullptr);
        // The text of the run's first tone-value file serves again, since here the number in the
        // name is what matters.
        if (row.extraTvi)
            VhWriteTestFile(folders.tvi / (std::string(row.extraTvi) + ".txt"),
                            VhPsoTestRun::GeneratedRun().front().tviText);
        VhPsoPrintAnalysis analysis(VhFileSpec((root / "report.pdf").string().c_str()));
        ASSERT_TRUE(analysis.Load(PrintSettings(folders, kPrintTestReference), catalogue));
        EXPECT_EQ(analysis.GetMaxPrintNumber(), row.largest);
    }
}

// Black's maximum is lifted by 3 at 50 %, from the 18 of the aim text to 21, while cyan keeps 18.
// The lift vanishes at 0 and 100, and black's minimum stays at 10.
TEST(VhPsoPrintAnalysis, ToneValueAimsRaiseTheBlackMaximumAtMidTones)
{
    const PrintRunFolders folders = WriteGeneratedRun(VhTestFolder(), nullptr);
    const auto catalogue = VhPsoTestRun::Catalogue(kPrintTestReference, kPrintTestAim);
    VhPsoPrintAnalysis analysis(VhFileSpec((VhTestFolder() / "report.pdf").string().c_str()));
    ASSERT_TRUE(analysis.Load(PrintSettings(folders, kPrintTestReference), catalogue));
    struct AimRow
    {
        const char* name;
        const VhToneValueCurves& curves;
        int32_t channel;
        double nominal;
        double expected;
    };
    const std::vector<AimRow> rows = {
        {"cyan optimum at 50", analysis.GetTviOptimum(), 0, 50, 14},
        {"cyan maximum at 50", analysis.GetTviMaximum(), 0, 50, 18},
        {"black maximum at 50", analysis.GetTviMaximum(), 3, 50, 21},
        {"black maximum at 0", analysis.GetTviMaximum(), 3, 0, 0},
        {"black maximum at 100", analysis.GetTviMaximum(), 3, 100, 0},
        {"black minimum at 50", analysis.GetTviMinimum(), 3, 50, 10},
    };
    for (const AimRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(row.curves.GetTVI(row.channel, row.nominal), row.expected, 0.01);
    }
    // The one common aim text supplies all four channels, as the catalogue entry has no text for a
    // single channel here.
    EXPECT_EQ(analysis.GetTviMaximum().GetChannelCount(), 4);
}

// The reference name is written into the files and the settings leave it empty, so a successful
// Load proves that it was read from them.
TEST(VhPsoPrintAnalysis, TheFilesReferenceIsUsedWhenNoneIsNamed)
{
    const PrintRunFolders folders = WriteGeneratedRun(VhTestFolder(), kPrintTestReference);
    const auto catalogue = VhPsoTestRun::Catalogue(kPrintTestReference, nullptr);
    VhPsoPrintAnalysis analysis(VhFileSpec((VhTestFolder() / "report.pdf").string().c_str()));
    ASSERT_TRUE(analysis.Load(PrintSettings(folders, ""), catalogue));
    EXPECT_EQ(analysis.GetReferenceName(), VhString(kPrintTestReference));
    // One aim per patch of the 24-patch wedge, which shows that the reference was really looked up
    // and not just its name copied.
    EXPECT_EQ(analysis.GetAimValues().GetCols(), 24);
    // Without aim texts no channel has tone-value limits.
    EXPECT_FALSE(analysis.GetTviMaximum().HasData());
}

// Load has two ways to fail. It returns false when there is nothing to report on or no reference
// is found, and throws a VhError when a file cannot be read or the wedges differ in size. The
// later blocks share one run folder: each adds a bad file and takes it out again, since a leftover
// would change the outcome of the next block.
TEST(VhPsoPrintAnalysis, LoadFailsOrThrowsOnBadRuns)
{
    const fs::path root = VhTestFolder();
    const auto catalogue = VhPsoTestRun::Catalogue(kPrintTestReference, kPrintTestAim);
    const VhFileSpec report((root / "report.pdf").string().c_str());
    {
        SCOPED_TRACE("no folders");
        VhPsoPrintAnalysis analysis(report);
        EXPECT_FALSE(analysis.Load(PrintSettings({"", ""}, kPrintTestReference), catalogue));
    }
    {
        // Folders that are there but hold no file leave nothing to report.
        SCOPED_TRACE("folders without files");
        const PrintRunFolders empty{root / "empty" / "CDV", root / "empty" / "TVI"};
        fs::create_directories(empty.cdv);
        fs::create_directories(empty.tvi);
        VhPsoPrintAnalysis analysis(report);
        EXPECT_FALSE(analysis.Load(PrintSettings(empty, kPrintTestReference), catalogue));
    }
    const PrintRunFolders folders = WriteGeneratedRun(root / "run", nullptr);
    {
        SCOPED_TRACE("tone values without colour values");
        // Reuses the empty colour folder created in the block above. Tone values alone are enough
        // for Load to succeed, and the colour records simply stay empty.
        const PrintRunFolders toneOnly{root / "empty" / "CDV", folders.tvi};
        VhPsoPrintAnalysis analysis(report);
        EXPECT_TRUE(analysis.Load(PrintSettings(toneOnly, kPrintTestReference), catalogue));
        EXPECT_EQ(analysis.GetTviRecords().size(), VhPsoTestRun::GeneratedRun().size());
        EXPECT_TRUE(analysis.GetCdvRecords().empty());
    }
    {
        SCOPED_TRACE("no colour-value folder");
        VhPsoPrintAnalysis analysis(report);
        // Same outcome when the colour folder is not named at all instead of being empty.
        EXPECT_TRUE(analysis.Load(PrintSettings({"", folders.tvi}, kPrintTestReference), catalogue));
        EXPECT_EQ(analysis.GetTviRecords().size(), VhPsoTestRun::GeneratedRun().size());
    }
    {
        SCOPED_TRACE("unknown reference");
        VhPsoPrintAnalysis analysis(report);
        EXPECT_FALSE(analysis.Load(PrintSettings(folders, "Unknown"), catalogue));
    }
    {
        SCOPED_TRACE("file without reference keyword");
        VhPsoPrintAnalysis analysis(report);
        // The run was written without a reference name and the settings give none either, so
        // neither source can supply one.
        EXPECT_FALSE(analysis.Load(PrintSettings(folders, ""), catalogue));
    }
    {
        SCOPED_TRACE("unreadable tone-value file names its file");
        // Has a heading line but no rows of values. P9 sorts it behind the six files of the run.
        VhWriteTestFile(folders.tvi / "Run_P9_S99.txt", "TVI;25;50\n");
        VhPsoPrintAnalysis analysis(report);
        const VhError error = VhErrorOf(
            [&] { analysis.Load(PrintSettings(folders, kPrintTestReference), catalogue); });
        EXPECT_EQ(error.GetCode(), VhFormatErr);
        // The number in the message is the file's position in the sorted list, counted from 0: six
        // files come before this one, hence 6.
        const std::string expected =
            "File " + (folders.tvi / "Run_P9_S99.txt").string() + " (Number 6)";
        EXPECT_EQ(std::string(error.GetText()), expected);
        fs::remove(folders.tvi / "Run_P9_S99.txt");
    }
    {
        SCOPED_TRACE("wedges of different sizes");
        VhMatrix device = VhPsoTestRun::WedgeDevice();
        VhMatrix lab = VhPsoTestRun::WedgeLab();
        // Takes the last of the 24 patches from device and Lab values alike, so the file is
        // consistent in itself and differs from the others only in its size.
        device.RemoveColumn(23);
        lab.RemoveColumn(23);
        VhPsoTestRun::WriteMeasurementFile(folders.cdv / "Run_P4_S40.txt", device, lab, nullptr);
        VhPsoPrintAnalysis analysis(report);
        const VhError error = VhErrorOf(
            [&] { analysis.Load(PrintSettings(folders, kPrintTestReference), catalogue); });
        EXPECT_EQ(error.GetCode(), VhUnexpectedErr);
        EXPECT_STREQ(error.GetText(), "WedgeDimMismatch");
        fs::remove(folders.cdv / "Run_P4_S40.txt");
    }
    {
        SCOPED_TRACE("the first wedge of another size");
        VhMatrix device = VhPsoTestRun::WedgeDevice();
        VhMatrix lab = VhPsoTestRun::WedgeLab();
        device.RemoveColumn(23);
        lab.RemoveColumn(23);
        // P0 sorts before the run's own P1 to P3, so this time the odd wedge is read first and the
        // regular ones disagree with it. The error must be the same whichever size comes first.
        VhPsoTestRun::WriteMeasurementFile(folders.cdv / "Run_P0_S2.txt", device, lab, nullptr);
        VhPsoPrintAnalysis analysis(report);
        const VhError error = VhErrorOf(
            [&] { analysis.Load(PrintSettings(folders, kPrintTestReference), catalogue); });
        EXPECT_EQ(error.GetCode(), VhUnexpectedErr);
        EXPECT_STREQ(error.GetText(), "WedgeDimMismatch");
        fs::remove(folders.cdv / "Run_P0_S2.txt");
    }
    {
        SCOPED_TRACE("unreadable colour file names its file");
        // The data section is opened but never filled or closed. P0 makes this the first file of
        // the list, so the message says number 0.
        VhWriteTestFile(folders.cdv / "Run_P0_S1.txt", "CGATS.17\nBEGIN_DATA\n");
        VhPsoPrintAnalysis analysis(report);
        const VhError error = VhErrorOf(
            [&] { analysis.Load(PrintSettings(folders, kPrintTestReference), catalogue); });
        // Leaves the code open and pins down the text instead, which has to lead the user to the
        // file.
        EXPECT_NE(error.GetCode(), 0);
        const std::string expected =
            "File " + (folders.cdv / "Run_P0_S1.txt").string() + " (Number 0)";
        EXPECT_EQ(std::string(error.GetText()), expected);
    }
}

TEST(VhPsoPrintAnalysis, VariationLimitsAreTheFixedTable)
{
    // The position in this list is the index passed to both getters. All limits are upper bounds
    // except the last, a share in percent that has to reach at least 68.
    const std::vector<std::pair<const char*, VhPsoLimit>> rows = {
        {"Variation Cyan", {4, true}},          {"Variation Magenta", {4, true}},
        {"Variation Yellow", {5, true}},        {"Variation Black", {4, true}},
        {"Variation Halftones", {4, true}},     {"Variation Grays", {4, true}},
        {"Variation 68%, value < ", {2, true}}, {"Variation 68%, percent", {68, false}},
    };
    for (int32_t i = 0; i < int32_t(rows.size()); ++i)
    {
        SCOPED_TRACE(rows[size_t(i)].first);
        EXPECT_EQ(VhPsoPrintAnalysis::GetVariationLimitName(i), VhString(rows[size_t(i)].first));
        EXPECT_EQ(VhPsoPrintAnalysis::GetVariationLimit(i).limit, rows[size_t(i)].second.limit);
        EXPECT_EQ(VhPsoPrintAnalysis::GetVariationLimit(i).isMaximum,
                  rows[size_t(i)].second.isMaximum);
    }
    // Valid indices run from 0 to 7, so 8 is the first one refused.
    EXPECT_EQ(VhErrorCodeOf([] { VhPsoPrintAnalysis::GetVariationLimitName(8); }), VhArgErr);
}
} // namespace

namespace
{
// The expected values stand in the order mean, minimum, maximum, deviation, variation.
struct ToneStatisticsRow
{
    const char* name;
    std::vector<double> values;
    VhPsoToneValueStatistics expected;
};

TEST(VhPsoPrintAnalysis, MidToneStatisticsClipTheExtremes)
{
    // Clipping drops the smallest and the largest value from the mean alone: of 14, 15, 16, 17, 30
    // the middle three average 16, while minimum and maximum still report 14 and 30. Two values
    // are averaged unclipped, and no values give zeros instead of a division by zero. The
    // variation of 2 is the root of 4, the largest squared difference after the outlier's 196,
    // whereas the deviation takes in all five.
    const std::vector<ToneStatisticsRow> rows = {
        {"none", {}, {0, 0, 0, 0, 0}},
        {"one", {17.5}, {17.5, 17.5, 17.5, 0, 0}},
        {"two", {14, 16}, {15, 14, 16, 1, 1}},
        // Squared differences from 16: 4, 1, 0, 1, 196; the population deviation about 18.4.
        {"five with an outlier", {14, 15, 16, 17, 30}, {16, 14, 30, std::sqrt(34.64), 2}},
    };
    for (const ToneStatisticsRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        const VhPsoToneValueStatistics s = VhPsoComputeToneValueStatistics(row.values);
        EXPECT_NEAR(s.mean, row.expected.mean, 1e-9);
        EXPECT_NEAR(s.minimum, row.expected.minimum, 1e-9);
        EXPECT_NEAR(s.maximum, row.expected.maximum, 1e-9);
        EXPECT_NEAR(s.deviation, row.expected.deviation, 1e-9);
        EXPECT_NEAR(s.variation, row.expected.variation, 1e-9);
    }
    // Distinguishes the two kinds of deviation in print: the squares about 18.4 add up to 173.2,
    // and dividing by 5 gives 5.89 where dividing by 4 would give 6.58.
    EXPECT_EQ(
        VhString::Format("%7.2f", VhPsoComputeToneValueStatistics({14, 15, 16, 17, 30}).deviation),
        VhString("   5.89"));
}

TEST(VhPsoPrintAnalysis, SheetCurvesAverageTheSheetsFiles)
{
    const PrintRunFolders folders = WriteGeneratedRun(VhTestFolder(), nullptr);
    const auto catalogue = VhPsoTestRun::Catalogue(kPrintTestReference, kPrintTestAim);
    VhPsoPrintAnalysis analysis(VhFileSpec((VhTestFolder() / "report.pdf").string().c_str()));
    ASSERT_TRUE(analysis.Load(PrintSettings(folders, kPrintTestReference), catalogue));
    // Sheet 12 has three files: the clipped average of three values is their median.
    std::vector<double> values;
    // Column 2 at row 5 is channel 1 at 50 %, the same point that SheetCurve(1, 12)[5] returns
    // below.
    for (const PsoMeasurementRecord& record : analysis.GetTviRecords())
        if (record.second == 12) values.push_back(record.values(5, 2));
    ASSERT_EQ(values.size(), 3u);
    std::sort(values.begin(), values.end());
    EXPECT_DOUBLE_EQ(analysis.SheetCurve(1, 12)[5], values[1]);
    // A sheet without files gives an empty curve, not zeros and not an error.
    EXPECT_EQ(analysis.SheetCurve(1, 99).GetSize(), 0);
}
} // namespace

namespace
{
// The text colours of the cells, in order, as the HTML writer marks them.
std::vector<std::string> PsoCellColors(const std::string& html)
{
    std::vector<std::string> colors;
    for (size_t at = html.find("color:#"); at != std::string::npos;
         at = html.find("color:#", at + 1))
        colors.push_back(html.substr(at + 6, 7));
    return colors;
}

// One row of cells and its expected colours: one for each value, then one for the mean. limitCells
// selects WriteLimitCells, which honours the direction of the limit; otherwise WriteValueCells
// gets the bare number and treats it as an upper bound.
struct JudgedCellRow
{
    const char* name;
    std::vector<double> values;
    VhPsoLimit limit;
    bool limitCells;
    std::vector<std::string> colors;
};

TEST(VhPsoPrintAnalysis, AValueEqualToItsLimitIsGreen)
{
    const std::string green = "#007f00", red = "#ff0000";
    // The values lie just below, on and just above the limit. Against a maximum of 4 only 4.01
    // turns red, against a minimum of 68 only 67.99, and equality is green both ways.
    const std::vector<JudgedCellRow> rows = {
        {"tolerance", {3.99, 4.0, 4.01}, {4, true}, false, {green, green, red, green}},
        {"maximum limit", {3.99, 4.0, 4.01}, {4, true}, true, {green, green, red, green}},
        {"minimum limit", {67.99, 68.0, 68.01}, {68, false}, true, {red, green, green, green}},
    };
    for (const JudgedCellRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Nothing is loaded: values and limit are passed in, and the writer exists as soon as the
        // analysis does.
        VhPsoPrintAnalysis analysis(VhFileSpec((VhTestFolder() / "cells.html").string().c_str()));
        VhDocWriter* writer = analysis.GetWriter();
        writer->BeginTable(5);
        // The mean equals the limit too.
        const double mean = row.limit.limit;
        if (row.limitCells)
            EXPECT_TRUE(analysis.WriteLimitCells({0, 3}, row.values, row.limit, &mean));
        else
            EXPECT_TRUE(analysis.WriteValueCells({0, 3}, VhVector(3, 0, row.values.data()),
                                                 row.limit.limit, &mean));
        writer->EndTable();
        EXPECT_EQ(PsoCellColors(VhTestStr(writer->GetText())), row.colors);
    }
}

// A range is given by exactly two numbers. With one or three, the header and limit rows return
// false while the value row throws an index error, and in each case the text must be unchanged,
// without a half-written row.
TEST(VhPsoPrintAnalysis, TableRangesOfTheWrongSizeWriteNothing)
{
    VhPsoPrintAnalysis analysis(VhFileSpec((VhTestFolder() / "cells.html").string().c_str()));
    analysis.GetWriter()->BeginTable(5);
    const VhString before = analysis.GetWriter()->GetText();
    EXPECT_FALSE(analysis.WriteHeaderRow({0}, {}, "", "Average"));
    EXPECT_FALSE(analysis.WriteHeaderRow({0, 1, 2}, {}, "", "Average"));
    EXPECT_FALSE(analysis.WriteLimitCells({0, 1, 1}, {1.0}, {4, true}, nullptr));
    EXPECT_EQ(VhErrorCodeOf([&] { analysis.WriteValueCells({0}, VhVector(1), 4, nullptr); }),
              VhIndexError);
    EXPECT_EQ(analysis.GetWriter()->GetText(), before);
}
} // namespace

namespace
{
TEST(VhPsoPrintAnalysis, AChannelsOwnAimTextComesBeforeTheCommonOne)
{
    const PrintRunFolders folders = WriteGeneratedRun(VhTestFolder(), nullptr);
    auto catalogue = VhPsoTestRun::Catalogue(kPrintTestReference, kPrintTestAim);
    // Gives cyan curves with two points, 0 and 100, and no gain anywhere, so its optimum at 50 is
    // 0 instead of the common 14. The texts here separate the three curves by blanks where the
    // common one has line ends, and both are read alike.
    catalogue.At(1).settings.SetString("TVI_0", "2 0 100 0 0 2 0 100 0 0 2 0 100 0 0");
    catalogue.At(1).settings.SetString("TVI_3", "3 0 50 100 0 15 0 3 0 50 100 0 16 0 "
                                                "3 0 50 100 0 11 0");
    VhPsoPrintAnalysis analysis(VhFileSpec((VhTestFolder() / "report.pdf").string().c_str()));
    ASSERT_TRUE(analysis.Load(PrintSettings(folders, kPrintTestReference), catalogue));
    EXPECT_NEAR(analysis.GetTviOptimum().GetTVI(0, 50), 0, 0.01);
    // Magenta has no text of its own and falls back to the common one.
    EXPECT_NEAR(analysis.GetTviOptimum().GetTVI(1, 50), 14, 0.01);
    EXPECT_NEAR(analysis.GetTviOptimum().GetTVI(3, 50), 15, 0.01);
    // Black's own maximum is raised as well: 16 + 3.
    EXPECT_NEAR(analysis.GetTviMaximum().GetTVI(3, 50), 19, 0.01);
    EXPECT_NEAR(analysis.GetTviMaximum().GetTVI(3, 0), 0, 0.01);
}
} // namespace

namespace
{
// The media wedge's grey-balance patches: composite greys by the evaluation's rule, where the
// plain 40/40/40 greys of the wedge are not.
constexpr double kGreyBalance[][3] = {{10, 6, 6},   {20, 12, 12}, {40, 27, 27},
                                      {60, 45, 45}, {80, 65, 65}, {100, 85, 85}};

// Copies the wedge and appends the six grey-balance patches, so the first of them stands at the
// column number that equals the plain wedge's column count. GreyDeviationNeedsCompositeGreys
// passes that number on as first.
VhMatrix WedgeWithGreyBalance()
{
    const VhMatrix wedge = VhPsoTestRun::WedgeDevice();
    const int32_t n = wedge.GetCols();
    VhMatrix device(4, n + 6, VhColorTypeCMYK);
    for (int32_t c = 0; c < n; ++c)
        device.SetColumn(c, wedge.GetColumn(c));
    for (int32_t g = 0; g < 6; ++g)
        device.SetColumn(n + g, VhVector(4, VhColorTypeCMYK, kGreyBalance[g][0],
                                         kGreyBalance[g][1], kGreyBalance[g][2], 0.0));
    return device;
}

// Mean ΔH*ab of the grey-balance patches moved by db in b*: ΔH² = ΔE² − ΔL² − ΔC².
double ExpectedGreyHue(const VhMatrix& lab, int32_t first, double db)
{
    // Lightness and a* do not move, so ΔE is just db. For a patch with a = 3, b = 0 and db = 2.5,
    // chroma goes from 3 to 3.905, and the root of 6.25 − 0.819 gives a hue difference of 2.33. At
    // least one column must follow first, or the mean divides by zero.
    double sum = 0;
    for (int32_t c = first; c < lab.GetCols(); ++c)
    {
        const double chroma = std::hypot(lab(1, c), lab(2, c));
        const double shifted = std::hypot(lab(1, c), lab(2, c) + db);
        // When the shift is pure chroma, as for a = 0, the two squares cancel and rounding can
        // leave a tiny negative number; the clamp keeps the root from turning into NaN.
        sum += std::sqrt(std::max(0.0, db * db - (shifted - chroma) * (shifted - chroma)));
    }
    return sum / (lab.GetCols() - first);
}

// The cells after the row's label in the HTML of the sheet table, tags and leading blanks
// removed.
std::vector<std::string> RowCells(const std::string& html, const std::string& label)
{
    std::vector<std::string> cells;
    const size_t at = html.find(label);
    // An empty result tells the caller that the label is not in the text; the tests assert the
    // number of cells before they index them.
    if (at == std::string::npos) return cells;
    const size_t end = html.find("</tr>", at);
    // Starts behind the label, so the label's own cell is not among the results. The search ends
    // at the row's closing tag, or when no further cell is found, as npos is not below end.
    for (size_t cell = html.find("<td", at); cell < end; cell = html.find("<td", cell + 1))
    {
        const size_t open = html.find('>', cell) + 1;
        std::string text = html.substr(open, html.find("</td>", open) - open);
        // Each pass removes one tag, from the first "<" to the next ">", until the plain text is
        // left.
        while (text.find('<') != std::string::npos)
            text.erase(text.find('<'), text.find('>', text.find('<')) - text.find('<') + 1);
        const size_t begin = text.find_first_not_of(" \n");
        // A cell of blanks alone becomes an empty string, so gap columns still count and the
        // positions of the later cells hold.
        cells.push_back(begin == std::string::npos ? std::string() : text.substr(begin));
    }
    return cells;
}

// The TVI table judges each sheet's values by the maximum alone, red above it, and shows "--"
// for a set without data.
TEST(VhPsoPrintAnalysis, TviTableJudgesTheSheetsByTheMaximum)
{
    const PrintRunFolders folders = WriteGeneratedRun(VhTestFolder(), kPrintTestReference);
    // A maximum that is every channel's TVI at 50 %, 0 at paper and solid.
    const auto atMidTone = [](double tvi)
    {
        VhToneValueCurves curves;
        for (int32_t c = 0; c < 4; ++c)
            curves.SetChannel(c, VhVector(3, 0, 0.0, 50.0, 100.0), VhVector(3, 0, 0.0, tvi, 0.0));
        return curves;
    };
    struct TviTableRow
    {
        const char* name;
        double maximum;
        bool red;
    };
    // The same sheets are judged twice. 60 lies above all their values and must leave no red cell;
    // 1 lies below the mid tones and must give some. The optimum of 10 stays the same in both, so
    // the maximum alone decides.
    for (const TviTableRow& row : {TviTableRow{"a maximum above every value", 60, false},
                                   TviTableRow{"a maximum below the mid tones", 1, true}})
    {
        SCOPED_TRACE(row.name);
        VhPsoPrintAnalysis analysis(VhFileSpec((VhTestFolder() / "tvi.html").string().c_str()));
        ASSERT_TRUE(analysis.Load(PrintSettings(folders, kPrintTestReference),
                                  VhPsoTestRun::Catalogue(kPrintTestReference, kPrintTestAim)));
        // The arguments are maximum, optimum and minimum; the empty curves stand in for a minimum
        // without data.
        analysis.WriteTVITable(atMidTone(row.maximum), atMidTone(10), VhToneValueCurves());
        const std::string html = VhTestStr(analysis.GetWriter()->GetText());
        EXPECT_NE(html.find("TVI Curves"), std::string::npos);
        const std::vector<std::string> minimum = RowCells(html, "Min. Tolerance");
        ASSERT_GT(minimum.size(), 1u);
        for (size_t i = 1; i < minimum.size(); ++i)
            EXPECT_EQ(minimum[i], "--") << i;
        const std::vector<std::string> optimum = RowCells(html, "Optimum");
        // The row without data has to keep as many cells as the row with data, or the columns
        // would no longer line up.
        ASSERT_EQ(optimum.size(), minimum.size());
        const std::vector<std::string> colors = PsoCellColors(html);
        EXPECT_EQ(std::count(colors.begin(), colors.end(), "#ff0000") > 0, row.red);
    }
}

// A channel's block, its title, its sheets and three reference rows, starts on a new page when
// the rows so far, its sheets and three more reach 62: with 4 channels that is from 27 sheets on.
TEST(VhPsoPrintAnalysis, TviTableBreaksThePageBeforeABlockThatWouldNotFit)
{
    const PrintRunFolders run = WriteGeneratedRun(VhTestFolder(), kPrintTestReference);
    const std::string tvi = VhPsoTestRun::GeneratedRun().front().tviText;
    struct TviPageRow
    {
        int32_t sheets;
        // "Patch" rows: one at the top of every page a block starts on.
        size_t headers;
    };
    // With 26 sheets two blocks share a page, so four channels need two pages. One sheet more and
    // the second block no longer fits, which puts each channel on a page of its own: four
    // headings.
    for (const TviPageRow& row : {TviPageRow{26, 2}, TviPageRow{27, 4}})
    {
        SCOPED_TRACE(row.sheets);
        const fs::path folder = VhTestFolder() / ("TVI" + std::to_string(row.sheets));
        // One file per sheet, all with the same text, since only the number of rows matters for
        // the page breaks.
        for (int32_t k = 1; k <= row.sheets; ++k)
            VhWriteTestFile(folder / ("Run_P1_S" + std::to_string(k) + ".txt"), tvi);
        VhPsoPrintAnalysis analysis(VhFileSpec((VhTestFolder() / "pages.html").string().c_str()));
        ASSERT_TRUE(analysis.Load(PrintSettings({run.cdv, folder}, kPrintTestReference),
                                  VhPsoTestRun::Catalogue(kPrintTestReference, kPrintTestAim)));
        ASSERT_EQ(analysis.GetTviSheetFiles().size(), size_t(row.sheets));
        analysis.WriteTVITable(analysis.GetTviMaximum(), analysis.GetTviOptimum(),
                               analysis.GetTviMinimum());
        const std::string html = VhTestStr(analysis.GetWriter()->GetText());
        size_t headers = 0;
        // Matches cells whose whole text is "Patch", so other uses of the word are not counted.
        for (size_t at = html.find(">Patch<"); at != std::string::npos;
             at = html.find(">Patch<", at + 1))
            ++headers;
        EXPECT_EQ(headers, row.headers);
    }
}

struct GreyDeviationRow
{
    const char* name;
    bool greyBalance;
    double db;
    // NaN: no composite grey, the row reads "--".
    double expected;
    // Not used when the expected value is NaN, which can only be tested with isnan because it
    // compares unequal to everything.
    double tolerance;
};

// Two sheets of one page each, every grey moved by db in b*; the aims are the wedge's own Lab.
TEST(VhPsoPrintAnalysis, GreyDeviationNeedsCompositeGreys)
{
    const VhMatrix withBalance = WedgeWithGreyBalance();
    const VhMatrix balanceLab = VhPsoTestRun::FograLab(withBalance);
    const int32_t first = VhPsoTestRun::WedgeDevice().GetCols();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const GreyDeviationRow rows[] = {
        {"grey balance", true, 0, 0, 0.02},
        {"grey balance with a b* cast", true, 2.5, ExpectedGreyHue(balanceLab, first, 2.5), 0.05},
        {"plain greys with a b* cast", false, 2.5, nan, 0},
    };
    for (const GreyDeviationRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        const VhMatrix device = row.greyBalance ? withBalance : VhPsoTestRun::WedgeDevice();
        const VhMatrix lab = VhPsoTestRun::FograLab(device);
        VhMatrix measured = lab;
        // Detaches the copy before it is changed: lab goes into the catalogue as the aim below and
        // has to keep its unshifted values.
        measured.Unshare();
        // Moves every patch that has cyan, magenta and yellow, the plain 40/40/40 greys included.
        // The third row thus has a real cast and still must give no grey deviation, because those
        // patches do not count as composite greys.
        for (int32_t c = 0; c < device.GetCols(); ++c)
            if (device(0, c) > 0 && device(1, c) > 0 && device(2, c) > 0) measured(2, c) += row.db;
        const fs::path root = VhTestFolder() / row.name;
        for (int32_t s = 1; s <= 2; ++s)
            VhPsoTestRun::WriteMeasurementFile(root / "CDV" /
                                                   ("Run_P1_S" + std::to_string(s) + ".txt"),
                                               device, measured, nullptr);
        const auto catalogue =
            VhPsoTestRun::Catalogue(kPrintTestReference, kPrintTestAim, device, lab);
        // No tone-value file is written for this run; the colour files are enough for Load.
        VhPsoPrintAnalysis analysis(VhFileSpec((root / "report.html").string().c_str()));
        ASSERT_TRUE(analysis.Load(PrintSettings({root / "CDV", root / "TVI"}, kPrintTestReference),
                                  catalogue));
        const ColorRunStatistics statistics = ComputeColorRunStatistics(analysis);
        // One value per sheet, averaged over the sheet's grey patches.
        ASSERT_EQ(statistics.grayDeviation.size(), 2u);
        for (double value : statistics.grayDeviation)
            if (std::isnan(row.expected))
                EXPECT_TRUE(std::isnan(value)) << value;
            else
                EXPECT_NEAR(value, row.expected, row.tolerance);

        // Checks the printed row as well as the computed numbers. The cells are read back as text,
        // so a NaN has to appear as "--" and not as a number.
        analysis.WriteColorValues();
        const std::vector<std::string> cells =
            RowCells(VhTestStr(analysis.GetWriter()->GetText()), "Grey Deviation");
        ASSERT_EQ(cells.size(), 4u);
        // Two sheets, the gap and the average.
        for (size_t i : {size_t(0), size_t(1), size_t(3)})
            if (std::isnan(row.expected))
                EXPECT_EQ(cells[i], "--");
            else
                EXPECT_NEAR(std::stod(cells[i]), row.expected, row.tolerance) << cells[i];
    }
}

TEST(VhPsoPrintAnalysis, AWedgeWithoutPaperTakesTheNearestPatch)
{
    // The measured wedge lacks the paper patch (column 7); C40 and K40 lie nearest to 0 0 0 0,
    // and the first of them is taken, however far it is from paper.
    VhMatrix device = VhPsoTestRun::WedgeDevice();
    VhMatrix lab = VhPsoTestRun::WedgeLab();
    // The same column goes from both matrices; otherwise device and Lab values would belong to
    // different patches.
    device.RemoveColumn(7);
    lab.RemoveColumn(7);
    const fs::path root = VhTestFolder();
    for (int32_t s = 1; s <= 2; ++s)
        VhPsoTestRun::WriteMeasurementFile(root / "CDV" / ("Run_P1_S" + std::to_string(s) + ".txt"),
                                           device, lab, nullptr);
    PrintRunFolders folders{root / "CDV", root / "TVI"};
    const auto catalogue = VhPsoTestRun::Catalogue(kPrintTestReference, kPrintTestAim);
    VhPsoPrintAnalysis analysis(VhFileSpec((root / "report.pdf").string().c_str()));
    ASSERT_TRUE(analysis.Load(PrintSettings(folders, kPrintTestReference), catalogue));
    const ColorRunStatistics statistics = ComputeColorRunStatistics(analysis);
    // After the removal, column 7 holds what used to be column 8, the patch with 40 % cyan. The
    // index therefore looks like that of paper, and the device value below shows that it is
    // another patch.
    EXPECT_EQ(statistics.patchColumn[PsoPaper], 7);
    EXPECT_EQ(analysis.GetDeviceValues()(0, 7), 40);
    // The full report must still be written without an error when its paper patch is a tinted one.
    EXPECT_EQ(VhErrorCodeOf([&] { analysis.WriteReport(); }), 0);
}
} // namespace
