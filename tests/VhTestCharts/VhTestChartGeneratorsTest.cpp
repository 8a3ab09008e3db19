/*
 * Checks the chart generators by working out their results a second way: random colours from a
 * small draw sequence in plain arithmetic, grids from digit patterns, and the N-colour and
 * multi-channel layouts from counts and levels derived by hand. The distant-colour checks build on
 * the random-colour ones, since each candidate is an ordinary random colour whose seed comes from
 * an outer run of draws. Two tests work as a pair across processes: one prints a fingerprint only
 * when an environment variable is set, and the other starts this same program with that variable
 * and looks for its own fingerprint in the output.
 */
#include "VhTestChartGenerators.h"

#include "VhColors.h"
#include "VhError.h"
#include "VhTestSupport.h"
#include "../VhColor/VhColorTestTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace
{
// This is 2^31 - 1, a prime, so a state from 1 to Modulus - 1 multiplied by 48271 never becomes 0.
// The draws stay in that range and fit an int32_t, which matters where a draw is passed on as a
// seed.
constexpr int64_t Modulus = 2147483647;

// The MINSTD draws of one generator call: start 123456789, or the seed with one draw dropped.
class Draws
{
public:
    // The sign of the seed is lost, so -99 and 99 give the same sequence. Seed 1 starts at state
    // 1, the dropped draw is 48271, and the first draw a caller sees is 182605794.
    explicit Draws(int64_t seed) : m_State(seed == 0 ? 123456789 : std::llabs(seed) % Modulus)
    {
        if (seed != 0) Next();
    }
    // The state is below 2^31 and the multiplier below 2^16, so the product stays under 2^47 and
    // needs the 64-bit type before the modulo brings it back into range.
    int64_t Next() { return m_State = m_State * 48271 % Modulus; }

private:
    int64_t m_State;
};

// A random colour as the rules build it, with plain arithmetic.
std::vector<double> ExpectedRandomColor(VhColorType type, int64_t seed, double inkLimit)
{
    Draws draws(seed);
    std::vector<double> color;
    double sum = 0.0;
    for (int32_t i = 0; i < VhColorTypeChannels(type); ++i)
    {
        // Channels take one draw each, in channel order, so changing the loop order would give
        // other colours for the same seed. As a draw lies strictly between 0 and Modulus, a
        // channel stays between its minimum and maximum before any ink scaling.
        const double low = VhColorChannelMin(type, i);
        const double high = VhColorChannelMax(type, i);
        color.push_back(low + double(draws.Next()) / double(Modulus) * (high - low));
        sum += color.back();
    }
    // All channels shrink by the same factor, which keeps their proportions and puts the sum on
    // the limit: a sum of 240 under a limit of 60 multiplies each channel by 0.25. A sum at or
    // below the limit is left alone, as is any type that isn't an ink type.
    if (VhIsInkColorType(type) && inkLimit < sum)
        for (double& v : color)
            v *= inkLimit / sum;
    return color;
}

// Copying into a std::vector lets one EXPECT_EQ compare the size and every channel exactly.
std::vector<double> TestChartGeneratorsValues(const VhVector& v)
{
    std::vector<double> values;
    for (int32_t i = 0; i < v.GetSize(); ++i)
        values.push_back(v[i]);
    return values;
}

// The generators' results of a few fixed calls, printed exactly.
std::string TestChartGeneratorsFingerprint()
{
    std::string text;
    auto add = [&](const VhVector& v)
    {
        // The %a format writes a double in hexadecimal with all its bits, so two fingerprints
        // agree only if the results agree exactly, not merely to some decimal places.
        for (int32_t i = 0; i < v.GetSize(); ++i)
            text += VhString::Format("%a ", v[i]).CStr();
        text += "\n";
    };
    // The calls share this vector, so each result has to be turned into text before the next call
    // overwrites it. The seeds cover the fixed start for 0, positive values and a negative one,
    // and the last call adds the search for a distant colour.
    VhVector color;
    for (const int32_t seed : {0, 1, 42, -7})
        add(VhMakeRandomColor(color, VhColorTypeCMYK, seed, 250.0));
    VhMatrix set;
    VhMakeGridChart(set, VhColorTypeRGB, 3);
    add(VhMakeDistantRandomColor(color, set, 11, 400.0));
    return text;
}
} // namespace

