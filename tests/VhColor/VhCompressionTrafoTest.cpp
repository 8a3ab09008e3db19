/*
 * Checks the transforms that carry XYZ colours from one medium to another. The tests hand
 * SetPoints the source black, source white, destination black and destination white, in that
 * order, and then compare Apply with values worked out here. Apply brings pending setup up to date
 * by itself; the perceptual tests call Update first where they read the gain. Paper and proof
 * points are shared constants, so the numbers in one test can be reused to follow another.
 */
#include "VhCompressionTrafo.h"

#include "VhCIECAM02Model.h"
#include "VhColors.h"
#include "VhStandardColors.h"
#include "VhTestColor.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>

namespace
{
// The tolerance is relative for components above 1 and absolute below: at 1e-12 an expected 93 may
// be off by 9.3e-11, an expected 0.2 by 1e-12. The size check returns from this helper before the
// loop could read past a shorter vector, but the calling test carries on.
void CompressionTrafoExpectNear(const VhVector& actual, const VhVector& expected, double tolerance)
{
    ASSERT_EQ(actual.GetSize(), expected.GetSize());
    for (int32_t i = 0; i < actual.GetSize(); ++i)
    {
        const double scale = std::max(1.0, std::fabs(expected.GetValue(i)));
        EXPECT_NEAR(actual.GetValue(i), expected.GetValue(i), tolerance * scale)
            << "component " << i;
    }
}

const VhVector PaperBlack = VhTestXYZ(1.2, 1.3, 0.9);
const VhVector PaperWhite = VhTestXYZ(90.0, 93.0, 75.0);
// Against the paper, the proof's range is narrower in X and Y (81.5 against 88.8 in X) but
// slightly wider in Z (75.4 against 74.1), so both compression and expansion are exercised.
const VhVector ProofBlack = VhTestXYZ(3.5, 3.4, 4.6);
const VhVector ProofWhite = VhTestXYZ(85.0, 89.0, 80.0);

// Any string that matches none of the four names yields the test transform, so a new kind needs
// its own line here. The minimum transform gets both flags, which makes it move black and white
// alike.
std::unique_ptr<VhXYZTrafoBase> Make(const std::string& kind, int32_t options)
{
    if (kind == "absolute") return std::make_unique<VhAbsCompressionTrafo>(options);
    if (kind == "relative") return std::make_unique<VhRelCompressionTrafo>(options);
    if (kind == "perceptual") return std::make_unique<VhPercCompressionTrafo>(options);
    if (kind == "minimum") return std::make_unique<VhMinCompressionTrafo>(options, true, true);
    return std::make_unique<VhTestCompressionTrafo>(options);
}

std::vector<VhVector> RandomColors(uint32_t seed, double low, double high)
{
    // The fixed seed repeats the same colours from run to run. Distribution results and the order
    // in which the three arguments are drawn depend on the library and compiler, so no expectation
    // should rest on one particular colour.
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> value(low, high);
    std::vector<VhVector> colors;
    for (int32_t n = 0; n < 60; ++n)
        colors.push_back(VhTestXYZ(value(random), value(random), value(random)));
    return colors;
}
} // namespace

TEST(VhCompressionTrafoTest, EqualMediaGiveTheIdentity)
{
    struct Row
    {
        const char* kind;
        double tolerance;
    };
    // The relative curve is then the diagonal; the absolute one goes through powers and back.
    const Row rows[] = {{"relative", 1e-13}, {"absolute", 1e-9}};
    for (const Row& row : rows)
    {
        for (int32_t options : {0, 1})
        {
            SCOPED_TRACE(std::string(row.kind) + " options " + std::to_string(options));
            auto trafo = Make(row.kind, options);
            trafo->SetPoints(PaperBlack, PaperWhite, PaperBlack, PaperWhite);
            // The interval reaches below the black and above the white, so the identity is also
            // required outside the range of the medium.
            for (const VhVector& c : RandomColors(5, -5.0, 110.0))
                CompressionTrafoExpectNear(trafo->Apply(c), c, row.tolerance);
        }
    }
}

TEST(VhCompressionTrafoTest, EveryCompressionMapsBlackToBlackAndWhiteToWhite)
{
    for (const char* kind : {"absolute", "relative", "perceptual", "minimum", "test"})
    {
        for (int32_t options : {0, 1})
        {
            SCOPED_TRACE(std::string(kind) + " options " + std::to_string(options));
            auto trafo = Make(kind, options);
            trafo->SetPoints(PaperBlack, PaperWhite, ProofBlack, ProofWhite);
            CompressionTrafoExpectNear(trafo->Apply(PaperBlack), ProofBlack, 1e-12);
            CompressionTrafoExpectNear(trafo->Apply(PaperWhite), ProofWhite, 1e-12);
            EXPECT_EQ(trafo->Apply(PaperWhite).GetType(), VhColorTypeXYZ);
        }
    }
}

