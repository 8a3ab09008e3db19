#include "AmbrixProfiler.h"

#include "VhError.h"
#include "VhFileSpec.h"
#include "VhICCProfile.h"
#include "VhObjectPtr.h"
#include "VhTestSupport.h"
#include "VhTrafo.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
using InkLinkCmyk = std::array<double, 4>;

// The computed link written to a file and run through LittleCMS: CMYK in percent in and out, or
// RGB in 0..1 in and out.
template <size_t Channels>
std::vector<std::vector<double>>
InkLinkThroughLcms(AmbrixProfiler& profiler, const std::vector<std::array<double, Channels>>& in,
                   int32_t outChannels)
{
    const fs::path file = VhTestFolder() / "link.icc";
    profiler.GetProfile().WriteFile(VhFileSpec(file.c_str()), VhICCWriteVersion2, true);
    cmsHPROFILE link = cmsOpenProfileFromFile(file.c_str(), "r");
    EXPECT_NE(link, nullptr);
    if (!link) return {};
    const cmsUInt32Number inFormat = Channels == 3 ? TYPE_RGB_DBL : TYPE_CMYK_DBL;
    const cmsUInt32Number outFormat =
        outChannels == 3 ? TYPE_RGB_DBL
        : outChannels == 4
            ? TYPE_CMYK_DBL
            : (COLORSPACE_SH(PT_MCH5 + outChannels - 5) |
               CHANNELS_SH(cmsUInt32Number(outChannels)) | BYTES_SH(0) | FLOAT_SH(1));
    cmsHTRANSFORM transform =
        cmsCreateTransform(link, inFormat, nullptr, outFormat, 0, cmsFLAGS_NOCACHE);
    EXPECT_NE(transform, nullptr);
    std::vector<std::vector<double>> out(in.size(), std::vector<double>(size_t(outChannels)));
    if (transform)
    {
        std::vector<double> flat(in.size() * size_t(outChannels));
        cmsDoTransform(transform, in.data(), flat.data(), cmsUInt32Number(in.size()));
        for (size_t i = 0; i < in.size(); ++i)
            std::copy_n(flat.begin() + i * outChannels, outChannels, out[i].begin());
        cmsDeleteTransform(transform);
    }
    cmsCloseProfile(link);
    return out;
}

// The 9^4 grid nodes and 2000 seeded colours.
std::vector<InkLinkCmyk> InkLinkInputs()
{
    std::vector<InkLinkCmyk> inputs;
    for (int32_t node = 0; node < 9 * 9 * 9 * 9; ++node)
        inputs.push_back({12.5 * (node % 9), 12.5 * (node / 9 % 9), 12.5 * (node / 81 % 9),
                          12.5 * (node / 729)});
    std::mt19937 random(400);
    std::uniform_real_distribution<double> percent(0.0, 100.0);
    for (int32_t i = 0; i < 2000; ++i)
        inputs.push_back({percent(random), percent(random), percent(random), percent(random)});
    return inputs;
}

double InkLinkSum(const std::vector<double>& color)
{
    double sum = 0.0;
    for (double v : color)
        sum += v;
    return sum;
}
} // namespace

