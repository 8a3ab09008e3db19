/*
 * Tests the report writer by producing reports and reading them back with outside tools: text,
 * pictures, outline and validity from the command line, and bars, squares and cell greys from
 * rendered pixels. One group drives the writer directly with literal strings and matrices, so
 * expected lengths and colours can be worked out by hand. The other group prepares a model, saves
 * a profile or link, asks for a report by message and compares the printed numbers with LittleCMS
 * predictions. The PDF filters and JPEG reader must be installed before a report is written, which
 * both fixtures do in SetUp. Launches of a viewer are intercepted wherever a report is requested
 * by message.
 */
#include "VhReprofilerReport.h"

#include "VhReprofilerTestFixtures.h"

#include "PDFFilterFactory.h"
#include "VhPixMapJpeg.h"

#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhModuleMgr.h"
#include "VhSystem.h"
#include "VhToneValueCurves.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cerrno>
#include <numeric>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{
// Runs an outside tool and expects exit status 0. The expectation is non-fatal, so a failing tool
// is recorded with its command and output, and the caller goes on with whatever text came back.
std::string ReportToolOutput(const std::string& command)
{
    const VhCommandResult result = VhRunCommand(command, true);
    EXPECT_EQ(result.status, 0) << command << "\n" << result.output;
    return result.output;
}

// The pages of pdftotext -layout, split at the form feeds.
std::vector<std::string> ReportPages(const fs::path& pdf)
{
    // The tool ends a page with a form feed, so "A\fB\f" gives the two pages A and B. A last piece
    // of nothing but spaces and newlines is dropped, so that the page counts in the tests hold.
    std::vector<std::string> pages;
    std::istringstream text(ReportToolOutput("pdftotext -layout " + VhQuoted(pdf) + " -"));
    for (std::string page; std::getline(text, page, '\f');)
        pages.push_back(page);
    if (!pages.empty() && pages.back().find_first_not_of(" \n") == std::string::npos)
        pages.pop_back();
    return pages;
}

// The first line of a page after its header line (and the separator's empty lines).
std::string ReportFirstBodyLine(const std::string& page)
{
    std::istringstream lines(page);
    std::string line;
    // One header line is skipped at most. A second line containing "Page " would be returned as
    // body text, and a page holding just its header gives an empty string.
    bool header = false;
    while (std::getline(lines, line))
    {
        if (line.find_first_not_of(' ') == std::string::npos) continue;
        if (!header && line.find("Page ") != std::string::npos)
        {
            header = true;
            continue;
        }
        return line.substr(line.find_first_not_of(' '));
    }
    return "";
}

// One page rendered at 72 dpi, so that a point is a pixel.
struct ReportRendering
{
    // Pixels are stored row by row from the top left, three bytes each, so y runs downward here
    // while it runs upward in the report's graphics. With a width of 595, the pixel (2, 1) starts
    // at byte (595 + 2) * 3 = 1791.
    int32_t width = 0, height = 0;
    std::string pixels;
    std::array<int, 3> At(int32_t x, int32_t y) const
    {
        // The product is formed in size_t, and x and y must lie inside the page, as in the loops
        // below. Reading through uint8_t matters because char may be signed: a byte of 255 would
        // otherwise compare as -1.
        const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
        return {uint8_t(pixels[i]), uint8_t(pixels[i + 1]), uint8_t(pixels[i + 2])};
    }
    // The tolerance applies to each channel separately and includes its end: with a tolerance of
    // 2, a red of 108 still matches 110 and 107 does not.
    bool Is(int32_t x, int32_t y, int r, int g, int b, int tolerance) const
    {
        const std::array<int, 3> c = At(x, y);
        return std::abs(c[0] - r) <= tolerance && std::abs(c[1] - g) <= tolerance &&
               std::abs(c[2] - b) <= tolerance;
    }
};

// Pages count from 1. The picture is written beside the PDF under a name built from the page
// number alone, so rendering the same page of another PDF in that folder replaces it.
ReportRendering RenderReportPage(const fs::path& pdf, int page)
{
    const fs::path base = pdf.parent_path() / ("page" + std::to_string(page));
    // With -singlefile the tool adds no page digits of its own to the name, so the picture is
    // found at exactly base plus ".ppm".
    ReportToolOutput("pdftoppm -r 72 -f " + std::to_string(page) + " -l " + std::to_string(page) +
                     " -singlefile " + VhQuoted(pdf) + " " + VhQuoted(base));
    const std::string image = VhReadTestFile(base.string() + ".ppm");
    std::istringstream header(image);
    std::string magic;
    int maximum = 0;
    ReportRendering out;
    // Formatted reading serves for the text header alone. It stops right after the maximum, where
    // the format has one whitespace byte before the binary data, hence the + 1 below. Skipping
    // whitespace in general would swallow pixel bytes that happen to equal a space or newline.
    header >> magic >> out.width >> out.height >> maximum;
    EXPECT_EQ(magic, "P6");
    out.pixels = image.substr(size_t(header.tellg()) + 1);
    EXPECT_EQ(out.pixels.size(), size_t(out.width) * size_t(out.height) * 3);
    return out;
}