TEST(VhCompressionTrafoTest, RelativeCurveLeavesTheBlackWithTheScalingSlope)
{
    VhRelCompressionTrafo trafo(0);
    trafo.SetPoints(PaperBlack, PaperWhite, ProofBlack, ProofWhite);
    for (int32_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        const double bs = PaperBlack[i], ws = PaperWhite[i], bd = ProofBlack[i], wd = ProofWhite[i];
        // For X this is 81.5 / 88.8, about 0.918. It is the slope in unit coordinates, where black
        // is 0 and white is 1 on both sides; measured in XYZ the curve therefore starts with s
        // squared.
        const double s = (wd - bd) / (ws - bs);
        // Unit-curve slope at x = 1e-7 above the black.
        VhVector c = VhTestXYZ(50, 50, 50);
        c[i] = bs + 1e-7 * (ws - bs);
        const double u = (trafo.Apply(c)[i] - bd) / (wd - bd);
        EXPECT_NEAR(u / 1e-7, s, 1e-5);
        // Outside the range the scaling is linear.
        for (double outside : {bs - 0.5, ws + 3.0})
        {
            // In X, 0.7 lies 0.5 below the paper black and must land at 3.5 - 0.5 * 0.918, about
            // 3.041.
            c[i] = outside;
            EXPECT_NEAR(trafo.Apply(c)[i], (outside - bs) / (ws - bs) * (wd - bd) + bd, 1e-12);
        }
        // Inside it bends: the middle lies away from the straight line.
        c[i] = (bs + ws) / 2;
        // The absolute difference is needed because s is below 1 for X and Y but above 1 for Z, so
        // the curve starts on different sides of the straight line.
        EXPECT_GT(std::fabs(trafo.Apply(c)[i] - (bd + wd) / 2), 1e-3);
    }
}

TEST(VhCompressionTrafoTest, PerceptualKeepsPositiveConeResponsesBetweenEqualD50Media)
{
    VhPercCompressionTrafo trafo(1);
    trafo.SetPoints(VhBlackXYZ(), VhD50XYZ(), VhBlackXYZ(), VhD50XYZ());
    trafo.Update();
    // Equal media make p and q of the gain formula equal, so b is 0.3 and numerator and
    // denominator coincide; hence the exact comparison.
    EXPECT_EQ(trafo.GetGain(), 1.0);
    const VhMatrix& m = VhCAT02Matrix();
    const VhVector coneWhite = VhMultiplyMatrixVector(m, VhD50XYZ());
    int32_t bent = 0;
    for (const VhVector& c : RandomColors(9, -20.0, 120.0))
    {
        const VhVector cone = VhMultiplyMatrixVector(m, c);
        if (cone.Min() >= 0.0)
        {
            CompressionTrafoExpectNear(trafo.Apply(c), c, 1e-12);
            continue;
        }
        ++bent;
        VhVector expected(3);
        for (int32_t i = 0; i < 3; ++i)
        {
            double r = cone[i] / coneWhite[i];
            // Negative responses are squeezed towards -1/50 of the white's: r = -0.1 becomes -0.1
            // / 6, about -0.0167. Positive components of the same colour stay as they are.
            if (r < 0) r /= 1 - 50 * r;
            expected[i] = r * coneWhite[i];
        }
        CompressionTrafoExpectNear(trafo.Apply(c),
                                   VhMultiplyMatrixVector(VhCAT02InverseMatrix(), expected), 1e-12);
    }
    // Makes sure the random set really reached the branch with negative responses.
    EXPECT_GT(bent, 5);
}

TEST(VhCompressionTrafoTest, PerceptualGainFollowsTheRangesOfTheMedia)
{
    VhPercCompressionTrafo trafo(0);
    trafo.SetPoints(PaperBlack, PaperWhite, ProofBlack, ProofWhite);
    trafo.Update();
    const double d = 96.42 + 100 + 82.49;
    // The sums give es = 270.28 and ed = 261.18, hence p = 1.045, q = 1.095, b = 0.317 and a gain
    // of about 1.08.
    const double es = 0.25 * PaperWhite.Sum() + 0.75 * d - PaperBlack.Sum();
    const double ed = 0.25 * ProofWhite.Sum() + 0.75 * d - ProofBlack.Sum();
    const double p = 1 + std::log2(d / es);
    const double q = 1 + std::log2(d / ed);
    const double b = std::pow(0.3, p / q);
    EXPECT_NEAR(trafo.GetGain(), b * (0.3 - 1) / (0.3 * (b - 1)), 1e-12);
    // Towards the proof with the lighter black the gain lifts the darks.
    EXPECT_GT(trafo.GetGain(), 1.0);
}