TEST(AmbrixInkLinksTest, InkLimitLinksHoldTheTotal)
{
    struct InkLimitRow
    {
        const char* mode;
        bool clips;
    };
    const InkLimitRow rows[] = {{"clip", true}, {"Clip", false}, {"0", false}};
    const std::vector<InkLinkCmyk> inputs = InkLinkInputs();
    std::vector<std::vector<double>> scaled;
    for (const InkLimitRow& row : rows)
    {
        SCOPED_TRACE(row.mode);
        AmbrixProfiler profiler;
        profiler.SetOption("ProfileType", "InkLimitDeviceLink");
        profiler.SetOption("InkLimitMode", row.mode);
        profiler.SetOption("InkTotal", "300");
        profiler.CalcProfileByType(nullptr);
        const VhICCHeader& header = profiler.GetProfile().GetHeader();
        EXPECT_EQ(header.deviceClass, VhFourCC("link"));
        EXPECT_EQ(header.colorSpace, VhFourCC("CMYK"));
        EXPECT_EQ(header.pcs, VhFourCC("CMYK"));
        const std::vector<std::vector<double>> out = InkLinkThroughLcms(profiler, inputs, 4);
        ASSERT_EQ(out.size(), inputs.size());
        double worst = 0.0;
        for (const std::vector<double>& color : out)
            worst = std::max(worst, InkLinkSum(color));
        EXPECT_LE(worst, 300.5);
        // A grid cell of 9 points is 4 x 12.5 % of total ink: colours that far below the limit
        // interpolate between nodes the clip leaves alone.
        int32_t kept = 0, changed = 0;
        for (size_t i = 0; i < inputs.size(); ++i)
        {
            const double sum = inputs[i][0] + inputs[i][1] + inputs[i][2] + inputs[i][3];
            if (sum > 300.0 - 4 * 100.0 / 8) continue;
            double largest = 0.0;
            for (size_t c = 0; c < 4; ++c)
                largest = std::max(largest, std::abs(out[i][c] - inputs[i][c]));
            (largest <= 1.0 ? kept : changed) += 1;
        }
        if (row.clips)
            EXPECT_EQ(changed, 0) << kept;
        else
            EXPECT_GT(changed, 0);
        if (!row.clips)
        {
            if (scaled.empty())
                scaled = out;
            else
                for (size_t i = 0; i < out.size(); i += 97)
                    for (size_t c = 0; c < 4; ++c)
                        EXPECT_NEAR(out[i][c], scaled[i][c], 0.01);
        }
    }
}

// The channel maxima hold the black of the darkest colours: full ink keeps black 80, while
// black alone, far from the darkest grey, keeps its 100.
TEST(AmbrixInkLinksTest, InkLimitLinkTakesItsChannelMaxima)
{
    AmbrixProfiler profiler;
    profiler.SetOption("ProfileType", "InkLimitDeviceLink");
    profiler.SetOption("InkLimitMode", "clip");
    profiler.SetOption("InkMax", "100 100 100 80");
    profiler.CalcProfileByType(nullptr);
    const std::vector<InkLinkCmyk> inputs = {{100, 100, 100, 100}, {0, 0, 0, 100}};
    const std::vector<std::vector<double>> out = InkLinkThroughLcms(profiler, inputs, 4);
    ASSERT_EQ(out.size(), inputs.size());
    const InkLinkCmyk expected[] = {{100, 100, 100, 80}, {0, 0, 0, 100}};
    for (size_t i = 0; i < inputs.size(); ++i)
        for (size_t c = 0; c < 4; ++c)
            EXPECT_NEAR(out[i][c], expected[i][c], 0.01) << i << " " << c;
}

TEST(AmbrixInkLinksTest, InkLimitLinkTypes)
{
    struct InkLimitTypeRow
    {
        std::string channels;
        const char* rgb;
        const char* mode;
        // 0: the result stays as it was.
        uint32_t space;
        int32_t error;
    };
    const auto inkLimitList = [](int32_t count)
    {
        std::string text;
        for (int32_t i = 0; i < count; ++i)
            text += i ? " 90" : "90";
        return text;
    };
    // The widest device type has 1295 channels, but the scaling limit takes at most 16 and no
    // link table holds a grid over that many; one more names no colour type.
    const InkLimitTypeRow rows[] = {
        {"100 100 100 100", "0", "0", VhFourCC("CMYK"), 0},
        {"100 100 100", "0", "0", VhFourCC("CMY "), 0},
        {"100 100 100", "1", "0", VhFourCC("RGB "), 0},
        {"90 90 90 90 90 90", "0", "0", VhFourCC("6CLR"), 0},
        {inkLimitList(1295), "0", "0", 0, VhDimMismatch},
        {inkLimitList(1295), "0", "clip", 0, VhArgErr},
        {inkLimitList(1296), "0", "clip", 0, VhDimMismatch},
    };
    for (const InkLimitTypeRow& row : rows)
    {
        SCOPED_TRACE(row.channels.substr(0, 20));
        AmbrixProfiler profiler;
        profiler.SetOption("ProfileType", "InkLimitDeviceLink");
        profiler.SetOption("InkLimitChannel", row.channels.c_str());
        profiler.SetOption("InkLimitRGB", row.rgb);
        profiler.SetOption("InkLimitMode", row.mode);
        const VhICCHeader before = profiler.GetProfile().GetHeader();
        EXPECT_EQ(VhErrorCodeOf([&] { profiler.CalcProfileByType(nullptr); }), row.error);
        EXPECT_EQ(profiler.GetProfile().GetHeader().colorSpace,
                  row.space ? row.space : before.colorSpace);
        EXPECT_EQ(profiler.GetProfile().GetHeader().pcs, row.space ? row.space : before.pcs);
    }
}

