/*
 * Checks VhCalcICCParametricCurve, which evaluates one of five function types, 0 to 4, for an x in
 * 0..1 and clamps the result to 0..1. One test compares it with values stored in a text file,
 * another works through segments and boundaries by hand, and the last covers refused input.
 * Parameters are passed in the order g, a, b, c, d, e, f, as far as the type uses them.
 */
#include "VhCalcICCParametricCurve.h"
#include "VhError.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
VhVector Params(std::initializer_list<double> values)
{
    std::vector<double> v(values);
    return VhVector(static_cast<int32_t>(v.size()), 0, v.data());
}
} // namespace

// LittleCMS 2.14 evaluated every curve in single precision (tests/data/curves).
TEST(VhCalcICCParametricCurve, AgreesWithLittleCMS)
{
    std::ifstream file(VH_TEST_DATA_DIR "/curves/parametric.txt");
    ASSERT_TRUE(file.is_open());
    std::string line;
    int32_t rows = 0;
    int32_t constantRows = 0;
    int32_t clampedRows = 0;
    while (std::getline(file, line))
    {
        std::istringstream in(line);
        int32_t type = 0;
        // A row carries seven parameters whatever its type, and the call below passes all seven,
        // so surplus ones must be tolerated.
        double p[7] = {};
        double x = 0.0;
        double lcms = 0.0;
        in >> type;
        for (double& value : p)
            in >> value;
        in >> x >> lcms;
        // Reaching the end of the line with the last number does not count as failure; a short or
        // malformed row does.
        ASSERT_FALSE(in.fail()) << line;
        SCOPED_TRACE(line);
        ++rows;
        const double ours = VhCalcICCParametricCurve(type, VhVector(7, 0, p), x);
        if ((type == 1 || type == 2) && p[1] == 0.0)
        {
            // Here the power segment applies everywhere; LittleCMS gives 0.
            ++constantRows;
            // With a = 0 the limit -b/a does not exist and the value no longer depends on x: it is
            // b to the power g, plus c for type 2.
            const double expected = std::pow(p[2], p[0]) + (type == 2 ? p[3] : 0.0);
            EXPECT_NEAR(ours, std::clamp(expected, 0.0, 1.0), 1e-15);
            continue;
        }
        // LittleCMS does not clamp.
        if (lcms < 0.0 || lcms > 1.0) ++clampedRows;
        EXPECT_NEAR(ours, std::clamp(lcms, 0.0, 1.0), 2e-6);
    }
    // The counts guard against a shortened file and against data that never reaches the two
    // special branches.
    EXPECT_EQ(rows, 13 * 65);
    EXPECT_GT(constantRows, 0);
    EXPECT_GT(clampedRows, 0);
}

TEST(VhCalcICCParametricCurve, Cases)
{
    // The linear part x / 12.92 applies below d = 0.04045, the power part from there on.
    const VhVector srgb = Params({2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045});
    struct Row
    {
        const char* name;
        int32_t type;
        VhVector params;
        double x;
        double y;
    };
    // In the "offset above 1" row 2 * 0.8 + 0.5 = 2.1 is clamped to 1. Below -b/a the base is
    // negative, 1.2 * 0.1 - 0.2 = -0.08, and the power term counts as 0, leaving c for type 2. For
    // type 4, e belongs to the power segment, 0.36 - 0.1 = 0.26, and f to the linear one, 0.5 *
    // 0.2 + 0.1 = 0.2.
    const Row rows[] = {
        {"a = 0 is constant", 1, Params({2, 0, 0.5}), 0.0, 0.25},
        {"a = 0 is constant at 1", 1, Params({2, 0, 0.5}), 1.0, 0.25},
        {"sRGB linear segment", 3, srgb, 0.04, 0.04 / 12.92},
        {"sRGB power segment", 3, srgb, 0.5, std::pow(0.555 / 1.055, 2.4)},
        {"offset above 1", 2, Params({1, 2, 0, 0.5}), 0.8, 1.0},
        {"below -b/a", 1, Params({2.2, 1.2, -0.2}), 0.1, 0.0},
        {"type 2 below -b/a is c", 2, Params({2.2, 1.2, -0.2, 0.3}), 0.1, 0.3},
        {"type 4 below d", 4, Params({2, 1, 0, 0.5, 0.5, 0, 0.1}), 0.2, 0.2},
        {"type 4 above d", 4, Params({2, 1, 0, 0.5, 0.5, -0.1, 0}), 0.6, 0.26},
        // The power segment starts at d itself; the linear one would give 0.05 and 0.15.
        {"type 3 at d", 3, Params({2, 1, 0, 0.1, 0.5}), 0.5, 0.25},
        {"type 4 at d", 4, Params({2, 1, 0, 0.1, 0.5, 0.2, 0.1}), 0.5, 0.45},
        {"negative clamps to 0", 4, Params({2, 1, 0, -1, 0.5, 0, 0}), 0.2, 0.0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(VhCalcICCParametricCurve(row.type, row.params, row.x), row.y, 1e-15);
    }
}

TEST(VhCalcICCParametricCurve, Errors)
{
    struct Row
    {
        const char* name;
        int32_t type;
        VhVector params;
        double x;
        int32_t code;
    };
    // A negative base is an error where no -b/a limit catches it: type 3 at x = 0.2 is past d =
    // 0.1 and gives 0.2 - 0.5 = -0.3, and with a = 0 the base is -0.5 for any x.
    const Row rows[] = {
        {"x below 0", 0, Params({2}), -0.01, VhOutOfRange},
        {"x above 1", 0, Params({2}), 1.01, VhOutOfRange},
        {"x NaN", 0, Params({2}), NAN, VhOutOfRange},
        {"negative base, type 3", 3, Params({2, 1, -0.5, 1, 0.1}), 0.2, VhOutOfRange},
        {"negative base, type 1 with a = 0", 1, Params({2, 0, -0.5}), 0.2, VhOutOfRange},
        {"type 5", 5, Params({2, 1, 0, 0, 0, 0, 0}), 0.5, VhArgErr},
        {"type -1", -1, Params({2}), 0.5, VhArgErr},
        {"too few parameters", 4, Params({2, 1, 0, 0.5}), 0.5, VhIndexError},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(VhErrorCodeOf([&] { VhCalcICCParametricCurve(row.type, row.params, row.x); }),
                  row.code);
    }
}