// The centres of the 6 x 6 squares of a colour, top to bottom.
std::vector<std::pair<double, double>> ReportSquares(const ReportRendering& page, int r, int g,
                                                     int b)
{
    // The scan goes row by row, so the first unseen match is a square's top left pixel. It grows
    // right along its top row and down along its left column, and the resulting box is marked so
    // that it is found once. Callers index the result and depend on its order, by top row and then
    // by left column. The tolerance of 40 lets slightly blended edge pixels count.
    std::vector<std::pair<double, double>> centres;
    std::vector<bool> seen(size_t(page.width) * size_t(page.height));
    for (int32_t y = 0; y < page.height; ++y)
        for (int32_t x = 0; x < page.width; ++x)
        {
            if (seen[size_t(y * page.width + x)] || !page.Is(x, y, r, g, b, 40)) continue;
            int32_t x1 = x, y1 = y;
            while (x1 + 1 < page.width && page.Is(x1 + 1, y, r, g, b, 40))
                ++x1;
            while (y1 + 1 < page.height && page.Is(x, y1 + 1, r, g, b, 40))
                ++y1;
            for (int32_t yy = y; yy <= y1; ++yy)
                for (int32_t xx = x; xx <= x1; ++xx)
                    seen[size_t(yy * page.width + xx)] = true;
            // A box needs at least 4 pixels in both directions, which drops specks and thin lines
            // of the same colour. The centre may fall between pixels: columns 10 to 15 give 12.5.
            if (x1 - x >= 3 && y1 - y >= 3) centres.push_back({(x + x1) / 2.0, (y + y1) / 2.0});
        }
    return centres;
}

// The lengths of the bars, top to bottom: the longest run of the bar colour of each band of rows.
std::vector<int32_t> ReportBarLengths(const ReportRendering& page)
{
    // Neighbouring rows that contain the bar colour form one band and yield one length, so two
    // bars count separately only with a row free of the colour between them. Rows with runs of 0,
    // 150, 150, 0, 300 give {150, 300}.
    std::vector<int32_t> bars;
    bool inBar = false;
    for (int32_t y = 0; y < page.height; ++y)
    {
        int32_t longest = 0, run = 0;
        for (int32_t x = 0; x < page.width; ++x)
        {
            // A pixel of another colour resets the run, so the length is that of an unbroken
            // stretch and not the sum of the coloured pixels in the row.
            run = page.Is(x, y, 110, 170, 36, 2) ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        // The new entry is pushed before back() is used, so the vector is never empty there.
        if (longest > 0 && !inBar) bars.push_back(0);
        if (longest > 0) bars.back() = std::max(bars.back(), longest);
        inBar = longest > 0;
    }
    return bars;
}

// Counts over the whole page with a tolerance of 2 per channel, so 205 takes in greys from 203 to
// 207. Position plays no part.
int32_t ReportCountPixels(const ReportRendering& page, int r, int g, int b)
{
    int32_t count = 0;
    for (int32_t y = 0; y < page.height; ++y)
        for (int32_t x = 0; x < page.width; ++x)
            count += page.Is(x, y, r, g, b, 2) ? 1 : 0;
    return count;
}

// Turns a list of colours into the layout the table writer is given: a colour is a column, and its
// L, a and b are rows 0, 1 and 2.
VhMatrix ReportLabColumns(const std::vector<std::array<double, 3>>& colors)
{
    VhMatrix out(3, int32_t(colors.size()), VhColorTypeLab);
    for (size_t c = 0; c < colors.size(); ++c)
        for (int32_t r = 0; r < 3; ++r)
            out.GetRef(r, int32_t(c)) = colors[c][size_t(r)];
    return out;
}

// The PDF filters and the JPEG reader, as the program installs them at start-up.
void ReportInstallServices()
{
    // Called from the SetUp of both fixtures, so the installation is repeated for the tests of one
    // process and has to bear that.
    PDFInstallFilterHooks();
    VhPixMapJpegRegister(VhModuleMgrRegisterCallback);
}

// Fixture for tests that call the writer directly, without a model. The folder is created but not
// emptied, so files of an earlier run may still be there; a test that judges whether a file exists
// has to remove it first.
class GenReportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ReportInstallServices();
        folder = VhTestFolder() / "genreport";
        fs::create_directories(folder);
    }
    fs::path folder;
};

// Launches are recorded instead of run; the previous launcher comes back at the end.
class AnsweringLaunchRecorder
{
public:
    // SetLaunchFunction hands back the function it replaces, which is kept for the destructor. The
    // answer is what the program sees as the launch result: 0 for success, or an error number such
    // as ENOENT to play a failed launch.
    explicit AnsweringLaunchRecorder(int answer = 0)
        : m_Previous(VhSystem::SetLaunchFunction(
              [this, answer](const std::vector<std::string>& arguments)
              {
                  calls.push_back(arguments);
                  return answer;
              }))
    {
    }
    // The installed function holds this object's address and the destructor puts the previous
    // launcher back. A copy would not be the one recording, and would restore the launcher a
    // second time.
    AnsweringLaunchRecorder(const AnsweringLaunchRecorder&) = delete;
    AnsweringLaunchRecorder& operator=(const AnsweringLaunchRecorder&) = delete;
    ~AnsweringLaunchRecorder() { VhSystem::SetLaunchFunction(m_Previous); }
    // One entry per launch with its complete argument list. It is declared before m_Previous and
    // so exists by the time the recording function is installed.
    std::vector<std::vector<std::string>> calls;

private:
    VhSystem::LaunchFunction m_Previous;
};
} // namespace

