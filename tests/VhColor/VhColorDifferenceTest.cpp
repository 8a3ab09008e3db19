/*
 * Checks the colour difference metrics against published pairs, LittleCMS, stored reference rows
 * and values worked out by hand. The tests compare either the single number a metric gives or its
 * signed components, which a small helper fetches from a fresh metric object. Components are
 * colour one minus colour two, and a hue part is positive when colour one's hue lies above, so
 * several tests swap the colours and expect the signs to turn. Further tests cover names and ids,
 * the colour type a metric compares in, matrix forms, prepared first colours and the linearity of
 * a segment. Random colours come from fixed seeds, and the tests share no state.
 */
#include "VhColorDifference.h"

#include "VhCIETrafo.h"
#include "VhColorTestTools.h"
#include "VhColorTrafo.h"
#include "VhError.h"
#include "VhMathTools.h"
#include "VhSpectral.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cmath>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{
VhVector ColorDifferenceLab(double l, double a, double b)
{
    return VhVector(3, VhColorTypeLab, l, a, b);
}

VhVector Components(int32_t type, const VhVector& color1, const VhVector& color2)
{
    // A new object for each call keeps one metric's state from reaching the next. The size of the
    // result depends on the metric: the lightness metric gives one component, LC two, Lcsh three,
    // and the redundance metric gives four for CMYK.
    VhColorDifference difference(type);
    VhVector out;
    difference.DeltaComponents(out, color1, color2);
    return out;
}

cmsCIELab LcmsLab(const VhVector& lab)
{
    return {lab.GetValue(0), lab.GetValue(1), lab.GetValue(2)};
}

// Rows of a data file as numbers, comment lines skipped; a leading word goes into tag.
struct DataRow
{
    std::string tag;
    std::vector<double> values;
};

std::vector<DataRow> ReadRows(const std::string& name, bool tagged)
{
    std::vector<DataRow> rows;
    // A file that cannot be opened gives no rows and no error here. Callers therefore check the
    // number of rows before they index into the values.
    std::ifstream in(std::string(VH_TEST_DATA_DIR) + "/color/" + name);
    std::string line;
    while (std::getline(in, line))
    {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        DataRow row;
        // The tag has to be taken off first: a leading word would stop the number loop at once and
        // leave the row without values.
        if (tagged) fields >> row.tag;
        double value = 0.0;
        // Reading stops at the first token that is not a number, so text after the last number of
        // a line is ignored.
        while (fields >> value)
            row.values.push_back(value);
        rows.push_back(row);
    }
    return rows;
}

// Random ColorDifferenceLab colours over the usual range.
struct LabSource
{
    std::mt19937_64 engine;
    std::uniform_real_distribution<double> lightness{0.0, 100.0};
    std::uniform_real_distribution<double> opponent{-128.0, 128.0};

    explicit LabSource(uint64_t seed) : engine(seed) {}
    VhVector Next()
    {
        // C++ leaves the order of these three draws open, so one seed may give other colours under
        // another compiler. That does no harm here, because the tests compare two computations on
        // whatever colour comes out and expect no particular one.
        return ColorDifferenceLab(lightness(engine), opponent(engine), opponent(engine));
    }
};
} // namespace

TEST(VhColorDifferenceTest, PublishedCIEDE2000PairsInBothOrders)
{
    const std::vector<DataRow> rows = ReadRows("ciede2000_sharma.txt", false);
    // This has to be a fatal check: an empty list would let the loop below pass without comparing
    // anything.
    ASSERT_EQ(rows.size(), 34u);
    VhColorDifference difference(VhColorDifference::E2000);
    for (const DataRow& row : rows)
    {
        SCOPED_TRACE("pair " + std::to_string(static_cast<int>(row.values[0])));
        const VhVector lab1 = ColorDifferenceLab(row.values[1], row.values[2], row.values[3]);
        const VhVector lab2 = ColorDifferenceLab(row.values[4], row.values[5], row.values[6]);
        const double published = row.values[7];
        const cmsCIELab l1 = LcmsLab(lab1);
        const cmsCIELab l2 = LcmsLab(lab2);
        const double lcms = cmsCIE2000DeltaE(&l1, &l2, 1.0, 1.0, 1.0);
        // LittleCMS is held to the published number first, so the much tighter comparison with it
        // below rests on a checked value. The tolerance is half a unit of the fourth decimal:
        // 2.0425 accepts 2.04245 to 2.04255.
        EXPECT_NEAR(lcms, published, 5e-5);

        const VhVector forward = Components(VhColorDifference::E2000, lab1, lab2);
        const VhVector backward = Components(VhColorDifference::E2000, lab2, lab1);
        EXPECT_NEAR(difference.Difference(lab1, lab2), published, 5e-5);
        EXPECT_NEAR(difference.Difference(lab2, lab1), published, 5e-5);
        // CIEDE2000 has a term that couples chroma and hue. The length of the components can equal
        // the distance only if that term is worked into them, which this line checks.
        EXPECT_NEAR(forward.Norm(), lcms, 1e-9);
        ASSERT_EQ(forward.GetSize(), 3);
        // Exchanging the colours must turn the sign of each component and leave its size alone,
        // although the weights depend on both colours.
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_NEAR(backward[i], -forward[i], 1e-12) << "component " << i;
    }
}

TEST(VhColorDifferenceTest, LittleCMSAgreesOnRandomPairs)
{
    LabSource source(2005);
    VhColorDifference e76(VhColorDifference::E76);
    VhColorDifference e2000(VhColorDifference::E2000);
    VhColorDifference cmc11(VhColorDifference::CMC11);
    VhColorDifference cmc21(VhColorDifference::CMC21);
    int failures = 0;
    // The cap stops a broken metric from printing thousands of lines. It is tested only between
    // pairs, so a pair that starts at nine failures can still add four and end at thirteen.
    for (int i = 0; i < 100000 && failures < 10; ++i)
    {
        const VhVector lab1 = source.Next();
        const VhVector lab2 = source.Next();
        const cmsCIELab l1 = LcmsLab(lab1);
        const cmsCIELab l2 = LcmsLab(lab2);
        // Both arrays must keep the same order, since k pairs them up: 0 is CIELAB 76, 1 is
        // CIEDE2000, 2 is CMC 1:1 and 3 is CMC 2:1.
        const double expected[] = {cmsDeltaE(&l1, &l2), cmsCIE2000DeltaE(&l1, &l2, 1.0, 1.0, 1.0),
                                   cmsCMCdeltaE(&l1, &l2, 1.0, 1.0),
                                   cmsCMCdeltaE(&l1, &l2, 2.0, 1.0)};
        const double actual[] = {e76.Difference(lab1, lab2), e2000.Difference(lab1, lab2),
                                 cmc11.Difference(lab1, lab2), cmc21.Difference(lab1, lab2)};
        for (int k = 0; k < 4; ++k)
        {
            // The test is written as "close enough, go on" so that a NaN, for which the comparison
            // is false, counts as a failure.
            if (std::fabs(actual[k] - expected[k]) <= 1e-9) continue;
            ++failures;
            ADD_FAILURE() << "metric " << k << " pair " << i << ": " << actual[k] << " against "
                          << expected[k];
        }
    }
}

