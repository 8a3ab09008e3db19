/*
 * Tests grids whose points are unevenly spaced per channel, and the transforms and curves that
 * convert between colour values and positions on such grids. Grids come from built-in tables
 * chosen by size and types, or from the samples of a chart, and are compared as levels of 0..255.
 * Further tests check that a grid and its inverse cancel, that curves remapped to a grid deliver
 * node coordinates, and that values are bracketed by their neighbouring points.
 * VhIsPerChannelTrafo is tested here as well, on transforms with and without cross terms between
 * channels.
 */
#include "VhLinearizeGridPoints.h"

#include "VhColorLinearization.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhLutTrafo.h"
#include "VhTestSupport.h"
#include "VhTrafoTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Grid vectors hold positions in 0..1. The tables and expectations here are written as levels, so
// 0.2 becomes 51.
std::vector<double> Levels(const VhVector& grid)
{
    std::vector<double> levels;
    for (int32_t i = 0; i < grid.GetSize(); ++i)
        levels.push_back(grid.GetValue(i) * 255.0);
    return levels;
}

// Needs n of at least 2, since the step is 255 / (n - 1); five points lie 63.75 apart.
std::vector<double> UniformLevels(int32_t n)
{
    std::vector<double> levels;
    for (int32_t i = 0; i < n; ++i)
        levels.push_back(255.0 * i / (n - 1));
    return levels;
}

// The size is asserted first because the loop indexes both lists with the same counter. A failed
// ASSERT leaves just this helper, and the calling test goes on.
void ExpectLevels(const VhVector& grid, const std::vector<double>& expected)
{
    const std::vector<double> levels = Levels(grid);
    ASSERT_EQ(levels.size(), expected.size());
    for (size_t i = 0; i < levels.size(); ++i)
        EXPECT_NEAR(levels[i], expected[i], 1e-9) << "point " << i;
}

// Points are about 13 levels apart up to 102 and about 19 above it, so light inks are resolved
// more finely.
const std::vector<double> kCMYK17 = {0,   13,  26,    38.5, 51,  64,  77,  89.5, 102,
                                     121, 140, 159.5, 179,  198, 217, 236, 255};
// Equals the CMY table up to 102, then takes steps of 25.5 to 204 and returns to about 13 towards
// solid black.
const std::vector<double> kBlack17 = {0,     13,  26,    38.5, 51,  64,  77,    89.5, 102,
                                      127.5, 153, 178.5, 204,  217, 230, 242.5, 255};

