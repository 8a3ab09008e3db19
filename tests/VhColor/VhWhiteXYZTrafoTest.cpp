/*
 * Tests white point adaptation in XYZ, the brightener correction built around a paper white, and
 * the custom rendering whose settings live in the global data. Expected values come from a
 * fixture, from the definition of the method or from a formula repeated in the test. The
 * transforms are lazy: setters store their input, and Apply or GetMatrix does the calculation, so
 * some errors appear only there. The custom rendering tests need fresh global data, which their
 * fixture class provides.
 */
#include "VhWhiteXYZTrafo.h"

#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhDataBase.h"
#include "VhGlobalData.h"
#include "VhSpectral.h"
#include "VhStandardColors.h"
#include "VhTestColor.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// The tolerance is relative to each expected component, so large and small ones are held to the
// same number of digits. For an expected 0 the floor of 1e-300 in effect demands an exact 0.
void ExpectRelative(const VhVector& actual, const VhVector& expected, double tolerance)
{
    ASSERT_EQ(actual.GetSize(), expected.GetSize());
    for (int32_t i = 0; i < actual.GetSize(); ++i)
    {
        const double scale = std::max(1e-300, std::fabs(expected.GetValue(i)));
        EXPECT_NEAR(actual.GetValue(i), expected.GetValue(i), tolerance * scale)
            << "component " << i;
    }
}

struct AdaptationRow
{
    int32_t method;
    VhVector srcWhite;
    VhVector dstWhite;
    VhVector color;
    VhVector adapted;
};

// tests/data/intents/adaptation.txt: LittleCMS for Bradford, numpy for the other cone spaces.
std::vector<AdaptationRow> ReadAdaptationFixture()
{
    std::vector<AdaptationRow> rows;
    std::ifstream in(std::string(VH_TEST_DATA_DIR) + "/intents/adaptation.txt");
    std::string line;
    while (std::getline(in, line))
    {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        AdaptationRow row;
        // A fixture line has 13 numbers: the method, then source white, destination white, colour
        // and adapted colour with three each.
        double v[12] = {};
        fields >> row.method;
        for (double& value : v)
            fields >> value;
        row.srcWhite = VhTestXYZ(v[0], v[1], v[2]);
        row.dstWhite = VhTestXYZ(v[3], v[4], v[5]);
        row.color = VhTestXYZ(v[6], v[7], v[8]);
        row.adapted = VhTestXYZ(v[9], v[10], v[11]);
        rows.push_back(row);
    }
    return rows;
}
} // namespace

TEST(VhWhiteXYZTrafoTest, MapsTheSourceWhiteOntoTheDestinationWhite)
{
    // The fixed seed repeats the same whites on each run, and the range from 30 to 130 keeps their
    // components positive and away from zero.
    std::mt19937 random(11);
    std::uniform_real_distribution<double> value(30.0, 130.0);
    // Methods 0 to 4 and 6 are the defined ones; 5 is a gap in the numbering and has to fail, as
    // tested further down.
    for (int32_t method : {0, 1, 2, 3, 4, 6})
    {
        SCOPED_TRACE("method " + std::to_string(method));
        for (int32_t n = 0; n < 40; ++n)
        {
            const VhVector src = VhTestXYZ(value(random), value(random), value(random));
            const VhVector dst = VhTestXYZ(value(random), value(random), value(random));
            VhWhiteXYZTrafo trafo(src, dst, method);
            ExpectRelative(trafo.Apply(src), dst, 1e-12);
        }
    }
}

TEST(VhWhiteXYZTrafoTest, AgreesWithLittleCMSAndThePublishedConeMatrices)
{
    const std::vector<AdaptationRow> rows = ReadAdaptationFixture();
    // Guards against a missing or shortened fixture, with which the loop would pass without
    // testing enough.
    ASSERT_EQ(rows.size(), 240u);
    for (const AdaptationRow& row : rows)
    {
        SCOPED_TRACE("method " + std::to_string(row.method));
        VhWhiteXYZTrafo trafo(row.srcWhite, row.dstWhite, row.method);
        ExpectRelative(trafo.Apply(row.color), row.adapted, 1e-9);
    }
}

TEST(VhWhiteXYZTrafoTest, UndefinedMethodsFailWithUnexpectedErr)
{
    for (int32_t method : {5, 7, 8, -1})
    {
        SCOPED_TRACE(method);
        // The constructor rejects an undefined method itself, while SetWhitePoints accepts it and
        // the error comes from the next Apply.
        EXPECT_EQ(VhErrorCodeOf([&] { VhWhiteXYZTrafo(VhD50XYZ(), VhD65XYZ(), method); }),
                  VhUnexpectedErr);
        VhWhiteXYZTrafo trafo(VhD50XYZ(), VhD65XYZ(), 2);
        trafo.SetWhitePoints(VhD50XYZ(), VhD65XYZ(), method);
        EXPECT_EQ(VhErrorCodeOf([&] { trafo.Apply(VhD50XYZ()); }), VhUnexpectedErr);
    }
}