// CMC's weights change at hues 164 and 345 degrees and at lightness 16 of colour one: a hundredth
// to either side of each, against LittleCMS, with the second colour's hue on either side of the
// first so that the hue difference takes both signs.
TEST(VhColorDifferenceTest, CMCWeightsOnEitherSideOfTheirLimits)
{
    struct Case
    {
        double lightness;
        double hue;
    };
    // The hues step over their limits, because rounding in the cosine and sine would leave open on
    // which side an exact limit falls. Lightness 16.0 is stored exactly and can be tested on the
    // limit itself.
    const Case cases[] = {{50.0, 163.99}, {50.0, 164.01}, {50.0, 344.99}, {50.0, 345.01},
                          {15.99, 100.0}, {16.0, 100.0},  {16.01, 100.0}, {15.99, 250.0},
                          {16.0, 250.0},  {16.01, 250.0}};
    VhColorDifference cmc11(VhColorDifference::CMC11);
    VhColorDifference cmc21(VhColorDifference::CMC21);
    for (const Case& c : cases)
        for (double turn : {-20.0, 20.0})
        {
            const double h1 = c.hue * VhDegreesToRadians;
            const double h2 = (c.hue + turn) * VhDegreesToRadians;
            // Chroma 40 against 30, a hue turn of 20 degrees and a lightness step of 3 keep all
            // three parts of the difference above zero, so a wrong weight in one of them shows in
            // the total.
            const VhVector lab1 =
                ColorDifferenceLab(c.lightness, 40.0 * std::cos(h1), 40.0 * std::sin(h1));
            const VhVector lab2 =
                ColorDifferenceLab(c.lightness + 3.0, 30.0 * std::cos(h2), 30.0 * std::sin(h2));
            const cmsCIELab l1 = LcmsLab(lab1);
            const cmsCIELab l2 = LcmsLab(lab2);
            SCOPED_TRACE(testing::Message()
                         << "L " << c.lightness << " h " << c.hue << " turn " << turn);
            EXPECT_NEAR(cmc11.Difference(lab1, lab2), cmsCMCdeltaE(&l1, &l2, 1.0, 1.0), 1e-9);
            EXPECT_NEAR(cmc21.Difference(lab1, lab2), cmsCMCdeltaE(&l1, &l2, 2.0, 1.0), 1e-9);
        }
}

TEST(VhColorDifferenceTest, CMCTakesColourOneAsReference)
{
    const VhVector lab1 = ColorDifferenceLab(40, 30, -20);
    const VhVector lab2 = ColorDifferenceLab(55, -10, 25);
    VhColorDifference cmc(VhColorDifference::CMC11);
    // The weights come from the first colour, so exchanging the colours changes the number. The
    // margin of 0.1 lies far above rounding error, so a symmetric version could not pass by
    // accident.
    EXPECT_GT(std::fabs(cmc.Difference(lab1, lab2) - cmc.Difference(lab2, lab1)), 0.1);
}

TEST(VhColorDifferenceTest, ReferenceFunctionsOfThePublications)
{
    struct Metric
    {
        const char* tag;
        int32_t type;
    };
    const Metric metrics[] = {{"e94", VhColorDifference::E94},
                              {"e94mod", VhColorDifference::E94Kuehni},
                              {"din99", VhColorDifference::DIN99},
                              {"din99d", VhColorDifference::DIN99d}};
    const std::vector<DataRow> rows = ReadRows("delta_e_reference.txt", true);
    ASSERT_EQ(rows.size(), 480u);
    for (const Metric& metric : metrics)
    {
        SCOPED_TRACE(metric.tag);
        VhColorDifference difference(metric.type);
        int count = 0;
        for (const DataRow& row : rows)
        {
            if (row.tag != metric.tag) continue;
            ++count;
            // Columns 0 to 2 hold the first colour, 3 to 5 the second, 6 the distance and 7 to 9
            // the components.
            const VhVector lab1 = ColorDifferenceLab(row.values[0], row.values[1], row.values[2]);
            const VhVector lab2 = ColorDifferenceLab(row.values[3], row.values[4], row.values[5]);
            EXPECT_NEAR(difference.Difference(lab1, lab2), row.values[6], 1e-9) << "row " << count;
            const VhVector components = Components(metric.type, lab1, lab2);
            for (int32_t i = 0; i < 3; ++i)
                EXPECT_NEAR(components[i], row.values[7 + i], 1e-9)
                    << "row " << count << " component " << i;
        }
        // Without this count a misspelt tag would match no row and the metric would pass untested.
        // Four metrics of 120 rows make up the 480 checked above.
        EXPECT_EQ(count, 120);
    }
}

TEST(VhColorDifferenceTest, EdgeCases)
{
    // Only the last density differs. As reflectance it is 10^-1.0 = 0.1 against 10^-1.3 = 0.0501,
    // so the expected step is 0.0499.
    const VhVector densities1(4, VhColorTypeDENS, 0.2, 0.3, 0.1, 1.0);
    const VhVector densities2(4, VhColorTypeDENS, 0.2, 0.3, 0.1, 1.3);
    struct Row
    {
        const char* name;
        int32_t type;
        VhVector color1;
        VhVector color2;
        double expected;
        double tolerance;
    };
    // Several rows use Lab differences of 0, -3 and -4, whose length is 5. The row for lightness
    // plus ab adds 10 and 30 without squaring and gets 40. In the sort row the differences are 3,
    // -4 and 0: their length 5 plus their spread 3 - (-4) = 7 makes 12.
    const Row rows[] = {
        {"CIELAB 76", VhColorDifference::E76, ColorDifferenceLab(50, 10, 10),
         ColorDifferenceLab(50, 13, 14), 5.0, 1e-12},
        {"auto on Lab", VhColorDifference::Auto, ColorDifferenceLab(50, 10, 10),
         ColorDifferenceLab(50, 13, 14), 5.0, 1e-12},
        {"LCh length", VhColorDifference::LCh, ColorDifferenceLab(50, 10, 10),
         ColorDifferenceLab(50, 13, 14), 5.0, 1e-12},
        {"first published pair", VhColorDifference::E2000, ColorDifferenceLab(50, 2.6772, -79.7751),
         ColorDifferenceLab(50, 0, -82.7485), 2.0425, 5e-5},
        {"density: largest reflectance step", VhColorDifference::Density, densities1, densities2,
         std::fabs(0.1 - std::pow(10.0, -1.3)), 1e-12},
        {"lightness only", VhColorDifference::L, ColorDifferenceLab(60, 0, 0),
         ColorDifferenceLab(50, 30, 0), 10.0, 1e-12},
        {"lightness plus ab", VhColorDifference::LPlusAB, ColorDifferenceLab(60, 0, 0),
         ColorDifferenceLab(50, 30, 0), 40.0, 1e-12},
        {"ab", VhColorDifference::AB, ColorDifferenceLab(60, 3, 0), ColorDifferenceLab(50, 0, 4),
         5.0, 1e-12},
        {"ink saving is CIELAB 76", VhColorDifference::InkSave, ColorDifferenceLab(50, 10, 10),
         ColorDifferenceLab(50, 13, 14), 5.0, 1e-12},
        {"sort: norm plus spread", VhColorDifference::Sort, VhVector(3, VhColorTypeXYZ, 10, 20, 30),
         VhVector(3, VhColorTypeXYZ, 7, 24, 30), 5.0 + 4.0 + 3.0, 1e-12},
        {"raw", VhColorDifference::Raw, VhVector(3, VhColorTypeRGB, 10, 20, 30),
         VhVector(3, VhColorTypeRGB, 7, 24, 30), 5.0, 1e-12},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhColorDifference difference(row.type);
        EXPECT_NEAR(difference.Difference(row.color1, row.color2), row.expected, row.tolerance);
    }
    // The index is tied to the position of the density row in the table, so a row inserted before
    // it means changing the index too.
    EXPECT_NEAR(rows[4].expected, 0.0499, 5e-5);

    const VhVector lch = Components(VhColorDifference::LCh, ColorDifferenceLab(50, 10, 10),
                                    ColorDifferenceLab(50, 13, 14));
    EXPECT_EQ(lch[0], 0.0);
    // The chromas are 14.14 and 19.10, so the chroma part is about -4.96: colour one is the less
    // colourful and the part is negative.
    EXPECT_NEAR(lch[1], std::sqrt(200.0) - std::sqrt(365.0), 1e-12);
    EXPECT_LT(lch[1], 0.0);
    // Colour 1's hue (45 degrees) lies below colour 2's.
    EXPECT_LT(lch[2], 0.0);
    // The hue metric has one component, found at index 0. The colours are exchanged compared with
    // the call above, so the sign turns to positive.
    EXPECT_GT(Components(VhColorDifference::H, ColorDifferenceLab(50, 13, 14),
                         ColorDifferenceLab(50, 10, 10))[0],
              0.0);
}

