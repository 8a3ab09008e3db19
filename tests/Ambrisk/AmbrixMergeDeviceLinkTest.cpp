#include "AmbrixProfiler.h"

#include "../VhColor/VhTi3TestTools.h"
#include "VhColors.h"
#include "VhDeviceLinkTrafo.h"
#include "VhError.h"
#include "VhFileSpec.h"
#include "VhICCProfile.h"
#include "VhTestSupport.h"
#include "VhVectorDataSet.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <random>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// FOGRA29's patches with no fifth ink, then tints of an orange fifth ink alone on the paper
// (mixed in XYZ with a dot gain that lifts the middle tones).
void MergeLinkChart(VhMatrix& device, VhMatrix& lab)
{
    VhMatrix cmyk, fogra;
    ReadTi3("/usr/share/color/icc/FOGRA29L.ti3", cmyk, fogra);
    const int32_t patches = cmyk.GetCols();
    constexpr int32_t kTints = 10;
    device = VhMatrix(5, patches + kTints, VhNColorType(5));
    lab = VhMatrix(3, patches + kTints, VhColorTypeLab);
    int32_t paper = 0;
    for (int32_t j = 0; j < patches; ++j)
    {
        for (int32_t i = 0; i < 4; ++i)
            device(i, j) = cmyk(i, j);
        device(4, j) = 0.0;
        for (int32_t i = 0; i < 3; ++i)
            lab(i, j) = fogra(i, j);
        if (cmyk(0, j) + cmyk(1, j) + cmyk(2, j) + cmyk(3, j) == 0.0) paper = j;
    }
    VhVector paperLab(3, VhColorTypeLab, fogra(0, paper), fogra(1, paper), fogra(2, paper));
    VhVector paperXYZ, orangeXYZ;
    VhConvertColor(paperXYZ, VhColorTypeXYZ, paperLab);
    VhConvertColor(orangeXYZ, VhColorTypeXYZ, VhVector(3, VhColorTypeLab, 62.0, 48.0, 68.0));
    for (int32_t t = 1; t <= kTints; ++t)
    {
        const double tint = 10.0 * t;
        const double area = 1.0 - std::pow(1.0 - tint / 100.0, 1.3);
        const int32_t j = patches + t - 1;
        for (int32_t i = 0; i < 4; ++i)
            device(i, j) = 0.0;
        device(4, j) = tint;
        VhVector xyz(3, VhColorTypeXYZ, 0.0, 0.0, 0.0);
        for (int32_t i = 0; i < 3; ++i)
            xyz.GetRef(i) = (1.0 - area) * paperXYZ.GetValue(i) + area * orangeXYZ.GetValue(i);
        VhVector out;
        VhConvertColor(out, VhColorTypeLab, xyz);
        for (int32_t i = 0; i < 3; ++i)
            lab(i, j) = out.GetValue(i);
    }
}

// Records the settings of the merged link and stops before it is built.
class MergeLinkRecorder : public AmbrixProfiler
{
public:
    uint32_t flags = 0;
    uint32_t optimizeFlags = 0;
    int32_t metric = -1;
    int32_t type = -1;

protected:
    void ComputeDeviceLink(VhDeviceLinkTrafo& link, VhProgress*) override
    {
        flags = link.GetExceptionFlags();
        optimizeFlags = link.GetOptimizeExceptionFlags();
        metric = link.GetMetric();
        type = link.GetLinkType();
        VH_THROW_MSG(VhCancel, "recorded");
    }
};
} // namespace

TEST(AmbrixMergeDeviceLinkTest, SettingsFollowTheProfiles)
{
    struct MergeLinkRow
    {
        const char* name;
        const char* destination;
        const char* type;
        uint32_t flags;
        uint32_t optimizeFlags;
    };
    const MergeLinkRow rows[] = {
        {"same profile, ink saving", "fogra29_v2.icc", "8", 0x10f0, 0},
        {"same profile, keep separation", "fogra29_v2.icc", "", 0xb1f0, 0x82200},
        {"two profiles", "tr003_v2.icc", "1", 0, 0},
    };
    VhMatrix device, lab;
    MergeLinkChart(device, lab);
    VhVectorDataSet deviceSet{}, labSet{};
    VhInitVectorDataSetFromMatrix(&deviceSet, &device);
    VhInitVectorDataSetFromMatrix(&labSet, &lab);
    for (const MergeLinkRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        MergeLinkRecorder profiler;
        profiler.SetDCSData(device.GetCols(), &deviceSet);
        profiler.SetPCSData(lab.GetCols(), &labSet);
        profiler.SetOption("SrcProfile",
                           (fs::path(VH_LUT_PROFILES_DIR) / "fogra29_v2.icc").c_str());
        profiler.SetOption("DstProfile", (fs::path(VH_LUT_PROFILES_DIR) / row.destination).c_str());
        profiler.SetOption("DLType", row.type);
        profiler.SetOption("GridA2B0", "3");
        EXPECT_EQ(VhErrorCodeOf([&] { profiler.CalcMergeDeviceLink(nullptr); }), VhCancel);
        EXPECT_EQ(profiler.flags, row.flags);
        EXPECT_EQ(profiler.optimizeFlags, row.optimizeFlags);
        EXPECT_EQ(profiler.metric, 8);
    }
}

