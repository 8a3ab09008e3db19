/*
 * Builds CMYK device links with command-line tools, has the profiler re-fit them to measured
 * prints, and judges the outcome in LittleCMS. The chart's CMYK values are the link's input, the
 * source profile gives the colours they should have, and the destination profile plays the press.
 * One test adds a cyan drift that the re-fit must reduce, and another has almost nothing to
 * correct, so the link has to stay close to what it was. The others cover absent transforms and
 * the flags handed on to a link exception. In each case the source, destination and link options
 * and the measurements precede the calculation.
 */
#include "AmbrixProfiler.h"

#include "../VhColor/VhTi3TestTools.h"
#include "AmbrixLcmsRun.h"
#include "AmbrixLinkExceptionRecorder.h"
#include "VhColorException.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhFileSpec.h"
#include "VhColorTrafo.h"
#include "VhICCProfile.h"
#include "VhICCTagLut.h"
#include "VhObjectPtr.h"
#include "VhTrafo.h"
#include "VhTestSupport.h"
#include "VhVectorDataSet.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace
{
fs::path OptimizeLinkProfile(const char* name)
{
    return fs::path(VH_LUT_PROFILES_DIR) / name;
}

// Sample numbers start at 1 and each matrix column becomes one line. The stream closes on return,
// so the chart is complete on disk before fakeread is started.
void OptimizeLinkWriteTi1(const fs::path& path, const VhMatrix& cmyk)
{
    std::ofstream out(path);
    out << "CTI1\n\nDESCRIPTOR \"chart\"\nKEYWORD \"COLOR_REP\"\nCOLOR_REP \"CMYK\"\n\n"
           "NUMBER_OF_FIELDS 5\nBEGIN_DATA_FORMAT\nSAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K\n"
           "END_DATA_FORMAT\n\nNUMBER_OF_SETS "
        << cmyk.GetCols() << "\nBEGIN_DATA\n";
    for (int32_t j = 0; j < cmyk.GetCols(); ++j)
        out << j + 1 << ' ' << cmyk(0, j) << ' ' << cmyk(1, j) << ' ' << cmyk(2, j) << ' '
            << cmyk(3, j) << '\n';
    out << "END_DATA\n";
}

using OptimizeLinkCmyk = std::array<double, 4>;

// Absolute Lab of the inks on the given press, one result per input. If no transform can be made,
// the failure is recorded and the result keeps its size with zero colours, so comparisons by index
// stay within bounds.
std::vector<cmsCIELab> OptimizeLinkLab(const fs::path& profile,
                                       const std::vector<OptimizeLinkCmyk>& cmyk)
{
    cmsHPROFILE device = cmsOpenProfileFromFile(profile.c_str(), "r");
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM run = cmsCreateTransform(device, TYPE_CMYK_DBL, lab, TYPE_Lab_DBL,
                                           INTENT_ABSOLUTE_COLORIMETRIC, cmsFLAGS_NOCACHE);
    std::vector<cmsCIELab> out(cmyk.size());
    if (run) cmsDoTransform(run, cmyk.data(), out.data(), cmsUInt32Number(cmyk.size()));
    EXPECT_NE(run, nullptr);
    if (run) cmsDeleteTransform(run);
    cmsCloseProfile(lab);
    cmsCloseProfile(device);
    return out;
}

// A link's output for CMYK values in LittleCMS.
std::vector<OptimizeLinkCmyk> OptimizeLinkThrough(const fs::path& link,
                                                  const std::vector<OptimizeLinkCmyk>& cmyk)
{
    // A link maps ink to ink, so both formats are CMYK in percent and the output can be fed
    // straight into OptimizeLinkLab.
    return AmbrixLcmsRun<OptimizeLinkCmyk, OptimizeLinkCmyk>(link, TYPE_CMYK_DBL, TYPE_CMYK_DBL,
                                                             cmyk);
}

// The print of a link: its output with fakeread's power of 1.2 on cyan, seen by the TR003 press.
std::vector<cmsCIELab> OptimizeLinkPrint(const fs::path& link,
                                         const std::vector<OptimizeLinkCmyk>& cmyk)
{
    // The order matters: the link runs first, then the drift acts on its output cyan, then the
    // press profile turns the ink into colour. A cyan of 50 leaving the link prints as about 43.5.
    std::vector<OptimizeLinkCmyk> printed = OptimizeLinkThrough(link, cmyk);
    for (OptimizeLinkCmyk& c : printed)
        c[0] = 100.0 * std::pow(std::clamp(c[0] / 100.0, 0.0, 1.0), 1.2);
    return OptimizeLinkLab(OptimizeLinkProfile("tr003_v2.icc"), printed);
}

// CIEDE2000 figures over a whole chart.
struct OptimizeLinkError
{
    double mean = 0.0;
    double max = 0.0;
};

// Compares entry by entry, so b needs at least as many colours as a. Empty input leaves both
// figures at 0.
OptimizeLinkError OptimizeLinkCompare(const std::vector<cmsCIELab>& a,
                                      const std::vector<cmsCIELab>& b)
{
    OptimizeLinkError error;
    for (size_t i = 0; i < a.size(); ++i)
    {
        const double d = cmsCIE2000DeltaE(&a[i], &b[i], 1, 1, 1);
        error.mean += d / double(a.size());
        error.max = std::max(error.max, d);
    }
    return error;
}
} // namespace