// The extension chooses the writer; a kind that is no report kind raises 42 and writes nothing.
TEST_F(GenReportTest, TheFileNameChoosesTheWriter)
{
    struct ReportKindRow
    {
        // The file's extension picks the case. With a nonzero error the expected content is not
        // looked at, since there is no file to read.
        const char* name;
        int32_t error;
        const char* contains;
    };
    for (const ReportKindRow& row :
         {ReportKindRow{"kind.pdf", 0, "%PDF-"}, ReportKindRow{"kind.html", 0, "<html"},
          ReportKindRow{"kind.xml", 0, "<?xml"}, ReportKindRow{"kind.txt", 0, "Title"},
          ReportKindRow{"kind.csv", VhGeneralErr, ""}})
    {
        SCOPED_TRACE(row.name);
        const fs::path file = folder / row.name;
        // A file left by an earlier run would make the existence check below meaningless.
        fs::remove(file);
        // Construction, writing and finishing all run inside the guarded call, so the test accepts
        // the error from whichever of them raises it.
        const int32_t error = VhErrorCodeOf(
            [&]
            {
                GenReport report(VhString(file.c_str()));
                report.WriteTitle();
                report.Finish(false);
            });
        EXPECT_EQ(error, row.error);
        EXPECT_EQ(fs::exists(file), row.error == 0);
        if (row.error == 0)
        {
            EXPECT_TRUE(VhTestContains(VhReadTestFile(file), row.contains));
        }
    }
}

// Bars, the paper chart and the table's cells measured on the rendered pages.
TEST_F(GenReportTest, BarsChartAndCellsInPixels)
{
    const fs::path pdf = folder / "pixels.pdf";
    {
        // The inner block ends the report object's life before the rendering tool opens the file.
        GenReport report(VhString(pdf.c_str()));
        report.WriteTitle();
        // Before: maximum 6.40 and mean 3.00; after: maximum 6.00 and mean 0.01; gain 35 %.
        report.WriteComparison("3.00 6.40 0.01 6.00 35", true);
        // A page break between the parts lets each be measured alone: page 1 has the bars, page 2
        // the chart and page 3 the table.
        report.GetWriter()->NewPage(-1);
        // The first colour is neutral, and the others lie 10 units off on both a and b, in
        // opposite directions. Their distance from it is the square root of 10 * 10 + 10 * 10, or
        // 14.14, which is given as the last two values.
        report.WriteLabChart(
            "\"95.00 0.00 0.00\" \"95.00 -10.00 10.00\" \"95.00 10.00 -10.00\" 14.14 14.14");
        report.GetWriter()->NewPage(-1);
        // Differences of 5 and 12.75 in lightness alone.
        report.WriteMeasurementTable(ReportLabColumns({{90, 0, 0}}), ReportLabColumns({{95, 0, 0}}),
                                     ReportLabColumns({{77.25, 0, 0}}));
        report.Finish(false);
    }
    const ReportRendering bars = RenderReportPage(pdf, 1);
    const std::vector<int32_t> lengths = ReportBarLengths(bars);
    // y runs upward in a graphic: each block's mean bar lies above its maximum bar.
    const std::vector<int32_t> expected = {150, 300, 300, 105};
    // The count has to stop the test on a mismatch, because the loop below indexes the measured
    // lengths by the expected ones.
    ASSERT_EQ(lengths.size(), expected.size()) << "a mean of 0.01 draws no bar";
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(lengths[i], expected[i], 2) << i;

    // The reference's red point at a* -10, b* +10, the re-optimised green one at +10, -10, each
    // with its legend square: 10 points a unit, y upward in the chart.
    const ReportRendering chart = RenderReportPage(pdf, 2);
    const auto red = ReportSquares(chart, 255, 0, 0);
    const auto green = ReportSquares(chart, 0, 255, 0);
    // Two squares of a colour are the plotted point and its legend entry. A different count would
    // make the indexed comparisons below read the wrong square or none.
    ASSERT_EQ(red.size(), 2u);
    ASSERT_EQ(green.size(), 2u);
    // Top to bottom: the reference's point (40, 240) lies above its legend square (291, 29).
    EXPECT_NEAR(red[1].first - red[0].first, 251, 1.5);
    // Chart coordinates are 140 + 10 * a and 140 + 10 * b, so red is at (40, 240). Its legend at
    // height 29 is 240 - 29 = 211 lower, and since page rows count downward the difference comes
    // out positive.
    EXPECT_NEAR(red[1].second - red[0].second, 211, 1.5);
    EXPECT_NEAR(green[0].first - red[0].first, 200, 1.5) << "(240, 40) against (40, 240)";
    EXPECT_NEAR(green[0].second - red[0].second, 200, 1.5);
    // Green lies at (240, 40), and its legend square shares the red one's column: 291 - 240 = 51.
    // The drop of 36 puts that square at height 4, which is 25 below the red one at 29.
    EXPECT_NEAR(green[1].first - green[0].first, 51, 1.5);
    EXPECT_NEAR(green[1].second - green[0].second, 36, 1.5);
    // The chart's lower left corner, (40, 240) from the reference's point, is inside the page.
    const double left = red[0].first - 40, bottom = red[0].second + 240;
    EXPECT_GE(left, 0);
    EXPECT_LT(bottom, chart.height);

    // Cell greys 255 - 10 x difference: 205 for 5, 127.5 for 12.75.
    const ReportRendering cells = RenderReportPage(pdf, 3);
    // Asking for more than 200 pixels means a filled cell, not a few blended pixels at the edges
    // of letters that happen to have this grey.
    EXPECT_GT(ReportCountPixels(cells, 205, 205, 205), 200);
    // 127.5 has no exact 8-bit value and may be rounded either way, so both neighbouring greys are
    // looked for.
    EXPECT_GT(ReportCountPixels(cells, 127, 127, 127) + ReportCountPixels(cells, 128, 128, 128),
              200);
}

