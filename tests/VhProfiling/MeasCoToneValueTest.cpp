/*
 * Checks that MeasCoToneValue changes the measured colours of a CMYK chart so that its tone value
 * increase follows an aim, given by hand, by a profile or by G7. The tests run the tool on FOGRA
 * charts, rebuild tone curves from the input and from the result with the same helper, and compare
 * the increase at 50 %. They also pin the suffix of the result's file name, the patch count, and
 * the errors for bad options.
 */
#include "MeasCoTools.h"

#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhCommMessage.h"
#include "VhError.h"
#include "VhICCProfile.h"
#include "VhObjectPtr.h"
#include "VhRampSamples.h"
#include "VhStatistics.h"
#include "VhTestSupport.h"
#include "VhToneValueCurves.h"
#include "VhTrafo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
const char* const kToneFogra28 = "/usr/share/color/icc/FOGRA28L.ti3";
const char* const kToneFogra29 = "/usr/share/color/icc/FOGRA29L.ti3";

VhColorChart ToneChart(const char* path)
{
    return VhColorChart(VhFileSpec(VhString(path)));
}

// FOGRA29L without its patch of 50 % cyan alone.
VhColorChart ToneFogra29WithoutHalfCyan()
{
    const VhColorChart fogra = ToneChart(kToneFogra29);
    VhMatrix device = fogra.GetData(VhColorClassDevice);
    VhMatrix measured = fogra.GetData(VhColorClassCIE);
    VhVector halfCyan(4, VhColorTypeCMYK, 50.0, 0.0, 0.0, 0.0);
    // Runs from the last column to the first, so that a removal does not shift the columns still
    // to be visited. Device and measured values lose the same column, which keeps the two matrices
    // paired.
    for (int32_t i = device.GetCols() - 1; i >= 0; --i)
        if (device.GetColumn(i).Distance(halfCyan) < 1e-9)
        {
            device.RemoveColumn(i);
            measured.RemoveColumn(i);
        }
    VhColorChart chart(device, measured, nullptr);
    // The chart built from matrices gets the source's file name back, because the tool derives the
    // name of its result from it.
    chart.SetFileSpec(fogra.GetFileSpec());
    return chart;
}

VhToneValueCurves ToneCurvesOf(const VhColorChart& chart)
{
    VhToneValueCurves curves;
    // The measured values are converted to Lab first, so charts before and after the tool go
    // through the same calculation whatever CIE type they hold.
    curves.Build(chart.GetData(VhColorClassDevice),
                 VhConvertColorMatrix(VhColorTypeLab, chart.GetData(VhColorClassCIE)));
    return curves;
}
} // namespace

TEST(MeasCoToneValueTest, OptionsAndSets)
{
    MeasCoToneValue tool;
    EXPECT_EQ(VhErrorCodeOf([&] { tool.SetOption("ToneValueMode", "0"); }), VhArgErr);
    // The mode names are case sensitive: G7 is accepted in the last test, g7 is refused here, and
    // so is a number in place of a name.
    EXPECT_EQ(VhErrorCodeOf([&] { tool.SetOption("ToneValueMode", "g7"); }), VhArgErr);
    EXPECT_EQ(VhErrorCodeOf([&] { tool.SetOption("ToneValueAim", "x"); }), VhArgErr);
    EXPECT_EQ(VhErrorCodeOf([&] { tool.SetParameters(VhCommMessage()); }), VhArgErr);
    const VhColorChart fogra = ToneChart(kToneFogra29);
    MeasCoData two;
    two.Add(fogra, false);
    two.Add(fogra, false);
    // Two charts in the list are not enough to run on; selecting one of them is.
    EXPECT_FALSE(tool.CanRunOnAny(two));
    two.Select(1, true);
    EXPECT_TRUE(tool.CanRunOnAny(two));
    VhMatrix rgb(3, 4, VhColorTypeRGB), lab(3, 4, VhColorTypeLab);
    rgb.Fill(100.0);
    lab.Fill(50.0);
    EXPECT_FALSE(tool.CheckData(VhColorChart(rgb, lab, nullptr)));
    // An odd number of tokens misses the increases of its last channel.
    tool.SetOption("ToneValueMode", "Manual");
    // The tokens between the bars come in pairs, tone steps and then increases, one pair per
    // channel. The third token opens magenta's pair without closing it, and the error comes from
    // Process, since SetOption stores the text without complaint.
    tool.SetOption("ToneValueParams", "0 50 100|0 12 0|0 100");
    EXPECT_EQ(VhErrorCodeOf([&] { tool.Process(fogra, nullptr, nullptr); }), VhIndexError);
}

