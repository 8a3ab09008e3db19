/*
 * Checks the predefined charts against a catalogue of names, types, sizes and sample patches, and
 * against reference files, written-out patch lists and the rules their layouts follow. Most tests
 * build a chart by number through Chart, and ExpectSameChart compares two charts patch by patch.
 * The random charts must repeat exactly within one process and across two: one test starts this
 * same program again, and the test it selects there prints the fingerprint that the parent looks
 * for.
 */
#include "VhPredefinedColorCharts.h"

#include "VhChartTestTools.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhStatistics.h"
#include "VhTestChartGenerators.h"
#include "VhTestSupport.h"
#include "../VhColor/VhColorTestTools.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// One patch whose values are known: the column counted from 0, and one value for each channel.
struct Probe
{
    int32_t position;
    std::vector<double> values;
};

// What a predefined chart must report and contain. CatalogueBuildsEveryChart checks a row in full,
// so a new chart needs just one more row here.
struct CatalogueRow
{
    int32_t chart;
    const char* name;
    VhColorType type;
    int32_t patches;
    // The value the call must store for the caller; 0 where the chart brings no row length of its
    // own.
    int32_t rowLength;
    // -1: not checked. The gray ramps of the RGB and Lab charts repeat the grays of their grids.
    int32_t distinct;
    std::vector<Probe> probes;
};

