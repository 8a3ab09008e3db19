/*
 * Tests the profile report as calls on a recording writer, as a saved PDF and as XML checked
 * against a schema. Tests that record a whole report search its flat list of texts, so a table
 * cell is checked by its position after a heading or label. The option lookup, curve and gradient
 * tests instead call the report's methods directly on a fresh object, with no run before. The PDF
 * and XML tests save a real file and let command line tools such as qpdf, pdftotext and xmllint
 * read it, so they need those tools installed.
 */
#include "VhICCOutputProfileTest.h"

#include "VhColors.h"
#include "VhDeviceLinkTrafo.h"
#include "VhDocWriterRecorder.h"
#include "VhICCProfileInfo.h"
#include "VhICCProfileTest.h"
#include "PDFFilterFactory.h"
#include "VhPDFWriter.h"
#include "VhDerivedProfiles.h"
#include "VhPixMap.h"
#include "VhSystem.h"
#include "VhTestResult.h"
#include "VhTestSupport.h"

#include "../VhProfileQuality/VhProfileTestTools.h"
#include "VhOutputReportTestTools.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using VhOutputReportTestTools::FindReportText;
using VhOutputReportTestTools::RecordReport;
using VhOutputReportTestTools::ReportCall;
using VhOutputReportTestTools::ReportCalls;
using VhOutputReportTestTools::ReportTexts;
using VhOutputReportTestTools::WriteReportTestProfile;
using VhProfileTestTools::InfoOf;
using VhProfileTestTools::InstalledProfiles;
using VhProfileTestTools::LutProfile;
using VhProfileTestTools::SpecOf;

// The link passes CMYK through unchanged, because tests using it look only at the settings stored
// in info and not at its colours.
VhObjectPtr<VhICCProfile> MakeReportTestLink(const VhDataBase& info)
{
    return VhProfileTestTools::MakeFunctionLink(
        VhColorTypeCMYK, VhColorTypeCMYK, [](const VhVector& in) { return in; }, info, 3);
}

// One lookup case. The top entries go straight into the options, and each element of blocks
// becomes a sub-database of its own, in the order given.
struct ReportOptionLookupRow
{
    const char* name;
    std::vector<std::pair<const char*, const char*>> top;
    std::vector<std::vector<std::pair<const char*, const char*>>> blocks;
    // What GetReportOption returns when asked with the default "dflt", so a row expecting "dflt"
    // says that no applicable entry held the key.
    const char* expected;
    bool has;
};

// A block applies when its selectors match the profile, and the last applicable one decides. In
// "later block wins" Block0 has no selector and gives 2, Block1 selects DCS RGB and gives 3, and
// the default profile is RGB, so the answer is 3. One selector that does not match puts the whole
// block out of play, and the lookup falls back to the top level or the default.
TEST(VhICCOutputProfileTest, OptionLookupTakesTheLastApplicableBlock)
{
    // A report before its run sees a default profile: class mntr, data RGB, PCS XYZ, no section.
    const std::vector<ReportOptionLookupRow> rows = {
        {"top level only", {{"Key", "1"}}, {}, "1", true},
        {"block of the class overrides",
         {{"Key", "1"}},
         {{{"ProfileType", "mntr"}, {"Key", "2"}}},
         "2",
         true},
        {"block of another class does not",
         {{"Key", "1"}},
         {{{"ProfileType", "prtr"}, {"Key", "2"}}},
         "1",
         true},
        {"later block wins", {}, {{{"Key", "2"}}, {{"DCS", "RGB"}, {"Key", "3"}}}, "3", true},
        {"blank of the signature trimmed", {}, {{{"PCS", "XYZ"}, {"Key", "4"}}}, "4", true},
        {"selectors compared case-sensitively",
         {},
         {{{"DCS", "rgb"}, {"Key", "5"}}},
         "dflt",
         false},
        {"section selector against no section",
         {},
         {{{"Section", "Statistic"}, {"Key", "0"}}},
         "dflt",
         false},
        {"no key anywhere", {{"Other", "1"}}, {{{"Other", "2"}}}, "dflt", false},
    };
    for (const ReportOptionLookupRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhDataBase options;
        for (const auto& entry : row.top)
            options.SetString(entry.first, entry.second);
        // Numbers the blocks so that each has its own name, Block0 then Block1, in the order of
        // the row.
        int32_t n = 0;
        for (const auto& block : row.blocks)
        {
            VhObjectPtr<VhDataBase> sub(new VhDataBase, true);
            for (const auto& entry : block)
                sub->SetString(entry.first, entry.second);
            options.SetSubDataBase(VhString::Format("Block%d", n++), sub.Get());
        }
        VhObjectPtr<VhDocWriterRecorder> recorder(new VhDocWriterRecorder, true);
        VhICCOutputProfileTest report(recorder.Get(), options);
        EXPECT_EQ(report.GetReportOption("Key", "dflt"), row.expected);
        // Asked separately from the value, since a stored value could equal the default and
        // GetReportOption alone would not tell the two apart.
        EXPECT_EQ(report.HasReportOption("Key"), row.has);
    }
}