TEST(VhLinearizeGridPointsTest, BuiltInGridsByTypeAndSize)
{
    const VhColorType cmyk = VhColorTypeCMYK;
    const VhColorType six = VhNColorType(6);
    struct Row
    {
        const char* name;
        int32_t size;
        VhColorType src;
        VhColorType dst;
        std::vector<std::vector<double>> grids;
    };
    // The cases cover the choice of table. Black gets its own grid for Lab output, but the CMY one
    // when the output is CMYK as well. Size 12 and RGB fall back to uniform spacing, and with six
    // colours the first four channels use a table while the other two are uniform.
    const Row rows[] = {
        {"CMYK to Lab, 17", 17, cmyk, VhColorTypeLab, {kCMYK17, kCMYK17, kCMYK17, kBlack17}},
        {"CMYK to CMYK, 17", 17, cmyk, cmyk, {kCMYK17, kCMYK17, kCMYK17, kCMYK17}},
        {"CMYK to Lab, 12",
         12,
         cmyk,
         VhColorTypeLab,
         {UniformLevels(12), UniformLevels(12), UniformLevels(12), UniformLevels(12)}},
        {"RGB to Lab, 5",
         5,
         VhColorTypeRGB,
         VhColorTypeLab,
         {UniformLevels(5), UniformLevels(5), UniformLevels(5)}},
        {"six colours to Lab, 5",
         5,
         six,
         VhColorTypeLab,
         {{0, 26, 128, 217, 255},
          {0, 26, 128, 217, 255},
          {0, 26, 128, 217, 255},
          {0, 26, 128, 217, 255},
          UniformLevels(5),
          UniformLevels(5)}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhLinearizeGridPoints grid(row.size, row.src, row.dst);
        ASSERT_EQ(grid.GetGridVectors().GetCount(), int32_t(row.grids.size()));
        for (size_t c = 0; c < row.grids.size(); ++c)
        {
            SCOPED_TRACE("channel " + std::to_string(c));
            ExpectLevels(grid.GetGridVectors().GetAt(int32_t(c)), row.grids[c]);
        }
        EXPECT_EQ(grid.GetSrcType(), row.src);
        // The transform moves values within one colour space, so its output type is the source
        // type and not the destination given to the constructor, which serves to select the grid.
        EXPECT_EQ(grid.GetDstType(0), row.src);
    }
}

TEST(VhLinearizeGridPointsTest, TooFewPointsChangeNothing)
{
    VhLinearizeGridPoints grid(9, VhColorTypeCMYK, VhColorTypeLab);
    // The refusal must come before any member is overwritten: the type stays CMYK and the four
    // grids remain, although RGB was asked for.
    EXPECT_EQ(VhErrorCodeOf([&] { grid.SetupGridPoints(1, VhColorTypeRGB, VhColorTypeLab); }),
              VhArgErr);
    EXPECT_EQ(grid.GetSrcType(), VhColorTypeCMYK);
    EXPECT_EQ(grid.GetGridVectors().GetCount(), 4);
}

TEST(VhLinearizeGridPointsTest, NodesLandOnTheGridAndTheInverseUndoesIt)
{
    VhLinearizeGridPoints forward(17, VhColorTypeCMYK, VhColorTypeLab);
    // Has to be built with the same size and types as the forward grid, because these select the
    // tables and the two undo each other only on identical ones.
    VhDeLinearizeGridPoints inverse(17, VhColorTypeCMYK, VhColorTypeLab);
    // Uniform coordinate 9/16 is node 9: 121/255 of the ink range for CMY, 127.5/255 for K.
    const VhVector node = forward.Apply(VhVector(4, VhColorTypeCMYK, 56.25, 56.25, 56.25, 56.25));
    EXPECT_NEAR(node.GetValue(0), 100.0 * 121 / 255, 1e-12);
    EXPECT_NEAR(node.GetValue(3), 100.0 * 127.5 / 255, 1e-12);
    EXPECT_EQ(node.GetType(), VhColorTypeCMYK);
    // The fixed seed repeats the same colours from run to run, so a failure can be reproduced.
    std::mt19937 random(3);
    std::uniform_real_distribution<double> ink(0.0, 100.0);
    for (int32_t i = 0; i < 1000; ++i)
    {
        const VhVector x(4, VhColorTypeCMYK, ink(random), ink(random), ink(random), ink(random));
        const VhVector back = inverse.Apply(forward.Apply(x));
        for (int32_t c = 0; c < 4; ++c)
            ASSERT_NEAR(back.GetValue(c), x.GetValue(c), 1e-12);
    }
    // VhIsPerChannelTrafo takes notice of parameter 1: the test with CountingTrafo below shows
    // that the answer "0" settles the question without any evaluation.
    EXPECT_EQ(forward.GetParam(1), VhString("1"));
}

// Counts its evaluations; adds mix x input 1 to output 0.
class CountingTrafo : public VhTrafo
{
public:
    CountingTrafo(double mix, const char* param) : m_Mix(mix), m_Param(param) {}
    int32_t GetSrcDim() const override { return 3; }
    VhColorType GetSrcType() const override { return VhColorTypeRGB; }
    VhString GetParam(int32_t id) override { return id == 1 ? VhString(m_Param) : VhString(); }
    VhVector Apply(const VhVector& in) override
    {
        ++applies;
        VhVector out(in);
        out.Unshare();
        // The exponents are 1.0, 1.3 and 1.6, so the channels differ but remain independent. Only
        // the mix term added to output 0 ties two of them together.
        for (int32_t c = 0; c < 3; ++c)
            out[c] = 255.0 * std::pow(in.GetValue(c) / 255.0, 1.0 + 0.3 * c);
        out[0] += m_Mix * in.GetValue(1);
        return out;
    }
    // Public so that a test can tell whether a verdict came from sampling or from the parameter
    // alone.
    int32_t applies = 0;

private:
    double m_Mix;
    const char* m_Param;
};

// Node values of a 3 x 3 grid: own-channel curves, optionally with a cross term.
class CurveLut : public VhLutTrafo
{
public:
    // Two inputs with three nodes each are enough for the cross term to show in the node values.
    explicit CurveLut(double cross) : VhLutTrafo(0), m_Cross(cross) { SetUniformGridSize(2, 3); }
    VhVector GetNodeValue(int32_t index) override
    {
        const VhVector p = GetNodePosition(index);
        return VhVector(2, 0, p.GetValue(0) * p.GetValue(0) + m_Cross * p.GetValue(1),
                        0.5 * p.GetValue(1));
    }

private:
    double m_Cross;
};

TEST(VhLinearizeGridPointsTest, PerChannelTransformsAreRecognised)
{
    VhColorLinearization curves(VhColorTypeCMYK);
    curves.GetCurve(1).SetCurveCode(2.2);
    // Curves are separable by construction and pass even with tolerance 0. A null pointer counts
    // as the identity and passes too.
    EXPECT_TRUE(VhIsPerChannelTrafo(&curves, 0.0, 0));
    EXPECT_TRUE(VhIsPerChannelTrafo(nullptr, 0.0, 0));

    CountingTrafo separable(0.0, ""), mixing(0.0, "0"), mixer(0.1, "");
    EXPECT_TRUE(VhIsPerChannelTrafo(&separable, 1e-9, 0));
    // Matches a full lattice of 17 points per channel, 4913 colours, plus 17 for each of the three
    // channels on its own: 4964 evaluations. A change of the sampling scheme shows up here.
    EXPECT_EQ(separable.applies, 17 * 17 * 17 + 3 * 17);
    // This transform has no cross term and would pass by its values, and the tolerance is
    // generous. The declared "0" still wins, with no call to Apply.
    EXPECT_FALSE(VhIsPerChannelTrafo(&mixing, 1.0, 0));
    EXPECT_EQ(mixing.applies, 0);
    EXPECT_FALSE(VhIsPerChannelTrafo(&mixer, 1e-6, 0));

    // The default tolerance is 0.001 of the type's scale; the cross term reaches mix x 255.
    const double limit = 0.001 * VhColorTypeScale(VhColorTypeRGB);
    // A negative tolerance selects the default. These two cross terms peak at 0.9 and 1.1 times
    // the limit, just on either side of it.
    CountingTrafo below(0.9 * limit / 255.0, ""), above(1.1 * limit / 255.0, "");
    EXPECT_TRUE(VhIsPerChannelTrafo(&below, -1.0, 0));
    EXPECT_FALSE(VhIsPerChannelTrafo(&above, -1.0, 0));

    CurveLut plain(0.0), crossed(1e-3);
    // The cross term of 0.001 is noticed at tolerance 1e-4 and accepted at 2e-3; without it the
    // table passes at 0.
    EXPECT_TRUE(VhIsPerChannelTrafo(&plain, 0.0, 0));
    EXPECT_FALSE(VhIsPerChannelTrafo(&crossed, 1e-4, 0));
    EXPECT_TRUE(VhIsPerChannelTrafo(&crossed, 2e-3, 0));
}
TEST(VhLinearizeGridPointsTest, BracketsValuesBetweenGridPoints)
{
    // 9 points for CMY: 0, 26, 51, 77, 102, 140, 179, 217, 255; for K 0, 26, 51, 77, 102, 153,
    // 204, 230, 255 (levels of 255; ink values are percent).
    VhLinearizeGridPoints grid(9, VhColorTypeCMYK, VhColorTypeLab);
    struct Row
    {
        const char* name;
        double value;
        int32_t channel;
        double lower;
        double upper;
    };
    // Converts a level into percent ink, so level 51 is 20 % and level 102 is 40 %.
    const double percent = 100.0 / 255.0;
    // A value on a grid point is its own lower and upper bound, except for 0, which gets the first
    // cell. Between points the channel's own grid counts: 50 % is level 127.5, which lies in
    // 102..140 for cyan but in 102..153 for black. Outside 0..100 the value itself replaces the
    // bound that does not exist on that side.
    const Row rows[] = {
        {"zero gets the first cell", 0.0, 0, 0.0, 26 * percent},
        {"on a grid point", 20.0, 0, 20.0, 20.0},
        {"on a black grid point", 40.0, 3, 40.0, 40.0},
        {"between points", 50.0, 0, 102 * percent, 140 * percent},
        {"between black points", 50.0, 3, 102 * percent, 153 * percent},
        {"top", 100.0, 1, 100.0, 100.0},
        {"below the range", -5.0, 2, -5.0, 26 * percent},
        {"above the range", 105.0, 3, 100.0, 105.0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // The other channels stay at 50 %, and only the channel under test is compared.
        VhVector color(4, VhColorTypeCMYK, 50.0, 50.0, 50.0, 50.0);
        color[row.channel] = row.value;
        VhVector lower, upper;
        grid.BracketGridPoints(color, lower, upper);
        EXPECT_EQ(lower.GetType(), VhColorTypeCMYK);
        EXPECT_EQ(upper.GetType(), VhColorTypeCMYK);
        EXPECT_NEAR(lower.GetValue(row.channel), row.lower, 1e-12);
        EXPECT_NEAR(upper.GetValue(row.channel), row.upper, 1e-12);
    }
    // Without grid vectors the bounds are the value itself.
    VhLinearizeGridPoints none;
    VhVector lower, upper;
    const VhVector rgb(3, VhColorTypeRGB, 10.0, 20.0, 30.0);
    none.BracketGridPoints(rgb, lower, upper);
    EXPECT_TRUE(VhVectorsEqual(lower, rgb));
    EXPECT_TRUE(VhVectorsEqual(upper, rgb));
}

// The grid of whole levels that the 9-point CMYK table gives.
VhVector WholeLevelGrid()
{
    VhLinearizeGridPoints grid(9, VhColorTypeCMYK, VhColorTypeLab);
    // Takes the cyan grid. All its points are whole levels, so each coincides with a sample of a
    // 256-entry curve, which the tests below depend on.
    return grid.GetGridVectors().GetAt(0);
}

// The interval of the grid that holds x, as the remapping defines it.
int32_t GridInterval(const VhVector& grid, double x)
{
    int32_t s = 0;
    // The bound keeps s at most two below the size, so point s + 1 exists and x = 1 falls into the
    // last cell instead of past it. A value exactly on a point belongs to the cell that starts
    // there.
    while (s + 1 <= grid.GetSize() - 2 && grid.GetValue(s + 1) <= x)
        ++s;
    return s;
}

TEST(VhLinearizeGridPointsTest, RemappedCurvesDeliverGridCoordinates)
{
    const VhVector grid = WholeLevelGrid();
    const int32_t a = grid.GetSize();
    ASSERT_EQ(a, 9);
    struct Row
    {
        const char* name;
        double gamma;
    };
    const Row rows[] = {{"identity", 1.0}, {"gamma 2.2", 2.2}, {"gamma 0.45", 0.45}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhCurveLinearization curve;
        // Gamma 1 leaves the curve in its default state, so the identity row also covers a curve
        // that was never set.
        if (row.gamma != 1.0) curve.SetCurveCode(row.gamma);
        VhLinearizeGridPoints::RemapCurve(curve, grid);
        const VhVector samples = curve.GetValues();
        ASSERT_EQ(samples.GetSize(), 256);
        // Every grid point lies on a sample level and lands on its node.
        for (int32_t s = 0; s < a; ++s)
        {
            // Rounding is needed because a position such as 26 / 255 times 255 may come out
            // slightly below the whole number, which a plain cast would cut to 25.
            const int32_t level = int32_t(std::lround(grid.GetValue(s) * 255.0));
            EXPECT_NEAR(samples.GetValue(level), double(s) / (a - 1), 1e-12) << "node " << s;
        }
        // Between them the old curve is spread over the node's cell.
        for (int32_t i = 0; i < 256; ++i)
        {
            const double x = i / 255.0;
            const int32_t s = GridInterval(grid, x);
            const double g0 = std::pow(grid.GetValue(s), row.gamma);
            const double g1 = std::pow(grid.GetValue(s + 1), row.gamma);
            // Cell number plus the fraction of the curve's rise within the cell, scaled to 0..1.
            // For the identity at level 121 the cell is 102..140 with s = 4, which gives (4 + 19 /
            // 38) / 8 = 0.5625.
            const double expected = (s + (std::pow(x, row.gamma) - g0) / (g1 - g0)) / (a - 1);
            ASSERT_NEAR(samples.GetValue(i), expected, 1e-12) << "sample " << i;
        }
    }
    // The remapped identity is the de-linearizing reading of the grid.
    VhCurveLinearization identity;
    VhLinearizeGridPoints::RemapCurve(identity, grid);
    for (int32_t i = 0; i < 256; ++i)
        EXPECT_NEAR(identity.GetValues().GetValue(i), grid.InverseInterpolate(i / 255.0), 1e-12);
}

TEST(VhLinearizeGridPointsTest, RemappingKeepsFineCurvesAndFlatStretches)
{
    const VhVector grid = WholeLevelGrid();
    VhCurveLinearization fine;
    VhVector ramp(300);
    for (int32_t i = 0; i < 300; ++i)
        ramp[i] = i / 299.0;
    fine.SetValues(ramp);
    VhLinearizeGridPoints::RemapCurve(fine, grid);
    // A sampled curve keeps its own sample count, 300 here and 3 in the flat case below, while an
    // identity or gamma curve becomes 256 samples.
    EXPECT_EQ(fine.GetValues().GetSize(), 300);

    // A constant curve has no spread to divide by: every sample stays on its cell's node.
    VhCurveLinearization flat;
    flat.SetValues(VhVector(3, 0, 0.5, 0.5, 0.5));
    // The grid 0, 1 has a single cell, so even the last sample, at x = 1, stays on node 0 and does
    // not reach node 1.
    VhLinearizeGridPoints::RemapCurve(flat, VhVector(2, 0, 0.0, 1.0));
    EXPECT_TRUE(VhVectorsEqual(flat.GetValues(), VhVector(3, 0, 0.0, 0.0, 0.0)));

    VhCurveLinearization curve;
    // One grid point encloses no interval to remap into.
    EXPECT_EQ(VhErrorCodeOf([&] { VhLinearizeGridPoints::RemapCurve(curve, VhVector(1, 0)); }),
              VhArgErr);
}

TEST(VhLinearizeGridPointsTest, LinearizationThroughTheGridIsTheIdentity)
{
    VhLinearizeGridPoints forward(9, VhColorTypeCMYK, VhColorTypeLab);
    VhColorLinearization curves(VhColorTypeCMYK);
    // Rewrites the curves passed in, remapping each one to the grid of its channel. They start as
    // identities, so applying the grid after them must return the input.
    forward.SetFromLinearization(curves);
    // Each channel now maps ink values to grid coordinates, which the grid maps back.
    std::mt19937 random(5);
    std::uniform_real_distribution<double> ink(0.0, 100.0);
    for (int32_t i = 0; i < 200; ++i)
    {
        const VhVector x(4, VhColorTypeCMYK, ink(random), ink(random), ink(random), ink(random));
        // The order matters: the curves turn ink values into grid coordinates, and the grid
        // expects such coordinates as its input.
        const VhVector back = forward.Apply(curves.Apply(x));
        for (int32_t c = 0; c < 4; ++c)
            ASSERT_NEAR(back.GetValue(c), x.GetValue(c), 1e-9) << "channel " << c;
    }
    // Black has a grid of its own: 153 / 255 is node 5 there.
    EXPECT_NEAR(curves.GetCurve(3).Evaluate(153 / 255.0), 5.0 / 8.0, 1e-12);
    // Cyan reaches node 5 at 140 instead of 153. Had black been remapped with cyan's grid, its
    // value at 153 would be (5 + 13 / 39) / 8 = 0.667 and not 0.625.
    EXPECT_NEAR(curves.GetCurve(0).Evaluate(140 / 255.0), 5.0 / 8.0, 1e-12);
}

// A matrix over RGB values.
class RGBMatrixTrafo : public VhMatrixTrafo
{
public:
    explicit RGBMatrixTrafo(const VhMatrix& matrix) : VhMatrixTrafo(matrix) {}
    VhColorType GetSrcType() const override { return VhColorTypeRGB; }
};

TEST(VhLinearizeGridPointsTest, ChannelMixingMatricesAreNotPerChannel)
{
    VhMatrix diagonal(3, 3, VhColorTypeRGB);
    diagonal.SetValues(3, 3, 0.9, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.5);
    VhMatrix mixing(3, 3, VhColorTypeRGB);
    // The single off-diagonal 0.1 carries up to 25.5 of the second channel into the first.
    // Everything else equals the diagonal matrix, so this entry alone decides the verdict.
    mixing.SetValues(3, 3, 0.9, 0.1, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.5);
    RGBMatrixTrafo scaling(diagonal), mixer(mixing);
    EXPECT_TRUE(VhIsPerChannelTrafo(&scaling, 1e-9, 0));
    EXPECT_FALSE(VhIsPerChannelTrafo(&mixer, -1.0, 0));
}
} // namespace

namespace
{
// A CMYK chart of 200 samples (threshold sqrt(4 * 200 / 2) = 20): 21 samples at each of 10, 20,
// 40 and 70 % and exactly 20 at 50 % on the given channels, the rest at 0 and 100 %, which the
// end points stand for anyway. Other channels hold 0 where the levels are.
VhMatrix GatheredChart(const std::vector<int32_t>& channels)
{
    std::vector<double> values;
    // Four levels of 21 samples make 84, one more per level than the threshold requires. With the
    // 20 samples at 50 % and 2 * 48 at the ends the total is 200, and changing any of these counts
    // also moves the threshold.
    for (double level : {10.0, 20.0, 40.0, 70.0})
        values.insert(values.end(), 21, level);
    values.insert(values.end(), 20, 50.0);
    values.insert(values.end(), 48, 0.0);
    values.insert(values.end(), 48, 100.0);
    // Channels are rows and samples are columns.
    VhMatrix chart(4, int32_t(values.size()), VhColorTypeCMYK);
    for (int32_t c : channels)
        for (size_t j = 0; j < values.size(); ++j)
            chart(c, int32_t(j)) = values[j];
    return chart;
}

// The 256-level bins of 10, 20, 40 and 70 % of 0..100 are 25, 51, 102 and 179.
const std::vector<double> kGathered = {0, 25, 51, 102, 179, 255};
} // namespace

TEST(VhLinearizeGridPointsTest, SamplesPlaceGridPointsWhereMoreThanTheThresholdGather)
{
    VhLinearizeGridPoints grid;
    // Size 0 keeps the positions just as the samples give them, here six points, and mode 0 lets
    // each channel use its own histogram. 10 % falls into bin 25 because 0.1 * 256 = 25.6 is cut
    // off. The level at 50 % leaves no point, since 20 samples do not exceed the threshold of 20.
    grid.SetFromSamples(0, GatheredChart({0, 1, 2, 3}), 0);
    EXPECT_EQ(grid.GetSrcType(), VhColorTypeCMYK);
    ASSERT_EQ(grid.GetGridVectors().GetCount(), 4);
    for (int32_t c = 0; c < 4; ++c)
    {
        SCOPED_TRACE(c);
        ExpectLevels(grid.GetGridVectors().GetAt(c), kGathered);
    }
}

TEST(VhLinearizeGridPointsTest, AveragedHistogramsShareTheirLevels)
{
    // Only cyan gathers: alone its 21 samples pass; averaged over four channels 21 / 4 does not,
    // over fewer it passes on every averaged channel.
    struct Case
    {
        int32_t mode;
        std::vector<bool> gathered;
    };
    // In mode 3 the average of 21 / 4 = 5.25 samples is far below 20, so cyan loses its points
    // too. Modes 0 and 4 give cyan its full count and leave the other channels with the end
    // points.
    const Case cases[] = {
        {0, {true, false, false, false}},
        {4, {true, false, false, false}},
        {3, {false, false, false, false}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        VhLinearizeGridPoints grid;
        grid.SetFromSamples(0, GatheredChart({0}), c.mode);
        for (int32_t ch = 0; ch < 4; ++ch)
            ExpectLevels(grid.GetGridVectors().GetAt(ch),
                         c.gathered[size_t(ch)] ? kGathered : std::vector<double>{0, 255});
    }
    // All 84 gathered samples of cyan at 10 %, averaged over the first three channels: 28 > 20.
    VhMatrix chart = GatheredChart({0});
    // The first 84 entries are the four gathered levels, now merged into one.
    for (int32_t j = 0; j < 84; ++j)
        chart(0, j) = 10.0;
    VhLinearizeGridPoints grid;
    // Mode 1 gives the first three channels one common histogram and leaves black on its own.
    // Magenta and yellow thus receive point 25 without a sample of their own there, and black
    // keeps just its ends.
    grid.SetFromSamples(0, chart, 1);
    for (int32_t ch = 0; ch < 3; ++ch)
        ExpectLevels(grid.GetGridVectors().GetAt(ch), {0, 25, 255});
    ExpectLevels(grid.GetGridVectors().GetAt(3), {0, 255});
}

TEST(VhLinearizeGridPointsTest, SampledPositionsAreThinnedAndFilledToTheGridSize)
{
    // Five points: the gap 0..25 is under half a step of five and 25 goes; the rest are spaced.
    VhLinearizeGridPoints grid;
    // Half a step of five points is 255 / 4 / 2 = 31.9. The gap of 25 is below it, and once 25 is
    // gone the next gap measures 51, so thinning ends there with exactly five points.
    grid.SetFromSamples(5, GatheredChart({0, 1, 2, 3}), 0);
    ExpectLevels(grid.GetGridVectors().GetAt(0), {0, 51, 102, 179, 255});
    // Without gathered levels: a uniform grid.
    grid.SetFromSamples(17, GatheredChart({}), 0);
    ExpectLevels(grid.GetGridVectors().GetAt(2), UniformLevels(17));
    // The chart supplies six points, so size 3 has to remove some and the larger sizes have to add
    // some. Either way the ends must survive and the points must rise strictly, as equal
    // neighbours would form a cell of width zero.
    for (int32_t n : {3, 9, 17, 33})
    {
        SCOPED_TRACE(n);
        grid.SetFromSamples(n, GatheredChart({0, 1, 2, 3}), 0);
        const std::vector<double> levels = Levels(grid.GetGridVectors().GetAt(1));
        ASSERT_EQ(levels.size(), size_t(n));
        EXPECT_EQ(levels.front(), 0.0);
        EXPECT_EQ(levels.back(), 255.0);
        for (size_t i = 1; i < levels.size(); ++i)
            EXPECT_LT(levels[i - 1], levels[i]);
    }
}

// The widest gap is filled first, a gap further from 60 % counting 0.01 of that distance more.
// Levels 50 and 152 leave gaps of 102 and 103 bins: the first, starting 0.404 from 60 %, wins by
// 0.00008 against the second, starting 0.004 from it. Levels 50 and 150 leave 100 and 105: the
// wider one wins.
TEST(VhLinearizeGridPointsTest, FillingFavoursGapsFarFrom60Percent)
{
    struct Row
    {
        const char* name;
        double low, high; // percent values that fall in the gathered bins
        std::vector<double> gathered;
        std::vector<double> expected;
    };
    // The percentages are chosen by their bins: 19.7 % gives 50.4, so bin 50, 59.5 % gives bin 152
    // and 58.8 % bin 150. Four points have to become five, so exactly one is added, halfway across
    // the winning gap: (50 + 152) / 2 = 101 or (150 + 255) / 2 = 202.5.
    const Row rows[] = {
        {"nearly equal gaps: the one further from 60 %",
         19.7,
         59.5,
         {0, 50, 152, 255},
         {0, 50, 101, 152, 255}},
        {"clearly wider gap", 19.7, 58.8, {0, 50, 150, 255}, {0, 50, 150, 202.5, 255}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // The chart has 138 samples, so the threshold is sqrt(4 * 138 / 2) = 16.6 and 21 samples
        // per level exceed it.
        std::vector<double> values(21, row.low);
        values.insert(values.end(), 21, row.high);
        values.insert(values.end(), 48, 0.0);
        values.insert(values.end(), 48, 100.0);
        VhMatrix chart(4, int32_t(values.size()), VhColorTypeCMYK);
        for (size_t j = 0; j < values.size(); ++j)
            chart(0, int32_t(j)) = values[j];
        VhLinearizeGridPoints grid;
        grid.SetFromSamples(0, chart, 0);
        ExpectLevels(grid.GetGridVectors().GetAt(0), row.gathered);
        // Reuses the object from the call before: a new placement replaces the former grid
        // completely.
        grid.SetFromSamples(5, chart, 0);
        ExpectLevels(grid.GetGridVectors().GetAt(0), row.expected);
    }
}

TEST(VhLinearizeGridPointsTest, RefusedSamplePlacementsChangeNothing)
{
    // The first pair fails by its mode, the second by its size, as a single point cannot span a
    // range. The chart is CMYK, so an RGB type with three grids afterwards proves that nothing was
    // taken over from it.
    for (auto [n, mode] : {std::pair{9, 5}, std::pair{1, 0}})
    {
        SCOPED_TRACE(n);
        VhLinearizeGridPoints grid(9, VhColorTypeRGB, VhColorTypeLab);
        EXPECT_EQ(VhErrorCodeOf([&] { grid.SetFromSamples(n, GatheredChart({0}), mode); }),
                  VhArgErr);
        EXPECT_EQ(grid.GetSrcType(), VhColorTypeRGB);
        EXPECT_EQ(grid.GetGridVectors().GetCount(), 3);
    }
}
