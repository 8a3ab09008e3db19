/*
 * Checks progress reporting from nested stages up to a listener. A sub-progress maps its own
 * fraction onto a slice of its parent and passes the result up, so slices multiply through the
 * levels until a recorder or a callback receives the value. The slice can be set directly,
 * continued from where the last stage got, or chosen from weighted steps, which must be added and
 * normalized before one is selected. Cancelling travels the other way, as an exception thrown by
 * the listener through every level.
 */
#include "VhProgress.h"

#include "VhError.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A listener that records every report and text, and can cancel on a given report.
class Recorder : public VhProgress
{
public:
    void SetProgress(double fraction) override
    {
        values.push_back(fraction);
        // The value is stored before the throw, so a cancelled report still shows in values.
        // cancelAt counts from 1, and 0 never cancels.
        if (cancelAt > 0 && static_cast<int>(values.size()) == cancelAt)
            throw VhError(VhCancel, "VhCancel", __FILE__, __LINE__);
    }
    void SetText(const VhString& text) override { texts.emplace_back(text.CStr()); }

    std::vector<double> values;
    std::vector<std::string> texts;
    int cancelAt = 0;
};

struct Range
{
    double start, end;
};

Range GetRange(VhSubProgress& progress)
{
    Range range{};
    progress.GetRange(range.start, range.end);
    return range;
}
} // namespace

TEST(VhSubProgress, MapsFractionsOntoItsSlice)
{
    struct Row
    {
        const char* name;
        double start, end, fraction, expected;
    };
    // The expected value is start + fraction * (end - start): 0.2 + 0.5 * 0.4 = 0.4, and for the
    // reversed slice 1.0 + 0.5 * -0.5 = 0.75. Fractions are not clamped here, so -1 stays
    // negative.
    const Row rows[] = {
        {"middle of 0.2..0.6", 0.2, 0.6, 0.5, 0.4},
        {"start of the slice", 0.2, 0.6, 0.0, 0.2},
        {"end of the slice", 0.2, 0.6, 1.0, 0.6},
        {"whole range", 0.0, 1.0, 0.25, 0.25},
        {"reversed slice", 1.0, 0.5, 0.5, 0.75},
        {"the indeterminate -1 is passed on scaled", 0.0, 0.5, -1.0, -0.5},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Recorder parent;
        VhSubProgress sub(&parent, row.start, row.end);
        sub.SetProgress(row.fraction);
        ASSERT_EQ(parent.values.size(), 1u);
        EXPECT_NEAR(parent.values[0], row.expected, 1e-12);
        EXPECT_NEAR(sub.GetProgress(), row.expected, 1e-12);
    }
}

TEST(VhSubProgress, NestsAndForwardsTexts)
{
    Recorder parent;
    VhSubProgress outer(&parent, 0.5, 1.0);
    VhSubProgress inner(&outer, 0.0, 0.5);
    // Half of inner is 0.25 of outer, and 0.5 + 0.25 * 0.5 gives the parent 0.625.
    inner.SetProgress(0.5);
    ASSERT_EQ(parent.values.size(), 1u);
    EXPECT_DOUBLE_EQ(parent.values[0], 0.625);
    inner.SetText("Computing");
    ASSERT_EQ(parent.texts.size(), 1u);
    EXPECT_EQ(parent.texts[0], "Computing");

    // Without a parent, texts and reports go nowhere, but the position is still kept: 0.2 + 0.5 *
    // 0.2 = 0.3.
    VhSubProgress orphan(nullptr, 0.2, 0.4);
    orphan.SetText("nobody listens");
    orphan.SetProgress(0.5);
    EXPECT_DOUBLE_EQ(orphan.GetProgress(), 0.3);
}

TEST(VhSubProgress, RangeChangesReportNothing)
{
    Recorder parent;
    VhSubProgress sub(&parent, 0.0, 1.0);
    sub.SetProgress(0.5);
    sub.SetRange(0.2, 0.4);
    EXPECT_EQ(parent.values.size(), 1u);
    const Range range = GetRange(sub);
    EXPECT_EQ(range.start, 0.2);
    EXPECT_EQ(range.end, 0.4);
    // The fraction 0.5 survives the range change and is mapped onto the new slice, so the position
    // moves from 0.5 to 0.3 without a report.
    EXPECT_DOUBLE_EQ(sub.GetProgress(), 0.3);
}