// Compares the report with an independent run of the test runner, so no measured figure is written
// into the test. A change to the runs the report makes must be repeated here.
TEST(VhICCOutputProfileTest, PrinterReportHasHeaderAndStatisticFromTheRunner)
{
    const fs::path fogra = LutProfile("fogra29_v2.icc");
    const std::vector<std::string> texts = ReportTexts(RecordReport(fogra, VhDataBase()));

    // The first page's header, then the information table.
    ASSERT_GE(texts.size(), 6u);
    EXPECT_EQ(texts[0], "Varnholt Profile Report");
    // A fixed date can match only because a recorded report does not take it from the clock.
    EXPECT_EQ(texts[2], "2026-01-02");
    EXPECT_EQ(texts[4], "fogra29_v2.icc");
    EXPECT_EQ(texts[5], "Page 1");
    const int32_t info = FindReportText(texts, "Profile Information\n");
    ASSERT_GE(info, 0);
    // colprof writes no settings: the statistic is section 1, right after the header.
    const int32_t statistic = FindReportText(texts, "1. Profile Statistic\n");
    ASSERT_GT(statistic, info);
    EXPECT_GE(FindReportText(texts, "The white point PCS should match Lab-White.\n"), statistic);

    // The rows are the runner's results of the same runs, in its order.
    VhICCProfileTest runner(VhProfileTestTools::ReadProfile(fogra).Get(), false);
    // Two runs under intents 0 and 1, then one with another argument under the intent set last.
    // The results gather over all three runs, so this sequence has to mirror the report's.
    runner.SetIntent(0);
    runner.Run(2);
    runner.SetIntent(1);
    runner.Run(2);
    runner.Run(0);
    VhTestResult results;
    runner.GetResults(results);
    // Without this, an empty result list would skip the loop and the test would pass with nothing
    // compared.
    ASSERT_GT(results.GetTestCount(), 2);
    int32_t at = statistic;
    for (int32_t i = 0; i < results.GetTestCount(); ++i)
    {
        const VhString name = results.GetTestName(i);
        SCOPED_TRACE(name.CStr());
        // The search starts from the row found before, not from the top, so a row out of the
        // runner's order is not found and gives a negative index.
        at = FindReportText(texts, name.CStr(), at);
        ASSERT_GE(at, 0);
        // Builds the cell by the rule for statistic rows: an error text replaces the result, and a
        // failed result gets " (Failed)" unless it already reads as a bare "OK" or "Failed". A
        // failed "1.0/2.0" thus becomes "1.0/2.0 (Failed)".
        VhString expected = results.GetErrorText(name);
        if (expected.IsEmpty())
        {
            expected = results.GetResultText(name);
            if (expected != "OK" && expected != "Failed" && !results.GetSuccess(name))
                expected += " (Failed)";
        }
        // The value is the text right after the name, so a name that comes last in the list must
        // not be followed by a read past the end.
        ASSERT_LT(size_t(at + 1), texts.size());
        EXPECT_EQ(texts[size_t(at + 1)], expected.CStr());
    }
}

// One setting of the statistic switch. The block gets a Section selector only when section is not
// empty; otherwise it applies whichever section is current.
struct ReportSwitchRow
{
    const char* name;
    const char* section;
    const char* value;
    bool statistic;
};

// Whether the statistic is written is decided before it becomes the current section. A block
// selecting "Header" therefore switches it off, while one selecting "Statistic" comes too late and
// the section still appears. The last two rows fix how values are read: "yes" counts as off and
// "2" as on.
TEST(VhICCOutputProfileTest, SectionSelectorActsOnTheNextSection)
{
    // A switch is read while the section written before it is the current one.
    const std::vector<ReportSwitchRow> rows = {
        {"selected by the section before", "Header", "0", false},
        {"selected by its own section", "Statistic", "0", true},
        {"a word reads as off", "", "yes", false},
        {"a number above 1 reads as on", "", "2", true},
    };
    for (const ReportSwitchRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhDataBase options;
        VhObjectPtr<VhDataBase> block(new VhDataBase, true);
        if (*row.section) block->SetString("Section", row.section);
        block->SetString("ReportStatistic", row.value);
        options.SetSubDataBase("Switch", block.Get());
        const std::vector<std::string> texts =
            ReportTexts(RecordReport(LutProfile("fogra29_v2.icc"), options));
        // The search gives a negative index for a text that is absent, so the comparison turns
        // presence into the bool of the row.
        EXPECT_EQ(FindReportText(texts, "1. Profile Statistic\n") >= 0, row.statistic);
    }
}

// Checks the order and the formatting of the settings rows. The table follows its own order and
// not that of the stored entries: InkMax is stored after DLExceptions here but shown before it.
// InkMax is also split into two cells, the numbers joined by slashes and then the mode.
TEST(VhICCOutputProfileTest, SettingsTableShowsTypesFlagsAndInks)
{
    const VhObjectPtr<VhICCProfile> link =
        MakeReportTestLink(InfoOf({{"ProfilerVersion", ""},
                                   {"DLType", "2"},
                                   {"DLExceptions", "3"},
                                   {"InkMax", "95 95 95 100 CMYK"},
                                   {"BlackStart", "0.2"},
                                   {"DLAddBlack", ""}}));
    const fs::path path = WriteReportTestProfile(*link, "settings_link.icc");
    VhDataBase options;
    // With the statistic off, the settings table becomes section 1, which the heading "1. Info"
    // below depends on.
    options.SetString("ReportStatistic", "0");
    const std::vector<std::string> texts = ReportTexts(RecordReport(path, options));

    const int32_t heading = FindReportText(texts, "1. Info\n");
    ASSERT_GE(heading, 0);
    const int32_t first = FindReportText(texts, "Profiler version", heading);
    ASSERT_GT(first, heading);
    // Cut from the first label on, so the expected cells can be compared as one run and an extra
    // or missing cell between them shows up.
    const std::vector<std::string> table(texts.begin() + first, texts.end());
    // The empty ProfilerVersion appears as "-", while the empty DLAddBlack has no row at all.
    // DLExceptions 3 has bits 0 and 1 set and so names two flags.
    const std::vector<std::string> expected = {"Profiler version",
                                               "-",
                                               "DeviceLink type",
                                               std::string(VhDeviceLinkTypeName(2)) + " (2)",
                                               "InkMax",
                                               "95 / 95 / 95 / 100",
                                               "CMYK",
                                               "DLExceptions",
                                               "PureBlack, BlackOverprint",
                                               "BlackStart",
                                               "0.2"};
    // The comparison takes as many cells as are expected, and a shorter table would put its end
    // iterator out of range.
    ASSERT_GE(table.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(table.begin(), table.begin() + long(expected.size())),
              expected);
    // The expected table takes this name from the same function the report can use, so the literal
    // is what pins the name itself.
    EXPECT_EQ(std::string(VhDeviceLinkTypeName(2)), "MaximizeBlack");
    // Rows that are not shown when empty are left out, present or not.
    EXPECT_EQ(FindReportText(texts, "DLAddBlack"), -1);
    EXPECT_EQ(FindReportText(texts, "Rendering intent"), -1);
}

// One InkTotal setting as stored in the link, and the cell the report must show for it.
struct InkTotalRowCase
{
    const char* name;
    const char* stored;
    const char* shown;
};

