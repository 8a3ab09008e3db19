/*
 * Drives VhPsoAnalysis from a folder of measurement files to the finished PDF and checks both the
 * analyses it holds and the report it writes. A run test lays out a data source below the test
 * folder and passes it to Run or RunAuto as settings text together with a catalogue. Tests that
 * need the report call WriteReports and then FinishReports, and read the PDF back with tools such
 * as pdftotext and qpdf. The clock, the launch function and the folder names outlive a single
 * test, so the fixture sets them up before it and puts them back after it. Other tests call the
 * folder-name, chart-scale and file-name functions directly, without a run.
 */
#include "VhPsoAnalysis.h"

#include "PDFFilterFactory.h"
#include "VhGlobalData.h"
#include "VhModuleMgr.h"
#include "VhPixMapTiff.h"
#include "VhPsoPrintAnalysis.h"
#include "VhPsoProofAnalysis.h"
#include "VhSystem.h"
#include "VhTestSupport.h"

#include "VhPsoTestRun.h"
#include "../VhReport/VhPDFPageTrace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// Written into the settings as RefWedge and also given to the catalogue, so both sides must use
// this one constant for the run to find its reference.
constexpr const char* kDriverTestReference = "FOGRA29 wedge";
// The aim text for the catalogue. Tests that pass nullptr in its place get a report that warns of
// missing minimum, optimum and maximum values for the TVI.
constexpr const char* kDriverTestAim = "3 0 50 100 0 14 0\n3 0 50 100 0 18 0\n3 0 50 100 0 10 0";

// Holds the clock at 5 March 2024, 09:07:03 and records the shell's open requests.
class VhPsoAnalysisDriver : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Drops folder names an earlier test may have left behind, so that the test starts from
        // the built-in ones.
        VhPsoResetDirNames();
        PDFInstallFilterHooks();
        VhPixMapTiffRegister(VhModuleMgrRegisterCallback);
        // The report's file name is made from this time, so a fixed clock lets the tests spell out
        // the whole path. The single-digit month, day, hour, minute and second also show the zero
        // padding: 20240305_09-07-03. The setter hands back the clock it replaces, which TearDown
        // needs.
        m_OldClock = VhPsoSetClock([] { return VhDateTime(2024, 3, 5, 9, 7, 3); });
        // Nothing is really started: the lambda stores the argument list and answers 0. It
        // captures the fixture itself, so it must not stay installed once the fixture is gone;
        // TearDown puts the old function back.
        m_OldLaunch = VhSystem::SetLaunchFunction(
            [this](const std::vector<std::string>& arguments)
            {
                m_Opened.push_back(arguments);
                return 0;
            });
    }

    // Undoes the process-wide changes. The two global names are overwritten before the reset,
    // because names looked up after a reset come from the globals; otherwise the names one test
    // sets would still count in the next test of the same process.
    void TearDown() override
    {
        VhSystem::SetLaunchFunction(m_OldLaunch);
        VhPsoSetClock(m_OldClock);
        VhGlobalDataSetString("PSODirNameCDV", "");
        VhGlobalDataSetString("PSODirNameTVI", "");
        VhPsoResetDirNames();
    }

    // One entry for each launch, in order, holding the program followed by its arguments, so the
    // size tells how often something was opened.
    std::vector<std::vector<std::string>> m_Opened;

private:
    std::function<VhDateTime()> m_OldClock;
    VhSystem::LaunchFunction m_OldLaunch;
};

// Builds the settings text that Run and RunAuto take. An empty reportDir leaves the ReportDir key
// out altogether instead of storing an empty path; the RunAuto tests use this and then find the
// report placed in the documents folder.
VhString DriverSettings(const fs::path& source, const fs::path& reportDir)
{
    VhDataBase settings;
    settings.SetString("DataSrc", source.string().c_str());
    settings.SetString("RefWedge", kDriverTestReference);
    if (!reportDir.empty()) settings.SetString("ReportDir", reportDir.string().c_str());
    return settings.ToText();
}

// Colour files of the wedge's own Lab, one per sheet (P1 .. P pages), and tone-value files.
void WriteDriverRun(const fs::path& source, int32_t sheets, int32_t pages, const char* cdvName,
                    const char* tviName)
{
    const VhMatrix device = VhPsoTestRun::WedgeDevice();
    const VhMatrix lab = VhPsoTestRun::WedgeLab();
    // Only the first tone-value text of the generated run is used below, so the files of a run
    // written here all hold the same measurements and differ in name alone.
    const auto run = VhPsoTestRun::GeneratedRun();
    for (int32_t s = 1; s <= sheets; ++s)
        for (int32_t p = 1; p <= pages; ++p)
        {
            // Page and sheet number are carried by the file name. With 3 sheets and 2 pages the
            // loops write six colour files, from Run_P1_S1.txt to Run_P2_S3.txt, and as many
            // tone-value files.
            const std::string name = "Run_P" + std::to_string(p) + "_S" + std::to_string(s);
            VhPsoTestRun::WriteMeasurementFile(source / cdvName / (name + ".txt"), device, lab,
                                               nullptr);
            // A null tviName writes no tone-value files and does not create their folder either.
            // Run refuses a print run without that folder, so a caller that wants it empty has to
            // create it.
            if (tviName) VhWriteTestFile(source / tviName / (name + ".txt"), run.front().tviText);
        }
}

