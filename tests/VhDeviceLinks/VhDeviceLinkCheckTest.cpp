/*
 * Checks how the exception flags for a link between two ICC profiles are chosen, first in parts
 * and then as a whole. The parts measure how far a trial link deviates from a reference, write
 * that against tolerances as text, combine requested, automatic and excluded flags, and lay out a
 * grid of test colours. The whole runs on profile files: a successful set-up must come before
 * ChooseExceptions, which fills a report with one block per candidate and two sets of flags that
 * may not overlap. Helpers turn a thrown VhError into its code and cut a single block out of the
 * report.
 */
#include "VhDeviceLinkCheck.h"

#include "VhColorException.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhFileSpec.h"
#include "VhICCProfile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace
{
using CheckFlags = VhColorException;

// Listed in the order in which the report writes its blocks, which the CMYK test relies on.
const char* const kCheckCandidateNames[] = {
    "PureBlack", "LinearizeGray", "BlackOverprint", "PureC",   "PureM",
    "PureY",     "MaxCMY",        "MaxRGB",         "FullCMY", "FullRGB",
    "PureMY",    "PureCY",        "PureCM",         "Duplex",  "Triplex"};

VhFileSpec CheckTestFile(const std::string& path)
{
    return VhFileSpec(VhString(path.c_str()));
}

std::string CheckLutProfile(const char* name)
{
    return std::string(VH_LUT_PROFILES_DIR) + "/" + name;
}

// Returns 0 when the call ends without an exception. An exception of another type passes through
// and fails the test that made the call.
int32_t CheckErrorCode(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const VhError& error)
    {
        return error.GetCode();
    }
    return 0;
}

// The block of the report that follows "name:\n", up to the blank line.
std::string CheckReportBlock(const std::string& report, const std::string& name)
{
    const std::string head = name + ":\n";
    const size_t at = report.find(head);
    if (at == std::string::npos) return std::string();
    const size_t from = at + head.size();
    // The + 1 keeps the newline that ends the last row. When no blank line follows, find returns
    // npos and the length becomes huge, which substr cuts down to the rest of the report.
    return report.substr(from, report.find("\n\n", from) - from + 1);
}

TEST(VhDeviceLinkCheckTest, DeviationReportWritesTheEnabledRows)
{
    // A negative tolerance switches its row off: entries 2 and 4 are -1, so their values of 9 are
    // neither written nor judged.
    const double tolerances[] = {20, 10, -1, 2.5, -1, 100};
    const double values[] = {12.0, 3.5, 9, 1.2, 9, 60};
    const VhString text = VhLinkDeviationReport(VhVector(6, 0, tolerances), VhVector(6, 0, values));
    EXPECT_STREQ(text.CStr(), "Delta-DCS (%) = 12.0 (20.0)\n"
                              "Delta-E = 3.5 (10.0)\n"
                              "Delta-L00 = 1.2 (2.5)\n"
                              "Maximum (%) = 60.0 (100.0)\n"
                              "=> ok\n");
    // Only the last entry goes over, 100.5 against 100, and that is enough to turn the verdict for
    // the whole report.
    const double over[] = {12.0, 3.5, 9, 1.2, 9, 100.5};
    EXPECT_STREQ(VhLinkDeviationReport(VhVector(6, 0, tolerances), VhVector(6, 0, over)).CStr(),
                 "Delta-DCS (%) = 12.0 (20.0)\nDelta-E = 3.5 (10.0)\nDelta-L00 = 1.2 (2.5)\n"
                 "Maximum (%) = 100.5 (100.0)\n=> not ok\n");
    // Five values do not fit six tolerances, so no row is written and the verdict says skipped
    // instead of comparing what is there.
    EXPECT_STREQ(VhLinkDeviationReport(VhVector(6, 0, tolerances), VhVector(5, 0, values)).CStr(),
                 "=> not ok (skipped)\n");
}