// A link made with a total-ink setting that follows its profile ("Auto", "AutoProfile") stores the
// profile's total, where the separation's search started; its Info table names the total the link
// reaches, the figure of its "Total ink" row and of the window it was made in, with the mode. A
// total of the user's is shown as stored. The link here cuts every colour to 300 %.
TEST(VhICCOutputProfileTest, SettingsTableShowsTheTotalALinkReaches)
{
    const InkTotalRowCase rows[] = {
        {"the profile's total to start from", "339 AutoProfile", "300 AutoProfile"},
        {"the same under Auto", "339 Auto", "300 Auto"},
        {"the user's total", "280 BalanceCMY", "280 BalanceCMY"},
        {"a plain number", "320", "320"},
    };
    for (const InkTotalRowCase& row : rows)
    {
        SCOPED_TRACE(row.name);
        const VhObjectPtr<VhICCProfile> link = VhProfileTestTools::MakeFunctionLink(
            VhColorTypeCMYK, VhColorTypeCMYK,
            [](const VhVector& in)
            {
                VhVector out = in;
                // Cyan, magenta and yellow are scaled by one factor so that the sum with black
                // comes to 300. For 100 of each ink, cmy is 300 and room is 200, the factor is
                // 2/3, and the result is 66.7 three times plus 100 black. Black stays as it is,
                // and with black at most 100 room is at least 200, so cmy is never zero when it
                // divides.
                const double cmy = in[0] + in[1] + in[2];
                const double room = 300.0 - in[3];
                if (cmy > room)
                    for (int32_t i = 0; i < 3; ++i)
                        out[i] = in[i] * room / cmy;
                return out;
            },
            InfoOf({{"ProfileType", "DeviceLink"}, {"InkTotal", row.stored}}), 9);
        const fs::path path = WriteReportTestProfile(*link, "total_ink_link.icc");
        const std::vector<std::string> texts =
            ReportTexts(RecordReport(path, VhOutputReportTestTools::OnlySections({"ReportInfo"})));
        // The search for the label starts at the Info heading, so an earlier mention of the same
        // word is not taken for the row.
        const int32_t at = FindReportText(texts, "InkTotal", FindReportText(texts, "1. Info\n"));
        ASSERT_GT(at, 0);
        ASSERT_GT(texts.size(), size_t(at) + 1);
        EXPECT_EQ(texts[size_t(at) + 1], row.shown);
    }
}

// One kind of printer, and whether its table has the rows about ink limits and black.
struct InkRowsCase
{
    const char* name;
    VhColorType device;
    bool inkRows;
};

// The settings the printer window stores for every printer: an RGB printer has no ink limit and
// no black, so its table leaves those rows out and keeps the others.
TEST(VhICCOutputProfileTest, SettingsTableShowsInkRowsForInkPrintersOnly)
{
    const InkRowsCase rows[] = {
        {"CMYK printer", VhColorTypeCMYK, true},
        {"CMY printer", VhColorTypeCMY, true},
        {"RGB printer", VhColorTypeRGB, false},
    };
    // All the printers get these same settings, so a difference between their tables can come only
    // from the device colour type.
    const VhDataBase info = InfoOf({{"ProfileType", "Printer"},
                                    {"InkMax", "0 0 0 Lock"},
                                    {"InkTotal", "400"},
                                    {"AdjustInkTotal", "1"},
                                    {"BlackGeneration", "GCRSmooth"},
                                    {"BlackStart", "0"},
                                    {"BlackWidth", "100"},
                                    {"CompensateTAC", "0"},
                                    {"PerceptualCompression", "50"}});
    for (const InkRowsCase& row : rows)
    {
        SCOPED_TRACE(row.name);
        // The function reads just the first three channels, which CMYK, CMY and RGB all have, so
        // one function serves every row.
        const VhObjectPtr<VhICCProfile> printer = VhProfileTestTools::MakeFunctionLink(
            row.device, VhColorTypeLab,
            [](const VhVector& in)
            { return VhVector(3, VhColorTypeLab, 100 - in[0] / 4, in[1] / 8, -in[2] / 8); },
            info);
        // Set before the profile is written, since the report works from the file and has to find
        // a printer there.
        printer->GetHeader().deviceClass = VhICCClassPrinter;
        const fs::path path = WriteReportTestProfile(*printer, "ink_rows.icc");
        const std::vector<std::string> texts =
            ReportTexts(RecordReport(path, VhOutputReportTestTools::OnlySections({"ReportInfo"})));
        const int32_t heading = FindReportText(texts, "1. Info\n");
        ASSERT_GE(heading, 0);
        // These two rows are expected for every printer. They show that the table is there, so the
        // ink rows missing for RGB cannot be explained by a missing table.
        EXPECT_GT(FindReportText(texts, "Profile type", heading), heading);
        EXPECT_GT(FindReportText(texts, "PerceptualCompression", heading), heading);
        // A label that is absent gives a negative index, which is never above the heading, so the
        // comparison is false just as the RGB row expects.
        for (const char* label : {"InkMax", "InkTotal", "AdjustInkTotal", "BlackGeneration",
                                  "BlackStart", "BlackWidth", "CompensateTAC"})
            EXPECT_EQ(FindReportText(texts, label, heading) > heading, row.inkRows) << label;
    }
}

// A printer profile's table may reach less ink than the setting it was made with names: the
// Info table shows the ink maximum the table prints, as the profiling windows and the gray
// balance's black show it, in whole numbers, with the setting's mode. Against LittleCMS's
// perceptual transform of Lab 0/0/0 into colprof's FOGRA39 profile.
TEST(VhICCOutputProfileTest, SettingsTableShowsTheInkMaximumThePrinterPrints)
{
    const fs::path colprof = LutProfile("fogra39_v2.icc");
    VhICCProfile printer;
    printer.ReadFile(SpecOf(colprof), VhICCReadAll);
    // Stores ink maximum figures for the report to replace. Only the mode "Auto" is expected to
    // come back from this setting; the numbers must come from the profile's table.
    VhSetProfileInfo(printer, InfoOf({{"ProfileType", "Printer"}, {"InkMax", "81 63 56 100 Auto"}}),
                     false);
    const fs::path path = WriteReportTestProfile(printer, "ink_maximum.icc");

    cmsHPROFILE cmyk = cmsOpenProfileFromFile(colprof.c_str(), "r");
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    // The double formats take plain Lab values and give CMYK in percent, the scale the report
    // prints, so the two can be compared without conversion.
    cmsHTRANSFORM toDevice =
        cmsCreateTransform(lab, TYPE_Lab_DBL, cmyk, TYPE_CMYK_DBL, INTENT_PERCEPTUAL, 0);
    // LittleCMS returns null when it cannot build the transform, and the calls below need a valid
    // one.
    ASSERT_NE(toDevice, nullptr);
    const cmsCIELab black{0.0, 0.0, 0.0};
    double expected[4];
    cmsDoTransform(toDevice, &black, expected, 1);
    // The transform and both profiles belong to this test and are released once the four expected
    // values are held in the array.
    cmsDeleteTransform(toDevice);
    cmsCloseProfile(lab);
    cmsCloseProfile(cmyk);

    const std::vector<std::string> texts =
        ReportTexts(RecordReport(path, VhOutputReportTestTools::OnlySections({"ReportInfo"})));
    const int32_t row = FindReportText(texts, "InkMax", FindReportText(texts, "1. Info\n"));
    ASSERT_GT(row, 0);
    // Two cells after the label are read, the numbers and then the mode.
    ASSERT_GT(texts.size(), size_t(row) + 2);
    std::vector<double> shown;
    // Splits a cell such as "81 / 63 / 56 / 100" at the slashes. The blanks left around each part
    // do no harm, because stod skips leading ones and stops at a trailing one.
    std::istringstream cell(texts[size_t(row) + 1]);
    for (std::string part; std::getline(cell, part, '/');)
        shown.push_back(std::stod(part));
    // The loop below indexes four channels, so a cell with another count has to stop the test
    // first, showing its text.
    ASSERT_EQ(shown.size(), 4u) << texts[size_t(row) + 1];
    // The report prints whole numbers, which alone can differ from the exact value by half a
    // percent. The tolerance of 1 leaves the other half for differences between the two
    // interpolations.
    for (size_t c = 0; c < 4; ++c)
        EXPECT_NEAR(shown[c], expected[c], 1.0) << c;
    EXPECT_EQ(texts[size_t(row) + 2], "Auto");
}

