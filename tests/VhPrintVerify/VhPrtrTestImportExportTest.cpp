/*
 * Drives a printer test window through messages and direct calls and checks what leaves it:
 * summary lines, exported and imported measurement files, PDF and HTML reports, and verdicts. The
 * fixture fixes the clock, answers file requests and filters the messages that the window sends.
 * Made-up Lab values or spectra, a pseudo device or slightly shifted reference colours supply the
 * measurements. Results are checked against committed files, against outside tools such as
 * LittleCMS, spec2cie, qpdf and pdftotext, or through a PDF writer that records its calls. Tests
 * evaluate a changed chart again before they read its results.
 */
#include "VhAppPrtrTestWindow.h"

#include "VhAppMeasReflectiveBase.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhCommandNames.h"
#include "VhDateTime.h"
#include "VhError.h"
#include "VhGlobalData.h"
#include "VhHTMLWriter.h"
#include "VhLanguage.h"
#include "VhPredefinedColorCharts.h"
#include "VhPDFWriter.h"
#include "VhPixMapTiff.h"
#include "VhPsoAnalysisBase.h"
#include "VhSystem.h"

#include "VhPrtrTestWindowFixture.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
constexpr const char* kImportExportFogra28 = "/usr/share/color/icc/FOGRA28L.ti3";
// Files and reports show this time as "2026-3-4 05:06:07": month and day without leading zeros,
// the time of day with them. The committed files depend on it too.
const VhDateTime kImportExportClock(2026, 3, 4, 5, 6, 7);

fs::path ImportExportFixture(const char* name)
{
    return fs::path(VH_TEST_DATA_DIR) / "prtrtest" / name;
}

// Smooth made-up Lab for every patch of the window's chart, so that it counts as measured.
void ImportExportAddLab(VhAppPrtrTestWindow* window)
{
    // The chart must already hold device values, because the number of their columns sets the
    // number of Lab patches. Rows 0 to 3 are read as four ink percentages.
    const VhMatrix device = window->GetChart().GetData(VhColorClassDevice);
    VhMatrix lab(3, device.GetCols(), VhColorTypeLab);
    for (int32_t j = 0; j < device.GetCols(); ++j)
    {
        // Unprinted paper gives L 95, a 0 and b 0; solid first ink (100, 0, 0, 0) gives L 75, a
        // -30 and b -40. Different patches therefore mostly get different colours, which lets a
        // swapped column show up when values are compared.
        lab(0, j) =
            95 - 0.2 * device(0, j) - 0.3 * device(1, j) - 0.1 * device(2, j) - 0.6 * device(3, j);
        lab(1, j) = -0.3 * device(0, j) + 0.7 * device(1, j) - 0.05 * device(2, j);
        lab(2, j) = -0.4 * device(0, j) - 0.1 * device(1, j) + 0.8 * device(2, j);
    }
    window->GetChart().AddData(lab, true);
}

// Smooth reflectance spectra, 380 to 730 nm in 10 nm steps, for every patch of the chart.
void ImportExportAddSpectra(VhAppPrtrTestWindow* window)
{
    const VhMatrix device = window->GetChart().GetData(VhColorClassDevice);
    VhMatrix spectra(36, device.GetCols(), VhColorTypeRefl);
    for (int32_t j = 0; j < device.GetCols(); ++j)
        for (int32_t w = 0; w < 36; ++w)
        {
            // Index w stands for 380 + 10 * w nm, so w = 35 is 730 nm, and x runs from 0 to 1 over
            // the range. Device percentages are divided by 100 below, so each ink factor stays
            // between 0 and 1.
            const double x = w / 35.0;
            const double c = device(0, j) / 100, m = device(1, j) / 100;
            const double y = device(2, j) / 100, k = device(3, j) / 100;
            const double r = 0.9 * (1 - 0.8 * c * (1 - x)) * (1 - 0.7 * m * std::sin(3.1 * x)) *
                             (1 - 0.8 * y * (1 - x) * (1 - x)) * (1 - 0.85 * k);
            // The floor keeps heavy overprints away from zero. With all four inks at 100 % and w =
            // 0 the product is 0.9 * 0.2 * 1 * 0.2 * 0.15 = 0.0054, and 0.02 is stored instead.
            spectra(w, j) = std::max(0.02, r);
        }
    window->GetChart().AddData(spectra, true);
}

// The field values of every set of an IT8 file as LittleCMS reads it.
std::vector<std::vector<double>> ImportExportLcmsValues(const std::string& text,
                                                        const std::vector<std::string>& fields)
{
    std::vector<std::vector<double>> values;
    cmsHANDLE it8 = cmsIT8LoadFromMem(nullptr, text.data(), cmsUInt32Number(text.size()));
    // A text that LittleCMS cannot parse gives an empty list and no error, so callers assert the
    // number of rows before they index into the result.
    if (!it8) return values;
    const int sets = int(cmsIT8GetPropertyDbl(it8, "NUMBER_OF_SETS"));
    for (int set = 0; set < sets; ++set)
    {
        // Columns are looked up by field name, so a row holds its values in the order of the
        // caller's list, whatever their order in the file.
        std::vector<double> row;
        for (const std::string& field : fields)
            row.push_back(
                cmsIT8GetDataRowColDbl(it8, set, cmsIT8FindDataFormat(it8, field.c_str())));
        values.push_back(row);
    }
    cmsIT8Free(it8);
    return values;
}

// A PDF writer that records its coloured cells and the bars of the result charts.
class ImportExportReportRecorder : public VhPDFWriter
{
public:
    // Cells are collected in drawing order across all tables of a report, so tests find a cell by
    // its index from the start or, for the last table, from the end. Every override also calls the
    // base writer, so a recorder can still be saved as a real PDF.
    void ColoredTableCell(const VhString& text, const VhVector& textColor,
                          const VhVector& cellColor) override
    {
        cells.push_back({VhTestStr(text), textColor, cellColor});
        VhPDFWriter::ColoredTableCell(text, textColor, cellColor);
    }
    void FillRect(double x, double y, double width, double height) override
    {
        // Other rectangles are dropped: only those 4 high that start at x 101, as in the media
        // wedge chart, or at 111, as in the certification chart, count as bars. The pair keeps the
        // right end, x + width, and the "Color" option in force at the time of the call, so the
        // colour must be read before anything else changes it.
        if ((x == 101 || x == 111) && height == 4)
            bars.push_back({x + width, VhTestStr(GetOption("Color", ""))});
        VhPDFWriter::FillRect(x, y, width, height);
    }
    void Image(VhFileSpec file, double width, double height, double x, double y,
               const VhString& name) override
    {
        // Only the file name is kept, so that checks do not depend on the folder the image was
        // loaded from.
        images.push_back(VhTestStr(file.GetFileName()));
        VhPDFWriter::Image(file, width, height, x, y, name);
    }
    struct Cell
    {
        std::string text;
        VhVector textColor;
        VhVector cellColor;
    };
    std::vector<Cell> cells;
    std::vector<std::pair<double, std::string>> bars;
    std::vector<std::string> images;
};

// Adds a fixed clock and empty export and import folders to the window fixture. TearDown puts the
// previous clock back before the base class cleans up, so that later tests do not run on the fixed
// time.
class VhPrtrTestImportExportTest : public VhAppPrtrTestWindowTest
{
protected:
    void SetUp() override
    {
        VhAppPrtrTestWindowTest::SetUp();
        m_PreviousClock = VhPsoSetClock([] { return kImportExportClock; });
        // The tests themselves store these folders by saving and importing. Removing them here
        // keeps one test's folder from being visible in the next one.
        for (const char* key : {"LastExportPath", "LastImportPath"})
            application.GetPreferences()->Remove(key);
    }
    void TearDown() override
    {
        VhPsoSetClock(m_PreviousClock);
        VhAppPrtrTestWindowTest::TearDown();
    }

    // The summary lines sent so far ("key\tvalue"), with their targets.
    std::vector<VhUIRecorder::Message> SummaryLines() const
    {
        // Searches the whole recording, so a test clears ui.messages before it asks for a new
        // summary; otherwise lines of an earlier one would be counted again. The two zero values
        // and the tab tell a summary line from other messages with the same command.
        std::vector<VhUIRecorder::Message> lines;
        for (const VhUIRecorder::Message& message : ui.messages)
            if (message.command == VhSupportsCommand && message.value1 == 0 &&
                message.value2 == 0 && message.text.find('\t') != std::string::npos)
                lines.push_back(message);
        return lines;
    }
    static std::vector<std::string> Keys(const std::vector<VhUIRecorder::Message>& lines)
    {
        // Cuts each text at its first tab. SummaryLines lets only texts with a tab through, so
        // find does not come back empty-handed for its results.
        std::vector<std::string> keys;
        for (const VhUIRecorder::Message& line : lines)
            keys.push_back(line.text.substr(0, line.text.find('\t')));
        return keys;
    }

    // The FOGRA29 reference and a strip of eight of its own patches, evaluated.
    void EvaluateReferenceStrip()
    {
        // OpenOnReferencePatches opens the window and fills both matrices, so they are passed in
        // empty. The reference is selected last, when the chart already holds its device and Lab
        // values.
        VhMatrix device, lab;
        OpenOnReferencePatches(device, lab);
        window->GetChart().AddData(device, true);
        window->GetChart().AddData(lab, true);
        Send(VhPrtrTestReference, 0);
    }

