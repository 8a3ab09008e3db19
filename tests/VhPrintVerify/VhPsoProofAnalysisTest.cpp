/*
 * Feeds synthetic proof measurements to VhPsoProofAnalysis and checks what comes back. The report
 * tests write CGATS files into a folder through VhPsoTestRun, name that folder in ProofPath, then
 * call Load, WriteReport and Finish in that order before reading the PDF back as text or as a page
 * trace. While they do so, a stub that starts nothing and reports 0 stands in for the launch
 * function shared through VhSystem. The other tests need no report: one checks header texts, the
 * other compares a spectral reading with Argyll's spec2cie.
 */
#include "VhPsoProofAnalysis.h"

#include "PDFFilterFactory.h"
#include "VhStatistics.h"
#include "VhSystem.h"
#include "VhTestSupport.h"

#include "../VhReport/VhPDFPageTrace.h"
#include "VhPsoTestRun.h"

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

constexpr const char* kProofTestReference = "FOGRA29 proof wedge";

struct ProofHeaderRow
{
    const char* name;
    const char* header;
};

// The expected texts fix the splitting rules. Underscores, dots and semicolons separate tokens,
// and empty tokens vanish, so "__a__b__c__" gives a, b and c. With two tokens or fewer nothing is
// left for the first line and the whole header is empty. The ten characters of "2024-03-05" stay
// together, while "ProofWithALongName" gets a space after its tenth.
TEST(VhPsoProofAnalysis, ColumnHeadersPutTheLastTwoTokensOnTheirOwnLine)
{
    const std::vector<ProofHeaderRow> rows = {
        {"2024-03-05_Proof_S1", "2024-03-05\nProof S1"},
        {"Proof_S1", ""},
        {"S1", ""},
        {"Job 12.Proof;Press_S3", "Job 12 Proof\nPress S3"},
        {"ProofWithALongName_Proof_S2", "ProofWithA LongName\nProof S2"},
        {"__a__b__c__", "a\nb c"},
    };
    for (const ProofHeaderRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(std::string(VhPsoProofAnalysis::ProofHeaderText(row.name).CStr()), row.header);
    }
}

// The numbers of the report lines that begin with the label, in order.
std::vector<double> ProofRowValues(const std::string& text, const std::string& label)
{
    std::vector<double> values;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
    {
        const size_t at = line.find(label);
        if (at == std::string::npos) continue;
        std::istringstream rest(line.substr(at + label.size()));
        std::string token;
        // A "--" cell is kept as NaN so that later values hold their positions. std::stod throws
        // on a token that does not start with a number, which fails the test instead of skipping
        // the cell.
        while (rest >> token)
            values.push_back(token == "--" ? NAN : std::stod(token));
    }
    return values;
}

double ProofDeltaE(const VhMatrix& a, const VhMatrix& b, int32_t patch)
{
    return std::hypot(a(0, patch) - b(0, patch), a(1, patch) - b(1, patch),
                      a(2, patch) - b(2, patch));
}