// Flag n is named by bit n, lowest first: 3 is 1 + 2 and gives the first two names joined by a
// comma. With no bit set the text is empty.
TEST(VhICCOutputProfileTest, ExceptionFlagsAreNamedFromBitZero)
{
    EXPECT_EQ(VhColorExceptionFlagsText(0), "");
    EXPECT_EQ(VhColorExceptionFlagsText(3), "PureBlack, BlackOverprint");
}

// One test result as stored, with its success flag, result text and error text, and the single
// cell that has to come out of the three.
struct StatisticRowCase
{
    const char* name;
    bool success;
    const char* result;
    const char* error;
    const char* shown;
};

// Covers the rule for the value cell without a profile, so each combination can be set up by hand.
// An error text hides the result "1.0/2.0" completely; without one, the failure is added to the
// value, except where the value already says "Failed".
TEST(VhICCOutputProfileTest, StatisticRowsSayWhatFailed)
{
    const std::vector<StatisticRowCase> rows = {
        {"error text wins", false, "1.0/2.0", "no table", "no table"},
        {"failed value marked", false, "1.0/2.0", "", "1.0/2.0 (Failed)"},
        {"failed word once", false, "Failed", "", "Failed"},
        {"passed value plain", true, "1.0/2.0", "", "1.0/2.0"},
    };
    VhTestResult results;
    for (const StatisticRowCase& row : rows)
    {
        // The name is the key under which all three parts are stored, so the names in the rows
        // have to differ.
        results.SetSuccess(row.name, row.success);
        results.SetResultText(row.name, row.result);
        results.SetErrorText(row.name, row.error);
    }
    VhObjectPtr<VhDocWriterRecorder> recorder(new VhDocWriterRecorder, true);
    WriteTestResultRows(results, recorder.Get());
    const std::vector<std::string> texts = ReportTexts(ReportCalls(*recorder));
    // Each result writes two texts, its name and its value, and nothing else is written. The
    // indices 2 * i and 2 * i + 1 below rely on that.
    ASSERT_EQ(texts.size(), rows.size() * 2);
    for (size_t i = 0; i < rows.size(); ++i)
    {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(texts[2 * i], rows[i].name);
        EXPECT_EQ(texts[2 * i + 1], rows[i].shown);
    }
}

// Collects the path of a drawn curve in call order, taking the first two arguments of each Move
// and Line as x and y. Other calls are skipped, so a caller that cares about them has to count the
// calls itself.
std::vector<std::pair<double, double>> CurvePoints(const std::vector<ReportCall>& calls)
{
    std::vector<std::pair<double, double>> points;
    for (const ReportCall& call : calls)
        if (call[0] == "Move" || call[0] == "Line")
            points.emplace_back(std::stod(call[1]), std::stod(call[2]));
    return points;
}

// Checks the sampled curve at its given points, its limits, small sample counts and unusable
// input. No profile or run is needed, since DrawCurve works on the vectors it is given.
TEST(VhICCOutputProfileTest, CurvePassesThroughItsPointsWithinTheirRange)
{
    VhObjectPtr<VhDocWriterRecorder> recorder(new VhDocWriterRecorder, true);
    VhICCOutputProfileTest report(recorder.Get(), VhDataBase());
    // A step: the spline swings past it, the curve may not.
    VhVector xs(5);
    VhVector ys(5);
    const double xv[] = {0, 25, 50, 75, 100};
    const double yv[] = {0, 0, 0, 100, 100};
    for (int32_t i = 0; i < 5; ++i)
    {
        xs[i] = xv[i];
        ys[i] = yv[i];
    }
    // 101 samples make 100 steps over the four intervals between five points, 25 steps for each.
    // Sample 25 * i therefore falls on point i, which the second loop below uses.
    report.DrawCurve(xs, ys, 101);
    const std::vector<ReportCall> calls = ReportCalls(*recorder);
    // One call for each sample and none besides, so the curve does not stroke itself or change any
    // options.
    ASSERT_EQ(calls.size(), 101u);
    EXPECT_EQ(calls[0][0], "Move");
    const std::vector<std::pair<double, double>> points = CurvePoints(calls);
    for (const auto& point : points)
    {
        EXPECT_GE(point.first, 0.0);
        EXPECT_LE(point.first, 100.0);
        EXPECT_GE(point.second, 0.0);
        EXPECT_LE(point.second, 100.0);
    }
    // Five points: the k-th lies at a quarter of the parameter range each.
    for (int32_t i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NEAR(points[size_t(25 * i)].first, xv[i], 0.01);
        EXPECT_NEAR(points[size_t(25 * i)].second, yv[i], 0.01);
    }

    // The recorder keeps its calls until it is cleared, so without this the next count would
    // include the 101 from above.
    recorder->ClearText();
    report.DrawCurve(xs, ys, 0);
    // With zero samples nothing is interpolated and each of the five given points gets one call.
    EXPECT_EQ(recorder->GetCallCount(), 5);
    // One sample is the first point alone; two are the first and the last.
    struct SampleRow
    {
        int32_t samples;
        std::vector<std::pair<double, double>> points;
    };
    // The end points are compared exactly, with no tolerance, so the curve has to hit them without
    // rounding error.
    const SampleRow sampleRows[] = {{1, {{0.0, 0.0}}}, {2, {{0.0, 0.0}, {100.0, 100.0}}}};
    for (const SampleRow& row : sampleRows)
    {
        SCOPED_TRACE(row.samples);
        recorder->ClearText();
        report.DrawCurve(xs, ys, row.samples);
        EXPECT_EQ(CurvePoints(ReportCalls(*recorder)), row.points);
    }
    // Vectors of different length and vectors without points are both refused, each with its own
    // error code. The first call pairs five x values with four y values.
    EXPECT_EQ(VhErrorCodeOf([&] { report.DrawCurve(xs, VhVector(4), 11); }), VhIndexError);
    EXPECT_EQ(VhErrorCodeOf([&] { report.DrawCurve(VhVector(), VhVector(), 11); }), VhDimMismatch);
}

