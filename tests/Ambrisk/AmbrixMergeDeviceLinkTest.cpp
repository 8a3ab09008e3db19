/*
 * Builds synthetic charts that extend a CMYK press or an RGB display with tints of one extra
 * orange ink, hands them to the profiler, and checks the merged device link it makes. The chart
 * builders return device values and Lab values column by column, so column j of one matrix belongs
 * to column j of the other, with the orange tints last and the solid in the final column. One test
 * stops the profiler just before the link is computed and compares the settings it chose. The
 * other two let it finish, write the profile to disk and run colours through it with LittleCMS, so
 * the link is judged by a second colour engine.
 */
#include "AmbrixProfiler.h"

#include "../VhColor/VhTi3TestTools.h"
#include "VhColors.h"
#include "VhDeviceLinkTrafo.h"
#include "VhError.h"
#include "VhFileSpec.h"
#include "VhICCProfile.h"
#include "VhSubstractiveInkTrafo.h"
#include "VhTestSupport.h"
#include "VhVectorDataSet.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <random>
#include <vector>

namespace fs = std::filesystem;

namespace
{
constexpr const char* kMergeSRGB = "/usr/share/color/icc/ghostscript/srgb.icc";

// FOGRA29's patches with no fifth ink, then tints of an orange fifth ink alone on the paper,
// printed by the process-ink mixing model with that ink added on FOGRA29's paper (its tone-value
// increase lifts the middle tones).
void MergeLinkChart(VhMatrix& device, VhMatrix& lab)
{
    VhMatrix cmyk, fogra;
    ReadTi3("/usr/share/color/icc/FOGRA29L.ti3", cmyk, fogra);
    const int32_t patches = cmyk.GetCols();
    constexpr int32_t kMergeOrangeTints = 10;
    // The tints are appended after the measured patches: with n patches, columns 0 to n-1 hold the
    // FOGRA29 data and n to n+9 the orange.
    device = VhMatrix(5, patches + kMergeOrangeTints, VhNColorType(5));
    lab = VhMatrix(3, patches + kMergeOrangeTints, VhColorTypeLab);
    int32_t paper = 0;
    for (int32_t j = 0; j < patches; ++j)
    {
        for (int32_t i = 0; i < 4; ++i)
            device(i, j) = cmyk(i, j);
        device(4, j) = 0.0;
        for (int32_t i = 0; i < 3; ++i)
            lab(i, j) = fogra(i, j);
        // The paper is the patch whose four inks are all exactly zero. If several are, the last
        // one wins; if none is, column 0 is used.
        if (cmyk(0, j) + cmyk(1, j) + cmyk(2, j) + cmyk(3, j) == 0.0) paper = j;
    }
    VhCMYKInkModelTrafo press;
    press.SetPaper(VhVector(3, VhColorTypeLab, fogra(0, paper), fogra(1, paper), fogra(2, paper)));
    const int32_t orange = press.AddInk(VhVector(3, VhColorTypeLab, 62.0, 48.0, 68.0));
    // AddInk returns the index of the new ink, which the tone model is then set on. The device
    // columns built below carry that ink in row 4, after the four process inks.
    press.SetToneModel(orange, VhInkCurveAuto, 0.15);
    for (int32_t t = 1; t <= kMergeOrangeTints; ++t)
    {
        // t = 1 fills the first free column with 10 % orange and t = 10 the last with 100 %. The
        // tests count on the solid being the last column.
        const int32_t j = patches + t - 1;
        for (int32_t i = 0; i < 4; ++i)
            device(i, j) = 0.0;
        device(4, j) = 10.0 * t;
        VhVector printed;
        // The model's result is converted to Lab whatever colour type it comes in, since the
        // chart's second matrix is Lab.
        VhConvertColor(printed, VhColorTypeLab, press.Apply(device.GetColumn(j)));
        for (int32_t i = 0; i < 3; ++i)
            lab(i, j) = printed.GetValue(i);
    }
}

// An RGB-led chart of the sRGB display plus a fourth orange ink: the 5^3 grid of RGB values
// measured through LittleCMS with no orange, then orange tints on white printed by the
// process-ink mixing model on the display's white.
void MergeLinkRGBChart(VhMatrix& device, VhMatrix& lab)
{
    constexpr int32_t kMergeRGBSteps = 5;
    constexpr int32_t kMergeRGBTints = 10;
    // 125 grid colours, so the tints take columns 125 to 134.
    constexpr int32_t grid = kMergeRGBSteps * kMergeRGBSteps * kMergeRGBSteps;
    device = VhMatrix(4, grid + kMergeRGBTints, VhNColorType(4));
    lab = VhMatrix(3, grid + kMergeRGBTints, VhColorTypeLab);
    cmsHPROFILE display = cmsOpenProfileFromFile(kMergeSRGB, "r");
    cmsHPROFILE labProfile = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM toLab = cmsCreateTransform(display, TYPE_RGB_DBL, labProfile, TYPE_Lab_DBL,
                                             INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
    for (int32_t j = 0; j < grid + kMergeRGBTints; ++j)
    {
        const bool tint = j >= grid;
        // The column number is read as three base-5 digits, blue changing fastest: j = 37 gives
        // steps 1, 2, 2 and so RGB 25, 50, 50. Tint columns ignore these digits.
        const int32_t steps[3] = {j / 25, j / 5 % 5, j % 5};
        for (int32_t i = 0; i < 3; ++i)
            device(i, j) = tint ? 100.0 : 25.0 * steps[i];
        // Column 125 gets 10 % orange and column 134 gets 100 %, all on full RGB, which is the
        // display's white.
        device(3, j) = tint ? 10.0 * (j - grid + 1) : 0.0;
        // The chart holds percentages, but LittleCMS takes RGB doubles from 0 to 1.
        const double rgb[3] = {device(0, j) / 100.0, device(1, j) / 100.0, device(2, j) / 100.0};
        cmsCIELab measured;
        // Tint columns are measured here too, which gives them the plain white; the loop at the
        // end replaces those values with the printed tint.
        cmsDoTransform(toLab, rgb, &measured, 1);
        lab(0, j) = measured.L;
        lab(1, j) = measured.a;
        lab(2, j) = measured.b;
    }
    cmsDeleteTransform(toLab);
    cmsCloseProfile(labProfile);
    cmsCloseProfile(display);
    VhCMYKInkModelTrafo display4;
    // Column grid - 1 has steps 4, 4, 4, which is RGB 100, 100, 100, so the display's white stands
    // in for the paper. It must be measured before the model is set up.
    display4.SetPaper(
        VhVector(3, VhColorTypeLab, lab(0, grid - 1), lab(1, grid - 1), lab(2, grid - 1)));
    const int32_t orange = display4.AddInk(VhVector(3, VhColorTypeLab, 62.0, 48.0, 68.0));
    display4.SetToneModel(orange, VhInkCurveAuto, 0.15);
    for (int32_t j = grid; j < grid + kMergeRGBTints; ++j)
    {
        VhVector amounts(5, VhDeviceColorType(5));
        // Orange is channel 3 of the chart but channel 4 of the mixing model, whose four process
        // inks come first.
        amounts.GetRef(4) = device(3, j);
        VhVector printed;
        VhConvertColor(printed, VhColorTypeLab, display4.Apply(amounts));
        for (int32_t i = 0; i < 3; ++i)
            lab(i, j) = printed.GetValue(i);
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
    bool keepBlack = false;

protected:
    void ComputeDeviceLink(VhDeviceLinkTrafo& link, VhProgress*) override
    {
        flags = link.GetExceptionFlags();
        optimizeFlags = link.GetOptimizeExceptionFlags();
        metric = link.GetMetric();
        type = link.GetLinkType();
        keepBlack = link.GetKeepSourceBlack();
        VH_THROW_MSG(VhCancel, "recorded");
    }
};
} // namespace

TEST(AmbrixMergeDeviceLinkTest, SettingsFollowTheProfiles)
{
    // One pair of profiles and link type, with the settings expected for it. The source is the
    // same in every row, so the destination alone decides whether the link joins a press to
    // itself.
    struct MergeLinkRow
    {
        const char* name;
        const char* destination;
        const char* type;
        uint32_t flags;
        uint32_t optimizeFlags;
        bool keepBlack;
    };
    // Source black is expected to be kept in the two rows where both ends are the same profile,
    // and not where they differ. The two same-profile rows differ only in link type, yet expect
    // different flags.
    const MergeLinkRow rows[] = {
        {"same profile, ink saving", "fogra29_v2.icc", "8", 0x10f0, 0, true},
        {"same profile, keep separation", "fogra29_v2.icc", "", 0xb1f0, 0x82200, true},
        {"two profiles", "tr003_v2.icc", "1", 0, 0, false},
    };
    VhMatrix device, lab;
    MergeLinkChart(device, lab);
    VhVectorDataSet deviceSet{}, labSet{};
    VhInitVectorDataSetFromMatrix(&deviceSet, &device);
    VhInitVectorDataSetFromMatrix(&labSet, &lab);
    for (const MergeLinkRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        // A fresh recorder for each row keeps options and recorded values of one row from reaching
        // the next.
        MergeLinkRecorder profiler;
        profiler.SetDCSData(device.GetCols(), &deviceSet);
        profiler.SetPCSData(lab.GetCols(), &labSet);
        profiler.SetOption("SrcProfile",
                           (fs::path(VH_LUT_PROFILES_DIR) / "fogra29_v2.icc").c_str());
        profiler.SetOption("DstProfile", (fs::path(VH_LUT_PROFILES_DIR) / row.destination).c_str());
        profiler.SetOption("DLType", row.type);
        profiler.SetOption("GridA2B0", "3");
        // The cancel thrown by the recorder is the outcome wanted here; a run that ends normally
        // or with another error fails the row.
        EXPECT_EQ(VhErrorCodeOf([&] { profiler.CalcMergeDeviceLink(nullptr); }), VhCancel);
        EXPECT_EQ(profiler.flags, row.flags);
        EXPECT_EQ(profiler.optimizeFlags, row.optimizeFlags);
        EXPECT_EQ(profiler.metric, 8);
        EXPECT_EQ(profiler.keepBlack, row.keepBlack);
    }
}

// With the fifth ink at 0 the merged link of a press with itself hands C, M, Y and K through:
// its search keeps the source's black and trades no ink for it. The channel limits are the
// press profile's own, so every four-ink colour may pass.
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
    profiler.SetOption("InkMax", "100 100 100 100 Profile");
    profiler.CalcProfileByType(nullptr);
    const VhICCHeader& header = profiler.GetProfile().GetHeader();
    EXPECT_EQ(header.deviceClass, VhFourCC("link"));
    EXPECT_EQ(header.colorSpace, VhFourCC("5CLR"));
    // A device link has no connection space: its header names the input space as the colour space
    // and the output space in the PCS field.
    EXPECT_EQ(header.pcs, VhFourCC("CMYK"));

    const fs::path file = VhTestFolder() / "merge.icc";
    profiler.GetProfile().WriteFile(VhFileSpec(file.c_str()), VhICCWriteVersion2, true);
    cmsHPROFILE link = cmsOpenProfileFromFile(file.c_str(), "r");
    ASSERT_NE(link, nullptr);
    // BYTES_SH(0) together with FLOAT_SH(1) is how LittleCMS spells 8-byte doubles. It treats
    // five-channel data and CMYK as ink spaces, whose doubles run from 0 to 100, so inputs and
    // outputs here are percentages. The link already holds both ends, hence the null output
    // profile.
    cmsHTRANSFORM run = cmsCreateTransform(
        link, COLORSPACE_SH(PT_MCH5) | CHANNELS_SH(5) | BYTES_SH(0) | FLOAT_SH(1), nullptr,
        TYPE_CMYK_DBL, 0, cmsFLAGS_NOCACHE);
    ASSERT_NE(run, nullptr);
    // The fixed seed makes a failure repeatable with the same colours.
    std::mt19937 random(5);
    std::uniform_real_distribution<double> percent(0.0, 100.0);
    std::vector<std::array<double, 5>> inputs(500);
    for (auto& in : inputs)
        in = {percent(random), percent(random), percent(random), percent(random), 0.0};
    // Colours with one ink left out in turn.
    constexpr size_t kMergeSurfaceColours = 200;
    std::uniform_real_distribution<double> belowLimit(0.0, 90.0);
    for (size_t i = 0; i < kMergeSurfaceColours; ++i)
    {
        std::array<double, 5> in = {belowLimit(random), belowLimit(random), belowLimit(random),
                                    belowLimit(random), 0.0};
        // The ink left out cycles through C, M, Y, K: i = 6 clears channel 2, yellow. Each ink is
        // left out of 50 of the 200 colours.
        in[i % 4] = 0.0;
        inputs.push_back(in);
    }
    // The random colours sit at indices 0 to 499 and those with an ink left out at 500 to 699; the
    // loop that sums the errors tells them apart by this boundary.
    const size_t randomColours = inputs.size() - kMergeSurfaceColours;
    std::vector<std::array<double, 4>> outputs(inputs.size());
    cmsDoTransform(run, inputs.data(), outputs.data(), cmsUInt32Number(inputs.size()));
    // The mixing model's solid, the chart's last patch.
    const std::array<double, 5> orangeSolid = {0.0, 0.0, 0.0, 0.0, 100.0};
    std::array<double, 4> orangeInk{};
    cmsDoTransform(run, orangeSolid.data(), orangeInk.data(), 1);
    cmsDeleteTransform(run);
    cmsCloseProfile(link);

    cmsHPROFILE pressProfile = cmsOpenProfileFromFile(press.c_str(), "r");
    cmsHPROFILE labProfile = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM toLab = cmsCreateTransform(pressProfile, TYPE_CMYK_DBL, labProfile, TYPE_Lab_DBL,
                                             INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
    ASSERT_NE(toLab, nullptr);
    std::vector<std::array<double, 4>> cmyk(inputs.size());
    // The press profile takes four channels, so the fifth, which is zero in all these inputs, is
    // dropped.
    for (size_t i = 0; i < inputs.size(); ++i)
        std::copy_n(inputs[i].begin(), 4, cmyk[i].begin());
    std::vector<cmsCIELab> before(inputs.size()), after(inputs.size());
    // Inputs and outputs go through the same press profile, so the colour difference shows only
    // what the link changed, not how well the profile describes the press.
    cmsDoTransform(toLab, cmyk.data(), before.data(), cmsUInt32Number(inputs.size()));
    cmsDoTransform(toLab, outputs.data(), after.data(), cmsUInt32Number(inputs.size()));
    // The orange solid lies beyond the press's gamut: it prints from magenta and yellow alone, at
    // the mixing model's hue.
    cmsCIELab orangePrinted;
    cmsDoTransform(toLab, orangeInk.data(), &orangePrinted, 1);
    const int32_t orangeColumn = lab.GetCols() - 1;
    // Hue is the angle of a and b in radians. For the ink's own Lab, a = 48 and b = 68, it is
    // about 55 degrees, far from the jump at 180, so hues near it can be subtracted directly.
    const double orangeHue = std::atan2(lab(2, orangeColumn), lab(1, orangeColumn));
    const double printedHue = std::atan2(orangePrinted.b, orangePrinted.a);
    std::printf("Merged link, orange solid: %.2f %.2f %.2f %.2f, hue %.2f deg off\n", orangeInk[0],
                orangeInk[1], orangeInk[2], orangeInk[3],
                (printedHue - orangeHue) * 180.0 / std::numbers::pi);
    // Amounts are in percent and in the order C, M, Y, K: cyan and black must stay practically
    // absent while yellow is nearly solid.
    EXPECT_LT(orangeInk[0], 1.0);
    EXPECT_LT(orangeInk[3], 1.0);
    EXPECT_GT(orangeInk[1], 30.0);
    EXPECT_GT(orangeInk[2], 90.0);
    EXPECT_NEAR(printedHue, orangeHue, 5.0 * std::numbers::pi / 180.0);
    cmsDeleteTransform(toLab);
    cmsCloseProfile(labProfile);
    cmsCloseProfile(pressProfile);
    double inkSum = 0.0, inkWorst = 0.0, colourSum = 0.0, surfaceSum = 0.0, surfaceWorst = 0.0;
    for (size_t i = 0; i < inputs.size(); ++i)
    {
        // The two groups keep separate sums and maxima, so an error in the colours with an ink
        // left out is not averaged away by the larger group. Colour difference is summed for the
        // random group only.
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
    // Within 0.01 of the range, mean and max.
    EXPECT_LE(inkSum / (4.0 * n), 1.0);
    EXPECT_LE(inkWorst, 1.0);
    EXPECT_LE(colourSum / n, 0.1);
    EXPECT_LE(surfaceSum / (4.0 * surfaceCount), 1.0);
    EXPECT_LE(surfaceWorst, 1.0);
}

// A display with an extra ink: the RGB-led data read as CMY-led through the complement, the link
// goes from RGB plus orange to RGB, and with no orange it keeps the display's own values.
TEST(AmbrixMergeDeviceLinkTest, RGBSourceKeepsTheDisplayValues)
{
    VhMatrix device, lab;
    MergeLinkRGBChart(device, lab);
    VhVectorDataSet deviceSet{}, labSet{};
    VhInitVectorDataSetFromMatrix(&deviceSet, &device);
    VhInitVectorDataSetFromMatrix(&labSet, &lab);
    AmbrixProfiler profiler;
    profiler.SetDCSData(device.GetCols(), &deviceSet);
    profiler.SetPCSData(lab.GetCols(), &labSet);
    profiler.SetOption("ProfileType", "MergeDeviceLink");
    profiler.SetOption("SrcProfile", kMergeSRGB);
    // Source and destination are the same display, so with no orange the right answer for any RGB
    // input is that input.
    profiler.SetOption("DstProfile", kMergeSRGB);
    profiler.SetOption("GridA2B0", "9");
    profiler.CalcProfileByType(nullptr);
    const VhICCHeader& header = profiler.GetProfile().GetHeader();
    EXPECT_EQ(header.deviceClass, VhFourCC("link"));
    EXPECT_EQ(header.colorSpace, VhFourCC("4CLR"));
    EXPECT_EQ(header.pcs, VhFourCC("RGB "));
    // The profiler's own data stay RGB-led.
    const VhMatrix& kept = profiler.GetDeviceValues();
    ASSERT_EQ(kept.GetCols(), device.GetCols());
    for (int32_t j = 0; j < device.GetCols(); ++j)
        for (int32_t i = 0; i < 4; ++i)
            ASSERT_EQ(kept(i, j), device(i, j)) << i << " " << j;

    const fs::path file = VhTestFolder() / "merge_rgb.icc";
    profiler.GetProfile().WriteFile(VhFileSpec(file.c_str()), VhICCWriteVersion2, true);
    cmsHPROFILE link = cmsOpenProfileFromFile(file.c_str(), "r");
    ASSERT_NE(link, nullptr);
    // Same double format as in the CMYK test, but LittleCMS does not count four-channel data as an
    // ink space, so the scale differs.
    cmsHTRANSFORM run = cmsCreateTransform(
        link, COLORSPACE_SH(PT_MCH4) | CHANNELS_SH(4) | BYTES_SH(0) | FLOAT_SH(1), nullptr,
        TYPE_RGB_DBL, 0, cmsFLAGS_NOCACHE);
    ASSERT_NE(run, nullptr);
    // LittleCMS takes and gives these values as fractions of the range.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> fraction(0.0, 1.0);
    std::vector<std::array<double, 4>> inputs(300);
    for (auto& in : inputs)
        in = {fraction(random), fraction(random), fraction(random), 0.0};
    std::vector<std::array<double, 3>> outputs(inputs.size());
    cmsDoTransform(run, inputs.data(), outputs.data(), cmsUInt32Number(inputs.size()));
    double sum = 0.0, worst = 0.0;
    for (size_t i = 0; i < inputs.size(); ++i)
        for (size_t c = 0; c < 3; ++c)
        {
            // Scaled to percent so that the limits below read as in the CMYK test: a fraction off
            // by 0.004 counts as 0.4.
            const double d = 100.0 * std::abs(outputs[i][c] - inputs[i][c]);
            sum += d;
            worst = std::max(worst, d);
        }
    const double mean = sum / (3.0 * double(inputs.size()));
    std::printf("RGB merged link with no orange: mean %.3f %%, max %.3f %%\n", mean, worst);
    EXPECT_LE(mean, 1.0);
    EXPECT_LE(worst, 1.0);

    // The orange tints show as the display's colour of the measured tint.
    std::vector<std::array<double, 4>> tints;
    std::vector<cmsCIELab> measured;
    // Only the ten tint columns have orange above zero. They are picked in chart order, so index 0
    // is the 10 % tint, index 4 the 50 % one and index 9 the solid.
    for (int32_t j = 0; j < device.GetCols(); ++j)
        if (device(3, j) > 0.0)
        {
            // RGB stays at full white, as in the chart, and the percentage becomes a fraction.
            tints.push_back({1.0, 1.0, 1.0, device(3, j) / 100.0});
            measured.push_back({lab(0, j), lab(1, j), lab(2, j)});
        }
    std::vector<std::array<double, 3>> shown(tints.size());
    cmsDoTransform(run, tints.data(), shown.data(), cmsUInt32Number(tints.size()));
    // The link's transform is needed for the tints as well, so it is released only here.
    cmsDeleteTransform(run);
    cmsCloseProfile(link);
    std::vector<cmsCIELab> shownLab(tints.size());
    cmsHPROFILE display = cmsOpenProfileFromFile(kMergeSRGB, "r");
    cmsHPROFILE labProfile = cmsCreateLab4Profile(nullptr);
    // The same intent and display profile as in the chart builder, which puts the shown colours on
    // the same white as the chart's Lab values.
    cmsHTRANSFORM toLab = cmsCreateTransform(display, TYPE_RGB_DBL, labProfile, TYPE_Lab_DBL,
                                             INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
    cmsDoTransform(toLab, shown.data(), shownLab.data(), cmsUInt32Number(shown.size()));
    cmsDeleteTransform(toLab);
    cmsCloseProfile(labProfile);
    cmsCloseProfile(display);
    // The extra ink's tone follows the display's own channel response, so only its solid is
    // held to the measurement; the tints run from the white to it, darker step by step.
    const size_t solid = tints.size() - 1;
    const double solidError = cmsCIE2000DeltaE(&measured[solid], &shownLab[solid], 1, 1, 1);
    std::printf("RGB merged link: orange solid dE00 %.3f, 50 %% tint L* %.2f (measured %.2f)\n",
                solidError, shownLab[4].L, measured[4].L);
    EXPECT_LE(solidError, 1.0);
    // Each tint is compared with the one before it, so the loop starts at 1. Both comparisons are
    // strict: two neighbouring tints that show the same colour fail.
    for (size_t i = 1; i < tints.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_LT(shownLab[i].L, shownLab[i - 1].L);
        EXPECT_GT(shownLab[i].b, shownLab[i - 1].b);
    }
}