TEST(VhColorDifferenceTest, MetricIdsAndNames)
{
    struct Row
    {
        const char* text;
        int32_t id;
    };
    // Text is taken as a name or as a number. As a number, 1 and 34 are accepted, 35 is not, and
    // "7x" is read by its leading digits. "0" is rejected although 0 is the id of Auto, which can
    // be reached by name. Case matters: "Perceptual" gives 21 but "perceptual" gives -1.
    const Row rows[] = {
        {"DeltaE-2000", 8},
        {"dE00", 8},
        {"12", 12},
        {"1", 1},
        {"34", 34},
        {"35", -1},
        {"Delta-CMC 2:1", 27},
        {"perceptual", -1},
        {"Auto", 0},
        {"0", -1},
        {"Delta-Auto", 0},
        {"dE2000", 8},
        {"dE76", 2},
        {"dE94", 7},
        {"CIECAM02", 5},
        {"Perceptual", 21},
        {"Metamerism (D65/A)", 30},
        {"7x", 7},
        {"", -1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(VhColorDifference::TypeFromName(row.text), row.id);
    }
    // A null name is answered like an unknown one, with -1, and must not be dereferenced.
    EXPECT_EQ(VhColorDifference::TypeFromName(nullptr), -1);
    // Each id must survive the way to its name and back. A new metric therefore needs a name that
    // the lookup accepts and does not resolve to another id.
    for (int32_t id = 0; id < VhColorDifference::MetricCount; ++id)
        EXPECT_EQ(VhColorDifference::TypeFromName(VhColorDifference::TypeName(id)), id);
    // -1 has a name of its own, since it is what a failed lookup returns; other ids outside the
    // range share "Unknown".
    EXPECT_STREQ(VhColorDifference::TypeName(-1), "Undefined");
    EXPECT_STREQ(VhColorDifference::TypeName(35), "Unknown");
    EXPECT_STREQ(VhColorDifference::TypeName(-2), "Unknown");
    EXPECT_STREQ(VhColorDifference::TypeName(26), "Delta-CMC 1:1");

    // An unknown id is accepted both here and by SetType. The error comes with the first
    // comparison, which is why only that call is wrapped.
    VhColorDifference difference(35);
    EXPECT_EQ(
        VhErrorCodeOf(
            [&]
            { difference.Difference(ColorDifferenceLab(50, 0, 0), ColorDifferenceLab(60, 0, 0)); }),
        VhArgErr);
    difference.SetType(-1);
    EXPECT_EQ(
        VhErrorCodeOf(
            [&]
            { difference.Difference(ColorDifferenceLab(50, 0, 0), ColorDifferenceLab(60, 0, 0)); }),
        VhArgErr);
}

TEST(VhColorDifferenceTest, ColourTypeToCompareIn)
{
    struct Row
    {
        int32_t id;
        VhColorType given;
        VhColorType expected;
    };
    const VhColorType cmyk = VhColorTypeCMYK;
    // For ids 0, 1, 28 and 34 the answer is the type that was passed in. Id 16 depends on it: LCh
    // stays LCh, while XYZ becomes Lab. The other rows expect a fixed type although CMYK is given.
    const Row rows[] = {
        {0, cmyk, cmyk},
        {1, cmyk, cmyk},
        {2, cmyk, VhColorTypeLab},
        {3, cmyk, VhColorTypeLCh},
        {5, cmyk, VhColorTypeJCh},
        {8, cmyk, VhColorTypeLab},
        {16, VhColorTypeLCh, VhColorTypeLCh},
        {16, VhColorTypeXYZ, VhColorTypeLab},
        {19, cmyk, VhColorTypeLcsh},
        {21, cmyk, VhColorTypeLcs},
        {25, cmyk, VhColorTypeDens},
        {28, cmyk, cmyk},
        {30, cmyk, VhColorTypeRefl},
        {32, cmyk, VhColorTypeLab},
        {34, cmyk, cmyk},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(VhColorDifference::TypeName(row.id));
        EXPECT_EQ(VhColorDifference(row.id).GetColorType(row.given), row.expected);
    }
}

TEST(VhColorDifferenceTest, LcsSplitKeepsTheDistance)
{
    std::mt19937_64 engine(19);
    std::uniform_real_distribution<double> lightness(5.0, 95.0);
    std::uniform_real_distribution<double> opponent(-60.0, 60.0);
    for (int i = 0; i < 500; ++i)
    {
        const VhVector lcs1(3, VhColorTypeLcs, lightness(engine), opponent(engine),
                            opponent(engine));
        const VhVector lcs2(3, VhColorTypeLcs, lightness(engine), opponent(engine),
                            opponent(engine));
        const VhVector d = Components(VhColorDifference::Lcsh, lcs1, lcs2);
        const double distance = VhSquare(lcs1[1] - lcs2[1]) + VhSquare(lcs1[2] - lcs2[2]);
        // The split only divides the distance in the (c, s) plane between chroma and hue: the
        // squares of both parts must add up to the squared distance.
        ASSERT_NEAR(d[1] * d[1] + d[2] * d[2], distance, 1e-9) << "pair " << i;
        ASSERT_EQ(d[0], lcs1[0] - lcs2[0]);
        const double chroma1 = std::hypot(lcs1[1], lcs1[2]);
        const double chroma2 = std::hypot(lcs2[1], lcs2[2]);
        // The chroma part is negative exactly when colour one has the smaller chroma.
        ASSERT_EQ(d[1] < 0.0, chroma1 < chroma2) << "pair " << i;
        // The cross product tells which hue comes first without computing angles, so nothing has
        // to be done at 0 degrees. For (30, 0) and (0, 30) it compares 900 with 0: colour one lies
        // below and the hue part must be negative.
        ASSERT_EQ(d[2]<0.0, lcs1[1] * lcs2[2]> lcs2[1] * lcs1[2]) << "pair " << i;
    }
}

TEST(VhColorDifferenceTest, LcsSplitAtEqualAndZeroChroma)
{
    // Both chromas are 30, so the whole distance sqrt(30^2 + 30^2) = 42.43 goes to hue. Its sign
    // is negative, as colour one at 0 degrees lies below colour two at 90.
    const VhVector d = Components(VhColorDifference::Lcsh, VhVector(3, VhColorTypeLcs, 50, 30, 0),
                                  VhVector(3, VhColorTypeLcs, 50, 0, 30));
    EXPECT_EQ(d[1], 0.0);
    EXPECT_NEAR(d[2], -std::sqrt(1800.0), 1e-12);
    // A grey has no hue to compare, so the whole distance goes to chroma: 0 - hypot(12, 5) = -13.
    // The hue part must be exactly 0.
    const VhVector gray = Components(VhColorDifference::Lcsh, VhVector(3, VhColorTypeLcs, 50, 0, 0),
                                     VhVector(3, VhColorTypeLcs, 40, 12, -5));
    EXPECT_NEAR(gray[1], -13.0, 1e-12);
    EXPECT_EQ(gray[2], 0.0);
    EXPECT_EQ(gray[0], 10.0);
}

TEST(VhColorDifferenceTest, LcsMetricsVanishForEqualColours)
{
    const VhVector lab = ColorDifferenceLab(45, 20, -30);
    for (int32_t id : {19, 20, 21, 22, 23, 29, 32, 5, 6, 4, 12, 24, 2, 7, 8, 9, 10, 26, 27, 34})
    {
        SCOPED_TRACE(VhColorDifference::TypeName(id));
        // Equal colours are the case in which a split by ratios divides zero by zero. A NaN would
        // fail this check, as would any remainder above the tolerance.
        EXPECT_NEAR(VhColorDifference(id).Difference(lab, lab), 0.0, 1e-9);
    }
}

TEST(VhColorDifferenceTest, RenderingMetricsDampChromaOnly)
{
    // The colours share one hue and differ by 20 in chroma, so the plain split gives 20 and no hue
    // part. These metrics stretch c by 1.3, which would give 26; a result below that shows that
    // the damping took effect.
    const VhVector lcs1(3, VhColorTypeLcs, 50, 40, 0);
    const VhVector lcs2(3, VhColorTypeLcs, 50, 20, 0);
    const VhVector plain = Components(VhColorDifference::Lcsh, lcs1, lcs2);
    for (int32_t id : {VhColorDifference::Perceptual, VhColorDifference::Saturation,
                       VhColorDifference::OOGv1, VhColorDifference::GrayPriority})
    {
        SCOPED_TRACE(VhColorDifference::TypeName(id));
        const VhVector d = Components(id, lcs1, lcs2);
        EXPECT_GT(d[1], 0.0);
        EXPECT_LT(d[1], 1.3 * plain[1]);
        EXPECT_NEAR(d[2], 0.0, 1e-12);
    }
    // Saturation keeps more of a chroma loss than the perceptual constants.
    EXPECT_GT(Components(VhColorDifference::Saturation, lcs1, lcs2)[1],
              Components(VhColorDifference::Perceptual, lcs1, lcs2)[1]);
    // The equality is exact: for this pair both metrics must compute the same chroma part down to
    // the last bit.
    EXPECT_EQ(Components(VhColorDifference::Perceptual, lcs1, lcs2)[1],
              Components(VhColorDifference::Colorimetric, lcs1, lcs2)[1]);
}

TEST(VhColorDifferenceTest, MetamerismOfSpectra)
{
    VhVector flat;
    VhConstantSpectrum(flat, VhColorTypeRefl, 0.5);
    VhColorDifference metamerism(VhColorDifference::Metamerism);
    EXPECT_NEAR(metamerism.Difference(flat, flat), 0.0, 1e-12);
    // Two greys keep their difference under every light: the differences under both cancel.
    VhVector darker;
    VhConstantSpectrum(darker, VhColorTypeRefl, 0.4);
    EXPECT_NEAR(metamerism.Difference(flat, darker), 0.0, 1e-6);

    // A red-heavy and a blue-heavy spectrum shift differently from daylight to tungsten light.
    VhVector red = flat;
    VhVector blue = flat;
    // The two ramps mirror each other, one rising from 0.2 to 0.8 and the other falling from 0.8
    // to 0.2. They have the same average of 0.5, so the difference comes from the shape of the
    // spectra and not from their overall level.
    for (int32_t i = 0; i < red.GetSize(); ++i)
    {
        red.GetValueRef(i) = 0.2 + 0.6 * i / (red.GetSize() - 1.0);
        blue.GetValueRef(i) = 0.8 - 0.6 * i / (blue.GetSize() - 1.0);
    }
    EXPECT_GT(metamerism.Difference(red, blue), 1.0);
    const VhVector forward = Components(VhColorDifference::Metamerism, red, blue);
    const VhVector backward = Components(VhColorDifference::Metamerism, blue, red);
    // The tolerance leaves room for rounding: the parts come from colours computed under two
    // lights.
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_NEAR(forward[i], -backward[i], 1e-9);
}

TEST(VhColorDifferenceTest, DeviceMetrics)
{
    const VhVector cmyk(4, VhColorTypeCMYK, 10, 20, 30, 40);
    const VhVector other(4, VhColorTypeCMYK, 15, 20, 30, 40);
    VhColorDifference autoMetric(VhColorDifference::Auto);
    // On two CMYK colours the automatic metric works on the device values themselves. They differ
    // by 5 in one channel, and that is the result.
    EXPECT_NEAR(autoMetric.Difference(cmyk, other), 5.0, 1e-12);
    // Only the differences beyond the three smallest count.
    const VhVector far(4, VhColorTypeCMYK, 10, 20, 30, 90);
    // The differences are 0, 0, 0 and 50. The dropped ones remain as zeros, so the result keeps
    // the four components of the colour instead of shrinking to one.
    const VhVector d = Components(VhColorDifference::DCSRedundance, far, cmyk);
    ASSERT_EQ(d.GetSize(), 4);
    EXPECT_EQ(d[0], 0.0);
    EXPECT_EQ(d[1], 0.0);
    EXPECT_EQ(d[2], 0.0);
    EXPECT_EQ(d[3], 50.0);
    VhColorDifference raw(VhColorDifference::Raw);
    // The raw metric does not convert its colours, so four components against three is an error.
    // Metrics that compare in Lab would convert the CMYK colour instead.
    EXPECT_EQ(VhErrorCodeOf([&] { raw.Difference(cmyk, ColorDifferenceLab(50, 0, 0)); }),
              VhDimMismatch);
}

TEST(VhColorDifferenceTest, MatrixForms)
{
    // Each column is one colour, with L, a and b in rows 0 to 2; column i of one matrix is
    // compared with column i of the other.
    VhMatrix colors1(3, 2, VhColorTypeLab);
    VhMatrix colors2(3, 2, VhColorTypeLab);
    colors1.SetColumn(0, ColorDifferenceLab(50, 10, 10));
    colors2.SetColumn(0, ColorDifferenceLab(50, 13, 14));
    colors1.SetColumn(1, ColorDifferenceLab(60, 0, 0));
    colors2.SetColumn(1, ColorDifferenceLab(50, 0, 0));
    VhColorDifference difference(VhColorDifference::E76);
    VhVector numbers;
    // The result vector starts out empty, and the call has to give it one entry for each column.
    difference.DifferenceVector(numbers, colors1, colors2);
    ASSERT_EQ(numbers.GetSize(), 2);
    EXPECT_NEAR(numbers[0], 5.0, 1e-12);
    EXPECT_NEAR(numbers[1], 10.0, 1e-12);
    VhMatrix components;
    difference.DeltaComponentsMatrix(components, colors1, colors2);
    ASSERT_EQ(components.GetRows(), 3);
    ASSERT_EQ(components.GetCols(), 2);
    // Row 1 of column 0 is the a part of the first pair, 10 - 13 = -3; row 0 of column 1 is the
    // lightness part of the second, 60 - 50 = 10.
    EXPECT_EQ(components(1, 0), -3.0);
    EXPECT_EQ(components(0, 1), 10.0);
    const VhMatrix shorter(3, 1, VhColorTypeLab);
    // A different number of colours is reported as an index error, unlike the dimension error for
    // two single colours of different size.
    EXPECT_EQ(VhErrorCodeOf([&] { difference.DifferenceVector(numbers, colors1, shorter); }),
              VhIndexError);
}

TEST(VhColorDifferenceTest, SegmentLinearity)
{
    const VhVector a = ColorDifferenceLab(20, -10, 5);
    const VhVector b = ColorDifferenceLab(80, 30, -25);
    VhTrafo identity;
    // Five points include both ends and leave four equal steps, hence i / 4.
    const VhVector even = VhSegmentLinearity(&identity, a, b, 5);
    ASSERT_EQ(even.GetSize(), 5);
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_NEAR(even[i], i / 4.0, 1e-12);

    // XYZ is not spaced evenly along a line in CIELAB.
    VhCIETrafo toXYZ(0, VhColorTypeXYZ);
    const VhVector curved = VhSegmentLinearity(&toXYZ, a, b, 5);
    // The positions are scaled by the whole length, so the ends must be exactly 0 and 1 however
    // uneven the points between them are. Only the middle shows the curvature, by being more than
    // 0.01 away from one half.
    EXPECT_EQ(curved[0], 0.0);
    EXPECT_EQ(curved[4], 1.0);
    EXPECT_GT(std::fabs(curved[2] - 0.5), 0.01);

    // A null transform is allowed and gives zeros instead of an error.
    EXPECT_EQ(VhSegmentLinearity(nullptr, a, b, 3).Sum(), 0.0);
    EXPECT_EQ(VhSegmentLinearity(&identity, a, b, 1).GetSize(), 1);
    // A single point leaves no step to divide by, so its position is defined as 0; zero points
    // give an empty vector.
    EXPECT_EQ(VhSegmentLinearity(&identity, a, b, 1)[0], 0.0);
    EXPECT_EQ(VhSegmentLinearity(&identity, a, b, 0).GetSize(), 0);
    ExpectNear(VhSegmentLinearity(&identity, a, b, 2), VhVector(2, 0, 0.0, 1.0), 1e-12);
    // With equal end colours the segment has no length to scale by. The positions then fall back
    // to even spacing, which puts the middle of three at 0.5.
    EXPECT_EQ(VhSegmentLinearity(&identity, a, a, 3)[1], 0.5);
}

TEST(VhColorDifferenceTest, CIECAM02HueDifferenceCompletesTheDistance)
{
    const VhVector lab1 = ColorDifferenceLab(55, 30, 10);
    const VhVector lab2 = ColorDifferenceLab(50, 20, 25);
    VhVector jab1;
    VhVector jab2;
    // Both colours are converted here by hand, so the distance in Jab is known without using the
    // metrics under test.
    VhConvertColor(jab1, VhColorTypeJab, lab1);
    VhConvertColor(jab2, VhColorTypeJab, lab2);
    const VhVector d = Components(VhColorDifference::JCh, lab1, lab2);
    // The JCh metric splits the Jab distance into lightness, chroma and hue. Its length must
    // therefore come back to that distance, which holds only if the hue part takes up exactly what
    // the other two leave over.
    EXPECT_NEAR(d.Norm(), jab1.Distance(jab2), 1e-9);
    EXPECT_NEAR(VhColorDifference(VhColorDifference::Jab).Difference(lab1, lab2),
                jab1.Distance(jab2), 1e-12);
    // Colour 1 is redder: its hue lies below colour 2's.
    EXPECT_LT(d[2], 0.0);
    EXPECT_GT(Components(VhColorDifference::JCh, lab2, lab1)[2], 0.0);
    EXPECT_GT(d[0], 0.0);
}

// The distance straight from two Lab colours (E76, CMC) carries the same bits as the norm of the
// components, and colours of other types still go through their conversion.
TEST(VhColorDifference, LabDistancesMatchTheirComponents)
{
    // The pairs cover an ordinary case, nearly the full range of Lab, two equal colours with a
    // tiny a, and an XYZ colour that has to be converted first.
    const VhVector pairs[][2] = {
        {ColorDifferenceLab(50.0, 2.6772, -79.7751), ColorDifferenceLab(50.0, 0.0, -82.7485)},
        {ColorDifferenceLab(0.1, -127.9, 127.9), ColorDifferenceLab(99.9, 127.9, -127.9)},
        {ColorDifferenceLab(61.3, 1e-9, -3.3), ColorDifferenceLab(61.3, 1e-9, -3.3)},
        {VhVector(3, VhColorTypeXYZ, 41.2, 21.3, 1.9), ColorDifferenceLab(53.2, 80.1, 67.2)},
    };
    for (const int32_t metric :
         {VhColorDifference::E76, VhColorDifference::CMC11, VhColorDifference::CMC21})
    {
        VhColorDifference difference(metric);
        SCOPED_TRACE(VhColorDifference::TypeName(metric));
        for (const auto& pair : pairs)
        {
            VhVector components;
            // The expected value takes the long way, components first and then their number. The
            // comparison below is exact, so adding up the same terms in another order on the
            // direct way could already fail it.
            const double expected = difference.DeltaFromComponents(
                difference.DeltaComponents(components, pair[0], pair[1]));
            EXPECT_EQ(difference.Difference(pair[0], pair[1]), expected);
        }
    }
}

// A prepared first colour gives the components of the plain call to the bit, under the metric
// it was prepared for and under any other the object is switched to afterwards.
TEST(VhColorDifferenceTest, PreparedFirstColourGivesThePlainComponents)
{
    struct Row
    {
        const char* name;
        int32_t prepared;
        int32_t used;
        VhColorType firstType;
    };
    // A first type of 0 leaves the first colour in Lab; the row with XYZ converts it, so that
    // preparing has to deal with a colour of another type.
    const Row rows[] = {
        {"perceptual", VhColorDifference::Perceptual, VhColorDifference::Perceptual, 0},
        {"colorimetric", VhColorDifference::Colorimetric, VhColorDifference::Colorimetric, 0},
        {"saturation", VhColorDifference::Saturation, VhColorDifference::Saturation, 0},
        {"perceptual from XYZ", VhColorDifference::Perceptual, VhColorDifference::Perceptual,
         VhColorTypeXYZ},
        {"dE00", VhColorDifference::E2000, VhColorDifference::E2000, 0},
        {"prepared perceptual, used saturation", VhColorDifference::Perceptual,
         VhColorDifference::Saturation, 0},
        {"prepared dE00, used colorimetric", VhColorDifference::E2000,
         VhColorDifference::Colorimetric, 0},
        {"prepared perceptual, used dE00", VhColorDifference::Perceptual,
         VhColorDifference::E2000, 0},
    };
    LabSource source(20261216);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        for (int32_t i = 0; i < 200; ++i)
        {
            VhVector first = source.Next();
            if (row.firstType != 0) first = VhConvertColor(row.firstType, first);
            const VhVector second = source.Next();
            VhColorDifference difference(row.prepared);
            VhColorDifference::First prepared;
            difference.SetFirst(prepared, first);
            // The switch has to come after preparing. In the rows with two different metrics, the
            // prepared colour then no longer belongs to the metric in use, and the result must
            // still be that of the new metric.
            difference.SetType(row.used);
            VhVector plain, fromPrepared;
            difference.DeltaComponents(plain, first, second);
            difference.DeltaComponents(fromPrepared, prepared, second);
            ASSERT_EQ(fromPrepared.GetSize(), plain.GetSize());
            // The values alone are not enough: the colour type attached to the result must be the
            // same on both ways.
            EXPECT_EQ(fromPrepared.GetType(), plain.GetType());
            for (int32_t k = 0; k < plain.GetSize(); ++k)
                EXPECT_EQ(fromPrepared[k], plain[k]) << "pair " << i << ", component " << k;
        }
    }
    // A colour the metric cannot convert is reported at the comparison, as without preparing.
    VhColorDifference perceptual(VhColorDifference::Perceptual);
    VhColorDifference::First empty;
    // Preparing an empty colour must not raise the error itself, since this call stands outside
    // the check for error codes.
    perceptual.SetFirst(empty, VhVector());
    VhVector out;
    const int32_t plainCode = VhErrorCodeOf(
        [&] { perceptual.DeltaComponents(out, VhVector(), ColorDifferenceLab(50, 0, 0)); });
    // This keeps the comparison below from passing simply because neither call fails.
    EXPECT_NE(plainCode, 0);
    EXPECT_EQ(VhErrorCodeOf([&]
                            { perceptual.DeltaComponents(out, empty, ColorDifferenceLab(50, 0, 0)); }),
              plainCode);
}

