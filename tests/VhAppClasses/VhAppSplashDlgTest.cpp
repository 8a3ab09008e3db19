/*
 * Follows a splash window from Show to its close, driven by idle and close messages. The
 * constructor argument is the display time: a large one keeps the window open during the test,
 * zero lets the first idle message close it. The recorder shows what the user interface is told,
 * and a handle lookup shows whether the object still exists.
 */
#include "VhAppSplashDlg.h"

#include "VhCommandNames.h"
#include "VhUIRecorder.h"

#include <gtest/gtest.h>

namespace
{
void Idle()
{
    // Command 0 to target 0 is the idle message, which reaches all objects.
    VhCommObject::Broadcast(VhCommMessage(0, 0, 0));
}
} // namespace

TEST(VhAppSplashDlg, ShowAsksTheUserInterfaceWithItsHandle)
{
    VhUIRecorder ui;
    VhAppSplashDlg* splash = new VhAppSplashDlg(3600000);
    const int32_t handle = splash->GetHandle();
    EXPECT_GT(handle, 0);
    EXPECT_EQ(splash->GetPartner(), handle);
    splash->Show();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].command, VhShowSplash);
    EXPECT_EQ(ui.messages[0].target, 0);
    EXPECT_EQ(ui.messages[0].value1, handle);
    EXPECT_EQ(ui.messages[0].text, "0");

    // Long before its display time, idle messages leave it open.
    Idle();
    Idle();
    EXPECT_EQ(VhCommObject::FromHandle(handle), splash);
    EXPECT_TRUE(ui.WithCommand(VhCloseWindow).empty());
    splash->Release();
}

TEST(VhAppSplashDlg, FirstIdleAfterTheDisplayTimeClosesAndReleasesIt)
{
    VhUIRecorder ui;
    VhAppSplashDlg* splash = new VhAppSplashDlg(0);
    const int32_t handle = splash->GetHandle();
    splash->Show();
    Idle();
    EXPECT_EQ(VhCommObject::FromHandle(handle), nullptr);
    const auto closes = ui.WithCommand(VhCloseWindow);
    ASSERT_EQ(closes.size(), 1u);
    EXPECT_EQ(closes[0].target, handle);
    // The window is gone by now, so another idle message must not send a second close.
    Idle();
    EXPECT_EQ(ui.WithCommand(VhCloseWindow).size(), 1u);
}

TEST(VhAppSplashDlg, CloseWindowClosesOnceEvenWhenTheUserInterfaceAnswersWithAClose)
{
    VhUIRecorder ui;
    VhAppSplashDlg* splash = new VhAppSplashDlg(3600000);
    const int32_t handle = splash->GetHandle();
    splash->Show();
    // The user interface confirms a close by sending one back inside the call.
    ui.answer = [](const VhUIRecorder::Message& message)
    {
        // The answer arrives while the splash is still inside its own close. If it reacted again,
        // close and answer would call each other without end.
        if (message.command == VhCloseWindow)
            VhCommObject::Broadcast(VhCommMessage(VhCloseWindow, message.target, 0));
        return 0;
    };
    VhCommObject::Broadcast(VhCommMessage(VhCloseWindow, handle, 0));
    EXPECT_EQ(VhCommObject::FromHandle(handle), nullptr);
    EXPECT_EQ(ui.WithCommand(VhCloseWindow).size(), 1u);
}

TEST(VhAppSplashDlg, CloseForAnotherWindowIsIgnored)
{
    VhUIRecorder ui;
    VhAppSplashDlg* splash = new VhAppSplashDlg(3600000);
    const int32_t handle = splash->GetHandle();
    // A broadcast reaches the splash whatever its target, so it has to compare the handle itself.
    VhCommObject::Broadcast(VhCommMessage(VhCloseWindow, handle + 1000, 0));
    EXPECT_EQ(VhCommObject::FromHandle(handle), splash);
    splash->Release();
}