TEST(VhDeviceLinkCheckTest, DeviationMeasuresDeviceAndColour)
{
    // One patch: 30 % ink apart, and two Lab colours 4 apart in L* only (dE76 4; the dE2000
    // lightness term of the published formula at L* 50/54).
    VhMatrix referenceDevice(4, 1, VhColorTypeCMYK);
    referenceDevice.SetColumn(0, VhVector(4, VhColorTypeCMYK, 10, 20, 30, 40));
    VhMatrix trialDevice(4, 1, VhColorTypeCMYK);
    trialDevice.SetColumn(0, VhVector(4, VhColorTypeCMYK, 10, 50, 30, 40));
    VhMatrix referenceColors(3, 1, VhColorTypeLab);
    referenceColors.SetColumn(0, VhVector(3, VhColorTypeLab, 50, 0, 0));
    VhMatrix trialColors(3, 1, VhColorTypeLab);
    trialColors.SetColumn(0, VhVector(3, VhColorTypeLab, 54, 0, 0));
    const double tolerances[] = {20, 10, 4, 2.5, 2.5, 100};
    VhVector statistics;
    VhLinkDeviation(statistics, referenceDevice, referenceColors, trialDevice, trialColors,
                    VhVector(6, 0, tolerances));
    ASSERT_EQ(statistics.GetSize(), 6);
    // The lightness weight of dE2000: the mean L* is 52, so (52 - 50)^2 = 4 and the weight is 1 +
    // 0.015 * 4 / sqrt(20 + 4), about 1.012.
    const double sl = 1.0 + 0.015 * 4.0 / std::sqrt(24.0);
    // Only magenta differs between the two device columns, 50 against 20.
    EXPECT_NEAR(statistics[0], 30.0, 1e-9);
    EXPECT_NEAR(statistics[1], 4.0, 1e-9);
    EXPECT_NEAR(statistics[3], 4.0 / sl, 1e-6);
    // Both colours are neutral, so the lightness term is the whole dE2000: entry 2 equals entry 3,
    // and nothing is left for entry 4.
    EXPECT_NEAR(statistics[2], statistics[3], 1e-9);
    EXPECT_NEAR(statistics[4], 0.0, 1e-9);
    // The largest share is the lightness term's (about 3.95 / 2.5), above the device row's 30 / 20.
    EXPECT_NEAR(statistics[5], statistics[3] / 2.5 * 100.0, 1e-9);
    // The shares of the tolerances are 30 / 20 = 150 %, 4 / 10 = 40 %, 3.95 / 4 = 99 % and 3.95 /
    // 2.5 = 158 %. A result of exactly 150 would mean that the lightness row had been left out.
    EXPECT_GT(statistics[5], 150.0);
}

TEST(VhDeviceLinkCheckTest, CombineExceptionFlags)
{
    struct CombineFlagsRow
    {
        uint32_t requested;
        uint32_t automatic;
        uint32_t excluded;
        uint32_t expected;
    };
    // AutoOn adds the automatic flags to the requested ones. AutoOff ignores them, as the missing
    // LinearizeGray in the second row shows, and fills in the members of a requested group:
    // PurePrimaries brings PureC and PureM, while the excluded PureY stays out. The group flag
    // itself remains set.
    const std::vector<CombineFlagsRow> rows = {
        {CheckFlags::AutoOn | CheckFlags::PureBlack, CheckFlags::LinearizeGray, 0,
         CheckFlags::AutoOn | CheckFlags::PureBlack | CheckFlags::LinearizeGray},
        {CheckFlags::AutoOff | CheckFlags::PurePrimaries, CheckFlags::LinearizeGray,
         CheckFlags::PureY,
         CheckFlags::AutoOff | CheckFlags::PurePrimaries | CheckFlags::PureC | CheckFlags::PureM},
        {CheckFlags::AutoOff | CheckFlags::PureSecondaries, 0, 0,
         CheckFlags::AutoOff | CheckFlags::PureSecondaries | 0x3800000},
        // Without AutoOff nothing is excluded or filled in.
        {CheckFlags::PurePrimaries, CheckFlags::PureBlack, CheckFlags::PurePrimaries,
         CheckFlags::PurePrimaries},
    };
    for (const CombineFlagsRow& row : rows)
    {
        SCOPED_TRACE(row.requested);
        EXPECT_EQ(VhCombineExceptionFlags(row.requested, row.automatic, row.excluded),
                  row.expected);
    }
}

