#include "AmbriskEngineApi.h"

#include "VhColorChart.h"
#include "VhColorDifference.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhFileSpec.h"
#include "VhTestSupport.h"
#include "VhVectorDataSet.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

namespace
{
const std::filesystem::path kLinearizationFunctionsFogra = VH_LUT_PROFILES_DIR "/fogra29_v2.icc";
// The drift of the press: ArgyllCMS raises cyan to a power and black to another.
const char* const kDrift = "-0 1.6 -3 0.7";

// White, then a ramp of 5 % steps per channel.
VhMatrix Ramps()
{
    VhMatrix ramps(4, 81, VhColorTypeCMYK);
    for (int32_t channel = 0; channel < 4; ++channel)
        for (int32_t step = 1; step <= 20; ++step)
            ramps(channel, channel * 20 + step) = 5.0 * step;
    return ramps;
}

// fakeread's readings of the device values through the FOGRA29 profile, as XYZ.
VhMatrix Print(const VhMatrix& device, const std::string& name, const std::string& drift)
{
    std::ostringstream ti1;
    ti1 << "CTI1\n\nDESCRIPTOR \"ramps\"\nORIGINATOR \"test\"\nCOLOR_REP \"CMYK\"\n\n"
        << "NUMBER_OF_FIELDS 5\nBEGIN_DATA_FORMAT\nSAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K\n"
        << "END_DATA_FORMAT\n\nNUMBER_OF_SETS " << device.GetCols() << "\nBEGIN_DATA\n";
    ti1.precision(10);
    for (int32_t i = 0; i < device.GetCols(); ++i)
        ti1 << i + 1 << ' ' << device(0, i) << ' ' << device(1, i) << ' ' << device(2, i) << ' '
            << device(3, i) << '\n';
    ti1 << "END_DATA\n";
    const std::filesystem::path base = VhTestFolder() / name;
    VhWriteTestFile(base.string() + ".ti1", ti1.str());
    const VhCommandResult run =
        VhRunCommand("fakeread " + drift + " " + VhQuoted(kLinearizationFunctionsFogra) + " " +
                     VhQuoted(base) + " 2>&1");
    EXPECT_EQ(run.status, 0) << run.output;
    VhObjectPtr<VhColorChart> chart(new VhColorChart, true);
    chart->ReadFile(VhFileSpec((base.string() + ".ti3").c_str()));
    return chart->GetData(VhColorTypeXYZ);
}

// The linearization of a press from its readings of the ramps.
VhTrafoRef Linearize(const VhMatrix& device, const VhMatrix& measured)
{
    VhVectorDataSet deviceSet{};
    VhVectorDataSet measuredSet{};
    VhInitVectorDataSetFromMatrix(&deviceSet, &device);
    VhInitVectorDataSetFromMatrix(&measuredSet, &measured);
    VhTrafoRef linearization = VhNewVhLinearizationRef();
    EXPECT_EQ(
        VhCalcLinearization(linearization, device.GetCols(), &deviceSet, &measuredSet, nullptr), 0);
    return linearization;
}

VhMatrix Apply(VhTrafoRef trafo, const VhMatrix& device)
{
    VhMatrix out(4, device.GetCols(), VhColorTypeCMYK);
    for (int32_t i = 0; i < device.GetCols(); ++i)
    {
        const double in[4] = {device(0, i), device(1, i), device(2, i), device(3, i)};
        double corrected[4] = {};
        EXPECT_EQ(VhDoTrafo(trafo, in, corrected), 0);
        for (int32_t c = 0; c < 4; ++c)
            out(c, i) = corrected[c];
    }
    return out;
}

struct LinearizationFunctionsDeltaE
{
    double mean = 0;
    double max = 0;
};

LinearizationFunctionsDeltaE Compare(const VhMatrix& xyz1, const VhMatrix& xyz2)
{
    VhDefaultColorTrafo toLab(VhColorTypeXYZ, VhColorTypeLab);
    const VhMatrix lab1 = toLab.ApplyMatrix(xyz1);
    const VhMatrix lab2 = toLab.ApplyMatrix(xyz2);
    VhColorDifference e2000(VhColorDifference::E2000);
    LinearizationFunctionsDeltaE result;
    for (int32_t i = 0; i < lab1.GetCols(); ++i)
    {
        const double d = e2000.Difference(lab1.GetColumn(i), lab2.GetColumn(i));
        result.mean += d / lab1.GetCols();
        result.max = std::max(result.max, d);
    }
    return result;
}

int32_t Empty(int32_t, double*, void*)
{
    return 1;
}
} // namespace