// A link printed on a press whose cyan drifted: the re-fitted link brings the print nearer to the
// source colours.
TEST(AmbrixOptimizeDeviceLinkTest, RefittedLinkMovesThePrintTowardsTheTargets)
{
    const fs::path folder = VhTestFolder();
    const fs::path link = folder / "link.icc";
    // -r2.1 asks for a version 2.1 profile and -t3 for the absolute intent, the same one the
    // Rendering option names further down.
    ASSERT_EQ(VhRunCommand("linkicc -r2.1 -t3 -o " + VhQuoted(link) + " " +
                           VhQuoted(OptimizeLinkProfile("fogra29_v2.icc")) + " " +
                           VhQuoted(OptimizeLinkProfile("tr003_v2.icc")))
                  .status,
              0);
    VhMatrix all, fogra;
    ReadTi3("/usr/share/color/icc/FOGRA29L.ti3", all, fogra);
    // Every third patch keeps the test short.
    VhMatrix chart(4, (all.GetCols() + 2) / 3, VhColorTypeCMYK);
    // The column count was rounded up to fit the stride of three: 10 patches would give 4 columns,
    // taken from 0, 3, 6 and 9, so the last index stays inside the source.
    for (int32_t j = 0; j < chart.GetCols(); ++j)
        for (int32_t i = 0; i < 4; ++i)
            chart(i, j) = all(i, 3 * j);
    OptimizeLinkWriteTi1(folder / "chart.ti1", chart);
    // With -p the chart values pass through the link before the power on cyan and the press
    // profile, the same chain that OptimizeLinkPrint rebuilds in LittleCMS.
    const VhCommandResult print =
        VhRunCommand("cd " + VhQuoted(folder) + " && fakeread -l -p link.icc -0 1.2 " +
                     VhQuoted(OptimizeLinkProfile("tr003_v2.icc")) + " chart");
    ASSERT_EQ(print.status, 0) << print.output;
    VhMatrix device, measured;
    ReadTi3((folder / "chart.ti3").string(), device, measured);
    // The measurements are paired with the device values by column, so a lost patch would upset
    // everything after this.
    ASSERT_EQ(device.GetCols(), chart.GetCols());

    AmbrixProfiler profiler;
    // Each matrix has its own descriptor, and the matrices stay alive until the calculation is
    // done.
    VhVectorDataSet deviceSet{}, measuredSet{};
    VhInitVectorDataSetFromMatrix(&deviceSet, &device);
    VhInitVectorDataSetFromMatrix(&measuredSet, &measured);
    profiler.SetDCSData(device.GetCols(), &deviceSet);
    profiler.SetPCSData(measured.GetCols(), &measuredSet);
    profiler.SetOption("ProfileType", "OptimizeDeviceLink");
    profiler.SetOption("SrcProfile", OptimizeLinkProfile("fogra29_v2.icc").c_str());
    profiler.SetOption("DstProfile", OptimizeLinkProfile("tr003_v2.icc").c_str());
    profiler.SetOption("Src2DstProfile", link.c_str());
    profiler.SetOption("Rendering", "3");
    profiler.CalcProfileByType(nullptr);
    const fs::path optimised = folder / "optimised.icc";
    profiler.GetProfile().WriteFile(VhFileSpec(optimised.c_str()), VhICCWriteVersion2, true);
    // The re-fit has to give a device link again, not an ordinary output profile.
    EXPECT_EQ(profiler.GetProfile().GetHeader().deviceClass, VhFourCC("link"));

    std::vector<OptimizeLinkCmyk> inputs(size_t(device.GetCols()));
    for (size_t j = 0; j < inputs.size(); ++j)
        for (size_t i = 0; i < 4; ++i)
            inputs[j][i] = device(int32_t(i), int32_t(j));
    // What the chart should look like: its CMYK values as the source press prints them. Both links
    // are measured against these same colours.
    const std::vector<cmsCIELab> targets =
        OptimizeLinkLab(OptimizeLinkProfile("fogra29_v2.icc"), inputs);
    // The old and the new link go through the same drift and the same press, so a change in the
    // error comes from the link alone.
    const OptimizeLinkError before = OptimizeLinkCompare(targets, OptimizeLinkPrint(link, inputs));
    const OptimizeLinkError after =
        OptimizeLinkCompare(targets, OptimizeLinkPrint(optimised, inputs));
    std::printf("Link optimised on its print: dE00 mean %.3f -> %.3f, max %.3f -> %.3f\n",
                before.mean, after.mean, before.max, after.max);
    // The worst patch has to improve as well, so a better average cannot hide a colour that became
    // worse.
    EXPECT_LT(after.mean, before.mean);
    EXPECT_LT(after.max, before.max);
}

