/*
 * Checks the strip layout and the chart arrangements on small charts whose right order can be
 * written out by hand, then measures the strips beside those of printtarg. Neutrals and Numbered
 * build the input, and Row reads one channel back for comparison with a literal list. The strip
 * tests call SetColors, Generate and GetColors in that order, while OrderStrip is tried alone on a
 * single strip. VhArrangeChart takes the row length by pointer and may change it, so the tests
 * watch that value as well as the patches. The last test needs the ArgyllCMS tools and its FOGRA29
 * data installed.
 */
#include "VhGenerateStrips.h"

#include "VhColorDifference.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhSortColors.h"
#include "VhStatistics.h"
#include "VhTestChartGenerators.h"
#include "VhTestSupport.h"
#include "../VhColor/VhTi3TestTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iomanip>
#include <map>
#include <sstream>
#include <string>
#include <set>
#include <vector>

namespace
{
constexpr VhColorType XYZ = VhColorTypeXYZ;

// Neutral XYZ colours of the given Y; lightness rises with Y.
VhMatrix Neutrals(const std::vector<double>& ys)
{
    VhMatrix m(3, int32_t(ys.size()), XYZ);
    for (int32_t j = 0; j < m.GetCols(); ++j)
    {
        // X and Z keep the ratio of the D50 white point to Y, so the colours differ in lightness
        // alone. Y = 50 gives X = 48.21 and Z = 41.245, while Y itself is stored unscaled and can
        // be compared exactly later.
        m(0, j) = 0.9642 * ys[size_t(j)];
        m(1, j) = ys[size_t(j)];
        m(2, j) = 0.8249 * ys[size_t(j)];
    }
    return m;
}

// Copies one channel into a vector, so that a test can hold it against a literal list in a single
// comparison and a failure prints the values.
std::vector<double> Row(const VhMatrix& m, int32_t row)
{
    std::vector<double> values;
    for (int32_t j = 0; j < m.GetCols(); ++j)
        values.push_back(m(row, j));
    return values;
}

// One channel holding 1 .. n, the layout's patch numbers.
VhMatrix Numbered(int32_t n)
{
    // Only the first of the two channels gets the numbers, and the tests read only that one back.
    VhMatrix m(2, n, VhColorTypeNCLR(2));
    for (int32_t j = 0; j < n; ++j)
        m(0, j) = j + 1;
    return m;
}

// Both values stay 0 when no strip has two patches.
struct Contrast
{
    double mean = 0.0;
    double smallest = 0.0;
};

// Mean and smallest CIEDE2000 between neighbours within strips; a strip is a run of patch ids.
Contrast NeighbourContrast(const std::vector<std::vector<int32_t>>& strips,
                           const std::map<int32_t, VhVector>& lab)
{
    VhColorDifference e2000(VhColorDifference::E2000);
    Contrast contrast;
    int32_t pairs = 0;
    // The inner loop starts anew in each strip, so the last patch of one strip and the first of
    // the next never form a pair: {1, 2, 3} and {4, 5} give 1-2, 2-3 and 4-5. An id without an
    // entry in lab makes at() throw.
    for (const std::vector<int32_t>& strip : strips)
        for (size_t k = 1; k < strip.size(); ++k)
        {
            const double de = e2000.Difference(lab.at(strip[k - 1]), lab.at(strip[k]));
            // The first pair sets the minimum; compared with the initial 0.0 instead, it could
            // never rise above zero.
            contrast.smallest = pairs == 0 ? de : std::min(contrast.smallest, de);
            contrast.mean += de;
            ++pairs;
        }
    if (pairs > 0) contrast.mean /= pairs;
    return contrast;
}
} // namespace

