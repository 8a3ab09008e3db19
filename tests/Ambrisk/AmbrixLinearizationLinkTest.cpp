/*
 * Checks the device links that AmbrixProfiler computes for linearization, from reading the type
 * text to the finished curves. The first two tests look at parsing alone, with no profile
 * computed: the type text is turned into a method and the TVI options into aim points. The others
 * compute a link by options, write it to a file in the test folder and let LittleCMS run colours
 * through that file, so the stored tables are judged by a second colour engine. Input comes either
 * from ramp data set on the profiler or from the FOGRA29 press profile.
 */
#include "AmbrixProfiler.h"

#include "VhColors.h"
#include "VhError.h"
#include "VhFileSpec.h"
#include "VhICCProfile.h"
#include "VhICCTagLut.h"
#include "VhTestSupport.h"
#include "VhVectorDataSet.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cmath>
#include <cstdio>
#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// A CMYK press profile, used in turn as the press to linearize, as the reference to match and as a
// source profile that is not a link.
const fs::path kLinearizationFogra = fs::path(VH_LUT_PROFILES_DIR) / "fogra29_v2.icc";

// Returns the path because LittleCMS opens the link from the file and not from the profile held in
// memory.
fs::path LinearizationWrite(AmbrixProfiler& profiler, const char* name)
{
    const fs::path file = VhTestFolder() / name;
    profiler.GetProfile().WriteFile(VhFileSpec(file.c_str()), 0, true);
    return file;
}

// Single-ink ramps of CMYK printed with a tone value of 100 (x / 100)^0.8 in every channel.
void LinearizationSetRampData(AmbrixProfiler& profiler)
{
    // Eleven steps put the tone values at 0, 10, ... 100 %, which makes 44 patches for the four
    // channels. Channel 2 at step 3 is column 2 * 11 + 3 = 25 with x = 30.
    const int32_t steps = 11;
    VhMatrix device(4, 4 * steps, VhColorTypeCMYK), printed(4, 4 * steps, VhColorTypeCMYK);
    for (int32_t channel = 0; channel < 4; ++channel)
        for (int32_t step = 0; step < steps; ++step)
        {
            const double x = 100.0 * step / (steps - 1);
            device(channel, channel * steps + step) = x;
            // An exponent below 1 raises the midtones and leaves 0 and 100 in place: 50 becomes
            // 100 * 0.5^0.8 = 57.4.
            printed(channel, channel * steps + step) = 100.0 * std::pow(x / 100.0, 0.8);
        }
    VhVectorDataSet deviceSet{}, measuredSet{};
    VhInitVectorDataSetFromMatrix(&deviceSet, &device);
    VhInitVectorDataSetFromMatrix(&measuredSet, &printed);
    // Device and measured values are matched by column, so both sets need the same number of
    // patches in the same order.
    profiler.SetDCSData(device.GetCols(), &deviceSet);
    profiler.SetPCSData(printed.GetCols(), &measuredSet);
}

// LittleCMS's colour of CMYK values through the link (when given) and the FOGRA29 profile.
std::vector<cmsCIELab> LinearizationPrint(const fs::path* link,
                                          const std::vector<std::array<double, 4>>& cmyk)
{
    cmsHPROFILE fogra = cmsOpenProfileFromFile(kLinearizationFogra.c_str(), "r");
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHPROFILE linkProfile = link ? cmsOpenProfileFromFile(link->c_str(), "r") : nullptr;
    // The order is the order of printing: the link changes the CMYK values first, then the press
    // profile turns them into colour. Without a link, or when its file cannot be opened, the chain
    // is the press alone, and a comparison of before and after then shows no gain.
    std::vector<cmsHPROFILE> chain;
    if (linkProfile) chain.push_back(linkProfile);
    chain.push_back(fogra);
    chain.push_back(lab);
    // With the relative colorimetric intent the paper white becomes Lab 100 0 0, so a* and b* tell
    // how far a colour is from the paper's own neutral.
    cmsHTRANSFORM transform =
        cmsCreateMultiprofileTransform(chain.data(), cmsUInt32Number(chain.size()), TYPE_CMYK_DBL,
                                       TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
    // The colours start at zero and stay so if no transform can be made.
    std::vector<cmsCIELab> colors(cmyk.size());
    if (transform)
    {
        for (size_t i = 0; i < cmyk.size(); ++i)
            cmsDoTransform(transform, cmyk[i].data(), &colors[i], 1);
        cmsDeleteTransform(transform);
    }
    if (linkProfile) cmsCloseProfile(linkProfile);
    cmsCloseProfile(lab);
    cmsCloseProfile(fogra);
    return colors;
}
} // namespace

