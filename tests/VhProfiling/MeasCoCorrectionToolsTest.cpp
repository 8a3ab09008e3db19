/*
 * Runs the correction tools on a real CMYK characterisation chart and on small charts made from
 * it, and compares colours, patch counts, file names and statistics. The helpers cut a chart to
 * its first patches, turn its Lab values into spectra and wrap it in a one-set list. Tests then
 * set options as strings, call Process or Run, and read the measured block back. Several build
 * repeated patches with a known offset, so that the average and the distance each patch moves can
 * be worked out by hand. A closing test passes the same spectral chart through four tools to check
 * that reflectance input gives reflectance output.
 */
#include "MeasCoTools.h"

#include "VhColorTools.h"
#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhCommMessage.h"
#include "VhError.h"
#include "VhObjectPtr.h"
#include "VhPredefinedColorCharts.h"
#include "VhSmoothing.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{
// The tests that use this chart need the file on the machine, and some of their expectations
// depend on its content, such as patch 0 being the paper.
const char* const kToolsFogra29 = "/usr/share/color/icc/FOGRA29L.ti3";

VhColorChart ToolsFogra29()
{
    return VhColorChart(VhFileSpec(VhString(kToolsFogra29)));
}

// The first n patches of a chart pair.
VhColorChart ToolsFirstPatches(const VhColorChart& chart, int32_t n)
{
    // n must not exceed the patch count of either block, because the loop reads columns 0 to n - 1
    // from both.
    VhMatrix device = chart.GetData(VhColorClassDevice);
    VhMatrix measured = chart.GetData(VhColorClassCIE);
    VhMatrix d(device.GetRows(), n, device.GetType()), m(measured.GetRows(), n, measured.GetType());
    for (int32_t i = 0; i < n; ++i)
    {
        d.SetColumn(i, device.GetColumn(i));
        m.SetColumn(i, measured.GetColumn(i));
    }
    VhColorChart part(d, m, nullptr);
    // The new chart is built from bare matrices and has no file name of its own, while the tools
    // derive their output names from it.
    part.SetFileSpec(chart.GetFileSpec());
    return part;
}

// The chart with its Lab values as spectra of a flat grey shaped to them.
VhColorChart ToolsSpectral(const VhColorChart& chart)
{
    const VhMatrix lab = chart.GetData(VhColorClassCIE);
    // One flat 36-band spectrum at 0.5 for each patch; VhColorsToSpectra gets these as the
    // starting shape and the Lab values as the colours to reach.
    VhMatrix flat(36, lab.GetCols(), VhColorTypeRefl);
    flat.Fill(0.5);
    VhMatrix spectra;
    VhColorsToSpectra(spectra, flat, lab, nullptr);
    // Starting from a copy keeps the device values and file name, so the spectral chart can stand
    // in for the Lab one in the name checks too.
    VhColorChart result(chart);
    result.AddData(spectra, true);
    return result;
}

MeasCoData ToolsList(const VhColorChart& chart)
{
    MeasCoData list;
    // The set goes in unselected. Run still processes it, since with no selection a lone set is
    // the one to take.
    list.Add(chart, false);
    return list;
}

double ToolsMaxDelta(const VhMatrix& a, const VhMatrix& b)
{
    // MeasCoDifferences fills both numbers through references; the mean is dropped here because
    // callers want the worst patch.
    double mean = 0.0, largest = 0.0;
    MeasCoDifferences(a, b, mean, largest);
    return largest;
}
} // namespace

TEST(MeasCoCorrectTest, OptionsSetTheFlags)
{
    struct CorrectFlagsRow
    {
        const char* name;
        std::vector<std::pair<const char*, const char*>> options;
        int32_t flags;
    };
    // Errors count 1 and overprint counts 2, and a new tool has both on. CorrectMode writes the
    // whole value, the other two options change just their own bit: starting at 3, errors off
    // leaves 2 and overprint off leaves 1. Options are applied in the order listed, so
    // "CorrectMode" has to come first where a row builds on 0.
    const std::vector<CorrectFlagsRow> rows = {
        {"at construction", {}, 3},
        {"errors off, overprint on", {{"CorrectErrors", "0"}, {"CorrectOverprint", "1"}}, 2},
        {"overprint off", {{"CorrectOverprint", "0"}}, 1},
        {"mode 0", {{"CorrectMode", "0"}}, 0},
        {"yes sets errors", {{"CorrectMode", "0"}, {"CorrectErrors", "yes"}}, 1},
        {"TRUE sets overprint", {{"CorrectMode", "0"}, {"CorrectOverprint", "TRUE"}}, 2}};
    for (const CorrectFlagsRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        MeasCoCorrect tool;
        for (const auto& option : row.options)
            tool.SetOption(option.first, option.second);
        EXPECT_EQ(tool.GetFlags(), row.flags);
    }
    MeasCoCorrect tool;
    // Option names are case-sensitive, unlike the value "TRUE" above, which is accepted.
    EXPECT_EQ(VhErrorCodeOf([&] { tool.SetOption("correctErrors", "1"); }), VhArgErr);
}

