/*
 * Checks the strip score in two ways: against a numpy script on 200 seeded random pairs, and
 * against a table of edge cases whose scores are fixed. The random test keeps its own scores in
 * memory, writes each pair as one line of text, runs the script once over the whole file and reads
 * the printed numbers back in the same order. The order in which a line is written must therefore
 * match the order in which the script slices it.
 */
#include "VhStripCorrelation.h"

#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhTestSupport.h"
#include "VhVector.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// The correlation written out with numpy from its description: grey profiles correlated (absolute
// Pearson, clamped), s = 2r - r², Lab steps of the expected strip weighted by the direction of the
// measured ones. The greys and Labs come from the converter, which the colour tests hold.
const char* const kStripCorrelationNumpy = R"(
import numpy as np, sys
for line in open(sys.argv[1]):
    v = [float(x) for x in line.split()]
    n = int(v[0]); p = 1
    ge = np.array(v[p:p + n]); p += n
    gm = np.array(v[p:p + n]); p += n
    le = np.array(v[p:p + 3 * n]).reshape(n, 3); p += 3 * n
    lm = np.array(v[p:p + 3 * n]).reshape(n, 3)
    de = ge - ge.mean(); dm = gm - gm.mean()
    r = min(max(abs(np.sum(de * dm) / np.sqrt(np.sum(de * de) * np.sum(dm * dm))), 0.0), 1.0)
    s = 2 * r - r * r
    w = 1.0
    if n > 1:
        se = np.diff(le, axis=0); sm = np.diff(lm, axis=0)
        length = np.sqrt(np.sum(se * se, axis=1))
        signed = np.where(np.sum(se * sm, axis=1) >= 0, length, -length)
        w = max(np.sum(signed), 0.0) / np.sum(length)
    print(repr(float(abs(w * s))))
)";

// The generator is taken by reference, so a second call moves on in the sequence and gives a
// different strip.
VhMatrix StripCorrelationRandomStrip(std::mt19937& random, int32_t patches)
{
    std::uniform_real_distribution<double> lightness(5.0, 95.0);
    std::uniform_real_distribution<double> chroma(-60.0, 60.0);
    VhMatrix strip(3, patches, VhColorTypeLab);
    for (int32_t i = 0; i < patches; ++i)
        strip.SetColumn(
            i, VhVector(3, VhColorTypeLab, lightness(random), chroma(random), chroma(random)));
    return strip;
}

// Each value gets a leading blank, so the first one can follow the patch count directly. Labs go
// out patch by patch, three values at a time, which is the layout the script's reshape(n, 3)
// expects.
void StripCorrelationWriteStrip(std::ostringstream& out, const VhMatrix& strip, bool gray)
{
    // 17 significant digits bring a double back from text unchanged. Fewer would add rounding that
    // the 1e-12 comparison could notice.
    out.precision(17);
    for (int32_t i = 0; i < strip.GetCols(); ++i)
    {
        if (gray)
        {
            out << " " << VhConvertColor(VhColorTypeGray, strip.GetColumn(i)).GetValue(0);
            continue;
        }
        for (int32_t r = 0; r < 3; ++r)
            out << " " << strip.Get(r, i);
    }
}
} // namespace