// Colours on the a* and b* axes and greys: the hue of each is that of its axis (0 for a grey),
// which the published formulas use in their weights. LittleCMS computes the same metrics.
TEST(VhColorDifferenceTest, ColoursOnTheAxesTakeTheHueOfTheirAxis)
{
    struct Row
    {
        const char* name;
        double lab1[3], lab2[3];
    };
    // The first rows put a colour exactly on each half of both axes, where one coordinate is 0 and
    // an angle computed from a quotient would break down or land in the wrong quarter.
    const Row rows[] = {
        {"on the -a axis", {50, -20, 0}, {52, -15, 5}},
        {"on the +b axis", {50, 0, 20}, {55, 5, 15}},
        {"on the -b axis", {50, 0, -20}, {48, -4, -18}},
        {"on the +a axis", {50, 20, 0}, {47, 16, -3}},
        {"a grey against a colour", {60, 0, 0}, {62, 2, -1}},
        {"both on the -a axis", {40, -30, 0}, {45, -25, 0}},
        // A grey has no hue of its own: the mean hue is the other colour's.
        {"a grey and the -a axis", {50, 0, 0}, {52, -20, 0}},
        {"a grey and the +b axis", {50, 0, 0}, {47, 0, 20}},
        {"a grey and the -b axis", {50, 0, 0}, {53, 0, -20}},
        // Opposite hues, where the standard's rule turns on the exact angles.
        {"opposite on the a axis", {50, 20, 0}, {50, -20, 0}},
        {"opposite on the b axis", {50, 0, 15}, {55, 0, -15}},
    };
    VhColorDifference e2000(VhColorDifference::E2000);
    VhColorDifference cmc(VhColorDifference::CMC11);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Both orders are needed because CMC takes its weights from the first colour. With the
        // order turned, the colour off the axis supplies them, and the hue difference changes its
        // sign.
        for (const bool swapped : {false, true})
        {
            const double* first = swapped ? row.lab2 : row.lab1;
            const double* second = swapped ? row.lab1 : row.lab2;
            const VhVector lab1 = ColorDifferenceLab(first[0], first[1], first[2]);
            const VhVector lab2 = ColorDifferenceLab(second[0], second[1], second[2]);
            const cmsCIELab l1 = LcmsLab(lab1);
            const cmsCIELab l2 = LcmsLab(lab2);
            EXPECT_NEAR(e2000.Difference(lab1, lab2), cmsCIE2000DeltaE(&l1, &l2, 1, 1, 1), 1e-9)
                << swapped;
            EXPECT_NEAR(cmc.Difference(lab1, lab2), cmsCMCdeltaE(&l1, &l2, 1.0, 1.0), 1e-9)
                << swapped;
        }
    }
}