// The distinct counts follow from the layouts. RGB-756 has 9 * 9 * 9 = 729 grid patches and 27
// grays; a gray k / 26 meets a grid level i / 8 only at k = 0, 13 and 26, so 756 - 3 = 753 remain.
// RGB-Large has 4096 and 64, with four grays in common, hence 4156.
const CatalogueRow Catalogue[] = {
    {1,
     "CMYK-500",
     VhColorTypeCMYK,
     500,
     0,
     500,
     {{0, {0, 100, 0, 0}},
      {4, {0, 0, 0, 0}},
      {24, {0, 0, 100, 0}},
      {125, {0, 100, 0, 20}},
      {250, {0, 100, 0, 40}},
      {274, {100, 100, 100, 100}},
      {449, {0, 0, 0, 100}},
      {456, {3, 0, 0, 0}},
      {482, {10, 40, 40, 0}},
      {499, {20, 12, 12, 60}}}},
    {2,
     "CMYK-224",
     VhColorTypeCMYK,
     224,
     0,
     224,
     {{0, {0, 100, 0, 0}},
      {128, {0, 100, 0, 20}},
      {137, {0, 100, 0, 80}},
      {141, {80, 0, 0, 0}},
      {207, {0, 0, 0, 70}},
      {223, {0, 0, 0, 10}}}},
    {3,
     "CMYK-Large",
     VhColorTypeCMYK,
     6642,
     0,
     6617,
     {{0, {0, 0, 0, 0}}, {6561, {2, 0, 0, 0}}, {6640, {100, 100, 100, 100}}, {6641, {0, 0, 0, 0}}}},
    {4,
     "RGB-756",
     VhColorTypeRGB,
     756,
     0,
     753,
     {{0, {0, 0, 0}}, {8, {0, 0, 255}}, {9, {31.875, 0, 0}}, {755, {255, 255, 255}}}},
    {5, "RGB-Large", VhColorTypeRGB, 4160, 0, 4156, {{4159, {255, 255, 255}}}},
    {6,
     "CMY-756",
     VhColorTypeCMY,
     756,
     0,
     -1,
     {{0, {100, 100, 100}}, {9, {87.5, 100, 100}}, {755, {0, 0, 0}}}},
    {7, "CMY-Large", VhColorTypeCMY, 4160, 0, -1, {{4159, {0, 0, 0}}}},
    {8, "RGB-Random", VhColorTypeRGB, 1000, 0, 1000, {{7, {255, 255, 255}}}},
    {9, "CMYK-Random", VhColorTypeCMYK, 10000, 0, 10000, {{15, {100, 100, 100, 100}}}},
    {10, "Lab-Random", VhColorTypeLab, 1000, 0, 1000, {}},
    {11, "CMYK-ECI-Base", VhColorTypeCMYK, 1286, 0, 1286, {{1285, {100, 100, 100, 100}}}},
    {12,
     "ECI-2002",
     VhColorTypeCMYK,
     1485,
     0,
     1457,
     {{0, {0, 0, 0, 0}},
      {1, {0, 10, 0, 0}},
      {1482, {3, 3, 40, 40}},
      {1483, {40, 3, 40, 40}},
      {1484, {3, 40, 40, 40}}}},
    {13,
     "IT8.7-3",
     VhColorTypeCMYK,
     928,
     0,
     836,
     {{0, {100, 0, 0, 0}},
      {9, {0, 70, 70, 0}},
      {925, {100, 40, 100, 80}},
      {927, {100, 100, 100, 80}}}},
    {14, "Gray-21", VhColorTypeGray, 21, 0, 21, {{0, {0}}, {7, {35}}, {20, {100}}}},
    {15, "ECI-Gray", VhColorTypeGray, 21, 0, 21, {{3, {7}}, {9, {40}}, {19, {98}}}},
    {16,
     "CMYK-InterpolationChart",
     VhColorTypeCMYK,
     1323,
     0,
     1323,
     {{729, {0, 0, 0, 20}}, {1322, {100, 100, 100, 100}}}},
    {17,
     "CMYK-256",
     VhColorTypeCMYK,
     256,
     0,
     256,
     {{1, {0, 0, 100.0 / 3, 0}}, {64, {0, 0, 0, 100.0 / 3}}, {255, {100, 100, 100, 100}}}},
    {18,
     "MediaWedge-V2",
     VhColorTypeCMYK,
     46,
     0,
     -1,
     {{0, {100, 0, 0, 0}}, {39, {0, 0, 0, 0}}, {45, {100, 85, 85, 0}}}},
    {19,
     "MediaWedge-V3",
     VhColorTypeCMYK,
     72,
     0,
     -1,
     {{0, {100, 0, 0, 0}}, {68, {0, 0, 0, 0}}, {71, {70, 0, 0, 80}}}},
    {20, "RGB-Surface-Grid-2", VhColorTypeRGB, 8, 0, 8, {}},
    {21, "RGB-Surface-Grid-5", VhColorTypeRGB, 98, 0, 98, {}},
    {22, "RGB-Surface-Grid-9", VhColorTypeRGB, 386, 0, 386, {}},
    {23, "RGB-Surface-Grid-17", VhColorTypeRGB, 1538, 0, 1538, {}},
    {24, "Lab-756", VhColorTypeLab, 756, 0, 753, {{0, {0, -128, 127}}, {755, {100, 0, 0}}}},
    {25, "Lab-2652", VhColorTypeLab, 2652, 0, 2649, {{0, {0, -128, 127}}, {2651, {100, 0, 0}}}},
    {26,
     "RGB-Grid-17",
     VhColorTypeRGB,
     5508,
     0,
     -1,
     {{16, {0, 0, 255}}, {4912, {255, 255, 255}}, {4913, {0, 0, 0}}, {5507, {255, 255, 252}}}},
    {27, "MultiChannel-5", VhColorTypeNCLR(5), 450, 25, -1, {}},
    {28, "MultiChannel-6", VhColorTypeNCLR(6), 750, 25, -1, {}},
    {29, "MultiChannel-7", VhColorTypeNCLR(7), 1275, 25, -1, {}},
    {30, "MultiChannel-8", VhColorTypeNCLR(8), 2200, 25, -1, {}},
    {31,
     "IT8.7-4",
     VhColorTypeCMYK,
     1617,
     0,
     -1,
     {{1485, {0, 0, 0, 10}}, {1486, {0, 0, 10, 10}}, {1616, {100, 100, 0, 10}}}},
    {32, "MultiChannel-1", VhColorTypeNCLR(1), 175, 25, -1, {{24, {100}}}},
    {33, "MultiChannel-2", VhColorTypeNCLR(2), 200, 25, -1, {}},
    {34, "MultiChannel-3", VhColorTypeNCLR(3), 250, 25, -1, {}},
    {35, "MultiChannel-4", VhColorTypeNCLR(4), 325, 25, -1, {}},
    {36, "5CLRTestGrid", VhColorTypeNCLR(5), 7776, 48, 7776, {}},
    {37, "6CLRTestGrid", VhColorTypeNCLR(6), 9600, 80, 9600, {}},
    {38, "7CLRTestGrid", VhColorTypeNCLR(7), 16200, 60, 16200, {}},
};