    // Answers the next file request with the path and filter, or declines it (answer 0).
    void AnswerFileRequest(int32_t answer, const fs::path& path, int32_t filter)
    {
        // The lambda outlives this call, so it captures its values by copy. It stays installed for
        // every later file request until the test sets ui.answer back to null. The reply carries
        // the request's value1, which ties it to the window that asked.
        ui.answer = [answer, path, filter](const VhUIRecorder::Message& message)
        {
            if (message.command == VhSelectSaveFile)
                VhCommObject::Broadcast(
                    VhCommMessage(VhReply, message.value1, answer, VhString(path.c_str()), filter));
            return 0;
        };
    }

    // Saves the report of the kind (0 certification, 1 media wedge) to the PDF the file request
    // is answered with; its first two pages as text, the file checked by qpdf.
    std::array<std::string, 2> SaveReportPages(int32_t kind, const fs::path& pdf)
    {
        // The answer has to be installed before the save message, because the request is answered
        // while Send is running. It is removed straight afterwards, so that later requests are not
        // given this path.
        AnswerFileRequest(1, pdf, 0);
        Send(VhPrtrTestSaveReport, kind);
        ui.answer = nullptr;
        EXPECT_TRUE(fs::exists(pdf));
        // qpdf also ends with a non-zero status when it only has warnings, so status 0 demands a
        // file without complaints. The pages are then read with -layout, which keeps a table row
        // on one text line and lets tests search for a name with blanks around it.
        EXPECT_EQ(VhRunCommand("qpdf --check " + VhQuoted(pdf)).status, 0);
        return {VhRunCommand("pdftotext -layout -f 1 -l 1 " + VhQuoted(pdf) + " -").output,
                VhRunCommand("pdftotext -layout -f 2 -l 2 " + VhQuoted(pdf) + " -").output};
    }

    // The V2.2 two-line wedge measured through the file device from FOGRA28.
    void MeasureTwoLineWedge()
    {
        // The pseudo device and the file it reads from are set before the window opens, and the
        // wedge is chosen before measuring.
        UsePseudoDevice("File Device");
        VhGlobalDataSetString(VhPseudoDeviceFileSetting, kImportExportFogra28);
        OpenWindow();
        Send(VhPrtrTestWedge, VhWedgeMediaV2TwoLines);
        PrtrTestMeasureAll(window);
        // The wedge has two lines of 23 patches. A failed ASSERT in a helper only leaves the
        // helper, so the calling test would go on running after it.
        ASSERT_EQ(window->GetChart().GetData(VhColorClassCIE).GetCols(), 46);
    }

private:
    std::function<VhDateTime()> m_PreviousClock;
};

// The "Passed" value is a whole percent, cut toward zero; a missing ratio shows -100.
TEST(VhPrtrTestSummary, PassedIsTheWholePercent)
{
    struct PassedRow
    {
        double ratio;
        const char* text;
    };
    // The text is the product with 100 without its fraction: 0.99999 gives 99.999 and so "99",
    // where rounding would claim a full 100. Values above one are not capped, as 1.25 shows.
    for (const PassedRow& row :
         {PassedRow{0.876, "87"}, PassedRow{1.25, "125"}, PassedRow{0.99999, "99"},
          PassedRow{1.0, "100"}, PassedRow{0.0, "0"}, PassedRow{-1.0, "-100"}})
    {
        SCOPED_TRACE(row.ratio);
        EXPECT_EQ(VhTestStr(VhPrtrTestPassedText(row.ratio)), row.text);
    }
}

// Without a measurement the summaries hold their titles only; the media wedge summary goes to the
// result target when one is set.
TEST_F(VhPrtrTestImportExportTest, SummariesWithoutMeasurementHoldTheirTitles)
{
    OpenWindow();
    ui.messages.clear();
    window->SendCertificationSummary();
    std::vector<VhUIRecorder::Message> lines = SummaryLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "ReportTitle\tZomta Analysis Report");
    EXPECT_EQ(lines[1].text, "ReportHeadline\tBrel Proof Certification Tool");
    EXPECT_EQ(lines[0].target, window->GetHandle());

    // Any handle other than the window's own will do, since the test only looks at the target
    // written into the recorded message.
    const int32_t other = window->GetHandle() + 1000;
    struct MediaTargetRow
    {
        const char* name;
        int32_t value2;
        int32_t target;
    };
    for (const MediaTargetRow& row : {MediaTargetRow{"no target", 0, window->GetHandle()},
                                      MediaTargetRow{"result target", other, other}})
    {
        SCOPED_TRACE(row.name);
        // The report request sets the target; its report body is not part of this test.
        VhErrorOf([&] { Send(VhPrtrTestReport, 0, "", row.value2); });
        // Drops what the report request itself sent, so that only the lines of the summary called
        // next are counted. A value2 of 0 in that request leaves no result target, and the title
        // then goes to the window's own handle.
        ui.messages.clear();
        window->SendMediaWedgeSummary();
        lines = SummaryLines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].text, "ReportTitle\tMedia Wedge Analysis Report");
        EXPECT_EQ(lines[0].target, row.target);
    }
}

// An evaluated strip: the lines in order, the job fields, the date at the clock, the method, and
// the results sent before the last line; a method the summary does not know stops it with
// VhArgErr after the lines already sent.
TEST_F(VhPrtrTestImportExportTest, AnEvaluatedStripSummaryListsItsLinesInOrder)
{
    EvaluateReferenceStrip();
    for (int32_t field = 1; field <= 5; ++field)
        Send(VhPrtrTestInfo, field, "field " + std::to_string(field));
    window->GetEvaluation().SetKeyword("MeasurementDevice", "i1Pro 2");
    window->GetEvaluation().SetKeyword("MeasurementDeviceInfo", "M1");
    const std::vector<std::string> infoKeys = {
        "ReportDate",        "ReportJobInfo",   "ReportPrinterInfo", "ReportPaperInfo",
        "ReportInktypeInfo", "ReportNotesInfo", "PrintingStandard",  "MeasurementDevice"};
    struct SummaryMethodRow
    {
        // A null text means that this summary refuses the method with VhArgErr. Method 2 is known
        // to the certification summary alone, method 3 to neither.
        int32_t method;
        const char* certification;
        const char* mediaWedge;
    };
    for (const SummaryMethodRow& row : {SummaryMethodRow{0, "ISO 12647-2", "ISO 12647-2"},
                                        SummaryMethodRow{1, "ISO 12647-7", "ISO 12647-7"},
                                        SummaryMethodRow{2, "Brel Proof Certification", nullptr},
                                        SummaryMethodRow{3, nullptr, nullptr}})
    {
        SCOPED_TRACE(row.method);
        window->GetEvaluation().SetMethod(row.method);
        ui.messages.clear();
        // Collects the error code in place of letting the error end the test; 0 stands for a call
        // that returned normally. The lines sent before an error remain recorded and are compared
        // below.
        const int32_t code = VhErrorCodeOf([&] { window->SendCertificationSummary(); });
        std::vector<VhUIRecorder::Message> lines = SummaryLines();
        std::vector<std::string> expected = {"ReportTitle", "ReportHeadline"};
        expected.insert(expected.end(), infoKeys.begin(), infoKeys.end());
        if (!row.certification)
        {
            EXPECT_EQ(code, VhArgErr);
            EXPECT_EQ(Keys(lines), expected);
        }
        else
        {
            EXPECT_EQ(code, 0);
            for (const char* key :
                 {"EvaluationMethod", "Category", "Delta", "Limit", "Result", "Passed"})
                expected.push_back(key);
            ASSERT_EQ(Keys(lines), expected);
            EXPECT_EQ(lines[2].text, "ReportDate\t2026-3-4 05:06:07");
            EXPECT_EQ(lines[3].text, "ReportJobInfo\tfield 1");
            EXPECT_EQ(lines[5].text, "ReportPaperInfo\tfield 3");
            // The fourth and fifth job fields change places: the ink type line shows field 5 and
            // the notes line after it shows field 4. Using a different text for every field makes
            // such an exchange visible.
            EXPECT_EQ(lines[6].text, "ReportInktypeInfo\tfield 5");
            EXPECT_EQ(lines[7].text, "ReportNotesInfo\tfield 4");
            EXPECT_EQ(lines[8].text, "PrintingStandard\tFOGRA29L");
            EXPECT_EQ(lines[9].text, "MeasurementDevice\ti1Pro 2 (M1)");
            EXPECT_EQ(lines[10].text, std::string("EvaluationMethod\t") + row.certification);
            // "Passed" comes from row 14 as result over tolerance, and a negative ratio counts as
            // -1, which prints -100. The cast to int32_t cuts the fraction just as the summary
            // does.
            const double ratio =
                window->GetEvaluation().GetResult(14) / window->GetEvaluation().GetTolerance(14);
            EXPECT_EQ(lines.back().text,
                      "Passed\t" + std::to_string(int32_t(100 * (ratio < 0 ? -1 : ratio))));
            // The result rows reach the window before the last line.
            bool resultsBeforePassed = false;
            // The loop stops at the first "Passed" line, so the flag can only be set by a results
            // message sent earlier. A results message that comes later would leave it false.
            for (const VhUIRecorder::Message& message : ui.messages)
            {
                if (message.command == VhPrtrTestResults) resultsBeforePassed = true;
                if (message.text.rfind("Passed\t", 0) == 0) break;
            }
            EXPECT_TRUE(resultsBeforePassed);
        }
        ui.messages.clear();
        const int32_t mediaCode = VhErrorCodeOf([&] { window->SendMediaWedgeSummary(); });
        lines = SummaryLines();
        // The expectation is rebuilt from the start because this summary has a single title. When
        // the method is refused the list ends with the shared lines, and the comparison below
        // still checks that these were sent.
        expected = {"ReportTitle"};
        expected.insert(expected.end(), infoKeys.begin(), infoKeys.end());
        if (!row.mediaWedge)
            EXPECT_EQ(mediaCode, VhArgErr);
        else
        {
            EXPECT_EQ(mediaCode, 0);
            expected.push_back("EvaluationMethod");
            expected.push_back("Passed");
        }
        ASSERT_EQ(Keys(lines), expected);
        // No device suffix in the media wedge summary.
        EXPECT_EQ(lines[8].text, "MeasurementDevice\ti1Pro 2");
    }
}