// Seven evaluable proofs and a rejected one make eight columns, so a row is read back as nine
// values: indices 0 to 6 for the proofs, 7 for the rejected one and 8 for the mean. A second run
// without the rejected file gives eight values.
TEST(VhPsoProofAnalysis, SevenProofsMakeBlocksOfSixAndOneWithTheirMean)
{
    PDFInstallFilterHooks();
    const VhSystem::LaunchFunction oldLaunch =
        VhSystem::SetLaunchFunction([](const std::vector<std::string>&) { return 0; });
    const fs::path folder = VhTestFolder() / "Proof";
    const VhMatrix device = VhPsoTestRun::WedgeDevice();
    const VhMatrix lab = VhPsoTestRun::WedgeLab();
    const auto run = VhPsoTestRun::GeneratedRun();
    constexpr int32_t proofs = 7;
    for (int32_t i = 0; i < proofs; ++i)
    {
        VhMatrix measured = lab;
        // Each pass starts from the same lab, so the additions below must not reach it through
        // shared storage.
        measured.Unshare();
        const VhMatrix& offsets = run[size_t(i) % run.size()].offsets;
        // The factor grows from 1.0 for the first proof to 1.6 for the seventh, so proofs that
        // reuse an offset set still differ.
        for (int32_t r = 0; r < 3; ++r)
            for (int32_t c = 0; c < lab.GetCols(); ++c)
                measured(r, c) += offsets(r, c) * (1 + 0.1 * i);
        VhPsoTestRun::WriteMeasurementFile(
            folder / ("2024-03-05_Proof_S" + std::to_string(i + 1) + ".txt"), device, measured,
            kProofTestReference);
    }
    // A proof of another wedge cannot be evaluated: its column shows no numbers.
    VhMatrix shortDevice = device, shortLab = lab;
    // The same column leaves both matrices, so the remaining 23 patches keep their own Lab values.
    // The reference name is the same as for the other proofs and cannot be what tells this one
    // apart.
    shortDevice.RemoveColumn(0);
    shortLab.RemoveColumn(0);
    VhPsoTestRun::WriteMeasurementFile(folder / "2024-03-05_Proof_S8.txt", shortDevice, shortLab,
                                       kProofTestReference);

    const fs::path pdf = VhTestFolder() / "proof.pdf";
    VhPsoProofAnalysis analysis(VhFileSpec(pdf.string().c_str()));
    VhDataBase settings;
    settings.SetString("ProofPath", folder.string().c_str());
    ASSERT_TRUE(
        analysis.Load(settings.ToText(), VhPsoTestRun::Catalogue(kProofTestReference, nullptr)));
    ASSERT_EQ(analysis.GetProofRecords().size(), size_t(proofs + 1));
    analysis.WriteReport();
    analysis.Finish();
    VhSystem::SetLaunchFunction(oldLaunch);

    const VhCommandResult check = VhRunCommand("qpdf --check " + VhQuoted(pdf), true);
    EXPECT_EQ(check.status, 0) << check.output;
    const std::string text = VhRunCommand("pdftotext -layout " + VhQuoted(pdf) + " -").output;
    for (const char* expected : {"Remeasurement of Proofs", "Requirements ISO 12647-7", "Mean",
                                 "Proof S1", "Proof S8", "Aim Values", "Solid Tone"})
        EXPECT_TRUE(VhTestContains(text, expected)) << expected << "\n" << text;

    // The paper and the largest colour difference of each proof, from the aims read back.
    const VhMatrix& aims = analysis.GetAimValues();
    std::vector<double> paper, maximum;
    for (int32_t i = 0; i < proofs; ++i)
    {
        // Records and printed columns are matched by index, so the rejected S8 has to come last of
        // the eight.
        const VhMatrix& values = analysis.GetProofRecords()[size_t(i)].values;
        // Column 7 is the wedge's patch without ink, that is, the paper.
        paper.push_back(ProofDeltaE(values, aims, 7));
        double largest = 0;
        for (int32_t c = 0; c < aims.GetCols(); ++c)
            largest = std::max(largest, ProofDeltaE(values, aims, c));
        maximum.push_back(largest);
    }
    struct ProofRowCheck
    {
        const char* label;
        const std::vector<double>& expected;
    };
    for (const ProofRowCheck& row :
         {ProofRowCheck{"Paper Deviation dE", paper}, ProofRowCheck{"Maximum dE", maximum}})
    {
        SCOPED_TRACE(row.label);
        const std::vector<double> printed = ProofRowValues(text, row.label);
        // Six proofs, then the last two with the mean over the seven evaluated ones.
        ASSERT_EQ(printed.size(), size_t(proofs + 2));
        // The tolerance leaves room for rounding to two decimals, which shifts a value by at most
        // 0.005: 1.234 printed as 1.23 is off by 0.004.
        for (int32_t i = 0; i < proofs; ++i)
            EXPECT_NEAR(printed[size_t(i)], row.expected[size_t(i)], 0.0051);
        EXPECT_TRUE(std::isnan(printed[size_t(proofs)]));
        // The rejected proof has no entry in expected, so the printed mean has to agree with
        // VhClippedAverage over just the seven evaluated values.
        const double mean = VhClippedAverage(VhVector(proofs, 0, row.expected.data()));
        EXPECT_NEAR(printed[size_t(proofs + 1)], mean, 0.0051);
    }

    // The wedge holds no composite grey: the grey row shows no number rather than a perfect 0.
    const std::vector<double> grey = ProofRowValues(text, "Grey dH");
    ASSERT_EQ(grey.size(), size_t(proofs + 2));
    for (double value : grey)
        EXPECT_TRUE(std::isnan(value)) << value;

    // Without the rejected proof the seven make a block of six and one of one with the mean.
    fs::remove(folder / "2024-03-05_Proof_S8.txt");
    const fs::path seven = VhTestFolder() / "seven.pdf";
    const VhSystem::LaunchFunction previous =
        VhSystem::SetLaunchFunction([](const std::vector<std::string>&) { return 0; });
    VhPsoProofAnalysis sevenProofs(VhFileSpec(seven.string().c_str()));
    ASSERT_TRUE(
        sevenProofs.Load(settings.ToText(), VhPsoTestRun::Catalogue(kProofTestReference, nullptr)));
    sevenProofs.WriteReport();
    sevenProofs.Finish();
    VhSystem::SetLaunchFunction(previous);
    const std::string sevenText =
        VhRunCommand("pdftotext -layout " + VhQuoted(seven) + " -").output;
    const std::vector<double> printed = ProofRowValues(sevenText, "Paper Deviation dE");
    // Six values in the first block, then the seventh proof and the mean. The paper differences
    // computed earlier still apply, because the first seven files were not touched.
    ASSERT_EQ(printed.size(), size_t(proofs + 1));
    EXPECT_NEAR(printed.back(), VhClippedAverage(VhVector(proofs, 0, paper.data())), 0.0051);
}
// The number of values on each report line that begins with the label.
std::vector<size_t> ProofLineWidths(const std::string& text, const std::string& label)
{
    std::vector<size_t> widths;
    std::istringstream lines(text);
    std::string line;
    // Each matching line is passed on its own, which keeps the blocks apart; given the full text,
    // ProofRowValues would join them into one list.
    while (std::getline(lines, line))
        if (line.find(label) != std::string::npos)
            widths.push_back(ProofRowValues(line, label).size());
    return widths;
}

