/*
 * Feeds Lab or CMYK values into the profiler, runs its named-colour or test-chart calculation, and
 * checks the profile it leaves behind. Each result is written to an ICC file and read back through
 * LittleCMS, so the encoding in the file is tested along with the numbers. Data and options have
 * to be set before the calculation, and the profile is written after it. Expected values come from
 * a LittleCMS transform, from the input itself, or from the strip arrangement applied to an
 * unordered chart.
 */
#include "AmbrixProfiler.h"

#include "VhColors.h"
#include "VhError.h"
#include "VhFileSpec.h"
#include "VhGenerateStrips.h"
#include "VhICCProfile.h"
#include "VhTestSupport.h"
#include "VhVectorDataSet.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
const fs::path kNamedFogra = fs::path(VH_LUT_PROFILES_DIR) / "fogra29_v2.icc";

// The vectors run in parallel: index i is the same named colour in each. They stay empty when the
// file cannot be opened or has no named-colour tag, so a test checks the size before it indexes
// them.
struct NamedColorsRead
{
    std::vector<std::array<double, 4>> device;
    std::vector<cmsCIELab> lab;
    std::vector<std::string> names;
};

// The named colours as LittleCMS reads them: colorants in percent, PCS as Lab.
NamedColorsRead NamedColorsOfProfile(AmbrixProfiler& profiler, const char* name)
{
    const fs::path file = VhTestFolder() / name;
    profiler.GetProfile().WriteFile(VhFileSpec(file.c_str()), 0, true);
    NamedColorsRead read;
    cmsHPROFILE profile = cmsOpenProfileFromFile(file.c_str(), "r");
    if (!profile) return read;
    EXPECT_EQ(cmsGetDeviceClass(profile), cmsSigNamedColorClass);
    // The list belongs to the open profile. It must not be freed here, and it is gone once
    // cmsCloseProfile runs.
    const auto* list = static_cast<cmsNAMEDCOLORLIST*>(cmsReadTag(profile, cmsSigNamedColor2Tag));
    const cmsUInt32Number count = list ? cmsNamedColorCount(list) : 0;
    const bool xyz = cmsGetPCS(profile) == cmsSigXYZData;
    for (cmsUInt32Number i = 0; i < count; ++i)
    {
        char text[cmsMAX_PATH] = {};
        // LittleCMS may write as many colorants as the list has, so the buffer has the library's
        // maximum size although four channels are used.
        cmsUInt16Number pcs[3] = {}, colorant[cmsMAXCHANNELS] = {};
        cmsNamedColorInfo(list, i, text, nullptr, nullptr, pcs, colorant);
        read.names.push_back(text);
        // Full scale is 65535, so a stored 39321 becomes 60.0 percent.
        std::array<double, 4> device{};
        for (int c = 0; c < 4; ++c)
            device[size_t(c)] = colorant[c] * 100.0 / 65535.0;
        read.device.push_back(device);
        cmsCIELab lab{};
        // The decoder has to match the file. Version 2 stores L* 100 as 0xFF00 and version 4 as
        // 0xFFFF, so an L* of 60 written the old way would read as about 59.77 with the new
        // decoder, far outside the 0.01 tolerance used below.
        if (xyz)
        {
            cmsCIEXYZ color{};
            cmsXYZEncoded2Float(&color, pcs);
            cmsXYZ2Lab(cmsD50_XYZ(), &lab, &color);
        }
        else if (cmsGetEncodedICCversion(profile) < 0x4000000)
            cmsLabEncoded2FloatV2(&lab, pcs);
        else
            cmsLabEncoded2Float(&lab, pcs);
        read.lab.push_back(lab);
    }
    cmsCloseProfile(profile);
    return read;
}

// A null matrix leaves that side of the data unset, which is how a test supplies measured or
// device values alone. The callers declare their matrix before the profiler, so it outlives the
// profiler that was given its data.
void NamedColorsSetData(AmbrixProfiler& profiler, const VhMatrix* device, const VhMatrix* measured)
{
    VhVectorDataSet set{};
    if (device)
    {
        VhInitVectorDataSetFromMatrix(&set, device);
        profiler.SetDCSData(device->GetCols(), &set);
    }
    if (measured)
    {
        VhInitVectorDataSetFromMatrix(&set, measured);
        profiler.SetPCSData(measured->GetCols(), &set);
    }
}