TEST(AmbrixOptimizeDeviceLinkTest, MissingTransformsChangeNothing)
{
    // Each round leaves one of these out and sets the other two.
    const char* const keys[] = {"SrcProfile", "DstProfile", "Src2DstProfile"};
    VhMatrix device(4, 2, VhColorTypeCMYK), measured(3, 2, VhColorTypeLab);
    // Two patches are enough here: bare paper and, in column 1, solid black.
    device.Fill(0.0);
    measured.Fill(50.0);
    device(3, 1) = 100.0;
    VhVectorDataSet deviceSet{}, measuredSet{};
    VhInitVectorDataSetFromMatrix(&deviceSet, &device);
    VhInitVectorDataSetFromMatrix(&measuredSet, &measured);
    for (const char* missing : keys)
    {
        SCOPED_TRACE(missing);
        AmbrixProfiler profiler;
        profiler.SetDCSData(device.GetCols(), &deviceSet);
        profiler.SetPCSData(measured.GetCols(), &measuredSet);
        // This compares pointers, not text. It works because missing and key both come from the
        // same array.
        for (const char* key : keys)
            if (key != missing)
                profiler.SetOption(key, OptimizeLinkProfile("fogra29_v2.icc").c_str());
        // Put in before the failing call as a marker: if the description is still there
        // afterwards, the refusal did not clear or replace the profile.
        profiler.GetProfile().SetDescriptionTag("kept");
        const VhError error = VhErrorOf([&] { profiler.CalcOptimizeDeviceLink(nullptr); });
        EXPECT_EQ(error.GetCode(), VhArgErr);
        // The message names Src2DstProfile whichever of the three options is absent.
        EXPECT_TRUE(VhTestContains(error.GetText(), "Src2DstProfile")) << error.GetText();
        VhString description;
        EXPECT_EQ(VhTestStr(profiler.GetProfile().GetDescription(description)), "kept");
    }
}

