/*
 * Tests the search that inverts a forward colour transform: its settings, the error it reports,
 * the shortcuts that avoid searching, and the ink penalty and limit. The usual path hands a
 * forward model to the inverse with SetRefTrafo, applies a Lab target and then reads GetError,
 * GetTarget or GetResult; these describe the latest Apply, so they are read before the next one.
 * Evaluation counts and a recording hook show how much searching was done. The global defaults are
 * shared by the tests, so those that change them hold an InvSettingsScope.
 */
#include "VhInvColorTrafo.h"

#include "VhColorTrafo.h"
#include "VhColors.h"
#include "VhError.h"
#include "VhGlobalData.h"
#include "VhInkLimitTrafo.h"
#include "VhInverseTestModels.h"
#include "VhObjectPtr.h"
#include "VhTestChartGenerators.h"
#include "VhTestSupport.h"
#include "../VhColor/VhColorTestTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace
{
// Restores the three settings of the inverse a test changes.
struct InvSettingsScope
{
    // Copies the globals on entry; the destructor writes them back, also when an ASSERT leaves the
    // test early, so a later test starts from the same defaults.
    InvSettingsScope()
        : flags(gInvColorFlags), rho(gInvColorDefaultRho), limit(gInvColorDefaultErrLimit)
    {
    }
    ~InvSettingsScope()
    {
        gInvColorFlags = flags;
        gInvColorDefaultRho = rho;
        gInvColorDefaultErrLimit = limit;
    }
    int32_t flags;
    double rho;
    double limit;
};

// Records every device value the search evaluates and measures it with the plain metric.
class RecordingHook : public VhInvErrorHook
{
public:
    explicit RecordingHook(VhTrafo* forward) : m_Forward(forward) {}
    double ErrorHook(VhInvColorTrafo& inverse, VhVector& residual, VhVector& colour,
                     VhVector& device) override
    {
        // The limited value is written back through the reference, so the device value the caller
        // gets back is the one that was recorded and measured.
        VhVector limited;
        inverse.LimitDeviceValue(limited, device);
        device = limited;
        visited.push_back(limited);
        colour = m_Forward->Apply(limited);
        VhVector target;
        inverse.GetTarget(target);
        VhColorDifference metric;
        metric.DeltaComponents(residual, target, colour);
        return metric.DeltaFromComponents(residual);
    }

    std::vector<VhVector> visited;

private:
    VhTrafo* m_Forward;
};

// Recomputes the error from the returned device values alone, as an independent check on GetError.
// The latest target of the inverse must be the one passed in, which the first check confirms in
// Lab.
double MetricOfResult(VhInvColorTrafo& inverse, const VhVector& target, const VhVector& result)
{
    VhColorDifference metric(inverse.GetMetric());
    const VhVector colour = inverse.GetRefTrafo()->Apply(result);
    VhVector kept;
    inverse.GetTarget(kept);
    EXPECT_NEAR(VhConvertColor(VhColorTypeLab, kept).Distance(target), 0.0, 1e-9);
    return metric.Difference(kept, VhConvertColor(kept.GetType(), colour));
}
} // namespace

TEST(VhInvColorTrafoTest, DefaultStepsFollowTheDeviceScale)
{
    struct Row
    {
        const char* name;
        VhColorType device;
        double minStep;
        double startStep;
    };
    // The defaults are a thousandth and a half of the full device scale: 255 gives 0.255 and
    // 127.5, 100 gives 0.1 and 50.
    const Row rows[] = {{"RGB", VhColorTypeRGB, 0.255, 127.5},
                        {"CMYK", VhColorTypeCMYK, 0.1, 50.0},
                        {"CMY", VhColorTypeCMY, 0.1, 50.0}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhInvColorTrafo inverse;
        inverse.SetRefTrafo(new VhDefaultColorTrafo(row.device, VhColorTypeLab), true);
        EXPECT_NEAR(inverse.GetMinStep(), row.minStep, 1e-12);
        EXPECT_NEAR(inverse.GetStartStep(), row.startStep, 1e-12);
        inverse.SetMinStep(2);
        inverse.SetStartStep(3);
        EXPECT_EQ(inverse.GetMinStep(), 2);
        EXPECT_EQ(inverse.GetStartStep(), 3);
        // A value of zero or below brings the default back instead of being stored; each setter is
        // tried with one of the two cases.
        inverse.SetMinStep(-1);
        inverse.SetStartStep(0);
        EXPECT_NEAR(inverse.GetMinStep(), row.minStep, 1e-12);
        EXPECT_NEAR(inverse.GetStartStep(), row.startStep, 1e-12);
        EXPECT_EQ(inverse.GetSrcType(), VhColorTypeLab);
        EXPECT_EQ(inverse.GetDstType(0), row.device);
        EXPECT_EQ(inverse.GetDstDim(0), VhColorTypeChannels(row.device));
        VhVector null;
        inverse.GetNullValue(null);
        ExpectNear(null, VhVector(VhColorTypeChannels(row.device), row.device), 0);
    }
}

