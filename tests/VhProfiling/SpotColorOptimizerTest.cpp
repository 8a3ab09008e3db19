/*
 * Tests the search for ink combinations that print a target colour with fewer inks than the
 * profile's full inverse. The first tests take the building blocks one at a time: the acceptance
 * rule, the channel combinations, the choice of inks to remove and the snapping at the range ends.
 * The later ones load a FOGRA29 profile, check when optimizers share an inverse, and run whole
 * optimisations. The last test reads the optimizer's text report back and applies the acceptance
 * rule to it independently. Configure may come before or after SetProfile, but Optimize needs a
 * profile.
 */
#include "SpotColorOptimizer.h"

#include "VhColorDifference.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhFileSpec.h"
#include "VhICCProfile.h"
#include "VhObjectPtr.h"
#include "VhTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{
constexpr int32_t kSpotTestIntent = 1;

VhObjectPtr<VhICCProfile> SpotTestFogra29()
{
    VhObjectPtr<VhICCProfile> profile(new VhICCProfile(), true);
    profile->ReadFile(
        VhFileSpec(VhString((std::string(VH_LUT_PROFILES_DIR) + "/fogra29_v2.icc").c_str())),
        VhICCReadAll);
    return profile;
}

VhVector SpotLab(double l, double a, double b)
{
    return VhVector(3, VhColorTypeLab, l, a, b);
}

int32_t SpotInkCount(const VhVector& device)
{
    int32_t count = 0;
    // An ink of 0.1 % or less counts as unused, so rounding residue does not pass for an ink.
    for (int32_t i = 0; i < device.GetSize(); ++i)
        if (device[i] > 0.1) ++count;
    return count;
}

TEST(SpotColorOptimizerTest, AcceptanceAroundItsTolerances)
{
    struct SpotAcceptRow
    {
        double candidateL;
        bool accepted;
    };
    // Target L* 50, reference 3 from it; r 0.1 and a 1 allow less than 4.3 from the target and
    // less than 2.3 from the reference.
    const std::vector<SpotAcceptRow> rows = {
        {54.2, true}, {54.3, false}, {45.8, false}, {55.3, false}, {51.0, true}};
    SpotColorOptimizer optimizer;
    optimizer.Configure(0, VhColorDifference::E76, 1.0, 0.1, 0);
    for (const SpotAcceptRow& row : rows)
    {
        SCOPED_TRACE(row.candidateL);
        EXPECT_EQ(optimizer.IsAcceptable(SpotLab(50, 0, 0), SpotLab(53, 0, 0),
                                         SpotLab(row.candidateL, 0, 0)),
                  row.accepted);
    }
}

TEST(SpotColorOptimizerTest, ConfigurationAndItsErrors)
{
    SpotColorOptimizer optimizer;
    optimizer.Configure(0x5, VhColorDifference::E2000, 0.0, 0.1, 0);
    EXPECT_EQ(optimizer.GetAllowedChannels(), 0x5);
    // The channel mask holds only while the tolerance is zero. With a tolerance above zero
    // GetAllowedChannels reports -1 instead of the mask that was passed in.
    optimizer.Configure(0x5, VhColorDifference::E2000, 0.5, 0.1, 0);
    EXPECT_EQ(optimizer.GetAllowedChannels(), -1);
    EXPECT_EQ(VhErrorCodeOf([&] { optimizer.SetProfile(nullptr, 0); }), VhArgErr);
    // No profile has been set at this point, because the call above failed, so Optimize has
    // nothing to work with.
    EXPECT_EQ(VhErrorCodeOf([&] { optimizer.Optimize(SpotLab(50, 0, 0), VhVector()); }),
              VhPtrInvalid);
    VhRefArray<int32_t> list;
    // With four channels, combinations of no channel and of all four are refused; the table in the
    // next test covers sizes 1 to 3.
    for (const int32_t n : {0, 4})
    {
        SCOPED_TRACE(n);
        EXPECT_EQ(VhErrorCodeOf([&] { optimizer.EnumerateChannelCombinations(list, n, -1, 4); }),
                  VhUndefProc);
    }
}