TEST(VhSubProgress, ContinueToStartsWhereTheLastStageGot)
{
    struct Row
    {
        const char* name;
        bool reported;
        double lastFraction;
        double expectedStart;
    };
    // The first stage covers 0..0.1, and the next one starts at the position reached, held within
    // that slice: half done gives 0.05, a fraction of 3.0 stops at 0.1 and -1.0 at 0.0. A stage
    // that reported nothing hands on its start.
    const Row rows[] = {
        {"stage finished", true, 1.0, 0.1},
        {"stage reported nothing", false, 0.0, 0.0},
        {"stage half done", true, 0.5, 0.05},
        {"stage overshot", true, 3.0, 0.1},
        {"stage went below its start", true, -1.0, 0.0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Recorder parent;
        VhSubProgress stages(&parent, 0.0, 1.0);
        stages.ContinueTo(0.1);
        if (row.reported) stages.SetProgress(row.lastFraction);
        // Drops the first stage's reports, so the size check below sees just what the second
        // ContinueTo sends.
        parent.values.clear();
        stages.ContinueTo(0.15);
        const Range range = GetRange(stages);
        EXPECT_NEAR(range.start, row.expectedStart, 1e-12);
        EXPECT_EQ(range.end, 0.15);
        // The new stage starts by reporting its start.
        ASSERT_EQ(parent.values.size(), 1u);
        EXPECT_NEAR(parent.values[0], row.expectedStart, 1e-12);
        // The qualified call reads the stage's own fraction instead of the mapped position; a new
        // stage begins at 0 of its slice.
        EXPECT_EQ(stages.VhProgressEx::GetProgress(), 0.0);
    }
}

TEST(VhSubProgress, ContinueToNeverMovesTheParentBackwards)
{
    // A stage on 0.5..1 that got to 0.6 of its way stands at 0.8 in the parent's units.
    Recorder parent;
    VhSubProgress stages(&parent, 0.5, 1.0);
    stages.SetProgress(0.6);
    // The second value repeats 0.8 because the new slice 0.8..1.0 reports its start; starting at
    // 0.5 again would make the bar jump back.
    stages.ContinueTo(1.0);
    ASSERT_EQ(parent.values.size(), 2u);
    EXPECT_DOUBLE_EQ(parent.values[0], 0.8);
    EXPECT_DOUBLE_EQ(parent.values[1], 0.8);
}

TEST(VhSubProgress, WeightedStepsGiveBoundaries)
{
    VhSubProgress sub(nullptr, 0.0, 1.0);
    sub.AddStep(1);
    sub.AddStep(1);
    sub.AddStep(2);
    // Turns the weights 1, 1, 2 with sum 4 into the boundaries 0, 0.25, 0.5 and 1, so three steps
    // need four entries. These fractions are exact in binary, which allows EXPECT_EQ below.
    sub.NormalizeSteps();

    struct Row
    {
        const char* name;
        int32_t step;
        double start, end;
    };
    const Row rows[] = {
        {"step 0", 0, 0.0, 0.25},
        {"step 1", 1, 0.25, 0.5},
        {"step 2", 2, 0.5, 1.0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        sub.SelectStep(row.step);
        const Range range = GetRange(sub);
        EXPECT_EQ(range.start, row.start);
        EXPECT_EQ(range.end, row.end);
    }

    sub.SelectStep(0);
    sub.NextStep();
    EXPECT_EQ(GetRange(sub).start, 0.25);
    sub.NextStep();
    EXPECT_EQ(GetRange(sub).end, 1.0);
    // Stepping past the last step is no error: the range collapses to 1..1 and stays there.
    for (int i = 0; i < 3; ++i)
    {
        sub.NextStep();
        const Range range = GetRange(sub);
        EXPECT_EQ(range.start, 1.0);
        EXPECT_EQ(range.end, 1.0);
    }
}

TEST(VhSubProgress, StepIndicesOutsideTheBoundariesThrow)
{
    VhSubProgress sub(nullptr, 0.0, 1.0);
    try
    {
        sub.SelectStep(0);
        FAIL() << "no steps declared";
    }
    catch (const VhError& error)
    {
        EXPECT_EQ(error.GetCode(), VhIndexError);
    }
    sub.AddStep(3);
    sub.AddStep(1);
    sub.NormalizeSteps();
    // Two steps have three boundaries, so index 2 names a boundary but has no end after it and
    // must be refused like the others.
    for (int32_t index : {-1, 2, 3, 1000})
    {
        SCOPED_TRACE(index);
        try
        {
            sub.SelectStep(index);
            FAIL() << "index accepted";
        }
        catch (const VhError& error)
        {
            EXPECT_EQ(error.GetCode(), VhIndexError);
        }
    }
    sub.SelectStep(1);
    const Range range = GetRange(sub);
    EXPECT_EQ(range.start, 0.75);
    EXPECT_EQ(range.end, 1.0);
}

TEST(VhSubProgress, NormalizeNeedsTwoEntriesAndAWeight)
{
    VhSubProgress sub(nullptr, 0.3, 0.6);
    // With no steps there is nothing to normalize, and the range from the constructor stays.
    sub.NormalizeSteps();
    EXPECT_EQ(GetRange(sub).start, 0.3);

    sub.AddStep(0);
    sub.AddStep(0);
    try
    {
        sub.NormalizeSteps();
        FAIL() << "weights summing to 0 accepted";
    }
    catch (const VhError& error)
    {
        EXPECT_EQ(error.GetCode(), VhArgErr);
    }

    // Removes the two zero weights, which could not be scaled to a sum of 1. A single step then
    // fills 0..1 whatever its weight, replacing the 0.3..0.6 given at construction.
    sub.ClearSteps();
    sub.AddStep(5);
    sub.NormalizeSteps();
    sub.SelectStep(0);
    EXPECT_EQ(GetRange(sub).start, 0.0);
    EXPECT_EQ(GetRange(sub).end, 1.0);
}

TEST(VhSubProgress, ListenerErrorsPassThroughUnchanged)
{
    Recorder parent;
    // The second report throws from the innermost call; the code must arrive as VhCancel after
    // passing through outer and inner.
    parent.cancelAt = 2;
    VhSubProgress outer(&parent, 0.0, 1.0);
    VhSubProgress inner(&outer, 0.0, 0.5);
    inner.SetProgress(0.1);
    try
    {
        inner.SetProgress(0.2);
        FAIL() << "cancel swallowed";
    }
    catch (const VhError& error)
    {
        EXPECT_EQ(error.GetCode(), VhCancel);
    }
}

TEST(VhProgressEx, ProgressToAnimatesAndEndsOnTheTarget)
{
    class Animated : public VhProgressEx
    {
    public:
        void SetProgress(double fraction) override
        {
            // The base call keeps the value for GetProgress; the override adds just the recording.
            VhProgressEx::SetProgress(fraction);
            values.push_back(fraction);
        }
        std::vector<double> values;
    };

    Animated progress;
    progress.ProgressTo(0.5, 200);
    ASSERT_GE(progress.values.size(), 2u);
    EXPECT_EQ(progress.values.back(), 0.5);
    for (size_t i = 0; i < progress.values.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_GE(progress.values[i], 0.0);
        EXPECT_LE(progress.values[i], 0.5);
        if (i > 0)
        {
            EXPECT_GE(progress.values[i], progress.values[i - 1]);
        }
    }
    EXPECT_EQ(progress.GetProgress(), 0.5);

    progress.values.clear();
    // A target below the current 0.5 gives no report at all, so an animation cannot run backwards.
    progress.ProgressTo(0.3, 200);
    EXPECT_TRUE(progress.values.empty());

    // With so short a duration the animation is a single report, made straight at the target.
    progress.ProgressTo(0.9, 10);
    ASSERT_EQ(progress.values.size(), 1u);
    EXPECT_EQ(progress.values[0], 0.9);
}

namespace
{
// Shared by the test and Listen through the user data pointer. failOn is the call, counted from 1,
// that answers code; 0 means no call fails.
struct CallLog
{
    std::vector<std::pair<int32_t, int32_t>> calls;
    int failOn = 0;
    int code = 0;
};

int Listen(int32_t value, int32_t maximum, void* userData)
{
    auto* log = static_cast<CallLog*>(userData);
    log->calls.emplace_back(value, maximum);
    return static_cast<int>(log->calls.size()) == log->failOn ? log->code : 0;
}
} // namespace

TEST(VhCallBackProgress, ReportsPerMilleAndThrowsTheCallbackCode)
{
    CallLog log;
    log.failOn = 2;
    log.code = 5;
    VhCallBackProgress progress(Listen, &log);
    // Scaled to a maximum of 1000 and cut off, not rounded: 456.7 becomes 456, and 999.9 below
    // becomes 999, so 1000 is not shown before the work is done.
    progress.SetProgress(0.4567);
    try
    {
        progress.SetProgress(0.9999);
        FAIL() << "callback answer ignored";
    }
    catch (const VhError& error)
    {
        EXPECT_EQ(error.GetCode(), 5);
        EXPECT_STREQ(error.GetText(), "e");
    }
    ASSERT_EQ(log.calls.size(), 2u);
    EXPECT_EQ(log.calls[0], std::make_pair(int32_t{456}, int32_t{1000}));
    EXPECT_EQ(log.calls[1], std::make_pair(int32_t{999}, int32_t{1000}));
    // The value is stored even though the callback's answer ended the call with an exception.
    EXPECT_EQ(progress.GetProgress(), 0.9999);

    progress.SetProgress(-1.0);
    EXPECT_EQ(log.calls.back().first, -1000);
    // A product too large for int32_t is held at INT32_MAX, as converting it directly would be
    // undefined.
    progress.SetProgress(1e300);
    EXPECT_EQ(log.calls.back().first, INT32_MAX);

    // A null callback is allowed: nothing is called and the value is still kept.
    VhCallBackProgress silent(nullptr, nullptr);
    silent.SetProgress(0.25);
    EXPECT_EQ(silent.GetProgress(), 0.25);
}