// A list written as C/M/Y/K groups separated by commas.
VhMatrix CMYKList(const char* text)
{
    std::vector<std::vector<double>> patches;
    std::string item;
    for (const char* p = text;; ++p)
    {
        // The terminating zero closes the last group just as a comma closes the others, so the
        // loop ends only after that group has been stored.
        if (*p == ',' || *p == '\0')
        {
            std::vector<double> values;
            // strtod stops at the slash and the next number starts one place further on:
            // 40/70/70/20 yields four values. Groups must consist of numbers parted by slashes,
            // since the position advances only by what strtod has read.
            for (char* at = item.data(); *at;)
            {
                char* end = nullptr;
                values.push_back(std::strtod(at, &end));
                at = *end == '/' ? end + 1 : end;
            }
            patches.push_back(values);
            item.clear();
            if (*p == '\0') break;
        }
        else if (*p != ' ')
            item += *p;
    }
    return Columns(VhColorTypeCMYK, 4, patches);
}

void ExpectSameChart(const VhMatrix& ours, const VhMatrix& published)
{
    // The sizes are asserted first because the loop reads both charts by the same index. A failed
    // ASSERT leaves only this helper, not the test that called it.
    ASSERT_EQ(ours.GetCols(), published.GetCols());
    ASSERT_EQ(ours.GetRows(), published.GetRows());
    EXPECT_EQ(ours.GetType(), published.GetType());
    // Stops at the first differing patch, so one shifted column does not bring a message for every
    // patch after it.
    for (int32_t j = 0; j < ours.GetCols(); ++j)
        ASSERT_EQ(Patch(ours, j), Patch(published, j)) << "patch " << j;
}

VhMatrix Chart(int32_t id)
{
    // Passes no row-length output, for the tests that look at the patches alone.
    VhMatrix chart;
    return VhMakePredefinedChart(chart, id, nullptr);
}

// The random charts printed exactly, for a comparison across processes.
std::string RandomFingerprint()
{
    std::string text;
    for (const int32_t id : {VhChartRGBRandom, VhChartCMYKRandom, VhChartLabRandom})
    {
        const VhMatrix chart = Chart(id);
        // Both processes run the same program, so the starting value only has to be the same on
        // both sides; the hash is not compared with any stored number.
        uint64_t hash = 1469598103934665603ull;
        const auto* bytes = reinterpret_cast<const unsigned char*>(chart.GetData());
        // Runs over the raw bytes of the doubles, so even a difference in the last bit shows.
        // Multiplying after each byte makes the order count, and the unsigned product simply wraps
        // around.
        for (size_t i = 0; i < sizeof(double) * size_t(chart.GetRows() * chart.GetCols()); ++i)
            hash = (hash ^ bytes[i]) * 1099511628211ull;
        // Each entry ends with a space, the last one too. Parent and child build the text with
        // this same function, so it does not disturb the search.
        text += VhString::Format("%d:%016llx ", id, (unsigned long long)hash).CStr();
    }
    return text;
}
} // namespace