TEST(VhGenerateStripsTest, StripsSpanTheLightnessRange)
{
    // Fifty grays of rising Y, handed over in a mixed-up order.
    std::vector<double> ys;
    // 17 and 50 share no factor, so k * 17 modulo 50 meets each rank 0 to 49 once: 0, 17, 34, 1,
    // 18 and so on. Doubled, the ranks become the even Y values 0 to 98.
    for (int32_t k = 0; k < 50; ++k)
        ys.push_back(double((k * 17) % 50) * 2.0);
    VhGenerateStrips strips;
    // A length of 0 leaves the choice to the class, which settles on 7 for fifty patches. That
    // makes eight strips, two of 7 patches and six of 6.
    strips.SetColors(Neutrals(ys), 0);
    EXPECT_EQ(strips.GetStripLength(), 7);
    strips.Generate();
    const VhMatrix result = strips.GetColors();
    ASSERT_EQ(result.GetCols(), 50);
    EXPECT_EQ(result.GetType(), XYZ);

    // Strip i holds the i-th, (i + 8)-th, ... lightest patches.
    const int32_t sizes[8] = {7, 7, 6, 6, 6, 6, 6, 6};
    // The strips follow one another without gaps, so first advances by the size of each: 0, 7, 14,
    // 20, 26 and so on.
    int32_t first = 0;
    for (int32_t s = 0; s < 8; ++s)
    {
        SCOPED_TRACE(s);
        // Multisets compare which patches a strip holds and leave their order aside; apart from
        // the closing patch, the order is the subject of the next test.
        std::multiset<double> got;
        for (int32_t k = 0; k < sizes[s]; ++k)
            got.insert(result(1, first + k));
        std::multiset<double> expected;
        // Strip 0 expects the ranks 0, 8, ... 48 with Y from 0 to 96, strip 7 the ranks 7, 15, ...
        // 47 with Y from 14 to 94. Each strip thus reaches over nearly the whole range.
        for (int32_t p = s; p < 50; p += 8)
            expected.insert(2.0 * p);
        EXPECT_EQ(got, expected);
        // The darkest closes the strip.
        EXPECT_EQ(result(1, first + sizes[s] - 1), 2.0 * s);
        first += sizes[s];
    }
}