TEST(MeasCoCorrectTest, RepeatsAgreeAndSpectraStaySpectral)
{
    // The first 40 patches twice, the repeats measured 2 L* darker.
    const VhColorChart part = ToolsFirstPatches(ToolsFogra29(), 40);
    VhMatrix device = part.GetData(VhColorClassDevice), lab = part.GetData(VhColorClassCIE);
    // Patch i and its repeat sit 40 columns apart, so the tool has to find repeats by device
    // values and not by neighbouring position.
    VhMatrix d(4, 80, VhColorTypeCMYK), m(3, 80, VhColorTypeLab);
    for (int32_t i = 0; i < 40; ++i)
    {
        d.SetColumn(i, device.GetColumn(i));
        d.SetColumn(40 + i, device.GetColumn(i));
        m.SetColumn(i, lab.GetColumn(i));
        VhVector darker = lab.GetColumn(i);
        darker[0] -= 2.0;
        m.SetColumn(40 + i, darker);
    }
    VhColorChart twice(d, m, nullptr);
    twice.SetFileSpec(VhFileSpec(VhString("/data/twice.txt")));
    MeasCoCorrect tool;
    // With both corrections switched off, what remains is the averaging of repeats, so the
    // expected values below are simple means.
    tool.SetOption("CorrectMode", "0");
    const VhColorChart result = tool.Process(twice, nullptr, nullptr);
    const VhMatrix corrected = result.GetData(VhColorClassCIE);
    for (int32_t i = 0; i < 40; ++i)
        EXPECT_LT(corrected.GetColumn(i).Distance(corrected.GetColumn(40 + i)), 1e-9) << i;
    EXPECT_EQ(result.GetFileSpec().GetFileName(), VhString("twice-Corrected.txt"));
    VhDataBase stats;
    tool.Process(twice, &stats, nullptr);
    // Measurements of L and L - 2 meet at L - 1, so each moves by 1. The fallback of -1 makes a
    // missing statistic fail the check instead of passing as a small number.
    EXPECT_NEAR(stats.GetDouble("_CorrectMaxDelta", -1.0), 1.0, 0.01);

    const VhColorChart spectral = ToolsSpectral(ToolsFirstPatches(ToolsFogra29(), 200));
    // This tool keeps its default flags, so the spectral path is tried with both corrections on.
    MeasCoCorrect full;
    const VhMatrix out = full.Process(spectral, nullptr, nullptr).GetData(VhColorClassCIE);
    EXPECT_EQ(out.GetType(), VhColorTypeRefl);
    EXPECT_EQ(out.GetRows(), 36);
    EXPECT_EQ(out.GetCols(), 200);
}

