/*
 * Tests how VhEvaluateColors classifies the patches of a chart, judges them against the tolerances
 * of four methods and sums them up in result rows. Device values, reference Lab and measured Lab
 * go in through SetData, Evaluate computes, and flags, results and ratios are read afterwards. The
 * expected numbers come from ArgyllCMS colverify for a real media wedge, and from small synthetic
 * sets with chosen differences for the rest. The helpers keep one patch per column, with the same
 * column index in device, reference and measured data.
 */
#include "VhEvaluateColors.h"

#include "VhChartTestTools.h"
#include "VhColorDifference.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhPredefinedColorCharts.h"
#include "VhTestSupport.h"
#include "../VhColor/VhColorTestTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
// The media wedge 3 patches picked by their device values from a characterisation data set.
VhMatrix PickWedgeColors(const char* path)
{
    const VhCgatsTable table = ReadFirstCgatsTable(path);
    VhMatrix wedge;
    VhMakePredefinedChart(wedge, VhChartMediaWedgeV3);
    VhMatrix lab(3, wedge.GetCols(), VhColorTypeLab);
    // The result follows the column order of the wedge, not that of the file, so two data sets
    // picked this way can be compared column by column.
    for (int32_t j = 0; j < wedge.GetCols(); ++j)
    {
        int32_t found = -1;
        // The first match wins, as the loop ends once found is set. The comparison is by equality,
        // so the file must list the wedge's ink values exactly.
        for (int32_t k = 0; k < table.cmyk.GetCols() && found < 0; ++k)
            if (Patch(table.cmyk, k) == Patch(wedge, j)) found = k;
        // A patch that is not found marks the test as failed without stopping it, so that one run
        // reports all the absent patches.
        if (found < 0)
            ADD_FAILURE() << "patch " << j << " is not in " << path;
        else
            lab.SetColumn(j, table.lab.GetColumn(found));
    }
    return lab;
}

// Writes a minimal CMYK and Lab table that colverify can read. Both matrices need the same number
// of columns; cmyk sets how many are written.
void WriteTi3(const std::filesystem::path& path, const VhMatrix& cmyk, const VhMatrix& lab)
{
    std::ofstream out(path);
    // The field count of 8 stands for the sample id, four inks and three Lab values. It has to
    // change together with the names and with the format string of the rows below.
    out << "CTI3\n\nKEYWORD \"DEVICE_CLASS\"\nDEVICE_CLASS \"OUTPUT\"\nKEYWORD \"COLOR_REP\"\n"
           "COLOR_REP \"CMYK_LAB\"\n\nNUMBER_OF_FIELDS 8\nBEGIN_DATA_FORMAT\n"
           "SAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K LAB_L LAB_A LAB_B\nEND_DATA_FORMAT\n\n"
           "NUMBER_OF_SETS "
        << cmyk.GetCols() << "\nBEGIN_DATA\n";
    // Sample ids count from 1, while the matrix columns count from 0. Six decimals of Lab keep the
    // rounding of the file far below the 0.01 by which the results may differ.
    for (int32_t j = 0; j < cmyk.GetCols(); ++j)
        out << VhString::Format("%d %g %g %g %g %.6f %.6f %.6f\n", j + 1, cmyk(0, j), cmyk(1, j),
                                cmyk(2, j), cmyk(3, j), lab(0, j), lab(1, j), lab(2, j))
                   .CStr();
    out << "END_DATA\n";
}

struct Colverify
{
    // Stays at -1 when no total could be read, which no real colour difference can be.
    double peak = -1;
    double average = -1;
};

// The "Total errors" line of ArgyllCMS colverify.
Colverify RunColverify(const std::string& options, const std::filesystem::path& reference,
                       const std::filesystem::path& measured)
{
    // Error output is discarded, so a colverify that is not installed or refuses its input shows
    // only through the -1 left in the result.
    const std::string output = VhRunCommand("colverify " + options + " " + VhQuoted(reference) +
                                            " " + VhQuoted(measured) + " 2>/dev/null")
                                   .output;
    Colverify result;
    // The search for "peak" starts at the total line, so a peak printed earlier in the output is
    // not taken by mistake.
    const size_t at = output.find("Total errors");
    if (at != std::string::npos)
        std::sscanf(output.c_str() + output.find("peak", at), "peak = %lf, avg = %lf", &result.peak,
                    &result.average);
    return result;
}