// Page numbers start at 1, and 0 stands for the whole document. For page 2 the command gets -f 2
// -l 2, which makes it both the first and the last page converted. The layout option keeps the
// cells of a table row on one text line, which PsoLinesOf depends on, and the final dash sends the
// text to standard output.
std::string PdfText(const fs::path& pdf, int32_t page = 0)
{
    const std::string pages =
        page > 0 ? " -f " + std::to_string(page) + " -l " + std::to_string(page) : "";
    return VhRunCommand("pdftotext -layout" + pages + " " + VhQuoted(pdf) + " -").output;
}

// The token lists of the report lines that begin with the label.
std::vector<std::string> PsoLinesOf(const std::string& text, const std::string& label)
{
    std::vector<std::string> found;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
    {
        // A page's first line begins with a form feed.
        const size_t start = line.find_first_not_of(" \f");
        // The test for a blank line must come first, since compare throws when its start lies
        // beyond the end of the string. The label has to match from the first visible character,
        // so a label in the middle of a line does not count.
        if (start == std::string::npos || line.compare(start, label.size(), label) != 0) continue;
        // Reading token by token and joining with one space removes the column padding. With the
        // label "Cyan 70%", a line "  Cyan 70%    1.20   3.40" gives "1.20 3.40". A line with
        // nothing after the label still adds an empty entry, so the number of entries is the
        // number of lines.
        std::istringstream rest(line.substr(start + label.size()));
        std::string token, tokens;
        while (rest >> token)
            tokens += (tokens.empty() ? "" : " ") + token;
        found.push_back(tokens);
    }
    return found;
}

// The uncompressed content streams as qpdf writes them, where text strings are literal.
std::string PdfContent(const fs::path& pdf)
{
    return VhRunCommand("qpdf --qdf --object-streams=disable " + VhQuoted(pdf) + " -").output;
}

// A folder name with the answer expected from each of the two name checks. Both are false for a
// name that belongs to neither kind.
struct DirNameRow
{
    const char* name;
    bool cdv;
    bool tvi;
};

// The rows cover the built-in names and near misses: another case, as in "cdv", or a trailing
// space, as in "CDV ", is enough to be refused.
TEST_F(VhPsoAnalysisDriver, FolderNamesAreComparedExactly)
{
    const std::vector<DirNameRow> rows = {
        {"CDV", true, false},  {"Werte", true, false},  {"Proof", true, false},
        {"TVI", false, true},  {"Dichte", false, true}, {"cdv", false, false},
        {"Tvi", false, false}, {"CDV ", false, false},  {"Colour", false, false},
    };
    for (const DirNameRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(VhIsPsoCdvDirName(row.name), row.cdv);
        EXPECT_EQ(VhIsPsoTviDirName(row.name), row.tvi);
    }
    // The loop above has already asked for the names, so they are reset before the globals change;
    // the next question then sees the new values.
    VhPsoResetDirNames();
    VhGlobalDataSetString("PSODirNameCDV", "cdv");
    VhGlobalDataSetString("PSODirNameTVI", "Tvi");
    EXPECT_TRUE(VhIsPsoCdvDirName("cdv"));
    EXPECT_TRUE(VhIsPsoTviDirName("Tvi"));
    EXPECT_FALSE(VhIsPsoCdvDirName("Cdv"));
    // A name set through the global is added to the built-in ones and does not replace them: "cdv"
    // is now accepted and "CDV" still is. The comparison stays exact for the new name too, which
    // is why "Cdv" fails.
    EXPECT_TRUE(VhIsPsoCdvDirName("CDV"));
}

// Sub-folders to create in an otherwise empty data source, the kind of run to ask for, and the
// first line of the error text expected from it.
struct DriverErrorRow
{
    const char* name;
    std::vector<const char*> folders;
    bool proof;
    const char* message;
};