TEST(MeasCoToneValueTest, AManualAimAddsItsPatchAndIsReached)
{
    const VhColorChart fogra = ToneFogra29WithoutHalfCyan();
    // One less than the 1485 patches of the full chart, which proves that the helper removed
    // exactly one.
    ASSERT_EQ(fogra.GetData(VhColorClassDevice).GetCols(), 1484);
    MeasCoToneValue tool;
    tool.SetOption("ToneValueMode", "Manual");
    // Cyan gets an increase of 12 at 50 %, so a 50 % step should print like 62 %. Magenta has no
    // pair of its own, and the check at the end expects an aim of 0 for it.
    tool.SetOption("ToneValueParams", "0 50 100|0 12 0");
    const VhColorChart result = tool.Process(fogra, nullptr, nullptr);
    EXPECT_EQ(result.GetFileSpec().GetFileName(), VhString("FOGRA29L-TVI.txt"));
    const VhMatrix device = result.GetData(VhColorClassDevice);
    // The set has no 50 % cyan step: it is added.
    ASSERT_EQ(device.GetCols(), 1485);
    EXPECT_EQ(result.GetData(VhColorClassCIE).GetCols(), 1485);
    // The new patch goes to the end, at index 1484, so the existing patches keep their positions.
    const VhVector added = device.GetColumn(1484);
    EXPECT_NEAR(added[0], 50.0, 1e-9);
    EXPECT_NEAR(added[1] + added[2] + added[3], 0.0, 1e-9);
    const VhToneValueCurves before = ToneCurvesOf(fogra);
    const VhToneValueCurves after = ToneCurvesOf(result);
    std::printf("manual aim: cyan TVI at 50 %% %.2f -> %.2f (aim 12), magenta %.2f -> %.2f "
                "(aim 0)\n",
                before.GetTVI(0, 50.0), after.GetTVI(0, 50.0), before.GetTVI(1, 50.0),
                after.GetTVI(1, 50.0));
    EXPECT_NEAR(after.GetTVI(0, 50.0), 12.0, 0.5);
    EXPECT_NEAR(after.GetTVI(1, 50.0), 0.0, 0.5);
}

TEST(MeasCoToneValueTest, AProfileAimMovesTheTonesTowardsTheProfile)
{
    const std::string profilePath = std::string(VH_LUT_PROFILES_DIR) + "/fogra29_v2.icc";
    const VhColorChart fogra28 = ToneChart(kToneFogra28);
    MeasCoToneValue tool;
    tool.SetOption("ToneValueMode", "Profile");
    tool.SetOption("ToneValueProfile", profilePath.c_str());
    const VhColorChart result = tool.Process(fogra28, nullptr, nullptr);
    EXPECT_EQ(result.GetFileSpec().GetFileName(), VhString("FOGRA28L-TVI.txt"));
    // The aim: the profile's own ramps.
    VhICCProfile profile;
    profile.ReadFile(VhFileSpec(VhString(profilePath.c_str())), VhICCReadAll);
    VhObjectPtr<VhTrafo> trafo(profile.CreateDeviceToPCSTrafo(3, VhICCOwnTables, nullptr), true);
    VhMatrix ramps;
    // The ramps are sent through the profile and built into curves by the same class as the
    // charts, so the aim and the results are directly comparable.
    VhMakeRampSamples(ramps, VhColorTypeCMYK, 0);
    VhToneValueCurves aim;
    aim.Build(ramps, trafo->ApplyMatrix(ramps, nullptr));
    const VhToneValueCurves before = ToneCurvesOf(fogra28);
    const VhToneValueCurves after = ToneCurvesOf(result);
    for (int32_t c = 0; c < 4; ++c)
    {
        SCOPED_TRACE(c);
        const double a = aim.GetTVI(c, 50.0);
        std::printf("FOGRA28L channel %d TVI at 50 %%: %.2f -> %.2f (profile %.2f)\n", c,
                    before.GetTVI(c, 50.0), after.GetTVI(c, 50.0), a);
        // The test asks for a move towards the aim, not for reaching it. With an aim of 14 and 20
        // before, the result has to lie strictly between 8 and 20; a channel that starts exactly
        // on the aim could not pass.
        EXPECT_LT(std::fabs(after.GetTVI(c, 50.0) - a), std::fabs(before.GetTVI(c, 50.0) - a));
    }
}

TEST(MeasCoToneValueTest, G7NamesItsResult)
{
    MeasCoToneValue tool;
    tool.SetOption("ToneValueMode", "G7");
    const VhColorChart result = tool.Process(ToneChart(kToneFogra29), nullptr, nullptr);
    EXPECT_EQ(result.GetFileSpec().GetFileName(), VhString("FOGRA29L-G7.txt"));
    // G7 leaves the patch count as it was; unlike the manual aim above, it adds no step to this
    // chart.
    EXPECT_EQ(result.GetData(VhColorClassCIE).GetCols(), 1485);
}