TEST(AmbriskLinearizationFunctionsTest, CurvesUndoAPressDrift)
{
    const VhMatrix ramps = Ramps();
    VhTrafoRef reference = Linearize(ramps, Print(ramps, "reference", ""));
    VhTrafoRef drifted = Linearize(ramps, Print(ramps, "drifted", kDrift));

    // The aim: the undrifted press through its own curves. Before: the drifted press through the
    // old curves; after: through the curves computed from its readings.
    const VhMatrix aim = Print(Apply(reference, ramps), "aim", "");
    const LinearizationFunctionsDeltaE before =
        Compare(Print(Apply(reference, ramps), "before", kDrift), aim);
    const LinearizationFunctionsDeltaE after =
        Compare(Print(Apply(drifted, ramps), "after", kDrift), aim);
    std::printf("drift %s: dE00 before mean %.2f max %.2f, after mean %.2f max %.2f\n", kDrift,
                before.mean, before.max, after.mean, after.max);
    EXPECT_GT(before.max, 5.0);
    EXPECT_LT(after.mean, before.mean / 4);
    EXPECT_LT(after.max, 2.0);
    VhFreeVhLinearizationRef(reference);
    VhFreeVhLinearizationRef(drifted);
}

TEST(AmbriskLinearizationFunctionsTest, ArgumentsAndFreshCurves)
{
    const VhMatrix ramps = Ramps();
    VhVectorDataSet set{};
    VhInitVectorDataSetFromMatrix(&set, &ramps);
    VhTrafoRef linearization = VhNewVhLinearizationRef();
    VhTrafoRef plain = VhNewVhTrafoRef();

    // A fresh linearization passes CMYK unchanged.
    const double cmyk[4] = {10, 20, 30, 40};
    double out[4] = {};
    ASSERT_EQ(VhDoTrafo(linearization, cmyk, out), 0);
    for (int32_t c = 0; c < 4; ++c)
        EXPECT_NEAR(out[c], cmyk[c], 1e-9);

    struct Row
    {
        const char* name;
        int32_t result;
    };
    VhVectorDataSet tooWide{static_cast<int32_t>(VhMultichannelColorType(37)), Empty, nullptr};
    const Row rows[] = {
        {"count 1", VhCalcLinearization(linearization, 1, &set, &set, nullptr)},
        {"no measured set", VhCalcLinearization(linearization, 81, &set, nullptr, nullptr)},
        {"plain transform", VhCalcGrayBalance(plain, 81, &set, &set)},
        {"plain transform, adjusted", VhAdjustGrayBalance(plain, 81, &set, &set)},
        {"reference count 1",
         VhCalcReferenceLinearization(linearization, 81, &set, &set, 1, &set, &set)},
        {"37 channels", VhCalcGrayBalance(linearization, 81, &tooWide, &set)},
        {"slope of a plain transform", VhLimitSlope(plain, 0.5, 2.0)}};
    const int32_t expected[] = {VhArgErr, VhArgErr,      VhArgErr, VhArgErr,
                                VhArgErr, VhDimMismatch, VhArgErr};
    for (size_t i = 0; i < std::size(rows); ++i)
    {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(rows[i].result, expected[i]);
    }
    ASSERT_EQ(VhDoTrafo(linearization, cmyk, out), 0);
    EXPECT_NEAR(out[0], cmyk[0], 1e-9);
    EXPECT_EQ(VhLimitSlope(linearization, 0.5, 2.0), 0);
    VhFreeVhTrafoRef(plain);
    VhFreeVhLinearizationRef(linearization);
}