TEST_F(VhPsoAnalysisDriver, MissingFoldersNameTheDataSource)
{
    // The rows follow the order in which the driver complains: first a source without any folder,
    // then a missing colour folder, then, for a print run only, a missing tone-value folder.
    // "Proof" counts as a colour folder, so a print run on it gets past the second check and fails
    // at the third.
    const std::vector<DriverErrorRow> rows = {
        {"empty source", {}, false, "Missing source data!"},
        {"empty source, proof", {}, true, "Missing source data!"},
        {"no colour folder", {"cdv", "TVI"}, false, "Missing CDV directory!"},
        {"no colour folder, proof", {"TVI", "Other"}, true, "Missing CDV directory!"},
        {"proof folder for a print run", {"Proof"}, false, "Missing TVI directory!"},
        {"tone values in other case", {"CDV", "tvi"}, false, "Missing TVI directory!"},
    };
    const auto catalogue = VhPsoTestRun::Catalogue(kDriverTestReference, kDriverTestAim);
    int32_t n = 0;
    for (const DriverErrorRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        // The rows share one test folder, so a running number gives each its own source; otherwise
        // the folders of one row would still be there for the next.
        const fs::path source = VhTestFolder() / ("source" + std::to_string(n++));
        fs::create_directories(source);
        for (const char* folder : row.folders)
            fs::create_directories(source / folder);
        VhPsoAnalysis driver;
        const VhError error = VhErrorOf(
            [&] { driver.Run(DriverSettings(source, VhTestFolder()), catalogue, row.proof); });
        EXPECT_EQ(error.GetCode(), VhArgErr);
        // The text has two lines, the message and then the path of the data source itself, not the
        // path of the folder that is missing.
        EXPECT_EQ(std::string(error.GetText()), std::string(row.message) + "\n" + source.string());
        // The error comes before an analysis is added, so a refused run leaves the driver's list
        // as it was.
        EXPECT_TRUE(driver.GetAnalyses().empty());
    }
}

// The sub-folders of a run, the place RunAuto is pointed at, and whether it should find the run
// from there.
struct RunAutoRow
{
    const char* name;
    std::vector<const char*> folders;
    // The folder handed over, relative to the data source.
    const char* pointedAt;
    bool found;
};

// The second entry finds the folders itself, also from inside a measurement folder, answers
// every missing one with false and only ever makes a print analysis.
TEST_F(VhPsoAnalysisDriver, RunAutoFindsTheRunFromItsFolderOrAMeasurementFolder)
{
    const std::vector<RunAutoRow> rows = {
        {"the run's folder", {"CDV", "TVI"}, "", true},
        {"its colour folder", {"Werte", "TVI"}, "Werte", true},
        {"its tone-value folder", {"CDV", "Dichte"}, "Dichte", true},
        {"no sub-folder", {}, "", false},
        {"a proof folder alone", {"Proof"}, "", false},
        {"tone values alone", {"TVI"}, "", false},
        {"another folder", {"CDV", "TVI", "Other"}, "Other", false},
    };
    const auto catalogue = VhPsoTestRun::Catalogue(kDriverTestReference, kDriverTestAim);
    int32_t n = 0;
    for (const RunAutoRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        const fs::path source = VhTestFolder() / ("auto" + std::to_string(n++));
        fs::create_directories(source);
        const char* cdv = nullptr;
        const char* tvi = nullptr;
        for (const char* folder : row.folders)
        {
            fs::create_directories(source / folder);
            // The folders are sorted with the driver's own name checks, so the files go where it
            // will look for them. A folder that passes neither check, such as "Other", stays
            // empty.
            if (VhIsPsoCdvDirName(folder)) cdv = folder;
            if (VhIsPsoTviDirName(folder)) tvi = folder;
        }
        // Without a colour folder nothing is written. The lone proof folder does get files, so its
        // row fails for want of a tone-value folder and not for want of data. The row with "Other"
        // has a complete run beside the folder handed over and must still answer false.
        if (cdv) WriteDriverRun(source, 2, 1, cdv, tvi);
        VhPsoAnalysis driver;
        const fs::path pointedAt = *row.pointedAt ? source / row.pointedAt : source;
        EXPECT_EQ(driver.RunAuto(DriverSettings(pointedAt, {}), catalogue), row.found);
        if (!row.found)
        {
            EXPECT_TRUE(driver.GetAnalyses().empty());
            continue;
        }
        ASSERT_EQ(driver.GetAnalyses().size(), 1u);
        const auto* print = dynamic_cast<VhPsoPrintAnalysis*>(driver.GetAnalyses().front().get());
        ASSERT_NE(print, nullptr);
        EXPECT_EQ(print->GetCdvRecords().size(), 2u);
        EXPECT_EQ(print->GetTviRecords().size(), 2u);
        // Whichever folder was handed over, the data path is the run's own folder: pointing at its
        // "Werte" gives the parent. Equivalence is tested on the file system, so a different
        // spelling of the same path does not matter.
        EXPECT_TRUE(fs::equivalent(VhTestStr(print->GetDataPath().GetPath()), source));
        // RunAuto names its report differently from Run: the kind comes after the date and time,
        // and the file lies directly in the documents folder. Only the path is compared here, as
        // the test writes no report.
        EXPECT_EQ(print->GetReportFile().GetPath(),
                  VhFileSpec("PSO-Analysis_20240305_09-07-03_Print.pdf", VhFolderKindDocuments)
                      .GetPath());
    }
}