TEST(VhWhiteXYZTrafoTest, StartsDirtyAndIgnoresTheBlacks)
{
    VhWhiteXYZTrafo trafo(VhD50XYZ(), VhTestXYZ(95.047, 100, 108.883), 0);
    EXPECT_TRUE(trafo.IsDirty());
    // GetMatrix computes the pending matrix and thereby clears the dirty flag. Method 0 scales X,
    // Y and Z separately, so a(0, 0) is 95.047 / 96.42, about 0.9858, and the entries off the
    // diagonal are 0.
    const VhMatrix a = trafo.GetMatrix();
    EXPECT_FALSE(trafo.IsDirty());
    EXPECT_NEAR(a(0, 0), 95.047 / 96.42, 1e-15);
    EXPECT_NEAR(a(0, 1), 0.0, 1e-15);
    // A source black would add an offset if it were used. The result must stay pure scaling: Z
    // becomes 30 * 108.883 / 82.49, about 39.6.
    trafo.SetSrcBlack(VhTestXYZ(2, 2, 2));
    ExpectRelative(trafo.Apply(VhTestXYZ(10, 20, 30)),
                   VhTestXYZ(10 * 95.047 / 96.42, 20, 30 * 108.883 / 82.49), 1e-14);
}

TEST(VhWhiteXYZTrafoTest, BrightenerCorrectionChangesNothingBeforeSetPaper)
{
    VhBrightenerCorrectionTrafo trafo;
    const VhVector lab = VhMakeColor(VhColorTypeLab, 60, -20, 30);
    // Without a paper the transform only converts Lab to XYZ. Its output type for reflectances is
    // XYZ as well; it becomes reflectance only after a spectral paper is set.
    ExpectRelative(trafo.Apply(lab), VhConvertColor(VhColorTypeXYZ, lab), 1e-12);
    EXPECT_EQ(trafo.GetDstType(VhColorTypeRefl), VhColorTypeXYZ);
}

TEST(VhWhiteXYZTrafoTest, BrightenerCorrectionOfAColorimetricPaper)
{
    struct Row
    {
        const char* name;
        double b;
        double amount;
        double correctedB;
    };
    // At full amount a negative b is moved halfway to zero, but by no more than 5: -6 becomes -3,
    // while -14 would move by 7 and stops at -9. Amount 0.5 halves the step, so -6 moves by 1.5 to
    // -4.5.
    const Row rows[] = {
        {"bluish paper, full amount", -6.0, 1.0, -3.0},
        {"very bluish paper is reduced by at most 5", -14.0, 1.0, -9.0},
        {"half amount", -6.0, 0.5, -4.5},
        {"yellowish paper stays", 3.0, 1.0, 3.0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhBrightenerCorrectionTrafo trafo;
        const VhVector paper = VhMakeColor(VhColorTypeLab, 95, 1, row.b);
        trafo.SetPaper(paper, row.amount);
        // An empty factor vector marks the colorimetric case: the correction then lies in the two
        // whites, from the measured paper to the corrected one.
        EXPECT_EQ(trafo.GetCorrectionFactors().GetSize(), 0);
        const VhVector corrected =
            VhConvertColor(VhColorTypeXYZ, VhMakeColor(VhColorTypeLab, 95, 1, row.correctedB));
        ExpectRelative(trafo.GetDstWhite(), corrected, 1e-12);
        ExpectRelative(trafo.GetSrcWhite(), VhConvertColor(VhColorTypeXYZ, paper), 1e-12);
    }
}

TEST(VhWhiteXYZTrafoTest, BrightenerCorrectionFindsPeakAndValleyOfASpectralPaper)
{
    // A paper with its brightener peak at 440 nm (index 6) and a valley at 490 nm (index 11).
    VhVector paper(36, VhColorTypeRefl);
    for (int32_t j = 0; j < 36; ++j)
        paper[j] = 0.85;
    // These nine values fill indices 3 to 11, with the peak of 1.05 at 6 and the valley of 0.83 at
    // 11; the rest of the paper stays at 0.85.
    const double blue[] = {0.80, 0.86, 0.95, 1.05, 0.98, 0.92, 0.88, 0.84, 0.83};
    for (int32_t j = 0; j < 9; ++j)
        paper[3 + j] = blue[j];
    const int32_t valley = 11;
    VhBrightenerCorrectionTrafo trafo;
    trafo.SetPaper(paper, 1.0);
    const VhVector& factors = trafo.GetCorrectionFactors();
    ASSERT_EQ(factors.GetSize(), 36);
    EXPECT_EQ(factors.GetType(), VhColorTypeRefl);
    for (int32_t j = 0; j < 36; ++j)
    {
        SCOPED_TRACE(j);
        double expected = 1.0;
        if (j >= 3 && j <= valley)
        {
            // m runs up to 1 at the valley, where the bracket is 0.8 + 0.6 / 3 = 1 and the factor
            // is therefore 1. At the peak m is 6 / 11 and the bracket about 1.005, so the factor
            // is about 0.795 and 1.05 comes down to 0.834.
            const double m = double(j) / valley;
            expected = std::clamp(paper[valley] / paper[j] * (0.8 + 0.6 * m / (1.0 + 2.0 * m * m)),
                                  0.5, 2.0);
        }
        EXPECT_NEAR(factors.GetValue(j), expected, 1e-15);
    }
    // The peak is pressed down to about the valley's level, the valley itself stays.
    EXPECT_NEAR(factors.GetValue(6) * paper[6], paper[valley], 0.01);
    EXPECT_NEAR(factors.GetValue(valley), 1.0, 1e-15);
    EXPECT_EQ(trafo.GetDstType(VhColorTypeRefl), VhColorTypeRefl);
    EXPECT_EQ(trafo.Apply(paper).GetType(), VhColorTypeRefl);

    VhBrightenerCorrectionTrafo none;
    // Amount 0 must switch the correction off completely, even for a paper with a clear peak.
    none.SetPaper(paper, 0.0);
    ExpectRelative(none.Apply(paper), paper, 1e-15);

    // 20 samples are neither a three-component colour nor a 36-sample spectrum, so SetPaper has to
    // refuse them.
    VhVector shortPaper(20, VhColorTypeRefl);
    shortPaper.Fill(0.5);
    EXPECT_NE(VhErrorCodeOf([&] { trafo.SetPaper(shortPaper, 1.0); }), 0);
}

class VhCustomRenderingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The global data is shared by the whole process. Releasing it before creating it drops
        // what earlier code left behind, so each test starts without settings written by another.
        VhGlobalDataRelease();
        VhGlobalDataCreate();
    }
    void TearDown() override { VhGlobalDataRelease(); }
};

