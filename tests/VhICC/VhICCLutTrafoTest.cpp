#include "VhICCLutTrafo.h"

#include "VhByteOrder.h"
#include "VhError.h"
#include "VhICCProfileTestTools.h"
#include "VhICCTagLut4.h"
#include "VhICCTagNumeric.h"
#include "VhICCTagTestTools.h"
#include "VhTestSupport.h"
#include "VhTrafoList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using namespace VhICCTest;

TEST(VhICCLutTrafoTest, CurveSetsFromTablesAndFormulas)
{
    VhICCCurveTag table(0);
    table.SetCurve(VhVector(3, 0, 0.0, 0.25, 1.0), 0.0, 1.0);
    VhICCParametricCurveTag gamma(0);
    const std::vector<uint8_t> para = VhTestHex("0000 0000 00020000"); // type 0, gamma 2.0
    gamma.SetData(para.data(), int32_t(para.size()), VhBigEndian);
    VhICCLinTrafo trafo;
    trafo.SetCurves({&table, &gamma});
    const VhVector out = trafo.Apply(VhVector(2, 0, 0.25, 0.5));
    EXPECT_NEAR(out.GetValue(0), 0.125, 1e-4);
    EXPECT_NEAR(out.GetValue(1), 0.25, 1e-6);
    VhICCXYZTag xyz(0);
    EXPECT_EQ(VhErrorCodeOf([&] { trafo.SetCurves({&xyz}); }), VhMissingICCTag);
}

struct LinkRow
{
    const char* name;
    const char* flags;
    const char* from;
    const char* to;
    int32_t kind;
    int32_t steps;
    double tolerance;
};

std::vector<double> Numbers(const std::string& line)
{
    std::vector<double> values;
    std::istringstream in(line);
    for (double v; in >> v;)
        values.push_back(v);
    return values;
}

// The chain of a version-4 link's A2B0 against LittleCMS's own evaluation of the tag
// (cmsPipelineEvalFloat) on a regular grid of inputs. Three inputs interpolate alike
// (tetrahedral); four differ in order (LittleCMS is linear along the first input, kind 2 along
// the fourth): measured mean 0.0001, max 0.017 of the 0..1 range on 9^4 points.
TEST(VhICCLutTrafoTest, LinkChainsMatchLittleCMS)
{
    const std::string g = "/usr/share/color/icc/ghostscript/";
    const LinkRow rows[] = {
        {"rgb-cmyk.icc", "-c0", "srgb.icc", "default_cmyk.icc", VhHyperSquareSimplex, 33, 1e-4},
        {"rgb-cmyk-8bit.icc", "-n9 -8", "srgb.icc", "default_cmyk.icc", VhHyperSquareSimplex, 33,
         1e-4},
        {"cmyk-rgb-curves.icc", "-c0 -l", "default_cmyk.icc", "srgb.icc",
         VhHyperSquareSimplexLinear, 9, 0.02},
    };
    for (const LinkRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        const fs::path file = VhTestFolder() / row.name;
        RunCommand(std::string("linkicc -r4.3 ") + row.flags + " -o " + Quote(file) + " " +
                   Quote(g + row.from) + " " + Quote(g + row.to) + " > /dev/null 2>&1");
        const std::string data = VhReadTestFile(file);
        const std::vector<uint8_t> bytes(data.begin(), data.end());
        const auto get32 = [&](size_t i)
        {
            return (uint32_t(bytes[i]) << 24) | (uint32_t(bytes[i + 1]) << 16) |
                   (uint32_t(bytes[i + 2]) << 8) | bytes[i + 3];
        };
        VhICCTag* tag = nullptr;
        for (uint32_t t = 0; t < get32(128); ++t)
            if (get32(132 + 12 * t) == VhICCSigA2B0)
            {
                const uint32_t offset = get32(136 + 12 * t), size = get32(140 + 12 * t);
                tag = VhTestReadTag(std::vector<uint8_t>(bytes.begin() + offset,
                                                         bytes.begin() + offset + size),
                                    VhICCSigA2B0);
            }
        ASSERT_NE(tag, nullptr);
        auto& lut = *static_cast<VhICC4LutTag*>(tag->CastTo("VhICC4LutTag"));
        VhTrafoList chain;
        lut.BuildTrafoList(chain, row.kind);

        const std::vector<std::string> oracle =
            Oracle("evaluate", {file, "A2B0", std::to_string(row.steps)});
        const int32_t inputs = lut.GetInputChannels();
        size_t point = 0;
        double worst = 0, sum = 0;
        size_t count = 0;
        for (; point < oracle.size(); ++point)
        {
            VhVector in(inputs);
            for (int32_t c = 0, rest = int32_t(point); c < inputs; ++c)
            {
                int32_t divisor = 1;
                for (int32_t k = c + 1; k < inputs; ++k)
                    divisor *= row.steps;
                in.GetValueRef(c) = double((rest / divisor) % row.steps) / (row.steps - 1);
            }
            const VhVector out = chain.Apply(in);
            const std::vector<double> expected = Numbers(oracle[point]);
            ASSERT_EQ(size_t(out.GetSize()), expected.size());
            for (size_t c = 0; c < expected.size(); ++c)
            {
                const double d = std::abs(out.GetValue(int32_t(c)) - expected[c]);
                worst = std::max(worst, d), sum += d, ++count;
            }
        }
        EXPECT_EQ(point, size_t(std::pow(row.steps, inputs)));
        EXPECT_LE(worst, row.tolerance) << "mean " << sum / double(count);
        tag->Release();
    }
}
} // namespace