// Shorthand for a CMYK matrix: each inner list is one patch in the order cyan, magenta, yellow,
// black.
VhMatrix Device(std::initializer_list<std::vector<double>> patches)
{
    return Columns(VhColorTypeCMYK, 4, patches);
}

// Reference colours of n patches at L* 50 and measured ones ΔL* away.
struct Set
{
    // Four rows of ink values; the two Lab matrices below have three rows and the same number of
    // columns.
    VhMatrix device;
    VhMatrix reference;
    VhMatrix measured;
};

// dL needs one entry for each device column. As a* and b* are equal on both sides, the ΔE 76 of
// patch j is the size of dL[j] and its hue difference is 0, so tests can state their expected
// results as plain numbers. The CIEDE2000 difference comes out slightly smaller for the positive
// steps used here, because its lightness weight grows away from L* 50.
Set LightnessSet(const VhMatrix& device, const std::vector<double>& dL)
{
    Set set{device, VhMatrix(3, device.GetCols(), VhColorTypeLab),
            VhMatrix(3, device.GetCols(), VhColorTypeLab)};
    for (int32_t j = 0; j < device.GetCols(); ++j)
    {
        set.reference.SetColumn(j, Vec(VhColorTypeLab, {50, 10, -10}));
        set.measured.SetColumn(j, Vec(VhColorTypeLab, {50 + dL[size_t(j)], 10, -10}));
    }
    return set;
}

// Takes the CIEDE2000 value from VhColorDifference itself. Tests built on it check how the
// evaluation combines the differences, not the formula.
double E2000(const VhMatrix& a, const VhMatrix& b, int32_t j)
{
    VhColorDifference metric(VhColorDifference::E2000);
    return metric.Difference(a.GetColumn(j), b.GetColumn(j));
}
} // namespace

