/*
 * Checks that MeasCoRescale turns a measured chart into another set of patches, keeping the
 * measured Lab where a patch exists and predicting the rest. The target reaches the tool in one of
 * three ways: chosen by Auto from colour type and patch count, by a name or path in RescaleFile,
 * or as chart text in RescaleData. Predictions are compared with LittleCMS reading a FOGRA29
 * profile, an independent route to the same printing condition. A target of another colour type
 * raises an error, while a target that cannot be found returns the set unchanged.
 */
#include "MeasCoTools.h"

#include "VhColors.h"
#include "VhError.h"
#include "VhPredefinedColorCharts.h"
#include "VhStatistics.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
const char* const kRescaleFogra29 = "/usr/share/color/icc/FOGRA29L.ti3";

VhColorChart RescaleFogra29()
{
    return VhColorChart(VhFileSpec(VhString(kRescaleFogra29)));
}

VhMatrix RescalePredefined(int32_t id)
{
    VhMatrix chart;
    VhMakePredefinedChart(chart, id, nullptr);
    return chart;
}

// A set of n patches of a type, every patch another colour.
VhColorChart RescaleSet(VhColorType type, int32_t n)
{
    const int32_t channels = VhColorTypeChannels(type);
    VhMatrix device(channels, n, type), lab(3, n, VhColorTypeLab);
    for (int32_t i = 0; i < n; ++i)
    {
        // The factor c + 3 makes the channels step at different speeds: for i = 40, channel 0
        // gives 120 % 97 = 23 and channel 1 gives 160 % 97 = 63, both then multiplied by 1/97 of
        // the type's scale.
        for (int32_t c = 0; c < channels; ++c)
            device(c, i) = (i * (c + 3) % 97) * (VhColorTypeScale(type) / 97.0);
        lab(0, i) = 90.0 - 0.05 * i;
    }
    return VhColorChart(device, lab, nullptr);
}

// The Lab of CMYK colours through the profile, absolute colorimetric, by LittleCMS.
VhMatrix RescaleLittleCMSLab(const std::string& profilePath, const VhMatrix& cmyk)
{
    cmsHPROFILE profile = cmsOpenProfileFromFile(profilePath.c_str(), "r");
    // ASSERT cannot be used in a function that returns a value, so a failed open is only recorded
    // here. The matrix already has one column per input colour, so the caller can still index it
    // afterwards.
    EXPECT_NE(profile, nullptr) << profilePath;
    VhMatrix lab(3, cmyk.GetCols(), VhColorTypeLab);
    if (!profile) return lab;
    cmsHPROFILE labProfile = cmsCreateLab4Profile(nullptr);
    // The double formats take ink in percent and give Lab in its usual units, so neither side
    // needs scaling. The absolute intent keeps the paper colour in the result, as measured Lab
    // values do.
    cmsHTRANSFORM transform = cmsCreateTransform(profile, TYPE_CMYK_DBL, labProfile, TYPE_Lab_DBL,
                                                 INTENT_ABSOLUTE_COLORIMETRIC, 0);
    for (int32_t i = 0; i < cmyk.GetCols(); ++i)
    {
        const double in[4] = {cmyk(0, i), cmyk(1, i), cmyk(2, i), cmyk(3, i)};
        cmsCIELab out;
        cmsDoTransform(transform, in, &out, 1);
        lab(0, i) = out.L;
        lab(1, i) = out.a;
        lab(2, i) = out.b;
    }
    cmsDeleteTransform(transform);
    cmsCloseProfile(labProfile);
    cmsCloseProfile(profile);
    return lab;
}
} // namespace