TEST(VhPredefinedColorChartsTest, CatalogueBuildsEveryChart)
{
    for (const CatalogueRow& row : Catalogue)
    {
        SCOPED_TRACE(row.name);
        // Name and number must lead to each other in both directions.
        EXPECT_STREQ(VhPredefinedChartName(row.chart), row.name);
        EXPECT_EQ(VhFindPredefinedChart(row.name), row.chart);
        VhMatrix chart;
        // A value no catalogue row expects, which shows that the call stores a row length even
        // when that is 0.
        int32_t rowLength = -7;
        VhMakePredefinedChart(chart, row.chart, &rowLength);
        EXPECT_EQ(chart.GetType(), row.type);
        EXPECT_EQ(chart.GetRows(), VhColorTypeChannels(row.type));
        // Asserted, not merely expected, because the probes below read columns by position.
        ASSERT_EQ(chart.GetCols(), row.patches);
        EXPECT_EQ(rowLength, row.rowLength);
        if (row.distinct >= 0)
        {
            EXPECT_EQ(DistinctPatches(chart), row.distinct);
        }
        for (const Probe& probe : row.probes)
        {
            const std::vector<double> patch = Patch(chart, probe.position);
            ASSERT_EQ(patch.size(), probe.values.size());
            // The small tolerance is for values such as 100 / 3 that have no exact binary form.
            for (size_t i = 0; i < patch.size(); ++i)
                EXPECT_NEAR(patch[i], probe.values[i], 1e-12)
                    << "position " << probe.position << " channel " << i;
        }
        // Without a row-length output the same chart comes out.
        VhMatrix again;
        VhMakePredefinedChart(again, row.chart);
        // Bytes are compared, so a second build has to repeat the first bit for bit. This takes in
        // the random charts as well.
        EXPECT_EQ(std::memcmp(again.GetData(), chart.GetData(),
                              sizeof(double) * size_t(chart.GetRows() * chart.GetCols())),
                  0);
    }
}

TEST(VhPredefinedColorChartsTest, UnknownNumbersAreRefused)
{
    struct Row
    {
        const char* name;
        int32_t chart;
    };
    // The catalogue ends at 38, so 0 and 39 are the nearest numbers outside it.
    const Row rows[] = {{"below the first", 0}, {"beyond the last", 39}, {"negative", -1}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhMatrix chart;
        // The chart starts with patches and the row length with 25, so the zeros expected below
        // can only come from the refused call, which clears both outputs.
        VhMakeGridChart(chart, VhColorTypeRGB, 2);
        int32_t rowLength = 25;
        EXPECT_EQ(VhErrorCodeOf([&] { VhMakePredefinedChart(chart, row.chart, &rowLength); }),
                  VhArgErr);
        EXPECT_EQ(chart.GetCols(), 0);
        EXPECT_EQ(chart.GetRows(), 0);
        EXPECT_EQ(rowLength, 0);
        EXPECT_STREQ(VhPredefinedChartName(row.chart), "UndefinedChart");
    }
    // The placeholder name does not lead back to a chart; like a null name it gives 0, which is no
    // valid chart number.
    EXPECT_EQ(VhFindPredefinedChart("UndefinedChart"), 0);
    EXPECT_EQ(VhFindPredefinedChart(nullptr), 0);
}

