/*
 * Checks that a profiler fed paired colour samples builds a direct link for CMYK to CMYK pairs and
 * an abstract profile for Lab to Lab pairs. Most tests load the two sides as matching columns, set
 * options, run the calculation and then look at the header. The two accuracy tests also write the
 * profile to a file, because their judge is LittleCMS, which runs it on colours and compares the
 * result with a known mapping. Options must be set before the calculation they are meant to steer,
 * and a profiler can be calculated again after an option changes.
 */
#include "AmbrixProfiler.h"

#include "../VhColor/VhTi3TestTools.h"
#include "AmbrixLcmsRun.h"
#include "AmbrixLinkExceptionRecorder.h"
#include "VhColorException.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhFileSpec.h"
#include "VhICCProfile.h"
#include "VhObjectPtr.h"
#include "VhTestSupport.h"
#include "VhTrafo.h"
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
fs::path DirectLinkProfile(const char* name)
{
    return fs::path(VH_LUT_PROFILES_DIR) / name;
}

// Loads the source side as device data and the destination side as PCS data, whatever colour space
// they hold, so Lab can sit in the device slot and CMYK in the PCS slot. Column j of one matrix
// pairs with column j of the other, so both need the same number of columns in the same order.
void DirectLinkSetData(AmbrixProfiler& profiler, const VhMatrix& input, const VhMatrix& output)
{
    VhVectorDataSet inputSet{}, outputSet{};
    VhInitVectorDataSetFromMatrix(&inputSet, &input);
    VhInitVectorDataSetFromMatrix(&outputSet, &output);
    profiler.SetDCSData(input.GetCols(), &inputSet);
    profiler.SetPCSData(output.GetCols(), &outputSet);
}

using DirectLinkCmyk = std::array<double, 4>;
} // namespace