VhMatrix NamedColorsLab()
{
    // Colours are columns and L*, a*, b* are rows, so the table is transposed on the way in:
    // lab(2, 0) is -30.
    VhMatrix lab(3, 4, VhColorTypeLab);
    const double colors[4][3] = {{60, 20, -30}, {45, 50, 30}, {80, -10, 60}, {30, 5, 5}};
    for (int32_t j = 0; j < 4; ++j)
        for (int32_t i = 0; i < 3; ++i)
            lab(i, j) = colors[j][i];
    return lab;
}
} // namespace

TEST(AmbrixNamedColorsTest, DeviceValuesOfMeasuredColoursFollowTheReferenceProfile)
{
    const VhMatrix lab = NamedColorsLab();
    AmbrixProfiler profiler;
    NamedColorsSetData(profiler, nullptr, &lab);
    profiler.SetOption("ProfileType", "NamedColors");
    profiler.SetOption("RefProfile", kNamedFogra.c_str());
    profiler.SetOption("CalculateDCSMode", "1");
    profiler.CalcProfileByType(nullptr);
    const NamedColorsRead read = NamedColorsOfProfile(profiler, "mode1.icc");
    ASSERT_EQ(read.device.size(), 4u);
    EXPECT_EQ(profiler.GetDeviceValues().GetCols(), 4);

    // LittleCMS's absolute colorimetric Lab to CMYK of the same profile.
    cmsHPROFILE labProfile = cmsCreateLab4Profile(nullptr);
    cmsHPROFILE fogra = cmsOpenProfileFromFile(kNamedFogra.c_str(), "r");
    // TYPE_CMYK_DBL counts ink from 0 to 100, the same unit as the values read from the profile,
    // so the two compare directly.
    cmsHTRANSFORM toDevice = cmsCreateTransform(labProfile, TYPE_Lab_DBL, fogra, TYPE_CMYK_DBL,
                                                INTENT_ABSOLUTE_COLORIMETRIC, 0);
    ASSERT_NE(toDevice, nullptr);
    for (int32_t j = 0; j < 4; ++j)
    {
        SCOPED_TRACE(j);
        const cmsCIELab in = {lab(0, j), lab(1, j), lab(2, j)};
        double cmyk[4] = {};
        cmsDoTransform(toDevice, &in, cmyk, 1);
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(read.device[size_t(j)][size_t(c)], cmyk[c], 0.1) << c;
        // The measured colour itself must remain the entry's PCS value; the reference profile
        // supplies the ink alone.
        EXPECT_NEAR(read.lab[size_t(j)].L, in.L, 0.01);
    }
    cmsDeleteTransform(toDevice);
    cmsCloseProfile(fogra);
    cmsCloseProfile(labProfile);
}

TEST(AmbrixNamedColorsTest, MeasuredColoursAloneGiveNoDeviceValuesInModeZero)
{
    const VhMatrix lab = NamedColorsLab();
    AmbrixProfiler profiler;
    NamedColorsSetData(profiler, nullptr, &lab);
    profiler.SetOption("RefProfile", kNamedFogra.c_str());
    // CalculateDCSMode is left unset here. Even with a reference profile given, no ink values are
    // derived, yet the four measured colours still reach the profile.
    profiler.CalcNamedColors(nullptr);
    EXPECT_EQ(profiler.GetDeviceValues().GetCols(), 0);
    const NamedColorsRead read = NamedColorsOfProfile(profiler, "mode0.icc");
    ASSERT_EQ(read.lab.size(), 4u);
    for (int32_t j = 0; j < 4; ++j)
        EXPECT_NEAR(read.lab[size_t(j)].b, lab(2, j), 0.01) << j;
}

TEST(AmbrixNamedColorsTest, ModeOutsideZeroToTwoIsAnArgumentError)
{
    const VhMatrix lab = NamedColorsLab();
    // The values next to the accepted range on either side. Each gets a fresh profiler, so the tag
    // count below belongs to that one failed call.
    for (const char* mode : {"-1", "3"})
    {
        SCOPED_TRACE(mode);
        AmbrixProfiler profiler;
        NamedColorsSetData(profiler, nullptr, &lab);
        profiler.SetOption("CalculateDCSMode", mode);
        EXPECT_EQ(VhErrorCodeOf([&] { profiler.CalcNamedColors(nullptr); }), VhArgErr);
        EXPECT_EQ(profiler.GetProfile().GetTagCount(), 0);
    }
}

