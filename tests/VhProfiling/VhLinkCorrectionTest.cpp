/*
 * Checks that a CMYK device link, corrected or refitted from a measured print, brings the next
 * print closer to its target colours. CorrectionPrepare builds the shared starting point: a link,
 * the destination model, a chart, the target colours and a first simulated print. The two print
 * tests hand these to VhDeviceValueCorrector, write the resulting transform as a link profile,
 * print the same chart through it and compare the deviations before and after. Column i stands for
 * the same patch in the chart, target and measurement matrices, so patch order must survive every
 * step. The last test covers null transforms.
 */
#include "VhDeviceValueCorrector.h"

#include "../VhColor/VhTi3TestTools.h"
#include "VhColorDifference.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhFileSpec.h"
#include "VhICCProfile.h"
#include "VhICCProfileLink.h"
#include "VhInterpolationPointSet.h"
#include "VhObjectPtr.h"
#include "VhTestSupport.h"
#include "VhTrafo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

namespace
{
// The ICC number for absolute colorimetric, which keeps the paper colour in both targets and
// predictions; the same 3 is passed to linkicc as its intent.
constexpr int32_t kCorrectionAbsolute = 3;
// Grid points of the links written for the print.
constexpr int32_t kCorrectionGrid = 11;
// The print drifts: ArgyllCMS raises the destination's cyan to this power.
constexpr const char* kCorrectionDrift = "1.2";

std::filesystem::path CorrectionProfile(const char* name)
{
    return std::filesystem::path(VH_LUT_PROFILES_DIR) / name;
}

VhObjectPtr<VhICCProfile> CorrectionRead(const std::filesystem::path& path)
{
    VhObjectPtr<VhICCProfile> profile(new VhICCProfile(), true);
    profile->ReadFile(VhFileSpec(VhString(path.c_str())), VhICCReadAll);
    return profile;
}

VhObjectPtr<VhTrafo> CorrectionModel(VhICCProfile& profile, int32_t intent)
{
    return VhObjectPtr<VhTrafo>(profile.CreateDeviceToPCSTrafo(intent, VhICCOwnTables, nullptr),
                                true);
}

// A CMYK chart of four steps per channel.
VhMatrix CorrectionChart()
{
    const double steps[] = {0.0, 100.0 / 3.0, 200.0 / 3.0, 100.0};
    VhMatrix chart(4, 256, VhColorTypeCMYK);
    // Each channel reads its own two bits of the patch index, so the 256 columns are all 4^4
    // combinations, once each. Patch 27 (binary 00 01 10 11) gets C 100, M 66.7, Y 33.3 and K 0.
    for (int32_t i = 0; i < 256; ++i)
        for (int32_t c = 0; c < 4; ++c)
            chart(c, i) = steps[(i >> (2 * c)) & 3];
    return chart;
}

// The chart printed by ArgyllCMS: through the link, then the drifting destination device.
VhMatrix CorrectionPrint(const VhMatrix& chart, const std::filesystem::path& link,
                         const std::string& name)
{
    // Five fields: the sample number and four inks. The stream writes six significant digits, so a
    // third of full ink is printed as 33.3333.
    std::ostringstream ti1;
    ti1 << "CTI1\n\nDESCRIPTOR \"link correction chart\"\nCOLOR_REP \"CMYK\"\n\n"
        << "NUMBER_OF_FIELDS 5\nBEGIN_DATA_FORMAT\nSAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K\n"
        << "END_DATA_FORMAT\n\nNUMBER_OF_SETS " << chart.GetCols() << "\nBEGIN_DATA\n";
    for (int32_t i = 0; i < chart.GetCols(); ++i)
        ti1 << i + 1 << " " << chart(0, i) << " " << chart(1, i) << " " << chart(2, i) << " "
            << chart(3, i) << "\n";
    ti1 << "END_DATA\n";
    const std::filesystem::path base = VhTestFolder() / name;
    VhWriteTestFile(base.string() + ".ti1", ti1.str());
    // fakeread takes the base name without extension, reads the .ti1 written above and leaves its
    // Lab readings in the .ti3. The power bends only intermediate cyan: 66.7 coming out of the
    // link prints as about 61.5, while 0 and 100 stay put.
    const VhCommandResult run =
        VhRunCommand("fakeread -l -p " + VhQuoted(link) + " -0 " + kCorrectionDrift + " " +
                         VhQuoted(CorrectionProfile("tr003_v2.icc")) + " " + VhQuoted(base),
                     true);
    // A fatal ASSERT needs a function returning void, so a failed run is recorded here and
    // execution goes on to the reading step.
    EXPECT_EQ(run.status, 0) << run.output;
    VhMatrix device;
    VhMatrix measured;
    ReadTi3(base.string() + ".ti3", device, measured);
    return measured;
}

struct CorrectionStats
{
    double mean = 0.0;
    double max = 0.0;
};

// Compares column by column, so both matrices must hold the same patches in the same order, with
// at least as many targets as measurements.
CorrectionStats CorrectionDeviation(const VhMatrix& measured, const VhMatrix& targets)
{
    VhColorDifference e2000(VhColorDifference::E2000);
    CorrectionStats stats;
    for (int32_t i = 0; i < measured.GetCols(); ++i)
    {
        VhVector m = measured.GetColumn(i);
        VhVector t = targets.GetColumn(i);
        m.SetType(measured.GetType());
        t.SetType(targets.GetType());
        const double d = e2000.Difference(m, t);
        // Each patch adds its share of the mean at once, so no division follows the loop, and
        // without patches both figures stay 0. With 256 patches, a difference of 2.56 adds 0.01.
        stats.mean += d / measured.GetCols();
        stats.max = std::max(stats.max, d);
    }
    return stats;
}

// The name serves as both description and file name, so links written to the same folder need
// different names.
std::filesystem::path CorrectionWriteLink(VhTrafo* trafo, const char* name)
{
    VhObjectPtr<VhICCProfileLink> link(new VhICCProfileLink(), true);
    link->SetDescriptionTag(VhString(name));
    link->BuildFromTrafo(trafo, 256, 256, kCorrectionGrid, false, nullptr);
    const std::filesystem::path file = VhTestFolder() / name;
    link->WriteFile(VhFileSpec(VhString(file.c_str())), 0, false);
    return file;
}

// A version-2 link of LittleCMS from FOGRA29 to TR003, printed through the drifting press.
struct CorrectionSetup
{
    std::filesystem::path linkFile;
    VhObjectPtr<VhTrafo> link;
    VhObjectPtr<VhTrafo> destinationModel;
    VhMatrix chart;
    VhMatrix targets;
    VhMatrix measured;
};

// Fills a caller's struct and returns void because ASSERT_EQ requires it. That assertion leaves
// only this function, so callers wrap the call in ASSERT_NO_FATAL_FAILURE to avoid going on with a
// half-filled setup.
void CorrectionPrepare(CorrectionSetup& setup)
{
    setup.linkFile = VhTestFolder() / "linkicc.icc";
    const VhCommandResult made =
        VhRunCommand("linkicc -r 2.1 -t 3 -o " + VhQuoted(setup.linkFile) + " " +
                         VhQuoted(CorrectionProfile("fogra29_v2.icc")) + " " +
                         VhQuoted(CorrectionProfile("tr003_v2.icc")),
                     true);
    ASSERT_EQ(made.status, 0) << made.output;
    VhObjectPtr<VhICCProfile> source = CorrectionRead(CorrectionProfile("fogra29_v2.icc"));
    VhObjectPtr<VhICCProfile> destination = CorrectionRead(CorrectionProfile("tr003_v2.icc"));
    VhObjectPtr<VhICCProfile> linkProfile = CorrectionRead(setup.linkFile);
    // The profiles are local to this function, while the link and destination transforms made from
    // them are used by the tests after it returns.
    setup.link = CorrectionModel(*linkProfile, 0);
    setup.destinationModel = CorrectionModel(*destination, kCorrectionAbsolute);
    setup.chart = CorrectionChart();
    // A patch's target is the colour the source press gives for the same ink values, which the
    // link is meant to reproduce on the destination.
    setup.targets = CorrectionModel(*source, kCorrectionAbsolute)->ApplyMatrix(setup.chart);
    setup.measured = CorrectionPrint(setup.chart, setup.linkFile, "first");
}

TEST(VhLinkCorrectionTest, CorrectedLinkPrintsCloserToTheTargets)
{
    CorrectionSetup setup;
    ASSERT_NO_FATAL_FAILURE(CorrectionPrepare(setup));
    const CorrectionStats before = CorrectionDeviation(setup.measured, setup.targets);
    VhDeviceValueCorrector corrector(VhColorDifference::E2000, 0.5);
    VhObjectPtr<VhTrafo> corrected(corrector.CorrectLink(setup.link.Get(),
                                                         setup.destinationModel.Get(), setup.chart,
                                                         setup.measured, setup.targets, nullptr),
                                   true);
    // A CMYK chart needs no curves for extra channels: the point set alone.
    EXPECT_NE(corrected->CastTo("VhCombinedInterpolationPointSet"), nullptr);
    // The corrected transform goes through a written profile, so the result includes the loss from
    // its 11-point grid. The drift is the same as in the first print, which leaves the link as the
    // only difference.
    const CorrectionStats after = CorrectionDeviation(
        CorrectionPrint(setup.chart, CorrectionWriteLink(corrected.Get(), "corrected.icc"),
                        "second"),
        setup.targets);
    std::printf("dE00 to the targets, mean / max: printed %.2f / %.2f, corrected link %.2f / "
                "%.2f\n",
                before.mean, before.max, after.mean, after.max);
    EXPECT_LT(after.mean, before.mean);
    EXPECT_LT(after.max, before.max);
}

TEST(VhLinkFittedFromPrintTest, FittedLinkPrintsCloserToTheTargets)
{
    CorrectionSetup setup;
    ASSERT_NO_FATAL_FAILURE(CorrectionPrepare(setup));
    const CorrectionStats before = CorrectionDeviation(setup.measured, setup.targets);
    VhDeviceValueCorrector corrector(VhColorDifference::E2000, 0.5);
    // CorrectedLink receives no link, so it is given the destination inks the old one sent to the
    // press, next to the chart values that went in.
    const VhMatrix printed = setup.link->ApplyMatrix(setup.chart);
    VhObjectPtr<VhTrafo> fitted(corrector.CorrectedLink(setup.destinationModel.Get(), setup.chart,
                                                        printed, setup.measured, setup.targets,
                                                        nullptr),
                                true);
    const CorrectionStats after = CorrectionDeviation(
        CorrectionPrint(setup.chart, CorrectionWriteLink(fitted.Get(), "fitted.icc"), "second"),
        setup.targets);
    std::printf("dE00 to the targets, mean / max: printed %.2f / %.2f, fitted link %.2f / %.2f\n",
                before.mean, before.max, after.mean, after.max);
    // Only the mean has to improve for the fitted link; the largest deviation is printed but not
    // tested.
    EXPECT_LT(after.mean, before.mean);
}

TEST(VhLinkCorrectionTest, MissingTransformsAreRefused)
{
    VhObjectPtr<VhICCProfile> destination = CorrectionRead(CorrectionProfile("tr003_v2.icc"));
    VhObjectPtr<VhTrafo> model = CorrectionModel(*destination, kCorrectionAbsolute);
    const VhMatrix chart = CorrectionChart();
    // The model's own colours serve as both measurement and target, so the matrices are filled and
    // the null transform is what sets each call apart.
    const VhMatrix targets = model->ApplyMatrix(chart);
    VhDeviceValueCorrector corrector(VhColorDifference::E2000, 0.5);
    EXPECT_EQ(
        VhErrorCodeOf(
            [&] { corrector.CorrectLink(nullptr, model.Get(), chart, targets, targets, nullptr); }),
        VhArgErr);
    EXPECT_EQ(
        VhErrorCodeOf(
            [&] { corrector.CorrectLink(model.Get(), nullptr, chart, targets, targets, nullptr); }),
        VhArgErr);
    EXPECT_EQ(VhErrorCodeOf(
                  [&]
                  { corrector.CorrectedLink(nullptr, chart, chart, targets, targets, nullptr); }),
              VhArgErr);
}
} // namespace