// Paired device values of a LittleCMS link give back that link between the patches.
TEST(AmbrixDirectLinkTest, PairedDeviceValuesReproduceTheLink)
{
    const fs::path folder = VhTestFolder();
    const fs::path peer = folder / "peer.icc";
    // The reference link must exist before anything else can run, so a failed command ends the
    // test here instead of letting later steps read a file that is not there.
    ASSERT_EQ(VhRunCommand("linkicc -t1 -o " + VhQuoted(peer) + " " +
                           VhQuoted(DirectLinkProfile("fogra29_v2.icc")) + " " +
                           VhQuoted(DirectLinkProfile("tr003_v2.icc")))
                  .status,
              0);
    VhMatrix chart, lab;
    ReadTi3("/usr/share/color/icc/TR003.ti3", chart, lab);
    ASSERT_EQ(chart.GetCols(), 1617);
    std::vector<DirectLinkCmyk> patches(size_t(chart.GetCols()));
    for (size_t j = 0; j < patches.size(); ++j)
        for (size_t i = 0; i < 4; ++i)
            patches[j][i] = chart(int32_t(i), int32_t(j));
    // The profiler gets to know the reference link only through these results at the chart
    // patches. The held-out points below then show how well it fills the space between them.
    const std::vector<DirectLinkCmyk> printed =
        AmbrixLcmsRun<DirectLinkCmyk, DirectLinkCmyk>(peer, TYPE_CMYK_DBL, TYPE_CMYK_DBL, patches);
    // The matrix stores channels as rows and patches as columns, while the LittleCMS arrays hold
    // one patch per element, so the indices swap in the copy.
    VhMatrix output(4, chart.GetCols(), VhColorTypeCMYK);
    for (int32_t j = 0; j < chart.GetCols(); ++j)
        for (int32_t i = 0; i < 4; ++i)
            output(i, j) = printed[size_t(j)][size_t(i)];

    AmbrixProfiler profiler;
    DirectLinkSetData(profiler, chart, output);
    profiler.SetOption("ProfileType", "DirectLink");
    profiler.CalcProfileByType(nullptr);
    const VhICCHeader& header = profiler.GetProfile().GetHeader();
    EXPECT_EQ(header.deviceClass, VhFourCC("link"));
    EXPECT_EQ(header.colorSpace, VhFourCC("CMYK"));
    EXPECT_EQ(header.pcs, VhFourCC("CMYK"));
    const fs::path ours = folder / "ours.icc";
    profiler.GetProfile().WriteFile(VhFileSpec(ours.c_str()), VhICCWriteVersion2, true);

    // A fixed seed repeats the same draws from run to run, so the measured error does not wander.
    // The points are ink percentages from 0 to 100, the range LittleCMS uses for CMYK doubles.
    std::mt19937 random(1617);
    std::uniform_real_distribution<double> percent(0.0, 100.0);
    std::vector<DirectLinkCmyk> heldOut(300);
    for (DirectLinkCmyk& c : heldOut)
        c = {percent(random), percent(random), percent(random), percent(random)};
    const auto want =
        AmbrixLcmsRun<DirectLinkCmyk, DirectLinkCmyk>(peer, TYPE_CMYK_DBL, TYPE_CMYK_DBL, heldOut);
    const auto got =
        AmbrixLcmsRun<DirectLinkCmyk, DirectLinkCmyk>(ours, TYPE_CMYK_DBL, TYPE_CMYK_DBL, heldOut);
    double sum = 0.0, worst = 0.0;
    for (size_t j = 0; j < heldOut.size(); ++j)
        for (size_t i = 0; i < 4; ++i)
        {
            const double d = std::abs(got[j][i] - want[j][i]);
            sum += d;
            worst = std::max(worst, d);
        }
    // The average runs over single channels, 300 points times 4 inks, or 1200 differences. Only
    // this mean is held to a limit; the maximum is printed for information.
    const double mean = sum / (4.0 * heldOut.size());
    std::printf("Direct link beside its linkicc source at 300 held-out points: mean %.3f %%, max "
                "%.3f %%\n",
                mean, worst);
    EXPECT_LE(mean, 1.0);

    // The pure-black exception sits behind the model: the dark end of the black ramp changes.
    std::vector<DirectLinkCmyk> blacks;
    for (int32_t k = 10; k <= 100; k += 10)
        blacks.push_back({0.0, 0.0, 0.0, double(k)});
    const auto plainBlack =
        AmbrixLcmsRun<DirectLinkCmyk, DirectLinkCmyk>(ours, TYPE_CMYK_DBL, TYPE_CMYK_DBL, blacks);
    // The same profiler still holds the chart data, so only the option differs between the two
    // results. The second profile goes to its own file.
    profiler.SetOption("DLExceptions", "1");
    profiler.CalcProfileByType(nullptr);
    const fs::path pure = folder / "pure.icc";
    profiler.GetProfile().WriteFile(VhFileSpec(pure.c_str()), VhICCWriteVersion2, true);
    const auto pureBlack =
        AmbrixLcmsRun<DirectLinkCmyk, DirectLinkCmyk>(pure, TYPE_CMYK_DBL, TYPE_CMYK_DBL, blacks);
    // The largest difference in one ink over ten K-only patches must exceed half a percent. This
    // proves that the option has an effect, not which way the colour moves.
    double change = 0.0;
    for (size_t j = 0; j < blacks.size(); ++j)
        for (size_t i = 0; i < 4; ++i)
            change = std::max(change, std::abs(pureBlack[j][i] - plainBlack[j][i]));
    EXPECT_GT(change, 0.5);
}