TEST(VhDeviceLinkCheckTest, ExceptionMaskByIndex)
{
    EXPECT_EQ(VhLinkExceptionMask(0), 0x0FF8FBF1u);
    EXPECT_EQ(VhLinkExceptionMask(1), 0x0FF81870u);
    const uint32_t dropped = CheckFlags::PureBlack | CheckFlags::PureWhite | CheckFlags::Duplex |
                             CheckFlags::Triplex | CheckFlags::LimitPrimaries |
                             CheckFlags::PreserveZeroBlack | CheckFlags::TriplexBelowTAC;
    // The mask of index 1 is that of index 0 without the dropped flags. A flag added to one mask
    // therefore has to go into the other as well, or into this list.
    EXPECT_EQ(VhLinkExceptionMask(0) & ~dropped, VhLinkExceptionMask(1));
    // Only 0 and 1 are valid, and the values on either side of them are rejected.
    for (const int32_t index : {2, -1})
    {
        SCOPED_TRACE(index);
        EXPECT_EQ(CheckErrorCode([index] { VhLinkExceptionMask(index); }), VhArgErr);
    }
}

TEST(VhDeviceLinkCheckTest, TestGridLayout)
{
    struct TestGridRow
    {
        int32_t counts[3];
        int32_t columns;
    };
    // Each step moves one channel alone, C by 40, M by 60 and Y by 80, so a mixed-up step or index
    // shows in the channel it should have changed. Black has no step and keeps the 5 of the start
    // colour.
    const VhVector start(4, VhColorTypeCMYK, 10, 0, 0, 5);
    const VhVector step1(4, VhColorTypeCMYK, 40, 0, 0, 0);
    const VhVector step2(4, VhColorTypeCMYK, 0, 60, 0, 0);
    const VhVector step3(4, VhColorTypeCMYK, 0, 0, 80, 0);
    // A count below 1 acts as 1: {3, 3, 0} gives 3 * 3 * 1 = 9 columns, and {-2, 1, 1} still gives
    // the start colour.
    const std::vector<TestGridRow> rows = {
        {{3, 3, 0}, 9}, {{0, 0, 0}, 1}, {{-2, 1, 1}, 1}, {{2, 3, 4}, 24}};
    for (const TestGridRow& row : rows)
    {
        SCOPED_TRACE(row.columns);
        VhMatrix grid;
        VhMakeLinkTestGrid(grid, start, step1, row.counts[0], step2, row.counts[1], step3,
                           row.counts[2]);
        ASSERT_EQ(grid.GetCols(), row.columns);
        EXPECT_EQ(grid.GetRows(), 4);
        EXPECT_EQ(grid.GetType(), VhColorTypeCMYK);
        // All indices are 0 in the first column, so it must equal the start exactly, also for a
        // count of 1, where count - 1 is no usable divisor.
        EXPECT_TRUE(grid.GetColumn(0).MaxAbsDifference(start) == 0.0);
    }
    // Column (i * 3 + j) * 4 + k of counts (2, 3, 4): start + i step1 + j/2 step2 + k/3 step3.
    VhMatrix grid;
    VhMakeLinkTestGrid(grid, start, step1, 2, step2, 3, step3, 4);
    // With i = 1, j = 1 and k = 2, C is 10 + 40 = 50, M is 60 / 2 = 30 and Y is 80 * 2 / 3. The
    // colour stands in column (1 * 3 + 1) * 4 + 2 = 18, as the third index runs fastest.
    const VhVector expected(4, VhColorTypeCMYK, 50, 30, 80.0 * 2.0 / 3.0, 5);
    EXPECT_LT(grid.GetColumn((1 * 3 + 1) * 4 + 2).MaxAbsDifference(expected), 1e-12);
}

TEST(VhDeviceLinkCheckTest, SetupAndChoiceNeedProfiles)
{
    VhDeviceLinkCheck check;
    // A profile without data is enough, since the null argument beside it must be refused first.
    VhObjectPtr<VhICCProfile> profile(new VhICCProfile(), true);
    EXPECT_EQ(CheckErrorCode([&] { check.Setup(nullptr, profile.Get(), 0, 0); }), VhArgErr);
    EXPECT_EQ(CheckErrorCode([&] { check.Setup(profile.Get(), nullptr, 0, 0); }), VhArgErr);
    VhString report;
    uint32_t selected = 0;
    uint32_t rejected = 0;
    // Both set-ups failed, so the object has no profiles to work with, which is reported with
    // another code than a bad argument.
    EXPECT_EQ(CheckErrorCode([&] { check.ChooseExceptions(report, selected, rejected); }),
              VhPtrInvalid);
}