// Both flag options go into one exception behind the refitted link, with "FilterExceptions";
// the tone-value flag alone makes no exception, only the tone-value correction in front.
TEST(AmbrixOptimizeDeviceLinkTest, ExceptionFlagsReachOneException)
{
    struct OptimizeLinkFlagsRow
    {
        const char* name;
        const char* exceptions;
        const char* optimizeExceptions;
        // The flag values expected from the recorder, one element per exception; an empty list
        // means that no exception is made.
        std::vector<uint32_t> flags;
    };
    // The options are decimal text. 1073741824 is 0x40000000, a single bit, and it must not lead
    // to an exception. In the last row 1 and 2 combine to 3, and the expected value also carries
    // 0x80000, which neither option sets.
    const OptimizeLinkFlagsRow rows[] = {
        {"none", "", "", {}},
        {"tone values alone", "1073741824", "", {}},
        {"both options", "1", "2", {0x80003}},
    };
    const fs::path link = VhTestFolder() / "flags.icc";
    // Five grid points per channel keep this link small; the test looks at flags, not at colour
    // accuracy.
    ASSERT_EQ(VhRunCommand("linkicc -r2.1 -t1 -n5 -o " + VhQuoted(link) + " " +
                           VhQuoted(OptimizeLinkProfile("fogra29_v2.icc")) + " " +
                           VhQuoted(OptimizeLinkProfile("tr003_v2.icc")))
                  .status,
              0);
    // The corners of the CMYK cube as the destination press printed them.
    std::vector<OptimizeLinkCmyk> corners;
    // The four bits of j switch the inks. For j = 11, binary 1011, the patch is 100 cyan, 50
    // magenta, no yellow and 100 black. Magenta's upper level is 50, so its corners are halftones.
    for (int32_t j = 0; j < 16; ++j)
        corners.push_back(
            {100.0 * (j & 1), 50.0 * (j >> 1 & 1), 100.0 * (j >> 2 & 1), 100.0 * (j >> 3 & 1)});
    const std::vector<cmsCIELab> printed =
        OptimizeLinkLab(OptimizeLinkProfile("tr003_v2.icc"), corners);
    VhMatrix device(4, 16, VhColorTypeCMYK), measured(3, 16, VhColorTypeLab);
    for (int32_t j = 0; j < 16; ++j)
    {
        for (int32_t i = 0; i < 4; ++i)
            device(i, j) = corners[size_t(j)][size_t(i)];
        measured(0, j) = printed[size_t(j)].L;
        measured(1, j) = printed[size_t(j)].a;
        measured(2, j) = printed[size_t(j)].b;
    }
    VhVectorDataSet deviceSet{}, measuredSet{};
    VhInitVectorDataSetFromMatrix(&deviceSet, &device);
    VhInitVectorDataSetFromMatrix(&measuredSet, &measured);
    for (const OptimizeLinkFlagsRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Takes the place of the plain profiler and exposes the flags it recorded. A new one for
        // each row keeps the flags of one row out of the next.
        AmbrixLinkExceptionRecorder profiler;
        profiler.SetDCSData(device.GetCols(), &deviceSet);
        profiler.SetPCSData(measured.GetCols(), &measuredSet);
        profiler.SetOption("ProfileType", "OptimizeDeviceLink");
        profiler.SetOption("SrcProfile", OptimizeLinkProfile("fogra29_v2.icc").c_str());
        profiler.SetOption("DstProfile", OptimizeLinkProfile("tr003_v2.icc").c_str());
        profiler.SetOption("Src2DstProfile", link.c_str());
        profiler.SetOption("DLExceptions", row.exceptions);
        profiler.SetOption("DLOptimizeExceptions", row.optimizeExceptions);
        // Three points per ink make 81 grid nodes, which keeps the three fits short.
        profiler.SetOption("GridA2B0", "3");
        profiler.CalcProfileByType(nullptr);
        EXPECT_EQ(profiler.flags, row.flags);
        EXPECT_EQ(profiler.GetProfile().GetHeader().deviceClass, VhFourCC("link"));
    }
}