struct ProofBlockRow
{
    const char* name;
    int32_t proofs;
    // Values per block line of a report row: proofs, and the mean in the last block.
    std::vector<size_t> widths;
};

TEST(VhPsoProofAnalysis, BlocksHoldSixProofsAndTheLastOneTheMean)
{
    PDFInstallFilterHooks();
    const VhSystem::LaunchFunction oldLaunch =
        VhSystem::SetLaunchFunction([](const std::vector<std::string>&) { return 0; });
    // The mean does not use up one of the six places: six proofs give a single line of 7 values,
    // not a second block. Thirteen proofs give 6, 6 and then 1 + 1 = 2.
    const std::vector<ProofBlockRow> rows = {
        {"five proofs", 5, {6}},
        {"a full block of six", 6, {7}},
        {"seven proofs", 7, {6, 2}},
        {"thirteen proofs", 13, {6, 6, 2}},
    };
    const VhMatrix device = VhPsoTestRun::WedgeDevice();
    const VhMatrix lab = VhPsoTestRun::WedgeLab();
    for (const ProofBlockRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        // A folder for each count keeps the files of the other rows out of ProofPath.
        const fs::path folder = VhTestFolder() / ("Proofs" + std::to_string(row.proofs));
        for (int32_t i = 0; i < row.proofs; ++i)
            VhPsoTestRun::WriteMeasurementFile(
                folder / ("2024-03-05_Proof_S" + std::to_string(i + 1) + ".txt"), device, lab,
                kProofTestReference);
        const fs::path pdf = folder / "proof.pdf";
        VhPsoProofAnalysis analysis(VhFileSpec(pdf.string().c_str()));
        VhDataBase settings;
        settings.SetString("ProofPath", folder.string().c_str());
        ASSERT_TRUE(analysis.Load(settings.ToText(),
                                  VhPsoTestRun::Catalogue(kProofTestReference, nullptr)));
        analysis.WriteReport();
        analysis.Finish();
        const std::string text = VhRunCommand("pdftotext -layout " + VhQuoted(pdf) + " -").output;
        EXPECT_EQ(ProofLineWidths(text, "Average dE"), row.widths) << text;
        EXPECT_EQ(ProofLineWidths(text, "BREL Score"), row.widths);
        // Every cell text stays within the right margin of the A4 page.
        const vhpagetrace::PageTrace trace = vhpagetrace::ReadPageTrace(pdf, 1);
        // A4 is 595.28 points wide, so text may reach x = 545.28 at most.
        for (const vhpagetrace::TextRun& run : trace.texts)
            EXPECT_LE(run.box.right, 595.28 - 50) << run.text;
        // The value cells of an information row share the background of its label.
        const auto grey = std::find_if(trace.texts.begin(), trace.texts.end(),
                                       [](const vhpagetrace::TextRun& run)
                                       { return run.text.rfind("Grey", 0) == 0; });
        ASSERT_NE(grey, trace.texts.end());
        const vhpagetrace::Box& label = grey->box;
        const vhpagetrace::Fill* behind = nullptr;
        // Of the fills that contain the whole label the narrowest wins, so a wider background
        // behind the cell is passed over. On equal widths the earlier one stays.
        for (const vhpagetrace::Fill& fill : trace.fills)
            if (fill.box.Contains(label) &&
                (!behind || fill.box.right - fill.box.left < behind->box.right - behind->box.left))
                behind = &fill;
        ASSERT_NE(behind, nullptr);
        size_t shaded = 0;
        // Counts fills of that colour that overlap the label vertically, wherever they lie across
        // the page. Boxes that merely touch at an edge do not count, because both comparisons are
        // strict.
        for (const vhpagetrace::Fill& fill : trace.fills)
            if (fill.color == behind->color && fill.box.top < label.bottom &&
                label.top < fill.box.bottom)
                ++shaded;
        // The label cell plus the values of the first block: seven proofs need at least 1 + 6 = 7
        // fills. More fills of that colour at this height are allowed.
        EXPECT_GE(shaded, 1 + row.widths.front()) << behind->color;
    }
    VhSystem::SetLaunchFunction(oldLaunch);
}
} // namespace