// Colours given in another type are compared as their Lab, the quick Lab forms included.
TEST(VhColorDifferenceTest, ColoursOfOtherTypesAreComparedAsTheirLab)
{
    const VhVector xyz1(3, VhColorTypeXYZ, 30.0, 25.0, 12.0);
    const VhVector xyz2(3, VhColorTypeXYZ, 28.0, 27.0, 15.0);
    // The same conversion supplies the colours for LittleCMS, so the test checks the way into the
    // metrics and not the conversion from XYZ to Lab itself.
    const VhVector lab1 = VhConvertColor(VhColorTypeLab, xyz1);
    const VhVector lab2 = VhConvertColor(VhColorTypeLab, xyz2);
    const cmsCIELab l1 = LcmsLab(lab1);
    const cmsCIELab l2 = LcmsLab(lab2);
    struct Row
    {
        const char* name;
        int32_t type;
        double expected;
    };
    const Row rows[] = {
        {"CIELAB 76", VhColorDifference::E76, cmsDeltaE(&l1, &l2)},
        {"CMC 1:1", VhColorDifference::CMC11, cmsCMCdeltaE(&l1, &l2, 1.0, 1.0)},
        {"CMC 2:1", VhColorDifference::CMC21, cmsCMCdeltaE(&l1, &l2, 2.0, 1.0)},
        {"CIEDE2000", VhColorDifference::E2000, cmsCIE2000DeltaE(&l1, &l2, 1, 1, 1)},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhColorDifference difference(row.type);
        // The XYZ pair has to be converted inside the metric, while the Lab pair can go in
        // directly; both must give the same number.
        EXPECT_NEAR(difference.Difference(xyz1, xyz2), row.expected, 1e-9);
        EXPECT_NEAR(difference.Difference(lab1, lab2), row.expected, 1e-9);
    }
    // The one-component metrics give one component.
    for (const int32_t type : {VhColorDifference::L, VhColorDifference::C, VhColorDifference::H})
        EXPECT_EQ(Components(type, lab1, lab2).GetSize(), 1) << type;
}