namespace
{
// Both links on the 6^4 grid in LittleCMS: the largest ink difference, and the largest colour
// difference of their outputs printed by the destination.
struct OptimizeLinkChange
{
    double ink = 0.0;
    double deltaE = 0.0;
    OptimizeLinkCmyk worstInput{};
};

OptimizeLinkChange OptimizeLinkCompareLinks(const fs::path& before, const fs::path& after,
                                            const fs::path& destination)
{
    std::vector<OptimizeLinkCmyk> grid;
    // Reads j as a four-digit number in base 6, with cyan as the lowest digit and steps of 20
    // percent. For j = 259 each digit is 1, giving 20 percent of every ink. The last digit needs
    // no modulo because 1295 / 216 is 5.
    for (int32_t j = 0; j < 1296; ++j)
        grid.push_back({20.0 * (j % 6), 20.0 * (j / 6 % 6), 20.0 * (j / 36 % 6), 20.0 * (j / 216)});
    const std::vector<OptimizeLinkCmyk> a = OptimizeLinkThrough(before, grid);
    const std::vector<OptimizeLinkCmyk> b = OptimizeLinkThrough(after, grid);
    // Both outputs go through the same destination, so an ink difference that hardly shows in
    // print gives a small deltaE even when the ink figure is large.
    const std::vector<cmsCIELab> labA = OptimizeLinkLab(destination, a);
    const std::vector<cmsCIELab> labB = OptimizeLinkLab(destination, b);
    OptimizeLinkChange change;
    for (size_t j = 0; j < grid.size(); ++j)
    {
        for (size_t i = 0; i < 4; ++i)
            if (std::abs(a[j][i] - b[j][i]) > change.ink)
            {
                change.ink = std::abs(a[j][i] - b[j][i]);
                change.worstInput = grid[j];
            }
        change.deltaE = std::max(change.deltaE, cmsCIE2000DeltaE(&labA[j], &labB[j], 1, 1, 1));
    }
    return change;
}
} // namespace