TEST(MeasCoWhiteTest, ModesMoveThePaper)
{
    const VhColorChart fogra = ToolsFogra29();
    const VhVector target(3, VhColorTypeLab, 93.0, 0.0, -3.0);
    struct WhiteModeRow
    {
        const char* mode;
        double tolerance;
    };
    // Each mode must bring the paper to the same target; mode 0 is held to a tighter limit than
    // modes 1 and 2.
    const std::vector<WhiteModeRow> rows = {{"0", 0.01}, {"1", 0.05}, {"2", 0.05}};
    for (const WhiteModeRow& row : rows)
    {
        SCOPED_TRACE(row.mode);
        MeasCoWhite tool;
        tool.SetOption("WhiteColor", "93 0 -3");
        tool.SetOption("WhiteMode", row.mode);
        const MeasCoData result = tool.Run(ToolsList(fogra), nullptr);
        // The list had one set, so the result is at index 0, and column 0 of the chart is its
        // paper patch.
        const VhColorChart& chart = result.GetChartAt(0);
        const VhVector paper = chart.GetData(VhColorClassCIE).GetColumn(0);
        EXPECT_EQ(paper.GetType(), VhColorTypeLab);
        EXPECT_LT(paper.Distance(target), row.tolerance);
        EXPECT_EQ(chart.GetFileSpec().GetFileName(), VhString("FOGRA29L-White.txt"));
    }
    MeasCoWhite tool;
    tool.SetOption("WhiteColor", "93 0 -3");
    // SetOption takes an out-of-range mode without complaint; the error comes when Run uses it.
    tool.SetOption("WhiteMode", "3");
    EXPECT_EQ(VhErrorCodeOf([&] { tool.Run(ToolsList(fogra), nullptr); }), VhArgErr);
    // Too few numbers and text that isn't a number give different error codes. A colour needs
    // three values, so a single "0" is too short.
    EXPECT_EQ(VhErrorCodeOf([&] { tool.SetOption("WhiteColor", "0"); }), VhBufferTooSmall);
    EXPECT_EQ(VhErrorCodeOf([&] { tool.SetOption("WhiteColor", "93 zero 1"); }), VhWrongDataType);
    // An empty message is refused, as this tool has to be told a white.
    EXPECT_EQ(VhErrorCodeOf([&] { tool.SetParameters(VhCommMessage()); }), VhArgErr);
    // Two sets, none selected: the tool takes exactly one.
    MeasCoData two = ToolsList(fogra);
    two.Add(fogra, false);
    EXPECT_FALSE(tool.CanRunOnAny(two));
    // Selecting one of the two sets leaves no doubt which to process, so the tool becomes
    // available.
    two.Select(1, true);
    EXPECT_TRUE(tool.CanRunOnAny(two));
}

TEST(MeasCoWhiteTest, SpectraStaySpectral)
{
    const VhColorChart spectral = ToolsSpectral(ToolsFirstPatches(ToolsFogra29(), 60));
    MeasCoWhite tool;
    tool.SetOption("WhiteColor", "93 0 -3");
    const VhMatrix out = tool.Process(spectral, nullptr, nullptr).GetData(VhColorClassCIE);
    EXPECT_EQ(out.GetType(), VhColorTypeRefl);
    EXPECT_EQ(out.GetCols(), 60);
    // The output is a spectrum, so it is converted to Lab first; the distance to the target then
    // has the same meaning as in the Lab test.
    EXPECT_LT(VhConvertColor(VhColorTypeLab, out.GetColumn(0))
                  .Distance(VhVector(3, VhColorTypeLab, 93.0, 0.0, -3.0)),
              0.05);
}