// Two Lcs colours of equal chroma, mirrored in s: no chroma part, the whole (c, s) distance is
// hue. The rendering metrics and the out-of-gamut metric weigh c by 1.3 and s by 0.95 first, so
// their hue part is 0.95 of the plain one; the grey-priority metric divides it by 1 + 0.1 Cs.
TEST(VhColorDifferenceTest, LcsMetricsWeighChromaAndHueByTheirConstants)
{
    const VhVector lcs1(3, VhColorTypeLcs, 60, 20, 10);
    const VhVector lcs2(3, VhColorTypeLcs, 50, 20, -10);
    const double dL = 10.0;
    const double cs = std::hypot(20.0, 10.0);
    struct Row
    {
        const char* name;
        int32_t type;
        double hue;
    };
    // After weighing, c is 26 for both colours and s is 9.5 against -9.5, so the hue part is 19
    // rather than 20. For the grey-priority row the chroma is 22.36, which gives 20 / 3.236 =
    // 6.18.
    const Row rows[] = {
        {"Lcs", VhColorDifference::Lcsh, 20.0},
        {"test", VhColorDifference::Test, 20.0},
        {"out of gamut", VhColorDifference::OOGv1, 0.95 * 20.0},
        {"perceptual", VhColorDifference::Perceptual, 0.95 * 20.0},
        {"colorimetric", VhColorDifference::Colorimetric, 0.95 * 20.0},
        {"saturation", VhColorDifference::Saturation, 0.95 * 20.0},
        {"grey priority", VhColorDifference::GrayPriority, 20.0 / (1.0 + 0.1 * cs)},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const VhVector d = Components(row.type, lcs1, lcs2);
        ASSERT_EQ(d.GetSize(), 3);
        EXPECT_NEAR(d[0], dL, 1e-9);
        EXPECT_NEAR(d[1], 0.0, 1e-9);
        // Colour 1's hue lies above colour 2's.
        EXPECT_NEAR(d[2], row.hue, 1e-9);
        // With no chroma part, the number is the length of lightness and hue alone: for a hue part
        // of 19 that is hypot(10, 19) = 21.47.
        EXPECT_NEAR(VhColorDifference(row.type).Difference(lcs1, lcs2), std::hypot(dL, row.hue),
                    1e-9);
    }
}