TEST(MeasCoRescaleTest, AutoPicksTheChartBySize)
{
    struct RescaleAutoRow
    {
        const char* name;
        VhColorType type;
        int32_t patches;
        int32_t chart;
    };
    // The rows sit on both sides of the size limits. CMYK needs more than 1000 patches and goes to
    // the large chart above 2000, with 1485 singled out for ECI 2002; RGB needs more than 100 and
    // is large at 1001. A chart of -1 means that no target is chosen.
    const std::vector<RescaleAutoRow> rows = {
        {"ECI 2002", VhColorTypeCMYK, 1485, VhChartECI2002},
        {"IT8.7-4", VhColorTypeCMYK, 1617, VhChartIT874},
        {"just over 1000", VhColorTypeCMYK, 1001, VhChartIT874},
        {"2000", VhColorTypeCMYK, 2000, VhChartIT874},
        {"large CMYK", VhColorTypeCMYK, 2001, VhChartCMYKLarge},
        {"RGB 756", VhColorTypeRGB, 288, VhChartRGB756},
        {"RGB 101", VhColorTypeRGB, 101, VhChartRGB756},
        {"large RGB", VhColorTypeRGB, 1001, VhChartRGBLarge},
        {"small CMYK", VhColorTypeCMYK, 900, -1},
        {"1000 CMYK", VhColorTypeCMYK, 1000, -1},
        {"small RGB", VhColorTypeRGB, 100, -1}};
    for (const RescaleAutoRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        MeasCoRescale tool;
        tool.SetOption("RescaleFile", "Auto");
        const VhColorChart set = RescaleSet(row.type, row.patches);
        // A set is accepted exactly when Auto finds a chart for it, so CheckData and FindTarget
        // have to apply the same limits.
        EXPECT_EQ(tool.CheckData(set), row.chart >= 0);
        VhMatrix target;
        // Starts at a value other than the expected 0, which proves that FindTarget writes it even
        // when it finds no chart.
        int32_t rowLength = -1;
        tool.FindTarget(set.GetData(VhColorClassDevice), target, rowLength);
        EXPECT_EQ(rowLength, 0);
        if (row.chart < 0)
            EXPECT_EQ(target.GetCols(), 0);
        else
            EXPECT_TRUE(VhMatricesEqual(target, RescalePredefined(row.chart)));
    }
    // Run on a set too small for Auto has to hand the patches through instead of failing or
    // emptying the chart.
    MeasCoRescale tool;
    tool.SetOption("RescaleFile", "Auto");
    MeasCoData list;
    list.Add(RescaleSet(VhColorTypeCMYK, 900), false);
    const MeasCoData unchanged = tool.Run(list, nullptr);
    EXPECT_TRUE(VhMatricesEqual(unchanged.GetChartAt(0).GetData(VhColorClassDevice),
                                list.GetChartAt(0).GetData(VhColorClassDevice)));
}

TEST(MeasCoRescaleTest, ASubsetIsPickedWithoutAModel)
{
    const VhColorChart fogra = RescaleFogra29();
    const VhMatrix device = fogra.GetData(VhColorClassDevice);
    const VhMatrix lab = fogra.GetData(VhColorClassCIE);
    MeasCoRescale tool;
    // The name is in lower case here and in mixed case in the lookup below; both must lead to the
    // same chart.
    tool.SetOption("RescaleFile", "mediawedge-v3");
    const VhColorChart result = tool.Process(fogra, nullptr, nullptr);
    const VhMatrix wedge = RescalePredefined(VhFindPredefinedChart("MediaWedge-V3"));
    // With an empty wedge the loop below would compare nothing and the test would pass without
    // checking a patch.
    ASSERT_GT(wedge.GetCols(), 0);
    const VhMatrix outDevice = result.GetData(VhColorClassDevice);
    const VhMatrix outLab = result.GetData(VhColorClassCIE);
    ASSERT_EQ(outLab.GetCols(), wedge.GetCols());
    EXPECT_TRUE(VhMatricesEqual(outDevice, wedge));
    for (int32_t i = 0; i < wedge.GetCols(); ++i)
    {
        // The wedge patches are looked up in the source chart, and the output Lab must equal the
        // Lab of the nearest one to 1e-9. A value from a fitted model would differ by far more, so
        // this shows that the measurement itself was copied.
        const int32_t source = VhFindNearestColumn(device, wedge.GetColumn(i), nullptr);
        EXPECT_LT(outLab.GetColumn(i).Distance(lab.GetColumn(source)), 1e-9) << i;
    }
    EXPECT_EQ(result.GetFileSpec().GetFileName(), VhString("FOGRA29L-Rescaled.txt"));
    // SAMPLE_ID counts the new patches.
    EXPECT_EQ(result.GetSampleString(0, wedge.GetCols() - 1, ""),
              VhString::Format("%d", wedge.GetCols()));
    // The index one past the last patch yields the default that was passed in, so no sample
    // strings of the longer source chart are left behind.
    EXPECT_TRUE(result.GetSampleString(0, wedge.GetCols(), "").IsEmpty());
}