// The proposed name is the kind's prefix, the wedge and the instrument without blanks, dashes
// or slashes; a declined request writes nothing, a chosen file is written.
TEST_F(VhPrtrTestImportExportTest, ExportProposesItsNameAndSavesTheChosenFile)
{
    // The tone-value kinds evaluate against a reference.
    AddReference(kImportExportFogra28, "FOGRA28L.ti3");
    OpenWindow();
    Send(VhPrtrTestReference, 0);
    Send(VhPrtrTestWedge, VhWedgeMediaV2TwoLines);
    ImportExportAddLab(window);
    // The instrument is used when it is set, otherwise the measurement source; with both empty the
    // name ends after the wedge, without a trailing dash. Blanks vanish, dashes and slashes become
    // underscores: "Media Wedge V2.2 - two lines" turns into "MediaWedgeV2.2_twolines" and
    // "Meter-X/Y" into "Meter_X_Y". Kind 7 has no prefix of its own and falls back to the bare
    // wedge name and the text filter.
    struct ExportNameRow
    {
        int32_t kind;
        const char* instrument;
        const char* source;
        const char* name;
        const char* filters;
    };
    for (const ExportNameRow& row :
         {ExportNameRow{0, "i1Pro 2", "", "Spectral-MediaWedgeV2.2_twolines-i1Pro2",
                        "Text Files (*.txt)|*.txt"},
          ExportNameRow{0, "", "", "Spectral-MediaWedgeV2.2_twolines", "Text Files (*.txt)|*.txt"},
          ExportNameRow{1, "", "Meter-X/Y", "LAB-MediaWedgeV2.2_twolines-Meter_X_Y",
                        "Text Files (*.txt)|*.txt"},
          ExportNameRow{2, "i1", "", "TVI-MediaWedgeV2.2_twolines-i1",
                        "Textfile with horizontal TVI values (*.txt)|*.txt|"
                        "Textfile with vertical TVI values (*.txt)|*.txt"},
          ExportNameRow{3, "i1", "", "TVI-MediaWedgeV2.2_twolines-i1",
                        "CSV with horizontal TVI values (*.csv)|*.csv|"
                        "CSV with vertical TVI values (*.csv)|*.csv"},
          ExportNameRow{7, "", "", "MediaWedgeV2.2_twolines", "Text Files (*.txt)|*.txt"}})
    {
        SCOPED_TRACE(row.name);
        window->GetChart().SetKeyword("INSTRUMENT", row.instrument);
        window->GetChart().SetKeyword("MEASUREMENT_SOURCE", row.source);
        // Kinds 2 and 3 propose the same name, so the kind number in front keeps their files
        // apart. Without it the file saved for kind 2 would already exist when the request of kind
        // 3 is declined.
        const fs::path target =
            VhTestFolder() / "export" / (std::to_string(row.kind) + row.name + ".out");
        // The declined request runs first: after an accepted one the file would be there, and its
        // absence could no longer be checked.
        for (const int32_t answer : {0, 1})
        {
            SCOPED_TRACE(answer);
            // An accepted save remembers its folder, so the preference is removed before each pass
            // to give every request the same starting point.
            application.GetPreferences()->Remove("LastExportPath");
            AnswerFileRequest(answer, target, 0);
            Send(VhSave, row.kind);
            ui.answer = nullptr;
            const std::vector<VhUIRecorder::Message> asks = ui.WithCommand(VhSelectSaveFile);
            ASSERT_EQ(asks.size(), 1u);
            EXPECT_EQ(asks[0].text, std::string("Select the destination file\t") + row.name + "\t" +
                                        row.filters + "\t");
            EXPECT_EQ(fs::exists(target), answer == 1);
        }
    }
}
// Every kind and filter at a fixed clock against the committed files; a mismatch leaves the
// written file in the build folder for review.
TEST_F(VhPrtrTestImportExportTest, SavedKindsMatchTheirCommittedFiles)
{
    AddReference(kImportExportFogra28, "FOGRA28L.ti3");
    MeasureTwoLineWedge();
    Send(VhPrtrTestReference, 0);
    // For kinds 2 and 3 the filter selects the layout, 0 by channels and 1 by steps, and the kind
    // decides between text and CSV. For kinds 0 and 1 each filter has a committed file of its own
    // as well.
    struct SavedKindRow
    {
        int32_t kind;
        int32_t filter;
        const char* file;
    };
    for (const SavedKindRow& row :
         {SavedKindRow{0, 0, "Spectral-twolines.txt"},
          SavedKindRow{0, 1, "Spectral-twolines-1.txt"}, SavedKindRow{1, 0, "LAB-twolines.txt"},
          SavedKindRow{1, 1, "LAB-twolines-1.txt"}, SavedKindRow{2, 0, "TVI-twolines-channels.txt"},
          SavedKindRow{2, 1, "TVI-twolines-steps.txt"},
          SavedKindRow{3, 0, "TVI-twolines-channels.csv"},
          SavedKindRow{3, 1, "TVI-twolines-steps.csv"}})
    {
        SCOPED_TRACE(row.file);
        const fs::path written = VhTestFolder() / "saved" / row.file;
        Send(VhSaveAs, row.kind, written.string(), row.filter);
        ASSERT_TRUE(fs::exists(written));
        const std::string actual = VhReadTestFile(written);
        const fs::path fixture = ImportExportFixture(row.file);
        // A missing committed file is compared as an empty text. The check then fails, but the
        // written file is still copied for review, which is how a new kind gets its first file.
        const std::string expected = fs::exists(fixture) ? VhReadTestFile(fixture) : "";
        EXPECT_EQ(actual, expected);
        if (actual != expected)
        {
            const fs::path review = fs::path(VH_TEST_BINARY_DIR) / "prtrtest-actual";
            fs::create_directories(review);
            // Without overwrite_existing the copy would throw when a file from an earlier run is
            // still in the folder.
            fs::copy_file(written, review / row.file, fs::copy_options::overwrite_existing);
        }
    }
    // The IT8 kinds read back in LittleCMS with the chart's values.
    const VhMatrix lab = window->GetChart().GetData(VhColorClassCIE);
    // Reads the file that the loop saved for kind 1 with filter 0, so this part has to follow the
    // loop.
    const std::vector<std::vector<double>> read = ImportExportLcmsValues(
        VhReadTestFile(VhTestFolder() / "saved" / "LAB-twolines.txt"), {"LAB_L", "LAB_A", "LAB_B"});
    ASSERT_EQ(read.size(), size_t(lab.GetCols()));
    // Rows of the list are patches and columns are components, while the chart matrix is the other
    // way round; hence the swapped indices. The margin 0.005 is half a unit of the second decimal.
    for (int32_t j = 0; j < lab.GetCols(); ++j)
        for (int32_t k = 0; k < 3; ++k)
            EXPECT_NEAR(read[size_t(j)][size_t(k)], lab(k, j), 0.005) << j;
}

// The Lab kind holds the spectra's colours: ArgyllCMS's spec2cie on the spectral file agrees.
TEST_F(VhPrtrTestImportExportTest, TheLabKindAgreesWithSpec2cieOnTheSpectra)
{
    OpenWindow();
    Send(VhPrtrTestWedge, VhWedgeMediaV2TwoLines);
    ImportExportAddSpectra(window);
    const fs::path spectral = VhTestFolder() / "spectral.ti3";
    const fs::path lab = VhTestFolder() / "lab.txt";
    const fs::path oracle = VhTestFolder() / "oracle.ti3";
    // Both files are saved from the same chart. The spectral one feeds spec2cie, and the Lab one
    // is what its result is compared with.
    Send(VhSaveAs, 0, spectral.string(), 0);
    Send(VhSaveAs, 1, lab.string(), 0);
    // ArgyllCMS reads its own spectral layout: the spectra in percent under SPEC_<nm>.
    std::vector<std::string> spectralFields = {"CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K"};
    std::string argyllFields = "SAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K";
    // The loop adds 36 bands, from 380 to 730 nm inclusive. Both lists must grow in the same
    // order, because the values are later written by position under the names of the second list.
    for (int32_t nm = 380; nm <= 730; nm += 10)
    {
        spectralFields.push_back("SPECTRAL_NM_" + std::to_string(nm));
        argyllFields += " SPEC_" + std::to_string(nm);
    }
    const std::vector<std::vector<double>> written =
        ImportExportLcmsValues(VhReadTestFile(spectral), spectralFields);
    ASSERT_EQ(written.size(), 46u);
    // The header has to agree with the rows built below: 41 fields are the sample number, 4 inks
    // and 36 bands, and the 46 sets match the size asserted above. SPECTRAL_NORM 100 announces
    // spectra in percent.
    std::string argyll =
        "CTI3\n\nKEYWORD \"DEVICE_CLASS\"\nDEVICE_CLASS \"OUTPUT\"\nKEYWORD \"COLOR_REP\"\n"
        "COLOR_REP \"CMYK_LAB\"\nKEYWORD \"SPECTRAL_BANDS\"\nSPECTRAL_BANDS \"36\"\n"
        "KEYWORD \"SPECTRAL_START_NM\"\nSPECTRAL_START_NM \"380.0\"\nKEYWORD \"SPECTRAL_END_NM\"\n"
        "SPECTRAL_END_NM \"730.0\"\nKEYWORD \"SPECTRAL_NORM\"\nSPECTRAL_NORM \"100.0\"\n"
        "NUMBER_OF_FIELDS 41\nBEGIN_DATA_FORMAT\n" +
        argyllFields + "\nEND_DATA_FORMAT\nNUMBER_OF_SETS 46\nBEGIN_DATA\n";
    for (size_t j = 0; j < written.size(); ++j)
    {
        // Sample numbers start at 1. The first four values of a row are ink percentages and are
        // copied as they are; the rest are reflectances as fractions and are multiplied by 100, so
        // 0.135 is written as 13.5 percent.
        argyll += std::to_string(j + 1);
        for (size_t k = 0; k < written[j].size(); ++k)
            argyll += " " + std::to_string(k < 4 ? written[j][k] : 100 * written[j][k]);
        argyll += "\n";
    }
    const fs::path argyllFile = VhTestFolder() / "argyll.ti3";
    VhWriteTestFile(argyllFile, argyll + "END_DATA\n");
    const VhCommandResult run =
        VhRunCommand("spec2cie -n " + VhQuoted(argyllFile) + " " + VhQuoted(oracle), true);
    // Checks for the output file and prints what the tool said, so that a failed or absent
    // spec2cie is reported here and not as an empty list later.
    ASSERT_TRUE(fs::exists(oracle)) << run.output;
    const std::vector<std::string> fields = {"LAB_L", "LAB_A", "LAB_B"};
    const std::vector<std::vector<double>> expected =
        ImportExportLcmsValues(VhReadTestFile(oracle), fields);
    const std::vector<std::vector<double>> actual =
        ImportExportLcmsValues(VhReadTestFile(lab), fields);
    ASSERT_EQ(actual.size(), 46u);
    ASSERT_EQ(expected.size(), actual.size());
    // The margin is wider than for plain reading back, 0.05 against 0.005, because two programs
    // compute the colours separately and both round what they write.
    for (size_t j = 0; j < actual.size(); ++j)
        for (size_t k = 0; k < 3; ++k)
            EXPECT_NEAR(actual[j][k], expected[j][k], 0.05) << j << " " << k;
}