// Each call loads the analysis it made: loading the first analysis of the list would load an
// earlier analysis again with this call's folders.
TEST_F(VhPsoAnalysisDriver, RunAutoLoadsTheAnalysisItMade)
{
    const fs::path proofs = VhTestFolder() / "proofs";
    VhPsoTestRun::WriteMeasurementFile(proofs / "Proof" / "2024-03-05_Proof_S1.txt",
                                       VhPsoTestRun::WedgeDevice(), VhPsoTestRun::WedgeLab(),
                                       kDriverTestReference);
    const fs::path run = VhTestFolder() / "run";
    // Three sheets against the single proof file give the two analyses different record counts, so
    // the checks below can tell whose files were loaded into which.
    WriteDriverRun(run, 3, 1, "CDV", "TVI");
    const auto catalogue = VhPsoTestRun::Catalogue(kDriverTestReference, kDriverTestAim);
    VhPsoAnalysis driver;
    ASSERT_TRUE(driver.Run(DriverSettings(proofs, VhTestFolder()), catalogue, true));
    EXPECT_TRUE(driver.RunAuto(DriverSettings(run, {}), catalogue));
    // The driver keeps the analyses of earlier calls and appends new ones, so the proof stays at
    // index 0 and the print analysis follows at index 1.
    ASSERT_EQ(driver.GetAnalyses().size(), 2u);
    const auto* proof = dynamic_cast<VhPsoProofAnalysis*>(driver.GetAnalyses()[0].get());
    ASSERT_NE(proof, nullptr);
    EXPECT_EQ(proof->GetProofRecords().size(), 1u);
    const auto* print = dynamic_cast<VhPsoPrintAnalysis*>(driver.GetAnalyses()[1].get());
    ASSERT_NE(print, nullptr);
    EXPECT_EQ(print->GetCdvRecords().size(), 3u);
}

TEST_F(VhPsoAnalysisDriver, AProofFolderAloneServesAProofRun)
{
    const fs::path source = VhTestFolder() / "source";
    fs::create_directories(source / "Proof");
    VhPsoAnalysis driver;
    // The folder is found; without files the load reports false and no report is written.
    EXPECT_FALSE(driver.Run(DriverSettings(source, VhTestFolder()),
                            VhPsoTestRun::Catalogue(kDriverTestReference, nullptr), true));
    // A load that finds no files differs from a missing folder: Run returns false instead of
    // raising an error, and the analysis it made stays in the list.
    ASSERT_EQ(driver.GetAnalyses().size(), 1u);
    EXPECT_EQ(driver.GetAnalyses().front()->GetAnalysisKind(), VhPsoAnalysisBase::KindProof);
}

TEST_F(VhPsoAnalysisDriver, TheLastColourFolderByNameWins)
{
    const fs::path source = VhTestFolder() / "source";
    WriteDriverRun(source, 2, 1, "Werte", "TVI");
    // The empty "CDV" is created after "Werte", so the order of creation would pick it as the
    // last. By name "Werte" comes last, and the two records counted below can only come from
    // there.
    fs::create_directories(source / "CDV");
    VhPsoAnalysis driver;
    ASSERT_TRUE(driver.Run(DriverSettings(source, VhTestFolder()),
                           VhPsoTestRun::Catalogue(kDriverTestReference, kDriverTestAim), false));
    const auto* print = dynamic_cast<VhPsoPrintAnalysis*>(driver.GetAnalyses().front().get());
    ASSERT_NE(print, nullptr);
    EXPECT_EQ(print->GetCdvRecords().size(), 2u);
    EXPECT_TRUE(fs::equivalent(VhTestStr(print->GetDataPath().GetPath()), source));
}