TEST(SpotColorOptimizerTest, ChannelCombinations)
{
    struct SpotComboRow
    {
        int32_t size;
        int32_t allowed;
        int32_t black;
        std::vector<int32_t> masks;
    };
    // Bit i of a mask stands for channel i, and the order of the list matters. For 0xB the
    // channels are 0, 1 and 3, so the pairs are 0-1 = 0x3, 0-3 = 0x9 and 1-3 = 0xA. Of the ten
    // triples of five channels nine remain, since 0-1-2 = 0x7 is dropped.
    const std::vector<SpotComboRow> rows = {
        {1, 0xF, 3, {0x1, 0x2, 0x4, 0x8}},
        {2, 0xB, 3, {0x3, 0x9, 0xA}},
        // C, M, Y together is left out while black may be used ...
        {3, 0xF, 3, {0xB, 0xD, 0xE}},
        // ... and tried when it may not.
        {3, 0x7, 3, {0x7}},
        // Five channels in lexicographic order: only 0-1-2 is three neighbours without black.
        {3, 0x1F, 3, {0xB, 0x13, 0xD, 0x15, 0x19, 0xE, 0x16, 0x1A, 0x1C}},
    };
    SpotColorOptimizer optimizer;
    for (const SpotComboRow& row : rows)
    {
        // Packs both inputs into one number for the failure message: allowed 0xF with size 3 shows
        // as 153.
        SCOPED_TRACE(row.allowed * 10 + row.size);
        optimizer.SetBlackChannel(row.black);
        VhRefArray<int32_t> list;
        // The channel count is 5 in all rows; the smaller devices are imitated through the allowed
        // mask alone.
        optimizer.EnumerateChannelCombinations(list, row.size, row.allowed, 5);
        std::vector<int32_t> masks;
        for (int32_t i = 0; i < list.GetCount(); ++i)
            masks.push_back(list.GetAt(i));
        EXPECT_EQ(masks, row.masks);
    }
}

TEST(SpotColorOptimizerTest, RemovalCandidatesAndRangeEnds)
{
    VhObjectPtr<VhICCProfile> profile = SpotTestFogra29();
    SpotColorOptimizer optimizer;
    optimizer.SetProfile(profile.Get(), kSpotTestIntent);
    // The removal limits below differ between black and the other inks, so the rows make sense
    // only if black is channel 3.
    ASSERT_EQ(optimizer.GetBlackChannel(), 3);
    struct SpotRemovalRow
    {
        int32_t channel;
        double value;
        bool candidate;
    };
    // Black may be removed below 10 %, cyan below 50 %, and the limit itself is already too much
    // in both cases.
    const std::vector<SpotRemovalRow> removals = {
        {3, 9.0, true}, {3, 10.0, false}, {0, 49.9, true}, {0, 50.0, false}};
    for (const SpotRemovalRow& row : removals)
    {
        SCOPED_TRACE(row.value);
        // The other inks stay at 60, above both limits, so the answer depends on the channel under
        // test.
        VhVector value(4, VhColorTypeCMYK, 60, 60, 60, 60);
        value[row.channel] = row.value;
        EXPECT_EQ(optimizer.IsRemovalCandidate(value, row.channel, 0xF), row.candidate);
        // A channel outside the allowed mask is no candidate, however little of it is printed.
        EXPECT_FALSE(optimizer.IsRemovalCandidate(value, row.channel, 0));
    }

    struct SpotSnapRow
    {
        double value;
        double expected;
        bool leaves;
    };
    // A value less than 0.1 from 0 or 100 moves onto that end; at a distance of 0.1 it stays.
    const std::vector<SpotSnapRow> snaps = {
        {0.05, 0.0, true}, {0.1, 0.1, false}, {99.95, 100.0, true}, {99.9, 99.9, false}};
    for (const SpotSnapRow& row : snaps)
    {
        SCOPED_TRACE(row.value);
        VhVector value(4, VhColorTypeCMYK, row.value, row.value, 50, 0);
        // Mask 0x5 covers channels 0 and 2. When channel 0 snaps, its bit is cleared and 0x4
        // remains, because channel 2 at 50 is far from both ends. Channel 1 holds the same value
        // as channel 0 but lies outside the mask.
        int32_t mask = 0x5;
        optimizer.SnapToRangeEnds(value, mask);
        EXPECT_DOUBLE_EQ(value[0], row.expected);
        // Outside the mask nothing moves.
        EXPECT_DOUBLE_EQ(value[1], row.value);
        EXPECT_EQ(mask, row.leaves ? 0x4 : 0x5);
    }
}