TEST(MeasCoRemoveTest, RepeatsAreAveragedOrRemoved)
{
    const VhColorChart part = ToolsFirstPatches(ToolsFogra29(), 30);
    const VhMatrix device = part.GetData(VhColorClassDevice), lab = part.GetData(VhColorClassCIE);
    // Here repeats are neighbours, at columns 2i and 2i + 1, and differ by 2 in a. Their mean
    // therefore lies 1 above the first measurement.
    VhMatrix d(4, 60, VhColorTypeCMYK), m(3, 60, VhColorTypeLab);
    for (int32_t i = 0; i < 30; ++i)
    {
        d.SetColumn(2 * i, device.GetColumn(i));
        d.SetColumn(2 * i + 1, device.GetColumn(i));
        m.SetColumn(2 * i, lab.GetColumn(i));
        VhVector other = lab.GetColumn(i);
        other[1] += 2.0;
        m.SetColumn(2 * i + 1, other);
    }
    VhColorChart pairs(d, m, nullptr);
    pairs.SetFileSpec(VhFileSpec(VhString("/data/pairs.txt")));
    // Keyword 1 holds the row length. 12 is given explicitly so that a kept value can be told from
    // a newly guessed one.
    pairs.SetKeywordById(1, "12");
    struct RemoveRow
    {
        const char* name;
        const char* remove;
        int32_t patches;
        VhString rowLength;
    };
    // Kept, the stored row length stays; removed, it is the default for the new count.
    const std::vector<RemoveRow> rows = {
        {"kept", "0", 60, "12"},
        {"removed", "1", 30, VhString::Format("%d", VhGuessRowLength(30))}};
    for (const RemoveRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        MeasCoRemove tool;
        tool.SetOption("RedundancyMode", "1");
        tool.SetOption("RedundancyRemove", row.remove);
        VhDataBase stats;
        const VhColorChart result = tool.Process(pairs, &stats, nullptr);
        const VhMatrix out = result.GetData(VhColorClassCIE);
        ASSERT_EQ(out.GetCols(), row.patches);
        EXPECT_EQ(result.GetData(VhColorClassDevice).GetCols(), row.patches);
        // The pairs still exist only in the kept case; with 30 patches left, column 2i + 1 would
        // run past the end for larger i.
        if (row.patches == 60)
        {
            for (int32_t i = 0; i < 30; ++i)
                EXPECT_LT(out.GetColumn(2 * i).Distance(out.GetColumn(2 * i + 1)), 1e-9);
        }
        // Holds in both rows: column 0 is the first averaged patch whether its repeat stays or
        // goes.
        EXPECT_NEAR(out(1, 0), lab(1, 0) + 1.0, 1e-9);
        EXPECT_EQ(result.GetKeywordById(1, ""), row.rowLength);
        // The keyword is set to "true" even when the repeats were averaged and kept, so it can't
        // be used to tell whether the patch count shrank.
        EXPECT_EQ(result.GetKeyword(".RedundanciesRemoved", ""), VhString("true"));
        EXPECT_EQ(result.GetFileSpec().GetFileName(), VhString("pairs-RemovedRedundancies.txt"));
        // Counts describe the input: 60 measurements in 30 groups, whichever row runs. This needs
        // the first 30 patches of the file to have distinct device values.
        EXPECT_EQ(stats.GetLong("_RedundancyCount", -1), 60);
        EXPECT_EQ(stats.GetLong("_RedundancyGroupCount", -1), 30);
        EXPECT_NEAR(stats.GetDouble("_RedundancyMaxDelta", -1.0), 1.0, 0.05);
    }
}

TEST(MeasCoRemoveTest, QualityFollowsTheLargestMove)
{
    // One patch measured twice, the two measurements moved apart by 2 d: each moves by d.
    struct RedundancyQualityRow
    {
        double largest;
        double quality;
    };
    // The rows fit a straight fall from 1 at a move of 0.1 to 0 at 5.0: for 2.55 this is (5 -
    // 2.55) / 4.9 = 0.5. Outside that span the quality stays at 1 or 0.
    const std::vector<RedundancyQualityRow> rows = {{0.0, 1.0}, {0.1, 1.0}, {2.55, 0.5},
                                                    {5.0, 0.0}, {8.0, 0.0}};
    for (const RedundancyQualityRow& row : rows)
    {
        SCOPED_TRACE(row.largest);
        VhMatrix d(4, 2, VhColorTypeCMYK), m(3, 2, VhColorTypeLab);
        d.Fill(20.0);
        m.SetColumn(0, VhVector(3, VhColorTypeLab, 60.0, 0.0, 0.0));
        // For 2.55 the second lightness is 65.1 and the mean 62.55, so both patches move by 2.55.
        m.SetColumn(1, VhVector(3, VhColorTypeLab, 60.0 + 2.0 * row.largest, 0.0, 0.0));
        MeasCoRemove tool;
        tool.SetOption("RedundancyMode", "1");
        VhDataBase stats;
        tool.Process(VhColorChart(d, m, nullptr), &stats, nullptr);
        EXPECT_NEAR(stats.GetDouble("_RedundancyQuality", -1.0), row.quality, 1e-3);
    }
}

TEST(MeasCoRemoveTest, ASetWithoutDeviceValuesIsOneColour)
{
    VhMatrix m(3, 3, VhColorTypeLab);
    m.SetColumn(0, VhVector(3, VhColorTypeLab, 50.0, 0.0, 0.0));
    m.SetColumn(1, VhVector(3, VhColorTypeLab, 60.0, 3.0, 0.0));
    m.SetColumn(2, VhVector(3, VhColorTypeLab, 70.0, 0.0, 3.0));
    // Without a device block nothing tells the patches apart, so the three form a single group.
    // The means are 180 / 3 = 60 for L and 3 / 3 = 1 for a and for b.
    VhColorChart chart(VhMatrix(), m, nullptr);
    MeasCoRemove tool;
    tool.SetOption("RedundancyMode", "1");
    const VhColorChart result = tool.Process(chart, nullptr, nullptr);
    EXPECT_EQ(result.GetData(VhColorClassDevice).GetCols(), 0);
    const VhMatrix out = result.GetData(VhColorClassCIE);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_LT(out.GetColumn(i).Distance(VhVector(3, VhColorTypeLab, 60.0, 1.0, 1.0)), 1e-9);
}