TEST(AmbrixLinearizationLinkTest, LinearizationTypeChoosesTheMethod)
{
    struct LinearizationTypeRow
    {
        const char* text;
        AmbrixLinearizationMethod::Kind kind;
        int32_t aimCurve;
        int32_t flags;
        bool aimOnly;
        int32_t metric;
    };
    using Kind = AmbrixLinearizationMethod::Kind;
    // The prefix chooses the aim curve, 0 for G7 and 2 for TR015, and the rest of the text chooses
    // the flags or the aim-only form. A G7 text with another ending is still a grey balance, with
    // flags 0. "Curves" counts only with its capital letter; "curves" falls through to a plain
    // linearization with metric 0, while a number such as "14" becomes the metric itself.
    const LinearizationTypeRow rows[] = {
        {"G7-GrayBalance", Kind::GrayBalance, 0, 1, false, 0},
        {"G7-GrayBalance+NPDC", Kind::GrayBalance, 0, 14, false, 0},
        {"G7-NPDC-Target", Kind::GrayBalance, 0, 0, true, 0},
        {"G7 press", Kind::GrayBalance, 0, 0, false, 0},
        {"TR015-GrayBalance", Kind::GrayBalance, 2, 1, false, 0},
        {"TR015-GrayBalance+NPDC", Kind::GrayBalance, 2, 14, false, 0},
        {"TR015-NPDC-Target", Kind::GrayBalance, 2, 0, true, 0},
        {"Curves", Kind::Curves, 0, 0, false, 0},
        {"curves", Kind::Linearization, 0, 0, false, 0},
        {"Density", Kind::Linearization, 0, 0, false, 25},
        {"0", Kind::Linearization, 0, 0, false, 0},
        {"14", Kind::Linearization, 0, 0, false, 14},
    };
    for (const LinearizationTypeRow& row : rows)
    {
        SCOPED_TRACE(row.text);
        const AmbrixLinearizationMethod method = AmbrixParseLinearizationType(row.text);
        EXPECT_EQ(method.kind, row.kind);
        EXPECT_EQ(method.aimCurve, row.aimCurve);
        EXPECT_EQ(method.flags, row.flags);
        EXPECT_EQ(method.aimOnly, row.aimOnly);
        EXPECT_EQ(method.metric, row.metric);
    }
}