// The numbers of a "Color" option's text.
std::vector<double> StripColorValues(const std::string& text)
{
    std::vector<double> values;
    std::istringstream in(text);
    // Reading stops at the first thing that is not a number. A malformed text thus yields too few
    // values, which the caller notices by comparing the count.
    for (double value = 0.0; in >> value;)
        values.push_back(value);
    return values;
}

// One output colour type of the strip's transform with the colours expected on the slices. Because
// the ramp falls evenly, a start and a step per channel describe all of them.
struct GradientStripRow
{
    const char* name;
    VhColorType out;
    // What the transform makes of the ramp's lightness L (100 at slice 0, down by one a slice).
    std::function<VhVector(double)> transform;
    // The colour painted at slice i is first + i * perSlice, worked out by hand.
    std::vector<double> first;
    // The step is in the painted scale. For the five inks lightness falls by one percent a slice,
    // which is -0.01 once the ink is painted as a fraction.
    std::vector<double> perSlice;
    // Added to the rounding of the printed numbers, for rows whose colours go through a
    // conversion. Lab needs none; XYZ has to be converted back to Lab and gets 1e-5.
    double tolerance;
    // The writer's colour space for the slices: with a writer other than PDF, the name of the
    // transform's output type.
    const char* space;
    // The texts of the first and the last slice, where the row checks them.
    const char* firstText;
    // Null where the text is not checked, for instance when conversion could alter the last digit.
    const char* lastText;
};

// A strip 200 wide and 8 high is painted from white to black in slices 2 apart and 3 wide, so each
// covers one unit of the next and no gap shows between them. Slice 98 is the last, starting at 196
// and ending at 199, with lightness 100 - 98 = 2, so the black end colour itself is not painted.
TEST(VhICCOutputProfileTest, GradientStripPaintsNinetyNineOverlappingSlices)
{
    const VhVector white(3, VhColorTypeLab, 100.0, 0.0, 0.0);
    const VhVector black(3, VhColorTypeLab, 0.0, 0.0, 0.0);
    const VhColorType fiveInks = VhColorTypeNCLR(5);
    const auto lab = [](double l) { return VhVector(3, VhColorTypeLab, l, 0.0, 0.0); };
    // Ink channels run from 0 to 100; the strip paints n-colour inks as fractions.
    const auto inks = [fiveInks](double l)
    {
        // At lightness 100 this gives 100, 0, 50, 0, 100, painted as 1, 0, 0.5, 0, 1. One slice
        // later the first ink has dropped to 0.99 and the second has risen to 0.01, while the
        // others stay constant.
        const double values[] = {l, 100.0 - l, 50.0, 0.0, 100.0};
        return VhVector(5, fiveInks, values);
    };
    const auto ink = [](double l)
    {
        const double value = 100.0 - l;
        return VhVector(1, VhColorTypeNCLR(1), &value);
    };
    const auto cmyk = [](double l) { return VhVector(4, VhColorTypeCMYK, 100.0 - l, l, 0.0, 0.0); };
    const std::vector<GradientStripRow> rows = {
        {"Lab is painted as it comes",
         VhColorTypeLab,
         lab,
         {100.0, 0.0, 0.0},
         {-1.0, 0.0, 0.0},
         0.0,
         "Lab",
         "100.000000 0.000000 0.000000",
         "2.000000 0.000000 0.000000"},
        {"another CIE type is painted as Lab",
         VhColorTypeXYZ,
         [lab](double l) { return VhConvertColor(VhColorTypeXYZ, lab(l)); },
         {100.0, 0.0, 0.0},
         {-1.0, 0.0, 0.0},
         1e-5,
         "XYZ",
         nullptr,
         nullptr},
        {"n-colour inks are painted normalised",
         fiveInks,
         inks,
         {1.0, 0.0, 0.5, 0.0, 1.0},
         {-0.01, 0.01, 0.0, 0.0, 0.0},
         1e-6,
         "5CLR",
         nullptr,
         nullptr},
        {"a one-ink type too",
         VhColorTypeNCLR(1),
         ink,
         {0.0},
         {0.01},
         1e-6,
         "1CLR",
         nullptr,
         nullptr},
        // Neither CIE nor n-colour: painted as it comes.
        {"CMYK is painted in percent",
         VhColorTypeCMYK,
         cmyk,
         {0.0, 100.0, 0.0, 0.0},
         {1.0, -1.0, 0.0, 0.0},
         1e-9,
         "CMYK",
         "0.000000 100.000000 0.000000 0.000000",
         nullptr},
    };
    for (const GradientStripRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhObjectPtr<VhDocWriterRecorder> recorder(new VhDocWriterRecorder, true);
        VhICCOutputProfileTest report(recorder.Get(), VhDataBase());
        // A copy, so the function held by the transform object does not refer back to the row.
        const auto transform = row.transform;
        VhObjectPtr<VhProfileTestTools::FunctionTrafo> trafo(
            new VhProfileTestTools::FunctionTrafo(VhColorTypeLab, row.out,
                                                  [transform](const VhVector& in)
                                                  { return transform(in[0]); }),
            true);
        report.DrawGradientStrip(200, 8, trafo.Get(), white, black);
        const std::vector<ReportCall> calls = ReportCalls(*recorder);
        std::vector<ReportCall> rects;
        std::vector<std::string> colors;
        std::vector<std::string> spaces;
        for (const ReportCall& call : calls)
        {
            if (call[0] == "FillRect") rects.push_back(call);
            if (call[0] == "Option" && call[1] == "Color") colors.push_back(call[2]);
            // Only a colour space set before the first rectangle counts. Comparing the list with a
            // single entry then shows that it is set exactly once ahead of the painting.
            if (call[0] == "Option" && call[1] == "ColorSpace" && rects.empty())
                spaces.push_back(call[2]);
        }
        EXPECT_EQ(spaces, std::vector<std::string>{row.space});
        ASSERT_EQ(rects.size(), 99u);
        // As many colours as rectangles, so colour i can be paired with slice i in the loop below.
        ASSERT_EQ(colors.size(), 99u);
        for (size_t i = 0; i < rects.size(); ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_DOUBLE_EQ(std::stod(rects[i][1]), 2.0 * double(i));
            EXPECT_DOUBLE_EQ(std::stod(rects[i][2]), 0.0);
            EXPECT_DOUBLE_EQ(std::stod(rects[i][3]), 3.0);
            EXPECT_DOUBLE_EQ(std::stod(rects[i][4]), 8.0);
            const std::vector<double> painted = StripColorValues(colors[i]);
            // A wrong number of channels has to end the test before the loop reads the row's
            // values by the same index.
            ASSERT_EQ(painted.size(), row.first.size()) << colors[i];
            // The extra 1e-6 allows for the six decimals to which the colours are written, even in
            // rows with no tolerance of their own.
            for (size_t c = 0; c < painted.size(); ++c)
                EXPECT_NEAR(painted[c], row.first[c] + double(i) * row.perSlice[c],
                            row.tolerance + 1e-6)
                    << colors[i];
        }
        if (row.firstText)
        {
            EXPECT_EQ(colors.front(), row.firstText);
        }
        if (row.lastText)
        {
            EXPECT_EQ(colors.back(), row.lastText);
        }
        // The strip changes colour and colour space, so all its calls have to lie between saving
        // and restoring the writer's state. Otherwise the last slice's settings would carry over
        // into what is drawn next.
        EXPECT_EQ(calls.front()[0], "SaveState");
        EXPECT_EQ(calls.back()[0], "RestoreState");
    }
}