// Media wedge 3 judged with the uncoated data as reference and the coated data as measurement:
// the average and the largest difference are those ArgyllCMS finds.
TEST(VhEvaluateColorsTest, AverageAndMaximumAgreeWithColverify)
{
    VhMatrix wedge;
    VhMakePredefinedChart(wedge, VhChartMediaWedgeV3);
    const VhMatrix reference = PickWedgeColors("/usr/share/color/icc/FOGRA29L.ti3");
    const VhMatrix measured = PickWedgeColors("/usr/share/color/icc/FOGRA28L.ti3");
    const std::filesystem::path referenceFile = VhTestFolder() / "reference.ti3";
    const std::filesystem::path measuredFile = VhTestFolder() / "measured.ti3";
    // Both files carry the same device values and sample ids in the same order, so a patch has the
    // same place in either file.
    WriteTi3(referenceFile, wedge, reference);
    WriteTi3(measuredFile, wedge, measured);
    struct Row
    {
        const char* name;
        int32_t method;
        const char* options;
    };
    // With -k colverify reports CIEDE2000; without an option it reports ΔE 76, the difference
    // behind the print method.
    const Row rows[] = {
        {"delta E 76", VhEvaluatePrint, ""},
        {"delta E 2000", VhEvaluateDeltaE2000, "-k"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const Colverify argyll = RunColverify(row.options, referenceFile, measuredFile);
        // Ends the test if colverify gave no total, instead of comparing the evaluation with -1.
        ASSERT_GT(argyll.peak, 0.0);
        VhEvaluateColors evaluation(row.method);
        evaluation.SetData(wedge, reference, measured);
        ASSERT_TRUE(evaluation.Evaluate());
        EXPECT_NEAR(evaluation.GetResult(VhEvaluateColors::RowAverage), argyll.average, 0.01);
        EXPECT_NEAR(evaluation.GetResult(VhEvaluateColors::RowMaximum), argyll.peak, 0.01);
        std::printf("media wedge 3, %s: ours average %.4f maximum %.4f, colverify %.4f %.4f\n",
                    row.name, evaluation.GetResult(VhEvaluateColors::RowAverage),
                    evaluation.GetResult(VhEvaluateColors::RowMaximum), argyll.average,
                    argyll.peak);
    }
}

// Evaluates charts of a single patch, so the flags of patch 0 depend on that patch alone. The
// whole flag word is compared, which means an unexpected additional flag fails the row as much as
// one that is absent.
TEST(VhEvaluateColorsTest, PatchClassesAndFlags)
{
    // The patch's ΔE is a pure lightness difference (no hue difference) unless a hue turn is
    // given, which turns a*/b* of chroma 40 about the neutral axis by that chord length.
    struct Row
    {
        const char* name;
        std::vector<double> device;
        int32_t method;
        double dL;
        double hueChord;
        int32_t flags;
    };
    // A solid is also a primary and carries both flags; a tint of one ink has only the primary
    // one.
    constexpr int32_t Solid = VhEvalPatchSolid | VhEvalPatchPrimary | VhEvalPatchEvaluated;
    constexpr int32_t Primary = VhEvalPatchPrimary | VhEvalPatchEvaluated;
    // Rows come in pairs around a limit. Ink 99.9 is solid and 99 is not. Gray depends on magenta
    // against yellow: 40 and 38.1 differ by 1.9 and are gray, 40 and 38 differ by 2 and are
    // tertiary, and any black rules gray out. A difference equal to its tolerance passes, so a
    // solid at 5 is clean of failure flags and one at 5.5 is not. VhEvalPatchFailed belongs to the
    // maximum, independent of the class: a print tint at 8.5 gets it, since print has no tolerance
    // for primaries.
    const Row rows[] = {
        {"full cyan is solid", {100, 0, 0, 0}, 0, 0, 0, Solid},
        {"99.9 is still solid", {99.9, 0, 0, 0}, 0, 0, 0, Solid},
        {"99 is a tint", {99, 0, 0, 0}, 0, 0, 0, Primary},
        {"full black is solid", {0, 0, 0, 100}, 0, 0, 0, Solid},
        {"solid above its tolerance", {0, 100, 0, 0}, 0, 5.5, 0, Solid | VhEvalPatchSolidFailed},
        {"tint above the print maximum is judged only there",
         {0, 50, 0, 0},
         0,
         8.5,
         0,
         Primary | VhEvalPatchFailed},
        {"solid at its tolerance", {0, 100, 0, 0}, 0, 5, 0, Solid},
        {"solid hue above the proof tolerance",
         {0, 0, 100, 0},
         1,
         0,
         3,
         Solid | VhEvalPatchSolidHueFailed},
        {"solid hue within the proof tolerance", {0, 0, 100, 0}, 1, 0, 2.4, Solid},
        {"tint above the certification tolerance",
         {0, 0, 50, 0},
         2,
         6,
         0,
         Primary | VhEvalPatchPrimaryFailed},
        {"composite gray", {50, 40, 40, 0}, 0, 0, 0, VhEvalPatchGray | VhEvalPatchEvaluated},
        {"gray difference just below 2",
         {50, 40, 38.1, 0},
         0,
         0,
         0,
         VhEvalPatchGray | VhEvalPatchEvaluated},
        {"gray difference of 2 is tertiary",
         {50, 40, 38, 0},
         0,
         0,
         0,
         VhEvalPatchTertiary | VhEvalPatchEvaluated},
        {"four inks are never gray",
         {50, 40, 40, 10},
         0,
         0,
         0,
         VhEvalPatchTertiary | VhEvalPatchEvaluated},
        {"gray above the certification tolerance",
         {50, 40, 40, 0},
         2,
         2.5,
         0,
         VhEvalPatchGray | VhEvalPatchGrayFailed | VhEvalPatchEvaluated},
        {"secondary", {100, 100, 0, 0}, 0, 0, 0, VhEvalPatchSecondary | VhEvalPatchEvaluated},
        {"secondary above the certification tolerance",
         {100, 100, 0, 0},
         2,
         4.5,
         0,
         VhEvalPatchSecondary | VhEvalPatchSecondaryFailed | VhEvalPatchEvaluated},
        {"tertiary above the certification tolerance",
         {20, 30, 40, 0},
         2,
         3.5,
         0,
         VhEvalPatchTertiary | VhEvalPatchTertiaryFailed | VhEvalPatchEvaluated},
        {"paper of 4 passes print", {0, 0, 0, 0}, 0, 4, 0, VhEvalPatchPaper | VhEvalPatchEvaluated},
        {"paper of 4 fails proof",
         {0, 0, 0, 0},
         1,
         4,
         0,
         VhEvalPatchPaper | VhEvalPatchPaperFailed | VhEvalPatchEvaluated},
        {"above the print maximum",
         {20, 30, 40, 0},
         0,
         8.5,
         0,
         VhEvalPatchTertiary | VhEvalPatchEvaluated | VhEvalPatchFailed},
        {"at the print maximum",
         {20, 30, 40, 0},
         0,
         8,
         0,
         VhEvalPatchTertiary | VhEvalPatchEvaluated},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // A chord of length c on a circle of radius 40 spans the angle 2·asin(c / 80). For c = 3
        // that is about 0.075 radians. Chroma stays 40, so the hue difference is the chord itself:
        // 3 exceeds the proof tolerance of 2.5, and 2.4 does not.
        const double turn = 2 * std::asin(row.hueChord / 80);
        const VhMatrix reference = Columns(VhColorTypeLab, 3, {{50, 40, 0}});
        const VhMatrix measured =
            Columns(VhColorTypeLab, 3, {{50 + row.dL, 40 * std::cos(turn), 40 * std::sin(turn)}});
        VhEvaluateColors evaluation(row.method);
        evaluation.SetData(Device({row.device}), reference, measured);
        ASSERT_TRUE(evaluation.Evaluate());
        EXPECT_EQ(evaluation.GetPatchFlags(0), row.flags)
            << std::hex << evaluation.GetPatchFlags(0);
    }
}

TEST(VhEvaluateColorsTest, ResultRowsOfEveryMethod)
{
    // Paper, solid cyan, a cyan tint, a secondary and a composite gray, ΔL* 1, 2, 3, 4 and 1.
    const Set set = LightnessSet(
        Device({{0, 0, 0, 0}, {100, 0, 0, 0}, {50, 0, 0, 0}, {100, 100, 0, 0}, {50, 40, 40, 0}}),
        {1, 2, 3, 4, 1});
    // The CIEDE2000 differences are needed for the ΔE 76 methods too, because the expected score
    // in row 11 is built from their squares whatever the method.
    std::vector<double> e00;
    for (int32_t j = 0; j < 5; ++j)
        e00.push_back(E2000(set.reference, set.measured, j));
    double squares = 0.0;
    for (const double e : e00)
        squares += e * e;
    struct Row
    {
        const char* name;
        int32_t method;
        std::vector<double> results; // rows 0 to 14
    };
    // Row 1 is the mean, 11 / 5 = 2.2. Row 5 takes the larger of solid and tint, 3. Rows 4, 6 and
    // 9 stay 0 for lack of hue differences, and row 8 for lack of a tertiary patch. Row 11 is 1 -
    // 0.1 · mean square / average tolerance, with tolerances 4, 3 and 2, about 0.85 for print;
    // certification has no average tolerance and gives -1. Row 12 is the fraction of patches
    // within the method's limit: print accepts four of five, proof three.
    const Row rows[] = {
        {"print",
         0,
         {1, 2.2, 4, 2, 0, 3, 0, 4, 0, 0, 1, 1 - 0.1 * squares / (5 * 4), 0.8, 0.55, 0.55}},
        {"proof",
         1,
         {1, 2.2, 4, 2, 0, 3, 0, 4, 0, 0, 1, 1 - 0.1 * squares / (5 * 3), 0.6, 2.2 / 3, 2.2 / 3}},
        {"certification", 2, {1, 2.2, 4, 2, 0, 3, 0, 4, 0, 0, 1, -1, 0.6, 1, 1}},
        {"delta E 2000",
         3,
         {e00[0], (e00[0] + e00[1] + e00[2] + e00[3] + e00[4]) / 5,
          std::max({e00[0], e00[1], e00[2], e00[3], e00[4]}), e00[1], 0, std::max(e00[1], e00[2]),
          0, e00[3], 0, 0, e00[4], 1 - 0.05 * squares / 5,
          double((e00[0] <= 2) + (e00[1] <= 2) + (e00[2] <= 2) + (e00[3] <= 2) + (e00[4] <= 2)) / 5,
          std::max({(e00[0] + e00[1] + e00[2] + e00[3] + e00[4]) / 5 / 2,
                    std::max({e00[0], e00[1], e00[2], e00[3], e00[4]}) / 4,
                    std::max(e00[1], e00[2]) / 5, e00[4] / 3}),
          0}},
    };
    // Row 13 is the largest ratio of a result to its tolerance. For print the mean decides, 2.2 /
    // 4 = 0.55, ahead of the maximum at 4 / 8. For certification the secondary reaches its
    // tolerance, 4 / 4 = 1.
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhEvaluateColors evaluation(row.method);
        evaluation.SetData(set.device, set.reference, set.measured);
        ASSERT_TRUE(evaluation.Evaluate());
        // The loop stops at row 13, because row 14 is checked below by being equal to row 13.
        for (int32_t r = 0; r < 14; ++r)
            EXPECT_NEAR(evaluation.GetResult(r), row.results[size_t(r)], 1e-9) << "row " << r;
        EXPECT_EQ(evaluation.GetResult(14), evaluation.GetResult(13));
    }
}