// A chart printed through a link and measured just as the link's source would print it: with
// measured colours that are the targets there is nothing to correct, and the optimised link is the
// link it refines (it keeps its table's layout: LittleCMS's plain grid, ArgyllCMS's curves and
// grid). The chart's own measurement differs from its targets by what the source profile misses
// of it, and for the perceptual intent by the mapping onto the destination's black, and moves the
// link only as far as that.
TEST(AmbrixOptimizeDeviceLinkTest, NothingToCorrectKeepsTheLink)
{
    struct OptimizeLinkNullRow
    {
        const char* name;
        // The link's maker: its command before the profiles and the link's file.
        const char* maker;
        // Has to agree with the intent in the maker's command, since it becomes the Rendering
        // option of the re-fit.
        int32_t intent;
        bool measuredAreTargets;
        // The largest change allowed on the grid in any single ink, in percent.
        double inkTolerance;
        double deltaETolerance;
    };
    // The limits widen with what there is to correct: tightest where the measurement equals the
    // targets, wider for the chart's real measurement, and widest for the perceptual row.
    const OptimizeLinkNullRow rows[] = {
        {"measured as the targets, absolute", "linkicc -r2.1 -t3", 3, true, 0.5, 0.1},
        {"measured as the targets, ArgyllCMS link", "collink -ql -ia", 3, true, 0.5, 0.1},
        {"the chart's measurement, absolute", "linkicc -r2.1 -t3", 3, false, 1.0, 0.5},
        {"the chart's measurement, relative", "linkicc -r2.1 -t1", 1, false, 1.0, 0.5},
        {"the chart's measurement, perceptual", "linkicc -r2.1 -t0", 0, false, 2.0, 0.75},
    };
    const fs::path folder = VhTestFolder();
    const fs::path source = OptimizeLinkProfile("fogra39_v2.icc");
    const fs::path destination = OptimizeLinkProfile("tr003_v2.icc");
    VhMatrix device, chartLab;
    ReadTi3("/usr/share/color/icc/FOGRA39L.ti3", device, chartLab);
    // Confirms that the whole characterisation chart was read before the five slow fits begin.
    ASSERT_EQ(device.GetCols(), 1617);
    for (const OptimizeLinkNullRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        const fs::path link = folder / "link.icc";
        // The two tools order their arguments differently: linkicc takes the output through -o
        // before the profiles, collink takes it as the last argument.
        const bool linkicc = std::string(row.maker).rfind("linkicc", 0) == 0;
        ASSERT_EQ(VhRunCommand(std::string(row.maker) + " " + (linkicc ? "-o " + VhQuoted(link) + " " : "") +
                               VhQuoted(source) + " " + VhQuoted(destination) +
                               (linkicc ? "" : " " + VhQuoted(link)))
                      .status,
                  0);
        // The grid of the link, as the optimiser window takes it.
        VhICCProfile refined;
        refined.ReadFile(VhFileSpec(link.c_str()), VhICCReadAll);
        // A device link keeps its table under A2B0. The cast gives access to the grid size, and
        // the check after it stops the test if the tag is of another type.
        auto* table = static_cast<VhICCLutTag*>(refined.FindTag(VhFourCC("A2B0"))->CastTo("VhICCLutTag"));
        ASSERT_NE(table, nullptr);
        AmbrixProfiler profiler;
        profiler.SetOption("ProfileType", "OptimizeDeviceLink");
        profiler.SetOption("SrcProfile", source.c_str());
        profiler.SetOption("DstProfile", destination.c_str());
        profiler.SetOption("Src2DstProfile", link.c_str());
        profiler.SetOption("Rendering", std::to_string(row.intent).c_str());
        // The re-fit uses the link's own number of grid points. Another grid would resample the
        // table and change the output even with nothing to correct.
        profiler.SetOption("GridA2B0", std::to_string(table->GetGridPoints()).c_str());
        VhMatrix measured = chartLab;
        if (row.measuredAreTargets)
        {
            // The targets come from the profiler itself, so SrcProfile must be set by now. The
            // measurement then equals what the re-fit aims at, free of differences between two
            // colour engines.
            VhObjectPtr<VhTrafo> targets(profiler.GetOptionTrafo("SrcProfile", 3, 0), true);
            measured = VhConvertColorMatrix(VhColorTypeLab, targets->ApplyMatrix(device));
        }
        // Filled after measured has its final content, because the replacement above would
        // otherwise come too late for the descriptor.
        VhVectorDataSet deviceSet{}, measuredSet{};
        VhInitVectorDataSetFromMatrix(&deviceSet, &device);
        VhInitVectorDataSetFromMatrix(&measuredSet, &measured);
        profiler.SetDCSData(device.GetCols(), &deviceSet);
        profiler.SetPCSData(measured.GetCols(), &measuredSet);
        profiler.CalcProfileByType(nullptr);
        const fs::path optimised = folder / "optimised.icc";
        profiler.GetProfile().WriteFile(VhFileSpec(optimised.c_str()), VhICCWriteVersion2, true);
        const OptimizeLinkChange change = OptimizeLinkCompareLinks(link, optimised, destination);
        // A heavy overprint without cyan, followed through both links for the printed report; no
        // check depends on it.
        const OptimizeLinkCmyk solid{0.0, 100.0, 100.0, 100.0};
        const OptimizeLinkCmyk before = OptimizeLinkThrough(link, {solid})[0];
        const OptimizeLinkCmyk after = OptimizeLinkThrough(optimised, {solid})[0];
        // Printed before the checks, so the actual distances can be seen in a passing run too and
        // compared with the limits.
        std::printf("%s: the optimised link differs from its input by up to %.2f %% ink (at "
                    "%.0f/%.0f/%.0f/%.0f) and dE00 %.2f through the destination; 0/100/100/100: "
                    "%.1f/%.1f/%.1f/%.1f -> %.1f/%.1f/%.1f/%.1f\n",
                    row.name, change.ink, change.worstInput[0], change.worstInput[1],
                    change.worstInput[2], change.worstInput[3], change.deltaE, before[0], before[1],
                    before[2], before[3], after[0], after[1], after[2], after[3]);
        EXPECT_LE(change.ink, row.inkTolerance);
        EXPECT_LE(change.deltaE, row.deltaETolerance);
    }
}