TEST(AmbrixLinearizationLinkTest, TVIAimsFromTheOptions)
{
    struct TVIAimRow
    {
        const char* name;
        const char* key;
        const char* value;
        int32_t channel;
        int32_t code;
        std::vector<double> tones;
        std::vector<double> tvi;
    };
    // Options are in percent and the points in fractions. LinearizationTVI holds one value per
    // channel for the 50 % tone, and the quarter tones follow as three quarters of it: 16 for
    // channel 3 gives 0.16 at 0.5 and 0.75 * 0.16 = 0.12 at 0.25 and 0.75. A value given for 25 %
    // alone leaves the other tones at 0. A channel curve is a list of tone and TVI pairs; it needs
    // at least two full pairs and a TVI of 0 at both ends. A bad curve of channel 1 does not
    // disturb channel 0.
    const TVIAimRow rows[] = {
        {"50 % of channel 0",
         "LinearizationTVI",
         "10 12 14 16",
         0,
         0,
         {0, 0.25, 0.5, 0.75, 1},
         {0, 0.075, 0.1, 0.075, 0}},
        {"50 % of channel 3",
         "LinearizationTVI",
         "10 12 14 16",
         3,
         0,
         {0, 0.25, 0.5, 0.75, 1},
         {0, 0.12, 0.16, 0.12, 0}},
        {"25 % given",
         "LinearizationTVI25",
         "9 9 9 9",
         1,
         0,
         {0, 0.25, 0.5, 0.75, 1},
         {0, 0.09, 0, 0, 0}},
        {"channel curve",
         "LinearizationTVIChannel0",
         "0 0 50 10 100 0",
         0,
         0,
         {0, 0.5, 1},
         {0, 0.1, 0}},
        {"two pairs", "LinearizationTVIChannel0", "0 0 100 0", 0, 0, {0, 1}, {0, 0}},
        {"last TVI not 0", "LinearizationTVIChannel0", "0 0 50 10 100 2", 0, VhArgErr, {}, {}},
        {"first TVI not 0", "LinearizationTVIChannel0", "0 1 50 10 100 0", 0, VhArgErr, {}, {}},
        {"odd count", "LinearizationTVIChannel0", "0 0 50 10 100", 0, VhArgErr, {}, {}},
        {"one pair", "LinearizationTVIChannel0", "0 0", 0, VhArgErr, {}, {}},
        {"other channel's curve",
         "LinearizationTVIChannel1",
         "0 0 100 2",
         0,
         0,
         {0, 0.25, 0.5, 0.75, 1},
         {0, 0, 0, 0, 0}},
    };
    for (const TVIAimRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        AmbrixProfiler profiler;
        profiler.SetOption(row.key, row.value);
        VhMatrix points;
        EXPECT_EQ(VhErrorCodeOf([&] { points = profiler.GetTVIAimPoints(row.channel); }), row.code);
        // A refused curve assigns no points, so there is nothing more to compare.
        if (row.code != 0) continue;
        ASSERT_EQ(points.GetCols(), int32_t(row.tones.size()));
        for (int32_t i = 0; i < points.GetCols(); ++i)
        {
            EXPECT_NEAR(points(0, i), row.tones[size_t(i)], 1e-12) << i;
            EXPECT_NEAR(points(1, i), row.tvi[size_t(i)], 1e-12) << i;
        }
    }
}

TEST(AmbrixLinearizationLinkTest, GrayBalanceBringsTheCMYGreyNearerNeutral)
{
    AmbrixProfiler profiler;
    profiler.SetOption("ProfileType", "LinearizationDeviceLink");
    profiler.SetOption("LinearizationType", "G7-GrayBalance");
    profiler.SetOption("DstProfile", kLinearizationFogra.c_str());
    profiler.CalcProfileByType(nullptr);
    VhICCProfile& link = profiler.GetProfile();
    EXPECT_EQ(link.GetHeader().deviceClass, VhICCClassLink);
    EXPECT_EQ(link.GetHeader().colorSpace, VhFourCC("CMYK"));
    EXPECT_EQ(link.GetHeader().pcs, VhFourCC("CMYK"));
    auto* table = static_cast<VhICCLutTag*>(link.FindTag(VhFourCC("A2B0"))->CastTo("VhICCLutTag"));
    ASSERT_NE(table, nullptr);
    // Interpolation between two nodes is straight along a channel, so any bend in a tone curve has
    // to come from the one-dimensional tables around the grid.
    EXPECT_EQ(table->GetGridPoints(), 2);
    const fs::path file = LinearizationWrite(profiler, "g7.icc");

    // Mixtures of cyan, magenta and yellow without black, where an unbalanced press shows a colour
    // cast.
    const std::vector<std::array<double, 4>> greys = {
        {25, 19, 19, 0}, {50, 40, 40, 0}, {75, 64, 64, 0}};
    const std::vector<cmsCIELab> before = LinearizationPrint(nullptr, greys);
    const std::vector<cmsCIELab> after = LinearizationPrint(&file, greys);
    // The distances from neutral are summed over the three greys, so one of them may get a little
    // worse as long as the total falls.
    double chromaBefore = 0.0, chromaAfter = 0.0;
    for (size_t i = 0; i < greys.size(); ++i)
    {
        std::printf("grey %zu: a* b* before %.2f %.2f, after %.2f %.2f\n", i, before[i].a,
                    before[i].b, after[i].a, after[i].b);
        chromaBefore += std::hypot(before[i].a, before[i].b);
        chromaAfter += std::hypot(after[i].a, after[i].b);
    }
    EXPECT_LT(chromaAfter, chromaBefore);
}

