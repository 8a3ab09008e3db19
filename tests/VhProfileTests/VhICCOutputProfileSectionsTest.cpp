/*
 * Runs the report on an ICC output profile with a single section switched on and checks what that
 * section writes. Many tests record the writer's calls as lists of strings and pick out texts,
 * graphics and points by tag. Others write a real PDF and read it back through external tools.
 * Expected numbers come from ArgyllCMS or LittleCMS command-line tools fed with the same colours,
 * so those tools and the system ICC profiles have to be installed. Test images, profiles and
 * device links are built in the test folder before the report runs, because the settings and the
 * links refer to them by path.
 */
#include "VhICCOutputProfileTest.h"

#include "VhAddRGBTrafo.h"
#include "VhGamut.h"
#include "PDFFilterFactory.h"
#include "VhModuleMgr.h"
#include "VhPDFWriter.h"
#include "VhPixMapTiff.h"
#include "VhTestSupport.h"

#include "../VhProfileQuality/VhProfileTestTools.h"
#include "VhOutputReportTestTools.h"
#include "../VhReport/VhPDFPageTrace.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using VhOutputReportTestTools::CallsFrom;
using VhOutputReportTestTools::OnlySections;
using VhOutputReportTestTools::RecordReport;
using VhOutputReportTestTools::ReportCall;
using VhProfileTestTools::LutProfile;

// The first string of a call is its tag, the rest are its arguments. The recorded order is kept,
// so the n-th BeginGraphic found here belongs with the n-th EndGraphic as long as graphics are not
// nested.
std::vector<ReportCall> SectionCallsTagged(const std::vector<ReportCall>& calls, const char* tag)
{
    std::vector<ReportCall> found;
    for (const ReportCall& call : calls)
        if (call[0] == tag) found.push_back(call);
    return found;
}

// xicclu's device values (0..1) of the Lab colours (L, 0, 0), L = 0 .. 100.
std::vector<std::vector<double>> XiccluGrayRamp(const std::string& flags)
{
    // The line order is the index into the result: line l carries L* = l, so ramp[40] is the
    // device colour of Lab (40, 0, 0).
    std::string input;
    for (int32_t l = 0; l <= 100; ++l)
        input += std::to_string(l) + " 0 0\n";
    const std::filesystem::path file = VhTestFolder() / "ramp.txt";
    VhWriteTestFile(file, input);
    const VhCommandResult result =
        VhRunCommand("xicclu " + flags + " -pl " + VhQuoted(LutProfile("fogra29_v2.icc")) + " < " +
                     VhQuoted(file));
    // An EXPECT rather than an ASSERT, since gtest's fatal checks only compile in functions
    // returning void. After a failed command the ramp may be short, which is why the caller
    // asserts its size before indexing.
    EXPECT_EQ(result.status, 0);
    std::vector<std::vector<double>> ramp;
    std::istringstream lines(result.output);
    std::string line;
    while (std::getline(lines, line))
    {
        // xicclu prints the input, the marker and then the result on one line. Lines without the
        // marker are passed over, so they don't shift the ramp.
        const size_t arrow = line.find("-> Lut ->");
        if (arrow == std::string::npos) continue;
        // The marker is 9 characters long, so arrow + 9 is the first character behind it. A line
        // with fewer than four numbers leaves the missing inks at 0.
        std::istringstream values(line.substr(arrow + 9));
        std::vector<double> device(4);
        for (double& v : device)
            values >> v;
        ramp.push_back(device);
    }
    return ramp;
}

TEST(VhICCOutputProfileSections, GrayBalanceFollowsTheProfilesPerceptualTable)
{
    const std::vector<ReportCall> calls =
        RecordReport(LutProfile("fogra29_v2.icc"), OnlySections({"ReportGrayBalance"}));
    // One chart for each of the four intents named in the legends below.
    EXPECT_EQ(SectionCallsTagged(calls, "BeginGraphic").size(), 4u);
    std::vector<std::string> legends;
    for (const ReportCall& call : SectionCallsTagged(calls, "DrawText"))
        legends.push_back(call[1]);
    EXPECT_EQ(legends, (std::vector<std::string>{
                           "L", "CMYK", "Perceptual", "L", "CMYK", "Relative+BPC", "L", "CMYK",
                           "Relative Colorimetric", "L", "CMYK", "Absolute Colorimetric"}));

    // The first chart: 18 grid lines, then one curve of 101 points per ink.
    const std::vector<ReportCall> chart = CallsFrom(calls, "BeginGraphic", nullptr, "EndGraphic");
    // A grid line is recorded as a Move and a Line, so 18 of them give 36 points. A curve is one
    // Move and 100 Lines, 101 points. The expected total is 36 + 4 * 101 = 440, with the grid
    // first and the inks following in order.
    std::vector<ReportCall> points;
    for (const ReportCall& call : chart)
        if (call[0] == "Move" || call[0] == "Line") points.push_back(call);
    ASSERT_EQ(points.size(), 36u + 4u * 101u);
    const std::vector<std::vector<double>> oracle = XiccluGrayRamp("-fb -ip");
    ASSERT_EQ(oracle.size(), 101u);
    double worst = 0;
    for (size_t c = 0; c < 4; ++c)
        for (size_t i = 0; i <= 100; ++i)
        {
            // The 36 grid points are skipped, then c whole curves. For ink 2 at L* = 50 the index
            // is 36 + 202 + 50 = 288.
            const ReportCall& point = points[36 + c * 101 + i];
            // The chart is 255 units wide for L* 0 to 100, so L* = 40 sits at x = 102. The
            // recorded coordinate is text, hence the small tolerance.
            EXPECT_NEAR(std::stod(point[1]), i * 2.55, 0.01);
            // xicclu's 0..1 is scaled to the chart's 0..255 height before the two are compared.
            // The largest deviation over all inks is kept, so one bad point is enough to fail the
            // limit below.
            worst = std::max(worst, std::fabs(std::stod(point[2]) - 255 * oracle[i][c]));
        }
    EXPECT_LE(worst, 0.5);
    RecordProperty("GrayBalancePerceptualWorst", std::to_string(worst));

    // The second chart beside LittleCMS's relative colorimetric with black-point compensation:
    // reported, not held to a limit.
    std::vector<ReportCall> second;
    // CallsFrom is used above for the first chart, so the second is found by counting. The flag is
    // set at the second BeginGraphic and cleared at the third, where the comparison with 2 turns
    // false again.
    bool inSecond = false;
    int32_t graphics = 0;
    for (const ReportCall& call : calls)
    {
        if (call[0] == "BeginGraphic") inSecond = ++graphics == 2;
        if (inSecond && (call[0] == "Move" || call[0] == "Line")) second.push_back(call);
    }
    ASSERT_EQ(second.size(), 36u + 4u * 101u);
    std::string input;
    for (int32_t l = 0; l <= 100; ++l)
        input += std::to_string(l) + " 0 0\n";
    const std::filesystem::path file = VhTestFolder() / "bpc.txt";
    VhWriteTestFile(file, input);
    const VhCommandResult bpc =
        VhRunCommand("transicc -n -t1 -b -i '*Lab' -o " + VhQuoted(LutProfile("fogra29_v2.icc")) +
                     " < " + VhQuoted(file));
    ASSERT_EQ(bpc.status, 0);
    std::istringstream values(bpc.output);
    std::vector<double> device;
    // With -n transicc prints bare numbers, so the output reads as one flat list until extraction
    // fails. Colour i has its four inks at device[4 * i] to device[4 * i + 3]; the size check
    // below makes that indexing valid.
    for (double v; values >> v;)
        device.push_back(v);
    ASSERT_EQ(device.size(), 4u * 101u);
    double bpcWorst = 0;
    // transicc gives CMYK in percent, so the factor to the chart's 0..255 is 2.55, not the 255
    // used for xicclu's values.
    for (size_t c = 0; c < 4; ++c)
        for (size_t i = 0; i <= 100; ++i)
            bpcWorst = std::max(bpcWorst, std::fabs(std::stod(second[36 + c * 101 + i][2]) -
                                                    2.55 * device[i * 4 + c]));
    RecordProperty("GrayBalanceRelativeBPCWorst", std::to_string(bpcWorst));
}

TEST(VhICCOutputProfileSections, GamutChartsOfAFourInkProfile)
{
    const std::vector<ReportCall> calls =
        RecordReport(LutProfile("fogra29_v2.icc"), OnlySections({"ReportGamut"}));
    // Three charts, each with its legend in a strip below it.
    EXPECT_EQ(SectionCallsTagged(calls, "BeginGraphic").size(), 6u);
    // No ink beyond the fourth: no dots.
    EXPECT_TRUE(SectionCallsTagged(calls, "FillCircle").empty());
    // Other texts of the charts are drawn with DrawText too, so the intent names are filtered out
    // by content. The relative and absolute names both contain "Colorimetric"; the perceptual one
    // has to match whole.
    std::vector<std::string> legends;
    for (const ReportCall& call : SectionCallsTagged(calls, "DrawText"))
        if (call[1].find("Colorimetric") != std::string::npos || call[1] == "Perceptual")
            legends.push_back(call[1]);
    EXPECT_EQ(legends,
              (std::vector<std::string>{"Perceptual", "Relative Colorimetric",
                                        "Absolute Colorimetric", "Relative Colorimetric",
                                        "Perceptual"}));
    // The two detail charts side by side, and their legends below them.
    const std::vector<ReportCall> ends = SectionCallsTagged(calls, "EndGraphic");
    // Six ends for three charts and three legend strips. In the modes below 2 ends the row and 0
    // keeps it open: the main chart and its legend each end a row, then the two detail charts
    // share one (0, 2) and so do their legends (0, 2).
    ASSERT_EQ(ends.size(), 6u);
    std::vector<std::string> modes;
    for (const ReportCall& end : ends)
        modes.push_back(end[1]);
    EXPECT_EQ(modes, (std::vector<std::string>{"2", "2", "0", "2", "0", "2"}));
}