// Each value judged against its limit: at or below passes, above fails; labels stay untranslated.
TEST_F(GenReportTest, IsoRowsAroundTheirLimits)
{
    // The four values belong, in order, to paper, average, maximum and primary colours. One
    // verdict stands for all four rows of the table.
    struct ReportIsoCase
    {
        std::array<double, 4> values;
        const char* verdict;
    };
    // The cases sit exactly on the limits, 0.01 below and 0.01 above, which is the smallest step
    // that two printed decimals can show.
    const std::vector<ReportIsoCase> cases = {{{3.00, 4.00, 10.00, 5.00}, "OK"},
                                              {{2.99, 3.99, 9.99, 4.99}, "OK"},
                                              {{3.01, 4.01, 10.01, 5.01}, "NOT OK"}};
    const fs::path pdf = folder / "iso.pdf";
    {
        GenReport report(VhString(pdf.c_str()));
        report.WriteTitle();
        // Iterating by reference lets the address tell the first table from the later ones: the
        // second argument is false for the first case and true for the others.
        for (const ReportIsoCase& c : cases)
            report.WriteIsoTable(c.values, &c != &cases.front());
        report.Finish(false);
    }
    const std::string text = ReportToolOutput("pdftotext -layout " + VhQuoted(pdf) + " -");
    // The labels go into a regular expression, hence the escaped brackets.
    const std::array<const char*, 4> labels = {"Paper \\(dE\\)", "Average \\(dE\\)",
                                               "Maximum \\(dE\\)", "Primary colours \\(dE\\)"};
    const std::array<const char*, 4> limits = {"3.00", "4.00", "10.00", "5.00"};
    // The text is cut after each match, so a row must come after the one before it. Without this,
    // the rows of the first table could satisfy the search for a later one and the order would go
    // unchecked.
    std::string rest = text;
    for (const ReportIsoCase& c : cases)
        for (size_t row = 0; row < labels.size(); ++row)
        {
            SCOPED_TRACE(std::string(labels[row]) + " " + std::to_string(c.values[row]));
            char value[16];
            std::snprintf(value, sizeof value, "%.2f", c.values[row]);
            // The verdict must follow the limit with nothing but spaces between, so a printed "NOT
            // OK" does not pass for an expected "OK".
            const std::regex line(std::string(labels[row]) + " +" + value + " +" + limits[row] +
                                  " +" + c.verdict + "\n");
            std::smatch match;
            ASSERT_TRUE(std::regex_search(rest, match, line)) << rest;
            rest = match.suffix();
        }
    // Verdicts in green within the limit and red above it, the limits always green.
    const std::string content =
        ReportToolOutput("qpdf --qdf --object-streams=disable " + VhQuoted(pdf) + " -");
    // The qdf form has its streams uncompressed, so the colour operators can be searched as text.
    // The three spellings are one green of 127 / 255 = 0.49804, written with different precision.
    EXPECT_TRUE(VhTestContains(content, "0 0.498 0 rg") || VhTestContains(content, "0 .498 0 rg") ||
                VhTestContains(content, "0 0.49804 0 rg"))
        << "green text";
}

// The settings rows: corrections, the mode's height, the device link's date with a sixth token.
TEST_F(GenReportTest, SettingsRows)
{
    // The settings are a line of blank-separated tokens in which a quoted date counts as one,
    // although it contains a blank.
    struct ReportSettingsRow
    {
        const char* settings;
        // Part of a regular expression, derived from the third and fourth tokens. "X X" gives both
        // corrections on two lines, "X -" the brightener alone and "- -" none. As the text must
        // directly follow the label, "Brightener" also shows that no measurement correction is
        // listed before it.
        const char* correction;
        bool deviceLink;
    };
    for (const ReportSettingsRow& row :
         {ReportSettingsRow{"ProfAdopt Digital X X \"2026-1-2 03:04:05\"",
                            "Measurement\n *Brightener", false},
          ReportSettingsRow{"ProfAdopt Manual - - \"2026-1-2 03:04:05\" \"2026-3-4 05:06:07\"",
                            "NoCorrect", true},
          ReportSettingsRow{"TviAdopt Linearize X - \"2026-1-2 03:04:05\"", "Brightener", false}})
    {
        SCOPED_TRACE(row.settings);
        const fs::path pdf = folder / "settings.pdf";
        {
            GenReport report(VhString(pdf.c_str()));
            report.WriteTitle();
            report.WriteSettings(row.settings);
            report.Finish(false);
        }
        const std::string text = ReportToolOutput("pdftotext -layout " + VhQuoted(pdf) + " -");
        EXPECT_TRUE(
            std::regex_search(text, std::regex(std::string("Correction +") + row.correction)))
            << text;
        EXPECT_TRUE(std::regex_search(text, std::regex("CreationDate +2026-1-2 03:04:05\n")));
        EXPECT_FALSE(VhTestContains(text, "\"2026")) << "dates show without their quotes";
        // The link's row and its date must appear exactly when the sixth token is given, so their
        // absence is checked as well.
        EXPECT_EQ(VhTestContains(text, "DlProf"), row.deviceLink);
        EXPECT_EQ(VhTestContains(text, "2026-3-4 05:06:07"), row.deviceLink);
    }
}