TEST(SpotColorOptimizerTest, SharedInverseFollowsTheProfileContent)
{
    VhObjectPtr<VhICCProfile> fogra = SpotTestFogra29();
    VhObjectPtr<VhICCProfile> same(new VhICCProfile(*fogra), true);
    // A recomputed profile under the same description, with the same black and total ink: it
    // must not get the inverse of the old content.
    VhObjectPtr<VhICCProfile> renamed(new VhICCProfile(*fogra), true);
    renamed->SetCopyrightTag(VhString("recomputed"));
    VhString description;
    VhString renamedDescription;
    EXPECT_EQ(VhTestStr(renamed->GetDescription(renamedDescription)),
              VhTestStr(fogra->GetDescription(description)));
    SpotColorOptimizer first;
    SpotColorOptimizer second;
    SpotColorOptimizer third;
    first.SetProfile(fogra.Get(), kSpotTestIntent);
    second.SetProfile(same.Get(), kSpotTestIntent);
    third.SetProfile(renamed.Get(), kSpotTestIntent);
    // The pointers are compared, not the colours they give: equal pointers mean that both
    // optimizers use one shared inverse, and that asking again does not build another.
    EXPECT_EQ(first.BuildInverse(), second.BuildInverse());
    EXPECT_NE(first.BuildInverse(), third.BuildInverse());
    // A different metric is another inverse.
    second.Configure(0, VhColorDifference::E2000, 0.0, 0.1, 0);
    EXPECT_NE(first.BuildInverse(), second.BuildInverse());
}

TEST(SpotColorOptimizerTest, MatrixStartsFromTheInverseBeyondItsStarts)
{
    VhObjectPtr<VhICCProfile> profile = SpotTestFogra29();
    SpotColorOptimizer optimizer;
    optimizer.Configure(-1, VhColorDifference::E2000, 2.0, 0.1, 0);
    optimizer.SetProfile(profile.Get(), kSpotTestIntent);
    VhMatrix targets(3, 3, VhColorTypeLab);
    targets.SetColumn(0, SpotLab(60, 20, -30));
    targets.SetColumn(1, SpotLab(40, 0, 0));
    targets.SetColumn(2, SpotLab(70, -20, 40));
    // There is one start for three targets, so only column 0 has its own. Columns 1 and 2 must
    // come out as if Optimize had been called with an empty start.
    VhMatrix starts(4, 1, VhColorTypeCMYK);
    starts.SetColumn(0, VhVector(4, VhColorTypeCMYK, 50, 30, 0, 10));
    const VhMatrix result = optimizer.OptimizeMatrix(targets, starts);
    ASSERT_EQ(result.GetCols(), 3);
    EXPECT_EQ(result.GetRows(), 4);
    EXPECT_EQ(result.GetType(), VhColorTypeCMYK);
    for (int32_t i = 1; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        VhVector target = targets.GetColumn(i);
        target.SetType(VhColorTypeLab);
        EXPECT_LT(result.GetColumn(i).MaxAbsDifference(optimizer.Optimize(target, VhVector())),
                  1e-9);
    }
    // Without tolerance or channel limit: the solution over all channels, snapped at the ends.
    optimizer.Configure(-1, VhColorDifference::E2000, 0.0, 0.1, 0);
    const VhVector plain = optimizer.Optimize(SpotLab(40, 0, 0), VhVector());
    VhColorDifference e2000(VhColorDifference::E2000);
    // The result is sent forward through the profile and has to land within 1 dE00 of the target,
    // which a solution for the wrong colour would not do.
    EXPECT_LT(e2000.Difference(SpotLab(40, 0, 0), optimizer.DeviceColor(plain)), 1.0);
}

// The report's device values and colour differences, line by line.
struct SpotReportStep
{
    // Becomes true when an OK line follows the step's TEST line; a step without one was tried and
    // rejected.
    bool accepted = false;
    VhVector device;
};

// Collects the tested device values in report order and puts the value of the arrow line into
// start. If there are several arrow lines the last one wins, and if there is none start is left
// untouched.
std::vector<SpotReportStep> SpotParseReport(const std::string& report, VhVector& start)
{
    std::vector<SpotReportStep> steps;
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);)
    {
        if (line == "OK")
        {
            // OK belongs to the latest TEST line. An OK before the first one has no step to mark
            // and is ignored.
            if (!steps.empty()) steps.back().accepted = true;
            continue;
        }
        const bool arrow = line.rfind("  --> ", 0) == 0;
        const bool test = line.rfind("TEST: ", 0) == 0;
        if (!arrow && !test) continue;
        // Both prefixes are six characters long, so the numbers begin at position 6 and end at the
        // comma: "TEST: 10 20 0 5, ..." yields 10, 20, 0 and 5. Without a comma the rest of the
        // line is read.
        std::istringstream values(line.substr(6, line.find(',') - 6));
        std::vector<double> numbers;
        for (double v; values >> v;)
            numbers.push_back(v);
        VhVector device(int32_t(numbers.size()), VhColorTypeCMYK, numbers.data());
        if (arrow)
            start = device;
        else
            steps.push_back({false, device});
    }
    return steps;
}