// Lab to Lab pairs make an abstract profile that LittleCMS reads as Lab to Lab; repeated samples
// count once.
TEST(AmbrixDirectLinkTest, LabPairsGiveAnAbstractProfile)
{
    // The known mapping, which keeps the sampled lightness range inside Lab: L 0 gives 5 and L 100
    // gives 95. For example, (50, 20, 10) becomes (50, 22, 7).
    const auto shift = [](double l, double a, double b) {
        return std::array<double, 3>{0.9 * l + 5.0, 1.1 * a, b - 3.0};
    };
    std::vector<std::array<double, 3>> inputs;
    for (int32_t l = 0; l <= 100; l += 10)
        for (int32_t a = -80; a <= 80; a += 20)
            for (int32_t b = -80; b <= 80; b += 20)
                inputs.push_back({double(l), double(a), double(b)});
    // The grid has 11 x 9 x 9 = 891 points. The count is taken before the loop below appends to
    // the same vector; testing against the live size would make it repeat its own additions.
    const size_t distinct = inputs.size();
    // Every seventh point comes again with L raised by 0.05, which adds 128 near-duplicates. Their
    // outputs are computed from the shifted input, so they agree with the mapping.
    for (size_t j = 0; j < distinct; j += 7)
        inputs.push_back({inputs[j][0] + 0.05, inputs[j][1], inputs[j][2]});
    VhMatrix input(3, int32_t(inputs.size()), VhColorTypeLab);
    VhMatrix output(3, int32_t(inputs.size()), VhColorTypeLab);
    for (size_t j = 0; j < inputs.size(); ++j)
    {
        const auto out = shift(inputs[j][0], inputs[j][1], inputs[j][2]);
        for (size_t i = 0; i < 3; ++i)
        {
            input(int32_t(i), int32_t(j)) = inputs[j][i];
            output(int32_t(i), int32_t(j)) = out[i];
        }
    }
    AmbrixProfiler profiler;
    DirectLinkSetData(profiler, input, output);
    profiler.SetOption("ProfileType", "DirectLink");
    profiler.SetOption("ProfileSize", "2");
    profiler.CalcProfileByType(nullptr);
    const VhICCHeader& header = profiler.GetProfile().GetHeader();
    EXPECT_EQ(header.deviceClass, VhFourCC("abst"));
    EXPECT_EQ(header.colorSpace, VhFourCC("Lab "));
    EXPECT_EQ(header.pcs, VhFourCC("Lab "));
    const fs::path file = VhTestFolder() / "abstract.icc";
    profiler.GetProfile().WriteFile(VhFileSpec(file.c_str()), VhICCWriteVersion2, true);

    // Twelve probes whose L lies midway between sampled levels, such as 25 between 20 and 30, so
    // each one tests interpolation and not a stored sample.
    std::vector<cmsCIELab> probes;
    for (int32_t l = 25; l <= 85; l += 20)
        for (int32_t a = -35; a <= 35; a += 35)
            probes.push_back({double(l), double(a), double(-a) / 2.0});
    const auto got = AmbrixLcmsRun<cmsCIELab, cmsCIELab>(file, TYPE_Lab_DBL, TYPE_Lab_DBL, probes);
    for (size_t j = 0; j < probes.size(); ++j)
    {
        SCOPED_TRACE(j);
        const auto want = shift(probes[j].L, probes[j].a, probes[j].b);
        const cmsCIELab expected{want[0], want[1], want[2]};
        EXPECT_LT(cmsCIE2000DeltaE(&expected, &got[j], 1, 1, 1), 1.0);
    }
}

// A held device model replaces the data: with none at all the profile still comes from it.
TEST(AmbrixDirectLinkTest, HeldModelIgnoresTheData)
{
    VhObjectPtr<VhICCProfile> press(new VhICCProfile, true);
    press->ReadFile(VhFileSpec(DirectLinkProfile("fogra29_v2.icc").c_str()), VhICCReadAll);
    VhObjectPtr<VhTrafo> model(press->CreateDeviceToPCSTrafo(1, VhICCOwnTables, nullptr), true);
    AmbrixProfiler profiler;
    // No sample data is set on this profiler, so the CMYK header below can only come from the
    // model. The model is declared first and so is destroyed after the profiler.
    profiler.SetDeviceModel(model.Get());
    profiler.SetOption("ProfileType", "DirectLink");
    profiler.CalcProfileByType(nullptr);
    EXPECT_EQ(profiler.GetProfile().GetHeader().colorSpace, VhFourCC("CMYK"));
    EXPECT_TRUE(VhIsCIEColorType(profiler.GetProfile().GetHeader().pcs));
}