TEST(VhTestChartGeneratorsTest, GridRunsTheLastChannelFastest)
{
    VhMatrix grid;
    VhMakeGridChart(grid, VhColorTypeCMYK, 2);
    ASSERT_EQ(grid.GetCols(), 16);
    ASSERT_EQ(grid.GetRows(), 4);
    EXPECT_EQ(grid.GetType(), VhColorTypeCMYK);
    // The patch number read as four binary digits gives the channels, the highest bit being
    // channel 0. Patch 5 is 0101, so it holds 0, 100, 0, 100.
    for (int32_t p = 0; p < 16; ++p)
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_EQ(grid(i, p), ((p >> (3 - i)) & 1) ? 100.0 : 0.0) << "patch " << p;

    // With three levels the patch number is read in base 3. Patch 5 is 012: the first channel at
    // its minimum, the second at its middle level 0 and the third at its maximum 128.
    VhMakeGridChart(grid, VhColorTypeLab, 3);
    ASSERT_EQ(grid.GetCols(), 27);
    EXPECT_EQ(Patch(grid, 0), (std::vector<double>{0, -128, -128}));
    EXPECT_EQ(Patch(grid, 5), (std::vector<double>{0, 0, 128}));
    EXPECT_EQ(Patch(grid, 26), (std::vector<double>{100, 128, 128}));

    VhMakeGridChart(grid, VhColorTypeCMYK, 0);
    EXPECT_EQ(grid.GetCols(), 0);
    // Five levels in 15 channels would make 5^15, or 30517578125, patches, more than an int32_t
    // can count, so an argument error is expected instead of a chart.
    EXPECT_EQ(VhErrorCodeOf([&] { VhMakeGridChart(grid, VhColorTypeNCLR(15), 5); }), VhArgErr);
    EXPECT_EQ(VhErrorCodeOf([&] { VhMakeGridChart(grid, VhColorTypeRGB, -2); }), VhArgErr);
}

TEST(VhTestChartGeneratorsTest, SurfaceGridHoldsTheFacesOfTheGrid)
{
    struct Row
    {
        const char* name;
        VhColorType type;
        int32_t steps;
        int32_t patches;
    };
    // A grid of n levels in three channels has n^3 points, of which (n - 2)^3 lie inside, and the
    // patch counts are the difference: for n = 5, 125 - 27 = 98, and for n = 21, 9261 - 6859 =
    // 2402.
    const Row rows[] = {
        {"rgb 2", VhColorTypeRGB, 2, 8},
        {"rgb 5", VhColorTypeRGB, 5, 98},
        {"rgb 9", VhColorTypeRGB, 9, 386},
        {"rgb 17", VhColorTypeRGB, 17, 1538},
        {"rgb 0 means 21", VhColorTypeRGB, 0, 2402},
        {"rgb 1 means 21", VhColorTypeRGB, 1, 2402},
        {"lab 7", VhColorTypeLab, 7, 218},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhMatrix surface;
        VhMakeSurfaceGrid(surface, row.type, row.steps);
        ASSERT_EQ(surface.GetCols(), row.patches);
        EXPECT_EQ(surface.GetType(), row.type);

        // The full grid with its inner points taken out, in the same order.
        const int32_t steps = row.steps < 2 ? 21 : row.steps;
        VhMatrix grid;
        VhMakeGridChart(grid, row.type, steps);
        int32_t k = 0;
        // Here p walks the full grid while k counts the face points met so far, so k is the column
        // expected in the surface chart. The bound on k keeps the reads of the surface inside its
        // columns.
        for (int32_t p = 0; p < grid.GetCols() && k < surface.GetCols(); ++p)
        {
            bool onFace = false;
            // A point is on a face as soon as one channel sits at either end of its range. The
            // comparison is exact, so it relies on the grid reaching its end levels without
            // rounding error.
            for (int32_t i = 0; i < 3; ++i)
                onFace = onFace || grid(i, p) == VhColorChannelMin(row.type, i) ||
                         grid(i, p) == VhColorChannelMax(row.type, i);
            if (!onFace) continue;
            for (int32_t i = 0; i < 3; ++i)
                EXPECT_NEAR(surface(i, k), grid(i, p), 1e-12) << "patch " << k;
            ++k;
        }
        EXPECT_EQ(k, row.patches);
    }
    VhMatrix surface;
    EXPECT_EQ(VhErrorCodeOf([&] { VhMakeSurfaceGrid(surface, VhColorTypeCMYK, 5); }), VhArgErr);
}