TEST(MeasCoMergeTest, ModesAndNames)
{
    struct MergeModeRow
    {
        const char* value;
        const char* name;
    };
    // Mode names are matched by case: "perfect" isn't "Perfect" and ends up with the same display
    // name as "0", without an error.
    const std::vector<MergeModeRow> rows = {{"Gray", "Correct-Gray"},
                                            {"Neutral", "Neutral-Black"},
                                            {"Perfect", "Perfect-Black"},
                                            {"perfect", "Merge-Black"},
                                            {"0", "Merge-Black"}};
    for (const MergeModeRow& row : rows)
    {
        SCOPED_TRACE(row.value);
        MeasCoMerge tool;
        tool.SetOption("BlackOverprintMode", row.value);
        EXPECT_EQ(tool.GetDisplayName(), VhString(row.name));
        EXPECT_EQ(tool.GetText(), VhString("None"));
    }
    const VhColorChart spectral = ToolsSpectral(ToolsFogra29());
    // A fresh tool is used because the loop's tools have other modes; the "-Black" suffix is thus
    // checked for the default mode.
    MeasCoMerge tool;
    const VhColorChart result = tool.Process(spectral, nullptr, nullptr);
    EXPECT_EQ(result.GetData(VhColorClassCIE).GetType(), VhColorTypeRefl);
    EXPECT_EQ(result.GetFileSpec().GetFileName(), VhString("FOGRA29L-Black.txt"));
}

TEST(MeasCoSmoothTest, AmountAndQuality)
{
    const VhColorChart fogra = ToolsFogra29();
    const VhMatrix measured = fogra.GetData(VhColorClassCIE);
    MeasCoSmooth none;
    // Amount 0 must return the measured values, yet the result is still renamed and still reports
    // its statistics.
    none.SetOption("SmoothAmount", "0");
    VhDataBase stats;
    const VhColorChart kept = none.Process(fogra, &stats, nullptr);
    EXPECT_LT(ToolsMaxDelta(measured, kept.GetData(VhColorClassCIE)), 1e-6);
    EXPECT_NEAR(stats.GetDouble("_SmoothQuality", -1.0), 1.0, 1e-9);
    EXPECT_EQ(kept.GetFileSpec().GetFileName(), VhString("FOGRA29L-Smoothed.txt"));

    MeasCoSmooth all;
    all.SetOption("SmoothAmount", "100");
    VhDataBase allStats;
    const VhMatrix model = all.Process(fogra, &allStats, nullptr).GetData(VhColorClassCIE);
    // At 100 the output must equal what VhSmoothing gives for the same data. Both sides are
    // compared in Lab, hence the conversion.
    const VhMatrix expected = VhConvertColorMatrix(
        VhColorTypeLab, VhSmoothing(3).Smooth(measured, fogra.GetData(VhColorClassDevice), nullptr));
    EXPECT_LT(ToolsMaxDelta(expected, model), 1e-6);
    const double mean = allStats.GetDouble("_SmoothAverageDelta", -1.0);
    const double largest = allStats.GetDouble("_SmoothMaxDelta", -1.0);
    EXPECT_GT(largest, 0.0);
    // Quality is the geometric mean of two scores. A mean of 1 and a largest of 4 give 0.8 each,
    // so 0.8 in all. Each score is cut off at 0 by itself: otherwise two negative scores would
    // multiply to a positive quality.
    EXPECT_NEAR(allStats.GetDouble("_SmoothQuality", -1.0),
                std::sqrt(std::max(0.0, 1.0 - 0.2 * mean) * std::max(0.0, 1.0 - 0.05 * largest)),
                1e-6);

    MeasCoSmooth few;
    // The chart has fewer than 2000 patches, so this minimum shuts it out; 0 lets it in again.
    few.SetOption("SmoothMinPatches", "2000");
    EXPECT_FALSE(few.CheckData(fogra));
    few.SetOption("SmoothMinPatches", "0");
    EXPECT_TRUE(few.CheckData(fogra));
}