TEST(AmbrixLinearizationLinkTest, CurvesOfTheDataGoIntoTheOutputTables)
{
    struct CurvesLinkRow
    {
        const char* name;
        const char* source;
    };
    // A press profile is no device link, so giving it as the source must change nothing: both rows
    // expect the same curves.
    const CurvesLinkRow rows[] = {
        {"without source link", ""},
        {"printer profile as source link is ignored", kLinearizationFogra.c_str()},
    };
    for (const CurvesLinkRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        AmbrixProfiler profiler;
        LinearizationSetRampData(profiler);
        profiler.SetOption("LinearizationType", "Curves");
        profiler.SetOption("SrcProfile", row.source);
        profiler.CalcLinearizationDeviceLink(nullptr);
        const fs::path file = LinearizationWrite(profiler, "curves.icc");
        cmsHPROFILE link = cmsOpenProfileFromFile(file.c_str(), "r");
        ASSERT_NE(link, nullptr);
        // Without optimization LittleCMS evaluates the link's own curves and grid and does not
        // resample them into a table of its own, which would add an error to the comparison.
        cmsHTRANSFORM transform = cmsCreateTransform(link, TYPE_CMYK_DBL, nullptr, TYPE_CMYK_DBL,
                                                     INTENT_PERCEPTUAL, cmsFLAGS_NOOPTIMIZE);
        ASSERT_NE(transform, nullptr);
        for (int32_t channel = 0; channel < 4; ++channel)
            for (double x : {25.0, 50.0, 80.0})
            {
                double in[4] = {}, out[4] = {};
                in[channel] = x;
                cmsDoTransform(transform, in, out, 1);
                // The link reproduces the tone curve of the data and not its inverse: 25, 50 and
                // 80 % come out as about 33.0, 57.4 and 83.7 %.
                EXPECT_NEAR(out[channel], 100.0 * std::pow(x / 100.0, 0.8), 1.0)
                    << channel << " " << x;
            }
        cmsDeleteTransform(transform);
        cmsCloseProfile(link);
    }
}

TEST(AmbrixLinearizationLinkTest, ModelLinearizationsGiveRisingCurves)
{
    struct ModelLinearizationRow
    {
        const char* name;
        const char* reference;
        // A negative tolerance switches the identity check off, and only the rising order is
        // tested.
        double identityTolerance;
    };
    // Towards its own profile the press needs no change; the TVI aims of 0 straighten it.
    const ModelLinearizationRow rows[] = {
        {"towards the reference", kLinearizationFogra.c_str(), 3.0},
        {"towards TVI aims", "", -1.0},
    };
    for (const ModelLinearizationRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        AmbrixProfiler profiler;
        profiler.SetOption("LinearizationType", "0");
        profiler.SetOption("DstProfile", kLinearizationFogra.c_str());
        profiler.SetOption("RefProfile", row.reference);
        profiler.CalcLinearizationDeviceLink(nullptr);
        const fs::path file = LinearizationWrite(profiler, "model.icc");
        cmsHPROFILE link = cmsOpenProfileFromFile(file.c_str(), "r");
        ASSERT_NE(link, nullptr);
        cmsHTRANSFORM transform = cmsCreateTransform(link, TYPE_CMYK_DBL, nullptr, TYPE_CMYK_DBL,
                                                     INTENT_PERCEPTUAL, cmsFLAGS_NOOPTIMIZE);
        ASSERT_NE(transform, nullptr);
        for (int32_t channel = 0; channel < 4; ++channel)
        {
            // Starts below the ink range so that the first step, at 0 %, passes without a case of
            // its own.
            double previous = -1.0;
            for (double x = 0.0; x <= 100.0; x += 10.0)
            {
                double in[4] = {}, out[4] = {};
                in[channel] = x;
                cmsDoTransform(transform, in, out, 1);
                // Equal neighbours are accepted, and the small margin absorbs rounding; a real
                // drop between two steps fails.
                EXPECT_GE(out[channel], previous - 1e-6) << channel << " " << x;
                if (row.identityTolerance > 0.0)
                {
                    EXPECT_NEAR(out[channel], x, row.identityTolerance) << channel << " " << x;
                }
                previous = out[channel];
            }
        }
        cmsDeleteTransform(transform);
        cmsCloseProfile(link);
    }
}