TEST(VhTestChartGeneratorsTest, RampsEaseAndDropTheirEnds)
{
    // The two channels run in opposite directions over different ranges, so swapped ends or
    // mixed-up channels show. A position x from 0 to 1 must give 200x in channel 0 and 100(1 - x)
    // in channel 1.
    const VhVector from(2, VhColorTypeRGB, 0.0, 100.0);
    const VhVector to(2, VhColorTypeRGB, 200.0, 0.0);
    struct Row
    {
        const char* name;
        int32_t count;
        int32_t flags;
        std::vector<double> positions;
    };
    // Both eases together follow 3x^2 - 2x^3. At x = 0.25 that is 2.5 * 0.0625 = 0.15625, and by
    // symmetry x = 0.75 gives 0.84375.
    const double smooth = (3.0 - 2.0 * 0.25) * 0.25 * 0.25;
    // Ease in raises x to the power 1.4, and ease out mirrors it as 1 - (1 - x)^1.4, so the middle
    // of three patches moves from 0.5 to about 0.379 or 0.621. Dropping an end removes a patch but
    // doesn't respace the others: five without both ends keep 0.25, 0.5 and 0.75. A single colour
    // counts as both first and last, so either flag leaves an empty ramp.
    const Row rows[] = {
        {"even", 5, 0, {0, 0.25, 0.5, 0.75, 1}},
        {"ease in",
         5,
         VhRampEaseIn,
         {0, std::pow(0.25, 1.4), std::pow(0.5, 1.4), std::pow(0.75, 1.4), 1}},
        {"ease out", 3, VhRampEaseOut, {0, 1 - std::pow(0.5, 1.4), 1}},
        {"both eases", 5, VhRampEaseIn | VhRampEaseOut, {0, smooth, 0.5, 1 - smooth, 1}},
        {"without ends", 5, VhRampWithoutFirst | VhRampWithoutLast, {0.25, 0.5, 0.75}},
        {"one colour lies halfway", 1, 0, {0.5}},
        {"one colour eased", 1, VhRampEaseIn, {std::pow(0.5, 1.4)}},
        {"one colour without its first", 1, VhRampWithoutFirst, {}},
        {"one colour without its last", 1, VhRampWithoutLast, {}},
        {"none", 0, 0, {}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhMatrix ramp;
        VhMakeColorRamp(ramp, from, to, row.count, row.flags);
        EXPECT_EQ(ramp.GetType(), VhColorTypeRGB);
        ASSERT_EQ(ramp.GetCols(), int32_t(row.positions.size()));
        for (int32_t k = 0; k < ramp.GetCols(); ++k)
        {
            const double x = row.positions[size_t(k)];
            EXPECT_NEAR(ramp(0, k), 200.0 * x, 1e-12) << "patch " << k;
            EXPECT_NEAR(ramp(1, k), 100.0 * (1.0 - x), 1e-12) << "patch " << k;
        }
    }
    VhMatrix ramp;
    // One patch less two, or none less one, would be a negative count, which is an index error,
    // while one patch less one is a valid empty ramp.
    EXPECT_EQ(VhErrorCodeOf(
                  [&]
                  { VhMakeColorRamp(ramp, from, to, 1, VhRampWithoutFirst | VhRampWithoutLast); }),
              VhIndexError);
    EXPECT_EQ(VhErrorCodeOf([&] { VhMakeColorRamp(ramp, from, to, 0, VhRampWithoutLast); }),
              VhIndexError);
    EXPECT_EQ(
        VhErrorCodeOf(
            [&] { VhMakeColorRamp(ramp, from, VhVector(3, VhColorTypeRGB, 1.0, 2.0, 3.0), 3, 0); }),
        VhDimMismatch);
}

TEST(VhTestChartGeneratorsTest, RandomColorsFollowTheGenerator)
{
    struct Row
    {
        const char* name;
        VhColorType type;
        int32_t seed;
        double inkLimit;
    };
    // The limits of 10 in the Lab and RGB rows are far below what the channels could add up to, so
    // they would change the colours if the limit were applied to types without ink.
    const Row rows[] = {
        {"cmyk seed 0", VhColorTypeCMYK, 0, 400},
        {"cmyk seed 1", VhColorTypeCMYK, 1, 400},
        {"cmyk negative seed", VhColorTypeCMYK, -99, 400},
        {"cmyk scaled onto the limit", VhColorTypeCMYK, 42, 60},
        {"lab ignores the limit", VhColorTypeLab, 5, 10},
        {"rgb", VhColorTypeRGB, 123, 10},
        {"six inks", VhColorTypeNCLR(6), 2026, 150},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhVector color;
        VhMakeRandomColor(color, row.type, row.seed, row.inkLimit);
        EXPECT_EQ(color.GetType(), row.type);
        const std::vector<double> expected = ExpectedRandomColor(row.type, row.seed, row.inkLimit);
        ASSERT_EQ(color.GetSize(), int32_t(expected.size()));
        for (int32_t i = 0; i < color.GetSize(); ++i)
            EXPECT_NEAR(color[i], expected[size_t(i)], 1e-12) << "channel " << i;
        // Scaling brings the sum onto the limit only up to rounding, hence the small allowance.
        if (VhIsInkColorType(row.type))
        {
            EXPECT_LE(color.Sum(), row.inkLimit + 1e-9);
        }
    }
}

TEST(VhTestChartGeneratorsTest, DistantColorIsTheFarthestOfItsTries)
{
    VhMatrix set;
    VhMakeGridChart(set, VhColorTypeCMYK, 3);
    for (const int32_t seed : {0, 3, 77})
    {
        SCOPED_TRACE(seed);
        // The search as the rules give it, over colours drawn with plain arithmetic.
        Draws draws(seed);
        // For the 81 patches of this set, the fourth root is 3 levels per channel, and 50 / (3 -
        // 1) = 25 is half the spacing of 50 between neighbouring levels. The search stops early
        // for a candidate farther than this from every patch.
        double threshold = 0.5 * 100.0 / (std::pow(81.0, 0.25) - 1.0);
        std::vector<double> best;
        double bestDistance = 0.0;
        for (int32_t attempt = 0; attempt < 50; ++attempt)
        {
            // Each attempt takes a single outer draw and uses it as the seed of a whole colour,
            // which then runs its own sequence. Taking the four channels straight from the outer
            // draws would give different candidates.
            const std::vector<double> candidate =
                ExpectedRandomColor(VhColorTypeCMYK, draws.Next(), 260.0);
            // The distance of a candidate is that to its closest patch in the set, so it starts
            // above any distance that can occur and only shrinks.
            double nearest = 1e300;
            for (int32_t p = 0; p < set.GetCols(); ++p)
            {
                double d2 = 0.0;
                for (int32_t i = 0; i < 4; ++i)
                    d2 += (candidate[size_t(i)] - set(i, p)) * (candidate[size_t(i)] - set(i, p));
                nearest = std::min(nearest, std::sqrt(d2));
            }
            // The threshold is tested only when a candidate becomes the new best. If the first
            // distance is 20, the threshold falls from 25 to about 19.3 by the sixth attempt, yet
            // the loop goes on until some candidate beats 20. The first attempt is always taken,
            // so there is a result even if its distance is 0.
            if (attempt == 0 || nearest > bestDistance)
            {
                best = candidate;
                bestDistance = nearest;
                if (bestDistance > threshold) break;
            }
            threshold *= 0.95;
        }
        VhVector color;
        VhMakeDistantRandomColor(color, set, seed, 260.0);
        EXPECT_EQ(color.GetType(), VhColorTypeCMYK);
        ASSERT_EQ(color.GetSize(), 4);
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_NEAR(color[i], best[size_t(i)], 1e-9) << "channel " << i;
    }

    // An empty set draws one colour under the limit 400, whatever limit is given.
    VhVector color;
    // The colour comes from the call's own seed 9, not from a draw used as a seed. Four CMYK
    // channels of at most 100 can't exceed 400, so no scaling takes place, whereas the given limit
    // of 20 would nearly always scale.
    VhMakeDistantRandomColor(color, VhMatrix(4, 0, VhColorTypeCMYK), 9, 20.0);
    EXPECT_EQ(TestChartGeneratorsValues(color), ExpectedRandomColor(VhColorTypeCMYK, 9, 400.0));

    // Three rows can't hold the four channels of CMYK, so the set contradicts its own type.
    EXPECT_EQ(VhErrorCodeOf(
                  [&]
                  { VhMakeDistantRandomColor(color, VhMatrix(3, 2, VhColorTypeCMYK), 1, 400.0); }),
              VhDimMismatch);
}

TEST(VhTestChartGeneratorsTest, PrintsFingerprintForAnotherProcess)
{
    // In an ordinary run the variable isn't set and this test skips itself. It has work to do only
    // in the child process started by the test that follows.
    if (!std::getenv("VH_PRINT_GENERATOR_FINGERPRINT")) GTEST_SKIP() << "run by the test below";
    // The double angle brackets mark where the fingerprint begins and ends among the lines that
    // the test framework prints around it.
    std::printf("<<%s>>\n", TestChartGeneratorsFingerprint().c_str());
}

TEST(VhTestChartGeneratorsTest, AnotherProcessGeneratesTheSameColors)
{
    // On Linux this link names the running executable, so the child is the same binary whatever
    // path or working directory the tests were started from.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    // The filter spells out the name of the printing test, and the variable must match the one it
    // reads. If either is renamed on one side only, the child prints no fingerprint and the search
    // below fails.
    const VhCommandResult child = VhRunCommand(
        "VH_PRINT_GENERATOR_FINGERPRINT=1 " + VhQuoted(self) +
        " --gtest_filter=VhTestChartGeneratorsTest.PrintsFingerprintForAnotherProcess");
    ASSERT_EQ(child.status, 0) << child.output;
    const std::string ours = TestChartGeneratorsFingerprint();
    EXPECT_NE(child.output.find("<<" + ours + ">>"), std::string::npos) << child.output;
}

namespace
{
VhRefArray<int32_t> TestChartGeneratorsSteps(std::initializer_list<int32_t> steps)
{
    VhRefArray<int32_t> list;
    for (const int32_t s : steps)
        list.Insert(list.GetCount(), s);
    return list;
}

// One patch to look up in a chart: its column, and the value expected there for each channel in
// channel order.
struct GeneratorProbe
{
    int32_t position;
    std::vector<double> values;
};

struct GeneratorRow
{
    const char* name;
    // Takes the address for the row length, which may be null. Generators without such an output
    // ignore it, so their rows expect the -1 set before the call to survive.
    std::function<VhMatrix(int32_t*)> make;
    VhColorType type;
    int32_t patches;
    int32_t rowLength; // -1: left alone
    std::vector<GeneratorProbe> probes;
};

// The levels a channel of a chart takes, sorted.
std::vector<double> ChannelLevels(const VhMatrix& chart, int32_t channel)
{
    // The set compares doubles exactly, so values that belong to one level must be computed
    // identically everywhere. A difference in the last bit would count as an additional level.
    std::set<double> levels;
    for (int32_t j = 0; j < chart.GetCols(); ++j)
        levels.insert(chart(channel, j));
    return std::vector<double>(levels.begin(), levels.end());
}
} // namespace

TEST(VhTestChartGeneratorsTest, EveryGeneratorAtItsEdges)
{
    // These helpers turn the arguments of a generator into a callable for the table. The inner
    // lambdas capture by value because they run after the helper has returned, and they hand the
    // chart out by value because the matrix they fill is local.
    auto grid = [](VhColorType type, int32_t steps)
    {
        return [=](int32_t*)
        {
            VhMatrix m;
            return VhMakeGridChart(m, type, steps);
        };
    };
    auto surface = [](VhColorType type, int32_t steps)
    {
        return [=](int32_t*)
        {
            VhMatrix m;
            return VhMakeSurfaceGrid(m, type, steps);
        };
    };
    auto ramp = [](int32_t count, int32_t flags)
    {
        return [=](int32_t*)
        {
            VhMatrix m;
            return VhMakeColorRamp(m, Vec(VhColorTypeGray, {0}), Vec(VhColorTypeGray, {100}), count,
                                   flags);
        };
    };
    auto random = [](VhColorType type, int32_t count, int32_t flags)
    {
        return [=](int32_t*)
        {
            VhMatrix m;
            return VhMakeRandomChart(m, type, count, flags, 0);
        };
    };
    auto multi = [](int32_t channels)
    {
        return [=](int32_t* rowLength)
        {
            VhMatrix m;
            return VhMakeMultiChannelChart(m, channels, rowLength);
        };
    };
    auto nGrid = [](VhColorType type, std::initializer_list<int32_t> steps)
    {
        // The list is copied here, outside the inner lambda, because the array behind an
        // initializer_list ends with the expression that created it, long before the row is run.
        const VhRefArray<int32_t> list = TestChartGeneratorsSteps(steps);
        return [=](int32_t* rowLength)
        {
            VhMatrix m;
            return VhMakeNColorTestGrid(m, type, list, rowLength);
        };
    };
    const double third = 100.0 / 3;
    // Corners come first in a random chart and are cut off when the count is smaller: column 9 of
    // the CMYK corners is binary 1001, or 100, 0, 0, 100. The multi-channel chart of one channel
    // has 6 base colours of 25 tints, 3 overprints at 150 to 152, and 22 paper patches up to 175.
    // A short list of levels repeats its last entry, so 1, 1, 2 for CMYK gives 1 * 1 * 2 * 2 = 4
    // patches.
    const GeneratorRow rows[] = {
        {"cmyk grid of 2",
         grid(VhColorTypeCMYK, 2),
         VhColorTypeCMYK,
         16,
         -1,
         {{0, {0, 0, 0, 0}}, {1, {0, 0, 0, 100}}, {2, {0, 0, 100, 0}}, {15, {100, 100, 100, 100}}}},
        {"grid of 0", grid(VhColorTypeCMYK, 0), VhColorTypeCMYK, 0, -1, {}},
        {"grid of 1 is the minimum",
         grid(VhColorTypeLab, 1),
         VhColorTypeLab,
         1,
         -1,
         {{0, {0, -128, -128}}}},
        {"surface of 2", surface(VhColorTypeRGB, 2), VhColorTypeRGB, 8, -1, {}},
        {"surface of 5", surface(VhColorTypeRGB, 5), VhColorTypeRGB, 98, -1, {}},
        {"surface of 9", surface(VhColorTypeRGB, 9), VhColorTypeRGB, 386, -1, {}},
        {"surface of 17", surface(VhColorTypeRGB, 17), VhColorTypeRGB, 1538, -1, {}},
        {"surface of 0 means 21", surface(VhColorTypeRGB, 0), VhColorTypeRGB, 2402, -1, {}},
        {"surface of 1 means 21", surface(VhColorTypeRGB, 1), VhColorTypeRGB, 2402, -1, {}},
        {"lab surface",
         surface(VhColorTypeLab, 2),
         VhColorTypeLab,
         8,
         -1,
         {{0, {0, -128, -128}}, {7, {100, 128, 128}}}},
        {"ramp of 5", ramp(5, 0), VhColorTypeGray, 5, -1, {{1, {25}}, {4, {100}}}},
        {"ramp of 1 lies halfway", ramp(1, 0), VhColorTypeGray, 1, -1, {{0, {50}}}},
        {"ramp of 1 without its first", ramp(1, VhRampWithoutFirst), VhColorTypeGray, 0, -1, {}},
        {"random rgb with corners",
         random(VhColorTypeRGB, 1000, VhRandomChartCorners),
         VhColorTypeRGB,
         1000,
         -1,
         {{0, {0, 0, 0}}, {7, {255, 255, 255}}}},
        {"random cmyk cut among the corners",
         random(VhColorTypeCMYK, 10, VhRandomChartCorners),
         VhColorTypeCMYK,
         10,
         -1,
         {{9, {100, 0, 0, 100}}}},
        {"random chart of the corners exactly",
         random(VhColorTypeRGB, 8, VhRandomChartCorners),
         VhColorTypeRGB,
         8,
         -1,
         {{7, {255, 255, 255}}}},
        {"empty random chart", random(VhColorTypeCMYK, 0, 0), VhColorTypeCMYK, 0, -1, {}},
        {"multi-channel 1",
         multi(1),
         VhColorTypeNCLR(1),
         175,
         25,
         {{0, {0}}, {1, {2}}, {24, {100}}, {150, {0}}, {151, {50}}, {152, {100}}, {174, {0}}}},
        {"multi-channel 2", multi(2), VhColorTypeNCLR(2), 200, 25, {{24, {100, 0}}}},
        {"multi-channel 3", multi(3), VhColorTypeNCLR(3), 250, 25, {}},
        {"multi-channel 4",
         multi(4),
         VhColorTypeNCLR(4),
         325,
         25,
         {{4 * 25 + 24, {100, 100, 100, 100}}, {5 * 25 + 24, {100, 100, 100, 0}}}},
        {"multi-channel 5",
         multi(5),
         VhColorTypeNCLR(5),
         450,
         25,
         {{5 * 25 + 24, {100, 100, 100, 100, 0}}}},
        {"multi-channel 6", multi(6), VhColorTypeNCLR(6), 750, 25, {}},
        {"multi-channel 7", multi(7), VhColorTypeNCLR(7), 1275, 25, {}},
        {"multi-channel 8", multi(8), VhColorTypeNCLR(8), 2200, 25, {}},
        {"5-colour grid",
         nGrid(VhColorTypeNCLR(5), {6, 6, 6, 5}),
         VhColorTypeNCLR(5),
         7776,
         48,
         {{0, {0, 0, 0, 0, 0}}, {1, {0, 20, 0, 0, 0}}, {7775, {100, 100, 100, 100, 100}}}},
        {"6-colour grid",
         nGrid(VhColorTypeNCLR(6), {5, 5, 5, 4}),
         VhColorTypeNCLR(6),
         9600,
         80,
         {}},
        {"7-colour grid",
         nGrid(VhColorTypeNCLR(7), {5, 5, 5, 4, 3}),
         VhColorTypeNCLR(7),
         16200,
         60,
         {}},
        {"an empty list asks for 3 levels",
         nGrid(VhColorTypeCMYK, {}),
         VhColorTypeCMYK,
         81,
         9,
         {{1, {0, 50, 0, 0}}}},
        {"a level count of 1 is the minimum",
         nGrid(VhColorTypeCMYK, {1, 1, 2}),
         VhColorTypeCMYK,
         4,
         2,
         {{0, {0, 0, 0, 0}}, {3, {0, 0, 100, 100}}}},
        {"one channel is the plain grid",
         nGrid(VhColorTypeGray, {4}),
         VhColorTypeGray,
         4,
         -1,
         {{1, {third}}, {3, {100}}}},
    };
    for (const GeneratorRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        // The value -1 can't be a real row length, so it shows whether the generator wrote to its
        // output.
        int32_t rowLength = -1;
        const VhMatrix chart = row.make(&rowLength);
        EXPECT_EQ(chart.GetType(), row.type);
        ASSERT_EQ(chart.GetCols(), row.patches);
        EXPECT_EQ(rowLength, row.rowLength);
        for (const GeneratorProbe& probe : row.probes)
        {
            const std::vector<double> patch = Patch(chart, probe.position);
            ASSERT_EQ(patch.size(), probe.values.size());
            for (size_t i = 0; i < patch.size(); ++i)
                EXPECT_NEAR(patch[i], probe.values[i], 1e-12)
                    << "position " << probe.position << " channel " << i;
        }
        // Without a row-length output the same chart comes out.
        EXPECT_EQ(row.make(nullptr).GetCols(), row.patches);
    }

    VhMatrix chart;
    EXPECT_EQ(VhErrorCodeOf([&] { VhMakeMultiChannelChart(chart, 0, nullptr); }), VhArgErr);
    EXPECT_EQ(VhErrorCodeOf([&] { VhMakeMultiChannelChart(chart, 16, nullptr); }), VhArgErr);
    EXPECT_EQ(VhErrorCodeOf([&] { VhMakeRandomChart(chart, VhColorTypeRGB, -1, 0, 0); }), VhArgErr);
    EXPECT_EQ(VhErrorCodeOf(
                  [&] {
                      VhMakeNColorTestGrid(chart, VhColorTypeCMYK, TestChartGeneratorsSteps({3, 0}),
                                           nullptr);
                  }),
              VhArgErr);
}

TEST(VhTestChartGeneratorsTest, NColorGridHoldsEveryCombinationOnce)
{
    struct Row
    {
        const char* name;
        VhColorType type;
        std::vector<int32_t> steps;
        std::vector<int32_t> levels;
    };
    // The last step count also serves the channels beyond the list, and some counts are raised to
    // 6. So 6, 6, 6, 5 becomes five channels of 6 levels with 7776 patches, and 5, 5, 5, 4 becomes
    // 5, 5, 6, 4, 4, 4 with 9600.
    const Row rows[] = {
        {"5 colours", VhColorTypeNCLR(5), {6, 6, 6, 5}, {6, 6, 6, 6, 6}},
        {"6 colours", VhColorTypeNCLR(6), {5, 5, 5, 4}, {5, 5, 6, 4, 4, 4}},
        {"7 colours", VhColorTypeNCLR(7), {5, 5, 5, 4, 3}, {5, 5, 6, 4, 3, 3, 3}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhRefArray<int32_t> steps;
        for (const int32_t s : row.steps)
            steps.Insert(steps.GetCount(), s);
        VhMatrix chart;
        VhMakeNColorTestGrid(chart, row.type, steps, nullptr);
        int32_t combinations = 1;
        for (size_t g = 0; g < row.levels.size(); ++g)
        {
            const std::vector<double> levels = ChannelLevels(chart, int32_t(g));
            ASSERT_EQ(int32_t(levels.size()), row.levels[g]) << "channel " << g;
            // The levels are sorted and must be evenly spaced from 0 to 100, so 6 levels are 0,
            // 20, 40, 60, 80 and 100.
            for (int32_t k = 0; k < row.levels[g]; ++k)
                EXPECT_NEAR(levels[size_t(k)], 100.0 * k / (row.levels[g] - 1), 1e-12);
            combinations *= row.levels[g];
        }
        EXPECT_EQ(chart.GetCols(), combinations);
        // The column count equals the product of the level counts, so if there are as many
        // distinct patches as columns, no combination is repeated and none is left out.
        std::set<std::vector<double>> seen;
        for (int32_t j = 0; j < chart.GetCols(); ++j)
            seen.insert(Patch(chart, j));
        EXPECT_EQ(int32_t(seen.size()), combinations);
    }
}

// Printed charts and their measurement files address patches by position: the patch in row e
// at place f holds, channel by channel, the level (f' mod r)·q + (e' mod q) of the running
// quotients f' and e'. The levels below are worked out by hand from the row and block factors.
TEST(VhTestChartGeneratorsTest, NColorGridPlacesEachPatchByItsRowAndPlace)
{
    struct Row
    {
        const char* name;
        int32_t channels;
        std::vector<int32_t> steps;
        int32_t width;
        int32_t row;
        int32_t place;
        std::vector<double> patch;
    };
    // 2 colours of 4 steps: channel 0 down the rows, channel 1 along them, rows of 4.
    // 5 colours of 6, 6, 6, 5 steps: r = 1, 6, 2, 2, 2 and q = 6, 1, 3, 3, 3, rows of 48.
    // 7 colours of 5, 5, 5, 4, 3 steps: r = 1, 5, 2, 2, 1, 3, 1 and q = 5, 1, 3, 2, 3, 1, 3,
    // rows of 60 with 6, 4 and 3 levels for channels 2, 3 and 4 to 6.
    const std::vector<int32_t> five = {6, 6, 6, 5};
    const std::vector<int32_t> seven = {5, 5, 5, 4, 3};
    const double third = 100.0 / 3;
    // Row 100, place 30 of the 5-colour chart shows the rule. Channel 0 has level 100 mod 6 = 4,
    // leaving e' = 16. Channel 1 has 30 mod 6 = 0, leaving f' = 5. Channel 2 has 1 * 3 + 1 = 4,
    // leaving 2 and 5, channel 3 has 0 * 3 + 2 = 2, leaving 1 and 1, and channel 4 has 1 * 3 + 1 =
    // 4. At 20 per level that is 80, 0, 80, 40, 80.
    const Row rows[] = {
        {"2: second row, third place", 2, {4}, 4, 1, 2, {100.0 / 3, 200.0 / 3}},
        {"5: first patch", 5, five, 48, 0, 0, {0, 0, 0, 0, 0}},
        {"5: channel 1 runs along the row", 5, five, 48, 0, 1, {0, 20, 0, 0, 0}},
        {"5: channel 2 steps by its block after six places", 5, five, 48, 0, 6, {0, 0, 60, 0, 0}},
        {"5: end of the first row", 5, five, 48, 0, 47, {0, 100, 60, 60, 60}},
        {"5: channel 0 runs down the rows", 5, five, 48, 1, 0, {20, 0, 0, 0, 0}},
        {"5: six rows down channel 2 takes its next level", 5, five, 48, 6, 0, {0, 0, 20, 0, 0}},
        {"5: inside the chart", 5, five, 48, 100, 30, {80, 0, 80, 40, 80}},
        {"5: last patch", 5, five, 48, 161, 47, {100, 100, 100, 100, 100}},
        {"7: second row, second place", 7, seven, 60, 1, 1, {25, 25, 0, 0, 0, 0, 0}},
        {"7: end of the first row", 7, seven, 60, 0, 59, {0, 100, 60, 2 * third, 0, 100, 0}},
        {"7: start of the last row", 7, seven, 60, 269, 0, {100, 0, 40, third, 100, 0, 100}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhRefArray<int32_t> steps;
        for (const int32_t s : row.steps)
            steps.Insert(steps.GetCount(), s);
        VhMatrix chart;
        int32_t width = 0;
        VhMakeNColorTestGrid(chart, VhColorTypeNCLR(row.channels), steps, &width);
        ASSERT_EQ(width, row.width);
        // The chart is stored row after row, so the width returned by the generator is what turns
        // a row and place into a column.
        const std::vector<double> patch = Patch(chart, row.row * width + row.place);
        ASSERT_EQ(patch.size(), row.patch.size());
        for (size_t g = 0; g < patch.size(); ++g)
            EXPECT_NEAR(patch[g], row.patch[g], 1e-9) << "channel " << g;
    }
}

TEST(VhTestChartGeneratorsTest, MultiChannelChartTintsItsBaseColors)
{
    for (int32_t n = 1; n <= 8; ++n)
    {
        SCOPED_TRACE(n);
        VhMatrix chart;
        VhMakeMultiChannelChart(chart, n, nullptr);
        const VhColorType type = VhColorTypeNCLR(n);
        EXPECT_EQ(chart.GetType(), type);
        const double factors[] = {0,    0.02, 0.03, 0.05, 0.07, 0.1,  0.15, 0.2,  0.25,
                                  0.3,  0.35, 0.4,  0.45, 0.5,  0.55, 0.6,  0.65, 0.7,
                                  0.75, 0.8,  0.85, 0.9,  0.95, 0.98, 1};
        // The first n blocks of 25 patches each tint one channel alone, so patch 25 * k + f has
        // channel k at factor f and every other channel at 0.
        for (int32_t k = 0; k < n; ++k)
            for (int32_t f = 0; f < 25; ++f)
                for (int32_t i = 0; i < n; ++i)
                    ASSERT_NEAR(chart(i, 25 * k + f), i == k ? 100.0 * factors[f] : 0.0, 1e-12);
        // The overprints follow the tints of the n + 5 base colours; the rest is paper.
        int32_t overprints = 0;
        // Each g from 0 to 3^n - 1 stands for one mix, its base 3 digits giving 0, 50 or 100 per
        // channel. The lowest digit goes to channel 0 here, which doesn't matter because only the
        // number of mixes is used.
        for (int32_t g = 0; g < int32_t(std::pow(3, n)); ++g)
        {
            int32_t sum = 0;
            bool half = false;
            for (int32_t i = 0, rest = g; i < n; ++i, rest /= 3)
            {
                sum += 50 * (rest % 3);
                half = half || rest % 3 == 1;
            }
            // A mix with a half tone counts only up to a sum of 300, while mixes of just 0 and 100
            // count at any sum. For four channels, 100, 100, 100, 50 is left out, but 100, 100,
            // 50, 50 and 100, 100, 100, 100 stay, which gives 81 - 4 = 77.
            overprints += !half || sum <= 300;
        }
        const int32_t used = 25 * (n + 5) + overprints;
        for (int32_t j = used; j < chart.GetCols(); ++j)
            for (int32_t i = 0; i < n; ++i)
                ASSERT_EQ(chart(i, j), 0.0);
        // The paper fills up the last row of 25 and is never missing, so its count runs from 1 to
        // 25 rather than from 0 to 24. With four channels, 225 tints and 77 overprints make 302,
        // and 23 paper patches bring the chart to 325.
        EXPECT_GE(chart.GetCols() - used, 1);
        EXPECT_LE(chart.GetCols() - used, 25);
        EXPECT_EQ(chart.GetCols() % 25, 0);
    }
}

TEST(VhTestChartGeneratorsTest, DistantRandomChartKeepsEachPatchAway)
{
    for (const VhColorType type : {VhColorTypeRGB, VhColorTypeCMYK})
    {
        SCOPED_TRACE(VhColorTypeName(type).CStr());
        VhMatrix chart;
        VhMakeRandomChart(chart, type, 40, VhRandomChartCorners | VhRandomChartDistant, 17);
        ASSERT_EQ(chart.GetCols(), 40);
        VhMatrix corners;
        VhMakeGridChart(corners, type, 2);
        const int32_t start = corners.GetCols();
        for (int32_t j = 0; j < start; ++j)
            EXPECT_EQ(Patch(chart, j), Patch(corners, j));
        // Each patch is the distant colour of the patches before it, drawn from the call's seed.
        Draws draws(17);
        for (int32_t p = start; p < 40; ++p)
        {
            // The set has to hold exactly the p earlier patches. A matrix with the final number of
            // columns would add patches that weren't there yet and change the distances.
            VhMatrix before(chart.GetRows(), p, type);
            for (int32_t j = 0; j < p; ++j)
                before.SetColumn(j, chart.GetColumn(j));
            VhVector expected;
            VhMakeDistantRandomColor(expected, before, int32_t(draws.Next()), 400.0);
            // Both sides come from the same library function with the same seed and set, so they
            // are compared exactly, and a single wrong patch would also alter the sets of all
            // later ones.
            for (int32_t i = 0; i < chart.GetRows(); ++i)
                ASSERT_EQ(chart(i, p), expected[i]) << "patch " << p;
        }
    }
    // Without the distance each patch is a plain random colour of the next seed.
    VhMatrix chart;
    VhMakeRandomChart(chart, VhColorTypeCMYK, 5, 0, 3);
    // One outer draw per patch serves as the seed of its colour, so the patches don't share one
    // continuous run of channel draws.
    Draws draws(3);
    for (int32_t p = 0; p < 5; ++p)
        EXPECT_EQ(Patch(chart, p), ExpectedRandomColor(VhColorTypeCMYK, draws.Next(), 400.0));
}
