/*
 * Checks three window helpers: a median of integers, a guard that sends one message at the start
 * and one at the end of a scope, and the closing of a window model. The message tests look at the
 * recorder for what was sent and at the object registry for what is left.
 */
#include "VhAppWindowTools.h"

#include "VhCommObject.h"
#include "VhCommandNames.h"
#include "VhUIRecorder.h"

#include <gtest/gtest.h>

TEST(VhMedian3Int, ClampsBetweenLimitsInEitherOrder)
{
    struct Row
    {
        int32_t a, b, c, expected;
    };
    // A median clamps without knowing which limit is the lower one: 12 gives 10 with the limits 0
    // and 10 as well as with 10 and 0.
    const Row rows[] = {{5, 0, 10, 5},  {-3, 0, 10, 0}, {12, 0, 10, 10}, {12, 10, 0, 10},
                        {-3, 10, 0, 0}, {7, 7, 7, 7},   {1, 2, 2, 2},    {2, 1, 1, 1}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.a << " " << row.b << " " << row.c);
        EXPECT_EQ(VhMedian3Int(row.a, row.b, row.c), row.expected);
        EXPECT_EQ(VhMedian3Int(row.c, row.a, row.b), row.expected);
        EXPECT_EQ(VhMedian3Int(row.b, row.c, row.a), row.expected);
    }
}

TEST(VhUIMessageGuard, SendsExactlyTheBeginThenTheEndMessage)
{
    VhUIRecorder ui;
    {
        // The second message is handed over now but sent by the destructor, at the closing brace.
        VhUIMessageGuard guard(VhCommMessage(VhCustomCmd, 77, 0, VhString("BeginBusyCursor")),
                               VhCommMessage(VhCustomCmd, 77, 0, VhString("EndBusyCursor")));
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, "BeginBusyCursor");
    }
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].command, VhCustomCmd);
    EXPECT_EQ(ui.messages[1].target, 77);
    EXPECT_EQ(ui.messages[1].text, "EndBusyCursor");
    // The temporary senders leave nothing in the registry.
    EXPECT_EQ(VhCommObject::DumpRegistry(), VhString("0 VhCommObjects\n"));
}

TEST(VhCloseWindowModel, SendsTheCloseToTheModelsWindowAndReleasesIt)
{
    VhUIRecorder ui;
    VhCommObject* model = new VhCommObject(0, true);
    // With its own handle as partner, the model is also the window that the close is addressed to.
    model->SetPartner(model->GetHandle());
    const int32_t handle = model->GetHandle();
    // Takes over the caller's reference, so the test does not release the model itself.
    VhCloseWindowModel(model);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].command, VhCloseWindow);
    EXPECT_EQ(ui.messages[0].target, handle);
    EXPECT_EQ(VhCommObject::FromHandle(handle), nullptr);
}