// An RGB link limits RGB read as CMY, c = 100 - r / 2.55, by channel limits and a total given in
// percent of ink; black and the grid's corners are nodes of every grid, so the table holds them.
TEST(AmbrixInkLinksTest, RGBInkLimitLinkLimitsTheInkOfItsColours)
{
    struct RGBInkLimitRow
    {
        const char* name;
        const char* channels;
        // Black, a full blue, white and a light colour in; out in 0..255.
        std::array<double, 3> black;
        std::array<double, 3> blue;
    };
    // Total 240 with the balance of the link's mode: black's CMY (100, 100, 100) becomes
    // (84, 78, 78); blue's CMY (100, 100, 0) is within the total.
    const RGBInkLimitRow rows[] = {
        {"no channel limits", "100 100 100", {40.8, 56.1, 56.1}, {0, 0, 255}},
        {"cyan at most 70 %", "70 100 100", {76.5, 56.1, 56.1}, {76.5, 0, 255}},
    };
    const std::vector<std::array<double, 3>> inputs = {
        {0, 0, 0}, {0, 0, 1}, {1, 1, 1}, {1, 0.5, 1}};
    for (const RGBInkLimitRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        AmbrixProfiler profiler;
        profiler.SetOption("ProfileType", "InkLimitDeviceLink");
        profiler.SetOption("InkLimitMode", "clip");
        profiler.SetOption("InkLimitRGB", "1");
        profiler.SetOption("InkLimitChannel", row.channels);
        profiler.SetOption("InkTotal", "240");
        profiler.CalcProfileByType(nullptr);
        EXPECT_EQ(profiler.GetProfile().GetHeader().colorSpace, VhFourCC("RGB "));
        const std::vector<std::vector<double>> out = InkLinkThroughLcms(profiler, inputs, 3);
        ASSERT_EQ(out.size(), inputs.size());
        const std::array<double, 3> expected[] = {
            row.black, row.blue, {255, 255, 255}, {255, 127.5, 255}};
        for (size_t i = 0; i < inputs.size(); ++i)
            for (size_t c = 0; c < 3; ++c)
                EXPECT_NEAR(255.0 * out[i][c], expected[i][c], 0.5) << i << " " << c;
    }
}

TEST(AmbrixInkLinksTest, InkSplitRoutesChannels)
{
    struct InkSplitRow
    {
        const char* channels;
        const char* curves;
        bool splitsBlack;
        int32_t error;
    };
    const InkSplitRow rows[] = {
        {"4 5 3 4", "", true, 0},
        {"4\t5\n3", "", false, 0},
        {"4 5", "", false, 0},
        {"4 5 3 4", "3 4 0 100 50 120", false, VhArgErr},
    };
    const std::vector<InkLinkCmyk> inputs = {{0, 0, 0, 0},   {100, 0, 0, 0}, {0, 100, 0, 0},
                                             {0, 0, 100, 0}, {0, 0, 0, 100}, {20, 40, 60, 30},
                                             {0, 0, 0, 50}};
    for (const InkSplitRow& row : rows)
    {
        SCOPED_TRACE(row.channels);
        AmbrixProfiler profiler;
        profiler.SetOption("ProfileType", "InkSplitDeviceLink");
        profiler.SetOption("InkSplitPreserveChannels", "1");
        profiler.SetOption("InkSplitChannels", row.channels);
        profiler.SetOption("InkSplitCurves", row.curves);
        EXPECT_EQ(VhErrorCodeOf([&] { profiler.CalcProfileByType(nullptr); }), row.error);
        if (row.error) continue;
        const VhICCHeader& header = profiler.GetProfile().GetHeader();
        EXPECT_EQ(header.deviceClass, VhFourCC("link"));
        EXPECT_EQ(header.colorSpace, VhFourCC("CMYK"));
        EXPECT_EQ(header.pcs, VhFourCC("5CLR"));
        const std::vector<std::vector<double>> out = InkLinkThroughLcms(profiler, inputs, 5);
        ASSERT_EQ(out.size(), inputs.size());
        for (size_t i = 0; i < inputs.size(); ++i)
        {
            SCOPED_TRACE(i);
            for (size_t c = 0; c < 4; ++c)
                EXPECT_NEAR(out[i][c], inputs[i][c], 0.5);
            EXPECT_NEAR(out[i][4], row.splitsBlack ? inputs[i][3] : 0.0, 0.5);
        }
    }
}