// Pulling one channel out of a picture gives a gray picture. RGB channels are inverted and CMYK
// channels are taken over as they are, so in both cases a higher value means more ink.
TEST(VhICCOutputProfileTest, ChannelImagesOfEightBitPictures)
{
    EXPECT_EQ(VhErrorCodeOf([] { VhExtractChannelImage(nullptr, 0); }), VhArgErr);
    VhObjectPtr<VhPixMap> rgb(new VhPixMap, true);
    rgb->Create(2, 1, VhColorTypeRGB, 0, 0, -1);
    // Two pixels of three bytes. Channel 1 is green, with 20 and 100, and the extracted values are
    // 255 - 20 = 235 and 255 - 100 = 155.
    const uint8_t pixels[] = {10, 20, 30, 200, 100, 0};
    rgb->SetPixels8(0, 0, 2, 1, pixels);
    VhObjectPtr<VhPixMap> green(VhExtractChannelImage(rgb.Get(), 1), true);
    EXPECT_EQ(green->GetColorType(), VhColorTypeGray);
    uint8_t gray[2] = {};
    green->GetPixels8(0, 0, 2, 1, gray);
    // What an RGB channel lacks shows as ink.
    EXPECT_EQ(gray[0], 235);
    EXPECT_EQ(gray[1], 155);

    VhObjectPtr<VhPixMap> cmyk(new VhPixMap, true);
    cmyk->Create(1, 1, VhColorTypeCMYK, 0, 0, -1);
    const uint8_t ink[] = {1, 2, 3, 4};
    cmyk->SetPixels8(0, 0, 1, 1, ink);
    // Channel 3 is black, and its 4 comes through without the inversion used for RGB.
    VhObjectPtr<VhPixMap> black(VhExtractChannelImage(cmyk.Get(), 3), true);
    uint8_t blackValue = 0;
    black->GetPixels8(0, 0, 1, 1, &blackValue);
    EXPECT_EQ(blackValue, 4);
    // The first three inks keep their values 1, 2 and 3, and the fourth reads as zero instead of
    // the 4 in the source picture.
    VhObjectPtr<VhPixMap> cmy(VhCopyFirstThreeChannels(cmyk.Get()), true);
    uint8_t copied[4] = {};
    cmy->GetPixels8(0, 0, 1, 1, copied);
    EXPECT_EQ(std::vector<int>(copied, copied + 4), (std::vector<int>{1, 2, 3, 0}));
}
} // namespace

