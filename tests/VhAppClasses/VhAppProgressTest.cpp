/*
 * Checks which messages VhAppProgress sends when fraction or text changes, and how a pending
 * cancel stops it. The two constructor arguments come back as target and command of the messages.
 * VhUIRecorder collects them in order, so the tests can address them by index.
 */
#include "VhAppProgress.h"

#include "VhError.h"
#include "VhUIRecorder.h"

#include <gtest/gtest.h>

TEST(VhAppProgress, SendsPerMilleAndTextToItsWindow)
{
    struct Row
    {
        const char* name;
        double fraction;
        int32_t value1;
    };
    // The fraction goes out in thousandths with the rest cut off: 0.4567 becomes 456, not 457, and
    // 0.0019999 becomes 1.
    const Row rows[] = {
        {"truncated", 0.4567, 456},
        {"complete", 1.0, 1000},
        {"start", 0.0, 0},
        {"rounding would give one more", 0.0019999, 1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        VhUIRecorder ui;
        VhAppProgress progress(77, 4135);
        progress.SetProgress(row.fraction);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].command, 4135);
        EXPECT_EQ(ui.messages[0].target, 77);
        EXPECT_EQ(ui.messages[0].value1, row.value1);
        EXPECT_EQ(ui.messages[0].value2, 0);
        EXPECT_EQ(ui.messages[0].text, "");
        EXPECT_DOUBLE_EQ(progress.GetProgress(), row.fraction);
    }
}

TEST(VhAppProgress, TextGoesOutAtOnceWithTheCurrentFraction)
{
    VhUIRecorder ui;
    VhAppProgress progress(5, 11031);
    progress.SetProgress(0.25);
    progress.SetText("Computing");
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].value1, 250);
    EXPECT_EQ(ui.messages[1].text, "Computing");
    progress.SetProgress(0.5);
    // The text is remembered, so a later change of the fraction sends it again.
    EXPECT_EQ(ui.messages[2].text, "Computing");
}

TEST(VhAppProgress, CancelFlagThrowsOnceAndSendsNothing)
{
    VhUIRecorder ui;
    VhAppProgress progress(5, 11031);
    progress.SetCancel(true);
    try
    {
        progress.SetProgress(0.5);
        FAIL() << "no cancel";
    }
    catch (const VhError& error)
    {
        EXPECT_EQ(error.GetCode(), VhCancel);
        EXPECT_STREQ(error.GetFile(), "VhAppProgress");
        // The line is compared as a fixed number, so the error has to keep reporting 24 wherever
        // the throwing code moves.
        EXPECT_EQ(error.GetLine(), 24);
    }
    EXPECT_TRUE(ui.messages.empty());
    // Throwing uses up the flag; the next call therefore runs normally and sends its one message.
    EXPECT_FALSE(progress.IsCancelled());
    EXPECT_NO_THROW(progress.SetProgress(0.5));
    EXPECT_EQ(ui.messages.size(), 1u);
}
