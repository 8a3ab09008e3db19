#include "VhICCLutTrafo.h"

#include "VhAdaptICC4LabNorm.h"
#include "VhByteOrder.h"
#include "VhColorDifference.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhFileSpec.h"
#include "VhICCProfile.h"
#include "VhICCProfileTestTools.h"
#include "VhICCTagLut.h"
#include "VhICCTagLut4.h"
#include "VhICCTagNumeric.h"
#include "VhICCTagTestTools.h"
#include "VhMathTools.h"
#include "VhNumEncoding.h"
#include "VhObjectPtr.h"
#include "VhTestSupport.h"
#include "VhTrafoList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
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

std::vector<double> ICCLutTrafoNumbers(const std::string& line)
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
        // Links the build made between colprof's FOGRA29 profile and sRGB.
        {"srgb_fogra29_v4.icc", nullptr, nullptr, nullptr, VhHyperSquareSimplex, 33, 1e-4},
        {"fogra29_srgb_v4.icc", nullptr, nullptr, nullptr, VhHyperSquareSimplexLinear, 9, 0.02},
    };
    for (const LinkRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        const fs::path file =
            (row.flags ? VhTestFolder() : fs::path(VH_LUT_PROFILES_DIR)) / row.name;
        if (row.flags)
            RunCommand(std::string("linkicc -r4.3 ") + row.flags + " -o " + VhQuoted(file) + " " +
                       VhQuoted(g + row.from) + " " + VhQuoted(g + row.to) + " > /dev/null 2>&1");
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
            const std::vector<double> expected = ICCLutTrafoNumbers(oracle[point]);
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
// A 16-bit table whose input curves are the straight line of n entries, rounded to codes.
void StraightInputs(VhICCLutTag& tag)
{
    tag.SetInputCurves(nullptr, 0, 0);
}

TEST(VhICCLutTrafoTest, CurvesOfVersion2Tables)
{
    // Straight tables change nothing, unless their codes are rounded off the line.
    struct IdentityRow
    {
        const char* name;
        bool lut8;
        int32_t entries;
        bool identity;
    };
    for (const IdentityRow& row :
         {IdentityRow{"8-bit", true, 256, true}, IdentityRow{"16-bit 256", false, 256, true},
          IdentityRow{"16-bit 2", false, 2, true}, IdentityRow{"16-bit 4096", false, 4096, false}})
    {
        SCOPED_TRACE(row.name);
        VhICCLutTag tag(VhICCSigA2B0);
        row.lut8 ? tag.Allocate8(3, 3, 2) : tag.Allocate16(3, 3, row.entries, row.entries, 2);
        StraightInputs(tag);
        tag.SetOutputCurves(nullptr, 0, 0);
        VhObjectPtr<VhICCLutLinTrafo> input(tag.CreateInputTrafo(VhColorTypeCMYK), true);
        VhObjectPtr<VhICCLutLinTrafo> output(tag.CreateOutputTrafo(VhColorTypeCMYK), true);
        EXPECT_EQ(input.Get() == nullptr, row.identity);
        EXPECT_EQ(output.Get() == nullptr, row.identity);
        if (input.Get())
        {
            EXPECT_EQ(input->GetParam(1), VhString("1"));
            EXPECT_EQ(input->GetParam(2), VhString("2")) << "the grid points";
            EXPECT_NEAR(input->Apply(VhVector(3, 0, 0.3, 0.6, 0.9)).GetValue(1), 0.6, 1e-4);
        }
    }

    // The gray and Lab rules compose the 2-entry straight curve x with a line.
    struct RuleRow
    {
        const char* name;
        bool lut8, output;
        VhColorType space;
        double in;
        double expected[3];
    };
    const double down = 256.0 / 257.0, up = 257.0 / 256.0;
    for (const RuleRow& row :
         {RuleRow{"16-bit input gray", false, false, VhColorTypeGray, 0.25, {0.75, 0.25, 0.25}},
          RuleRow{"8-bit input gray", true, false, VhColorTypeGray, 0.25, {0.75, 0.25, 0.25}},
          RuleRow{"16-bit input Lab", false, false, VhColorTypeLab, 1.0, {down, 1, 1}},
          RuleRow{"16-bit output gray", false, true, VhColorTypeGray, 0.25, {0.75, 0.25, 0.25}},
          RuleRow{"16-bit output Lab", false, true, VhColorTypeLab, 0.5, {0.5 * up, 0.5, 0.5}},
          RuleRow{
              "8-bit output Lab", true, true, VhColorTypeLab, 0.5, {0.5, 0.5 * down, 0.5 * down}},
          RuleRow{"8-bit output gray", true, true, VhColorTypeGray, 0.25, {0.75, 0.25, 0.25}},
          // a* and b* of the lut8 encoding, (a + 128) / 255.
          RuleRow{"8-bit input Lab",
                  true,
                  false,
                  VhColorTypeLab,
                  0.5,
                  {0.5, 0.5 * 256 / 255, 0.5 * 256 / 255}},
          RuleRow{"8-bit input Lab top", true, false, VhColorTypeLab, 1.0, {1, 1, 1}}})
    {
        SCOPED_TRACE(row.name);
        VhICCLutTag tag(VhICCSigA2B0);
        row.lut8 ? tag.Allocate8(3, 3, 2) : tag.Allocate16(3, 3, 2, 2, 2);
        StraightInputs(tag);
        tag.SetOutputCurves(nullptr, 0, 0);
        VhObjectPtr<VhICCLutLinTrafo> t(
            row.output ? tag.CreateOutputTrafo(row.space) : tag.CreateInputTrafo(row.space), true);
        ASSERT_NE(t.Get(), nullptr);
        if (!row.lut8)
        {
            EXPECT_EQ(t->GetCurve(0).GetValues().GetSize(), 256) << "2 entries resampled first";
        }
        const VhVector out = t->Apply(VhVector(3, 0, row.in, row.in, row.in));
        for (int32_t c = 0; c < 3; ++c)
            EXPECT_NEAR(out.GetValue(c), row.expected[c], 1e-12) << c;
    }

    VhICCLut16InputTrafo bare;
    EXPECT_EQ(VhErrorCodeOf([&] { bare.SetTag(nullptr, 0); }), VhArgErr);
    VhICCLutTag empty(VhICCSigA2B0);
    EXPECT_EQ(VhErrorCodeOf([&] { bare.SetTag(&empty, 0); }), VhPtrInvalid);
}

TEST(VhICCLutTrafoTest, MatrixOfVersion2Tables)
{
    VhICCLutTag tag(VhICCSigA2B0);
    tag.Allocate16(3, 3, 2, 2, 2);
    tag.ResetToDefault(0, 0);
    EXPECT_EQ(tag.CreateMatrixTrafo(), nullptr) << "the identity is left out";
    VhMatrix m(3, 3);
    m.SetIdentity();
    m.GetRef(0, 0) = m.GetRef(1, 1) = m.GetRef(2, 2) = 2;
    tag.SetMatrix(m);
    VhObjectPtr<VhICCLutMatrixTrafo> diagonal(tag.CreateMatrixTrafo(), true);
    ASSERT_NE(diagonal.Get(), nullptr);
    const VhVector out = diagonal->Apply(VhVector(3, 0, 0.75, 0.25, -0.5));
    EXPECT_EQ(out.GetValue(0), 1.5) << "no clipping";
    EXPECT_EQ(out.GetValue(2), -1.0);
    EXPECT_EQ(diagonal->GetParam(1), VhString("1"));
    m.GetRef(0, 1) = 0.5;
    tag.SetMatrix(m);
    VhObjectPtr<VhICCLutMatrixTrafo> mixed(tag.CreateMatrixTrafo(), true);
    EXPECT_NEAR(mixed->Apply(VhVector(3, 0, 0.5, 0.5, 0.0)).GetValue(0), 1.25, 1e-12);
    EXPECT_NE(mixed->GetParam(1), VhString("1"));
    EXPECT_EQ(VhErrorCodeOf([&] { mixed->Apply(VhVector(2, 0, 0.5, 0.5)); }), VhDimMismatch);

    VhICCLut8MatrixTrafo bare;
    EXPECT_EQ(VhErrorCodeOf([&] { bare.SetTag(nullptr); }), VhArgErr);
    VhICCLutTag empty(VhICCSigA2B0);
    EXPECT_EQ(VhErrorCodeOf([&] { bare.SetTag(&empty); }), VhPtrInvalid);
    empty.SetType(VhICCTypeLutAToB);
    EXPECT_EQ(VhErrorCodeOf([&] { empty.CreateMatrixTrafo(); }), VhInvalidICCTag);
    EXPECT_EQ(VhErrorCodeOf([&] { empty.CreateLutTrafo(0); }), VhInvalidICCTag);
    EXPECT_EQ(VhErrorCodeOf([&] { empty.CreateInputTrafo(0); }), VhInvalidICCTag);
}

TEST(VhICCLutTrafoTest, GridOfVersion2Tables)
{
    // 2 x 2 x 2 corners at their coordinates: parameter 1 says channel by channel, yet the
    // nodes are read from the tag at each use.
    VhICCLutTag cube(VhICCSigA2B0);
    cube.Allocate16(3, 3, 2, 2, 2);
    cube.ResetToDefault(0, 0);
    VhObjectPtr<VhICCLutLutTrafo> grid(cube.CreateLutTrafo(VhHyperSquareSimplex), true);
    EXPECT_EQ(grid->GetParam(1), VhString("1"));
    EXPECT_EQ(grid->GetParam(2), VhString("2"));
    EXPECT_EQ(grid->GetSrcType(), VhNormColorType(3));
    cube.SetGridEntry(7, VhVector(3, 0, 0.5, 0.5, 0.5));
    EXPECT_NEAR(grid->Apply(VhVector(3, 0, 1.0, 1.0, 1.0)).GetValue(0), 0.5, 1e-4);
    EXPECT_EQ(VhErrorCodeOf([&] { grid->SetNodeValue(0, VhVector(2, 0, 0.5, 0.5)); }),
              VhDimMismatch);
    grid->SetNodeValue(0, VhVector(3, 0, 0.25, 0.25, 0.25));
    std::vector<uint16_t> w(3);
    cube.GridEntry16(0, w.data(), false);
    EXPECT_EQ(w[0], VhDoubleToWord(0.25, 0, 1));

    // Four inputs, kind 2: tetrahedral in the first three, linear along the fourth; inputs
    // outside 0..1 evaluate at the edge.
    VhICCLutTag cmyk(VhICCSigA2B0);
    cmyk.Allocate16(4, 1, 2, 2, 3);
    for (int32_t k = 0; k < 81; ++k)
    {
        const VhVector p = VhGridIndexToVector(k, 4, 3);
        const double v = 0.1 * p.GetValue(0) + 0.3 * p.GetValue(1) * p.GetValue(2) +
                         0.4 * p.GetValue(3) * p.GetValue(3) + 0.05 * p.GetValue(0) * p.GetValue(3);
        cmyk.SetGridEntry(k, VhVector(1, 0, &v));
    }
    VhObjectPtr<VhICCLutLutTrafo> four(cmyk.CreateLutTrafo(VhHyperSquareSimplexLinear), true);
    const auto at = [&](double c, double m, double y, double k)
    { return four->Apply(VhVector(4, 0, c, m, y, k)).GetValue(0); };
    EXPECT_NEAR(at(0.3, 0.7, 0.2, 0.2), 0.6 * at(0.3, 0.7, 0.2, 0.0) + 0.4 * at(0.3, 0.7, 0.2, 0.5),
                1e-12);
    EXPECT_EQ(at(-0.5, 1.5, 0.2, 2.0), at(0.0, 1.0, 0.2, 1.0));
    EXPECT_NE(four->GetParam(1), VhString("1"));

    VhICCLut8LutTrafo bare;
    EXPECT_EQ(bare.GetSrcDim(), 0);
    EXPECT_EQ(VhErrorCodeOf([&] { bare.SetTag(&cube); }), VhInvalidICCTag) << "a 16-bit tag";
    VhICCLutTag empty(VhICCSigA2B0);
    empty.SetType(VhICCTypeLut8);
    EXPECT_EQ(VhErrorCodeOf([&] { bare.SetTag(&empty); }), VhPtrInvalid);
}

// The grid of a table sums its cell's nodes in one pass over the tag: the very numbers, type and
// size of the general weighted sum over the nodes one by one, for every kind of cell, 8- and
// 16-bit tables, three and four inputs, inside, on the edges of and outside the grid.
TEST(VhICCLutTrafoTest, GridSumsEqualTheNodeByNodeInterpolation)
{
    struct GridSumRow
    {
        const char* name;
        bool lut8;
        int32_t inputs, outputs, points;
    };
    const GridSumRow rows[] = {
        {"16-bit, RGB to CMYK", false, 3, 4, 9},
        {"8-bit, RGB to Lab", true, 3, 3, 5},
        {"16-bit, CMYK to Lab", false, 4, 3, 6},
        {"8-bit, CMYK to CMYK", true, 4, 4, 3},
    };
    uint32_t state = 3;
    const auto next = [&]
    {
        state = state * 1664525u + 1013904223u;
        return double(state >> 8) / double(1u << 24);
    };
    for (const GridSumRow& row : rows)
    {
        VhICCLutTag tag(VhICCSigA2B0);
        row.lut8 ? tag.Allocate8(row.inputs, row.outputs, row.points)
                 : tag.Allocate16(row.inputs, row.outputs, 2, 2, row.points);
        tag.ResetToDefault(0, 0);
        int32_t nodes = 1;
        for (int32_t i = 0; i < row.inputs; ++i)
            nodes *= row.points;
        for (int32_t node = 0; node < nodes; ++node)
        {
            VhVector value(row.outputs);
            for (int32_t c = 0; c < row.outputs; ++c)
                value[c] = next();
            tag.SetGridEntry(node, value);
        }
        for (const int32_t kind :
             {VhHyperSquareMultilinear, VhHyperSquareSimplex, VhHyperSquareSimplexLinear,
              VhHyperSquareScaledMultilinear, VhHyperSquarePyramid})
        {
            SCOPED_TRACE(std::string(row.name) + ", kind " + std::to_string(kind));
            if (kind == VhHyperSquareSimplexLinear && row.inputs < 4) continue;
            VhObjectPtr<VhICCLutLutTrafo> grid(tag.CreateLutTrafo(kind), true);
            for (int32_t p = 0; p < 400; ++p)
            {
                VhVector in(row.inputs);
                for (int32_t c = 0; c < row.inputs; ++c)
                    in[c] = p == 0 ? 0.0 : p == 1 ? 1.0 : p == 2 ? 1.2 - 1.5 * (c % 2) : next();
                const VhVector summed = grid->Apply(in);
                const VhVector byNodes = grid->VhWeightInterpolation::Apply(in);
                ASSERT_EQ(summed.GetSize(), byNodes.GetSize());
                ASSERT_EQ(summed.GetType(), byNodes.GetType());
                for (int32_t c = 0; c < summed.GetSize(); ++c)
                    ASSERT_EQ(summed.GetValue(c), byNodes.GetValue(c)) << "input " << p;
            }
        }
    }
}

TEST(VhICCLutTrafoTest, LabRescalingAroundVersion4Tables)
{
    for (const bool before : {true, false})
    {
        VhObjectPtr<VhAdaptICC4LabNorm> adapt(new VhAdaptICC4LabNorm(before), true);
        const double f = before ? 256.0 / 255.0 : 256.0 / 257.0;
        const VhVector out = adapt->Apply(VhVector(4, 0, 0.5, 0.25, 0.75, 0.9));
        EXPECT_EQ(out.GetValue(0), 0.5);
        EXPECT_EQ(out.GetValue(1), 0.25 * f);
        EXPECT_EQ(out.GetValue(2), 0.75 * f);
        EXPECT_EQ(out.GetValue(3), 0.9);
        EXPECT_EQ(adapt->GetSrcType(), VhNormColorType(3));
    }
}

// A profile's LUT tag as a chain on normalised values: version 2 matrix (XYZ input), input
// curves, grid, output curves; version 4 with the Lab rescaling at a Lab end. The interpolation
// kind follows the input: 0 for Lab, 1 for XYZ, 2 for device inputs, unless one is given.
VhTrafoList* TagChain(VhICCProfile& profile, uint32_t signature, int32_t kind = -1)
{
    VhICCTag* tag = profile.FindTag(signature);
    if (!tag) return nullptr;
    auto* chain = new VhTrafoList;
    if (auto* lut = static_cast<VhICCLutTag*>(tag->CastTo("VhICCLutTag")))
    {
        VhColorType in = lut->GetInputSpace(&profile), out = lut->GetOutputSpace(&profile);
        if (kind < 0)
            kind = in == VhColorTypeLab   ? VhHyperSquareMultilinear
                   : in == VhColorTypeXYZ ? VhHyperSquareSimplex
                                          : VhHyperSquareSimplexLinear;
        if (in == VhColorTypeXYZ) chain->Append(lut->CreateMatrixTrafo(), true);
        if (in == VhColorTypeLab && out == VhColorTypeLab) in = out = 0;
        chain->Append(lut->CreateInputTrafo(in), true);
        chain->Append(lut->CreateLutTrafo(kind), true);
        chain->Append(lut->CreateOutputTrafo(out), true);
    }
    else if (auto* lut4 = static_cast<VhICC4LutTag*>(tag->CastTo("VhICC4LutTag")))
    {
        const bool toPCS =
            signature == VhICCSigA2B0 || signature == VhICCSigA2B1 || signature == VhICCSigA2B2;
        const VhColorType in = toPCS ? profile.GetHeader().colorSpace : profile.GetHeader().pcs;
        const VhColorType out = toPCS ? profile.GetHeader().pcs : profile.GetHeader().colorSpace;
        if (in == VhColorTypeLab) chain->Append(new VhAdaptICC4LabNorm(true), true);
        if (kind < 0)
            kind = in == VhColorTypeLab ? VhHyperSquareMultilinear : VhHyperSquareSimplexLinear;
        lut4->BuildTrafoList(*chain, kind);
        if (out == VhColorTypeLab) chain->Append(new VhAdaptICC4LabNorm(false), true);
    }
    return chain;
}

// The tables of colprof's FOGRA29 profile, of LittleCMS's version-4 copy and of ghostscript's
// default_cmyk.icc (8-bit Lab to CMYK) against LittleCMS's own transforms to and from its
// version-2 Lab profile (no optimisation, double), reported per table.
// - Lab to device interpolates alike (trilinear) on 33^3 points. Measured max 0.017 % device:
//   16-bit Lab input reads a* and b* as (a + 128) / 256 over 65535 codes where the legacy
//   encoding has 65536 (1 code), and LittleCMS looks sampled curves up at 16-bit inputs.
// - Device to Lab has four inputs, which LittleCMS interpolates in another order: measured
//   CIEDE2000 mean 0.27, max 2.1 on the 5-point FOGRA29 tables, 0.012 and 0.075 on
//   default_cmyk's 9-point tables (9^4 points).
// - LittleCMS forces black-point compensation into the perceptual and saturation transforms to a
//   version-4 profile, so those two tables of the copy are compared with the tag's own pipeline
//   (cmsPipelineEvalFloat) instead, which interpolates tetrahedrally (kind 1).
TEST(VhICCLutTrafoTest, ProfileChainsMatchLittleCMSTransforms)
{
    const std::vector<fs::path> files = GeneratedLutProfiles();
    VhColorDifference de00(VhColorDifference::E2000);
    for (const fs::path& file :
         {files[0], files[1], fs::path("/usr/share/color/icc/ghostscript/default_cmyk.icc")})
    {
        SCOPED_TRACE(file.string());
        VhICCProfile profile;
        profile.ReadFile(VhFileSpec(VhString(file.c_str())), 2);
        for (const char* name : {"A2B0", "A2B1", "A2B2", "B2A0", "B2A1", "B2A2"})
        {
            SCOPED_TRACE(name);
            const bool toLab = name[0] == 'A';
            const bool forcedBPC = file == files[1] && !toLab && name[3] != '1';
            VhObjectPtr<VhTrafoList> chain(
                TagChain(profile, Sig(name), forcedBPC ? VhHyperSquareSimplex : -1), true);
            ASSERT_NE(chain.Get(), nullptr);
            const int32_t inputs = toLab ? 4 : 3, steps = toLab ? 9 : 33;
            const std::vector<std::string> oracle =
                Oracle(forcedBPC ? "evaluate" : "transform", {file, name, std::to_string(steps)});
            ASSERT_EQ(oracle.size(), size_t(std::pow(steps, inputs)));
            double worst = 0, sum = 0;
            for (size_t point = 0; point < oracle.size(); ++point)
            {
                VhVector in(inputs, VhNormColorType(inputs));
                for (int32_t c = inputs - 1, rest = int32_t(point); c >= 0; --c, rest /= steps)
                {
                    const double t = double(rest % steps) / (steps - 1);
                    // Lab a*, b* = -128 + 255 t, normalised (a + 128) / 256.
                    in.GetValueRef(c) = toLab || c == 0 ? t : 255.0 * t / 256.0;
                }
                const VhVector out = chain->Apply(in);
                const std::vector<double> expected = ICCLutTrafoNumbers(oracle[point]);
                ASSERT_EQ(size_t(out.GetSize()), expected.size());
                double d = 0;
                if (toLab)
                {
                    const VhVector lab(3, VhColorTypeLab, 100 * out.GetValue(0),
                                       256 * out.GetValue(1) - 128, 256 * out.GetValue(2) - 128);
                    d = de00.Difference(
                        lab, VhVector(3, VhColorTypeLab, expected[0], expected[1], expected[2]));
                }
                else
                    for (size_t c = 0; c < expected.size(); ++c)
                        d = std::max(d, std::abs(out.GetValue(int32_t(c)) - expected[c]));
                worst = std::max(worst, d), sum += d;
            }
            const double mean = sum / double(oracle.size());
            std::printf("%s %s: %s mean %.5f max %.5f\n", file.filename().c_str(), name,
                        toLab ? "dE00" : "device", mean, worst);
            EXPECT_LE(worst, toLab ? 2.5 : 2e-4) << "mean " << mean;
            EXPECT_LE(mean, toLab ? 0.4 : 5e-5);
        }
    }
}
// Lab-to-Lab 16-bit tables: the chain reads both ends on the engine's scale, without the legacy
// L* factor that LittleCMS applies, so they are reported against LittleCMS's transform rather
// than held to the tolerances of the other tables.
TEST(VhICCLutTrafoTest, LabToLabTablesAreReported)
{
    for (const char* name :
         {"/usr/share/color/icc/CineLogCurve.icc", "/usr/share/color/argyll/ref/lab2lab.icm"})
    {
        SCOPED_TRACE(name);
        VhICCProfile profile;
        profile.ReadFile(VhFileSpec(VhString(name)), 2);
        VhObjectPtr<VhTrafoList> chain(TagChain(profile, VhICCSigA2B0), true);
        ASSERT_NE(chain.Get(), nullptr);
        const int32_t steps = 33;
        const std::vector<std::string> oracle = Oracle("transform", {name, "A2B0", "33"});
        ASSERT_EQ(oracle.size(), size_t(steps * steps * steps));
        double worst[3] = {0, 0, 0}, sum[3] = {0, 0, 0};
        for (size_t point = 0; point < oracle.size(); ++point)
        {
            const double t[3] = {double(point / (steps * steps)) / (steps - 1),
                                 double(point / steps % steps) / (steps - 1),
                                 double(point % steps) / (steps - 1)};
            const VhVector out = chain->Apply(
                VhVector(3, VhNormColorType(3), t[0], 255 * t[1] / 256, 255 * t[2] / 256));
            const std::vector<double> expected = ICCLutTrafoNumbers(oracle[point]);
            const double got[3] = {100 * out.GetValue(0), 256 * out.GetValue(1) - 128,
                                   256 * out.GetValue(2) - 128};
            for (int c = 0; c < 3; ++c)
            {
                const double d = std::abs(got[c] - expected[size_t(c)]);
                worst[c] = std::max(worst[c], d), sum[c] += d;
            }
        }
        const double n = double(oracle.size());
        std::printf(
            "%s A2B0: L* mean %.3f max %.3f, a* mean %.3f max %.3f, b* mean %.3f max %.3f\n", name,
            sum[0] / n, worst[0], sum[1] / n, worst[1], sum[2] / n, worst[2]);
        // Measured: CineLogCurve.icc L* max 0.55, a* and b* 0.005; lab2lab.icm exact.
        EXPECT_LE(worst[0], 0.6);
        EXPECT_LE(std::max(worst[1], worst[2]), 0.01);
    }
}
} // namespace