TEST(VhDeviceLinkCheckTest, RGBToRGBTestsOnlyBlack)
{
    VhDeviceLinkCheck check;
    check.SetupFromFiles(CheckTestFile("/usr/share/color/icc/sRGB.icc"),
                         CheckTestFile("/usr/share/color/icc/compatibleWithAdobeRGB1998.icc"), 0,
                         1);
    // An RGB pair gets a reference of type 0, while the CMYK pair in the next test gets type 1.
    EXPECT_EQ(check.GetReference().GetLinkType(), 0);
    VhString text;
    uint32_t selected = 0;
    uint32_t rejected = 0;
    check.ChooseExceptions(text, selected, rejected);
    const std::string report = text.CStr();
    SCOPED_TRACE(report);
    const std::string black = CheckReportBlock(report, "PureBlack");
    // A dE00 row shows that black was really tested. The device row must be missing, so for this
    // pair black is judged by colour alone.
    EXPECT_NE(black.find("Delta-E00 = "), std::string::npos);
    EXPECT_EQ(black.find("Delta-DCS"), std::string::npos);
    for (const char* name : {"BlackOverprint", "Duplex", "Triplex"})
    {
        SCOPED_TRACE(name);
        // A skipped candidate still has its block in the report, made up of the verdict line only.
        EXPECT_EQ(CheckReportBlock(report, name), "=> not ok (skipped)\n");
        // The first letter picks the flag: B for BlackOverprint, D for Duplex, and otherwise
        // Triplex. A further name in the loop needs a case of its own here.
        EXPECT_EQ(selected & (name[0] == 'B'   ? CheckFlags::BlackOverprint
                              : name[0] == 'D' ? CheckFlags::Duplex
                                               : CheckFlags::Triplex),
                  0u);
    }
    EXPECT_EQ(selected & rejected, 0u);
    // FilterExceptions goes with a choice that is not empty: if anything is selected, all its bits
    // must be set, and if nothing is, they must be clear.
    EXPECT_EQ(selected & CheckFlags::FilterExceptions, selected ? CheckFlags::FilterExceptions : 0);
}

TEST(VhDeviceLinkCheckTest, CMYKToCMYKReportsEveryCandidateAndRepeats)
{
    VhDeviceLinkCheck check;
    check.SetupFromFiles(CheckTestFile(CheckLutProfile("fogra29_v2.icc")),
                         CheckTestFile(CheckLutProfile("tr003_v2.icc")), 0, 3);
    EXPECT_EQ(check.GetReference().GetLinkType(), 1);
    VhString first;
    uint32_t selected = 0;
    uint32_t rejected = 0;
    check.ChooseExceptions(first, selected, rejected);
    const std::string report = first.CStr();
    SCOPED_TRACE(report);
    size_t at = 0;
    for (const char* name : kCheckCandidateNames)
    {
        SCOPED_TRACE(name);
        const size_t found = report.find(std::string(name) + ":\n", at);
        ASSERT_NE(found, std::string::npos);
        // Searching on from just behind the start of this block makes the test fail when a later
        // name stands earlier in the report.
        at = found + 1;
        // A candidate that was skipped passes too, as its block also holds a verdict. Only a block
        // without one fails.
        EXPECT_NE(CheckReportBlock(report, name).find("=> "), std::string::npos);
    }
    // PureBlack of a CMYK to CMYK link is always tested.
    EXPECT_NE(CheckReportBlock(report, "PureBlack").find("Delta-E = "), std::string::npos);
    EXPECT_EQ(selected & rejected, 0u);

    // The second run uses the same object, so a run that left something behind to sway the next
    // choice would show in the flags.
    VhString second;
    uint32_t selectedAgain = 0;
    uint32_t rejectedAgain = 0;
    check.ChooseExceptions(second, selectedAgain, rejectedAgain);
    EXPECT_EQ(selectedAgain, selected);
    EXPECT_EQ(rejectedAgain, rejected);
    std::printf("FOGRA29 -> TR003: selected 0x%08x, rejected 0x%08x\n", selected, rejected);
}
} // namespace