namespace
{
// The report's gamut section alone as a PDF file.
std::filesystem::path GamutSectionPDF(const std::filesystem::path& profile)
{
    // A local object, so it lives until the function returns and covers the whole run of the
    // report.
    VhProfileTestTools::InstalledProfiles installed(VhTestFolder() / "installed");
    std::filesystem::create_directories(VhTestFolder() / "installed");
    PDFInstallFilterHooks();
    // The report holds the raw pointer from writer.Get(). The writer is declared first and
    // therefore destroyed last, so it outlives the report.
    VhObjectPtr<VhPDFWriter> writer(new VhPDFWriter, true);
    VhObjectPtr<VhICCOutputProfileTest> report(
        new VhICCOutputProfileTest(writer.Get(), OnlySections({"ReportGamut"})), true);
    report->Run(VhFileSpec(VhString(profile.c_str())), VhFileSpec());
    const std::filesystem::path pdf = VhTestFolder() / "gamut.pdf";
    // The report only draws into the writer. The file exists after this call, which has to follow
    // Run().
    writer->Save(VhFileSpec(VhString(pdf.c_str())));
    return pdf;
}
} // namespace

// What mupdf finds drawn on the gamut page, as rectangles: the legends stand clear of the charts'
// grid lines, and every axis label inside its own chart, uncovered by a chart drawn after it and
// clear of the lines it names.
TEST(VhICCOutputProfileSections, GamutLegendsAndLabelsStayClearOfTheGrid)
{
    using namespace vhpagetrace;
    // One CMYK and one RGB profile, so the layout is checked for both kinds.
    for (const std::filesystem::path& profile :
         {LutProfile("fogra29_v2.icc"), std::filesystem::path("/usr/share/color/icc/sRGB.icc")})
    {
        SCOPED_TRACE(profile.string());
        const std::filesystem::path pdf = GamutSectionPDF(profile);
        PageTrace trace;
        // The page with the gamut charts is the first of up to three that shows the text
        // "Perceptual". If none does, the trace of page 3 is left and the checks below work on
        // that.
        for (int page = 1; page <= 3 && trace.Texts("Perceptual").empty(); ++page)
            trace = ReadPageTrace(pdf, page);
        std::vector<Fill> charts;
        // A chart is recognised by its light gray background, compared as the text of the trace.
        // If the report's background colour changes, this string has to change with it, or the
        // count below is 0.
        for (const Fill& fill : trace.fills)
            if (fill.color == ".949 .949 .949") charts.push_back(fill);
        ASSERT_EQ(charts.size(), 3u);
        // The grid: lines across a whole chart.
        std::vector<Segment> grid;
        // Short strokes such as pieces of a gamut outline must not count as grid lines, so a
        // stroke has to span more than 0.9 of the chart's width. For a horizontal or vertical line
        // the sum of the two differences is its length. The same width is used for vertical lines,
        // which works because the charts are about square.
        for (const Segment& line : trace.strokes)
            for (const Fill& chart : charts)
            {
                const double width = chart.box.right - chart.box.left;
                const bool across = std::abs(line.x1 - line.x2) + std::abs(line.y1 - line.y2) >
                                    0.9 * width;
                // One unit of slack on each side, so lines drawn exactly on the chart's border
                // still count as inside.
                const Box inside{chart.box.left - 1, chart.box.top - 1, chart.box.right + 1,
                                 chart.box.bottom + 1};
                // The end points may come in either order. The box for Contains() is built from
                // their minimum and maximum.
                if (across && inside.Contains(Box{std::min(line.x1, line.x2),
                                                  std::min(line.y1, line.y2),
                                                  std::max(line.x1, line.x2),
                                                  std::max(line.y1, line.y2)}))
                    grid.push_back(line);
            }
        // At least 12 lines a chart. Without this check an empty grid would let every test of
        // crossed() below pass without testing anything.
        ASSERT_GE(grid.size(), 3u * 12);
        // True when at least one grid line of any chart runs through the box, so a legend is also
        // held clear of the neighbouring chart's lines.
        const auto crossed = [&](const Box& box)
        {
            return std::any_of(grid.begin(), grid.end(),
                               [&](const Segment& line) { return line.Crosses(box); });
        };
        for (const char* legend : {"Perceptual", "Relative Colorimetric", "Absolute Colorimetric"})
            for (const TextRun* run : trace.Texts(legend))
                EXPECT_FALSE(crossed(run->box)) << legend;
        // Counts the labels really found. The loops below check nothing for a label the trace
        // doesn't contain, so the total of 3 * 6 = 18 at the end is what proves that all were
        // drawn.
        int32_t labels = 0;
        for (const char* label : {"100", "-100", "a", "b"})
            for (const TextRun* run : trace.Texts(label))
            {
                SCOPED_TRACE(label);
                ++labels;
                // Labels need half a unit of distance from the lines, not just the absence of an
                // overlap, so the box is widened on all four sides.
                const Box clear{run->box.left - 0.5, run->box.top - 0.5, run->box.right + 0.5,
                                run->box.bottom + 0.5};
                EXPECT_FALSE(crossed(clear));
                // The label's box has to lie completely inside one chart. One that sticks out over
                // the edge finds no owner and fails.
                const auto own = std::find_if(charts.begin(), charts.end(), [&](const Fill& c)
                                              { return c.box.Contains(run->box); });
                EXPECT_NE(own, charts.end());
                for (const Fill& chart : charts)
                {
                    // A chart filled after the text was drawn would paint over it. Charts drawn
                    // earlier, the label's own among them, may lie under the label.
                    if (chart.order > run->order)
                    {
                        EXPECT_FALSE(chart.box.Intersects(run->box));
                    }
                }
            }
        EXPECT_EQ(labels, 3 * 6);
    }
}

TEST(VhICCOutputProfileSections, LightnessPatchesAreNeutral)
{
    const std::vector<ReportCall> calls =
        RecordReport(LutProfile("fogra29_v2.icc"), OnlySections({"ReportLightness"}));
    EXPECT_EQ(SectionCallsTagged(calls, "BeginGraphic").size(), 3u);
    // Only the calls of one chart are looked at, from its title to the next EndGraphic. In this
    // chart the colours are written as Lab values, so neutrality can be read from them directly.
    const std::vector<ReportCall> lab =
        CallsFrom(calls, "Text", "Lightness (TestProfile -> Colorimetric -> Lab)\n", "EndGraphic");
    size_t patches = 0;
    for (const ReportCall& call : lab)
        if (call[0] == "Option" && call[1] == "Color")
        {
            std::istringstream values(call[2]);
            // The start values for a and b are outside what is expected. A colour option with too
            // few numbers leaves them at 1 and fails, instead of passing as neutral.
            double l = -1, a = 1, b = 1;
            values >> l >> a >> b;
            EXPECT_EQ(a, 0.0);
            EXPECT_EQ(b, 0.0);
            EXPECT_GE(l, 0.0);
            EXPECT_LE(l, 100.0);
            ++patches;
        }
    // The loop above accepts a chart without patches; this count is what requires them.
    EXPECT_EQ(patches, 6642u);
}
} // namespace