TEST(VhStripCorrelationTest, MatchesNumpyOnSeededPairs)
{
    std::mt19937 random(20261215);
    // At least two patches, because a single one has no deviation from its mean and the script
    // would divide 0 by 0. The edge cases cover that length.
    std::uniform_int_distribution<int32_t> length(2, 14);
    std::vector<double> ours;
    std::ostringstream lines;
    for (int32_t pair = 0; pair < 200; ++pair)
    {
        const int32_t n = length(random);
        const VhMatrix expected = StripCorrelationRandomStrip(random, n);
        // In a noisy copy these draws become the noise: a lightness of 5 to 95 adds -2.25 to 2.25,
        // a chroma of -60 to 60 adds -5.5 to 0.5.
        VhMatrix measured = StripCorrelationRandomStrip(random, n);
        // Every fourth pair is a noisy copy, so high scores are covered too.
        if (pair % 4 == 0)
            for (int32_t i = 0; i < n; ++i)
                for (int32_t r = 0; r < 3; ++r)
                    measured(r, i) = expected(r, i) + (measured(r, i) - 50.0) * 0.05;
        ours.push_back(VhStripCorrelation(expected, measured, false));
        // The script reads the count first, then both grey profiles, then both Lab strips,
        // expected before measured each time.
        lines << n;
        StripCorrelationWriteStrip(lines, expected, true);
        StripCorrelationWriteStrip(lines, measured, true);
        StripCorrelationWriteStrip(lines, expected, false);
        StripCorrelationWriteStrip(lines, measured, false);
        lines << "\n";
    }
    const std::filesystem::path input = VhTestFolder() / "strips.txt";
    VhWriteTestFile(input, lines.str());
    const VhCommandResult result = VhRunCommand(
        "/usr/bin/python3 -c " + VhQuoted(kStripCorrelationNumpy) + " " + VhQuoted(input));
    std::istringstream numbers(result.output);
    double high = 0.0;
    for (size_t i = 0; i < ours.size(); ++i)
    {
        double expected = -1.0;
        // Stops at the first missing number, so a script that did not run is reported once at
        // index 0 instead of for all pairs.
        ASSERT_TRUE(numbers >> expected) << i;
        EXPECT_NEAR(ours[i], expected, 1e-12) << i;
        high = std::max(high, ours[i]);
    }
    // Agreement on weakly related strips alone would say little about the upper end of the scale.
    EXPECT_GT(high, 0.9);
}

TEST(VhStripCorrelationTest, EdgeCases)
{
    struct Row
    {
        const char* name;
        VhMatrix expected;
        VhMatrix measured;
        double score;
    };
    // The steps are (30, 10, 0) and (30, -10, 10). Against the reversed strip both dot products
    // are -800, so the weight is clamped to 0 whatever the grey profiles give.
    VhMatrix three(3, 3, VhColorTypeLab);
    three.SetColumn(0, VhVector(3, VhColorTypeLab, 20.0, 0.0, 0.0));
    three.SetColumn(1, VhVector(3, VhColorTypeLab, 50.0, 10.0, 0.0));
    three.SetColumn(2, VhVector(3, VhColorTypeLab, 80.0, 0.0, 10.0));
    VhMatrix reversed(3, 3, VhColorTypeLab);
    for (int32_t i = 0; i < 3; ++i)
        reversed.SetColumn(i, three.GetColumn(2 - i));
    VhMatrix two(3, 2, VhColorTypeLab);
    // Same values as the expected strip, so the type alone must bring the score to 0.
    VhMatrix unknown = three;
    unknown.SetType(VhMakeColorType('x', 'x', 'x', 'x'));
    // Equal patches have neither grey variance nor step length, so the formula has no value here
    // and the rows below pin down the result.
    VhMatrix flat(3, 3, VhColorTypeLab);
    flat.Fill(50.0);
    const Row rows[] = {
        {"itself", three, three, 1.0},
        {"reversed: the steps all disagree", three, reversed, 0.0},
        {"other patch count", three, two, 0.0},
        {"unknown colour type", three, unknown, 0.0},
        {"flat against a profile", flat, three, 0.0},
        {"flat against flat", flat, flat, 1.0},
        {"one patch each", VhMatrix(three.GetColumn(0)), VhMatrix(three.GetColumn(2)), 1.0},
        {"empty", VhMatrix(), VhMatrix(), 0.0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(VhStripCorrelation(row.expected, row.measured, false), row.score, 1e-12);
        // The last argument must make no difference to any of these rows.
        EXPECT_NEAR(VhStripCorrelation(row.expected, row.measured, true), row.score, 1e-12);
    }
}