// Tone value tables show the inner steps of a channel; a channel of fewer than two steps has none.
TEST_F(GenReportTest, ToneValueTables)
{
    // The strip gets a paper colour and no patches; the curves are handed over separately.
    VhReprofilerStrip strip;
    strip.SetPaperLab("95 0 0");
    VhToneValueCurves actual;
    // Makes a curve that is zero at 0 and 100 and highest in the middle: increase = scale * v *
    // (100 - v) / 100. At 50 a scale of 0.6 gives 15 and a scale of 0.5 gives 12.5, which keeps
    // measured and target values apart in the output.
    const auto steps = [](std::vector<double> values, double scale)
    {
        VhVector nominal(int32_t(values.size())), increase(int32_t(values.size()));
        for (size_t i = 0; i < values.size(); ++i)
        {
            nominal.GetValueRef(int32_t(i)) = values[i];
            increase.GetValueRef(int32_t(i)) = scale * values[i] * (100 - values[i]) / 100;
        }
        return std::pair<VhVector, VhVector>(nominal, increase);
    };
    // Channel 0 has eleven steps and so nine inner ones. Channels 1 and 3 have a single step, and
    // channel 2 has just the two ends, with nothing between them.
    const auto full = steps({0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}, 0.6);
    actual.SetChannel(0, full.first, full.second);
    const auto one = steps({0}, 0.6);
    actual.SetChannel(1, one.first, one.second);
    const auto two = steps({0, 100}, 0.6);
    actual.SetChannel(2, two.first, two.second);
    actual.SetChannel(3, one.first, one.second);
    VhToneValueCurves target;
    const auto aim = steps({0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}, 0.5);
    // The target is complete in all four channels, so what is left out of the report follows from
    // the measured curves.
    for (int32_t channel = 0; channel < 4; ++channel)
        target.SetChannel(channel, aim.first, aim.second);
    const fs::path pdf = folder / "tvi.pdf";
    {
        GenReport report(VhString(pdf.c_str()));
        report.WriteTitle();
        report.WriteTviSection(strip, actual, target);
        report.Finish(false);
    }
    const std::string text = ReportToolOutput("pdftotext -layout " + VhQuoted(pdf) + " -");
    // All four names are expected, although just two channels print a DotGain row.
    for (const char* name : {"Cyan", "Magenta", "Yellow", "Black", "TviInfo"})
        EXPECT_TRUE(VhTestContains(text, name)) << name;
    // The label is followed directly by 10% and the line ends after 90%, so neither end step is
    // shown. The gaps between the steps may be empty, since the layout can push narrow columns
    // together.
    EXPECT_TRUE(std::regex_search(
        text, std::regex("InkVal +10% *20% *30% *40% *50% *60% *70% *80% *90%\n")))
        << text;
    EXPECT_FALSE(VhTestContains(text, "100%")) << "the last step is not shown";
    char gain[16];
    // The 50% step is the fifth inner one, so the pattern skips four numbers for 10 to 40 and
    // compares the next. The expected text comes from the curve itself, rounded to one decimal as
    // in the table.
    std::snprintf(gain, sizeof gain, "%.1f", actual.GetTVI(0, 50));
    EXPECT_TRUE(std::regex_search(text, std::regex(std::string("DotGain( +[0-9.]+){4} +") + gain)))
        << text;
    char optimum[16];
    // The same column in the Optimum row, now taken from the target curves, which shows that the
    // two rows are not swapped.
    std::snprintf(optimum, sizeof optimum, "%.1f", target.GetTVI(0, 50));
    EXPECT_TRUE(
        std::regex_search(text, std::regex(std::string("Optimum( +[0-9.]+){4} +") + optimum)))
        << text;
    // The full channel's table and the two-step channel's heads only.
    const std::regex dotGain("DotGain");
    EXPECT_EQ(std::distance(std::sregex_iterator(text.begin(), text.end(), dotGain),
                            std::sregex_iterator()),
              2);
}

namespace
{
// Fixture for reports requested from a model by message. The base class is set up first, then the
// services that writing and reading the PDF need.
class VhReprofilerReportTest : public VhReprofilerRunTest
{
protected:
    void SetUp() override
    {
        VhReprofilerRunTest::SetUp();
        ReportInstallServices();
    }
    // Sends the request and returns the resulting error code, 0 for none. By default an existing
    // file is replaced; pass 0 to test the refusal. A refusal is no error and still returns 0, so
    // it has to be recognised by the reply.
    int32_t Report(const fs::path& file, int32_t overwrite = 1)
    {
        return VhErrorCodeOf([&] { Send(VhReprofilerReport, overwrite, file.string()); });
    }
    // The differences of LittleCMS's predictions through the profile from the printed strip.
    ReprofilerDeltaStats Oracle(const fs::path& profile)
    {
        // Computes the expected differences without the report's own figures: the device values go
        // through the given profile in LittleCMS, and the result is compared with the printed
        // colours.
        return ReprofilerCompare(ReprofilerLcmsLab(profile, cmyk), printed);
    }
};

// Adds no behaviour; it gives the link report a suite name of its own, so that it can be selected
// apart from the profile report.
class VhReprofilerLinkReportTest : public VhReprofilerReportTest
{
};

// The project's pictures are embedded as they are: JPEG (DCT) images of their own size.
void ExpectReportPictures(const fs::path& pdf, const std::vector<std::string>& sizes)
{
    // Each size is "width height", and its blank is widened to match the listing's padded columns.
    // The listing must then show rgb, three components of 8 bits and jpeg encoding. Further
    // pictures in the file do not fail the check.
    const std::string list = ReportToolOutput("pdfimages -list " + VhQuoted(pdf));
    for (const std::string& size : sizes)
        EXPECT_TRUE(std::regex_search(
            list, std::regex(" image +" + std::regex_replace(size, std::regex(" "), " +") +
                             " +rgb +3 +8 +jpeg ")))
            << size << "\n"
            << list;
}

// The label is used as a regular expression, so callers escape its brackets. The number must have
// two decimals and stand right before the label. Just the first match is judged, so the caller has
// to cut the text to the wanted section beforehand.
void ExpectReportNumbers(const std::string& text, const std::string& label, double expected,
                         double tolerance)
{
    const std::regex number("(\\d+\\.\\d\\d)" + label);
    std::smatch match;
    ASSERT_TRUE(std::regex_search(text, match, number)) << label;
    EXPECT_NEAR(std::stod(match[1].str()), expected, tolerance) << label;
}
} // namespace