TEST(VhInvColorTrafoTest, SettingsAreReadWhenMadeAndByTheLimitReset)
{
    InvSettingsScope scope;
    gInvColorDefaultErrLimit = 0.25;
    gInvColorDefaultRho = 0.6;
    // Construction copies both settings, so the later change of the default rho does not reach
    // this inverse.
    VhInvColorTrafo inverse;
    EXPECT_EQ(inverse.GetErrorLimit(), 0.25);
    EXPECT_EQ(inverse.GetRho(), 0.6);
    gInvColorDefaultErrLimit = 0.4;
    gInvColorDefaultRho = 0.5;
    EXPECT_EQ(inverse.GetRho(), 0.6);
    inverse.SetErrorLimit(2.0);
    EXPECT_EQ(inverse.GetErrorLimit(), 2.0);
    // A negative limit reads the global again at this moment, hence 0.4 and not the 0.25 the
    // inverse was made with.
    inverse.SetErrorLimit(-1);
    EXPECT_EQ(inverse.GetErrorLimit(), 0.4);
    inverse.SetRho(0.3);
    EXPECT_EQ(inverse.GetRho(), 0.3);
    // Unlike the limit, rho goes back to the value stored at construction: 0.6, although the
    // global is 0.5 by now.
    inverse.SetRho(0);
    EXPECT_EQ(inverse.GetRho(), 0.6);
    inverse.SetMetric(VhColorDifference::E2000);
    inverse.SetMetric(-1);
    EXPECT_EQ(inverse.GetMetric(), VhColorDifference::E2000);
}

TEST(VhInvColorTrafoTest, ClassQueryAndMissingForwardTransform)
{
    VhInvColorTrafoEx inverse;
    EXPECT_NE(inverse.CastTo("VhInvColorTrafoEx"), nullptr);
    EXPECT_NE(inverse.CastTo("VhInvColorTrafo"), nullptr);
    EXPECT_NE(inverse.CastTo("VhInvTrafo"), nullptr);
    EXPECT_NE(inverse.CastTo("VhTrafo"), nullptr);
    EXPECT_EQ(inverse.CastTo("VhRefTrafo"), nullptr);
    EXPECT_STREQ(inverse.ClassName(), "VhInvColorTrafoEx");
    EXPECT_EQ(inverse.GetSrcDim(), 0);
    VhVector residual, colour, device = Vec(VhColorTypeRGB, {1, 2, 3});
    EXPECT_EQ(VhErrorCodeOf([&] { inverse.ComputeError(residual, colour, device); }),
              VhInvalidTrafo);
    // A known colour needs no forward transform.
    inverse.SetTarget(Vec(VhColorTypeLab, {50, 0, 0}));
    // The colour lies 3 and 4 away from the target in its last two components, so the error is
    // sqrt(9 + 16) = 5; the device value plays no part.
    colour = Vec(VhColorTypeLab, {50, 3, 4});
    EXPECT_NEAR(inverse.ComputeError(residual, colour, device), 5.0, 1e-12);
}