TEST_F(VhPsoAnalysisDriver, APrintRunBecomesADatedReportThatIsOpenedOnce)
{
    const fs::path source = VhTestFolder() / "source";
    const fs::path reports = VhTestFolder() / "reports";
    WriteDriverRun(source, 3, 2, "CDV", "TVI");
    VhPsoAnalysis driver;
    ASSERT_TRUE(driver.Run(DriverSettings(source, reports),
                           VhPsoTestRun::Catalogue(kDriverTestReference, kDriverTestAim), false));
    // Run only loads the data. The two report calls follow it in this order, and the file and the
    // open request are checked after both.
    driver.WriteReports();
    driver.FinishReports();
    // The test does not create the reports folder, so finding the file shows that the driver made
    // it along with the PSO folder inside it.
    const fs::path pdf = reports / "PSO" / "PSO-Analysis-Print_20240305_09-07-03.pdf";
    ASSERT_TRUE(fs::exists(pdf));
    ASSERT_EQ(m_Opened.size(), 1u);
    EXPECT_EQ(m_Opened.front(), (std::vector<std::string>{"xdg-open", pdf.string()}));

    // qpdf ends with 0 only when it finds neither errors nor warnings in the file's structure.
    // Rendering every page with pdftoppm afterwards also exercises the page contents.
    const VhCommandResult check = VhRunCommand("qpdf --check " + VhQuoted(pdf), true);
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_EQ(VhRunCommand("pdftoppm -r 20 -png " + VhQuoted(pdf) + " " +
                           VhQuoted(VhTestFolder() / "page"))
                  .status,
              0);
    const std::string text = PdfText(pdf);
    for (const char* expected :
         {"PSO Evaluation", "Used reference:", kDriverTestReference, "Brel Evaluation: 2024-03-05",
          "Requirements ISO 12647-2", "Variation 68%, percent", "68.00", "4.20", "8.00",
          "For Information Purposes only!", "2.50", "1.50"})
        EXPECT_TRUE(VhTestContains(text, expected)) << expected << "\n" << text;
    for (const char* expected : {"Tone Value Increase at 50% TVI",
                                 "Standard Deviation of Variation at 50% TVI",
                                 "Variation at 50% TVI",
                                 "Spread CMY",
                                 "TVI Curves",
                                 "Print Run (Cyan)",
                                 "Print Run (Black)",
                                 "Max. Tolerance",
                                 "Min. Tolerance",
                                 "Optimum",
                                 "Color Spaces",
                                 "Nominal color space",
                                 "Effective color space",
                                 "Nominal Paper",
                                 "Effective Black",
                                 "Color values over print run",
                                 "Paper Deviation (max. 4.2dE)",
                                 "Primaries Deviation (max. 5dE)",
                                 "Average of 3 Sheets per VPR Page",
                                 "Color Deviation of Halftones within Sheet",
                                 "Cyan 70%",
                                 "(Average of 3 Sheets)",
                                 "Color Deviations (CMY) over Print Run",
                                 "Yellow 80% (max 10)",
                                 "Color Deviations (Black/Grey) over Print Run",
                                 "Gray 80% (max 10)"})
        EXPECT_TRUE(VhTestContains(text, expected)) << expected;
    // The catalogue has aims and the run has tone values, so none of the warnings that begin this
    // way may appear.
    EXPECT_FALSE(VhTestContains(text, "Warning, no"));
    // The logo beside the program heads the title page and every following page: 200 x 64.
    const std::string images = VhRunCommand("pdfimages -list " + VhQuoted(pdf)).output;
    EXPECT_TRUE(VhTestContains(images, "  200    64  rgb")) << images;
    // pdftotext closes up the centred page number; the content stream keeps it as written.
    EXPECT_TRUE(VhTestContains(PdfContent(pdf), "(- 1 -)"));
}

TEST_F(VhPsoAnalysisDriver, FortyEightSheetsBreakAfterFortySeven)
{
    const fs::path source = VhTestFolder() / "source";
    WriteDriverRun(source, 48, 1, "CDV", "TVI");
    VhPsoAnalysis driver;
    ASSERT_TRUE(driver.Run(DriverSettings(source, VhTestFolder()),
                           VhPsoTestRun::Catalogue(kDriverTestReference, kDriverTestAim), false));
    driver.WriteReports();
    driver.FinishReports();
    const fs::path pdf = VhTestFolder() / "PSO" / "PSO-Analysis-Print_20240305_09-07-03.pdf";
    const std::string first = PdfText(pdf, 1);
    const std::string second = PdfText(pdf, 2);
    EXPECT_TRUE(VhTestContains(first, "Sheet"));
    // The blanks around the number keep it from matching inside a longer one, such as a measured
    // value. The first page ends with sheet 47, sheet 48 moves to the second, and the heading
    // "Sheet" is not repeated there.
    EXPECT_TRUE(VhTestContains(first, " 47 "));
    EXPECT_FALSE(VhTestContains(first, " 48 "));
    EXPECT_TRUE(VhTestContains(second, " 48 "));
    EXPECT_FALSE(VhTestContains(second, "Sheet"));
    EXPECT_TRUE(VhTestContains(PdfContent(pdf), "(- 2 -)"));
    // A channel block of 48 sheets and three reference rows leaves no room for the next one
    // within the 62 rows of a page: every channel starts a page with the "Patch" row.
    EXPECT_EQ(PsoLinesOf(PdfText(pdf), "Patch ").size(), 4u);
    int32_t tablePages = 0;
    std::istringstream pages(PdfText(pdf));
    std::string page;
    // pdftotext ends each page with a form feed, so splitting there gives one string per page.
    // Counting the pages that hold a table, and the tables on each, shows that no two channels
    // share a page.
    while (std::getline(pages, page, '\f'))
        if (VhTestContains(page, "Print Run ("))
        {
            ++tablePages;
            EXPECT_EQ(PsoLinesOf(page, "Print Run (").size(), 1u);
        }
    EXPECT_EQ(tablePages, 4);
}