// Chromas 30 and 10 at hues 90 degrees apart: the chord between the hues at the smaller chroma
// is Z = 200, the distance D = 1000 and (C1 - C2)^2 = 400, so r = D / (Z + 400) = 5/3 scales
// both parts: |dC| = sqrt(r 400), |dH| = sqrt(r Z).
TEST(VhColorDifferenceTest, LcsSplitOfUnequalChromasFollowsTheChord)
{
    const VhVector d = Components(VhColorDifference::Lcsh, VhVector(3, VhColorTypeLcs, 50, 30, 0),
                                  VhVector(3, VhColorTypeLcs, 45, 0, 10));
    EXPECT_NEAR(d[0], 5.0, 1e-12);
    // The squares of the two parts are 666.7 and 333.3 and add up to 1000 again. The chroma part
    // is thus 25.82, more than the plain chroma difference of 20, because the ratio stretches both
    // parts alike.
    EXPECT_NEAR(d[1], std::sqrt(5.0 / 3.0 * 400.0), 1e-9);
    EXPECT_NEAR(d[2], -std::sqrt(5.0 / 3.0 * 200.0), 1e-9);
}

// The two-part Lab metrics, the signs of the plain ones and of the CIECAM02 hue part, and a
// colour given in another type beside a Lab colour.
TEST(VhColorDifferenceTest, PartialMetricsAndSignsByHand)
{
    const VhVector lab1 = ColorDifferenceLab(50, 10, 10);
    const VhVector lab2 = ColorDifferenceLab(55, 13, 14);
    const double dC = std::sqrt(200.0) - std::sqrt(365.0);
    // The squared hue part is what remains of the squared distance: 50 in all, less 25 for
    // lightness and 24.63 for chroma, leaves about 0.37.
    const double dH2 = 25.0 + 9.0 + 16.0 - 25.0 - dC * dC;
    EXPECT_NEAR(VhColorDifference(VhColorDifference::LC).Difference(lab1, lab2),
                std::sqrt(25.0 + dC * dC), 1e-9);
    EXPECT_NEAR(VhColorDifference(VhColorDifference::Lh).Difference(lab1, lab2),
                std::sqrt(25.0 + dH2), 1e-9);
    const VhVector lc = Components(VhColorDifference::LC, lab1, lab2);
    ASSERT_EQ(lc.GetSize(), 2);
    EXPECT_NEAR(lc[1], dC, 1e-9);

    // Colour 1 minus colour 2.
    const VhVector raw = Components(VhColorDifference::Raw, VhVector(3, VhColorTypeRGB, 10, 20, 30),
                                    VhVector(3, VhColorTypeRGB, 7, 24, 30));
    EXPECT_EQ(raw[0], 3.0);
    EXPECT_EQ(raw[1], -4.0);

    // Automatic on device colours of two types: colour 2 in colour 1's type.
    const VhVector rgb(3, VhColorTypeRGB, 200, 100, 50);
    const VhVector cmy(3, VhColorTypeCMY, 10, 30, 60);
    // The result carries the type of the first colour, so exchanging the arguments would compare
    // in CMY instead of RGB.
    const VhVector auto12 = Components(VhColorDifference::Auto, rgb, cmy);
    EXPECT_EQ(auto12.GetType(), VhColorTypeRGB);
    const VhVector asRGB = VhConvertColor(VhColorTypeRGB, cmy);
    for (int32_t c = 0; c < 3; ++c)
        EXPECT_NEAR(auto12[c], rgb[c] - asRGB[c], 1e-9) << c;

    // CIELAB 76 of a Lab colour and an XYZ colour compares the Lab of both.
    const VhVector xyz(3, VhColorTypeXYZ, 20.0, 22.0, 15.0);
    const VhVector labOfXYZ = VhConvertColor(VhColorTypeLab, xyz);
    EXPECT_NEAR(VhColorDifference(VhColorDifference::E76).Difference(lab1, xyz),
                std::sqrt(VhSquare(lab1[0] - labOfXYZ[0]) + VhSquare(lab1[1] - labOfXYZ[1]) +
                          VhSquare(lab1[2] - labOfXYZ[2])),
                1e-9);

    // Opposite hues: neither lies below the other, and the hue part is positive.
    const VhVector opposite = Components(VhColorDifference::LCh, ColorDifferenceLab(50, 20, 0),
                                         ColorDifferenceLab(50, -20, 0));
    // Both chromas are 20, so the chroma part vanishes and the whole distance of 40 is hue. The
    // two hues are exactly half a turn apart, and this tie has to come out positive.
    EXPECT_NEAR(opposite[1], 0.0, 1e-12);
    EXPECT_NEAR(opposite[2], 40.0, 1e-12);

    // CIECAM02: the hue part is negative when colour 1's hue lies below colour 2's within half
    // a turn, in every quarter of the hue circle and across 0 degrees.
    for (const auto& [below, above] :
         {std::pair{45.0, 75.0}, std::pair{120.0, 160.0}, std::pair{200.0, 240.0},
          std::pair{280.0, 320.0}, std::pair{345.0, 15.0}})
    {
        SCOPED_TRACE(testing::Message() << below << " below " << above);
        // The angles are Lab hues, while the metric compares hues in CIECAM02. Gaps of 30 to 40
        // degrees leave room for the shift between the two. The last pair, 345 and 15, would come
        // out the wrong way round if the angles were simply compared.
        const auto at = [](double hue)
        {
            const double h = hue * VhDegreesToRadians;
            return ColorDifferenceLab(60, 35 * std::cos(h), 35 * std::sin(h));
        };
        // Limits of -1 and 1 instead of 0 demand a clear hue part, so a value that is merely
        // rounding noise with the right sign does not pass.
        EXPECT_LT(Components(VhColorDifference::JCh, at(below), at(above))[2], -1.0);
        EXPECT_GT(Components(VhColorDifference::JCh, at(above), at(below))[2], 1.0);
    }
}