TEST(SpotColorOptimizerTest, FewerInksForInGamutTargets)
{
    constexpr int32_t kSpotTargets = 300;
    // The report prints device values to 0.1 %, which moves their colours a little.
    constexpr double kSpotReportSlack = 0.15;
    VhObjectPtr<VhICCProfile> profile = SpotTestFogra29();
    SpotColorOptimizer optimizer;
    optimizer.Configure(-1, VhColorDifference::E2000, 2.0, 0.1, 0);
    optimizer.SetProfile(profile.Get(), kSpotTestIntent);
    // Without the saved info there would be no report for the step check below to parse.
    optimizer.SetSaveInfo(true);
    VhTrafo* inverse = optimizer.BuildInverse();
    ASSERT_NE(inverse, nullptr);

    // The fixed seed repeats the same targets from run to run, so a failing index can be looked up
    // again.
    std::mt19937 random(130);
    std::uniform_real_distribution<double> ink(0.0, 100.0);
    VhColorDifference e2000(VhColorDifference::E2000);
    int32_t optimizedInks = 0;
    int32_t inverseInks = 0;
    int32_t checkedSteps = 0;
    double worst = 0.0;
    double mean = 0.0;
    for (int32_t i = 0; i < kSpotTargets; ++i)
    {
        SCOPED_TRACE(i);
        // In gamut by construction: the colour of a printable CMYK value (total ink kept to 300).
        VhVector cmyk(4, VhColorTypeCMYK, ink(random), ink(random), ink(random), ink(random));
        // Scaling all inks by one factor keeps their proportions: four inks of 90 sum to 360 and
        // become 75 each.
        if (cmyk.Sum() > 300.0) cmyk.Scale(300.0 / cmyk.Sum());
        cmyk.SetType(VhColorTypeCMYK);
        const VhVector target = optimizer.DeviceColor(cmyk);
        const VhVector full = inverse->Apply(target);
        const VhVector result = optimizer.Optimize(target, VhVector());
        ASSERT_EQ(result.GetSize(), 4);
        // The optimizer may keep as many inks as the full inverse but must not use more, for any
        // single target.
        EXPECT_LE(SpotInkCount(result), SpotInkCount(full));
        optimizedInks += SpotInkCount(result);
        inverseInks += SpotInkCount(full);
        const double error = e2000.Difference(target, optimizer.DeviceColor(result));
        worst = std::max(worst, error);
        mean += error / kSpotTargets;

        // Every accepted step stayed acceptable against a state accepted before it.
        VhVector arrow;
        // The report has to be read before the next Optimize call, since it is matched with this
        // target only.
        const std::vector<SpotReportStep> steps =
            SpotParseReport(optimizer.GetInfo().CStr(), arrow);
        ASSERT_EQ(arrow.GetSize(), 4);
        // The list begins with the colour of the arrow line and grows by the accepted steps, so a
        // step can only be justified by a state that came before it.
        std::vector<VhVector> states = {optimizer.DeviceColor(arrow)};
        for (const SpotReportStep& step : steps)
        {
            if (!step.accepted) continue;
            const VhVector q = optimizer.DeviceColor(step.device);
            bool acceptable = false;
            // The parsed steps do not say which state was the reference, so it is enough that one
            // earlier state makes the step acceptable.
            for (const VhVector& r : states)
            {
                // The rule from the first test with a = 2 and r = 0.1, widened by the rounding
                // slack. For d1 = 1 the step must stay below 3.25 from the target and below 4.25
                // from the reference.
                const double d1 = e2000.Difference(target, r);
                acceptable = acceptable ||
                             (e2000.Difference(target, q) < 1.1 * d1 + 2.0 + kSpotReportSlack &&
                              e2000.Difference(r, q) < 0.1 * d1 + 4.0 + kSpotReportSlack);
            }
            EXPECT_TRUE(acceptable);
            states.push_back(q);
            ++checkedSteps;
        }
    }
    // The static report has to match the one of the last optimisation in this optimizer.
    EXPECT_EQ(VhTestStr(SpotColorOptimizer::GetStoredReport()), VhTestStr(optimizer.GetInfo()));
    std::printf("%d targets: inks %d optimised, %d full inverse; %d accepted steps; dE00 to the "
                "targets mean %.2f, max %.2f\n",
                kSpotTargets, optimizedInks, inverseInks, checkedSteps, mean, worst);
    // Single targets may tie, but over all of them the optimizer has to save inks, or the search
    // would have no effect.
    EXPECT_LT(optimizedInks, inverseInks);
    // Guards the loop above: if no step were parsed as accepted, its checks would pass without
    // having run.
    EXPECT_GT(checkedSteps, 0);
}
} // namespace