// Forward of random device values comes back within the error limit; every remaining error, in
// or out of gamut, is the metric of the result's colour.
TEST(VhInvColorTrafoTest, InGamutTargetsReachTheErrorLimit)
{
    struct Row
    {
        const char* name;
        VhTrafo* forward;
        int32_t metric;
        // The converter's RGB reaches far beyond the printer's colours.
        bool narrowGamut;
    };
    // Each transform is created once here and passes into the ownership of its row's inverse
    // below, so it serves for that one iteration.
    const Row rows[] = {
        {"RGB converter, Auto", new VhDefaultColorTrafo(VhColorTypeRGB, VhColorTypeLab), -1, false},
        {"CMY solids, Auto", new VhSolidsCMYModel, -1, true},
        {"CMY solids, dE2000", new VhSolidsCMYModel, VhColorDifference::E2000, true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhInvColorTrafoEx inverse;
        inverse.SetRefTrafo(row.forward, true);
        inverse.SetMetric(row.metric);
        const VhColorType device = row.forward->GetSrcType();
        const int32_t count = 300;
        int32_t reached = 0;
        for (int32_t seed = 1; seed <= count; ++seed)
        {
            VhVector d;
            VhMakeRandomColor(d, device, seed, 400);
            const VhVector target = row.forward->Apply(d);
            const VhVector result = inverse.Apply(target);
            ASSERT_EQ(result.GetType(), device);
            if (inverse.GetError() <= 0.1) ++reached;
            ASSERT_NEAR(inverse.GetError(), MetricOfResult(inverse, target, result), 1e-9);
        }
        EXPECT_GE(reached, count * 99 / 100);

        // The narrow-gamut rows must miss these colours by more than 1; for the converter just the
        // reported error is checked.
        for (const VhVector& target :
             {Vec(VhColorTypeLab, {50, 120, 0}), Vec(VhColorTypeLab, {98, 0, 0}),
              Vec(VhColorTypeLab, {60, -90, 90})})
        {
            const VhVector result = inverse.Apply(target);
            if (row.narrowGamut)
            {
                EXPECT_GT(inverse.GetError(), 1.0);
            }
            EXPECT_NEAR(inverse.GetError(), MetricOfResult(inverse, target, result), 1e-9);
        }
    }
}

TEST(VhInvColorTrafoTest, DarkestColourShortcutSkipsTheSearch)
{
    // The inverse takes ownership of the model; the plain pointer is kept to read the evaluation
    // counter and is valid while the inverse holds the model.
    auto* model = new VhSolidsCMYModel;
    VhInvColorTrafoEx inverse;
    inverse.SetRefTrafo(model, true);
    const VhVector darkValue = Vec(VhColorTypeCMY, {100, 100, 100});
    const VhVector darkColour = model->Apply(darkValue);
    inverse.SetDarkColour(darkColour, darkValue);
    // Done before the first count, so evaluations made for the preparation are not charged to a
    // row.
    inverse.PrepareStartSearch(0);
    struct Row
    {
        const char* name;
        VhVector target;
        bool shortcut;
    };
    // The cone opens downwards from the dark colour. At 3 below it, a distance of 2.5 from the
    // axis is still inside and 4.5 is outside; a target above the dark colour is searched even on
    // the axis.
    const Row rows[] = {
        {"below, on the axis",
         VhVector(3, VhColorTypeLab, darkColour[0] - 5, darkColour[1], darkColour[2]), true},
        {"below, inside the cone",
         VhVector(3, VhColorTypeLab, darkColour[0] - 3, darkColour[1] + 2.5, darkColour[2]), true},
        {"below, outside the cone",
         VhVector(3, VhColorTypeLab, darkColour[0] - 3, darkColour[1] + 4.5, darkColour[2]), false},
        {"lighter", VhVector(3, VhColorTypeLab, darkColour[0] + 0.5, darkColour[1], darkColour[2]),
         false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const int64_t before = model->evaluations;
        const VhVector result = inverse.Apply(row.target);
        const int64_t evaluations = model->evaluations - before;
        if (row.shortcut)
        {
            EXPECT_EQ(evaluations, 1);
            ExpectNear(result, darkValue, 0);
            EXPECT_NEAR(inverse.GetError(), VhColorDifference().Difference(row.target, darkColour),
                        1e-9);
        }
        else
            EXPECT_GT(evaluations, 1);
    }

    // A dark value of another type cannot replace the start value: that is kept, unsearched.
    inverse.SetDarkColour(darkColour, Vec(VhColorTypeCMYK, {100, 100, 100, 100}));
    inverse.SetStartValue(Vec(VhColorTypeCMY, {10, 20, 30}));
    const int64_t before = model->evaluations;
    const VhVector result =
        inverse.Apply(VhVector(3, VhColorTypeLab, darkColour[0] - 5, darkColour[1], darkColour[2]));
    // The target is the one that took the shortcut in the first row; the single evaluation shows
    // that no search ran from the start value either.
    EXPECT_EQ(model->evaluations - before, 1);
    ExpectNear(result, Vec(VhColorTypeCMY, {10, 20, 30}), 0);
}

// The finders are built over two workers; the inverse answers as with one thread.
TEST(VhInvColorTrafoTest, StartSearchPreparedOverTheWorkersAnswersAsOnOneThread)
{
    const auto answers = [](bool alone)
    {
        std::unique_ptr<VhTestOneProcessor> pinned;
        if (alone) pinned = std::make_unique<VhTestOneProcessor>();
        VhInvColorTrafoEx inverse;
        inverse.SetRefTrafo(new VhSolidsCMYModel, true);
        inverse.PrepareStartSearch(0);
        std::vector<VhVector> out;
        for (const VhVector& target :
             {Vec(VhColorTypeLab, {50, 10, -20}), Vec(VhColorTypeLab, {50, 120, 0}),
              Vec(VhColorTypeLab, {98, 0, 0}), Vec(VhColorTypeLab, {20, -30, 40})})
        {
            out.push_back(inverse.Apply(target));
            // The error travels as a vector of one element, so the comparison below covers errors
            // and device values alike: eight entries for four targets.
            out.push_back(VhVector(1, 0, std::vector<double>{inverse.GetError()}.data()));
        }
        return out;
    };
    const std::vector<VhVector> one = answers(true);
    const std::vector<VhVector> many = answers(false);
    ASSERT_EQ(one.size(), many.size());
    for (size_t i = 0; i < one.size(); ++i)
        EXPECT_TRUE(VhVectorsEqual(one[i], many[i])) << i;
}

TEST(VhInvColorTrafoTest, StartValueAtTheLimitIsNotSearchedAndOutOfRangeIsLimited)
{
    auto* model = new VhSolidsCMYModel;
    VhInvColorTrafoEx inverse;
    inverse.SetRefTrafo(model, true);
    const VhVector start = Vec(VhColorTypeCMY, {20, 40, 60});
    inverse.SetStartValue(start);
    int64_t before = model->evaluations;
    ExpectNear(inverse.Apply(model->Apply(start)), start, 0);
    // One evaluation is the test's own, which makes the target; the other is the inverse measuring
    // its start value. The error of 0 then ends the work.
    EXPECT_EQ(model->evaluations - before, 2);
    EXPECT_EQ(inverse.GetError(), 0.0);

    inverse.SetStartValue(Vec(VhColorTypeCMY, {130, -20, 50}));
    VhVector out;
    ExpectNear(inverse.GetStartValue(out), Vec(VhColorTypeCMY, {100, 0, 50}), 0);
    // The exact colour of the limited start: found at once.
    before = model->evaluations;
    ExpectNear(inverse.Apply(model->Apply(Vec(VhColorTypeCMY, {100, 0, 50}))),
               Vec(VhColorTypeCMY, {100, 0, 50}), 0);
    EXPECT_EQ(model->evaluations - before, 2);
    inverse.SetStartValue(VhVector());
    EXPECT_EQ(inverse.GetExplicitStartValue().GetSize(), 0);
}

// The first probe of the coarse pass lies a whole start step away; without it, the fine pass
// starts at half the step.
TEST(VhInvColorTrafoTest, FlagBitZeroRunsTheCoarsePass)
{
    InvSettingsScope scope;
    VhDefaultColorTrafo forward(VhColorTypeRGB, VhColorTypeLab);
    for (int32_t flags : {1, 0})
    {
        SCOPED_TRACE(flags);
        gInvColorFlags = flags;
        VhInvColorTrafo inverse;
        // The global is flipped after construction, so the expected step shows that the inverse
        // works with the flags it was made with.
        gInvColorFlags = 1 - flags;
        inverse.SetRefTrafo(&forward, false);
        auto* hook = new RecordingHook(&forward);
        inverse.SetErrorHook(hook, true);
        // A start of 128 with a step of 40 keeps a first probe between 88 and 168, clear of the
        // device limits, so limiting cannot shorten the measured distance.
        inverse.SetStartValue(Vec(VhColorTypeRGB, {128, 128, 128}));
        inverse.SetStartStep(40);
        inverse.Apply(Vec(VhColorTypeLab, {30, 40, -40}));
        // Entry 0 is the start value. Further evaluations of the same value are skipped to find
        // the first one that moved; the size check stops the loop if none did.
        size_t probe = 1;
        while (probe < hook->visited.size() &&
               hook->visited[probe].MaxAbsDifference(hook->visited[0]) == 0.0)
            ++probe;
        ASSERT_LT(probe, hook->visited.size());
        EXPECT_NEAR(hook->visited[probe].MaxAbsDifference(hook->visited[0]), flags ? 40.0 : 20.0,
                    1e-9);
        EXPECT_LE(inverse.GetError(), 0.1);
    }
}

TEST(VhInvColorTrafoTest, InkPenaltyAddsOneResidualComponent)
{
    VhInvColorTrafo inverse;
    inverse.SetRefTrafo(NewCMYKSolidsModel(), true);
    inverse.SetTarget(Vec(VhColorTypeLab, {40, 10, 10}));
    struct Row
    {
        const char* name;
        double weight;
        double threshold;
        VhVector device;
        int32_t components;
        double penalty;
    };
    // p = 0.001 max(C, M, Y) + 0.002 (C + M + Y) + 0.001 K, scaled by the grey above the threshold.
    const Row rows[] = {
        {"no weight", 0, 1, Vec(VhColorTypeCMYK, {60, 50, 40, 20}), 3, 0},
        {"three channels", 5, 1, Vec(VhColorTypeCMY, {60, 50, 40}), 3, 0},
        {"threshold 0.1, unscaled", 5, 0.1, Vec(VhColorTypeCMYK, {60, 50, 40, 20}), 4,
         0.06 + 0.3 + 0.02},
        {"threshold 15, grey 20: (20 - 15) / 10", 5, 15, Vec(VhColorTypeCMYK, {60, 50, 40, 20}), 4,
         0.19},
        {"threshold 25, grey 20: none", 5, 25, Vec(VhColorTypeCMYK, {60, 50, 40, 20}), 4, 0},
        {"threshold 8, grey 12: (12 - 8) / 8", 5, 8, Vec(VhColorTypeCMYK, {60, 50, 40, 12}), 4,
         0.186},
        {"threshold 5, grey 20: full", 5, 5, Vec(VhColorTypeCMYK, {60, 50, 40, 20}), 4, 0.38},
    };
    // For inks 60, 50, 40, 20 the penalty p is 0.06 + 0.3 + 0.02 = 0.38; grey 20 at threshold 15
    // halves it to 0.19. Black 12 gives p = 0.372 and a factor of (12 - 8) / 8 = 0.5, so 0.186.
    // The factor stops at 1, as the row with threshold 5 shows.
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        inverse.SetInkPenalty(row.weight, row.threshold);
        VhVector residual, colour, device = row.device;
        // A three-channel value does not fit the CMYK model, so its colour is supplied, equal to
        // the target. For four channels the colour stays empty and ComputeError has to run the
        // model.
        if (row.device.GetSize() == 3)
        {
            colour = Vec(VhColorTypeLab, {40, 10, 10});
        }
        const double error = inverse.ComputeError(residual, colour, device);
        ASSERT_EQ(residual.GetSize(), row.components);
        if (row.components == 4)
        {
            EXPECT_NEAR(residual[3], row.penalty, 1e-12);
            // The residual holds the penalty without its weight. The error is the larger of colour
            // difference and weighted penalty, not their sum: in the unscaled row the penalty part
            // is 0.38 * 5 = 1.9.
            EXPECT_NEAR(error, std::max(residual.Norm(0, 2), row.penalty * row.weight), 1e-12);
        }
    }
}

TEST(VhInvColorTrafoTest, InkLimitAndLimitFunctionShapeTheResult)
{
    VhInvColorTrafoEx inverse;
    inverse.SetRefTrafo(NewCMYKSolidsModel(), true);
    inverse.SetInkLimit(new VhInkLimitTrafo(250, VhVector()), true);
    const VhVector result = inverse.Apply(Vec(VhColorTypeLab, {20, 0, 0}));
    // The four inks could sum to 400; the limit holds them to 250, with a small tolerance for
    // rounding.
    EXPECT_LE(result.Sum(), 250 + 1e-6);
    VhVector out;
    inverse.GetResult(out);
    ExpectNear(out, result, 0);
}