namespace
{
// Smooth reflectance spectra (per cent, 380 to 730 nm): a floor and one Gaussian hump each.
std::string SpectralProofText()
{
    struct Hump
    {
        double cyan, center, width;
    };
    const Hump humps[] = {{0, 550, 80}, {100, 470, 60}, {50, 620, 90}, {25, 450, 90}};
    // The counts in the header must match the loops below: 380 to 730 in steps of 10 makes 36
    // bands, and the sample ID, four inks and 36 bands make 41 fields.
    std::string text =
        "CTI3\n\nDESCRIPTOR \"spectral proof\"\nKEYWORD \"SPECTRAL_BANDS\"\n"
        "SPECTRAL_BANDS \"36\"\nKEYWORD \"SPECTRAL_START_NM\"\n"
        "SPECTRAL_START_NM \"380.0\"\nKEYWORD \"SPECTRAL_END_NM\"\n"
        "SPECTRAL_END_NM \"730.0\"\nDEVICE_CLASS \"OUTPUT\"\n\n"
        "NUMBER_OF_FIELDS 41\nBEGIN_DATA_FORMAT\nSAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K";
    for (int32_t nm = 380; nm <= 730; nm += 10)
        text += " SPEC_" + std::to_string(nm);
    text += "\nEND_DATA_FORMAT\n\nNUMBER_OF_SETS 4\nBEGIN_DATA\n";
    char value[32];
    for (size_t i = 0; i < 4; ++i)
    {
        std::snprintf(value, sizeof value, "%zu %g 0 0 0", i + 1, humps[i].cyan);
        text += value;
        for (int32_t nm = 380; nm <= 730; nm += 10)
        {
            // The curve peaks at 5 + 85 = 90 and falls towards 5. For the first patch, 630 nm is
            // one width from the centre at 550, so d is 1 and the value is 36.270.
            const double d = (nm - humps[i].center) / humps[i].width;
            std::snprintf(value, sizeof value, " %.3f", 5 + 85 * std::exp(-d * d));
            text += value;
        }
        text += "\n";
    }
    return text + "END_DATA\n";
}

// Converts one spectral file twice, with spec2cie for D50 and the 1931 2 degree observer and with
// ReadMeasurementRecord, and allows 0.05 between the two in each Lab component.
TEST(VhPsoProofAnalysis, SpectralProofsBecomeLabAsArgyllComputesIt)
{
    const fs::path file = VhTestFolder() / "Proof_S1.ti3";
    VhWriteTestFile(file, SpectralProofText());
    const fs::path argyll = VhTestFolder() / "argyll.ti3";
    ASSERT_EQ(
        VhRunCommand("spec2cie -i D50 -o 1931_2 " + VhQuoted(file) + " " + VhQuoted(argyll)).status,
        0);
    // The last three fields of spec2cie's output are its Lab.
    std::vector<std::vector<double>> expected;
    std::istringstream lines(VhReadTestFile(argyll));
    std::string line;
    bool data = false;
    while (std::getline(lines, line))
    {
        // The whole line is compared, so BEGIN_DATA_FORMAT does not switch reading on.
        if (line == "BEGIN_DATA")
            data = true;
        else if (line == "END_DATA")
            data = false;
        else if (data)
        {
            std::istringstream fields(line);
            std::vector<double> values;
            double v;
            while (fields >> v)
                values.push_back(v);
            expected.push_back(
                {values[values.size() - 3], values[values.size() - 2], values.back()});
        }
    }
    ASSERT_EQ(expected.size(), 4u);
    VhPsoProofAnalysis analysis(VhFileSpec((VhTestFolder() / "proof.pdf").string().c_str()));
    const PsoMeasurementRecord record =
        analysis.ReadMeasurementRecord(VhFileSpec(file.string().c_str()));
    ASSERT_EQ(record.values.GetRows(), 3);
    ASSERT_EQ(record.values.GetCols(), 4);
    // The record holds one column per patch, while expected is indexed by patch first, hence the
    // swapped indices.
    for (int32_t c = 0; c < 4; ++c)
        for (int32_t r = 0; r < 3; ++r)
            EXPECT_NEAR(record.values(r, c), expected[size_t(c)][size_t(r)], 0.05) << c << " " << r;
    EXPECT_EQ(record.first, 1);
    EXPECT_EQ(record.second, 0);
}
} // namespace