TEST(VhEvaluateColorsTest, TolerancesOfEveryMethod)
{
    struct Row
    {
        const char* name;
        int32_t method;
        std::vector<double> tolerances;
    };
    // A tolerance of -1 means that the method does not judge the row. The result is still
    // computed: certification has no tolerance for the average, yet reports 2.2 in the test above.
    const Row rows[] = {
        {"print", 0, {4.2, 4, 8, 5, -1, -1, -1, -1, -1, -1, -1, 1, 1, 1, 1}},
        {"proof", 1, {3, 3, 6, 5, 2.5, -1, -1, -1, -1, 1.5, -1, 1, 1, 1, 1}},
        {"certification", 2, {3, -1, -1, -1, -1, 5, -1, 4, 3, -1, 2, 1, 1, 1, 1}},
        {"delta E 2000", 3, {-1, 2, 4, -1, -1, 5, -1, -1, -1, -1, 3, -1, -1, -1, -1}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Sets the method on a default object, so this covers SetMethod where other tests pass the
        // method to the constructor.
        VhEvaluateColors evaluation;
        evaluation.SetMethod(row.method);
        EXPECT_EQ(evaluation.GetMethod(), row.method);
        for (int32_t r = 0; r < 15; ++r)
            EXPECT_EQ(evaluation.GetTolerance(r), row.tolerances[size_t(r)]) << "row " << r;
    }
    // An object built without a method judges as print.
    EXPECT_EQ(VhEvaluateColors().GetMethod(), VhEvaluatePrint);
    EXPECT_STREQ(VhEvaluateColors::GetRowName(0).CStr(), "Paper");
    EXPECT_STREQ(VhEvaluateColors::GetRowName(12).CStr(), "BREL-Score");
    EXPECT_STREQ(VhEvaluateColors::GetRowName(13).CStr(), "");
    // GetRowName takes a row of -1 without an error, unlike GetTolerance, which reports
    // VhIndexError for it.
    EXPECT_STREQ(VhEvaluateColors::GetRowName(-1).CStr(), "");
}

// The limit that decides whether a patch counts as passed is separate from the tolerances: 3.3 for
// print and 2 for proof and certification. A patch at 3.31 therefore does not count as passed in
// print although it is far below the maximum of 8.
TEST(VhEvaluateColorsTest, PassFractionThresholds)
{
    struct Row
    {
        const char* name;
        int32_t method;
        double dL;
        double passed;
    };
    const Row rows[] = {
        {"print at 3.3", 0, 3.3, 1},     {"print above 3.3", 0, 3.31, 0},
        {"print at 3", 0, 3, 1},         {"proof at 3", 1, 3, 0},
        {"proof at 2", 1, 2, 1},         {"proof above 2", 1, 2.01, 0},
        {"certification at 2", 2, 2, 1}, {"certification above 2", 2, 2.01, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // With a single patch the fraction can only be 0 or 1, so it can be compared exactly.
        const Set set = LightnessSet(Device({{20, 30, 40, 0}}), {row.dL});
        VhEvaluateColors evaluation(row.method);
        evaluation.SetData(set.device, set.reference, set.measured);
        ASSERT_TRUE(evaluation.Evaluate());
        EXPECT_EQ(evaluation.GetResult(VhEvaluateColors::RowPassed), row.passed);
    }
}

// Measured equal to reference: nothing fails, the score is full where it is judged.
TEST(VhEvaluateColorsTest, CleanChartPassesEveryMethod)
{
    VhMatrix wedge;
    VhMakePredefinedChart(wedge, VhChartMediaWedgeV3);
    const VhMatrix reference = PickWedgeColors("/usr/share/color/icc/FOGRA29L.ti3");
    // Runs through all four methods by number, 0 to 3.
    for (int32_t method = 0; method < 4; ++method)
    {
        SCOPED_TRACE(method);
        VhEvaluateColors evaluation(method);
        evaluation.SetData(wedge, reference, reference);
        ASSERT_TRUE(evaluation.Evaluate());
        for (int32_t r = 0; r <= 10; ++r)
            EXPECT_EQ(evaluation.GetResult(r), 0.0) << "row " << r;
        // With no differences the score is 1 - 0 = 1; certification keeps its -1 because it has no
        // score, not because something failed.
        EXPECT_EQ(evaluation.GetResult(11), method == VhEvaluateProofCertification ? -1.0 : 1.0);
        EXPECT_EQ(evaluation.GetResult(12), 1.0);
        EXPECT_EQ(evaluation.GetResult(13), 0.0);
        EXPECT_EQ(evaluation.GetResult(14), 0.0);
        // Wedge patches belong to different classes, so only the failure bits are masked out and
        // compared, not the whole flag word.
        constexpr int32_t Failures =
            VhEvalPatchPaperFailed | VhEvalPatchSolidFailed | VhEvalPatchSolidHueFailed |
            VhEvalPatchSecondaryFailed | VhEvalPatchTertiaryFailed | VhEvalPatchGrayFailed |
            VhEvalPatchFailed | VhEvalPatchPrimaryFailed | VhEvalPatchPrimaryHueFailed;
        for (int32_t j = 0; j < wedge.GetCols(); ++j)
        {
            EXPECT_EQ(evaluation.GetPatchFlags(j) & Failures, 0) << "patch " << j;
            EXPECT_NE(evaluation.GetPatchFlags(j) & VhEvalPatchEvaluated, 0) << "patch " << j;
        }
        // Counted from 0, patch 68 of the wedge is bare paper.
        EXPECT_EQ(evaluation.GetPatchFlags(68), VhEvalPatchPaper | VhEvalPatchEvaluated);
    }
}

// The 52-patch strip counts three near-grays as grays; the 90-patch strip skips two paper
// patches. Any other chart of those patch counts is judged the same way.
TEST(VhEvaluateColorsTest, StripsOf52And90Patches)
{
    struct Row
    {
        const char* name;
        int32_t patches;
        int32_t position;
        std::vector<double> device;
        double dL;
        int32_t flags;
        double maximum;
    };
    // Magenta and yellow differ by 10 here, so by the general rule this is a tertiary patch. Only
    // the place in a strip of 52 can make it gray.
    const std::vector<double> nearGray = {50, 40, 30, 0};
    const std::vector<double> paper = {0, 0, 0, 0};
    // The cases next to the special ones limit the exception: a neighbouring position, and charts
    // with one patch fewer or more. Positions count from 0. Paper at ΔL* 9 exceeds both the print
    // paper tolerance of 4.2 and the maximum of 8, so wherever it is judged it gets both failure
    // flags, and the maximum is 9 instead of 1.
    const Row rows[] = {
        {"near-gray 1 of 52", 52, 1, nearGray, 1, VhEvalPatchGray | VhEvalPatchEvaluated, 1},
        {"near-gray 3 of 52", 52, 3, nearGray, 1, VhEvalPatchGray | VhEvalPatchEvaluated, 1},
        {"near-gray 5 of 52", 52, 5, nearGray, 1, VhEvalPatchGray | VhEvalPatchEvaluated, 1},
        {"near-gray 2 of 52", 52, 2, nearGray, 1, VhEvalPatchTertiary | VhEvalPatchEvaluated, 1},
        {"near-gray 1 of 51", 51, 1, nearGray, 1, VhEvalPatchTertiary | VhEvalPatchEvaluated, 1},
        {"near-gray 1 of 53", 53, 1, nearGray, 1, VhEvalPatchTertiary | VhEvalPatchEvaluated, 1},
        {"paper 58 of 90", 90, 58, paper, 9, 0, 1},
        {"paper 59 of 90", 90, 59, paper, 9, 0, 1},
        {"paper 57 of 90", 90, 57, paper, 9,
         VhEvalPatchPaper | VhEvalPatchPaperFailed | VhEvalPatchEvaluated | VhEvalPatchFailed, 9},
        {"paper 60 of 90", 90, 60, paper, 9,
         VhEvalPatchPaper | VhEvalPatchPaperFailed | VhEvalPatchEvaluated | VhEvalPatchFailed, 9},
        {"paper 58 of 89", 89, 58, paper, 9,
         VhEvalPatchPaper | VhEvalPatchPaperFailed | VhEvalPatchEvaluated | VhEvalPatchFailed, 9},
        {"paper 58 of 91", 91, 58, paper, 9,
         VhEvalPatchPaper | VhEvalPatchPaperFailed | VhEvalPatchEvaluated | VhEvalPatchFailed, 9},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Every other patch a tint of ΔL* 1.
        std::vector<std::vector<double>> device(size_t(row.patches), {20, 0, 0, 0});
        // The background of equal tints gives a maximum and an average of 1, so the one patch put
        // in place below is the only thing that can move them.
        std::vector<double> dL(size_t(row.patches), 1.0);
        device[size_t(row.position)] = row.device;
        dL[size_t(row.position)] = row.dL;
        VhMatrix matrix(4, row.patches, VhColorTypeCMYK);
        for (int32_t j = 0; j < row.patches; ++j)
            matrix.SetColumn(j, Vec(VhColorTypeCMYK, {device[size_t(j)][0], device[size_t(j)][1],
                                                      device[size_t(j)][2], device[size_t(j)][3]}));
        const Set set = LightnessSet(matrix, dL);
        VhEvaluateColors evaluation;
        evaluation.SetData(set.device, set.reference, set.measured);
        ASSERT_TRUE(evaluation.Evaluate());
        EXPECT_EQ(evaluation.GetPatchFlags(row.position), row.flags)
            << std::hex << evaluation.GetPatchFlags(row.position);
        EXPECT_NEAR(evaluation.GetResult(VhEvaluateColors::RowMaximum), row.maximum, 1e-12);
        // A skipped patch has no flags at all, not even VhEvalPatchEvaluated.
        const bool skipped = row.flags == 0;
        // A skipped patch leaves the sum and the count, so the average stays 1. A judged paper
        // patch in the strip of 90 gives (89 + 9) / 90, about 1.09.
        EXPECT_NEAR(evaluation.GetResult(VhEvaluateColors::RowAverage),
                    skipped ? 1.0 : (row.patches - 1 + row.dL) / row.patches, 1e-12);
        // The paper row holds the patch's difference of 9 only where paper is present and judged;
        // otherwise it is 0.
        EXPECT_EQ(evaluation.GetResult(VhEvaluateColors::RowPaper),
                  row.device == paper && !skipped ? row.dL : 0.0);
    }
}

// Follows one object through its states: empty, loaded, evaluated, loaded with unusable data,
// given another method, and cleared. The steps build on each other, so their order matters.
TEST(VhEvaluateColorsTest, DataMethodAndLifecycle)
{
    const Set set = LightnessSet(Device({{100, 0, 0, 0}, {0, 0, 0, 0}}), {2, 1});
    VhEvaluateColors evaluation;
    // Without data Evaluate returns false, and asking for flags gives 0 instead of an error.
    EXPECT_FALSE(evaluation.HasValidData());
    EXPECT_FALSE(evaluation.Evaluate());
    EXPECT_EQ(evaluation.GetPatchFlags(0), 0);

    evaluation.SetData(set.device, set.reference, set.measured);
    EXPECT_TRUE(evaluation.HasValidData());
    // Once valid data are set but not yet evaluated, the same call reports VhIndexError. Flags
    // have to be read after Evaluate.
    EXPECT_EQ(VhErrorCodeOf([&] { evaluation.GetPatchFlags(0); }), VhIndexError);
    ASSERT_TRUE(evaluation.Evaluate());
    EXPECT_EQ(evaluation.GetResult(VhEvaluateColors::RowMaximum), 2.0);
    // After evaluation an index outside the two patches gives 0.
    EXPECT_EQ(evaluation.GetPatchFlags(-1), 0);
    EXPECT_EQ(evaluation.GetPatchFlags(2), 0);
    // The ratio is the result divided by its tolerance, 2 / 8 = 0.25. Print has no tolerance for
    // the solid hue, so that ratio is -1.
    EXPECT_EQ(evaluation.GetRatio(VhEvaluateColors::RowMaximum), 2.0 / 8);
    EXPECT_EQ(evaluation.GetRatio(VhEvaluateColors::RowSolidHue), -1.0);
    // A clean object answers from its results.
    EXPECT_TRUE(evaluation.Evaluate());
    EXPECT_EQ(evaluation.GetResult(VhEvaluateColors::RowMaximum), 2.0);

    // Data that do not fit leave the last results.
    struct Row
    {
        const char* name;
        VhMatrix device;
        VhMatrix reference;
        VhMatrix measured;
    };
    // The three matrices must have the same number of patches, at least one, and the right colour
    // types: CMYK for the device values, Lab for the other two.
    const Row invalid[] = {
        {"fewer measured patches", set.device, set.reference,
         Columns(VhColorTypeLab, 3, {{50, 0, 0}})},
        {"fewer reference patches", set.device, Columns(VhColorTypeLab, 3, {{50, 0, 0}}),
         set.measured},
        {"no patches", VhMatrix(4, 0, VhColorTypeCMYK), VhMatrix(3, 0, VhColorTypeLab),
         VhMatrix(3, 0, VhColorTypeLab)},
        {"device values in Lab", set.reference, set.reference, set.measured},
        {"reference in CMYK", set.device, set.device, set.measured},
        {"measured in CMYK", set.device, set.reference, set.device},
    };
    for (const Row& row : invalid)
    {
        SCOPED_TRACE(row.name);
        evaluation.SetData(row.device, row.reference, row.measured);
        EXPECT_FALSE(evaluation.HasValidData());
        EXPECT_FALSE(evaluation.Evaluate());
        // The maximum of 2 comes from the evaluation before the loop; a refused one must not
        // overwrite it.
        EXPECT_EQ(evaluation.GetResult(VhEvaluateColors::RowMaximum), 2.0);
    }

    // A new method makes the object dirty again; a bad one is refused but kept.
    evaluation.SetData(set.device, set.reference, set.measured);
    ASSERT_TRUE(evaluation.Evaluate());
    evaluation.SetMethod(VhEvaluateProof);
    ASSERT_TRUE(evaluation.Evaluate());
    // The differences 2 and 1 both lie within the proof limit of 2, so all patches pass.
    EXPECT_EQ(evaluation.GetResult(VhEvaluateColors::RowPassed), 1.0);
    EXPECT_EQ(VhErrorCodeOf([&] { evaluation.SetMethod(4); }), VhArgErr);
    // SetMethod stores the number even though it reports VhArgErr, while the tolerances remain
    // those of proof: 3 for paper, where print would have 4.2.
    EXPECT_EQ(evaluation.GetMethod(), 4);
    EXPECT_EQ(evaluation.GetTolerance(VhEvaluateColors::RowPaper), 3.0);
    EXPECT_EQ(VhErrorCodeOf([&] { evaluation.SetMethod(-1); }), VhArgErr);
    EXPECT_EQ(VhErrorCodeOf([] { VhEvaluateColors bad(5); }), VhArgErr);
    // Rows run from 0 to 14, so 15 is the first one past the end.
    EXPECT_EQ(VhErrorCodeOf([&] { evaluation.GetResult(15); }), VhIndexError);
    EXPECT_EQ(VhErrorCodeOf([&] { evaluation.GetTolerance(-1); }), VhIndexError);
    EXPECT_EQ(VhErrorCodeOf([&] { evaluation.GetRatio(15); }), VhIndexError);

    evaluation.SetKeyword("Job", "Press run 12");
    EXPECT_STREQ(evaluation.GetKeyword("Job", "none").CStr(), "Press run 12");
    EXPECT_STREQ(evaluation.GetKeyword("Paper", "none").CStr(), "none");
    // Clear(false) drops data and results but keeps the keywords; Clear(true) removes the keywords
    // as well.
    evaluation.Clear(false);
    EXPECT_FALSE(evaluation.HasValidData());
    EXPECT_EQ(evaluation.GetResult(VhEvaluateColors::RowMaximum), 0.0);
    EXPECT_STREQ(evaluation.GetKeyword("Job", "none").CStr(), "Press run 12");
    evaluation.Clear(true);
    EXPECT_STREQ(evaluation.GetKeyword("Job", "none").CStr(), "none");
    // Clearing does not bring back the print default: the method reads -1, the number last given
    // to SetMethod.
    EXPECT_EQ(evaluation.GetMethod(), -1);
}
