#include "VhTestChartGenerators.h"

#include "VhColors.h"
#include "VhError.h"
#include "VhTestSupport.h"
#include "../VhColor/VhColorTestTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
constexpr int64_t Modulus = 2147483647;

// The MINSTD draws of one generator call: start 123456789, or the seed with one draw dropped.
class Draws
{
public:
    explicit Draws(int64_t seed) : m_State(seed == 0 ? 123456789 : std::llabs(seed) % Modulus)
    {
        if (seed != 0) Next();
    }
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
        const double low = VhColorChannelMin(type, i);
        const double high = VhColorChannelMax(type, i);
        color.push_back(low + double(draws.Next()) / double(Modulus) * (high - low));
        sum += color.back();
    }
    if (VhIsInkColorType(type) && inkLimit < sum)
        for (double& v : color)
            v *= inkLimit / sum;
    return color;
}

std::vector<double> Values(const VhVector& v)
{
    std::vector<double> values;
    for (int32_t i = 0; i < v.GetSize(); ++i)
        values.push_back(v[i]);
    return values;
}

// The generators' results of a few fixed calls, printed exactly.
std::string Fingerprint()
{
    std::string text;
    auto add = [&](const VhVector& v)
    {
        for (int32_t i = 0; i < v.GetSize(); ++i)
            text += VhString::Format("%a ", v[i]).CStr();
        text += "\n";
    };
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
    for (int32_t p = 0; p < 16; ++p)
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_EQ(grid(i, p), ((p >> (3 - i)) & 1) ? 100.0 : 0.0) << "patch " << p;

    VhMakeGridChart(grid, VhColorTypeLab, 3);
    ASSERT_EQ(grid.GetCols(), 27);
    EXPECT_EQ(Patch(grid, 0), (std::vector<double>{0, -128, -128}));
    EXPECT_EQ(Patch(grid, 5), (std::vector<double>{0, 0, 128}));
    EXPECT_EQ(Patch(grid, 26), (std::vector<double>{100, 128, 128}));

    VhMakeGridChart(grid, VhColorTypeCMYK, 0);
    EXPECT_EQ(grid.GetCols(), 0);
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
        for (int32_t p = 0; p < grid.GetCols() && k < surface.GetCols(); ++p)
        {
            bool onFace = false;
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
    const VhVector from(2, VhColorTypeRGB, 0.0, 100.0);
    const VhVector to(2, VhColorTypeRGB, 200.0, 0.0);
    struct Row
    {
        const char* name;
        int32_t count;
        int32_t flags;
        std::vector<double> positions;
    };
    const double smooth = (3.0 - 2.0 * 0.25) * 0.25 * 0.25;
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
        double threshold = 0.5 * 100.0 / (std::pow(81.0, 0.25) - 1.0);
        std::vector<double> best;
        double bestDistance = 0.0;
        for (int32_t attempt = 0; attempt < 50; ++attempt)
        {
            const std::vector<double> candidate =
                ExpectedRandomColor(VhColorTypeCMYK, draws.Next(), 260.0);
            double nearest = 1e300;
            for (int32_t p = 0; p < set.GetCols(); ++p)
            {
                double d2 = 0.0;
                for (int32_t i = 0; i < 4; ++i)
                    d2 += (candidate[size_t(i)] - set(i, p)) * (candidate[size_t(i)] - set(i, p));
                nearest = std::min(nearest, std::sqrt(d2));
            }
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
    VhMakeDistantRandomColor(color, VhMatrix(4, 0, VhColorTypeCMYK), 9, 20.0);
    EXPECT_EQ(Values(color), ExpectedRandomColor(VhColorTypeCMYK, 9, 400.0));

    EXPECT_EQ(VhErrorCodeOf(
                  [&]
                  { VhMakeDistantRandomColor(color, VhMatrix(3, 2, VhColorTypeCMYK), 1, 400.0); }),
              VhDimMismatch);
}

TEST(VhTestChartGeneratorsTest, PrintsFingerprintForAnotherProcess)
{
    if (!std::getenv("VH_PRINT_GENERATOR_FINGERPRINT")) GTEST_SKIP() << "run by the test below";
    std::printf("<<%s>>\n", Fingerprint().c_str());
}

TEST(VhTestChartGeneratorsTest, AnotherProcessGeneratesTheSameColors)
{
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const VhCommandResult child = VhRunCommand(
        "VH_PRINT_GENERATOR_FINGERPRINT=1 " + VhQuoted(self) +
        " --gtest_filter=VhTestChartGeneratorsTest.PrintsFingerprintForAnotherProcess");
    ASSERT_EQ(child.status, 0) << child.output;
    const std::string ours = Fingerprint();
    EXPECT_NE(child.output.find("<<" + ours + ">>"), std::string::npos) << child.output;
}