TEST_F(VhPsoAnalysisDriver, RunsWithoutAimsOrToneValuesSaySo)
{
    const fs::path source = VhTestFolder() / "source";
    WriteDriverRun(source, 1, 1, "CDV", nullptr);
    // The folder has to exist, or Run would stop with the missing TVI directory error. Left empty,
    // it leads to a report that states the lack of measurements.
    fs::create_directories(source / "TVI");
    VhPsoAnalysis driver;
    ASSERT_TRUE(driver.Run(DriverSettings(source, VhTestFolder()),
                           VhPsoTestRun::Catalogue(kDriverTestReference, nullptr), false));
    driver.WriteReports();
    driver.FinishReports();
    const fs::path pdf = VhTestFolder() / "PSO" / "PSO-Analysis-Print_20240305_09-07-03.pdf";
    EXPECT_EQ(VhRunCommand("qpdf --check " + VhQuoted(pdf)).status, 0);
    const std::string text = PdfText(pdf);
    EXPECT_TRUE(VhTestContains(text, "No tone-value measurements in this print run."));
    // No table and no page averages, but curves built from the colour values.
    EXPECT_FALSE(VhTestContains(text, "Print Run (Cyan)"));
    EXPECT_FALSE(VhTestContains(text, "TVI 50% Average"));
    EXPECT_TRUE(VhTestContains(text, "Cyan TVI Curves"));
}

TEST_F(VhPsoAnalysisDriver, MissingAimsAreWarnedAboutAndShownAsDashes)
{
    const fs::path source = VhTestFolder() / "source";
    WriteDriverRun(source, 2, 1, "CDV", "TVI");
    VhPsoAnalysis driver;
    ASSERT_TRUE(driver.Run(DriverSettings(source, VhTestFolder()),
                           VhPsoTestRun::Catalogue(kDriverTestReference, nullptr), false));
    driver.WriteReports();
    driver.FinishReports();
    const std::string text =
        PdfText(VhTestFolder() / "PSO" / "PSO-Analysis-Print_20240305_09-07-03.pdf");
    // The tone values are present here and only the aims are missing, so the report is still
    // written, with a warning for each of the three limits and dashes in place of values.
    for (const char* expected : {"Warning, no minimum values for the TVI found in the reference!",
                                 "Warning, no optimum values for the TVI found in the reference!",
                                 "Warning, no maximum values for the TVI found in the reference!",
                                 "Parts of the TVI evaluation might be missing!", "--"})
        EXPECT_TRUE(VhTestContains(text, expected)) << expected;
}

// Writes one text line per matrix row with single blanks between the values. The number of digits
// is the stream's own setting, so the caller chooses the precision beforehand. A matrix without
// rows writes nothing.
void WritePsoMatrixLines(std::ostream& out, const VhMatrix& m)
{
    for (int32_t r = 0; r < m.GetRows(); ++r)
    {
        for (int32_t c = 0; c < m.GetCols(); ++c)
            out << (c ? " " : "") << m(r, c);
        out << "\n";
    }
}

TEST_F(VhPsoAnalysisDriver, ColourTablesAgreeWithNumpy)
{
    const fs::path source = VhTestFolder() / "source";
    VhPsoTestRun::WriteGeneratedRun(source, nullptr);
    VhPsoAnalysis driver;
    ASSERT_TRUE(driver.Run(DriverSettings(source, VhTestFolder()),
                           VhPsoTestRun::Catalogue(kDriverTestReference, kDriverTestAim), false));
    driver.WriteReports();
    driver.FinishReports();
    const auto* analysis = dynamic_cast<VhPsoPrintAnalysis*>(driver.GetAnalyses().front().get());
    ASSERT_NE(analysis, nullptr);

    // The aims read back from the analysis, the device values and the records go to numpy.
    std::ostringstream input;
    // Seventeen significant digits bring back every double exactly, so a difference in the printed
    // tables cannot come from passing the numbers through a text file.
    input.precision(17);
    input << "AIM\n";
    WritePsoMatrixLines(input, analysis->GetAimValues());
    input << "DEVICE\n";
    WritePsoMatrixLines(input, analysis->GetDeviceValues());
    for (const PsoMeasurementRecord& record : analysis->GetCdvRecords())
    {
        input << "RECORD " << record.second << "\n";
        WritePsoMatrixLines(input, record.values);
    }
    const fs::path inputFile = VhTestFolder() / "oracle-input.txt";
    VhWriteTestFile(inputFile, input.str());
    const VhCommandResult oracle = VhRunCommand(
        "/usr/bin/python3 " + VhQuoted(fs::path(VH_TEST_DATA_DIR) / "pso" / "pso_run_oracle.py") +
        " " + VhQuoted(inputFile));
    ASSERT_EQ(oracle.status, 0);

    const std::string text =
        PdfText(VhTestFolder() / "PSO" / "PSO-Analysis-Print_20240305_09-07-03.pdf");
    std::istringstream expected(oracle.output);
    std::string line;
    int32_t rows = 0;
    while (std::getline(expected, line))
    {
        // Each line of the script's output is a label, a tab and the expected cells. The cells
        // must be separated by single blanks, because PsoLinesOf joins the printed ones that way
        // and the two are compared as strings.
        const size_t tab = line.find('\t');
        const std::string label = line.substr(0, tab), cells = line.substr(tab + 1);
        SCOPED_TRACE(label + ": " + cells);
        const std::vector<std::string> printed = PsoLinesOf(text, label);
        // The same label can begin lines in several tables of the report, so it is enough that one
        // of them shows exactly these cells.
        EXPECT_NE(std::find(printed.begin(), printed.end(), cells), printed.end())
            << ::testing::PrintToString(printed);
        ++rows;
    }
    // The loop checks only the rows the script prints, so a short or empty output would pass it
    // unnoticed. The count of 45 rows rules that out.
    EXPECT_EQ(rows, 9 + 8 + 28);
}