// The profile-mode report in every format, its file handling and the launcher; a typed paper; an
// unreadable re-optimised profile.
TEST_F(VhReprofilerReportTest, ProfileModeReport)
{
    Prepare(true);
    ASSERT_EQ(Save(0, std::string("Mode = Printer\n") + kSmallTables), 0);
    const fs::path pdf = VhTestFolder() / "reports" / "profile.pdf";
    fs::create_directories(pdf.parent_path());
    // The first request is sent without permission to overwrite, so a leftover file would bring a
    // refusal in place of a report.
    fs::remove(pdf);
    {
        AnsweringLaunchRecorder launcher;
        ASSERT_EQ(Report(pdf, 0), 0);
        // A successful report is opened once, with its absolute path as the last launch argument.
        ASSERT_EQ(launcher.calls.size(), 1u);
        EXPECT_EQ(launcher.calls[0].back(), fs::absolute(pdf).string());
    }
    EXPECT_EQ(ReportToolOutput("qpdf --check " + VhQuoted(pdf)).find("WARNING"), std::string::npos);
    EXPECT_TRUE(VhTestContains(ReportToolOutput("pdfinfo " + VhQuoted(pdf)),
                               "Title:           Reprofiler Report"));
    // Helvetica, embedded as its URW stand-in.
    EXPECT_TRUE(VhTestContains(ReportToolOutput("pdffonts " + VhQuoted(pdf)),
                               "NimbusSans-Regular                   Type 1            WinAnsi"
                               "          yes"));
    const std::string outline =
        ReportToolOutput("qpdf --json --json-key=outlines " + VhQuoted(pdf));
    std::vector<std::string> titles;
    const std::regex title("\"title\": \"([^\"]*)\"");
    for (auto it = std::sregex_iterator(outline.begin(), outline.end(), title);
         it != std::sregex_iterator(); ++it)
        titles.push_back((*it)[1].str());
    // Comparing the whole list fixes the order of the sections and also shows that profile mode
    // adds no ISO or tone value entry.
    EXPECT_EQ(titles,
              (std::vector<std::string>{"DataSec", "SettingsSec", "CmpSec", "MeasDataSec"}));
    ExpectReportPictures(pdf, {"300 30", "300 16"});

    const std::vector<std::string> pages = ReportPages(pdf);
    ASSERT_GE(pages.size(), 2u);
    const std::string& first = pages[0];
    EXPECT_TRUE(VhTestContains(first, "MeasFile"));
    EXPECT_FALSE(VhTestContains(first, "DlProf"));
    EXPECT_LT(first.find("SettingsSec"), first.find("CmpSec"));
    EXPECT_FALSE(VhTestContains(first, "CmpNote")) << "no note in profile mode";
    EXPECT_EQ(ReportFirstBodyLine(pages[1]), "MeasDataSec");
    // The measurement table may run over several pages, so searches for its rows need the pages
    // joined.
    const std::string all = [&]
    {
        std::string joined;
        for (const std::string& page : pages)
            joined += page;
        return joined;
    }();
    EXPECT_FALSE(VhTestContains(all, "IsoSec"));
    EXPECT_FALSE(VhTestContains(all, "TviCmpSec"));
    EXPECT_TRUE(VhTestContains(first, " Delta E (\xC3\x98)"));
    // Page 1 has its header once, every later page its own number.
    EXPECT_TRUE(
        std::regex_search(first, std::regex("AppName AppVersion \\d{4}-\\d\\d-\\d\\d +Page 1\n")));
    for (size_t p = 1; p < pages.size(); ++p)
        EXPECT_TRUE(std::regex_search(pages[p],
                                      std::regex("AppName AppVersion \\d{4}-\\d\\d-\\d\\d +Page " +
                                                 std::to_string(p + 1) + "\n")))
            << p;

    // Bars and table against LittleCMS's absolute predictions.
    const ReprofilerDeltaStats before = Oracle(icc / "fogra29_qm.icc");
    const ReprofilerDeltaStats after = Oracle(optimized);
    // Both blocks of bars use the same labels. Cutting at the section title makes the first match
    // the state before, and cutting again at "After" makes it the state after. The maximum gets
    // the wider tolerance, as it hangs on a single patch while the mean evens out over all of
    // them.
    const std::string bars = first.substr(first.find("CmpSec"));
    ExpectReportNumbers(bars, " Delta E \\(max\\.\\)", before.max76, 0.5);
    ExpectReportNumbers(bars, " Delta E \\(\xC3\x98\\)", before.mean76, 0.1);
    const std::string afterBars = bars.substr(bars.find("After"));
    ExpectReportNumbers(afterBars, " Delta E \\(max\\.\\)", after.max76, 0.5);
    ExpectReportNumbers(afterBars, " Delta E \\(\xC3\x98\\)", after.mean76, 0.1);
    // A table row is a line ending in eleven numbers with two decimals. The last two, at index 9
    // and 10, are the differences before and after.
    const std::regex tableRow("(-?\\d+\\.\\d\\d +){10}(-?\\d+\\.\\d\\d)\n");
    std::vector<double> differencesBefore, differencesAfter;
    for (auto it = std::sregex_iterator(all.begin(), all.end(), tableRow);
         it != std::sregex_iterator(); ++it)
    {
        std::istringstream numbers(it->str());
        std::vector<double> values;
        for (double v; numbers >> v;)
            values.push_back(v);
        differencesBefore.push_back(values[9]);
        differencesAfter.push_back(values[10]);
    }
    // This count must hold before the statistics below, which divide by the number of rows and
    // dereference the largest element.
    ASSERT_EQ(differencesBefore.size(), printed.size()) << "a row a patch";
    const auto mean = [](const std::vector<double>& v)
    { return std::accumulate(v.begin(), v.end(), 0.0) / double(v.size()); };
    EXPECT_NEAR(mean(differencesBefore), before.mean76, 0.1);
    EXPECT_NEAR(mean(differencesAfter), after.mean76, 0.1);
    EXPECT_NEAR(*std::max_element(differencesBefore.begin(), differencesBefore.end()), before.max76,
                0.5);

    // The other formats: the same sections; an XML report carries the tables alone.
    struct ReportFormatRow
    {
        // The check is the start of a command to which the file name is added; a null pointer
        // means the format has no validator to run.
        const char* name;
        const char* check;
        std::vector<const char*> keys;
    };
    const std::vector<const char*> sectionKeys = {"DataSec",     "SettingsSec", "CmpSec",
                                                  "MeasDataSec", "RefProf",     "dEOrig"};
    for (const ReportFormatRow& row :
         {ReportFormatRow{"profile.html", "xmllint --html --noout ", sectionKeys},
          ReportFormatRow{"profile.xml", "xmllint --noout ", {"dEOrig", "dEOpt"}},
          ReportFormatRow{"profile.txt", nullptr, sectionKeys}})
    {
        SCOPED_TRACE(row.name);
        const fs::path file = pdf.parent_path() / row.name;
        AnsweringLaunchRecorder launcher;
        ASSERT_EQ(Report(file), 0);
        const std::string text = VhReadTestFile(file);
        for (const char* key : row.keys)
            EXPECT_TRUE(VhTestContains(text, key)) << key;
        if (row.check) ReportToolOutput(std::string(row.check) + VhQuoted(file));
    }

    // A spreadsheet name is no report: 42 and no file.
    const fs::path csv = pdf.parent_path() / "profile.csv";
    // The error must come without creating the file, so that a wrong name leaves nothing behind.
    EXPECT_EQ(Report(csv), VhGeneralErr);
    EXPECT_FALSE(fs::exists(csv));

    // An existing file: untouched without overwrite, replaced with it.
    const fs::path existing = pdf.parent_path() / "existing.txt";
    VhWriteTestFile(existing, "old bytes");
    {
        AnsweringLaunchRecorder launcher;
        ASSERT_EQ(Report(existing, 0), 0);
        // Refusing to overwrite is reported as a reply and not as an error: the request returned
        // 0, and the reply carries the path. The pointer is asserted first because the next lines
        // dereference it.
        ASSERT_NE(Last(VhFileExists), nullptr);
        EXPECT_EQ(Last(VhFileExists)->value1, 1);
        EXPECT_EQ(Last(VhFileExists)->text, existing.string()) << "the reply names the report";
        EXPECT_EQ(VhTestStr(model->GetFaultCode()), "report");
        EXPECT_EQ(VhReadTestFile(existing), "old bytes");
        // A refused report must not be opened either, or the user would be shown the old file.
        EXPECT_TRUE(launcher.calls.empty());
        ASSERT_EQ(Report(existing, 1), 0);
        EXPECT_TRUE(VhTestContains(VhReadTestFile(existing), "MeasDataSec"));
    }

    // Opening follows the preference; a failed launch is reported once the file exists.
    struct ReportOpenRow
    {
        // With the preference off there is no launch. With it on there is exactly one, and a
        // launch answer other than 0 makes the request fail even though the report has been
        // written and stays on disk.
        const char* preference;
        int launchAnswer;
        size_t launches;
        bool fails;
    };
    for (const ReportOpenRow& row :
         {ReportOpenRow{"false", 0, 0, false}, ReportOpenRow{"true", 0, 1, false},
          ReportOpenRow{"true", ENOENT, 1, true}})
    {
        SCOPED_TRACE(std::string(row.preference) + " " + std::to_string(row.launchAnswer));
        application.GetPreferences()->SetString("PrefsReportOptions/DoOpenReports", row.preference);
        const fs::path file = pdf.parent_path() / "opened.txt";
        // Removed for each row, so that its existence afterwards was brought about by this
        // request, including the one whose launch fails.
        fs::remove(file);
        AnsweringLaunchRecorder launcher(row.launchAnswer);
        EXPECT_EQ(Report(file) != 0, row.fails);
        EXPECT_EQ(launcher.calls.size(), row.launches);
        EXPECT_TRUE(fs::exists(file));
    }
    // The reports requested further down should not depend on the last row's setting.
    application.GetPreferences()->Remove("PrefsReportOptions");

    // A typed paper: the files without a measurement file, a one-row table and the chart.
    Send(VhReprofilerPaper, 0, "95 0 -2");
    // The fit follows the typed paper, so the report below has an original and a re-optimised
    // profile to show for that colour.
    Send(VhReprofilerFit, 0, "fogra29_qm.icc");
    const fs::path paper = pdf.parent_path() / "paper.pdf";
    {
        AnsweringLaunchRecorder launcher;
        ASSERT_EQ(Report(paper), 0);
    }
    ExpectReportPictures(paper, {"280 280"});
    const std::vector<std::string> paperPages = ReportPages(paper);
    ASSERT_EQ(paperPages.size(), 1u);
    const std::string& paperText = paperPages[0];
    EXPECT_FALSE(VhTestContains(paperText, "MeasFile"));
    EXPECT_TRUE(VhTestContains(paperText, "RefProf"));
    EXPECT_TRUE(VhTestContains(paperText, "OptProf"));
    EXPECT_TRUE(VhTestContains(paperText, "ProfMod"));
    EXPECT_FALSE(VhTestContains(paperText, "CmpSec"));
    // The typed "95 0 -2" comes back with two decimals and in quotes, as the reference.
    EXPECT_TRUE(VhTestContains(paperText, "Ref: \"95.00 0.00 -2.00\""));
    EXPECT_TRUE(VhTestContains(paperText, "Orig: \""));
    EXPECT_TRUE(VhTestContains(paperText, "Opt: \""));
    const auto rows = std::distance(
        std::sregex_iterator(paperText.begin(), paperText.end(), tableRow), std::sregex_iterator());
    // The paper is the single colour compared, so the eleven-number pattern used for the patches
    // matches once.
    EXPECT_EQ(rows, 1);

    // An unreadable re-optimised profile: an error and no file.
    VhWriteTestFile(optimized, "not a profile");
    // This comes last because it overwrites the re-optimised profile that the earlier parts rely
    // on. Removing the target file makes its absence afterwards meaningful.
    const fs::path broken = pdf.parent_path() / "broken.pdf";
    fs::remove(broken);
    AnsweringLaunchRecorder launcher;
    EXPECT_NE(Report(broken), 0);
    EXPECT_FALSE(fs::exists(broken));
    EXPECT_TRUE(launcher.calls.empty());
}