TEST(AmbrixNamedColorsTest, DeviceValuesAloneGetTheReferenceColours)
{
    // Column 0 is the cyan solid, column 1 is 60 percent magenta with 20 percent black.
    VhMatrix cmyk(4, 2, VhColorTypeCMYK);
    cmyk(0, 0) = 100.0;
    cmyk(1, 1) = 60.0;
    cmyk(3, 1) = 20.0;
    AmbrixProfiler profiler;
    NamedColorsSetData(profiler, &cmyk, nullptr);
    profiler.SetOption("RefProfile", kNamedFogra.c_str());
    profiler.CalcNamedColors(nullptr);
    ASSERT_EQ(profiler.GetMeasuredValues().GetCols(), 2);
    const NamedColorsRead read = NamedColorsOfProfile(profiler, "device.icc");
    ASSERT_EQ(read.lab.size(), 2u);
    // FOGRA29's cyan solid: a* strongly negative, b* negative.
    EXPECT_LT(read.lab[0].a, -20.0);
    EXPECT_LT(read.lab[0].b, -30.0);
    // The ink given must survive the round trip. One 16-bit step is about 0.0015 percent, well
    // inside the tolerance.
    EXPECT_NEAR(read.device[1][1], 60.0, 0.01);
}

TEST(AmbrixNamedColorsTest, TestchartStaysWithinPatchCountsAndInkTotal)
{
    struct TestchartRow
    {
        const char* order;
        const char* stripLength;
    };
    const TestchartRow rows[] = {{"", ""}, {"random", ""}, {"Strips", "15"}};
    // Filled by the first row and then used as the baseline, so the row without an order has to
    // stay first in the table.
    std::vector<std::array<double, 4>> plain;
    for (const TestchartRow& row : rows)
    {
        SCOPED_TRACE(row.order);
        AmbrixProfiler profiler;
        profiler.SetOption("ProfileType", "TestchartColors");
        profiler.SetOption("MinPatchCount", "100");
        profiler.SetOption("MaxPatchCount", "200");
        profiler.SetOption("InkTotal", "300");
        profiler.SetOption("Order", row.order);
        profiler.SetOption("StripLength", row.stripLength);
        profiler.CalcProfileByType(nullptr);
        const NamedColorsRead read = NamedColorsOfProfile(profiler, "chart.icc");
        EXPECT_GE(read.device.size(), 100u);
        EXPECT_LE(read.device.size(), 200u);
        // Half a percent above the InkTotal option leaves room for rounding in four channels.
        for (const auto& patch : read.device)
            EXPECT_LE(patch[0] + patch[1] + patch[2] + patch[3], 300.5);
        if (plain.empty())
        {
            plain = read.device;
            continue;
        }
        ASSERT_EQ(read.device.size(), plain.size());
        EXPECT_NE(read.device, plain);
        // Ordering may move patches but not alter, drop or repeat them. Sorted copies can be
        // compared exactly because equal 16-bit codes decode to equal doubles.
        auto sorted = read.device, sortedPlain = plain;
        std::sort(sorted.begin(), sorted.end());
        std::sort(sortedPlain.begin(), sortedPlain.end());
        EXPECT_EQ(sorted, sortedPlain);
        if (std::string(row.order) != "Strips") continue;
        VhMatrix chart(4, int32_t(plain.size()), VhColorTypeCMYK);
        for (int32_t j = 0; j < chart.GetCols(); ++j)
            for (int32_t i = 0; i < 4; ++i)
                chart(i, j) = plain[size_t(j)][size_t(i)];
        // Must equal the StripLength of the "Strips" row, otherwise the expected arrangement is a
        // different one.
        int32_t rowLength = 15;
        VhMatrix strips;
        VhArrangeChart(strips, chart, &rowLength, VhArrangeStrips);
        // Both sides are permutations of the same decoded numbers, hence the tiny tolerance.
        for (int32_t j = 0; j < strips.GetCols(); ++j)
            for (int32_t i = 0; i < 4; ++i)
                EXPECT_NEAR(read.device[size_t(j)][size_t(i)], strips(i, j), 1e-9) << j;
    }
}