TEST_F(VhPsoAnalysisDriver, PageAveragesLeaveOutFilesWithoutPageNumber)
{
    const fs::path source = VhTestFolder() / "source";
    WriteDriverRun(source, 2, 2, "CDV", "TVI");
    const auto run = VhPsoTestRun::GeneratedRun();
    // These names have a sheet number but no page part. The run gives each page two sheets; if the
    // extra files were counted, the averages would no longer be of 2 sheets. The report names the
    // two tone-value files as ignored.
    VhWriteTestFile(source / "TVI" / "Extra_S1.txt", run.front().tviText);
    VhWriteTestFile(source / "TVI" / "Extra_S2.txt", run.back().tviText);
    VhPsoTestRun::WriteMeasurementFile(source / "CDV" / "Extra_S2.txt", VhPsoTestRun::WedgeDevice(),
                                       VhPsoTestRun::WedgeLab(), nullptr);
    VhPsoAnalysis driver;
    ASSERT_TRUE(driver.Run(DriverSettings(source, VhTestFolder()),
                           VhPsoTestRun::Catalogue(kDriverTestReference, kDriverTestAim), false));
    driver.WriteReports();
    driver.FinishReports();
    const fs::path pdf = VhTestFolder() / "PSO" / "PSO-Analysis-Print_20240305_09-07-03.pdf";
    EXPECT_EQ(VhRunCommand("qpdf --check " + VhQuoted(pdf)).status, 0);
    const std::string text = PdfText(pdf);
    for (const char* expected :
         {"TVI 40% Average of 2 Sheets per VPR Page", "TVI 50% Average of 2 Sheets per VPR Page",
          "TVI 70% Average of 2 Sheets per VPR Page", "2 files without page number ignored",
          "Page 1", "Page 2", "Black TVI Curves"})
        EXPECT_TRUE(VhTestContains(text, expected)) << expected;
}

// The largest value to be drawn and the end of the axis expected for it; both scale functions are
// tested with rows of this type.
struct VprScaleRow
{
    const char* name;
    double largest;
    double scale;
};

TEST_F(VhPsoAnalysisDriver, VprChartsScaleAndPlaceTheirBars)
{
    // In these rows the axis ends at the next multiple of 5, and a value already on a step keeps
    // it: 10.2 gives 15, while 15 stays 15. With no bars it is still 5, so the scale does not
    // become zero.
    const std::vector<VprScaleRow> scales = {
        {"no bars", 0, 5},        {"small", 3.2, 5},      {"on a step", 15, 15},
        {"just above", 10.2, 15}, {"above 20", 21.3, 25}, {"large", 39.99, 40},
    };
    // The chart over the run rounds in the same way but does not go below 10: 9.99 gives 10, where
    // the bar scale gives 5 for a small value such as 3.2.
    const std::vector<VprScaleRow> runScales = {
        {"all small", 9.99, 10}, {"ten", 10, 10},        {"just above", 10.2, 15},
        {"seventeen", 17, 20},   {"above 20", 21.3, 25}, {"on a step", 25, 25},
    };
    for (const VprScaleRow& row : runScales)
    {
        SCOPED_TRACE(row.name);
        EXPECT_DOUBLE_EQ(VhPsoRunChartScale({{1, row.largest, 0.5}}), row.scale);
    }
    for (const VprScaleRow& row : scales)
    {
        SCOPED_TRACE(row.name);
        EXPECT_DOUBLE_EQ(VhPsoBarScale(row.largest), row.scale);
    }
    // One page: its tick at 450, its bars from 20; two pages: ticks at 230 and 450, the second
    // page's bars from 260.
    EXPECT_DOUBLE_EQ(VhPsoPageTick(1, 1), 450);
    // Ticks count pages from 1 but bar starts count them from 0, so (0, 1) is the first page of
    // one. The function returns 0 here and 240 for the second page of two; the added 20 leads to
    // the first bar, at 20 and 260.
    EXPECT_DOUBLE_EQ(VhPsoPageBarStart(0, 1) + 10 + 10, 20);
    EXPECT_DOUBLE_EQ(VhPsoPageTick(1, 2), 230);
    EXPECT_DOUBLE_EQ(VhPsoPageTick(2, 2), 450);
    EXPECT_DOUBLE_EQ(VhPsoPageBarStart(1, 2) + 10 + 10, 260);
}