// With the fifth ink at 0 the merged link keeps the press's own colours. The link keeps the
// separation by searching three values whose black follows the source's share of black in its
// grey; a colour with C, M, Y or K at 0 lies on that surface and passes through unchanged, while
// other four-ink colours trade some CMY for black of the same colour.
TEST(AmbrixMergeDeviceLinkTest, FifthInkAtZeroPassesCMYKThrough)
{
    VhMatrix device, lab;
    MergeLinkChart(device, lab);
    VhVectorDataSet deviceSet{}, labSet{};
    VhInitVectorDataSetFromMatrix(&deviceSet, &device);
    VhInitVectorDataSetFromMatrix(&labSet, &lab);
    const fs::path press = fs::path(VH_LUT_PROFILES_DIR) / "fogra29_v2.icc";
    AmbrixProfiler profiler;
    profiler.SetDCSData(device.GetCols(), &deviceSet);
    profiler.SetPCSData(lab.GetCols(), &labSet);
    profiler.SetOption("ProfileType", "MergeDeviceLink");
    profiler.SetOption("SrcProfile", press.c_str());
    profiler.SetOption("DstProfile", press.c_str());
    profiler.SetOption("GridA2B0", "5");
    profiler.CalcProfileByType(nullptr);
    const VhICCHeader& header = profiler.GetProfile().GetHeader();
    EXPECT_EQ(header.deviceClass, VhFourCC("link"));
    EXPECT_EQ(header.colorSpace, VhFourCC("5CLR"));
    EXPECT_EQ(header.pcs, VhFourCC("CMYK"));

    const fs::path file = VhTestFolder() / "merge.icc";
    profiler.GetProfile().WriteFile(VhFileSpec(file.c_str()), VhICCWriteVersion2, true);
    cmsHPROFILE link = cmsOpenProfileFromFile(file.c_str(), "r");
    ASSERT_NE(link, nullptr);
    cmsHTRANSFORM run = cmsCreateTransform(
        link, COLORSPACE_SH(PT_MCH5) | CHANNELS_SH(5) | BYTES_SH(0) | FLOAT_SH(1), nullptr,
        TYPE_CMYK_DBL, 0, cmsFLAGS_NOCACHE);
    ASSERT_NE(run, nullptr);
    std::mt19937 random(5);
    std::uniform_real_distribution<double> percent(0.0, 100.0);
    std::vector<std::array<double, 5>> inputs(500);
    for (auto& in : inputs)
        in = {percent(random), percent(random), percent(random), percent(random), 0.0};
    // Colours on the search's surface, one ink left out in turn, below the press's total ink.
    constexpr size_t kMergeSurfaceColours = 200;
    std::uniform_real_distribution<double> belowLimit(0.0, 90.0);
    for (size_t i = 0; i < kMergeSurfaceColours; ++i)
    {
        std::array<double, 5> in = {belowLimit(random), belowLimit(random), belowLimit(random),
                                    belowLimit(random), 0.0};
        in[i % 4] = 0.0;
        inputs.push_back(in);
    }
    const size_t randomColours = inputs.size() - kMergeSurfaceColours;
    std::vector<std::array<double, 4>> outputs(inputs.size());
    cmsDoTransform(run, inputs.data(), outputs.data(), cmsUInt32Number(inputs.size()));
    cmsDeleteTransform(run);
    cmsCloseProfile(link);

    cmsHPROFILE pressProfile = cmsOpenProfileFromFile(press.c_str(), "r");
    cmsHPROFILE labProfile = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM toLab = cmsCreateTransform(pressProfile, TYPE_CMYK_DBL, labProfile, TYPE_Lab_DBL,
                                             INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
    ASSERT_NE(toLab, nullptr);
    std::vector<std::array<double, 4>> cmyk(inputs.size());
    for (size_t i = 0; i < inputs.size(); ++i)
        std::copy_n(inputs[i].begin(), 4, cmyk[i].begin());
    std::vector<cmsCIELab> before(inputs.size()), after(inputs.size());
    cmsDoTransform(toLab, cmyk.data(), before.data(), cmsUInt32Number(inputs.size()));
    cmsDoTransform(toLab, outputs.data(), after.data(), cmsUInt32Number(inputs.size()));
    cmsDeleteTransform(toLab);
    cmsCloseProfile(labProfile);
    cmsCloseProfile(pressProfile);
    double inkSum = 0.0, inkWorst = 0.0, colourSum = 0.0, surfaceSum = 0.0, surfaceWorst = 0.0;
    for (size_t i = 0; i < inputs.size(); ++i)
    {
        const bool surface = i >= randomColours;
        for (size_t c = 0; c < 4; ++c)
        {
            const double d = std::abs(outputs[i][c] - inputs[i][c]);
            (surface ? surfaceSum : inkSum) += d;
            double& worst = surface ? surfaceWorst : inkWorst;
            worst = std::max(worst, d);
        }
        if (!surface) colourSum += cmsCIE2000DeltaE(&before[i], &after[i], 1, 1, 1);
    }
    const double n = double(randomColours);
    const double surfaceCount = double(kMergeSurfaceColours);
    std::printf("Merged link with the fifth ink at 0: ink mean %.3f %%, max %.3f %%; mean dE00 "
                "%.3f; with one ink at 0: ink mean %.3f %%, max %.3f %%\n",
                inkSum / (4.0 * n), inkWorst, colourSum / n, surfaceSum / (4.0 * surfaceCount),
                surfaceWorst);
    EXPECT_LE(colourSum / n, 1.0);
    EXPECT_LE(inkSum / (4.0 * n), 2.5);
    EXPECT_LE(surfaceSum / (4.0 * surfaceCount), 0.2);
    EXPECT_LE(surfaceWorst, 1.0);
}