// A profile handed over as an object names no file to embed: the file error, and the result stays
// as it was.
TEST(AmbrixDirectLinkTest, EmbeddingAnObjectFailsBeforeTheResultChanges)
{
    VhMatrix input(3, 27, VhColorTypeLab), output(3, 27, VhColorTypeLab);
    // The digits of j in base 3 choose L, a and b. For j = 14 they are 2, 1 and 1, giving (90, 0,
    // 0).
    for (int32_t j = 0; j < 27; ++j)
    {
        const double lab[3] = {10.0 + 40.0 * (j % 3), -40.0 + 40.0 * (j / 3 % 3),
                               -40.0 + 40.0 * (j / 9)};
        for (int32_t i = 0; i < 3; ++i)
        {
            input(i, j) = lab[i];
            output(i, j) = lab[i] * 0.95;
        }
    }
    VhObjectPtr<VhICCProfile> press(new VhICCProfile, true);
    press->ReadFile(VhFileSpec(DirectLinkProfile("fogra29_v2.icc").c_str()), VhICCReadAll);
    AmbrixProfiler profiler;
    DirectLinkSetData(profiler, input, output);
    profiler.SetOptionProfile("SrcProfile", press.Get());
    profiler.SetOption("SaveProfiles", "1");
    // A marker in the result: if the failing call had already begun to rebuild the profile, this
    // description would be at risk.
    profiler.GetProfile().SetDescriptionTag("kept");
    EXPECT_EQ(VhErrorCodeOf([&] { profiler.CalcDirectLink(nullptr); }), VhFileNotOpen);
    VhString description;
    EXPECT_EQ(VhTestStr(profiler.GetProfile().GetDescription(description)), "kept");
    // With embedding off, the same profiler and the same profile object succeed, so the error came
    // from the embedding alone and left the profiler usable.
    profiler.SetOption("SaveProfiles", "0");
    profiler.CalcDirectLink(nullptr);
    EXPECT_EQ(profiler.GetProfile().GetHeader().deviceClass, VhFourCC("abst"));
}

// "DLExceptions" hands its flags to one exception behind the model, with "FilterExceptions";
// without them there is none.
TEST(AmbrixDirectLinkTest, ExceptionFlagsReachTheException)
{
    struct DirectLinkFlagsRow
    {
        const char* name;
        const char* option;
        // The full list expected from the recorder; empty means that no exception was made. A
        // second exception would fail the comparison too.
        std::vector<uint32_t> flags;
    };
    const DirectLinkFlagsRow rows[] = {
        {"no option", "", {}},
        {"0", "0", {}},
        {"pure black", "1", {0x80001}},
    };
    // Two presses that print alike, at the nodes of a 3-point grid.
    VhMatrix input(4, 81, VhColorTypeCMYK);
    // Counts through all 3^4 = 81 ink combinations by peeling off base-3 digits. For j = 47 the
    // digits are 2, 0, 2, 1, giving 100, 0, 100 and 50 percent.
    for (int32_t j = 0; j < 81; ++j)
        for (int32_t i = 0, rest = j; i < 4; ++i, rest /= 3)
            input(i, j) = 50.0 * (rest % 3);
    const VhMatrix& output = input;
    for (const DirectLinkFlagsRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        // A new recorder for each row keeps flags from an earlier row out of the comparison.
        AmbrixLinkExceptionRecorder profiler;
        DirectLinkSetData(profiler, input, output);
        profiler.SetOption("ProfileType", "DirectLink");
        profiler.SetOption("DLExceptions", row.option);
        profiler.SetOption("GridA2B0", "3");
        profiler.CalcProfileByType(nullptr);
        EXPECT_EQ(profiler.flags, row.flags);
        EXPECT_EQ(profiler.GetProfile().GetHeader().deviceClass, VhFourCC("link"));
    }
}