// Saving: nothing without measurements; the output file of command 9 when no file is named,
// then without the reference keyword; a missing folder is made.
TEST_F(VhPrtrTestImportExportTest, SavingFollowsItsFileAndKeywordRules)
{
    AddReference(kImportExportFogra28, "FOGRA28L.ti3");
    OpenWindow();
    Send(VhPrtrTestReference, 0);
    Send(VhPrtrTestWedge, VhWedgeMediaV2TwoLines);
    const fs::path nothing = VhTestFolder() / "nothing.txt";
    // The wedge gives the chart its patches, but nothing is measured yet, so this save has to
    // leave no file behind.
    Send(VhSaveAs, 0, nothing.string(), 0);
    EXPECT_FALSE(fs::exists(nothing));
    ImportExportAddLab(window);
    const fs::path output = VhTestFolder() / "command9" / "strip.txt";
    Send(VhSaveCopyAs, 0, output.string());
    const fs::path named = VhTestFolder() / "new" / "deeper" / "named";
    // The field for the written path differs from the requested one: an empty name falls back to
    // the output file set above, and a name without an extension gets ".txt". The flag tells
    // whether the reference keyword is expected in the file.
    struct SavingRow
    {
        const char* name;
        std::string file;
        fs::path written;
        bool reference;
    };
    for (const SavingRow& row :
         {SavingRow{"output file", "", output, false},
          SavingRow{"new folders", named.string(), named.string() + ".txt", true}})
    {
        SCOPED_TRACE(row.name);
        // Clears what an earlier step may have left on the chart, so that a reference found in the
        // file was put there by this save.
        window->GetChart().SetKeyword("USED_REFERENCE", "");
        Send(VhSaveAs, 0, row.file, 0);
        ASSERT_TRUE(fs::exists(row.written));
        // Reads the file back as a new chart, so the keywords are those that were really written
        // and not those held by the window. The reference appears without its extension:
        // "FOGRA28L.ti3" is stored as "FOGRA28L".
        VhColorChart read(VhFileSpec(VhString(row.written.c_str())));
        EXPECT_EQ(VhTestStr(read.GetKeyword("USED_REFERENCE", "")),
                  row.reference ? "FOGRA28L" : "");
        EXPECT_EQ(VhTestStr(read.GetKeyword("USED_WEDGE", "")), "Media Wedge V2.2 - two lines");
        EXPECT_EQ(VhTestStr(read.GetKeyword("CREATED", "")), "2026-3-4 05:06:07");
        // The descriptor is the file name without folder and extension, so the two rows give
        // "strip" and "named".
        EXPECT_EQ(VhTestStr(read.GetKeyword("DESCRIPTOR", "")), row.written.stem().string());
        EXPECT_EQ(VhTestStr(read.GetKeyword("ORIGINATOR", "")),
                  "Zizad Uvoro Ruduvuda Vovu x.x 19086");
        EXPECT_EQ(VhTestStr(application.GetPreferences()->GetString("LastExportPath", "")),
                  row.written.parent_path().string() + "/");
    }
}

// The pipe: standard output gets the chart's IT8 text and nothing else; the wedge and reference
// keywords are set on the chart afterwards.
TEST_F(VhPrtrTestImportExportTest, TheMeasurementGoesToStandardOutputAsIT8)
{
    AddReference(kImportExportFogra28, "FOGRA28L.ti3");
    OpenWindow();
    Send(VhPrtrTestReference, 0);
    Send(VhPrtrTestWedge, VhWedgeMediaV2TwoLines);
    ImportExportAddLab(window);
    // The capture encloses the single call under test, because any other text printed in between
    // would end up in the output and break the checks for one clean IT8 text.
    testing::internal::CaptureStdout();
    window->WriteMeasurementToOutput();
    const std::string output = testing::internal::GetCapturedStdout();
    // One IT8 text, then a line end.
    EXPECT_EQ(output.find("BEGIN_DATA_FORMAT"), output.rfind("BEGIN_DATA_FORMAT"));
    // Steps back over the final line ends to the last real character. "END_DATA" is 8 characters
    // long, so it starts 7 before that position.
    const size_t last = output.find_last_not_of("\r\n");
    ASSERT_NE(last, std::string::npos);
    EXPECT_EQ(output.substr(last - 7, 8), "END_DATA");
    EXPECT_EQ(output.back(), '\n');
    // The keyword is set on the chart only after the text is written. It is therefore missing from
    // the output here and yet present in the window's chart further down.
    EXPECT_FALSE(VhTestContains(output, "USED_WEDGE"));
    // Here the chart is built from the text itself; the other tests pass a file specification.
    VhColorChart read{VhString(output.c_str())};
    EXPECT_EQ(read.GetData(VhColorClassCIE).GetCols(), 46);
    const std::vector<std::vector<double>> values =
        ImportExportLcmsValues(output, {"LAB_L", "LAB_A", "LAB_B"});
    ASSERT_EQ(values.size(), 46u);
    const VhMatrix lab = window->GetChart().GetData(VhColorClassCIE);
    for (int32_t j = 0; j < 46; ++j)
        EXPECT_NEAR(values[size_t(j)][0], lab(0, j), 0.005) << j;
    EXPECT_EQ(VhTestStr(window->GetChart().GetKeyword("USED_WEDGE", "")),
              "Media Wedge V2.2 - two lines");
    EXPECT_EQ(VhTestStr(window->GetChart().GetKeyword("USED_REFERENCE", "")), "FOGRA28L");
    // The default asked for is an empty text, so reading "-" shows that the keyword was really
    // set.
    EXPECT_EQ(VhTestStr(window->GetChart().GetKeyword("PRINT_CONDITIONS", "")), "-");
}
// Files of the V3 wedge's 72 patches select "Media Wedge V3" whatever their names, as IT8 and
// as CxF3; the window reports the import by what the file held.
TEST_F(VhPrtrTestImportExportTest, ImportedV3FilesSelectTheirWedge)
{
    UsePseudoDevice("Virtual Device");
    OpenWindow();
    // The predefined chart supplies the 72 device patches of the wedge; the import has to
    // recognise it by these, as the file names say nothing about it.
    const VhMatrix device = PrtrTestPredefined(19);
    ASSERT_EQ(device.GetCols(), 72);
    VhMatrix lab(3, 72, VhColorTypeLab);
    for (int32_t j = 0; j < 72; ++j)
    {
        lab(0, j) = 90 - 0.5 * device(3, j) - 0.1 * (device(0, j) + device(1, j));
        lab(1, j) = 0.4 * device(1, j) - 0.3 * device(0, j);
        lab(2, j) = 0.5 * device(2, j) - 0.2 * device(0, j);
    }
    // A file with Lab values counts as a measurement, one with device values alone as a chart
    // still to be measured. The status text and the number of measured columns follow from that.
    struct ImportedWedgeRow
    {
        const char* file;
        bool measured;
        const char* status;
    };
    Send(VhPrtrTestInfo, 1, "Job 7");
    for (const ImportedWedgeRow& row :
         {ImportedWedgeRow{"any name.txt", true, "Measurement imported"},
          ImportedWedgeRow{"other strip.cxf", true, "Measurement imported"},
          ImportedWedgeRow{"patches only.txt", false, "Imported chart for measurement"}})
    {
        SCOPED_TRACE(row.file);
        // Each pass goes back to another wedge first. Otherwise the choice left by the pass before
        // would satisfy the check even if the import selected nothing.
        Send(VhPrtrTestWedge, VhWedgeMediaV2OneLine);
        ASSERT_EQ(window->GetWedgeIndex(), VhWedgeMediaV2OneLine);
        const fs::path file = VhTestFolder() / row.file;
        // An empty matrix in place of the Lab values makes a chart that holds device patches only.
        VhColorChart chart(device, row.measured ? lab : VhMatrix(), nullptr);
        // The extension picks the writer here, so the same chart data reaches the import once as
        // CxF3 and otherwise as IT8.
        if (file.extension() == ".cxf")
            chart.WriteCxFFile(VhFileSpec(VhString(file.c_str())));
        else
            chart.WriteFile(VhFileSpec(VhString(file.c_str())));
        Send(VhOpen, 0, file.string());
        EXPECT_EQ(window->GetWedgeIndex(), VhWedgeMediaV3);
        EXPECT_EQ(VhTestStr(window->GetWedgeName(window->GetWedgeIndex())), "Media Wedge V3");
        EXPECT_EQ(window->GetChart().GetData(VhColorClassCIE).GetCols(), row.measured ? 72 : 0);
        // Several status messages may arrive during an import; the last one is what the user is
        // left with.
        const std::vector<VhUIRecorder::Message> status = ToWindow(VhMeasureWinShowStatus);
        ASSERT_FALSE(status.empty());
        EXPECT_EQ(status.back().text, row.status);
        // The measuring window only clears its warning line.
        for (const VhUIRecorder::Message& warning : ToWindow(VhMeasureWinShowWarning))
            EXPECT_EQ(warning.text, "");
        EXPECT_EQ(VhTestStr(application.GetPreferences()->GetString("LastImportPath", "")),
                  VhTestFolder().string() + "/");
        // The job fields and the instrument stay for the reports.
        EXPECT_EQ(VhTestStr(window->GetEvaluation().GetKeyword("Job", "-")), "Job 7");
        EXPECT_EQ(VhTestStr(window->GetEvaluation().GetKeyword("MeasurementDevice", "-")),
                  "Virtual Device");
        // Unlike the job field and the instrument, which were set before the import, this keyword
        // changes with each pass: it holds the name of the imported file without its folder.
        EXPECT_EQ(VhTestStr(window->GetEvaluation().GetKeyword("MeasurementData", "-")),
                  file.filename().string());
    }
    EndPseudoDevices();
}