// The standard-mode report: the ISO and tone value pages of the measurement and of the corrected
// result follow the table, each starting a page.
TEST_F(VhReprofilerLinkReportTest, StandardModeReport)
{
    Prepare(false);
    ASSERT_EQ(Save(0, std::string("Mode = Printer\n") + kSmallTables), 0);
    // A second save in link mode follows the printer profile saved before it, and the report then
    // describes the link.
    ASSERT_EQ(Save(0, "Mode = Link\nOption = Auto\n"), 0);
    const fs::path pdf = VhTestFolder() / "reports" / "standard.pdf";
    fs::create_directories(pdf.parent_path());
    {
        AnsweringLaunchRecorder launcher;
        ASSERT_EQ(Report(pdf), 0);
    }
    EXPECT_EQ(ReportToolOutput("qpdf --check " + VhQuoted(pdf)).find("WARNING"), std::string::npos);
    // Besides the two pictures of the profile report, this one must contain a picture of 32 x 32.
    ExpectReportPictures(pdf, {"32 32", "300 30", "300 16"});
    const std::vector<std::string> pages = ReportPages(pdf);
    std::string all;
    for (const std::string& page : pages)
        all += page;
    EXPECT_TRUE(VhTestContains(all, "DlProf"));
    EXPECT_TRUE(VhTestContains(all, "CmpNote"));
    // Six settings tokens: the link's creation date is shown.
    const std::regex creationDate("CreationDate");
    // One date belongs to the settings themselves and the other to the device link.
    EXPECT_EQ(std::distance(std::sregex_iterator(all.begin(), all.end(), creationDate),
                            std::sregex_iterator()),
              2);
    // Only pages whose first body line is an ISO title are counted. A section that began further
    // down a page would be missed and the count would fall short of 2.
    int32_t isoPages = 0;
    for (const std::string& page : pages)
    {
        const std::string head = ReportFirstBodyLine(page);
        if (head == "IsoSec" || head == "IsoCmpSec") ++isoPages;
    }
    EXPECT_EQ(isoPages, 2);
    EXPECT_LT(all.find("IsoSec"), all.find("IsoCmpSec"));
    for (const char* key : {"TviCmpSec", "EvalNote", "EvalCmpNote", "IsoNote", "TviInfo"})
        EXPECT_TRUE(VhTestContains(all, key)) << key;
    // Searching from the corrected result's ISO title onward shows that its tone value comparison
    // follows it, and not just the one of the measurement.
    EXPECT_TRUE(VhTestContains(all.substr(all.find("IsoCmpSec")), "TviCmpSec"));

    // The tone value tables show the inner nominal steps of every channel.
    VhMatrix xyz;
    // The expected steps are rebuilt from the model's own strip, with the measured values
    // converted to XYZ for the curve builder.
    VhConvertColorMatrix(xyz, VhColorTypeXYZ, model->GetStrip().GetMeasuredValues());
    VhToneValueCurves curves;
    curves.Build(model->GetStrip().GetDeviceValues(), xyz);
    for (int32_t channel = 0; channel < 4; ++channel)
    {
        SCOPED_TRACE(channel);
        const VhVector nominal = curves.GetVector(channel);
        // The loop leaves out the first and last step, and does nothing for a channel with fewer
        // than three. Adding 0.5 before the cut to int rounds to the nearest percent, so 49.6 is
        // looked for as "50%".
        for (int32_t i = 1; i + 1 < nominal.GetSize(); ++i)
            EXPECT_TRUE(VhTestContains(all, std::to_string(int(nominal.GetValue(i) + 0.5)) + "%"));
    }
    for (const char* name : {"Cyan", "Magenta", "Yellow", "Black"})
        EXPECT_TRUE(VhTestContains(all, name)) << name;
    for (size_t p = 1; p < pages.size(); ++p)
        EXPECT_TRUE(VhTestContains(pages[p], "Page " + std::to_string(p + 1) + "\n")) << p;
}