namespace
{
// Keeps the order of the Text calls, so a label and the value written after it are neighbours in
// the result. Text placed with DrawText is not included.
std::vector<std::string> SectionTexts(const std::vector<ReportCall>& calls)
{
    std::vector<std::string> texts;
    for (const ReportCall& call : calls)
        if (call[0] == "Text") texts.push_back(call[1]);
    return texts;
}

// Compares whole strings, so a line end belongs to the text: "2. Dot Gain\n" is not found by "2.
// Dot Gain". That matters for the negative checks, which a misspelt text would satisfy.
bool HasSectionText(const std::vector<std::string>& texts, const std::string& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// A link built by collink, with no profile placed in the installed folder by this test. The gray
// balance section then has nothing to start from and must say so in place of its charts.
TEST(VhICCOutputProfileSections, LinkWithoutInstalledSourceSaysSo)
{
    const std::filesystem::path fogra = LutProfile("fogra29_v2.icc");
    const std::filesystem::path link = VhTestFolder() / "collink.icc";
    ASSERT_EQ(VhRunCommand("collink -ql " + VhQuoted(fogra) + " " + VhQuoted(fogra) + " " +
                           VhQuoted(link))
                  .status,
              0);
    const std::vector<ReportCall> calls = RecordReport(link, OnlySections({"ReportGrayBalance"}));
    const std::vector<std::string> texts = SectionTexts(calls);
    EXPECT_TRUE(HasSectionText(texts, "No source profile.\n"));
    EXPECT_TRUE(SectionCallsTagged(calls, "BeginGraphic").empty());
}

TEST(VhICCOutputProfileSections, LinkGrayBalanceOfInstalledProfiles)
{
    // The profile is copied in before the link is made, and the link's settings name that copy by
    // its full path as both source and destination.
    const std::filesystem::path installed = VhTestFolder() / "installed";
    std::filesystem::create_directories(installed);
    const std::filesystem::path fogra = installed / "fogra29.icc";
    std::filesystem::copy_file(LutProfile("fogra29_v2.icc"), fogra);
    // The link returns its input unchanged and has the same profile on both sides. Input and
    // output black must therefore come out equal, which the last two checks rely on.
    const VhObjectPtr<VhICCProfile> link = VhProfileTestTools::MakeFunctionLink(
        VhColorTypeCMYK, VhColorTypeCMYK, [](const VhVector& in) { return in; },
        VhProfileTestTools::InfoOf(
            {{"SrcProfile", fogra.string()}, {"DstProfile", fogra.string()}}),
        3);
    const std::filesystem::path path = VhTestFolder() / "installed_link.icc";
    link->WriteFile(VhProfileTestTools::SpecOf(path), 0, true);
    const std::vector<ReportCall> calls = RecordReport(path, OnlySections({"ReportGrayBalance"}));
    const std::vector<std::string> texts = SectionTexts(calls);
    EXPECT_FALSE(HasSectionText(texts, "No source profile.\n"));
    std::vector<std::string> titles;
    // Only the two column titles are kept; other drawn texts don't matter here. Their order also
    // fixes which black-point row below belongs to which column.
    for (const ReportCall& call : SectionCallsTagged(calls, "DrawText"))
        if (call[1] == "Input" || call[1] == "Output") titles.push_back(call[1]);
    EXPECT_EQ(titles, (std::vector<std::string>{"Input", "Output"}));
    // Two black-point rows per column: device black, then its PCS value.
    std::vector<size_t> rows;
    // Positions and not just a count, because the value of a label is the text that follows it, at
    // index + 1.
    for (size_t i = 0; i < texts.size(); ++i)
        if (texts[i] == "CMYK:") rows.push_back(i);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(HasSectionText(texts, "Lab:"));

    // The input black is what xicclu's perceptual inverse makes of Lab black.
    const VhCommandResult black =
        VhRunCommand("echo 0 0 0 | xicclu -fb -ip -pl " + VhQuoted(LutProfile("fogra29_v2.icc")));
    const size_t arrow = black.output.find("-> Lut ->");
    ASSERT_NE(arrow, std::string::npos);
    std::istringstream values(black.output.substr(arrow + 9));
    std::string expected;
    for (int32_t c = 0; c < 4; ++c)
    {
        double v = 0;
        values >> v;
        // Rebuilds the text as the report writes it: whole percents with " / " between the inks. A
        // black of 0.756 0.68 0.671 0.9 gives "76 / 68 / 67 / 90".
        expected += (c ? " / " : "") + std::to_string(int(std::lround(v * 100)));
    }
    EXPECT_EQ(texts[rows[0] + 1], expected);
    EXPECT_EQ(texts[rows[1] + 1], expected);
}
} // namespace

namespace
{
// One layout case: the two options as given to the report and the geometry expected for its nine
// diagrams.
struct GradientLayoutRow
{
    const char* name;
    // Null leaves GradientDiagramsPerLine unset, which is not the same as giving it a value; the
    // report then uses its default.
    const char* perLine;
    // The DiagramSize option, null for unset. The last two rows of the table sit on both sides of
    // the limit: -10 behaves like an unset size and -9 is used as a width.
    const char* size;
    // The x positions of one row of diagrams. They repeat for the following rows, so the list's
    // length is the number of diagrams a row. A single "-1.00" is for diagrams that stand alone.
    std::vector<std::string> x;
    // Follows from the 500 points of width and gaps of 10: two a line are (500 - 10) / 2 = 245
    // wide with the second at 255, three are (500 - 20) / 3 = 160 wide with the others at 170 and
    // 340.
    const char* width;
    // EndGraphic modes of the diagrams, in order.
    std::string ends;
};

TEST(VhICCOutputProfileSections, GradientDiagramsInRows)
{
    // The recorder has no page area: its width reads as 500.
    const std::vector<GradientLayoutRow> rows = {
        {"two a line", nullptr, nullptr, {"0.00", "255.00"}, "245.00", "020202020"},
        {"three a line", "3", nullptr, {"0.00", "170.00", "340.00"}, "160.00", "002002002"},
        {"capped size", nullptr, "200", {"0.00", "210.00"}, "200.00", "020202020"},
        {"size above the width", nullptr, "300", {"0.00", "255.00"}, "245.00", "020202020"},
        {"one a line", "1", nullptr, {"-1.00"}, "500.00", "222222222"},
        {"none a line reads one", "0", nullptr, {"-1.00"}, "500.00", "222222222"},
        {"size -10 counts as unset", nullptr, "-10", {"0.00", "255.00"}, "245.00", "020202020"},
        {"size -9 is taken",
         nullptr,
         "-9",
         {"0.00", "1.00", "2.00", "3.00", "4.00", "5.00", "6.00", "7.00", "8.00"},
         "-9.00",
         "000000000"},
    };
    for (const GradientLayoutRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhDataBase options = OnlySections({"ReportGradients"});
        // Options with a null value are not written at all, so these rows test the report's
        // defaults.
        if (row.perLine) options.SetString("GradientDiagramsPerLine", row.perLine);
        if (row.size) options.SetString("DiagramSize", row.size);
        const std::vector<ReportCall> calls = RecordReport(LutProfile("fogra29_v2.icc"), options);
        const std::vector<ReportCall> graphics = SectionCallsTagged(calls, "BeginGraphic");
        ASSERT_EQ(graphics.size(), 9u);
        // One digit for each diagram. With three a line every third closes its row, "002002002".
        // With two a line the ninth is alone in its row and still gets 0, so the string ends in 0.
        std::string ends;
        for (const ReportCall& call : SectionCallsTagged(calls, "EndGraphic"))
            ends += call[1];
        EXPECT_EQ(ends, row.ends);
        for (size_t i = 0; i < graphics.size(); ++i)
        {
            EXPECT_EQ(graphics[i][1], row.width) << i;
            // The position within the row is i modulo the length of the list: with three a line
            // diagram 4 is the second of its row and starts at 170.
            EXPECT_EQ(graphics[i][3], row.x[i % row.x.size()]) << i;
        }
    }
}

TEST(VhICCOutputProfileSections, GradientsOfAPrinterProfile)
{
    const std::vector<ReportCall> calls =
        RecordReport(LutProfile("fogra29_v2.icc"), OnlySections({"ReportGradients"}));
    std::vector<std::string> names;
    // "Lab " is an extra label that isn't the name of a gradient, so it is left out. The nine
    // names that remain match the nine diagrams counted in the layout test.
    for (const ReportCall& call : SectionCallsTagged(calls, "DrawText"))
        if (call[1] != "Lab ") names.push_back(call[1]);
    EXPECT_EQ(names, (std::vector<std::string>{"Gray", "CMY", "Cyan", "Magenta", "Yellow", "Black",
                                               "Red", "Green", "Blue"}));
}

TEST(VhICCOutputProfileSections, LinearityAndDotGainOfAPrinterProfile)
{
    const std::vector<ReportCall> calls =
        RecordReport(LutProfile("fogra29_v2.icc"), OnlySections({"ReportLinearity"}));
    const std::vector<std::string> texts = SectionTexts(calls);
    EXPECT_TRUE(HasSectionText(texts, "1. Linearity\n"));
    // Two charts, then each ink's table of two parts in both modes.
    EXPECT_GE(SectionCallsTagged(calls, "BeginGraphic").size(), 2u);
    // Four inks, two parts and two modes make 4 * 2 * 2 = 16 tables. It is a lower bound, so
    // further tables don't fail the test.
    EXPECT_GE(SectionCallsTagged(calls, "BeginTable").size(), 16u);
    // FOGRA29L holds colorimetric measurements only: no dot-gain section, no error.
    EXPECT_FALSE(HasSectionText(texts, "2. Dot Gain\n"));
}
} // namespace

namespace
{
// The first number of the tool's line that starts with the prefix.
double GamutToolNumber(const std::string& output, const std::string& prefix)
{
    // A missing prefix fails the test and returns 0 without reaching substr(), which would throw
    // for a position past the end. Dividing by that 0 in the caller fails its ratio check as well.
    const size_t at = output.find(prefix);
    EXPECT_NE(at, std::string::npos) << output;
    return at == std::string::npos ? 0.0 : std::stod(output.substr(at + prefix.size()));
}

// The cells of the table rows after the header, five a row.
std::vector<std::vector<std::string>> GamutVolumeRows(const std::vector<ReportCall>& calls)
{
    // The first cell of a row can be a name written with ShortenPath instead of Text. Both have to
    // be collected, or the cells would slip out of their columns.
    std::vector<std::string> cells;
    for (const ReportCall& call : CallsFrom(calls, "BeginTable", "5", "EndTable"))
        if (call[0] == "Text" || call[0] == "ShortenPath") cells.push_back(call[1]);
    std::vector<std::vector<std::string>> rows;
    // Starts at 5 to skip the header's cells. 20 cells give the rows at 5, 10 and 15; cells at the
    // end that don't fill a row are dropped.
    for (size_t i = 5; i + 5 <= cells.size(); i += 5)
        rows.emplace_back(cells.begin() + long(i), cells.begin() + long(i + 5));
    return rows;
}

TEST(VhICCOutputProfileSections, GamutVolumeAgainstArgyll)
{
    // The expected table has the profile itself in row 0, then sRGB and AdobeRGB. Cell 1 of a row
    // is the volume and cell 3 the share of the profile's volume that lies in both gamuts.
    const std::filesystem::path fogra = LutProfile("fogra29_v2.icc");
    const std::vector<ReportCall> calls =
        RecordReport(fogra, OnlySections({"ReportGamutVolume"}), "/usr/share/color/icc/Gray.icc");
    const std::vector<std::vector<std::string>> rows = GamutVolumeRows(calls);
    // A gray reference adds no row.
    ASSERT_EQ(rows.size(), 3u);
    // The blank in front comes from the fixed width: "%6.1f%%" turns 100 into " 100.0%".
    EXPECT_EQ(rows[0][2], " 100.0%");
    EXPECT_EQ(rows[0][3], "-");
    EXPECT_EQ(rows[1][0], "sRGB");
    EXPECT_EQ(rows[2][0], "AdobeRGB");

    // The numbers are the hull's own, as the table formats them.
    VhICCProfile profile;
    // The same hulls are computed here directly through the library. That separates a mistake in
    // the table from one in the volumes, which are compared with another program further down.
    profile.ReadFile(VhProfileTestTools::SpecOf(fogra), VhICCReadAll);
    const VhObjectPtr<VhTrafo> trafo(profile.CreateDeviceToPCSTrafo(3, VhICCOwnTables, nullptr),
                                     true);
    VhObjectPtr<VhGamut> hull(new VhGamut, true);
    hull->Calculate(trafo.Get(), 0);
    const VhObjectPtr<VhTrafo> srgbTrafo(new VhStandardRGBTrafo(VhColorTypeRGB, VhColorTypeLab, 3),
                                         true);
    VhObjectPtr<VhGamut> srgb(new VhGamut, true);
    srgb->Calculate(srgbTrafo.Get(), 0);
    double other = 0, intersection = 0, unionVolume = 0;
    // Returns the volume of the printer's hull and fills in the volume of the other one, the part
    // they share and their union.
    const double volume = hull->GetVolume(srgb.Get(), &other, &intersection, &unionVolume);
    // Compared as text with the padding of "%9.0f", so the column's format is tested along with
    // the number.
    EXPECT_EQ(rows[0][1], VhString::Format("%9.0f", volume).CStr());
    EXPECT_EQ(rows[1][1], VhString::Format("%9.0f", other).CStr());
    EXPECT_EQ(rows[1][3], VhString::Format("%6.1f%%", intersection * 100 / volume).CStr());
    // The shared part is counted in both volumes and has to come off once. The limit is relative,
    // a millionth of the union.
    EXPECT_NEAR(unionVolume, volume + other - intersection, 1e-6 * unionVolume);

    // ArgyllCMS's volumes of the same intent.
    const std::filesystem::path work = VhTestFolder();
    // The short names matter: iccgamut writes its result as a .gam file named after the profile,
    // and viewgam below reads printer.gam and srgb.gam. copy_file throws if the target exists, so
    // the names must be free in the test folder.
    std::filesystem::copy_file(fogra, work / "printer.icc");
    std::filesystem::copy_file("/usr/share/color/icc/sRGB.icc", work / "srgb.icc");
    // Each command runs in a shell of its own, so each one has to change the folder itself. The
    // test's own current folder stays as it is.
    const std::string cd = "cd " + VhQuoted(work) + " && ";
    const double printer = GamutToolNumber(
        VhRunCommand(cd + "iccgamut -v -ia -pl printer.icc").output, "Total volume of gamut is ");
    const double standard = GamutToolNumber(
        VhRunCommand(cd + "iccgamut -v -ia -pl srgb.icc").output, "Total volume of gamut is ");
    // Needs the .gam files of the two commands above, so it has to come after them.
    const double common =
        GamutToolNumber(VhRunCommand(cd + "viewgam -i printer.gam srgb.gam both.wrl").output,
                        "Intersecting volume = ");
    // Two programs build their hulls differently, so the ratios are held to 10 percent and not to
    // equality.
    EXPECT_NEAR(volume / printer, 1.0, 0.1);
    EXPECT_NEAR(other / standard, 1.0, 0.1);
    EXPECT_NEAR(intersection / common, 1.0, 0.1);
    RecordProperty("VolumeRatios", VhString::Format("%.3f %.3f %.3f", volume / printer,
                                                    other / standard, intersection / common)
                                       .CStr());
}

TEST(VhICCOutputProfileSections, GamutVolumeOfTheReferenceProfile)
{
    const std::filesystem::path fogra = LutProfile("fogra29_v2.icc");
    // The profile serves as its own reference here. Unlike the gray one this adds a fourth row,
    // and comparing a gamut with itself must give the same volume and 100 percent in each of the
    // three share columns.
    const std::vector<std::vector<std::string>> rows =
        GamutVolumeRows(RecordReport(fogra, OnlySections({"ReportGamutVolume"}), fogra));
    ASSERT_EQ(rows.size(), 4u);
    // The row is named after the reference file without its folder and extension.
    EXPECT_EQ(rows[3][0], "fogra29_v2");
    EXPECT_EQ(rows[3][1], rows[0][1]);
    EXPECT_EQ(rows[3][2], " 100.0%");
    EXPECT_EQ(rows[3][3], " 100.0%");
    EXPECT_EQ(rows[3][4], " 100.0%");
}
} // namespace

namespace
{
// One table of the section and the transicc call that has to reproduce it.
struct RGBSamplesIntentRow
{
    const char* name;
    // The text that stands in front of the table, with its line end, since it is searched for as a
    // whole string.
    const char* heading;
    const char* transiccFlags;
    // In percent of ink. The case with black-point compensation is allowed more than the
    // perceptual one.
    double tolerance;
};

TEST(VhICCOutputProfileSections, RGBSampleTablesAgreeWithLittleCMS)
{
    // Its perceptual and colorimetric tables differ, so each table shows its own intent.
    const std::filesystem::path fogra = LutProfile("fogra39_intents_v2.icc");
    const std::vector<ReportCall> calls = RecordReport(fogra, OnlySections({"ReportRGBSamples"}));
    const std::vector<std::string> texts = SectionTexts(calls);
    // A CMYK profile: black-channel patterns, no extra channels.
    EXPECT_TRUE(HasSectionText(texts, "Black Channel (RGB -> Perceptual -> TestProfile)\n"));
    EXPECT_FALSE(HasSectionText(texts, "5th Channel (RGB -> Perceptual -> TestProfile)\n"));

    // The names follow the lines of the input below one for one, because the same index i picks
    // the name and the expected colour. "Cyan Light", for example, is the ninth name and belongs
    // to 127.5 255 255.
    const char* const names[] = {"Black",      "White",         "Red",         "Green",
                                 "Blue",       "Cyan",          "Magenta",     "Yellow",
                                 "Cyan Light", "Magenta Light", "Yellow Light"};
    const std::string input =
        "0 0 0\n255 255 255\n255 0 0\n0 255 0\n0 0 255\n0 255 255\n255 0 255\n255 255 0\n"
        "127.5 255 255\n255 127.5 255\n255 255 127.5\n";
    const std::filesystem::path inputFile = VhTestFolder() / "rgb.txt";
    VhWriteTestFile(inputFile, input);
    const RGBSamplesIntentRow rows[] = {{"perceptual", "Samples (Perceptual)\n", "-t0", 1.0},
                                        {"relative colorimetric with black-point compensation",
                                         "Samples (Colorimetric+BPC)\n", "-t1 -b", 2.0}};
    for (const RGBSamplesIntentRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        const VhCommandResult oracle =
            VhRunCommand(std::string("transicc -n ") + row.transiccFlags +
                         " -i /usr/share/color/icc/colord/ECI-RGBv1.icc -o " + VhQuoted(fogra) +
                         " < " + VhQuoted(inputFile));
        ASSERT_EQ(oracle.status, 0);
        std::istringstream lines(oracle.output);
        std::string line;
        std::vector<std::vector<double>> expected;
        while (std::getline(lines, line))
        {
            std::istringstream numbers(line);
            // A line that doesn't start with four numbers is dropped. The count of 11 below
            // notices if a result is lost that way.
            std::vector<double> cmyk(4, -1.0);
            if (numbers >> cmyk[0] >> cmyk[1] >> cmyk[2] >> cmyk[3]) expected.push_back(cmyk);
        }
        ASSERT_EQ(expected.size(), 11u);
        // Both tables use the same sample names, so each search starts at the heading of its own
        // table. Starting at the first text would find the perceptual cells for both.
        const auto heading = std::find(texts.begin(), texts.end(), row.heading);
        ASSERT_NE(heading, texts.end());
        for (size_t i = 0; i < 11; ++i)
        {
            SCOPED_TRACE(names[i]);
            const auto at = std::find(heading, texts.end(), names[i]);
            ASSERT_NE(at, texts.end());
            ASSERT_NE(at + 1, texts.end());
            // The cell behind the name holds four numbers with slashes between them, such as "12 /
            // 0 / 5 / 40". Each slash is read as a word of its own, which needs the blanks around
            // it.
            std::istringstream cell(*(at + 1));
            for (size_t c = 0; c < 4; ++c)
            {
                double value = -1;
                std::string slash;
                cell >> value;
                if (c < 3) cell >> slash;
                // The extra 0.5 is the most that rounding to whole percents can move a value.
                EXPECT_NEAR(value, expected[i][c], row.tolerance + 0.5) << c;
            }
        }
    }
}

// Ten rectangles for five blues, two for each as in the test with a sample file. It depends on the
// current folder holding no ColorHueSamples.txt.
TEST(VhICCOutputProfileSections, HueSamplesWithoutSampleFileShowFiveBlues)
{
    const std::vector<ReportCall> calls =
        RecordReport(LutProfile("fogra29_v2.icc"), OnlySections({"ReportHueSamples"}));
    EXPECT_EQ(SectionCallsTagged(calls, "BeginGraphic").size(), 1u);
    EXPECT_EQ(SectionCallsTagged(calls, "FillRect").size(), 10u);
    // Not a PDF writer: the colour space stays untouched.
    for (const ReportCall& call : SectionCallsTagged(calls, "Option"))
        EXPECT_NE(call[1], "ColorSpace");
}

// A sample file of the current folder (where the report looks first) for the report's run; the
// folder the test started in comes back at the end.
class HueSampleFolder
{
public:
    // The start folder is stored before the body changes it. The current folder belongs to the
    // whole process, so the object has to stay alive for as long as the report runs, and relative
    // paths mean something else in that time.
    explicit HueSampleFolder(const std::string& text) : m_Start(std::filesystem::current_path())
    {
        const std::filesystem::path folder = VhTestFolder() / "huesamples";
        std::filesystem::create_directories(folder);
        VhWriteTestFile(folder / "ColorHueSamples.txt", text);
        std::filesystem::current_path(folder);
    }
    // Runs on every way out of the scope, including a failed ASSERT or an exception, so later
    // tests start in the folder they expect.
    ~HueSampleFolder() { std::filesystem::current_path(m_Start); }
    // A copy would set the current folder back a second time, possibly while another sample folder
    // is in use.
    HueSampleFolder(const HueSampleFolder&) = delete;
    HueSampleFolder& operator=(const HueSampleFolder&) = delete;

private:
    std::filesystem::path m_Start;
};

// The values of a "Color" option as the diagrams write them.
std::vector<double> HueSampleColor(const std::string& text)
{
    // Stops at the first thing that isn't a number, so a text without numbers at its start gives
    // an empty list. The lines transicc prints are read with it too.
    std::istringstream numbers(text);
    std::vector<double> values;
    double value = 0.0;
    while (numbers >> value)
        values.push_back(value);
    return values;
}

// ECI-RGB v1 of Lab colours, relative colorimetric, by LittleCMS from the colord profile.
std::vector<std::vector<double>> HueSampleECIRGB(const std::vector<std::vector<double>>& lab)
{
    std::string lines;
    for (const std::vector<double>& row : lab)
        lines += std::to_string(row[0]) + " " + std::to_string(row[1]) + " " +
                 std::to_string(row[2]) + "\n";
    const std::filesystem::path input = VhTestFolder() / "huesamples-lab.txt";
    VhWriteTestFile(input, lines);
    const VhCommandResult result =
        VhRunCommand("transicc -n -t1 -i '*Lab' -o /usr/share/color/icc/colord/ECI-RGBv1.icc < " +
                     VhQuoted(input));
    EXPECT_EQ(result.status, 0);
    std::vector<std::vector<double>> rgb;
    std::istringstream text(result.output);
    std::string line;
    while (std::getline(text, line))
    {
        const std::vector<double> values = HueSampleColor(line);
        // Lines that don't hold exactly three numbers are not results and are skipped. The caller
        // checks the number of colours it gets back.
        if (values.size() == 3) rgb.push_back(values);
    }
    return rgb;
}

// With a sample file beside it the section shows the file's samples in groups of nine, Lab
// samples as ECI-RGB; a group that is not full is not drawn, and a file that is no chart is the
// chart reader's error.
TEST(VhICCOutputProfileSections, HueSamplesFromTheSampleFile)
{
    const std::string data = std::string(VH_TEST_DATA_DIR) + "/report/huesamples/";
    // A complete chart with five RGB samples. It is valid input but short of the nine a group
    // needs, so it must lead to no drawing and no error.
    const std::string five =
        "CGATS.17\nNUMBER_OF_FIELDS 3\nBEGIN_DATA_FORMAT\nRGB_R RGB_G RGB_B\nEND_DATA_FORMAT\n"
        "NUMBER_OF_SETS 5\nBEGIN_DATA\n1 2 3\n4 5 6\n7 8 9\n10 11 12\n13 14 15\nEND_DATA\n";
    struct HueSampleRow
    {
        const char* name;
        std::string text;
        // Expected number of full groups; each gives one graphic and 9 * 2 = 18 rectangles.
        size_t groups;
        // The first sample's colour as the section draws it, 0..255; empty: not checked.
        std::vector<double> first;
    };
    // This Lab colour stands for the first sample of lab-one-group.txt, so the two have to be
    // changed together.
    const std::vector<std::vector<double>> labFirst = HueSampleECIRGB({{50, 40, 20}});
    ASSERT_EQ(labFirst.size(), 1u);
    // The colours are on the 0..255 scale of the drawing: 140.25, 70.125 and 103.785 are 55, 27.5
    // and 40.7 percent of 255.
    const std::vector<HueSampleRow> rows = {
        {"two groups of RGB",
         VhReadTestFile(data + "rgb-two-groups.txt"),
         2,
         {140.25, 70.125, 103.785}},
        {"one group of Lab", VhReadTestFile(data + "lab-one-group.txt"), 1, labFirst[0]},
        {"five samples, no full group", five, 0, {}},
    };
    for (const HueSampleRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        ASSERT_FALSE(row.text.empty());
        // Made anew for each row and gone at the end of the loop body, so the folder is switched
        // back before the next row switches it again.
        const HueSampleFolder folder(row.text);
        const std::vector<ReportCall> calls =
            RecordReport(LutProfile("fogra29_v2.icc"), OnlySections({"ReportHueSamples"}));
        EXPECT_EQ(SectionCallsTagged(calls, "BeginGraphic").size(), row.groups);
        // Each sample of a group left as it is and right converted.
        EXPECT_EQ(SectionCallsTagged(calls, "FillRect").size(), 18 * row.groups);
        if (row.first.empty()) continue;
        // The part from the first graphic up to its first rectangle. The last call in it sets the
        // colour that rectangle is filled with, which is the first sample unconverted.
        const std::vector<ReportCall> graphic =
            CallsFrom(calls, "BeginGraphic", nullptr, "FillRect");
        ASSERT_FALSE(graphic.empty());
        const ReportCall& color = graphic.back();
        ASSERT_EQ(color[0], "Option");
        ASSERT_EQ(color[1], "Color");
        const std::vector<double> drawn = HueSampleColor(color[2]);
        ASSERT_EQ(drawn.size(), 3u);
        for (size_t c = 0; c < 3; ++c)
            EXPECT_NEAR(drawn[c], row.first[c], 1.0) << c;
    }
    const HueSampleFolder broken("no chart at all\n");
    // The error leaves the report as an exception; VhErrorCodeOf turns it into its code for the
    // comparison.
    EXPECT_EQ(
        VhErrorCodeOf(
            [&]
            { RecordReport(LutProfile("fogra29_v2.icc"), OnlySections({"ReportHueSamples"})); }),
        VhFormatErr);
}
} // namespace

namespace
{
// An RGB TIFF of a colour ramp with sRGB embedded, made by ImageMagick; without the profile when
// a name is given.
std::filesystem::path SampleImageWithSRGB(const std::filesystem::path& folder,
                                          const char* withoutProfile = nullptr)
{
    std::filesystem::create_directories(folder);
    // The second parameter is both the file name and the switch that leaves the profile out.
    const std::filesystem::path image = folder / (withoutProfile ? withoutProfile : "ramp.tif");
    const std::string profile =
        withoutProfile ? "" : "-profile /usr/share/color/icc/sRGB.icc ";
    // The size of 40 by 30 pixels is repeated in the tests that compute picture heights. Without
    // compression the samples are stored as they are.
    EXPECT_EQ(VhRunCommand("convert -size 40x30 gradient:red-blue -type TrueColor -depth 8 " +
                           profile + "-compress none " + VhQuoted(image))
                  .status,
              0);
    return image;
}

// Builds the settings of the images section: the folder, and below "SampleImages" one entry for
// each name, Image0, Image1 and so on. A null separation or image size is left out, so the
// report's default applies.
VhDataBase SampleImageOptions(const std::filesystem::path& folder, const char* separation,
                              const std::vector<std::string>& names = {"ramp.tif"},
                              const char* imageSize = nullptr)
{
    VhDataBase options = OnlySections({"ReportImages"});
    options.SetString("ImagesPath", folder.string().c_str());
    VhObjectPtr<VhDataBase> images(new VhDataBase, true);
    for (size_t i = 0; i < names.size(); ++i)
    {
        const VhString key = VhString::Format("Image%d", int(i));
        // The options of a single image go into a database of their own under the image's key. It
        // is made only if there is something to put in it.
        if (separation || imageSize)
        {
            VhObjectPtr<VhDataBase> own(new VhDataBase, true);
            if (separation) own->SetString("Separation", separation);
            if (imageSize) own->SetString("ImageSize", imageSize);
            images->SetSubDataBase(key, own.Get());
        }
        // The same key carries the file name as a string and, if given, the image's options as a
        // sub-database.
        images->SetString(key, names[i].c_str());
    }
    options.SetSubDataBase("SampleImages", images.Get());
    return options;
}

// A printer profile of five or seven inks written by LittleCMS: A2B tables of 2 points a channel
// in which each ink darkens the paper, B2A tables of 5 points that give each ink its own share of
// the colour.
std::filesystem::path InkSampleProfile(int inks, const std::filesystem::path& file)
{
    // Works for 5 and 7 inks: any other number would get the seven-channel colour space below,
    // which its tables would not fit.
    cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
    // With version 2 the tables hold Lab in the older 16-bit encoding, so both sampling functions
    // use the V2 conversions. The two have to stay in step.
    cmsSetProfileVersion(profile, 2.1);
    cmsSetDeviceClass(profile, cmsSigOutputClass);
    cmsSetColorSpace(profile, inks == 5 ? cmsSigMCH5Data : cmsSigMCH7Data);
    cmsSetPCS(profile, cmsSigLabData);
    // Without captures the lambda converts to the function pointer LittleCMS wants. The number of
    // inks therefore comes in through the cargo pointer.
    const auto toLab = [](const cmsUInt16Number in[], cmsUInt16Number out[],
                          void* cargo) -> cmsInt32Number
    {
        double ink = 0, a = 0, b = 0;
        for (int c = 0; c < *static_cast<int*>(cargo); ++c)
        {
            const double share = in[c] / 65535.0;
            ink += share;
            a += share * 20.0 * std::cos(c);
            b += share * 20.0 * std::sin(c);
        }
        // No ink gives L* 95 with a and b at 0. The first ink alone at full gives L* 75, a 20, b
        // 0. Five full inks would reach -5, so the lightness stops at 5.
        const cmsCIELab lab{std::max(5.0, 95.0 - 20.0 * ink), a, b};
        cmsFloat2LabEncodedV2(out, &lab);
        // Returning 0 would stop the sampling and leave the rest of the table unfilled.
        return 1;
    };
    const auto toInks = [](const cmsUInt16Number in[], cmsUInt16Number out[],
                           void* cargo) -> cmsInt32Number
    {
        cmsCIELab lab;
        cmsLabEncoded2FloatV2(&lab, in);
        // For L* 20 and a = 0 the first ink gets 80 * 1 / 8 = 10 percent and the seventh 80 * 7 /
        // 8 = 70. White gives 0 for all of them. The clamp keeps the value in 0..100, so 655.35
        // times it fits 16 bits.
        for (int c = 0; c < *static_cast<int*>(cargo); ++c)
            out[c] = cmsUInt16Number(
                std::clamp((100.0 - lab.L) * (c + 1) / 8.0 + lab.a * std::cos(c), 0.0, 100.0) *
                655.35);
        return 1;
    };
    cmsPipeline* a2b = cmsPipelineAlloc(nullptr, cmsUInt32Number(inks), 3);
    // The table grows with the power of the inks, so two points a channel keep it small: 2^7 = 128
    // nodes for seven inks. The other direction has three inputs and can afford five points, 5^3 =
    // 125 nodes.
    cmsStage* forward = cmsStageAllocCLut16bit(nullptr, 2, cmsUInt32Number(inks), 3, nullptr);
    cmsStageSampleCLut16bit(forward, toLab, &inks, 0);
    // The pipeline takes over the stage, so the stages are not freed separately at the end.
    cmsPipelineInsertStage(a2b, cmsAT_END, forward);
    cmsPipeline* b2a = cmsPipelineAlloc(nullptr, 3, cmsUInt32Number(inks));
    cmsStage* backward = cmsStageAllocCLut16bit(nullptr, 5, 3, cmsUInt32Number(inks), nullptr);
    cmsStageSampleCLut16bit(backward, toInks, &inks, 0);
    cmsPipelineInsertStage(b2a, cmsAT_END, backward);
    // The same tables go under all three intents, so perceptual and colorimetric results of these
    // profiles don't differ. cmsWriteTag keeps its own copy, which allows reusing the pipeline and
    // freeing it later.
    for (cmsTagSignature tag : {cmsSigAToB0Tag, cmsSigAToB1Tag, cmsSigAToB2Tag})
        cmsWriteTag(profile, tag, a2b);
    for (cmsTagSignature tag : {cmsSigBToA0Tag, cmsSigBToA1Tag, cmsSigBToA2Tag})
        cmsWriteTag(profile, tag, b2a);
    cmsWriteTag(profile, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    cmsMLU* description = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(description, "en", "US", inks == 5 ? "five inks" : "seven inks");
    cmsWriteTag(profile, cmsSigProfileDescriptionTag, description);
    // The file is written here, so this has to come after the last tag and before the profile is
    // closed.
    EXPECT_TRUE(cmsSaveProfileToFile(profile, file.c_str()));
    cmsMLUfree(description);
    cmsPipelineFree(a2b);
    cmsPipelineFree(b2a);
    cmsCloseProfile(profile);
    return file;
}

// The sample images the tests convert: a colour ramp with sRGB embedded and without, the same in
// CMYK with the FOGRA29 profile embedded, and a CIELab TIFF.
std::filesystem::path SampleImageFolder()
{
    // The engine registers the image classes at start; the tests do it themselves.
    VhPixMapTiffRegister(VhModuleMgrRegisterCallback);
    const std::filesystem::path folder = VhTestFolder() / "images";
    const std::filesystem::path ramp = SampleImageWithSRGB(folder);
    SampleImageWithSRGB(folder, "plain.tif");
    // Starts from ramp.tif and not from plain.tif: with an embedded profile ImageMagick converts
    // from sRGB to the CMYK profile, without one it would only attach it.
    EXPECT_EQ(VhRunCommand("convert " + VhQuoted(ramp) + " -profile " +
                           VhQuoted(LutProfile("fogra29_v2.icc")) + " -compress none " +
                           VhQuoted(folder / "cmyk.tif"))
                  .status,
              0);
    // The script adds the Lab image lab8.tif, 13 by 7 pixels, which the tests below refer to by
    // name.
    EXPECT_EQ(VhRunCommand("python3 " + std::string(VH_TEST_DATA_DIR) + "/pixmap/make_tiffs.py " +
                           VhQuoted(folder))
                  .status,
              0);
    return folder;
}

// A seven-ink device link from RGB; its destination profile, when given, is named in its
// settings.
std::filesystem::path SevenInkSampleLink(const std::filesystem::path& destination = {})
{
    // Each ink follows one of the three input channels, red for inks 0, 3 and 6. RGB comes in as
    // 0..255 and inks go out in percent: 255 gives 0, 127.5 gives 50 and 0 gives 100.
    const VhObjectPtr<VhICCProfile> link = VhProfileTestTools::MakeFunctionLink(
        VhColorTypeRGB, VhColorTypeNCLR(7),
        [](const VhVector& rgb)
        {
            VhVector inks(7, VhColorTypeNCLR(7));
            for (int32_t c = 0; c < 7; ++c)
                inks[c] = 100.0 - rgb[c % 3] / 2.55;
            return inks;
        },
        destination.empty()
            ? VhDataBase()
            : VhProfileTestTools::InfoOf({{"DstProfile", destination.string()}}),
        3);
    // Two file names, so a test can have the link with and without a destination at the same time.
    const std::filesystem::path file =
        VhTestFolder() / (destination.empty() ? "seven-link.icc" : "seven-link-to.icc");
    link->WriteFile(VhProfileTestTools::SpecOf(file), 0, true);
    return file;
}

TEST(VhICCOutputProfileSections, SampleImageConversionsAndSeparations)
{
    const std::filesystem::path folder = SampleImageFolder();
    const std::filesystem::path seven = InkSampleProfile(7, VhTestFolder() / "seven.icc");
    const std::filesystem::path five = InkSampleProfile(5, VhTestFolder() / "five.icc");
    const std::filesystem::path sevenLink = SevenInkSampleLink();
    // The link's destination among the installed profiles gives its pictures a Lab preview.
    std::filesystem::create_directories(VhTestFolder() / "installed");
    // The folder has to exist before this line, since the argument writes the destination profile
    // into it before the link is made.
    const std::filesystem::path sevenLinkTo = SevenInkSampleLink(
        InkSampleProfile(7, VhTestFolder() / "installed" / "seven-installed.icc"));
    // One profile and image pair with the pictures expected from it.
    struct SeparationRow
    {
        const char* name;
        std::filesystem::path profile;
        std::string image;
        // Null leaves the option unset, and the separations are then drawn. "false" turns them
        // off.
        const char* separation;
        const char* imageSize;
        // Whether the text "Source Profile: " is expected.
        bool sourceProfile;
        // In drawing order. An empty list means that the image is not converted and nothing is
        // drawn for it.
        std::vector<std::string> captions;
        // The picture width and whether two share a row.
        const char* width;
        bool twoPerRow;
    };
    const std::vector<std::string> cmykSeparations = {
        "CMY (Perceptual)", "CMYK_K (Perceptual)", "CMYK_C (Perceptual)", "CMYK_M (Perceptual)",
        "CMYK_Y (Perceptual)"};
    // The first list is taken by value, so the appended result is a new list and the shared ones
    // stay unchanged.
    const auto with = [](std::vector<std::string> first, const std::vector<std::string>& then)
    {
        first.insert(first.end(), then.begin(), then.end());
        return first;
    };
    const std::vector<std::string> cmykPictures =
        with({"Original (RGB)", "Converted (CMYK, Perceptual)",
              "Converted (CMYK, Colorimetric+BPC)"},
             cmykSeparations);
    const std::vector<std::string> sevenSeparations = {
        "CMY (Perceptual)",    "7CLR_4 (Perceptual)", "7CLR_1 (Perceptual)",
        "7CLR_2 (Perceptual)", "7CLR_3 (Perceptual)", "7CLR_5 (Perceptual)",
        "7CLR_6 (Perceptual)", "7CLR_7 (Perceptual)"};
    const std::filesystem::path fogra = LutProfile("fogra29_v2.icc");
    const std::vector<SeparationRow> rows = {
        {"with separations", fogra, "ramp.tif", nullptr, nullptr, true, cmykPictures, "245.00",
         true},
        {"without", fogra, "ramp.tif", "false", nullptr, true,
         {"Original (RGB)", "Converted (CMYK, Perceptual)", "Converted (CMYK, Colorimetric+BPC)"},
         "245.00", true},
        {"absolute name", fogra, (folder / "ramp.tif").string(), nullptr, nullptr, true,
         cmykPictures, "245.00", true},
        // Two pictures share a row while twice their width stays below the page's 500 points.
        {"width 249", fogra, "ramp.tif", nullptr, "249", true, cmykPictures, "249.00", true},
        {"width 250", fogra, "ramp.tif", nullptr, "250", true, cmykPictures, "250.00", false},
        // "Page" fills the page only in a PDF; elsewhere it reads as 0.
        {"page width without PDF", fogra, "ramp.tif", nullptr, "Page", true, cmykPictures, "0.00",
         true},
        {"CMYK image with its profile", fogra, "cmyk.tif", nullptr, nullptr, true,
         with({"Original (CMYK)", "Converted (CMYK, Perceptual)",
               "Converted (CMYK, Colorimetric+BPC)"},
              cmykSeparations),
         "245.00", true},
        // Three inks or fewer: no CMY picture, the channels in their order.
        {"RGB profile", "/usr/share/color/icc/colord/sRGB.icc", "ramp.tif", nullptr, nullptr, true,
         {"Original (RGB)", "Converted (RGB, Perceptual)", "Converted (RGB, Colorimetric+BPC)",
          "RGB_R (Perceptual)", "RGB_G (Perceptual)", "RGB_B (Perceptual)"},
         "245.00", true},
        // A Lab preview before each conversion; black first, then the other inks in order.
        {"seven inks", seven, "ramp.tif", nullptr, nullptr, true,
         with({"Original (RGB)", "Converted (Lab-Preview, Perceptual)",
               "Converted (7CLR, Perceptual)", "Converted (Lab-Preview, Colorimetric+BPC)",
               "Converted (7CLR, Colorimetric+BPC)"},
              sevenSeparations),
         "245.00", true},
        // More than four inks get the Lab preview.
        {"five inks", five, "ramp.tif", nullptr, nullptr, true,
         {"Original (RGB)", "Converted (Lab-Preview, Perceptual)", "Converted (5CLR, Perceptual)",
          "Converted (Lab-Preview, Colorimetric+BPC)", "Converted (5CLR, Colorimetric+BPC)",
          "CMY (Perceptual)", "5CLR_4 (Perceptual)", "5CLR_1 (Perceptual)", "5CLR_2 (Perceptual)",
          "5CLR_3 (Perceptual)", "5CLR_5 (Perceptual)"},
         "245.00", true},
        // A link converts only images of its source space, and has no colorimetric pictures.
        {"device link from RGB", LutProfile("srgb_fogra29_v4.icc"), "ramp.tif", nullptr, nullptr,
         false, with({"Original (RGB)", "Converted (CMYK, Perceptual)"}, cmykSeparations),
         "245.00", true},
        {"device link from CMYK", LutProfile("fogra29_srgb_v4.icc"), "ramp.tif", nullptr, nullptr,
         false, {}, "245.00", true},
        // Without its destination profile a seven-ink link has no Lab preview.
        {"seven-ink link", sevenLink, "ramp.tif", nullptr, nullptr, false,
         with({"Original (RGB)", "Converted (7CLR, Perceptual)"}, sevenSeparations), "245.00",
         true},
        {"seven-ink link with its destination", sevenLinkTo, "ramp.tif", nullptr, nullptr, false,
         with({"Original (RGB)", "Converted (Lab-Preview, Perceptual)",
               "Converted (7CLR, Perceptual)"},
              sevenSeparations),
         "245.00", true},
        {"CIE image", LutProfile("fogra39_intents_v2.icc"), "lab8.tif", nullptr, nullptr, false,
         with({"Original (Lab)", "Converted (CMYK, Perceptual)",
               "Converted (CMYK, Colorimetric+BPC)"},
              cmykSeparations),
         "245.00", true},
        {"RGB image without profile", fogra, "plain.tif", nullptr, nullptr, false, {}, "245.00",
         true},
    };
    for (const SeparationRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        const std::vector<ReportCall> calls = RecordReport(
            row.profile, SampleImageOptions(folder, row.separation, {row.image}, row.imageSize));
        const std::vector<ReportCall> texts = SectionCallsTagged(calls, "DrawText");
        std::vector<std::string> captions;
        for (const ReportCall& call : texts)
            captions.push_back(call[1]);
        EXPECT_EQ(captions, row.captions);
        EXPECT_EQ(HasSectionText(SectionTexts(calls), "Source Profile: "), row.sourceProfile);
        // Each picture in a graphic 20 points higher than the picture, its caption in the band
        // above it, placed below the last;
        // with two a row the even ones go left and the odd ones right of them.
        const std::vector<ReportCall> graphics = SectionCallsTagged(calls, "BeginGraphic");
        const std::vector<ReportCall> ends = SectionCallsTagged(calls, "EndGraphic");
        ASSERT_EQ(graphics.size(), row.captions.size());
        ASSERT_EQ(ends.size(), row.captions.size());
        // The picture's height for a width of 1. The Lab image is 13 by 7 pixels, the others 40 by
        // 30. A width of 245 gives 183.75, cut to 183, and with the 20 for the caption "203.00";
        // for the Lab image it is 131 + 20 = "151.00".
        const double pixelsHigh = row.image == "lab8.tif" ? 7.0 / 13.0 : 30.0 / 40.0;
        const std::string height =
            VhString::Format("%.2f", double(int(std::atof(row.width) * pixelsHigh)) + 20).CStr();
        for (size_t i = 0; i < graphics.size(); ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_EQ(graphics[i][1], row.width);
            EXPECT_EQ(graphics[i][2], height);
            // Negative values are placement codes, not coordinates: -1 for a picture alone in its
            // row, -2 for the left and -3 for the right one of a pair. The -4 for y puts it below
            // the last.
            EXPECT_EQ(graphics[i][3], row.twoPerRow ? (i % 2 ? "-3.00" : "-2.00") : "-1.00");
            EXPECT_EQ(graphics[i][4], "-4.00");
            EXPECT_EQ(texts[i][2], "0.00");
            // The height less the caption's 20 points is the picture's upper edge, so with a
            // height of 203 the caption starts at 183.
            EXPECT_EQ(texts[i][3], VhString::Format("%.2f", std::atof(height.c_str()) - 20).CStr());
            // The left picture keeps the row open only if another one follows. Three pictures end
            // with 0, 2, 2: the third is a left one, but it is also the last and has to close its
            // row.
            const bool sharesRow = row.twoPerRow && i % 2 == 0 && i + 1 < graphics.size();
            EXPECT_EQ(ends[i][1], sharesRow ? "0" : "2");
        }
    }
}

// The section's page breaks and texts around two images: a new page before the section and
// before the second image, the file names, the source profile of the image that has one.
TEST(VhICCOutputProfileSections, SampleImagesEachFollowTheirName)
{
    const std::filesystem::path folder = SampleImageFolder();
    const std::vector<ReportCall> calls =
        RecordReport(LutProfile("fogra39_intents_v2.icc"),
                     SampleImageOptions(folder, "false", {"ramp.tif", "lab8.tif"}));
    // The heading is a label and its text in a state of their own, then a line end.
    const auto label =
        std::find_if(calls.begin(), calls.end(), [](const ReportCall& call)
                     { return call[0] == "Label" && VhTestContains(call[1], ". Sample Images"); });
    ASSERT_NE(label, calls.end());
    // Searches backwards from the heading for the nearest page break, which is the one that opens
    // the section.
    const auto section = std::find_if(std::make_reverse_iterator(label), calls.rend(),
                                      [](const ReportCall& call) { return call[0] == "NewPage"; });
    ASSERT_NE(section, calls.rend());
    std::vector<std::string> flow;
    int32_t depth = 0;
    // The base() of a reverse iterator is one element behind the one it refers to, so the - 1
    // makes the loop start at the page break itself.
    for (auto call = section.base() - 1; call != calls.end(); ++call)
    {
        depth += call->at(0) == "SaveState" ? 1 : call->at(0) == "RestoreState" ? -1 : 0;
        // Texts are stored by content, other calls as tag, blank and first argument. A SaveState
        // has an empty argument there and becomes "SaveState " with the blank at its end.
        if (call->at(0) == "NewPage" || call->at(0) == "Text" || call->at(0) == "SaveState" ||
            call->at(0) == "BeginGraphic")
            flow.push_back(call->at(0) == "Text" ? call->at(1) : call->at(0) + " " + call->at(1));
    }
    // Every state saved is restored, the section's own last before the document ends.
    EXPECT_EQ(depth, 0);
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[calls.size() - 2][0], "RestoreState");
    EXPECT_EQ(calls.back()[0], "End");
    // Makes sure that the indexes 7 and 8 exist before they are read.
    ASSERT_GE(flow.size(), 9u);
    // The embedded profile's description stands after "Source Profile: ".
    EXPECT_EQ(flow[7], "Source Profile: ");
    EXPECT_EQ(flow[8], "sRGB");
    // The description has been checked by itself and is taken out, so the list below goes on with
    // the line end that followed it.
    flow.erase(flow.begin() + 8);
    EXPECT_EQ(flow,
              (std::vector<std::string>{
                  "NewPage -1", "SaveState ", "SaveState ", "1. Sample Images\n", "\n",
                  "ramp.tif", "\n", "Source Profile: ", "\n", "\n", "SaveState ",
                  "BeginGraphic 245.00", "BeginGraphic 245.00", "BeginGraphic 245.00", "\n\n",
                  "NewPage -1", "lab8.tif", "\n", "\n", "SaveState ", "BeginGraphic 245.00",
                  "BeginGraphic 245.00", "BeginGraphic 245.00", "\n\n"}));
}

// Outside the device-link and CIE cases an image needs an embedded profile.
class SampleImagePlainConversion : public VhICCOutputProfileTest
{
public:
    using VhICCOutputProfileTest::VhICCOutputProfileTest;
    // Takes the place of the section's own loop over the images and calls the conversion directly.
    // It still runs from within Run(), so the report has its profile loaded by then.
    void WriteSampleImages() override
    {
        VhObjectPtr<VhPixMap> image(VhPixMap::CreateForFile(VhProfileTestTools::SpecOf(plain)),
                                    true);
        // A failed ASSERT returns from this function only. The code then keeps its start value and
        // the report goes on.
        ASSERT_TRUE(image.Get());
        image->Read(VhProfileTestTools::SpecOf(plain), nullptr);
        // The error is caught here and kept for the test, so it doesn't break off the report's
        // run.
        code = VhErrorCodeOf([&] { WriteImageConversions(image.Get(), nullptr); });
    }
    // Has to be set between construction and Run(), which is when it is read.
    std::filesystem::path plain;
    int32_t code = -1;
};

TEST(VhICCOutputProfileSections, ImageWithoutProfileIsNotConverted)
{
    const std::filesystem::path folder = SampleImageFolder();
    VhObjectPtr<VhDocWriterRecorder> recorder(new VhDocWriterRecorder, true);
    VhObjectPtr<SampleImagePlainConversion> report(
        new SampleImagePlainConversion(recorder.Get(), OnlySections({"ReportImages"})), true);
    report->plain = folder / "plain.tif";
    VhProfileTestTools::InstalledProfiles installed(VhTestFolder() / "installed");
    std::filesystem::create_directories(VhTestFolder() / "installed");
    report->Run(VhProfileTestTools::SpecOf(LutProfile("fogra29_v2.icc")), VhFileSpec());
    EXPECT_EQ(report->code, VhArgErr);
}
} // namespace

namespace
{
// The pixels of the CIELab TIFF that make_tiffs.py writes: sample c of pixel (x, y) is
// (17 x + 31 y + 53 c) mod 256, L* scaled from 0..255, a* and b* signed.
std::string SampleImageLabPixels()
{
    // Row by row from the top, 7 rows of 13 pixels, in the order the image's samples are stored.
    // Pixel (3, 2) has the bytes 113, 166 and 219, which become L* 44.3, a* 166 - 256 = -90 and b*
    // 219 - 256 = -37.
    std::string input;
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 13; ++x)
        {
            int v[3];
            for (int c = 0; c < 3; ++c)
                v[c] = (17 * x + 31 * y + 53 * c) % 256;
            input += std::to_string(v[0] * 100.0 / 255.0) + " " +
                     std::to_string(v[1] > 127 ? v[1] - 256 : v[1]) + " " +
                     std::to_string(v[2] > 127 ? v[2] - 256 : v[2]) + "\n";
        }
    return input;
}

// Records the width of each picture's graphic, the page area's width and the room below the
// first graphic.
class SampleImagePageWriter : public VhPDFWriter
{
public:
    // The image's size in pixels, needed to tell the graphics of its pictures from others. They
    // are doubles so that the divisions below keep their fractions.
    SampleImagePageWriter(double pixelsWide, double pixelsHigh) : wide(pixelsWide), high(pixelsHigh)
    {
    }
    // Only the pictures' graphics, 20 points higher than the picture.
    void BeginGraphic(double width, double height, double x, double y) override
    {
        // Updated with every graphic until the first picture has been found, so it ends up as the
        // room at that picture. It is measured before the graphic is drawn, while the position is
        // still above it, and the caption's 20 points are taken off.
        if (widths.empty()) room = GetY() - BottomEdge() - 20;
        // A graphic is taken for a picture if its height fits its width and the image's
        // proportions. For 30 by 400 pixels a width of 40 needs a height of 533 + 20.
        if (height == std::floor(width * high / wide) + 20) widths.push_back(width);
        area = RightEdge() - LeftEdge();
        // The drawing itself must still happen, since it moves the position on the page that the
        // next picture depends on.
        VhPDFWriter::BeginGraphic(width, height, x, y);
    }
    double wide, high;
    std::vector<double> widths;
    double area = 0, room = 0;
};

// "Page" in a PDF: a picture wider than high fills the page area's width, a tall one the room
// left below it on the page.
TEST(VhICCOutputProfileSections, PageWideSampleImagesInThePDF)
{
    PDFInstallFilterHooks();
    const std::filesystem::path folder = SampleImageFolder();
    // The exclamation mark makes ImageMagick ignore the proportions and really give 30 by 400
    // pixels. The quotes keep the shell away from it.
    ASSERT_EQ(VhRunCommand("convert " + VhQuoted(folder / "ramp.tif") + " -resize '30x400!' " +
                           VhQuoted(folder / "tall.tif"))
                  .status,
              0);
    VhProfileTestTools::InstalledProfiles installed(VhTestFolder() / "installed");
    std::filesystem::create_directories(VhTestFolder() / "installed");
    struct PageImageRow
    {
        const char* image;
        double wide, high;
        // Which limit is expected to decide the size: the page's width or the room below.
        bool fillsTheWidth;
    };
    for (const PageImageRow& row :
         {PageImageRow{"ramp.tif", 40, 30, true}, PageImageRow{"tall.tif", 30, 400, false}})
    {
        SCOPED_TRACE(row.image);
        VhObjectPtr<SampleImagePageWriter> writer(new SampleImagePageWriter(row.wide, row.high),
                                                  true);
        VhICCOutputProfileTest report(writer.Get(),
                                      SampleImageOptions(folder, "false", {row.image}, "Page"));
        report.Run(VhProfileTestTools::SpecOf(LutProfile("fogra29_v2.icc")), VhFileSpec());
        // With the separations off there are the original and the two conversions.
        ASSERT_EQ(writer->widths.size(), 3u);
        EXPECT_GT(writer->area, 300.0);
        // Both sides are scales in points a pixel, and the smaller one limits the picture. On an
        // area 500 wide with 700 of room the ramp gets 12.5 against 23.3 and fills the width; the
        // tall image gets 16.7 against 1.75 and fills the height.
        EXPECT_EQ(writer->area / row.wide < writer->room / row.high, row.fillsTheWidth);
        for (double width : writer->widths)
            EXPECT_NEAR(
                width,
                std::floor(row.wide * std::min(writer->area / row.wide, writer->room / row.high)),
                1.0);
    }
}

TEST(VhICCOutputProfileSections, SampleImagesInThePDF)
{
    PDFInstallFilterHooks();
    const std::filesystem::path folder = SampleImageFolder();
    VhProfileTestTools::InstalledProfiles installed(VhTestFolder() / "installed");
    std::filesystem::create_directories(VhTestFolder() / "installed");
    // Its perceptual and colorimetric tables differ, so each picture shows its own intent.
    const std::filesystem::path profile = LutProfile("fogra39_intents_v2.icc");
    // Writes the image as raw bytes and prints them as decimal numbers. Without -v od would
    // replace repeated lines by a star and pixels would be missing.
    const VhCommandResult ramp =
        VhRunCommand("convert " + VhQuoted(folder / "ramp.tif") + " -depth 8 rgb:- | od -An -tu1 -v");
    std::istringstream rgb(ramp.output);
    std::string rampPixels;
    for (int r, g, b; rgb >> r >> g >> b;)
        rampPixels += std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b) + "\n";
    // One image with what LittleCMS needs to convert the same pixels.
    struct SampleImagePDFRow
    {
        const char* image;
        // What transicc takes as its input space: a profile file or the name of a built-in Lab
        // space.
        const char* transiccInput;
        std::string pixels;
        // The colour spaces pdfimages names; none to check when empty.
        std::vector<std::string> spaces;
        // Whether the colorimetric picture has to match LittleCMS closely or only lean towards the
        // right intent.
        bool colorimetric;
    };
    const SampleImagePDFRow rows[] = {
        // Eight pictures: original, two conversions, CMY and four inks.
        {"ramp.tif", "/usr/share/color/icc/sRGB.icc", rampPixels,
         {"icc", "icc", "icc", "icc", "gray", "gray", "gray", "gray"}, true},
        // Far beyond the printer's gamut, where most Lab samples lie, the sampled colorimetric
        // pictures of the engine and of LittleCMS part by up to 40 of 255 (their transforms
        // agree): the colorimetric picture need only lie nearer LittleCMS's colorimetric than
        // its perceptual one.
        {"lab8.tif", "*Lab2", SampleImageLabPixels(), {}, false},
    };
    for (const SampleImagePDFRow& row : rows)
    {
        SCOPED_TRACE(row.image);
        VhObjectPtr<VhPDFWriter> writer(new VhPDFWriter, true);
        VhICCOutputProfileTest report(writer.Get(),
                                      SampleImageOptions(folder, nullptr, {row.image}));
        report.Run(VhProfileTestTools::SpecOf(profile), VhFileSpec());
        const std::filesystem::path pdf = VhTestFolder() / "images.pdf";
        writer->Save(VhProfileTestTools::SpecOf(pdf));
        EXPECT_EQ(VhRunCommand("qpdf --check " + VhQuoted(pdf)).status, 0);
        const VhCommandResult list = VhRunCommand("pdfimages -list " + VhQuoted(pdf));
        ASSERT_EQ(list.status, 0);
        std::istringstream lines(list.output);
        std::string line;
        std::vector<std::string> spaces;
        std::vector<std::string> objects;
        while (std::getline(lines, line))
        {
            std::istringstream fields(line);
            std::string page, number, type, width, height, color, comp, bpc, enc, interp, object;
            // The column headings can be read into these fields as well, so the type has to be
            // "image". The line of dashes has no blanks and fails to fill them.
            if (fields >> page >> number >> type >> width >> height >> color >> comp >> bpc >>
                    enc >> interp >> object &&
                type == "image")
            {
                spaces.push_back(color);
                objects.push_back(object);
            }
        }
        if (!row.spaces.empty())
        {
            EXPECT_EQ(spaces, row.spaces);
        }
        // Also needed for the indexes below: pictures 1 and 2 are the perceptual and the
        // colorimetric conversion, after the original at 0.
        ASSERT_EQ(objects.size(), 8u);

        // The converted pictures' samples, as stored, are LittleCMS's conversion of the
        // image's with the intent of each.
        const std::filesystem::path inputFile = VhTestFolder() / "pixels.txt";
        VhWriteTestFile(inputFile, row.pixels);
        struct SampleIntentRow
        {
            const char* name;
            size_t picture;
            const char* transiccFlags;
        };
        // Converts the row's pixels with the given intent and returns all inks in one flat list.
        // transicc's percents become the 0..255 of the stored samples, so 40 turns into 102.
        const auto oracle = [&](const char* flags)
        {
            const VhCommandResult result =
                VhRunCommand(std::string("transicc -n ") + flags + " -i " +
                             VhQuoted(row.transiccInput) + " -o " + VhQuoted(profile) + " < " +
                             VhQuoted(inputFile));
            std::istringstream expected(result.output);
            std::vector<double> reference;
            for (double v; expected >> v;)
                reference.push_back(v * 255 / 100);
            return reference;
        };
        for (const SampleIntentRow& intent : {SampleIntentRow{"perceptual", 1, "-t0"},
                                              SampleIntentRow{"colorimetric with BPC", 2, "-t1 -b"}})
        {
            SCOPED_TRACE(intent.name);
            // Reads the picture's decoded samples straight from the PDF object, so no renderer's
            // colour conversion comes in between. The -v is needed here for the same reason as for
            // the ramp.
            const VhCommandResult converted =
                VhRunCommand("qpdf --show-object=" + objects[intent.picture] +
                             " --filtered-stream-data " + VhQuoted(pdf) + " | od -An -tu1 -v");
            std::istringstream got(converted.output);
            std::vector<int> values;
            for (int v; got >> v;)
                values.push_back(v);
            const std::vector<double> reference = oracle(intent.transiccFlags);
            // Four inks a pixel on both sides: 40 * 30 * 4 = 4800 for the ramp and 13 * 7 * 4 =
            // 364 for the Lab image. The loop below indexes both lists with i and relies on this.
            ASSERT_EQ(values.size(), reference.size());
            double worst = 0, mean = 0, perceptualMean = 0;
            // The perceptual result is needed for the colorimetric picture too, as the one it has
            // to stay away from.
            const std::vector<double> perceptual = oracle("-t0");
            for (size_t i = 0; i < values.size(); ++i)
            {
                worst = std::max(worst, std::fabs(values[i] - reference[i]));
                mean += std::fabs(values[i] - reference[i]) / double(values.size());
                perceptualMean += std::fabs(values[i] - perceptual[i]) / double(values.size());
            }
            // The perceptual picture is held to 2 of 255 for both images. Where the colorimetric
            // one can't be, its mean distance to the right intent must be more than 3 smaller than
            // that to the perceptual one, which a picture converted with the wrong intent would
            // fail.
            if (intent.picture == 1 || row.colorimetric)
                EXPECT_LE(worst, 2.0);
            else
                EXPECT_LT(mean + 3.0, perceptualMean);
            RecordProperty(std::string("WorstPixel ") + row.image + " " + intent.name,
                           std::to_string(worst));
        }
    }
}
} // namespace