// A file that cannot be read leaves a warning with the reader's text and the wedge chosen before;
// a syntax error reads "Wrong syntax".
TEST_F(VhPrtrTestImportExportTest, AFailedImportKeepsThePreviousWedge)
{
    UsePseudoDevice("Virtual Device");
    OpenWindow();
    const fs::path syntax = VhTestFolder() / "syntax.txt";
    // The format section names no field, but one set with one value follows, so the value belongs
    // to no column.
    VhWriteTestFile(syntax, "CGATS.17\nBEGIN_DATA_FORMAT\nEND_DATA_FORMAT\nNUMBER_OF_SETS 1\n"
                            "BEGIN_DATA\n1\nEND_DATA\n");
    // Called directly, the import throws; the VhOpen message further down turns the same error
    // into a warning in the window. Both ways are checked, since reports of failure depend on the
    // reader's text getting through.
    EXPECT_EQ(VhErrorCodeOf([&] { window->ImportMeasurement(VhString(syntax.c_str())); }),
              VhFormatErr);
    EXPECT_EQ(
        VhTestStr(
            VhErrorOf([&] { window->ImportMeasurement(VhString(syntax.c_str())); }).GetText()),
        "Wrong syntax");
    struct FailedImportRow
    {
        const char* name;
        fs::path file;
        std::string warning;
    };
    const fs::path missing = VhTestFolder() / "missing.txt";
    // The wording for a missing file is taken from the reader at run time, so the test fixes only
    // the frame around it and not the text itself.
    const std::string missingText =
        VhErrorOf([&] { VhColorChart chart(VhFileSpec(VhString(missing.c_str()))); }).GetText();
    for (const FailedImportRow& row :
         {FailedImportRow{"syntax", syntax, "Measurement import failed [Wrong syntax]"},
          FailedImportRow{"missing", missing, "Measurement import failed [" + missingText + "]"}})
    {
        SCOPED_TRACE(row.name);
        // Selected again in each pass, so the index found after the failed import is a choice made
        // before it and not a leftover of the previous row.
        Send(VhPrtrTestWedge, VhWedgeMediaV2OneLine);
        Send(VhOpen, 0, row.file.string());
        const std::vector<VhUIRecorder::Message> warnings = ToWindow(VhMeasureWinShowWarning);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0].text, row.warning);
        EXPECT_EQ(window->GetWedgeIndex(), VhWedgeMediaV2OneLine);
        // The index alone would not show a chart that was emptied or partly replaced, so the 46
        // patches of the one-line wedge are counted too.
        EXPECT_EQ(window->GetChart().GetData(VhColorClassDevice).GetCols(), 46);
    }
    EndPseudoDevices();
}
// Patch names: the strips follow the patch count, or the data window's row length when it lies
// between 1 and the patch count.
TEST(VhPrtrTestReport, PatchNamesFollowTheStrips)
{
    // The names pair a patch index, counted from 0, with the expected strip letter and place,
    // counted from 1.
    struct PatchNameRow
    {
        int32_t patches;
        int32_t rowLength;
        std::vector<std::pair<int32_t, const char*>> names;
    };
    // By the count alone there is one strip for 33 patches, two for 34 to 66 and three for 67 to
    // 72, and the integer quotient is the strip length. 35 patches give 35 / 2 = 17, so the
    // left-over index 34 becomes C1; 67 give 22 and index 66 becomes D1. A valid row length is the
    // number of strips instead: 72 / 4 = 18 puts index 18 at B1. The values -3 and 73 are out of
    // range and are ignored.
    for (const PatchNameRow& row : {PatchNameRow{33, 0, {{0, "A1"}, {32, "A33"}}},
                                    PatchNameRow{34, 0, {{16, "A17"}, {17, "B1"}, {33, "B17"}}},
                                    PatchNameRow{35, 0, {{16, "A17"}, {17, "B1"}, {34, "C1"}}},
                                    PatchNameRow{66, 0, {{32, "A33"}, {33, "B1"}}},
                                    PatchNameRow{67, 0, {{21, "A22"}, {22, "B1"}, {66, "D1"}}},
                                    PatchNameRow{72, 0, {{23, "A24"}, {24, "B1"}, {71, "C24"}}},
                                    PatchNameRow{72, -3, {{23, "A24"}, {71, "C24"}}},
                                    PatchNameRow{72, 4, {{17, "A18"}, {18, "B1"}, {71, "D18"}}},
                                    PatchNameRow{72, 72, {{0, "A1"}, {1, "B1"}, {25, "Z1"}}},
                                    PatchNameRow{72, 73, {{23, "A24"}, {71, "C24"}}}})
    {
        for (const auto& [patch, name] : row.names)
        {
            SCOPED_TRACE(std::to_string(row.patches) + " " + std::to_string(row.rowLength) + " " +
                         std::to_string(patch));
            EXPECT_EQ(VhTestStr(VhPrtrTestPatchName(patch, row.patches, row.rowLength)),
                      std::string(name));
        }
    }
}