TEST_F(VhCustomRenderingTest, AddsItsSettingsAndReadsThemOnEveryApply)
{
    ASSERT_FALSE(VhTestHome().empty());
    VhCustomRenderingXYZTrafo trafo(21, 1);
    trafo.SetPoints(VhBlackXYZ(), VhD50XYZ(), VhBlackXYZ(), VhD65XYZ());
    // The default factor of 0.5 in mode 0 goes halfway from the source to the destination white: X
    // is (96.42 + 95.04) / 2 = 95.73.
    const VhVector middle = VhScaleVector(0.5, VhAddVectors(VhD50XYZ(), VhD65XYZ()));
    ExpectRelative(trafo.Apply(VhD50XYZ()), middle, 1e-12);
    // The first Apply has written the defaults. The fallbacks passed here, an empty string and -1,
    // differ from them, so a missing key would be noticed.
    EXPECT_EQ(VhGlobalDataGetString("CustomIntent0/mode", "", false), VhString("0"));
    EXPECT_DOUBLE_EQ(VhGlobalDataGetDouble("CustomIntent0/factor", -1, false), 0.5);

    // Changes the stored setting without touching the transform: the next Apply must read it again
    // rather than reuse its old result.
    VhGlobalDataSetString("CustomIntent0/factor", "1");
    ExpectRelative(trafo.Apply(VhD50XYZ()), VhD65XYZ(), 1e-12);

    // Mode 1 multiplies the colour by the factor and leaves the destination white out, so D50
    // comes back as 0.9 times itself.
    VhGlobalDataSetLong("CustomIntent0/mode", 1);
    VhGlobalDataSetString("CustomIntent0/factor", "0.9");
    ExpectRelative(trafo.Apply(VhD50XYZ()), VhScaleVector(0.9, VhD50XYZ()), 1e-12);

    VhGlobalDataSetLong("CustomIntent0/mode", 2);
    EXPECT_EQ(VhErrorCodeOf([&] { trafo.Apply(VhD50XYZ()); }), VhArgErr);
}

TEST_F(VhCustomRenderingTest, EachIntentHasItsOwnKeys)
{
    // The number in the key is the intent minus 21: intent 21 uses CustomIntent0 and intent 25
    // uses CustomIntent4. No points are set, so the colour passes through unchanged.
    VhCustomRenderingXYZTrafo trafo(25, 0);
    ExpectRelative(trafo.Apply(VhTestXYZ(20, 30, 40)), VhTestXYZ(20, 30, 40), 1e-12);
    EXPECT_TRUE(VhGlobalDataGet()->HasKey(VhString("CustomIntent4/mode")));
    // Holds only because the fixture class starts with fresh global data; the test above writes
    // this very key.
    EXPECT_FALSE(VhGlobalDataGet()->HasKey(VhString("CustomIntent0/mode")));
}