TEST(MeasCoRescaleTest, PredictsTheMissingPatchesLikeAProfile)
{
    const VhColorChart fogra = RescaleFogra29();
    const VhMatrix device = fogra.GetData(VhColorClassDevice);
    MeasCoRescale tool;
    tool.SetOption("RescaleFile", "IT8.7-4");
    const VhColorChart result = tool.Process(fogra, nullptr, nullptr);
    const VhMatrix it8 = RescalePredefined(VhChartIT874);
    const VhMatrix outLab = result.GetData(VhColorClassCIE);
    ASSERT_EQ(outLab.GetCols(), it8.GetCols());
    EXPECT_TRUE(VhMatricesEqual(result.GetData(VhColorClassDevice), it8));
    VhMatrix missing(4, 0, VhColorTypeCMYK), predicted(3, 0, VhColorTypeLab);
    std::vector<int32_t> columns;
    for (int32_t i = 0; i < it8.GetCols(); ++i)
    {
        // A patch counts as missing when its nearest measured device colour is more than 0.2 away.
        // Only those patches are compared with the profile, since the others would add measured
        // values to the error statistics of the prediction.
        double distance = 0.0;
        VhFindNearestColumn(device, it8.GetColumn(i), &distance);
        if (distance > 0.2) columns.push_back(i);
    }
    // Pins the number of predicted patches, so a change in either chart or in the distance limit
    // shows up here before it shifts the averages below.
    EXPECT_EQ(columns.size(), 131u);
    missing.Resize(4, static_cast<int32_t>(columns.size()));
    for (size_t k = 0; k < columns.size(); ++k)
        missing.SetColumn(static_cast<int32_t>(k), it8.GetColumn(columns[k]));
    const VhMatrix oracle =
        RescaleLittleCMSLab(std::string(VH_LUT_PROFILES_DIR) + "/fogra29_v2.icc", missing);
    double sum = 0.0, largest = 0.0;
    for (size_t k = 0; k < columns.size(); ++k)
    {
        // Column k of the oracle belongs to column columns[k] of the result: the oracle holds the
        // missing patches alone, the result the whole chart.
        const VhVector ours = outLab.GetColumn(columns[k]);
        const cmsCIELab a = {ours[0], ours[1], ours[2]};
        const cmsCIELab b = {oracle(0, static_cast<int32_t>(k)), oracle(1, static_cast<int32_t>(k)),
                             oracle(2, static_cast<int32_t>(k))};
        const double d = cmsCIE2000DeltaE(&a, &b, 1.0, 1.0, 1.0);
        sum += d;
        largest = std::max(largest, d);
    }
    const double mean = sum / static_cast<double>(columns.size());
    std::printf("IT8.7-4 from FOGRA29L against colprof's FOGRA29: %zu patches predicted, "
                "dE00 mean %.3f max %.3f\n",
                columns.size(), mean, largest);
    // The prediction comes from the measurements and the oracle from a profile's tables, so they
    // agree closely but not exactly. The mean limit catches a general drift, the maximum a single
    // bad patch.
    EXPECT_LT(mean, 1.0);
    EXPECT_LT(largest, 3.0);
}

TEST(MeasCoRescaleTest, AnotherColourTypeIsRefused)
{
    const VhColorChart fogra = RescaleFogra29();
    MeasCoRescale tool;
    VhMatrix lab(3, 2, VhColorTypeLab);
    lab.Fill(50.0);
    // The target is handed over as text, with two Lab colours standing where the device values
    // belong. Their three rows cannot be matched with the four inks of the source.
    tool.SetOption("RescaleData", VhColorChart(lab, VhMatrix(), nullptr).WriteToString());
    const VhError error = VhErrorOf([&] { tool.Process(fogra, nullptr, nullptr); });
    EXPECT_EQ(error.GetCode(), VhDimMismatch);
    // rfind with position 0 tests for a prefix, so the rest of the message may vary.
    EXPECT_EQ(std::string(error.GetText()).rfind("Rescale Error: %FROM%=", 0), 0u)
        << error.GetText();
    // A target that cannot be found leaves the set as it was.
    MeasCoRescale missing;
    missing.SetOption("RescaleFile", "/no/such/chart.txt");
    const VhColorChart same = missing.Process(fogra, nullptr, nullptr);
    EXPECT_TRUE(VhMatricesEqual(same.GetData(VhColorClassCIE), fogra.GetData(VhColorClassCIE)));
}