TEST_F(VhPsoAnalysisDriver, ReportNamesCarryDateAndTime)
{
    // Parts with one digit are filled up to two, as in 09-07-03, so names with the same beginning
    // have equal length and sort by time.
    EXPECT_EQ(VhPsoReportFileName("PSO-Analysis-Proof", VhDateTime(2024, 12, 31, 23, 59, 58)),
              VhString("PSO-Analysis-Proof_20241231_23-59-58.pdf"));
    EXPECT_EQ(VhPsoReportFileName("PSO-Analysis-Print", VhDateTime(2024, 3, 5, 9, 7, 3)),
              VhString("PSO-Analysis-Print_20240305_09-07-03.pdf"));
}
} // namespace

// The tables of the tone-value evaluation, as rectangles mupdf finds drawn: every text of their
// cells stands on one line, between the borders of its cell.
TEST_F(VhPsoAnalysisDriver, TheTVITablesHoldEveryTextInItsCell)
{
    using namespace vhpagetrace;
    const fs::path source = VhTestFolder() / "source";
    const fs::path reports = VhTestFolder() / "reports";
    WriteDriverRun(source, 3, 2, "CDV", "TVI");
    VhPsoAnalysis driver;
    ASSERT_TRUE(driver.Run(DriverSettings(source, reports),
                           VhPsoTestRun::Catalogue(kDriverTestReference, kDriverTestAim), false));
    driver.WriteReports();
    driver.FinishReports();
    const fs::path pdf = reports / "PSO" / "PSO-Analysis-Print_20240305_09-07-03.pdf";
    PageTrace trace;
    // The page with the tables is not fixed, so pages are read in turn until one shows "Spread
    // CMY", up to page 20. The trace then still holds that page, and the check after the loop
    // stops the test if none did.
    for (int page = 1; page <= 20 && trace.Texts("Spread CMY").empty(); ++page)
        trace = ReadPageTrace(pdf, page);
    ASSERT_FALSE(trace.Texts("Spread CMY").empty());
    std::vector<Segment> borders;
    // Keeps the black vertical strokes, which are the side borders of the cells. The small
    // allowance accepts lines whose ends differ only by rounding.
    for (const Segment& line : trace.strokes)
        if (std::abs(line.x1 - line.x2) < 0.01 && line.color == "0 0 0") borders.push_back(line);
    for (const char* text :
         {"Mean Value", "Max Tolerance", "Min Tolerance", "Lowest Value", "Highest Value",
          "Spread", "Tolerance", "<    5.00%", "Spread CMY", "Standard Deviation", "Variation",
          "<    2.00", "Cyan", "Magenta"})
    {
        SCOPED_TRACE(text);
        const std::vector<const TextRun*> runs = trace.Texts(text);
        EXPECT_FALSE(runs.empty());
        for (const TextRun* run : runs)
        {
            // The middle of the text's height decides which borders belong to its row; a border
            // that does not reach across this height is passed over.
            const double middle = (run->box.top + run->box.bottom) / 2;
            double left = -1e9, right = 1e9;
            for (const Segment& border : borders)
            {
                if (middle < std::min(border.y1, border.y2) ||
                    middle > std::max(border.y1, border.y2))
                    continue;
                // Narrows the cell to the nearest border on either side of the text's start. With
                // borders at 50, 120 and 190, a text starting at 54 gets 50 and 120; it passes if
                // it ends at 100 and fails if it runs on to 130. The allowance counts a border
                // exactly at the text's start as the left one.
                if (border.x1 <= run->box.left + 0.01) left = std::max(left, border.x1);
                if (border.x1 > run->box.left + 0.01) right = std::min(right, border.x1);
            }
            // The left limit still has its starting value when no border was found there, so this
            // fails for a text that stands outside the tables.
            EXPECT_GT(left, -1e9);
            EXPECT_LE(run->box.right, right);
        }
    }
}