TEST(MeasCoSmoothTest, ProtectLightsWeights)
{
    struct ProtectLightsRow
    {
        double cyan;
        double weight;
    };
    // 10 %: the protection ends at 15 %; 12.5 % is halfway, eased to 0.5.
    const std::vector<ProtectLightsRow> rows = {
        {5.0, 0.0}, {10.0, 0.0}, {12.5, 0.5}, {11.25, 0.125}, {15.0, 1.0}, {20.0, 1.0}};
    // The weight is the share of the smoothed value. 11.25 % lies a quarter of the way from 10 to
    // 15, where the curve gives 2 * 0.25 * 0.25 = 0.125 and a straight line would give 0.25.
    MeasCoSmooth tool;
    tool.SetOption("SmoothProtectLights", "10");
    for (const ProtectLightsRow& row : rows)
    {
        SCOPED_TRACE(row.cyan);
        VhMatrix d(4, 1, VhColorTypeCMYK);
        d.Fill(0.0);
        d(0, 0) = row.cyan;
        VhMatrix smoothed(3, 1, VhColorTypeLab), measured(3, 1, VhColorTypeLab);
        smoothed.SetColumn(0, VhVector(3, VhColorTypeLab, 80.0, -10.0, 0.0));
        measured.SetColumn(0, VhVector(3, VhColorTypeLab, 90.0, -10.0, 0.0));
        const VhMatrix out = tool.ProtectLights(d, smoothed, measured);
        // Measured lightness is 90 and smoothed is 80, so a weight of 0.125 must give 88.75. Full
        // protection leaves 90.
        EXPECT_NEAR(out(0, 0), 90.0 - 10.0 * row.weight, 1e-9);
    }
    // A message's ProtectLights is a fraction already; its amount is percent.
    MeasCoSmooth fromMessage;
    fromMessage.SetParameters(VhCommMessage(0, 0, 40, "ProtectLights = 0.1\n"));
    // 40 is divided by 100, but 0.1 must arrive undivided; treated as percent it would become
    // 0.001.
    EXPECT_NEAR(fromMessage.GetAmount(), 0.4, 1e-12);
    EXPECT_NEAR(fromMessage.GetProtectLights(), 0.1, 1e-12);
}

TEST(MeasCoToolsTest, SpectraStaySpectralInEveryTool)
{
    const VhColorChart spectral = ToolsSpectral(ToolsFirstPatches(ToolsFogra29(), 200));
    // The wedge is made here just for its patch count: rescaling yields the patches of the target
    // chart, so the 200 input patches don't set the expected number.
    VhMatrix wedge;
    VhMakePredefinedChart(wedge, VhFindPredefinedChart("MediaWedge-V3"), nullptr);
    struct SpectralToolRow
    {
        const char* name;
        // A factory for each row lets tools of different classes share the table, each with its
        // options set before use.
        std::function<MeasCoTool*()> make;
        int32_t patches;
    };
    const std::vector<SpectralToolRow> rows = {
        {"smooth", [] { return new MeasCoSmooth; }, 200},
        {"redundancy",
         []
         {
             auto* tool = new MeasCoRemove;
             tool->SetOption("RedundancyRemove", "1");
             return tool;
         },
         200},
        {"rescale by a model",
         []
         {
             auto* tool = new MeasCoRescale;
             tool->SetOption("RescaleFile", "MediaWedge-V3");
             return tool;
         },
         wedge.GetCols()},
        {"tone value",
         []
         {
             auto* tool = new MeasCoToneValue;
             tool->SetOption("ToneValueMode", "Manual");
             // The first 200 patches have no 50 % cyan: it is added with a predicted spectrum.
             tool->SetOption("ToneValueParams", "0 50 100|0 10 0");
             return tool;
         },
         201}};
    for (const SpectralToolRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhObjectPtr<MeasCoTool> tool(row.make(), true);
        const VhMatrix out = tool->Process(spectral, nullptr, nullptr).GetData(VhColorClassCIE);
        EXPECT_EQ(out.GetType(), VhColorTypeRefl);
        EXPECT_EQ(out.GetRows(), 36);
        EXPECT_EQ(out.GetCols(), row.patches);
    }
}