// Each pair routes its input channel to one more output; a group of six numbers splits black
// onto a light ink that rises with the slope the curve gives and a dark one that starts at 30 %,
// and a group short of its sixth number is left out.
TEST(AmbrixInkLinksTest, InkSplitCurvesAndPairs)
{
    // The light and dark curves of a dark start of 30, a dark maximum of 100, a light slope of
    // 50 and a light maximum of 40 per cent, worked out from their definition.
    const double m = 0.02 * 50 + std::sqrt(0.0004 * 50 * (50 - 40)), o = 0.4 - m;
    const double v = 1 / (m + 30 * o / 100);
    const auto light = [&](double t) { return std::clamp(o * t * t + m * t, 0.0, 1.0); };
    const auto dark = [&](double t)
    { return std::clamp((t - light(t) * v) / (1 - light(t) * v), 0.0, 1.0); };
    struct InkSplitCurveRow
    {
        const char* channels;
        const char* curves;
        int32_t outputs;
        // Black in: the outputs of black and of channels 4 and 5.
        std::function<std::array<double, 3>(double)> black;
    };
    const InkSplitCurveRow rows[] = {
        {"4 6 3 4 3 5", "", 6,
         [](double k) {
             return std::array<double, 3>{k, k, k};
         }},
        {"4 5 3 4", "3 4 30 100 50 40 3 4 0 0 0", 5,
         [&](double k) {
             return std::array<double, 3>{100 * dark(k / 100), 100 * light(k / 100), 0};
         }},
    };
    for (const InkSplitCurveRow& row : rows)
    {
        SCOPED_TRACE(row.channels);
        AmbrixProfiler profiler;
        profiler.SetOption("ProfileType", "InkSplitDeviceLink");
        profiler.SetOption("InkSplitChannels", row.channels);
        profiler.SetOption("InkSplitCurves", row.curves);
        profiler.CalcProfileByType(nullptr);
        const std::vector<InkLinkCmyk> inputs = {
            {0, 0, 0, 30}, {0, 0, 0, 60}, {0, 0, 0, 100}, {50, 0, 0, 0}};
        const std::vector<std::vector<double>> out =
            InkLinkThroughLcms(profiler, inputs, row.outputs);
        ASSERT_EQ(out.size(), inputs.size());
        for (size_t i = 0; i < inputs.size(); ++i)
        {
            SCOPED_TRACE(i);
            const std::array<double, 3> want = row.black(inputs[i][3]);
            EXPECT_NEAR(out[i][0], inputs[i][0], 0.5);
            EXPECT_NEAR(out[i][3], want[0], 0.5);
            EXPECT_NEAR(out[i][4], want[1], 0.5);
            if (row.outputs > 5)
            {
                EXPECT_NEAR(out[i][5], want[2], 0.5);
            }
        }
    }
}

// A held device model shapes the split's output curves only when it is of the split's output type.
TEST(AmbrixInkLinksTest, InkSplitRefusesAModelOfAnotherType)
{
    VhObjectPtr<VhICCProfile> press(new VhICCProfile, true);
    press->ReadFile(VhFileSpec((fs::path(VH_LUT_PROFILES_DIR) / "fogra29_v2.icc").c_str()),
                    VhICCReadAll);
    VhObjectPtr<VhTrafo> model(press->CreateDeviceToPCSTrafo(1, VhICCOwnTables, nullptr), true);
    AmbrixProfiler profiler;
    profiler.SetDeviceModel(model.Get());
    profiler.SetOption("InkSplitChannels", "4 5 3 4");
    profiler.GetProfile().SetDescriptionTag("kept");
    EXPECT_EQ(VhErrorCodeOf([&] { profiler.CalcInkSplitDeviceLink(nullptr); }), VhArgErr);
    VhString description;
    EXPECT_EQ(VhTestStr(profiler.GetProfile().GetDescription(description)), "kept");
}