// The media wedge report of the two-line wedge measured through the file device against the
// FOGRA29 reference: a PDF that qpdf accepts with the frame, the basics and the rows the method
// judges on page 1 and the patch table on page 2, opened once; the view gets valid HTML.
TEST_F(VhPrtrTestImportExportTest, TheMediaWedgeReportListsTheJudgedRows)
{
    AddReference(kPrtrTestFogra29, "FOGRA29L.ti3");
    MeasureTwoLineWedge();
    Send(VhPrtrTestReference, 0);
    int32_t opened = 0;
    // Replaces the start of a viewer by a counter that reports success with 0. The lambda refers
    // to a local variable, so the previous function has to be restored before the test returns.
    const VhSystem::LaunchFunction previousLaunch =
        VhSystem::SetLaunchFunction([&](const std::vector<std::string>&) { return ++opened, 0; });
    // Method 0 judges neither the tone of the primaries nor the composite grey; method 1 judges
    // both. The absent names catch rows that are printed although the method does not use them.
    struct MediaReportRow
    {
        int32_t method;
        std::vector<std::string> rows;
        std::vector<std::string> absent;
    };
    for (const MediaReportRow& row :
         {MediaReportRow{0,
                         {"Paper", "Average", "Maximum", "Primaries Solid"},
                         {"Primaries Solid (Tone)", "Composite Gray Avg"}},
          MediaReportRow{1,
                         {"Paper", "Average", "Maximum", "Primaries Solid",
                          "Primaries Solid (Tone)", "Composite Gray Avg"},
                         {"Composite Gray Max"}}})
    {
        SCOPED_TRACE(row.method);
        Send(VhPrtrTestMethod, row.method);
        const fs::path pdf = VhTestFolder() / ("report" + std::to_string(row.method) + ".pdf");
        // The counter starts afresh for each report, so that the check demands exactly one opening
        // per saved file.
        opened = 0;
        const auto [page1, page2] = SaveReportPages(1, pdf);
        EXPECT_EQ(opened, 1);
        for (const std::string& text :
             {std::string("Media Wedge Analysis Report"), std::string("Page 1"),
              std::string("Report-Version:"), std::string("v1.5"), std::string("2026-3-4 05:06:07"),
              std::string("OK"), std::string(row.method == 0 ? "ISO 12647-2" : "ISO 12647-7"),
              std::string("FOGRA29")})
            EXPECT_TRUE(VhTestContains(page1, text)) << text << "\n" << page1;
        // Blanks or a line start around the name keep it from matching inside a longer word. This
        // works because the page was extracted with its layout kept.
        for (const std::string& name : row.rows)
            EXPECT_TRUE(VhTestContains(page1, "\n" + name + " ") ||
                        VhTestContains(page1, " " + name + " "))
                << name << "\n"
                << page1;
        for (const std::string& name : row.absent)
            EXPECT_FALSE(VhTestContains(page1, name)) << name;
        // A1 and B23 are the first and the last patch of the two lines of 23, so the patch table
        // must be complete on this page.
        for (const char* text : {"Page 2", "Measurement Data", "A1", "B23"})
            EXPECT_TRUE(VhTestContains(page2, text)) << text << "\n" << page2;
    }
    // The proof certification is no media wedge method: no file, nothing opened.
    Send(VhPrtrTestMethod, 2);
    const fs::path refused = VhTestFolder() / "refused.pdf";
    // The file request would be answered with a usable path. If no file appears, that is due to
    // the refused method and not to a declined request.
    opened = 0;
    AnswerFileRequest(1, refused, 0);
    EXPECT_EQ(VhErrorCodeOf([&] { Send(VhPrtrTestSaveReport, 1); }), VhArgErr);
    ui.answer = nullptr;
    EXPECT_FALSE(fs::exists(refused));
    EXPECT_EQ(opened, 0);
    VhSystem::SetLaunchFunction(previousLaunch);

    // The view: the same report as HTML, twice around the summary.
    Send(VhPrtrTestMethod, 0);
    ui.messages.clear();
    window->ShowReport();
    const std::vector<VhUIRecorder::Message> reports = ToWindow(VhPrtrTestReport);
    // The two messages differ in value1 only, 0 for the first and 1 for the second, and carry the
    // same text.
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].value1, 0);
    EXPECT_EQ(reports[1].value1, 1);
    EXPECT_EQ(reports[0].text, reports[1].text);
    EXPECT_FALSE(SummaryLines().empty());
    const fs::path html = VhTestFolder() / "view.html";
    VhWriteTestFile(html, reports[0].text);
    // With --noout xmllint prints nothing but its complaints, so an empty output is required
    // besides status 0.
    const VhCommandResult lint = VhRunCommand("xmllint --html --noout " + VhQuoted(html), true);
    EXPECT_EQ(lint.status, 0);
    EXPECT_EQ(lint.output, "");
    EXPECT_TRUE(VhTestContains(reports[0].text, "Report-Version:"));
}
// The media wedge report's cells through a recording writer: the summary rounds before it
// judges, the difference cells get the grey of their difference, the chart bars their length.
TEST_F(VhPrtrTestImportExportTest, MediaWedgeCellsAndBarsFollowTheirValues)
{
    EvaluateReferenceStrip();
    window->Evaluate();
    const VhMatrix aims = window->GetReferenceValues();
    ASSERT_EQ(aims.GetCols(), 8);
    // The measured values start as exact copies of the aims, so each difference is 0 except where
    // a patch is shifted on purpose. Changing L alone makes the DeltaE 76 equal to the shift.
    VhMatrix lab(3, 8, VhColorTypeLab);
    for (int32_t j = 0; j < 8; ++j)
        lab.SetColumn(j, VhConvertColor(VhColorTypeLab, aims.GetColumn(j)));
    // Paper 30 darker, the next patch 3.3 lighter: DeltaE 76 of exactly those.
    lab(0, 0) -= 30;
    lab(0, 1) += 3.3;
    window->GetChart().AddData(lab, true);
    window->Evaluate();
    VhObjectPtr<ImportExportReportRecorder> recorder(new ImportExportReportRecorder(), true);
    window->WriteMediaWedgeReport(*recorder);
    // The difference cells: the last of every patch row of five.
    struct DifferenceCellRow
    {
        int32_t patch;
        const char* text;
        double grey;
    };
    // The patch table is the last thing with cells in this report, so its 8 rows of 5 cells are
    // counted from the end. The difference of patch 1 is then at tableStart + 9.
    const size_t tableStart = recorder->cells.size() - 8 * 5;
    // Both greys fit 255 - 10 * difference, held at 0: a difference of 3.3 gives 222, and 30 would
    // give -45 and becomes black.
    for (const DifferenceCellRow& row :
         {DifferenceCellRow{0, " 30.00", 0}, DifferenceCellRow{1, "  3.30", 222}})
    {
        SCOPED_TRACE(row.patch);
        const ImportExportReportRecorder::Cell& cell =
            recorder->cells[tableStart + size_t(row.patch) * 5 + 4];
        EXPECT_EQ(cell.text, row.text);
        // An empty colour means that the report leaves the choice of a readable text colour to the
        // writer.
        EXPECT_EQ(cell.textColor.GetSize(), 0);
        ASSERT_EQ(cell.cellColor.GetSize(), 3);
        for (int32_t k = 0; k < 3; ++k)
            EXPECT_NEAR(cell.cellColor[k], row.grey, 1e-9);
        EXPECT_EQ(recorder->cells[tableStart + size_t(row.patch) * 5].text,
                  row.patch == 0 ? "A1" : "A2");
    }
    // The summary's paper row: over its tolerance in orange-red, NOT OK.
    const VhEvaluateColors& evaluation = window->GetEvaluation();
    ASSERT_GT(evaluation.GetResult(VhEvaluateColors::RowPaper),
              evaluation.GetTolerance(VhEvaluateColors::RowPaper));
    // The summary comes first and has a value cell and a verdict cell for each row, so index 1 is
    // the verdict of the paper row.
    EXPECT_EQ(recorder->cells[1].text, "NOT OK");
    VhString paperColor;
    recorder->cells[1].textColor.Format(paperColor, "%.0f", " ");
    EXPECT_EQ(VhTestStr(paperColor), "255 82 0");
    // A bar per evaluated row, half its ratio long, orange-red from the tolerance tick on.
    std::vector<double> ends;
    // A negative tolerance marks a row that the method does not judge and that gets no bar. A
    // ratio of 1 ends at 101 + 104 = 205, and from a ratio of 2 on the bar stays at its full 208.
    for (int32_t row = 0; row <= 10; ++row)
        if (evaluation.GetTolerance(row) >= 0)
            ends.push_back(101 + 208 * std::clamp(evaluation.GetRatio(row) * 0.5, 0.0, 1.0));
    ASSERT_EQ(recorder->bars.size(), ends.size());
    for (size_t i = 0; i < ends.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NEAR(recorder->bars[i].first, ends[i], 1e-9);
        // Exactly at the tolerance the length is 104 and the bar is already orange-red; only
        // shorter bars are green.
        EXPECT_EQ(recorder->bars[i].second,
                  ends[i] - 101 < 104 ? "RGB 110 170 36" : "RGB 255 82 0");
    }
}
// The verdict: any row over its tolerance fails; the proof certification grades passing strips
// by the whole percent of patches within its difference, the other methods certify them.
TEST(VhPrtrTestReport, TheVerdictFollowsTheRatiosAndTheScore)
{
    struct VerdictRow
    {
        int32_t method;
        double worst;
        double passed;
        const char* icon;
        const char* key;
        const char* scoreColor;
    };
    // A worst ratio of exactly 1 still passes, 1.01 does not, and -1 counts as passing. For method
    // 2 the percentage is cut before grading: 92.9 counts as 92 and is only acceptable, where
    // rounding to 93 would certify it. In the same way 85.99 counts as 85 and fails.
    for (const VerdictRow& row :
         {VerdictRow{0, 1.0, 0.5, "ok.tif", "PrintIsCertified", "RGB 192 0 0"},
          VerdictRow{0, 1.01, 1.0, "notok.tif", "PrintNotCertified", "RGB 0 121 38"},
          VerdictRow{0, -1, 1.0, "ok.tif", "PrintIsCertified", "RGB 0 121 38"},
          VerdictRow{1, 0.9, 0.2, "ok.tif", "ProofIsCertified", "RGB 192 0 0"},
          VerdictRow{1, 1.2, 1.0, "notok.tif", "ProofNotCertified", "RGB 0 121 38"},
          VerdictRow{2, 0.5, 0.93, "ok.tif", "ProofIsBrelCertified", "RGB 0 121 38"},
          VerdictRow{2, 0.5, 0.929, "acceptable.tif", "ProofIsAcceptable", "RGB 255 126 0"},
          VerdictRow{2, 0.5, 0.86, "acceptable.tif", "ProofIsAcceptable", "RGB 255 126 0"},
          VerdictRow{2, 0.5, 0.8599, "notok.tif", "ProofNotCertified", "RGB 192 0 0"},
          VerdictRow{2, 1.5, 1.0, "notok.tif", "ProofNotCertified", "RGB 0 121 38"}})
    {
        SCOPED_TRACE(std::to_string(row.method) + " " + std::to_string(row.worst) + " " +
                     std::to_string(row.passed));
        const VhPrtrTestVerdict verdict =
            VhPrtrTestDecideVerdict(row.method, row.worst, row.passed);
        EXPECT_STREQ(verdict.icon, row.icon);
        EXPECT_STREQ(verdict.key, row.key);
        // The score colour depends on the percentage alone and can differ from the verdict: a
        // strip with one row over its tolerance fails and still shows a green 100 %.
        EXPECT_STREQ(VhPrtrTestScoreColor(100 * row.passed), row.scoreColor);
    }
    // The icons ship with the program, 48 x 48 pixels each.
    for (const char* icon : {"ok.tif", "acceptable.tif", "notok.tif"})
    {
        SCOPED_TRACE(icon);
        const fs::path file =
            fs::path(VH_TEST_DATA_DIR) / ".." / ".." / "data" / "Resources" / icon;
        ASSERT_TRUE(fs::exists(file));
        const std::string info = VhRunCommand("tiffinfo " + VhQuoted(file)).output;
        EXPECT_TRUE(VhTestContains(info, "Image Width: 48 Image Length: 48")) << info;
    }
}
// With polarisation factors in use the certification summary's device line names them, after
// the device information when there is one; the media wedge summary does not.
TEST_F(VhPrtrTestImportExportTest, TheDeviceLineNamesPolarisationFactors)
{
    const fs::path strings = VhTestFolder() / "SummaryStrings-UTF8.txt";
    VhDataBase table;
    // The key contains the instrument name, which is why SetInstrumentName is given "eye-one"
    // below. Two of the eight factors differ from 1.
    table.SetString("PolFactor-eye-one/eng", "0.9 1 1 1 1.1 1 1 1");
    VhWriteTestFile(strings, VhTestStr(table.ToText()));
    // The language object is shared by the whole program. Deleting it makes the next access build
    // a new one, which then loads the strings of this test.
    VhLanguage::DeleteInstance();
    VhLanguage::GetInstance()->SetLanguage(0);
    VhLanguage::GetInstance()->LoadStringDB(strings.c_str(), true);
    EvaluateReferenceStrip();
    ImportExportAddSpectra(window);
    window->Evaluate();
    window->SetInstrumentName("eye-one");
    ASSERT_TRUE(window->UsesPolarisationFactors());
    window->GetEvaluation().SetKeyword("MeasurementDevice", "i1");
    struct PolarisedDeviceRow
    {
        const char* info;
        const char* line;
    };
    // Without device information the brackets hold only the note; with it, the information comes
    // first and a comma separates the two.
    for (const PolarisedDeviceRow& row :
         {PolarisedDeviceRow{"", "MeasurementDevice\ti1 (Polarisationfactor was used!)"},
          PolarisedDeviceRow{"M2", "MeasurementDevice\ti1 (M2, Polarisationfactor was used!)"}})
    {
        SCOPED_TRACE(row.info);
        window->GetEvaluation().SetKeyword("MeasurementDeviceInfo", row.info);
        ui.messages.clear();
        window->SendCertificationSummary();
        std::vector<VhUIRecorder::Message> lines = SummaryLines();
        ASSERT_GT(lines.size(), 9u);
        EXPECT_EQ(lines[9].text, row.line);
        ui.messages.clear();
        window->SendMediaWedgeSummary();
        lines = SummaryLines();
        ASSERT_GT(lines.size(), 8u);
        EXPECT_EQ(lines[8].text, "MeasurementDevice\ti1");
    }
    // The window is released first and the shared language object after it, so that no later test
    // finds the strings loaded here. The pointer is cleared because the window must not be used or
    // released again.
    window->Release();
    window = nullptr;
    VhLanguage::DeleteInstance();
}
// The certification report of the two-line wedge measured through the file device against the
// FOGRA29 reference, methods 0 to 2: a PDF that qpdf accepts, the frame on both pages, the basics,
// the rows the method judges, the verdict with its icon; the view's HTML has no verdict.
TEST_F(VhPrtrTestImportExportTest, TheCertificationReportJudgesTheStrip)
{
    AddReference(kPrtrTestFogra29, "FOGRA29L.ti3");
    MeasureTwoLineWedge();
    // The verdict icons are TIFF files, so the TIFF module has to be registered before the first
    // report is written.
    VhPixMapTiffRegister(VhModuleMgrRegisterCallback);
    Send(VhPrtrTestReference, 0);
    int32_t opened = 0;
    const VhSystem::LaunchFunction previousLaunch =
        VhSystem::SetLaunchFunction([&](const std::vector<std::string>&) { return ++opened, 0; });
    struct CertificationRow
    {
        int32_t method;
        std::vector<std::string> rows;
        std::vector<std::string> absent;
    };
    // Method 2 judges other rows than methods 0 and 1: gradients, secondary and tertiary colours
    // and the grey maximum in place of the average.
    for (const CertificationRow& row :
         {CertificationRow{0,
                           {"Paper", "Average", "Maximum", "Primaries Solid"},
                           {"Secondary Colors", "Composite Gray Max"}},
          CertificationRow{1, {"Paper", "Average", "Maximum", "Primaries Solid"}, {}},
          CertificationRow{2,
                           {"Paper", "Primaries Gradient", "Secondary Colors", "Tertiary Colors",
                            "Composite Gray Max"},
                           {"Average"}}})
    {
        SCOPED_TRACE(row.method);
        Send(VhPrtrTestMethod, row.method);
        const fs::path pdf = VhTestFolder() / ("cert" + std::to_string(row.method) + ".pdf");
        opened = 0;
        const auto [page1, page2] = SaveReportPages(0, pdf);
        EXPECT_EQ(opened, 1);
        for (const char* text : {"Zomta Analysis Report", "Page 1", "Report-Version:", "v1.5",
                                 "2026-3-4 05:06:07", "BREL-Score", " %"})
            EXPECT_TRUE(VhTestContains(page1, text)) << text << "\n" << page1;
        EXPECT_TRUE(VhTestContains(page1, "OK")) << page1;
        // The test does not fix the verdict, since that depends on the measured data; it requires
        // that one of the known verdict texts is printed.
        EXPECT_TRUE(VhTestContains(page1, "accepted!") || VhTestContains(page1, "certified!") ||
                    VhTestContains(page1, "acceptable!"))
            << page1;
        for (const std::string& name : row.rows)
            EXPECT_TRUE(VhTestContains(page1, name)) << name << "\n" << page1;
        // Absent rows are searched only between the results heading and the score, because the
        // same words may stand elsewhere on the page. The heading is asserted first, as its
        // position is the start of the cut.
        const size_t results = page1.find("Evaluation Results");
        ASSERT_NE(results, std::string::npos) << page1;
        for (const std::string& name : row.absent)
            EXPECT_FALSE(
                VhTestContains(page1.substr(results, page1.find("BREL-Score") - results), name))
                << name;
        EXPECT_TRUE(VhTestContains(page2, "Zomta Analysis Report")) << page2;
        EXPECT_TRUE(VhTestContains(page2, "Page 2")) << page2;
        // The list gives width and height of each embedded image, so a 48 by 48 entry shows that
        // the icon is really in the PDF.
        const std::string images = VhRunCommand("pdfimages -list " + VhQuoted(pdf)).output;
        EXPECT_TRUE(VhTestContains(images, "   48    48 ")) << images;
    }
    VhSystem::SetLaunchFunction(previousLaunch);

    // The loop ends with method 2, so the view is set back to method 0 before its messages are
    // recorded.
    Send(VhPrtrTestMethod, 0);
    ui.messages.clear();
    window->ShowReport();
    const std::vector<VhUIRecorder::Message> reports = ToWindow(VhPrtrTestReport);
    ASSERT_EQ(reports.size(), 2u);
    const std::string& html = reports[0].text;
    EXPECT_TRUE(VhTestContains(html, "Report-Version:"));
    EXPECT_TRUE(VhTestContains(html, "Paper"));
    EXPECT_FALSE(VhTestContains(html, "certified!"));
    EXPECT_FALSE(VhTestContains(html, "accepted!"));
    EXPECT_FALSE(VhTestContains(html, "<img"));
    const fs::path file = VhTestFolder() / "cert.html";
    VhWriteTestFile(file, html);
    const VhCommandResult lint = VhRunCommand("xmllint --html --noout " + VhQuoted(file), true);
    EXPECT_EQ(lint.status, 0);
    EXPECT_EQ(lint.output, "");
    // The summary follows the report: its first line is the certification title.
    const std::vector<VhUIRecorder::Message> lines = SummaryLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].text, "ReportTitle\tZomta Analysis Report");
}
// A largest difference 0.004 over its tolerance: the media wedge report rounds it onto the limit
// and passes it, the certification report moves it off the limit and fails it.
TEST_F(VhPrtrTestImportExportTest, TheTwoReportsRoundAtTheLimitInTheirOwnOrder)
{
    EvaluateReferenceStrip();
    window->Evaluate();
    const VhMatrix aims = window->GetReferenceValues();
    // Read once before the loop, since the shifts below are measured from this limit and the
    // method does not change.
    const double tolerance = window->GetEvaluation().GetTolerance(VhEvaluateColors::RowMaximum);
    struct LimitRoundingRow
    {
        double over;
        double media;
        const char* mediaVerdict;
        double certification;
        const char* certificationVerdict;
    };
    // With 0.004 over, the media wedge report shows the tolerance itself and "OK", while the
    // certification report shows 0.01 more and "NOT OK". With 0.004 under, both show the tolerance
    // and pass, so only values just above the limit are moved away from it.
    for (const LimitRoundingRow& row : {LimitRoundingRow{0.004, 0, "OK", 0.01, "NOT OK"},
                                        LimitRoundingRow{-0.004, 0, "OK", 0, "OK"}})
    {
        SCOPED_TRACE(row.over);
        VhMatrix lab(3, 8, VhColorTypeLab);
        for (int32_t j = 0; j < 8; ++j)
            lab.SetColumn(j, VhConvertColor(VhColorTypeLab, aims.GetColumn(j)));
        // Only patch 4 leaves its aim, so its shift in L is the largest difference of the strip.
        // Patch 0 is left alone because it is the paper, which has a row of its own.
        lab(0, 4) -= tolerance + row.over;
        window->GetChart().AddData(lab, true);
        window->Evaluate();
        ASSERT_TRUE(window->GetEvaluation().Evaluate());
        // Makes sure that the evaluation really sees the intended distance from the limit; without
        // that the rounding checks below would prove nothing.
        ASSERT_NEAR(window->GetEvaluation().GetResult(VhEvaluateColors::RowMaximum),
                    tolerance + row.over, 1e-6);
        VhObjectPtr<ImportExportReportRecorder> media(new ImportExportReportRecorder(), true);
        window->WriteMediaWedgeReport(*media);
        // Cells come in pairs of value and verdict for paper, average and maximum, so the maximum
        // is at 4 and 5. The certification results use the same layout.
        EXPECT_EQ(media->cells[4].text,
                  VhTestStr(VhString::Format("% 5.2f", tolerance + row.media)));
        EXPECT_EQ(media->cells[5].text, row.mediaVerdict);
        VhObjectPtr<ImportExportReportRecorder> certification(new ImportExportReportRecorder(),
                                                              true);
        window->WriteCertificationResults(*certification, true);
        EXPECT_EQ(certification->cells[4].text,
                  VhTestStr(VhString::Format("% 5.2f", tolerance + row.certification)));
        EXPECT_EQ(certification->cells[5].text, row.certificationVerdict);
    }
}
// A strip evaluated without a complete measuring window gets the note and no verdict, in the
// certification report as in the media wedge report.
TEST_F(VhPrtrTestImportExportTest, AnIncompleteStripGetsTheNoteAndNoVerdict)
{
    EvaluateReferenceStrip();
    window->Evaluate();
    ASSERT_TRUE(window->GetEvaluation().Evaluate());
    // The strip itself evaluates without trouble; the absent measuring window alone is what makes
    // the report treat it as incomplete.
    ASSERT_EQ(window->GetMeasWindow(), nullptr);
    VhObjectPtr<ImportExportReportRecorder> certification(new ImportExportReportRecorder(), true);
    window->WriteCertificationReport(*certification);
    EXPECT_TRUE(certification->images.empty());
    EXPECT_TRUE(certification->cells.empty());
    const fs::path pdf = VhTestFolder() / "incomplete.pdf";
    // The recorder passed its calls on to the PDF writer, so it can be saved and the note checked
    // as page text, which the recorded cells and images would not show.
    certification->Save(VhFileSpec(VhString(pdf.c_str())));
    const std::string text = VhRunCommand("pdftotext -layout " + VhQuoted(pdf) + " -").output;
    EXPECT_TRUE(VhTestContains(text, "Note: Incomplete data for evaluation.")) << text;
    EXPECT_FALSE(VhTestContains(text, "certified!")) << text;
    EXPECT_FALSE(VhTestContains(text, "accepted!")) << text;
    EXPECT_FALSE(VhTestContains(text, "Evaluation Results")) << text;
}
// The bars end where their fraction of 208 points puts them: the certification chart's at the
// orange-red boundary for a row at its tolerance, the media wedge chart's at 153 for half of it;
// a strip within every difference scores 100 % and gets a score bar of no length.
TEST_F(VhPrtrTestImportExportTest, ChartBarsEndWhereTheirRatiosPutThem)
{
    EvaluateReferenceStrip();
    window->Evaluate();
    const VhMatrix aims = window->GetReferenceValues();
    const double paperTolerance = window->GetEvaluation().GetTolerance(VhEvaluateColors::RowPaper);
    ASSERT_GT(paperTolerance, 0);
    struct ChartBarRow
    {
        const char* name;
        double paperRatio;
        double certificationEnd;
        double mediaEnd;
        const char* mediaColor;
    };
    // The certification chart gives the tolerance two thirds of its 208 points: 111 + 138.667 =
    // 249.667, and half of the tolerance ends at 111 + 69.333 = 180.333. The media wedge chart
    // gives it one half: 101 + 104 = 205 and 101 + 52 = 153.
    for (const ChartBarRow& row :
         {ChartBarRow{"at the tolerance", 1, 249.667, 205, "RGB 255 82 0"},
          ChartBarRow{"at half the tolerance", 0.5, 180.333, 153, "RGB 110 170 36"}})
    {
        SCOPED_TRACE(row.name);
        VhMatrix lab(3, 8, VhColorTypeLab);
        for (int32_t j = 0; j < 8; ++j)
            lab.SetColumn(j, VhConvertColor(VhColorTypeLab, aims.GetColumn(j)));
        // Darkens the paper by the wanted share of its tolerance; the other patches stay on their
        // aims, so the first bar belongs to a known ratio.
        lab(0, 0) -= row.paperRatio * paperTolerance;
        window->GetChart().AddData(lab, true);
        window->Evaluate();
        ASSERT_TRUE(window->GetEvaluation().Evaluate());
        ASSERT_NEAR(window->GetEvaluation().GetRatio(VhEvaluateColors::RowPaper), row.paperRatio,
                    1e-9);
        VhObjectPtr<ImportExportReportRecorder> certification(new ImportExportReportRecorder(),
                                                              true);
        certification->Begin();
        window->WriteCertificationChart(*certification);
        ASSERT_GE(certification->bars.size(), 2u);
        // The expected ends are written with three decimals, so the margin is 1e-3 here, while the
        // media wedge ends are exact and get 1e-9.
        EXPECT_NEAR(certification->bars.front().first, row.certificationEnd, 1e-3);
        EXPECT_EQ(certification->bars.front().second, "RGB 110 170 36");
        VhObjectPtr<ImportExportReportRecorder> media(new ImportExportReportRecorder(), true);
        window->WriteMediaWedgeReport(*media);
        ASSERT_FALSE(media->bars.empty());
        EXPECT_NEAR(media->bars.front().first, row.mediaEnd, 1e-9);
        EXPECT_EQ(media->bars.front().second, row.mediaColor);
    }
    // Every patch on its aim: 100 % and a score bar, the last, that ends where it starts.
    window->GetChart().AddData(VhConvertColorMatrix(VhColorTypeLab, window->GetReferenceValues()),
                               true);
    window->Evaluate();
    ASSERT_TRUE(window->GetEvaluation().Evaluate());
    ASSERT_DOUBLE_EQ(window->GetEvaluation().GetRatio(VhEvaluateColors::RowPassed), 1);
    VhObjectPtr<ImportExportReportRecorder> perfect(new ImportExportReportRecorder(), true);
    perfect->Begin();
    window->WriteCertificationChart(*perfect);
    ASSERT_FALSE(perfect->bars.empty());
    // Bars store their right end, and this chart starts its bars at 111, so an end of 111 means a
    // width of 0.
    EXPECT_DOUBLE_EQ(perfect->bars.back().first, 111);
}
// The patch tables' difference cells: paper over its tolerance is red in the certification
// table's deltaE column only; unmarked cells get black text on light grey and white on black.
TEST_F(VhPrtrTestImportExportTest, DifferenceCellsGetReadableAndMarkedText)
{
    EvaluateReferenceStrip();
    window->Evaluate();
    const VhMatrix aims = window->GetReferenceValues();
    VhMatrix lab(3, 8, VhColorTypeLab);
    for (int32_t j = 0; j < 8; ++j)
        lab.SetColumn(j, VhConvertColor(VhColorTypeLab, aims.GetColumn(j)));
    // Paper gets a difference far above its tolerance and the next patch a small one, which gives
    // a marked cell and an unmarked cell in the same table.
    lab(0, 0) -= 30;
    lab(0, 1) += 3.3;
    window->GetChart().AddData(lab, true);
    window->Evaluate();
    ASSERT_TRUE(window->GetEvaluation().Evaluate());
    ASSERT_GT(window->GetEvaluation().GetResult(VhEvaluateColors::RowPaper),
              window->GetEvaluation().GetTolerance(VhEvaluateColors::RowPaper));
    VhObjectPtr<ImportExportReportRecorder> recorder(new ImportExportReportRecorder(), true);
    recorder->Begin();
    window->WriteCertificationPatchTable(*recorder, true);
    // This table is written on its own, so its cells start at index 0. A row has six cells, with
    // deltaE at 4 and a further difference at 5, so the second patch's deltaE is at 6 + 4.
    ASSERT_EQ(recorder->cells.size(), 8u * 6);
    VhString deltaEColor;
    recorder->cells[4].textColor.Format(deltaEColor, "%.0f", " ");
    EXPECT_EQ(recorder->cells[4].text, " 30.00");
    EXPECT_EQ(VhTestStr(deltaEColor), "192 0 0");
    EXPECT_EQ(recorder->cells[5].textColor.GetSize(), 0);
    EXPECT_EQ(recorder->cells[6 + 4].text, "  3.30");

    // The media wedge table marks nothing: the writer picks the text colour by the grey.
    VhObjectPtr<VhHTMLWriter> html(new VhHTMLWriter(), true);
    window->WriteMediaWedgeReport(*html);
    const std::string text = VhTestStr(html->GetText());
    struct ReadableCellRow
    {
        const char* value;
        const char* background;
        const char* textColor;
    };
    for (const ReadableCellRow& row : {ReadableCellRow{"30.00", "000000", "ffffff"},
                                       ReadableCellRow{"3.30", "dedede", "000000"}})
    {
        SCOPED_TRACE(row.value);
        // The patch table comes last.
        const size_t value = text.rfind(row.value);
        ASSERT_NE(value, std::string::npos) << text;
        // Searching backwards from the value finds the nearest background before it, that of its
        // own cell. The offset 10 skips the searched text up to the colour digits, and "dedede" is
        // the grey 222 in hexadecimal.
        const size_t cell = text.rfind("bgcolor=\"#", value);
        ASSERT_NE(cell, std::string::npos);
        EXPECT_EQ(text.substr(cell + 10, 6), row.background) << text.substr(cell, value - cell);
        const size_t color = text.rfind("color:#", value);
        ASSERT_NE(color, std::string::npos);
        // The text colour must stand after the background found above; otherwise it would belong
        // to an earlier cell.
        EXPECT_GT(color, cell);
        EXPECT_EQ(text.substr(color + 7, 6), row.textColor) << text.substr(cell, value - cell);
    }
}
} // namespace