TEST(VhGenerateStripsTest, StripOrderSpreadsAndSeparatesNeighbours)
{
    struct Case
    {
        const char* name;
        std::vector<double> ys;
        std::vector<double> ordered;
    };
    // The p numbers are ranks by rising Y, counted from 0. In the first case p0 to p4 are 0, 10,
    // 50, 55 and 100, so p1 p3 p4 p2 p0 reads 10, 55, 100, 50, 0. In all five cases the darkest
    // patch ends up last.
    const Case cases[] = {
        // Spread to p1 p3 p4 p2 p0; no exchange separates these neighbours more.
        {"five spread", {55, 0, 100, 10, 50}, {10, 55, 100, 50, 0}},
        // Spread to p1 p2 p3 p0; p2 and p3 exchange, then nothing more.
        {"four refined", {30, 20, 10, 0}, {10, 30, 20, 0}},
        {"three skip the refinement", {5, 90, 40}, {40, 90, 5}},
        {"two", {20, 70}, {70, 20}},
        {"one", {20}, {20}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VhGenerateStrips strips;
        VhMatrix out;
        strips.OrderStrip(out, Neutrals(c.ys), 0);
        EXPECT_EQ(out.GetType(), XYZ);
        EXPECT_EQ(Row(out, 1), c.ordered);
    }
}

TEST(VhGenerateStripsTest, ArrangementsTurnAndMirrorTheLayout)
{
    struct Case
    {
        const char* name;
        int32_t count;
        int32_t rowLength;
        int32_t code;
        // Expected patch numbers in reading order. Real patches count from 1, so a 0 marks a
        // filler patch put into a hole.
        std::vector<double> numbers;
        int32_t newRowLength;
    };
    // 1 2 3      and with a hole:  1 2 3
    // 4 5 6                        4 5 .
    const Case cases[] = {
        {"unchanged", 6, 3, VhArrangeUnchanged, {1, 2, 3, 4, 5, 6}, 3},
        {"reversed", 6, 3, VhArrangeReversed, {6, 5, 4, 3, 2, 1}, 3},
        {"reversed with a hole adds none", 5, 3, VhArrangeReversed, {5, 4, 3, 2, 1}, 3},
        {"transposed", 6, 3, VhArrangeTransposed, {1, 4, 2, 5, 3, 6}, 2},
        {"turned right", 6, 3, VhArrangeTurnedRight, {4, 1, 5, 2, 6, 3}, 2},
        {"turned around", 6, 3, VhArrangeTurnedAround, {6, 5, 4, 3, 2, 1}, 3},
        {"turned left", 6, 3, VhArrangeTurnedLeft, {3, 6, 2, 5, 1, 4}, 2},
        {"rows reversed", 6, 3, VhArrangeRowsReversed, {4, 5, 6, 1, 2, 3}, 3},
        {"each row reversed", 6, 3, VhArrangeEachRowReversed, {3, 2, 1, 6, 5, 4}, 3},
        {"transposed with a hole", 5, 3, VhArrangeTransposed, {1, 4, 2, 5, 3, 0}, 2},
        {"turned around with a hole", 5, 3, VhArrangeTurnedAround, {0, 5, 4, 3, 2, 1}, 3},
        {"each row reversed with a hole", 5, 3, VhArrangeEachRowReversed, {3, 2, 1, 0, 5, 4}, 3},
        {"negative length keeps its sign", 6, -3, VhArrangeTransposed, {1, 4, 2, 5, 3, 6}, -2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The call overwrites the row length, so each case works on a copy of its own.
        int32_t rowLength = c.rowLength;
        VhMatrix out;
        VhArrangeChart(out, Numbered(c.count), &rowLength, c.code);
        // Transposing the full layout gives the rows 1 4, 2 5 and 3 6, hence the new length 2.
        // With patch 6 absent the hole moves to the end of the third row and is filled with 0.
        // Plain reversal runs over the list and not the layout, so five patches stay five.
        EXPECT_EQ(Row(out, 0), c.numbers);
        EXPECT_EQ(rowLength, c.newRowLength);
        EXPECT_EQ(out.GetType(), VhColorTypeNCLR(2));
    }
}

TEST(VhGenerateStripsTest, ArrangementRowLengthDefaultsAndSign)
{
    // With length 0 the ten patches are laid out three to a row, the last row holding only patch
    // 10. Transposed, that makes three rows of four, and the two holes bring the count to 12.
    int32_t rowLength = 0;
    VhMatrix out;
    VhArrangeChart(out, Numbered(10), &rowLength, VhArrangeTransposed);
    EXPECT_EQ(out.GetCols(), 12);
    EXPECT_EQ(rowLength, 4);
    EXPECT_EQ(Row(out, 0), (std::vector<double>{1, 4, 7, 10, 2, 5, 8, 0, 3, 6, 9, 0}));

    // The magnitude sets the layout and the sign is carried over: 20 patches in rows of 5 make 4
    // rows, so the new length is -4.
    rowLength = -5;
    VhArrangeChart(out, Numbered(20), &rowLength, VhArrangeTransposed);
    EXPECT_EQ(rowLength, -4);

    rowLength = 7;
    // An empty chart must still hand its colour type to out, which holds NCLR patches from the
    // calls before, and must leave the row length alone.
    const VhMatrix empty(4, 0, VhColorTypeCMYK);
    VhArrangeChart(out, empty, &rowLength, VhArrangeReversed);
    EXPECT_EQ(out.GetCols(), 0);
    EXPECT_EQ(out.GetType(), VhColorTypeCMYK);
    EXPECT_EQ(rowLength, 7);

    // Codes on either side of the accepted range are refused with VhUndefProc, and the caller's
    // row length survives the failure.
    for (const int32_t code : {-1, 16})
    {
        SCOPED_TRACE(code);
        rowLength = 3;
        EXPECT_EQ(VhErrorCodeOf([&] { VhArrangeChart(out, Numbered(6), &rowLength, code); }),
                  VhUndefProc);
        EXPECT_EQ(rowLength, 3);
    }
}

TEST(VhGenerateStripsTest, ArrangementsBySortAndStrips)
{
    VhMatrix grid;
    VhMakeGridChart(grid, VhColorTypeCMYK, 3);
    // The grid in a mixed-up order, with two patches repeated.
    VhMatrix set(4, 83, VhColorTypeCMYK);
    // 29 and 81 share no factor, so each of the 81 grid patches is copied exactly once before the
    // two repeats are added.
    for (int32_t k = 0; k < 81; ++k)
        set.SetColumn(k, grid.GetColumn((k * 29) % 81));
    set.SetColumn(81, grid.GetColumn(40));
    set.SetColumn(82, grid.GetColumn(0));

    struct Case
    {
        const char* name;
        int32_t code;
        // The VhSortColorsByChannel mode that must give the same order as the arrangement code.
        int32_t mode;
    };
    const Case sorts[] = {
        {"by first channel", VhArrangeByFirstChannel, -1},
        {"by last channel", VhArrangeByLastChannel, -2},
        {"by highest ink", VhArrangeByHighestInk, -3},
    };
    for (const Case& c : sorts)
    {
        SCOPED_TRACE(c.name);
        VhMatrix expected = set;
        // Source and destination are the same matrix, so the copy is sorted in place. The
        // arrangement must then equal it column for column, which also fixes where the repeated
        // patches go.
        VhSortColorsByChannel(&expected, &expected, c.mode).Sort(false);
        int32_t rowLength = 9;
        VhMatrix out;
        VhArrangeChart(out, set, &rowLength, c.code);
        EXPECT_TRUE(VhMatricesEqual(out, expected));
        EXPECT_EQ(rowLength, 9);
    }

    VhMatrix expected = set;
    VhSortColorsByPriority(&expected, &expected).Sort(false);
    int32_t rowLength = 9;
    VhMatrix out;
    EXPECT_TRUE(
        VhMatricesEqual(VhArrangeChart(out, set, &rowLength, VhArrangeByPriority), expected));
    expected = set;
    VhSortForOptimization(&expected, &expected).Sort(false);
    EXPECT_TRUE(
        VhMatricesEqual(VhArrangeChart(out, set, &rowLength, VhArrangeForOptimization), expected));

    // Only the two added repeats may go, leaving 83 - 2 = 81. The match ignores order, because
    // which of two equal patches is kept is not laid down here.
    VhArrangeChart(out, set, &rowLength, VhArrangeWithoutDuplicates);
    EXPECT_EQ(out.GetCols(), 81);
    EXPECT_TRUE(VhMatricesMatchUnordered(out, grid, 0.0));

    // No particular order can be expected, so the count and a match in both directions show that
    // the patches were only moved.
    VhArrangeChart(out, set, &rowLength, VhArrangeRandom);
    ASSERT_EQ(out.GetCols(), 83);
    EXPECT_TRUE(VhMatricesMatchUnordered(out, set, 0.0));
    EXPECT_TRUE(VhMatricesMatchUnordered(set, out, 0.0));

    VhGenerateStrips strips;
    strips.SetColors(set, 10);
    strips.Generate();
    // The magnitude of the row length serves as the strip length, here 10 as in SetColors above,
    // and the negative sign comes back unchanged.
    rowLength = -10;
    VhArrangeChart(out, set, &rowLength, VhArrangeStrips);
    EXPECT_TRUE(VhMatricesEqual(out, strips.GetColors()));
    EXPECT_EQ(rowLength, -10);
}

// Reported beside ArgyllCMS, not asserted: how far apart neighbours of our strips lie against
// printtarg's layout of the same FOGRA29 patches.
TEST(VhGenerateStripsTest, NeighbourContrastBesidePrinttarg)
{
    VhMatrix cmyk;
    VhMatrix lab;
    ReadTi3("/usr/share/color/icc/FOGRA29L.ti3", cmyk, lab);
    ASSERT_EQ(cmyk.GetCols(), 1485);
    const int32_t count = 210;
    std::map<int32_t, VhVector> labOf;
    std::ostringstream ti1;
    ti1 << "CTI1\n\nAPPROX_WHITE_POINT \"96.42 100 82.49\"\nCOLOR_REP \"CMYK\"\n\n"
        << "NUMBER_OF_FIELDS 8\nBEGIN_DATA_FORMAT\n"
        << "SAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K XYZ_X XYZ_Y XYZ_Z\nEND_DATA_FORMAT\n\n"
        << "NUMBER_OF_SETS " << count << "\nBEGIN_DATA\n";
    VhMatrix device(4, count, VhColorTypeCMYK);
    for (int32_t id = 1; id <= count; ++id)
    {
        // Every seventh patch is taken. The last index is 209 * 7 = 1463, still inside the 1485
        // columns checked above.
        const int32_t j = (id - 1) * 7;
        device.SetColumn(id - 1, cmyk.GetColumn(j));
        VhVector color = lab.GetColumn(j);
        // The type is set before the conversion to XYZ, which starts from this colour.
        color.SetType(VhColorTypeLab);
        labOf[id] = color;
        const VhVector xyz = VhConvertColor(VhColorTypeXYZ, color);
        ti1 << id;
        for (int32_t i = 0; i < 4; ++i)
            ti1 << " " << cmyk(i, j);
        ti1 << " " << xyz[0] << " " << xyz[1] << " " << xyz[2] << "\n";
    }
    ti1 << "END_DATA\n";
    // printtarg also wants targen's tables of extreme and combination values.
    const std::filesystem::path base = VhTestFolder() / "strips";
    const std::filesystem::path helper = VhTestFolder() / "tables";
    ASSERT_EQ(VhRunCommand("targen -d4 -f 10 " + VhQuoted(helper), true).status, 0);
    const std::string tables = VhReadTestFile(helper.string() + ".ti1");
    // The search begins at the first END_DATA, which END_DATA_FORMAT also matches; either way it
    // lies behind the first CTI1, so the next CTI1 opens the second table. From there on the text
    // is appended to our own patch table.
    const size_t second = tables.find("CTI1", tables.find("END_DATA"));
    ASSERT_NE(second, std::string::npos);
    VhWriteTestFile(base.string() + ".ti1", ti1.str() + tables.substr(second));
    // The fixed random start number keeps printtarg's layout the same from run to run.
    const VhCommandResult run = VhRunCommand("printtarg -i i1 -p A4 -R 1 " + VhQuoted(base), true);
    ASSERT_EQ(run.status, 0) << run.output;

    // printtarg's strips: SAMPLE_LOC is the strip's letters and the patch number.
    std::ifstream ti2(base.string() + ".ti2");
    // Strip letters, then patch number, then patch id. The inner map sorts by number, so walking
    // it yields true neighbours whatever the order of lines in the file. The order of the strips
    // themselves does not matter to the contrast.
    std::map<std::string, std::map<int32_t, int32_t>> located;
    int32_t stripLength = 0;
    bool inData = false;
    for (std::string line; std::getline(ti2, line);)
    {
        std::istringstream words(line);
        std::string first;
        // Whole words are compared below, so BEGIN_DATA_FORMAT does not pass for the start of the
        // data.
        if (!(words >> first)) continue;
        if (first == "STEPS_IN_PASS")
        {
            std::string steps;
            words >> std::quoted(steps);
            stripLength = std::stoi(steps);
        }
        else if (first == "BEGIN_DATA")
            inData = true;
        else if (first == "END_DATA")
            inData = false;
        else if (inData)
        {
            std::string location;
            double c = 0, m = 0, y = 0, k = 0, x = 0, yy = 0, z = 0;
            words >> std::quoted(location) >> c >> m >> y >> k >> x >> yy >> z;
            const int32_t id = std::stoi(first);
            // Splits a location such as A12 into the strip A and the patch number 12.
            const size_t digits = location.find_first_of("0123456789");
            located[location.substr(0, digits)][std::stoi(location.substr(digits))] = id;
            // printtarg's own filler patches carry their expected colour.
            if (!labOf.count(id))
                labOf[id] = VhConvertColor(VhColorTypeLab, VhVector(3, VhColorTypeXYZ, x, yy, z));
        }
    }
    // Without a usable STEPS_IN_PASS the length would still be 0 and the division below would
    // fail; a length of 1 would leave no neighbours to measure.
    ASSERT_GT(stripLength, 1);
    std::vector<std::vector<int32_t>> theirs;
    for (const auto& [letters, patches] : located)
    {
        theirs.emplace_back();
        for (const auto& [number, id] : patches)
            theirs.back().push_back(id);
    }

    VhGenerateStrips strips;
    strips.SetColors(device, stripLength);
    strips.Generate();
    const VhMatrix ordered = strips.GetColors();
    ASSERT_EQ(ordered.GetCols(), count);
    std::vector<std::vector<int32_t>> ours;
    std::vector<bool> used(size_t(count), false);
    // Rounded up. A length of 20 would give 11 strips for 210 patches, and the loop below would
    // then take (210 + 10) / 11 = 20 patches for strip 0 and 19 for each of the other ten.
    const int32_t stripCount = (count + stripLength - 1) / stripLength;
    for (int32_t s = 0, k = 0; s < stripCount; ++s)
    {
        ours.emplace_back();
        for (int32_t n = 0; n < (count - s + stripCount - 1) / stripCount; ++n, ++k)
        {
            // The first unused patch of equal device values stands for this one.
            int32_t id = 0;
            // GetColors returns colours without ids, so the id is found again by device value. The
            // used flags keep two equal patches from claiming the same id.
            for (int32_t j = 0; j < count && id == 0; ++j)
                if (!used[size_t(j)] && VhVectorsEqual(device.GetColumn(j), ordered.GetColumn(k)))
                    id = j + 1;
            ASSERT_GT(id, 0);
            used[size_t(id - 1)] = true;
            ours.back().push_back(id);
        }
    }
    const Contrast a = NeighbourContrast(ours, labOf);
    const Contrast b = NeighbourContrast(theirs, labOf);
    // The figures go into the test report and to the console; no check depends on them.
    RecordProperty("OursMeanNeighbourDeltaE00", std::to_string(a.mean));
    RecordProperty("OursSmallestNeighbourDeltaE00", std::to_string(a.smallest));
    RecordProperty("PrinttargMeanNeighbourDeltaE00", std::to_string(b.mean));
    RecordProperty("PrinttargSmallestNeighbourDeltaE00", std::to_string(b.smallest));
    std::printf("Strips of %d FOGRA29 patches, neighbour dE00 mean/smallest: ours %.2f/%.2f, "
                "printtarg %.2f/%.2f\n",
                count, a.mean, a.smallest, b.mean, b.smallest);
}