TEST(VhPredefinedColorChartsTest, EmbeddedChartsEqualThePublishedData)
{
    const char* const icc = "/usr/share/color/icc/";
    const char* const argyll = "/usr/share/color/argyll/ref/";
    struct Row
    {
        const char* name;
        int32_t chart;
        std::string file;
        int32_t firstPatches; // of the chart, compared with the whole file; 0: all
    };
    // The ECI 2002 chart is held against two measurement files, since both list the same ink
    // values for different papers.
    const Row rows[] = {
        {"IT8.7/3 of the newsprint data", VhChartIT873, std::string(icc) + "TR002.ti3", 0},
        {"ECI 2002 of the coated data", VhChartECI2002, std::string(icc) + "FOGRA28L.ti3", 0},
        {"ECI 2002 of the uncoated data", VhChartECI2002, std::string(icc) + "FOGRA29L.ti3", 0},
        {"IT8.7/4 of the offset data", VhChartIT874, std::string(icc) + "TR003.ti3", 0},
        {"media wedge 2", VhChartMediaWedgeV2, std::string(argyll) + "FograStrip2.ti1", 0},
        {"media wedge 3", VhChartMediaWedgeV3, std::string(argyll) + "FograStrip3.ti1", 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Only the ink values of the first table take part, and they must be equal exactly.
        ExpectSameChart(Chart(row.chart), ReadFirstCgatsTable(row.file).cmyk);
    }

    // The IT8.7/4 chart is the ECI 2002 chart and 132 patches more.
    const VhMatrix eci = Chart(VhChartECI2002);
    const VhMatrix it874 = Chart(VhChartIT874);
    // Chart sizes are 1485 and 1617, and the shared patches must stand at the same positions, not
    // just occur somewhere.
    for (int32_t j = 0; j < eci.GetCols(); ++j)
        ASSERT_EQ(Patch(it874, j), Patch(eci, j)) << "patch " << j;
    // Every IT8.7/3 patch is on the ECI 2002 chart.
    const VhMatrix it873 = Chart(VhChartIT873);
    for (int32_t j = 0; j < it873.GetCols(); ++j)
    {
        // Starts at a value no distance can have, so a call that stored nothing would fail the
        // check. A result of 0 means the patch is present exactly.
        double distance = -1.0;
        VhFindNearestColumn(eci, it873.GetColumn(j), &distance);
        EXPECT_EQ(distance, 0.0) << "patch " << j;
    }
}

TEST(VhPredefinedColorChartsTest, MediaWedgesFollowTheirPatchLists)
{
    struct Row
    {
        const char* name;
        int32_t chart;
        const char* patches;
        // Position, counted from 0, of the patch without ink.
        int32_t paper;
    };
    // The string pieces join into one list, so each line but the last has to end with a comma.
    // Unlike the test above, this one reads no reference file.
    const Row rows[] = {
        {"media wedge 2", VhChartMediaWedgeV2,
         "100/0/0/0, 70/0/0/0, 40/0/0/0, 0/100/0/0, 0/70/0/0, 0/40/0/0, 0/0/100/0, 0/0/70/0, "
         "0/0/40/0, 20/70/70/0, 40/70/70/20, 40/100/100/20, 40/100/40/20, 40/40/100/20, "
         "100/40/100/20, 100/40/40/20, 100/100/40/20, 0/0/0/10, 0/0/0/20, 0/0/0/40, 0/0/0/60, "
         "0/0/0/80, 0/0/0/100, 100/100/0/0, 70/70/0/0, 40/40/0/0, 0/100/100/0, 0/70/70/0, "
         "0/40/40/0, 100/0/100/0, 70/0/70/0, 40/0/40/0, 10/40/40/0, 0/40/100/0, 0/100/40/0, "
         "40/100/0/0, 40/0/100/0, 100/0/40/0, 100/40/0/0, 0/0/0/0, 10/6/6/0, 20/12/12/0, "
         "40/27/27/0, 60/45/45/0, 80/65/65/0, 100/85/85/0",
         39},
        {"media wedge 3", VhChartMediaWedgeV3,
         "100/0/0/0, 70/0/0/0, 40/0/0/0, 20/0/0/0, 10/0/0/0, 0/100/0/0, 0/70/0/0, 0/40/0/0, "
         "0/20/0/0, 0/10/0/0, 0/0/100/0, 0/0/70/0, 0/0/40/0, 0/0/20/0, 0/0/10/0, 0/0/0/10, "
         "0/0/0/20, 0/0/0/40, 0/0/0/60, 0/0/0/80, 0/0/0/100, 0/100/0/100, 0/70/70/60, 0/0/70/80, "
         "100/100/0/0, 70/70/0/0, 40/40/0/0, 20/20/0/0, 10/10/0/0, 0/100/100/0, 0/70/70/0, "
         "0/40/40/0, 0/20/20/0, 0/10/10/0, 100/0/100/0, 70/0/70/0, 40/0/40/0, 20/0/20/0, "
         "10/0/10/0, 10/6/6/0, 20/12/12/0, 40/27/27/0, 60/45/45/0, 80/65/65/0, 100/85/85/0, "
         "100/0/0/100, 20/100/70/60, 70/0/70/80, 100/100/100/0, 70/70/70/0, 40/40/40/0, "
         "20/20/20/0, 10/10/10/0, 20/70/70/0, 40/70/70/20, 40/100/100/20, 40/100/40/20, "
         "40/40/100/20, 100/40/100/20, 100/40/40/20, 100/100/40/20, 10/40/40/0, 0/40/100/0, "
         "0/100/40/0, 40/100/0/0, 40/0/100/0, 100/0/40/0, 100/40/0/0, 0/0/0/0, 0/0/100/100, "
         "0/70/0/60, 70/0/0/80",
         68},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const VhMatrix chart = Chart(row.chart);
        ExpectSameChart(chart, CMYKList(row.patches));
        EXPECT_EQ(Patch(chart, row.paper), (std::vector<double>{0, 0, 0, 0}));
    }
}

TEST(VhPredefinedColorChartsTest, RandomChartsRepeatAndStartWithTheCorners)
{
    struct Row
    {
        const char* name;
        int32_t chart;
        VhColorType type;
        // Number of leading patches that are corners of the colour space, two levels per channel:
        // 2 * 2 * 2 = 8 for RGB and 16 for CMYK. 0 means the chart starts with random colours at
        // once.
        int32_t corners;
    };
    const Row rows[] = {
        {"rgb", VhChartRGBRandom, VhColorTypeRGB, 8},
        {"cmyk", VhChartCMYKRandom, VhColorTypeCMYK, 16},
        {"lab without corners", VhChartLabRandom, VhColorTypeLab, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const VhMatrix first = Chart(row.chart);
        const VhMatrix second = Chart(row.chart);
        ASSERT_EQ(first.GetCols(), second.GetCols());
        EXPECT_EQ(std::memcmp(first.GetData(), second.GetData(),
                              sizeof(double) * size_t(first.GetRows() * first.GetCols())),
                  0);
        VhMatrix corners;
        VhMakeGridChart(corners, row.type, 2);
        // The corners must also come in the order of the two-level grid, which puts white at
        // position 7 of the RGB chart.
        for (int32_t j = 0; j < row.corners; ++j)
            EXPECT_EQ(Patch(first, j), Patch(corners, j)) << "patch " << j;
        // Without corners the loop above checks nothing, so the first patch is shown to differ
        // from the first corner.
        if (row.corners == 0)
        {
            EXPECT_NE(Patch(first, 0), Patch(corners, 0));
        }
    }
    const VhMatrix cmyk = Chart(VhChartCMYKRandom);
    // Looks for the highest ink sum. The full-ink corner at position 15 alone reaches 400, so the
    // two bounds show that no lower ink limit was applied and no patch goes beyond four full inks.
    double largest = 0.0;
    for (int32_t j = 0; j < cmyk.GetCols(); ++j)
        largest = std::max(largest, cmyk(0, j) + cmyk(1, j) + cmyk(2, j) + cmyk(3, j));
    EXPECT_LE(largest, 400.0);
    EXPECT_GT(largest, 399.0);
}

TEST(VhPredefinedColorChartsTest, PrintsRandomFingerprintForAnotherProcess)
{
    // Skipped in a normal run; the variable is set only by the command that the next test builds.
    if (!std::getenv("VH_PRINT_RANDOM_CHART_FINGERPRINT")) GTEST_SKIP() << "run by the test below";
    // The double angle brackets let the parent pick the text out of the other test output.
    std::printf("<<%s>>\n", RandomFingerprint().c_str());
}

TEST(VhPredefinedColorChartsTest, AnotherProcessBuildsTheSameRandomCharts)
{
    // On Linux this link names the running program, so the child is the same build from whatever
    // directory the tests were started.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    // The filter has to spell the name of the test above exactly, and the variable has to be the
    // one it reads. If either were changed alone, no fingerprint would be printed and the search
    // below would fail, even with a zero exit status.
    const VhCommandResult child = VhRunCommand(
        "VH_PRINT_RANDOM_CHART_FINGERPRINT=1 " + VhQuoted(self) +
        " --gtest_filter=VhPredefinedColorChartsTest.PrintsRandomFingerprintForAnotherProcess");
    ASSERT_EQ(child.status, 0) << child.output;
    EXPECT_NE(child.output.find("<<" + RandomFingerprint() + ">>"), std::string::npos)
        << child.output;
}

TEST(VhPredefinedColorChartsTest, LayoutsFollowTheirSchemes)
{
    // The RGB charts: the cube in blocks, then the grays.
    struct RGBRow
    {
        const char* name;
        int32_t chart;
        // Levels per axis of the cube.
        int32_t s;
        // The gray ramp has s * t steps: 9 * 3 = 27 after 729 cube patches, 16 * 4 = 64 after
        // 4096.
        int32_t t;
    };
    const RGBRow rgbRows[] = {{"rgb 756", VhChartRGB756, 9, 3},
                              {"rgb large", VhChartRGBLarge, 16, 4}};
    for (const RGBRow& row : rgbRows)
    {
        SCOPED_TRACE(row.name);
        const VhMatrix chart = Chart(row.chart);
        const int32_t cube = row.s * row.s * row.s;
        VhMatrix grid;
        VhMakeGridChart(grid, VhColorTypeRGB, row.s);
        // The cube is stored in blocks, not in grid order, so each grid point is looked up
        // anywhere in the chart instead of at its own index.
        for (int32_t j = 0; j < cube; ++j)
        {
            double distance = -1.0;
            VhFindNearestColumn(chart, grid.GetColumn(j), &distance);
            ASSERT_LT(distance, 1e-9) << "grid point " << j;
        }
        for (int32_t k = 0; k < row.s * row.t; ++k)
        {
            // The ramp includes both ends: for 27 steps k = 0 gives 0, k = 13 gives 127.5 and k =
            // 26 gives 255. The comparison is exact, so this expression has to round just as the
            // chart's own does.
            const double gray = k * 255.0 / (row.s * row.t - 1);
            EXPECT_EQ(Patch(chart, cube + k), (std::vector<double>{gray, gray, gray}));
        }
    }
    // The Lab charts: every plane holds its n x n grid once.
    for (const int32_t n : {9, 17})
    {
        SCOPED_TRACE(n);
        const VhMatrix chart = VhMakeLabChart(n);
        for (int32_t i = 0; i < 9; ++i)
        {
            // Counts lightness values in the first 9 * n * n columns only, because the grays
            // behind them repeat some planes. The planes lie 12.5 apart from 0 to 100, steps that
            // binary doubles hold exactly, so comparing with == works. Each plane must have 81
            // patches for n = 9 and 289 for n = 17.
            int32_t inPlane = 0;
            for (int32_t j = 0; j < 9 * n * n; ++j)
                inPlane += chart(0, j) == 12.5 * i;
            EXPECT_EQ(inPlane, n * n) << "plane " << i;
        }
    }
    // A single level per axis is refused with VhArgErr.
    EXPECT_EQ(VhErrorCodeOf([] { VhMakeLabChart(1); }), VhArgErr);
    // The gray charts.
    const VhMatrix eciGray = Chart(VhChartECIGray);
    const VhMatrix gray21 = Chart(VhChartGray21);
    // Both gray charts have 21 patches, but only Gray-21 runs in even steps of 5. ECI-Gray leaves
    // out these three steps and has values such as 7 and 98 instead.
    for (const double missing : {35.0, 55.0, 65.0})
        for (int32_t j = 0; j < eciGray.GetCols(); ++j)
            EXPECT_NE(eciGray(0, j), missing);
    for (int32_t j = 0; j < 21; ++j)
        EXPECT_EQ(gray21(0, j), 5.0 * j);
    // The ECI base chart is the interpolation chart with a smaller last cube.
    const VhMatrix base = Chart(VhChartCMYKECIBase);
    const VhMatrix interpolation = Chart(VhChartCMYKInterpolation);
    // The first 1259 patches are common to both charts. What follows is 1286 - 1259 = 27 patches,
    // a cube of three levels, on the base chart and 1323 - 1259 = 64, a cube of four, on the
    // other.
    for (int32_t j = 0; j < 1259; ++j)
        ASSERT_EQ(Patch(base, j), Patch(interpolation, j)) << "patch " << j;
    // The second patch of that last cube: yellow has moved one level up, to 40, at full black.
    EXPECT_EQ(Patch(base, 1260), (std::vector<double>{0, 0, 40, 100}));
}