// Metrics whose number is not the plain length, by hand.
TEST(VhColorDifferenceTest, SumLargestAndRedundanceMetricsByHand)
{
    struct Row
    {
        const char* name;
        int32_t type;
        VhVector color1, color2;
        double expected;
    };
    // In the density row the first channel steps from 0.1 to 10^-0.2 = 0.631, a difference of
    // 0.531. In the last row none of the four differences of 100 drops out, and their length is
    // sqrt(4 x 10000) = 200.
    const Row rows[] = {
        // |dL| + the a*b* distance: 3 + 5.
        {"lightness plus ab", VhColorDifference::LPlusAB, ColorDifferenceLab(50, 10, 20),
         ColorDifferenceLab(47, 6, 17), 8.0},
        // The largest step of the reflectances 10^-D, here of the first channel.
        {"density, first channel", VhColorDifference::Density,
         VhVector(4, VhColorTypeDENS, 1.0, 0.3, 0.2, 0.1),
         VhVector(4, VhColorTypeDENS, 0.2, 0.3, 0.2, 0.1), std::pow(10.0, -0.2) - 0.1},
        // Sorted differences 10, 20, 30, 40: the three smallest, below full scale, drop out.
        {"redundance drops the three smallest", VhColorDifference::DCSRedundance,
         VhVector(4, VhColorTypeCMYK, 40, 30, 20, 10), VhVector(4, VhColorTypeCMYK, 0, 0, 0, 0),
         40.0},
        // Differences of full scale are not below it and count.
        {"redundance keeps full-scale differences", VhColorDifference::DCSRedundance,
         VhVector(4, VhColorTypeCMYK, 100, 100, 100, 100), VhVector(4, VhColorTypeCMYK, 0, 0, 0, 0),
         200.0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(VhColorDifference(row.type).Difference(row.color1, row.color2), row.expected,
                    1e-9);
    }
}

// The out-of-gamut metric by hand, on c scaled by 1.3 and s by 0.95. First row: chromas 26 and
// 13, so A = 0.26 and the reference point p = 60 - 0.26 (1 - 13/26) 10 = 58.7 gives |dL| =
// 0.4 (8.7 - 1.3) + 0.6 x 10 = 8.96; w = sqrt(26 x 13) = 18.38 lies between 10 and 30, so the
// damping 1 / (1 + 0.01 w) is blended with max(0.01 p, 0.2) by the smooth step of (w - 10) / 20,
// and |dC| = 13 (A' 13 + 2) / (13 + 2). The second row exchanges the colours, the third has w
// above 30 (p = 58.125, A' = 0.5812 / 1.4111), the fourth w below 10 and a hue part.
TEST(VhColorDifferenceTest, OutOfGamutMetricByHand)
{
    struct Row
    {
        const char* name;
        double lcs1[3], lcs2[3];
        double expected[3];
    };
    // In the first row the damping 0.8447 times the blended factor 0.8431 gives A' = 0.7122, and
    // 13 x (0.7122 x 13 + 2) / 15 = 9.757. In the third, A' = 0.4119 and the chroma difference is
    // 52 - 32.5 = 19.5, so 19.5 x (0.4119 x 19.5 + 2) / 21.5 = 9.099.
    const Row rows[] = {
        {"more chroma first", {60, 20, 0}, {50, 10, 0}, {8.96, 9.7570733950, 0.0}},
        {"more chroma second", {50, 10, 0}, {60, 20, 0}, {-8.96, -9.7570733950, 0.0}},
        {"strong colours", {60, 40, 0}, {50, 25, 0}, {8.5, 9.0990806780, 0.0}},
        {"near grey", {40, 3, 2}, {45, 4, 1}, {-5.0, -0.9339361141, 1.3015580903}},
        // Colour 1's hue (76 degrees) lies above colour 2's (56 degrees): a positive hue part.
        {"hue above", {50, 5, 20}, {1, 10, 15}, {49.0, 0.7105045998, 8.0115526770}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const VhVector d =
            Components(VhColorDifference::OOGv1,
                       VhVector(3, VhColorTypeLcs, row.lcs1[0], row.lcs1[1], row.lcs1[2]),
                       VhVector(3, VhColorTypeLcs, row.lcs2[0], row.lcs2[1], row.lcs2[2]));
        ASSERT_EQ(d.GetSize(), 3);
        // The expected values carry ten decimals, so their own rounding of at most 5e-11 stays
        // well inside the tolerance.
        for (int32_t c = 0; c < 3; ++c)
            EXPECT_NEAR(d[c], row.expected[c], 1e-9) << c;
    }
}