namespace
{
// The report of a profile into a PDF file.
fs::path WriteReportPDF(const fs::path& profile, const VhDataBase& options, const char* name)
{
    // Lives until the function returns, so it covers both the report run and the saving of the
    // file.
    InstalledProfiles installed(VhTestFolder() / "installed");
    fs::create_directories(VhTestFolder() / "installed");
    PDFInstallFilterHooks();
    VhObjectPtr<VhPDFWriter> writer(new VhPDFWriter, true);
    VhObjectPtr<VhICCOutputProfileTest> report(new VhICCOutputProfileTest(writer.Get(), options),
                                               true);
    // The empty second file spec means that the report has no reference profile.
    report->Run(SpecOf(profile), VhFileSpec());
    const fs::path pdf = VhTestFolder() / name;
    // Saving comes after the run, because the file holds what the report has written into the
    // writer by then.
    writer->Save(SpecOf(pdf));
    return pdf;
}

// The stream data of the first output intent's profile, or "none"; qpdf reads the file.
std::string OutputIntentProfile(const fs::path& pdf)
{
    // In version 2 of qpdf's JSON, the second element of the "qpdf" list maps names such as
    // "obj:12 0 R" to objects, with the trailer beside them. The script follows references from
    // the trailer to the catalog and its first output intent. It prints either "none" or the
    // intent's kind and the number of the profile object, such as "/GTS_PDFX 12".
    const std::string script =
        "import json,subprocess,sys\n"
        "f=sys.argv[1]\n"
        "j=json.loads(subprocess.run(['qpdf','--json=2','--json-key=qpdf',f],"
        "capture_output=True,check=True).stdout)\n"
        "objs=j['qpdf'][1]\n"
        "def val(o):\n"
        "  return o.get('value', o.get('stream',{}).get('dict'))\n"
        "def deref(v):\n"
        "  return val(objs['obj:'+v]) if isinstance(v,str) and v.endswith(' R') else v\n"
        "root=deref(val(objs['trailer'])['/Root'])\n"
        "oi=deref(root.get('/OutputIntents'))\n"
        "if not oi:\n"
        "  print('none'); sys.exit(0)\n"
        "d=deref(oi[0])\n"
        "ref=d['/DestOutputProfile']\n"
        "print(d['/S'], ref.split()[0])\n";
    const fs::path file = VhTestFolder() / "outputintent.py";
    VhWriteTestFile(file, script);
    const VhCommandResult result =
        VhRunCommand("python3 " + VhQuoted(file) + " " + VhQuoted(pdf), true);
    // A Python error or a failing qpdf ends in a nonzero status. This has to be a nonfatal check,
    // since googletest's ASSERT macros need a function that returns void.
    EXPECT_EQ(result.status, 0) << result.output;
    if (result.output.rfind("none", 0) == 0) return "none";
    // Splits the printed line at its first blank: the kind stands before it, the object number
    // after it.
    const std::string kind = result.output.substr(0, result.output.find(' '));
    EXPECT_EQ(kind, "/GTS_PDFX");
    const std::string object = result.output.substr(result.output.find(' ') + 1);
    const fs::path data = VhTestFolder() / "destoutputprofile.icc";
    // The object number still has the line end of the script's output, which is cut off here. The
    // filtered form is the stream after decompression, so it can be compared byte for byte with
    // the profile on disk, and it goes to a file because it is binary.
    VhRunCommand("qpdf --show-object=" + object.substr(0, object.find('\n')) +
                 " --filtered-stream-data " + VhQuoted(pdf) + " > " + VhQuoted(data));
    return VhReadTestFile(data);
}

// pdftotext ends every page with a form feed, so "A\fB\f" gives the two pages A and B. Text after
// the last form feed is dropped, and output without one gives an empty list, which callers must
// check before indexing.
std::vector<std::string> PDFPages(const fs::path& pdf)
{
    const VhCommandResult text = VhRunCommand("pdftotext -layout " + VhQuoted(pdf) + " -");
    EXPECT_EQ(text.status, 0);
    std::vector<std::string> pages;
    size_t start = 0;
    for (size_t at = text.output.find('\f'); at != std::string::npos;
         at = text.output.find('\f', start))
    {
        pages.push_back(text.output.substr(start, at - start));
        start = at + 1;
    }
    return pages;
}

// iccdump's value of a header line, such as "Creator      = 'argl'".
std::string IccdumpField(const std::string& dump, const std::string& label)
{
    // A missing label gives an empty string. Otherwise the value is everything after "= " up to
    // the line end, quotes included, so a creator comes back as 'argl' with its quotes.
    const size_t at = dump.find("  " + label);
    if (at == std::string::npos) return std::string();
    const size_t value = dump.find("= ", at) + 2;
    return dump.substr(value, dump.find('\n', value) - value);
}

// Follows one printer profile through the whole PDF path: the file must be valid and render, its
// text must agree with the header as iccdump reads it, and the embedded output intent must be the
// profile itself.
TEST(VhICCOutputProfileTest, PDFReportOfAPrinterProfile)
{
    // Parentheses in the name reach the output intent's text escaped.
    const fs::path fogra = VhTestFolder() / "fogra29 (v2).icc";
    // copy_file fails with an exception if the target exists, so the test needs a folder without a
    // copy from an earlier run.
    fs::copy_file(LutProfile("fogra29_v2.icc"), fogra);
    VhDataBase options;
    VhObjectPtr<VhDataBase> writerOptions(new VhDataBase, true);
    writerOptions->SetString("Creator", "report test");
    options.SetSubDataBase("DocWriterOptions", writerOptions.Get());
    const fs::path pdf = WriteReportPDF(fogra, options, "fogra29 (v2).pdf");

    const VhCommandResult check = VhRunCommand("qpdf --check " + VhQuoted(pdf), true);
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_TRUE(VhTestContains(check.output, "No syntax or stream encoding errors"));
    // Rendering at a low resolution is enough here, because only the exit status is checked and
    // not the pictures.
    EXPECT_EQ(VhRunCommand("pdftoppm -r 20 -png " + VhQuoted(pdf) + " " +
                           VhQuoted(VhTestFolder() / "page"))
                  .status,
              0);

    const std::vector<std::string> pages = PDFPages(pdf);
    ASSERT_GE(pages.size(), 1u);
    for (size_t i = 0; i < pages.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_TRUE(VhTestContains(pages[i], "Varnholt Profile Report"));
        EXPECT_TRUE(VhTestContains(pages[i], "fogra29 (v2).icc"));
        EXPECT_TRUE(VhTestContains(pages[i], "Page " + std::to_string(i + 1)));
    }
    // Only the first two pages are joined, so the information table and the statistic heading have
    // to appear that early in the report.
    const std::string all = pages[0] + (pages.size() > 1 ? pages[1] : std::string());
    const size_t information = all.find("Profile Information");
    const size_t statistic = all.find("1. Profile Statistic");
    ASSERT_NE(information, std::string::npos);
    ASSERT_NE(statistic, std::string::npos);
    EXPECT_LT(information, statistic);

    // The information rows say what iccdump reads from the header.
    const std::string dump = VhRunCommand("iccdump -v 3 " + VhQuoted(fogra)).output;
    // Only the number before the first blank is looked for, without the unit that follows it.
    const std::string size = IccdumpField(dump, "size");
    EXPECT_TRUE(VhTestContains(all, size.substr(0, size.find(' '))));
    // The part after the last point is dropped, so a version written as 2.2.0 would be looked for
    // as 2.2.
    const std::string version = IccdumpField(dump, "Version");
    EXPECT_TRUE(VhTestContains(all, version.substr(0, version.rfind('.'))));
    const std::string creator = IccdumpField(dump, "Creator");
    // Skips the opening quote and takes the four characters of the signature. If iccdump showed no
    // creator, the field would be empty and substr would throw.
    EXPECT_TRUE(VhTestContains(all, creator.substr(1, 4)));
    EXPECT_EQ(IccdumpField(dump, "Color Space"), "CMYK");
    EXPECT_TRUE(VhTestContains(all, "prtr"));
    EXPECT_TRUE(VhTestContains(all, "CMYK"));

    // Binary: compared whole, not printed.
    EXPECT_TRUE(OutputIntentProfile(pdf) == VhReadTestFile(fogra));
    // With a PDF/X output intent every font is embedded, as PDF/X requires.
    std::istringstream fonts(VhRunCommand("pdffonts " + VhQuoted(pdf)).output);
    int32_t embedded = 0;
    std::string line;
    for (int n = 0; std::getline(fonts, line); ++n)
    {
        // pdffonts starts with two lines of headings, the column names and a row of dashes.
        if (n < 2) continue;
        std::istringstream fields(line);
        // The font type is read as two words, as in "Type 1", to reach the embedding column. A
        // type of one word would shift the fields and put the next column into emb.
        std::string name, type, one, encoding, emb;
        fields >> name >> type >> one >> encoding >> emb;
        EXPECT_EQ(emb, "yes") << line;
        ++embedded;
    }
    // Guards against an empty font list, for which the loop would have checked nothing.
    EXPECT_GE(embedded, 3);
}

// The catalog of this report has no output intent entry at all. The test reads a gray profile from
// the system's colour folder, so that file must exist on the machine.
TEST(VhICCOutputProfileTest, PDFReportOfAGrayProfileHasNoOutputIntent)
{
    const fs::path pdf = WriteReportPDF("/usr/share/color/icc/Gray.icc", VhDataBase(), "gray.pdf");
    EXPECT_EQ(VhRunCommand("qpdf --check " + VhQuoted(pdf)).status, 0);
    EXPECT_EQ(OutputIntentProfile(pdf), "none");
}
} // namespace