TEST(VhCompressionTrafoTest, PerceptualRejectsMediaWithoutRange)
{
    struct Row
    {
        const char* name;
        VhVector srcBlack;
    };
    const Row rows[] = {
        // Es = 0.25 278.91 + 0.75 278.91 - 285 < 0.
        {"black above the effective range", VhTestXYZ(99, 101, 85)},
        {"white equals black in X", VhTestXYZ(96.42, 3, 3)},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhPercCompressionTrafo trafo(0);
        trafo.SetPoints(row.srcBlack, VhD50XYZ(), VhBlackXYZ(), VhD50XYZ());
        // SetPoints stands outside the lambda, so the error has to come from Apply. The object
        // must stay dirty afterwards, so that a failed setup is not taken for a finished one.
        EXPECT_EQ(VhErrorCodeOf([&] { trafo.Apply(VhTestXYZ(30, 30, 30)); }), VhDivZero);
        EXPECT_TRUE(trafo.IsDirty());
    }
}

TEST(VhCompressionTrafoTest, MinimumCompressionMovesOnlyTheEnds)
{
    struct Row
    {
        const char* name;
        bool black;
        bool white;
        VhVector in;
        VhVector expected;
    };
    // nb = max(0.9 Bd + 0.1 Wd, 0.9 Bs + 0.1 Ws) per component: (11.65, 11.96, 12.6);
    // nw = min(0.4 Bd + 0.6 Wd, ...) = (52.4, 54.76, 45.36).
    const VhVector darker =
        VhTestXYZ(1.2 + 0.5 * (11.65 - 1.2), 1.3 + 0.5 * (11.96 - 1.3), 6.0);
    // A dark colour moves by its smallest component ratio times the shift of the black. For the
    // half-way row that is 0.5 * (2.3, 2.1, 3.7), so X goes from 6.425 to 7.575. With (5, 5, 20) Z
    // is already past its dark limit, and this alone keeps the whole colour in place.
    const Row rows[] = {
        {"black goes to black", true, true, PaperBlack, ProofBlack},
        {"mid grey stays", true, true, VhTestXYZ(30, 31, 28),
         VhTestXYZ(30, 31, 28)},
        {"one component between the points keeps a dark colour", true, true,
         VhTestXYZ(5, 5, 20), VhTestXYZ(5, 5, 20)},
        // The smallest ratio is that of X and Y, both 0.5; Z at 6.0 has (6 - 12.6) / (0.9 - 12.6).
        {"half way to the black", true, true, darker,
         VhAddVectors(darker, VhScaleVector(std::min(0.5, (6.0 - 12.6) / (0.9 - 12.6)),
                                            VhSubtractVectors(ProofBlack, PaperBlack)))},
        {"white goes to white", true, true, PaperWhite, ProofWhite},
        {"black flag only leaves the white", true, false, PaperWhite, PaperWhite},
        {"white flag only leaves the black", false, true, PaperBlack, PaperBlack},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhMinCompressionTrafo trafo(0, row.black, row.white);
        trafo.SetPoints(PaperBlack, PaperWhite, ProofBlack, ProofWhite);
        CompressionTrafoExpectNear(trafo.Apply(row.in), row.expected, 1e-12);
    }
}

TEST(VhCompressionTrafoTest, TestCompressionEqualsMinimumCompression)
{
    for (int32_t options : {0, 1})
    {
        VhMinCompressionTrafo minimum(options, true, true);
        VhTestCompressionTrafo test(options);
        minimum.SetPoints(PaperBlack, PaperWhite, ProofBlack, ProofWhite);
        test.SetPoints(PaperBlack, PaperWhite, ProofBlack, ProofWhite);
        // Colours from -2 to 100 cover both ends, the untouched middle and values beyond black and
        // white.
        for (const VhVector& c : RandomColors(13, -2.0, 100.0))
            EXPECT_TRUE(VhVectorsEqual(minimum.Apply(c), test.Apply(c)));
    }
}