namespace
{
// Checks the XML twice, once against the schema for its structure and once for exact pieces of
// text, since a schema alone would accept wrong names or values in a valid document.
TEST(VhICCOutputProfileTest, XMLReportFollowsItsSchemaWithMarkupInTheFileName)
{
    // A quote, an ampersand and a less-than sign in the names reach the XML escaped.
    const fs::path fogra = VhTestFolder() / "a&b<c\"d.icc";
    fs::copy_file(LutProfile("fogra29_v2.icc"), fogra);
    // File specs read a backslash as a folder separator, so none is in the names.
    const fs::path reference = VhTestFolder() / "ref\"&.icc";
    fs::copy_file(LutProfile("fogra29_v2.icc"), reference);
    InstalledProfiles installed(VhTestFolder() / "installed");
    fs::create_directories(VhTestFolder() / "installed");
    VhObjectPtr<VhDocWriter> writer(CreateDocWriter(25), true);
    VhICCOutputProfileTest report(writer.Get(), VhDataBase());
    // Set before the run, so that the date attribute can be compared with a fixed text.
    report.SetReportDate("2026-01-02");
    // The second spec is the reference profile, and its file name becomes the reference attribute
    // of the root element.
    report.Run(SpecOf(fogra), SpecOf(reference));
    const fs::path xml = VhTestFolder() / "report.xml";
    writer->Save(SpecOf(xml));
    // xmllint returns a nonzero status both for malformed XML and for a breach of the schema, and
    // its messages are shown when the check fails.
    const VhCommandResult lint =
        VhRunCommand("xmllint --noout --schema " +
                         VhQuoted(fs::path(VH_TEST_DATA_DIR) /
                                  "../../Source/VhProfileTests/ProfileManagerReport.xsd") +
                         " " + VhQuoted(xml),
                     true);
    EXPECT_EQ(lint.status, 0) << lint.output;
    const std::string text = VhReadTestFile(xml);
    EXPECT_TRUE(VhTestContains(text, "<ProfileManagerReport file=\"a&amp;b&lt;c&quot;d.icc\" "
                                     "date=\"2026-01-02\" reference=\"ref&quot;&amp;.icc\">"));
    // The tables of the sections, with their documented names and attributes.
    for (const char* part :
         {"<ProfileInfo>", "<ProfileStatistic>", "<SpiderWeb rendering_intent=\"perceptual\">",
          "<Gradient type=\"perceptual+BPC\">", "<GamutVolume rendering_intent=",
          "<Linearity mode=\"CIE based\" channel=\"Cyan\">", "<Samples type=\"Saturation\">",
          "<Graph channel=\"Black\">\n<Point><X>0.00</X><Y>100.00</Y></Point>"})
        EXPECT_TRUE(VhTestContains(text, part)) << part;
}
} // namespace

namespace
{
TEST(VhICCOutputProfileTest, PDFReportOfADeviceLinkWithoutInstalledProfiles)
{
    // Both colour spaces of the link come from stand-in profiles in the temporary folder.
    const fs::path fogra = LutProfile("fogra29_v2.icc");
    const fs::path link = VhTestFolder() / "collink.icc";
    // The same profile serves as source and destination. The status is asserted because everything
    // below needs the link file.
    ASSERT_EQ(VhRunCommand("collink -ql " + VhQuoted(fogra) + " " + VhQuoted(fogra) + " " +
                           VhQuoted(link))
                  .status,
              0);
    const fs::path pdf = WriteReportPDF(link, VhDataBase(), "link.pdf");
    const VhCommandResult check = VhRunCommand("qpdf --check " + VhQuoted(pdf), true);
    EXPECT_EQ(check.status, 0) << check.output;
    const std::vector<std::string> pages = PDFPages(pdf);
    ASSERT_FALSE(pages.empty());
    // All pages are joined, since a section of the report may start on any of them.
    std::string all;
    for (const std::string& page : pages)
        all += page;
    // Statistic, gray balance and gradients: the sections of a link.
    EXPECT_TRUE(VhTestContains(all, "1. Profile Statistic"));
    // The consecutive numbers show that no other numbered section comes between these three.
    EXPECT_TRUE(VhTestContains(all, "2. Graybalance (Device Link)"));
    EXPECT_TRUE(VhTestContains(all, "No source profile."));
    EXPECT_TRUE(VhTestContains(all, "3. Gradients"));
    // A link report has no gamut section, so the heading must be missing from every page.
    EXPECT_FALSE(VhTestContains(all, "Gamut Volume"));
    // The stand-ins stay in the temporary folder under their fixed names.
    VhFileSpec standIn;
    VhMakeDefaultProfile(standIn, VhColorTypeCMYK);
    EXPECT_EQ(VhTestStr(standIn.GetFileName()), "VhDefault-CMYK.icc");
    EXPECT_TRUE(VhSystem::FileExists(standIn));
}
} // namespace
